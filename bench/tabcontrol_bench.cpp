// A 600 x 800 tab control with 500 tabs in rows: the row layout alone, and one paint of the
// whole control (every tab's rectangle asks for the rows again).
#include <benchmark/benchmark.h>

#include "platform/controls/Forms.h"
#include "skin/ZoStartUp.h"
#include "skin/ZoTabControl.h"

namespace {

struct Fixture {
    Fixture() {
        InitForms();
        ZoControlsStartUp();
        form = new TForm(nullptr);
        tabs = new TZoCustomTabControl(form);
        tabs->SetParent(form);
        tabs->SetBounds(0, 0, 600, 800);
        tabs->SetMultiLine(true);
        tabs->Tabs()->BeginUpdate();
        for (int i = 0; i < 500; ++i) tabs->Tabs()->Add("Tab " + IntToStr(i));
        tabs->Tabs()->EndUpdate();
        tabs->SetTabIndex(250);
    }
    ~Fixture() {
        delete form;
        ZoControlsShutDown();
    }
    TForm* form = nullptr;
    TZoCustomTabControl* tabs = nullptr;
};

void UpdateTabRows(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) f.tabs->UpdateTabRows();
    state.counters["rows"] = f.tabs->GetTabRowCount();
}
BENCHMARK(UpdateTabRows)->Unit(benchmark::kMillisecond);

void PaintMultiLine(benchmark::State& state) {
    Fixture f;
    TBitmap target(600, 800, pf32bit);
    for (auto _ : state) f.tabs->PaintTo(target.Canvas(), 0, 0);
}
BENCHMARK(PaintMultiLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
