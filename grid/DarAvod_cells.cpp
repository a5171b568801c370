// Controls placed in cells, cell objects, and how a cell is drawn by default.
#include "grid/DarAvod.h"

// ---- Cell controls ----------------------------------------------------------------------------

TControl* ZIzeDavudaVeda::GetCellControls(int ACol, int ARow) {
    TCellProperties* p = GetGridObject(ACol, ARow);
    return p ? p->Control() : nullptr;
}

void ZIzeDavudaVeda::SetCellControls(int ACol, int ARow, TControl* AControl) {
    if (AControl) {
        int i = controlList_->ControlIndex(ACol, ARow);
        if (i >= 0) controlList_->RemoveControl(i);
        controlList_->AddControl(ACol, ARow, AControl);
        GetCellProperties(ACol, ARow)->SetControl(AControl);
        // A control freed while placed must leave the list (see Notification).
        AControl->FreeNotification(this);
        AControl->SetParent(this);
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

void ZIzeDavudaVeda::CellControlsUpdate() {
    if (!cellControlsUsed_) return;
    const int lastRow = TopRow() + VisibleRowCount();
    const int lastCol = LeftCol() + VisibleColCount();
    for (int i = 0; i < controlList_->Count(); ++i) {
        TControlItem* it = controlList_->GetControl(i);
        if (!it->Control) continue;
        const int dc = RemapColInv(it->X);
        const bool hidden = IsHiddenColumn(it->X) || it->Y >= RowCount() || dc >= ColCount();
        const bool outside = (it->Y >= TBaseGrid::FixedRows() && (it->Y < TopRow() || it->Y > lastRow)) ||
                             (dc >= TBaseGrid::FixedCols() && (dc < LeftCol() || dc > lastCol));
        if (hidden || outside) {
            it->Control->SetVisible(false);
            continue;
        }
        TRect r = CellRect(dc, it->Y);
        it->Control->SetBounds(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
        it->Control->SetVisible(true);
    }
}

void ZIzeDavudaVeda::ForgetCellControl(TComponent* AControl) {
    for (int i = controlList_->Count() - 1; i >= 0; --i) {
        TControlItem* it = controlList_->GetControl(i);
        if (it->Control != AControl) continue;
        if (it->X >= 0 && it->Y >= 0 && it->X <= StoreColCount() && it->Y <= TBaseGrid::RowCount())
            if (TCellProperties* p = GetGridObject(it->X, it->Y))
                if (p->Control() == AControl) p->SetControl(nullptr);
        controlList_->RemoveControl(i);
    }
}

// ---- Cell objects -----------------------------------------------------------------------------

TCellGraphic* ZIzeDavudaVeda::CreateCellGraphic(int ACol, int ARow) {
    FreeCellGraphic(ACol, ARow);
    auto* g = new TCellGraphic();
    SetGraphicObjectEx(ACol, ARow, g);
    return g;
}

bool ZIzeDavudaVeda::FreeCellGraphic(int ACol, int ARow) {
    TCellProperties* p = GetGridObject(ACol, ARow);
    TCellGraphic* g = p ? p->GraphicObject() : nullptr;
    if (!g) return false;
    p->SetGraphicObject(nullptr);
    // A node row that loses its marker is a node no more.
    if (g->CellType == ctNode && ACol == 0 && nodeCount_ > 0) --nodeCount_;
    if (g->CellType != ctVirtCheckBox && g->CellType != ctRowCheckBox) delete g;
    return true;
}

TCellGraphic* ZIzeDavudaVeda::GetCellGraphic(int ACol, int ARow) {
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
    return ARow < TBaseGrid::FixedRows() || ACol < TBaseGrid::FixedCols() ||
           (fixedFooters_ > 0 && ARow >= RowCount() - fixedFooters_) ||
           (fixedRightCols_ > 0 && ACol >= ColCount() - fixedRightCols_) ||
           (ARow == 0 && FFixedRowAlways) || (ACol == 0 && FFixedColAlways);
}

void ZIzeDavudaVeda::GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print,
                                         bool Select, bool Remap, TBrush* ABrush,
                                         TColor& AColorTo, TFont* AFont, TAlignment& HA,
                                         TVAlignment& VA, bool& WW) {
    const int c = Remap ? RemapCol(ACol) : ACol;
    const bool fixed = AState.Contains(gdFixed) || IsFixed(ACol, ARow);
    TCellProperties* p = (c >= 0 && ARow >= 0 && c <= StoreColCount() && ARow <= TBaseGrid::RowCount())
                             ? GetGridObject(c, ARow)
                             : nullptr;
    AFont->Assign(fixed ? fixedFont_.get() : Font());
    ABrush->SetColor(fixed ? FixedColor() : Color());
    AColorTo = clNone;
    HA = taLeftJustify;
    VA = FVAlignment;
    WW = FWordWrap;
    if (p) {
        if (p->BrushColor() != clNone) ABrush->SetColor(p->BrushColor());
        AColorTo = p->BrushColorTo();
        if (p->FontColor() != clNone) AFont->SetColor(p->FontColor());
        if (p->FontStyle()) AFont->SetStyle(p->FontStyle());
        if (p->FontSize() > 0) AFont->SetSize(p->FontSize());
        if (!p->FontName().empty()) AFont->SetName(p->FontName());
        HA = p->Alignment();
        WW = p->WordWrap();
    }
    if (Select && !fixed && FShowSelection && AState.Contains(gdSelected)) {
        ABrush->SetColor(FSelectionColor);
        AColorTo = FSelectionColorTo;
        AFont->SetColor(FSelectionTextColor);
    }
}

void ZIzeDavudaVeda::DrawGridCell(TCanvas* Canvas, int ACol, int ARow, TRect ARect,
                                  TGridDrawState AState) {
    const int c = RemapCol(ACol);
    if (c > StoreColCount() || ARow > TBaseGrid::RowCount()) return;
    TCellProperties* p = GetGridObject(c, ARow);
    const TAlignment ha = p ? p->Alignment() : taLeftJustify;
    const bool ww = p ? p->WordWrap() : FWordWrap;
    unsigned flags = DT_NOPREFIX;
    flags |= ha == taRightJustify ? DT_RIGHT : (ha == taCenter ? DT_CENTER : DT_LEFT);
    if (!ww || !FMultilinecells) {
        flags |= DT_SINGLELINE;
        flags |= FVAlignment == vtaCenter ? DT_VCENTER : (FVAlignment == vtaBottom ? DT_BOTTOM : DT_TOP);
    } else {
        flags |= DT_WORDBREAK;
    }
    InflateRect(ARect, -2, -2);
    SetBkMode(Canvas, TRANSPARENT);
    AnsiString text = GetCellEx(c, ARow);
    // A rich-text cell shows its plain text, line by line.
    if (text.compare(0, 5, "{\\rtf") == 0) {
        CellToRich(c, ARow, richEdit_);
        text = richEdit_->Lines()->Text();
        if (text.size() >= 2) text.resize(text.size() - 2);
        flags &= ~unsigned(DT_SINGLELINE | DT_VCENTER | DT_BOTTOM);
    }
    DrawText(Canvas, text, -1, &ARect, flags);
}
