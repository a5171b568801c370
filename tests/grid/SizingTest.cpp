// Sizing columns and rows to their cells, the sorts' row exchange, the colour hook, sizing
// refusals and the size zone.
#include "GridTestUtil.h"

namespace {

// Sizes columns and rows to their contents and compares the results with text measured on the same
// canvas, so the expected numbers hold for whatever font is installed. SizeGrid opens up the
// protected parts that the tests need and adds the measuring helpers. The other tests cover what
// sizing touches: row swaps that carry heights and colours along, the colour hook, the mouse zone
// at column borders, merged cells and zoom. Hidden columns matter throughout: texts and merges are
// set by real column, while widths and rectangles are asked for by the column displayed.
class SizeGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    using ZIzeDavudaVeda::CalcSizingState;
    // Returned by reference so that a test can both set the sort row and read where a swap has
    // moved it.
    int& SortRow() { return FSortRow; }
    // The canvas keeps the font given here, so each measurement names its own font and does not
    // rely on the one before.
    int TextWidth(const AnsiString& s, TFont* f) {
        Canvas()->SetFont(f);
        return Canvas()->TextWidth(s);
    }
    int TextHeight(TFont* f) {
        Canvas()->SetFont(f);
        return Canvas()->TextHeight("gh");
    }
};

// Border, offset and the 2 pixels that SizeToWidth adds to the widest text.
int ColumnFor(int TextWidth) { return 2 * 1 + TextWidth + 2 + 2; }

TEST(Sizing, ColumnFitsItsWidestCell) {
    SizeGrid g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    // The header font is made different from the body font, so measuring row 0 in the wrong one
    // gives another width.
    g.FixedFont()->SetSize(16);
    g.SetCellEx(1, 0, "Head");
    g.SetCellEx(1, 1, "a");
    g.SetCellEx(1, 2, "a rather longer text");
    g.SetCellEx(2, 1, "short");
    const int head = g.TextWidth("Head", g.FixedFont());
    const int body = g.TextWidth("a rather longer text", g.Font());
    g.AutoSizeCol(1);
    // Either text may be the wider one, depending on the fonts, so the expected width takes the
    // larger.
    EXPECT_EQ(g.ColWidths(1), ColumnFor(std::max(head, body)));

    // The fixed font measures the header row: a header wider than any cell sets the width.
    g.SetCellEx(1, 0, "A header wider than every cell below it");
    g.AutoSizeCol(1);
    EXPECT_EQ(g.ColWidths(1), ColumnFor(g.TextWidth("A header wider than every cell below it",
                                                    g.FixedFont())));

    // Growing only keeps a wider column; auto-size makes it smaller again.
    g.SetColWidths(2, 300);
    // With true as the second argument the column may only grow, so 300 stays although "short"
    // needs far less.
    g.SizeToWidth(2, true);
    EXPECT_EQ(g.ColWidths(2), 300);
    g.AutoSizeCol(2);
    EXPECT_EQ(g.ColWidths(2), ColumnFor(g.TextWidth("short", g.Font())));
}

TEST(Sizing, ColumnSkipsCellsMergedAcrossColumnsAndTakesTheEventsWidth) {
    SizeGrid g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(3);
    g.SetCellEx(1, 1, "a merge's very long text that spans two columns");
    // The merge covers columns 1 and 2 of row 1. Its text has both columns to spread over and must
    // not widen the first, which leaves "ab" to set the width.
    g.MergeCells(1, 1, 2, 1);
    g.SetCellEx(1, 2, "ab");
    g.AutoSizeCol(1);
    EXPECT_EQ(g.ColWidths(1), ColumnFor(g.TextWidth("ab", g.Font())));

    int asked = -1;
    // The handler gets the width by reference, and what it leaves there is used as it is, with no
    // margin added to 77.
    g.OnUpdateColumnSize = [&](TObject*, int ACol, int& W) {
        asked = ACol;
        W = 77;
    };
    g.AutoSizeCol(1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g.ColWidths(1), 77);
}

TEST(Sizing, DisplayColumnIsMeasuredFromTheRealColumnShown) {
    SizeGrid g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(2);
    g.SetCellEx(1, 1, "x");
    g.SetCellEx(2, 1, "the text of real column two");
    g.HideColumn(1);
    g.AutoSizeCol(1);  // display 1 shows real 2
    EXPECT_EQ(g.ColWidths(1), ColumnFor(g.TextWidth("the text of real column two", g.Font())));
    // A width that is clearly wrong, so the next call has to change it for the check to pass.
    g.SetColWidths(1, 5);
    g.AutoSizeCells(false, 0, 0);
    // AutoSizeCells adds its own width argument and 2 pixels, but no border as AutoSizeCol does.
    EXPECT_EQ(g.ColWidths(1), g.TextWidth("the text of real column two", g.Font()) + 2);
}

TEST(Sizing, AutoSizeCellsFitsColumnsAndOnlyGrowsRows) {
    SizeGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    // The column starts too wide and must shrink. Row 1 starts too high and must stay at 90, while
    // row 2 starts too low and must grow.
    g.SetColWidths(1, 400);
    g.SetRowHeights(1, 90);
    g.SetRowHeights(2, 3);
    g.SetCellEx(1, 1, "one");
    g.SetCellEx(1, 2, "three");
    g.AutoSizeCells(false, 4, 1);
    const int h = g.TextHeight(g.Font());
    EXPECT_EQ(g.ColWidths(1), g.TextWidth("three", g.Font()) + 4 + 2);
    EXPECT_EQ(g.RowHeights(1), 90);
    EXPECT_EQ(g.RowHeights(2), h + 1 + 2);
}

TEST(Sizing, RowsByLinesOrByWrappedHeight) {
    SizeGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(4);
    const int h = g.TextHeight(g.Font());
    g.SizeToLines(1, 3, 0);
    // Each line takes the text height plus an eighth of it, in whole pixels: a height of 16 gives
    // 18 a line and 54 for three. The last argument is added once, not for each line.
    EXPECT_EQ(g.RowHeights(1), 3 * (h + h / 8));
    g.SizeToLines(1, 1, 5);
    EXPECT_EQ(g.RowHeights(1), 5 + h + h / 8);

    // Without word wrap a row takes the lines of its tallest cell when cells hold lines.
    g.SetWordWrap(false);
    g.SetMultilinecells(true);
    g.SetCellEx(1, 2, "one\r\ntwo\r\nthree");
    g.SetCellEx(2, 2, "one");
    EXPECT_EQ(g.MaxLinesInRow(2), 3);
    // A row without text still counts as one line.
    EXPECT_EQ(g.MaxLinesInRow(1), 1);
    g.AutoSizeRows(false, 0);
    EXPECT_EQ(g.RowHeights(2), 3 * (h + h / 8));
    g.SetMultilinecells(false);
    // The same text counts as a single line once cells no longer hold several, line breaks or not.
    EXPECT_EQ(g.MaxLinesInRow(2), 1);

    // With word wrap a long text wraps at the column's width.
    g.SetWordWrap(true);
    g.SetColWidths(1, 60);
    g.SetCellEx(1, 3, "words that will not fit on one line of sixty pixels");
    g.AutoSizeRow(3);
    EXPECT_GT(g.RowHeights(3), 2 * h);
    const int wrapped = g.RowHeights(3);
    // The text now fits on one line, so growing only must keep the old height and AutoSizeRow must
    // shrink the row to that one line.
    g.SetColWidths(1, 2000);
    g.SizeToHeight(3, true);
    EXPECT_EQ(g.RowHeights(3), wrapped);  // grow only
    g.AutoSizeRow(3);
    EXPECT_EQ(g.RowHeights(3), 2 + h + 2);
}

TEST(Sizing, LimitsAfterLoading) {
    SizeGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    // Called by hand because this grid is not loaded from a form, and the limits take effect only
    // from here.
    g.Loaded();  // minimum column width 10, minimum row height the default
    g.AutoSizeCol(1);
    // An empty column would come to 2 + 0 + 2 + 2 = 6, which is below the minimum.
    EXPECT_EQ(g.ColWidths(1), 10);
    g.SizeToLines(1, 0, 0);
    // No lines and no extra pixels would give a height of 0, so the minimum applies.
    EXPECT_EQ(g.RowHeights(1), g.DefaultRowHeight());
}

TEST(Sizing, CellColorHookAppliesHeadersPropertiesAndEvent) {
    SizeGrid g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    // The current cell is (2, 3), so its headers are (2, 0) and (0, 3). The table also asks for
    // (1, 0), the header of another column, which must stay as it was.
    g.SetCol(2);
    g.SetRow(3);
    g.SetColors(1, 1, clRed);
    g.SetFontColors(1, 1, clBlue);
    g.SetFontSizes(1, 1, 20);
    struct Case {
        bool activeShow;
        int col, row;
        TColor brush;
        TColor font;
    };
    const Case cases[] = {
        {false, 1, 1, clRed, clBlue},
        {false, 0, 3, clWhite, clBlack},
        {true, 0, 3, clGray, g.ActiveCellFont()->Color()},  // row header of the current cell
        {true, 2, 0, clGray, g.ActiveCellFont()->Color()},  // column header
        {true, 1, 0, clWhite, clBlack},
    };
    for (const Case& k : cases) {
        g.SetActiveCellShow(k.activeShow);
        // A new brush and font for each case, in known colours: white and black in the result mean
        // that the hook changed nothing.
        TBrush brush;
        brush.SetColor(clWhite);
        TFont font;
        font.SetColor(clBlack);
        g.GetCellColor(k.col, k.row, TGridDrawState(), &brush, &font);
        EXPECT_EQ(brush.Color(), k.brush) << k.col << "," << k.row;
        EXPECT_EQ(font.Color(), k.font) << k.col << "," << k.row;
    }
    TBrush brush;
    TFont font;
    int firedRow = -1, firedCol = -1;
    // The handler takes the row before the column, the other way round from GetCellColor itself.
    // It runs after the cell's own colours are set, so its lime replaces the red.
    g.OnGetCellColor = [&](TObject*, int ARow, int ACol, TGridDrawState, TBrush* B, TFont*) {
        firedRow = ARow;
        firedCol = ACol;
        EXPECT_EQ(B->Color(), clRed);  // the cell's own colour is already there
        B->SetColor(clLime);
    };
    g.GetCellColor(1, 1, TGridDrawState(), &brush, &font);
    EXPECT_EQ(firedRow, 1);
    EXPECT_EQ(firedCol, 1);
    EXPECT_EQ(brush.Color(), clLime);
    // The handler left the font alone, so the cell's own size comes through.
    EXPECT_EQ(font.Size(), 20);
}

TEST(Sizing, SortSwapRowsWholeRowsOrTheSortColumnAlone) {
    SizeGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(4);
    // The labels read column:row, so a text tells which cell it came from.
    gridtest::FillLabels(g);
    g.SetRowHeights(1, 30);
    g.SetColors(2, 1, clRed);
    // The sort row marks a row being followed: when rows 1 and 3 are exchanged it must become 3,
    // together with the height, the colour and the row's selection.
    g.SortRow() = 1;
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.Navigation()->SetMoveRowOnSort(true);
    g.SetRowSelect(1, true);
    g.SortSwapRows(1, 3);
    EXPECT_EQ(g.GetCellEx(0, 1), "0:3");
    EXPECT_EQ(g.GetCellEx(2, 3), "2:1");
    EXPECT_EQ(g.GetColors(2, 3), clRed);
    EXPECT_EQ(g.RowHeights(3), 30);
    EXPECT_TRUE(g.GetRowSelect(3));
    EXPECT_FALSE(g.GetRowSelect(1));
    EXPECT_EQ(g.SortRow(), 3);

    g.SortSettings()->SetSingleColumn(true);
    g.SortSettings()->SetColumn(1);
    g.SortSwapRows(1, 2);
    EXPECT_EQ(g.GetCellEx(1, 1), "1:2");
    // The first swap left "1:3" in row 1, so that is the text that moves to row 2 now.
    EXPECT_EQ(g.GetCellEx(1, 2), "1:3");
    EXPECT_EQ(g.GetCellEx(0, 1), "0:3");  // the other columns stay
    EXPECT_EQ(g.GetCellEx(0, 2), "0:2");
}

TEST(Sizing, ColumnSizeEventRefusesTheSizing) {
    SizeGrid g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(5);
    g.SetDefaultColWidth(50);
    g.SetOptions(g.Options() + TGridOptions{goColSizing, goRowSizing});
    g.SetBounds(0, 0, 400, 300);
    std::vector<int> asked;
    g.OnColumnSize = [&](TObject*, int ACol, bool& Allow) {
        asked.push_back(ACol);
        // Column 1 alone is refused, so the same mouse position relative to a border gives
        // different states for columns 1 and 2.
        Allow = ACol != 1;
    };
    struct Case {
        int x;
        TGridState state;
    };
    const TRect c1 = g.CellRect(1, 0), c2 = g.CellRect(2, 0);
    // One pixel inside each column's right border, where a column can be dragged.
    const Case cases[] = {{c1.Right - 1, gsNormal}, {c2.Right - 1, gsColSizing}};
    for (const Case& k : cases) {
        TGridState state = gsNormal;
        int index = -1, pos = 0, ofs = 0;
        g.CalcSizingState(k.x, 5, state, index, pos, ofs);
        EXPECT_EQ(state, k.state) << k.x;
    }
    // The handler is asked once for each position, with the column whose border is under it.
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
}

TEST(Sizing, SizeZoneIsThreePixelsWide) {
    SizeGrid g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(5);
    g.SetBounds(0, 0, 400, 300);
    g.SetOptions(g.Options() + TGridOptions{goColSizing});
    const TRect r = g.CellRect(2, 0);
    // The zone ends exactly at 3 pixels: Right - 3 is in and Right - 4 is out. The check at Left +
    // 3 takes the border with the previous column from its other side.
    EXPECT_TRUE(g.InSizeZone(r.Right - 3, 5));
    EXPECT_FALSE(g.InSizeZone(r.Right - 4, 5));
    EXPECT_TRUE(g.InSizeZone(r.Left + 3, 5));
    // Column borders are taken in the fixed rows and the first row below them.
    EXPECT_TRUE(g.InSizeZone(r.Right - 3, r.Bottom + 5));
    // Adding the height of row 1 puts the point in row 2, where a column border can no longer be
    // taken.
    EXPECT_FALSE(g.InSizeZone(r.Right - 3, r.Bottom + g.RowHeights(1) + 5));
}

TEST(Sizing, CellRectOfAMergeReadsTheRealColumnShown) {
    SizeGrid g(nullptr);
    g.SetColCount(6);
    g.SetRowCount(4);
    g.SetBounds(0, 0, 600, 300);
    g.MergeCells(3, 1, 2, 2);  // real columns 3 and 4
    g.HideColumn(1);           // now shown at display 2 and 3
    const TRect whole = g.CellRect(2, 1);
    EXPECT_EQ(whole.Width(), g.ColWidths(2) + g.ColWidths(3));
    EXPECT_EQ(whole.Height(), g.RowHeights(1) + g.RowHeights(2));
    // Any cell of the merge gives the rectangle of the whole; this is its lower right one.
    EXPECT_EQ(g.CellRect(3, 2), whole);
    EXPECT_EQ(g.CellRect(1, 1).Width(), g.ColWidths(1));  // display 1 (real 2) is plain
}

}  // namespace

namespace {

TEST(Sizing, ZoomWidensCellsAndSizingMeasuresInTheZoomedFont) {
    SizeGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    // Column 0 is only 2 pixels wide, so that zooming out soon brings it to the lower limit.
    g.SetColWidths(0, 2);
    g.SetColWidths(1, 40);
    g.SetRowHeights(2, 20);
    // The steps of one call, the total after it, and the resulting widths of columns 0 and 1 and
    // height of row 2. Each step is one pixel, and the rows build on each other. A column left
    // alone does not catch up later: it misses the shrink by 2, so at a total of 0 column 0 is 4
    // wide instead of 2, while column 1 is back at 40.
    struct Step { int steps, total, col0, col1, row2; };
    const Step steps[] = {
        {3, 3, 5, 43, 23},
        {-4, -1, 1, 39, 19},
        {-2, -3, 1, 37, 17},  // column 0 would reach 0 or less: left alone
        {-8, -3, 1, 37, 17},  // the total would pass -10: nothing at all
        {13, 10, 14, 50, 30},
        {1, 10, 14, 50, 30},  // past 10
        {-10, 0, 4, 40, 20},
    };
    for (const Step& k : steps) {
        g.Zoom(k.steps);
        EXPECT_EQ(g.ZoomStep(), k.total) << k.steps;
        EXPECT_EQ(g.ColWidths(0), k.col0) << k.steps;
        EXPECT_EQ(g.ColWidths(1), k.col1) << k.steps;
        EXPECT_EQ(g.RowHeights(2), k.row2) << k.steps;
    }

    const AnsiString text = "zoomed measuring text";
    g.SetCellEx(1, 1, text);
    g.Font()->SetSize(10);
    TFont zoomed;
    zoomed.Assign(g.Font());
    // The steps above end at a total of 0, so zooming by 4 measures a font of size 10 as 14.
    zoomed.SetSize(14);
    g.Zoom(4);
    g.AutoSizeCol(1);
    EXPECT_EQ(g.ColWidths(1), ColumnFor(g.TextWidth(text, &zoomed)));
    g.SetWordWrap(false);
    g.AutoSizeRow(1);
    // One line in the zoomed font, with the border on both sides and 2 pixels more; word wrap is
    // off so the text stays on that line.
    EXPECT_EQ(g.RowHeights(1), 2 * 1 + g.TextHeight(&zoomed) + 2);

    // AutoSizeCells measures in the font as it is.
    g.SetColWidths(1, 1);
    g.AutoSizeCells(false, 0, 0);
    // The grid's font object still has size 10 after zooming, so this width is smaller than the
    // one AutoSizeCol gave.
    EXPECT_EQ(g.ColWidths(1), g.TextWidth(text, g.Font()) + 2);
}

}  // namespace
