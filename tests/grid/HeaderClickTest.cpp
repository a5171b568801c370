// Releases over the header: sorting cycles, the sort row's conditions, auto-sizing.
#include "GridTestUtil.h"
#include "platform/controls/Messages.h"

namespace {

// Drives a grid through synthetic mouse messages and checks the cell texts, widths, selection and
// editor state that result. The fixture fills a small grid whose row 0 is the header and whose
// rows 1 to 4 hold data. Middle turns a cell into a point, Click sends the press and release
// there, and Column reads a column back as one string, so an order of rows can be compared in a
// single expectation. Tests that need other button states or positions send their own messages to
// the grid.
class HeaderClick : public ::testing::Test {
public:
    // The empty body makes the fixture a concrete class, so a test can build further instances of
    // it as plain objects; TEST_F overrides it in each test.
    void TestBody() override {}
    HeaderClick() {
        g.SetColCount(3);
        g.SetRowCount(5);
        g.SortSettings()->SetShow(true);
        // Index 0 is a filler for the header row, which the loop skips. The name 김 stands twice,
        // with 9 and 3 beside it, so a sort on column 1 leaves a tie for column 2 to settle.
        const char* names[] = {"", "박", "김", "이", "김"};
        const char* nums[] = {"", "2", "9", "1", "3"};
        for (int r = 1; r < 5; ++r) {
            g.SetCellEx(1, r, names[r]);
            g.SetCellEx(2, r, nums[r]);
        }
    }
    // The rectangle is read at each call, so the point follows the grid's current widths and rows.
    TPoint Middle(int c, int r) {
        const TRect x = g.CellRect(c, r);
        return {(x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2};
    }
    void Click(int c, int r, WPARAM keys = 0) {
        const TPoint p = Middle(c, r);
        g.Perform(WM_LBUTTONDOWN, MK_LBUTTON | keys, MakeLParam(p.X, p.Y));
        // The release carries only the modifier keys, because the left button is already up when
        // Windows sends this message.
        g.Perform(WM_LBUTTONUP, keys, MakeLParam(p.X, p.Y));
    }
    std::string Column(int c) {
        std::string s;
        // Starts below the header and ends each text with a comma, so the unsorted column 2 reads
        // "2,9,1,3,".
        for (int r = 1; r < g.RowCount(); ++r) s += std::string(g.GetCellEx(c, r).c_str()) + ",";
        return s;
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(HeaderClick, ClicksCycleTheDirectionAndUndoTheSort) {
    g.SortSettings()->SetUndoSort(true);
    const std::string unsorted = Column(2);
    std::vector<int> clicked;
    g.OnClickSort = [&](TObject*, int c) { clicked.push_back(c); };
    Click(2, 0);
    EXPECT_EQ(Column(2), "1,2,3,9,");
    Click(2, 0);
    EXPECT_EQ(Column(2), "9,3,2,1,");
    // With UndoSort on, the third click on the same column brings back the order from before the
    // first one instead of sorting again.
    Click(2, 0);
    EXPECT_EQ(Column(2), unsorted);
    EXPECT_EQ(g.SortSettings()->Column(), -1);
    // The handler gets -1 for the click that undoes the sort, matching the sort column then
    // reported.
    EXPECT_EQ(clicked, (std::vector<int>{2, 2, -1}));
}

TEST_F(HeaderClick, OnlyAPressAndReleaseOnTheSortRowSort) {
    struct Case {
        const char* what;
        std::function<void(ZIzeDavudaVeda&)> setup;
        int pressRow;
    };
    const Case cases[] = {
        {"press on a data row", [](ZIzeDavudaVeda&) {}, 2},
        {"sort row not shown", [](ZIzeDavudaVeda& h) { h.SortSettings()->SetShow(false); }, 0},
        {"two rows", [](ZIzeDavudaVeda& h) { h.SetRowCount(2); }, 0},
        {"refused", [](ZIzeDavudaVeda& h) { h.OnCanSort = [](TObject*, int, bool& s) { s = false; }; }, 0},
        {"no fixed row", [](ZIzeDavudaVeda& h) { h.SetFixedRows(0); }, 0},
    };
    for (const Case& k : cases) {
        // A new grid for each case keeps one setup from reaching the next.
        HeaderClick fresh;
        ZIzeDavudaVeda& h = fresh.g;
        k.setup(h);
        // Read after the setup, since that may change the row count.
        const std::string before = fresh.Column(2);
        // The release is on the header in every case; only the first case presses elsewhere, on
        // data row 2.
        const TPoint p = fresh.Middle(2, k.pressRow), q = fresh.Middle(2, 0);
        h.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
        h.Perform(WM_LBUTTONUP, 0, MakeLParam(q.X, q.Y));
        EXPECT_EQ(fresh.Column(2), before) << k.what;
    }
}

TEST_F(HeaderClick, ShiftClicksSortOnSeveralColumns) {
    g.SortSettings()->SetIndexShow(true);
    Click(1, 0);
    Click(2, 0, MK_SHIFT);
    // Column 1 stays the main key and column 2 orders the tie: the two 김 rows come as 3 then 9,
    // followed by 박 with 2 and 이 with 1.
    EXPECT_EQ(Column(1), "김,김,박,이,");
    EXPECT_EQ(Column(2), "3,9,2,1,");
    Click(2, 0);  // a plain click: that column alone
    EXPECT_EQ(Column(2), "1,2,3,9,");
}

TEST_F(HeaderClick, ADoubleClickOnABorderAutoSizesWithoutSorting) {
    g.SetOptions(g.Options() << goColSizing);
    g.SetCellEx(2, 3, "a rather long text that needs room");
    // Taken after the long text is written, so only a sort could make the later comparison differ.
    const std::string before = Column(2);
    const TRect r = g.CellRect(2, 0);
    // One pixel inside the right edge of column 2, where a press takes hold of the border rather
    // than the header cell.
    const LPARAM at = MakeLParam(r.Right - 1, (r.Top + r.Bottom) / 2);
    std::vector<int> ended;
    g.OnEndColumnSize = [&](TObject*, int c) { ended.push_back(c); };
    // A double click arrives as press, release, double-click message and release, so the first
    // pair must not sort either.
    g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    g.Perform(WM_LBUTTONUP, 0, at);
    g.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    g.Perform(WM_LBUTTONUP, 0, at);
    EXPECT_GT(g.ColWidths(2), 100);
    EXPECT_EQ(Column(2), before);
    // Looks for column 2 anywhere in the list, leaving open how many times the event fires during
    // the sequence.
    EXPECT_NE(std::find(ended.begin(), ended.end(), 2), ended.end());
    // Refused through OnColumnSize: the width stays.
    g.SetColWidths(2, 30);
    g.OnColumnSize = [](TObject*, int, bool& allow) { allow = false; };
    // The border has moved with the new width, so the earlier rectangle no longer gives its place.
    const TRect r2 = g.CellRect(2, 0);
    g.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(r2.Right - 1, 5));
    EXPECT_EQ(g.ColWidths(2), 30);
}

TEST_F(HeaderClick, SizingReleaseNeverGivesANegativeWidth) {
    g.SetOptions(g.Options() << goColSizing);
    // The handler changes the width through its reference parameter, giving a negative value on
    // top of the drag that itself ends left of the column.
    g.OnUpdateColumnSize = [](TObject*, int, int& w) { w = -20; };
    const TRect r = g.CellRect(1, 0);
    g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.Right - 1, 5));
    g.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(r.Left - 30, 5));
    g.Perform(WM_LBUTTONUP, 0, MakeLParam(r.Left - 30, 5));
    EXPECT_GE(g.ColWidths(1), 0);
}

// ---- Right button ----------------------------------------------------------------------------

TEST_F(HeaderClick, RightClickSelectsAndReportsTheCell) {
    std::vector<std::pair<int, int>> reported;
    // The event passes the row before the column; the pairs are stored column first, like the cell
    // coordinates elsewhere.
    g.OnRightClickCell = [&](TObject*, int r, int c) { reported.push_back({c, r}); };
    g.SetCol(1);
    g.SetRow(1);
    const TPoint p = Middle(2, 3);
    g.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(p.X, p.Y));
    EXPECT_EQ(std::make_pair(g.Col(), g.Row()), std::make_pair(1, 1));  // not without SelectOnRightClick
    g.MouseActions()->SetSelectOnRightClick(true);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(p.X, p.Y));
    EXPECT_EQ(std::make_pair(g.Col(), g.Row()), std::make_pair(2, 3));
    EXPECT_TRUE(g.GetRowSelect(3));
    const TPoint q = Middle(2, 4);
    // With Ctrl held, row 4 joins the selection and row 3 stays selected.
    g.Perform(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MakeLParam(q.X, q.Y));
    EXPECT_TRUE(g.GetRowSelect(3));
    EXPECT_TRUE(g.GetRowSelect(4));
    g.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(5000, 5000));
    // The first click is reported although it selected nothing, and the point beyond the cells
    // gives -1 for both column and row.
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{2, 3}, {2, 3}, {2, 4}, {-1, -1}}));
}

// A right click on a web address with URLShow and URLEdit makes it the current cell and opens
// its editor; any other cell, or without either switch, opens nothing.
TEST_F(HeaderClick, RightClickEditsAWebAddress) {
    struct Case {
        bool urlShow, urlEdit;
        const char* text;
        bool edits;
    } cases[] = {
        {true, true, "http://www.example.org", true},  {true, true, "mailto:kim@example.org", true},
        {true, true, "example", false},                {false, true, "http://www.example.org", false},
        {true, false, "http://www.example.org", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // A grid of its own for each case, so an editor opened by one cannot be taken for the
        // result of the next.
        ZIzeDavudaVeda grid(nullptr);
        grid.SetColCount(4);
        grid.SetRowCount(5);
        // Editing is enabled in every case, which leaves the two switches and the text to decide
        // the outcome.
        grid.SetOptions(grid.Options() + TGridOptions{goEditing});
        grid.SetURLShow(k.urlShow);
        grid.SetURLEdit(k.urlEdit);
        grid.SetCellEx(2, 3, k.text);
        const TRect x = grid.CellRect(2, 3);
        grid.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(x.Left + 5, x.Top + 5));
        EXPECT_EQ(grid.EditorMode(), k.edits);
        if (k.edits) {
            EXPECT_EQ(std::make_pair(grid.Col(), grid.Row()), std::make_pair(2, 3));
            // Stops the test here on null, because the next line dereferences the editor.
            ASSERT_NE(grid.GetInplaceEditor(), nullptr);
            EXPECT_EQ(grid.GetInplaceEditor()->Text(), k.text);
        }
    }
}

}  // namespace
