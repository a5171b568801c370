#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

// Sources are UTF-8 and compiled to CP949: "똠" is the bytes 8C 63, its trailing byte 'c';
// "갵" is 81 61 ('a'), "걕" 81 7A ('z'), "한" C7 D1.

TEST(Cp949, KoreanLiteralsAreCodePageBytes) {
    EXPECT_EQ(AnsiString("똠"), AnsiString("\x8C\x63"));
    EXPECT_EQ(AnsiString("한글"), AnsiString("\xC7\xD1\xB1\xDB"));
}

TEST(Cp949, ConvertsBothWaysAtTheEdges) {
    const AnsiString text = "학생 똠 갵걕 abc";
    EXPECT_EQ(cp949::ToWide(text), u"학생 똠 갵걕 abc");
    EXPECT_EQ(cp949::FromWide(u"학생 똠 갵걕 abc"), text);
    EXPECT_EQ(cp949::ToUtf8("학 a"), "\xED\x95\x99 a");
    EXPECT_EQ(cp949::FromUtf8(cp949::ToUtf8(text)), text);
}

TEST(Cp949, BadInputIsReplacedNotThrown) {
    // A lone lead byte at the end and an undefined pair.
    EXPECT_EQ(cp949::ToWide("a\xC7"), u"a\uFFFD");
    EXPECT_EQ(cp949::ToWide("\xC9\x20x"), u"\uFFFD x");
    // Characters outside the code page, and an emoji (one '?' for the surrogate pair).
    EXPECT_EQ(cp949::FromWide(u"a\u0E01b\U0001F600c"), "a?b?c");
    EXPECT_EQ(cp949::FromUtf8("a\xFF\xFEz"), "a??z");  // two bad bytes
}

TEST(Cp949, CutToWidthNeverLeavesHalfACharacter) {
    const std::tuple<const char*, std::size_t, const char*> cases[] = {
        {"한글", 0, ""}, {"한글", 1, ""}, {"한글", 2, "한"}, {"한글", 3, "한"}, {"한글", 4, "한글"},
        {"한글", 9, "한글"}, {"a한b", 2, "a"}, {"a한b", 3, "a한"},
        // Trailing bytes that look like ASCII letters.
        {"똠똠", 3, "똠"}, {"x갵걕", 4, "x갵"},
        // A stray lead byte is one byte of its own: C7 takes no ASCII trailing byte.
        {"\xC7" "ab", 1, "\xC7"}, {"\xC7" "ab", 2, "\xC7" "a"}, {"\x81" "ab", 1, ""},
    };
    for (auto& [text, width, expected] : cases) {
        AnsiString cut = cp949::CutToWidth(text, width);
        EXPECT_EQ(cut, AnsiString(expected)) << width;
        EXPECT_LE(cut.size(), width);
    }
}

TEST(Cp949, CharStartAndTrailBytes) {
    const AnsiString s = "a똠b갵";  // a 8C 63 b 81 61
    const std::size_t starts[] = {0, 1, 1, 3, 4, 4};
    const bool trail[] = {false, false, true, false, false, true};
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(cp949::CharStart(s, i), starts[i]) << i;
        EXPECT_EQ(cp949::IsTrailByteAt(s, i), trail[i]) << i;
    }
    EXPECT_EQ(cp949::CharStart(s, 99), s.size());
    EXPECT_FALSE(cp949::IsTrailByteAt(s, 99));
    // "cc" inside a run of double-byte characters is never a character start.
    EXPECT_EQ(cp949::CharStart("똠똠", 3), 2u);
}

TEST(Cp949, CaseChangesOnlySingleByteLetters) {
    EXPECT_EQ(cp949::Upper("ab똠갵걕z"), "AB똠갵걕Z");
    EXPECT_EQ(AnsiUpperCase("똠c"), "똠C");
    EXPECT_EQ(UpperCase("갵a"), "갵A");
    // Lower must not touch trailing bytes in 'A'-'Z' either ("갂" is 81 41).
    EXPECT_EQ(cp949::Lower("갂A"), "갂a");
    EXPECT_EQ(AnsiLowerCase("갂XY"), "갂xy");
}

// The per-character tables against iconv over the whole text: every BMP unit and every
// byte pair, alone and among others, converted twice (no conversion may change what a later
// one gives), then mixed texts and bad input of every kind.
TEST(Cp949, TablesAgreeWithIconvOnEveryCharacter) {
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        const char16_t c = char16_t(u);
        const WideString alone(1, c), among = WideString(u"\uAC00") + c + u"a" + c;
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(cp949::FromWide(alone), cp949::detail::FromWideIconv(alone)) << std::hex << u;
            ASSERT_EQ(cp949::FromWide(among), cp949::detail::FromWideIconv(among)) << std::hex << u;
        }
    }
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const char l = char(lead), t = char(trail);
            const AnsiString texts[] = {AnsiString{l, t}, AnsiString{l, t, 'A'}, AnsiString{'x', l, t, l},
                                        AnsiString{l, t, l, t}, AnsiString{l}, AnsiString{t, l}};
            for (int pass = 0; pass < 2; ++pass)
                for (const AnsiString& s : texts)
                    ASSERT_EQ(cp949::ToWide(s), cp949::detail::ToWideIconv(s)) << std::hex << lead << " " << trail;
        }
}

TEST(Cp949, TablesAgreeWithIconvOnMixedAndBadTexts) {
    const WideString wide[] = {
        u"\uD55C\uAE00 \u00E9 \u4E00",          // Hangul, Latin-1, a hanja
        WideString{char16_t(0xD83D), char16_t(0xDE00)},  // a surrogate pair: one "?"
        WideString{u'a', char16_t(0xD800), u'b'}, WideString{char16_t(0xDC00)},
        WideString{char16_t(0xDC00), char16_t(0xD800)},  // lone and reversed surrogates
        u"\uFFFD\uFEFF\uFFFF\u0080\u00A0",     // replacement, BOM, noncharacters, controls
        u"\u20AC\u2015\u3000\u00B7",           // symbols CP949 has or lacks
    };
    for (const WideString& w : wide) {
        EXPECT_EQ(cp949::FromWide(w), cp949::detail::FromWideIconv(w));
        EXPECT_EQ(cp949::ToWide(cp949::FromWide(w)), cp949::detail::ToWideIconv(cp949::FromWide(w)));
    }
    EXPECT_EQ(cp949::FromWide(WideString{char16_t(0xD83D), char16_t(0xDE00)}), "?");
    EXPECT_EQ(cp949::FromWide(WideString{u'a', char16_t(0xD800), u'b'}), "a?b");
    const AnsiString bytes[] = {
        "\xC7\xD1\xB1", "\xC7",          // a lead byte at the end
        "\xC8\x41" "A", "\x80", "\xFF", "a\xFF\xC7\xD1",  // a bad trail, bytes that start nothing
        "\x81\x41\x81", "\xA1\xA1\xFE\xFE\xC9\xA1",  // extended syllables, user-defined area
    };
    for (const AnsiString& s : bytes) EXPECT_EQ(cp949::ToWide(s), cp949::detail::ToWideIconv(s));
    EXPECT_EQ(cp949::ToWide("\xC7"), u"\uFFFD");
    EXPECT_EQ(cp949::ToWide("\xC8\x41" "A"), u"\uFFFDAA");

    // Random texts from a pool with every kind of unit in it, and random bytes.
    std::mt19937 rng(949);
    const char16_t pool[] = {u'a', u' ', 0x00E9, 0xAC00, 0xD7A3, 0xB611, 0x4E00, 0x3131, 0x2605, 0xD800, 0xDC00, 0xFFFD, 0x0100};
    for (int k = 0; k < 3000; ++k) {
        WideString w;
        for (int n = int(rng() % 12); n > 0; --n) w += pool[rng() % (sizeof pool / sizeof pool[0])];
        ASSERT_EQ(cp949::FromWide(w), cp949::detail::FromWideIconv(w)) << k;
        AnsiString b;
        for (int n = int(rng() % 12); n > 0; --n) b += char(rng() % 3 ? 0x81 + rng() % 0x7E : rng() % 0x100);
        ASSERT_EQ(cp949::ToWide(b), cp949::detail::ToWideIconv(b)) << k;
    }
}

// Texts kept in file form (UTF-16 little-endian, or a byte a character) convert as their wide
// texts do, into an output that keeps whatever it held before: every unit alone and among
// others, texts past the short-text buffer with and without a unit that needs iconv, and
// random texts.
TEST(Cp949, StoredFormsConvertAsTheirWideTexts) {
    AnsiString out = "left from before, longer than any text here but the long ones";
    auto viaUtf16 = [&](const WideString& w) {
        std::vector<unsigned char> bytes;
        for (char16_t c : w) bytes.push_back((unsigned char)(c & 0xFF)), bytes.push_back((unsigned char)(c >> 8));
        cp949::FromUtf16LEInto(bytes.data(), w.size(), out);
        return out;
    };
    auto viaLatin1 = [&](const std::vector<unsigned char>& bytes) {
        cp949::FromLatin1Into(bytes.data(), bytes.size(), out);
        return out;
    };
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        const char16_t c = char16_t(u);
        for (const WideString& w : {WideString(1, c), WideString(u"\uAC00") + c + u"a" + c})
            ASSERT_EQ(viaUtf16(w), cp949::FromWide(w)) << std::hex << u;
    }
    for (unsigned b = 0; b <= 0xFF; ++b) {
        const std::vector<unsigned char> alone{(unsigned char)b}, among{'x', (unsigned char)b, 'y', (unsigned char)b};
        ASSERT_EQ(viaLatin1(alone), cp949::FromWide(WideString(alone.begin(), alone.end()))) << std::hex << b;
        ASSERT_EQ(viaLatin1(among), cp949::FromWide(WideString(among.begin(), among.end()))) << std::hex << b;
    }

    const WideString hangul(200, u'\uD55C'), ascii(300, u'a');
    const std::vector<unsigned char> latin(300, 0xE9), plain(300, 'b');
    EXPECT_EQ(viaUtf16(hangul), cp949::FromWide(hangul));
    EXPECT_EQ(viaUtf16(hangul + u'\u00E9'), cp949::FromWide(hangul + u'\u00E9'));  // iconv, whole
    EXPECT_EQ(viaUtf16(ascii + char16_t(0xD800)), std::string(300, 'a') + "?");
    EXPECT_EQ(viaUtf16(u""), "");
    EXPECT_EQ(viaLatin1(latin), cp949::FromWide(WideString(latin.begin(), latin.end())));
    EXPECT_EQ(viaLatin1(plain), std::string(300, 'b'));
    EXPECT_EQ(viaLatin1({}), "");
    EXPECT_EQ(viaUtf16(u"\uD55C\uAE00 1"), "\xC7\xD1\xB1\xDB 1");

    std::mt19937 rng(0xC949);
    const char16_t pool[] = {u'a', u' ', 0x00E9, 0x00B7, 0xAC00, 0xD7A3, 0xB611, 0x4E00, 0x3131, 0xD800, 0xDC00, 0xFFFD};
    for (int k = 0; k < 3000; ++k) {
        WideString w;
        for (int n = int(rng() % 140); n > 0; --n) w += pool[rng() % (sizeof pool / sizeof pool[0])];
        ASSERT_EQ(viaUtf16(w), cp949::FromWide(w)) << k;
        std::vector<unsigned char> b;
        for (int n = int(rng() % 140); n > 0; --n) b.push_back((unsigned char)(rng() % 4 ? 'a' + rng() % 26 : rng() % 0x100));
        ASSERT_EQ(viaLatin1(b), cp949::FromWide(WideString(b.begin(), b.end()))) << k;
    }
}

// Ordinary Korean text converts by the tables alone: in a process of its own (the test re-run
// alone), converting it both ways loads none of iconv's converter modules, which cost the
// first such text about a millisecond. A text the tables cannot answer still goes to iconv.
TEST(Cp949, OrdinaryTextLoadsNoConverterModule) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto modulesLoaded = [] {
        std::FILE* f = std::fopen("/proc/self/maps", "r");
        if (!f) return true;
        char line[4096];
        bool found = false;
        while (std::fgets(line, sizeof line, f))
            if (std::strstr(line, "/gconv/")) found = true;
        std::fclose(f);
        return found;
    };
    EXPECT_EXIT(
        {
            const AnsiString text = "학생 성적 똠 갵걕 漢字 ㄱ abc";
            const WideString wide = cp949::ToWide(text);
            const bool same = cp949::FromWide(wide) == text && wide == u"학생 성적 똠 갵걕 漢字 ㄱ abc";
            const bool before = modulesLoaded();
            const bool unusual = cp949::FromWide(WideString{u'a', char16_t(0xD800)}) == "a?";
            std::exit(same && !before && unusual && modulesLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
