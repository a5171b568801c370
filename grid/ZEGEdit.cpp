// The grid set's edits.
#include "grid/ZEGEdit.h"

#include "platform/rtl/Cp949.h"

TZegEditBtn::TZegEditBtn(TComponent* AOwner) : TCustomEdit(AOwner) {}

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
