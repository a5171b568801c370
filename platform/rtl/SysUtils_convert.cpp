// Number <-> text conversions.
#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/FormatPattern.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SysUtils_p.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Parses [blanks][sign](digits | $hex | 0xhex)[blanks] into [minValue, maxValue].
// Hexadecimal text may also spell the bit pattern of a negative number of hexBits bits
// ("$FFFFFFFF" is -1 as a 32-bit integer), as the class library reads it.
bool ParseInteger(const AnsiString& s, Int64 minValue, Int64 maxValue, int hexBits, Int64& out) {
    std::size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < n && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    const UInt64 limit = hex ? (hexBits >= 64 ? ~UInt64(0) : (UInt64(1) << hexBits) - 1)
                             : (negative ? UInt64(-(minValue + 1)) + 1 : UInt64(maxValue));
    UInt64 value = 0;
    std::size_t digits = 0;
    for (; i < n; ++i, ++digits) {
        unsigned d;
        char c = s[i];
        if (c >= '0' && c <= '9') d = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
        else break;
        const unsigned base = hex ? 16 : 10;
        if (value > (limit - d) / base) return false;  // overflow
        value = value * base + d;
    }
    if (digits == 0) return false;
    while (i < n && IsBlank(s[i])) ++i;
    if (i != n) return false;
    Int64 v;
    if (hex) {
        if (hexBits < 64 && value > UInt64(maxValue)) {
            // The bit pattern of a negative number.
            v = Int64(value) - (Int64(1) << hexBits);
        } else {
            v = Int64(value);
        }
        if (negative) {
            if (v < 0) return false;
            v = -v;
        }
    } else if (negative) {
        v = value == UInt64(INT64_MAX) + 1 ? INT64_MIN : -Int64(value);
    } else {
        v = Int64(value);
    }
    if (v < minValue || v > maxValue) return false;
    out = v;
    return true;
}

[[noreturn]] void RaiseInvalidInteger(const AnsiString& s) {
    throw EConvertError("'" + s + "' is not a valid integer value");
}

}  // namespace

namespace rtl_detail {
namespace {

// At most 19 digits (18 significant and a carry), held in place: no heap block per number.
class Digits {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    char& operator[](std::size_t i) { return text_[i]; }
    char operator[](std::size_t i) const { return text_[i]; }
    char back() const { return text_[count_ - 1]; }
    void pop_back() { --count_; }
    void push_back(char c) { text_[count_++] = c; }
    void shrink(std::size_t n) { count_ = std::min(count_, n); }
    void clear() { count_ = 0; }
    void prepend(char c) {
        std::memmove(text_ + 1, text_, count_);
        text_[0] = c;
        ++count_;
    }
    operator std::string_view() const { return {text_, count_}; }

private:
    char text_[24];
    std::size_t count_ = 0;
};

// value = 0.digits x 10^exponent; no digits means zero.
struct Decimal {
    Digits digits;
    int exponent = 0;
    bool negative = false;
};

constexpr UInt64 kPow10[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                               100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                               10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                               100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// 10^-2 .. 10^16 as doubles: from 1 up exact; 0.01 and 0.1 lie above the true powers with no
// double between, so a comparison with them is exact too.
constexpr double kPow10Double[19] = {0.01, 0.1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                     1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// The digits of n without its trailing zeros; returns the count with them.
int AppendDigits(Digits& digits, UInt64 n) {
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, n);
    const char* last = r.ptr;
    while (last > buf && last[-1] == '0') --last;
    for (const char* p = buf; p < last; ++p) digits.push_back(*p);
    return int(r.ptr - buf);
}

// From 0.01 below 2^53 a value's 18 significant digits come from exact integer arithmetic on
// its bits: a = m / 2^s, and n = a * 10^(18 - exponent) rounded half to even, as printf
// rounds, with 10^17 <= n < 10^18 and a = 0.n x 10^exponent to those digits.
bool Digits18(double magnitude, UInt64& digits, int& exponent) {
    if (!(magnitude >= 0.01 && magnitude < 9007199254740992.0)) return false;
    // magnitude = m * 2^-shift with the 53 bits of a normal double, read from its bits.
    const UInt64 bits = std::bit_cast<UInt64>(magnitude);
    const UInt64 m = (bits & ((UInt64(1) << 52) - 1)) | (UInt64(1) << 52);
    const int e2 = int(bits >> 52) - 1022;  // magnitude = m / 2^53 * 2^e2
    const int shift = 53 - e2;  // 0..59 in this range: from 2^52 up the value is whole
    // The count of integer digits: at least that of 2^(e2 - 1), one more from the next power
    // of ten up (78913 / 2^18 is log10(2) to six places, close enough for these exponents).
    int guess = (((e2 - 1) * 78913) >> 18) + 1;
    guess = std::clamp(guess, -2, 16);
    exponent = magnitude >= kPow10Double[guess + 2] ? guess + 1 : guess;
    // The guess is checked against the result.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int q = 18 - exponent;
        if (q < 0 || q > 19) return false;
        const unsigned __int128 product = static_cast<unsigned __int128>(m) * kPow10[q];
        UInt64 n = UInt64(product >> shift);
        if (n >= kPow10[18]) {
            ++exponent;
            continue;
        }
        if (n < kPow10[17]) {
            --exponent;
            continue;
        }
        if (shift > 0) {  // a whole value leaves nothing to round
            const unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            if (rest > half || (rest == half && (n & 1))) ++n;
        }
        if (n == kPow10[18]) {
            n = kPow10[17];
            ++exponent;
        }
        digits = n;
        return true;
    }
    return false;
}

Decimal ToDecimal(double v) {
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0) return d;
    // A whole number below 2^53 is its own digits, which are what printf would give.
    const double magnitude = std::fabs(v);
    if (magnitude < 9007199254740992.0 && magnitude == std::trunc(magnitude)) {
        d.exponent = AppendDigits(d.digits, UInt64(magnitude));
        return d;
    }
    UInt64 n;
    if (Digits18(magnitude, n, d.exponent)) {
        AppendDigits(d.digits, n);
        return d;
    }
    // 18 significant digits, as printf's "%.17e" gives them (to_chars is bound to give the
    // same, without printf's cost, which showed in formatting a large sheet's numbers).
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
    const char* e = std::find(buf, r.ptr, 'e');
    // Trailing zeros go at once (every use drops them): a short number's digits then fit
    // the string without a heap block.
    const char* last = e;
    while (last > buf && (last[-1] == '0' || last[-1] == '.')) --last;
    for (const char* p = buf; p < last; ++p)
        if (*p != '.') d.digits.push_back(*p);
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    d.exponent = exponent + 1;
    return d;
}

void TrimZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Keeps `count` significant digits, rounding half away from zero.
void RoundTo(Decimal& d, int count) {
    if (count >= int(d.digits.size())) {
        TrimZeros(d);
        return;
    }
    if (count < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[std::size_t(count)] >= '5';
    d.digits.shrink(std::size_t(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') d.digits[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            d.digits.prepend('1');
            ++d.exponent;
        }
    }
    TrimZeros(d);
}

// The text of a value without digits (NaN, the infinities); nullptr for a finite value.
const char* NonFiniteText(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    return nullptr;
}

// The value rounded to `precision` significant digits, precision first brought into 1..18.
// Where the 18 digits come as one integer it is rounded at once; byDigits keeps to the
// digit-by-digit rounding of the others, which the integer one must agree with.
Decimal Significant(double v, int& precision, bool byDigits = false) {
    precision = std::clamp(precision, 1, 18);
    Decimal d;
    UInt64 n;
    if (!byDigits && Digits18(std::fabs(v), n, d.exponent)) {
        d.negative = std::signbit(v);
        const int drop = 18 - precision;
        if (drop > 0) n = (n + 5 * kPow10[drop - 1]) / kPow10[drop];  // half away from zero
        if (n == kPow10[precision]) ++d.exponent;  // 9.99.. carried into 10
        AppendDigits(d.digits, n);
        return d;
    }
    d = ToDecimal(v);
    RoundTo(d, precision);
    return d;
}

// The exponent's magnitude, padded with zeros to at least minDigits digits.
AnsiString ExponentDigits(int e, int minDigits) {
    AnsiString digits = std::to_string(e < 0 ? -e : e);
    if (int(digits.size()) < minDigits) digits.insert(0, std::size_t(minDigits) - digits.size(), '0');
    return digits;
}

}  // namespace

AnsiString FixedTextByDigits(double v, int decimals) {
    if (const char* text = NonFiniteText(v)) return text;
    if (decimals < 0) decimals = 0;
    if (decimals > 40) decimals = 40;
    Decimal d = ToDecimal(v);
    RoundTo(d, d.exponent + decimals);
    AnsiString out;
    if (d.digits.empty()) {
        out = "0";
    } else {
        if (d.negative) out += '-';
        if (d.exponent <= 0) {
            out += '0';
        } else {
            for (int i = 0; i < d.exponent; ++i) out += i < int(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
        }
    }
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i) {
            int k = d.exponent + i;  // digit index of the i-th decimal
            out += (k >= 0 && k < int(d.digits.size())) ? d.digits[std::size_t(k)] : '0';
        }
    }
    return out;
}

std::size_t FixedText(double v, int decimals, char* out) {
    if (const char* text = NonFiniteText(v)) {
        const std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return length;
    }
    decimals = std::clamp(decimals, 0, 40);
    const double magnitude = std::fabs(v);
    char* p = out;
    // A whole number below 2^53: its own digits, the decimals all zeros.
    if (magnitude < 9007199254740992.0 && magnitude == std::trunc(magnitude)) {
        const UInt64 whole = UInt64(magnitude);
        if (whole != 0 && v < 0) *p++ = '-';
        p = std::to_chars(p, p + 24, whole).ptr;
        if (decimals > 0) {
            *p++ = '.';
            p = std::fill_n(p, decimals, '0');
        }
        return std::size_t(p - out);
    }
    UInt64 n;
    int exponent;
    if (!Digits18(magnitude, n, exponent)) {
        const AnsiString text = FixedTextByDigits(v, decimals);
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    // The value times 10^decimals: n's digits past it dropped, rounding half away from zero
    // on the 18 digits (which printf rounded half to even), or zeros put after them.
    const int drop = 18 - exponent - decimals;
    if (drop > 0) {
        // One integer, written from its last digit back with the point put in; a value that
        // shows as zero has no minus.
        const UInt64 scaled = drop > 18 ? 0 : (n + 5 * kPow10[drop - 1]) / kPow10[drop];
        int count = 0;
        while (scaled >= kPow10[count]) ++count;  // scaled < 10^18
        const bool minus = scaled != 0 && v < 0;
        const int whole = std::max(count - decimals, 1);
        char* const end = p + (minus ? 1 : 0) + whole + (decimals > 0 ? decimals + 1 : 0);
        UInt64 rest = scaled;
        char* q = end;
        for (int k = 0; k < decimals; ++k, rest /= 10) *--q = char('0' + rest % 10);
        if (decimals > 0) *--q = '.';
        for (int k = 0; k < whole; ++k, rest /= 10) *--q = char('0' + rest % 10);
        if (minus) *--q = '-';
        return std::size_t(end - out);
    }
    char digits[64];
    std::size_t count = std::size_t(std::to_chars(digits, digits + 24, n).ptr - digits);
    std::fill_n(digits + count, -drop, '0');
    count += std::size_t(-drop);
    if (v < 0) *p++ = '-';
    if (count > std::size_t(decimals)) {
        p = std::copy_n(digits, count - std::size_t(decimals), p);
    } else {
        *p++ = '0';
    }
    if (decimals > 0) {
        *p++ = '.';
        const std::size_t shown = std::min(count, std::size_t(decimals));
        p = std::fill_n(p, std::size_t(decimals) - shown, '0');
        p = std::copy_n(digits + count - shown, shown, p);
    }
    return std::size_t(p - out);
}

AnsiString FixedText(double v, int decimals) {
    char text[kFixedTextMax];
    return AnsiString(text, FixedText(v, decimals, text));
}

namespace {

AnsiString GeneralTextOf(double v, int precision, int minExpDigits, bool byDigits) {
    if (const char* text = NonFiniteText(v)) return text;
    // A whole number of at most 15 digits shows as its digits whatever the precision from 15
    // up: the common case of a sheet's numbers, without working out its decimal form.
    if (!byDigits && precision >= 15 && std::fabs(v) < 1e15 && v == std::trunc(v)) {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(v));
        return AnsiString(digits, r.ptr);
    }
    Decimal d = Significant(v, precision, byDigits);
    if (d.digits.empty()) return "0";
    const std::string_view digits = d.digits;
    const int exponent = d.exponent;
    AnsiString out = d.negative ? "-" : "";
    if (exponent > precision || exponent < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        int e = exponent - 1;
        out += 'E';
        if (e < 0) out += '-';
        out += ExponentDigits(e, minExpDigits);
    } else if (exponent <= 0) {
        out += "0.";
        out.append(-exponent, '0');
        out += digits;
    } else if (int(digits.size()) <= exponent) {
        out += digits;
        out.append(exponent - digits.size(), '0');
    } else {
        out.append(digits, 0, exponent);
        out += '.';
        out.append(digits, exponent);
    }
    return out;
}

}  // namespace

AnsiString GeneralText(double v, int precision, int minExpDigits) {
    return GeneralTextOf(v, precision, minExpDigits, false);
}

AnsiString GeneralTextByDigits(double v, int precision, int minExpDigits) {
    return GeneralTextOf(v, precision, minExpDigits, true);
}

AnsiString ExponentText(double v, int precision, int minExpDigits) {
    if (const char* text = NonFiniteText(v)) return text;
    Decimal d = Significant(v, precision);
    AnsiString out = d.negative && !d.digits.empty() ? "-" : "";
    std::string digits = d.digits.empty() ? std::string("0") : std::string(std::string_view(d.digits));
    digits.resize(std::size_t(precision), '0');
    out += digits[0];
    if (precision > 1) {
        out += '.';
        out.append(digits, 1);
    }
    int e = d.digits.empty() ? 0 : d.exponent - 1;
    out += 'E';
    out += e < 0 ? '-' : '+';
    out += ExponentDigits(e, minExpDigits);
    return out;
}

std::size_t MantissaText(double v, int lead, int decimals, char* out, int& exponent) {
    lead = std::clamp(lead, 1, 300);
    decimals = std::clamp(decimals, 0, 40);
    int precision = lead + decimals;
    const Decimal d = Significant(std::fabs(v), precision);
    exponent = d.digits.empty() ? 0 : d.exponent - lead;
    char* p = out;
    for (int i = 0; i < lead + decimals; ++i) {
        if (i == lead) *p++ = '.';
        *p++ = i < int(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
    }
    return std::size_t(p - out);
}

}  // namespace rtl_detail

namespace {

AnsiString WithSeparator(AnsiString s) {
    const char sep = FormatSettings().DecimalSeparator;
    if (sep != '.')
        for (char& c : s)
            if (c == '.') c = sep;
    return s;
}

}  // namespace

AnsiString IntToStr(Int64 v) { return std::to_string(v); }

AnsiString IntToHex(Int64 v, int digits) {
    // A negative 32-bit value prints as its 32-bit pattern, as the Integer overload did.
    UInt64 u = (v < 0 && v >= INT32_MIN && digits <= 8) ? UInt64(std::uint32_t(v)) : UInt64(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
    AnsiString s = buf;
    if (int(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

int StrToInt(const AnsiString& s) {
    Int64 v;
    if (!ParseInteger(s, INT32_MIN, INT32_MAX, 32, v)) RaiseInvalidInteger(s);
    return int(v);
}

Int64 StrToInt64(const AnsiString& s) {
    Int64 v;
    if (!ParseInteger(s, INT64_MIN, INT64_MAX, 64, v)) RaiseInvalidInteger(s);
    return v;
}

int StrToIntDef(const AnsiString& s, int def) {
    Int64 v;
    return ParseInteger(s, INT32_MIN, INT32_MAX, 32, v) ? int(v) : def;
}

bool TryStrToInt(const AnsiString& s, int& out) {
    Int64 v;
    if (!ParseInteger(s, INT32_MIN, INT32_MAX, 32, v)) return false;
    out = int(v);
    return true;
}

int LeadingInt(const AnsiString& s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    Int64 v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > Int64(INT32_MAX) + 1) v = Int64(INT32_MAX) + 1;  // saturate
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return int(v);
}

// 15 significant digits, exponent form beyond them or below 0.0001, as the class library
// prints a Double: 0.1 + 0.2 reads "0.3", 1E15 and 1E-5 use the exponent.
AnsiString FloatToStr(double v) { return WithSeparator(rtl_detail::GeneralText(v, 15, 0)); }

AnsiString FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
    if (format == ffFixed && std::isfinite(v)) {
        precision = std::clamp(precision, 1, 18);
        digits = std::clamp(digits, 0, 18);
        if (std::fabs(v) < std::pow(10.0, precision)) {
            // The value's significant digits in decimal, then rounded half away from zero to
            // the decimals asked for (0.25 to one decimal is 0.3).
            char e[64];
            std::snprintf(e, sizeof e, "%.*e", precision - 1, std::fabs(v));
            std::string mant;
            for (const char* p = e; *p && *p != 'e'; ++p)
                if (*p >= '0' && *p <= '9') mant += *p;
            const int exp10 = std::atoi(std::strchr(e, 'e') + 1);
            // Digit k of mant stands for 10^(exp10 - k); keep those down to 10^-digits.
            const int keep = exp10 + 1 + digits;  // how many of mant's digits are kept
            std::string kept = keep > 0 ? mant.substr(0, std::size_t(std::min<int>(keep, int(mant.size())))) : std::string();
            kept.resize(std::size_t(std::max(keep, 0)), '0');
            const bool up = keep >= 0 && keep < int(mant.size()) && mant[std::size_t(keep)] >= '5';
            int intDigits = exp10 + 1;  // digits before the decimal point in kept
            if (up) {
                int i = int(kept.size()) - 1;
                while (i >= 0 && kept[std::size_t(i)] == '9') kept[std::size_t(i--)] = '0';
                if (i >= 0) ++kept[std::size_t(i)];
                else {
                    kept.insert(kept.begin(), '1');
                    ++intDigits;
                }
            }
            // Leading zeros up to the point when the value is below 1.
            if (intDigits <= 0) {
                kept.insert(0, std::size_t(1 - intDigits), '0');
                intDigits = 1;
            }
            std::string r = kept.substr(0, std::size_t(intDigits));
            if (digits > 0) r += "." + kept.substr(std::size_t(intDigits), std::size_t(digits));
            if (v < 0 && r.find_first_not_of("0.") != std::string::npos) r.insert(r.begin(), '-');
            return WithSeparator(AnsiString(r));
        }
    }
    return WithSeparator(rtl_detail::GeneralText(v, precision, digits));
}

bool TryStrToFloat(const AnsiString& s, double& out) {
    const char sep = FormatSettings().DecimalSeparator;
    std::size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    while (n > i && IsBlank(s[n - 1])) --n;
    std::string text;  // normalised: [-]digits.digitsE[-]digits
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') text += '-';
        ++i;
    }
    std::size_t mantissaDigits = 0;
    std::string intPart, fracPart;
    while (i < n && s[i] >= '0' && s[i] <= '9') intPart += s[i++];
    if (i < n && (s[i] == sep || s[i] == '.') && (s[i] == sep || sep == '.')) {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') fracPart += s[i++];
    }
    mantissaDigits = intPart.size() + fracPart.size();
    if (mantissaDigits == 0) return false;
    text += intPart.empty() ? "0" : intPart;
    text += '.';
    text += fracPart.empty() ? "0" : fracPart;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        text += 'e';
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            if (s[i] == '-') text += '-';
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            text += s[i++];
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    if (i != n) return false;
    double v;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

double StrToFloat(const AnsiString& s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const AnsiString& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

AnsiString BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

// ---- FormatFloat ------------------------------------------------------------------------
// Sections "positive;negative;zero"; '0' a digit always shown, '#' a digit when needed,
// '.' the decimal point, ',' anywhere in the integer part turns on thousands grouping,
// "E+00"/"E-00" scientific, quoted text and other characters copied.
namespace {

std::vector<AnsiString> SplitSections(const AnsiString& fmt) {
    std::vector<AnsiString> out(1);
    char quote = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        std::size_t len = cp949::CharLength(fmt, i);
        if (len == 2) {
            out.back().append(fmt, i, 2);
            ++i;
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

}  // namespace

TFloatPattern::TSection TFloatPattern::Compile(const AnsiString& fmt) {
    // First pass: the shape of the number.
    TSection sec;
    sec.Empty = fmt.empty();
    int intZeros = -1;
    bool inFrac = false;
    char quote = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (cp949::CharLength(fmt, i) == 2) {
            ++i;
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (sec.ExpDigits >= 0) {
            if (c == '0') ++sec.ExpDigits;
        } else if (c == '0' || c == '#') {
            if (inFrac) {
                ++sec.FracPlaces;
                if (c == '0') sec.FracZeros = sec.FracPlaces;
            } else {
                if (c == '0' && intZeros < 0) intZeros = sec.IntPlaces;
                ++sec.IntPlaces;
            }
        } else if (c == '.') {
            inFrac = true;
        } else if (c == ',' && !inFrac) {
            sec.Grouping = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < fmt.size() &&
                   (fmt[i + 1] == '+' || fmt[i + 1] == '-')) {
            sec.ExpPlus = fmt[i + 1] == '+';
            sec.ExpDigits = 0;
            ++i;
        }
    }
    sec.MinInt = intZeros < 0 ? 0 : sec.IntPlaces - intZeros;

    // Second pass: what each character emits.
    auto literal = [&]() -> AnsiString& {
        if (sec.Steps.empty() || sec.Steps.back().Kind != TStep::Text) sec.Steps.push_back({TStep::Text});
        return sec.Steps.back().Literal;
    };
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false, expDone = false;
    quote = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (cp949::CharLength(fmt, i) == 2) {
            literal().append(fmt, i, 2);
            ++i;
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
            else literal() += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if ((c == '0' || c == '#') && !afterPoint && !expDone) {
            sec.Steps.push_back({TStep::IntDigit, intSeen++});
        } else if (c == '.' && !afterPoint && !expDone) {
            afterPoint = true;
            sec.Steps.push_back({TStep::Point});
        } else if ((c == '0' || c == '#') && afterPoint && !expDone) {
            sec.Steps.push_back({TStep::FracDigit, fracSeen++});
        } else if (c == ',') {
        } else if ((c == 'E' || c == 'e') && i + 1 < fmt.size() &&
                   (fmt[i + 1] == '+' || fmt[i + 1] == '-') && !expDone) {
            expDone = true;
            sec.Steps.push_back({TStep::Exponent, c});
            ++i;
            while (i + 1 < fmt.size() && fmt[i + 1] == '0') ++i;
        } else {
            literal() += c;
        }
    }
    // Digits, point and fraction only (and some digits to show): the steps write the integer
    // digits, then the point and the fraction, in one run.
    bool point = false, other = false;
    for (const TStep& step : sec.Steps) {
        sec.LiteralLength += step.Literal.size();
        point = point || step.Kind == TStep::Point;
        other = other || step.Kind == TStep::Text || step.Kind == TStep::Exponent;
    }
    sec.Plain = (sec.IntPlaces > 0 || point) && !other;
    return sec;
}

std::string_view TFloatPattern::Render(const TSection& sec, double v, TBuffer& buffer) {
    v = std::fabs(v);
    int exponent = 0;
    char text[rtl_detail::kFixedTextMax];
    // The mantissa from the value's own decimal digits, rounded as fixed notation rounds them
    // (dividing by a power of ten first would round the quotient instead).
    const std::size_t length = sec.ExpDigits >= 0 && v != 0
                                   ? rtl_detail::MantissaText(v, sec.IntPlaces, sec.FracPlaces, text, exponent)
                                   : rtl_detail::FixedText(v, sec.FracPlaces, text);
    // The digits are read in place: the integer part without a lone "0", padded with zeros
    // to the placeholders that always show; the fraction without the zeros it may drop.
    const char* dotAt = std::find(text, text + length, '.');
    const std::size_t intEnd = std::size_t(dotAt - text);
    const char* fracDigits = dotAt == text + length ? "" : dotAt + 1;
    std::size_t fracCount = dotAt == text + length ? 0 : length - intEnd - 1;
    while (int(fracCount) > sec.FracZeros && fracCount > 0 && fracDigits[fracCount - 1] == '0') --fracCount;
    const std::size_t intLen = intEnd == 1 && text[0] == '0' ? 0 : intEnd;
    const int pad = int(intLen) < sec.MinInt ? sec.MinInt - int(intLen) : 0;
    const int L = int(intLen) + pad;

    // Written through a pointer: in place when what the steps can write fits (a separator for
    // every digit, an exponent of any int), else on the heap.
    const std::size_t bound =
        sec.LiteralLength + 2 * std::size_t(L) + fracCount + std::size_t(std::max(sec.ExpDigits, 0)) + 16;
    if (bound > sizeof buffer.Local) buffer.Heap.resize(bound);
    char* const first = bound > sizeof buffer.Local ? buffer.Heap.data() : buffer.Local;
    char* p = first;
    // Digits right-aligned to the integer placeholders.
    const TFormatSettings& fs = FormatSettings();
    if (sec.Plain) {
        p = LayOutInteger(p, text, intLen, pad, sec.Grouping, fs.ThousandSeparator);
        if (fracCount > 0) {
            *p++ = fs.DecimalSeparator;
            p = std::copy_n(fracDigits, fracCount, p);
        }
        return {first, std::size_t(p - first)};
    }
    auto emitInt = [&](int j) {
        *p++ = j < pad ? '0' : text[std::size_t(j - pad)];
        int left = L - 1 - j;
        if (sec.Grouping && left > 0 && left % 3 == 0) *p++ = fs.ThousandSeparator;
    };
    for (const TStep& step : sec.Steps) {
        switch (step.Kind) {
            case TStep::Text: p = std::copy(step.Literal.begin(), step.Literal.end(), p); break;
            case TStep::IntDigit: {
                int j = step.Index + (L - sec.IntPlaces);
                if (step.Index == 0)
                    for (int k = 0; k < j; ++k) emitInt(k);
                if (j >= 0 && j < L) emitInt(j);
                break;
            }
            case TStep::Point:
                if (sec.IntPlaces == 0)
                    for (int k = 0; k < L; ++k) emitInt(k);
                if (fracCount > 0) *p++ = fs.DecimalSeparator;
                break;
            case TStep::FracDigit:
                if (std::size_t(step.Index) < fracCount) *p++ = fracDigits[step.Index];
                break;
            case TStep::Exponent: {
                *p++ = char(step.Index);
                if (exponent < 0) *p++ = '-';
                else if (sec.ExpPlus) *p++ = '+';
                char digits[16];
                const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, exponent < 0 ? -exponent : exponent);
                for (int k = int(r.ptr - digits); k < sec.ExpDigits; ++k) *p++ = '0';
                p = std::copy(digits, r.ptr, p);
                break;
            }
        }
    }
    return {first, std::size_t(p - first)};
}

TFloatPattern::TFloatPattern(const AnsiString& fmt) {
    for (const AnsiString& section : SplitSections(fmt)) sections_.push_back(Compile(section));
}

AnsiString TFloatPattern::Format(double v) const {
    AnsiString text;
    AppendTo(text, v);
    return text;
}

std::string_view TFloatPattern::Text(double v, TBuffer& buffer, bool& minus) const {
    minus = false;
    if ((sections_[0].Empty && sections_.size() == 1) || !std::isfinite(v)) return buffer.Heap = FloatToStr(v);
    if (v == 0 && sections_.size() >= 3 && !sections_[2].Empty) return Render(sections_[2], 0, buffer);
    if (v < 0 && sections_.size() >= 2 && !sections_[1].Empty) return Render(sections_[1], v, buffer);
    const std::string_view body = Render(sections_[0], v, buffer);
    // No minus sign when the value rounds to zero in the shown digits.
    minus = v < 0 && body.find_first_of("123456789") != std::string_view::npos;
    return body;
}

void TFloatPattern::AppendTo(AnsiString& out, double v) const {
    TBuffer buffer;
    bool minus;
    const std::string_view text = Text(v, buffer, minus);
    if (minus) out += '-';
    out.append(text);
}

void TFloatPattern::AppendTo(WideString& out, double v) const {
    TBuffer buffer;
    bool minus;
    const std::string_view text = Text(v, buffer, minus);
    if (minus) out += u'-';
    cp949::AppendToWide(out, text);
}

AnsiString FormatFloat(const AnsiString& fmt, double v) { return TFloatPattern(fmt).Format(v); }

// The default rounding mode is to nearest with ties to even, which Round promises.
Int64 Round(double x) { return Int64(std::nearbyint(x)); }
