#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

// "똠" is 8C 63: its trailing byte is 'c'. "갵" is 81 61 ('a').

TEST(Text, TrimRemovesControlAndBlankBytesOnly) {
    EXPECT_EQ(Trim(" \t\r\n학생 \x01"), "학생");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \n"), "  a");
    EXPECT_EQ(Trim("   "), "");
    // Bytes of double-byte characters are above 0x80 and stay.
    EXPECT_EQ(Trim("\xA1\xA1"), "\xA1\xA1");
}

TEST(Text, SearchesNeverMatchATrailingByte) {
    EXPECT_EQ(Pos("c", "똠c"), 2);  // byte search, as Pos is
    EXPECT_EQ(AnsiPos("c", "똠c"), 3);
    EXPECT_EQ(AnsiPos("c", "똠"), 0);
    EXPECT_EQ(AnsiPos("학", "가학"), 3);
    EXPECT_EQ(AnsiPos("", "abc"), 0);
    EXPECT_EQ(StringReplace("똠c똠C", "c", "X", rfReplaceAll | rfIgnoreCase), "똠X똠X");
    EXPECT_EQ(StringReplace("갵a", "A", "-", rfReplaceAll | rfIgnoreCase), "갵-");
    EXPECT_EQ(StringReplace("a.b.c", ".", "\\", 0), "a\\b.c");
    EXPECT_EQ(StringReplace("a.b.c", ".", "", rfReplaceAll), "abc");
    EXPECT_EQ(StringReplace("학생학생", "학", "반", rfReplaceAll), "반생반생");
    EXPECT_EQ(LastDelimiter("c", "c똠"), 1);
    EXPECT_FALSE(IsDelimiter("c", "똠", 2));
    EXPECT_TRUE(IsDelimiter("\\:", "C:\\", 3));
}

TEST(Text, CopyClampsLikeTheClassLibrary) {
    const std::tuple<int, int, const char*> cases[] = {
        {1, 3, "abc"}, {2, 2, "bc"}, {0, 2, "ab"}, {-5, 2, "ab"}, {4, 10, "de"},
        {6, 1, ""},    {5, 0, ""},   {2, -1, ""},
    };
    for (auto& [index, count, text] : cases) EXPECT_EQ(Copy("abcde", index, count), text) << index << "," << count;
}

TEST(Text, Comparisons) {
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_TRUE(SameText("Student.DBF", "student.dbf"));
    EXPECT_FALSE(SameText("똠", "\x8C\x43"));  // a different character, trailing byte 'C'
    EXPECT_LT(CompareStr("ABC", "abc"), 0);
    EXPECT_GT(CompareStr("b", "a"), 0);
    EXPECT_LT(CompareStr("a", "ab"), 0);
    // Locale order: Hangul by syllable, though the extended syllable "똠" (8C 63) has a
    // smaller code than "가" (B0 A1) in the code page.
    EXPECT_LT(AnsiCompareStr("가", "똠"), 0);
    EXPECT_LT(AnsiCompareText("a", "B"), 0);
    EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
    EXPECT_LT(AnsiCompareStr("abc", "ABC"), 0);
    EXPECT_TRUE(AnsiSameText("Kim 학생", "KIM 학생"));
}

// Bytes the code page cannot decode must not make different texts compare equal.
TEST(Text, LocaleComparisonsKeepUndecodableBytesApart) {
    struct Case {
        AnsiString a, b;
    } const cases[] = {{"\x80", "\xFF"}, {"x\x80y", "x\xFFy"}, {"\xC9", "\xFE"}, {"a\x80", "A\xFF"}};
    for (const Case& c : cases) {
        EXPECT_NE(AnsiCompareStr(c.a, c.b), 0) << cp949::ToUtf8(c.a);
        EXPECT_NE(AnsiCompareText(c.a, c.b), 0) << cp949::ToUtf8(c.a);
        EXPECT_EQ(AnsiCompareStr(c.a, c.b), -AnsiCompareStr(c.b, c.a));
        EXPECT_EQ(AnsiCompareText(c.a, c.b), -AnsiCompareText(c.b, c.a));
        EXPECT_FALSE(AnsiSameText(c.a, c.b));
    }
    // Case still does not count where it did not.
    EXPECT_EQ(AnsiCompareText("a\x80", "A\x80"), 0);
    EXPECT_EQ(AnsiCompareText("\xA3\xE1", "\xA3\xC1"), 0);  // full-width a and A
}

// The wide comparison keeps the narrow one's order for every text the code page holds, and
// puts characters beyond the BMP (surrogate pairs) after all others, by code point.
TEST(Text, WideCompareTextFollowsAnsiCompareText) {
    const AnsiString narrow[] = {"", "a", "B", "abc", "ABC", "abd", "가", "가나", "똠", "김철수", "Kim 학생",
                                 "KIM 학생", "\xA3\xE1", "\xA3\xC1", "12", "1a"};
    for (const AnsiString& a : narrow)
        for (const AnsiString& b : narrow)
            EXPECT_EQ(WideCompareText(cp949::ToWide(a), cp949::ToWide(b)), AnsiCompareText(a, b))
                << cp949::ToUtf8(a) << " / " << cp949::ToUtf8(b);
    struct Case {
        WideString a, b;
        int expected;
    } const cases[] = {
        {u"\U0001D11E", u"\uFFFD", 1},       // a pair's code point lies above every BMP unit
        {u"\uE000", u"\U00010000", -1},
        {u"x\U0001D11E", u"X\U0001D11E", 0},
        {u"\U0001D11E", u"\U0001D11Ea", -1},  // shorter first on a common start
        {WideString(1, char16_t(0xD800)), WideString(1, char16_t(0xD800)), 0},  // a lone surrogate: its unit
        {WideString(1, char16_t(0xD800)), u"\uE000", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideCompareText(c.a, c.b), c.expected);
        EXPECT_EQ(WideCompareText(c.b, c.a), -c.expected);
    }
}

// Letter case is ignored in every script that has it, the same way in the wide and the
// narrow comparison; with case counting the lower-case letter still comes first.
TEST(Text, LocaleComparisonsFoldCaseBeyondAscii) {
    struct Case {
        WideString a, b;
        int text;  // WideCompareText(a, b)
    } const cases[] = {
        {u"\u00C9cole", u"\u00E9cole", 0},        // É and é
        {u"\u0150", u"\u0151", 0},                // Ő and ő
        {u"\u03A9", u"\u03C9", 0},                // Ω and ω
        {u"\u0414\u0430", u"\u0434\u0410", 0},    // Да and дА
        {u"\uFF21", u"\uFF41", 0},                // full-width A and a
        {u"\u00E9", u"f", 1},                      // é after every ASCII letter, as É
        {u"\u00E9", u"\u00CA", -1},                // é (as É) before Ê
        {u"\u0E01", u"\u0E02", -1},                // Thai has no case: by character
        {u"\uAC00", u"\uAC01", -1},                // Hangul by syllable
        {u"\u00DF", u"SS", 1},                     // ß has no one-letter upper case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideCompareText(c.a, c.b), c.text) << cp949::ToUtf8(cp949::FromWide(c.a));
        EXPECT_EQ(WideCompareText(c.b, c.a), -c.text);
    }
    // The code page's Cyrillic and Greek letters: the narrow comparison folds them alike.
    const AnsiString upperDe = cp949::FromWide(u"\u0414"), lowerDe = cp949::FromWide(u"\u0434");
    ASSERT_NE(upperDe, lowerDe);
    EXPECT_EQ(AnsiCompareText(upperDe, lowerDe), 0);
    EXPECT_LT(AnsiCompareStr(lowerDe, upperDe), 0) << "the lower-case letter first";
    EXPECT_EQ(AnsiCompareText(cp949::FromWide(u"\u03A9"), cp949::FromWide(u"\u03C9")), 0);
    EXPECT_EQ(WideCompareText(cp949::ToWide(upperDe), cp949::ToWide(lowerDe)), AnsiCompareText(upperDe, lowerDe));
}

TEST(Text, Quoting) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(AnsiDequotedStr("\"a\"\"b\"", '"'), "a\"b");
    EXPECT_EQ(AnsiDequotedStr("'학생' rest", '\''), "학생");
    EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
    EXPECT_EQ(AnsiDequotedStr("''", '\''), "");
    EXPECT_EQ(AnsiDequotedStr("'open", '\''), "open");
}

TEST(Text, LineBreaksAndFill) {
    EXPECT_EQ(AdjustLineBreaks("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', -1), "");
}

TEST(Text, WideUpperCaseCoversLettersBeyondAscii) {
    // Escapes: the assertion macros quote their arguments as narrow text, and CP949 has no
    // e-acute or sharp s.
    EXPECT_EQ(WideUpperCase(u"abc xyz"), u"ABC XYZ");
    EXPECT_EQ(WideUpperCase(u"\u00E9 \u00DF \u03C9 \u0436"), u"\u00C9 \u00DF \u03A9 \u0416");  // sharp s stays
    EXPECT_EQ(WideUpperCase(u"\uFF41\uFF42"), u"\uFF21\uFF22");  // full-width letters of Korean text
    EXPECT_EQ(WideUpperCase(u"\uAE40a1"), u"\uAE40A1");
    const WideString pair = u"\xD83D\xDE00";  // a surrogate pair stays whole
    EXPECT_EQ(WideUpperCase(pair), pair);
}
