// Loading the sample skin in each of its four layouts from memory. The counter peak_kB is the
// extra peak memory of one load, measured in a child process against one that loads nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "platform/controls/Forms.h"
#include "skin/ZoSampleSkin.h"

namespace {

const char* const kExt[] = {"uskn", "kskn", "xskn", "mskn"};

const std::string& SkinBytes(int layout) {
    static std::map<int, std::string> bytes;
    if (bytes.empty()) {
        InitForms();
        ZoSkinSourceStartUp();
        TZoSkinSource src(nullptr);
        BuildSampleSkin(&src);
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<TZoSkinFilter> f(GetSkinFilterByFileName(AnsiString("a.") + kExt[i])->Create());
            f->SetSkinSource(&src);
            TMemoryStream m;
            f->WriteSkin(&m);
            bytes[i] = std::string(m.Bytes().begin(), m.Bytes().end());
        }
    }
    return bytes[layout];
}

void Load(int layout) {
    TZoSkinSource src(nullptr);
    std::unique_ptr<TZoSkinFilter> f(GetSkinFilterByFileName(AnsiString("a.") + kExt[layout])->Create());
    f->SetSkinSource(&src);
    TStringStream s(SkinBytes(layout));
    f->ReadSkin(&s);
    src.CheckingObject();
    benchmark::DoNotOptimize(src.GetCount());
}

// The child's peak resident size in kB after running body.
long ChildPeak(void (*body)(int), int layout) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (body) body(layout);
        _exit(0);
    }
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    return use.ru_maxrss;
}

void BM_LoadSkin(benchmark::State& state) {
    const int layout = int(state.range(0));
    SkinBytes(layout);
    for (auto _ : state) Load(layout);
    state.SetLabel(kExt[layout]);
    state.counters["file_bytes"] = double(SkinBytes(layout).size());
    state.counters["peak_kB"] = double(ChildPeak(Load, layout) - ChildPeak(nullptr, layout));
}
BENCHMARK(BM_LoadSkin)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
