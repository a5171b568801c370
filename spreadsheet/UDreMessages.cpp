/*
 * Turns cell values into text or numbers with one visitor for each target type, names columns by
 * letters and replaces text outside double quotes. std::visit needs a matching overload for each
 * alternative of the variant, so a new kind of value has to be handled in both visitors.
 */
#include "spreadsheet/UDreMessages.h"

#include "platform/rtl/SysUtils.h"

bool IsCalendarDate(double v) {
    Word y, m, d;
    DecodeDate(TDateTime(v), y, m, d);  // year 0 for a value outside the calendar
    return y != 0;
}

WideString VarToWideStr(const TBiffVariant& v) {
    struct V {
        WideString operator()(std::monostate) const { return {}; }
        WideString operator()(TVarNull) const { return {}; }
        WideString operator()(bool b) const { return b ? u"True" : u"False"; }
        WideString operator()(Int64 i) const { return cp949::ToWide(IntToStr(i)); }
        WideString operator()(double d) const { return cp949::ToWide(FloatToStr(d)); }
        WideString operator()(TDateTime d) const {
            return cp949::ToWide(IsCalendarDate(d.Val) ? DateTimeToStr(d) : FloatToStr(d.Val));
        }
        WideString operator()(const WideString& s) const { return s; }
        WideString operator()(const AnsiString& s) const { return cp949::ToWide(s); }
    };
    return std::visit(V{}, v);
}

double VarToDouble(const TBiffVariant& v) {
    struct V {
        double operator()(std::monostate) const { return 0; }
        double operator()(TVarNull) const { throw EConvertError("Could not convert variant of type (Null) into type (Double)"); }
        double operator()(bool b) const { return b ? -1 : 0; }
        double operator()(Int64 i) const { return double(i); }
        double operator()(double d) const { return d; }
        double operator()(TDateTime d) const { return d.Val; }
        double operator()(const WideString& s) const { return StrToFloat(cp949::FromWide(s)); }
        double operator()(const AnsiString& s) const { return StrToFloat(s); }
    };
    return std::visit(V{}, v);
}

AnsiString EncodeColumn(int column) {
    // No letter stands for zero, hence the minus one: for 28, 27 / 26 = 1 gives "A" and 27 % 26 =
    // 1 gives "B", so "AB". Column 26 is still a single "Z".
    if (column > 26) return EncodeColumn((column - 1) / 26) + char('A' + (column - 1) % 26);
    return AnsiString(1, char('A' + column - 1));
}

WideString StringReplaceSkipQuotes(const WideString& text, const WideString& oldText, const WideString& newText) {
    if (oldText.empty()) return text;
    WideString out;
    out.reserve(text.size());
    bool quoted = false;
    for (std::size_t i = 0; i < text.size();) {
        if (!quoted && text.size() - i >= oldText.size()) {
            std::size_t k = 0;
            while (k < oldText.size() && AsciiUpper(text[i + k]) == AsciiUpper(oldText[k])) ++k;
            if (k == oldText.size()) {
                out += newText;
                // Skips the whole match, so the replacement is not searched again and quotes
                // inside the match do not toggle the state.
                i += k;
                continue;
            }
        }
        if (text[i] == u'"') quoted = !quoted;
        out += text[i++];
    }
    return out;
}
