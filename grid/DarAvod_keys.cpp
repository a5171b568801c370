// The grid's key rules around the standard key handling: in-cell controls, Home and End,
// skipping fixed cells, appending on Down, inserting and deleting rows, disjunct selection.
#include <algorithm>
#include <cstdint>

#include "grid/DarAvod.h"

namespace {

// GetKeyState sets the top bit of its 16-bit result while a key is down, which makes the value
// negative. The low bit, the toggle state, does not affect the test.
bool KeyHeld(int vk) { return GetKeyState(vk) < 0; }

bool SameRect(const TGridRect& a, const TGridRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

}  // namespace

// A key passes through three stages: KeyDownRules may handle or alter it, the base grid does the
// standard move, and KeyDownAfter adjusts what followed. Selection and left column are saved first
// because the last stage compares with them or restores them.
void ZIzeDavudaVeda::WMKeyDown(TMessage& Message) {
    // A view of the same message, not a copy: a CharCode zeroed by the rules is what the base grid
    // then receives.
    auto& msg = reinterpret_cast<TWMKey&>(Message);
    TShiftState shift;
    if (KeyHeld(VK_SHIFT)) shift << ssShift;
    if (KeyHeld(VK_MENU)) shift << ssAlt;
    if (KeyHeld(VK_CONTROL)) shift << ssCtrl;
    const int oldLeft = LeftCol();
    const TGridRect before = Selection();
    lastKeySelection_ = before;

    // Event handlers run during the rules and the standard handling may destroy the grid. The
    // guard lives on the stack and can still be asked, so test Freed() after each stage before
    // touching a member.
    TControlFreeGuard guard(this);
    bool standard = false;
    if (KeyDownRules(msg, shift, standard)) {
        if (standard && !guard.Freed()) TBaseGrid::Dispatch(Message);
        return;
    }
    if (guard.Freed()) return;
    // Taken after the rules, which may have set the code to 0, and before Dispatch, which works on
    // the message itself.
    const Word key = msg.CharCode;
    TBaseGrid::Dispatch(Message);
    if (guard.Freed()) return;
    KeyDownAfter(key, shift, before, oldLeft);
}

// True ends the handling, with one standard dispatch if Standard was set, and KeyDownAfter does
// not run. False lets both later stages run, possibly with a key code of 0.
bool ZIzeDavudaVeda::KeyDownRules(TWMKey& Msg, TShiftState Shift, bool& Standard) {
    // The key is taken by value, so a handler that changes it does not affect the message.
    auto report = [&](Word k) {
        if (OnKeyDown) OnKeyDown(this, k, Shift);
    };
    auto swallow = [&]() {
        report(Msg.CharCode);
        Msg.CharCode = 0;
        Msg.Result = 1;
        return true;
    };
    const Word key = Msg.CharCode;
    const int row = Row();
    const int c = RemapCol(Col());
    // The column is mapped from its place on screen to its place in the store, and the result may
    // lie outside the store. The calls below that take c and row rely on this check.
    const bool cellInStore = c >= 0 && c < StoreColCount() && row >= 0 && row < RowCount();

    // F2 turns editing on for a grid that normally only selects. It must happen before the
    // standard handling, which then sees goEditing set.
    if (key == VK_F2 && mouseActions_->RangeSelectAndEdit() && !Options().Contains(goEditing)) {
        if (!cellInStore || !IsEditable(c, row)) return swallow();
        SetOptions(Options() << goEditing);
    }
    if (key == VK_F2) {
        if (!cellInStore || !IsEditable(c, row)) return swallow();
        // The text is upper-cased so the tag is found in any letter case. Such a cell stops here,
        // and the standard handling never sees the key.
        if (FEnableHTML && UpperCase(GetCellEx(c, row)).find("<CONTROL") != AnsiString::npos) {
            Msg.Result = 1;
            return true;
        }
        // The editor opens over the cell: one scrolled out of view comes back first.
        if (!CurrentCellInView()) ScrollInView(Col(), Row());
    }
    if (key == VK_RETURN && (!cellInStore || !IsEditable(c, row))) return swallow();

    if ((key == VK_RETURN || key == VK_SPACE) && cellInStore && HasStaticEdit(c, row)) {
        // The default says whether the grid allows editing at all; GetCellReadOnly can then
        // overrule it for this cell.
        bool e = Options().Contains(goEditing) || mouseActions_->RangeSelectAndEdit();
        GetCellReadOnly(c, row, e);
        // Space acts on a check box or radio button, Space or Enter on a button. Check boxes and
        // radio buttons marked always active respond even when e is false. The state is read back
        // after the toggle so the event reports what the cell now holds. The key is not consumed
        // here.
        if (key == VK_SPACE && HasCheckBox(c, row) && (e || controlLook_->CheckAlwaysActive())) {
            ToggleCheck(c, row, false);
            bool state = false;
            GetCheckBoxState(c, row, state);
            if (OnCheckBoxClick) OnCheckBoxClick(this, c, row, state);
        } else if (key == VK_SPACE && IsRadio(c, row) && (e || controlLook_->RadioAlwaysActive())) {
            ToggleRadio(c, row, false);
            int idx = -1;
            GetRadioIdx(c, row, idx);
            if (OnRadioClick) OnRadioClick(this, c, row, idx);
        } else if (e && HasButton(c, row)) {
            if (OnButtonClick) OnButtonClick(this, c, row);
        }
        RepaintCell(Col(), Row());
    }

    // KeyDownAfter does not run for a key handled here, which is why HomeEndKey updates the row
    // selection itself. With a single, always fixed row nothing has moved, and the base grid gets
    // the key.
    if ((key == VK_HOME || key == VK_END) && HomeEndKey(key, Shift, row)) {
        if (FFixedRowAlways && RowCount() == 1) {
            Standard = true;
            return true;
        }
        report(key);
        Msg.Result = 0;
        return true;
    }

    // On a merged node row, Right expands and Left contracts, and the key still goes on to the
    // later rules and the standard move.
    if ((key == VK_RIGHT || key == VK_LEFT) && IsNode(row) && IsMergedCell(Col(), row)) {
        if (key == VK_RIGHT) ExpandNode(RemapRowInv(row));
        else ContractNode(RemapRowInv(row));
    }

    if (key == VK_TAB && Options().Contains(goTabs)) {
        TabEdit(Shift.Contains(ssShift));
        return true;
    }

    // SkipFixedKey has already moved the cell and set the code to 0. Returning false still lets
    // KeyDownAfter run, where no key rule matches 0 but the change of selection is reported.
    if (navigation_->SkipFixedCells() && SkipFixedKey(Msg.CharCode, Shift)) return false;

    // Runs before the standard Down so that the new row already exists when the base grid tries to
    // step onto it.
    if (Msg.CharCode == VK_DOWN && navigation_->AppendOnArrowDown()) AppendOnDown();

    if (FSelectionRectangle && !SameRect(Selection(), lastKeySelection_)) {
        lastKeySelection_ = Selection();
        Invalidate();
    }
    return false;
}

// False leaves the key to the standard handling. The first and last column mode is handled here
// only under goRowSelect.
bool ZIzeDavudaVeda::HomeEndKey(Word Key, TShiftState Shift, int OldRow) {
    const THomeEndAction mode = navigation_->HomeEndKey();
    const bool rowSelect = Options().Contains(goRowSelect);
    if (mode == heFirstLastColumn && !rowSelect) return false;
    if (FFixedRowAlways && RowCount() == 1) return true;
    const bool footer = floatingFooter_->Visible();
    // The last row above the fixed footers: 10 rows with one fixed footer give 8.
    const int lastRow = RowCount() - 1 - fixedFooters_;
    // Called after SetRow, so Row() is already the target. Shift+Home on row 5 with one fixed row
    // gives From 5 and To 1. Without Shift nothing is extended: in disjunct mode the old row marks
    // are cleared and marking starts afresh from the new position.
    auto selectRows = [&](int From, int To) {
        const bool disjunct = mouseActions_->DisjunctRowSelect();
        if (!Shift.Contains(ssShift)) {
            if (disjunct) {
                ClearRowSelect();
                SelectToRowSelect(false);
            }
            return;
        }
        // Anchored at the row the key was pressed on; the far edge becomes current.
        SetSelection(TGridRect{0, From, ColCount() - 1, To});
        if (disjunct) SelectToRowSelect(false);
    };
    if (mode == heFirstLastRow) {
        if (Key == VK_HOME) {
            SetRow(TBaseGrid::FixedRows());
            SelectBaseCell();
            selectRows(OldRow, Row());
        } else {
            // With a floating footer the last row is the footer itself: of 10 rows, row 9 is the
            // footer and End goes to 8.
            const int target = footer && RowCount() > 2 ? RowCount() - 2 : lastRow;
            // The top row that brings the end of the grid into view: 50 rows with 10 visible give
            // 40. With 5 rows the difference is -5, and the maximum raises it to the first row
            // below the fixed ones.
            const int topFit = std::max(TBaseGrid::FixedRows(), RowCount() - VisibleRowCount());
            SetRow(std::max(TBaseGrid::FixedRows(), target));
            if (fixedFooters_ > 0 && !footer) SetTopRow(topFit);
            SelectBaseCell();
            selectRows(OldRow, Row());
            if (footer) SetTopRow(topFit);
        }
        return true;
    }
    if (Key == VK_HOME) {
        SetCol(FixedColsVis());
        SetLeftCol(FixedColsVis());
        SelectBaseCell();
    } else {
        SetCol(ColCount() - 1);
        SelectBaseCell();
        // The same fit for columns: 30 columns with 8 visible scroll to 22, and never into the
        // fixed columns.
        SetLeftCol(std::max(TBaseGrid::FixedCols(), ColCount() - VisibleColCount()));
    }
    return true;
}

// Acts only if the next cell in the arrow's direction is fixed; other moves are left to the base
// grid. The scan looks for the first cell beyond the fixed block that is not fixed.
bool ZIzeDavudaVeda::SkipFixedKey(Word& Key, TShiftState Shift) {
    Word k = Key;
    const int col = Col(), row = Row();
    const int fixedCols = TBaseGrid::FixedCols(), fixedRows = TBaseGrid::FixedRows();
    auto done = [&](int c, int r) {
        if (c != col || r != row) {
            SetCol(c);
            SetRow(r);
        }
        // The handler gets a copy so it cannot bring the key back; the code is then set to 0 to
        // keep the base grid from moving a second time.
        Word copy = Key;
        if (OnKeyDown) OnKeyDown(this, copy, Shift);
        Key = 0;
        return true;
    };
    if (k == VK_LEFT && col > fixedCols && IsFixed(col - 1, row)) {
        // From column 6 with columns 5 and 4 fixed, c stops at 3. If all columns down to the limit
        // are fixed, c ends on a fixed cell, the cursor stays at col, and the key is still
        // consumed.
        int c = col - 1;
        while (c > fixedCols && IsFixed(c, row)) --c;
        return done(c >= fixedCols && !IsFixed(c, row) ? c : col, row);
    }
    if (k == VK_UP && row > fixedRows && IsFixed(col, row - 1)) {
        int r = row - 1;
        while (r > fixedRows && IsFixed(col, r)) --r;
        return done(col, r >= fixedRows && !IsFixed(col, r) ? r : row);
    }
    // Fixed columns on the right are out of reach: 10 columns with 2 of them fixed give 8, so the
    // scan stops at 7 at the latest.
    const int rightEnd = ColCount() - fixedRightCols_;
    if (k == VK_RIGHT && col < rightEnd - 1 && IsFixed(col + 1, row)) {
        int c = col + 1;
        while (c < rightEnd - 1 && IsFixed(c, row)) ++c;
        return done(c < rightEnd && !IsFixed(c, row) ? c : col, row);
    }
    const int bottomEnd = RowCount() - fixedFooters_;
    if (k == VK_DOWN && row < bottomEnd - 1 && IsFixed(col, row + 1)) {
        int r = row + 1;
        while (r < bottomEnd - 1 && IsFixed(col, r)) ++r;
        return done(col, r < bottomEnd && !IsFixed(col, r) ? r : row);
    }
    return false;
}

void ZIzeDavudaVeda::AppendOnDown() {
    const bool footer = floatingFooter_->Visible();
    // The floating footer is the grid's last row (a fixed footer in its fixed style):
    // appending happens from the row just above it.
    const int last = footer ? RowCount() - 2 : RowCount() - 1 - fixedFooters_;
    if (Row() != last) return;
    bool canAdd = true;
    if (OnCanAddRow) OnCanAddRow(this, canAdd);
    if (!canAdd) return;
    DoAppendRow();
    if (footer && RowCount() >= 2) {
        // The footer row moves down whole: texts, cell properties and calculation kinds.
        const int from = RowCount() - 2;
        const int footerRow = RemapRowInv(from);
        // The map given here moves the footer's row down by one and leaves all other rows as they
        // are.
        UndoFollowsRows([=](int r) { return r == footerRow ? footerRow + 1 : r; });
        MoveRowData(RowCount() - 1, from);
        // Clearing must follow the move, or the footer's texts would be lost. The loop runs over
        // store columns, not just those on screen.
        for (int c = 0; c < StoreColCount(); ++c) SetCells(c, from, AnsiString());
        CalcFooter(-1);
    }
    // Fixed footers refuse the standard Down: step onto the new row here. Under a floating
    // footer the standard Down reaches it by itself.
    if (fixedFooters_ > 0 && !footer) SetRow(Row() + 1);
    if (OnAutoAddRow) OnAutoAddRow(this, Row());
}

void ZIzeDavudaVeda::InsertRowAtKey() {
    bool can = true;
    QueryInsertRow(Row(), can);
    if (!can) return;
    if (navigation_->InsertPosition() == pInsertAfter) {
        // A grid reduced to its fixed rows has no data row to insert after, so the row goes in
        // directly and the cursor is put on row 1.
        if (FFixedRowAlways && RowCount() == TBaseGrid::FixedRows()) {
            InsertRows(Row(), 1);
            SetRow(1);
        } else {
            DoInsertRow(Row() + 1);
            if (Row() + 1 < RowCount()) SetRow(Row() + 1);
        }
    } else {
        DoInsertRow(Row());
    }
    CalcFooter(-1);
}

void ZIzeDavudaVeda::DeleteRowAtKey() {
    // Counts the rows between the fixed rows and the fixed footers: 5 rows with one of each leave
    // 3. At 0 there is nothing to delete.
    if (RowCount() - TBaseGrid::FixedRows() - fixedFooters_ < 1) return;
    bool can = true;
    if (OnCanDeleteRow) OnCanDeleteRow(this, Row(), can);
    if (!can) return;
    DoDeleteRow(Row());
    // Deleting the last data row can leave the cursor on the floating footer. With 6 rows,
    // deleting row 4 makes row 4 the footer, so the cursor steps back to 3. InitValidate comes
    // after this so that it gets the final cell.
    if (floatingFooter_->Visible() && Row() == RowCount() - 1 && RowCount() >= 2) SetRow(RowCount() - 2);
    InitValidate(Col(), Row());
    CalcFooter(-1);
}

void ZIzeDavudaVeda::KeyDownAfter(Word Key, TShiftState Shift, const TGridRect& Before, int OldLeft) {
    const bool ctrl = Shift.Contains(ssCtrl), shiftDown = Shift.Contains(ssShift);
    const bool alt = Shift.Contains(ssAlt);
    if ((Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) &&
        Options().Contains(goRowSelect) && navigation_->KeepHorizScroll()) {
        // Puts back the horizontal position from before the key, in case the standard vertical
        // move scrolled the row-selecting grid sideways.
        StartUpdate();
        SetLeftCol(OldLeft);
        ResetUpdate();
    }
    const bool disRow = mouseActions_->DisjunctRowSelect(), disCol = mouseActions_->DisjunctColSelect();
    // Persistent row marks are kept under the number RemapRowInv gives, others under the row on
    // screen. Each call below that marks a row must use the matching number.
    const int s = disRow && mouseActions_->RowSelectPersistent() ? RemapRowInv(Row()) : Row();

    // Clipboard shortcuts come first: Ctrl+Shift+Insert is a copy, not a paste or an insert.
    if (navigation_->AllowClipboardShortCuts() && ClipboardShortcut(Key, ctrl, shiftDown)) return;
    if (Key == VK_INSERT && navigation_->AllowInsertRow() && !ctrl && !shiftDown && !alt) InsertRowAtKey();

    if (Key == 'A' && ctrl && (Options().Contains(goRowSelect) || Options().Contains(goRangeSelect))) {
        // Covers only the cells inside the fixed edges: 10 columns with one fixed on each side
        // give 1 to 8.
        const TGridRect all{FixedColsVis(), TBaseGrid::FixedRows(), ColCount() - fixedRightCols_ - 1,
                            RowCount() - 1 - fixedFooters_};
        if (disRow) {
            for (int r = all.Top; r <= all.Bottom; ++r)
                SetRowSelect(mouseActions_->RowSelectPersistent() ? RemapRowInv(r) : r, true);
        } else {
            UpdateOnSelection(all);
        }
        SetSelection(all);
        return;
    }

    const bool nav = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME ||
                     Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN;
    // A plain move from row 3 to row 4 leaves only 4 marked, Ctrl keeps the earlier marks and adds
    // 4, and Shift extends the marks to the current row.
    if (nav && disRow) {
        if (!shiftDown && !ctrl) ClearRowSelect();
        if (shiftDown) SelectToRowSelect(false);
        else SetRowSelect(s, true);
    }
    if (nav && disCol) {
        if (!shiftDown && !ctrl) ClearColSelect();
        SetColSelect(Col(), true);
    }
    if (Key == VK_SPACE && disRow) SetRowSelect(s, !GetRowSelect(s));
    if (Key == VK_SPACE && disCol) SetColSelect(Col(), !GetColSelect(Col()));

    // When clipboard shortcuts are allowed, Shift+Delete was already taken as a cut above and does
    // not delete a row.
    if (Key == VK_DELETE && navigation_->AllowDeleteRow() && !alt) DeleteRowAtKey();

    if (Key == VK_F2) {
        InitValidate(Col(), Row());
        const int c = RemapCol(Col());
        if (c >= 0 && c < StoreColCount() && UpperCase(GetCellEx(c, Row())).find("<CONTROL") != AnsiString::npos)
            AdvanceHTMLEdit(Col(), Row(), AnsiString());
    }
    // Compares with the selection saved before any stage ran, so moves made by the rules are
    // reported as well as standard ones.
    if (!SameRect(Selection(), Before)) {
        const TGridRect n = Selection();
        SelectionChanged(n.Left, n.Top, n.Right, n.Bottom);
    }
}

bool ZIzeDavudaVeda::ClipboardShortcut(Word Key, bool Ctrl, bool Shift) {
    enum { None, Cut, Paste, Copy } action = None;
    // In the table's order: the first match wins.
    if (Ctrl && Key == 'X') action = Cut;
    else if (Ctrl && Key == 'V') action = Paste;
    else if (Ctrl && (Key == VK_INSERT || Key == 'C')) action = Copy;
    else if (Shift && Key == VK_INSERT) action = Paste;
    else if (Shift && Key == VK_DELETE) action = Cut;
    if (action == None) return false;
    bool allow = true;
    const auto& event = action == Cut ? OnClipboardCut : action == Paste ? OnClipboardPaste : OnClipboardCopy;
    if (event) event(this, allow);
    // A refused action still counts as handled; otherwise a refused Shift+Delete would go on to
    // delete the row.
    if (!allow) return true;
    if (action == Cut) CutSelectionToClipboard();
    else if (action == Paste) PasteSelectionFromClipboard();
    else CopySelectionToClipboard();
    return true;
}

void ZIzeDavudaVeda::TabEdit(bool Backward) {
    // WMKeyDown stops after this method, so the event is raised here. A handler cancels the move
    // by changing the key.
    if (OnKeyDown) {
        Word k = VK_TAB;
        OnKeyDown(this, k, Backward ? TShiftState{ssShift} : TShiftState{});
        if (k != VK_TAB) return;
    }
    const int fixedRows = TBaseGrid::FixedRows(), fixedCols = TBaseGrid::FixedCols();
    const int firstCol = FixedColsVis();
    const int end = ColCount() - NumFixedRightVis();  // first column past the usable ones
    const int lastRow = RowCount() - 1 - fixedFooters_;
    const int row = Row(), col = Col();
    auto editable = [&](int c) {
        const int real = RemapCol(c);
        return real >= 0 && real < StoreColCount() && IsEditable(real, row);
    };
    auto moveTo = [&](int c, int r) { FocusCell(std::max(0, c), std::max(0, r), true); };
    // Posted rather than sent, so the parent handles the Tab only after this key message is
    // finished.
    auto tabToParent = [&] {
        if (navigation_->TabToNextAtEnd() && Parent()) PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_TAB, 0);
    };
    const bool topBottom = navigation_->TabAdvanceDirection() == adTopBottom;
    // Goes up one row, from the first data row to the bottom of the previous column, and from the
    // first column round to the last usable one.
    if (Backward && topBottom) {
        if (row > fixedRows) moveTo(col, row - 1);
        else moveTo(col > firstCol ? col - 1 : end - 1, lastRow);
    } else if (Backward) {
        if (col > firstCol) {
            // Finds the nearest editable column to the left: from 5, with 4 and 3 not editable, it
            // goes to 2. If there is none, the cursor stays.
            for (std::uint16_t k = 1; col - k >= firstCol; ++k)
                if (editable(col - k)) {
                    moveTo(col - k, row);
                    break;
                }
        } else {
            int c = end - 1;
            for (std::uint16_t k = 1; end - k >= fixedCols; ++k) {
                c = end - k;
                if (editable(c)) break;
            }
            moveTo(c, row > fixedRows ? row - 1 : lastRow);
        }
    } else if (topBottom) {
        // Steps past a merged cell: a span Y of 2 at row 4 gives 7, and a Y of 0 gives the next
        // row. The maximum guarantees at least one step.
        const int below = row + std::max(1, CellSpan(col, row).Y + 1);
        if (below < RowCount() - fixedFooters_) moveTo(col, below);
        else if (col < end - 1) moveTo(col + 1, fixedRows);
        else {
            moveTo(firstCol, fixedRows);
            tabToParent();
        }
    } else {
        // The last column the cell covers: column 2 with a span X of 2 gives 4, so the search
        // starts at 5.
        const int x = col + std::max(0, CellSpan(col, row).X);
        if (x + 1 < end) {
            int found = -1;
            for (std::uint16_t k = 1; x + k < end; ++k)
                if (editable(x + k)) {
                    found = x + k;
                    break;
                }
            // With no editable column left in this row, the move goes on to the next row. On the
            // last row it returns to the first data row and may also pass the Tab to the parent.
            if (found >= 0) moveTo(found, row);
            else if (row >= lastRow) {
                moveTo(col, fixedRows);
                tabToParent();
            } else {
                moveTo(fixedCols, row + 1);
            }
        } else if (row >= lastRow) {
            moveTo(firstCol, fixedRows);
            tabToParent();
        } else {
            moveTo(firstCol, row + 1);
        }
    }
    // An always-open editor comes back on the new cell as the grid takes the focus.
    if (navigation_->AlwaysEdit() && HandleAllocated() && CanFocus()) SetFocus();
}

void ZIzeDavudaVeda::CMDialogChar(TMessage& Message) {
    auto& msg = reinterpret_cast<TWMKey&>(Message);
    // Bit 29 of the key data: Alt held.
    if (msg.KeyData & 0x20000000) {
        TBaseGrid::Dispatch(Message);
        return;
    }
    // Without Alt the message ends here as unhandled, so a plain letter typed in the grid does not
    // trigger a control's accelerator through it.
    msg.CharCode = 0;
    Message.Result = 0;
}
