// Following the mouse: cursor zones and cursors, anchors under the pointer, header drag
// selections, the drag threshold, moving headers and the index shifts, sizing hints.
#include "GridTestUtil.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

// Drives a grid of 6 columns and 8 rows through window messages sent with Perform, so each test
// runs the grid's own mouse handling without a real pointer. Points are in the grid's client
// pixels.
class MouseGrid : public ::testing::Test {
public:
    // Gives gtest's pure virtual a body so that the fixture can also be created as a plain object,
    // as the MoveGrid made for each case further down is. TEST_F classes override it again.
    void TestBody() override {}
    MouseGrid() {
        g.SetColCount(6);
        g.SetRowCount(8);
        FillLabels(g);
    }
    // The centre of a cell keeps clear of its borders, where a press could begin a sizing instead.
    TPoint Middle(int c, int r) {
        const TRect x = g.CellRect(c, r);
        return {(x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2};
    }
    // Without keys this is a hover. A move that belongs to a drag must pass MK_LBUTTON itself,
    // whereas Down adds it and Up leaves it out, since the button is no longer held.
    void Move(TPoint p, WPARAM keys = 0) { g.Perform(WM_MOUSEMOVE, keys, MakeLParam(p.X, p.Y)); }
    void Down(TPoint p, WPARAM keys = 0) { g.Perform(WM_LBUTTONDOWN, MK_LBUTTON | keys, MakeLParam(p.X, p.Y)); }
    void Up(TPoint p, WPARAM keys = 0) { g.Perform(WM_LBUTTONUP, keys, MakeLParam(p.X, p.Y)); }
    // A drag as a user makes it: the pointer arrives, presses, moves and lets go.
    void Drag(TPoint from, TPoint to) {
        // The halfway point gives the grid more than one move with the button held. When both ends
        // are the same cell, all the messages carry one point and the drag amounts to a click.
        Move(from);
        Down(from);
        Move({(from.X + to.X) / 2, (from.Y + to.Y) / 2}, MK_LBUTTON);
        Move(to, MK_LBUTTON);
        Up(to);
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(MouseGrid, ZonesAndTheirCursors) {
    g.MouseActions()->SetColSelect(true);
    g.MouseActions()->SetRowSelect(true);
    g.MouseActions()->SetAllSelect(true);
    // Sizing is switched on so that the last case has a border zone to compete with the header
    // zone.
    g.SetOptions(g.Options() + TGridOptions{goColSizing});
    const TRect h2 = g.CellRect(2, 0);
    struct Case {
        const char* what;
        TPoint at;
        int zone;
        TCursor cursor;  // what WM_SETCURSOR shows there
    };
    // Zones are 1 for a column header, 2 for a row header, 3 for the corner and 0 for none. The
    // border point lies one pixel inside header 2, yet sizing wins there and the zone is 0.
    const Case cases[] = {
        {"column header", Middle(2, 0), 1, 8011},
        {"row header", Middle(0, 3), 2, 8010},
        {"corner", Middle(0, 0), 3, 8012},
        {"data cell", Middle(2, 3), 0, crDefault},
        {"column header's sizing border", {h2.Right - 1, (h2.Top + h2.Bottom) / 2}, 0, crDefault},
    };
    for (const Case& k : cases) {
        Move(k.at);
        EXPECT_EQ(g.CursorZone(), k.zone) << k.what;
        // The window chooses its cursor before each move: the second move shows the zone's.
        Move(k.at);
        EXPECT_EQ(CursorShape(), k.cursor) << k.what;
    }
    // Without the mouse actions no header is a zone.
    g.MouseActions()->SetColSelect(false);
    Move(Middle(2, 0));
    EXPECT_EQ(g.CursorZone(), 0);
}

TEST_F(MouseGrid, TheGridsCursorsAreDrawnIn) {
    DarAvod::RegisterGridBitmaps();
    // The ids run from 8000 to 8012 inclusive, and the check after the loop shows that the one
    // just below is not taken. Each loaded handle is destroyed before the next is asked for.
    for (int id = 8000; id <= 8012; ++id) {
        HCURSOR h = LoadCursor(HInstance, id);
        ASSERT_NE(h, nullptr) << id;
        int w = 0, hgt = 0;
        EXPECT_TRUE(GetIconHandleSize(h, w, hgt));
        EXPECT_EQ(w, 32) << id;
        const TPoint hot = GetIconHotSpot(h);
        EXPECT_TRUE(hot.X >= 0 && hot.X < 32 && hot.Y >= 0 && hot.Y < 32) << id;
        DestroyIcon(h);
    }
    EXPECT_EQ(LoadCursor(HInstance, 7999), nullptr);
}

TEST_F(MouseGrid, HeaderDragsSelectWholeColumnsAndRows) {
    g.MouseActions()->SetColSelect(true);
    g.MouseActions()->SetRowSelect(true);
    struct Case {
        const char* what;
        TGridCoord from, to;
        TGridRect selection;
    };
    // A rectangle reads left, top, right, bottom. Dragging over headers 2 to 4 selects columns 2
    // to 4 from row 1, below the fixed row, to row 7, the last of 8. A drag the other way gives
    // the same ordered rectangle.
    const Case cases[] = {
        {"columns to the right", {2, 0}, {4, 0}, {2, 1, 4, 7}},
        {"columns to the left", {4, 0}, {2, 0}, {2, 1, 4, 7}},
        {"rows down", {0, 2}, {0, 5}, {1, 2, 5, 5}},
        {"rows up", {0, 5}, {0, 3}, {1, 3, 5, 5}},
        {"one column", {3, 0}, {3, 0}, {3, 1, 3, 7}},
    };
    for (const Case& k : cases) {
        Drag(Middle(k.from.X, k.from.Y), Middle(k.to.X, k.to.Y));
        EXPECT_EQ(g.Selection(), k.selection) << k.what;
        // The anchor is the header where the drag began; -1 means that no header drag is going on,
        // so the release must have cleared it.
        EXPECT_EQ(g.HeaderSelectAnchor(), -1) << k.what;
    }
}

TEST_F(MouseGrid, ADragStartsPastThreePixels) {
    g.DragDropSettings()->SetOleDropSource(true);
    TScriptedDragDrop script;  // cancels every drag it is given
    // The service is shared beyond this test and script is a local, so the previous one is kept
    // here and put back at the end.
    IDragDropService* const previous = SetDragDropService(&script);
    struct Case {
        int dx, dy;
        bool starts;
    };
    // Each axis is measured by itself: {2, 3} is about 3.6 pixels away in a straight line but
    // starts nothing, while {-4, 2} starts on its horizontal part alone.
    const Case cases[] = {{3, 0, false}, {0, -3, false}, {4, 0, true}, {0, 4, true}, {-4, 2, true}, {2, 3, false}};
    for (const Case& k : cases) {
        // The press at 2,2 has to land inside a selection to leave a drag pending. It is set again
        // for each case because a release without a drag shrinks the selection to the clicked
        // cell.
        g.SetSelection(TGridRect{1, 1, 3, 3});
        int asked = 0;
        AnsiString text;
        // The handler holds references to asked and text, which live for one round only, so it is
        // removed before the round ends.
        g.OnOleDrag = [&](TObject*, int, int, const AnsiString& t, bool&) {
            ++asked;
            text = t;
        };
        const TPoint p = Middle(2, 2);
        Move(p);
        Down(p);
        ASSERT_TRUE(g.DragPending());
        Move({p.X + k.dx, p.Y + k.dy}, MK_LBUTTON);
        EXPECT_EQ(asked, k.starts ? 1 : 0) << k.dx << "," << k.dy;
        EXPECT_EQ(script.Calls, k.starts ? 1 : 0) << k.dx << "," << k.dy;
        // The script outlives the round, unlike asked, so its count is reset by hand.
        script.Calls = 0;
        EXPECT_EQ(g.DragPending(), !k.starts) << k.dx << "," << k.dy;
        // The dragged text is that of the pressed cell, not of the whole 3 by 3 selection.
        if (k.starts) EXPECT_EQ(text, Label(2, 2));
        Up({p.X + k.dx, p.Y + k.dy});
        g.OnOleDrag = nullptr;
    }
    SetDragDropService(previous);
}

TEST_F(MouseGrid, APendingDragReleasedInPlaceSelectsTheCell) {
    g.DragDropSettings()->SetOleDropSource(true);
    g.SetSelection(TGridRect{1, 1, 3, 3});
    const TPoint p = Middle(2, 2);
    // A press inside the selection may still turn into a drag, so the choice of the single cell
    // waits for the release. No move comes between the two, and the drag never starts.
    Down(p);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 3, 3}));  // the press selects nothing
    Up(p);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 2, 2, 2}));
}

TEST_F(MouseGrid, AnchorsRaiseEnterOnceAndExitWithAnEmptyAnchor) {
    // The wide column leaves blank space to the right of the link, which the move past the text
    // needs.
    g.SetColWidths(1, 200);
    g.SetCellEx(1, 2, "<a href=\"one\">first link text</a>");
    std::vector<std::string> events;
    // The event passes the row before the column, the reverse of SetCellEx; the string puts the
    // column first again, hence "enter 1,2".
    g.OnAnchorEnter = [&](TObject*, int r, int c, const AnsiString& a) {
        events.push_back("enter " + std::to_string(c) + "," + std::to_string(r) + " " + a.c_str());
    };
    g.OnAnchorExit = [&](TObject*, int, int, const AnsiString& a) { events.push_back("exit '" + std::string(a.c_str()) + "'"); };
    const TRect r = g.CellRect(1, 2);
    // The text is drawn from the grid's XY offset, so the pointer is placed a few pixels below
    // that to meet the first line.
    const int y = r.Top + g.XYOffset().Y + 6;
    Move({r.Left + 8, y});
    Move({r.Left + 14, y});  // the same anchor
    EXPECT_EQ(g.LastAnchor(), "ONE");  // anchors read upper-cased
    EXPECT_EQ(g.Cursor(), g.AnchorCursor());
    Move({r.Right - 3, r.Bottom - 2});  // past the text
    Move(Middle(3, 4));
    // Two events for four moves: the second move on the same anchor raises nothing, and neither
    // does going on to another cell once the anchor has been left.
    EXPECT_EQ(events, (std::vector<std::string>{"enter 1,2 ONE", "exit ''"}));
    EXPECT_EQ(g.Cursor(), g.NormalCursor());
}

TEST_F(MouseGrid, ColumnMovesShiftTheSortColumnsAndTheCurrentColumn) {
    ZIzeDavudaVeda h(nullptr);
    h.SetColCount(8);
    h.SetRowCount(3);
    // The shift rule on the sort column: what it was and what it becomes.
    struct Case {
        int from, to, before, after;
    };
    // For a move from 2 to 5 the moved column becomes 5, and those from 3 to 5 step down by one,
    // so 5 becomes 4. For 5 to 2 those from 2 to 4 step up by one, so 4 becomes 5. Columns outside
    // the span, such as 1 and 6, keep their index.
    const Case cases[] = {{2, 5, 5, 4}, {2, 5, 4, 3}, {2, 5, 2, 5}, {2, 5, 6, 6}, {2, 5, 1, 1},
                          {5, 2, 5, 2}, {5, 2, 2, 3}, {5, 2, 4, 5}, {5, 2, 6, 6}};
    for (const Case& k : cases) {
        h.SortSettings()->SetColumn(k.before);
        h.MoveColumn(k.from, k.to);
        EXPECT_EQ(h.SortSettings()->Column(), k.after) << k.from << "->" << k.to << " from " << k.before;
    }
    // The sorted-on columns keep their directions (the entry's high bits).
    h.SortIndexes()->Clear();
    h.SortIndexes()->AddIndex(5, true);
    h.SortIndexes()->AddIndex(3, false);
    // The current column is the one being moved, so it goes along to 5, while the sorted columns 5
    // and 3 shift to 4 and 2.
    h.SetCol(2);
    h.MoveColumn(2, 5);
    EXPECT_EQ(h.SortIndexes()->GetSortColumns(0), 4);
    EXPECT_EQ(h.SortIndexes()->GetSortColumns(1), 2);
    EXPECT_TRUE(h.SortIndexes()->GetSortDirections(0));
    EXPECT_FALSE(h.SortIndexes()->GetSortDirections(1));
    EXPECT_EQ(h.Col(), 5);
}

TEST_F(MouseGrid, MovesPastTheVisibilityTablesLeaveThemAlone) {
    ZIzeDavudaVeda h(nullptr);
    h.SetColCount(600);
    h.SetRowCount(2);
    h.HideColumn(300);
    // Each cell holds its own column number, so the text found after a move tells which column
    // arrived there.
    for (int c = 0; c < 600; ++c) h.SetCellEx(c, 1, IntToStr(c));
    // Display 550 is real 551: the move goes past the 512-entry tables.
    h.MoveColumn(550, 100);
    EXPECT_TRUE(h.IsHiddenColumn(300));
    // The check runs on to 519, past the end of the tables, and leaves out 300, the one column
    // that is hidden.
    for (int c = 0; c < 520; ++c)
        if (c != 300) ASSERT_FALSE(h.IsHiddenColumn(c)) << c;
    EXPECT_EQ(h.GetCellEx(100, 1), "551");
    // Inside the tables the hidden column moves with its neighbours as before.
    h.MoveColumn(100, 400);
    // Taking column 100 out to beyond 300 moves the columns between one place down, and the hidden
    // mark goes from 300 to 299 with its column.
    EXPECT_TRUE(h.IsHiddenColumn(299));
}

class MoveGrid : public MouseGrid {
public:
    void TestBody() override {}
    // Sorting is shown as well as moving allowed, so that the same header could answer a release
    // with a sort; the move tests rely on that.
    MoveGrid() {
        g.SortSettings()->SetShow(true);
        g.SetOptions(g.Options() + TGridOptions{goColMoving, goRowMoving});
    }
};

TEST_F(MoveGrid, DraggingAHeaderMovesItsColumnOrRow) {
    struct Case {
        const char* what;
        bool enhanced;
        TGridCoord from, to;
        bool columns;
    };
    const Case cases[] = {
        {"column, enhanced", true, {1, 0}, {4, 0}, true},
        {"column back, enhanced", true, {4, 0}, {2, 0}, true},
        {"row, enhanced", true, {0, 2}, {0, 6}, false},
        {"column, standard", false, {2, 0}, {5, 0}, true},
        {"row, standard", false, {0, 6}, {0, 1}, false},
    };
    for (const Case& k : cases) {
        // A move leaves the cells in a new order, so each case starts from a fresh grid in which
        // Label still tells where every cell began.
        MoveGrid fresh;
        ZIzeDavudaVeda& h = fresh.g;
        h.SetEnhRowColMove(k.enhanced);
        int sorts = 0;
        h.OnClickSort = [&](TObject*, int) { ++sorts; };
        fresh.Drag(fresh.Middle(k.from.X, k.from.Y), fresh.Middle(k.to.X, k.to.Y));
        if (k.columns) {
            // Any row below the header would do: the label that began in the source column must
            // now stand in the target column.
            EXPECT_EQ(h.GetCellEx(k.to.X, 3), Label(k.from.X, 3)) << k.what;
        } else {
            EXPECT_EQ(h.GetCellEx(2, k.to.Y), Label(2, k.from.Y)) << k.what;
        }
        EXPECT_EQ(sorts, 0) << k.what << ": the release that ends a move does not sort";
        EXPECT_FALSE(h.MoveButton()->Visible()) << k.what;
        EXPECT_EQ(Screen->Cursor(), crDefault) << k.what;
    }
}

TEST_F(MoveGrid, AnEnhancedMoveShowsTheCaptionAndArrows) {
    const TPoint from = Middle(1, 0), to = Middle(4, 0);
    Move(from);
    Down(from);
    Move(to, MK_LBUTTON);
    // One move with the button held is enough to bring up the button, which copies the header's
    // text and width.
    EXPECT_TRUE(g.MoveButton()->Visible());
    EXPECT_EQ(g.MoveButton()->Caption(), Label(1, 0));
    EXPECT_EQ(g.MoveButton()->Width(), g.ColWidths(1));
    EXPECT_EQ(Screen->Cursor(), crDrag);
    // The arrows follow one move behind, on the target's edge away from the moved column.
    Move({to.X + 1, to.Y}, MK_LBUTTON);
    ASSERT_TRUE(g.MoveArrow(0)->Visible());
    // Column 1 is dragged to the right, so the edge away from it is the right one of column 4. The
    // arrows are placed in screen coordinates, hence the conversion from the grid's client area.
    const TPoint edge = g.ClientToScreen({g.CellRect(4, 0).Right - 5, g.CellRect(4, 0).Bottom});
    EXPECT_EQ(g.MoveArrow(0)->Left(), edge.X);
    EXPECT_EQ(g.MoveArrow(0)->Top(), edge.Y);
    // A right release shows no context menu during the move.
    EXPECT_EQ(g.Perform(WM_RBUTTONUP, 0, MakeLParam(to.X, to.Y)), 0);
    Up(to);
    EXPECT_FALSE(g.MoveArrow(0)->Visible());
    EXPECT_EQ(g.GetCellEx(4, 2), Label(1, 2));
}

TEST_F(MoveGrid, ARefusedMoveMovesNothing) {
    // The handler answers through the allow reference. With false, the source and the target
    // column both keep their cells after the full drag.
    g.OnColumnMove = [](TObject*, int, bool& allow) { allow = false; };
    Drag(Middle(1, 0), Middle(4, 0));
    EXPECT_EQ(g.GetCellEx(1, 2), Label(1, 2));
    EXPECT_EQ(g.GetCellEx(4, 2), Label(4, 2));
}

TEST_F(MouseGrid, SizingHintsShowTheSizeAsItWillBe) {
    g.SetHintShowSizing(true);
    g.SetOptions(g.Options() + TGridOptions{goColSizing, goRowSizing});
    const TRect h1 = g.CellRect(1, 0);
    const TPoint border{h1.Right, (h1.Top + h1.Bottom) / 2};
    Move(border);
    Down(border);
    Move({border.X + 20, border.Y}, MK_LBUTTON);
    ASSERT_TRUE(g.SizingHintShown());
    // The expected number is read from the grid while the button is still down, so the hint and
    // the width must agree during the drag and not just after it.
    EXPECT_EQ(g.SizingHintWindow()->Text(), "cw=<b>" + IntToStr(g.ColWidths(1)) + "</b>");
    Up({border.X + 20, border.Y});
    EXPECT_FALSE(g.SizingHintShown());

    const TRect r2 = g.CellRect(0, 2);
    const TPoint rowBorder{(r2.Left + r2.Right) / 2, r2.Bottom};
    Move(rowBorder);
    Down(rowBorder);
    Move({rowBorder.X, rowBorder.Y + 7}, MK_LBUTTON);
    ASSERT_TRUE(g.SizingHintShown());
    EXPECT_EQ(g.SizingHintWindow()->Text(), "rh=<b>" + IntToStr(g.RowHeights(2)) + "</b>");
    Up({rowBorder.X, rowBorder.Y + 7});
}

TEST_F(MouseGrid, FixedColumnsAndRowsSizeWithTheGridsOwnLine) {
    g.SetHintShowSizing(true);
    g.MouseActions()->SetSizeFixedCol(true);
    g.MouseActions()->SetSizeFixedRow(true);
    // The starting sizes are kept because every case changes one of them; both are put back at the
    // top of the loop so that the cases do not build on each other.
    const int w0 = g.ColWidths(0), h0 = g.RowHeights(0);
    struct Case {
        const char* what;
        bool column;
        int to;        // x (y) of the release
        int expected;  // width (height) afterwards
    };
    // Sizes stop at 0: letting go at -25 gives a column of width 0, not a negative one.
    const Case cases[] = {
        {"wider", true, w0 + 30, w0 + 30},
        {"narrower", true, 10, 10},
        {"released left of the grid", true, -25, 0},
        {"taller row", false, h0 + 9, h0 + 9},
        {"released above the grid", false, -8, 0},
    };
    for (const Case& k : cases) {
        g.SetColWidths(0, w0);
        g.SetRowHeights(0, h0);
        // The fixed column begins at client x 0, so its right border lies at its own width; the
        // fixed row's lower border likewise lies at its height.
        const TPoint edge = k.column ? TPoint{w0, Middle(0, 3).Y} : TPoint{Middle(3, 0).X, h0};
        Move(edge);
        ASSERT_TRUE(k.column ? g.InFixedColSizeZone() : g.InFixedRowSizeZone()) << k.what;
        // The cursor is chosen before a move is handled, so a second move on the same spot is
        // needed to see the one for this zone.
        Move(edge);
        EXPECT_EQ(CursorShape(), k.column ? crHSplit : crVSplit) << k.what;
        Down(edge);
        // This is the index of the line being sized, and 0 is a real one here; -1 stands for none,
        // as after the release.
        EXPECT_EQ(k.column ? g.FixedSizingCol() : g.FixedSizingRow(), 0) << k.what;
        const TPoint to = k.column ? TPoint{k.to, edge.Y} : TPoint{edge.X, k.to};
        Move(to, MK_LBUTTON);
        // The hint carries the pointer position k.to, not k.expected: at -25 it reads -25 although
        // the width ends at 0.
        EXPECT_EQ(g.SizingHintWindow()->Text(), AnsiString(k.column ? "cw=<b>" : "rh=<b>") + IntToStr(k.to) + "</b>")
            << k.what;
        Up(to);
        EXPECT_EQ(k.column ? g.ColWidths(0) : g.RowHeights(0), k.expected) << k.what;
        EXPECT_EQ(g.FixedSizingCol(), -1);
    }
}

TEST_F(MouseGrid, ASizingLetGoOutsideTheGridIsUndone) {
    g.SetOptions(g.Options() + TGridOptions{goColSizing});
    const int before = g.ColWidths(1);
    const TRect h1 = g.CellRect(1, 0);
    const TPoint border{h1.Right, (h1.Top + h1.Bottom) / 2};
    Move(border);
    Down(border);
    // Still inside the grid, 10 pixels from its right edge, so the column visibly grows before the
    // pointer leaves.
    Move({g.Width() - 10, border.Y}, MK_LBUTTON);
    EXPECT_GT(g.ColWidths(1), before);  // sized as the pointer goes
    Move({g.Width() + 30, border.Y}, MK_LBUTTON);
    Up({g.Width() + 30, border.Y});
    // Where the button is released decides: 30 pixels beyond the edge brings back the width from
    // before the press, although the column had already been resized.
    EXPECT_EQ(g.ColWidths(1), before);
    // Let go inside, the new width stays.
    Move(border);
    Down(border);
    Move({border.X + 15, border.Y}, MK_LBUTTON);
    Up({border.X + 15, border.Y});
    // The press was exactly on the border, so the pointer's 15 pixels are added to the width one
    // for one.
    EXPECT_EQ(g.ColWidths(1), before + 15);
}

TEST_F(MouseGrid, DisjunctCellsAreToggledWithCtrl) {
    g.MouseActions()->SetDisjunctCellSelect(true);
    // The keys go with both the press and the release, as they would when Ctrl is held through the
    // click; the move before them carries none.
    auto click = [&](int c, int r, WPARAM keys) {
        Move(Middle(c, r));
        Down(Middle(c, r), keys);
        Up(Middle(c, r), keys);
    };
    click(2, 2, 0);
    click(3, 4, MK_CONTROL);
    click(1, 5, MK_CONTROL);
    // The plain click on 2,2 counts as the first selected cell, and the two Ctrl clicks add to it.
    EXPECT_EQ(g.SelectedCellsCount(), 3);
    click(3, 4, MK_CONTROL);  // selected: taken out
    EXPECT_EQ(g.SelectedCellsCount(), 2);
    EXPECT_FALSE(g.IsSelectedCell(3, 4));
    click(4, 3, 0);  // without Ctrl only the clicked cell stays
    EXPECT_EQ(g.SelectedCellsCount(), 1);
    EXPECT_TRUE(g.IsSelectedCell(4, 3));
    // The application may refuse a cell.
    g.OnSelectCell = [](TObject*, int c, int, bool& allow) { allow = c != 2; };
    // Column 2 is the one the handler refuses, so even a Ctrl click leaves 2,5 unselected.
    click(2, 5, MK_CONTROL);
    EXPECT_FALSE(g.IsSelectedCell(2, 5));
}

}  // namespace
