// Header clicks: sorting on the release over the sort row, auto-sizing on a border double click.
#include <algorithm>

#include "grid/DarAvod.h"

void ZIzeDavudaVeda::HeaderClickRelease(TShiftState Shift, int X, int Y) {
    const TGridCoord at = MouseCoord(X, Y);
    if (at.X < 0 || at.Y < 0) return;
    if (at.X < TBaseGrid::FixedCols() && !sortSettings_->FixedCols()) return;
    if (autoSized_) {
        autoSized_ = false;
        return;
    }
    const TRect r = CellRect(at.X, at.Y);
    if (at.Y == 0 && Options().Contains(goColSizing) && (X - r.Left < 4 || r.Right - X < 4)) return;
    const int c = RemapCol(at.X);
    if (GetFilter(c) && r.Right - X < 16) return;
    const int sortRow = sortSettings_->Row();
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
        at = {ColCount() - 1, 0};
    }
    if (at.Y < TBaseGrid::FixedRows() && Options().Contains(goColSizing) &&
        mouseActions_->AutoSizeColOnDblClick()) {
        const TRect r = CellRect(at.X, at.Y);
        int sized = -1;
        if (x - r.Left < 4) sized = at.X - 1;
        else if (r.Right - x < 4) sized = at.X;
        if (sized >= 0 || x - r.Left < 4) {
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
        if (!inside && at.X >= TBaseGrid::FixedCols() && at.Y >= TBaseGrid::FixedRows()) {
            const TPoint b = BaseCell(at.X, at.Y);
            SetRow(b.Y);
            SetCol(b.X);
        }
        if (mouseActions_->DisjunctRowSelect()) {
            const int r = mouseActions_->RowSelectPersistent() ? RemapRowInv(at.Y) : at.Y;
            if (m.Keys & MK_CONTROL) {
                SetRowSelect(r, !GetRowSelect(r));
            } else {
                ClearRowSelect();
                SetRowSelect(r, true);
            }
        }
    }
    if (OnRightClickCell) OnRightClickCell(this, onCell ? at.Y : -1, onCell ? at.X : -1);
}
