// Moving the references of a token array: inserted and deleted rows and columns, copied
// formulas, copied sheets and shared formulas, checked by printing the result.
#include <gtest/gtest.h>

#include "FormulaTestUtil.h"
#include "spreadsheet/UBiffTokenArray.h"

using namespace formulatest;

namespace {

struct TShiftCase {
    const char16_t* Text;
    Integer RowPos, RowDelta, ColPos, ColDelta, CopyRow, CopyCol;
    const char16_t* Expected;
    Integer InsertSheet = 0;   // the formula's own sheet is 0
    bool RelativeOnly = true;
};

TSheetInfo InfoOf(TFakeContext& ctx, Integer insertSheet, Integer formulaSheet) {
    TSheetInfo info;
    info.InsertSheet = insertSheet;
    info.FormulaSheet = formulaSheet;
    info.GetSheet = [&ctx](Word ref) { return ctx.SheetOf(ref); };
    info.SetSheet = [&ctx](Integer sheet) { return Word(ctx.AddExternSheet(sheet, sheet)); };
    return info;
}

class ShiftReferences : public ::testing::TestWithParam<TShiftCase> {};

TEST_P(ShiftReferences, FollowTheCells) {
    const TShiftCase& c = GetParam();
    TFakeContext ctx;
    TBytes data = Encode(c.Text, ctx);
    ArrangeInsertRowsAndCols(data, 2, data.size(), c.RowPos, c.RowDelta, c.CopyRow, c.ColPos, c.ColDelta,
                             c.CopyCol, InfoOf(ctx, c.InsertSheet, 0), c.RelativeOnly);
    EXPECT_EQ(U8(Decode(data, ctx)), U8(c.Expected)) << U8(c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ShiftReferences,
    ::testing::Values(
        // two rows inserted at row 6 (0-based 5)
        TShiftCase{u"=A6", 5, 2, 0, 0, 0, 0, u"=A8"},
        TShiftCase{u"=A5", 5, 2, 0, 0, 0, 0, u"=A5"},
        TShiftCase{u"=SUM(A5:A10)", 5, 2, 0, 0, 0, 0, u"=SUM(A5:A12)"},
        TShiftCase{u"=SUM(A1:A65536)", 5, 2, 0, 0, 0, 0, u"=SUM(A:A)"},
        TShiftCase{u"=SUM(A:C)", 5, 2, 0, 0, 0, 0, u"=SUM(A:C)"},
        TShiftCase{u"=A65535+$B$7", 5, 2, 0, 0, 0, 0, u"=#REF!+$B$9"},
        TShiftCase{u"=\"\uAD6D\"&A6", 5, 2, 0, 0, 0, 0, u"=\"\uAD6D\"&A8"},
        // rows 6-7 deleted
        TShiftCase{u"=A6", 5, -2, 0, 0, 0, 0, u"=#REF!"},
        TShiftCase{u"=A8", 5, -2, 0, 0, 0, 0, u"=A6"},
        TShiftCase{u"=SUM(A6:A7)", 5, -2, 0, 0, 0, 0, u"=SUM(#REF!)"},
        TShiftCase{u"=SUM(A4:A7)", 5, -2, 0, 0, 0, 0, u"=SUM(A4:A5)"},
        TShiftCase{u"=SUM(A7:A10)", 5, -2, 0, 0, 0, 0, u"=SUM(A6:A8)"},
        TShiftCase{u"=SUM(A4:A65536)", 5, -2, 0, 0, 0, 0, u"=SUM(A4:A65536)"},
        // whole columns and rows stay whole under insertions and deletions at their start,
        // areas that only start there move
        TShiftCase{u"=SUM(B:B)", 0, 2, 0, 0, 0, 0, u"=SUM(B:B)"},
        TShiftCase{u"=SUM(B:B)", 0, -2, 0, 0, 0, 0, u"=SUM(B:B)"},
        TShiftCase{u"=SUM($B:$B)+SUM(A1:A100)", 0, 2, 0, 0, 0, 0, u"=SUM($B:$B)+SUM(A3:A102)"},
        TShiftCase{u"=SUM(B2:B65536)", 0, 2, 0, 0, 0, 0, u"=SUM(B4:B65536)"},
        TShiftCase{u"=SUM(2:2)", 0, 0, 0, 2, 0, 0, u"=SUM(2:2)"},
        TShiftCase{u"=SUM(2:2)", 0, 0, 0, -2, 0, 0, u"=SUM(2:2)"},
        TShiftCase{u"=SUM($1:$1)+SUM(A1:Z1)", 0, 0, 0, 2, 0, 0, u"=SUM($1:$1)+SUM(C1:AB1)"},
        TShiftCase{u"=SUM(B:B)", 0, 0, 0, 2, 0, 0, u"=SUM(D:D)"},
        TShiftCase{u"=SUM(2:2)", 0, 2, 0, 0, 0, 0, u"=SUM(4:4)"},
        TShiftCase{u"='Sheet2'!B1:B65536", 0, 2, 0, 0, 0, 0, u"='Sheet2'!B1:B65536", 1},
        // columns inserted at B, and columns B-C deleted: areas follow the row rule
        TShiftCase{u"=B1+A1", 0, 0, 1, 2, 0, 0, u"=D1+A1"},
        TShiftCase{u"=SUM(A1:C1)", 0, 0, 1, 2, 0, 0, u"=SUM(A1:E1)"},
        TShiftCase{u"=SUM(A1:IV1)", 0, 0, 1, 2, 0, 0, u"=SUM(1:1)"},
        TShiftCase{u"=B1", 0, 0, 1, -2, 0, 0, u"=#REF!"},
        TShiftCase{u"=D1", 0, 0, 1, -2, 0, 0, u"=B1"},
        TShiftCase{u"=SUM(B1:C1)", 0, 0, 1, -2, 0, 0, u"=SUM(#REF!)"},
        TShiftCase{u"=SUM(A1:D1)", 0, 0, 1, -2, 0, 0, u"=SUM(A1:B1)"},
        TShiftCase{u"=SUM(C1:E1)", 0, 0, 1, -2, 0, 0, u"=SUM(B1:C1)"},
        TShiftCase{u"=SUM(A1:C1)", 0, 0, 1, -2, 0, 0, u"=SUM(A1:A1)"},
        // rows inserted in another sheet
        TShiftCase{u"=A6+'Sheet2'!A6+'Sheet1'!A6", 5, 2, 0, 0, 0, 0, u"=A6+'Sheet2'!A8+'Sheet1'!A6", 1},
        TShiftCase{u"='Sheet1:Sheet3'!A6", 5, 2, 0, 0, 0, 0, u"='Sheet1:Sheet3'!A6", 1},
        // a formula copied three rows down, one column right
        TShiftCase{u"=A1+$A$1+A$1+$A1", 0, 0, 0, 0, 3, 0, u"=A4+$A$1+A$1+$A4"},
        TShiftCase{u"=A65535", 0, 0, 0, 0, 3, 0, u"=#REF!"},
        TShiftCase{u"='Sheet2'!B2:C3", 0, 0, 0, 0, 3, 1, u"='Sheet2'!C5:D6"},
        TShiftCase{u"=A1+$B1", 0, 0, 0, 0, 0, 1, u"=B1+$B1"},
        TShiftCase{u"=IV1", 0, 0, 0, 0, 0, 1, u"=#REF!"},
        TShiftCase{u"=$A$1", 0, 0, 0, 0, 3, 0, u"=$A$4", 0, false}));

// Whether an insertion or deletion changes which cells a formula reaches, or only moves them
// (then a result calculated before still holds).
TEST(ShiftReferences, TellWhetherTheCellsReachedChange) {
    struct TCase {
        const char16_t* Text;
        Integer RowPos, RowDelta, ColPos, ColDelta;
        bool Changed;
        Integer InsertSheet = 0;
        Integer UsedRows = 65536;  // the insertion sheet's rows from here on hold no cell
    } const cases[] = {
        {u"=A6+$B$7", 5, 2, 0, 0, false},          // moved
        {u"=SUM(A7:A10)", 5, 2, 0, 0, false},      // moved whole
        {u"=SUM(A8:A10)", 5, -2, 0, 0, false},     // moved up whole
        {u"=SUM(B:B)+SUM(2:2)", 0, 2, 0, 0, true},   // the cells under the whole column move
        {u"=SUM(B:B)+SUM(2:2)", 9, 2, 0, 0, false, 0, 9},  // past every cell: none moves
        {u"=SUM(B:B)+SUM(2:2)", 9, -2, 0, 0, false, 0, 9},
        {u"=SUM(2:2)", 0, 0, 3, 1, true},           // a column inserted in a whole row
        {u"=SUM(C1:D9)", 0, 0, 1, 3, false},
        {u"=A1+A2", 5, 2, 0, 0, false},            // nothing at or after the insertion
        {u"='Sheet2'!A6", 5, 2, 0, 0, false, 1},   // moved on the sheet that changed
        {u"=SUM(A5:A10)", 5, 2, 0, 0, true},       // grows
        {u"=SUM(A4:A7)", 5, -2, 0, 0, true},       // shrinks
        {u"=A1+A6", 5, -2, 0, 0, true},            // deleted: #REF!
        {u"=A65535", 5, 2, 0, 0, true},            // pushed off the sheet
        {u"=SUM(A1:C1)", 0, 0, 1, 2, true},
        {u"=SUM(B2:B65536)", 0, 2, 0, 0, true},    // loses the rows pushed past the end
        {u"=1+2", 0, 2, 0, 2, false},
    };
    for (const TCase& c : cases) {
        TFakeContext ctx;
        TBytes data = Encode(c.Text, ctx);
        bool changed = false;
        TSheetInfo info = InfoOf(ctx, c.InsertSheet, 0);
        info.UsedRows = c.UsedRows;
        ArrangeInsertRowsAndCols(data, 2, data.size(), c.RowPos, c.RowDelta, 0, c.ColPos, c.ColDelta, 0, info, true,
                                 &changed);
        EXPECT_EQ(changed, c.Changed) << U8(c.Text) << " -> " << U8(Decode(data, ctx));
    }
}

TEST(ShiftReferences, TokensTheWalkCannotPassLeaveTheArrayAsItWas) {
    TFakeContext ctx;
    // tRef A6, then a tMemArea: the reference must not move when the walk gives up.
    TBytes data = WithLength(FromHex("24 05 00 00 C0 26 00 00 00 00 00 00 03"));
    const TBytes before = data;
    try {
        ArrangeInsertRowsAndCols(data, 2, data.size(), 5, 2, 0, 0, 0, 0, InfoOf(ctx, 0, 0), true);
        ADD_FAILURE() << "no exception";
    } catch (const ETokenException& e) {
        EXPECT_EQ(e.Token, 0x26);
        EXPECT_EQ(std::string(e.Message()), "Error reading formula, Token Id: 0x26 is not supported");
    }
    EXPECT_EQ(data, before);
    // A tExp names its master cell, which moves with the rows like any cell.
    TBytes exp = WithLength(FromHex("01 05 00 03 00"));
    ArrangeInsertRowsAndCols(exp, 2, exp.size(), 5, 2, 0, 0, 0, 0, InfoOf(ctx, 0, 0), true);
    EXPECT_EQ(exp, WithLength(FromHex("01 07 00 03 00")));
    for (const char* tokens : {"26 00 00 00 00 00 00", "18", "00", "24 05 00 00", "17 09 00 41", "19 04 03 00 00 00"}) {
        TBytes d = WithLength(FromHex(tokens));
        EXPECT_THROW(ArrangeInsertRowsAndCols(d, 2, d.size(), 5, 2, 0, 0, 0, 0, InfoOf(ctx, 0, 0), true),
                     ETokenException)
            << tokens;
    }
}

TEST(ShiftReferences, MemoryFunctionsAndTablesAreWalked) {
    TFakeContext ctx;
    // tMemFunc holding A6 B6 (intersection); a choose attribute; a table's input cell.
    TBytes data = WithLength(FromHex("29 0B 00 24 05 00 00 C0 24 05 00 01 C0 0F 19 04 00 00 02 00 02 05 00 01 00"));
    ArrangeInsertRowsAndCols(data, 2, data.size(), 5, 2, 0, 0, 0, 0, InfoOf(ctx, 0, 0), true);
    EXPECT_EQ(Hex(data), "19 00 29 0B 00 24 07 00 00 C0 24 07 00 01 C0 0F 19 04 00 00 02 00 02 07 00 01 00");
    TBytes table = WithLength(FromHex("02 FF FF 01 00"));
    EXPECT_THROW(ArrangeInsertRowsAndCols(table, 2, table.size(), 5, 2, 0, 0, 0, 0, InfoOf(ctx, 0, 0), true),
                 ETokenException);
}

TEST(ShiftReferences, ACopiedSheetPointsItsOwnReferencesAtTheCopy) {
    TFakeContext ctx;
    TBytes data = Encode(u"='Sheet1'!A1+'Sheet2'!A1+'Sheet1:Sheet3'!A1+B1", ctx);
    ArrangeInsertSheets(data, 2, data.size(), InfoOf(ctx, 2, 0));
    EXPECT_EQ(U8(Decode(data, ctx)), "='Sheet3'!A1+'Sheet2'!A1+'Sheet1:Sheet3'!A1+B1");
}

TEST(ShiftReferences, SharedTokensBecomeTheCellsOwn) {
    TFakeContext ctx;
    // tRefN one row down and one column left; tAreaN with an absolute last column.
    TBytes data = WithLength(FromHex("2C 01 00 FF C0 2D 00 00 02 00 00 C0 00 80 03"));
    TBytes unshared = data;
    ArrangeInsertRowsAndCols(unshared, 2, unshared.size(), 0, 3, 0, 0, 0, 0, InfoOf(ctx, 0, 0), true);
    EXPECT_EQ(unshared, data);  // relative tokens of a shared formula are not moved by themselves
    ArrangeSharedFormulas(data, 2, data.size(), 4, 2);
    EXPECT_EQ(U8(Decode(data, ctx)), "=B6+C5:$A7");
    EXPECT_EQ(data[2], 0x24);
}

}  // namespace
