// Opening a 65,536 x 10 workbook into the model and reading every cell, against python3-xlrd
// (open_workbook and row_values of every row, timed inside python, best of 3) and the C
// converter xls2csv converting the same file (best of 3), all in the same run, by the clock
// and in CPU time; saving the model is timed too. The file is made once with python3-xlwt in
// the temporary folder.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchUtil.h"

#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/WOLE2Stream.h"

namespace {

const std::string& Workbook() {
    static const std::string path = zvbench::MadeOnce(
        "zv_workbook_bench_65536x10.xls",
        "import sys, datetime, xlwt\n"
        "wb = xlwt.Workbook(encoding='utf-8')\n"
        "ws = wb.add_sheet('rows')\n"
        "date = xlwt.easyxf(num_format_str='yyyy-mm-dd')\n"
        // Hangul as escapes: narrow literals here are CP949, python reads UTF-8.
        "status = ['\\uc7ac\\ud559', '\\uc7ac\\ud559\\uc544\\ub2d8', '\\uc804\\ucd9c', '\\ud734\\ud559']\n"
        "day = datetime.date(2026, 3, 2)\n"
        "for r in range(65536):\n"
        "    ws.write(r, 0, '\\ud559\\uc0dd %d' % r)\n"
        "    ws.write(r, 1, r)\n"
        "    ws.write(r, 2, r * 3 + 1)\n"
        "    ws.write(r, 3, r / 7.0)\n"
        "    ws.write(r, 4, status[r % 4])\n"
        "    ws.write(r, 5, r % 2 == 0)\n"
        "    ws.write(r, 6, r * 0.25 - 100)\n"
        "    ws.write(r, 7, day + datetime.timedelta(days=r % 365), date)\n"
        "    ws.write(r, 8, '\\ubc18 %d' % (r % 12))\n"
        "    ws.write(r, 9, -r)\n"
        "wb.save(sys.argv[1])\n");
    return path;
}

double ChildrenCpu() {
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

// The best clock and CPU times of the command; zeros when it fails.
zvbench::TPeerTimes BestOfCommand(const std::string& cmd, int runs) {
    zvbench::TPeerTimes best;
    for (int i = 0; i < runs; ++i) {
        const double t0 = zvbench::Now(), c0 = ChildrenCpu();
        if (std::system(cmd.c_str()) != 0) return {};
        const double d = zvbench::Now() - t0, c = ChildrenCpu() - c0;
        if (i == 0 || d < best.Wall) best.Wall = d;
        if (i == 0 || c < best.Cpu) best.Cpu = c;
    }
    return best;
}

long ReadModel(const std::string& file, TWorkbook& wb, double& loaded) {
    const double t0 = zvbench::Now();
    TOle2Storage doc(file, Ole2_Read);
    TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
    wb.LoadFromStream(&ws);
    loaded = zvbench::Now() - t0;
    long cells = 0;
    TWorkSheet* sheet = wb.GetWorkSheets(0);
    const TBiffCellRange used = sheet->Cells().CalcUsedRange();
    TBiffCellValue v;
    for (int r = used.Top; r <= used.Bottom; ++r)
        for (int c = used.Left; c <= used.Right; ++c) {
            sheet->Cells().GetValue(r, c, v);
            benchmark::DoNotOptimize(v);
            ++cells;
        }
    return cells;
}

void BM_LoadWorkbookAndReadEveryCell(benchmark::State& state) {
    const std::string& file = Workbook();
    if (file.empty()) {
        state.SkipWithError("python3-xlwt could not make the workbook");
        return;
    }
    // ZV_BENCH_NO_PEERS: ours alone, for profiling.
    const bool peers = !std::getenv("ZV_BENCH_NO_PEERS");
    static const zvbench::TPeerTimes xlrd = peers ? zvbench::XlrdTimes(file) : zvbench::TPeerTimes{};
    static const zvbench::TPeerTimes xls2csv =
        peers && std::filesystem::exists("/usr/bin/xls2csv") ? BestOfCommand("/usr/bin/xls2csv '" + file + "' >/dev/null", 3)
                                                             : zvbench::TPeerTimes{};
    double best = 0, save = 0, load = 0, cpu = 0;
    long cells = 0;
    bool first = true;
    for (auto _ : state) {
        TWorkbook wb;
        const double t0 = zvbench::Now(), c0 = zvbench::ThreadCpu();
        double loaded = 0;
        cells = ReadModel(file, wb, loaded);
        const double d = zvbench::Now() - t0, c = zvbench::ThreadCpu() - c0;
        if (first || d < best) best = d, load = loaded;
        if (first || c < cpu) cpu = c;
        TMemoryStream out;
        const double s0 = zvbench::Now();
        wb.SaveToStream(&out);
        const double sd = zvbench::Now() - s0;
        if (first || sd < save) save = sd;
        first = false;
    }
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["cells"] = double(cells);
    state.counters["ours_ms"] = best * 1000;
    state.counters["ours_cpu_ms"] = cpu * 1000;
    state.counters["load_ms"] = load * 1000;
    state.counters["save_ms"] = save * 1000;
    state.counters["xlrd_ms"] = xlrd.Wall * 1000;
    state.counters["xls2csv_ms"] = xls2csv.Wall * 1000;
    state.counters["xlrd_over_ours"] = best > 0 ? xlrd.Wall / best : 0;
    state.counters["xls2csv_over_ours"] = best > 0 ? xls2csv.Wall / best : 0;
    // The same in CPU time, which waiting for a busy machine does not swell.
    state.counters["xlrd_cpu_ms"] = xlrd.Cpu * 1000;
    state.counters["xls2csv_cpu_ms"] = xls2csv.Cpu * 1000;
    state.counters["xlrd_over_ours_cpu"] = cpu > 0 ? xlrd.Cpu / cpu : 0;
    state.counters["xls2csv_over_ours_cpu"] = cpu > 0 ? xls2csv.Cpu / cpu : 0;
    state.counters["peak_rss_mb"] = double(use.ru_maxrss) / 1024;
}
BENCHMARK(BM_LoadWorkbookAndReadEveryCell)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// "workbook_bench --once FILE": one load and read of FILE and nothing else, for timing the
// whole process from outside against a peer's. "workbook_bench --save FILE OUT": FILE's
// workbook stream loaded and saved, the bytes written to OUT, for comparing builds.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--once") {
        TWorkbook wb;
        double loaded = 0;
        std::printf("%ld cells\n", ReadModel(argv[2], wb, loaded));
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--save") {
        TWorkbook wb;
        {
            TOle2Storage doc(argv[2], Ole2_Read);
            TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
            wb.LoadFromStream(&ws);
        }
        TMemoryStream out;
        wb.SaveToStream(&out);
        FILE* f = std::fopen(argv[3], "wb");
        const bool written = f && std::fwrite(out.Bytes().data(), 1, out.Bytes().size(), f) == out.Bytes().size();
        if (f) std::fclose(f);
        return written ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
