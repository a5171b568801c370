// What a panel paints, read back at chosen pixels; the caption's shading bitmap.
#include <map>
#include <set>

#include "platform/rtl/RandomSource.h"
#include "tests/panels/PanelFixture.h"

using namespace paneltest;

namespace {

// Panels are painted into an off-screen bitmap and judged by single pixels picked so that a
// shifted edge or a wrong colour shows. Paint replaces the fixture's bitmap and At reads that
// latest one, so a changed property has to be painted again before it is checked. The shading
// tests skip painting and read the panel's ShadingBitmap, which follows the caption's setters even
// while the caption is hidden. Expected values are worked out from the sizes, the light and the
// bevel width given in each test.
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
    // The shadow fades over two pixels, and the percentage is the border colour's share: half of
    // it next to the frame, a fifth at the outer edge. The frame is drawn 2 further in to leave
    // room, so its right side is at 60 - 2 - 1 = 57.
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
    // The layers go inwards one pixel at a time: outer bevel at 0, frame at 1, inner bevel at 2.
    // On the far side they are mirrored, which puts the inner bevel's corner at (57, 37).
    EXPECT_EQ(At(1, 1), Sys(clWhite)) << "a one-pixel frame in Color without a border colour";
    EXPECT_EQ(At(2, 2), Sys(clBtnShadow)) << "the inner bevel, lowered";
    EXPECT_EQ(At(57, 37), Sys(clBtnHighlight));
}

TEST_F(PanelPaint, StretchedBackgroundCoversTheBorderOrStopsAtTheCaption) {
    TVekPanel* p = NewPanel(0, 0, 80, 60);
    p->SetBevelOuter(bvRaised);
    TBitmap pic(4, 4, pf24bit);
    // One solid colour, so that stretching cannot alter it and a single pixel tells whether the
    // picture covers a place.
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
    // With a caption height of 20 and a bevel width of 1 the picture starts at row 18, so row 19
    // already shows it while row 5 belongs to the caption.
    EXPECT_EQ(At(40, 19), TColor(RGB(40, 160, 60))) << "from Caption.Height - 2 x BevelWidth";

    // A picture without area is never tiled: the paint ends and shows the panel's colour.
    p->SetColor(clWhite);
    // No width, no height, and neither: a tiling loop that advances by the picture's size would
    // stand still in at least one direction. The probe at row 40 is well below the caption, which
    // is still visible here.
    for (TSize z : {TSize{0, 0}, TSize{4, 0}, TSize{0, 4}}) {
        TBitmap flat(z.cx, z.cy, pf24bit);
        p->Background()->SetGraphic(&flat);
        p->SetBackgroundPosition(bpTiled);
        Paint(p);
        EXPECT_EQ(At(40, 40), Sys(clWhite)) << z.cx << "x" << z.cy;
    }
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
    // The diagonal runs down and to the left from (100, 76), which lies just outside the panel, so
    // its first visible pixel is (99, 77).
    EXPECT_EQ(At(99, 77), TColor(0xFFFFFF)) << "the last white diagonal from (R, B - 4)";

    p->SetCollaps(true);
    EXPECT_EQ(p->Height(), 20 + 18) << "caption and status bar";
    Paint(p);
    EXPECT_EQ(At(40, 10), Sys(clBtnFace)) << "a collapsed caption shows CloseColor";
    // Collapsed: the maximise form, base row 5.
    EXPECT_EQ(At(81, 5), TColor(RGB(255, 255, 255)));
}

// Loaded glyphs replace the drawn cross and triangle, placed by the caption's and the
// buttons' sides; the bottom-left pixel is their transparent colour.
TEST_F(PanelPaint, CaptionButtonGlyphsByPosition) {
    auto glyph = [](int size, TColor face) {
        auto b = std::make_unique<TBitmap>(size, size, pf24bit);
        b->Canvas()->Brush()->SetColor(face);
        b->Canvas()->FillRect({0, 0, size, size});
        // Set after the fill, which would otherwise cover it. Lime is used nowhere else in this
        // test, so a lime pixel in the paint means the transparent colour was drawn.
        b->Canvas()->SetPixels(0, size - 1, clLime);
        return b;
    };
    auto closeMax = glyph(8, clRed), closeMin = glyph(8, clBlue);
    auto minG = glyph(6, clYellow), maxG = glyph(6, clAqua);
    // The close glyph is 8 wide and the min/max glyph 6. On a top caption the right side gives 100
    // - 8 = 92 and then 92 - 6 = 86, the left side 0 and then 8. A left caption runs along the
    // height of 60: there cbpRight counts from the top, 0 and 8, and cbpLeft from the bottom, 60 -
    // 8 = 52 and 52 - 6 = 46.
    const struct {
        TCaptionPosition cap;
        TCaptionButtonPosition side;
        TPoint close, minmax;
    } cases[] = {
        {cpTop, cbpRight, {92, 2}, {86, 2}},
        {cpTop, cbpLeft, {0, 2}, {8, 2}},
        {cpLeft, cbpRight, {2, 0}, {2, 8}},
        {cpLeft, cbpLeft, {2, 52}, {2, 46}},
    };
    for (const auto& k : cases) {
        TVekPanel* p = NewPanel(0, 0, 100, 60);
        p->SetColor(clWhite);
        TPanelCaption* c = p->Caption();
        c->SetVisible(true);
        c->SetPosition(k.cap);
        c->SetButtonPosition(k.side);
        c->SetColor(clNavy);
        c->SetCloseButton(true);
        c->SetMinMaxButton(true);
        c->SetCloseMaxGlyph(closeMax.get());
        c->SetCloseMinGlyph(closeMin.get());
        c->SetMinGlyph(minG.get());
        c->SetMaxGlyph(maxG.get());
        const std::string at = std::to_string(k.cap) + "/" + std::to_string(k.side);
        Paint(p);
        // An offset of 3 falls inside the face of both glyph sizes. The transparent corner is at
        // the last row, 7 down for the close glyph and 5 down for the other.
        EXPECT_EQ(At(k.close.X + 3, k.close.Y + 3), Sys(clRed)) << at;
        EXPECT_NE(At(k.close.X, k.close.Y + 7), Sys(clLime)) << at << ": transparent corner";
        EXPECT_EQ(At(k.minmax.X + 3, k.minmax.Y + 3), Sys(clYellow)) << at;
        EXPECT_NE(At(k.minmax.X, k.minmax.Y + 5), Sys(clLime)) << at;
        // Collapsed: the other two glyphs in the same places (a left caption keeps its height).
        p->SetCollaps(true);
        Paint(p);
        EXPECT_EQ(At(k.close.X + 3, k.close.Y + 3), Sys(clBlue)) << at;
        EXPECT_EQ(At(k.minmax.X + 3, k.minmax.Y + 3), Sys(clAqua)) << at;
        delete p;
    }
    // One close glyph alone is not enough: the cross is drawn.
    TVekPanel* p = NewPanel(0, 0, 100, 60);
    p->Caption()->SetVisible(true);
    p->Caption()->SetColor(clNavy);
    p->Caption()->SetCloseButton(true);
    p->Caption()->SetCloseMaxGlyph(closeMax.get());
    Paint(p);
    EXPECT_EQ(At(93, 7), TColor(0xFFFFFF));
    // (95, 5) is the spot where the first case above finds the close glyph's face, so red here
    // would mean the lone glyph had been used.
    EXPECT_NE(At(95, 5), Sys(clRed));
}

TEST_F(PanelPaint, CenteredTextNeverStartsAboveItsArea) {
    TVekPanel* p = NewPanel(0, 0, 120, 30);
    p->SetColor(clWhite);
    p->Font()->SetColor(clBlack);
    // Gives the first row from the top with a dark pixel in the leftmost 20 columns, or 30, the
    // panel's height, when there is no ink at all. It reads the latest paint, so Paint has to run
    // before each call.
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
    // Five lines are taller than the 30 pixels of the panel. Centre or bottom alignment would then
    // give a negative offset and cut off the first line, so the text has to start no higher than
    // it does when aligned to the top.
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
    // The pointer is fetched once and read again after later setters, so a rebuild has to redraw
    // the same bitmap object. Its size is the panel's width by the caption's height.
    TBitmap* s = p->ShadingBitmap();
    ASSERT_EQ(s->Width(), 100);
    ASSERT_EQ(s->Height(), 20);
    // The darkening t falls from 247 at the left to 239 / 100 + 8 = 10 in the last column, and the
    // grey is the light 200 less t / 2. In whole numbers that is 200 - 123 = 77 and 200 - 5 = 195.
    EXPECT_EQ(Grey(s, 0, 5), 200 - 247 / 2);
    EXPECT_EQ(Grey(s, 99, 5), 200 - (239 / 100 + 8) / 2);
    p->Caption()->SetShadeType(stHShadeInv);
    EXPECT_EQ(Grey(s, 0, 5), 200 - 8 / 2) << "the inverse starts light";
    // 300 is used as 44: the left edge falls below 0 and stays black, not another colour.
    p->Caption()->SetShadeType(stHShade);
    p->Caption()->SetShadeLight(300);
    // 300 keeps only its low byte, 300 - 256 = 44. At the left 44 - 123 = -79, which has to be
    // held at 0 and not wrap round in the byte; at the right 44 - 5 = 39.
    EXPECT_EQ(s->Canvas()->Pixels(0, 5), TColor(0));
    EXPECT_EQ(Grey(s, 99, 5), 44 - 5);
}

TEST_F(PanelPaint, EveryShadeKindFitsItsBitmapEvenWhenTiny) {
    struct Size {
        // One normal size, then a single row, a single pixel, and a caption taller than wide. In
        // the small ones a division by a width, a height or a length taken from them can meet
        // zero.
        int w, h;
    } sizes[] = {{200, 20}, {5, 1}, {1, 1}, {3, 40}};
    // Walks the enumeration by number, so it covers the kinds from stNormal to stBitmapLStretch; a
    // kind added after the last one needs a new upper end here.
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
    // Light falls with the distance from the centre, divided by the distance to a corner: 200 at
    // the middle and 0 in the corner. stORadial turns this round, so its centre is black.
    EXPECT_EQ(Grey(s, 20, 20), 200) << "the centre is full light";
    EXPECT_EQ(Grey(s, 0, 0), 0) << "a corner is at the normalising distance";
    p->Caption()->SetShadeType(stORadial);
    EXPECT_EQ(Grey(s, 20, 20), 0);

    p->Caption()->SetShadeType(stNoise);
    // The grain is the width of the random span. With 32 the darkening is 128 to 159, and halved
    // in whole numbers it takes 64 to 79 off the light of 200.
    p->Caption()->SetShadeGrain(32);
    // t = Random(32) + 128: 200 - t / 2 lies in 121 ... 136.
    for (int x = 0; x < 40; x += 7)
        for (int y = 0; y < 40; y += 7) {
            const int g = Grey(s, x, y);
            EXPECT_GE(g, 200 - (31 + 128) / 2);
            EXPECT_LE(g, 200 - 128 / 2);
        }
}

// A caption too small for a normalising length (1 x 1) takes the caption colour.
TEST_F(PanelPaint, RadialShadesWithoutALengthTakeTheCaptionColour) {
    for (TShadeType t : {stIRadial, stORadial}) {
        TVekPanel* p = NewPanel(0, 0, 1, 40);
        // Unequal channels on purpose: a pixel that had been shaded, even to black, would differ
        // from this colour.
        p->Caption()->SetColor(TColor(RGB(200, 30, 90)));
        p->Caption()->SetHeight(1);
        p->Caption()->SetShadeType(t);
        EXPECT_EQ(p->ShadingBitmap()->Canvas()->Pixels(0, 0), TColor(RGB(200, 30, 90))) << t;
        delete p;
    }
}

// The random kinds re-seed from the clock on every rebuild; with the seed pinned they come
// out alike, and the two metals stroke different diagonals.
TEST_F(PanelPaint, RandomKindsAtAFixedSeed) {
    struct Pin {
        // Swaps in a constant seed source and keeps the former one in old; the destructor puts it
        // back, also when a test body is left early.
        Pin() : old(SetRandomizeSource([]() -> Cardinal { return 20260401; })) {}
        ~Pin() { SetRandomizeSource(old); }
        TRandomizeSource old;
    };
    auto pixels = [](TVekPanel* p) {
        std::vector<TColor> v;
        TBitmap* s = p->ShadingBitmap();
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) v.push_back(s->Canvas()->Pixels(x, y));
        return v;
    };
    TVekPanel* p = NewPanel(0, 0, 120, 40);
    p->Caption()->SetColor(clWhite);
    p->Caption()->SetHeight(30);
    std::map<int, std::vector<TColor>> seen;
    for (TShadeType t : {stNoise, stLMetal, stRMetal}) {
        // The pin has to stand before the shade type is set, because that builds the bitmap and
        // seeds the generator. It ends with each round, so the last part of the test runs on the
        // real source again.
        Pin pin;
        // Going through stNormal first makes the next call a real change of kind in every round.
        p->Caption()->SetShadeType(stNormal);
        p->Caption()->SetShadeType(t);
        const std::vector<TColor> first = pixels(p);
        p->Caption()->SetShadeGrain(p->Caption()->ShadeGrain());  // a rebuild
        // The grain was set to the value it already had, which still rebuilds. Equal pixels then
        // show that the pattern depends on the seed alone, not on what the bitmap or the generator
        // held before.
        EXPECT_EQ(pixels(p), first) << t;
        std::set<TColor> distinct(first.begin(), first.end());
        EXPECT_GT(distinct.size(), 5u) << t << ": a texture, not a fill";
        for (TColor c : distinct) EXPECT_EQ(Red(c), Blue(c)) << t;
        seen[t] = first;
    }
    EXPECT_NE(seen[stLMetal], seen[stRMetal]);
    // Unpinned, the noise differs between rebuilds.
    p->Caption()->SetShadeType(stNoise);
    const std::vector<TColor> a = pixels(p);
    p->Caption()->SetShadeGrain(p->Caption()->ShadeGrain());
    EXPECT_NE(pixels(p), a);
}

// The plain and bitmap kinds leave the shading bitmap in the caption colour.
TEST_F(PanelPaint, PlainKindsFillTheShadingWithTheCaptionColour) {
    TVekPanel* p = NewPanel(0, 0, 60, 40);
    p->Caption()->SetColor(TColor(RGB(200, 30, 90)));
    for (TShadeType t : {stNormal, stXPCaption, stBitmap, stBitmapRStretch, stBitmapLStretch}) {
        // A horizontal shade is built first, so the plain kind has to overwrite old content; a
        // kind that merely skipped drawing would leave the gradient behind.
        p->Caption()->SetShadeType(stHShade);
        p->Caption()->SetShadeType(t);
        TBitmap* s = p->ShadingBitmap();
        for (TPoint at : {TPoint{0, 0}, TPoint{30, 10}, TPoint{59, 19}})
            EXPECT_EQ(s->Canvas()->Pixels(at.X, at.Y), TColor(RGB(200, 30, 90))) << t;
    }
}

// A left-stretched caption bitmap sits at the band's right and its first two columns fill
// the rest; one wider than the panel sits at the band's left with nothing stretched.
TEST_F(PanelPaint, LeftStretchedCaptionBitmap) {
    // Red overall, then the first 2 columns lime and the last 4 blue. The later fills lie over the
    // red, so the order counts, and a pixel's colour tells which part of the bitmap landed there.
    auto strip = [](int w) {
        auto b = std::make_unique<TBitmap>(w, 18, pf24bit);
        b->Canvas()->Brush()->SetColor(clRed);
        b->Canvas()->FillRect({0, 0, w, 18});
        b->Canvas()->Brush()->SetColor(clLime);
        b->Canvas()->FillRect({0, 0, 2, 18});
        b->Canvas()->Brush()->SetColor(clBlue);
        b->Canvas()->FillRect({w - 4, 0, w, 18});
        return b;
    };
    TVekPanel* p = NewPanel(0, 0, 100, 40);
    p->Caption()->SetVisible(true);
    p->Caption()->SetShadeType(stBitmapLStretch);
    // 40 wide in a panel of 100, so it covers columns 60 to 99: lime at 60 and 61, red up to 95,
    // blue from 96. Lime at column 30 can come only from the stretched part.
    auto narrow = strip(40);
    p->Caption()->SetBackground(narrow.get());
    Paint(p);
    EXPECT_EQ(At(30, 8), Sys(clLime)) << "the first columns stretched over 0 ... 60";
    EXPECT_EQ(At(61, 8), Sys(clLime)) << "the bitmap itself from 60";
    EXPECT_EQ(At(80, 8), Sys(clRed));
    EXPECT_EQ(At(98, 8), Sys(clBlue));
    auto wide = strip(200);
    p->Caption()->SetBackground(wide.get());
    Paint(p);
    EXPECT_EQ(At(0, 8), Sys(clLime)) << "at the band's left";
    EXPECT_EQ(At(50, 8), Sys(clRed));
    // The blue end is at columns 196 to 199, beyond the panel. Had 200 columns been squeezed into
    // 100, column 98 would show bitmap column 196 and be blue.
    EXPECT_EQ(At(98, 8), Sys(clRed)) << "cut at the panel's edge, not squeezed";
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
    // The caption is pure blue, so its shades have no red, whereas the white highlight and the
    // grey shadow do. Red 0 in row 1 therefore means shading and not frame.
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
    // Probed at (1, 1) because (0, 0) can hold the white highlight, which has the same colour as
    // the panel's background and would prove nothing.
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
    // The first part takes in the rounded right end of the caption; the second starts and ends in
    // the middle of the caption, the text and the background. Work that depends on the clip box
    // instead of the whole panel would shift something in one of them.
    for (TRect part : {TRect{70, 0, 120, 40}, TRect{10, 5, 60, 30}}) {
        TBitmap b(120, 40, pf24bit);
        // The same fill that Paint lays down, so pixels the panel does not paint agree in both
        // bitmaps too.
        b.Canvas()->Brush()->SetColor(TColor(0x123456));
        b.Canvas()->FillRect({0, 0, 120, 40});
        IntersectClipRect(b.Canvas(), part.Left, part.Top, part.Right, part.Bottom);
        p->PaintTo(b.Canvas(), 0, 0);
        int differ = 0;
        for (int x = part.Left; x < part.Right; ++x)
            for (int y = part.Top; y < part.Bottom; ++y)
                differ += b.Canvas()->Pixels(x, y) != whole.Canvas()->Pixels(x, y);
        EXPECT_EQ(differ, 0) << part.Left << "," << part.Top;
        // The clip is lifted before the last check, because reading a pixel outside the clip
        // region does not return its colour. (5, 39) lies outside both parts.
        SelectClipRgn(b.Canvas(), nullptr);
        EXPECT_EQ(b.Canvas()->Pixels(5, 39), TColor(0x123456)) << "outside the part: untouched";
    }
}

TEST(PanelGradient, MixAndSteps) {
    EXPECT_EQ(MixPanelColors(TColor(RGB(200, 0, 100)), TColor(RGB(0, 200, 0)), 100),
              TColor(RGB(200, 0, 100)));
    // The last argument is the first colour's share in percent: at 50 each channel is the mean,
    // (200 + 0) / 2, (0 + 200) / 2 and (100 + 0) / 2.
    EXPECT_EQ(MixPanelColors(TColor(RGB(200, 0, 100)), TColor(RGB(0, 200, 0)), 50),
              TColor(RGB(100, 100, 50)));
    TBitmap b(10, 10, pf24bit);
    DrawPanelGradient(b.Canvas(), TColor(RGB(0, 0, 0)), TColor(RGB(200, 0, 0)), true, {0, 0, 10, 10}, 0);
    EXPECT_EQ(b.Canvas()->Pixels(9, 9), TColor(0)) << "0 steps count as 1";
    // Two bands down the height: band i has i x 200 / 2 red, so rows 5 to 9 hold 100. With a
    // single band, as above, only the start colour is used.
    DrawPanelGradient(b.Canvas(), TColor(RGB(0, 0, 0)), TColor(RGB(200, 0, 0)), false, {0, 0, 10, 10}, 2);
    EXPECT_EQ(b.Canvas()->Pixels(0, 9), TColor(RGB(100, 0, 0)));
}

}  // namespace
