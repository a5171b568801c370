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

// Paints the button over a ground no face uses, so what it leaves alone shows.
TBitmap* Shot(TVekToolButton* b) {
    static TBitmap bmp;
    bmp.SetSize(b->Width(), b->Height());
    bmp.Canvas()->Brush()->SetColor(clFuchsia);
    bmp.Canvas()->FillRect({0, 0, b->Width(), b->Height()});
    b->PaintTo(bmp.Canvas(), 0, 0);
    return &bmp;
}

// A rounded button: the gradient inside a frame in BorderColor whose corners are cut by
// the 8 x 8 ellipse; the frame's corner pixel stays unpainted.
TEST_F(ToolButtonTest, RoundedFaceShowsTheGradientInsideARoundedFrame) {
    auto* b = Button(40, 34);
    b->SetColor(clBlack);
    b->SetColorTo(TColor(RGB(240, 240, 240)));
    b->SetBorderColor(clBlue);
    b->SetRounded(true);
    TBitmap* shot = Shot(b);
    TCanvas* c = shot->Canvas();
    EXPECT_EQ(c->Pixels(0, 0), clFuchsia);
    EXPECT_EQ(c->Pixels(39, 33), clFuchsia);
    for (TPoint edge : {TPoint{20, 0}, TPoint{20, 33}, TPoint{0, 17}, TPoint{39, 17}})
        EXPECT_EQ(c->Pixels(edge.X, edge.Y), clBlue) << edge.X << "," << edge.Y;
    EXPECT_EQ(c->Pixels(20, 1), clBlack);
    EXPECT_EQ(c->Pixels(20, 31), TColor(RGB(225, 225, 225)));
    // Square, the frame is drawn inside the unpainted outer ring.
    b->SetRounded(false);
    shot = Shot(b);
    EXPECT_EQ(shot->Canvas()->Pixels(0, 0), clFuchsia);
    EXPECT_EQ(shot->Canvas()->Pixels(1, 1), clBlue);
    EXPECT_EQ(shot->Canvas()->Pixels(2, 2), clBlack);
}

// Which face a button down shows: the checked colour at rest, the pressed colour when a
// checked button is hot, the hot colour when a group's button is hot.
TEST_F(ToolButtonTest, DownButtonsShowTheCheckedFace) {
    struct Case {
        const char* name;
        TVekToolButtonStyle style;
        int group;
        bool hot;
        TColor face;
    };
    const Case cases[] = {
        {"check style, down", tasCheck, 0, false, clGray},
        {"check style, down and hot", tasCheck, 0, true, clRed},
        {"group, down", tasButton, 1, false, clGray},
        {"group, down and hot", tasButton, 1, true, clLime},
        {"group, up", tasButton, 1, false, clYellow},
    };
    for (const Case& k : cases) {
        auto* b = Button();
        b->SetColor(clYellow);
        b->SetColorHot(clLime);
        b->SetColorDown(clRed);
        b->SetStyle(k.style);
        b->SetGroupIndex(k.group);
        b->SetDown(k.face != clYellow);
        if (k.hot) b->Perform(CM_MOUSEENTER);
        EXPECT_EQ(Shot(b)->Canvas()->Pixels(20, 10), k.face) << k.name;
        delete b;
    }
}

// The drop-down part: a triangle in the font's colour right of the middle, and while hot a
// line in BorderHotColor 12 pixels inside the right edge.
TEST_F(ToolButtonTest, DropDownPartDrawsItsTriangleAndDivider) {
    auto* b = Button(40, 34);  // face (2, 2)-(38, 32) inside the ring: m = 17
    b->SetColor(clYellow);
    b->SetColorHot(clLime);
    b->SetBorderHotColor(clBlue);
    b->Font()->SetColor(clRed);
    b->SetDropDownButton(true);
    TCanvas* c = Shot(b)->Canvas();
    EXPECT_EQ(c->Pixels(31, 16), clRed);
    EXPECT_EQ(c->Pixels(32, 17), clRed);
    EXPECT_EQ(c->Pixels(32, 19), clYellow);
    EXPECT_EQ(c->Pixels(27, 10), clYellow);
    b->Perform(CM_MOUSEENTER);
    c = Shot(b)->Canvas();
    EXPECT_EQ(c->Pixels(27, 10), clBlue);
    EXPECT_EQ(c->Pixels(26, 10), clLime);
    EXPECT_EQ(c->Pixels(32, 17), clRed);
    b->SetDropDownButton(false);
    EXPECT_EQ(Shot(b)->Canvas()->Pixels(32, 17), clLime);
}

// The glyph: a 4 x 4 square in an 8 x 8 bitmap whose bottom-left colour is transparent.
// Hot, it lifts by a pixel over its grey shade two pixels down and right; disabled, it is
// the generated grey copy.
TEST_F(ToolButtonTest, GlyphLiftsOverItsShadeAndGreysWhenDisabled) {
    TBitmap glyph(8, 8, pf24bit);
    glyph.Canvas()->Brush()->SetColor(clWhite);
    glyph.Canvas()->FillRect({0, 0, 8, 8});
    glyph.Canvas()->Brush()->SetColor(TColor(RGB(200, 100, 30)));
    glyph.Canvas()->FillRect({2, 2, 6, 6});
    auto* b = Button(40, 34);  // glyph at (16, 13): margin (36 - 8 + 1) / 2 inside the face
    b->SetColor(clYellow);
    b->SetColorHot(clLime);
    b->SetGlyph(&glyph);
    b->SetShaded(false);
    b->SetShaded(true);  // makes the shade of the glyph set now
    const TColor square = TColor(RGB(200, 100, 30));
    TCanvas* c = Shot(b)->Canvas();
    EXPECT_EQ(c->Pixels(18, 15), square);
    EXPECT_EQ(c->Pixels(21, 18), square);
    EXPECT_EQ(c->Pixels(16, 13), clYellow);
    EXPECT_EQ(c->Pixels(22, 19), clYellow);

    b->Perform(CM_MOUSEENTER);
    c = Shot(b)->Canvas();
    EXPECT_EQ(c->Pixels(17, 14), square);
    EXPECT_EQ(c->Pixels(20, 17), square);
    EXPECT_EQ(c->Pixels(21, 18), clGray);
    EXPECT_EQ(c->Pixels(22, 19), clGray);
    EXPECT_EQ(c->Pixels(23, 20), clLime);
    EXPECT_EQ(c->Pixels(16, 13), clLime);

    b->Perform(CM_MOUSELEAVE);
    b->SetEnabled(false);
    c = Shot(b)->Canvas();
    // (200 + 100 + 30) / 3 = 110, then 110 / 2 + 96.
    EXPECT_EQ(c->Pixels(18, 15), TColor(RGB(151, 151, 151)));
    EXPECT_EQ(c->Pixels(16, 13), clYellow);
}

// The desktop's font (or style) notice makes a button that follows the theme take the
// look of the colour scheme, which is look 1 without visual styles.
TEST_F(ToolButtonTest, SystemFontNoticeAdaptsAFollowingButton) {
    auto* b = Button();
    for (bool follows : {false, true}) {
        b->SetAutoThemeAdapt(follows);
        b->SetLook(7);
        b->Perform(CM_SYSFONTCHANGED);
        EXPECT_EQ(b->ColorHot(), follows ? TColor(0xEED2C1) : TColor(0xDCFFFF)) << follows;
        b->SetLook(7);
        form.Perform(CM_SYSFONTCHANGED);  // passed down to the children
        EXPECT_EQ(b->ColorHot(), follows ? TColor(0xEED2C1) : TColor(0xDCFFFF)) << follows;
    }
}

}  // namespace

