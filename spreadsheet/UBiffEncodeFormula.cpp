/*
 * Compiles formula text into the postfix tokens stored in a worksheet file. Parse runs a recursive
 * descent: each precedence level calls the next tighter one and appends its operator after the
 * operands, down to Factor, which picks the reader for an operand. The methods share a 1-based
 * Position in the text, the token bytes, extra data for array constants, and a stack of skipped
 * spaces that the matching token pops. CurrentClass carries the operand class that the enclosing
 * function asks for. At the end the tokens are turned back into text as a check, and CopyToPtr
 * delivers them.
 */
#include "spreadsheet/UBiffEncodeFormula.h"

#include <algorithm>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/ScopeExit.h"
#include "spreadsheet/UBiffFormulaParser.h"
#include "spreadsheet/UBiffStrings.h"
#include "spreadsheet/UDreMessages.h"

using namespace BiffFormulaMessages;

namespace {
constexpr Integer MaxFormulaPosition = 1024;  // so 1023 characters at most, "=" included
constexpr std::size_t LongestErrorLength = 7;  // "#DIV/0!", "#VALUE!"

bool IsNumber(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAZ(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAlpha(char16_t c) { return IsAZ(c) || c == u'\\' || c == u'_'; }
// Clearing bit 0x20 turns a lower-case letter into its capital, so both a and A give 1 and Z gives
// 26. Valid only for characters that pass IsAZ.
Integer ATo1(char16_t c) { return (c & ~0x20) - u'A' + 1; }

AnsiString Narrow(const WideString& w) { return cp949::FromWide(w); }

const struct {
    std::u16string_view Text;
    Byte Code;
} ErrorLiterals[] = {
    {_fmErrNull, 0x00}, {_fmErrDiv0, 0x07}, {_fmErrValue, 0x0F}, {_fmErrRef, 0x17},
    {_fmErrName, 0x1D}, {_fmErrNum, 0x24},  {_fmErrNA, 0x2A},
};
}  // namespace

TParseString::TParseString(const WideString& formulaText, TFormulaContext& context, TFmReturnType startClass)
    : FormulaText(formulaText), Context(context), StartClass(startClass) {}

void TParseString::Fail(const char* message) { RaiseWorkbook(message, Narrow(FormulaText)); }

void TParseString::FailChar(char16_t c) {
    RaiseWorkbook(ErrUnexpectedChar, Narrow(WideString(1, c)), Position, Narrow(FormulaText));
}

void TParseString::FailId(const WideString& id) { RaiseWorkbook(ErrUnexpectedId, Narrow(id), Narrow(FormulaText)); }

// At the end of the text c is left unchanged, so it may be used only when the result is true.
bool TParseString::PeekChar(char16_t& c) const {
    if (Position > Integer(FormulaText.size())) return false;
    c = FormulaText[std::size_t(Position - 1)];
    return true;
}

// Looks past spaces without moving Position, so a level can decide whether an operator is its own
// before it consumes anything.
bool TParseString::PeekCharWs(char16_t& c) const {
    for (std::size_t i = std::size_t(Position - 1); i < FormulaText.size(); ++i)
        if (FormulaText[i] != u' ') {
            c = FormulaText[i];
            return true;
        }
    return false;
}

// Position may stand one past the last character, which marks the end; further calls there do
// nothing.
void TParseString::NextChar() {
    if (Position > Integer(FormulaText.size())) return;
    if (++Position > MaxFormulaPosition) Fail(ErrFormulaTooLong);
}

// Pushes one entry even for no spaces, so that each later token finds an entry to pop. At the end
// of the text nothing is pushed. A caller must balance the entry with PopWhiteSpace or
// UndoSkipWhiteSpace.
void TParseString::SkipWhiteSpace() {
    Byte count = 0;
    char16_t c;
    while (PeekChar(c) && c == u' ') {
        NextChar();
        // The count goes into one byte of the token, so longer runs are recorded as 255.
        if (count < 255) ++count;
    }
    if (PeekChar(c)) WhiteSpace.push_back({count, Byte(c == u'(' ? 2 : c == u')' ? 4 : 0)});
}

// The spaces skipped are read again by whatever comes next, so nothing is emitted for them.
void TParseString::UndoSkipWhiteSpace(Integer position) {
    if (WhiteSpace.empty()) RaiseWorkbook(ErrWhiteSpaceStackEmpty);
    WhiteSpace.pop_back();
    // Goes back over the spaces and over whatever was read after them.
    Position = position;
}

void TParseString::PopWhiteSpace() {
    if (WhiteSpace.empty()) RaiseWorkbook(ErrWhiteSpaceStackEmpty);
    const TWhiteSpace ws = WhiteSpace.back();
    WhiteSpace.pop_back();
    // Two spaces before the 1 in "=  1" give 19 40 00 02, followed by the number token. A count of
    // 0 emits nothing.
    if (ws.Count != 0) TokenData.insert(TokenData.end(), {0x19, 0x40, ws.Kind, ws.Count});
}

// popWhiteSpace is false for a token whose spaces were skipped without an entry on the stack.
void TParseString::AddParsed(std::initializer_list<Byte> bytes, bool popWhiteSpace) {
    if (popWhiteSpace) PopWhiteSpace();
    TokenData.insert(TokenData.end(), bytes);
}

void TParseString::AddParsed(const std::vector<Byte>& bytes, bool popWhiteSpace) {
    if (popWhiteSpace) PopWhiteSpace();
    TokenData.insert(TokenData.end(), bytes.begin(), bytes.end());
}

// All state is reset, so the call can be repeated.
void TParseString::Parse() {
    TokenData.clear();
    ExtraData.clear();
    WhiteSpace.clear();
    Position = 1;
    CurrentClass = StartClass;
    FunctionDepth = 0;
    char16_t c;
    if (!PeekChar(c) || c != _fmStartFormula[0]) Fail(ErrFormulaStart);
    NextChar();
    Expression();
    // Expression stops at the first character it cannot use; anything left over is an error, a
    // trailing space included.
    if (PeekChar(c)) FailChar(c);
    // Every pushed entry must have been popped by its token; one left over means the parser's own
    // bookkeeping failed.
    if (!WhiteSpace.empty()) RaiseWorkbook(BiffMessages::ErrInternal);
    if (TokenData.size() > 0xFFFF) Fail(ErrFormulaTooLong);
    std::vector<Byte> check(static_cast<std::size_t>(TotalSize()));
    CopyToPtr(check, 0);
    try {
        // The text produced is discarded; the call serves to prove that the tokens can be read
        // back, and a failure there is reported as an invalid formula.
        RPNToString(check, 2, Context, true);
    } catch (const Exception&) {
        Fail(ErrFormulaInvalid);
    }
}

// The leading word counts the tokens only; the extra data follows without being included in it.
// The buffer must have room for 2 bytes plus both parts.
void TParseString::CopyToPtr(std::vector<Byte>& buffer, std::size_t offset) const {
    SetWord(buffer, offset, Word(TokenData.size()));
    if (buffer.size() - offset - 2 < TokenData.size() + ExtraData.size()) RaiseWorkbook(BiffMessages::ErrInternal);
    const auto at = std::copy(TokenData.begin(), TokenData.end(), buffer.begin() + std::ptrdiff_t(offset + 2));
    std::copy(ExtraData.begin(), ExtraData.end(), at);
}

// ---- Precedence levels ------------------------------------------------------------------

void TParseString::Expression() { ComTerm(); }

// Comparisons bind loosest. For "=1+2*3" the levels below emit 1, 2, 3, then 05 for the product
// and 03 for the sum, so the tighter operator comes first.
void TParseString::ComTerm() {
    AndTerm();
    char16_t c;
    while (PeekCharWs(c) && (c == u'=' || c == u'<' || c == u'>')) {
        SkipWhiteSpace();
        NextChar();
        Byte op = c == u'=' ? 0x0B : c == u'<' ? 0x09 : 0x0D;
        char16_t d;
        // The second character must follow directly: "<=" is one operator, while in "< =" the "="
        // is left for the operand and fails there.
        if (c != u'=' && PeekChar(d)) {
            if (c == u'<' && d == u'=') op = 0x0A;
            else if (c == u'<' && d == u'>') op = 0x0E;
            else if (c == u'>' && d == u'=') op = 0x0C;
            // The second character is consumed only if it completed a pair; otherwise it starts
            // the next operand.
            if (op == 0x0A || op == 0x0E || op == 0x0C) NextChar();
        }
        AndTerm();
        AddParsed({op});
    }
}

// A left-associative level: operands of the next level joined by the level's operators.
void TParseString::BinaryLevel(void (TParseString::*next)(), std::initializer_list<std::pair<char16_t, Byte>> ops) {
    (this->*next)();
    char16_t c;
    while (PeekCharWs(c)) {
        const auto op = std::find_if(ops.begin(), ops.end(), [c](const auto& o) { return o.first == c; });
        // An operator of another level is left unread for the caller, with no entry pushed for its
        // spaces.
        if (op == ops.end()) return;
        SkipWhiteSpace();
        NextChar();
        (this->*next)();
        // Emitting before the next round groups to the left: "5-2-1" becomes 5, 2, minus, 1,
        // minus.
        AddParsed({op->second});
    }
}

void TParseString::AndTerm() { BinaryLevel(&TParseString::AddTerm, {{u'&', 0x08}}); }
void TParseString::AddTerm() { BinaryLevel(&TParseString::MulTerm, {{u'+', 0x03}, {u'-', 0x04}}); }
void TParseString::MulTerm() { BinaryLevel(&TParseString::ExpTerm, {{u'*', 0x05}, {u'/', 0x06}}); }
// Powers group to the left as well, so 2^3^2 is (2^3)^2.
void TParseString::ExpTerm() { BinaryLevel(&TParseString::PerTerm, {{u'^', 0x07}}); }

void TParseString::PerTerm() {
    NegTerm();
    char16_t c;
    while (PeekCharWs(c) && c == u'%') {
        SkipWhiteSpace();
        NextChar();
        // The sign stands after its operand and can be emitted at once; "5%%" gives the token
        // twice.
        AddParsed({0x14});
    }
}

// A leading minus binds tighter than "%" and "^": "-2^2" emits 2, 13, 2, 07, which is (-2)^2.
void TParseString::NegTerm() {
    int minus = 0;
    char16_t c;
    while (PeekCharWs(c) && c == u'-') {
        SkipWhiteSpace();
        NextChar();
        ++minus;
    }
    RefTerm();
    // Each token pops the spaces of one minus, the innermost first, after the operand has popped
    // its own.
    for (int i = 0; i < minus; ++i) AddParsed({0x13});
}

// Plain areas such as A1:B2 are taken whole by GetReference. This level serves a ":" between other
// operands, as in (A1):(B2).
void TParseString::RefTerm() {
    Factor();
    char16_t c;
    if (PeekCharWs(c) && c == u':') {
        SkipWhiteSpace();
        NextChar();
        Factor();
        AddParsed({0x11});
    }
}

// Chooses by the first character after any spaces but leaves the spaces in place, because the
// chosen reader has to push them for its own token.
void TParseString::Factor() {
    char16_t c;
    if (!PeekCharWs(c)) Fail(ErrUnexpectedEof);
    if (c > 255) {
        while (PeekChar(c) && c == u' ') NextChar();
        FailChar(c);
    }
    if (IsNumber(c)) {
        if (!GetReference()) GetNumber();  // 1:3 are whole rows
    } else if (c == u'(') {
        SkipWhiteSpace();
        NextChar();
        Expression();
        if (!PeekCharWs(c) || c != u')') Fail(ErrMissingParen);
        // The spaces before ")" now lie on top of those before "(", which is why two pops follow
        // in that order.
        SkipWhiteSpace();
        NextChar();
        PopWhiteSpace();       // before ")"
        AddParsed({0x15});     // and before "("
    } else if (c == u'"') {
        GetString();
    } else if (c == u'{') {
        GetArray();
    } else if (c == u'#') {
        GetError();
    } else if (GetReference()) {
    } else if (IsAlpha(c)) {
        // Reached only after GetReference found no reference, so a word shaped like a cell is not
        // looked up as a name.
        GetAlpha();
    } else if (c == u'\'') {
        GetQuotedRef3d();
    }
    // anything else is left for the caller to report
}

// ---- Operands ---------------------------------------------------------------------------

void TParseString::GetNumber() {
    SkipWhiteSpace();
    const double value = FmStrToFloat(NumberText());
    // Whole numbers up to 65535 take the 3-byte token: 300 gives 1E 2C 01. The range is tested
    // before the conversion to Word, since converting a double outside it is undefined. 1.5 and
    // 65536 take the 9-byte form.
    if (value >= 0 && value <= 65535 && value == double(Word(value))) {
        const Word w = Word(value);
        AddParsed({0x1E, Byte(w), Byte(w >> 8)});
    } else {
        // Filling with 0x1F sets the token byte; the eight bytes after it are overwritten by the
        // value.
        std::vector<Byte> token(9, 0x1F);
        le::StoreDouble(token.data() + 1, value);
        AddParsed(token);
    }
}

// Digits and "." in any mix, then an optional exponent.
WideString TParseString::NumberText() {
    WideString text;
    char16_t c;
    // No syntax check is made here: "1.2.3" is collected whole and left to FmStrToFloat.
    while (PeekChar(c) && (IsNumber(c) || c == u'.')) {
        text += c;
        NextChar();
    }
    if (PeekChar(c) && (c == u'e' || c == u'E')) {
        text += c;
        NextChar();
        if (PeekChar(c) && (c == u'+' || c == u'-')) {
            text += c;
            NextChar();
        }
        while (PeekChar(c) && IsNumber(c)) {
            text += c;
            NextChar();
        }
    }
    return text;
}

// The text between the quote at the position and the next lone one; two quotes in a row
// stand for one.
WideString TParseString::GetQuoted(char16_t quote) {
    // Position must stand on the opening quote. It ends after the closing one, so "a""b" returns
    // a"b.
    NextChar();
    WideString text;
    for (;;) {
        char16_t c;
        if (!PeekChar(c)) Fail(ErrUnterminatedString);
        NextChar();
        if (c == quote) {
            char16_t d;
            // A lone quote, or one at the very end of the text, closes the string.
            if (!PeekChar(d) || d != quote) return text;
            NextChar();
        }
        text += c;
    }
}

void TParseString::GetString() {
    SkipWhiteSpace();
    char16_t c;
    if (!PeekChar(c) || c != u'"') RaiseWorkbook(ErrNotAString);
    const WideString text = GetQuoted(c);
    std::vector<Byte> token{0x17};
    const std::vector<Byte> s = TBiffString(1, false, text).Bytes();
    token.insert(token.end(), s.begin(), s.end());
    AddParsed(token);
}

void TParseString::GetError() {
    SkipWhiteSpace();
    AddParsed({0x1C, ErrorCode()});
}

// The code of the error literal at the position, read a character at a time.
Byte TParseString::ErrorCode() {
    WideString text;
    char16_t c;
    for (;;) {
        if (!PeekChar(c)) FailId(text);
        text += AsciiUpper(c);
        NextChar();
        // Compared after every character, so reading stops right behind the literal and "#N/A+1"
        // can go on with the "+". A literal that began another one would hide the longer one.
        for (const auto& e : ErrorLiterals)
            if (text == e.Text) return e.Code;
        if (text.size() > LongestErrorLength) FailId(text);
    }
}

// {1,2;3,4}: columns split by ",", rows by ";", every row as long as the first. The values
// go into the extra data after the tokens: columns - 1 (8 bits), rows - 1 (16 bits), then
// each value as a type byte and 8 bytes, or a string with its 16-bit count.
void TParseString::GetArray() {
    SkipWhiteSpace();
    NextChar();  // "{"
    // The sizes are known only at the end, so 3 bytes are reserved and filled later. An offset is
    // kept because inserting values may move the buffer, and earlier arrays may already stand
    // before it.
    const std::size_t header = ExtraData.size();
    ExtraData.insert(ExtraData.end(), {0, 0, 0});
    Integer cols = 0, rows = 1, col = 0;
    auto skipSpaces = [this] {
        char16_t s;
        while (PeekChar(s) && s == u' ') NextChar();
    };
    for (;;) {
        skipSpaces();
        GetArrayValue();
        ++col;
        skipSpaces();
        char16_t c;
        if (!PeekChar(c)) Fail(ErrUnexpectedEof);
        if (c != u',' && c != u';' && c != _fmCloseArray[0]) FailChar(c);
        NextChar();
        if (c == u',') continue;
        // The first row fixes the width. In {1,2;3,4} the ";" sets cols to 2, and the "}" finds
        // col at 2 again; the header becomes 1, 1, 0.
        if (rows == 1) cols = col;
        else if (col != cols) Fail(ErrArrayRows);
        if (c == _fmCloseArray[0]) break;
        ++rows;
        col = 0;
    }
    // Sizes are stored less one, so 256 columns just fit a byte and 65536 rows just fit a word.
    if (cols > 256) RaiseWorkbook(BiffMessages::ErrTooManyEntries, cols, 256);
    if (rows > 65536) RaiseWorkbook(BiffMessages::ErrTooManyEntries, rows, 65536);
    ExtraData[header] = Byte(cols - 1);
    ExtraData[header + 1] = Byte(rows - 1);
    ExtraData[header + 2] = Byte((rows - 1) >> 8);
    // The seven bytes after the token id are zero; the values are found in the extra data, where
    // arrays stand in the order of their tokens.
    AddParsed({ClassedToken(0x20, fmArray), 0, 0, 0, 0, 0, 0, 0});
}

// One value of an array constant: a number (with its sign), a string, TRUE, FALSE or an
// error literal.
void TParseString::GetArrayValue() {
    char16_t c;
    if (!PeekChar(c)) Fail(ErrUnexpectedEof);
    // Numbers, errors and logical values fill nine bytes, with zeros as padding; only a string
    // replaces this with its own length.
    std::vector<Byte> value(9, 0);
    if (c == u'"') {
        value = {0x02};
        const std::vector<Byte> s = TBiffString(2, false, GetQuoted(c)).Bytes();
        value.insert(value.end(), s.begin(), s.end());
    } else if (c == u'#') {
        value[0] = 0x10;
        value[1] = ErrorCode();
    } else if (IsNumber(c) || c == u'-' || c == u'.') {
        WideString sign;
        if (c == u'-') {
            sign = c;
            NextChar();
            // An array holds constants, not expressions, so a minus must be followed at once by a
            // digit or a point.
            if (!PeekChar(c) || !(IsNumber(c) || c == u'.')) FailChar(u'-');
        }
        value[0] = 0x01;
        le::StoreDouble(value.data() + 1, FmStrToFloat(sign + NumberText()));
    } else if (IsAZ(c)) {
        WideString id;
        while (PeekChar(c) && IsAZ(c)) {
            id += AsciiUpper(c);
            NextChar();
        }
        if (id != _fmTrue && id != _fmFalse) FailId(id);
        value[0] = 0x04;
        value[1] = id == _fmTrue ? 1 : 0;
    } else {
        FailChar(c);
    }
    ExtraData.insert(ExtraData.end(), value.begin(), value.end());
}

// Takes as much of "$", one or two letters, "$" and digits as is there and raises no syntax error
// itself. The caller judges the result and rewinds if it does not fit.
TParseString::TOneRef TParseString::GetOneReference() {
    TOneRef r;
    char16_t c;
    // In "$3" this first "$" is booked as the column's, although it belongs to the row; row areas
    // therefore look at Dollars instead of RowAbs.
    if (PeekChar(c) && c == u'$') {
        r.ColAbs = true;
        ++r.Dollars;
        NextChar();
    }
    if (PeekChar(c) && IsAZ(c)) {
        r.Col = ATo1(c);
        NextChar();
        if (PeekChar(c) && IsAZ(c)) {
            // Letters count in base 26 starting at 1: AB is 1 * 26 + 2 = 28, and IV is 256.
            r.Col = r.Col * 26 + ATo1(c);
            NextChar();
        }
    }
    if (PeekChar(c) && c == u'$') {
        r.RowAbs = true;
        ++r.Dollars;
        NextChar();
    }
    // Reading stops once the row is past 65536, so Row cannot overflow: "6553612" stops at 655361,
    // which IsCell refuses.
    while (PeekChar(c) && IsNumber(c) && r.Row <= 65536) {
        r.Row = r.Row * 10 + (c - u'0');
        r.HasDigits = true;
        NextChar();
    }
    return r;
}

bool TParseString::IsCell(const TOneRef& r) { return r.Row >= 1 && r.Row <= 65536 && r.Col >= 1 && r.Col <= 256; }

// The column is stored from 0, and the two top bits mark relative parts: B3 gives 0xC001, $B$3
// gives 0x0001.
Word TParseString::ColField(Integer col, bool colAbs, bool rowAbs) {
    return Word((col - 1) | (colAbs ? 0 : 0x4000) | (rowAbs ? 0 : 0x8000));
}

// Either emits a token and returns true, or restores Position and the space stack and returns
// false, so another reader can try the same text. A non-blank character must lie ahead, or
// SkipWhiteSpace pushes no entry for the undo to take.
bool TParseString::GetReference() {
    const Integer start = Position;
    SkipWhiteSpace();
    const TOneRef a = GetOneReference();
    char16_t c;
    if (IsCell(a)) {
        if (PeekChar(c) && c == u':') {
            NextChar();
            const TOneRef b = GetOneReference();
            // After a valid cell, ":" commits to an area, so a bad second corner raises instead of
            // undoing.
            if (!IsCell(b)) FailChar(u':');
            const Word r1 = Word(a.Row - 1), r2 = Word(b.Row - 1);
            const Word c1 = ColField(a.Col, a.ColAbs, a.RowAbs), c2 = ColField(b.Col, b.ColAbs, b.RowAbs);
            AddParsed({ClassedToken(0x25, CurrentClass), Byte(r1), Byte(r1 >> 8), Byte(r2), Byte(r2 >> 8),
                       Byte(c1), Byte(c1 >> 8), Byte(c2), Byte(c2 >> 8)});
        } else {
            const Word r = Word(a.Row - 1), f = ColField(a.Col, a.ColAbs, a.RowAbs);
            AddParsed({ClassedToken(0x24, CurrentClass), Byte(r), Byte(r >> 8), Byte(f), Byte(f >> 8)});
        }
        return true;
    }
    // Whole columns (A:C) and whole rows ($1:$3), as the printer writes them: areas that
    // reach the last row or the last column. Rows stay absolute in a column area and
    // columns in a row area, so that copying the formula cannot cut the area short.
    auto columns = [](const TOneRef& r) { return r.Col >= 1 && r.Col <= 256 && !r.HasDigits && !r.RowAbs; };
    auto rows = [](const TOneRef& r) {
        return r.Col == 0 && r.HasDigits && r.Row >= 1 && r.Row <= 65536 && r.Dollars <= 1;
    };
    if ((columns(a) || rows(a)) && PeekChar(c) && c == u':') {
        NextChar();
        const TOneRef b = GetOneReference();
        // "A:B!C1" starts like a column area but names sheets. The "!" makes this fall through to
        // the undo, and GetAlpha then reads "A:B" as a sheet range.
        const bool more = PeekChar(c) && (IsAlpha(c) || IsNumber(c) || c == u'.' || c == u':' || c == u'!');
        if (!more && columns(a) && columns(b)) {
            // A:C gives rows 0 to 0xFFFF with column fields 0x4000 and 0x4002: relative columns,
            // absolute rows.
            const Word c1 = ColField(a.Col, a.ColAbs, true), c2 = ColField(b.Col, b.ColAbs, true);
            AddParsed({ClassedToken(0x25, CurrentClass), 0, 0, 0xFF, 0xFF, Byte(c1), Byte(c1 >> 8), Byte(c2),
                       Byte(c2 >> 8)});
            return true;
        }
        if (!more && rows(a) && rows(b)) {
            const Word r1 = Word(a.Row - 1), r2 = Word(b.Row - 1);
            // 1:3 gives 0x8000 and 0x80FF, $1:$3 gives 0x0000 and 0x00FF; the column bit 0x4000
            // stays clear, so columns are absolute.
            const Word c1 = (a.Dollars ? 0 : 0x8000), c2 = Word(0xFF | (b.Dollars ? 0 : 0x8000));
            AddParsed({ClassedToken(0x25, CurrentClass), Byte(r1), Byte(r1 >> 8), Byte(r2), Byte(r2 >> 8),
                       Byte(c1), Byte(c1 >> 8), Byte(c2), Byte(c2 >> 8)});
            return true;
        }
    }
    UndoSkipWhiteSpace(start);
    return false;
}

// The character right after the word decides: "(" makes it a function and "!" a sheet, even for
// TRUE. Only then are the logical values tried, and last the defined names, where index 0 means
// not found.
void TParseString::GetAlpha() {
    SkipWhiteSpace();
    WideString id;
    char16_t c;
    while (PeekChar(c) && (IsAlpha(c) || IsNumber(c) || c == u'.' || c == u':')) {
        id += AsciiUpper(c);
        NextChar();
    }
    if (PeekChar(c) && c == u'(') return GetFormula(id);
    if (PeekChar(c) && c == u'!') return GetRef3d(id);
    if (id == _fmTrue || id == _fmFalse) return AddParsed({0x1D, Byte(id == _fmTrue ? 1 : 0)});
    if (const Word name = Context.FindName(id))
        return AddParsed({ClassedToken(0x23, CurrentClass), Byte(name), Byte(name >> 8), 0, 0});
    FailId(id);
}

void TParseString::GetFormula(const WideString& name) {
    Integer index = -1;
    for (Integer i = 0; i <= MaxFunctionIndex && index < 0; ++i)
        if (FuncNameArray[i].Name == name) index = i;
    if (index < 0) RaiseWorkbook(ErrFunctionNotFound, Narrow(name), Narrow(FormulaText));
    const TCellFunctionData& f = FuncNameArray[index];
    Integer count = 0;
    {
        // Both scopes end with this block, so the function's own token is emitted with the depth
        // and class of its surroundings.
        TFlagScope<Integer> depth(FunctionDepth, FunctionDepth + 1);
        TFlagScope<TFmReturnType> cls(CurrentClass, f.ParamType);
        auto skipSpaces = [this] {
            char16_t s;
            while (PeekChar(s) && s == u' ') NextChar();
        };
        NextChar();  // "("
        char16_t c;
        if (PeekCharWs(c) && c == u')') {
            skipSpaces();
        } else {
            for (;;) {
                // "F(1,)" has two arguments, the second one empty; "F()" has none, since the test
                // before the loop caught it.
                if (PeekCharWs(c) && (c == u',' || c == u')')) {
                    skipSpaces();
                    AddParsed({0x16}, false);  // an empty argument
                } else {
                    Expression();
                }
                ++count;
                // With mixed parameters the first argument has its own class and the rest take the
                // other one.
                if (count == 1 && f.MixedParams) CurrentClass = f.ParamType == fmRef ? fmValue : fmRef;
                if (!PeekCharWs(c)) Fail(ErrMissingParen);
                skipSpaces();
                if (c == u')') break;
                if (c != u',') FailChar(c);
                NextChar();
            }
        }
        if (!PeekChar(c)) Fail(ErrMissingParen);
        NextChar();  // ")"
    }
    if (f.ArgCount >= 0 && f.ArgCount != count)
        RaiseWorkbook(ErrInvalidNumberOfParams, Narrow(name), f.ArgCount, count);
    if (count > MaxFunctionArgs) RaiseWorkbook(ErrInvalidNumberOfParams, Narrow(name), MaxFunctionArgs, count);
    // The outermost function has its own return class. In SUM(ABS(A1)), ABS is read at depth 1 and
    // takes the class SUM asks of its argument.
    const TFmReturnType cls = FunctionDepth == 0 ? f.ReturnType : CurrentClass;
    // Only functions with a variable number of arguments store the count; for the others the index
    // implies it.
    if (f.ArgCount < 0)
        AddParsed({ClassedToken(0x22, cls), Byte(count), Byte(index), Byte(index >> 8)});
    else
        AddParsed({ClassedToken(0x21, cls), Byte(index), Byte(index >> 8)});
}

void TParseString::GetQuotedRef3d() {
    SkipWhiteSpace();
    char16_t c = 0;
    if (!PeekChar(c) || c != u'\'') FailChar(c);
    // Quotes allow spaces in a sheet name, and unlike in GetAlpha the name is passed on without
    // upper-casing.
    GetRef3d(GetQuoted(c));
}

// Expects Position on the "!" and the spaces before the sheet name already pushed; the token
// emitted at the end pops them.
void TParseString::GetRef3d(const WideString& sheets) {
    char16_t c = 0;
    if (!PeekChar(c) || c != u'!') FailChar(c);
    NextChar();
    const std::size_t colon = sheets.find(u':');
    const WideString first = sheets.substr(0, colon);
    // A single sheet is treated as a range from itself to itself, so both lookups and the token
    // work alike for the two forms.
    const WideString last = colon == WideString::npos ? first : sheets.substr(colon + 1);
    Integer s1 = -1, s2 = -1;
    if (!Context.FindSheet(first, s1)) RaiseWorkbook(ErrInvalidSheet, Narrow(first));
    if (!Context.FindSheet(last, s2)) RaiseWorkbook(ErrInvalidSheet, Narrow(last));
    const Word sheet = Word(Context.AddExternSheet(s1, s2));
    const TOneRef a = GetOneReference();
    // After the "!" only a cell or an area of two cells is accepted; whole columns and rows are
    // refused here.
    if (!IsCell(a)) {
        const std::string id = std::to_string(a.Row) + ", " + std::to_string(a.Col);
        FailId(WideString(id.begin(), id.end()));
    }
    const Word r1 = Word(a.Row - 1), c1 = ColField(a.Col, a.ColAbs, a.RowAbs);
    if (PeekChar(c) && c == u':') {
        NextChar();
        const TOneRef b = GetOneReference();
        if (!IsCell(b)) FailChar(u':');
        const Word r2 = Word(b.Row - 1), c2 = ColField(b.Col, b.ColAbs, b.RowAbs);
        // The fields are the same as in a plain area, with the extern sheet index put before the
        // rows.
        AddParsed({ClassedToken(0x3B, CurrentClass), Byte(sheet), Byte(sheet >> 8), Byte(r1), Byte(r1 >> 8),
                   Byte(r2), Byte(r2 >> 8), Byte(c1), Byte(c1 >> 8), Byte(c2), Byte(c2 >> 8)});
    } else {
        AddParsed({ClassedToken(0x3A, CurrentClass), Byte(sheet), Byte(sheet >> 8), Byte(r1), Byte(r1 >> 8),
                   Byte(c1), Byte(c1 >> 8)});
    }
}
