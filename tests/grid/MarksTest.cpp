// Highlight and error marks over cells, the cell checker over cells, and the fills.
#include "GridTestUtil.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

// Replaces every occurrence but matches case, since rfReplaceAll is the only flag passed: "l" is
// replaced and "L" is not.
AnsiString AnsiReplaceText(const AnsiString& S, const AnsiString& From, const AnsiString& To) {
    return StringReplace(S, From, To, rfReplaceAll);
}

// Corrects "l" to "1" and marks every "1" as an error.
class OnesChecker : public ZIzeDavudaVedaCheck {
public:
    using ZIzeDavudaVedaCheck::ZIzeDavudaVedaCheck;
    // Correction and marking depend on each other through the text: "l0l" holds no "1" until
    // Correct has made it "101", and MarkError then yields "<e>1</e>0<e>1</e>". The cell position
    // plays no part.
    AnsiString Correct(int, int, const AnsiString& S) override { return AnsiReplaceText(S, "l", "1"); }
    AnsiString MarkError(int, int, const AnsiString& S) override { return HiLight(S, "1", "e", true); }
    void StartCheck() override { ++starts; }
    void StopCheck() override { ++stops; }
    // Count the start and stop calls, to show that a run over several cells is bracketed once and
    // not once per cell.
    int starts = 0, stops = 0;
};

TEST(Marks, ColumnAreaLeavesFixedAndFooterRows) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(5);
    g.SetFixedFooters(1);
    // The same text in all five rows, so whichever rows stay unmarked show the limits of the area:
    // row 0 is fixed and row 4 is the footer.
    for (int r = 0; r < 5; ++r) g.SetCellEx(2, r, "xab");
    // Case is ignored here, so "AB" finds "ab", and the marked text keeps its own spelling.
    g.HilightInCol(false, false, 2, "AB");
    EXPECT_EQ(g.GetCellEx(2, 0), "xab");
    EXPECT_EQ(g.GetCellEx(2, 4), "xab");
    for (int r = 1; r < 4; ++r) EXPECT_EQ(g.GetCellEx(2, r), "x<hi>ab</hi>") << r;
    g.UnHilightInGrid(true);
    EXPECT_EQ(g.GetCellEx(2, 2), "xab");
    g.MarkInRow(true, true, 2, "ab");
    EXPECT_EQ(g.GetCellEx(2, 2), "x<e>ab</e>");
    g.UnMarkInRow(true, 2);
    EXPECT_EQ(g.GetCellEx(2, 2), "xab");
    // With case respected, the "A" at the end is left unmarked.
    EXPECT_EQ(g.HilightText(true, "aXA", "a"), "<hi>a</hi>XA");
    EXPECT_EQ(g.UnMarkText("<e>x</e>"), "x");
}

TEST(Marks, AreaOutsideTheGridChangesNothing) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    FillLabels(g);
    // The rectangle starts inside and leaves the grid: no cell is marked before the error.
    EXPECT_THROW(g.MarkCells("1", "hi", true, 1, 1, 5, 2), EDarAvodError);
    EXPECT_THROW(g.MarkCells("1", "hi", true, 1, 1, 2, 9), EDarAvodError);
    EXPECT_THROW(g.UnMarkCells("hi", -1, 0, 1, 1), EDarAvodError);
    // Shows that the calls that threw left nothing half done, even in cells that lay inside the
    // grid.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(g.GetCellEx(c, r), Label(c, r));
    g.MarkCells("1", "hi", true, 2, 1, 1, 1);  // reversed: empty, nothing to do
    EXPECT_EQ(g.GetCellEx(1, 1), Label(1, 1));

    // With one row only, the non-fixed area is empty.
    ZIzeDavudaVeda one(nullptr);
    one.SetFixedRows(0);
    one.SetRowCount(1);
    EXPECT_NO_THROW(one.TextFill(false, "x"));
}

TEST(Marks, CheckerMarksTheCorrectedText) {
    ZIzeDavudaVeda g(nullptr);
    EXPECT_TRUE(g.CheckCell(1, 1));  // no checker: true, nothing changes
    OnesChecker check(nullptr);
    g.SetCellChecker(&check);
    g.SetCellEx(1, 1, "l0l");
    g.SetCellEx(2, 1, "ok");
    struct Case {
        bool correct, mark;
        const char* result;
    };
    for (Case k : {Case{true, false, "101"}, Case{false, true, "l0l"}, Case{true, true, "<e>1</e>0<e>1</e>"}}) {
        // The text is put back on each pass, because the previous pass may have corrected or
        // marked it.
        g.SetCellEx(1, 1, "l0l");
        check.UseCorrect = k.correct;
        check.UseMarkError = k.mark;
        // CheckCell returns true only when the text came through unchanged. Marking alone finds no
        // "1" in "l0l", so the second case is the one that passes.
        EXPECT_EQ(g.CheckCell(1, 1), std::string(k.result) == "l0l") << k.result;
        EXPECT_EQ(g.GetCellEx(1, 1), k.result);
    }
    g.SetCellEx(1, 1, "l0l");
    // Both options are still on from the last pass of the loop, so "l0l" fails while "ok" beside
    // it is left as it was.
    EXPECT_FALSE(g.CheckRow(false, 1));  // every cell checked, one failed
    EXPECT_EQ(g.GetCellEx(2, 1), "ok");
    // Just the CheckRow call counts; the single CheckCell calls before it did not start a run.
    EXPECT_EQ(check.starts, 1);
    EXPECT_EQ(check.stops, 1);
    // The range is refused before StartCheck, so no run is left open without its stop.
    EXPECT_THROW(g.CheckCells(0, 0, 99, 0), EDarAvodError);
    EXPECT_EQ(check.starts, 1);
}

TEST(Marks, Fills) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(2);
    g.LinearFill(true);
    EXPECT_EQ(g.GetCellEx(0, 0), "0:0");
    EXPECT_EQ(g.GetCellEx(1, 0), "1:0");
    EXPECT_EQ(g.GetCellEx(0, 1), "0:1");
    EXPECT_EQ(g.GetCellEx(1, 1), "1:1");
    // Without the fixed cells: (1,1) is overwritten while (0,0) keeps the "0:0" of the earlier
    // fill.
    g.TextFill(false, "t");
    EXPECT_EQ(g.GetCellEx(1, 1), "t");
    EXPECT_EQ(g.GetCellEx(0, 0), "0:0");

    ZIzeDavudaVeda big(nullptr);
    big.SetColCount(6);
    big.SetRowCount(6);
    // A limit of zero or less leaves no range to draw from, and every cell must then read 0.
    for (int max : {0, -5}) {
        big.RandomFill(true, max);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) ASSERT_EQ(big.GetInts(c, r), 0) << max;
    }
    // The limit is exclusive: 3 allows 0, 1 and 2.
    big.RandomFill(true, 3);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const int v = big.GetInts(c, r);
            EXPECT_TRUE(v >= 0 && v < 3) << v;
        }
}

}  // namespace
