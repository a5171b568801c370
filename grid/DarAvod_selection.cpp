// zv: own unit
// The picked cells' public accessors.
#include <algorithm>
#include <cmath>

#include "grid/DarAvod.h"
#include "platform/rtl/ScopeExit.h"

// Gives callers the picked cells as a count, a test, a setter and an indexed read, turns screen
// points into cells, and scales the columns when the grid's width changes. Picked cells are held
// twice, as column and row numbers in selectedCells_ and as keys in selectedSet_, and both must
// change together. Counting is what merges Selection() into them, so GetSelectedCellsCount has to
// run before GetSelectedCell is used to walk a selected range.
int ZIzeDavudaVeda::GetSelectedCellsCount() {
    if (!mouseActions_->DisjunctCellSelect() && selectedCells_->Count() > 0) {
        selectedCells_->Clear();
        selectedSet_.clear();
    }
    const TGridRect s = Selection();
    // A one-cell selection is not added; the count then covers just the cells already stored.
    if (s.Left == s.Right && s.Top == s.Bottom) return SelectedCellsCount();
    const int l = std::min(s.Left, s.Right), r = std::max(s.Left, s.Right);
    const int t = std::min(s.Top, s.Bottom), b = std::max(s.Top, s.Bottom);
    for (int c = l; c <= r; ++c)
        for (int row = t; row <= b; ++row)
            if (selectedSet_.insert(CellKey(c, row)).second) {
                // Two entries per cell, column first. The set's insert has already refused cells
                // that are listed, so overlapping ranges count once.
                selectedCells_->Add(c);
                selectedCells_->Add(row);
            }
    return SelectedCellsCount();
}

bool ZIzeDavudaVeda::GetSelectedCells(int ACol, int ARow) {
    if (mouseActions_->DisjunctCellSelect()) return IsSelectedCell(ACol, ARow);
    const TGridRect s = Selection();
    return ACol >= std::min(s.Left, s.Right) && ACol <= std::max(s.Left, s.Right) &&
           ARow >= std::min(s.Top, s.Bottom) && ARow <= std::max(s.Top, s.Bottom);
}

void ZIzeDavudaVeda::SetSelectedCells(int ACol, int ARow, bool Value) {
    const bool present = IsSelectedCell(ACol, ARow);
    if (present == Value) return;
    if (Value) AddSelectedCell(ACol, ARow);
    else RemoveSelectedCell(ACol, ARow);
}

TPoint ZIzeDavudaVeda::GetSelectedCell(int Index) const {
    const TGridCoord c = SelectedCell(Index);
    return TPoint{c.X, c.Y};
}

void ZIzeDavudaVeda::ScreenToCell(TPoint Pt, int& ACol, int& ARow) {
    const TPoint p = ScreenToClient(Pt);
    const TGridCoord at = MouseCoord(p.X, p.Y);
    ACol = at.X;
    ARow = at.Y;
}

// ---- Columns following the grid's width -------------------------------------------------------

void ZIzeDavudaVeda::SynchColumnsWithWidth() {
    const int w = Width();
    if (w <= 0) return;
    // The first call only records the width, as there is no earlier one to scale from.
    if (lastSynchWidth_ > 0 && w != lastSynchWidth_ && columnSize_->SynchWithGrid()) {
        {
            // What is being typed stays in the cell, validated when the user leaves it.
            TFlagScope<bool> kept(editKept_, true);
            HideEditor();
        }
        // Widths set since the last scaling replace the shares they no longer match.
        const int n = ColCount();
        if (int(synchShares_.size()) != n) synchShares_.assign(std::size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            double& share = synchShares_[std::size_t(i)];
            // Shares keep the fraction that whole pixels lose: 33 scaled by 1.5 is 49.5, shown as
            // 50, and doubling then gives 99 instead of 100.
            if (share < 0 || std::lround(share) != ColWidths(i)) share = ColWidths(i);
        }
        const double f = double(w) / lastSynchWidth_;
        for (int i = 0; i < n; ++i) {
            double& share = synchShares_[std::size_t(i)];
            share *= f;
            SetColWidths(i, int(std::lround(share)));
        }
    }
    // Recorded even with synchronising off, so switching it on later scales from the current
    // width.
    lastSynchWidth_ = w;
}
