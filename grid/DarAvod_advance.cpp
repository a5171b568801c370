// Moving on after an edit: the walk to the next editable cell, the grid's character
// handler (Enter, Esc, the typed start character, the incremental search) and the inline
// editors of a mini-HTML cell's controls.
#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "grid/MiniHtml.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

int ZIzeDavudaVeda::FixedColsVis() { return TBaseGrid::FixedCols(); }

int ZIzeDavudaVeda::NumFixedRightVis() { return std::min(fixedRightCols_, ColCount()); }

void ZIzeDavudaVeda::AdvanceEdit(int ACol, int ARow, bool Force, bool ShowEditor, bool Forward,
                                 bool Recursing) {
    if (!navigation_->AdvanceOnEnter() && !Force) return;
    if (mouseActions_->RangeSelectAndEdit() && !Options().Contains(goEditing))
        SetOptions(Options() + TGridOptions{goEditing});
    if (!Recursing) advanceOrigin_ = {ACol, ARow};
    const TGridCoord start{ACol, ARow};
    startChar_.clear();
    const int firstCol = FixedColsVis(), firstRow = TBaseGrid::FixedRows();
    // Cells that are not editable are passed one by one, for one round of the grid at most:
    // with no editable cell at all the walk ends where it began.
    const long long limit = (long long)ColCount() * RowCount() + 1;
    bool found = false;
    for (long long step = 0; step < limit; ++step) {
        const TPoint span = CellSpan(RemapCol(ACol), ARow);
        const int lastRow = RowCount() - fixedFooters_ - 1;
        if (Forward && navigation_->AdvanceDirection() == adLeftRight) {
            if (ACol + span.X < ColCount() - NumFixedRightVis() - 1) {
                ACol += span.X + 1;
            } else if (ARow + 1 != RowCount() - fixedFooters_) {
                ACol = firstCol;
                ++ARow;
            } else if (navigation_->AdvanceInsert()) {
                bool canAdd = true;
                QueryAddRow(canAdd);
                ACol = firstCol;
                if (canAdd) {
                    AddRow();
                    ++ARow;
                    if (OnAutoAddRow) OnAutoAddRow(this, RowCount() - fixedFooters_ - 1);
                    bool any = false;
                    for (int c = firstCol; c < ColCount() && !any; ++c) any = IsEditable(RemapCol(c), ARow);
                    if (!any) return;
                }
            } else {
                ACol = firstCol;
                ARow = firstRow;
            }
        } else if (Forward) {
            if (ARow + 1 >= RowCount() - fixedFooters_) {
                if (ACol + 1 != ColCount() - fixedRightCols_) {
                    ARow = firstRow;
                    ++ACol;
                    if (ACol >= ColCount()) ACol = firstCol;
                } else if (navigation_->AdvanceInsert()) {
                    SetColCount(ColCount() + 1);
                    ACol += span.X + 1;
                    ARow = firstRow;
                    if (OnAutoInsertCol) OnAutoInsertCol(this, ColCount() - fixedRightCols_ - 1);
                    bool any = false;
                    for (int r = firstRow; r < RowCount() - fixedFooters_ && !any; ++r)
                        any = IsEditable(RemapCol(ACol), r);
                    if (!any) return;
                } else {
                    ACol = firstCol;
                    ARow = firstRow;
                }
                Invalidate();
            } else {
                ++ARow;
            }
        } else if (navigation_->AdvanceDirection() == adLeftRight) {
            if (ACol > firstCol) {
                --ACol;
            } else {
                ARow = ARow > firstRow ? ARow - 1 : lastRow;
                ACol = ColCount() - fixedRightCols_ - 1;
            }
        } else {
            if (ARow > firstRow) {
                --ARow;
            } else {
                ACol = ACol > firstCol ? ACol - 1 : ColCount() - fixedRightCols_ - 1;
                ARow = lastRow;
            }
        }
        if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
        if (IsEditable(RemapCol(ACol), ARow)) {
            found = true;
            break;
        }
        if (ACol == start.X && ARow == start.Y) return;
    }
    if (!found) return;

    bool allow = true;
    int newRow = ARow, newCol = ACol;
    if (OnAutoAdvance) OnAutoAdvance(this, advanceOrigin_.Y, advanceOrigin_.X, newRow, newCol, allow);
    if (allow && OnCellChanging) OnCellChanging(this, advanceOrigin_.Y, advanceOrigin_.X, newRow, newCol, allow);
    if (allow && (newCol < 0 || newRow < 0 || newCol >= ColCount() || newRow >= RowCount())) allow = false;
    {
        TFlagScope<bool> advancing(inAdvance_, true);
        if (allow) FocusCell(newCol, newRow, true);
        else SelectCell(start.X, start.Y);
    }
    if (!allow) return;
    ACol = Col();
    ARow = Row();
    const int real = RemapCol(ACol);
    const bool staticEdit = HasStaticEdit(real, ARow);
    if (!((ShowEditor || staticEdit) && IsEditable(real, ARow))) return;
    TCustomGrid::ShowEditor();
    if (!staticEdit) return;
    {
        TFlagScope<bool> advancing(inAdvance_, true);
        const int originReal = RemapCol(advanceOrigin_.X);
        const bool originStatic = advanceOrigin_.X >= 0 && advanceOrigin_.X < ColCount() &&
                                  advanceOrigin_.Y >= 0 && advanceOrigin_.Y < RowCount() &&
                                  HasStaticEdit(originReal, advanceOrigin_.Y);
        // Walking from a plain cell onto a check box or radio group clicks it.
        if (!originStatic) {
            if (HasCheckBox(real, ARow)) ToggleCheck(real, ARow, true);
            else if (IsRadio(real, ARow)) ToggleRadio(real, ARow, true);
        }
        if (navigation_->AdvanceDirection() == adTopBottom) HideEditor();
    }
    bool unused = true;
    if (OnCellChanging) OnCellChanging(this, advanceOrigin_.Y, advanceOrigin_.X, Row(), Col(), unused);
    if (advanceOrigin_.X >= 0 && advanceOrigin_.X < ColCount() && advanceOrigin_.Y >= 0 &&
        advanceOrigin_.Y < RowCount() && !IsInplaceKind(EditorKindAt(RemapCol(advanceOrigin_.X), advanceOrigin_.Y)))
        HideEditor();
}

// ---- The grid's characters ---------------------------------------------------------------------

void ZIzeDavudaVeda::KeyPress(char& Key) {
    TInplaceEdit* ie = InplaceEditor();
    // An edit whose cell the scroll bar paged away is still open: the keys go on in it (the
    // base grid brings the cell back and hands them to the editor).
    const bool editorShown = editorOpen_ || (ie && ie->Visible()) || InplaceEditPending(false);
    if (Key == 0x1B) {
        if (Options().Contains(goEditing) && editPending_) RestoreCache();
        Key = 0;
        return;
    }
    if (Key == '\r') {
        const int c = RemapCol(Col());
        // Enter in the grid over its open text editor ends the edit as Enter in the editor
        // does: the text is validated before the editor closes; a refused one stays open.
        // So does Enter on an edit the scroll bar paged away, its editor hidden.
        if (editPending_ && ie && (ie->Visible() || InplaceEditPending(false)) && EditorMode() &&
            IsInplaceKind(activeEditor_) && !IsSpecialOpen()) {
            if (!ValidateCell(ie->Text())) {
                Key = 0;
                return;
            }
            ie->SetText(GetCurrentCell());
        }
        if (!navigation_->AdvanceOnEnter() && !IsEditable(c, Row())) {
            if (OnKeyPress) OnKeyPress(this, Key);
            Key = 0;
            return;
        }
        if (editorShown || HasStaticEdit(c, Row())) {
            AdvanceEdit(Col(), Row(), false, false, true);
            if (HasStaticEdit(c, Row())) {
                if (OnKeyPress) OnKeyPress(this, Key);
                return;
            }
        }
    }
    const Byte b = Byte(Key);
    if (!Options().Contains(goEditing) && navigation_->AutoGotoWhenSorted() && b >= 0x20) {
        if (navigation_->AutoGotoIncremental()) FIncrementalSearch += Key;
        else FIncrementalSearch = AnsiString(1, Key);
        searchIdle_ = 0;
        const int r = Search(FIncrementalSearch);
        if (r < 0) FIncrementalSearch.clear();
        else SetRow(r);
    } else if (!Options().Contains(goEditing) && navigation_->AutoGotoWhenSorted() &&
               navigation_->AutoGotoIncremental() && b == 0x08 && !FIncrementalSearch.empty()) {
        FIncrementalSearch.erase(cp949::CharStart(FIncrementalSearch, FIncrementalSearch.size() - 1));
        searchIdle_ = 0;
        if (!FIncrementalSearch.empty()) {
            const int r = Search(FIncrementalSearch);
            if (r >= 0) SetRow(r);
        }
    }
    // A character typed over a closed editor opens it and arrives there whole (both bytes
    // of a Korean one), through the editor's own filter.
    if (Options().Contains(goEditing) && !editorShown && b >= 0x20 && b != 0x7F) {
        TCustomControl::KeyPress(Key);
        if (Key == 0) return;
        if (cp949::IsLeadByte(b) && !startLead_) {
            startLead_ = Key;
            Key = 0;
            return;
        }
        startChar_ = startLead_ ? AnsiString{startLead_, Key} : AnsiString(1, Key);
        startLead_ = 0;
        Key = 0;
        // A cell the scroll bars moved out of view is typed on as a shown one: it comes back
        // into view first, or its editor would open hidden and lose the typing.
        if (!CurrentCellInView()) ScrollInView(Col(), Row());
        TCustomGrid::ShowEditor();
        TInplaceEdit* ed = InplaceEditor();
        if (!startChar_.empty() && ed && ed->Visible() && !IsSpecialOpen()) {
            ed->SelectAll();
            for (char ch : startChar_) ed->Perform(WM_CHAR, Byte(ch));
        }
        startChar_.clear();
        return;
    }
    startLead_ = 0;
    TBaseGrid::KeyPress(Key);
}

int ZIzeDavudaVeda::Search(const AnsiString& S) {
    const int col = sortSettings_->Show() ? sortSettings_->Column() : 1;
    if (col < 0 || col >= ColCount()) return -1;
    if (RowCount() <= 1) return -1;
    const AnsiString key = cp949::Upper(S);
    // Fixed footer rows are looked in too: a typed name finds a total row labelled with it.
    for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r) {
        const AnsiString cell = cp949::Upper(HTMLStrip(GetGridCell(RemapCol(col), r)));
        if (cell.compare(0, key.size(), key) == 0) return r;
    }
    return -1;
}

// ---- Inline controls of mini-HTML cells ----------------------------------------------------

void ZIzeDavudaVeda::AdvanceHTMLEdit(int ACol, int ARow, const AnsiString& CurrentID) {
    const int real = RemapCol(ACol);
    const AnsiString text = GetGridCell(real, ARow);
    const AnsiString id = GetNextControlID(text, CurrentID);
    if (id.empty()) {
        if (HandleAllocated() && CanFocus()) SetFocus();
        return;
    }
    THtmlDrawResult res;
    res.ControlID = id;  // reported as if under the point
    HitCellHtml(ACol, ARow, -1, -1, res);
    if (res.ControlID != id) return;
    ControlEnter(ACol, ARow, id, res.ControlType, res.ControlValue, res.ControlRect);
}

void ZIzeDavudaVeda::ControlEnter(int ACol, int ARow, const AnsiString& ControlID,
                                  const AnsiString& ControlType, const AnsiString& Value, const TRect& R) {
    TGridEditors& ed = Editors();
    cellControlCell_ = {ACol, ARow};
    cellControlID_ = ControlID;
    TWinControl* c;
    if (ControlType == "COMBO") {
        c = ed.ControlCombo;
        ed.ControlCombo->Items()->Clear();
        bool edit = false;
        int drop = 8;
        if (OnControlComboList)
            OnControlComboList(this, ARow, ACol, ControlID, ControlType, Value, ed.ControlCombo->Items(),
                               edit, drop);
        ed.ControlCombo->SetStyle(edit ? csDropDown : csDropDownList);
        ed.ControlCombo->SetDropDownCount(drop);
        ed.ControlCombo->SetText(Value);
        if (!edit) ed.ControlCombo->SetItemIndex(ed.ControlCombo->Items()->IndexOf(Value));
    } else {
        c = ed.ControlEdit;
        ed.ControlEdit->SetPasswordChar(ControlType == "PASSWORD" ? '*' : char(0));
        ed.ControlEdit->SetText(Value);
    }
    c->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    c->SetVisible(true);
    c->SetEnabled(true);
    activeCellControl_ = c;
    if (HandleAllocated() && c->CanFocus()) c->SetFocus();
}

AnsiString ZIzeDavudaVeda::GetCtrlVal(int ACol, int ARow, const AnsiString& CtrlID) {
    AnsiString v;
    GetControlValue(GetCellEx(ACol, ARow), CtrlID, v);
    return v;
}

bool ZIzeDavudaVeda::SetCtrlVal(int ACol, int ARow, const AnsiString& CtrlID, const AnsiString& Value) {
    AnsiString text = GetCellEx(ACol, ARow);
    if (!SetControlValue(text, CtrlID, Value)) return false;
    SetCellEx(ACol, ARow, text);
    return true;
}

void ZIzeDavudaVeda::ControlExit(bool Store, Word Key, TShiftState Shift) {
    TWinControl* c = activeCellControl_;
    if (!c) return;
    activeCellControl_ = nullptr;
    const TGridCoord cell = cellControlCell_;
    const AnsiString id = cellControlID_;
    const AnsiString value = c->Text();
    c->SetVisible(false);
    c->SetEnabled(false);
    if (cell.X < 0 || cell.Y < 0 || cell.X >= ColCount() || cell.Y >= RowCount()) return;
    const int real = RemapCol(cell.X);
    if (Store && SetCtrlVal(real, cell.Y, id, value) && OnControlEditDone)
        OnControlEditDone(this, cell.Y, real, id, AnsiString(), value);
    // Tab goes on to the next edit-like control of the cell; the last one gives the focus back.
    if (Key == VK_TAB && !Shift.Contains(ssShift)) AdvanceHTMLEdit(cell.X, cell.Y, id);
    else if (HandleAllocated() && CanFocus()) SetFocus();
}
