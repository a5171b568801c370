/*
 * Draws small pictures with the 32-bit bitmap and its helper functions and reads the pixels back
 * to check them. The fixture hands each test a white bitmap of 16 by 12; tests that need another
 * size resize it or make their own. Colours are written as alpha, red, green and blue from the top
 * byte down, and a check that leaves the alpha open masks it off. InitForms runs before any
 * drawing, so the icon test, which stands outside the fixture, calls it itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <set>

#include "platform/controls/Forms.h"
#include "skin/ZoBitmapUtils.h"
#include "skin/ZoUtils.h"

namespace {

class ZoDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        b.SetSize(16, 12);
        b.Clear(0xFFFFFFFF);
    }
    TKColor Rgb(int x, int y) { return b.GetPixel(x, y) & 0xFFFFFF; }
    // Walks the pixels as one run of width times height. When the result equals that product for
    // the background colour, nothing at all was drawn.
    int CountRgb(TKColor rgb) {
        int n = 0;
        for (int i = 0; i < b.Width() * b.Height(); ++i) n += (b.Bits()[i] & 0xFFFFFF) == rgb;
        return n;
    }
    TZoBitmap b;
};

TEST_F(ZoDrawTest, EdgesAndBevels) {
    // Right and bottom are exclusive, so this is a square of 3 by 3. The two corners where the
    // colours meet, (2, 0) and (0, 2), belong to the second colour, and the middle pixel is left
    // alone.
    b.DrawEdge({0, 0, 3, 3}, 0xFFFF0000, 0xFF0000FF);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}}) EXPECT_EQ(b.GetPixel(x, y), 0xFFFF0000u);
    for (auto [x, y] : {std::pair{0, 2}, {1, 2}, {2, 2}, {2, 0}, {2, 1}}) EXPECT_EQ(b.GetPixel(x, y), 0xFF0000FFu);
    EXPECT_EQ(b.GetPixel(1, 1), 0xFFFFFFFFu);
    // Half-transparent colours blend, the top-left twice.
    b.Clear(0xFF000000);
    b.DrawEdge({0, 0, 3, 3}, 0x80FFFFFF, 0x80FFFFFF);
    EXPECT_EQ(b.GetPixel(1, 0), BlendPixel(0x80FFFFFF, 0xFF000000));
    EXPECT_EQ(b.GetPixel(0, 0), BlendPixel(0x80FFFFFF, BlendPixel(0x80FFFFFF, 0xFF000000)));

    // The strength of each ring from the outside in. It falls by 17 per ring and ends at 17, so a
    // width of 3 gives 51, 34, 17; a single ring is the exception and uses 35.
    const struct {
        int width;
        std::vector<Byte> steps;
    } bevels[] = {{1, {35}}, {2, {34, 17}}, {3, {51, 34, 17}}};
    for (const auto& c : bevels) {
        b.Clear(0xFFFFFFFF);
        b.DrawBevel({0, 0, 10, 10}, 0xFF808080, c.width, false);
        for (int k = 0; k < c.width; ++k) {
            EXPECT_EQ(b.GetPixel(k, 5), RaisedColor(0xFF808080, c.steps[k])) << c.width << " " << k;
            EXPECT_EQ(b.GetPixel(9 - k, 5), SunkenColor(0xFF808080, c.steps[k]));
        }
        // Sunken is the same bevel with light and dark exchanged. It is drawn straight over the
        // raised one, as its opaque colours replace what was there.
        b.DrawBevel({0, 0, 10, 10}, 0xFF808080, c.width, true);
        EXPECT_EQ(b.GetPixel(0, 5), SunkenColor(0xFF808080, c.steps[0]));
    }
    // A bevel of width 0, an edge whose rectangle has no width and one wholly outside the bitmap
    // must all leave every pixel white.
    b.Clear(0xFFFFFFFF);
    b.DrawBevel({0, 0, 10, 10}, 0xFF808080, 0, false);
    b.DrawEdge({5, 5, 5, 9}, 0xFF000000, 0xFF000000);
    b.DrawEdge({-10, -10, -1, -1}, 0xFF000000, 0xFF000000);
    EXPECT_EQ(CountRgb(0xFFFFFF), 16 * 12);
}

TEST_F(ZoDrawTest, HalftonesAndGradients) {
    // A pixel whose x + y is even takes the second colour, any other the first: (0, 0) and (1, 1)
    // add up to 0 and 2, (1, 0) and (0, 1) to 1.
    b.FillHalftoneRect({0, 0, 2, 2}, 0xFF111111, 0xFF222222);
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF222222u);
    EXPECT_EQ(b.GetPixel(1, 1), 0xFF222222u);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFF111111u);
    EXPECT_EQ(b.GetPixel(0, 1), 0xFF111111u);
    b.FillHalftoneRect({3, 0, 5, 1}, 0xFF111111, 0xFF222222);  // odd left: the parity is absolute
    EXPECT_EQ(b.GetPixel(3, 0), 0xFF111111u);
    EXPECT_EQ(b.GetPixel(4, 0), 0xFF222222u);

    // Ten pixels: ten one-pixel bands, the first in c1, none in c2.
    b.Clear(0);
    b.FillGradientRect({0, 0, 10, 2}, 0x00000000, 0xFF0A14FF, false);
    std::set<TKColor> seen;
    for (int x = 0; x < 10; ++x) {
        // Each channel moves from its start by x tenths of the distance. Red runs to 10 and so
        // equals x, green runs to 20 and equals 2x, and alpha and blue run to 255. At x = 4 the
        // last two are 255 * 4 / 10 = 102, which gives 0x66040866.
        const TKColor want = TKColor(Round(x * 255.0 / 10)) << 24 | TKColor(x) << 16 |
                             TKColor(2 * x) << 8 | TKColor(Round(x * 255.0 / 10));
        EXPECT_EQ(b.GetPixel(x, 1), want) << x;
        seen.insert(b.GetPixel(x, 0));
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.count(0xFF0A14FF), 0u);
    // The right edge is exclusive, so column 10 keeps the cleared value.
    EXPECT_EQ(b.GetPixel(10, 0), 0u);
    // Vertical, three rows: begin, one third, two thirds.
    b.FillGradientRect({0, 5, 1, 8}, 0xFF000000, 0xFF0000FF, true);
    EXPECT_EQ(b.GetPixel(0, 5), 0xFF000000u);
    // Blue grows by 255 / 3 = 85 per row, which is 0x55, and reaches 170, 0xAA, in the last row.
    // The full 255 is not reached, just as in the horizontal case.
    EXPECT_EQ(b.GetPixel(0, 6), 0xFF000055u);
    EXPECT_EQ(b.GetPixel(0, 7), 0xFF0000AAu);
}

TEST_F(ZoDrawTest, ShapesReadBackAsPixels) {
    b.FillEllipse({2, 2, 12, 10}, 0xFFFF0000);
    EXPECT_EQ(Rgb(7, 6), 0xFF0000u);
    EXPECT_EQ(Rgb(2, 2), 0xFFFFFFu);  // the corner of the box is outside the ellipse
    EXPECT_EQ(b.GetPixel(0, 0), 0xFFFFFFFFu);

    // White with an alpha of 0, so that the full comparison at (8, 6) shows that an outline leaves
    // even the alpha of its inside alone.
    b.Clear(0x00FFFFFF);
    b.DrawEllipse({0, 0, 16, 12}, 0xFF00FF00);
    EXPECT_EQ(Rgb(8, 0), 0x00FF00u);
    EXPECT_EQ(Rgb(8, 6), 0xFFFFFFu);  // outline only
    EXPECT_EQ(b.GetPixel(8, 6), 0x00FFFFFFu);

    b.Clear(0xFFFFFFFF);
    b.MoveTo(0, 3);
    b.LineTo(8, 3, 0xFF0000FF);
    EXPECT_EQ(Rgb(0, 3), 0x0000FFu);
    EXPECT_EQ(Rgb(7, 3), 0x0000FFu);
    EXPECT_EQ(Rgb(8, 3), 0xFFFFFFu);  // the end point is not drawn
    // The pen moves to the end point although that pixel is not painted, so a following line
    // starts there without a gap or a pixel drawn twice.
    EXPECT_EQ(b.PenPos, (TPoint{8, 3}));

    b.Clear(0xFFFFFFFF);
    // A right-angled triangle whose long side is x + y = 12: (2, 2) adds up to 4 and lies inside,
    // (10, 10) to 20 and lies outside.
    const TPoint tri[] = {{0, 0}, {12, 0}, {0, 12}};
    b.FillPolygon(tri, 2, 0xFF123456);
    EXPECT_EQ(Rgb(2, 2), 0x123456u);
    EXPECT_EQ(Rgb(10, 10), 0xFFFFFFu);
    b.Clear(0xFFFFFFFF);
    // The pattern follows the same parity as the rectangle fill: 2 + 2 is even and takes the
    // second colour, 3 + 2 is odd and takes the first.
    b.FillHalftonePolygon(tri, 2, 0xFF111111, 0xFF222222);
    EXPECT_EQ(Rgb(2, 2), 0x222222u);
    EXPECT_EQ(Rgb(3, 2), 0x111111u);
    EXPECT_EQ(Rgb(10, 10), 0xFFFFFFu);
    b.Clear(0xFFFFFFFF);
    b.FillRoundRect({1, 1, 15, 11}, 6, 0xFF00FF00);
    EXPECT_EQ(Rgb(8, 6), 0x00FF00u);
    EXPECT_EQ(Rgb(1, 1), 0xFFFFFFu);

    b.Clear(0xFF000000);
    b.FillRadialGradientRect({0, 0, 16, 12}, 0xFFFFFFFF, 0xFF000000, {50, 50});
    // The centre at 50, 50 falls on (8, 6), the middle of 16 by 12. The three points checked lie
    // on one diagonal, and only their order in brightness is required, not exact values.
    EXPECT_GT(b.GetPixel(8, 6) & 0xFF, 0xF0u);  // c1 at the centre, darker outwards
    EXPECT_LT(b.GetPixel(0, 0) & 0xFF, b.GetPixel(4, 3) & 0xFF);
    EXPECT_LT(b.GetPixel(4, 3) & 0xFF, b.GetPixel(8, 6) & 0xFF);
}

TEST_F(ZoDrawTest, TextStraightAndTurned) {
    // A bitmap without a size must measure text as 0 rather than fail.
    TZoBitmap empty;
    EXPECT_EQ(empty.TextWidth("abc"), 0);
    EXPECT_EQ(empty.TextHeight("abc"), 0);
    b.SetSize(40, 40);
    b.Clear(0xFFFFFFFF);
    b.Font()->SetColor(clBlack);
    b.Font()->SetHeight(-12);
    // The size is measured before drawing, and every pixel of ink must then fall inside a box of
    // that size at (2, 2).
    const int w = b.TextWidth("II"), h = b.TextHeight("II");
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    b.DrawText("II", 2, 2);
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (Rgb(x, y) != 0xFFFFFF) {
                ++dark;
                EXPECT_TRUE(x >= 2 && x < 2 + w && y >= 2 && y < 2 + h) << x << "," << y;
            }
    EXPECT_GT(dark, 0);

    // Turned clockwise, the text's rows become columns: its box is h wide and w high.
    for (bool clockwise : {true, false}) {
        b.Clear(0xFFFFFFFF);
        b.Font()->SetColor(clRed);
        b.DrawVerticalText("II", {10, 5, 10 + h, 5 + w}, 0, clockwise);
        int red = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (b.GetPixel(x, y) != 0xFFFFFFFF) {
                    ++red;
                    EXPECT_EQ(b.GetPixel(x, y), 0xFFFF0000u);  // full colour, no smoothing
                    // The far edges are inclusive here, which allows the turned text one pixel
                    // more than the straight text gets.
                    EXPECT_TRUE(x >= 10 && x <= 10 + h && y >= 5 && y <= 5 + w) << x << "," << y;
                }
        EXPECT_GT(red, 0) << clockwise;
    }
    b.Clear(0xFFFFFFFF);
    // The rectangle has no width, so nothing may be drawn.
    b.DrawVerticalText("II", {10, 5, 10, 30}, 0, true);
    EXPECT_EQ(CountRgb(0xFFFFFF), 40 * 40);
}

TEST_F(ZoDrawTest, RegionFromBitmapMatchesEveryPixel) {
    TZoBitmap m;
    m.SetSize(9, 7);
    // The pattern scatters key pixels so that rows break into runs of different lengths, and the
    // diagonal makes neighbouring rows differ. The marked pixels alternate between two values by
    // column; what counts as transparent is left to IsKeyPixel, with which the region has to
    // agree.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            m.SetPixel(x, y, ((x * 7 + y * 3) % 5 == 0 || x == y) ? (x % 2 ? 0xFF7F007Fu : ckTransparent)
                                                                    : 0x00102030u);
    HRGN rgn = CreateRegionFromBitmap(&m, 100, 50);
    ASSERT_NE(rgn, nullptr);
    // The loops go one pixel past each side, to show that the region does not reach beyond the
    // bitmap. The bounds are tested first, so GetPixel is not called for those points.
    for (int y = -1; y <= 7; ++y)
        for (int x = -1; x <= 9; ++x) {
            const bool opaque = x >= 0 && y >= 0 && x < 9 && y < 7 && !IsKeyPixel(m.GetPixel(x, y));
            EXPECT_EQ(PtInRegion(rgn, 100 + x, 50 + y), opaque) << x << "," << y;
        }
    DeleteObject(rgn);

    m.Clear(ckTransparent);
    m.SetAlpha(0x80);
    // With every pixel transparent the result is a real but empty region, which the caller still
    // has to delete. Only a bitmap without a size gives a null one.
    rgn = CreateRegionFromBitmap(&m, 0, 0);
    ASSERT_NE(rgn, nullptr);
    TRect box;
    EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
    DeleteObject(rgn);
    TZoBitmap none;
    EXPECT_EQ(CreateRegionFromBitmap(&none, 0, 0), nullptr);
}

TEST_F(ZoDrawTest, GlyphsTakeTheGivenColour) {
    TZoBitmap target;
    target.SetSize(20, 20);
    target.Clear(0xFF00FF00);
    DrawFrameControlGlyph(target.Canvas(), {2, 2, 18, 18}, DFC_CAPTION, DFCS_CAPTIONCLOSE, clRed);
    int red = 0;
    for (int i = 0; i < 400; ++i) {
        const TKColor rgb = target.Bits()[i] & 0xFFFFFF;
        // Only the given colour and the untouched background may appear. A blended edge or a
        // leftover from a mask would show as a third colour.
        EXPECT_TRUE(rgb == 0xFF0000 || rgb == 0x00FF00) << std::hex << rgb;
        red += rgb == 0xFF0000;
    }
    EXPECT_GT(red, 0);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF00FF00u);
}

TEST_F(ZoDrawTest, VerticalTextOnACanvas) {
    TZoBitmap target;
    target.SetSize(30, 40);
    target.Clear(0xFFFFFFFF);
    TCanvas* c = target.Canvas();
    c->Font()->SetColor(clBlue);
    c->Font()->SetHeight(-12);
    // The result is positive when text was drawn, and 0 for the rectangle without width at the end
    // of the test.
    EXPECT_GT(DrawVerticalText(c, u"Ab", {5, 5, 25, 35}, 0, false), 0);
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            if ((target.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                ++ink;
                EXPECT_TRUE(x >= 5 && x < 25 && y >= 5 && y < 35) << x << "," << y;
                // The font's colour, untinted by the colour key the text was turned on.
                EXPECT_EQ(target.GetPixel(x, y) & 0xFFFFFF, 0x0000FFu) << x << "," << y;
            }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(DrawVerticalText(c, u"Ab", {5, 5, 5, 35}, 0, true), 0);
}

TEST_F(ZoDrawTest, PlasmaRunsBetweenItsColours) {
    std::unique_ptr<TZoBitmap> p(GetPlasma(0xFF000000, 0xFFECEC00));
    ASSERT_EQ(p->Width(), 150);
    ASSERT_EQ(p->Height(), 150);
    std::set<TKColor> colours;
    for (int i = 0; i < 150 * 150; ++i) {
        const TKColor c = p->Bits()[i];
        EXPECT_EQ(c >> 24, 0xFFu);
        EXPECT_EQ(c & 0xFF, 0u);
        // Red and green both run from 0 to 0xEC, so they must be equal in every pixel; blue is 0
        // at both ends and must stay 0.
        EXPECT_EQ((c >> 16) & 0xFF, (c >> 8) & 0xFF);  // both channels step alike
        EXPECT_LE((c >> 16) & 0xFF, 0xECu);
        colours.insert(c);
    }
    EXPECT_GT(colours.size(), 20u);
    std::unique_ptr<TZoBitmap> q(GetPlasma(0xFF000000, 0xFFECEC00));
    EXPECT_NE(std::memcmp(p->Bits(), q->Bits(), 150 * 150 * 4), 0);  // a new picture each time
    // Falling channels: from c1 down towards c2.
    std::unique_ptr<TZoBitmap> down(GetPlasma(0xFFEC0000, 0xFF000000));
    // A falling channel must never rise above its start. A step below 0 that wrapped round would
    // show up here as a value near 255.
    for (int i = 0; i < 150 * 150; ++i) EXPECT_LE((down->Bits()[i] >> 16) & 0xFF, 0xECu);
}

}  // namespace

TEST(ZoDrawIcon, CentresASixteenPixelBoxAndDrawsTheIconAtItsOwnSize) {
    InitForms();
    auto iconOf = [](int size) {
        TBitmap face(size, size, pf32bit);
        face.Canvas()->Brush()->SetColor(clRed);
        face.Canvas()->FillRect(TRect{0, 0, size, size});
        auto icon = std::make_unique<TIcon>();
        icon->Assign(&face);
        return icon;
    };
    // The box of 16 is centred in the rectangle: (40 - 16) / 2 = 12 and (30 - 16) / 2 = 7. In a
    // rectangle from 10 to 20 it starts at 10 + (10 - 16) / 2 = 7, outside the rectangle. The icon
    // of 32 starts at the same corner as one of 16 would and is cut off by the sheet at 40.
    const struct { int size; TRect r; TRect painted; } cases[] = {
        {16, {0, 0, 40, 30}, {12, 7, 28, 23}},
        {16, {10, 10, 20, 20}, {7, 7, 23, 23}},   // a box larger than the rectangle
        {32, {0, 0, 40, 40}, {12, 12, 40, 40}},   // the icon's own size from the box's corner
        {0, {0, 0, 40, 30}, {}},                   // no icon: nothing
    };
    for (const auto& c : cases) {
        TBitmap sheet(40, 40, pf24bit);
        sheet.Canvas()->Brush()->SetColor(clWhite);
        sheet.Canvas()->FillRect(TRect{0, 0, 40, 40});
        auto icon = c.size ? iconOf(c.size) : nullptr;
        DrawIcon(sheet.Canvas(), c.r, icon.get());
        TRect box{};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (sheet.Canvas()->Pixels(x, y) == clRed) {
                    // A right edge of 0 means that no red pixel has been seen yet. The rows are
                    // read from the top, so the first hit already fixes the top edge, and only the
                    // other three can still grow.
                    if (box.Right == 0) box = {x, y, x + 1, y + 1};
                    box.Left = std::min(box.Left, x);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        EXPECT_EQ(box.Left, c.painted.Left) << c.size;
        EXPECT_EQ(box.Top, c.painted.Top) << c.size;
        EXPECT_EQ(box.Right, c.painted.Right) << c.size;
        EXPECT_EQ(box.Bottom, c.painted.Bottom) << c.size;
    }
}
