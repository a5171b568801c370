// The grid's files and clipboard with a 65,536 x 20 grid of Korean texts and numbers: its own
// text file saved and loaded, HTML saved, the grid copied to the clipboard (one kept in memory,
// and Qt's), and the worksheet saved and loaded through the workbook engine, beside
// python3-xlrd reading the same worksheet (timed inside python, best of 3, in the same run).
// Wall and CPU time both: the machine is shared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchUtil.h"
#include "grid/DarAvod.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/GuiInit.h"
#include "spreadsheet/DarAvodOffice.h"

namespace {

constexpr int Rows = 65536;
constexpr int Cols = 20;

std::string TempFile(const char* ext) {
    return (std::filesystem::temp_directory_path() / ("zv_gridfiles_bench_" + std::to_string(::getpid()) + ext))
        .string();
}

// Korean names, a few letters or a number in each cell, the same every run.
std::unique_ptr<ZIzeDavudaVeda> FilledGrid() {
    EnsureGuiApplication();
    auto g = std::make_unique<ZIzeDavudaVeda>(nullptr);
    g->SetVisible(false);
    g->SetRowCount(Rows);
    g->SetColCount(Cols);
    const char* family[] = {"김", "이", "박", "최", "정", "강", "조", "윤"};
    const char* given[] = {"민준", "서연", "도윤", "하은", "지호", "수아"};
    unsigned k = 12345;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            k = k * 1103515245u + 12345u;
            const unsigned v = (k >> 8) % 1000;
            if (c % 4 == 1) g->SetCellEx(c, r, IntToStr(int(v)));
            else g->SetCellEx(c, r, AnsiString(family[v % 8]) + given[(v / 8) % 6] + IntToStr(int(v % 10)));
        }
    return g;
}

ZIzeDavudaVeda& Grid() {
    static std::unique_ptr<ZIzeDavudaVeda> g = FilledGrid();
    return *g;
}

void Check(benchmark::State& state, ZIzeDavudaVeda& loaded) {
    ZIzeDavudaVeda& g = Grid();
    if (loaded.GetCellEx(Cols - 1, Rows - 1) != g.GetCellEx(Cols - 1, Rows - 1) ||
        loaded.GetCellEx(1, Rows / 2) != g.GetCellEx(1, Rows / 2))
        state.SkipWithError("the loaded grid differs");
}

void Report(benchmark::State& state, double cpu, const std::string& file) {
    state.counters["thread_cpu_ms"] = cpu * 1000 / double(state.iterations());
    if (!file.empty()) state.counters["file_bytes"] = double(std::filesystem::file_size(file));
}

void BM_TextFileSave(benchmark::State& state) {
    const std::string f = TempFile(".txt");
    const double cpu0 = zvbench::ThreadCpu();
    for (auto _ : state) Grid().SaveToFile(f.c_str());
    Report(state, zvbench::ThreadCpu() - cpu0, f);
    std::remove(f.c_str());
}

void BM_TextFileLoad(benchmark::State& state) {
    const std::string f = TempFile(".txt");
    Grid().SaveToFile(f.c_str());
    ZIzeDavudaVeda target(nullptr);
    const double cpu0 = zvbench::ThreadCpu();
    for (auto _ : state) target.LoadFromFile(f.c_str());
    Report(state, zvbench::ThreadCpu() - cpu0, f);
    Check(state, target);
    std::remove(f.c_str());
}

void BM_HtmlSave(benchmark::State& state) {
    const std::string f = TempFile(".html");
    const double cpu0 = zvbench::ThreadCpu();
    for (auto _ : state) Grid().SaveToHTML(f.c_str());
    Report(state, zvbench::ThreadCpu() - cpu0, f);
    std::remove(f.c_str());
}

// Arg 0: a clipboard kept in memory (the grid's own work); 1: Qt's (offscreen), which also
// converts the text for other programs.
void BM_CopyToClipboard(benchmark::State& state) {
    TMemoryClipboardService memory;
    IClipboardService* previous = state.range(0) == 0 ? SetClipboardService(&memory) : nullptr;
    const double cpu0 = zvbench::ThreadCpu();
    for (auto _ : state) Grid().CopyToClipBoard();
    Report(state, zvbench::ThreadCpu() - cpu0, std::string());
    state.counters["text_bytes"] = double(Clipboard()->AsText().size());
    if (state.range(0) == 0) SetClipboardService(previous);
}

void BM_XlsSave(benchmark::State& state) {
    DarAvodOffice::Initialize();
    const std::string f = TempFile(".xls");
    const double cpu0 = zvbench::ThreadCpu();
    for (auto _ : state) Grid().SaveToXLS(f.c_str(), true);
    Report(state, zvbench::ThreadCpu() - cpu0, f);
    std::remove(f.c_str());
}

void BM_XlsLoad(benchmark::State& state) {
    DarAvodOffice::Initialize();
    const std::string f = TempFile(".xls");
    Grid().SaveToXLS(f.c_str(), true);
    ZIzeDavudaVeda target(nullptr);
    const double cpu0 = zvbench::ThreadCpu();
    for (auto _ : state) target.LoadFromXLS(f.c_str());
    Report(state, zvbench::ThreadCpu() - cpu0, f);
    Check(state, target);
    if (!std::getenv("ZV_BENCH_NO_PEERS")) {
        const zvbench::TPeerTimes xlrd = zvbench::XlrdTimes(f);
        state.counters["xlrd_read_ms"] = xlrd.Wall * 1000;
        state.counters["xlrd_read_cpu_ms"] = xlrd.Cpu * 1000;
    }
    std::remove(f.c_str());
}

}  // namespace

BENCHMARK(BM_TextFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyToClipboard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
