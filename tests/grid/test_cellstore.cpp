// The cell store: texts, property records, merged cells, display-text hooks, index checks.
#include "GridTestUtil.h"

namespace {

using gridtest::Label;

// Initialising this variable registers the environment before main runs, which matters because
// googletest only sets up environments added before RUN_ALL_TESTS. Googletest then owns the
// object, so it must not be deleted here.
static ::testing::Environment* const guiEnv =
    ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

// Googletest builds a new fixture for each test, so every TEST_F starts with an untouched grid of
// columns 0..5 and rows 0..7. The literal coordinates in the tests rely on that size: (5, 7) is
// the last cell, and a merge from column 3 with width 3 just fits.
class CellStore : public ::testing::Test {
protected:
    CellStore() {
        g.SetColCount(6);
        g.SetRowCount(8);
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(CellStore, FreshCells) {
    for (auto [c, r] : {std::pair{0, 0}, {3, 4}, {5, 7}}) {
        EXPECT_EQ(g.GetCellEx(c, r), "");
        EXPECT_FALSE(g.HasCellProperties(c, r));
        EXPECT_TRUE(g.IsBaseCell(c, r));
        // A span counts the columns and rows beyond the first, so a plain cell gives (0, 0), not
        // (1, 1).
        EXPECT_EQ(g.CellSpan(c, r), Point(0, 0));
        EXPECT_FALSE(g.IsMergedCell(c, r));
        EXPECT_EQ(g.GetObjectEx(c, r), nullptr);
    }
}

TEST_F(CellStore, IndexesOutsideTheGridRaise) {
    // The cases with an index too large use 8 and 10 because 6 and 8, the counts themselves, are
    // still accepted, as the end of the test shows. With both indexes bad, as in (-5, -5), the
    // column is reported, so it has to be checked before the row.
    struct Case {
        int c, r;
        const char* message;
    } cases[] = {
        {-1, 0, "Invalid column accessed"},
        {0, -1, "Invalid row accessed"},
        {8, 0, "Invalid column accessed"},
        {0, 10, "Invalid row accessed"},
        {-5, -5, "Invalid column accessed"},
    };
    for (const Case& k : cases) {
        // Reading, writing, fetching properties, attaching an object and merging must all reject
        // the index with the same message. ADD_FAILURE is reached only when the call did not
        // raise.
        for (int op = 0; op < 5; ++op) {
            try {
                switch (op) {
                    case 0: g.GetCellEx(k.c, k.r); break;
                    case 1: g.SetCellEx(k.c, k.r, "x"); break;
                    case 2: g.GetCellProperties(k.c, k.r); break;
                    case 3: g.SetObjectEx(k.c, k.r, &g); break;
                    case 4: g.MergeCells(k.c, k.r, 2, 2); break;
                }
                ADD_FAILURE() << "no error for (" << k.c << "," << k.r << ") op " << op;
            } catch (const EDarAvodError& e) {
                EXPECT_EQ(e.Message(), k.message);
            }
        }
    }
    // One past the end is part of the store: readers grow the grid that way.
    g.SetCellEx(6, 8, "next");
    // The text went in while column 6 and row 8 lay just outside the counts. Raising the counts to
    // 7 and 9 makes (6, 8) the last cell, and growing must not wipe what was stored there.
    g.SetColCount(7);
    g.SetRowCount(9);
    EXPECT_EQ(g.GetCellEx(6, 8), "next");
}

TEST_F(CellStore, MergeSpansAndBaseCells) {
    // The last two arguments are a width and a height, so 3 by 2 from (1, 1) covers columns 1..3
    // and rows 1..2. The base records one less of each, 2 and 1.
    g.MergeCells(1, 1, 3, 2);
    EXPECT_EQ(g.GetCellProperties(1, 1)->CellSpanX(), 2);
    EXPECT_EQ(g.GetCellProperties(1, 1)->CellSpanY(), 1);
    EXPECT_TRUE(g.IsBaseCell(1, 1));
    EXPECT_FALSE(g.IsBaseCell(3, 2));
    // A covered cell uses the same two fields for its distance from the base: 3 - 1 = 2 and 2 - 1
    // = 1. In the far corner these equal the base's own span, so only IsBaseCell tells the two
    // kinds of record apart.
    EXPECT_EQ(g.GetCellProperties(3, 2)->CellSpanX(), 2);
    EXPECT_EQ(g.GetCellProperties(3, 2)->CellSpanY(), 1);
    EXPECT_EQ(g.BaseCell(3, 2), Point(1, 1));
    // CellExt counts what is left of the merge to the right of and below the cell: 3 - 2 = 1
    // column and 2 - 1 = 1 row.
    EXPECT_EQ(g.CellExt(2, 1), Point(1, 1));
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            EXPECT_EQ(g.CellSpan(c, r), Point(2, 1));
            EXPECT_TRUE(g.IsMergedCell(c, r));
            EXPECT_TRUE(g.IsXMergedCell(c, r));
            EXPECT_TRUE(g.IsYMergedCell(c, r));
            EXPECT_EQ(g.FullCell(c, r), (TGridRect{1, 1, 3, 2}));
        }
    EXPECT_FALSE(g.IsMergedCell(4, 1));
    EXPECT_EQ(g.MinRowSpan(1), 1);
    EXPECT_EQ(g.MaxRowSpan(1), 1);
    // A row that no merge touches answers with the row count, 8 here, a value no real row index
    // can have.
    EXPECT_EQ(g.MinRowSpan(5), g.RowCount());
}

// SetGridCell and GetGridCell work on the cell's own slot, while SetCellEx and GetCellEx go to the
// base of a merge. A covered cell's text therefore survives under the merge and shows again after
// a split.
TEST_F(CellStore, CoveredCellsReadAndWriteTheirBase) {
    g.SetGridCell(3, 2, "covered");
    g.MergeCells(1, 1, 3, 2);
    g.SetCellEx(3, 2, "x");
    EXPECT_EQ(g.GetGridCell(1, 1), "x");
    EXPECT_EQ(g.GetGridCell(3, 2), "covered");
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) EXPECT_EQ(g.GetCellEx(c, r), "x");
    // The split is asked for through a covered cell, so it has to find the base first and then
    // release all six cells.
    g.SplitCells(2, 2);
    EXPECT_EQ(g.GetCellEx(3, 2), "covered");
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            EXPECT_EQ(g.CellSpan(c, r), Point(0, 0));
            EXPECT_TRUE(g.IsBaseCell(c, r));
        }
}

// Rows removed, inserted or hidden inside a merge: no covered cell is left whose offsets
// lead to an unrelated cell's text, for reading or writing.
TEST_F(CellStore, BrokenMergeRemnantsKeepTheirOwnText) {
    enum Op { RemoveBaseRow, RemoveMiddleRow, InsertInside, HideBaseRow };
    for (Op op : {RemoveBaseRow, RemoveMiddleRow, InsertInside, HideBaseRow}) {
        SCOPED_TRACE(int(op));
        ZIzeDavudaVeda h(nullptr);
        h.SetColCount(5);
        h.SetRowCount(10);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 5; ++c) h.SetCellEx(c, r, Label(c, r));
        h.MergeCells(1, 3, 2, 3);  // rows 3..5, columns 1..2
        switch (op) {
            case RemoveBaseRow: h.RemoveRows(3, 1); break;
            case RemoveMiddleRow: h.RemoveRows(4, 1); break;
            case InsertInside: h.InsertRows(4, 1); break;
            case HideBaseRow: h.HideRow(3); break;
        }
        // Every cell outside the merge's old rows still shows its own label, and writing
        // any cell changes only that cell or the base of a merge that reaches it.
        for (int r = 0; r < h.RowCount(); ++r)
            for (int c = 0; c < 5; ++c) {
                // BaseCell returns the cell itself both for a real base or plain cell and for a
                // covered cell that has lost its merge. IsBaseCell then separates them, since it
                // stays false for the remnant.
                const TPoint b = h.BaseCell(c, r);
                if (b.X == c && b.Y == r) {
                    if (h.IsBaseCell(c, r)) continue;
                    // A covered cell left without its merge is measured as a plain cell,
                    // not over its stale offsets.
                    const TRect cr = h.CellRect(c, r);
                    EXPECT_LE(cr.Width(), h.ColWidths(c)) << c << ":" << r;
                    EXPECT_LE(cr.Height(), h.RowHeights(r)) << c << ":" << r;
                    continue;
                }
                // A cell that points elsewhere must reach a live base whose span extends at least
                // to it. After the insert, for example, a merge from row 3 to row 6 has a row span
                // of 3, and 3 + 3 reaches its last row.
                TCellProperties* base = h.GetGridObject(b.X, b.Y);
                ASSERT_NE(base, nullptr) << c << ":" << r;
                EXPECT_TRUE(base->IsBaseCell());
                EXPECT_GE(b.X + base->CellSpanX(), c) << c << ":" << r;
                EXPECT_GE(b.Y + base->CellSpanY(), r) << c << ":" << r;
            }
        EXPECT_EQ(h.GetCellEx(1, 2), Label(1, 2));
        // Rows 3..5 are where remnants can sit. With the base row removed, old cell (2, 4) moves
        // to row 3 still holding offsets 1 and 1, which followed blindly would lead to (1, 2).
        // Hence the checks that the row above keeps its labels.
        for (int r = 3; r < 6; ++r) h.SetCellEx(2, r, "w");
        EXPECT_EQ(h.GetCellEx(1, 2), Label(1, 2));
        EXPECT_EQ(h.GetCellEx(2, 2), Label(2, 2));
    }
}

// Every merge query gives one answer for what a row change leaves of a merge: the merge's
// rectangle for its cells, a plain cell for every other.
TEST(MergeAfterRowChanges, AllQueriesAgree) {
    enum Op { Remove, RemoveInternal, Insert };
    // The expected rectangle is left, top, right, bottom, starting from columns 1..2 and rows
    // 2..4. Inserting two rows at 3 moves the bottom from 4 to 6, while inserting at row 2 moves
    // the whole merge to 3..5. Removing 4..6 takes just one of its rows, so the bottom becomes 3.
    // Losing the base row ends the merge.
    struct Case {
        const char* name;
        Op op;
        int row, n;
        TGridRect merge;  // afterwards; Left -1: no merge is left
    } cases[] = {
        {"remove a middle row", Remove, 3, 1, {1, 2, 2, 3}},
        {"remove the last row", RemoveInternal, 4, 1, {1, 2, 2, 3}},
        {"remove the covered rows", Remove, 3, 2, {1, 2, 2, 2}},
        {"remove rows through the end", RemoveInternal, 4, 3, {1, 2, 2, 3}},
        {"remove the base row", Remove, 2, 1, {-1, 0, 0, 0}},
        {"remove rows through the base", RemoveInternal, 1, 2, {-1, 0, 0, 0}},
        {"remove a row above", Remove, 0, 1, {1, 1, 2, 3}},
        {"insert inside", Insert, 3, 2, {1, 2, 2, 6}},
        {"insert before the last row", Insert, 4, 1, {1, 2, 2, 5}},
        {"insert at the base row", Insert, 2, 1, {1, 3, 2, 5}},
        {"insert below", Insert, 5, 1, {1, 2, 2, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(4);
        g.SetRowCount(9);
        gridtest::FillLabels(g);
        g.MergeCells(1, 2, 2, 3);  // columns 1..2, rows 2..4
        switch (k.op) {
            case Remove: g.RemoveRows(k.row, k.n); break;
            case RemoveInternal: g.RemoveRowsInternal(k.row, k.n); break;
            case Insert: g.InsertRows(k.row, k.n); break;
        }
        const TGridRect& m = k.merge;
        // The text belongs to the base cell and moves with it, so the label of (1, 2) is expected
        // even where the merge now starts at row 1 or 3.
        const AnsiString baseText = Label(1, 2);
        for (int r = 0; r < g.RowCount(); ++r)
            for (int c = 0; c < g.ColCount(); ++c) {
                SCOPED_TRACE(std::to_string(c) + ":" + std::to_string(r));
                // The test on Left is needed: without it the marker rectangle {-1, 0, 0, 0} would
                // take in cell (0, 0).
                const bool in = m.Left >= 0 && c >= m.Left && c <= m.Right && r >= m.Top && r <= m.Bottom;
                ASSERT_EQ(g.IsMergedCell(c, r), in);
                if (in) {
                    EXPECT_EQ(g.BaseCell(c, r), Point(m.Left, m.Top));
                    EXPECT_EQ(g.IsBaseCell(c, r), c == m.Left && r == m.Top);
                    EXPECT_EQ(g.CellSpan(c, r), Point(m.Right - m.Left, m.Bottom - m.Top));
                    EXPECT_EQ(g.CellExt(c, r), Point(m.Right - c, m.Bottom - r));
                    EXPECT_EQ(g.FullCell(c, r), m);
                    // With both covered rows removed the merge is one row high but still two
                    // columns wide, so it counts as merged across and not down.
                    EXPECT_EQ(g.IsYMergedCell(c, r), m.Bottom > m.Top);
                    EXPECT_TRUE(g.IsXMergedCell(c, r));
                    EXPECT_EQ(g.GetCellEx(c, r), baseText);
                } else {
                    EXPECT_EQ(g.BaseCell(c, r), Point(c, r));
                    EXPECT_TRUE(g.IsBaseCell(c, r));
                    EXPECT_EQ(g.CellSpan(c, r), Point(0, 0));
                    EXPECT_EQ(g.CellExt(c, r), Point(0, 0));
                    EXPECT_EQ(g.FullCell(c, r), (TGridRect{c, r, c, r}));
                    EXPECT_FALSE(g.IsXMergedCell(c, r));
                    EXPECT_FALSE(g.IsYMergedCell(c, r));
                    // Outside the merge the redirected read and the cell's own slot must agree,
                    // which fails if a remnant still follows its old offsets.
                    EXPECT_EQ(g.GetCellEx(c, r), g.GetGridCell(c, r));
                }
            }
        // Splitting any of its cells ends the merge whole.
        if (m.Left >= 0) {
            g.SplitCells(m.Right, m.Bottom);
            for (int r = 0; r < g.RowCount(); ++r)
                for (int c = 0; c < g.ColCount(); ++c) EXPECT_FALSE(g.IsMergedCell(c, r)) << c << ":" << r;
        }
    }
}

TEST(MergeAfterRowChanges, SplitStaysInsideTheStoreAndItsOwnMerge) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(10);
    // A merge cut by a lowered row count: its span reaches past the grid.
    g.MergeCells(1, 6, 2, 4);
    // The merge took rows 6..9; with 8 rows left its base still spans 3 more rows, to row 9. The
    // split must stop at the rows that exist and still release those in 6 and 7.
    g.SetRowCount(8);
    EXPECT_NO_THROW(g.SplitCells(2, 7));
    for (int r = 6; r < 8; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_FALSE(g.IsMergedCell(c, r)) << c << ":" << r;

    // A hidden base row leaves covered cells whose offsets reach the merge below: splitting
    // one of them must not split that merge.
    ZIzeDavudaVeda h(nullptr);
    h.SetColCount(5);
    h.SetRowCount(10);
    h.MergeCells(1, 3, 2, 3);  // rows 3..5
    h.MergeCells(1, 6, 3, 2);  // rows 6..7
    h.HideRow(3);              // old rows 4, 5 now at 3, 4; the second merge at 5..6
    // This cell is old (2, 5), with offsets 1 and 2 from its base. Read as a span from (2, 4) they
    // would cover columns 2..3 and rows 4..6, cutting into the second merge at rows 5..6.
    ASSERT_FALSE(h.IsMergedCell(2, 4));
    h.SplitCells(2, 4);
    EXPECT_FALSE(h.IsMergedCell(2, 4));
    for (int r = 5; r <= 6; ++r)
        for (int c = 1; c <= 3; ++c) {
            EXPECT_TRUE(h.IsMergedCell(c, r)) << c << ":" << r;
            EXPECT_EQ(h.FullCell(c, r), (TGridRect{1, 5, 3, 6}));
        }
}

TEST_F(CellStore, SingleCellMergeAndSplitOfPlainCell) {
    // A one by one merge leaves a property record behind but joins nothing, so having a record
    // does not mean being merged.
    g.MergeCells(2, 2, 1, 1);
    EXPECT_TRUE(g.HasCellProperties(2, 2));
    EXPECT_FALSE(g.IsMergedCell(2, 2));
    g.MergeCells(4, 4, 0, 3);  // nothing for an empty range
    EXPECT_FALSE(g.HasCellProperties(4, 4));
    g.SplitCells(5, 5);
    EXPECT_TRUE(g.IsBaseCell(5, 5));
}

TEST_F(CellStore, ObjectsOnEmptyAndFilledCells) {
    // These objects live on the stack and are destroyed before the fixture's grid, so the grid may
    // hold their addresses but must not free them.
    TObject a, b;
    g.SetObjectEx(2, 3, &a);
    EXPECT_EQ(g.GetObjectEx(2, 3), &a);
    EXPECT_EQ(g.GetCellEx(2, 3), "");
    g.SetCellEx(1, 1, "keep");
    g.SetObjectEx(1, 1, &b);
    EXPECT_EQ(g.GetCellEx(1, 1), "keep");
    EXPECT_EQ(g.GetObjectEx(1, 1), &b);
}

TEST_F(CellStore, DisplayHooksBelowTheRowLimitOnly) {
    g.SetCellEx(1, 2, "raw");
    int calls = 0;
    g.OnGetDisplText = [&](TObject*, int c, int r, AnsiString& v) {
        ++calls;
        v = "[" + v + "]@" + Label(c, r);
    };
    EXPECT_EQ(g.GetCellEx(1, 2), "[raw]@1:2");
    // The limit is exclusive: with 2, rows 0 and 1 go through the hook and row 2 gives its stored
    // text. The call count staying at 1 shows the hook was not even run.
    g.SetDisplTextRowLimit(2);
    EXPECT_EQ(g.GetCellEx(1, 2), "raw");
    EXPECT_EQ(calls, 1);
    g.SetDisplTextRowLimit(8);
    // The hooks see the base cell's coordinates.
    g.MergeCells(1, 2, 2, 1);
    EXPECT_EQ(g.GetCellEx(2, 2), "[raw]@1:2");
    g.OnGetDisplText = nullptr;
    g.OnGetDisplWideText = [](TObject*, int, int, WideString& w) { w += u"\uAC00"; };
    // A wide result comes back as a bar and a backslash followed by two bytes per character, high
    // byte first: "raw" becomes 00 72 00 61 00 77 and the added U+AC00 becomes AC 00. That is 2 +
    // 8 = 10 bytes, and the length is passed because the text contains null bytes.
    EXPECT_EQ(g.GetCellEx(1, 2), AnsiString("|\\\0r\0a\0w\xAC\0", 10));
}

TEST_F(CellStore, FooterRowWritesRefreshTheFooter) {
    // The override counts the refreshes. With five rows the footer is row 4, so writing there adds
    // one and writing to row 3 adds none.
    struct FooterGrid : ZIzeDavudaVeda {
        using ZIzeDavudaVeda::ZIzeDavudaVeda;
        void FloatFooterUpdate() override { ++updates; }
        int updates = 0;
    } f(nullptr);
    f.SetRowCount(5);
    f.SetLastRowIsFooter(true);
    f.SetCellEx(1, 4, "total");
    EXPECT_EQ(f.updates, 1);
    f.SetCellEx(1, 3, "x");
    EXPECT_EQ(f.updates, 1);
}

TEST_F(CellStore, RowSpanIdentical) {
    // Rows or columns that share no merge are not identical, even when no merge differs.
    EXPECT_FALSE(g.RowSpanIdentical(1, 2));
    // Columns 4 and 5 become identical only once the merge of columns 3..5 on row 6 holds them
    // both.
    EXPECT_FALSE(g.ColSpanIdentical(4, 5));
    g.MergeCells(1, 1, 1, 3);
    EXPECT_TRUE(g.RowSpanIdentical(1, 3));
    g.MergeCells(1, 4, 1, 2);  // rows 3 and 4 lie in different vertical merges
    EXPECT_FALSE(g.RowSpanIdentical(3, 4));
    EXPECT_FALSE(g.RowSpanIdentical(5, 6));  // row 6 is in no merge
    EXPECT_FALSE(g.ColSpanIdentical(4, 5));
    g.MergeCells(3, 6, 3, 1);
    EXPECT_TRUE(g.ColSpanIdentical(4, 5));
    g.MergeCells(2, 7, 2, 1);  // columns 2..3 on row 7: column 4 is plain there
    EXPECT_FALSE(g.ColSpanIdentical(3, 4));
}

TEST_F(CellStore, CopiedRowsAndColumnsOwnTheirRecords) {
    g.SetCellEx(1, 2, "a");
    g.GetCellProperties(1, 2)->SetBrushColor(clRed);
    g.SetCellEx(2, 2, "b");
    // The destination comes first: row 2 is copied to row 5, and further down column 4 to column
    // 0.
    g.CopyRows(5, 2);
    EXPECT_EQ(g.GetCellEx(1, 5), "a");
    EXPECT_EQ(g.GetCellEx(2, 5), "b");
    ASSERT_TRUE(g.HasCellProperties(1, 5));
    EXPECT_NE(g.GetGridObject(1, 5), g.GetGridObject(1, 2));
    EXPECT_EQ(g.GetGridObject(1, 5)->BrushColor(), clRed);
    // Clearing the source row's records would take the copy's colour with it if both rows shared
    // one record.
    g.ClearPropRow(2);
    EXPECT_EQ(g.GetGridObject(1, 5)->BrushColor(), clRed);

    g.GetCellProperties(4, 1)->SetFontColor(clBlue);
    TCellGraphic* graphic = g.CreateCellGraphic(4, 1);
    graphic->CellType = ctComment;
    graphic->CellText = "note";
    g.CopyCols(0, 4);
    ASSERT_TRUE(g.HasCellProperties(0, 1));
    EXPECT_NE(g.GetGridObject(0, 1), g.GetGridObject(4, 1));
    ASSERT_NE(g.GetGraphicObjectEx(0, 1), nullptr);
    // The graphic has to be duplicated along with the record that carries it, since the source's
    // graphic is freed below while the copy is still read.
    EXPECT_NE(g.GetGraphicObjectEx(0, 1), graphic);
    EXPECT_EQ(g.GetGraphicObjectEx(0, 1)->CellText, "note");
    // Freeing one copy leaves the other whole; the grid's destructor frees each once.
    g.FreeCellGraphic(4, 1);
    g.ClearPropCell(4, 1);
    EXPECT_EQ(g.GetCellType(0, 1), ctComment);
}

TEST_F(CellStore, NilRowAndClearProps) {
    g.SetCellEx(1, 3, "x");
    // The pointer is taken before NilRow because afterwards the grid no longer leads to the
    // record, and the test has to free it itself.
    TCellProperties* p = g.GetCellProperties(1, 3);
    g.NilRow(3);
    EXPECT_FALSE(g.HasCellProperties(1, 3));
    EXPECT_EQ(g.GetCellEx(1, 3), "");
    delete p;  // NilRow drops the reference without freeing
    g.GetCellProperties(0, 0);
    g.GetCellProperties(5, 7);
    g.ClearProps();
    EXPECT_FALSE(g.HasCellProperties(0, 0));
    EXPECT_FALSE(g.HasCellProperties(5, 7));
}

TEST_F(CellStore, PropertyDefaultsAndAssign) {
    // The grid's word wrap is turned off before the record is created, so the record is seen to
    // follow the grid and not a fixed default.
    g.SetWordWrap(false);
    TCellProperties* p = g.GetCellProperties(2, 2);
    EXPECT_FALSE(p->WordWrap());
    EXPECT_EQ(p->BrushColor(), clNone);
    // A span of -1 marks a record that belongs to no merge; CellSpan still reports such a cell as
    // (0, 0).
    EXPECT_EQ(p->CellSpanX(), -1);
    EXPECT_EQ(p->OwnerCol(), 2);
    p->SetBrushColor(clRed);
    p->SetBrushColorTo(clBlue);
    p->SetFontName("굴림");
    p->SetColumnCalc(acSUM);
    TCellProperties q(&g, 0, 0);
    // Assign copies only part of a record. Brush colour, font name and owner column come over, the
    // last changing from 0 to 2, while the second brush colour and the column calculation keep
    // their defaults.
    q.Assign(p);
    EXPECT_EQ(q.BrushColor(), clRed);
    EXPECT_EQ(q.FontName(), "굴림");
    EXPECT_EQ(q.BrushColorTo(), clNone);
    EXPECT_EQ(q.ColumnCalc(), acNONE);
    EXPECT_EQ(q.OwnerCol(), 2);
}

}  // namespace
