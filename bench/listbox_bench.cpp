// The list box filled with 65,536 items inside one BeginUpdate/EndUpdate and painted once,
// and the same number added one by one without the update bracket, to show what the
// bracket saves; then End and Home through the keys on the full list.
#include <benchmark/benchmark.h>

#include "platform/controls/Forms.h"
#include "skin/ZoListBox.h"
#include "skin/ZoStartUp.h"

namespace {

constexpr int kItems = 65536;

void FillAndPaint(benchmark::State& state) {
    InitForms();
    ZoControlsStartUp();
    const bool bracket = state.range(0) != 0;
    const int count = int(state.range(1));
    TForm form(nullptr);
    TBitmap target(200, 300, pf32bit);
    for (auto _ : state) {
        auto* l = new TZoCustomListBox(&form);
        l->SetParent(&form);
        l->SetBounds(0, 0, 200, 300);
        if (bracket) l->Items()->BeginUpdate();
        for (int i = 0; i < count; ++i) l->Items()->Add("item " + IntToStr(i));
        if (bracket) l->Items()->EndUpdate();
        l->PaintTo(target.Canvas(), 0, 0);
        delete l;
    }
    state.SetLabel(bracket ? "in BeginUpdate/EndUpdate" : "one by one");
}
BENCHMARK(FillAndPaint)->Args({1, kItems})->Args({0, kItems})->Unit(benchmark::kMillisecond);

void EndAndHome(benchmark::State& state) {
    InitForms();
    ZoControlsStartUp();
    TForm form(nullptr);
    auto* l = new TZoCustomListBox(&form);
    l->SetParent(&form);
    l->SetBounds(0, 0, 200, 300);
    l->Items()->BeginUpdate();
    for (int i = 0; i < kItems; ++i) l->Items()->Add("item " + IntToStr(i));
    l->Items()->EndUpdate();
    for (auto _ : state) {
        l->Perform(WM_KEYDOWN, VK_END, 0);
        l->Perform(WM_KEYDOWN, VK_HOME, 0);
    }
}
BENCHMARK(EndAndHome)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
