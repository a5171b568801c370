// A 75 x 25 push button painted 1,000 times in each way of painting, with the shared buffer
// sized for a 1280 x 1024 and a 2560 x 1440 screen: the shared buffer is cleared and copied
// only over the button, so its size must not show in the time.
#include <benchmark/benchmark.h>

#include "platform/controls/Forms.h"
#include "skin/ZoButtons.h"
#include "skin/ZoStartUp.h"

namespace {

const char* const kModes[] = {"kspNoBuffer", "kspSharedBuffer", "kspDoubleBuffer"};

void PaintButton(benchmark::State& state) {
    InitForms();
    ZoControlsStartUp();
    const auto mode = TZoPerformance(state.range(0));
    const int screenW = int(state.range(1)), screenH = int(state.range(2));
    SharedBufferWidth = screenW + SharedBufferMargin;
    SharedBufferHeight = screenH + SharedBufferMargin;
    InitSharedBuffer();
    TForm form(nullptr);
    auto* b = new TZoCustomButton(&form);
    b->SetParent(&form);
    b->SetBounds(8, 8, 75, 25);
    b->SetCaption(u"Save");
    b->SetPerformance(mode);
    TBitmap target(75, 25, pf32bit);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) b->PaintTo(target.Canvas(), 0, 0);
    state.SetLabel(std::string(kModes[state.range(0)]) + " shared " + std::to_string(screenW) +
                   "x" + std::to_string(screenH));
    state.counters["us/paint"] = benchmark::Counter(
        1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ZoControlsShutDown();
}
BENCHMARK(PaintButton)
    ->ArgsProduct({{kspNoBuffer, kspSharedBuffer, kspDoubleBuffer}, {1280}, {1024}})
    ->Args({kspNoBuffer, 2560, 1440})
    ->Args({kspSharedBuffer, 2560, 1440})
    ->Args({kspDoubleBuffer, 2560, 1440})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
