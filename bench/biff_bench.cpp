// Reading the records and shared strings of a 65,536-row workbook through the record layer,
// against python3-xlrd reading the same file (timed inside python, reported as a counter).
// The workbook is made once with python3-xlwt in the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchUtil.h"

#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffSST.h"
#include "spreadsheet/WOLE2Stream.h"

namespace {

// The static path is worked out on the first call, and an empty path from a failed script is kept
// as well. Each of the 65,536 rows has a text of its own, two integers, a fraction and one of four
// status words. That makes 327,680 cells but only 65,540 distinct strings, so the shared string
// table is tested with both unique and repeated entries.
const std::string& Workbook() {
    static const std::string path = zvbench::MadeOnce(
        "zv_biff_bench_65536.xls",
        "import sys, xlwt\n"
        "wb = xlwt.Workbook(encoding='utf-8')\n"
        "ws = wb.add_sheet('rows')\n"
        // Hangul as escapes: narrow literals here are CP949, python reads UTF-8.
        "status = ['\\uc7ac\\ud559', '\\uc7ac\\ud559\\uc544\\ub2d8', '\\uc804\\ucd9c', '\\ud734\\ud559']\n"
        "for r in range(65536):\n"
        "    ws.write(r, 0, '\\ud559\\uc0dd %d' % r)\n"
        "    ws.write(r, 1, r)\n"
        "    ws.write(r, 2, r * 3 + 1)\n"
        "    ws.write(r, 3, r / 7.0)\n"
        "    ws.write(r, 4, status[r % 4])\n"
        "wb.save(sys.argv[1])\n");
    return path;
}

struct TCounts {
    long Records = 0, Cells = 0, Strings = 0;
};

// Opens the file anew and walks the workbook stream from its start, so a timed call includes
// opening the container and loading the string table. One pass is enough because the SST record
// stands before the sheets' cells in a BIFF8 stream.
TCounts ReadAll(const std::string& file) {
    TCounts n;
    TOle2Storage doc(file, Ole2_Read);
    TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
    TSST sst;
    TRecordHeader h;
    // A header with Id 0 ends the walk just as a failed header read does.
    while (ReadRecordHeader(&ws, h) && h.Id != 0) {
        std::unique_ptr<TBaseRecord> r = LoadRecord(&ws, h);
        ++n.Records;
        switch (h.Id) {
        case BiffIds::SST:
            sst.Load(static_cast<TSSTRecord*>(r.get()));
            n.Strings = sst.Count();
            break;
        case BiffIds::LABELSST: {
            auto* l = static_cast<TLabelSSTRecord*>(r.get());
            // A LABELSST cell holds only an index into the shared strings, so the table must be
            // attached before the text is asked for.
            l->AttachToSST(&sst);
            benchmark::DoNotOptimize(l->GetAsString());
            ++n.Cells;
            break;
        }
        case BiffIds::NUMBER:
        case BiffIds::RK:
        case BiffIds::BOOLERR:
        case BiffIds::BLANK:
            // DoNotOptimize keeps the compiler from dropping a value that nothing else uses.
            benchmark::DoNotOptimize(static_cast<TCellRecord&>(*r).GetValue());
            ++n.Cells;
            break;
        case BiffIds::MULRK:
        case BiffIds::MULBLANK: {
            auto* m = static_cast<TMultipleValueRecord*>(r.get());
            // One such record packs a run of neighbouring cells of a row. They are counted singly,
            // so a MULRK covering columns 1 and 2 adds 2 to Cells and the total can be held
            // against xlrd's.
            while (!m->Eof()) {
                benchmark::DoNotOptimize(m->ExtractOneRecord()->GetValue());
                ++n.Cells;
            }
            break;
        }
        default:
            break;
        }
    }
    return n;
}

// Seconds xlrd takes to open the workbook and read every cell, the best of three runs.
double XlrdSeconds(const std::string& file, long& cells) {
    // The clock runs inside python, which leaves out interpreter start-up and the import of xlrd.
    // The cell count printed is that of the last run.
    const std::string cmd =
        "/usr/bin/python3 -c \"\n"
        "import sys, time, xlrd\n"
        "best = None\n"
        "for i in range(3):\n"
        "    t = time.perf_counter()\n"
        "    b = xlrd.open_workbook(sys.argv[1])\n"
        "    s = b.sheet_by_index(0)\n"
        "    n = 0\n"
        "    for r in range(s.nrows):\n"
        "        for v in s.row_values(r):\n"
        "            n += 1\n"
        "    d = time.perf_counter() - t\n"
        "    best = d if best is None or d < best else best\n"
        "print(best, n)\n"
        "\" '" + file + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    double seconds = 0;
    if (p) {
        // Both numbers must be read, so a script that fails before printing gives 0 seconds.
        if (std::fscanf(p, "%lf %ld", &seconds, &cells) != 2) seconds = 0;
        ::pclose(p);
    }
    return seconds;
}

void BM_ReadRecordsAndSharedStrings(benchmark::State& state) {
    const std::string& file = Workbook();
    if (file.empty()) {
        state.SkipWithError("python3-xlwt could not make the workbook");
        return;
    }
    static long xlrdCells = 0;
    // Static, so xlrd runs once even when the library calls this function repeatedly to settle the
    // iteration count. The initialiser also fills xlrdCells, which therefore has to be declared
    // first.
    static const double xlrd = XlrdSeconds(file, xlrdCells);
    TCounts n;
    double total = 0;
    for (auto _ : state) {
        const double t0 = zvbench::Now();
        n = ReadAll(file);
        total += zvbench::Now() - t0;
    }
    const double ours = total / double(state.iterations());
    state.counters["records"] = double(n.Records);
    state.counters["cells"] = double(n.Cells);
    state.counters["strings"] = double(n.Strings);
    state.counters["layer_ms"] = ours * 1000;
    state.counters["xlrd_ms"] = xlrd * 1000;
    state.counters["xlrd_cells"] = double(xlrdCells);
    // Above 1 the record layer is the faster: 300 ms against 100 ms gives 3. A failed xlrd run
    // shows as 0.
    state.counters["xlrd_over_layer"] = ours > 0 ? xlrd / ours : 0;
}
BENCHMARK(BM_ReadRecordsAndSharedStrings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
