// zv: own unit
// Text routines on CP949 strings. Every scan steps whole characters so that a trailing
// byte that looks like an ASCII letter or delimiter is never taken for one.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "platform/rtl/SysUtils.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

int CompareBytes(const AnsiString& a, const AnsiString& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
        if (d != 0) return d;
    }
    return int(a.size()) - int(b.size());
}

// The C library's Unicode tables, not the process locale: the program never sets one.
locale_t UnicodeCType() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return utf8;
}

bool IsHangulOrIdeograph(char16_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3130 && c <= 0x318F) || (c >= 0x4E00 && c <= 0x9FFF);
}

// A letter's upper-case form, for any script that has letter case (É and é, Ω and ω, Д and
// д, full-width Ａ and ａ alike); a letter whose upper case is not one unit stays itself.
char16_t FoldCase(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
    if (IsHangulOrIdeograph(c) || (c >= 0xD800 && c <= 0xDFFF)) return c;
    if (const locale_t l = UnicodeCType()) {
        const wint_t u = towupper_l(wint_t(c), l);
        if (u <= 0xFFFF && !(u >= 0xD800 && u <= 0xDFFF)) return char16_t(u);
    }
    return c;
}

bool IsLowerLetter(char16_t c) {
    if (c < 0x80) return c >= u'a' && c <= u'z';
    if (IsHangulOrIdeograph(c) || (c >= 0xD800 && c <= 0xDFFF)) return false;
    const locale_t l = UnicodeCType();
    return l && iswlower_l(wint_t(c), l) && FoldCase(c) != c;
}

// One character of UTF-16 text at w[i]: a surrogate pair counts as its code point, so that
// characters beyond the BMP sort after all others, as by code point.
char32_t CodePointAt(const WideString& w, std::size_t i, std::size_t& units) {
    const char32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (char32_t(w[i + 1]) - 0xDC00);
    }
    units = 1;
    return c;
}

// Locale order: characters by code point (Hangul syllables in dictionary order, which the
// code page's extended syllables do not keep), letters without regard to case first;
// with caseSensitive a remaining tie puts the lower-case letter first.
int CompareWideLocale(const WideString& wa, const WideString& wb, bool caseSensitive) {
    std::size_t i = 0;
    while (i < wa.size() && i < wb.size()) {
        std::size_t na, nb;
        const char32_t x = CodePointAt(wa, i, na), y = CodePointAt(wb, i, nb);
        const char32_t fx = x < 0x10000 ? FoldCase(char16_t(x)) : x;
        const char32_t fy = y < 0x10000 ? FoldCase(char16_t(y)) : y;
        if (fx != fy) return fx < fy ? -1 : 1;
        i += na;  // equal code points take as many units
    }
    if (wa.size() != wb.size()) return wa.size() < wb.size() ? -1 : 1;
    if (caseSensitive)
        for (std::size_t k = 0; k < wa.size(); ++k)
            if (wa[k] != wb[k]) return IsLowerLetter(wa[k]) ? -1 : 1;
    return 0;
}

int CompareLocale(const AnsiString& a, const AnsiString& b, bool caseSensitive) {
    WideString wa = cp949::ToWide(a), wb = cp949::ToWide(b);
    if (int r = CompareWideLocale(wa, wb, caseSensitive)) return r;
    // Bytes outside the code page all read as U+FFFD: their own bytes decide, so that two
    // different texts never tie (a sorted list would take one for the other).
    if (a != b && std::find(wa.begin(), wa.end(), u'\uFFFD') != wa.end()) {
        int d = caseSensitive ? CompareBytes(a, b) : CompareBytes(cp949::Upper(a), cp949::Upper(b));
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    return 0;
}

// First match of needle in h at or after byte `from` that starts and ends on a character
// boundary of s; npos when none. h is s or s upper-cased (same boundaries).
std::size_t FindChars(const AnsiString& s, const AnsiString& h, const AnsiString& needle,
                      std::size_t from) {
    if (needle.empty()) return AnsiString::npos;
    std::size_t i = cp949::CharStart(s, from);
    if (i < from) i += cp949::CharLength(s, i);
    while (i + needle.size() <= h.size()) {
        if (h.compare(i, needle.size(), needle) == 0) {
            std::size_t end = i + needle.size(), j = i;
            while (j < end) j += cp949::CharLength(s, j);
            if (j == end) return i;
        }
        i += cp949::CharLength(s, i);
    }
    return AnsiString::npos;
}

}  // namespace

AnsiString Trim(const AnsiString& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

AnsiString TrimLeft(const AnsiString& s) {
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return s.substr(b);
}

AnsiString TrimRight(const AnsiString& s) {
    std::size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return s.substr(0, e);
}

AnsiString UpperCase(const AnsiString& s) { return cp949::Upper(s); }
AnsiString LowerCase(const AnsiString& s) { return cp949::Lower(s); }
AnsiString AnsiUpperCase(const AnsiString& s) { return cp949::Upper(s); }
AnsiString AnsiLowerCase(const AnsiString& s) { return cp949::Lower(s); }

namespace {
// Letters beyond ASCII through the C library's Unicode tables; a surrogate half stays.
WideString WideCase(const WideString& s, bool upper) {
    const locale_t utf8 = UnicodeCType();
    WideString r(s);
    for (char16_t& ch : r) {
        if (ch >= 0xD800 && ch <= 0xDFFF) continue;
        if (ch < 0x80) ch = char16_t(upper ? cp949::UpperAscii(char(ch)) : cp949::LowerAscii(char(ch)));
        else if (utf8) {
            const wint_t u = upper ? towupper_l(wint_t(ch), utf8) : towlower_l(wint_t(ch), utf8);
            if (u <= 0xFFFF) ch = char16_t(u);
        }
    }
    return r;
}
}  // namespace

WideString WideUpperCase(const WideString& s) { return WideCase(s, true); }
WideString WideLowerCase(const WideString& s) { return WideCase(s, false); }

int CompareStr(const AnsiString& a, const AnsiString& b) { return CompareBytes(a, b); }

int CompareText(const AnsiString& a, const AnsiString& b) {
    return CompareBytes(cp949::Upper(a), cp949::Upper(b));
}

bool SameText(const AnsiString& a, const AnsiString& b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return CompareLocale(a, b, true); }
int AnsiCompareText(const AnsiString& a, const AnsiString& b) { return CompareLocale(a, b, false); }
bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }
int WideCompareText(const WideString& a, const WideString& b) { return CompareWideLocale(a, b, false); }

int Pos(const AnsiString& sub, const AnsiString& s) {
    if (sub.empty()) return 0;
    std::size_t p = s.find(sub);
    return p == AnsiString::npos ? 0 : int(p) + 1;
}

int AnsiPos(const AnsiString& sub, const AnsiString& s) {
    std::size_t p = FindChars(s, s, sub, 0);
    return p == AnsiString::npos ? 0 : int(p) + 1;
}

AnsiString Copy(const AnsiString& s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || std::size_t(index) > s.size()) return AnsiString();
    return s.substr(std::size_t(index - 1), std::size_t(count));
}

AnsiString StringOfChar(char c, int count) { return count > 0 ? AnsiString(std::size_t(count), c) : AnsiString(); }

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
    AnsiString r(1, quote);
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = cp949::CharLength(s, i);
        if (n == 1 && s[i] == quote) r += quote;
        r.append(s, i, n);
        i += n;
    }
    r += quote;
    return r;
}

// Text that does not start with the quote is returned as it is. Otherwise the quoted part
// with doubled quotes made single; an unterminated quote takes the rest of the text.
AnsiString AnsiDequotedStr(const AnsiString& s, char quote) {
    if (s.empty() || s[0] != quote) return s;
    AnsiString r;
    for (std::size_t i = 1; i < s.size();) {
        std::size_t n = cp949::CharLength(s, i);
        if (n == 1 && s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r += quote;
                i += 2;
                continue;
            }
            break;
        }
        r.append(s, i, n);
        i += n;
    }
    return r;
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& from, const AnsiString& to,
                         unsigned flags) {
    if (from.empty()) return s;
    const bool ignoreCase = flags & rfIgnoreCase;
    const AnsiString h = ignoreCase ? cp949::Upper(s) : AnsiString();
    const AnsiString needle = ignoreCase ? cp949::Upper(from) : from;
    AnsiString r;
    std::size_t i = 0;
    for (;;) {
        std::size_t p = FindChars(s, ignoreCase ? h : s, needle, i);
        if (p == AnsiString::npos) break;
        r.append(s, i, p - i);
        r += to;
        i = p + from.size();
        if (!(flags & rfReplaceAll)) break;
    }
    r.append(s, i, AnsiString::npos);
    return r;
}

AnsiString AdjustLineBreaks(const AnsiString& s) {
    // Most texts hold no break: they are given back as they are, without a rebuild. (A
    // search for either of two bytes would look each byte up in the pair with a call.)
    if (std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; })) return s;
    AnsiString r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r') {
            r += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            r += "\r\n";
        } else {
            r += c;
        }
    }
    return r;
}

bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index) {
    if (index < 1 || std::size_t(index) > s.size()) return false;
    std::size_t i = std::size_t(index - 1);
    if (cp949::CharStart(s, i) != i || cp949::CharLength(s, i) != 1) return false;
    return delimiters.find(s[i]) != AnsiString::npos;
}

int LastDelimiter(const AnsiString& delimiters, const AnsiString& s) {
    int last = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = cp949::CharLength(s, i);
        if (n == 1 && s[i] != '\0' && delimiters.find(s[i]) != AnsiString::npos) last = int(i) + 1;
        i += n;
    }
    return last;
}

AnsiString SysErrorMessage(int errorCode) {
    char buf[256];
    const char* text = strerror_r(errorCode, buf, sizeof buf);
    return cp949::FromUtf8(text);
}

void Abort() { throw EAbort("Operation aborted"); }
