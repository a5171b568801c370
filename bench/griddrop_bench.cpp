// A drop of 10,000 lines of tab-separated text onto a grid with OleInsertRows: the rows are
// inserted at the drop row and the text pasted into them, through the registered drop target
// (enter, move and drop as the platform plays them).
#include <benchmark/benchmark.h>

#include "grid/DarAvod.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"

namespace {

void TextDropWithInsertedRows(benchmark::State& state) {
    InitForms();
    const int lines = int(state.range(0));
    AnsiString text;
    for (int r = 0; r < lines; ++r)
        text += "학생" + IntToStr(r) + "\t" + IntToStr(r % 100) + "\t" + IntToStr(r * 7 % 1000) + "\t가나다\r\n";
    auto data = std::make_shared<TBlockDataObject>();
    data->Add(CF_TEXT, std::vector<Byte>(text.begin(), text.end()));
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 600, 500);
    auto* g = new ZIzeDavudaVeda(form);
    g->SetParent(form);
    g->SetBounds(0, 0, 560, 460);
    g->SetColCount(6);
    g->SetOptions(g->Options() + TGridOptions{goEditing});  // dropped text is pasted into editable cells
    g->DragDropSettings()->SetOleDropTarget(true);
    g->DragDropSettings()->SetOleInsertRows(true);
    form->Show();
    Application->ProcessMessages();
    std::shared_ptr<IDropTarget> target = RegisteredDropTarget(g->Handle());
    for (auto _ : state) {
        state.PauseTiming();
        g->SetRowCount(20);
        const TRect cell = g->CellRect(1, 3);
        const TPoint at = g->ClientToScreen({cell.Left + 3, cell.Top + 3});
        state.ResumeTiming();
        DWORD e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(data, MK_LBUTTON, at, e);
        e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragOver(MK_LBUTTON, at, e);
        e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->Drop(data, 0, at, e);
        if (g->RowCount() != 20 + lines + 1 || g->Cells(4, 3 + lines - 1) != "가나다")
            state.SkipWithError("the text did not land in inserted rows");
    }
    delete form;
}

}  // namespace

BENCHMARK(TextDropWithInsertedRows)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
