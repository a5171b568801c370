#include "platform/rtl/Cp949.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/rtl/Cp949Tables.h"

namespace cp949 {

namespace {

bool IsTrailByte(unsigned char b) {
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// Lead bytes up to 0xC6 also start the extended syllables, whose trailing bytes include
// ASCII letters; from 0xC7 on only 0xA1-0xFE follow.
bool IsTrailFor(unsigned char lead, unsigned char b) {
    return lead <= 0xC6 ? IsTrailByte(b) : (b >= 0xA1 && b <= 0xFE);
}

bool IsAscii(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

// One converter per direction and thread; iconv_open is too slow to call per string.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in to out. skip(p, left) tells how many input bytes an undecodable sequence
    // at p covers; replacement is written for it.
    template <class Skip>
    std::string Run(const char* in, std::size_t inLen, const std::string& replacement,
                    Skip skip) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(inLen * 2 + 16);
        char* src = const_cast<char*>(in);
        std::size_t srcLeft = inLen;
        std::size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
            std::size_t n = errno == EINVAL ? srcLeft : skip(src, srcLeft);
            if (n == 0 || n > srcLeft) n = srcLeft;
            if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
            std::memcpy(out.data() + used, replacement.data(), replacement.size());
            used += replacement.size();
            src += n;
            srcLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any shift state (none for these encodings, but harmless).
        for (;;) {
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            std::size_t r = iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
            out.resize(out.size() * 2);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

Converter& Cp949ToUtf16() {
    thread_local Converter c("UTF-16LE", "CP949");
    return c;
}
Converter& Utf16ToCp949() {
    thread_local Converter c("CP949", "UTF-16LE");
    return c;
}
Converter& Cp949ToUtf8() {
    thread_local Converter c("UTF-8", "CP949");
    return c;
}
Converter& Utf8ToCp949() {
    thread_local Converter c("CP949", "UTF-8");
    return c;
}

// An undecodable CP949 byte: a lead byte with a proper trail byte is one bad character,
// anything else one byte.
std::size_t SkipCp949(const char* p, std::size_t left) {
    auto b = static_cast<unsigned char>(p[0]);
    if (IsLeadByte(b) && left >= 2 && IsTrailFor(b, static_cast<unsigned char>(p[1]))) return 2;
    return 1;
}

// An unmappable UTF-16LE unit: a surrogate pair counts as one character.
std::size_t SkipUtf16(const char* p, std::size_t left) {
    if (left < 2) return left;
    auto unit = static_cast<unsigned>(static_cast<unsigned char>(p[0])) |
                static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8;
    if (unit >= 0xD800 && unit < 0xDC00 && left >= 4) {
        auto next = static_cast<unsigned>(static_cast<unsigned char>(p[2])) |
                    static_cast<unsigned>(static_cast<unsigned char>(p[3])) << 8;
        if (next >= 0xDC00 && next < 0xE000) return 4;
    }
    return 2;
}

// An undecodable UTF-8 sequence: the lead byte and its continuation bytes.
std::size_t SkipUtf8(const char* p, std::size_t left) {
    std::size_t n = 1;
    while (n < left && n < 4 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// CP949 is stateless: a character converts the same alone as inside any text. So each one
// was converted through iconv alone at build time, into tables (Cp949Tables.h); the mapping
// is iconv's by construction. What is not one plain character each way (bytes that do not
// decode, surrogates, a conversion of unexpected length) is marked unusual, and a text
// holding it goes through iconv whole.
namespace table {
constexpr std::uint32_t Unusual = 1, Known = 1u << 24;

// Known | the UTF-16 unit, or Unusual.
std::uint32_t PairToWide(unsigned char lead, unsigned char trail) {
    const std::uint16_t unit = tables::PairToWide[(lead - 0x81) * 256 + trail];
    return unit ? Known | unit : Unusual;
}
}  // namespace table

}  // namespace

namespace detail {
WideString ToWideIconv(const AnsiString& s) {
    static const std::string kReplacement("\xFD\xFF", 2);  // U+FFFD, little-endian
    std::string bytes = Cp949ToUtf16().Run(s.data(), s.size(), kReplacement, SkipCp949);
    WideString w(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return w;
}

AnsiString FromWideIconv(const WideString& w) {
    std::string bytes(w.size() * 2, '\0');
    for (std::size_t i = 0; i < w.size(); ++i) {
        bytes[2 * i] = static_cast<char>(w[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(w[i] >> 8);
    }
    return Utf16ToCp949().Run(bytes.data(), bytes.size(), "?", SkipUtf16);
}
}  // namespace detail

bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

std::size_t CharLength(const AnsiString& s, std::size_t i) {
    if (i >= s.size()) return 0;
    if (i + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[i])) &&
        IsTrailFor(static_cast<unsigned char>(s[i]), static_cast<unsigned char>(s[i + 1])))
        return 2;
    return 1;
}

WideString ToWide(const AnsiString& s) {
    WideString w;
    if (IsAscii(s.data(), s.size())) {
        w.assign(s.begin(), s.end());
        return w;
    }
    w.resize(s.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            w[n++] = char16_t(b);
            ++i;
            continue;
        }
        const std::uint32_t e = IsLeadByte(b) && i + 1 < s.size()
                                    ? table::PairToWide(b, static_cast<unsigned char>(s[i + 1]))
                                    : table::Unusual;
        if (e == table::Unusual) return detail::ToWideIconv(s);
        w[n++] = char16_t(e & 0xFFFF);
        i += 2;
    }
    w.resize(n);
    return w;
}

AnsiString FromWide(const WideString& w) {
    AnsiString out;
    FromWideInto(w, out);
    return out;
}

namespace {

// The bytes the table gives the unit (0x80 on): one or two, or 0 for a unit that is not one
// plain character, whose text then goes through iconv whole.
inline std::uint16_t TableBytes(char16_t c) {
    const std::uint16_t b = tables::UnitFromWide[c];
    return c >= 0xD800 && c < 0xE000 ? 0 : b;
}

// The size units (unit(i) gives the i-th) into out through the table, else (whole) through
// iconv from the wide text wide() makes. The size is counted first and the bytes written in
// place: a text of the size out holds already (a column's texts mostly are) needs no call
// on the string at all.
template <class Unit, class Wide>
void FromUnitsInto(Unit unit, std::size_t size, AnsiString& out, Wide wide) {
    std::size_t n = size;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = unit(i);
        if (c < 0x80) [[likely]]
            continue;
        const std::uint16_t b = TableBytes(c);
        if (b == 0) {
            out = detail::FromWideIconv(wide());
            return;
        }
        n += b >= 0x100;
    }
    if (out.size() != n) out.resize(n);
    char* p = out.data();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = unit(i);
        if (c < 0x80) [[likely]] {
            *p++ = char(c);
            continue;
        }
        // Every Hangul syllable and most other characters take two bytes.
        const std::uint16_t b = TableBytes(c);
        if (b >= 0x100) *p++ = char(b >> 8);
        *p++ = char(b & 0xFF);
    }
}

}  // namespace

void FromWideInto(const WideString& w, AnsiString& out) {
    const char16_t* units = w.data();
    FromUnitsInto([units](std::size_t i) { return units[i]; }, w.size(), out, [&w]() -> const WideString& { return w; });
}

void FromUtf16LEInto(const unsigned char* bytes, std::size_t count, AnsiString& out) {
    auto unit = [bytes](std::size_t i) {
        std::uint16_t u;
        std::memcpy(&u, bytes + 2 * i, 2);
        if constexpr (std::endian::native == std::endian::big) u = std::uint16_t(u << 8 | u >> 8);
        return char16_t(u);
    };
    FromUnitsInto(unit, count, out, [&] {
        WideString w(count, u'\0');
        for (std::size_t i = 0; i < count; ++i) w[i] = unit(i);
        return w;
    });
}

void FromLatin1Into(const unsigned char* bytes, std::size_t count, AnsiString& out) {
    FromUnitsInto([bytes](std::size_t i) { return char16_t(bytes[i]); }, count, out,
                  [&] { return WideString(bytes, bytes + count); });
}

void AppendToWide(WideString& out, std::string_view s) {
    if (!IsAscii(s.data(), s.size())) {
        out += ToWide(AnsiString(s));
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + s.size());
    char16_t* p = out.data() + at;
    for (std::size_t k = 0; k < s.size(); ++k) p[k] = char16_t(s[k]);
}

std::string ToUtf8(const AnsiString& s) {
    if (IsAscii(s.data(), s.size())) return s;
    return Cp949ToUtf8().Run(s.data(), s.size(), "\xEF\xBF\xBD", SkipCp949);
}

AnsiString FromUtf8(const std::string& u8) {
    if (IsAscii(u8.data(), u8.size())) return u8;
    return Utf8ToCp949().Run(u8.data(), u8.size(), "?", SkipUtf8);
}

AnsiString CutToWidth(const AnsiString& s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    return s.substr(0, CharStart(s, maxBytes));
}

std::size_t CharStart(const AnsiString& s, std::size_t pos) {
    if (pos >= s.size()) return s.size();
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t n = CharLength(s, i);
        if (pos < i + n) return i;
        i += n;
    }
    return s.size();
}

bool IsTrailByteAt(const AnsiString& s, std::size_t i) {
    return i < s.size() && CharStart(s, i) != i;
}

AnsiString Upper(const AnsiString& s) {
    AnsiString r = s;
    for (std::size_t i = 0; i < r.size();) {
        std::size_t n = CharLength(r, i);
        if (n == 1) r[i] = UpperAscii(r[i]);
        i += n;
    }
    return r;
}

AnsiString Lower(const AnsiString& s) {
    AnsiString r = s;
    for (std::size_t i = 0; i < r.size();) {
        std::size_t n = CharLength(r, i);
        if (n == 1) r[i] = LowerAscii(r[i]);
        i += n;
    }
    return r;
}

}  // namespace cp949
