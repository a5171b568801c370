/*
 * Builds a complete skin in memory, so tests can check sizes and colours against known numbers
 * without a skin file. Build empties the source, adds the bitmaps, then the elements the options
 * ask for, and last connects the two. Elements refer to bitmaps by name until that last step, so a
 * bitmap must be in the source's list under the same name by then. MakeForm lays out one form
 * element, and Make and NewBitmap are the helpers beneath it.
 */
#pragma once
// A small skin built in code for the skinned form and menu tests: a 200 x 150 form element
// drawn from a frame bitmap cut at the top-left and bottom-right corners, with 4-pixel edges,
// a 20-pixel caption (close, maximize and restore buttons, a title) and a client; optionally a "ToolWindow"
// element, the menu elements, or no client at all (a fixed-size skin).
#include "skin/ZoSkinObjects2.h"
#include "skin/ZoSkinSource.h"

namespace formskin {

// The same dark blue as the frame bitmap's fill 0xFF000040: TColor keeps blue in its high colour
// byte, TKColor in its low one.
constexpr TColor kEdge = TColor(0x00400000);
constexpr TColor kCaption = TColor(0x00C08040);
constexpr TColor kClient = TColor(0x00E0E0E0);
constexpr TColor kBarItem = TColor(0x0000C0C0);
constexpr TColor kPopupItem = TColor(0x00F0D0B0);
constexpr TColor kPopupHot = TColor(0x00308030);
constexpr TColor kPopupFocused = TColor(0x00303080);
constexpr TColor kSeparator = TColor(0x00505050);
constexpr TColor kFrame = TColor(0x00008000);
constexpr TColor kItemText = TColor(0x000000A0);

// The defaults give a resizable form element alone. popupFrame, separator and popupItemHeight have
// an effect only with popupMenu set, and fixed only with client off.
struct TOptions {
    int captionHeight = 20;
    bool client = true;
    TRect fixed{0, 0, 200, 150};  // the form element's bounds without a client
    bool toolWindow = false;
    bool menuBar = false;
    bool popupMenu = false;
    bool popupFrame = true;
    bool separator = true;
    int popupItemHeight = 18;
};

// Creates an element and sets what every kind shares. The owner also makes the nesting: children
// are created with their parent as owner and are attached in no other way, while top-level
// elements pass null and are added to the source by Build.
template <class T>
T* Make(TComponent* owner, const char* name, TZoKind kind, TZoAlign align, const TRect& r, TColor colour = clNone) {
    auto* o = new T(owner);
    o->SetName(name);
    o->Kind = kind;
    o->Align = align;
    o->SetBoundsRect(r);
    o->Color = colour;
    return o;
}

// The source's list takes the bitmap, and the pointer is returned just for further drawing. The
// name is what elements are matched by later.
inline TZoBitmap* NewBitmap(TZoSkinSource* src, const char* name, int w, int h, TKColor face) {
    auto* b = new TZoBitmap;
    b->SetSize(w, h);
    b->Clear(face);
    b->Name = name;
    src->Bitmaps()->Add(b);
    return b;
}

inline TZoSkinObject* MakeForm(TZoSkinSource* src, const char* name, const TOptions& o, int caption) {
    const TRect bounds = o.client ? TRect{0, 0, 200, 150} : o.fixed;
    // The frame is the bitmap's nine pieces; its shape (DrawIfOwner) is what it draws.
    auto* form = Make<TZoBitmapObject>(nullptr, name, skForm, saNone, bounds, kClient);
    form->DrawIfOwner = true;
    form->Bitmap->Name = "frame";
    form->Bitmap->Rect = {0, 0, 16, 16};
    // The same 4 pixels as the edge elements below, so the stretched middle of the frame begins
    // where the edges end.
    form->MarginLeft = form->MarginTop = form->MarginRight = form->MarginBottom = 4;
    // An aligned piece needs just its thickness, here a height of 4. The zero width is left for
    // the alignment to fill.
    Make<TZoSkinObject>(form, "Top", skTop, saMostTop, {0, 0, 0, 4});
    Make<TZoSkinObject>(form, "Bottom", skBottom, saMostBottom, {0, 0, 0, 4});
    Make<TZoSkinObject>(form, "Left", skLeft, saMostLeft, {0, 0, 4, 0});
    Make<TZoSkinObject>(form, "Right", skRight, saMostRight, {0, 0, 4, 0});
    auto* cap = Make<TZoSkinObject>(form, "Caption", skCaption, saTop, {0, 0, 0, caption}, kCaption);
    const struct {
        const char* name;
        TZoAction action;
    } buttons[] = {{"Close", sbaClose}, {"Max", sbaMaximize}, {"Restore", sbaRestore}};
    for (const auto& b : buttons) {
        auto* sb = Make<TZoSysButtonSkinObject>(cap, b.name, skSysButton, saRight, {0, 0, 16, 0});
        sb->Action = b.action;
        sb->Bitmap->Name = "button";
        sb->Bitmap->Rect = {0, 0, 16, 16};
    }
    // Comes after the buttons, so it takes the part of the caption they leave free.
    Make<TZoSkinObject>(cap, "Title", skTitle, saClient, {0, 0, 0, 0}, kCaption);
    if (o.client) Make<TZoSkinObject>(form, "Client", skClient, saClient, {0, 0, 0, 0}, kClient);
    // The corners come last, so that they win the hit test over the edges.
    const int w = bounds.Width(), h = bounds.Height();
    Make<TZoSkinObject>(form, "TopLeftCorner", skTopLeft, saTopLeft, {0, 0, 8, 8});
    // For the 200 x 150 form this is 192, 142 to 200, 150.
    Make<TZoSkinObject>(form, "BottomRightCorner", skBottomRight, saBottomRight, {w - 8, h - 8, w, h});
    // The same bounds Make already set, applied again now that there are children to align within
    // them.
    form->SetBoundsRect(bounds);
    return form;
}

inline void Build(TZoSkinSource* src, const TOptions& o = {}) {
    src->Clear();
    src->SkinName = "Test";
    constexpr TKColor magenta = 0xFFFF00FF;
    NewBitmap(src, "button", 16, 16, 0xFF202080);
    // The frame: cut at the top-left and bottom-right corners.
    TZoBitmap* frame = NewBitmap(src, "frame", 16, 16, 0xFF000040);
    // Paints six pixels in each of two corners magenta: those with x + y from 0 to 2, and those
    // with x + y from 28 to 30. They become transparent further down, which gives the frame its
    // cut shape.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (x + y < 3 || x + y > 27) frame->SetPixel(x, y, magenta);
    src->Add(MakeForm(src, "Form", o, o.captionHeight));
    if (o.toolWindow) src->Add(MakeForm(src, "ToolWindow", o, 14));
    if (o.menuBar) {
        auto* bar = Make<TZoSkinObject>(nullptr, "MenuBar", skMenuBar, saNone, {0, 0, 200, 22});
        auto* item = Make<TZoSkinObject>(bar, "Item", skMenuBarItem, saNone, {0, 0, 40, 22}, kBarItem);
        item->TextMarginLeft = 5;
        item->TextMarginRight = 7;
        item->Font()->SetColor(kItemText);
        const char* mdi[] = {"Close", "Restore", "Min"};
        // The shift gives the buttons three different colours: 0x80, 0x100 and 0x200.
        for (int i = 0; i < 3; ++i) Make<TZoSkinObject>(bar, mdi[i], skSysButton, saNone, {0, 0, 12, 10}, TColor(0x00000080 << i));
        src->Add(bar);
    }
    if (o.popupMenu) {
        auto* popup = Make<TZoSkinObject>(nullptr, "PopupMenu", skPopupMenu, saNone, {0, 0, 120, 100});
        auto* item = Make<TZoColorButtonObject>(popup, "Item", skPopupMenuItem, saNone, {0, 0, 100, o.popupItemHeight},
                                                kPopupItem);
        item->HotColor = kPopupHot;
        item->FocusedColor = kPopupFocused;
        item->TextMarginLeft = 6;
        item->Font()->SetColor(kItemText);
        item->HotFont->SetColor(kItemText);
        item->FocusedFont->SetColor(kItemText);
        if (o.separator) Make<TZoSkinObject>(popup, "Separator", skNone, saNone, {0, 0, 100, 8}, kSeparator);
        if (o.popupFrame) {
            auto* frame = Make<TZoSkinObject>(popup, "Frame", skNone, saNone, {0, 0, 120, 100}, kFrame);
            // Four different margins, so that a mix-up of sides shows as a wrong size.
            frame->MarginLeft = 2;
            frame->MarginTop = 5;
            frame->MarginRight = 4;
            frame->MarginBottom = 6;
        }
        src->Add(popup);
    }
    // Runs after the drawing is finished, since it works on the magenta pixels already there. The
    // elements get the bitmaps after that.
    for (int i = 0; i < src->Bitmaps()->Count(); ++i) src->Bitmaps()->GetBitmap(i)->PerformTransparent(magenta);
    for (TZoSkinObject* e : src->Objects()) {
        e->SetBitmaps(src->Bitmaps());
        e->AfterLoad();
    }
    src->CheckingObject();
}

}  // namespace formskin
