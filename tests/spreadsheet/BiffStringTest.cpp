// BIFF8 strings: reading across CONTINUE records with the width flag re-read at each
// continuation, building, measuring and the small field and text routines.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffStrings.h"

using namespace bifftest;

namespace {

// The first argument is taken by value, so a braced list can be passed and the joined bytes
// returned.
TBytes Cat(TBytes a, const TBytes& b) {
    AppendBytes(a, b);
    return a;
}

// Bodies[0] is the string's record and the others are its CONTINUE records. EndRecord and EndPos
// say where reading must stop: the index in that chain and the offset in that body. When Fails is
// set, the other expectations are not looked at.
struct TStrCase {
    const char* Name;
    int CountWidth;
    std::vector<TBytes> Bodies;
    WideString Text;
    bool Wide;
    std::size_t EndRecord, EndPos;
    Word Runs = 0;
    Cardinal FarEast = 0;
    bool Fails = false;
};
// GoogleTest finds this overload by the argument's type and shows the case's name in place of its
// raw bytes.
void PrintTo(const TStrCase& c, std::ostream* os) { *os << c.Name; }

// A body starts with the count and the option byte, then a run count if bit 8 is set and a
// four-byte phonetic size if bit 4 is set. In RunsStraddleTheBoundary two runs make 8 bytes: six
// end the first body and two fill the second, so reading stops at record 1, offset 2. In
// LoneByteWhereAWideCharacterStarts the Z is half a character and is skipped.
std::vector<TStrCase> StrCases() {
    return {
        {"EightBit", 2, {{3, 0, 0, 'a', 'b', 'c', 0xEE}}, u"abc", false, 0, 6},
        {"OneByteCount", 1, {{3, 0, 'x', 'y', 'z'}}, u"xyz", false, 0, 5},
        {"SixteenBitHangul", 2, {Cat({2, 0, 1}, Utf16(u"한글"))}, u"한글", true, 0, 7},
        // Ten characters: four 8-bit ones in the record, six 16-bit ones in the CONTINUE record.
        {"EightBitPieceThenSixteenBitPiece", 2, {{10, 0, 0, 'a', 'b', 'c', 'd'}, Cat({1}, Utf16(u"가나다라마바"))},
         u"abcd가나다라마바", true, 1, 13},
        {"SixteenBitPieceThenEightBitPiece", 2, {Cat({3, 0, 1}, Utf16(u"가")), {0, 'x', 'y'}}, u"가xy", true, 1, 3},
        {"EightBitPiecesOnly", 2, {{4, 0, 0, 'a', 'b'}, {0, 'c'}, {0, 'd'}}, u"abcd", false, 2, 2},
        // The header fills the record: the characters start at the CONTINUE record's first
        // byte, which is no option byte.
        {"HeaderEndsAtTheEndOfTheBody", 2, {{3, 0, 0}, {'a', 'b', 'c'}}, u"abc", false, 1, 3},
        {"CountSplitFromOptions", 2, {{3}, {0, 0, 'a', 'b', 'c'}}, u"abc", false, 1, 5},
        {"RunsStraddleTheBoundary", 2, {{3, 0, 8, 2, 0, 'a', 'b', 'c', 0, 0, 1, 0, 2, 0}, {5, 0}}, u"abc", false, 1, 2, 2},
        {"PhoneticDataAcross", 2, {{2, 0, 4, 3, 0, 0, 0, 'a', 'b', 9}, {9, 9}}, u"ab", false, 1, 2, 0, 3},
        {"LoneByteWhereAWideCharacterStarts", 2, {{3, 0, 1, 'A', 0, 'Z'}, Cat({1}, Utf16(u"BC"))}, u"ABC", true, 1, 5},
        {"PastTheChain", 2, {{5, 0, 0, 'a', 'b'}}, u"", false, 0, 0, 0, 0, true},
        {"ContinueWithoutItsOptionByte", 2, {{2, 0, 0, 'a'}, {}}, u"", false, 0, 0, 0, 0, true},
        {"HugePhoneticSize", 2, {{1, 0, 4, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}}, u"", false, 0, 0, 0, 0, true},
        {"HugeRunCount", 2, {{1, 0, 8, 0xFF, 0xFF, 'a'}}, u"", false, 0, 0, 0, 0, true},
    };
}

class StringRead : public ::testing::TestWithParam<TStrCase> {};

}  // namespace

TEST_P(StringRead, ReadsTheWholeString) {
    const TStrCase& c = GetParam();
    auto head = Chain(c.Bodies);
    const TBaseRecord* r = head.get();
    // The constructor moves both r and pos past the string, so a caller can go on reading from
    // there. The checks further down depend on this.
    std::size_t pos = 0;
    if (c.Fails) {
        try {
            TBiffString s(c.CountWidth, r, pos);
            ADD_FAILURE() << "read " << Utf8(s.GetValue());
        } catch (const EWorkbookException& e) {
            EXPECT_EQ(e.Message(), "Error reading record");
        }
        return;
    }
    TBiffString s(c.CountWidth, r, pos);
    EXPECT_EQ(Utf8(s.GetValue()), Utf8(c.Text));
    EXPECT_EQ(s.GetCharSize() == 2, c.Wide);
    EXPECT_EQ(s.RunCount, c.Runs);
    EXPECT_EQ(s.FarEastSize, c.FarEast);
    std::size_t index = 0;
    // Counts the steps from the first record to the one where r was left.
    for (const TBaseRecord* x = head.get(); x != r; x = x->Continue()) ++index;
    EXPECT_EQ(index, c.EndRecord);
    EXPECT_EQ(pos, c.EndPos);
    // Read this way a string comes out whole: its stream form has one option byte.
    EXPECT_EQ(s.Bytes().size(), std::size_t(s.TotalSize()));
}

// The names become part of the test names, which is why they contain letters only.
INSTANTIATE_TEST_SUITE_P(Cases, StringRead, ::testing::ValuesIn(StrCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BiffString, RunsAreKeptWhole) {
    auto head = Chain({{3, 0, 8, 2, 0, 'a', 'b', 'c', 0, 0, 1, 0, 2, 0}, {5, 0}});
    const TBaseRecord* r = head.get();
    std::size_t pos = 0;
    TBiffString s(2, r, pos);
    // The second body's {5, 0} is taken as data. An option byte is re-read where characters
    // continue in a new record, but not where runs do.
    EXPECT_EQ(s.Runs, (TBytes{0, 0, 1, 0, 2, 0, 5, 0}));
}

TEST(BiffString, BuiltFromText) {
    TBiffString latin(2, false, u"caf\u00E9");
    EXPECT_EQ(latin.GetCharSize(), 1);
    EXPECT_EQ(latin.Bytes(), (TBytes{4, 0, 0, 'c', 'a', 'f', 0xE9}));
    TBiffString forced(2, true, u"ab");
    EXPECT_EQ(forced.Bytes(), (TBytes{2, 0, 1, 'a', 0, 'b', 0}));
    TBiffString hangul(1, false, u"가");
    EXPECT_EQ(hangul.Bytes(), (TBytes{1, 1, 0x00, 0xAC}));

    TBiffString three(2, false, u"abc");
    EXPECT_EQ(three.TotalSize(), 6);
    // The flag, the count and the bytes have to agree, as they are plain fields. The size grows
    // from 2 + 1 + 3 = 6 by two bytes of run count and 2 * 4 bytes of runs, to 16.
    three.OptionFlags |= 8;
    three.RunCount = 2;
    three.Runs.assign(8, 0);
    EXPECT_EQ(three.TotalSize(), 16);
    EXPECT_EQ(three.Bytes().size(), 16u);

    EXPECT_NO_THROW(EXPECT_EQ(TBiffString(1, false, WideString(255, u'x')).TotalSize(), 1 + 1 + 255));
    try {
        // A one-byte count ends at 255, so one more character is refused when the string is built.
        TBiffString(1, false, WideString(256, u'x'));
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Invalid String record");
    }
    // CountWidth can be changed after construction, so Bytes has to check it again.
    three.CountWidth = 3;
    try {
        three.Bytes();
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "StrLenLength should be 1 or 2");
    }
}

TEST(BiffString, TextLongerThanItsCountCanHoldIsRefusedNotWrapped) {
    TBiffString longest(2, false, WideString(65535, u'z'));
    TBytes b = longest.Bytes();
    // The largest 16-bit count must be written as it is; the three extra bytes below are the count
    // and the option byte.
    EXPECT_EQ(le::Load16(b.data()), 65535);
    EXPECT_EQ(b.size(), 65535u + 3);
    try {
        TBiffString(2, false, WideString(65536, u'z'));
        ADD_FAILURE() << "a count of 65,536 characters would be written as 0";
    } catch (const EWorkbookException& e) {
        EXPECT_NE(e.Message().find("String too large"), std::string::npos) << e.Message();
    }
}

TEST(BiffString, CompareOrdersByWidthFlagsThenText) {
    // The sign alone is compared. The count's width decides first, then the character width, and
    // the text comes last, so "zz" can stand before "a".
    auto cmp = [](const TBiffString& a, const TBiffString& b) { return a.Compare(b); };
    EXPECT_LT(cmp(TBiffString(1, false, u"zz"), TBiffString(2, false, u"a")), 0);
    EXPECT_LT(cmp(TBiffString(2, false, u"zz"), TBiffString(2, true, u"a")), 0);
    EXPECT_LT(cmp(TBiffString(2, false, u"ab"), TBiffString(2, false, u"abc")), 0);  // prefix first
    EXPECT_GT(cmp(TBiffString(2, false, u"b"), TBiffString(2, false, u"abc")), 0);   // bytes, not length
    EXPECT_LT(cmp(TBiffString(2, true, u"z"), TBiffString(2, true, u"ab")), 0);      // 16-bit: length first
    EXPECT_EQ(cmp(TBiffString(2, false, u"abc"), TBiffString(2, false, u"abc")), 0);
}

// ---- Field and text routines ------------------------------------------------------------
TEST(FieldRoutines, LimitedIncrements) {
    TBytes body = {0xFF, 0xFF};
    try {
        // The sum 65,536 is formed in full before it is compared with the limit. The refusal must
        // leave the field at 65,535, not wrapped to 0.
        IncWord(body, 0, 1, 65535);
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Too many entries for this kind of record (65536 out of a maximum of 65535)");
    }
    EXPECT_EQ(GetWord(body, 0), 65535);
    // A negative amount is allowed as long as the result stays at 0 or above.
    IncWord(body, 0, -65535, 65535);
    EXPECT_EQ(GetWord(body, 0), 0);
    TBytes b1 = {250};
    EXPECT_THROW(IncByte(b1, 0, 10, 255), EWorkbookException);
    EXPECT_EQ(b1[0], 250);

    Word w = 10;
    // IncMaxMin takes the maximum before the minimum and clamps: 10 - 20 becomes 0, and 10 + 200
    // becomes 100. IncMax below raises instead and leaves the value alone when 5 - 6 falls under
    // 0.
    IncMaxMin(w, -20, 100, 0);
    EXPECT_EQ(w, 0);
    w = 10;
    IncMaxMin(w, 200, 100, 0);
    EXPECT_EQ(w, 100);
    w = 5;
    EXPECT_THROW(IncMax(w, -6, 100), EWorkbookException);
    EXPECT_EQ(w, 5);

    // Fields outside the body are refused, never read.
    TBytes three = {1, 2, 3};
    EXPECT_THROW(GetCardinal(three, 0), EWorkbookException);
    // A word at offset 2 needs bytes 2 and 3, and the body ends at 2.
    EXPECT_THROW(GetWord(three, 2), EWorkbookException);
    EXPECT_THROW(SetWord(three, 5, 1), EWorkbookException);
}

TEST(FieldRoutines, StringMeasuresAndConversions) {
    // 16-bit count 3, flags 0x09 (16-bit characters, rich text), 2 runs: 2 + 1 + 2 + 6 + 8.
    TBytes s = {3, 0, 0x09, 2, 0};
    // The length is worked out from the header alone: s has five bytes, yet the result is 19, so
    // the caller must check that the rest is there.
    EXPECT_EQ(GetStrLen(true, s, 0), 19);
    // false means a one-byte count: 1 + 1 + 5 characters.
    EXPECT_EQ(GetStrLen(false, TBytes{5, 0}, 0), 7);
    // The count of 4 comes from the caller, so the body starts at the option byte: 1 + 4 * 2.
    EXPECT_EQ(GetStrLen(false, TBytes{1}, 0, true, 4), 9);  // count given, 16-bit flag read
    EXPECT_THROW(GetStrLen(true, TBytes{3, 0}, 0), EWorkbookException);  // no option byte

    WideString text;
    // The result is the number of bytes used, 2 + 1 + 4, and the text goes into the last argument.
    EXPECT_EQ(GetSimpleString(true, Cat({2, 0, 1}, Utf16(u"한글")), 0, false, 0, text), 7);
    EXPECT_EQ(text, u"한글");
    // The count promises nine characters and the body has one, so it is refused rather than cut
    // short.
    EXPECT_THROW(GetSimpleString(true, TBytes{9, 0, 0, 'a'}, 0, false, 0, text), EWorkbookException);

    EXPECT_TRUE(IsWide(u"a한"));
    EXPECT_FALSE(IsWide(u"caf\u00E9"));
    EXPECT_EQ(StringToWideStringNoCodePage("\xE9\x41"), u"\u00E9A");
    // Characters are narrowed by dropping the high byte, with no code page involved: U+0141
    // becomes 0x41, the letter A.
    EXPECT_EQ(WideStringToStringNoCodePage(u"\u00E9\u0141"), "\xE9\x41");
    // The target must have its size beforehand, one byte per character, since the routine writes
    // into it from the given offset. A character that does not fit in a byte becomes a question
    // mark.
    TBytes out(3, 0);
    CompressBestUnicode(u"a한b", out, 0);
    EXPECT_EQ(out, (TBytes{'a', '?', 'b'}));
}
