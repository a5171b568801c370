// zv: own unit
// Values rendered with number formats under the Korean settings of a school PC.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NumFormatTestUtil.h"
#include "spreadsheet/UBiffNumFormat.h"

namespace {

constexpr TColor Unchanged = 0x123456;
constexpr TColor Red = 0x0000FF;

struct TRenderCase {
    const char16_t* Format;
    TBiffVariant Value;
    const char16_t* Expected;
    TColor Colour = Unchanged;
};

TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return TDateTime(EncodeDate(y, m, d).Val + EncodeTime(h, n, s, 0).Val);
}
double Time(int h, int n, int s) { return EncodeTime(h, n, s, 0).Val; }

std::string Show(const WideString& w) { return ToUtf8(w); }

void Check(const std::vector<TRenderCase>& cases) {
    for (const TRenderCase& c : cases) {
        TColor colour = Unchanged;
        const WideString got = BiffFormatValue(c.Value, c.Format, colour);
        EXPECT_EQ(Show(got), Show(c.Expected)) << "format [" << Show(c.Format) << "] value ["
                                               << Show(VarToWideStr(c.Value)) << "]";
        EXPECT_EQ(colour, c.Colour) << "format [" << Show(c.Format) << "]";
    }
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(BiffFormatValue, SectionsSignsLiteralsAndFallbacks) {
    Check({
        {u"0.00", 3.14159, u"3.14"},
        {u"0.00", -3.14159, u"-3.14"},
        {u"#,##0;[Red]-#,##0", -1234.0, u"-1,234", Red},
        {u"#,##0;[Red]-#,##0", 1234.0, u"1,234"},
        {u"#,##0;[Red]-#,##0", Int64(-1234), u"-1,234", Red},
        {u"0;-0;\"zero\"", 0.0, u"zero"},
        {u"0;-0;\"zero\"", Int64(0), u"zero"},
        {u"0;-0", 0.0, u"0"},
        {u"0;(0)", -7.0, u"(7)"},
        {u"0%", 0.25, u"25%"},
        {u"[$USD-409] #,##0.00", 5.0, u"USD 5.00"},
        {u"[$USD]0", 5.0, u"USD5"},
        {u"[$USD] 0", 5.0, u"USD 5"},
        {u"General", 1234.5, u"1234.5"},
        {u"General", 0.1 + 0.2, u"0.3"},
        {u"# ?/?", 0.5, u"0.5"},
        {u"", 3.5, u"3.5"},
        {u"", Int64(1234567890123), u"1234567890123"},
        {u"\\#0", 12.0, u"#12"},
        {u"*x0", 12.0, u"12"},  // a fill: no width to fill
        {u"(0)\u00B4", 12.0, u"(12)\u00B4"},
        {u"0\u00FF", 12.5, u"12.5"},  // above the sets: plain text
        {u"\"Total \"0.0", 2.25, u"Total 2.3"},
        {u"0.00E+00", 1234.5, u"1.23E+03"},
        {u"0.00E+00", 0.000123, u"1.23E-04"},
        {u"0_", 5.25, u"5.25"},  // "_" with nothing after it is no step: plain text
        {u"0\\", 5.25, u"5"},  // a trailing escape shows nothing
        {u"0\"open", 5.25, u"5open"},  // an unclosed quote runs to the end
        {u"[$USD", 5.25, u"5.25"},  // no "]": plain text
        {u"0;-0;;@", 0.0, u""},  // an empty zero section shows nothing
        {u"0;\"minus\"", -3.0, u"minus"},
        {u"0;G", -3.0, u"3"},  // the negative section falls back to the value it was given
        {u"0;G", Int64(-3), u"3"},
    });
}

// "General" stands for the value's plain text where it is written: after the negative
// section's own minus, between literals. A point with no digit before it still shows the
// whole number.
TEST(BiffFormatValue, GeneralBesideSignsAndTextAndAPointWithoutLeadingDigits) {
    Check({
        {u"General;-General", -3.0, u"-3"},
        {u"General;-General", Int64(-3), u"-3"},
        {u"General;-General", -1234.5678, u"-1234.5678"},
        {u"General;-General", 3.0, u"3"},
        {u"General;[Red]-General", -3.0, u"-3", Red},
        {u"General;[Red]-General", 2.5, u"2.5"},
        {u"General;General", -3.0, u"3"},  // the second section writes no minus
        {u"General;(General)", -3.0, u"(3)"},
        {u"General;-General;\"zero\"", 0.0, u"zero"},
        {u"General\"점\"", 85.0, u"85점"},
        {u"general\"점\"", Int64(85), u"85점"},
        {u"\"총 \"General", 12.5, u"총 12.5"},
        {u"General \"pts\"", 0.25, u"0.25 pts"},
        {u"0.0;-General", -2.25, u"-2.25"},
        {u"General\"점\"", WideString(u"abc"), u"abc"},  // no text section: the text as it is
        {u".00", 28327.94, u"28327.94"},
        {u".00", 0.5, u".50"},
        {u".00", 0.0, u".00"},
        {u".00", -3.14159, u"-3.14"},
        {u".00", Int64(7), u"7.00"},
        {u".0#", 0.25, u".25"},
        {u".0#", 1234.5678, u"1234.57"},
        {u"#.00", 28327.94, u"28327.94"},
        {u"\"$\".00", 0.5, u"$.50"},
        {u".00;(.00)", -0.5, u"(.50)"},
        {u"#,##0.00;[Red]-.00", -0.5, u"-.50", Red},
        {u"d.mm.yyyy", At(2024, 3, 5), u"5.03.2024"},  // a point between date codes stays one
        {u"ss.00", Time(0, 0, 7) + 0.25 / 86400, u"07.25"},
    });
}

// Postal-code, registration-number and phone formats as spreadsheet programs write them, the
// literal escaped or quoted: the number's digits flow across the placeholders on both sides
// of it (the extra ones before the first), never the whole number in each part.
TEST(BiffFormatValue, DigitsFlowAcrossTheLiteralsBetweenThem) {
    Check({
        {u"000\\-000", 123456.0, u"123-456"},
        {u"000\\-000", Int64(123456), u"123-456"},
        {u"00\"-\"00", 1234.0, u"12-34"},
        {u"000\" \"000", 123456.0, u"123 456"},
        {u"000-0000", 1234567.0, u"123-4567"},
        {u"000\\-0000\\-0000", 1012345678.0, u"010-1234-5678"},
        {u"000\\-000", 12345678.0, u"12345-678"},
        {u"000\\-000", -123456.0, u"-123-456"},
        {u"000\\-000", 12.0, u"000-012"},
        {u"000\\-000", 0.0, u"000-000"},
        {u"000\\-000;\"neg \"000\\-000", -123456.0, u"neg 123-456"},
        {u"\"No. \"000\\-000", 1234.0, u"No. 001-234"},
        {u"###\\-####", 1234.0, u"-1234"},
        {u"0\" \"0\" \"0", 123456.0, u"1234 5 6"},
        {u"0\".\"00", 1234.0, u"12.34"},
        {u"00\\-00.00", 1.5, u"00-01.50"},
        {u"0.0\"x\"0", 123.456, u"123.4x6"},
        {u"#,##0\" 원\"", 1234567.0, u"1,234,567 원"},
        {u"#,##0\\-000", 1234567.0, u"1,234-,567"},
    });
}

// "[ss].00" shows the elapsed seconds and their hundredths, "[s]" without a leading zero; a
// length of time rounds to the fraction it shows and carries, a time of day never does.
TEST(BiffFormatValue, ElapsedSecondsWithFractions) {
    Check({
        {u"[ss].00", 14.53 / 86400, u"14.53"},
        {u"[ss].00", 9.8 / 86400, u"09.80"},
        {u"[s].00", 9.8 / 86400, u"9.80"},
        {u"[s].00", -14.53 / 86400, u"-14.53"},
        {u"[ss].00", 0.999 / 86400, u"01.00"},
        {u"[ss].000", 3725.678 / 86400, u"3725.678"},
        {u"[S].0", 75.25 / 86400, u"75.3"},
        {u"[mm]:ss.00", 14.53 / 86400, u"00:14.53"},
        {u"[mm]:ss.00", 59.996 / 86400, u"01:00.00"},
        {u"[h]:mm:ss.00", 3725.678 / 86400, u"1:02:05.68"},
        {u"mm:ss.0", 14.53 / 86400, u"00:14.5"},
        {u"mm:ss.0", 59.96 / 86400, u"00:59.9"},
        {u"[ss]", 14.53 / 86400, u"15"},
    });
}

// A fill ("*-") repeats its character to the cell's width: a text of no width shows none of it.
TEST(BiffFormatValue, AFillShowsNothingWithoutAWidth) {
    Check({
        {u"General*-", 85.0, u"85"},
        {u"General*-", -85.0, u"-85"},
        {u"0*-", 85.0, u"85"},
        {u"#,##0*.", 1234.0, u"1,234"},
        {u"_-* #,##0_-;-* #,##0_-;_-* \"-\"_-;_-@_-", 1234.0, u" 1,234 "},
        {u"_-* #,##0_-;-* #,##0_-;_-* \"-\"_-;_-@_-", -1234.0, u"-1,234 "},
        {u"_-* #,##0_-;-* #,##0_-;_-* \"-\"_-;_-@_-", 0.0, u" - "},
        {u"-General", 85.0, u"-85"},
        {u"General\"점\"", 85.0, u"85점"},
    });
}

TEST(BiffFormatValue, TextBooleanAndEmptyValues) {
    Check({
        {u"@", WideString(u"abc"), u"abc"},
        {u"0.00", WideString(u"abc"), u"abc"},
        {u"0.00", AnsiString("abc"), u"abc"},
        {u"0;0;0;\"<\"@\">\"", WideString(u"x"), u"<x>"},
        {u"0;0;0", WideString(u"x"), u"x"},
        {u"\"(\"@\")\"", WideString(u"x"), u"(x)"},
        {u"@?", WideString(u"x"), u"x"},
        {u"0.00", true, u"TRUE"},
        {u"0.00", false, u"FALSE"},
        {u"@", true, u"TRUE"},
        {u"", true, u"True"},
        {u"0.00", TBiffVariant(), u""},
        {u"0.00", TVarNull{}, u""},
    });
}

TEST(BiffFormatValue, DatesAndTimes) {
    const TDateTime march1 = At(2009, 3, 1);
    Check({
        {u"yyyy-mm-dd", march1, u"2009-03-01"},
        {u"yyyy-mm-dd", march1.Val, u"2009-03-01"},
        {u"yyyy-mm-dd", Int64(39873), u"2009-03-01"},
        {u"h:mm AM/PM", Time(18, 0, 0), u"6:00 오후"},
        {u"h:mm am/pm", Time(6, 5, 0), u"6:05 오전"},
        {u"h:mm AM/PM", 0.0, u"12:00 오전"},
        {u"h:mm AM/PM", 0.5, u"12:00 오후"},
        {u"hh:mm AM/PM", Time(23, 59, 0), u"11:59 오후"},
        {u"h:mm \"AM/PM\"", Time(18, 0, 0), u"18:00 AM/PM"},  // quoted: no marker
        {u"hAMPM", Time(13, 0, 0), u"1오후"},
        {u"dd h:mm AM/PM", At(2009, 3, 1, 0, 30), u"01 12:30 오전"},  // the day stays
        {u"yyyy-mm-dd h AM/PM", TDateTime(-1.75), u"1899-12-29 6 오후"},
        {u"mm:ss", Time(0, 0, 30), u"00:30"},
        {u"m:ss", Time(1, 2, 3), u"2:03"},
        {u"mm \"min\"", Time(1, 2, 3), u"12 min"},  // no seconds after it: the month (of 1899-12-30)
        {u"mmm:ss", march1, u"3월:00"},
        {u"h:mm", Time(13, 5, 9), u"13:05"},
        {u"mmmm d, yyyy", At(2024, 3, 5), u"3월 5, 2024"},
        {u"yyyy E+ -%", At(2024, 3, 5), u"2024 E+ -%"},
        {u"[h]:mm:ss", Time(1, 2, 3), u"1:02:03"},
        // Fractions of a second: rounded to the digits shown, never carried into the second.
        {u"mm:ss.0", 1234.5678, u"37:37.9"},
        {u"hh:mm:ss.00", 1234.5678, u"13:37:37.92"},
        {u"mm:ss.000", 1234.5678, u"37:37.920"},
        {u"ss.00", 0.0000011, u"00.10"},  // 0.095 s
        {u"mm:ss.0", 0.0000011, u"00:00.1"},
        {u"mm:ss.0", 0.99999999, u"59:59.9"},  // 59.999 s
        {u"hh:mm:ss.00", 0.99999999, u"23:59:59.99"},
        {u"h:mm:ss.0 AM/PM", 1234.56789012, u"1:37:45.7 오후"},
        {u"yyyy-mm-dd;yyyy", TDateTime(-5), u"###################"},
        {u"yyyy-mm-dd", TDateTime(-1), u"1899-12-29"},
        {u"", march1, u"2009-03-01"},
        {u"", At(2009, 3, 1, 18, 0), u"2009-03-01 오후 6:00:00"},
        {u"0.00", march1, u"39873.00"},
        // No calendar day holds these: the section shows the plain text.
        {u"yyyy-mm-dd", NaN, u"NAN"},
        {u"yyyy-mm-dd", Inf, u"INF"},
        {u"hh:mm", 1e10, u"10000000000"},
        {u"yyyy-mm-dd", -700000.0, u"-700000"},
        {u"\"on \"yyyy", TDateTime(3e6), u"3000000"},
        {u"", TDateTime(NaN), u"NAN"},
    });
}

// An elapsed time shows the whole length of the value in its unit and the parts after it what
// is left, all rounded to the second unless fractions of one are shown; a negative length
// shows its sign first.
TEST(BiffFormatValue, ElapsedTimes) {
    Check({
        {u"[h]:mm:ss", 1234.5678, u"29629:37:38"},
        {u"[mm]:ss", 1234.5678, u"1777777:38"},
        {u"[ss]", 1234.5678, u"106666658"},
        {u"[h]:mm", 1234.5678, u"29629:37"},
        {u"[H]:MM", Time(1, 30, 0) + 1, u"25:30"},
        {u"[hh]:mm:ss", Time(1, 2, 3), u"01:02:03"},
        {u"[h]:mm:ss", 0.0, u"0:00:00"},
        {u"[h]:mm:ss", 1.0, u"24:00:00"},
        {u"[h]:mm:ss", 0.999, u"23:58:34"},
        {u"[h]:mm:ss", 45000.999, u"1080023:58:34"},
        {u"[h]:mm:ss", 0.99999999, u"24:00:00"},  // 86399.999 s: a whole day once rounded
        {u"[h]:mm:ss", TDateTime(1.5), u"36:00:00"},
        {u"[h]:mm:ss", Int64(2), u"48:00:00"},
        {u"[h]:mm:ss", -5.0, u"-120:00:00"},
        {u"[h]:mm:ss", -1234.5678, u"-29629:37:38"},
        {u"[h]:mm:ss", -0.000001, u"0:00:00"},  // nothing left to be negative
        {u"[h]:mm:ss;\"before\"", -1.0, u"before"},
        {u"[h]:mm:ss;[h]\" h ago\"", -0.25, u"6 h ago"},
        {u"[mm]:ss.0", 1234.5678, u"1777777:37.9"},
        {u"[mm]:ss.0", 59.96 / 86400, u"01:00.0"},  // rounded to the tenth shown, carried
        {u"[h]", 1e10, u"10000000000"},            // no calendar day: the plain text
        {u"[h]", -3e6, u"-3000000"},
        {u"[x]0", 5.0, u"5"},                       // no elapsed code
        {u"[hm]0", 5.0, u"5"},
        // The built-in minutes and seconds with a tenth, its point written as a comma.
        {u"mm:ss,0", 1234.5678, u"37:37.9"},
        {u"mm:ss,00", 1234.5678, u"37:37.92"},
        {u"mm:ss,", 1234.5678, u"37:37,"},
    });
}

TEST(BiffFormatValue, KoreanFormats) {
    Check({
        {u"yyyy\"년\" m\"월\" d\"일\"", At(2024, 3, 5), u"2024년 3월 5일"},
        {u"[$₩-412]#,##0", 1234567.0, u"₩1,234,567"},
        {u"[$₩-412]#,##0;[Red][$₩-412]-#,##0", -1500.0, u"₩-1,500", Red},
        {u"@\"점\"", WideString(u"95"), u"95점"},
        {u"0\"점\"", 95.0, u"95점"},
        {u"0.0%", 0.125, u"12.5%"},
        {u"0.0%", 0.1234, u"12.3%"},
        {u"#,##0.00 _$", 1234.5, u"1,234.50  "},
        {u"yyyy\"년\" m\"월\" d\"일\";\"이전\"", TDateTime(-3), u"###################"},
        {u"yyyy\"년\" m\"월\" d\"일\";\"이전\"", -3.0, u"이전"},
        {u"yyyy-mm-dd dddd", At(2024, 3, 5), u"2024-03-05 화요일"},
        {u"mmmm d\"일\" (ddd)", At(2024, 3, 5), u"3월 5일 (화)"},
        {u"mmmm d일", At(2024, 3, 5), u"2024-03-05"},  // unquoted Hangul: plain text
    });
}

TEST(BiffFormatValue, OnlyALeadingColourNameSetsTheColour) {
    Check({
        {u"[Red]0", 5.0, u"5", Red},
        {u"[Blue]0;[Red]-0", 5.0, u"5", 0xFF0000},
        {u"[Blue]0;[Red]-0", -5.0, u"-5", Red},
        {u"0;[Red]-0", 5.0, u"5"},
        {u"[Black]0", 5.0, u"5", 0},
        {u"[Green]0", 5.0, u"5", 0x008000},
        {u"[Cyan]0", 5.0, u"5", 0xFFFF00},
        {u"[Magenta]0", 5.0, u"5", 0xFF00FF},
        {u"[White]0", 5.0, u"5", 0xFFFFFF},
        {u"[Yellow]0", 5.0, u"5", 0x00FFFF},
        {u"[red]0", 5.0, u"5", Red},
        {u"[Color10]0", 5.0, u"5", 0x008000},
        {u"0[Red]", 5.0, u"5"},
        {u"[Blue][Red]0", 5.0, u"5", 0xFF0000},
        {u"[>=100]0", 5.0, u"5"},
        {u"\"[Red]\"0", 5.0, u"[Red]5"},
        {u"0;0;0;[Green]@", WideString(u"t"), u"t", 0x008000},
        {u"[Red]0.00", true, u"TRUE"},
        {u"[Red]G", 5.0, u"5", Red},  // set before the section fell back
    });
}

// Colour names in any capitals, as other programs write them ("[RED]"), and the palette's
// colours by number.
TEST(BiffFormatValue, ColourNamesInAnyCapitalsAndByNumber) {
    Check({
        {u"[RED]0.00", 5.0, u"5.00", Red},
        {u"[red]0;[BLUE]-0", -5.0, u"-5", 0xFF0000},
        {u"[rEd]0", 5.0, u"5", Red},
        {u"[GREEN]0", 5.0, u"5", 0x008000},
        {u"[Color12]0.0", 5.0, u"5.0", 0x008080},
        {u"[COLOR12]0", 5.0, u"5", 0x008080},
        {u"[color3]0", 5.0, u"5", Red},
        {u"[Color1]0", 5.0, u"5", 0},
        {u"[Color56]0", 5.0, u"5", 0x333333},
        {u"[Color0]0", 5.0, u"5"},
        {u"[Color57]0", 5.0, u"5"},
        {u"[Color]0", 5.0, u"5"},
        {u"[Color1x]0", 5.0, u"5"},
        {u"[Reds]0", 5.0, u"5"},
    });
}

// The built-in formats of a workbook, each with a few values.
TEST(BiffFormatValue, BuiltInFormats) {
    const double t = Time(13, 5, 9);
    Check({
        {u"", 1234.5, u"1234.5"},
        {u"0", 1234.5, u"1235"},
        {u"0", -2.5, u"-3"},
        {u"0.00", 1234.5678, u"1234.57"},
        {u"0.00", 0.0, u"0.00"},
        {u"#,##0", 1234567.891, u"1,234,568"},
        {u"#,##0", -1234.5, u"-1,235"},
        {u"#,##0.00", 1234.5678, u"1,234.57"},
        {u"#,##0.00", 0.5, u"0.50"},
        {u"0%", 1.0, u"100%"},
        {u"0%", -0.125, u"-13%"},
        {u"0.00%", 0.5, u"50.00%"},
        {u"0.00%", 0.0123, u"1.23%"},
        {u"0.00E+00", 0.0, u"0.00E+00"},
        {u"0.00E+00", -98765.0, u"-9.88E+04"},
        {u"?/?", 0.5, u"0.5"},
        {u"# ?\?/?\?", 1.25, u"1.25"},
        {u"dd/mm/YYYY", 39873.0, u"01-03-2009"},
        {u"dd/mm/YYYY", At(2024, 12, 25), u"25-12-2024"},
        {u"DD-MMM-YY", 39873.0, u"01-3월-09"},
        {u"DD-MMM", 39873.0, u"01-3월"},
        {u"MMM-YY", 39873.0, u"3월-09"},
        {u"h:mm AM/PM", 0.75, u"6:00 오후"},
        {u"h:mm AM/PM", 39873.25, u"6:00 오전"},
        {u"h:mm:ss AM/PM", 0.0, u"12:00:00 오전"},
        {u"h:mm:ss AM/PM", t, u"1:05:09 오후"},
        {u"hh:mm", 0.75, u"18:00"},
        {u"hh:mm", t, u"13:05"},
        {u"hh:mm:ss", t, u"13:05:09"},
        {u"hh:mm:ss", 39873.0, u"00:00:00"},
        {u"dd/mm/YYYY hh:mm", 39873.75, u"01-03-2009 18:00"},
        {u"dd/mm/YYYY hh:mm", At(2024, 3, 5, 8, 7), u"05-03-2024 08:07"},
        {u"#,##0 _$;-#,##0 _$", 1234.5, u"1,235  "},
        {u"#,##0 _$;-#,##0 _$", -1234.5, u"-1,235  "},
        {u"#,##0 _$;-#,##0 _$", 0.0, u"0  "},
        {u"#,##0 _$;[Red]-#,##0 _$", 1234.5, u"1,235  "},
        {u"#,##0 _$;[Red]-#,##0 _$", -1234.5, u"-1,235  ", Red},
        {u"#,##0.00 _$;-#,##0.00 _$", 1234.5, u"1,234.50  "},
        {u"#,##0.00 _$;-#,##0.00 _$", -0.5, u"-0.50  "},
        {u"#,##0.00 _$;[Red]-#,##0.00 _$", 1234.5, u"1,234.50  "},
        {u"#,##0.00 _$;[Red]-#,##0.00 _$", -1234.5, u"-1,234.50  ", Red},
        {u"mm:ss", Time(0, 0, 30), u"00:30"},
        {u"mm:ss", t, u"05:09"},
        {u"[h]:mm:ss", t, u"13:05:09"},
        {u"mm:ss,0", Time(0, 0, 30), u"00:30.0"},
        {u"##0.0E+0", 1234.5, u"123.5E+1"},
        {u"##0.0E+0", 0.25, u"250.0E-3"},
        {u"@", 1234.5, u"1234.5"},
        {u"@", WideString(u"abc"), u"abc"},
    });
}

TEST(HasXlsDateTime, ReportsTheDateAndTimeOfTheSectionUsed) {
    struct TCase {
        const char16_t* Format;
        bool Date, Time;
    };
    const TCase cases[] = {
        {u"", false, false},
        {u"0", false, false},
        {u"0.00", false, false},
        {u"#,##0", false, false},
        {u"#,##0.00", false, false},
        {u"0%", false, false},
        {u"0.00%", false, false},
        {u"0.00E+00", false, false},
        {u"?/?", false, false},
        {u"# ?\?/?\?", false, false},
        {u"dd/mm/YYYY", true, false},
        {u"DD-MMM-YY", true, false},
        {u"DD-MMM", true, false},
        {u"MMM-YY", true, false},
        {u"h:mm AM/PM", false, true},
        {u"h:mm:ss AM/PM", false, true},
        {u"hh:mm", false, true},
        {u"hh:mm:ss", false, true},
        {u"dd/mm/YYYY hh:mm", true, true},
        {u"#,##0 _$;-#,##0 _$", false, false},
        {u"#,##0 _$;[Red]-#,##0 _$", false, false},
        {u"#,##0.00 _$;-#,##0.00 _$", false, false},
        {u"#,##0.00 _$;[Red]-#,##0.00 _$", false, false},
        {u"mm:ss", false, true},
        {u"[h]:mm:ss", false, true},
        {u"mm:ss,0", false, true},
        {u"##0.0E+0", false, false},
        {u"@", false, false},
        {u"yyyy-mm-dd", true, false},
        {u"yyyy\"년\" m\"월\" d\"일\"", true, false},
        {u"General", false, false},
        {u"c", true, false},
        {u"\"dd\"0", false, false},
        {u"0;yyyy", false, false},  // 10 takes the first section
        {u"yyyy;0", true, false},
        {u"mmmm", true, false},
        {u"ss", false, true},
    };
    for (const TCase& c : cases) {
        bool date = !c.Date, time = !c.Time;
        EXPECT_EQ(HasXlsDateTime(c.Format, date, time), c.Date || c.Time) << Show(c.Format);
        EXPECT_EQ(date, c.Date) << Show(c.Format);
        EXPECT_EQ(time, c.Time) << Show(c.Format);
    }
}

TEST(StringReplaceSkipQuotes, ReplacesOutsideQuotesInAnyCase) {
    struct TCase {
        const char16_t *Text, *Old, *New, *Expected;
    };
    const TCase cases[] = {
        {u"h:mm AM/PM", u"AM/PM", u"AMPM", u"h:mm AMPM"},
        {u"h:mm am/pm", u"AM/PM", u"AMPM", u"h:mm AMPM"},
        {u"h \"AM/PM\" am/Pm", u"AM/PM", u"AMPM", u"h \"AM/PM\" AMPM"},
        {u"\"a\"b\"c\"b", u"B", u"x", u"\"a\"x\"c\"x"},
        {u"\"open b", u"b", u"x", u"\"open b"},
        {u"한글am/pm", u"AM/PM", u"오후", u"한글오후"},
        {u"aaa", u"aa", u"b", u"ba"},
        {u"abc", u"", u"x", u"abc"},
        {u"am/p", u"AM/PM", u"x", u"am/p"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Show(StringReplaceSkipQuotes(c.Text, c.Old, c.New)), Show(c.Expected)) << Show(c.Text);
}
