// The string grid's painting, checked on pixels of grids painted into bitmaps.
#include <gtest/gtest.h>

#include <functional>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "grid/RorArar.h"
#include "platform/classes/Classes.h"
#include "tests/grid/GridTestUtil.h"

static ::testing::Environment* const guiEnv =
    ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

namespace {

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
        for (int r = 0; r < 5; ++r) g.SetRowHeights(r, 20);
    }
    void Paint() {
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

COLORREF RGBOf(TColor c) { return ColorToRGB(c); }

// ---- Bands and selection ---------------------------------------------------------------------

struct BandCase {
    int primary, secondary;
    std::vector<bool> primaryRows;  // rows 1..4
};

class Bands : public ::testing::TestWithParam<BandCase> {};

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

TEST_P(Selection, SelectedCellsTakeTheSelectionColourOrKeepTheirOwn) {
    const SelectionCase& k = GetParam();
    PaintGrid p;
    p.g.SetSelectionColorEx(k.selectionColor);
    if (k.cellColor != clNone) p.g.SetColors(2, 2, k.cellColor);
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

TEST_P(FixedLooks, FixedCellsPaintTheirLook) {
    const LookCase& k = GetParam();
    PaintGrid p;
    p.g.SetFixedColor(clBtnFace);
    p.g.SetLook(k.look);
    p.g.SetFlatEx(k.flat);
    p.Paint();
    k.check(p, p.g.CellRect(2, 0));
}

const COLORREF face = RGB(212, 208, 200);

INSTANTIATE_TEST_SUITE_P(
    Looks, FixedLooks,
    ::testing::Values(
        // The XP and DOZ looks: a white to button-face gradient from top to bottom, a dark
        // line at the bottom and a white one at the top.
        LookCase{glXP, false,
                 [](PaintGrid& p, const TRect& r) {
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
    if (k.button) EXPECT_EQ(same, total);
    else EXPECT_LT(same, total / 2);
}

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
    const Word a = g.GetCellAlignment(1, 1);
    EXPECT_EQ(TAlignment(a & 0xFF), k.expect);
    EXPECT_EQ(TVAlignment(a >> 8), vtaTop);
}

INSTANTIATE_TEST_SUITE_P(Cases, Alignment,
                         ::testing::Values(AlignCase{"12.5", true, -1, taRightJustify},
                                           AlignCase{"-7", true, -1, taRightJustify},
                                           AlignCase{"abc", true, -1, taLeftJustify},
                                           AlignCase{"", true, -1, taLeftJustify},
                                           AlignCase{"12.5", false, -1, taLeftJustify},
                                           AlignCase{"12.5", true, taCenter, taCenter}));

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
    const auto props = [&] {
        std::vector<bool> v;
        for (int r = 0; r < p.g.RowCount(); ++r)
            for (int c = 0; c < p.g.TotalColCount(); ++c) v.push_back(p.g.HasCellProperties(c, r));
        return v;
    };
    const auto saved = [&] {
        TMemoryStream ms;
        p.g.SaveToStream(&ms);
        return AnsiString(static_cast<const char*>(ms.Memory()), std::size_t(ms.Size()));
    };
    const std::vector<bool> propsBefore = props();
    const AnsiString before = saved();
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

TEST(GridPaint, RotatedCellMeasuresItsTurnedText) {
    ZIzeDavudaVeda g(nullptr);
    g.SetCellEx(1, 1, "Rotated");
    const TPoint flat = g.GetCellTextSize(1, 1, false);
    g.AddRotated(1, 1, 90, "Rotated");
    const TPoint turned = g.GetCellTextSize(1, 1, false);
    EXPECT_EQ(turned, ZIzeDavudaVeda::RotatedTextBox(flat.X, flat.Y, 90));
    EXPECT_LT(turned.X, turned.Y);
}

}  // namespace
