// A control bar with two tool bars to try by hand (and under a bare X server): drag a band by
// its grabber along its row or into another row; drag it out of the bar (or press Ctrl while
// dragging) and it floats in a small host; drag the host's grip back over the bar to dock it.
#include <cstdio>

#include "platform/controls/Forms.h"
#include "skin/ZoControlBar.h"
#include "skin/ZoSpeedButton.h"
#include "tools/SkinDemo.h"

namespace {

TZoCustomToolBar* MakeToolBar(TForm* form, TZoCustomControlBar* bar, const char* name, int left, int buttons) {
    auto* t = new TZoCustomToolBar(form);
    t->SetText(name);
    t->SetBounds(left, 0, 4 + buttons * 25 + 8, 29);
    t->Constraints()->MinWidth = 4 + 2 * 25;
    t->SetDragKind(dkDock);
    for (int i = 0; i < buttons; ++i) {
        if (i == 2) {
            auto* d = new TZoSpeedDivider(form);
            d->SetLeft(2 + i * 25 - 1);
            d->SetParent(t);
        }
        auto* b = new TZoCustomSpeedButton(form);
        b->SetLeft(2 + i * 25 + (i >= 2 ? 8 : 0));
        b->SetFlat(true);
        b->SetCaption(std::u16string(1, char16_t(u'A' + i)));
        b->OnClick = [name, i](TObject*) { std::printf("%s: button %d\n", name, i + 1), std::fflush(stdout); };
        b->SetParent(t);
    }
    t->SetParent(bar);
    return t;
}

}  // namespace

int main() {
    StartSkinDemo("Control bar demo");

    auto* form = Application->CreateForm<TForm>();
    form->SetText("Control bar");
    form->SetBounds(60, 60, 520, 300);
    form->SetColor(clAppWorkSpace);
    auto* bar = new TZoCustomControlBar(form);
    bar->SetBounds(0, 0, 500, 30);
    bar->SetParent(form);
    bar->SetAlign(alTop);
    bar->SetColor(clBtnFace);
    form->Show();
    MakeToolBar(form, bar, "Edit", 0, 5);
    MakeToolBar(form, bar, "View", 200, 4);
    return RunSkinDemo();
}
