// The walk after Enter across a column of 65,536 read-only rows to the one editable cell
// below them: the cells are passed one by one, read-only by their own property or by the
// OnCanEditCell event.
#include <benchmark/benchmark.h>

#include "grid/DarAvod.h"

namespace {

constexpr int ReadOnlyRows = 65536;

void WalkAcrossReadOnlyRows(benchmark::State& state) {
    const bool byProperty = state.range(0) != 0;
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(ReadOnlyRows + 2);
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.Navigation()->SetAdvanceDirection(adTopBottom);
    const int last = ReadOnlyRows + 1;
    if (byProperty) {
        for (int r = 1; r <= ReadOnlyRows; ++r) g.SetReadOnly(1, r, true);
    } else {
        g.OnCanEditCell = [last](TObject*, int ARow, int ACol, bool& CanEdit) {
            CanEdit = ACol != 1 || ARow == last;
        };
    }
    for (auto _ : state) {
        g.FocusCell(1, 1, true);
        g.AdvanceEdit(1, 1, true, false, true);
        if (g.Row() != last) state.SkipWithError("the walk did not reach the editable cell");
    }
    state.counters["rows"] = ReadOnlyRows;
    state.counters["s_per_row"] =
        benchmark::Counter(double(ReadOnlyRows) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(WalkAcrossReadOnlyRows)->Arg(1)->Arg(0)->ArgName("property")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
