// A decorated 1024x768 form with a drop shadow and blending over a scripted desktop: the
// frame (shadow bands, caption, blending of the four bands, the copy to the window) and the
// blended client background.
#include <benchmark/benchmark.h>

#include "platform/controls/Forms.h"
#include "platform/controls/ScreenCanvas.h"
#include "platform/controls/SystemInfo.h"
#include "skin/ZoForms.h"
#include "skin/ZoStartUp.h"

namespace {

class TFlatDesktop : public IScreenReader {
public:
    bool Read(TBitmap& Picture) override {
        Picture.SetSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        Picture.Canvas()->Brush()->SetColor(TColor(RGB(40, 90, 160)));
        Picture.Canvas()->FillRect({0, 0, Picture.Width(), Picture.Height()});
        return true;
    }
    bool Readable() override { return true; }
};

struct TDecoratedForm {
    TFlatDesktop desktop;
    TForm* form = nullptr;
    TZoCustomForm* deco = nullptr;
    explicit TDecoratedForm(TZoFormPerformance performance) {
        SetScreenReader(&desktop);
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 1024 + 8, 768 + 8);
        deco = new TZoCustomForm(form);
        deco->SetPerformance(performance);
        deco->Shadow()->SetEnabled(true);
        deco->Shadow()->SetSize(8);
        deco->Blending()->SetEnabled(true);
        deco->Blending()->SetValue(200);
        deco->Loaded();
        deco->CopyScreen(Bounds(0, 0, form->Width(), form->Height()));
    }
    ~TDecoratedForm() {
        delete form;
        SetScreenReader(nullptr);
    }
};

void BM_ShadowedBlendedFrame(benchmark::State& state) {
    TDecoratedForm f(TZoFormPerformance(state.range(0)));
    for (auto _ : state) f.deco->UpdateNonClientArea();
}
BENCHMARK(BM_ShadowedBlendedFrame)->Arg(ksfpDoubleBuffer)->Arg(ksfpPersistentBuffer)->Unit(benchmark::kMillisecond);

void BM_BlendedClientBackground(benchmark::State& state) {
    TDecoratedForm f(ksfpDoubleBuffer);
    TBitmap target;
    target.SetSize(1024, 768);
    for (auto _ : state) f.form->Perform(WM_ERASEBKGND, WPARAM(target.Canvas()), 0);
}
BENCHMARK(BM_BlendedClientBackground)->Unit(benchmark::kMillisecond);

// A move of 10 pixels: only the strips the old rectangle did not cover come from the screen.
void BM_ScreenCopyOnMove(benchmark::State& state) {
    TDecoratedForm f(ksfpDoubleBuffer);
    int x = 0;
    for (auto _ : state) {
        x = x == 0 ? 10 : 0;
        f.deco->CopyScreen(Bounds(x, 0, f.form->Width(), f.form->Height()));
    }
}
BENCHMARK(BM_ScreenCopyOnMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InitForms();
    Application->Initialize();
    ZoControlsStartUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ZoControlsShutDown();
    return 0;
}
