// The sample skin's pictures and elements.
#include "skin/ZoSampleSkin.h"

#include "skin/ZoSkinObjects2.h"

namespace {

constexpr TKColor kMagenta = 0xFFFF00FF;

// A bevelled box with magenta corners, which become see-through when the skin is read.
void Box(TZoBitmap* b, const TRect& r, TKColor face, TKColor edge) {
    b->FillRect(r, face);
    b->DrawRect(r, edge);
    for (TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top}, TPoint{r.Left, r.Bottom - 1},
                     TPoint{r.Right - 1, r.Bottom - 1}})
        b->SetPixel(p.X, p.Y, kMagenta);
}

TZoBitmap* NewBitmap(TZoSkinSource* src, const char* name, int w, int h) {
    auto* b = new TZoBitmap;
    b->SetSize(w, h);
    b->Clear(kMagenta);
    b->Name = name;
    src->Bitmaps()->Add(b);
    return b;
}

void SetLink(std::unique_ptr<TZoBitmapLink>& l, const char* name, const TRect& r) {
    l->Name = name;
    l->Rect = r;
}

template <class T>
T* Make(TComponent* owner, const char* name, TZoKind kind, TZoAlign align, const TRect& r) {
    auto* o = new T(owner);
    o->SetName(name);
    o->Kind = kind;
    o->Align = align;
    o->SetBoundsRect(r);
    return o;
}

}  // namespace

void BuildSampleSkin(TZoSkinSource* source) {
    source->Clear();
    source->SkinName = "Sample";
    source->SkinVersion = "1.0";
    source->Author = "zevuvirovuv";
    source->AuthorEMail = "";
    source->AuthorURL = "";

    // Button faces: normal, hot, pressed, disabled, 40 x 24 each, side by side.
    TZoBitmap* button = NewBitmap(source, "button", 160, 24);
    const TKColor faces[4] = {0xFFD4D0C8, 0xFFE8F0FF, 0xFFA0A8C0, 0xFFE0E0E0};
    for (int i = 0; i < 4; ++i) Box(button, {i * 40, 0, i * 40 + 40, 24}, faces[i], 0xFF404040);
    // The form: a 64 x 64 frame with a 24-pixel caption band; caption buttons 16 x 16 in three looks.
    TZoBitmap* frame = NewBitmap(source, "form", 64, 64);
    Box(frame, {0, 0, 64, 64}, 0xFFECE9D8, 0xFF0A246A);
    frame->FillRect({1, 1, 63, 24}, 0xFF0A246A);
    TZoBitmap* glyphs = NewBitmap(source, "caption", 48, 16);
    const TKColor looks[3] = {0xFF3A6EA5, 0xFF5A8ED5, 0xFF1A4E85};
    for (int i = 0; i < 3; ++i) {
        Box(glyphs, {i * 16, 0, i * 16 + 16, 16}, looks[i], 0xFFFFFFFF);
        glyphs->DrawLine({i * 16 + 4, 4, i * 16 + 12, 12}, 0xFFFFFFFF);
    }

    // Children are laid out by their alignment, so the copies fit any size.
    auto* b = Make<TZoSkinObject>(nullptr, "Button", skNone, saNone, {0, 0, 75, 25});
    b->Color = clNone;
    auto* face = Make<TZoButtonObject>(b, "Face", skNone, saClient, {0, 0, 75, 25});
    SetLink(face->Bitmap, "button", {0, 0, 40, 24});
    SetLink(face->BitmapHot, "button", {40, 0, 80, 24});
    SetLink(face->BitmapPressed, "button", {80, 0, 120, 24});
    SetLink(face->BitmapDisabled, "button", {120, 0, 160, 24});
    face->MarginLeft = face->MarginTop = face->MarginRight = face->MarginBottom = 3;
    auto* text = Make<TZoTextObject>(b, "Text", skNone, saClient, {0, 0, 75, 25});
    text->Color = clNone;
    text->TextAlign = ZoSkinObjects::taCenter;
    text->Font()->SetColor(clBlack);
    text->FontHot->SetColor(clNavy);
    text->FontPressed->SetColor(clWhite);
    text->FontFocused->SetColor(clBlack);
    text->FontFocused->SetStyle(fsBold);
    text->FontDisabled->SetColor(clGray);
    source->Add(b);

    auto* form = Make<TZoBitmapObject>(nullptr, "Form", skForm, saNone, {0, 0, 300, 200});
    SetLink(form->Bitmap, "form", {0, 0, 64, 64});
    form->MarginLeft = 4;
    form->MarginRight = 4;
    form->MarginTop = 24;
    form->MarginBottom = 4;
    // The frame's edges stay the bitmap's: see-through spacers take them.
    const struct {
        const char* name;
        TZoKind kind;
        TZoAlign align;
        TRect size;
    } edges[] = {{"TopEdge", skTop, saMostTop, {0, 0, 0, 4}}, {"BottomEdge", skBottom, saMostBottom, {0, 0, 0, 4}},
                 {"LeftEdge", skLeft, saMostLeft, {0, 0, 4, 0}}, {"RightEdge", skRight, saMostRight, {0, 0, 4, 0}}};
    for (const auto& e : edges) Make<TZoSkinObject>(form, e.name, e.kind, e.align, e.size)->Color = clNone;
    auto* caption = Make<TZoSkinObject>(form, "Caption", skCaption, saTop, {0, 0, 0, 20});
    caption->Color = clNone;
    const struct {
        const char* name;
        TZoAction action;
    } buttons[] = {{"Close", sbaClose}, {"Max", sbaMaximize}, {"Restore", sbaRestore}, {"Min", sbaMinimize},
                   {"Roll", sbaRollPanel}};
    for (const auto& cb : buttons) {
        auto* sb = Make<TZoSysButtonSkinObject>(caption, cb.name, skSysButton, saRight, {0, 0, 18, 0});
        sb->Action = cb.action;
        sb->TileStyle = tsCenter;
        SetLink(sb->Bitmap, "caption", {0, 0, 16, 16});
        SetLink(sb->BitmapHover, "caption", {16, 0, 32, 16});
        SetLink(sb->BitmapDown, "caption", {32, 0, 48, 16});
        if (cb.action == sbaRollPanel) sb->RollPanel = "Panel";
    }
    auto* title = Make<TZoSkinObject>(caption, "Title", skTitle, saClient, {0, 0, 0, 0});
    title->Color = clNone;
    title->Font()->SetColor(clWhite);
    title->Font()->SetStyle(fsBold);
    title->TextMarginLeft = 4;
    auto* panel = Make<TZoRollPanelObject>(form, "Panel", skNone, saLeft, {0, 0, 80, 0});
    panel->Color = 0x00E0D0C0;
    panel->RollKind = rkRight;
    panel->RollValue = 8;
    auto* client = Make<TZoSkinObject>(form, "Client", skClient, saClient, {0, 0, 0, 0});
    client->Color = clBtnFace;
    form->SetBoundsRect({0, 0, 300, 200});
    source->Add(form);

    // As a read skin holds them: the magenta corners are the transparent key.
    for (int i = 0; i < source->Bitmaps()->Count(); ++i) source->Bitmaps()->GetBitmap(i)->PerformTransparent(kMagenta);
    for (int i = 0; i < source->GetCount(); ++i) {
        TZoSkinObject* o = source->GetObject(i);
        o->SetBitmaps(source->Bitmaps());
        o->AfterLoad();
    }
    source->CheckingObject();
}
