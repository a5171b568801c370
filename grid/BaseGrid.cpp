/*
 * Extends a string grid with per-cell property records (colours, font, merge span, attached
 * objects) kept in the grid's object slots, and adds an undo and redo list of cell text changes. A
 * merge exists only in those records: the base cell stores how many further columns and rows it
 * covers, a covered cell its distance back to the base. ResolveBase turns either into the cell
 * that owns the text, and merge geometry, painting and cursor moves build on it. Records are
 * addressed by store column, which counts hidden columns, while drawing and the cursor use display
 * columns; StoreCol and DisplColIndex convert between them. Grid and undo list point at each
 * other, and each clears its pointer when the other goes.
 */
#include "grid/BaseGrid.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"

// ---- TCellProperties ----------------------------------------------------------------------

namespace {
// Raised by the constructor and lowered by the destructor; atomic, so the count stays exact when
// records are made and freed on several threads.
std::atomic<long> liveRecords{0};
}

TCellProperties::TCellProperties(TBaseGrid* AGrid, int ACol, int ARow)
    : grid_(AGrid), ownerCol_(ACol), ownerRow_(ARow), wordWrap_(true) {
    // The grid decides the initial wrapping; a record without a grid keeps the true set above.
    if (grid_) wordWrap_ = grid_->NewCellWordWrap();
    ++liveRecords;
}

TCellProperties::~TCellProperties() { --liveRecords; }

long TCellProperties::LiveCount() { return liveRecords; }

void TCellProperties::RepaintOwner() {
    // A record without a grid changes silently. Clone relies on this when it detaches the copy
    // while filling it.
    if (grid_) grid_->RepaintCell(ownerCol_, ownerRow_);
}

void TCellProperties::SetBrushColor(TColor v) {
    brushColor_ = v;
    RepaintOwner();
}

void TCellProperties::SetBrushColorTo(TColor v) {
    brushColorTo_ = v;
    RepaintOwner();
}

void TCellProperties::SetVAlignment(TVAlignment v) {
    vAlignment_ = v;
    RepaintOwner();
}

void TCellProperties::SetWordWrap(bool v) {
    wordWrap_ = v;
    RepaintOwner();
}

// Copies the formatting, the merge position and the control pointer, but not the second brush
// colour, the cell object, the column calculation or the graphic; Clone adds those. The owner
// position comes along too, so a caller that wants the record to stay with its own cell must set
// it again.
void TCellProperties::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCellProperties*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    isBaseCell_ = src->isBaseCell_;
    cellSpanX_ = src->cellSpanX_;
    cellSpanY_ = src->cellSpanY_;
    ownerRow_ = src->ownerRow_;
    ownerCol_ = src->ownerCol_;
    alignment_ = src->alignment_;
    borderColor_ = src->borderColor_;
    borderWidth_ = src->borderWidth_;
    brushColor_ = src->brushColor_;
    brushStyle_ = src->brushStyle_;
    fontColor_ = src->fontColor_;
    fontStyle_ = src->fontStyle_;
    fontName_ = src->fontName_;
    fontSize_ = src->fontSize_;
    readOnly_ = src->readOnly_;
    editor_ = src->editor_;
    vAlignment_ = src->vAlignment_;
    SetWordWrap(src->wordWrap_);
    nodeLevel_ = src->nodeLevel_;
    control_ = src->control_;
}

TCellProperties* TCellProperties::Clone(int ACol, int ARow) const {
    auto* p = new TCellProperties(grid_, ACol, ARow);
    TBaseGrid* g = p->grid_;
    p->grid_ = nullptr;  // no repaint while copying
    p->Assign(const_cast<TCellProperties*>(this));
    p->grid_ = g;
    // Assign has just brought over the source's position; without this the copy would repaint the
    // source's cell.
    p->ownerCol_ = ACol;
    p->ownerRow_ = ARow;
    p->brushColorTo_ = brushColorTo_;
    // The cell object is shared by both records, while the graphic below is cloned: each record's
    // graphic is deleted with it, so a shared one would be deleted twice.
    p->cellObject_ = cellObject_;
    p->columnCalc_ = columnCalc_;
    p->graphicObject_ = graphicObject_ ? graphicObject_->Clone() : nullptr;
    return p;
}

// ---- TBaseGrid: construction ----------------------------------------------------------------

TBaseGrid::TBaseGrid(TComponent* AOwner) : TStringGrid(AOwner) {
    // The base class is kept from drawing lines and contents, because DrawCell paints both itself;
    // the wanted line width lives in gridLineWidth_.
    TStringGrid::SetGridLineWidth(0);
    TStringGrid::SetDefaultDrawing(false);
    SetOptions(Options() + TGridOptions{goDrawFocusSelected});
    // Rows from this limit on return their stored text without passing the display-text hooks; it
    // starts as the row count at construction.
    displTextRowLimit_ = TStringGrid::RowCount();
}

namespace {
// A record goes with its cell object (button, picture, check box), which it owns.
void FreeWithGraphic(TCellProperties* p) {
    if (!p) return;
    // CellObject() is not freed here: the record only refers to it.
    delete p->GraphicObject();
    delete p;
}
}  // namespace

TBaseGrid::~TBaseGrid() {
    // Set before the records go, since RepaintCell does nothing once it is set.
    FDestroyingGrid = true;
    // The list may serve another grid by now; only a reference to this one is cleared.
    if (undoRedo_ && undoRedo_->Grid() == this) undoRedo_->SetGrid(nullptr);
    // Every record in the store goes, also those behind the counts; a store without object
    // slots holds none.
    for (int r = 0; AnyObjectSlots() && r < StoredRows(); ++r) {
        for (int c = 0; c < StoredObjectCols(r); ++c) {
            auto* p = dynamic_cast<TCellProperties*>(Objects(c, r));
            // Slots can hold objects of other types; those are left alone.
            if (!p) continue;
            // The slot is emptied before the record is deleted, so the store never holds a pointer
            // to a freed record.
            SetObjects(c, r, nullptr);
            FreeWithGraphic(p);
        }
    }
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation) {
    // Without this the destructor and SetUndoRedo would call into a freed list.
    if (Operation == opRemove && AComponent == undoRedo_) undoRedo_ = nullptr;
    TStringGrid::Notification(AComponent, Operation);
}

// ---- Index checks -------------------------------------------------------------------------

void TBaseGrid::CheckCellIndex(int ACol, int ARow, int Count) const {
    // One column or row past the end is part of the store: readers grow the grid that way.
    const int cols = StoreColCount();
    // Count is the length of a run starting at ACol. With 5 store columns, ACol 3 and Count 3 pass
    // (2 > 2 is false; columns 3 to 5, the last one past the end), while Count 4 throws. The
    // subtraction keeps a huge Count from overflowing, as ACol + Count could.
    if (ACol < 0 || ACol > cols || Count - 1 > cols - ACol) throw EDarAvodError("Invalid column accessed");
    if (ARow < 0 || ARow > TStringGrid::RowCount()) throw EDarAvodError("Invalid row accessed");
}

// Gives the cell that owns the text of (ACol, ARow). The result starts as the cell itself and
// changes only when the whole way to a valid base holds, so each early return means "owns itself".
void TBaseGrid::ResolveBase(int ACol, int ARow, int& C, int& R) const {
    C = ACol;
    R = ARow;
    auto* p = dynamic_cast<TCellProperties*>(Objects(ACol, ARow));
    if (!p || p->IsBaseCell()) return;
    // In a covered cell the spans are offsets: cell (4, 2) with spans 2 and 1 leads to 4 - 2 = 2
    // and 2 - 1 = 1, the base (2, 1).
    const int bc = ACol - p->CellSpanX(), br = ARow - p->CellSpanY();
    // A merge left behind by moved rows must not lead out of the grid.
    if (bc < 0 || br < 0 || bc > StoreColCount() || br > TStringGrid::RowCount()) return;
    // Removed, inserted or hidden rows and columns leave covered cells whose offsets lead to
    // another cell; only a base cell whose merge reaches back here owns this cell's text.
    auto* base = dynamic_cast<TCellProperties*>(Objects(bc, br));
    // A base whose CellSpanY has shrunk to 1 no longer owns a cell that stands 2 rows below it.
    if (!base || !base->IsBaseCell() || base->CellSpanX() < ACol - bc || base->CellSpanY() < ARow - br)
        return;
    C = bc;
    R = br;
}

// ---- Cell text and objects ------------------------------------------------------------------

AnsiString TBaseGrid::GetCellEx(int ACol, int ARow) {
    CheckCellIndex(ACol, ARow);
    int c, r;
    ResolveBase(ACol, ARow, c, r);
    AnsiString text = Cells(c, r);
    // The hooks receive the base cell's position and change only the returned text; the store
    // keeps its own.
    if (r < displTextRowLimit_) {
        GetDisplText(c, r, text);
        // The round trip through wide text is made only with a handler assigned, so other text is
        // not decoded and encoded for nothing.
        if (OnGetDisplWideText) {
            WideString w = RorArar::DecodeWideStr(text);
            GetDisplWideText(c, r, w);
            text = RorArar::EncodeWideStr(w);
        }
    }
    return text;
}

void TBaseGrid::SetCellEx(int ACol, int ARow, const AnsiString& Value) {
    CheckCellIndex(ACol, ARow);
    // The index is checked once: a fill passes here for every cell.
    if (dynamic_cast<TCellProperties*>(Objects(ACol, ARow))) {
        int c, r;
        ResolveBase(ACol, ARow, c, r);
        // The flag is off only around the store write; the repaint is then asked for through
        // RepaintCell, whose rectangle takes in the whole merge and not just the cell written.
        FUpdateCells = false;
        SetCells(c, r, Value);
        FUpdateCells = true;
        if (HandleAllocated()) RepaintCell(ACol, ARow);
    } else {
        SetCells(ACol, ARow, Value);
    }
    // DrawCell only fills the footer row with the grid's colour, so a text change there has to be
    // passed on separately.
    if (lastRowIsFooter_ && ARow == TStringGrid::RowCount() - 1) FloatFooterUpdate();
}

void TBaseGrid::SetRowCellsEx(int ACol, int ARow, const AnsiString* Values, int Count) {
    if (Count <= 0) return;
    // The whole run is checked first, so a run that is too long fails before any cell is written.
    CheckCellIndex(ACol, ARow, Count);
    // A cell with properties may stand for its merge's base cell: those go one by one.
    if (AnyObjects(ACol, ARow, Count)) {
        for (int i = 0; i < Count; ++i) SetCellEx(ACol + i, ARow, Values[i]);
        return;
    }
    // No cell of the run has an object, so none can stand for a base cell: the run is written in
    // one call and the footer is told once.
    SetRowCells(ACol, ARow, Values, Count);
    if (lastRowIsFooter_ && ARow == TStringGrid::RowCount() - 1) FloatFooterUpdate();
}

// The stored text of exactly this cell: neither merges nor display hooks are applied, unlike
// GetCellEx.
AnsiString TBaseGrid::GetGridCell(int ACol, int ARow) const {
    CheckCellIndex(ACol, ARow);
    return Cells(ACol, ARow);
}

// Writes exactly this cell, even a covered one, and asks for no repaint here.
void TBaseGrid::SetGridCell(int ACol, int ARow, const AnsiString& Value) {
    CheckCellIndex(ACol, ARow);
    FUpdateCells = false;
    SetCells(ACol, ARow, Value);
    FUpdateCells = true;
}

TCellProperties* TBaseGrid::GetGridObject(int ACol, int ARow) const {
    CheckCellIndex(ACol, ARow);
    // Null both for an empty slot and for an object of another type; nothing is created.
    return dynamic_cast<TCellProperties*>(Objects(ACol, ARow));
}

// Replaces the pointer without freeing the record that was there; its owner must be settled by the
// caller. SetCellProperties frees it.
void TBaseGrid::SetGridObject(int ACol, int ARow, TCellProperties* Value) {
    CheckCellIndex(ACol, ARow);
    SetObjects(ACol, ARow, Value);
}

bool TBaseGrid::HasCellProperties(int ACol, int ARow) const {
    return GetGridObject(ACol, ARow) != nullptr;
}

// Creates a missing record, so code that only looks should use GetGridObject; otherwise every
// plain cell it visits gets a record.
TCellProperties* TBaseGrid::GetCellProperties(int ACol, int ARow) {
    TCellProperties* p = GetGridObject(ACol, ARow);
    if (!p) {
        p = new TCellProperties(this, ACol, ARow);
        SetObjects(ACol, ARow, p);
    }
    return p;
}

void TBaseGrid::SetCellProperties(int ACol, int ARow, TCellProperties* Value) {
    TCellProperties* old = GetGridObject(ACol, ARow);
    SetObjects(ACol, ARow, Value);
    // The grid now owns Value. Storing the record that is already there must not free it, hence
    // the comparison.
    if (old != Value) FreeWithGraphic(old);
}

TObject* TBaseGrid::GetObjectEx(int ACol, int ARow) const {
    TCellProperties* p = GetGridObject(ACol, ARow);
    return p ? p->CellObject() : nullptr;
}

void TBaseGrid::SetObjectEx(int ACol, int ARow, TObject* AObject) {
    const bool empty = GetCellEx(ACol, ARow).empty();
    if (empty) SetCellEx(ACol, ARow, " ");
    GetCellProperties(ACol, ARow)->SetCellObject(AObject);
    // The text ends empty again. On a covered cell both writes reach the merge's base cell, while
    // the object stays with the covered cell's own record.
    if (empty) SetCellEx(ACol, ARow, AnsiString());
}

TCellGraphic* TBaseGrid::GetGraphicObjectEx(int ACol, int ARow) const {
    TCellProperties* p = GetGridObject(ACol, ARow);
    return p ? p->GraphicObject() : nullptr;
}

void TBaseGrid::SetGraphicObjectEx(int ACol, int ARow, TCellGraphic* AObject) {
    const bool empty = GetCellEx(ACol, ARow).empty();
    if (empty) SetCellEx(ACol, ARow, " ");
    // The record takes the graphic over: it is deleted together with the record by
    // FreeWithGraphic.
    GetCellProperties(ACol, ARow)->SetGraphicObject(AObject);
    if (empty) SetCellEx(ACol, ARow, AnsiString());
}

// Both corners are included, and a rectangle with its corners reversed does nothing. Texts stay.
// Covered cells outside the rectangle may keep offsets to a base cleared here; ResolveBase then
// treats them as cells of their own.
void TBaseGrid::ClearPropRect(int ACol1, int ARow1, int ACol2, int ARow2) {
    for (int r = ARow1; r <= ARow2; ++r) {
        for (int c = ACol1; c <= ACol2; ++c) {
            TCellProperties* p = GetGridObject(c, r);
            if (!p) continue;
            SetObjects(c, r, nullptr);
            FreeWithGraphic(p);
        }
    }
}

void TBaseGrid::ClearPropRow(int ARow) { ClearPropRect(0, ARow, TStringGrid::ColCount() - 1, ARow); }

void TBaseGrid::ClearPropCell(int ACol, int ARow) { ClearPropRect(ACol, ARow, ACol, ARow); }

void TBaseGrid::ClearProps() {
    ClearPropRect(0, 0, TStringGrid::ColCount() - 1, TStringGrid::RowCount() - 1);
}

void TBaseGrid::NilCol(int ACol) {
    for (int r = 0; r < TStringGrid::RowCount(); ++r) {
        // Empties the slot without freeing the record, so the records must already belong
        // elsewhere. Done first, it makes SetCellEx find no record and clear this cell's own text,
        // not that of a merge's base.
        SetGridObject(ACol, r, nullptr);
        SetCellEx(ACol, r, AnsiString());
    }
}

void TBaseGrid::NilRow(int ARow) {
    for (int c = 0; c < TStringGrid::ColCount(); ++c) {
        SetGridObject(c, ARow, nullptr);
        SetCellEx(c, ARow, AnsiString());
    }
}

void TBaseGrid::NilCell(int ACol, int ARow) {
    // The record is still in place here, so for a covered cell the text cleared is that of its
    // base cell.
    SetCellEx(ACol, ARow, AnsiString());
    SetGridObject(ACol, ARow, nullptr);
}

void TBaseGrid::CopyCols(int ToCol, int FromCol) {
    if (ToCol == FromCol) return;
    for (int r = 0; r < TStringGrid::RowCount(); ++r) {
        SetGridCell(ToCol, r, GetGridCell(FromCol, r));
        TCellProperties* src = GetGridObject(FromCol, r);
        // Each column owns its records, hence the clone. A null for a source without a record also
        // removes the target's old formatting.
        SetCellProperties(ToCol, r, src ? src->Clone(ToCol, r) : nullptr);
    }
}

void TBaseGrid::CopyRows(int ToRow, int FromRow) {
    if (ToRow == FromRow) return;
    // Every real column: hidden columns keep their cells in the store too.
    for (int c = 0; c < StoreColCount(); ++c) {
        SetCellEx(c, ToRow, GetCellEx(c, FromRow));
        TCellProperties* src = GetGridObject(c, FromRow);
        SetCellProperties(c, ToRow, src ? src->Clone(c, ToRow) : nullptr);
    }
}

// ---- Merges ------------------------------------------------------------------------------------

void TBaseGrid::MergeCells(int ACol, int ARow, int NCols, int NRows) {
    // A merge of 1 x 1 is accepted: it leaves a base cell with spans of 0, which IsMergedCell does
    // not count as merged.
    if (NCols < 1 || NRows < 1) return;
    for (int i = ACol; i < ACol + NCols; ++i) {
        for (int j = ARow; j < ARow + NRows; ++j) {
            TCellProperties* p = GetCellProperties(i, j);
            const bool base = i == ACol && j == ARow;
            p->SetIsBaseCell(base);
            // MergeCells(2, 1, 3, 2) gives the base (2, 1) the spans 2 and 1, the further columns
            // and rows, and the covered cell (4, 2) the offsets 2 and 1 back to it. The covered
            // cells' own texts stay in the store, but GetCellEx no longer returns them.
            p->SetCellSpanX(base ? NCols - 1 : i - ACol);
            p->SetCellSpanY(base ? NRows - 1 : j - ARow);
        }
    }
    // Repainted in a second pass, because CellRect can measure the merge only when all its records
    // are written.
    for (int i = ACol; i < ACol + NCols; ++i)
        for (int j = ARow; j < ARow + NRows; ++j) RepaintCell(i, j);
}

void TBaseGrid::SplitCells(int ACol, int ARow) {
    // Makes a record even for a plain cell, so that there is one to mark below.
    TCellProperties* own = GetCellProperties(ACol, ARow);
    TPoint b;
    // Any cell of the merge will do as the argument; the split then starts from the base.
    TCellProperties* base = MergeBase(ACol, ARow, b);
    if (!base) {
        // A plain cell, or what is left of a merge whose base went: only this cell.
        SetPlainCell(own);
        RepaintCell(ACol, ARow);
        return;
    }
    // A span left longer than the store must not stop the split half-way.
    const int lastCol = std::min(b.X + base->CellSpanX(), StoreColCount() - 1);
    const int lastRow = std::min(b.Y + base->CellSpanY(), TStringGrid::RowCount() - 1);
    for (int i = b.X; i <= lastCol; ++i)
        for (int j = b.Y; j <= lastRow; ++j) SetPlainCell(GetCellProperties(i, j));
    for (int i = b.X; i <= lastCol; ++i)
        for (int j = b.Y; j <= lastRow; ++j) RepaintCell(i, j);
}

// The state of a cell outside any merge: as its own base it ends ResolveBase at once, and the
// negative spans make MergeBase report no merge.
void TBaseGrid::SetPlainCell(TCellProperties* P) {
    P->SetIsBaseCell(true);
    P->SetCellSpanX(-1);
    P->SetCellSpanY(-1);
}

// The record of the merge's base, or null for a cell without a record, with negative spans, or
// covered but with its base gone. Base is set in every case, to the cell itself when the result is
// null, so callers may use it without looking at the result.
TCellProperties* TBaseGrid::MergeBase(int ACol, int ARow, TPoint& Base) const {
    Base = Point(ACol, ARow);
    TCellProperties* p = GetGridObject(ACol, ARow);
    if (!p || p->CellSpanX() < 0 || p->CellSpanY() < 0) return nullptr;
    if (p->IsBaseCell()) return p;
    int c, r;
    ResolveBase(ACol, ARow, c, r);
    if (c == ACol && r == ARow) return nullptr;
    Base = Point(c, r);
    return GetGridObject(c, r);
}

// Must run while the rows to be removed are still in the store, since it reads their records and
// those below at their old positions. It adjusts only the records; the rows themselves are not
// touched.
void TBaseGrid::ShrinkMergesForRemoval(int ARow, int RCount) {
    const int cols = StoreColCount(), rows = TStringGrid::RowCount();
    const int last = std::min(ARow + RCount, rows) - 1;
    // Every merge that loses rows has a cell in the removed rows.
    std::set<std::pair<int, int>> bases;
    for (int r = ARow; r <= last; ++r)
        for (int c = 0; c < cols; ++c) {
            TPoint b;
            TCellProperties* base = MergeBase(c, r, b);
            // A merge is met once for each of its cells in the removed rows; the set keeps its
            // base once, so the spans are reduced only once. Merges within a single row lose
            // nothing that needs adjusting.
            if (base && base->CellSpanY() > 0) bases.insert({b.X, b.Y});
        }
    for (auto [bc, br] : bases) {
        TCellProperties* base = GetGridObject(bc, br);
        const int lastCol = std::min(bc + base->CellSpanX(), cols - 1);
        const int lastRow = std::min(br + base->CellSpanY(), rows - 1);
        // Each merge collected has a cell in the removed rows, so a base at or below ARow is
        // itself among them; what remains below then becomes plain cells.
        const bool baseGoes = br >= ARow;
        // Rows above the removed ones keep their offsets; those below move up.
        const int gone = std::min(last, lastRow) - std::max(ARow, br) + 1;
        for (int r = last + 1; r <= lastRow; ++r)
            for (int c = bc; c <= lastCol; ++c) {
                TCellProperties* p = GetGridObject(c, r);
                if (!p || p->IsBaseCell()) continue;
                int pc, pr;
                ResolveBase(c, r, pc, pr);
                // Another merge's cell or a leftover may stand inside this rectangle; only cells
                // that lead to this base are changed.
                if (pc != bc || pr != br) continue;
                if (baseGoes) SetPlainCell(p);
                else p->SetCellSpanY(p->CellSpanY() - gone);
            }
        // The base comes last: ResolveBase rejects offsets larger than the base's span, so
        // shrinking it earlier would cut off the cells still to be adjusted.
        if (!baseGoes) base->SetCellSpanY(base->CellSpanY() - gone);
    }
}

// Must run after the new rows are in the store. Inserting at a merge's top row or right behind its
// last row leaves its spans alone, as the cell in the row below is then no covered cell of a base
// above.
void TBaseGrid::GrowMergesForInsertion(int ARow, int RCount) {
    const int cols = StoreColCount(), rows = TStringGrid::RowCount();
    const int below = ARow + RCount;  // the old row ARow
    if (RCount <= 0 || below >= rows) return;
    // A merge the new rows fall into has a covered cell in the row below them whose base
    // stands above them; its offsets still count from the old row.
    std::set<std::pair<int, int>> bases;
    for (int c = 0; c < cols; ++c) {
        TCellProperties* p = GetGridObject(c, below);
        if (!p || p->IsBaseCell() || p->CellSpanX() < 0 || p->CellSpanY() < 1) continue;
        // With 2 rows inserted at row 4 into a merge of rows 2 to 4, old row 4 now stands at 6
        // with offset 2, and 4 - 2 = 2 finds the base.
        const int bc = c - p->CellSpanX(), br = ARow - p->CellSpanY();
        if (bc < 0 || br < 0) continue;
        TCellProperties* base = GetGridObject(bc, br);
        if (base && base->IsBaseCell() && base->CellSpanX() >= p->CellSpanX() &&
            base->CellSpanY() >= p->CellSpanY())
            bases.insert({bc, br});
    }
    for (auto [bc, br] : bases) {
        TCellProperties* base = GetGridObject(bc, br);
        const int lastCol = std::min(bc + base->CellSpanX(), cols - 1);
        // In the same example 2 + 2 + 2 = 6, the merge's last row after it has grown.
        const int lastRow = std::min(br + base->CellSpanY() + RCount, rows - 1);
        for (int r = below; r <= lastRow; ++r)
            for (int c = bc; c <= lastCol; ++c) {
                TCellProperties* p = GetGridObject(c, r);
                // ResolveBase cannot be used, as the offsets below the gap are still the old ones.
                // Row 6 with offset 2 gives 6 - 2 - 2 = 2, the base row, and its offset becomes 4.
                if (p && !p->IsBaseCell() && c - p->CellSpanX() == bc && r - RCount - p->CellSpanY() == br)
                    p->SetCellSpanY(p->CellSpanY() + RCount);
            }
        for (int r = ARow; r < below; ++r)
            for (int c = bc; c <= lastCol; ++c) {
                // The new rows 4 and 5 join the merge with offsets 2 and 3, their records created
                // where needed.
                TCellProperties* p = GetCellProperties(c, r);
                p->SetIsBaseCell(false);
                p->SetCellSpanX(c - bc);
                p->SetCellSpanY(r - br);
            }
        base->SetCellSpanY(base->CellSpanY() + RCount);
    }
}

TPoint TBaseGrid::BaseCell(int ACol, int ARow) const {
    CheckCellIndex(ACol, ARow);
    int c, r;
    ResolveBase(ACol, ARow, c, r);
    return Point(c, r);
}

bool TBaseGrid::IsBaseCell(int ACol, int ARow) const {
    TCellProperties* p = GetGridObject(ACol, ARow);
    // Also true for a cell without a record and for a covered cell whose merge is gone, since each
    // owns its own text.
    return !p || p->IsBaseCell() || BaseCell(ACol, ARow) == Point(ACol, ARow);
}

bool TBaseGrid::IsBaseCellEx(int ACol, int ARow, int& BaseCol, int& BaseRow) const {
    TPoint b = BaseCell(ACol, ARow);
    BaseCol = b.X;
    BaseRow = b.Y;
    return IsBaseCell(ACol, ARow);
}

bool TBaseGrid::IsMergedCell(int ACol, int ARow) const {
    TPoint b;
    TCellProperties* base = MergeBase(ACol, ARow, b);
    // A null base or spans of 0 in both directions mean a single cell.
    return base && (base->CellSpanX() > 0 || base->CellSpanY() > 0);
}

bool TBaseGrid::IsXMergedCell(int ACol, int ARow) const {
    TPoint b;
    TCellProperties* base = MergeBase(ACol, ARow, b);
    return base && base->CellSpanX() > 0;
}

bool TBaseGrid::IsYMergedCell(int ACol, int ARow) const {
    TPoint b;
    TCellProperties* base = MergeBase(ACol, ARow, b);
    return base && base->CellSpanY() > 0;
}

// Any cell of a merge gets the base's spans, not its own offsets. They count the further columns
// and rows: a merge of 3 x 2 gives (2, 1), a plain cell (0, 0).
TPoint TBaseGrid::CellSpan(int ACol, int ARow) const {
    TPoint b;
    TCellProperties* base = MergeBase(ACol, ARow, b);
    if (!base || base->CellSpanX() < 0 || base->CellSpanY() < 0) return Point(0, 0);
    return Point(base->CellSpanX(), base->CellSpanY());
}

TPoint TBaseGrid::CellExt(int ACol, int ARow) const {
    TPoint b;
    if (!MergeBase(ACol, ARow, b)) return Point(0, 0);
    const TPoint span = CellSpan(ACol, ARow);
    // How far the merge goes on to the right and below this cell: with base (2, 1) and spans (2,
    // 1), cell (3, 1) gets (1, 1).
    return Point(b.X + span.X - ACol, b.Y + span.Y - ARow);
}

TGridRect TBaseGrid::FullCell(int ACol, int ARow) const {
    TPoint b;
    // The result can be ignored: without a merge b is the cell itself and the span is 0, which
    // gives a rectangle of that one cell.
    MergeBase(ACol, ARow, b);
    const TPoint span = CellSpan(ACol, ARow);
    return TGridRect{b.X, b.Y, b.X + span.X, b.Y + span.Y};
}

// The smallest number of further rows among the vertical merges this row takes part in, or the row
// count when there is none. MaxRowSpan gives 0 in that case.
int TBaseGrid::MinRowSpan(int ARow) const {
    const int rows = TStringGrid::RowCount();
    int m = rows;
    for (int c = 0; c < TStringGrid::ColCount(); ++c) {
        int y = CellSpan(c, ARow).Y;
        if (y > 0 && y < m) m = y;
    }
    return m;
}

int TBaseGrid::MaxRowSpan(int ARow) const {
    int m = 0;
    for (int c = 0; c < TStringGrid::ColCount(); ++c) m = std::max(m, CellSpan(c, ARow).Y);
    return m;
}

bool TBaseGrid::RowSpanIdentical(int ARow1, int ARow2) const {
    // Rows that share no vertical merge are not in the same merges.
    bool shared = false;
    for (int c = 0; c < TStringGrid::ColCount(); ++c) {
        if (CellSpan(c, ARow1).Y > 0 && CellSpan(c, ARow2).Y > 0) {
            shared = true;
            if (BaseCell(c, ARow1).Y != BaseCell(c, ARow2).Y) return false;
        }
    }
    return shared;
}

bool TBaseGrid::ColSpanIdentical(int ACol1, int ACol2) const {
    bool shared = false;
    for (int r = 0; r < TStringGrid::RowCount(); ++r) {
        const int x1 = CellSpan(ACol1, r).X, x2 = CellSpan(ACol2, r).X;
        if (x1 > 0 && x2 > 0) {
            shared = true;
            // Stricter than RowSpanIdentical: here a row in which only one of the two columns is
            // in a horizontal merge already makes them differ.
            if (BaseCell(ACol1, r).X != BaseCell(ACol2, r).X) return false;
        } else if (x1 != x2) {
            return false;
        }
    }
    return shared;
}

// ---- Geometry and repainting --------------------------------------------------------------

TRect TBaseGrid::GetCellRect(int ACol, int ARow) const { return CellBounds(ACol, ARow); }

TRect TBaseGrid::CellRect(int ACol, int ARow) const {
    // ACol is a display column, but records and merges are found by store column.
    const int c = StoreCol(ACol);
    // A covered cell whose merge is gone is measured as a plain one.
    if (IsMergedCell(c, ARow)) {
        const TGridRect m = FullCell(c, ARow);
        // Hidden columns at the merge's right end are not shown: stop at the last shown one.
        const int left = DisplColIndex(m.Left);
        // With store columns 2 to 4 merged and 4 hidden, store column 5 is display column 4, so
        // the merge ends at display column 3. The max keeps the right end from falling before the
        // left.
        const int right = std::max(left, DisplColIndex(m.Right + 1) - 1);
        TRect r1 = GetCellRect(left, m.Top), r2 = GetCellRect(right, m.Bottom);
        TRect u;
        UnionRect(u, r1, r2);
        return u;
    }
    TCellProperties* p = GetGridObject(c, ARow);
    if (p && p->Control()) return GetCellRect(ACol, ARow);
    TRect r = TStringGrid::CellRect(ACol, ARow);
    // An empty rectangle is returned as it is, since Bounds below would give it the full size of
    // the cell.
    if (r.Width() <= 0 && r.Height() <= 0) return r;
    return Bounds(r.Left, r.Top, ColWidths(ACol), RowHeights(ARow));
}

TSize TBaseGrid::CellSize(int ACol, int ARow) const {
    const int c = StoreCol(ACol);
    TRect r = IsMergedCell(c, ARow) || !IsBaseCell(c, ARow) ? CellRect(ACol, ARow)
                                                            : GetCellRect(ACol, ARow);
    return TSize{r.Width(), r.Height()};
}

void TBaseGrid::RepaintCell(int ACol, int ARow) {
    if (!HandleAllocated() || FDestroyingGrid) return;
    // One column or row past the end is let through, as CheckCellIndex does; anything further
    // would make CellRect throw.
    if (ACol < 0 || ARow < 0 || ACol >= TStringGrid::ColCount() + 1 ||
        ARow >= TStringGrid::RowCount() + 1)
        return;
    TRect r = CellRect(ACol, ARow);
    if (r.Width() > 0 && r.Height() > 0) InvalidateRect(r);
}

int TBaseGrid::FixedColsWidth() const {
    int w = 0;
    for (int c = 0; c < TStringGrid::FixedCols(); ++c) w += ColWidths(c);
    return w;
}

int TBaseGrid::FixedRowsHeight() const {
    int h = 0;
    for (int r = 0; r < TStringGrid::FixedRows(); ++r) h += RowHeights(r);
    return h;
}

void TBaseGrid::RepaintFixedMergedCols() {
    if (TStringGrid::FixedRows() <= 0) return;
    // One column more than the visible count, so that a partly visible one at the edge is
    // included.
    const int last = std::min(LeftCol() + VisibleColCount(), TStringGrid::ColCount() - 1);
    for (int c = LeftCol(); c <= last; ++c)
        for (int r = 0; r < TStringGrid::FixedRows(); ++r)
            if (IsMergedCell(StoreCol(c), r)) RepaintCell(c, r);
}

void TBaseGrid::RepaintFixedMergedRows() {
    if (TStringGrid::FixedCols() <= 0) return;
    const int last = std::min(TopRow() + VisibleRowCount(), TStringGrid::RowCount() - 1);
    for (int r = TopRow(); r <= last; ++r)
        for (int c = 0; c < TStringGrid::FixedCols(); ++c)
            if (IsMergedCell(StoreCol(c), r)) RepaintCell(c, r);
}

void TBaseGrid::TopLeftChanged() {
    TStringGrid::TopLeftChanged();
    // A merge in the fixed cells that reaches over scrolled columns or rows changes its rectangle
    // when the grid scrolls, so it is drawn afresh.
    RepaintFixedMergedRows();
    RepaintFixedMergedCols();
}

bool TBaseGrid::InSizeZone(int X, int Y) const {
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y < 0) return false;
    // For a merged cell these are the edges of the whole merge; the lines between its cells do not
    // count.
    const TRect r = CellRect(cell.X, cell.Y);
    bool in = false;
    if (cell.Y <= TStringGrid::FixedRows() && Options().Contains(goColSizing))
        in = std::abs(X - r.Left) < 4 || std::abs(X - r.Right) < 4;
    if (cell.X <= TStringGrid::FixedCols() && Options().Contains(goRowSizing))
        in = std::abs(Y - r.Top) < 4 || std::abs(Y - r.Bottom) < 4;
    return in;
}

// ---- Properties --------------------------------------------------------------------------------

void TBaseGrid::SetDefaultDrawing(bool Value) {
    defaultDrawing_ = Value;
    // The grid always draws its cells itself.
    TStringGrid::SetDefaultDrawing(false);
}

void TBaseGrid::SetGridLineWidth(int Value) {
    // Kept for DrawCell, which draws the lines inside the cells' rectangles; the base grid's own
    // width stays 0 so that it adds none.
    gridLineWidth_ = Value;
    TStringGrid::SetGridLineWidth(0);
    Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor Value) {
    gridLineColor_ = Value;
    Invalidate();
}

void TBaseGrid::SetActiveRowShow(bool Value) {
    activeRowShow_ = Value;
    Invalidate();
}

void TBaseGrid::SetActiveRowColor(TColor Value) {
    activeRowColor_ = Value;
    Invalidate();
}

void TBaseGrid::SetUndoRedo(TDarAvodUndoRedo* Value) {
    // Setting the same list again leaves the registrations between the two as they are.
    if (undoRedo_ == Value) return;
    if (undoRedo_) {
        undoRedo_->RemoveFreeNotification(this);
        // Taken off, it no longer hears when this grid goes: it must not keep pointing at it.
        if (undoRedo_->Grid() == this) undoRedo_->SetGrid(nullptr);
    }
    undoRedo_ = Value;
    if (Value) {
        Value->SetGrid(this);
        // Each clears its reference when the other is freed.
        Value->FreeNotification(this);
        FreeNotification(Value);
    }
}

// ---- Display-text hooks and drawing ----------------------------------------------------------

void TBaseGrid::GetDisplText(int ACol, int ARow, AnsiString& Value) {
    if (OnGetDisplText) OnGetDisplText(this, ACol, ARow, Value);
}

void TBaseGrid::GetDisplWideText(int ACol, int ARow, WideString& Value) {
    if (OnGetDisplWideText) OnGetDisplWideText(this, ACol, ARow, Value);
}

void TBaseGrid::Paint() {
    TStringGrid::Paint();
    // Raised after the pass, so the stamps DrawCell left on base cells no longer match in the next
    // one and merges are drawn again.
    ++paintNumber_;
}

void TBaseGrid::DrawGridCell(TCanvas* Canvas, int ACol, int ARow, TRect ARect, TGridDrawState) {
    // Lets the colour or gradient painted by DrawCell show behind the letters.
    SetBkMode(Canvas, TRANSPARENT);
    DrawText(Canvas, GetCellEx(ACol, ARow), -1, &ARect,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TBaseGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    TCanvas* canvas = Canvas();
    if (lastRowIsFooter_ && ARow == TStringGrid::RowCount() - 1) {
        canvas->Brush()->SetColor(Color());
        canvas->Pen()->SetColor(Color());
        canvas->FillRect(ARect);
        return;
    }
    const int sc = StoreCol(ACol);
    TCellProperties* p = GetGridObject(sc, ARow);
    // A covered cell whose merge is gone (BaseCell gives the cell itself) draws as a plain one.
    const TPoint cover = p && !p->IsBaseCell() ? BaseCell(sc, ARow) : Point(sc, ARow);
    // A covered cell has the base drawn in its place, so a merge appears even when its base has
    // been scrolled out of view.
    if (cover.X != sc || cover.Y != ARow) {
        const TPoint b = cover;
        TCellProperties* base = GetGridObject(b.X, b.Y);
        // The stamp lets only the first covered cell met in a pass do this; the others return at
        // once.
        if (!base || base->PaintNumber() == paintNumber_) return;
        base->SetPaintNumber(paintNumber_);
        // One level deep only, as the cell resolved to is a base cell. It paints into its own
        // CellRect; ARect serves just when that is empty.
        DrawCell(DisplColIndex(b.X), b.Y, ARect, AState);
        return;
    }
    // Decided again from the position, because the state may come from a covered cell in the
    // scrolling part while the base stands in a fixed column or row.
    if (IsFixed(ACol, ARow)) {
        AState >> gdSelected;
        AState << gdFixed;
    }
    const bool fixed = AState.Contains(gdFixed);
    TRect rect = CellRect(ACol, ARow);
    if (rect.Width() <= 0 && rect.Height() <= 0) rect = ARect;

    const int fixedCols = TStringGrid::FixedCols(), fixedRows = TStringGrid::FixedRows();
    const int w = ACol >= fixedCols ? FixedColsWidth() : 0;
    const int h = ARow >= fixedRows ? FixedRowsHeight() : 0;
    // A merge partly scrolled away starts under the fixed cells: with 40 pixels of fixed columns
    // and rect.Left at -20, drawing is limited to 40 and beyond. Otherwise it would paint over
    // them.
    const bool clip = (ACol >= fixedCols && fixedCols > 0 && rect.Left < w) ||
                      (ARow >= fixedRows && fixedRows > 0 && rect.Top < h);
    int saved = 0;
    if (clip) {
        saved = SaveDC(canvas);
        IntersectClipRect(canvas, w, h, GridWidth(), GridHeight());
    }

    canvas->Pen()->SetWidth(1);
    // The canvas keeps what the previous cell changed in its font, so each cell starts from the
    // grid's own.
    canvas->SetFont(Font());
    TColor colorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    GetVisualProperties(ACol, ARow, AState, false, true, true, canvas->Brush(), colorTo,
                        canvas->Font(), ha, va, ww);
    // The pen takes the cell's colour, so that Rectangle shows no outline of another colour; it is
    // taken before the active row's colour replaces the brush's.
    canvas->Pen()->SetColor(canvas->Brush()->Color());
    if (activeRowShow_ && ARow == Row() && ACol != Col()) canvas->Brush()->SetColor(activeRowColor_);
    if (colorTo == clNone) canvas->Rectangle(rect);
    else RorArar::DrawGradient(canvas, canvas->Brush()->Color(), colorTo, 64, rect, false);

    int lw, h2;
    if (fixed) {
        canvas->Pen()->SetColor(clGray);
        lw = 1;
        h2 = 1;
    } else {
        if (gridLineWidth_ > 0) canvas->Pen()->SetColor(gridLineColor_);
        lw = gridLineWidth_;
        // The pen is centred on its line, so the line is moved inwards by half its width, rounded
        // up: 3 gives 2, and a line at Bottom - 2 covers Bottom - 3 to Bottom - 1, still inside
        // the cell.
        h2 = (gridLineWidth_ + 1) / 2;
    }
    canvas->Pen()->SetWidth(std::max(lw, 1));
    const TGridOptions opt = Options();
    // With a width of 0 the scrolling cells get no lines; fixed cells have set lw to 1.
    if (lw > 0) {
        if ((ACol != 0 || !HasNodes()) && ((opt.Contains(goHorzLine) && !fixed) ||
                                          (opt.Contains(goFixedHorzLine) && fixed))) {
            canvas->MoveTo(rect.Left - h2 + 1, rect.Bottom - h2);
            canvas->LineTo(rect.Right - h2 + 1, rect.Bottom - h2);
        }
        if ((opt.Contains(goVertLine) && !fixed) || (opt.Contains(goFixedVertLine) && fixed)) {
            canvas->MoveTo(rect.Right - h2, rect.Bottom - h2);
            canvas->LineTo(rect.Right - h2, rect.Top - h2);
        }
    }
    const int shrink = fixed ? 1 : gridLineWidth_;
    // Keeps the text off the lines just drawn.
    InflateRect(rect, -shrink, -shrink);
    DrawGridCell(canvas, ACol, ARow, rect, AState);
    // Without this the clipping would also cut the cells drawn next.
    if (clip) RestoreDC(canvas, saved);
}

bool TBaseGrid::SelectCell(int ACol, int ARow) {
    // Col and Row still name the cell being left; both cells are repainted, as the focus and the
    // active row's colour depend on the position.
    RepaintCell(Col(), Row());
    const bool ok = TStringGrid::SelectCell(ACol, ARow);
    RepaintCell(ACol, ARow);
    return ok;
}

// ---- Keyboard and wheel over merges -------------------------------------------------------

void TBaseGrid::SelectBaseCell() {
    const int c = StoreCol(Col());
    // Called after a move: a cursor that landed on a covered cell is brought to the merge's base
    // cell. A cell without a record cannot be covered.
    if (!HasCellProperties(c, Row())) return;
    const TPoint b = BaseCell(c, Row());
    const int dc = DisplColIndex(b.X);
    if (dc != Col()) SetCol(dc);
    if (b.Y != Row()) SetRow(b.Y);
}

// Called before the base class moves the cursor by one. With columns 2 to 4 merged and the cursor
// on 2, Right first goes to 4, and the move that follows lands on 5; from 2 alone it would land on
// 3 and be pulled back to 2.
void TBaseGrid::StepToMergeEdge(Word Key) {
    const int c = StoreCol(Col()), r = Row();
    if (!HasCellProperties(c, r)) return;
    const TPoint b = BaseCell(c, r);
    const TPoint span = CellSpan(b.X, b.Y);
    const int bx = DisplColIndex(b.X);
    // From a covered cell, Left and Up start at the base cell, so that the move that
    // follows lands just before the merge.
    if (Key == VK_LEFT && bx < Col() && FixedCols() < Col() && bx > 0) SetCol(bx);
    if (Key == VK_UP && b.Y < r && FixedRows() < r && b.Y > 0) SetRow(b.Y);
    // Right and Down start at the merge's far edge and land on the first cell behind it.
    if (Key == VK_RIGHT && bx + span.X >= Col() && Col() < ColCount() - 1 && bx < ColCount() - 1)
        SetCol(std::min(bx + span.X, ColCount() - 1));
    if (Key == VK_DOWN && b.Y + span.Y >= r && r < RowCount() - 1 && b.Y < RowCount() - 1)
        SetRow(std::min(b.Y + span.Y, RowCount() - 1));
}

void TBaseGrid::KeyDown(Word& Key, TShiftState Shift) {
    // With 20 rows, 1 of them fixed, 10 visible and top row 10, 10 + 10 - 1 + 1 = 20 holds, and
    // the cursor goes to row 18, the last above the footer.
    if (Key == VK_NEXT && lastRowIsFooter_ && RowCount() > 1 &&
        RowCount() == VisibleRowCount() + TopRow() - FixedRows() + 1)
        SetRow(RowCount() - 2);
    // The order matters: leave the merge by its edge, let the base class move, then settle on the
    // base cell of whatever merge was reached.
    StepToMergeEdge(Key);
    TStringGrid::KeyDown(Key, Shift);
    SelectBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // As the Down key: from a merge the wheel goes on below it, never back onto its base.
    StepToMergeEdge(VK_DOWN);
    const bool done = TStringGrid::DoMouseWheelDown(Shift, MousePos);
    // With top row 5 and 10 visible rows, a cursor on row 16 is 11 below the top, so the grid
    // scrolls down by one.
    if (VisibleRowCount() < Row() - TopRow() && Row() < RowCount() - 1 && lastRowIsFooter_)
        SetTopRow(TopRow() + 1);
    SelectBaseCell();
    return done;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    const bool done = TStringGrid::DoMouseWheelUp(Shift, MousePos);
    // The cursor rests on a merge's base, its top row, so one step up already leaves the merge;
    // only the landing needs correcting.
    SelectBaseCell();
    return done;
}

// ---- TDarAvodUndoRedo ------------------------------------------------------------------------

TDarAvodUndoRedo::~TDarAvodUndoRedo() {
    // The grid may have been given another list since; only a reference to this one is taken back.
    if (grid_ && grid_->UndoRedo() == this) grid_->SetUndoRedo(nullptr);
}

void TDarAvodUndoRedo::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent == grid_) grid_ = nullptr;
    TComponent::Notification(AComponent, Operation);
}

void TDarAvodUndoRedo::RegisterChange(int ACol, int ARow, const AnsiString& OrigValue,
                                      const AnsiString& Value) {
    // A full list loses its oldest entry; a MaxLevel of 0 or less sets no limit.
    if (MaxLevel > 0 && items_.Count() >= MaxLevel) items_.Delete(0);
    auto* item = static_cast<TUndoRedoItem*>(items_.Add());
    item->Col = ACol;
    // Kept by real row, so that hiding and showing rows leaves it where it is.
    item->Row = grid_ ? grid_->RealRowIndex(ARow) : ARow;
    item->Value = Value;
    item->OrigValue = OrigValue;
    // level_ is the number of entries that count as applied: Undo takes the one before it, Redo
    // the one at it.
    level_ = items_.Count();
}

// Throws before anything is written, so a failed Undo or Redo leaves the text and the level
// unchanged. The caller must have made sure that there is a grid.
void TDarAvodUndoRedo::CheckTarget(const TUndoRedoItem* Item) const {
    // Rows behind the row count or columns behind the column count: refuse before writing.
    // A hidden column is in the store, wherever it stands: the last one has no display
    // column, yet its cells are there to write.
    if (Item->Col < 0 || Item->Row < 0 || Item->Col >= grid_->StoreColCount())
        throw EInvalidGridOperation("Grid index out of range");
    // A hidden row passes without the comparison, as it has no display row to compare.
    if (!grid_->IsHiddenRow(Item->Row) && grid_->DisplRowIndex(Item->Row) >= grid_->RowCount())
        throw EInvalidGridOperation("Grid index out of range");
}

void TDarAvodUndoRedo::Apply(const TUndoRedoItem* Item, const AnsiString& Text) {
    // Written by real row, so a hidden row gets its text too.
    grid_->SetCellsEx(Item->Col, Item->Row, Text);
    // A hidden row has no cell to go to.
    if (grid_->IsHiddenRow(Item->Row)) return;
    const int r = grid_->DisplRowIndex(Item->Row);
    // In one move: from a fixed row, a move along it alone would be refused. A hidden
    // column's change goes to the shown column in its place, or before it when none follows.
    grid_->FocusCell(std::min(grid_->DisplColIndex(Item->Col), grid_->ColCount() - 1), r, true);
    // Uses the column the cursor ended in, which for a hidden column is not the entry's own.
    grid_->RepaintCell(grid_->Col(), r);
}

void TDarAvodUndoRedo::Undo() {
    // With three entries and level 3, Undo takes index 2 and leaves level 2; Redo then takes index
    // 2 and makes it 3 again.
    if (!grid_ || level_ <= 0 || level_ > items_.Count()) return;
    TUndoRedoItem* item = items_.Items(level_ - 1);
    CheckTarget(item);
    Apply(item, item->OrigValue);
    // Lowered only after the text is back, so an exception on the way leaves the entry to be
    // undone.
    --level_;
}

void TDarAvodUndoRedo::Redo() {
    if (!grid_ || level_ >= items_.Count() || level_ < 0) return;
    TUndoRedoItem* item = items_.Items(level_);
    CheckTarget(item);
    ++level_;
    Apply(item, item->Value);
}

// With level 3, dropping entry 1 leaves 2 applied, while dropping entry 3, not applied, leaves the
// level at 3.
void TDarAvodUndoRedo::Drop(int Index) {
    items_.Delete(Index);
    // The changes applied are those before level: one of them gone, one less is applied.
    if (Index < level_) --level_;
}

// NewRow maps an old real row to its new one, a negative result meaning that the row is gone and
// its entries go with it. An ACol of 0 or more limits this to the entries of that column.
void TDarAvodUndoRedo::RowsMoved(const std::function<int(int)>& NewRow, int ACol) {
    // From the end, because Drop shifts the entries behind the one it deletes.
    for (int i = items_.Count() - 1; i >= 0; --i) {
        TUndoRedoItem* item = items_.Items(i);
        if (ACol >= 0 && item->Col != ACol) continue;
        const int r = NewRow(item->Row);
        if (r < 0) Drop(i);
        else item->Row = r;
    }
}

// As RowsMoved, for columns: a negative result drops the entry.
void TDarAvodUndoRedo::ColsMoved(const std::function<int(int)>& NewCol) {
    for (int i = items_.Count() - 1; i >= 0; --i) {
        TUndoRedoItem* item = items_.Items(i);
        const int c = NewCol(item->Col);
        if (c < 0) Drop(i);
        else item->Col = c;
    }
}

void TDarAvodUndoRedo::RowsExchanged(int ARow1, int ARow2, int ACol) {
    if (ARow1 == ARow2) return;
    // Both directions go in one mapping. Moving 3 to 7 and then 7 to 3 in two passes would bring
    // the entries of row 3 back to 3.
    RowsMoved([=](int r) { return r == ARow1 ? ARow2 : r == ARow2 ? ARow1 : r; }, ACol);
}

void TDarAvodUndoRedo::Reset() {
    items_.Clear();
    // Nothing is left to undo or redo.
    level_ = 0;
}
