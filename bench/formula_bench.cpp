// 65,536 formulas, one per row of a sheet: printing them from tokens as a shared formula
// expands into each cell, and encoding their texts; then the same through the workbook
// model: GetFormula of every formula cell of a LibreOffice-made sheet (shared formulas,
// made once in the temporary folder from a flat ODS) and AssignFormulaX of 65,536 formulas.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchUtil.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UBiffTokenArray.h"
#include "spreadsheet/WOLE2Stream.h"
#include "tests/spreadsheet/FormulaTestUtil.h"

namespace {

// The row limit of an .xls sheet, so zero-based rows run to 65535. The script in kMakeSheet has
// its own range(1, 65537), which has to change together with this.
constexpr int kRows = 65536;

// Rows count from 0 and cell references from 1, so row 0 gives
// =SUM(A1:C1)*2+'Sheet2'!B1-IF(D1>0,"yes","no"). The text is plain ASCII, which lets it be widened
// character by character.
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
            // ArrangeSharedFormulas rewrites the tokens in place for one cell, so each row starts
            // from a fresh copy; reusing the array would work on references already resolved for
            // the row before. The copy is part of the measured time.
            formulatest::TBytes tokens = shared;
            // Both calls start at offset 2, behind the length prefix; 4 is the zero-based column
            // E.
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
            // The text goes in through the constructor, so each formula needs its own parser, and
            // its construction is timed too.
            TParseString parser(t, ctx);
            parser.Parse();
            benchmark::DoNotOptimize(parser.TotalSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EncodeFormulas)->Unit(benchmark::kMillisecond);

// Column D of every row: =SUM(A:C of the row)*2+IF(A>0,1,0), which LibreOffice writes as
// shared formulas.
const char* const kMakeSheet = R"PY(
import os, subprocess, sys, tempfile
out = sys.argv[1]
d = tempfile.mkdtemp()
rows = []
for r in range(1, 65537):
    rows.append('<table:table-row><table:table-cell office:value-type="float" office:value="%d"/>'
                '<table:table-cell office:value-type="float" office:value="%d"/>'
                '<table:table-cell office:value-type="float" office:value="1"/>'
                '<table:table-cell table:formula="of:=SUM([.A%d:.C%d])*2+IF([.A%d]&gt;0;1;0)"/>'
                '</table:table-row>' % (r, 2 * r, r, r, r))
doc = ('<?xml version="1.0" encoding="UTF-8"?>'
       '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
       'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
       'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
       'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
       '<office:body><office:spreadsheet><table:table table:name="Data">'
       + ''.join(rows) + '</table:table></office:spreadsheet></office:body></office:document>')
src = os.path.join(d, 'formulas.fods')
open(src, 'w').write(doc)
subprocess.check_call(['/usr/bin/soffice', '-env:UserInstallation=file://' + d + '/profile', '--headless',
                       '--convert-to', 'xls', '--outdir', d, src], stdout=subprocess.DEVNULL)
os.rename(os.path.join(d, 'formulas.xls'), out)
)PY";

// Returns false only for an empty path, which the callers report as a workbook that could not be
// made; true does not say that the sheet holds the expected formulas.
bool LoadWorkbook(const std::string& path, TWorkbook& wb) {
    if (path.empty()) return false;
    TOle2Storage doc(path, Ole2_Read);
    TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
    TMemoryStream m;
    m.LoadFromStream(&ws);
    wb.LoadFromStream(&m);
    return true;
}

void BM_GetFormulaOfLibreOfficeSheet(benchmark::State& state) {
    TWorkbook wb;
    if (!LoadWorkbook(zvbench::MadeOnce("zv_bench_formulas_lo.xls", kMakeSheet), wb)) {
        state.SkipWithError("LibreOffice could not make the workbook");
        // SkipWithError does not leave the function; without the return the code below would ask
        // for a sheet of a workbook never loaded.
        return;
    }
    TCells& cells = wb.GetWorkSheets(0)->Cells();
    // Only the last row is sampled, D65536 as zero-based row 65535, column 3: a sheet cut short
    // shows up here before empty lookups are timed.
    if (cells.GetFormula(kRows - 1, 3).empty()) {
        state.SkipWithError("the sheet lacks its formulas");
        return;
    }
    for (auto _ : state)
        for (int row = 0; row < kRows; ++row) benchmark::DoNotOptimize(cells.GetFormula(row, 3));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GetFormulaOfLibreOfficeSheet)->Unit(benchmark::kMillisecond);

void BM_AssignFormulaX(benchmark::State& state) {
    // One workbook serves all iterations: the first pass writes into column F as loaded, later
    // ones replace the formulas of the pass before.
    TWorkbook wb;
    if (!LoadWorkbook(zvbench::MadeOnce("zv_bench_formulas_lo.xls", kMakeSheet), wb)) {
        state.SkipWithError("LibreOffice could not make the workbook");
        return;
    }
    std::vector<WideString> texts;
    for (int row = 0; row < kRows; ++row) {
        const std::string r = std::to_string(row + 1);
        // Unlike Text, this names no second sheet, since the script writes only the sheet Data.
        const std::string t = "=SUM(A" + r + ":C" + r + ")*2+B" + r + "-IF(D" + r + ">0,\"yes\",\"no\")";
        texts.push_back(WideString(t.begin(), t.end()));
    }
    TCells& cells = wb.GetWorkSheets(0)->Cells();
    // Column 5 is F, outside the A to D cells the formula reads, so no formula refers to itself.
    for (auto _ : state)
        for (int row = 0; row < kRows; ++row) cells.AssignFormulaX(row, 5, texts[std::size_t(row)], double(row));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AssignFormulaX)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
