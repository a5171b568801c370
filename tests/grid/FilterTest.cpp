// Filtering rows: the conditions and how they join, the progress, switching the filter on
// and off, and a filter that fails half-way.
#include <stdexcept>
#include <vector>

#include "GridTestUtil.h"

namespace {

// Column 1 holds the texts, column 2 a number; row 0 is fixed.
const char* const kNames[] = {"apple", "berry", "avocado", "cherry", "apricot kg"};
// Paired with kNames by index: entry r - 1 belongs to row r, so apple has 3, berry 12, avocado 7,
// cherry 20 and apricot kg 1. The expected lists below depend on these pairs.
const char* const kNumbers[] = {"3", "12", "7", "20", "1"};

void Fill(ZIzeDavudaVeda& g) {
    g.SetColCount(3);
    g.SetRowCount(6);
    g.SetCellEx(1, 0, "name");
    g.SetCellEx(2, 0, "n");
    for (int r = 1; r <= 5; ++r) {
        g.SetCellEx(1, r, kNames[r - 1]);
        g.SetCellEx(2, r, kNumbers[r - 1]);
    }
}

// Reads by display row up to the current RowCount, which shrinks as rows are hidden, so the result
// holds the visible names in grid order.
std::vector<AnsiString> ShownNames(ZIzeDavudaVeda& g) {
    std::vector<AnsiString> names;
    // Row 0 stays the header even while every other row is hidden.
    for (int r = 1; r < g.RowCount(); ++r) names.push_back(g.GetCellEx(1, r));
    return names;
}

// Operation says how this condition joins the result of those before it. The defaults let a case
// leave out the prefix and suffix.
struct TCond {
    int Column;
    const char* Condition;
    TFilterOperation Operation;
    const char* Prefix = "";
    const char* Suffix = "";
};

// Name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. Shown lists the visible names in row order.
struct TFilterCase {
    const char* Name;
    std::vector<TCond> Conds;
    std::vector<AnsiString> Shown;
};

class FilterOperations : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(FilterOperations, ShowsTheRowsThatPass) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    for (const TCond& c : GetParam().Conds) {
        TFilterData* f = g.Filter()->Add();
        f->SetColumn(Smallint(c.Column));
        f->SetCondition(c.Condition);
        f->SetOperation(c.Operation);
        f->SetPrefix(c.Prefix);
        f->SetSuffix(c.Suffix);
    }
    g.SetFilterActive(true);
    EXPECT_TRUE(g.FilterActive());
    EXPECT_EQ(ShownNames(g), GetParam().Shown);
    // Switching off must bring back the five rows in their old order, which the loop below checks
    // against kNames, even after a case that hid them all.
    g.SetFilterActive(false);
    EXPECT_EQ(g.RowCount(), 6);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(g.GetCellEx(1, r), kNames[r - 1]);
}

// Xor, row by row with "a*" and ">5": apple is true and false, so shown; berry false and true,
// shown; avocado (7) true and true, hidden; cherry shown; apricot kg (1) shown. Berry passes
// because 12 is compared with 5 as a number; as text "12" would sort before "5".
const TFilterCase kFilterCases[] = {
    {"Empty", {}, {"apple", "berry", "avocado", "cherry", "apricot kg"}},
    {"OneCondition", {{1, "a*", foNONE}}, {"apple", "avocado", "apricot kg"}},
    // The result starts true: OR first lets every row through.
    {"OrFirstPassesAll", {{1, "zzz", foOR}}, {"apple", "berry", "avocado", "cherry", "apricot kg"}},
    {"And", {{1, "a*", foAND}, {2, ">2", foAND}}, {"apple", "avocado"}},
    {"Short", {{1, "a*", foSHORT}, {2, ">5", foAND}}, {"avocado"}},
    {"NoneThenOr", {{1, "b*", foNONE}, {1, "c*", foOR}}, {"berry", "cherry"}},
    {"Xor", {{1, "a*", foNONE}, {2, ">5", foXOR}}, {"apple", "berry", "cherry", "apricot kg"}},
    {"PrefixRemoved", {{1, "pple", foNONE, "a"}}, {"apple"}},
    {"SuffixAtTheEndRemoved", {{1, "apricot", foNONE, "", " kg"}}, {"apricot kg"}},
    // A suffix that also stands earlier in the text stays.
    {"SuffixFoundEarlierStays", {{1, "avocado", foNONE, "", "o"}}, {"avocado"}},
    // Columns the grid does not have match nothing, however the conditions join.
    {"ColumnPastTheEnd", {{3, "*", foNONE}}, {}},
    {"ColumnFarOutside", {{300, "*", foNONE}}, {}},
    {"NegativeColumn", {{-1, "*", foNONE}}, {}},
    {"OutsideColumnOrInside", {{9, "*", foNONE}, {1, "b*", foOR}}, {"berry"}},
    // A malformed comparison is no match for the row.
    {"BadCondition", {{2, ">=<", foNONE}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilterOperations, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Three rows below the header give 1/3, 2/3 and 3/3, rounded to 33, 67 and 100, and a closing call
// repeats 100. Row 2 holds "b" and is hidden, which leaves three of the four rows.
TEST(Filter, ProgressIsReportedPerRowThenOnceMore) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(4);
    for (int r = 1; r < 4; ++r) g.SetCellEx(1, r, r == 2 ? "b" : "a");
    g.Filter()->Add()->SetColumn(1);
    g.Filter()->Items(0)->SetCondition("a");
    std::vector<int> progress;
    g.OnFilterProgress = [&](TObject*, Smallint p) { progress.push_back(p); };
    g.SetFilterActive(true);
    EXPECT_EQ(progress, (std::vector<int>{33, 67, 100, 100}));
    EXPECT_EQ(g.RowCount(), 3);
}

// The header and one footer use up both rows, so there is nothing to test. The condition would
// reject either row, so a RowCount still at 2 shows that fixed rows are not filtered.
TEST(Filter, NoNormalRowsHidesNothingAndReportsNothing) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetFixedFooters(1);
    g.Filter()->Add()->SetColumn(1);
    g.Filter()->Items(0)->SetCondition("nothing matches this");
    int calls = 0;
    g.OnFilterProgress = [&](TObject*, Smallint) { ++calls; };
    g.SetFilterActive(true);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.NumHiddenRows(), 0);
}

// The first switch keeps apple, avocado and apricot kg: four rows with the header, two hidden.
// Setting an active filter to true again ignores the changed condition.
TEST(Filter, SwitchingOnTwiceHidesNothingMore) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    TFilterData* f = g.Filter()->Add();
    f->SetColumn(1);
    f->SetCondition("a*");
    g.SetFilterActive(true);
    ASSERT_EQ(g.RowCount(), 4);
    f->SetCondition("apple");
    g.SetFilterActive(true);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.NumHiddenRows(), 2);
    // Only ApplyFilter tests again.
    g.ApplyFilter();
    EXPECT_EQ(ShownNames(g), (std::vector<AnsiString>{"apple"}));
    // One switch off must also bring back the rows that the later ApplyFilter hid, not just those
    // of the first pass.
    g.SetFilterActive(false);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.NumHiddenRows(), 0);
}

// FilterRow works without the filter being switched on. IsHiddenRow takes the real row, 2 for
// berry, while GetCellEx(1, 2) reads the display row, where avocado has moved up.
TEST(Filter, FilterRowHidesOneRejectedRow) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    TFilterData* f = g.Filter()->Add();
    f->SetColumn(1);
    f->SetCondition("a*");
    g.FilterRow(1);  // apple passes
    g.FilterRow(2);  // berry does not
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_TRUE(g.IsHiddenRow(2));
    EXPECT_EQ(g.GetCellEx(1, 2), "avocado");
}

// The using-declarations take over the constructors and make FSelectionHidden readable from the
// test.
class SelectionGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    using ZIzeDavudaVeda::FSelectionHidden;
};

TEST(Filter, EveryRowFilteredOutThenBackRestoresFixedRowsAndSelection) {
    SelectionGrid g(nullptr);
    Fill(g);
    g.SetFixedRows(1);
    g.SetCol(1);
    g.SetRow(3);
    TFilterData* f = g.Filter()->Add();
    f->SetColumn(1);
    f->SetCondition("nothing");
    g.SetFilterActive(true);
    EXPECT_EQ(g.NumHiddenRows(), 5);
    g.SetFilterActive(false);
    EXPECT_EQ(g.RowCount(), 6);
    // The qualified call asks the base grid itself for its fixed rows, whatever a derived class
    // would answer under the same name.
    EXPECT_EQ(g.TBaseGrid::FixedRows(), 1);
    EXPECT_FALSE(g.FSelectionHidden);
    const TGridRect s = g.Selection();
    EXPECT_GE(s.Top, 1);
    EXPECT_LT(s.Bottom, g.RowCount());
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(g.GetCellEx(1, r), kNames[r - 1]);
}

// A filter whose test fails on one row.
class FailingFilterGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    // Even rows pass. The lock is noted before the throw, so locked is valid even when the failing
    // row ends the run.
    bool MatchFilter(int ARow) override {
        locked = locked || UpdateCount() > 0;
        if (ARow == failRow) throw std::runtime_error("test failure");
        return ARow % 2 == 0;
    }
    // -1 switches the failure off, since no row has that index.
    int failRow = 4;
    bool locked = false;
};

TEST(Filter, AFailingFilterLeavesItOffAndEveryRowShown) {
    FailingFilterGrid g(nullptr);
    Fill(g);
    g.SetVisible(true);
    EXPECT_THROW(g.SetFilterActive(true), std::runtime_error);
    EXPECT_FALSE(g.FilterActive());
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.NumHiddenRows(), 0);
    // The update lock was taken and is ended.
    EXPECT_TRUE(g.locked);
    EXPECT_EQ(g.UpdateCount(), 0);
    // Once the test passes the filter goes on as usual.
    g.failRow = -1;
    // With failRow at -1 rows 2 and 4 pass and 1, 3 and 5 are hidden: three rows with the header.
    // This also shows that the failed attempt left no state that blocks a new one.
    g.SetFilterActive(true);
    EXPECT_TRUE(g.FilterActive());
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.UpdateCount(), 0);
}

TEST(Filter, AFailingProgressHandlerLeavesItOff) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    TFilterData* f = g.Filter()->Add();
    f->SetColumn(1);
    f->SetCondition("a*");
    // Five rows report in steps of 20, so the handler throws at 60, part of the way through.
    // Berry, the second row, fails "a*" and must still be visible afterwards.
    g.OnFilterProgress = [](TObject*, Smallint p) {
        if (p > 50) throw EDarAvodError("stop");
    };
    EXPECT_THROW(g.SetFilterActive(true), EDarAvodError);
    EXPECT_FALSE(g.FilterActive());
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_EQ(g.RowCount(), 6);
}

}  // namespace
