// Text codings, typing, parsing and small searches of the grid's utility unit.
#include <gtest/gtest.h>

#include "grid/RorArar.h"

using namespace RorArar;

namespace {

const AnsiString CRLF = "\r\n";

// Separators as the tests state them: comma thousands, point decimals, '/' dates.
class Locale {
public:
    // Copies the whole settings record before the body changes it, since saved_ is initialised
    // first. The settings are shared by the whole test program, so an instance has to be a named
    // local: a temporary would put the old values back at the end of its own statement.
    Locale(char thousand, char decimal, char date = '/', const char* shortDate = "MM/dd/yyyy")
        : saved_(FormatSettings()) {
        FormatSettings().ThousandSeparator = thousand;
        FormatSettings().DecimalSeparator = decimal;
        FormatSettings().DateSeparator = date;
        FormatSettings().ShortDateFormat = shortDate;
    }
    // Runs on every way out of the scope, an exception included, so one test's separators never
    // reach the next.
    ~Locale() { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};

// One row of the coding table. fn is a plain function pointer, so only functions that take one
// text and return the result fit; FileToLf, with its extra flag, has a test of its own.
struct CodingCase {
    const char* name;
    AnsiString (*fn)(const AnsiString&);
    AnsiString in;
    AnsiString out;
};

TEST(RorArarCodings, TableOfEncodersAndDecoders) {
    // Literals such as "a\x0B" "b" are split because a hex escape takes every hex digit that
    // follows, and b is one. The codings are not all inverses: LFToCLF writes CR LF as a backslash
    // and n, but CLFToLF turns that back into a lone CR.
    const CodingCase cases[] = {
        {"LfToFile with CR", LfToFile, "a\r\nb", "a\t\bb"},
        {"LfToFile LF only stays", LfToFile, "a\nb", "a\nb"},
        {"LineFeedsToCSV", LineFeedsToCSV, "a\r\nb", "\"a\x0B" "b\""},
        {"LineFeedsToCSV lone CR stays", LineFeedsToCSV, "a\rb", "\"a\rb\""},
        {"LineFeedsToCSVNQ", LineFeedsToCSVNQ, "a\r\nb", "a\nb"},
        {"CSVToLineFeeds", CSVToLineFeeds, "a\x0B" "b", "a\r\nb"},
        {"CSVQuotes", CSVQuotes, "say \"hi\"", "say \"\"hi\"\""},
        {"LineFeedsToJava", LineFeedsToJava, "a\r\nb", "a~b"},
        {"JavaToLineFeeds", JavaToLineFeeds, "a~b", "a\r\nb"},
        {"JavaToLineFeeds caret", JavaToLineFeeds, "^", ""},
        {"LFToCLF", LFToCLF, "a\r\nb", "a\\nb"},
        {"CLFToLF", CLFToLF, "a\\nb", "a\rb"},
        {"LineFeedsToXLS", LineFeedsToXLS, "a\r\nb\r", "a\nb"},
        {"CRToLF", CRToLF, "a\r\nb", "a\nb"},
        {"HTMLLineBreaks", HTMLLineBreaks, "a\r\nb", "a<br>\nb"},
        {"HTMLLineBreaks no CR", HTMLLineBreaks, "a\nb", "a\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.name;
}

TEST(RorArarCodings, GridFileRoundTripAndFirstLine) {
    // CR is stored as TAB and LF as character 8. Decoding with true restores the whole text; with
    // false it stops at the first coded line break, so "a\t\bb" gives just "a".
    const AnsiString coded = LfToFile("a\r\nb");
    EXPECT_EQ(FileToLf(coded, true), "a\r\nb");
    EXPECT_EQ(FileToLf(coded, false), "a");
    // A TAB without character 8 is kept as it is.
    EXPECT_EQ(FileToLf("x\ty", true), "x\ty");
}

TEST(RorArarCodings, DoubleToSingleChar) {
    // A doubled character becomes one and a lone one is dropped: in a""b"c the pair leaves one
    // quote and the single quote before c disappears.
    EXPECT_EQ(DoubleToSingleChar('"', "a\"\"b\"c"), "a\"bc");
    EXPECT_EQ(DoubleToSingleChar('"', ""), "");
    EXPECT_EQ(DoubleToSingleChar('"', "abc"), "abc");
}

TEST(RorArarCodings, WideStringCoding) {
    const WideString w = u"A\u00e9\uAC00";
    const AnsiString coded = EncodeWideStr(w);
    // The coded form is a two-character mark, then each UTF-16 unit with its high byte first: 2 +
    // 3 * 2 = 8 bytes. The length is passed because the text holds zero bytes, at which a plain
    // literal would end.
    EXPECT_EQ(coded, AnsiString("|\\\x00" "A\x00\xE9\xAC\x00", 8));
    EXPECT_EQ(DecodeWideStr(coded), w);
    // An odd last byte is ignored; other texts are converted from the code page.
    EXPECT_EQ(DecodeWideStr(coded + "x"), w);
    EXPECT_EQ(DecodeWideStr("가"), u"\uAC00");
}

TEST(RorArarLines, GetNextLineAndLinesInText) {
    // GetNextLine cuts the returned line and its break off the variable passed in. CR LF counts as
    // one break and so does a lone CR, and the last line leaves the variable empty.
    AnsiString t = "one\r\ntwo\rthree";
    EXPECT_EQ(GetNextLine(t, true), "one");
    EXPECT_EQ(t, "two\rthree");
    EXPECT_EQ(GetNextLine(t, true), "two");
    EXPECT_EQ(GetNextLine(t, true), "three");
    EXPECT_EQ(t, "");
    t = "a\r\nb";
    // With false the rest is thrown away rather than kept: "b" is lost and t ends empty.
    EXPECT_EQ(GetNextLine(t, false), "a");
    EXPECT_EQ(t, "");
    // Two CRs separate three lines; with false the text counts as one line whatever it holds.
    EXPECT_EQ(LinesInText("a\rb\rc", true), 3);
    EXPECT_EQ(LinesInText("a\rb\rc", false), 1);
}

TEST(RorArarTyping, IsType) {
    Locale l(',', '.');
    // One thousand separator after a digit makes a float without a check of the group length, so
    // "1,23" passes. A leading separator or a second one makes the text a string. A lone minus
    // still counts as numeric.
    const std::pair<const char*, TAutoType> cases[] = {
        {"123", atNumeric}, {"-5", atNumeric}, {"-", atNumeric}, {"1-2", atString},
        {"1,234.5", atFloat}, {"1,23", atFloat}, {",5", atString}, {"1,234,567", atString},
        {"1.2.3", atString}, {"1e5", atString}, {"", atString}, {"12.5", atFloat},
        {"--1", atString},
    };
    for (const auto& [text, type] : cases) EXPECT_EQ(IsType(text), type) << text;
}

TEST(RorArarTyping, TextType) {
    // Tag matching is by case: "<B>" marks HTML but "<b>" alone does not, while a closing "</b>"
    // does. The formula test looks behind the wide-text mark, so a coded "=x" is a formula and not
    // Unicode text.
    const std::pair<AnsiString, TTextType> cases[] = {
        {"=A1+1", ttFormula},
        {"a</b>", ttHTML},
        {"<B>bold", ttHTML},
        {"<I>it", ttHTML},
        {"<b>lower only", ttText},
        {"{\\rtf1 x}", ttRTF},
        {"", ttText},
        {EncodeWideStr(u"x"), ttUnicode},
        {EncodeWideStr(u"=x"), ttFormula},
        {"plain", ttText},
    };
    for (const auto& [text, type] : cases) EXPECT_EQ(TextType(text, true), type) << text;
    // The second argument switches HTML detection on; without it the same text is plain.
    EXPECT_EQ(TextType("a</b>", false), ttText);
}

TEST(RorArarTyping, RemoveSeps) {
    Locale l(',', '.');
    // Brackets mean a negative amount, so "(12)" becomes "-12". Currency signs, units and thousand
    // separators drop out, and a text without digits such as "abc" ends up empty.
    const std::pair<const char*, const char*> cases[] = {
        {"$1,234.50", "1234.50"}, {"(12)", "-12"}, {"12 kg", "12"}, {"-", "-"},
        {"", ""}, {"-5", "-5"}, {"abc", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RemoveSeps(in), out) << in;
}

TEST(RorArarTyping, FixDecimalSeparatorAndIsDateStr) {
    {
        Locale l('.', ',', '/');
        // Only the first decimal comma becomes a point, so the second one stays: "1,5,6" gives
        // "1.5,6".
        EXPECT_EQ(FixDecimalSeparator("1,5,6"), "1.5,6");
    }
    {
        Locale l(',', '.', '/');
        // Here the decimal separator is already a point, so the comma is left alone.
        EXPECT_EQ(FixDecimalSeparator("1,5"), "1,5");
        EXPECT_TRUE(IsDateStr("1/2/2025"));
        // A separator needs a part before it: a leading one or two in a row make the text no date,
        // and so does a text with no separator.
        EXPECT_FALSE(IsDateStr("/1/2"));
        EXPECT_FALSE(IsDateStr("1//2"));
        EXPECT_FALSE(IsDateStr("12"));
    }
}

TEST(RorArarDates, ShortDates) {
    // Two-digit years split between 25 and 26: 25 gives 2025 and 26 gives 1926. Slash, point and
    // dash are all accepted, and no Locale is set, so the expected order of the parts is month,
    // day, year for the US function.
    struct Case {
        const char* text;
        int y, m, d;
    } us[] = {
        {"12/31/99", 1999, 12, 31},
        {"1/2/25", 2025, 1, 2},
        // A four-digit year is taken as written.
        {"1/2/2025", 2025, 1, 2},
        {"1.2.26", 1926, 1, 2},
        {"3-4-05", 2005, 3, 4},
    };
    for (const Case& c : us) EXPECT_EQ(double(StrToShortdateUS(c.text)), double(EncodeDate(c.y, c.m, c.d))) << c.text;
    EXPECT_EQ(double(StrToShortDateEU("31/12/1999")), double(EncodeDate(1999, 12, 31)));
    // Text that does not split into three parts gives date zero, but three well-formed parts that
    // name no real day throw. Callers have to handle both results.
    EXPECT_EQ(double(StrToShortdateUS("nonsense")), 0.0);
    EXPECT_EQ(double(StrToShortdateUS("1/2")), 0.0);
    EXPECT_THROW(StrToShortdateUS("2/30/2020"), EConvertError);
}

TEST(RorArarDates, GetNextDate) {
    const TDateTime jan31 = EncodeDate(2020, 1, 31);
    const TDateTime jan15 = EncodeDate(2020, 1, 15);
    // The day is kept when the month changes and is not cut to the month's length, so 31 January
    // plus one month asks for 31 February and throws.
    EXPECT_THROW(GetNextDate(jan31, 0, 1, 0, 0), EConvertError);
    // 65535 is minus one in a 16-bit word, so this steps one month back, across the year's start.
    EXPECT_EQ(double(GetNextDate(jan15, 0, 65535, 0, 0)), double(EncodeDate(2019, 12, 15)));
    EXPECT_EQ(double(GetNextDate(jan15, 0, 11, 0, 0)), double(EncodeDate(2020, 12, 15)));
    // Months past December carry into the year: month 1 + 13 = 14 becomes February of 2021.
    EXPECT_EQ(double(GetNextDate(jan15, 0, 13, 0, 0)), double(EncodeDate(2021, 2, 15)));
    EXPECT_EQ(double(GetNextDate(jan15, 2, 0, 0, 0)), double(EncodeDate(2022, 1, 15)));
    EXPECT_EQ(double(GetNextDate(jan15, 0, 0, 3, 0)), double(jan15) + 3);
    // A nonzero last argument wins over the others: the year and month steps are ignored and the
    // date moves by 7 days.
    EXPECT_EQ(double(GetNextDate(jan15, 1, 1, 0, 7)), double(jan15) + 7);
}

TEST(RorArarParsing, NameToCell) {
    TPoint p{-1, -1};
    EXPECT_TRUE(NameToCell("r3c2", p));
    // The name gives the row first, but the point holds the column in x and the row in y, so r3c2
    // is (2, 3).
    EXPECT_EQ(p, Point(2, 3));
    // Reset so that the last check can show that none of the failed parses wrote to p.
    p = Point(-1, -1);
    EXPECT_FALSE(NameToCell("R3C", p));
    EXPECT_FALSE(NameToCell("X3C2", p));
    EXPECT_FALSE(NameToCell("R3D2", p));
    EXPECT_FALSE(NameToCell("RxC2", p));
    EXPECT_EQ(p, Point(-1, -1));
}

TEST(RorArarParsing, URLs) {
    EXPECT_TRUE(IsURL("http://x"));
    EXPECT_TRUE(IsURL("mailto:a@b"));
    // The protocol is compared with case, so only the lower-case form counts.
    EXPECT_FALSE(IsURL("MAILTO:a@b"));
    AnsiString u = "http://host/p";
    StripURLProtocol(u);
    EXPECT_EQ(u, "host/p");
    u = "mailto:a@b";
    StripURLProtocol(u);
    EXPECT_EQ(u, "a@b");
}

TEST(RorArarParsing, ShiftCase) {
    // A capital follows a space, quote, dash, point or comma, which is why "john's" becomes
    // "John'S". The letter after a leading "mc" in a word is raised too.
    const std::pair<const char*, const char*> cases[] = {
        {"henry ii", "Henry II"},
        {"JOHN SMITH", "John Smith"},
        {"john's car", "John'S Car"},
        {"mcdonald", "McDonald"},
        {"old mcdonald", "Old McDonald"},
        {"a-b.c,d", "A-B.C,D"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ShiftCase(in), out) << in;
    // Double-byte characters pass whole, their trailing bytes untouched.
    const AnsiString korean = "가나 ab";
    EXPECT_EQ(ShiftCase(korean), AnsiString("가나 Ab"));
}

TEST(RorArarMisc, ColoursRectsLimits) {
    // A TColor keeps red in its lowest byte, so the bytes have to be swapped to give the red,
    // green, blue order of HTML.
    EXPECT_EQ(HTMLColor(TColor(RGB(0, 128, 255))), "0080FF");
    // Each channel is halved with the remainder dropped, so 51 gives 25.
    EXPECT_EQ(DarkenColor(TColor(RGB(200, 100, 51))), TColor(RGB(100, 50, 25)));
    EXPECT_EQ(RectString(Rect(1, 2, 3, 4)), "[1:2][3:4]");
    // Equal limits leave the value alone, and a limit of 0 means no limit on that side: 5 with
    // (10, 0) rises to 10, while -3 with (0, 20) stays.
    EXPECT_EQ(CheckLimits(5, 10, 10), 5);
    EXPECT_EQ(CheckLimits(5, 10, 0), 10);
    EXPECT_EQ(CheckLimits(50, 0, 20), 20);
    EXPECT_EQ(CheckLimits(-3, 0, 20), -3);
    // One mask character replaces each character, not each byte, so the double-byte one gives a
    // single star.
    AnsiString pw = "ab가";
    StringToPassword(pw, '*');
    EXPECT_EQ(pw, "***");
    // The right and bottom edges belong to the rectangle: column 3 is inside, column 4 is not.
    EXPECT_TRUE(IsInGridRect(Rect(1, 1, 3, 3), 3, 1));
    EXPECT_FALSE(IsInGridRect(Rect(1, 1, 3, 3), 4, 1));
}

TEST(RorArarSearch, PositionsAndTokens) {
    // 77 is a value no search here can return, so it shows whether a miss writes the position:
    // VarCharPos leaves it alone, while VarPos sets it to 0. Positions count from 1.
    int pos = 77;
    EXPECT_EQ(CharPos('b', "abc"), 2);
    EXPECT_EQ(CharPos('z', "abc"), 0);
    EXPECT_EQ(VarCharPos('z', "abc", pos), 0);
    EXPECT_EQ(pos, 77);
    EXPECT_EQ(VarCharPosNC('B', "abc", pos), 2);
    EXPECT_EQ(VarPos("cd", "abc", pos), 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(FIPos("BC", "abc"), 2);
    AnsiString t = "key=value=x";
    // When the separator is not found the result is empty and the text stays whole, so a caller
    // cannot take the remainder as the last token.
    EXPECT_EQ(GetToken(t, "=="), "");
    EXPECT_EQ(t, "key=value=x");
    EXPECT_EQ(GetToken(t, "="), "key");
    EXPECT_EQ(t, "value=x");
    // The order of the searched text decides, not that of the set: z comes before y in "abzy".
    EXPECT_EQ(FirstChar("xyz", "abzy"), 'z');
    EXPECT_EQ(FirstChar("q", "abc"), '\0');
    EXPECT_EQ(NumChar('a', "banana"), 3);
    EXPECT_EQ(StrPosWide(u"na", u"banana"), 3);
    EXPECT_EQ(StrPosWide(u"", u"banana"), 0);
    EXPECT_EQ(StrPosWide(u"bananas", u"banana"), 0);
}

TEST(RorArarSearch, SinglePos) {
    // Doubled characters are skipped in pairs from the left, so in a""" the quotes at 2 and 3
    // cancel and the one at 4 is the answer.
    const std::pair<const char*, int> cases[] = {
        {"a\"\"b", 0}, {"a\"b", 2}, {"ab\"", 3}, {"a\"\"\"", 4}, {"", 0},
    };
    int p;
    for (const auto& [text, at] : cases) {
        EXPECT_EQ(SinglePos('"', text, p), at) << text;
        EXPECT_EQ(p, at);
    }
    EXPECT_EQ(NumSingleChar('"', "a\"b\"c"), 2);
    EXPECT_EQ(NumSingleChar('"', "a\"\"b"), 0);
}

TEST(RorArarClipboard, MakeFragmentOffsets) {
    AnsiString h;
    MakeFragment(h);
    // The numbers in the header are byte offsets from 0 into the finished text. With no content
    // the fragment starts and ends at 269, and 32 closing bytes bring the total to 301.
    EXPECT_EQ(h.find("StartHTML:00000097"), 13u);
    EXPECT_NE(h.find("StartFragment:00000269"), AnsiString::npos);
    EXPECT_NE(h.find("EndFragment:00000269"), AnsiString::npos);
    EXPECT_NE(h.find("EndHTML:00000301"), AnsiString::npos);
    EXPECT_EQ(h.size(), 301u);
}

TEST(RorArarClipboard, MakeFragmentIsUtf8AndCountsItsBytes) {
    // Two Korean characters: 4 bytes in the code page, 6 in UTF-8.
    AnsiString h = "가나";
    MakeFragment(h);
    // The six content bytes move both ends: 269 + 6 = 275, and 275 + 32 = 307. Counting code page
    // bytes would give 273 and cut the last character.
    EXPECT_NE(h.find("EndFragment:00000275"), AnsiString::npos);
    EXPECT_NE(h.find("EndHTML:00000307"), AnsiString::npos);
    EXPECT_EQ(h.substr(269, 6), "\xEA\xB0\x80\xEB\x82\x98");
    EXPECT_EQ(h.size(), 307u);
}

}  // namespace
