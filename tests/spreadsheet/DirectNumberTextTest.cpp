// zv: own unit
// A number's text written in code page form at once (TBiffNumFormat::FormatNumberAnsi) against
// the wide text Format gives, converted: the same bytes and colour for every format it takes,
// and a refusal for every format or value that needs the wide path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Cp949.h"
#include "spreadsheet/UBiffNumFormat.h"

namespace {

std::string Utf8Of(const WideString& w) { return cp949::ToUtf8(cp949::FromWide(w)); }

TEST(DirectNumberText, DirectTextsAreTheConvertedWideTexts) {
    const char16_t* const formats[] = {
        u"", u"General", u"0", u"0.00", u"#,##0", u"#,##0.00", u"0%", u"0.0%", u"0.00E+00", u"##0.0E+0",
        u"[Red]0.0;[Blue]-0.0", u"0;-0;\"zero\"", u"0.00;(0.00)", u"General;General", u"[Green]General",
        u"0.000000000000000000000", u"#", u"#.##", u"0;;",
    };
    const double doubles[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 2.5, -2.5, 0.125, 1.0 / 3, -1.0 / 7, 123456.789, 1e15, -1e15, 1e16,
        9007199254740993.0, 1e-5, 1e-300, 1e300, 0.1 + 0.2, 12345678901234.5, 999.995, 0.005, -0.004,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min(),
    };
    const Int64 integers[] = {0, 1, -1, 7, 1000, -1000, 1234567, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN,
                              Int64(1) << 53, -(Int64(1) << 53) - 1};
    int taken = 0;
    for (const char16_t* f : formats) {
        const TBiffNumFormat format(f);
        auto check = [&](const TBiffVariant& value, const std::string& shown) {
            TColor wideColour = 0x123456, directColour = 0x123456;
            const AnsiString expected = cp949::FromWide(format.Format(value, wideColour));
            AnsiString direct = "left over";
            if (!format.FormatNumberAnsi(value, directColour, direct)) return;
            ++taken;
            EXPECT_EQ(direct, expected) << Utf8Of(f) << " of " << shown;
            EXPECT_EQ(directColour, wideColour) << Utf8Of(f) << " of " << shown;
        };
        for (double d : doubles) check(d, std::to_string(d));
        for (Int64 i : integers) check(i, std::to_string(i));
    }
    // Plain digits and number runs are taken, in every section.
    EXPECT_GT(taken, 400);
}

TEST(DirectNumberText, FormatsAndValuesThatNeedTheWidePathAreRefused) {
    struct TCase {
        const char16_t* Format;
        TBiffVariant Value;
    } const cases[] = {
        {u"yyyy-mm-dd", 46000.0},         {u"hh:mm", 0.5},
        {u"[h]:mm", 1.5},                 {u"0\" 점\"", 3.0},
        {u"\"점수 \"0", Int64(3)},        {u"0\"x\"", 3.0}, {u"#,##0.00\"\"", 3.0},
        {u"General", WideString(u"text")},
        {u"General", TDateTime(46000.0)}, {u"General", true},
        {u"0.00", TBiffVariant()},        {u"0;\"minus\"", -3.0},
    };
    for (const TCase& c : cases) {
        TColor colour = 0x123456;
        AnsiString text;
        EXPECT_FALSE(TBiffNumFormat(c.Format).FormatNumberAnsi(c.Value, colour, text)) << Utf8Of(c.Format);
        EXPECT_EQ(colour, TColor(0x123456)) << Utf8Of(c.Format);
    }
}

}  // namespace
