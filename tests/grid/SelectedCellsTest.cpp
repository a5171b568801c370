// The picked cells' accessors, and columns following the grid's width.
#include "GridTestUtil.h"

namespace {

// Checks which cells a grid reports as picked and how column widths follow the grid's width. The
// cell tests set a rectangle or single cells and then ask for the count, for a cell by index or
// for membership; counting also takes the selected rectangle into the picked cells. The width
// tests resize the grid repeatedly and expect each column to keep its share without rounding
// losses.
class Picked : public ::testing::Test {
protected:
    Picked() {
        g.SetColCount(6);
        g.SetRowCount(8);
    }
    // The corners are cell indices and both ends are included: 2, 3, 3, 5 covers 2 columns by 3
    // rows, 6 cells.
    void Select(int l, int t, int r, int b) { g.SetSelection(TGridRect{l, t, r, b}); }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(Picked, CountTakesInTheSelectionOnce) {
    Select(2, 3, 3, 5);
    EXPECT_EQ(g.GetSelectedCellsCount(), 6);
    // The second call must not add the same rectangle again.
    EXPECT_EQ(g.GetSelectedCellsCount(), 6);
    const TPoint first = g.GetSelectedCell(0);
    EXPECT_EQ(std::make_pair(first.X, first.Y), std::make_pair(2, 3));  // column by column
    const TPoint last = g.GetSelectedCell(5);
    EXPECT_EQ(std::make_pair(last.X, last.Y), std::make_pair(3, 5));
}

TEST_F(Picked, MembershipFollowsTheRectangleWhateverItsCornerOrder) {
    for (bool reversed : {false, true}) {
        // The same rectangle with its corners swapped, so left is greater than right and top
        // greater than bottom.
        if (reversed) Select(4, 6, 2, 3);
        else Select(2, 3, 4, 6);
        EXPECT_TRUE(g.GetSelectedCells(3, 4)) << reversed;
        EXPECT_TRUE(g.GetSelectedCells(4, 6)) << reversed;
        EXPECT_FALSE(g.GetSelectedCells(5, 4)) << reversed;
        EXPECT_FALSE(g.GetSelectedCells(3, 2)) << reversed;
    }
}

TEST_F(Picked, DisjunctCellsAreSetOneByOne) {
    g.MouseActions()->SetDisjunctCellSelect(true);
    g.SetSelectedCells(1, 1, true);
    // Setting a picked cell again must not list it twice, and clearing it twice below must not
    // remove another.
    g.SetSelectedCells(1, 1, true);
    g.SetSelectedCells(4, 7, true);
    EXPECT_EQ(g.SelectedCellsCount(), 2);
    EXPECT_TRUE(g.GetSelectedCells(4, 7));
    EXPECT_FALSE(g.GetSelectedCells(4, 6));
    g.SetSelectedCells(1, 1, false);
    g.SetSelectedCells(1, 1, false);
    EXPECT_EQ(g.SelectedCellsCount(), 1);
    EXPECT_FALSE(g.GetSelectedCells(1, 1));
}

// Rows past 65,535 are cells of their own, and counting a large selection stays quick
// enough to run here.
TEST(PickedLarge, RowsPast65535AreKeptApart) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(70000);
    g.SetSelection(TGridRect{1, 65530, 2, 65540});
    // 2 columns by 11 rows, 65530 to 65540 inclusive. This call takes the cells in before the mode
    // is switched below.
    EXPECT_EQ(g.GetSelectedCellsCount(), 22);
    g.MouseActions()->SetDisjunctCellSelect(true);
    EXPECT_TRUE(g.GetSelectedCells(1, 65536));
    // 65536 cut to 16 bits is 0, so a row number stored that way would make this cell look picked.
    EXPECT_FALSE(g.GetSelectedCells(1, 0));
    // Column 1 takes indices 0 to 10 and column 2 takes 11 to 21, so 21 is the last cell.
    const TPoint p = g.GetSelectedCell(21);
    EXPECT_EQ(std::make_pair(p.X, p.Y), std::make_pair(2, 65540));
}

// ---- Columns following the grid's width ------------------------------------------------------

TEST(SynchWithGrid, ColumnsScaleWithTheWidthAndComeBack) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetBounds(0, 0, 400, 200);
    for (int c = 0; c < 4; ++c) g.SetColWidths(c, 100);
    g.SetColWidths(3, 64);
    // The widths in force now, at a grid width of 400, are the shares: at 600 a column of 100
    // becomes 150 and one of 64 becomes 96.
    g.ColumnSize()->SetSynchWithGrid(true);
    g.SetBounds(0, 0, 600, 200);
    EXPECT_EQ(g.ColWidths(1), 150);
    EXPECT_EQ(g.ColWidths(3), 96);
    // At a width of 3 a column of 64 would be less than half a pixel. Scaling from the last
    // rounded width could not bring back 96, so the share has to be kept apart from the width.
    for (int w : {7, 3, 601, 5, 600}) g.SetBounds(0, 0, w, 200);
    EXPECT_EQ(g.ColWidths(1), 150);
    EXPECT_EQ(g.ColWidths(3), 96);
    g.SetBounds(0, 0, 400, 200);
    EXPECT_EQ(g.ColWidths(3), 64);
    // A width set by hand is the new share.
    g.SetColWidths(2, 40);
    g.SetBounds(0, 0, 800, 200);
    // 40 of 400 is the new share, so 800 gives 80.
    EXPECT_EQ(g.ColWidths(2), 80);
    g.ColumnSize()->SetSynchWithGrid(false);
    g.SetBounds(0, 0, 400, 200);
    // With following switched off the grid shrinks and the column keeps its width.
    EXPECT_EQ(g.ColWidths(2), 80);
}

TEST(Version, StringCarriesTheDate) {
    ZIzeDavudaVeda g(nullptr);
    EXPECT_EQ(g.GetVersionString(), "3.3.0.1 Dec, 2005");
}

}  // namespace
