// Dates and times in cells, selection flags and ranges, row-modified flags, the print
// layout lookups, the border hook and printed object sizes.
#include "GridTestUtil.h"
#include "platform/rtl/DateTime.h"

namespace {

// Each test builds its own grid, sets its state and reads it back, so no test depends on another.
// Inside a test the steps do build on each other: a selection, flag or format set early still
// counts in later checks. Grid calls take the column before the row, while the OnGetCellPrintColor
// and OnGetCellBorder handlers receive the row first. Rectangles are written left, top, right,
// bottom.
TEST(CellStates, DatesAndTimesRoundTripAndZeroDates) {
    ZIzeDavudaVeda g(nullptr);
    const TDateTime day = EncodeDate(2009, 3, 1);
    g.SetDates(1, 1, day + 0.75);  // the date part only
    EXPECT_EQ(g.GetCellEx(1, 1), DateToStr(day));
    EXPECT_DOUBLE_EQ(g.GetDates(1, 1), day);
    g.SetTimes(2, 1, EncodeTime(13, 5, 0, 0));
    // A time is a fraction of a day, 13:05 being 785/1440 or about 0.545, so the check allows 1e-9
    // day, roughly 0.09 ms, instead of asking for equality.
    EXPECT_NEAR(g.GetTimes(2, 1), EncodeTime(13, 5, 0, 0), 1e-9);

    g.SetDates(1, 2, 0);
    EXPECT_EQ(g.GetCellEx(1, 2), DateToStr(0));
    // With this off, zero and negative dates are written as empty text. The cell is written again
    // because it still holds the text of date zero.
    g.SetWriteZeroDates(false);
    g.SetDates(1, 2, 0);
    EXPECT_EQ(g.GetCellEx(1, 2), "");
    g.SetDates(1, 2, -3);
    EXPECT_EQ(g.GetCellEx(1, 2), "");
    // An empty cell does not read back as date zero: it throws, just as text that is no date does.
    EXPECT_THROW(g.GetDates(1, 2), EConvertError);
    g.SetCellEx(1, 3, "no date");
    EXPECT_THROW(g.GetDates(1, 3), EConvertError);
    EXPECT_THROW(g.GetTimes(1, 3), EConvertError);
}

TEST(CellStates, SelectingRowsAndColumns) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(6);
    g.SetRowCount(8);
    g.SelectRows(2, 3);
    // The arguments are first row and count: 3 rows from row 2 end at row 4. Column 0 stays out,
    // so the columns run from 1 to 5.
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 5, 4}));
    EXPECT_EQ(g.GetRowSelectCount(), 3);
    g.SelectCols(2, 2);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 1, 3, 7}));
    g.SelectToColSelect(false);
    EXPECT_EQ(g.GetColSelectCount(), 2);
    // Both columns come first, then both rows, unlike the rectangle order: columns 1 to 2 and rows
    // 3 to 5. The current cell ends at the far corner, (2,5).
    g.SelectRange(1, 2, 3, 5);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 3, 2, 5}));
    // Column 3 still carries its flag from the call with false, so this shows that true also
    // clears flags outside the selection.
    g.SelectToColSelect(true);  // column 3 left the selection
    EXPECT_TRUE(g.GetColSelect(1));
    EXPECT_TRUE(g.GetColSelect(2));
    EXPECT_FALSE(g.GetColSelect(3));
    g.ClearColSelect();
    EXPECT_EQ(g.GetColSelectCount(), 0);

    // Disjunct: flags instead of the selection; rows past the grid are left out.
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.MouseActions()->SetDisjunctColSelect(true);
    g.SelectRows(6, 5);
    // Rows 6 to 10 were asked for, but the grid ends at row 7, so two are flagged. Columns 4 to 12
    // are likewise cut to 4 and 5.
    EXPECT_EQ(g.GetRowSelectCount(), 2);
    EXPECT_TRUE(g.GetRowSelect(7));
    g.SelectCols(4, 9);
    EXPECT_EQ(g.GetColSelectCount(), 2);
    // Still the rectangle SelectRange left: in disjunct mode neither call moves the selection.
    EXPECT_EQ(g.Selection(), (TGridRect{1, 3, 2, 5}));
}

TEST(CellStates, RowModifiedFlagsAndPrintLayout) {
    ZIzeDavudaVeda g(nullptr);
    EXPECT_FALSE(g.GetRowModified(40));
    g.SetRowModified(40, true);
    EXPECT_TRUE(g.GetRowModified(40));
    EXPECT_FALSE(g.GetRowModified(39));
    g.SetRowModified(40, false);
    EXPECT_FALSE(g.GetRowModified(40));
    for (int r : {2, 5, 40}) g.SetRowModified(r, true);
    g.ClearModifiedRows();
    for (int r : {2, 5, 40}) EXPECT_FALSE(g.GetRowModified(r)) << r;
    g.SetRowModified(5, true);  // marks again after clearing
    EXPECT_TRUE(g.GetRowModified(5));
    // The valid indexes are 0 to 511, whatever the grid's column count; -1 and 512 test both
    // edges. Index 511 is accepted and gives 0 here, as nothing has set a width.
    for (int c : {-1, 512, 700}) {
        EXPECT_THROW(g.GetPrintColWidth(c), EDarAvodError) << c;
        EXPECT_THROW(g.GetPrintColOffset(c), EDarAvodError) << c;
    }
    EXPECT_EQ(g.GetPrintColWidth(511), 0);
}

// Floats by real row: a hidden row's cell is written and read in place.
TEST(CellStates, AllFloatsReachHiddenRows) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(6);
    g.SetCellEx(1, 4, "x");
    g.HideRow(3);
    g.SetAllFloats(1, 3, 2.5);
    // This overwrites the "x" put in row 4 before the hiding. SetAllFloats counts real rows, while
    // GetCellEx counts shown ones.
    g.SetAllFloats(1, 4, -7);
    EXPECT_EQ(g.HiddenRow(3)->Get(1), "2.50");
    EXPECT_EQ(g.GetCellEx(1, 3), "-7.00");  // real row 4 shows as row 3
    EXPECT_DOUBLE_EQ(g.GetAllFloats(1, 3), 2.5);
    g.SetFloatFormat("%.0f");
    g.SetAllFloats(2, 0, 3.4);
    EXPECT_EQ(g.GetCellEx(2, 0), "3");
}

class PrintColourGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    using ZIzeDavudaVeda::GetVisualProperties;
    // The brush is changed before the base method runs, so the base and the event see red for
    // column 2 and the cell's own colour elsewhere.
    void GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont) override {
        if (ACol == 2) ABrush->SetColor(clRed);
        ZIzeDavudaVeda::GetCellPrintColor(ACol, ARow, AState, ABrush, AFont);
    }
};

// A descendant colours printed cells through the print-colour hook, after the cell's own
// colours and before the owner's event; the screen does not ask it.
TEST(CellStates, PrintedCellsPassThePrintColourHook) {
    PrintColourGrid g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetColors(1, 1, clBlue);
    std::vector<std::pair<int, int>> asked;
    g.OnGetCellPrintColor = [&](TObject*, int ARow, int ACol, TGridDrawState, TBrush* B, TFont*) {
        asked.push_back({ACol, ARow});
        if (ACol == 1) {
            EXPECT_EQ(B->Color(), clBlue);
        }
    };
    // Brush, font and the other results start fresh on each call, so no colour can carry over from
    // an earlier cell.
    auto brushOf = [&](int c, int r, bool print) {
        TBrush b;
        TFont f;
        TGridDrawState st;
        TColor to = clNone;
        TAlignment ha = taLeftJustify;
        TVAlignment va = vtaTop;
        bool ww = false;
        g.GetVisualProperties(c, r, st, print, false, true, &b, to, &f, ha, va, ww);
        return b.Color();
    };
    EXPECT_EQ(brushOf(2, 1, true), clRed);
    EXPECT_NE(brushOf(2, 1, false), clRed);
    EXPECT_EQ(brushOf(1, 1, true), clBlue);
    // Three calls leave two entries, because the one with print false never reaches the event.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}}));
}

TEST(CellStates, BorderHookDrawsGroupLines) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(8);
    g.AddNode(2, 2);
    g.AddSummary(5);
    g.Grouping()->SetHeaderUnderline(true);
    g.Grouping()->SetSummaryLine(true);
    g.Grouping()->SetSummaryLineColor(clRed);
    struct Case {
        int col, row;
        TCellBorders borders;
        TColor pen;
    };
    const Case cases[] = {
        {1, 2, TCellBorders{cbBottom}, g.Grouping()->HeaderLineColor()},
        {0, 2, TCellBorders{}, clBlack},  // column 0 holds the glyph
        {1, 5, TCellBorders{cbTop}, clRed},
        {1, 3, TCellBorders{}, clBlack},
    };
    for (const Case& k : cases) {
        TPen pen;
        // The pen starts black, so a case expecting clBlack shows that its colour was left alone
        // where no group line is drawn.
        pen.SetColor(clBlack);
        TCellBorders b;
        g.GetCellBorder(k.col, k.row, &pen, b);
        EXPECT_EQ(b, k.borders) << k.col << "," << k.row;
        EXPECT_EQ(pen.Color(), k.pen) << k.col << "," << k.row;
    }
    int fired = 0;
    g.OnGetCellBorder = [&](TObject*, int ARow, int ACol, TPen*, TCellBorders& B) {
        ++fired;
        EXPECT_EQ(ARow, 2);
        EXPECT_EQ(ACol, 1);
        // The handler replaces the whole set: the cbBottom that the header line gives cell (1,2)
        // is gone afterwards, so the event has the last word.
        B = TCellBorders{cbLeft};
    };
    TPen pen;
    TCellBorders b;
    g.GetCellBorder(1, 2, &pen, b);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(b, TCellBorders{cbLeft});
}

TEST(CellStates, PrintedObjectSizes) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(5);
    g.SetCellEx(1, 1, "text");
    g.AddButton(1, 1, 40, 20, "Go", haLeft, vaFull);
    // On screen a button under text takes no room and vaFull takes the row; printed,
    // the packed size counts.
    EXPECT_EQ(g.GetPrintGraphicSize(1, 1, 100, 50, 1), Point(40, 20));
    g.AddCheckBox(2, 1, false, false);
    EXPECT_EQ(g.GetPrintGraphicSize(2, 1, 100, 50, 2), g.GetCellGraphicSize(2, 1));
    g.CreateCellGraphic(3, 1)->CellType = ctProgress;
    g.SetColWidths(3, 70);
    // A progress bar takes the cell's full size, 70 by the row height, and ignores the 10 x 10
    // passed in. The pie below gets 20 x 20 from the same arguments.
    EXPECT_EQ(g.GetPrintGraphicSize(3, 1, 10, 10, 1), Point(70, g.RowHeights(1)));
    g.CreateCellGraphic(4, 1)->CellType = ctProgressPie;
    EXPECT_EQ(g.GetPrintGraphicSize(4, 1, 10, 10, 1), Point(20, 20));
    EXPECT_EQ(g.GetPrintGraphicSize(1, 2, 10, 10, 1), Point(0, 0));
}

TEST(CellStates, RichTextCells) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetCellEx(1, 1, "{\\rtf1\\ansi {\\b 국어}\\tab 90\\par 비고}");
    g.SetCellEx(2, 1, "plain");
    g.SetCellEx(1, 2, "{\\rtf1 x}");
    g.SetSelection(TGridRect{1, 1, 2, 2});
    // Rich text is copied as plain text, \tab becoming a tab and \par a CR LF. Cells are joined by
    // tabs and rows by CR LF, so the empty cell (2,2) leaves the closing tab.
    EXPECT_EQ(g.SelectedText(), "국어\t90\r\n비고\tplain\r\nx\t");

    TRichEdit edit(nullptr);
    g.CellToRich(1, 1, &edit);
    EXPECT_EQ(edit.Lines()->Get(1), "비고");
    g.RichToCell(3, 3, &edit);  // the document itself, formatting kept
    EXPECT_EQ(g.GetCellEx(3, 3), g.GetCellEx(1, 1));
    edit.Lines()->Put(1, "새 비고");
    g.RichToCell(3, 3, &edit);
    AnsiString text;
    // The edited document need not match the first one's RTF source, so its plain text is
    // compared. The ASSERT stops the test here, as text means nothing if the reading failed.
    ASSERT_TRUE(rtf::ReadPlainText(g.GetCellEx(3, 3), text));
    EXPECT_EQ(text, "국어\t90\r\n새 비고");
    // The edit still holds two lines at this point, so a count of 0 proves that they were cleared.
    // An empty edit then gives back an empty string, not an RTF document without text.
    g.CellToRich(0, 3, &edit);  // an empty cell empties the rich edit
    EXPECT_EQ(edit.Lines()->Count(), 0);
    EXPECT_EQ(g.RichToString(&edit), "");
}

}  // namespace
