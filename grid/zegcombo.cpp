// The grid set's flat combo box.
#include "grid/zegcombo.h"

#include <algorithm>

#include "platform/rtl/Cp949.h"

TZEGCustomCombo::TZEGCustomCombo(TComponent* AOwner) : TCustomComboBox(AOwner) {}

void TZEGCustomCombo::SetFlat(bool Value) {
    if (Value == flat_) return;
    flat_ = Value;
    Invalidate();
}

void TZEGCustomCombo::SetEtched(bool Value) {
    if (Value == etched_) return;
    etched_ = Value;
    Invalidate();
}

void TZEGCustomCombo::SetEditSel(int Start, int End) {
    const int n = int(GetText().size());
    Start = std::clamp(Start, 0, n);
    End = std::clamp(End < 0 ? n : End, Start, n);
    selStart_ = Start;
    selLength_ = End - Start;
}

void TZEGCustomCombo::SetText(const AnsiString& s) {
    TCustomComboBox::SetText(s);
    selStart_ = int(GetText().size());
    selLength_ = 0;
}

int TZEGCustomCombo::FindPrefix(const AnsiString& Prefix, bool CaseSensitive) const {
    if (Prefix.empty()) return -1;
    const AnsiString p = CaseSensitive ? Prefix : cp949::Upper(Prefix);
    for (int i = 0; i < Items()->Count(); ++i) {
        const AnsiString item = CaseSensitive ? Items()->Get(i) : cp949::Upper(Items()->Get(i));
        if (item.compare(0, p.size(), p) == 0) return i;
    }
    return -1;
}

WideString TZEGUniComboBox::WideText() const { return cp949::ToWide(GetText()); }

void TZEGUniComboBox::SetWideText(const WideString& Value) { SetText(cp949::FromWide(Value)); }
