// zv: own unit
// Printing the grid: page layouts counted headless, the print events, rotated text placing,
// borders drawn on bitmaps, and print jobs to PDF read back with poppler's tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "grid/DarAvod.h"
#include "platform/controls/Printers.h"
#include "tests/grid/GridTestUtil.h"

// Checks the grid's printing in three ways: by counting pages without drawing, by drawing on
// bitmaps and reading pixels, and by printing to a PDF and reading it back. The layout tests share
// a fixed geometry in units of 0.1 mm, so expected page counts and widths can be worked out by
// hand. The PDF fixture points the shared printer at a file of its own, fills the grid, prints,
// and then looks for whole words, word boxes or border lines on the resulting pages. The
// environment registered here is owned by googletest, which sets it up before the first test runs.
static ::testing::Environment* const guiEnv =
    ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

namespace {

// Fixed sizes make the layout arithmetic: columns of 400 (0.1 mm) with no gap, so five fit
// across a 2100 wide page; rows of 800, whose pitch (about 910) puts three rows on a page
// 2970 high.
void FixedLayout(ZIzeDavudaVeda& g, int cols, int rows) {
    // The grid is sized before the cells are filled, so each index written below lies inside it.
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) g.SetCellEx(c, r, gridtest::Label(c, r));
    // Both the switch and the value are set for each direction. Tests that need measured rows turn
    // the height switch off again, and tests that need other sizes overwrite only the value.
    TPrintSettings* ps = g.PrintSettings();
    ps->SetUseFixedWidth(true);
    ps->SetFixedWidth(400);
    ps->SetUseFixedHeight(true);
    ps->SetFixedHeight(800);
}

// A counting run over the whole grid on an A4 page.
int CountPages(ZIzeDavudaVeda& g) {
    // The bitmap only lends a canvas whose mapping mode makes one logical unit 0.1 mm, the unit of
    // the page rectangle below. Its ten pixels don't limit the page, since the layout works from
    // the rectangle.
    TBitmap bmp(10, 10, pf24bit);
    SetMapMode(bmp.Canvas(), MM_LOMETRIC);
    // The right and bottom of the range are inclusive, hence the minus one: eleven rows give a
    // range of 0 to 10.
    g.SetPrintRange(TGridRect{0, 0, g.ColCount() - 1, g.RowCount() - 1});
    g.SetPrintPageRect(TRect{0, 0, 2100, 2970});
    return g.BuildPages(bmp.Canvas(), prCalcPrint, -1, false);
}

// One grid shape with the page count it must give. Pages is the number of strips times the pages
// in a strip: twelve columns make strips of 5, 5 and 2, eleven rows make pages of 3, 3, 3 and 2,
// so 3 * 4 = 12.
struct TLayoutCase {
    const char* Name;
    int Cols, Rows, FixedRows, FixedCols;
    bool RepeatRows, RepeatCols;
    int BreakBefore;  // OnPrintNewPage asks a new page before this row; -1 never
    int Pages;
};

class PrintLayouts : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(PrintLayouts, CountingRun) {
    const TLayoutCase& c = GetParam();
    ZIzeDavudaVeda g(nullptr);
    FixedLayout(g, c.Cols, c.Rows);
    g.SetFixedRows(c.FixedRows);
    g.SetFixedCols(c.FixedCols);
    g.PrintSettings()->SetRepeatFixedRows(c.RepeatRows);
    g.PrintSettings()->SetRepeatFixedCols(c.RepeatCols);
    std::vector<int> asked;
    // The handler answers for every row it is asked about, so a page break depends only on
    // BreakBefore. With -1 no row matches and the layout breaks where the page is full.
    g.OnPrintNewPage = [&](TObject*, int ARow, bool& NewPage) {
        asked.push_back(ARow);
        NewPage = ARow == c.BreakBefore;
    };
    EXPECT_EQ(CountPages(g), c.Pages);
    EXPECT_FALSE(asked.empty()) << "OnPrintNewPage fires in counting runs too";
    EXPECT_DOUBLE_EQ(g.PrintScale(), 1.0);
}

// The repeated fixed column costs one place in each later strip: columns 0-4, then 0 with 5-8,
// then 0 with 9, which is three strips of four pages. In the last case row 11 is one past the end
// of eleven rows, and the break asked there raises the total from 2 * 4 = 8 to 10.
const TLayoutCase kLayouts[] = {
    // Eleven rows, three to a page.
    {"OneColumn", 1, 11, 0, 0, false, false, -1, 4},
    {"FiveColumnsOneStrip", 5, 11, 0, 0, false, false, -1, 4},
    {"TwelveColumnsThreeStrips", 12, 11, 0, 0, false, false, -1, 12},
    // Repeated row 0 takes a place on every later page: 3 + 2 + 2 + 2 + 2 rows.
    {"RepeatedFixedRows", 1, 11, 1, 0, true, false, -1, 5},
    {"FixedRowsNotRepeated", 1, 11, 1, 0, false, false, -1, 4},
    // Ten columns make two strips; a repeated fixed column leaves room for four more.
    {"TenColumns", 10, 11, 0, 1, false, false, -1, 8},
    {"TenColumnsRepeated", 10, 11, 0, 1, false, true, -1, 12},
    // A page break before row 4: 0-2 | 3 | 4-6 | 7-9 | 10.
    {"PageBreak", 1, 11, 0, 0, false, false, 4, 5},
    // A break after the last row of a strip followed by another: an empty page follows.
    {"BreakAtTheEndOfAStrip", 10, 11, 0, 0, false, false, 11, 10},
};
INSTANTIATE_TEST_SUITE_P(Cases, PrintLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each column is wider than the page by itself (3000 against 2100). They still count as one strip,
// and the widths and offsets are neither cut nor scaled to the page.
TEST(PrintLayout, TwoColumnsThatDoNotFitShareOneStrip) {
    ZIzeDavudaVeda g(nullptr);
    FixedLayout(g, 2, 3);
    g.PrintSettings()->SetFixedWidth(3000);
    EXPECT_EQ(CountPages(g), 1);
    EXPECT_EQ(g.GetPrintColWidth(0), 3000);
    EXPECT_EQ(g.GetPrintColOffset(1) - g.GetPrintColOffset(0), 3000);
}

// One fit mode with the width column 0 must get. Two columns take 800 of 2100, so growing gives a
// factor of 2.625 and a width of 1050. Twelve take 4800, so shrinking gives 0.4375 and a width of
// 175. Without scaling, twelve columns need three strips, and three rows keep each strip to one
// page.
struct TFitCase {
    const char* Name;
    int Cols;
    TFitToPage Fit;
    int LeftSize;
    bool Veto;
    int Width, Pages;
};

class PrintFit : public ::testing::TestWithParam<TFitCase> {};

TEST_P(PrintFit, ScalesTheColumns) {
    const TFitCase& c = GetParam();
    ZIzeDavudaVeda g(nullptr);
    FixedLayout(g, c.Cols, 3);
    g.PrintSettings()->SetFitToPage(c.Fit);
    g.PrintSettings()->SetLeftSize(c.LeftSize);
    int asked = 0;
    // Allow carries the decision back to the layout: a veto leaves the columns at 400. The factor
    // offered must be positive even when it is then refused.
    g.OnFitToPage = [&](TObject*, double& F, bool& Allow) {
        ++asked;
        EXPECT_GT(F, 0);
        Allow = !c.Veto;
    };
    EXPECT_EQ(CountPages(g), c.Pages);
    EXPECT_EQ(g.GetPrintColWidth(0), c.Width);
    // The event belongs to fpCustom alone, so the other modes must scale without asking.
    EXPECT_EQ(asked > 0, c.Fit == fpCustom);
}

const TFitCase kFits[] = {
    {"ShrinkNarrowKeeps", 2, fpShrink, 0, false, 400, 1},
    {"GrowNarrowGrows", 2, fpGrow, 0, false, 1050, 1},
    {"GrowWideKeeps", 12, fpGrow, 0, false, 400, 3},
    {"ShrinkWideShrinks", 12, fpShrink, 0, false, 175, 1},
    {"AlwaysWide", 12, fpAlways, 0, false, 175, 1},
    {"CustomVetoed", 12, fpCustom, 0, true, 400, 3},
    {"CustomAllowed", 12, fpCustom, 0, false, 175, 1},
    // Margins wider than the page leave nothing to scale to: the factor stays 1.
    {"MarginsWiderThanThePage", 12, fpAlways, 3000, false, 400, 3},
};
INSTANTIATE_TEST_SUITE_P(Cases, PrintFit, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.Name); });

// Six hundred columns make the per-column tables far longer than in the other layouts. Comparing
// columns 599 and 512 shows that offsets keep rising near the end, and a negative column must
// throw instead of reading outside the tables.
TEST(PrintLayout, TablesGrowWithTheGrid) {
    ZIzeDavudaVeda g(nullptr);
    FixedLayout(g, 600, 2);
    g.PrintSettings()->SetFitToPage(fpAlways);
    EXPECT_EQ(CountPages(g), 1);
    EXPECT_EQ(g.GetPrintColWidth(599), 3);  // 2100 / 600, truncated
    EXPECT_GT(g.GetPrintColOffset(599), g.GetPrintColOffset(512));
    EXPECT_THROW(g.GetPrintColWidth(-1), EDarAvodError);
}

TEST(PrintLayout, ColumnAndRowSizeEvents) {
    ZIzeDavudaVeda g(nullptr);
    FixedLayout(g, 3, 4);
    // Rows are measured here instead of fixed, while the columns keep their fixed 400, so the
    // width handler is shown to override a fixed width.
    g.PrintSettings()->SetUseFixedHeight(false);
    std::vector<int> cols, rows;
    g.OnPrintSetColumnWidth = [&](TObject*, int ACol, int& W) {
        cols.push_back(ACol);
        if (ACol == 1) W = 1234;
    };
    g.OnPrintSetRowHeight = [&](TObject*, int ARow, int& H) {
        rows.push_back(ARow);
        EXPECT_GT(H, 0);
    };
    CountPages(g);
    // The exact list also pins the number of calls: the counting run asks once for each column,
    // from left to right.
    EXPECT_EQ(cols, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g.GetPrintColWidth(1), 1234);
    // The offset of the next column must follow the width the handler set, not the 400 it was
    // offered. There is no gap between columns, so the difference is exactly 1234.
    EXPECT_EQ(g.GetPrintColOffset(2), g.GetPrintColOffset(1) + 1234);
    EXPECT_FALSE(rows.empty());
}

// The printed size of a cell shows in its column's width and its row's height.
TEST(PrintCellSize, ByTextKind) {
    ZIzeDavudaVeda g(nullptr);
    g.SetWordWrap(true);
    g.SetColCount(6);
    g.SetRowCount(2);
    g.Font()->SetName("DejaVu Sans");
    g.Font()->SetSize(10);
    g.SetCellEx(0, 1, "");
    g.SetCellEx(1, 1, "abcdef");
    g.SetCellEx(2, 1, "abcdefabcdef");
    g.SetCellEx(3, 1, "<b>abcdef</b>");
    g.SetCellEx(4, 1, "ab\rcd\ref");
    g.SetCellEx(5, 1, "abcdefabcdefabcdefabcdef");
    g.SetMultilinecells(true);
    // Keeps the last height reported for each row, so it has to be cleared before a second run is
    // judged.
    std::map<int, int> heights;
    g.OnPrintSetRowHeight = [&](TObject*, int ARow, int& H) { heights[ARow] = H; };
    TBitmap bmp(10, 10, pf24bit);
    SetMapMode(bmp.Canvas(), MM_LOMETRIC);
    // Only row 1 is in the range, so the widths come from the texts set above and not from row 0.
    g.SetPrintRange(TGridRect{0, 1, 5, 1});
    g.SetPrintPageRect(TRect{0, 0, 2100, 2970});
    g.BuildPages(bmp.Canvas(), prCalcPrint, -1, false);
    // The height of one text line is measured on the same canvas, with the grid's font at the
    // height the grid maps for printing. The expected row heights below are multiples of it.
    const int gh = [&] {
        bmp.Canvas()->Font()->Assign(g.Font());
        bmp.Canvas()->Font()->SetHeight(g.MapFontHeight(10));
        return bmp.Canvas()->TextHeight("gh");
    }();
    EXPECT_GT(g.GetPrintColWidth(0), 0) << "an empty cell measures as \"gh\"";
    // Twice the letters must give more than one and a half times the width. The slack leaves room
    // for a constant margin that doesn't double with the text.
    EXPECT_GT(g.GetPrintColWidth(2), g.GetPrintColWidth(1) * 3 / 2);
    EXPECT_NEAR(g.GetPrintColWidth(3), g.GetPrintColWidth(1), g.GetPrintColWidth(1) / 3) << "HTML: tags take no room";
    // A cell with line breaks is as wide as its widest line, here two letters against six.
    EXPECT_LT(g.GetPrintColWidth(4), g.GetPrintColWidth(1));
    EXPECT_EQ(heights[1], 3 * gh) << "three lines";

    // Word wrap with fixed column widths: the text wraps at the column's printed width.
    g.SetMultilinecells(false);
    // From here the widths come from the screen columns and not from the text, so a long text has
    // to wrap instead of widening its column.
    g.PrintSettings()->SetNoAutoSize(true);
    g.SetCellEx(5, 1, "abc def ghi jkl mno pqr stu vwx");
    g.SetColWidths(5, 40);
    heights.clear();
    g.BuildPages(bmp.Canvas(), prCalcPrint, -1, false);
    // A screen width of 40 pixels prints as 36 pixels turned into 0.1 mm at 96 dots per inch: 36 *
    // 254 / 96 = 95.25, rounded to 95.
    EXPECT_EQ(g.GetPrintColWidth(5), int(std::lround(36 * 254.0 / 96)));
    EXPECT_GE(heights[1], 2 * gh) << "wrapped onto several lines";
}

// ---- Events and the page range -------------------------------------------------------------------

struct EventGrid : ::testing::Test {
    ZIzeDavudaVeda g{nullptr};
    TBitmap bmp{794, 1123, pf24bit};  // A4 at 96 dots per inch
    std::vector<std::string> log;
    std::set<int> drawnRows;
    void SetUp() override {
        FixedLayout(g, 2, 7);
        g.OnPrintPage = [&](TObject*, TCanvas*, int Page, int W, int B) {
            log.push_back("page " + std::to_string(Page));
            // The bitmap is 794 * 254 / 96, about 2101, wide and about 2971 high, hence the small
            // tolerances. The bottom is negative because y points up from the top of the page.
            EXPECT_NEAR(W, 2100, 2);
            EXPECT_NEAR(B, -2970, 3);
        };
        g.OnPrintNewPage = [&](TObject*, int ARow, bool&) { log.push_back("new " + std::to_string(ARow)); };
        g.OnPrintPageDone = [&](TObject*, TCanvas*, int LastRow, int Offset, int LastPage, int, int) {
            log.push_back("done " + std::to_string(LastRow) + " p" + std::to_string(LastPage));
            EXPECT_LT(Offset, 0);
        };
        g.OnPrintCancel = [&](TObject*, int Page, bool&) { log.push_back("cancel " + std::to_string(Page)); };
        g.OnCustomCellDraw = [&](TObject*, TCanvas*, int, int ARow, TGridDrawState, TRect, bool Printing) {
            EXPECT_TRUE(Printing);
            drawnRows.insert(ARow);
        };
    }
};

// The counting run raises only the new-page question, asked after each row with the number of the
// next one. The drawing run asks again and adds the page events. The row in the done event is one
// past the last row laid out, so page 1 with rows 0-2 reports 3. Pages 2 and 3 are outside the
// preview's range and get no page event, but still report done and cancel.
TEST_F(EventGrid, InOrderWithTheirArguments) {
    g.PrintPreview(bmp.Canvas(), TRect{0, 0, 794, 1123});
    const std::vector<std::string> want = {
        "new 1", "new 2", "new 3", "new 4", "new 5", "new 6", "new 7",  // the counting run
        "page 1", "new 1", "new 2", "new 3", "done 3 p1", "cancel 1",                  //
        "new 4", "new 5", "new 6", "done 6 p2", "cancel 2", "new 7", "done 7 p3", "cancel 3"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(drawnRows, (std::set<int>{0, 1, 2})) << "a preview draws page 1 at first";
}

TEST_F(EventGrid, PagesOutsideTheRangeAreLaidOutNotDrawn) {
    g.SetPreviewPage(2);
    g.PrintPreview(bmp.Canvas(), TRect{0, 0, 794, 1123});
    EXPECT_EQ(drawnRows, (std::set<int>{3, 4, 5}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "page 2"), 1) << "the page in range starts with OnPrintPage";
    EXPECT_EQ(std::count(log.begin(), log.end(), "cancel 3"), 1);

    // Cleared so that the counts below belong to the second preview only.
    log.clear();
    drawnRows.clear();
    g.SetPreviewPage(4);  // past the end: both passes run, nothing is drawn
    g.PrintPreview(bmp.Canvas(), TRect{0, 0, 794, 1123});
    EXPECT_TRUE(drawnRows.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "done 7 p3"), 1);
}

// This handler replaces the logging one, so no cancel entries appear. Without the cancel the
// question for row 4 would be logged twice, once in each run. Stopping after page 1 leaves the one
// from the counting run.
TEST_F(EventGrid, CancelEndsTheRunAfterTheCurrentRow) {
    g.OnPrintCancel = [&](TObject*, int Page, bool& Cancel) { Cancel = Page == 1; };
    g.SetPrintPages(1, 9);
    g.PrintPreview(bmp.Canvas(), TRect{0, 0, 794, 1123});
    EXPECT_EQ(std::count(log.begin(), log.end(), "new 4"), 1) << "only the counting run gets there";
    EXPECT_EQ(drawnRows, (std::set<int>{0, 1, 2}));
}

TEST_F(EventGrid, PrintDrawDrawsTheFirstPageOnly) {
    g.PrintDraw(bmp.Canvas(), TRect{0, 0, 794, 1123});
    EXPECT_EQ(drawnRows, (std::set<int>{0, 1, 2}));
}

TEST_F(EventGrid, SelectedRowsOnly) {
    // The rectangle is left, top, right, bottom with both ends included: columns 0-1 and rows 2-3.
    g.SetSelection(TGridRect{0, 2, 1, 3});
    g.PrintPreviewSelectedRows(bmp.Canvas(), TRect{0, 0, 794, 1123});
    EXPECT_EQ(drawnRows, (std::set<int>{2, 3}));
}

// ---- Borders by pixels ------------------------------------------------------------------------------

struct TBorderCase {
    const char* Name;
    TPrintBorders Borders;
    bool InnerVertical, OuterVertical, InnerHorizontal;
};

class PrintBorders : public ::testing::TestWithParam<TBorderCase> {};

// A colour counts as ink only when red, green and blue are all below 160, so a softened grey line
// still counts, while the white background and a strong single colour don't.
bool Dark(COLORREF c) { return (c & 0xFF) < 0xA0 && ((c >> 8) & 0xFF) < 0xA0 && ((c >> 16) & 0xFF) < 0xA0; }

// Whether a line crosses x near px (0.1 mm) at device row y of the bitmap.
bool VerticalLineAt(TBitmap& bmp, int pos, int y) {
    // Turns 0.1 mm into pixels at 96 dots per inch: 400 gives 151.2, so columns 150 to 152 are
    // looked at. The pixel on either side absorbs rounding in the drawing.
    const int x = int(std::lround(pos * 96.0 / 254));
    for (int dx = -1; dx <= 1; ++dx)
        if (Dark(GetPixel(bmp.Canvas(), x + dx, y))) return true;
    return false;
}

TEST_P(PrintBorders, LinesWhereTheLayoutPutsThem) {
    ZIzeDavudaVeda g(nullptr);
    FixedLayout(g, 3, 2);
    // The labels are emptied so that no glyph can be taken for a border line.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) g.SetCellEx(c, r, "");
    // Rows of 200 instead of 800 bring both rows onto the bitmap, whose 300 pixels are about 794
    // high in units of 0.1 mm.
    g.PrintSettings()->SetFixedHeight(200);
    g.PrintSettings()->SetBorders(GetParam().Borders);
    // The merge begins at column 1, row 1 and spans two columns and one row. The same column edge
    // is therefore probed twice below: absent in row 1, drawn as the style says in row 0.
    g.MergeCells(1, 1, 2, 1);  // row 1: columns 1 and 2 are one cell
    TBitmap bmp(500, 300, pf24bit);
    // The white fill must come before the drawing, because Dark judges lines against a light
    // background.
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, 500, 300));
    g.PrintDraw(bmp.Canvas(), TRect{0, 0, 500, 300});
    const int y0 = int(std::lround(100 * 96.0 / 254));   // inside row 0
    const int y1 = int(std::lround(350 * 96.0 / 254));   // inside row 1
    EXPECT_EQ(VerticalLineAt(bmp, g.GetPrintColOffset(1), y0), GetParam().InnerVertical);
    EXPECT_EQ(VerticalLineAt(bmp, g.GetPrintColOffset(0), y0), GetParam().OuterVertical);
    EXPECT_FALSE(VerticalLineAt(bmp, g.GetPrintColOffset(2), y1)) << "no line inside the merged cell";
    EXPECT_EQ(VerticalLineAt(bmp, g.GetPrintColOffset(2), y0), GetParam().InnerVertical);
    // A horizontal line between the rows, in the middle of column 0.
    const int xm = int(std::lround((g.GetPrintColOffset(0) + 200) * 96.0 / 254));
    bool horizontal = false;
    // The scan runs from inside row 0 to inside row 1, so it can meet the line between the rows
    // but not the table's top edge.
    for (int y = y0; y < y1; ++y) horizontal = horizontal || Dark(GetPixel(bmp.Canvas(), xm, y));
    EXPECT_EQ(horizontal, GetParam().InnerHorizontal);
}

const TBorderCase kBorders[] = {
    {"None", pbNoborder, false, false, false},
    {"Single", pbSingle, true, true, true},
    {"Vertical", pbVertical, true, true, false},
    {"Horizontal", pbHorizontal, false, false, true},
    {"Around", pbAround, false, true, false},
    {"AroundVertical", pbAroundVertical, true, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, PrintBorders, ::testing::ValuesIn(kBorders),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Rotated text -------------------------------------------------------------------------------------

// The bounding box of a W x H box turned A degrees counter-clockwise about its top-left
// corner, y down: where that corner goes when the box is aligned in R.
TPoint ModelPlace(const TRect& R, int W, int H, int A, TAlignment HA, TVAlignment VA) {
    // A point (u, v) of the box goes to (u cos + v sin, v cos - u sin), which is a
    // counter-clockwise turn when y points down. The turning corner itself stays at the origin, so
    // the extremes start at 0 and only the other three corners are tried.
    const double a = A * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (auto [u, v] : {std::pair<double, double>{double(W), 0}, {0, double(H)}, {double(W), double(H)}}) {
        const double x = u * ca + v * sa, y = v * ca - u * sa;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const double bw = maxX - minX, bh = maxY - minY;
    double left = R.Left, top = R.Top;
    if (HA == taRightJustify) left = R.Right - bw;
    else if (HA == taCenter) left = R.Left + (R.Right - R.Left - bw) / 2;
    if (VA == vtaBottom) top = R.Bottom - bh;
    else if (VA == vtaCenter) top = R.Top + (R.Bottom - R.Top - bh) / 2;
    // The box is aligned first, then the corner is found by stepping back from its left and top.
    // For 80 x 20 at 90 degrees the extremes are x 0 to 20 and y -80 to 0, so left and top
    // alignment in a rectangle at (100, 50) puts the corner at (100, 130).
    return Point(int(std::lround(left - minX)), int(std::lround(top - minY)));
}

// Compares the placing with the independent model above, at angles on the axes and inside each
// quadrant, for all nine alignments.
TEST(PlaceRotatedText, QuadrantsTimesAlignments) {
    const int W = 80, H = 20;
    const TRect R{100, 50, 300, 250};
    for (int A : {0, 30, 90, 120, 180, 210, 270, 300, 359})
        for (TAlignment ha : {taLeftJustify, taRightJustify, taCenter})
            for (TVAlignment va : {vtaTop, vtaCenter, vtaBottom}) {
                const double a = A * M_PI / 180;
                // The four terms are the parts of the turned box: c + d is its height and e + f
                // its width. Each is cut to a whole number, as cos 30 * 20 = 17.3 becomes 17,
                // which is why the results may differ from the model by up to 2.
                const int c = int(std::fabs(std::cos(a) * H)), d = int(std::fabs(std::sin(a) * W));
                const int e = int(std::fabs(std::sin(a) * H)), f = int(std::fabs(std::cos(a) * W));
                // A fresh copy for each call, since the placing writes its answer into Left and
                // Top. Right and Bottom must come back unchanged.
                TRect r = R;
                ZIzeDavudaVeda::PlaceRotatedText(r, ha, va, c, d, e, f, A);
                const TPoint want = ModelPlace(R, W, H, A, ha, va);
                EXPECT_NEAR(r.Left, want.X, 2) << A << " " << ha << " " << va;
                EXPECT_NEAR(r.Top, want.Y, 2) << A << " " << ha << " " << va;
                EXPECT_EQ(r.Right, R.Right);
                EXPECT_EQ(r.Bottom, R.Bottom);
            }
}

TEST(PlaceRotatedText, PrintedTermsAreNegativeWithYUp) {
    // 90 degrees, centred both ways: quadrant 1, L + (R - L - e - f) / 2.
    TRect r{0, -100, 400, -500};
    ZIzeDavudaVeda::PlaceRotatedText(r, taCenter, vtaCenter, 0, -80, 20, 0, 90);
    EXPECT_EQ(r.Left, (400 - 20) / 2);
    // With y up, the vertical terms c and d are passed as negatives. The result is -180 - 320 / 2
    // = -340: the 80 high box is centred between -260 and -340 and the text's origin lies at its
    // lower end.
    EXPECT_EQ(r.Top, -100 - 80 - (-80 - 100 + 0 + 500) / 2);
    TRect t{0, -100, 400, -500};
    ZIzeDavudaVeda::PlaceRotatedText(t, taLeftJustify, vtaTop, -10, -80, 20, 30, 45);
    EXPECT_EQ(t.Top, -180) << "the text's origin sits below the top by the rising part";
}

// ---- PDF ------------------------------------------------------------------------------------------------

std::string Shell(const std::string& cmd) {
    // Collects standard output only and ignores the exit status. A command that can't be started
    // or prints nothing gives an empty string, which the callers take as their sign of failure.
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

// Returns the rest of the line after the name and its padding, so "Pages:     4" gives "4". A
// missing field gives an empty string.
std::string Field(const std::string& info, const std::string& name) {
    auto at = info.find(name + ":");
    if (at == std::string::npos) return {};
    at = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(at, info.find('\n', at) - at);
}

// The words of a page's text; Qt's PDF output of NanumGothic reads its spaces back as U+0001.
std::vector<std::string> Words(const std::string& text) {
    std::string t;
    // The form feed that pdftotext puts after a page is turned into a space too, or it would stick
    // to a neighbouring word.
    for (char ch : text) t += (ch == '\x01' || ch == '\f') ? ' ' : ch;
    std::istringstream in(t);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// pdftotext writes UTF-8; the sources' narrow literals are CP949.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Compares whole words, so looking for "학생1" isn't satisfied by "학생12". The tests for absent words
// depend on this.
bool HasWord(const std::vector<std::string>& words, const std::string& w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

class PdfPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // Without poppler's tools nothing printed could be read back, so the tests are skipped
        // instead of failing.
        if (Shell("command -v pdfinfo").empty()) GTEST_SKIP() << "poppler-utils missing";
        // The process number and the test name keep tests that run at the same time from writing
        // to the same file.
        dir = std::filesystem::temp_directory_path() /
              ("zv-gridprint-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        pdf = (dir / "grid.pdf").string();
        Printer()->SetOutputFileName(pdf);
        g.Font()->SetName("NanumGothic");
        g.PrintSettings()->HeaderFont()->SetName("NanumGothic");
        g.PrintSettings()->FooterFont()->SetName("NanumGothic");
        // Records the number of pages the counting run found and lets a test narrow the range
        // before printing begins. A zero in from or to leaves that end as the grid proposed it.
        g.OnPrintStart = [&](TObject*, int N, int& From, int& To) {
            counted = N;
            if (from) From = from;
            if (to) To = to;
        };
    }
    void TearDown() override {
        // The printer object is shared by the whole program, so the file name set for this test
        // must not stay in force for the next one.
        Printer()->SetOutputFileName("");
        std::filesystem::remove_all(dir);
    }
    // Rows of students: the header row, then "학생<n>" with a class and a score.
    void Students(int n) {
        g.SetColCount(3);
        g.SetRowCount(n + 1);
        g.SetFixedRows(1);
        g.SetCellEx(0, 0, "이름");
        g.SetCellEx(1, 0, "반");
        g.SetCellEx(2, 0, "점수");
        for (int r = 1; r <= n; ++r) {
            g.SetCellEx(0, r, "학생" + IntToStr(r));
            g.SetCellEx(1, r, IntToStr(r % 3 + 1) + "반");
            g.SetCellEx(2, r, IntToStr(50 + r % 50));
        }
    }
    // When the file is missing or unreadable the field is empty and atoi gives 0, so the
    // comparison with the expected count fails.
    int Pages() { return std::atoi(Field(Shell("pdfinfo '" + pdf + "'"), "Pages").c_str()); }
    std::vector<std::string> PageWords(int page) {
        return Words(Shell("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                           pdf + "' -"));
    }
    ZIzeDavudaVeda g{nullptr};
    std::filesystem::path dir;
    std::string pdf;
    // The -1 shows that OnPrintStart never ran, so a test that first requires a count above 1 also
    // proves that the event came.
    int counted = -1, from = 0, to = 0;
};

TEST_F(PdfPrint, PagesTitleRepeatedHeaderKoreanCellsAndPageNumbers) {
    Students(120);
    TPrintSettings* ps = g.PrintSettings();
    ps->SetTitle(ppTopCenter);
    ps->SetTitleText("성적 일람표");
    ps->SetPageNr(ppBottomCenter);
    ps->SetRepeatFixedRows(true);
    ps->SetJobName("grid");
    g.Print();
    // An assertion that stops the test, because the checks of the second page need a job of at
    // least two pages.
    ASSERT_GT(counted, 1);
    EXPECT_EQ(Pages(), counted);
    EXPECT_EQ(Field(Shell("pdfinfo '" + pdf + "'"), "Page size").find("(A4)") != std::string::npos, true);
    const auto first = PageWords(1);
    EXPECT_TRUE(HasWord(first, U8(u8"성적"))) << ::testing::PrintToString(first);
    EXPECT_TRUE(HasWord(first, U8(u8"일람표")));
    EXPECT_TRUE(HasWord(first, U8(u8"학생1")));
    EXPECT_TRUE(HasWord(first, "1/" + std::to_string(counted)));
    const auto second = PageWords(2);
    EXPECT_TRUE(HasWord(second, U8(u8"이름"))) << "the header row repeats";
    EXPECT_TRUE(HasWord(second, U8(u8"점수")));
    EXPECT_TRUE(HasWord(second, "2/" + std::to_string(counted)));
    // Student 1 must be on the first page alone: the fixed row is repeated, but the data goes on
    // where it left off.
    EXPECT_FALSE(HasWord(second, U8(u8"학생1")));
    const auto last = PageWords(counted);
    EXPECT_TRUE(HasWord(last, U8(u8"학생120")));
}

TEST_F(PdfPrint, OnPrintStartChoosesThePages) {
    Students(120);
    g.PrintSettings()->SetPageNr(ppBottomRight);
    from = 2;
    to = 3;
    g.Print();
    ASSERT_GE(counted, 3);
    // The file holds just the two chosen pages, while their printed numbers keep their place in
    // the whole job: the file's first page says 2 of all counted pages.
    EXPECT_EQ(Pages(), 2);
    EXPECT_TRUE(HasWord(PageWords(1), "2/" + std::to_string(counted)));
    EXPECT_TRUE(HasWord(PageWords(2), "3/" + std::to_string(counted)));
    EXPECT_EQ(g.PrintFromPage(), 2);
    EXPECT_EQ(g.PrintToPage(), 3);
}

TEST_F(PdfPrint, StripsNumberPagesWithinTheStrip) {
    Students(80);
    g.SetColCount(12);
    // Nine columns of 150 pixels are 1350 pixels, about 14 inches at 96 dots per inch. That is
    // wider than an A4 page, so at least a second strip is needed.
    for (int c = 3; c < 12; ++c) g.SetColWidths(c, 150);
    g.PrintSettings()->SetNoAutoSize(true);  // widths from the screen's
    g.PrintSettings()->SetPageNr(ppBottomLeft);
    g.Print();
    ASSERT_GT(counted, 2);
    EXPECT_TRUE(HasWord(PageWords(1), "1-1"));
    EXPECT_TRUE(HasWord(PageWords(2), "2-1"));
    bool secondStrip = false;
    // The page number is given as page, dash, strip, and the strips follow one another. Where the
    // second strip begins depends on the row heights, so every later page is searched for "1-2".
    for (int p = 2; p <= counted; ++p) secondStrip = secondStrip || HasWord(PageWords(p), "1-2");
    EXPECT_TRUE(secondStrip);
}

TEST_F(PdfPrint, Landscape) {
    Students(10);
    g.PrintSettings()->SetOrientation(poLandscape);
    g.Print();
    const std::string size = Field(Shell("pdfinfo '" + pdf + "'"), "Page size");
    double w = 0, h = 0;
    // Both numbers stay 0 when the text can't be parsed, and the comparison below then fails.
    std::sscanf(size.c_str(), "%lf x %lf", &w, &h);
    EXPECT_GT(w, h) << size;
    EXPECT_NE(size.find("(A4)"), std::string::npos) << size;
    // Prints again to show that the orientation follows the grid's setting for each job and that
    // landscape doesn't stay with the shared printer.
    g.PrintSettings()->SetOrientation(poPortrait);
    g.Print();
    EXPECT_NE(Printer()->Orientation(), poLandscape);
}

TEST_F(PdfPrint, NoPagesChosenAbortsTheJobAndStillEndsTheProgress) {
    struct TRecorder : ZIzeDavudaVeda {
        TRecorder() : ZIzeDavudaVeda(nullptr) {}
        std::vector<int> states;
        // Keeps only the start and the end of the job and drops the progress steps between them,
        // whose number depends on the layout.
        void ExportNotification(TGridExportState s, int) override {
            if (s == esExportStart || s == esExportDone) states.push_back(int(s));
        }
    } r;
    r.SetRowCount(5);
    // A start after the end leaves no page to print. No file may be written, yet the notifications
    // must still come as a pair, so that whatever opened at the start is closed.
    r.OnPrintStart = [](TObject*, int, int& From, int& To) { From = 3, To = 2; };
    r.Print();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_EQ(r.states, (std::vector<int>{esExportStart, esExportDone}));
    // The printer is free for the next job.
    r.OnPrintStart = nullptr;
    r.Print();
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

// A word of a page with its box in points from the page's top-left corner.
struct TPdfWord {
    std::string Text;
    double XMin, YMin, XMax, YMax;
};

// The words pdftotext finds on a page, split also where NanumGothic's spaces read back as U+0001.
std::vector<TPdfWord> BoxedWords(const std::string& pdf, int page) {
    const std::string html = Shell("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                   " '" + pdf + "' -");
    std::vector<TPdfWord> words;
    for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        TPdfWord w{};
        if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.XMin,
                        &w.YMin, &w.XMax, &w.YMax) != 4)
            continue;
        const std::size_t open = html.find('>', at) + 1, close = html.find("</word>", open);
        std::string text = html.substr(open, close - open);
        std::size_t from = 0;
        // The loop runs one step past the text so that the last part is stored as well. Every part
        // gets the box of the whole word, because pdftotext reports one box for it; empty parts
        // are dropped.
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == '\x01') {
                if (i > from) words.push_back({text.substr(from, i - from), w.XMin, w.YMin, w.XMax, w.YMax});
                from = i + 1;
            }
    }
    return words;
}

// Rich and wide cells on a page: every word is found, within the band of the cell that holds it.
class PdfCellText : public PdfPrint {
protected:
    void SetUp() override {
        PdfPrint::SetUp();
        // The skip in the base class only leaves that function, so it has to be checked again here
        // before going on.
        if (IsSkipped()) return;
        // Each printed cell's rectangle in device pixels of the 600 dpi page.
        g.OnCustomCellDraw = [&](TObject*, TCanvas*, int c, int r, TGridDrawState, TRect R, bool) {
            cells[{c, r}] = R;
        };
    }
    // Where on page 1 the word is, checked against its cell (points are 72 a 600-pixel inch).
    ::testing::AssertionResult InCell(const std::string& word, int c, int r) {
        const auto words = BoxedWords(pdf, 1);
        const TRect cell = cells[{c, r}];
        // Converts device pixels to points, the unit of the word boxes: pixel 1000 is at 120
        // points.
        const double k = 72.0 / 600;
        for (const TPdfWord& w : words) {
            // The first word with this text decides the result, so a text checked this way should
            // occur only once on the page. The centre of its box is compared, which allows glyph
            // edges to reach slightly over the cell.
            if (w.Text != word) continue;
            const double x = (w.XMin + w.XMax) / 2, y = (w.YMin + w.YMax) / 2;
            if (x >= cell.Left * k && x <= cell.Right * k && y >= cell.Top * k && y <= cell.Bottom * k)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << word << " at " << x << "," << y << " outside cell " << c << ","
                                                 << r << " (" << cell.Left * k << "," << cell.Top * k << ")-("
                                                 << cell.Right * k << "," << cell.Bottom * k << ")";
        }
        std::string all;
        for (const TPdfWord& w : words) all += w.Text + " ";
        return ::testing::AssertionFailure() << word << " not on the page: " << all;
    }
    std::map<std::pair<int, int>, TRect> cells;
};

TEST_F(PdfCellText, MiniHtmlCellsPrintTheirTextInTheirCells) {
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCellEx(0, 0, "이름");
    g.SetCellEx(1, 0, "비고");
    g.SetCellEx(0, 1, "<b>굵은글씨</b>");
    g.SetCellEx(1, 1, "<font color=\"clRed\">빨강</font>");
    g.SetCellEx(0, 2, "<u>위</u><br>아래");
    g.SetCellEx(1, 2, "<i>Italic</i>");
    g.SetCellEx(2, 3, "끝");
    g.Print();
    // The cell check reads page 1 only, so everything has to fit on a single page.
    ASSERT_EQ(Pages(), 1);
    EXPECT_TRUE(InCell(U8(u8"이름"), 0, 0));
    EXPECT_TRUE(InCell(U8(u8"굵은글씨"), 0, 1));
    EXPECT_TRUE(InCell(U8(u8"빨강"), 1, 1));
    EXPECT_TRUE(InCell(U8(u8"위"), 0, 2));
    EXPECT_TRUE(InCell(U8(u8"아래"), 0, 2));
    EXPECT_TRUE(InCell("Italic", 1, 2));
    EXPECT_TRUE(InCell(U8(u8"끝"), 2, 3));
    const auto words = BoxedWords(pdf, 1);
    // Gives the top of a word, or -1 when it isn't on the page. The cell checks above have already
    // shown that both words are there.
    const auto y = [&](const std::string& t) {
        for (const TPdfWord& w : words)
            if (w.Text == t) return w.YMin;
        return -1.0;
    };
    EXPECT_LT(y(U8(u8"위")), y(U8(u8"아래"))) << "the break puts the second line under the first";
    EXPECT_FALSE(HasWord(PageWords(1), "<b>")) << "tags are not printed";
}

TEST_F(PdfCellText, WideCellsPrintCharactersBeyondTheCodePage) {
    g.SetColCount(2);
    g.SetRowCount(3);
    g.SetCellEx(0, 0, "과목");
    // The accented Greek letters have no code in CP949, so they can reach the page only if the
    // wide text is kept as UTF-16 all the way to printing.
    g.SetWideCells(1, 0, u"Ελληνικά");
    g.SetWideCells(0, 1, u"한국어");
    g.SetWideCells(1, 1, u"Ωμέγα");
    g.SetWideCells(1, 2, u"끝");
    g.Print();
    ASSERT_EQ(Pages(), 1);
    // Kept out of the checks' own text, which is in the code page.
    const std::string greek = U8(u8"Ελληνικά"), omega = U8(u8"Ωμέγα");
    EXPECT_TRUE(InCell(greek, 1, 0));
    EXPECT_TRUE(InCell(U8(u8"한국어"), 0, 1));
    EXPECT_TRUE(InCell(omega, 1, 1));
    EXPECT_TRUE(InCell(U8(u8"끝"), 1, 2));
}

TEST_F(PdfPrint, PreviewWindowShowsThePagesPrintingSends) {
    Students(120);
    g.PrintSettings()->SetPageNr(ppBottomCenter);
    TPrintPreviewDialog preview;
    // The dialog asks for its pages through this callback, so the preview is filled by the same
    // Print call as a real job. While it is open the pages go to the dialog and not to the file.
    preview.OnPrint = [&] { g.Print(); };
    preview.Show();
    EXPECT_EQ(preview.LastError(), "");
    ASSERT_GT(counted, 1);
    EXPECT_EQ(preview.PageCount(), counted);
    preview.Close();
    // The grid prints to the system's printer (here the file) again afterwards.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    g.Print();
    EXPECT_EQ(Pages(), counted);
}

TEST_F(PdfPrint, BorderLinesWhereTheLayoutPutsThem) {
    Students(5);
    g.Print();
    ASSERT_EQ(Pages(), 1);
    const std::string base = (dir / "page").string();
    Shell("pdftoppm -r 100 -gray -f 1 -l 1 '" + pdf + "' '" + base + "'");
    std::string pgm;
    // pdftoppm adds a page number to the base name, and its number of digits can vary, so the
    // image is found by its extension.
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".pgm") pgm = e.path().string();
    ASSERT_FALSE(pgm.empty());
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    in >> magic >> w >> h >> maxv;
    // Takes the single whitespace byte that ends the header. The pixels follow directly, one byte
    // each, and leaving it in place would shift the whole image by one.
    in.get();
    std::vector<unsigned char> px(std::size_t(w) * h);
    in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    ASSERT_EQ(magic, "P5");
    // Border lines are the long vertical runs of ink; glyphs are a row high at most.
    auto dark = [&](int x, int y) { return px[std::size_t(y) * w + x] < 128; };
    const double scale = 100.0 / 254;  // pixels per 0.1 mm
    std::vector<int> lines;
    for (int x = 0; x < w; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < h; ++y) {
            run = dark(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // At 100 dots per inch, 80 pixels are about 20 mm, more than a glyph's height but less
        // than the six rows together. Neighbouring dark columns within two pixels of a recorded
        // line belong to the same line and are not added again.
        if (longest > 80 && (lines.empty() || x - lines.back() > 2)) lines.push_back(x);
    }
    // Must hold before the loop below, which indexes the lines up to 3.
    ASSERT_EQ(lines.size(), 4u) << "four vertical border lines for three columns";
    for (int c = 1; c <= 3; ++c) {
        // Distances are taken from the first line, so the page margin cancels out. The offset of
        // column 3, one past the last, is the right edge of the table.
        const double want = (g.GetPrintColOffset(c) - g.GetPrintColOffset(0)) * scale;
        EXPECT_NEAR(lines[std::size_t(c)] - lines[0], want, 2) << c;
    }
}

}  // namespace
