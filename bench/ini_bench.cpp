// The INI reader on a settings file of 20,000 keys in one section: every key at once
// (ReadSectionValues), one key near the end, and one write that rewrites the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/classes/IniFiles.h"

namespace {

// Times three uses of one settings file that the benchmarks share. Big() writes it to a fresh
// temporary directory at the first call, and the directory goes when the static object is
// destroyed at exit. Each benchmark opens its own TIniFile before its timed loop, so creating the
// file is not counted.
constexpr int kKeys = 20000;

struct TBigIni {
    std::string dir;
    AnsiString file;
    TBigIni() {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/zv-ini-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::ofstream out(dir + "/big.ini", std::ios::binary);
        out << "[head]\r\nx=1\r\n[keys]\r\n";
        for (int i = 0; i < kKeys; ++i) out << "key" << i << "=value " << i << "\r\n";
        out << "[tail]\r\ny=2\r\n";
        file = NativeToAnsiPath(dir + "/big.ini");
    }
    ~TBigIni() { std::filesystem::remove_all(dir); }
};

TBigIni& Big() {
    static TBigIni big;
    return big;
}

void BM_ReadSectionValues(benchmark::State& state) {
    TIniFile ini(Big().file);
    TStringList values;
    for (auto _ : state) {
        ini.ReadSectionValues("keys", &values);
        // The count holds only if each pass replaces the list rather than adding to it, and x and
        // y stay out.
        if (values.Count() != kKeys) state.SkipWithError("keys missing");
    }
}
BENCHMARK(BM_ReadSectionValues)->Unit(benchmark::kMillisecond);

void BM_ReadOneKey(benchmark::State& state) {
    TIniFile ini(Big().file);
    for (auto _ : state) benchmark::DoNotOptimize(ini.ReadString("keys", "key19999", ""));
}
BENCHMARK(BM_ReadOneKey)->Unit(benchmark::kMillisecond);

void BM_WriteOneKey(benchmark::State& state) {
    TIniFile ini(Big().file);
    int n = 0;
    // The growing n makes each write change the value; the key already exists, so the section
    // keeps its 20,000 keys.
    for (auto _ : state) ini.WriteInteger("keys", "key10000", ++n);
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
