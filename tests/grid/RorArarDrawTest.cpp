// The grid's drawing routines, painted into bitmaps and read back at chosen pixels.
#include <gtest/gtest.h>

#include <functional>

#include "grid/RorArar.h"
#include "platform/graphics/GuiInit.h"

using namespace RorArar;

namespace {

// The drawing tests paint into a 24-bit bitmap of 140 x 50 pixels and read it back at points whose
// colour can be worked out beforehand. DrawTest builds a new bitmap for each test and lends out
// its canvas; the gradient, progress and pie suites derive from it and run once per table row.
// Gradient and progress cases expect white outside the painted area without filling it, while
// tests that loop over several pictures fill with white before each one. Where text or a system
// frame makes single pixels hard to predict, the expected picture is drawn into a second bitmap
// and the two are compared.
TColor Rgb(int r, int g, int b) { return TColor(RGB(Byte(r), Byte(g), Byte(b))); }

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bitmap member is already constructed when this runs, so only the calls after it,
        // which give the bitmap its format, size and canvas, can count on the application being
        // there.
        EnsureGuiApplication();
        bmp.SetPixelFormat(pf24bit);
        bmp.SetSize(140, 50);
        // The canvas belongs to bmp and goes away with it, so nothing here frees it.
        c = bmp.Canvas();
    }
    TColor At(int x, int y) { return c->Pixels(x, y); }
    // The leftmost and rightmost columns holding a pixel that passes the test (-1 when none).
    std::pair<int, int> Columns(const std::function<bool(TColor)>& test) {
        // Both ends start at -1, so a caller must check for -1 before comparing positions: as a
        // right end, -1 lies to the left of everything.
        int lo = -1, hi = -1;
        for (int x = 0; x < bmp.Width(); ++x)
            for (int y = 0; y < bmp.Height(); ++y)
                if (test(At(x, y))) {
                    // The first matching column fixes lo and later ones move only hi. A gap
                    // between two marks is therefore not noticed.
                    if (lo < 0) lo = x;
                    hi = x;
                    // One matching pixel settles the column, so the scan goes on with the next x.
                    break;
                }
        return {lo, hi};
    }

    TBitmap bmp;
    TCanvas* c = nullptr;
};

struct GradientCase {
    const char* name;
    TColor to;
    int steps;
    // The right and bottom edges are exclusive: with TRect(0, 0, 100, 10) row 9 is the last one
    // painted and row 10 must still be white.
    TRect r;
    bool horizontal;
    // Points to read after painting, each with the exact colour it must have.
    std::vector<std::pair<TPoint, TColor>> expected;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the struct's
// raw bytes.
void PrintTo(const GradientCase& k, std::ostream* os) { *os << k.name; }

// DrawTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GradientTest : public DrawTest, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(GradientTest, BandsAndOverlap) {
    const GradientCase& k = GetParam();
    // The start is black in all cases, so band i of n has the colour to * i / n. With red 200 and
    // 4 steps, x = 30 lies in band 1 (columns 25 to 49) and reads 200 * 1 / 4 = 50. The end colour
    // itself is not reached: the last band has 150.
    DrawGradient(c, clBlack, k.to, k.steps, k.r, k.horizontal);
    for (const auto& [p, colour] : k.expected)
        EXPECT_EQ(At(p.X, p.Y), colour) << k.name << " at " << p.X << "," << p.Y;
}

// In the vertical case the second of two bands starts at y = 20, so y = 30 reads half of blue 200.
// Zero or negative steps, like a missing end colour, must fill the whole rectangle with the start
// colour, not leave it unpainted.
INSTANTIATE_TEST_SUITE_P(
    Gradient, GradientTest,
    ::testing::Values(
        // Four bands of red 0, 50, 100, 150; below the rectangle nothing.
        GradientCase{"four", Rgb(200, 0, 0), 4, TRect(0, 0, 100, 10), true,
                     {{{10, 5}, Rgb(0, 0, 0)}, {{30, 5}, Rgb(50, 0, 0)}, {{60, 5}, Rgb(100, 0, 0)},
                      {{90, 5}, Rgb(150, 0, 0)}, {{90, 10}, clWhite}}},
        // A step of 3.33 pixels: the second band starts at 3 and would end before 7
        // without its extra pixel, leaving column 6 white.
        GradientCase{"uneven", Rgb(90, 0, 0), 3, TRect(0, 0, 10, 10), true,
                     {{{2, 5}, Rgb(0, 0, 0)}, {{6, 5}, Rgb(30, 0, 0)}, {{8, 5}, Rgb(60, 0, 0)}}},
        GradientCase{"vertical", Rgb(0, 0, 200), 2, TRect(0, 0, 20, 40), false,
                     {{{10, 5}, Rgb(0, 0, 0)}, {{10, 30}, Rgb(0, 0, 100)}, {{25, 30}, clWhite}}},
        GradientCase{"no steps", Rgb(0, 200, 0), 0, TRect(0, 0, 20, 10), true,
                     {{{2, 2}, Rgb(0, 0, 0)}, {{18, 8}, Rgb(0, 0, 0)}}},
        GradientCase{"negative steps", Rgb(0, 200, 0), -3, TRect(0, 0, 20, 10), true,
                     {{{18, 8}, Rgb(0, 0, 0)}}},
        GradientCase{"no end colour", clNone, 8, TRect(0, 0, 20, 10), true,
                     {{{0, 0}, Rgb(0, 0, 0)}, {{19, 9}, Rgb(0, 0, 0)}, {{20, 5}, clWhite}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "no
        // steps" becomes "no_steps". Only spaces are replaced here; a case name with other
        // punctuation would be rejected.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// Each channel moves by its own share, position / (end - start): at 2 of 4, green 200 gives 100
// and red 100 gives 50. The third case has a falling channel, 200 to 100, where 1 of 2 must give
// 150.
TEST(GradientAt, Cases) {
    struct Case {
        TColor from, to;
        int start, end, position;
        TColor expected;
    } cases[] = {
        {clBlack, Rgb(100, 200, 0), 0, 4, 2, Rgb(50, 100, 0)},
        // Position counts from 0 whatever Start is.
        {clBlack, Rgb(100, 200, 0), 10, 14, 2, Rgb(50, 100, 0)},
        {Rgb(200, 0, 0), Rgb(100, 0, 0), 0, 2, 1, Rgb(150, 0, 0)},
        // No end colour: the start colour as given, a system colour not converted.
        {clBtnFace, clNone, 0, 4, 2, clBtnFace},
        // An empty span gives the start colour instead of dividing by zero.
        {Rgb(1, 2, 3), clWhite, 5, 5, 3, Rgb(1, 2, 3)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GradientAt(k.from, k.to, k.start, k.end, k.position), k.expected)
            << k.start << ".." << k.end << " @" << k.position;
}

// ---- Progress bar ---------------------------------------------------------------------------
const TColor kDone = Rgb(255, 0, 0), kRest = Rgb(255, 255, 0);
// Blue and green text can be told from the red and yellow bar by the red channel alone, which is
// 255 in both bar colours and 0 in both text colours.
const TColor kDoneText = Rgb(0, 0, 255), kRestText = Rgb(0, 160, 0);
// The bar is 100 pixels wide, so a percentage is also a pixel count. The 10 pixels to its left
// leave room for the frame and for reading beyond it.
const TRect kBar(10, 10, 110, 40);

struct ProgressCase {
    const char* name;
    int value, min, max;
    const char* format;
    int doneRight;  // where the done colour ends, relative to the bar's left edge
};

void PrintTo(const ProgressCase& k, std::ostream* os) { *os << k.name; }

// Built like GradientTest: the canvas comes from DrawTest, the case from the parameter interface.
class ProgressTest : public DrawTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, FillsItsShareAndStaysInside) {
    const ProgressCase& k = GetParam();
    DrawProgressLin(c, kBar, kDone, kDoneText, kRest, kRestText, k.value, 0, 0, k.min, k.max,
                    k.format, clBlack, false);
    const int y = kBar.Top + 2;  // above the text
    // With nothing done there is no done column to read; the pixel left of the boundary would be
    // the frame.
    if (k.doneRight > 0) {
        EXPECT_EQ(At(kBar.Left + k.doneRight - 1, y), kDone) << k.name;
    }
    // A full bar has no rest colour left, and the pixel at the boundary would be the border. For
    // "half" both checks run: column 59 must be done and column 60 rest, which fixes the boundary
    // to the pixel.
    if (k.doneRight < kBar.Width()) {
        EXPECT_EQ(At(kBar.Left + k.doneRight, y), kRest) << k.name;
    }
    // The border and the outer frame in the canvas's old brush colour; nothing beyond.
    EXPECT_EQ(At(kBar.Right, y), clBlack) << k.name;
    // Column 9 touches the bar on the left as column 110 does on the right, the right edge being
    // exclusive.
    EXPECT_EQ(At(kBar.Left - 1, y), clBlack) << k.name;
    // Three pixels off on either side the canvas must be untouched, which limits how thick the
    // frame may be.
    EXPECT_EQ(At(kBar.Right + 3, y), clWhite) << k.name;
    EXPECT_EQ(At(kBar.Left - 3, y), clWhite) << k.name;
}

// For "format" the share is (75 - 50) / 100, so 25 pixels. A maximum of 0 gives an empty bar
// instead of a division by zero, and values outside the range are clamped to a full or an empty
// bar. The failed format changes only the text: the bar still fills 30 pixels.
INSTANTIATE_TEST_SUITE_P(
    Progress, ProgressTest,
    ::testing::Values(ProgressCase{"half", 50, 0, 100, "", 50},
                      // With a format the share is (Value - Min) of Max.
                      ProgressCase{"format", 75, 50, 100, "%d", 25},
                      ProgressCase{"format_max_zero", 75, 50, 0, "%d", 0},
                      ProgressCase{"over", 150, 0, 100, "", 100},
                      ProgressCase{"under", -20, 0, 100, "", 0},
                      // "%d %d" lacks an argument: the plain text, no exception in a paint.
                      ProgressCase{"bad_format", 30, 0, 100, "%d %d", 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, ProgressTextChangesColourWhereTheBarEnds) {
    // An empty format still draws a text, and the checks below depend on that.
    DrawProgressLin(c, kBar, kDone, kDoneText, kRest, kRestText, 50, 0, 0, 0, 100, "", clNone, false);
    const int middle = kBar.Left + 50;
    // Thresholds are used instead of equality because smoothed glyph edges mix the text colour
    // with the bar behind it. Green is tested against 80 because the text's own green is only 160.
    auto bluish = [](TColor t) { return GetBValue(t) > 128 && GetRValue(t) < 128 && GetGValue(t) < 128; };
    auto greenish = [](TColor t) { return GetGValue(t) > 80 && GetRValue(t) < 128 && GetBValue(t) < 128; };
    auto [blueLo, blueHi] = Columns(bluish);
    auto [greenLo, greenHi] = Columns(greenish);
    // Both colours must have been found first. If no blue were drawn, blueHi would be -1 and the
    // comparison with the middle would pass without proving anything.
    ASSERT_GE(blueLo, 0);
    ASSERT_GE(greenLo, 0);
    // No blue pixel may reach column 60 and no green one may lie before it, so a glyph crossing
    // the boundary has to be split there.
    EXPECT_LT(blueHi, middle);
    EXPECT_GE(greenLo, middle);
}

// ---- Pie ------------------------------------------------------------------------------------
struct PieCase {
    int percent;
    // Whether each quarter shows the slice colour, in the clockwise order in which the slice
    // grows.
    bool upperRight, lowerRight, lowerLeft, upperLeft;
};

void PrintTo(const PieCase& k, std::ostream* os) { *os << k.percent << "%"; }

class PieTest : public DrawTest, public ::testing::WithParamInterface<PieCase> {};

TEST_P(PieTest, SliceRunsClockwiseFromTwelve) {
    const PieCase& k = GetParam();
    // The odd size of 41 puts the centre on pixel 20, so the points at 10 and 30 lie equally far
    // from it, well inside the circle, one in each quarter.
    DrawProgressPie(c, TRect(0, 0, 41, 41), kDone, k.percent, false);
    // Comparing two bools checks absence as well as presence: a quarter that should be empty fails
    // when it is painted.
    EXPECT_EQ(At(30, 10) == kDone, k.upperRight) << k.percent;
    EXPECT_EQ(At(30, 30) == kDone, k.lowerRight) << k.percent;
    EXPECT_EQ(At(10, 30) == kDone, k.lowerLeft) << k.percent;
    EXPECT_EQ(At(10, 10) == kDone, k.upperLeft) << k.percent;
    // The outline is expected at every percentage, including 0, where there is no slice.
    EXPECT_EQ(At(20, 0), clGray) << "the circle's outline";
    EXPECT_NE(At(45, 20), kDone);
}

// Multiples of 25 fill a quarter wholly or not at all, so no test point lies near a slice's edge.
// 0 needs its own case because GDI draws a full ellipse for a pie whose two radials coincide. 130
// must look like 100.
INSTANTIATE_TEST_SUITE_P(Pie, PieTest,
                         ::testing::Values(PieCase{25, true, false, false, false},
                                           PieCase{50, true, true, false, false},
                                           PieCase{75, true, true, true, false},
                                           PieCase{100, true, true, true, true},
                                           PieCase{0, false, false, false, false},
                                           PieCase{130, true, true, true, true}));

// ---- Range bar ------------------------------------------------------------------------------
TEST_F(DrawTest, RangeIndicatorClampsAndShowsTheClampedValue) {
    // Shrunk to (2, 2)-(102, 18): centre 52, half 50.
    const TRect r(0, 0, 104, 20);
    const TColor neg = Rgb(255, 0, 0), pos = Rgb(0, 0, 255);
    struct Case {
        int value, range;
        // A column the bar must cover and one it must leave white; -1 for inside means that no bar
        // is expected. For 5 of 10 the bar is 25 long, from 52 to 77, so 75 is covered and 78 is
        // not. For -5 it runs from 27 to 52, so 30 is covered and 26 is not.
        int inside, outside;
        TColor colour;
        const char* shown;
    } cases[] = {
        {20, 10, 100, 50, pos, "10"},
        {5, 10, 75, 78, pos, "5"},
        {-5, 10, 30, 26, neg, "-5"},
        {-40, 10, 3, 1, neg, "-10"},
        // No range: no bar, the value as given.
        {7, 0, -1, 60, pos, "7"},
    };
    for (const Case& k : cases) {
        // The cases share one canvas, so the previous bar has to go first.
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, 140, 50));
        DrawRangeIndicator(c, r, k.value, k.range, true, neg, pos);
        if (k.inside >= 0) {
            // Row 17 is the last one inside the shrunken rectangle, whose bottom edge 18 is
            // exclusive.
            EXPECT_EQ(At(k.inside, 17), k.colour) << k.value << "/" << k.range;
        }
        EXPECT_EQ(At(k.outside, 17), clWhite) << k.value << "/" << k.range;
        // The same bar with the expected text drawn over it gives the same picture.
        TBitmap ref(140, 50, pf24bit);
        TCanvas* rc = ref.Canvas();
        rc->Brush()->SetColor(clWhite);
        rc->FillRect(TRect(0, 0, 140, 50));
        // The sixth argument is false here, which leaves the text out so that the expected one can
        // be drawn by hand.
        DrawRangeIndicator(rc, r, k.value, k.range, false, neg, pos);
        // A clear brush keeps the text's background from covering the bar.
        rc->Brush()->SetStyle(bsClear);
        TRect t(2, 2, 102, 18);
        DrawText(rc, k.shown, -1, &t, DT_CENTER | DT_TOP | DT_SINGLELINE);
        // Differences are counted so that a wrong picture gives one failure instead of one for
        // each pixel.
        int differing = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 104; ++x)
                if (At(x, y) != rc->Pixels(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << "shows " << k.shown;
    }
}

// ---- Error underline ------------------------------------------------------------------------
TEST_F(DrawTest, ErrorLinesStartAtTheCharacterAndStayInsideTheText) {
    const TRect r(10, 10, 130, 40);
    auto red = [](TColor t) { return t == clRed; };
    // Clears the canvas, draws one marker and returns the first and last red column. The start
    // position counts from 1, and both results are -1 when nothing was drawn.
    auto firstRed = [&](const AnsiString& text, int from, int len) {
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, 140, 50));
        DrawErrorLines(nullptr, c, text, r, 0, from, len);
        return Columns(red);
    };
    // The marker under the first character serves as the origin, so the left margin need not be
    // known here; other starts are compared by their distance from it.
    const auto [refLo, refHi] = firstRed("abcdef", 1, 1);
    ASSERT_GE(refLo, 0);
    // A marker from position 3 starts after two characters, so its shift is the width of "ab".
    const int ab = c->TextWidth("ab");
    struct Case {
        const char* text;
        int from, len;
        int shift;  // expected start relative to the first character's
    } cases[] = {
        {"abcdef", 3, 2, ab},
        // Running past the end: from its start to just after the text.
        {"abcdef", 5, 9, c->TextWidth("abcd")},
        // Byte 2 is the middle of the first Korean character: it marks from its start.
        {"가나다", 2, 1, 0},
        {"가나다", 4, 1, c->TextWidth("가")},
    };
    for (const Case& k : cases) {
        auto [lo, hi] = firstRed(k.text, k.from, k.len);
        EXPECT_EQ(lo - refLo, k.shift) << k.text << " from " << k.from;
        // The marker must be wider than one pixel column, even for a single character.
        EXPECT_GT(hi, lo) << k.text << " from " << k.from;
    }
    auto [lo, hi] = firstRed("abcdef", 5, 9);
    // The line may end a few pixels past the last character but must not run on for the nine
    // characters asked for.
    EXPECT_LE(hi - refLo, c->TextWidth("abcdef") + 8);
    // A marker that starts outside the text, or has no length, draws nothing.
    const struct {
        const char* text;
        int from, len;
    } outside[] = {{"abcdef", 0, 2}, {"abcdef", -4, -1}, {"abcdef", 7, 3}, {"abcdef", 2, 0}, {"", 1, 1}};
    // The first column is enough: -1 means that no red pixel is in the whole bitmap. The case 0, 2
    // would reach into the text but starts before position 1, and 7 is one past the last of six
    // characters.
    for (const auto& k : outside)
        EXPECT_EQ(firstRed(k.text, k.from, k.len).first, -1) << k.text << " from " << k.from << " len " << k.len;
}

// ---- Combo button and bitmaps -----------------------------------------------------------------
TEST_F(DrawTest, ComboButtonIsTheClassicFrameAtTheRightEnd) {
    // The themed flag must make no difference when there is no theme to draw with: both passes are
    // held against the same classic frame.
    for (bool themed : {false, true}) {
        TBitmap ref(140, 50, pf24bit);
        ref.Canvas()->Brush()->SetColor(clWhite);
        ref.Canvas()->FillRect(TRect(0, 0, 140, 50));
        // For a field of 100 x 20 the button is 16 wide, ends 2 pixels before the right edge and
        // keeps 1 pixel free above and below.
        TRect b(82, 1, 98, 19);
        DrawFrameControl(ref.Canvas(), &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, 140, 50));
        DrawComboButton(c, nullptr, TRect(0, 0, 100, 20), themed);
        int differing = 0;
        // The compared area is larger than the button on each side, so paint that strays outside
        // it is counted too.
        for (int y = 0; y < 22; ++y)
            for (int x = 70; x < 104; ++x)
                if (At(x, y) != ref.Canvas()->Pixels(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << "themed " << themed;
        // Two blank pictures would also be equal; this makes sure that something was drawn.
        EXPECT_NE(At(90, 10), clWhite);
    }
}

// A 3 x 2 bitmap: magenta (the transparent colour, top-left), blue and green pixels.
void MakeSample(TBitmap& b) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(3, 2);
    const TColor px[2][3] = {{Rgb(255, 0, 255), Rgb(0, 0, 255), Rgb(255, 0, 255)},
                             {Rgb(0, 255, 0), Rgb(255, 0, 255), Rgb(0, 0, 255)}};
    // The table is indexed by row and then column, while SetPixels takes the column first.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) b.Canvas()->SetPixels(x, y, px[y][x]);
}

// The canvas must be white around the target beforehand, and the target larger than 3 x 2, or the
// last two checks mean nothing. The magenta pixels away from the corner must change as well, so
// the colour is replaced wherever it occurs.
void ExpectSampleAt(TCanvas* c, int x0, int y0, TColor back) {
    EXPECT_EQ(c->Pixels(x0, y0), back);
    EXPECT_EQ(c->Pixels(x0 + 1, y0), Rgb(0, 0, 255));
    EXPECT_EQ(c->Pixels(x0 + 2, y0), back);
    EXPECT_EQ(c->Pixels(x0, y0 + 1), Rgb(0, 255, 0));
    EXPECT_EQ(c->Pixels(x0 + 1, y0 + 1), back);
    // Unscaled: the rest of the rectangle is not touched.
    EXPECT_EQ(c->Pixels(x0 + 3, y0), clWhite);
    EXPECT_EQ(c->Pixels(x0, y0 + 2), clWhite);
}

TEST_F(DrawTest, TransparentBitmapTakesTheBackColour) {
    TBitmap sample;
    MakeSample(sample);
    DrawBitmapTransp(c, &sample, clYellow, TRect(10, 10, 40, 40));
    ExpectSampleAt(c, 10, 10, clYellow);
}

TEST_F(DrawTest, NamedBitmapDrawsLikeTheBitmapAndAnUnknownNameRaises) {
    TBitmap sample;
    MakeSample(sample);
    TStringStream s;
    // The resource holds the bitmap's own stream format, so the named drawing has to load it back
    // before painting.
    sample.SaveToStream(&s);
    RegisterBitmapResource("DRAWTEST_SAMPLE", s.DataString());
    // The name was registered in capitals and is asked for in small letters, so the lookup must
    // ignore case.
    DrawBitmapResourceTransp(c, clAqua, TRect(20, 5, 40, 40), "drawtest_sample");
    ExpectSampleAt(c, 20, 5, clAqua);
    EXPECT_THROW(DrawBitmapResourceTransp(c, clAqua, TRect(0, 0, 9, 9), "DRAWTEST_NONE"),
                 EResNotFound);
}

TEST(LayeredWindows, AnswerTrueAndDoNothing) {
    BLENDFUNCTION blend;
    // Null handles are passed on purpose: the calls must succeed without a window.
    EXPECT_TRUE(DynaLink_UpdateLayeredWindow(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             0, &blend, 2));
    EXPECT_TRUE(DynaLink_SetLayeredWindowAttributes(nullptr, 0, 128, 2));
}

}  // namespace
