// The left button's press and release, header clicks (sorting on the release over the sort
// row, auto-sizing on a border double click) and the right button.
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "platform/controls/Forms.h"
#include "platform/system/Windows.h"

namespace {
// Within 4 pixels of a column's border a press or release belongs to the sizing.
constexpr int BorderMargin = 4;

// Puts the corners in ascending order so that loops can run from Left to Right. A selection of {5,
// 7, 2, 3} becomes {2, 3, 5, 7}.
TGridRect NormalRect(const TGridRect& s) {
    return {std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
            std::max(s.Top, s.Bottom)};
}
}  // namespace

// The comparison is strict: for a cell from 100 to 200, X of 103 or 197 is near a border, 104 or
// 196 is not. Without goColSizing the full width counts as the cell.
bool ZIzeDavudaVeda::NearColBorder(int X, const TRect& R) const {
    return Options().Contains(goColSizing) && (X - R.Left < BorderMargin || R.Right - X < BorderMargin);
}

// ---- Press -----------------------------------------------------------------------------------

void ZIzeDavudaVeda::WMLButtonDown(TMessage& Message) {
    const auto& m = reinterpret_cast<TWMMouse&>(Message);
    const int X = m.XPos, Y = m.YPos;
    const TShiftState shift = KeysToShiftState(m.Keys);
    // Event handlers may free the grid. After each step that can run one, the guard is asked
    // before another member is touched; keep this pattern when adding calls.
    TControlFreeGuard guard(this);
    pressedFlag_ = true;
    TGridCoord at = MouseCoord(X, Y);
    int ACol = at.X, ARow = at.Y;
    // Kept as the cell under the pointer, before the step to a merge's base. HeaderClickRelease
    // compares its row with the sort row.
    pressCell_ = at;
    bool allow = true;
    if (OnCanClickCell) OnCanClickCell(this, ARow, ACol, allow);
    if (guard.Freed() || !allow) return;

    if (zone_ == 5) {
        // A drag of the resize handle: the selection and the current cell stay as they are.
        resizeSource_ = Selection();
        // The copy is taken before the drag changes the selection; WMLButtonUp pastes it into the
        // resized one.
        CopySelectionToClipboard();
        selectionResizing_ = true;
        // The standard press may move the current cell and the selection, so both are saved first
        // and put back after it. SetSelection comes after FocusCell, as focusing would otherwise
        // have the last word on the selection.
        const TGridRect sel = Selection();
        const int col = Col(), row = Row();
        if (!Options().Contains(goEditing)) TBaseGrid::Dispatch(Message);
        if (guard.Freed()) return;
        FocusCell(col, row, true);
        SetSelection(sel);
        MouseMove(TShiftState(), X, Y);
        return;
    }

    FIncrementalSearch.clear();
    arrowTarget_ = {-1, -1};
    dragPending_ = false;
    pressedButton_ = {-1, -1};
    // The scroll position before the press, which PressStandard uses to undo scrolling caused by
    // the standard handling.
    pressLeftCol_ = LeftCol();
    pressTopRow_ = TopRow();
    // Looks a few pixels left or up, so that a press just past a border finds the cell the border
    // belongs to. With a border at 100, a press at 102 in row 0 looks at 97, the column on the
    // left. Row 0 shifts X alone, column 0 Y alone.
    sizingCell_ = ARow == 0 ? MouseCoord(X - 5, Y) : ACol != 0 ? MouseCoord(X - 5, Y - 4) : MouseCoord(X, Y - 4);
    pressPoint_ = {X, Y};
    const int fixedRows = TBaseGrid::FixedRows(), fixedCols = TBaseGrid::FixedCols();
    const bool fixedArea = ARow < fixedRows || (ACol < fixedCols && ARow >= fixedRows);

    // A press outside the cells closes the editor and goes to the base grid at most; no cell index
    // is valid from here on.
    if (ACol < 0 || ARow < 0) {
        HideInplaceEdit();
        if (!FFixedRowAlways) TBaseGrid::Dispatch(Message);
        return;
    }
    {
        // Merges lie in store columns: the one of the column shown here, its base where shown.
        const TPoint b = BaseCell(StoreCol(ACol), ARow);
        // From here ACol and ARow name the merge's base cell, so a press on any part of a merge
        // acts on the one cell that holds it.
        ACol = DisplColIndex(b.X);
        ARow = b.Y;
    }
    const TRect r = CellRect(ACol, ARow);

    // The grid's own sizing of fixed columns and rows.
    if (fixedColZone_ || fixedRowZone_) {
        // The state for WMLButtonUp, which applies the new size. The standard press is not run, so
        // the base grid starts no sizing or selection of its own.
        fixedSizing_ = true;
        fixedSizingCol_ = fixedColZone_;
        fixedSizingIndex_ = fixedZoneIndex_;
        sizingLinePos_ = fixedColZone_ ? X : Y;
        if (fixedColZone_) DrawSizingLine(X);
        else DrawSizingLineR(Y);
        return;
    }

    const bool isFixed = IsFixed(ACol, ARow);
    if (fixedArea || isFixed) {
        // A press on a header leaves the edited cell as any move does: a refused text keeps
        // the cell, editing goes on there and the press does nothing more (no sort on its
        // release, no header dragged).
        if (!JudgeInplaceEdit()) {
            // A row of -1 can't match the sort row, and this is what keeps HeaderClickRelease from
            // sorting.
            pressCell_ = {-1, -1};
            return;
        }
        HideInplaceEdit();
    }
    // Cells that IsFixed reports outside the header bands. They look pressed like headers, but
    // take a shorter path further down.
    const bool cellFixed = isFixed && !fixedArea;
    if ((fixedArea || cellFixed) && FFixedAsButtons && Options().Contains(goFixedVertLine) &&
        Options().Contains(goFixedHorzLine)) {
        // The rectangle is stored because the release may come elsewhere; WMLButtonUp draws the
        // raised edge at this same place.
        fixedButtonRect_ = r;
        fixedButtonDown_ = true;
        pressedButton_ = {ACol, ARow};
        if (HandleAllocated()) {
            TRect e = r;
            DrawEdge(Canvas(), e, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
            DrawEdge(Canvas(), e, BDR_SUNKENINNER, BF_TOPLEFT);
        }
    }

    // Cell content is looked up with c, while cell rectangles, focus and events use the display
    // column ACol. Mixing them goes wrong once columns are hidden or moved.
    const int c = RemapCol(ACol);
    if (!(ComponentState() & csDesigning)) {
        // A node in a header row toggles but gives false, so the press goes on; hence the separate
        // question whether the grid was freed.
        if (PressOnNode(ACol, ARow, X) || guard.Freed()) return;
        if (IsRadio(c, ARow) && (IsEditable(c, ARow) || controlLook_->RadioAlwaysActive())) {
            HideInplaceEdit();
            HandleRadioClick(c, ARow, X - r.Left, Y - r.Top);
            return;
        }
        if (ACol == 0 && ARow >= fixedRows && GroupColumn() != -1 && !mouseActions_->RowSelect()) return;
        // A press on a selected cell may start a drag, so the selection must survive it. Selecting
        // is put off to WMLButtonUp, which does it if dragPending_ is still set. Near a border the
        // sizing goes first.
        if ((IsSelected(ACol, ARow) || (ARow < fixedRows && !FEnhRowColMove)) && !Options().Contains(goEditing) &&
            dragDropSettings_->OleDropSource() && !mouseActions_->ColSelect() && !mouseActions_->AllSelect() &&
            !NearColBorder(X, r)) {
            dragPending_ = true;
            if (OnClickCell) OnClickCell(this, ARow, ACol);
            return;
        }
    }

    if (HasButton(c, ARow)) {
        HideInplaceEdit();
        if (!fixedArea && !cellFixed) FocusCell(ACol, ARow, true);
        if (guard.Freed()) return;
        TCellGraphic* g = GetCellGraphic(c, ARow);
        // Two 16-bit numbers are packed in each field: the low half holds the horizontal value,
        // the high half the vertical one. A CellValue of 0x00020005 puts the button 5 right of and
        // 2 below the cell's corner; CellIndex gives width and height. With no graphic the
        // rectangle is empty and no press hits it.
        const unsigned offset = g ? unsigned(g->CellValue) : 0, size = g ? unsigned(g->CellIndex) : 0;
        TRect b;
        b.Left = r.Left + int(offset & 0xFFFF);
        b.Top = r.Top + int(offset >> 16);
        b.Right = b.Left + int(size & 0xFFFF);
        b.Bottom = b.Top + int(size >> 16);
        if (PtInRect(b, TPoint{X, Y})) {
            PushButton(ACol, ARow, true);
            pressedButton_ = {ACol, ARow};
            // The capture brings the release to this window even when the pointer has left it;
            // WMLButtonUp gives it back.
            if (HandleAllocated()) SetCapture(Handle());
            if (OnClickCell) OnClickCell(this, ARow, ACol);
        }
        // A press beside the button, but in its cell, ends here too, without OnClickCell or the
        // standard press.
        return;
    }

    if (ACol >= ColCount() || ARow >= RowCount()) {
        TBaseGrid::Dispatch(Message);
        return;
    }
    // How far the pointer is from the border being sized: a press at 102 on a border at 100 gives
    // 2.
    sizingOffset_ = {0, 0};
    if (sizingCell_.X >= 0 && sizingCell_.Y >= 0) {
        const TRect sr = CellRect(sizingCell_.X, sizingCell_.Y);
        sizingOffset_ = {X - sr.Right, Y - sr.Bottom};
    }

    // Disjunct row and column flags.
    if (mouseActions_->DisjunctRowSelect() && ARow >= fixedRows && !(ACol == 0 && mouseActions_->HotmailRowSelect())) {
        // Without Ctrl the old row flags go, unless Alt keeps them. With Ctrl on a flagged row,
        // the unflagging waits for the release, because SelectToRowSelect would flag the row again
        // there.
        const int rr = mouseActions_->RowSelectPersistent() ? RemapRowInv(ARow) : ARow;
        if (!shift.Contains(ssCtrl)) {
            if (!shift.Contains(ssAlt)) ClearRowSelect();
        } else if (GetRowSelect(rr)) {
            unselectOnRelease_ = true;
        }
    }
    if (mouseActions_->DisjunctColSelect() && ACol >= fixedCols) {
        if (!shift.Contains(ssCtrl)) ClearColSelect();
        else if (GetColSelect(ACol)) unselectOnRelease_ = true;
    }

    // These helpers return true when they have dealt with the press, which then goes no further. A
    // false result still needs the guard, as handlers may have run.
    if (PressOnAnchor(ACol, ARow, c, X, Y) || guard.Freed()) return;

    pressMoveIndex_ = -1;
    PressOnHeader(ACol, ARow, shift);
    if (guard.Freed()) return;
    // A header press remembers which column or row could be dragged; data cells and the corner
    // leave -1.
    if (ARow < fixedRows && ACol >= fixedCols) pressMoveIndex_ = ACol;
    else if (ACol < fixedCols && ARow >= fixedRows) pressMoveIndex_ = ARow;
    grabOffset_ = {X - r.Left, Y - r.Top};

    if (PressOnCheckBox(ACol, ARow, c, X, Y) || guard.Freed()) return;

    // Starts from the grid's options, then GetCellReadOnly may change the flag for this one cell.
    bool editable = Options().Contains(goEditing) || mouseActions_->RangeSelectAndEdit();
    GetCellReadOnly(c, ARow, editable);
    const bool dataCell = ACol >= fixedCols && ARow >= fixedRows;
    if (mouseActions_->DirectEdit() && dataCell && editable) {
        HideInplaceEdit();
        if (HandleAllocated() && CanFocus()) SetFocus();
    }
    const TGridRect sel = Selection();
    // Taken before PressStandard changes the selection: true when this cell alone was selected
    // already. A merged cell thus opens its editor on the second click, not the first.
    const bool hit = PtInRect(r, TPoint{X, Y}) && sel.Left == ACol && sel.Right == ACol && sel.Top == ARow &&
                     sel.Bottom == ARow;
    // These cells report the click but skip the standard press, so they don't become current. A
    // fixed last-row footer stays silent.
    if (cellFixed) {
        const bool footerRow = ARow == RowCount() - 1 && floatingFooter_->Visible() &&
                               floatingFooter_->FooterStyle() == fsFixedLastRow;
        if (!footerRow && OnClickCell) OnClickCell(this, ARow, ACol);
        return;
    }
    PressStandard(Message, ACol, ARow, X, r);
    if (guard.Freed()) return;

    // The standard press works with the cell under the pointer, so the selection is set to the
    // merge's base afterwards. OnSelectCell can refuse this, and then the editor stays closed too.
    if (IsMergedCell(StoreCol(ACol), ARow) && !isFixed) {
        bool canSelect = true;
        if (OnSelectCell) OnSelectCell(this, ACol, ARow, canSelect);
        if (guard.Freed()) return;
        if (!Options().Contains(goRowSelect) && canSelect) SetSelection(TGridRect{ACol, ARow, ACol, ARow});
        if (hit && canSelect && editable) ShowInplaceEdit();
    }
    // Opens the editor on the first click. The 4 pixels at each side are left to column sizing,
    // and cells with a check box or button keep their own click.
    if (mouseActions_->DirectEdit() && dataCell && editable && !HasCheckBox(c, ARow) && !HasButton(c, ARow) &&
        X - r.Left >= BorderMargin && r.Right - X >= BorderMargin) {
        FocusCell(ACol, ARow, true);
        InitValidate(Col(), Row());
        ShowInplaceEdit();
        if (guard.Freed()) return;
    }
    // Last, because the editor has to be open and in its final place before a pointer position can
    // be turned into a character.
    PlaceCaretAtPress(X, Y);
}

void ZIzeDavudaVeda::PlaceCaretAtPress(int X, int Y) {
    TInplaceEdit* ed = InplaceEditor();
    if (!mouseActions_->CaretPositioning() || !ed || !ed->Visible() || !EditorMode()) return;
    // The point is made relative to the editor: with the editor's left at 50, an X of 62 becomes
    // 12.
    ed->SetSelStart(ed->CharFromPos(TPoint{X - ed->Left(), Y - ed->Top()}));
    ed->SetSelLength(0);
}

void ZIzeDavudaVeda::PressStandard(TMessage& Message, int ACol, int ARow, int X, const TRect& R) {
    TControlFreeGuard guard(this);
    // With the selection hidden, the standard press is left out, but the click event below still
    // comes.
    if (!FSelectionHidden) {
        const bool alwaysEdit = navigation_->AlwaysEdit();
        // Switched off so that the base press doesn't act under always-edit, then restored. If the
        // grid was freed, the function leaves before using navigation_ again.
        navigation_->SetAlwaysEdit(false);
        TBaseGrid::Dispatch(Message);
        if (guard.Freed()) return;
        navigation_->SetAlwaysEdit(alwaysEdit);
    }
    // A press past the fully visible columns or rows would go on selecting and scrolling; dropping
    // back to gsNormal stops the range there.
    if (FGridState == gsSelecting && mouseActions_->NoAutoRangeScroll() &&
        (ACol >= LeftCol() + VisibleColCount() || ARow >= TopRow() + VisibleRowCount()))
        FGridState = gsNormal;
    // The standard press scrolls a partly visible row into view; this puts the former top row
    // back.
    if (mouseActions_->NoScrollOnPartialRow() && TopRow() != pressTopRow_) SetTopRow(pressTopRow_);
    if (Options().Contains(goRowSelect) && navigation_->KeepHorizScroll() && LeftCol() != pressLeftCol_) {
        StartUpdate();
        SetLeftCol(pressLeftCol_);
        ResetUpdate();
    }
    // A press on the border belongs to sizing and isn't reported as a cell click.
    if (!NearColBorder(X, R) && OnClickCell) OnClickCell(this, ARow, ACol);
    if (guard.Freed()) return;
    if (OnCellValidate) InitValidate(Col(), Row());
}

bool ZIzeDavudaVeda::PressOnNode(int ACol, int ARow, int X) {
    if (ACol != 0 || !IsNode(ARow) || !InNodeRect(ARow, X)) return false;
    // A header node switches the whole grid. Its state is read first, because ExpandAll or
    // ContractAll may change what GetNodeState answers.
    if (ARow < TBaseGrid::FixedRows()) {
        if (mouseActions_->NodeAllExpandContract()) {
            const bool contracted = GetNodeState(ARow);
            if (contracted) ExpandAll();
            else ContractAll();
            SetNodeState(ARow, !contracted);
        }
        return false;
    }
    TControlFreeGuard guard(this);
    // Fetched before the node changes, since expanding or contracting shifts the display rows that
    // the mapping depends on.
    const int real = RemapRowInv(ARow);
    bool allow = true;
    // A true state means contracted, so this branch expands. The Before event can refuse through
    // allow, and then neither the change nor the After event happens.
    if (GetNodeState(ARow)) {
        if (OnBeforeExpandNode) OnBeforeExpandNode(this, ARow, real, allow);
        if (guard.Freed()) return true;
        if (allow) {
            ExpandNode(ARow);
            if (OnExpandNode) OnExpandNode(this, ARow, real);
        }
    } else {
        if (OnBeforeContractNode) OnBeforeContractNode(this, ARow, real, allow);
        if (guard.Freed()) return true;
        if (allow) {
            ContractNode(ARow);
            if (OnContractNode) OnContractNode(this, ARow, real);
        }
    }
    // Runs after a refused change as well: the click still moves to the node's row.
    if (!guard.Freed() && mouseActions_->MoveRowOnNodeClick()) SetRow(ARow);
    return true;
}

bool ZIzeDavudaVeda::HitCellHtml(int ACol, int ARow, int X, int Y, THtmlDrawResult& Result) {
    const int real = RemapCol(ACol);
    TRect r = CellRect(ACol, ARow);
    // Moves the left edge in past the text offset and, if there is one, the check box, so that the
    // hit test lays out the text from there.
    r.Left += xyOffset_.X + 1;
    r.Top += xyOffset_.Y + 1;
    if (HasCheckBox(real, ARow)) r.Left += controlLook_->CheckSize();
    THtmlDrawParams p;
    p.HitTestOnly = true;
    p.PointX = X;
    p.PointY = Y;
    p.URLColor = urlColor_;
    // Text widths depend on the canvas font, so the grid's font must be set before the test run or
    // links would be found in the wrong places.
    Canvas()->SetFont(Font());
    return RenderMiniHtml(Canvas(), GetGridCell(real, ARow), r, p, Result);
}

bool ZIzeDavudaVeda::PressOnAnchor(int ACol, int ARow, int Col, int X, int Y) {
    AnsiString text = GetGridCell(Col, ARow);
    const bool html = RorArar::TextType(text, FEnableHTML) == RorArar::ttHTML;
    if (!urlShow_ && !html) return false;
    TControlFreeGuard guard(this);
    AnsiString anchor;
    THtmlDrawResult hit;
    bool control = false;
    if (!html) {
        // In a plain cell the whole text is the address and a press anywhere in it counts; in an
        // HTML cell the point decides.
        if (RorArar::IsURL(text)) anchor = text;
    } else if (HitCellHtml(ACol, ARow, X, Y, hit)) {
        control = !hit.ControlID.empty();
        // A control may have no anchor, so a fixed word stands in to keep the string non-empty and
        // enter the branch below.
        anchor = control ? AnsiString("ctrl") : hit.AnchorAtPoint;
    }
    if (!anchor.empty()) {
        bool follow = true;
        bool allowed = Options().Contains(goEditing);
        if (control) {
            allowed = true;
            if (OnCanEditCell) OnCanEditCell(this, ARow, ACol, allowed);
            if (guard.Freed()) return true;
        }
        if (control && allowed) {
            if (activeCellControl_) {
                // Closing the active control may write to this very cell, so the text is read
                // again before it is changed below.
                ControlExit(true, 0, TShiftState());
                if (guard.Freed()) return true;
                text = GetGridCell(Col, ARow);
            }
            AnsiString value = hit.ControlValue;
            if (hit.ControlType == "BUTTON") {
                SetHtmlButtonDown(true);
                cellControlCell_ = {ACol, ARow};
                RepaintCell(ACol, ARow);
            } else if (hit.ControlType == "CHECK") {
                // Anything but "TRUE" turns into "TRUE". The cell is written only if
                // SetControlValue succeeded, and the handler below gets the new value.
                value = value == "TRUE" ? "FALSE" : "TRUE";
                if (SetControlValue(text, hit.ControlID, value)) SetGridCell(Col, ARow, text);
            }
            if (OnControlClick) OnControlClick(this, ARow, ACol, hit.ControlID, hit.ControlType, value);
            if (guard.Freed()) return true;
            // The input kinds open their editor after OnControlClick, and so not at all if the
            // handler freed the grid.
            if (hit.ControlType == "EDIT" || hit.ControlType == "PASSWORD" || hit.ControlType == "MASK" ||
                hit.ControlType == "COMBO")
                ControlEnter(ACol, ARow, hit.ControlID, hit.ControlType, value, hit.ControlRect);
            return true;
        }
        // A control that may not be edited gets here with the word "ctrl" as its anchor; it is
        // reported and then stops, without being opened as an address.
        if (OnAnchorClick) OnAnchorClick(this, ARow, ACol, anchor, follow);
        if (guard.Freed() || !follow || control) return true;
        if (UpperCase(anchor).find("CELL://") == AnsiString::npos) {
            ShellExecute(nullptr, "open", anchor, "", "", SW_SHOWNORMAL);
            return true;
        }
        // A cell named by the anchor becomes current; outside the grid or fixed, nothing.
        TPoint cell;
        if (anchor.size() >= 7 && RorArar::NameToCell(anchor.substr(7), cell) && cell.X >= TBaseGrid::FixedCols() &&
            cell.Y >= TBaseGrid::FixedRows() && cell.X < ColCount() && cell.Y < RowCount()) {
            SetRow(cell.Y);
            SetCol(cell.X);
            ScrollInView(cell.X, cell.Y);
        }
        return true;
    }
    // A press beside the controls of such a cell selects it directly and skips the rest of the
    // press.
    if (html && HasHTMLControl(text)) {
        SetSelection(TGridRect{ACol, ARow, ACol, ARow});
        return true;
    }
    return false;
}

void ZIzeDavudaVeda::PressOnHeader(int ACol, int ARow, TShiftState Shift) {
    const int fixedRows = TBaseGrid::FixedRows(), fixedCols = TBaseGrid::FixedCols();
    if (!Options().Contains(goRangeSelect)) return;
    TControlFreeGuard guard(this);
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    // Selects the band as the header press asks; false when the grid went in the exit handling.
    auto select = [&](TGridRect band, int anchor) {
        const TGridRect old = Selection();
        SetSelection(band);
        // A hidden selection is made visible again, since the band would otherwise be set without
        // being shown.
        FSelectionHidden = false;
        DoExit();
        if (guard.Freed()) return false;
        if (anchor >= 0) headerAnchor_ = anchor;
        // The header cells of the old and the new current position are repainted, as the active
        // cell is shown there too.
        if (FActiveCellShow) {
            InvalidateCell(old.Left, 0);
            InvalidateCell(0, old.Top);
            InvalidateCell(Col(), 0);
            InvalidateCell(0, Row());
        }
        return true;
    };
    const bool focusable = HandleAllocated() && CanFocus();
    if (ACol < fixedCols && ARow < fixedRows && mouseActions_->AllSelect() && zone_ == 3) {
        if (focusable) SetFocus();
        ExportNotification(esExportStart, -1);
        ExportNotification(esExportNewRow, RowCount() - 1);
        ExportNotification(esExportFail, -1);
        TGridRect all{fixedCols, fixedRows, lastCol, lastRow};
        // The rectangle is passed before it is used, so that UpdateSelectionRect can adjust it.
        UpdateSelectionRect(all);
        if (!select(all, -1)) return;
    }
    if (ACol < fixedCols && ARow >= fixedRows && mouseActions_->RowSelect() && zone_ == 2) {
        if (EditorMode() && focusable) SetFocus();
        const TGridRect old = Selection();
        // Shift stretches the band from the top of the old selection: with rows 3 to 5 selected, a
        // press on row 8 selects 3 to 8. Without Shift it is the pressed row alone.
        const int from = Shift.Contains(ssShift) ? std::min(old.Top, old.Bottom) : ARow;
        if (!select(TGridRect{fixedCols, from, lastCol, ARow}, ARow)) return;
    }
    if (ACol >= fixedCols && ARow < fixedRows && mouseActions_->ColSelect() && zone_ == 1) {
        if (focusable) SetFocus();
        select(TGridRect{ACol, fixedRows, ACol, lastRow}, ACol);
    }
}

bool ZIzeDavudaVeda::PressOnCheckBox(int ACol, int ARow, int Col, int X, int Y) {
    bool allowed = Options().Contains(goEditing) || mouseActions_->RangeSelectAndEdit();
    GetCellReadOnly(Col, ARow, allowed);
    // CheckAlwaysActive overrides a read-only cell, but the press must still fall inside the box
    // itself.
    if (!(allowed || controlLook_->CheckAlwaysActive()) || !HasCheckBox(Col, ARow) || !IsInCheckBox(Col, ARow, X, Y))
        return false;
    TControlFreeGuard guard(this);
    // The editor is closed before the toggle so that its text can't overwrite the new state of the
    // box.
    HideInplaceEdit();
    if (HandleAllocated() && CanFocus()) SetFocus();
    ToggleCheck(Col, ARow, true);
    if (ACol == 0 && mouseActions_->HotmailRowSelect()) {
        SetRow(ARow);
        // In column 0 the box also switches the row's flag. When that clears the flag of the
        // current row, the selection is hidden so that the row no longer looks chosen.
        SetRowSelect(ARow, !GetRowSelect(ARow));
        if (ARow == Row() && !GetRowSelect(ARow)) HideSelection();
    }
    // Read after the toggle, so the handler and CheckAll below see the new state.
    bool state = false;
    GetCheckBoxState(Col, ARow, state);
    if (!navigation_->AlwaysEdit() && ACol >= TBaseGrid::FixedCols() && ARow >= TBaseGrid::FixedRows())
        FocusCell(ACol, ARow, true);
    if (guard.Freed()) return true;
    if (OnCheckBoxClick) OnCheckBoxClick(this, ACol, ARow, state);
    if (guard.Freed()) return true;
    if (FHideFocusRect) RepaintCell(ACol, ARow);
    // A box in a header row passes its new state on to the column.
    if (ARow < TBaseGrid::FixedRows() && mouseActions_->CheckAllCheck()) {
        if (state) CheckAll(Col);
        else UnCheckAll(Col);
    }
    // This path returns before the base grid sees the press, so the mouse and click events are
    // raised by hand.
    if (OnMouseDown) OnMouseDown(this, mbLeft, KeyboardStateToShiftState(), X, Y);
    if (guard.Freed()) return true;
    Click();
    return true;
}

void ZIzeDavudaVeda::HandleRadioClick(int ACol, int ARow, int X, int Y) {
    TCanvas* cv = Canvas();
    cv->SetFont(Font());
    const TPoint b = BaseCell(RemapColInv(ACol), ARow);
    TCellGraphic* g = GetCellGraphic(RemapCol(b.X), b.Y);
    // The item list is kept in the graphic's CellBitmap field; any other object there makes the
    // cast fail and the click is ignored.
    TStrings* items = g ? dynamic_cast<TStrings*>(g->CellBitmap) : nullptr;
    if (!items) return;
    if (b.X >= TBaseGrid::FixedCols() && b.Y >= TBaseGrid::FixedRows()) FocusCell(b.X, b.Y, true);
    const TControlLook::TControlStyle style = controlLook_->ControlStyle();
    const int size = style > TControlLook::csFlat ? 16 : controlLook_->RadioSize();
    int chosen = -1, end = 0;
    for (int i = 0; i < items->Count() && chosen < 0; ++i) {
        const int start = end;
        // Items lie side by side when CellBoolean is set, otherwise one below another. With a size
        // of 16 and texts 30 and 40 wide, the spans are 0 to 46 and 46 to 102, so an X of 60 picks
        // item 1. The bounds themselves pick nothing.
        end += g->CellBoolean ? cv->TextWidth(items->Get(i)) + size : std::max(size, cv->TextHeight("gh"));
        const int at = g->CellBoolean ? X : Y;
        if (start < at && at < end) chosen = i;
    }
    if (chosen < 0) return;
    // An index of -1 means the choice lives in the cell text. Otherwise the index is stored and
    // the unchanged text is written again, so the change goes through SetCellEx as well.
    if (g->CellIndex == -1) SetCellEx(RemapCol(b.X), b.Y, items->Get(chosen));
    else {
        g->CellIndex = chosen;
        SetCellEx(RemapCol(b.X), b.Y, GetCellEx(RemapCol(b.X), b.Y));
    }
    if (OnRadioClick) OnRadioClick(this, b.X, ARow, chosen);
}

// ---- Release ---------------------------------------------------------------------------------

void ZIzeDavudaVeda::WMLButtonUp(TMessage& Message) {
    const auto& m = reinterpret_cast<TWMMouse&>(Message);
    const int X = m.XPos, Y = m.YPos;
    const TShiftState shift = KeysToShiftState(m.Keys);
    TControlFreeGuard guard(this);
    // Moves made during the drag are noted and the flags cleared, so that those set by the
    // standard release further down can be told apart.
    const bool moved = columnMoved_ || rowMoved_;
    columnMoved_ = rowMoved_ = false;
    zone_ = 0;
    headerAnchor_ = -1;
    moveEnded_ = false;
    if (!(ComponentState() & csDesigning)) HideMoveArrows();

    if (fixedSizing_) {
        fixedSizing_ = false;
        const int i = fixedSizingIndex_;
        if (fixedSizingCol_) {
            // Draws the line again at its last position, the counterpart of the drawing in the
            // press and before the width changes.
            DrawSizingLine(sizingLinePos_);
            int before = 0;
            for (int c = 0; c < i; ++c) before += ColWidths(c);
            // The new width is the pointer position less the columns before it: for column 2 after
            // widths of 60 and 80, an X of 200 gives 60. A pointer left of the column gives 0.
            int w = std::max(0, X - before);
            SetColWidths(i, w);
            if (OnEndColumnSize) OnEndColumnSize(this, i);
            if (guard.Freed()) return;
            // UpdateColSize may change the width it is given; the column is set a second time only
            // if it did.
            int asked = w;
            UpdateColSize(i, asked);
            if (guard.Freed()) return;
            if (asked != w) SetColWidths(i, std::max(0, asked));
        } else {
            DrawSizingLineR(sizingLinePos_);
            int before = 0;
            for (int r = 0; r < i; ++r) before += RowHeights(r);
            SetRowHeights(i, std::max(0, Y - before));
            if (OnEndRowSize) OnEndRowSize(this, i);
            if (guard.Freed()) return;
        }
        fixedSizingIndex_ = -1;
    }
    if (fixedButtonDown_) {
        fixedButtonDown_ = false;
        if (HandleAllocated()) {
            TRect e = fixedButtonRect_;
            DrawEdge(Canvas(), e, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
            DrawEdge(Canvas(), e, BDR_RAISEDINNER, BF_TOPLEFT);
        }
        // A header pressed in button style is not a real button, so it is forgotten here and
        // raises no OnButtonClick.
        if (pressedButton_.X >= 0 && !HasButton(RemapCol(pressedButton_.X), pressedButton_.Y)) pressedButton_ = {-1, -1};
    }
    const TGridCoord at = MouseCoord(X, Y);
    const bool onCell = at.X >= 0 && at.Y >= 0;
    if (pressedButton_.X >= 0 && onCell) {
        // The pressed cell is copied and cleared before the event, so a handler that lets further
        // messages in finds no button pending. The event names the pressed cell, while the
        // read-only test looks at the one under the release.
        const TGridCoord pressed = pressedButton_;
        bool allowed = Options().Contains(goEditing);
        if (!controlLook_->NoDisabledButtonLook()) GetCellReadOnly(RemapCol(at.X), at.Y, allowed);
        pressedButton_ = {-1, -1};
        ReleaseCapture();
        if (allowed || controlLook_->NoDisabledButtonLook()) {
            PushButton(pressed.X, pressed.Y, false);
            if (OnButtonClick) OnButtonClick(this, pressed.X, pressed.Y);
            if (guard.Freed()) return;
        }
    }
    if (sizingHintShown_) {
        sizingHint_->ReleaseHandle();
        sizingHintShown_ = false;
    }
    // A release over a button cell ends here: no OnClick, no standard release and no sorting.
    if (onCell && HasButton(RemapCol(at.X), at.Y)) {
        pressCell_ = {-1, -1};
        return;
    }
    if (!(at.Y >= 0 && at.Y < TBaseGrid::FixedRows() && at.X >= 0 && Options().Contains(goColSizing) &&
          Screen->Cursor() == crHSplit) &&
        OnClick)
        OnClick(this);
    if (guard.Freed()) return;
    if (FGridState == gsSelecting) FGridState = gsNormal;

    // Still set means that no drag took over, so the selecting put off by WMLButtonDown is done
    // now.
    if (dragPending_) {
        dragPending_ = false;
        if (onCell && at.X >= TBaseGrid::FixedCols() && at.Y >= TBaseGrid::FixedRows()) {
            bool done = false;
            if (mouseActions_->DisjunctRowSelect() && dragDropSettings_->OleDropSource()) {
                if (!shift.Contains(ssCtrl)) ClearRowSelect();
                else {
                    // With Ctrl the click switches the row's flag and leaves the current cell
                    // alone.
                    SetRowSelect(at.Y, !GetRowSelect(at.Y));
                    done = true;
                }
            }
            if (!done) {
                if (Options().Contains(goRowSelect))
                    SetSelection(TGridRect{TBaseGrid::FixedCols(), at.Y, ColCount() - 1, at.Y});
                else
                    FocusCell(at.X, at.Y, true);
            }
        }
    }
    if (mouseActions_->DisjunctRowSelect() && !(at.X == 0 && at.Y >= 0 && IsNode(at.Y))) {
        // The selected rows are flagged first and the row noted in the press is unflagged after;
        // in the other order its flag would come back.
        SelectToRowSelect(false);
        if (unselectOnRelease_ && at.Y >= TBaseGrid::FixedRows()) {
            const int rr = mouseActions_->RowSelectPersistent() ? RemapRowInv(at.Y) : at.Y;
            SetRowSelect(rr, false);
        }
        unselectOnRelease_ = false;
    }
    if (mouseActions_->DisjunctColSelect()) {
        // The selection may run from right to left, so it is put in order before the loop. The
        // bounds leave out fixed columns and any past the last one.
        const TGridRect s = NormalRect(Selection());
        for (int c = std::max(s.Left, TBaseGrid::FixedCols()); c <= s.Right && c < ColCount(); ++c) SetColSelect(c, true);
        if (unselectOnRelease_ && at.X >= TBaseGrid::FixedCols()) SetColSelect(at.X, false);
        unselectOnRelease_ = false;
    }

    // Read before the standard release, which resets the grid state.
    const bool sized = FGridState == gsColSizing || FGridState == gsRowSizing;
    bool ended = false;
    if (Screen->Cursor() == crDrag && (FGridState == gsColMoving || FGridState == gsRowMoving) && FEnhRowColMove) {
        EndEnhancedMove(at.X, at.Y);
        ended = true;
    }
    TBaseGrid::Dispatch(Message);
    if (guard.Freed()) return;
    // Moves by the standard release above still counted as made with the button down.
    pressedFlag_ = false;
    if (selectionResizing_) {
        // Cleared before the events, so that a release arriving during a handler doesn't paste a
        // second time. The paste fills the new selection with what the press copied.
        selectionResizing_ = false;
        const TGridRect src = resizeSource_, now = Selection();
        if (OnSelectionResize) OnSelectionResize(this, src, now);
        if (guard.Freed()) return;
        PasteSelectionFromClipboard();
        if (guard.Freed()) return;
        if (OnSelectionResized) OnSelectionResized(this, src, Selection());
        if (guard.Freed()) return;
    }
    moveEnded_ = ended;
    // A release that ended a move isn't a click. The flags are read again because the standard
    // release may have finished a move itself.
    const bool release = !(moved || ended || columnMoved_ || rowMoved_ || !onCell);
    columnMoved_ = rowMoved_ = false;
    if (release) ReleaseOnCell(shift, X, Y, sized);
    // Cleared after ReleaseOnCell, as HeaderClickRelease still needs the pressed row.
    if (!guard.Freed()) pressCell_ = {-1, -1};
}

void ZIzeDavudaVeda::ReleaseOnCell(TShiftState Shift, int X, int Y, bool Moved) {
    const TGridCoord at = MouseCoord(X, Y);
    if (at.X < 0 || at.Y < 0 || Moved) return;
    // Fixed columns are passed over unless sorting covers them; this also keeps back the check box
    // and radio events.
    if (at.X < TBaseGrid::FixedCols() && !sortSettings_->FixedCols()) return;
    const int c = RemapCol(at.X);
    TControlFreeGuard guard(this);
    bool state = false;
    // GetCheckBoxState stands before the handler in the condition because it fills in the state
    // that the handler gets.
    if (HasCheckBox(c, at.Y) && GetCheckBoxState(c, at.Y, state) && OnCheckBoxMouseUp)
        OnCheckBoxMouseUp(this, c, at.Y, state);
    if (guard.Freed()) return;
    int index = 0;
    if (IsRadio(c, at.Y) && GetRadioIdx(c, at.Y, index) && OnRadioMouseUp) OnRadioMouseUp(this, c, at.Y, index);
    if (guard.Freed()) return;
    HeaderClickRelease(Shift, X, Y);
}

void ZIzeDavudaVeda::WMRButtonUp(TMessage& Message) {
    // No context menu while a header is dragged along.
    if (Screen->Cursor() == crDrag && (FGridState == gsColMoving || FGridState == gsRowMoving) && FEnhRowColMove) {
        // Answering here keeps the message from the base grid, whose handling would bring up the
        // menu.
        Message.Result = 0;
        return;
    }
    TBaseGrid::Dispatch(Message);
}

void ZIzeDavudaVeda::HeaderClickRelease(TShiftState Shift, int X, int Y) {
    const TGridCoord at = MouseCoord(X, Y);
    if (at.X < 0 || at.Y < 0) return;
    if (at.X < TBaseGrid::FixedCols() && !sortSettings_->FixedCols()) return;
    if (moveEnded_) return;
    // Set by a double click that sized a column. The release following it uses the flag up and
    // doesn't sort.
    if (autoSized_) {
        autoSized_ = false;
        return;
    }
    const TRect r = CellRect(at.X, at.Y);
    if (at.Y == 0 && Options().Contains(goColSizing) && (X - r.Left < 4 || r.Right - X < 4)) return;
    const int c = RemapCol(at.X);
    // The right 16 pixels of a filtered column belong to its filter, not to sorting.
    if (GetFilter(c) && r.Right - X < 16) return;
    const int sortRow = sortSettings_->Row();
    // Press and release must both lie on the sort row. The columns aren't compared: the one under
    // the release is sorted. With 2 rows or fewer there is nothing to order.
    if (pressCell_.Y != sortRow || at.Y != sortRow || TBaseGrid::FixedRows() == 0 ||
        !sortSettings_->Show() || RowCount() <= 2)
        return;
    SortByHeaderClick(c, Shift);
}

void ZIzeDavudaVeda::WMLButtonDblClk(TMessage& Message) {
    const auto& m = reinterpret_cast<TWMMouse&>(Message);
    const int x = m.XPos, y = m.YPos;
    TGridCoord at = MouseCoord(x, y);
    if (at.X < 0 || at.Y < 0) {
        if (FFixedRowAlways) {
            TBaseGrid::Dispatch(Message);
            return;
        }
        // A double click past the cells counts as one on the last column's header. Right of that
        // column, r.Right - x is negative and so below 4, which sizes the last column.
        at = {ColCount() - 1, 0};
    }
    if (at.Y < TBaseGrid::FixedRows() && Options().Contains(goColSizing) &&
        mouseActions_->AutoSizeColOnDblClick()) {
        const TRect r = CellRect(at.X, at.Y);
        int sized = -1;
        // The left edge belongs to the column before. In column 0 that gives -1: nothing is sized,
        // but the click is still used up.
        if (x - r.Left < 4) sized = at.X - 1;
        else if (r.Right - x < 4) sized = at.X;
        if (sized >= 0 || x - r.Left < 4) {
            // Set even when the column is fixed or the handler refuses, since the release after
            // this click must not sort in those cases either.
            autoSized_ = true;
            if (sized >= TBaseGrid::FixedCols()) {
                bool allow = true;
                if (OnColumnSize) OnColumnSize(this, sized, allow);
                if (allow) {
                    AutoSizeCol(sized);
                    if (OnEndColumnSize) OnEndColumnSize(this, sized);
                }
            }
            return;
        }
    }
    TControlFreeGuard guard(this);
    TBaseGrid::Dispatch(Message);
    if (guard.Freed()) return;
    if (OnDblClickCell) OnDblClickCell(this, at.Y, at.X);
    // The fixed cells open for editing after the standard handling and the event, so neither
    // closes the editor again.
    if ((at.Y < TBaseGrid::FixedRows() && mouseActions_->FixedRowsEdit() == fceDblClick) ||
        (at.X < TBaseGrid::FixedCols() && mouseActions_->FixedColsEdit() == fceDblClick))
        StartFixedEdit(at.X, at.Y);
}

void ZIzeDavudaVeda::WMRButtonDown(TMessage& Message) {
    TControlFreeGuard guard(this);
    TBaseGrid::Dispatch(Message);
    if (guard.Freed()) return;
    const auto& m = reinterpret_cast<TWMMouse&>(Message);
    const TGridCoord at = MouseCoord(m.XPos, m.YPos);
    const bool onCell = at.X >= 0 && at.Y >= 0;
    if (onCell && mouseActions_->SelectOnRightClick()) {
        const TGridRect s = Selection();
        const bool inside = at.X >= std::min(s.Left, s.Right) && at.X <= std::max(s.Left, s.Right) &&
                            at.Y >= std::min(s.Top, s.Bottom) && at.Y <= std::max(s.Top, s.Bottom);
        // A right click inside the selection leaves it as it is, so that a menu can act on all of
        // it. Outside, the merge's base cell becomes current.
        if (!inside && at.X >= TBaseGrid::FixedCols() && at.Y >= TBaseGrid::FixedRows()) {
            const TPoint b = BaseCell(StoreCol(at.X), at.Y);
            SetRow(b.Y);
            SetCol(DisplColIndex(b.X));
        }
        if (mouseActions_->DisjunctRowSelect()) {
            const int r = mouseActions_->RowSelectPersistent() ? RemapRowInv(at.Y) : at.Y;
            // Ctrl switches this row's flag and keeps the others; without it this row becomes the
            // only flagged one.
            if (m.Keys & MK_CONTROL) {
                SetRowSelect(r, !GetRowSelect(r));
            } else {
                ClearRowSelect();
                SetRowSelect(r, true);
            }
        }
    }
    // Outside the cells both indexes are passed as -1, so handlers must test for that.
    if (OnRightClickCell) OnRightClickCell(this, onCell ? at.Y : -1, onCell ? at.X : -1);
    if (guard.Freed()) return;
    // A left click follows a web address; the right one edits it.
    if (onCell && urlShow_ && FURLEdit && RorArar::IsURL(GetCellEx(RemapCol(at.X), at.Y))) {
        SetRow(at.Y);
        SetCol(at.X);
        ShowEditor();
    }
}
