// XLSImport of a 65,536 x 5 workbook written by python3-xlwt into a hidden grid, against
// python3-xlrd reading the same file (open_workbook with formatting info and row_values of
// every row, timed inside python, best of 3), in the same run. Peak memory is the process's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "BenchUtil.h"
#include "GridImport.h"

#include "spreadsheet/DarAvodExcel.h"

namespace {

const std::string& Workbook() {
    static const std::string path = zvbench::MadeOnce(
        "zv_xls_import_bench_65536x5.xls",
        "import sys, datetime, xlwt\n"
        "wb = xlwt.Workbook(encoding='utf-8')\n"
        "ws = wb.add_sheet('rows')\n"
        "two = xlwt.easyxf(num_format_str='0.00')\n"
        "date = xlwt.easyxf(num_format_str='yyyy-mm-dd')\n"
        "day = datetime.date(2026, 3, 2)\n"
        // Hangul as escapes: narrow literals here are CP949, python reads UTF-8.
        "for r in range(65536):\n"
        "    ws.write(r, 0, '\\ud559\\uc0dd %d' % r)\n"
        "    ws.write(r, 1, r)\n"
        "    ws.write(r, 2, r / 7.0, two)\n"
        "    ws.write(r, 3, day + datetime.timedelta(days=r % 365), date)\n"
        "    ws.write(r, 4, '\\ubc18 %d' % (r % 12))\n"
        "wb.save(sys.argv[1])\n");
    return path;
}

void BM_XLSImportIntoAHiddenGrid(benchmark::State& state) {
    const std::string& file = Workbook();
    if (file.empty()) {
        state.SkipWithError("python3-xlwt could not make the workbook");
        return;
    }
    static const double xlrd = std::getenv("ZV_BENCH_NO_PEERS") ? 0 : zvbench::XlrdSeconds(file, true);
    double best = 0;
    int rows = 0;
    for (auto _ : state) {
        ZIzeDavudaVeda grid(nullptr);
        const double t0 = zvbench::Now();
        zvbench::ImportIntoGrid(grid, file);
        const double d = zvbench::Now() - t0;
        rows = grid.GetRowCountEx();
        if (best == 0 || d < best) best = d;
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = best * 1000;
    state.counters["xlrd_ms"] = xlrd * 1000;
    state.counters["xlrd_over_ours"] = best > 0 ? xlrd / best : 0;
    state.counters["peak_rss_mb"] = double(use.ru_maxrss) / 1024;
}
BENCHMARK(BM_XLSImportIntoAHiddenGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
