// Drawing utilities: gradient bands, the check pattern, cells of picture strips, shortened
// texts in Latin and Korean, the average character size.
#include <gtest/gtest.h>

#include "graphics/qaVclutils.h"
#include "tests/support/ControlsFixture.h"

namespace {

class DrawingTest : public ControlsTest {
protected:
    // A bitmap filled with red around the area the routine draws into.
    TBitmap* Canvas(int w, int h) {
        bmp_ = std::make_unique<TBitmap>(w, h, pf24bit);
        bmp_->Canvas()->Brush()->SetColor(clRed);
        bmp_->Canvas()->FillRect(Rect(0, 0, w, h));
        return bmp_.get();
    }
    std::unique_ptr<TBitmap> bmp_;
};

TColor Gray(int v) { return TColor(RGB(Byte(v), Byte(v), Byte(v))); }

TEST_F(DrawingTest, GradientBandsAndTheRemainder) {
    struct Case {
        const char* name;
        TFillDirection dir;
        Byte colours;
        TRect r;
        // (x, y) and the colour expected there
        std::vector<std::pair<TPoint, TColor>> pixels;
    };
    const TRect nine = Rect(1, 1, 4, 10);
    for (const Case& c : {
             Case{"FourBandsTopDown", fdTopToBottom, 4, nine,
                  {{{1, 1}, Gray(0)}, {{2, 2}, Gray(0)}, {{2, 3}, Gray(85)}, {{2, 5}, Gray(170)},
                   {{3, 7}, Gray(255)}, {{3, 8}, Gray(255)}, {{2, 9}, clWhite}, {{2, 10}, clRed}, {{4, 5}, clRed}}},
             Case{"FourBandsBottomUp", fdBottomToTop, 4, nine,
                  {{{2, 1}, Gray(255)}, {{2, 3}, Gray(170)}, {{2, 7}, Gray(0)}, {{2, 9}, clBlack}}},
             Case{"LeftToRight", fdLeftToRight, 2, Rect(0, 0, 5, 2),
                  {{{0, 0}, Gray(0)}, {{1, 1}, Gray(0)}, {{2, 0}, Gray(255)}, {{4, 1}, clWhite}, {{0, 2}, clRed}}},
             Case{"OneColour", fdTopToBottom, 1, nine, {{{2, 1}, clBlack}, {{2, 9}, clBlack}}},
             Case{"OnePixelHigh", fdTopToBottom, 8, Rect(0, 0, 3, 1), {{{1, 0}, clWhite}, {{1, 1}, clRed}}},
             Case{"Empty", fdTopToBottom, 8, Rect(2, 2, 2, 6), {{{2, 2}, clRed}}}}) {
        SCOPED_TRACE(c.name);
        TBitmap* b = Canvas(6, 12);
        GradientFillRect(b->Canvas(), c.r, clBlack, clWhite, c.dir, c.colours);
        for (const auto& [p, colour] : c.pixels)
            EXPECT_EQ(b->Canvas()->Pixels(p.X, p.Y), colour) << p.X << "," << p.Y;
    }
}

TEST_F(DrawingTest, CheckPatternStartsWithTheSecondColour) {
    std::unique_ptr<TBitmap> p(CreateTwoColorsBrushPattern(clWhite, clNavy));
    EXPECT_EQ(p->Width(), 8);
    EXPECT_EQ(p->Height(), 8);
    EXPECT_EQ(p->Canvas()->Pixels(0, 0), clNavy);
    EXPECT_EQ(p->Canvas()->Pixels(1, 0), clWhite);
    EXPECT_EQ(p->Canvas()->Pixels(1, 1), clNavy);
    EXPECT_EQ(p->Canvas()->Pixels(7, 6), clWhite);
}

TEST_F(DrawingTest, BitmapCellOfAStrip) {
    // 4 columns x 2 rows of 5 x 3 cells, cell k filled with grey 10 k.
    TBitmap strip(20, 6, pf24bit);
    for (int k = 0; k < 8; ++k) {
        strip.Canvas()->Brush()->SetColor(Gray(10 * k));
        strip.Canvas()->FillRect(Bounds((k % 4) * 5, (k / 4) * 3, 5, 3));
    }
    strip.SetTransparentColor(clLime);
    strip.SetTransparent(true);
    struct Case { int cols, rows, index, grey, w, h, lastGrey; };
    for (const Case& c : {Case{4, 2, 5, 50, 5, 3, 50}, Case{4, 2, -3, 0, 5, 3, 0}, Case{4, 2, 2, 20, 5, 3, 20},
                          Case{0, 0, 0, 0, 20, 6, 70}}) {
        TBitmap cell;
        AssignBitmapCell(&strip, &cell, c.cols, c.rows, c.index);
        EXPECT_EQ(cell.Width(), c.w);
        EXPECT_EQ(cell.Height(), c.h);
        EXPECT_EQ(cell.Canvas()->Pixels(0, 0), Gray(c.grey)) << c.index;
        EXPECT_EQ(cell.Canvas()->Pixels(c.w - 1, c.h - 1), Gray(c.lastGrey)) << c.index;
        EXPECT_EQ(cell.TransparentColor(), clLime);
        EXPECT_TRUE(cell.Transparent());
    }
    AssignBitmapCell(nullptr, &strip, 1, 1, 0);  // nothing
    EXPECT_EQ(strip.Width(), 20);
}

TEST_F(DrawingTest, MinimizeTextKeepsWholeCharacters) {
    TBitmap* b = Canvas(10, 10);
    TCanvas* c = b->Canvas();
    struct Case { AnsiString text; int keep; };  // characters of one byte or two
    // Latin, then six Korean syllables (two bytes each).
    for (const Case& k : {Case{"abcdef", 3}, Case{"\xB0\xA1\xB3\xAA\xB4\xD9\xB6\xF3\xB8\xB6\xB9\xD9", 6}}) {
        const AnsiString three = k.text.substr(0, size_t(k.keep)) + "...";
        const AnsiString four = k.text.substr(0, size_t(k.keep + k.keep / 3)) + "...";
        // Too narrow for the whole text and for four characters and "...", wide enough for three.
        ASSERT_LT(c->TextWidth(three), c->TextWidth(four));
        ASSERT_LT(c->TextWidth(three), c->TextWidth(k.text));
        EXPECT_EQ(MinimizeText(k.text, c, c->TextWidth(three)), three);
        EXPECT_EQ(MinimizeText(k.text, c, c->TextWidth(k.text)), k.text);
        // Nothing fits: the last candidate, "...", is returned unmeasured.
        EXPECT_EQ(MinimizeText(k.text, c, 1), "...");
    }
    // A Korean text never loses half a character, whatever the width.
    const AnsiString ko = "\xB0\xA1" "a\xB3\xAA" "bc\xB4\xD9";
    for (int w = 0; w < c->TextWidth(ko); ++w) {
        AnsiString r = MinimizeText(ko, c, w);
        AnsiString body = r.substr(0, r.size() - (r.size() >= 3 && r.ends_with("...") ? 3 : 0));
        EXPECT_EQ(cp949::CutToWidth(body, body.size()), body) << w;
    }
}

TEST_F(DrawingTest, AverageCharacterSize) {
    TCanvas* c = Canvas(10, 10)->Canvas();
    TPoint s = GetAveCharSize(c);
    EXPECT_GT(s.X, 0);
    EXPECT_EQ(s.Y, c->TextHeight("W"));
}

}  // namespace
