// Format: "%" [index ":"] [flags '-' '0'] [width | '*'] ["." precision | ".*"] type.
// Types d u x X e f g n p s c, case-insensitive; %x prints upper-case digits as the class
// library does. '0' pads numbers with zeros after the sign.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SysUtils_p.h"

namespace {

// Neither thrower returns, so callers may use a variant pointer right after testing it, and
// takeInt may end on this call without a return value.
[[noreturn]] void InvalidFormat(const AnsiString& fmt) {
    throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
}

[[noreturn]] void MissingArgument(const AnsiString& fmt) {
    throw EConvertError("No argument for format '" + fmt + "'");
}

// Unsigned digits of an integer argument: a negative value in the 32-bit range prints as
// its 32-bit pattern (an Integer argument of the class library), a wider one as 64-bit.
UInt64 UnsignedBits(const TFormatArg& a) {
    // Callers check IsInteger first, because std::get below throws on a double, text or pointer
    // argument.
    if (auto* u = std::get_if<UInt64>(&a)) return *u;
    Int64 v = std::get<Int64>(a);
    // -1 becomes 4294967295 here, while -2147483649 lies below the range and becomes
    // 18446744071562067967.
    if (v < 0 && v >= INT32_MIN) return UInt64(std::uint32_t(v));
    return UInt64(v);
}

bool IsInteger(const TFormatArg& a) {
    return std::holds_alternative<Int64>(a) || std::holds_alternative<UInt64>(a);
}

void SetDecimalSeparator(AnsiString& s) {
    const char sep = FormatSettings().DecimalSeparator;
    if (sep == '.') return;
    for (char& c : s)
        if (c == '.') c = sep;
}

// Gives the fixed text of v in the locale's separators. The integer part is grouped in threes when
// thousands is set; an infinity or NaN has no digits to group.
AnsiString FormatFixed(double v, int decimals, bool thousands) {
    AnsiString s = rtl_detail::FixedText(v, decimals);
    std::size_t end = s.find('.');
    if (end == AnsiString::npos) end = s.size();
    // Must come before the grouping: where '.' is the thousands separator, a later pass would turn
    // the group marks into decimal separators. One character replaces one, so end stays valid.
    SetDecimalSeparator(s);
    if (thousands && std::isfinite(v)) {
        std::size_t start = s[0] == '-' ? 1 : 0;
        // Works leftwards from the point, so an insertion never shifts a position still to be
        // used. With "-1234567.89", end is 8 and start 1: marks go in at 5 and then 2, giving
        // "-1,234,567.89", and i = 2 stops the loop.
        for (std::size_t i = end; i > start + 3; i -= 3) s.insert(i - 3, 1, FormatSettings().ThousandSeparator);
    }
    return s;
}

struct Spec {
    bool left = false;
    bool zero = false;
    // -1 stands for not given, which for a precision differs from an explicit 0.
    int width = -1;
    int precision = -1;
    char type = 0;
};

// Brings body up to the width, counted in bytes; longer text is returned whole, never cut. '-'
// wins over '0', and text that is not numeric gets blanks even with '0'.
AnsiString Pad(AnsiString body, const Spec& spec, bool numeric) {
    if (spec.width < 0 || int(body.size()) >= spec.width) return body;
    std::size_t fill = std::size_t(spec.width) - body.size();
    if (spec.left) return body + AnsiString(fill, ' ');
    if (spec.zero && numeric) {
        // Zeros go behind a sign: "-42" at width 6 becomes "-00042".
        std::size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
        body.insert(at, fill, '0');
        return body;
    }
    return AnsiString(fill, ' ') + body;
}

}  // namespace

// Walks fmt once, copying plain bytes and reading each specifier's fields in their written order.
// Fields given as '*' take their arguments before the value does: "%*.*f" uses width, precision,
// then the number. An error throws, so no partial text is returned.
AnsiString FormatArgs(const AnsiString& fmt, const std::vector<TFormatArg>& args) {
    AnsiString out;
    out.reserve(fmt.size() + 16);
    std::size_t next = 0;  // next argument
    const std::size_t n = fmt.size();
    auto takeArg = [&]() -> const TFormatArg& {
        if (next >= args.size()) MissingArgument(fmt);
        return args[next++];
    };
    auto takeInt = [&]() -> int {
        const TFormatArg& a = takeArg();
        // Widths and precisions from the arguments are capped: no runaway padding.
        constexpr Int64 kCap = 100000;
        // The lower bound also keeps the later negation of a width from overflowing.
        if (auto* i = std::get_if<Int64>(&a)) return int(std::clamp(*i, -kCap, kCap));
        if (auto* u = std::get_if<UInt64>(&a)) return int(std::min<UInt64>(*u, kCap));
        InvalidFormat(fmt);
    };
    auto readNumber = [&](std::size_t& i) {
        int v = 0;
        while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
            // Digits past the limit are skipped but still consumed, so v stays below 1000000 and
            // cannot overflow: "1234567" reads as 123456.
            if (v < 100000) v = v * 10 + (fmt[i] - '0');
            ++i;
        }
        return v;
    };

    for (std::size_t i = 0; i < n;) {
        char c = fmt[i];
        if (c != '%') {
            // '%' is never a trailing byte of the code page, so bytes copy as they are.
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Spec spec;
        // An argument index: digits or '*' followed by ':'.
        {
            // j looks ahead and i moves only once a ':' is found. Without one the same characters
            // are read again below: in "%08d" the 0 becomes a flag and the 8 the width.
            std::size_t j = i;
            if (j < n && fmt[j] == '*') {
                if (j + 1 < n && fmt[j + 1] == ':') {
                    int index = takeInt();
                    if (index < 0) InvalidFormat(fmt);
                    // Later specifiers go on from here: "%1:s %s" takes arguments 1 and 2. An
                    // index past the end is refused by takeArg.
                    next = std::size_t(index);
                    i = j + 2;
                }
            } else if (j < n && fmt[j] >= '0' && fmt[j] <= '9') {
                int index = readNumber(j);
                if (j < n && fmt[j] == ':') {
                    next = std::size_t(index);
                    i = j + 1;
                }
            }
        }
        for (; i < n && (fmt[i] == '-' || fmt[i] == '0'); ++i) {
            if (fmt[i] == '-') spec.left = true;
            else spec.zero = true;
        }
        if (i < n && fmt[i] == '*') {
            spec.width = takeInt();
            // A negative width from an argument means left-aligned: -8 acts as "-8" written in the
            // format.
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++i;
        } else if (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
            spec.width = readNumber(i);
        }
        if (i < n && fmt[i] == '.') {
            ++i;
            if (i < n && fmt[i] == '*') {
                // A negative value here counts as no precision, so the type's default applies.
                spec.precision = takeInt();
                ++i;
            } else {
                spec.precision = readNumber(i);
            }
        }
        // The format ended before a type letter, as in "50%" or "%-8".
        if (i >= n) InvalidFormat(fmt);
        spec.type = fmt[i++];
        spec.type = cp949::LowerAscii(spec.type);

        switch (spec.type) {
            case 'd': {
                const TFormatArg& a = takeArg();
                if (!IsInteger(a)) InvalidFormat(fmt);
                bool negative = false;
                UInt64 mag;
                if (auto* u = std::get_if<UInt64>(&a)) {
                    mag = *u;
                } else {
                    Int64 v = std::get<Int64>(a);
                    negative = v < 0;
                    // Subtracting as unsigned gives the magnitude of the lowest Int64 too, which
                    // has no positive Int64 counterpart.
                    mag = negative ? UInt64(0) - UInt64(v) : UInt64(v);
                }
                AnsiString digits = std::to_string(mag);
                // Precision is a minimum count of digits, without the sign: "%.5d" of -42 gives
                // "-00042".
                if (spec.precision > int(digits.size())) digits.insert(0, spec.precision - digits.size(), '0');
                out += Pad((negative ? "-" : "") + digits, spec, true);
                break;
            }
            case 'u': {
                const TFormatArg& a = takeArg();
                if (!IsInteger(a)) InvalidFormat(fmt);
                AnsiString digits = std::to_string(UnsignedBits(a));
                if (spec.precision > int(digits.size())) digits.insert(0, spec.precision - digits.size(), '0');
                out += Pad(digits, spec, true);
                break;
            }
            case 'x': {
                const TFormatArg& a = takeArg();
                if (!IsInteger(a)) InvalidFormat(fmt);
                char buf[32];
                std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(UnsignedBits(a)));
                AnsiString digits = buf;
                if (spec.precision > int(digits.size())) digits.insert(0, spec.precision - digits.size(), '0');
                out += Pad(digits, spec, true);
                break;
            }
            case 'f':
            case 'n':
            case 'e':
            case 'g': {
                const TFormatArg& a = takeArg();
                auto* d = std::get_if<double>(&a);
                // An integer argument is not converted to floating point; it is refused.
                if (!d) InvalidFormat(fmt);
                AnsiString body;
                if (spec.type == 'f') body = FormatFixed(*d, spec.precision < 0 ? 2 : spec.precision, false);
                else if (spec.type == 'n') body = FormatFixed(*d, spec.precision < 0 ? 2 : spec.precision, true);
                else if (spec.type == 'e') body = rtl_detail::ExponentText(*d, spec.precision < 0 ? 15 : spec.precision, 3);
                else body = rtl_detail::GeneralText(*d, spec.precision < 0 ? 15 : spec.precision, 0);
                // FormatFixed has already done this for 'f' and 'n'; a second pass could spoil the
                // group marks of 'n'.
                if (spec.type == 'e' || spec.type == 'g') SetDecimalSeparator(body);
                // Infinity and NaN are padded with blanks, even under the '0' flag.
                out += Pad(body, spec, std::isfinite(*d));
                break;
            }
            case 's': {
                const TFormatArg& a = takeArg();
                auto* s = std::get_if<AnsiString>(&a);
                if (!s) InvalidFormat(fmt);
                // A precision cuts the text, never inside a double-byte character.
                AnsiString body = spec.precision >= 0 ? cp949::CutToWidth(*s, std::size_t(spec.precision)) : *s;
                out += Pad(body, spec, false);
                break;
            }
            case 'c': {
                const TFormatArg& a = takeArg();
                if (!IsInteger(a)) InvalidFormat(fmt);
                UInt64 code = UnsignedBits(a);
                AnsiString body;
                // High byte first: 0xB0A1 is written as B0, then A1.
                if (code > 0xFF && code <= 0xFFFF) body += char(code >> 8);  // a double-byte code
                body += char(code & 0xFF);
                out += Pad(body, spec, false);
                break;
            }
            case 'p': {
                const TFormatArg& a = takeArg();
                auto* p = std::get_if<const void*>(&a);
                if (!p) InvalidFormat(fmt);
                char buf[32];
                // Two hex digits for each byte of a pointer, so with 8-byte pointers null prints
                // as sixteen zeros.
                std::snprintf(buf, sizeof buf, "%0*llX", int(sizeof(void*) * 2),
                              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(*p)));
                out += Pad(buf, spec, false);
                break;
            }
            default:
                InvalidFormat(fmt);
        }
    }
    // Arguments that no specifier took are ignored.
    return out;
}
