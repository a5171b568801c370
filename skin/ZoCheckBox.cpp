/*
 * Draws and drives a check box and a radio button through one base that places the box, measures
 * and draws the caption, and records a press. Painting runs the inherited buffer first, then the
 * box of the derived class, then the caption. A press from the left button or the space bar only
 * sets pressed_; the derived class changes its state on release. State changes run the click
 * handler, which may free the control, so a TControlFreeGuard is asked before members are touched
 * again. A radio button that becomes checked walks its parent's controls and turns the others of
 * its group off.
 */
#include "skin/ZoCheckBox.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

TZoChoiceControl::TZoChoiceControl(TComponent* AOwner) : TZoCustomControl(AOwner) {
    SetBounds(Left(), Top(), 98, 20);
    transparent_ = true;
    performance_ = kspDoubleBuffer;
}

void TZoChoiceControl::SetCaption(const WideString& s) {
    if (AssignWideCaption(this, caption_, settingCaption_, s)) Invalidate();
}

void TZoChoiceControl::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Invalidate();
}

void TZoChoiceControl::SetAlignment(TZoLeftRight v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TZoChoiceControl::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    Invalidate();
}

void TZoChoiceControl::DoClick() {
    if (!(ComponentState() & csLoading) && OnClick) OnClick(this);
}

TRect TZoChoiceControl::BoxRect() const {
    const int w = CurrentWidth(), h = CurrentHeight();
    const TSize box = GetBoxSize();
    // The default 98 x 20 control with a 13 x 13 box, right-justified, gives a column from 85 to
    // 98 and a top of (20 - 13) / 2 = 3, so the box is (85, 3)-(98, 16).
    const TRect column = alignment_ == ktaRightJustify ? TRect{w - box.cx, 0, w, h} : TRect{0, 0, w, h};
    const int top = (column.Height() - box.cy) / 2;
    return {column.Left, top, column.Left + box.cx, top + box.cy};
}

void TZoChoiceControl::PaintBuffer() {
    TZoCustomControl::PaintBuffer();
    PaintBox();
    PaintText();
}

void TZoChoiceControl::PaintText() {
    TCanvas* c = Canvas();
    c->SetFont(PaintFont());
    const unsigned F = WordWraps[wordWrap_] | DT_EXPANDTABS;
    TRect T{0, 0, CurrentWidth() - 13 - 10, TextHeight(c, caption_)};
    // DT_CALCRECT draws nothing: it shrinks or grows T to the caption's real size, which the
    // vertical centring below needs.
    DrawText(c, caption_, T, F | DT_CALCRECT);
    const int left = alignment_ == ktaRightJustify ? 2 : 13 + spacing_;
    OffsetRect(T, left, (CurrentHeight() - T.Height()) / 2);
    if (!Enabled()) {
        c->Font()->SetColor(clBtnHighlight);
        // The light copy, one pixel right and down, has to be drawn first; the shadow-coloured
        // text then covers all but its edge and looks engraved. T is moved back for that second
        // drawing and for the focus rectangle.
        OffsetRect(T, 1, 1);
        DrawText(c, caption_, T, F);
        OffsetRect(T, -1, -1);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawText(c, caption_, T, F);
    if (IsFocused()) {
        TRect f{T.Left - 1, T.Top - 2, T.Right + 1 + 2, T.Bottom + 2};
        ::DrawFocusRect(c, f, clBtnShadow);
    }
}

void TZoChoiceControl::MouseEnter() {
    TZoCustomControl::MouseEnter();
    Invalidate();
}

void TZoChoiceControl::MouseLeave() {
    TZoCustomControl::MouseLeave();
    Invalidate();
}

void TZoChoiceControl::FocusSelf() {
    // A form without a window handle cannot receive the system focus yet, so the form itself is
    // asked to focus this control.
    if (TCustomForm* form = GetParentForm(this); form && !form->HandleAllocated())
        form->FocusControl(this);
    else
        SetFocus();
}

void TZoChoiceControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (guard.Freed() || Button != mbLeft) return;
    if (CanFocus()) FocusSelf();
    if (guard.Freed()) return;
    // With the capture the release arrives here even when the pointer has left the control, so
    // pressed_ is always cleared by MouseUp.
    SetMouseCapture(true);
    pressed_ = true;
    Invalidate();
}

void TZoChoiceControl::KeyDown(Word& Key, TShiftState Shift) {
    TZoCustomControl::KeyDown(Key, Shift);
    // Auto-repeat of a held space bar just sets the flag again; the state changes once, in KeyUp.
    if (Key == VK_SPACE) {
        pressed_ = true;
        Invalidate();
    }
}

void TZoChoiceControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
    case WM_SYSCOLORCHANGE:
        Invalidate();
        TZoCustomControl::Dispatch(Message);
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(Word(Message.WParam), Text()) && CanFocus()) {
            TControlFreeGuard guard(this);
            FocusSelf();
            if (guard.Freed()) return;
            // A focus handler may have sent the focus elsewhere, and then the accelerator does
            // nothing more. For a radio button the focus has already checked it, so its
            // AccelAction returns at once.
            if (IsFocused()) AccelAction();
            Message.Result = 1;
            return;
        }
        TZoCustomControl::Dispatch(Message);
        return;
    case CM_TEXTCHANGED:
        // Skipped while SetCaption is at work: converting the narrow text back would lose
        // characters that code page 949 lacks.
        if (!settingCaption_) caption_ = cp949::ToWide(Text());
        Invalidate();
        TZoCustomControl::Dispatch(Message);
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}

// ---- Check box ------------------------------------------------------------------------------
TZoCustomCheckBox::TZoCustomCheckBox(TComponent* AOwner) : TZoChoiceControl(AOwner) {
    SetTabStop(true);
    SetCaption(u"CheckBox");
}

// With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked. Without it grayed is
// passed over, but a grayed state set by code still leads to checked.
void TZoCustomCheckBox::Toggle() {
    switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TZoCustomCheckBox::SetState(TCheckBoxState s) {
    // Setting the present state raises no click; a real change from code raises one just as a
    // user's does.
    if (s == state_) return;
    state_ = s;
    TControlFreeGuard guard(this);
    DoClick();
    if (!guard.Freed()) Invalidate();
}

void TZoCustomCheckBox::PaintBox() {
    TRect r = BoxRect();
    unsigned s = DFCS_BUTTONCHECK;
    if (state_ == cbChecked) s |= DFCS_CHECKED;
    if (state_ == cbGrayed) s |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (!Enabled()) s |= DFCS_INACTIVE;
    DrawFrameControl(Canvas()->Handle(), &r, DFC_BUTTON, s);
}

void TZoCustomCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (pressed_) {
        pressed_ = false;
        Invalidate();
        // The press is ended and the capture released before Toggle, since the click handler may
        // free the control. A release outside the bounds ends the press without a toggle.
        SetMouseCapture(false);
        if (X >= 0 && X <= CurrentWidth() && Y >= 0 && Y <= CurrentHeight()) {
            TControlFreeGuard guard(this);
            Toggle();
            if (guard.Freed()) return;
        }
    }
    TZoChoiceControl::MouseUp(Button, Shift, X, Y);
}

void TZoCustomCheckBox::KeyUp(Word& Key, TShiftState) {
    // Key releases end here: the control's OnKeyUp does not fire.
    if (Key != VK_SPACE) return;
    TControlFreeGuard guard(this);
    Toggle();
    if (guard.Freed()) return;
    pressed_ = false;
    Invalidate();
}

// ---- Radio button ---------------------------------------------------------------------------
TZoCustomRadioButton::TZoCustomRadioButton(TComponent* AOwner) : TZoChoiceControl(AOwner) {
    SetTabStop(false);
    SetCaption(u"RadioButton");
}

void TZoCustomRadioButton::SetChecked(bool b) {
    if (b == checked_) return;
    // The tab stop follows the checked state, so Tab reaches the chosen button of a group.
    SetTabStop(b);
    checked_ = b;
    TControlFreeGuard guard(this);
    if (b) {
        // The siblings go off before the click, so the handler finds one button checked. Their
        // SetChecked(false) skips this branch, which rules out recursion and clicks for buttons
        // turned off.
        TurnSiblingsOff();
        if (guard.Freed()) return;
        if (!(ComponentState() & csLoading)) DoClick();
        if (guard.Freed()) return;
    }
    Invalidate();
}

void TZoCustomRadioButton::TurnSiblingsOff() {
    TWinControl* parent = Parent();
    if (!parent) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* r = dynamic_cast<TZoCustomRadioButton*>(parent->Controls(i));
        if (r && r != this && r->groupIndex_ == groupIndex_) r->SetChecked(false);
    }
}

void TZoCustomRadioButton::HasFocus() {
    TZoChoiceControl::HasFocus();
    SetChecked(true);
}

void TZoCustomRadioButton::PaintBox() {
    TRect r = BoxRect();
    unsigned s = DFCS_BUTTONRADIO;
    if (checked_) s |= DFCS_CHECKED;
    if (!Enabled()) s |= DFCS_INACTIVE;
    DrawFrameControl(Canvas()->Handle(), &r, DFC_BUTTON, s);
}

void TZoCustomRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (pressed_) {
        pressed_ = false;
        Invalidate();
        SetMouseCapture(false);
        // Taking the focus in MouseDown has usually checked the button by now; this serves a
        // button that could not take the focus or had it already while unchecked.
        if (X >= 0 && X <= Width() && Y >= 0 && Y <= Height() && !checked_) {
            TControlFreeGuard guard(this);
            SetChecked(true);
            if (guard.Freed()) return;
        }
    }
    TZoChoiceControl::MouseUp(Button, Shift, X, Y);
}

void TZoCustomRadioButton::KeyUp(Word& Key, TShiftState) {
    if (Key != VK_SPACE) return;
    TControlFreeGuard guard(this);
    if (!checked_) SetChecked(true);
    if (guard.Freed()) return;
    pressed_ = false;
    Invalidate();
}
