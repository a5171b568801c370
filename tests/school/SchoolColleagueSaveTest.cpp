// Two teachers with the school form open at once: a save keeps what the other saved since the
// form opened, and a value both changed is asked about, never silently undone. The colleague
// works in this program (a second form on the same tables) or in another copy (a child
// process with tables and settings of its own).
#include "shared/SchoolRecord.h"
#include "tests/school/SchoolFixture.h"

namespace schooltest {
namespace {

using formstest::ClickControl;

class SchoolColleague : public SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        SetFields({{school::SNAME, "별빛예시중학교"}, {school::ZIP, "1"}, {school::ONEEND, "3"},
                   {school::TWOEND, "3"}, {school::THREEEND, "3"}, {school::RTYPE, "2"},
                   {school::RPORT, "1"}, {school::SCODE, "1"}});
        WriteReaderSet("Reader=1\r\nPort=0\r\nBaud=0\r\nParity=0\r\nDatabit=1\r\nStopbit=0\r\n");
    }
    // A second form beside the first, as a colleague's copy of the program shows it.
    TschoolForm1* OpenAnother() {
        auto* f = new TschoolForm1(Application);
        f->AfterConstruction();
        return f;
    }
    // This teacher's form, then the colleague's, both holding the files as they are.
    void OpenBoth(TschoolForm1*& a, TschoolForm1*& b) {
        a = Open();
        ASSERT_TRUE(a->Loaded());
        b = OpenAnother();
        ASSERT_TRUE(b->Loaded());
        ASSERT_NE(a, b);
    }
    // The colleague's changes and save: in this program, or in another copy of it (a child
    // with its own view of the files). The messages the colleague saw.
    std::vector<AnsiString> ColleagueSaves(TschoolForm1* b, bool otherProgram,
                                           const std::function<void(TschoolForm1*)>& change) {
        auto work = [&] {
            change(b);
            ClickControl(b->SpeedButton2);
        };
        if (!otherProgram) {
            const std::size_t from = dialogs->Calls.size();
            work();
            std::vector<AnsiString> seen;
            for (std::size_t i = from; i < dialogs->Calls.size(); ++i) seen.push_back(dialogs->Calls[i].Text);
            return seen;
        }
        const int code = zvtest::WaitChild(zvtest::StartChild([&] {
            const std::size_t from = dialogs->Calls.size();
            work();
            return dialogs->Calls.size() == from + 1 && dialogs->Calls[from].Text == "저장이 완료되었습니다." ? 0 : 1;
        }));
        return {code == 0 ? AnsiString("저장이 완료되었습니다.") : AnsiString("child ") + IntToStr(code)};
    }
};

struct TColleagueCase {
    const char* Label;
    bool OtherProgram;
    bool Close;  // the first teacher closes the form instead of saving
};

void PrintTo(const TColleagueCase& c, std::ostream* os) { *os << c.Label; }

class SchoolColleagueSaves : public SchoolColleague, public ::testing::WithParamInterface<TColleagueCase> {};

TEST_P(SchoolColleagueSaves, EachTeachersChangesAreKept) {
    const TColleagueCase& c = GetParam();
    TschoolForm1 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(a, b));

    const auto seen = ColleagueSaves(b, c.OtherProgram, [](TschoolForm1* f) {
        f->CSpinEdit3->SetValue(9);
        Choose(f->ComboBox7, 2);  // COM3
        f->DBEdit4->SetText("02-000-0009");
    });
    ASSERT_EQ(seen, std::vector<AnsiString>{"저장이 완료되었습니다."});
    ASSERT_EQ(Field(school::THREEEND), "9");

    dialogs->Calls.clear();
    a->CSpinEdit1->SetValue(4);
    Choose(a->ComboBox9, 1);  // EVEN
    a->DBEdit3->SetText("새 주소 1");
    if (c.Close) {
        ASSERT_TRUE(CloseWithButton(a));
        EXPECT_TRUE(dialogs->Calls.empty()) << "nothing is asked";
    } else {
        ClickControl(a->SpeedButton2);
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장이 완료되었습니다."}) << "nothing is asked";
        EXPECT_EQ(ReaderSet("Parity"), "1");
        // The form shows what the files now hold, so a second save undoes nothing either.
        EXPECT_EQ(a->CSpinEdit3->Value(), 9);
        EXPECT_EQ(a->ComboBox7->ItemIndex(), 2);
        EXPECT_EQ(a->DBEdit4->GetText(), "02-000-0009");
        ClickControl(a->SpeedButton2);
    }
    EXPECT_EQ(Field(school::ONEEND), "4");
    EXPECT_EQ(Field(school::TWOEND), "3");
    EXPECT_EQ(Field(school::THREEEND), "9") << "the colleague's class count stays";
    EXPECT_EQ(Field(school::RPORT), "3");
    EXPECT_EQ(ReaderSet("Port"), "2");
    EXPECT_EQ(Field(school::TEL), "02-000-0009");
    EXPECT_EQ(Field(school::JUSO), "새 주소 1");
}

// A colleague's save between two of this form's saves, which changed nothing here, stays
// through every later save and the closing: the telephone while the record was not being
// edited, and the region, which the closing writes from its list (before: the form went on
// showing the telephone and the region it had read at first, and its closing wrote that region
// back).
TEST_P(SchoolColleagueSaves, WhatOnlyTheColleagueChangedStaysThroughLaterSavesAndTheClosing) {
    const TColleagueCase& c = GetParam();
    TschoolForm1 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(a, b));
    ClickControl(a->SpeedButton2);
    ASSERT_EQ(MessageTexts(), std::vector<AnsiString>{"저장이 완료되었습니다."});

    const auto seen = ColleagueSaves(b, c.OtherProgram, [](TschoolForm1* f) {
        f->DBEdit4->SetText("02-000-0009");
        Choose(f->ComboBox13, 5);
        f->Table1->Edit();
        school::WriteText(f->Table1, school::ZIP, "5");  // as a pick in the directory does
    });
    ASSERT_EQ(seen, std::vector<AnsiString>{"저장이 완료되었습니다."});
    ASSERT_EQ(Field(school::ZIP), "5");

    dialogs->Calls.clear();
    if (!c.Close) {
        for (int n = 0; n < 2; ++n) ClickControl(a->SpeedButton2);
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>(2, "저장이 완료되었습니다."));
        EXPECT_EQ(a->DBEdit4->GetText(), "02-000-0009");
        EXPECT_EQ(a->ComboBox13->ItemIndex(), 5);
        EXPECT_EQ(Field(school::TEL), "02-000-0009");
    }
    ASSERT_TRUE(CloseWithButton(a));
    EXPECT_EQ(dialogs->Calls.size(), c.Close ? 0u : 2u) << "nothing is asked";
    EXPECT_EQ(Field(school::TEL), "02-000-0009");
    EXPECT_EQ(Field(school::ZIP), "5");
}

INSTANTIATE_TEST_SUITE_P(Colleagues, SchoolColleagueSaves,
                         ::testing::Values(TColleagueCase{"InThisProgramThenSave", false, false},
                                           TColleagueCase{"InAnotherCopyThenSave", true, false},
                                           TColleagueCase{"InThisProgramThenClose", false, true},
                                           TColleagueCase{"InAnotherCopyThenClose", true, true}),
                         [](const auto& info) { return std::string(info.param.Label); });

// Both changed grade 3's count: the save names it with both values and does what the teacher
// answers: "예" this form's value, "아니오" the colleague's (the rest saved), "취소" nothing.
struct TConflictCase {
    const char* Label;
    int Answer;
    const char* ThreeEnd;  // THREEEND after the save
    const char* OneEnd;    // ONEEND after the save
    int Shown;             // grade 3's count the form shows after
};

class SchoolColleagueConflict : public SchoolColleague, public ::testing::WithParamInterface<TConflictCase> {};

TEST_P(SchoolColleagueConflict, AValueBothChangedIsAskedAbout) {
    const TConflictCase& c = GetParam();
    TschoolForm1 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(a, b));
    ASSERT_EQ(ColleagueSaves(b, true, [](TschoolForm1* f) { f->CSpinEdit3->SetValue(9); }),
              std::vector<AnsiString>{"저장이 완료되었습니다."});

    dialogs->Calls.clear();
    a->CSpinEdit3->SetValue(7);
    a->CSpinEdit1->SetValue(4);
    dialogs->QueueAnswer(c.Answer);
    ClickControl(a->SpeedButton2);
    ASSERT_GE(dialogs->Calls.size(), 1u);
    const auto& q = dialogs->Calls[0];
    EXPECT_EQ(q.Flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_NE(q.Text.find("3학년 끝반: 이 화면 7, 저장된 값 9"), AnsiString::npos) << q.Text;
    EXPECT_EQ(q.Text.find("1학년"), AnsiString::npos) << "only what both changed is named";
    ASSERT_EQ(dialogs->Calls.size(), c.Answer == IDCANCEL ? 1u : 2u);
    if (c.Answer != IDCANCEL) EXPECT_EQ(dialogs->Calls[1].Text, "저장이 완료되었습니다.");
    EXPECT_EQ(Field(school::THREEEND), c.ThreeEnd);
    EXPECT_EQ(Field(school::ONEEND), c.OneEnd);
    EXPECT_EQ(a->CSpinEdit3->Value(), c.Shown);
    EXPECT_EQ(a->CSpinEdit1->Value(), 4);

    // The same save again asks only while the difference is still there.
    dialogs->Calls.clear();
    dialogs->QueueAnswer(IDCANCEL);
    ClickControl(a->SpeedButton2);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0] == "저장이 완료되었습니다.", c.Answer != IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Answers, SchoolColleagueConflict,
                         ::testing::Values(TConflictCase{"ThisFormsValue", IDYES, "7", "4", 7},
                                           TConflictCase{"TheColleaguesValue", IDNO, "9", "4", 9},
                                           TConflictCase{"NothingSaved", IDCANCEL, "9", "3", 7}),
                         [](const auto& info) { return std::string(info.param.Label); });

// The dialogs as the fixture scripts them, except that the first question of a save lets a
// colleague act while it is up: the answer is taken first, the colleague's work runs, and only
// then does the save that asked go on.
class TActWhileAsked : public IDialogService {
public:
    explicit TActWhileAsked(std::function<void()> act) : act_(std::move(act)), previous_(SetDialogService(this)) {}
    ~TActWhileAsked() override { SetDialogService(previous_); }
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override {
        const int answer = previous_->MessageBox(text, caption, flags);
        if ((flags & MB_YESNOCANCEL) == MB_YESNOCANCEL && act_) {
            const std::function<void()> act = std::move(act_);
            act_ = nullptr;
            act();
        }
        return answer;
    }

private:
    std::function<void()> act_;
    IDialogService* previous_;
};

// Both teachers changed grade 3's count (colleague 9, this form 7; this form also the count of
// grade 1, 4) and the save asks; while the question is up the colleague saves again. What the
// answer writes is judged against the files as they are after it: a value the colleague saved
// meanwhile and this form did not change stays, and a value of the question changed again,
// or a new value both changed, is asked about again (before: the port went back to what the
// form held, and an answer wrote over a value it was never asked about).
struct TWhileAskedCase {
    const char* Label;
    bool OtherProgram;
    bool Close;  // the first teacher closes the form instead of saving
    int ThreeEnd, OneEnd, Port;  // the colleague's second save: -1 leaves the value alone
    std::vector<int> Answers;
    const char* Again;  // what the second question names ("" when there is none)
    const char* ThreeEndAfter;
    const char* OneEndAfter;
};

void PrintTo(const TWhileAskedCase& c, std::ostream* os) { *os << c.Label; }

class SchoolSaveWhileAsked : public SchoolColleague, public ::testing::WithParamInterface<TWhileAskedCase> {};

TEST_P(SchoolSaveWhileAsked, TheAnswerKeepsWhatWasSavedMeanwhile) {
    const TWhileAskedCase& c = GetParam();
    TschoolForm1 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(a, b));
    ASSERT_EQ(ColleagueSaves(b, c.OtherProgram, [](TschoolForm1* f) { f->CSpinEdit3->SetValue(9); }),
              std::vector<AnsiString>{"저장이 완료되었습니다."});

    dialogs->Calls.clear();
    a->CSpinEdit3->SetValue(7);
    a->CSpinEdit1->SetValue(4);
    dialogs->QueueAnswer(c.Answers[0]);
    std::vector<AnsiString> colleagueSaw;
    const bool cancelled = c.Answers.back() == IDCANCEL;
    {
        TActWhileAsked whileAsked([&] {
            // Another copy's form knows only what it read: a fresh one, as that copy shows the
            // files after its first save.
            TschoolForm1* colleague = c.OtherProgram ? OpenAnother() : b;
            colleagueSaw = ColleagueSaves(colleague, c.OtherProgram, [&](TschoolForm1* f) {
                if (c.ThreeEnd >= 0) f->CSpinEdit3->SetValue(c.ThreeEnd);
                if (c.OneEnd >= 0) f->CSpinEdit1->SetValue(c.OneEnd);
                if (c.Port >= 0) Choose(f->ComboBox7, c.Port);
            });
            for (std::size_t i = 1; i < c.Answers.size(); ++i) dialogs->QueueAnswer(c.Answers[i]);
        });
        if (c.Close) {
            EXPECT_EQ(CloseWithButton(a, !cancelled), !cancelled);
        } else {
            ClickControl(a->SpeedButton2);
        }
    }

    EXPECT_EQ(colleagueSaw, std::vector<AnsiString>{"저장이 완료되었습니다."}) << "the colleague's save went through";
    std::vector<AnsiString> questions;
    for (const auto& call : dialogs->Calls)
        if (call.Flags == unsigned(MB_YESNOCANCEL | MB_ICONQUESTION)) questions.push_back(call.Text);
    ASSERT_EQ(questions.size(), c.Again[0] ? 2u : 1u) << "asked";
    EXPECT_NE(questions[0].find("3학년 끝반: 이 화면 7, 저장된 값 9"), AnsiString::npos) << questions[0];
    if (c.Again[0]) {
        EXPECT_NE(questions[1].find(c.Again), AnsiString::npos) << questions[1];
        if (c.ThreeEnd < 0) {
            EXPECT_EQ(questions[1].find("3학년"), AnsiString::npos) << "answered already";
        }
    }
    if (!c.Close) {
        EXPECT_EQ(MessageTexts().back() == "저장이 완료되었습니다.", !cancelled);
    }

    EXPECT_EQ(Field(school::THREEEND), c.ThreeEndAfter);
    EXPECT_EQ(Field(school::ONEEND), c.OneEndAfter);
    const int port = c.Port >= 0 ? c.Port : 0;
    EXPECT_EQ(Field(school::RPORT), IntToStr(port + 1)) << "the colleague's port stays";
    if (!c.Close) {
        EXPECT_EQ(ReaderSet("Port"), IntToStr(port)) << "the colleague's port stays";
    }
    if (!c.Close && !cancelled) {
        // The form shows the files, so its next save undoes nothing either.
        EXPECT_EQ(a->ComboBox7->ItemIndex(), port);
        EXPECT_EQ(a->CSpinEdit3->Value(), StrToInt(c.ThreeEndAfter));
        dialogs->Calls.clear();
        ClickControl(a->SpeedButton2);
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장이 완료되었습니다."});
        EXPECT_EQ(ReaderSet("Port"), IntToStr(port));
        EXPECT_EQ(Field(school::THREEEND), c.ThreeEndAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colleagues, SchoolSaveWhileAsked,
    ::testing::Values(
        // Only the port changes meanwhile: the answer decides grade 3, the port stays 3.
        TWhileAskedCase{"PortInThisProgramThenYes", false, false, -1, -1, 3, {IDYES}, "", "7", "4"},
        TWhileAskedCase{"PortInThisProgramThenNo", false, false, -1, -1, 3, {IDNO}, "", "9", "4"},
        TWhileAskedCase{"PortInAnotherCopyThenYes", true, false, -1, -1, 3, {IDYES}, "", "7", "4"},
        TWhileAskedCase{"PortInAnotherCopyThenNo", true, false, -1, -1, 3, {IDNO}, "", "9", "4"},
        TWhileAskedCase{"PortWhileClosingThenYes", true, true, -1, -1, 3, {IDYES}, "", "7", "4"},
        // Grade 3 changes again: the first answer was about 9, not 6.
        TWhileAskedCase{"SameValueAgainThenYesYes", false, false, 6, -1, 2, {IDYES, IDYES},
                        "3학년 끝반: 이 화면 7, 저장된 값 6", "7", "4"},
        TWhileAskedCase{"SameValueAgainThenYesNo", true, false, 6, -1, -1, {IDYES, IDNO},
                        "3학년 끝반: 이 화면 7, 저장된 값 6", "6", "4"},
        TWhileAskedCase{"SameValueAgainThenNoCancel", true, false, 6, -1, -1, {IDNO, IDCANCEL},
                        "3학년 끝반: 이 화면 7, 저장된 값 6", "6", "3"},
        TWhileAskedCase{"SameValueAgainWhileClosingThenYesNo", false, true, 6, -1, -1, {IDYES, IDNO},
                        "3학년 끝반: 이 화면 7, 저장된 값 6", "6", "4"},
        // Grade 1, which only this form had changed, now changed there too.
        TWhileAskedCase{"NewValueBothChangedThenYesNo", true, false, -1, 5, 3, {IDYES, IDNO},
                        "1학년 끝반: 이 화면 4, 저장된 값 5", "7", "5"}),
    [](const auto& info) { return std::string(info.param.Label); });

// Closing asks the same; "취소" keeps the form open with its values.
TEST_F(SchoolColleague, ClosingAsksAboutAValueBothChanged) {
    TschoolForm1 *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenBoth(a, b));
    ASSERT_EQ(ColleagueSaves(b, false, [](TschoolForm1* f) { f->CSpinEdit2->SetValue(8); }),
              std::vector<AnsiString>{"저장이 완료되었습니다."});
    dialogs->Calls.clear();
    a->CSpinEdit2->SetValue(5);
    dialogs->QueueAnswer(IDCANCEL);
    EXPECT_FALSE(CloseWithButton(a, false)) << "the form stays";
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_NE(dialogs->Calls[0].Text.find("2학년 끝반: 이 화면 5, 저장된 값 8"), AnsiString::npos);
    EXPECT_EQ(Field(school::TWOEND), "8");
    EXPECT_EQ(a->CSpinEdit2->Value(), 5);

    dialogs->QueueAnswer(IDYES);
    EXPECT_TRUE(CloseWithButton(a));
    EXPECT_EQ(Field(school::TWOEND), "5");
}

}  // namespace
}  // namespace schooltest
