#pragma once
// The grid set's spin edit: an integer, a number, a time or a date in an edit, stepped by
// its arrows (Up and Down, or UpClick and DownClick) within its limits.
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/DateTime.h"

enum TSpinType { sptNormal, sptFloat, sptDate, sptTime };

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

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void Step(int Dir);
    TSpinType spinType_ = sptNormal;
    int minValue_ = 0, maxValue_ = 0, increment_ = 1;
    double minFloat_ = 0, maxFloat_ = 0, incFloat_ = 1;
    int precision_ = 2;
    bool excelSep_ = false;
};
