// zv: own unit
// Two copies of a score-entry form on one student: a save writes only what its form changed,
// keeps what a colleague saved since into other fields, and asks where both changed the same
// field, judged on what the file holds once the teacher has answered.
#include <functional>

#include "platform/controls/Dialogs.h"
#include "scores/junipsengunit.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "tests/scoreforms/ScoreFormsFixture.h"
#include "tests/support/TestSupport.h"

namespace scoreformstest {
namespace {

// One form: where it keeps the value a test types (row 1 국어, row 2 도덕).
struct TFormCase {
    const char* Label;
    void (TMainForm::*Command)(TObject*);
    std::function<TScoreEntryForm*()> Make;  // a second form of the class in this process
    int Exam;
    const char* Field;
    int Values[3];  // the values the tests type: mine, a colleague's, a second colleague's
    std::function<void(TScoreEntryForm*, int row, int value)> Type;
    std::function<std::string(int value)> Stored;     // the field's bytes once saved
    std::function<AnsiString(int value)> InQuestion;  // how the question names the value
    const char* Column;                                // the column the question names
};

std::vector<TFormCase> FormCases() {
    auto put = [](int col) {
        return [col](TScoreEntryForm* f, int row, int value) { f->StringGrid1->SetCells(col, row, IntToStr(value)); };
    };
    auto stored = [](int v) { return Stored(v); };
    auto score = [](int v) { return Trim(Shown(v)); };
    return {
        {"absentee", &TMainForm::N3Click, [] { return new Tksjumipform(Application); }, 5, "EABS", {2, 3, 5},
         put(Tksjumipform::colWrittenKind), [](int v) { return std::string(1, char('0' + v)); },
         [](int v) { return Trim(AbsenceLabels[v]); }, "지필결시종류"},
        {"transfer", &TMainForm::N8Click, [] { return new Tjunipsengform(Application); }, 5, "JERNIP", {81, 82, 83},
         put(Tjunipsengform::FirstMonthCol + 4), stored, score, "5월"},
        {"special skill", &TMainForm::N141Click, [] { return new TspcinForm(Application); }, 4, "TSUM", {81, 82, 83},
         [](TScoreEntryForm* f, int row, int value) {
             f->StringGrid1->FocusCell(TspcinForm::colTyped, row, true);
             f->StringGrid1->SetCells(TspcinForm::colTyped, row, " 0" + IntToStr(value) + ".00");
             setuptest::PressKey(f->StringGrid1, VK_RETURN);
         },
         stored, [](int v) { return Trim(Stored(v)); }, "합산(TSUM)"},
    };
}

struct TAnswerCase {
    const char* Label;
    int Answer;
    bool MineStays;
};

class ColleagueSave : public ScoreFormsTest {
protected:
    // Grade 1: 국어 (01) and 도덕 (02), each with the files of examinations 4 and 5 and the
    // card read; one student who came in during the year and has a special skill, so that
    // every form lists him.
    void SetUpYear() {
        StartYear(3, 2, 1);
        Subjects({{"1", "1", "국어", "국어"}, {"1", "2", "도덕", "도덕"}});
        Students({{1, 1, 1, "김하나", 2, 4}});
        for (int exam : {4, 5})
            for (int code : {1, 2}) {
                DeleteFile(ExamScoreFileName(Year, exam, 1, code));  // a former case's
                MakeScoreFile(exam, 1, code);
                PutField(exam, 1, code, 1, 1, "DAB", "1");
                PutField(exam, 1, code, 1, 1, "GEK", " 40.0000");
                PutField(exam, 1, code, 1, 1, "JU", " 35.0000");
                PutField(exam, 1, code, 1, 1, "SPC", "  0.0000");
            }
    }
    TScoreEntryForm* Open(const TFormCase& c) { return OpenForm<TScoreEntryForm>(c.Command); }
    // A second form of the class, filled for the same student as the first.
    TScoreEntryForm* Second(const TFormCase& c) {
        TScoreEntryForm* form = c.Make();
        form->AfterConstruction();
        if (!form->Visible()) form->Show();
        RunUntil([&] { return main->ActiveMDIChild() == form; });
        return form;
    }
    std::string Value(const TFormCase& c, int code) const { return Field(c.Exam, 1, code, 1, 1, c.Field); }
    // A colleague's copy of the program in a process of its own: the form as it was filled
    // here, typed into and saved there.
    void SaveInAnotherCopy(const TFormCase& c, TScoreEntryForm* f, int row, int value) {
        const pid_t copy = zvtest::StartChild([&] {
            c.Type(f, row, value);
            f->SpeedButton5->Click();
            return 0;
        });
        ASSERT_EQ(zvtest::WaitChild(copy), 0);
    }

    // The colleague saves 도덕 while this form, filled before, still shows it empty; this
    // form then saves 국어.
    void KeepsTheOtherSubject(const TFormCase& c, bool otherProcess) {
        SetUpYear();
        TScoreEntryForm* mine = Open(c);
        ASSERT_NE(mine, nullptr);
        const int theirsValue = c.Values[1], mineValue = c.Values[0];
        if (otherProcess) {
            SaveInAnotherCopy(c, mine, 2, theirsValue);
        } else {
            TScoreEntryForm* theirs = Second(c);
            c.Type(theirs, 2, theirsValue);
            theirs->SpeedButton5->Click();
        }
        ASSERT_EQ(Value(c, 2), c.Stored(theirsValue)) << "the colleague's save";
        dialogs->Calls.clear();
        c.Type(mine, 1, mineValue);
        mine->SpeedButton5->Click();
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장을 완료하였습니다"});
        EXPECT_EQ(Value(c, 1), c.Stored(mineValue));
        EXPECT_EQ(Value(c, 2), c.Stored(theirsValue));
    }
    // Both save 국어: the save asks, naming the subject and both values.
    void AsksWhereBothChanged(const TFormCase& c, int answer, bool mineStays);
    // A colleague saves 국어 again while the question is open.
    void JudgesTheAnswerOnTheFileOnceGiven(const TFormCase& c);
    // A colleague's transfer form saves a score of 국어 in examination 4 while this
    // special-skill form has split a typed score of 국어.
    void SpecialSkillUnderATransferScore(bool otherProcess);
};

// Before: the second save wrote every row it showed and undid 도덕 (the special-skill form
// wrote only typed rows, so it kept 도덕 before too).
TEST_F(ColleagueSave, ASaveKeepsWhatAColleagueSavedSinceInAnotherSubject) {
    for (const TFormCase& c : FormCases()) {
        for (bool otherProcess : {true, false}) {
            SCOPED_TRACE(std::string(c.Label) + (otherProcess ? ", another process" : ", the same process"));
            KeepsTheOtherSubject(c, otherProcess);
            TearDown();
            SetUp();
        }
    }
}

// After its own save the special-skill form shows what the files hold in every row, a
// colleague's save of another subject included (before: the other rows kept what they showed
// when the form was filled).
TEST_F(ColleagueSave, AfterItsSaveTheSpecialSkillFormShowsWhatTheFilesHold) {
    const TFormCase c = FormCases()[2];
    for (bool otherProcess : {true, false}) {
        SCOPED_TRACE(otherProcess ? "another process" : "the same process");
        SetUpYear();
        auto* mine = dynamic_cast<TspcinForm*>(Open(c));
        ASSERT_NE(mine, nullptr);
        if (otherProcess) {
            SaveInAnotherCopy(c, mine, 2, 82);
        } else {
            TScoreEntryForm* theirs = Second(c);
            c.Type(theirs, 2, 82);
            theirs->SpeedButton5->Click();
        }
        c.Type(mine, 1, 81);
        mine->SpeedButton5->Click();
        for (int row : {1, 2})
            for (const auto& [col, field] : {std::pair{TspcinForm::colJu, "JU"}, std::pair{TspcinForm::colSpc, "SPC"},
                                             std::pair{TspcinForm::colTsum, "TSUM"}})
                EXPECT_EQ(mine->StringGrid1->Cells(col, row), AnsiString(Field(c.Exam, 1, row, 1, 1, field)))
                    << "row " << row << ", " << field;
        EXPECT_EQ(mine->StringGrid1->Cells(TspcinForm::colTsum, 2), AnsiString(Stored(82)));
        TearDown();
        SetUp();
    }
}

// Read back by another program: each subject's row holds its own save.
TEST_F(ColleagueSave, DbfreadReadsBothSaves) {
    SetUpYear();
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is missing";
    const TFormCase c = FormCases()[0];
    TScoreEntryForm* mine = Open(c);
    ASSERT_NE(mine, nullptr);
    SaveInAnotherCopy(c, mine, 2, 3);
    c.Type(mine, 1, 2);
    mine->SpeedButton5->Click();
    auto eabs = [&](int code) {
        const std::vector<std::string> rows = DbfreadRows(5, 1, code, {0});
        if (rows.size() != 1) return std::string("<no row>");
        // BAN|BUN|GEK|JU|SIL|SPC|TSUM|EABS|...
        std::string row = rows[0];
        for (int field = 0; field < 7; ++field) row.erase(0, row.find('|') + 1);
        return row.substr(0, row.find('|'));
    };
    EXPECT_EQ(eabs(1), "2");
    EXPECT_EQ(eabs(2), "3");
}

void ColleagueSave::AsksWhereBothChanged(const TFormCase& c, int answer, bool mineStays) {
    SetUpYear();
    TScoreEntryForm* mine = Open(c);
    ASSERT_NE(mine, nullptr);
    const int mineValue = c.Values[0], theirsValue = c.Values[1];
    SaveInAnotherCopy(c, mine, 1, theirsValue);
    dialogs->Calls.clear();
    c.Type(mine, 1, mineValue);
    c.Type(mine, 2, mineValue);
    dialogs->QueueAnswer(answer);
    mine->SpeedButton5->Click();
    ASSERT_EQ(dialogs->Calls.size(), 2u) << "the question, then the completion";
    const zvtest::TMessageBoxCall& q = dialogs->Calls[0];
    EXPECT_EQ(q.Caption, "사용자 확인");
    EXPECT_EQ(q.Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(q.Text.find("이 학생의 점수를 불러온 뒤에 다른 사용자가 같은 항목을 바꾸어 저장했습니다.\n"), 0u) << q.Text;
    const AnsiString line = AnsiString("  국어 ") + c.Column + ": 이 화면 " + c.InQuestion(mineValue) + ", 저장된 값 " +
                            c.InQuestion(theirsValue) + "\n";
    EXPECT_NE(q.Text.find(line), AnsiString::npos) << q.Text;
    EXPECT_EQ(q.Text.find("도덕"), AnsiString::npos) << "only 국어 was changed by both";
    EXPECT_NE(q.Text.find("예: 이 화면의 값으로 저장합니다.\n아니오: 다른 사용자가 저장한 값을 두고 나머지만 저장합니다."),
              AnsiString::npos);
    EXPECT_EQ(dialogs->Calls[1].Text, "저장을 완료하였습니다");
    EXPECT_EQ(Value(c, 1), c.Stored(mineStays ? mineValue : theirsValue));
    EXPECT_EQ(Value(c, 2), c.Stored(mineValue));

    // The form's bases are now what the files hold: saving again writes and asks nothing.
    const std::string files = ScoreFileBytes(c.Exam, 1, 1) + ScoreFileBytes(c.Exam, 1, 2);
    dialogs->Calls.clear();
    mine->SpeedButton5->Click();
    for (const zvtest::TMessageBoxCall& call : dialogs->Calls) EXPECT_NE(call.Caption, "사용자 확인") << call.Text;
    EXPECT_EQ(ScoreFileBytes(c.Exam, 1, 1) + ScoreFileBytes(c.Exam, 1, 2), files);
}

// 예 keeps this form's value, 아니오 the colleague's; 도덕, changed here alone, is written
// either way. Before: no question, the colleague's 국어 written over.
TEST_F(ColleagueSave, WhereBothChangedAFieldTheSaveAsks) {
    const TAnswerCase answers[] = {{"예", IDYES, true}, {"아니오", IDNO, false}};
    for (const TFormCase& c : FormCases()) {
        for (const TAnswerCase& a : answers) {
            SCOPED_TRACE(std::string(c.Label) + ", " + a.Label);
            AsksWhereBothChanged(c, a.Answer, a.MineStays);
            TearDown();
            SetUp();
        }
    }
}

void ColleagueSave::JudgesTheAnswerOnTheFileOnceGiven(const TFormCase& c) {
    SetUpYear();
    TScoreEntryForm* mine = Open(c);
    ASSERT_NE(mine, nullptr);
    const int mineValue = c.Values[0], theirsValue = c.Values[1], againValue = c.Values[2];
    SaveInAnotherCopy(c, mine, 1, theirsValue);
    // The second copy also filled before any save: its own save of 국어 is a both-changed
    // case too, which it settles with 예 (its copy of the queue below).
    dialogs.reset();
    auto watching = std::make_unique<TWatchingDialogs>();
    TWatchingDialogs* w = watching.get();
    dialogs = std::move(watching);
    bool saved = false;
    w->OnBox = [&](const AnsiString& text) {
        if (saved || text.find("다른 사용자가 같은 항목을") == AnsiString::npos) return;
        saved = true;
        SaveInAnotherCopy(c, mine, 1, againValue);
    };
    c.Type(mine, 1, mineValue);
    w->QueueAnswer(IDYES);  // the colleague's first value: replaced
    w->QueueAnswer(IDNO);   // the value saved during the question: kept
    mine->SpeedButton5->Click();
    ASSERT_TRUE(saved);
    ASSERT_EQ(w->Calls.size(), 3u) << "asked twice, then the completion";
    EXPECT_NE(w->Calls[0].Text.find(", 저장된 값 " + c.InQuestion(theirsValue) + "\n"), AnsiString::npos)
        << w->Calls[0].Text;
    EXPECT_NE(w->Calls[1].Text.find("이 화면 " + c.InQuestion(mineValue) + ", 저장된 값 " + c.InQuestion(againValue) + "\n"),
              AnsiString::npos)
        << w->Calls[1].Text;
    EXPECT_EQ(w->Calls[2].Text, "저장을 완료하였습니다");
    EXPECT_EQ(Value(c, 1), c.Stored(againValue));
}

// The answer was given about a value the file no longer holds: the save asks again about the
// new one instead of writing over it. Before: no question at all, the last save won.
TEST_F(ColleagueSave, TheAnswerIsJudgedOnWhatTheFileHoldsOnceGiven) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.Label);
        JudgesTheAnswerOnTheFileOnceGiven(c);
        TearDown();
        SetUp();
    }
}

void ColleagueSave::SpecialSkillUnderATransferScore(bool otherProcess) {
    SetUpYear();
    PutField(4, 1, 1, 1, 1, "SIL", " 12.0000");
    PutField(4, 1, 1, 1, 1, "TSUM", " 75.0000");
    const TFormCase special = FormCases()[2];
    auto* mine = dynamic_cast<TspcinForm*>(Open(special));
    ASSERT_NE(mine, nullptr);
    special.Type(mine, 1, 85);
    ASSERT_EQ(mine->StringGrid1->Cells(TspcinForm::colJu, 1), Stored(45));
    auto* transfer = dynamic_cast<Tjunipsengform*>(Open(FormCases()[1]));
    ASSERT_NE(transfer, nullptr);
    auto store = [&] {
        transfer->StringGrid1->SetCells(Tjunipsengform::FirstMonthCol + 3, 1, "70");
        transfer->SpeedButton5->Click();
    };
    if (otherProcess) {
        const pid_t copy = zvtest::StartChild([&] {
            store();
            return 0;
        });
        ASSERT_EQ(zvtest::WaitChild(copy), 0);
    } else {
        store();
    }
    const std::string empty(8, ' ');
    ASSERT_EQ(Field(4, 1, 1, 1, 1, "GEK"), empty) << "the transferred score empties the student's own";
    dialogs->Calls.clear();
    dialogs->QueueAnswer(IDNO);
    mine->SpeedButton5->Click();
    ASSERT_EQ(dialogs->Calls.size(), 2u) << "the question, then the completion";
    const AnsiString& q = dialogs->Calls[0].Text;
    for (const char* line : {"  국어 주관식(JU): 이 화면 45.0000, 저장된 값 (없음)\n",
                             "  국어 가산점(SPC): 이 화면 10.0000, 저장된 값 (없음)\n",
                             "  국어 합산(TSUM): 이 화면 85.0000, 저장된 값 (없음)\n"})
        EXPECT_NE(q.find(line), AnsiString::npos) << line << "\n" << q;
    EXPECT_EQ(q.find("GEK"), AnsiString::npos) << "not changed here: " << q;
    for (const char* field : {"GEK", "JU", "SIL", "SPC", "TSUM"}) EXPECT_EQ(Field(4, 1, 1, 1, 1, field), empty) << field;
    EXPECT_EQ(Field(4, 1, 1, 1, 1, "JERNIP"), Stored(70));
    EXPECT_EQ(mine->StringGrid1->Cells(TspcinForm::colTyped, 1), "") << "the typed score no longer matches the row";
    EXPECT_EQ(mine->StringGrid1->Cells(TspcinForm::colJu, 1), empty) << "the row shows what the file holds";
}

// The special-skill form wrote all five stored fields of a typed row: GEK and SIL, which it
// never changes, came back over a colleague's save, and the split fields went over it without
// a question.
TEST_F(ColleagueSave, TheSpecialSkillFormWritesOnlyTheFieldsItChanged) {
    for (bool otherProcess : {true, false}) {
        SCOPED_TRACE(otherProcess ? "another process" : "the same process");
        SpecialSkillUnderATransferScore(otherProcess);
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace scoreformstest
