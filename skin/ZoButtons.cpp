/*
 * Draws and runs a push button and keeps the tables of its stock kinds. The kinds' captions and
 * glyphs sit in process-wide arrays indexed by TBitBtnKind, which SetKind reads to fill in one
 * button. Painting goes from GetLayoutRect, the box around glyph and caption, through
 * GetCaptionRect and GetGlyphRect, which cut that box in two, to PaintText and PaintGlyph. Mouse,
 * Space, dialog keys and accelerators all end in Click, which may free the button, so its callers
 * hold a TControlFreeGuard across it. state_ links the two halves: input sets it, and layout, face
 * and glyph cell follow it.
 */
#include "skin/ZoButtons.h"

#include <algorithm>

#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoThemes.h"

// ---- Kinds --------------------------------------------------------------------------------
namespace {
// Made on first use: a program without these buttons builds and frees none of them.
AnsiString (&KindCaptions())[11] {
    struct TCaptions {
        AnsiString Texts[11];
    };
    static TCaptions& captions = *new TCaptions;  // never destroyed: the exit's handlers may still use it
    return captions.Texts;
}
// Indexed by kind, in the same order as kKindGlyphNames: bkOK gives 1, bkYes 6, bkAll 8. Custom,
// Help and Close have 0.
constexpr int kKindModalResults[11] = {0, 1, 2, 0, 6, 7, 0, 3, 4, 5, 8};
constexpr const char* kKindGlyphNames[11] = {
    nullptr, "ZO_BTN_OK", "ZO_BTN_CANCEL", "ZO_BTN_HELP", "ZO_BTN_YES", "ZO_BTN_NO",
    "ZO_BTN_CLOSE", "ZO_BTN_ABORT", "ZO_BTN_RETRY", "ZO_BTN_IGNORE", "ZO_BTN_ALL"};
TBitmap* g_kindGlyphs[11] = {};
}  // namespace

AnsiString KindCaption(TBitBtnKind k) { return KindCaptions()[k]; }
int KindModalResult(TBitBtnKind k) { return kKindModalResults[k]; }
const char* KindGlyphName(TBitBtnKind k) { return kKindGlyphNames[k]; }

void LoadKindCaptions() {
    // bkOK reads string 65505 and bkAll 65514. The bkCustom entry is not filled, and SetKind sets
    // no caption from an empty entry.
    for (int k = bkOK; k <= bkAll; ++k) KindCaptions()[k] = LoadStr(65505 + k - bkOK);
}

void ClearKindCaptions() {
    for (auto& s : KindCaptions()) s.clear();
}

// Only forgets the pointers, without deleting the bitmaps as FreeKindGlyphs does. After either
// call the next KindGlyph loads afresh.
void ClearKindGlyphs() {
    for (auto& g : g_kindGlyphs) g = nullptr;
}

void FreeKindGlyphs() {
    for (auto& g : g_kindGlyphs) {
        delete g;
        g = nullptr;
    }
}

TBitmap* KindGlyph(TBitBtnKind k) {
    if (k == bkCustom) return nullptr;
    if (!g_kindGlyphs[k]) {
        // The unique_ptr holds the bitmap until loading has succeeded. If the load throws, the
        // bitmap is freed and the slot stays null, so a later call tries again. The cache keeps
        // ownership of what is returned, so callers must not delete it.
        auto b = std::make_unique<TBitmap>();
        b->LoadFromResourceName(HInstance, kKindGlyphNames[k]);
        g_kindGlyphs[k] = b.release();
    }
    return g_kindGlyphs[k];
}

namespace {

// One 16 x 16 cell of a kind glyph, drawn from lines in cell coordinates.
void DrawKindSymbol(TCanvas* c, int ox, TBitBtnKind k, TColor ink, int shift) {
    auto line = [&](std::initializer_list<TPoint> pts, TColor colour, int width) {
        c->Pen()->SetColor(colour);
        c->Pen()->SetWidth(width);
        std::vector<TPoint> v;
        for (TPoint p : pts) v.push_back({ox + p.X + shift, p.Y + shift});
        c->Polyline(v);
    };
    // The ink serves only as a switch: clGray draws the whole symbol grey, while another ink, such
    // as the clBlack of the enabled cell, selects the green, red and blue set here.
    const bool disabled = ink == clGray;
    const TColor green = disabled ? ink : TColor(clGreen);
    const TColor red = disabled ? ink : TColor(clMaroon);
    const TColor blue = disabled ? ink : TColor(clNavy);
    switch (k) {
    case bkOK:
    case bkYes:
        line({{2, 8}, {6, 12}, {14, 3}}, green, 2);
        break;
    case bkCancel:
    case bkAbort:
        line({{3, 3}, {13, 13}}, red, 2);
        line({{13, 3}, {3, 13}}, red, 2);
        if (k == bkAbort) {
            c->Pen()->SetWidth(1);
            // A clear brush keeps the ellipse from filling over the cross just drawn.
            c->Brush()->SetStyle(bsClear);
            c->Pen()->SetColor(red);
            c->Ellipse(ox + 1 + shift, 1 + shift, ox + 16 + shift, 16 + shift);
        }
        break;
    case bkHelp:
        line({{5, 5}, {5, 3}, {7, 1}, {10, 1}, {12, 3}, {12, 6}, {9, 8}, {9, 11}}, blue, 2);
        line({{9, 13}, {9, 15}}, blue, 2);
        break;
    case bkNo:
        c->Pen()->SetWidth(2);
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(red);
        c->Ellipse(ox + 2 + shift, 2 + shift, ox + 15 + shift, 15 + shift);
        line({{4, 12}, {12, 4}}, red, 2);
        break;
    case bkClose:
        line({{3, 2}, {12, 2}, {12, 14}, {3, 14}, {3, 2}}, blue, 1);
        line({{8, 8}, {10, 8}}, blue, 2);
        break;
    case bkRetry:
        line({{12, 4}, {9, 2}, {5, 2}, {2, 5}, {2, 10}, {5, 13}, {10, 13}, {13, 10}}, green, 2);
        line({{9, 5}, {13, 5}, {13, 1}}, green, 2);
        break;
    case bkIgnore:
        line({{2, 8}, {14, 8}}, blue, 2);
        line({{10, 4}, {14, 8}, {10, 12}}, blue, 2);
        break;
    case bkAll:
        line({{1, 8}, {4, 11}, {9, 3}}, green, 2);
        line({{6, 8}, {9, 11}, {14, 3}}, green, 2);
        break;
    default:
        break;
    }
    c->Pen()->SetWidth(1);
}

}  // namespace

// Draws both cells of every stock kind and registers the saved bitmap under the name KindGlyph
// loads it by, so this has to run before a kind's glyph is first asked for.
void RegisterKindGlyphBitmaps() {
    for (int k = bkOK; k <= bkAll; ++k) {
        TBitmap b(32, 16, pf24bit);
        TCanvas* c = b.Canvas();
        c->Brush()->SetStyle(bsSolid);
        // No symbol reaches the bottom-left pixel, so it stays olive, and PaintGlyph takes that
        // pixel as the colour to skip.
        c->Brush()->SetColor(clOlive);
        c->FillRect({0, 0, 32, 16});
        DrawKindSymbol(c, 0, TBitBtnKind(k), clBlack, 0);
        // The disabled cell: embossed grey, as the system draws disabled glyphs.
        DrawKindSymbol(c, 16, TBitBtnKind(k), clGray, 0);
        TMemoryStream s;
        b.SaveToStream(&s);
        AnsiString bytes(static_cast<const char*>(s.Memory()), std::size_t(s.Size()));
        RegisterBitmapResource(kKindGlyphNames[k], bytes);
    }
}

// ---- TZoCustomButton --------------------------------------------------------------------------
TZoCustomButton::TZoCustomButton(TComponent* AOwner)
    : TZoCustomControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    controlStyle_ = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csActionClient};
    SetColor(KColorToColor(ckBtnFace));
    performance_ = kspDoubleBuffer;
    transparent_ = false;
    SetTabStop(true);
    SetBounds(Left(), Top(), 75, 25);
    // Drawing into the bitmap directly, without SetGlyph, also recounts the cells and repaints.
    glyph_->OnChange = [this](TObject*) { GlyphChangedHandler(); };
}

// The handler captures this, so it is detached before the members, the bitmap among them, are
// destroyed.
TZoCustomButton::~TZoCustomButton() { glyph_->OnChange = nullptr; }

void TZoCustomButton::SetCaption(const WideString& s) {
    if (AssignWideCaption(this, caption_, settingCaption_, s)) Invalidate();
}

void TZoCustomButton::SetLayout(TButtonLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

// Any change of the bitmap counts the cells again, so a count that differs from the bitmap's shape
// must be set after the glyph. Zero or less is accepted, and no glyph is then drawn.
void TZoCustomButton::SetNumGlyphs(int v) {
    if (v == numGlyphs_) return;
    numGlyphs_ = v;
    Invalidate();
}

void TZoCustomButton::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Invalidate();
}

void TZoCustomButton::SetBlackAndWhiteGlyph(bool v) {
    if (v == blackAndWhiteGlyph_) return;
    blackAndWhiteGlyph_ = v;
    Invalidate();
}

void TZoCustomButton::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    Invalidate();
}

void TZoCustomButton::SetGlyph(TBitmap* b) {
    if (b) glyph_->Assign(b);
    else glyph_->Assign(nullptr);
    GlyphChangedHandler();
}

// Takes the cell count from the shape, assuming square cells: 32 x 16 gives 2, while 80 x 16 would
// give 5 and so falls back to 1. A width that is no multiple of the height, such as 20 x 16,
// leaves the count as it was.
void TZoCustomButton::GlyphChangedHandler() {
    const int w = glyph_->Width(), h = glyph_->Height();
    if (h != 0 && w % h == 0) {
        const int n = w / h;
        numGlyphs_ = n >= 1 && n <= 4 ? n : 1;
    }
    Invalidate();
}

void TZoCustomButton::SetDefault(bool v) {
    // Set before the message goes out, because each button's CM_FOCUSCHANGED branch reads default_
    // to work out activeDefault_.
    default_ = v;
    // Every button of the form looks again at who has the focus.
    if (TCustomForm* form = GetParentForm(this))
        form->Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
    Invalidate();
}

// Going to bkCustom changes the kind alone and keeps caption, glyph, modal result and default
// role. Every other kind overwrites them, and setting the current kind again does nothing, so it
// does not restore a caption changed since.
void TZoCustomButton::SetKind(TBitBtnKind k) {
    if (k == kind_) return;
    if (k == bkCustom) {
        kind_ = k;
        Invalidate();
        return;
    }
    SetDefault(k == bkOK || k == bkYes);
    const bool loading = ComponentState() & csLoading;
    const AnsiString caption = KindCaption(k);
    // During loading, a caption that is already there wins over the stock one.
    if ((!loading || caption_.empty()) && !caption.empty()) SetCaption(cp949::ToWide(caption));
    modalResult_ = KindModalResult(k);
    glyph_->Assign(KindGlyph(k));
    GlyphChangedHandler();
    // Stock glyphs hold an enabled and a disabled cell, so the count is 2 whatever
    // GlyphChangedHandler made of the shape.
    SetNumGlyphs(2);
    kind_ = k;
    Invalidate();
}

void TZoCustomButton::DoLoaded() {
    TZoCustomControl::DoLoaded();
    if (TBasicAction* a = Action()) ActionChange(a, true);
    Invalidate();
}

// CheckDefaults matters only to the base class: caption and OnClick are taken from the action
// either way. The glyph is replaced only when the action yields an image.
void TZoCustomButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TZoCustomControl::ActionChange(Sender, CheckDefaults);
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    TBitmap g;
    if (ActionImageGlyph(a, &g)) SetGlyph(&g);
    SetCaption(cp949::ToWide(a->Caption()));
    OnClick = a->OnExecute;
}

bool TZoCustomButton::IsGlyphStored() const {
    auto* a = dynamic_cast<TCustomAction*>(Action());
    return !(a && a->ImagesWithIndex());
}

void TZoCustomButton::Click() {
    // The form gets the result before the handler runs, so OnClick can still change it, for
    // instance to keep a dialog open. A button whose result is 0 writes that 0 too.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TZoCustomControl::Click();
}

// ---- Layout -------------------------------------------------------------------------------------
TSize TZoCustomButton::GetGlyphSize() const {
    // Guards the division below, as SetNumGlyphs does not limit the count.
    if (!glyph_ || numGlyphs_ <= 0) return {0, 0};
    return {glyph_->Width() / numGlyphs_, glyph_->Height()};
}

namespace {
// Text measured in a font without any surface.
TCanvas* MeasuringCanvas(TFont* font) {
    // One canvas serves all buttons, so its font holds only until the next call: measure at once
    // and do not keep the pointer.
    static TCanvas* canvas = new TCanvas();
    canvas->SetFont(font);
    return canvas;
}
}  // namespace

// Works out the centred box that holds glyph, gap and caption. For a 75 x 25 button with 30 x 13
// text, a 16 x 16 cell at the left and spacing 4, the size is 50 x 16 and the box runs from (12,
// 4) to (62, 20).
TRect TZoCustomButton::GetLayoutRect() const {
    const int w = CurrentWidth(), h = CurrentHeight();
    const TSize g = GetGlyphSize();
    TRect L;
    if (wordWrap_) {
        // Wrapped text is not measured here. The box is the button less a margin of 10, and less
        // gap and cell on both axes; the axis the glyph lies along gets those back below.
        L = {0, 0, w - 10 - spacing_ - g.cx, h - 10 - spacing_ - g.cy};
    } else {
        TCanvas* c = MeasuringCanvas(PaintFont());
        const AnsiString text = cp949::FromWide(caption_);
        L = {0, 0, c->TextWidth(text), c->TextHeight(text)};
    }
    if (!glyph_->Empty()) {
        if (layout_ == blGlyphLeft || layout_ == blGlyphRight) L.Right += g.cx + spacing_;
        else L.Bottom += g.cy + spacing_;
        L.Right = std::max(L.Right, int(g.cx));
        L.Bottom = std::max(L.Bottom, int(g.cy));
    }
    // Left and Top are still 0, so Right and Bottom are the size. A caption wider than the button
    // gives a negative offset and spills over both sides alike.
    OffsetRect(L, (w - L.Right) / 2, (h - L.Bottom) / 2);
    // GetCaptionRect and GetGlyphRect both start from this box, so a pressed button shifts text
    // and glyph together.
    if (state_ == kbsPressed) OffsetRect(L, 1, 1);
    return L;
}

TRect TZoCustomButton::GetCaptionRect() const {
    TRect L = GetLayoutRect();
    if (glyph_->Empty()) return L;
    const TSize g = GetGlyphSize();
    switch (layout_) {
    case blGlyphLeft: L.Left += g.cx + spacing_; break;
    case blGlyphRight: L.Right -= g.cx + spacing_; break;
    case blGlyphTop: L.Top += g.cy + spacing_; break;
    case blGlyphBottom: L.Bottom -= g.cy + spacing_; break;
    }
    return L;
}

// The strip that GetCaptionRect leaves over, gap included. In the example of GetLayoutRect it
// spans x 12 to 32 and the caption has 32 to 62.
TRect TZoCustomButton::GetGlyphRect() const {
    TRect L = GetLayoutRect();
    if (glyph_->Empty()) return L;
    const TSize g = GetGlyphSize();
    switch (layout_) {
    case blGlyphLeft: L.Right = L.Left + g.cx + spacing_; break;
    case blGlyphRight: L.Left = L.Right - g.cx - spacing_; break;
    case blGlyphTop: L.Bottom = L.Top + g.cy + spacing_; break;
    case blGlyphBottom: L.Top = L.Bottom - g.cy - spacing_; break;
    }
    return L;
}

// ---- Painting --------------------------------------------------------------------------------
void TZoCustomButton::PaintBuffer() {
    TZoCustomControl::PaintBuffer();
    // The face fills the whole area, so it has to come before text and glyph.
    PaintFace();
    PaintText();
    PaintGlyph();
}

void TZoCustomButton::PaintFace() {
    // Visual styles are never bound here: the classic face.
    TCanvas* c = Canvas();
    TRect R = GetBorderRect();
    // The black frame takes the outermost pixel, and the bevel is drawn one pixel further in.
    if (IsFocused() || activeDefault_) {
        DrawRect(c, R, clBlack);
        InflateRect(R, -1, -1);
    }
    const TColor face = Color();
    FillRect(c, R, face);
    if (state_ == kbsNormal) {
        ::DrawEdge(c, R, clBtnHighlight, clBlack);
        InflateRect(R, -1, -1);
        ::DrawEdge(c, R, face, clBtnShadow);
    } else {
        DrawRect(c, R, clBtnShadow);
    }
    if (IsFocused()) {
        TRect f = GetBorderRect();
        InflateRect(f, -4, -4);
        ::DrawFocusRect(c, f, clBtnShadow);
    }
}

TRect TZoCustomButton::TextBox(unsigned flags) {
    TCanvas* c = Canvas();
    const TRect C = GetCaptionRect();
    // With wrapping, the width is fixed to the caption rectangle and DT_CALCRECT finds the height;
    // without it, the text's own extent is the start.
    TRect T = wordWrap_ ? TRect{0, 0, C.Width(), TextHeight(c, caption_)}
                        : TRect{0, 0, TextWidth(c, caption_, 0), TextHeight(c, caption_)};
    DrawText(c, caption_, T, flags | DT_CALCRECT);
    OffsetRect(T, (C.Width() - T.Right) / 2, (C.Height() - T.Bottom) / 2);
    OffsetRect(T, C.Left, C.Top);
    return T;
}

void TZoCustomButton::PaintText() {
    TCanvas* c = Canvas();
    // Must precede TextBox, which measures with the font of this same canvas.
    c->SetFont(PaintFont());
    const unsigned F = WordWraps[wordWrap_];
    TRect T = TextBox(F);
    // Disabled text is embossed: a highlight copy one pixel right and down, then the
    // shadow-coloured text over it at the true place.
    if (!Enabled()) {
        c->Font()->SetColor(clBtnHighlight);
        OffsetRect(T, 1, 1);
        DrawText(c, caption_, T, F | DT_CENTER);
        OffsetRect(T, -1, -1);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawText(c, caption_, T, F | DT_CENTER);
}

// Cells run normal, disabled, pressed, disabled and pressed. A disabled, pressed button shows cell
// 3 of four, and with two cells a pressed, enabled one stays on cell 0.
int TZoCustomButton::GlyphCell() const {
    int cell = 0;
    if (numGlyphs_ > 1 && !Enabled()) cell = 1;
    if (numGlyphs_ > 2 && state_ == kbsPressed) cell += 2;
    // A disabled, pressed three-cell glyph has no fourth cell: it shows the disabled one.
    if (cell >= numGlyphs_) cell = numGlyphs_ > 1 && !Enabled() ? 1 : 0;
    return cell;
}

void TZoCustomButton::PaintGlyph() {
    if (!glyph_ || glyph_->Empty() || numGlyphs_ <= 0) return;
    const TSize g = GetGlyphSize();
    if (g.cx <= 0 || g.cy <= 0) return;
    const TRect G = GetGlyphRect();
    const int tx = (G.Width() - g.cx) / 2 + G.Left;
    const int ty = (G.Height() - g.cy) / 2 + G.Top;
    const int sx = GlyphCell() * g.cx;
    TCanvas* src = glyph_->Canvas();
    TCanvas* dst = Canvas();
    // Read once from the first cell and used for every cell, so all cells need the same background
    // colour.
    const TColor key = src->Pixels(0, glyph_->Height() - 1);
    const bool grey = blackAndWhiteGlyph_ && !MouseInControl();
    // A single-cell glyph has no disabled picture, so one is made below from its lightness.
    const bool dim = numGlyphs_ == 1 && !Enabled();
    for (int y = 0; y < g.cy; ++y)
        for (int x = 0; x < g.cx; ++x) {
            TColor p = src->Pixels(sx + x, y);
            if (p == key) continue;
            if (grey || dim) {
                float h, s, l;
                RGBtoHSL(KColor(p), h, s, l);
                if (grey) {
                    const int v = int(Round(l * 255));
                    p = TColor(RGB(Byte(v), Byte(v), Byte(v)));
                    RGBtoHSL(KColor(p), h, s, l);
                }
                if (dim) {
                    // Squeezes lightness into a pale band: black becomes 160 and white 210.
                    const int v = 160 + int(Round(l * 50));
                    p = TColor(RGB(Byte(v), Byte(v), Byte(v)));
                }
            }
            dst->SetPixels(tx + x, ty + y, p);
        }
}

// ---- Mouse and keys -------------------------------------------------------------------------
void TZoCustomButton::MouseEnter() {
    TZoCustomControl::MouseEnter();
    // PaintGlyph shows a black-and-white glyph in colour only while the mouse is over the button,
    // so entering and leaving both repaint.
    Invalidate();
}

void TZoCustomButton::MouseLeave() {
    TZoCustomControl::MouseLeave();
    Invalidate();
}

void TZoCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The inherited call and the focus change can run handlers that free the button, so Freed is
    // asked after each before a member is touched.
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (guard.Freed() || Button != mbLeft || !Enabled()) return;
    if (!Designing() && CanFocus()) {
        if (TCustomForm* form = GetParentForm(this); form && !form->HandleAllocated())
            form->FocusControl(this);
        else
            SetFocus();
        if (guard.Freed()) return;
    }
    state_ = kbsPressed;
    Invalidate();
    // Marks a press that began here with the left button; without it MouseMove and MouseUp leave
    // the state alone.
    tracking_ = true;
}

void TZoCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseMove(Shift, X, Y);
    if (guard.Freed() || !tracking_) return;
    const TRect c = ClientRect();
    // Dragging off the button releases it visibly and dragging back presses it again, while
    // tracking_ stays set.
    const TZoButtonState s = X >= 0 && X < c.Width() && Y >= 0 && Y < c.Height() ? kbsPressed : kbsNormal;
    if (s != state_) {
        state_ = s;
        Invalidate();
    }
}

void TZoCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
    if (guard.Freed() || !tracking_) return;
    // Both are reset before Click, so the button is already up while a handler runs, even one that
    // shows a dialog.
    tracking_ = false;
    state_ = kbsNormal;
    if (PtInRect(TRect{0, 0, CurrentWidth(), CurrentHeight()}, {X, Y})) {
        Click();
        if (guard.Freed()) return;
    }
    Invalidate();
}

void TZoCustomButton::KeyDown(Word& Key, TShiftState Shift) {
    // Alt+Space belongs to the window's system menu, so it does not press the button.
    if (Key == VK_SPACE && !Shift.Contains(ssAlt)) {
        state_ = kbsPressed;
        Invalidate();
    }
    TZoCustomControl::KeyDown(Key, Shift);
}

void TZoCustomButton::KeyUp(Word& Key, TShiftState Shift) {
    if (Key == VK_SPACE) {
        state_ = kbsNormal;
        Invalidate();
        TControlFreeGuard guard(this);
        Click();
        if (guard.Freed()) return;
        Key = 0;
    }
    TZoCustomControl::KeyUp(Key, Shift);
}

void TZoCustomButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        const Word key = Word(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(int(Message.LParam));
        const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
        // Enter clicks the focused button, or the active default one when the focus is on no
        // button; Escape clicks a button with Cancel set. Held with Shift, Ctrl or Alt, neither
        // counts.
        if (plain && CanFocus() &&
            ((key == VK_RETURN && (activeDefault_ || IsFocused())) || (key == VK_ESCAPE && Cancel))) {
            TControlFreeGuard guard(this);
            Click();
            Message.Result = 1;
            return;
        }
        TZoCustomControl::Dispatch(Message);
        return;
    }
    case CM_DIALOGCHAR:
        if (IsAccel(Word(Message.WParam), Text()) && CanFocus()) {
            TControlFreeGuard guard(this);
            if (TCustomForm* form = GetParentForm(this); form && !form->HandleAllocated())
                form->FocusControl(this);
            else
                SetFocus();
            if (guard.Freed()) return;
            // Set before Click, so the accelerator is already marked as handled when the handler
            // runs.
            Message.Result = 1;
            Click();
            return;
        }
        TZoCustomControl::Dispatch(Message);
        return;
    case CM_FOCUSCHANGED: {
        auto* to = reinterpret_cast<TControl*>(Message.LParam);
        const bool isButton = dynamic_cast<TZoCustomButton*>(to) || dynamic_cast<TButton*>(to);
        // A default button gives up its role while any button has the focus, so Enter goes to that
        // one. With the focus in an edit, or with a null LParam, default_ applies again.
        const bool v = isButton ? false : default_;
        if (v != activeDefault_) {
            activeDefault_ = v;
            Invalidate();
        }
        TZoCustomControl::Dispatch(Message);
        return;
    }
    case CM_TEXTCHANGED:
        // While settingCaption_ is set, the wide caption is left alone; converting the 8-bit Text
        // back would lose characters outside the code page.
        if (!settingCaption_) caption_ = cp949::ToWide(Text());
        Invalidate();
        TZoCustomControl::Dispatch(Message);
        return;
    case CM_ENABLEDCHANGED:
        Invalidate();
        TZoCustomControl::Dispatch(Message);
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}
