// The platform's side of the grid's mouse: header moving in the class library's grid and
// its scroll timer, the cursor message before each move, numbered cursors, the hint cycle.
#include "GridTestUtil.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"

namespace {

// A grid that fills its cells from Label(c, r), so after a move the text at the new place can be
// compared with the label of the old place. It also opens the drag state and the timer flag to the
// tests.
class TestGrid : public TStringGrid {
public:
    TestGrid() : TStringGrid(nullptr) {
        SetBounds(0, 0, 500, 400);
        SetColCount(6);
        SetRowCount(30);
        for (int r = 0; r < RowCount(); ++r)
            for (int c = 0; c < ColCount(); ++c) SetCells(c, r, gridtest::Label(c, r));
    }
    using TCustomGrid::ScrollTimerActive;
    using TCustomGrid::FGridState;
    // From and to indexes in the order reported; empty means that no move was notified.
    std::vector<std::pair<int, int>> colMoves, rowMoves;

protected:
    // Records first, then passes the call on, so the inherited handling still runs.
    void ColumnMoved(int From, int To) override {
        colMoves.push_back({From, To});
        TStringGrid::ColumnMoved(From, To);
    }
    void RowMoved(int From, int To) override {
        rowMoves.push_back({From, To});
        TStringGrid::RowMoved(From, To);
    }
};

// Uses the grid's current scroll position, so take the point after any scrolling, as the timer
// test does for its drop.
TPoint MiddleOf(TCustomGrid& g, int c, int r) {
    const TRect x = g.CellRect(c, r);
    return {(x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2};
}

TEST(PlatformGridMoving, HeadersMoveOnlyWithTheirOption) {
    struct Case {
        const char* what;
        TGridOptions extra;
        TGridCoord from, to;
        bool columnMoved, rowMoved;
    };
    // Each refusal differs from a working case in one respect: the option is absent, belongs to
    // the other axis, or the drag ends where it began.
    const Case cases[] = {
        {"column", {goColMoving}, {1, 0}, {4, 0}, true, false},
        {"row", {goRowMoving}, {0, 2}, {0, 5}, false, true},
        {"column without the option", {}, {1, 0}, {4, 0}, false, false},
        {"row header without the option", {goColMoving}, {0, 2}, {0, 5}, false, false},
        {"back onto itself", {goColMoving}, {2, 0}, {2, 0}, false, false},
    };
    for (const Case& k : cases) {
        TestGrid g;
        g.SetOptions(g.Options() + k.extra);
        const TPoint a = MiddleOf(g, k.from.X, k.from.Y), b = MiddleOf(g, k.to.X, k.to.Y);
        g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(a.X, a.Y));
        g.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(b.X, b.Y));
        // Checked between the move and the release, because the release puts the state back to
        // gsNormal.
        if (k.columnMoved) EXPECT_EQ(g.FGridState, gsColMoving) << k.what;
        g.Perform(WM_LBUTTONUP, 0, MakeLParam(b.X, b.Y));
        EXPECT_EQ(g.FGridState, gsNormal) << k.what;
        EXPECT_EQ(g.colMoves.size(), k.columnMoved ? 1u : 0u) << k.what;
        EXPECT_EQ(g.rowMoves.size(), k.rowMoved ? 1u : 0u) << k.what;
        // Row 3 stands for the column's contents: after moving 1 to 4, cell (4, 3) must hold
        // Label(1, 3).
        if (k.columnMoved) EXPECT_EQ(g.Cells(k.to.X, 3), gridtest::Label(k.from.X, 3)) << k.what;
        if (k.rowMoved) EXPECT_EQ(g.Cells(2, k.to.Y), gridtest::Label(2, k.from.Y)) << k.what;
    }
}

TEST(PlatformGridMoving, TheScrollTimerScrollsTowardThePointer) {
    TestGrid g;
    // Low enough that the thirty rows do not fit, which leaves rows to scroll to.
    g.SetBounds(0, 0, 300, 150);
    g.SetOptions(g.Options() + TGridOptions{goRowMoving});
    const TPoint a = MiddleOf(g, 0, 2);
    g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(a.X, a.Y));
    // Below the cells: the timer starts, and each tick scrolls one row.
    g.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(a.X, g.ClientHeight() + 20));
    EXPECT_TRUE(g.ScrollTimerActive());
    const int top = g.TopRow();
    // The tick is delivered directly, with the timer's number as first parameter, so the test
    // waits for no real time.
    g.Perform(WM_TIMER, 1, 0);
    g.Perform(WM_TIMER, 1, 0);
    EXPECT_EQ(g.TopRow(), top + 2);
    // Another timer's tick is not the grid's scrolling.
    g.Perform(WM_TIMER, 7, 0);
    EXPECT_EQ(g.TopRow(), top + 2);
    // Back over the cells the timer stops.
    const TPoint b = MiddleOf(g, 0, g.TopRow() + 1);
    g.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(b.X, b.Y));
    EXPECT_FALSE(g.ScrollTimerActive());
    g.Perform(WM_LBUTTONUP, 0, MakeLParam(b.X, b.Y));
    ASSERT_EQ(g.rowMoves.size(), 1u);
    // The source stays row 2 although the view scrolled during the drag. If the top row began at
    // 1, two ticks make it 3 and the drop lands on row 4.
    EXPECT_EQ(g.rowMoves[0], std::make_pair(2, g.TopRow() + 1));
    EXPECT_FALSE(g.ScrollTimerActive());
}

TEST(PlatformGridMoving, SelectingBeyondTheCellsScrollsAndExtends) {
    TestGrid g;
    g.SetBounds(0, 0, 300, 150);
    const TPoint a = MiddleOf(g, 2, 2);
    g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(a.X, a.Y));
    g.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(a.X, g.ClientHeight() + 5));
    ASSERT_TRUE(g.ScrollTimerActive());
    g.Perform(WM_TIMER, 1, 0);
    g.Perform(WM_TIMER, 1, 0);
    // The end of the selection follows the scrolling while its top stays at the pressed row, 2.
    EXPECT_GT(g.Selection().Bottom, 5);
    EXPECT_EQ(g.Selection().Top, 2);
    g.Perform(WM_LBUTTONUP, 0, MakeLParam(a.X, g.ClientHeight() + 5));
    EXPECT_FALSE(g.ScrollTimerActive());
}

class CursorProbe : public TCustomControl {
public:
    CursorProbe() : TCustomControl(nullptr) {}
    std::vector<UINT> seen;

protected:
    void Dispatch(TMessage& Message) override {
        // Noted before the inherited call, so a message sent from inside another's handling would
        // be listed after it.
        if (Message.Msg == WM_SETCURSOR || Message.Msg == WM_MOUSEMOVE) seen.push_back(Message.Msg);
        TCustomControl::Dispatch(Message);
    }
};

TEST(PlatformCursors, EachMoveAsksForTheCursorFirst) {
    CursorProbe c;
    c.SetBounds(0, 0, 50, 50);
    c.Perform(WM_MOUSEMOVE, 0, MakeLParam(5, 5));
    c.Perform(WM_MOUSEMOVE, 0, MakeLParam(6, 5));
    // The second move stays in the same control and must still ask for the cursor again.
    EXPECT_EQ(c.seen, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_MOUSEMOVE}));
}

TEST(PlatformCursors, NumberedCursorResources) {
    // The hot spot's two numbers differ, so exchanging x and y would show.
    const std::vector<Byte> file = MonochromeCursorFile([](int x, int y) { return x == y ? 1 : x == y + 1 ? 2 : 0; }, 3, 4);
    RegisterResource(CursorResourceName(7001), "CURSOR", file);
    HCURSOR h = LoadCursor(HInstance, 7001);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetIconHotSpot(h), (TPoint{3, 4}));
    DestroyIcon(h);
    // Only 7001 was registered; an unknown number gives null.
    EXPECT_EQ(LoadCursor(HInstance, 7002), nullptr);
    EXPECT_EQ(CursorResourceName(8010), "#8010");
}

}  // namespace

namespace {

TEST(PlatformHints, ActivateHintShowsAtOnceAndCancelHintTakesItAway) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* c = new ZIzeDavudaVeda(&form);
    c->SetParent(&form);
    c->SetBounds(10, 10, 200, 120);
    c->SetShowHint(true);
    // The bar separates the short hint from the long one. The handler's addition must join the
    // short part, giving "격자 칸".
    c->SetHint("격자|긴 설명");
    form.Show();
    Application->SetShowHint(true);
    int asked = 0;
    c->OnGridHint = [&](TObject*, int, int, AnsiString& h) {
        ++asked;
        h += " 칸";
    };
    // ActivateHint is given screen coordinates, so a point three pixels inside cell (2, 2) is
    // converted first.
    const TPoint at = c->ClientToScreen({c->CellRect(2, 2).Left + 3, c->CellRect(2, 2).Top + 3});
    Application->ActivateHint(at);
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_TRUE(Application->HintWindow()->Visible());
    EXPECT_EQ(Application->HintWindow()->Text(), "격자 칸");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c->HintCell(), (TGridCoord{2, 2}));
    Application->CancelHint();
    // Cancelling hides the window but keeps the object, which is still read here.
    EXPECT_FALSE(Application->HintWindow()->Visible());
    form.Hide();
}

}  // namespace
