// Controls placed in cells, cell objects, and how a cell is drawn by default.
#include "grid/DarAvod.h"

// ---- Cell controls ----------------------------------------------------------------------------

TControl* ZIzeDavudaVeda::GetCellControls(int ACol, int ARow) {
    // A cell without a properties object has no control, so asking for one gives null and creates
    // nothing.
    TCellProperties* p = GetGridObject(ACol, ARow);
    return p ? p->Control() : nullptr;
}

// Keeps the control list and the cell's properties in step, since CellControlsUpdate walks the
// list while GetCellControls reads the properties. A null AControl takes the cell's control out of
// both.
void ZIzeDavudaVeda::SetCellControls(int ACol, int ARow, TControl* AControl) {
    if (AControl) {
        int i = controlList_->ControlIndex(ACol, ARow);
        // An earlier entry for this cell goes first, so that the list does not hold two controls
        // for one place.
        if (i >= 0) controlList_->RemoveControl(i);
        controlList_->AddControl(ACol, ARow, AControl);
        GetCellProperties(ACol, ARow)->SetControl(AControl);
        // A control freed while placed must leave the list (see Notification).
        AControl->FreeNotification(this);
        AControl->SetParent(this);
        // ACol is a store column, while CellRect wants the displayed one, hence the mapping.
        TRect r = CellRect(DisplColIndex(ACol), ARow);
        AControl->SetBounds(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
        cellControlsUsed_ = true;
        return;
    }
    TCellProperties* p = GetCellProperties(ACol, ARow);
    if (p->Control()) {
        int i = controlList_->ControlIndex(ACol, ARow);
        if (i >= 0) controlList_->RemoveControl(i);
    }
    p->SetControl(nullptr);
}

// Moves each placed control to where its cell now stands, or hides it when the cell is hidden,
// scrolled away or beyond the grid. Costs nothing until SetCellControls has placed a first
// control.
void ZIzeDavudaVeda::CellControlsUpdate() {
    if (!cellControlsUsed_) return;
    const int lastRow = TopRow() + VisibleRowCount();
    const int lastCol = LeftCol() + VisibleColCount();
    for (int i = 0; i < controlList_->Count(); ++i) {
        TControlItem* it = controlList_->GetControl(i);
        if (!it->Control) continue;
        const int dc = RemapColInv(it->X);
        const bool hidden = IsHiddenColumn(it->X) || it->Y >= RowCount() || dc >= ColCount();
        // Fixed rows and columns do not scroll, so only cells past them are tested against the
        // visible range. Columns are compared by displayed position dc, not by the store column in
        // X.
        const bool outside = (it->Y >= TBaseGrid::FixedRows() && (it->Y < TopRow() || it->Y > lastRow)) ||
                             (dc >= TBaseGrid::FixedCols() && (dc < LeftCol() || dc > lastCol));
        if (hidden || outside) {
            it->Control->SetVisible(false);
            continue;
        }
        TRect r = CellRect(dc, it->Y);
        it->Control->SetBounds(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
        it->Control->SetVisible(true);
        // Its cell moved under it: it paints again at its new place.
        it->Control->Invalidate();
    }
}

// Walks from the end because RemoveControl shifts the entries after the removed one.
void ZIzeDavudaVeda::ForgetCellControl(TComponent* AControl) {
    for (int i = controlList_->Count() - 1; i >= 0; --i) {
        TControlItem* it = controlList_->GetControl(i);
        if (it->Control != AControl) continue;
        // The grid may have shrunk since the control was placed, so the position is checked before
        // its cell object is looked up.
        if (it->X >= 0 && it->Y >= 0 && it->X <= StoreColCount() && it->Y <= TBaseGrid::RowCount())
            if (TCellProperties* p = GetGridObject(it->X, it->Y))
                if (p->Control() == AControl) p->SetControl(nullptr);
        controlList_->RemoveControl(i);
    }
}

// ---- Cell objects -----------------------------------------------------------------------------

TCellGraphic* ZIzeDavudaVeda::CreateCellGraphic(int ACol, int ARow) {
    // The old graphic must go first, or the new pointer would replace the only reference to it.
    FreeCellGraphic(ACol, ARow);
    auto* g = new TCellGraphic();
    SetGraphicObjectEx(ACol, ARow, g);
    return g;
}

bool ZIzeDavudaVeda::FreeCellGraphic(int ACol, int ARow) {
    TCellProperties* p = GetGridObject(ACol, ARow);
    TCellGraphic* g = p ? p->GraphicObject() : nullptr;
    if (!g) return false;
    // The cell lets go of the graphic before it is deleted, so it never points at freed memory.
    p->SetGraphicObject(nullptr);
    // A node row that loses its marker is a node no more.
    if (g->CellType == ctNode && ACol == 0 && nodeCount_ > 0) --nodeCount_;
    // These two types are not the cell's to delete; the row check box, for one, is a single object
    // held by rowCheckBox_.
    if (g->CellType != ctVirtCheckBox && g->CellType != ctRowCheckBox) delete g;
    return true;
}

TCellGraphic* ZIzeDavudaVeda::GetCellGraphic(int ACol, int ARow) {
    // One object serves the check boxes of all rows and is refilled on each call, so a caller must
    // use the result before asking for another row.
    if (ACol == 0 && mouseActions_->HotmailRowSelect()) {
        rowCheckBox_->CellType = ctRowCheckBox;
        rowCheckBox_->CellTransparent = controlLook_->ControlStyle() == TControlLook::csFlat;
        rowCheckBox_->CellBoolean = GetRowSelect(ARow);
        return rowCheckBox_.get();
    }
    return GetGraphicObjectEx(ACol, ARow);
}

TCellType ZIzeDavudaVeda::GetCellType(int ACol, int ARow) {
    if (ACol < 0 || ARow < 0) return ctEmpty;
    if (ACol == 0 && mouseActions_->HotmailRowSelect()) return ctRowCheckBox;
    TCellGraphic* g = GetGraphicObjectEx(ACol, ARow);
    return g ? g->CellType : ctEmpty;
}

// ---- Painting defaults -----------------------------------------------------------------------

bool ZIzeDavudaVeda::IsFixed(int ACol, int ARow) {
    // Footers and right-hand fixed columns count back from the end: with 10 rows and 2 fixed
    // footers, rows 8 and 9 are fixed.
    return ARow < TBaseGrid::FixedRows() || ACol < TBaseGrid::FixedCols() ||
           (fixedFooters_ > 0 && ARow >= RowCount() - fixedFooters_) ||
           (fixedRightCols_ > 0 && ACol >= ColCount() - fixedRightCols_) ||
           (ARow == 0 && FFixedRowAlways) || (ACol == 0 && FFixedColAlways);
}
