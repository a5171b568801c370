// A few decorated forms to try by hand (and under a bare X server): a form with a drop
// shadow, snapping and a menu bar, a translucent one, a tool window that fades in, and an MDI
// frame whose client the decorator paints, with two decorated children and a window menu. A
// right click on a caption (or Alt+Space) opens the skinned system menu.
#include <cstdio>
#include <cstdlib>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuBar.h"
#include "tools/SkinDemo.h"

namespace {

// Builds four top-level forms and two MDI children in code and attaches a TZoCustomForm to each.
// The steps keep one order: make the form, make the decorator with that form as its owner, set any
// properties, then call the decorator's Loaded() last. A menu bar gets its own Loaded() before it
// is handed to a decorator. The click handlers capture plain pointers to forms and decorators.
TForm* MakeForm(const char* caption, int l, int t, int w, int h, TColor colour) {
    auto* f = Application->CreateForm<TForm>();
    f->SetText(caption);
    f->SetBounds(l, t, w, h);
    f->SetColor(colour);
    return f;
}

}  // namespace

int main() {
    StartSkinDemo("Form decorator demo");

    TForm* main = MakeForm("Shadow and snapping", 80, 60, 480, 320, TColor(RGB(236, 233, 216)));
    auto* bar = new TZoCustomMenuBar(main);
    bar->SetParent(main);
    bar->SetAlign(alTop);
    // Every item passes main to AddDemoItem, including those for the MDI frame's bar further down.
    // The new item is returned, so a call can supply the parent of another item or take an OnClick
    // at once.
    auto item = [main](TZoCustomItem* parent, const char16_t* caption, const char* shortCut = "") {
        return AddDemoItem(main, parent, caption, shortCut);
    };
    TZoCustomItem* file = item(bar->Items(), u"&File");
    item(file, u"&Open", "F3");
    item(file, u"-");
    item(file, u"E&xit", "Alt+X")->OnClick = [main](TObject*) { main->Close(); };
    TZoCustomItem* rollItem = item(item(bar->Items(), u"&View"), u"&Roll up");
    // No form stream is read here, so the Loaded() call that streaming would make is made by hand,
    // after the items are in.
    bar->Loaded();
    auto* deco = new TZoCustomForm(main);
    deco->SetMenuBar(bar);
    // Set only here because the item is made before the decorator that its handler captures.
    rollItem->OnClick = [deco](TObject*) { deco->Rollup(); };
    deco->Shadow()->SetEnabled(true);
    deco->Shadow()->SetSize(6);
    deco->SetPerformance(ksfpDoubleBuffer);
    auto* roll = new TButton(main);
    roll->SetParent(main);
    roll->SetBounds(20, 40, 120, 28);
    roll->SetText("Roll up");
    roll->OnClick = [deco](TObject*) { deco->Rollup(); };
    auto* outline = new TButton(main);
    outline->SetParent(main);
    outline->SetBounds(20, 80, 120, 28);
    outline->SetText("Outline drag");
    outline->OnClick = [deco](TObject*) {
        // kfdmFullDrag becomes kfdmBorder, and any other mode becomes kfdmFullDrag.
        deco->Dragging()->DragMode = deco->Dragging()->DragMode == kfdmFullDrag ? kfdmBorder : kfdmFullDrag;
    };
    deco->Loaded();

    TForm* glass = MakeForm("Translucent", 620, 120, 360, 240, TColor(RGB(255, 255, 255)));
    auto* glassDeco = new TZoCustomForm(glass);
    glassDeco->Blending()->SetEnabled(true);
    glassDeco->Blending()->SetValue(170);
    glassDeco->Shadow()->SetEnabled(true);
    glassDeco->SetPerformance(ksfpDoubleBuffer);
    glassDeco->Loaded();

    TForm* tool = MakeForm("Tool window", 200, 440, 260, 160, TColor(RGB(200, 220, 255)));
    auto* toolDeco = new TZoCustomForm(tool);
    toolDeco->SetBorderStyle(kbsToolWindow);
    toolDeco->Animation()->Enabled = true;  // fades in over the screen when shown
    toolDeco->Animation()->SetTime(600);
    toolDeco->Loaded();

    TForm* frame = MakeForm("MDI frame", 520, 380, 480, 340, TColor(RGB(190, 215, 190)));
    frame->SetFormStyle(fsMDIForm);
    auto* frameBar = new TZoCustomMenuBar(frame);
    frameBar->SetParent(frame);
    frameBar->SetAlign(alTop);
    TZoCustomItem* window = item(frameBar->Items(), u"&Window");
    frameBar->Loaded();
    auto* frameDeco = new TZoCustomForm(frame);
    frameDeco->SetMenuBar(frameBar);
    // Added after the bar's Loaded() because the handlers capture frameDeco, which is made later
    // than the bar.
    item(window, u"&Cascade")->OnClick = [frameDeco](TObject*) { frameDeco->Cascade(); };
    item(window, u"&Tile")->OnClick = [frameDeco](TObject*) { frameDeco->Tile(); };
    frameDeco->SetWindowMenu(window);
    frameDeco->Loaded();
    frame->Show();
    int at = 0;
    for (const char* caption : {"Class 1-1", "Class 1-2"}) {
        // The frame is the owner, so the children are destroyed with it.
        auto* child = new TForm(frame);
        child->SetFormStyle(fsMDIChild);
        child->SetText(caption);
        child->SetColor(TColor(RGB(255, 250, 235)));
        child->SetBounds(10 + at, 10 + at, 220, 150);
        // Puts the first child at (10, 10) and the second at (50, 50), so the second does not
        // cover the first one's caption.
        at += 40;
        (new TZoCustomForm(child))->Loaded();
        child->Show();
    }

    glass->Show();
    tool->Show();
    return RunSkinDemo();
}
