// The grid set's spin edit.
#include "grid/zegspin.h"

#include <cmath>
#include <cstdio>

#include "grid/RorArar.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/SysUtils.h"

namespace {
// The built-in arrow glyph, 9 x 6: a black triangle on an olive ground that its bottom-left
// pixel makes transparent.
void LoadArrowGlyph(TSpeedButton* B, bool Up) {
    TBitmap g;
    g.SetSize(9, 6);
    TCanvas* c = g.Canvas();
    c->Brush()->SetColor(clOlive);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(TRect{0, 0, 9, 6});
    for (int i = 0; i < 4; ++i) {
        const int y = Up ? 1 + i : 4 - i;
        for (int x = 4 - i; x <= 4 + i; ++x) c->SetPixels(x, y, clBlack);
    }
    B->SetGlyph(&g);
    B->SetNumGlyphs(1);
}
}  // namespace

// ---- The arrows --------------------------------------------------------------------------------

void TVekTimerSpeedButton::Paint() {
    // No visual-style library here: IsWinXP takes the classic drawing.
    if (ButtonDirection == bdLeft || ButtonDirection == bdRight) {
        TRect r = ClientRect();
        const bool pressed = State() == bsDown;
        DrawFrameControl(Canvas(), &r, DFC_SCROLL,
                         (ButtonDirection == bdLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) |
                             (pressed ? DFCS_PUSHED : 0u) | (Flat() ? DFCS_FLAT : 0u));
        return;
    }
    TSpeedButton::Paint();
}

void TVekTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (!timer_) {
        timer_ = new TTimer(this);
        timer_->SetEnabled(false);
        timer_->SetOnTimer([this](TObject*) { TimerExpired(); });
    }
    timer_->SetInterval(400);
    timer_->SetEnabled(true);
    if (Parent()) Parent()->Invalidate();
}

void TVekTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseUp(Button, Shift, X, Y);
    if (timer_) timer_->SetEnabled(false);
    if (Parent()) Parent()->Invalidate();
}

void TVekTimerSpeedButton::TimerExpired() {
    timer_->SetInterval(100);
    if (State() != bsDown || !MouseCapture()) return;
    // A click that throws (a date step that cannot be encoded) ends the repeating.
    try {
        Click();
    } catch (...) {
        timer_->SetEnabled(false);
        throw;
    }
}

TZegSpinButton::TZegSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
    // A press on the arrows must not take the focus from the edit (a grid's editor would close).
    SetClickFocus(false);
    SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} +
                    TControlStyle{csFramed, csOpaque});
    for (bool up : {true, false}) {
        auto* b = new TVekTimerSpeedButton(this);
        b->SetParent(this);
        b->ButtonDirection = up ? bdUp : bdDown;
        LoadArrowGlyph(b, up);
        b->OnClick = [this, up](TObject*) {
            if (up && OnUpClick) OnUpClick(this);
            else if (!up && OnDownClick) OnDownClick(this);
        };
        b->OnMouseDown = [this](TObject* s, TMouseButton mb, TShiftState, int, int) { ArrowDown(s, mb); };
        (up ? up_ : down_) = b;
    }
    SetBounds(0, 0, 20, 18);
}

void TZegSpinButton::SetDirection(TSpinDirection Value) {
    if (Value == direction_) return;
    direction_ = Value;
    const bool h = Value == spHorizontal;
    up_->ButtonDirection = h ? bdRight : bdUp;
    down_->ButtonDirection = h ? bdLeft : bdDown;
    SetBounds(Left(), Top(), h ? 20 : 15, Height());
    Invalidate();
}

void TZegSpinButton::SetFocusControl(TWinControl* Value) {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (focusControl_) focusControl_->FreeNotification(this);
}

void TZegSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == focusControl_) focusControl_ = nullptr;
    if (AComponent == up_) up_ = nullptr;
    if (AComponent == down_) down_ = nullptr;
}

void TZegSpinButton::AdjustSize(int& W, int& H) {
    if (!up_ || !down_ || (ComponentState() & csLoading)) return;
    if (direction_ == spVertical) {
        if (W < 15) W = 15;
        up_->SetBounds(0, 0, W, H / 2);
        down_->SetBounds(0, up_->Height() - 1, W, H - up_->Height() + 1);
    } else {
        if (W < 20) W = 20;
        down_->SetBounds(0, 0, W / 2, H);
        up_->SetBounds(W / 2 + 1, 0, W / 2, H);
    }
}

void TZegSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AdjustSize(AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZegSpinButton::ArrowDown(TObject*, TMouseButton Button) {
    if (Button != mbLeft) return;
    if (focusControl_ && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused())
        focusControl_->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}

// ---- The edit ----------------------------------------------------------------------------------

TZegSpinEdit::TZegSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    button_ = new TZegSpinButton(this);
    button_->SetBounds(0, 0, 15, 17);
    button_->SetParent(this);
    button_->SetFocusControl(this);
    button_->OnUpClick = [this](TObject*) { UpClick(this); };
    button_->OnDownClick = [this](TObject*) { DownClick(this); };
    PlaceButton();
}

void TZegSpinEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == button_) button_ = nullptr;
}

void TZegSpinEdit::BoundsChanged(bool sizeChanged) {
    TCustomEdit::BoundsChanged(sizeChanged);
    if (!sizeChanged) return;
    PlaceButton();
    SetEditRect();
}

void TZegSpinEdit::InitWidget() {
    TCustomEdit::InitWidget();
    SetEditRect();
}

void TZegSpinEdit::PlaceButton() {
    if (!button_) return;
    const int k = BorderStyle() == bsNone ? 1 : 5;
    button_->SetBounds(Width() - button_->Width() - k, 0, button_->Width(), std::max(0, Height() - k));
}

void TZegSpinEdit::SetEditRect() {
    const int d = BorderStyle() == bsNone ? 1 : 0;
    const int buttonW = button_ ? button_->Width() : 0;
    TRect r{d, d, ClientWidth() - buttonW - 2 - d, ClientHeight() + 1};
    Perform(EM_SETRECTNP, 0, LPARAM(&r));
}

int TZegSpinEdit::Value() const { return StrToIntDef(Trim(GetText()), 0); }

void TZegSpinEdit::SetValue(int Value) { SetText(IntToStr(Value)); }

double TZegSpinEdit::FloatValue() const {
    double v = 0;
    return TryStrToFloat(RorArar::RemoveSeps(Trim(GetText())), v) ? v : 0;
}

void TZegSpinEdit::SetFloatValue(double Value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", precision_, Value);
    SetText(buf);
}

TDateTime TZegSpinEdit::DateValue() const {
    TDateTime d;
    return TryStrToDate(Trim(GetText()), d) ? d : TDateTime(std::floor(double(Now())));
}

void TZegSpinEdit::SetDateValue(TDateTime Value) { SetText(DateToStr(Value)); }

TDateTime TZegSpinEdit::TimeValue() const {
    TDateTime t;
    return TryStrToTime(Trim(GetText()), t) ? t : TDateTime(0.0);
}

void TZegSpinEdit::SetTimeValue(TDateTime Value) { SetText(TimeToStr(Value)); }

bool TZegSpinEdit::TextIsValue() const {
    const AnsiString t = Trim(GetText());
    TDateTime d;
    double f;
    int i;
    switch (spinType_) {
        case sptNormal: return TryStrToInt(t, i);
        case sptFloat: return TryStrToFloat(RorArar::RemoveSeps(t), f);
        case sptDate: return TryStrToDate(t, d);
        case sptTime: return TryStrToTime(t, d);
    }
    return false;
}

void TZegSpinEdit::Step(int Dir) {
    switch (spinType_) {
        case sptNormal: {
            long long v = (long long)Value() + (long long)Dir * increment_;
            if (minValue_ != maxValue_) v = std::max<long long>(minValue_, std::min<long long>(maxValue_, v));
            SetValue(int(v));
            break;
        }
        case sptFloat: {
            double v = FloatValue() + Dir * incFloat_;
            if (minFloat_ != maxFloat_) v = std::max(minFloat_, std::min(maxFloat_, v));
            SetFloatValue(v);
            break;
        }
        case sptDate: SetDateValue(TDateTime(double(DateValue()) + Dir)); break;
        case sptTime: {
            double t = double(TimeValue()) + Dir / 1440.0;
            t -= std::floor(t);
            SetTimeValue(TDateTime(t));
            break;
        }
    }
}

void TZegSpinEdit::UpClick(TObject*) { Step(1); }
void TZegSpinEdit::DownClick(TObject*) { Step(-1); }

void TZegSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (Key == VK_UP) {
        UpClick(this);
        Key = 0;
    } else if (Key == VK_DOWN) {
        DownClick(this);
        Key = 0;
    }
}

void KeypadDecimalChar(TMessage& Message, bool ExcelStyle) {
    if (ExcelStyle && Message.Msg == WM_CHAR && Byte(Message.WParam) == '.' && (Message.LParam & (LPARAM(1) << 22)))
        Message.WParam = Byte(FormatSettings().DecimalSeparator);
}

void TZegSpinEdit::WndProc(TMessage& Message) {
    KeypadDecimalChar(Message, excelSep_);
    TCustomEdit::WndProc(Message);
}
