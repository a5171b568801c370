// A message box for a long text: it fits the screen it opens on, the text scrolls inside it
// where its lines need more room, and it answers as a message box of its buttons.
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using ScrolledMessageBox_ = ControlsTest;

AnsiString Lines(int count, const char* first) {
    AnsiString text = first;
    for (int i = 1; i <= count; ++i) text += Format("\r\n%d반 %d번: 1000", i % 30 + 1, i % 80 + 1);
    return text;
}

TEST_F(ScrolledMessageBox_, TheBoxFitsTheScreenAndItsTextScrollsWhereItIsLong) {
    const struct {
        const char* name;
        AnsiString text;
        unsigned flags;
        const char* press;  // the button that answers
        int answer;
        bool scrolls;
    } cases[] = {
        {"three lines", Lines(2, "저장하지 못한 값이 있습니다."), MB_OK | MB_ICONWARNING, "", IDOK, false},
        {"four hundred lines", Lines(400, "저장하지 못한 값이 있습니다."), MB_OK | MB_ICONWARNING, "", IDOK, true},
        {"a long list asking", Lines(400, "계속하시겠습니까?"), MB_YESNO | MB_ICONQUESTION, "아니오(&N)", IDNO, true},
    };
    const TRect screen = Screen->WorkAreaRect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQtDialogService qt;
        IDialogService* previous = SetDialogService(&qt);
        bool seen = false, scrolls = false;
        AnsiString shownText;
        TRect box{}, field{};
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            seen = qtdrv::OpenMessageBoxScrolledText(shownText, field, scrolls) && qtdrv::OpenMessageBoxRect(box);
            if (*c.press) qtdrv::AnswerOpenMessageBox(c.press);
            else qtdrv::TypeIntoOpenMessageBox(qtdrv::Key_Return, "");
        };
        const int answer = ScrolledMessageBox(c.text, "사용자 확인", c.flags);
        SetDialogService(previous);
        ASSERT_TRUE(seen);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(scrolls, c.scrolls);
        AnsiString plain = c.text;
        for (std::size_t at = plain.find('\r'); at != AnsiString::npos; at = plain.find('\r')) plain.erase(at, 1);
        EXPECT_EQ(shownText, plain);
        EXPECT_GE(box.Left, screen.Left);
        EXPECT_GE(box.Top, screen.Top);
        EXPECT_LE(box.Right, screen.Right);
        EXPECT_LE(box.Bottom, screen.Bottom);
        // The field shows several lines at least, and is as wide as its lines.
        EXPECT_GE(field.Height(), 40);
        EXPECT_GE(field.Width(), 120);
    }
}

// A service of its own (the tests' scripted one) gets the text as its message box.
TEST_F(ScrolledMessageBox_, AnotherServiceGetsItAsAMessageBox) {
    zvtest::TScriptedDialogs dialogs;
    dialogs.QueueAnswer(IDNO);
    EXPECT_EQ(ScrolledMessageBox("a\r\nb", "사용자 확인", MB_YESNO), IDNO);
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "a\r\nb");
    EXPECT_EQ(dialogs.Calls[0].Caption, "사용자 확인");
    EXPECT_EQ(dialogs.Calls[0].Flags, unsigned(MB_YESNO));
}

}  // namespace
