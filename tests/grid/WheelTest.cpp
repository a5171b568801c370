// The wheel (moving, scrolling, zooming), middle-button panning fired by WM_TIMER, the upkeep
// after scrolls and scroll-range changes, cancelled moves, Tab walking and the clipboard keys.
#include "GridTestUtil.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/SystemInfo.h"

namespace {

::testing::Environment* const gui = ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

// Bits, so that a case can hold both keys with ShiftKey | CtrlKey.
enum Held : unsigned { None = 0, ShiftKey = 1, CtrlKey = 2 };

// Replaces the whole keyboard state of the thread: a key not named in held counts as released, so
// HoldKeys(None) lets go of everything. The high bit, 0x80, marks a key as down.
void HoldKeys(unsigned held) {
    unsigned char state[256] = {};
    if (held & ShiftKey) state[VK_SHIFT] = 0x80;
    if (held & CtrlKey) state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
}

// Makes FGridState public, so a test can put the grid in the middle of a move without acting out a
// drag.
class TestGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    using ZIzeDavudaVeda::FGridState;
};

// Each test starts with a shown form and a labelled grid of 30 rows, so row 0 is the header and
// row 29 the last. The form owns the grid, which goes away with it.
class Wheel : public ::testing::Test {
protected:
    void SetUp() override { Make(); }
    // The keyboard state and the wheel setting outlive the form, so they are put back for the
    // tests that follow; the last call handles messages still waiting in the queue.
    void TearDown() override {
        delete form;
        HoldKeys(None);
        SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
        Application->ProcessMessages();
    }
    // May be called again inside a test to start a case afresh. It deletes the earlier form, so
    // pointers to the old grid or its children must not be used afterwards.
    void Make(int rows = 30) {
        delete form;
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 500, 400);
        g = new TestGrid(form);
        g->SetParent(form);
        g->SetBounds(0, 0, 400, 230);  // ten rows of 21 pixels and the header show
        g->SetColCount(6);
        g->SetRowCount(rows);
        gridtest::FillLabels(*g);
        form->Show();
        Application->ProcessMessages();
    }
    // One notch, towards the user (down) or away; the point in screen coordinates.
    LRESULT Notch(bool down, Word keys = 0) {
        const TPoint p = g->ClientToScreen({50, 50});
        // The high word carries the signed distance and the low word the keys. Going through
        // Smallint and Word turns -120 into 0xFF88 and keeps its sign bits out of the rest of the
        // parameter.
        const WPARAM wp = WPARAM(keys) | (WPARAM(Word(Smallint(down ? -WHEEL_DELTA : WHEEL_DELTA))) << 16);
        return g->Perform(WM_MOUSEWHEEL, wp, MakeLParam(p.X, p.Y));
    }
    TForm* form = nullptr;
    TestGrid* g = nullptr;
};

TEST_F(Wheel, CtrlZoomsWithinTenSteps) {
    const int w = g->ColWidths(1), h = g->RowHeights(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Notch(true, MK_CONTROL), 1);
    // Each notch adds the three wheel lines to the step, 3 x 3 = 9, and every column and row grows
    // by that many pixels.
    EXPECT_EQ(g->ZoomStep(), 9);
    EXPECT_EQ(g->ColWidths(1), w + 9);
    EXPECT_EQ(g->RowHeights(1), h + 9);
    EXPECT_EQ(g->Row(), 1);  // zooming moves nothing
    // 9 + 3 is past the limit of ten, so the notch is dropped whole and the step is not cut to 10.
    Notch(true, MK_CONTROL);  // would reach 12
    EXPECT_EQ(g->ZoomStep(), 9);
    EXPECT_EQ(g->ColWidths(1), w + 9);
    // The message below carries no MK_CONTROL, so the zoom can come from the keyboard state alone;
    // one notch away takes the step from 9 to 6.
    HoldKeys(CtrlKey);  // Ctrl held as the keyboard says
    Notch(false);
    EXPECT_EQ(g->ZoomStep(), 6);
    HoldKeys(None);
    // Without zooming a Ctrl notch counts as a plain one: the step stays at 6 and the selection
    // goes from row 1 to 1 + 3 = 4.
    g->SetIntelliZoom(false);
    Notch(true, MK_CONTROL);
    EXPECT_EQ(g->ZoomStep(), 6);
    EXPECT_EQ(g->Row(), 4);
}

TEST_F(Wheel, MovesTheSelectionByTheWheelLines) {
    struct Case {
        const char* what;
        // An increment of 0 leaves the distance to the system's lines; any other value replaces
        // it, so 2 beats 5 and row 1 goes to 3. Footers are bottom rows the selection may not
        // enter: with two of them, rows 28 and 29, a move from 26 to 29 stops at 27.
        int lines, increment, footers, from;
        bool down;
        int to;
    } cases[] = {
        {"down three", 3, 0, 0, 1, true, 4},
        {"up from the first row stays", 3, 0, 0, 1, false, 1},
        {"up by three", 3, 0, 0, 10, false, 7},
        {"up stops at the first row", 3, 0, 0, 2, false, 1},
        {"down stops above the footers", 3, 0, 2, 26, true, 27},
        {"system setting of five", 5, 0, 0, 1, true, 6},
        {"increment wins", 5, 2, 0, 1, true, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SystemParametersInfo(SPI_SETWHEELSCROLLLINES, unsigned(k.lines), nullptr, 0);
        // The grid is made after the system setting changes, so it has the case's value from the
        // start.
        Make();
        EXPECT_EQ(g->WheelLines(), k.lines);
        g->MouseActions()->SetWheelIncrement(k.increment);
        g->SetFixedFooters(k.footers);
        g->SetRow(k.from);
        int changed = 0;
        // Attached after SetRow, so that placing the start row is not counted.
        g->OnSelectionChanged = [&](TObject*, int, int, int, int) { ++changed; };
        EXPECT_EQ(Notch(k.down), 1);
        EXPECT_EQ(g->Row(), k.to);
        // A jump over several rows reports one change, and a notch that leaves the row where it
        // was reports none.
        EXPECT_EQ(changed, k.to != k.from ? 1 : 0);
    }
}

TEST_F(Wheel, ScrollModeMovesTheTopRowOnly) {
    g->MouseActions()->SetWheelAction(waScroll);
    Notch(false);  // away from the user at the top: nothing
    EXPECT_EQ(g->TopRow(), 1);
    Notch(true);
    EXPECT_EQ(g->TopRow(), 4);
    EXPECT_EQ(g->Row(), 1);
    Notch(false);
    EXPECT_EQ(g->TopRow(), 1);
    g->SetTopRow(2);
    Notch(false);  // fewer rows above than lines: nothing
    EXPECT_EQ(g->TopRow(), 2);
    // The highest top row that still fills the window: with ten of the 30 rows showing it is 20,
    // and rows 20 to 29 are in view.
    g->SetTopRow(g->RowCount() - g->VisibleRowCount());
    const int last = g->TopRow();
    Notch(true);  // the last rows show already
    EXPECT_EQ(g->TopRow(), last);
}

TEST_F(Wheel, OneFixedRowAndNoWheel) {
    // Allows the count to fall to 1, which leaves the fixed row alone and no row for the wheel to
    // select. The notch still returns 1, as handled.
    g->SetFixedRowAlways(true);
    g->SetRowCount(1);
    EXPECT_EQ(Notch(true), 1);  // dropped
    EXPECT_EQ(g->RowCount(), 1);
    Make();
    g->SetEnableWheel(false);
    Notch(true);  // the platform grid's own wheel: one row
    EXPECT_EQ(g->Row(), 2);
}

// ---- Panning -----------------------------------------------------------------------------------

TEST_F(Wheel, PanningStepsOnTimerMessages) {
    // Every case starts at cell (2,5) and names the cell and cursor after one timer message. A
    // step is one cell per direction the mode allows, so ipVertical ignores dx = 40, and an offset
    // of 3 is too small to move anything.
    struct Case {
        TIntelliPan mode;
        int dx, dy;  // pointer offset from the press
        int col, row;
        TCursor cursor;
    } cases[] = {
        {ipVertical, 0, 40, 2, 6, 8001},    {ipVertical, 40, 40, 2, 6, 8001},
        {ipVertical, 3, -3, 2, 5, 8000},    {ipVertical, 0, -40, 2, 4, 8004},
        {ipHorizontal, 40, 40, 3, 5, 8003}, {ipHorizontal, -40, 0, 1, 5, 8002},
        {ipBoth, 40, 40, 3, 6, 8007},       {ipBoth, -40, -40, 1, 4, 8006},
        {ipBoth, 40, -40, 3, 4, 8005},      {ipBoth, -40, 40, 1, 6, 8008},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.mode) << " " << k.dx << "," << k.dy);
        Make();
        g->SetIntelliPan(k.mode);
        g->FocusCell(2, 5, true);
        g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(100, 100));
        ASSERT_TRUE(g->Panning());
        EXPECT_EQ(g->PanOrigin(), (TPoint{100, 100}));
        // The press carries client coordinates, but the timer message carries none and the grid
        // looks at the real pointer, so that is moved to the matching screen point.
        const TPoint p = g->ClientToScreen({100 + k.dx, 100 + k.dy});
        SetCursorPos(p.X, p.Y);
        // The timer message is sent directly, so the test need not wait; 999 is the timer id that
        // makes a panning grid step.
        g->Perform(WM_TIMER, 999, 0);
        EXPECT_EQ(g->Col(), k.col);
        EXPECT_EQ(g->Row(), k.row);
        EXPECT_EQ(g->PanCursor(), k.cursor);
        // A key press ends panning. Shift alone moves no cell, so a changed row below could only
        // come from the timer.
        g->Perform(WM_KEYDOWN, VK_SHIFT, 0);
        EXPECT_FALSE(g->Panning());
        g->Perform(WM_TIMER, 999, 0);  // no longer panning: nothing moves
        EXPECT_EQ(g->Row(), k.row);
    }
    Make();
    g->SetIntelliPan(ipNone);
    g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(100, 100));
    EXPECT_FALSE(g->Panning());
    // A second middle press ends panning, as does any other button.
    g->SetIntelliPan(ipVertical);
    g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(100, 100));
    EXPECT_TRUE(g->Panning());
    g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(100, 100));
    EXPECT_FALSE(g->Panning());
    g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(100, 100));
    g->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(100, 100));
    EXPECT_FALSE(g->Panning());
    // Panning stops at the last row above the footers.
    g->SetFixedFooters(1);
    g->FocusCell(1, 28, true);
    g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(100, 100));
    const TPoint p = g->ClientToScreen({100, 200});
    SetCursorPos(p.X, p.Y);
    g->Perform(WM_TIMER, 999, 0);
    g->Perform(WM_TIMER, 999, 0);
    EXPECT_EQ(g->Row(), 28);
}

TEST_F(Wheel, PanningShowsItsMarkerAtTheOrigin) {
    // Paints the grid as it stands into a new bitmap, so pictures from before, during and after
    // panning can be compared.
    auto picture = [&] {
        auto bmp = std::make_unique<TBitmap>(g->Width(), g->Height(), pf24bit);
        g->PaintTo(bmp->Canvas(), 0, 0);
        return bmp;
    };
    // The picture holds the border too: client points sit one border in.
    const int edge = g->ClientOrigin().X - form->ClientToScreen(TPoint{g->Left(), 0}).X;
    // Takes a client point, adds the border and judges by the red part alone, with anything below
    // 100 counting as dark.
    auto dark = [&](TBitmap& b, int x, int y) {
        return GetRValue(ColorToRGB(b.Canvas()->Pixels(x + edge, y + edge))) < 100;
    };
    const int ox = 150, oy = 90;
    // Taken before the first press, as the reference for the pictures after panning.
    const auto before = picture();
    struct Case {
        TIntelliPan mode;
        bool across, upDown;
    };
    for (const Case& k : {Case{ipBoth, true, true}, Case{ipHorizontal, true, false}, Case{ipVertical, false, true}}) {
        g->SetIntelliPan(k.mode);
        g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(ox, oy));
        ASSERT_TRUE(g->Panning());
        const auto on = picture();
        EXPECT_TRUE(dark(*on, ox + 16, oy + 16)) << k.mode;  // the centre dot
        EXPECT_EQ(ColorToRGB(on->Canvas()->Pixels(ox + edge + 1, oy + edge + 1)), ColorToRGB(clWhite))
            << k.mode;  // the key colour shows white
        // The marker's top left corner lies at the press and its centre 16 pixels in. The point
        // left of the centre is dark only in modes that pan across, the point above it only in
        // modes that pan up and down.
        EXPECT_EQ(dark(*on, ox + 7, oy + 16), k.across) << k.mode;
        EXPECT_EQ(dark(*on, ox + 16, oy + 7), k.upDown) << k.mode;
        // The second press ends panning, after which the points the marker covered must look as
        // they did before it.
        g->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(ox, oy));
        ASSERT_FALSE(g->Panning());
        const auto off = picture();
        for (const TPoint p : {TPoint{ox + 16, oy + 16}, TPoint{ox + 1, oy + 1}, TPoint{ox + 7, oy + 16}})
            EXPECT_EQ(off->Canvas()->Pixels(p.X + edge, p.Y + edge), before->Canvas()->Pixels(p.X + edge, p.Y + edge))
                << k.mode;
    }
}

// ---- Upkeep -------------------------------------------------------------------------------------

TEST_F(Wheel, CellControlsFollowScrolling) {
    auto* box = new TPanel(g);
    g->SetCellControls(2, 3, box);
    // Row 3 is now above the visible rows, so its control has to hide; scrolling back must show it
    // again at the cell's corner.
    g->SetTopRow(10);
    EXPECT_FALSE(box->Visible());
    g->SetTopRow(1);
    EXPECT_TRUE(box->Visible());
    const TRect cell = g->CellRect(2, 3);
    EXPECT_EQ(box->Left(), cell.Left);
    EXPECT_EQ(box->Top(), cell.Top);
}

TEST_F(Wheel, ProportionalBarsFollowRowCountChanges) {
    // Switched on before the count changes, so the change itself has to bring the proportional
    // scale back.
    g->SetScrollProportional(true);
    g->SetRowCount(200);
    SCROLLINFO si;
    // The mask has to be set before the call, since it names the fields to be filled in; nMax is
    // read below.
    si.fMask = SIF_ALL;
    g->GetScrollInfo(SB_VERT, si);
    // the bar's own 128-step scale, not the row range the platform grid set
    EXPECT_LT(si.nMax, 198);
    EXPECT_GE(si.nMax, 127);
}

TEST_F(Wheel, LosingTheMouseCancelsAMove) {
    g->SetEnhRowColMove(true);
    g->FGridState = gsRowMoving;
    Screen->SetCursor(crDrag);
    g->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(g->FGridState, gsNormal);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // Another control taking the mouse sends it.
    g->FGridState = gsColMoving;
    Screen->SetCursor(crDrag);
    // The grid must hold the mouse first, or the panel would have nothing to take from it.
    g->SetMouseCapture(true);
    auto* other = new TPanel(form);
    other->SetParent(form);
    other->SetMouseCapture(true);
    EXPECT_EQ(g->FGridState, gsNormal);
    other->SetMouseCapture(false);
    // Screen is shared by all tests, so the drag cursor must not stay behind.
    Screen->SetCursor(crDefault);
}

// ---- Tab -------------------------------------------------------------------------------------------

TEST_F(Wheel, TabWalksTheEditableCells) {
    struct Case {
        const char* what;
        TAdvanceDirection dir;
        bool backward;
        // Start cell and the cell expected after one Tab. Columns 1 to 5 and rows 1 to 29 can be
        // reached; walking past either end goes on at the other, so (5,29) leads to (1,1) and
        // back.
        int col, row, toCol, toRow;
    } cases[] = {
        {"next cell", adLeftRight, false, 2, 3, 3, 3},
        {"row end wraps", adLeftRight, false, 5, 3, 1, 4},
        {"read-only cell skipped", adLeftRight, false, 3, 6, 5, 6},
        {"last cell to the first row", adLeftRight, false, 5, 29, 1, 1},
        {"back one cell", adLeftRight, true, 3, 3, 2, 3},
        {"back from the row start", adLeftRight, true, 1, 3, 5, 2},
        {"back from the first cell", adLeftRight, true, 1, 1, 5, 29},
        {"down", adTopBottom, false, 2, 3, 2, 4},
        {"column end to the next column", adTopBottom, false, 2, 29, 3, 1},
        {"up", adTopBottom, true, 2, 3, 2, 2},
        {"column top to the previous column", adTopBottom, true, 2, 1, 1, 29},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make();
        g->SetOptions(g->Options() + TGridOptions{goEditing, goTabs});
        // This event passes the row before the column. It refuses only column 4 in row 6, so Tab
        // from (3,6) has to land on (5,6).
        g->OnCanEditCell = [](TObject*, int r, int c, bool& can) { can = !(r == 6 && c == 4); };
        g->Navigation()->SetTabAdvanceDirection(k.dir);
        g->FocusCell(k.col, k.row, true);
        // Shift is not part of the key message, so it is set in the keyboard state and released
        // straight after the Tab.
        HoldKeys(k.backward ? ShiftKey : None);
        g->Perform(WM_KEYDOWN, VK_TAB, 0);
        HoldKeys(None);
        EXPECT_EQ(g->Col(), k.toCol);
        EXPECT_EQ(g->Row(), k.toRow);
    }
    // An application that takes the Tab keeps the cell.
    Make();
    g->SetOptions(g->Options() + TGridOptions{goEditing, goTabs});
    g->OnKeyDown = [](TObject*, Word& k, TShiftState) { k = 0; };
    g->FocusCell(2, 3, true);
    g->Perform(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(g->Col(), 2);
}

// ---- Clipboard keys ----------------------------------------------------------------------------

TEST_F(Wheel, ClipboardShortcuts) {
    // Stands in for the system clipboard, so the test neither depends on what the user has copied
    // nor overwrites it.
    TMemoryClipboardService memory;
    IClipboardService* previous = SetClipboardService(&memory);
    struct Case {
        const char* what;
        Word key;
        unsigned held;
        // The answer the event handler gives. On a refusal the event has still fired, but the cell
        // and the clipboard keep what they held.
        bool allow;
        const char* clipboard;  // after the key
        const char* cell;       // cell (1, 2) after the key
        const char* event;
    } cases[] = {
        {"Ctrl+C", 'C', CtrlKey, true, "1:2", "1:2", "copy"},
        {"Ctrl+Insert", VK_INSERT, CtrlKey, true, "1:2", "1:2", "copy"},
        {"Ctrl+Shift+Insert copies", VK_INSERT, CtrlKey | ShiftKey, true, "1:2", "1:2", "copy"},
        {"Ctrl+X", 'X', CtrlKey, true, "1:2", "", "cut"},
        {"Shift+Delete", VK_DELETE, ShiftKey, true, "1:2", "", "cut"},
        {"Ctrl+V", 'V', CtrlKey, true, "pasted", "pasted", "paste"},
        {"Shift+Insert", VK_INSERT, ShiftKey, true, "pasted", "pasted", "paste"},
        {"copy refused", 'C', CtrlKey, false, "pasted", "1:2", "copy"},
        {"paste refused", 'V', CtrlKey, false, "pasted", "1:2", "paste"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make();
        g->SetOptions(g->Options() + TGridOptions{goEditing});
        g->Navigation()->SetAllowClipboardShortCuts(true);
        // The handlers append to this text, so a second event for one key, such as copy after cut,
        // fails the comparison.
        std::string fired;
        g->OnClipboardCopy = [&](TObject*, bool& a) { fired += "copy", a = k.allow; };
        g->OnClipboardCut = [&](TObject*, bool& a) { fired += "cut", a = k.allow; };
        g->OnClipboardPaste = [&](TObject*, bool& a) { fired += "paste", a = k.allow; };
        // Set afresh in each round: a copy or cut must replace it with the cell's label 1:2, while
        // a refused copy leaves it as it is.
        Clipboard()->SetAsText("pasted");
        g->FocusCell(1, 2, true);
        HoldKeys(k.held);
        g->Perform(WM_KEYDOWN, k.key, 0);
        HoldKeys(None);
        EXPECT_EQ(fired, k.event);
        EXPECT_EQ(Clipboard()->AsText(), k.clipboard);
        EXPECT_EQ(g->Cells(1, 2), k.cell);
        EXPECT_EQ(g->RowCount(), 30);  // Insert and Delete did not act as row keys
    }
    // The local service ends with this test, so the earlier one must be put back before it goes.
    SetClipboardService(previous);
}

}  // namespace
