// Random sequences of row and column operations checked against a plain model of the
// texts: shown rows in display order, hidden rows by real index.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GridTestUtil.h"

namespace {

struct HiddenRowModel {
    int idx;
    std::vector<std::string> cells;
};

struct Model {
    std::vector<std::vector<std::string>> shown;
    std::vector<HiddenRowModel> hidden;  // ascending idx
    std::vector<bool> colVisible;

    int Cols() const { return int(colVisible.size()); }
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
};

class RandomOps : public ::testing::TestWithParam<unsigned> {
protected:
    void Check(const ZIzeDavudaVeda& g, const Model& m, int step) {
        ASSERT_EQ(g.RowCount(), int(m.shown.size())) << "step " << step;
        ASSERT_EQ(g.NumHiddenRows(), int(m.hidden.size())) << "step " << step;
        ASSERT_EQ(g.TotalColCount(), m.Cols()) << "step " << step;
        for (int d = 0; d < int(m.shown.size()); ++d) {
            ASSERT_EQ(g.RemapRowInv(d), m.RemapRowInv(d)) << "step " << step << " display " << d;
            for (int c = 0; c < m.Cols(); ++c)
                ASSERT_EQ(g.Cells(c, d), m.shown[std::size_t(d)][std::size_t(c)])
                    << "step " << step << " cell " << c << ":" << d;
        }
        for (const auto& h : m.hidden) {
            ASSERT_TRUE(g.IsHiddenRow(h.idx)) << "step " << step;
            TStringList* items = g.HiddenRow(h.idx);
            for (int c = 0; c < m.Cols(); ++c) {
                const std::string got = c < items->Count() ? items->Get(c) : std::string();
                ASSERT_EQ(got, h.cells[std::size_t(c)]) << "step " << step << " hidden " << c << ":" << h.idx;
            }
        }
        int dc = 0;
        for (int c = 0; c < m.Cols(); ++c) {
            ASSERT_EQ(g.IsHiddenColumn(c), !m.colVisible[std::size_t(c)]) << "step " << step;
            ASSERT_EQ(g.RemapColInv(c), dc) << "step " << step << " col " << c;
            if (m.colVisible[std::size_t(c)]) {
                ASSERT_EQ(g.RemapCol(dc), c) << "step " << step;
                ++dc;
            }
        }
        ASSERT_EQ(g.ColCount(), dc) << "step " << step;
    }
};

TEST_P(RandomOps, MatchModel) {
    std::mt19937 rng(GetParam());
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(6);
    g.SetRowCount(12);
    Model m;
    m.colVisible.assign(6, true);
    m.shown.assign(12, std::vector<std::string>(6));
    int serial = 0;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c) {
            const std::string t = "t" + std::to_string(serial++);
            g.SetCellEx(c, r, t);
            m.shown[std::size_t(r)][std::size_t(c)] = t;
        }
    Check(g, m, -1);

    for (int step = 0; step < 400; ++step) {
        const int op = pick(0, 10);
        const int total = int(m.shown.size() + m.hidden.size());
        switch (op) {
            case 0: {  // write a cell by real row, hidden or shown
                const int real = pick(0, total - 1), c = pick(0, m.Cols() - 1);
                const std::string t = "t" + std::to_string(serial++);
                g.SetCellsEx(c, real, t);
                const int h = m.FindHidden(real);
                if (h >= 0) m.hidden[std::size_t(h)].cells[std::size_t(c)] = t;
                else m.shown[std::size_t(m.RemapRow(real))][std::size_t(c)] = t;
                break;
            }
            case 1: {  // hide a shown row
                if (m.shown.size() <= 3) break;
                const int d = pick(1, int(m.shown.size()) - 1);
                const int real = m.RemapRowInv(d);
                g.HideRow(real);
                m.AddHidden({real, m.shown[std::size_t(d)]});
                m.shown.erase(m.shown.begin() + d);
                break;
            }
            case 2: {  // show a hidden row
                if (m.hidden.empty()) break;
                const int i = pick(0, int(m.hidden.size()) - 1);
                HiddenRowModel h = m.hidden[std::size_t(i)];
                g.UnHideRow(h.idx);
                m.hidden.erase(m.hidden.begin() + i);
                const int d = m.RemapRow(h.idx);
                m.shown.insert(m.shown.begin() + d, h.cells);
                break;
            }
            case 3: {  // hide a list of rows
                if (m.shown.size() <= 5) break;
                TIntList list(0, 0);
                std::vector<int> reals;
                for (int k = 0; k < 2; ++k) {
                    const int real = m.RemapRowInv(pick(1, int(m.shown.size()) - 1));
                    list.Add(real);
                    if (std::find(reals.begin(), reals.end(), real) == reals.end()) reals.push_back(real);
                }
                g.HideRowList(&list);
                std::sort(reals.rbegin(), reals.rend());
                for (int real : reals) {
                    const int d = m.RemapRow(real);
                    auto cells = m.shown[std::size_t(d)];
                    m.shown.erase(m.shown.begin() + d);
                    m.AddHidden({real, cells});
                }
                break;
            }
            case 4: {  // show every hidden row
                if (pick(0, 1)) {
                    g.UnHideRowList();
                } else {
                    g.UnHideRowsAll();
                }
                while (!m.hidden.empty()) {
                    HiddenRowModel h = m.hidden.front();
                    m.hidden.erase(m.hidden.begin());
                    const int d = m.RemapRow(h.idx);
                    m.shown.insert(m.shown.begin() + d, h.cells);
                }
                break;
            }
            case 5: {  // remove shown rows
                if (m.shown.size() <= 5) break;
                const int d = pick(1, int(m.shown.size()) - 3);
                const int n = pick(1, 2);
                std::vector<int> removed;
                for (int k = 0; k < n; ++k) removed.push_back(m.RemapRowInv(d + k));
                if (pick(0, 1)) g.RemoveRows(d, n);
                else g.RemoveRowsInternal(d, n);
                for (auto& h : m.hidden) {
                    const int before = int(std::count_if(removed.begin(), removed.end(), [&](int x) { return x < h.idx; }));
                    h.idx -= before;
                }
                m.shown.erase(m.shown.begin() + d, m.shown.begin() + d + n);
                break;
            }
            case 6: {  // insert empty rows (hidden rows keep their indexes)
                if (!m.hidden.empty() || m.shown.size() > 30) break;
                const int d = pick(1, int(m.shown.size()));
                const int n = pick(1, 2);
                g.InsertRows(d, n);
                m.shown.insert(m.shown.begin() + d, std::size_t(n), std::vector<std::string>(std::size_t(m.Cols())));
                break;
            }
            case 7: {  // hide or show a column
                const int c = pick(1, m.Cols() - 1);
                if (m.colVisible[std::size_t(c)]) {
                    if (g.ColCount() <= 3) break;
                    g.HideColumn(c);
                    m.colVisible[std::size_t(c)] = false;
                } else {
                    g.UnHideColumn(c);
                    m.colVisible[std::size_t(c)] = true;
                }
                break;
            }
            case 8: {  // remove a store column, shown or hidden
                if (g.ColCount() <= 3) break;
                const int c = pick(1, m.Cols() - 1);
                g.RemoveCols(c, 1);
                for (auto& row : m.shown) row.erase(row.begin() + c);
                for (auto& h : m.hidden) h.cells.erase(h.cells.begin() + c);
                m.colVisible.erase(m.colVisible.begin() + c);
                break;
            }
            case 9: {  // insert a store column
                if (m.Cols() > 10) break;
                const int c = pick(1, m.Cols());
                g.InsertCols(c, 1);
                for (auto& row : m.shown) row.insert(row.begin() + c, std::string());
                for (auto& h : m.hidden) h.cells.insert(h.cells.begin() + c, std::string());
                m.colVisible.insert(m.colVisible.begin() + c, true);
                break;
            }
            case 10: {  // clear some shown rows
                const int d = pick(0, int(m.shown.size()) - 1);
                g.ClearRows(d, 1);
                for (auto& s : m.shown[std::size_t(d)]) s.clear();
                break;
            }
        }
        Check(g, m, step);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "op " << op << " at step " << step << " seed " << GetParam();
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOps, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
