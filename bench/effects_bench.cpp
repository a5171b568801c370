// One composed transition frame per effect at 1024x768, a cell per pixel and per 4x4
// pixels, at half way (the mask and the blend of every pixel).
#include <benchmark/benchmark.h>

#include "platform/graphics/GuiInit.h"
#include "skin/ZoEffects.h"

namespace {

void BM_EffectFrame(benchmark::State& state) {
    const auto effect = TkeEffect(state.range(0));
    const int resolution = int(state.range(1));
    TZoBitmap from, to, frame;
    from.SetSize(1024, 768);
    from.FillGradientRect({0, 0, 1024, 768}, 0xFF2040A0, 0xFFE0C020, false);
    to.SetSize(1024, 768);
    to.FillGradientRect({0, 0, 1024, 768}, 0xFF106010, 0xFFF0F0F0, true);
    frame.SetSize(1024, 768);
    const TZoEffectGrid grid = EffectGrid(1024, 768, resolution, 1);
    for (auto _ : state) {
        ComposeEffectFrame(&frame, &from, &to, EffectProc(effect), grid, kdNone, 50);
        benchmark::DoNotOptimize(frame.Bits());
    }
}
BENCHMARK(BM_EffectFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(keFade, keSmoothRectOut, 1), {1, 4}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    EnsureGuiApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
