// The splitter, the status bar and the tab control to try by hand (and under a bare X
// server): a decorated, sizeable form with three splitters (dithered, solid and live), a
// status bar with a size grip and tabs with pages; a second form with tabs on each edge.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoForms.h"
#include "skin/ZoSplitter.h"
#include "skin/ZoStatusBar.h"
#include "skin/ZoTabControl.h"
#include "tools/SkinDemo.h"

namespace {

// The size is the width of a left or right panel and the height of any other; the alignment sets
// the other extent. The parent is also the owner, so callers need not delete the panel.
TPanel* Panel(TWinControl* parent, TAlign align, int size, TColor colour, const char* caption) {
    auto* p = new TPanel(parent);
    p->SetParent(parent);
    p->SetAlign(align);
    if (align == alLeft || align == alRight) p->SetWidth(size);
    else p->SetHeight(size);
    p->SetColor(colour);
    p->SetText(caption);
    return p;
}

// The 4 pixels are the bar's thickness, across the direction it runs in. Call this right after the
// panel it belongs to, with the same alignment, so that the two lie side by side.
TZoCustomSplitter* Splitter(TWinControl* parent, TAlign align, TResizeStyle style) {
    auto* s = new TZoCustomSplitter(parent);
    s->SetParent(parent);
    s->SetAlign(align);
    if (align == alTop || align == alBottom) s->SetHeight(4);
    else s->SetWidth(4);
    s->SetResizeStyle(style);
    s->SetBeveled(true);
    return s;
}

TZoCustomTabControl* Tabs(TWinControl* parent, TTabPosition position, int n, const TRect& bounds) {
    auto* t = new TZoCustomTabControl(parent);
    t->SetParent(parent);
    t->SetBoundsRect(bounds);
    // Pages are switched on before the tabs are added; the loop below then asks for the page count
    // instead of relying on n. The & in a caption marks the digit as its access key.
    t->SetUsePages(true);
    t->SetTabPosition(position);
    t->SetHotTrack(true);
    for (int i = 0; i < n; ++i) t->Tabs()->Add("Page &" + IntToStr(i + 1));
    for (int i = 0; i < t->GetPageCount(); ++i) {
        auto* e = new TEdit(t->GetPage(i));
        e->SetParent(t->GetPage(i));
        e->SetBounds(10, 10, 100, 22);
        e->SetText("text of page " + IntToStr(i + 1));
    }
    t->SetTabIndex(0);
    return t;
}

}  // namespace

int main() {
    StartSkinDemo("Bars demo");

    auto* main = Application->CreateForm<TForm>();
    main->SetText("Splitters, status bar and tabs");
    main->SetBounds(20, 20, 640, 440);
    auto* deco = new TZoCustomForm(main);
    deco->SetCaption(u"Splitters, status bar and tabs");
    auto* status = new TZoCustomStatusBar(main);
    status->SetParent(main);
    status->SetAlign(alBottom);
    const char16_t* texts[] = {u"Ready", u"Dithered | solid | live splitters", u"Size me"};
    const int widths[] = {80, 260, 100};
    for (int i = 0; i < 3; ++i) {
        TZoStatusPanel* p = status->Panels()->Add();
        p->SetText(texts[i]);
        p->SetWidth(widths[i]);
        // Only the middle panel gets a stretch priority, 50; the outer two have 0.
        p->SetStretchPriority(TPercent(i == 1 ? 50 : 0));
    }
    Panel(main, alLeft, 150, clTeal, "left");
    Splitter(main, alLeft, rsPattern);
    Panel(main, alRight, 120, clOlive, "right");
    Splitter(main, alRight, rsLine);
    Panel(main, alTop, 70, clSilver, "top");
    Splitter(main, alTop, rsUpdate);
    // The bounds are just a start: alClient below replaces them with the area the bars and panels
    // leave free.
    TZoCustomTabControl* client = Tabs(main, tpTop, 4, {0, 0, 100, 100});
    client->SetAlign(alClient);
    // This form is built in code, with no form loading to call Loaded, so it is called by hand
    // once the controls are in place.
    deco->Loaded();

    auto* edges = Application->CreateForm<TForm>();
    edges->SetText("Tabs on each edge");
    edges->SetBounds(680, 20, 580, 520);
    // The bounds are left, top, right and bottom: this one is 270 by 230, and the four controls
    // form a two-by-two grid with 10 pixels between them.
    Tabs(edges, tpTop, 9, {10, 10, 280, 240});
    Tabs(edges, tpBottom, 9, {290, 10, 560, 240});
    Tabs(edges, tpLeft, 6, {10, 250, 280, 480});
    TZoCustomTabControl* right = Tabs(edges, tpRight, 6, {290, 250, 560, 480});
    right->SetScrollOpposite(true);

    main->Show();
    edges->Show();
    return RunSkinDemo();
}
