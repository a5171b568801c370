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

enum TCaptionGlyph { cgClose, cgMaximize, cgRestore, cgMinimize, cgRollUp };
constexpr int kCaptionGlyphs = 5;
constexpr TKColor kCaptionBand = 0xFF0A246A;
constexpr TKColor kGlyphInk = 0xFFFFFFFF;
// A caption button fills its whole slot in the caption band: a smaller picture would leave
// pixels around it out of the window's shape.
constexpr int kCaptionHeight = 20;
constexpr int kButtonWidth = 18;
// How far from a corner of the form its edges size both ways.
constexpr int kCorner = 20;

void Fill(TZoBitmap* b, int x, int y, const TRect& r, TKColor c) {
    b->FillRect({x + r.Left, y + r.Top, x + r.Right, y + r.Bottom}, c);
}

// A window outline: one pixel round, the top edge two thick as a caption.
void Window(TZoBitmap* b, int x, int y, const TRect& r, TKColor face) {
    Fill(b, x, y, r, kGlyphInk);
    Fill(b, x, y, {r.Left + 1, r.Top + 2, r.Right - 1, r.Bottom - 1}, face);
}

// One caption button's cell at (x, y), the size of its slot: a bevelled 16 x 16 face with its
// own sign in white, the caption band's colour round it.
void CaptionGlyph(TZoBitmap* b, int x, int y, TKColor face, TCaptionGlyph g) {
    b->FillRect({x, y, x + kButtonWidth, y + kCaptionHeight}, kCaptionBand);
    x += (kButtonWidth - 16) / 2;
    y += (kCaptionHeight - 16) / 2;
    b->FillRect({x, y, x + 16, y + 16}, face);
    b->DrawRect({x, y, x + 16, y + 16}, 0xFFD0DCF0);
    for (TPoint p : {TPoint{0, 0}, TPoint{15, 0}, TPoint{0, 15}, TPoint{15, 15}}) b->SetPixel(x + p.X, y + p.Y, kCaptionBand);
    switch (g) {
        case cgClose:  // a cross, two pixels thick
            for (int i = 0; i < 8; ++i) {
                Fill(b, x, y, {4 + i, 4 + i, 6 + i, 5 + i}, kGlyphInk);
                Fill(b, x, y, {10 - i, 4 + i, 12 - i, 5 + i}, kGlyphInk);
            }
            break;
        case cgMaximize:  // one window
            Window(b, x, y, {3, 3, 13, 13}, face);
            break;
        case cgRestore:  // a window behind another
            Window(b, x, y, {6, 3, 13, 10}, face);
            Window(b, x, y, {3, 6, 10, 13}, face);
            break;
        case cgMinimize:  // a bar at the foot
            Fill(b, x, y, {4, 10, 12, 12}, kGlyphInk);
            break;
        case cgRollUp:  // a triangle pointing up
            for (int i = 0; i < 4; ++i) Fill(b, x, y, {7 - i, 6 + i, 9 + i, 7 + i}, kGlyphInk);
            break;
    }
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
    // The form: a 64 x 64 frame with a 24-pixel caption band.
    TZoBitmap* frame = NewBitmap(source, "form", 64, 64);
    Box(frame, {0, 0, 64, 64}, 0xFFECE9D8, 0xFF0A246A);
    frame->FillRect({1, 1, 63, 24}, 0xFF0A246A);
    // Caption buttons: one row of cells per button (close, maximise, restore, minimise, roll
    // up), its three looks side by side. The cells are opaque, so nothing see-through shows
    // between the buttons.
    TZoBitmap* glyphs = NewBitmap(source, "caption", 3 * kButtonWidth, kCaptionHeight * kCaptionGlyphs);
    const TKColor looks[3] = {0xFF3A6EA5, 0xFF5A8ED5, 0xFF1A4E85};
    for (int g = 0; g < kCaptionGlyphs; ++g)
        for (int i = 0; i < 3; ++i)
            CaptionGlyph(glyphs, i * kButtonWidth, g * kCaptionHeight, looks[i], TCaptionGlyph(g));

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
    // The frame's edges stay the bitmap's: see-through spacers take them. Each edge's ends,
    // kCorner pixels from the form's corners as on a form's own frame, are corner elements,
    // so that a corner sizes both ways; an edge's region stays its whole strip.
    const struct {
        const char* name;
        TZoKind kind;
        TZoAlign align;
        TRect size;
        TZoKind firstEnd, lastEnd;  // the corners at its left or top end and at its other end
    } edges[] = {{"TopEdge", skTop, saMostTop, {0, 0, 0, 4}, skTopLeft, skTopRight},
                 {"BottomEdge", skBottom, saMostBottom, {0, 0, 0, 4}, skBottomLeft, skBottomRight},
                 {"LeftEdge", skLeft, saMostLeft, {0, 0, 4, 0}, skTopLeft, skBottomLeft},
                 {"RightEdge", skRight, saMostRight, {0, 0, 4, 0}, skTopRight, skBottomRight}};
    for (const auto& e : edges) {
        auto* edge = Make<TZoSkinObject>(form, e.name, e.kind, e.align, e.size);
        edge->Color = clNone;
        edge->Masked = false;
        const bool across = e.align == saMostTop || e.align == saMostBottom;
        // The side edges start below the top edge and end above the bottom one.
        const int end = across ? kCorner : kCorner - 4;
        const TRect piece = across ? TRect{0, 0, end, 0} : TRect{0, 0, 0, end};
        const std::string name = e.name;
        Make<TZoSkinObject>(edge, (name + "Start").c_str(), e.firstEnd, across ? saLeft : saTop, piece)->Color = clNone;
        Make<TZoSkinObject>(edge, (name + "End").c_str(), e.lastEnd, across ? saRight : saBottom, piece)->Color = clNone;
    }
    auto* caption = Make<TZoSkinObject>(form, "Caption", skCaption, saTop, {0, 0, 0, kCaptionHeight});
    caption->Color = clNone;
    const struct {
        const char* name;
        TZoAction action;
        TCaptionGlyph glyph;
    } buttons[] = {{"Close", sbaClose, cgClose}, {"Max", sbaMaximize, cgMaximize}, {"Restore", sbaRestore, cgRestore},
                   {"Min", sbaMinimize, cgMinimize}, {"Roll", sbaRollPanel, cgRollUp}};
    for (const auto& cb : buttons) {
        auto* sb = Make<TZoSysButtonSkinObject>(caption, cb.name, skSysButton, saRight, {0, 0, kButtonWidth, 0});
        sb->Action = cb.action;
        sb->TileStyle = tsCenter;
        const int top = kCaptionHeight * cb.glyph;
        for (int look = 0; look < 3; ++look)
            SetLink(look == 0 ? sb->Bitmap : look == 1 ? sb->BitmapHover : sb->BitmapDown, "caption",
                    {look * kButtonWidth, top, (look + 1) * kButtonWidth, top + kCaptionHeight});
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
