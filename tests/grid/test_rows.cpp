// Counts, fixed areas, the current row, inserting, removing and clearing rows and columns.
#include <functional>

#include "GridTestUtil.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

// Every test gets a new grid of 4 columns and 10 rows in which each cell holds a label made from
// its own column and row. A label found elsewhere therefore tells where the cell came from.
class Rows : public ::testing::Test {
protected:
    Rows() {
        g.SetColCount(4);
        g.SetRowCount(10);
        FillLabels(g);
    }
    // Reads the rows the grid currently counts, so hidden rows are left out and the result shows
    // the display order.
    std::vector<AnsiString> Column0() {
        std::vector<AnsiString> v;
        for (int r = 0; r < g.RowCount(); ++r) v.push_back(g.GetCellEx(0, r));
        return v;
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST(GridCounts, FixedCountRulesAndMessages) {
    ZIzeDavudaVeda g(nullptr);
    // The calls run one after another on the same new grid, so 5 and 10 have to be out of range at
    // its default size and a refused call must leave it unchanged. The lambdas capture nothing,
    // which lets them convert to function pointers.
    struct Case {
        void (*act)(ZIzeDavudaVeda&);
        const char* message;
    } cases[] = {
        {[](ZIzeDavudaVeda& x) { x.SetFixedCols(5); }, "Fixed column count must be less than column count"},
        {[](ZIzeDavudaVeda& x) { x.SetFixedRows(10); }, "Fixed row count must be less than row count"},
        {[](ZIzeDavudaVeda& x) { x.SetFixedRows(-1); }, "Grid index out of range"},
        {[](ZIzeDavudaVeda& x) { x.SetRow(10); }, "Grid index out of range"},
        {[](ZIzeDavudaVeda& x) { x.SetColWidths(5, 10); }, "Grid index out of range"},
        {[](ZIzeDavudaVeda& x) { x.SetRowHeights(10, 10); }, "Grid index out of range"},
    };
    for (const Case& c : cases) {
        try {
            c.act(g);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error, expected " << c.message;
        } catch (const EInvalidGridOperation& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(g.FixedRows(), 1);
    // A count of 0 is raised to 1. Fixed rows must stay below the row count, so the fixed row is
    // given up as well.
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
}

TEST(GridCounts, FixedRowAlwaysRemembersTheFixedRows) {
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedRowAlways(true);
    g.SetRowCount(1);
    // The qualified call reads the base grid's real value, which had to fall to 0 with a single
    // row. The grid's own FixedRows still reports the wanted 1, and growing again restores it in
    // the base.
    EXPECT_EQ(g.TBaseGrid::FixedRows(), 0);
    EXPECT_EQ(g.FixedRows(), 1);
    g.SetRowCount(10);
    EXPECT_EQ(g.TBaseGrid::FixedRows(), 1);
    ZIzeDavudaVeda plain(nullptr);
    plain.SetRowCount(1);
    plain.SetRowCount(10);
    // Without the setting the lost fixed row does not come back when the grid grows.
    EXPECT_EQ(plain.FixedRows(), 0);
}

TEST_F(Rows, ShrinkingKeepsCellsAndPropertiesForLater) {
    g.GetCellProperties(2, 8)->SetBrushColor(clRed);
    // Lowering a count only hides the cells beyond it. Cell (3, 9) lies outside both new counts
    // and (2, 8) carries a property, so both have to survive for the later growth to show them
    // again.
    g.SetRowCount(5);
    g.SetColCount(2);
    EXPECT_EQ(g.RowCount(), 5);
    g.SetRowCount(10);
    g.SetColCount(4);
    EXPECT_EQ(g.GetCellEx(3, 9), Label(3, 9));
    EXPECT_EQ(g.GetCellProperties(2, 8)->BrushColor(), clRed);
    EXPECT_EQ(g.DisplTextRowLimit(), 10);
}

// Records kept behind a lowered count, or made one row past it, belong to the grid: rows
// or columns moved over them free them, and the grid frees the rest. Their cell graphics
// count the frees.
int freedGraphics = 0;
// The base destructor is overridden, so a delete through a TCellGraphic pointer is counted too.
struct CountedGraphic : TCellGraphic {
    ~CountedGraphic() override { ++freedGraphics; }
};

TEST(RowRecords, RecordsBehindTheCountAreFreedOnce) {
    enum Op { InsertRows, UnHideRow, UnHideRowList, PastTheCount, InsertCols };
    for (Op op : {InsertRows, UnHideRow, UnHideRowList, PastTheCount, InsertCols}) {
        SCOPED_TRACE(int(op));
        // The grid lives in the inner block, so its destructor has run before the count is
        // compared. The counter is global and has to start at 0 for each operation.
        freedGraphics = 0;
        {
            ZIzeDavudaVeda g(nullptr);
            g.SetColCount(6);
            g.SetRowCount(6);
            if (op == UnHideRow || op == UnHideRowList) g.HideRow(1);
            // Read after hiding, because a hidden row is no longer counted: 6 rows become 5, and
            // the records below are placed relative to that.
            const int rows = g.RowCount();
            if (op == PastTheCount) {
                // Row index rows is one past the last row, so these records are made without
                // raising the count.
                g.SetGraphicObjectEx(1, rows, new CountedGraphic);
                g.SetGraphicObjectEx(2, rows, new CountedGraphic);
            } else if (op == InsertCols) {
                g.SetGraphicObjectEx(4, 2, new CountedGraphic);
                g.SetGraphicObjectEx(5, 3, new CountedGraphic);
                g.SetColCount(4);
            } else {
                // Both graphics sit in the last two rows, and the lowered count then leaves them
                // behind it.
                g.SetGraphicObjectEx(1, rows - 2, new CountedGraphic);
                g.SetGraphicObjectEx(2, rows - 1, new CountedGraphic);
                g.SetRowCount(rows - 2);
            }
            // With 4 rows left, InsertRows(1, 2) moves rows 1 to 3 to places 3 to 5, over both
            // kept records. With 3 rows left, UnHideRow(1) moves rows 1 and 2 down by one and
            // covers only the record at 3; the one at 4 is left for the grid's destructor.
            switch (op) {
                case InsertRows: g.InsertRows(1, 2); break;
                case UnHideRow: g.UnHideRow(1); break;
                case UnHideRowList: g.UnHideRowList(); break;
                case PastTheCount: g.InsertRows(2, 1); break;
                case InsertCols: g.InsertCols(1, 2); break;
            }
        }
        // Fewer than two would mean a leak, more than two a double free.
        EXPECT_EQ(freedGraphics, 2);
    }
}

TEST_F(Rows, ImportSequenceOnAHiddenGrid) {
    g.SetVisible(false);
    g.Clear();
    g.SetRowCount(31);
    g.SetColCount(13);
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 13; ++c) g.SetCellEx(c, r, "학생" + Label(c, r));
    // Reading starts only after all writing is done, so a write that disturbed an earlier cell
    // shows up. The assertion stops at the first wrong cell.
    for (int r = 0; r < 31; ++r)
        for (int c = 0; c < 13; ++c) ASSERT_EQ(g.GetCellEx(c, r), "학생" + Label(c, r));
    std::vector<std::pair<int, int>> reports;
    // Collects the old and new row of each report. The first report starts at -1, meaning no row
    // was current, and setting row 3 a second time reports nothing.
    g.OnRowUpdate = [&](TObject*, int from, int to) { reports.emplace_back(from, to); };
    g.SetRowEx(3);
    g.SetRowEx(3);
    g.SetRowEx(5);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(-1, 3));
    EXPECT_EQ(reports[1], std::make_pair(3, 5));
    EXPECT_EQ(g.UpdateCount(), 0);
    g.BeginUpdate();  // a hidden grid keeps no lock
    EXPECT_EQ(g.UpdateCount(), 0);
}

TEST_F(Rows, InsertRowsShiftsDown) {
    // The height belongs to the row and moves with it: row 2 becomes row 5 and takes its 50 along,
    // while the new rows 2 to 4 have the default height.
    g.SetRowHeights(2, 50);
    g.InsertRows(2, 3);
    EXPECT_EQ(g.RowCount(), 13);
    for (int r = 2; r <= 4; ++r) {
        EXPECT_EQ(g.GetCellEx(1, r), "");
        EXPECT_EQ(g.RowHeights(r), g.DefaultRowHeight());
    }
    // The old rows lie three places lower, so the last one, row 12, carries label 9.
    for (int r = 5; r <= 12; ++r) EXPECT_EQ(g.GetCellEx(1, r), Label(1, r - 3));
    EXPECT_EQ(g.RowHeights(5), 50);
    EXPECT_THROW(g.InsertRows(20, 1), EInvalidGridOperation);
}

TEST_F(Rows, RemoveRowsAndArguments) {
    g.RemoveRows(11, 2);  // beyond the rows: nothing at all
    EXPECT_EQ(g.RowCount(), 10);
    // Row 3 is among the rows removed, so its properties must go too and not pass to the row that
    // takes its place.
    g.GetCellProperties(1, 3)->SetBrushColor(clRed);
    g.RemoveRows(2, 2);
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(Column0()[2], Label(0, 4));
    EXPECT_FALSE(g.HasCellProperties(1, 2));
    // A start inside the grid with a count that runs past its end is an error: 7 + 5 is more than
    // 8. It is refused before anything is removed, unlike a start beyond the rows, which is
    // ignored.
    EXPECT_THROW(g.RemoveRows(7, 5), EInvalidGridOperation);
    EXPECT_EQ(g.RowCount(), 8);
}

TEST_F(Rows, RemovingRowsRenumbersHiddenRows) {
    g.HideRow(3);  // real 3 hidden; display rows 2 and 3 are real 2 and 4
    g.HideRow(8);
    g.RemoveRows(2, 2);  // removes real rows 2 and 4
    EXPECT_TRUE(g.IsHiddenRow(2));  // real 3 became 2: one removed row stood before it
    EXPECT_TRUE(g.IsHiddenRow(6));  // real 8 became 6
    // GetCellsEx takes real row numbers, hidden rows included, while GetCellEx counts display
    // rows.
    EXPECT_EQ(g.GetCellsEx(0, 2), Label(0, 3));
    EXPECT_EQ(g.GetCellsEx(0, 6), Label(0, 8));
    g.UnHideRowsAll();
    const std::vector<AnsiString> expected = {Label(0, 0), Label(0, 1), Label(0, 3), Label(0, 5),
                                              Label(0, 6), Label(0, 7), Label(0, 8), Label(0, 9)};
    EXPECT_EQ(Column0(), expected);

    // The internal removal renumbers as well: one row removed above turns hidden row 6 into 5.
    g.HideRow(6);
    g.RemoveRowsInternal(1, 1);
    EXPECT_TRUE(g.IsHiddenRow(5));
}

TEST_F(Rows, FailedRemovalNeverLeavesTheGridLocked) {
    // A hidden grid takes no update lock, so the grid has to be visible for a lock left behind to
    // be noticed.
    g.SetVisible(true);
    // The hidden column gives a state to compare: 3 visible columns and 1 hidden must be found
    // again after each failure, in case a removal changes them on its way.
    g.HideColumn(3);
    const std::pair<const char*, void (*)(ZIzeDavudaVeda&)> removals[] = {
        {"RemoveRows", [](ZIzeDavudaVeda& x) { x.RemoveRows(2, 3); }},
        {"RemoveRowsInternal", [](ZIzeDavudaVeda& x) { x.RemoveRowsInternal(2, 3); }},
        {"HideRows", [](ZIzeDavudaVeda& x) { x.HideRows(1, 3); }},
    };
    for (const auto& [name, remove] : removals) {
        int moves = 0;
        g.OnRowMoved = [&](TObject*, int, int) {
            // Failing on the second move stops the removal halfway, when rows have already been
            // shifted.
            if (++moves == 2) throw Exception("handler failed");
        };
        EXPECT_THROW(remove(g), Exception) << name;
        EXPECT_EQ(g.UpdateCount(), 0) << name;
        EXPECT_EQ(g.ColCount(), 3) << name;
        EXPECT_EQ(g.NumHiddenColumns(), 1) << name;
        // The handler refers to the local counter, so it has to be taken off before the iteration
        // ends; the grid outlives it.
        g.OnRowMoved = nullptr;
        // Redrawing is on again: a later change works and locks nothing.
        const int rows = g.RowCount();
        g.RemoveRows(1, 1);
        EXPECT_EQ(g.RowCount(), rows - 1) << name;
        EXPECT_EQ(g.UpdateCount(), 0) << name;
    }
}

TEST_F(Rows, RemoveDuplicatesCaseRules) {
    ZIzeDavudaVeda d(nullptr);
    d.SetColCount(2);
    d.SetRowCount(4);
    d.SetCellEx(1, 1, "a");
    d.SetCellEx(1, 2, "A");
    d.SetCellEx(1, 3, "a");
    ZIzeDavudaVeda e(nullptr);
    // The copy is taken before d loses its rows, so both comparisons start from the same texts.
    e.Assign(&d);
    // With false case is ignored, so "a", "A" and "a" are one value and just row 1 stays beside
    // the fixed row: 2 rows. With true "A" is a value of its own and the count is 3.
    d.RemoveDuplicates(1, false);
    EXPECT_EQ(d.RowCount(), 2);
    e.RemoveDuplicates(1, true);
    EXPECT_EQ(e.RowCount(), 3);
    EXPECT_EQ(e.GetCellEx(1, 2), "A");
}

TEST_F(Rows, ColumnsInsertAndRemoveWithHiddenColumns) {
    g.HideColumn(1);
    // Columns are given by real number here, so the hidden column 1 still counts in the position:
    // the empty column lands at 2 and the old column 2 moves to 3.
    g.InsertCols(2, 1);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.GetCellEx(2, 5), "");
    EXPECT_EQ(g.GetCellEx(3, 5), Label(2, 5));
    EXPECT_TRUE(g.IsHiddenColumn(1));
    g.RemoveCols(2, 1);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.GetCellEx(2, 5), Label(2, 5));
    // Removing a hidden column leaves the visible count at 3 and moves the old column 2 into place
    // 1.
    g.RemoveCols(1, 1);  // the hidden one goes from the hidden count
    EXPECT_EQ(g.NumHiddenColumns(), 0);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.GetCellEx(1, 5), Label(2, 5));
}

TEST_F(Rows, ClearKeepsShapeAndDropsMerges) {
    g.HideColumn(2);
    g.SetColWidths(1, 90);
    g.SetRowHeights(4, 33);
    g.MergeCells(0, 1, 2, 2);
    g.HideRow(7);
    int changes = 0;
    g.OnCellsChanged = [&](TObject*, const TRect&) { ++changes; };
    g.Clear();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(g.RowCount(), 9);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.ColWidths(1), 90);
    EXPECT_EQ(g.RowHeights(4), 33);
    // Columns run over the total, so the hidden one has to be empty too. Rows run over the display
    // count and so leave out the hidden row, which is checked separately.
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.TotalColCount(); ++c) {
            EXPECT_EQ(g.GetCellEx(c, r), "");
            EXPECT_FALSE(g.HasCellProperties(c, r));
        }
    EXPECT_EQ(g.GetCellsEx(0, 7), Label(0, 7));  // hidden rows keep their texts
    // Set back so that clearing a single cell can be shown to report exactly one change.
    changes = 0;
    g.ClearRect(3, 1, 1, 1);
    EXPECT_EQ(changes, 1);
}

// Clearing asks only the cells the store holds: a grid as large as a whole sheet that holds
// a few cells (one of them far down and right) is cleared by those cells, in every clear.
TEST(ClearCost, ClearingAsksOnlyTheCellsHeld) {
    // farCellGoes says whether the clear reaches cell (255, 65535). Clearing the first 10 columns
    // or stopping near row 40000 leaves it, so a clear that simply emptied the store would fail
    // these two cases.
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda&)> clear;
        bool farCellGoes;
    } cases[] = {
        {"Clear", [](ZIzeDavudaVeda& g) { g.Clear(); }, true},
        {"ClearNormalCells", [](ZIzeDavudaVeda& g) { g.ClearNormalCells(); }, true},
        {"ClearRows", [](ZIzeDavudaVeda& g) { g.ClearRows(0, g.RowCount()); }, true},
        {"ClearCols", [](ZIzeDavudaVeda& g) { g.ClearCols(0, 10); }, false},
        {"ClearRect", [](ZIzeDavudaVeda& g) { g.ClearRect(0, 0, 255, 40000); }, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(256);
        g.SetRowCount(65536);
        g.SetCellEx(1, 1, "a");
        g.SetCellEx(3, 2, "b");
        g.MergeCells(1, 1, 2, 2);
        g.GetCellProperties(5, 3)->SetBrushColor(clRed);
        g.SetCellEx(255, 65535, "far");
        g.HideColumn(4);
        // Counts how often the grid asks for a display text. The limit is 4 * (12 + 256) = 1072,
        // against 256 * 65536 = 16,777,216 cells, so a walk over the whole sheet fails at once.
        long asked = 0;
        g.OnGetDisplText = [&](TObject*, int, int, AnsiString&) { ++asked; };
        k.clear(g);
        // The cells held: two rows of a few cells and the far one, a few asks for each.
        EXPECT_LE(asked, 4 * (2 * 6 + 256));
        EXPECT_EQ(g.GetGridCell(1, 1), "");
        EXPECT_EQ(g.GetGridCell(3, 2), "");
        EXPECT_FALSE(g.IsMergedCell(2, 2));
        EXPECT_FALSE(g.HasCellProperties(5, 3));
        EXPECT_EQ(g.GetGridCell(255, 65535), k.farCellGoes ? "" : "far");
    }
}

TEST_F(Rows, ClearingRangesAndSaveRange) {
    // Makes the last row fixed as well, so that clearing the normal cells keeps column 0, row 0
    // and row 9.
    g.SetFixedFooters(1);
    g.ClearNormalCells();
    EXPECT_EQ(g.GetCellEx(0, 5), Label(0, 5));
    EXPECT_EQ(g.GetCellEx(1, 0), Label(1, 0));
    EXPECT_EQ(g.GetCellEx(1, 9), Label(1, 9));
    EXPECT_EQ(g.GetCellEx(1, 5), "");
    struct {
        // The values are start column, start row, end column, end row, column count and row count.
        // Without fixed cells the range is columns 1 to 3 and rows 1 to 8, because the footer row
        // 9 is left out too.
        bool fixed;
        int values[6];
    } table[] = {{true, {0, 0, 3, 9, 4, 10}}, {false, {1, 1, 3, 8, 3, 8}}};
    for (auto& t : table) {
        g.SaveFixedCells = t.fixed;
        const int got[6] = {g.GetSaveStartCol(), g.GetSaveStartRow(), g.GetSaveEndCol(),
                            g.GetSaveEndRow(), g.GetSaveColCount(), g.GetSaveRowCount()};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], t.values[i]) << t.fixed << " " << i;
    }
}

TEST_F(Rows, FooterCountExcludesTheFooterRow) {
    // The footer occupies the last row, index 10. Together with the fixed row 0 it is left out of
    // the count, which leaves rows 1 to 9.
    g.SetRowCount(11);
    g.FloatingFooter()->SetVisible(true);
    g.FloatingFooter()->SetColumnCalc(1, acCOUNT);
    EXPECT_EQ(g.GetCellEx(1, 10), "9.00");
    // Empties the labels first, so that just the two numbers written next enter the sum: 1000.5 +
    // 2 = 1002.50, with the thousand separator dropped on reading.
    g.ClearCols(2, 1);
    g.SetCellEx(2, 3, "1,000.5");
    g.SetCellEx(2, 4, "2");
    g.FloatingFooter()->SetColumnCalc(2, acSUM);
    EXPECT_EQ(g.GetCellEx(2, 10), "1002.50");
    // Taking the calculation away also empties the footer cell instead of leaving the last result.
    g.FloatingFooter()->SetColumnCalc(1, acNONE);
    EXPECT_EQ(g.GetCellEx(1, 10), "");
}

TEST(PlatformRows, DeleteAndMoveKeepTextBehindTheCount) {
    TStringGrid s(nullptr);
    s.SetRowCount(4);
    for (int r = 0; r < 4; ++r) s.SetCells(1, r, Label(1, r));
    // Deleting moves the row behind the count instead of erasing it, so raising the count brings
    // its text back as the last row.
    s.DeleteRow(1);
    EXPECT_EQ(s.RowCount(), 3);
    EXPECT_EQ(s.Cells(1, 1), Label(1, 2));
    EXPECT_EQ(s.Cells(1, 3), Label(1, 1));  // behind the count
    s.SetRowCount(4);
    EXPECT_EQ(s.Cells(1, 3), Label(1, 1));
    s.MoveColumn(1, 3);
    EXPECT_EQ(s.Cells(3, 0), Label(1, 0));
    // Column 3 now holds the old column 1. The delete moves it to index 4, just past the new count
    // of 4, where it can still be read.
    s.DeleteColumn(3);
    EXPECT_EQ(s.ColCount(), 4);
    EXPECT_EQ(s.Cells(4, 0), Label(1, 0));
    s.Rows(0)->Assign(s.Rows(2));
    EXPECT_EQ(s.Cells(1, 0), s.Cells(1, 2));
    // Reading past the count is allowed, but a negative index throws.
    EXPECT_THROW(s.Cells(-1, 0), EInvalidGridOperation);
}

}  // namespace
