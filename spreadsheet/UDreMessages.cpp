#include "spreadsheet/UDreMessages.h"

#include "platform/rtl/SysUtils.h"

WideString VarToWideStr(const TBiffVariant& v) {
    struct V {
        WideString operator()(std::monostate) const { return {}; }
        WideString operator()(TVarNull) const { return {}; }
        WideString operator()(bool b) const { return b ? u"True" : u"False"; }
        WideString operator()(Int64 i) const { return cp949::ToWide(IntToStr(i)); }
        WideString operator()(double d) const { return cp949::ToWide(FloatToStr(d)); }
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
        double operator()(const WideString& s) const { return StrToFloat(cp949::FromWide(s)); }
        double operator()(const AnsiString& s) const { return StrToFloat(s); }
    };
    return std::visit(V{}, v);
}

AnsiString EncodeColumn(int column) {
    if (column > 26) return EncodeColumn((column - 1) / 26) + char('A' + (column - 1) % 26);
    return AnsiString(1, char('A' + column - 1));
}
