// Tables: opening, navigation, locate, filters, editing, events and errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/db/DBTables.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace dbtest;

namespace {

// A record is 43 bytes: the deletion mark, 2 + 2 + 2, 20, 2 and 14. NAME therefore starts at
// offset 7, which ReopeningReadsChangesMadeByOthers relies on when it edits the raw bytes.
std::vector<TDbfFieldDef> RegisterLayout() {
    return {DbfField("HAK", 'N', 2), DbfField("BAN", 'N', 2),   DbfField("BUN", 'N', 2),
            DbfField("NAME", 'C', 20), DbfField("JAEHAK", 'N', 2), DbfField("JUMIN", 'C', 14)};
}

// Grade 1 class 1 numbers 1-4, grade 1 class 2 numbers 1-2, grade 2 class 1 number 1.
class RegisterTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The searches depend on these values: two names begin with 홍길, abc and ABD differ in
        // case, and numbers 3 and 4 have a blank JAEHAK, so that a search has to return the first
        // of them. The file is created as student.DBF but opened as student.dbf.
        TDbfFile::Create("student.DBF", RegisterLayout(),
                         {{"1", "1", "1", "홍길동", "1", "010101-3000000"},
                          {"1", "1", "2", "홍길순", "2", ""},
                          {"1", "1", "3", "abc", "", ""},
                          {"1", "1", "4", "", "", ""},
                          {"1", "2", "1", "김철수", "1", ""},
                          {"1", "2", "2", "ABD", "8", ""},
                          {"2", "1", "1", "이영희", "1", ""}});
    }

    // Each call gives a new dataset, with its own cursor and edit buffer, on the one file; several
    // tests open two and compare what they see.
    std::unique_ptr<TTable> Open() { return OpenTable(dir.AnsiPath(), "student.dbf"); }

    zvtest::TTempProgramFolder dir;
};

// Leaves the dataset at Eof, still on the last record; NavigationSkipsDeletedRecords checks just
// that after the call.
std::vector<AnsiString> Names(TDataSet* t) {
    std::vector<AnsiString> out;
    for (t->First(); !t->Eof(); t->Next()) out.push_back(t->FieldByName("NAME")->AsString());
    return out;
}

}  // namespace

TEST_F(RegisterTable, OpensWhateverTheCaseOfTheName) {
    for (const char* name : {"student.dbf", "STUDENT.DBF", "Student", "student.DBF"}) {
        auto t = OpenTable(dir.AnsiPath(), name);
        EXPECT_EQ(t->RecordCount(), 7) << name;
    }
}

TEST_F(RegisterTable, NavigationSkipsDeletedRecords) {
    auto t = Open();
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1);
    // Record numbers belong to the slots in the file: deleting 2 leaves a gap and does not
    // renumber 3 to 7.
    t->SetRecNo(2);
    t->Delete();
    EXPECT_EQ(t->RecNo(), 3);  // the next record becomes current
    EXPECT_EQ(t->RecordCount(), 6);
    EXPECT_EQ(Names(t.get()), (std::vector<AnsiString>{"홍길동", "abc", "", "김철수", "ABD", "이영희"}));
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "이영희");  // Eof keeps the last record
    t->Last();
    EXPECT_TRUE(t->Eof());
    t->Prior();
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "ABD");
    t->First();
    t->Prior();
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1);
    // Counts visible records, not slots: from 1 three steps lead over 3 and 4 to 5, with 2 left
    // out.
    EXPECT_EQ(t->MoveBy(3), 3);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "김철수");
    // Another dataset on the file sees the deletion too.
    auto other = Open();
    EXPECT_EQ(other->RecordCount(), 6);
}

struct TLocateCase {
    const char* keys;
    std::vector<TDBValue> values;
    TLocateOptions options;
    const char* expectName;  // nullptr: not found
};

TEST_F(RegisterTable, LocateOnSeveralFieldsWithOptions) {
    // The first match in record order counts: partial 홍길 gives number 1, and ab without case gives
    // abc before ABD. A blank number is found by '' and by a null value alike. Both students of
    // class 2 have names, so BAN 2 with an empty name fails. Text that is no number, such as x for
    // JAEHAK, is a plain miss and raises nothing.
    const TLocateCase cases[] = {
        {"HAK;BAN;BUN", {1, 2, 1}, 0, "김철수"},
        {"HAK;BAN;BUN", {2, 1, 1}, loPartialKey, "이영희"},
        {"hak; ban ;bun", {"1", "1", "3"}, loPartialKey, "abc"},  // names and numbers as text
        {"HAK;BAN;BUN", {1, 3, 1}, loPartialKey, nullptr},
        {"NAME", {"홍길"}, loPartialKey, "홍길동"},
        {"NAME", {"홍길"}, 0, nullptr},
        {"NAME", {"abd"}, loCaseInsensitive, "ABD"},
        {"NAME", {"ab"}, loCaseInsensitive | loPartialKey, "abc"},
        {"NAME", {"abd"}, 0, nullptr},
        {"HAK;JAEHAK", {1, ""}, 0, "abc"},  // '' finds a blank number
        {"HAK;JAEHAK", {1, TDBValue()}, 0, "abc"},
        {"BAN;NAME", {2, ""}, 0, nullptr},
        {"JAEHAK", {"x"}, 0, nullptr},  // no number can equal it
    };
    for (const auto& c : cases) {
        auto t = Open();
        // Starting on the last record shows two things: a search begins from the top and not from
        // the cursor, and a failed one leaves the cursor at 7.
        t->SetRecNo(7);
        bool found = t->Locate(c.keys, c.values, c.options);
        if (c.expectName) {
            EXPECT_TRUE(found) << c.keys;
            EXPECT_EQ(t->FieldByName("NAME")->AsString(), c.expectName) << c.keys;
        } else {
            EXPECT_FALSE(found) << c.keys;
            EXPECT_EQ(t->RecNo(), 7) << "cursor moved by " << c.keys;
        }
    }
    auto t = Open();
    EXPECT_THROW(t->Locate("HAK;NOPE", {1, 1}, 0), EDatabaseError);
    // Two fields need two values; like an unknown field name, a wrong count is an error and not a
    // miss.
    EXPECT_THROW(t->Locate("HAK;BAN", {1}, 0), EDatabaseError);
}

// Two datasets on one record: each post writes only the fields it assigned, so neither
// undoes the other's change, and each sees the other's posted change at once.
TEST_F(RegisterTable, PostWritesOnlyTheChangedFields) {
    auto a = Open();
    auto b = Open();
    ASSERT_TRUE(a->Locate("HAK;BAN;BUN", {1, 1, 2}, 0));
    ASSERT_TRUE(b->Locate("HAK;BAN;BUN", {1, 1, 2}, 0));
    a->Edit();
    b->Edit();
    a->FieldByName("NAME")->SetAsString("새이름");
    b->FieldByName("JUMIN")->SetAsString("020202-4000000");
    b->FieldByName("JAEHAK")->SetAsInteger(5);
    a->Post();
    EXPECT_EQ(b->FieldByName("NAME")->AsString(), "홍길순");  // b's buffer is its own until it posts
    // If b wrote its whole buffer, its old 홍길순 would replace 새이름 here. It writes JUMIN and JAEHAK
    // and then shows the other fields as they now stand in the table, so NAME reads 새이름 through b
    // as well.
    b->Post();
    EXPECT_EQ(a->FieldByName("JUMIN")->AsString(), "020202-4000000");
    EXPECT_EQ(b->FieldByName("NAME")->AsString(), "새이름");
    a->Close();
    b->Close();
    auto c = Open();
    ASSERT_TRUE(c->Locate("HAK;BAN;BUN", {1, 1, 2}, 0));
    EXPECT_EQ(c->FieldByName("NAME")->AsString(), "새이름");
    EXPECT_EQ(c->FieldByName("JUMIN")->AsString(), "020202-4000000");
    EXPECT_EQ(c->FieldByName("JAEHAK")->AsInteger(), 5);
    EXPECT_EQ(c->RecordCount(), 7);
}

// A change made on disk by another program is read when the table is opened again.
TEST_F(RegisterTable, ReopeningReadsChangesMadeByOthers) {
    auto a = Open();
    std::string bytes = dir.Read("student.DBF");
    // The data begins after 32 bytes of header, six descriptors of 32 and the end byte: 32 + 192 +
    // 1 = 225. Skipping the deletion mark and three numbers of two digits leads to NAME at 232,
    // where two Hangul of two bytes are swapped and 동 remains.
    const std::size_t first = 32 + 32 * 6 + 1;
    bytes.replace(first + 7, 4, "바뀐");
    dir.Write("student.DBF", bytes);
    auto b = Open();
    EXPECT_EQ(b->FieldByName("NAME")->AsString(), "바뀐동");
    EXPECT_EQ(a->FieldByName("NAME")->AsString(), "바뀐동");  // the open one shares the file
}

TEST_F(RegisterTable, NothingIsAppendedUnlessAsked) {
    auto t = Open();
    // These bytes are compared after the dropped append and the unchanged edit, to show that
    // neither left a trace in the file.
    const std::string before = dir.Read("student.DBF");
    // An empty filtered view cannot be edited: no record is made for it.
    t->SetFilter("HAK = '3'");
    t->SetFiltered(true);
    EXPECT_TRUE(t->IsEmpty());
    // The failed Edit leaves the dataset in dsBrowse, and an assignment outside edit or insert
    // state is refused as well.
    EXPECT_THROW(t->Edit(), EDatabaseError);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_THROW(t->FieldByName("NAME")->SetAsString("x"), EDatabaseError);
    // An append that assigned nothing is dropped by the next navigation.
    t->SetFiltered(false);
    t->Append();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_TRUE(t->Locate("NAME", {"abc"}, 0));
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 7);
    // Edit followed by navigation without a change writes nothing.
    t->Edit();
    t->Next();
    EXPECT_EQ(dir.Read("student.DBF"), before);
    // Asked for: the record is there, after the others.
    t->Append();
    t->FieldByName("HAK")->SetAsInteger(3);
    t->Post();
    EXPECT_EQ(t->RecNo(), 8);
    EXPECT_EQ(t->RecordCount(), 8);
    EXPECT_EQ(Open()->RecordCount(), 8);
}

TEST_F(RegisterTable, CancelDropsTheEdit) {
    auto t = Open();
    t->Edit();
    t->FieldByName("NAME")->SetAsString("바뀜");
    EXPECT_TRUE(t->Modified());
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "바뀜");
    t->Cancel();
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "홍길동");
    // A cancelled insert adds no record and brings the cursor back to the one it came from, here
    // 1.
    t->Insert();
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 7);
    EXPECT_EQ(t->RecNo(), 1);
}

TEST_F(RegisterTable, FilterSelectsTheVisibleRecords) {
    auto t = Open();
    t->SetFilter("HAK = '1' and BAN = '2' and BUN = '1'");
    t->SetFiltered(true);
    EXPECT_EQ(Names(t.get()), std::vector<AnsiString>{"김철수"});
    // Editing through the filter changes that record only.
    t->First();
    t->Edit();
    // Blanking these three leaves HAK, BAN and BUN alone, so the record stays within the filter.
    for (const char* f : {"NAME", "JAEHAK", "JUMIN"}) t->FieldByName(f)->SetAsString("");
    t->Post();
    // Replacing the filter while Filtered is on takes effect at once. Three records match: numbers
    // 3 and 4 of class 1 with a blank JAEHAK and the one just emptied.
    t->SetFilter("NAME = '' or JAEHAK = ''");
    EXPECT_EQ(t->RecordCount(), 3);
    t->SetFilter("name = 'abd'");
    EXPECT_EQ(t->RecordCount(), 0);
    t->SetFilterOptions(foCaseInsensitive);
    EXPECT_EQ(t->RecordCount(), 1);
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 7);
    // The text is parsed when it is set, so the error comes although Filtered is off.
    EXPECT_THROW(t->SetFilter("HAK = "), EDatabaseError);
    EXPECT_EQ(t->Filter(), "name = 'abd'");  // a bad filter leaves the old one
    // The event decides record by record; with the filter text emptied next, its answer is what
    // remains, and the one record of grade 2 passes.
    t->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("HAK")->AsInteger() == 2; };
    t->SetFilter("");
    t->SetFiltered(true);
    EXPECT_EQ(Names(t.get()), std::vector<AnsiString>{"이영희"});
}

TEST_F(RegisterTable, FieldsRefuseWhatTheyCannotHold) {
    auto t = Open();
    try {
        t->FieldByName("NOPE");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'NOPE' not found");
    }
    EXPECT_EQ(t->FindField("nope"), nullptr);
    t->Edit();
    // 100 needs three digits and the field has two. A refused value leaves the dataset in edit, as
    // the later assignments and the Post show.
    EXPECT_THROW(t->FieldByName("HAK")->SetAsInteger(100), EDatabaseError);  // N 2
    EXPECT_THROW(t->FieldByName("HAK")->SetAsString("abc"), EConvertError);
    EXPECT_THROW(t->FieldByName("HAK")->SetAsString("1.5"), EConvertError);
    t->FieldByName("HAK")->SetAsString(" 3 ");
    t->FieldByName("JAEHAK")->SetAsString("");
    // Text that is too long is cut without an error: eleven Hangul lose the last one and the
    // remaining ten fill 20 bytes. A number that is too wide is refused instead.
    t->FieldByName("NAME")->SetAsString("가나다라마바사아자차카");  // 22 bytes into 20
    EXPECT_EQ(t->FieldByName("HAK")->AsInteger(), 3);
    EXPECT_TRUE(t->FieldByName("JAEHAK")->IsNull());
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "가나다라마바사아자차");
    t->FieldByName("JUMIN")->SetValue(TDBValue());
    t->Post();
    EXPECT_EQ(t->FieldByName("JUMIN")->AsString(), "");
    EXPECT_EQ(t->FieldByName("BAN")->AsInteger(), 1);
}

TEST_F(RegisterTable, EventsAndDataSourceFollowTheDataset) {
    auto t = Open();
    int beforePost = 0, afterPost = 0, afterScroll = 0, dataChanges = 0, stateChanges = 0, fieldChanges = 0;
    t->BeforePost = [&](TDataSet*) { ++beforePost; };
    t->AfterPost = [&](TDataSet*) { ++afterPost; };
    t->AfterScroll = [&](TDataSet*) { ++afterScroll; };
    TDataSource ds(nullptr);
    // f names the field when one field changed and is null when the notice concerns the dataset as
    // a whole, so fieldChanges counts the single write that the link makes.
    ds.OnDataChange = [&](TObject*, TField* f) {
        ++dataChanges;
        if (f) ++fieldChanges;
    };
    ds.OnStateChange = [&](TObject*) { ++stateChanges; };
    ds.SetDataSet(t.get());
    EXPECT_EQ(ds.State(), dsBrowse);

    struct TEditLink : TDataLink {
        int updates = 0;
        int changes = 0;
        TField* field = nullptr;
        AnsiString pending;
        // Runs during Post while text waits in the link, so that an edit control can hand over
        // what was typed. It writes through field, which has to be set before that Post.
        void UpdateData() override {
            ++updates;
            field->SetAsString(pending);
        }
        void DataSetChanged() override { ++changes; }
    } link;
    link.field = t->FieldByName("NAME");
    link.SetDataSource(&ds);
    EXPECT_TRUE(link.Active());
    const int statesBefore = stateChanges;

    t->Next();
    EXPECT_EQ(afterScroll, 1);
    EXPECT_GE(dataChanges, 1);
    ASSERT_TRUE(link.Edit());
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_TRUE(link.Editing());
    link.pending = "링크";
    link.Modified();
    t->Post();  // the link writes its text before the post
    EXPECT_EQ(link.updates, 1);
    EXPECT_EQ(beforePost, 1);
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "링크");
    EXPECT_EQ(stateChanges - statesBefore, 2);  // browse -> edit -> browse
    EXPECT_EQ(fieldChanges, 1);
    EXPECT_GE(link.changes, 1);

    // While controls are disabled the moves raise no data change; EnableControls then makes up for
    // both with a single one.
    t->DisableControls();
    const int before = dataChanges;
    t->Next();
    t->Next();
    EXPECT_EQ(dataChanges, before);
    t->EnableControls();
    EXPECT_EQ(dataChanges, before + 1);

    t->Close();
    EXPECT_EQ(ds.State(), dsInactive);
    EXPECT_FALSE(link.Active());
    t.reset();  // freeing the dataset detaches the source
    EXPECT_EQ(ds.DataSet(), nullptr);
}

// ---- Missing and damaged tables ---------------------------------------------------------
TEST(TableErrors, MissingTableNamesTheFile) {
    zvtest::TTempProgramFolder dir;
    TTable t(nullptr);
    t.SetDatabaseName(dir.AnsiPath());
    t.SetTableName("school.dbf");
    try {
        t.Open();
        FAIL() << "no error";
    } catch (const EDBEngineError& e) {
        EXPECT_NE(e.Message().find("school.dbf"), AnsiString::npos) << e.Message();
        EXPECT_NE(e.Message().find("does not exist"), AnsiString::npos) << e.Message();
    }
    EXPECT_FALSE(t.Active());
    TTable nameless(nullptr);
    EXPECT_THROW(nameless.Open(), EDatabaseError);
}

struct TDamageCase {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;
};

TEST(TableErrors, DamagedTablesSayWhatIsWrong) {
    zvtest::TTempProgramFolder dir;
    const std::string good = ReadFileBytes(DataFile("golden_types.dbf"));
    // Each entry spoils one thing, so that the check for it is the one that answers. Offsets are
    // those of the dBase header: version at 0, record count from 4, header length at 8 and 9, low
    // byte first, so FF 7F reads as 32767, and record length from 10. Descriptors begin at 32 with
    // the name, have the type at +11 and the length at +16; with six fields the end byte is at 32
    // + 192 = 224.
    const TDamageCase cases[] = {
        {"short file", [](std::string& b) { b.resize(20); }, "shorter than a table header"},
        {"version byte", [](std::string& b) { b[0] = 0x30; }, "not a dBase III table"},
        {"header length", [](std::string& b) { b[8] = char(0xFF); b[9] = 0x7F; }, "header length"},
        {"no terminator", [](std::string& b) { b[32 + 32 * 6] = ' '; }, "not ended by 0x0D"},
        {"record length", [](std::string& b) { b[10] = 41; }, "record length 41 does not match"},
        {"truncated records", [](std::string& b) { b.resize(b.size() - 60); }, "ends after 1 of its 3 records"},
        {"field type", [](std::string& b) { b[32 + 11] = 'M'; }, "unsupported type"},
        {"field length", [](std::string& b) { b[32 + 16] = 0; }, "length 0"},
        {"field name", [](std::string& b) { b[32] = 0; }, "has no name"},
        {"record count", [](std::string& b) { b[4] = 100; }, "of its 100 records"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        dir.Write("damaged.dbf", bytes);
        TTable t(nullptr);
        t.SetDatabaseName(dir.AnsiPath());
        t.SetTableName("damaged.dbf");
        try {
            t.Open();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EDBEngineError& e) {
            EXPECT_NE(e.Message().find("damaged.dbf"), AnsiString::npos) << c.what << ": " << e.Message();
            EXPECT_NE(e.Message().find(c.message), AnsiString::npos) << c.what << ": " << e.Message();
        }
        EXPECT_FALSE(t.Active()) << c.what;
    }
}

// python3-dbf wrote this table (make_pydbf.py): its own header layout, '?' for an unknown
// logical, a language driver byte.
TEST(TableInterop, ReadsATableWrittenByPythonDbf) {
    zvtest::TTempProgramFolder dir;
    dir.Write("pydbf.dbf", ReadFileBytes(DataFile("pydbf_written.dbf")));
    auto t = OpenTable("", "pydbf.dbf");
    ASSERT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "홍길동");
    EXPECT_EQ(t->FieldByName("HAK")->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(t->FieldByName("SCORE")->AsFloat(), 85.5);
    EXPECT_EQ(t->FieldByName("BIRTH")->AsDateTime().Val, EncodeDate(2001, 3, 2).Val);
    EXPECT_TRUE(t->FieldByName("OK")->AsBoolean());
    t->Next();
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "김 영희");
    EXPECT_DOUBLE_EQ(t->FieldByName("SCORE")->AsFloat(), -12.25);
    EXPECT_TRUE(t->FieldByName("BIRTH")->IsNull());
    EXPECT_FALSE(t->FieldByName("OK")->AsBoolean());
    t->Next();
    EXPECT_TRUE(t->FieldByName("HAK")->IsNull());
    // An unknown logical is null and not False; the second record, by contrast, holds a real
    // False.
    EXPECT_TRUE(t->FieldByName("OK")->IsNull());
}
