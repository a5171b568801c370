// zv: own unit
// The string grid's cell store against a plain model: sparse and far writes, counts lowered
// and raised again (cells behind them keep their contents), rows and columns moved, objects
// on some cells (never owned), whole rows and columns through their string lists, texts of
// every length around the inline limit.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>

#include "platform/controls/Grids.h"

namespace {

// Texts around the 15 bytes a cell holds inline, Korean bytes and an embedded zero among them.
const std::string Texts[] = {
    "",
    "a",
    "12.50",
    std::string(14, 'x'),
    std::string(15, 'y'),
    std::string(16, 'z'),
    std::string(17, 'w'),
    "\xb1\xe8\xc3\xb6\xbc\xf6",  // 김철수
    std::string("a\0b", 3),
    std::string(300, 'L'),
};

class Counted : public TObject {
public:
    explicit Counted(int& Alive) : alive_(Alive) { ++alive_; }
    ~Counted() override { --alive_; }

private:
    int& alive_;
};

using Key = std::pair<int, int>;  // column, row

struct StoreModel {
    std::map<Key, std::string> texts;
    std::map<Key, TObject*> objects;

    static int Moved(int x, int From, int To) {
        if (x == From) return To;
        if (From < To && x > From && x <= To) return x - 1;
        if (From > To && x >= To && x < From) return x + 1;
        return x;
    }
    template <class M>
    static void MoveAxis(M& m, int From, int To, bool Rows) {
        M out;
        for (auto& [k, v] : m) {
            Key n = k;
            if (Rows) n.second = Moved(k.second, From, To);
            else n.first = Moved(k.first, From, To);
            out[n] = v;
        }
        m = std::move(out);
    }
    void SetText(int c, int r, const std::string& s) {
        if (s.empty()) texts.erase({c, r});
        else texts[{c, r}] = s;
    }
    void SetObject(int c, int r, TObject* o) {
        if (o) objects[{c, r}] = o;
        else objects.erase({c, r});
    }
    std::string Text(int c, int r) const {
        auto it = texts.find({c, r});
        return it == texts.end() ? std::string() : it->second;
    }
    TObject* Object(int c, int r) const {
        auto it = objects.find({c, r});
        return it == objects.end() ? nullptr : it->second;
    }
};

::testing::AssertionResult SameAsModel(const TStringGrid& g, const StoreModel& m, int Cols, int Rows) {
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            if (g.Cells(c, r) != m.Text(c, r))
                return ::testing::AssertionFailure()
                       << "text of " << c << ":" << r << " is \"" << g.Cells(c, r) << "\", not \"" << m.Text(c, r) << "\"";
            if (g.Objects(c, r) != m.Object(c, r))
                return ::testing::AssertionFailure() << "object of " << c << ":" << r;
        }
    // Far cells, and the store's extent: nothing the model holds lies past it.
    for (auto& [k, v] : m.texts) {
        if (g.Cells(k.first, k.second) != v) return ::testing::AssertionFailure() << "far text " << k.first << ":" << k.second;
        if (k.second >= g.StoredRows() || k.first >= g.StoredCols(k.second))
            return ::testing::AssertionFailure() << "text " << k.first << ":" << k.second << " past the store's extent";
    }
    for (auto& [k, v] : m.objects) {
        if (g.Objects(k.first, k.second) != v) return ::testing::AssertionFailure() << "far object " << k.first << ":" << k.second;
        if (k.second >= g.StoredRows() || k.first >= g.StoredCols(k.second))
            return ::testing::AssertionFailure() << "object " << k.first << ":" << k.second << " past the store's extent";
    }
    return ::testing::AssertionSuccess();
}

// Random runs of every store operation, checked against the model after each step.
class StringGridStore : public ::testing::TestWithParam<unsigned> {};

TEST_P(StringGridStore, EveryOperationMatchesThePlainModel) {
    std::mt19937 rng(GetParam());
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int alive = 0;
    std::vector<std::unique_ptr<Counted>> pool;
    for (int i = 0; i < 4; ++i) pool.push_back(std::make_unique<Counted>(alive));

    StoreModel m;
    {
        TStringGrid g(nullptr);
        g.SetColCount(1 + pick(8));
        g.SetRowCount(1 + pick(30));
        const int window = 24;  // columns and rows compared, behind the counts too
        for (int step = 0; step < 400; ++step) {
            const int op = pick(100);
            if (op < 10) {
                // A run of a row at once, as a fill sets it: texts of every length, empty ones
                // past the stored cells and between others among them.
                const int c = pick(window - 4), r = pick(10) == 0 ? 1000 + pick(5000) : pick(window);
                const int count = pick(6);
                std::vector<AnsiString> run;
                for (int i = 0; i < count; ++i) run.push_back(pick(3) == 0 ? std::string() : Texts[std::size_t(pick(int(std::size(Texts))))]);
                g.SetRowCells(c, r, run.data(), count);
                for (int i = 0; i < count; ++i) m.SetText(c + i, r, run[std::size_t(i)]);
            } else if (op < 40) {
                // Mostly inside the counts, sometimes past them or far down.
                const int c = pick(4) == 0 ? pick(window) : pick(g.ColCount());
                const int r = pick(20) == 0 ? 1000 + pick(5000) : pick(4) == 0 ? pick(window) : pick(g.RowCount());
                const std::string& s = Texts[std::size_t(pick(int(std::size(Texts))))];
                g.SetCells(c, r, s);
                m.SetText(c, r, s);
            } else if (op < 52) {
                const int c = pick(window), r = pick(window);
                TObject* o = pick(3) == 0 ? nullptr : pool[std::size_t(pick(4))].get();
                g.SetObjects(c, r, o);
                m.SetObject(c, r, o);
            } else if (op < 60) {
                g.SetColCount(1 + pick(window - 2));
            } else if (op < 68) {
                g.SetRowCount(1 + pick(window - 2));
            } else if (op < 78) {
                const int from = pick(g.RowCount()), to = pick(g.RowCount());
                g.MoveRow(from, to);
                StoreModel::MoveAxis(m.texts, from, to, true);
                StoreModel::MoveAxis(m.objects, from, to, true);
            } else if (op < 88) {
                const int from = pick(g.ColCount()), to = pick(g.ColCount());
                g.MoveColumn(from, to);
                StoreModel::MoveAxis(m.texts, from, to, false);
                StoreModel::MoveAxis(m.objects, from, to, false);
            } else if (op < 94) {
                // A row copied onto another through the string lists: the columns counted.
                const int from = pick(g.RowCount()), to = pick(g.RowCount());
                g.Rows(to)->Assign(g.Rows(from));
                std::vector<std::pair<std::string, TObject*>> row;
                for (int c = 0; c < g.ColCount(); ++c) row.emplace_back(m.Text(c, from), m.Object(c, from));
                for (int c = 0; c < g.ColCount(); ++c) {
                    m.SetText(c, to, row[std::size_t(c)].first);
                    m.SetObject(c, to, row[std::size_t(c)].second);
                }
            } else {
                const int c = pick(g.ColCount()), r = pick(g.RowCount());
                const std::string& s = Texts[std::size_t(pick(int(std::size(Texts))))];
                g.Cols(c)->Put(r, s);
                m.SetText(c, r, s);
            }
            ASSERT_TRUE(SameAsModel(g, m, window, window)) << "seed " << GetParam() << " step " << step << " op " << op;
        }
    }
    // The grid held references only.
    EXPECT_EQ(alive, 4);
}

INSTANTIATE_TEST_SUITE_P(Seeds, StringGridStore, ::testing::Values(1u, 2u, 3u, 7u, 42u, 1234u));

// Each text length reads back byte for byte, over an earlier text of every length (a long text
// replaced by a short one and the other way round).
TEST(StringGridStoreTexts, EveryLengthOverEveryOther) {
    TStringGrid g(nullptr);
    for (const std::string& before : Texts)
        for (const std::string& after : Texts) {
            g.SetCells(2, 3, before);
            g.SetCells(2, 3, after);
            ASSERT_EQ(std::string(g.Cells(2, 3)), after) << before.size() << " then " << after.size();
            ASSERT_EQ(g.Cells(2, 3).size(), after.size());
        }
}

// A fill as the import makes it: the counts set first, then every cell row by row; a row that
// grows past the count later keeps what it holds, and shrinking and growing the counts shows
// the same cells again.
TEST(StringGridStoreTexts, BigFillThenGrowAndShrink) {
    TStringGrid g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(3000);
    auto text = [](int c, int r) { return AnsiString((c + r) % 3 == 0 ? std::string(20, char('a' + c)) : std::to_string(r * 10 + c)); };
    for (int r = 0; r < 3000; ++r)
        for (int c = 0; c < 5; ++c) g.SetCells(c, r, text(c, r));
    g.SetCells(40, 7, "far column");
    g.SetColCount(2);
    g.SetRowCount(10);
    g.SetColCount(5);
    g.SetRowCount(3000);
    for (int r = 0; r < 3000; ++r)
        for (int c = 0; c < 5; ++c) ASSERT_EQ(g.Cells(c, r), text(c, r)) << c << ":" << r;
    EXPECT_EQ(g.Cells(40, 7), "far column");
    EXPECT_EQ(g.Cells(39, 7), "");
    EXPECT_EQ(g.Cells(5, 8), "");
    EXPECT_EQ(g.StoredCols(7), 41);
    // Emptying a cell never written stores nothing.
    g.SetCells(3, 100000, "");
    g.SetObjects(3, 100000, nullptr);
    EXPECT_EQ(g.StoredRows(), 3000);
    EXPECT_THROW(g.SetCells(-1, 0, "x"), EInvalidGridOperation);
    EXPECT_THROW(g.Cells(0, -1), EInvalidGridOperation);
}

}  // namespace
