// Moving and swapping whole rows and columns, the recorded column order and joining two
// columns. Callers give display positions; the work is done on the real rows and columns
// shown there, so hidden columns, their saved widths and hidden rows keep their places.
#include <algorithm>

#include "grid/DarAvod.h"
#include "platform/rtl/ScopeExit.h"

namespace {
const char* const SIndexOutOfRange = "Grid index out of range";

// Where index I ends up when the entry at From moves to To.
int MovedIndex(int I, int From, int To) {
    if (I == From) return To;
    if (From < To && I > From && I <= To) return I - 1;
    if (From > To && I >= To && I < From) return I + 1;
    return I;
}

template <typename T>
void MoveEntry(std::vector<T>& V, int From, int To) {
    if (From < To)
        std::rotate(V.begin() + From, V.begin() + From + 1, V.begin() + To + 1);
    else
        std::rotate(V.begin() + To, V.begin() + From, V.begin() + From + 1);
}
}  // namespace

// ---- Columns ----------------------------------------------------------------------------------

void ZIzeDavudaVeda::MoveStoreColumn(int FromReal, int ToReal, bool Swap) {
    const int lo = std::min(FromReal, ToReal), hi = std::max(FromReal, ToReal);
    UndoFollowsCols([=](int c) {
        if (Swap) return c == FromReal ? ToReal : c == ToReal ? FromReal : c;
        return MovedIndex(c, FromReal, ToReal);
    });
    auto moveSlots = [&](std::vector<AnsiString>& t, std::vector<TObject*>& o) {
        if (Swap) {
            std::swap(t.front(), t.back());
            std::swap(o.front(), o.back());
        } else {
            MoveEntry(t, FromReal - lo, ToReal - lo);
            MoveEntry(o, FromReal - lo, ToReal - lo);
        }
    };
    const std::vector<int> before = RealColWidths();
    std::vector<int> widths = before;
    std::vector<bool> visible(widths.size());
    for (std::size_t c = 0; c < visible.size(); ++c) visible[c] = GetVisibleCol(int(c));
    // The visibility and hidden-width tables hold 512 columns: a move reaching past them
    // leaves both as they are rather than shifting part of them.
    const bool pastTables = hi >= MaxHiddenColumns;
    if (Swap) {
        std::swap(widths[std::size_t(lo)], widths[std::size_t(hi)]);
    } else {
        MoveEntry(widths, FromReal, ToReal);
        std::vector<char> v(visible.begin(), visible.end());
        MoveEntry(v, FromReal, ToReal);
        visible.assign(v.begin(), v.end());
    }
    if (pastTables) {
        for (int c = lo; c <= hi && c < MaxHiddenColumns; ++c) {
            visible[std::size_t(c)] = visibleCols_[std::size_t(c)];
            if (!visibleCols_[std::size_t(c)]) widths[std::size_t(c)] = before[std::size_t(c)];
        }
    }
    {
        TWithHiddenCols all(this);
        FUpdateCells = false;
        for (int r = 0; r < TBaseGrid::RowCount(); ++r) {
            std::vector<AnsiString> t;
            std::vector<TObject*> o;
            for (int c = lo; c <= hi; ++c) {
                t.push_back(Cells(c, r));
                o.push_back(Objects(c, r));
                SetObjects(c, r, nullptr);
            }
            moveSlots(t, o);
            for (int c = lo; c <= hi; ++c) {
                SetCells(c, r, t[std::size_t(c - lo)]);
                SetObjects(c, r, o[std::size_t(c - lo)]);
            }
        }
        FUpdateCells = true;
    }
    // Hidden rows keep their cells by real column as well.
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        TStringList* items = HiddenItem(i)->Items();
        while (items->Count() <= hi) items->Add(AnsiString());
        std::vector<AnsiString> t;
        std::vector<TObject*> o;
        for (int c = lo; c <= hi; ++c) {
            t.push_back(items->Get(c));
            o.push_back(items->GetObject(c));
        }
        moveSlots(t, o);
        for (int c = lo; c <= hi; ++c) {
            items->Put(c, t[std::size_t(c - lo)]);
            items->PutObject(c, o[std::size_t(c - lo)]);
        }
    }
    for (int c = lo; c <= hi && c < MaxHiddenColumns; ++c) visibleCols_[std::size_t(c)] = visible[std::size_t(c)];
    SetRealColWidths(widths);
}

void ZIzeDavudaVeda::MoveColumn(int FromIndex, int ToIndex) {
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount())
        throw EInvalidGridOperation(SIndexOutOfRange);
    if (FromIndex == ToIndex) return;
    if (columnOrder_->Count() == 0) SetColumnOrder();
    HideInplaceEdit();
    const int col = Col();
    const int f = RemapCol(FromIndex), t = RemapCol(ToIndex);
    MoveStoreColumn(f, t, false);
    if (FromIndex < columnOrder_->Count() && ToIndex < columnOrder_->Count()) {
        const int entry = columnOrder_->GetInteger(FromIndex);
        columnOrder_->Delete(FromIndex);
        columnOrder_->Insert(ToIndex, entry);
    }
    // The sort column and the sorted-on columns are real columns; the high bits of an
    // index entry keep its direction.
    sortSettings_->SetColumn(MovedIndex(sortSettings_->Column(), f, t));
    for (int i = 0; i < sortIndexes_->Count(); ++i) {
        const unsigned entry = unsigned(sortIndexes_->GetInteger(i));
        const int col = MovedIndex(int(entry & 0xFFFFu), f, t);
        sortIndexes_->SetInteger(i, int((entry & 0xFFFF0000u) | (unsigned(col) & 0xFFFFu)));
    }
    // A release that ends a move with the mouse does nothing more.
    if (pressedFlag_) columnMoved_ = true;
    {
        // The current cell follows its column; the view stays where it is.
        const int top = TopRow(), left = LeftCol();
        TFlagScope<bool> bypass(FBypassSelectCell, true);
        SetCol(MovedIndex(col, FromIndex, ToIndex));
        if (TopRow() != top) SetTopRow(top);
        if (LeftCol() != left) SetLeftCol(left);
    }
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
    Invalidate();
}

void ZIzeDavudaVeda::SwapColumns(int ACol1, int ACol2) {
    if (ACol1 < 0 || ACol2 < 0 || ACol1 >= ColCount() || ACol2 >= ColCount())
        throw EInvalidGridOperation(SIndexOutOfRange);
    if (ACol1 == ACol2) return;
    MoveStoreColumn(RemapCol(ACol1), RemapCol(ACol2), true);
    if (sortSettings_->Column() == ACol1)
        sortSettings_->SetColumn(ACol2);
    else if (sortSettings_->Column() == ACol2)
        sortSettings_->SetColumn(ACol1);
    Invalidate();
}

void ZIzeDavudaVeda::SetColumnOrder() {
    columnOrder_->Clear();
    for (int c = 0; c < ColCount(); ++c) columnOrder_->Add(c);
}

void ZIzeDavudaVeda::ResetColumnOrder() {
    // A list recorded for another column count, or changed by hand, is no order to go back to.
    const int n = ColCount();
    if (columnOrder_->Count() != n) return;
    std::vector<bool> seen(std::size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const int v = columnOrder_->GetInteger(i);
        if (v < 0 || v >= n || seen[std::size_t(v)]) return;
        seen[std::size_t(v)] = true;
    }
    bool moved = true;
    while (moved) {
        moved = false;
        for (int i = 0; i < n; ++i) {
            const int target = columnOrder_->GetInteger(i);
            if (target < i) {
                MoveColumn(i, target);
                moved = true;
            }
        }
    }
}

void ZIzeDavudaVeda::MergeCols(int ACol1, int ACol2, const AnsiString& Separator) {
    if (ACol1 == ACol2) return;  // joining a column to itself would remove it
    for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r)
        SetCellEx(ACol1, r, Trim(GetCellEx(ACol1, r) + Separator + GetCellEx(ACol2, r)));
    RemoveCols(ACol2, 1);
}

// ---- Rows -------------------------------------------------------------------------------------

void ZIzeDavudaVeda::MoveRow(int FromIndex, int ToIndex) {
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount())
        throw EInvalidGridOperation(SIndexOutOfRange);
    if (FromIndex == ToIndex) return;
    // The row takes the real place of the one shown at the target; hidden rows between
    // the two places move by one so that each keeps its shown neighbours.
    const int rf = RemapRowInv(FromIndex), rt = RemapRowInv(ToIndex);
    UndoFollowsRows([=](int r) { return MovedIndex(r, rf, rt); });
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        TGridItem* it = HiddenItem(i);
        if (rf < rt && it->Idx() > rf && it->Idx() <= rt) it->SetIdx(it->Idx() - 1);
        if (rf > rt && it->Idx() >= rt && it->Idx() < rf) it->SetIdx(it->Idx() + 1);
    }
    // The store's rows carry all their real columns.
    TBaseGrid::MoveRow(FromIndex, ToIndex);
    if (pressedFlag_) rowMoved_ = true;
}

void ZIzeDavudaVeda::SwapRows(int ARow1, int ARow2) {
    if (ARow1 < 0 || ARow2 < 0 || ARow1 >= RowCount() || ARow2 >= RowCount())
        throw EInvalidGridOperation(SIndexOutOfRange);
    if (ARow1 == ARow2) return;
    if (UndoRedo()) UndoRedo()->RowsExchanged(RemapRowInv(ARow1), RemapRowInv(ARow2));
    {
        TWithHiddenCols all(this);
        FUpdateCells = false;
        for (int c = 0; c < TBaseGrid::ColCount(); ++c) {
            const AnsiString t = Cells(c, ARow1);
            TObject* o = Objects(c, ARow1);
            SetCells(c, ARow1, Cells(c, ARow2));
            SetObjects(c, ARow1, Objects(c, ARow2));
            SetCells(c, ARow2, t);
            SetObjects(c, ARow2, o);
        }
        FUpdateCells = true;
    }
    const int h = RowHeights(ARow1);
    SetRowHeights(ARow1, RowHeights(ARow2));
    SetRowHeights(ARow2, h);
    Invalidate();
}

// ---- Merging equal neighbours, numbering ------------------------------------------------------

void ZIzeDavudaVeda::MergeColumnCells(int ACol, bool MainMerge) {
    const int last = RowCount() - fixedFooters_ - 1;
    int start = TBaseGrid::FixedRows(), n = 1;
    auto close = [&] {
        if (n > 1) MergeCells(ACol, start, 1, n);
    };
    for (int r = start + 1; r <= last; ++r) {
        const bool ends = GetCellEx(ACol, r) != GetCellEx(ACol, r - 1) || (!MainMerge && !RowSpanIdentical(r, r - 1));
        if (ends) {
            close();
            start = r;
            n = 1;
        } else {
            ++n;
        }
    }
    close();
}

void ZIzeDavudaVeda::MergeRowCells(int ARow, bool MainMerge) {
    const int last = ColCount() - fixedRightCols_ - 1;
    int start = TBaseGrid::FixedCols(), n = 0;
    for (int c = start + 1; c <= last; ++c) {
        const bool ends = GetCellEx(c, ARow) != GetCellEx(c - 1, ARow) || (!MainMerge && !ColSpanIdentical(c, c - 1));
        if (ends) {
            // A run of one cell becomes a base cell with spans 0.
            MergeCells(start, ARow, n + 1, 1);
            start = c;
            n = 0;
        } else {
            ++n;
        }
    }
    // The last run ends like every other, one cell long or not.
    if (start <= last) MergeCells(start, ARow, n + 1, 1);
}

void ZIzeDavudaVeda::SplitColumnCells(int ACol) {
    int r = 0;
    while (r < RowCount() - fixedFooters_ - 1) {
        if (IsYMergedCell(ACol, r)) {
            const int span = CellSpan(ACol, r).Y;
            SplitCells(ACol, r);
            r += span + 1;
        } else {
            ++r;
        }
    }
}

void ZIzeDavudaVeda::SplitRowCells(int ARow) {
    int c = 0;
    while (c < ColCount() - fixedRightCols_ - 1) {
        if (IsMergedCell(c, ARow) && CellSpan(c, ARow).X >= 0) {
            const int span = CellSpan(c, ARow).X;
            SplitCells(c, ARow);
            c += span + 1;
        } else {
            ++c;
        }
    }
}

void ZIzeDavudaVeda::SplitAllCells() {
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < TotalColCount(); ++c)
            if (IsMergedCell(c, r)) SplitCells(c, r);
}

void ZIzeDavudaVeda::AutoNumberCol(int ACol) {
    if (RowCount() <= 0) return;
    for (int r = TBaseGrid::FixedRows(); r < RowCount() - fixedFooters_; ++r)
        SetInts(ACol, r, r - TBaseGrid::FixedRows() + 1);
}

void ZIzeDavudaVeda::AutoNumberRow(int ARow) {
    for (int c = TBaseGrid::FixedCols(); c < ColCount() - fixedRightCols_; ++c)
        SetInts(c, ARow, c - TBaseGrid::FixedCols() + 1);
}

// ---- Column merges ------------------------------------------------------------------------

void ZIzeDavudaVeda::UndoColumnMerge() {
    for (int c = 0; c < ColCount(); ++c) SplitColumnCells(c);
}

void ZIzeDavudaVeda::ApplyColumnMerge() {
    bool first = true;
    for (int i = 0; i < mergedColumns_->Count(); ++i) {
        const int c = mergedColumns_->GetInteger(i);
        // The list may name a column removed since it was set.
        if (c < 0 || c >= ColCount()) continue;
        MergeColumnCells(c, first);
        first = false;
    }
}
