// Hidden rows and columns: both index mappings, hiding and showing, cells by real index.
#include "GridTestUtil.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

class Hidden : public ::testing::Test {
protected:
    Hidden() {
        g.SetColCount(5);
        g.SetRowCount(10);
        FillLabels(g);
    }
    // The real index and label of every display row's first column.
    void ExpectRealRows(const std::vector<int>& reals) {
        ASSERT_EQ(g.RowCount(), int(reals.size()));
        for (int d = 0; d < int(reals.size()); ++d) {
            EXPECT_EQ(g.RemapRowInv(d), reals[std::size_t(d)]) << "display " << d;
            EXPECT_EQ(g.RemapRow(reals[std::size_t(d)]), d);
            EXPECT_EQ(g.GetCellEx(0, d), Label(0, reals[std::size_t(d)]));
        }
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(Hidden, HideOneRowBothWays) {
    g.GetCellProperties(2, 3)->SetBrushColor(clRed);
    g.MergeCells(3, 3, 2, 1);
    g.SetRowHeights(3, 40);
    g.HideRow(3);
    EXPECT_EQ(g.RowCount(), 9);
    EXPECT_TRUE(g.IsHiddenRow(3));
    EXPECT_EQ(g.NumHiddenRows(), 1);
    EXPECT_EQ(g.TotalRowCount(), 10);
    EXPECT_EQ(g.RemapRow(5), 4);
    EXPECT_EQ(g.RemapRowInv(4), 5);
    EXPECT_EQ(g.GetCellsEx(1, 3), Label(1, 3));
    EXPECT_EQ(g.GetCellEx(1, 3), Label(1, 4));
    EXPECT_EQ(g.GetCellsEx(1, 5), Label(1, 5));
    ExpectRealRows({0, 1, 2, 4, 5, 6, 7, 8, 9});

    g.UnHideRow(3);
    ExpectRealRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(g.RowHeights(3), 40);
    EXPECT_EQ(g.GetCellProperties(2, 3)->BrushColor(), clRed);
    EXPECT_EQ(g.CellSpan(4, 3), Point(1, 0));
    g.UnHideRow(3);  // not hidden: nothing
    EXPECT_EQ(g.RowCount(), 10);
}

TEST_F(Hidden, HideRangeOverAlreadyHiddenRow) {
    g.HideRow(4);
    g.HideRows(2, 6);
    EXPECT_EQ(g.NumHiddenRows(), 5);
    ExpectRealRows({0, 1, 7, 8, 9});
    for (int r = 2; r <= 6; ++r) {
        ASSERT_TRUE(g.HiddenRow(r));
        EXPECT_EQ(g.HiddenRow(r)->Get(3), Label(3, r));
    }
    g.HideRows(2, 6);  // all hidden already: nothing
    EXPECT_EQ(g.RowCount(), 5);
    g.UnHideRows(3, 5);  // FromRow hidden: rows 3..5 come back in place
    ExpectRealRows({0, 1, 3, 4, 5, 7, 8, 9});
    g.UnHideRows(7, 9);  // 7 is not hidden: nothing
    EXPECT_EQ(g.NumHiddenRows(), 2);
}

TEST_F(Hidden, UnHideAllAndListRestoreInPlace) {
    g.HideRow(2);
    g.HideRow(3);
    g.HideRow(7);
    ExpectRealRows({0, 1, 4, 5, 6, 8, 9});
    g.UnHideRowsAll();
    ExpectRealRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});

    TIntList list(0, 0);
    for (int r : {8, 1, 5}) list.Add(r);  // any order
    g.HideRowList(&list);
    ExpectRealRows({0, 2, 3, 4, 6, 7, 9});
    g.UnHideRowList();
    ExpectRealRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(g.NumHiddenRows(), 0);
}

TEST_F(Hidden, HideRowsExKeepsRealIndexes) {
    g.HideRow(8);
    g.HideRowsEx(2, 3);
    EXPECT_TRUE(g.IsHiddenRow(2));
    EXPECT_TRUE(g.IsHiddenRow(3));
    EXPECT_TRUE(g.IsHiddenRow(8));
    ExpectRealRows({0, 1, 4, 5, 6, 7, 9});
    g.UnHideRowsAll();
    ExpectRealRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_GT(g.RowHeights(2), 0);
}

// The grid never has fewer than one row, so hiding every row keeps the last one shown;
// otherwise that row's records would sit both in the store and in a hidden item.
TEST_F(Hidden, HidingEveryRowKeepsTheLastShown) {
    enum Kind { Range, List, Ex, Unselected };
    for (Kind kind : {Range, List, Ex, Unselected}) {
        SCOPED_TRACE(int(kind));
        ZIzeDavudaVeda h(nullptr);
        h.SetColCount(3);
        h.SetRowCount(4);
        h.SetFixedRows(0);
        FillLabels(h);
        for (int r = 0; r < 4; ++r) h.GetCellProperties(1, r)->SetFontSize(10 + r);
        TIntList list(0, 0);
        switch (kind) {
            case Range: h.HideRows(0, 3); break;
            case List:
                for (int r = 0; r < 4; ++r) list.Add(r);
                h.HideRowList(&list);
                break;
            case Ex: h.HideRowsEx(0, 3); break;
            case Unselected: h.HideUnSelectedRows(); break;  // nothing selected
        }
        EXPECT_EQ(h.RowCount(), 1);
        EXPECT_EQ(h.NumHiddenRows(), 3);
        EXPECT_EQ(h.GetCellEx(0, 0), Label(0, h.RemapRowInv(0)));
        h.UnHideRowsAll();
        ASSERT_EQ(h.RowCount(), 4);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(h.GetCellEx(2, r), Label(2, r));
            ASSERT_TRUE(h.HasCellProperties(1, r));
            EXPECT_EQ(h.GetGridObject(1, r)->FontSize(), 10 + r);
        }
    }
}

TEST_F(Hidden, ObjectOnHiddenRowGoesIntoItsProperties) {
    TObject owned;
    g.HideRow(4);
    g.SetCellsEx(2, 4, "changed");
    g.SetObjectsEx(2, 4, &owned);
    EXPECT_EQ(g.GetObjectsEx(2, 4), &owned);
    EXPECT_EQ(g.GetCellsEx(2, 4), "changed");
    // The saved slot holds a property record, never the plain object.
    EXPECT_NE(dynamic_cast<TCellProperties*>(g.HiddenRow(4)->GetObject(2)), nullptr);
    g.UnHideRow(4);
    EXPECT_EQ(g.GetCellEx(2, 4), "changed");
    EXPECT_EQ(g.GetObjectEx(2, 4), &owned);
    ASSERT_TRUE(g.HasCellProperties(2, 4));
    EXPECT_EQ(g.GetGridObject(2, 4)->CellObject(), &owned);
}

TEST_F(Hidden, ColumnsBothWays) {
    g.SetColWidths(2, 77);
    g.HideColumn(2);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.NumHiddenColumns(), 1);
    EXPECT_EQ(g.GetAllColCount(), 5);
    EXPECT_TRUE(g.IsHiddenColumn(2));
    EXPECT_EQ(g.RemapCol(2), 3);
    EXPECT_EQ(g.RemapColInv(3), 2);
    EXPECT_EQ(g.DisplColIndex(4), 3);
    EXPECT_EQ(g.GetCellEx(2, 1), Label(2, 1));  // real index reads the hidden column
    EXPECT_EQ(g.GetAllColWidths(2), 77);
    // Display columns past the grid's end count on from the last real column.
    const int table[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {600, 601}};
    for (auto [d, real] : table) EXPECT_EQ(g.RemapCol(d), real) << d;
    g.UnHideColumn(2);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.ColWidths(2), 77);
    EXPECT_EQ(g.RemapCol(2), 2);
}

TEST_F(Hidden, ColumnLimitsAndLastVisibleColumn) {
    EXPECT_FALSE(g.IsHiddenColumn(600));
    EXPECT_EQ(g.RemapCol(600), 600);
    g.HideColumns(0, 4);  // the last shown column stays
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.NumHiddenColumns(), 4);
    EXPECT_EQ(g.RemapCol(0), 4);
    g.UnHideColumnsAll();
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.NumHiddenColumns(), 0);

    // Columns from 512 on are behind the tables: hiding them changes nothing.
    g.SetColCount(700);
    g.HideColumns(510, 650);
    EXPECT_EQ(g.NumHiddenColumns(), 2);
    EXPECT_EQ(g.ColCount(), 698);
    // Display and real columns past the tables stay two apart, both ways.
    for (auto [d, real] : {std::pair{509, 509}, {510, 512}, {511, 513}, {697, 699}}) {
        EXPECT_EQ(g.RemapCol(d), real) << d;
        EXPECT_EQ(g.RemapColInv(real), d) << real;
    }
    EXPECT_FALSE(g.IsHiddenColumn(600));
    g.HideColumn(600);
    EXPECT_EQ(g.NumHiddenColumns(), 2);
    g.UnHideColumns(0, 700);
    EXPECT_EQ(g.ColCount(), 700);
}

// Widths belong to real columns: inserting or removing columns, shown or hidden, moves
// every width with its own column, and a hidden column comes back as wide as it was.
TEST(HiddenColumns, WidthsMoveWithTheirColumns) {
    struct Case {
        const char* name;
        std::vector<int> hide;
        bool insert;
        int at, n;
    } cases[] = {
        {"remove before a hidden column", {4}, false, 1, 1},
        {"remove a hidden column", {2}, false, 2, 1},
        {"remove across a hidden column", {3}, false, 2, 2},
        {"remove after a hidden column", {1}, false, 3, 1},
        {"insert before a hidden column", {4}, true, 1, 2},
        {"insert between hidden columns", {1, 3}, true, 2, 1},
        {"insert behind the last column", {5}, true, 6, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(6);
        std::vector<int> widths;
        for (int c = 0; c < 6; ++c) {
            widths.push_back(101 + 10 * c);
            g.SetColWidths(c, widths.back());
        }
        for (int c : k.hide) g.HideColumn(c);
        if (k.insert) {
            g.InsertCols(k.at, k.n);
            widths.insert(widths.begin() + k.at, std::size_t(k.n), g.DefaultColWidth());
        } else {
            g.RemoveCols(k.at, k.n);
            widths.erase(widths.begin() + k.at, widths.begin() + k.at + k.n);
        }
        ASSERT_EQ(g.TotalColCount(), int(widths.size()));
        for (int c = 0; c < g.TotalColCount(); ++c) EXPECT_EQ(g.GetAllColWidths(c), widths[std::size_t(c)]) << c;
        g.UnHideColumnsAll();
        ASSERT_EQ(g.ColCount(), int(widths.size()));
        for (int c = 0; c < g.ColCount(); ++c) EXPECT_EQ(g.ColWidths(c), widths[std::size_t(c)]) << c;
    }
}

TEST(HiddenColumns, RemovingTheLastShownColumnShowsAHiddenOne) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(3);
    FillLabels(g);
    g.SetColWidths(2, 90);
    g.HideColumns(1, 3);
    ASSERT_EQ(g.ColCount(), 1);
    g.RemoveCols(0, 1);
    // Three real columns are left; one of them is shown, none is made up.
    EXPECT_EQ(g.TotalColCount(), 3);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.NumHiddenColumns(), 2);
    EXPECT_EQ(g.RemapCol(0), 0);
    EXPECT_EQ(g.GetCellEx(0, 1), Label(1, 1));
    g.UnHideColumnsAll();
    ASSERT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.GetCellEx(2, 1), Label(3, 1));
    EXPECT_EQ(g.ColWidths(1), 90);
}

TEST_F(Hidden, HideRowsExOverAHiddenRowKeepsTheOrder) {
    g.HideRow(3);
    g.HideRowsEx(1, 4);
    ExpectRealRows({0, 5, 6, 7, 8, 9});
    for (int r = 1; r <= 4; ++r) {
        ASSERT_TRUE(g.HiddenRow(r)) << r;
        EXPECT_EQ(g.HiddenRow(r)->Get(2), Label(2, r));
    }
    g.UnHideRowsAll();
    ExpectRealRows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST_F(Hidden, RowMovesCarryHiddenColumns) {
    g.HideColumn(1);
    g.HideRow(2);
    EXPECT_EQ(g.GetCellsEx(1, 2), Label(1, 2));
    EXPECT_EQ(g.GetCellEx(1, 2), Label(1, 3));
    g.UnHideRow(2);
    EXPECT_EQ(g.GetCellEx(1, 2), Label(1, 2));
    EXPECT_EQ(g.GetCellEx(1, 3), Label(1, 3));
}

TEST_F(Hidden, SelectedRowsHideByFlags) {
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRowSelect(2, true);
    g.SetRowSelect(5, true);
    g.HideSelectedRows();
    ExpectRealRows({0, 1, 3, 4, 6, 7, 8, 9});
}

// A count lowered past hidden rows or columns: those behind the last one that stays come
// back into the store behind the count, those before it stay hidden, and nothing dangles.
struct CountCutCase {
    const char* name;
    bool rows;               // rows, else columns
    std::vector<int> hide;   // real indexes
    int count;               // the lowered count
    std::vector<int> stay;   // those still hidden after it
    bool onepass = false;    // rows shown again by UnHideRowList, else UnHideRowsAll
};

class HiddenBehindCount : public ::testing::TestWithParam<CountCutCase> {};

TEST_P(HiddenBehindCount, ComeBackInPlace) {
    const CountCutCase& k = GetParam();
    const long records = TCellProperties::LiveCount();
    auto owned = std::make_unique<ZIzeDavudaVeda>(nullptr);
    ZIzeDavudaVeda& g = *owned;
    g.SetColCount(12);
    g.SetRowCount(12);
    FillLabels(g);
    g.GetCellProperties(3, 10)->SetBrushColor(clRed);
    g.GetCellProperties(10, 3)->SetBrushColor(clBlue);
    for (int x : k.hide) {
        if (k.rows) g.HideRow(x);
        else g.HideColumn(x);
    }
    if (k.rows) g.SetRowCount(k.count);
    else g.SetColCount(k.count);
    EXPECT_EQ(k.rows ? g.RowCount() : g.ColCount(), k.count);
    for (int x : k.hide) {
        const bool stays = std::find(k.stay.begin(), k.stay.end(), x) != k.stay.end();
        EXPECT_EQ(k.rows ? g.IsHiddenRow(x) : g.IsHiddenColumn(x), stays) << x;
    }
    auto showAll = [&] { k.rows ? (k.onepass ? g.UnHideRowList() : g.UnHideRowsAll()) : g.UnHideColumnsAll(); };
    if (k.stay.empty()) ASSERT_NO_THROW(showAll());
    // The rows and columns behind the count come back in order with the count.
    const int back = 12 - int(k.stay.size());
    if (k.rows) g.SetRowCount(back);
    else g.SetColCount(back);
    for (int d = 0; d < back; ++d) {
        const int real = k.rows ? g.RemapRowInv(d) : g.RemapCol(d);
        ASSERT_EQ(k.rows ? g.GetCellEx(0, d) : g.GetCellEx(real, 0), k.rows ? Label(0, real) : Label(real, 0)) << d;
    }
    ASSERT_NO_THROW(showAll());
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_EQ(g.NumHiddenColumns(), 0);
    ASSERT_EQ(g.RowCount(), 12);
    ASSERT_EQ(g.ColCount(), 12);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) ASSERT_EQ(g.GetCellEx(c, r), Label(c, r)) << c << ":" << r;
    ASSERT_TRUE(g.HasCellProperties(3, 10));
    EXPECT_EQ(g.GetGridObject(3, 10)->BrushColor(), clRed);
    ASSERT_TRUE(g.HasCellProperties(10, 3));
    EXPECT_EQ(g.GetGridObject(10, 3)->BrushColor(), clBlue);
    owned.reset();
    EXPECT_EQ(TCellProperties::LiveCount(), records) << "records left after the grid";
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, HiddenBehindCount,
    ::testing::Values(CountCutCase{"RowBehind", true, {10}, 6, {}},
                      CountCutCase{"RowsBeforeAndBehind", true, {2, 10}, 6, {2}},
                      CountCutCase{"RunRightAfterTheLastRow", true, {5, 6, 7}, 5, {5, 6, 7}},
                      CountCutCase{"RunBeforeTheLastRow", true, {3, 4}, 5, {3, 4}},
                      CountCutCase{"DownToOneRow", true, {2, 11}, 1, {}},
                      CountCutCase{"RowBehindInOnePass", true, {10}, 6, {}, true},
                      CountCutCase{"RowsAroundTheCutInOnePass", true, {2, 7, 10}, 5, {2}, true},
                      CountCutCase{"ColumnBehind", false, {10}, 6, {}},
                      CountCutCase{"ColumnsBeforeAndBehind", false, {2, 10}, 6, {2}},
                      CountCutCase{"ColumnRunRightAfterTheLast", false, {5, 6, 7}, 5, {5, 6, 7}},
                      CountCutCase{"DownToOneColumn", false, {0, 11}, 1, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Rows hidden while the grid had three columns come back after two more were added and
// filled in the shown rows: the new columns of the rows shown again are empty, not the
// texts of the rows that made room for them.
struct WiderCase {
    const char* name;
    enum { Filter, List, All } how;
};

class HiddenThenWider : public ::testing::TestWithParam<WiderCase> {};

TEST_P(HiddenThenWider, RowsShownAgainKeepTheirOwnCells) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(7);
    const char* klass[] = {"", "A", "B", "B", "A", "A", "B"};
    for (int r = 1; r < 7; ++r) {
        g.SetCellEx(0, r, std::to_string(r));
        g.SetCellEx(1, r, klass[r]);
    }
    const WiderCase& k = GetParam();
    if (k.how == WiderCase::Filter) {
        TFilterData* f = g.Filter()->Add();
        f->SetColumn(1);
        f->SetCondition("A");
        g.SetFilterActive(true);
    } else {
        g.HideRows(2, 3);
        g.HideRow(6);
    }
    ASSERT_EQ(g.RowCount(), 4);
    g.SetColCount(5);
    for (int d = 1; d < g.RowCount(); ++d) g.SetCellEx(4, d, "new " + g.GetCellEx(0, d));
    if (k.how == WiderCase::Filter) g.SetFilterActive(false);
    else if (k.how == WiderCase::List) g.UnHideRowList();
    else g.UnHideRowsAll();
    ASSERT_EQ(g.RowCount(), 7);
    for (int r = 1; r < 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(g.GetCellEx(0, r), std::to_string(r));
        EXPECT_EQ(g.GetCellEx(1, r), klass[r]);
        EXPECT_EQ(g.GetCellEx(3, r), "");
        EXPECT_EQ(g.GetCellEx(4, r), std::string(klass[r]) == "A" ? "new " + std::to_string(r) : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenThenWider,
                         ::testing::Values(WiderCase{"FilterOff", WiderCase::Filter},
                                           WiderCase{"OnePass", WiderCase::List},
                                           WiderCase{"RunByRun", WiderCase::All}),
                         [](const ::testing::TestParamInfo<WiderCase>& i) { return std::string(i.param.name); });

}  // namespace
