// Field routines and BIFF8 string measuring, all bounded by the body they read.
#include "spreadsheet/BiffMessages.h"

using namespace BiffMessages;

namespace {
// Subtracting after the first test avoids pos + width, which could wrap. With a body of 10 bytes,
// pos 9 and width 2 leave 1 byte and raise; pos 10 with width 0 passes.
void CheckField(const std::vector<Byte>& body, std::size_t pos, std::size_t width) {
    if (pos > body.size() || body.size() - pos < width) RaiseWorkbook(ErrExcelInvalid);
}
}  // namespace

Word GetWord(const std::vector<Byte>& body, std::size_t pos) {
    CheckField(body, pos, 2);
    return le::Load16(body.data() + pos);
}

Cardinal GetCardinal(const std::vector<Byte>& body, std::size_t pos) {
    CheckField(body, pos, 4);
    return le::Load32(body.data() + pos);
}

void SetWord(std::vector<Byte>& body, std::size_t pos, Word value) {
    CheckField(body, pos, 2);
    le::Store16(body.data() + pos, value);
}

void SetCardinal(std::vector<Byte>& body, std::size_t pos, Cardinal value) {
    CheckField(body, pos, 4);
    le::Store32(body.data() + pos, value);
}

void IncCardinal(std::vector<Byte>& body, std::size_t pos, Integer amount) {
    // Arithmetic is modulo 2^32 with no range check: a negative amount works by wrapping, so 10
    // with amount -3 gives 7.
    SetCardinal(body, pos, Cardinal(GetCardinal(body, pos) + Cardinal(amount)));
}

void IncWord(std::vector<Byte>& body, std::size_t pos, Integer amount, Integer maximum) {
    Int64 v = Int64(GetWord(body, pos)) + amount;
    // The sum is tested in 64 bits before anything is stored, so a failure leaves the body
    // unchanged. 65530 plus 10 against a maximum of 65535 raises. The maximum must itself fit the
    // field, or the cast below would cut the value.
    if (v < 0 || v > maximum) RaiseWorkbook(ErrTooManyEntries, v, maximum);
    SetWord(body, pos, Word(v));
}

void IncByte(std::vector<Byte>& body, std::size_t pos, Integer amount, Integer maximum) {
    CheckField(body, pos, 1);
    Int64 v = Int64(body[pos]) + amount;
    if (v < 0 || v > maximum) RaiseWorkbook(ErrTooManyEntries, v, maximum);
    body[pos] = Byte(v);
}

void IncMax(Word& value, Integer amount, Integer maximum) {
    Int64 v = Int64(value) + amount;
    if (v < 0 || v > maximum) RaiseWorkbook(ErrTooManyEntries, v, maximum);
    value = Word(v);
}

// Clamps where IncMax raises: 5 with amount -10 and minimum 0 becomes 0. The maximum is tested
// first.
void IncMaxMin(Word& value, Integer amount, Integer maximum, Integer minimum) {
    Int64 v = Int64(value) + amount;
    if (v > maximum) v = maximum;
    else if (v < minimum) v = minimum;
    value = Word(v);
}

namespace {
struct TStrHeader {
    // Counts characters, not bytes; the low bit of Options decides whether each takes one byte or
    // two.
    Word Count = 0;
    Byte Options = 0;
    Word Runs = 0;
    Cardinal FarEast = 0;
    std::size_t CharsAt = 0;  // body position of the first character
};

// With externalLength the count comes from the caller and pos must already stand on the options
// byte. The optional run count and far-east size precede the characters in that order, so both
// must be consumed to find CharsAt.
TStrHeader ReadStrHeader(bool wordLength, const std::vector<Byte>& body, std::size_t pos,
                         bool externalLength, Word length) {
    TStrHeader h;
    if (externalLength) {
        h.Count = length;
    } else if (wordLength) {
        h.Count = GetWord(body, pos);
        pos += 2;
    } else {
        CheckField(body, pos, 1);
        h.Count = body[pos++];
    }
    CheckField(body, pos, 1);
    h.Options = body[pos++];
    if (h.Options & 8) {
        h.Runs = GetWord(body, pos);
        pos += 2;
    }
    if (h.Options & 4) {
        h.FarEast = GetCardinal(body, pos);
        pos += 4;
    }
    h.CharsAt = pos;
    return h;
}
}  // namespace

// Gives the full size from pos, including any length prefix and the data after the characters. A
// word-length string of 3 wide characters with 2 runs takes 5 + 6 + 8 = 19 bytes. Only the header
// is checked against the body, so the result may reach past its end.
Int64 GetStrLen(bool wordLength, const std::vector<Byte>& body, std::size_t pos,
                bool externalLength, Word length) {
    TStrHeader h = ReadStrHeader(wordLength, body, pos, externalLength, length);
    Int64 chars = Int64(h.Count) * ((h.Options & 1) ? 2 : 1);
    return Int64(h.CharsAt - pos) + chars + 4 * Int64(h.Runs) + Int64(h.FarEast);
}

Int64 GetSimpleString(bool wordLength, const std::vector<Byte>& body, std::size_t pos,
                      bool externalLength, Word length, WideString& text) {
    TStrHeader h = ReadStrHeader(wordLength, body, pos, externalLength, length);
    const bool wide = h.Options & 1;
    // Checked before the text is resized and the unchecked pointer reads begin.
    CheckField(body, h.CharsAt, std::size_t(h.Count) * (wide ? 2 : 1));
    text.resize(h.Count);
    const Byte* p = body.data() + h.CharsAt;
    for (Word i = 0; i < h.Count; ++i) text[i] = wide ? char16_t(le::Load16(p + 2 * i)) : char16_t(p[i]);
    // Returns the whole stored size, not just the part copied into text, so a caller can step to
    // what follows.
    return GetStrLen(wordLength, body, pos, externalLength, length);
}

bool IsWide(const WideString& text) {
    for (char16_t c : text)
        if (c > 255) return true;
    return false;
}

AnsiString WideStringToStringNoCodePage(const WideString& text) {
    AnsiString s(text.size(), '\0');
    // Keeps the low byte only, so U+0141 becomes 0x41; characters up to 255 survive a round trip.
    for (std::size_t i = 0; i < text.size(); ++i) s[i] = char(Byte(text[i]));
    return s;
}

WideString StringToWideStringNoCodePage(const AnsiString& text) {
    WideString w(text.size(), u'\0');
    // The Byte cast stops sign extension where char is signed: 0xE9 must become U+00E9, not
    // U+FFE9.
    for (std::size_t i = 0; i < text.size(); ++i) w[i] = char16_t(Byte(text[i]));
    return w;
}

// Overwrites one byte per character in place, so the body must already be large enough. No length
// or options byte is written.
void CompressBestUnicode(const WideString& text, std::vector<Byte>& body, std::size_t pos) {
    CheckField(body, pos, text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        body[pos + i] = text[i] > 255 ? Byte('?') : Byte(text[i]);
}
