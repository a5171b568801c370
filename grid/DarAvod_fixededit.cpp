// The fixed-cell editor.
#include "grid/DarAvod_fixededit.h"

#include "grid/DarAvod.h"

// Edits the text of a fixed cell in place. A press goes through FixedEditOnPress, which finds the
// cell, to StartFixedEdit, which lays the one editor over it and fills it. StopEdit validates and
// stores the text, either when the editor loses the focus or before it moves to another cell. The
// editor keeps the display column, so StopEdit has to map it with RemapCol again.
TGridTransEdit::TGridTransEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), grid_(dynamic_cast<ZIzeDavudaVeda*>(AOwner)) {
    SetBorderStyle(bsNone);
    SetVisible(false);
}

bool TGridTransEdit::StopEdit() {
    if (!grid_) {
        SetVisible(false);
        return true;
    }
    // The header the user sees: its real column when columns are hidden.
    const int real = grid_->RemapCol(Col);
    AnsiString v = Text();
    bool valid = true;
    if (grid_->OnCellValidate) grid_->OnCellValidate(grid_, real, Row, v, valid);
    if (valid) {
        grid_->DoneEditing();
        grid_->SetCellEx(real, Row, v);
        SetVisible(false);
        return true;
    }
    // After a refusal the grid goes back to the edited cell, and the false result keeps
    // StartFixedEdit from moving the editor elsewhere.
    grid_->SetCol(Col);
    grid_->SetRow(Row);
    if (CanFocus()) SetFocus();
    return false;
}

void TGridTransEdit::DoExit() {
    TCustomEdit::DoExit();
    // StopEdit hides the editor once the text is stored, so this test keeps a later exit from
    // storing it twice.
    if (Visible()) StopEdit();
}

void TGridTransEdit::KeyPress(char& Key) {
    if (Key == 13) Key = 0;
    TCustomEdit::KeyPress(Key);
}

// ---- The grid's side ---------------------------------------------------------------------------

void ZIzeDavudaVeda::StartFixedEdit(int ACol, int ARow) {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
    if (!fixedEdit_) {
        fixedEdit_ = new TGridTransEdit(this);
        fixedEdit_->SetParent(this);
    }
    if (fixedEdit_->Visible() && !fixedEdit_->StopEdit()) return;
    const int real = RemapCol(ACol);
    bool canEdit = true;
    if (HasCellProperties(real, ARow) && GetGridObject(real, ARow)->ReadOnly()) canEdit = false;
    if (OnCanEditCell) OnCanEditCell(this, ARow, real, canEdit);
    if (!canEdit) return;
    TRect r = CellRect(ACol, ARow);
    InflateRect(r, -1, -1);
    fixedEdit_->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    fixedEdit_->SetText(GetCellEx(real, ARow));
    fixedEdit_->Col = ACol;
    fixedEdit_->Row = ARow;
    fixedEdit_->SetVisible(true);
    if (fixedEdit_->CanFocus()) fixedEdit_->SetFocus();
}

void ZIzeDavudaVeda::FixedEditOnPress(TMouseButton Button, int X, int Y) {
    const TGridCoord at = MouseCoord(X, Y);
    if (at.X < 0 || at.Y < 0) return;
    const bool inRows = at.Y < TBaseGrid::FixedRows(), inCols = at.X < TBaseGrid::FixedCols();
    if (!inRows && !inCols) return;
    TRect inner = CellRect(at.X, at.Y);
    InflateRect(inner, -4, -4);
    const bool clear = PtInRect(inner, TPoint{X, Y});
    const TGridFixedCellEdit rows = mouseActions_->FixedRowsEdit(), cols = mouseActions_->FixedColsEdit();
    // With column sizing on, a press within four pixels of the edge starts no edit: in a cell from
    // 0 to 64, x = 2 lies outside the inner 4 to 60.
    if (Button == mbLeft && rows == fceLeftClick && inRows) {
        if (!Options().Contains(goColSizing) || clear) StartFixedEdit(at.X, at.Y);
    } else if (Button == mbLeft && cols == fceLeftClick && inCols) {
        if (!Options().Contains(goRowSizing) || clear) StartFixedEdit(at.X, at.Y);
    } else if (Button == mbRight && ((rows == fceRightClick && inRows) || (cols == fceRightClick && inCols))) {
        StartFixedEdit(at.X, at.Y);
    }
}
