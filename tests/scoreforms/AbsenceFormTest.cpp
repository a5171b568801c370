// The absentee form: what it shows of each subject's file, what a save writes into the slot,
// the change check, wrong entries, and the slots it must never read or write.
#include <signal.h>
#include <unistd.h>

#include "platform/rtl/SaveJournal.h"
#include "scores/skjumipunit.h"
#include "shared/ZvCommon.h"
#include "platform/testing/QtDriver.h"
#include "tests/scoreforms/ScoreFormsFixture.h"
#include "tests/support/TestSupport.h"

namespace scoreformstest {
namespace {

using F = Tksjumipform;
const std::string NUL8(8, '\0');
const std::string Spaces8(8, ' ');

class AbsenceForm : public ScoreFormsTest {
protected:
    // Grade 1: 국어 (01), 수학 (02) and 영어 (03) in examination 5, the month the form starts
    // with; 영어 has no file. Class 1 has two students, class 2 one, class 3 none.
    void SetUpYear(int classesInFiles = -1) {
        StartYear(3, 2, 1);
        Subjects({{"1", "1", "kk", "국어"}, {"1", "2", "kk", "수학"}, {"1", "3", "kk", "영어"}});
        Students({{1, 1, 1, "김하나", 1}, {1, 1, 2, "이둘", 1}, {1, 2, 1, "박셋", 2}});
        MakeScoreFile(5, 1, 1, classesInFiles);
        MakeScoreFile(5, 1, 2, classesInFiles);
    }
    F* Open() { return OpenForm<F>(&TMainForm::N3Click); }
    static AnsiString Cell(F* f, int c, int r) { return f->StringGrid1->Cells(c, r); }
    static void Put(F* f, int c, int r, const AnsiString& text) { f->StringGrid1->SetCells(c, r, text); }
    // The absence fields of slot (1, 1) of a subject's file, with HAPSAN.
    std::vector<std::string> Slot(int code, int cls = 1, int number = 1) const {
        return {Field(5, 1, code, cls, number, "EABS"), Field(5, 1, code, cls, number, "SILABS"),
                Field(5, 1, code, cls, number, "EIN"), Field(5, 1, code, cls, number, "SILIN"),
                Field(5, 1, code, cls, number, "HAPSAN")};
    }
};

TEST_F(AbsenceForm, OpeningShowsEachSubjectsFileForTheFirstStudentAndAsksNothing) {
    SetUpYear();
    PutField(5, 1, 1, 1, 1, "EABS", "1");
    PutField(5, 1, 1, 1, 1, "DAB", "1");
    PutField(5, 1, 1, 1, 1, "EIN", " 85.0000");
    PutField(5, 1, 1, 1, 1, "SILABS", "8");
    PutField(5, 1, 2, 1, 1, "EIN", NUL8);
    PutField(5, 1, 2, 1, 1, "SILIN", "-12.0000");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "결시 점수 입력 \"수작업\"");
    EXPECT_FALSE(main->Webpanel->Visible());
    EXPECT_EQ(f->ComboBox1->Text(), " 5월 고사") << "gosakind is empty";
    EXPECT_EQ(f->Panel3->Caption(), " 5월 고사    1학년    01반    번호: 1    성명: 김하나");
    const std::vector<std::vector<AnsiString>> rows = {
        {" 1", "국어", "응시", "  공결", "  85.00 ", "", ""},
        {" 2", "수학", "내용없음", "", "", "", ""},  // NULs and a negative score show empty
        {" 3", "영어", "과목자료無", "", "", "", ""},
    };
    ASSERT_EQ(f->StringGrid1->RowCount(), 4);
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < F::colCount; ++c) EXPECT_EQ(Cell(f, c, r), rows[std::size_t(r - 1)][std::size_t(c)]) << c << "," << r;
    f->UpdateEditing(3, 3);
    EXPECT_FALSE(f->StringGrid1->Options().Contains(goEditing)) << "no file, no editing";
    f->UpdateEditing(3, 2);
    EXPECT_TRUE(f->StringGrid1->Options().Contains(goEditing));
    EXPECT_TRUE(dialogs->Calls.empty());

    // Closing and opening again asks nothing either.
    CloseWithButton(f);
    EXPECT_TRUE(main->Webpanel->Visible());
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(dialogs->Calls.empty());
}

struct TSaveCase {
    const char* Label;
    AnsiString Written, WrittenScore, Performance, PerformanceScore;  // typed into columns 3-6
    const char *Gek, *Ju, *Sil;                                        // in the file before
    std::vector<std::string> Slot;                                     // EABS .. HAPSAN after
};

TEST_F(AbsenceForm, SaveWritesTheKindsTheRecognisedScoresAndTheCombinedScore) {
    SetUpYear();
    const std::string oldHapsan = "  1.2500";
    const std::string none(1, '\0'), space(1, ' ');
    // The file's EABS is 4 before each case, the other fields empty as a new file has them
    // (spaces): a field the row leaves as it was shown keeps its bytes.
    const TSaveCase cases[] = {
        {"both absent", "2", "60", "1", "20", "", "", "", {"2", "1", Stored(60), Stored(20), Stored(80)}},
        {"only the performance test", "", "", "3", "15", " 30.0000", " 40.0000", "",
         {none, "3", Spaces8, Stored(15), Stored(85)}},
        {"only the written test", "5", "70", "", "", "", "", " 25.0000", {"5", space, Stored(70), Spaces8, Stored(95)}},
        {"only the written test, no performance score in the file", "5", "70", "", "10", "", "", "",
         {"5", space, Stored(70), Stored(10), Stored(80)}},
        {"other absence", "6", "", "", "", " 30.0000", "", "", {"6", space, Spaces8, Spaces8, "  0.0000"}},
        {"nothing", "", "", "", "", " 30.0000", "", "", {none, space, Spaces8, Spaces8, oldHapsan}},
        {"a label typed as 무단결", " 무단결", "55", "", "", "", "", "", {"5", space, Stored(55), Spaces8, Stored(55)}},
    };
    for (const TSaveCase& c : cases) {
        SCOPED_TRACE(c.Label);
        DeleteFile(ExamScoreFileName(Year, 5, 1, 1));
        MakeScoreFile(5, 1, 1);
        PutField(5, 1, 1, 1, 1, "DAB", "1");
        PutField(5, 1, 1, 1, 1, "EABS", "4");  // a former kind, typed over below
        PutField(5, 1, 1, 1, 1, "HAPSAN", oldHapsan);
        if (*c.Gek) PutField(5, 1, 1, 1, 1, "GEK", c.Gek);
        if (*c.Ju) PutField(5, 1, 1, 1, 1, "JU", c.Ju);
        if (*c.Sil) PutField(5, 1, 1, 1, 1, "SIL", c.Sil);
        const std::string otherStudent = ScoreFileBytes(5, 1, 1).substr(
            std::size_t(ScoreSlotOffset(ExamScoreFile, 1, 2, 0)), std::size_t(ScoreRecordLength(ExamScoreFile)));
        F* f = Open();
        ASSERT_NE(f, nullptr);
        dialogs->Calls.clear();
        Put(f, 3, 1, c.Written);
        Put(f, 4, 1, c.WrittenScore);
        Put(f, 5, 1, c.Performance);
        Put(f, 6, 1, c.PerformanceScore);
        f->SpeedButton5Click(nullptr);
        EXPECT_EQ(Slot(1), c.Slot);
        EXPECT_EQ(ScoreFileBytes(5, 1, 1).substr(std::size_t(ScoreSlotOffset(ExamScoreFile, 1, 2, 0)),
                                                 std::size_t(ScoreRecordLength(ExamScoreFile))),
                  otherStudent);
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장을 완료하였습니다"});
        CloseWithButton(f);
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장을 완료하였습니다"}) << "saved: no question";
    }
}

TEST_F(AbsenceForm, TheCompletionMessageComesOnceTheRowsAreWritten) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    dialogs.reset();
    auto watching = std::make_unique<TWatchingDialogs>();
    std::string atMessage;
    watching->OnBox = [&](const AnsiString&) { atMessage = Field(5, 1, 1, 1, 1, "EIN"); };
    dialogs = std::move(watching);
    Put(f, 4, 1, "77");
    f->SpeedButton5Click(nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장을 완료하였습니다"});
    EXPECT_EQ(atMessage, Stored(77));
    EXPECT_EQ(Cell(f, 4, 1), Shown(77)) << "the grid shows what the file now holds";
}

TEST_F(AbsenceForm, ARowThatDoesNotFitIsRefusedAndItsSubjectNamed) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    const std::string before = ScoreFileBytes(5, 1, 1);
    // Both absent with 999.99 twice: the combined score has no room in eight bytes.
    Put(f, 3, 1, "1");
    Put(f, 4, 1, "999.99");
    Put(f, 5, 1, "1");
    Put(f, 6, 1, "999.99");
    Put(f, 4, 2, "50");
    f->SpeedButton5Click(nullptr);
    EXPECT_EQ(ScoreFileBytes(5, 1, 1), before) << "nothing of the row, no field run over";
    EXPECT_EQ(Field(5, 1, 2, 1, 1, "EIN"), Stored(50)) << "the other subjects are written";
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"다음 과목은 점수파일에 저장하지 못했습니다: 국어"});
}

TEST_F(AbsenceForm, TheChangeCheckAsksOnceAndWritesTheSlotTheGridWasFilledFor) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    // Nothing changed: a list change says nothing, the save button says so.
    setuptest::Choose(f->ComboBox4, 1);
    EXPECT_TRUE(dialogs->Calls.empty());
    f->SpeedButton5Click(nullptr);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "바뀐내용이 없습니다");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자알림");
    setuptest::Choose(f->ComboBox4, 0);
    dialogs->Calls.clear();

    // Declined: nothing is written and the query's reopening does not ask again.
    const std::string before = ScoreFileBytes(5, 1, 1);
    Put(f, 4, 1, "70");
    dialogs->QueueAnswer(IDCANCEL);
    setuptest::Choose(f->ComboBox4, 1);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "변경된 내용을 저장하시겠습니까?");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자 알림");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(ScoreFileBytes(5, 1, 1), before);
    EXPECT_EQ(f->FilledSlot().Class, 2);

    // Accepted while class 2 is chosen: the rows go to class 1, number 1, where they were typed.
    setuptest::Choose(f->ComboBox4, 0);
    dialogs->Calls.clear();
    Put(f, 4, 1, "70");
    setuptest::Choose(f->ComboBox4, 1);
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{"변경된 내용을 저장하시겠습니까?", "저장을 완료하였습니다"}));
    EXPECT_EQ(Field(5, 1, 1, 1, 1, "EIN"), Stored(70));
    EXPECT_EQ(Field(5, 1, 1, 2, 1, "EIN"), Spaces8);

    // Another student chosen in the list: the first student's slot, again.
    setuptest::Choose(f->ComboBox4, 0);
    dialogs->Calls.clear();
    Put(f, 6, 1, "33");
    f->Query1->Next();
    EXPECT_EQ(f->Panel3->Caption(), " 5월 고사    1학년    01반    번호: 2    성명: 이둘");
    EXPECT_EQ(Field(5, 1, 1, 1, 1, "SILIN"), Stored(33));
    EXPECT_EQ(Field(5, 1, 1, 1, 2, "SILIN"), Spaces8);

    // The examination list: the rows go to the examination they came from.
    dialogs->Calls.clear();
    Put(f, 6, 1, "44");
    setuptest::Choose(f->ComboBox1, 3);
    EXPECT_EQ(Field(5, 1, 1, 1, 2, "SILIN"), Stored(44));
    EXPECT_EQ(f->FilledSlot().Exam, 4);
    EXPECT_EQ(Cell(f, 2, 1), "과목자료無");
}

TEST_F(AbsenceForm, ClosingTheFormOrTheProgramAsksAboutTypedRows) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Put(f, 4, 2, "61");
    dialogs->QueueAnswer(IDOK);
    dialogs->QueueAnswer(IDOK);
    dialogs->QueueAnswer(IDNO);  // the program stays
    EXPECT_FALSE(main->CloseQuery());
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{"변경된 내용을 저장하시겠습니까?", "저장을 완료하였습니다",
                                                       "모든작업을 종료하시겠습니까?"}));
    EXPECT_EQ(Field(5, 1, 2, 1, 1, "EIN"), Stored(61));
    // The program stayed open: rows typed next are still asked about.
    dialogs->Calls.clear();
    Put(f, 4, 2, "62");
    dialogs->QueueAnswer(IDCANCEL);
    CloseWithButton(f);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"변경된 내용을 저장하시겠습니까?"});
    EXPECT_EQ(Field(5, 1, 2, 1, 1, "EIN"), Stored(61)) << "declined";
}

TEST_F(AbsenceForm, AWrongKindIsEmptiedWithAMessageAndDigitsBecomeLabels) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Put(f, 3, 1, "2");
    Put(f, 5, 1, "7");
    Put(f, 3, 2, "0");
    f->StringGrid1Click(nullptr);
    EXPECT_EQ(Cell(f, 3, 1), "  병결");
    EXPECT_EQ(Cell(f, 5, 1), "");
    EXPECT_EQ(Cell(f, 3, 2), "0") << "the pass ends at the first wrong cell";
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "1에서 6사이의 숫자를 입력하세요");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자확인");
    setuptest::PressKey(f->StringGrid1, VK_UP);
    EXPECT_EQ(Cell(f, 3, 2), "");
    EXPECT_EQ(dialogs->Calls.size(), 2u);
}

TEST_F(AbsenceForm, AClassWithoutStudentsAndASlotBeyondTheFileAreNeverWritten) {
    SetUpYear(1);  // the files hold class 1 only
    F* f = Open();
    ASSERT_NE(f, nullptr);
    const std::string before1 = ScoreFileBytes(5, 1, 1), before2 = ScoreFileBytes(5, 1, 2);
    for (int index : {2, 1}) {
        SCOPED_TRACE(index + 1);
        setuptest::Choose(f->ComboBox4, index);
        dialogs->Calls.clear();
        f->StringGrid1Click(nullptr);
        EXPECT_FALSE(f->StringGrid1->Options().Contains(goEditing));
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(Cell(f, 4, r), "");
        Put(f, 3, 1, "1");
        Put(f, 4, 1, "50");
        f->SpeedButton5Click(nullptr);
        EXPECT_EQ(ScoreFileBytes(5, 1, 1), before1);
        EXPECT_EQ(ScoreFileBytes(5, 1, 2), before2);
    }
    EXPECT_EQ(Cell(f, 2, 1), "과목자료無") << "class 2 lies beyond the file";
    setuptest::Choose(f->ComboBox4, 2);
    EXPECT_EQ(f->Panel3->Caption(), " 5월 고사    1학년    03반    학생 자료가 없습니다!");
    EXPECT_EQ(f->State().NumberText, "");
}

// A subject's file another copy of the program is saving: its row shows as no data, as the
// form shows any file it cannot read, and one box says why, so that the teacher does not take
// the scores for lost (before: the row alone, nothing said). Once that save is gone, the same
// student shows the file again, with no box.
TEST_F(AbsenceForm, AFileAnotherCopyIsSavingIsNamedNotShownAsMissing) {
    SetUpYear();
    PutField(5, 1, 2, 1, 1, "DAB", "1");
    PutField(5, 1, 2, 1, 1, "EIN", " 61.0000");
    const std::string before = ScoreFileBytes(5, 1, 2);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t copy = zvtest::StartChild([&] {
        TScoreSave save;
        TScoreFile f(ExamScoreFile, ExamScoreFileName(Year, 5, 1, 2), TScoreFile::smReadWrite);
        f.WriteNumber(1, 1, "EIN", 99);
        (void)!::write(ready[1], "r", 1);
        for (;;) ::pause();
        return 0;
    });
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    F* f = Open();
    ::kill(copy, SIGKILL);
    zvtest::WaitChild(copy);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Cell(f, 2, 1), "내용없음");
    EXPECT_EQ(Cell(f, 2, 2), "과목자료無");
    ASSERT_EQ(dialogs->Calls.size(), 1u) << "one box for the opening's fills";
    EXPECT_NE(dialogs->Calls[0].Text.find(savejournal::kBusyText), AnsiString::npos) << dialogs->Calls[0].Text;
    EXPECT_NE(dialogs->Calls[0].Text.find("05-1-02.dbf"), AnsiString::npos) << dialogs->Calls[0].Text;

    // The copy was killed half-way: the next fill puts its file back and shows it.
    dialogs->Calls.clear();
    setuptest::Choose(f->ComboBox4, 0);
    EXPECT_EQ(Cell(f, 2, 2), "응시");
    EXPECT_EQ(Cell(f, 4, 2), "  61.00 ");
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(ScoreFileBytes(5, 1, 2), before);
}

TEST_F(AbsenceForm, DbfreadReadsTheSavedRow) {
    SetUpYear();
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is missing";
    PutField(5, 1, 1, 1, 1, "GEK", " 30.0000");
    PutField(5, 1, 1, 1, 1, "JU", " 40.0000");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Put(f, 5, 1, "3");
    Put(f, 6, 1, "15");
    f->SpeedButton5Click(nullptr);
    // BAN|BUN|GEK|JU|SIL|SPC|TSUM|EABS|SILABS|EIN|SILIN|HAPSAN|JERNIP|DAB
    EXPECT_EQ(DbfreadRows(5, 1, 1, {0}), std::vector<std::string>{"1|1|30.0|40.0|||||3||15.0|85.0||"});
}

}  // namespace
}  // namespace scoreformstest

namespace scoreformstest {
namespace {

// By hand: a recognised score typed through the cell's mask and left by a click on the next
// row is what 저장 stores; the row of a subject without a score file takes no mark at all, so
// none can be lost there.
TEST_F(AbsenceForm, AMarkTypedThroughTheMaskAndLeftByAClickIsStored) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    auto click = [g](int c, int r) {
        const TRect rc = g->CellRect(c, r);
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
    click(F::colWrittenKind, 2);
    type("2");
    click(F::colWritten, 2);
    type("66.25");
    ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible());
    click(F::colWritten, 3);  // 영어: no score file
    EXPECT_EQ(g->Row(), 3);
    type("50");
    EXPECT_EQ(Cell(f, F::colWritten, 3), "") << "no mark is taken where none can be stored";
    dialogs->Calls.clear();
    formstest::ClickControl(f->SpeedButton5);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장을 완료하였습니다"});
    EXPECT_EQ(Field(5, 1, 2, 1, 1, "EABS"), "2");
    EXPECT_EQ(Field(5, 1, 2, 1, 1, "EIN"), Stored(66.25));
    EXPECT_EQ(Field(5, 1, 2, 1, 1, "HAPSAN"), Stored(66.25));
    EXPECT_FALSE(dir.Exists(ScoreFileRel(5, 1, 3)));

    // A mark found there all the same is named, not left out silently.
    Put(f, F::colWrittenKind, 3, "1");
    dialogs->Calls.clear();
    f->SpeedButton5Click(nullptr);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts().front().find("저장하지 못한 값이 있습니다.\r\n\r\n영어 지필결시종류 1\r\n"), 0u);
}

}  // namespace
}  // namespace scoreformstest
