// The self-drawn list box: item changes and their check states, selection by mouse and
// keys, check boxes, hot parts, its own scroll bar, columns, the height snap, the wheel and
// the pictures of the list styles.
#include <algorithm>

#include "platform/controls/SystemInfo.h"
#include "skin/ZoListBox.h"
#include "skin/ZoScrollBar.h"
#include "SkinFixture.h"

namespace {

// Drives a real list box on a form and checks what it reports and what it paints. A test fills a
// list through List, sends it mouse messages or keys, and then reads its state back or paints it
// and looks at single pixels. Both kinds of test rest on the fixed geometry of List: the rows
// start at y 2 and are 16 pixels high unless a test changes the style, so RowY serves as long as
// the list is not scrolled. Press is a whole click; tests of dragging send the button messages one
// by one.
class ListBox : public SkinControlsTest, public ControlPicture {
protected:
    // At (10, 10), 121 x 97: the border rectangle is (2, 2)-(119, 95), rows of 16 from y 2.
    TZoCustomListBox* List(int items = 0) {
        // The 93 pixels inside the border hold five whole rows and 13 pixels of a sixth. Adding
        // the first item also makes it the current one, so a list made with items starts at index
        // 0.
        auto* l = Child<TZoCustomListBox>(Form(), 10, 10, 121, 97);
        for (int i = 0; i < items; ++i) l->Items()->Add("item" + IntToStr(i));
        return l;
    }
    // The middle of a row counted from the top of the window, not of an item: RowY(2) is 2 + 32 +
    // 8 = 42. It points at item 2 only while the top index is 0.
    static int RowY(int row) { return 2 + 16 * row + 8; }
    static void Move(TZoCustomListBox* l, int x, int y, WPARAM keys = 0) {
        l->Perform(WM_MOUSEMOVE, keys, MakeLParam(x, y));
    }
    // The move comes first, as it would from a real mouse. The release carries the modifier keys
    // but not MK_LBUTTON, since the button is up by then.
    static void Press(TZoCustomListBox* l, int x, int y, WPARAM keys = 0) {
        Move(l, x, y, keys);
        l->Perform(WM_LBUTTONDOWN, MK_LBUTTON | keys, MakeLParam(x, y));
        l->Perform(WM_LBUTTONUP, keys, MakeLParam(x, y));
    }
    static std::vector<int> SelectedItems(TZoCustomListBox* l) {
        std::vector<int> out;
        for (int i = 0; i < l->Items()->Count(); ++i)
            if (l->Selected(i)) out.push_back(i);
        return out;
    }
};

TEST_F(ListBox, ItemChangesKeepCheckStatesWithTheirItems) {
    auto* l = List();
    EXPECT_EQ(l->ItemIndex(), -1);
    l->Items()->Add("a");
    EXPECT_EQ(l->ItemIndex(), 0) << "the first item added becomes the current one";
    l->Items()->Add("b");
    l->Items()->Add("c");
    l->SetState(1, cbChecked);
    l->SetState(2, cbGrayed);
    l->Items()->Insert(0, "new");
    EXPECT_EQ(l->State(0), cbUnchecked);
    EXPECT_EQ(l->State(2), cbChecked) << "b moved down with its state";
    EXPECT_EQ(l->State(3), cbGrayed);
    // The list goes from new,a,b,c to new,a,c,b, and without its first item to a,c,b. The states
    // must then read unchecked, grayed, checked.
    l->Items()->Exchange(2, 3);
    EXPECT_EQ(l->State(2), cbGrayed);
    EXPECT_EQ(l->State(3), cbChecked);
    l->Items()->Delete(0);
    EXPECT_EQ(l->Items()->CommaText(), "a,c,b");
    EXPECT_EQ(l->State(1), cbGrayed);
    EXPECT_EQ(l->State(2), cbChecked);
    // The flag is set while "a" stands at 0. After the insertion position 0 is still disabled,
    // which now means "x", and "a" at 1 is enabled.
    l->SetItemEnabled(0, false);
    l->Items()->Insert(0, "x");
    EXPECT_FALSE(l->ItemEnabled(0)) << "enabled flags stay by position";
    EXPECT_TRUE(l->ItemEnabled(1));
    l->Items()->Clear();
    EXPECT_EQ(l->ItemIndex(), -1);
    EXPECT_THROW(l->State(0), EStringListError);
}

TEST_F(ListBox, AStaleCurrentItemFollowsADeletionFromTheEnd) {
    auto* l = List(5);
    // Each deletion here removes the last item while it is the current one, so the index has to
    // fall back to the new last one: 4, 3, 2, 1.
    l->SetItemIndex(4);
    l->Items()->Delete(4);
    EXPECT_EQ(l->ItemIndex(), 3);
    l->Items()->Delete(3);
    l->Items()->Delete(2);
    EXPECT_EQ(l->ItemIndex(), 1);
}

TEST_F(ListBox, TheCurrentItemIsClampedToTheItems) {
    auto* l = List();
    // Without items even 0 is no valid index, so each of these values ends as -1.
    for (int n : {-5, 0, 3}) {
        l->SetItemIndex(n);
        EXPECT_EQ(l->ItemIndex(), -1) << n << " in an empty list";
    }
    l->Items()->SetCommaText("a,b,c");
    // -1 is kept because it means no current item; another negative number goes to the first item,
    // and 7 to the last, 2.
    struct Case {
        int n, want;
    } cases[] = {{-5, 0}, {-1, -1}, {1, 1}, {7, 2}};
    for (const Case& k : cases) {
        l->SetItemIndex(k.n);
        EXPECT_EQ(l->ItemIndex(), k.want) << k.n;
    }
}

TEST_F(ListBox, AutomaticScrollingStopsWhenTheButtonIsReleased) {
    auto* l = List(30);
    Move(l, 40, RowY(1));
    l->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(40, RowY(1)));
    // y 200 is far below the 97 pixels of the list. Leaving it with the button held is what starts
    // the automatic scrolling.
    Move(l, 40, 200, MK_LBUTTON);
    EXPECT_TRUE(l->ScrollBar()->AutoScrollDown());
    // Fires the timer by hand instead of waiting for it; one expiry scrolls one row, from top 0 to
    // 1.
    l->ScrollBar()->TimerExpired();
    EXPECT_EQ(l->TopIndex(), 1);
    EXPECT_EQ(l->ItemIndex(), l->LastVisibleItem()) << "the current item follows the scrolling";
    l->Perform(WM_LBUTTONUP, 0, MakeLParam(40, 200));
    EXPECT_FALSE(l->ScrollBar()->AutoScrollDown()) << "released outside: no scrolling on its own";
}

TEST_F(ListBox, GrayedAndCheckedBoxesLookDifferent) {
    auto* l = List(2);
    l->SetShowCheckBoxes(true);
    l->SetFlat(false);
    l->SetAllowGrayed(true);
    l->SetState(0, cbChecked);
    l->SetState(1, cbGrayed);
    Paint(l);
    int differ = 0;
    // Compares the 13 x 13 pixels of the first box with those of the second, which lie one row of
    // 16 lower. The count of differing pixels has to pass 10 so that a stray one proves nothing.
    for (int x = 3; x < 16; ++x)
        for (int y = 0; y < 13; ++y) differ += At(x, 3 + y) != At(x, 3 + 16 + y);
    EXPECT_GT(differ, 10);
}

TEST_F(ListBox, StatesAndEnabledFlagsOutOfRangeRaiseTheIndexError) {
    auto* l = List(3);
    // One below the range, one just past its end (the valid indexes are 0 to 2) and one far out.
    for (int i : {-1, 3, 1000}) {
        EXPECT_THROW(l->State(i), EStringListError) << i;
        EXPECT_THROW(l->SetState(i, cbChecked), EStringListError) << i;
        EXPECT_THROW(l->ItemEnabled(i), EStringListError) << i;
        EXPECT_THROW(l->SetItemEnabled(i, false), EStringListError) << i;
        EXPECT_FALSE(l->Selected(i)) << "selected flags tolerate any index";
        l->SetSelected(i, true);
    }
    EXPECT_EQ(l->SelCount(), 0) << "setting a flag out of range selects nothing";
}

TEST_F(ListBox, AnUpdateRecomputesOnceAtItsEnd) {
    auto* l = List();
    l->Items()->BeginUpdate();
    for (int i = 0; i < 50; ++i) l->Items()->Add("x" + IntToStr(i));
    EXPECT_FALSE(l->ScrollBar()->Visible()) << "no scroll bar update inside the update";
    EXPECT_EQ(l->State(49), cbUnchecked) << "the states follow the items even so";
    l->Items()->EndUpdate();
    EXPECT_TRUE(l->ScrollBar()->Visible());
    // Max is the last index, 50 - 1. The page is the number of whole rows in the 93 pixels inside
    // the border: 5.
    EXPECT_EQ(l->ScrollBar()->Max(), 49);
    EXPECT_EQ(l->ScrollBar()->PageSize(), 93 / 16);
}

TEST_F(ListBox, CheckBoxesCycleOnClicksAndKeys) {
    // after[n] is the state following click n + 1 on an unchecked item. With grayed allowed the
    // cycle has three steps; without it two, so the third click checks again.
    struct Case {
        bool allowGrayed;
        TCheckBoxState after[3];
    } cases[] = {
        {true, {cbChecked, cbGrayed, cbUnchecked}},
        {false, {cbChecked, cbUnchecked, cbChecked}},
    };
    for (const Case& k : cases) {
        auto* l = List(3);
        l->SetShowCheckBoxes(true);
        l->SetAllowGrayed(k.allowGrayed);
        for (int n = 0; n < 3; ++n) {
            // x 9 is inside the check box; 40, used further down, is on the text.
            Press(l, 9, RowY(1));
            EXPECT_EQ(l->State(1), k.after[n]) << k.allowGrayed << " click " << n;
        }
        EXPECT_EQ(l->ItemIndex(), 1);
        // From unchecked, Space gives the first state of the cycle, checked in both cases. Return
        // then moves on to after[1]: grayed if allowed, otherwise unchecked.
        l->SetState(1, cbUnchecked);
        Key(l, VK_SPACE);
        EXPECT_EQ(l->State(1), cbChecked);
        Key(l, VK_RETURN);
        EXPECT_EQ(l->State(1), k.after[1]);
        Press(l, 40, RowY(2));
        EXPECT_EQ(l->State(2), cbUnchecked) << "a press on the text moves, it does not check";
        l->SetItemEnabled(0, false);
        Press(l, 9, RowY(0));
        EXPECT_EQ(l->State(0), cbUnchecked) << "a disabled item keeps its state";
        delete l;
    }
}

TEST_F(ListBox, TurningGrayedOffMakesGrayedChecked) {
    auto* l = List(2);
    l->SetAllowGrayed(true);
    l->SetState(0, cbGrayed);
    l->SetAllowGrayed(false);
    EXPECT_EQ(l->State(0), cbChecked);
}

TEST_F(ListBox, SelectionByMouseInEachMode) {
    // A single-select list ignores Shift and keeps the last row pressed. In a multi-select one
    // Shift takes the range from the anchor in either direction, and Ctrl toggles one row: 1, then
    // Shift 3 selects 1 to 3, and Ctrl on 2 takes it out again, leaving 1 and 3.
    struct Case {
        bool multi;
        std::vector<std::pair<int, WPARAM>> presses;  // row, keys
        std::vector<int> selected;
    } cases[] = {
        {false, {{2, 0}, {4, 0}}, {4}},
        {false, {{2, 0}, {4, MK_SHIFT}}, {4}},
        {true, {{1, 0}, {4, MK_SHIFT}}, {1, 2, 3, 4}},
        {true, {{4, 0}, {1, MK_SHIFT}}, {1, 2, 3, 4}},
        {true, {{1, 0}, {3, MK_CONTROL}}, {1, 3}},
        {true, {{1, 0}, {3, MK_SHIFT}, {2, MK_CONTROL}}, {1, 3}},
    };
    for (const Case& k : cases) {
        auto* l = List(6);
        l->SetMultiSelect(k.multi);
        for (auto [row, keys] : k.presses) Press(l, 40, RowY(row), keys);
        EXPECT_EQ(SelectedItems(l), k.selected) << k.multi << " " << k.presses.size();
        delete l;
    }
}

TEST_F(ListBox, AFocusChangeReappliesTheRangeFromTheAnchor) {
    auto* l = List(8);
    // The default height shows five whole rows; 200 pixels hold all eight, 8 * 16 = 128, so RowY
    // keeps matching the items.
    l->SetHeight(200);
    l->SetMultiSelect(true);
    Press(l, 40, RowY(2));
    Press(l, 40, RowY(5), MK_SHIFT);
    EXPECT_EQ(SelectedItems(l), (std::vector<int>{2, 3, 4, 5}));
    Press(l, 40, RowY(0), MK_CONTROL);
    EXPECT_EQ(SelectedItems(l), (std::vector<int>{0, 2, 3, 4, 5})) << "Ctrl adds the item to the range";
    // Leaving the list selects anew from the anchor to the current item. Both are 0 after the Ctrl
    // press, so the range 2 to 5 is lost.
    l->Perform(CM_EXIT);
    EXPECT_EQ(SelectedItems(l), (std::vector<int>{0})) << "Ctrl made item 0 the anchor and the current item";
    Press(l, 40, RowY(2));
    Press(l, 40, RowY(5), MK_SHIFT);
    // Item 7 is selected by code, outside the range from anchor 2 to current item 5, so the
    // rebuild on entering drops it.
    l->SetSelected(7, true);
    l->Perform(CM_ENTER);
    EXPECT_EQ(SelectedItems(l), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(ListBox, DraggingWithTheButtonHeldSelectsARange) {
    auto* l = List(6);
    l->SetMultiSelect(true);
    Move(l, 40, RowY(1));
    l->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(40, RowY(1)));
    // MK_LBUTTON in the message is what makes this move extend the range from row 1 to row 3; the
    // move after the release lacks it.
    Move(l, 40, RowY(3), MK_LBUTTON);
    EXPECT_EQ(l->ItemIndex(), 3);
    EXPECT_EQ(SelectedItems(l), (std::vector<int>{1, 2, 3}));
    l->Perform(WM_LBUTTONUP, 0, MakeLParam(40, RowY(3)));
    Move(l, 40, RowY(4));
    EXPECT_EQ(l->ItemIndex(), 3) << "without the button a move only tracks";
    EXPECT_EQ(l->HotItem(), 4);
}

TEST_F(ListBox, AnAutomaticDragFollowsTheClickOrTakesTheSelection) {
    // Whether a press drags depends on the row and the keys. Row 2 is already selected, so a plain
    // or Ctrl press there keeps both rows and drags them. Row 4 is not: a plain press selects it
    // alone and drags it, while Ctrl only adds it.
    struct Case {
        bool multi;
        TDragMode mode;
        int row;
        WPARAM keys;
        bool drags;
        std::vector<int> selected;  // rows 1 and 2 are selected before the press
    } cases[] = {
        {false, dmAutomatic, 4, 0, true, {4}},
        {false, dmManual, 4, 0, false, {4}},
        {true, dmAutomatic, 2, 0, true, {1, 2}},             // on the selection: kept whole
        {true, dmAutomatic, 2, MK_CONTROL, true, {1, 2}},
        {true, dmAutomatic, 4, 0, true, {4}},                // elsewhere: the click first
        {true, dmAutomatic, 4, MK_CONTROL, false, {1, 2, 4}},
        {true, dmAutomatic, 2, MK_SHIFT, false, {1, 2}},     // Shift extends, never drags
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.multi << " row " << k.row << " keys " << k.keys);
        auto* l = List(6);
        l->SetMultiSelect(k.multi);
        // A single-select list gets only this press and starts with row 1 alone; a multi-select
        // one is extended to rows 1 and 2.
        Press(l, 40, RowY(1));
        if (k.multi) Press(l, 40, RowY(2), MK_SHIFT);
        l->SetDragMode(k.mode);
        Move(l, 40, RowY(k.row), k.keys);
        l->Perform(WM_LBUTTONDOWN, MK_LBUTTON | k.keys, MakeLParam(40, RowY(k.row)));
        // Checked straight after the button goes down, with no move in between: the drag has begun
        // by then. The release comes at the same point, so nothing is dropped anywhere.
        EXPECT_EQ(l->Dragging(), k.drags);
        EXPECT_EQ(SelectedItems(l), k.selected);
        l->Perform(WM_LBUTTONUP, k.keys, MakeLParam(40, RowY(k.row)));
        EXPECT_FALSE(l->Dragging()) << "a release inside the threshold ends the drag";
        const int current = l->ItemIndex();
        Move(l, 40, RowY(5));
        EXPECT_EQ(l->ItemIndex(), current) << "after the drag a bare move only tracks";
        delete l;
    }
}

TEST_F(ListBox, KeysMoveTheCurrentItemAndTheRange) {
    auto* l = List(20);
    l->SetMultiSelect(true);
    int clicks = 0;
    l->OnClick = [&](TObject*) { ++clicks; };
    const int page = l->ScrollBar()->PageSize();
    ASSERT_EQ(page, 5);
    // A page key moves by the page less one, so that one row stays in view: Next goes from 1 to 1
    // + 4 = 5 and Prior from 18 to 18 - 4 = 14. Up at item 0 stays there. Home leaves the anchor
    // at 0, which is why the two Shift steps end with items 0 to 2 selected.
    struct Step {
        Word key;
        unsigned mods;
        int index;
    } steps[] = {
        {VK_DOWN, qtdrv::NoMod, 1},  {VK_NEXT, qtdrv::NoMod, 5},  {VK_END, qtdrv::NoMod, 19},
        {VK_UP, qtdrv::NoMod, 18},   {VK_PRIOR, qtdrv::NoMod, 14}, {VK_HOME, qtdrv::NoMod, 0},
        {VK_UP, qtdrv::NoMod, 0},    {VK_DOWN, qtdrv::Shift, 1},   {VK_DOWN, qtdrv::Shift, 2},
    };
    for (const Step& s : steps) {
        Key(l, s.key, s.mods);
        EXPECT_EQ(l->ItemIndex(), s.index) << s.key;
        EXPECT_GE(s.index, l->FirstVisibleItem()) << "the current item is brought into view";
        EXPECT_LE(s.index, l->LastVisibleItem());
    }
    EXPECT_EQ(SelectedItems(l), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(clicks, 8) << "every move but the one at the top clicks";
    // With this off a key still moves the current item, but OnClick stays silent.
    l->ClickOnKeyMove = false;
    Key(l, VK_DOWN);
    EXPECT_EQ(clicks, 8);
}

TEST_F(ListBox, HotPartsFollowTheMouseAndLeaveWithIt) {
    auto* l = List(4);
    l->SetShowCheckBoxes(true);
    // Either the box or the text of a row is hot, not both. x 2 is on the row but left of its box
    // and hits neither; y 2 + 64 + 4 = 70 is below the last of the four rows.
    struct Case {
        int x, y, item, box;
    } cases[] = {
        {9, RowY(1), -1, 1}, {40, RowY(2), 2, -1}, {2, RowY(3), -1, -1}, {40, 2 + 16 * 4 + 4, -1, -1},
    };
    for (const Case& k : cases) {
        Move(l, k.x, k.y);
        EXPECT_EQ(l->HotItem(), k.item) << k.x << "," << k.y;
        EXPECT_EQ(l->HotCheckBox(), k.box) << k.x << "," << k.y;
    }
    Move(l, 40, RowY(0));
    l->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(l->HotItem(), -1);
}

TEST_F(ListBox, AHotFlatCheckBoxIsDrawnIn3D) {
    auto* l = List(2);
    l->SetShowCheckBoxes(true);
    // The 3D box has a dark inner frame one pixel in; the flat one a plain window inside.
    Paint(l);
    const TColor flatInner = At(3, 9);
    Move(l, 9, RowY(0));
    Paint(l);
    const TColor hotInner = At(3, 9);
    EXPECT_NE(flatInner, hotInner);
    // The mouse goes to the box of the next row, so the first box has to lose its hot look in the
    // same step.
    Move(l, 9, RowY(1));
    Paint(l);
    EXPECT_EQ(At(3, 9), flatInner) << "the first box is flat again";
}

TEST_F(ListBox, TheScrollBarRangeAtFixedAndVariableHeights) {
    auto* l = List(3);
    EXPECT_FALSE(l->ScrollBar()->Visible()) << "three rows fit";
    for (int i = 3; i < 10; ++i) l->Items()->Add("item" + IntToStr(i));
    EXPECT_TRUE(l->ScrollBar()->Visible());
    EXPECT_EQ(l->ScrollBar()->Max(), 9);
    EXPECT_EQ(l->ScrollBar()->Kind(), sbVertical);
    EXPECT_EQ(l->ScrollBar()->BoundsRect().Right, 119);
    // The border rectangle is 119 - 2 = 117 wide, and the visible bar takes its width from the
    // rows.
    EXPECT_EQ(l->GetItemWidth(), 117 - l->ScrollBar()->Width());
    // Variable heights: 30 pixels each, 93 high: the last three fit from item 7.
    l->SetListStyle(TZoCustomListBox::lbOwnerDrawVariable);
    l->OnMeasureItem = [](TZoCustomListBox*, TCanvas*, int, int& h) { h = 30; };
    // The handler is assigned after the style, and assigning it recomputes nothing, so the range
    // has to be asked for again.
    l->UpdateScrlBar();
    EXPECT_EQ(l->ScrollBar()->PageSize(), 0);
    // In the fixed case Max is the last item, 9, and the page of 5 holds the top back. Here the
    // page is 0, so Max itself is the last useful top: three items take 90 of the 93 pixels, which
    // gives 10 - 3 = 7.
    EXPECT_EQ(l->ScrollBar()->Max(), 7);
    l->SetItemIndex(9);
    EXPECT_EQ(l->TopIndex(), 7);
    EXPECT_EQ(l->LastVisibleItem(), 9);
    l->SetAlwaysShowScrlBar(true);
    l->Items()->Clear();
    EXPECT_TRUE(l->ScrollBar()->Visible());
    EXPECT_FALSE(l->ScrollBar()->Enabled());
}

TEST_F(ListBox, ScrollingStopsWithTheLastPageFull) {
    auto* l = List(10);
    int pos = 9;
    // Calls the bar's handler directly. It takes the position by reference and corrects it: from
    // item 9 a page of 5 could not be filled, so it becomes 5.
    l->ScrollBar()->OnScroll(l->ScrollBar(), kscPosition, pos);
    EXPECT_EQ(pos, 10 - 5);
    l->SetTopIndex(5);
    // Top 5 was the limit for ten items. With nine left it is 9 - 5 = 4.
    l->Items()->Delete(9);
    EXPECT_EQ(l->TopIndex(), 4) << "a shorter list pulls the top back so the page stays full";
}

TEST_F(ListBox, TheWheelScrollsBySystemLines) {
    auto* l = List(30);
    unsigned old = 3, lines = 3;
    // The setting belongs to the system, not the list, so it is saved here and put back at the
    // end. The loop uses EXPECT rather than ASSERT so that a failure cannot return before that.
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &old, 0);
    // One notch is 120, and a negative delta scrolls down. Two notches at one line move 2 rows,
    // and a setting of 0 lines still moves one. -30 is a quarter notch, 0.75 of a line, and moves
    // nothing. Ten notches from 20 would ask for 30 rows but stop at 30 - 5 = 25.
    struct Case {
        unsigned lines;
        int delta, from, to;
    } cases[] = {
        {3, -120, 0, 3}, {3, 120, 6, 3}, {1, -240, 0, 2}, {0, -120, 0, 1}, {3, -30, 0, 0}, {3, -1200, 20, 25},
    };
    for (const Case& k : cases) {
        lines = k.lines;
        SystemParametersInfo(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
        l->SetTopIndex(k.from);
        // The delta travels in the high word of the WPARAM, hence the packing with a low word of
        // 0.
        l->Perform(WM_MOUSEWHEEL, WPARAM(MakeLParam(0, k.delta)), 0);
        EXPECT_EQ(l->TopIndex(), k.to) << k.lines << " lines, delta " << k.delta;
    }
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, old, nullptr, 0);
}

TEST_F(ListBox, AHeightSnapsToWholeItems) {
    auto* l = List();
    l->SetBevelKind(kbkNone);
    l->SetBevelWidth(0);
    l->HandleNeeded();
    l->SetItemHeight(16);
    // 100 / 16 gives 6 whole rows, 96 pixels; the remaining 4 are given up.
    l->SetHeight(100);
    EXPECT_EQ(l->Height(), 96);
    l->SetBevelKind(kbkSingle);
    l->SetBevelWidth(1);
    // The frame takes 4 of the 101 pixels, and the 97 left again hold 6 rows of 16.
    l->SetHeight(101);
    EXPECT_EQ(l->Height(), 96 + 4) << "the frame comes on top of the rows";
    l->SetWordWrap(true);
    l->SetHeight(101);
    EXPECT_EQ(l->Height(), 101) << "no snap with word wrap";
}

TEST_F(ListBox, ColumnsFlowDownAndScrollSideways) {
    auto* l = List(12);
    l->SetColumns(2);
    // Five rows of 16 fit above the horizontal bar (93 - bar); 12 items need three columns.
    EXPECT_EQ(l->ScrollBar()->Kind(), sbHorizontal);
    EXPECT_TRUE(l->ScrollBar()->Visible());
    const int rows = (l->GetItemAreaBottom() - 2) / 16;
    // Rounded up: 12 items in columns of five give (12 + 4) / 5 = 3 columns. The scroll bar counts
    // columns here, so Max is 2 and the page is the two columns in view.
    const int cols = (12 + rows - 1) / rows;
    EXPECT_EQ(l->ScrollBar()->Max(), cols - 1);
    EXPECT_EQ(l->ScrollBar()->PageSize(), 2);
    const int w = l->GetItemWidth();
    EXPECT_EQ(w, 117 / 2);
    EXPECT_EQ(l->ItemAtPos({2 + w + 5, RowY(1)}, true), rows + 1) << "second column, second row";
    // The top index is a column as well: 1 brings the second column to the left edge, and its
    // first item is number rows.
    l->SetTopIndex(1);
    EXPECT_EQ(l->ItemAtPos({5, RowY(0)}, true), rows);
    l->UpdateVisibleRange();
    EXPECT_EQ(l->FirstVisibleItem(), rows);
}

TEST_F(ListBox, AnItemTooTallForAColumnTakesOneAlone) {
    auto* l = List(3);
    l->SetListStyle(TZoCustomListBox::lbOwnerDrawVariable);
    // Item 1 is 200 pixels high, more than the whole area. It cannot follow item 0 in the first
    // column and leaves no room below itself for item 2, so the three items take a column each.
    l->OnMeasureItem = [](TZoCustomListBox*, TCanvas*, int i, int& h) { h = i == 1 ? 200 : 16; };
    l->SetColumns(3);
    EXPECT_EQ(l->ItemAtPos({5, RowY(0)}, true), 0);
    const int w = l->GetItemWidth();
    EXPECT_EQ(l->ItemAtPos({2 + w + 5, RowY(0)}, true), 1) << "placed at the top of its own column";
    EXPECT_EQ(l->ItemAtPos({2 + 2 * w + 5, RowY(0)}, true), 2);
    // This point is in the first column, below item 0. With false as the second argument an empty
    // place answers with the item count, 3.
    EXPECT_EQ(l->ItemAtPos({5, RowY(3)}, false), 3) << "nothing there: the count";
}

TEST_F(ListBox, SelectedRowsAndTheSeparatorArePainted) {
    auto* l = List();
    l->Items()->SetCommaText("one,-,three");
    l->SetItemIndex(2);
    Paint(l);
    // x 100 is right of the short text, so the pixel shows the row's background and no glyph.
    EXPECT_EQ(At(100, RowY(2)), Sys(clHighlight)) << "the current item is selected";
    EXPECT_EQ(At(100, RowY(0)), Sys(clWindow));
    // The separator: a line of the font colour across the row's middle, no text.
    const int lineY = 2 + 16 + 16 / 2 - 1;
    EXPECT_EQ(At(2 + 2 + 3 + 10, lineY), Sys(l->Font()->Color()));
    EXPECT_EQ(At(2 + 2 + 3 + 10, lineY + 2), Sys(clWindow));
}

TEST_F(ListBox, TheColourStylesPaintSwatches) {
    auto* l = List();
    l->SetListStyle(TZoCustomListBox::lbColorNames);
    ASSERT_GT(l->Items()->Count(), 16);
    EXPECT_EQ(l->Items()->Get(0), "clBlack");
    EXPECT_EQ(l->ItemHeight(), 18);
    // Setting the style filled the list by itself. Two known entries replace that, a name and a
    // hexadecimal value; TColor keeps blue in the high byte, so $00FF0000 is blue.
    l->Items()->Clear();
    l->Items()->SetCommaText("clRed,$00FF0000");
    // Without a current item no row is painted in the highlight colour, which would disturb the
    // pixels compared below.
    l->SetItemIndex(-1);
    Paint(l);
    // Row 0 from y 2 to 20: the 20 x 14 swatch from x 4, y 4, outlined in black.
    EXPECT_EQ(At(4 + 10, 2 + 9), Sys(clRed));
    EXPECT_EQ(At(4, 2 + 9), TColor(0));
    EXPECT_EQ(At(4 + 10, 20 + 9), TColor(0xFF0000));
    l->SetListStyle(TZoCustomListBox::lbColors);
    l->Items()->Clear();
    l->Items()->Add("clLime");
    // The first item added becomes the current one, so its selection is taken off to get the plain
    // look.
    l->SetSelected(0, false);
    Paint(l);
    // x 60 is well past the 20-pixel swatch of the other style: here the colour fills the row
    // instead of standing beside a name.
    EXPECT_EQ(At(60, 2 + 9), Sys(clLime));
    EXPECT_EQ(At(2 + 2 + 4, 2 + 9), TColor(0)) << "outlined in black, 4 pixels in";
    l->Items()->Clear();
    l->Items()->Add("not a colour");
    Paint(l) ;
    EXPECT_EQ(l->GetColorValue(), TColor(0));
}

TEST_F(ListBox, ColourNamesLoseTheirPrefix) {
    auto* l = List();
    l->SetListStyle(TZoCustomListBox::lbColorNames);
    l->Items()->Clear();
    l->Items()->Add("clWindowText");
    l->SetSelected(0, false);
    Paint(l);
    int right = -1;
    // Looks for the rightmost painted pixel after x 28, where the name starts behind the swatch.
    // Its distance from there is the width of the drawn text.
    for (int x = 2 + 2 + 24; x < 119; ++x)
        for (int y = 2; y < 20; ++y)
            if (At(x, y) != Sys(clWindow)) right = std::max(right, x);
    // The text has to be measured in the list's own font. The few pixels of tolerance allow for
    // the blank margin of the last glyph; a drawn "cl" would exceed them.
    l->Canvas()->SetFont(l->Font());
    const int shortWidth = l->Canvas()->TextWidth("WindowText");
    EXPECT_LE(right - (2 + 2 + 24), shortWidth + 1);
    EXPECT_GE(right - (2 + 2 + 24), shortWidth - 3);
}

TEST_F(ListBox, FontListsMarkOutlineFonts) {
    ASSERT_NE(TrueTypeBmp, nullptr);
    EXPECT_EQ(TrueTypeBmp->Width(), 12);
    EXPECT_EQ(TrueTypeBmp->GetPixel(11, 0) & 0xFFFFFF, ckTransparent & 0xFFFFFF) << "magenta became the key";
    auto* l = List();
    l->SetListStyle(TZoCustomListBox::lbFonts);
    const std::vector<TFontFamily> all = EnumFontFamilies();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(l->Items()->Count(), int(all.size()));
    EXPECT_TRUE(l->Items()->Sorted());
    l->SetFontType(ftFixedPitch);
    // The objects of the items are not pointers but font flags cast to one. TMPF_FIXED_PITCH means
    // the opposite of its name: the bit is set for variable pitch, so a fixed font has it clear.
    for (int i = 0; i < l->Items()->Count(); ++i)
        EXPECT_FALSE(std::uintptr_t(l->Items()->GetObject(i)) & TMPF_FIXED_PITCH) << l->Items()->Get(i);
    l->SetFontType(ftAll);
    // Two made-up entries replace the installed fonts, so the result does not depend on the
    // machine: A carries the TrueType flag, B no flags.
    l->Items()->Clear();
    l->Items()->AddObject("A", reinterpret_cast<TObject*>(std::uintptr_t(TMPF_TRUETYPE)));
    l->Items()->AddObject("B", nullptr);
    l->SetSelected(0, false);
    Paint(l);
    auto glyphInk = [&](int rowTop) {
        // A 12 x 12 square at the place of the mark. The rows are 18 high in this style, so their
        // tops are 2 and 20.
        return CountPixels({4 + 3, rowTop + 3, 4 + 15, rowTop + 15}, [](TColor c) { return c != Sys(clWindow); });
    };
    EXPECT_GT(glyphInk(2), 10) << "the mark beside the outline font";
    EXPECT_EQ(glyphInk(20), 0);
    l->SetItemIndex(0);
    EXPECT_EQ(l->GetFontValue()->Name(), "A");
}

TEST_F(ListBox, OwnerDrawnItemsGetTheirStates) {
    auto* l = List(3);
    l->SetListStyle(TZoCustomListBox::lbOwnerDrawFixed);
    std::vector<std::pair<int, TOwnerDrawState>> seen;
    l->OnDrawItem = [&](TZoCustomListBox*, TCanvas*, int i, const TRect&, TOwnerDrawState s) {
        seen.push_back({i, s});
    };
    l->SetItemIndex(1);
    Move(l, 40, RowY(2));
    l->Perform(CM_ENTER);
    // Forgets the items drawn by earlier paints; the three entries expected next must come from
    // this one.
    seen.clear();
    Paint(l);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, TOwnerDrawState{});
    // The focus shows only on the current item. Item 2 is merely under the mouse, so it is hot
    // without being selected.
    EXPECT_EQ(seen[1].second, (TOwnerDrawState{odSelected, odFocused}));
    EXPECT_EQ(seen[2].second, TOwnerDrawState{odHotLight});
}

}  // namespace
