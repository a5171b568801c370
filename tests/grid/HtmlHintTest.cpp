// The mini-HTML hint window: its size from the measured text, wrapping and the screen edges.
#include <gtest/gtest.h>

#include "grid/DarAvod.h"
#include "grid/DarAvod_hint.h"
#include "platform/controls/Forms.h"

namespace {

// Each test gets its own window, made without an owner, so a size or position left by one test
// cannot reach the next.
struct HintTest : ::testing::Test {
    void SetUp() override {
        InitForms();
        hint = std::make_unique<THTMLHintWindow>(nullptr);
        // The canvas must carry the window's font before "gh" is measured, since the tests compare
        // gh with line heights the window works out for itself.
        hint->Canvas()->SetFont(hint->Font());
        gh = hint->Canvas()->TextHeight("gh");
    }
    void TearDown() override { hint.reset(); }
    std::unique_ptr<THTMLHintWindow> hint;
    int gh = 0;
};

// Each word ends in a space, which gives the text places to wrap: Words(2) is "word0 word1 ".
AnsiString Words(int n) {
    AnsiString s;
    for (int i = 0; i < n; ++i) s += "word" + IntToStr(i) + " ";
    return s;
}

}  // namespace

TEST_F(HintTest, SizeFollowsTheMeasuredText) {
    const int sw = Screen->Width(), sh = Screen->Height();
    struct Case { AnsiString text; int left, top; };
    const Case cases[] = {
        {"", 10, 10},                        // one line of "gh"
        {"<B>bold</B> hint", 10, 10},
        {"two<BR>lines", 10, 10},
        {Words(200), 0, 0},                  // wraps at 1008 pixels
    };
    for (const Case& k : cases) {
        hint->ActivateHint(Rect(k.left, k.top, k.left + 5, k.top + 5), k.text);
        // The window is the measured text plus a fixed margin, 16 pixels across and 4 down, so a
        // text 100 pixels wide needs a window of 116.
        EXPECT_EQ(hint->Width(), hint->HintTextWidth + 16) << k.text;
        EXPECT_EQ(hint->Height(), hint->HintTextHeight + 4) << k.text;
        EXPECT_LE(hint->HintTextWidth, 1008) << k.text;
        // CalcHintRect answers with the bare text size at the origin, without the margins. It is
        // given the same 1008 wrap width, so both ways of measuring must agree.
        const TRect calc = hint->CalcHintRect(1008, k.text, nullptr);
        EXPECT_EQ(calc, Rect(0, 0, hint->HintTextWidth, hint->HintTextHeight)) << k.text;
        // The requested corner is promised just for a window smaller than the screen, so a small
        // test display skips this check for the long text.
        if (hint->Width() < sw && hint->Height() < sh) {
            EXPECT_EQ(hint->Left(), k.left);
            EXPECT_EQ(hint->Top(), k.top);
        }
    }
    hint->ActivateHint(Rect(0, 0, 5, 5), "");
    EXPECT_EQ(hint->Height(), gh + 4);
    hint->ActivateHint(Rect(0, 0, 5, 5), "two<BR>lines");
    EXPECT_EQ(hint->HintTextHeight, 2 * gh);
    hint->ActivateHint(Rect(0, 0, 5, 5), Words(200));
    EXPECT_GT(hint->HintTextWidth, 900);  // lines filled up to the wrap
    EXPECT_GT(hint->HintTextHeight, 2 * gh);
}

TEST_F(HintTest, KeptInsideTheScreenWhenItFits) {
    const int sw = Screen->Width(), sh = Screen->Height();
    // The requested corner leaves 10 by 5 pixels, too little for the hint, so the window moves
    // back until a gap of 2 pixels remains. With a screen 1024 wide and a window of 150, Left
    // becomes 872.
    hint->ActivateHint(Rect(sw - 10, sh - 5, sw, sh), "a hint near the corner");
    EXPECT_EQ(hint->Left() + hint->Width(), sw - 2);
    EXPECT_EQ(hint->Top() + hint->Height(), sh - 2);
    EXPECT_EQ(hint->Width(), hint->HintTextWidth + 16);

    // Wider than the screen: left where it was asked for.
    AnsiString wide(200, 'W');
    // The 200 letters have no space to wrap at, so the line stays in one piece.
    hint->ActivateHint(Rect(30, 10, 40, 20), wide);
    ASSERT_GT(hint->Width(), sw);
    EXPECT_EQ(hint->Left(), 30);
}

TEST_F(HintTest, PaintsFrameAndText) {
    hint->ActivateHint(Rect(0, 0, 5, 5), "<FONT color=\"clRed\">MMMM</FONT>");
    TBitmap bmp(hint->Width(), hint->Height(), pf24bit);
    hint->PaintTo(bmp.Canvas(), 0, 0);
    // Both sides of each comparison go through ColorToRGB because system colours such as clInfoBk
    // are indexes, not RGB values.
    auto at = [&](int x, int y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); };
    EXPECT_EQ(at(0, 0), ColorToRGB(cl3DLight));
    EXPECT_EQ(at(hint->Width() - 1, hint->Height() - 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(at(2, 2), ColorToRGB(clInfoBk));
    int red = 0;
    for (int y = 0; y < hint->Height(); ++y)
        for (int x = 0; x < hint->Width(); ++x) {
            const COLORREF c = at(x, y);
            // Bounds are used instead of exact red because smoothed glyph edges blend with the
            // background. A full red pixel (255, 0, 0) counts as 1.
            red += GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90;
        }
    EXPECT_GT(red, 0);
}

TEST(GridHints, TheSwitchSetsTheApplicationsHintWindowClass) {
    InitForms();
    ZIzeDavudaVeda grid(nullptr);
    ASSERT_NE(grid.HTMLHintWindow(), nullptr);  // the grid's own, made with it
    const THintWindowClass keep = Application->HintWindowClass;
    const bool shown = Application->ShowHint();
    // Going back to true after false shows that the switch works in both directions and more than
    // once.
    for (bool html : {true, false, true}) {
        grid.SetUseHTMLHints(html);
        EXPECT_EQ(grid.UseHTMLHints(), html);
        std::unique_ptr<THintWindow> w(Application->HintWindowClass(nullptr));
        EXPECT_EQ(w->ClassName(), html ? "THTMLHintWindow" : "THintWindow");
        EXPECT_EQ(Application->ShowHint(), shown);  // hints stay as they were
        EXPECT_EQ(Application->HintWindow(), nullptr);  // the old window is gone
    }
    // The switch goes off before the saved class is put back. In the other order the setter would
    // overwrite the restored value and later tests would see it.
    grid.SetUseHTMLHints(false);
    Application->HintWindowClass = keep;
}
