// What a panel paints, read back at chosen pixels; the caption's shading bitmap.
#include "tests/panels/PanelFixture.h"

using namespace paneltest;

namespace {

class PanelPaint : public PanelTest {};

TEST_F(PanelPaint, SolidAndGradientBackgrounds) {
    TVekPanel* p = NewPanel(0, 0, 128, 40);
    p->SetColor(clGreen);
    Paint(p);
    EXPECT_EQ(At(0, 0), Sys(clGreen));
    EXPECT_EQ(At(127, 39), Sys(clGreen)) << "no caption, no bevel: only the colour";

    p->SetColor(TColor(RGB(0, 0, 0)));
    p->SetColorTo(TColor(RGB(0, 0, 252)));
    p->SetGradientDirection(gdHorizontal);
    Paint(p);
    // 64 bands of 2 pixels: band i is i x 252 / 64 blue, rounded.
    for (int band : {0, 10, 32, 63})
        EXPECT_EQ(Blue(At(band * 2, 20)), int(Round(band * 252.0 / 64))) << band;
    p->SetGradientDirection(gdVertical);
    Paint(p);
    EXPECT_EQ(At(100, 0), At(0, 0)) << "vertical: rows share a colour";
    EXPECT_GT(Blue(At(0, 39)), Blue(At(0, 0)));
}

TEST_F(PanelPaint, BorderShadowAndBevels) {
    TVekPanel* p = NewPanel(0, 0, 60, 40);
    p->SetColor(clWhite);
    p->SetBorderWidth(1);
    p->SetBorderColor(TColor(RGB(0, 0, 200)));
    p->SetBorderShadow(true);
    Paint(p);
    EXPECT_EQ(At(0, 0), TColor(RGB(0, 0, 200))) << "the frame";
    EXPECT_EQ(At(57, 10), TColor(RGB(0, 0, 200))) << "its right edge, 2 in for the shadow";
    EXPECT_EQ(At(58, 10), MixPanelColors(TColor(RGB(0, 0, 200)), clBtnFace, 50));
    EXPECT_EQ(At(59, 10), MixPanelColors(TColor(RGB(0, 0, 200)), clBtnFace, 20));
    EXPECT_EQ(At(10, 38), MixPanelColors(TColor(RGB(0, 0, 200)), clBtnFace, 50));

    TVekPanel* q = NewPanel(0, 0, 60, 40);
    q->SetColor(clWhite);
    q->SetBevelOuter(bvRaised);
    q->SetBevelInner(bvLowered);
    q->SetBorderColor(clNone);
    Paint(q);
    EXPECT_EQ(At(0, 0), Sys(clBtnHighlight));
    EXPECT_EQ(At(59, 39), Sys(clBtnShadow));
    EXPECT_EQ(At(1, 1), Sys(clWhite)) << "a one-pixel frame in Color without a border colour";
    EXPECT_EQ(At(2, 2), Sys(clBtnShadow)) << "the inner bevel, lowered";
    EXPECT_EQ(At(57, 37), Sys(clBtnHighlight));
}

TEST_F(PanelPaint, StretchedBackgroundCoversTheBorderOrStopsAtTheCaption) {
    TVekPanel* p = NewPanel(0, 0, 80, 60);
    p->SetBevelOuter(bvRaised);
    TBitmap pic(4, 4, pf24bit);
    pic.Canvas()->Brush()->SetColor(TColor(RGB(40, 160, 60)));
    pic.Canvas()->FillRect({0, 0, 4, 4});
    p->Background()->SetGraphic(&pic);
    p->SetBackgroundPosition(bpStretched);
    Paint(p);
    EXPECT_EQ(At(0, 0), TColor(RGB(40, 160, 60))) << "over the bevel";
    EXPECT_EQ(At(79, 59), TColor(RGB(40, 160, 60)));
    p->Caption()->SetVisible(true);
    p->Caption()->SetColor(clRed);
    Paint(p);
    EXPECT_EQ(At(40, 5), Sys(clRed));
    EXPECT_EQ(At(40, 19), TColor(RGB(40, 160, 60))) << "from Caption.Height - 2 x BevelWidth";

    // A picture without area is never tiled.
    TBitmap empty(0, 0, pf24bit);
    p->Background()->SetGraphic(&empty);
    p->SetBackgroundPosition(bpTiled);
    Paint(p);
    SUCCEED();
}

TEST_F(PanelPaint, CaptionButtonsStatusBarAndGrip) {
    TVekPanel* p = NewPanel(0, 0, 100, 80);
    p->SetColor(clWhite);
    TPanelCaption* c = p->Caption();
    c->SetVisible(true);
    c->SetColor(TColor(RGB(0, 0, 128)));
    c->SetCloseButton(true);
    c->SetMinMaxButton(true);
    p->StatusBar()->SetVisible(true);
    p->StatusBar()->SetColor(TColor(RGB(0, 128, 0)));
    p->SetCanSize(true);
    Paint(p);
    // BevelWidth 1: the band is 18 high, from the client's top.
    EXPECT_EQ(At(40, 10), TColor(RGB(0, 0, 128)));
    EXPECT_EQ(At(40, 19), Sys(clWhite));
    // The close cross from (R - 10, 4) to (R - 4, 10) with a 2-pixel white pen.
    EXPECT_EQ(At(93, 7), TColor(RGB(255, 255, 255)));
    EXPECT_EQ(At(93, 12), TColor(RGB(0, 0, 128))) << "below the cross";
    // The min/max triangle 12 further left, expanded: base row 8, apex row 5.
    EXPECT_EQ(At(81, 7), TColor(RGB(255, 255, 255)));
    EXPECT_EQ(At(81, 3), TColor(RGB(0, 0, 128)));
    // Status bar (1, H - 19, W - 1, H - 1).
    EXPECT_EQ(At(30, 70), TColor(RGB(0, 128, 0)));
    // The size grip's white and grey diagonals in the corner.
    int white = 0, grey = 0;
    for (int x = 86; x < 100; ++x)
        for (int y = 66; y < 80; ++y) {
            white += At(x, y) == TColor(0xFFFFFF);
            grey += At(x, y) == TColor(0x808080);
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(grey, 10);
    EXPECT_EQ(At(99, 77), TColor(0xFFFFFF)) << "the last white diagonal from (R, B - 4)";

    p->SetCollaps(true);
    EXPECT_EQ(p->Height(), 20 + 18) << "caption and status bar";
    Paint(p);
    EXPECT_EQ(At(40, 10), Sys(clBtnFace)) << "a collapsed caption shows CloseColor";
    // Collapsed: the maximise form, base row 5.
    EXPECT_EQ(At(81, 5), TColor(RGB(255, 255, 255)));
}

TEST_F(PanelPaint, CenteredTextNeverStartsAboveItsArea) {
    TVekPanel* p = NewPanel(0, 0, 120, 30);
    p->SetColor(clWhite);
    p->Font()->SetColor(clBlack);
    auto firstInk = [&] {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 20; ++x)
                if (Red(At(x, y)) < 128) return y;
        return 30;
    };
    p->SetText("W<br>W<br>W<br>W<br>W");
    Paint(p);
    const int fromTop = firstInk();
    ASSERT_LT(fromTop, 8);
    for (TTextVAlignment v : {tvaCenter, tvaBottom}) {
        p->SetTextVAlign(v);
        Paint(p);
        EXPECT_GE(firstInk(), fromTop) << "tall text: no negative offset";
        EXPECT_LT(firstInk(), 8);
    }
    p->SetText("W");
    p->SetTextVAlign(tvaCenter);
    Paint(p);
    EXPECT_GE(firstInk(), fromTop + 5) << "one short line in the middle";
}

// ---- Shading --------------------------------------------------------------------------------
int Grey(TBitmap* b, int x, int y) { return Red(b->Canvas()->Pixels(x, y)); }

TEST_F(PanelPaint, HorizontalShadeAndTheLowByteOfTheLight) {
    TVekPanel* p = NewPanel(0, 0, 100, 40);
    p->Caption()->SetColor(clWhite);
    p->Caption()->SetShadeType(stHShade);
    TBitmap* s = p->ShadingBitmap();
    ASSERT_EQ(s->Width(), 100);
    ASSERT_EQ(s->Height(), 20);
    EXPECT_EQ(Grey(s, 0, 5), 200 - 247 / 2);
    EXPECT_EQ(Grey(s, 99, 5), 200 - (239 / 100 + 8) / 2);
    p->Caption()->SetShadeType(stHShadeInv);
    EXPECT_EQ(Grey(s, 0, 5), 200 - 8 / 2) << "the inverse starts light";
    // 300 is used as 44: the left edge falls below 0 and stays black, not another colour.
    p->Caption()->SetShadeType(stHShade);
    p->Caption()->SetShadeLight(300);
    EXPECT_EQ(s->Canvas()->Pixels(0, 5), TColor(0));
    EXPECT_EQ(Grey(s, 99, 5), 44 - 5);
}

TEST_F(PanelPaint, EveryShadeKindFitsItsBitmapEvenWhenTiny) {
    struct Size {
        int w, h;
    } sizes[] = {{200, 20}, {5, 1}, {1, 1}, {3, 40}};
    for (int type = stNormal; type <= stBitmapLStretch; ++type)
        for (Size z : sizes) {
            TVekPanel* p = NewPanel(0, 0, z.w, 40);
            p->Caption()->SetColor(clWhite);
            p->Caption()->SetHeight(z.h);
            p->Caption()->SetShadeType(TShadeType(type));
            TBitmap* s = p->ShadingBitmap();
            ASSERT_EQ(s->Width(), z.w) << type;
            ASSERT_EQ(s->Height(), z.h) << type;
            // White scaled by a shade is a grey: the channels stay equal.
            const TColor c = s->Canvas()->Pixels(z.w / 2, z.h / 2);
            EXPECT_EQ(Red(c), Blue(c)) << type << " " << z.w << "x" << z.h;
            delete p;
        }
}

TEST_F(PanelPaint, RadialShadesAndTheRandomKindsStayInTheirRange) {
    TVekPanel* p = NewPanel(0, 0, 40, 40);
    p->Caption()->SetColor(clWhite);
    p->Caption()->SetHeight(40);
    p->Caption()->SetShadeType(stIRadial);
    TBitmap* s = p->ShadingBitmap();
    EXPECT_EQ(Grey(s, 20, 20), 200) << "the centre is full light";
    EXPECT_EQ(Grey(s, 0, 0), 0) << "a corner is at the normalising distance";
    p->Caption()->SetShadeType(stORadial);
    EXPECT_EQ(Grey(s, 20, 20), 0);

    p->Caption()->SetShadeType(stNoise);
    p->Caption()->SetShadeGrain(32);
    // t = Random(32) + 128: 200 - t / 2 lies in 121 ... 136.
    for (int x = 0; x < 40; x += 7)
        for (int y = 0; y < 40; y += 7) {
            const int g = Grey(s, x, y);
            EXPECT_GE(g, 200 - (31 + 128) / 2);
            EXPECT_LE(g, 200 - 128 / 2);
        }
}

TEST_F(PanelPaint, CaptionShapesFrameTheShading) {
    TVekPanel* p = NewPanel(0, 0, 120, 40);
    p->SetBevelWidth(1);
    p->SetColor(clWhite);
    p->Caption()->SetVisible(true);
    p->Caption()->SetColor(TColor(RGB(0, 0, 255)));
    p->Caption()->SetShadeType(stVShade);
    Paint(p);
    // csRectangle: highlight top-left, shadow bottom-right, the shading one pixel inside.
    EXPECT_EQ(At(0, 0), TColor(0xFFFFFF));
    EXPECT_EQ(At(119, 10), TColor(0x808080));
    EXPECT_EQ(At(10, 17), TColor(0x808080));
    EXPECT_EQ(Red(At(10, 1)), 0);
    EXPECT_GT(Blue(At(10, 1)), 100);
    p->Caption()->SetFlat(true);
    Paint(p);
    EXPECT_EQ(Red(At(0, 0)), 0) << "flat: the shading starts at the corner";
    EXPECT_GT(Blue(At(0, 0)), 100);
    p->Caption()->SetFlat(false);
    p->Caption()->SetShape(csRounded);
    Paint(p);
    EXPECT_EQ(At(0, 0), Sys(clWhite)) << "the rounded corner leaves the background";
    EXPECT_GT(Blue(At(60, 8)), 100);
    p->Caption()->SetShape(csSemiRounded);
    Paint(p);
    EXPECT_NE(At(1, 1), Sys(clWhite)) << "square on the left";
    EXPECT_EQ(At(119, 0), Sys(clWhite)) << "rounded on the right";
}

TEST_F(PanelPaint, APartPaintedAloneMatchesTheWhole) {
    TVekPanel* p = NewPanel(0, 0, 120, 40);
    p->SetColor(clWhite);
    p->SetColorTo(clNavy);
    p->Caption()->SetVisible(true);
    p->Caption()->SetColor(TColor(RGB(0, 0, 255)));
    p->Caption()->SetShadeType(stVShade);
    p->Caption()->SetShape(csSemiRounded);
    p->SetText("<b>Some</b> text across the panel");
    Paint(p);
    TBitmap whole(120, 40, pf24bit);
    whole.Canvas()->Draw(0, 0, bmp_.get());
    for (TRect part : {TRect{70, 0, 120, 40}, TRect{10, 5, 60, 30}}) {
        TBitmap b(120, 40, pf24bit);
        b.Canvas()->Brush()->SetColor(TColor(0x123456));
        b.Canvas()->FillRect({0, 0, 120, 40});
        IntersectClipRect(b.Canvas(), part.Left, part.Top, part.Right, part.Bottom);
        p->PaintTo(b.Canvas(), 0, 0);
        int differ = 0;
        for (int x = part.Left; x < part.Right; ++x)
            for (int y = part.Top; y < part.Bottom; ++y)
                differ += b.Canvas()->Pixels(x, y) != whole.Canvas()->Pixels(x, y);
        EXPECT_EQ(differ, 0) << part.Left << "," << part.Top;
        SelectClipRgn(b.Canvas(), nullptr);
        EXPECT_EQ(b.Canvas()->Pixels(5, 39), TColor(0x123456)) << "outside the part: untouched";
    }
}

TEST(PanelGradient, MixAndSteps) {
    EXPECT_EQ(MixPanelColors(TColor(RGB(200, 0, 100)), TColor(RGB(0, 200, 0)), 100),
              TColor(RGB(200, 0, 100)));
    EXPECT_EQ(MixPanelColors(TColor(RGB(200, 0, 100)), TColor(RGB(0, 200, 0)), 50),
              TColor(RGB(100, 100, 50)));
    TBitmap b(10, 10, pf24bit);
    DrawPanelGradient(b.Canvas(), TColor(RGB(0, 0, 0)), TColor(RGB(200, 0, 0)), true, {0, 0, 10, 10}, 0);
    EXPECT_EQ(b.Canvas()->Pixels(9, 9), TColor(0)) << "0 steps count as 1";
    DrawPanelGradient(b.Canvas(), TColor(RGB(0, 0, 0)), TColor(RGB(200, 0, 0)), false, {0, 0, 10, 10}, 2);
    EXPECT_EQ(b.Canvas()->Pixels(0, 9), TColor(RGB(100, 0, 0)));
}

}  // namespace
