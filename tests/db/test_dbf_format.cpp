// The table file format, byte for byte, and the field codecs.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/db/DBTables.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace dbtest;

namespace {

// Widths are in bytes: with the one-byte deleted flag a record takes 1 + 10 + 5 + 5 + 8 + 8 + 1 =
// 38. NumericFieldOfSpacesOrNulsIsBlank computes a file offset from this order and these widths,
// so a change here must be carried over to it and to the golden files.
std::vector<TDbfFieldDef> TypesLayout() {
    return {DbfField("NAME", 'C', 10), DbfField("HNAME", 'C', 5), DbfField("NUM", 'N', 5),
            DbfField("AMT", 'N', 8, 2),  DbfField("DAY", 'D', 8),   DbfField("FLAG", 'L', 1)};
}

// The order matters, as the tests below address these by record number: the first is filled in,
// with an HNAME one byte too long for its field; the second mixes negative numbers with blanks;
// the third is blank in all six fields.
std::vector<std::vector<AnsiString>> TypesRecords() {
    return {{"홍길동", "가나다", "12", "3.5", "20100302", "T"},
            {"abc", "", "-7", "-0.25", "", "F"},
            {"", "", "", "", "", ""}};
}

}  // namespace

// The files of make_golden.py are written from the format alone; ours must match them.
TEST(DbfFormat, BuildMatchesGoldenFiles) {
    EXPECT_EQ(ToString(TDbfFile::Build(TypesLayout(), TypesRecords(), EncodeDate(2010, 3, 2))),
              ReadFileBytes(DataFile("golden_types.dbf")));
    // With no records the file is still a full header for its two fields, which
    // CreateTableFromFieldDescriptors compares with as well.
    EXPECT_EQ(ToString(TDbfFile::Build({DbfField("ID", 'N', 3), DbfField("TXT", 'C', 4)}, {}, EncodeDate(2010, 3, 2))),
              ReadFileBytes(DataFile("golden_empty.dbf")));
}

// Editing two fields, appending a record and deleting one through the dataset touches
// exactly the bytes the format says: fields in place, the deleted flag, the appended record
// before the end marker, the record count and the last-update date.
TEST(DbfFormat, EditsAppendAndDeleteMatchGoldenFile) {
    zvtest::TTempProgramFolder dir;
    dir.Write("types.dbf", ReadFileBytes(DataFile("golden_types.dbf")));
    // The header carries the last-update date, so today must be pinned for the bytes to match the
    // golden file.
    TFixedDate today(2011, 4, 5);
    auto t = OpenTable(dir.AnsiPath(), "types.dbf");
    // Record numbers count from 1, so this is the "abc" record, whose NUM goes from -7 to 42.
    t->SetRecNo(2);
    t->Edit();
    t->FieldByName("NUM")->SetAsInteger(42);
    t->Post();
    t->First();
    t->Edit();
    // Stored with the field's two decimals, right-aligned in 8 bytes: "  100.00".
    t->FieldByName("AMT")->SetAsFloat(100);
    t->Post();
    t->Append();
    t->FieldByName("NAME")->SetAsString("새 학생");
    t->FieldByName("HNAME")->SetAsString("마바사");  // 6 bytes into 5: cut before the last syllable
    t->FieldByName("NUM")->SetAsInteger(1);
    t->FieldByName("AMT")->SetAsFloat(0);
    t->FieldByName("DAY")->SetAsDateTime(EncodeDate(2011, 4, 5));
    t->FieldByName("FLAG")->SetAsBoolean(true);
    t->Post();
    // Still the all-blank record, because the appended one took number 4. Deleting sets its flag
    // and leaves its bytes in the file.
    t->SetRecNo(3);
    t->Delete();
    // Closed before the comparison, so that anything closing writes is compared too.
    t->Close();
    EXPECT_EQ(dir.Read("types.dbf"), ReadFileBytes(DataFile("golden_edited.dbf")));
}

TEST(DbfFormat, CreateWritesATableTheDatasetReads) {
    zvtest::TTempProgramFolder dir;
    TFixedDate today(2012, 12, 31);
    // A name without a folder must land in the temporary program folder, where dir.Read looks for
    // it.
    TDbfFile::Create("types.dbf", TypesLayout(), TypesRecords());
    EXPECT_EQ(dir.Read("types.dbf"),
              ToString(TDbfFile::Build(TypesLayout(), TypesRecords(), EncodeDate(2012, 12, 31))));
    // Creating again replaces the file whole.
    TDbfFile::Create("types.dbf", TypesLayout(), {{"x"}});
    // The record was given one value for six fields: it goes to NAME, the first, and the others
    // are stored blank, hence the null NUM below.
    auto t = OpenTable("", "types.dbf");
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName("NAME")->AsString(), "x");
    EXPECT_TRUE(t->FieldByName("NUM")->IsNull());
}

TEST(DbfFormat, FieldValuesReadBack) {
    zvtest::TTempProgramFolder dir;
    dir.Write("types.dbf", ReadFileBytes(DataFile("golden_types.dbf")));
    // The file was written as "types.dbf" and the field below is asked for as "name": both lookups
    // ignore case.
    auto t = OpenTable(dir.AnsiPath(), "TYPES.DBF");
    ASSERT_EQ(t->FieldCount(), 6);
    EXPECT_EQ(t->FieldByName("name")->AsString(), "홍길동");
    // A syllable takes 2 bytes, so three need 6 and the field has 5. Two are stored with one space
    // of padding, which reading strips.
    EXPECT_EQ(t->FieldByName("HNAME")->AsString(), "가나");
    EXPECT_EQ(t->FieldByName("NUM")->AsInteger(), 12);
    EXPECT_EQ(t->FieldByName("NUM")->DataType(), ftInteger);  // N 5: wider than a small integer
    EXPECT_EQ(t->FieldByName("AMT")->DataType(), ftFloat);
    EXPECT_DOUBLE_EQ(t->FieldByName("AMT")->AsFloat(), 3.5);
    // The stored text has two decimals, "    3.50"; the string is made from the number, so the
    // trailing zero is gone.
    EXPECT_EQ(t->FieldByName("AMT")->AsString(), "3.5");
    EXPECT_EQ(t->FieldByName("DAY")->AsDateTime().Val, EncodeDate(2010, 3, 2).Val);
    EXPECT_TRUE(t->FieldByName("FLAG")->AsBoolean());
    EXPECT_EQ(t->FieldByName("NAME")->Size(), 10);
    t->Next();
    EXPECT_EQ(t->FieldByName("NUM")->Value(), TDBValue(-7));
    EXPECT_TRUE(t->FieldByName("DAY")->IsNull());
    EXPECT_FALSE(t->FieldByName("FLAG")->AsBoolean());
    // A stored F is a value, distinct from a blank flag, which also reads as false but is null.
    EXPECT_FALSE(t->FieldByName("FLAG")->IsNull());
    t->Next();
    // On the blank record text, number, date and flag fields alike give null, "" and 0; AsInteger
    // must not throw even for the text fields.
    for (int i = 0; i < t->FieldCount(); ++i) {
        TField* f = t->Fields()->Fields(i);
        EXPECT_TRUE(f->IsNull()) << f->FieldName();
        EXPECT_EQ(f->AsString(), "") << f->FieldName();
        EXPECT_EQ(f->AsInteger(), 0) << f->FieldName();
        EXPECT_TRUE(f->Value().IsNull()) << f->FieldName();
    }
}

// A numeric field of spaces or of NUL bytes is blank, whoever wrote it.
TEST(DbfFormat, NumericFieldOfSpacesOrNulsIsBlank) {
    zvtest::TTempProgramFolder dir;
    std::string bytes = ReadFileBytes(DataFile("golden_types.dbf"));
    const std::size_t rec1 = 32 + 32 * 6 + 1;  // header length
    // The first record starts at 32 + 192 + 1 = 225; past the deleted flag, NAME and HNAME, NUM
    // starts at 225 + 1 + 10 + 5 = 241.
    const std::size_t numOffset = rec1 + 1 + 10 + 5;
    // Five bytes for five, the width of NUM, so nothing after it moves; the AMT check at the end
    // would show a slip.
    bytes.replace(numOffset, 5, std::string(5, '\0'));
    dir.Write("types.dbf", bytes);
    auto t = OpenTable("", "types.dbf");
    EXPECT_TRUE(t->FieldByName("NUM")->IsNull());
    EXPECT_EQ(t->FieldByName("NUM")->AsInteger(), 0);
    EXPECT_EQ(t->FieldByName("NUM")->AsString(), "");
    EXPECT_DOUBLE_EQ(t->FieldByName("AMT")->AsFloat(), 3.5);
}

// The width counts bytes, and the stored text is padded with spaces to exactly that width.
struct TTextCase {
    const char* text;
    int width;
    const char* stored;
};

// Text is cut at the width on a character boundary, never in the middle of a syllable.
TEST(DbfCodec, TextIsCutOnACharacterBoundary) {
    // For "a가나" in 4, "a" and the first syllable take 3 bytes and the next would end at 5, so one
    // space fills up. In "홍 길동" the first of the two trailing spaces is the text's own, the second
    // is padding.
    const TTextCase cases[] = {
        {"가나다", 5, "가나 "}, {"가나다", 6, "가나다"}, {"a가나", 4, "a가 "}, {"ab가", 3, "ab "},
        {"가", 1, " "},         {"abc", 2, "ab"},        {"", 3, "   "},      {"홍 길동", 4, "홍  "},
    };
    for (const auto& c : cases) {
        // Filled with '?' so that a byte EncodeText fails to pad shows in the comparison.
        std::string buf(std::size_t(c.width), '?');
        dbf::EncodeText(buf.data(), c.width, c.text);
        EXPECT_EQ(buf, c.stored) << c.text << " in " << c.width;
    }
}

struct TNumberCase {
    int length, decimals;
    double value;
    const char* stored;  // nullptr: does not fit
};

TEST(DbfCodec, NumbersAreRightAlignedAndNeverOverflow) {
    // The limit applies after rounding: 999.99994 becomes "999.9999", exactly 8 characters, while
    // 1000 would need 9 with its four decimals. The sign counts too, so -1234 does not fit 4.
    // -0.04 rounds to zero and loses its sign, or "-0.0" would not fit 3.
    const TNumberCase cases[] = {
        {5, 0, 12, "   12"},       {8, 2, 3.5, "    3.50"},   {8, 4, 85.00001, " 85.0000"},
        {8, 4, 999.99994, "999.9999"}, {8, 4, 1000, nullptr},   {2, 0, 100, nullptr},
        {3, 1, -0.04, "0.0"},      {4, 0, -123, "-123"},     {4, 0, -1234, nullptr},
        {1, 0, 7, "7"},
    };
    for (const auto& c : cases) {
        TDbfFieldDef f = DbfField("F", 'N', c.length, c.decimals);
        // The '#' fill proves that a refused number leaves the field's bytes alone, so the old
        // value is not half overwritten.
        std::string buf(std::size_t(c.length), '#');
        bool ok = dbf::EncodeNumber(buf.data(), f, c.value);
        if (!c.stored) {
            EXPECT_FALSE(ok) << c.value;
            EXPECT_EQ(buf, std::string(std::size_t(c.length), '#')) << "field touched by " << c.value;
        } else {
            EXPECT_TRUE(ok) << c.value;
            EXPECT_EQ(buf, c.stored) << c.value;
        }
    }
}

// A comma is taken as the decimal point and a plus sign is accepted, but a space between digits is
// refused. False covers both blank and malformed text, so a caller needing to tell them apart has
// to ask IsBlank.
TEST(DbfCodec, NumberText) {
    struct {
        const char* bytes;
        bool ok;
        double value;
    } cases[] = {{"   12", true, 12},  {"  -3.5", true, -3.5}, {"     ", false, 0}, {"1,5  ", true, 1.5},
                 {" 1 2 ", false, 0},  {"**   ", false, 0},     {"+7   ", true, 7},  {"0.0000", true, 0}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(dbf::DecodeNumber(c.bytes, int(std::strlen(c.bytes)), v), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.bytes;
        }
    }
    // Kept out of the table above because its lengths come from strlen, which would give 0 here.
    const char nuls[4] = {0, 0, 0, 0};
    double v;
    EXPECT_FALSE(dbf::DecodeNumber(nuls, 4, v));
    EXPECT_TRUE(dbf::IsBlank(nuls, 4));
}

// In the 4, 3 case the point and three decimals use up all four characters, leaving no digit
// before the point.
TEST(DbfCodec, LayoutRefusesWhatDBaseCannotHold) {
    struct {
        TDbfFieldDef def;
        const char* why;
    } cases[] = {{DbfField("TOOLONGNAME", 'C', 5), "name of 11 characters"},
                 {DbfField("BAD-NAME", 'C', 5), "name with a dash"},
                 {DbfField("TXT", 'C', 0), "empty text field"},
                 {DbfField("TXT", 'C', 255), "text field of 255"},
                 {DbfField("NUM", 'N', 21), "number of 21 digits"},
                 {DbfField("NUM", 'N', 4, 3), "more decimals than fit"},
                 {DbfField("MEMO", 'M', 10), "memo field"}};
    for (auto& c : cases) {
        // One field to a layout, so the exception can only come from the definition under test.
        std::vector<TDbfFieldDef> f{c.def};
        EXPECT_THROW(dbf::LayOut(f), EDatabaseError) << c.why;
    }
    std::vector<TDbfFieldDef> none;
    EXPECT_THROW(dbf::LayOut(none), EDatabaseError);
}

TEST(DbfFormat, CreateTableFromFieldDescriptors) {
    zvtest::TTempProgramFolder dir;
    TFixedDate today(2010, 3, 2);
    TTable t(nullptr);
    t.SetDatabaseName(dir.AnsiPath());
    t.SetTableName("empty");  // ".dbf" is added
    EXPECT_FALSE(t.Exists());
    t.CreateTable({DbfField("ID", 'N', 3), DbfField("TXT", 'C', 4)});
    EXPECT_TRUE(t.Exists());
    EXPECT_EQ(dir.Read("empty.dbf"), ReadFileBytes(DataFile("golden_empty.dbf")));
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
    // An empty table is at both ends at once, and its record number is 0 since real ones start at
    // 1.
    EXPECT_TRUE(t.Eof() && t.Bof());
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_THROW(t.CreateTable({DbfField("ID", 'N', 3)}), EDatabaseError);  // not while open
    t.Append();
    t.FieldByName("ID")->SetValue(TDBValue(7));
    t.FieldByName("TXT")->SetValue(TDBValue("가나다"));
    t.Post();
    // Once posted, the dataset gives back what the file holds, not what was assigned: 6 bytes cut
    // to the field's 4.
    EXPECT_EQ(t.FieldByName("TXT")->AsString(), "가나");
    EXPECT_EQ(t.FieldByName("ID")->Value(), TDBValue(7));
}

// Null converts quietly to "" and 0, whereas text that is no number throws. Equality compares by
// number across integer, float and numeric text, but null does not equal the empty string, which
// keeps a blank field apart from empty text.
TEST(DbValue, ConversionsAsVariantsMakeThem) {
    EXPECT_TRUE(TDBValue().IsNull());
    EXPECT_EQ(TDBValue().AsString(), "");
    EXPECT_EQ(TDBValue().AsInteger(), 0);
    EXPECT_EQ(TDBValue(" 12 ").AsInteger(), 12);
    EXPECT_EQ(TDBValue(2.5).AsString(), "2.5");
    EXPECT_EQ(TDBValue(7).AsString(), "7");
    EXPECT_DOUBLE_EQ(TDBValue("3.25").AsFloat(), 3.25);
    EXPECT_THROW(TDBValue("x1").AsInteger(), EConvertError);
    EXPECT_TRUE(TDBValue("True").AsBoolean());
    EXPECT_FALSE(TDBValue(0).AsBoolean());
    EXPECT_EQ(TDBValue(3), TDBValue(3.0));
    EXPECT_EQ(TDBValue("3"), TDBValue(3));
    EXPECT_FALSE(TDBValue() == TDBValue(""));
}
