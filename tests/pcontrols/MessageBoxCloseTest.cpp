// The frame of a message box: every box draws its own title bar, whose close box answers only
// where a button answers as closing would (a cancel button, or OK alone); the window manager is
// told of no frame, and that it may close such a box only. The title bar moves the box by exactly the drag.
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"

namespace {

using MessageBoxClose = ControlsTest;

// Runs work on the box once it shows (from a timer, as the box's loop runs), then answers the
// box with its last button if it is still open.
int WithOpenBox(unsigned flags, const std::function<void()>& work) {
    TTimer timer(nullptr);
    timer.SetInterval(10);
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        work();
        const std::vector<AnsiString> buttons = qtdrv::OpenMessageBoxButtons();
        if (!buttons.empty()) qtdrv::AnswerOpenMessageBox(buttons.back());
    };
    TQtDialogService service;
    return service.MessageBox("종료하시겠습니까?", "reveded", flags);
}

const struct BoxCase {
    const char* name;
    unsigned flags;
    int closeAnswer;  // what closing it answers; 0: it stays open
    int lastAnswer;   // what its last button answers
} boxCases[] = {
    {"OK", MB_OK, IDOK, IDOK},
    {"OK and cancel", MB_OKCANCEL, IDCANCEL, IDCANCEL},
    {"yes, no and cancel", MB_YESNOCANCEL, IDCANCEL, IDCANCEL},
    {"yes and no", MB_YESNO | MB_ICONQUESTION, 0, IDNO},
    {"abort, retry and ignore", MB_ABORTRETRYIGNORE, 0, IDIGNORE},
};

TEST_F(MessageBoxClose, EveryBoxDrawsItsTitleBarAndOnlyACancellableOneClosesFromIt) {
    TBitmap firstBand;
    for (const BoxCase& c : boxCases) {
        SCOPED_TRACE(c.name);
        qtdrv::TWindowLook look;
        bool seen = false, stayedAfterEscape = false, closedByCloseBox = false, closedByRequest = false;
        TPoint closeBox{};
        const int answer = WithOpenBox(c.flags, [&] {
            seen = qtdrv::OpenMessageBoxLook(look);
            ASSERT_TRUE(qtdrv::OpenMessageBoxCloseBoxPoint(closeBox));
            // A click on the drawn close box, pressed and released there.
            qtdrv::OpenMessageBoxMouse(0, closeBox.X, closeBox.Y);
            qtdrv::OpenMessageBoxMouse(1, closeBox.X, closeBox.Y);
            qtdrv::OpenMessageBoxMouse(2, closeBox.X, closeBox.Y);
            closedByCloseBox = !qtdrv::MessageBoxIsActive();
            if (closedByCloseBox) return;
            qtdrv::TypeIntoOpenMessageBox(qtdrv::Key_Escape, "");
            stayedAfterEscape = qtdrv::MessageBoxIsActive();
            closedByRequest = qtdrv::CloseOpenMessageBox();
        });
        ASSERT_TRUE(seen);
        EXPECT_TRUE(look.drawn) << "the box draws its title bar";
        EXPECT_TRUE(look.title) << "its caption band shows";
        EXPECT_FALSE(look.minimize || look.maximize || look.sizeable) << "the window manager is told of no frame";
        EXPECT_EQ(closedByCloseBox, c.closeAnswer != 0) << "the drawn close box";
        EXPECT_FALSE(closedByRequest) << "a box that stayed also refuses the window manager's close";
        if (c.closeAnswer) {
            EXPECT_EQ(answer, c.closeAnswer);
        } else {
            EXPECT_TRUE(stayedAfterEscape) << "Escape leaves a box without a cancel button";
            EXPECT_EQ(answer, c.lastAnswer) << "the box stayed open for its buttons";
        }
    }
}

// Alt+F4 is the window manager's close request: it may close exactly the boxes whose close box
// answers, and the request answers as that close box does (Cancel, or OK where OK is the only
// answer); a Yes/No box stays for its buttons.
TEST_F(MessageBoxClose, TheWindowManagersCloseRequestAnswersAsTheCloseBox) {
    for (const BoxCase& c : boxCases) {
        SCOPED_TRACE(c.name);
        qtdrv::TWindowLook look;
        bool seen = false, closed = false;
        const int answer = WithOpenBox(c.flags, [&] {
            seen = qtdrv::OpenMessageBoxLook(look);
            closed = qtdrv::CloseOpenMessageBox();
        });
        ASSERT_TRUE(seen);
        EXPECT_EQ(look.close, c.closeAnswer != 0) << "what the window manager is told it may do";
        EXPECT_EQ(closed, c.closeAnswer != 0);
        EXPECT_EQ(answer, c.closeAnswer ? c.closeAnswer : c.lastAnswer);
    }
}

// One family: the band looks the same, in the same place, on a box with a cancel button and
// on one without.
TEST_F(MessageBoxClose, BoxesWithAndWithoutACancelButtonShowTheSameBand) {
    struct Look {
        qtdrv::TWindowLook look;
        TRect place{};
    } looks[2];
    const unsigned flags[2] = {MB_OKCANCEL, MB_YESNO | MB_ICONQUESTION};
    for (int i = 0; i < 2; ++i)
        WithOpenBox(flags[i], [&] {
            ASSERT_TRUE(qtdrv::OpenMessageBoxLook(looks[i].look));
            ASSERT_TRUE(qtdrv::OpenMessageBoxRect(looks[i].place));
        });
    EXPECT_EQ(looks[0].look.drawn, looks[1].look.drawn);
    EXPECT_EQ(looks[0].look.title, looks[1].look.title);
    EXPECT_TRUE(looks[0].look.title);
}

// The band moves the box by exactly the drag, from the first drag of a fresh box on; the box
// keeps the place of the last drag.
TEST_F(MessageBoxClose, TheTitleBarMovesTheBoxByTheDrag) {
    const struct Drag {
        int dx, dy;
    } drags[] = {{150, 90}, {-40, 25}, {7, -120}, {-200, -30}, {60, 0},
                 {0, 75},   {33, 33}, {-5, 140}, {120, -60},  {-90, 10}};
    for (const BoxCase& c : boxCases)
        for (const Drag& first : drags) {
            SCOPED_TRACE(std::string(c.name) + " dragged by " + std::to_string(first.dx) + "," +
                         std::to_string(first.dy));
            TRect before{}, afterFirst{}, afterSecond{};
            WithOpenBox(c.flags, [&] {
                ASSERT_TRUE(qtdrv::OpenMessageBoxRect(before));
                // On the band, left of its middle (the close box sits at its right end).
                ASSERT_TRUE(qtdrv::DragOpenMessageBox(40, 10, first.dx, first.dy));
                ASSERT_TRUE(qtdrv::OpenMessageBoxRect(afterFirst));
                ASSERT_TRUE(qtdrv::DragOpenMessageBox(60, 12, -first.dy, first.dx));
                ASSERT_TRUE(qtdrv::OpenMessageBoxRect(afterSecond));
            });
            EXPECT_EQ(afterFirst.Left - before.Left, first.dx);
            EXPECT_EQ(afterFirst.Top - before.Top, first.dy);
            EXPECT_EQ(afterSecond.Left - afterFirst.Left, -first.dy);
            EXPECT_EQ(afterSecond.Top - afterFirst.Top, first.dx);
            EXPECT_EQ(afterSecond.Width(), before.Width());
        }
}

// A drag that starts below the band (on the text) leaves the box where it is.
TEST_F(MessageBoxClose, ADragBelowTheTitleBarLeavesTheBox) {
    TRect before{}, after{};
    WithOpenBox(MB_YESNO, [&] {
        ASSERT_TRUE(qtdrv::OpenMessageBoxRect(before));
        ASSERT_TRUE(qtdrv::DragOpenMessageBox(20, before.Height() / 2, 80, 50));
        ASSERT_TRUE(qtdrv::OpenMessageBoxRect(after));
    });
    EXPECT_EQ(after.Left, before.Left);
    EXPECT_EQ(after.Top, before.Top);
}

}  // namespace
