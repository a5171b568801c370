// Random sequences of row, column, merge, move, swap and cell-property operations checked against a
// plain model after every step: shown rows in display order, hidden rows by real index,
// texts, brush colours, column widths by real column, merges as rectangles, and the rows
// kept behind a lowered row count. Among them the user's steps: typing into a cell (a refused
// text's editor then closed by code), moving the current cell, Down on the last row, copying
// a block to the clipboard and pasting it elsewhere, a click on another cell, a wheel turn or
// a scroll bar click while an edit is open, a combo, pick-only list or edit-with-button editor
// given a value, its list dropped and closed and a wheel notch turned while it is open, typing
// on a current cell that the top row moved out of view, undoing and redoing the typed edits whatever rows and columns were
// inserted, removed, moved or hidden since, saving the grid to XML and loading it back, and
// loading a CSV, text file or stream of more records than the grid shows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Messages.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_LEAK_CHECKED 1
#endif
#endif
#ifndef ZV_LEAK_CHECKED
#define ZV_LEAK_CHECKED 0
#endif
#if ZV_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct CellModel {
    std::string text;
    TColor color = clNone;
    bool operator==(const CellModel&) const = default;
};
// A row's cells and who the row is: an edit's undo follows the row, not its place.
struct RowModel : std::vector<CellModel> {
    using std::vector<CellModel>::vector;
    int id = -1;
};

// A recorded edit: the row and column it was typed in, the text before and after.
struct UndoModel {
    int row, col;
    std::string orig, value;
};

struct HiddenRowModel {
    int idx;
    RowModel cells;
};

// Store columns, display rows, inclusive.
struct MergeModel {
    int l, t, r, b;
    bool Has(int c, int d) const { return c >= l && c <= r && d >= t && d <= b; }
    bool HasRow(int d) const { return d >= t && d <= b; }
    bool HasCol(int c) const { return c >= l && c <= r; }
};

struct Model {
    std::vector<RowModel> shown;
    std::vector<HiddenRowModel> hidden;  // ascending idx
    std::vector<bool> colVisible;
    std::vector<int> widths;  // by real column
    std::vector<MergeModel> merges;
    // Rows kept behind a lowered count, as long as nothing has written over them.
    std::vector<RowModel> behind;
    std::vector<int> colIds;  // who each real column is
    int nextId = 0;
    // The undo list: the edits, and how many of them are applied.
    std::vector<UndoModel> edits;
    int level = 0;

    int Cols() const { return int(colVisible.size()); }
    RowModel NewRow() {
        RowModel r(static_cast<std::size_t>(Cols()));
        r.id = nextId++;
        return r;
    }
    void InsertNewRows(int d, int n) {
        for (int k = 0; k < n; ++k) shown.insert(shown.begin() + d, NewRow());
    }
    // Texts and colours of a row change; the row stays who it is.
    void SetContent(int d, const RowModel& From) {
        const int id = shown[std::size_t(d)].id;
        shown[std::size_t(d)] = From;
        shown[std::size_t(d)].id = id;
    }
    void DropEditsIf(auto pred) {
        for (int i = int(edits.size()) - 1; i >= 0; --i)
            if (pred(edits[std::size_t(i)])) {
                edits.erase(edits.begin() + i);
                if (i < level) --level;
            }
    }
    void Edited(int d, int c, const std::string& before, const std::string& after) {
        edits.push_back({shown[std::size_t(d)].id, colIds[std::size_t(c)], before, after});
        level = int(edits.size());
    }
    // New rows at the end of the store write over the first N rows behind the count: their
    // edits go with them.
    void DropBehindEdits(int n) {
        for (int k = 0; k < n && k < int(behind.size()); ++k)
            DropEditsIf([&](const UndoModel& e) { return e.row == behind[std::size_t(k)].id; });
    }
    int RealColOfId(int id) const {
        for (int c = 0; c < Cols(); ++c)
            if (colIds[std::size_t(c)] == id) return c;
        return -1;
    }
    int RemapRow(int real) const {
        int r = real;
        for (const auto& h : hidden)
            if (h.idx < real) --r;
        return r;
    }
    int RemapRowInv(int d) const {
        int r = d;
        for (const auto& h : hidden) {
            if (h.idx <= r) ++r;
            else break;
        }
        return r;
    }
    int FindHidden(int real) const {
        for (int i = 0; i < int(hidden.size()); ++i)
            if (hidden[std::size_t(i)].idx == real) return i;
        return -1;
    }
    void AddHidden(HiddenRowModel h) {
        auto it = std::find_if(hidden.begin(), hidden.end(), [&](const auto& x) { return x.idx > h.idx; });
        hidden.insert(it, std::move(h));
    }
    const MergeModel* MergeAt(int c, int d) const {
        for (const auto& m : merges)
            if (m.Has(c, d)) return &m;
        return nullptr;
    }
    bool RowInMerge(int d) const {
        return std::any_of(merges.begin(), merges.end(), [&](const auto& m) { return m.HasRow(d); });
    }
    bool RowsFree(int from, int to) const {
        for (int d = from; d <= to; ++d)
            if (RowInMerge(d)) return false;
        return true;
    }
    bool ColInMerge(int c) const {
        return std::any_of(merges.begin(), merges.end(), [&](const auto& m) { return m.HasCol(c); });
    }
    void DropMergesIf(auto pred) { std::erase_if(merges, pred); }

    // Display rows d..d+n-1 leave: a merge whose base goes is gone, one that loses covered
    // rows shrinks, those below move up.
    void RowsRemoved(int d, int n) {
        DropMergesIf([&](const MergeModel& m) { return m.t >= d && m.t < d + n; });
        for (auto& m : merges) {
            if (m.t < d && m.b >= d) m.b -= std::min(m.b, d + n - 1) - d + 1;
            else if (m.t >= d + n) m.t -= n, m.b -= n;
        }
        // A merge shrunk to its base cell is a plain cell.
        DropMergesIf([](const MergeModel& m) { return m.l == m.r && m.t == m.b; });
        shown.erase(shown.begin() + d, shown.begin() + d + n);
    }
    // n rows come in before display row d; grow says whether a merge they fall into takes them.
    void RowsInserted(int d, int n, bool grow) {
        for (auto& m : merges) {
            if (m.t < d && d <= m.b) {
                EXPECT_TRUE(grow) << "a row shown again inside a merge";
                m.b += n;
            } else if (m.t >= d) {
                m.t += n, m.b += n;
            }
        }
    }
    // The real column shown at display column d.
    int RealCol(int d) const {
        for (int c = 0; c < Cols(); ++c)
            if (colVisible[std::size_t(c)] && d-- == 0) return c;
        return -1;
    }
    // Real column From moves to real place To with its cells, flag and width.
    void MoveCol(int From, int To) {
        auto move = [&](auto& v) {
            auto x = v[std::size_t(From)];
            v.erase(v.begin() + From);
            v.insert(v.begin() + To, x);
        };
        for (auto& row : shown) move(row);
        for (auto& h : hidden) move(h.cells);
        move(widths);
        move(colIds);
        std::vector<char> vis(colVisible.begin(), colVisible.end());
        move(vis);
        colVisible.assign(vis.begin(), vis.end());
    }
    // A hidden row leaves its store slot empty, first behind the count: nothing of it comes
    // back when the count grows.
    void HideShown(int d) {
        HiddenRowModel h{RemapRowInv(d), shown[std::size_t(d)]};
        RowsRemoved(d, 1);
        AddHidden(std::move(h));
        behind.insert(behind.begin(), NewRow());
    }
    // A row shown again takes the first slot behind the count; the edits of the row there
    // point at a slot the model no longer follows.
    void ShowHidden(int i) {
        if (!behind.empty()) {
            for (auto& e : edits)
                if (e.row == behind.front().id) e.row = -1;
            behind.erase(behind.begin());
        }
        HiddenRowModel h = hidden[std::size_t(i)];
        hidden.erase(hidden.begin() + i);
        const int d = RemapRow(h.idx);
        RowsInserted(d, 1, false);
        shown.insert(shown.begin() + d, h.cells);
    }
};

// The grid with its whole store in reach: rows and cells behind the counts too.
class StoreGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    using TStringGrid::StoredCols;
    using TStringGrid::StoredRows;
};

// Every property record alive sits in exactly one slot of the grid: the store (behind the
// counts included) or a hidden row's cells. A record in no slot leaks; one in two slots is
// freed twice.
::testing::AssertionResult RecordsAccounted(StoreGrid& g, long before) {
    std::set<TCellProperties*> seen;
    int slots = 0;
    auto take = [&](TObject* o) {
        if (auto* p = dynamic_cast<TCellProperties*>(o)) {
            ++slots;
            seen.insert(p);
        }
    };
    for (int r = 0; r < g.StoredRows(); ++r)
        for (int c = 0; c < g.StoredCols(r); ++c) take(g.Objects(c, r));
    // Hidden rows may stand behind a lowered row count too.
    for (int real = 0, found = 0; found < g.NumHiddenRows() && real < 100000; ++real) {
        if (!g.IsHiddenRow(real)) continue;
        ++found;
        TStringList* items = g.HiddenRow(real);
        for (int c = 0; c < items->Count(); ++c) take(items->GetObject(c));
    }
    const long live = TCellProperties::LiveCount() - before;
    if (slots != int(seen.size()))
        return ::testing::AssertionFailure() << slots - int(seen.size()) << " records in two slots";
    if (live != long(seen.size()))
        return ::testing::AssertionFailure() << live << " records alive, " << seen.size() << " in the grid";
    return ::testing::AssertionSuccess();
}

TColor ColorOf(TObject* o) {
    auto* p = dynamic_cast<TCellProperties*>(o);
    return p ? p->BrushColor() : clNone;
}

class RandomOps : public ::testing::TestWithParam<unsigned> {
protected:
    void Check(ZIzeDavudaVeda& g, const Model& m, int step) {
        ASSERT_EQ(g.RowCount(), int(m.shown.size())) << "step " << step;
        ASSERT_EQ(g.NumHiddenRows(), int(m.hidden.size())) << "step " << step;
        ASSERT_EQ(g.TotalColCount(), m.Cols()) << "step " << step;
        for (int d = 0; d < int(m.shown.size()); ++d) {
            ASSERT_EQ(g.RemapRowInv(d), m.RemapRowInv(d)) << "step " << step << " display " << d;
            for (int c = 0; c < m.Cols(); ++c) {
                const CellModel& cell = m.shown[std::size_t(d)][std::size_t(c)];
                ASSERT_EQ(g.Cells(c, d), cell.text) << "step " << step << " cell " << c << ":" << d;
                ASSERT_EQ(ColorOf(g.Objects(c, d)), cell.color) << "step " << step << " cell " << c << ":" << d;
                CheckMerge(g, m, c, d);
                if (HasFatalFailure()) {
                    ADD_FAILURE() << "step " << step << " cell " << c << ":" << d;
                    return;
                }
            }
        }
        for (const auto& h : m.hidden) {
            ASSERT_TRUE(g.IsHiddenRow(h.idx)) << "step " << step;
            TStringList* items = g.HiddenRow(h.idx);
            for (int c = 0; c < m.Cols(); ++c) {
                const std::string got = c < items->Count() ? items->Get(c) : std::string();
                ASSERT_EQ(got, h.cells[std::size_t(c)].text) << "step " << step << " hidden " << c << ":" << h.idx;
                const TColor color = c < items->Count() ? ColorOf(items->GetObject(c)) : clNone;
                ASSERT_EQ(color, h.cells[std::size_t(c)].color) << "step " << step << " hidden " << c << ":" << h.idx;
            }
        }
        int dc = 0;
        for (int c = 0; c < m.Cols(); ++c) {
            ASSERT_EQ(g.IsHiddenColumn(c), !m.colVisible[std::size_t(c)]) << "step " << step;
            ASSERT_EQ(g.RemapColInv(c), dc) << "step " << step << " col " << c;
            ASSERT_EQ(g.GetAllColWidths(c), m.widths[std::size_t(c)]) << "step " << step << " col " << c;
            if (m.colVisible[std::size_t(c)]) {
                ASSERT_EQ(g.RemapCol(dc), c) << "step " << step;
                ++dc;
            }
        }
        ASSERT_EQ(g.ColCount(), dc) << "step " << step;
    }

    // Every merge query agrees with the model's rectangles.
    void CheckMerge(ZIzeDavudaVeda& g, const Model& m, int c, int d) {
        const MergeModel* k = m.MergeAt(c, d);
        ASSERT_EQ(g.IsMergedCell(c, d), k != nullptr);
        if (!k) {
            ASSERT_EQ(g.BaseCell(c, d), Point(c, d));
            ASSERT_TRUE(g.IsBaseCell(c, d));
            ASSERT_EQ(g.CellSpan(c, d), Point(0, 0));
            ASSERT_EQ(g.CellExt(c, d), Point(0, 0));
            ASSERT_EQ(g.GetCellEx(c, d), m.shown[std::size_t(d)][std::size_t(c)].text);
            return;
        }
        ASSERT_EQ(g.FullCell(c, d), (TGridRect{k->l, k->t, k->r, k->b}));
        ASSERT_EQ(g.IsBaseCell(c, d), c == k->l && d == k->t);
        ASSERT_EQ(g.CellExt(c, d), Point(k->r - c, k->b - d));
        ASSERT_EQ(g.IsXMergedCell(c, d), k->r > k->l);
        ASSERT_EQ(g.IsYMergedCell(c, d), k->b > k->t);
        ASSERT_EQ(g.GetCellEx(c, d), m.shown[std::size_t(k->t)][std::size_t(k->l)].text);
    }
};

// Texts a copy must bring back whole: line ends of every kind (one at the end too), TABs,
// quotes and Korean.
const char* const kClipTexts[] = {"x\ny", "x\r\ny", "x\ry", "a\tb", "say \"hi\"", "\"", "\"q\"\t",
                                  "국어 점수", "줄\n", "\r\n", " 앞뒤 ", "\"a\nb\"", "a\t\"\n"};

int RandomOpsSteps() {
    const char* v = std::getenv("ZV_GRID_STEPS");
    return v && *v ? std::max(1, std::atoi(v)) : 500;
}

TEST_P(RandomOps, MatchModel) {
    std::mt19937 rng(GetParam());
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const TColor colors[] = {clRed, clBlue, clGreen, clYellow};

    const long recordsBefore = TCellProperties::LiveCount();
    TDarAvodUndoRedo undo(nullptr);
    auto owned = std::make_unique<StoreGrid>(nullptr);
    StoreGrid& g = *owned;
    g.SetColCount(6);
    g.SetRowCount(12);
    // Every cell in view, so that an editor can open over any of it. The grid stands on a
    // shown form, so that its editors take the keyboard and a list they drop takes it from them.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 3100, 2100);
    g.SetParent(form.get());
    g.SetBounds(0, 0, 3000, 2000);
    form->Show();
    g.SetFocus();
    // Typing is on; texts beginning with "x" are refused. Every validation is an edit step's.
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.Navigation()->SetAppendOnArrowDown(true);
    g.SetUndoRedo(&undo);
    std::vector<AnsiString> asked, expectAsked;
    g.OnCellValidate = [&](TObject*, int, int, AnsiString& Value, bool& Valid) {
        asked.push_back(Value);
        Valid = Value.empty() || Value[0] != 'x';
    };
    Model m;
    m.colVisible.assign(6, true);
    m.colIds = {0, 1, 2, 3, 4, 5};
    m.nextId = 6;
    for (int r = 0; r < 12; ++r) m.shown.push_back(m.NewRow());
    auto shownColCount = [&] { return int(std::count(m.colVisible.begin(), m.colVisible.end(), true)); };
    int serial = 0;
    auto next = [&] { return "t" + std::to_string(serial++); };
    for (int c = 0; c < 6; ++c) {
        m.widths.push_back(50 + 7 * c);
        g.SetColWidths(c, m.widths.back());
    }
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c) {
            const std::string t = next();
            g.SetCellEx(c, r, t);
            m.shown[std::size_t(r)][std::size_t(c)].text = t;
        }
    Check(g, m, -1);
    zvtest::TTempDir xmlDir;
    // What the undo steps met, shown for the long form of the run.
    struct {
        int undos = 0, redos = 0, hidden = 0, lastHidden = 0, refused = 0, restarts = 0, xml = 0, loads = 0;
    } tally;

    for (int step = 0; step < RandomOpsSteps(); ++step) {
        const int op = pick(0, 39);
        const int rows = int(m.shown.size());
        const int total = int(m.shown.size() + m.hidden.size());
        bool keepsBehind = false;  // the operation leaves the rows behind the count alone
        // Hiding and showing rows keep the rows behind the count, but move them a slot on,
        // away from the real rows their edits were recorded by.
        bool shiftsBehind = false;
        switch (op) {
            case 0: {  // write a cell by real row, hidden or shown
                const int real = pick(0, total - 1), c = pick(0, m.Cols() - 1);
                const std::string t = next();
                g.SetCellsEx(c, real, t);
                const int h = m.FindHidden(real);
                if (h >= 0) {
                    m.hidden[std::size_t(h)].cells[std::size_t(c)].text = t;
                } else {
                    const int d = m.RemapRow(real);
                    const MergeModel* k = m.MergeAt(c, d);
                    // A covered cell writes its base.
                    m.shown[std::size_t(k ? k->t : d)][std::size_t(k ? k->l : c)].text = t;
                }
                keepsBehind = true;
                break;
            }
            case 1: {  // hide a shown row outside the merges
                if (rows <= 4) break;
                const int d = pick(1, rows - 1);
                if (m.RowInMerge(d)) break;
                g.HideRow(m.RemapRowInv(d));
                m.HideShown(d);
                keepsBehind = shiftsBehind = true;
                break;
            }
            case 2: {  // show a hidden row
                if (m.hidden.empty()) break;
                const int i = pick(0, int(m.hidden.size()) - 1);
                g.UnHideRow(m.hidden[std::size_t(i)].idx);
                m.ShowHidden(i);
                keepsBehind = shiftsBehind = true;
                break;
            }
            case 3: {  // hide a list of rows
                if (rows <= 6) break;
                const int d1 = pick(1, rows - 1), d2 = pick(1, rows - 1);
                if (m.RowInMerge(d1) || m.RowInMerge(d2)) break;
                TIntList list(0, 0);
                list.Add(m.RemapRowInv(d1));
                list.Add(m.RemapRowInv(d2));
                g.HideRowList(&list);
                m.HideShown(std::max(d1, d2));
                if (d1 != d2) m.HideShown(std::min(d1, d2));
                keepsBehind = shiftsBehind = true;
                break;
            }
            case 4: {  // show every hidden row
                if (pick(0, 1)) g.UnHideRowList();
                else g.UnHideRowsAll();
                while (!m.hidden.empty()) m.ShowHidden(0);
                keepsBehind = shiftsBehind = true;
                break;
            }
            case 5: {  // remove shown rows
                if (rows <= 5) break;
                const int d = pick(1, rows - 3);
                const int n = pick(1, 2);
                std::vector<int> removed;
                for (int k = 0; k < n; ++k) removed.push_back(m.RemapRowInv(d + k));
                if (pick(0, 1)) g.RemoveRows(d, n);
                else g.RemoveRowsInternal(d, n);
                for (auto& h : m.hidden)
                    h.idx -= int(std::count_if(removed.begin(), removed.end(), [&](int x) { return x < h.idx; }));
                // Their edits go with them.
                std::vector<int> gone;
                for (int k = 0; k < n; ++k) gone.push_back(m.shown[std::size_t(d + k)].id);
                m.DropEditsIf([&](const UndoModel& e) { return std::count(gone.begin(), gone.end(), e.row) > 0; });
                m.RowsRemoved(d, n);
                break;
            }
            case 6: {  // insert empty rows: hidden rows at or behind them move down with them
                if (rows > 30) break;
                const int d = pick(1, rows);
                const int n = pick(1, 2);
                const int real = m.RemapRowInv(d);
                g.InsertRows(d, n);
                m.DropBehindEdits(n);
                for (auto& h : m.hidden)
                    if (h.idx >= real) h.idx += n;
                m.RowsInserted(d, n, true);
                m.InsertNewRows(d, n);
                break;
            }
            case 7: {  // hide or show a column, the last one now and then
                const int c = pick(0, 2) == 0 ? m.Cols() - 1 : pick(0, m.Cols() - 1);
                if (m.colVisible[std::size_t(c)]) {
                    if (g.ColCount() <= 2) break;
                    g.HideColumn(c);
                    m.colVisible[std::size_t(c)] = false;
                } else {
                    g.UnHideColumn(c);
                    m.colVisible[std::size_t(c)] = true;
                }
                keepsBehind = true;
                break;
            }
            case 8: {  // remove a store column, shown or hidden; merges over it end
                if (m.Cols() <= 2) break;
                const int c = pick(0, m.Cols() - 1);
                g.RemoveCols(c, 1);
                m.DropEditsIf([&](const UndoModel& e) { return e.col == m.colIds[std::size_t(c)]; });
                m.colIds.erase(m.colIds.begin() + c);
                for (auto& row : m.shown) row.erase(row.begin() + c);
                for (auto& h : m.hidden) h.cells.erase(h.cells.begin() + c);
                m.colVisible.erase(m.colVisible.begin() + c);
                m.widths.erase(m.widths.begin() + c);
                m.DropMergesIf([&](const MergeModel& k) { return k.HasCol(c); });
                for (auto& k : m.merges)
                    if (k.l > c) --k.l, --k.r;
                // The grid always shows a column.
                if (std::find(m.colVisible.begin(), m.colVisible.end(), true) == m.colVisible.end())
                    m.colVisible[0] = true;
                break;
            }
            case 9: {  // insert a store column; a merge it would cut is split first
                if (m.Cols() > 10) break;
                const int c = pick(0, m.Cols());
                for (const auto& k : m.merges)
                    if (k.l < c && c <= k.r) g.SplitCells(k.l, k.t);
                m.DropMergesIf([&](const MergeModel& k) { return k.l < c && c <= k.r; });
                g.InsertCols(c, 1);
                m.colIds.insert(m.colIds.begin() + c, m.nextId++);
                for (auto& row : m.shown) row.insert(row.begin() + c, CellModel{});
                for (auto& h : m.hidden) h.cells.insert(h.cells.begin() + c, CellModel{});
                m.colVisible.insert(m.colVisible.begin() + c, true);
                m.widths.insert(m.widths.begin() + c, g.DefaultColWidth());
                for (auto& k : m.merges)
                    if (k.l >= c) ++k.l, ++k.r;
                break;
            }
            case 10: {  // clear a shown row: its merges end
                const int d = pick(0, rows - 1);
                g.ClearRows(d, 1);
                m.SetContent(d, RowModel(std::size_t(m.Cols())));
                m.DropMergesIf([&](const MergeModel& k) { return k.HasRow(d); });
                keepsBehind = true;
                break;
            }
            case 11:
            case 12: {  // merge a free rectangle of rows that are consecutive real rows
                const int w = pick(1, 3), h = pick(1, 3);
                if (w * h < 2 || w > m.Cols() || h > rows) break;
                const int l = pick(0, m.Cols() - w), t = pick(0, rows - h);
                const MergeModel n{l, t, l + w - 1, t + h - 1};
                if (m.RemapRowInv(n.b) - m.RemapRowInv(n.t) != h - 1) break;
                const bool overlaps = std::any_of(m.merges.begin(), m.merges.end(), [&](const MergeModel& o) {
                    return o.l <= n.r && n.l <= o.r && o.t <= n.b && n.t <= o.b;
                });
                if (overlaps) break;
                g.MergeCells(n.l, n.t, w, h);
                m.merges.push_back(n);
                keepsBehind = true;
                break;
            }
            case 13: {  // split the merge of a cell, or a plain cell
                const int c = pick(0, m.Cols() - 1), d = pick(0, rows - 1);
                g.SplitCells(c, d);
                m.DropMergesIf([&](const MergeModel& k) { return k.Has(c, d); });
                keepsBehind = true;
                break;
            }
            case 14: {  // colour a cell, now and then one row past the count
                const int c = pick(0, m.Cols() - 1);
                const TColor color = colors[pick(0, 3)];
                if (pick(0, 4) == 0) {
                    g.GetCellProperties(c, rows)->SetBrushColor(color);
                    break;
                }
                const int d = pick(0, rows - 1);
                g.GetCellProperties(c, d)->SetBrushColor(color);
                m.shown[std::size_t(d)][std::size_t(c)].color = color;
                keepsBehind = true;
                break;
            }
            case 15: {  // a real column's width
                const int c = pick(0, m.Cols() - 1), w = pick(20, 120);
                g.SetAllColWidths(c, w);
                m.widths[std::size_t(c)] = w;
                keepsBehind = true;
                break;
            }
            case 16: {  // move a row where no merge is
                const int from = pick(0, rows - 1), to = pick(0, rows - 1);
                if (!m.RowsFree(std::min(from, to), std::max(from, to))) break;
                // The row takes the real place of the target; hidden rows keep their neighbours.
                const int rf = m.RemapRowInv(from), rt = m.RemapRowInv(to);
                g.MoveRow(from, to);
                for (auto& h : m.hidden) {
                    if (rf < rt && h.idx > rf && h.idx <= rt) --h.idx;
                    if (rf > rt && h.idx >= rt && h.idx < rf) ++h.idx;
                }
                RowModel row = m.shown[std::size_t(from)];
                m.shown.erase(m.shown.begin() + from);
                m.shown.insert(m.shown.begin() + to, row);
                keepsBehind = true;
                break;
            }
            case 17: {  // copy a row or a column outside the merges
                if (pick(0, 1)) {
                    const int from = pick(0, rows - 1), to = pick(0, rows - 1);
                    if (m.RowInMerge(from) || m.RowInMerge(to)) break;
                    g.CopyRows(to, from);
                    m.SetContent(to, m.shown[std::size_t(from)]);
                } else {
                    const int from = pick(0, m.Cols() - 1), to = pick(0, m.Cols() - 1);
                    if (m.ColInMerge(from) || m.ColInMerge(to)) break;
                    g.CopyCols(to, from);
                    for (auto& row : m.shown) row[std::size_t(to)] = row[std::size_t(from)];
                }
                keepsBehind = true;
                break;
            }
            case 18: {  // lower the row count; merges over the rows that go are split first
                const int n = pick(1, 3);
                if (rows - n < 5) break;
                // Hidden rows behind the cut would have no place to come back to.
                if (!m.hidden.empty() && m.hidden.back().idx > m.RemapRowInv(rows - n)) break;
                for (const auto& k : m.merges)
                    if (k.b >= rows - n) g.SplitCells(k.l, k.t);
                m.DropMergesIf([&](const MergeModel& k) { return k.b >= rows - n; });
                g.SetRowCount(rows - n);
                m.behind.insert(m.behind.begin(), m.shown.end() - n, m.shown.end());
                m.shown.resize(std::size_t(rows - n));
                keepsBehind = true;
                break;
            }
            case 19: {  // raise the row count: the rows behind it come back as they were
                const int n = pick(1, 3);
                if (rows + n > 34) break;
                g.SetRowCount(rows + n);
                const int known = std::min(n, int(m.behind.size()));
                m.shown.insert(m.shown.end(), m.behind.begin(), m.behind.begin() + known);
                m.behind.erase(m.behind.begin(), m.behind.begin() + known);
                // Rows the model lost while they were behind the count: start them empty.
                if (known < n) {
                    g.ClearRows(rows + known, n - known);
                    m.InsertNewRows(rows + known, n - known);
                }
                keepsBehind = true;
                break;
            }
            case 20: {  // hide a range of real rows, some of them hidden already
                if (rows <= 7) break;
                const int d = pick(1, rows - 4), n = pick(1, 3);
                const int from = m.RemapRowInv(d), to = from + n - 1;
                if (to >= total) break;
                std::vector<int> reals;
                for (int real = from; real <= to; ++real)
                    if (m.FindHidden(real) < 0) reals.push_back(real);
                if (!m.RowsFree(d, d + int(reals.size()) - 1)) break;
                g.HideRowsEx(from, to);
                for (std::size_t k = reals.size(); k-- > 0;) m.HideShown(m.RemapRow(reals[k]));
                keepsBehind = shiftsBehind = true;
                break;
            }
            case 21: {  // clear a rectangle of shown cells: merges through it end
                const int c1 = pick(0, m.Cols() - 1), c2 = pick(c1, m.Cols() - 1);
                const int d1 = pick(0, rows - 1), d2 = pick(d1, std::min(rows - 1, d1 + 2));
                g.ClearRect(c1, d1, c2, d2);
                for (int d = d1; d <= d2; ++d)
                    for (int c = c1; c <= c2; ++c) m.shown[std::size_t(d)][std::size_t(c)] = CellModel{};
                m.DropMergesIf([&](const MergeModel& k) { return k.l <= c2 && c1 <= k.r && k.t <= d2 && d1 <= k.b; });
                keepsBehind = true;
                break;
            }
            case 22: {  // move a shown column by display position, outside the merges
                const int shownCols = int(std::count(m.colVisible.begin(), m.colVisible.end(), true));
                const int from = pick(0, shownCols - 1), to = pick(0, shownCols - 1);
                const int rf = m.RealCol(from), rt = m.RealCol(to);
                bool free = true;
                for (int c = std::min(rf, rt); c <= std::max(rf, rt); ++c) free = free && !m.ColInMerge(c);
                if (!free) break;
                g.MoveColumn(from, to);
                m.MoveCol(rf, rt);
                keepsBehind = true;
                break;
            }
            case 23: {  // swap two shown columns by display position
                const int shownCols = int(std::count(m.colVisible.begin(), m.colVisible.end(), true));
                const int a = pick(0, shownCols - 1), b = pick(0, shownCols - 1);
                const int ra = m.RealCol(a), rb = m.RealCol(b);
                if (m.ColInMerge(ra) || m.ColInMerge(rb)) break;
                g.SwapColumns(a, b);
                auto swapIn = [&](RowModel& row) { std::swap(row[std::size_t(ra)], row[std::size_t(rb)]); };
                for (auto& row : m.shown) swapIn(row);
                for (auto& h : m.hidden) swapIn(h.cells);
                std::swap(m.widths[std::size_t(ra)], m.widths[std::size_t(rb)]);
                std::swap(m.colIds[std::size_t(ra)], m.colIds[std::size_t(rb)]);
                keepsBehind = true;
                break;
            }
            case 24: {  // swap two shown rows outside the merges
                const int a = pick(0, rows - 1), b = pick(0, rows - 1);
                if (m.RowInMerge(a) || m.RowInMerge(b)) break;
                g.SwapRows(a, b);
                std::swap(m.shown[std::size_t(a)], m.shown[std::size_t(b)]);
                keepsBehind = true;
                break;
            }
            case 25: {  // fold and open a node over shown and hidden rows, then drop it
                if (rows < 4) break;
                const int d = pick(1, rows - 2), span = pick(2, 5);
                const int real = m.RemapRowInv(d);
                if (real + span > total) break;
                bool free = true;
                for (int k = d; k < rows && m.RemapRowInv(k) < real + span; ++k) free = free && !m.RowInMerge(k);
                if (!free) break;
                g.AddNode(real, span);
                g.ContractNode(real);
                for (int k = rows - 1; k > d; --k)
                    if (m.RemapRowInv(k) < real + span && int(m.shown.size()) > 1) m.HideShown(k);
                Check(g, m, step);
                if (HasFatalFailure()) break;
                g.ExpandNode(real);
                for (int i = int(m.hidden.size()) - 1; i >= 0; --i) {
                    const int idx = m.hidden[std::size_t(i)].idx;
                    if (idx > real && idx < real + span) m.ShowHidden(i);
                }
                g.RemoveNode(real);
                EXPECT_EQ(g.NodeCount(), 0);
                break;
            }
            case 26: {  // raise the column count: new real columns at the end, shown
                const int n = pick(2, 3);
                if (m.Cols() + n > 14) break;
                const int first = m.Cols();
                g.SetColCount(g.ColCount() + n);
                // Texts left behind a lowered count or a removed column are not the point here.
                g.ClearCols(first, n);
                for (auto& row : m.shown) row.resize(std::size_t(first + n));
                for (auto& h : m.hidden) h.cells.resize(std::size_t(first + n));
                m.colVisible.resize(std::size_t(first + n), true);
                m.widths.resize(std::size_t(first + n), g.DefaultColWidth());
                for (int k = 0; k < n; ++k) m.colIds.push_back(m.nextId++);
                // The new columns get texts in every shown row, as a teacher fills a new column.
                for (int d = 0; d < int(m.shown.size()); ++d)
                    for (int c = first; c < first + n; ++c) {
                        if (m.MergeAt(c, d) || pick(0, 3) == 0) continue;
                        const std::string t = next();
                        g.SetCellEx(c, d, t);
                        m.shown[std::size_t(d)][std::size_t(c)].text = t;
                    }
                // Rows behind the row count are left to the model's rows cleared when they come back.
                break;
            }
            case 27: {  // a filter on a shown column's texts, on or off
                if (g.FilterActive()) {
                    g.SetFilterActive(false);
                    while (!m.hidden.empty()) m.ShowHidden(0);
                    break;
                }
                if (!m.hidden.empty() || !m.merges.empty()) break;
                const int shownCols = int(std::count(m.colVisible.begin(), m.colVisible.end(), true));
                const int c = m.RealCol(pick(0, shownCols - 1));
                const char digit = char('0' + pick(0, 9));
                g.Filter()->Clear();
                TFilterData* f = g.Filter()->Add();
                f->SetColumn(Smallint(c));
                f->SetCondition(AnsiString("*") + digit + "*");
                const int fixedRows = g.FixedRows();
                g.SetFilterActive(true);
                std::vector<int> rejected;
                for (int d = fixedRows; d < rows; ++d)
                    if (m.shown[std::size_t(d)][std::size_t(c)].text.find(digit) == std::string::npos) rejected.push_back(d);
                // The grid always shows a row: the last one rejected stays.
                if (int(rejected.size()) >= rows) rejected.pop_back();
                for (std::size_t k = rejected.size(); k-- > 0;) m.HideShown(rejected[k]);
                break;
            }
            case 28: {  // type a text into a cell and Enter; a refused one's editor is closed by code
                const int shownCols = shownColCount();
                if (shownCols < 2 || rows < 2) break;
                const int dc = pick(1, shownCols - 1), d = pick(1, rows - 1);
                const int c = m.RealCol(dc);
                if (m.MergeAt(c, d)) break;
                g.FocusCell(dc, d, true);
                ASSERT_EQ(g.Col(), dc) << "step " << step;
                ASSERT_EQ(g.Row(), d) << "step " << step;
                g.ShowEditor();
                TInplaceEdit* ed = g.InplaceEditor();
                ASSERT_TRUE(ed && ed->Visible()) << "step " << step;
                const bool refuse = pick(0, 2) == 0;
                const std::string before = m.shown[std::size_t(d)][std::size_t(c)].text;
                const std::string t = (refuse ? "x" : "e") + next();
                ed->SetText(t);
                // Enter as the keyboard brings it: the key, then its character.
                ed->Perform(WM_KEYDOWN, VK_RETURN, 0);
                ed->Perform(WM_CHAR, '\r', 0);
                expectAsked.push_back(t);
                if (refuse) {
                    EXPECT_TRUE(ed->Visible()) << "step " << step << ": editing goes on after a refusal";
                    // Now and then another text is typed before the code closes the editor: it
                    // is judged once, as when the user leaves the cell.
                    if (pick(0, 1)) {
                        const bool again = pick(0, 1) == 0;
                        const std::string t2 = (again ? "x" : "e") + next();
                        ed->SetText(t2);
                        expectAsked.push_back(t2);
                        if (!again) {
                            m.shown[std::size_t(d)][std::size_t(c)].text = t2;
                            m.Edited(d, c, before, t2);
                        }
                    }
                    g.HideEditor();
                } else {
                    m.shown[std::size_t(d)][std::size_t(c)].text = t;
                    m.Edited(d, c, before, t);
                    // Undone at once: back to the text the cell had when the edit began.
                    if (pick(0, 2) == 0) {
                        undo.Undo();
                        m.shown[std::size_t(d)][std::size_t(c)].text = before;
                        --m.level;
                    }
                }
                keepsBehind = true;
                break;
            }
            case 29: {  // move the current cell: nothing is validated or written
                const int shownCols = shownColCount();
                if (shownCols < 2 || rows < 2) break;
                g.FocusCell(pick(1, shownCols - 1), pick(1, rows - 1), true);
                keepsBehind = true;
                break;
            }
            case 30: {  // Down on the last row appends an empty row
                if (rows > 34 || rows < 2 || g.Col() < 1) break;
                g.FocusCell(g.Col(), rows - 1, true);
                g.Perform(WM_KEYDOWN, VK_DOWN, 0);
                m.DropBehindEdits(1);
                m.shown.push_back(m.NewRow());
                ASSERT_EQ(g.Row(), rows) << "step " << step << ": on the new row";
                break;
            }
            case 32: {  // type into a cell and click another one while the edit is open
                const int shownCols = shownColCount();
                if (shownCols < 2 || rows < 3) break;
                const int dc = pick(1, shownCols - 1), d = pick(1, rows - 1);
                const int dc2 = pick(1, shownCols - 1), d2 = pick(1, rows - 1);
                const int c = m.RealCol(dc);
                if ((dc == dc2 && d == d2) || m.MergeAt(c, d) || m.MergeAt(m.RealCol(dc2), d2)) break;
                g.FocusCell(dc, d, true);
                g.ShowEditor();
                TInplaceEdit* ed = g.InplaceEditor();
                ASSERT_TRUE(ed && ed->Visible()) << "step " << step;
                const bool refuse = pick(0, 2) == 0;
                const std::string t = (refuse ? "x" : "e") + next();
                ed->SetText(t);
                // As on a display, the focus may leave the editor for the grid before the press.
                if (pick(0, 1)) ed->Perform(WM_KILLFOCUS, WPARAM(g.Handle()), 0);
                const TRect rc = g.CellRect(dc2, d2);
                const LPARAM at = MakeLParam((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
                g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
                g.Perform(WM_LBUTTONUP, 0, at);
                expectAsked.push_back(t);
                if (refuse) {
                    EXPECT_EQ(g.Col(), dc) << "step " << step << ": a refused text keeps its cell";
                    EXPECT_EQ(g.Row(), d) << "step " << step;
                    EXPECT_TRUE(ed->Visible()) << "step " << step << ": editing goes on after a refusal";
                    g.HideEditor();
                } else {
                    m.Edited(d, c, m.shown[std::size_t(d)][std::size_t(c)].text, t);
                    m.shown[std::size_t(d)][std::size_t(c)].text = t;
                    EXPECT_EQ(g.Col(), dc2) << "step " << step << ": the click moved the current cell";
                    EXPECT_EQ(g.Row(), d2) << "step " << step;
                }
                keepsBehind = true;
                break;
            }
            case 33: {  // type on a current cell that the top row moved out of view, and Enter
                const int shownCols = shownColCount();
                if (shownCols < 2 || rows < 10) break;
                const int dc = pick(1, shownCols - 1), d = pick(1, rows - 1);
                const int c = m.RealCol(dc);
                if (m.MergeAt(c, d)) break;
                g.FocusCell(dc, d, true);
                // A few rows in view; the view goes to the other end of the grid.
                g.SetBounds(0, 0, 3000, 130);
                g.SetTopRow(d > rows / 2 ? 1 : rows - 1);
                const bool outOfView = d < g.TopRow() || d >= g.TopRow() + g.VisibleRowCount();
                if (outOfView) {
                    const bool refuse = pick(0, 2) == 0;
                    const std::string t = (refuse ? "x" : "e") + next();
                    // The first character goes to the grid and opens the editor, the rest to
                    // the editor, which has the focus from then on.
                    g.Perform(WM_CHAR, Byte(t[0]), 0);
                    TInplaceEdit* ed = g.InplaceEditor();
                    EXPECT_TRUE(d >= g.TopRow() && d < g.TopRow() + g.VisibleRowCount())
                        << "step " << step << ": the typed-on cell came into view";
                    ASSERT_TRUE(ed && ed->Visible()) << "step " << step;
                    for (std::size_t i = 1; i < t.size(); ++i) ed->Perform(WM_CHAR, Byte(t[i]), 0);
                    EXPECT_EQ(ed->Text(), t) << "step " << step;
                    ed->Perform(WM_KEYDOWN, VK_RETURN, 0);
                    ed->Perform(WM_CHAR, '\r', 0);
                    expectAsked.push_back(t);
                    if (refuse) {
                        g.HideEditor();
                    } else {
                        m.Edited(d, c, m.shown[std::size_t(d)][std::size_t(c)].text, t);
                        m.shown[std::size_t(d)][std::size_t(c)].text = t;
                    }
                }
                g.SetBounds(0, 0, 3000, 2000);
                g.SetTopRow(g.FixedRows());
                keepsBehind = true;
                break;
            }
            case 34: {  // type into a cell and turn the wheel while the edit is open
                const int shownCols = shownColCount();
                if (shownCols < 2 || rows < 3) break;
                const int dc = pick(1, shownCols - 1), d = pick(1, rows - 1);
                const int c = m.RealCol(dc);
                if (m.MergeAt(c, d)) break;
                g.FocusCell(dc, d, true);
                g.ShowEditor();
                TInplaceEdit* ed = g.InplaceEditor();
                ASSERT_TRUE(ed && ed->Visible()) << "step " << step;
                const bool refuse = pick(0, 2) == 0;
                const std::string t = (refuse ? "x" : "e") + next();
                ed->SetText(t);
                // Towards the user (down) or away.
                const auto notch = [&] {
                    const int delta = pick(0, 1) ? -120 : 120;
                    g.Perform(WM_MOUSEWHEEL, WPARAM(Word(Smallint(delta))) << 16, 0);
                };
                notch();
                expectAsked.push_back(t);
                if (refuse) {
                    EXPECT_EQ(g.Col(), dc) << "step " << step << ": a refused text keeps its cell";
                    EXPECT_EQ(g.Row(), d) << "step " << step;
                    EXPECT_TRUE(ed->Visible()) << "step " << step << ": editing goes on after a refusal";
                    // Nothing typed since: a second notch moves on and writes nothing.
                    if (pick(0, 1)) notch();
                } else {
                    m.Edited(d, c, m.shown[std::size_t(d)][std::size_t(c)].text, t);
                    m.shown[std::size_t(d)][std::size_t(c)].text = t;
                }
                // A notch against the first or last row moves nothing and leaves the edit open:
                // the code closes it. The text is judged once in all.
                g.HideEditor();
                keepsBehind = true;
                break;
            }
            case 35: {  // type into a cell and click the scroll bar while the edit is open
                const int shownCols = shownColCount();
                if (shownCols < 2 || rows < 10) break;
                const int dc = pick(1, shownCols - 1), d = pick(1, rows - 1);
                const int c = m.RealCol(dc);
                if (m.MergeAt(c, d)) break;
                // A few rows in view, the edited cell among them.
                g.SetBounds(0, 0, 3000, 130);
                g.FocusCell(dc, d, true);
                g.ShowEditor();
                TInplaceEdit* ed = g.InplaceEditor();
                ASSERT_TRUE(ed && ed->Visible()) << "step " << step;
                const bool refuse = pick(0, 2) == 0;
                const std::string t = (refuse ? "x" : "e") + next();
                ed->SetText(t);
                // A press on the bar gives the focus to the grid (mostly), then the bar scrolls.
                if (pick(0, 3)) ed->Perform(WM_KILLFOCUS, WPARAM(g.Handle()), 0);
                const int code = pick(0, 3);
                g.Perform(WM_VSCROLL, code == 0 ? SB_PAGEUP : code == 1 ? SB_LINEDOWN : SB_PAGEDOWN, 0);
                const std::string before = m.shown[std::size_t(d)][std::size_t(c)].text;
                EXPECT_TRUE(g.Cells(c, d) == before || g.Cells(c, d) == (refuse ? before : t))
                    << "step " << step << ": the bar wrote " << g.Cells(c, d);
                // The code closes the editor if the scroll left it open: the edit is judged once
                // in all.
                g.HideEditor();
                expectAsked.push_back(t);
                if (!refuse) {
                    m.Edited(d, c, before, t);
                    m.shown[std::size_t(d)][std::size_t(c)].text = t;
                }
                EXPECT_EQ(g.Row(), d) << "step " << step << ": the bar moves no current cell";
                g.SetBounds(0, 0, 3000, 2000);
                g.SetTopRow(g.FixedRows());
                keepsBehind = true;
                break;
            }
            case 31: {  // copy a block of texts to the clipboard and paste it elsewhere
                const int shownCols = shownColCount();
                const int w = pick(1, 3), h = pick(1, 3);
                if (shownCols - 1 < w || rows - 1 < h) break;
                const int sc = pick(1, shownCols - w), sr = pick(1, rows - h);
                const int tc = pick(1, shownCols - w), tr = pick(1, rows - h);
                bool free = true;
                for (int i = 0; i < w; ++i)
                    for (int j = 0; j < h; ++j)
                        free = free && !m.MergeAt(m.RealCol(sc + i), sr + j) && !m.MergeAt(m.RealCol(tc + i), tr + j);
                if (!free) break;
                std::vector<std::vector<std::string>> block(static_cast<std::size_t>(h), std::vector<std::string>(static_cast<std::size_t>(w)));
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        const int k = pick(0, int(std::size(kClipTexts)));
                        // Now and then a cell keeps its own text; the serial number goes before or
                        // after, so that texts begin and end with the odd characters too.
                        std::string t = m.shown[std::size_t(sr + j)][std::size_t(m.RealCol(sc + i))].text;
                        if (k < int(std::size(kClipTexts))) t = pick(0, 1) ? next() + kClipTexts[k] : kClipTexts[k] + next();
                        // (A one-row copy ending in an empty cell leaves the cell under it alone.)
                        if (t.empty()) t = next();
                        g.SetCellEx(m.RealCol(sc + i), sr + j, t);
                        m.shown[std::size_t(sr + j)][std::size_t(m.RealCol(sc + i))].text = t;
                        block[std::size_t(j)][std::size_t(i)] = t;
                    }
                g.SetSelection(TGridRect{sc, sr, sc + w - 1, sr + h - 1});
                g.CopySelectionToClipboard();
                g.SetSelection(TGridRect{tc, tr, tc, tr});
                g.PasteSelectionFromClipboard();
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        const std::string& t = block[std::size_t(j)][std::size_t(i)];
                        m.shown[std::size_t(tr + j)][std::size_t(m.RealCol(tc + i))].text = t;
                        EXPECT_EQ(g.Cells(m.RealCol(tc + i), tr + j), t)
                            << "step " << step << " pasted " << i << "," << j << " of the copy "
                            << ::testing::PrintToString(std::string(Clipboard()->AsText()));
                    }
                keepsBehind = true;
                break;
            }
            case 36: {  // undo or redo a typed edit, whatever its row and column went through
                const int n = int(m.edits.size());
                const bool back = m.level > 0 && (m.level == n || pick(0, 1));
                if (!back && m.level >= n) break;
                const UndoModel e = m.edits[std::size_t(back ? m.level - 1 : m.level)];
                const std::string& text = back ? e.orig : e.value;
                const int c = m.RealColOfId(e.col);
                ASSERT_GE(c, 0) << "step " << step << ": an edit kept for a column that went";
                auto find = [&](const auto& list, auto id) {
                    for (int k = 0; k < int(list.size()); ++k)
                        if (id(list[std::size_t(k)]) == e.row) return k;
                    return -1;
                };
                const int d = find(m.shown, [](const RowModel& x) { return x.id; });
                const int h = find(m.hidden, [](const HiddenRowModel& x) { return x.cells.id; });
                const int b = find(m.behind, [](const RowModel& x) { return x.id; });
                keepsBehind = true;
                if (d < 0 && h < 0 && b < 0) {
                    // Its row was written over behind the count: no row the model follows.
                    ++tally.restarts;
                    undo.Reset();
                    m.edits.clear();
                    m.level = 0;
                    break;
                }
                // The column's display place: one hidden behind the last shown has none, yet
                // its cells are in the store to write.
                const int dc = int(std::count(m.colVisible.begin(), m.colVisible.begin() + c, true));
                if (b >= 0) {
                    EXPECT_THROW(back ? undo.Undo() : undo.Redo(), EInvalidGridOperation) << "step " << step;
                    ++tally.refused;
                    break;
                }
                if (back) undo.Undo();
                else undo.Redo();
                m.level += back ? -1 : 1;
                ++(back ? tally.undos : tally.redos);
                if (h >= 0) ++tally.hidden;
                if (dc >= shownColCount()) ++tally.lastHidden;
                if (d >= 0) {
                    // A cell a merge now covers writes its base.
                    const MergeModel* k = m.MergeAt(c, d);
                    m.shown[std::size_t(k ? k->t : d)][std::size_t(k ? k->l : c)].text = text;
                    // (A hidden column's edit makes the next shown column current, which may
                    // lie in a merge.)
                    if (!k && m.colVisible[std::size_t(c)] && d >= g.FixedRows() && dc >= g.FixedCols()) {
                        EXPECT_EQ(g.Row(), d) << "step " << step << ": the current cell goes to the edit";
                        EXPECT_EQ(g.Col(), dc) << "step " << step;
                    }
                    // A column hidden behind the last shown: the edit's row, on the last shown column.
                    const int last = shownColCount() - 1;
                    if (dc > last && !m.MergeAt(m.RealCol(last), d) && d >= g.FixedRows() && last >= g.FixedCols()) {
                        EXPECT_EQ(g.Row(), d) << "step " << step << ": the current cell goes to the edit's row";
                        EXPECT_EQ(g.Col(), last) << "step " << step;
                    }
                } else {
                    m.hidden[std::size_t(h)].cells[std::size_t(c)].text = text;
                }
                break;
            }
            case 38: {  // load a file of more records than the grid shows, as CSV, text file or stream
                // The shown columns take the file's texts; the rows past the count come from
                // behind it as they were there (a hidden row's slot empty), hidden columns and all.
                // A file's cells go where they are, not to a merge's base.
                for (const auto& k : m.merges) g.SplitCells(k.l, k.t);
                m.merges.clear();
                // As the teacher does: a row hidden, then a longer list loaded.
                if (m.behind.empty() && rows > 4) {
                    const int d = pick(1, rows - 1);
                    g.HideRow(m.RemapRowInv(d));
                    m.HideShown(d);
                    shiftsBehind = true;
                }
                const int n = std::min(pick(1, 3), int(m.behind.size()));
                const int records = int(m.shown.size()) + n;
                if (n == 0 || records > 34) break;
                const int shownCols = shownColCount();
                std::vector<std::vector<std::string>> texts(static_cast<std::size_t>(records));
                std::string csv, text = std::to_string(shownCols) + "," + std::to_string(records) + "\r\n";
                for (int d = 0; d < records; ++d)
                    for (int c = 0; c < shownCols; ++c) {
                        const std::string t = next();
                        texts[std::size_t(d)].push_back(t);
                        csv += (c ? "," : "") + t + (c == shownCols - 1 ? "\r\n" : "");
                        text += std::to_string(c) + "," + std::to_string(d) + "," + t + "\r\n";
                    }
                const int way = pick(0, 2);
                if (way == 2) {
                    TStringStream s(text);
                    g.LoadFromStream(&s);
                } else {
                    const std::string file = xmlDir.File(way == 0 ? "grid.csv" : "grid.txt");
                    zvtest::WriteFileBytes(file, way == 0 ? csv : text);
                    if (way == 0) g.LoadFromCSV(file.c_str());
                    else g.LoadFromFile(file.c_str());
                }
                m.shown.insert(m.shown.end(), m.behind.begin(), m.behind.begin() + n);
                m.behind.erase(m.behind.begin(), m.behind.begin() + n);
                for (int d = 0; d < records; ++d)
                    for (int c = 0; c < shownCols; ++c)
                        m.shown[std::size_t(d)][std::size_t(m.RealCol(c))].text = texts[std::size_t(d)][std::size_t(c)];
                ++tally.loads;
                keepsBehind = true;
                break;
            }
            case 39: {  // a combo, pick-only list or edit-with-button editor: a value, a list dropped, a wheel notch
                const int shownCols = shownColCount();
                if (shownCols < 2 || rows < 3) break;
                const int dc = pick(1, shownCols - 1), d = pick(1, rows - 1);
                const int c = m.RealCol(dc);
                if (m.MergeAt(c, d)) break;
                const TEditorType kinds[] = {edComboEdit, edComboList, edEditBtn};
                const TEditorType kind = kinds[pick(0, 2)];
                g.OnGetEditorType = [kind](TObject*, int, int, TEditorType& e) { e = kind; };
                auto normal = ScopeExit([&] { g.OnGetEditorType = nullptr; });
                // Fresh items: none is a text a cell holds.
                g.ClearComboString();
                for (int i = 0; i < 3; ++i) g.AddComboString("e" + next());
                g.FocusCell(dc, d, true);
                g.ShowEditor();
                TWinControl* ed = g.EditControl();
                ASSERT_TRUE(ed && ed->Visible()) << "step " << step;
                auto* combo = dynamic_cast<TCustomComboBox*>(ed);
                if (kind == edComboList) {
                    combo->SetItemIndex(pick(0, 2));
                } else {
                    ed->SetText((pick(0, 2) == 0 ? "x" : "e") + next());
                }
                if (combo && pick(0, 1)) {
                    // The list dropped takes the keyboard as part of the edit; a pick-only list
                    // moves on an item in it.
                    combo->SetDroppedDown(true);
                    EXPECT_TRUE(ed->Visible()) << "step " << step << ": the list dropped ended the edit";
                    if (kind == edComboList && pick(0, 1)) ed->Perform(WM_KEYDOWN, VK_DOWN, 0);
                    combo->SetDroppedDown(false);
                    ASSERT_TRUE(ed->Visible()) << "step " << step << ": the list closed ended the edit";
                }
                const std::string before = m.shown[std::size_t(d)][std::size_t(c)].text;
                // The value as the editor has it when the wheel turns: a combo takes the notch
                // as its next or previous item and stays open.
                const int delta = pick(0, 1) ? -120 : 120;
                if (combo) {
                    g.Perform(WM_MOUSEWHEEL, WPARAM(Word(Smallint(delta))) << 16, 0);
                    EXPECT_EQ(g.Row(), d) << "step " << step << ": the combo took the wheel";
                    ASSERT_TRUE(ed->Visible()) << "step " << step;
                }
                const std::string t = ed->Text();
                const bool refuse = !t.empty() && t[0] == 'x';
                if (!combo) g.Perform(WM_MOUSEWHEEL, WPARAM(Word(Smallint(delta))) << 16, 0);
                // Enter ends what the wheel left open (a combo's edit, an edit at the first or
                // last row, an edit the refusal kept); a refused text's editor is closed by code.
                if (ed->Visible()) ed->Perform(WM_KEYDOWN, VK_RETURN, 0);
                if (ed->Visible()) g.HideInplaceEdit();
                EXPECT_FALSE(ed->Visible()) << "step " << step;
                expectAsked.push_back(t);
                if (refuse) {
                    EXPECT_EQ(g.Row(), d) << "step " << step << ": a refused value keeps its cell";
                } else {
                    m.Edited(d, c, before, t);
                    m.shown[std::size_t(d)][std::size_t(c)].text = t;
                }
                keepsBehind = true;
                break;
            }
            case 37: {  // save to XML and load the file back: shown cells as they were, hidden rows kept
                if (g.ColCount() <= g.FixedCols() || rows <= g.FixedRows()) break;
                const std::string file = xmlDir.File("grid.xml");
                g.SaveFixedCells = false;
                g.SaveToXML(file.c_str(), "list", "rec", nullptr);
                g.LoadFromXML(file.c_str(), false);
                g.SaveFixedCells = true;
                if (!m.hidden.empty()) ++tally.xml;
                // The file holds a cell a merge covers as empty.
                for (int d = g.FixedRows(); d < rows; ++d)
                    for (int c = 0; c < m.Cols(); ++c) {
                        const MergeModel* k = m.MergeAt(c, d);
                        if (k && !(k->l == c && k->t == d) && m.colVisible[std::size_t(c)] &&
                            std::count(m.colVisible.begin(), m.colVisible.begin() + c, true) >= g.FixedCols())
                            m.shown[std::size_t(d)][std::size_t(c)].text.clear();
                    }
                break;
            }
        }
        if (!keepsBehind || shiftsBehind) {
            // The model no longer follows the rows behind the count, or their edits: those
            // are in a row it does not know (-1).
            for (auto& e : m.edits)
                for (const RowModel& b : m.behind)
                    if (e.row == b.id) e.row = -1;
        }
        if (!keepsBehind) m.behind.clear();
        const bool unknown = std::any_of(m.edits.begin(), m.edits.end(), [](const UndoModel& e) { return e.row < 0; });
        if (unknown && (undo.Items()->Count() != int(m.edits.size()) || undo.Level() != m.level)) {
            // An edit in such a row went: the list starts afresh.
            undo.Reset();
            m.edits.clear();
            m.level = 0;
        }
        EXPECT_EQ(undo.Items()->Count(), int(m.edits.size())) << "step " << step << ": the edits kept";
        EXPECT_EQ(undo.Level(), m.level) << "step " << step;
        Check(g, m, step);
        EXPECT_EQ(asked, expectAsked) << "step " << step << ": only the edit steps validate, each once";
        EXPECT_TRUE(RecordsAccounted(g, recordsBefore));
        if (HasFatalFailure() || HasNonfatalFailure()) {
            ADD_FAILURE() << "op " << op << " at step " << step << " seed " << GetParam();
            return;
        }
    }
    if (std::getenv("ZV_GRID_STEPS"))
        std::printf("seed %u: %d undos, %d redos (%d into hidden rows, %d into a hidden last column), %d refused "
                    "behind the count, %d list restarts, %d XML loads with hidden rows, %d loads past the count\n",
                    GetParam(), tally.undos, tally.redos, tally.hidden, tally.lastHidden, tally.refused, tally.restarts,
                    tally.xml, tally.loads);
    g.OnCellValidate = nullptr;
    g.SetUndoRedo(nullptr);
    owned.reset();
    form.reset();
    EXPECT_EQ(TCellProperties::LiveCount(), recordsBefore) << "records left after the grid";
}

// Seeds 1-24 of 500 steps by default; ZV_GRID_SEED=first and ZV_GRID_RUNS=count run other
// seeds and ZV_GRID_STEPS=n longer sequences, e.g.
// ZV_GRID_SEED=1000 ZV_GRID_RUNS=30 ZV_GRID_STEPS=30000 test_grid --gtest_filter='Seeds/RandomOps*'.
std::vector<unsigned> RandomOpsSeeds() {
    auto number = [](const char* name, unsigned fallback) {
        const char* v = std::getenv(name);
        return v && *v ? unsigned(std::strtoul(v, nullptr, 10)) : fallback;
    };
    const unsigned first = number("ZV_GRID_SEED", 1), runs = number("ZV_GRID_RUNS", 24);
    std::vector<unsigned> seeds;
    for (unsigned k = 0; k < runs; ++k) seeds.push_back(first + k);
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOps, ::testing::ValuesIn(RandomOpsSeeds()));

// Store operations in any order and at any place the grid accepts, merges over merges and
// copies into merged rows included, checked only for their records: each one alive sits
// in one slot, and none is left when the grid goes.
class RandomRecords : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomRecords, EveryRecordFreedOnce) {
    std::mt19937 rng(GetParam());
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const long before = TCellProperties::LiveCount();
    {
        StoreGrid g(nullptr);
        g.SetColCount(5);
        g.SetRowCount(10);
        for (int step = 0; step < 300; ++step) {
            const int rows = g.RowCount(), cols = g.TotalColCount();
            const int op = pick(0, 15);
            try {
                switch (op) {
                    case 0: g.GetCellProperties(pick(0, cols), pick(0, rows))->SetBrushColor(clRed); break;
                    case 1: g.MergeCells(pick(0, cols - 1), pick(0, rows - 1), pick(1, 3), pick(1, 3)); break;
                    case 2: g.SplitCells(pick(0, cols - 1), pick(0, rows - 1)); break;
                    case 3: g.CopyRows(pick(0, rows - 1), pick(0, rows - 1)); break;
                    case 4: g.CopyCols(pick(0, cols - 1), pick(0, cols - 1)); break;
                    case 5: if (rows > 3) g.SetRowCount(rows - pick(1, 3)); break;
                    case 6: if (rows < 30) g.SetRowCount(rows + pick(1, 3)); break;
                    case 7: if (rows < 30) g.InsertRows(pick(0, rows), pick(1, 3)); break;
                    case 8: if (rows > 3) g.RemoveRows(pick(0, rows - 2), 1); break;
                    case 9: if (cols < 9) g.InsertCols(pick(0, cols), 1); break;
                    case 10: if (cols > 2) g.RemoveCols(pick(0, cols - 1), 1); break;
                    case 11: if (rows > 3) g.HideRow(pick(1, rows - 1)); break;
                    case 12: g.UnHideRowsAll(); break;
                    case 13: g.ClearRows(pick(0, rows - 1), 1); break;
                    case 14: g.AddButton(pick(0, cols - 1), pick(0, rows - 1), 20, 10, "b", haLeft, vaTop); break;
                    case 15: if (g.ColCount() > 2) g.HideColumn(pick(0, cols - 1)); else g.UnHideColumnsAll(); break;
                }
            } catch (const Exception&) {
                // A refused operation (a cell past the store) must leave the records adding up too.
            }
            ASSERT_TRUE(RecordsAccounted(g, before)) << "op " << op << " at step " << step;
        }
    }
    EXPECT_EQ(TCellProperties::LiveCount(), before) << "records left after the grid";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRecords, ::testing::Range(1u, 41u));

// A row moving up over a hidden one may be narrower than it: a row inserted after the column
// count was lowered holds fewer cells than one from before. The hidden row's record behind
// the count goes into its item and must leave the store slot the narrower row now fills.
TEST(RandomStoreCases, HiddenRowsCellsBehindTheColumnCountLeaveTheStore) {
    const long before = TCellProperties::LiveCount();
    {
        StoreGrid g(nullptr);
        g.SetColCount(6);
        g.SetRowCount(4);
        g.GetCellProperties(5, 1)->SetBrushColor(clRed);
        g.SetColCount(3);
        g.InsertRows(2, 1);
        ASSERT_LT(g.StoredCols(2), g.StoredCols(1));
        g.HideRowsEx(1, 1);
        const ::testing::AssertionResult accounted = RecordsAccounted(g, before);
        EXPECT_TRUE(accounted);
        // Otherwise the grid would free the record twice on its way out.
        if (!accounted) g.SetObjects(5, 1, nullptr);
        g.UnHideRowsAll();
        EXPECT_TRUE(RecordsAccounted(g, before));
        EXPECT_EQ(ColorOf(g.Objects(5, 1)), clRed);
    }
    EXPECT_EQ(TCellProperties::LiveCount(), before);
}

// A merge made at the last row reaches past the row count (the merge stops at the cell past
// it); the count raised, the merge's column is removed. The clear before the removal splits
// the merge, which gives its cells in rows the store never held a record each: those go with
// the column too, none is left in a slot the removal writes over.
TEST(RandomStoreCases, AMergePastTheRowsLosesItsColumn) {
    const long before = TCellProperties::LiveCount();
    {
        StoreGrid g(nullptr);
        g.SetColCount(5);
        g.SetRowCount(10);
        EXPECT_THROW(g.MergeCells(1, 9, 2, 3), Exception);
        ASSERT_EQ(g.StoredRows(), 11);
        g.SetRowCount(15);
        g.RemoveCols(1, 1);
        EXPECT_TRUE(RecordsAccounted(g, before));
    }
    EXPECT_EQ(TCellProperties::LiveCount(), before) << "records left after the grid";
}

// The store operations in random order, both counts lowered and raised among them, each
// followed by a look at which records exist: every record alive is held by exactly one slot
// of the store (behind the counts too) or of a hidden row, and none is left after the grid.
// Under the sanitizer build LeakSanitizer is asked at the end, for what else the cells own.
//   ninja -C build-asan test_grid && LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp \
//     QT_QPA_PLATFORM=offscreen build-asan/tests/grid/test_grid --gtest_filter='Seeds/RandomStore.*'
class RandomStore : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomStore, RecordsLiveAsLongAsTheirSlot) {
    std::mt19937 rng(GetParam() * 7919u);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const TColor colors[] = {clRed, clBlue, clGreen};
    TObject tags[2];
    const long before = TCellProperties::LiveCount();
    {
        StoreGrid g(nullptr);
        g.SetColCount(6);
        g.SetRowCount(10);
        gridtest::FillLabels(g);
        for (int step = 0; step < 300; ++step) {
            const int rows = g.RowCount(), cols = g.ColCount(), store = g.TotalColCount();
            const int total = rows + g.NumHiddenRows();
            const int op = pick(0, 29);
            try {
                switch (op) {
                    case 0:  // a property, now and then one past the counts
                        g.GetCellProperties(pick(0, store), pick(0, rows))->SetBrushColor(colors[pick(0, 2)]);
                        break;
                    case 1: g.MergeCells(pick(0, store - 1), pick(0, rows - 1), pick(1, 3), pick(1, 3)); break;
                    case 2: g.SplitCells(pick(0, store - 1), pick(0, rows - 1)); break;
                    case 3: g.CopyRows(pick(0, rows - 1), pick(0, rows - 1)); break;
                    case 4: g.CopyCols(pick(0, store - 1), pick(0, store - 1)); break;
                    case 5: g.SetRowCount(std::max(1, rows - pick(1, 4))); break;
                    case 6: if (rows < 24) g.SetRowCount(rows + pick(1, 4)); break;
                    case 7: g.SetColCount(std::max(1, cols - pick(1, 3))); break;
                    case 8: if (store < 10) g.SetColCount(cols + pick(1, 3)); break;
                    case 9: if (rows < 24) g.InsertRows(pick(0, rows), pick(1, 2)); break;
                    case 10:
                        if (rows > 2) {
                            const int d = pick(0, rows - 2);
                            if (pick(0, 1)) g.RemoveRows(d, 1);
                            else g.RemoveRowsInternal(d, 1);
                        }
                        break;
                    case 11: if (store < 10) g.InsertCols(pick(0, store), 1); break;
                    case 12: if (store > 2) g.RemoveCols(pick(0, store - 1), 1); break;
                    case 13: {  // hide by real index: one row or a range
                        const int real = pick(0, total - 1);
                        if (pick(0, 1)) g.HideRow(real);
                        else g.HideRows(real, std::min(total - 1, real + pick(0, 2)));
                        break;
                    }
                    case 14: {
                        if (pick(0, 1) && g.NumHiddenRows() == 0) {
                            TIntList list(0, 0);
                            list.Add(pick(0, rows - 1));
                            list.Add(pick(0, rows - 1));
                            g.HideRowList(&list);
                        } else {
                            const int real = pick(0, total - 1);
                            g.HideRowsEx(real, std::min(total - 1, real + pick(0, 2)));
                        }
                        break;
                    }
                    case 15:
                        switch (pick(0, 2)) {
                            case 0: g.UnHideRow(pick(0, total - 1)); break;
                            case 1: g.UnHideRowsAll(); break;
                            default: g.UnHideRowList(); break;
                        }
                        break;
                    case 16:
                        if (pick(0, 1) && g.ColCount() > 1) g.HideColumn(pick(0, store - 1));
                        else g.UnHideColumn(pick(0, store - 1));
                        break;
                    case 17:
                        switch (pick(0, 2)) {
                            case 0: g.ClearRows(pick(0, rows - 1), 1); break;
                            case 1: {
                                const int c = pick(0, store - 1), r = pick(0, rows - 1);
                                g.ClearRect(c, r, std::min(store - 1, c + pick(0, 2)), std::min(rows - 1, r + pick(0, 2)));
                                break;
                            }
                            default: if (pick(0, 3) == 0) g.Clear(); break;
                        }
                        break;
                    case 18:
                        if (pick(0, 1)) g.AddButton(pick(0, store - 1), pick(0, rows - 1), 20, 10, "b", haLeft, vaTop);
                        else g.AddCheckBox(pick(0, store - 1), pick(0, rows - 1), true, false);
                        break;
                    case 19: g.SetCellProperties(pick(0, store - 1), pick(0, rows - 1), nullptr); break;
                    case 20: {  // by real row: a hidden row's saved cells too
                        const int c = pick(0, store - 1), real = pick(0, total - 1);
                        if (pick(0, 1)) g.SetObjectsEx(c, real, &tags[pick(0, 1)]);
                        else g.SetCellsEx(c, real, "w");
                        break;
                    }
                    case 21:
                        if (pick(0, 1)) g.MoveRow(pick(0, rows - 1), pick(0, rows - 1));
                        else g.SwapRows(pick(0, rows - 1), pick(0, rows - 1));
                        break;
                    case 22:
                        if (pick(0, 1)) g.MoveColumn(pick(0, cols - 1), pick(0, cols - 1));
                        else g.SwapColumns(pick(0, cols - 1), pick(0, cols - 1));
                        break;
                    case 23:
                        if (g.NumHiddenRows() == 0) g.SortByColumn(pick(0, cols - 1));
                        break;
                    case 24: g.AddRow(); break;
                    case 25: g.ClearNormalCells(); break;
                    case 26: g.SetCellEx(pick(0, store - 1), pick(0, rows - 1), "t" + std::to_string(step)); break;
                    case 27: g.SetObjectEx(pick(0, store - 1), pick(0, rows - 1), &tags[pick(0, 1)]); break;
                    case 28: {  // a merge, now and then reaching past the counts, loses a column
                        const int c = pick(0, store - 1);
                        g.MergeCells(std::max(0, c - pick(0, 2)), pick(0, rows - 1), pick(1, 4), pick(1, 3));
                        if (store > 2) g.RemoveCols(c, pick(1, std::min(2, store - 2)));
                        break;
                    }
                    case 29: {  // the same over a hidden column, or behind a lowered column count
                        const int c = pick(0, store - 1);
                        g.MergeCells(std::max(0, c - 1), pick(0, rows - 1), pick(2, 4), pick(1, 3));
                        if (pick(0, 1) && g.ColCount() > 2) g.HideColumn(c);
                        else if (cols > 2) g.SetColCount(cols - 1);
                        if (g.TotalColCount() > 2) g.RemoveCols(pick(0, g.TotalColCount() - 1), 1);
                        break;
                    }
                }
            } catch (const Exception&) {
                // A refused operation must leave the records adding up too.
            }
            ASSERT_TRUE(RecordsAccounted(g, before)) << "op " << op << " at step " << step;
        }
    }
    EXPECT_EQ(TCellProperties::LiveCount(), before) << "records left after the grid";
#if ZV_LEAK_CHECKED
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found a leak (its report is above)";
#endif
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomStore, ::testing::Range(1u, 41u));

}  // namespace
