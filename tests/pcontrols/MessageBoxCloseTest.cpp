// The close box of a message box: offered only where a button answers as closing would (a
// cancel button, or OK alone); a box without one draws its title bar with the close box
// disabled, and the window manager is told of no close.
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"

namespace {

using MessageBoxClose = ControlsTest;

TEST_F(MessageBoxClose, OnlyABoxThatCanBeCancelledOffersItsCloseBox) {
    struct Case {
        const char* name;
        unsigned flags;
        bool closeBox;
        int closeAnswer;  // what closing it answers; 0: it stays open
    } cases[] = {
        {"OK", MB_OK, true, IDOK},
        {"OK and cancel", MB_OKCANCEL, true, IDCANCEL},
        {"yes, no and cancel", MB_YESNOCANCEL, true, IDCANCEL},
        {"yes and no", MB_YESNO | MB_ICONQUESTION, false, 0},
        {"abort, retry and ignore", MB_ABORTRETRYIGNORE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qtdrv::TWindowLook look;
        bool seen = false, closed = false, answered = false;
        std::vector<AnsiString> buttons;
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            seen = qtdrv::OpenMessageBoxLook(look);
            buttons = qtdrv::OpenMessageBoxButtons();
            closed = qtdrv::CloseOpenMessageBox();
            if (!closed && !buttons.empty()) answered = qtdrv::AnswerOpenMessageBox(buttons.back());
        };
        TQtDialogService service;
        const int answer = service.MessageBox("종료하시겠습니까?", "reveded", c.flags);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(look.title) << "a title bar shows the caption";
        EXPECT_EQ(look.close, c.closeBox) << "the window manager's close box";
        EXPECT_EQ(look.drawn, !c.closeBox) << "the box draws its title bar with the close box disabled";
        EXPECT_FALSE(look.minimize || look.maximize || look.sizeable);
        EXPECT_EQ(closed, c.closeAnswer != 0);
        if (c.closeAnswer) {
            EXPECT_EQ(answer, c.closeAnswer);
        } else {
            ASSERT_TRUE(answered) << "the box stayed open for its buttons";
            EXPECT_EQ(answer, (c.flags & 0xF) == MB_YESNO ? IDNO : IDIGNORE);
        }
    }
}

}  // namespace
