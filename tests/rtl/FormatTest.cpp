/*
 * Checks the printf-like formatting calls in three ways: a table of formats with exact expected
 * texts, tests of raised errors and of the separator settings, and seeded random specifiers
 * compared with a model. The table and the error tests build argument vectors for FormatArgs,
 * while the others pass plain C++ values to Format or RaiseFmt. The expected texts rely on '.' and
 * ',' as separators, so the one test that changes those shared settings puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {

// The type stored in args matters as much as the value: Int64(1) and 1.0 suit different
// conversions, and a mismatch raises instead of converting.
struct FormatCase {
    const char* fmt;
    std::vector<TFormatArg> args;
    const char* expected;
};

const std::vector<FormatCase>& Cases() {
    // Precision on an integer is a minimum digit count, applied before the width: "%6.3d" turns 5
    // into 005, then pads to six. With %e it counts all significant digits, so 3 gives -1.23E+004.
    // An index such as "1:" also moves the position for later plain specifiers: after "%0:s" the
    // next "%s" takes argument 1, hence "b a b". Surplus arguments are ignored.
    static const std::vector<FormatCase> cases = {
        {"%d", {Int64(42)}, "42"},
        {"%d", {Int64(-42)}, "-42"},
        {"%4d", {Int64(7)}, "   7"},
        {"%-4d|", {Int64(7)}, "7   |"},
        {"%04d", {Int64(-7)}, "-007"},
        {"%02d", {Int64(5)}, "05"},
        {"%02d", {Int64(123)}, "123"},
        {"%.8d", {Int64(1234)}, "00001234"},
        {"%.3d", {Int64(-5)}, "-005"},
        {"%6.3d", {Int64(5)}, "   005"},
        {"%u", {UInt64(18446744073709551615ull)}, "18446744073709551615"},
        {"%u", {Int64(-1)}, "4294967295"},
        {"%x", {Int64(255)}, "FF"},
        {"%X", {Int64(48879)}, "BEEF"},
        {"0x%2x", {Int64(5)}, "0x 5"},
        {"%.2x", {Int64(5)}, "05"},
        {"%x", {Int64(-1)}, "FFFFFFFF"},
        {"%f", {1.0}, "1.00"},
        {"%.2f", {3.14159}, "3.14"},
        // Ties round away from zero, as the class library rounds its decimal digits.
        {"%.0f", {2.5}, "3"},
        {"%.2f", {0.125}, "0.13"},
        {"%.2f", {-0.125}, "-0.13"},
        {"%.2f", {1.005}, "1.00"},  // 1.00499999... in binary
        {"%.2f", {99.995}, "100.00"},
        {"%.2f", {1e-9}, "0.00"},
        {"%.3f", {0.0005}, "0.001"},
        {"%8.4f", {85.12345 + 0.00001}, " 85.1235"},
        {"%8.4f", {85.12341}, " 85.1234"},
        {"%8.4f", {100.00001}, "100.0000"},
        {"%8.2f%8.2f", {1.5, -2.25}, "    1.50   -2.25"},
        {"%.2f", {-0.001}, "0.00"},
        {"%08.2f", {-3.5}, "-0003.50"},
        {"%e", {1.0}, "1.00000000000000E+000"},
        {"%.3e", {-12345.0}, "-1.23E+004"},
        {"%g", {0.5}, "0.5"},
        {"%g", {1e20}, "1E20"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234.0}, "-1,234"},
        {"%s", {AnsiString("학생")}, "학생"},
        {"%-10s|", {AnsiString("abc")}, "abc       |"},
        {"%5s", {AnsiString("ab")}, "   ab"},
        {"%.3s", {AnsiString("abcdef")}, "abc"},
        {"%.3s", {AnsiString("가나다")}, "가"},  // never half a character
        {"%-6.4s|", {AnsiString("가나다")}, "가나  |"},
        {"%*d", {Int64(5), Int64(42)}, "   42"},
        {"%-*d|", {Int64(4), Int64(1)}, "1   |"},
        {"%.*f", {Int64(1), 2.25}, "2.3"},
        {"%c%c", {Int64('o'), Int64('k')}, "ok"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {AnsiString("a"), AnsiString("b")}, "b a b"},
        {"dovidazu-%s-%4d년도", {AnsiString("중학교"), Int64(2024)}, "dovidazu-중학교-2024년도"},
        {".\\%4ddata\\%02d-%d-%02d.dbf", {Int64(2024), Int64(1), Int64(2), Int64(5)},
         ".\\2024data\\01-2-05.dbf"},
        {"%s%.8d", {AnsiString("A"), Int64(42)}, "A00000042"},
        {"Windows %s %d.%.2d.%.3d %s", {AnsiString("NT"), Int64(5), Int64(1), Int64(2600), AnsiString("SP3")},
         "Windows NT 5.01.2600 SP3"},
        {"no args", {Int64(1)}, "no args"},
    };
    return cases;
}

}  // namespace

TEST(Format, TableOfConversions) {
    for (const FormatCase& c : Cases()) EXPECT_EQ(FormatArgs(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(Format, TemplateMapsCppTypes) {
    const char* cstr = "x";
    // 2.25 is exact in binary, so the float argument is a true tie and must go up to 2.3.
    EXPECT_EQ(Format("%d|%d|%u|%s|%s|%.1f", 3, (short)-2, 7u, cstr, AnsiString("y"), 2.25f), "3|-2|7|x|y|2.3");
    EXPECT_EQ(Format("%d", true), "1");
    int v = 0;
    // The address differs between runs, so just its length is checked: two hex digits per byte, 16
    // for an 8-byte pointer.
    EXPECT_EQ(Format("%p", &v).size(), sizeof(void*) * 2);
    EXPECT_EQ(Format("%p", static_cast<void*>(nullptr)), AnsiString(sizeof(void*) * 2, '0'));
}

TEST(Format, MismatchAndMissingArgumentsRaise) {
    // The first eight rows pair a valid conversion with the wrong argument type, even where the
    // value would convert, as 1 for %f. The others have a letter that is not accepted or end
    // before any letter.
    const std::pair<const char*, std::vector<TFormatArg>> bad[] = {
        {"%d", {2.5}},
        {"%d", {AnsiString("1")}},
        {"%s", {Int64(1)}},
        {"%f", {Int64(1)}},
        {"%x", {1.0}},
        {"%c", {AnsiString("a")}},
        {"%p", {Int64(0)}},
        {"%*d", {AnsiString("5"), Int64(1)}},
        {"%k", {Int64(1)}},
        {"%m", {1.0}},
        {"abc %", {}},
        {"%5", {Int64(1)}},
    };
    for (const auto& [fmt, args] : bad) {
        try {
            FormatArgs(fmt, args);
            ADD_FAILURE() << fmt;
        } catch (const EConvertError& e) {
            // The message quotes the whole format string, not just the specifier that failed.
            EXPECT_EQ(e.Message(), "Format '" + AnsiString(fmt) + "' invalid or incompatible with argument");
        }
    }
    for (const char* fmt : {"%d", "%d %d", "%s %*d"}) {
        // The single argument must suit the first conversion, or the mismatch error would come
        // before the missing-argument one. In "%s %*d" the text feeds %s and the star finds
        // nothing left for its width.
        std::vector<TFormatArg> one = {std::string(fmt) == "%d %d" ? TFormatArg(Int64(1)) : TFormatArg(AnsiString("a"))};
        if (std::string(fmt) == "%d") one.clear();
        try {
            FormatArgs(fmt, one);
            ADD_FAILURE() << fmt;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "No argument for format '" + AnsiString(fmt) + "'");
        }
    }
}

TEST(Format, RaiseFmtThrowsTheRequestedType) {
    try {
        RaiseFmt<EListError>("List index out of bounds (%d)", 5);
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
}

TEST(Format, DecimalSeparatorFromSettings) {
    // A copy, not a reference: the assignments below write to the shared settings. A failed EXPECT
    // does not leave the test, so the restoring line still runs after one.
    TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    EXPECT_EQ(Format("%.2f", 1.5), "1,50");
    EXPECT_EQ(Format("%n", 1234.5), "1.234,50");
    EXPECT_EQ(FloatToStr(0.25), "0,25");
    EXPECT_DOUBLE_EQ(StrToFloat("0,25"), 0.25);
    FormatSettings() = saved;
}

// Widths, precisions and the '-' flag on signed integers and text, drawn with a fixed seed
// and checked against the C library (integers) and against whole characters
// (CP949 text: a precision never keeps half of one, padding counts bytes).
TEST(Format, WidthsAndPrecisionsAgainstAModel) {
    std::mt19937 rng(20240305);
    // One- and two-byte characters are mixed so that a precision can fall inside a character. The
    // pair 81 41 ends in the byte for 'A', which would pass for a letter if split off, and "%" in
    // an argument must come out as plain text.
    const std::vector<AnsiString> pieces = {"a", "Z", "%", " ", "가", "한", "\x81\x41", "\xA1\xA1"};
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 3000; ++round) {
        // -1 means the part is left out of the specifier; 0 is written out and is a different
        // case.
        const int width = pick(-1, 12), precision = pick(-1, 10);
        const bool left = pick(0, 1) == 1;
        AnsiString spec = AnsiString("%") + (left ? "-" : "");
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);

        const Int64 magnitudes[] = {0, 7, 42, 99999, INT32_MAX, INT64_MAX};
        Int64 v = magnitudes[pick(0, 5)] - pick(0, 1);
        // INT64_MIN has no positive counterpart, so negation cannot reach it; it takes the place
        // of -INT64_MAX.
        if (pick(0, 1)) v = v == INT64_MAX ? INT64_MIN : -v;
        // Enough room: the longest number is 19 digits and a sign, and widths stop at 12.
        char c[64];
        // C prints no digit for zero at precision 0; here a number always shows a digit.
        AnsiString cspec = AnsiString("%") + (left ? "-" : "");
        if (width >= 0) cspec += std::to_string(width);
        // Precisions 0 and 1 print the same for every nonzero value, so raising 0 to 1 changes the
        // C text for zero alone.
        if (precision >= 0) cspec += "." + std::to_string(std::max(precision, 1));
        std::snprintf(c, sizeof c, (cspec + "lld").c_str(), static_cast<long long>(v));
        EXPECT_EQ(Format(spec + "d", v), c) << spec << "d " << v;

        std::vector<std::size_t> sizes;  // byte length of each character
        AnsiString text;
        for (int k = pick(0, 6); k > 0; --k) {
            const AnsiString& p = pieces[std::size_t(pick(0, int(pieces.size()) - 1))];
            text += p;
            sizes.push_back(p.size());
        }
        AnsiString body;
        std::size_t kept = 0;
        for (std::size_t n : sizes) {
            // Stops at the first character that does not fit, even if a later, shorter one would:
            // with precision 3, "가한a" keeps just "가", 2 bytes.
            if (precision >= 0 && kept + n > std::size_t(precision)) break;
            kept += n;
        }
        body = text.substr(0, kept);
        // The size is cast to int because an absent width is -1, which would become huge in an
        // unsigned comparison and pad without need.
        if (width > int(body.size()))
            body = left ? body + AnsiString(width - body.size(), ' ') : AnsiString(width - body.size(), ' ') + body;
        EXPECT_EQ(Format(spec + "s", text), body) << spec << "s [" << cp949::ToUtf8(text) << "]";
    }
}
