/*
 * Puts a child control at one side of an edit and keeps the two in step. The base class creates
 * the control through CreateButton, lays it over the border whenever size, width, alignment or
 * window change, and takes its width out of the text area; its properties are forwarded and
 * streamed as one list. The descendant puts a push button there and manages its picture by glyph
 * kind, redrawing it when the width changes. Because the control is created during construction,
 * each constructor calls RecreateButton at its own level, with constructing_ marking that phase.
 */
#include "skin/ZoButtonEdit.h"

#include <algorithm>

#include "platform/classes/Filer.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoButtons.h"

namespace {
// Also the yardstick for BtnWidthStored: a form saved at this width does not record it, so
// changing the value changes how such forms load.
constexpr int kDefaultButtonWidth = 21;
}  // namespace

// ---- The edit with a docked control -------------------------------------------------------------
TZoCustomInplaceControlEdit::TZoCustomInplaceControlEdit(TComponent* AOwner) : TZoCustomEdit(AOwner) {
    // While this constructor runs, the virtual CreateButton is still this class's own, so a plain
    // control is made here even for a descendant, which has to call RecreateButton again.
    RecreateButton();
    constructing_ = false;
}

TZoCustomInplaceControlEdit::~TZoCustomInplaceControlEdit() {
    // The button goes before the edit part.
    delete button_;
    button_ = nullptr;
}

TZoCustomControl* TZoCustomInplaceControlEdit::CreateButton() { return new TZoCustomControl(this); }

// Only the show-hint setting survives from the old control; width, tab stop and click handler are
// set afresh, and hint, caption and blending start from the new control's defaults.
void TZoCustomInplaceControlEdit::RecreateButton() {
    const bool showHint = button_ ? button_->ShowHint() : false;
    delete button_;
    button_ = CreateButton();
    button_->SetWidth(kDefaultButtonWidth);
    button_->SetParent(this);
    button_->SetTabStop(false);
    button_->SetShowHint(showHint);
    // The handler holds a bare pointer to the edit, so the control must not be able to fire it
    // after the edit is gone.
    button_->OnClick = [this](TObject* s) { EditButtonClick(s); };
    UpdateButtonBounds();
}

void TZoCustomInplaceControlEdit::ButtonClick() {
    if (OnButtonClick) OnButtonClick(this);
}

int TZoCustomInplaceControlEdit::GetButtonHeight() const { return button_ ? button_->Height() : 0; }
int TZoCustomInplaceControlEdit::GetButtonWidth() const { return button_ ? button_->Width() : 0; }

void TZoCustomInplaceControlEdit::SetButtonWidth(int w) {
    if (!button_ || w == button_->Width()) return;
    button_->SetWidth(w);
    UpdateButtonBounds();
}

// Tells streaming whether the width differs from what a new control has anyway.
bool TZoCustomInplaceControlEdit::BtnWidthStored() const { return GetButtonWidth() != kDefaultButtonWidth; }

void TZoCustomInplaceControlEdit::SetButtonAlign(TZoButtonAlign v) {
    if (v == buttonAlign_) return;
    buttonAlign_ = v;
    UpdateButtonBounds();
}

// Does nothing until the edit has a parent, so the call made during construction may have no
// effect and later size or window changes place the control. With a border rectangle from 2 to 98,
// a border of 2 and w = 21, the control spans 79 to 100 on the right, or 0 to 21 on the left.
void TZoCustomInplaceControlEdit::UpdateButtonBounds() {
    if (!button_ || !Parent()) return;
    const TRect b = GetBorderRect();
    const int w = GetButtonWidth(), bw = BorderWidth();
    // Over the border band on its outer side, top and bottom; w wide.
    const int left = buttonAlign_ == baRight ? b.Right + bw - w : b.Left - bw;
    button_->SetBoundsRect({left, b.Top - bw, left + w, b.Bottom + bw});
    Invalidate();
}

// Gives up the control's width on its side, so text and caret stay clear of it. Without a control
// the width is 0 and the whole area remains.
TRect TZoCustomInplaceControlEdit::GetEditRect() {
    TRect r = TZoCustomEdit::GetEditRect();
    const int w = GetButtonWidth();
    if (buttonAlign_ == baRight) r.Right -= w;
    else r.Left += w;
    return r;
}

// Adds back what GetEditRect took away, so the background also runs beneath the control, which
// matters when it is transparent. Both must use the same width and side.
void TZoCustomInplaceControlEdit::PaintBackground(const TRect& Rect) {
    TRect r = Rect;
    const int w = GetButtonWidth();
    if (buttonAlign_ == baRight) r.Right += w;
    else r.Left -= w;
    TZoCustomEdit::PaintBackground(r);
}

void TZoCustomInplaceControlEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TZoCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    UpdateButtonBounds();
}

// Placement requests made before the edit had a parent were dropped, so the control is placed
// again here.
void TZoCustomInplaceControlEdit::CreateWnd() {
    TZoCustomEdit::CreateWnd();
    UpdateButtonBounds();
}

void TZoCustomInplaceControlEdit::EnabledChanged() {
    TZoCustomEdit::EnabledChanged();
    if (button_) button_->SetEnabled(Enabled());
}

AnsiString TZoCustomInplaceControlEdit::ButtonHint() const { return button_ ? button_->Hint() : AnsiString(); }
void TZoCustomInplaceControlEdit::SetButtonHint(const AnsiString& v) {
    if (button_) button_->SetHint(v);
}
bool TZoCustomInplaceControlEdit::ButtonTabStop() const { return button_ && button_->TabStop(); }
void TZoCustomInplaceControlEdit::SetButtonTabStop(bool v) {
    if (button_) button_->SetTabStop(v);
}
bool TZoCustomInplaceControlEdit::ButtonTransparent() const { return button_ && button_->Transparent(); }
void TZoCustomInplaceControlEdit::SetButtonTransparent(bool v) {
    if (button_) button_->SetTransparent(v);
}
bool TZoCustomInplaceControlEdit::ButtonShowHint() const { return button_ && button_->ShowHint(); }
void TZoCustomInplaceControlEdit::SetButtonShowHint(bool v) {
    if (button_) button_->SetShowHint(v);
}

// A push button keeps its caption as wide text; any other control holds it in code page 949, so
// characters outside that page do not survive a round trip through SetButtonCaption.
WideString TZoCustomInplaceControlEdit::ButtonCaption() const {
    if (auto* b = dynamic_cast<TZoCustomButton*>(button_)) return b->Caption();
    return button_ ? cp949::ToWide(button_->Text()) : WideString();
}

void TZoCustomInplaceControlEdit::SetButtonCaption(const WideString& v) {
    if (!button_ || v == ButtonCaption()) return;
    if (auto* b = dynamic_cast<TZoCustomButton*>(button_)) b->SetCaption(v);
    else button_->SetText(cp949::FromWide(v));
}

bool TZoCustomInplaceControlEdit::ButtonBlend() const { return button_ && button_->Blending()->Enabled(); }
void TZoCustomInplaceControlEdit::SetButtonBlend(bool v) {
    if (!button_ || v == ButtonBlend()) return;
    button_->Blending()->SetEnabled(v);
    button_->Invalidate();
}
int TZoCustomInplaceControlEdit::ButtonBlendValue() const { return button_ ? button_->Blending()->Value() : 0; }
void TZoCustomInplaceControlEdit::SetButtonBlendValue(int v) {
    if (!button_ || v == ButtonBlendValue()) return;
    button_->Blending()->SetValue(v);
    button_->Invalidate();
}

// The values carry no names, so their order and types are the format: ReadButtonData must mirror
// them exactly, and inserting a field would make already saved forms unreadable. The caption is
// written in code page 949.
void TZoCustomInplaceControlEdit::WriteButtonData(TWriter& Writer) {
    Writer.WriteValue(vaList);
    Writer.WriteBoolean(ButtonBlend());
    Writer.WriteInteger(ButtonBlendValue());
    Writer.WriteString(cp949::FromWide(ButtonCaption()));
    Writer.WriteString(ButtonHint());
    Writer.WriteBoolean(ButtonTransparent());
    Writer.WriteBoolean(ButtonShowHint());
    Writer.WriteInteger(GetButtonWidth());
    Writer.WriteListEnd();
}

// The list marker is checked before any property is touched, so other data raises EReadError with
// the control unchanged. A failure further on leaves the values read so far in place.
void TZoCustomInplaceControlEdit::ReadButtonData(TReader& Reader) {
    if (Reader.ReadValue() != vaList) throw EReadError("Invalid property value");
    SetButtonBlend(Reader.ReadBoolean());
    SetButtonBlendValue(int(Reader.ReadInteger()));
    SetButtonCaption(cp949::ToWide(Reader.ReadString()));
    SetButtonHint(Reader.ReadString());
    SetButtonTransparent(Reader.ReadBoolean());
    SetButtonShowHint(Reader.ReadBoolean());
    SetButtonWidth(int(Reader.ReadInteger()));
    Reader.ReadListEnd();
}

// ---- The edit with a push button ------------------------------------------------------------------
TZoCustomEditButton::TZoCustomEditButton(TComponent* AOwner) : TZoCustomInplaceControlEdit(AOwner) {
    // The base constructor has already cleared the flag and made a plain control. From here
    // CreateButton resolves to this class, so the second RecreateButton replaces that control with
    // a push button.
    constructing_ = true;
    RecreateButton();
    constructing_ = false;
}

// The base destructor deletes the button only after this part of the object is gone, so the click
// handler is detached first.
TZoCustomEditButton::~TZoCustomEditButton() {
    if (button_) button_->OnClick = nullptr;
}

TZoCustomControl* TZoCustomEditButton::CreateButton() { return new TZoCustomButton(this); }

// Null when there is no control or a descendant's CreateButton returns another kind, so callers
// test the result.
TZoCustomButton* TZoCustomEditButton::PushButton() const { return dynamic_cast<TZoCustomButton*>(button_); }

TBitmap* TZoCustomEditButton::Glyph() const { return PushButton() ? PushButton()->Glyph() : nullptr; }

// Marking the glyph as custom keeps RecreateGlyph from overwriting it at the next width change.
void TZoCustomEditButton::SetGlyph(TBitmap* b) {
    if (TZoCustomButton* p = PushButton()) p->SetGlyph(b);
    glyphKind_ = gkCustom;
}

int TZoCustomEditButton::NumGlyphs() const { return PushButton() ? PushButton()->NumGlyphs() : 0; }

// The caller's number counts only for custom glyphs; an ellipsis is a single picture and a default
// glyph has its own fixed count.
void TZoCustomEditButton::SetNumGlyphs(int n) {
    if (glyphKind_ == gkEllipsis) n = 1;
    else if (glyphKind_ == gkDefault) n = defaultGlyphCount_;
    if (TZoCustomButton* p = PushButton()) p->SetNumGlyphs(n);
}

// Hook for descendants with a built-in picture. RecreateGlyph copies the bitmap and deletes it
// only if MustFree was set to true; returning null gives an empty glyph.
TBitmap* TZoCustomEditButton::GetDefaultBitmap(bool& MustFree) {
    MustFree = false;
    return nullptr;
}

namespace {
// The width a default glyph asks for: a cell plus 6.
int GlyphCellWidth(TBitmap* g, int numGlyphs) { return (numGlyphs > 0 ? g->Width() / numGlyphs : g->Width()) + 6; }
}  // namespace

// A default glyph may widen the button but never narrows it: a bitmap 32 wide with 2 cells asks
// for 16 + 6 = 22, so a width of 21 grows to 22 and a width of 30 stays.
void TZoCustomEditButton::SetGlyphKind(TGlyphKind k) {
    if (k == glyphKind_) return;
    glyphKind_ = k;
    // While loading, the picture left by the previous kind is dropped; at other times it stays as
    // the starting custom glyph, since RecreateGlyph ignores that kind.
    if (k == gkCustom && Loading() && Glyph()) Glyph()->SetSize(0, 0);
    RecreateGlyph();
    if (k == gkDefault && Glyph() && !Glyph()->Empty())
        SetButtonWidth(std::max(GlyphCellWidth(Glyph(), NumGlyphs()), GetButtonWidth()));
}

// Centres three 2 x 2 dots, with the gap between them held to 1 to 3 pixels. A button width of 21
// gives w = 15, a gap of 3 and x = 1, so the dots start at 1, 6 and 11.
void MakeEllipsisGlyph(TBitmap* Bitmap, int ButtonWidth) {
    const int w = std::max(1, ButtonWidth - 6), h = 4, d = 2;
    const int g = std::clamp((w - 3 * d) / 2, 1, 3);
    const int x = (w - 3 * d - 2 * g) / 2;
    Bitmap->SetMonochrome(true);
    Bitmap->SetSize(w, h);
    TCanvas* c = Bitmap->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect({0, 0, w, h});
    c->Brush()->SetColor(clBlack);
    for (int i = 0; i < 3; ++i) c->FillRect({x + i * (d + g), 1, x + i * (d + g) + d, 1 + d});
}

// Must not call SetButtonWidth, which ends by calling this method. Custom glyphs are left alone.
void TZoCustomEditButton::RecreateGlyph() {
    TZoCustomButton* p = PushButton();
    if (!p) return;
    if (glyphKind_ == gkDefault) {
        bool mustFree = false;
        TBitmap* b = GetDefaultBitmap(mustFree);
        if (b) p->Glyph()->Assign(b);
        else p->Glyph()->SetSize(0, 0);
        if (b && mustFree) delete b;
        p->SetNumGlyphs(defaultGlyphCount_);
        p->Invalidate();
    } else if (glyphKind_ == gkEllipsis) {
        MakeEllipsisGlyph(p->Glyph(), GetButtonWidth());
        p->SetNumGlyphs(1);
        p->Invalidate();
    }
}

// A width of 1 or less hides the button. During construction and loading the value is taken
// without comparing it to the client width, which may not be final yet; afterwards a width that
// would fill the whole client area is refused. The glyph is rebuilt last because the ellipsis is
// drawn to fit the width.
void TZoCustomEditButton::SetButtonWidth(int w) {
    if (!button_ || w == GetButtonWidth()) return;
    button_->SetVisible(w > 1);
    if (constructing_ || Loading()) {
        button_->SetWidth(w);
    } else {
        if (w >= ClientWidth()) return;
        button_->SetWidth(w);
        UpdateButtonBounds();
    }
    RecreateGlyph();
}

// With a default glyph the reference is the width SetGlyphKind reaches from 21: cells of 16 give
// 22, which is then not stored, while cells of 10 leave it at 21.
bool TZoCustomEditButton::BtnWidthStored() const {
    TBitmap* g = Glyph();
    if (glyphKind_ == gkDefault && g && !g->Empty())
        return GetButtonWidth() != std::max(GlyphCellWidth(g, NumGlyphs()), kDefaultButtonWidth);
    return GetButtonWidth() != kDefaultButtonWidth;
}
