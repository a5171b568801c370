// zv: own unit
// The written-score import: a subject's list of every class read into the grid, the save
// into the examination score file and dab.dbf, and what a save cannot write.
#include <filesystem>
#include <functional>

#include "platform/rtl/FileLock.h"
#include "scores/jpcopy1.h"
#include "scores/spcin.h"
#include "scores/WorkbookConversion.h"
#include "shared/TableTemplates.h"
#include "tests/scoreforms/ImportFormsFixture.h"
#include "tests/support/FileDialogHand.h"

namespace scoreformstest {
namespace {

using F = Tjpcopyform1;

// A list of 12 classes in two groups: classes 1-6 for numbers 1-12, then a second heading
// line (grid row 13) with classes 7-12 for numbers 1-3; one row labelled 3/12.
std::vector<std::string> WrittenScoreSheet() {
    std::vector<std::string> lines = {
        "2012학년도 1학기 2학년 지필평가 교과목별 일람표\t\t\t\t\t\t",
        "\t\t\t\t\t\t",
        "교과목 : 수학  고사 : 1학기 중간\t\t\t\t\t\t",
        "번호\t1반\t2반\t3반\t4반\t5반\t6반",
    };
    for (int n = 1; n <= 12; ++n) {
        std::string line = std::to_string(n);
        for (int c = 1; c <= 6; ++c) line += "\t" + std::to_string(60 + n + c) + ".5";
        lines.push_back(line);
    }
    lines[4 + 11] = "12\t72.5\t73.5\t85\t병결\t무단결\t";  // number 12: class 3 85, class 4 and 5 absent
    lines.push_back("\t\t\t\t\t\t");
    lines.push_back("번호\t7반\t8반\t9반\t10반\t11반\t12반");
    lines.push_back("1\t91\t92\t93\t94\t95\t96.25");
    lines.push_back("2\t\t81\t\t\t\t");
    lines.push_back("3/12\t\t\t\t\t\t77");  // class 3, number 12 wherever it stands
    lines.push_back("담임 확인\t\t\t\t\t\t");
    return lines;
}

class WrittenScoreImport : public ImportFormsTest {
protected:
    F* Open() { return OpenForm<F>(&TMainForm::N22Click); }
    static AnsiString Path(int code = 2) { return ExamScoreFileName(Year, 5, 2, code); }
    std::string At(int cls, int number, const char* field, int code = 2) const {
        return FieldOf(ExamScoreFile, Path(code), cls, number, field);
    }
    // Saves 50 in every slot of 수학, classes 1-3, numbers 1-3.
    void SaveFifties(F* f) {
        LoadLines(f, {"2012학년도 1학기 2학년", "교과목 : 수학", "번호\t1반\t2반\t3반", "1\t50\t50\t50",
                      "2\t50\t50\t50", "3\t50\t50\t50"});
        SaveYes(f);
    }
    // dab.dbf with a record of grade 2, examination 5 per subject code and total.
    void AnswerKey(const std::vector<std::pair<int, AnsiString>>& totals) {
        std::vector<std::vector<AnsiString>> rows;
        for (const auto& [code, total] : totals) {
            std::vector<AnsiString> row = {"2", "5", IntToStr(code)};
            row.resize(3 + 50, "1");
            for (const char* v : {"20", "30"}) row.push_back(total.empty() ? AnsiString() : AnsiString(v));
            row.push_back(total);
            rows.push_back(row);
        }
        TDbfFile::Create(DataFolder + templates::dab::kTableName, templates::dab::Layout(), rows);
    }
};

TEST_F(WrittenScoreImport, TheSheetBecomesTheGridAndTheTitleLinesChooseGradeAndSubject) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox1->Text(), "5월고사");
    EXPECT_EQ(f->StringGrid1->Cells(30, 0), " 30반");
    EXPECT_EQ(f->StringGrid1->Cells(0, 80), "  80");
    LoadLines(f, WrittenScoreSheet());
    ASSERT_EQ(files.Asked.size(), 1u);
    EXPECT_EQ(files.Asked[0].InitialDir, ".\\neistext");
    EXPECT_EQ(files.Asked[0].Filter, "Excel files (*.xls)|*.XLS*|Any files (*.*)|*.*");
    EXPECT_EQ(f->Label4->Caption(), "list.xls");
    EXPECT_EQ(f->Caption(), "지필성적 읽어오기 파일명 => list.xls");
    EXPECT_EQ(f->ComboBox3->Text(), "2");
    EXPECT_EQ(f->ComboBox4->Text(), "수학");
    EXPECT_EQ(programs.Calls.front(), "excel.application: Open(C:\\NEISTEXT\\LIST.XLS)");
    // Heading, 12 numbers, second heading, 3 rows; the used range's 7 columns, the staging's
    // empty one and the empty field after the last tab.
    EXPECT_EQ(f->StringGrid1->RowCount(), 17);
    EXPECT_EQ(f->StringGrid1->ColCount(), 9);
    EXPECT_EQ(f->StringGrid1->Cells(0, 0), " 번호");
    EXPECT_EQ(f->StringGrid1->Cells(3, 0), "3반");
    EXPECT_EQ(f->StringGrid1->Cells(3, 12), "85");
    EXPECT_EQ(f->StringGrid1->Cells(0, 13), "번호");
    EXPECT_EQ(f->StringGrid1->Cells(0, 16), "3/12");
}

// The load in the real dialog, typed into by hand: a folder of neistext named and entered with
// Enter (the program folder, the working one, has none of that name), then the list named
// there is read (before: the dialog took the folder for "sub.xls" and closed).
TEST_F(WrittenScoreImport, AFolderTypedIntoTheLoadDialogIsEnteredAndTheListThereRead) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    dir.MakeDir("neistext/sub");
    dir.Write("neistext/sub/list.xls", "x");
    IFileDialogService* scripted = SetFileDialogService(nullptr);  // the toolkit's dialog
    const zvtest::THandRun run = zvtest::WithHandInFileDialog(
        {zvtest::TypeWhen("neistext listed", zvtest::ListsIn(dir.File("neistext"), {"sub"}), "sub", true),
         zvtest::TypeWhen("the list's folder listed", zvtest::ListsIn(dir.File("neistext/sub"), {"list.xls"}), "list.xls",
                          true)},
        [&] { LoadLines(f, WrittenScoreSheet()); });
    SetFileDialogService(scripted);
    EXPECT_EQ(run.Boxes, 0);
    EXPECT_EQ(run.StepsDone, 2u) << zvtest::Describe(run.Last);
    EXPECT_EQ(f->Label4->Caption(), "list.xls");
    ASSERT_FALSE(programs.Calls.empty());
    EXPECT_EQ(programs.Calls.front(), "excel.application: Open(" + UpperCase(NativeToAnsiPath(dir.File("neistext/sub/list.xls"))) + ")");
    EXPECT_EQ(f->StringGrid1->Cells(3, 12), "85");
}

// A name typed wrong in the dialog: the engine's message ends the load, and the form keeps
// naming the file whose scores it shows, or none before any load (before: the title and
// 작업파일 named the missing file above the scores before, which the save offered to store).
TEST_F(WrittenScoreImport, AMissingFileLeavesTheFormNamingTheFileItShows) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    const AnsiString plain = f->Caption();
    auto loadMissing = [&] {
        const auto kept = programs.Programs;
        programs.Programs.clear();  // no program: the engine reads the name
        files.Names.push_back(".\\neistext\\없는파일.xls");
        try {
            f->SpeedButton2Click(nullptr);
            ADD_FAILURE() << "the missing file was read";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("Can't find the file"), std::string::npos) << e.what();
        }
        programs.Programs = kept;
    };
    loadMissing();
    EXPECT_EQ(f->Caption(), plain);
    EXPECT_EQ(f->Label4->Caption(), "");
    dialogs->Calls.clear();
    f->SpeedButton3Click(nullptr);
    EXPECT_EQ(LastMessage(), "먼저 파일을 불러오세요");

    LoadLines(f, WrittenScoreSheet());
    loadMissing();
    EXPECT_EQ(f->Caption(), "지필성적 읽어오기 파일명 => list.xls");
    EXPECT_EQ(f->Label4->Caption(), "list.xls");
    EXPECT_EQ(f->OpenDialog1->FileName, "C:\\neistext\\list.xls");
    EXPECT_EQ(f->StringGrid1->Cells(3, 12), "85");
}

TEST_F(WrittenScoreImport, SaveWritesScoresAbsencesAndTheAnswerKeysDefaults) {
    StartGrade2();
    AnswerKey({{2, ""}, {5, "50"}});
    F* f = Open();
    ASSERT_NE(f, nullptr);
    LoadLines(f, WrittenScoreSheet());
    SaveYes(f);
    ASSERT_GE(dialogs->Calls.size(), 2u);
    EXPECT_EQ(dialogs->Calls[0].Text, "자료변환이 이상이 없고 저장할 대상이 5월고사 2학년 수학 과목이 맞습니까?");
    EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
    EXPECT_EQ(dir.Read(ScoreFileRel(5, 2, 2)).size(), 481u + 960u * 129u);

    struct Case {
        int cls, number;
        const char *gek, *ju, *eabs, *marker;
    } cases[] = {
        {1, 1, "  0.0000", " 62.5000", " ", "1"},
        {6, 11, "  0.0000", " 77.5000", " ", "1"},
        {3, 12, "  0.0000", " 77.0000", " ", "1"},  // the 3/12 row came after the 85
        {4, 12, "        ", "        ", "2", " "},  // 병결
        {5, 12, "        ", "        ", "5", " "},  // 무단결
        {8, 1, "  0.0000", " 92.0000", " ", "1"},   // second group: column 2 is class 8
        {12, 1, "  0.0000", " 96.2500", " ", "1"},
        {8, 2, "  0.0000", " 81.0000", " ", "1"},
        {7, 2, "        ", "        ", " ", " "},
        {2, 13, "        ", "        ", " ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " number " << c.number);
        EXPECT_EQ(At(c.cls, c.number, "GEK"), c.gek);
        EXPECT_EQ(At(c.cls, c.number, "JU"), c.ju);
        EXPECT_EQ(At(c.cls, c.number, "TSUM"), c.ju);
        EXPECT_EQ(At(c.cls, c.number, "EABS"), c.eabs);
        EXPECT_EQ(At(c.cls, c.number, "DAB").substr(0, 1), c.marker);
    }

    TTable t(nullptr);
    t.SetDatabaseName(DataFolder);
    t.SetTableName(templates::dab::kTableName);
    t.Open();
    ASSERT_TRUE(t.Locate(templates::dab::kKey, {TDBValue(2), TDBValue(5), TDBValue(2)}, 0));
    EXPECT_EQ(t.FieldByName("GEK")->AsString(), "0");
    EXPECT_EQ(t.FieldByName("JU")->AsString(), "100");
    EXPECT_EQ(t.FieldByName("TSUM")->AsString(), "100");
    EXPECT_EQ(t.FieldByName("P01")->AsString(), "");
    ASSERT_TRUE(t.Locate(templates::dab::kKey, {TDBValue(2), TDBValue(5), TDBValue(5)}, 0));
    EXPECT_EQ(t.FieldByName("TSUM")->AsString(), "50");  // had a total: left alone
    EXPECT_EQ(t.FieldByName("P01")->AsString(), "1");
    t.Close();

    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, GEK, JU, SIL, SPC, TSUM, EABS of class 3, number 12 and class 4, number 12.
    const auto rows = ReadBack(Path(), {2 * 80 + 11, 3 * 80 + 11});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("3|12|0.0|77.0|||77.0||", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("4|12||||||2|", 0), 0u) << rows[1];
}

// A save that cannot write everything says what it left out, and never that all is done.
// The exports of both producers, answered by the spreadsheet program as the engine shows them.
TEST_F(WrittenScoreImport, TheFixtureFilesReachTheScoreFile) {
    StartGrade2();
    for (const char* fixture : {"written_xlwt.xls", "written_lo.xls"}) {
        SCOPED_TRACE(fixture);
        std::remove(dir.File(ScoreFileRel(5, 2, 2)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        LoadLines(f, FixtureLines(fixture));
        EXPECT_EQ(f->ComboBox4->Text(), "수학");
        SaveYes(f);
        EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
        EXPECT_EQ(At(1, 1, "JU"), " 62.5000");
        EXPECT_EQ(At(3, 12, "TSUM"), " 77.0000");
        EXPECT_EQ(At(4, 12, "EABS"), "2");
        EXPECT_EQ(At(12, 1, "JU"), " 96.2500");
        EXPECT_EQ(At(8, 2, "JU"), " 81.0000");
        CloseForm(f);
    }
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    const auto rows = ReadBack(Path(), {11 * 80 + 0});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("12|1|0.0|96.25|||96.25||", 0), 0u) << rows[0];
}

// Score columns a teacher tidied in a spreadsheet program, read by the engine (no program to
// drive): each score reaches the file as the cell holds it, whatever its format shows (before:
// 95.5 under "0" stored 96, 7.25 under "0.0" 7.3; 0.5 under ".00" or "#.##", a zero under the
// comma style and 85 after a word were taken for absence words, and a zero under "#.##",
// shown empty, was skipped: each kept the score saved before).
TEST_F(WrittenScoreImport, ScoresUnderTidiedFormatsReachTheFileAsTheCellsHoldThem) {
    StartGrade2();
    const struct {
        int cls, number;
        const char* ju;  // nullptr: the earlier score stays and EABS takes the code
        const char* eabs;
    } cases[] = {
        {1, 1, " 95.5000", nullptr}, {2, 1, "  7.2500", nullptr}, {3, 1, "  0.5000", nullptr},
        {4, 1, "  0.5000", nullptr}, {5, 1, "  0.0000", nullptr}, {6, 1, " 85.0000", nullptr},
        {1, 2, " 96.2500", nullptr}, {2, 2, "  0.0000", nullptr}, {3, 2, " 88.0000", nullptr},
        {4, 2, " 73.5000", nullptr}, {5, 2, nullptr, "2"},        {6, 2, " 91.0000", nullptr},
    };
    for (const char* fixture : {"values_written_xlwt.xls", "values_written_lo.xls", "values_written_gnumeric.xls"}) {
        SCOPED_TRACE(fixture);
        std::remove(dir.File(ScoreFileRel(5, 2, 2)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        // An earlier save of 50 in every slot.
        LoadLines(f, {"2012학년도 1학기 2학년", "교과목 : 수학", "번호\t1반\t2반\t3반\t4반\t5반\t6반",
                      "1\t50\t50\t50\t50\t50\t50", "2\t50\t50\t50\t50\t50\t50"});
        SaveYes(f);
        const std::string noCode = At(1, 1, "EABS");
        LoadFixtureFile(f, fixture);
        EXPECT_EQ(f->ComboBox4->Text(), "수학");
        dialogs->Calls.clear();
        SaveYes(f);
        EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
        for (const auto& c : cases) {
            SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
            EXPECT_EQ(At(c.cls, c.number, "JU"), c.ju ? c.ju : " 50.0000");
            EXPECT_EQ(At(c.cls, c.number, "TSUM"), c.ju ? c.ju : " 50.0000");
            EXPECT_EQ(At(c.cls, c.number, "EABS"), c.eabs ? c.eabs : noCode);
        }
        CloseForm(f);
    }
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, GEK, JU, SIL, SPC, TSUM, EABS of class 1, number 1, class 5, number 1 and
    // class 5, number 2.
    const auto rows = ReadBack(Path(), {0, 4 * 80 + 0, 4 * 80 + 1});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("1|1|0.0|95.5|||95.5|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("5|1|0.0|0.0|||0.0|", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("5|2|0.0|50.0|||50.0|2|", 0), 0u) << rows[2];
}

// Cells that hold no score, in exports written by three programs and read by the engine: an
// error, truth values, dates and a time store nothing and keep the slot's score, and the
// closing message counts them apart and names the class and number of each; full-width
// digits are the digits they are (before: the error, the truth values and "９５" wrote absence
// code 0 beside the old score, the time 0.0000, the dates 2023 refused as too wide and "5/1"
// stored 5, and the message said all was saved or named no slot).
TEST_F(WrittenScoreImport, CellsThatHoldNoScoreKeepTheSlotAndAreNamed) {
    StartGrade2();
    const struct {
        int cls, number;
        const char* ju;  // nullptr: the earlier 50 stays
    } cases[] = {
        {1, 1, nullptr},     {2, 1, " 95.0000"}, {3, 1, nullptr}, {1, 2, nullptr},     {2, 2, nullptr},
        {3, 2, nullptr},     {1, 3, " 88.5000"}, {2, 3, nullptr}, {3, 3, nullptr},     {1, 4, nullptr},
        {2, 4, nullptr},     {3, 4, " 95.5000"},
    };
    for (const TKindsFixture& fx : KindsFixtures) {
        const std::string fixture = fx.File("written");
        SCOPED_TRACE(fixture);
        std::remove(dir.File(ScoreFileRel(5, 2, 2)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        LoadLines(f, {"2012학년도 1학기 2학년", "교과목 : 수학", "번호\t1반\t2반\t3반", "1\t50\t50\t50",
                      "2\t50\t50\t50", "3\t50\t50\t50", "4\t50\t50\t50"});
        SaveYes(f);
        const std::string noCode = At(1, 1, "EABS");
        LoadFixtureFile(f, fixture);
        EXPECT_EQ(f->StringGrid1->Cells(2, 2), "2023-05-01");  // the grid shows what the sheet shows
        dialogs->Calls.clear();
        SaveYes(f);
        EXPECT_EQ(LastMessage(), fx.ClosingMessage("1000"));
        ASSERT_FALSE(dialogs->Calls.empty());
        EXPECT_EQ(dialogs->Calls.back().Flags, unsigned(MB_OK | MB_ICONWARNING));
        for (const auto& c : cases) {
            SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
            EXPECT_EQ(At(c.cls, c.number, "JU"), c.ju ? c.ju : " 50.0000");
            EXPECT_EQ(At(c.cls, c.number, "TSUM"), c.ju ? c.ju : " 50.0000");
            EXPECT_EQ(At(c.cls, c.number, "EABS"), noCode);
        }
        CloseForm(f);
    }
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, GEK, JU, SIL, SPC, TSUM, EABS of class 1, number 1, class 2, number 1 and
    // class 3, number 2.
    const auto rows = ReadBack(Path(), {0, 80 + 0, 2 * 80 + 1});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("1|1|0.0|50.0|||50.0||", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("2|1|0.0|95.0|||95.0||", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("3|2|0.0|50.0|||50.0||", 0), 0u) << rows[2];
}

TEST_F(WrittenScoreImport, WhatASaveCannotWriteIsReported) {
    StartGrade2();
    struct Case {
        const char* what;
        int fileClasses;  // -1: none made; -2: a folder stands in the file's place
        std::vector<std::string> lines;
        const char* reportPart;
    } cases[] = {
        {"class beyond the file", 3, {"번호\t1반\t7반", "1\t50\t60"}, "학급수를 넘는 반의 값: 1건"},
        {"value too wide", -1, {"번호\t1반\t2반", "1\t1000\t60"}, "자리수가 맞지 않는 값: 1건"},
        // Before: taken for a word, EABS 0 written, the score kept, and all said saved.
        {"value below zero", -1, {"번호\t1반\t2반", "1\t-3.5\t60"}, "0보다 작은 값: 1건"},
        {"file cannot be made", -2, {"번호\t1반", "1\t50"}, "점수파일을 만들거나 열 수 없어"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileClasses >= 0) MakeScoreFile(5, 2, 2, c.fileClasses);
        if (c.fileClasses == -2) dir.MakeDir(ScoreFileRel(5, 2, 2));
        F* f = Open();
        ASSERT_NE(f, nullptr);
        f->ComboBox3->SetItemIndex(1);
        f->ComboBox3Change(nullptr);
        f->ComboBox4->SetItemIndex(1);
        LoadLines(f, c.lines);
        dialogs->Calls.clear();
        SaveYes(f);
        EXPECT_NE(LastMessage().find(c.reportPart), std::string::npos) << LastMessage();
        EXPECT_NE(LastMessage(), "저장이 모두 끝났습니다.");
        if (c.fileClasses == 3) EXPECT_EQ(dir.Read(ScoreFileRel(5, 2, 2)).size(), 481u + 240u * 129u);
        if (c.fileClasses == -1) EXPECT_EQ(At(2, 1, "JU"), " 60.0000");
        if (c.fileClasses == -1) EXPECT_EQ(At(1, 1, "EABS"), " ");
        CloseForm(f);
        std::filesystem::remove(dir.File(ScoreFileRel(5, 2, 2)));
    }
}

// A list imported again over a special-skill mark: the addition goes with the score it was
// added to, the message names the student, and the next special-skill mark is split against
// the new score (before: JU took the new 81.5 beside the old SPC 10.375, and 96.5 was split
// against an own score of 71.125 into an addition of 25.375).
TEST_F(WrittenScoreImport, AReimportOverASpecialSkillMarkClearsItsAdditionAndTheFormSplitsAgainstTheNewScore) {
    StartGrade2();
    Students({{2, 1, 1, "박특기", 1, 2}, {2, 1, 2, "김보통", 1, 1}});
    auto import = [&](const char* first) {
        F* f = Open();
        ASSERT_NE(f, nullptr);
        LoadLines(f, {"2012학년도 1학기 2학년", "교과목 : 수학", "번호\t1반", std::string("1\t") + first, "2\t70"});
        dialogs->Calls.clear();
        SaveYes(f);
        CloseForm(f);
    };
    // The special-skill form on grade 2's 수학 (its second subject) of 5월고사, where the
    // student's mark is typed and Enter splits it; the cells JU, SPC, TSUM.
    auto typeMark = [&](const char* typed, bool save) {
        auto* s = OpenForm<TspcinForm>(&TMainForm::N141Click);
        EXPECT_NE(s, nullptr);
        if (!s) return std::vector<AnsiString>{};
        setuptest::Choose(s->ComboBox1, 4);
        setuptest::Choose(s->ComboBox3, 1);
        EXPECT_EQ(s->StringGrid1->Cells(TspcinForm::colName, 2), "수학");
        s->StringGrid1->FocusCell(TspcinForm::colTyped, 2, true);
        s->StringGrid1->SetCells(TspcinForm::colTyped, 2, typed);
        setuptest::PressKey(s->StringGrid1, VK_RETURN);
        std::vector<AnsiString> shown;
        for (int c : {TspcinForm::colJu, TspcinForm::colSpc, TspcinForm::colTsum})
            shown.push_back(s->StringGrid1->Cells(c, 2));
        if (save) s->SpeedButton5Click(nullptr);
        CloseWithButton(s);
        return shown;
    };

    import("81.625");
    EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
    EXPECT_EQ(typeMark(" 092.00", true), (std::vector<AnsiString>{" 92.0000", " 10.3750", " 92.0000"}));
    ASSERT_EQ(At(1, 1, "SPC"), " 10.3750");

    import("81.5");
    EXPECT_EQ(LastMessage(),
              "저장이 모두 끝났습니다.\r\n\r\n새 점수를 받은 특기생의 가산점(SPC)을 지웠습니다: 1반 1번\r\n"
              "특기생지필점수-수작업입력에서 특기생 점수를 다시 입력하십시오.");
    EXPECT_EQ(At(1, 1, "GEK"), "  0.0000");
    EXPECT_EQ(At(1, 1, "JU"), " 81.5000");
    EXPECT_EQ(At(1, 1, "SPC"), "        ") << "as a first import leaves it";
    EXPECT_EQ(At(1, 1, "TSUM"), " 81.5000");
    EXPECT_EQ(At(1, 2, "SPC"), "        ");

    EXPECT_EQ(typeMark(" 096.50", true), (std::vector<AnsiString>{" 96.5000", " 15.0000", " 96.5000"}));
    EXPECT_EQ(At(1, 1, "JU"), " 96.5000");
    EXPECT_EQ(At(1, 1, "SPC"), " 15.0000");
    EXPECT_EQ(At(1, 1, "TSUM"), " 96.5000");

    // The same list again without a special-skill mark in between: nothing to clear, nothing
    // named.
    import("81.5");
    import("81.5");
    EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
}

TEST_F(WrittenScoreImport, ASaveWithoutALoadedFileOrWithoutASubjectWritesNothing) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    SaveYes(f);
    EXPECT_EQ(LastMessage(), "먼저 파일을 불러오세요");
    EXPECT_EQ(beeps, 1);
    LoadLines(f, {"2012학년도 3학년 일람표", "번호\t1반", "1\t50"});
    EXPECT_EQ(f->ComboBox3->Text(), "3");
    EXPECT_EQ(f->ComboBox4->Items()->Count(), 0);
    dialogs->Calls.clear();
    SaveYes(f);
    EXPECT_EQ(beeps, 2);
    ASSERT_EQ(dialogs->Calls.size(), 1u);  // no question: refused at once
    EXPECT_NE(LastMessage().find("저장할 과목이 없습니다"), std::string::npos);
    EXPECT_FALSE(dir.IsDir(Format("%ddata/05-3-00.dbf", Year)) || dir.Exists(Format("%ddata/05-3-00.dbf", Year)));
}

TEST_F(WrittenScoreImport, TheExaminationSettingIsUsedOnlyWhenItIsAMonth) {
    StartGrade2();
    struct Case {
        const char* setting;
        const char* shown;
    } cases[] = {{"9", "9월고사"}, {"abc", "9월고사"}, {"13", "9월고사"}, {"", "9월고사"}, {"3", "3월고사"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        WriteIni(VEDivIniFile, iniGosaKind, c.setting);
        F* f = Open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ComboBox1->Text(), c.shown);
        EXPECT_EQ(f->StringGrid1->Cells(1, 0), "  1반");  // built whatever the setting
        CloseForm(f);
    }
}

TEST_F(WrittenScoreImport, ASubjectLineNamingTwoSubjectsChoosesTheLaterInTheList) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    LoadLines(f, {"2012학년도 2학년", "교과목 : 영어회화", "번호\t1반"});
    EXPECT_EQ(f->ComboBox4->Text(), "영어회화");
    LoadLines(f, {"교과목 : 영어", "번호\t1반"});
    EXPECT_EQ(f->ComboBox4->Text(), "영어");
}


// Scores that formulas work out, in a workbook LibreOffice saved in its own format and in one
// a library wrote without results (both read through the converter's copy): each reaches the
// score file as the sheet shows it, as the same cells typed in a spreadsheet program do; a
// text result is no 0 (before: "결시" and "병결" stored the mark 0 and the save said all was
// saved).
TEST_F(WrittenScoreImport, FormulasResultsReachTheScoreFileAsTheSheetShowsThem) {
    if (zvtest::RunCommand("command -v soffice").Status != 0) GTEST_SKIP() << "soffice is not installed";
    StartGrade2();
    const std::vector<std::pair<int, int>> slots = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2},
                                                    {3, 2}, {1, 3}, {2, 3}, {3, 3}};
    // The fields of every slot after a save; the slots hold 50 first.
    auto saved = [&](const std::function<void(F*)>& load) {
        std::remove(dir.File(ScoreFileRel(5, 2, 2)).c_str());
        F* f = Open();
        SaveFifties(f);
        load(f);
        SaveYes(f);
        std::vector<std::string> fields;
        for (const auto& [cls, number] : slots)
            for (const char* field : {"JU", "TSUM", "EABS"}) fields.push_back(At(cls, number, field));
        fields.push_back(std::string(LastMessage()));
        CloseForm(f);
        return fields;
    };
    // What a spreadsheet program shows of the cells.
    const std::vector<std::string> shown = saved([&](F* f) {
        LoadLines(f, {"2012학년도 1학기 2학년 지필평가 교과목별 일람표", "", "교과목 : 수학    고사 : 1학기 중간고사",
                      "번호\t1반\t2반\t3반", "1\t결시\t88\t50", "2\t77.5\t#DIV/0!\t0", "3\t95.5\t병결\t92"});
    });
    EXPECT_NE(shown.back(), "저장이 모두 끝났습니다.");
    for (const char* fixture : {"formulas_written_lo.ods", "formulas_written_op.xlsx"}) {
        SCOPED_TRACE(fixture);
        std::vector<std::string> read = saved([&](F* f) {
            // The real converter, not the recording service the forms run under.
            IProcessService* recording = SetProcessService(nullptr);
            LoadFixtureFile(f, fixture);
            SetProcessService(recording);
        });
        ASSERT_EQ(read.size(), shown.size());
        // The truth value (3반 1번) is no mark either: kept, and named as what it is.
        EXPECT_EQ(read[2 * 3], " 50.0000");
        EXPECT_NE(read.back().find("참/거짓(TRUE/FALSE) 값: 1건"), std::string::npos) << read.back();
        for (std::size_t i = 0; i + 1 < shown.size(); ++i)
            if (i / 3 != 2) EXPECT_EQ(read[i], shown[i]) << "slot " << i / 3 << ", field " << i % 3;
    }
    WorkbookConversionShutDown();
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, GEK, JU, SIL, SPC, TSUM, EABS of class 1, numbers 1 and 2 (결시 keeps the
    // score before) and class 2, number 3 (병결: absence code 2).
    const auto rows = ReadBack(Path(), {0, 1, 1 * 80 + 2});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("1|1|0.0|50.0|||50.0|0|", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("1|2|0.0|77.5|||77.5||", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("2|3|0.0|50.0|||50.0|2|", 0), 0u) << rows[2];
}

// Error cells of the newer functions in an .xlsx (#SPILL!, #CALC!, #GETTING_DATA, #BLOCKED!)
// are errors as #DIV/0! and #N/A are: nothing stored, the slot's mark and absence code kept,
// each counted and named by class and number (before: absence code 0 beside the old mark,
// counted as saved, and only #DIV/0! and #N/A named).
TEST_F(WrittenScoreImport, EveryErrorCellIsAnErrorWhateverItsWord) {
    StartGrade2();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    SaveFifties(f);
    const std::string noCode = At(1, 1, "EABS");
    LoadFixtureFile(f, "errors_written.xlsx");
    EXPECT_EQ(f->StringGrid1->Cells(1, 1), "#SPILL!");  // the grid shows the word
    dialogs->Calls.clear();
    SaveYes(f);
    EXPECT_EQ(LastMessage(), NewerErrorsMessage());
    const struct {
        int cls, number;
        const char* ju;  // nullptr: the earlier 50 stays
    } cases[] = {{1, 1, nullptr}, {2, 1, " 18.0000"}, {3, 1, nullptr}, {1, 2, nullptr}, {2, 2, nullptr},
                 {3, 2, " 17.0000"}, {1, 3, " 19.5000"}, {2, 3, nullptr}, {3, 3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
        EXPECT_EQ(At(c.cls, c.number, "JU"), c.ju ? c.ju : " 50.0000");
        EXPECT_EQ(At(c.cls, c.number, "EABS"), noCode);
    }
    CloseForm(f);
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, GEK, JU, SIL, SPC, TSUM, EABS of class 1, number 1 (#SPILL!) and class 1,
    // number 2 (#GETTING_DATA).
    const auto rows = ReadBack(Path(), {0, 1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("1|1|0.0|50.0|||50.0||", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("1|2|0.0|50.0|||50.0||", 0), 0u) << rows[1];
}

// Truth values a spreadsheet program works out (comparisons such as =B5>=15, TRUE typed)
// are no marks, whatever road the file takes: an .ods LibreOffice or gnumeric saved (through
// the converter), an .xlsx LibreOffice saved (read as it is) and a library's .xlsx without
// results (through the converter), one column formatted 0.0. Each keeps the slot's mark and
// is named (before: LibreOffice's results and the TRUE under 0.0 stored the mark 1 or 0 and
// were counted as saved).
TEST_F(WrittenScoreImport, TruthValuesWorkedOutInAnyProgramAreNoMarks) {
    if (zvtest::RunCommand("command -v soffice").Status != 0) GTEST_SKIP() << "soffice is not installed";
    StartGrade2();
    const struct {
        int cls, number;
        const char* ju;  // nullptr: a truth value, the earlier 50 stays
    } cases[] = {{1, 1, " 18.0000"}, {2, 1, nullptr}, {3, 1, " 19.0000"}, {1, 2, nullptr}, {2, 2, " 17.5000"},
                 {3, 2, nullptr},     {1, 3, " 19.5000"}, {2, 3, " 16.0000"}, {3, 3, nullptr}};
    for (const char* fixture : {"truths_written_lo.ods", "truths_written_gnumeric.ods", "truths_written_lo.xlsx",
                                "truths_written_op.xlsx"}) {
        SCOPED_TRACE(fixture);
        std::remove(dir.File(ScoreFileRel(5, 2, 2)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        SaveFifties(f);
        const std::string noCode = At(1, 1, "EABS");
        LoadFixtureFileConverting(f, fixture);
        dialogs->Calls.clear();
        SaveYes(f);
        const AnsiString message = LastMessage();
        EXPECT_EQ(message.rfind("저장하지 못한 값이 있습니다.\r\n저장한 값: 5건\r\n참/거짓(TRUE/FALSE) 값: 4건\r\n", 0), 0u)
            << message;
        for (const char* named : {"[참/거짓(TRUE/FALSE) 값]\r\n2반 1번: ", "\r\n1반 2번: ", "\r\n3반 2번: ", "\r\n3반 3번: "})
            EXPECT_NE(message.find(named), std::string::npos) << named << "\n" << message;
        for (const auto& c : cases) {
            SCOPED_TRACE(Format("class %d, number %d", c.cls, c.number));
            EXPECT_EQ(At(c.cls, c.number, "JU"), c.ju ? c.ju : " 50.0000");
            EXPECT_EQ(At(c.cls, c.number, "EABS"), noCode);
        }
        CloseForm(f);
    }
    WorkbookConversionShutDown();
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is not installed";
    // BAN, BUN, GEK, JU, SIL, SPC, TSUM, EABS of class 2, number 1 (a comparison's TRUE) and
    // class 3, number 2 (TRUE typed, under 0.0), of the last file's save.
    const auto rows = ReadBack(Path(), {80 + 0, 2 * 80 + 1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("2|1|0.0|50.0|||50.0||", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("3|2|0.0|50.0|||50.0||", 0), 0u) << rows[1];
}

// A list of 12 classes side by side, numbers 1 to numbers in each.
std::vector<std::string> ManyScoresSheet(int numbers) {
    std::vector<std::string> lines = {"2012학년도 1학기 2학년 지필평가 교과목별 일람표", "교과목 : 수학  고사 : 1학기 중간"};
    std::string head = "번호";
    for (int c = 1; c <= 12; ++c) head += "\t" + std::to_string(c) + "반";
    lines.push_back(head);
    for (int n = 1; n <= numbers; ++n) {
        std::string line = std::to_string(n);
        for (int c = 1; c <= 12; ++c) line += "\t" + std::to_string(50 + (n * 7 + c) % 50) + ".5";
        lines.push_back(line);
    }
    return lines;
}

// The disk is waited for a handful of times per file the save writes (the score file, dab.dbf
// and their journals), not once or more per score: six times the scores cost no more
// flushes (before: 1,206 flushes for 960 records, two or three per score).
TEST_F(WrittenScoreImport, ASavesFlushesAreBoundedByItsFilesNotItsScores) {
    StartGrade2();
    AnswerKey({{2, ""}});
    long flushes[2] = {0, 0};
    const int numbers[2] = {10, 60};
    for (int i = 0; i < 2; ++i) {
        std::remove(dir.File(ScoreFileRel(5, 2, 2)).c_str());
        F* f = Open();
        ASSERT_NE(f, nullptr);
        LoadLines(f, ManyScoresSheet(numbers[i]));
        const long before = flushcount::Counted();
        SaveYes(f);
        flushes[i] = flushcount::Counted() - before;
        EXPECT_EQ(LastMessage(), "저장이 모두 끝났습니다.");
        EXPECT_EQ(At(12, numbers[i], "JU"), Format("%8.4f", 50 + (numbers[i] * 7 + 12) % 50 + 0.5));
        CloseForm(f);
    }
    std::printf("flushes of a written import: %ld for %d scores, %ld for %d scores\n", flushes[0], 12 * numbers[0],
                flushes[1], 12 * numbers[1]);
    EXPECT_LE(flushes[1], flushes[0]) << "the flushes grow with the scores";
    EXPECT_LT(flushes[1], 12 * numbers[0]) << "a flush or more per score";
}

}  // namespace
}  // namespace scoreformstest
