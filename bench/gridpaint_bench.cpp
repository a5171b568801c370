// A full repaint of a 1280 x 1024 string grid into a bitmap, in milliseconds per paint:
// plain text; check boxes, progress bars and nodes; bands under fixed cells of the XP look;
// rich-text documents of two coloured runs in four of the twenty columns.
#include <benchmark/benchmark.h>

#include "grid/DarAvod.h"
#include "platform/controls/Forms.h"

namespace {

enum Kind { PlainText, Graphics, BandsXP, RichText };

void FullRepaint(benchmark::State& state) {
    InitForms();
    const Kind kind = Kind(state.range(0));
    ZIzeDavudaVeda g(nullptr);
    g.SetBounds(0, 0, 1280, 1024);
    g.SetBorderStyle(bsNone);
    g.SetScrollBars(ssNone);
    g.SetColCount(20);
    g.SetRowCount(200);
    g.SetDefaultColWidth(64);
    g.SetDefaultRowHeight(21);
    g.SetLook(kind == BandsXP ? glXP : glStandard);
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) g.SetCellEx(c, r, IntToStr(c * 1000 + r));
    if (kind == Graphics) {
        for (int r = 1; r < g.RowCount(); ++r) {
            g.AddCheckBox(2, r, r % 2 == 0, false);
            g.SetCellEx(3, r, IntToStr(r % 101));
            g.AddProgress(3, r, clLime, clWhite);
        }
        for (int r = 1; r < g.RowCount(); r += 10) g.AddNode(r, 10);
    }
    if (kind == RichText) {
        for (int r = 1; r < g.RowCount(); ++r)
            for (int c = 4; c < 8; ++c)
                g.SetCellEx(c, r, "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\fs18\\b " + IntToStr(r) +
                                      "\\b0\\cf1  " + IntToStr(c) + "}");
    }
    if (kind == BandsXP) {
        g.SetFixedCols(2);
        g.SetFixedRows(2);
        g.Bands()->SetActive(true);
    }
    TBitmap bmp(1280, 1024, pf24bit);
    for (auto _ : state) g.PaintTo(bmp.Canvas(), 0, 0);
    state.counters["ms_per_paint"] =
        benchmark::Counter(double(state.iterations()) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FullRepaint)
    ->Arg(PlainText)
    ->Arg(Graphics)
    ->Arg(BandsXP)
    ->Arg(RichText)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
