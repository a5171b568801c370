// Rendering 655,360 cell values (ten columns of a full sheet) with a mix of built-in and
// custom number formats, as an import renders every cell.
#include <benchmark/benchmark.h>

#include <vector>

#include "spreadsheet/UBiffNumFormat.h"

namespace {

constexpr int kValues = 655360;

const char16_t* const kFormats[] = {
    u"",  // general
    u"0",
    u"0.00",
    u"#,##0",
    u"#,##0.00",
    u"0%",
    u"0.00E+00",
    u"dd/mm/YYYY",
    u"h:mm AM/PM",
    u"dd/mm/YYYY hh:mm",
    u"#,##0.00 _$;[Red]-#,##0.00 _$",
    u"mm:ss",
    u"@",
    u"yyyy\"년\" m\"월\" d\"일\"",
    u"[$₩-412]#,##0",
    u"0.0\"점\"",
    u"#,##0;[Red]-#,##0;\"-\"",
};

struct TCell {
    TBiffVariant Value;
    const char16_t* Format;
};

std::vector<TCell> Cells() {
    std::vector<TCell> cells;
    cells.reserve(kValues);
    unsigned seed = 12345;
    for (int i = 0; i < kValues; ++i) {
        seed = seed * 1103515245 + 12345;
        const double r = double(seed >> 8) / double(1 << 24);  // 0..1
        TCell c;
        c.Format = kFormats[i % std::size(kFormats)];
        switch (i % 8) {
        case 0: c.Value = Int64(i % 100); break;
        case 1: c.Value = WideString(u"재학"); break;
        case 2: c.Value = TDateTime(39000 + r * 10000); break;
        default: c.Value = (r - 0.3) * 100000; break;
        }
        cells.push_back(std::move(c));
    }
    return cells;
}

void BM_RenderSheetValues(benchmark::State& state) {
    const std::vector<TCell> cells = Cells();
    std::size_t chars = 0;
    for (auto _ : state) {
        for (const TCell& c : cells) {
            TColor colour = 0;
            chars += BiffFormatValue(c.Value, c.Format, colour).size();
        }
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["per_value"] = benchmark::Counter(double(state.iterations()) * kValues,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderSheetValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
