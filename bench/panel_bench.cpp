// The panel: its caption shading rebuilt for a 1,920 x 20 caption, one kind per benchmark,
// and one whole paint of a 1,280 x 900 panel with a gradient caption and mini-HTML text.
#include <benchmark/benchmark.h>

#include "controls/VekPanel.h"
#include "platform/graphics/GuiInit.h"

namespace {

// Times two TVekPanel jobs, rebuilding the caption shade and painting a whole panel. Both
// benchmarks start the GUI application, set the panel up outside the timed loop and then repeat
// one call. ShadeHeader's argument is used both as the TShadeType and as the index into this
// table, so the names must stay in the enumeration's order.
const char* const kKinds[] = {"stNormal", "stNoise", "stDiagShade", "stHShade", "stVShade",
                              "stHBump", "stVBump", "stSoftBump", "stHardBump", "stLMetal",
                              "stRMetal", "stIRadial", "stORadial", "stHShadeInv", "stVShadeInv",
                              "stXPCaption", "stBitmap", "stBitmapRStretch", "stBitmapLStretch"};

void ShadeHeader(benchmark::State& state) {
    EnsureGuiApplication();
    TVekPanel panel(nullptr);
    panel.SetBounds(0, 0, 1920, 200);
    panel.Caption()->SetShadeType(TShadeType(state.range(0)));
    state.SetLabel(kKinds[state.range(0)]);
    for (auto _ : state) panel.ShadeHeader();
}
// DenseRange includes both ends. A kind added after stBitmapLStretch needs this bound and the name
// table extended together.
BENCHMARK(ShadeHeader)->DenseRange(stNormal, stBitmapLStretch)->Unit(benchmark::kMillisecond);

void PaintPanel(benchmark::State& state) {
    EnsureGuiApplication();
    TVekPanel panel(nullptr);
    panel.SetBounds(0, 0, 1280, 900);
    panel.SetColorTo(clWhite);
    panel.Caption()->SetVisible(true);
    panel.Caption()->SetColorTo(clNavy);
    panel.Caption()->SetText("<b>Semester</b> grades");
    panel.StatusBar()->SetVisible(true);
    panel.StatusBar()->SetText("ready");
    AnsiString text;
    for (int i = 0; i < 40; ++i)
        text += "<FONT size=\"3\" color=\"clNavy\"><B>Step " + IntToStr(i) +
                "</B></FONT> read the class file, check the <A href=\"step" + IntToStr(i) +
                "\">register</A> and save.<BR>";
    panel.SetText(text);
    // Created once, so the loop times painting without the bitmap's allocation.
    TBitmap target(1280, 900, pf24bit);
    for (auto _ : state) panel.PaintTo(target.Canvas(), 0, 0);
}
BENCHMARK(PaintPanel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
