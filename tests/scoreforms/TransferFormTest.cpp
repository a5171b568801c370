// zv: own unit
// The transfer students' form: the twelve months of each subject, what a save writes, and a
// class without transfer students.
#include "scores/junipsengunit.h"
#include "scores/skjumipunit.h"
#include "platform/testing/QtDriver.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

using F = Tjunipsengform;
const std::string Spaces8(8, ' ');

// What a save says of marks it could not store for want of a score file.
AnsiString NotStored(const AnsiString& marks) {
    return "저장하지 못한 값이 있습니다.\r\n\r\n" + marks +
           "\r\n그 고사와 과목의 점수파일이 아직 없습니다. 먼저 지필점수를 읽어오세요 (나이스 호환작업 - "
           "지필평가파일 읽어오기).";
}

class TransferForm : public ScoreFormsTest {
protected:
    // Grade 1: 국어 (01) and 수학 (02); months 3 and 5 have files, month 4 none. Class 1 has
    // a student who stayed (1) and one who came in (2); class 2 only one who stayed.
    void SetUpYear() {
        StartYear(3, 2, 1);
        Subjects({{"1", "1", "kk", "국어"}, {"1", "2", "kk", "수학"}});
        Students({{1, 1, 1, "김재학", 1}, {1, 1, 4, "이전입", 2}, {1, 2, 1, "박재학", 1}});
        for (int code : {1, 2})
            for (int month : {3, 5}) MakeScoreFile(month, 1, code);
    }
    F* Open() { return OpenForm<F>(&TMainForm::N8Click); }
    static AnsiString Cell(F* f, int month, int row) { return f->StringGrid1->Cells(month + 1, row); }
    static void Put(F* f, int month, int row, const AnsiString& text) { f->StringGrid1->SetCells(month + 1, row, text); }
};

TEST_F(TransferForm, ShowsTheTransferredScoreOfEveryMonthThatHasAFile) {
    SetUpYear();
    PutField(3, 1, 1, 1, 4, "JERNIP", " 78.5000");
    PutField(5, 1, 1, 1, 4, "JERNIP", "        ");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "전입생지필점수입력");
    EXPECT_EQ(f->Panel3->Caption(), "전입생    1학년    01반    번호: 4    성명: 이전입");
    EXPECT_EQ(f->Label5->Caption(), "소숫점 이하는 두자리까지 입력이 가능합니다.");
    EXPECT_EQ(f->StringGrid1->Cells(2, 0), " 1월");
    EXPECT_EQ(f->StringGrid1->Cells(13, 0), "12월");
    EXPECT_EQ(Cell(f, 3, 1), Shown(78.5));
    EXPECT_EQ(Cell(f, 4, 1), "");
    EXPECT_EQ(Cell(f, 5, 1), "");
    EXPECT_EQ(f->StringGrid1->Cells(1, 2), "수학");
    EXPECT_EQ(f->FilledSlot().Number, 4);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(TransferForm, SaveStoresTheScoreInPlaceOfTheStudentsOwnAndSkipsMonthsWithoutAFile) {
    SetUpYear();
    PutField(3, 1, 1, 1, 4, "GEK", " 40.0000");
    PutField(3, 1, 1, 1, 4, "JU", " 45.0000");
    PutField(3, 1, 1, 1, 4, "TSUM", " 85.0000");
    PutField(5, 1, 1, 1, 4, "GEK", " 30.0000");
    PutField(5, 1, 1, 1, 4, "JERNIP", " 66.0000");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Put(f, 3, 1, "90");
    Put(f, 4, 1, "80");  // no file for month 4: nothing to save it in, and the teacher is told
    Put(f, 5, 1, "");    // emptied
    f->SpeedButton5Click(nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{NotStored("국어 4월 80.00")});
    for (const char* field : {"GEK", "JU", "SIL", "SPC", "TSUM"})
        EXPECT_EQ(Field(3, 1, 1, 1, 4, field), Spaces8) << field;
    EXPECT_EQ(Field(3, 1, 1, 1, 4, "JERNIP"), Stored(90));
    EXPECT_EQ(Field(5, 1, 1, 1, 4, "JERNIP"), Spaces8);
    EXPECT_EQ(Field(5, 1, 1, 1, 4, "GEK"), " 30.0000") << "an emptied month leaves the student's own scores";
    EXPECT_FALSE(dir.Exists(ScoreFileRel(4, 1, 1)));
    EXPECT_EQ(Cell(f, 3, 1), Shown(90));
    EXPECT_EQ(Cell(f, 4, 1), "") << "the grid shows what the files hold";

    dialogs->Calls.clear();
    f->SpeedButton5Click(nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"바뀐내용이 없습니다"});
}

// Marks typed for examinations whose score file of the subject is not there yet: the save
// stores the others and names these, with what to do, instead of reporting success; so does
// the save asked for when the teacher goes on to another class.
TEST_F(TransferForm, MarksForAnExaminationWithoutAScoreFileAreNamedNotStored) {
    StartYear(3, 2, 1);
    Subjects({{"1", "1", "kk", "국어"}, {"1", "2", "kk", "수학"}, {"1", "5", "kk", "과학"}});
    Students({{1, 1, 4, "이전입", 2}});
    MakeScoreFile(3, 1, 1);
    MakeScoreFile(4, 1, 2);
    MakeScoreFile(3, 1, 5);
    const struct {
        const char* name;
        bool byButton;
    } ways[] = {{"the 저장 button", true}, {"another class, saving when asked", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        F* f = Open();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->StringGrid1->Cells(1, 3), "과학");
        dialogs->Calls.clear();
        Put(f, 3, 1, "90");  // 국어 3월: stored
        Put(f, 4, 3, "72");  // 과학 4월: no 04-1-05.dbf
        Put(f, 3, 2, "60");  // 수학 3월: no 03-1-02.dbf
        if (way.byButton) {
            f->SpeedButton5Click(nullptr);
        } else {
            dialogs->QueueAnswer(IDOK);
            setuptest::Choose(f->ComboBox4, 1);
        }
        std::vector<AnsiString> said = MessageTexts();
        if (!way.byButton) {
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said.front(), "변경된 내용을 저장하시겠습니까?");
            said.erase(said.begin());
        }
        EXPECT_EQ(said, std::vector<AnsiString>{NotStored("수학 3월 60.00, 과학 4월 72.00")});
        EXPECT_EQ(Field(3, 1, 1, 1, 4, "JERNIP"), Stored(90));
        EXPECT_FALSE(dir.Exists(ScoreFileRel(4, 1, 5)));
        EXPECT_FALSE(dir.Exists(ScoreFileRel(3, 1, 2)));
        EXPECT_EQ(Field(3, 1, 5, 1, 4, "JERNIP"), Spaces8);
        CloseWithButton(f);
        PutField(3, 1, 1, 1, 4, "JERNIP", Spaces8);
    }
}

// By hand: marks typed through the cells' mask and left by clicks; the one in a month
// without a score file is named, the other stored as typed.
TEST_F(TransferForm, MarksTypedThroughTheMaskAndLeftByClicksAreStoredOrNamed) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    auto click = [g](int month, int r) {
        const TRect rc = g->CellRect(month + 1, r);
        const int right = std::min(rc.Right, g->ClientWidth());
        ASSERT_GT(right, rc.Left);
        qtdrv::Click(g, (rc.Left + right) / 2, (rc.Top + rc.Bottom) / 2);
        qtdrv::ProcessEvents();
    };
    auto type = [](const std::string& text) {
        for (char ch : text) {
            qtdrv::SendKeyToFocus(ch, AnsiString(1, ch));
            qtdrv::ProcessEvents();
        }
    };
    g->SetFocus();
    qtdrv::ProcessEvents();
    click(3, 1);
    type("88.5");
    click(4, 2);  // 수학 4월: no file
    type("72");
    click(3, 2);
    dialogs->Calls.clear();
    formstest::ClickControl(f->SpeedButton5);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{NotStored("수학 4월 72.00")});
    EXPECT_EQ(Field(3, 1, 1, 1, 4, "JERNIP"), Stored(88.5));
    EXPECT_EQ(Cell(f, 3, 1), Shown(88.5));
    EXPECT_FALSE(dir.Exists(ScoreFileRel(4, 1, 2)));
}

TEST_F(TransferForm, EnterShowsEveryScoreWithTwoDecimalsAndDeleteEmptiesTheCell) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    g->FocusCell(4, 1, true);
    Put(f, 3, 1, "085.5");
    Put(f, 5, 2, "7");
    setuptest::PressKey(g, VK_RETURN);
    EXPECT_EQ(Cell(f, 3, 1), Shown(85.5));
    EXPECT_EQ(Cell(f, 5, 2), Shown(7));
    EXPECT_EQ(g->Row(), 2);
    setuptest::PressKey(g, VK_RETURN);
    EXPECT_EQ(g->Row(), 2) << "the last row stays";
    g->FocusCell(4, 1, true);
    setuptest::PressKey(g, VK_DELETE);
    EXPECT_EQ(Cell(f, 3, 1), "");
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(TransferForm, AClassWithoutTransferStudentsShowsTheMessageLineAndAsksNothing) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Put(f, 3, 1, "55");
    dialogs->QueueAnswer(IDOK);
    setuptest::Choose(f->ComboBox4, 1);
    EXPECT_EQ(Field(3, 1, 1, 1, 4, "JERNIP"), Stored(55)) << "the rows went to the student they were typed for";
    EXPECT_EQ(f->Panel3->Caption(), "해당자료(전입,편입학,재입학,복학생)가 없습니다!");
    EXPECT_EQ(f->State().NumberText, "00");
    EXPECT_FALSE(f->StringGrid1->Options().Contains(goEditing));
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(Cell(f, m, 1), "");
    const std::string before = ScoreFileBytes(3, 1, 1);
    dialogs->Calls.clear();
    Put(f, 3, 1, "44");
    setuptest::Choose(f->ComboBox4, 2);
    f->SpeedButton5Click(nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"바뀐내용이 없습니다"});
    EXPECT_EQ(ScoreFileBytes(3, 1, 1), before);
}

TEST_F(TransferForm, ReturningToTheFormStartsAgainAtGradeOneClassOne) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    setuptest::Choose(f->ComboBox4, 1);
    auto* other = OpenForm<Tksjumipform>(&TMainForm::N3Click);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(static_cast<TCustomForm*>(other), static_cast<TCustomForm*>(f));
    f->Show();
    ASSERT_TRUE(RunUntil([&] { return main->ActiveMDIChild() == f; }));
    EXPECT_EQ(f->ComboBox4->Text(), "01");
    EXPECT_EQ(f->FilledSlot().Number, 4);
}

TEST_F(TransferForm, DbfreadReadsTheSavedScores) {
    SetUpYear();
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is missing";
    PutField(3, 1, 1, 1, 4, "GEK", " 40.0000");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Put(f, 3, 1, "92.25");
    f->SpeedButton5Click(nullptr);
    // BAN|BUN|GEK|JU|SIL|SPC|TSUM|EABS|SILABS|EIN|SILIN|HAPSAN|JERNIP|DAB
    EXPECT_EQ(DbfreadRows(3, 1, 1, {3}), std::vector<std::string>{"1|4|||||||||||92.25|"});
}

}  // namespace
}  // namespace scoreformstest
