// The graphic step of the cell painter: a screenful of check-box and radio cells drawn into
// a bitmap. The bitmap looks load their pictures once per grid; LoadPerCell measures what
// loading the picture for every cell would cost instead.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "platform/graphics/GuiInit.h"

namespace {

constexpr int Rows = 40;

struct TScreen {
    std::unique_ptr<ZIzeDavudaVeda> Grid;
    TBitmap Target{200, Rows * 20, pf24bit};
};

std::unique_ptr<TScreen> NewScreen(TControlLook::TControlStyle Style, bool Radio) {
    EnsureGuiApplication();
    auto s = std::make_unique<TScreen>();
    s->Grid = std::make_unique<ZIzeDavudaVeda>(nullptr);
    ZIzeDavudaVeda* g = s->Grid.get();
    g->SetRowCount(Rows);
    g->SetColCount(2);
    g->ControlLook()->SetControlStyle(Style);
    for (int r = 0; r < Rows; ++r) {
        if (Radio) {
            TStringList* options = g->CreateRadio(1, r, 1, r % 3);
            options->Add("A");
            options->Add("B");
            options->Add("C");
        } else {
            g->AddCheckBox(1, r, r % 2 == 0, false);
        }
    }
    return s;
}

void DrawScreen(TScreen& s) {
    for (int r = 0; r < Rows; ++r) {
        int w, h;
        bool showText;
        TCellHAlign ha;
        TCellVAlign va;
        TCellGraphic* gr = s.Grid->GetGraphicDetails(1, r, w, h, showText, ha, va);
        s.Grid->DrawCellGraphic(s.Target.Canvas(), 1, r, TGridDrawState(), gr, TRect{0, r * 20, 200, r * 20 + 20},
                                w, h, 0, taLeftJustify, vtaTop, r);
    }
}

void BM_CheckBoxes(benchmark::State& state) {
    auto s = NewScreen(TControlLook::TControlStyle(state.range(0)), false);
    for (auto _ : state) DrawScreen(*s);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_CheckBoxes)
    ->Arg(TControlLook::csClassic)
    ->Arg(TControlLook::csWinXP)
    ->Arg(TControlLook::csBorland)
    ->Arg(TControlLook::csDOZ);

void BM_RadioGroups(benchmark::State& state) {
    auto s = NewScreen(TControlLook::TControlStyle(state.range(0)), true);
    for (auto _ : state) DrawScreen(*s);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_RadioGroups)->Arg(TControlLook::csClassic)->Arg(TControlLook::csWinXP);

// The same screen of XP check boxes, each cell loading its picture by name.
void BM_CheckBoxesLoadPerCell(benchmark::State& state) {
    auto s = NewScreen(TControlLook::csWinXP, false);
    for (auto _ : state)
        for (int r = 0; r < Rows; ++r)
            RorArar::DrawBitmapResourceTransp(s->Target.Canvas(), clWhite, TRect{0, r * 20, 16, r * 20 + 16},
                                              r % 2 == 0 ? "ZEGCHK05" : "ZEGCHK06");
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_CheckBoxesLoadPerCell);

}  // namespace

BENCHMARK_MAIN();
