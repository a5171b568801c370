// Adding 2,000 pictures (1,000 distinct, 2 KB each) to a sheet, saving the workbook and
// reading it back: the time of each step, the picture store's size and the peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <time.h>

#include "spreadsheet/BiffBaseTemplateStore.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/WOLE2Stream.h"

namespace {

// <chrono> does not build with the engine's narrow character set.
double NowMs() {
    // Whole seconds and nanoseconds are joined into one value: 2 s and 500,000,000 ns give 2500.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Opens the OLE2 file once and keeps its workbook stream in a static buffer; a size of 0 marks the
// first call. Callers share this one stream, so each call rewinds it for the load that follows.
TMemoryStream& Fixture() {
    static TMemoryStream m;
    if (m.Size() == 0) {
        TOle2Storage doc(ZV_SOURCE_DIR "/tests/spreadsheet/data/lo_objects.xls", Ole2_Read);
        TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
        std::vector<Byte> b(std::size_t(ws.Size()));
        ws.ReadBuffer(b.data(), Int64(b.size()));
        m.WriteBuffer(b.data(), Int64(b.size()));
    }
    m.Seek(0, soBeginning);
    return m;
}

// Picture k of 1,000: 2 KB that differ from every other picture.
std::vector<Byte> Picture(int k) {
    std::vector<Byte> b(2048);
    b[0] = 0x89, b[1] = 'P', b[2] = 'N', b[3] = 'G';
    for (std::size_t i = 4; i < b.size(); ++i) b[i] = Byte((i * 31 + std::size_t(k) * 7919) >> 3);
    // Bytes 4 and 5 hold k itself, low byte first, so two pictures differ even where the pattern
    // repeats: k = 999 gives 0xE7, 0x03.
    b[4] = Byte(k), b[5] = Byte(k >> 8);
    return b;
}

void BM_AddSaveLoad2000Pictures(benchmark::State& state) {
    std::vector<std::vector<Byte>> pictures;
    for (int k = 0; k < 1000; ++k) pictures.push_back(Picture(k));
    double add = 0, save = 0, load = 0;
    Int64 store = 0, written = 0;
    for (auto _ : state) {
        TWorkbook wb;
        wb.LoadFromStream(&Fixture());
        TWorkSheet* ws = wb.GetWorkSheets(0);
        auto t0 = NowMs();
        for (int i = 0; i < 2000; ++i) {
            TImageProperties p;
            // Picture i takes its own pair of rows, so none overlap: i = 1999 lands on rows 3998
            // and 3999.
            p.Row1 = 2 * i, p.Row2 = 2 * i + 1, p.Col1 = 3, p.Col2 = 4;
            // The index wraps at 1,000, so picture 1000 repeats the bytes of picture 0.
            ws->Drawing().AddImage(pictures[std::size_t(i % 1000)], xli_Png, p, at_MoveAndResize);
        }
        auto t1 = NowMs();
        TMemoryStream out;
        wb.SaveToStream(&out);
        auto t2 = NowMs();
        TWorkbook back;
        out.Seek(0, soBeginning);
        back.LoadFromStream(&out);
        auto t3 = NowMs();
        // Compared with the source sheet's count, not with 2,000, so that drawings already in the
        // fixture do not matter.
        if (back.GetWorkSheets(0)->Drawing().DrawingCount() != ws->Drawing().DrawingCount())
            state.SkipWithError("pictures lost");
        // Assigned, not summed: the counters show the last iteration alone.
        add = t1 - t0;
        save = t2 - t1;
        load = t3 - t2;
        store = wb.Globals().DrawingGroup().TotalSize();
        written = out.Size();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["add_ms"] = add;
    state.counters["save_ms"] = save;
    state.counters["load_ms"] = load;
    state.counters["store_bytes"] = double(store);
    state.counters["file_bytes"] = double(written);
    // ru_maxrss is in kilobytes on Linux and is the peak of the whole process, fixture and
    // pictures included.
    state.counters["peak_rss_mb"] = double(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_AddSaveLoad2000Pictures)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
