// The platform's base grid: geometry, current cell and selection, keys, the inplace editor
// and the minimal painting, all without a window.
#include "GridTestUtil.h"

namespace {

// 10 x 20 cells of 40 x 20 pixels in a 200 x 100 grid without border or scroll bars.
void LayOut(TStringGrid& s) {
    s.SetBounds(0, 0, 200, 100);
    s.SetBorderStyle(bsNone);
    s.SetScrollBars(ssNone);
    s.SetDefaultColWidth(40);
    s.SetDefaultRowHeight(20);
    s.SetColCount(10);
    s.SetRowCount(20);
}

class PlatformGrid : public ::testing::Test {
protected:
    PlatformGrid() { LayOut(s); }
    TStringGrid s{nullptr};
};

TEST_F(PlatformGrid, CellRectsFollowTheView) {
    EXPECT_EQ(s.CellRect(0, 0), Rect(0, 0, 40, 20));
    EXPECT_EQ(s.CellRect(2, 1), Rect(82, 21, 122, 41));
    EXPECT_EQ(s.CellRect(9, 19), TRect{});  // out of view
    int c, r;
    s.MouseToCell(85, 22, c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 1);
    s.MouseToCell(500, 5, c, r);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(s.VisibleRowCount(), 3);
    EXPECT_EQ(s.VisibleColCount(), 3);
    s.SetTopRow(5);
    s.SetLeftCol(4);
    EXPECT_EQ(s.CellRect(4, 5), Rect(41, 21, 81, 41));
    EXPECT_EQ(s.CellRect(0, 5), Rect(0, 21, 40, 41));  // fixed column stays
    EXPECT_EQ(s.CellRect(2, 1), TRect{});
    EXPECT_EQ(s.MouseCoord(45, 25), (TGridCoord{4, 5}));
}

// Widths come from settings files; the largest one must not wrap the view's sums round.
TEST_F(PlatformGrid, HugeWidthsAndHeightsDoNotWrapTheView) {
    s.SetColWidths(1, 2147483647);
    s.SetRowHeights(1, 2147483647);
    EXPECT_EQ(s.VisibleColCount(), 0);
    EXPECT_EQ(s.VisibleRowCount(), 0);
    int c, r;
    s.MouseToCell(150, 90, c, r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
}

TEST_F(PlatformGrid, CurrentCellScrollsIntoViewAndChecksItsRange) {
    s.SetRow(12);
    EXPECT_EQ(s.Row(), 12);
    EXPECT_LE(s.TopRow(), 12);
    EXPECT_GE(s.TopRow() + s.VisibleRowCount() - 1, 12);
    EXPECT_THROW(s.SetRow(20), EInvalidGridOperation);
    EXPECT_THROW(s.SetCol(-1), EInvalidGridOperation);
    bool refuse = true;
    s.OnSelectCell = [&](TObject*, int, int, bool& can) { can = !refuse; };
    s.SetRow(3);
    EXPECT_EQ(s.Row(), 12);
    refuse = false;
    s.SetRow(3);
    EXPECT_EQ(s.Row(), 3);
}

TEST_F(PlatformGrid, SelectionAndRowSelect) {
    s.SetOptions(s.Options() + TGridOptions{goRangeSelect});
    s.FocusCell(2, 2, true);
    s.FocusCell(4, 5, false);
    EXPECT_EQ(s.Selection(), (TGridRect{2, 2, 4, 5}));
    s.SetOptions(s.Options() + TGridOptions{goRowSelect});
    EXPECT_EQ(s.Selection(), (TGridRect{1, 2, 9, 5}));
    s.SetSelection(TGridRect{1, 7, 3, 8});
    EXPECT_EQ(s.Row(), 8);
}

struct KeyGrid : TStringGrid {
    using TStringGrid::TStringGrid;
    using TStringGrid::KeyDown;
};

TEST(PlatformKeys, KeysMoveTheCurrentCell) {
    KeyGrid s(nullptr);
    LayOut(s);
    struct Case {
        Word key;
        TShiftState shift;
        int col, row;
    } cases[] = {
        {VK_DOWN, {}, 1, 2},  {VK_RIGHT, {}, 2, 2},       {VK_NEXT, {}, 2, 5},
        {VK_END, {}, 9, 5},   {VK_HOME, {}, 1, 5},        {VK_END, {ssCtrl}, 1, 19},
        {VK_UP, {}, 1, 18},   {VK_HOME, {ssCtrl}, 1, 1},  {VK_UP, {}, 1, 1},
        {VK_LEFT, {}, 1, 1},
    };
    for (const Case& c : cases) {
        Word key = c.key;
        s.KeyDown(key, c.shift);
        EXPECT_EQ(s.Col(), c.col) << c.key;
        EXPECT_EQ(s.Row(), c.row) << c.key;
    }
    // Through the window procedure as a key message.
    s.Perform(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(s.Row(), 2);
}

TEST_F(PlatformGrid, InplaceEditorWithoutAWindow) {
    s.SetCells(2, 3, "old");
    s.FocusCell(2, 3, true);
    s.ShowEditor();  // goEditing is off: no editor
    EXPECT_EQ(s.InplaceEditor(), nullptr);
    s.SetOptions(s.Options() + TGridOptions{goEditing});
    s.ShowEditor();
    ASSERT_NE(s.InplaceEditor(), nullptr);
    EXPECT_TRUE(s.EditorMode());
    EXPECT_EQ(s.InplaceEditor()->Text(), "old");
    EXPECT_EQ(s.InplaceEditor()->BoundsRect(), s.CellRect(2, 3));
    s.InplaceEditor()->SetText("new");
    s.HideEditor();
    EXPECT_FALSE(s.EditorMode());
    EXPECT_EQ(s.Cells(2, 3), "new");
    int sets = 0;
    s.OnSetEditText = [&](TObject*, int, int, const AnsiString&) { ++sets; };
    s.ShowEditor();
    s.HideEditor();  // unchanged text is not written back
    EXPECT_EQ(sets, 0);
}

TEST_F(PlatformGrid, PaintsFixedCellsLinesAndText) {
    EnsureGuiApplication();
    s.SetFixedColor(clYellow);
    s.SetCells(1, 1, "WWWW");
    TBitmap bmp(200, 100, pf24bit);
    bmp.Canvas()->Brush()->SetColor(clFuchsia);
    bmp.Canvas()->FillRect(Rect(0, 0, 200, 100));
    s.PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(ColorToRGB(TColor(GetPixel(bmp.Canvas(), 20, 10))), ColorToRGB(clYellow));  // fixed
    EXPECT_EQ(ColorToRGB(TColor(GetPixel(bmp.Canvas(), 40, 30))), ColorToRGB(clBlack));   // fixed line
    EXPECT_EQ(ColorToRGB(TColor(GetPixel(bmp.Canvas(), 81, 30))), ColorToRGB(clSilver));  // grid line
    EXPECT_EQ(ColorToRGB(TColor(GetPixel(bmp.Canvas(), 100, 50))), ColorToRGB(clWindow));
    bool text = false;  // some pixel of the text is dark
    for (int x = 43; x < 80 && !text; ++x)
        for (int y = 23; y < 40 && !text; ++y)
            if (GetRValue(GetPixel(bmp.Canvas(), x, y)) < 80) text = true;
    EXPECT_TRUE(text);
}

TEST(StringGridGrid, PaintsMergedCellsOnceWithGridLines) {
    EnsureGuiApplication();
    ZIzeDavudaVeda g(nullptr);
    g.SetBounds(0, 0, 300, 200);
    g.SetBorderStyle(bsNone);
    g.SetScrollBars(ssNone);
    g.SetColCount(4);
    g.SetRowCount(5);
    g.MergeCells(1, 1, 2, 2);
    g.GetCellProperties(1, 1)->SetBrushColor(clRed);
    g.SetCellEx(1, 1, "merged");
    // The current cell shows the selection colour; keep it off the merge.
    g.SetCol(3);
    g.SetRow(4);
    TBitmap bmp(300, 200, pf24bit);
    g.PaintTo(bmp.Canvas(), 0, 0);
    const TRect r = g.CellRect(2, 2);
    EXPECT_EQ(r, g.CellRect(1, 1));
    // The base cell's colour covers the whole merge, its covered cells included.
    EXPECT_EQ(ColorToRGB(TColor(GetPixel(bmp.Canvas(), r.Right - 5, r.Bottom - 5))), ColorToRGB(clRed));
    EXPECT_EQ(ColorToRGB(TColor(GetPixel(bmp.Canvas(), r.Left + 3, r.Top + 3))), ColorToRGB(clRed));
    const int before = g.PaintNumber();
    g.PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(g.PaintNumber(), before + 1);
}

}  // namespace
