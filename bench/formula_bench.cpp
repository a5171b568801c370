// 65,536 formulas, one per row of a sheet: printing them from tokens as a shared formula
// expands into each cell (what reading a LibreOffice-made sheet costs per formula), and
// encoding their texts (what assigning a formula to each cell costs).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "spreadsheet/UBiffTokenArray.h"
#include "tests/spreadsheet/FormulaTestUtil.h"

namespace {

constexpr int kRows = 65536;

WideString Text(int row) {
    const std::string r = std::to_string(row + 1);
    const std::string t = "=SUM(A" + r + ":C" + r + ")*2+'Sheet2'!B" + r + "-IF(D" + r + ">0,\"yes\",\"no\")";
    return WideString(t.begin(), t.end());
}

void BM_PrintSharedFormulas(benchmark::State& state) {
    formulatest::TFakeContext ctx;
    ctx.Refs = {{0, 1, 1}};
    // The shared tokens: row offsets 0, columns A..C and D relative to a cell in column E.
    const formulatest::TBytes shared = formulatest::WithLength(formulatest::FromHex(
        "2D 00 00 00 00 FC C0 FE C0 22 01 04 00 1E 02 00 05 5A 00 00 00 00 01 80 03 2C 00 00 FF C0 "
        "1E 00 00 0D 17 03 00 79 65 73 17 02 00 6E 6F 42 03 01 00 04"));
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            formulatest::TBytes tokens = shared;
            ArrangeSharedFormulas(tokens, 2, tokens.size(), row, 4);
            benchmark::DoNotOptimize(RPNToString(tokens, 2, ctx));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PrintSharedFormulas)->Unit(benchmark::kMillisecond);

void BM_EncodeFormulas(benchmark::State& state) {
    formulatest::TFakeContext ctx;
    std::vector<WideString> texts;
    for (int row = 0; row < kRows; ++row) texts.push_back(Text(row));
    for (auto _ : state) {
        for (const WideString& t : texts) {
            TParseString parser(t, ctx);
            parser.Parse();
            benchmark::DoNotOptimize(parser.TotalSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EncodeFormulas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
