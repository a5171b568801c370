// Finding cells: the four scan orders, restrictions, starts inside and outside the grid, no
// wrap-round, the match options of one cell (byte and wide), the hooks, FindFirst/FindNext
// and the incremental row lookup.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "grid/DarAvod.h"
#include "platform/rtl/Cp949.h"

namespace {

// With no options a scan runs down one column and then goes to the next; fnDirectionLeftRight
// makes it run along the rows.
constexpr TFindParameters kColWise{};
constexpr TFindParameters kRowWise{fnDirectionLeftRight};


// 5 x 5 with one fixed row and column; "x" in the normal cells (3,1), (1,3), (2,4) and in
// the fixed cells (2,0) and (0,2); every other cell reads "y" but (2,2), which is empty.
class Scan : public ::testing::Test {
protected:
    // The fixed row and column are the grid's defaults; nothing here sets them. Filling with "y"
    // first leaves no cell empty, so the cell cleared at the end is the single hit for a search
    // for empty cells.
    void SetUp() override {
        g = new ZIzeDavudaVeda(nullptr);
        g->SetColCount(5);
        g->SetRowCount(5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) g->SetCellEx(c, r, "y");
        for (TPoint p : {TPoint{3, 1}, TPoint{1, 3}, TPoint{2, 4}, TPoint{2, 0}, TPoint{0, 2}})
            g->SetCellEx(p.X, p.Y, "x");
        g->SetCellEx(2, 2, "");
    }
    // The fixture owns the grid. It is made anew for each test, so options and cell changes don't
    // carry over.
    void TearDown() override { delete g; }
    ZIzeDavudaVeda* g = nullptr;
};

// In start and expected, X is the column and Y the row. An expected (-1,-1) means not found; as a
// start the same value means the beginning of the scan, or its end when going backward.
struct ScanCase {
    const char* name;
    TPoint start;
    TFindParameters params;
    TPoint expected;
};

// Scan derives from the plain Test class, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class ScanOrders : public Scan, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanOrders, FindTheNextCellInScanOrderWithoutWrapping) {
    const ScanCase& k = GetParam();
    const TPoint p = g->Find(k.start, "x", k.params);
    EXPECT_TRUE(p == k.expected) << k.name << ": got " << p.X << "," << p.Y;
}

// Adds to the given options instead of replacing them, so Back(kRowWise) still runs along the
// rows.
constexpr TFindParameters Back(TFindParameters p) { return p + TFindParameters{fnBackward}; }

// The three normal matches come in the order (1,3), (2,4), (3,1) down the columns and (3,1),
// (1,3), (2,4) along the rows; backward reverses each list. The expected cell is the list's next
// entry after the start. With fixed cells included the lists begin earlier: (0,2) in column 0, or
// (2,0) in row 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanOrders,
    ::testing::Values(
        // From (-1,-1) the first cell in scan order is examined itself.
        ScanCase{"columns, from the top", {-1, -1}, kColWise, {1, 3}},
        ScanCase{"rows, from the top", {-1, -1}, kRowWise, {3, 1}},
        ScanCase{"columns backward, from the end", {-1, -1}, Back(kColWise), {3, 1}},
        ScanCase{"rows backward, from the end", {-1, -1}, Back(kRowWise), {2, 4}},
        // Any other start is stepped over.
        ScanCase{"columns, after a match", {1, 3}, kColWise, {2, 4}},
        ScanCase{"columns, at a column's end", {2, 4}, kColWise, {3, 1}},
        ScanCase{"columns, nothing after", {3, 1}, kColWise, {-1, -1}},
        ScanCase{"rows, after a match", {3, 1}, kRowWise, {1, 3}},
        ScanCase{"rows, nothing after", {2, 4}, kRowWise, {-1, -1}},
        ScanCase{"rows backward, after a match", {2, 4}, Back(kRowWise), {1, 3}},
        ScanCase{"rows backward, nothing before", {3, 1}, Back(kRowWise), {-1, -1}},
        ScanCase{"columns backward, after a match", {3, 1}, Back(kColWise), {2, 4}},
        ScanCase{"columns backward, nothing before", {1, 3}, Back(kColWise), {-1, -1}},
        // No wrap-round from either end.
        ScanCase{"columns, from the last cell", {4, 4}, kColWise, {-1, -1}},
        ScanCase{"rows, from the last cell", {4, 4}, kRowWise, {-1, -1}},
        ScanCase{"rows backward, from the first cell", {1, 1}, Back(kRowWise), {-1, -1}},
        ScanCase{"columns backward, from the first cell", {1, 1}, Back(kColWise), {-1, -1}},
        // A start in the fixed cells, before the normal ones, goes on at the first normal cell.
        ScanCase{"columns, from the corner", {0, 0}, kColWise, {1, 3}},
        ScanCase{"rows, from the corner", {0, 0}, kRowWise, {3, 1}},
        ScanCase{"rows, from a fixed row", {3, 0}, kRowWise, {3, 1}},
        // Fixed cells take part only when asked for.
        ScanCase{"columns, fixed included", {-1, -1}, kColWise + TFindParameters{fnIncludeFixed}, {0, 2}},
        ScanCase{"rows, fixed included", {-1, -1}, kRowWise + TFindParameters{fnIncludeFixed}, {2, 0}},
        // Starts outside the grid find nothing (and read nothing outside it).
        ScanCase{"far right", {50, 2}, kColWise, {-1, -1}},
        ScanCase{"far down", {2, 50}, kRowWise, {-1, -1}},
        ScanCase{"negative", {-5, -5}, kColWise, {-1, -1}},
        ScanCase{"half negative", {2, -1}, kRowWise, {-1, -1}},
        ScanCase{"largest", {INT_MAX, INT_MAX}, kRowWise, {-1, -1}},
        ScanCase{"smallest backward", {INT_MIN, INT_MIN}, Back(kColWise), {-1, -1}}),
    [](const auto& info) {
        // A test name may hold just letters, digits and underscores, so "rows, from the top"
        // becomes "rows__from_the_top". Two case names that differ in punctuation alone would
        // collide.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// curCol and curRow place the current cell, presetCol and presetRow the preset ones. All four are
// set in every case, and the options in params decide which of them counts.
struct RestrictCase {
    const char* name;
    TFindParameters params;
    int curCol, curRow, presetCol, presetRow;
    TPoint start;
    TPoint expected;
};

class Restrictions : public Scan, public ::testing::WithParamInterface<RestrictCase> {};

TEST_P(Restrictions, FixTheRowOrColumn) {
    const RestrictCase& k = GetParam();
    // The current cell and the presets must be in place before Find, which reads them as the
    // restriction.
    g->SetCol(k.curCol);
    g->SetRow(k.curRow);
    g->SetFindPresetCol(k.presetCol);
    g->SetFindPresetRow(k.presetRow);
    const TPoint p = g->Find(k.start, "x", k.params);
    EXPECT_TRUE(p == k.expected) << k.name << ": got " << p.X << "," << p.Y;
}

// In "current row replaces the start row" the start (0,1) becomes (0,3) because row 3 is current;
// that is a fixed cell, so the scan goes on at (1,3), a match. "Current column backward" begins at
// (1,4) and steps to (1,3). Preset row 0 finds (2,0) without fnIncludeFixed: naming a fixed row is
// enough. Preset row 5 is the first index past five rows and finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Restrictions,
    ::testing::Values(
        RestrictCase{"current row, across", {fnFindInCurrentRow, fnDirectionLeftRight}, 1, 4, 0, 0, {-1, -1}, {2, 4}},
        RestrictCase{"current row, down the columns", {fnFindInCurrentRow}, 1, 4, 0, 0, {-1, -1}, {2, 4}},
        RestrictCase{"current row, after its match", {fnFindInCurrentRow}, 1, 4, 0, 0, {2, 4}, {-1, -1}},
        RestrictCase{"current row replaces the start row", {fnFindInCurrentRow}, 1, 3, 0, 0, {0, 1}, {1, 3}},
        RestrictCase{"current column", {fnFindInCurrentCol}, 3, 2, 0, 0, {-1, -1}, {3, 1}},
        RestrictCase{"current column, after its match", {fnFindInCurrentCol}, 3, 2, 0, 0, {3, 1}, {-1, -1}},
        RestrictCase{"current column backward", {fnFindInCurrentCol, fnBackward}, 1, 1, 0, 0, {-1, -1}, {1, 3}},
        RestrictCase{"preset column", {fnFindInPresetCol}, 3, 1, 2, 0, {-1, -1}, {2, 4}},
        RestrictCase{"preset row 0 is the fixed row", {fnFindInPresetRow}, 1, 1, 0, 0, {-1, -1}, {2, 0}},
        RestrictCase{"preset row", {fnFindInPresetRow, fnDirectionLeftRight}, 1, 1, 0, 3, {-1, -1}, {1, 3}},
        RestrictCase{"preset column past the grid", {fnFindInPresetCol}, 1, 1, 99, 0, {-1, -1}, {-1, -1}},
        RestrictCase{"preset column negative", {fnFindInPresetCol}, 1, 1, -1, 0, {-1, -1}, {-1, -1}},
        RestrictCase{"preset row past the grid", {fnFindInPresetRow}, 1, 1, 0, 5, {-1, -1}, {-1, -1}},
        RestrictCase{"preset row negative", {fnFindInPresetRow}, 1, 1, 0, -3, {-1, -1}, {-1, -1}}),
    [](const auto& info) {
        // Same conversion as for the scan cases: the names must still differ once their
        // punctuation and spaces have become underscores.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// With a footer and a fixed right column the normal cells shrink to columns 1 to 3 and rows 1 to
// 3, so (2,4) and the new "x" in (4,1) drop out of a plain search.
TEST_F(Scan, FixedFootersAndRightColumnsAreLeftOutUnlessFixedCellsAre) {
    g->SetFixedFooters(1);
    g->SetFixedRightCols(1);
    g->SetCellEx(4, 1, "x");
    // Row 4 and column 4 are fixed now: backward from the end starts at (3,3).
    EXPECT_TRUE(g->Find({-1, -1}, "x", Back(kRowWise)) == (TPoint{1, 3}));
    // From (3,1) the normal part of row 1 is used up, row 2 has no match, and row 3 starts with
    // one. With fixed cells included, the very next cell, (4,1), is the match.
    EXPECT_TRUE(g->Find({3, 1}, "x", kRowWise) == (TPoint{1, 3}));
    EXPECT_TRUE(g->Find({3, 1}, "x", kRowWise + TFindParameters{fnIncludeFixed}) == (TPoint{4, 1}));
    // From a fixed right cell the next row is scanned from its first cell, not skipped.
    EXPECT_TRUE(g->Find({4, 2}, "x", kRowWise) == (TPoint{1, 3}));
    // (2,4) is now in the footer, below the last normal row, so column 2 counts as finished and
    // the scan goes on at the top of column 3.
    EXPECT_TRUE(g->Find({2, 4}, "x", kColWise) == (TPoint{3, 1}));
    // A start in the fixed corner outside the bounds both ways starts again at the first cell.
    EXPECT_TRUE(g->Find({4, 4}, "x", kColWise) == (TPoint{1, 3}));
}

// The search text is two quote characters, not an empty string; an empty string matches nothing,
// as the table for one cell shows. After (2,2) is filled no empty cell is left, fixed cells
// included or not.
TEST_F(Scan, TwoDoubleQuotesFindTheFirstEmptyCell) {
    EXPECT_TRUE(g->Find({-1, -1}, "\"\"", kRowWise) == (TPoint{2, 2}));
    g->SetCellEx(2, 2, "z");
    EXPECT_TRUE(g->Find({-1, -1}, "\"\"", kRowWise) == (TPoint{-1, -1}));
}

// FindNext takes no arguments: it goes on from the last hit with the text and options given to
// FindFirst. The fourth result is the miss (-1,-1), and the fifth is the first match again.
TEST_F(Scan, FindFirstAndFindNextWalkOnAndStartAgainAfterAMiss) {
    std::vector<TPoint> seen{g->FindFirst("x", kColWise)};
    for (int i = 0; i < 4; ++i) seen.push_back(g->FindNext());
    const std::vector<TPoint> expected{{1, 3}, {2, 4}, {3, 1}, {-1, -1}, {1, 3}};
    // ASSERT rather than EXPECT, because the loop below indexes both lists by the same number.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i] == expected[i]) << i << ": " << seen[i].X << "," << seen[i].Y;
}

TEST_F(Scan, AutoGotoMakesTheFoundCellCurrent) {
    g->SetCol(1);
    g->SetRow(1);
    EXPECT_TRUE(g->Find({-1, -1}, "x", kColWise) == (TPoint{1, 3}));
    EXPECT_EQ(g->Row(), 1);  // without fnAutoGoto nothing moves
    // Along the rows the first match is (3,1), so the column moves from 1 to 3 while the row was
    // already right.
    g->Find({-1, -1}, "x", {fnAutoGoto, fnDirectionLeftRight});
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 1);
}

// Without fnIncludeHiddenColumns the result is a display column; with it, a real one. Callers must
// know which option they used before they index with the result.
TEST_F(Scan, HiddenColumnsAreSearchedOnlyWhenAskedAndThenByRealIndex) {
    g->SetCellEx(1, 3, "y");  // leaves (3,1) and (2,4)
    // Hiding column 3 takes the match (3,1) out of the plain search. What remains is (2,4), whose
    // column lies before the hidden one and so keeps its number.
    g->HideColumn(3);
    // Display column 3 is real column 4 now.
    EXPECT_TRUE(g->Find({-1, -1}, "x", kRowWise) == (TPoint{2, 4}));
    // The current cell is put on row 2 so that the move to row 1 can be seen. The column must stay
    // at 1: going to display column 3 would select real column 4, which isn't the match.
    g->SetCol(1);
    g->SetRow(2);
    const TPoint p = g->Find({-1, -1}, "x", {fnDirectionLeftRight, fnIncludeHiddenColumns, fnAutoGoto});
    EXPECT_TRUE(p == (TPoint{3, 1})) << p.X << "," << p.Y;
    // The hidden column has no place to go to: only the row follows.
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 1);
}

// With no fixed rows the single row can be searched. SetFixedRowAlways then raises the fixed rows
// to the row count, and from there even fnIncludeFixed finds nothing.
TEST(FindEmpty, AGridOfFixedCellsOnlyFindsNothing) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetFixedRows(0);
    g.SetRowCount(1);
    g.SetCellEx(1, 0, "x");
    EXPECT_TRUE(g.Find({-1, -1}, "x", {fnIncludeFixed}) == (TPoint{1, 0}));
    // The one row counts as fixed now.
    g.SetFixedRowAlways(true);
    ASSERT_EQ(g.FixedRows(), g.RowCount());
    EXPECT_TRUE(g.Find({-1, -1}, "x", {fnIncludeFixed}) == (TPoint{-1, -1}));
}

// ---- One cell ----------------------------------------------------------------------------------

struct MatchCase {
    // The same struct serves the byte and the wide tests; the wide one converts text before
    // searching.
    const char* cell;
    const char* text;
    TFindParameters params;
    bool matches;
};

class CellMatch : public ::testing::TestWithParam<MatchCase> {};

// In a grid of two by two with its fixed row and column, (1,1) is the only normal cell, so a hit
// there means that the cell matched and (-1,-1) that it didn't.
TEST_P(CellMatch, ByteText) {
    const MatchCase& k = GetParam();
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetCellEx(1, 1, k.cell);
    const TPoint p = g.Find({-1, -1}, k.text, k.params);
    EXPECT_EQ(p.X == 1 && p.Y == 1, k.matches) << "cell '" << k.cell << "', text '" << k.text << "'";
    // MatchCell is given no text or options, so it must judge by those that the Find above left in
    // the grid. This is why Find comes first.
    EXPECT_EQ(g.MatchCell(1, 1, false), k.matches);
    // Cells outside the grid never match.
    EXPECT_FALSE(g.MatchCell(2, 1, false));
    EXPECT_FALSE(g.MatchCell(1, -1, false));
}

// With fnMatchRegular the text is a mask for the whole cell: "a*" takes "abc" but "ab" doesn't,
// and "b*" fails because the cell doesn't begin with b. The tag case works by removal:
// "<b>ab</b>c" has a tag between b and c, so "abc" is found after the tags are stripped.
// fnMatchFull then compares the stripped text as well.
INSTANTIATE_TEST_SUITE_P(
    Table, CellMatch,
    ::testing::Values(
        MatchCase{"abc", "ab", {}, true}, MatchCase{"cab", "ab", {}, true},
        MatchCase{"abc", "ab", {fnMatchStart}, true}, MatchCase{"cab", "ab", {fnMatchStart}, false},
        MatchCase{"ab", "ab", {fnMatchFull}, true}, MatchCase{"abc", "ab", {fnMatchFull}, false},
        MatchCase{"AB", "ab", {fnMatchFull}, true}, MatchCase{"AB", "ab", {fnMatchFull, fnMatchCase}, false},
        MatchCase{"ABC", "b", {}, true}, MatchCase{"ABC", "b", {fnMatchCase}, false},
        MatchCase{"abc", "", {}, false},
        // Whole characters: 갂 is 81 41, its trailing byte an 'A'; 갵 is 81 61 ('a').
        MatchCase{"갂", "a", {}, false}, MatchCase{"갂", "A", {fnMatchCase}, false},
        MatchCase{"갵", "a", {fnMatchCase}, false}, MatchCase{"갂a", "a", {}, true},
        MatchCase{"갂", "갂", {fnMatchFull}, true}, MatchCase{"학생김철수", "김", {}, true},
        MatchCase{"학생", "김", {}, false}, MatchCase{"김철수", "김", {fnMatchStart}, true},
        MatchCase{"<b>ab</b>c", "abc", {}, false}, MatchCase{"<b>ab</b>c", "abc", {fnIgnoreHTMLTags}, true},
        MatchCase{"<b>ab</b>", "ab", {fnIgnoreHTMLTags, fnMatchFull}, true},
        MatchCase{"", "\"\"", {}, true}, MatchCase{"a", "\"\"", {}, false},
        MatchCase{"<b></b>", "\"\"", {fnIgnoreHTMLTags}, true},
        MatchCase{"abc", "a*", {fnMatchRegular}, true}, MatchCase{"abc", "b*", {fnMatchRegular}, false},
        MatchCase{"Abc", "a*", {fnMatchRegular}, true},
        MatchCase{"Abc", "a*", {fnMatchRegular, fnMatchCase}, false},
        MatchCase{"abc", "ab", {fnMatchRegular}, false}));

class WideCellMatch : public ::testing::TestWithParam<MatchCase> {};

// Runs a choice of the byte cases through FindWide, which must give the same answers. The cell
// itself is still written as byte text.
TEST_P(WideCellMatch, WideText) {
    const MatchCase& k = GetParam();
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetCellEx(1, 1, k.cell);
    const TPoint p = g.FindWide({-1, -1}, cp949::ToWide(k.text), k.params);
    EXPECT_EQ(p.X == 1 && p.Y == 1, k.matches) << "cell '" << k.cell << "', text '" << k.text << "'";
}

// The tag and filter options read the byte text, as Find does.
INSTANTIATE_TEST_SUITE_P(
    Table, WideCellMatch,
    ::testing::Values(MatchCase{"abc", "B", {}, true}, MatchCase{"abc", "B", {fnMatchCase}, false},
                      MatchCase{"cab", "ab", {fnMatchStart}, false}, MatchCase{"갂", "a", {}, false},
                      MatchCase{"학생김철수", "김", {}, true}, MatchCase{"", "\"\"", {}, true},
                      MatchCase{"<b>ab</b>c", "abc", {}, false},
                      MatchCase{"<b>ab</b>c", "abc", {fnIgnoreHTMLTags}, true},
                      MatchCase{"abc", "a*", {fnMatchRegular}, true},
                      MatchCase{"abc", "b*", {fnMatchRegular}, false}));

// Row 1 holds a plain word that must not match, so the hit has to come from row 2. The search text
// is the lower-case form: it matches when case is ignored, which needs upper-casing of wide
// characters, and fails under fnMatchCase.
TEST(WideFind, UpperCasesLettersBeyondTheCodePage) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(3);
    g.SetWideCells(1, 1, u"alpha");
    g.SetWideCells(1, 2, u"\u00C9T\u00C9");  // CP949 has no e-acute: the cell is stored wide
    const WideString lower = u"\u00E9t\u00E9";
    EXPECT_TRUE(g.FindWide({-1, -1}, lower, {}) == (TPoint{1, 2}));
    EXPECT_TRUE(g.FindWide({-1, -1}, lower, {fnMatchCase}) == (TPoint{-1, -1}));
}

// ---- The hooks ---------------------------------------------------------------------------------

class HookGrid : public ZIzeDavudaVeda {
public:
    // Records the notifications in order, with the state and row of each, so that a whole sequence
    // can be compared at once.
    HookGrid() : ZIzeDavudaVeda(nullptr) {}
    void ExportNotification(TGridExportState State, int ARow) override { calls.push_back({State, ARow}); }
    std::vector<std::pair<TGridExportState, int>> calls;
};

// A new-row notice is sent for each cell examined, not for each row: along row 1 the cells (1,1)
// and (2,1) report row 1 twice. A search that ends on a hit closes with esExportFail, one that
// runs to the end with esExportDone.
TEST(FindHooks, FindBracketsItsCellsFindWideReportsOnlyTheCells) {
    HookGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCellEx(2, 1, "x");
    using C = std::vector<std::pair<TGridExportState, int>>;
    g.Find({-1, -1}, "x", kRowWise);
    EXPECT_EQ(g.calls, (C{{esExportStart, -1}, {esExportNewRow, 1}, {esExportNewRow, 1}, {esExportFail, -1}}));
    g.calls.clear();
    // Down the columns of a three by three grid the cells are (1,1), (1,2), (2,1), (2,2), so the
    // rows reported are 1, 2, 1, 2.
    g.Find({-1, -1}, "none", kColWise);
    EXPECT_EQ(g.calls, (C{{esExportStart, -1},
                          {esExportNewRow, 1},
                          {esExportNewRow, 2},
                          {esExportNewRow, 1},
                          {esExportNewRow, 2},
                          {esExportDone, -1}}));
    g.calls.clear();
    g.FindWide({-1, -1}, u"x", kRowWise);
    EXPECT_EQ(g.calls, (C{{esExportNewRow, 1}, {esExportNewRow, 1}}));
}

// ---- The incremental row lookup ----------------------------------------------------------------

TEST(IncrementalSearch, LooksInColumnOneOrTheSortColumnFromTheStart) {
    // Search returns a row number or -1. The texts passed in are already upper-case, and the
    // cell's text is upper-cased to compare with them.
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCellEx(0, 2, "KIM");
    g.SetCellEx(1, 1, "Lee");
    // Without its tags this cell reads "Kim Chulsoo" and so begins with "KI". Row 2 has "KIM" in
    // column 0 and would be returned instead if that column took part.
    g.SetCellEx(1, 3, "<b>Kim</b> Chulsoo");
    g.SetCellEx(2, 2, "Kang");
    EXPECT_EQ(g.Search("KI"), 3);  // tags stripped, upper-cased; column 0 is not looked at
    EXPECT_EQ(g.Search("PARK"), -1);
    // Once the sort display is on, its column replaces column 1. "Kang" in column 2 makes row 2
    // the answer; column 1 has nothing there.
    g.SortSettings()->SetShow(true);
    g.SortSettings()->SetColumn(2);
    EXPECT_EQ(g.Search("KA"), 2);
    // Fixed footer rows are looked in as well.
    g.SortSettings()->SetShow(false);
    g.SetRowCount(5);
    g.SetCellEx(1, 4, "Total");
    g.SetFixedFooters(1);
    EXPECT_EQ(g.Search("TOT"), 4);
    // With the header alone there is no row to look in, and the result must be -1 rather than row
    // 0.
    g.SetRowCount(1);
    EXPECT_EQ(g.Search("K"), -1);
}

}  // namespace
