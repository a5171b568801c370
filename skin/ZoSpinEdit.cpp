// zv: own unit
#include "skin/ZoSpinEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/DateTime.h"

namespace {
// Treats an edit's text as a bounded number, shown as a decimal integer, hexadecimal or
// fixed-point, and steps it by buttons, keys or the spin button's slider. The text is the store of
// the value: GetValue parses it on each call, and WriteText formats a new value and then copies
// it, truncated, to the spin button. Two flags break the loops: changing_ mutes change events, and
// syncing_ marks position updates that come from the edit itself. Key filters limit what can be
// typed, while the range is applied when a value is written or the focus leaves.
constexpr Extended kInt64Max = Extended(INT64_MAX);
constexpr Extended kInt64Min = Extended(INT64_MIN);

// Rounded to the nearest integer, ties to even, and held to 64 bits.
Int64 RoundInt64(Extended x) {
    if (std::isnan(x)) return 0;
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const Extended r = std::nearbyintl(x);
    if (r >= kInt64Max) return INT64_MAX;
    if (r <= kInt64Min) return INT64_MIN;
    return Int64(r);
}

Int64 TruncInt64(Extended x) {
    if (std::isnan(x)) return 0;
    // Testing with >= returns the limit before the cast, because converting a value outside 64
    // bits is undefined. Within the limits the fraction is dropped towards zero: -1.9 gives -1.
    if (x >= kInt64Max) return INT64_MAX;
    if (x <= kInt64Min) return INT64_MIN;
    return Int64(x);
}

// Truncated and held to the 32 bits the spin button counts in.
int TruncInt(Extended x) { return int(std::clamp<Int64>(TruncInt64(x), INT_MIN, INT_MAX)); }

// An optional sign and digits of the base, nothing else; a magnitude beyond 64 bits is held
// at the limit.
using U128 = unsigned __int128;

bool ParseInteger(const AnsiString& s, int base, Int64& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Empty text or a lone sign is no number; out is left untouched on every failure.
    if (i >= s.size()) return false;
    U128 m = 0;
    const U128 cap = U128(UINT64_MAX) + 1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return false;
        m = m * unsigned(base) + unsigned(d);
        // Capping at 2^64 after each digit keeps the next multiplication far inside 128 bits,
        // however long the text is, and still marks the value as too large for either sign.
        if (m > cap) m = cap;
    }
    // A magnitude of 2^63 or more goes straight to INT64_MIN, since that magnitude does not fit a
    // positive Int64 that could be negated.
    if (negative) out = m >= U128(INT64_MAX) + 1 ? INT64_MIN : -Int64(m);
    else out = m > U128(INT64_MAX) ? INT64_MAX : Int64(m);
    return true;
}

// Writes negative numbers as sign and magnitude, the form ParseInteger reads back: -255 becomes
// "-FF". Two's complement digits would be read as a huge positive number.
AnsiString HexText(Int64 v) {
    if (v >= 0) return IntToHex(v, 1);
    // The magnitude of the most negative value needs the unsigned form.
    const unsigned long long m = 0ULL - static_cast<unsigned long long>(v);
    AnsiString digits;
    // Takes the lowest four bits first and puts each digit in front. The magnitude is never zero
    // here, so at least one digit results.
    for (unsigned long long k = m; k; k >>= 4) digits.insert(digits.begin(), "0123456789ABCDEF"[k & 15]);
    return "-" + digits;
}
}  // namespace

TZoCustomSpinEdit::TZoCustomSpinEdit(TComponent* AOwner) : TZoCustomInplaceControlEdit(AOwner) {
    constructing_ = true;
    RecreateButton();
    // Needs the button in place and does nothing without one.
    BindSpinButton();
    constructing_ = false;
    SetText(u"0");
}

TZoCustomSpinEdit::~TZoCustomSpinEdit() {
    // No change events while the edit goes.
    changing_ = true;
    OnChanging = nullptr;
}

TZoCustomControl* TZoCustomSpinEdit::CreateButton() {
    auto* s = new TZoCustomSpinButton(this);
    s->SetTransparent(false);
    return s;
}

void TZoCustomSpinEdit::BindSpinButton() {
    TZoCustomSpinButton* s = SpinButton();
    if (!s) return;
    // The halves step this edit's value, not the spin button's own position.
    s->UpButton()->OnClick = [this](TObject* b) { BtnClick(b); };
    s->DownButton()->OnClick = [this](TObject* b) { BtnClick(b); };
    s->OnChanging = [this](TObject* b, bool& allow) { SpinButtonChanging(b, allow); };
}

// ---- The value ----------------------------------------------------------------------------------
Extended TZoCustomSpinEdit::ReadText(TZoSpinValueType t) const {
    const AnsiString text = Trim(Text());
    if (t == vtFloat) {
        double d = 0;
        return TryStrToFloat(text, d) ? Extended(d) : minValue_;
    }
    Int64 v = 0;
    // Unreadable text counts as the minimum: "abc" with a minimum of 5 reads as 5, and a
    // fractional minimum is truncated for the integer types.
    return ParseInteger(text, t == vtHex ? 16 : 10, v) ? Extended(v) : Extended(TruncInt64(minValue_));
}

Extended TZoCustomSpinEdit::GetValue() const {
    if (Loading()) return 0;
    return ReadText(valueType_);
}

int TZoCustomSpinEdit::GetAsInteger() const { return TruncInt(GetValue()); }

Int64 TZoCustomSpinEdit::AsInt64() const { return TruncInt64(GetValue()); }

Extended TZoCustomSpinEdit::CheckValue(Extended x) const {
    // Equal limits mean no limits: with both at 0, a value of 500 passes unchanged.
    if (maxValue_ == minValue_) return x;
    if (x < minValue_) return minValue_;
    if (x > maxValue_) return maxValue_;
    return x;
}

WideString TZoCustomSpinEdit::Format(Extended x) const {
    // The range is applied here, so each value written through WriteText is held to it: 300 in a
    // hexadecimal edit of 0..255 is shown as "FF".
    const Extended v = CheckValue(x);
    AnsiString s;
    if (valueType_ == vtFloat) s = FloatToStrF(double(v), ffFixed, 15, decimal_);
    else if (valueType_ == vtHex) s = HexText(RoundInt64(v));
    else s = IntToStr(RoundInt64(v));
    return cp949::ToWide(s);
}

void TZoCustomSpinEdit::WriteText(Extended x) {
    SetText(Format(x));
    // Must follow SetText, because the position is taken from the value just written.
    SyncSpinPosition();
}

void TZoCustomSpinEdit::SyncSpinPosition() {
    TZoCustomSpinButton* s = SpinButton();
    if (!s || syncing_) return;
    const int v = TruncInt(GetValue());
    // SetPosition raises the spin button's OnChanging, and the flag makes SpinButtonChanging
    // ignore it. Without it a value of 2.75 would send position 2 and come back as 2, losing its
    // fraction.
    syncing_ = true;
    s->SetPosition(v);
    syncing_ = false;
}

void TZoCustomSpinEdit::SetValue(Extended x) {
    const Extended old = GetValue();
    if (x == old) return;
    // Cleared even if ChangeValueBy has set it, so that writing the new text raises the change
    // event.
    changing_ = false;
    WriteText(x);
    changing_ = true;
    bool allow = true;
    // Asked after the text has changed, so the handler sees the new value, already held to the
    // range, in the edit.
    if (OnChanging) OnChanging(this, allow);
    // Refused: the old value goes back without a change event.
    if (!allow) WriteText(old);
    changing_ = false;
}

void TZoCustomSpinEdit::Change() {
    if (!changing_) TZoCustomInplaceControlEdit::Change();
}

void TZoCustomSpinEdit::DoLoaded() {
    TZoCustomInplaceControlEdit::DoLoaded();
    // Rewrites the loaded text by the final type, decimals and limits, as the setters do not
    // rewrite it during loading.
    WriteText(GetValue());
}

void TZoCustomSpinEdit::SetDecimal(int v) {
    v = std::clamp(v, 0, 255);
    if (v == decimal_) return;
    decimal_ = v;
    // The value lives in the text, so fewer decimals lose digits: 1.27 at one decimal becomes 1.3,
    // and back at two it shows 1.30.
    if (!Loading()) WriteText(GetValue());
}

void TZoCustomSpinEdit::SetValueType(TZoSpinValueType t) {
    if (t == valueType_) return;
    // Read under the old type, before the switch: hexadecimal "10" is 16 and becomes decimal "16".
    // Read afterwards it would be 10.
    const Extended value = GetValue();
    valueType_ = t;
    if (!Loading()) WriteText(value);
    if (t != vtFloat) {
        // Integer types need a whole step. 0.25 rounds to 0, which would never move the value, and
        // so becomes 1.
        increment_ = std::nearbyintl(increment_);
        if (increment_ == 0) increment_ = 1;
    }
}

void TZoCustomSpinEdit::SetIncrement(Extended v) {
    if (v == increment_) return;
    increment_ = v;
    // The spin button's whole-number copy serves its slider; clicks and arrow keys step by the
    // exact increment_.
    if (TZoCustomSpinButton* s = SpinButton()) s->SetIncrement(TruncInt(v));
}

void TZoCustomSpinEdit::SetMax(Extended v) {
    if (v == maxValue_) return;
    // The text is not rewritten here. A value now out of range stays until the next write or until
    // KillFocus holds it to the limits.
    maxValue_ = v;
    if (TZoCustomSpinButton* s = SpinButton()) s->SetMax(TruncInt(v));
}

void TZoCustomSpinEdit::SetMin(Extended v) {
    if (v == minValue_) return;
    minValue_ = v;
    if (TZoCustomSpinButton* s = SpinButton()) s->SetMin(TruncInt(v));
}

// ---- Steps --------------------------------------------------------------------------------------
void TZoCustomSpinEdit::ChangeValueBy(TObject* Sender, Extended Delta) {
    TZoCustomSpinButton* s = SpinButton();
    changing_ = true;
    const bool up = s && Sender == s->UpButton();
    // A sender other than the upper button steps down. Limits are applied on writing: 98 plus 10
    // under a maximum of 100 gives 100.
    SetValue(up ? GetValue() + Delta : GetValue() - Delta);
    changing_ = false;
}

void TZoCustomSpinEdit::BtnClick(TObject* Sender) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    // Event handlers run by the step may free the edit, so the guard is set up first and asked
    // before the spin button and the click events are read.
    TControlFreeGuard guard(this);
    ChangeValueBy(Sender, increment_);
    if (guard.Freed()) return;
    TZoCustomSpinButton* s = SpinButton();
    if (s && Sender == s->UpButton()) {
        if (OnUpClick) OnUpClick(this);
    } else if (OnDownClick) {
        OnDownClick(this);
    }
}

void TZoCustomSpinEdit::SpinButtonChanging(TObject* Sender, bool& AllowChange) {
    TZoCustomSpinButton* s = SpinButton();
    if (syncing_ || !s || Sender != s) return;
    // The slider moved the spin button: its position is the value, unless OnChanging (asked
    // by SetValue) refuses, and then the spin button stays too.
    const Extended before = GetValue();
    // SetPosition has already stored the new position when it raises the event, so Position() is
    // where the slider wants to go.
    SetValue(s->Position());
    // Say the value is 5 and the slider asks for 8. On a refusal SetValue writes 5 back and syncs
    // the position to 5, so the second test accepts it as it stands. With a value of 2.5 the
    // position returns to 2, both tests fail, and SetPosition restores its own old position.
    AllowChange = GetValue() != before || Extended(s->Position()) == before;
}

// ---- Keyboard -----------------------------------------------------------------------------------
void TZoCustomSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
    TZoCustomSpinButton* s = SpinButton();
    // Keeps just the three modifier keys, so a held mouse button does not spoil the comparisons
    // below.
    const TShiftState mods = Shift * TShiftState{ssShift, ssAlt, ssCtrl};
    if (arrowKeys_ && s) {
        switch (Key) {
        case VK_PRIOR:
        case VK_NEXT:
            if (ReadOnly()) MessageBeep(0);
            else ChangeValueBy(Key == VK_PRIOR ? s->UpButton() : s->DownButton(), largeStep_);
            Key = 0;
            return;
        case VK_UP:
        case VK_DOWN:
            BtnClick(Key == VK_UP ? s->UpButton() : s->DownButton());
            Key = 0;
            return;
        default: break;
        }
    }
    if (!editorEnabled_) {
        const bool ctrlAlone = mods == TShiftState{ssCtrl}, shiftAlone = mods == TShiftState{ssShift};
        // These keys would change the text: deleting, Shift+Insert and Ctrl+V for pasting, Ctrl+X
        // and Ctrl+Z. Typed characters are stopped in IsValidChar.
        if (Key == VK_BACK || Key == VK_DELETE || (Key == VK_INSERT && (ctrlAlone || shiftAlone)) ||
            (ctrlAlone && (Key == 'V' || Key == 'X' || Key == 'Z'))) {
            // Ctrl+Insert copies, as Ctrl+C does.
            if (Key == VK_INSERT && ctrlAlone) CopyToClipboard();
            Key = 0;
            return;
        }
    }
    TZoCustomInplaceControlEdit::KeyDown(Key, Shift);
}

bool TZoCustomSpinEdit::IsValidChar(char Key) {
    // Taken as unsigned, so characters above 127 do not pass as control codes below 32.
    const Byte c = Byte(Key);
    if (!editorEnabled_ && (c == 8 || c >= 32)) return false;
    // Control characters pass, so Enter, Escape and Ctrl+C keep working; Backspace is refused
    // above when the editor is off.
    if (c < 32) return true;
    // Signs are accepted at any place, which lets an exponent such as 1E-5 be typed. Whether the
    // whole text is a number shows only when ReadText parses it.
    if (Key == '+' || Key == '-' || (Key >= '0' && Key <= '9')) return true;
    const AnsiString text = Text();
    if (valueType_ == vtFloat) {
        if (Key == FormatSettings().DecimalSeparator) return text.find(Key) == AnsiString::npos;
        if (Key == 'E' || Key == 'e') return UpperCase(text).find('E') == AnsiString::npos;
    }
    if (valueType_ == vtHex) return (Key >= 'A' && Key <= 'F') || (Key >= 'a' && Key <= 'f');
    return false;
}

bool TZoCustomSpinEdit::AcceptsComposedChar(const WideString& Char) {
    // The range is tested before narrowing to char; otherwise U+0131 could be cut to 0x31 and pass
    // as the digit 1.
    if (Char.size() == 1 && Char[0] >= 32 && Char[0] < 128 && IsValidChar(char(Char[0]))) return true;
    MessageBeep(0);
    return false;
}

void TZoCustomSpinEdit::KeyPress(char& Key) {
    if (!IsValidChar(Key)) {
        // A zeroed key is dropped, and the inherited handling does not see it.
        Key = 0;
        MessageBeep(0);
        return;
    }
    TControlFreeGuard guard(this);
    TZoCustomInplaceControlEdit::KeyPress(Key);
    if (guard.Freed()) return;
    // Enter and Escape reach the form's default and cancel buttons.
    if (Key == 13 || Key == 27) {
        if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_DIALOGKEY, Byte(Key), 0);
        // Enter is used up here, while Escape keeps its code for the caller.
        if (Key == 13) Key = 0;
    }
}

void TZoCustomSpinEdit::KillFocus() {
    TControlFreeGuard guard(this);
    TZoCustomInplaceControlEdit::KillFocus();
    if (guard.Freed()) return;
    const Extended v = GetValue();
    // Typing is not held to the range until now: 250 under a maximum of 100 becomes 100 on
    // leaving. Going through SetValue raises the change event and asks OnChanging.
    if (CheckValue(v) != v) SetValue(CheckValue(v));
}

void TZoCustomSpinEdit::ContextMenuAt(TPoint P) {
    if (editorEnabled_) return TZoCustomInplaceControlEdit::ContextMenuAt(P);
    // Without the editor the menu edits nothing: Copy and Select All at most.
    const bool readOnly = ReadOnly();
    SetReadOnly(true);
    TControlFreeGuard guard(this);
    TZoCustomInplaceControlEdit::ContextMenuAt(P);
    // The former read-only state is put back only if the edit has outlived its menu.
    if (!guard.Freed()) SetReadOnly(readOnly);
}

// ---- The spin button's look -----------------------------------------------------------------------
TBitmap* TZoCustomSpinEdit::UpGlyph() const { return SpinButton() ? SpinButton()->UpGlyph() : nullptr; }
void TZoCustomSpinEdit::SetUpGlyph(TBitmap* b) {
    // With no spin button the setters here do nothing, and the getters answer null, one cell or
    // false.
    if (TZoCustomSpinButton* s = SpinButton()) s->SetUpGlyph(b);
}
TBitmap* TZoCustomSpinEdit::DownGlyph() const { return SpinButton() ? SpinButton()->DownGlyph() : nullptr; }
void TZoCustomSpinEdit::SetDownGlyph(TBitmap* b) {
    if (TZoCustomSpinButton* s = SpinButton()) s->SetDownGlyph(b);
}
// The cell count is kept by the speed button itself, not by the edit, so it belongs to the current
// spin button.
int TZoCustomSpinEdit::UpNumGlyphs() const { return SpinButton() ? SpinButton()->UpButton()->NumGlyphs() : 1; }
void TZoCustomSpinEdit::SetUpNumGlyphs(int n) {
    if (TZoCustomSpinButton* s = SpinButton()) s->UpButton()->SetNumGlyphs(n);
}
int TZoCustomSpinEdit::DownNumGlyphs() const { return SpinButton() ? SpinButton()->DownButton()->NumGlyphs() : 1; }
void TZoCustomSpinEdit::SetDownNumGlyphs(int n) {
    if (TZoCustomSpinButton* s = SpinButton()) s->DownButton()->SetNumGlyphs(n);
}
bool TZoCustomSpinEdit::EnabledSlider() const { return SpinButton() && SpinButton()->EnabledSlider(); }
void TZoCustomSpinEdit::SetEnabledSlider(bool v) {
    if (TZoCustomSpinButton* s = SpinButton()) s->SetEnabledSlider(v);
}
