// The grid set's spin edit.
#include "grid/zegspin.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "grid/Vekxpvs.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace DarAvod {
// Implements a one-line edit holding an integer, a decimal, a date or a time, with a pair of
// arrows that step it. The text itself is the value: getters parse it, a step computes from that
// result, and setters format it back, clamping all kinds but the time. An arrow's click, made on
// release or by its repeat timer, passes through the arrow pair's handlers to the edit's UpClick
// or DownClick, where the stepping keys also arrive. For dates and times the caret chooses the
// field to step, so those setters put it back. While a form is loading, date and time setters only
// store their value, and DoLoaded writes the text afterwards.
void RegisterGridBitmaps();
}

namespace {
// The built-in arrow glyphs, drawn by the build (tools/make_grid_bitmaps.cpp): 9 x 6 in
// 16 colours, a black triangle on an olive ground that the bottom-left pixel makes
// see-through.
void LoadArrowGlyph(TSpeedButton* B, bool Up) {
    // The glyphs are looked up by name on the next lines, so their registration has to come first.
    DarAvod::RegisterGridBitmaps();
    TBitmap g;
    g.LoadFromResourceName(HInstance, Up ? "ZegSpinUp" : "ZegSpinDown");
    B->SetGlyph(&g);
    B->SetNumGlyphs(1);
    B->Invalidate();
}

// Paint calls all three functions, so the themed path is open only when each one is bound.
bool ThemeBound() {
    return Vekxpvs::OpenThemeData && Vekxpvs::DrawThemeBackground && Vekxpvs::CloseThemeData;
}

// The text's height in a font, from the screen's metrics.
int FontHeight(TFont* Font) {
    // A bitmap's canvas serves as the measuring surface, so the height can be had before the
    // control has a window.
    TBitmap bmp;
    TTextMetric tm{};
    bmp.Canvas()->SetFont(Font);
    GetTextMetrics(bmp.Canvas(), &tm);
    return tm.tmHeight;
}

// 1-based place of the n-th (1 or 2) occurrence of c in s, 0 when there is none; whole
// characters only (a trailing byte is never taken for it).
int NthPos(const AnsiString& s, char c, int n) {
    // n counts down on matches alone. In "10:30:15", ':' gives 3 for n = 1 and 6 for n = 2;
    // callers compare these 1-based places with a 0-based caret.
    for (std::size_t i = 0; i < s.size(); i += cp949::CharLength(s, i))
        if (s[i] == c && --n == 0) return int(i) + 1;
    return 0;
}

int CountChar(const AnsiString& s, char c) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); i += cp949::CharLength(s, i)) n += s[i] == c;
    return n;
}
}  // namespace

// ---- The arrows --------------------------------------------------------------------------------

void TVekTimerSpeedButton::Paint() {
    // The themed look is tried first. If the library is not bound or opens no theme, left and
    // right arrows are drawn as scroll arrows, while up and down arrows fall through to the speed
    // button with its glyph.
    TRect r = ClientRect();
    const bool down = State() == bsDown;
    if (IsWinXP && ThemeBound()) {
        // Only when the visual-style library is bound: never through an empty reference.
        TWinControl* owner = dynamic_cast<TWinControl*>(Owner());
        if (Vekxpvs::HTHEME theme = Vekxpvs::OpenThemeData(owner ? owner->Handle() : nullptr, u"spin")) {
            // Indexed by TButtonDirection, so the order here must follow that enum: bdUp is 2 and
            // picks part 1.
            static const int parts[] = {4, 3, 1, 2};  // bdLeft, bdRight, bdUp, bdDown
            // Pressed wins over hovered, as the mouse is normally over an arrow that is held down.
            const int state = down ? 3 : mouseOver_ ? 2 : 1;
            Vekxpvs::DrawThemeBackground(theme, static_cast<HDC>(Canvas()), parts[ButtonDirection], state, &r, nullptr);
            // The handle was opened for this one paint and must be closed before the early return.
            Vekxpvs::CloseThemeData(theme);
            return;
        }
    }
    if (ButtonDirection == bdLeft || ButtonDirection == bdRight) {
        DrawFrameControl(Canvas(), &r, DFC_SCROLL,
                         (ButtonDirection == bdLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) |
                             (down ? DFCS_PUSHED : 0u) | (Flat() ? DFCS_FLAT : 0u));
        return;
    }
    TSpeedButton::Paint();
}

void TVekTimerSpeedButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        mouseOver_ = Message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
    TSpeedButton::Dispatch(Message);
}

void TVekTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (TimeBtnState.Contains(tbAllowTimer)) {
        if (!timer_) {
            // Made on the first press and owned by the button, so an arrow that is never pressed
            // has no timer.
            timer_ = new TTimer(this);
            timer_->SetEnabled(false);
            timer_->SetOnTimer([this](TObject*) { TimerExpired(); });
        }
        // Each press sets the long first delay again, because TimerExpired has shortened the
        // interval to 100 during the previous hold.
        timer_->SetInterval(400);
        timer_->SetEnabled(true);
    }
    if (Parent()) Parent()->Invalidate();
}

void TVekTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSpeedButton::MouseUp(Button, Shift, X, Y);
    if (timer_) timer_->SetEnabled(false);
    if (Parent()) Parent()->Invalidate();
}

// The first expiry comes after 400 ms and the later ones every 100 ms. When the arrow is not down
// or has lost the capture, the tick does nothing but the timer runs on, so repeating can resume
// within the same hold; MouseUp is what ends it.
void TVekTimerSpeedButton::TimerExpired() {
    timer_->SetInterval(100);
    if (State() != bsDown || !MouseCapture()) return;
    // A click that throws (a date step that cannot be encoded) ends the repeating.
    try {
        Click();
    } catch (...) {
        // Without this the same failing click would be tried again at the next tick, raising its
        // error over and over while the arrow is held.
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
        b->TimeBtnState << tbAllowTimer;
        LoadArrowGlyph(b, up);
        // The handlers are looked up at click time, so the owner may assign OnUpClick and
        // OnDownClick after construction. They receive the pair as sender, not the single arrow.
        b->OnClick = [this, up](TObject*) {
            if (up && OnUpClick) OnUpClick(this);
            else if (!up && OnDownClick) OnDownClick(this);
        };
        b->OnMouseDown = [this](TObject* s, TMouseButton mb, TShiftState, int, int) { ArrowDown(s, mb); };
        (up ? up_ : down_) = b;
    }
    focused_ = up_;
    // The first real layout, since AdjustSize does nothing until both arrows exist. At 20 x 18 the
    // up arrow is 9 high, and the down arrow starts at 8 and is 10 high.
    SetBounds(0, 0, 20, 18);
}

void TZegSpinButton::SetDirection(TSpinDirection Value) {
    if (Value == direction_) return;
    // Must be set before SetBounds below, where AdjustSize reads it to choose the layout. The
    // arrows keep their roles: turned horizontal, the up arrow points right and the down arrow
    // left.
    direction_ = Value;
    if (HandleAllocated()) RecreateWnd();
    const bool h = Value == spHorizontal;
    up_->ButtonDirection = h ? bdRight : bdUp;
    down_->ButtonDirection = h ? bdLeft : bdDown;
    SetBounds(Left(), Top(), h ? 20 : 15, Height());
    Invalidate();
}

void TZegSpinButton::SetFocusControl(TWinControl* Value) {
    // The free notification is moved along with the pointer, so that Notification can clear
    // focusControl_ when that control is destroyed first.
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (focusControl_) focusControl_->FreeNotification(this);
}

void TZegSpinButton::SetUpGlyph(TBitmap* Value) {
    if (Value) up_->SetGlyph(Value);
    else LoadArrowGlyph(up_, true);
}

void TZegSpinButton::SetDownGlyph(TBitmap* Value) {
    if (Value) down_->SetGlyph(Value);
    else LoadArrowGlyph(down_, false);
}

int TZegSpinButton::UpNumGlyphs() const { return up_->NumGlyphs(); }
void TZegSpinButton::SetUpNumGlyphs(int Value) { up_->SetNumGlyphs(Value); }
int TZegSpinButton::DownNumGlyphs() const { return down_->NumGlyphs(); }
void TZegSpinButton::SetDownNumGlyphs(int Value) { down_->SetNumGlyphs(Value); }

void TZegSpinButton::SetIsWinXP(bool Value) {
    isWinXP_ = Value;
    up_->IsWinXP = Value;
    down_->IsWinXP = Value;
    up_->Invalidate();
    down_->Invalidate();
}

void TZegSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // One component can match several of these, as focused_ is also up_ or down_, so each pointer
    // is tested on its own.
    if (AComponent == focusControl_) focusControl_ = nullptr;
    if (AComponent == up_) up_ = nullptr;
    if (AComponent == down_) down_ = nullptr;
    if (AComponent == focused_) focused_ = nullptr;
}

void TZegSpinButton::AdjustSize(int& W, int& H) {
    // Skipped while loading, when the bounds may still change; DoLoaded makes the layout up
    // afterwards.
    if (!up_ || !down_ || (ComponentState() & csLoading)) return;
    if (direction_ == spVertical) {
        if (W < 15) W = 15;
        up_->SetBounds(0, 0, W, H / 2);
        // Uses the up arrow's height just set, so an odd height loses nothing: for H = 17 the up
        // arrow is 8 high, and the down arrow runs from 7 for 10 pixels, ending at 17.
        down_->SetBounds(0, up_->Height() - 1, W, H - up_->Height() + 1);
    } else {
        if (W < 20) W = 20;
        down_->SetBounds(0, 0, W / 2, H);
        // Leaves a pixel between the arrows: at W = 21 the down arrow takes 0 to 10 and the up
        // arrow starts at 11, both 10 wide.
        up_->SetBounds(W / 2 + 1, 0, W / 2, H);
    }
}

void TZegSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AdjustSize(AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZegSpinButton::DoLoaded() {
    TWinControl::DoLoaded();
    int w = Width(), h = Height();
    AdjustSize(w, h);
    // Calls the base directly, because AdjustSize has already placed the arrows; only a width
    // raised to the minimum still has to reach the control.
    if (w != Width() || h != Height()) TWinControl::SetBounds(Left(), Top(), w, h);
}

void TZegSpinButton::SetFocusBtn(TVekTimerSpeedButton* Button) {
    if (!TabStop() || !CanFocus() || Button == focused_) return;
    if (focused_) {
        focused_->TimeBtnState >> tbFocusRect;
        focused_->Invalidate();
    }
    focused_ = Button;
    // The mark is shown only while the control has the focus. Otherwise just focused_ changes, and
    // WndProc adds the mark when WM_SETFOCUS arrives.
    if (Focused() && focused_) {
        focused_->TimeBtnState << tbFocusRect;
        Invalidate();
    }
}

void TZegSpinButton::WndProc(TMessage& Message) {
    if ((Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS) && focused_) {
        if (Message.Msg == WM_SETFOCUS) focused_->TimeBtnState << tbFocusRect;
        else focused_->TimeBtnState >> tbFocusRect;
        focused_->Invalidate();
    }
    if (Message.Msg == WM_GETDLGCODE) {
        // Claims the arrow keys, which a dialog would otherwise use to move between controls.
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TWinControl::WndProc(Message);
}

bool TZegSpinButton::WantsKey(Word Key, TShiftState Shift) const {
    if (Key == VK_UP || Key == VK_DOWN) return true;
    return TWinControl::WantsKey(Key, Shift);
}

void TZegSpinButton::KeyDown(Word& Key, TShiftState Shift) {
    // Runs first and takes Key by reference, so a key it sets to 0 no longer clicks an arrow
    // below.
    TWinControl::KeyDown(Key, Shift);
    switch (Key) {
        case VK_SPACE:
            if (focused_) focused_->Click();
            break;
        case VK_UP:
            SetFocusBtn(up_);
            up_->Click();
            break;
        case VK_DOWN:
            SetFocusBtn(down_);
            down_->Click();
            break;
        default:
            break;
    }
}

void TZegSpinButton::ArrowDown(TObject* Sender, TMouseButton Button) {
    if (Button != mbLeft) return;
    // The cast holds because this handler is installed only on the two arrows.
    SetFocusBtn(static_cast<TVekTimerSpeedButton*>(Sender));
    // The focus control is preferred if it is a tab stop, can take the focus and does not have it;
    // otherwise the pair takes the focus itself under the same conditions.
    if (focusControl_ && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused())
        focusControl_->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}

// ---- The edit ----------------------------------------------------------------------------------

TZegSpinEdit::TZegSpinEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    button_ = new TZegSpinButton(this);
    button_->SetBounds(0, 0, 15, 17);
    button_->SetVisible(true);
    button_->SetParent(this);
    button_->SetFocusControl(this);
    // Goes through the virtual UpClick and DownClick, so a derived class that overrides them
    // handles arrow clicks and keys alike.
    button_->OnUpClick = [this](TObject* s) { UpClick(s); };
    button_->OnDownClick = [this](TObject* s) { DownClick(s); };
    SetText("0");
    SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
    PlaceButton();
}

void TZegSpinEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMaskEdit::Notification(AComponent, Operation);
    // The methods that reach the arrows test button_ for null, so resizing or restyling still
    // works once the pair is gone.
    if (Operation == opRemove && AComponent == button_) button_ = nullptr;
}

int TZegSpinEdit::GetMinHeight() {
    TFont systemFont;
    const int own = FontHeight(Font()), sys = FontHeight(&systemFont);
    // With a font height of 16 and a system font height of 13 this is 16 + 3 + 2 = 21; a single
    // border of 1 pixel makes it 25.
    int h = own + std::min(sys, own) / 4 + 2;
    if (BorderStyle() == bsSingle) h += 4 * GetSystemMetrics(SM_CYBORDER);
    return h;
}

void TZegSpinEdit::BoundsChanged(bool sizeChanged) {
    TCustomMaskEdit::BoundsChanged(sizeChanged);
    if (!sizeChanged) return;
    if (const int least = GetMinHeight(); Height() < least) {
        SetHeight(least);  // which comes back here with the new size
        return;
    }
    PlaceButton();
    SetEditRect();
}

void TZegSpinEdit::InitWidget() {
    TCustomMaskEdit::InitWidget();
    SetEditRect();
}

void TZegSpinEdit::PlaceButton() {
    if (!button_) return;
    // New-style controls with Ctl3D, as the school PCs have them.
    const int k = BorderStyle() == bsNone ? 1 : 5;
    // With k = 5, a 100 x 25 edit and a 15-wide pair put the arrows at 80 with height 20. The max
    // keeps a very low edit from asking for a negative height.
    button_->SetBounds(Width() - button_->Width() - k, 0, button_->Width(), std::max(0, Height() - k));
}

void TZegSpinEdit::SetEditRect() {
    const int d = BorderStyle() == bsNone ? 1 : 0;
    const int buttonW = button_ ? button_->Width() : 0;
    TRect r{d, d, ClientWidth() - buttonW - 2 - d, ClientHeight() + 1};
    // This message sets the rectangle without redrawing the text.
    Perform(EM_SETRECTNP, 0, LPARAM(&r));
}

void TZegSpinEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    // The window is one line whose formatting rectangle stops before the arrows (Windows
    // needs a multi-line edit for that; here the line edit takes margins).
    if (editAlign_ == eaRight) Params.Style = (Params.Style & ~DWORD(ES_CENTER)) | ES_RIGHT;
    else if (editAlign_ == eaCenter) Params.Style = (Params.Style & ~DWORD(ES_RIGHT)) | ES_CENTER;
}

// ---- Values -----------------------------------------------------------------------------------

int TZegSpinEdit::CheckValue(int Value) const {
    // Equal limits mean no limits, whatever their value.
    if (minValue_ == maxValue_) return Value;
    // Sorting the limits lets them be given in either order, and std::clamp needs the lower one
    // first: with 100 and 0, a value of 150 still becomes 100.
    return std::clamp(Value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
}

double TZegSpinEdit::CheckFloatValue(double Value) const {
    if (minFloat_ == maxFloat_) return Value;
    return std::clamp(Value, std::min(minFloat_, maxFloat_), std::max(minFloat_, maxFloat_));
}

TDateTime TZegSpinEdit::CheckDateValue(TDateTime Value) const {
    const double lo = std::min(double(minDate_), double(maxDate_)), hi = std::max(double(minDate_), double(maxDate_));
    if (lo == hi) return Value;
    // The comparison includes the time of day, so an afternoon on the upper limit's day is pulled
    // back to the limit itself.
    return TDateTime(std::clamp(double(Value), lo, hi));
}

int TZegSpinEdit::Value() const {
    int v = 0;
    // Not clamped: a typed 500 reads as 500 even when the maximum is 100, until DoExit or a step
    // corrects it.
    return TryStrToInt(Trim(GetText()), v) ? v : minValue_;
}

void TZegSpinEdit::SetValue(int Value) {
    SetText(IntToStr(CheckValue(Value)));
    if (!editorEnabled_) SelectAll();
}

double TZegSpinEdit::FloatValue() const {
    double v = 0;
    return TryStrToFloat(Trim(GetText()), v) ? v : double(minValue_);
}

void TZegSpinEdit::SetFloatValue(double Value) {
    const double v = CheckFloatValue(Value);
    // With a precision of 2, 1.5 is written as "1.50". Digits dropped here are lost to later
    // reads, as the text is the only store.
    SetText(precision_ > 0 ? FloatToStrF(v, ffFixed, 15, precision_) : FloatToStr(v));
}

TDateTime TZegSpinEdit::DateValue() const {
    const AnsiString t = Trim(GetText());
    // "0" is the text the constructor writes, so a fresh edit switched to dates starts from now
    // rather than from the lower limit.
    if (t.empty() || t == "0") return Now();
    TDateTime d;
    return TryStrToDate(t, d) ? d : minDate_;
}

void TZegSpinEdit::SetDateValue(TDateTime Value) {
    // Stored even while loading, as DoLoaded builds the text from it.
    lastDate_ = Value;
    if (ComponentState() & csLoading) return;
    const int caret = SelStart();
    SetText(DateToStr(CheckDateValue(Value)));
    // StepDate picks its field by the caret, so without this a repeated step could move on to
    // another field.
    SetSelStart(caret);
}

TDateTime TZegSpinEdit::TimeValue() const {
    TDateTime t;
    return TryStrToTime(Trim(GetText()), t) ? t : TDateTime(0.0);
}

void TZegSpinEdit::SetTimeValue(TDateTime Value) {
    lastTime_ = Value;
    if (ComponentState() & csLoading) return;
    const int caret = SelStart();
    SetText(TimeToStr(Value));
    SetSelStart(caret);
}

bool TZegSpinEdit::TextIsValue() const {
    // Tests the form only, not the limits, and is stricter than the getters: an empty text is no
    // date here, though DateValue reads it as now.
    const AnsiString t = Trim(GetText());
    TDateTime d;
    double f;
    int i;
    switch (spinType_) {
        case sptNormal: return TryStrToInt(t, i);
        case sptFloat: return TryStrToFloat(t, f);
        case sptDate: return TryStrToDate(t, d);
        case sptTime: return TryStrToTime(t, d);
    }
    return false;
}

void TZegSpinEdit::SetSpinType(TZegSpinType Value) {
    // Set before the rewrite, in which the new kind's getter parses the old kind's text. "12.5"
    // turned into sptNormal is no integer, so it becomes MinValue.
    spinType_ = Value;
    switch (Value) {
        case sptNormal: SetValue(this->Value()); break;
        case sptFloat: SetFloatValue(FloatValue()); break;
        case sptDate: SetDateValue(DateValue()); break;
        case sptTime: SetTimeValue(TimeValue()); break;
    }
}

void TZegSpinEdit::SetPrecision(int v) {
    precision_ = v < 0 ? 0 : v;
    if (spinType_ == sptFloat) SetFloatValue(FloatValue());
}

void TZegSpinEdit::SetDirection(TSpinDirection Value) {
    if (Value == direction_) return;
    direction_ = Value;
    if (button_) button_->SetDirection(Value);
    // A new layout through a resize.
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
}

void TZegSpinEdit::SetSpinFlat(bool Value) {
    if (button_) {
        button_->UpButton()->SetFlat(Value);
        button_->DownButton()->SetFlat(Value);
    }
    spinFlat_ = Value;
}

void TZegSpinEdit::SetSpinTransparent(bool Value) {
    if (button_) {
        button_->UpButton()->SetTransparent(Value);
        button_->DownButton()->SetTransparent(Value);
    }
    spinTransparent_ = Value;
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
}

void TZegSpinEdit::SetEditAlign(TEditAlign Value) {
    editAlign_ = Value;
    // Alignment is a window style applied in CreateParams, so an existing window has to be made
    // again.
    if (HandleAllocated()) RecreateWnd();
}

void TZegSpinEdit::SetIsWinXP(bool Value) {
    isWinXP_ = Value;
    if (button_) button_->SetIsWinXP(Value);
}

void TZegSpinEdit::DoLoaded() {
    TCustomMaskEdit::DoLoaded();
    if (spinType_ == sptDate) SetText(DateToStr(lastDate_));
    else if (spinType_ == sptTime) SetText(TimeToStr(lastTime_));
    // Must follow the lines above: it reads the text just written and sends it through the kind's
    // setter, which applies the limits to a date.
    SetSpinType(spinType_);
}

// ---- Stepping ---------------------------------------------------------------------------------

void TZegSpinEdit::Step(int Dir) {
    switch (spinType_) {
        case sptNormal: {
            // Wide, then clamped: a step past the integers' end stops there.
            long long v = (long long)Value() + (long long)Dir * increment_;
            if (minValue_ != maxValue_) v = std::clamp<long long>(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
            SetValue(int(std::clamp<long long>(v, INT_MIN, INT_MAX)));
            break;
        }
        case sptFloat: SetFloatValue(FloatValue() + Dir * incFloat_); break;
        case sptDate: StepDate(Dir); break;
        case sptTime: StepTime(Dir); break;
    }
}

void TZegSpinEdit::StepDate(int Dir) {
    const TFormatSettings& fs = FormatSettings();
    // Upper case makes the search below independent of how the format spells its letters.
    const AnsiString fmt = UpperCase(fs.ShortDateFormat);
    const std::size_t m = fmt.find('M'), d = fmt.find('D');
    monthFirst_ = m != AnsiString::npos && (d == AnsiString::npos || m < d);
    const AnsiString text = GetText();
    const int c = SelStart();
    const int p1 = NthPos(text, fs.DateSeparator, 1), p2 = NthPos(text, fs.DateSeparator, 2);
    // The caret is 0-based and the places 1-based, so a caret just before a separator still
    // belongs to the field on its left. In "5/17/2024" the places are 2 and 5: carets 0 and 1 give
    // field 0, 2 to 4 give field 1, and from 5 on field 2.
    const int field = c < p1 ? 0 : c < p2 ? 1 : 2;
    const TDateTime v = DateValue();
    TDateTime r;
    if (field == 2) {
        Word y, mo, dd;
        DecodeDate(v, y, mo, dd);
        // 29 February into a year without it fails here; the value stays as it was.
        r = TDateTime(double(EncodeDate(y + Dir, mo, dd)) + (double(v) - std::floor(double(v))));
    } else if ((field == 0) == monthFirst_) {
        // Either the first field in a month-first format or the second in a day-first one; the
        // remaining combinations step the day.
        r = IncMonth(v, Dir);
    } else {
        r = TDateTime(double(v) + Dir);
    }
    // Reached only when the new date could be built; an error above leaves the text untouched and
    // travels up to TimerExpired, which stops the repeat.
    SetDateValue(r);
}

void TZegSpinEdit::StepTime(int Dir) {
    const TFormatSettings& fs = FormatSettings();
    const AnsiString text = GetText();
    const int c = SelStart();
    const int p1 = NthPos(text, fs.TimeSeparator, 1), p2 = NthPos(text, fs.TimeSeparator, 2);
    // One hour, minute or second as a fraction of a day. In "10:30:15" the places are 3 and 6, so
    // carets 0 to 2 step hours, 3 to 5 minutes, and later ones seconds.
    const double step = c < p1 ? 1.0 / 24 : c < p2 ? 1.0 / 1440 : 1.0 / 86400;
    const double t = double(TimeValue());
    if (Dir > 0) {
        SetTimeValue(TDateTime(t + step));  // past midnight it shows as the time of day
    } else {
        // A day is added first so the result cannot go below zero: an hour before 00:00 is 0 + 1 -
        // 1/24, or 23:00. From 12:00 the sum passes 1 and the extra day comes off again, giving
        // 11:00.
        double v = t + 1 - step;
        if (v > 1) v -= 1;
        SetTimeValue(TDateTime(v));
    }
}

void TZegSpinEdit::UpClick(TObject*) {
    if (ReadOnly()) MessageBeep(0);
    else Step(1);
}

void TZegSpinEdit::DownClick(TObject*) {
    if (ReadOnly()) MessageBeep(0);
    else Step(-1);
}

// ---- Typing -----------------------------------------------------------------------------------

bool TZegSpinEdit::IsValidChar(char& Key) {
    const Byte k = Byte(Key);
    if (k == 8) return true;
    const TFormatSettings& fs = FormatSettings();
    const char dec = fs.DecimalSeparator, th = fs.ThousandSeparator, ts = fs.TimeSeparator, ds = fs.DateSeparator;
    const bool digit = Key >= '0' && Key <= '9';
    if (!(Key == dec || Key == th || Key == ts || Key == ds || Key == '-' || digit || (k < 32 && k != 13)))
        return false;
    const bool number = spinType_ == sptNormal || spinType_ == sptFloat;
    // A locale may use one character for two purposes. With '-' as the date separator, this keeps
    // the next two tests from refusing the minus sign of a number.
    auto numberSign = [&](char c) { return number && (c == dec || c == th || c == '-' || c == '+'); };
    if (Key == ts && spinType_ != sptTime && !numberSign(ts)) return false;
    if (Key == ds && spinType_ != sptDate && !numberSign(ds)) return false;
    const AnsiString text = GetText();
    const int start = SelStart(), len = SelLength();
    // The key will replace the selection, so a sign or decimal separator inside it does not count
    // as already present. The start is clamped because substr throws when it lies beyond the end.
    const AnsiString selected = text.substr(std::size_t(std::clamp(start, 0, int(text.size()))), std::size_t(std::max(0, len)));
    if (Key == '-') {
        if (start != 0) return false;
        // A second minus is refused unless it replaces the first: with "-5" wholly selected it
        // passes, with the caret merely before it not.
        if (text.find('-') != AnsiString::npos && selected.find('-') == AnsiString::npos) return false;
    }
    if (spinType_ == sptNormal && !(Key == '-' || digit)) return false;
    if (spinType_ == sptFloat && k != 8 && k != 13 && k != 27) {
        if (Key == th) return false;
        if (Key == dec && text.find(dec) != AnsiString::npos && selected.find(dec) == AnsiString::npos) return false;
        if (precision_ > 0) {
            const int p = NthPos(text, dec, 1);
            // Refuses more decimals once they are full: in "1.25" with precision 2, p is 2 and the
            // length 4 reaches 2 + 2. Typing before the separator or over a selection is still
            // accepted.
            if (p > 0 && start >= p && len == 0 && int(text.size()) >= p + precision_) return false;
        }
    }
    if (spinType_ == sptTime && Key == ts && CountChar(text, ts) >= 2) return false;
    // Control characters pass here even with the editor off; the cut and paste they may lead to
    // are stopped in WndProc.
    if (!editorEnabled_ && k >= 32) return false;
    return true;
}

void TZegSpinEdit::KeyPress(char& Key) {
    if (!IsValidChar(Key)) {
        Key = 0;
        MessageBeep(0);
    }
    // Tested again rather than put in an else, because IsValidChar takes Key by reference and an
    // override may itself set it to 0.
    if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TZegSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The stepping keys are the spin's alone.
    if (Key == VK_UP || Key == VK_PRIOR) {
        UpClick(this);
        // The base does not see the key, so the edit cannot move the caret with it and change the
        // field that the next step works on.
        Key = 0;
        return;
    }
    if (Key == VK_DOWN || Key == VK_NEXT) {
        DownClick(this);
        Key = 0;
        return;
    }
    if (Key == VK_RETURN && returnIsTab_) {
        // Enter becomes Tab: the form moves on to the next control.
        Key = VK_TAB;
        if (HandleAllocated()) PostMessage(Handle(), CN_KEYDOWN, VK_TAB, 0);
    }
    // Delete arrives as a key and not as a character, so IsValidChar does not get to refuse it.
    if (Key == VK_DELETE && !editorEnabled_) Key = 0;
    TCustomMaskEdit::KeyDown(Key, Shift);
}

void KeypadDecimalChar(TMessage& Message, bool ExcelStyle) {
    // Bits 16 to 23 hold the scan code, so bit 22 is its bit 6: set in the keypad key's 0x53,
    // clear in the main period's 0x34.
    if (ExcelStyle && Message.Msg == WM_CHAR && Byte(Message.WParam) == '.' && (Message.LParam & (LPARAM(1) << 22)))
        Message.WParam = Byte(FormatSettings().DecimalSeparator);
}

void TZegSpinEdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        // Done before the base handles the message, so that KeyPress and IsValidChar already see
        // the locale's separator.
        case WM_CHAR: KeypadDecimalChar(Message, excelSep_); break;
        case WM_PASTE:
        case WM_CUT:
            // These messages can come without any key press, from a menu for instance, so the key
            // filters alone would not hold them back.
            if (!editorEnabled_ || ReadOnly()) return;
            break;
        default: break;
    }
    TCustomMaskEdit::WndProc(Message);
}

void TZegSpinEdit::DoEnter() {
    // Entering by a mouse press leaves the caret to the click; with the editor off the whole text
    // is selected either way.
    if (AutoSelect() && (!ControlState().Contains(csLButtonDown) || !editorEnabled_)) SelectAll();
    TCustomMaskEdit::DoEnter();
}

void TZegSpinEdit::DoExit() {
    TControlFreeGuard guard(this);
    TCustomMaskEdit::DoExit();
    // The exit handling may have destroyed this control, after which none of its fields may be
    // read.
    if (guard.Freed()) return;
    switch (spinType_) {
        case sptNormal:
            // Writes only when the value breaks the limits, so an accepted text stays exactly as
            // typed. With limits 0 and 100, "500" becomes "100", while a text that is no number
            // reads as MinValue and is left alone.
            if (const int v = Value(); CheckValue(v) != v) SetValue(v);
            break;
        case sptFloat:
            if (const double v = FloatValue(); CheckFloatValue(v) != v) SetFloatValue(v);
            break;
        case sptDate:
            if (const TDateTime v = DateValue(); double(CheckDateValue(v)) != double(v)) SetDateValue(v);
            break;
        case sptTime:
            // Judged against the date limits; written back as it is.
            if (const TDateTime v = TimeValue(); double(CheckDateValue(v)) != double(v)) SetTimeValue(v);
            break;
    }
}
