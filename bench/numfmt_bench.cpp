// Rendering 655,360 cell values (ten columns of a full sheet) with a mix of built-in and
// custom number formats, as an import renders every cell.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// Items and the time a value.
void CountValues(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["per_value"] = benchmark::Counter(double(state.iterations()) * kValues,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    CountValues(state);
}
BENCHMARK(BM_RenderSheetValues)->Unit(benchmark::kMillisecond);

// The same values through one compiled format per format text, into one reused text, as the
// grid import renders them: the rendering alone, without reading the formats.
void BM_RenderHeldFormats(benchmark::State& state) {
    const std::vector<TCell> cells = Cells();
    std::vector<TBiffNumFormat> formats;
    for (const char16_t* f : kFormats) formats.emplace_back(f);
    std::vector<const TBiffNumFormat*> held;
    held.reserve(cells.size());
    for (const TCell& c : cells) {
        const auto at = std::find(std::begin(kFormats), std::end(kFormats), c.Format) - std::begin(kFormats);
        held.push_back(&formats[std::size_t(at)]);
    }
    WideString text;
    std::size_t chars = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            TColor colour = 0;
            held[i]->Format(cells[i].Value, colour, text);
            chars += text.size();
        }
    }
    benchmark::DoNotOptimize(chars);
    CountValues(state);
}
BENCHMARK(BM_RenderHeldFormats)->Unit(benchmark::kMillisecond);

// The columns of the import benchmark's workbook: a whole number as General, r / 7 as "0.00",
// a date as "yyyy-mm-dd", and the kinds of the common formats besides, each value a double.
void BM_RenderCommonFormats(benchmark::State& state) {
    const char16_t* const formats[] = {u"", u"0.00", u"yyyy-mm-dd", u"#,##0", u"#,##0.00", u"0.0"};
    std::vector<TBiffNumFormat> held;
    for (const char16_t* f : formats) held.emplace_back(f);
    std::vector<std::pair<std::size_t, TBiffVariant>> cells;
    for (int r = 0; r < kValues / 8; ++r) {
        cells.push_back({0, double(r)});
        cells.push_back({1, r / 7.0});
        cells.push_back({2, double(36526 + r % 9000)});
        cells.push_back({3, r * 13.7 - 20000});
        cells.push_back({4, r * 1.37 - 2000});
        cells.push_back({5, r / 3.0});
    }
    WideString text;
    std::size_t chars = 0;
    for (auto _ : state) {
        for (const auto& [format, value] : cells) {
            TColor colour = 0;
            held[format].Format(value, colour, text);
            chars += text.size();
        }
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * std::int64_t(cells.size()));
    state.counters["per_value"] = benchmark::Counter(double(state.iterations()) * double(cells.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderCommonFormats)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
