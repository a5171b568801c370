// A message box of a long list (the imports name every value they left out): it fits the
// screen it opens on, its text whole and scrolling where its lines need more room, and it
// answers as a message box of its buttons.
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using LongMessageBox = ControlsTest;

AnsiString Lines(int count, const char* first) {
    AnsiString text = first;
    for (int i = 1; i <= count; ++i) text += Format("\r\n%d반 %d번: 1000", i % 30 + 1, i % 80 + 1);
    return text;
}

TEST_F(LongMessageBox, TheBoxFitsTheScreenAndItsTextScrollsWhereItIsLong) {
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
            seen = qtdrv::OpenMessageBoxText(shownText, field, scrolls) && qtdrv::OpenMessageBoxRect(box);
            if (*c.press) qtdrv::AnswerOpenMessageBox(c.press);
            else qtdrv::TypeIntoOpenMessageBox(qtdrv::Key_Return, "");
        };
        const int answer = Dialogs().MessageBox(c.text, "사용자 확인", c.flags);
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
        // The text shows several lines at least, and is as wide as its lines.
        EXPECT_GE(field.Height(), 40);
        EXPECT_GE(field.Width(), 80);
    }
}

}  // namespace
