// zv: own unit
// The string grid's painting, checked on pixels of grids painted into bitmaps.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "grid/RorArar.h"
#include "platform/classes/Classes.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "tests/grid/GridTestUtil.h"

// Sets up small string grids through their setters and event handlers, then compares sampled
// pixels, pixel counts or returned values with what the settings call for. Painting tests mostly
// go through PaintGrid: configure g, call Paint, then read bmp, which keeps the old picture until
// Paint runs again. Parameterised suites hold their cases in small structs, and each painted case
// starts from a new grid, so no state passes between them. Measuring, alignment and setter tests
// use a bare grid. Googletest sets up the environment registered here before the first test and
// owns it.
static ::testing::Environment* const guiEnv =
    ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

namespace {

// The cells end at x = 4 * 61 = 244 and y = 5 * 21 = 105, so a strip 56 wide on the right and one
// 35 high at the bottom stay free. Tests of the background and the outline sample there, for
// example at (30, 120), so these sizes cannot shrink freely.
constexpr int kW = 300, kH = 140;

// Four columns of 60, five rows of 20, no border and no scroll bars: cell (c, r) lies at
// x = 61 c, y = 21 r with its grid lines.
struct PaintGrid {
    ZIzeDavudaVeda g{nullptr};
    TBitmap bmp{kW, kH, pf24bit};
    PaintGrid() {
        g.SetBounds(0, 0, kW, kH);
        g.SetBorderStyle(bsNone);
        g.SetScrollBars(ssNone);
        g.SetColCount(4);
        g.SetRowCount(5);
        g.SetDefaultColWidth(60);
        g.SetDefaultRowHeight(20);
        // Sets the five rows one by one as well, so that the pitch of 21 the coordinates count on
        // does not rest on the default height alone. Rows a test adds later are not covered by
        // this loop.
        for (int r = 0; r < 5; ++r) g.SetRowHeights(r, 20);
    }
    void Paint() {
        // No test expects fuchsia, so a spot the grid leaves unpainted cannot pass for a correct
        // colour left over from an earlier Paint. This also keeps repeated calls independent of
        // each other.
        bmp.Canvas()->Brush()->SetColor(clFuchsia);
        bmp.Canvas()->FillRect(Rect(0, 0, kW, kH));
        g.PaintTo(bmp.Canvas(), 0, 0);
    }
    COLORREF At(int x, int y) { return GetPixel(bmp.Canvas(), x, y); }
    // A pixel well inside the cell, away from its text.
    COLORREF Inside(int c, int r) {
        const TRect rc = g.CellRect(c, r);
        return At(rc.Right - 6, rc.Bottom - 4);
    }
};

// Pixels hold plain RGB, while a TColor such as clWindow or clBtnFace stands for an entry in the
// system colours, so it is resolved before a comparison.
COLORREF RGBOf(TColor c) { return ColorToRGB(c); }

// ---- Bands and selection ---------------------------------------------------------------------

struct BandCase {
    int primary, secondary;
    // Element 0 stands for row 1, as row 0 is fixed; hence the r - 1 in the test.
    std::vector<bool> primaryRows;  // rows 1..4
};

class Bands : public ::testing::TestWithParam<BandCase> {};

// Expects row r to be primary when (r - 1) % (primary + secondary) is below primary. With lengths
// 2 and 1, rows 1 to 4 give 0, 1, 2, 0, so row 3 alone is secondary.
TEST_P(Bands, NormalRowsCycleFromTheFirstNormalRow) {
    const BandCase& k = GetParam();
    PaintGrid p;
    p.g.SetShowSelection(false);
    p.g.Bands()->SetPrimaryColor(clYellow);
    p.g.Bands()->SetSecondaryColor(clAqua);
    p.g.Bands()->SetPrimaryLength(k.primary);
    p.g.Bands()->SetSecondaryLength(k.secondary);
    p.g.Bands()->SetActive(true);
    p.Paint();
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(p.Inside(2, r), RGBOf(k.primaryRows[r - 1] ? clYellow : clAqua));
    }
    // Fixed cells keep the fixed colour.
    p.g.SetLook(glStandard);
    // Paints again because the look changed after the first picture. The standard look fills fixed
    // cells with one plain colour, so an exact comparison works; the bands are still active here
    // and must not reach column 0.
    p.Paint();
    EXPECT_EQ(p.Inside(0, 2), RGBOf(p.g.FixedColor()));
}

INSTANTIATE_TEST_SUITE_P(Cycles, Bands,
                         ::testing::Values(BandCase{1, 1, {true, false, true, false}},
                                           BandCase{2, 1, {true, true, false, true}},
                                           BandCase{1, 2, {true, false, false, true}}));

struct SelectionCase {
    TColor selectionColor;
    TColor cellColor;      // a cell colour of its own in the selected cell, or clNone
    TColor expectSelected;
};

class Selection : public ::testing::TestWithParam<SelectionCase> {};

// A selection colour wins over the cell's own colour, while clNone as selection colour lets what
// lies beneath show: the cell's own red, or the window colour when it has none.
TEST_P(Selection, SelectedCellsTakeTheSelectionColourOrKeepTheirOwn) {
    const SelectionCase& k = GetParam();
    PaintGrid p;
    p.g.SetSelectionColorEx(k.selectionColor);
    if (k.cellColor != clNone) p.g.SetColors(2, 2, k.cellColor);
    // TGridRect takes left, top, right, bottom, so this selects columns 1 to 2 and rows 1 to 2.
    // Cell (2, 2) is its last corner and (3, 3) the first cell diagonally outside.
    p.g.SetSelection(TGridRect{1, 1, 2, 2});
    p.Paint();
    EXPECT_EQ(p.Inside(2, 2), RGBOf(k.expectSelected));
    EXPECT_EQ(p.Inside(3, 3), RGBOf(clWindow));  // outside the selection
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Selection,
    ::testing::Values(SelectionCase{TColor(0xEACAB6), clNone, TColor(0xEACAB6)},
                      SelectionCase{clLime, clRed, clLime},
                      SelectionCase{clNone, clNone, clWindow},
                      SelectionCase{clNone, clRed, clRed}));

TEST(GridPaint, HiddenSelectionShowsNoSelectionColour) {
    PaintGrid p;
    p.g.SetShowSelection(false);
    p.g.SetSelection(TGridRect{1, 1, 2, 2});
    p.Paint();
    EXPECT_EQ(p.Inside(2, 2), RGBOf(clWindow));
}

// ---- Looks of the fixed cells ------------------------------------------------------------------

struct LookCase {
    TGridLook look;
    bool flat;
    std::function<void(PaintGrid&, const TRect&)> check;
};

class FixedLooks : public ::testing::TestWithParam<LookCase> {};

// Header (2, 0) has no text, so a point 20 pixels from its left edge shows the bare look: fill,
// gradient or edge line. The glXP look appears with the flat flag off and on, so the flag's effect
// is seen on one look.
TEST_P(FixedLooks, FixedCellsPaintTheirLook) {
    const LookCase& k = GetParam();
    PaintGrid p;
    p.g.SetFixedColor(clBtnFace);
    p.g.SetLook(k.look);
    p.g.SetFlatEx(k.flat);
    p.Paint();
    k.check(p, p.g.CellRect(2, 0));
}

// The checks compare with this literal although the grid is given clBtnFace, so they hold just
// where the system's button face is 212, 208, 200.
const COLORREF face = RGB(212, 208, 200);

INSTANTIATE_TEST_SUITE_P(
    Looks, FixedLooks,
    ::testing::Values(
        // The XP and DOZ looks: a white to button-face gradient from top to bottom, a dark
        // line at the bottom and a white one at the top.
        LookCase{glXP, false,
                 [](PaintGrid& p, const TRect& r) {
                     // Three pixels in from the top and bottom skip the white and the dark edge
                     // line, so both samples come from the gradient itself. Their order is
                     // checked, not their exact values.
                     const COLORREF top = p.At(r.Left + 20, r.Top + 3);
                     const COLORREF low = p.At(r.Left + 20, r.Bottom - 3);
                     EXPECT_GT(GetRValue(top), GetRValue(low));
                     EXPECT_EQ(p.At(r.Left + 20, r.Top + 1), RGB(255, 255, 255));
                     EXPECT_EQ(p.At(r.Left + 20, r.Bottom - 1),
                               ColorToRGB(RorArar::DarkenColor(TColor(face))));
                 }},
        LookCase{glDOZ, false,
                 [](PaintGrid& p, const TRect& r) {
                     EXPECT_GT(GetRValue(p.At(r.Left + 20, r.Top + 3)), GetRValue(p.At(r.Left + 20, r.Bottom - 3)));
                 }},
        // Flat: the plain fixed colour, no gradient.
        LookCase{glXP, true,
                 [](PaintGrid& p, const TRect& r) {
                     EXPECT_EQ(p.At(r.Left + 20, r.Top + 3), face);
                     EXPECT_EQ(p.At(r.Left + 20, r.Bottom - 3), face);
                 }},
        LookCase{glStandard, false,
                 [](PaintGrid& p, const TRect& r) {
                     EXPECT_EQ(p.At(r.Left + 20, r.Top + 3), face);
                     EXPECT_EQ(p.At(r.Left + 20, r.Bottom - 3), face);
                 }},
        // Classic: raised edges, a black line on the right.
        LookCase{glClassic, false,
                 [](PaintGrid& p, const TRect& r) {
                     EXPECT_EQ(p.At(r.Right - 1, r.Top + 8), RGB(0, 0, 0));
                     EXPECT_EQ(p.At(r.Left + 20, r.Top + 8), face);
                 }},
        // List view without visual styles: a button face with a white outline.
        LookCase{glListView, false,
                 [](PaintGrid& p, const TRect& r) {
                     EXPECT_EQ(p.At(r.Left + 20, r.Top + 1), RGB(255, 255, 255));
                     EXPECT_EQ(p.At(r.Left + 20, r.Top + 8), face);
                 }},
        // Soft with 3-D: white top line and a dark line at the bottom.
        LookCase{glSoft, false, [](PaintGrid& p, const TRect& r) {
                     EXPECT_EQ(p.At(r.Left + 20, r.Top), RGB(255, 255, 255));
                     EXPECT_EQ(p.At(r.Left + 20, r.Top + 8), face);
                     EXPECT_EQ(p.At(r.Left + 20, r.Bottom - 1),
                               ColorToRGB(RorArar::DarkenColor(TColor(face))));
                 }}));

TEST(GridPaint, ActiveCellHeadersTakeTheirGradientInTheXPLook) {
    PaintGrid p;
    p.g.SetActiveCellShow(true);
    p.g.SetActiveCellColor(clRed);
    // Both ends of the gradient get the same red, so every step is pure red and one pixel can be
    // compared exactly wherever it lies in the header.
    p.g.SetActiveCellColorTo(clRed);
    p.g.SetCol(2);
    p.g.SetRow(3);
    p.Paint();
    EXPECT_EQ(p.Inside(2, 0), RGBOf(clRed));  // header of the current column
    EXPECT_EQ(p.Inside(0, 3), RGBOf(clRed));  // header of the current row
    EXPECT_NE(p.Inside(1, 0), RGBOf(clRed));
}

// ---- Background outside the cells -------------------------------------------------------------

struct BackgroundCase {
    TBackGroundDisplay display;
    TColor colorTo;
    bool painted;  // the strip right of the cells shows the gradient
};

class Background : public ::testing::TestWithParam<BackgroundCase> {};

// With two columns and three rows the cells end at x = 122 and y = 63. The point (200, 10)
// therefore lies right of them and (30, 120) below them.
TEST_P(Background, GradientFillsOnlyTheAreaOutsideTheCells) {
    const BackgroundCase& k = GetParam();
    PaintGrid p;
    p.g.SetColCount(2);
    p.g.SetRowCount(3);
    p.g.BackGround()->SetCells(bcFixed);  // the normal cells keep their colour
    p.g.BackGround()->SetDisplay(k.display);
    p.g.BackGround()->SetColor(clRed);
    p.g.BackGround()->SetColorTo(k.colorTo);
    p.g.SetShowSelection(false);
    p.Paint();
    const COLORREF strip = p.At(200, 10);
    const COLORREF below = p.At(30, 120);
    if (k.painted) {
        EXPECT_NE(strip, RGBOf(clWindow));
        EXPECT_NE(below, RGBOf(clWindow));
        EXPECT_GT(GetRValue(strip), 0);
    } else {
        EXPECT_EQ(strip, RGBOf(clWindow));
        EXPECT_EQ(below, RGBOf(clWindow));
    }
    EXPECT_EQ(p.Inside(1, 1), RGBOf(clWindow));  // the cells themselves are left alone
}

// The gradient runs across the whole row, so column 1 has more red and less blue than column 3. If
// each cell started a gradient of its own, the same offset in both would give equal colours and
// the comparisons would fail.
TEST(GridPaint, GradientBackgroundRunsThroughTheCellsItAdmits) {
    PaintGrid p;
    p.g.SetShowSelection(false);
    p.g.BackGround()->SetCells(bcNormal);
    p.g.BackGround()->SetDisplay(bdGradientHorz);
    p.g.BackGround()->SetColor(clRed);
    p.g.BackGround()->SetColorTo(clBlue);
    p.g.SetColors(3, 3, clLime);
    p.Paint();
    const COLORREF left = p.Inside(1, 2), right = p.Inside(3, 2);
    EXPECT_GT(GetRValue(left), GetRValue(right));  // red fades towards blue
    EXPECT_LT(GetBValue(left), GetBValue(right));
    EXPECT_EQ(p.Inside(3, 3), RGBOf(clLime));        // a cell colour of its own stays
}

// A clNone end colour switches the gradient off, and bdTile without a bitmap has nothing to tile,
// so both of these cases leave the window colour.
INSTANTIATE_TEST_SUITE_P(Displays, Background,
                         ::testing::Values(BackgroundCase{bdGradientHorz, clBlue, true},
                                           BackgroundCase{bdGradientVert, clBlue, true},
                                           BackgroundCase{bdGradientHorz, clNone, false},
                                           BackgroundCase{bdTile, clBlue, false}));

TEST(GridPaint, CellsThatFillTheClientPaintNoBackground) {
    PaintGrid p;
    p.g.SetColCount(10);
    p.g.SetRowCount(10);
    p.g.BackGround()->SetCells(bcFixed);
    p.g.BackGround()->SetDisplay(bdGradientHorz);
    p.g.BackGround()->SetColor(clRed);
    p.g.BackGround()->SetColorTo(clBlue);
    p.Paint();
    // Every pixel belongs to a cell: no pure gradient colour appears where a cell is.
    EXPECT_EQ(p.Inside(4, 4), RGBOf(clWindow));
}

struct WallpaperCase {
    int width, height;
    TBackGroundCells cells;
    bool covered;  // a normal cell shows the wallpaper
};

class Wallpaper : public ::testing::TestWithParam<WallpaperCase> {};

// The tile is one solid green, so where a tile begins does not matter and one pixel decides. The 7
// by 5 tile does not divide the cell pitch of 61 by 21 evenly, so tiles cross cell borders.
TEST_P(Wallpaper, TilesCoverCellsAndEmptyBitmapsTileNothing) {
    const WallpaperCase& k = GetParam();
    PaintGrid p;
    p.g.SetShowSelection(false);
    TBitmap tile(k.width, k.height, pf24bit);
    if (k.width > 0 && k.height > 0) {
        tile.Canvas()->Brush()->SetColor(clGreen);
        tile.Canvas()->FillRect(Rect(0, 0, k.width, k.height));
    }
    p.g.BackGround()->SetBitmap(&tile);
    p.g.BackGround()->SetDisplay(bdTile);
    p.g.BackGround()->SetCells(k.cells);
    p.Paint();  // a bitmap without width or height must not hang or divide by zero
    EXPECT_EQ(p.Inside(2, 3), RGBOf(k.covered ? clGreen : clWindow));
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, Wallpaper,
                         ::testing::Values(WallpaperCase{8, 8, bcNormal, true},
                                           WallpaperCase{7, 5, bcAll, true},
                                           WallpaperCase{8, 8, bcFixed, false},
                                           WallpaperCase{0, 8, bcNormal, false},
                                           WallpaperCase{8, 0, bcAll, false},
                                           WallpaperCase{0, 0, bcNormal, false}));

TEST(GridPaint, ZeroSizedBackgroundBitmapTilesNothingOutsideTheCells) {
    PaintGrid p;
    p.g.SetColCount(2);
    TBitmap empty(0, 12, pf24bit);
    p.g.BackGround()->SetBitmap(&empty);
    p.g.BackGround()->SetDisplay(bdTile);
    p.g.BackGround()->SetCells(bcAll);
    p.Paint();
    EXPECT_EQ(p.At(250, 50), RGBOf(clWindow));
}

// ---- Sort indicator ------------------------------------------------------------------------

TEST(GridPaint, SortArrowSitsRightOfTheHeaderText) {
    PaintGrid p;
    p.g.SetLook(glStandard);
    p.g.SortSettings()->SetColumn(2);
    p.g.SortSettings()->SetShow(true);
    p.Paint();
    const TRect r = p.g.CellRect(2, 0);
    // Empty left-aligned text: the arrow's centre at left + 10 (inside the grid lines), top + 8.
    const int x = r.Left + 1 + 10, y = r.Top + 1 + 8;
    // Cell (2, 0) starts at (122, 0), which puts the arrow's centre at (133, 9). The base line is
    // then read at y = 13, the left flank at (131, 9) and the check for stray pixels at y = 29,
    // inside row 1.
    EXPECT_EQ(p.At(x, y + 4), RGB(255, 255, 255));  // ascending: white base line
    EXPECT_EQ(p.At(x - 2, y), RGB(128, 128, 128));   // grey left flank
    EXPECT_EQ(p.At(x - 2, y + 20), RGBOf(clWindow)); // nothing in the row below
    // Descending turns it over: grey top line.
    p.g.SortSettings()->SetDirection(sdDescending);
    p.Paint();
    EXPECT_EQ(p.At(x, y - 4), RGB(128, 128, 128));
    // Another column shows nothing.
    const TRect o = p.g.CellRect(1, 0);
    EXPECT_EQ(p.At(o.Left + 11, o.Top + 13), face);
}

TEST(GridPaint, SortIndexMarkIsATriangleInTheIndexColour) {
    PaintGrid p;
    p.g.SetLook(glStandard);
    p.g.SortSettings()->SetColumn(2);
    p.g.SortSettings()->SetShow(true);
    p.g.SortSettings()->SetIndexShow(true);
    p.g.SortIndexes()->AddIndex(2, false);  // descending: pointing down
    p.Paint();
    const TRect r = p.g.CellRect(2, 0);
    const int x = r.Left + 1 + 10, y = r.Top + 1 + 8;
    // The centre is (133, 9) again. The samples (137, 6), near the wide top, and (133, 15), just
    // above the tip, both lie inside a triangle that points down. The test sets no index colour,
    // so yellow is the default.
    EXPECT_EQ(p.At(x + 4, y - 3), RGBOf(clYellow));
    EXPECT_EQ(p.At(x, y + 6), RGBOf(clYellow));  // tip at y + 8
}

// ---- Borders ---------------------------------------------------------------------------------

struct BorderCase {
    TCellBorder side;
    std::function<TPoint(const TRect&)> onLine;
};

class Borders : public ::testing::TestWithParam<BorderCase> {};

TEST_P(Borders, EachSideIsDrawnWithItsPen) {
    const BorderCase& k = GetParam();
    PaintGrid p;
    p.g.SetShowSelection(false);
    // The handler gets the row before the column, the reverse of OnHasComboBox. Cell (2, 2) would
    // hide a mix-up of the two; the next test uses column 1, row 3 and would show it.
    p.g.OnGetCellBorder = [&](TObject*, int ARow, int ACol, TPen* APen, TCellBorders& B) {
        if (ACol != 2 || ARow != 2) return;
        B << k.side;
        APen->SetColor(clRed);
    };
    p.Paint();
    const TPoint at = k.onLine(p.g.CellRect(2, 2));
    EXPECT_EQ(p.At(at.X, at.Y), RGBOf(clRed));
    EXPECT_EQ(p.Inside(3, 3), RGBOf(clWindow));
}

// The top line lies on the first pixel row, Top, while the left one is a pixel in at Left + 1 and
// the others are at Right - 2 and Bottom - 2. The other coordinate is near the middle of the side,
// away from the corners.
INSTANTIATE_TEST_SUITE_P(
    Sides, Borders,
    ::testing::Values(BorderCase{cbLeft, [](const TRect& r) { return Point(r.Left + 1, r.Top + 10); }},
                      BorderCase{cbRight, [](const TRect& r) { return Point(r.Right - 2, r.Top + 10); }},
                      BorderCase{cbTop, [](const TRect& r) { return Point(r.Left + 30, r.Top); }},
                      BorderCase{cbBottom, [](const TRect& r) { return Point(r.Left + 30, r.Bottom - 2); }}));

TEST(GridPaint, BorderPropEventGivesEachSideItsOwnPen) {
    PaintGrid p;
    p.g.SetShowSelection(false);
    p.g.OnGetCellBorder = [](TObject*, int ARow, int ACol, TPen*, TCellBorders& B) {
        if (ACol == 1 && ARow == 3) B = TCellBorders{cbLeft, cbRight};
    };
    // Of the four pens the first drives the left side and the third the right one. This handler
    // colours them for whichever cell asks, so the other handler alone confines the borders to
    // cell (1, 3).
    p.g.OnGetCellBorderProp = [](TObject*, int, int, TPen* L, TPen*, TPen* R, TPen*) {
        L->SetColor(clBlue);
        R->SetColor(clLime);
    };
    p.Paint();
    const TRect r = p.g.CellRect(1, 3);
    EXPECT_EQ(p.At(r.Left + 1, r.Top + 10), RGBOf(clBlue));
    EXPECT_EQ(p.At(r.Right - 2, r.Top + 10), RGBOf(clLime));
}

// ---- The combo button of combo cells ---------------------------------------------------------

struct ComboCase {
    bool alwaysVisible;
    int col, row;
    bool button;
};

class ComboButton : public ::testing::TestWithParam<ComboCase> {};

// Compares with a button drawn by DrawEditButton at the same coordinates on a second bitmap, so
// the painted button must match the editor's pixel for pixel, without a list of expected colours
// here.
TEST_P(ComboButton, ComboCellsShowTheEditorsDropDownButton) {
    const ComboCase& k = GetParam();
    PaintGrid p;
    p.g.SetShowSelection(false);
    p.g.ControlLook()->SetDropDownAlwaysVisible(k.alwaysVisible);
    // As the semester-grade import asks: row 1, columns after the first two.
    p.g.OnHasComboBox = [](TObject*, int ACol, int ARow, bool& Has) { Has = ARow == 1 && ACol > 1; };
    p.g.SetCellEx(k.col, k.row, "text");
    p.Paint();
    // The button as the edit half draws it, on a bitmap of its own.
    const TRect cell = p.g.CellRect(k.col, k.row);
    TBitmap ref(kW, kH, pf24bit);
    DrawEditButton(ref.Canvas(), Rect(cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1), false);
    const TRect b = EditButtonRect(Rect(cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1));
    int same = 0, total = 0;
    for (int y = b.Top; y < b.Bottom; ++y)
        for (int x = b.Left; x < b.Right; ++x, ++total)
            if (p.At(x, y) == GetPixel(ref.Canvas(), x, y)) ++same;
    // A cell without a button may still agree with the reference in some pixels, such as those
    // that happen to share a colour, so less than half is asked for rather than none.
    if (k.button) EXPECT_EQ(same, total);
    else EXPECT_LT(same, total / 2);
}

// Cell (1, 1) fails the handler's column test and (2, 2) its row test, both with the setting on.
// The last case asks for (2, 1) again with the setting off.
INSTANTIATE_TEST_SUITE_P(Cells, ComboButton,
                         ::testing::Values(ComboCase{true, 2, 1, true}, ComboCase{true, 3, 1, true},
                                           ComboCase{true, 1, 1, false}, ComboCase{true, 2, 2, false},
                                           ComboCase{false, 2, 1, false}));

TEST(GridPaint, ComboButtonLeavesTheTextOutOfItsStrip) {
    PaintGrid p;
    p.g.SetShowSelection(false);
    p.g.ControlLook()->SetDropDownAlwaysVisible(true);
    p.g.OnHasComboBox = [](TObject*, int ACol, int ARow, bool& Has) { Has = ARow == 1 && ACol == 2; };
    TAlignment right = taRightJustify;
    p.g.OnGetAlignment = [&](TObject*, int, int, TAlignment& HA, TVAlignment&) { HA = right; };
    p.g.SetCellEx(2, 1, "WWWWWW");
    p.Paint();
    const TRect cell = p.g.CellRect(2, 1);
    // Right-aligned text ends left of the button: some dark text pixel just left of it.
    bool text = false;
    // Searches the 13 columns from Right - 30 to Right - 18. Red and blue below 90 count as dark,
    // which also accepts partly blended edges of smoothed text but not a light background; the
    // loops stop at the first hit.
    for (int x = cell.Right - 30; x < cell.Right - 17 && !text; ++x)
        for (int y = cell.Top + 2; y < cell.Bottom - 2 && !text; ++y)
            if (GetRValue(p.At(x, y)) < 90 && GetBValue(p.At(x, y)) < 90) text = true;
    EXPECT_TRUE(text);
}

// ---- Alignment and formatted text ------------------------------------------------------------

struct AlignCase {
    const char* text;
    bool autoNum;
    int ownAlign;  // -1 none
    TAlignment expect;
};

class Alignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Alignment, NumbersGoRightUnlessTheCellSaysOtherwise) {
    const AlignCase& k = GetParam();
    ZIzeDavudaVeda g(nullptr);
    g.SetAutoNumAlign(k.autoNum);
    g.SetCellEx(1, 1, k.text);
    if (k.ownAlign >= 0) g.SetAlignments(1, 1, TAlignment(k.ownAlign));
    // The Word packs both alignments: the horizontal one in the low byte and the vertical one in
    // the high byte, so a & 0xFF and a >> 8 take them apart.
    const Word a = g.GetCellAlignment(1, 1);
    EXPECT_EQ(TAlignment(a & 0xFF), k.expect);
    EXPECT_EQ(TVAlignment(a >> 8), vtaTop);
}

// An empty text does not count as a number and stays left. The last case shows that an alignment
// set for the cell comes before the automatic one, although 12.5 alone would go right.
INSTANTIATE_TEST_SUITE_P(Cases, Alignment,
                         ::testing::Values(AlignCase{"12.5", true, -1, taRightJustify},
                                           AlignCase{"-7", true, -1, taRightJustify},
                                           AlignCase{"abc", true, -1, taLeftJustify},
                                           AlignCase{"", true, -1, taLeftJustify},
                                           AlignCase{"12.5", false, -1, taLeftJustify},
                                           AlignCase{"12.5", true, taCenter, taCenter}));

// The cell's own taCenter and the grid's vtaCenter are set first, so both bytes of the result can
// show that the event overrides them.
TEST(GridPaint, AlignmentEventHasTheLastWord) {
    ZIzeDavudaVeda g(nullptr);
    g.SetVAlignmentEx(vtaCenter);
    g.SetAlignments(1, 1, taCenter);
    g.OnGetAlignment = [](TObject*, int, int, TAlignment& HA, TVAlignment& VA) {
        HA = taRightJustify;
        VA = vtaBottom;
    };
    const Word a = g.GetCellAlignment(1, 1);
    EXPECT_EQ(TAlignment(a & 0xFF), taRightJustify);
    EXPECT_EQ(TVAlignment(a >> 8), vtaBottom);
}

TEST(GridPaint, FormattedCellUsesTheFloatFormatOnlyForNumbers) {
    ZIzeDavudaVeda g(nullptr);
    g.SetCellEx(1, 1, "3.14159");
    g.SetCellEx(1, 2, "abc");
    EXPECT_EQ(g.GetFormattedCell(1, 1), "3.14159");  // no event: as stored
    // Counts the calls made after the handler is attached. Two lookups must give two calls, so the
    // event is asked even for the text cell, which then ignores the format.
    int calls = 0;
    g.OnGetFloatFormat = [&](TObject*, int, int, bool& IsFloat, AnsiString& F) {
        ++calls;
        F = "%.1f";
    };
    EXPECT_EQ(g.GetFormattedCell(1, 1), "3.1");
    EXPECT_EQ(g.GetFormattedCell(1, 2), "abc");
    EXPECT_EQ(calls, 2);
}

// ---- A paint changes nothing the grid keeps --------------------------------------------------

TEST(GridPaint, PaintingCreatesNoCellPropertiesAndChangesNothingSaved) {
    PaintGrid p;
    p.g.SetRowCount(8);
    gridtest::FillLabels(p.g);
    p.g.AddNode(2, 3);
    p.g.AddCheckBox(2, 6, true, false);
    p.g.SetAutoNumAlign(true);
    p.g.Bands()->SetActive(true);
    p.g.SetActiveCellShow(true);
    p.g.SortSettings()->SetShow(true);
    p.g.OnGetCellBorder = [](TObject*, int, int, TPen*, TCellBorders& B) { B << cbTop; };
    // Records for every cell, row by row over all of TotalColCount, whether it has properties, so
    // one created anywhere during a paint changes the list.
    const auto props = [&] {
        std::vector<bool> v;
        for (int r = 0; r < p.g.RowCount(); ++r)
            for (int c = 0; c < p.g.TotalColCount(); ++c) v.push_back(p.g.HasCellProperties(c, r));
        return v;
    };
    // Copies the stream with its explicit size, so zero bytes do not cut the text short and the
    // comparison takes in the whole saved grid.
    const auto saved = [&] {
        TMemoryStream ms;
        p.g.SaveToStream(&ms);
        return AnsiString(static_cast<const char*>(ms.Memory()), std::size_t(ms.Size()));
    };
    const std::vector<bool> propsBefore = props();
    const AnsiString before = saved();
    // Steps through the looks by number, so it covers those from glStandard to glListView in the
    // enumeration; a look added outside that range would not be painted here.
    for (int look = glStandard; look <= glListView; ++look) {
        p.g.SetLook(TGridLook(look));
        p.Paint();
    }
    EXPECT_EQ(props(), propsBefore);
    EXPECT_EQ(saved(), before);
}

// ---- Non-client border of the flat looks ------------------------------------------------------

struct BorderLookCase {
    TGridLook look;
    bool flat;
    bool drawn;
};

class FlatBorder : public ::testing::TestWithParam<BorderLookCase> {};

// The points at x = 1, x = 298 and y = 138 are each one pixel in from the window's edge and clear
// of the cells. The standard and classic cases have the same bsSingle border, so they show that
// the grey comes from the look.
TEST_P(FlatBorder, FlatLooksDrawAGreyOutlineInsideTheWindow) {
    const BorderLookCase& k = GetParam();
    PaintGrid p;
    p.g.SetBorderStyle(bsSingle);
    p.g.SetLook(k.look);
    p.g.SetFlatEx(k.flat);
    p.Paint();
    // Below the cells, where the grid shows its plain colour unless the outline runs there.
    EXPECT_EQ(p.At(1, 120) == RGB(128, 128, 128), k.drawn);
    EXPECT_EQ(p.At(kW - 2, 120) == RGB(128, 128, 128), k.drawn);
    EXPECT_EQ(p.At(150, kH - 2) == RGB(128, 128, 128), k.drawn);
}

INSTANTIATE_TEST_SUITE_P(Looks, FlatBorder,
                         ::testing::Values(BorderLookCase{glXP, false, true},
                                           BorderLookCase{glSoft, false, true},
                                           BorderLookCase{glListView, false, true},
                                           BorderLookCase{glXP, true, false},
                                           BorderLookCase{glStandard, false, false},
                                           BorderLookCase{glClassic, false, false}));

// ---- Setters ---------------------------------------------------------------------------------

TEST(GridPaint, SelectionSettersRepaintOnlyOnChange) {
    gridtest::CountingGrid g;
    g.ResetCounts();
    // Writing back the present values must not repaint. The three calls after it each change
    // something and together must invalidate three times, which needs the defaults to differ from
    // clRed, clWhite and false.
    g.SetSelectionColorEx(g.SelectionColor());
    g.SetShowSelectionEx(g.ShowSelection());
    EXPECT_EQ(g.invalidations, 0);
    g.SetSelectionColorEx(clRed);
    g.SetSelectionTextColorEx(clWhite);
    g.SetShowSelectionEx(false);
    EXPECT_EQ(g.invalidations, 3);
}

TEST(GridPaint, ThemeAdaptWithoutVisualStylesTakesTheClassicColours) {
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedGradient(clRed, clBlue);
    g.ControlLook()->SetFixedGradientFrom(clRed);
    g.SetAutoThemeAdaptEx(true);
    EXPECT_EQ(g.FixedGradientFrom(), TColor(0xFFFFFF));
    EXPECT_EQ(g.FixedGradientTo(), TColor(ColorToRGB(clBtnFace)));
    EXPECT_EQ(g.ControlLook()->FixedGradientFrom(), clNone);
    EXPECT_EQ(g.SearchFooter()->ColorTo(), TColor(0xFFD9B3));
    EXPECT_EQ(g.ActiveCellColor(), TColor(0xFFFFFF));
    EXPECT_EQ(g.ActiveCellColorTo(), TColor(0xFFD9B3));
}

}  // namespace

namespace {

// ---- The box of rotated text -----------------------------------------------------------------

struct RotatedCase {
    int w, h, angle;
    TPoint box;
};

class RotatedBox : public ::testing::TestWithParam<RotatedCase> {};

// Each side of the box is the sum of two projections plus 12. At 0 degrees this gives 40 + 12 = 52
// by 10 + 12 = 22, and at 90 the two change places. At 45 degrees 40 gives 28 and 10 gives 7, so
// both sides are 28 + 7 + 12 = 47.
TEST_P(RotatedBox, TheTurnedTextsProjectionsAddUp) {
    const RotatedCase& k = GetParam();
    EXPECT_EQ(ZIzeDavudaVeda::RotatedTextBox(k.w, k.h, k.angle), k.box);
}

INSTANTIATE_TEST_SUITE_P(Angles, RotatedBox,
                         ::testing::Values(RotatedCase{40, 10, 0, {52, 22}},
                                           RotatedCase{40, 10, 90, {22, 52}},
                                           RotatedCase{40, 10, 180, {52, 22}},
                                           RotatedCase{40, 10, 270, {22, 52}},
                                           // 45 degrees: 7 + 28 across, 7 + 28 down.
                                           RotatedCase{40, 10, 45, {47, 47}},
                                           // A square text keeps a box at 45 degrees.
                                           RotatedCase{20, 20, 45, {40, 40}}));

// The flat size is measured first, while the cell still holds plain text, and then serves as input
// to RotatedTextBox. At 90 degrees the result is height + 12 by width + 12, so a word wider than
// high comes out higher than wide.
TEST(GridPaint, RotatedCellMeasuresItsTurnedText) {
    ZIzeDavudaVeda g(nullptr);
    g.SetCellEx(1, 1, "Rotated");
    const TPoint flat = g.GetCellTextSize(1, 1, false);
    g.AddRotated(1, 1, 90, "Rotated");
    const TPoint turned = g.GetCellTextSize(1, 1, false);
    EXPECT_EQ(turned, ZIzeDavudaVeda::RotatedTextBox(flat.X, flat.Y, 90));
    EXPECT_LT(turned.X, turned.Y);
}

TEST(GridPaint, RichCellMeasuresInItsFirstCharactersFont) {
    ZIzeDavudaVeda g(nullptr);
    const auto size = [&](const char* doc) {
        g.SetCellEx(1, 1, doc);
        return g.GetCellTextSize(1, 1, false);
    };
    // The fs value in RTF counts half points, so 16 is 8 points and 48 is 24. Three times the font
    // size leaves room for rounding above the factor 2 asked for below.
    const TPoint small = size("{\\rtf1\\fs16 HHHH}");
    const TPoint large = size("{\\rtf1\\fs48 HHHH}");
    EXPECT_GT(large.X, small.X * 2);
    EXPECT_GT(large.Y, small.Y * 2);
    // Only the first character's font counts: later runs do not change it.
    EXPECT_EQ(size("{\\rtf1\\fs16 HH\\fs48 HH}"), small);
}

}  // namespace

// ---- Rich text, zoom, blink, picked cells, disjunct drags, sizing lines ----------------------

namespace {

// Pixels of exactly one colour inside R.
int CountColour(PaintGrid& p, const TRect& R, TColor Colour) {
    const COLORREF want = RGBOf(Colour);
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x) n += p.At(x, y) == want;
    return n;
}

// Pixels strongly of one primary colour (red, green or blue): that channel high, the others
// low. Antialiased text at small sizes seldom has a pixel of exactly its colour.
int CountTint(PaintGrid& p, const TRect& R, TColor Primary) {
    const COLORREF want = RGBOf(Primary);
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x) {
            const COLORREF px = p.At(x, y);
            bool match = true;
            // COLORREF keeps red in bits 0 to 7, green in 8 to 15 and blue in 16 to 23. For clRed
            // the red byte must be at least 0xC0 and the other two below 0xA0: red half blended
            // with white, about (255, 128, 128), still counts, while white and yellow do not.
            for (int shift : {0, 8, 16}) {
                const unsigned ch = (px >> shift) & 0xFF;
                match = match && (((want >> shift) & 0xFF) ? ch >= 0xC0 : ch < 0xA0);
            }
            n += match;
        }
    return n;
}

// Pixels of a cell that differ from the given background.
int CountInk(PaintGrid& p, int c, int r, TColor Background) {
    const TRect rc = p.g.CellRect(c, r);
    // Leaves out the last pixel column and row, so that a grid line there does not count as ink.
    // The blink test relies on this, as it expects exactly 0 for a cell whose text is hidden.
    const TRect in = Rect(rc.Left, rc.Top, rc.Right - 1, rc.Bottom - 1);
    return in.Width() * in.Height() - CountColour(p, in, Background);
}

}  // namespace

struct RichCase {
    bool selected;
    bool keep;
    TColor present, absent;
};

class RichCells : public ::testing::TestWithParam<RichCase> {};

// The document's text is red through its colour table. A selected cell recolours it with the
// selection text colour, blue, unless SelectionRTFKeep is on. Neither the white nor the yellow
// cell background passes CountTint as red or blue, so the counts come from the text.
TEST_P(RichCells, RunsKeepTheirColourUnlessTheSelectionRecoloursThem) {
    const RichCase& k = GetParam();
    PaintGrid p;
    p.g.SetSelectionColorEx(clYellow);
    p.g.SetSelectionTextColorEx(clBlue);
    p.g.SetSelectionRTFKeep(k.keep);
    p.g.SetCells(2, 2, "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\fs20\\cf1 HHHH}");
    if (k.selected) p.g.SetSelection(TGridRect{2, 2, 2, 2});
    else p.g.SetSelection(TGridRect{1, 4, 1, 4});
    p.Paint();
    const TRect rc = p.g.CellRect(2, 2);
    EXPECT_GT(CountTint(p, rc, k.present), 10);
    EXPECT_EQ(CountTint(p, rc, k.absent), 0);
    // The runs stay inside their cell: nothing reaches the cell to the right.
    EXPECT_EQ(CountTint(p, p.g.CellRect(3, 2), k.present), 0);
    // The recolouring for a selected cell must not outlast the paint: a colour left on the grid's
    // RichEdit could reach texts drawn later.
    EXPECT_EQ(p.g.RichEdit()->AllTextColor(), clNone);
}

INSTANTIATE_TEST_SUITE_P(Looks, RichCells,
                         ::testing::Values(RichCase{false, false, clRed, clBlue},
                                           RichCase{true, false, clBlue, clRed},
                                           RichCase{true, true, clRed, clBlue}));

TEST(GridPaint, RichTextCellShowsItsBoldRunsHeavier) {
    const auto ink = [](const char* doc) {
        PaintGrid p;
        p.g.SetCells(2, 2, doc);
        p.g.SetSelection(TGridRect{1, 4, 1, 4});
        p.Paint();
        return CountInk(p, 2, 2, clWindow);
    };
    const int plain = ink("{\\rtf1\\fs20 HHHH}");
    EXPECT_GT(plain, 0);
    EXPECT_GT(ink("{\\rtf1\\fs20\\b HHHH}"), plain);
}

TEST(GridPaint, ZoomStaysWithinTenStepsAndEnlargesTheText) {
    struct Case {
        std::vector<int> deltas;
        int offset;
    };
    // Deltas add up on one grid: 3 and -5 give -2. The offset stops at 10 and -10, so 10 followed
    // by 1 stays 10, while a single step of 11 or INT_MAX from 0 is refused and leaves 0 rather
    // than 10.
    const Case cases[] = {
        {{3}, 3}, {{3, -5}, -2}, {{10}, 10}, {{10, 1}, 10}, {{-10, -1}, -10}, {{11}, 0}, {{-11}, 0},
        {{INT_MAX}, 0}, {{INT_MIN}, 0},
    };
    for (const Case& k : cases) {
        ZIzeDavudaVeda g(nullptr);
        for (int d : k.deltas) g.Zoom(d);
        EXPECT_EQ(g.ZoomOffset(), k.offset) << k.deltas.size();
    }
    const auto ink = [](int zoom) {
        PaintGrid p;
        p.g.SetSelection(TGridRect{1, 4, 1, 4});
        p.g.SetCells(2, 2, "HH");
        p.g.Zoom(zoom);
        p.Paint();
        return CountInk(p, 2, 2, clWindow);
    };
    EXPECT_GT(ink(4), ink(0));
    EXPECT_LT(ink(-4), ink(0));
}

TEST(GridPaint, BlinkingTextFollowsThePhaseWhileBlinkIsEnabled) {
    PaintGrid p;
    p.g.SetSelection(TGridRect{1, 4, 1, 4});
    p.g.SetCells(2, 2, "<BLINK>HHHH</BLINK>");
    const auto ink = [&] {
        p.Paint();
        return CountInk(p, 2, 2, clWindow);
    };
    // A phase of true means the text is shown. A new grid starts there, and ticks leave it there
    // until EnableBlink is set.
    EXPECT_TRUE(p.g.BlinkPhase());
    const int shown = ink();
    EXPECT_GT(shown, 0);
    p.g.BlinkTick();  // blink off: the tick changes nothing
    EXPECT_TRUE(p.g.BlinkPhase());
    p.g.SetEnableBlink(true);
    p.g.BlinkTick();
    EXPECT_FALSE(p.g.BlinkPhase());
    EXPECT_EQ(ink(), 0);
    p.g.BlinkTick();
    EXPECT_EQ(ink(), shown);
}

TEST(GridPaint, LeftButtonFlagFollowsTheButtonAndReleasesTheHtmlButton) {
    PaintGrid p;
    const LPARAM at = MakeLParam(70, 30);
    struct Step {
        UINT msg;
        bool left;
    };
    // The steps run in order on one grid, so each starts from the flag the last one left. Windows
    // sends WM_LBUTTONDBLCLK in place of the second button down, so it has to set the flag too,
    // and the next button up has to clear it.
    for (const Step s : {Step{WM_LBUTTONDOWN, true}, Step{WM_MOUSEMOVE, true}, Step{WM_LBUTTONUP, false},
                         Step{WM_LBUTTONDBLCLK, true}, Step{WM_LBUTTONUP, false}}) {
        p.g.Perform(s.msg, s.msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
        EXPECT_EQ(p.g.LeftButtonDown(), s.left) << s.msg;
    }
    p.g.SetHtmlButtonDown(true);
    p.g.Perform(WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(p.g.HtmlButtonDown());
    // The focus going elsewhere while the button is held: no button up will come to the grid.
    p.g.SetHtmlButtonDown(true);
    p.g.Perform(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(p.g.HtmlButtonDown());
}

// The grid's 500 ms timer lives with its window, whether it blinks or not; its ticks reach
// the grid as WM_TIMER 111 and flip the blink phase only while blinking is on.
TEST(GridPaint, TheGridsTimerLivesWithItsWindowAndDrivesTheBlink) {
    auto* form = new TForm(nullptr);
    auto* g = new gridtest::CountingGrid(form);
    EXPECT_EQ(g->GridTimer(), nullptr);  // no window, no timer
    g->SetParent(form);
    form->Show();
    TTimer* t = g->GridTimer();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(t->Interval(), 500u);
    EXPECT_EQ(t->Owner(), g);
    // Calls the handler directly instead of waiting 500 ms, so the number of ticks is exact.
    t->OnTimer(t);
    EXPECT_EQ(g->TimerTicks(), 1);
    EXPECT_TRUE(g->BlinkPhase());  // not blinking
    g->SetEnableBlink(true);
    t->OnTimer(t);
    EXPECT_EQ(g->TimerTicks(), 2);
    EXPECT_FALSE(g->BlinkPhase());
    g->Perform(WM_TIMER, 1, 0);  // the platform grid's scroll timer is not the grid's
    EXPECT_EQ(g->TimerTicks(), 2);
    EXPECT_FALSE(g->BlinkPhase());
    // Off in the hidden phase: the text shows again.
    g->ResetCounts();
    g->SetEnableBlink(false);
    EXPECT_TRUE(g->BlinkPhase());
    EXPECT_EQ(g->invalidations, 1);
    g->SetParent(nullptr);  // the window goes: the timer rests
    EXPECT_FALSE(g->HandleAllocated());
    EXPECT_FALSE(t->Enabled());
    g->SetParent(form);
    // Setting the parent need not create the window at once, so its handle is asked for before the
    // timer is checked. The same timer object must then be running again.
    g->HandleNeeded();
    EXPECT_EQ(g->GridTimer(), t);
    EXPECT_TRUE(t->Enabled());
    delete form;  // the timer goes with its grid
}

struct PickedCase {
    bool disjunct;
    std::vector<TGridCoord> picked;
    TGridCoord current;
    std::vector<TGridCoord> lime, window;
};

class PickedCells : public ::testing::TestWithParam<PickedCase> {};

// In disjunct mode the list alone decides what paints selected: the current cell shows lime only
// if it was picked too, and with an empty list the sampled cells stay plain. TGridCoord gives the
// column and then the row, so {3, 2} is column 3, row 2.
TEST_P(PickedCells, EveryPickedCellPaintsSelected) {
    const PickedCase& k = GetParam();
    PaintGrid p;
    p.g.SetSelectionColorEx(clLime);
    p.g.MouseActions()->SetDisjunctCellSelect(k.disjunct);
    p.g.FocusCell(k.current.X, k.current.Y, true);
    for (const TGridCoord& c : k.picked) p.g.AddSelectedCell(c.X, c.Y);
    p.Paint();
    for (const TGridCoord& c : k.lime) EXPECT_EQ(p.Inside(c.X, c.Y), RGBOf(clLime)) << c.X << ":" << c.Y;
    for (const TGridCoord& c : k.window) EXPECT_EQ(p.Inside(c.X, c.Y), RGBOf(clWindow)) << c.X << ":" << c.Y;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PickedCells,
    ::testing::Values(
        // The current cell outside the list shows unselected.
        PickedCase{true, {{1, 1}, {3, 2}}, {2, 3}, {{1, 1}, {3, 2}}, {{2, 3}, {2, 2}, {3, 3}}},
        PickedCase{true, {{2, 3}}, {2, 3}, {{2, 3}}, {{1, 1}}},
        PickedCase{true, {}, {2, 2}, {}, {{2, 2}, {1, 1}}},
        // Without disjunct cell selection the list means nothing; the current cell is selected.
        PickedCase{false, {{3, 3}}, {1, 1}, {{1, 1}}, {{3, 3}}}));

TEST(GridPaint, PickedCellListRefusesOutsideCellsAndDuplicates) {
    gridtest::CountingGrid g;
    g.SetColCount(4);
    g.SetRowCount(5);
    g.AddSelectedCell(1, 2);
    g.AddSelectedCell(1, 2);
    // With 4 columns and 5 rows the last cell is (3, 4), so {4, 0} and {0, 5} are each one past an
    // edge. Negative and extreme values must be refused as well, leaving the list unchanged.
    for (const TGridCoord& c : std::vector<TGridCoord>{{-1, 0}, {0, -1}, {4, 0}, {0, 5}, {INT_MIN, INT_MAX}})
        g.AddSelectedCell(c.X, c.Y);
    g.AddSelectedCell(3, 4);
    ASSERT_EQ(g.SelectedCellsCount(), 2);
    EXPECT_EQ(g.SelectedCell(0), (TGridCoord{1, 2}));
    EXPECT_EQ(g.SelectedCell(1), (TGridCoord{3, 4}));
    for (int bad : {-1, 2, INT_MAX, INT_MIN}) EXPECT_THROW(g.SelectedCell(bad), EListError) << bad;
    EXPECT_FALSE(g.IsSelectedCell(2, 1));  // column and row are not swapped
    g.ResetCounts();
    g.RemoveSelectedCell(2, 1);  // not in the list: nothing happens
    EXPECT_EQ(g.invalidations, 0);
    g.RemoveSelectedCell(1, 2);
    EXPECT_EQ(g.SelectedCellsCount(), 1);
    EXPECT_TRUE(g.IsSelectedCell(3, 4));
    EXPECT_FALSE(g.IsSelectedCell(1, 2));
    g.ClearSelectedCells();
    EXPECT_EQ(g.SelectedCellsCount(), 0);
    EXPECT_GT(g.invalidations, 0);
}

TEST(GridPaint, DisjunctRowDragShowsTheDraggedRowsSelected) {
    struct Case {
        bool dragging;
        TColor row2, row3;  // row 2 is row-selected; row 3 lies in the dragged range only
    };
    for (const Case k : {Case{false, clLime, clWindow}, Case{true, clLime, clLime}}) {
        SCOPED_TRACE(k.dragging);
        PaintGrid p;
        p.g.SetSelectionColorEx(clLime);
        p.g.MouseActions()->SetDisjunctRowSelect(true);
        p.g.SetRowSelect(2, true);
        // Columns 1 to 3 of row 3 form the range of the drag, while row 2 is selected through its
        // own flag. Row 4 belongs to neither and stays plain both times.
        p.g.SetSelection(TGridRect{1, 3, 3, 3});
        p.g.SetDisjunctDragging(k.dragging);
        p.Paint();
        EXPECT_EQ(p.Inside(2, 2), RGBOf(k.row2));
        EXPECT_EQ(p.Inside(2, 3), RGBOf(k.row3));
        EXPECT_EQ(p.Inside(2, 4), RGBOf(clWindow));
    }
}

namespace {

// Draws sizing lines after its paint, as the grid does while a column or row is dragged.
class SizingGrid : public ZIzeDavudaVeda {
public:
    SizingGrid() : ZIzeDavudaVeda(nullptr) {}
    // Lets the grid paint itself first and then lays the line over the picture, since a line drawn
    // earlier would be painted over.
    void Paint() override {
        ZIzeDavudaVeda::Paint();
        for (int i = 0; i < times; ++i) {
            // DrawSizingLine takes an x position and draws downwards; DrawSizingLineR takes a y
            // position and draws across.
            if (vertical) DrawSizingLine(at);
            else DrawSizingLineR(at);
        }
    }
    bool vertical = true;
    int at = 0;
    int times = 0;
};

}  // namespace

TEST(GridPaint, SizingLinesCrossTheGridAndADoubleDrawRemovesThem) {
    struct Case {
        bool vertical;
        int at;
    };
    for (const Case k : {Case{true, 100}, Case{true, 30}, Case{false, 50}, Case{false, 10}}) {
        SCOPED_TRACE(k.at);
        const auto paint = [&](int times) {
            SizingGrid g;
            g.SetBounds(0, 0, kW, kH);
            g.SetBorderStyle(bsNone);
            g.SetScrollBars(ssNone);
            g.SetColCount(4);
            g.SetRowCount(5);
            g.SetDefaultColWidth(60);
            g.SetDefaultRowHeight(20);
            g.vertical = k.vertical;
            g.at = k.at;
            g.times = times;
            TBitmap bmp(kW, kH, pf24bit);
            bmp.Canvas()->Brush()->SetColor(clFuchsia);
            bmp.Canvas()->FillRect(Rect(0, 0, kW, kH));
            g.PaintTo(bmp.Canvas(), 0, 0);
            std::vector<COLORREF> line;
            const int n = k.vertical ? kH : kW;
            for (int i = 0; i < n; ++i)
                line.push_back(k.vertical ? GetPixel(bmp.Canvas(), k.at, i) : GetPixel(bmp.Canvas(), i, k.at));
            return line;
        };
        const std::vector<COLORREF> plain = paint(0), once = paint(1), twice = paint(2);
        // The second pass must undo the first exactly, so that a line can be taken away again
        // without repainting the cells; one pixel of difference would be a trace left behind.
        EXPECT_EQ(twice, plain);
        // Dotted: changed and unchanged pixels alternate along the whole line, also past
        // the last cell (the grid's own height or width).
        int changedNear = 0, changedFar = 0, kept = 0;
        // Splits the line at its middle, 70 of 140 or 150 of 300. More than 5 changes in each half
        // show that the line runs on, and more than 5 unchanged pixels that it is dotted, not
        // solid.
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (once[i] == plain[i]) ++kept;
            else if (i < plain.size() / 2) ++changedNear;
            else ++changedFar;
        }
        EXPECT_GT(changedNear, 5);
        EXPECT_GT(changedFar, 5);
        EXPECT_GT(kept, 5);
    }
}
