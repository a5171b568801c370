// zv: own unit
// The semester-grade import: the sheet read through the workbook engine, its lines into the
// three grids, the subject mapping, and the save into the semester-grade files.
#include <string>
#include <vector>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "scores/malcopy1.h"
#include "platform/testing/QtDriver.h"
#include "tests/scoreforms/ImportFormsFixture.h"

namespace scoreformstest {
namespace {

using F = Tmalcopyform1;
const std::string& FixtureDir = NatImportFixtures;

TEST(SemesterImport, AchievementLevels) {
    const struct {
        const char *achievement, *subject;
        int year, grade, level;
    } cases[] = {
        {"A", "음악", 2012, 1, 5},  {"B", "미술", 2012, 1, 3},  {"C", "체육", 2013, 1, 1},
        {"D", "음악", 2012, 1, 0},  {"AB", "음악", 2012, 1, 3}, {"A", "국어", 2012, 1, 5},
        {"B", "국어", 2012, 1, 4},  {"E", "국어", 2012, 1, 1},  {"수", "국어", 2011, 1, 5},
        {"수", "국어", 2012, 2, 5}, {"우", "국어", 2012, 3, 4}, {"가", "음악", 2012, 2, 1},
        {"우수", "음악", 2012, 2, 5}, {"보통", "국어", 2011, 1, 3}, {"미흡", "체육", 2012, 3, 1},
        {"수+", "국어", 2012, 2, 0}, {"A", "국어", 2011, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AchievementLevel(c.achievement, c.subject, c.year, c.grade), c.level)
            << c.achievement << " " << c.subject << " " << c.year << " " << c.grade;
}

TEST(SemesterImport, RankTexts) {
    const struct {
        const char* text;
        int rank, ties, count;
    } cases[] = {{"5(2)/30", 5, 2, 30}, {"5/30", 5, 1, 30}, {"5", 5, 1, 0}, {"", 0, 1, 0},
                 {"5           (3)/30", 5, 0, 30}, {"7(12)/400", 7, 12, 400}};
    for (const auto& c : cases) {
        const TRankText r = ParseRankText(c.text);
        EXPECT_EQ(r.Rank, c.rank) << c.text;
        EXPECT_EQ(r.Ties, c.ties) << c.text;
        EXPECT_EQ(r.Count, c.count) << c.text;
    }
}

TEST(SemesterImport, SubjectLookupNames) {
    const struct {
        const char *subject, *name;
    } cases[] = {{"기술·가정", "기술가정"}, {"진로[재량]", "진로"}, {"국어", "국어"}, {"[재량]", "[재량]"},
                 {"한문 [재량]", "한문 "}};
    for (const auto& c : cases) EXPECT_EQ(LookupSubjectName(c.subject), c.name) << c.subject;
}

// Both producers' files read alike: the used range from its first row and column, numbers
// in their formats, cells under a merge empty.
TEST(SemesterImport, SheetLinesAreTheUsedRangeAsDisplayed) {
    for (const char* file : {"semester3_xlwt.xls", "semester3_lo.xls"}) {
        SCOPED_TRACE(file);
        const std::vector<AnsiString> lines = SheetTextLines(NativeToAnsiPath(FixtureDir + file));
        ASSERT_EQ(lines.size(), 15u);
        EXPECT_EQ(lines[0], "가나중학교\t\t\t\t\t\t\t\t\t\t");
        EXPECT_EQ(lines[2], "학기말성적종합일람표\t\t\t\t\t\t\t\t\t\t");
        EXPECT_EQ(lines[4], "2012학년도 1학기 2학년 3반 학기말성적 \t\t\t\t\t\t\t\t\t\t");
        EXPECT_EQ(lines[7], "\t1\t김하나\t점수\t85.5\t90\t\t\t\t77\t88");
        EXPECT_EQ(lines[10], "\t2\t이두리\t점수\t70\t66.25\t\t\t\t59\t91");
        EXPECT_EQ(lines[12], "\t\t\t석차\t20/30\t25/30\t\t\t\t28/30\t2/30");
    }
}

// A sheet of the 1904 date system, as LibreOffice and gnumeric write it: every date shows on
// the day python3-xlrd reads with the file's date system (before, 1,462 days early).
TEST(SemesterImport, SheetLinesShowTheDatesOfA1904WorkbookOnXlrdsDays) {
    for (const std::string file : {"lo_1904.xls", "gnm_1904.xls"}) {
        SCOPED_TRACE(file);
        const std::string path = ZV_SOURCE_DIR "/tests/spreadsheet/data/" + file;
        const zvtest::TRun xlrd =
            zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_dates.py '" + path + "' 2>&1");
        ASSERT_EQ(xlrd.Status, 0) << xlrd.Output;
        ASSERT_NE(xlrd.Output.find("M\t1\n"), std::string::npos) << xlrd.Output;
        const std::vector<AnsiString> lines = SheetTextLines(NativeToAnsiPath(path));
        int dates = 0;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const AnsiString shown = lines[r].substr(0, lines[r].find('\t'));
            // A cell shown as a calendar day: yyyy-mm-dd.
            if (shown.size() < 10 || shown[4] != '-' || shown[7] != '-') continue;
            const std::string cell = "D\t0\t" + std::to_string(r) + "\t0\t";
            const std::size_t at = xlrd.Output.find(cell);
            ASSERT_NE(at, std::string::npos) << "row " << r << " shows " << shown;
            EXPECT_EQ(shown.substr(0, 10), xlrd.Output.substr(at + cell.size(), 10)) << "row " << r;
            ++dates;
        }
        EXPECT_GE(dates, 4);
    }
}

class SemesterImportForm : public ImportFormsTest {
protected:
    F* Open() { return OpenForm<F>(&TMainForm::N57Click); }
    void SetUpYear() {
        StartYear(3, 12, 1);
        Subjects({{"2", "1", "kor", "국어"},   {"2", "2", "mat", "수학"},   {"2", "3", "mus", "음악"},
                  {"2", "4", "art", "미술"},   {"2", "5", "phy", "체육"},   {"2", "6", "tec", "기술가정"},
                  {"2", "7", "car", "진로"},   {"1", "1", "kor", "국어"},   {"1", "2", "mat", "수학"},
                  {"1", "6", "tec", "기술가정"}});
    }
    // Copies the fixture into the program folder and loads it.
    void Load(F* f, const std::string& fixture) {
        dir.Write("neistext/" + fixture, zvtest::ReadFileBytes(FixtureDir + fixture));
        files.Names.push_back(".\\neistext\\" + fixture);
        f->SpeedButton2Click(nullptr);
    }
    std::string At(int grade, int code, int cls, int number, const AnsiString& field) const {
        return FieldOf(SemesterGradeFile, SemesterGradeFileName(Year, grade, code), cls, number, field);
    }
};

TEST_F(SemesterImportForm, ThreeLinesPerStudentFromBothProducers) {
    SetUpYear();
    for (const char* fixture : {"semester3_xlwt.xls", "semester3_lo.xls"}) {
        SCOPED_TRACE(fixture);
        F* f = Open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->StringGrid1->GetCellEx(1, 0), "NEIS과목");
        EXPECT_EQ(f->StringGrid1->GetCellEx(0, 81), "  80");
        f->ComboBox3->SetItemIndex(1);  // grade 2 chosen before the load: three lines per student
        f->ComboBox3Change(nullptr);
        Load(f, fixture);
        EXPECT_EQ(f->Caption(), AnsiString("학기말성적 읽어오기 파일명 => ") + fixture);
        EXPECT_EQ(files.Asked.back().InitialDir, ".\\neistext");
        EXPECT_EQ(f->ComboBox3->Text(), "2");
        EXPECT_EQ(f->ComboBox4->Text(), "3");
        EXPECT_EQ(f->ComboBox1->Text(), "1학기고사");
        EXPECT_EQ(f->StringGrid1->GetRowCountEx(), 4);
        const char* mapped[] = {"1-국어", "2-수학", "3-음악", "4-미술", "5-체육", "6-기술가정", "7-진로"};
        for (int c = 0; c < 7; ++c) EXPECT_EQ(f->StringGrid1->GetCellEx(c + 2, 1), mapped[c]) << c;
        EXPECT_EQ(f->StringGrid1->GetCellEx(7, 0), "기술·가정");
        EXPECT_EQ(f->StringGrid1->GetCellEx(1, 2), "김하나");
        EXPECT_EQ(f->StringGrid2->GetCellEx(2, 2), "우");
        EXPECT_EQ(f->StringGrid3->GetCellEx(2, 2), "5(2)/30");
        EXPECT_EQ(f->StringGrid1->GetCellEx(5, 3), "");  // empty achievement: score emptied

        dialogs->Calls.clear();
        SaveYes(f);
        ASSERT_EQ(dialogs->Calls.size(), 2u);
        EXPECT_EQ(dialogs->Calls[0].Text, "저장할 학반이 1학기고사 2학년 3반이 맞습니까?");
        EXPECT_NE(LastMessage().find("저장이 모두 끝났습니다."), std::string::npos) << LastMessage();
        CloseForm(f);
    }
    const struct {
        int code, number;
        const char *hab, *py, *grd, *dong, *mem;
    } cases[] = {
        {1, 1, " 85.5000", "4", "  5", "  2", " 30"}, {1, 2, " 70.0000", "3", " 20", "  1", " 30"},
        {2, 2, " 66.2500", "2", " 25", "  1", " 30"}, {3, 1, "  0.0000", "5", "  0", "  1", "  0"},
        {4, 1, "  0.0000", "3", "  0", "  1", "  0"}, {5, 2, "  0.0000", "5", "  0", "  1", "  0"},
        {6, 2, " 59.0000", "1", " 28", "  1", " 30"}, {7, 2, " 91.0000", "5", "  2", "  1", " 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " number " << c.number);
        EXPECT_EQ(At(2, c.code, 3, c.number, "ONEHAB"), c.hab);
        EXPECT_EQ(At(2, c.code, 3, c.number, "ONEJUM"), c.hab);
        EXPECT_EQ(At(2, c.code, 3, c.number, "ONEPY"), c.py);
        EXPECT_EQ(At(2, c.code, 3, c.number, "ONEGRD"), c.grd);
        EXPECT_EQ(At(2, c.code, 3, c.number, "ONEDONG"), c.dong);
        EXPECT_EQ(At(2, c.code, 3, c.number, "ONEMEM"), c.mem);
        EXPECT_EQ(At(2, c.code, 3, c.number, "TWOHAB"), std::string(8, '\0'));
    }
    // 미술 of student 2 had no achievement: not written.
    EXPECT_EQ(At(2, 4, 3, 2, "ONEPY"), std::string(1, '\0'));

    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, ONEHAB, ONEJUM, ONEPY, TWOHAB, ... of class 3, number 1 in 국어.
    const auto rows = ReadBack(SemesterGradeFileName(Year, 2, 1), {160});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("3|1|85.5|85.5|4|", 0), 0u) << rows[0];
}

TEST_F(SemesterImportForm, TwoLinesPerStudentTheSecondSemesterAndAnUnmappedColumn) {
    SetUpYear();
    for (const char* fixture : {"semester2_xlwt.xls", "semester2_lo.xls"}) {
        SCOPED_TRACE(fixture);
        F* f = Open();
        ASSERT_NE(f, nullptr);
        Load(f, fixture);
        EXPECT_EQ(f->ComboBox3->Text(), "1");
        EXPECT_EQ(f->ComboBox4->Text(), "2");
        EXPECT_EQ(f->ComboBox1->Text(), "2학기고사");
        EXPECT_EQ(f->StringGrid1->GetRowCountEx(), 4);
        EXPECT_EQ(f->StringGrid1->GetCellEx(4, 1), "6-기술가정");
        EXPECT_EQ(f->StringGrid3->GetCellEx(3, 3), "9/28");
        f->StringGrid1->SetCellEx(3, 1, "0-설정안됨");  // the user drops 수학's mapping
        dialogs->Calls.clear();
        SaveYes(f);
        ASSERT_EQ(dialogs->Calls.size(), 3u);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(dialogs->Calls[1].Text,
                  "수학 과목이 지정되어 있지 않아 수학 과목은 변환되지 않았습니다.\r\n 수학 과목을 등록(지정)한 후 "
                  "다시 처리하시기 바랍니다.");
        CloseForm(f);
        beeps = 0;
    }
    EXPECT_EQ(At(1, 1, 2, 1, "TWOHAB"), " 95.0000");
    EXPECT_EQ(At(1, 1, 2, 1, "TWOGRD"), "  1");
    EXPECT_EQ(At(1, 1, 2, 2, "TWODONG"), "  2");
    EXPECT_EQ(At(1, 6, 2, 1, "TWOHAB"), " 60.0000");
    EXPECT_EQ(At(1, 6, 2, 2, "TWOHAB"), std::string(8, '\0'));
    EXPECT_FALSE(dir.Exists(Format("%ddata/g-1-02.dbf", Year)));
}

TEST_F(SemesterImportForm, AQuoteInASubjectIsTextAndWideValuesAreRoundedOrReported) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    f->ComboBox3->SetItemIndex(1);
    f->ComboBox3Change(nullptr);
    files.Names.push_back("x.xls");  // a load chose a file
    ASSERT_TRUE(f->OpenDialog1->Execute());
    f->ParseLines({"2012학년도 1학기 2학년 3반 ", "번호\t성명\t교과목\t국'어\t국어\t수학",
                   "1\t가\t점수\t80\t66.123456\t1000", "\t\t성취도\t수\t수\t수", "\t\t석차\t1/30\t1/3000\t1/30"});
    EXPECT_EQ(f->StringGrid1->GetCellEx(2, 1), "0-설정안됨");  // no such subject, no SQL error
    dialogs->Calls.clear();
    SaveYes(f);
    ASSERT_GE(dialogs->Calls.size(), 3u);
    const AnsiString report = LastMessage();
    EXPECT_NE(report.find("저장하지 못한 자료가 있습니다"), std::string::npos) << report;
    EXPECT_NE(report.find("국어: 1명"), std::string::npos) << report;  // count 3000 does not fit
    EXPECT_NE(report.find("수학: 1명"), std::string::npos) << report;  // 1000 does not fit
    EXPECT_EQ(At(2, 1, 3, 1, "ONEHAB"), std::string(8, '\0'));
    f->StringGrid3->SetCellEx(3, 2, "1/30");
    SaveYes(f);
    EXPECT_EQ(At(2, 1, 3, 1, "ONEHAB"), " 66.1235");
}

// Three lines per student from 2012 on when the grade chosen before the load is above 1; the
// title line does not change it, and one on the fifth line or later shifts the fields by one.
TEST_F(SemesterImportForm, LinesPerStudentFollowTheSettingsYearAndTheChosenGrade) {
    SetUpYear();
    const struct {
        const char* year;
        int gradeIndex;
        bool late;  // title on the fifth line
        int rows;
    } cases[] = {{"2011", 1, false, 2 + 3}, {"2012", 0, false, 2 + 3}, {"2012", 1, false, 2 + 2},
                 {"2013", 2, true, 2 + 2}, {"2011", 2, true, 2 + 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " grade " << c.gradeIndex + 1 << (c.late ? " late" : ""));
        WriteIni(VEDivIniFile, iniYearKind, c.year);
        F* f = Open();
        ASSERT_NE(f, nullptr);
        f->ComboBox3->SetItemIndex(c.gradeIndex);
        const std::string pad = c.late ? "\t" : "";
        std::vector<AnsiString> lines;
        if (c.late)
            for (int i = 0; i < 4; ++i) lines.push_back("");
        lines.push_back("2012학년도 1학기 1학년 ");
        lines.push_back(pad + "번호\t성명\t교과목\t국어");
        for (int n = 1; n <= 6; ++n) lines.push_back(pad + std::to_string(n) + "\t이름\t점수\t" + std::to_string(60 + n));
        f->ParseLines(lines);
        EXPECT_EQ(f->StringGrid1->GetRowCountEx(), c.rows);
        EXPECT_EQ(f->StringGrid1->GetCellEx(2, 0), "국어");
        // Counted in threes, a list of score lines only folds two students into one row.
        EXPECT_EQ(f->StringGrid1->GetCellEx(0, 2), c.rows == 5 ? "1" : "2");
        EXPECT_EQ(f->ComboBox3->Text(), "1");  // the title chose grade 1 after the count was fixed
        CloseForm(f);
    }
}

TEST_F(SemesterImportForm, TheMappingCellsOfferTheGradesSubjects) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    f->ComboBox3->SetItemIndex(1);
    const struct {
        int col, row;
        bool combo;
        TEditorType editor;
    } cases[] = {{2, 1, true, edComboEdit}, {1, 1, false, edComboEdit}, {2, 2, false, edNormal}, {0, 1, false, edNormal}};
    for (const auto& c : cases) {
        bool has = !c.combo;
        f->StringGrid1HasComboBox(nullptr, c.col, c.row, has);
        EXPECT_EQ(has, c.combo) << c.col << "," << c.row;
        TEditorType editor = edNormal;
        f->StringGrid1GetEditorType(nullptr, c.col, c.row, editor);
        EXPECT_EQ(editor, c.editor) << c.col << "," << c.row;
    }
    const std::vector<AnsiString> items = {"1-국어", "2-수학", "3-음악", "4-미술", "5-체육", "6-기술가정", "7-진로", "0-설정안됨"};
    TGridCombo* combo = f->StringGrid1->Editors().Combo;
    std::vector<AnsiString> shown;
    for (int i = 0; i < combo->Items()->Count(); ++i) shown.push_back(combo->Items()->Strings(i));
    EXPECT_EQ(shown, items);
    EXPECT_EQ(combo->DropDownCount(), 8);
}

// A mapping cell edited as the teacher does it: the drop-down editor opens over the cell with
// the grade's subjects, Down picks the next one, Enter writes it into the cell.
TEST_F(SemesterImportForm, TheMappingComboEditsTheCell) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Load(f, "semester3_lo.xls");
    ZIzeDavudaVeda* g = f->StringGrid1;
    ASSERT_TRUE(g->ControlLook()->DropDownAlwaysVisible());
    g->SetCellEx(3, 1, "1-국어");
    g->SetCol(3);
    g->SetRow(1);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorOpen());
    TGridCombo* combo = g->Editors().Combo;
    ASSERT_EQ(g->EditControl(), combo);
    EXPECT_TRUE(combo->Visible());
    EXPECT_EQ(combo->Text(), "1-국어");
    EXPECT_EQ(combo->Items()->Strings(combo->Items()->Count() - 1), "0-설정안됨");
    combo->SetItemIndex(1);
    combo->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->GetCellEx(3, 1), combo->Items()->Strings(1));
    CloseForm(f);
}

// A mark typed into a score cell and a click on the next student's cell, as the teacher
// moves from mark to mark: the mark stays in its cell and is what the save writes. A
// validation handler set on the grid judges it once; a refused mark leaves the cell's old
// score and the editor on it. The click comes with the focus moving to the grid in its
// press, or (as a window manager's display gives it) the editor first losing the focus to
// the grid.
TEST_F(SemesterImportForm, AMarkTypedAndAClickOnTheNextCellKeepsTheMark) {
    SetUpYear();
    enum { None, Accepts, Refuses };
    const struct {
        const char* name;
        int judge;
        bool focusFirst;    // the editor loses the focus to the grid before the press
        const char* cell;   // (3,2) after the click
        int row;            // current row after the click
        const char* saved;  // 수학 of student 1
    } cases[] = {
        {"no handler", None, false, "88", 3, " 88.0000"},
        {"accepting handler", Accepts, false, "88", 3, " 88.0000"},
        {"refusing handler", Refuses, false, "90", 2, " 90.0000"},
        {"no handler, focus first", None, true, "88", 3, " 88.0000"},
        {"accepting handler, focus first", Accepts, true, "88", 3, " 88.0000"},
        {"refusing handler, focus first", Refuses, true, "90", 2, " 90.0000"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        F* f = Open();
        ASSERT_NE(f, nullptr);
        f->ComboBox3->SetItemIndex(1);
        f->ComboBox3Change(nullptr);
        Load(f, "semester3_lo.xls");
        ZIzeDavudaVeda* g = f->StringGrid1;
        ASSERT_EQ(g->GetCellEx(3, 2), "90");
        std::vector<AnsiString> asked;
        if (k.judge != None)
            g->OnCellValidate = [&asked, &k](TObject*, int, int, AnsiString& Value, bool& Valid) {
                asked.push_back(Value);
                Valid = k.judge == Accepts;
            };
        g->SetFocus();
        qtdrv::ProcessEvents();
        auto click = [g](int c, int r) {
            const TRect rc = g->CellRect(c, r);
            qtdrv::Click(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
            qtdrv::ProcessEvents();
        };
        click(3, 2);
        ASSERT_EQ(g->Col(), 3);
        ASSERT_EQ(g->Row(), 2);
        for (char ch : std::string("88")) {
            qtdrv::SendKeyToFocus(qtdrv::Key_1 + (ch - '1'), AnsiString(1, ch));
            qtdrv::ProcessEvents();
        }
        TInplaceEdit* ed = g->InplaceEditor();
        ASSERT_TRUE(ed && ed->Visible());
        ASSERT_EQ(ed->Text(), "88");
        if (k.focusFirst) ed->Perform(WM_KILLFOCUS, WPARAM(g->Handle()), 0);
        click(3, 3);
        EXPECT_EQ(g->GetCellEx(3, 2), k.cell);
        EXPECT_EQ(g->GetCellEx(3, 3), "66.25");
        EXPECT_EQ(g->Row(), k.row);
        if (k.judge != None) EXPECT_EQ(asked, std::vector<AnsiString>{"88"}) << "judged once";
        if (k.judge == Refuses) {
            EXPECT_TRUE(ed->Visible()) << "the editor stays on the refused cell";
            EXPECT_EQ(ed->Text(), "90");
        }
        g->OnCellValidate = nullptr;
        SaveYes(f);
        EXPECT_EQ(At(2, 2, 3, 1, "ONEHAB"), k.saved);
        CloseForm(f);
    }
}

TEST_F(SemesterImportForm, AFileTheEngineCannotReadLeavesTheGridsAndTheirNames) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Load(f, "semester2_lo.xls");
    dir.Write("neistext/broken.xls", "not a workbook");
    files.Names.push_back(".\\neistext\\broken.xls");
    dialogs->Calls.clear();
    f->SpeedButton2Click(nullptr);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_NE(LastMessage().find("broken.xls"), std::string::npos) << LastMessage();
    EXPECT_EQ(f->StringGrid1->GetCellEx(1, 2), "박세나");
    EXPECT_FALSE(f->Animate1->Visible());
    // The form still names the file whose rows it shows.
    EXPECT_EQ(f->Caption(), "학기말성적 읽어오기 파일명 => semester2_lo.xls");
    EXPECT_EQ(f->Label4->Caption(), "semester2_lo.xls");
    EXPECT_EQ(f->OpenDialog1->FileName, ".\\neistext\\semester2_lo.xls");
}

}  // namespace
}  // namespace scoreformstest
