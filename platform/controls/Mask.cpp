// Edit masks and the masked edit.
#include "platform/controls/Mask.h"

#include <algorithm>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/DateTime.h"

namespace {
// Compiles an edit mask into a list of places, one per displayed byte, and drives a text field
// from that list. A value passes through Format to become the displayed text, and Saved turns that
// text back into the value. Reshape sits between the two and repairs text that may have lost the
// mask's shape. The masked edit keeps the displayed text in its base class and changes it by
// overwriting places, so positions never shift. Two pieces of state link its handlers:
// pendingLead_ carries the first byte of a double-byte character from one key press to the next,
// and reformatting_ tells Change that the edit itself is writing the text.
bool IsLead(char c) { return cp949::IsLeadByte(Byte(c)); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The parts of a mask text: the mask, the save flag and the blank character. A ';' after
// '\' belongs to the mask.
struct TMaskSections {
    AnsiString Mask;
    // These defaults stand when the section is absent or empty.
    bool Save = true;
    char Blank = '_';
};

// Cuts the text at the first two unescaped semicolons. "000\;0;0;*" gives the mask "000\;0", Save
// false and the blank '*'. The backslash stays in the mask, because the engine's constructor
// interprets it later.
TMaskSections SplitMask(const AnsiString& m) {
    std::vector<AnsiString> parts(1);
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (parts.size() == 1 && c == '\\' && i + 1 < m.size()) {
            parts.back() += c;
            parts.back() += m[++i];
            continue;
        }
        // Both bytes of a double-byte character are copied together, so its second byte is never
        // tested as a backslash or separator.
        if (parts.size() == 1 && cp949::CharLength(m, i) == 2) {
            parts.back() += c;
            parts.back() += m[++i];
            continue;
        }
        // Once three sections exist, a further semicolon is ordinary text, so "0;1;;" makes ';'
        // the blank character.
        if (c == ';' && parts.size() < 3) {
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    TMaskSections s;
    s.Mask = parts[0];
    if (parts.size() > 1 && !parts[1].empty()) s.Save = parts[1][0] != '0';
    if (parts.size() > 2 && !parts[2].empty()) s.Blank = parts[2][0];
    return s;
}
}  // namespace

// ---- TEditMaskEngine ----------------------------------------------------------------------
TEditMaskEngine::TEditMaskEngine(const TEditMask& Mask) : mask_(Mask) {
    // With no places the engine reports Empty(), which the edit takes as "not masked". The same
    // happens to a mask made only of directives, such as ">".
    if (Mask.empty()) return;
    TMaskSections sec = SplitMask(Mask);
    saveLiterals_ = sec.Save;
    blank_ = sec.Blank;
    const AnsiString& m = sec.Mask;
    // Holds for the mask places that follow until another directive changes it. Literals keep Case
    // 0 and are never converted.
    int caseMode = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        TPlace p;
        // Cases that end in continue are directives: they skip the push_back below and so take up
        // no position in the displayed text.
        switch (c) {
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 >= m.size()) continue;
            p.Type = mcLiteral;
            p.Ch = m[++i];
            break;
        case '>':
            if (i + 1 < m.size() && m[i + 1] == '<') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = 1;
            }
            continue;
        case '<':
            caseMode = -1;
            continue;
        case '!':
            // Applies to the whole mask wherever it stands, since Format reads the flag only after
            // all places are built.
            reverse_ = true;
            continue;
        case '0': case 'L': case 'A': case 'C':
            p.Type = mcMask;
            p.Ch = c;
            p.Case = caseMode;
            break;
        case '9': case '#': case 'l': case 'a': case 'c':
            p.Type = mcMaskOpt;
            p.Ch = c;
            p.Case = caseMode;
            break;
        case ':':
            p.Type = mcIntlLiteral;
            // The separator is copied when the mask is compiled, so a later change of the format
            // settings does not reach an existing engine.
            p.Ch = FormatSettings().TimeSeparator;
            break;
        case '/':
            p.Type = mcIntlLiteral;
            p.Ch = FormatSettings().DateSeparator;
            break;
        case '_':
            p.Type = mcLiteral;
            p.Ch = ' ';
            break;
        default:
            p.Type = mcLiteral;
            p.Ch = c;
            break;
        }
        places_.push_back(p);
    }
    // A mask of literals only edits nothing; treat it as a mask all the same.
}

bool TEditMaskEngine::IsLiteral(int Pos) const {
    if (Pos < 0 || Pos >= Length()) return false;
    TMaskCharType t = places_[std::size_t(Pos)].Type;
    return t == mcLiteral || t == mcIntlLiteral;
}

char TEditMaskEngine::Literal(int Pos) const {
    return IsLiteral(Pos) ? places_[std::size_t(Pos)].Ch : char(0);
}

bool TEditMaskEngine::IsRequired(int Pos) const {
    return Pos >= 0 && Pos < Length() && places_[std::size_t(Pos)].Type == mcMask;
}

// Judges single bytes only. A lead byte is refused even by 'C', because double-byte characters
// must go through AcceptsDouble, which checks two places at once.
bool TEditMaskEngine::Accepts(int Pos, char Ch) const {
    if (Pos < 0 || Pos >= Length() || IsLiteral(Pos)) return false;
    if (IsLead(Ch) || Byte(Ch) < 0x20 || Byte(Ch) == 0x7F) return false;
    switch (places_[std::size_t(Pos)].Ch) {
    case '0': case '9': return IsAsciiDigit(Ch);
    case '#': return IsAsciiDigit(Ch) || Ch == '+' || Ch == '-';
    case 'L': case 'l': return IsAsciiAlpha(Ch);
    case 'A': case 'a': return IsAsciiAlpha(Ch) || IsAsciiDigit(Ch);
    case 'C': case 'c': return true;
    default: return false;
    }
}

char TEditMaskEngine::Convert(int Pos, char Ch) const {
    if (Pos < 0 || Pos >= Length()) return Ch;
    int c = places_[std::size_t(Pos)].Case;
    if (c > 0) return cp949::UpperAscii(Ch);
    if (c < 0) return cp949::LowerAscii(Ch);
    return Ch;
}

// Both places must take letters, so a character never straddles a literal or a digit place. In
// "LL-LL" position 0 qualifies, but position 1 does not because position 2 is the dash.
bool TEditMaskEngine::AcceptsDouble(int Pos) const {
    auto letterPlace = [this](int p) {
        if (p < 0 || p >= Length() || IsLiteral(p)) return false;
        char m = places_[std::size_t(p)].Ch;
        return m == 'L' || m == 'l' || m == 'A' || m == 'a' || m == 'C' || m == 'c';
    };
    return letterPlace(Pos) && letterPlace(Pos + 1);
}

AnsiString TEditMaskEngine::EmptyText() const {
    AnsiString s;
    s.reserve(places_.size());
    for (const TPlace& p : places_)
        s += (p.Type == mcLiteral || p.Type == mcIntlLiteral) ? p.Ch : blank_;
    return s;
}

// A space counts as unfilled even where 'C' accepts it, so a space typed into a required place
// still leaves that place missing.
bool TEditMaskEngine::Filled(const AnsiString& Display, int Pos) const {
    if (Pos < 0 || Pos >= int(Display.size()) || IsLiteral(Pos)) return false;
    char c = Display[std::size_t(Pos)];
    return c != blank_ && c != ' ';
}

// Walks value and mask together, starting from the empty display so that untouched places stay
// blank. With "000-0000", both "5551234" and "555-1234" give "555-1234".
AnsiString TEditMaskEngine::Format(const AnsiString& Value) const {
    AnsiString out = EmptyText();
    const int n = Length();
    const int len = int(Value.size());
    if (!reverse_) {
        int i = 0;
        for (int p = 0; p < n && i < len;) {
            if (IsLiteral(p)) {
                // A literal in the value is optional: it is consumed if it matches, otherwise the
                // same character is tried on the next place.
                if (Value[std::size_t(i)] == Literal(p)) ++i;
                ++p;
                continue;
            }
            char c = Value[std::size_t(i)];
            if (IsLead(c)) {
                if (i + 1 < len && AcceptsDouble(p)) {
                    out[std::size_t(p)] = c;
                    out[std::size_t(p) + 1] = Value[std::size_t(i) + 1];
                    p += 2;
                } else {
                    ++p;  // a character the place cannot hold leaves it blank, never half
                }
                i += 2;
                continue;
            }
            // A refused character still uses up its place, so later characters keep their
            // positions: "5a5" in "000" gives "5_5".
            if (c != ' ' && Accepts(p, c)) out[std::size_t(p)] = Convert(p, c);
            ++p;
            ++i;
        }
        return out;
    }
    // Right to left: the value's last character lands in the mask's last place.
    int i = len - 1;
    // With "!999" the value "12" fills positions 2 and 1 and gives "_12".
    for (int p = n - 1; p >= 0 && i >= 0;) {
        if (IsLiteral(p)) {
            if (Value[std::size_t(i)] == Literal(p)) --i;
            --p;
            continue;
        }
        char c = Value[std::size_t(i)];
        // Looking at the previous byte alone is not enough, since a CP949 second byte can have a
        // value that is also a lead byte. CharStart settles where the character really begins.
        bool trail = i > 0 && IsLead(Value[std::size_t(i) - 1]) &&
                     cp949::CharStart(Value, std::size_t(i)) == std::size_t(i) - 1;
        if (trail) {
            if (AcceptsDouble(p - 1)) {
                out[std::size_t(p) - 1] = Value[std::size_t(i) - 1];
                out[std::size_t(p)] = c;
                p -= 2;
            } else {
                --p;
            }
            i -= 2;
            continue;
        }
        if (c != ' ' && Accepts(p, c)) out[std::size_t(p)] = Convert(p, c);
        --p;
        --i;
    }
    return out;
}

// Text of the right length with its literals in place is copied position by position; anything
// else goes to Format. Both paths start from EmptyText, so the result has exactly Length() bytes
// and callers may index it by place.
AnsiString TEditMaskEngine::Reshape(const AnsiString& Text) const {
    const int n = Length();
    bool shaped = int(Text.size()) == n;
    for (int p = 0; p < n && shaped; ++p)
        if (IsLiteral(p) && Text[std::size_t(p)] != Literal(p)) shaped = false;
    if (!shaped) return Format(Text);
    AnsiString out = EmptyText();
    for (int p = 0; p < n;) {
        if (IsLiteral(p)) {
            ++p;
            continue;
        }
        char c = Text[std::size_t(p)];
        if (IsLead(c)) {
            if (p + 1 < n && AcceptsDouble(p)) {
                out[std::size_t(p)] = c;
                out[std::size_t(p) + 1] = Text[std::size_t(p) + 1];
                p += 2;
            } else {
                // Skipping both bytes keeps the rest of the text aligned with its places.
                p += 2;  // blank: both places that held the character
            }
            continue;
        }
        if (c != blank_ && c != ' ' && Accepts(p, c)) out[std::size_t(p)] = Convert(p, c);
        ++p;
    }
    return out;
}

// Inner blanks become spaces so that positions survive a round trip. With "00-00" and literals
// dropped, "1_-34" is saved as "1 34", and Format turns that back into "1_-34". With literals
// kept, "12-__" is saved as "12-".
AnsiString TEditMaskEngine::Saved(const AnsiString& Display) const {
    AnsiString s;
    const int n = Length();
    for (int p = 0; p < n; ++p) {
        if (IsLiteral(p)) {
            if (saveLiterals_) s += Literal(p);
            continue;
        }
        char c = p < int(Display.size()) ? Display[std::size_t(p)] : blank_;
        s += c == blank_ ? ' ' : c;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int TEditMaskEngine::FirstMissing(const AnsiString& Display) const {
    for (int p = 0; p < Length(); ++p)
        if (IsRequired(p) && !Filled(Display, p)) return p;
    return -1;
}

// A negative Pos starts at 0. Callers compare the result with Length() before using it as an
// index.
int TEditMaskEngine::NextEditable(int Pos) const {
    for (int p = std::max(Pos, 0); p < Length(); ++p)
        if (!IsLiteral(p)) return p;
    return Length();
}

// A Pos past the end starts at the last place, and a negative one gives -1 at once.
int TEditMaskEngine::PriorEditable(int Pos) const {
    for (int p = std::min(Pos, Length() - 1); p >= 0; --p)
        if (!IsLiteral(p)) return p;
    return -1;
}

// Formats and then saves, so the mask's save flag decides the result: "5551234" through "000-0000"
// gives "555-1234", but with ";0" added it comes back as "5551234". An empty mask returns the
// value unchanged.
AnsiString FormatMaskText(const TEditMask& EditMask, const AnsiString& Value) {
    TEditMaskEngine e(EditMask);
    if (e.Empty()) return Value;
    return e.Saved(e.Format(Value));
}

bool MaskGetMaskSave(const TEditMask& EditMask) { return TEditMaskEngine(EditMask).SaveLiterals(); }
char MaskGetMaskBlank(const TEditMask& EditMask) { return TEditMaskEngine(EditMask).BlankChar(); }

// ---- TCustomMaskEdit ----------------------------------------------------------------------
TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
TCustomMaskEdit::~TCustomMaskEdit() = default;

void TCustomMaskEdit::SetEditMask(const TEditMask& Value) {
    if (Value == engine_.Mask()) return;
    // Must be read before the engine is replaced, because GetText uses the current mask to strip
    // blanks and literals.
    AnsiString saved = GetText();
    engine_ = TEditMaskEngine(Value);
    pendingLead_ = 0;
    if (IsMasked()) {
        // Change would otherwise treat this write as foreign text and reshape it.
        reformatting_ = true;
        TCustomEdit::SetText(engine_.Format(saved));
        reformatting_ = false;
    } else {
        TCustomEdit::SetText(saved);
    }
}

AnsiString TCustomMaskEdit::EditText() const { return TCustomEdit::GetText(); }

void TCustomMaskEdit::SetEditText(const AnsiString& Value) {
    if (!IsMasked()) {
        TCustomEdit::SetText(Value);
        return;
    }
    AnsiString d = engine_.Reshape(Value);
    if (d == EditText()) return;
    reformatting_ = true;
    TCustomEdit::SetText(d);
    reformatting_ = false;
}

AnsiString TCustomMaskEdit::GetText() const {
    if (!IsMasked()) return TCustomEdit::GetText();
    return engine_.Saved(TCustomEdit::GetText());
}

void TCustomMaskEdit::SetText(const AnsiString& s) {
    if (!IsMasked()) {
        TCustomEdit::SetText(s);
        return;
    }
    AnsiString d = engine_.Format(s);
    // Text that formats to what is already shown is not written again.
    if (d == EditText()) return;
    reformatting_ = true;
    TCustomEdit::SetText(d);
    reformatting_ = false;
}

// With "00-00", "__-__" is complete because nothing was entered, while "1_-__" is not.
bool TCustomMaskEdit::MaskComplete() const {
    if (!IsMasked()) return true;
    AnsiString d = EditText();
    bool any = false;
    for (int p = 0; p < engine_.Length(); ++p) any = any || engine_.Filled(d, p);
    // An edit cleared of everything is empty, not incomplete.
    return !any || engine_.FirstMissing(d) < 0;
}

void TCustomMaskEdit::ValidateEdit() {
    // Past this test FirstMissing cannot return -1, so the cursor gets a real position. It is set
    // before the throw so that the user lands on the gap.
    if (!IsMasked() || !Modified() || MaskComplete()) return;
    SetSelStart(engine_.FirstMissing(EditText()));
    throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
}

// Every edit made by typing or deleting ends here. Modified is set only if the display differs, so
// retyping the same character just moves the cursor.
void TCustomMaskEdit::ShowDisplay(const AnsiString& Display, int Cursor) {
    if (Display != EditText()) {
        reformatting_ = true;
        TCustomEdit::SetText(Display);
        reformatting_ = false;
        SetModified(true);
    }
    SetSelStart(std::clamp(Cursor, 0, int(Display.size())));
}

// Tries three things in turn: stepping over a literal at the cursor, jumping to a later literal,
// and overwriting the next place. Returning false leaves the text and selection as they were.
bool TCustomMaskEdit::MaskTypeChar(char Ch) {
    AnsiString d = engine_.Reshape(EditText());
    const int n = engine_.Length();
    int start = std::clamp(SelStart(), 0, n);
    int len = std::clamp(SelLength(), 0, n - start);
    // A typed literal moves past the literal it names.
    int p = start;
    while (p < n && engine_.IsLiteral(p)) {
        if (engine_.Literal(p) == Ch) {
            // The cursor stops right after the literal, not at the next editable place, so further
            // literals in the same run can be typed too. If nothing editable follows, it goes to
            // the end.
            ShowDisplay(d, engine_.NextEditable(p + 1) < n ? p + 1 : n);
            return true;
        }
        ++p;
    }
    if (p >= n) return false;
    if (!engine_.Accepts(p, Ch)) {
        // A character a place refuses that names a later literal jumps past that literal,
        // leaving the places between blank: "85.5" in " 000.00" is " 85_.5_", not " 855.__".
        for (int q = p + 1; q < n; ++q)
            if (engine_.IsLiteral(q) && engine_.Literal(q) == Ch) {
                ShowDisplay(d, engine_.NextEditable(q + 1) < n ? q + 1 : n);
                return true;
            }
        return false;
    }
    // The selection is blanked only now, after the place accepted the character, so a refused key
    // erases nothing.
    for (int q = start; q < start + len; ++q)
        if (!engine_.IsLiteral(q)) d[std::size_t(q)] = engine_.BlankChar();
    // Overwriting one half of a double-byte character blanks the other half.
    if (p > 0 && IsLead(d[std::size_t(p) - 1]) && cp949::CharStart(d, std::size_t(p)) == std::size_t(p) - 1)
        d[std::size_t(p) - 1] = engine_.BlankChar();
    if (IsLead(d[std::size_t(p)]) && p + 1 < n) d[std::size_t(p) + 1] = engine_.BlankChar();
    d[std::size_t(p)] = engine_.Convert(p, Ch);
    int next = engine_.NextEditable(p + 1);
    ShowDisplay(d, next);
    return true;
}

// With "00-00" showing "12-34", Backspace at 3 skips the dash, blanks position 1 and leaves the
// cursor there: "1_-34". Delete at 2 blanks position 3 and keeps the cursor: "12-_4".
void TCustomMaskEdit::MaskDelete(bool Backward) {
    AnsiString d = engine_.Reshape(EditText());
    const int n = engine_.Length();
    int start = std::clamp(SelStart(), 0, n);
    int len = std::clamp(SelLength(), 0, n - start);
    auto blankChar = [&](int p) {
        // The whole character goes: both bytes of a double-byte one.
        std::size_t s = cp949::CharStart(d, std::size_t(p));
        bool dbl = cp949::CharLength(d, s) == 2;
        d[s] = engine_.BlankChar();
        if (dbl) d[s + 1] = engine_.BlankChar();
        return int(s);
    };
    int cursor = start;
    if (len > 0) {
        for (int q = start; q < start + len; ++q)
            if (!engine_.IsLiteral(q)) d[std::size_t(q)] = engine_.BlankChar();
    } else if (Backward) {
        int p = engine_.PriorEditable(start - 1);
        if (p < 0) return;
        cursor = blankChar(p);
    } else {
        int p = engine_.NextEditable(start);
        if (p >= n) return;
        blankChar(p);
    }
    ShowDisplay(d, cursor);
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handler runs first and may clear Key, which cancels the mask's own handling.
    TCustomEdit::KeyDown(Key, Shift);
    if (!IsMasked() || Key == 0) return;
    // Shift+Delete is left alone, as it is the cut shortcut.
    if (Key == VK_BACK || (Key == VK_DELETE && !Shift.Contains(ssShift))) {
        if (!ReadOnly()) MaskDelete(Key == VK_BACK);
        // Cleared even when read-only or when nothing could be blanked, so the stroke counts as
        // handled.
        Key = 0;
    }
}

void TCustomMaskEdit::KeyPress(char& Key) {
    TCustomEdit::KeyPress(Key);
    if (!IsMasked() || Key == 0) return;
    Byte k = Byte(Key);
    // Copy, cut and paste stay the widget's; the text is put back into shape afterwards.
    if (k == 0x03 || k == 0x16 || k == 0x18) return;
    if (k == '\r' || k == 0x1B || k == '\t') return;
    if (k < 0x20 || k == 0x7F) {
        Key = 0;  // Backspace was handled as a key
        return;
    }
    if (ReadOnly()) {
        pendingLead_ = 0;
        Key = 0;
        return;
    }
    // Tested before IsLead and MaskTypeChar, because a second byte may look like an ASCII letter
    // or another lead byte. Whether or not the pair fits, both bytes are used up here.
    if (pendingLead_) {
        char lead = pendingLead_;
        pendingLead_ = 0;
        AnsiString d = EditText();
        const int n = engine_.Length();
        int start = std::clamp(SelStart(), 0, n);
        int len = std::clamp(SelLength(), 0, n - start);
        int p = engine_.NextEditable(start);
        // This text has not been through Reshape, so its length is checked before indexing.
        // AcceptsDouble also guarantees that p + 1 exists.
        if (int(d.size()) == n && p < n && engine_.AcceptsDouble(p)) {
            for (int q = start; q < start + len; ++q)
                if (!engine_.IsLiteral(q)) d[std::size_t(q)] = engine_.BlankChar();
            d[std::size_t(p)] = lead;
            d[std::size_t(p) + 1] = Key;
            ShowDisplay(d, engine_.NextEditable(p + 2));
        }
        Key = 0;
        return;
    }
    // The lead byte is held back, so half a character is never shown.
    if (IsLead(Key)) {
        pendingLead_ = Key;
        Key = 0;
        return;
    }
    MaskTypeChar(Key);
    Key = 0;
}

void TCustomMaskEdit::Change() {
    if (IsMasked() && !reformatting_) {
        // Text the mask did not type (a paste, an input method): put it back into shape.
        AnsiString d = EditText();
        AnsiString shaped = engine_.Reshape(d);
        if (shaped != d) {
            // Restored after the write, so that reshaping does not alter the flag.
            bool modified = Modified();
            reformatting_ = true;
            TCustomEdit::SetText(shaped);
            reformatting_ = false;
            SetModified(modified);
            return;  // the reshaping reported the change
        }
    }
    TCustomEdit::Change();
}

void TCustomMaskEdit::DoEnter() {
    // A lead byte left from earlier typing must not pair with the first key typed after entry.
    pendingLead_ = 0;
    TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
    pendingLead_ = 0;
    // ValidateEdit may throw, in which case the inherited exit handling does not run.
    if (ValidateOnExit()) ValidateEdit();
    TCustomEdit::DoExit();
}
