// Drag and drop of the grid: its drop target (text, rich text, one file, a column), its drop
// source, and the drag of a selection or a column.
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/zegdd.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The edges are inclusive, so two rectangles that share a single cell intersect. Columns 1..2 and
// 2..3 on the same rows do, columns 1..2 and 3..4 do not.
bool Intersects(const TGridRect& a, const TGridRect& b) {
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

}  // namespace

// The target is held by shared pointer and may outlive its tie to the grid. SetOleDropTargetActive
// clears grid_ when it lets a target go, and DragEnter, DragOver and Drop then answer
// DROPEFFECT_NONE instead of reaching into the grid.
class TGridDropTarget : public TZEGDropTarget {
public:
    explicit TGridDropTarget(ZIzeDavudaVeda* Grid) : grid_(Grid) {}
    ZIzeDavudaVeda* grid_;  // nullptr once the grid has let go

    HRESULT DragEnter(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint Pt, DWORD& Effect) override {
        if (!grid_) {
            Effect = DROPEFFECT_NONE;
            return S_OK;
        }
        // The settings are copied once per entry, so a change made while a drag is already over
        // the grid counts from the next time a drag enters.
        const TDragDropSettings* s = grid_->DragDropSettings();
        AcceptText = s->OleAcceptText();
        AcceptFiles = s->OleAcceptFiles();
        AcceptCols = s->OleColumnDragDrop();
        return TZEGDropTarget::DragEnter(Data, KeyState, Pt, Effect);
    }

    HRESULT DragOver(DWORD KeyState, TPoint Pt, DWORD& Effect) override {
        if (!grid_) {
            Effect = DROPEFFECT_NONE;
            return S_OK;
        }
        TZEGDropTarget::DragOver(KeyState, Pt, Effect);
        // The base class runs first because it settles Effect. Only a move onto the dragged cells
        // is refused, since the source would clear or remove what was just dropped; a copy may
        // land there.
        if (Effect == DROPEFFECT_MOVE && OntoSource(Pt)) {
            Effect = DROPEFFECT_NONE;
            HideArrows({arrLeft, arrDown});
        }
        return S_OK;
    }

    HRESULT Drop(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, TPoint Pt, DWORD& Effect) override {
        // The move test is repeated here because the keys held at the release decide the effect.
        // Reporting DROPEFFECT_NONE also matters to OleDragStart, which touches the source cells
        // only after DROPEFFECT_MOVE.
        if (!grid_ || (StandardEffect(KeyStateToShift(KeyState), Effect) == DROPEFFECT_MOVE && OntoSource(Pt))) {
            Effect = DROPEFFECT_NONE;
            if (grid_) HideArrows({arrLeft, arrDown});
            return S_OK;
        }
        return TZEGDropTarget::Drop(Data, KeyState, Pt, Effect);
    }

    void DragMouseMove(TPoint Pt, bool& Allow, TDropFormats Formats) override;
    void DragMouseLeave() override { HideArrows({arrUp, arrDown, arrLeft}); }
    void DropText(TPoint Pt, const AnsiString& Text) override;
    void DropRTF(TPoint Pt, const AnsiString& RTF) override;
    void DropFiles(TPoint Pt, TStrings* Files) override;
    void DropCol(TPoint Pt, int Col) override;

private:
    // Callers treat a negative X or Y as a point that is on no cell and test for it before using
    // the coordinates.
    TGridCoord Cell(TPoint Pt) const {
        TGridCoord at;
        grid_->ScreenToCell(Pt, at.X, at.Y);
        return at;
    }
    bool OntoSource(TPoint Pt) const {
        const TGridCoord at = Cell(Pt);
        return at.X >= 0 && at.Y >= 0 && grid_->MoveOntoDragSource(at.X, at.Y);
    }
    void HideArrows(std::initializer_list<TArrowDirection> Which) {
        for (TArrowDirection d : Which) grid_->HideArrow(d);
    }
    void HideHeaderButton() {
        if (grid_->popupButton_) grid_->popupButton_->SetVisible(false);
    }
};

class TGridDropSource : public TZEGDropSource {
public:
    explicit TGridDropSource(ZIzeDavudaVeda* Grid) : grid_(Grid) {}
    // Keeps the column's floating caption at the mouse during a drag, with its bottom edge on the
    // pointer: at client y 50 and a height of 20 its top goes to 30. OleDragStart shows the button
    // for a column drag; with it hidden nothing happens.
    void QueryDrag() override {
        TPopupButton* b = grid_->popupButton_;
        if (!b || !b->Visible()) return;
        const TPoint p = grid_->ScreenToClient(GetCursorPos());
        b->SetBounds(p.X, p.Y - b->Height(), b->Width(), b->Height());
    }

private:
    ZIzeDavudaVeda* grid_;
};

// ---- Registration -----------------------------------------------------------------------------

void ZIzeDavudaVeda::SetOleDropTargetActive(bool On) {
    if (ComponentState() & csDesigning) return;
    if (!On) {
        if (dropRegistered_ && HandleAllocated()) RevokeDragDrop(Handle());
        dropRegistered_ = false;
        // The pointer is cleared before the reference is dropped, because another holder may keep
        // the target alive after the reset.
        if (dropTarget_) dropTarget_->grid_ = nullptr;
        dropTarget_.reset();
        return;
    }
    if (dropTarget_) dropTarget_->grid_ = nullptr;
    dropTarget_ = std::make_shared<TGridDropTarget>(this);
    // A window takes one drop target at a time, and RegisterDragDrop fails while an earlier one is
    // still registered. The old one must be revoked before RegisterDropWindow runs.
    if (dropRegistered_ && HandleAllocated()) RevokeDragDrop(Handle());
    dropRegistered_ = false;
    RegisterDropWindow();
}

void ZIzeDavudaVeda::RegisterDropWindow() {
    // Without a window yet the registration waits for it (CreateWnd comes back here).
    if (!dropTarget_ || !HandleAllocated()) return;
    // The flag is set only on success, so that RevokeDragDrop is later called only for a
    // registration that took place.
    dropRegistered_ = RegisterDragDrop(Handle(), dropTarget_) == S_OK;
}

// ---- Indicators -------------------------------------------------------------------------------

void ZIzeDavudaVeda::ShowArrow(TArrowDirection D, int X, int Y) {
    if (std::size_t(D) >= arrows_.size()) return;
    TArrowWindow* a = arrows_[std::size_t(D)];
    // The arrows float above everything: (X, Y) in the grid's client becomes a screen point.
    const TPoint p = ClientToScreen({X, Y});
    a->SetBounds(p.X, p.Y, a->Width(), a->Height());
    a->SetVisible(true);
}

void ZIzeDavudaVeda::HideArrow(TArrowDirection D) {
    if (std::size_t(D) < arrows_.size()) arrows_[std::size_t(D)]->SetVisible(false);
}

// ---- Drop target ------------------------------------------------------------------------------

bool ZIzeDavudaVeda::MoveOntoDragSource(int ACol, int ARow) const {
    if (!oleDragging_ || oleDragSource_.Top < 0) return false;
    const TGridRect& s = oleDragSource_;
    // With source rows 3..5, rows 4 and 5 are refused, while 3 and 6 are accepted: new rows at 3
    // go in ahead of the source and push it down whole.
    if (dragDropSettings_->OleInsertRows()) {
        // New rows go in at the drop row: inside the source they would be removed with it.
        return ARow > s.Top && ARow <= s.Bottom;
    }
    int c = ACol;
    // With row selection the paste starts at a set column wherever the pointer is, so the test
    // uses the same column as DropText.
    if (Options().Contains(goRowSelect)) c = dragDropSettings_->OleEntireRows() ? 0 : TBaseGrid::FixedCols();
    // The dropped block is taken to be as large as the source. For a source of columns 2..3 and
    // rows 4..5, a drop at column 1, row 3 would cover columns 1..2 and rows 3..4; it shares cell
    // (2, 4) and is refused.
    const TGridRect drop{c, ARow, c + (s.Right - s.Left), ARow + (s.Bottom - s.Top)};
    return Intersects(drop, s);
}

void TGridDropTarget::DragMouseMove(TPoint Pt, bool& Allow, TDropFormats Formats) {
    ZIzeDavudaVeda* g = grid_;
    const TGridCoord at = Cell(Pt);
    const int c = at.X;
    int r = at.Y;
    Allow = c >= 0 && r >= 0;
    const bool column = Formats & dfCol;
    const int fixedRows = g->TBaseGrid::FixedRows(), fixedCols = g->TBaseGrid::FixedCols();
    if (Allow && !column) {
        // Holding the pointer on row 0 scrolls up, and holding it on the row just past the fully
        // visible ones scrolls down, one row per call. With TopRow 10 and 5 visible rows, row 15
        // triggers the downward step.
        if (r == 0 && g->TopRow() > fixedRows) g->SetTopRow(g->TopRow() - 1);
        else if (r == g->TopRow() + g->VisibleRowCount() && g->TopRow() + g->VisibleRowCount() < g->RowCount())
            g->SetTopRow(g->TopRow() + 1);
        // Sideways at most once per half second: columns are wide, rows are not.
        const UInt64 now = GetTickCount64();
        // The tick is renewed only when a column really scrolls, so time spent over the middle of
        // the grid does not delay the next step.
        if (now - g->dropHScrollTick_ >= 500) {
            if (c == 0 && g->LeftCol() > fixedCols) {
                g->SetLeftCol(g->LeftCol() - 1);
                g->dropHScrollTick_ = now;
            } else if (c == g->LeftCol() + g->VisibleColCount() && c < g->ColCount()) {
                g->SetLeftCol(g->LeftCol() + 1);
                g->dropHScrollTick_ = now;
            }
        }
    }
    if (!column) {
        // Fixed rows take no text, except when the header is the grid's only row and
        // FFixedRowAlways is set. Row 0 is then the one place to aim at, and it is turned into row
        // 1 below and in DropText.
        if (r >= 0 && r < fixedRows && !(g->RowCount() == 1 && g->FFixedRowAlways)) Allow = false;
        // Text that the grid would not paste is refused: a move would lose it at the source.
        const bool textOnly = !(Formats & dfFile) && !((Formats & dfRTF) && zegdd::RTFAware());
        if (textOnly && !g->TextDropPastes()) Allow = false;
    } else if (!(r >= 0 && r < fixedRows && c >= fixedCols)) {
        Allow = false;
    }
    // The handler is asked after the built-in rules and before any arrow is shown, so its answer
    // decides what the user sees.
    if (g->OnOleDragOver) g->OnOleDragOver(g, r, c, Allow);
    if (!Allow) {
        HideArrows({arrLeft, arrDown, arrUp});
        return;
    }
    if (column) {
        const TRect cell = g->CellRect(c, r);
        // The two arrows mark the left edge of the header cell, one above it and one below.
        g->ShowArrow(arrDown, cell.Left, cell.Top - 8);
        g->ShowArrow(arrUp, cell.Left, cell.Bottom);
        return;
    }
    if (r == 0 && g->FFixedRowAlways) r = 1;
    // With OleEntireRows the arrow marks the row at its first non-fixed column, whichever column
    // the pointer is on.
    const TRect cell = g->CellRect(g->DragDropSettings()->OleEntireRows() ? fixedCols : c, r);
    g->ShowArrow(arrLeft, cell.Left - 10, cell.Top);
}

void TGridDropTarget::DropText(TPoint Pt, const AnsiString& Text) {
    ZIzeDavudaVeda* g = grid_;
    TDragDropSettings* s = g->DragDropSettings();
    const TGridCoord at = Cell(Pt);
    int c = at.X, r = at.Y;
    bool allow = true;
    // The width is a count of columns, but the height is used as the last row's offset: h + 1 rows
    // are inserted, and the block ends at r + h. Two lines of text thus mean h = 1.
    const TPoint size = g->PasteSize(Text);
    const int w = size.X, h = size.Y;
    const int fixedRows = g->TBaseGrid::FixedRows(), fixedCols = g->TBaseGrid::FixedCols();
    const bool rowSelect = g->Options().Contains(goRowSelect);
    if (rowSelect) c = s->OleEntireRows() ? 0 : fixedCols;
    if (g->OnOleDrop) g->OnOleDrop(g, r, c, Text, allow);
    // This stays the reported range when the drop is refused or misses the cells, because
    // OnOleDropped is raised in those cases too.
    TGridRect dropped = g->Selection();
    if (allow && r >= 0 && c >= 0) {
        // One repaint for the whole drop, however many rows it brings.
        ZIzeDavudaVeda::TUpdateScope update(g);
        if (r == 0 && g->RowCount() == 1 && g->FFixedRowAlways) r = 1;
        if (s->OleInsertRows()) {
            // Rows inserted above this grid's own drag source push it (and its row flags) down,
            // so that removing or clearing it afterwards takes the rows that were dragged.
            TGridRect& src = g->oleDragSource_;
            // A source at rows 5..6 with two rows inserted at row 3 (h = 1) becomes 7..8. An
            // insertion exactly at src.Top shifts it as well.
            if (g->oleDragging_ && src.Top >= r) {
                src.Top += h + 1;
                src.Bottom += h + 1;
                if (g->MouseActions()->DisjunctRowSelect()) {
                    std::vector<bool>& flags = g->rowSelect_;
                    // The flag list may be shorter than the grid. It is padded up to r so that the
                    // insert position exists, and the new rows start unselected.
                    if (flags.size() < std::size_t(r)) flags.resize(std::size_t(r), false);
                    flags.insert(flags.begin() + r, std::size_t(h + 1), false);
                }
            }
            int top = g->TopRow();
            if (top > fixedRows) ++top;
            g->InsertRows(r, h + 1);
            // The top row was read before the insertion and is capped at the last row, so the grid
            // is not scrolled past its end.
            if (top > 0) g->SetTopRow(std::min(top, std::max(fixedRows, g->RowCount() - 1)));
        }
        g->PasteText(c, r, Text);
        c = std::max(c, fixedCols);
        // Without row selection, a drop of w = 3 and h = 1 at column 2, row 4 selects columns 2..4
        // and rows 4..5. The next lines cut this to the grid: with 4 columns, Right becomes 3.
        dropped = TGridRect{c, r, rowSelect ? c + w - fixedCols : c + w - 1, r + h};
        dropped.Right = std::max(dropped.Left, std::min(dropped.Right, g->ColCount() - 1));
        dropped.Bottom = std::max(dropped.Top, std::min(dropped.Bottom, g->RowCount() - 1));
        // A block starting beyond the last column or row keeps its out-of-range corner after the
        // clamping, so it is not selected.
        if (dropped.Left < g->ColCount() && dropped.Top < g->RowCount()) g->SetSelection(dropped);
    }
    HideArrows({arrLeft, arrDown});
    HideHeaderButton();
    if (g->OnOleDropped) g->OnOleDropped(g, dropped);
}

// The whole rich text goes into the one cell under the pointer. No rows are inserted and the
// selection stays, whatever the insert settings say.
void TGridDropTarget::DropRTF(TPoint Pt, const AnsiString& RTF) {
    ZIzeDavudaVeda* g = grid_;
    const TGridCoord at = Cell(Pt);
    bool allow = true;
    if (g->OnOleDrop) g->OnOleDrop(g, at.Y, at.X, RTF, allow);
    if (allow && at.X >= 0 && at.Y >= 0) g->SetCells(at.X, at.Y, RTF);
    HideArrows({arrLeft, arrDown});
}

void TGridDropTarget::DropFiles(TPoint Pt, TStrings* Files) {
    ZIzeDavudaVeda* g = grid_;
    HideArrows({arrLeft, arrDown});
    // Several files at once are ignored, before any handler is called.
    if (!Files || Files->Count() != 1) return;
    const TGridCoord at = Cell(Pt);
    const AnsiString name = Files->Strings(0);
    bool allow = true;
    if (g->OnOleDropFile) g->OnOleDropFile(g, at.Y, at.X, name, allow);
    if (!allow) return;
    const AnsiString upper = UpperCase(name);
    // The name is compared in upper case, so "data.csv" matches. OnOleDrop is then asked a second
    // time, with -1 for row and column because the load concerns no single cell. Other file types
    // are left to OnOleDropFile.
    if (upper.find(".CSV") != AnsiString::npos) {
        if (g->OnOleDrop) g->OnOleDrop(g, -1, -1, name, allow);
        if (allow) g->LoadFromCSV(name);
    } else if (upper.find(".XLS") != AnsiString::npos) {
        if (g->OnOleDrop) g->OnOleDrop(g, -1, -1, name, allow);
        if (allow) g->LoadFromXLS(name);
    }
}

void TGridDropTarget::DropCol(TPoint Pt, int Col) {
    ZIzeDavudaVeda* g = grid_;
    if (!(Formats() & dfCol)) return;
    HideArrows({arrUp, arrDown});
    HideHeaderButton();
    const TGridCoord at = Cell(Pt);
    // No column is moved here: the handler gets the target row and column and the dragged column,
    // and any reordering is up to it.
    if (g->OnOleDropCol) g->OnOleDropCol(g, at.Y, at.X, Col);
}

bool ZIzeDavudaVeda::TextDropPastes() {
    return Options().Contains(goEditing) || navigation_->AllowClipboardAlways() || mouseActions_->RangeSelectAndEdit();
}

// ---- Drag source ------------------------------------------------------------------------------

long ZIzeDavudaVeda::OleDragStart(int ACol, int ARow) {
    // An impossible start cell is answered like a drag the user cancelled, before any event is
    // raised.
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return DRAGDROP_S_CANCEL;
    // The events and the text lookup use the remapped column, while the column drag and the
    // button's width below use ACol.
    const int c = RemapCol(ACol);
    const AnsiString cellText = c < StoreColCount() ? GetCellEx(c, ARow) : AnsiString();
    bool allow = true;
    if (OnOleDrag) OnOleDrag(this, ARow, c, cellText, allow);
    if (!allow) return DRAGDROP_S_CANCEL;
    auto source = std::make_shared<TGridDropSource>(this);
    if (OnOleDragStart) OnOleDragStart(this, ARow, c);
    // Handlers run during the drag and may free the grid. After each drag call the guard is
    // checked before any member is touched.
    TControlFreeGuard guard(this);
    // The drag takes the mouse: the press that started it ends here, not at a release the
    // drag will swallow.
    if (MouseCapture()) {
        SetMouseCapture(false);
        Perform(WM_CANCELMODE, 0, 0);
    }
    FGridState = gsNormal;
    // This must be set before the drag starts, because MoveOntoDragSource and DropText read it
    // while the drag is still running.
    oleDragging_ = true;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result;
    if (ARow < TBaseGrid::FixedRows() && dragDropSettings_->OleColumnDragDrop()) {
        if (popupButton_) {
            const TPoint p = ScreenToClient(GetCursorPos());
            const bool gradient = look_ == glDOZ || look_ == glXP;
            popupButton_->SetGradFrom(gradient ? FixedGradientFrom() : TColor(0x1FFFFFFF));
            popupButton_->SetGradTo(gradient ? FixedGradientTo() : TColor(0x1FFFFFFF));
            popupButton_->SetCaption(cellText);
            popupButton_->SetBounds(p.X, p.Y - RowHeights(0), ColWidths(ACol), RowHeights(0));
            popupButton_->SetVisible(true);
            popupButton_->BringToFront();
        }
        result = StartColDoDragDrop(source, ACol, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
        if (guard.Freed()) return result;
        oleDragging_ = false;
        if (result != DRAGDROP_S_CANCEL && OnOleDragStop) OnOleDragStop(this, int(effect));
        if (popupButton_) popupButton_->SetVisible(false);
        HideArrow(arrUp);
        HideArrow(arrDown);
        return result;
    }
    // The source is remembered apart from the selection, because a drop on this same grid selects
    // the dropped block. DropText also shifts this rectangle when it inserts rows above it, so it
    // is read back only after the drag.
    oleDragSource_ = Selection();
    result = StartTextDoDragDrop(source, SelectedText(), cellText, effect, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    if (guard.Freed()) return result;
    oleDragging_ = false;
    // A cancelled drag leaves the cells alone and raises no OnOleDragStop.
    if (result == DRAGDROP_S_CANCEL) return result;
    const TGridRect src = oleDragSource_;
    if (effect == DROPEFFECT_MOVE) {
        // Whole rows are removed only under row selection; otherwise the cells are emptied unless
        // OleCopyAlways is set. A source shifted to rows 7..8 removes 8 - 7 + 1 = 2 rows from row
        // 7, with the end capped at the last row.
        if (dragDropSettings_->OleRemoveRows() && Options().Contains(goRowSelect)) {
            if (mouseActions_->DisjunctRowSelect()) RemoveSelectedRows();
            else if (src.Top >= 0 && src.Top < RowCount())
                RemoveRows(src.Top, std::min(src.Bottom, RowCount() - 1) - src.Top + 1);
        } else if (!dragDropSettings_->OleCopyAlways()) {
            if (mouseActions_->DisjunctRowSelect()) ClearSelection();
            else ClearRect(src.Left, src.Top, src.Right, src.Bottom);
        }
    }
    if (OnOleDragStop) OnOleDragStop(this, int(effect));
    return result;
}
