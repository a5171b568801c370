/*
 * Checks the conversions between numbers and text, mostly by running tables of inputs and expected
 * results through one loop per test. The early tests read integers and floating point numbers from
 * text, through variants that throw, return a flag or fall back to a default. The later ones write
 * numbers as text in general, fixed, hexadecimal and pattern forms. The last two take their
 * expected text from snprintf instead of a table, so that many values, some of them random, can be
 * compared digit by digit. The tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {

// One row for the StrToInt test; value is compared only when valid is true, so the 0 in refused
// rows is filler.
struct IntCase {
    const char* text;
    bool valid;
    int value;
};

// Blanks around a number are accepted, but not inside it or after its sign. Hexadecimal reaches
// the full 32 bits where decimal stops at INT_MAX.
const IntCase kIntCases[] = {
    {"0", true, 0},
    {"42", true, 42},
    {"  42  ", true, 42},
    {"+7", true, 7},
    {"-15", true, -15},
    {"2147483647", true, INT_MAX},
    {"-2147483648", true, INT_MIN},
    {"2147483648", false, 0},    // one past the top: refused, not wrapped
    {"-2147483649", false, 0},
    {"4294967296", false, 0},    // would wrap to 0 in 32 bits
    {"99999999999999999999", false, 0},
    {"$FF", true, 255},
    {"0x1f", true, 31},
    {"$7FFFFFFF", true, INT_MAX},
    {"$FFFFFFFF", true, -1},     // the 32-bit pattern, as the class library reads it
    {"$100000000", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"-", false, 0},
    {"$", false, 0},
    {"12abc", false, 0},
    {"1 2", false, 0},
    {"1.5", false, 0},
    {"1,000", false, 0},
    {"- 5", false, 0},
};

}  // namespace

TEST(StrToInt, TableOfEdgeCases) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.text);
        int out = 12345;
        EXPECT_EQ(TryStrToInt(c.text, out), c.valid);
        // No row has -777 as its value, so a default returned for a valid text cannot pass
        // unnoticed.
        EXPECT_EQ(StrToIntDef(c.text, -777), c.valid ? c.value : -777);
        if (c.valid) {
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            // Caught by hand because the message is compared too: it quotes the text as given,
            // blanks included.
            try {
                StrToInt(c.text);
                ADD_FAILURE() << "no exception";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), "'" + AnsiString(c.text) + "' is not a valid integer value");
            }
        }
    }
}

TEST(StrToInt, SixtyFourBitRange) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    // 2^63, one past the top; the next text is 2^64, which would wrap to 0 in 64 bits.
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_THROW(StrToInt64("18446744073709551616"), EConvertError);
}

// Reading stops at the first character that cannot continue the number, so "  -34x" gives -34, and
// a text without leading digits gives 0 instead of an error.
TEST(LeadingInt, ReadsDigitsAndSaturates) {
    const std::pair<const char*, int> cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"  -34x", -34}, {"+5", 5}, {"3학년", 3},
        {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN}, {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (auto& [text, value] : cases) EXPECT_EQ(LeadingInt(text), value) << text;
}

TEST(FloatToStr, FifteenDigitsAsTheClassLibraryPrints) {
    // 0.1 + 0.2 is 0.30000000000000004 as a double; fifteen digits round that to 0.3. The exponent
    // form starts at 1e15, which needs sixteen digits, and below 0.0001. Negative zero loses its
    // sign.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"}, {1.0, "1"}, {-2.5, "-2.5"}, {85.1234, "85.1234"}, {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"}, {123456789012345.0, "123456789012345"}, {1e15, "1E15"},
        {0.0001, "0.0001"}, {0.00001, "1E-5"}, {-1.5e-7, "-1.5E-7"}, {100.0, "100"}, {-0.0, "0"}, {-42.0, "-42"},
    };
    for (auto& [v, text] : cases) EXPECT_EQ(FloatToStr(v), text) << v;
}

TEST(FloatToStr, GeneralFormWithAChosenPrecision) {
    // 123456 has six digits before the point, more than a precision of 3 can show, hence the
    // exponent. Doubles near 1e16 lie 2 apart, so 1e16 + 2 is exact.
    const std::tuple<double, int, const char*> cases[] = {
        {0.1 + 0.2, 15, "0.3"}, {0.1 + 0.2, 17, "0.30000000000000004"}, {2.0 / 3.0, 4, "0.6667"},
        {123456.0, 3, "1.23E5"}, {1e16 + 2, 17, "10000000000000002"},
    };
    for (auto& [v, precision, text] : cases) EXPECT_EQ(FloatToStrF(v, ffGeneral, precision, 0), text) << v;
}

// Fixed: the decimals asked for, rounded half away from zero on the value's significant
// digits; a value too large for the precision takes the general form.
TEST(FloatToStr, FixedFormWithDecimals) {
    // 1.005 is stored slightly below itself: taken to 15 digits first it is 1.00500000000000
    // again, which rounds to 1.01, while rounding the binary value directly would give 1.00.
    const std::tuple<double, int, int, const char*> cases[] = {
        {1.5, 15, 2, "1.50"},     {0.25, 15, 1, "0.3"},     {1.005, 15, 2, "1.01"},   {-0.25, 15, 1, "-0.3"},
        {99.999, 15, 2, "100.00"}, {0.004, 15, 2, "0.00"},  {-0.004, 15, 2, "0.00"},  {0, 15, 3, "0.000"},
        {123.456, 15, 0, "123"},  {0.5, 15, 0, "1"},        {9.95, 15, 1, "10.0"},    {1e-20, 15, 2, "0.00"},
        {12345.0, 3, 1, "1.23E4"},
    };
    for (auto& [v, precision, digits, text] : cases)
        EXPECT_EQ(FloatToStrF(v, ffFixed, precision, digits), text) << v << " " << digits;
}

TEST(StrToFloat, AcceptsPlainNumbersOnly) {
    const std::pair<const char*, double> good[] = {
        {"1.5", 1.5}, {"  -2.25 ", -2.25}, {"+3", 3}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1.5E-2", 0.015},
    };
    for (auto& [text, v] : good) EXPECT_DOUBLE_EQ(StrToFloat(text), v) << text;
    // C's strtod would take "0x10", "inf" and "nan", so these rows pin down a stricter grammar;
    // "1e999" is well formed but too large for a double.
    for (const char* bad : {"", "abc", "1.2.3", "1e", "e5", "1,5", "0x10", "inf", "nan", "1e999"}) {
        double out = 9;
        EXPECT_FALSE(TryStrToFloat(bad, out)) << bad;
        EXPECT_EQ(StrToFloatDef(bad, -1.0), -1.0) << bad;
    }
    try {
        StrToFloat("x1");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x1' is not a valid floating point value");
    }
}

TEST(Conversions, IntToHexAndBoolToStr) {
    // The second argument is a minimum width: 0x1234 keeps its four digits when asked for two. For
    // -1 it also decides how many F digits appear.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0x1234, 2), "1234");
    EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");
    EXPECT_EQ(IntToHex(-1, 16), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

TEST(FormatFloat, Placeholders) {
    // A 0 always shows a digit, a # only a needed one, so "#.##" turns 0.5 into ".5". Sections
    // after semicolons serve negative values and zero; the negative section supplies its own sign,
    // here parentheses.
    const std::tuple<const char*, double, const char*> cases[] = {
        {"0.00", 3.14159, "3.14"},     {"0.00", 0.005, "0.01"},     {"#.##", 0.5, ".5"},
        {"0.##", 1.0, "1"},            {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"000", 7, "007"},             {"0.0", -0.04, "0.0"},       {"0.0;(0.0)", -2.5, "(2.5)"},
        {"0;-0;zero", 0, "zero"},      {"0.00E+00", 12345, "1.23E+04"}, {"0'점'", 95, "95점"},
    };
    for (auto& [fmt, v, text] : cases) EXPECT_EQ(FormatFloat(fmt, v), text) << fmt << " " << v;
}

// Whole numbers take a shorter road to their digits: every one must read as printf's exact
// "%.0f" shows it, up to 2^53 and past it, with and without grouping and decimals.
TEST(FormatFloat, WholeNumbersShowTheirExactDigits) {
    std::vector<double> values = {1, 9, 10, 100, 1000, 1234, 99999, 100000, 123456789, 1e14, 999999999999999,
                                  1e15, 1234567890123456, 9007199254740991.0, 9007199254740992.0,
                                  9007199254740994.0, 1e17, 123456789012345678.0, 1e21};
    // From 7^19 on the powers exceed 2^53 and are rounded to a nearby double, which is still
    // whole.
    for (double p = 1; p < 1e18; p *= 7) values.push_back(std::floor(p));
    // Loops over a copy, since push_back on values may reallocate it during the walk. The list
    // holds no zero, whose negative printf would show as "-0".
    for (double v : std::vector<double>(values)) values.push_back(-v);
    for (double v : values) {
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.0f", v);
        EXPECT_EQ(FormatFloat("0", v), exact) << exact;
        EXPECT_EQ(FormatFloat("0.00", v), AnsiString(exact) + ".00") << exact;
        // The bounds keep each value within the digits available: 18 here, 15 for FloatToStr,
        // beyond which the exponent form appears.
        if (std::fabs(v) < 1e18) EXPECT_EQ(FloatToStrF(v, ffGeneral, 18, 0), exact) << exact;
        if (std::fabs(v) < 1e15) EXPECT_EQ(FloatToStr(v), exact) << exact;
    }
}

// From 0.01 to 2^53 the 18 significant digits come from integer arithmetic on the value's
// bits: each must equal printf's, ties of the binary value (123456789 + 1/1024 has 19
// digits ending in 5) rounded half to even as printf rounds them.
TEST(FloatToStrF, EighteenDigitsAsPrintfGivesThem) {
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 rng(20261213);
    std::vector<double> values = {0.01, 0.1, 0.3, 1.0 / 3, 2.0 / 3, 0.015, 99.995, 123456789.0009765625,
                                  123456789.0029296875, 9.99999999999999999, 0.099999999999999999, 1e15 + 0.5,
                                  9007199254740991.5, 4503599627370495.5, 1234.5678};
    for (int k = 0; k < 20000; ++k) {
        const double scale = std::ldexp(1.0, int(rng() % 60) - 7);
        // A whole number below 2^40 over a power of two has a short, exact binary fraction, which
        // makes ties likelier; the other branch fills all 53 bits, at scales from 2^-7 to 2^52.
        if (k % 3 == 0) values.push_back(double(rng() % (1ull << 40)) / double(1ull << (rng() % 24)));
        else values.push_back(std::fmod(double(rng() >> 11) / double(1ull << 53) * scale, 9e15));
    }
    for (double v : values) {
        if (v < 0.01 || v >= 9007199254740992.0) continue;
        char scientific[64], fixed[96];
        std::snprintf(scientific, sizeof scientific, "%.17e", v);
        // "%.17e" shows 18 significant digits, so its exponent already reflects the rounding. For
        // 1234.5678 it is 3, giving 4 digits before the point and 14 decimals; for 0.015 it is -2,
        // giving -1 and 19 decimals.
        const int digitsBeforePoint = std::atoi(std::strchr(scientific, 'e') + 1) + 1;
        std::snprintf(fixed, sizeof fixed, "%.*f", std::max(18 - digitsBeforePoint, 0), v);
        std::string expected = fixed;
        // The general form drops trailing zeros, so printf's padding goes too; requiring a point
        // protects the zeros of a whole number such as 100.
        if (expected.find('.') != std::string::npos) {
            while (expected.back() == '0') expected.pop_back();
            if (expected.back() == '.') expected.pop_back();
        }
        ASSERT_EQ(FloatToStrF(v, ffGeneral, 18, 0), expected) << scientific;
    }
}
