// XLSExport of a hidden 65,536 x 5 grid (texts with Hangul, whole numbers, decimals, dates)
// into a new workbook, against python3-xlwt writing the same values (timed inside python,
// best of 3), in the same run. The grid is filled by importing xlwt's own file first. Peak
// memory is the process's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchUtil.h"

#include "spreadsheet/DarAvodExcel.h"

namespace {

// The rows both writers write; with "save" the script writes the file given, else it times
// three saves into a scratch file and prints the best.
const char* const Rows =
    "import sys, time, datetime, xlwt\n"
    "def write(path):\n"
    "    wb = xlwt.Workbook(encoding='utf-8')\n"
    "    ws = wb.add_sheet('rows')\n"
    "    two = xlwt.easyxf(num_format_str='0.00')\n"
    "    date = xlwt.easyxf(num_format_str='yyyy-mm-dd')\n"
    "    day = datetime.date(2026, 3, 2)\n"
    // Hangul as escapes: narrow literals here are CP949, python reads UTF-8.
    "    for r in range(65536):\n"
    "        ws.write(r, 0, '\\ud559\\uc0dd %d' % r)\n"
    "        ws.write(r, 1, r)\n"
    "        ws.write(r, 2, r / 7.0, two)\n"
    "        ws.write(r, 3, day + datetime.timedelta(days=r % 365), date)\n"
    "        ws.write(r, 4, '\\ubc18 %d' % (r % 12))\n"
    "    wb.save(path)\n";

const std::string& Source() {
    static const std::string path =
        zvbench::MadeOnce("zv_xls_export_bench_source.xls", std::string(Rows) + "write(sys.argv[1])\n");
    return path;
}

double XlwtSeconds(const std::string& scratch) {
    return zvbench::PythonBestOf3("'" + scratch + "'", Rows, "write(sys.argv[1])");
}

void BM_XLSExportOfAHiddenGrid(benchmark::State& state) {
    const std::string& source = Source();
    if (source.empty()) {
        state.SkipWithError("python3-xlwt could not make the workbook");
        return;
    }
    const std::string target = (std::filesystem::temp_directory_path() / ("zv_xls_export_bench_" + std::to_string(::getpid()) + ".xls")).string();
    static const double xlwt = std::getenv("ZV_BENCH_NO_PEERS") ? 0 : XlwtSeconds(target);
    ZIzeDavudaVeda grid(nullptr);
    TDarAvodExcelIO io(nullptr);
    io.SezIzeDavudaVeda(&grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.XLSImport(source);
    io.Options()->ExportCellProperties = state.range(0) != 0;
    double best = 0;
    for (auto _ : state) {
        std::filesystem::remove(target);
        const double t0 = zvbench::Now();
        io.XLSExport(target, u"rows");
        const double d = zvbench::Now() - t0;
        if (best == 0 || d < best) best = d;
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["rows"] = grid.GetRowCountEx();
    state.counters["file_mb"] = double(std::filesystem::file_size(target)) / (1 << 20);
    state.counters["ours_ms"] = best * 1000;
    state.counters["xlwt_ms"] = xlwt * 1000;
    state.counters["xlwt_over_ours"] = best > 0 ? xlwt / best : 0;
    state.counters["peak_rss_mb"] = double(use.ru_maxrss) / 1024;
    std::filesystem::remove(target);
}
// 0: texts and values only; 1: each cell's painted font, fill, borders and alignment too.
BENCHMARK(BM_XLSExportOfAHiddenGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
