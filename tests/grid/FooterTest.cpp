// Column and row statistics, the floating footer's values, states, paint and hints, and the
// grid's line counts.
#include <gtest/gtest.h>

#include <vector>

#include "grid/DarAvod.h"
#include "platform/controls/Controls.h"
#include "tests/grid/GridTestUtil.h"

// The variable exists for its initializer, which registers the environment before main runs the
// tests. The test framework takes ownership and deletes it.
static ::testing::Environment* const guiEnv =
    ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

namespace {

// Column 1 of rows 1.. holds the texts; row 0 is the header.
void FillColumn(ZIzeDavudaVeda& g, const std::vector<const char*>& texts) {
    g.SetColCount(3);
    // One more than the texts, for the header. In the footer tests the last text stands in the
    // footer row.
    g.SetRowCount(int(texts.size()) + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) g.SetCellEx(1, int(i) + 1, texts[i]);
}

// ---- Column statistics ----------------------------------------------------------------------------

struct TStatsCase {
    // One set of texts with the four results expected over all of them. Min and Max are the values
    // found, not their rows.
    const char* Name;
    std::vector<const char*> Texts;
    double Sum, Avg, Min, Max;
};

class ColumnStats : public ::testing::TestWithParam<TStatsCase> {};

TEST_P(ColumnStats, OverTheWholeColumn) {
    ZIzeDavudaVeda g(nullptr);
    const TStatsCase& c = GetParam();
    FillColumn(g, c.Texts);
    // The range ends are inclusive, so the last row is RowCount - 1 and n texts are covered by
    // rows 1 to n.
    const int last = g.RowCount() - 1;
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 1, last), c.Sum);
    EXPECT_DOUBLE_EQ(g.ColumnAvg(1, 1, last), c.Avg);
    EXPECT_DOUBLE_EQ(g.ColumnMin(1, 1, last), c.Min);
    EXPECT_DOUBLE_EQ(g.ColumnMax(1, 1, last), c.Max);
}

// "5", "3", "x", "4" add up to 12 and are divided by 4, not 3, which gives 3. The "x" is passed
// over by Min; taken as 0 it would win. An empty first cell does count as 0, hence the minimum 0
// in the second case. "1,000.5" is read with its thousands separator: 1000.5 - 2 = 998.5, half of
// which is 499.25.
const TStatsCase kStats[] = {
    // The average divides by every row of the range, the skipped ones too.
    {"TextInBetween", {"1", "abc", "2"}, 3, 1, 1, 2},
    {"EmptyAndDash", {"", "-", "7"}, 7, 7 / 3.0, 0, 7},
    {"MinSkipsText", {"5", "3", "x", "4"}, 12, 3, 3, 5},
    {"MinSkipsNonNumbers", {"5", "3", "1-2", "4"}, 12, 3, 3, 5},
    {"Separators", {"1,000.5", "-2"}, 998.5, 499.25, -2, 1000.5},
};
INSTANTIATE_TEST_SUITE_P(Cases, ColumnStats, ::testing::ValuesIn(kStats),
                         [](const auto& info) { return std::string(info.param.Name); });

// Min and Max need their first cell as the starting value and raise when it is no number. The sum
// just leaves it out. A caller that can meet such a cell has to expect the exception.
TEST(ColumnStatsEdges, AFirstValueThatIsNoNumberRaises) {
    ZIzeDavudaVeda g(nullptr);
    FillColumn(g, {"1-2", "3"});
    EXPECT_THROW(g.ColumnMin(1, 1, 2), EDarAvodError);
    EXPECT_THROW(g.ColumnMax(1, 1, 2), EDarAvodError);
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 1, 2), 3);
}

// A range whose first row lies after its last is empty and gives 0, also for the average, where
// there are no rows to divide by. Columns 7 and -1 don't exist and give 0 as well, without an
// exception.
TEST(ColumnStatsEdges, EmptyRangesAndColumnsOutsideTheGridGiveNothing) {
    ZIzeDavudaVeda g(nullptr);
    FillColumn(g, {"4", "5"});
    EXPECT_DOUBLE_EQ(g.ColumnAvg(1, 2, 1), 0);
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 2, 1), 0);
    EXPECT_DOUBLE_EQ(g.ColumnMax(1, 2, 1), 0);
    EXPECT_DOUBLE_EQ(g.ColumnSum(7, 1, 2), 0);
    EXPECT_DOUBLE_EQ(g.ColumnSum(-1, 1, 2), 0);
}

// The sum announces its start, then each row that it counts, then its end. Start and end carry row
// -1.
TEST(ColumnStatsEdges, NotificationsFrameTheRowsThatCount) {
    struct TRecorder : ZIzeDavudaVeda {
        TRecorder() : ZIzeDavudaVeda(nullptr) {}
        std::vector<std::pair<int, int>> seen;
        void ExportNotification(TGridExportState s, int r) override { seen.emplace_back(int(s), r); }
    } g;
    FillColumn(g, {"1", "2", "3", "4"});
    g.MergeCells(1, 2, 1, 2);  // rows 2 and 3: one cell, counted at its base
    // Drops whatever was recorded while the grid was filled and merged, so the list holds the
    // sum's own notifications.
    g.seen.clear();
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 1, 4), 1 + 2 + 4);
    // Row 3 is missing here because the merged cell is counted once, at row 2; for the same reason
    // its 3 is missing from the sum of 7.
    const std::vector<std::pair<int, int>> want = {
        {esExportStart, -1}, {esExportNewRow, 1}, {esExportNewRow, 2}, {esExportNewRow, 4}, {esExportDone, -1}};
    EXPECT_EQ(g.seen, want);
}

// Eight rows, 100 and 50 in the hidden rows 1 and 2, then 1 to 5: a range past the shown rows
// reads real rows, and Min and Max take their first value from the range's own first row.
TEST(ColumnStatsEdges, RangesPastTheShownRowsReadRealRows) {
    ZIzeDavudaVeda g(nullptr);
    FillColumn(g, {"100", "50", "1", "2", "3", "4", "5"});
    g.HideRows(1, 2);
    ASSERT_EQ(g.RowCount(), 6);
    // Display rows end at 5, so a range up to 7 is taken as real rows. From 1 to 7 that is 100 +
    // 50 + 1 + 2 + 3 + 4 + 5 = 165. From 6 to 7 it is 4 + 5 = 9, and both starting values come
    // from real row 6.
    struct {
        int From, To;
        double Sum, Min, Max;
    } cases[] = {
        {1, 7, 165, 1, 100},
        {7, 7, 5, 5, 5},  // display row 7 lies outside the grid
        {6, 7, 9, 4, 5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(g.ColumnSum(1, c.From, c.To), c.Sum) << c.From;
        EXPECT_DOUBLE_EQ(g.ColumnMin(1, c.From, c.To), c.Min) << c.From;
        EXPECT_DOUBLE_EQ(g.ColumnMax(1, c.From, c.To), c.Max) << c.From;
    }
    // Within the shown rows the display rows count: 1, 2, 3, 4, 5.
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 1, 5), 15);
}

// The same rules along a row: "1-2" is left out of the sum 2 + 6 + 8 + 1 = 17 but its cell still
// counts in the average's divisor of 5.
TEST(RowStats, BaseCellsOfARow) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(2);
    const char* texts[] = {"2", "1-2", "6", "8", "1"};
    for (int c = 0; c < 5; ++c) g.SetCellEx(c, 1, texts[c]);
    EXPECT_DOUBLE_EQ(g.RowSum(1, 0, 4), 17);
    EXPECT_DOUBLE_EQ(g.RowAvg(1, 0, 4), 17 / 5.0);
    EXPECT_DOUBLE_EQ(g.RowAvg(1, 2, 2), 6);
    EXPECT_DOUBLE_EQ(g.RowAvg(1, 3, 2), 0);
    EXPECT_DOUBLE_EQ(g.RowMin(1, 0, 4), 1);
    EXPECT_DOUBLE_EQ(g.RowMax(1, 0, 4), 8);
    // From column 1 the first cell is "1-2", so there is no starting value; from column 0 the same
    // row worked.
    EXPECT_THROW(g.RowMin(1, 1, 4), EDarAvodError);
    // The merge joins columns 2 and 3, so the 8 is covered and the sum drops to 2 + 6 + 1 = 9.
    g.MergeCells(2, 1, 2, 1);  // 6 covers 8
    EXPECT_DOUBLE_EQ(g.RowSum(1, 0, 4), 9);
    EXPECT_DOUBLE_EQ(g.RowSum(1, 0, 9), 9);  // columns outside the grid are left out
}

// ---- Footer values ------------------------------------------------------------------------------------

struct FooterGrid : ::testing::Test {
    // The grid's last row is its footer, so the tests read results as ordinary cells of that row.
    ZIzeDavudaVeda g{nullptr};
    // Rows 1..4 hold 1, 2, 3, 4; row 5 is the footer.
    void SetUp() override {
        FillColumn(g, {"1", "2", "3", "4", ""});
        g.FloatingFooter()->SetVisible(true);
    }
    // Asks for the row count at the time of the call, so it still finds the footer after rows have
    // been hidden.
    AnsiString Footer(int c) { return g.GetCellEx(c, g.RowCount() - 1); }
};

TEST_F(FooterGrid, SumsWithHiddenRowsStayPutOverRecalculations) {
    g.FloatingFooter()->SetCalculateHiddenRows(true);
    g.FloatingFooter()->SetColumnCalc(1, acSUM);
    // Setting the kind calculates at once; no CalcFooter is needed for the first value.
    EXPECT_EQ(Footer(1), "10.00");
    g.HideRow(2);  // one hidden row: the range ends on the footer's display row
    // Repeated on purpose: if the footer's own 10.00 got into the range, the value would grow with
    // each round. With one row hidden the real range 1 to 4 ends on 4, which is also the footer's
    // display row, so the two are easily mixed up.
    for (int i = 0; i < 3; ++i) {
        g.CalcFooter(-1);
        EXPECT_EQ(Footer(1), "10.00") << i;
    }
    g.HideRow(3);  // real rows: two hidden now
    ASSERT_EQ(g.NumHiddenRows(), 2);
    // An argument of 1 recalculates that column; the -1 used above recalculates them all.
    g.CalcFooter(1);
    EXPECT_EQ(Footer(1), "10.00");
    g.FloatingFooter()->SetCalculateHiddenRows(false);
    g.CalcFooter(1);
    EXPECT_EQ(Footer(1), "5.00");  // 1 + 4 shown
}

// The average is 10 / 4 = 2.50, so the footer row isn't counted in it. Even the count is written
// with two decimals. acNONE empties the cell.
TEST_F(FooterGrid, CalculationKinds) {
    struct {
        TColumnCalcType Kind;
        const char* Want;
    } cases[] = {{acSUM, "10.00"}, {acAVG, "2.50"}, {acMIN, "1.00"}, {acMAX, "4.00"}, {acCOUNT, "4.00"}, {acNONE, ""}};
    for (const auto& c : cases) {
        g.FloatingFooter()->SetColumnCalc(1, c.Kind);
        EXPECT_EQ(Footer(1), c.Want) << int(c.Kind);
        EXPECT_EQ(g.FloatingFooter()->ColumnCalc(1), c.Kind);
    }
    // acSPREAD leaves the footer cell as it stands, unlike acNONE, which clears it.
    g.SetCellEx(1, 5, "kept");
    g.FloatingFooter()->SetColumnCalc(1, acSPREAD);
    EXPECT_EQ(Footer(1), "kept");
    // For acCUSTOM the handler supplies the text through its reference argument. It gets the
    // column and the footer's row, here 1 and 5.
    g.FloatingFooter()->OnCalcFooter = [](TObject*, int ACol, int ARow, AnsiString& V) {
        V = "c" + IntToStr(ACol) + "r" + IntToStr(ARow);
    };
    g.FloatingFooter()->SetColumnCalc(1, acCUSTOM);
    EXPECT_EQ(Footer(1), "c1r5");
}

// ColumnMin and ColumnMax raise for such a first cell. The footer must absorb that and show an
// empty text, replacing the old one, since a recalculation may be set off by a simple edit.
TEST_F(FooterGrid, AFirstCellThatIsNoNumberLeavesMinAndMaxEmpty) {
    g.SetCellEx(1, 1, "1-2");
    g.SetCellEx(1, 5, "old");
    EXPECT_NO_THROW(g.FloatingFooter()->SetColumnCalc(1, acMIN));
    EXPECT_EQ(Footer(1), "");
    EXPECT_NO_THROW(g.FloatingFooter()->SetColumnCalc(1, acMAX));
    EXPECT_EQ(Footer(1), "");
    // An edit that recalculates does not raise either.
    EXPECT_NO_THROW(g.SetCellEx(1, 2, "9"));
    EXPECT_NO_THROW(g.CalcFooter(-1));
}

// The grid has three columns. A kind set for column 9 isn't kept: reading it back gives acNONE.
TEST_F(FooterGrid, ColumnsOutsideTheGridAreLeftAlone) {
    EXPECT_NO_THROW(g.FloatingFooter()->SetColumnCalc(9, acSUM));
    EXPECT_EQ(g.FloatingFooter()->ColumnCalc(9), acNONE);
    EXPECT_NO_THROW(g.CalcFooter(9));
    EXPECT_NO_THROW(g.CalcFooter(-5));
}

TEST_F(FooterGrid, NoCalculationUnlessVisibleFixedLastRowAndEnabled) {
    g.FloatingFooter()->SetColumnCalc(1, acSUM);
    // The "x" is a marker: if it is still there after CalcFooter, nothing was calculated.
    g.SetCellEx(1, 5, "x");
    g.FloatingFooter()->SetEnableCalculation(false);
    g.CalcFooter(1);
    EXPECT_EQ(Footer(1), "x");
    // Allowing calculation again doesn't by itself recalculate, since the marker has to survive
    // until the check under the preview style.
    g.FloatingFooter()->SetEnableCalculation(true);
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    g.CalcFooter(1);
    EXPECT_EQ(Footer(1), "x");
    g.FloatingFooter()->SetFooterStyle(fsFixedLastRow);
    g.CalcFooter(1);
    EXPECT_EQ(Footer(1), "10.00");
}

// ---- Footer states -------------------------------------------------------------------------------------

struct TStateCase {
    // One combination of visibility and style with the state it must lead to. HideLastRow is
    // compared with LastRowIsFooter, and PanelHeight is 0 for a hidden panel.
    const char* Name;
    bool Visible;
    TFooterStyle Style;
    int FixedFooters;
    bool HideLastRow;
    int PanelHeight;
};

class FooterStates : public ::testing::TestWithParam<TStateCase> {};

TEST_P(FooterStates, VisibleAndStyle) {
    ZIzeDavudaVeda g(nullptr);
    g.SetRowCount(5);
    g.FloatingFooter()->SetHeight(24);
    // The style is set before Visible, because the number of footer rows is worked out when
    // Visible is set and not when the style changes.
    g.FloatingFooter()->SetFooterStyle(GetParam().Style);
    g.FloatingFooter()->SetVisible(GetParam().Visible);
    EXPECT_EQ(g.FixedFooters(), GetParam().FixedFooters);
    EXPECT_EQ(g.LastRowIsFooter(), GetParam().HideLastRow);
    EXPECT_EQ(g.FooterPanel()->Visible(), GetParam().Visible);
    // A visible panel is one pixel lower than the height set: 24 gives 23.
    EXPECT_EQ(g.FooterPanel()->Height(), GetParam().PanelHeight);
}

const TStateCase kStates[] = {
    {"Hidden", false, fsFixedLastRow, 0, false, 0},
    {"LastRow", true, fsFixedLastRow, 1, true, 23},
    {"ColumnPreview", true, fsColumnPreview, 0, false, 23},
    {"CustomPreview", true, fsCustomPreview, 0, false, 23},
    {"HiddenPreview", false, fsCustomPreview, 0, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, FooterStates, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.Name); });

// Changing to a preview style at once stops the last row from being the footer, but FixedFooters
// stays 1. Setting Visible again, though it is already true, brings it to 0, so that setter must
// not return early on an equal value.
TEST(FooterState, StyleChangesHideTheLastRowButNotTheFooterRows) {
    ZIzeDavudaVeda g(nullptr);
    g.SetRowCount(5);
    g.FloatingFooter()->SetVisible(true);
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    EXPECT_EQ(g.FixedFooters(), 1);
    EXPECT_FALSE(g.LastRowIsFooter());
    g.FloatingFooter()->SetVisible(true);
    EXPECT_EQ(g.FixedFooters(), 0);
}

TEST(FooterState, AssignCopiesVisibleThroughItsSetter) {
    ZIzeDavudaVeda a(nullptr), b(nullptr);
    a.FloatingFooter()->SetVisible(true);
    a.FloatingFooter()->SetColor(clRed);
    a.FloatingFooter()->SetColumn(2);
    a.FloatingFooter()->SetCustomTemplate("<#1>");
    a.FloatingFooter()->SetShowHint(true);
    a.FloatingFooter()->SetHeight(30);
    a.FloatingFooter()->SetEnableCalculation(false);
    b.FloatingFooter()->SetHeight(20);
    // Visible has to take effect and not just be copied, which the one fixed footer row of b
    // shows. Height and EnableCalculation are not carried over: b keeps its 20 and its true
    // although a has 30 and false.
    b.FloatingFooter()->Assign(a.FloatingFooter());
    EXPECT_TRUE(b.FloatingFooter()->Visible());
    EXPECT_EQ(b.FixedFooters(), 1);
    EXPECT_EQ(b.FloatingFooter()->Color(), clRed);
    EXPECT_EQ(b.FloatingFooter()->Column(), 2);
    EXPECT_EQ(b.FloatingFooter()->CustomTemplate(), "<#1>");
    EXPECT_TRUE(b.FooterPanel()->ShowHint());
    EXPECT_EQ(b.FloatingFooter()->Height(), 20);
    EXPECT_TRUE(b.FloatingFooter()->EnableCalculation());
    TPrintSettings other(nullptr);
    b.FloatingFooter()->Assign(&other);  // another class: ignored
    EXPECT_TRUE(b.FloatingFooter()->Visible());
}

// ---- Template, column under a point, hints -------------------------------------------------------------

struct PanelGrid : ::testing::Test {
    // Four columns of 50 pixels, with labels such as "1:2" for column 1, row 2. Row 2 is current,
    // so template tags read from it.
    ZIzeDavudaVeda g{nullptr};
    TFooterPanel* panel = nullptr;
    void SetUp() override {
        g.SetColCount(4);
        g.SetRowCount(4);
        g.SetDefaultColWidth(50);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) g.SetCellEx(c, r, gridtest::Label(c, r));
        g.SetRow(2);
        // The panel belongs to the grid; the fixture just borrows the pointer.
        panel = g.FooterPanel();
    }
};

TEST_F(PanelGrid, TemplateTagsTakeTheCurrentRowsCells) {
    // A closed tag is always replaced: by the cell's text if its number is a column of the grid,
    // by nothing otherwise, as for "x", 9 and -1. An unclosed tag ends the replacement and the
    // rest is copied, though tags before it are still filled.
    struct {
        const char* Template;
        const char* Want;
    } cases[] = {
        {"Total: <#2> items", "Total: 2:2 items"},
        {"<#x>", ""},
        {"<#9>", ""},  // no such column
        {"<#-1>", ""},
        {"<#1><#3>", "1:23:2"},
        {"a<#1", "a<#1"},  // unclosed: the rest stays as it is
        {"<#1>b<#", "1:2b<#"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(panel->HTMLColReplace(c.Template), c.Want) << c.Template;
}

TEST_F(PanelGrid, ColumnUnderAPoint) {
    // The index is one more than the column's number. Column 0 covers x from 1 to 50, so 50 gives
    // 1 and 51 gives 2; 200 is the last pixel of column 3 and gives 4. Zero belongs to no column
    // and gives 0, and past the last column the result is -1.
    struct {
        int X, Idx;
    } cases[] = {{0, 0}, {1, 1}, {50, 1}, {51, 2}, {200, 4}, {201, -1}};
    for (const auto& c : cases) EXPECT_EQ(panel->ColumnIndexAt(c.X), c.Idx) << c.X;
}

TEST_F(PanelGrid, HintsNameTheColumnOfTheLastRow) {
    std::vector<std::pair<int, int>> asked;
    // The handler takes the row before the column, the reverse of the cell functions.
    g.OnGridHint = [&](TObject*, int ARow, int ACol, AnsiString& hint) {
        asked.emplace_back(ARow, ACol);
        hint = "합계";
    };
    // At x = 75 the panel index is 2, so column 1 is asked for and remembered. x = 0 lies in no
    // column, so there is no question and the remembered column is -1. With ShowHint off the
    // handler is still asked, but the result 1 holds the hint back and no column is remembered.
    struct {
        bool ShowHint;
        int X;
        int Result, LastHintX;
        bool Asked;
    } cases[] = {{true, 75, 0, 1, true}, {true, 0, 0, -1, false}, {false, 75, 1, -1, true}};
    for (const auto& c : cases) {
        asked.clear();
        g.FloatingFooter()->SetShowHint(c.ShowHint);
        THintInfo info;
        info.CursorPos = Point(c.X, 5);
        TMessage m{};
        m.Msg = CM_HINTSHOW;
        // The message carries the address of info, and the panel writes the hint text there. It
        // must stay alive until Dispatch returns.
        m.LParam = reinterpret_cast<LPARAM>(&info);
        panel->Dispatch(m);
        EXPECT_EQ(m.Result, c.Result) << c.X;
        EXPECT_EQ(panel->LastHintX, c.LastHintX) << c.X;
        EXPECT_EQ(!asked.empty(), c.Asked) << c.X;
        if (c.Asked) {
            EXPECT_EQ(asked.front(), std::make_pair(3, 1));
            EXPECT_EQ(info.HintStr, "합계");
        }
    }
    // Leaving the panel forgets the remembered column; it is set to 2 by hand so that the reset
    // can be seen.
    TMessage leave{};
    leave.Msg = CM_MOUSELEAVE;
    panel->LastHintX = 2;
    panel->Dispatch(leave);
    EXPECT_EQ(panel->LastHintX, -1);
}

// ---- Paint by pixels -------------------------------------------------------------------------------

struct FooterPaint : ::testing::Test {
    // Three columns of 60 pixels take up x 0 to 179 of the 300, so x 180 to 299 shows what is
    // painted beyond the columns. Column 0 is fixed and the footer row is 3.
    ZIzeDavudaVeda g{nullptr};
    TBitmap bmp{300, 24, pf24bit};
    void SetUp() override {
        g.SetColCount(3);
        g.SetRowCount(4);
        g.SetFixedCols(1);
        g.SetDefaultColWidth(60);
        g.SetColor(clWhite);
        g.FloatingFooter()->SetColor(clYellow);
        g.FloatingFooter()->SetHeight(25);
        g.FloatingFooter()->SetVisible(true);
        // The panel is given the size of the bitmap, so panel and bitmap coordinates are the same.
        g.FooterPanel()->SetBounds(0, 0, 300, 24);
    }
    void Paint() {
        // Fuchsia is expected nowhere, so a pixel that the panel leaves unpainted fails the colour
        // checks.
        bmp.Canvas()->Brush()->SetColor(clFuchsia);
        bmp.Canvas()->FillRect(Rect(0, 0, 300, 24));
        g.FooterPanel()->PaintTo(bmp.Canvas(), 0, 0);
    }
    COLORREF At(int x, int y) { return GetPixel(bmp.Canvas(), x, y); }
};

// Takes a pixel as text ink if its red, green and blue are all below 0x60. The grey separators, at
// 0x80, are not counted.
bool Dark(COLORREF c) { return (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60; }

TEST_F(FooterPaint, LastRowColumnsSeparatorsAndTheGridColourBeyond) {
    g.SetCellEx(2, 3, "합계");
    Paint();
    EXPECT_EQ(At(59, 12), 0x808080u) << "grey separator at the right of column 0";
    EXPECT_EQ(At(119, 12), 0x808080u);
    EXPECT_EQ(At(179, 12), 0x808080u);
    EXPECT_EQ(At(250, 12), ColorToRGB(clWhite)) << "right of the columns: the grid's colour";
    bool ink = false;
    // The range stays between the separators at 119 and 179, inside column 2, where the text of
    // row 3 was set.
    for (int x = 121; x < 179; ++x)
        for (int y = 1; y < 23; ++y) ink = ink || Dark(At(x, y));
    EXPECT_TRUE(ink) << "the last row's text";

    // OnFooterPaint takes the scrolled columns over; their own colour is filled first.
    std::vector<int> painted;
    // The handler draws nothing, so what shows in columns 1 and 2 is the fill made before it was
    // called. Column 0 is fixed and isn't offered to the handler.
    g.OnFooterPaint = [&](TObject*, int ACol, TCanvas*, TRect) { painted.push_back(ACol); };
    g.SetColors(2, 3, clAqua);
    Paint();
    EXPECT_EQ(painted, (std::vector<int>{1, 2}));
    EXPECT_EQ(At(150, 12), ColorToRGB(clAqua));
    EXPECT_EQ(At(90, 12), ColorToRGB(clYellow));
}

// The footer's canvas, for the owner's drawing: what OnFooterPaint draws on it shows.
TEST_F(FooterPaint, OwnersDrawingOnTheFooterCanvasShows) {
    g.OnFooterPaint = [&](TObject*, int ACol, TCanvas*, TRect R) {
        if (ACol != 2) return;
        // The canvas is fetched from the grid inside the handler instead of using the one passed
        // in, as an owner's code may do. The square reaches from 2 to 11 pixels inside the cell,
        // so x = 126, y = 8 lies in it.
        TCanvas* cv = g.GetFooterCanvas();
        cv->Brush()->SetColor(clLime);
        cv->FillRect(Rect(R.Left + 2, R.Top + 2, R.Left + 12, R.Top + 12));
    };
    Paint();
    EXPECT_EQ(At(126, 8), ColorToRGB(clLime));
    EXPECT_EQ(At(66, 8), ColorToRGB(clYellow)) << "column 1 keeps its own paint";
}

TEST_F(FooterPaint, PreviewsFrameTheAreaAndShowTheCurrentRow) {
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    g.SetCellEx(1, 2, "가나다");
    g.SetRow(2);
    // A column outside the grid: the frame only, and no exception.
    g.FloatingFooter()->SetColumn(7);
    EXPECT_NO_THROW(Paint());
    EXPECT_EQ(At(5, 0), 0xFFFFFFu) << "white top edge";
    EXPECT_EQ(At(0, 10), 0xFFFFFFu) << "white left edge";
    EXPECT_EQ(At(5, 23), 0x808080u) << "grey bottom edge";
    EXPECT_EQ(At(179, 10), 0x808080u) << "grey right edge";
    EXPECT_EQ(At(250, 12), ColorToRGB(clWhite));
    // For column 7 the area must be plain footer colour from edge to edge: no text and no
    // separators between columns.
    for (int x = 2; x < 170; x += 3) ASSERT_EQ(At(x, 12), ColorToRGB(clYellow)) << x;

    g.FloatingFooter()->SetColumn(1);
    Paint();
    bool ink = false;
    for (int x = 2; x < 178; ++x)
        for (int y = 1; y < 23; ++y) ink = ink || Dark(At(x, y));
    EXPECT_TRUE(ink) << "the current row's cell of column 1";

    std::vector<int> painted;
    g.OnFooterPaint = [&](TObject*, int ACol, TCanvas*, TRect) { painted.push_back(ACol); };
    Paint();
    // A preview has one area, so the handler is called once, with the previewed column, rather
    // than once for each scrolled column.
    EXPECT_EQ(painted, std::vector<int>{1});
}

// Ink is counted along the middle line as pixels that differ from the footer's yellow. "<#2>"
// gives the W's of the current row; "<#9>" names no column, gives an empty text and must leave the
// line untouched.
TEST_F(FooterPaint, CustomTemplateDrawsTheFilledText) {
    g.FloatingFooter()->SetFooterStyle(fsCustomPreview);
    g.SetCellEx(2, 1, "WWWWWWWW");
    g.SetRow(1);
    g.FloatingFooter()->SetCustomTemplate("<#2>");
    Paint();
    int inked = 0;
    for (int x = 2; x < 170; ++x) inked += At(x, 12) != ColorToRGB(clYellow);
    EXPECT_GT(inked, 5);
    g.FloatingFooter()->SetCustomTemplate("<#9>");
    Paint();
    inked = 0;
    for (int x = 2; x < 170; ++x) inked += At(x, 12) != ColorToRGB(clYellow);
    EXPECT_EQ(inked, 0);
}

// Right to left (under a right-to-left locale) the footer is its left-to-right picture
// mirrored, with the texts right-aligned in their mirrored cells.
struct FooterMirror : FooterPaint {
    // SysLocale is shared by the whole program. The value is saved when the fixture is built and
    // put back in TearDown, so that later tests don't run under a changed locale.
    bool middleEast = SysLocale().MiddleEast;
    void TearDown() override { SysLocale().MiddleEast = middleEast; }
    std::vector<COLORREF> Row(int y) {
        std::vector<COLORREF> v;
        for (int x = 0; x < 300; ++x) v.push_back(At(x, y));
        return v;
    }
    // Dark pixels between x0 and x1 (exclusive) in the text's rows.
    int InkBetween(int x0, int x1) {
        // Counts from y 2 to 21 to stay clear of the panel's top and bottom edges.
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 2; y < 22; ++y) n += Dark(At(x, y));
        return n;
    }
};

TEST_F(FooterMirror, LastRowIsMirroredOnlyUnderARightToLeftLocale) {
    // The cells' own painting is left out: what the footer lays out is compared whole.
    g.SetColCount(4);
    // Without fixed columns the empty handler below stands in for the painting of all four cells.
    // Text would spoil the comparison, since letters are moved and not mirrored.
    g.SetFixedCols(0);
    g.OnFooterPaint = [](TObject*, int, TCanvas*, TRect) {};
    g.SetColors(1, 3, clAqua);
    g.SetColors(2, 3, clLime);
    g.SetOptions(g.Options() + TGridOptions{goFixedVertLine, goFixedHorzLine});
    g.SetLook(glSoft);
    Paint();
    // The three lines are the left-to-right picture used as the reference: the top edge, the
    // middle of the cells and the bottom edge.
    const std::vector<COLORREF> top = Row(0), middle = Row(12), bottom = Row(23);
    EXPECT_EQ(At(90, 12), ColorToRGB(clAqua));
    EXPECT_EQ(At(200, 12), ColorToRGB(clYellow));
    EXPECT_EQ(At(250, 12), ColorToRGB(clWhite));
    EXPECT_EQ(At(0, 12), ColorToRGB(clWhite)) << "a white edge left of the first column";

    struct TCase {
        const char* Name;
        bool MiddleEast;
        TBiDiMode Mode;
        bool Mirrored;
    };
    // The picture is mirrored just when the locale is right-to-left and the mode is the full
    // bdRightToLeft; one of the two alone changes nothing.
    const TCase cases[] = {{"left to right", true, bdLeftToRight, false},
                           {"right to left, Korean locale", false, bdRightToLeft, false},
                           {"reading only", true, bdRightToLeftReadingOnly, false},
                           {"right to left", true, bdRightToLeft, true}};
    for (const TCase& k : cases) {
        SysLocale().MiddleEast = k.MiddleEast;
        g.SetBiDiMode(k.Mode);
        Paint();
        for (int y : {0, 12, 23}) {
            const std::vector<COLORREF>& want = y == 0 ? top : y == 12 ? middle : bottom;
            // In a 300 pixel line x goes to 299 - x, so the aqua at 90 must appear at 209. ASSERT
            // stops at the first wrong pixel instead of reporting hundreds.
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(At(k.Mirrored ? 299 - x : x, y), want[std::size_t(x)]) << k.Name << " at " << x << "," << y;
        }
        EXPECT_EQ(g.FooterPanel()->BiDiMode(), k.Mode) << "the panel takes the grid's mode";
    }
}

TEST_F(FooterMirror, TextsAreRightAlignedInTheirMirroredCells) {
    g.SetCellEx(1, 3, "가나");
    Paint();
    // The text is short enough to stay in the left half of its cell, so ink in one half and none
    // in the other tells how it is aligned.
    EXPECT_GT(InkBetween(61, 90), 0) << "left to right: at the left of column 1 (60..119)";
    EXPECT_EQ(InkBetween(90, 119), 0);
    SysLocale().MiddleEast = true;
    g.SetBiDiMode(bdRightToLeft);
    Paint();
    // Column 1 now lies at 180..239; its text at that cell's right.
    EXPECT_EQ(InkBetween(180, 210), 0);
    EXPECT_GT(InkBetween(210, 239), 0);
    // The three columns now fill 120 to 299, so nothing of the text may be left where column 1
    // used to be.
    EXPECT_EQ(InkBetween(60, 120), 0);
}

// The area of 180 pixels moves from 0..179 to 120..299. Its edges keep their sides: white stays on
// the left and grey on the right, where a plain mirror image would have swapped them.
TEST_F(FooterMirror, PreviewAreaMovesToTheRight) {
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    g.FloatingFooter()->SetColumn(7);  // frame only
    SysLocale().MiddleEast = true;
    g.SetBiDiMode(bdRightToLeft);
    std::vector<TRect> handed;
    g.OnFooterPaint = [&](TObject*, int, TCanvas*, TRect R) { handed.push_back(R); };
    Paint();
    EXPECT_EQ(At(60, 12), ColorToRGB(clWhite)) << "left of the columns: the grid's colour";
    EXPECT_EQ(At(200, 12), ColorToRGB(clYellow));
    EXPECT_EQ(At(120, 10), 0xFFFFFFu) << "white left edge of the area";
    EXPECT_EQ(At(299, 10), 0x808080u) << "grey right edge";
    g.FloatingFooter()->SetColumn(1);
    Paint();
    // Two paints gave one call, so column 7, outside the grid, was not handed to the handler. The
    // rectangle's right side is exclusive: 120 to 300 covers pixels 120 to 299.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].Left, 120);
    EXPECT_EQ(handed[0].Right, 300);
}

// ---- Line counts ---------------------------------------------------------------------------------------

TEST(LineCounts, MaxLinesInGridAndRow) {
    // Lines are separated by "\r". They count once multi-line cells are switched on; before that a
    // cell has one line whatever it holds.
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCellEx(1, 1, "a");
    g.SetCellEx(2, 1, "b\rc");
    g.SetCellEx(0, 2, "1\r2\r3");
    EXPECT_EQ(g.MaxLinesInRow(1), 1);
    EXPECT_EQ(g.MaxLinesInGrid(), 1);
    g.SetMultilinecells(true);
    EXPECT_EQ(g.MaxLinesInRow(1), 2);
    // A row of empty cells still has one line, so the result isn't 0.
    EXPECT_EQ(g.MaxLinesInRow(0), 1);
    // The longest cell, with three lines, is in the fixed column 0, so fixed cells count for the
    // grid's maximum too.
    EXPECT_EQ(g.MaxLinesInGrid(), 3);
}

}  // namespace
