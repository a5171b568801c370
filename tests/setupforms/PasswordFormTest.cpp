// The password form: setting, changing and removing the password, and what it refuses.
#include "app/pwdchgunit.h"
#include "app/databaseconectunit.h"
#include "platform/rtl/Cp949.h"
#include "tests/support/SetupFixture.h"

namespace setuptest {
namespace {

using PasswordForm = SetupFormsTest;

// Shared by two paths that must show the same text: the save with differing passwords and Enter in
// the confirmation box.
const char* const Mismatch = "새 암호와 확인된 암호가 일치하지 않습니다.암호를 다시 입력하십시오.";

// Types the four boxes as a user does: Enter after each password, a key in the last box.
void Fill(Tpwdchgform* f, const AnsiString& pwd1, const AnsiString& pwd2, const AnsiString& name,
          const AnsiString& explain) {
    f->ed_pwd1->SetText(pwd1);
    // This Enter has to come before the rest is filled: the three other boxes are disabled until
    // the first password is confirmed with it.
    PressKey(f->ed_pwd1, VK_RETURN);
    // No Enter follows here. It would compare the two passwords at once and empty a wrong
    // confirmation, so the mismatch case would not reach the save with "abd" still in the box.
    f->ed_pwd2->SetText(pwd2);
    f->ed_username->SetText(name);
    // The last character is typed (an empty box gets a Backspace): typing reaches the text.
    const std::size_t last = explain.empty() ? 0 : cp949::CharStart(explain, explain.size() - 1);
    // Cutting at the start of the last character keeps a two-byte one whole: "교무" is 4 bytes, so
    // last is 2, "교" is set and both bytes of "무" are typed. SetText alone leaves the save button
    // disabled; the key enables it.
    f->ed_userexplain->SetText(explain.substr(0, last));
    if (explain.empty()) TypeChar(f->ed_userexplain, 0x08);
    for (char ch : explain.substr(last)) TypeChar(f->ed_userexplain, ch);
}

// Whether a fresh log-in dialog asks for a password.
bool LogInAsksForPassword() {
    auto* logIn = new Tdatabaseconectform(Application);
    // Nothing here shows the dialog; whether its password box is visible once AfterConstruction
    // has run is the answer.
    logIn->AfterConstruction();
    const bool asks = logIn->Edit1->Visible();
    delete logIn;
    return asks;
}

// The three stages share one settings file and build on each other: the password set first is the
// one changed, and the changed one is removed. The log-in is asked before the first stage, after
// it and at the end.
TEST_F(PasswordForm, SetChangeAndRemoveThePassword) {
    Start();
    EXPECT_FALSE(LogInAsksForPassword());

    // Set: the stored form of abc is pqr.
    auto* f = Open<Tpwdchgform>();
    EXPECT_EQ(f->Caption(), "사용자 암호 변경 작업");
    EXPECT_EQ(f->FormStyle(), fsMDIChild);
    f->ed_pwd1->SetText("ABC");
    EXPECT_EQ(f->ed_pwd1->Text(), "abc") << "letters turn lower case";
    PressKey(f->ed_pwd1, VK_RETURN);
    f->ed_pwd2->SetText("abc");
    PressKey(f->ed_pwd2, VK_RETURN);
    f->ed_username->SetText("홍길동");
    f->ed_userexplain->SetText("교무");
    EXPECT_FALSE(f->SpeedButton1->Enabled());
    // The loop goes by bytes, so the two bytes of "부" arrive as two key events and must join into
    // one character, as the stored "교무부" shows.
    for (char ch : AnsiString("부")) TypeChar(f->ed_userexplain, ch);
    EXPECT_TRUE(f->SpeedButton1->Enabled()) << "a key in the last box enables 저장";
    // The answer is queued before the key, because the question is asked and answered while the
    // key is being handled.
    dialogs->QueueAnswer(IDOK);
    PressKey(f->ed_userexplain, VK_RETURN);  // Enter there saves
    // Calls has not been cleared since the start, so a count of one also shows that Enter on the
    // matching confirmation raised no message.
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "암호가 변경되었습니다");
    EXPECT_EQ(dialogs->Calls[0].Caption, "저장");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(Setting("PWD", "pwd"), "pqr");
    EXPECT_EQ(Setting("PWD", "username"), "홍길동");
    EXPECT_EQ(Setting("PWD", "userexplain"), "교무부");
    EXPECT_TRUE(Freed(f));
    EXPECT_TRUE(LogInAsksForPassword());

    // Change, saved with the button this time.
    f = Open<Tpwdchgform>();
    Fill(f, "k2m9", "k2m9", "김교사", "성적담당");
    dialogs->QueueAnswer(IDOK);
    formstest::ClickControl(f->SpeedButton1);
    // Compared after decoding, so this stage checks that the password survives the round trip; the
    // stored form itself is pinned by "pqr" above.
    EXPECT_EQ(DecodePassword(Setting("PWD", "pwd")), "k2m9");
    EXPECT_EQ(Setting("PWD", "username"), "김교사");
    EXPECT_TRUE(Freed(f));

    // Remove, with empty name boxes: the log-in asks nothing any more.
    f = Open<Tpwdchgform>();
    dialogs->Calls.clear();
    formstest::ClickControl(f->SeSkinButton1);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "암호 사용 안함 확인~!");
    EXPECT_EQ(dialogs->Calls[0].Caption, "저장");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    // Removal keeps the key and empties its value, so the log-in has to treat an empty password
    // like a missing one.
    EXPECT_TRUE(HasSetting("PWD", "pwd"));
    EXPECT_EQ(Setting("PWD", "pwd"), "");
    EXPECT_EQ(Setting("PWD", "username"), "");
    EXPECT_EQ(Setting("PWD", "userexplain"), "");
    EXPECT_TRUE(Freed(f));
    EXPECT_FALSE(LogInAsksForPassword());
}

// A save that is refused writes nothing and leaves the form open with the focus on the box
// to fix.
struct TRefusal {
    const char* Name;
    const char* Pwd1;
    const char* Pwd2;
    const char* User;
    const char* Explain;
    int Answer;
    const char* Message;  // after the question; nullptr: none
    // Read only when there is a message, which is why the cancel case can leave this and Focus
    // null.
    const char* Caption;
    const char* Focus;    // the box with the focus afterwards
};

// The cases run on one settings file with no reset between them, so a case that wrote a password
// or name would also fail the checks of those after it.
TEST_F(PasswordForm, SavesThatAreRefusedWriteNothing) {
    Start();
    // "비밀": the second byte of 비 is 0xF1, which the stored form would turn into the end.
    const TRefusal cases[] = {
        {"cancel", "abc", "abc", "홍길동", "교무", IDCANCEL, nullptr, nullptr, nullptr},
        {"no confirmation", "abc", "", "홍길동", "교무", IDOK, "사용자 암호를 입력하세요", "저장에러", "ed_pwd2"},
        {"no name", "abc", "abc", "", "교무", IDOK, "사용자 이름을 입력하세요", "저장에러", "ed_username"},
        {"no description", "abc", "abc", "홍길동", "", IDOK, "사용자 설명을 입력하세요", "저장에러", "ed_userexplain"},
        {"mismatch", "abc", "abd", "홍길동", "교무", IDOK, Mismatch, "암호 불일치!", "ed_pwd2"},
        {"unstorable", "비밀", "비밀", "홍길동", "교무", IDOK, "", "저장에러", "ed_pwd1"},
    };
    for (const TRefusal& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* f = Open<Tpwdchgform>();
        Fill(f, c.Pwd1, c.Pwd2, c.User, c.Explain);
        // Makes sure the box took the text unchanged, so that the refusal below comes from the
        // intended input.
        ASSERT_EQ(f->ed_pwd2->Text(), c.Pwd2);
        dialogs->Calls.clear();
        dialogs->QueueAnswer(c.Answer);
        formstest::ClickControl(f->SpeedButton1);

        // A message given without characters means that the text comes from CheckPasswordInput, so
        // the test follows its wording instead of repeating it.
        const AnsiString expected = c.Message && !*c.Message ? CheckPasswordInput(c.Pwd2) : AnsiString(c.Message ? c.Message : "");
        // The question comes first and the refusal second; a cancelled question ends the save
        // after one box.
        ASSERT_EQ(dialogs->Calls.size(), c.Message ? 2u : 1u);
        if (c.Message) {
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(dialogs->Calls[1].Text, expected);
            EXPECT_EQ(dialogs->Calls[1].Caption, c.Caption);
            EXPECT_EQ(dialogs->Calls[1].Flags, unsigned(MB_OK | MB_ICONSTOP));
            EXPECT_EQ(f->ActiveControl()->Name(), c.Focus);
        }
        EXPECT_FALSE(HasSetting("PWD", "pwd"));
        EXPECT_FALSE(HasSetting("PWD", "username"));
        // Pending messages run first, so a form that was to be freed a little later would be gone
        // before the lookup.
        Application->ProcessMessages();
        EXPECT_EQ(Application->FindComponent(f->Name()), f) << "the form stays open";
        // The refused save left the form open, so it is deleted by hand before the next case opens
        // its own.
        delete f;
    }
}

TEST_F(PasswordForm, TheConfirmationIsComparedWhenEnterIsPressedInIt) {
    Start();
    auto* f = Open<Tpwdchgform>();
    f->ed_pwd1->SetText("abc");
    PressKey(f->ed_pwd1, VK_RETURN);
    f->ed_pwd2->SetText("abx");
    PressKey(f->ed_pwd2, VK_RETURN);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, Mismatch);
    EXPECT_EQ(dialogs->Calls[0].Caption, "암호 불일치!");
    EXPECT_EQ(f->ed_pwd2->Text(), "") << "only the confirmation is emptied";
    EXPECT_EQ(f->ed_pwd1->Text(), "abc");
    EXPECT_EQ(f->ActiveControl(), f->ed_pwd2);

    f->ed_pwd2->SetText("abc");
    PressKey(f->ed_pwd2, VK_RETURN);
    // Still the one message from the mismatch: a matching confirmation adds none.
    EXPECT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(f->ActiveControl(), f->ed_username) << "Enter moves on in tab order";
}

TEST_F(PasswordForm, TheOtherBoxesWaitWhileTheNewPasswordIsTyped) {
    Start();
    // Shown beforehand, so that hiding it on activation and bringing it back on closing can both
    // be seen.
    main->Webpanel->SetVisible(true);
    auto* f = Open<Tpwdchgform>();
    f->FormActivate(f);
    EXPECT_FALSE(main->Webpanel->Visible()) << "the active form hides the web panel";
    EXPECT_EQ(f->ActiveControl(), f->ed_pwd1);
    for (TEdit* e : {f->ed_pwd2, f->ed_username, f->ed_userexplain}) {
        EXPECT_FALSE(e->Enabled()) << e->Name();
        EXPECT_EQ(e->Color(), clBtnFace);
    }
    EXPECT_FALSE(f->SpeedButton1->Enabled());

    f->ed_pwd1->SetText("abc");
    PressKey(f->ed_pwd1, VK_RETURN);
    EXPECT_EQ(f->ActiveControl(), f->ed_pwd2);
    for (TEdit* e : {f->ed_pwd2, f->ed_username, f->ed_userexplain}) {
        EXPECT_TRUE(e->Enabled()) << e->Name();
        EXPECT_EQ(e->Color(), clWindow);
    }
    // Moving the focus back is enough to disable the others; no text has to change.
    f->ed_pwd1->SetFocus();
    EXPECT_FALSE(f->ed_username->Enabled()) << "back in the first box, the others wait again";

    formstest::ClickControl(f->SpeedButton2);  // 닫기
    EXPECT_TRUE(main->Webpanel->Visible());
    EXPECT_TRUE(Freed(f));
}

}  // namespace
}  // namespace setuptest
