// Scroll bars and size changes of the grid: stretching, sizing all columns and rows with the
// one sized by the mouse, drag scrolling, scroll hints, proportional thumbs, flat bars and
// an open editor kept on its cell.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "platform/controls/FlatSB.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"

namespace {

// Each test drives a grid on a form through its setters and window messages, then reads back
// widths, first row and column, timers and bar state. ScrollGrid builds a new form and grid for
// each test and wraps mouse, drag and scroll messages. DragScroll and Thumbs add enough columns
// and rows to scroll over. Expected positions come either from worked constants or from helpers
// that repeat the scale arithmetic outside the grid. Flat bar checks need a window handle first,
// so the order of HandleNeeded and SetScrollType matters there.
LPARAM XY(int x, int y) { return LPARAM((y & 0xFFFF) << 16 | (x & 0xFFFF)); }
// The scroll code goes in the low word and the thumb position in the high word, so a position has
// only 16 bits here.
WPARAM ScrollParam(int code, int pos) { return WPARAM(Word(code)) | (WPARAM(Word(pos)) << 16); }

class ScrollGrid : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 800, 600);
        g = new ZIzeDavudaVeda(form);
        g->SetParent(form);
        g->SetBounds(0, 0, 400, 250);
    }
    // The grid is constructed with the form as owner, so deleting the form is the only release
    // needed. A test that deletes the grid itself must not use it afterwards.
    void TearDown() override { delete form; }

    std::vector<int> Widths() const {
        std::vector<int> w;
        for (int c = 0; c < g->ColCount(); ++c) w.push_back(g->ColWidths(c));
        return w;
    }
    // The column count is set first so that each index exists when its width is set. With
    // stretching active every width change may resize another column, so a test that needs these
    // exact widths switches stretching off beforehand.
    void SetWidths(const std::vector<int>& w) {
        g->SetColCount(int(w.size()));
        for (std::size_t c = 0; c < w.size(); ++c) g->SetColWidths(int(c), w[c]);
    }
    // A button release reports no held button, hence the zero flags; the other messages carry the
    // left button so that a move counts as dragging.
    void Mouse(UINT msg, int x, int y) { g->Perform(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, XY(x, y)); }
    void Drag(UINT dm, int x, int y) {
        TDragRec rec;
        // Drag records hold screen coordinates, while the tests give points relative to the grid.
        rec.Pos = g->ClientToScreen(Point(x, y));
        rec.Target = g;
        g->Perform(CM_DRAG, WPARAM(dm), LPARAM(&rec));
    }
    void Scroll(bool horizontal, int code, int pos) {
        g->Perform(horizontal ? WM_HSCROLL : WM_VSCROLL, ScrollParam(code, pos), 0);
    }

    TForm* form = nullptr;
    ZIzeDavudaVeda* g = nullptr;
};

// ---- Stretching ------------------------------------------------------------------------------

TEST_F(ScrollGrid, StretchColumnFillsTheClientWidth) {
    struct Case {
        const char* name;
        int stretchArg;     // what StretchColumn is given
        int stretched;      // the column that takes the width
        int othersLess;     // others sum to client width - othersLess (negative: more)
        int leftCol;        // scrolled to this first column (0: stay)
        int expected;       // -1: client - others - 1; -2: DefaultColWidth; -3: unchanged
    };
    const Case cases[] = {
        {"last column, room left", -1, 4, 80, 0, -1},
        {"named middle column", 2, 2, 80, 0, -1},
        {"others too wide, not scrolled", -1, 4, -20, 0, -2},
        {"others too wide, scrolled right", -1, 4, -20, 2, -3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Stretching left on by the previous case would resize a column again on each of the width
        // changes below.
        g->ColumnSize()->SetStretch(false);
        SetWidths({64, 64, 64, 64, 64});
        const int client = g->ClientWidth();
        // Spread the others' sum over the four other columns.
        const int others = client - k.othersLess;
        // Dividing what is left by the number of columns still to fill makes the sum exact in
        // spite of integer division. For 318 the four columns get 79, 79, 80 and 80.
        for (int c = 0, left = others, n = 4; c < 5; ++c) {
            if (c == k.stretched) continue;
            const int w = left / n--;
            g->SetColWidths(c, w);
            left -= w;
        }
        // A starting width that the "unchanged" case expects to find again.
        g->SetColWidths(k.stretched, 33);
        if (k.leftCol) g->SetLeftCol(k.leftCol);
        // The expectations use the client width taken earlier, so they hold only if setting widths
        // and scrolling did not change it.
        ASSERT_EQ(g->ClientWidth(), client);
        // The flag is written directly because SetStretch would stretch at once on a form; this
        // way the explicit StretchColumn call does the work.
        g->ColumnSize()->V.Stretch = true;
        g->StretchColumn(k.stretchArg);
        // With the others 80 pixels short of the client width, the column gets 80 - 1 = 79. With
        // the others 20 too wide nothing is left over, so it falls back to the default width, or
        // keeps 33 when the grid is scrolled right.
        const int expected = k.expected == -1   ? client - others - 1
                             : k.expected == -2 ? g->DefaultColWidth()
                                                : 33;
        EXPECT_EQ(g->ColWidths(k.stretched), expected);
        EXPECT_TRUE(g->StretchDone());
    }
}

TEST_F(ScrollGrid, StretchWithOneColumnTakesTheWholeClientWidth) {
    g->SetFixedCols(0);
    g->SetColCount(1);
    g->ColumnSize()->V.Stretch = true;
    g->StretchRightColumn();
    // A single column gets the full client width; the one pixel held back when there are other
    // columns is not deducted.
    EXPECT_EQ(g->ColWidths(0), g->ClientWidth());
}

TEST_F(ScrollGrid, StretchRefusesColumnsOutsideTheGrid) {
    g->SetColCount(5);
    g->ColumnSize()->V.Stretch = true;
    // With five columns, 5 is the first index past the end. -1 is absent because it is a valid
    // argument that means the last column.
    for (int bad : {5, 6, 100, -2, -100}) {
        SCOPED_TRACE(bad);
        const std::vector<int> before = Widths();
        try {
            g->StretchColumn(bad);
            ADD_FAILURE() << "no exception";
        } catch (const EDarAvodError& e) {
            EXPECT_STREQ(e.what(), "Stretch column index out of range");
        }
        // The refusal must come before any width is touched.
        EXPECT_EQ(Widths(), before);
    }
}

TEST_F(ScrollGrid, StretchOffLeavesWidthsAlone) {
    SetWidths({64, 64, 64, 64, 64});
    const std::vector<int> before = Widths();
    // The argument is valid, but with the option off the call returns without stretching or
    // marking the stretch as done.
    g->StretchColumn(-1);
    EXPECT_EQ(Widths(), before);
    EXPECT_FALSE(g->StretchDone());
}

TEST_F(ScrollGrid, AfterTheFirstStretchEveryWidthChangeStretchesAgain) {
    SetWidths({40, 50, 60, 70, 10});
    g->ColumnSize()->SetStretch(true);  // on a form: stretches at once
    const int client = g->ClientWidth();
    // The other columns sum to 40 + 50 + 60 + 70 = 220; the width of 10 given to the last column
    // is replaced.
    EXPECT_EQ(g->ColWidths(4), client - 220 - 1);
    // Widening by 30 raises the others' sum to 250, and the last column gives up those 30 pixels
    // without a further stretch call.
    g->SetColWidths(1, 80);
    EXPECT_EQ(g->ColWidths(4), client - 250 - 1);
    // A column added takes its share; the last column is the one stretched.
    g->SetColCount(6);
    // The sum is read back from the grid because the former last column keeps a stretched width
    // and is now one of the others.
    int others = 0;
    for (int c = 0; c < 5; ++c) others += g->ColWidths(c);
    EXPECT_EQ(g->ColWidths(5), client - others - 1);
}

TEST_F(ScrollGrid, RemovingTheNamedStretchColumnDoesNotRaise) {
    SetWidths({40, 50, 60, 70, 10});
    g->ColumnSize()->SetStretchColumn(4);
    g->ColumnSize()->SetStretch(true);
    // Only columns 0 to 2 remain, so the named column 4 is out of range. A direct StretchColumn
    // call with such an index raises, but the automatic stretch after a change of count or width
    // must not.
    EXPECT_NO_THROW(g->SetColCount(3));
    EXPECT_NO_THROW(g->SetColWidths(1, 20));
    EXPECT_EQ(g->ColCount(), 3);
}

// ---- Sizing all columns or rows with the one sized by the mouse -----------------------------

TEST_F(ScrollGrid, SizingOneColumnScalesTheOtherNonFixedColumns) {
    struct Case {
        const char* name;
        bool all;
        std::vector<int> moves;  // pointer offsets from the border, one per mouse move
    };
    const Case cases[] = {
        {"doubled", true, {50}},
        {"half as wide again", true, {25}},
        {"many moves end as one", true, {3, 17, 40, 61, 25}},
        {"narrower", true, {-20}},
        {"back where it began", true, {30, 0}},
        {"only the one column without AllColumnSize", false, {50}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Adding to the current set keeps the other options as they are.
        g->SetOptions(g->Options() + TGridOptions{goColSizing});
        g->MouseActions()->SetAllColumnSize(k.all);
        SetWidths({30, 41, 50, 65, 33});
        const std::vector<int> start = Widths();
        int ended = -1, endings = 0;
        // Assigned anew in each round because it captures that round's counters.
        g->OnEndColumnSize = [&](TObject*, int c) {
            ended = c;
            ++endings;
        };
        const TRect r = g->CellRect(2, 0);
        const int y = r.Top + 5;
        // The last pixel inside the cell is close enough to the border to start sizing. Moves are
        // offsets from this point, so an offset equals the change in width.
        const int x = r.Right - 1;
        Mouse(WM_LBUTTONDOWN, x, y);
        ASSERT_EQ(g->SizingCol(), 2);
        for (int dx : k.moves) Mouse(WM_MOUSEMOVE, x + dx, y);
        Mouse(WM_LBUTTONUP, x + k.moves.back(), y);
        EXPECT_EQ(g->SizingCol(), -1);
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(ended, 2);

        const int sized = start[2] + k.moves.back();
        EXPECT_EQ(g->ColWidths(2), sized);
        EXPECT_EQ(g->ColWidths(0), start[0]) << "fixed column";
        // The factor compares the final width with the one before the drag, however many moves lay
        // between. For offset 25 it is 75 / 50 = 1.5, so 41, 65 and 33 become 62, 98 and 50,
        // halves rounding away from zero. Scaling move by move would pile up rounding errors.
        const double factor = k.all ? double(sized) / start[2] : 1.0;
        for (int c : {1, 3, 4})
            EXPECT_EQ(g->ColWidths(c), int(std::lround(start[std::size_t(c)] * factor))) << "column " << c;
    }
}

TEST_F(ScrollGrid, AWidthCorrectedAtTheEndIsNotScaledAgain) {
    g->SetOptions(g->Options() + TGridOptions{goColSizing});
    g->MouseActions()->SetAllColumnSize(true);
    SetWidths({30, 40, 50, 60, 20});
    // The pointer asks for 50 + 50 = 100, but the handler settles the sized column at 70.
    g->OnUpdateColumnSize = [](TObject*, int, int& w) { w = 70; };
    const TRect r = g->CellRect(2, 0);
    Mouse(WM_LBUTTONDOWN, r.Right - 1, r.Top + 5);
    Mouse(WM_MOUSEMOVE, r.Right - 1 + 50, r.Top + 5);
    Mouse(WM_LBUTTONUP, r.Right - 1 + 50, r.Top + 5);
    // The others follow the pointer's factor of 100 / 50 = 2, giving 80, 120 and 40. Only the
    // sized column takes the corrected 70, and the fixed column stays at 30.
    EXPECT_EQ(Widths(), (std::vector<int>{30, 80, 70, 120, 40}));
    // Code setting a width later is no mouse sizing.
    g->SetColWidths(2, 25);
    // Had the change from 70 to 25 been scaled as well, this column would have dropped to about
    // 29.
    EXPECT_EQ(g->ColWidths(1), 80);
}

TEST_F(ScrollGrid, SizingOneRowScalesTheOtherNonFixedRows) {
    g->SetOptions(g->Options() + TGridOptions{goRowSizing});
    g->MouseActions()->SetAllRowSize(true);
    g->SetRowCount(5);
    // Row 2 goes from 24 to 36, a factor of 1.5, so 20, 17 and 30 become 30, 26 (from 25.5) and
    // 45. Row 0 is fixed and keeps its 21.
    const int heights[] = {21, 20, 24, 17, 30};
    for (int r = 0; r < 5; ++r) g->SetRowHeights(r, heights[r]);
    int ended = -1;
    g->OnEndRowSize = [&](TObject*, int r) { ended = r; };
    const TRect cell = g->CellRect(0, 2);
    Mouse(WM_LBUTTONDOWN, cell.Left + 5, cell.Bottom - 1);
    ASSERT_EQ(g->SizingRow(), 2);
    Mouse(WM_MOUSEMOVE, cell.Left + 5, cell.Bottom - 1 + 12);
    Mouse(WM_LBUTTONUP, cell.Left + 5, cell.Bottom - 1 + 12);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(g->RowHeights(2), 36);
    EXPECT_EQ(g->RowHeights(0), 21);
    for (int r : {1, 3, 4}) EXPECT_EQ(g->RowHeights(r), int(std::lround(heights[r] * 1.5))) << r;
}

// ---- Drag scrolling ------------------------------------------------------------------------------

class DragScroll : public ScrollGrid {
protected:
    void SetUp() override {
        ScrollGrid::SetUp();
        g->SetColCount(30);
        g->SetRowCount(60);
        g->DragScrollOptions()->SetActive(true);
        // Starting at 5 in both directions leaves room to see a step either way. The counts must
        // be set first so that row and column 5 exist and can be scrolled to.
        g->SetTopRow(5);
        g->SetLeftCol(5);
    }
};

TEST_F(DragScroll, EachMarginScrollsItsWayUntilTheEnd) {
    const int w = g->Width(), h = g->Height();
    struct Case {
        const char* name;
        int x, y;
        int dRow, dCol;
    };
    const Case cases[] = {
        {"top", w / 2, 10, -1, 0},         {"bottom", w / 2, h - 10, +1, 0},
        {"left", 10, h / 2, 0, -1},        {"right", w - 10, h / 2, 0, +1},
        {"top left", 10, 10, -1, -1},      {"bottom right", w - 10, h - 10, +1, +1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The previous case ran to an end of the grid, so each case goes back to the middle ground
        // its expectations start from.
        g->SetTopRow(5);
        g->SetLeftCol(5);
        Drag(dmDragEnter, k.x, k.y);
        TTimer* t = g->DragScrollTimer();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Owner(), g);
        // The first tick waits for the initial delay; after it the timer changes to the shorter
        // repeat delay.
        EXPECT_EQ(t->Interval(), 1000u);
        // Ticks are made by calling the timer's handler directly, so nothing depends on real time
        // passing.
        g->DragTimerProc(t);
        EXPECT_EQ(t->Interval(), 250u);
        EXPECT_EQ(g->TopRow(), 5 + k.dRow);
        EXPECT_EQ(g->LeftCol(), 5 + k.dCol);
        // A hundred steps exceed the 60 rows and 30 columns, so the grid has to stop by itself: at
        // the first non-fixed row or column one way, and with the last one in view the other way.
        for (int i = 0; i < 100; ++i) g->DragTimerProc(t);
        if (k.dRow < 0) EXPECT_EQ(g->TopRow(), g->FixedRows());
        if (k.dRow > 0) EXPECT_EQ(g->TopRow() + g->VisibleRowCount(), g->RowCount());
        if (k.dCol < 0) EXPECT_EQ(g->LeftCol(), g->FixedCols());
        if (k.dCol > 0) EXPECT_EQ(g->LeftCol() + g->VisibleColCount(), g->ColCount());
        Drag(dmDragLeave, k.x, k.y);
        EXPECT_EQ(g->DragScrollTimer(), nullptr);
    }
}

TEST_F(DragScroll, PointerOutsideTheMarginsStopsTheTimer) {
    Drag(dmDragEnter, 10, 10);
    ASSERT_NE(g->DragScrollTimer(), nullptr);
    // The middle of the grid lies in none of the margins, so moving there drops both the timer and
    // the stored direction.
    Drag(dmDragMove, g->Width() / 2, g->Height() / 2);
    EXPECT_EQ(g->DragScrollTimer(), nullptr);
    EXPECT_TRUE(g->DragScrollDir().Empty());
}

TEST_F(DragScroll, MarginsAndDelaysAreTheOptions) {
    g->DragScrollOptions()->Margins()->SetTopMargin(5);
    g->DragScrollOptions()->Margins()->SetLeftMargin(100);
    g->DragScrollOptions()->Delays()->SetInitialDelay(400);
    g->DragScrollOptions()->Delays()->SetRepeatDelay(60);
    // At y = 10 the pointer is below the top margin of 5, while x = 90 is within the left margin
    // of 100, so only left applies.
    Drag(dmDragMove, 90, 10);
    EXPECT_EQ(g->DragScrollDir(), TDragScrollDirection{dsdLeft});
    TTimer* t = g->DragScrollTimer();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Interval(), 400u);
    g->DragTimerProc(t);
    EXPECT_EQ(t->Interval(), 60u);
}

TEST_F(DragScroll, OnDragScrollMayRefuseOrTurnTheDirection) {
    int calls = 0;
    // The handler sees the position before the step. Both calls are offered the direction taken
    // from the pointer, which is still in the top margin.
    g->OnDragScroll = [&](TObject*, int top, int left, TDragScrollDirection& dir, bool& can) {
        ++calls;
        EXPECT_EQ(top, g->TopRow());
        EXPECT_EQ(left, g->LeftCol());
        EXPECT_TRUE(dir.Contains(dsdUp));
        can = calls != 1;                   // the first step is refused
        if (calls == 2) dir = {dsdDown};    // the second goes the other way
    };
    Drag(dmDragEnter, g->Width() / 2, 10);
    g->DragTimerProc(g->DragScrollTimer());
    EXPECT_EQ(g->TopRow(), 5);
    // A refused step leaves the timer in place, so the next tick can ask again. That one is turned
    // downwards, taking the top row from 5 to 6.
    g->DragTimerProc(g->DragScrollTimer());
    EXPECT_EQ(g->TopRow(), 6);
}

TEST_F(DragScroll, SwitchedOffTheNextTickFreesTheTimer) {
    Drag(dmDragEnter, 10, 10);
    ASSERT_NE(g->DragScrollTimer(), nullptr);
    g->DragScrollOptions()->SetActive(false);
    // The tick that finds the option off frees the timer and does not scroll. The timer is read
    // from the grid again afterwards, because a pointer kept from before would no longer be valid.
    g->DragTimerProc(g->DragScrollTimer());
    EXPECT_EQ(g->DragScrollTimer(), nullptr);
    EXPECT_EQ(g->TopRow(), 5);
    // Inactive: a drag over the margins makes no timer.
    Drag(dmDragMove, 10, 10);
    EXPECT_EQ(g->DragScrollTimer(), nullptr);
}

TEST_F(DragScroll, TheTimerGoesWithTheGrid) {
    Drag(dmDragEnter, 10, 10);
    ASSERT_NE(g->DragScrollTimer(), nullptr);
    TComponent* timer = g->DragScrollTimer();
    int found = 0;
    // Each match adds one, so the sum shows that the timer is listed exactly once among the
    // components the grid owns.
    for (int i = 0; i < g->ComponentCount(); ++i) found += g->Components(i) == timer;
    EXPECT_EQ(found, 1);
    delete g;  // the form lives on; the timer went with the grid
    // Cleared because the object is gone; TearDown deletes only the form.
    g = nullptr;
}

TEST_F(DragScroll, DragOverAnswersAsTheEventSays) {
    TDragRec rec;
    rec.Pos = g->ClientToScreen(Point(200, 100));
    // Without an event handler the grid answers 0, meaning the drop is not accepted, even while
    // drag scrolling is active.
    EXPECT_EQ(g->Perform(CM_DRAG, dmDragMove, LPARAM(&rec)), 0);
    // Starts at a state the message below does not send, so the later check also proves that the
    // handler ran.
    TDragState seen = dsDragLeave;
    g->OnDragOver = [&](TObject*, TObject*, int x, int y, TDragState s, bool& accept) {
        EXPECT_EQ(x, 200);
        EXPECT_EQ(y, 100);
        seen = s;
        accept = true;
    };
    EXPECT_EQ(g->Perform(CM_DRAG, dmDragEnter, LPARAM(&rec)), 1);
    EXPECT_EQ(seen, dsDragEnter);
}

// ---- Scroll hints and thumbs ----------------------------------------------------------------------

class Thumbs : public ScrollGrid {
protected:
    void SetUp() override {
        ScrollGrid::SetUp();
        g->SetColCount(20);
        g->SetRowCount(40);
    }
    // The first column (row) a thumb position stands for, by the bar's own scale.
    int Expected(bool horizontal, int pos) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        g->GetScrollInfo(horizontal ? SB_HORZ : SB_VERT, si);
        // The highest position a thumb can reach is the range less the page, with a missing page
        // counted as 1. A maximum of 18 and a page of 6 give 13.
        const int top = si.nMax - std::max(1, int(si.nPage)) + 1;
        const int fixed = horizontal ? g->FixedCols() : g->FixedRows();
        // The number of steps the grid can scroll: columns or rows that are neither fixed nor in
        // view. With 20 columns, 1 fixed and 6 visible it is 13.
        const int hidden = horizontal ? g->ColCount() - g->VisibleColCount() - fixed
                                      : g->RowCount() - g->VisibleRowCount() - fixed;
        // Position 0 maps to the first non-fixed column and the highest position to the last one
        // that can come first. MulDiv rounds to the nearest step.
        return MulDiv(pos, hidden, top) + fixed;
    }
};

TEST_F(Thumbs, HintsNameTheColumnOrRowUnderTheThumb) {
    struct Case {
        TScrollHintType hints;
        bool horizontal;
        bool shown;
        const char* prefix;
    };
    const Case cases[] = {
        {shHorizontal, true, true, "Col : "}, {shHorizontal, false, false, ""},
        {shVertical, false, true, "Row : "},  {shVertical, true, false, ""},
        {shBoth, true, true, "Col : "},       {shBoth, false, true, "Row : "},
        {shNone, true, false, ""},
    };
    // The number in the hint depends on the bar's scale, so each combination runs on the plain and
    // on the proportional bar.
    for (bool proportional : {false, true}) {
        g->SetScrollProportional(proportional);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.prefix) + (proportional ? " proportional" : " plain"));
            g->SetScrollHints(k.hints);
            const int pos = 3;
            Scroll(k.horizontal, SB_THUMBTRACK, pos);
            EXPECT_EQ(g->ScrollHintShown(), k.shown);
            if (k.shown) {
                ASSERT_NE(g->ScrollHintWindow(), nullptr);
                EXPECT_EQ(g->ScrollHintWindow()->Text(), k.prefix + IntToStr(Expected(k.horizontal, pos)));
                EXPECT_EQ(g->ScrollHintWindow()->Color(), g->HintColor());
            }
            // The end of scrolling takes the hint away, and so each case starts without one.
            Scroll(k.horizontal, SB_ENDSCROLL, 0);
            EXPECT_FALSE(g->ScrollHintShown());
        }
    }
}

TEST_F(Thumbs, PlainBarHintCountsFromTheFixedColumns) {
    g->SetScrollHints(shHorizontal);
    Scroll(true, SB_THUMBTRACK, 4);
    // On the plain scale one position is one column, so 4 plus the single fixed column gives 5.
    EXPECT_EQ(g->ScrollHintWindow()->Text(), "Col : 5");
}

TEST_F(Thumbs, OnScrollHintReplacesTheText) {
    g->SetScrollHints(shHorizontal);
    int seen = -1;
    g->OnScrollHint = [&](TObject*, int n, AnsiString& s) {
        seen = n;
        s = "<b>" + IntToStr(n) + "</b>";
    };
    Scroll(true, SB_THUMBTRACK, 2);
    EXPECT_EQ(seen, Expected(true, 2));
    EXPECT_EQ(g->ScrollHintWindow()->Text(), "<b>" + IntToStr(seen) + "</b>");
}

TEST_F(Thumbs, TrackingScrollsOnlyWithScrollSynch) {
    for (bool synch : {false, true}) {
        SCOPED_TRACE(synch);
        // The previous round ended scrolled; column 1 is the first non-fixed one and the value
        // expected when tracking does not scroll.
        g->SetLeftCol(1);
        g->SetScrollSynch(synch);
        Scroll(true, SB_THUMBTRACK, 6);
        EXPECT_EQ(g->LeftCol(), synch ? Expected(true, 6) : 1);
        // Releasing the thumb scrolls with either setting; the setting matters only while the
        // thumb is being dragged.
        Scroll(true, SB_THUMBPOSITION, 8);
        EXPECT_EQ(g->LeftCol(), Expected(true, 8));
    }
}

// Max, page and position of a proportional bar, as the design computes them.
struct Proportional {
    int max, page, pos;
    bool fits;
};
Proportional ProportionalBar(const std::vector<int>& sizes, int fixed, int first, int line, int control,
                             int currentPos, bool vertical) {
    // F is the fixed part, T the whole scrollable part and B what lies before the first visible
    // column, each counting a grid line per column plus one leading line.
    long long F = line, T = line, B = line;
    for (int i = 0; i < int(sizes.size()); ++i) {
        if (i < fixed) F += sizes[std::size_t(i)] + line;
        else {
            T += sizes[std::size_t(i)] + line;
            if (i < first) B += sizes[std::size_t(i)] + line;
        }
    }
    // The share of the scrollable part that fits beside the fixed part. With widths 30, 80, 120,
    // 60, 90, 150, 70, 40, one fixed column, a line of 1 and a control of 400, F is 32 and T is
    // 618, so d is 368 / 618 = 0.595.
    const float d = float(control - F) / float(T);
    // Returning here also keeps 1 - d away from zero in the division below.
    if (d >= 0.9999f) return {0, 0, 0, true};
    Proportional p;
    p.fits = false;
    p.max = int((d + 127) / (1 - d));
    // Taking 126 off the maximum puts the highest thumb position, max - page + 1, at 127. For d =
    // 0.595 the maximum is 315 and the page 189.
    p.page = p.max - 126;
    // The divisor is positive only while the scrollable part is wider than the control; otherwise
    // a vertical bar goes to 127 and a horizontal one keeps its position. With column 3 first in
    // the example above, B is 203 and the position 203 / 218 * 128, cut to 119; larger results
    // stop at 127.
    p.pos = T > control ? std::min(127, int(float(B) / float(T - control) * 128)) : vertical ? 127 : currentPos;
    return p;
}

TEST_F(Thumbs, ProportionalThumbShowsThePartThatFits) {
    g->SetScrollBars(ssBoth);
    SetWidths({30, 80, 120, 60, 90, 150, 70, 40});
    for (int left : {1, 3, 5}) {
        SCOPED_TRACE(left);
        g->SetScrollProportional(false);
        g->SetLeftCol(left);
        g->SetScrollProportional(true);
        // The first column is read back from the grid, which may not have scrolled as far as
        // asked. The control size is the full width, not the client width.
        const Proportional want = ProportionalBar(Widths(), g->FixedCols(), g->LeftCol(), g->GridLineWidth(),
                                                  g->Width(), 0, false);
        ASSERT_FALSE(want.fits);
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        g->GetScrollInfo(SB_HORZ, si);
        EXPECT_EQ(si.nMin, 0);
        EXPECT_EQ(si.nMax, want.max);
        EXPECT_EQ(int(si.nPage), want.page);
        EXPECT_EQ(si.nPos, want.pos);
        // The thumb's end puts the last columns in view.
        Scroll(true, SB_THUMBPOSITION, 127);
        EXPECT_EQ(g->LeftCol() + g->VisibleColCount(), g->ColCount());
    }
}

TEST_F(Thumbs, ProportionalBarOfAGridThatFitsIsLeftAlone) {
    SetWidths({30, 40, 40, 40});
    SCROLLINFO before;
    before.fMask = SIF_ALL;
    g->GetScrollInfo(SB_HORZ, before);
    // The columns take far less than the grid's width of 400, so there is no share to show and the
    // bar must keep its values.
    g->SetScrollProportional(true);
    SCROLLINFO after;
    after.fMask = SIF_ALL;
    g->GetScrollInfo(SB_HORZ, after);
    EXPECT_EQ(after.nMax, before.nMax);
    EXPECT_EQ(after.nPage, before.nPage);
    EXPECT_EQ(after.nPos, before.nPos);
}

TEST_F(Thumbs, ProportionalThumbsNeverDivideByZero) {
    // No width at all to scroll over, and a control narrower than its fixed column.
    g->SetGridLineWidth(0);
    SetWidths({30, 0, 0, 0});
    EXPECT_NO_THROW(g->SetScrollProportional(true));
    g->SetScrollProportional(false);
    // A fixed column of 600 in a grid 400 wide makes the share that fits negative: (400 - 600) /
    // 150 = -1.33.
    SetWidths({600, 50, 50, 50});
    g->SetScrollProportional(true);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    g->GetScrollInfo(SB_HORZ, si);
    // The plain formula would give a maximum of 53 and a page of 53 - 126 = -73, so the grid has
    // to hold the page at 1 or more.
    EXPECT_GE(int(si.nPage), 1);
    EXPECT_LE(si.nPos, 127);
}

TEST_F(Thumbs, FlatThumbPositionRescaleIsGuarded) {
    g->HandleNeeded();
    g->SetScrollType(ssFlat);
    ASSERT_TRUE(g->FlatScrollBarsActive());
    // A page-less 128-step bar, as the flat bar's rescaling expects it.
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 127;
    si.nPage = 0;
    g->SetScrollInfo(SB_HORZ, si, false);
    // The visible share of the columns in 128ths. With 6 of 20 in view it is 38, and position 20
    // becomes 20 * 127 / 90, rounded to 28.
    const int a = int(std::lround(g->VisibleColCount() * 128.0 / g->ColCount()));
    const int pos = 20;
    const int rescaled = int(std::lround(pos * 127.0 / (128 - a)));
    // Worked out before the scroll because Expected reads the bar and the number of visible
    // columns as they are at that moment.
    const int want = Expected(true, rescaled);
    Scroll(true, SB_THUMBPOSITION, pos);
    EXPECT_EQ(g->LeftCol(), want);

    // Every column in view: A reaches 128 and the position stays as it is.
    g->SetFixedCols(0);
    SetWidths({20, 20, 20});
    // The 128-step range is set again because the change of columns alters the bar. With all 3
    // columns in view the share is 128 and the rescaling divisor 128 - 128 would be zero.
    g->SetScrollInfo(SB_HORZ, si, false);
    EXPECT_NO_THROW(Scroll(true, SB_THUMBPOSITION, 5));
    EXPECT_EQ(g->LeftCol(), g->FixedCols());
}

// ---- Flat bars --------------------------------------------------------------------------------

TEST_F(ScrollGrid, FlatBarsTakeTypeColourAndWidth) {
    g->SetColCount(20);
    g->SetRowCount(40);
    g->SetScrollType(ssFlat);
    // Choosing a flat type before the window exists is only remembered; the bars become active
    // once the handle is created.
    EXPECT_FALSE(g->FlatScrollBarsActive()) << "no window yet";
    g->HandleNeeded();
    EXPECT_TRUE(g->FlatScrollBarsActive()) << "the window's creation initialises them";
    HWND h = g->Handle();
    intptr_t v = -1;
    struct Case {
        TScrollType type;
        int mode;
    };
    for (Case k : {Case{ssFlat, FSB_FLAT_MODE}, Case{ssEncarta, FSB_ENCARTA_MODE}}) {
        g->SetScrollType(k.type);
        ASSERT_TRUE(FlatSB_GetScrollProp(h, WSB_PROP_VSTYLE, &v));
        EXPECT_EQ(v, k.mode);
        ASSERT_TRUE(FlatSB_GetScrollProp(h, WSB_PROP_HSTYLE, &v));
        EXPECT_EQ(v, k.mode);
    }
    g->SetScrollColor(clRed);
    FlatSB_GetScrollProp(h, WSB_PROP_VBKGCOLOR, &v);
    EXPECT_EQ(COLORREF(v), ColorToRGB(clRed));
    FlatSB_GetScrollProp(h, WSB_PROP_HBKGCOLOR, &v);
    EXPECT_EQ(COLORREF(v), ColorToRGB(clRed));
    // One width setting serves both bars: the width of the vertical and the height of the
    // horizontal one.
    g->SetScrollWidth(11);
    FlatSB_GetScrollProp(h, WSB_PROP_CXVSCROLL, &v);
    EXPECT_EQ(v, 11);
    FlatSB_GetScrollProp(h, WSB_PROP_CYHSCROLL, &v);
    EXPECT_EQ(v, 11);
    // clNone keeps the colour there is.
    g->SetScrollColor(clNone);
    FlatSB_GetScrollProp(h, WSB_PROP_VBKGCOLOR, &v);
    EXPECT_EQ(COLORREF(v), ColorToRGB(clRed));

    g->SetScrollType(ssNormal);
    EXPECT_FALSE(g->FlatScrollBarsActive());
    // The property can no longer be read, which shows that the window's flat bars were released
    // and not merely restyled.
    EXPECT_FALSE(FlatSB_GetScrollProp(h, WSB_PROP_VSTYLE, &v));
}

TEST_F(ScrollGrid, FlatBarsFollowTheStandardBars) {
    g->SetColCount(20);
    g->SetRowCount(40);
    g->HandleNeeded();
    g->SetScrollType(ssFlat);
    g->SetTopRow(9);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(FlatSB_GetScrollInfo(g->Handle(), SB_VERT, &si));
    // Bar positions count from the first non-fixed row, so top row 9 with one fixed row is
    // position 8.
    EXPECT_EQ(si.nPos, 9 - g->FixedRows());
    g->SetLeftCol(4);
    ASSERT_TRUE(FlatSB_GetScrollInfo(g->Handle(), SB_HORZ, &si));
    EXPECT_EQ(si.nPos, 4 - g->FixedCols());
}

TEST_F(ScrollGrid, MissingFlatFunctionsMakeFlatCallsNothing) {
    g->SetColCount(20);
    g->HandleNeeded();
    SetProcMissingForTesting("InitializeFlatSB", true);
    g->SetScrollType(ssFlat);
    EXPECT_FALSE(g->FlatScrollBarsActive());
    // Going back to normal makes the next flat type a new start, with the initialising function
    // available again.
    g->SetScrollType(ssNormal);
    SetProcMissingForTesting("InitializeFlatSB", false);

    // Initialising works now, but styling and setting scroll info do not, so the bars are active
    // and keep the regular style. These switches lie outside the grid and have to be set back for
    // later tests.
    SetProcMissingForTesting("FlatSB_SetScrollProp", true);
    SetProcMissingForTesting("FlatSB_SetScrollInfo", true);
    g->SetScrollType(ssEncarta);
    EXPECT_TRUE(g->FlatScrollBarsActive());
    intptr_t v = -1;
    ASSERT_TRUE(FlatSB_GetScrollProp(g->Handle(), WSB_PROP_VSTYLE, &v));
    EXPECT_EQ(v, FSB_REGULAR_MODE) << "the property call was not found";
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    EXPECT_EQ(g->FlatSetScrollInfo(SB_HORZ, si, true), 0);
    SetProcMissingForTesting("FlatSB_SetScrollProp", false);
    SetProcMissingForTesting("FlatSB_SetScrollInfo", false);
}

TEST_F(ScrollGrid, ProportionalOffWithFlatNormalBarsReleasesThem) {
    g->SetColCount(20);
    g->HandleNeeded();
    g->SetScrollProportional(true);
    g->SetScrollType(ssFlat);
    g->SetScrollType(ssNormal);
    // Flat bars left initialised by the window, type normal.
    g->FlatInit();
    ASSERT_TRUE(g->FlatScrollBarsActive());
    g->SetScrollProportional(false);
    EXPECT_FALSE(g->FlatScrollBarsActive());
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    g->GetScrollInfo(SB_HORZ, si);
    // With 20 columns and 1 fixed the plain maximum is 18.
    EXPECT_EQ(si.nMax, g->ColCount() - g->FixedCols() - 1) << "back on the plain scale";
}

// ---- The editor on its cell ----------------------------------------------------------------

TEST_F(ScrollGrid, OpenEditorStaysOnItsCellWhileColumnsChange) {
    g->SetColCount(6);
    g->SetRowCount(6);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    g->OnGetEditorType = [](TObject*, int, int, TEditorType& e) { e = edSpinEdit; };
    g->SetCol(3);
    g->SetRow(2);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorOpen());
    // Taken once and used for all changes, so the same control has to follow the cell.
    TWinControl* editor = g->EditControl();
    ASSERT_NE(editor, nullptr);
    struct Change {
        const char* name;
        std::function<void()> run;
    };
    const Change changes[] = {
        {"column left of it wider", [&] { g->SetColWidths(1, 110); }},
        {"its own column narrower", [&] { g->SetColWidths(3, 40); }},
        {"fixed column wider", [&] { g->SetColWidths(0, 45); }},
        {"grid lines thicker", [&] { g->SetGridLineWidth(3); }},
    };
    // The changes add up, as none is undone before the next. The cell's rectangle is read again
    // after each one and all four sides of the editor are compared with it.
    for (const Change& k : changes) {
        SCOPED_TRACE(k.name);
        k.run();
        const TRect r = g->CellRect(3, 2);
        EXPECT_EQ(editor->Left(), r.Left);
        EXPECT_EQ(editor->Top(), r.Top);
        EXPECT_EQ(editor->Width(), r.Right - r.Left);
        EXPECT_EQ(editor->Height(), r.Bottom - r.Top);
    }
}

// ---- Notifiers and setters ------------------------------------------------------------------

class CountingNotifier : public TGridChangeNotifier {
public:
    using TGridChangeNotifier::TGridChangeNotifier;
    // Keeps every rectangle in order of arrival, so the count of calls and their content can both
    // be checked.
    void CellsChanged(const TRect& R) override { seen.push_back(R); }
    std::vector<TRect> seen;
};

TEST_F(ScrollGrid, NotifiersRegisterOnceAndHearCellChanges) {
    CountingNotifier a(nullptr), b(nullptr);
    g->RegisterNotifier(&a);
    // Registering the same notifier again must not make it hear a change twice.
    g->RegisterNotifier(&a);
    g->RegisterNotifier(&b);
    const TRect r = Rect(1, 2, 3, 4);
    g->CellsChanged(r);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(a.seen[0], r);
    g->UnRegisterNotifier(&a);
    g->UnRegisterNotifier(&a);  // not registered any more: nothing happens
    g->CellsChanged(r);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 2u);
    // The grid outlives these local notifiers, so it must not keep a pointer to one when the test
    // returns.
    g->UnRegisterNotifier(&b);
}

TEST_F(ScrollGrid, ArrowColourIsTheArrowsColour) {
    const TColor before = g->ArrowColor();
    // The grid has an arrow colour from the start, before any is set.
    EXPECT_NE(before, clNone);
    g->SetArrowColor(clNavy);
    EXPECT_EQ(g->ArrowColor(), clNavy);
}

}  // namespace
