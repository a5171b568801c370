// The printer: token arrays as files store them, and the text they print; malformed arrays
// are refused with the token error, never read past their buffer.
#include <gtest/gtest.h>

#include "FormulaTestUtil.h"

using namespace formulatest;

namespace {

// Tokens leaves the length word out; PrintsTheText adds it with WithLength, so a row can change
// without a count to keep in step.
struct TDecodeCase {
    const char* Tokens;  // hex, without the length word
    const char16_t* Text;
};

class DecodeTokens : public ::testing::TestWithParam<TDecodeCase> {};

// The rows below hold positions in these lists as bytes, so new entries belong at the end. The
// first number of a Refs entry picks the book (0 this workbook, 1 book.xls, 2 the add-in
// functions), the others the first and last sheet: index 1 prints 'Sheet1:Sheet3', and index 3
// with name number 1 prints Remote.
TFakeContext MakeContext() {
    TFakeContext ctx;
    ctx.Refs = {{0, 0, 0}, {0, 0, 2}, {0, 4, 4}, {1, 0, 0}, {2, 0, 0}, {0, 5, 5}};
    ctx.Books.push_back({u"C:\\dir\\book.xls", {u"Data"}, {u"Remote"}});
    ctx.Books.push_back({u"", {}, {u"EDATE", u"EOMONTH"}});  // add-in functions
    return ctx;
}

TEST_P(DecodeTokens, PrintsTheText) {
    TFakeContext ctx = MakeContext();
    const TDecodeCase& c = GetParam();
    EXPECT_EQ(U8(Decode(WithLength(FromHex(c.Tokens)), ctx)), U8(c.Text)) << c.Tokens;
}

// Tokens stand in postfix order: operands are stacked as text and an operator joins those on top.
// In 44 04 00 02 80 the row word 4 gives 5 and column 2 gives C; in the flag byte 80 marks the row
// relative and 40 the column, hence $C5. Space tokens (19 40) hold a kind and a count: 02 02 puts
// two spaces before the opening parenthesis. A range over rows 0 to FFFF prints as columns, or as
// rows when it spans columns 0 to FF too.
INSTANTIATE_TEST_SUITE_P(
    Tables, DecodeTokens,
    ::testing::Values(
        // references and operators
        TDecodeCase{"24 00 00 00 C0 24 00 00 01 C0 03", u"=A1+B1"},
        TDecodeCase{"24 00 00 00 C0 24 00 00 01 C0 19 40 00 01 03", u"=A1 +B1"},
        TDecodeCase{"44 04 00 02 80 64 00 00 01 40 04", u"=$C5-B$1"},
        TDecodeCase{"1E 02 00 13 1E 02 00 07", u"=-2^2"},
        TDecodeCase{"1E 05 00 12 14", u"=+5%"},
        TDecodeCase{"25 00 00 02 00 00 C0 01 C0 25 01 00 01 00 01 C0 02 C0 0F", u"=A1:B3 B2:C2"},
        TDecodeCase{"24 00 00 00 C0 24 00 00 01 C0 10 15", u"=(A1,B1)"},
        TDecodeCase{"24 00 00 00 C0 24 00 00 01 C0 11", u"=A1:B1"},
        TDecodeCase{"1E 01 00 19 40 02 02 19 40 04 01 15", u"=  (1 )"},
        TDecodeCase{"1E 01 00 1E 02 00 19 40 01 01 0A", u"=1\r<=2"},
        // whole rows and columns
        TDecodeCase{"25 00 00 FF FF 00 C0 02 C0", u"=A:C"},
        TDecodeCase{"25 01 00 03 00 00 00 FF 00", u"=$2:$4"},
        TDecodeCase{"25 00 00 FF FF 00 00 FF 00", u"=$1:$65536"},
        TDecodeCase{"25 00 00 FF FF 00 40 01 00", u"=A:$B"},
        // constants
        TDecodeCase{"1C 2A", u"=#N/A"},
        TDecodeCase{"1C 01", u"=#DORERED_UNKNOWN"},
        TDecodeCase{"1D 01 1D 02 08", u"=TRUE&FALSE"},
        TDecodeCase{"1F 00 00 00 00 00 00 F8 3F", u"=1.5"},
        TDecodeCase{"1F 9A 99 99 99 99 99 B9 3F", u"=0.1"},
        TDecodeCase{"1F 34 33 33 33 33 33 D3 3F", u"=0.30000000000000004"},
        TDecodeCase{"1F 01 00 00 00 00 00 40 43", u"=9007199254740994"},
        TDecodeCase{"1F 00 00 00 00 00 00 F0 7F", u"=INF"},
        TDecodeCase{"17 05 00 61 22 62 22 63", u"=\"a\"\"b\"\"c\""},
        TDecodeCase{"17 03 01 6D AD 22 00 1F 01", u"=\"\uAD6D\"\"\u011F\""},
        TDecodeCase{"17 00 00", u"=\"\""},
        // functions
        TDecodeCase{"1E 02 00 1E 03 00 22 02 04 00", u"=SUM(2,3)"},
        TDecodeCase{"21 4A 00", u"=NOW()"},
        TDecodeCase{"41 13 00 19 40 00 01 41 13 00 03", u"=PI()+ PI()"},
        TDecodeCase{"1E 01 00 22 81 04 00", u"=SUM(1)"},
        TDecodeCase{"24 00 00 00 C0 16 1E 02 00 42 03 01 00", u"=IF(A1,,2)"},
        TDecodeCase{"1E 01 00 1E 02 00 1E 03 00 42 03 C3 00", u"=DSTDEVP(1,2,3)"},
        TDecodeCase{"1E 01 00 1E 02 00 1E 03 00 42 03 C7 00", u"=DCOUNTA(1,2,3)"},
        TDecodeCase{"17 01 00 61 41 D7 00", u"=DBCS(\"a\")"},
        TDecodeCase{"25 00 00 02 00 00 C0 00 C0 19 10 00 00", u"=SUM(A1:A3)"},
        TDecodeCase{"1E 01 00 19 04 01 00 04 00 08 00 1E 02 00 1E 03 00 42 03 64 00", u"=CHOOSE(1,2,3)"},
        TDecodeCase{"19 01 00 00 21 3F 00", u"=RAND()"},
        // names and 3-D references
        TDecodeCase{"23 02 00 00 00", u"=Rate"},
        TDecodeCase{"39 03 00 01 00 00 00", u"='[C:\\dir\\book.xls]Data'!Remote"},
        TDecodeCase{"39 04 00 01 00 00 00 1E 01 00 42 02 FF 00", u"=EXTERN.CALL(EDATE,1)"},
        TDecodeCase{"3A 00 00 00 00 00 C0", u"='Sheet1'!A1"},
        TDecodeCase{"3B 01 00 00 00 01 00 00 00 01 C0", u"='Sheet1:Sheet3'!$A$1:B2"},
        TDecodeCase{"3A 02 00 09 00 03 80", u"='\uAD6D\uC5B4'!$D10"},
        TDecodeCase{"3A 05 00 00 00 00 C0", u"='It''s'!A1"},
        TDecodeCase{"3C 00 00 00 00 00 C0 3D 00 00 00 00 00 00 00 00 00 00 03", u"=#REF!+#REF!"},
        TDecodeCase{"2A 00 00 00 00 2B 00 00 00 00 00 00 00 00 03", u"=#REF!+#REF!"},
        // shared-formula tokens print their stored fields; the memory tokens print nothing
        TDecodeCase{"2C 01 00 FF C0", u"=IV2"},
        TDecodeCase{"29 0B 00 24 00 00 00 C0 24 00 00 01 C0 0F", u"=A1 B1"},
        TDecodeCase{"28 00 00 00 00 05 00 24 00 00 00 C0", u"=A1"},
        TDecodeCase{"27 00 00 00 00 01 00 1C 17", u"=#REF!"}));

// The tokens give no offset, so the printer keeps a running position: the second array starts
// where the first one's values ended. A value read with the wrong size would spoil both.
TEST(DecodeTokens, ArrayConstantsReadTheirExtraDataInTurn) {
    TFakeContext ctx;
    // {1,2;3,4} then {TRUE,#DIV/0!,"q""x"}: two tArray tokens, their values after the tokens.
    TBytes tokens = FromHex("20 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00 08");
    // The length word covers the 17 token bytes alone. The values are appended after WithLength,
    // or they would be counted in and read as tokens.
    TBytes data = WithLength(tokens);
    // Each block opens with columns - 1 in a byte and rows - 1 in a word: 02 00 00 is three
    // columns by one row. A kind byte precedes each value: 01 a double, 04 a boolean and 10 an
    // error, all filling 8 bytes, and 02 a string with a length word and a flag byte.
    const TBytes extra = FromHex(
        "01 01 00"
        " 01 00 00 00 00 00 00 F0 3F 01 00 00 00 00 00 00 00 40"
        " 01 00 00 00 00 00 00 08 40 01 00 00 00 00 00 00 10 40"
        " 02 00 00"
        " 04 01 00 00 00 00 00 00 00 10 07 00 00 00 00 00 00 00 02 03 00 00 71 22 78");
    data.insert(data.end(), extra.begin(), extra.end());
    EXPECT_EQ(U8(Decode(data, ctx)), "={1,2;3,4}&{TRUE,#DIV/0!,\"q\"\"x\"}");
}

// Tokens 01 and 02 hold only a row and a column word, the key under which the context keeps the
// ARRAY or TABLE body: 01 04 00 02 00 leads to Arrays[{4, 2}].
TEST(DecodeTokens, ArrayAndTableFormulasPrintInBraces) {
    TFakeContext ctx;
    // The ARRAY body: range (6 bytes), options, reserved, token length at 12, tokens at 14.
    ctx.Arrays[{4, 2}] = FromHex("04 00 05 00 02 02 00 00 00 00 00 00 0D 00 25 00 00 02 00 00 C0 01 C0 22 01 04 00");
    // After the range and the options word come two 4-byte cells. Options 08 prints both: 00 00 00
    // 00 is $A$1 and 01 00 01 40 is B$2. The next body has options 0, so only its first cell
    // prints, as D3.
    ctx.Tables[{7, 1}] = FromHex("07 00 09 00 01 03 08 00 00 00 00 00 01 00 01 40");
    ctx.Tables[{8, 1}] = FromHex("07 00 09 00 01 03 00 00 02 00 03 C0 00 00 00 00");
    EXPECT_EQ(U8(Decode(WithLength(FromHex("01 04 00 02 00")), ctx)), "{=SUM(A1:B3)}");
    EXPECT_EQ(U8(Decode(WithLength(FromHex("02 07 00 01 00")), ctx)), "{=TABLE($A$1,B$2)}");
    EXPECT_EQ(U8(Decode(WithLength(FromHex("02 08 00 01 00")), ctx)), "{=TABLE(D3)}");
}

TEST(DecodeTokens, AnArrayFormulaPointingAtAnArrayIsRefused) {
    TFakeContext ctx;
    // A file whose ARRAY body holds a tExp would otherwise be followed without end.
    ctx.Arrays[{0, 0}] = FromHex("00 00 00 00 00 00 00 00 00 00 00 00 05 00 01 00 00 00 00");
    const std::string m = MessageOf([&] { Decode(WithLength(FromHex("01 00 00 00 00")), ctx); });
    // The id is padded to two places with a blank, not a zero.
    EXPECT_EQ(m, "Error reading formula, Token Id: 0x 1 is not supported");
}

// Data brings its own length word, since several rows need one that disagrees with the bytes
// behind it.
struct TBadCase {
    const char* Data;  // hex, with the length word
    const char* Message;
};

class DecodeRefuses : public ::testing::TestWithParam<TBadCase> {};

TEST_P(DecodeRefuses, WithTheMessage) {
    TFakeContext ctx = MakeContext();
    EXPECT_EQ(MessageOf([&] { Decode(FromHex(GetParam().Data), ctx); }), GetParam().Message) << GetParam().Data;
}

// Function 7D 01 is 381, one past the table. Names count from 1, so with two names both 0 and 3
// are refused. In the first 17 row the buffer holds all five characters, but the length word ends
// the tokens after one of them, and that border counts. In 19 04 05 00 a count of 5 calls for six
// jump words where one is left. In the second 20 row, 0x 3 is the unknown kind of the first array
// value, not a token.
INSTANTIATE_TEST_SUITE_P(
    Tables, DecodeRefuses,
    ::testing::Values(
        TBadCase{"01 00 18", "Error reading formula, Token Id: 0x18 is not supported"},
        TBadCase{"01 00 00", "Error reading formula, Token Id: 0x 0 is not supported"},
        TBadCase{"01 00 70", "Error reading formula, Token Id: 0x70 is not supported"},
        TBadCase{"03 00 21 7D 01",
                 "The index \"381\" of the property \"Function name\" is not in the range 0-380"},
        TBadCase{"05 00 23 00 00 00 00", "The index \"0\" of the property \"Name\" is not in the range 0-2"},
        TBadCase{"05 00 23 03 00 00 00", "The index \"3\" of the property \"Name\" is not in the range 0-2"},
        TBadCase{"07 00 3A 09 00 00 00 00 00",
                 "The index \"9\" of the property \"Sheet Reference\" is not in the range 0-6"},
        TBadCase{"01 00 03", "String Stack is empty"},
        TBadCase{"04 00 22 02 04 00", "String Stack is empty"},
        TBadCase{"00 00", "String Stack is empty"},
        // cut short: each token stays inside the token area
        TBadCase{"03 00 24 00 00", "Error reading formula, Token Id: 0x24 is not supported"},
        TBadCase{"04 00 44 00 00 00 C0", "Error reading formula, Token Id: 0x44 is not supported"},
        TBadCase{"04 00 17 05 00 61 62 63 64 65", "Error reading formula, Token Id: 0x17 is not supported"},
        TBadCase{"02 00 17 05", "Error reading formula, Token Id: 0x17 is not supported"},
        TBadCase{"06 00 19 04 05 00 00 00", "Error reading formula, Token Id: 0x19 is not supported"},
        TBadCase{"08 00 20 00 00 00 00 00 00 00", "Error reading formula, Token Id: 0x20 is not supported"},
        TBadCase{"08 00 20 00 00 00 00 00 00 00 00 00 00 03", "Error reading formula, Token Id: 0x 3 is not supported"},
        TBadCase{"07 00 26 00 00 00 00 00 00 05 00", "Error reading formula, Token Id: 0x26 is not supported"},
        TBadCase{"03 00 28 00 00", "Error reading formula, Token Id: 0x28 is not supported"},
        TBadCase{"05 00 1F 00 00 00 00", "Error reading formula, Token Id: 0x1F is not supported"},
        // a length word larger than what follows
        TBadCase{"10 00 24 00 00 00 C0", "Error reading Excel records. File invalid"},
        TBadCase{"05", "Error reading Excel records. File invalid"}));

TEST(DecodeTokens, TokensOfEveryClassPrintAlike) {
    TFakeContext ctx;
    // The class moves an id by 20 or 40 hex and leaves the text alone: the reference becomes 24,
    // 44 or 64, and the call 21, 41 or 61.
    for (Byte cls : {0x00, 0x20, 0x40}) {
        const TBytes t{Byte(0x24 + cls), 0, 0, 0, 0xC0, 0x1E, 1, 0, Byte(0x21 + cls), 0x18, 0, 0x03};
        EXPECT_EQ(U8(Decode(WithLength(t), ctx)), "=A1+ABS(1)") << int(cls);
    }
}

}  // namespace

namespace {

TEST(FunctionTable, EntriesStandAtTheirNumbers) {
    // Tokens carry a bare function number, so an entry added or dropped in the middle would give
    // each later position a wrong function.
    for (Integer i = 0; i <= MaxFunctionIndex; ++i) EXPECT_EQ(FuncNameArray[i].Index, i);
    // Blanks inside a name are part of it. SET.VALUE typed without them finds no function, as a
    // refusal row of the encoder tests expects.
    const std::pair<Integer, const char16_t*> names[] = {
        {4, u"SUM"}, {108, u"SET.VALUE  2"}, {195, u"DSTDEVP"}, {199, u"DCOUNTA"}, {202, u" 202 "},
        {215, u"DBCS"}, {255, u"EXTERN.CALL"}, {380, u"ISHYPERLINK"}};
    for (const auto& [i, name] : names) EXPECT_EQ(U8(WideString(FuncNameArray[i].Name)), U8(name)) << i;
    // Classes that decide how arguments are encoded.
    EXPECT_EQ(FuncNameArray[4].ParamType, fmRef);
    EXPECT_EQ(FuncNameArray[0].ParamType, fmValue);     // COUNT
    EXPECT_EQ(FuncNameArray[213].ParamType, fmRef);     // ROUNDDOWN
    EXPECT_EQ(FuncNameArray[212].ParamType, fmValue);   // ROUNDUP
    EXPECT_EQ(FuncNameArray[228].ParamType, fmArray);   // SUMPRODUCT
    // Mixed means that the arguments differ in class: the encoder's VLOOKUP row turns A1 into 44,
    // a value, but the range A1:B2 into 25, a reference.
    EXPECT_TRUE(FuncNameArray[102].MixedParams);        // VLOOKUP
    EXPECT_EQ(FuncNameArray[195].ArgCount, 3);
    EXPECT_EQ(FuncNameArray[215].ArgCount, 1);
    int volatileCount = 0;
    for (const auto& f : FuncNameArray) volatileCount += f.Volatile;
    EXPECT_EQ(volatileCount, 5);
}

// The texts use up to 15 digits and take more only when reading them back would miss the value:
// 0.1 + 0.2 needs 17, as 0.3 is another double, while 5e-324 stops at 15.
TEST(FunctionTable, NumbersPrintWithTheDigitsTheyNeed) {
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"}, {1.5, "1.5"}, {-2.25, "-2.25"}, {0.1 + 0.2, "0.30000000000000004"}, {1.0 / 3, "0.3333333333333333"},
        {1e15, "1E15"}, {1e16 + 2, "10000000000000002"}, {123456789012345678.0, "1.2345678901234568E17"},
        {1e-5, "1E-5"}, {5e-324, "4.94065645841247E-324"}, {65536, "65536"}};
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(U8(FmFloatToStr(v)), text);
        EXPECT_EQ(FmStrToFloat(FmFloatToStr(v)), v) << text;
    }
}

}  // namespace
