// Row sorting: comparison by sort style, blanks, tie-breaks, indexed and group sorts, the
// undo, hidden columns, fixed cells, footers, the current row, a sort that fails midway, and
// a row order built to defeat the partitioning.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include <unistd.h>

#include "GridTestUtil.h"
#include "grid/RorArar.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/support/TestSupport.h"

namespace {

using Texts = std::vector<AnsiString>;

int Sign(int v) { return v < 0 ? -1 : v > 0; }

// A grid without fixed columns, one header row and the given rows of cells.
std::unique_ptr<ZIzeDavudaVeda> MakeGrid(const std::vector<Texts>& rows, int FixedRows = 1) {
    auto g = std::make_unique<ZIzeDavudaVeda>(nullptr);
    const int cols = rows.empty() ? 1 : int(rows[0].size());
    g->SetColCount(cols);
    g->SetRowCount(FixedRows + int(rows.size()));
    g->SetFixedCols(0);
    g->SetFixedRows(FixedRows);
    for (int c = 0; c < cols; ++c) g->SetCellEx(c, 0, "h" + IntToStr(c));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols; ++c) g->SetCellEx(c, FixedRows + int(r), rows[r][std::size_t(c)]);
    return g;
}

// A column's texts from FromRow to the last row.
Texts Column(ZIzeDavudaVeda& g, int ACol, int FromRow = 1) {
    Texts t;
    for (int r = FromRow; r < g.RowCount(); ++r) t.push_back(g.GetCellEx(ACol, r));
    return t;
}

void UseStyle(ZIzeDavudaVeda& g, TSortStyle Style, AnsiString Prefix = "", AnsiString Suffix = "") {
    g.OnGetFormat = [=](TObject*, int, TSortStyle& s, AnsiString& p, AnsiString& x) {
        s = Style;
        p = Prefix;
        x = Suffix;
    };
}

// The date separator "/" for the length of a test.
class SlashDates {
public:
    SlashDates() : old_(FormatSettings().DateSeparator) { FormatSettings().DateSeparator = '/'; }
    ~SlashDates() { FormatSettings().DateSeparator = old_; }

private:
    char old_;
};

// ---- Comparison by style ------------------------------------------------------------------

TEST(Sort, CompareByStyle) {
    SlashDates slash;
    struct Case {
        const char* name;
        TSortStyle style;
        AnsiString prefix, suffix, a, b;
        int expected;
    };
    const Case cases[] = {
        {"bytes", ssAlphabetic, "", "", "a", "B", 1},
        {"shorter first", ssAlphaCase, "", "", "ab", "abc", -1},
        {"bytes, Hangul by code", ssAlphabetic, "", "", "가", "똠", 1},
        {"no case", ssAlphaNoCase, "", "", "abc", "ABD", -1},
        {"no case, equal", ssAlphaNoCase, "", "", "abc", "ABC", 0},
        // The trailing byte 'c' of 똠 (8C 63) is no letter: 8C 43 stays a different character.
        {"no case keeps trailing bytes", ssAlphaNoCase, "", "", "똠", "\x8C\x43", 1},
        {"numbers", ssNumeric, "", "", "10", "9", 1},
        {"negative", ssNumeric, "", "", "-3", "2", -1},
        {"exponent and blanks", ssNumeric, "", "", " 1e2 ", "99", 1},
        {"both no number", ssNumeric, "", "", "abc", "xyz", 0},
        {"empty is 0", ssNumeric, "", "", "", "5", -1},
        {"half a number is 0", ssNumeric, "", "", "12abc", "1", -1},
        {"prefix", ssNumeric, "$", "", "$10", "$9", 1},
        {"Korean suffix", ssNumeric, "", "점", "10점", "9점", 1},
        {"thousands are no number", ssNumeric, "", "", "1,234", "999", -1},
        {"financial drops thousands", ssFinancial, "", "", "1,234", "999", 1},
        {"locale date", ssDate, "", "", "2020/1/2", "2019/12/31", 1},
        {"locale date, empty", ssDate, "", "", "", "2019/12/31", -1},
        {"day first", ssShortDateEU, "", "", "01/02/2020", "02/01/2020", 1},
        {"month first", ssShortDateUS, "", "", "01/02/2020", "02/01/2020", -1},
        {"impossible date is 0", ssShortDateEU, "", "", "31/02/2020", "01/01/1900", -1},
        {"locale order, Hangul", ssAnsiAlphaCase, "", "", "가", "똠", -1},
        {"locale order, lower first", ssAnsiAlphaCase, "", "", "abc", "ABC", -1},
        {"locale order, no case", ssAnsiAlphaNoCase, "", "", "abc", "ABC", 0},
        {"locale order, letters", ssAnsiAlphaNoCase, "", "", "a", "B", -1},
        {"tags stripped", ssHTML, "", "", "<b>b</b>", "a", 1},
        {"tags kept", ssAlphabetic, "", "", "<b>b</b>", "a", -1},
        {"wide, Hangul", ssUnicode, "", "", "가", "똠", -1},
        {"wide, no case", ssUnicode, "", "", "abc", "ABC", 0},
        {"alphanumeric numbers", ssAlphaNumeric, "", "", "10", "9", 1},
        {"alphanumeric text", ssAlphaNumeric, "", "", "10", "9a", -1},
        {"alphanumeric no case", ssAlphaNumericNoCase, "", "", "abc", "ABD", -1},
        {"automatic number", ssAutomatic, "", "", "10", "9", 1},
        {"automatic text", ssAutomatic, "", "", "b", "a", 1},
        // A separator at position 2 or 3 between digits makes a date.
        {"automatic date", ssAutomatic, "", "", "12/05", "9/06", 1},
        {"automatic dates that fail are 0", ssAutomatic, "", "", "1/2/x", "3/4/y", 0},
        {"automatic separator at 4", ssAutomatic, "", "", "123/4", "13a", -1},
        {"automatic empty", ssAutomatic, "", "", "", "a", -1},
        // Cells of different kinds: blanks, numbers, dates, texts, whichever row comes first.
        {"automatic number before text", ssAutomatic, "", "", "95", "absent", -1},
        {"automatic number before text that sorts lower", ssAutomatic, "", "", "95", "+", -1},
        {"automatic blank before number", ssAutomatic, "", "", "", "-3", -1},
        {"automatic number before date", ssAutomatic, "", "", "100", "12/05", -1},
        {"automatic date before text", ssAutomatic, "", "", "12/05", "abc", -1},
    };
    for (const Case& k : cases) {
        auto g = MakeGrid({{k.a}, {k.b}});
        UseStyle(*g, k.style, k.prefix, k.suffix);
        EXPECT_EQ(g->Compare(0, 1, 2, sdAscending), k.expected) << k.name;
        EXPECT_EQ(g->Compare(0, 2, 1, sdAscending), -k.expected) << k.name;
    }
}

TEST(Sort, CompareByCellObjectsAndHandlers) {
    auto g = MakeGrid({{"a"}, {"b"}});
    g->AddCheckBox(0, 1, true, false);
    g->AddCheckBox(0, 2, false, false);
    UseStyle(*g, ssCheckBox);
    EXPECT_EQ(g->Compare(0, 1, 2, sdAscending), 1);  // checked after unchecked
    // A check box makes the automatic style a check-box comparison.
    g->OnGetFormat = nullptr;
    EXPECT_EQ(g->Compare(0, 1, 2, sdAscending), 1);
    EXPECT_EQ(g->Compare(0, 2, 1, sdAscending), -1);

    UseStyle(*g, ssCustom);
    EXPECT_EQ(g->Compare(0, 1, 2, sdAscending), 0);  // no handler: equal
    g->OnCustomCompare = [](TObject*, const AnsiString& a, const AnsiString& b, int& res) {
        res = a == "a" ? 7 : -7;  // normalised to 1 and -1
    };
    EXPECT_EQ(g->Compare(0, 1, 2, sdAscending), 1);

    UseStyle(*g, ssRaw);
    std::vector<std::pair<int, int>> asked;
    g->OnRawCompare = [&](TObject*, int, int r1, int r2, int& res) {
        asked.emplace_back(r1, r2);
        res = r1 - r2;
    };
    EXPECT_EQ(g->Compare(0, 2, 1, sdAscending), 1);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 1}}));

    UseStyle(*g, ssUnicode);
    g->SetWideCells(0, 1, u"\U0001D11E");
    g->SetWideCells(0, 2, u"\uFFFD");
    EXPECT_EQ(g->Compare(0, 1, 2, sdAscending), 1);
}

// ---- Whole-grid sorts ------------------------------------------------------------------------

TEST(Sort, BlanksGoWhereBlankPosSaysInBothDirections) {
    struct Case {
        bool ignore;
        TSortBlankPosition pos;
        TSortDirection dir;
        Texts expected;
    };
    const Case cases[] = {
        {true, blFirst, sdAscending, {"", "", "a", "b", "c"}},
        {true, blFirst, sdDescending, {"", "", "c", "b", "a"}},
        {true, blLast, sdAscending, {"a", "b", "c", "", ""}},
        {true, blLast, sdDescending, {"c", "b", "a", "", ""}},
        // Without IgnoreBlanks an empty text is the smallest text.
        {false, blLast, sdAscending, {"", "", "a", "b", "c"}},
        {false, blFirst, sdDescending, {"c", "b", "a", "", ""}},
    };
    for (const Case& k : cases) {
        auto g = MakeGrid({{"b"}, {""}, {"c"}, {""}, {"a"}});
        g->SortSettings()->SetIgnoreBlanks(k.ignore);
        g->SortSettings()->SetBlankPos(k.pos);
        g->SortSettings()->SetDirection(k.dir);
        g->QSort();
        EXPECT_EQ(Column(*g, 0), k.expected) << k.ignore << k.pos << k.dir;
    }
}

// A score column with absence marks: the automatic comparison is one order over every pair
// (antisymmetric and transitive), and both sorts find it: numbers by value before texts
// ascending, after them descending.
TEST(Sort, AColumnMixingNumbersAndTextsSortsBothWays) {
    SlashDates slash;
    const Texts scores = {"95", "88", "absent", "81", "11", "sick", "90", "40"};
    const Texts mixed = {"95", "", "absent", "12/05", "-3", "sick", "9/06", "100", "b", "40.5", "", "B"};
    auto g = MakeGrid([&] {
        std::vector<Texts> rows;
        for (const auto& t : mixed) rows.push_back({t});
        return rows;
    }());
    const int n = int(mixed.size());
    for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b) {
            const int ab = g->Compare(0, a, b, sdAscending);
            ASSERT_EQ(ab, -g->Compare(0, b, a, sdAscending)) << mixed[a - 1] << " / " << mixed[b - 1];
            for (int c = 1; c <= n; ++c)
                if (ab <= 0 && g->Compare(0, b, c, sdAscending) <= 0)
                    ASSERT_LE(g->Compare(0, a, c, sdAscending), 0)
                        << mixed[a - 1] << " <= " << mixed[b - 1] << " <= " << mixed[c - 1];
        }
    const struct {
        TSortDirection dir;
        const Texts& column;
        Texts expected;
    } cases[] = {
        {sdAscending, scores, {"11", "40", "81", "88", "90", "95", "absent", "sick"}},
        {sdDescending, scores, {"sick", "absent", "95", "90", "88", "81", "40", "11"}},
        {sdAscending, mixed, {"", "", "-3", "40.5", "95", "100", "9/06", "12/05", "B", "absent", "b", "sick"}},
        {sdDescending, mixed, {"sick", "b", "absent", "B", "12/05", "9/06", "100", "95", "40.5", "-3", "", ""}},
    };
    for (const auto& k : cases) {
        std::vector<Texts> rows;
        for (const auto& t : k.column) rows.push_back({t});
        auto h = MakeGrid(rows);
        h->SortSettings()->SetDirection(k.dir);
        h->QSort();
        EXPECT_EQ(Column(*h, 0), k.expected) << (k.dir == sdAscending ? "ascending" : "descending");
    }
}

TEST(Sort, FullBreaksTiesByTheColumnsToTheRight) {
    const std::vector<Texts> rows = {{"1", "x", "c"}, {"1", "y", "b"}, {"0", "z", "z"}, {"1", "x", "a"}};
    auto on = MakeGrid(rows);
    on->QSort();
    EXPECT_EQ(Column(*on, 1), (Texts{"z", "x", "x", "y"}));
    EXPECT_EQ(Column(*on, 2), (Texts{"z", "a", "c", "b"}));

    // With Full off, rows with equal keys are never exchanged with each other.
    auto off = MakeGrid({{"1", "c"}, {"1", "b"}, {"1", "a"}});
    off->SortSettings()->SetFull(false);
    off->QSort();
    EXPECT_EQ(Column(*off, 1), (Texts{"c", "b", "a"}));
    off->SortSettings()->SetFull(true);
    off->QSort();
    EXPECT_EQ(Column(*off, 1), (Texts{"a", "b", "c"}));
}

TEST(Sort, CellPropertiesAndHeightsMoveWithTheirRows) {
    auto g = MakeGrid({{"c"}, {"a"}, {"b"}});
    g->SetColors(0, 1, clRed);
    g->SetColors(0, 2, clGreen);
    g->SetRowHeights(2, 40);
    g->QSort();
    EXPECT_EQ(Column(*g, 0), (Texts{"a", "b", "c"}));
    EXPECT_EQ(g->GetColors(0, 1), clGreen);
    EXPECT_EQ(g->GetColors(0, 3), clRed);
    EXPECT_EQ(g->RowHeights(1), 40);
    // Nothing of the temporary rows stays behind the last row.
    for (int r = g->RowCount(); r < g->RowCount() + 3; ++r) EXPECT_EQ(g->Objects(0, r), nullptr);
}

TEST(Sort, FixedRowsFootersAndNormalCellsOnlyStayInPlace) {
    auto g = MakeGrid({{"r1", "c"}, {"r2", "a"}, {"r3", "b"}, {"foot", "0"}});
    g->SetFixedCols(1);
    g->SetFixedFooters(1);
    g->SortSettings()->SetColumn(1);
    g->SortSettings()->SetNormalCellsOnly(true);
    g->QSort();
    EXPECT_EQ(Column(*g, 1, 0), (Texts{"h1", "a", "b", "c", "0"}));
    EXPECT_EQ(Column(*g, 0, 0), (Texts{"h0", "r1", "r2", "r3", "foot"}));
    g->SortSettings()->SetNormalCellsOnly(false);
    g->SortSettings()->SetDirection(sdDescending);
    g->QSort();
    EXPECT_EQ(Column(*g, 1, 0), (Texts{"h1", "c", "b", "a", "0"}));
    EXPECT_EQ(Column(*g, 0, 0), (Texts{"h0", "r3", "r2", "r1", "foot"}));
}

TEST(Sort, HiddenColumnsMoveWithTheirRows) {
    auto g = MakeGrid({{"c", "3", "z"}, {"a", "1", "x"}, {"b", "2", "y"}});
    g->SetColWidths(2, 77);
    g->HideColumn(1);
    ASSERT_EQ(g->ColCount(), 2);
    g->QSort();
    EXPECT_EQ(g->ColCount(), 2);
    EXPECT_EQ(g->ColWidths(1), 77);
    g->UnHideColumn(1);
    EXPECT_EQ(Column(*g, 0), (Texts{"a", "b", "c"}));
    EXPECT_EQ(Column(*g, 1), (Texts{"1", "2", "3"}));
    EXPECT_EQ(Column(*g, 2), (Texts{"x", "y", "z"}));

    // A hidden column is a real column to sort by.
    g->HideColumn(2);
    g->SortSettings()->SetColumn(2);
    g->SortSettings()->SetDirection(sdDescending);
    g->QSort();
    g->UnHideColumn(2);
    EXPECT_EQ(Column(*g, 0), (Texts{"c", "b", "a"}));
}

TEST(Sort, UnSortRestoresTheOrderBeforeTheFirstSort) {
    const std::vector<Texts> rows = {{"d", "2"}, {"b", "4"}, {"a", "3"}, {"c", "1"}, {"b", "0"}};
    auto g = MakeGrid(rows);
    g->SetColors(1, 2, clBlue);
    const Texts before0 = Column(*g, 0), before1 = Column(*g, 1);
    g->QSort();
    g->SortSettings()->SetColumn(1);
    g->SortSettings()->SetDirection(sdDescending);
    g->QSort();
    ASSERT_NE(Column(*g, 0), before0);
    g->QUnSort();
    EXPECT_EQ(Column(*g, 0), before0);
    EXPECT_EQ(Column(*g, 1), before1);
    EXPECT_EQ(g->GetColors(1, 2), clBlue);
    for (int r = 0; r < g->RowCount(); ++r) EXPECT_EQ(g->SortXRef()->GetInteger(r), r);

    // After rows were added the list is reset: the undo restores nothing and reads nothing
    // past its end.
    g->QSort();
    const Texts sorted = Column(*g, 0);
    g->AddRow();
    g->SetCellEx(0, g->RowCount() - 1, "zz");
    g->QUnSort();
    Texts expected = sorted;
    expected.push_back("zz");
    EXPECT_EQ(Column(*g, 0), expected);
    EXPECT_EQ(g->SortXRef()->Count(), g->RowCount());
}

// Cells addressed by the rows' places before the sort: reading and writing them after two
// sorts reaches the rows where they went; a place past the list is taken as it is.
TEST(Sort, CellsByTheirPlaceBeforeTheSort) {
    const std::vector<Texts> rows = {{"d", "r1"}, {"b", "r2"}, {"a", "r3"}, {"c", "r4"}};
    auto g = MakeGrid(rows);
    EXPECT_EQ(g->UnSortedRowIndex(3), 3);  // no sort yet: the list is empty
    EXPECT_EQ(g->SortedRowIndex(3), 3);
    g->QSort();
    g->SortSettings()->SetColumn(1);
    g->SortSettings()->SetDirection(sdDescending);
    g->QSort();
    ASSERT_EQ(Column(*g, 1), (Texts{"r4", "r3", "r2", "r1"}));
    for (int before = 1; before <= 4; ++before) {
        SCOPED_TRACE(before);
        const AnsiString label = "r" + IntToStr(before);
        EXPECT_EQ(g->GetUnSortedCell(1, before), label);
        const int now = g->UnSortedRowIndex(before);
        EXPECT_EQ(g->GetCellEx(1, now), label);
        EXPECT_EQ(g->SortedRowIndex(now), before);
    }
    g->SetUnSortedCell(0, 2, "B");
    EXPECT_EQ(g->GetCellEx(0, 3), "B");  // "b" stood at row 2 and is at row 3 now
    EXPECT_EQ(g->UnSortedRowIndex(7), g->SortXRef()->Count());
    EXPECT_EQ(g->SortedRowIndex(9), 9);

    // Hidden rows: the place before the sort is a display row; the answer a real row.
    g->HideRow(1);
    g->InitSortXRef();
    g->SortSettings()->SetColumn(1);
    g->SortSettings()->SetDirection(sdAscending);
    g->QSort();
    ASSERT_EQ(Column(*g, 1), (Texts{"r1", "r2", "r3"}));
    EXPECT_EQ(g->SortedRowIndex(1), 4);  // "r1" was display row 3: real row 4
    EXPECT_EQ(g->GetUnSortedCell(1, 3), "r1");
}

TEST(Sort, CurrentRowAndRowUpdate) {
    for (const bool move : {false, true}) {
        auto g = MakeGrid({{"c"}, {"a"}, {"b"}});
        g->Navigation()->SetMoveRowOnSort(move);
        g->SetRow(1);  // "c"
        std::vector<std::pair<int, int>> updates;
        int changing = 0;
        g->OnRowUpdate = [&](TObject*, int o, int n) { updates.emplace_back(o, n); };
        g->OnRowChanging = [&](TObject*, int, int, bool&) { ++changing; };
        g->QSort();
        EXPECT_EQ(changing, 0) << move;  // the sort's own moves of the current row are silent
        if (move) {
            EXPECT_EQ(g->Row(), 3);
            EXPECT_EQ(g->GetCellEx(0, g->Row()), "c");
            EXPECT_TRUE(updates.empty());
        } else {
            EXPECT_EQ(g->Row(), 1);
            EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{1, 1}}));
        }
    }
}

TEST(Sort, DisplayedTextsAreCompared) {
    // The hook turns 1, 2, 3 into c, a, b; the pivot row holds the shown text and is read raw.
    auto g = MakeGrid({{"1"}, {"2"}, {"3"}, {"2"}, {"1"}});
    const std::map<AnsiString, AnsiString> shown = {{"1", "c"}, {"2", "a"}, {"3", "b"}, {"a", "3"},
                                                    {"b", "1"}, {"c", "2"}};
    g->OnGetDisplText = [&](TObject*, int, int r, AnsiString& v) {
        if (r > 0 && shown.count(v)) v = shown.at(v);
    };
    g->QSort();
    g->OnGetDisplText = nullptr;
    EXPECT_EQ(Column(*g, 0), (Texts{"2", "2", "3", "1", "1"}));
}

// ---- Indexed and group sorts -----------------------------------------------------------------

TEST(Sort, IndexedSortFollowsItsEntries) {
    const std::vector<Texts> rows = {{"1", "b"}, {"2", "a"}, {"1", "a"}, {"2", "b"}};
    auto g = MakeGrid(rows);
    g->SortIndexes()->AddIndex(1, false);
    g->SortIndexes()->AddIndex(0, true);
    g->QSortIndexed();
    EXPECT_EQ(Column(*g, 1), (Texts{"b", "b", "a", "a"}));
    EXPECT_EQ(Column(*g, 0), (Texts{"1", "2", "1", "2"}));
    EXPECT_EQ(g->SortIndexes()->Count(), 2);  // kept

    // Blanks keep their place in a descending entry as well.
    auto b = MakeGrid({{"a"}, {""}, {"c"}});
    b->SortSettings()->SetIgnoreBlanks(true);
    b->SortSettings()->SetBlankPos(blLast);
    b->SortIndexes()->AddIndex(0, false);
    b->QSortIndexed();
    EXPECT_EQ(Column(*b, 0), (Texts{"c", "a", ""}));

    // QSort clears the index list.
    g->QSort();
    EXPECT_EQ(g->SortIndexes()->Count(), 0);
}

TEST(Sort, ColumnOrIndexOutsideTheGridRaisesBeforeAnyChange) {
    auto g = MakeGrid({{"b", "2"}, {"a", "1"}});
    g->HideColumn(1);
    const int rows = g->RowCount();
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(Column(*g, 0), (Texts{"b", "a"})) << what;
        EXPECT_EQ(g->RowCount(), rows) << what;
        EXPECT_EQ(g->ColCount(), 1) << what;
    };
    g->SortSettings()->SetColumn(2);  // real columns are 0 and 1
    EXPECT_THROW(g->QSort(), EDarAvodError);
    unchanged("QSort");
    EXPECT_THROW(g->QSortGroup(), EDarAvodError);
    unchanged("QSortGroup");
    g->SortSettings()->SetColumn(-1);
    EXPECT_THROW(g->QSort(), EDarAvodError);
    EXPECT_THROW(g->SortByColumn(5), EDarAvodError);
    EXPECT_THROW(g->QuickSort(3, 1, 2), EDarAvodError);
    unchanged("column");
    EXPECT_THROW(g->QuickSort(0, 1, rows), EDarAvodError);  // rows outside
    unchanged("rows");

    try {
        g->QSortIndexed();
        ADD_FAILURE() << "no exception";
    } catch (const EDarAvodError& e) {
        EXPECT_EQ(e.Message(), "No indexes specified for indexed sort");
    }
    g->SortIndexes()->AddIndex(0, true);
    g->SortIndexes()->AddIndex(9, true);
    EXPECT_THROW(g->QSortIndexed(), EDarAvodError);
    unchanged("index entry");
}

TEST(Sort, GroupSortOrdersOnlyTheChildrenOfExpandedNodes) {
    // Rows: a node over 3 children, a node over 1 child, a contracted node, loose rows.
    auto g = MakeGrid({{"N1", "z"},
                       {"", "c"},
                       {"", "a"},
                       {"", "b"},
                       {"N2", "y"},
                       {"", "q"},
                       {"N3", "x"},
                       {"", "k"},
                       {"", "j"},
                       {"", "m"},
                       {"", "e"}});
    g->AddNode(1, 4);
    g->AddNode(5, 2);
    g->AddNode(7, 3);
    g->ContractNode(7);  // its children leave the shown rows
    g->SortSettings()->SetColumn(1);
    g->QSortGroup();
    EXPECT_EQ(Column(*g, 1), (Texts{"z", "a", "b", "c", "y", "q", "x", "m", "e"}));
    g->ExpandNode(7);
    EXPECT_EQ(Column(*g, 1), (Texts{"z", "a", "b", "c", "y", "q", "x", "k", "j", "m", "e"}));

    g->SortIndexes()->AddIndex(1, false);
    g->QSortGroupIndexed();
    EXPECT_EQ(Column(*g, 1), (Texts{"z", "c", "b", "a", "y", "q", "x", "k", "j", "m", "e"}));
}

TEST(Sort, GroupSortStopsANodeSpanAtTheLastSortableRow) {
    auto g = MakeGrid({{"N", "z"}, {"", "c"}, {"", "b"}, {"", "a"}, {"sum", "0"}});
    g->AddNode(1, 10);  // reaches past the footer
    g->SetFixedFooters(1);
    g->SortSettings()->SetColumn(1);
    g->QSortGroup();
    EXPECT_EQ(Column(*g, 1), (Texts{"z", "a", "b", "c", "0"}));
    EXPECT_EQ(g->RowCount(), 6);
}

// ---- Other entry points ----------------------------------------------------------------------

TEST(Sort, PartitioningWithoutTemporaryRowsLeavesEveryRow) {
    // Called on its own, the partitioning must not take the last rows for its pivot.
    auto g = MakeGrid({{"d"}, {"b"}, {"e"}, {"a"}, {"c"}});
    g->QuickSortRows(0, 1, 5);
    EXPECT_EQ(Column(*g, 0), (Texts{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(g->RowCount(), 6);
    g->SortSettings()->SetDirection(sdDescending);
    g->QuickSort(0, 2, 4);
    EXPECT_EQ(Column(*g, 0), (Texts{"a", "d", "c", "b", "e"}));
}

TEST(Sort, AdjacentSwapSortReachesRowsPastSixteenBits) {
    constexpr int n = 70000;
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(1);
    g.SetRowCount(n + 1);
    g.SetFixedCols(0);
    UseStyle(g, ssNumeric);
    for (int r = 1; r <= n; ++r) g.SetCellEx(0, r, IntToStr(r));
    g.SetCellEx(0, n - 1, IntToStr(n));
    g.SetCellEx(0, n, IntToStr(n - 1));
    g.SortByColumn(0);
    EXPECT_EQ(g.GetCellEx(0, n - 1), IntToStr(n - 1));
    EXPECT_EQ(g.GetCellEx(0, n), IntToStr(n));

    auto s = MakeGrid({{"c"}, {"a"}, {"b"}, {"a"}});
    s->SortSettings()->SetDirection(sdDescending);
    s->SortByColumn(0);
    EXPECT_EQ(Column(*s, 0), (Texts{"c", "b", "a", "a"}));
}

// The automatic style is read from the first row of each pair, so a checked box with no text
// sorts after a text, and that text sorts after the empty box: the passes must still end.
// Run in a child so a sort that never ends fails by its bound on CPU time instead of hanging
// the run.
TEST(Sort, AdjacentSwapSortEndsWhenTwoRowsOrderEachWay) {
    const int code = zvtest::WaitChild(zvtest::StartChild([] {
        auto g = MakeGrid({{"a"}, {""}, {"x"}, {"b"}});
        g->AddCheckBox(0, 2, true, false);
        zvtest::BoundChildTime(10);
        g->SortByColumn(0);
        Texts texts = Column(*g, 0);
        std::sort(texts.begin(), texts.end());
        int boxes = 0;
        for (int r = 1; r < g->RowCount(); ++r) boxes += g->HasCheckBox(0, r);
        // Nothing is lost on the way and the box stays with its empty text.
        if (texts != Texts{"", "a", "b", "x"} || boxes != 1) return 1;
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->HasCheckBox(0, r) && !g->GetCellEx(0, r).empty()) return 2;
        return 0;
    }));
    EXPECT_EQ(code, 0) << "128 + 24 is the bound on CPU time: the sort swapped the pair for ever";
}

TEST(Sort, SortLineSwapsRowsInTheWrongOrder) {
    auto g = MakeGrid({{"a", "2"}, {"a", "1"}, {"b", "0"}});
    g->QSort();  // leaves the ascending sign
    ASSERT_EQ(Column(*g, 1), (Texts{"1", "2", "0"}));
    g->SetCellEx(1, 1, "9");
    EXPECT_TRUE(g->SortLine(0, 1, 2));  // tie in column 0, column 1 decides
    EXPECT_EQ(Column(*g, 1), (Texts{"2", "9", "0"}));
    EXPECT_FALSE(g->SortLine(0, 1, 3));
}

TEST(Sort, HeaderClickSortsTogglesAndUndoes) {
    auto g = MakeGrid({{"b", "2"}, {"c", "1"}, {"a", "3"}});
    g->SortSettings()->SetUndoSort(true);
    std::vector<int> clicked;
    g->OnClickSort = [&](TObject*, int c) { clicked.push_back(c); };
    bool allow = false;
    g->OnCanSort = [&](TObject*, int, bool& d) { d = allow; };
    g->SortByHeaderClick(1, TShiftState());
    EXPECT_EQ(Column(*g, 0), (Texts{"b", "c", "a"}));
    EXPECT_TRUE(clicked.empty());

    allow = true;
    g->SortByHeaderClick(1, TShiftState());
    EXPECT_EQ(Column(*g, 1), (Texts{"1", "2", "3"}));
    g->SortByHeaderClick(1, TShiftState());
    EXPECT_EQ(Column(*g, 1), (Texts{"3", "2", "1"}));
    EXPECT_EQ(g->SortSettings()->Direction(), sdDescending);
    g->SortByHeaderClick(1, TShiftState());  // the third click undoes
    EXPECT_EQ(Column(*g, 0), (Texts{"b", "c", "a"}));
    EXPECT_EQ(g->SortSettings()->Column(), -1);
    EXPECT_EQ(clicked, (std::vector<int>{1, 1, -1}));

    g->SortSettings()->SetIndexShow(true);
    g->SortByHeaderClick(0, TShiftState());
    EXPECT_EQ(Column(*g, 0), (Texts{"a", "b", "c"}));
    g->SortByHeaderClick(0, TShiftState());  // the only entry toggles
    EXPECT_EQ(Column(*g, 0), (Texts{"c", "b", "a"}));
    g->SortByHeaderClick(1, TShiftState{ssShift});
    EXPECT_EQ(g->SortIndexes()->Count(), 2);
}

// ---- Failures --------------------------------------------------------------------------------

TEST(Sort, AFailingSortLeavesNoTemporaryRowAndNothingFreedTwice) {
    for (const bool move : {false, true}) {
        std::vector<Texts> rows;
        for (int i = 0; i < 40; ++i) rows.push_back({IntToStr((i * 17) % 40), "x" + IntToStr(i), "y"});
        auto g = MakeGrid(rows);
        g->Navigation()->SetMoveRowOnSort(move);
        // Each row's colour names its row, so that a lost or doubled record shows.
        for (int r = 1; r <= 40; ++r) g->SetColors(1, r, TColor(r));
        g->SetColWidths(2, 55);
        g->HideColumn(1);
        g->SetRow(7);
        const AnsiString current = g->GetCellEx(0, 7);
        int calls = 0;
        UseStyle(*g, ssCustom);
        g->OnCustomCompare = [&](TObject*, const AnsiString& a, const AnsiString& b, int& res) {
            if (++calls == 150) throw Exception("handler failed");
            res = Sign(StrToInt(a) - StrToInt(b));
        };
        EXPECT_THROW(g->QSort(), Exception);
        EXPECT_EQ(g->RowCount(), 41);
        EXPECT_EQ(g->ColCount(), 2);
        EXPECT_EQ(g->ColWidths(1), 55);
        // The current row stays, or follows its row with MoveRowOnSort.
        if (move)
            EXPECT_EQ(g->GetCellEx(0, g->Row()), current);
        else
            EXPECT_EQ(g->Row(), 7);
        EXPECT_EQ(g->UpdateCount(), 0);
        for (int r = g->RowCount(); r < g->RowCount() + 3; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(g->Objects(c, r), nullptr) << r << "," << c;
        // Growing the grid frees what was behind its rows: none of the real records.
        g->AddRow();
        g->AddRow();
        g->AddRow();
        g->UnHideColumn(1);
        std::multiset<int> seen;
        for (int r = 1; r <= 40; ++r) {
            EXPECT_EQ(g->GetColors(1, r), TColor(StrToInt(g->GetCellEx(1, r).substr(1)) + 1));
            seen.insert(int(g->GetColors(1, r)));
        }
        EXPECT_EQ(seen.size(), 40u);
        EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 40u);
    }
}

// An order built against the partitioning (an adaptive adversary that fixes the values of
// the rows only as the comparisons ask for them) must not take the stack down: the
// partitioning recurses into the smaller part only. The adversary makes each pivot the
// smallest or, mirrored, the largest of its rows, so that either part may be the large one.
TEST(Sort, AdversarialOrderKeepsTheStackShallow) {
    constexpr int n = 2000;
    for (const bool pivotLargest : {false, true}) {
        std::vector<Texts> rows;
        for (int i = 0; i < n; ++i) rows.push_back({IntToStr(i)});
        // Pass 1: the adversary answers; the values it fixed are the input of pass 2.
        const int gas = pivotLargest ? -1 : n;
        std::vector<int> val(n, gas);
        int next = pivotLargest ? n - 1 : 0, candidate = 0;
        auto freeze = [&](int x) { val[std::size_t(x)] = pivotLargest ? next-- : next++; };
        {
            auto g = MakeGrid(rows);
            UseStyle(*g, ssRaw);
            g->OnRawCompare = [&](TObject*, int, int r1, int r2, int& res) {
                const int x = StrToInt(g->GetCellEx(0, r1)), y = StrToInt(g->GetCellEx(0, r2));
                if (val[std::size_t(x)] == gas && val[std::size_t(y)] == gas) freeze(x == candidate ? x : y);
                if (val[std::size_t(x)] == gas)
                    candidate = x;
                else if (val[std::size_t(y)] == gas)
                    candidate = y;
                res = Sign(val[std::size_t(x)] - val[std::size_t(y)]);
            };
            g->QSort();
        }
        for (int x = 0; x < n; ++x)
            if (val[std::size_t(x)] == gas) freeze(x);
        for (int i = 0; i < n; ++i) rows[std::size_t(i)][0] = IntToStr(val[std::size_t(i)]);

        auto g = MakeGrid(rows);
        UseStyle(*g, ssRaw);
        long long compares = 0;
        char top = 0;
        std::uintptr_t deepest = std::uintptr_t(&top);
        g->OnRawCompare = [&](TObject*, int, int r1, int r2, int& res) {
            char probe = 0;
            deepest = std::min(deepest, std::uintptr_t(&probe));
            ++compares;
            res = Sign(StrToInt(g->GetCellEx(0, r1)) - StrToInt(g->GetCellEx(0, r2)));
        };
        g->QSort();
        for (int r = 1; r <= n; ++r) ASSERT_EQ(g->GetCellEx(0, r), IntToStr(r - 1)) << pivotLargest;
        // Quadratic work shows the order is adversarial; the stack still stays shallow.
        EXPECT_GT(compares, (long long)n * n / 8) << pivotLargest;
        EXPECT_LT(std::uintptr_t(&top) - deepest, 48u * 1024u) << pivotLargest;
    }
}

}  // namespace
