// The grid's key-down rules, driven by WM_KEYDOWN with the modifier keys set as held.
#include <set>

#include "GridTestUtil.h"
#include "platform/controls/Messages.h"

namespace {

// The values are separate bits, so a case can hold several keys at once: CtrlKey | ShiftKey is 3,
// and each bit is tested on its own in HoldKeys.
enum Held : unsigned { None = 0, ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

// Replaces the whole keyboard state of the calling thread instead of adding to it: the table
// starts as zeros, so a key missing from held becomes released, and HoldKeys(None) lets go of
// everything. In this table the high bit, 0x80, means "down".
void HoldKeys(unsigned held) {
    unsigned char state[256] = {};
    if (held & ShiftKey) state[VK_SHIFT] = 0x80;
    if (held & CtrlKey) state[VK_CONTROL] = 0x80;
    if (held & AltKey) state[VK_MENU] = 0x80;
    SetKeyboardState(state);
}

// A grid whose fixed cells can be picked one by one.
class KeyGrid : public ZIzeDavudaVeda {
public:
    // Five columns by six rows is the size the expected numbers below build on: row 0 and column 0
    // are fixed, so the data cells run from (1,1) to (4,5).
    KeyGrid() : ZIzeDavudaVeda(nullptr) {
        SetColCount(5);
        SetRowCount(6);
        gridtest::FillLabels(*this);
        // The handler takes the key by reference but leaves it as it is, so recording a key does
        // not change how the grid goes on to handle it.
        OnKeyDown = [this](TObject*, Word& k, TShiftState) { reported.push_back(k); };
    }
    // Adds cells to the base grid's answer and takes none away: the ordinary fixed row and column
    // stay fixed, and with an empty set the result is the base class's.
    bool IsFixed(int ACol, int ARow) override {
        return fixedCells.count({ACol, ARow}) || ZIzeDavudaVeda::IsFixed(ACol, ARow);
    }
    using ZIzeDavudaVeda::Dispatch;
    // WM_KEYDOWN with the given modifiers held; the message's result.
    LRESULT Key(Word key, unsigned held = None) {
        // The modifiers must be set before the message goes out, because WM_KEYDOWN itself carries
        // no Shift or Ctrl. Perform returns after the handling is done, so they can be released
        // straight afterwards and do not leak into the next key.
        HoldKeys(held);
        const LRESULT r = Perform(WM_KEYDOWN, key, 0);
        HoldKeys(None);
        return r;
    }
    // Moves in two steps, column first, so the grid passes through (c, old row) on the way to (c,
    // r).
    void Go(int c, int r) {
        SetCol(c);
        SetRow(r);
    }
    // Pairs are (column, row), in the order IsFixed takes its arguments.
    std::set<std::pair<int, int>> fixedCells;
    // One entry for each OnKeyDown call, in order. A key reported by two stages of the handling
    // would show up twice, which is why tests compare the size or the whole list.
    std::vector<Word> reported;
};

class Keys : public ::testing::Test {
protected:
    // Key already releases the modifiers, but an exception out of Perform would skip that. The
    // state belongs to the thread and not to the grid, so it would otherwise still be held in the
    // next test.
    void TearDown() override { HoldKeys(None); }
    KeyGrid g;
};

// ---- Keys that never reach the standard handling -------------------------------------------

TEST_F(Keys, EnterOrF2OnACellThatCannotBeEditedIsSwallowed) {
    for (Word key : {Word(VK_RETURN), Word(VK_F2)}) {
        // A new grid for each key, so that reported starts empty and the row starts from a known
        // place.
        KeyGrid h;
        h.Go(1, 2);
        // A result of 1 is how the grid says the key was consumed; the unchanged row below
        // confirms that Enter did not move the cursor either.
        EXPECT_EQ(h.Key(key), 1) << key;
        // Reported once: the standard handling would report it a second time.
        EXPECT_EQ(h.reported, std::vector<Word>{key}) << key;
        EXPECT_EQ(h.Row(), 2);
    }
    // With editing allowed the same key is no longer swallowed but goes on to the standard
    // handling. The total must still be one report, so the two paths may not both call OnKeyDown.
    g.SetOptions(g.Options() << goEditing);
    g.Go(1, 2);
    g.Key(VK_RETURN);
    EXPECT_EQ(g.reported.size(), 1u);  // the standard handling's own report
}

TEST_F(Keys, DialogCharIsTakenUnlessAltIsHeld) {
    // Result starts at 5, so the 0 expected below can only come from the handler having written
    // it.
    TMessage m{CM_DIALOGCHAR, 'a', 0, 5};
    g.Dispatch(m);
    EXPECT_EQ(m.WParam, 0u);
    EXPECT_EQ(m.Result, 0);
    // Bit 29 of a character message's LParam, 0x20000000, tells that Alt was down. Such a message
    // must keep its character so that accelerators still work.
    TMessage alt{CM_DIALOGCHAR, 'a', 0x20000000, 0};
    g.Dispatch(alt);
    EXPECT_EQ(alt.WParam, WPARAM('a'));
}

// ---- In-cell controls ------------------------------------------------------------------------

TEST_F(Keys, SpaceAndEnterOnCellControls) {
    struct Case {
        bool editing, checkAlways;
        Word key;
        bool toggles;
    };
    const Case cases[] = {
        {false, false, VK_SPACE, false},  // read-only grid
        {false, true, VK_SPACE, true},    // CheckAlwaysActive
        {true, false, VK_SPACE, true},
        {true, false, VK_RETURN, false},  // Enter never toggles
    };
    for (const Case& k : cases) {
        KeyGrid h;
        if (k.editing) h.SetOptions(h.Options() << goEditing);
        h.ControlLook()->SetCheckAlwaysActive(k.checkAlways);
        // The box starts unchecked, so one toggle gives true, both as the stored state and as the
        // value passed to OnCheckBoxClick.
        h.AddCheckBox(2, 2, false, false);
        int clicks = 0;
        h.OnCheckBoxClick = [&](TObject*, int c, int r, bool state) {
            ++clicks;
            EXPECT_EQ(c, 2);
            EXPECT_EQ(r, 2);
            EXPECT_TRUE(state);
        };
        h.Go(2, 2);
        h.Key(k.key);
        bool state = false;
        h.GetCheckBoxState(2, 2, state);
        // State and event are checked together: with editing on, Space turns false into true with
        // one click event, while Enter leaves false and raises none.
        EXPECT_EQ(state, k.toggles) << k.editing << k.checkAlways << k.key;
        EXPECT_EQ(clicks, k.toggles ? 1 : 0);
    }
}

TEST_F(Keys, EnterOnAButtonClicksIt) {
    g.SetOptions(g.Options() << goEditing);
    g.AddButton(3, 1, 20, 16, "Go", haRight, vaTop);
    // Collects (column, row) for each click. Unlike on a check box, Enter acts on a button just as
    // Space does, so the two keys give (3,1) twice.
    std::vector<std::pair<int, int>> clicked;
    g.OnButtonClick = [&](TObject*, int c, int r) { clicked.push_back({c, r}); };
    g.Go(3, 1);
    g.Key(VK_RETURN);
    g.Key(VK_SPACE);
    EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{3, 1}, {3, 1}}));
}

// ---- Home and End ----------------------------------------------------------------------------

TEST_F(Keys, HomeAndEndInTheirModes) {
    struct Case {
        THomeEndAction mode;
        bool rowSelect;
        Word key;
        unsigned held;
        // The cursor and the selection are listed apart because they differ: with row select on,
        // Home puts the cursor in column 1 while the selection spans columns 1 to 4.
        int col, row;      // after
        TGridRect sel;     // after
    };
    const Case cases[] = {
        {heFirstLastRow, false, VK_END, None, 2, 5, {2, 5, 2, 5}},
        {heFirstLastRow, false, VK_HOME, None, 2, 1, {2, 1, 2, 1}},
        // Shift: whole rows from the row the key was pressed on.
        {heFirstLastRow, false, VK_END, ShiftKey, 4, 5, {0, 3, 4, 5}},
        {heFirstLastRow, false, VK_HOME, ShiftKey, 4, 1, {0, 1, 4, 3}},
        {heFirstLastColumn, true, VK_HOME, None, 1, 3, {1, 3, 4, 3}},
        {heFirstLastColumn, true, VK_END, None, 4, 3, {1, 3, 4, 3}},
    };
    for (const Case& k : cases) {
        KeyGrid h;
        h.Navigation()->SetHomeEndKey(k.mode);
        if (k.rowSelect) h.SetOptions(h.Options() << goRowSelect);
        // Every case starts from (2,3), which explains the Shift rectangles: End selects rows 3 to
        // 5 and Home rows 1 to 3, both from column 0, so the fixed column is included.
        h.Go(2, 3);
        h.Key(k.key, k.held);
        const TGridRect s = h.Selection();
        const std::string what = std::to_string(k.mode) + " key " + std::to_string(k.key) + " held " +
                                 std::to_string(k.held);
        EXPECT_EQ(h.Row(), k.row) << what;
        // With Shift held the column is not compared; the row and the selection rectangle settle
        // those cases.
        if (!(k.held & ShiftKey)) EXPECT_EQ(h.Col(), k.col) << what;
        EXPECT_EQ(std::make_tuple(s.Left, s.Top, s.Right, s.Bottom),
                  std::make_tuple(k.sel.Left, k.sel.Top, k.sel.Right, k.sel.Bottom))
            << what;
        // Home and End are handled by the grid's own modes here, yet the key may be reported just
        // once.
        EXPECT_EQ(h.reported.size(), 1u) << what;
    }
}

TEST_F(Keys, EndStopsBeforeTheFixedFooters) {
    g.Navigation()->SetHomeEndKey(heFirstLastRow);
    // One footer among six rows takes row 5, so the last row End may reach is 6 - 1 - 1 = 4.
    g.SetFixedFooters(1);
    g.Go(1, 1);
    g.Key(VK_END);
    EXPECT_EQ(g.Row(), 4);
}

TEST_F(Keys, HomeOnAGridOfOneFixedRowIsTheStandardHome) {
    g.Navigation()->SetHomeEndKey(heFirstLastRow);
    // Set before the count is cut to 1, so that the row left over can be the fixed one. With no
    // data row to jump to, the row mode has no target and Home acts on the column instead, from 3
    // to 1.
    g.SetFixedRowAlways(true);
    g.SetRowCount(1);
    g.Go(3, 0);
    g.Key(VK_HOME);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.Col(), 1);  // the standard Home: first non-fixed column
}

// ---- Fixed cells are stepped over ------------------------------------------------------------

TEST_F(Keys, ArrowsSkipFixedCells) {
    struct Case {
        int col, row;
        Word key;
        int toCol, toRow;
    };
    const Case cases[] = {
        {3, 3, VK_LEFT, 1, 3},   // over (2,3)
        {1, 3, VK_RIGHT, 3, 3},
        {2, 4, VK_UP, 2, 2},     // over (2,3)
        {2, 2, VK_DOWN, 2, 4},
        {4, 2, VK_LEFT, 3, 2},   // nothing fixed to the left: the standard step
    };
    for (const Case& k : cases) {
        KeyGrid h;
        // A single fixed cell in the middle of the data. From (3,3), Left finds column 2 fixed and
        // lands on column 1; in row 2 the same key meets no fixed cell and moves by one.
        h.fixedCells = {{2, 3}};
        h.Go(k.col, k.row);
        h.Key(k.key);
        EXPECT_EQ(std::make_pair(h.Col(), h.Row()), std::make_pair(k.toCol, k.toRow))
            << k.col << "," << k.row << " key " << k.key;
    }
    // The counterpart with skipping off: the step to (2,3) is tried and refused, so the cursor
    // stays in column 3 and does not jump over.
    KeyGrid off;
    off.Navigation()->SetSkipFixedCells(false);
    off.fixedCells = {{2, 3}};
    off.Go(3, 3);
    off.Key(VK_LEFT);
    EXPECT_EQ(off.Col(), 3);  // the standard step, refused by the fixed cell
}

// ---- Appending on Down -----------------------------------------------------------------------

TEST_F(Keys, DownOnTheLastRowAppendsWhenAllowed) {
    for (bool allow : {false, true}) {
        KeyGrid h;
        h.Navigation()->SetAppendOnArrowDown(true);
        std::vector<int> added;
        // OnCanAddRow decides and OnAutoAddRow only tells of a row that was added, so a refusal
        // must leave the count at 6, the cursor on row 5 and added empty.
        h.OnCanAddRow = [&](TObject*, bool& can) { can = allow; };
        h.OnAutoAddRow = [&](TObject*, int r) { added.push_back(r); };
        h.Go(1, 5);
        h.Key(VK_DOWN);
        EXPECT_EQ(h.RowCount(), allow ? 7 : 6);
        EXPECT_EQ(h.Row(), allow ? 6 : 5);
        EXPECT_EQ(added.size(), allow ? 1u : 0u);
    }
}

TEST_F(Keys, DownAppendUnderAFloatingFooterMovesTheFooterRowWhole) {
    g.Navigation()->SetAppendOnArrowDown(true);
    // The footer is the grid's last row, 5, so the last data row is 4 and Down is pressed there.
    // The new row goes in at 5 and pushes the footer to 6.
    g.FloatingFooter()->SetVisible(true);
    g.SetCellEx(1, 5, "total");
    // Put on the footer cell to show that properties travel with the row as well as texts. Four
    // data rows are counted before the key and five after it, hence "5.00" below.
    g.GetCellProperties(3, 5)->SetColumnCalc(acCOUNT);  // the data rows, counted
    g.Go(1, 4);
    g.Key(VK_DOWN);
    // Stops the test if no row was added, since the checks that follow read row 6.
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.GetCellEx(1, 6), "total");
    ASSERT_TRUE(g.HasCellProperties(3, 6));
    EXPECT_EQ(g.GetCellProperties(3, 6)->ColumnCalc(), acCOUNT);
    EXPECT_EQ(g.GetCellEx(3, 6), "5.00");  // recalculated over the new row as well
    EXPECT_EQ(g.GetCellEx(1, 5), "");
    EXPECT_FALSE(g.HasCellProperties(3, 5));
    EXPECT_EQ(g.Row(), 5);  // on the new row, not on the footer
}

// The store keeps texts behind the row count (a hidden row, a removed one, the rows a filter
// took away): a row appended with Down starts empty all the same, as AddRow's does, and
// each row is listed once when the rows come back.
TEST_F(Keys, DownAppendsAnEmptyRowWhateverTheStoreKeepsBehindTheCount) {
    // Each case puts rows away with before and brings back what can be brought back with after.
    // Hiding one of 6 rows leaves 5, the append makes 6, and showing it again gives 7. A removed
    // row does not return, so that case ends at 6. The filter leaves 4 rows with the header, 5
    // after the append and 7 once it is off.
    const struct {
        const char* name;
        std::function<void(KeyGrid&)> before, after;
        int rowsAfter;  // once the rows put away are shown again
    } cases[] = {
        {"row hidden", [](KeyGrid& h) { h.HideRow(2); }, [](KeyGrid& h) { h.UnHideRowsAll(); }, 7},
        {"row removed", [](KeyGrid& h) { h.RemoveRows(2, 1); }, [](KeyGrid&) {}, 6},
        {"filter on",
         [](KeyGrid& h) {
             // Rows 2 and 4 go.
             for (const char* keep : {"2:1", "2:3", "2:5"}) {
                 TFilterData* f = h.Filter()->Add();
                 f->SetColumn(2);
                 f->SetCondition(keep);
                 // Add has already counted the new entry, so Count is 1 on the first pass: the
                 // first condition stands alone and the later ones are joined to it with OR.
                 f->SetOperation(h.Filter()->Count() == 1 ? foNONE : foOR);
             }
             h.SetFilterActive(true);
         },
         [](KeyGrid& h) { h.SetFilterActive(false); }, 7},
        {"last row hidden", [](KeyGrid& h) { h.HideRow(5); }, [](KeyGrid& h) { h.UnHideRowsAll(); }, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        KeyGrid h;
        h.HideColumn(3);  // its cells are the row's too
        // A leftover to catch: if the appended row reused what the store holds for a row put away,
        // this colour could come along with it.
        h.GetCellProperties(2, 2)->SetBrushColor(clRed);
        h.Navigation()->SetAppendOnArrowDown(true);
        k.before(h);
        // Taken after the rows were put away, so it is both the count before the append and the
        // index the new row must get.
        const int rows = h.RowCount();
        h.Go(1, rows - 1);
        h.Key(VK_DOWN);
        ASSERT_EQ(h.RowCount(), rows + 1);
        ASSERT_EQ(h.Row(), rows);
        // TotalColCount takes in the hidden column 3, which a loop over the visible columns would
        // miss.
        for (int c = 0; c < h.TotalColCount(); ++c) {
            EXPECT_EQ(h.Cells(c, rows), "") << "column " << c;
            EXPECT_FALSE(h.HasCellProperties(c, rows)) << "column " << c;
        }
        k.after(h);
        ASSERT_EQ(h.RowCount(), k.rowsAfter);
        // A multiset keeps duplicates, so a row that came back twice counts 2. The one empty text
        // allowed is the appended row's.
        std::multiset<AnsiString> labels;
        for (int r = 0; r < h.RowCount(); ++r) labels.insert(h.Cells(1, r));
        for (const AnsiString& l : labels)
            if (!l.empty()) EXPECT_EQ(labels.count(l), 1u) << l << " listed twice";
        EXPECT_EQ(labels.count(""), 1u) << "the appended row";
    }
}

// ---- Insert and Delete -----------------------------------------------------------------------

TEST_F(Keys, InsertRespectsModifiersAndTheShortcutOrder) {
    struct Case {
        unsigned held;
        bool shortcuts;
        int rows;
    };
    // Row insertion is allowed in every case, so what keeps the count at 6 is the modifier: Alt
    // blocks the insert, and with shortcuts on the clipboard combinations are taken first. Plain
    // Insert still gives 7 with shortcuts on.
    const Case cases[] = {
        {None, false, 7},
        {AltKey, false, 6},                // Insert with Alt inserts nothing
        {CtrlKey | ShiftKey, true, 6},     // Ctrl+Shift+Insert: the copy shortcut
        {ShiftKey, true, 6},               // Shift+Insert: paste
        {None, true, 7},
    };
    for (const Case& k : cases) {
        KeyGrid h;
        h.Navigation()->SetAllowInsertRow(true);
        h.Navigation()->SetAllowClipboardShortCuts(k.shortcuts);
        h.Go(1, 2);
        h.Key(VK_INSERT, k.held);
        EXPECT_EQ(h.RowCount(), k.rows) << k.held << " " << k.shortcuts;
    }
}

TEST_F(Keys, InsertBeforeOrAfterTheCurrentRow) {
    for (TInsertPosition pos : {pInsertBefore, pInsertAfter}) {
        KeyGrid h;
        h.Navigation()->SetAllowInsertRow(true);
        h.Navigation()->SetInsertPosition(pos);
        std::vector<int> added;
        h.OnAutoInsertRow = [&](TObject*, int r) { added.push_back(r); };
        h.Go(1, 2);
        h.Key(VK_INSERT);
        // Inserting before row 2 gives the new row index 2 and moves the old one to 3; inserting
        // after it gives 3. The text, the cursor and the event must all agree on that index.
        const int fresh = pos == pInsertBefore ? 2 : 3;
        EXPECT_EQ(h.GetCellEx(1, fresh), "") << pos;
        EXPECT_EQ(h.Row(), fresh) << pos;
        EXPECT_EQ(added, std::vector<int>{fresh}) << pos;
    }
    // The veto is tried at the grid's starting position, since no row is chosen first.
    KeyGrid refused;
    refused.Navigation()->SetAllowInsertRow(true);
    refused.OnCanInsertRow = [](TObject*, int, bool& can) { can = false; };
    refused.Key(VK_INSERT);
    EXPECT_EQ(refused.RowCount(), 6);
}

TEST_F(Keys, DeleteRemovesTheRowOrClearsTheLastDataRow) {
    g.Navigation()->SetAllowDeleteRow(true);
    std::vector<int> asked;
    // Records the question and leaves the flag alone, so the deletion goes ahead with the grid's
    // own default.
    g.OnCanDeleteRow = [&](TObject*, int r, bool&) { asked.push_back(r); };
    std::vector<int> deleted;
    g.OnAutoDeleteRow = [&](TObject*, int r) { deleted.push_back(r); };
    g.Go(1, 2);
    g.Key(VK_DELETE);
    EXPECT_EQ(g.RowCount(), 5);
    // The text of the old row 3 has moved up, which shows that row 2 itself went and not the last
    // one.
    EXPECT_EQ(g.GetCellEx(1, 2), gridtest::Label(1, 3));
    // Alt+Delete must stop before the question is asked: asked and deleted still hold just the
    // first key's row.
    g.Key(VK_DELETE, AltKey);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(asked, std::vector<int>{2});
    EXPECT_EQ(deleted, std::vector<int>{2});

    // Header and one data row: removing that row would leave the fixed row alone, so by default
    // its cells are cleared and the count stays 2.
    KeyGrid one;
    one.Navigation()->SetAllowDeleteRow(true);
    one.SetRowCount(2);
    one.Go(1, 1);
    one.Key(VK_DELETE);
    EXPECT_EQ(one.RowCount(), 2);
    EXPECT_EQ(one.GetCellEx(1, 1), "");
    one.SetFixedRowAlways(true);
    // Gives the cleared row a text again before the second Delete, which now removes the row.
    one.SetCellEx(1, 1, "x");
    one.Key(VK_DELETE);
    EXPECT_EQ(one.RowCount(), 1);  // a fixed row may stand alone
}

TEST_F(Keys, RowsAddedAndRemovedInsideANodeKeepItsSpan) {
    g.Navigation()->SetAllowInsertRow(true);
    g.Navigation()->SetAllowDeleteRow(true);
    // The insert at row 2 falls inside the node's rows 1 to 3, so the span grows to 4. The cursor
    // stands on the new row, so Delete takes that same row out and the span returns to 3.
    g.Navigation()->SetInsertPosition(pInsertBefore);
    g.AddNode(1, 3);  // rows 1-3
    g.Go(1, 2);
    g.Key(VK_INSERT);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.GetNodeSpan(1), 4);
    g.Key(VK_DELETE);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.GetNodeSpan(1), 3);
}

// ---- Selection -------------------------------------------------------------------------------

TEST_F(Keys, CtrlASelectsTheDataCells) {
    g.SetOptions(g.Options() << goRangeSelect);
    // A footer and a right fixed column narrow the data area: columns 1 to 3 of 0 to 4, rows 1 to
    // 4 of 0 to 5.
    g.SetFixedFooters(1);
    g.SetFixedRightCols(1);
    TGridRect changed{};
    g.OnSelectionChanged = [&](TObject*, int l, int t, int r, int b) { changed = {l, t, r, b}; };
    g.Key('A', CtrlKey);
    const TGridRect s = g.Selection();
    EXPECT_EQ(std::make_tuple(s.Left, s.Top, s.Right, s.Bottom), std::make_tuple(1, 1, 3, 4));
    KeyGrid plain;
    plain.SetOptions(plain.Options() >> goRangeSelect);
    plain.Go(2, 2);
    plain.Key('A', CtrlKey);  // no range selection: nothing
    // Equal top and bottom mean that the selection is still one row high.
    EXPECT_EQ(plain.Selection().Top, plain.Selection().Bottom);
}

// The flagged rows develop as {2}, then {2,3} with Ctrl, then {4}, because a plain Down drops the
// earlier ones. Space then toggles the current row, which leaves row 4 unflagged.
TEST_F(Keys, DisjunctRowsFollowTheKeys) {
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.Go(1, 1);
    g.Key(VK_DOWN);
    EXPECT_TRUE(g.GetRowSelect(2));
    g.Key(VK_DOWN, CtrlKey);  // Ctrl keeps the rows flagged so far
    EXPECT_TRUE(g.GetRowSelect(2));
    EXPECT_TRUE(g.GetRowSelect(3));
    g.Key(VK_DOWN);
    EXPECT_FALSE(g.GetRowSelect(2));
    EXPECT_TRUE(g.GetRowSelect(4));
    g.Key(VK_SPACE);
    EXPECT_FALSE(g.GetRowSelect(4));
}

}  // namespace
