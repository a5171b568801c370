// Row nodes: a node row folds the rows of its span into the hidden-row store. Node rows
// carry a ctNode object in column 0; every row of a span has its node level raised by one.
// Contracting and expanding work on real rows, so nested nodes fold exactly their own rows.
#include <algorithm>

#include "grid/DarAvod.h"
#include "platform/rtl/ScopeExit.h"

TCellGraphic* ZIzeDavudaVeda::NodeObject(int ARow) {
    if (ARow < 0 || ARow >= RowCount()) return nullptr;
    TCellGraphic* g = GetGraphicObjectEx(0, ARow);
    return g && g->CellType == ctNode ? g : nullptr;
}

void ZIzeDavudaVeda::AddNodeLevel(int ARow, int Delta) {
    if (Delta > 0 || HasCellProperties(0, ARow)) {
        TCellProperties* p = GetCellProperties(0, ARow);
        p->SetNodeLevel(std::max(0, p->NodeLevel() + Delta));
    }
}

void ZIzeDavudaVeda::AddNode(int ARow, int Span) {
    // Only a shown row of the grid can carry a node.
    if (ARow < 0 || ARow >= TotalRowCount() || IsHiddenRow(ARow)) return;
    const int r = RemapRow(ARow);
    // A node already on the row gives way: its levels and its count go with it.
    if (TCellGraphic* old = NodeObject(r)) {
        for (int k = r; k < std::min(RowCount(), r + old->CellIndex); ++k) AddNodeLevel(k, -1);
        FreeCellGraphic(0, r);
    }
    TCellGraphic* g = CreateCellGraphic(0, r);
    g->CellType = ctNode;
    g->CellBoolean = false;
    g->CellIndex = Span;
    g->CellVar = -1;
    g->CellHAlign = haBeforeText;
    g->CellVAlign = vaCenter;
    for (int k = r; k < std::min(RowCount(), r + Span); ++k) AddNodeLevel(k, 1);
    if (nodeCount_ == 0 && HandleAllocated()) Invalidate();
    ++nodeCount_;
    if (Col() == 0 && ColCount() > 1) {
        TFlagScope<bool> bypass(FBypassSelectCell, true);
        SetCol(1);
    }
}

void ZIzeDavudaVeda::AddSummary(int ARow) {
    if (ARow < 0 || ARow >= RowCount()) return;
    CreateCellGraphic(0, ARow)->CellType = ctSummary;
}

bool ZIzeDavudaVeda::IsNode(int ARow) { return NodeObject(ARow) != nullptr; }

bool ZIzeDavudaVeda::IsSummary(int ARow) {
    return ARow >= 0 && ARow < RowCount() && GetCellType(0, ARow) == ctSummary;
}

bool ZIzeDavudaVeda::GetNodeState(int ARow) {
    TCellGraphic* g = NodeObject(ARow);
    return g && g->CellBoolean;
}

void ZIzeDavudaVeda::SetNodeState(int ARow, bool Contracted) {
    TCellGraphic* g = NodeObject(ARow);
    if (!g || g->CellBoolean == Contracted) return;
    if (Contracted)
        ContractNode(RemapRowInv(ARow));
    else
        ExpandNode(RemapRowInv(ARow));
}

int ZIzeDavudaVeda::GetNodeLevel(int ARow) {
    if (!NodeObject(ARow)) return -1;
    TCellProperties* p = GetGridObject(0, ARow);
    return p ? p->NodeLevel() : -1;
}

int ZIzeDavudaVeda::GetNodeSpan(int ARow) {
    TCellGraphic* g = NodeObject(ARow);
    return g ? g->CellIndex : -1;
}

void ZIzeDavudaVeda::SetNodeSpan(int ARow, int Span) {
    if (TCellGraphic* g = NodeObject(ARow)) g->CellIndex = Span;
}

void ZIzeDavudaVeda::UpdateNodeSpan(int ARow, int Delta) {
    if (TCellGraphic* g = NodeObject(ARow)) g->CellIndex += Delta;
}

int ZIzeDavudaVeda::NodeIndent(int ARow) {
    if (!HasNodes() || ARow < 0 || ARow >= RowCount()) return 0;
    TCellProperties* p = GetGridObject(0, ARow);
    return p ? p->NodeLevel() * cellNode_->NodeIndent() : 0;
}

int ZIzeDavudaVeda::NodeEndReal(int ARow, int Span) {
    // With a span the node reaches Span real rows from its own; without one, to the next
    // node row shown below it or to the last real row.
    // Inside a node with a span, it never reaches past that node's rows.
    if (Span > 0) return std::min(ARow + Span, TotalRowCount());
    int end = TotalRowCount();
    const int r = RemapRow(ARow);
    for (int d = r + 1; d < RowCount(); ++d)
        if (IsNode(d)) {
            end = RemapRowInv(d);
            break;
        }
    for (int d = r - 1; d >= 0; --d) {
        const int span = GetNodeSpan(d);
        if (span > 0 && RemapRowInv(d) + span > ARow) end = std::min(end, RemapRowInv(d) + span);
    }
    return end;
}

void ZIzeDavudaVeda::ExpandNode(int ARow) {
    if (cellNode_->ExpandOne())
        for (int d = TBaseGrid::FixedRows(); d < RowCount(); ++d)
            if (IsNode(d) && !GetNodeState(d)) ContractNode(RemapRowInv(d));
    if (ARow < 0 || ARow >= TotalRowCount() || IsHiddenRow(ARow)) return;
    TCellGraphic* g = NodeObject(RemapRow(ARow));
    if (!g || !g->CellBoolean) return;
    g->CellBoolean = false;
    const int end = NodeEndReal(ARow, g->CellIndex);
    const int topRow = TopRow(), row = Row();
    const bool rowSelect = Options().Contains(goRowSelect);
    if (rowSelect) SetOptions(Options() - TGridOptions{goRowSelect});
    {
        TUpdateScope update(this);
        UnHideRows(ARow + 1, end - 1);
        if (rowSelect) {
            SetOptions(Options() + TGridOptions{goRowSelect});
            TFlagScope<bool> bypass(FBypassSelectCell, true);
            SetRow(std::min(row, RowCount() - 1));
            SetTopRow(topRow);
        }
    }
    CalcFooter(-1);
}

void ZIzeDavudaVeda::ContractNode(int ARow) {
    HideInplaceEdit();
    if (ARow < 0 || ARow >= TotalRowCount() || IsHiddenRow(ARow)) return;
    const int r = RemapRow(ARow);
    TCellGraphic* g = NodeObject(r);
    if (!g || g->CellBoolean) return;
    g->CellBoolean = true;
    const int end = NodeEndReal(ARow, g->CellIndex);
    TIntList rows(0, 0);
    for (int d = r + 1; d < RowCount() && RemapRowInv(d) < end; ++d) {
        // A contracted node inside: its rows come back with the parent, shown open.
        if (TCellGraphic* inner = NodeObject(d)) {
            if (inner->CellBoolean && cellControlsUsed_) {
                const int ci = controlList_->ControlIndex(1, d + 1);
                if (ci >= 0) controlList_->GetControl(ci)->Control->SetVisible(false);
            }
            inner->CellBoolean = false;
        }
        rows.Add(RemapRowInv(d));
    }
    HideRowList(&rows);
    CalcFooter(-1);
}

void ZIzeDavudaVeda::ExpandAll() {
    UnHideRowList();
    for (int d = TBaseGrid::FixedRows(); d < RowCount(); ++d)
        if (TCellGraphic* g = NodeObject(d)) g->CellBoolean = false;
    CalcFooter(-1);
}

void ZIzeDavudaVeda::ContractAll() {
    {
        TUpdateScope update(this);
        ExpandAll();
        TIntList rows(0, 0);
        int d = TBaseGrid::FixedRows();
        while (d < RowCount()) {
            TCellGraphic* g = NodeObject(d);
            if (!g) {
                ++d;
                continue;
            }
            g->CellBoolean = true;
            // Nothing is hidden yet: display and real rows agree here.
            const int end = NodeEndReal(d, g->CellIndex);
            for (int k = d + 1; k < end; ++k) rows.Add(k);
            // A span of 0 or below reaches the next node, where the walk goes on.
            d = std::max(end, d + 1);
        }
        HideRowList(&rows);
    }
    CellControlsUpdate();
    CalcFooter(-1);
}

void ZIzeDavudaVeda::RemoveNode(int ARow) {
    if (ARow < 0 || ARow >= TotalRowCount() || IsHiddenRow(ARow)) return;
    if (!NodeObject(RemapRow(ARow))) return;
    ExpandNode(ARow);
    const int r = RemapRow(ARow);
    TCellGraphic* g = NodeObject(r);
    if (!g) return;
    for (int k = r; k < std::min(RowCount(), r + g->CellIndex); ++k) AddNodeLevel(k, -1);
    FreeCellGraphic(0, r);
}

int ZIzeDavudaVeda::GetParentRow(int ARow) {
    if (!HasNodes() || ARow < 0 || ARow >= RowCount()) return -1;
    const bool isNode = IsNode(ARow);
    const int level = isNode ? GetNodeLevel(ARow) : 65535;
    for (int i = ARow; i >= TBaseGrid::FixedRows(); --i) {
        if (!IsNode(i)) continue;
        if (GetNodeLevel(i) < level && ARow < i + GetNodeSpan(i)) return i;
    }
    return isNode ? ARow : -1;
}

void ZIzeDavudaVeda::InsertNormalRow(int ARow) {
    // InsertRows moves the hidden rows behind the new one itself.
    InsertRows(RemapRow(ARow), 1);
}

void ZIzeDavudaVeda::RemoveNormalRow(int ARow) {
    // RemoveRowsInternal moves the hidden rows behind the removed one itself.
    RemoveRowsInternal(RemapRow(ARow), 1);
}

void ZIzeDavudaVeda::InsertChildRow(int ARow, int Offset) {
    if (ARow < 0 || ARow >= TotalRowCount() || IsHiddenRow(ARow)) return;
    int parent = GetParentRow(RemapRow(ARow));
    int level = 1;
    const int parentReal = parent >= 0 ? RemapRowInv(parent) : -1;
    // The parent and every ancestor of a lower level take the new row into their spans.
    auto widen = [&](int Node) {
        if (GetNodeSpan(Node) > 0) UpdateNodeSpan(Node, 1);
        const int real = RemapRowInv(Node);
        ExpandNode(real);
        return RemapRow(real);
    };
    if (parent >= 0) {
        parent = widen(parent);
        level = GetNodeLevel(parent);
        int current = level, last = parent;
        while (current > 1) {
            const int up = GetParentRow(last);
            // GetParentRow answers a node itself when it has no ancestor.
            if (up < TBaseGrid::FixedRows() || up == last) break;
            if (GetNodeLevel(up) < current) {
                last = widen(up);
                current = GetNodeLevel(last);
            } else {
                last = up;
            }
        }
    }
    // InsertRows moves the hidden rows behind the new one itself.
    const int at = RemapRow(ARow) + Offset;
    InsertRows(at, 1);
    if (parentReal >= 0) GetCellProperties(0, at)->SetNodeLevel(level);
}

void ZIzeDavudaVeda::RemoveChildRow(int ARow) {
    if (ARow < 0 || ARow >= TotalRowCount() || IsHiddenRow(ARow)) return;
    int b = GetParentRow(RemapRow(ARow));
    if (b >= 0) {
        const int level = GetNodeLevel(b);
        if (GetNodeSpan(b) > 1) UpdateNodeSpan(b, -1);
        while (true) {
            const int real = RemapRowInv(b);
            ExpandNode(real);
            b = RemapRow(real);
            if (GetNodeLevel(b) <= 1) break;
            const int up = GetParentRow(b);
            if (up < 0 || up == b || GetNodeLevel(up) >= level) break;
            b = up;
            if (GetNodeSpan(b) > 1) UpdateNodeSpan(b, -1);
        }
    }
    // RemoveRowsInternal moves the hidden rows behind the removed one itself.
    RemoveRowsInternal(RemapRow(ARow), 1);
}

int ZIzeDavudaVeda::GetNodeSpanType(int ARow) {
    if (IsNode(ARow)) return 0;
    if (ARow == RowCount() - fixedFooters_ - 1) return 1;
    if (ARow < 0 || ARow + 1 >= RowCount() || !HasCellProperties(0, ARow + 1)) return 1;
    const int own = HasCellProperties(0, ARow) ? GetGridObject(0, ARow)->NodeLevel() : 0;
    return GetGridObject(0, ARow + 1)->NodeLevel() >= own ? 2 : 1;
}

bool ZIzeDavudaVeda::InNodeRect(int ARow, int X) {
    if (ARow < 0 || ARow >= RowCount() || !HasCellProperties(0, ARow)) return false;
    const int level = GetGridObject(0, ARow)->NodeLevel();
    const int indent = cellNode_->NodeIndent();
    return (level - 1) * indent < X && X < level * indent;
}

void ZIzeDavudaVeda::ScrollInView(int ACol, int ARow) {
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
    const int visCols = VisibleColCount(), visRows = VisibleRowCount();
    int left = LeftCol(), top = TopRow();
    if (ACol < left || ACol >= left + visCols) {
        SetCol(ACol);
        left = std::max(TBaseGrid::FixedCols(), ACol - visCols / 2);
    }
    if (ARow < top || ARow >= top + visRows) {
        SetRow(ARow);
        top = std::max(TBaseGrid::FixedRows(), ARow - visRows / 2);
    }
    left = std::min(left, ColCount() + TBaseGrid::FixedCols() - visCols);
    top = std::min(top, RowCount() + TBaseGrid::FixedRows() - visRows);
    SetLeftCol(left);
    SetTopRow(top);
}
