// Cell graphics: measured with GetGraphicDetails, drawn with DrawCellGraphic into a bitmap's
// canvas and read back at chosen pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "platform/controls/ImgList.h"
#include "platform/graphics/GuiInit.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using TStyle = TControlLook::TControlStyle;

// Whatever differs from this colour counts as drawn, so white parts of a graphic are invisible to
// Ink.
constexpr TColor Back = clWhite;
const TRect Cell{10, 10, 110, 50};  // where the tests draw a cell: 100 x 40

TColor Rgb(int r, int g, int b) { return TColor(RGB(Byte(r), Byte(g), Byte(b))); }

using gridtest::InkBox;

// Gives each test a grid without fixed cells, whose cells are as large as Cell, and a bitmap to
// draw on. Paint draws at Cell whichever cell it is asked for, so the expected pixels do not
// depend on the column or row.
class CellGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        g = std::make_unique<ZIzeDavudaVeda>(nullptr);
        g->SetColCount(4);
        g->SetRowCount(6);
        g->SetFixedCols(0);
        g->SetFixedRows(0);
        g->SetDefaultRowHeight(40);
        for (int c = 0; c < 4; ++c) g->SetColWidths(c, 100);
        g->SetOptions(g->Options() + TGridOptions{goEditing});
        bmp.SetPixelFormat(pf24bit);
        // Larger than Cell on all sides, so that anything painted outside the cell is caught too.
        bmp.SetSize(240, 120);
        Clear();
    }
    // Resets the brush, the background and the font colour, but not the font's size. Tests that
    // set a size keep it across calls; tests that need another brush colour must set it after
    // this.
    void Clear() {
        c()->Brush()->SetStyle(bsSolid);
        c()->Brush()->SetColor(Back);
        c()->FillRect(TRect{0, 0, bmp.Width(), bmp.Height()});
        c()->Font()->SetColor(clBlack);
    }
    TCanvas* c() { return bmp.Canvas(); }
    // Measures and draws cell (col, row) into Cell, as the cell painter's graphic step does.
    void Paint(int col, int row, int textWidth = 0, TAlignment ha = taLeftJustify,
               TVAlignment va = vtaTop, TGridDrawState state = TGridDrawState()) {
        // Left unset because GetGraphicDetails fills them in, for a cell without a graphic as
        // well.
        int w, h;
        bool showText;
        TCellHAlign hal;
        TCellVAlign val;
        TCellGraphic* gr = g->GetGraphicDetails(col, row, w, h, showText, hal, val);
        // The graphic is null for a cell that has none, and the call must accept that:
        // PaintingCreatesNoCellProperties paints every cell this way.
        g->DrawCellGraphic(c(), col, row, state, gr, Cell, w, h, textWidth, ha, va, row);
    }
    // Everything not the background inside the cell.
    TRect Ink() {
        // Left is -1 when nothing was drawn. Right and Bottom lie one past the last pixel, so a 7
        // by 5 picture drawn at (11, 11) gives 11, 11, 18, 16.
        return InkBox(c(), TRect{0, 0, bmp.Width(), bmp.Height()}, [](TColor t) { return t != Back; });
    }
    // A picture of the canvas, to compare two drawings.
    std::vector<TColor> Snapshot() {
        std::vector<TColor> v;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x) v.push_back(c()->Pixels(x, y));
        return v;
    }
    // Clears first, so two results differ only through what was drawn. The drawing stays on the
    // canvas afterwards and can still be measured.
    std::vector<TColor> PaintedSnapshot(const std::function<void()>& draw) {
        Clear();
        draw();
        return Snapshot();
    }

    std::unique_ptr<ZIzeDavudaVeda> g;
    TBitmap bmp;
};

// The caller owns the result. AddBitmap does not take it over, so the tests hold it in a smart
// pointer for as long as the cell is painted.
TBitmap* SolidBitmap(int w, int h, TColor color) {
    auto* b = new TBitmap(w, h, pf24bit);
    b->Canvas()->Brush()->SetColor(color);
    b->Canvas()->FillRect(TRect{0, 0, w, h});
    return b;
}

// ---- Measuring ------------------------------------------------------------------------------

TEST_F(CellGraphicsTest, DetailsBySizeAndWhetherTheTextShows) {
    std::unique_ptr<TBitmap> bitmap(SolidBitmap(7, 5, clRed));
    // The list holds no pictures at all: the expected 12 by 10 comes from the list's image size,
    // whatever the index in the cell.
    TCustomImageList images(12, 10);
    struct Case {
        const char* name;
        std::function<void()> add;
        bool withImages;
        int w, h;
        bool showText;
    } cases[] = {
        {"none", [] {}, false, 0, 0, true},
        {"bitmap", [&] { g->AddBitmap(1, 1, bitmap.get(), false, haRight, vaBottom); }, false, 7, 5, true},
        {"image list", [&] { g->AddImageIdx(1, 1, 0, haLeft, vaTop); }, true, 12, 10, true},
        {"data image", [&] { g->AddDataImage(1, 1, 0, haLeft, vaTop); }, true, 12, 10, false},
        {"check box", [&] { g->AddCheckBox(1, 1, true, false); }, false, 15, 15, true},
        {"data check box", [&] { g->AddCheckBox(1, 1, true, true); }, false, 15, 15, false},
        {"rotated", [&] { g->AddRotated(1, 1, 90, "x"); }, false, 0, 0, false},
        {"progress", [&] { g->AddProgress(1, 1, clRed, clWhite); }, false, 0, 0, false},
        {"range", [&] { g->AddRangeIndicator(1, 1, 10, clRed, clGreen, false); }, false, 0, 0, false},
        {"radio", [&] { g->CreateRadio(1, 1, 0, 0)->Add("a"); }, false, 0, 0, false},
        {"images in a row",
         [&] {
             // A third argument of 0 lays the images side by side, so three of them measure 3 * 12
             // = 36 wide and 10 high.
             TIntList* l = g->AddMultiImage(1, 1, 0, haLeft, vaTop);
             l->Add(0), l->Add(0), l->Add(0);
         },
         true, 36, 10, true},
        {"images stacked",
         [&] {
             // With 1 they are stacked: two images measure 12 wide and 2 * 10 = 20 high.
             TIntList* l = g->AddMultiImage(1, 1, 1, haLeft, vaTop);
             l->Add(0), l->Add(0);
         },
         true, 12, 20, true},
        {"button", [&] { g->AddButton(1, 1, 40, 18, "go", haLeft, vaTop); }, false, 40, 18, true},
        {"pie", [&] { g->AddProgressPie(1, 1, clRed, 30); }, false, 20, 20, true},
        {"comment", [&] { g->AddComment(1, 1, "note"); }, false, 0, 0, true},
    };
    for (const Case& k : cases) {
        g->SetGridImages(k.withImages ? &images : nullptr);
        // Without this the graphic of the previous case would still be in the cell when the next
        // one is added.
        g->FreeCellGraphic(1, 1);
        k.add();
        // Values no case expects, and below the opposite of the expected flag, so that an output
        // the call forgot to set cannot pass by chance.
        int w = -1, h = -1;
        bool showText = !k.showText;
        TCellHAlign ha;
        TCellVAlign va;
        TCellGraphic* gr = g->GetGraphicDetails(1, 1, w, h, showText, ha, va);
        EXPECT_EQ(gr != nullptr, std::string(k.name) != "none") << k.name;
        EXPECT_EQ(w, k.w) << k.name;
        EXPECT_EQ(h, k.h) << k.name;
        EXPECT_EQ(showText, k.showText) << k.name;
    }
    // The image list is local and the grid outlives it, so the grid must let go of it first.
    g->SetGridImages(nullptr);
}

TEST_F(CellGraphicsTest, ImageKindsWithoutGridImagesMeasureNothingAndShowText) {
    TCustomImageList images(12, 10);
    g->SetGridImages(&images);
    g->AddDataImage(1, 1, 0, haLeft, vaTop);
    // Taken away after the graphic was added: the cell still has its graphic but nothing to draw
    // it from. A data image normally hides the text, so showText turning true is the fallback at
    // work.
    g->SetGridImages(nullptr);
    int w, h;
    bool showText = false;
    TCellHAlign ha;
    TCellVAlign va;
    ASSERT_NE(g->GetGraphicDetails(1, 1, w, h, showText, ha, va), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(showText);
    Paint(1, 1);
    // Painting must cope with the missing list as well and leave the cell blank.
    EXPECT_EQ(Ink().Left, -1);
}

// ---- Placement ------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    TCellHAlign hal;
    TCellVAlign val;
    TAlignment ha;
    // The width of the text as the painter would measure it; 0 means that there is no text to keep
    // clear of.
    int textWidth;
    int left, top, right, bottom;  // the 6 x 4 bitmap's pixels, in canvas coordinates
};
// Lets the test framework print a failing case by its name instead of dumping its bytes.
void PrintTo(const PlaceCase& k, std::ostream* os) { *os << k.name; }

class PlacementTest : public CellGraphicsTest, public ::testing::WithParamInterface<PlaceCase> {};

// Outer alignments keep one pixel from the edge: left is 10 + 1 = 11, right is 110 - 6 - 1 = 103.
// Centred gives 10 + (100 - 6) / 2 = 57 across and 10 + (40 - 4) / 2 = 28 down. Text of width 20
// takes 22, so before right-aligned text is 110 - 22 - 6 = 82 and after left-aligned text is 10 +
// 22 = 32. A text wider than the cell would push the bitmap out, so it stays at 11.
TEST_P(PlacementTest, BitmapLandsWhereItsAlignmentsSay) {
    const PlaceCase& k = GetParam();
    std::unique_ptr<TBitmap> b(SolidBitmap(6, 4, clRed));
    g->AddBitmap(1, 1, b.get(), false, k.hal, k.val);
    Paint(1, 1, k.textWidth, k.ha);
    // Searches the whole canvas and not just the cell, so a bitmap that strays outside is measured
    // where it really is.
    const TRect ink = InkBox(c(), TRect{0, 0, 240, 120}, [](TColor t) { return t == clRed; });
    EXPECT_EQ(ink.Left, k.left);
    EXPECT_EQ(ink.Top, k.top);
    EXPECT_EQ(ink.Right, k.right);
    EXPECT_EQ(ink.Bottom, k.bottom);
}

// Cell is (10, 10) - (110, 50); a text width w is raised by 2 to s.
INSTANTIATE_TEST_SUITE_P(
    Alignments, PlacementTest,
    ::testing::Values(
        PlaceCase{"left top", haLeft, vaTop, taLeftJustify, 0, 11, 11, 17, 15},
        PlaceCase{"right bottom", haRight, vaBottom, taLeftJustify, 0, 103, 45, 109, 49},
        PlaceCase{"centre centre", haCenter, vaCenter, taLeftJustify, 0, 57, 28, 63, 32},
        PlaceCase{"before right-aligned text", haBeforeText, vaTop, taRightJustify, 20, 82, 11, 88, 15},
        PlaceCase{"before left-aligned text is left", haBeforeText, vaTop, taLeftJustify, 20, 11, 11, 17, 15},
        PlaceCase{"before a text wider than the cell", haBeforeText, vaTop, taCenter, 120, 11, 11, 17, 15},
        PlaceCase{"after left-aligned text", haAfterText, vaTop, taLeftJustify, 20, 32, 11, 38, 15},
        PlaceCase{"after right-aligned text is right", haAfterText, vaTop, taRightJustify, 20, 103, 11, 109, 15},
        PlaceCase{"under the text", haLeft, vaUnderText, taLeftJustify, 0, 11, 46, 17, 50},
        PlaceCase{"above the text", haLeft, vaAboveText, taLeftJustify, 0, 11, 11, 17, 15},
        PlaceCase{"full", haFull, vaFull, taLeftJustify, 0, 10, 10, 16, 14}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so the spaces and hyphens are
        // replaced. The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(CellGraphicsTest, CheckBoxGoesByTheTextAlignment) {
    g->ControlLook()->SetControlStyle(TControlLook::csClassic);
    g->AddCheckBox(1, 1, false, false);
    // The box is 15 wide. Beside right-aligned text of 30 it starts at 110 - 32 - 15 - 1 = 62.
    // Centred by itself it starts at 10 + 85 / 2 = 52, the half pixel dropped; with centred text
    // it goes in front of it, at 10 + 34 - 15 = 29.
    struct Case {
        TAlignment ha;
        int textWidth;
        int left;
    } cases[] = {
        {taLeftJustify, 30, 11},
        // Left of the text: right edge less (text width + 2), less the box, less 1.
        {taRightJustify, 30, 110 - 32 - 15 - 1},
        {taRightJustify, 0, 110 - 15 - 1},
        {taCenter, 0, 10 + (100 - 15) / 2},
        {taCenter, 30, 10 + (100 - 32) / 2 - 15},
    };
    for (const Case& k : cases) {
        // Ink measures everything on the canvas, so a box left from the previous case would spoil
        // the result.
        Clear();
        Paint(1, 1, k.textWidth, k.ha);
        EXPECT_EQ(Ink().Left, k.left) << "alignment " << k.ha << " text " << k.textWidth;
    }
}

TEST_F(CellGraphicsTest, CheckBoxFollowsTheCellsVerticalAlignmentWhenItDiffersFromTheGrids) {
    g->ControlLook()->SetControlStyle(TControlLook::csClassic);
    g->AddCheckBox(1, 1, false, false);
    // The grid itself stays at the top throughout, while each Paint passes the cell's own
    // alignment. The box starts at 11 when the two agree, at 34 for the bottom and at 10 + 25 / 2
    // = 22 for the centre.
    g->SetVAlignment(vtaTop);
    Paint(1, 1, 0, taLeftJustify, vtaTop);
    EXPECT_EQ(Ink().Top, 11);
    Clear();
    Paint(1, 1, 0, taLeftJustify, vtaBottom);
    EXPECT_EQ(Ink().Top, 50 - 15 - 1);
    Clear();
    Paint(1, 1, 0, taLeftJustify, vtaCenter);
    EXPECT_EQ(Ink().Top, 10 + (40 - 15) / 2);
}

// ---- Check boxes ------------------------------------------------------------------------------

struct LookCase {
    TStyle style;
    const char* name;
    // False for the glyph style, which draws the same picture whether or not the cell can be
    // changed.
    bool disabledDiffers;  // the style has a disabled look
};
void PrintTo(const LookCase& k, std::ostream* os) { *os << k.name; }

class CheckLookTest : public CellGraphicsTest, public ::testing::WithParamInterface<LookCase> {
protected:
    void SetUp() override {
        // Must come first, since it creates the grid whose look is set next.
        CellGraphicsTest::SetUp();
        g->ControlLook()->SetControlStyle(GetParam().style);
        // This style draws the bitmaps it is given, so both are supplied here. They differ in
        // colour, which is how checked and unchecked are told apart.
        if (GetParam().style == TControlLook::csGlyph) {
            std::unique_ptr<TBitmap> on(SolidBitmap(12, 12, clGreen)), off(SolidBitmap(12, 12, clMaroon));
            // The glyphs' transparent colour is their bottom-left pixel.
            on->Canvas()->SetPixels(0, 11, clWhite);
            off->Canvas()->SetPixels(0, 11, clWhite);
            g->ControlLook()->SetCheckedGlyph(on.get());
            g->ControlLook()->SetUnCheckedGlyph(off.get());
        }
    }
    // Sets the box anew each time and returns its picture. Making the cell read-only is what
    // brings out the disabled look.
    std::vector<TColor> Look(bool checked, bool readOnly) {
        g->AddCheckBox(1, 1, checked, false);
        g->SetReadOnly(1, 1, readOnly);
        return PaintedSnapshot([&] { Paint(1, 1); });
    }
};

TEST_P(CheckLookTest, CheckedUncheckedAndDisabledLooksDiffer) {
    const auto on = Look(true, false), off = Look(false, false);
    const auto onDisabled = Look(true, true), offDisabled = Look(false, true);
    // The comma expression paints the enabled, checked box once more before measuring, because the
    // canvas last held the disabled, unchecked one.
    const TRect ink = (Look(true, false), Ink());
    ASSERT_GE(ink.Left, 0) << "nothing drawn";
    EXPECT_GE(ink.Left, 11);
    EXPECT_GE(ink.Top, 11);
    EXPECT_NE(on, off);
    // Compares the difference with the table, so the test fails both when a disabled look is
    // missing and when one appears where there should be none.
    EXPECT_EQ(onDisabled != on, GetParam().disabledDiffers);
    EXPECT_EQ(offDisabled != off, GetParam().disabledDiffers);
    g->ControlLook()->SetNoDisabledCheckRadioLook(true);
    EXPECT_EQ(Look(true, true), on) << "the enabled look is forced";
    // Switched off again so that the next check rests on CheckAlwaysActive alone; each of the two
    // settings has to be enough by itself.
    g->ControlLook()->SetNoDisabledCheckRadioLook(false);
    g->ControlLook()->SetCheckAlwaysActive(true);
    EXPECT_EQ(Look(false, true), off) << "the enabled look is forced";
}

INSTANTIATE_TEST_SUITE_P(Styles, CheckLookTest,
                         ::testing::Values(LookCase{TControlLook::csClassic, "classic", true},
                                           LookCase{TControlLook::csFlat, "flat", true},
                                           LookCase{TControlLook::csWinXP, "winxp", true},
                                           LookCase{TControlLook::csBorland, "borland", true},
                                           LookCase{TControlLook::csDOZ, "doz", true},
                                           LookCase{TControlLook::csGlyph, "glyph", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellGraphicsTest, ThemedCheckBoxesAndRadiosDrawNothingWithoutVisualStyles) {
    g->ControlLook()->SetControlStyle(TControlLook::csTheme);
    g->AddCheckBox(1, 1, true, false);
    Paint(1, 1);
    // With no visual styles to draw with, the themed look leaves the cell blank and does not fall
    // back on another style.
    EXPECT_EQ(Ink().Left, -1);
}

TEST_F(CellGraphicsTest, DataCheckBoxIsCheckedByTheCellText) {
    g->ControlLook()->SetControlStyle(TControlLook::csBorland);
    // The state passed here is unchecked, yet the box follows the text: CheckTrue and CheckFalse
    // are the texts it is compared with.
    g->AddCheckBox(1, 1, false, true);
    g->SetCellEx(1, 1, g->CheckTrue());
    const auto on = PaintedSnapshot([&] { Paint(1, 1); });
    g->SetCellEx(1, 1, g->CheckFalse());
    const auto off = PaintedSnapshot([&] { Paint(1, 1); });
    EXPECT_NE(on, off);
    // Borland's tick is drawn in ControlLook.Color.
    g->SetCellEx(1, 1, g->CheckTrue());
    g->ControlLook()->SetColor(clBlue);
    Clear();
    Paint(1, 1);
    EXPECT_GE(InkBox(c(), Cell, [](TColor t) { return t == clBlue; }).Left, 0);
}

// ---- Radio groups -----------------------------------------------------------------------------

class RadioTest : public CellGraphicsTest {
protected:
    void SetUp() override {
        CellGraphicsTest::SetUp();
        g->ControlLook()->SetControlStyle(TControlLook::csBorland);
        g->ControlLook()->SetColor(clBlue);
        TStringList* options = g->CreateRadio(1, 1, 1, 0);
        options->Add("a");
        options->Add("b");
        options->Add("c");
    }
    // The columns at which the "on" dot (ControlLook.Color) shows, side by side.
    int DotLeft() {
        Clear();
        Paint(1, 1);
        // Gives -1 when no option is on, which the tests use as their sign for that.
        return InkBox(c(), Cell, [](TColor t) { return t == clBlue; }).Left;
    }
};

TEST_F(RadioTest, SelectedIndexTurnsItsOptionOn) {
    g->SetRadioIdx(1, 1, 0);
    const int first = DotLeft();
    g->SetRadioIdx(1, 1, 2);
    const int third = DotLeft();
    ASSERT_GE(first, 0);
    // The options run from left to right, so a later one has its dot further right.
    EXPECT_GT(third, first);
}

TEST_F(RadioTest, IndexMinusOneTurnsOnTheOptionEqualToTheCellText) {
    // The place of the second option is recorded first by selecting it through its index;
    // selection by text must then hit exactly the same column.
    g->SetRadioIdx(1, 1, 1);
    const int second = DotLeft();
    g->SetRadioIdx(1, 1, -1);
    g->SetCellEx(1, 1, "b");
    EXPECT_EQ(DotLeft(), second);
    g->SetCellEx(1, 1, "zz");
    EXPECT_EQ(DotLeft(), -1) << "no option equals the text";
}

TEST_F(RadioTest, IndexOutsideTheOptionsTurnsNoneOn) {
    // The options are 0 to 2, so 3 is the first index too high. -1 is absent because it means
    // selection by the cell text; -2 is a plain bad index.
    for (int index : {3, 7, -2}) {
        g->SetRadioIdx(1, 1, index);
        EXPECT_EQ(DotLeft(), -1) << index;
    }
}

TEST_F(RadioTest, StackedOptionsGoDownOneLineEach) {
    // Replaces the group from SetUp: a third argument of 0 stacks the options, and the last
    // argument selects the second.
    TStringList* options = g->CreateRadio(1, 1, 0, 1);
    options->Add("a");
    options->Add("b");
    Clear();
    Paint(1, 1);
    const TRect dot = InkBox(c(), Cell, [](TColor t) { return t == clBlue; });
    // A line is as high as the text but never less than 16, so the expected position follows the
    // font in use.
    const int line = std::max(c()->TextHeight("gh"), 16);
    // The second box's top is one line below the first's, at the cell's left.
    EXPECT_EQ(dot.Top, 10 + line + 2 + 6);
    EXPECT_EQ(dot.Left, 10 + 2 + 6);
}

TEST_F(RadioTest, GroupWithoutOptionsDrawsNothing) {
    // Replaces the group from SetUp with a new one that gets no options.
    g->CreateRadio(1, 1, 1, 0);
    Paint(1, 1);
    EXPECT_EQ(Ink().Left, -1);
}

TEST_F(RadioTest, EveryLookDrawsOnAndOffDifferently) {
    for (TStyle style : {TControlLook::csClassic, TControlLook::csFlat, TControlLook::csWinXP,
                         TControlLook::csDOZ, TControlLook::csBorland}) {
        g->ControlLook()->SetControlStyle(style);
        g->SetRadioIdx(1, 1, 0);
        const auto first = PaintedSnapshot([&] { Paint(1, 1); });
        g->SetRadioIdx(1, 1, 1);
        const auto second = PaintedSnapshot([&] { Paint(1, 1); });
        // Compares two selections within one style, so it needs no knowledge of how that style
        // draws its dots.
        EXPECT_NE(first, second) << "style " << style;
    }
}

// ---- Numbers shown by the cell's integer -------------------------------------------------------

TEST_F(CellGraphicsTest, NonIntegerTextDrawsAsZeroInsteadOfRaising) {
    // The list cuts the 16 pixel strip into two images of 8: index 0 is red and index 1 green. A
    // wrong index therefore shows as a wrong colour.
    TCustomImageList images(8, 8);
    std::unique_ptr<TBitmap> strip(SolidBitmap(16, 8, clRed));
    strip->Canvas()->Brush()->SetColor(clGreen);
    strip->Canvas()->FillRect(TRect{8, 0, 16, 8});
    images.Add(strip.get(), nullptr);
    g->SetGridImages(&images);
    struct Case {
        const char* name;
        std::function<void()> add;
    } cases[] = {
        {"progress", [&] { g->AddProgress(1, 1, clRed, clWhite); }},
        {"formatted progress",
         [&] { g->AddProgressFormatted(1, 1, clRed, clBlack, clWhite, clBlack, "%d pt", 0, 100); }},
        {"data image", [&] { g->AddDataImage(1, 1, 0, haLeft, vaTop); }},
        {"range", [&] { g->AddRangeIndicator(1, 1, 10, clRed, clGreen, true); }},
    };
    for (const Case& k : cases) {
        k.add();
        // The drawing for "0" is the reference that the drawing for "abc" must match pixel by
        // pixel.
        g->SetCellEx(1, 1, "0");
        const auto zero = PaintedSnapshot([&] { Paint(1, 1); });
        g->SetCellEx(1, 1, "abc");
        std::vector<TColor> text;
        // The assignment stands inside the macro, so the vector is declared outside it to be
        // compared afterwards.
        EXPECT_NO_THROW(text = PaintedSnapshot([&] { Paint(1, 1); })) << k.name;
        EXPECT_EQ(text, zero) << k.name;
        // Only painting treats such a text as zero. Reading the number still raises, so a caller
        // is not handed a made-up 0.
        EXPECT_THROW(g->GetInts(1, 1), EDarAvodError) << "reading it still refuses";
    }
    g->SetGridImages(nullptr);
}

TEST_F(CellGraphicsTest, ProgressBarFillsItsShare) {
    g->AddProgress(1, 1, clRed, clWhite);
    g->SetCellEx(1, 1, "50");
    Paint(1, 1);
    const TRect red = InkBox(c(), Cell, [](TColor t) { return t == clRed; });
    // The bar runs inside the cell less 2 px and the margins; half of it is done.
    const int inner = 100 - 4 - 4;
    EXPECT_EQ(red.Left, 10 + 2 + 2);
    EXPECT_NEAR(red.Right - red.Left, inner / 2, 1);
}

TEST_F(CellGraphicsTest, DataImageShowsTheCellsNumberPlusTheOffsetWhenInTheList) {
    TCustomImageList images(8, 8);
    std::unique_ptr<TBitmap> strip(SolidBitmap(16, 8, clRed));
    strip->Canvas()->Brush()->SetColor(clGreen);
    strip->Canvas()->FillRect(TRect{8, 0, 16, 8});
    images.Add(strip.get(), nullptr);
    g->SetGridImages(&images);
    g->AddDataImage(1, 1, 1, haLeft, vaTop);
    // The offset is 1, so "0" shows image 1 and "-1" shows image 0, while "1" and "-2" give 2 and
    // -1, just outside the list. The last text is the largest int: adding the offset must not wrap
    // round to a valid index.
    struct Case {
        const char* text;
        TColor shown;  // clNone: nothing
    } cases[] = {{"0", clGreen}, {"-1", clRed}, {"1", clNone}, {"-2", clNone}, {"2147483647", clNone}};
    for (const Case& k : cases) {
        g->SetCellEx(1, 1, k.text);
        Clear();
        Paint(1, 1);
        // The image starts at (11, 11) and is 8 wide, so (14, 14) lies well inside it.
        EXPECT_EQ(c()->Pixels(14, 14), k.shown == clNone ? Back : k.shown) << k.text;
    }
    g->SetGridImages(nullptr);
}

TEST_F(CellGraphicsTest, ImageIndexesOutsideTheListDrawNothing) {
    TCustomImageList images(8, 8);
    std::unique_ptr<TBitmap> one(SolidBitmap(8, 8, clRed));
    images.Add(one.get(), nullptr);
    g->SetGridImages(&images);
    // The only valid index is 0; these are the next one up, the next one down and one far off.
    for (int index : {1, -1, 100}) {
        g->AddImageIdx(1, 1, index, haLeft, vaTop);
        Clear();
        Paint(1, 1);
        EXPECT_EQ(Ink().Left, -1) << index;
    }
    // An entry outside the list draws nothing but still takes up its place: the valid one is
    // second, so it starts at 11 + 8 = 19 and not at 11.
    TIntList* list = g->AddMultiImage(1, 1, 0, haLeft, vaTop);
    list->Add(5);
    list->Add(0);
    list->Add(-3);
    Clear();
    Paint(1, 1);
    // Only the middle entry is an image: it sits one image width in.
    EXPECT_EQ(Ink(), (TRect{19, 11, 27, 19}));
    g->SetGridImages(nullptr);
}

// ---- Other kinds ------------------------------------------------------------------------------

TEST_F(CellGraphicsTest, RotatedTextRunsUpwardsAndTheFontComesBack) {
    c()->Font()->SetSize(12);
    // Four wide letters at angle 0 are clearly wider than high, so a quarter turn must swap which
    // side is longer.
    g->AddRotated(1, 1, 0, "WWWW");
    Paint(1, 1);
    const TRect level = Ink();
    g->AddRotated(1, 1, 90, "WWWW");
    Clear();
    Paint(1, 1);
    const TRect turned = Ink();
    ASSERT_GE(level.Left, 0);
    ASSERT_GE(turned.Left, 0);
    EXPECT_GT(level.Width(), level.Height());
    EXPECT_GT(turned.Height(), turned.Width());
    // Drawing turned text changes the font of the shared canvas; if that were not undone, the next
    // text drawn on it would be turned as well.
    EXPECT_EQ(c()->Font()->Orientation(), 0);
    // Both stay inside the cell less 2 px.
    for (const TRect& r : {level, turned}) {
        EXPECT_GE(r.Left, 12);
        EXPECT_GE(r.Top, 12);
        EXPECT_LE(r.Right, 108);
        EXPECT_LE(r.Bottom, 48);
    }
}

TEST_F(CellGraphicsTest, RotatedTextPositionFollowsTheAlignments) {
    c()->Font()->SetSize(10);
    // Measured with the font that the calls below use, so the expected points hold for whatever
    // font the system supplies.
    const TSize size = c()->TextExtent("abc");
    struct Case {
        int angle;
        TAlignment ha;
        TVAlignment va;
        // The point about which the text turns, which is not always the top left of the area it
        // covers. At 180 degrees the text runs left and up from it, so it lies a full width and
        // height inside the corner.
        TPoint at;
    } cases[] = {
        {0, taLeftJustify, vtaTop, {12, 12}},
        {0, taRightJustify, vtaBottom, {108 - size.cx, 48 - size.cy}},
        // Turned a quarter: the text's top-left corner is at its bottom-left.
        {90, taLeftJustify, vtaTop, {12, 12 + size.cx}},
        {90, taLeftJustify, vtaBottom, {12, 48}},
        {180, taLeftJustify, vtaTop, {12 + size.cx, 12 + size.cy}},
    };
    for (const Case& k : cases) {
        // The cell less 2 on each side runs from (12, 12) to (108, 48), which is where the numbers
        // in the table come from.
        const TPoint p = g->CalcTextPos(c(), Cell, k.angle, k.va, k.ha, "abc");
        EXPECT_EQ(p.X, k.at.X) << k.angle;
        EXPECT_EQ(p.Y, k.at.Y) << k.angle;
    }
}

TEST_F(CellGraphicsTest, CommentTriangleInItsOwnOrTheLooksColour) {
    g->AddComment(1, 1, "note");
    Paint(1, 1);
    // Three pixels from the right edge and two below the top, inside the small triangle in the
    // corner. The next point is five further left in the same row and already outside it.
    EXPECT_EQ(c()->Pixels(107, 12), clRed);
    EXPECT_EQ(c()->Pixels(102, 12), Back) << "the corner's triangle only";
    g->AddColorComment(1, 1, "note", clBlue);
    Clear();
    Paint(1, 1);
    EXPECT_EQ(c()->Pixels(107, 12), clBlue);
    // clNone in the look switches the mark off even for this comment, which has a colour of its
    // own.
    g->ControlLook()->SetCommentColor(clNone);
    Clear();
    Paint(1, 1);
    EXPECT_EQ(Ink().Left, -1);
}

TEST_F(CellGraphicsTest, TransparentBitmapShowsTheBrushOrTheSelectionColour) {
    std::unique_ptr<TBitmap> b(SolidBitmap(6, 6, clFuchsia));  // its top-left colour is the key
    // The one pixel that is not the key colour. With the bitmap drawn at (11, 11) it shows at (14,
    // 14), which proves that the bitmap was drawn and not skipped altogether.
    b->Canvas()->SetPixels(3, 3, clBlack);
    g->AddBitmap(1, 1, b.get(), true, haLeft, vaTop);
    // Set after SetUp has cleared the canvas with a white brush, so yellow can only come from
    // filling the transparent pixels.
    c()->Brush()->SetColor(clYellow);
    Paint(1, 1);
    EXPECT_EQ(c()->Pixels(11, 11), clYellow);
    EXPECT_EQ(c()->Pixels(14, 14), clBlack);
    g->SetSelectionColor(clAqua);
    // No Clear is needed between these drawings, as each one covers the same six by six pixels.
    Paint(1, 1, 0, taLeftJustify, vtaTop, TGridDrawState{gdSelected});
    EXPECT_EQ(c()->Pixels(11, 11), clAqua);
    Paint(1, 1, 0, taLeftJustify, vtaTop, TGridDrawState{gdSelected, gdFocused});
    EXPECT_EQ(c()->Pixels(11, 11), clYellow) << "the focused cell keeps its brush";
}

TEST_F(CellGraphicsTest, ButtonRecordsWhereItWasDrawn) {
    g->AddButton(1, 2, 40, 18, "go", haRight, vaBottom);
    int w, h;
    bool showText;
    TCellHAlign hal;
    TCellVAlign val;
    TCellGraphic* gr = g->GetGraphicDetails(1, 2, w, h, showText, hal, val);
    // The grid's own rectangle is used because the position recorded is relative to the cell, not
    // to the canvas.
    const TRect cell = g->CellRect(1, 2);
    g->DrawCellGraphic(c(), 1, 2, TGridDrawState(), gr, cell, w, h, 0, taLeftJustify, vtaTop, 2);
    // The field holds a floating-point number, so it becomes an int before it is taken apart: the
    // left offset is in the low 16 bits and the top offset above them. In a cell of 100 by 40 they
    // are 59 and 21.
    const int packed = int(gr->CellValue);
    EXPECT_EQ(packed & 0xFFFF, cell.Width() - 40 - 1);
    EXPECT_EQ(packed >> 16, cell.Height() - 18 - 1);
}

// A picture button shows its glyph on the button face, left of its caption: the caller's
// glyph (AddBitButton) and one the cell owns and the caller draws (CreateBitButton).
TEST_F(CellGraphicsTest, BitButtonsShowTheirGlyph) {
    std::unique_ptr<TBitmap> red(SolidBitmap(8, 8, clRed));
    red->Canvas()->SetPixels(0, 0, clBtnFace);  // the transparent colour
    // Counting is stricter than probing one pixel: a glyph cut off or partly covered by the button
    // face gives a smaller number.
    const auto glyphPixels = [&] {
        int n = 0;
        for (int y = Cell.Top; y < Cell.Bottom; ++y)
            for (int x = Cell.Left; x < Cell.Right; ++x) n += c()->Pixels(x, y) == clRed;
        return n;
    };
    struct Case {
        const char* name;
        bool owned;  // the cell's own glyph is saved with it; the caller's stays the caller's
        std::function<void()> add;
    } cases[] = {
        {"AddBitButton", false, [&] { g->AddBitButton(1, 1, 60, 24, "", red.get(), haLeft, vaTop); }},
        {"CreateBitButton", true,
         [&] {
             TBitmap* glyph = g->CreateBitButton(1, 1, 60, 24, "", haLeft, vaTop);
             ASSERT_NE(glyph, nullptr);
             glyph->Assign(red.get());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.add();
        EXPECT_EQ(g->GetCellType(1, 1), ctBitButton);
        EXPECT_TRUE(g->HasButton(1, 1));
        Clear();
        Paint(1, 1);
        EXPECT_EQ(glyphPixels(), 63);  // every glyph pixel but the transparent corner
        // Saved and read back, an owned glyph's button keeps its size and glyph.
        TStringStream saved;
        g->SetCellEx(1, 1, "x");
        g->SaveToBinStream(&saved);
        ZIzeDavudaVeda back(nullptr);
        // Writing leaves the position at the end of the stream, so it has to go back before the
        // same stream can be read.
        saved.SetPosition(0);
        back.LoadFromBinStream(&saved);
        // A button with the caller's glyph is not restored at all, so the cell comes back empty;
        // only a glyph the cell owns is carried along.
        ASSERT_EQ(back.GetCellType(1, 1), k.owned ? ctBitButton : ctEmpty);
        // There is no glyph to inspect in this case, so the cell is emptied for the next one and
        // the rest is skipped.
        if (!k.owned) {
            g->SetCellEx(1, 1, "");
            EXPECT_TRUE(g->RemoveButton(1, 1));
            continue;
        }
        auto* glyph = dynamic_cast<TBitmap*>(back.GetCellGraphic(1, 1)->CellBitmap);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->Width(), 8);
        EXPECT_EQ(glyph->Canvas()->Pixels(4, 4), clRed);
        // The size of the button is packed into one number, width in the low 16 bits and height
        // above: 60 + 24 * 65536 = 1572924.
        EXPECT_EQ(back.GetCellGraphic(1, 1)->CellIndex, 60 | (24 << 16));
        g->SetCellEx(1, 1, "");
        EXPECT_TRUE(g->RemoveButton(1, 1));
        Clear();
        Paint(1, 1);
        // Painting again after the removal shows that the glyph went with the button.
        EXPECT_EQ(glyphPixels(), 0);
    }
}

TEST_F(CellGraphicsTest, FlatNodeShowsPlusWhenContractedAndMinusWhenOpen) {
    g->CellNode()->SetNodeType(cnFlat);
    g->CellNode()->SetNodeColor(clBlue);
    // With the tree lines off, the box and its sign are the only blue on the canvas, so the search
    // below finds the box alone.
    g->CellNode()->SetShowTree(false);
    // The node belongs to row 1, but its graphic sits in column 0, which is why cell (0, 1) is
    // measured and drawn below.
    g->AddNode(1, 2);
    auto verticalBar = [&](bool contracted) {
        g->SetNodeState(1, contracted);
        Clear();
        int w, h;
        bool showText;
        TCellHAlign hal;
        TCellVAlign val;
        TCellGraphic* gr = g->GetGraphicDetails(0, 1, w, h, showText, hal, val);
        EXPECT_NE(gr, nullptr);
        g->DrawCellGraphic(c(), 0, 1, TGridDrawState(), gr, TRect{0, 0, 100, 20}, w, h, 0,
                           taLeftJustify, vtaTop, 1);
        const TRect box = InkBox(c(), TRect{0, 0, 100, 20}, [](TColor t) { return t == clBlue; });
        // The middle column of the box, below the minus.
        const int x = box.Left + 4, y = box.Top + 2;
        // Two pixels from the top of the box, away from the row of the horizontal stroke, only the
        // upright of a plus leaves colour. So true means plus and false means minus.
        return c()->Pixels(x, y) == clBlue;
    };
    EXPECT_TRUE(verticalBar(true));
    EXPECT_FALSE(verticalBar(false));
}

TEST_F(CellGraphicsTest, FilePictureMeasuresByItsFileAndAVanishedFileLeavesTheCellEmpty) {
    zvtest::TTempProgramFolder folder;
    std::unique_ptr<TBitmap> pic(SolidBitmap(7, 5, clGreen));
    pic->SaveToFile("pic.bmp");
    TFilePicture* file = g->CreateFilePicture(1, 1, false, noStretch, 0, haLeft, vaTop);
    file->SetFilename("pic.bmp");
    int w, h;
    bool showText;
    TCellHAlign hal;
    TCellVAlign val;
    // Only the file name was given, so the size must come from reading the file.
    g->GetGraphicDetails(1, 1, w, h, showText, hal, val);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    Paint(1, 1);
    EXPECT_EQ(InkBox(c(), Cell, [](TColor t) { return t == clGreen; }), (TRect{11, 11, 18, 16}));
    // Painting goes back to the file each time, so once the file is gone nothing may appear and
    // nothing may be raised.
    ASSERT_EQ(std::remove("pic.bmp"), 0);
    Clear();
    EXPECT_NO_THROW(Paint(1, 1));
    EXPECT_EQ(Ink().Left, -1);
}

// ---- Nothing is created by painting -----------------------------------------------------------

TEST_F(CellGraphicsTest, PaintingCreatesNoCellProperties) {
    // One check box and one node, so the loop meets cells with a graphic as well as many without.
    g->AddCheckBox(1, 1, true, false);
    g->AddNode(2, 1);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 6; ++row) {
            // Noted before painting, as some cells have properties already; what counts is that
            // painting does not change the answer. A cell given a record merely by being shown
            // would count as having properties from then on.
            const bool had = g->HasCellProperties(col, row);
            Paint(col, row);
            EXPECT_EQ(g->HasCellProperties(col, row), had) << col << "," << row;
        }
}

// ---- The grid's bitmaps -----------------------------------------------------------------------

TEST(GridBitmapsTest, EveryNamedBitmapExistsInItsSize) {
    EnsureGuiApplication();
    DarAvod::RegisterGridBitmaps();
    DarAvod::RegisterGridBitmaps();  // once is enough; again changes nothing
    struct Case {
        const char* name;
        int size;
    } cases[] = {{"ZEGCHK01", 20}, {"ZEGCHK02", 20}, {"ZEGCHK03", 20}, {"ZEGCHK04", 20},
                 {"ZEGCHK05", 16}, {"ZEGCHK06", 16}, {"ZEGCHK07", 16}, {"ZEGCHK08", 16},
                 {"ZEGRAD01", 16}, {"ZEGRAD02", 16}, {"ZEGRAD03", 16}, {"ZEGRAD04", 16},
                 {"ZEGRAD05", 16}, {"ZEGRAD06", 16}, {"ZEGRAD07", 16}, {"ZEGRAD08", 16},
                 {"ZEGLEAFOPEN", 16}, {"ZEGLEAFCLOSE", 16}, {"XPNODEC", 9}, {"XPNODEO", 9},
                 {"ZEGFILT", 16}};
    // Each bitmap is compared with all those before it, so one registered under two names by
    // mistake is found. Vectors of different length are unequal, so only bitmaps of the same size
    // can clash.
    std::vector<std::vector<TColor>> seen;
    for (const Case& k : cases) {
        TBitmap b;
        // Loading by name works only after the registration above. ASSERT ends the test here,
        // since the checks that follow need a loaded bitmap.
        ASSERT_NO_THROW(b.LoadFromResourceName(HInstance, k.name)) << k.name;
        EXPECT_EQ(b.Width(), k.size) << k.name;
        EXPECT_EQ(b.Height(), k.size) << k.name;
        std::vector<TColor> pixels;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) pixels.push_back(b.Canvas()->Pixels(x, y));
        for (const auto& other : seen) EXPECT_NE(pixels, other) << k.name << " repeats another bitmap";
        seen.push_back(pixels);
    }
}

}  // namespace
