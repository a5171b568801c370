// zv: own unit
// The performance-assessment import: the item name from the subject line, the score texts,
// and the save of one item with each student's total and mean of the items filled.
#include "platform/controls/ComCtrls.h"
#include "scores/WorkbookConversion.h"
#include "scores/shcopy1.h"
#include "tests/scoreforms/ImportFormsFixture.h"

namespace scoreformstest {
namespace {

using F = Tshcopyform1;
const std::string Nul8(8, '\0');

TEST(PerformanceImport, TheItemNameFollowsTheAreaMarkerOnWholeCharacters) {
    const struct {
        const char* field;
        const char* name;
    } cases[] = {
        {"교과목 : 국어 영역 : 말하기 영역만점 : 20", "말하기"},
        {"교과목 : 국어 영역:말하기 영역만점 : 20", "하기"},  // the third byte after the marker starts 말
        {"교과목 : 과학 영역 : 실험 보고서", "실험 보고서"},
        {"교과목 : 국어", ": 국어"},  // no marker: the first six bytes go
        {"X교과목 국어", "국어"},    // ... and the rest of the character the sixth starts
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PerformanceItemName(c.field), c.name) << c.field;
}

TEST(PerformanceImport, AScoreTextStartsWithADigitOrAParenthesis) {
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {{"12", true, 12}, {"9.5", true, 9.5}, {"(12)", true, 12}, {"0", true, 0},
                 {"결석", false, 0}, {".5", false, 0}, {"-3", false, 0}};
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(PerformanceCellValue(c.text, v), c.number) << c.text;
        if (c.number) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

class PerformanceImportForm : public ImportFormsTest {
protected:
    F* Open() { return OpenForm<F>(&TMainForm::N87Click); }
    static AnsiString Path() { return PerformanceScoreFileName(Year, 5, 2, 1); }
    std::string At(int cls, int number, const AnsiString& field) const {
        return FieldOf(PerformanceScoreFile, Path(), cls, number, field);
    }
    // Loads a list of classes 1-3 and saves it as item k.
    void SaveItem(F* f, int k, const std::vector<std::string>& rows) {
        std::vector<std::string> lines = {"2012학년도 1학기 2학년 수행평가 일람표",
                                          "교과목 : 국어 영역 : 말하기 영역만점 : 20", "번호\t1반\t2반\t3반"};
        lines.insert(lines.end(), rows.begin(), rows.end());
        LoadLines(f, lines);
        f->ComboBox2->SetItemIndex(k - 1);
        SaveYes(f);
    }
};

TEST_F(PerformanceImportForm, SavesTheItemWithTotalMeanAndName) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox2->Text(), "1");
    SaveItem(f, 1, {"1\t10\t(12)\t결석", "2\t7\t\t", "3/15\t\t\t20"});
    EXPECT_EQ(f->ComboBox4->Text(), "국어");
    EXPECT_EQ(f->Edit1->Text(), "말하기");
    ASSERT_GE(dialogs->Calls.size(), 2u);
    EXPECT_EQ(dialogs->Calls[0].Text, "자료변환이 이상이 없고 저장할 대상이 5월고사 2학년 국어  1번항목(말하기)이 맞습니까?");
    EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
    EXPECT_EQ(dir.Read(Format("%ddata/c05-2-01.dbf", Year)).size(), 833u + 960u * 201u);

    f->Edit1->SetText("발표");
    SaveItem(f, 2, {"1\t9.5\t8\t5", "2\t결석\t\t"});
    EXPECT_EQ(f->Edit1->Text(), "말하기");  // the load set it again
    f->Edit1->SetText("토론 및 발표");
    SaveYes(f);  // the same list again, item 2 named anew

    const struct {
        int cls, number;
        std::string item1, item2, chong, aver;
    } cases[] = {
        {1, 1, "   10.00", "    9.50", "   19.50", "    9.75"},
        {2, 1, "   12.00", "    8.00", "   20.00", "   10.00"},
        {3, 1, Nul8, "    5.00", "    5.00", "    5.00"},  // an absence note empties its item
        {1, 2, "    7.00", Nul8, "    7.00", "    7.00"},  // emptied after being filled: recomputed
        {3, 15, "   20.00", Nul8, "   20.00", "   20.00"},
        {2, 2, Nul8, Nul8, Nul8, Nul8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " number " << c.number);
        EXPECT_EQ(At(c.cls, c.number, "ITEM1"), c.item1);
        EXPECT_EQ(At(c.cls, c.number, "ITEM2"), c.item2);
        EXPECT_EQ(At(c.cls, c.number, "CHONG"), c.chong);
        EXPECT_EQ(At(c.cls, c.number, "AVER"), c.aver);
    }
    EXPECT_EQ(At(1, 1, "ITEMNAME"), "말하기              ");
    EXPECT_EQ(At(1, 2, "ITEMNAME"), "토론 및 발표        ");

    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, CHONG, AVER, ITEM1, ITEM2, ... of class 1, numbers 1 and 2.
    const auto rows = ReadBack(Path(), {0, 1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("1|1|19.5|9.75|10.0|9.5|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("1|2|7.0|7.0|7.0||", 0), 0u) << rows[1];
}

TEST_F(PerformanceImportForm, TheFixtureFilesReachThePerformanceFile) {
    StartGrade2();
    for (const char* fixture : {"performance_xlwt.xls", "performance_lo.xls"}) {
        SCOPED_TRACE(fixture);
        std::remove(dir.File(Format("%ddata/c05-2-01.dbf", Year)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        LoadLines(f, FixtureLines(fixture));
        EXPECT_EQ(f->Edit1->Text(), "말하기");
        f->ComboBox2->SetItemIndex(2);
        SaveYes(f);
        EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
        EXPECT_EQ(At(2, 1, "ITEM3"), "   12.00");
        EXPECT_EQ(At(3, 1, "ITEM3"), Nul8);
        EXPECT_EQ(At(1, 2, "AVER"), "    7.50");
        EXPECT_EQ(At(3, 15, "CHONG"), "   20.00");
        EXPECT_EQ(At(1, 3, "ITEMNAME"), "말하기              ");
        CloseForm(f);
    }
}

// A performance list whose score cells carry formats, read by the engine: each item is the
// score the cell holds (before: 18.5 under "0" stored 19.00; 0.5 under ".00" or "#.##", a
// zero under the comma style and 85 after a word emptied the pupil's item, and a zero under
// "#.##", shown empty, left the item saved before).
TEST_F(PerformanceImportForm, ScoresUnderTidiedFormatsReachTheFileAsTheCellsHoldThem) {
    StartGrade2();
    const struct {
        int cls, number;
        std::string item;
    } cases[] = {
        {1, 1, "   18.50"}, {2, 1, "    0.50"}, {3, 1, "    0.00"}, {1, 2, "   85.00"}, {2, 2, "    7.25"},
        {3, 2, "    0.00"}, {1, 3, "    0.50"}, {2, 3, Nul8},       {3, 3, "   12.00"},
    };
    for (const char* fixture :
         {"values_performance_xlwt.xls", "values_performance_lo.xls", "values_performance_gnumeric.xls"}) {
        SCOPED_TRACE(fixture);
        std::remove(dir.File(Format("%ddata/c05-2-01.dbf", Year)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        SaveItem(f, 3, {"1\t10\t10\t10", "2\t10\t10\t10", "3\t10\t10\t10"});
        LoadFixtureFile(f, fixture);
        EXPECT_EQ(f->Edit1->Text(), "말하기");
        f->ComboBox2->SetItemIndex(2);
        dialogs->Calls.clear();
        SaveYes(f);
        EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
        for (const auto& c : cases) {
            SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
            EXPECT_EQ(At(c.cls, c.number, "ITEM3"), c.item);
            // The only item filled: the total is the item's (none once it is emptied).
            EXPECT_EQ(At(c.cls, c.number, "CHONG"), c.item);
        }
        CloseForm(f);
    }
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, CHONG, AVER, ITEM1, ITEM2, ITEM3 of class 1, number 1 and class 3, number 1.
    const auto rows = ReadBack(Path(), {0, 2 * 80 + 0});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("1|1|18.5|18.5|||18.5|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("3|1|0.0|0.0|||0.0|", 0), 0u) << rows[1];
}

// Cells that hold no score, in exports written by three programs and read by the engine: an
// error, truth values, dates and a time leave the item saved before, and the closing message
// counts them apart and names the class and number of each; full-width digits are the digits
// they are (before: the error, the truth values and "９５" emptied the item, the date stored
// its year 2023.00 and "5/1" 5.00 in an item out of 20, the time 0.00, and all was said saved).
TEST_F(PerformanceImportForm, CellsThatHoldNoScoreKeepTheItemAndAreNamed) {
    StartGrade2();
    const struct {
        int cls, number;
        const char* item;  // nullptr: the earlier 10 stays
    } cases[] = {
        {1, 1, nullptr}, {2, 1, "   95.00"}, {3, 1, nullptr}, {1, 2, nullptr}, {2, 2, nullptr}, {3, 2, nullptr},
        {1, 3, "   88.50"}, {2, 3, nullptr}, {3, 3, nullptr}, {1, 4, nullptr}, {2, 4, nullptr}, {3, 4, "   95.50"},
    };
    for (const TKindsFixture& fx : KindsFixtures) {
        const std::string fixture = fx.File("performance");
        SCOPED_TRACE(fixture);
        std::remove(dir.File(Format("%ddata/c05-2-01.dbf", Year)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        SaveItem(f, 3, {"1\t10\t10\t10", "2\t10\t10\t10", "3\t10\t10\t10", "4\t10\t10\t10"});
        LoadFixtureFile(f, fixture);
        EXPECT_EQ(f->Edit1->Text(), "말하기");
        f->ComboBox2->SetItemIndex(2);
        dialogs->Calls.clear();
        SaveYes(f);
        EXPECT_EQ(LastMessage(), fx.ClosingMessage("123456"));
        for (const auto& c : cases) {
            SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
            EXPECT_EQ(At(c.cls, c.number, "ITEM3"), c.item ? c.item : "   10.00");
            EXPECT_EQ(At(c.cls, c.number, "CHONG"), c.item ? c.item : "   10.00");
        }
        CloseForm(f);
    }
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, CHONG, AVER, ITEM1, ITEM2, ITEM3 of class 2, number 2 and class 3, number 4.
    const auto rows = ReadBack(Path(), {80 + 1, 2 * 80 + 3});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("2|2|10.0|10.0|||10.0|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("3|4|95.5|95.5|||95.5|", 0), 0u) << rows[1];
}

// Error cells of the newer functions in an .xlsx are errors as #DIV/0! is: the item saved
// before stays, and each is counted and named (before: each emptied the earlier 10.00 and was
// counted as saved).
TEST_F(PerformanceImportForm, EveryErrorCellIsAnErrorWhateverItsWord) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    SaveItem(f, 3, {"1\t10\t10\t10", "2\t10\t10\t10", "3\t10\t10\t10"});
    LoadFixtureFile(f, "errors_performance.xlsx");
    EXPECT_EQ(f->Edit1->Text(), "말하기");
    f->ComboBox2->SetItemIndex(2);
    dialogs->Calls.clear();
    SaveYes(f);
    EXPECT_EQ(LastMessage(), NewerErrorsMessage());
    const struct {
        int cls, number;
        const char* item;  // nullptr: the earlier 10 stays
    } cases[] = {{1, 1, nullptr}, {2, 1, "   18.00"}, {3, 1, nullptr}, {1, 2, nullptr}, {2, 2, nullptr},
                 {3, 2, "   17.00"}, {1, 3, "   19.50"}, {2, 3, nullptr}, {3, 3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
        EXPECT_EQ(At(c.cls, c.number, "ITEM3"), c.item ? c.item : "   10.00");
        EXPECT_EQ(At(c.cls, c.number, "CHONG"), c.item ? c.item : "   10.00");
    }
    CloseForm(f);
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, CHONG, AVER, ITEM1, ITEM2, ITEM3 of class 1, numbers 1 (#SPILL!) and 2
    // (#GETTING_DATA).
    const auto rows = ReadBack(Path(), {0, 1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("1|1|10.0|10.0|||10.0|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("1|2|10.0|10.0|||10.0|", 0), 0u) << rows[1];
}

// Truth values worked out by LibreOffice and gnumeric (comparisons, TRUE typed under 0.0) in
// an .ods, an .xlsx LibreOffice saved and a library's .xlsx without results are no item
// scores: the earlier item stays and each is named (before: stored as the item 1.00 or 0.00).
// This import takes only names with ".xls": the .ods is renamed, as the teacher must.
TEST_F(PerformanceImportForm, TruthValuesWorkedOutInAnyProgramAreNoScores) {
    if (zvtest::RunCommand("command -v soffice").Status != 0) GTEST_SKIP() << "soffice is not installed";
    StartGrade2();
    const struct {
        int cls, number;
        const char* item;  // nullptr: a truth value, the earlier 10 stays
    } cases[] = {{1, 1, "   18.00"}, {2, 1, nullptr}, {3, 1, "   19.00"}, {1, 2, nullptr}, {2, 2, "   17.50"},
                 {3, 2, nullptr},     {1, 3, "   19.50"}, {2, 3, "   16.00"}, {3, 3, nullptr}};
    for (const char* fixture : {"truths_performance_lo.ods", "truths_performance_gnumeric.ods",
                                "truths_performance_lo.xlsx", "truths_performance_op.xlsx"}) {
        SCOPED_TRACE(fixture);
        std::remove(dir.File(Format("%ddata/c05-2-01.dbf", Year)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        SaveItem(f, 3, {"1\t10\t10\t10", "2\t10\t10\t10", "3\t10\t10\t10"});
        const std::string name = fixture;
        LoadFixtureFileConverting(f, name, name.ends_with(".ods") ? name + ".xls" : name);
        EXPECT_EQ(f->Edit1->Text(), "말하기");
        f->ComboBox2->SetItemIndex(2);
        dialogs->Calls.clear();
        SaveYes(f);
        const AnsiString message = LastMessage();
        EXPECT_EQ(message.rfind("저장하지 못한 값이 있습니다.\r\n저장한 값: 5건\r\n참/거짓(TRUE/FALSE) 값: 4건\r\n", 0), 0u)
            << message;
        for (const auto& c : cases) {
            SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
            EXPECT_EQ(At(c.cls, c.number, "ITEM3"), c.item ? c.item : "   10.00");
        }
        CloseForm(f);
    }
    WorkbookConversionShutDown();
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, CHONG, AVER, ITEM1, ITEM2, ITEM3 of class 2, number 1 and class 3, number 3
    // (comparisons' TRUE, the second under 0.0), of the last file's save.
    const auto rows = ReadBack(Path(), {80 + 0, 2 * 80 + 2});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("2|1|10.0|10.0|||10.0|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("3|3|10.0|10.0|||10.0|", 0), 0u) << rows[1];
}

// A number below zero is no score: the item saved before stays and the message says what
// was left out (before: it emptied the item as a word would, and all was said saved).
TEST_F(PerformanceImportForm, ANumberBelowZeroIsLeftOutAndReported) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    SaveItem(f, 2, {"1\t15\t15"});
    dialogs->Calls.clear();
    SaveItem(f, 2, {"1\t-3.5\t9"});
    EXPECT_EQ(At(1, 1, "ITEM2"), "   15.00");
    EXPECT_EQ(At(1, 1, "CHONG"), "   15.00");
    EXPECT_EQ(At(2, 1, "ITEM2"), "    9.00");
    EXPECT_NE(LastMessage().find("0보다 작은 값: 1건"), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find("저장한 값: 1건"), std::string::npos) << LastMessage();
}

TEST_F(PerformanceImportForm, EmptyingTheLastFilledItemEmptiesTotalAndMean) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    SaveItem(f, 4, {"1\t15"});
    EXPECT_EQ(At(1, 1, "CHONG"), "   15.00");
    SaveItem(f, 4, {"1\t병결"});
    EXPECT_EQ(At(1, 1, "ITEM4"), Nul8);
    EXPECT_EQ(At(1, 1, "CHONG"), Nul8);
    EXPECT_EQ(At(1, 1, "AVER"), Nul8);
}

TEST_F(PerformanceImportForm, ANameThatIsNoWorkbookIsRefusedBeforeAnythingChanges) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    SaveItem(f, 1, {"1\t10"});
    dialogs->Calls.clear();
    files.Names.push_back("C:\\neistext\\list.csv");
    f->SpeedButton2Click(nullptr);
    EXPECT_EQ(LastMessage(), "엑셀파일만 지원합니다.");
    EXPECT_EQ(f->StringGrid1->Cells(1, 1), "10");
    EXPECT_EQ(f->Label4->Caption(), "list.xls");

    // No program answers and the engine cannot read the file: its error ends the load and
    // the grid keeps the sheet before.
    programs.Programs.clear();
    dir.Write("neistext/broken.xls", "not a workbook");
    files.Names.push_back(".\\neistext\\broken.xls");
    EXPECT_THROW(f->SpeedButton2Click(nullptr), std::exception);
    EXPECT_EQ(f->StringGrid1->Cells(1, 1), "10");
    EXPECT_EQ(f->StringGrid1->RowCount(), 2);
    EXPECT_FALSE(f->Animate1->Visible());
}

}  // namespace
}  // namespace scoreformstest
