// The grid set's spin edit.
#include "grid/zegspin.h"

#include <cmath>
#include <cstdio>

#include "grid/RorArar.h"
#include "platform/rtl/SysUtils.h"

TZegSpinEdit::TZegSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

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
