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
