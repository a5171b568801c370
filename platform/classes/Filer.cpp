// The component stream's values, and its text form both ways.
#include "platform/classes/Filer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/Utf8.h"

namespace {

// Empty text counts as ASCII, so WriteString stores it as a vaString of length 0.
bool IsAscii(const AnsiString& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Text with bytes that are no CP949 character (a lead byte alone) would come back from
// Unicode as "?": such text keeps its bytes, which the reader hands back unchanged.
bool ClearInUnicode(const AnsiString& s) { return cp949::FromWide(cp949::ToWide(s)) == s; }

// Marked noreturn so that the switch defaults that call it can end a value-returning method
// without a return statement.
[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }

}  // namespace

// ---- TWriter ----------------------------------------------------------------------------
void TWriter::WriteSignature() { stream_->WriteBuffer("TPF0", 4); }

// The length goes into a single byte, hence the limit of 255. The check comes before the length
// byte, so text that is too long adds nothing of its own to the stream, though a tag the caller
// has already written stays there.
void TWriter::WriteStr(const AnsiString& s) {
    if (s.size() > 255) throw EWriteError("Stream write error");
    WriteByte(Byte(s.size()));
    stream_->WriteBuffer(s.data(), Int64(s.size()));
}

// Four bytes, low byte first whatever the machine's own order. No tag is written: this serves both
// as the body of vaInt32 and as the length field of the long string and binary values.
void TWriter::WriteInt32(Integer v) {
    Byte b[4];
    le::Store32(b, Cardinal(v));
    stream_->WriteBuffer(b, 4);
}

// Picks the narrowest tag whose signed range holds the value. 127 takes vaInt8 and one byte, while
// 200 is outside that range and takes vaInt16 with the bytes C8 00. Negative values are cut to
// their low bytes, and ReadInteger restores them by sign extension, so both ends must keep
// treating these widths as signed.
void TWriter::WriteInteger(Int64 v) {
    Byte b[8];
    if (v >= -128 && v <= 127) {
        WriteByte(vaInt8);
        WriteByte(Byte(v));
    } else if (v >= -32768 && v <= 32767) {
        WriteByte(vaInt16);
        le::Store16(b, Word(v));
        stream_->WriteBuffer(b, 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        WriteByte(vaInt32);
        WriteInt32(Integer(v));
    } else {
        WriteByte(vaInt64);
        le::Store64(b, UInt64(v));
        stream_->WriteBuffer(b, 8);
    }
}

// Four words have tags of their own and are stored as one byte with no text. They are matched
// without regard to case, so "TRUE" comes back from ReadIdent as "True". Any other identifier is
// vaIdent plus a short string, which limits it to 255 bytes.
void TWriter::WriteIdent(const AnsiString& ident) {
    if (SameText(ident, "False")) return WriteByte(vaFalse);
    if (SameText(ident, "True")) return WriteByte(vaTrue);
    if (SameText(ident, "nil")) return WriteByte(vaNil);
    if (SameText(ident, "Null")) return WriteByte(vaNull);
    WriteByte(vaIdent);
    WriteStr(ident);
}

void TWriter::WriteString(const AnsiString& s) {
    // UTF-8 is chosen only when the text has a non-ASCII byte and survives the trip to Unicode and
    // back. Pure ASCII and unconvertible bytes both fall through to the raw forms below, where the
    // length alone decides: 255 bytes still fit vaString, 256 need vaLString.
    if (!IsAscii(s) && ClearInUnicode(s)) {
        const std::string u8 = cp949::ToUtf8(s);
        WriteByte(vaUTF8String);
        WriteInt32(Integer(u8.size()));
        stream_->WriteBuffer(u8.data(), Int64(u8.size()));
    } else if (s.size() <= 255) {
        WriteByte(vaString);
        WriteStr(s);
    } else {
        WriteByte(vaLString);
        WriteInt32(Integer(s.size()));
        stream_->WriteBuffer(s.data(), Int64(s.size()));
    }
}

void TWriter::WriteWideString(const WideString& w) {
    WriteByte(vaWString);
    // The length counts UTF-16 units, not bytes. ReadWideString doubles it again before it fetches
    // the data.
    WriteInt32(Integer(w.size()));
    std::string bytes(w.size() * 2, '\0');
    for (std::size_t i = 0; i < w.size(); ++i) le::Store16(&bytes[2 * i], w[i]);
    stream_->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

// ASCII or unconvertible text keeps the byte form. The rest goes through the wide overload, which
// weighs UTF-8 against UTF-16 by size, whereas WriteString takes UTF-8 for convertible non-ASCII
// text without comparing.
void TWriter::WriteTextProperty(const AnsiString& s) {
    if (IsAscii(s) || !ClearInUnicode(s)) return WriteString(s);
    WriteTextProperty(cp949::ToWide(s));
}

void TWriter::WriteTextProperty(const WideString& w) {
    if (std::all_of(w.begin(), w.end(), [](char16_t c) { return c < 0x80; }))
        return WriteString(AnsiString(w.begin(), w.end()));
    const std::string u8 = UTF8Encode(w);
    // UTF-8 must be strictly smaller to win. One Hangul syllable (3 bytes) with two ASCII letters
    // is 5 bytes against 6, so UTF-8 is used; with one letter it is 4 against 4, and the UTF-16
    // form is written.
    if (u8.size() < w.size() * 2) {
        WriteByte(vaUTF8String);
        WriteInt32(Integer(u8.size()));
        stream_->WriteBuffer(u8.data(), Int64(u8.size()));
    } else {
        WriteWideString(w);
    }
}

void TWriter::WriteFloat(double v) {
    Byte b[10];
    DoubleToExtended(v, b);
    WriteByte(vaExtended);
    stream_->WriteBuffer(b, 10);
}

// The names follow one another with no count, and an empty string closes the set. An empty name
// inside the list would therefore end the set early for ReadSet and leave the remaining names to
// be taken for the next data.
void TWriter::WriteSet(const std::vector<AnsiString>& names) {
    WriteByte(vaSet);
    for (const AnsiString& n : names) WriteStr(n);
    WriteStr("");
}

void TWriter::WriteBinary(const void* data, Int64 count) {
    WriteByte(vaBinary);
    WriteInt32(Integer(count));
    stream_->WriteBuffer(data, count);
}

// ---- TReader ----------------------------------------------------------------------------
std::vector<Byte> TReader::ReadBytes(Int64 count) {
    // The length comes from the stream, so it is checked against what the stream still holds
    // before any memory is reserved. A negative or oversized count ends here with a read error,
    // and a count of zero gives an empty vector.
    if (count < 0 || count > BytesLeft()) throw EReadError("Stream read error");
    std::vector<Byte> out;
    // The buffer grows by at most 65536 bytes at a time, each piece filled before the next is
    // added, so memory keeps pace with the data actually read.
    constexpr Int64 kPiece = 1 << 16;
    while (Int64(out.size()) < count) {
        const Int64 n = std::min(kPiece, count - Int64(out.size()));
        const std::size_t at = out.size();
        out.resize(at + std::size_t(n));
        stream_->ReadBuffer(out.data() + at, n);
    }
    return out;
}

Integer TReader::ReadInt32() {
    Byte b[4];
    stream_->ReadBuffer(b, 4);
    return Integer(le::Load32(b));
}

void TReader::ReadSignature() {
    char sig[4];
    // Uses Read and compares the count itself, so that a stream with fewer than four bytes left
    // reports the same format error as a wrong signature.
    if (stream_->Read(sig, 4) != 4 || std::memcmp(sig, "TPF0", 4) != 0)
        throw EReadError("Invalid stream format");
}

AnsiString TReader::ReadStr() {
    Byte n;
    stream_->ReadBuffer(&n, 1);
    AnsiString s(n, '\0');
    stream_->ReadBuffer(s.data(), n);
    return s;
}

TValueType TReader::ReadValue() {
    Byte b;
    stream_->ReadBuffer(&b, 1);
    return TValueType(b);
}

// Peeks by reading the tag and stepping back one byte, so the stream must be seekable. Methods
// that branch on this still have to consume the tag, either with ReadValue or by calling a reader
// that does so itself.
TValueType TReader::NextValue() {
    TValueType v = ReadValue();
    stream_->Seek(-1, soCurrent);
    return v;
}

void TReader::ReadListEnd() {
    if (ReadValue() != vaNull) throw EReadError("Invalid property value");
}

Int64 TReader::ReadInteger() {
    Byte b[8];
    switch (ReadValue()) {
        // The casts through signed char and Smallint extend the sign: the byte FF becomes -1, not
        // 255.
        case vaInt8: stream_->ReadBuffer(b, 1); return Int64(static_cast<signed char>(b[0]));
        case vaInt16: stream_->ReadBuffer(b, 2); return Int64(Smallint(le::Load16(b)));
        case vaInt32: return ReadInt32();
        case vaInt64: stream_->ReadBuffer(b, 8); return Int64(le::Load64(b));
        default: InvalidValue();
    }
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
        case vaTrue: return true;
        case vaFalse: return false;
        default: InvalidValue();
    }
}

// The inverse of WriteIdent: the four one-byte tags turn back into words, so callers see an
// identifier whichever way it was stored.
AnsiString TReader::ReadIdent() {
    switch (ReadValue()) {
        case vaIdent: return ReadStr();
        case vaFalse: return "False";
        case vaTrue: return "True";
        case vaNil: return "nil";
        case vaNull: return "Null";
        default: InvalidValue();
    }
}

// Takes any of the string tags. The two Unicode forms are decoded here, and everything else is
// left unread for ReadString, which converts from CP949 or rejects the tag. The two methods call
// each other, but never for the same tag, so this can't loop.
WideString TReader::ReadWideString() {
    switch (NextValue()) {
        case vaWString: {
            ReadValue();
            const Integer n = ReadInt32();
            if (n < 0) InvalidValue();
            // Widened to 64 bits before doubling, since a count above 1073741823 would overflow a
            // 32-bit product.
            const std::vector<Byte> bytes = ReadBytes(Int64(n) * 2);
            WideString w(std::size_t(n), u'\0');
            for (std::size_t i = 0; i < w.size(); ++i) w[i] = char16_t(le::Load16(&bytes[2 * i]));
            return w;
        }
        case vaUTF8String: {
            ReadValue();
            const std::vector<Byte> bytes = ReadBytes(ReadInt32());
            return UTF8Decode(std::string(bytes.begin(), bytes.end()));
        }
        default: return cp949::ToWide(ReadString());
    }
}

double TReader::ReadFloat() {
    // Integer tags are accepted where a float is wanted. The tag has only been peeked at, so
    // ReadInteger can read it again and reject whatever is not an integer.
    if (NextValue() != vaExtended) return double(ReadInteger());
    ReadValue();
    Byte b[10];
    stream_->ReadBuffer(b, 10);
    return ExtendedToDouble(b);
}

AnsiString TReader::ReadString() {
    switch (NextValue()) {
        case vaString: ReadValue(); return ReadStr();
        case vaLString: {
            ReadValue();
            const std::vector<Byte> bytes = ReadBytes(ReadInt32());
            return AnsiString(bytes.begin(), bytes.end());
        }
        // The tag is still unread at this point, as ReadWideString expects to find it itself.
        case vaWString: return cp949::FromWide(ReadWideString());
        case vaUTF8String: {
            ReadValue();
            const std::vector<Byte> bytes = ReadBytes(ReadInt32());
            return cp949::FromUtf8(std::string(bytes.begin(), bytes.end()));
        }
        default: InvalidValue();
    }
}

std::vector<AnsiString> TReader::ReadSet() {
    if (ReadValue() != vaSet) InvalidValue();
    std::vector<AnsiString> names;
    for (AnsiString n = ReadStr(); !n.empty(); n = ReadStr()) names.push_back(n);
    return names;
}

std::vector<Byte> TReader::ReadBinary() {
    if (ReadValue() != vaBinary) InvalidValue();
    return ReadBytes(ReadInt32());
}

// Moves past one whole value by running the matching reader and dropping the result, so a
// malformed value raises the same errors as a real read. Lists are skipped element by element
// through recursion, because they carry no byte length to jump over.
void TReader::SkipValue() {
    switch (NextValue()) {
        case vaNull: case vaFalse: case vaTrue: case vaNil: ReadValue(); return;
        case vaInt8: case vaInt16: case vaInt32: case vaInt64: ReadInteger(); return;
        case vaExtended: ReadFloat(); return;
        case vaIdent: ReadIdent(); return;
        case vaString: case vaLString: case vaWString: case vaUTF8String: ReadWideString(); return;
        case vaSet: ReadSet(); return;
        case vaBinary: ReadBinary(); return;
        case vaList:
            ReadValue();
            while (!EndOfList()) SkipValue();
            ReadListEnd();
            return;
        default: InvalidValue();
    }
}

// ---- Extended values ------------------------------------------------------------------
void DoubleToExtended(double v, Byte out[10]) {
    std::memset(out, 0, 10);
    // Taken from the sign bit and not from v < 0, so that -0.0 keeps its sign although mantissa
    // and exponent stay zero.
    const bool negative = std::signbit(v);
    UInt64 mantissa = 0;
    int exponent = 0;  // the biased field
    if (std::isnan(v)) {
        mantissa = UInt64(3) << 62;
        exponent = 0x7FFF;
    } else if (std::isinf(v)) {
        mantissa = UInt64(1) << 63;
        exponent = 0x7FFF;
    } else if (v != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1): exact in 64 bits
        // As m is at least 0.5 and below 1, the product lies from 2^63 up to but not including
        // 2^64: it fits UInt64 and its top bit is set, as the format demands of normal numbers.
        // Denormal doubles pass here too, since frexp normalizes them.
        mantissa = UInt64(std::ldexp(m, 64));
        // One is taken from e because frexp scales to [0.5, 1) while the format counts its
        // mantissa from 1 up to 2.
        exponent = e - 1 + 16383;
    }
    le::Store64(out, mantissa);
    le::Store16(out + 8, Word(exponent | (negative ? 0x8000 : 0)));
}

// Reverses DoubleToExtended: the mantissa is treated as an integer, so the exponent loses the bias
// and another 63. For 10.0 that is A000000000000000 hex times 2^(16386 - 16383 - 63), which is 10
// * 2^60 * 2^-60. A mantissa with more than 53 significant bits is rounded to what a double can
// hold.
double ExtendedToDouble(const Byte in[10]) {
    const UInt64 mantissa = le::Load64(in);
    const Word top = le::Load16(in + 8);
    const int exponent = top & 0x7FFF;
    const bool negative = (top & 0x8000) != 0;
    double v;
    // The top exponent means infinity or NaN. The shift drops the explicit leading bit, so
    // infinity is recognized by nothing being left below it.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

// ---- Component records ------------------------------------------------------------------
void WriteComponent(TStream* S, TStreamedComponent* Instance) {
    TWriter w(S);
    w.WriteSignature();
    w.WriteStr(Instance->ClassName());
    w.WriteStr(Instance->Name());
    Instance->WriteProperties(w);
    w.WriteListEnd();
    w.WriteListEnd();
}

void ReadComponent(TStream* S, TStreamedComponent* Instance) {
    TReader r(S);
    r.ReadSignature();
    // The class is compared before any property is read, so a stream for another class leaves the
    // instance untouched.
    if (!SameText(r.ReadStr(), Instance->ClassName())) throw EReadError("Invalid stream format");
    // The stored instance name must be read to reach the properties, but it is not applied to the
    // instance.
    r.ReadStr();
    while (!r.EndOfList()) {
        const AnsiString name = r.ReadStr();
        // ReadProperty must consume exactly the value that follows the name, as the next name is
        // read from wherever it stops. On an unknown name the load ends with an exception, and
        // properties set before it keep their new values.
        if (!Instance->ReadProperty(r, name))
            throw EReadError("Error reading " + Instance->ClassName() + "." + name + ": Property " + name +
                             " does not exist");
    }
    r.ReadListEnd();
    // This form takes no child objects: anything but an immediate end of the second list is a
    // format error.
    if (!r.EndOfList()) throw EReadError("Invalid stream format");
    r.ReadListEnd();
}

// ---- Binary to text ---------------------------------------------------------------------
namespace {

// Counts source units, bytes or UTF-16 units, not printed columns. Sixty-four Hangul syllables in
// wide text print as codes such as #44032 and make a line of 384 characters.
constexpr std::size_t kLineLength = 64;

// Walks the binary stream once by recursive descent and prints as it goes. Each method consumes
// exactly the bytes of its own construct, leaving the reader at the start of the next one. Text
// gathers in text_ and is passed on at line breaks and at the end of each object.
class TBinaryToText {
public:
    TBinaryToText(TStream* in, TStream* out) : r_(in), out_(out) {}
    void Run() {
        r_.ReadSignature();
        Object(0);
    }

private:
    void Put(const AnsiString& s) { text_ += s; }
    // Ends the current line and indents the next by two spaces a level, then flushes, so text_
    // seldom holds more than about a line.
    void NewLine(int level) {
        text_ += "\r\n";
        text_.append(std::size_t(level) * 2, ' ');
        Flush();
    }
    void Flush() {
        out_->WriteBuffer(text_.data(), Int64(text_.size()));
        text_.clear();
    }

    void Object(int level) {
        // Bounds the recursion, so deeply nested input ends in an error instead of using up the
        // call stack.
        if (level > kMaxObjectNesting) throw EReadError("Invalid stream format");
        AnsiString prefix = "object ";
        AnsiString pos;
        // An optional prefix byte has F in its high half and flags in the low half: 1 inherited, 4
        // inline, 2 a position following as an integer. F3, for instance, prints "inherited" and a
        // number in brackets. Without the prefix, the byte is the length of the class name and
        // must stay unread.
        if ((r_.NextValue() & 0xF0) == 0xF0) {
            const Byte flags = Byte(r_.ReadValue()) & 0x0F;
            if (flags & 1) prefix = "inherited ";
            if (flags & 4) prefix = "inline ";
            if (flags & 2) pos = " [" + IntToStr(int(r_.ReadInteger())) + "]";
        }
        const AnsiString cls = r_.ReadStr();
        const AnsiString name = r_.ReadStr();
        text_.append(std::size_t(level) * 2, ' ');
        // The stream holds the class before the name, but the text shows "Name: Class". An unnamed
        // object is printed with its class alone.
        Put(prefix + (name.empty() ? AnsiString() : name + ": ") + cls + pos);
        while (!r_.EndOfList()) {
            NewLine(level + 1);
            Put(r_.ReadStr() + " = ");
            Value(level + 1);
        }
        r_.ReadValue();
        while (!r_.EndOfList()) {
            // A bare line break and not NewLine, because Object writes its own indentation and
            // would otherwise indent twice.
            Put("\r\n");
            Object(level + 1);
        }
        r_.ReadValue();
        NewLine(level);
        Put("end");
        if (level == 0) Put("\r\n");
        Flush();
    }

    // Prints one value, tag included. The level is that of the line the value starts on, so nested
    // lines go one deeper and the properties of collection items two deeper.
    void Value(int level) {
        switch (r_.NextValue()) {
            case vaList:
                r_.ReadValue();
                Put("(");
                while (!r_.EndOfList()) {
                    NewLine(level + 1);
                    Value(level + 1);
                }
                r_.ReadValue();
                Put(")");
                return;
            case vaInt8: case vaInt16: case vaInt32: case vaInt64:
                Put(IntToStr(r_.ReadInteger()));
                return;
            case vaExtended: Put(FloatToStr(r_.ReadFloat())); return;
            case vaString: case vaLString: ByteString(r_.ReadString(), level); return;
            case vaWString: case vaUTF8String: WideText(r_.ReadWideString(), level); return;
            case vaIdent: case vaFalse: case vaTrue: case vaNil: case vaNull:
                Put(r_.ReadIdent());
                return;
            case vaBinary: Binary(r_.ReadBinary(), level); return;
            case vaSet: {
                const auto names = r_.ReadSet();
                Put("[");
                for (std::size_t i = 0; i < names.size(); ++i) Put((i ? ", " : "") + names[i]);
                Put("]");
                return;
            }
            case vaCollection:
                r_.ReadValue();
                Put("<");
                while (!r_.EndOfList()) {
                    NewLine(level + 1);
                    // An item may carry an integer before its vaList tag, printed as "[n]" ahead
                    // of "item". After that integer the list tag is compulsory.
                    if (r_.NextValue() != vaList) {
                        Put("[" + IntToStr(r_.ReadInteger()) + "]");
                        if (r_.ReadValue() != vaList) InvalidValue();
                    } else {
                        r_.ReadValue();
                    }
                    Put("item");
                    while (!r_.EndOfList()) {
                        NewLine(level + 2);
                        Put(r_.ReadStr() + " = ");
                        Value(level + 2);
                    }
                    r_.ReadValue();
                    NewLine(level + 1);
                    Put("end");
                }
                r_.ReadValue();
                Put(">");
                return;
            default: InvalidValue();
        }
    }

    void Binary(const std::vector<Byte>& b, int level) {
        static const char kHex[] = "0123456789ABCDEF";
        // From 32 bytes on, the hex starts on a line of its own with 32 bytes to a line: 40 bytes
        // give lines of 64 and 16 digits. Shorter data stays between the braces on the property's
        // line.
        const bool multiLine = b.size() >= 32;
        Put("{");
        for (std::size_t i = 0; i < b.size(); i += 32) {
            if (multiLine) NewLine(level + 1);
            for (std::size_t k = i; k < std::min(b.size(), i + 32); ++k) {
                text_ += kHex[b[k] >> 4];
                text_ += kHex[b[k] & 15];
            }
        }
        Put("}");
    }

    // Pieces of at most 64 characters, each a run of quoted text and #codes.
    template <class Piece>
    void Pieces(std::size_t length, int level, const Piece& piece) {
        if (length == 0) return Put("''");
        if (length > kLineLength) NewLine(level + 1);
        for (std::size_t at = 0; at < length;) {
            if (at > 0) {
                Put(" +");
                NewLine(level + 1);
            }
            at = piece(at);
        }
    }
    // Code and Plain share the quoted flag, which tells whether a quote is open, so quotes appear
    // only where the kind of text changes. The text it's is printed as 'it'#39's'; the caller
    // closes a quote still open at the end of its piece.
    static void Code(AnsiString& out, bool& quoted, unsigned code) {
        if (quoted) out += '\'';
        quoted = false;
        out += "#" + IntToStr(int(code));
    }
    static void Plain(AnsiString& out, bool& quoted, const char* p, std::size_t n) {
        if (!quoted) out += '\'';
        quoted = true;
        out.append(p, n);
    }

    void ByteString(const AnsiString& s, int level) {
        Pieces(s.size(), level, [&](std::size_t at) {
            // If the cut at 64 falls on the second byte of a character, the piece ends at 63 and
            // the whole character moves to the next piece. A piece always keeps at least one byte,
            // so Pieces makes progress.
            std::size_t end = std::min(s.size(), at + kLineLength);
            // Never cut between the two bytes of a character.
            if (end < s.size() && end > at + 1 && cp949::CharStart(s, end) != end) --end;
            bool quoted = false;
            for (std::size_t i = at; i < end; ++i) {
                // Unsigned, so that bytes of 0x80 and above don't compare as less than 32. They
                // are printed raw inside the quotes, as CP949 text.
                const auto c = static_cast<unsigned char>(s[i]);
                if (c < 32 || c == '\'')
                    Code(text_, quoted, c);
                else
                    Plain(text_, quoted, &s[i], 1);
            }
            if (quoted) text_ += '\'';
            return end;
        });
    }

    void WideText(const WideString& w, int level) {
        Pieces(w.size(), level, [&](std::size_t at) {
            const std::size_t end = std::min(w.size(), at + kLineLength);
            bool quoted = false;
            for (std::size_t i = at; i < end; ++i) {
                const char16_t c = w[i];
                // Everything outside printable ASCII becomes a #code of one UTF-16 unit, which
                // keeps the output independent of the code page. A surrogate pair gives two codes,
                // and even when they land in different pieces the parser joins them again in
                // order.
                if (c < 32 || c == u'\'' || c > 127) {
                    Code(text_, quoted, c);
                } else {
                    const char ch = char(c);
                    Plain(text_, quoted, &ch, 1);
                }
            }
            if (quoted) text_ += '\'';
            return end;
        });
    }

    TReader r_;
    TStream* out_;
    AnsiString text_;
};

// ---- Text to binary ---------------------------------------------------------------------
enum TToken { tkEof, tkSymbol, tkInteger, tkString, tkChar };

// A recursive descent parser with one token of lookahead. Next fills token_ with value_ or wide_,
// and each parsing method starts on the first token of its construct and leaves the token after it
// as current. Output is written as the text is parsed, so an error can leave part of the binary
// form in the output stream.
class TTextToBinary {
public:
    // Loads the rest of the input from its current position and reads the first token, because
    // Object expects one to be current already.
    TTextToBinary(TStream* in, TStream* out) : w_(out) {
        const Int64 size = in->Size() - in->Position();
        text_ = AnsiString(std::size_t(std::max<Int64>(size, 0)), '\0');
        in->ReadBuffer(text_.data(), Int64(text_.size()));
        Next();
    }
    void Run() {
        w_.WriteSignature();
        Object(0);
    }

private:
    // The line is that of the scanner, which has already read the current token, so a message
    // about an unexpected token names the line where that token stands.
    [[noreturn]] void Error(const AnsiString& what) {
        throw EParserError(what + " on line " + IntToStr(line_));
    }

    void Next() {
        // Compared as unsigned, or else CP949 bytes of 0x80 and above would be negative and be
        // skipped as blanks.
        while (p_ < text_.size() && static_cast<unsigned char>(text_[p_]) <= ' ') {
            if (text_[p_] == '\n') ++line_;
            ++p_;
        }
        // Both are emptied on every call, so a caller that needs the text of a token has to use or
        // copy it before moving on.
        value_.clear();
        wide_.clear();
        if (p_ >= text_.size()) {
            token_ = tkEof;
            return;
        }
        const char c = text_[p_];
        auto alpha = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; };
        auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
        if (alpha(c)) {
            // Dots belong to the symbol, so a qualified property name such as Font.Size arrives as
            // one token.
            while (p_ < text_.size() && (alpha(text_[p_]) || digit(text_[p_]) || text_[p_] == '.'))
                value_ += text_[p_++];
            token_ = tkSymbol;
        } else if (digit(c) || c == '$' || (c == '-' && p_ + 1 < text_.size() && (digit(text_[p_ + 1]) || text_[p_ + 1] == '$'))) {
            // A minus sign reaches this branch only with a digit or $ right behind it, so the
            // index below stays inside the text. Otherwise the sign would be a tkChar.
            if (c == '-') value_ += text_[p_++];
            if (text_[p_] == '$') {
                value_ += text_[p_++];
                while (p_ < text_.size() && isxdigit(static_cast<unsigned char>(text_[p_]))) value_ += text_[p_++];
            } else {
                while (p_ < text_.size() && digit(text_[p_])) value_ += text_[p_++];
            }
            token_ = tkInteger;
        } else if (c == '\'' || c == '#') {
            StringToken();
            token_ = tkString;
        } else {
            value_ = AnsiString(1, c);
            ++p_;
            token_ = tkChar;
        }
    }

    // Quoted runs (code page 949 bytes, '' for a quote) and #codes (UTF-16 units).
    void StringToken() {
        for (;;) {
            if (p_ < text_.size() && text_[p_] == '\'') {
                ++p_;
                AnsiString run;
                for (;;) {
                    if (p_ >= text_.size() || text_[p_] == '\r' || text_[p_] == '\n') Error("Unterminated string");
                    if (text_[p_] == '\'') {
                        if (p_ + 1 < text_.size() && text_[p_ + 1] == '\'') {
                            run += '\'';
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        break;
                    }
                    run += text_[p_++];
                }
                // Converted a whole run at a time, so that both bytes of a CP949 character are
                // seen together.
                wide_ += cp949::ToWide(run);
            } else if (p_ < text_.size() && text_[p_] == '#') {
                ++p_;
                unsigned code = 0;
                const bool hex = p_ < text_.size() && text_[p_] == '$';
                if (hex) ++p_;
                std::size_t digits = 0;
                while (p_ < text_.size() && (hex ? isxdigit(static_cast<unsigned char>(text_[p_])) != 0
                                                 : (text_[p_] >= '0' && text_[p_] <= '9'))) {
                    const char d = text_[p_++];
                    const unsigned v = d <= '9' ? unsigned(d - '0') : unsigned((d | 0x20) - 'a' + 10);
                    code = code * (hex ? 16 : 10) + v;
                    // Checked after every digit, which holds code to 16 bits before the next
                    // multiplication and so rules out wraparound on long digit strings.
                    if (code > 0xFFFF) Error("Invalid character code");
                    ++digits;
                }
                if (digits == 0) Error("Invalid character code");
                wide_ += char16_t(code);
            } else {
                return;
            }
        }
    }

    // Checks without advancing, so value_ is still there for the caller to read afterwards.
    void Expect(TToken t, const char* what) {
        if (token_ != t) Error(AnsiString(what) + " expected");
    }
    bool IsChar(char c) const { return token_ == tkChar && value_[0] == c; }
    bool IsSymbol(const char* s) const { return token_ == tkSymbol && SameText(value_, s); }

    void Object(int level) {
        if (level > kMaxObjectNesting) Error("Objects nested too deeply");
        Byte flags = 0;
        if (IsSymbol("inherited")) flags = 1;
        else if (IsSymbol("inline")) flags = 4;
        else if (!IsSymbol("object")) Error("'object' expected");
        Next();
        Expect(tkSymbol, "Identifier");
        AnsiString name = value_, cls;
        Next();
        // Only the token after the first identifier shows what that identifier was: with a colon
        // it is the name and the class follows, without one it is the class and the name is empty.
        if (IsChar(':')) {
            Next();
            Expect(tkSymbol, "Identifier");
            cls = value_;
            Next();
        } else {
            cls = name;
            name.clear();
        }
        Int64 pos = 0;
        if (IsChar('[')) {
            Next();
            Expect(tkInteger, "Integer");
            pos = IntegerValue();
            Next();
            if (!IsChar(']')) Error("']' expected");
            Next();
            flags |= 2;
        }
        // The prefix must come before the class, so the position is held back until the whole
        // header is parsed. A plain "object" without a position gets no prefix byte at all.
        if (flags != 0) {
            w_.WriteValue(TValueType(0xF0 | flags));
            if (flags & 2) w_.WriteInteger(pos);
        }
        w_.WriteStr(cls);
        w_.WriteStr(name);
        // Properties come first and children after them, as in the binary form. The first object
        // keyword ends the properties, so a property placed after a child fails in the nested
        // Object with "'object' expected".
        while (!IsSymbol("end") && !IsSymbol("object") && !IsSymbol("inherited") && !IsSymbol("inline")) {
            Expect(tkSymbol, "Identifier");
            w_.WritePropName(value_);
            Next();
            if (!IsChar('=')) Error("'=' expected");
            Next();
            Value(level);
        }
        w_.WriteListEnd();
        while (!IsSymbol("end")) Object(level + 1);
        w_.WriteListEnd();
        Next();
    }

    Int64 IntegerValue() {
        const bool neg = !value_.empty() && value_[0] == '-';
        const AnsiString digits = value_.substr(neg ? 1 : 0);
        if (digits.empty() || digits == "$") Error("Invalid integer");
        UInt64 v = 0;
        const bool hex = digits[0] == '$';
        for (std::size_t i = hex ? 1 : 0; i < digits.size(); ++i) {
            const char d = digits[i];
            const unsigned x = d <= '9' ? unsigned(d - '0') : unsigned((d | 0x20) - 'a' + 10);
            // Tests before multiplying whether v * base + x would still fit in 64 bits, since
            // unsigned overflow would otherwise pass silently.
            if (v > (UINT64_MAX - x) / (hex ? 16 : 10)) Error("Integer out of range");
            v = v * (hex ? 16 : 10) + x;
        }
        // Decimal input has to fit the signed range, where 9223372036854775808 is valid only with
        // a minus. Hex may use all 64 bits, so $FFFFFFFFFFFFFFFF yields -1.
        if (!hex && v > UInt64(INT64_MAX) + (neg ? 1 : 0)) Error("Integer out of range");
        // Negated while unsigned, because the magnitude of the lowest Int64 has no positive signed
        // counterpart.
        return neg ? Int64(0 - v) : Int64(v);
    }

    // The level starts at that of the enclosing object and rises with each list or collection, so
    // object and value nesting draw on the same limit.
    void Value(int level) {
        if (token_ == tkInteger) {
            w_.WriteInteger(IntegerValue());
            Next();
        } else if (token_ == tkString) {
            // Copied before Next, which clears wide_. The loop then appends each part that follows
            // a +, and the storage form is chosen once for the joined text.
            WideString w = wide_;
            Next();
            while (IsChar('+')) {
                Next();
                Expect(tkString, "String");
                w += wide_;
                Next();
            }
            StringValue(w);
        } else if (token_ == tkSymbol) {
            w_.WriteIdent(value_);
            Next();
        } else if (IsChar('[')) {
            std::vector<AnsiString> names;
            Next();
            while (!IsChar(']')) {
                Expect(tkSymbol, "Identifier");
                names.push_back(value_);
                Next();
                if (IsChar(',')) Next();
                else if (!IsChar(']')) Error("']' expected");
            }
            Next();
            w_.WriteSet(names);
        } else if (IsChar('(')) {
            if (level > kMaxObjectNesting) Error("Values nested too deeply");
            w_.WriteValue(vaList);
            Next();
            while (!IsChar(')')) {
                if (token_ == tkEof) Error("')' expected");
                Value(level + 1);
            }
            w_.WriteListEnd();
            Next();
        } else if (IsChar('{')) {
            std::vector<Byte> bytes;
            // Holds the high half of a byte until its second digit arrives, or -1 when none is
            // waiting. For "4A", half is 4 and then 4 << 4 | 10 gives 74. Blanks may even separate
            // the two digits, but an odd number of digits is an error.
            int half = -1;
            // Scans characters directly, as Next would split hex data into numbers and symbols. It
            // relies on p_ standing just past the brace, and has to count lines itself.
            for (;; ++p_) {
                if (p_ >= text_.size()) Error("'}' expected");
                const char c = text_[p_];
                if (c == '}') break;
                if (c == '\n') ++line_;
                if (static_cast<unsigned char>(c) <= ' ') continue;
                if (!isxdigit(static_cast<unsigned char>(c))) Error("Invalid binary value");
                const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                if (half < 0) {
                    half = v;
                } else {
                    bytes.push_back(Byte(half << 4 | v));
                    half = -1;
                }
            }
            if (half >= 0) Error("Invalid binary value");
            // Steps over the closing brace, which the scan stopped on, so that Next begins with
            // what follows the value.
            ++p_;
            w_.WriteBinary(bytes.data(), Int64(bytes.size()));
            Next();
        } else if (IsChar('<')) {
            if (level > kMaxObjectNesting) Error("Values nested too deeply");
            w_.WriteValue(vaCollection);
            Next();
            while (!IsChar('>')) {
                if (IsChar('[')) {
                    Next();
                    Expect(tkInteger, "Integer");
                    w_.WriteInteger(IntegerValue());
                    Next();
                    if (!IsChar(']')) Error("']' expected");
                    Next();
                }
                if (!IsSymbol("item")) Error("'item' expected");
                // Each item is stored as a list of name and value pairs with its own end mark, and
                // a further end mark closes the collection.
                w_.WriteValue(vaList);
                Next();
                while (!IsSymbol("end")) {
                    Expect(tkSymbol, "Identifier");
                    w_.WritePropName(value_);
                    Next();
                    if (!IsChar('=')) Error("'=' expected");
                    Next();
                    Value(level + 1);
                }
                w_.WriteListEnd();
                Next();
            }
            w_.WriteListEnd();
            Next();
        } else {
            Error("Invalid property value");
        }
    }

    // The smallest binary form that holds the text.
    void StringValue(const WideString& w) {
        const bool ascii = std::all_of(w.begin(), w.end(), [](char16_t c) { return c < 128; });
        if (ascii) {
            w_.WriteString(AnsiString(w.begin(), w.end()));
            return;
        }
        const std::string u8 = UTF8Encode(w);
        if (u8.size() < w.size() * 2) {
            w_.WriteValue(vaUTF8String);
            Byte b[4];
            le::Store32(b, Cardinal(u8.size()));
            w_.Stream()->WriteBuffer(b, 4);
            w_.Stream()->WriteBuffer(u8.data(), Int64(u8.size()));
        } else {
            w_.WriteWideString(w);
        }
    }

    TWriter w_;
    AnsiString text_;
    std::size_t p_ = 0;
    int line_ = 1;
    TToken token_ = tkEof;
    AnsiString value_;
    WideString wide_;
};

}  // namespace

void ObjectBinaryToText(TStream* Input, TStream* Output) { TBinaryToText(Input, Output).Run(); }

void ObjectTextToBinary(TStream* Input, TStream* Output) { TTextToBinary(Input, Output).Run(); }
