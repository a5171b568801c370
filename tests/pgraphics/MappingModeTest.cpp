// The metric mapping mode: 0.1 mm units with y up, on a 96 dpi bitmap (0.378 px a unit).
#include <climits>
#include <cmath>

#include "PaintFixture.h"

namespace {

// Device pixel of a logical coordinate at 96 dpi: 96 / 254 pixels a unit.
int Px(int units) { return int(std::lround(units * 96.0 / 254.0)); }

}  // namespace

class MappingModeTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        bmp.SetSize(200, 200);
        c->Brush()->SetColor(clWhite);
        c->FillRect(Rect(0, 0, 200, 200));
    }
    // The device pixel, whatever mode the canvas is in.
    TColor DevAt(int x, int y) {
        int saved = SaveDC(c);
        SetMapMode(c, MM_TEXT);
        SetWindowOrgEx(c, 0, 0, nullptr);
        SetViewportOrgEx(c, 0, 0, nullptr);
        SelectClipRgn(c, nullptr);
        TColor t = c->Pixels(x, y);
        RestoreDC(c, saved);
        return t;
    }
    // Rows [top, bottom) and columns with any non-white pixel.
    TRect InkBox() {
        TRect k{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (DevAt(x, y) != clWhite) {
                    k.Left = std::min(k.Left, x);
                    k.Top = std::min(k.Top, y);
                    k.Right = std::max(k.Right, x + 1);
                    k.Bottom = std::max(k.Bottom, y + 1);
                }
        return k;
    }
};

TEST_F(MappingModeTest, ModesSwitchAndAreSavedWithTheContext) {
    EXPECT_EQ(GetMapMode(c), MM_TEXT);
    EXPECT_EQ(SetMapMode(c, MM_LOMETRIC), MM_TEXT);
    int saved = SaveDC(c);
    EXPECT_EQ(SetMapMode(c, MM_TEXT), MM_LOMETRIC);
    EXPECT_EQ(SetMapMode(c, 99), 0);  // unknown modes change nothing
    EXPECT_EQ(GetMapMode(c), MM_TEXT);
    RestoreDC(c, saved);
    EXPECT_EQ(GetMapMode(c), MM_LOMETRIC);
}

TEST_F(MappingModeTest, PointsConvertBothWaysWithYUp) {
    SetMapMode(c, MM_LOMETRIC);
    TPoint pts[3] = {{0, 0}, {254, -254}, {1000, -500}};
    ASSERT_TRUE(LPtoDP(c, pts, 3));
    EXPECT_EQ(pts[0].X, 0);
    EXPECT_EQ(pts[0].Y, 0);
    EXPECT_EQ(pts[1].X, 96);  // one inch
    EXPECT_EQ(pts[1].Y, 96);
    EXPECT_EQ(pts[2].X, Px(1000));
    EXPECT_EQ(pts[2].Y, Px(500));
    TPoint back[2] = {{96, 96}, {0, 192}};
    ASSERT_TRUE(DPtoLP(c, back, 2));
    EXPECT_EQ(back[0].X, 254);
    EXPECT_EQ(back[0].Y, -254);
    EXPECT_EQ(back[1].Y, -508);
    // The origins still apply, in their own units.
    SetViewportOrgEx(c, 10, 20, nullptr);
    SetWindowOrgEx(c, 100, -100, nullptr);
    TPoint o{100, -100};
    LPtoDP(c, &o, 1);
    EXPECT_EQ(o.X, 10);
    EXPECT_EQ(o.Y, 20);
}

TEST_F(MappingModeTest, ShapesLandOnTheScaledPixels) {
    SetMapMode(c, MM_LOMETRIC);
    c->Brush()->SetColor(clBlack);
    c->FillRect(TRect{100, -100, 300, -300});  // top above bottom, as on a page
    TRect ink = InkBox();
    EXPECT_NEAR(ink.Left, Px(100), 1);
    EXPECT_NEAR(ink.Top, Px(100), 1);
    EXPECT_NEAR(ink.Right, Px(300), 1);
    EXPECT_NEAR(ink.Bottom, Px(300), 1);
}

TEST_F(MappingModeTest, TextStaysUprightAndMeasuresInLogicalUnits) {
    c->Font()->SetName("NanumGothic");
    c->Font()->SetColor(clBlack);
    c->Font()->SetHeight(-40);
    const int pixelWidth = c->TextWidth("T");  // 40 px font in MM_TEXT
    SetMapMode(c, MM_LOMETRIC);
    c->Font()->SetHeight(-400);  // 40 mm: about 151 px
    EXPECT_NEAR(c->TextWidth("T") * 96.0 / 254.0, pixelWidth * 10 * 96.0 / 254.0, 4 * 96 / 25.4);
    SetBkMode(c, TRANSPARENT);
    c->TextOut(50, -50, "T");
    TRect ink = InkBox();
    ASSERT_LT(ink.Left, ink.Right);
    EXPECT_GE(ink.Top, Px(50) - 1);  // drawn down the page from its point
    // Upright: the bar of the T is the widest run, at the top of the ink.
    auto run = [&](int y) {
        int n = 0;
        for (int x = ink.Left; x < ink.Right; ++x) n += DevAt(x, y) != clWhite;
        return n;
    };
    EXPECT_GT(run(ink.Top + 2), 2 * run(ink.Bottom - 3));
}

TEST_F(MappingModeTest, DrawTextGoesDownThePageAndAnswersNegativeHeights) {
    c->Font()->SetHeight(-50);
    SetMapMode(c, MM_LOMETRIC);
    TRect calc{0, -100, 0, 0};
    int h = DrawText(c, "가나\r\n다라", -1, &calc, DT_CALCRECT);
    EXPECT_LT(h, 0);
    EXPECT_EQ(calc.Bottom, -100 + h);
    EXPECT_EQ(-h, 2 * c->TextHeight("가"));

    c->Font()->SetColor(clBlack);
    SetBkMode(c, TRANSPARENT);
    TRect r{100, -100, 1000, -1000};
    EXPECT_EQ(DrawText(c, "가\r\n나", -1, &r, 0), h);
    TRect ink = InkBox();
    EXPECT_GE(ink.Top, Px(100) - 1);
    EXPECT_LE(ink.Bottom, Px(100 - h) + 1);

    // Centred in a band: the ink straddles the band's middle.
    c->Brush()->SetColor(clWhite);
    SetMapMode(c, MM_TEXT);
    c->FillRect(Rect(0, 0, 200, 200));
    SetMapMode(c, MM_LOMETRIC);
    TRect band{0, -200, 500, -400};
    DrawText(c, "가", -1, &band, DT_SINGLELINE | DT_VCENTER);
    TRect mid = InkBox();
    EXPECT_LT(mid.Top, Px(300));
    EXPECT_GT(mid.Bottom, Px(300));
}

TEST_F(MappingModeTest, ClipBoxIsLogicalWithTopAboveBottom) {
    SetMapMode(c, MM_LOMETRIC);
    TRect box = c->ClipRect();
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Top, 0);
    EXPECT_NEAR(box.Right, 529, 2);  // 200 px
    EXPECT_NEAR(box.Bottom, -529, 2);
    IntersectClipRect(c, 100, -100, 200, -200);
    box = c->ClipRect();
    EXPECT_NEAR(box.Left, 100, 3);
    EXPECT_NEAR(box.Top, -100, 3);
    EXPECT_NEAR(box.Bottom, -200, 3);
    c->Brush()->SetColor(clBlack);
    c->FillRect(TRect{0, 0, 500, -500});
    TRect ink = InkBox();
    EXPECT_NEAR(ink.Left, Px(100), 1);
    EXPECT_NEAR(ink.Bottom, Px(200), 1);
}

TEST_F(MappingModeTest, PicturesAreScaledNotFlipped) {
    TBitmap pic;
    pic.SetPixelFormat(pf24bit);
    pic.SetSize(10, 10);
    pic.Canvas()->Brush()->SetColor(clWhite);
    pic.Canvas()->FillRect(Rect(0, 0, 10, 10));
    pic.Canvas()->Brush()->SetColor(clRed);
    pic.Canvas()->FillRect(Rect(0, 0, 10, 3));  // red along the top
    SetMapMode(c, MM_LOMETRIC);
    c->StretchDraw(TRect{0, 0, 254, -254}, &pic);  // one inch square
    EXPECT_EQ(DevAt(48, 5), clRed);
    EXPECT_EQ(DevAt(48, 90), clWhite);
    EXPECT_EQ(DevAt(97, 48), clWhite);  // right of the picture: untouched

    // The icon idiom: a mask copied, then the colours inverted onto it.
    TBitmap mask, colours;
    for (TBitmap* b : {&mask, &colours}) {
        b->SetPixelFormat(pf24bit);
        b->SetSize(4, 4);
    }
    mask.Canvas()->Brush()->SetColor(clWhite);
    mask.Canvas()->FillRect(Rect(0, 0, 4, 4));
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(0, 0, 2, 4));  // opaque left half
    colours.Canvas()->Brush()->SetColor(clBlack);
    colours.Canvas()->FillRect(Rect(0, 0, 4, 4));
    colours.Canvas()->Brush()->SetColor(clBlue);
    colours.Canvas()->FillRect(Rect(0, 0, 2, 4));
    StretchBlt(c, 254, -254, 254, -254, mask.Canvas(), 0, 0, 4, 4, SRCCOPY);
    StretchBlt(c, 254, -254, 254, -254, colours.Canvas(), 0, 0, 4, 4, SRCINVERT);
    EXPECT_EQ(DevAt(96 + 20, 96 + 48), clBlue);
    EXPECT_EQ(DevAt(96 + 70, 96 + 48), clWhite);
}

TEST_F(MappingModeTest, DeviceCapsFollowTheCanvas) {
    EXPECT_EQ(GetDeviceCaps(c, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(c, HORZRES), 200);
    EXPECT_EQ(GetDeviceCaps(c, VERTRES), 200);
    c->SetResolution({600, 300});
    EXPECT_EQ(GetDeviceCaps(c, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(c, LOGPIXELSY), 300);
    SetMapMode(c, MM_LOMETRIC);
    TPoint p{254, -254};
    LPtoDP(c, &p, 1);
    EXPECT_EQ(p.X, 600);
    EXPECT_EQ(p.Y, 300);
}
