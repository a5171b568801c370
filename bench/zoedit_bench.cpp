// The self-drawn edit at its measuring hot spots: End in a 10,000-character text (the first
// visible character found for the caret) and one key typed at the end of 2,000 characters
// (the text set, the caret placed and the view scrolled).
#include <benchmark/benchmark.h>

#include "platform/controls/Forms.h"
#include "skin/ZoEdit.h"
#include "skin/ZoStartUp.h"

namespace {

// A 200-pixel edit on a form, and a text of n letters.
TZoEdit* MakeEdit(TForm& form) {
    auto* e = new TZoEdit(&form);
    e->SetParent(&form);
    e->SetBounds(8, 8, 200, 21);
    return e;
}

WideString Letters(Int64 n) {
    WideString text;
    for (Int64 i = 0; i < n; ++i) text += char16_t(u'a' + i % 26);
    return text;
}

void EndInLongText(benchmark::State& state) {
    InitForms();
    ZoControlsStartUp();
    TForm form(nullptr);
    TZoEdit* e = MakeEdit(form);
    e->SetText(Letters(state.range(0)));
    for (auto _ : state) {
        e->SetCaretPosition(0);
        Word key = VK_END;
        e->Perform(WM_KEYDOWN, key, 0);
        benchmark::DoNotOptimize(e->FirstVisibleChar());
    }
    state.SetLabel(std::to_string(state.range(0)) + " characters, Home then End");
    ZoControlsShutDown();
}
BENCHMARK(EndInLongText)->Arg(10000)->Unit(benchmark::kMillisecond);

void KeyAtTheEnd(benchmark::State& state) {
    InitForms();
    ZoControlsStartUp();
    TForm form(nullptr);
    TZoEdit* e = MakeEdit(form);
    const WideString text = Letters(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        e->SetText(text);
        e->SetCaretPosition(int(text.size()));
        state.ResumeTiming();
        e->Perform(WM_CHAR, 'x', 0);
    }
    state.SetLabel(std::to_string(state.range(0)) + " characters, one key");
    ZoControlsShutDown();
}
BENCHMARK(KeyAtTheEnd)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
