#include <gtest/gtest.h>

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
