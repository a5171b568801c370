// Moves, swaps and insertions by display position over hidden rows and columns, the
// recorded column order, and undo of changes whose cell is gone.
#include "GridTestUtil.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

TEST(Moves, ColumnMoveTakesTheRealColumnsShownThere) {
    struct Case {
        const char* name;
        int hidden;  // real column hidden first, -1 for none
        int from, to;
        std::vector<int> order;  // source real column of each real column afterwards
    };
    const Case cases[] = {
        {"no hidden column", -1, 1, 3, {0, 2, 3, 1, 4}},
        {"backwards", -1, 3, 0, {3, 0, 1, 2, 4}},
        // Display 1 is real 1, display 2 is real 3: the hidden column 2 moves aside.
        {"over a hidden column", 2, 1, 2, {0, 2, 3, 1, 4}},
        {"hidden column before both", 0, 0, 2, {0, 2, 3, 1, 4}},
    };
    for (const Case& k : cases) {
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(5);
        g.SetRowCount(4);
        FillLabels(g);
        for (int c = 0; c < 5; ++c) g.SetColWidths(c, 30 + c);
        g.HideRow(2);  // its saved cells move too
        if (k.hidden >= 0) g.HideColumn(k.hidden);
        g.MoveColumn(k.from, k.to);
        for (int c = 0; c < 5; ++c) {
            const int src = k.order[std::size_t(c)];
            EXPECT_EQ(g.GetCellsEx(c, 1), Label(src, 1)) << k.name << " col " << c;
            EXPECT_EQ(g.GetCellsEx(c, 2), Label(src, 2)) << k.name << " hidden row, col " << c;
            EXPECT_EQ(g.GetAllColWidths(c), 30 + src) << k.name << " width " << c;
            EXPECT_EQ(g.IsHiddenColumn(c), src == k.hidden) << k.name << " flag " << c;
        }
    }
}

TEST(Moves, ColumnOrderFollowsAndResets) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(2);
    FillLabels(g);
    g.SortSettings()->SetColumn(1);
    g.MoveColumn(1, 3);
    ASSERT_EQ(g.ColumnOrder()->Count(), 4);
    const int expected[] = {0, 2, 3, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.ColumnOrder()->GetInteger(i), expected[i]);
    EXPECT_EQ(g.SortSettings()->Column(), 3);
    g.MoveColumn(0, 2);
    g.ResetColumnOrder();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g.GetCellEx(c, 1), Label(c, 1));
    EXPECT_EQ(g.SortSettings()->Column(), 1);

    // A list recorded for another column count, or not a permutation, is no order: the
    // columns stay as they are (no read past the list, no endless passes).
    for (std::vector<int> stale : {std::vector<int>{2, 0}, {1, 1, 0, 3}, {0, 1, 2, 9}}) {
        g.MoveColumn(0, 1);
        g.ColumnOrder()->Clear();
        for (int v : stale) g.ColumnOrder()->Add(v);
        g.ResetColumnOrder();
        EXPECT_EQ(g.GetCellEx(0, 1), Label(1, 1));
        g.MoveColumn(0, 1);
    }
}

TEST(Moves, RowMoveKeepsHiddenNeighbours) {
    // Real rows 0..7 with real 3 hidden; display 2 is real 2, display 5 is real 6.
    struct Case {
        int from, to;
        int hiddenIdx;  // where the hidden row is afterwards
        std::vector<int> shown;  // source real row of each display row afterwards
    };
    const Case cases[] = {
        {2, 5, 2, {0, 1, 4, 5, 6, 2, 7}},
        {5, 2, 4, {0, 1, 6, 2, 4, 5, 7}},
        {0, 1, 3, {1, 0, 2, 4, 5, 6, 7}},
    };
    for (const Case& k : cases) {
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(2);
        g.SetRowCount(8);
        FillLabels(g);
        g.HideRow(3);
        g.MoveRow(k.from, k.to);
        ASSERT_TRUE(g.IsHiddenRow(k.hiddenIdx)) << k.from << "->" << k.to;
        EXPECT_EQ(g.HiddenRow(k.hiddenIdx)->Get(1), Label(1, 3));
        for (int d = 0; d < 7; ++d)
            EXPECT_EQ(g.GetCellEx(1, d), Label(1, k.shown[std::size_t(d)])) << k.from << "->" << k.to << " row " << d;
        g.UnHideRowsAll();
        // Shown again, the hidden row is back between the neighbours it had.
        const int back = g.RemapRow(k.hiddenIdx);
        EXPECT_EQ(g.GetCellEx(1, back), Label(1, 3));
    }
}

TEST(Moves, SwapsExchangeTextsAttributesAndSizes) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    FillLabels(g);
    g.GetCellProperties(1, 1)->SetBrushColor(clRed);
    g.SetRowHeights(1, 40);
    g.SetColWidths(3, 90);
    g.HideColumn(2);
    g.SortSettings()->SetColumn(2);
    g.SwapColumns(1, 2);  // display 2 is real 3
    EXPECT_EQ(g.GetCellEx(1, 0), Label(3, 0));
    EXPECT_EQ(g.GetCellEx(3, 0), Label(1, 0));
    EXPECT_EQ(g.GetCellEx(2, 0), Label(2, 0));
    EXPECT_EQ(g.GetColors(3, 1), clRed);
    EXPECT_EQ(g.GetAllColWidths(1), 90);
    EXPECT_EQ(g.SortSettings()->Column(), 1);
    g.SwapRows(1, 3);
    EXPECT_EQ(g.GetCellEx(3, 3), Label(1, 1));
    EXPECT_EQ(g.GetCellEx(2, 3), Label(2, 1));  // the hidden column travels with the row
    EXPECT_EQ(g.GetColors(3, 3), clRed);
    EXPECT_EQ(g.RowHeights(3), 40);
    EXPECT_EQ(g.RowCount(), 4);
}

TEST(Moves, MergeColsJoinsAndNeverItself) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    FillLabels(g);
    g.MergeCols(1, 1, "-");
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.GetCellEx(1, 1), Label(1, 1));
    g.MergeCols(0, 2, " ");
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.GetCellEx(0, 0), Label(0, 0));  // the fixed row stays
    EXPECT_EQ(g.GetCellEx(0, 2), Label(0, 2) + " " + Label(2, 2));
}

TEST(Inserts, HiddenRowsKeepTheirNeighbours) {
    struct Case {
        int at, n;
        int hiddenIdx;
    };
    // Real 4 hidden: display 3 is real 3, display 4 is real 5; new rows before display 4
    // come after the hidden row, which stays beside real 3.
    for (Case k : {Case{4, 2, 4}, Case{3, 1, 5}, Case{5, 1, 4}, Case{0, 3, 7}}) {
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(2);
        g.SetRowCount(8);
        FillLabels(g);
        g.HideRow(4);
        g.InsertRows(k.at, k.n);
        ASSERT_TRUE(g.IsHiddenRow(k.hiddenIdx)) << k.at;
        g.UnHideRowsAll();
        EXPECT_EQ(g.GetCellEx(1, k.hiddenIdx), Label(1, 4)) << k.at;
        EXPECT_EQ(g.GetCellEx(1, k.hiddenIdx - 1), Label(1, 3)) << k.at;
    }
}

TEST(Inserts, ColumnsPastTheTablesShowAHiddenColumnFirst) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(700);
    g.SetRowCount(2);
    g.SetCellEx(511, 1, "last in table");
    g.SetCellEx(509, 1, "stays hidden");
    g.HideColumns(509, 511);
    EXPECT_EQ(g.RemapCol(509), 512);
    g.InsertCols(0, 2);
    // Real 510 and 511 would go past the hidden-column table: they are shown.
    EXPECT_EQ(g.GetCellEx(513, 1), "last in table");
    EXPECT_FALSE(g.IsHiddenColumn(513));
    EXPECT_TRUE(g.IsHiddenColumn(511));
    EXPECT_EQ(g.GetCellEx(511, 1), "stays hidden");
    EXPECT_FALSE(g.IsHiddenColumn(512));  // so is real 510, now 512
    EXPECT_EQ(g.NumHiddenColumns(), 1);
    EXPECT_EQ(g.TotalColCount(), 702);
    EXPECT_EQ(g.RemapCol(510), 510);
    EXPECT_EQ(g.RemapCol(511), 512);
}

TEST(Undo, ChangeWhoseCellIsGoneRaisesBeforeWriting) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(6);
    TDarAvodUndoRedo undo(nullptr);
    g.SetUndoRedo(&undo);
    undo.RegisterChange(2, 5, "old", "new");
    undo.RegisterChange(3, 1, "a", "b");
    g.SetCellEx(3, 1, "b");
    // Both cells behind the lowered counts, kept in the store.
    g.SetRowCount(4);
    g.SetColCount(3);
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(undo.Undo(), EInvalidGridOperation);
        EXPECT_EQ(undo.Level(), 2);
    }
    // Back in range, the same change undoes and redoes.
    g.SetColCount(4);
    ASSERT_EQ(g.GetCellEx(3, 1), "b");
    undo.Undo();
    EXPECT_EQ(g.GetCellEx(3, 1), "a");
    EXPECT_EQ(undo.Level(), 1);
    EXPECT_THROW(undo.Undo(), EInvalidGridOperation);
    g.SetRowCount(6);
    undo.Undo();
    EXPECT_EQ(undo.Level(), 0);
    g.SetRowCount(3);
    EXPECT_THROW(undo.Redo(), EInvalidGridOperation);
    EXPECT_EQ(undo.Level(), 0);
}

}  // namespace

namespace {

TEST(EqualNeighbours, MergeAndSplit) {
    struct Case {
        std::vector<const char*> texts;  // rows 1.. of column 1
        std::vector<std::pair<int, int>> merges;  // first row, rows
    };
    const Case cases[] = {
        {{"a", "a", "b", "b", "b"}, {{1, 2}, {3, 3}}},
        {{"a", "b", "c"}, {}},
        {{"a", "a", "a"}, {{1, 3}}},
    };
    for (const Case& k : cases) {
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(3);
        g.SetRowCount(int(k.texts.size()) + 1);
        for (std::size_t i = 0; i < k.texts.size(); ++i) g.SetCellEx(1, int(i) + 1, k.texts[i]);
        g.MergeColumnCells(1, true);
        int merged = 0;
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.IsBaseCell(1, r) && g.IsYMergedCell(1, r)) ++merged;
        EXPECT_EQ(merged, int(k.merges.size())) << k.texts.size();
        for (auto [top, rows] : k.merges) EXPECT_EQ(g.CellSpan(1, top).Y, rows - 1) << top;
        g.SplitColumnCells(1);
        for (int r = 0; r < g.RowCount(); ++r) EXPECT_FALSE(g.IsMergedCell(1, r)) << r;
    }

    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    for (int c = 1; c < 4; ++c) g.SetCellEx(c, 1, Label(c, 1));
    g.MergeRowCells(1, true);
    for (int c = 1; c < 4; ++c) {
        EXPECT_TRUE(g.HasCellProperties(c, 1)) << c;
        EXPECT_EQ(g.CellSpan(c, 1), Point(0, 0)) << c;
    }
}

TEST(EqualNeighbours, MergedColumnListMergesAgainOnEveryChange) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(7);
    // Column 1 runs a,a,a,b,b,b; column 2 runs x,x,y,y,y,y. A column after the first
    // merges only inside the merges of those before it.
    const char* c1[] = {"a", "a", "a", "b", "b", "b"};
    const char* c2[] = {"x", "x", "y", "y", "y", "y"};
    for (int r = 1; r < 7; ++r) {
        g.SetCellEx(1, r, c1[r - 1]);
        g.SetCellEx(2, r, c2[r - 1]);
    }
    auto spans = [&](int col) {
        std::vector<int> v;
        for (int r = 1; r < 7; ++r)
            if (g.IsBaseCell(col, r) && g.IsYMergedCell(col, r)) v.push_back(g.CellSpan(col, r).Y + 1);
        return v;
    };
    g.MergedColumns()->Add(1);
    EXPECT_EQ(spans(1), (std::vector<int>{3, 3}));
    EXPECT_EQ(spans(2), (std::vector<int>{}));
    g.MergedColumns()->Add(2);
    EXPECT_EQ(spans(1), (std::vector<int>{3, 3}));
    EXPECT_EQ(spans(2), (std::vector<int>{2, 3}));  // x,x | y alone | y,y,y

    // The first entry alone merges across all rows: column 2 first, then column 1 only
    // inside column 2's merges.
    g.MergedColumns()->SetInteger(0, 2);
    g.MergedColumns()->SetInteger(1, 1);
    EXPECT_EQ(spans(2), (std::vector<int>{2, 4}));
    EXPECT_EQ(spans(1), (std::vector<int>{2, 3}));  // a,a | a alone | b,b,b

    // Emptying the list splits every merge; an entry past the grid is skipped.
    g.MergedColumns()->Delete(1);
    g.MergedColumns()->Delete(0);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FALSE(g.IsMergedCell(c, r)) << c << ":" << r;
    g.MergedColumns()->Add(9);
    g.MergedColumns()->Add(1);
    EXPECT_EQ(spans(1), (std::vector<int>{3, 3}));
    g.UndoColumnMerge();
    EXPECT_EQ(spans(1), (std::vector<int>{}));
    g.ApplyColumnMerge();
    EXPECT_EQ(spans(1), (std::vector<int>{3, 3}));
}

TEST(EqualNeighbours, NumbersStartAtOneBelowTheFixedRows) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(6);
    g.SetFixedFooters(1);
    g.AutoNumberCol(2);
    EXPECT_EQ(g.GetCellEx(2, 0), "");
    for (int r = 1; r < 5; ++r) EXPECT_EQ(g.GetInts(2, r), r) << r;
    EXPECT_EQ(g.GetCellEx(2, 5), "");
    g.AutoNumberRow(3);
    EXPECT_EQ(g.GetCellEx(0, 3), "");
    for (int c = 1; c < 4; ++c) EXPECT_EQ(g.GetInts(c, 3), c) << c;
}

}  // namespace
