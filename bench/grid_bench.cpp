// The staging grid under an import's load: a hidden 65,536 x 20 grid filled through
// SetCellEx, read back through GetCellEx and cleared. Peak memory is reported as the
// process's maximum resident set (kilobytes) after each benchmark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <random>
#include <vector>

#include "grid/DarAvod.h"
#include "platform/graphics/GuiInit.h"

namespace {

constexpr int Rows = 65536;
constexpr int Cols = 20;

double PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss);
}

// Texts like those of a school register: a short Korean label and a number.
const std::vector<AnsiString>& Texts() {
    static const std::vector<AnsiString> texts = [] {
        std::vector<AnsiString> t;
        for (int i = 0; i < 1000; ++i) t.push_back("학생" + IntToStr(i));
        return t;
    }();
    return texts;
}

std::unique_ptr<ZIzeDavudaVeda> NewStagingGrid() {
    EnsureGuiApplication();
    auto g = std::make_unique<ZIzeDavudaVeda>(nullptr);
    g->SetVisible(false);
    g->Clear();
    g->SetRowCount(Rows);
    g->SetColCount(Cols);
    return g;
}

void Fill(ZIzeDavudaVeda& g) {
    const auto& texts = Texts();
    std::size_t k = 0;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            g.SetCellEx(c, r, texts[k]);
            if (++k == texts.size()) k = 0;
        }
}

void BM_FillSetCellEx(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = NewStagingGrid();
        state.ResumeTiming();
        Fill(*g);
        benchmark::DoNotOptimize(g.get());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_ReadBackGetCellEx(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) bytes += g->GetCellEx(c, r).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_ClearFilledGrid(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = NewStagingGrid();
        Fill(*g);
        state.ResumeTiming();
        g->Clear();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// One node over 30,000 rows of the filled grid folded and opened again.
void BM_NodeContractExpand(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    g->AddNode(100, 30000);
    for (auto _ : state) {
        g->ContractNode(100);
        g->ExpandNode(100);
    }
    if (g->NumHiddenRows() != 0 || g->RowCount() != Rows) state.SkipWithError("node did not open whole");
    state.SetItemsProcessed(state.iterations() * 30000);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

// Every column of the filled grid sized to its widest text.
void BM_AutoSizeColumns(benchmark::State& state) {
    auto g = NewStagingGrid();
    Fill(*g);
    for (auto _ : state) {
        for (int c = 0; c < Cols; ++c) g->SetColWidths(c, 1);
        g->AutoSizeColumns(true, 0);
    }
    if (g->ColWidths(Cols - 1) <= 1) state.SkipWithError("columns were not sized");
    state.SetItemsProcessed(state.iterations() * Rows * Cols);
    state.counters["peak_rss_kb"] = PeakRssKb();
}

}  // namespace

// A 65,536 x 20 grid of random texts (Korean names, letters, numbers), made once.
ZIzeDavudaVeda& RandomGrid() {
    static std::unique_ptr<ZIzeDavudaVeda> g = [] {
        auto grid = NewStagingGrid();
        const std::vector<AnsiString> family{"김", "이", "박", "최", "정", "강", "조", "윤"};
        const std::vector<AnsiString> given{"민준", "서연", "도윤", "하은", "지호", "수아", "갂", "갵"};
        std::mt19937 rnd(20260);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                AnsiString t;
                switch (rnd() % 3) {
                    case 0: t = family[rnd() % family.size()] + given[rnd() % given.size()]; break;
                    case 1: t = IntToStr(int(rnd() % 100000)); break;
                    default:
                        for (int k = 0, n = 1 + int(rnd() % 12); k < n; ++k) t += char('a' + rnd() % 26);
                }
                grid->SetCellEx(c, r, t);
            }
        return grid;
    }();
    return *g;
}

// Find of a text no cell holds: every normal cell is read, upper-cased and searched.
void BM_FindAbsent(benchmark::State& state) {
    ZIzeDavudaVeda& g = RandomGrid();
    const TFindParameters params = TFindParameters::FromBits(unsigned(state.range(0)));
    for (auto _ : state) {
        const TPoint p = g.Find(TPoint{-1, -1}, "없는이름", params);
        benchmark::DoNotOptimize(p);
    }
    state.counters["peak_rss_kb"] = PeakRssKb();
}

void BM_FindWideAbsent(benchmark::State& state) {
    ZIzeDavudaVeda& g = RandomGrid();
    for (auto _ : state) {
        const TPoint p = g.FindWide(TPoint{-1, -1}, u"\uC5C6\uB294\uC774\uB984", {});
        benchmark::DoNotOptimize(p);
    }
}

BENCHMARK(BM_FindAbsent)
    ->Arg(0)
    ->Arg(1 << fnMatchCase)
    ->Arg(1 << fnDirectionLeftRight)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWideAbsent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoSizeColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeContractExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillSetCellEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackGetCellEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearFilledGrid)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
