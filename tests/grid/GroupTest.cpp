// Grouping rows: layouts with and without summaries and merges, sub-groups, the group
// calculations, round trips back to the start, and the column statistics while grouped.
#include <algorithm>
#include <vector>

#include "GridTestUtil.h"

namespace {

// Row 0 is the header; column 0 is fixed. The rows stand sorted by class, then sex.
const char* const kHeader[] = {"", "이름", "반", "성별", "점수"};
// Seven rows in classes of three, one and three. The scores "abc" and "" are deliberately not
// numbers, so the calculations further down have to pass over them. Read downwards, the sexes form
// five runs: 남, 여 여, 남, 여 여, 남.
const char* const kRows[][4] = {
    {"김민수", "1반", "남", "90"}, {"이서연", "1반", "여", "80"}, {"오지민", "1반", "여", "85"},
    {"박지훈", "2반", "남", "70"}, {"최유진", "3반", "여", "60"}, {"정하늘", "3반", "여", "abc"},
    {"강예린", "3반", "남", ""},
};
// Each column has a width of its own, so a column that comes back in the wrong place shows up in a
// snapshot's widths.
const int kWidths[] = {20, 80, 45, 35, 60};

// Gives a grid of five columns and eight rows, ungrouped. Most expected row and column numbers
// below are counted from this shape, so a change here shifts them.
void Fill(ZIzeDavudaVeda& g) {
    g.SetColCount(5);
    g.SetRowCount(8);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    // With automatic sorting off, the rows keep the order of kRows and the layouts can be written
    // out exactly; equal values that don't stand together then form separate groups.
    g.SortSettings()->SetAutoSortForGrouping(false);
    for (int c = 0; c < 5; ++c) {
        g.SetCellEx(c, 0, kHeader[c]);
        g.SetColWidths(c, kWidths[c]);
    }
    // The grid counts from the header and the fixed column, the table from neither, hence the
    // minus one: cell (4, 1) gets kRows[0][3], "90".
    for (int r = 1; r < 8; ++r)
        for (int c = 1; c < 5; ++c) g.SetCellEx(c, r, kRows[r - 1][c - 1]);
}

// One line per normal row: N<span>, S or D, then the texts of columns 1 on.
std::vector<std::string> Layout(ZIzeDavudaVeda& g) {
    std::vector<std::string> lines;
    for (int r = g.TBaseGrid::FixedRows(); r < g.RowCount() - g.FixedFooters(); ++r) {
        // The span counts the header itself: 1반 with three data rows gives N4. A summary row lies
        // outside it.
        std::string line = g.IsNode(r) ? "N" + std::to_string(g.GetNodeSpan(r)) : g.IsSummary(r) ? "S" : "D";
        line += ":";
        // Column 0 is left out, so a grouped grid of four columns gives three texts and two bars,
        // and a header with only its label reads "N4:1반||".
        for (int c = 1; c < g.ColCount(); ++c) line += (c > 1 ? "|" : "") + g.GetGridCell(c, r);
        lines.push_back(line);
    }
    return lines;
}

// Everything a round trip must bring back.
struct Snapshot {
    // Rows and Cols give the shape of the flat vectors: Cells, Colors and Merged run row by row
    // over all columns, Widths has one entry per column and Spans one per row.
    int Rows, Cols, Nodes;
    std::vector<std::string> Cells;
    std::vector<int> Widths;
    std::vector<TColor> Colors;
    std::vector<bool> Merged;
    std::vector<int> Spans;
    bool operator==(const Snapshot&) const = default;
};

// Reads through TotalColCount rather than ColCount, so hidden columns are compared as well.
// GroupColumn is not recorded; tests that care about it check it beside the snapshot.
Snapshot Snap(ZIzeDavudaVeda& g) {
    Snapshot s{g.RowCount(), g.TotalColCount(), g.NodeCount(), {}, {}, {}, {}, {}};
    for (int c = 0; c < g.TotalColCount(); ++c) s.Widths.push_back(g.ColWidths(c));
    for (int r = 0; r < g.RowCount(); ++r) {
        s.Spans.push_back(g.GetNodeSpan(r));
        for (int c = 0; c < g.TotalColCount(); ++c) {
            s.Cells.push_back(g.GetGridCell(c, r));
            s.Colors.push_back(g.GetColors(c, r));
            s.Merged.push_back(g.IsMergedCell(c, r));
        }
    }
    return s;
}

// Compares part by part, so a failure names what differs, and with EXPECT, so one difference
// doesn't hide the next. Vectors of different lengths simply compare unequal.
void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.Rows, b.Rows);
    EXPECT_EQ(a.Cols, b.Cols);
    EXPECT_EQ(a.Nodes, b.Nodes);
    EXPECT_EQ(a.Cells, b.Cells);
    EXPECT_EQ(a.Widths, b.Widths);
    EXPECT_EQ(a.Colors, b.Colors);
    EXPECT_EQ(a.Merged, b.Merged);
    EXPECT_EQ(a.Spans, b.Spans);
}

// GoogleTest builds a new fixture object for each test, so each one starts with a freshly filled,
// ungrouped grid and default grouping options.
class Grouping : public ::testing::Test {
protected:
    void SetUp() override { Fill(g); }
    ZIzeDavudaVeda g{nullptr};
};

// ---- Layouts --------------------------------------------------------------------------------

struct TLayoutCase {
    const char* Name;
    int Col;
    bool Summary;
    std::vector<std::string> Lines;
};

class GroupLayout : public ::testing::TestWithParam<TLayoutCase> {};

// The summary option is set before Group, which lays out the rows. Of the five columns four
// remain, because the group column leaves the grid and its values move into the header rows.
TEST_P(GroupLayout, RowsUnderHeaders) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    g.Grouping()->SetSummary(GetParam().Summary);
    g.Group(GetParam().Col);
    EXPECT_EQ(g.GroupColumn(), GetParam().Col);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(Layout(g), GetParam().Lines);
    EXPECT_EQ(g.Row(), 1);
}

// Only neighbouring rows with equal values share a header. By class that makes three groups; by
// sex, unsorted, it makes five, with 남 heading three of them.
const TLayoutCase kLayouts[] = {
    {"ByClass", 2, false,
     {"N4:1반||", "D:김민수|남|90", "D:이서연|여|80", "D:오지민|여|85", "N2:2반||", "D:박지훈|남|70",
      "N4:3반||", "D:최유진|여|60", "D:정하늘|여|abc", "D:강예린|남|"}},
    {"ByClassWithSummaries", 2, true,
     {"N4:1반||", "D:김민수|남|90", "D:이서연|여|80", "D:오지민|여|85", "S:||", "N2:2반||",
      "D:박지훈|남|70", "S:||", "N4:3반||", "D:최유진|여|60", "D:정하늘|여|abc", "D:강예린|남|", "S:||"}},
    // Column 1's values go to column 2, which becomes column 1.
    {"ByColumnOne", 1, false,
     {"N2:김민수||", "D:1반|남|90", "N2:이서연||", "D:1반|여|80", "N2:오지민||", "D:1반|여|85",
      "N2:박지훈||", "D:2반|남|70", "N2:최유진||", "D:3반|여|60", "N2:정하늘||", "D:3반|여|abc",
      "N2:강예린||", "D:3반|남|"}},
    {"BySexUnsorted", 3, false,
     {"N2:남||", "D:김민수|1반|90", "N3:여||", "D:이서연|1반|80", "D:오지민|1반|85", "N2:남||",
      "D:박지훈|2반|70", "N3:여||", "D:최유진|3반|60", "D:정하늘|3반|abc", "N2:남||", "D:강예린|3반|"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.Name); });

// With summaries each group takes its data rows plus two: 1반 has header 1, data 2 to 4 and summary
// 5; 2반 has 6, 7 and 8; 3반 has 9, 10 to 12 and 13. A CellSpan of 2 means two further columns, so
// the merged cell covers columns 1 to 3.
TEST_F(Grouping, MergedAndColouredHeadersAndSummaries) {
    TGrouping* gr = g.Grouping();
    gr->SetSummary(true);
    gr->SetMergeHeader(true);
    gr->SetMergeSummary(true);
    gr->SetHeaderColor(clYellow);
    gr->SetHeaderTextColor(clRed);
    gr->SetSummaryColor(clBtnFace);
    g.Group(2);
    ASSERT_EQ(g.RowCount(), 1 + 3 + 3 + 7);
    for (int r : {1, 6, 9}) {
        ASSERT_TRUE(g.IsNode(r)) << r;
        // One cell from the value column to the last, over the group column's gap.
        EXPECT_EQ(g.CellSpan(1, r).X, 2) << r;
        EXPECT_EQ(g.GetColors(1, r), clYellow);
        EXPECT_EQ(g.GetFontColors(1, r), clRed);
    }
    for (int r : {5, 8, 13}) {
        ASSERT_TRUE(g.IsSummary(r)) << r;
        EXPECT_EQ(g.CellSpan(1, r).X, 2) << r;
        // System colours are stored as the colour they stand for.
        EXPECT_EQ(g.GetColors(1, r), TColor(ColorToRGB(clBtnFace)));
    }
    // Row 2 is the first data row: merging and colouring must stop at the header.
    EXPECT_FALSE(g.IsMergedCell(1, 2));
    EXPECT_EQ(g.GetColors(1, 2), clNone);
}

// Without a merge there is no single cell to carry the colours, so each cell of header row 1 from
// column 1 on must have both of them, while data row 2 keeps none.
TEST_F(Grouping, UnmergedHeadersColourTheWholeRow) {
    g.Grouping()->SetHeaderColor(clAqua);
    g.Grouping()->SetHeaderColorTo(clWhite);
    g.Group(2);
    for (int c = 1; c < g.ColCount(); ++c) {
        EXPECT_EQ(g.GetColors(c, 1), clAqua) << c;
        EXPECT_EQ(g.GetColorsTo(c, 1), clWhite) << c;
        EXPECT_EQ(g.GetColors(c, 2), clNone) << c;
    }
    EXPECT_FALSE(g.IsMergedCell(1, 1));
}

// The plain grid gives the expected texts, since a merge must not alter the layout. 이서연 moves from
// row 2 to row 3 below the new header, and her merged cell from column 3 to column 2 once the
// class column is gone; it must still reach over one further column.
TEST_F(Grouping, MergedDataCellsTakeTheRowByRowPath) {
    ZIzeDavudaVeda plain(nullptr);
    Fill(plain);
    plain.Group(2);
    g.MergeCells(3, 2, 2, 1);  // sex and score of 이서연
    const Snapshot start = Snap(g);
    g.Group(2);
    EXPECT_EQ(Layout(g), Layout(plain));
    EXPECT_EQ(g.CellSpan(2, 3).X, 1);
    g.UnGroup();
    ExpectSame(Snap(g), start);
}

// Sorting first turns the five runs of sexes into two groups. The order of names inside a group is
// not part of the promise, so names are collected by the label of their parent header and sorted
// before comparing.
TEST_F(Grouping, AutoSortBringsEqualValuesTogether) {
    g.SortSettings()->SetAutoSortForGrouping(true);
    g.Group(3);
    EXPECT_EQ(g.SortSettings()->Column(), 3);
    ASSERT_EQ(g.NodeCount(), 2);
    std::vector<std::string> male, female;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (g.IsNode(r)) continue;
        const int header = g.GetParentRow(r);
        (g.GetGridCell(1, header) == "남" ? male : female).push_back(g.GetGridCell(1, r));
    }
    std::sort(male.begin(), male.end());
    std::sort(female.begin(), female.end());
    EXPECT_EQ(male, (std::vector<std::string>{"강예린", "김민수", "박지훈"}));
    EXPECT_EQ(female, (std::vector<std::string>{"오지민", "이서연", "정하늘", "최유진"}));
}

TEST_F(Grouping, GroupingAgainUndoesTheOldGrouping) {
    g.Group(2);
    // The column counts as in the ungrouped grid.
    g.Group(3);
    // In the grouped grid column 3 would be the scores. Five headers and "반" back in column 2 show
    // that the first grouping was undone before the number was applied, so 3 meant the sexes.
    EXPECT_EQ(g.GroupColumn(), 3);
    EXPECT_EQ(g.NodeCount(), 5);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.GetGridCell(2, 0), "반");
    g.UnGroup();
    EXPECT_EQ(g.RowCount(), 8);
    for (int r = 1; r < 8; ++r)
        for (int c = 1; c < 5; ++c) EXPECT_EQ(g.GetGridCell(c, r), kRows[r - 1][c - 1]);
}

// ---- Faults: what must change nothing ------------------------------------------------------

struct TRefusal {
    const char* Name;
    // Setup runs before the snapshot and Act after it, so only what Act does can count as a
    // change. Both are plain function pointers, so the lambdas in the table must not capture
    // anything.
    void (*Setup)(ZIzeDavudaVeda&);
    void (*Act)(ZIzeDavudaVeda&);
};

class GroupRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(GroupRefusal, ChangesNothing) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    GetParam().Setup(g);
    const Snapshot before = Snap(g);
    // Kept separately because a snapshot does not hold the group column.
    const int column = g.GroupColumn();
    GetParam().Act(g);
    ExpectSame(Snap(g), before);
    EXPECT_EQ(g.GroupColumn(), column);
}

// The test calls Setup without a null check, so cases that need no preparation still have to name
// a function.
void NoSetup(ZIzeDavudaVeda&) {}
void Grouped(ZIzeDavudaVeda& g) { g.Group(2); }
// Two rows, one fixed by Fill and one a footer, leave no row that could be grouped.
void OnlyFooters(ZIzeDavudaVeda& g) {
    g.SetRowCount(2);
    g.SetFixedFooters(1);
}
// The condition matches only the three rows of 1반, so the others are filtered out when Group is
// called.
void Filtered(ZIzeDavudaVeda& g) {
    TFilterData* f = g.Filter()->Add();
    f->SetColumn(2);
    f->SetCondition("1반");
    g.SetFilterActive(true);
}

// The numbers sit at the edges of what is accepted. The ungrouped grid has columns 0 to 4, so 5 is
// the first outside; the grouped one has 0 to 3, so 3 is its last. Calculation kinds run from 1 to
// 5, hence 0 and 6. For SetGroupColumn -1 ungroups, while -2 must do nothing.
const TRefusal kRefusals[] = {
    {"GroupWithOnlyFooters", OnlyFooters, [](ZIzeDavudaVeda& g) { g.Group(2); }},
    {"GroupPastTheLastColumn", NoSetup, [](ZIzeDavudaVeda& g) { g.Group(5); }},
    {"GroupFarOutside", NoSetup, [](ZIzeDavudaVeda& g) { g.Group(1000); }},
    {"GroupNegative", NoSetup, [](ZIzeDavudaVeda& g) { g.Group(-3); }},
    {"GroupFixedColumn", NoSetup, [](ZIzeDavudaVeda& g) { g.Group(0); }},
    {"GroupWithFilteredRows", Filtered, [](ZIzeDavudaVeda& g) { g.Group(2); }},
    {"SetGroupColumnZero", NoSetup, [](ZIzeDavudaVeda& g) { g.SetGroupColumn(0); }},
    {"SetGroupColumnNegative", Grouped, [](ZIzeDavudaVeda& g) { g.SetGroupColumn(-2); }},
    {"SubGroupUngrouped", NoSetup, [](ZIzeDavudaVeda& g) { g.SubGroup(2); }},
    // The sub-group's value would stand past the last column.
    {"SubGroupLastColumn", Grouped, [](ZIzeDavudaVeda& g) { g.SubGroup(3); }},
    {"SubGroupOutside", Grouped, [](ZIzeDavudaVeda& g) { g.SubGroup(40); }},
    {"SubGroupFixedColumn", Grouped, [](ZIzeDavudaVeda& g) { g.SubGroup(0); }},
    {"SubUnGroupNeverSubGrouped", Grouped, [](ZIzeDavudaVeda& g) { g.SubUnGroup(2); }},
    {"UnGroupUngrouped", NoSetup, [](ZIzeDavudaVeda& g) { g.UnGroup(); }},
    {"CalcKindZero", Grouped, [](ZIzeDavudaVeda& g) { g.GroupCalc(3, 0); }},
    {"CalcKindSix", Grouped, [](ZIzeDavudaVeda& g) { g.GroupCalc(3, 6); }},
    {"CalcColumnOutside", Grouped, [](ZIzeDavudaVeda& g) { g.GroupCalc(9, 1); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GroupNoRows, SubGroupOnAGroupedGridWhoseRowsWentChangesNothing) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    g.Group(2);
    // Grouping gives 11 rows: the fixed one, three headers and seven data rows. Ten footers then
    // take everything below the fixed row, so SubGroup finds no normal row although column 1 would
    // otherwise do.
    g.SetFixedFooters(g.RowCount() - 1);
    const Snapshot before = Snap(g);
    g.SubGroup(1);
    ExpectSame(Snap(g), before);
}

// ---- Round trips ----------------------------------------------------------------------------

struct TTripCase {
    const char* Name;
    int Col;
    bool Summary, MergeHeader, MergeSummary;
    // Last and with a default, so only a case that changes the fixed columns has to name it.
    int FixedCols = 1;
};

class GroupRoundTrip : public ::testing::TestWithParam<TTripCase> {};

TEST_P(GroupRoundTrip, UnGroupBringsBackTheStart) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    const TTripCase& k = GetParam();
    g.SetFixedCols(k.FixedCols);
    g.Grouping()->SetSummary(k.Summary);
    g.Grouping()->SetMergeHeader(k.MergeHeader);
    g.Grouping()->SetMergeSummary(k.MergeSummary);
    g.Grouping()->SetHeaderColor(clYellow);
    g.Grouping()->SetSummaryColor(clSilver);
    // Taken after the options are set and before grouping, so the header and summary colours must
    // have left no trace once the grid is ungrouped.
    const Snapshot start = Snap(g);
    g.Group(k.Col);
    // These two checks stop the test if Group refused the column; otherwise an untouched grid
    // would pass the round trip without testing anything.
    ASSERT_EQ(g.GroupColumn(), k.Col);
    ASSERT_GT(g.NodeCount(), 0);
    // Writes results into the grouped rows, which must vanish with them and not end up in a data
    // cell.
    g.GroupSum(2);
    g.UnGroup();
    EXPECT_EQ(g.GroupColumn(), -1);
    ExpectSame(Snap(g), start);
}

const TTripCase kTrips[] = {
    {"Plain", 2, false, false, false},
    {"Summaries", 2, true, false, false},
    {"MergedHeaders", 2, false, true, false},
    {"MergedEverything", 2, true, true, true},
    {"ColumnOne", 1, true, true, true},
    {"LastColumn", 4, true, false, true},
    // Without fixed columns column 0 can be grouped, and ungrouped.
    {"ColumnZero", 0, true, true, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupRoundTrip, ::testing::ValuesIn(kTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Grouping, SetGroupColumnGroupsAndMinusOneUngroups) {
    const Snapshot start = Snap(g);
    g.SetGroupColumn(2);
    EXPECT_EQ(g.GroupColumn(), 2);
    g.SetGroupColumn(-1);
    EXPECT_EQ(g.GroupColumn(), -1);
    ExpectSame(Snap(g), start);
}

// ---- Sub-groups -----------------------------------------------------------------------------

TEST_F(Grouping, SubGroupSplitsEachGroup) {
    // The second 2 counts in the grouped grid, where column 2 holds the sexes. That column stays
    // but is emptied, and its value stands one column further right in the sub-group header. A
    // main header's span now includes the sub-headers: 1반 is itself, two sub-headers and three
    // data rows, so N6.
    g.Group(2);
    g.SubGroup(2);
    EXPECT_EQ(g.GroupColumn(), 2);
    const std::vector<std::string> expected = {
        "N6:1반||", "N2:||남", "D:김민수||90", "N3:||여", "D:이서연||80", "D:오지민||85",
        "N3:2반||", "N2:||남", "D:박지훈||70",
        "N6:3반||", "N3:||여", "D:최유진||60", "D:정하늘||abc", "N2:||남", "D:강예린||"};
    EXPECT_EQ(Layout(g), expected);
    EXPECT_EQ(g.GetNodeLevel(1), 1);
    EXPECT_EQ(g.GetNodeLevel(2), 2);
    // The last row forms its own sub-group.
    EXPECT_TRUE(g.IsNode(14));
}

// Each group keeps one summary, after its last sub-group and outside every span: the header in row
// 1 with span 6 has its summary in row 7.
TEST_F(Grouping, SubGroupKeepsTheSummaries) {
    g.Grouping()->SetSummary(true);
    g.Group(2);
    g.SubGroup(2);
    const std::vector<std::string> expected = {
        "N6:1반||", "N2:||남", "D:김민수||90", "N3:||여", "D:이서연||80", "D:오지민||85", "S:||",
        "N3:2반||", "N2:||남", "D:박지훈||70", "S:||",
        "N6:3반||", "N3:||여", "D:최유진||60", "D:정하늘||abc", "N2:||남", "D:강예린||", "S:||"};
    EXPECT_EQ(Layout(g), expected);
}

struct TSubTripCase {
    const char* Name;
    bool Summary, MergeHeader;
    bool Fold;
};

class SubGroupRoundTrip : public ::testing::TestWithParam<TSubTripCase> {};

TEST_P(SubGroupRoundTrip, SubUnGroupBringsBackTheGroups) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    g.Grouping()->SetSummary(GetParam().Summary);
    g.Grouping()->SetMergeHeader(GetParam().MergeHeader);
    g.Grouping()->SetHeaderColor(clYellow);
    g.Group(2);
    // Summing before the snapshot puts values into the header or summary rows, and these must
    // survive the splitting and joining too.
    g.GroupSum(3);
    const Snapshot grouped = Snap(g);
    // A folded group is split too.
    if (GetParam().Fold) g.ContractNode(1);
    // The snapshot was taken unfolded, so in the folded case the group must be open again at the
    // end. The eight headers are the three classes and the five runs of sexes within them.
    g.SubGroup(2);
    EXPECT_EQ(g.NodeCount(), 3 + 5);
    g.SubUnGroup(2);
    EXPECT_EQ(g.GroupColumn(), 2);
    ExpectSame(Snap(g), grouped);
}

// UnGroup is called with the sub-groups still in place, and in one case with everything folded, so
// it has to remove both levels and bring back the hidden rows by itself.
TEST_P(SubGroupRoundTrip, UnGroupAfterSubGroupBringsBackTheStart) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    g.Grouping()->SetSummary(GetParam().Summary);
    g.Grouping()->SetMergeHeader(GetParam().MergeHeader);
    const Snapshot start = Snap(g);
    g.Group(2);
    g.SubGroup(1);
    if (GetParam().Fold) g.ContractAll();
    // The main group's column comes back with its own width and header, not the sub-group's.
    g.UnGroup();
    EXPECT_EQ(g.GroupColumn(), -1);
    ExpectSame(Snap(g), start);
    EXPECT_EQ(g.ColWidths(2), 45);
    EXPECT_EQ(g.GetGridCell(2, 0), "반");
}

const TSubTripCase kSubTrips[] = {
    {"Plain", false, false, false},
    {"Summaries", true, false, false},
    {"MergedHeaders", true, true, false},
    {"Folded", true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SubGroupRoundTrip, ::testing::ValuesIn(kSubTrips),
                         [](const auto& info) { return std::string(info.param.Name); });

// GroupColumn gives the column of the latest level still in place: 1 after the second SubGroup,
// unchanged when the level of column 2 goes, and 2, the main group's, when none is left.
// SubUnGroup takes the same number its SubGroup was given.
TEST_F(Grouping, TwoSubGroupLevelsUndoInAnyOrder) {
    g.Group(2);
    const Snapshot grouped = Snap(g);
    g.SubGroup(2);
    g.SubGroup(1);
    EXPECT_EQ(g.GroupColumn(), 1);
    // The outer level first: the inner headers stay and keep their rows.
    g.SubUnGroup(2);
    EXPECT_EQ(g.GroupColumn(), 1);
    g.SubUnGroup(1);
    EXPECT_EQ(g.GroupColumn(), 2);
    ExpectSame(Snap(g), grouped);
}

// ---- Calculations ---------------------------------------------------------------------------

struct TCalcCase {
    const char* Name;
    int Kind;
    bool Summary;
    std::vector<std::string> Values;  // per group: 1반, 2반, 3반
};

class GroupCalc : public ::testing::TestWithParam<TCalcCase> {};

// GroupCalc returns the row count here. Results are read from the header row, or with summaries
// from the row at header plus span: header 1 with span 4 has its summary in row 5.
TEST_P(GroupCalc, WritesOneValuePerGroup) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    g.Grouping()->SetSummary(GetParam().Summary);
    g.Group(2);
    const int rows = g.RowCount();
    EXPECT_EQ(g.GroupCalc(3, GetParam().Kind), rows);
    std::vector<std::string> values;
    for (int r = 1; r < g.RowCount(); ++r)
        if (g.IsNode(r)) values.push_back(g.GetGridCell(3, GetParam().Summary ? r + g.GetNodeSpan(r) : r));
    EXPECT_EQ(values, GetParam().Values);
    // The data rows keep their values.
    EXPECT_EQ(g.GetGridCell(3, 2), "90");
}

// In 1반, 90 + 80 + 85 = 255 and 255 / 3 = 85. In 3반 only 60 is a number: the average is 60 / 3 =
// 20, yet the minimum stays 60, so "abc" and "" are not taken as zeros there. Count takes all
// three rows.
const TCalcCase kCalcs[] = {
    {"Sum", 1, false, {"255.00", "70.00", "60.00"}},
    // The average divides by the data rows, the non-numeric and empty ones included.
    {"Average", 2, false, {"85.00", "70.00", "20.00"}},
    {"Minimum", 3, false, {"80.00", "70.00", "60.00"}},
    {"Maximum", 4, false, {"90.00", "70.00", "60.00"}},
    {"Count", 5, false, {"3.00", "1.00", "3.00"}},
    {"SumIntoSummaries", 1, true, {"255.00", "70.00", "60.00"}},
    {"AverageIntoSummaries", 2, true, {"85.00", "70.00", "20.00"}},
    {"MinimumIntoSummaries", 3, true, {"80.00", "70.00", "60.00"}},
    {"MaximumIntoSummaries", 4, true, {"90.00", "70.00", "60.00"}},
    {"CountIntoSummaries", 5, true, {"3.00", "1.00", "3.00"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupCalc, ::testing::ValuesIn(kCalcs),
                         [](const auto& info) { return std::string(info.param.Name); });

// A merged header is one cell holding the label, so a sum for column 3 must not replace it. The
// headers stand in rows 1 and 5, as there are no summaries.
TEST_F(Grouping, MergedHeadersKeepTheirLabels) {
    g.Grouping()->SetMergeHeader(true);
    g.Group(2);
    g.GroupSum(3);
    EXPECT_EQ(g.GetGridCell(1, 1), "1반");
    EXPECT_EQ(g.GetGridCell(1, 5), "2반");
    // Without the merge the header takes the value beside its label.
    g.Grouping()->SetMergeHeader(false);
    // The changed option is applied by grouping anew, which first undoes the merged layout.
    g.Group(2);
    g.GroupSum(3);
    EXPECT_EQ(g.GetGridCell(1, 1), "1반");
    EXPECT_EQ(g.GetGridCell(3, 1), "255.00");
}

// All five write into the same summary cell, row 5 of column 3, so each expected value also shows
// that the previous result was overwritten.
TEST_F(Grouping, HelpersRunTheirKinds) {
    g.Grouping()->SetSummary(true);
    g.Group(2);
    g.GroupSum(3);
    EXPECT_EQ(g.GetGridCell(3, 5), "255.00");
    g.GroupAvg(3);
    EXPECT_EQ(g.GetGridCell(3, 5), "85.00");
    g.GroupMin(3);
    EXPECT_EQ(g.GetGridCell(3, 5), "80.00");
    g.GroupMax(3);
    EXPECT_EQ(g.GetGridCell(3, 5), "90.00");
    g.GroupCount(3);
    EXPECT_EQ(g.GetGridCell(3, 5), "3.00");
    // The header keeps its own cell.
    EXPECT_EQ(g.GetGridCell(3, 1), "");
}

TEST_F(Grouping, AGroupWithoutDataRowsAveragesToZero) {
    g.Group(2);
    ASSERT_EQ(g.GetGridCell(1, 5), "2반");
    g.RemoveChildRow(6);  // 박지훈, the only row of 2반
    // A span of 1 is the header alone. The average would otherwise divide by zero data rows, and
    // minimum and maximum would have nothing to compare; all five kinds must give 0.00.
    ASSERT_EQ(g.GetNodeSpan(5), 1);
    for (int kind = 1; kind <= 5; ++kind) {
        g.GroupCalc(3, kind);
        EXPECT_EQ(g.GetGridCell(3, 5), "0.00") << kind;
    }
    g.GroupAvg(3);
    EXPECT_EQ(g.GetGridCell(3, 1), "85.00");
}

// Dividing by the count of five would give 51, so 85.00 shows that the average leaves the
// sub-headers out. They add nothing to the sum or the maximum either.
TEST_F(Grouping, SubGroupedGroupsCountHeadersButAverageData) {
    g.Group(2);
    g.SubGroup(2);
    g.GroupCount(3);
    EXPECT_EQ(g.GetGridCell(3, 1), "5.00");  // three rows and two sub-group headers
    g.GroupAvg(3);
    EXPECT_EQ(g.GetGridCell(3, 1), "85.00");
    g.GroupSum(3);
    EXPECT_EQ(g.GetGridCell(3, 1), "255.00");
    g.GroupMax(3);
    EXPECT_EQ(g.GetGridCell(3, 1), "90.00");
}

TEST_F(Grouping, FoldedGroupsAreCalculatedAndStayFolded) {
    g.Group(2);
    g.ContractNode(1);
    // ContractNode takes the row as counted with everything unfolded: 3반 is still 7 here, although
    // folding 1반 has moved it up to row 4. GetNodeState and GetGridCell below use the visible
    // rows, where the headers are 1, 2 and 4, and a true state means folded.
    g.ContractNode(7);
    ASSERT_EQ(g.RowCount(), 5);
    g.GroupSum(3);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_TRUE(g.GetNodeState(1));
    EXPECT_FALSE(g.GetNodeState(2));
    EXPECT_TRUE(g.GetNodeState(4));
    EXPECT_EQ(g.GetGridCell(3, 1), "255.00");
    EXPECT_EQ(g.GetGridCell(3, 2), "70.00");
    EXPECT_EQ(g.GetGridCell(3, 4), "60.00");
}

// ---- Column statistics while grouped --------------------------------------------------------

struct TStatCase {
    const char* Name;
    bool Group, Summary;
    // Expected results over all rows below the header row, for the score column.
    double Sum, Avg, Min, Max;
};

class GroupedStatistics : public ::testing::TestWithParam<TStatCase> {};

// Grouping takes the class column away, so the scores move from column 4 to 3. With summaries the
// sums stand in the summary rows and 1000 in the headers; without them 1000 replaces the sums.
// Neither may reach the statistics.
TEST_P(GroupedStatistics, NodeAndSummaryRowsHoldNoData) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g);
    g.SortSettings()->SetAutoSortForGrouping(false);
    int col = 4;
    if (GetParam().Group) {
        g.Grouping()->SetSummary(GetParam().Summary);
        g.Group(2);
        col = 3;
        // Values in the header and summary rows must not count.
        g.GroupSum(col);
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.IsNode(r)) g.SetCellEx(col, r, "1000");
    } else {
        // Node rows of an ungrouped grid are rows like any other.
        g.AddNode(1, 3);
        g.SetCellEx(col, 1, "1000");
    }
    const int last = g.RowCount() - 1;
    EXPECT_DOUBLE_EQ(g.ColumnSum(col, 1, last), GetParam().Sum);
    EXPECT_DOUBLE_EQ(g.ColumnAvg(col, 1, last), GetParam().Avg);
    EXPECT_DOUBLE_EQ(g.ColumnMin(col, 1, last), GetParam().Min);
    EXPECT_DOUBLE_EQ(g.ColumnMax(col, 1, last), GetParam().Max);
}

// Grouped, the scores give 90 + 80 + 85 + 70 + 60 = 385. Header and summary rows add nothing to
// the sum but still count in the divisor, so 385 / 10 = 38.5, and 13 rows with summaries. The
// minimum of 60 shows that cells without a number are not read as 0.
const TStatCase kStats[] = {
    // 1000 replaces 90 in row 1.
    {"Ungrouped", false, false, 1000 + 80 + 85 + 70 + 60, (1000 + 80 + 85 + 70 + 60) / 7.0, 60, 1000},
    // The average divides by every row of the range: 10 rows.
    {"Grouped", true, false, 385, 38.5, 60, 90},
    {"GroupedWithSummaries", true, true, 385, 385 / 13.0, 60, 90},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupedStatistics, ::testing::ValuesIn(kStats),
                         [](const auto& info) { return std::string(info.param.Name); });

// A merged cell counts in the column and row where it starts. Column 1 therefore skips row 2 and
// column 2 skips row 3, leaving three values each. Row 3 alone has nothing of its own in column 2,
// so the maximum there is 0, not the 7 stored before the merge.
TEST(ColumnStatistics, MergedCellsCountOnce) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(5);
    for (int r = 1; r < 5; ++r) {
        g.SetCellEx(1, r, "5");
        g.SetCellEx(2, r, "7");
    }
    g.MergeCells(1, 1, 1, 2);  // rows 1 and 2 of column 1: one cell
    g.MergeCells(1, 3, 2, 1);  // columns 1 and 2 of row 3: one cell
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 1, 4), 5 + 5 + 5);
    EXPECT_DOUBLE_EQ(g.ColumnSum(2, 1, 4), 7 + 7 + 7);
    EXPECT_DOUBLE_EQ(g.ColumnMax(2, 3, 3), 0);
}

}  // namespace
