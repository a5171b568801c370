#pragma once
// The grid set's spin edit: an integer, a number, a time or a date in an edit, stepped by
// its arrows (Up and Down, or UpClick and DownClick) within its limits.
#include "platform/controls/Buttons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/DateTime.h"

class TTimer;

enum TSpinType { sptNormal, sptFloat, sptDate, sptTime };
enum TSpinDirection { spVertical, spHorizontal };
enum TButtonDirection { bdLeft, bdRight, bdUp, bdDown };

// One arrow of a spin: clicks on release, and while held also after 400 ms and then every
// 100 ms. Up and down arrows are speed buttons with their glyph; left and right draw as
// scroll arrows.
class TVekTimerSpeedButton : public TSpeedButton {
public:
    explicit TVekTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
    AnsiString ClassName() const override { return "TVekTimerSpeedButton"; }
    TButtonDirection ButtonDirection = bdUp;
    bool IsWinXP = false;
    TTimer* RepeatTimer() const { return timer_; }
    // The repeat timer's expiry: a further click while the arrow is still held.
    void TimerExpired();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TTimer* timer_ = nullptr;
};

// The pair of arrows beside a spin edit.
class TZegSpinButton : public TWinControl {
public:
    explicit TZegSpinButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegSpinButton"; }
    TVekTimerSpeedButton* UpButton() const { return up_; }
    TVekTimerSpeedButton* DownButton() const { return down_; }
    TSpinDirection Direction() const { return direction_; }
    void SetDirection(TSpinDirection Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value);
    // Vertical: at least 15 wide, the down arrow overlapping the up one by a pixel;
    // horizontal: at least 20 wide, the down (left) arrow first.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void AdjustSize(int& W, int& H);
    void ArrowDown(TObject* Sender, TMouseButton Button);
    TVekTimerSpeedButton* up_ = nullptr;
    TVekTimerSpeedButton* down_ = nullptr;
    TWinControl* focusControl_ = nullptr;
    TSpinDirection direction_ = spVertical;
};

// A WM_CHAR of "." from the numeric keypad (bit 22 of its key data) becomes the locale's
// decimal separator when ExcelStyle; the main keyboard's period never changes.
void KeypadDecimalChar(TMessage& Message, bool ExcelStyle);

class TZegSpinEdit : public TCustomEdit {
public:
    explicit TZegSpinEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegSpinEdit"; }

    TSpinType SpinType() const { return spinType_; }
    void SetSpinType(TSpinType Value) { spinType_ = Value; }
    // The text read as the kind's value; a text that is none reads as 0 (a date as today).
    int Value() const;
    void SetValue(int Value);
    double FloatValue() const;
    void SetFloatValue(double Value);
    TDateTime DateValue() const;
    void SetDateValue(TDateTime Value);
    TDateTime TimeValue() const;
    void SetTimeValue(TDateTime Value);
    // Whether the text reads as a value of the kind at all.
    bool TextIsValue() const;
    int MinValue() const { return minValue_; }
    void SetMinValue(int v) { minValue_ = v; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int v) { maxValue_ = v; }
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    double MinFloatValue() const { return minFloat_; }
    void SetMinFloatValue(double v) { minFloat_ = v; }
    double MaxFloatValue() const { return maxFloat_; }
    void SetMaxFloatValue(double v) { maxFloat_ = v; }
    double IncrementFloat() const { return incFloat_; }
    void SetIncrementFloat(double v) { incFloat_ = v; }
    int Precision() const { return precision_; }
    void SetPrecision(int v) { precision_ = v < 0 ? 0 : v; }
    bool ExcelStyleDecimalSeparator() const { return excelSep_; }
    void SetExcelStyleDecimalSeparator(bool v) { excelSep_ = v; }

    // One step up or down: Increment (IncrementFloat) within the limits when they are set,
    // a day for dates, a minute for times.
    virtual void UpClick(TObject* Sender);
    virtual void DownClick(TObject* Sender);

    void WndProc(TMessage& Message) override;
    // The arrows at the right end; they run UpClick and DownClick.
    TZegSpinButton* SpinButton() const { return button_; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void InitWidget() override;
    void BoundsChanged(bool sizeChanged) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Step(int Dir);
    void PlaceButton();
    // The text stops short of the arrows.
    void SetEditRect();
    TZegSpinButton* button_ = nullptr;
    TSpinType spinType_ = sptNormal;
    int minValue_ = 0, maxValue_ = 0, increment_ = 1;
    double minFloat_ = 0, maxFloat_ = 0, incFloat_ = 1;
    int precision_ = 2;
    bool excelSep_ = false;
};
