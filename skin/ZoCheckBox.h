#pragma once
// The check box (two or three states) and the radio button: a 13 x 13 box beside a wide
// caption on the transparent, double-buffered pipeline. A radio button unchecks the radio
// buttons of its group index under the same parent, and is checked by taking the focus.
#include "platform/controls/StdCtrls.h"
#include "skin/ZoControl.h"

enum TZoAlignment { ktaLeftJustify, ktaRightJustify, ktaCenter };
using TZoLeftRight = TZoAlignment;

// What the check box and the radio button share: the box's place and the caption.
class TZoChoiceControl : public TZoCustomControl {
public:
    explicit TZoChoiceControl(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoChoiceControl"; }
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& s);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    TZoLeftRight Alignment() const { return alignment_; }
    void SetAlignment(TZoLeftRight v);
    bool WordWrap() const { return wordWrap_; }
    virtual void SetWordWrap(bool v);
    bool Pressed() const { return pressed_; }
    void SetPressed(bool v) { pressed_ = v; }
    TNotifyEvent OnClick;
    virtual TSize GetBoxSize() const { return {13, 13}; }
    // The box's rectangle in the control.
    TRect BoxRect() const;
    void Dispatch(TMessage& Message) override;

protected:
    void PaintBuffer() override;
    virtual void PaintBox() = 0;
    virtual void PaintText();
    virtual void DoClick();
    // What an accelerator does once the control has the focus.
    virtual void AccelAction() = 0;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void FocusSelf();

    bool wordWrap_ = false;
    bool pressed_ = false;

private:
    WideString caption_;
    int spacing_ = 5;
    TZoLeftRight alignment_ = ktaLeftJustify;
    bool settingCaption_ = false;
};

class TZoCustomCheckBox : public TZoChoiceControl {
public:
    explicit TZoCustomCheckBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomCheckBox"; }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState s);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool b) { SetState(b ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }
    virtual void Toggle();

protected:
    void PaintBox() override;
    void AccelAction() override { Toggle(); }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyUp(Word& Key, TShiftState Shift) override;

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
};

class TZoCustomRadioButton : public TZoChoiceControl {
public:
    explicit TZoCustomRadioButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoCustomRadioButton"; }
    bool Checked() const { return checked_; }
    void SetChecked(bool b);
    Byte GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(Byte v) { groupIndex_ = v; }
    bool ItemTabStop = true;
    // Stores only: the radio button does not repaint for it.
    void SetWordWrap(bool v) override { wordWrap_ = v; }

protected:
    void PaintBox() override;
    void AccelAction() override { SetChecked(true); }
    void HasFocus() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void TurnSiblingsOff();

private:
    bool checked_ = false;
    Byte groupIndex_ = 0;
};
