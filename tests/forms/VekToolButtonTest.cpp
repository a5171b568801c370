// The tool button's own looks and gradient, its action link, and the repeat button.
#include <gtest/gtest.h>

#include "controls/VekToolBtn.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

namespace {

class ToolButtonTest : public ::testing::Test {
protected:
    void SetUp() override { form.SetBounds(0, 0, 300, 200); }
    template <class T = TVekToolButton>
    T* Button(int width = 40, int height = 34) {
        auto* b = new T(&form);
        b->SetParent(&form);
        b->SetBounds(0, 0, width, height);
        b->OnClick = [this](TObject*) { ++clicks; };
        return b;
    }
    static TColor PixelAt(TVekToolButton* b, int x, int y) {
        TBitmap bmp(b->Width(), b->Height(), pf24bit);
        b->PaintTo(bmp.Canvas(), 0, 0);
        return bmp.Canvas()->Pixels(x, y);
    }
    static void Send(TControl* b, UINT msg, int x, int y) {
        b->Perform(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MakeLParam(x, y));
    }

    TForm form{nullptr};
    int clicks = 0;
};

TEST_F(ToolButtonTest, StartsAsTheToolBarExpects) {
    TVekToolButton b(&form);
    EXPECT_EQ(b.Width(), 23);
    EXPECT_EQ(b.Height(), 22);
    EXPECT_EQ(b.ColorHot(), TColor(0xCAC7C7));
    EXPECT_EQ(b.ColorDown(), TColor(0xD8D3D2));
    EXPECT_EQ(b.Version(), "1.2.1.0");
    EXPECT_FALSE(b.AutoThemeAdapt());
}

// The face's second row (past the ring or the frame) shows each look's first
// colour for the normal, hot and pressed states; look 7 is the tool button's own.
TEST_F(ToolButtonTest, EveryLookPaintsItsFaces) {
    struct Case {
        int look;
        TColor normal, hot, down;
    };
    const Case cases[] = {
        {0, TColor(0xEDF1F1), TColor(0xFAFCFC), TColor(0xE0E6E7)},
        {1, clBtnFace, TColor(0xEED2C1), TColor(0xE2B598)},
        {2, TColor(0xFDEADA), TColor(0xCCF4FF), TColor(0x4E91FE)},
        {3, TColor(0xCFF0EA), TColor(0xCCF4FF), TColor(0x4E91FE)},
        {4, TColor(0xECE2E1), TColor(0xCCF4FF), TColor(0x4E91FE)},
        {5, clBtnFace, clBtnFace, TColor(0xD8D3D2)},
        {6, TColor(0xCAFFFF), TColor(0xA8F0FD), TColor(0x4DE0FB)},
        {7, TColor(0xEBEEEF), TColor(0xDCFFFF), TColor(0x087FE8)},
    };
    for (const Case& k : cases) {
        auto* b = Button();
        b->SetLook(k.look);
        EXPECT_EQ(PixelAt(b, 20, 1), ColorToRGB(k.normal)) << "look " << k.look;
        b->Perform(CM_MOUSEENTER);
        EXPECT_EQ(PixelAt(b, 20, 1), ColorToRGB(k.hot)) << "look " << k.look;
        Send(b, WM_LBUTTONDOWN, 5, 5);
        EXPECT_EQ(PixelAt(b, 20, 1), ColorToRGB(k.down)) << "look " << k.look;
        Send(b, WM_LBUTTONUP, 5, 5);
        delete b;
    }
}

TEST_F(ToolButtonTest, LooksOutsideTheTableAreIgnored) {
    auto* b = Button();
    b->SetLook(7);
    for (int look : {-1, 8, 100}) {
        b->SetLook(look);
        EXPECT_EQ(b->Color(), TColor(0xEBEEEF)) << look;
        EXPECT_EQ(b->ColorHot(), TColor(0xDCFFFF)) << look;
    }
}

// Black to grey 240 over 32 pixels: bands of 3 pixels every 2, each 15 brighter, the last
// at 225.
TEST_F(ToolButtonTest, GradientBandsOverlapByAPixel) {
    auto* b = Button(40, 34);  // the face is rows 1 to 32 inside the ring
    b->SetColor(clBlack);
    b->SetColorTo(TColor(RGB(240, 240, 240)));
    for (int i = 0; i < 16; ++i) {
        const TColor want = TColor(RGB(Byte(15 * i), Byte(15 * i), Byte(15 * i)));
        EXPECT_EQ(PixelAt(b, 20, 1 + 2 * i), want) << "band " << i;
        EXPECT_EQ(PixelAt(b, 20, 2 + 2 * i), want) << "band " << i;
    }
}

TEST_F(ToolButtonTest, TakesItsOwnActionLink) {
    auto* b = Button();
    b->OnClick = nullptr;
    TAction action(&form);
    action.SetCaption("Run");
    int runs = 0;
    action.OnExecute = [&](TObject*) { ++runs; };
    b->SetAction(&action);
    ASSERT_NE(b->ActionLink(), nullptr);
    EXPECT_EQ(b->ActionLink()->ClassName(), "TVekToolButtonActionLink");
    EXPECT_EQ(b->Caption(), "Run");
    Send(b, WM_LBUTTONDOWN, 5, 5);
    Send(b, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(runs, 1);
}

// Timer events are driven by hand: the first comes after InitRepeatPause, the others every
// RepeatPause; only those while pressed inside click, and the release adds its own click.
TEST_F(ToolButtonTest, RepeatButtonClicksWhileHeldInside) {
    struct Case {
        const char* name;
        int ticksInside, ticksOutside;
        bool releaseInside;
        int clicks;
    };
    const Case cases[] = {
        {"short press", 0, 0, true, 1},
        {"held for three repeats", 3, 0, true, 4},
        {"held, then dragged off and released outside", 2, 3, false, 2},
    };
    for (const Case& k : cases) {
        clicks = 0;
        auto* b = Button<TVekRepeatButton>();
        Send(b, WM_LBUTTONDOWN, 5, 5);
        TTimer* t = b->RepeatTimer();
        ASSERT_NE(t, nullptr) << k.name;
        EXPECT_TRUE(t->Enabled()) << k.name;
        EXPECT_EQ(t->Interval(), 400u) << k.name;
        for (int i = 0; i < k.ticksInside; ++i) {
            t->OnTimer(t);
            EXPECT_EQ(t->Interval(), 100u) << k.name;
        }
        Send(b, WM_MOUSEMOVE, k.ticksOutside ? 200 : 5, 5);
        for (int i = 0; i < k.ticksOutside; ++i) t->OnTimer(t);
        Send(b, WM_LBUTTONUP, k.releaseInside ? 5 : 200, 5);
        EXPECT_FALSE(t->Enabled()) << k.name;
        EXPECT_EQ(clicks, k.clicks) << k.name;
        delete b;
    }
}

TEST_F(ToolButtonTest, RepeatClickThatThrowsStopsTheTimer) {
    auto* b = Button<TVekRepeatButton>();
    b->OnClick = [](TObject*) { throw Exception("stop"); };
    Send(b, WM_LBUTTONDOWN, 5, 5);
    TTimer* t = b->RepeatTimer();
    EXPECT_THROW(t->OnTimer(t), Exception);
    EXPECT_FALSE(t->Enabled());
}

}  // namespace
