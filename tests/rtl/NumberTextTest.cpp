// Fixed and general number texts take shortcuts that round the value's 18 digits as one
// integer; each must give the text that rounding them one digit at a time gives.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/FormatPattern.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SysUtils_p.h"

namespace {

// Ties in decimal and in binary, both sides of every power of ten the shortcuts cover and
// of their bounds (0.01, 2^53), and values far outside them.
std::vector<double> EdgeValues() {
    std::vector<double> values = {
        0.0, 0.125, 2.675, 1.005, 0.005, 0.015, 0.045, 9.995, 99.995, 999999.995, 0.5, 1.5, 2.5, 0.05, 0.95,
        0.1 + 0.2, 1.0 / 3, 2.0 / 3, 0.9999999999999999, 9.9999999999999982, 0.049999999999999996, 1e15,
        1e15 + 0.25, 4503599627370494.5, 4503599627370495.5, 9007199254740991.0, 9007199254740992.0,
        9007199254740994.0, 9007199254740991.0 / 3, 1e-5, 1e-7, 1e17, 123456789012345678.0, 1e21, 1e300,
        DBL_MAX, DBL_MIN, 5e-324, 123456.7890625, 1234.5678, 39873.75, 9362.142857142857,
        // From 2^52 to 2^53 every double is whole, odd or even.
        4503599627370496.0, 4503599627370497.0, 4503599627370499.0, 6755399441055745.0, 8888888888888889.0,
        9007199254740990.0,
    };
    for (int k = -3; k <= 17; ++k) {
        const double p = std::pow(10.0, k);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, HUGE_VAL), p / 2, p * 0.995});
    }
    for (double v : std::vector<double>(values)) values.push_back(-v);
    return values;
}

const int kDecimals[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                         15, 16, 17, 18, 19, 20, 25, 39, 40, 41, 100};

void ExpectFixedAsByDigits(double v, int decimals) {
    const AnsiString expected = rtl_detail::FixedTextByDigits(v, decimals);
    char buffer[rtl_detail::kFixedTextMax];
    const std::size_t length = rtl_detail::FixedText(v, decimals, buffer);
    ASSERT_EQ(AnsiString(buffer, length), expected) << "%.17g " << v << " decimals " << decimals;
    ASSERT_EQ(rtl_detail::FixedText(v, decimals), expected);
}

void ExpectGeneralAsByDigits(double v, int precision, int minExpDigits) {
    ASSERT_EQ(rtl_detail::GeneralText(v, precision, minExpDigits),
              rtl_detail::GeneralTextByDigits(v, precision, minExpDigits))
        << "value " << v << " precision " << precision << " exponent digits " << minExpDigits;
}

// Doubles of every kind the shortcuts meet: any bit pattern in their range and past it,
// decimal fractions with ties at some place, and whole and half numbers.
double RandomValue(std::mt19937_64& rng) {
    const double sign = rng() % 2 ? -1.0 : 1.0;
    switch (rng() % 4) {
    case 0: {
        const double mantissa = 1.0 + double(rng() >> 12) / double(1ull << 52);
        return sign * std::ldexp(mantissa, int(rng() % 75) - 12);
    }
    case 1: return sign * double(rng() % 100000000) / std::pow(10.0, double(rng() % 12));
    case 2: return sign * (double(rng() % (1ull << 53)) + (rng() % 2 ? 0.5 : 0.0)) / double(1ull << (rng() % 40));
    default: {
        double v;
        const UInt64 bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        return std::isfinite(v) ? v : sign;
    }
    }
}

}  // namespace

TEST(FixedText, EdgeValuesAsByDigits) {
    for (double v : EdgeValues())
        for (int decimals : kDecimals) ExpectFixedAsByDigits(v, decimals);
    for (double v : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, -0.0})
        for (int decimals : kDecimals) ExpectFixedAsByDigits(v, decimals);
}

TEST(FixedText, RandomValuesAsByDigits) {
    std::mt19937_64 rng(20261214);
    for (int k = 0; k < 200000; ++k) {
        const double v = RandomValue(rng);
        const int decimals = rng() % 8 == 0 ? int(rng() % 42) : int(rng() % 8);
        ExpectFixedAsByDigits(v, decimals);
    }
}

// The 18 digits are rounded half to even first, as printf gives them, then half away from
// zero to the decimals asked for: ties of the binary value go up, and a zero shows no minus.
TEST(FixedText, RoundsEighteenDigitsThenHalfAwayFromZero) {
    const std::tuple<double, int, const char*> cases[] = {
        {0.125, 2, "0.13"},
        {2.675, 2, "2.67"},  // the double lies below the tie
        {0.005, 2, "0.01"},  // and this one above it
        {4503599627370494.5, 0, "4503599627370495"},
        {1e15 + 0.25, 1, "1000000000000000.3"},
        {-2.5, 0, "-3"},
        {-0.004, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {0.1, 20, "0.10000000000000000600"},
        {1e-5, 4, "0.0000"},
        {1e-5, 5, "0.00001"},
        {9007199254740991.0, 2, "9007199254740991.00"},
        {123456.7890625, 5, "123456.78906"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NAN"},
        {-HUGE_VAL, 2, "-INF"},
    };
    for (auto& [v, decimals, text] : cases) {
        EXPECT_EQ(rtl_detail::FixedText(v, decimals), text) << v << " " << decimals;
        EXPECT_EQ(rtl_detail::FixedTextByDigits(v, decimals), text) << v << " " << decimals;
    }
}

TEST(GeneralText, EdgeAndRandomValuesAsByDigits) {
    std::vector<double> values = EdgeValues();
    std::mt19937_64 rng(20261215);
    for (int k = 0; k < 50000; ++k) values.push_back(RandomValue(rng));
    for (double v : values)
        for (int precision = 0; precision <= 19; ++precision)
            for (int minExpDigits : {0, 3}) ExpectGeneralAsByDigits(v, precision, minExpDigits);
}

// A pattern appends its text to what the buffer holds, a minus before its own text; wide
// text gets the text as the code page reads it.
TEST(FloatPattern, AppendsWhatFormatReturns) {
    const char* const patterns[] = {"", "0", "0.00", "#,##0", "#,##0.00", "#.##", ".00", "0.00;(0.00)",
                                    "0;-0;zero", "0.00E+00", "0'점'", "#,##0.000 원"};
    std::vector<double> values = EdgeValues();
    values.insert(values.end(), {-0.0, -0.004, -1.5, std::numeric_limits<double>::quiet_NaN(), -HUGE_VAL});
    for (const char* pattern : patterns) {
        const TFloatPattern compiled(pattern);
        for (double v : values) {
            const AnsiString text = compiled.Format(v);
            AnsiString buffer = "held 1:";
            compiled.AppendTo(buffer, v);
            EXPECT_EQ(buffer, "held 1:" + text) << pattern << " " << v;
            WideString wide = u"held 1:";
            compiled.AppendTo(wide, v);
            EXPECT_TRUE(wide == u"held 1:" + cp949::ToWide(text)) << pattern << " " << v;
            EXPECT_EQ(text, FormatFloat(pattern, v)) << pattern << " " << v;
        }
    }
}

// Exponent patterns show the digits ExponentText gives: the value's own decimal digits
// rounded as fixed notation rounds them, not those of the value divided by a power of ten
// (56.35 is 56.350000000000001...: 5.64E+01).
TEST(FloatPattern, ExponentPatternsShowTheDigitsOfExponentText) {
    std::mt19937_64 rng(20261217);
    std::vector<double> values = EdgeValues();
    values.insert(values.end(), {56.35, 0.8745, 89.65, -30.85});
    for (int k = 0; k < 20000; ++k) values.push_back(RandomValue(rng));
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        for (int decimals : {0, 1, 2, 5}) {
            const AnsiString places = decimals == 0 ? "" : "." + AnsiString(std::size_t(decimals), '0');
            ASSERT_EQ(FormatFloat("0" + places + "E+00", v), rtl_detail::ExponentText(v, decimals + 1, 2)) << v;
        }
    }
}

// Fixed patterns show the digits FixedText gives, grouped in threes where asked.
TEST(FloatPattern, FixedPatternsShowTheDigitsOfFixedText) {
    std::mt19937_64 rng(20261216);
    std::vector<double> values = EdgeValues();
    for (int k = 0; k < 20000; ++k) values.push_back(RandomValue(rng));
    for (double v : values) {
        if (!(std::fabs(v) < 1e18)) continue;
        for (int decimals : {0, 2, 3}) {
            const AnsiString fixed = rtl_detail::FixedTextByDigits(std::fabs(v), decimals);
            const std::size_t dot = fixed.find('.');
            const AnsiString whole = fixed.substr(0, dot);
            AnsiString grouped;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
                grouped += whole[i];
            }
            const AnsiString fraction = dot == AnsiString::npos ? "" : fixed.substr(dot);
            const AnsiString sign = v < 0 && fixed.find_first_of("123456789") != AnsiString::npos ? "-" : "";
            const AnsiString places = decimals == 0 ? "" : "." + AnsiString(std::size_t(decimals), '0');
            ASSERT_EQ(FormatFloat("0" + places, v), sign + whole + fraction) << v;
            ASSERT_EQ(FormatFloat("#,##0" + places, v), sign + grouped + fraction) << v;
        }
    }
}

// A pattern of digits, point and fraction alone is written in one run; the same pattern with
// a literal after it goes step by step, and both must show the same digits.
TEST(FloatPattern, PlainPatternsShowWhatTheStepsShow) {
    const char* const patterns[] = {"0", "00000", "0.00", "#,##0", "#,##0.00", "0,000.00", "000,000", "#,###", "#",
                                    "#.##", ".00", "0.0#", "#,##0.###", "000.000", "0.", "."};
    std::mt19937_64 rng(20261217);
    std::vector<double> values = EdgeValues();
    for (int k = 0; k < 5000; ++k) values.push_back(RandomValue(rng));
    for (const char* pattern : patterns) {
        const AnsiString stepwise = AnsiString(pattern) + "'x'";
        for (double v : values) {
            ASSERT_EQ(FormatFloat(pattern, v) + "x", FormatFloat(stepwise, v)) << pattern << " " << v;
        }
    }
}
