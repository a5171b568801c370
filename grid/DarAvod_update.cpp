// The update lock, cells-changed notifications, the current cell's selection hooks and the
// row and column selection flags.
#include <algorithm>

#include "grid/DarAvod.h"

// ---- Update lock and notifications -------------------------------------------------------------

void ZIzeDavudaVeda::BeginUpdate() {
    // A hidden grid has nothing to redraw: the lock counts only while it is visible.
    if (!Visible()) return;
    // Calls nest through updateCount_, and only the step from 0 to 1 turns drawing off, so inner
    // pairs send no messages.
    if (updateCount_++ == 0 && HandleAllocated()) Perform(WM_SETREDRAW, 0, 0);
}

void ZIzeDavudaVeda::EndUpdate() {
    // A BeginUpdate on a hidden grid was not counted, so its EndUpdate can arrive at zero. It ends
    // here and the count never goes negative.
    if (updateCount_ == 0) return;
    if (--updateCount_ > 0) return;
    // Turning redraw back on does not paint what changed under the lock, so the whole grid is
    // invalidated afterwards.
    if (HandleAllocated()) Perform(WM_SETREDRAW, 1, 0);
    redrawPending_ = false;
    Invalidate();
}

void ZIzeDavudaVeda::CellsChanged(const TRect& R) {
    if (OnCellsChanged) OnCellsChanged(this, R);
    // The list is walked in place, so a notifier must not register or unregister from inside its
    // CellsChanged.
    for (TGridChangeNotifier* n : notifiers_) n->CellsChanged(R);
    CalcFooter(-1);
}

void ZIzeDavudaVeda::RegisterNotifier(TGridChangeNotifier* Notifier) {
    // Null and repeated registrations are dropped, so a notifier is called once per change and one
    // UnRegisterNotifier is enough.
    if (Notifier && std::find(notifiers_.begin(), notifiers_.end(), Notifier) == notifiers_.end())
        notifiers_.push_back(Notifier);
}

void ZIzeDavudaVeda::UnRegisterNotifier(TGridChangeNotifier* Notifier) {
    // Plain pointers are kept, so a notifier has to unregister before it is destroyed. One that
    // was not registered changes nothing.
    notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), Notifier), notifiers_.end());
}

// ---- The current cell's editor kind -----------------------------------------------------------

void ZIzeDavudaVeda::GetCellEditor(int ACol, int ARow, TEditorType& AEditor) {
    // Without a handler AEditor keeps the value the caller put in.
    if (OnGetEditorType) OnGetEditorType(this, ACol, ARow, AEditor);
}

// ---- Selection flags --------------------------------------------------------------------------

bool ZIzeDavudaVeda::GetRowSelect(int ARow) {
    // Hidden rows count in the limit because the index may be a real row: with 10 shown and 3
    // hidden rows, 0 to 12 are accepted.
    if (ARow < 0 || ARow >= RowCount() + NumHiddenRows()) throw EDarAvodError("Invalid row accessed");
    if (mouseActions_->DisjunctRowSelect()) {
        // The flags grow on demand, so rowSelect_ may be shorter than the grid. A row it does not
        // reach yet counts as unselected.
        if (ARow >= int(rowSelect_.size())) rowSelect_.resize(std::size_t(ARow) + 1, false);
        return rowSelect_[std::size_t(ARow)];
    }
    const TGridRect s = Selection();
    return ARow >= s.Top && ARow <= s.Bottom;
}

void ZIzeDavudaVeda::SetRowSelect(int ARow, bool Value) {
    if (ARow < 0 || ARow >= RowCount() + NumHiddenRows()) throw EDarAvodError("Invalid row accessed");
    if (ARow >= int(rowSelect_.size())) rowSelect_.resize(std::size_t(ARow) + 1, false);
    if (rowSelect_[std::size_t(ARow)] == Value) return;
    rowSelect_[std::size_t(ARow)] = Value;
    // Persistent flags are kept by real row, while repainting needs the display row. A result past
    // the shown rows has nothing to repaint.
    const int d = mouseActions_->RowSelectPersistent() ? RemapRow(ARow) : ARow;
    if (d < RowCount()) InvalidateRow(d);
}

bool ZIzeDavudaVeda::GetColSelect(int ACol) {
    if (ACol < 0 || ACol >= ColCount()) throw EDarAvodError("Invalid column accessed");
    // Unlike GetRowSelect, this reads the flags in either selection mode and does not look at the
    // current selection.
    if (ACol >= int(colSelect_.size())) colSelect_.resize(std::size_t(ACol) + 1, false);
    return colSelect_[std::size_t(ACol)];
}

void ZIzeDavudaVeda::SetColSelect(int ACol, bool Value) {
    if (ACol < 0 || ACol >= ColCount()) throw EDarAvodError("Invalid column accessed");
    if (ACol >= int(colSelect_.size())) colSelect_.resize(std::size_t(ACol) + 1, false);
    if (colSelect_[std::size_t(ACol)] == Value) return;
    colSelect_[std::size_t(ACol)] = Value;
    InvalidateCol(ACol);
}

// With All the flags become an exact copy of the selection; without it the selection is added. If
// row 5 is flagged and rows 2 to 3 are selected, All leaves 2 and 3, otherwise 2, 3 and 5. Fixed
// rows are not touched and nothing is repainted.
void ZIzeDavudaVeda::SelectToRowSelect(bool All) {
    const TGridRect s = Selection();
    for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r) {
        const int idx = mouseActions_->RowSelectPersistent() ? RemapRowInv(r) : r;
        const bool in = r >= s.Top && r <= s.Bottom;
        if (idx >= int(rowSelect_.size())) rowSelect_.resize(std::size_t(idx) + 1, false);
        if (All) rowSelect_[std::size_t(idx)] = in;
        else if (in) rowSelect_[std::size_t(idx)] = true;
    }
}

void ZIzeDavudaVeda::ClearRowSelect() {
    for (std::size_t i = 0; i < rowSelect_.size(); ++i)
        if (rowSelect_[i] && int(i) < RowCount()) InvalidateRow(int(i));
    // The flags are wiped last because the loop above reads them. The length stays the same.
    rowSelect_.assign(rowSelect_.size(), false);
}

int ZIzeDavudaVeda::GetRowSelectCount() {
    if (mouseActions_->DisjunctRowSelect())
        return int(std::count(rowSelect_.begin(), rowSelect_.end(), true));
    const TGridRect s = Selection();
    // Rows 3 to 5 give 3, in whichever order the ends stand.
    return std::abs(s.Bottom - s.Top) + 1;
}

void ZIzeDavudaVeda::HideSelection() {
    // Saved before parking, which replaces the selection with a cell just past the last column and
    // row.
    hiddenSelection_ = Selection();
    // Only the selection leaves the grid: Col and Row stay on a cell of it.
    ParkSelection(TGridRect{ColCount(), RowCount(), ColCount(), RowCount()});
    FSelectionHidden = true;
}

void ZIzeDavudaVeda::UnHideSelection() {
    // The grid may have shrunk while the selection was hidden, so the remembered rectangle is used
    // only if it still fits completely. Otherwise the first non-fixed cell is selected.
    if (hiddenSelection_.Left < ColCount() && hiddenSelection_.Top < RowCount() &&
        hiddenSelection_.Left >= 0 && hiddenSelection_.Top >= 0 &&
        hiddenSelection_.Right < ColCount() && hiddenSelection_.Bottom < RowCount()) {
        // Unparked, the selection is the remembered one unless the cells moved meanwhile.
        UnParkSelection();
        if (Selection() != hiddenSelection_) SetSelection(hiddenSelection_);
    } else {
        int c = TBaseGrid::FixedCols(), r = TBaseGrid::FixedRows();
        // This happens when every column is fixed: with 2 columns, both fixed, c starts at 2 and
        // becomes 0 or 1 depending on FFixedColAlways.
        if (c >= ColCount()) c = FFixedColAlways ? 0 : ColCount() - 1;
        if (r >= RowCount()) r = FFixedRowAlways ? 0 : RowCount() - 1;
        SetSelection(TGridRect{c, r, c, r});
    }
    FSelectionHidden = false;
}

void ZIzeDavudaVeda::SelectToColSelect(bool All) {
    const TGridRect s = Selection();
    for (int c = TBaseGrid::FixedCols(); c < ColCount(); ++c) {
        const bool in = c >= s.Left && c <= s.Right;
        if (c >= int(colSelect_.size())) colSelect_.resize(std::size_t(c) + 1, false);
        // The same replace-or-add rule as in SelectToRowSelect, but columns are indexed as
        // displayed, without remapping.
        if (All) colSelect_[std::size_t(c)] = in;
        else if (in) colSelect_[std::size_t(c)] = true;
    }
}

void ZIzeDavudaVeda::ClearColSelect() {
    for (std::size_t i = 0; i < colSelect_.size(); ++i)
        if (colSelect_[i] && int(i) < ColCount()) InvalidateCol(int(i));
    colSelect_.assign(colSelect_.size(), false);
}

int ZIzeDavudaVeda::GetColSelectCount() {
    return int(std::count(colSelect_.begin(), colSelect_.end(), true));
}

void ZIzeDavudaVeda::SelectRows(int ARow, int Count) {
    if (!mouseActions_->DisjunctRowSelect()) {
        // SelectRows(4, 3) selects rows 4 to 6 across the non-fixed columns, replacing the old
        // selection. The disjunct branch below only adds flags.
        SetSelection(TGridRect{TBaseGrid::FixedCols(), ARow, ColCount() - 1, ARow + Count - 1});
        return;
    }
    for (int r = ARow; r < ARow + Count; ++r) {
        // Rows outside the grid are skipped here, as SetRowSelect could throw on them: with 10
        // rows, SelectRows(8, 5) flags 8 and 9.
        if (r < 0 || r >= RowCount()) continue;
        SetRowSelect(mouseActions_->RowSelectPersistent() ? RemapRowInv(r) : r, true);
    }
}

void ZIzeDavudaVeda::SelectCols(int ACol, int Count) {
    if (!mouseActions_->DisjunctColSelect()) {
        SetSelection(TGridRect{ACol, TBaseGrid::FixedRows(), ACol + Count - 1, RowCount() - 1});
        return;
    }
    // Clamped at both ends because SetColSelect throws outside the grid: SelectCols(-1, 3) flags
    // columns 0 and 1.
    for (int c = std::max(ACol, 0); c < ACol + Count && c < ColCount(); ++c) SetColSelect(c, true);
}

void ZIzeDavudaVeda::SelectRange(int FromCol, int ToCol, int FromRow, int ToRow) {
    SetCol(ToCol);
    SetRow(ToRow);
    // Set after the current cell has moved, so that this range is what remains selected.
    SetSelection(TGridRect{FromCol, FromRow, ToCol, ToRow});
}

void ZIzeDavudaVeda::RepaintCol(int ACol) {
    if (!HandleAllocated() || ACol < 0 || ACol >= ColCount()) return;
    InvalidateCol(ACol);
}

void ZIzeDavudaVeda::RepaintRect(const TGridRect& R) {
    // TopLeftChanged shifts a rectangle by the scrolled distance, which can take it below zero;
    // such a rectangle is dropped.
    if (R.Left < 0 || R.Top < 0 || R.Right < 0 || R.Bottom < 0 || !HandleAllocated()) return;
    const TRect a = CellRect(R.Left, R.Top), b = CellRect(R.Right, R.Bottom);
    // UnionRect ignores an empty rectangle, so a corner cell without width would leave only the
    // other corner to repaint. The whole grid is repainted instead.
    if (a.Width() <= 0 || b.Width() <= 0) {
        Invalidate();
        return;
    }
    TRect u;
    UnionRect(u, a, b);
    InvalidateRect(u);
}
