// A message box whose text is longer than the screen is tall: the box stays on the screen with
// its title bar and its buttons, the text scrolls, and a click on 확인 answers it.
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"

namespace {

using MessageBoxFit = ControlsTest;

bool Inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right && inner.Bottom <= outer.Bottom;
}

AnsiString Paragraphs(int count, int words) {
    AnsiString text;
    for (int p = 0; p < count; ++p) {
        if (p) text += "\n\n";
        text += "\"/home/teacher/2014data/03-2-05.dbf\" 파일 " + IntToStr(p) + ":";
        for (int w = 0; w < words; ++w) text += " 기록을";
    }
    return text;
}

TEST_F(MessageBoxFit, ABoxOfAnyLengthKeepsItsCaptionAndButtonsOnTheScreen) {
    const struct {
        const char* Name;
        AnsiString Text;
    } cases[] = {
        {"a short text", "저장이 완료되었습니다."},
        {"1,000 paragraphs", Paragraphs(1000, 40)},
        {"one paragraph of 10,000 words", Paragraphs(1, 10000)},
        {"2,000 short lines", Paragraphs(2000, 0)},
    };
    const TRect screen = Screen->WorkAreaRect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRect box {}, ok {};
        bool shown = false, found = false, clickable = false, closed = false;
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            shown = qtdrv::OpenMessageBoxRect(box);
            found = qtdrv::OpenMessageBoxButtonRect("확인", ok, clickable);
            if (!shown || !found) {
                qtdrv::CloseOpenMessageBox();
                return;
            }
            // A click on the middle of 확인, as the hand makes it.
            const int x = (ok.Left + ok.Right) / 2 - box.Left, y = (ok.Top + ok.Bottom) / 2 - box.Top;
            qtdrv::OpenMessageBoxMouse(0, x, y);
            qtdrv::OpenMessageBoxMouse(1, x, y);
            qtdrv::OpenMessageBoxMouse(2, x, y);
            closed = qtdrv::OpenMessageBoxButtons().empty();
            if (!closed) qtdrv::CloseOpenMessageBox();
        };
        TQtDialogService service;
        const int answer = service.MessageBox(c.Text, "끝나지 않은 저장", MB_OK | MB_ICONWARNING);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(found);
        EXPECT_TRUE(Inside(box, screen)) << "box " << box.Left << "," << box.Top << " - " << box.Right << ","
                                         << box.Bottom << " on " << screen.Right << "x" << screen.Bottom;
        // The caption band at the box's top, and the button, lie on the screen.
        EXPECT_GE(box.Top, screen.Top);
        EXPECT_TRUE(Inside(ok, screen)) << "확인 at " << ok.Left << "," << ok.Top << " - " << ok.Right << "," << ok.Bottom;
        EXPECT_TRUE(Inside(ok, box));
        EXPECT_TRUE(clickable);
        EXPECT_TRUE(closed) << "a click on 확인 did not answer the box";
        EXPECT_EQ(answer, IDOK);
    }
}

}  // namespace
