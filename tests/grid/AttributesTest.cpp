// Cell attributes, row colours, the current cell, text forms, cell controls and the text
// of the selection.
#include "GridTestUtil.h"
#include "platform/controls/StdCtrls.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

TEST(Attributes, ReadingCreatesNothingExceptReadOnlyAndWordWrap) {
    ZIzeDavudaVeda g(nullptr);
    EXPECT_EQ(g.GetColors(1, 1), clNone);
    EXPECT_EQ(g.GetColorsTo(1, 1), clNone);
    EXPECT_EQ(g.GetFontColors(1, 1), clNone);
    EXPECT_EQ(g.GetFontStyles(1, 1), TFontStyles(0));
    EXPECT_EQ(g.GetFontNames(1, 1), "");
    EXPECT_EQ(g.GetFontSizes(1, 1), 0);
    EXPECT_EQ(g.GetAlignments(1, 1), taLeftJustify);
    EXPECT_FALSE(g.HasCellProperties(1, 1));
    EXPECT_FALSE(g.GetReadOnly(1, 1));
    EXPECT_TRUE(g.HasCellProperties(1, 1));
    EXPECT_TRUE(g.GetWordWraps(1, 2));
    EXPECT_TRUE(g.HasCellProperties(1, 2));

    g.SetColors(2, 2, clRed);
    g.SetFontNames(2, 2, "Gulim");
    g.SetFontSizes(2, 2, 11);
    g.SetAlignments(2, 2, taRightJustify);
    EXPECT_EQ(g.GetColors(2, 2), clRed);
    EXPECT_EQ(g.GetFontNames(2, 2), "Gulim");
    EXPECT_EQ(g.GetFontSizes(2, 2), 11);
    EXPECT_EQ(g.GetAlignments(2, 2), taRightJustify);
}

TEST(Attributes, RowColoursCoverTheSameColumnsAndNoneFreesTheRecords) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(4);
    g.HideColumn(3);
    g.SetRowColor(1, clRed);
    g.SetRowFontColor(1, clBlue);
    for (int c = 0; c < 5; ++c) {
        // Fixed column 0 stays out; the hidden column 3 is coloured too.
        EXPECT_EQ(g.GetColors(c, 1), c == 0 ? clNone : clRed) << c;
        EXPECT_EQ(g.GetFontColors(c, 1), c == 0 ? clNone : clBlue) << c;
    }

    // No colour: every non-fixed cell of the row loses its record with its merge, object
    // and control link.
    g.MergeCells(1, 1, 2, 2);
    g.CreateCellGraphic(4, 1)->CellType = ctComment;
    TEdit edit(nullptr);
    g.SetCellControls(2, 1, &edit);
    ASSERT_EQ(g.ControlList()->Count(), 1);
    g.SetRowColor(1, clNone);
    for (int c = 1; c < 5; ++c) EXPECT_FALSE(g.HasCellProperties(c, 1)) << c;
    EXPECT_FALSE(g.IsMergedCell(1, 1));
    EXPECT_EQ(g.ControlList()->Count(), 0);
}

// A row set at once reads back as the same texts set cell by cell: a covered cell of a merge
// writes its base, cells with properties and without, the footer row.
TEST(Attributes, ARowSetAtOnceIsItsCellsSetOneByOne) {
    auto prepare = [](ZIzeDavudaVeda& g) {
        g.SetColCount(7);
        g.SetRowCount(6);
        g.MergeCells(2, 2, 2, 2);          // covers 3:2, 2:3 and 3:3
        g.SetColors(5, 3, clRed);          // properties without a merge
        g.SetCellEx(6, 5, "kept");         // a stored text an empty one replaces
    };
    ZIzeDavudaVeda byCell(nullptr), byRow(nullptr);
    prepare(byCell);
    prepare(byRow);
    const std::vector<AnsiString> texts[] = {
        {"a", "", "bb", "\xb1\xe8\xc3\xb6\xbc\xf6", std::string(40, 'x')},
        {"", "", "", "", ""},
        {"", "x", "", "", ""},
        {"1", "2", "3", "4", "5"},
        {"p", "q", "r", "s", ""},
    };
    for (int r = 1; r <= 5; ++r) {
        const std::vector<AnsiString>& row = texts[std::size_t(r - 1)];
        for (int i = 0; i < int(row.size()); ++i) byCell.SetCellEx(2 + i, r, row[std::size_t(i)]);
        byRow.SetRowCellsEx(2, r, row.data(), int(row.size()));
    }
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(byRow.GetGridCell(c, r), byCell.GetGridCell(c, r)) << c << ":" << r;
    EXPECT_EQ(byRow.GetGridCell(2, 2), "x");  // the base got what its covered cells were given last
    EXPECT_EQ(byRow.GetGridCell(6, 5), "");
    EXPECT_THROW(byRow.SetRowCellsEx(5, 1, texts[0].data(), 5), EDarAvodError);  // past the last column
}

TEST(Attributes, FreedControlLeavesTheList) {
    ZIzeDavudaVeda g(nullptr);
    auto* edit = new TEdit(nullptr);
    g.SetCellControls(1, 1, edit);
    ASSERT_EQ(g.GetCellControls(1, 1), edit);
    delete edit;
    EXPECT_EQ(g.ControlList()->Count(), 0);
    EXPECT_EQ(g.GetCellControls(1, 1), nullptr);
    g.CellControlsUpdate();  // walks the list: nothing freed is left in it
}

TEST(Attributes, CurrentAndEditCellWriteTheCellShown) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(6);
    g.SetRowCount(5);
    FillLabels(g);
    g.HideColumns(1, 2);
    g.SetCol(2);  // real column 4
    g.SetRow(3);
    EXPECT_EQ(g.GetCurrentCell(), Label(4, 3));
    g.SetEditCell("edited");
    EXPECT_EQ(g.GetCellEx(4, 3), "edited");
    EXPECT_EQ(g.GetCellEx(5, 3), Label(5, 3));  // not mapped a second time
    g.SetCurrentCell("current");
    EXPECT_EQ(g.GetCellEx(4, 3), "current");

    // A covered cell stands for its base.
    g.UnHideColumnsAll();
    g.MergeCells(1, 1, 2, 2);
    g.SetCol(2);
    g.SetRow(2);
    g.SetEditCell("base");
    EXPECT_EQ(g.GetGridCell(1, 1), "base");
    EXPECT_EQ(g.GetCurrentCell(), "base");
}

TEST(Attributes, TextForms) {
    ZIzeDavudaVeda g(nullptr);
    g.SetCellEx(1, 1, "<b>bold</b><br>next");
    EXPECT_EQ(g.GetStrippedCell(1, 1), "bold\r\nnext");
    const WideString w = u"\uD55C\uAE00";
    g.MergeCells(1, 2, 2, 1);
    g.SetWideCells(2, 2, w);  // the covered cell's own slot
    EXPECT_TRUE(g.GetGridCell(2, 2).rfind("|\\", 0) == 0);
    EXPECT_EQ(g.GetGridCell(1, 2), "");
    g.SetWideCells(1, 2, w);
    EXPECT_TRUE(g.IsWideCell(2, 2));  // reads the base
    EXPECT_EQ(g.GetWideCells(2, 2), w);
    EXPECT_FALSE(g.IsWideCell(1, 1));

    int c = -1, r = -1;
    ZIzeDavudaVeda fresh(nullptr);
    ASSERT_TRUE(fresh.IsCell("", c, r));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    fresh.SetColCount(4);
    fresh.SetRowCount(4);
    FillLabels(fresh);
    fresh.SetCellEx(3, 2, Label(2, 2));
    fresh.HideColumn(2);
    ASSERT_TRUE(fresh.IsCell(Label(2, 2), c, r));  // the hidden column is not searched
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 2);
    EXPECT_FALSE(fresh.IsCell("nowhere", c, r));
}

TEST(Attributes, SelectedTextSeparatesRowsOnly) {
    struct Case {
        TGridRect sel;
        const char* text;
    };
    const Case cases[] = {
        {{1, 1, 2, 2}, "a\tb\r\nc\td"},
        {{1, 1, 1, 1}, "a"},
        {{2, 1, 2, 2}, "b\r\nd"},
    };
    for (const Case& k : cases) {
        ZIzeDavudaVeda g(nullptr);
        g.SetCellEx(1, 1, "a");
        g.SetCellEx(2, 1, "b");
        g.SetCellEx(1, 2, "c");
        g.SetCellEx(2, 2, "d");
        g.SetSelection(k.sel);
        EXPECT_EQ(g.SelectedText(), k.text);
    }
    ZIzeDavudaVeda g(nullptr);
    g.SetSelection(TGridRect{1, 1, 2, 2});
    EXPECT_TRUE(g.IsSelected(2, 2));
    EXPECT_FALSE(g.IsSelected(0, 1));  // fixed
    EXPECT_FALSE(g.IsSelected(3, 1));
}

TEST(Attributes, HighlightNeverSplitsAKoreanCharacter) {
    // The trailing byte of this character is an ASCII letter.
    const AnsiString word = "\xB0\x71";
    struct Case {
        AnsiString text, hi;
        bool doCase;
        AnsiString result;
    };
    const Case cases[] = {
        {word, "q", true, word},
        {word, "Q", false, word},
        {word + "q", "q", true, word + "<hi>q</hi>"},
        {"x" + word, word, false, "x<hi>" + word + "</hi>"},
    };
    for (const Case& k : cases) EXPECT_EQ(HiLight(k.text, k.hi, "hi", k.doCase), k.result) << k.hi;
    EXPECT_EQ(UnHiLight("<HI>a</hi>b<e>c</e>", "hi"), "ab<e>c</e>");
    EXPECT_EQ(HTMLStrip("a<b"), "a<b");
    EXPECT_EQ(HTMLStrip("a<HR>b<x"), "a\r\nb<x");
}

}  // namespace
