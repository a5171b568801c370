// A row's texts set in one call against the same texts set cell by cell, and what a grid going
// away frees: the row store's shortcuts must not change what a grid holds or gives back.
#include <climits>
#include <functional>

#include "GridTestUtil.h"

namespace {

using gridtest::FillLabels;

std::string CaseName(const char* name) {
    std::string n = name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// Every cell of the store (a column and a row past the counts too), with its record's colour.
std::vector<std::string> Snapshot(ZIzeDavudaVeda& g) {
    g.UnHideRowsAll();
    g.UnHideColumnsAll();
    std::vector<std::string> cells;
    for (int r = 0; r <= g.RowCount(); ++r)
        for (int c = 0; c <= g.TotalColCount(); ++c) {
            std::string cell = std::to_string(c) + ":" + std::to_string(r) + " " + g.GetGridCell(c, r);
            if (TCellProperties* p = g.GetGridObject(c, r)) cell += " #" + std::to_string(int(p->BrushColor()));
            cells.push_back(cell);
        }
    return cells;
}

std::string Capacious(const std::string& s) {
    std::string t;
    t.reserve(200);  // a short text on the heap
    t = s;
    return t;
}

struct RowRunCase {
    const char* name;
    std::function<void(ZIzeDavudaVeda&)> prepare;
    int col, row;
    std::vector<AnsiString> texts;
};

const std::string Fifteen(15, 'f'), Sixteen(16, 's');

const RowRunCase RowRuns[] = {
    {"plain", [](ZIzeDavudaVeda&) {}, 1, 2, {"a", "bb", "", "\xb1\xe8"}},
    {"one row past the count", [](ZIzeDavudaVeda&) {}, 0, 8, {"x", "y", "z"}},
    {"ending one column past the count", [](ZIzeDavudaVeda&) {}, 5, 3, {"p", "q", "r", "s"}},
    {"into a row first written wide", [](ZIzeDavudaVeda& g) { g.SetCellEx(7, 4, "far"); }, 0, 4, {"1", "2"}},
    {"empty texts over stored and unstored cells",
     [](ZIzeDavudaVeda& g) { FillLabels(g); }, 3, 5, {"", "", "", "", ""}},
    {"empty texts on a row never written", [](ZIzeDavudaVeda&) {}, 2, 8, {"", "", ""}},
    {"texts at the inline bound and past it, over long and short ones",
     [](ZIzeDavudaVeda& g) {
         g.SetCellEx(1, 1, std::string(40, 'L'));
         g.SetCellEx(2, 1, "short");
     },
     0, 1, {Fifteen, Sixteen, std::string(1000, 'k'), Fifteen + std::string("\0x", 2), std::string("a\0b", 3)}},
    {"short texts held with heap capacity", [](ZIzeDavudaVeda&) {}, 1, 3,
     {Capacious("cap"), Capacious(""), Capacious(Fifteen), Capacious(Sixteen)}},
    {"a row hidden above", [](ZIzeDavudaVeda& g) { FillLabels(g); g.HideRow(2); }, 0, 3, {"h0", "h1", "h2"}},
    {"the hidden row's neighbour, hidden rows at the end", [](ZIzeDavudaVeda& g) {
         FillLabels(g);
         g.HideRows(5, 7);
     }, 1, 4, {"n1", "n2"}},
    {"into the hidden columns' store", [](ZIzeDavudaVeda& g) {
         FillLabels(g);
         g.HideColumn(2);
         g.HideColumn(5);
     }, 2, 2, {"c2", "c3", "c4", "c5", "c6", "c7"}},
    {"records among the cells", [](ZIzeDavudaVeda& g) {
         g.SetColors(2, 2, clRed);
         g.SetColors(4, 6, clBlue);
     }, 0, 2, {"r0", "r1", "r2", "r3", "r4"}},
    {"a record behind the run only", [](ZIzeDavudaVeda& g) { g.SetColors(6, 2, clRed); }, 0, 2, {"a", "b"}},
    {"a merge under the run", [](ZIzeDavudaVeda& g) { g.MergeCells(1, 3, 2, 2); }, 0, 4, {"m0", "m1", "m2", "m3"}},
};

void PrintTo(const RowRunCase& k, std::ostream* os) { *os << k.name; }

class RowRun : public ::testing::TestWithParam<RowRunCase> {};

TEST_P(RowRun, ReadsAsItsCellsSetOneByOne) {
    const RowRunCase& k = GetParam();
    auto prepare = [&](ZIzeDavudaVeda& g) {
        g.SetColCount(8);
        g.SetRowCount(8);
        k.prepare(g);
    };
    ZIzeDavudaVeda byCell(nullptr), byRow(nullptr);
    prepare(byCell);
    prepare(byRow);
    for (std::size_t i = 0; i < k.texts.size(); ++i) byCell.SetCellEx(k.col + int(i), k.row, k.texts[i]);
    byRow.SetRowCellsEx(k.col, k.row, k.texts.data(), int(k.texts.size()));
    for (std::size_t i = 0; i < k.texts.size(); ++i)
        EXPECT_EQ(byRow.GetCellEx(k.col + int(i), k.row), byCell.GetCellEx(k.col + int(i), k.row)) << i;
    EXPECT_EQ(Snapshot(byRow), Snapshot(byCell));
}

INSTANTIATE_TEST_SUITE_P(Cases, RowRun, ::testing::ValuesIn(RowRuns),
                         [](const auto& info) { return CaseName(info.param.name); });

// A run reaching outside the store is refused as its first cell outside would be, before any
// cell is written; one column or row past the counts is part of the store.
TEST(RowRunChecks, ARunOutsideTheStoreIsRefusedWhole) {
    struct Case {
        int col, row, count;
        bool refused;
    } cases[] = {
        {0, 0, 10, false},        // ends one past the last stored column
        {0, 0, 11, true},         // two past
        {9, 0, 1, false},         // starts one past
        {10, 0, 1, true},
        {7, 0, 4, true},
        {-1, 0, 2, true},
        {3, 8, 2, false},         // one row past
        {3, 9, 2, true},
        {0, -1, 1, true},
        {5, 0, INT_MAX, true},    // no wrap round to a run that looks short
        {INT_MAX, 0, 2, true},
        {2, 0, 0, false},         // nothing to set: nothing checked
    };
    auto make = [] {
        auto g = std::make_unique<ZIzeDavudaVeda>(nullptr);
        g->SetColCount(9);
        g->SetRowCount(8);
        g->HideColumn(3);  // the store keeps the hidden column: 8 columns shown, 9 and one past stored
        return g;
    };
    const auto before = Snapshot(*make());
    for (const Case& k : cases) {
        auto owned = make();
        ZIzeDavudaVeda& g = *owned;
        const std::vector<AnsiString> texts(std::size_t(std::clamp(k.count, 0, 16)), "t");
        if (k.refused) {
            EXPECT_THROW(g.SetRowCellsEx(k.col, k.row, texts.data(), k.count), EDarAvodError) << k.col << " " << k.row << " " << k.count;
            EXPECT_EQ(Snapshot(g), before) << k.col << " " << k.row << " " << k.count;
        } else {
            EXPECT_NO_THROW(g.SetRowCellsEx(k.col, k.row, texts.data(), k.count)) << k.col << " " << k.row << " " << k.count;
        }
    }
}

// A grid going away frees every record it holds, wherever it lies, and the texts that went to
// the heap; a grid holding neither frees its store without visiting the cells.
struct GoneCase {
    const char* name;
    std::function<void(ZIzeDavudaVeda&)> fill;
};

const GoneCase GoneCases[] = {
    {"texts only, set by rows", [](ZIzeDavudaVeda& g) {
         const std::vector<AnsiString> row = {"a", std::string(30, 'L'), "c"};
         for (int r = 0; r < 200; ++r) g.SetRowCellsEx(0, r, row.data(), 3);
     }},
    {"long texts set one by one", [](ZIzeDavudaVeda& g) { g.SetCellEx(3, 150, std::string(64, 'x')); }},
    {"a record behind the row count", [](ZIzeDavudaVeda& g) {
         g.SetColors(2, 190, clRed);
         g.SetRowCount(20);
     }},
    {"a record past the columns", [](ZIzeDavudaVeda& g) {
         g.SetColors(7, 3, clRed);
         g.SetColCount(4);
     }},
    {"records in hidden rows and columns", [](ZIzeDavudaVeda& g) {
         g.SetColors(1, 50, clRed);
         g.SetColors(5, 60, clBlue);
         g.HideRow(50);
         g.HideColumn(5);
     }},
    {"a record after many rows without one", [](ZIzeDavudaVeda& g) {
         FillLabels(g);
         g.SetColors(0, 199, clRed);
     }},
    {"a merge and a check box", [](ZIzeDavudaVeda& g) {
         g.MergeCells(1, 1, 2, 3);
         g.AddCheckBox(4, 4, true, false);
     }},
    {"slots emptied again", [](ZIzeDavudaVeda& g) {
         g.SetColors(3, 3, clRed);
         g.ClearRect(0, 0, 7, 199);
     }},
};

void PrintTo(const GoneCase& k, std::ostream* os) { *os << k.name; }

class GridGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(GridGone, EveryRecordIsFreed) {
    const long records = TCellProperties::LiveCount();
    auto g = std::make_unique<ZIzeDavudaVeda>(nullptr);
    g->SetColCount(8);
    g->SetRowCount(200);
    GetParam().fill(*g);
    g.reset();
    EXPECT_EQ(TCellProperties::LiveCount(), records);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridGone, ::testing::ValuesIn(GoneCases),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
