// The encoder: formula text to the exact token bytes, its refusals with their messages, and
// printing what it built gives the text back.
#include <random>

#include <gtest/gtest.h>

#include "FormulaTestUtil.h"

using namespace formulatest;

namespace {

// The length word in Bytes counts the tokens but not the array values after them: ={1,2;3,4}
// starts with 08 00 though 39 more bytes follow the token.
struct TEncodeCase {
    const char16_t* Text;
    const char* Bytes;  // hex, with the length word
};

class EncodeText : public ::testing::TestWithParam<TEncodeCase> {};

TEST_P(EncodeText, GivesTheTokens) {
    TFakeContext ctx;
    // One entry stands ready, for the sheet It's. The 'It''s' row must reuse it as index 0, while
    // 'My Sheet' has none, so the encoder adds entry 1 and writes 5A 01 00.
    ctx.Refs = {{0, 5, 5}};
    EXPECT_EQ(Hex(Encode(GetParam().Text, ctx)), GetParam().Bytes) << U8(GetParam().Text);
}

// A reference takes its class from its place: A1 alone is 44 (value), in MMULT 64 (array), and a
// range in SUM is 25 (reference). Minus binds tighter than ^ and %, so =-2^2 negates first. Whole
// numbers up to 65535 take the integer token 1E, even when written 1E3; 65536 becomes a double,
// 1F. Spaces before an opening parenthesis wait until its contents are written: in = ( 1 ) they
// come out just before 15.
INSTANTIATE_TEST_SUITE_P(
    Tables, EncodeText,
    ::testing::Values(
        TEncodeCase{u"=1+2", "07 00 1E 01 00 1E 02 00 03"},
        TEncodeCase{u"=A1", "05 00 44 00 00 00 C0"},
        TEncodeCase{u"=$B$3-c$4", "0B 00 44 02 00 01 00 44 03 00 02 40 04"},
        TEncodeCase{u"=SUM(A1:B2)", "0D 00 25 00 00 01 00 00 C0 01 C0 42 01 04 00"},
        TEncodeCase{u"=VLOOKUP(A1,A1:B2,2)", "15 00 44 00 00 00 C0 25 00 00 01 00 00 C0 01 C0 1E 02 00 42 03 66 00"},
        TEncodeCase{u"=ABS(SUM(A1))", "0C 00 24 00 00 00 C0 42 01 04 00 41 18 00"},
        TEncodeCase{u"=MMULT(A1,B1)", "0D 00 64 00 00 00 C0 64 00 00 01 C0 41 A5 00"},
        TEncodeCase{u"=A1 +B1", "0F 00 44 00 00 00 C0 44 00 00 01 C0 19 40 00 01 03"},
        TEncodeCase{u"= ( 1 )", "10 00 19 40 00 01 1E 01 00 19 40 04 01 19 40 02 01 15"},
        TEncodeCase{u"=-2^2", "08 00 1E 02 00 13 1E 02 00 07"},
        TEncodeCase{u"=--1%", "06 00 1E 01 00 13 13 14"},
        TEncodeCase{u"=1<>2<=3>=4", "0F 00 1E 01 00 1E 02 00 0E 1E 03 00 0A 1E 04 00 0C"},
        TEncodeCase{u"=1=2<3>4&5", "13 00 1E 01 00 1E 02 00 0B 1E 03 00 09 1E 04 00 1E 05 00 08 0D"},
        TEncodeCase{u"=65535", "03 00 1E FF FF"},
        TEncodeCase{u"=65536", "09 00 1F 00 00 00 00 00 00 F0 40"},
        TEncodeCase{u"=1.5", "09 00 1F 00 00 00 00 00 00 F8 3F"},
        TEncodeCase{u"=1E3", "03 00 1E E8 03"},
        TEncodeCase{u"=\"a\"\"b\"", "06 00 17 03 00 61 22 62"},
        TEncodeCase{u"=\"\uAD6D\"", "05 00 17 01 01 6D AD"},
        TEncodeCase{u"=#N/A", "02 00 1C 2A"},
        TEncodeCase{u"=#div/0!", "02 00 1C 07"},
        TEncodeCase{u"=TRUE", "02 00 1D 01"},
        TEncodeCase{u"=NOW()", "03 00 41 4A 00"},
        TEncodeCase{u"=IF(A1,,2)", "0D 00 44 00 00 00 C0 16 1E 02 00 42 03 01 00"},
        TEncodeCase{u"='My Sheet'!A1", "07 00 5A 01 00 00 00 00 C0"},
        TEncodeCase{u"=Sheet1:Sheet3!A1:B2", "0B 00 5B 01 00 00 00 01 00 00 C0 01 C0"},
        TEncodeCase{u"='It''s'!$A$1", "07 00 5A 00 00 00 00 00 00"},
        TEncodeCase{u"=A:C", "09 00 45 00 00 FF FF 00 40 02 40"},
        TEncodeCase{u"=$A:$C", "09 00 45 00 00 FF FF 00 00 02 00"},
        TEncodeCase{u"=$2:$4", "09 00 45 01 00 03 00 00 00 FF 00"},
        TEncodeCase{u"=SUM(2:4)", "0D 00 25 01 00 03 00 00 80 FF 80 42 01 04 00"},
        // defined names take the class of their place, as references do
        TEncodeCase{u"=Rate*2", "09 00 43 02 00 00 00 1E 02 00 05"},
        TEncodeCase{u"=SUM(total)", "09 00 23 01 00 00 00 42 01 04 00"},
        // array constants: the token, then after all tokens columns - 1, rows - 1 and the values
        TEncodeCase{u"={1,2;3,4}", "08 00 60 00 00 00 00 00 00 00 01 01 00 01 00 00 00 00 00 00 F0 3F 01 00 00 00 00 00 "
                                   "00 00 40 01 00 00 00 00 00 00 08 40 01 00 00 00 00 00 00 10 40"},
        TEncodeCase{u"={\"a\",TRUE;#N/A,-1.5}", "08 00 60 00 00 00 00 00 00 00 01 01 00 02 01 00 00 61 04 01 00 00 00 "
                                               "00 00 00 00 10 2A 00 00 00 00 00 00 00 01 00 00 00 00 00 00 F8 BF"},
        TEncodeCase{u"=SUM({1},{2})", "14 00 60 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 42 02 04 00 00 00 00 01 00 "
                                      "00 00 00 00 00 F0 3F 00 00 00 01 00 00 00 00 00 00 00 40"}));

struct TRefusal {
    const char16_t* Text;
    const char* Message;
};

class EncodeRefuses : public ::testing::TestWithParam<TRefusal> {};

TEST_P(EncodeRefuses, WithTheMessage) {
    TFakeContext ctx;
    EXPECT_EQ(MessageOf([&] { Encode(GetParam().Text, ctx); }), GetParam().Message) << U8(GetParam().Text);
}

// In =SUM(1;2) the semicolon is at 7, counting from 1 with the equals sign included. IW, 0 and
// 65537 lie just outside the grid of columns A to IV and rows 1 to 65536. A blank between SUM and
// its parenthesis makes SUM a plain identifier. Rates must not match the defined name Rate by its
// beginning. An unknown error constant is quoted up to 8 characters, hence #NOTANER. Unary plus is
// refused here, although the printer handles its token.
INSTANTIATE_TEST_SUITE_P(
    Tables, EncodeRefuses,
    ::testing::Values(
        TRefusal{u"1+2", "Formula must start with \"=\": \"1+2\""},
        TRefusal{u"", "Formula must start with \"=\": \"\""},
        TRefusal{u"=SUM (A1)", "Unexpected Identifier: \"SUM\" on formula \"=SUM (A1)\""},
        TRefusal{u"=FOO(1)", "Function not found: \"FOO\" on formula \"=FOO(1)\""},
        TRefusal{u"=SET.VALUE(1)", "Function not found: \"SET.VALUE\" on formula \"=SET.VALUE(1)\""},
        TRefusal{u"=ABS(1,2)", "Invalid number of parameters to function \"ABS\": Expected 1 and found 2"},
        TRefusal{u"=IW1", "Unexpected Identifier: \"IW1\" on formula \"=IW1\""},
        TRefusal{u"=A0", "Unexpected Identifier: \"A0\" on formula \"=A0\""},
        TRefusal{u"=A65537", "Unexpected Identifier: \"A65537\" on formula \"=A65537\""},
        TRefusal{u"={1,2;3}", "Array rows must be of the same size on formula: \"={1,2;3}\""},
        TRefusal{u"={1,}", "Unexpected char \"}\" at pos 5 on formula: \"={1,}\""},
        TRefusal{u"={1", "Unexpected end of formula: \"={1\""},
        TRefusal{u"={A1}", "Unexpected Identifier: \"A\" on formula \"={A1}\""},
        TRefusal{u"={-x}", "Unexpected char \"-\" at pos 4 on formula: \"={-x}\""},
        TRefusal{u"=#FOO", "Unexpected Identifier: \"#FOO\" on formula \"=#FOO\""},
        TRefusal{u"=#NOTANERROR", "Unexpected Identifier: \"#NOTANER\" on formula \"=#NOTANERROR\""},
        TRefusal{u"=A1 ", "Unexpected char \" \" at pos 4 on formula: \"=A1 \""},
        TRefusal{u"=1 2", "Unexpected char \" \" at pos 3 on formula: \"=1 2\""},
        TRefusal{u"=A1:", "Unexpected char \":\" at pos 5 on formula: \"=A1:\""},
        TRefusal{u"=1+", "Unexpected end of formula: \"=1+\""},
        TRefusal{u"=(1+2", "Missing closing parentheses on formula: \"=(1+2\""},
        TRefusal{u"=SUM(1", "Missing closing parentheses on formula: \"=SUM(1\""},
        TRefusal{u"=SUM(1;2)", "Unexpected char \";\" at pos 7 on formula: \"=SUM(1;2)\""},
        TRefusal{u"=\"abc", "Unterminated string on formula: \"=\"abc\""},
        TRefusal{u"='Sheet1!A1", "Unterminated string on formula: \"='Sheet1!A1\""},
        TRefusal{u"=Nope!A1", "Invalid sheet: NOPE"},
        TRefusal{u"=Sheet1!A", "Unexpected Identifier: \"0, 1\" on formula \"=Sheet1!A\""},
        TRefusal{u"=1.2.3", "'1.2.3' is not a valid floating point value"},
        TRefusal{u"=+1", "Formula can't be evaluated: \"=+1\""},
        TRefusal{u"=Rates", "Unexpected Identifier: \"RATES\" on formula \"=Rates\""},
        TRefusal{u"=SUM(1)(", "Unexpected char \"(\" at pos 8 on formula: \"=SUM(1)(\""}));

TEST(EncodeText, LengthLimitIs1023Characters) {
    TFakeContext ctx;
    // Starting from =11 makes the length odd and each +1 adds two, so the loop stops at exactly
    // 1021. Two more characters still pass; three more make 1024 and fail.
    WideString text = u"=11";
    while (text.size() < 1021) text += u"+1";  // 1021 characters
    EXPECT_NO_THROW(Encode(text + u"+1", ctx));  // 1023
    const std::string m = MessageOf([&] { Encode(text + u"+10", ctx); });
    EXPECT_EQ(m.rfind("Formula too long: ", 0), 0u) << m;
}

// The printing table shows a count byte of 81 standing for one argument: the high bit is not part
// of the count, so 7 bits remain and 127 is the most. The texts here, 259 and 261 characters, stay
// far below the length limit, which therefore can't cause the refusal.
TEST(EncodeText, ArgumentCountsAboveWhatATokenHoldsAreRefused) {
    TFakeContext ctx;
    auto call = [](int n) {
        WideString t = u"=SUM(1";
        for (int i = 1; i < n; ++i) t += u",1";
        return t + u")";
    };
    const TBytes ok = Encode(call(127), ctx);
    EXPECT_EQ(Hex(TBytes(ok.end() - 4, ok.end())), "42 7F 04 00");
    EXPECT_EQ(MessageOf([&] { Encode(call(128), ctx); }),
              "Invalid number of parameters to function \"SUM\": Expected 127 and found 128");
}

// Three sheet references give two entries, as 'my sheet' matches 'My Sheet' without regard to
// case. Entries follow the order of the text: sheet 3 first, then the span 0 to 2.
TEST(EncodeText, ExternSheetEntriesAreAddedOnceOnDemand) {
    TFakeContext ctx;
    Encode(u"='My Sheet'!A1+Sheet1:Sheet3!A1:B2+'my sheet'!B1", ctx);
    ASSERT_EQ(ctx.Refs.size(), 2u);
    EXPECT_EQ(ctx.Refs[0].First, 3);
    EXPECT_EQ(ctx.Refs[1].First, 0);
    EXPECT_EQ(ctx.Refs[1].Last, 2);
}

TEST(EncodeText, NumbersUnderACommaDecimalLocale) {
    TFakeContext ctx;
    // fs refers to settings that outlive this test, so the copy in saved is taken before the
    // change and put back at the end; otherwise later tests could run with a decimal comma.
    TFormatSettings& fs = FormatSettings();
    const TFormatSettings saved = fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    EXPECT_EQ(U8(FmFloatToStr(1.5)), "1.5");
    EXPECT_EQ(U8(FmFloatToStr(0.1)), "0.1");
    EXPECT_EQ(U8(FmFloatToStr(1234567.25)), "1234567.25");
    EXPECT_EQ(FmStrToFloat(u"1.5"), 1.5);
    // The comma still parts arguments under this locale: the call must count two of them, 1.5 and
    // 2.
    EXPECT_EQ(Hex(Encode(u"=SUM(1.5,2)", ctx)), "10 00 1F 00 00 00 00 00 00 F8 3F 1E 02 00 42 02 04 00");
    EXPECT_EQ(U8(Decode(Encode(u"=ROUND(2.25,1)*0.001", ctx), ctx)), "=ROUND(2.25,1)*0.001");
    fs = saved;
    EXPECT_THROW(FmStrToFloat(u"1,000"), EConvertError);
}

// ---- Printing what was encoded gives the text back -------------------------------------

TFakeContext RoundTripContext() {
    TFakeContext ctx;
    return ctx;
}

class EncodeDecode : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(EncodeDecode, GivesTheTextBack) {
    TFakeContext ctx = RoundTripContext();
    const WideString text = GetParam();
    // Both calls share ctx because Encode adds the sheet entries it needs and Decode looks up the
    // token's indexes in that same list.
    EXPECT_EQ(U8(Decode(Encode(text, ctx), ctx)), U8(text));
}

// Texts must stand in the printer's own form, since other accepted spellings come back changed:
// =Sheet1!A1 as ='Sheet1'!A1, =1E3 as =1000. Parentheses have their own token, so =((1)) keeps
// both pairs. Grouping doesn't show here, as =2^3^2 prints alike either way; only byte tables such
// as EncodeText's can tell.
INSTANTIATE_TEST_SUITE_P(
    Canonical, EncodeDecode,
    ::testing::Values(
        // every operator and precedence level
        u"=1+2-3", u"=1*2/3", u"=2^3^2", u"=1+2*3^4", u"=(1+2)*3", u"=-A1", u"=--A1", u"=-2^2", u"=50%",
        u"=A1%%", u"=\"a\"&\"b\"&1", u"=1=2", u"=1<2", u"=1>2", u"=1<=2", u"=1>=2", u"=1<>2",
        u"=1+2&3<4", u"=A1:B2", u"=(A1:B2):C3", u"=((1))",
        // spaces wherever the text may hold them
        u"=A1 +B1", u"=A1+ B1", u"= A1", u"=  ( 1+2 )  *3", u"=1 * 2", u"=- 1", u"=1 %", u"=SUM( A1)",
        u"=SUM(1, 2)", u"=1 & 2", u"=1 <= 2",
        // constants
        u"=\"\"", u"=\"say \"\"hi\"\"\"", u"=\"\uAD6D\uC5B4 \"\"\uC810\uC218\"\"\"", u"=\"\u011F\u2603\"", u"=#NULL!",
        u"=#DIV/0!", u"=#VALUE!", u"=#REF!", u"=#NAME?", u"=#NUM!", u"=#N/A", u"=TRUE", u"=FALSE",
        u"=TRUE()", u"=0", u"=65535", u"=65536", u"=0.5", u"=1.5E-7", u"=1E15", u"=123456789012345",
        // every arity class, mixed parameters
        u"=NOW()", u"=PI()*2", u"=ABS(-1)", u"=ROUND(A1,2)", u"=MID(\"abc\",1,2)", u"=REPLACE(\"abc\",1,1,\"x\")",
        u"=SUM()", u"=SUM(A1)", u"=SUM(A1:B2,C3,4)", u"=IF(A1>0,\"yes\",\"no\")", u"=IF(A1,,2)",
        u"=VLOOKUP(A1,$A$1:$B$10,2,FALSE)", u"=HLOOKUP(1,A1:C3,2)", u"=MATCH(5,A1:A9,0)", u"=CHOOSE(2,A1,B1,C1)",
        u"=INDEX(A1:C3,2,2)", u"=SUMPRODUCT(A1:A3,B1:B3)", u"=COUNTIF(A1:A9,\">3\")", u"=DSTDEVP(A1:C9,1,E1:E2)",
        u"=DCOUNTA(A1:C9,1,E1:E2)", u"=DBCS(\"a\")", u"=ROUNDDOWN(1.25,1)+ROUNDUP(1.25,1)",
        u"=SUM(AVERAGE(A1:A3),MAX(B1,B2),MIN(1,2))",
        // references
        u"=A1", u"=$A1", u"=A$1", u"=$A$1", u"=IV65536", u"=$IV$65536+A1", u"=A1:$B$2", u"=A:C", u"=$A:$C",
        u"=A:$C", u"=$2:$4", u"=2:4", u"=SUM(B:B)", u"=SUM(1:1)",
        u"='Sheet1'!A1", u"='Sheet2'!$B$2:C3", u"='Sheet1:Sheet3'!A1:B2", u"='My Sheet'!A1",
        u"='\uAD6D\uC5B4'!A1+'\uAD6D\uC5B4'!B1", u"='It''s'!A1", u"=SUM('Sheet2'!A1:A9)",
        // defined names and array constants
        u"=Rate*2", u"=SUM(Total,Rate)", u"= Total", u"={1,2;3,4}", u"={\"a\"\"b\",TRUE;#DIV/0!,-0.5}",
        u"=SUM({1,2},{3;4})*Rate", u"={\"\uAD6D\uC5B4\"}"));

// A seeded generator of formula texts in printed form: whatever it builds must come back.
class TFormulaGenerator {
public:
    // The seed fixes the engine's sequence, but the results of uniform_int_distribution and the
    // order in which operands of + are evaluated may differ between toolchains. A seed is sure to
    // repeat its formulas only within one build.
    explicit TFormulaGenerator(unsigned seed) : rng_(seed) {}
    WideString Formula() { return u"=" + Expr(0); }

private:
    // Gives 0 to n - 1, so n must be at least 1. Callers picking from a table pass its length by
    // hand: too small a number leaves entries unused, too large a one reads past the end.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    WideString Ascii(const std::string& s) { return WideString(s.begin(), s.end()); }
    // One time in six gives one or two spaces. Callers place it before an operand, an operator or
    // an opening parenthesis, where a space token can keep it.
    WideString Sp() { return Pick(6) == 0 ? WideString(std::size_t(1 + Pick(2)), u' ') : WideString(); }

    WideString Expr(int depth) {
        // Beyond depth 3 only operands are made, which bounds the recursion; above that, one draw
        // in three ends early.
        if (depth > 3 || Pick(3) == 0) return Operand(depth);
        static const char* ops[] = {"+", "-", "*", "/", "^", "&", "=", "<", ">", "<=", ">=", "<>"};
        // Two draws in five reach default. Subexpressions go in without added parentheses, so the
        // encoder may group them otherwise than they were built, as with a minus before A1+B1; the
        // text must come back all the same.
        switch (Pick(5)) {
        case 0: return u"-" + Expr(depth + 1);
        case 1: return Expr(depth + 1) + u"%";
        case 2: return Sp() + u"(" + Expr(depth + 1) + u")";
        default: return Expr(depth + 1) + Sp() + Ascii(ops[Pick(12)]) + Expr(depth + 1);
        }
    }

    WideString Cell() {
        // Columns A to Z and rows 1 to 200 stay well inside the grid. The ends of a range are
        // drawn separately, so reversed ones such as C9:A2 occur and must keep their order.
        return Ascii(std::string(Pick(2) ? "$" : "") + char('A' + Pick(26)) + (Pick(2) ? "$" : "") +
                     std::to_string(1 + Pick(200)));
    }

    WideString Operand(int depth) {
        switch (Pick(10)) {
        // Values up to 69999 take in both sides of 65535, where whole numbers change from integer
        // to double tokens.
        case 0: return Sp() + Ascii(std::to_string(Pick(70000)));
        case 1: {
            // Spelled as the printer spells them: 0.00001 would come back as 1E-5 and fail.
            static const char* numbers[] = {"0.5", "2.75", "1E-5", "1.25E20", "3.14159265358979", "0.001"};
            return Sp() + Ascii(numbers[Pick(6)]);
        }
        case 2: {
            static const char16_t* strings[] = {u"\"\"", u"\"a\"\"b\"", u"\"\uC131\uC801\"", u"\"x y\""};
            return Sp() + strings[Pick(4)];
        }
        case 3: return Sp() + Cell();
        case 4: return Sp() + Cell() + u":" + Cell();
        case 5: {
            static const char16_t* sheets[] = {u"'Sheet1'!", u"'My Sheet'!", u"'\uAD6D\uC5B4'!", u"'Sheet1:Sheet3'!"};
            return Sp() + sheets[Pick(4)] + Cell() + (Pick(2) ? u":" + Cell() : WideString());
        }
        case 6: {
            static const char16_t* constants[] = {u"TRUE", u"FALSE", u"#N/A", u"#REF!", u"#DIV/0!", u"Rate",
                                                  u"Total", u"{1,-2.5;\"x\",FALSE}", u"{#N/A}"};
            return Sp() + constants[Pick(9)];
        }
        default: {
            // Expr hands deep levels to Operand, and a call's arguments go back to Expr, so
            // without this stop calls could nest with no limit.
            if (depth > 3) return Sp() + Cell();
            // The number is the fixed argument count; -1 stands for a count drawn from 1 to 4. NOW
            // has 0, so the loop adds nothing and NOW() results. A count the function doesn't
            // allow would make the encoder refuse the text.
            static const std::pair<const char*, int> functions[] = {
                {"SUM", -1}, {"IF", 3}, {"ABS", 1}, {"ROUND", 2}, {"NOW", 0}, {"VLOOKUP", 3}, {"MID", 3},
                {"AVERAGE", -1}, {"CHOOSE", -1}, {"MMULT", 2}, {"COUNTIF", 2}};
            const auto& [name, fixed] = functions[Pick(11)];
            const int n = fixed >= 0 ? fixed : 1 + Pick(4);
            WideString call = Sp() + Ascii(name) + u"(";
            for (int i = 0; i < n; ++i) call += (i ? u"," : u"") + Expr(depth + 1);
            return call + u")";
        }
        }
    }

    std::mt19937 rng_;
};

TEST(EncodeDecode, GeneratedFormulasComeBack) {
    for (unsigned seed : {1u, 7u, 42u, 2026u}) {
        TFormulaGenerator gen(seed);
        for (int i = 0; i < 400; ++i) {
            TFakeContext ctx;
            const WideString text = gen.Formula();
            // The encoder refuses longer texts. The formula is already drawn from the engine at
            // this point, so skipping it doesn't alter the ones that follow.
            if (text.size() > 1023) continue;
            std::string got;
            try {
                got = U8(Decode(Encode(text, ctx), ctx));
            } catch (const Exception& e) {
                // The exception's message becomes the result, so the assertion below fails with
                // the seed and formula number beside it.
                got = std::string("raised: ") + e.Message();
            }
            ASSERT_EQ(got, U8(text)) << "seed " << seed << " formula " << i;
        }
    }
}

}  // namespace
