// Row and column counts, the current row, inserting, removing and clearing, the export
// range and the footer calculation.
#include <algorithm>
#include <set>

#include "grid/DarAvod.h"
#include "platform/rtl/ScopeExit.h"

namespace {
const char* const SIndexOutOfRange = "Grid index out of range";
}

// ---- Counts and fixed areas -----------------------------------------------------------------

void ZIzeDavudaVeda::SetRowCountEx(int Value) {
    // Hidden rows behind the first row that goes would have no place to come back to: they
    // come back first and go behind the count with the rows around them.
    if (Value < TBaseGrid::RowCount() && NumHiddenRows() > 0 && !FKeepHidden)
        UnHideRowsFrom(RemapRowInv(std::max(Value, 0)) + 1);
    if (TBaseGrid::RowCount() == GetFixedRowsEx() && FFixedRowAlways) UnHideSelection();
    TBaseGrid::SetRowCount(Value);
    if (savedFixedRows_ < TBaseGrid::RowCount() && FFixedRowAlways && TBaseGrid::FixedRows() != savedFixedRows_)
        TBaseGrid::SetFixedRows(savedFixedRows_);
    SetDisplTextRowLimit(Value);
    UpdateFooter();
    UpdateScrollBars(false);
}

void ZIzeDavudaVeda::SetColCountEx(int Value) {
    // Likewise hidden columns behind the new count: shown again, they stay in the store
    // behind it in their place.
    if (Value < TBaseGrid::ColCount() && hiddenColCount_ > 0 && !FKeepHidden) {
        const int cut = RemapCol(std::max(Value, 0)) + 1;
        if (cut < MaxHiddenColumns) UnHideColumns(cut, MaxHiddenColumns - 1);
    }
    TBaseGrid::SetColCount(Value);
    if (savedFixedCols_ < TBaseGrid::ColCount() && FFixedColAlways && TBaseGrid::FixedCols() != savedFixedCols_)
        TBaseGrid::SetFixedCols(savedFixedCols_);
    UpdateFooter();
    SetBounds(Left(), Top(), Width(), Height());
    UpdateScrollBars(false);
}

int ZIzeDavudaVeda::GetFixedRowsEx() const {
    const int n = TBaseGrid::FixedRows();
    return (n == 0 && FFixedRowAlways) ? 1 : n;
}

void ZIzeDavudaVeda::SetFixedRowsEx(int Value) {
    TBaseGrid::SetFixedRows(Value);
    if (!(ComponentState() & csLoading)) savedFixedRows_ = Value;
}

int ZIzeDavudaVeda::GetFixedColsEx() const {
    const int n = TBaseGrid::FixedCols();
    return (n == 0 && FFixedColAlways) ? 1 : n;
}

void ZIzeDavudaVeda::SetFixedColsEx(int Value) {
    TBaseGrid::SetFixedCols(Value);
    if (!(ComponentState() & csLoading)) savedFixedCols_ = Value;
}

void ZIzeDavudaVeda::SetFixedFooters(int Value) {
    fixedFooters_ = Value;
    Invalidate();
}

void ZIzeDavudaVeda::SetFixedRightCols(int Value) {
    fixedRightCols_ = Value;
    Invalidate();
}

void ZIzeDavudaVeda::SetDefRowHeightEx(int Value) {
    TBaseGrid::SetDefaultRowHeight(Value);
    if (ComponentState() & csDesigning) fixedRowHeight_ = Value;
    floatingFooter_->SetHeight(Value);
}

void ZIzeDavudaVeda::SetFixedColWidth(int Value) {
    if ((ComponentState() & csLoading) || Value == DefaultColWidth()) return;
    for (int c = 0; c < TBaseGrid::FixedCols(); ++c) SetColWidths(c, Value);
}

void ZIzeDavudaVeda::SetFixedRowHeight(int Value) {
    fixedRowHeight_ = Value;
    if (ComponentState() & csLoading) return;
    if (Value == DefaultRowHeight()) {
        SetDefRowHeightEx(Value);
        return;
    }
    for (int r = 0; r < TBaseGrid::FixedRows(); ++r) SetRowHeights(r, Value);
}

void ZIzeDavudaVeda::SetWordWrapEx(bool Value) {
    FWordWrap = Value;
    if (updateCount_ == 0) Invalidate();
}

void ZIzeDavudaVeda::SetRowEx(int ARow) {
    TBaseGrid::SetRow(ARow);
    const int cur = TBaseGrid::Row();
    if (cur != FLastReportedRow && OnRowUpdate && updateCount_ == 0) {
        const int old = FLastReportedRow;
        FLastReportedRow = cur;
        OnRowUpdate(this, old, cur);
    }
}

// ---- Inserting --------------------------------------------------------------------------------

void ZIzeDavudaVeda::InsertRows(int RowIndex, int RCount) {
    if (RCount <= 0) return;
    if (RowIndex < 0 || RowIndex > RowCount()) throw EInvalidGridOperation(SIndexOutOfRange);
    // A row shown again comes back to its own real place: nothing recorded moves for it.
    if (!FRestoringRows) UndoFollowsInsertion(std::vector<int>(std::size_t(RCount), RowIndex));
    // Hidden rows keep their neighbours: those at or behind the new rows move down with
    // them. A row shown again takes back its own place and moves nobody.
    if (!FRestoringRows && NumHiddenRows() > 0) {
        const int real = RemapRowInv(RowIndex);
        for (int i = 0; i < hiddenRows_->Count(); ++i)
            if (HiddenItem(i)->Idx() >= real) HiddenItem(i)->SetIdx(HiddenItem(i)->Idx() + RCount);
    }
    const int lastCol = TBaseGrid::ColCount() - 1;
    const int lastWidth = ColWidths(lastCol);
    {
        TWithHiddenCols all(this);
        const int rows = TBaseGrid::RowCount();
        SetRowCountEx(rows + RCount);
        // Rows kept behind a lowered count are written over below: their records go first.
        for (int r = rows; r < rows + RCount; ++r) FreeRowRecords(r);
        for (int r = TBaseGrid::RowCount() - 1; r >= RowIndex + RCount; --r) MoveRowData(r, r - RCount);
        for (int r = RowIndex; r < RowIndex + RCount; ++r) {
            SetRowHeights(r, TBaseGrid::DefaultRowHeight());
            NilRow(r);
        }
    }
    // A row shown again takes its own saved cells, merge offsets included.
    if (!FRestoringRows) GrowMergesForInsertion(RowIndex, RCount);
    SetColWidths(lastCol, lastWidth);
    if (!FDestroyingGrid) CellsChanged(Rect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
}

void ZIzeDavudaVeda::InsertCols(int ColIndex, int CCount) {
    if (CCount <= 0) return;
    if (ColIndex < 0 || ColIndex > TotalColCount()) throw EInvalidGridOperation(SIndexOutOfRange);
    // Only the first 512 columns can be hidden: one pushed past them is shown first.
    for (int c = std::max(ColIndex, MaxHiddenColumns - CCount); c < MaxHiddenColumns; ++c)
        if (IsHiddenColumn(c)) UnHideColumn(c);
    UndoFollowsCols([=](int c) { return c >= ColIndex ? c + CCount : c; });
    std::vector<int> widths = RealColWidths();
    widths.insert(widths.begin() + ColIndex, std::size_t(CCount), DefaultColWidth());
    SetColCountEx(TBaseGrid::ColCount() + CCount);
    const int total = TBaseGrid::ColCount() + hiddenColCount_;
    // Rows behind the row count keep cells too, so the columns move in every stored row.
    const int stored = std::max(TBaseGrid::RowCount(), StoredRows());
    // Columns kept behind a lowered count are written over below: their records go first.
    for (int c = total - CCount; c < total; ++c) {
        for (int r = 0; r < TBaseGrid::RowCount(); ++r) FreeCellRecord(c, r);
        for (int r = TBaseGrid::RowCount(); r < stored; ++r) FreeStoreRecord(c, r);
    }
    FUpdateCells = false;
    for (int c = total - 1; c >= ColIndex + CCount; --c) {
        for (int r = 0; r < stored; ++r) {
            SetCells(c, r, Cells(c - CCount, r));
            SetObjects(c, r, Objects(c - CCount, r));
            SetObjects(c - CCount, r, nullptr);
        }
        if (c < MaxHiddenColumns) visibleCols_[std::size_t(c)] = GetVisibleCol(c - CCount);
    }
    FUpdateCells = true;
    // Hidden rows keep their cells by real column: they take the new columns too.
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        TStringList* items = HiddenItem(i)->Items();
        if (ColIndex > items->Count()) continue;
        for (int k = 0; k < CCount; ++k) items->Insert(ColIndex, AnsiString());
    }
    for (int c = ColIndex; c < ColIndex + CCount; ++c) {
        if (c < MaxHiddenColumns) visibleCols_[std::size_t(c)] = true;
        NilCol(c);
    }
    SetRealColWidths(widths);
}

void ZIzeDavudaVeda::AddRow() {
    if (floatingFooter_->Visible()) {
        InsertRows(RowCount() - 1, 1);
        if (floatingFooter_->FooterStyle() == fsFixedLastRow) ClearRows(RowCount() - 2, 1);
    } else {
        InsertRows(RowCount(), 1);
        ClearRows(RowCount() - 1, 1);
    }
}

void ZIzeDavudaVeda::DoAppendRow() {
    UndoFollowsInsertion({RowCount()});
    SetRowCount(RowCount() + 1);
    // A row removed, hidden or filtered away left its texts and records behind the count;
    // raising the count would show them in the new row.
    const int r = TBaseGrid::RowCount() - 1;
    FreeRowRecords(r);
    FUpdateCells = false;
    for (int c = 0; c < StoredCols(r); ++c) SetCells(c, r, AnsiString());
    FUpdateCells = true;
    SetRowHeights(r, TBaseGrid::DefaultRowHeight());
    InvalidateRow(r);
}

void ZIzeDavudaVeda::AddColumn() { InsertCols(ColCount(), 1); }

std::vector<int> ZIzeDavudaVeda::RealColWidths() const {
    std::vector<int> widths;
    for (int c = 0; c < TotalColCount(); ++c) widths.push_back(GetAllColWidths(c));
    return widths;
}

void ZIzeDavudaVeda::SetRealColWidths(const std::vector<int>& Widths) {
    const int n = std::min(int(Widths.size()), TotalColCount());
    for (int c = 0; c < n; ++c) SetAllColWidths(c, Widths[std::size_t(c)]);
}

void ZIzeDavudaVeda::FreeCellRecord(int ACol, int ARow) {
    FreeCellGraphic(ACol, ARow);
    SetCellProperties(ACol, ARow, nullptr);
}

void ZIzeDavudaVeda::FreeRecord(TCellProperties* P) {
    if (!P) return;
    // The shared check-box objects are the grid's, never a cell's.
    TCellGraphic* g = P->GraphicObject();
    if (g && g->CellType != ctVirtCheckBox && g->CellType != ctRowCheckBox) delete g;
    delete P;
}

void ZIzeDavudaVeda::FreeStoreRecord(int ACol, int ARow) {
    auto* p = dynamic_cast<TCellProperties*>(Objects(ACol, ARow));
    if (!p) return;
    SetObjects(ACol, ARow, nullptr);
    FreeRecord(p);
}

void ZIzeDavudaVeda::FreeRowRecords(int ARow) {
    for (int c = 0; c < StoreColCount(); ++c) FreeCellRecord(c, ARow);
    // Cells past the columns: the one past the last, and those left by fewer columns.
    for (int c = StoreColCount(); c < StoredCols(ARow); ++c) FreeStoreRecord(c, ARow);
}

// ---- The undo list follows the rows -------------------------------------------------------------

void ZIzeDavudaVeda::UndoFollowsRows(const std::function<int(int)>& NewRow, int ACol) {
    if (UndoRedo()) UndoRedo()->RowsMoved(NewRow, ACol);
}

void ZIzeDavudaVeda::UndoFollowsCols(const std::function<int(int)>& NewCol) {
    if (UndoRedo()) UndoRedo()->ColsMoved(NewCol);
}

void ZIzeDavudaVeda::UndoFollowsInsertion(const std::vector<int>& Before) {
    if (!UndoRedo() || Before.empty()) return;
    std::vector<int> reals;
    for (int d : Before) reals.push_back(RemapRowInv(d));
    const int total = TotalRowCount(), n = int(reals.size());
    // Rows behind the count keep their slots, except those the new rows write over.
    UndoFollowsRows([&](int r) {
        if (r >= total) return r < total + n ? -1 : r;
        return r + int(std::upper_bound(reals.begin(), reals.end(), r) - reals.begin());
    });
}

void ZIzeDavudaVeda::UndoFollowsRemoval(int RowIndex, int RCount) {
    if (!UndoRedo() || RCount <= 0) return;
    std::vector<int> removed;
    for (int d = RowIndex; d < RowIndex + RCount; ++d) removed.push_back(RemapRowInv(d));
    const int total = TotalRowCount();
    // A removed row goes behind the count without moving the rows already there.
    UndoFollowsRows([&](int r) {
        if (r >= total) return r;
        const auto at = std::lower_bound(removed.begin(), removed.end(), r);
        if (at != removed.end() && *at == r) return -1;
        return r - int(at - removed.begin());
    });
}

// ---- Removing rows -----------------------------------------------------------------------------

void ZIzeDavudaVeda::AdjustHiddenAfterRemoval(const std::vector<int>& RemovedReal) {
    // Each hidden row moves up by the removed rows that stood before it.
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        TGridItem* item = HiddenItem(i);
        const int before = int(std::lower_bound(RemovedReal.begin(), RemovedReal.end(), item->Idx()) -
                               RemovedReal.begin());
        item->SetIdx(item->Idx() - before);
    }
}

void ZIzeDavudaVeda::DeleteStoreRow(int ARow) { DeleteRow(ARow); }

void ZIzeDavudaVeda::RemoveRows(int RowIndex, int RCount) {
    if (RowCount() < RowIndex || RCount <= 0) return;
    if (RowIndex < 0 || RowIndex + RCount > RowCount()) throw EInvalidGridOperation(SIndexOutOfRange);
    if (cellControlsUsed_) {
        for (int i = 0; i < controlList_->Count(); ++i) {
            TControlItem* it = controlList_->GetControl(i);
            if (it->Y >= RowIndex + RCount) it->Y -= RCount;
        }
    }
    ShrinkMergesForRemoval(RowIndex, RCount);
    for (int r = RowIndex; r < RowIndex + RCount; ++r) FreeRowRecords(r);
    UndoFollowsRemoval(RowIndex, RCount);
    const int lastCol = TBaseGrid::ColCount() - 1;
    const int lastWidth = ColWidths(lastCol);
    const bool showRequest = FEditorShowRequest;
    FEditorShowRequest = false;
    SelectCell(Col(), Row());
    {
        TUpdateScope update(this);
        TWithHiddenCols all(this);
        const int topRow = TopRow(), row = Row();
        const bool footerVisible = floatingFooter_->Visible();
        const int footers = fixedFooters_;
        struct Restore {
            ZIzeDavudaVeda* g;
            bool visible;
            int footers;
            ~Restore() {
                g->floatingFooter_->SetVisible(visible);
                g->fixedFooters_ = footers;
            }
        } restore{this, footerVisible, footers};
        floatingFooter_->SetVisible(false);
        if (NumHiddenRows() > 0) {
            std::vector<int> removed;
            for (int r = RowIndex; r < RowIndex + RCount; ++r) removed.push_back(RemapRowInv(r));
            AdjustHiddenAfterRemoval(removed);
        }
        for (int i = 0; i < RCount; ++i) {
            DeleteStoreRow(RowIndex);
            if (mouseActions_->DisjunctRowSelect() && RowIndex < int(rowSelect_.size()))
                rowSelect_.erase(rowSelect_.begin() + RowIndex);
        }
        const int rows = TBaseGrid::RowCount();
        if (row < rows - fixedFooters_) {
            SetRowEx(row);
            SetTopRow(topRow);
        } else if (TBaseGrid::FixedRows() < rows - fixedFooters_) {
            SetRowEx(rows - fixedFooters_ - 1);
            FSelectionHidden = false;
        } else {
            HideSelection();
            FSelectionHidden = false;
        }
    }
    SetColWidths(lastCol, lastWidth);
    FEditorShowRequest = showRequest;
    CellsChanged(Rect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
    const int vis = VisibleRowCount();
    if (TopRow() >= RowCount() + TBaseGrid::FixedRows() - vis - 2 && RowCount() - vis - 1 > 0)
        SetTopRow(RowCount() + TBaseGrid::FixedRows() - vis - 2);
    if (cellControlsUsed_) CellControlsUpdate();
}

void ZIzeDavudaVeda::RemoveRowsInternal(int RowIndex, int RCount) {
    if (RowCount() < RowIndex || RCount <= 0) return;
    if (RowIndex < 0 || RowIndex + RCount > RowCount()) throw EInvalidGridOperation(SIndexOutOfRange);
    ShrinkMergesForRemoval(RowIndex, RCount);
    for (int r = RowIndex; r < RowIndex + RCount; ++r) FreeRowRecords(r);
    IRemoveRows(RowIndex, RCount, true);
}

void ZIzeDavudaVeda::IRemoveRows(int RowIndex, int RCount, bool AdjustHidden) {
    if (RowCount() < RowIndex || RCount <= 0) return;
    if (RowIndex < 0 || RowIndex + RCount > RowCount()) throw EInvalidGridOperation(SIndexOutOfRange);
    const bool footerVisible = floatingFooter_->Visible();
    std::unique_ptr<TUpdateScope> footerUpdate;
    if (footerVisible) {
        footerUpdate = std::make_unique<TUpdateScope>(this);
        floatingFooter_->SetVisible(false);
    }
    struct FooterBack {
        ZIzeDavudaVeda* g;
        bool visible;
        ~FooterBack() {
            if (visible) g->floatingFooter_->SetVisible(true);
        }
    } footerBack{this, footerVisible};

    const int lastCol = TBaseGrid::ColCount() - 1;
    const int lastWidth = ColWidths(lastCol);
    const bool showRequest = FEditorShowRequest;
    FEditorShowRequest = false;
    bool rowSelect = false;
    int row = 0;
    {
        TUpdateScope update(this);
        TWithHiddenCols all(this);
        const int topRow = TopRow();
        row = Row();
        rowSelect = Options().Contains(goRowSelect);
        struct OptionsBack {
            ZIzeDavudaVeda* g;
            bool rowSelect;
            bool done = false;
            ~OptionsBack() {
                if (rowSelect && !done) g->SetOptions(g->Options() + TGridOptions{goRowSelect});
            }
        } optionsBack{this, rowSelect};
        if (rowSelect) SetOptions(Options() - TGridOptions{goRowSelect});
        if (HasNodes()) SetCol(1);

        const int rows = TBaseGrid::RowCount();
        std::vector<int> heights(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) heights[std::size_t(r)] = RowHeights(r);

        // Without AdjustHidden the rows are being hidden: their changes stay theirs.
        if (AdjustHidden) UndoFollowsRemoval(RowIndex, RCount);
        if (AdjustHidden && NumHiddenRows() > 0) {
            std::vector<int> removed;
            for (int r = RowIndex; r < RowIndex + RCount; ++r) removed.push_back(RemapRowInv(r));
            AdjustHiddenAfterRemoval(removed);
        }
        for (int i = 0; i < RCount; ++i) {
            DeleteStoreRow(RowIndex);
            heights.erase(heights.begin() + RowIndex);
            if (mouseActions_->DisjunctRowSelect() && !mouseActions_->RowSelectPersistent() &&
                RowIndex < int(rowSelect_.size()))
                rowSelect_.erase(rowSelect_.begin() + RowIndex);
        }
        // Rows hidden by the caller now live in their items: nothing of them stays behind
        // the count in a second slot.
        if (!AdjustHidden) VacateRows(TBaseGrid::RowCount(), RCount);
        const int left = TBaseGrid::RowCount();
        if (row < left - fixedFooters_) {
            SetRowEx(row);
            SetTopRow(topRow);
        } else if (TBaseGrid::FixedRows() < left - fixedFooters_) {
            SetRowEx(left - fixedFooters_ - 1);
            if (TBaseGrid::FixedRows() >= left - fixedFooters_ || Row() >= left) HideSelection();
            FSelectionHidden = false;
        }
        for (int r = 0; r < left; ++r) SetRowHeights(r, heights[std::size_t(r)]);
        optionsBack.done = true;
    }
    SetColWidths(lastCol, lastWidth);
    FEditorShowRequest = showRequest;

    CellsChanged(Rect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
    if (TopRow() >= RowCount() - 1) SetTopRow(RowCount() - 1);
    if (Row() >= RowCount()) {
        {
            TFlagScope<bool> bypass(FBypassSelectCell, true);
            SetRowEx(TBaseGrid::FixedRows());
        }
        if (rowSelect && RowCount() > TBaseGrid::FixedRows())
            SetOptions(Options() + TGridOptions{goRowSelect});
        HideSelection();
        FSelectionHidden = false;
    } else if (rowSelect) {
        SetOptions(Options() + TGridOptions{goRowSelect});
    }
}

void ZIzeDavudaVeda::RemoveRowsEx(int RowIndex, int RCount) {
    if (RCount <= 0) return;
    if (RowIndex < 0 || RowIndex + RCount > RowCount()) throw EInvalidGridOperation(SIndexOutOfRange);
    const int lastCol = TBaseGrid::ColCount() - 1;
    const int lastWidth = ColWidths(lastCol);
    const int row = Row(), topRow = TopRow();
    // Hiding rows moves them through here too; their changes stay theirs.
    if (!FKeepHidden) UndoFollowsRemoval(RowIndex, RCount);
    {
        TUpdateScope update(this);
        TWithHiddenCols all(this);
        const int rows = TBaseGrid::RowCount();
        for (int r = RowIndex; r < rows; ++r)
            if (r + RCount < rows) MoveRowData(r, r + RCount);
        VacateRows(rows - RCount, RCount);
        for (int i = 0; i < RCount; ++i)
            if (mouseActions_->DisjunctRowSelect() && RowIndex < int(rowSelect_.size()))
                rowSelect_.erase(rowSelect_.begin() + RowIndex);
        SetRowCountEx(rows - RCount);
    }
    SetColWidths(lastCol, lastWidth);
    if (row < RowCount()) {
        SetRowEx(row);
        SetTopRow(topRow);
    } else if (TBaseGrid::FixedRows() < RowCount()) {
        SetRowEx(TBaseGrid::FixedRows());
        SetTopRow(TBaseGrid::FixedRows());
    }
    CellsChanged(Rect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
}

void ZIzeDavudaVeda::RemoveCols(int ColIndex, int CCount) {
    if (CCount <= 0) return;
    if (ColIndex < 0 || ColIndex + CCount > TotalColCount()) throw EInvalidGridOperation(SIndexOutOfRange);
    UndoFollowsCols([=](int c) { return c < ColIndex ? c : c < ColIndex + CCount ? -1 : c - CCount; });
    std::vector<int> widths = RealColWidths();
    widths.erase(widths.begin() + ColIndex, widths.begin() + ColIndex + CCount);
    ClearCols(ColIndex, CCount);
    // Rows behind the row count keep cells too: they lose the same columns.
    const int stored = std::max(TBaseGrid::RowCount(), StoredRows());
    for (int r = TBaseGrid::RowCount(); r < stored; ++r)
        for (int c = ColIndex; c < ColIndex + CCount; ++c) FreeStoreRecord(c, r);
    // Hidden rows lose the same columns, and the records saved for them.
    for (int i = 0; i < hiddenRows_->Count(); ++i) {
        TStringList* items = HiddenItem(i)->Items();
        for (int k = std::min(ColIndex + CCount, items->Count()) - 1; k >= ColIndex; --k) {
            FreeRecord(dynamic_cast<TCellProperties*>(items->GetObject(k)));
            items->Delete(k);
        }
    }
    int removedHidden = 0;
    for (int c = ColIndex; c < ColIndex + CCount && c < MaxHiddenColumns; ++c)
        if (!visibleCols_[std::size_t(c)]) ++removedHidden;
    {
        TWithHiddenCols all(this);
        const int total = TBaseGrid::ColCount();
        FUpdateCells = false;
        for (int c = ColIndex; c < total; ++c) {
            for (int r = 0; r < stored; ++r) {
                SetCells(c, r, Cells(c + CCount, r));
                SetObjects(c, r, Objects(c + CCount, r));
                SetObjects(c + CCount, r, nullptr);
            }
            if (c < MaxHiddenColumns) visibleCols_[std::size_t(c)] = GetVisibleCol(c + CCount);
        }
        FUpdateCells = true;
    }
    // Hidden columns removed with the range leave the hidden count, not the shown one.
    hiddenColCount_ -= removedHidden;
    int shown = TBaseGrid::ColCount() - (CCount - removedHidden);
    if (shown < 1 && hiddenColCount_ > 0) {
        // The grid always shows a column: the first hidden one that is left comes back
        // rather than an empty column that is not in the store.
        for (int c = 0; c < MaxHiddenColumns; ++c)
            if (!visibleCols_[std::size_t(c)]) {
                visibleCols_[std::size_t(c)] = true;
                --hiddenColCount_;
                shown = 1;
                break;
            }
    }
    {
        TFlagScope<bool> keep(FKeepHidden, true);
        SetColCountEx(shown);
    }
    SetRealColWidths(widths);
    CellsChanged(Rect(ColIndex, 0, ColIndex + CCount, RowCount() - 1));
}

void ZIzeDavudaVeda::RemoveDuplicates(int ACol, bool CaseSensitive) {
    TUpdateScope update(this);
    const int c = RemapCol(ACol);
    std::set<AnsiString> seen;
    int r = TBaseGrid::FixedRows();
    while (r < RowCount() - fixedFooters_) {
        AnsiString t = GetCellEx(c, r);
        if (!CaseSensitive) t = AnsiUpperCase(t);
        if (seen.count(t)) {
            RemoveRowsInternal(r, 1);
        } else {
            seen.insert(t);
            ++r;
        }
    }
}

void ZIzeDavudaVeda::RemoveSelectedRows() {
    TUpdateScope update(this);
    if (!mouseActions_->DisjunctRowSelect()) SelectToRowSelect(true);
    const bool persistent = mouseActions_->RowSelectPersistent();
    const bool disjunct = mouseActions_->DisjunctRowSelect();
    int r = TBaseGrid::FixedRows();
    while (r < RowCount() - fixedFooters_) {
        const int flag = persistent ? RemapRowInv(r) : r;
        const bool sel = disjunct ? GetRowSelect(flag) : (flag < int(rowSelect_.size()) && rowSelect_[std::size_t(flag)]);
        if (sel) {
            RemoveRowsInternal(r, 1);
            if (!disjunct && !persistent && flag < int(rowSelect_.size()))
                rowSelect_.erase(rowSelect_.begin() + flag);
        } else {
            ++r;
        }
    }
    if (!disjunct) rowSelect_.clear();
}

void ZIzeDavudaVeda::RemoveUnSelectedRows() {
    TUpdateScope update(this);
    const bool persistent = mouseActions_->RowSelectPersistent();
    int r = TBaseGrid::FixedRows();
    while (r < RowCount() - fixedFooters_) {
        const int flag = persistent ? RemapRowInv(r) : r;
        if (!GetRowSelect(flag)) {
            RemoveRowsInternal(r, 1);
        } else {
            ++r;
        }
    }
}

// ---- Clearing -----------------------------------------------------------------------------------

void ZIzeDavudaVeda::ClearRect(int ACol1, int ARow1, int ACol2, int ARow2) {
    // A merge that loses a record goes whole: the cells left outside the range become plain,
    // none stays under a base that no longer covers it. Every merge through the range ends
    // before any record goes, as splitting gives each cell of a merge a record again.
    // A grid going away visits only the rows that hold records: the other cells of a big
    // grid have nothing to free, and their texts go with the store.
    // Only the cells the store holds are visited: past them a cell has no text and no record,
    // so clearing a big grid that holds a few cells costs those cells, not its area.
    // A grid going away without object slots has no record anywhere: nothing to visit.
    if (FDestroyingGrid && !AnyObjectSlots()) return;
    auto skipRow = [&](int r) { return FDestroyingGrid && StoredObjectCols(r) <= ACol1; };
    if (!FClearKeepsProps) {
        const int lastRow = std::min(ARow2, StoredRows() - 1);
        for (int r = ARow1; r <= lastRow; ++r) {
            if (skipRow(r)) continue;
            const int lastCol = std::min(ACol2, StoredObjectCols(r) - 1);
            for (int i = ACol1; i <= lastCol; ++i)
                if (HasCellProperties(i, r) && IsMergedCell(i, r)) SplitCells(i, r);
        }
    }
    // The splits may have stored rows the store did not hold yet: a merge reaching past the
    // rows it was made over gets a record in each of its cells.
    const int lastRow = std::min(ARow2, StoredRows() - 1);
    for (int r = ARow1; r <= lastRow; ++r) {
        if (skipRow(r)) continue;
        const int lastCol = std::min(ACol2, StoredCols(r) - 1);
        for (int i = ACol1; i <= lastCol; ++i) {
            if (HasCellProperties(i, r)) {
                if (FClearKeepsProps) NilCell(i, r);
                else FreeCellRecord(i, r);
            }
            if (!FDestroyingGrid && !GetCellEx(i, r).empty()) SetCellEx(i, r, AnsiString());
        }
    }
    if (!FDestroyingGrid) CellsChanged(Rect(RemapCol(ACol1), ARow1, RemapCol(ACol2), ARow2));
}

void ZIzeDavudaVeda::ClearRows(int RowIndex, int RCount) {
    if (RowCount() > 0 && ColCount() > 0 && RCount > 0)
        ClearRect(0, RowIndex, ColCount() + hiddenColCount_ - 1, RowIndex + RCount - 1);
}

void ZIzeDavudaVeda::ClearCols(int ColIndex, int CCount) {
    if (RowCount() > 0 && ColCount() > 0 && CCount > 0)
        ClearRect(ColIndex, 0, ColIndex + CCount - 1, RowCount() - 1);
}

void ZIzeDavudaVeda::ClearNormalRows(int RowIndex, int RCount) {
    if (RowCount() > 0 && ColCount() > 0 && RCount > 0)
        ClearRect(TBaseGrid::FixedCols(), RowIndex, ColCount() + hiddenColCount_ - fixedRightCols_ - 1,
                  RowIndex + RCount - 1);
}

void ZIzeDavudaVeda::ClearNormalCols(int ColIndex, int CCount) {
    if (RowCount() > 0 && ColCount() > 0 && CCount > 0)
        ClearRect(ColIndex, TBaseGrid::FixedRows(), ColIndex + CCount - 1, RowCount() - fixedFooters_ - 1);
}

void ZIzeDavudaVeda::ClearNormalCells() {
    if (TBaseGrid::FixedCols() == 0 && HasNodes()) RemoveAllNodes();
    if (RowCount() > 0 && ColCount() > 0)
        ClearRect(TBaseGrid::FixedCols(), TBaseGrid::FixedRows(),
                  ColCount() + hiddenColCount_ - fixedRightCols_ - 1, RowCount() - fixedFooters_ - 1);
}

void ZIzeDavudaVeda::ClearSelection() {
    if (mouseActions_->DisjunctRowSelect()) {
        for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r) {
            const int flag = mouseActions_->RowSelectPersistent() ? RemapRowInv(r) : r;
            if (GetRowSelect(flag)) ClearRows(r, 1);
        }
    } else if (mouseActions_->DisjunctColSelect()) {
        for (int c = TBaseGrid::FixedCols(); c < ColCount(); ++c)
            if (GetColSelect(c)) ClearCols(c, 1);
    } else {
        const TGridRect s = Selection();
        ClearRect(s.Left, s.Top, s.Right, s.Bottom);
    }
}

void ZIzeDavudaVeda::Clear() {
    if (HasNodes() && !FDestroyingGrid) RemoveAllNodes();
    if (RowCount() > 0 && ColCount() > 0) ClearRect(0, 0, ColCount() + hiddenColCount_ - 1, RowCount() - 1);
    FIncrementalSearch.clear();
}

void ZIzeDavudaVeda::RemoveAllNodes() {
    // Nodes keep their children among the hidden rows while contracted.
    UnHideRowsAll();
    for (int r = 0; r < RowCount(); ++r) {
        if (GetCellType(0, r) == ctNode) FreeCellGraphic(0, r);
        if (TCellProperties* p = GetGridObject(0, r)) p->SetNodeLevel(0);
    }
    nodeCount_ = 0;
}

// ---- Export range -----------------------------------------------------------------------------

int ZIzeDavudaVeda::GetSaveStartCol() const { return SaveFixedCells ? 0 : TBaseGrid::FixedCols(); }
int ZIzeDavudaVeda::GetSaveStartRow() const { return SaveFixedCells ? 0 : TBaseGrid::FixedRows(); }
int ZIzeDavudaVeda::GetSaveEndCol() const {
    return SaveFixedCells ? ColCount() - 1 : ColCount() - fixedRightCols_ - 1;
}
int ZIzeDavudaVeda::GetSaveEndRow() const {
    return SaveFixedCells ? RowCount() - 1 : RowCount() - fixedFooters_ - 1;
}
int ZIzeDavudaVeda::GetSaveColCount() const {
    return SaveFixedCells ? ColCount() : ColCount() - TBaseGrid::FixedCols() - fixedRightCols_;
}
int ZIzeDavudaVeda::GetSaveRowCount() const {
    return SaveFixedCells ? RowCount() : RowCount() - TBaseGrid::FixedRows() - fixedFooters_;
}

// ---- Footer -------------------------------------------------------------------------------------

void ZIzeDavudaVeda::UpdateFooter() {
    if (footerPanel_) footerPanel_->Invalidate();
}

void ZIzeDavudaVeda::FloatFooterUpdate() {
    TBaseGrid::FloatFooterUpdate();
    UpdateFooter();
}

void ZIzeDavudaVeda::DoInsertRow(int ARow) {
    if (nodeCount_ == 0) InsertRows(ARow, 1);
    else if (GetParentRow(ARow) == -1) InsertNormalRow(ARow);
    else InsertChildRow(ARow, 0);
    if (OnAutoInsertRow) OnAutoInsertRow(this, ARow);
}

void ZIzeDavudaVeda::DoDeleteRow(int ARow) {
    if (nodeCount_ > 0) {
        if (GetParentRow(ARow) == -1) RemoveNormalRow(ARow);
        else RemoveChildRow(ARow);
    } else if (RowCount() - TBaseGrid::FixedRows() - fixedFooters_ == 1 && !FFixedRowAlways) {
        ClearRows(ARow, 1);
    } else {
        RemoveRowsInternal(ARow, 1);
    }
    if (OnAutoDeleteRow) OnAutoDeleteRow(this, ARow);
}

void ZIzeDavudaVeda::SelectionChanged(int ALeft, int ATop, int ARight, int ABottom) {
    if (OnSelectionChanged) OnSelectionChanged(this, ALeft, ATop, ARight, ABottom);
}
