// Mini-HTML cells measured and drawn through HTMLDrawEx beside the same texts, their markup
// stripped, drawn plain with DrawText. Counters report microseconds a cell (10,000 cells an
// iteration).
#include <benchmark/benchmark.h>

#include <vector>

#include "grid/MiniHtml.h"
#include "platform/graphics/GuiInit.h"

namespace {

// Times four cases, markup or plain text, measured or drawn, through one Run routine, so that they
// differ in the text and the call made for each cell. The texts and the bitmap are made before the
// timed loop. Every cell uses the same 160 x 40 rectangle, and nothing clears it between cells.
constexpr int kCells = 10000;

// Texts as grid cells hold them: styles, colours, a link, a line break.
std::vector<AnsiString> Cells() {
    const char* forms[] = {
        "<B>Kim</B> 90",
        "<FONT color=\"clRed\">fail</FONT> 52 &amp; retake",
        "<A href=\"cell://R1C2\">details</A> of the term",
        "<I>note:</I> absent<BR>two days",
        "<P align=\"right\">1,234</P>",
        "plain score 77",
    };
    std::vector<AnsiString> v;
    // The number makes each text distinct: i = 7 gives the "fail" form followed by " #7".
    for (int i = 0; i < kCells; ++i) v.push_back(forms[i % 6] + AnsiString(" #") + IntToStr(i));
    return v;
}

void PerCell(benchmark::State& state) {
    // Inverting the rate of millions of cells a second gives microseconds a cell: at 20 ms an
    // iteration, 0.01 / 0.02 = 0.5, inverted 2.
    state.counters["us/cell"] = benchmark::Counter(
        double(kCells) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The strings and rectangles that HTMLDrawEx takes for its results are made anew for each cell, so
// their cost is part of the HTML timings. The result only gives the caller a value to keep alive.
bool Html(TCanvas* c, const AnsiString& s, bool measure) {
    TRect r = Rect(0, 0, 160, 40);
    AnsiString anchor, plain, focused, title, id, value, type;
    int w = 0, h = 0, n = 0, index = 0;
    TRect ar, cr;
    return HTMLDrawEx(c, s, r, nullptr, -1, -1, -1, 0, 1, false, measure, false, false, true,
                      false, false, false, 1.0, clBlue, clNone, clNone, clGray, anchor, plain,
                      focused, title, w, h, n, index, ar, cr, id, value, type, nullptr, nullptr,
                      nullptr) || w > 0;
}

void Run(benchmark::State& state, bool html, bool measure) {
    EnsureGuiApplication();
    TBitmap bmp(160, 40, pf24bit);
    TCanvas* c = bmp.Canvas();
    auto cells = Cells();
    if (!html)
        for (AnsiString& s : cells) s = HTMLStrip(s);
    // Stripped once, ahead of the loop, so the plain timings hold no markup parsing.
    for (auto _ : state) {
        for (const AnsiString& s : cells) {
            if (html) {
                benchmark::DoNotOptimize(Html(c, s, measure));
            } else {
                // Set afresh for each cell, since DT_CALCRECT writes the measured size back into
                // it.
                TRect r = Rect(0, 0, 160, 40);
                benchmark::DoNotOptimize(DrawText(c, s, -1, &r, DT_NOPREFIX | DT_SINGLELINE |
                                                  (measure ? DT_CALCRECT : 0u)));
            }
        }
    }
    PerCell(state);
}

void BM_HtmlMeasure(benchmark::State& state) { Run(state, true, true); }
void BM_HtmlDraw(benchmark::State& state) { Run(state, true, false); }
void BM_PlainMeasure(benchmark::State& state) { Run(state, false, true); }
void BM_PlainDraw(benchmark::State& state) { Run(state, false, false); }

}  // namespace

BENCHMARK(BM_HtmlMeasure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMeasure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDraw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
