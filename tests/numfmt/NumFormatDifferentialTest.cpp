// The compiled formats against the interpreter that reads the format text for every value:
// the same text and colour for every format and value, with one compiled format reused
// across all the values, as the grid import holds one per cell format.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "NumFormatTestUtil.h"
#include "ReferenceNumFormat.h"
#include "spreadsheet/UBiffXF.h"

namespace {

constexpr TColor Unset = 0x123456;

std::string Show(const WideString& w) { return ToUtf8(w); }

std::vector<WideString> Formats() {
    std::vector<WideString> formats;
    for (int id = 0; id < 50; ++id) formats.push_back(BuiltInFormat(id));
    const char16_t* more[] = {
        u"General", u"yyyy-mm-dd", u"yyyy\"년\" m\"월\" d\"일\"", u"yyyy\"년\" mm\"월\" dd\"일\" dddd",
        u"yyyy\"년\" m\"월\" d\"일\";\"이전\"", u"mmmm d\"일\" (ddd)", u"mmmm d일", u"yy.mm.dd", u"yyyy/mm/dd hh:mm:ss",
        u"[$-412]yyyy\"년\" m\"월\" d\"일\" dddd", u"[$-412]AM/PM h:mm", u"[$₩-412]#,##0", u"[$₩-412]#,##0;[Red][$₩-412]-#,##0",
        u"[$USD-409] #,##0.00", u"[$USD]0", u"[$USD", u"0\"점\"", u"@\"점\"", u"0.0%", u"0%%", u"#,##0.00 _$", u"#,##0,",
        u"#,###", u"#,##0.000", u"000000", u"0.###", u"#.#", u".00", u"#", u"0.00E+00", u"0.0e-0", u"##0.0E+0", u"0E+0",
        u"0.00;-0.00;\"zero\"", u"0;(0)", u"0;-0;;@", u"0;\"minus\"", u"0;G", u"0;0;0;\"<\"@\">\"", u"0;0;0", u"\"(\"@\")\"",
        u"@?", u"[Red]0", u"[Blue]0;[Red]-0", u"[Green]0;[Magenta]-0;[Cyan]0;[Yellow]@", u"[red]0", u"[Color10]0",
        u"0[Red]", u"[Blue][Red]0", u"[>=100]0", u"\"[Red]\"0", u"[Red]G", u"[White]@", u"\\#0", u"*x0", u"(0)\u00B4",
        u"0\u00FF", u"\"Total \"0.0", u"0_", u"0\\", u"0\"open", u"0_)", u"h:mm AM/PM", u"h:mm am/pm", u"hh:mm A/P",
        u"h \"AM/PM\" am/Pm", u"h:mm \"AM/PM\"", u"hAMPM", u"dd h:mm AM/PM", u"yyyy-mm-dd h AM/PM", u"h", u"hh:mm;hh",
        u"mm:ss", u"m:ss", u"mm \"min\"", u"mmm:ss", u"mmmm", u"mmmmm", u"[h]:mm:ss", u"[mm]:ss", u"mm:ss.0",
        u"hh:mm:ss.00", u"mm:ss.000", u"ss.0000", u"h:mm:ss.0 AM/PM", u"s.0 s.00", u"mm:ss,0", u"yyyy E+ -%",
        u"yyyy-mm-dd;yyyy", u"dd/mm/yyyy;\"neg\";\"zero\";@", u"d-mmm-yy h:mm", u"c", u"ddddd", u"dddddd", u"t", u"tt",
        u"q w p", u"n:s", u"h:m:s", u"h m s", u"yy", u"yyyyyy", u"ddd dddd", u"# ?/?", u"# ??/??", u"?/?", u"0.0?",
        u"한", u"0한", u"\"한글\"0", u";", u";;", u";;;", u"0;;", u"@;@", u"", u"[", u"]", u"\"", u"\"\"", u"[$]0", u"[$-]0",
        u"0.00%;[Red]-0.00%", u"#,##0.00;(#,##0.00);-", u"General;-General", u"General;[Red]-General",
        u"General\"점\"", u"\"총 \"General", u"general;(General);General", u"0;-Generalx", u".0#", u"$.00",
        u"[ss].00", u"[h]:mm.00", u"d.mm.yyyy", u"yyyy.00", u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    };
    for (const char16_t* f : more) formats.push_back(f);
    return formats;
}

std::vector<TBiffVariant> Values() {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    std::vector<TBiffVariant> values;
    const double numbers[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.005, -0.004, 3.14159, -3.14159, 10.0, 1234.5,
                              -1234.5, 1234567.891, 0.125, 0.999999, 1e-7, 1e-300, 5e-324, 1e15, 1e21, -1e300,
                              1.7976931348623157e308, 39873.0, 39873.75, 45000.5, 1234.5678, 0.0000011, 0.99999999,
                              1234.56789012, -1.75, -5.0, -700000.0, -693593.5, -693594.0, -693595.0, 2958465.99999,
                              2958466.0, 2958467.0, 3e6, 1e10, NaN, Inf, -Inf};
    for (double d : numbers) {
        values.emplace_back(d);
        values.emplace_back(TDateTime(d));
    }
    const Int64 integers[] = {0, 1, -1, 10, -10, 95, 39873, -3, 1234567890123, std::numeric_limits<Int64>::max(),
                              std::numeric_limits<Int64>::min()};
    for (Int64 i : integers) values.emplace_back(i);
    values.emplace_back(true);
    values.emplace_back(false);
    values.emplace_back(WideString(u"abc"));
    values.emplace_back(WideString(u"텍스트"));
    values.emplace_back(WideString());
    values.emplace_back(AnsiString("abc"));
    values.emplace_back(TBiffVariant());
    values.emplace_back(TVarNull{});
    return values;
}

void ExpectSame(const TBiffNumFormat& compiled, const WideString& format, const TBiffVariant& value, WideString& buffer) {
    TColor expectedColour = Unset, colour = Unset, heldColour = Unset;
    const WideString expected = ReferenceFormatValue(value, format, expectedColour);
    const WideString got = BiffFormatValue(value, format, colour);
    // A held format writes into a buffer that still holds the text of the value before.
    compiled.Format(value, heldColour, buffer);
    const std::string context = "format [" + Show(format) + "] value [" + Show(VarToWideStr(value)) + "] kind " +
                                std::to_string(value.index());
    EXPECT_EQ(Show(got), Show(expected)) << context;
    EXPECT_EQ(Show(buffer), Show(expected)) << context;
    EXPECT_EQ(colour, expectedColour) << context;
    EXPECT_EQ(heldColour, expectedColour) << context;
}

void ExpectSameDateTime(const WideString& format) {
    bool expectedDate = false, expectedTime = false;
    const bool expected = ReferenceHasXlsDateTime(format, expectedDate, expectedTime);
    bool date = !expectedDate, time = !expectedTime;
    EXPECT_EQ(HasXlsDateTime(format, date, time), expected) << Show(format);
    EXPECT_EQ(date, expectedDate) << Show(format);
    EXPECT_EQ(time, expectedTime) << Show(format);
}

}  // namespace

TEST(CompiledNumFormat, EveryFormatAndValueAsTheInterpreterShowsIt) {
    const std::vector<TBiffVariant> values = Values();
    for (const WideString& format : Formats()) {
        const TBiffNumFormat compiled(format);
        WideString buffer;
        for (const TBiffVariant& value : values) ExpectSame(compiled, format, value, buffer);
        // Backwards too: nothing one value leaves behind may change the next one's text.
        for (auto it = values.rbegin(); it != values.rend(); ++it) ExpectSame(compiled, format, *it, buffer);
        ExpectSameDateTime(format);
    }
}

TEST(CompiledNumFormat, GeneratedFormatsAsTheInterpreterShowsThem) {
    const std::u16string pieces[] = {
        u"0", u"#", u".", u",", u"%", u"E+", u"e-", u"E", u"-", u"+", u"d", u"dd", u"ddd", u"dddddd", u"m",
        u"mm", u"mmm", u"mmmm", u"yy", u"yyyy", u"h", u"hh", u"n", u"s", u"ss", u".0", u".00", u".000", u"AM/PM",
        u"am/pm", u"A/P", u"AMPM", u"c", u"t", u"tt", u"q", u"w", u":", u"/", u" ", u"\"", u"\"lit\"", u"\\", u"*",
        u"_", u"[", u"]", u"[Red]", u"[Blue]", u"[$", u"[$USD-409]", u"[$₩-412]", u"[$-412]", u"[h]", u"[>=100]",
        u";", u"@", u"?", u"G", u"한", u"\"년\"", u"\u00B4", u"\u00FF", u"$", u"(", u")", u"'",
    };
    const std::vector<TBiffVariant> values = Values();
    std::mt19937 rng(20261213);
    for (int round = 0; round < 4000; ++round) {
        std::u16string format;
        const int count = 1 + int(rng() % 10);
        for (int k = 0; k < count; ++k) format += pieces[rng() % std::size(pieces)];
        const TBiffNumFormat compiled(format);
        WideString buffer;
        for (int k = 0; k < 6; ++k) ExpectSame(compiled, format, values[rng() % values.size()], buffer);
        ExpectSameDateTime(format);
        if (HasFailure()) break;
    }
}
