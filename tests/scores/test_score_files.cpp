// Score files: layout byte for byte, slots, patching, reading and the refused writes.
#include <gtest/gtest.h>

#include <limits>

#include "platform/db/DBTables.h"
#include "scores/ScoreFiles.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads an expected file as raw bytes from the folder the ZV_TEST_DATA macro names, so NUL filler
// bytes are compared like the rest.
std::string Golden(const char* name) {
    return zvtest::ReadFileBytes(std::string(ZV_TEST_DATA) + "/" + name);
}

// Copies by iterator range, not as a C string: the images hold NUL bytes, and a copy that stopped
// at the first one would compare just the start of the file.
std::string Bytes(const std::vector<char>& v) {
    return std::string(v.begin(), v.end());
}

}  // namespace

// make_score_golden.py writes one class of each kind from the layouts alone.
TEST(ScoreFileLayout, NewFilesMatchTheGoldenBytes) {
    // The comparison takes in header, field descriptors and records, so a changed field order,
    // width or filler byte shows up here for the kind concerned.
    EXPECT_EQ(Bytes(ScoreFileImage(ExamScoreFile, 1)), Golden("exam_1class.dbf"));
    EXPECT_EQ(Bytes(ScoreFileImage(SemesterGradeFile, 1)), Golden("semester_1class.dbf"));
    EXPECT_EQ(Bytes(ScoreFileImage(PerformanceScoreFile, 1)), Golden("performance_1class.dbf"));
}

// The sizes are header + slots * record length, with 80 slots to a class. The header is 32 bytes,
// 32 for each field and one closing byte: 14 exam fields give 32 + 448 + 1 = 481, 56 semester
// fields 1825 and 25 performance fields 833. Twelve exam classes are 960 records of 129 bytes.
TEST(ScoreFileLayout, HeaderAndSizeFollowTheClassCount) {
    struct {
        TScoreFileKind kind;
        int classes;
        std::size_t size;
        unsigned char countLo, countHi;
    } cases[] = {
        {ExamScoreFile, 12, 481 + 960 * 129, 0xC0, 0x03},
        {ExamScoreFile, 30, 481 + 2400 * 129, 0x60, 0x09},
        {ExamScoreFile, 0, 481, 0, 0},
        {SemesterGradeFile, 3, 1825 + 240 * 191, 240, 0},
        {PerformanceScoreFile, 2, 833 + 160 * 201, 160, 0},
    };
    for (const auto& c : cases) {
        std::vector<char> img = ScoreFileImage(c.kind, c.classes);
        ASSERT_EQ(img.size(), c.size) << c.classes;
        // Bytes 4 to 7 hold the record count, low byte first: 12 classes are 960 = 0x03C0, stored
        // as C0 03 00 00, and 30 classes are 2400 = 0x0960, stored as 60 09 00 00. Thirty classes
        // never need the upper two bytes.
        EXPECT_EQ(Byte(img[4]), c.countLo);
        EXPECT_EQ(Byte(img[5]), c.countHi);
        EXPECT_EQ(img[6], 0);
        EXPECT_EQ(img[7], 0);
        // The image stops at its last record (at the header's closing byte for 0 classes), without
        // the 0x1A end mark many dBase writers append. Code that works out the class count from
        // the file size must not expect that extra byte.
        EXPECT_NE(img.back(), 0x1A);
    }
    // The last slot of 30 classes is class 30, number 80.
    std::vector<char> img = ScoreFileImage(ExamScoreFile, 30);
    // Records are counted from 0, so class 30, number 80 is record 30 * 80 - 1 = 2399. Its first
    // five bytes are the blank deletion flag, "30" for the class and "80" for the number.
    const std::size_t last = 481 + 2399 * 129;
    EXPECT_EQ(std::string(img.data() + last, 5), " 3080");
    // The class count may run from 0 to 30; the first value outside on either side throws instead
    // of giving an image.
    EXPECT_THROW(ScoreFileImage(ExamScoreFile, 31), EScoreFileError);
    EXPECT_THROW(ScoreFileImage(ExamScoreFile, -1), EScoreFileError);
}

// Offsets count from the start of the record, where byte 0 is the deletion flag; that is why BAN
// begins at 1. The last field closes the record: DAB at 79 + 50 = 129, MEM12 at 188 + 3 = 191,
// itemname at 181 + 20 = 201. ITEM20 lies 19 fields of 8 bytes after ITEM1: 21 + 152 = 173.
TEST(ScoreFileLayout, FieldOffsetsAreThoseOfTheLayout) {
    struct {
        TScoreFileKind kind;
        const char* field;
        int offset, length, decimals;
    } cases[] = {
        {ExamScoreFile, "BAN", 1, 2, 0},        {ExamScoreFile, "GEK", 5, 8, 4},
        {ExamScoreFile, "TSUM", 37, 8, 4},      {ExamScoreFile, "EABS", 45, 1, 0},
        {ExamScoreFile, "SILABS", 46, 1, 0},    {ExamScoreFile, "EIN", 47, 8, 4},
        {ExamScoreFile, "JERNIP", 71, 8, 4},    {ExamScoreFile, "DAB", 79, 50, 0},
        {SemesterGradeFile, "ONEPY", 21, 1, 0}, {SemesterGradeFile, "TWOHAB", 22, 8, 4},
        {SemesterGradeFile, "PY", 55, 1, 0},    {SemesterGradeFile, "MALMEM", 80, 3, 0},
        {SemesterGradeFile, "GRD1", 83, 3, 0},  {SemesterGradeFile, "DONG12", 185, 3, 0},
        {SemesterGradeFile, "MEM12", 188, 3, 0}, {PerformanceScoreFile, "AVER", 13, 8, 4},
        {PerformanceScoreFile, "ITEM1", 21, 8, 4}, {PerformanceScoreFile, "ITEM20", 173, 8, 4},
        {PerformanceScoreFile, "itemname", 181, 20, 0},
    };
    for (const auto& c : cases) {
        const TScoreField& f = ScoreFileField(c.kind, c.field);
        EXPECT_EQ(f.Offset, c.offset) << c.field;
        EXPECT_EQ(f.Length, c.length) << c.field;
        EXPECT_EQ(f.Decimals, c.decimals) << c.field;
    }
    EXPECT_EQ(ScoreFileFields(ExamScoreFile).size(), 14u);
    EXPECT_EQ(ScoreFileFields(SemesterGradeFile).size(), 56u);
    EXPECT_EQ(ScoreFileFields(PerformanceScoreFile).size(), 25u);
    // Names are looked up within one kind: ITEM1 exists in the performance layout, yet asking for
    // it in an exam file throws rather than returning an offset that belongs to another layout.
    EXPECT_THROW(ScoreFileField(ExamScoreFile, "ITEM1"), EScoreFileError);
    // A slot's offset is header + ((class - 1) * 80 + number - 1) * record length + offset in the
    // record. Class 1, number 1 adds nothing, which leaves 481 + 79 = 560; class 2, number 1 skips
    // the 80 records of class 1.
    EXPECT_EQ(ScoreSlotOffset(ExamScoreFile, 1, 1, 79), 560);
    EXPECT_EQ(ScoreSlotOffset(PerformanceScoreFile, 1, 3, 181), 833 + 2 * 201 + 181);
    EXPECT_EQ(ScoreSlotOffset(ExamScoreFile, 2, 1, 0), 481 + 80 * 129);
}

// The first and last numbers of an exam name are padded to two digits and the middle one is not. A
// performance file has the same name with a "c" in front, so both can lie in one year folder.
TEST(ScoreFileLayout, FileNames) {
    EXPECT_EQ(ExamScoreFileName(2014, 3, 2, 5), ".\\2014data\\03-2-05.dbf");
    EXPECT_EQ(SemesterGradeFileName(2014, 2, 5), ".\\2014data\\g-2-05.dbf");
    EXPECT_EQ(PerformanceScoreFileName(2014, 3, 2, 5), ".\\2014data\\c03-2-05.dbf");
    EXPECT_EQ(ExamScoreFileName(2010, 12, 1, 30), ".\\2010data\\12-1-30.dbf");
}

// A typed zero is filled while blanks and NUL bytes are not, which keeps a score of 0 apart from a
// score not entered. The two kinds differ on spaces: eight of them are empty in an exam file but
// filled in a performance file, so emptiness there has to be written as NUL bytes.
TEST(ScoreFileLayout, WhenAFieldCountsAsFilled) {
    struct {
        TScoreFileKind kind;
        std::string bytes;
        bool filled;
    } cases[] = {
        {ExamScoreFile, "        ", false},
        {ExamScoreFile, "  0.0000", true},
        {ExamScoreFile, std::string(8, '\0'), false},
        {ExamScoreFile, "       1", true},
        {PerformanceScoreFile, std::string(8, '\0'), false},
        {PerformanceScoreFile, "   85.00", true},
        {PerformanceScoreFile, "        ", true},  // a space is above 31
        {ExamScoreFile, "\xB0\xA1      ", false},   // bytes of 0x80 and above count as negative
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsScoreFieldFilled(c.kind, c.bytes.data(), 8), c.filled) << c.kind << " [" << c.bytes << "]";
}

// Blanks around the word are ignored and an unknown word gives 0. Two words share code 5, so the
// code alone does not tell which of them was entered.
TEST(ScoreFileLayout, AbsenceCodes) {
    EXPECT_EQ(AbsenceCodeOf("공결"), 1);
    EXPECT_EQ(AbsenceCodeOf("미인정"), 5);
    EXPECT_EQ(AbsenceCodeOf("무단결"), 5);
    EXPECT_EQ(AbsenceCodeOf(" 기타결 "), 6);
    EXPECT_EQ(AbsenceCodeOf("결석"), 0);
    EXPECT_STREQ(AbsenceWords[4], "상고");
}

// ---- Creating -----------------------------------------------------------------------------
class ScoreFolder : public ::testing::Test {
protected:
    // The year folder has to exist first, because creating a score file does not make it.
    void SetUp() override { dir.MakeDir("2014data"); }
    zvtest::TTempProgramFolder dir;
};

TEST_F(ScoreFolder, CreateWritesOnlyWhenMissing) {
    const AnsiString path = ExamScoreFileName(2014, 3, 2, 5);
    EXPECT_TRUE(CreateScoreFile(ExamScoreFile, path, 12));
    EXPECT_EQ(dir.Read("2014data/03-2-05.dbf"), Bytes(ScoreFileImage(ExamScoreFile, 12)));
    // An existing file is left as it is, whatever its class count.
    EXPECT_FALSE(CreateScoreFile(ExamScoreFile, path, 3));
    // The same file in other letter case must be recognised as existing. On a file system that
    // tells case apart, a plain lookup would miss it and make a second file beside the first.
    EXPECT_FALSE(CreateScoreFile(ExamScoreFile, ".\\2014DATA\\03-2-05.DBF", 3));
    // The size still stands for 12 classes; had the later calls rewritten the file for 3, it would
    // be 481 + 240 * 129.
    EXPECT_EQ(dir.Read("2014data/03-2-05.dbf").size(), 481u + 960u * 129u);
}

// A file that cannot be created is reported, never written blind.
TEST_F(ScoreFolder, CreateReportsAFileItCannotWrite) {
    try {
        CreateScoreFile(ExamScoreFile, ExamScoreFileName(2015, 1, 1, 1), 3);  // no 2015data
        FAIL() << "no error";
    } catch (const EScoreFileError& e) {
        // The message has to name the file, so that the user can tell which one failed.
        EXPECT_NE(e.Message().find("01-1-01.dbf"), AnsiString::npos) << e.Message();
    }
    EXPECT_FALSE(dir.Exists("2015data"));
    // Opening for read and write does not create a missing file either; it throws.
    EXPECT_THROW(TScoreFile(ExamScoreFile, ExamScoreFileName(2015, 1, 1, 1), TScoreFile::smReadWrite),
                 EScoreFileError);
}

// ---- Patching and reading -----------------------------------------------------------------
TEST_F(ScoreFolder, ExamScoresArePatchedFieldByField) {
    const AnsiString path = ExamScoreFileName(2014, 1, 1, 1);
    CreateScoreFile(ExamScoreFile, path, 2);
    const std::string before = dir.Read("2014data/01-1-01.dbf");
    {
        // The block ends the life of f before the file is compared below.
        TScoreFile f(ExamScoreFile, path, TScoreFile::smReadWrite);
        EXPECT_EQ(f.ClassCount(), 2);
        EXPECT_FALSE(f.IsFilled(2, 80, "GEK"));
        // Writing 0 is what turns the field from empty to filled, as the two IsFilled checks
        // around it show.
        f.WriteNumber(2, 80, "GEK", 0);
        f.WriteNumber(2, 80, "JU", 85);
        f.WriteNumber(2, 80, "TSUM", 100);
        f.WriteCode(2, 80, "EABS", 3);
        f.WriteMarker(2, 80, '1');
        // An exam field starts as spaces but may also be cleared with NUL bytes; both count as
        // empty.
        f.ClearField(2, 80, "EIN", '\0');
        EXPECT_TRUE(f.IsFilled(2, 80, "GEK"));
        EXPECT_FALSE(f.IsFilled(2, 80, "EIN"));
        EXPECT_DOUBLE_EQ(f.ReadNumber(2, 80, "JU"), 85);
        EXPECT_EQ(f.ReadCode(2, 80, "EABS"), 3);
        // Fields never written read as 0, the same as a stored zero. Callers that must tell the
        // two apart have to ask IsFilled first.
        EXPECT_EQ(f.ReadCode(2, 80, "SILABS"), 0);
        EXPECT_EQ(f.ReadMarker(2, 80), '1');
        EXPECT_EQ(f.ReadMarker(2, 79), ' ');
        EXPECT_DOUBLE_EQ(f.ReadNumber(1, 1, "JU"), 0);
    }
    // The expected file is the untouched copy with the six patched ranges replaced by hand, so a
    // write that strays into a neighbouring field or record fails the comparison.
    std::string expected = before;
    // Class 2, number 80 is record 80 + 79 = 159, counted from 0.
    const std::size_t rec = 481 + 159 * 129;
    expected.replace(rec + 5, 8, "  0.0000");
    expected.replace(rec + 13, 8, " 85.0000");
    expected.replace(rec + 37, 8, "100.0000");
    expected.replace(rec + 45, 1, "3");
    expected.replace(rec + 47, 8, std::string(8, '\0'));
    // The marker is the first byte of DAB, at offset 79; the other 49 bytes of that field stay as
    // they were.
    expected.replace(rec + 79, 1, "1");
    EXPECT_EQ(dir.Read("2014data/01-1-01.dbf"), expected);
}

// Refused writes leave every byte of the file as it was.
TEST_F(ScoreFolder, WritesThatDoNotFitAreRefused) {
    // With 12 classes, class 13 is within the 30 a file may have but beyond this one. The limit
    // for a write is the open file's own count.
    const AnsiString path = ExamScoreFileName(2014, 2, 3, 4);
    CreateScoreFile(ExamScoreFile, path, 12);
    const std::string before = dir.Read("2014data/02-3-04.dbf");
    TScoreFile f(ExamScoreFile, path, TScoreFile::smReadWrite);
    struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"1000 in %8.4f", [&] { f.WriteNumber(1, 1, "GEK", 1000); }},
        {"999.99999 rounds to 1000", [&] { f.WriteNumber(1, 1, "JU", 999.99999); }},
        {"-100 in %8.4f", [&] { f.WriteNumber(1, 1, "TSUM", -100); }},
        // A score divided by zero: "%8.4f" prints "     inf" in exactly eight bytes.
        {"infinity", [&] { f.WriteNumber(1, 1, "HAPSAN", std::numeric_limits<double>::infinity()); }},
        {"-infinity in a run", [&] { f.WriteNumbers(1, 1, "EIN", {1, -std::numeric_limits<double>::infinity()}); }},
        {"not a number", [&] { f.WriteNumber(1, 1, "SIL", std::numeric_limits<double>::quiet_NaN()); }},
        {"code of two digits", [&] { f.WriteCode(1, 1, "EABS", 10); }},
        {"class beyond the header", [&] { f.WriteNumber(13, 1, "GEK", 50); }},
        {"class 30 of a 12-class file", [&] { f.WriteCode(30, 80, "EABS", 1); }},
        {"number 81", [&] { f.WriteNumber(1, 81, "GEK", 50); }},
        {"class 0", [&] { f.WriteNumber(0, 1, "GEK", 50); }},
        {"text wider than the field", [&] { f.WriteRaw(1, 1, "GEK", "123456789"); }},
        {"unknown field", [&] { f.WriteNumber(1, 1, "ITEM1", 5); }},
        {"item name in an exam file", [&] { f.WriteItemName(1, "x"); }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.write(), EScoreFileError) << c.what;
        // Checked after each case, not once at the end, so that a partial write is reported
        // against the case that caused it.
        EXPECT_EQ(dir.Read("2014data/02-3-04.dbf"), before) << c.what;
    }
    // Reading beyond the classes is refused as well.
    EXPECT_THROW(f.ReadNumber(13, 1, "GEK"), EScoreFileError);
    // The largest value that fits.
    f.WriteNumber(12, 80, "GEK", 999.9999);
    EXPECT_EQ(f.ReadRaw(12, 80, "GEK"), "999.9999");
    // The minus sign takes one of the eight bytes, so negative values reach only -99.9999 where
    // positive ones reach 999.9999.
    f.WriteNumber(12, 80, "JU", -99.9999);
    EXPECT_EQ(f.ReadRaw(12, 80, "JU"), "-99.9999");
}

TEST_F(ScoreFolder, PerformanceItemsAndNames) {
    const AnsiString path = PerformanceScoreFileName(2014, 5, 1, 7);
    CreateScoreFile(PerformanceScoreFile, path, 1);
    TScoreFile f(PerformanceScoreFile, path, TScoreFile::smReadWrite);
    EXPECT_FALSE(f.IsFilled(1, 5, "ITEM3"));
    f.WriteNumber(1, 5, "ITEM3", 17.5);
    // Performance numbers are written with two decimals, although the layout gives ITEM1 four.
    EXPECT_EQ(f.ReadRaw(1, 5, "ITEM3"), "   17.50");
    // WriteNumbers starts at the named field and goes on through the fields that follow it in the
    // layout: 170 goes to CHONG and 85 to AVER.
    f.WriteNumbers(1, 5, "CHONG", {170, 85});
    EXPECT_EQ(f.ReadRaw(1, 5, "CHONG") + f.ReadRaw(1, 5, "AVER"), "  170.00   85.00");
    // A run that does not fit writes nothing, not even its first field.
    EXPECT_THROW(f.WriteNumbers(1, 5, "CHONG", {10, 1000000}), EScoreFileError);
    EXPECT_EQ(f.ReadRaw(1, 5, "CHONG"), "  170.00");
    // NUL is needed here: spaces would leave the field counted as filled.
    f.ClearField(1, 5, "ITEM3", '\0');
    EXPECT_FALSE(f.IsFilled(1, 5, "ITEM3"));

    // Item names sit in the records of class 1, numbers 1-20, cut at 20 bytes on a
    // character boundary, changing nothing else in the record.
    const std::string before = dir.Read("2014data/c05-1-07.dbf");
    // Lengths are in code page 949 bytes, two to a syllable. The third name is 1 + 11 * 2 = 23
    // bytes; nine syllables end at byte 19 and a space fills the twentieth. An empty name is
    // stored as 20 spaces.
    struct {
        int item;
        AnsiString name;
        AnsiString stored;
    } cases[] = {
        {1, "말하기", "말하기              "},
        {2, "말하기듣기쓰기평가영역", "말하기듣기쓰기평가영"},  // 22 bytes
        {3, "a말하기듣기쓰기평가영역", "a말하기듣기쓰기평가 "},  // byte 20 would split a syllable
        {20, "", "                    "},
    };
    std::string expected = before;
    for (const auto& c : cases) {
        f.WriteItemName(c.item, c.name);
        // Reading drops the padding, so a name comes back without its trailing spaces.
        EXPECT_EQ(f.ReadItemName(c.item), TrimRight(c.stored));
        expected.replace(833 + 201 * (c.item - 1) + 181, 20, c.stored);
    }
    EXPECT_EQ(dir.Read("2014data/c05-1-07.dbf"), expected);
    // Slot 21 exists in the class but carries no item name, so the item number has its own limit
    // of 20.
    EXPECT_THROW(f.WriteItemName(21, "x"), EScoreFileError);
    EXPECT_THROW(f.WriteItemName(0, "x"), EScoreFileError);
}

TEST_F(ScoreFolder, OpeningChecksTheFileKind) {
    CreateScoreFile(ExamScoreFile, ExamScoreFileName(2014, 1, 2, 3), 1);
    // Even reading is refused, since the offsets of one kind would fall on unrelated bytes of the
    // other.
    EXPECT_THROW(TScoreFile(PerformanceScoreFile, ExamScoreFileName(2014, 1, 2, 3), TScoreFile::smRead),
                 EScoreFileError);
    // A file cut short is refused instead of being extended by a patch.
    std::string bytes = dir.Read("2014data/01-2-03.dbf");
    // The header still announces 80 records, but the last one has lost 100 of its 129 bytes.
    dir.Write("2014data/01-2-03.dbf", bytes.substr(0, bytes.size() - 100));
    EXPECT_THROW(TScoreFile(ExamScoreFile, ExamScoreFileName(2014, 1, 2, 3), TScoreFile::smReadWrite),
                 EScoreFileError);
    // Read-only use refuses writes.
    CreateScoreFile(ExamScoreFile, ExamScoreFileName(2014, 2, 2, 3), 1);
    TScoreFile r(ExamScoreFile, ExamScoreFileName(2014, 2, 2, 3), TScoreFile::smRead);
    EXPECT_THROW(r.WriteNumber(1, 1, "GEK", 1), EScoreFileError);
}

// The semester-grade import creates the file here and then edits it as a table.
TEST_F(ScoreFolder, SemesterFileOpensAsATable) {
    const AnsiString path = SemesterGradeFileName(2014, 2, 5);
    CreateScoreFile(SemesterGradeFile, path, 3);
    const std::string before = dir.Read("2014data/g-2-05.dbf");
    TTable t(nullptr);
    t.SetDatabaseName(dir.AnsiPath() + "2014data\\");
    t.SetTableName("g-2-05.dbf");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 240);
    ASSERT_TRUE(t.Locate("BAN;BUN", {2, 7}, loPartialKey));
    EXPECT_TRUE(t.FieldByName("onehab")->IsNull());  // zero bytes read as blank
    t.Edit();
    t.FieldByName("onehab")->SetAsString("85.5");
    t.FieldByName("onejum")->SetAsString("85.5");
    t.FieldByName("onepy")->SetAsString("5");
    t.FieldByName("onegrd")->SetAsString("12");
    t.Post();
    t.Close();
    std::string expected = before;
    // Class 2, number 7 comes after the 80 records of class 1 and six of its own.
    const std::size_t rec = 1825 + (80 + 6) * 191;
    // One replacement covers three adjoining fields: onehab and onejum of eight bytes each and the
    // single digit of onepy, 17 bytes from offset 5.
    expected.replace(rec + 5, 17, " 85.5000 85.50005");
    expected.replace(rec + 56, 3, " 12");
    const std::string after = dir.Read("2014data/g-2-05.dbf");
    // Only the header date may differ besides the posted fields.
    EXPECT_EQ(after.substr(4), expected.substr(4));
    // The value posted through the table must also read back through TScoreFile, as both work on
    // the same bytes.
    TScoreFile f(SemesterGradeFile, path, TScoreFile::smRead);
    EXPECT_DOUBLE_EQ(f.ReadNumber(2, 7, "ONEHAB"), 85.5);
}
