// Hidden rows and columns. A hidden row leaves the store for the hidden-row collection
// (kept in ascending real index); a hidden column stays in the store and is only marked.
#include <algorithm>

#include "grid/DarAvod.h"
#include "platform/rtl/ScopeExit.h"

TGridItem* ZIzeDavudaVeda::HiddenItem(int i) const {
    return static_cast<TGridItem*>(hiddenRows_->Items(i));
}

TGridItem* ZIzeDavudaVeda::FindHidden(int RealRow) const {
    TGridItem* found = nullptr;
    for (int i = 0; i < hiddenRows_->Count(); ++i)
        if (HiddenItem(i)->Idx() == RealRow) found = HiddenItem(i);
    return found;
}

void ZIzeDavudaVeda::InsertHiddenItem(TGridItem* Item) {
    // Items come from Add(), at the end; move the new one back to its place in real-index
    // order. Rows hidden in ascending order stay where they are added.
    const int last = hiddenRows_->Count() - 1;
    int pos = last;
    while (pos > 0 && HiddenItem(pos - 1)->Idx() > Item->Idx()) --pos;
    if (pos != last) Item->SetIndex(pos);
}

// ---- Index conversion -------------------------------------------------------------------------

int ZIzeDavudaVeda::RemapRow(int ARow) const {
    int r = ARow;
    for (int i = 0; i < hiddenRows_->Count(); ++i)
        if (HiddenItem(i)->Idx() < ARow) --r;
    return r;
}

int ZIzeDavudaVeda::RemapRowInv(int ARow) const {
    int r = ARow;
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        if (HiddenItem(i)->Idx() <= r) ++r;
        else break;
    }
    return r;
}

int ZIzeDavudaVeda::RemapCol(int ACol) const {
    if (hiddenColCount_ == 0 || ACol < 0) return ACol;
    int seen = -1;
    for (int c = 0; c < MaxHiddenColumns; ++c) {
        if (visibleCols_[std::size_t(c)] && ++seen == ACol) return c;
    }
    // Columns from 512 on are never hidden: they follow the table's shown columns.
    return MaxHiddenColumns + (ACol - (seen + 1));
}

int ZIzeDavudaVeda::RemapColInv(int ACol) const {
    int r = ACol;
    const int limit = std::min(ACol, MaxHiddenColumns);
    for (int c = 0; c < limit; ++c)
        if (!visibleCols_[std::size_t(c)]) --r;
    return r;
}

// ---- Queries ----------------------------------------------------------------------------------

bool ZIzeDavudaVeda::IsHiddenRow(int ARow) const { return FindHidden(ARow) != nullptr; }

int ZIzeDavudaVeda::NumHiddenRows() const { return hiddenRows_->Count(); }

TStringList* ZIzeDavudaVeda::HiddenRow(int ARow) const {
    TGridItem* it = FindHidden(ARow);
    return it ? it->Items() : nullptr;
}

bool ZIzeDavudaVeda::IsHiddenColumn(int ACol) const {
    if (ACol < 0 || ACol >= MaxHiddenColumns) return false;
    return !visibleCols_[std::size_t(ACol)];
}

bool ZIzeDavudaVeda::GetVisibleCol(int ACol) const {
    if (ACol < 0 || ACol >= MaxHiddenColumns) return true;
    return visibleCols_[std::size_t(ACol)];
}

void ZIzeDavudaVeda::SetVisibleCol(int ACol, bool Value) {
    if (ACol < 0 || ACol >= MaxHiddenColumns) return;
    visibleCols_[std::size_t(ACol)] = Value;
}

int ZIzeDavudaVeda::GetAllColWidths(int ACol) const {
    if (IsHiddenColumn(ACol)) return savedColWidths_[std::size_t(ACol)];
    return ColWidths(RemapColInv(ACol));
}

void ZIzeDavudaVeda::SetAllColWidths(int ACol, int Width) {
    if (ACol >= 0 && ACol < MaxHiddenColumns) savedColWidths_[std::size_t(ACol)] = Smallint(Width);
    if (!IsHiddenColumn(ACol)) {
        const int d = RemapColInv(ACol);
        if (d >= 0 && d < ColCount()) SetColWidths(d, Width);
    }
}

// ---- Cells by real row ------------------------------------------------------------------------

AnsiString ZIzeDavudaVeda::GetCellsEx(int ACol, int ARow) {
    if (TStringList* items = HiddenRow(ARow)) {
        if (ACol < 0 || ACol > StoreColCount()) throw EDarAvodError("Invalid column accessed");
        return ACol < items->Count() ? items->Get(ACol) : AnsiString();
    }
    return GetCellEx(ACol, RemapRow(ARow));
}

void ZIzeDavudaVeda::SetCellsEx(int ACol, int ARow, const AnsiString& Value) {
    if (TStringList* items = HiddenRow(ARow)) {
        if (ACol < 0 || ACol > StoreColCount()) throw EDarAvodError("Invalid column accessed");
        while (items->Count() <= ACol) items->Add(AnsiString());
        items->Put(ACol, Value);
        return;
    }
    const int d = RemapRow(ARow);
    SetCellEx(ACol, d, Value);
    if (RemapColInv(ACol) != ACol) RepaintCell(RemapColInv(ACol), d);
}

TObject* ZIzeDavudaVeda::GetObjectsEx(int ACol, int ARow) {
    if (TStringList* items = HiddenRow(ARow)) {
        if (ACol < 0 || ACol > StoreColCount()) throw EDarAvodError("Invalid column accessed");
        if (ACol >= items->Count()) return nullptr;
        TObject* o = items->GetObject(ACol);
        if (auto* p = dynamic_cast<TCellProperties*>(o)) return p->CellObject();
        return o;
    }
    return GetObjectEx(ACol, RemapRow(ARow));
}

void ZIzeDavudaVeda::SetObjectsEx(int ACol, int ARow, TObject* AObject) {
    if (TStringList* items = HiddenRow(ARow)) {
        if (ACol < 0 || ACol > StoreColCount()) throw EDarAvodError("Invalid column accessed");
        while (items->Count() <= ACol) items->Add(AnsiString());
        // The saved slot holds the cell's properties, as the store does: the object goes
        // into them, so the row comes back with a sound record.
        auto* p = dynamic_cast<TCellProperties*>(items->GetObject(ACol));
        if (!p) {
            p = new TCellProperties(this, ACol, ARow);
            items->PutObject(ACol, p);
        }
        p->SetCellObject(AObject);
        return;
    }
    SetObjectEx(ACol, RemapRow(ARow), AObject);
}

// ---- Moving row data --------------------------------------------------------------------------

TStringList* ZIzeDavudaVeda::CopyRowCells(int ARow) {
    auto* items = new TStringList();
    // Every cell the row holds: the one past the last column is part of the store too.
    const int cols = std::max(StoreColCount() + 1, StoredCols(ARow));
    for (int c = 0; c < cols; ++c) items->AddObject(Cells(c, ARow), Objects(c, ARow));
    return items;
}

void ZIzeDavudaVeda::RestoreRowCells(int ARow, TStringList* Items) {
    FUpdateCells = false;
    for (int c = 0; c < Items->Count(); ++c) {
        SetCells(c, ARow, Items->Get(c));
        SetObjects(c, ARow, Items->GetObject(c));
        Items->PutObject(c, nullptr);
    }
    // The row was saved with the columns of its time: columns added since are empty for it,
    // whatever the row moved out of this slot left there (its records went with it).
    for (int c = Items->Count(); c < StoredCols(ARow); ++c) {
        if (!Cells(c, ARow).empty()) SetCells(c, ARow, AnsiString());
        if (Objects(c, ARow)) SetObjects(c, ARow, nullptr);
    }
    FUpdateCells = true;
}

void ZIzeDavudaVeda::MoveRowData(int ToRow, int FromRow) {
    if (ToRow == FromRow) return;
    FUpdateCells = false;
    // ToRow may hold cells behind a lowered column count that FromRow lacks: they are
    // overwritten too, or a record moved away would still sit there.
    const int cols = std::max({StoreColCount() + 1, StoredCols(FromRow), StoredCols(ToRow)});
    for (int c = 0; c < cols; ++c) {
        SetCells(c, ToRow, Cells(c, FromRow));
        SetObjects(c, ToRow, Objects(c, FromRow));
        // A record lives in one slot only.
        SetObjects(c, FromRow, nullptr);
    }
    FUpdateCells = true;
    if (ToRow < TBaseGrid::RowCount() && FromRow < TBaseGrid::RowCount())
        SetRowHeights(ToRow, RowHeights(FromRow));
}

void ZIzeDavudaVeda::VacateRows(int FromRow, int Count) {
    // Left there, a hidden row (or a copy of a row moved up) would come back as a new row
    // when the count grows, beside the item that holds the row.
    FUpdateCells = false;
    for (int r = FromRow; r < FromRow + Count && r < StoredRows(); ++r)
        for (int c = 0; c < StoredCols(r); ++c) {
            if (!Cells(c, r).empty()) SetCells(c, r, AnsiString());
            if (Objects(c, r)) SetObjects(c, r, nullptr);
        }
    FUpdateCells = true;
}

// ---- Hiding rows ------------------------------------------------------------------------------

std::vector<int> ZIzeDavudaVeda::RowsToHide(int FromRow, int ToRow) const {
    std::vector<int> toHide;
    for (int d = FromRow; d <= ToRow; ++d)
        if (!IsHiddenRow(d)) toHide.push_back(d);
    if (toHide.empty()) return toHide;
    // The rows still shown in the range are consecutive display rows.
    const int displayFrom = RemapRow(toHide.front());
    if (displayFrom < 0 || displayFrom + int(toHide.size()) > RowCount())
        throw EDarAvodError("Invalid row accessed");
    // The row count never drops below 1: hiding every row would leave the last one both
    // in the store and in its item.
    if (int(toHide.size()) >= RowCount()) toHide.resize(std::size_t(RowCount() - 1));
    return toHide;
}

void ZIzeDavudaVeda::HideRows(int FromRow, int ToRow) {
    if (ToRow < FromRow) return;
    const std::vector<int> toHide = RowsToHide(FromRow, ToRow);
    if (toHide.empty()) return;
    const int displayFrom = RemapRow(toHide.front());
    for (std::size_t k = 0; k < toHide.size(); ++k) {
        const int disp = displayFrom + int(k);
        auto* item = static_cast<TGridItem*>(hiddenRows_->Add());
        item->SetItems(CopyRowCells(disp));
        item->SetIdx(toHide[k]);
        item->SetHeight(RowHeights(disp));
        InsertHiddenItem(item);
    }
    if (cellControlsUsed_) {
        int ci = controlList_->ControlIndex(1, displayFrom);
        if (ci >= 0) controlList_->GetControl(ci)->Control->SetVisible(false);
    }
    IRemoveRows(displayFrom, int(toHide.size()), false);
    CellControlsUpdate();
}

void ZIzeDavudaVeda::HideRowList(TIntList* List) {
    if (!List || List->Count() == 0) return;
    std::vector<int> reals;
    for (int i = 0; i < List->Count(); ++i) reals.push_back(List->GetInteger(i));
    std::sort(reals.begin(), reals.end());
    reals.erase(std::unique(reals.begin(), reals.end()), reals.end());
    std::vector<int> disp;
    std::vector<int> keep;
    for (int real : reals) {
        if (IsHiddenRow(real)) continue;
        const int d = RemapRow(real);
        if (d < 0 || d >= RowCount()) throw EDarAvodError("Invalid row accessed");
        disp.push_back(d);
        keep.push_back(real);
    }
    // One row stays shown, as in HideRows.
    if (int(disp.size()) >= RowCount()) {
        disp.resize(std::size_t(RowCount() - 1));
        keep.resize(disp.size());
    }
    if (disp.empty()) return;
    const int rows = RowCount();
    std::vector<int> heights(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) heights[std::size_t(r)] = RowHeights(r);
    for (std::size_t k = 0; k < disp.size(); ++k) {
        auto* item = static_cast<TGridItem*>(hiddenRows_->Add());
        item->SetItems(CopyRowCells(disp[k]));
        item->SetIdx(keep[k]);
        item->SetHeight(heights[std::size_t(disp[k])]);
        InsertHiddenItem(item);
    }
    {
        TWithHiddenCols all(this);
        // Compact the store in one pass; the hidden rows' records now live in their items.
        std::size_t next = 0;
        int to = 0;
        for (int r = 0; r < rows; ++r) {
            if (next < disp.size() && disp[next] == r) {
                ++next;
                continue;
            }
            if (to != r) MoveRowData(to, r);
            heights[std::size_t(to)] = heights[std::size_t(r)];
            ++to;
        }
        VacateRows(to, rows - to);
        TFlagScope<bool> keep(FKeepHidden, true);
        SetRowCountEx(rows - int(disp.size()));
        for (int r = 0; r < TBaseGrid::RowCount(); ++r) SetRowHeights(r, heights[std::size_t(r)]);
    }
    CellControlsUpdate();
}

void ZIzeDavudaVeda::HideRowsEx(int FromRow, int ToRow) {
    if (ToRow < FromRow || FindHidden(FromRow)) return;
    // Rows of the range hidden already keep their items; each other row is recorded under
    // its own real index.
    const std::vector<int> toHide = RowsToHide(FromRow, ToRow);
    if (toHide.empty()) return;
    const int displayFrom = RemapRow(toHide.front());
    for (std::size_t k = 0; k < toHide.size(); ++k) {
        auto* item = static_cast<TGridItem*>(hiddenRows_->Add());
        item->SetItems(CopyRowCells(displayFrom + int(k)));
        item->SetIdx(toHide[k]);
        InsertHiddenItem(item);
    }
    {
        TFlagScope<bool> keep(FKeepHidden, true);
        RemoveRowsEx(displayFrom, int(toHide.size()));
    }
    CellControlsUpdate();
}

// ---- Showing rows -----------------------------------------------------------------------------

void ZIzeDavudaVeda::UnHideRow(int ARow) {
    TGridItem* item = FindHidden(ARow);
    if (item) {
        TFlagScope<bool> restoring(FRestoringRows, true);
        const int d = RemapRow(ARow);
        InsertRows(d, 1);
        RestoreRowCells(d, item->Items());
        if (item->Height() > 0) SetRowHeights(d, item->Height());
        delete item;
    }
    CellControlsUpdate();
}

void ZIzeDavudaVeda::UnHideRows(int FromRow, int ToRow) {
    if (!IsHiddenRow(FromRow)) return;
    // Items are kept in real-index order: a run of consecutive real indexes comes back
    // with one insertion, so a large node opens in time linear in its rows.
    std::vector<TGridItem*> items;
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        TGridItem* it = HiddenItem(i);
        if (it->Idx() >= FromRow && it->Idx() <= ToRow) items.push_back(it);
    }
    TFlagScope<bool> restoring(FRestoringRows, true);
    std::size_t k = 0;
    while (k < items.size()) {
        std::size_t end = k + 1;
        while (end < items.size() && items[end]->Idx() == items[end - 1]->Idx() + 1) ++end;
        const int d = RemapRow(items[k]->Idx());
        const int n = int(end - k);
        InsertRows(d, n);
        for (std::size_t j = k; j < end; ++j) {
            const int row = d + int(j - k);
            RestoreRowCells(row, items[j]->Items());
            if (items[j]->Height() > 0) SetRowHeights(row, items[j]->Height());
        }
        const bool first = items[k]->Idx() == FromRow;
        // From the last: each item leaves the collection's end rather than its middle.
        for (std::size_t j = end; j-- > k;) delete items[j];
        if (first && cellControlsUsed_) {
            int ci = controlList_->ControlIndex(1, d);
            if (ci >= 0) {
                TControl* ctl = controlList_->GetControl(ci)->Control;
                TRect r = CellRect(1, d);
                ctl->SetBounds(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
                ctl->SetVisible(true);
            }
        }
        k = end;
    }
    CellControlsUpdate();
}

void ZIzeDavudaVeda::UnHideRowsFrom(int RealRow) {
    int first = -1, last = -1;
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        const int idx = HiddenItem(i)->Idx();
        if (idx < RealRow) continue;
        if (first < 0 || idx < first) first = idx;
        last = std::max(last, idx);
    }
    if (first >= 0) UnHideRows(first, last);
}

void ZIzeDavudaVeda::UnHideRowsAll() {
    while (hiddenRows_->Count() > 0) {
        const int first = HiddenItem(0)->Idx();
        int last = first;
        for (int i = 1; i < hiddenRows_->Count() && HiddenItem(i)->Idx() == last + 1; ++i) ++last;
        const int before = hiddenRows_->Count();
        UnHideRows(first, last);
        if (hiddenRows_->Count() == before) break;  // nothing came back: stop, never spin
    }
}

void ZIzeDavudaVeda::UnHideRowList() {
    const int hidden = hiddenRows_->Count();
    if (hidden == 0) return;
    const int oldRows = TBaseGrid::RowCount();
    {
        TWithHiddenCols all(this);
        std::vector<int> heights(static_cast<std::size_t>(oldRows));
        for (int r = 0; r < oldRows; ++r) heights[std::size_t(r)] = RowHeights(r);
        SetRowCountEx(oldRows + hidden);
        // Rows kept behind a lowered count are written over: their records go first.
        for (int r = oldRows; r < oldRows + hidden; ++r) FreeRowRecords(r);
        int item = hidden - 1;
        int old = oldRows - 1;
        for (int r = TBaseGrid::RowCount() - 1; r >= 0; --r) {
            if (item >= 0 && HiddenItem(item)->Idx() == r) {
                TGridItem* it = HiddenItem(item);
                RestoreRowCells(r, it->Items());
                SetRowHeights(r, it->Height() > 0 ? it->Height() : TBaseGrid::DefaultRowHeight());
                --item;
            } else if (old >= 0) {
                if (old < r) {
                    MoveRowData(r, old);
                    SetRowHeights(r, heights[std::size_t(old)]);
                }
                --old;
            }
        }
        // An item whose index lies past every row found no place: its records go with it
        // rather than with nothing.
        for (; item >= 0; --item) FreeHiddenItemRecords(HiddenItem(item));
    }
    hiddenRows_->Clear();
    CellControlsUpdate();
}

void ZIzeDavudaVeda::HideSelectedRows() {
    TUpdateScope update(this);
    int r = TBaseGrid::FixedRows();
    while (r < RowCount()) {
        const int flagRow = mouseActions_->RowSelectPersistent() ? RemapRowInv(r) : r;
        if (GetRowSelect(flagRow)) {
            const int real = RemapRowInv(r);
            const int before = RowCount();
            HideRows(real, real);
            if (RowCount() == before) ++r;  // the last row shown stays
        } else {
            ++r;
        }
    }
}

void ZIzeDavudaVeda::HideUnSelectedRows() {
    TUpdateScope update(this);
    int r = TBaseGrid::FixedRows();
    while (r < RowCount()) {
        const int flagRow = mouseActions_->RowSelectPersistent() ? RemapRowInv(r) : r;
        if (!GetRowSelect(flagRow)) {
            const int real = RemapRowInv(r);
            const int before = RowCount();
            HideRows(real, real);
            if (RowCount() == before) ++r;  // the last row shown stays
        } else {
            ++r;
        }
    }
}

// ---- Columns ------------------------------------------------------------------------------------

// The current cell stays on its column while columns are hidden or shown around it (hidden
// itself, it goes on to the column shown in its place); the view stays where it is.
void ZIzeDavudaVeda::KeepCurrentColumn(int RealCol) {
    if (IsHiddenColumn(RealCol)) return;
    const int col = RemapColInv(RealCol);
    if (col == Col() || col < 0 || col >= ColCount()) return;
    const int top = TopRow(), left = LeftCol();
    {
        TFlagScope<bool> bypass(FBypassSelectCell, true);
        SetCol(col);
    }
    if (TopRow() != top) SetTopRow(top);
    if (LeftCol() != left) SetLeftCol(left);
    InitValidate(Col(), Row());
}

void ZIzeDavudaVeda::HideColumns(int FromCol, int ToCol) {
    HideInplaceEdit();
    const int current = RemapCol(Col());
    // The tables end at column 512: later columns cannot be hidden.
    ToCol = std::min(ToCol, MaxHiddenColumns - 1);
    for (int c = std::max(FromCol, 0); c <= ToCol; ++c) {
        if (!visibleCols_[std::size_t(c)] || c >= TotalColCount()) continue;
        if (TBaseGrid::ColCount() <= 1) break;
        const int d = RemapColInv(c);
        savedColWidths_[std::size_t(c)] = Smallint(ColWidths(d));
        for (int k = d; k < TBaseGrid::ColCount() - 1; ++k) SetColWidths(k, ColWidths(k + 1));
        ++hiddenColCount_;
        visibleCols_[std::size_t(c)] = false;
        TBaseGrid::SetColCount(TBaseGrid::ColCount() - 1);
    }
    KeepCurrentColumn(current);
    Invalidate();
}

void ZIzeDavudaVeda::UnHideColumns(int FromCol, int ToCol) {
    HideInplaceEdit();
    const int current = RemapCol(Col());
    ToCol = std::min(ToCol, MaxHiddenColumns - 1);
    for (int c = std::max(FromCol, 0); c <= ToCol; ++c) {
        if (visibleCols_[std::size_t(c)]) continue;
        --hiddenColCount_;
        visibleCols_[std::size_t(c)] = true;
        TBaseGrid::SetColCount(TBaseGrid::ColCount() + 1);
        const int d = RemapColInv(c);
        for (int k = TBaseGrid::ColCount() - 1; k > d; --k) SetColWidths(k, ColWidths(k - 1));
        SetColWidths(d, savedColWidths_[std::size_t(c)]);
    }
    KeepCurrentColumn(current);
    Invalidate();
}

void ZIzeDavudaVeda::UnHideColumnsAll() { UnHideColumns(0, ColCount() + hiddenColCount_); }
