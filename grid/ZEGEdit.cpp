// The grid set's edits.
#include "grid/ZEGEdit.h"

#include <algorithm>

#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"

TZegEditBtn::TZegEditBtn(TComponent* AOwner) : TCustomEdit(AOwner) {
    button_ = new TZegEditButton(this);
    button_->SetBounds(0, 0, 18, 18);
    button_->SetParent(this);
    button_->SetFocusControl(this);
    button_->SetButtonCaption(buttonCaption_);
    button_->OnClick = [this](TObject*) { ClickButton(); };
    PlaceButton();
}

void TZegEditBtn::SetButtonCaption(const AnsiString& Value) {
    buttonCaption_ = Value;
    if (button_) button_->SetButtonCaption(Value);
}

void TZegEditBtn::SetButtonWidth(int Value) {
    buttonWidth_ = Value < 0 ? 0 : Value;
    if (button_) {
        button_->SetWidth(buttonWidth_);
        PlaceButton();
    }
}

void TZegEditBtn::BoundsChanged(bool sizeChanged) {
    TCustomEdit::BoundsChanged(sizeChanged);
    if (sizeChanged) PlaceButton();
}

void TZegEditBtn::PlaceButton() {
    if (!button_) return;
    const int k = BorderStyle() == bsNone ? 1 : 5;
    button_->SetBounds(Width() - button_->Width() - k, 0, button_->Width(), std::max(0, Height() - k));
}

void TZegEditBtn::ClickButton() {
    if (OnClickBtn) OnClickBtn(this);
}

void TZegEditBtn::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (Key == VK_F4 && !Shift.Contains(ssAlt)) {
        ClickButton();
        Key = 0;
    }
}

TZegUnitEditBtn::TZegUnitEditBtn(TComponent* AOwner)
    : TZegEditBtn(AOwner), units_(std::make_unique<TStringList>()) {}

WideString TZegUniEdit::WideText() const { return cp949::ToWide(GetText()); }
void TZegUniEdit::SetWideText(const WideString& Value) { SetText(cp949::FromWide(Value)); }
WideString TZegUniEditBtn::WideText() const { return cp949::ToWide(GetText()); }
void TZegUniEditBtn::SetWideText(const WideString& Value) { SetText(cp949::FromWide(Value)); }
WideString TZegUniMemo::WideText() const { return cp949::ToWide(GetText()); }
void TZegUniMemo::SetWideText(const WideString& Value) { SetText(cp949::FromWide(Value)); }

void SplitNumberUnit(const AnsiString& Text, AnsiString& Number, AnsiString& Unit) {
    std::size_t i = 0;
    while (i < Text.size()) {
        const char c = Text[i];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == ',' || c == '.')) break;
        ++i;
    }
    Number = Text.substr(0, i);
    Unit = Text.substr(i);
}

// ---- The button -------------------------------------------------------------------------------

void TVekSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r{0, 0, Width(), Height()};
    const bool pressed = State() == bsDown || State() == bsExclusive;
    // No visual-style library here: IsWinXP takes the classic push button.
    if (Flat && !IsWinXP) {
        c->Brush()->SetColor(clBtnFace);
        c->Brush()->SetStyle(bsSolid);
        DrawEdge(c, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    } else {
        DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0u));
    }
    const int shift = State() == bsDown ? 1 : 0;
    if (TBitmap* g = Glyph(); g && !g->Empty()) {
        const int gw = g->Width() / std::max(1, NumGlyphs()), gh = g->Height();
        const int x = gw < Width() ? (Width() - gw) / 2 : 0;
        const int y = gh < Height() ? (Height() - gh) / 2 : 0;
        TransparentBlt(c, x + shift, y + shift, gw, gh, g->Canvas(), 0, 0, gw, gh,
                       ColorToRGB(g->TransparentColor()));
    }
    if (!Caption().empty()) {
        c->SetFont(Font());
        c->Brush()->SetStyle(bsClear);
        c->TextOut(2 + shift, 2 + shift, Caption());
    }
}

void TVekSpeedButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        mouseOver_ = Message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
    TSpeedButton::Dispatch(Message);
}

TZegEditButton::TZegEditButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} +
                    TControlStyle{csFramed, csOpaque});
    button_ = new TVekSpeedButton(this);
    button_->SetParent(this);
    button_->SetCaption("");
    button_->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ButtonDown(s, b, sh, x, y); };
    SetBounds(0, 0, 20, 25);
}

void TZegEditButton::SetFlat(bool Value) {
    flat_ = Value;
    button_->Flat = Value;
    button_->Invalidate();
}

void TZegEditButton::SetFocusControl(TWinControl* Value) {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (focusControl_) focusControl_->FreeNotification(this);
}

void TZegEditButton::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == focusControl_) focusControl_ = nullptr;
    if (AComponent == button_) button_ = nullptr;
}

void TZegEditButton::AdjustSize(int& W, int& H) {
    if (!button_ || (ComponentState() & csLoading)) return;
    if (W < 15) W = 15;
    button_->SetBounds(0, 0, W, H);
}

void TZegEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AdjustSize(AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZegEditButton::ButtonDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft) return;
    // The click is taken as the button goes down.
    TControlFreeGuard guard(this);
    if (Sender == button_ && OnClick) OnClick(this);
    if (guard.Freed()) return;
    if (focusControl_ && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused())
        focusControl_->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}
