#pragma once
// The grid set's spin edit: an integer, a decimal number, a date or a time in a masked edit,
// stepped by its arrows (or Up, Down, Page Up and Page Down) within its limits.
#include "platform/controls/Buttons.h"
#include "platform/controls/Mask.h"
#include "platform/rtl/DateTime.h"

class TTimer;

enum TZegSpinType { sptNormal, sptFloat, sptDate, sptTime };
using TSpinType = TZegSpinType;
enum TSpinDirection { spVertical, spHorizontal };
enum TEditAlign { eaLeft, eaRight, eaCenter };
enum TButtonDirection { bdLeft, bdRight, bdUp, bdDown };
enum TTimeBtnStateItem { tbFocusRect, tbAllowTimer };
using TTimeBtnState = TFlagSet<TTimeBtnStateItem>;

// One arrow of a spin: clicks on release, and while held also after 400 ms and then every
// 100 ms (tbAllowTimer). Up and down arrows are speed buttons with their glyph; left and
// right draw as scroll arrows. IsWinXP draws through the visual-style library when it is
// bound, else the classic look.
class TVekTimerSpeedButton : public TSpeedButton {
public:
    explicit TVekTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
    AnsiString ClassName() const override { return "TVekTimerSpeedButton"; }
    TButtonDirection ButtonDirection = bdUp;
    TTimeBtnState TimeBtnState;
    bool IsWinXP = false;
    bool MouseOver() const { return mouseOver_; }
    TTimer* RepeatTimer() const { return timer_; }
    // The repeat timer's expiry: a further click while the arrow is still held.
    void TimerExpired();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    TTimer* timer_ = nullptr;
    bool mouseOver_ = false;
};

// The pair of arrows beside a spin edit.
class TZegSpinButton : public TWinControl {
public:
    explicit TZegSpinButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegSpinButton"; }
    TVekTimerSpeedButton* UpButton() const { return up_; }
    TVekTimerSpeedButton* DownButton() const { return down_; }
    // The arrow Space clicks; it carries the focus mark while the control has the focus.
    TVekTimerSpeedButton* FocusedButton() const { return focused_; }
    TSpinDirection Direction() const { return direction_; }
    void SetDirection(TSpinDirection Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value);
    // A bitmap is the arrow's picture; nullptr takes the built-in one back.
    void SetUpGlyph(TBitmap* Value);
    void SetDownGlyph(TBitmap* Value);
    int UpNumGlyphs() const;
    void SetUpNumGlyphs(int Value);
    int DownNumGlyphs() const;
    void SetDownNumGlyphs(int Value);
    bool IsWinXP() const { return isWinXP_; }
    void SetIsWinXP(bool Value);
    // Vertical: at least 15 wide, the down arrow overlapping the up one by a pixel;
    // horizontal: at least 20 wide, the down (left) arrow first.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void WndProc(TMessage& Message) override;
    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // The arrow keys are the control's own (DLGC_WANTARROWS).
    bool WantsKey(Word Key, TShiftState Shift) const override;
    void DoLoaded() override;

private:
    void AdjustSize(int& W, int& H);
    void ArrowDown(TObject* Sender, TMouseButton Button);
    void SetFocusBtn(TVekTimerSpeedButton* Button);
    TVekTimerSpeedButton* up_ = nullptr;
    TVekTimerSpeedButton* down_ = nullptr;
    TVekTimerSpeedButton* focused_ = nullptr;
    TWinControl* focusControl_ = nullptr;
    TSpinDirection direction_ = spVertical;
    bool isWinXP_ = false;
};

// A WM_CHAR of "." from the numeric keypad (bit 22 of its key data) becomes the locale's
// decimal separator when ExcelStyle; the main keyboard's period never changes.
void KeypadDecimalChar(TMessage& Message, bool ExcelStyle);

class TZegSpinEdit : public TCustomMaskEdit {
public:
    explicit TZegSpinEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZegSpinEdit"; }

    // Rewrites the text through the new kind's setter from its getter (also for the kind it
    // already has).
    TZegSpinType SpinType() const { return spinType_; }
    void SetSpinType(TZegSpinType Value);
    // The text read as the kind's value; a text that is none reads as the kind's fallback
    // (MinValue for both numbers, MinDateValue for a date, midnight for a time). An empty
    // text or "0" reads as now for a date.
    int Value() const;
    // Clamped (equal limits: none); with EditorEnabled off the text is then selected whole.
    void SetValue(int Value);
    double FloatValue() const;
    // Clamped; Precision > 0 shows that many decimals, 0 the general form.
    void SetFloatValue(double Value);
    TDateTime DateValue() const;
    // Clamped, in the short date format, the caret kept where it was.
    void SetDateValue(TDateTime Value);
    TDateTime TimeValue() const;
    // In the long time format, never clamped, the caret kept where it was.
    void SetTimeValue(TDateTime Value);
    // Whether the text reads as a value of the kind at all.
    bool TextIsValue() const;
    int CheckValue(int Value) const;
    double CheckFloatValue(double Value) const;
    TDateTime CheckDateValue(TDateTime Value) const;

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
    TDateTime MinDateValue() const { return minDate_; }
    void SetMinDateValue(TDateTime v) { minDate_ = v; }
    TDateTime MaxDateValue() const { return maxDate_; }
    void SetMaxDateValue(TDateTime v) { maxDate_ = v; }
    int Precision() const { return precision_; }
    void SetPrecision(int v);
    // Off: typing (and Delete, cut and paste) is refused; the arrows and keys still step.
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool v) { editorEnabled_ = v; }
    // Enter moves on to the next control as Tab does.
    bool ReturnIsTab() const { return returnIsTab_; }
    void SetReturnIsTab(bool v) { returnIsTab_ = v; }
    bool ExcelStyleDecimalSeparator() const { return excelSep_; }
    void SetExcelStyleDecimalSeparator(bool v) { excelSep_ = v; }
    TSpinDirection Direction() const { return direction_; }
    void SetDirection(TSpinDirection Value);
    bool SpinFlat() const { return spinFlat_; }
    void SetSpinFlat(bool Value);
    bool SpinTransparent() const { return spinTransparent_; }
    void SetSpinTransparent(bool Value);
    TEditAlign EditAlign() const { return editAlign_; }
    void SetEditAlign(TEditAlign Value);
    bool IsWinXP() const { return isWinXP_; }
    void SetIsWinXP(bool Value);
    // Whether the last date step found the month before the day in the short date format.
    bool MonthFirst() const { return monthFirst_; }

    // One step up or down by the kind: Increment, IncrementFloat, the caret's date field
    // (month, day or year) or time field (hour, minute or second). ReadOnly only beeps.
    virtual void UpClick(TObject* Sender);
    virtual void DownClick(TObject* Sender);
    // The character filter KeyPress runs; a refused character beeps and becomes 0.
    virtual bool IsValidChar(char& Key);
    // The control font's height plus a quarter of the smaller of the system font's and its
    // own, plus 2 (and 4 border widths with a single border).
    int GetMinHeight();

    void WndProc(TMessage& Message) override;
    // The arrows at the right end; they run UpClick and DownClick.
    TZegSpinButton* SpinButton() const { return button_; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    // The masked edit's check, then a value outside the limits is written back clamped.
    void DoExit() override;
    void InitWidget() override;
    void BoundsChanged(bool sizeChanged) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DoLoaded() override;

private:
    void Step(int Dir);
    void StepDate(int Dir);
    void StepTime(int Dir);
    void PlaceButton();
    // The text stops short of the arrows.
    void SetEditRect();
    TZegSpinButton* button_ = nullptr;
    TZegSpinType spinType_ = sptNormal;
    int minValue_ = 0, maxValue_ = 100, increment_ = 1;
    double minFloat_ = 0, maxFloat_ = 100, incFloat_ = 0.1;
    TDateTime minDate_ = 0, maxDate_ = 0;
    TDateTime lastDate_ = 0, lastTime_ = 0;
    int precision_ = 0;
    bool editorEnabled_ = true;
    bool returnIsTab_ = false;
    bool excelSep_ = false;
    TSpinDirection direction_ = spVertical;
    bool spinFlat_ = false;
    bool spinTransparent_ = false;
    TEditAlign editAlign_ = eaLeft;
    bool isWinXP_ = false;
    bool monthFirst_ = false;
};

// The spin edit whose EditMask is published.
class TVekMaskSpinEdit : public TZegSpinEdit {
public:
    explicit TVekMaskSpinEdit(TComponent* AOwner) : TZegSpinEdit(AOwner) {}
    AnsiString ClassName() const override { return "TVekMaskSpinEdit"; }
};
