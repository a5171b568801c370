// zv: own unit
// A number's text written in code page form at once (TBiffNumFormat::FormatNumberAnsi) against
// the wide text Format gives, converted: the same bytes and colour for every format it takes,
// and a refusal for every format or value that needs the wide path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"
#include "spreadsheet/UBiffNumFormat.h"

namespace {

std::string Utf8Of(const WideString& w) { return cp949::ToUtf8(cp949::FromWide(w)); }

TEST(DirectNumberText, DirectTextsAreTheConvertedWideTexts) {
    const char16_t* const formats[] = {
        u"", u"General", u"0", u"0.00", u"#,##0", u"#,##0.00", u"0%", u"0.0%", u"0.00E+00", u"##0.0E+0",
        u"[Red]0.0;[Blue]-0.0", u"0;-0;\"zero\"", u"0.00;(0.00)", u"General;General", u"[Green]General",
        u"0.000000000000000000000", u"#", u"#.##", u"0;;", u"General;-General", u"General;[Red]-General",
        u"General\"점\"", u".00", u".0#", u"#,##0.00;-.00",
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

// Runs of placeholders and a point with zeros ("0.00", "#,##0.000") are written from the
// value's exact bits: the same bytes as the wide path for values at, beside and far from the
// halves the rounding turns on, at the ends of the range, and with other separators.
TEST(DirectNumberText, FixedRunsAreTheConvertedWideTextsAtEveryRoundingEdge) {
    const char16_t* const formats[] = {
        u"0", u"0.0", u"0.00", u"0.000", u"#,##0", u"#,##0.00", u"#,##0.000", u"00.0", u"000000.00", u"#0.0",
        u"#", u"#,###", u"0.000000000", u"0.0000000000", u"0,000.00", u"[Red]0.00;[Blue]0.00", u"0.00;0.00;0.00",
        u"0.00%",
        // More integer zeros than any value in range has digits: sixteen laid out directly,
        // more by the general path, never past the text's room.
        u"#,##0000000000000000", u"0000000000000000.000000000", u"#,##00000000000000000.00",
        u"#,##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0##0.00",
    };
    std::vector<double> values = {
        0.0, -0.0, 0.5, 1.5, 2.5, -0.5, 0.05, 0.15, 0.25, 0.125, 0.375, 2.675, 1.005, 1.015, -1.005, 0.045,
        999.995, 9.995, 99999.995, 0.004, 0.005, 0.0049999999999999999, -0.004, -0.005, 1e-3, 5e-4, 0x1p-60,
        0x1p-61, 0x1p-70, 1e-20, 123456789.125, 999999999999.5, 999999999999.4, 1e12, 1e12 - 1, 1e11 + 0.5,
        99999999999.995, 4503599627370495.5, 9007199254740991.0, 1e15, 1e300, 0.1 + 0.2, 1.0 / 3, 2.0 / 3,
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        // Just below a half, but a half in 18 significant digits: shown rounded up.
        1000.005, 1000.255, 1000.505, -1000.005, 0.0195, 0.1245, 0.2185,
    };
    // Halves at every count of decimals and their neighbours one bit away.
    for (int decimals = 0; decimals <= 10; ++decimals)
        for (double whole : {0.0, 1.0, 7.0, 12345.0, 987654321.0}) {
            const double half = whole + 0.5 / std::pow(10.0, decimals) + std::floor(whole / 3) / std::pow(10.0, decimals);
            for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    std::mt19937_64 random(20261216);
    for (int k = 0; k < 3000; ++k) {
        const double scale = std::pow(10.0, std::uniform_int_distribution<int>(-8, 13)(random));
        const double v = std::uniform_real_distribution<double>(-1, 1)(random) * scale;
        values.push_back(v);
        values.push_back(std::round(v * 1000) / 1000);  // three decimals exactly as written
        values.push_back(std::round(v * 100) / 100 + 0.005);
        values.push_back(double(k) / 7);
    }

    const TFormatSettings kept = FormatSettings();
    auto restore = ScopeExit([&] { FormatSettings() = kept; });
    struct TSeparators {
        char Decimal, Thousands;
    } const separators[] = {{'.', ','}, {',', '.'}, {'.', ' '}, {'\'', '\''}};
    int taken = 0;
    for (const TSeparators& sep : separators) {
        FormatSettings().DecimalSeparator = sep.Decimal;
        FormatSettings().ThousandSeparator = sep.Thousands;
        for (const char16_t* f : formats) {
            const TBiffNumFormat format(f);
            int wrong = 0;
            for (double v : values) {
                TColor wideColour = 0x123456, directColour = 0x123456;
                const AnsiString expected = cp949::FromWide(format.Format(v, wideColour));
                AnsiString direct = "left over";
                if (!format.FormatNumberAnsi(v, directColour, direct)) continue;
                ++taken;
                if ((direct != expected || directColour != wideColour) && wrong++ < 5)
                    ADD_FAILURE() << Utf8Of(f) << " of " << std::hexfloat << v << ": " << direct << " instead of "
                                  << expected << " (separators " << sep.Decimal << sep.Thousands << ")";
            }
            EXPECT_EQ(wrong, 0) << Utf8Of(f);
        }
    }
    EXPECT_GT(taken, 100000);
}

// A format without a text section shows a text as it stands, which the import then converts
// from the value itself; one with a text section (its fourth, or an "@") does not.
TEST(DirectNumberText, TextsShownAsTheyStandAreTheValue) {
    const struct {
        const char16_t* Format;
        bool AsItIs;
    } cases[] = {
        {u"", true}, {u"General", true}, {u"0.00", true}, {u"yyyy-mm-dd", true}, {u"[Red]0;[Blue]-0;\"zero\"", true},
        {u"@", false}, {u"\"이름: \"@", false}, {u"0;-0;0;[Red]@", false}, {u"0;-0;0;\"text\"", false},
        {u"0;-0;0;", false},
    };
    const WideString texts[] = {u"", u"plain", u"학생 12", u"two\nlines", u"@"};
    for (const auto& c : cases) {
        const TBiffNumFormat format(c.Format);
        EXPECT_EQ(format.ShowsTextAsItIs(), c.AsItIs) << Utf8Of(c.Format);
        if (!format.ShowsTextAsItIs()) continue;
        for (const WideString& t : texts) {
            TColor colour = 0x123456;
            EXPECT_EQ(format.Format(t, colour), t) << Utf8Of(c.Format) << " of " << Utf8Of(t);
            EXPECT_EQ(colour, TColor(0x123456)) << Utf8Of(c.Format);
        }
    }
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
