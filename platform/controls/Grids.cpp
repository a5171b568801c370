/*
 * Runs a grid of cells with fixed heading rows and columns, scrolled by whole cells, where the
 * view, the selection, the in-place editor and the painting share one set of counts, sizes and
 * positions. Keys, mouse, wheel and scroll timer end in MoveColRow, which asks SelectCell, saves a
 * pending edit, moves the current cell and lets ClampInView scroll to it. The selection is worked
 * out from the current cell and an anchor cell. Geometry is summed from the size arrays, starting
 * at the top-left scrollable cell. A pending edit has to be written back through UpdateText before
 * indices or counts change, because it is stored by cell position.
 */
#include "platform/controls/Grids.h"

#include <algorithm>
#include <cstdlib>

#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/ScopeExit.h"

namespace {

const char* const SIndexOutOfRange = "Grid index out of range";
const char* const SFixedColTooBig = "Fixed column count must be less than column count";
const char* const SFixedRowTooBig = "Fixed row count must be less than row count";

[[noreturn]] void InvalidOp(const char* msg) { throw EInvalidGridOperation(msg); }

// Position of a cell that the move of an item from FromIndex to ToIndex carries along.
void MoveAdjust(int& pos, int FromIndex, int ToIndex) {
    // Moving 1 to 4 sends position 1 to 4 and shifts 2, 3 and 4 down by one, so 3 becomes 2.
    // Moving 4 to 1 shifts 1, 2 and 3 up, so 2 becomes 3. Positions outside the two indices stay
    // as they are.
    if (pos == FromIndex) {
        pos = ToIndex;
        return;
    }
    int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
    if (pos >= lo && pos <= hi) pos += FromIndex > ToIndex ? 1 : -1;
}

// Rotates the range between the two indices, so the other items keep their order: {a, b, c, d}
// moved from 0 to 2 becomes {b, c, a, d}. Equal indices change nothing. Both indices must lie
// inside v; MoveColumn and MoveRow check that first.
template <class V>
void MoveItem(V& v, int FromIndex, int ToIndex) {
    if (FromIndex < ToIndex)
        std::rotate(v.begin() + FromIndex, v.begin() + FromIndex + 1, v.begin() + ToIndex + 1);
    else if (FromIndex > ToIndex)
        std::rotate(v.begin() + ToIndex, v.begin() + FromIndex, v.begin() + FromIndex + 1);
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() + TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks,
                                                    csClickEvents});
    SetColor(clWindow);
    SetTabStop(true);
    // ColWidths and RowHeights read these arrays directly for an index inside the counts, so they
    // must have one entry per column and row before the calls below can ask for a size.
    colWidths_.assign(std::size_t(colCount_), defaultColWidth_);
    rowHeights_.assign(std::size_t(rowCount_), defaultRowHeight_);
    SetWindowBorder(wbSingle);
    SetWindowScrollBars(scrollBars_);
    SetBounds(Left(), Top(), 320, 120);
    Initialize();
}

TCustomGrid::~TCustomGrid() = default;

// Puts the view, the current cell and the anchor back on the first cell that is not fixed.
// SetFixedCols and SetFixedRows call it too, so a change of the fixed counts drops the selection
// without asking SelectCell.
void TCustomGrid::Initialize() {
    topLeft_ = {fixedCols_, fixedRows_};
    current_ = topLeft_;
    anchor_ = current_;
    // With row selection the anchor sits in the last column, so that it and the current cell span
    // the row.
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
}

// ---- Counts -------------------------------------------------------------------------------

void TCustomGrid::SetColCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == colCount_) return;
    // The fixed count has to stay below the column count. It is lowered while the old count still
    // holds, so the check in SetFixedCols passes: going from 5 columns with 2 fixed to 2 columns
    // first makes 1 fixed.
    if (Value <= fixedCols_) SetFixedCols(Value - 1);
    ChangeSize(Value, rowCount_);
}

void TCustomGrid::SetRowCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == rowCount_) return;
    if (Value <= fixedRows_) SetFixedRows(Value - 1);
    ChangeSize(colCount_, Value);
}

void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
    const int oldCols = colCount_, oldRows = rowCount_;
    // The open edit is written to its cell while that cell still exists under its old index.
    // HideEdit leaves editorMode_ set, so a later key can open the editor again.
    if (editorMode_) HideEdit();
    colCount_ = NewColCount;
    rowCount_ = NewRowCount;
    // Remaining columns and rows keep their own sizes; added ones start with the default size.
    colWidths_.resize(std::size_t(colCount_), defaultColWidth_);
    rowHeights_.resize(std::size_t(rowCount_), defaultRowHeight_);
    // Positions are only lowered, to the last column or row. The setters keep the counts at 1 or
    // more and above the fixed counts, so a scrollable cell clamped here is still a scrollable
    // one.
    auto clamp = [](TGridCoord& p, int cols, int rows) {
        p.X = std::min(p.X, cols - 1);
        p.Y = std::min(p.Y, rows - 1);
    };
    clamp(current_, colCount_, rowCount_);
    clamp(anchor_, colCount_, rowCount_);
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    ClampInView();
    // The old counts are handed over after the new ones, the sizes and the current cell are in
    // place, so an override sees the finished state and can still tell what was added or removed.
    SizeChanged(oldCols, oldRows);
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetFixedCols(int Value) {
    if (Value == fixedCols_) return;
    if (Value < 0) InvalidOp(SIndexOutOfRange);
    // At least one column must remain scrollable: a grid of 5 columns accepts 0 to 4 fixed ones.
    // The count is left unchanged when this throws.
    if (Value >= colCount_) InvalidOp(SFixedColTooBig);
    fixedCols_ = Value;
    Initialize();
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int Value) {
    if (Value == fixedRows_) return;
    if (Value < 0) InvalidOp(SIndexOutOfRange);
    if (Value >= rowCount_) InvalidOp(SFixedRowTooBig);
    fixedRows_ = Value;
    Initialize();
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor Value) {
    if (fixedColor_ == Value) return;
    fixedColor_ = Value;
    InvalidateGrid();
}

// ---- Sizes ----------------------------------------------------------------------------------

void TCustomGrid::SetDefaultColWidth(int Value) {
    defaultColWidth_ = Value;
    // Overwrites widths that were set column by column. There is no early return for an equal
    // value, so setting the same default again also evens out the columns.
    colWidths_.assign(std::size_t(colCount_), Value);
    ColWidthsChanged();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
    defaultRowHeight_ = Value;
    rowHeights_.assign(std::size_t(rowCount_), Value);
    RowHeightsChanged();
    InvalidateGrid();
}

int TCustomGrid::ColWidths(int Index) const {
    // Reading outside the grid answers with the default width, while SetColWidths throws for the
    // same index.
    if (Index < 0 || Index >= colCount_) return defaultColWidth_;
    return colWidths_[std::size_t(Index)];
}

void TCustomGrid::SetColWidths(int Index, int Value) {
    if (Index < 0 || Index >= colCount_) InvalidOp(SIndexOutOfRange);
    if (colWidths_[std::size_t(Index)] == Value) return;
    colWidths_[std::size_t(Index)] = Value;
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int Index) const {
    if (Index < 0 || Index >= rowCount_) return defaultRowHeight_;
    return rowHeights_[std::size_t(Index)];
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
    if (Index < 0 || Index >= rowCount_) InvalidOp(SIndexOutOfRange);
    if (rowHeights_[std::size_t(Index)] == Value) return;
    rowHeights_[std::size_t(Index)] = Value;
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int Value) {
    if (Value < 0) Value = 0;
    if (gridLineWidth_ == Value) return;
    gridLineWidth_ = Value;
    // A line follows each cell on both axes, so a new line width shifts columns and rows alike.
    ColWidthsChanged();
    RowHeightsChanged();
}

void TCustomGrid::ColWidthsChanged() {
    // How many columns fit, and with it the page of the scroll bar, depends on the widths. The
    // open editor then follows its cell, or is hidden when the cell has left the view.
    UpdateScrollRange();
    if (editorMode_ && inplaceEdit_) InvalidateEditor();
    InvalidateGrid();
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    if (editorMode_ && inplaceEdit_) InvalidateEditor();
    InvalidateGrid();
}

// The pixels covered by the fixed columns and the columns from the left visible one on, lines
// included, capped at the client width. With 64-pixel columns and 1-pixel lines, one fixed and two
// scrollable columns give 195. ScrollTimerTick uses this to tell when the pointer is past the
// cells.
int TCustomGrid::GridWidth() const {
    const int client = ClientWidth();
    int x = 0;
    for (int c = 0; c < fixedCols_ && x < client; ++c) x += ColWidths(c) + gridLineWidth_;
    for (int c = topLeft_.X; c < colCount_ && x < client; ++c) x += ColWidths(c) + gridLineWidth_;
    return std::min(x, client);
}

int TCustomGrid::GridHeight() const {
    const int client = ClientHeight();
    int y = 0;
    for (int r = 0; r < fixedRows_ && y < client; ++r) y += RowHeights(r) + gridLineWidth_;
    for (int r = topLeft_.Y; r < rowCount_ && y < client; ++r) y += RowHeights(r) + gridLineWidth_;
    return std::min(y, client);
}

// ---- Geometry -------------------------------------------------------------------------------

TRect TCustomGrid::CellBounds(int ACol, int ARow) const {
    const int lw = gridLineWidth_;
    auto axis = [lw](int index, int fixed, int first, auto size) {
        int pos = 0;
        if (index < fixed) {
            for (int i = 0; i < index; ++i) pos += size(i) + lw;
            return pos;
        }
        for (int i = 0; i < fixed; ++i) pos += size(i) + lw;
        if (index >= first) {
            for (int i = first; i < index; ++i) pos += size(i) + lw;
        } else {
            for (int i = index; i < first; ++i) pos -= size(i) + lw;
        }
        return pos;
    };
    int x = axis(ACol, fixedCols_, topLeft_.X, [this](int i) { return ColWidths(i); });
    int y = axis(ARow, fixedRows_, topLeft_.Y, [this](int i) { return RowHeights(i); });
    return Rect(x, y, x + ColWidths(ACol), y + RowHeights(ARow));
}

bool TCustomGrid::IsCellVisible(int ACol, int ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) return false;
    // Walks only as far as the client area reaches: a cell far below the view (a paste of
    // thousands of rows asks for each) costs a screenful, not the rows above it.
    const int lw = gridLineWidth_;
    // A cell counts as in view when its start lies inside the limit, even if its end is cut off.
    // With a limit of 320, steps of 65, one fixed column and first 1, column 4 starts at 260 and
    // shows, while column 5 would start at 325 and does not.
    auto inView = [lw](int index, int fixed, int first, int limit, auto size) {
        if (index < fixed) return true;
        if (index < first) return false;
        int pos = 0;
        for (int i = 0; i < fixed; ++i) pos += size(i) + lw;
        for (int i = first; i < index && pos < limit; ++i) pos += size(i) + lw;
        return pos < limit;
    };
    return inView(ACol, fixedCols_, topLeft_.X, ClientWidth(), [this](int i) { return ColWidths(i); }) &&
           inView(ARow, fixedRows_, topLeft_.Y, ClientHeight(), [this](int i) { return RowHeights(i); });
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const {
    // An empty rectangle stands for a cell out of view; InvalidateEditor and InvalidateCell test
    // for that size.
    if (!IsCellVisible(ACol, ARow)) return TRect{};
    return CellBounds(ACol, ARow);
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
    const int lw = gridLineWidth_;
    auto find = [lw](int p, int count, int fixed, int first, int limit, auto size) {
        if (p < 0 || p >= limit) return -1;
        // 64-bit sums: a width read from a settings file may be anything up to INT_MAX.
        long long pos = 0;
        for (int i = 0; i < fixed; ++i) {
            long long next = pos + size(i) + lw;
            if (p < next) return i;
            pos = next;
        }
        for (int i = first; i < count && pos < limit; ++i) {
            long long next = pos + size(i) + lw;
            if (p < next) return i;
            pos = next;
        }
        return -1;
    };
    int c = find(X, colCount_, fixedCols_, topLeft_.X, ClientWidth(),
                 [this](int i) { return ColWidths(i); });
    int r = find(Y, rowCount_, fixedRows_, topLeft_.Y, ClientHeight(),
                 [this](int i) { return RowHeights(i); });
    // A hit needs both axes. A point below the last row has no column either, so callers can test
    // one coordinate to learn that no cell was met.
    if (c < 0 || r < 0) return {-1, -1};
    return {c, r};
}

namespace {
// Scrollable items that fit wholly behind the fixed ones, counting from first.
int FullyVisible(int count, int fixed, int first, int limit, int lw,
                 const std::function<int(int)>& size) {
    long long pos = 0;  // widths read from a settings file may be anything up to INT_MAX
    for (int i = 0; i < fixed; ++i) pos += size(i) + lw;
    int n = 0;
    for (int i = first; i < count; ++i) {
        // The cell itself must fit, but the line after it need not. With a limit of 320, one fixed
        // column and 64-pixel columns with 1-pixel lines, scrollable columns end at 129, 194, 259
        // and 324, so three count. A cut-off column is left out here, although IsCellVisible
        // accepts it.
        pos += size(i);
        if (pos > limit) break;
        pos += lw;
        ++n;
    }
    return n;
}
}  // namespace

int TCustomGrid::VisibleColCount() const {
    return FullyVisible(colCount_, fixedCols_, topLeft_.X, ClientWidth(), gridLineWidth_,
                        [this](int i) { return ColWidths(i); });
}

int TCustomGrid::VisibleRowCount() const {
    return FullyVisible(rowCount_, fixedRows_, topLeft_.Y, ClientHeight(), gridLineWidth_,
                        [this](int i) { return RowHeights(i); });
}

// At least one row is assumed, so a view too small for a whole row still gives the top row and not
// the one above it. The loops in ClampInView rely on that.
int TCustomGrid::LastFullVisibleRow() const { return topLeft_.Y + std::max(VisibleRowCount(), 1) - 1; }
int TCustomGrid::LastFullVisibleCol() const { return topLeft_.X + std::max(VisibleColCount(), 1) - 1; }

int TCustomGrid::MaxTopRow() const {
    // The smallest top row that still shows the last row wholly.
    int space = ClientHeight();
    for (int i = 0; i < fixedRows_; ++i) space -= RowHeights(i) + gridLineWidth_;
    // Walks up from the last row while the rows still fit. With a height of 100, one fixed row and
    // 24-pixel rows with 1-pixel lines, 75 pixels remain; three rows use 74, so in a grid of 10
    // rows the result is 7. A last row taller than the space is itself the result.
    int top = rowCount_ - 1;
    int used = RowHeights(top);
    while (top - 1 >= fixedRows_ && used + gridLineWidth_ + RowHeights(top - 1) <= space) {
        --top;
        used += gridLineWidth_ + RowHeights(top);
    }
    return std::max(top, fixedRows_);
}

// The same walk as in MaxTopRow, taken leftwards from the last column.
int TCustomGrid::MaxLeftCol() const {
    int space = ClientWidth();
    for (int i = 0; i < fixedCols_; ++i) space -= ColWidths(i) + gridLineWidth_;
    int left = colCount_ - 1;
    int used = ColWidths(left);
    while (left - 1 >= fixedCols_ && used + gridLineWidth_ + ColWidths(left - 1) <= space) {
        --left;
        used += gridLineWidth_ + ColWidths(left);
    }
    return std::max(left, fixedCols_);
}

// ---- Current cell and view ----------------------------------------------------------------

void TCustomGrid::SetCol(int Value) {
    // Setting the column already held does nothing, so SelectCell is not asked again. An index
    // outside the grid throws from MoveColRow.
    if (Value != current_.X) FocusCell(Value, current_.Y, true);
}

void TCustomGrid::SetRow(int Value) {
    if (Value != current_.Y) FocusCell(current_.X, Value, true);
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) {
    MoveColRow(ACol, ARow, MoveAnchor, true);
}

// The common route for changing the current cell. The range check covers the whole grid, fixed
// cells included, so callers that must stay off the headings clamp first. SelectCell can refuse
// before anything has changed; the method then returns quietly, and a caller has to look at the
// current cell to learn the outcome.
void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
    if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_)
        InvalidOp(SIndexOutOfRange);
    if (!SelectCell(ACol, ARow)) return;
    const bool moved = ACol != current_.X || ARow != current_.Y;
    if (moved && editorMode_) {
        // The edit is saved before current_ changes. A permanently shown editor stays open and is
        // refilled at the end of this method; otherwise it is put away with editorMode_ still set.
        UpdateText();
        if (!options_.Contains(goAlwaysShowEditor)) HideEdit();
    }
    current_ = {ACol, ARow};
    parked_ = false;
    // Keeping the anchor is what extends a selection: with the anchor at (1, 1), a move to (3, 4)
    // without MoveAnchor selects columns 1 to 3 of rows 1 to 4. Without goRangeSelect the anchor
    // follows regardless of the argument.
    if (MoveAnchor || !options_.Contains(goRangeSelect)) anchor_ = current_;
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    if (Show) ClampInView();
    InvalidateGrid();
    // Opened after the scrolling, so that the editor is placed where the cell now shows.
    if (moved && editorMode_ && options_.Contains(goAlwaysShowEditor)) ShowEditor();
}

TGridRect TCustomGrid::Selection() const {
    // A parked rectangle replaces the computed selection as it was given, while the current cell
    // and anchor keep their values underneath. MoveColRow, SetSelection and UnParkSelection end
    // it.
    if (parked_) return parkedSelection_;
    // The current cell may lie on either side of the anchor, so the corners are sorted. Row
    // selection then widens the result to the scrollable columns.
    TGridRect r{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y),
                std::max(current_.X, anchor_.X), std::max(current_.Y, anchor_.Y)};
    if (options_.Contains(goRowSelect)) {
        r.Left = fixedCols_;
        r.Right = colCount_ - 1;
    }
    return r;
}

void TCustomGrid::ParkSelection(const TGridRect& Value) {
    parked_ = true;
    parkedSelection_ = Value;
    InvalidateGrid();
}

void TCustomGrid::UnParkSelection() {
    if (!parked_) return;
    parked_ = false;
    InvalidateGrid();
}

void TCustomGrid::SetSelection(const TGridRect& Value) {
    parked_ = false;
    // The bottom right corner becomes the current cell and the top left one the anchor. The values
    // are taken as they come, without SelectCell, a range check or scrolling, so the caller must
    // pass cells inside the grid.
    anchor_ = {Value.Left, Value.Top};
    current_ = {Value.Right, Value.Bottom};
    InvalidateGrid();
}

void TCustomGrid::SetTopRow(int Value) {
    // Goes as far as the last row, beyond MaxTopRow, so code may place the last row at the top;
    // ScrollBy applies the tighter limit itself. With 10 rows and 1 fixed, 1 to 9 are accepted.
    Value = std::clamp(Value, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    if (Value == topLeft_.Y) return;
    topLeft_.Y = Value;
    UpdateScrollRange();
    InvalidateGrid();
    // Comes last, since the editor is placed from the new top row and the event handler may read
    // it.
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int Value) {
    Value = std::clamp(Value, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    if (Value == topLeft_.X) return;
    topLeft_.X = Value;
    UpdateScrollRange();
    InvalidateGrid();
    TopLeftChanged();
}

void TCustomGrid::ClampInView() {
    // Keeps the current cell in view and the top-left cell inside the grid.
    TGridCoord tl = topLeft_;
    tl.X = std::clamp(tl.X, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    tl.Y = std::clamp(tl.Y, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    const int c = current_.X, r = current_.Y;
    // Columns and rows of other sizes: one step per cell beyond the last full one may not do,
    // so step until the current one is whole in view (or is the first scrolled one).
    const TGridCoord save = topLeft_;
    // A current cell in a fixed column shows at any scroll position and needs no horizontal
    // scrolling.
    if (c >= fixedCols_ && c < colCount_) {
        if (c < tl.X) tl.X = c;
        for (;;) {
            // LastFullVisibleCol reads topLeft_, so each candidate is stored there for the test.
            // With equal columns, three visible, first 1 and c at 6, the last full one is 3; the
            // step of 3 gives first 4, whose last full one is 6. The step is at least 1 and stops
            // at c, so the loop ends for a column wider than the view too.
            topLeft_ = tl;
            const int last = LastFullVisibleCol();
            if (c <= last || tl.X >= c) break;
            tl.X = std::min(c, std::max(tl.X + 1, tl.X + (c - last)));
        }
    }
    if (r >= fixedRows_ && r < rowCount_) {
        if (r < tl.Y) tl.Y = r;
        for (;;) {
            topLeft_ = tl;
            const int last = LastFullVisibleRow();
            if (r <= last || tl.Y >= r) break;
            tl.Y = std::min(r, std::max(tl.Y + 1, tl.Y + (r - last)));
        }
    }
    // The old position is put back so that the comparison below can tell a real change, which is
    // then announced once, whatever number of steps was tried.
    topLeft_ = save;
    if (tl == topLeft_) return;
    topLeft_ = tl;
    UpdateScrollRange();
    InvalidateGrid();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
    if (editorMode_ && inplaceEdit_) {
        InvalidateEditor();
        // A press on the scroll bar gave the grid the focus: the editor shown over its cell
        // again takes it back, so that the keys typed next go on with the edit.
        if (inplaceEdit_->Visible() && HandleAllocated() && Focused()) RefocusEditor();
    }
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::RefocusEditor() {
    // The caret stays where the typing left it: an edit taking the focus selects its text,
    // and the next key would type over what the cell was given.
    const int start = inplaceEdit_->SelStart(), length = inplaceEdit_->SelLength();
    inplaceEdit_->SetFocus();
    inplaceEdit_->SetSelStart(start);
    inplaceEdit_->SetSelLength(length);
}

bool TCustomGrid::ResumeEdit() {
    // HideEdit sets inplacePos_ to -1, so a position equal to the current cell means that its edit
    // is still held. An editor that already has the focus gets its keys directly and needs no
    // resuming. On false the caller handles the key or message in the ordinary way.
    if (!editorMode_ || !inplaceEdit_ || inplacePos_.X != current_.X || inplacePos_.Y != current_.Y ||
        !options_.Contains(goEditing) || inplaceEdit_->Focused())
        return false;
    ClampInView();
    InvalidateEditor();
    if (!inplaceEdit_->Visible()) return false;
    if (HandleAllocated() && Focused()) RefocusEditor();
    return true;
}

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::SetOptions(TGridOptions Value) {
    if (Value == options_) return;
    // A permanently shown editor cannot go with row selection, which CanEditShow refuses, so row
    // selection wins.
    if (Value.Contains(goRowSelect)) Value >> goAlwaysShowEditor;
    options_ = Value;
    // Closing the editor writes its text to the cell first, even though goEditing has just been
    // taken away.
    if (!options_.Contains(goEditing) && editorMode_) HideEditor();
    // Turning row selection on stretches the anchor to the last column. Otherwise a selection
    // within one row shrinks to the current cell, while one over several rows keeps its anchor.
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    else if (anchor_.Y == current_.Y) anchor_.X = current_.X;
    // Sets just the mode; the editor appears with a later ShowEditor, for instance after a move or
    // a typed key.
    if (options_.Contains(goAlwaysShowEditor) && options_.Contains(goEditing)) editorMode_ = true;
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value) return;
    scrollBars_ = Value;
    SetWindowScrollBars(Value);
    UpdateScrollRange();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    SetWindowBorder(Value == bsSingle ? wbSingle : wbNone);
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
    if (defaultDrawing_ == Value) return;
    defaultDrawing_ = Value;
    InvalidateGrid();
}

// ---- Moving and deleting rows and columns ----------------------------------------------

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= colCount_ || ToIndex >= colCount_)
        InvalidOp(SIndexOutOfRange);
    if (FromIndex == ToIndex) return;
    // Done before the columns change places, so that the text reaches its cell under the old
    // index.
    if (editorMode_) HideEdit();
    MoveItem(colWidths_, FromIndex, ToIndex);
    MoveAdjust(current_.X, FromIndex, ToIndex);
    MoveAdjust(anchor_.X, FromIndex, ToIndex);
    // Called once the widths, current cell and anchor have moved, so a handler sees the new order.
    // The scroll range and repaint follow after it.
    ColumnMoved(FromIndex, ToIndex);
    ColWidthsChanged();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= rowCount_ || ToIndex >= rowCount_)
        InvalidOp(SIndexOutOfRange);
    if (FromIndex == ToIndex) return;
    if (editorMode_) HideEdit();
    MoveItem(rowHeights_, FromIndex, ToIndex);
    MoveAdjust(current_.Y, FromIndex, ToIndex);
    MoveAdjust(anchor_.Y, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    RowHeightsChanged();
}

void TCustomGrid::DeleteColumn(int ACol) {
    // Deletion is a move to the end followed by a smaller count, so an override that follows
    // ColumnMoved and SizeChanged sees it as those two steps. Deleting column 1 of 4 gives the
    // order 0, 2, 3, 1 and then cuts off the last. A single remaining column stays, as SetColCount
    // raises 0 to 1.
    MoveColumn(ACol, colCount_ - 1);
    SetColCount(colCount_ - 1);
}

void TCustomGrid::DeleteRow(int ARow) {
    MoveRow(ARow, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
}

// ---- Inplace editor ---------------------------------------------------------------------------

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

bool TCustomGrid::CanEditShow() {
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && editorMode_ &&
           !(ComponentState() & csDesigning) && current_.X >= fixedCols_ &&
           current_.Y >= fixedRows_ && current_.X < colCount_ && current_.Y < rowCount_;
}

void TCustomGrid::SetEditorMode(bool Value) {
    if (Value) ShowEditor();
    else HideEditor();
}

void TCustomGrid::ShowEditor() {
    // Set before the test, because CanEditShow looks at it. The mode stays on when the editor
    // cannot be shown, so a later move or key may still open it.
    editorMode_ = true;
    if (!CanEditShow()) return;
    if (!inplaceEdit_) {
        // Made on first use and kept from then on. It is hidden before it gets its parent, so it
        // does not appear before InvalidateEditor has placed it.
        inplaceEdit_ = CreateEditor();
        inplaceEdit_->SetGrid(this);
        inplaceEdit_->SetVisible(false);
        inplaceEdit_->SetParent(this);
    }
    // The contents are loaded only for another cell, so a repeated call on the same cell keeps
    // what was typed. UpdateText has to run before inplacePos_ changes, since it writes to that
    // position.
    if (inplacePos_.X != current_.X || inplacePos_.Y != current_.Y) {
        UpdateText();
        inplacePos_ = current_;
        inplaceEdit_->SetMaxLength(GetEditLimit());
        inplaceEdit_->UpdateContents();
        // Read back from the editor, not from the cell, so that a text the editor itself altered
        // on loading, by its length limit for instance, does not count as an edit.
        inplaceStart_ = inplaceEdit_->Text();
    }
    InvalidateEditor();
    if (HoldsWindowFocus(this)) inplaceEdit_->SetFocus();
}

void TCustomGrid::ShowEditorChar(char Ch) { ShowEditorText(AnsiString(1, Ch)); }

void TCustomGrid::ShowEditorText(const AnsiString& Chars) {
    // Typing on a current cell that the scroll bar moved out of view edits it where it shows:
    // an editor opened out of sight would keep the old text and take the keys after it.
    ClampInView();
    ShowEditor();
    // The position is still -1 when ShowEditor refused to open, for example with editing switched
    // off; the characters are then dropped.
    if (!inplaceEdit_ || inplacePos_.X < 0) return;
    if (inplaceEdit_->IsMasked()) {
        // The character is typed over the whole cell, through the mask.
        inplaceEdit_->SelectAll();
        for (char c : Chars) inplaceEdit_->Perform(WM_CHAR, Byte(c));
    } else {
        // Replaces the old contents and sets the caret after the bytes given, at 2 for one Korean
        // character. inplaceStart_ still holds the cell's text, so UpdateText will see the change.
        inplaceEdit_->SetText(Chars);
        inplaceEdit_->SetSelStart(int(Chars.size()));
        inplaceEdit_->SetModified(true);
    }
}

void TCustomGrid::HideEditor() {
    // Ends the editing mode, unlike HideEdit, which just puts the editor away. It is cleared first
    // so that EditorFocusLeft, if the focus moves during the hiding, returns at once.
    editorMode_ = false;
    HideEdit();
}

void TCustomGrid::HideEdit() {
    if (!inplaceEdit_) return;
    // The text is saved while inplacePos_ still names its cell. The -1 that follows marks the
    // editor as holding none, so the next ShowEditor loads the contents afresh.
    UpdateText();
    inplacePos_ = {-1, -1};
    // Hidden while its window is inactive (another program's window or a box has the
    // activation), the editor would pass the focus the window gives back on to the next
    // control in tab order: the grid takes it first.
    if (HandleAllocated() && !inplaceEdit_->Focused() && HoldsWindowFocus(inplaceEdit_)) SetFocus();
    inplaceEdit_->SetVisible(false);
    if (HandleAllocated() && inplaceEdit_->Focused()) SetFocus();
    InvalidateGrid();
}

void TCustomGrid::UpdateText() {
    if (!inplaceEdit_ || inplacePos_.X < 0) return;
    const AnsiString text = inplaceEdit_->Text();
    // An untouched text is not written, so opening and closing the editor does not call
    // SetEditText.
    if (text == inplaceStart_) return;
    // Taken as written only once the cell accepted it: a refused text is offered again.
    {
        // While the flag is up EditorFocusLeft does nothing, so a box opened by the cell's handler
        // may take the focus without closing the editor in the middle of its own update.
        TFlagScope<bool> updating(textUpdating_, true);
        SetEditText(inplacePos_.X, inplacePos_.Y, text);
    }
    inplaceStart_ = text;
}

void TCustomGrid::EditorFocusLeft(HWND NewFocus) {
    if (!editorMode_ || textUpdating_ || options_.Contains(goAlwaysShowEditor)) return;
    // The grid taking the focus, as after a press on its scroll bar, does not end the edit;
    // ResumeEdit can go on with it.
    if (HandleAllocated() && NewFocus == Handle()) return;
    HideEditor();
}

void TCustomGrid::InvalidateEditor() {
    if (!inplaceEdit_ || inplacePos_.X < 0) return;
    TRect r = CellRect(inplacePos_.X, inplacePos_.Y);
    if (r.Width() <= 0 || r.Height() <= 0) {
        // Only the control is hidden. Its text and inplacePos_ are kept, so an edit scrolled out
        // of view is still there when the cell returns.
        inplaceEdit_->SetVisible(false);
        return;
    }
    inplaceEdit_->Move(r);
}

// ---- Repainting -----------------------------------------------------------------------------

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
    if (!HandleAllocated()) return;
    TRect r = CellRect(ACol, ARow);
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // Widened by the line width, so that the lines on both sides of the cell are painted again
    // too.
    InflateRect(r, gridLineWidth_, gridLineWidth_);
    InvalidateRect(r);
}

void TCustomGrid::InvalidateCol(int ACol) {
    if (!HandleAllocated()) return;
    TRect r = CellBounds(ACol, 0);
    InvalidateRect(Rect(r.Left - gridLineWidth_, 0, r.Right + gridLineWidth_, ClientHeight()));
}

void TCustomGrid::InvalidateRow(int ARow) {
    if (!HandleAllocated()) return;
    TRect r = CellBounds(0, ARow);
    InvalidateRect(Rect(0, r.Top - gridLineWidth_, ClientWidth(), r.Bottom + gridLineWidth_));
}

// ---- Scroll bars ----------------------------------------------------------------------------

void TCustomGrid::UpdateScrollRange() {
    // The window shows a bar while its range does not fit its page.
    if (scrollBars_ == ssBoth || scrollBars_ == ssVertical) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        // The bar counts scrollable rows. With 10 rows, 1 fixed and 3 fully visible, the range is
        // 0 to 8 with a page of 3, so the position runs from 0 to 6, which stands for top rows 1
        // to 7.
        si.nMax = std::max(0, rowCount_ - fixedRows_ - 1);
        si.nPage = UINT(std::max(0, VisibleRowCount()));
        si.nPos = topLeft_.Y - fixedRows_;
        SetScrollInfo(SB_VERT, si, true);
    }
    if (scrollBars_ == ssBoth || scrollBars_ == ssHorizontal) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        si.nMax = std::max(0, colCount_ - fixedCols_ - 1);
        si.nPage = UINT(std::max(0, VisibleColCount()));
        si.nPos = topLeft_.X - fixedCols_;
        SetScrollInfo(SB_HORZ, si, true);
    }
    // Controls that draw bars of their own refresh them on this notification.
    Perform(CM_SCROLLRANGE, 0, 0);
}

void TCustomGrid::ScrollBy(int Bar, int Code, int Pos) {
    const bool vert = Bar == SB_VERT;
    const int first = vert ? topLeft_.Y : topLeft_.X;
    const int fixed = vert ? fixedRows_ : fixedCols_;
    const int maxFirst = vert ? MaxTopRow() : MaxLeftCol();
    const int page = std::max(1, vert ? VisibleRowCount() : VisibleColCount());
    int target = first;
    switch (Code) {
        case SB_LINEDOWN: target = first + 1; break;
        case SB_LINEUP: target = first - 1; break;
        case SB_PAGEDOWN: target = first + page; break;
        case SB_PAGEUP: target = first - page; break;
        case SB_TOP: target = fixed; break;
        case SB_BOTTOM: target = maxFirst; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si;
            si.fMask = SIF_TRACKPOS;
            // The bar's own tracking position is preferred because the one in the message has just
            // 16 bits, too few for a grid of more than 65536 rows. Adding the fixed count turns a
            // bar position into an index: 6 with 1 fixed row is row 7.
            target = GetScrollInfo(Bar, si) ? fixed + si.nTrackPos : fixed + Pos;
            break;
        }
        // Other codes, such as the end of a scroll, move nothing.
        default: return;
    }
    // Scrolling by the bar stops when the last row or column is wholly in view, a tighter limit
    // than the setters have.
    target = std::clamp(target, fixed, std::max(fixed, maxFirst));
    if (vert) SetTopRow(target);
    else SetLeftCol(target);
}

void TCustomGrid::Dispatch(TMessage& Message) {
    // The tick sent by the timer of StartScrollTimer arrives here; other timer messages go on to
    // the base class.
    if (Message.Msg == WM_TIMER && Message.WParam == WPARAM(ScrollTimerId)) {
        ScrollTimerTick();
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
        auto& m = reinterpret_cast<TWMScroll&>(Message);
        // Zero means the window's own bar. A message from a separate scroll bar control carries
        // its handle and is left to the base class.
        if (m.ScrollBar == 0) {
            ScrollBy(Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, m.ScrollCode, m.Pos);
            Message.Result = 0;
            return;
        }
    }
    if (Message.Msg == WM_KILLFOCUS) {
        TCustomControl::Dispatch(Message);
        // The bar paged the cell away and the grid holds its edit: the focus leaving for
        // another control or window ends it as the editor's own leaving does, so that keys
        // typed when the focus is back start a new one there too.
        const HWND to = reinterpret_cast<HWND>(Message.WParam);
        if (!Destroying() && inplaceEdit_ &&
            !(inplaceEdit_->HandleAllocated() && to == inplaceEdit_->Handle()))
            EditorFocusLeft(to);
        return;
    }
    if (Message.Msg == WM_GETDLGCODE) {
        TCustomControl::Dispatch(Message);
        // An editable grid takes typing, Korean composed through the input method included.
        if (options_.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
        return;
    }
    // A composition begun over a closed editor goes on in the editor, which opens for it and
    // takes the focus, as a typed character opens it: the cell is typed over. (Selected, not
    // emptied: setting the text of the focused edit would reset the input method.)
    if (Message.Msg == WM_IME_STARTCOMPOSITION && options_.Contains(goEditing) &&
        !(editorMode_ && inplaceEdit_ && inplacePos_.X >= 0) && CanEditModify()) {
        ShowEditor();
        if (inplaceEdit_ && inplacePos_.X >= 0) {
            inplaceEdit_->SelectAll();
            Message.Result = 0;
            return;
        }
    }
    // One begun on the grid while the editor holds an edit it has no focus for goes on there.
    if (Message.Msg == WM_IME_STARTCOMPOSITION && ResumeEdit()) {
        Message.Result = 0;
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TCustomGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    UpdateScrollRange();
}

void TCustomGrid::Resize() {
    TCustomControl::Resize();
    // The page of each bar depends on the client size, and a resize can bring the editor's cell
    // into view or push it out.
    UpdateScrollRange();
    if (editorMode_) InvalidateEditor();
}

// ---- Keyboard and mouse ---------------------------------------------------------------------

bool TCustomGrid::WantsKey(Word Key, TShiftState Shift) const {
    // The arrows are claimed in any mode, Tab with goTabs and without Ctrl, and Enter and Escape
    // where editing is possible. A grid that cannot be edited leaves those two for the form to
    // use.
    switch (Key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            return true;
        case VK_TAB:
            return options_.Contains(goTabs) && !Shift.Contains(ssCtrl);
        case VK_RETURN:
        case VK_ESCAPE:
            return editorMode_ || options_.Contains(goEditing);
        default:
            return TCustomControl::WantsKey(Key, Shift);
    }
}

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    const bool rowSelect = options_.Contains(goRowSelect);
    const bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect);
    const bool ctrl = Shift.Contains(ssCtrl);
    int c = current_.X, r = current_.Y;
    const int page = std::max(1, VisibleRowCount());
    // Targets are clamped to the scrollable cells: from row 8 of 10 a page of 3 leads to 11 and so
    // to row 9. When that is the current cell already, MoveColRow is skipped and SelectCell is not
    // asked.
    auto go = [&](int nc, int nr) {
        nc = std::clamp(nc, fixedCols_, colCount_ - 1);
        nr = std::clamp(nr, fixedRows_, rowCount_ - 1);
        if (nc != current_.X || nr != current_.Y) MoveColRow(nc, nr, !extend, true);
    };
    switch (Key) {
        case VK_UP: go(c, r - 1); break;
        case VK_DOWN: go(c, r + 1); break;
        case VK_LEFT:
            // The whole row is selected, so moving sideways would show no change; the columns
            // scroll instead.
            if (rowSelect) SetLeftCol(topLeft_.X - 1);
            else go(c - 1, r);
            break;
        case VK_RIGHT:
            if (rowSelect) SetLeftCol(topLeft_.X + 1);
            else go(c + 1, r);
            break;
        case VK_NEXT: go(c, r + page); break;
        case VK_PRIOR: go(c, r - page); break;
        case VK_HOME:
            if (ctrl) go(c, fixedRows_);
            else go(fixedCols_, r);
            break;
        case VK_END:
            if (ctrl) go(c, rowCount_ - 1);
            else go(colCount_ - 1, r);
            break;
        case VK_TAB:
            if (!options_.Contains(goTabs)) return;
            if (Shift.Contains(ssShift)) {
                if (c > fixedCols_) go(c - 1, r);
                else if (r > fixedRows_) go(colCount_ - 1, r - 1);
            } else {
                // Tab goes on at the first scrollable column of the next row. In the last cell it
                // moves nothing, but the key is still used up below.
                if (c < colCount_ - 1) go(c + 1, r);
                else if (r < rowCount_ - 1) go(fixedCols_, r + 1);
            }
            break;
        case VK_F2:
            if (options_.Contains(goEditing)) {
                ClampInView();
                ShowEditor();
            }
            break;
        case VK_ESCAPE:
            if (editorMode_ && inplaceEdit_) {
                // The cell's own text is loaded again and noted as the starting text. Without
                // that, the UpdateText inside HideEditor would find a difference and save what
                // Escape is meant to drop.
                inplaceEdit_->UpdateContents();
                inplaceStart_ = inplaceEdit_->Text();
                if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
            }
            break;
        default:
            return;
    }
    // Zero marks the key as handled. The returns above leave other keys, and Tab without goTabs,
    // as they were.
    Key = 0;
}

void TCustomGrid::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == 0) return;
    if (Key == '\r') {
        // Enter works as a switch: it saves and closes an open editor, or opens one on the current
        // cell. A permanently shown editor just saves its text and stays.
        if (editorMode_) {
            if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
            else UpdateText();
        } else if (options_.Contains(goEditing)) {
            ClampInView();
            ShowEditor();
        }
        Key = 0;
        return;
    }
    // Typed on the grid while its editor holds the current cell's edit (the scroll bar took
    // the focus, the cell may be out of view): the key goes on in that editor, after what
    // was typed there.
    const Byte b = Byte(Key);
    // The second byte goes straight to the editor that got the first. ResumeEdit would not let it
    // through, as the editor may have taken the focus by now and it answers false then.
    if (resumeTrail_ && inplaceEdit_ && inplacePos_.X >= 0) {
        resumeTrail_ = false;
        inplaceEdit_->Perform(WM_CHAR, b);
        Key = 0;
        return;
    }
    if ((b >= 32 || b == 8) && ResumeEdit()) {
        // The second byte of a Korean character still comes here: it follows the first.
        resumeTrail_ = cp949::IsLeadByte(b);
        inplaceEdit_->Perform(WM_CHAR, b);
        Key = 0;
        return;
    }
    // A Korean character typed over a closed editor comes as two WM_CHARs: the editor
    // opens with both bytes, never with half a character.
    if (pendingLead_) {
        const AnsiString ch{pendingLead_, Key};
        pendingLead_ = 0;
        Key = 0;
        ShowEditorText(ch);
        return;
    }
    // The editor may be hidden in editor mode (after a move): a key opens it again.
    const bool editorShown = editorMode_ && inplaceEdit_ && inplacePos_.X >= 0;
    // The cast matters where char is signed: the bytes of a Korean character would be negative and
    // fail the comparison with 32.
    if (options_.Contains(goEditing) && !editorShown && static_cast<unsigned char>(Key) >= 32 &&
        CanEditAcceptKey(Key) && CanEditModify()) {
        if (cp949::IsLeadByte(Byte(Key))) {
            pendingLead_ = Key;
            Key = 0;
            return;
        }
        ShowEditorChar(Key);
        Key = 0;
    }
}

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                  int& SizingOfs) {
    State = gsNormal;
    Index = -1;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0) return;
    if (options_.Contains(goColSizing) && cell.Y < fixedRows_) {
        // The cell before the pointer is tried as well, because a border can be grabbed from
        // either side. With a right edge at 64, X from 61 to 67 hits it; 66 already lies in column
        // 1 but sizes column 0.
        for (int c = std::max(0, cell.X - 1); c <= cell.X; ++c) {
            TRect r = CellBounds(c, cell.Y);
            if (std::abs(X - r.Right) <= 3) {
                State = gsColSizing;
                Index = c;
                SizingPos = X;
                // The distance from the pointer to the edge is kept, so that the edge does not
                // jump on the first move. Pressed at 62 with the edge at 64 it is 2, and dragging
                // to 72 gives a column starting at 0 the width 74.
                SizingOfs = r.Right - X;
                return;
            }
        }
    }
    if (options_.Contains(goRowSizing) && cell.X < fixedCols_) {
        for (int r0 = std::max(0, cell.Y - 1); r0 <= cell.Y; ++r0) {
            TRect r = CellBounds(cell.X, r0);
            if (std::abs(Y - r.Bottom) <= 3) {
                State = gsRowSizing;
                Index = r0;
                SizingPos = Y;
                SizingOfs = r.Bottom - Y;
                return;
            }
        }
    }
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused() && HandleAllocated()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TGridState state;
    CalcSizingState(X, Y, state, sizingIndex_, sizingPos_, sizingOfs_);
    if (state != gsNormal) {
        // The state remembered here tells MouseMove and MouseUp what this press began. Sizing is
        // tested before moving and selecting, so a press near a border does not start a column
        // move.
        FGridState = state;
        return;
    }
    TGridCoord cell = MouseCoord(X, Y);
    lastMouse_ = {X, Y};
    if (options_.Contains(goColMoving) && cell.Y >= 0 && cell.Y < fixedRows_ && cell.X >= fixedCols_) {
        FGridState = gsColMoving;
        // moveIndex_ keeps the column picked up, while movePos_ follows the pointer as the target
        // until the release.
        moveIndex_ = movePos_ = cell.X;
        return;
    }
    if (options_.Contains(goRowMoving) && cell.X >= 0 && cell.X < fixedCols_ && cell.Y >= fixedRows_) {
        FGridState = gsRowMoving;
        moveIndex_ = movePos_ = cell.Y;
        return;
    }
    // Covers a press outside the cells as well, where both coordinates are -1 and so below any
    // fixed count.
    if (cell.X < fixedCols_ || cell.Y < fixedRows_) return;
    // Noted before MoveColRow changes the current cell: the first click on a cell selects it, and
    // a further one opens the editor.
    const bool wasCurrent = cell.X == current_.X && cell.Y == current_.Y;
    if (Shift.Contains(ssDouble)) {
        if (options_.Contains(goEditing)) ShowEditor();
        return;
    }
    MoveColRow(cell.X, cell.Y, !(Shift.Contains(ssShift) && options_.Contains(goRangeSelect)), true);
    FGridState = gsSelecting;
    if (wasCurrent && options_.Contains(goEditing) && !editorMode_) ShowEditor();
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    switch (FGridState) {
        case gsSelecting: {
            if (!options_.Contains(goRangeSelect)) return;
            lastMouse_ = {X, Y};
            TGridCoord cell = MouseCoord(X, Y);
            if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ &&
                (cell.X != current_.X || cell.Y != current_.Y))
                MoveColRow(cell.X, cell.Y, false, true);
            // Over the headings or outside the cells the pointer gives no cell to extend to, so
            // the timer takes over and scrolls from lastMouse_.
            if (cell.X < 0 || cell.Y < 0 || cell.X < fixedCols_ || cell.Y < fixedRows_) StartScrollTimer();
            else KillScrollTimer();
            break;
        }
        case gsColMoving:
        case gsRowMoving: {
            lastMouse_ = {X, Y};
            const bool cols = FGridState == gsColMoving;
            const TGridCoord cell = MouseCoord(X, Y);
            const int at = cols ? cell.X : cell.Y;
            // The target changes only over scrollable cells; elsewhere the last one found stays in
            // force.
            if (at >= (cols ? fixedCols_ : fixedRows_)) movePos_ = at;
            if (at < 0 || at < (cols ? fixedCols_ : fixedRows_)) StartScrollTimer();
            else KillScrollTimer();
            break;
        }
        case gsColSizing: {
            TRect r = CellBounds(sizingIndex_, 0);
            // Measured from the column's left edge with the offset kept at the press; dragging
            // past that edge stops at width 0.
            SetColWidths(sizingIndex_, std::max(0, X + sizingOfs_ - r.Left));
            break;
        }
        case gsRowSizing: {
            TRect r = CellBounds(0, sizingIndex_);
            SetRowHeights(sizingIndex_, std::max(0, Y + sizingOfs_ - r.Top));
            break;
        }
        default:
            break;
    }
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The drag state is copied and cleared before the move is carried out, so handlers called by
    // it find the grid at rest.
    const TGridState state = FGridState;
    KillScrollTimer();
    FGridState = gsNormal;
    sizingIndex_ = -1;
    const int from = moveIndex_, to = movePos_;
    moveIndex_ = movePos_ = -1;
    // Equal indices mean a plain click on the heading. The counts are tested again because the
    // grid may have been resized during the drag.
    if (state == gsColMoving && from != to && from >= 0 && to >= 0 && from < colCount_ && to < colCount_)
        DoColumnMove(from, to);
    else if (state == gsRowMoving && from != to && from >= 0 && to >= 0 && from < rowCount_ && to < rowCount_)
        DoRowMove(from, to);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---- The scroll timer -----------------------------------------------------------------------

void TCustomGrid::StartScrollTimer() {
    if (!scrollTimer_) {
        scrollTimer_ = new TTimer(this);
        scrollTimer_->SetEnabled(false);
        scrollTimer_->SetInterval(60);
        // The tick is sent as a WM_TIMER message through Dispatch, which calls ScrollTimerTick,
        // instead of calling it directly.
        scrollTimer_->SetOnTimer([this](TObject*) { Perform(WM_TIMER, WPARAM(ScrollTimerId), 0); });
    }
    scrollTimer_->SetEnabled(true);
}

void TCustomGrid::KillScrollTimer() {
    if (scrollTimer_) scrollTimer_->SetEnabled(false);
}

bool TCustomGrid::ScrollTimerActive() const { return scrollTimer_ && scrollTimer_->Enabled(); }

void TCustomGrid::ScrollTimerTick() {
    // A tick that comes after the drag has ended stops the timer.
    if (FGridState != gsSelecting && FGridState != gsColMoving && FGridState != gsRowMoving) {
        KillScrollTimer();
        return;
    }
    const TRect client = ClientRect();
    const int fixedRight = fixedCols_ > 0 ? CellBounds(fixedCols_ - 1, 0).Right : 0;
    const int fixedBottom = fixedRows_ > 0 ? CellBounds(0, fixedRows_ - 1).Bottom : 0;
    const int X = lastMouse_.X, Y = lastMouse_.Y;
    // -1 over or before the fixed columns, 1 at or behind the end of the cells, 0 between. With
    // the fixed columns ending at 64 and cells up to 320, X 50 gives -1, 200 gives 0 and 330 gives
    // 1.
    const int dx = X < fixedRight ? -1 : (X >= std::min(client.Right, GridWidth()) ? 1 : 0);
    const int dy = Y < fixedBottom ? -1 : (Y >= std::min(client.Bottom, GridHeight()) ? 1 : 0);
    if (FGridState == gsColMoving) {
        if (dx == 0) return;
        SetLeftCol(std::clamp(topLeft_.X + dx, fixedCols_, std::max(fixedCols_, MaxLeftCol())));
        // Read after the scrolling, so that the target is the column now at the edge the pointer
        // has passed.
        movePos_ = dx < 0 ? topLeft_.X : LastFullVisibleCol();
    } else if (FGridState == gsRowMoving) {
        if (dy == 0) return;
        SetTopRow(std::clamp(topLeft_.Y + dy, fixedRows_, std::max(fixedRows_, MaxTopRow())));
        movePos_ = dy < 0 ? topLeft_.Y : LastFullVisibleRow();
    } else {
        if (dx == 0 && dy == 0) return;
        // The cell just outside the view becomes the current one, and MoveColRow scrolls to it
        // with the anchor held. With row 5 on top and the pointer above, row 4 is selected and
        // comes into view. An axis the pointer has not left keeps its current index.
        const int c = dx < 0 ? topLeft_.X - 1 : dx > 0 ? LastFullVisibleCol() + 1 : current_.X;
        const int r = dy < 0 ? topLeft_.Y - 1 : dy > 0 ? LastFullVisibleRow() + 1 : current_.Y;
        MoveColRow(std::clamp(c, fixedCols_, colCount_ - 1), std::clamp(r, fixedRows_, rowCount_ - 1), false, true);
    }
}

bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    // The wheel moves the current cell, and the view follows it. The answer is true at the last
    // row as well, so the turn counts as handled there.
    if (current_.Y < rowCount_ - 1) SetRow(current_.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    if (current_.Y > fixedRows_) SetRow(current_.Y - 1);
    return true;
}

// ---- Painting -------------------------------------------------------------------------------

void TCustomGrid::Paint() { PaintGrid(Canvas()); }

void TCustomGrid::PaintGrid(TCanvas* ACanvas) {
    const TRect client = ClientRect();
    const int lw = gridLineWidth_;
    struct Span {
        int index, start, end;
    };
    // Positions are summed once per axis and reused for the cells and lines. The last span may
    // reach beyond the limit, as a cell that is partly in view is painted too.
    auto spans = [lw](int count, int fixed, int first, int limit, auto size) {
        std::vector<Span> v;
        int pos = 0;
        for (int i = 0; i < fixed && pos < limit; ++i) {
            v.push_back({i, pos, pos + size(i)});
            pos += size(i) + lw;
        }
        for (int i = first; i < count && pos < limit; ++i) {
            v.push_back({i, pos, pos + size(i)});
            pos += size(i) + lw;
        }
        return v;
    };
    const auto cols = spans(colCount_, fixedCols_, topLeft_.X, client.Right,
                            [this](int i) { return ColWidths(i); });
    const auto rows = spans(rowCount_, fixedRows_, topLeft_.Y, client.Bottom,
                            [this](int i) { return RowHeights(i); });
    const int gridRight = cols.empty() ? 0 : cols.back().end + lw;
    const int gridBottom = rows.empty() ? 0 : rows.back().end + lw;

    const TGridRect sel = Selection();
    const bool focused = HandleAllocated() && Focused();
    for (const Span& r : rows) {
        for (const Span& c : cols) {
            const TRect where = Rect(c.start, r.start, c.end, r.end);
            TGridDrawState state;
            const bool fixed = c.index < fixedCols_ || r.index < fixedRows_;
            // Fixed cells are given neither the selected nor the focused state, even when the
            // selection covers their indices.
            if (fixed) state << gdFixed;
            else {
                if (c.index >= sel.Left && c.index <= sel.Right && r.index >= sel.Top &&
                    r.index <= sel.Bottom)
                    state << gdSelected;
                if (focused && c.index == current_.X && r.index == current_.Y) state << gdFocused;
            }
            if (defaultDrawing_) {
                // Set anew for each cell, since the highlight colour or the cell's own drawing may
                // have changed the canvas font.
                ACanvas->SetFont(Font());
                // The focused cell keeps its normal ground inside a selection, so that it stands
                // out, unless goDrawFocusSelected or row selection asks for the highlight.
                const bool highlight =
                    state.Contains(gdSelected) &&
                    (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
                     options_.Contains(goRowSelect));
                if (highlight) {
                    ACanvas->Brush()->SetColor(clHighlight);
                    ACanvas->Font()->SetColor(clHighlightText);
                } else {
                    ACanvas->Brush()->SetColor(fixed ? fixedColor_ : Color());
                }
                ACanvas->FillRect(where);
            }
            DrawCell(c.index, r.index, where, state);
            // Drawn after DrawCell, so that the raised edge lies on top of what the cell painted.
            if (defaultDrawing_ && fixed) {
                TRect edge = where;
                DrawEdge(ACanvas, &edge, BDR_RAISEDINNER, BF_RECT);
            }
            if (defaultDrawing_ && state.Contains(gdFocused) && !options_.Contains(goRowSelect) &&
                !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor)))
                DrawFocusRect(ACanvas, &where);
        }
    }

    // After the cells, as the system's grid paints: the lines and the area behind the last
    // column and row stay clean of a text a cell's owner drew past its cell.
    // Area behind the last column and row.
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Color());
    // The right strip takes the full height and the bottom one ends at gridRight, so the corner is
    // not filled twice.
    if (gridRight < client.Right) ACanvas->FillRect(Rect(gridRight, 0, client.Right, client.Bottom));
    if (gridBottom < client.Bottom)
        ACanvas->FillRect(Rect(0, gridBottom, std::min(gridRight, client.Right), client.Bottom));

    // Grid lines, as filled bands between the cells.
    if (lw > 0) {
        for (const Span& r : rows) {
            for (const Span& c : cols) {
                const bool fixed = c.index < fixedCols_ || r.index < fixedRows_;
                const bool vert = options_.Contains(fixed ? goFixedVertLine : goVertLine);
                const bool horz = options_.Contains(fixed ? goFixedHorzLine : goHorzLine);
                ACanvas->Brush()->SetColor(fixed ? clBlack : clSilver);
                // Each line runs over the crossing at the cell's corner, so no gap is left there
                // when just one of the two directions is drawn.
                if (vert) ACanvas->FillRect(Rect(c.end, r.start, c.end + lw, r.end + lw));
                if (horz) ACanvas->FillRect(Rect(c.start, r.end, c.end + lw, r.end + lw));
                if (!vert || !horz) {
                    // A line that is switched off still takes up its width and gets the cell's
                    // ground colour. The fills leave the corner to a line that is drawn: the lower
                    // band ends at c.end beside a vertical line and covers the corner itself when
                    // there is none.
                    ACanvas->Brush()->SetColor(fixed ? fixedColor_ : Color());
                    if (!vert) ACanvas->FillRect(Rect(c.end, r.start, c.end + lw, r.end));
                    if (!horz) ACanvas->FillRect(Rect(c.start, r.end, c.end + (vert ? 0 : lw), r.end + lw));
                }
            }
        }
    }
}

// ---- TCustomDrawGrid -------------------------------------------------------------------------

bool TCustomDrawGrid::SelectCell(int ACol, int ARow) {
    // Starts as true, so a grid without a handler lets each cell be selected; a handler that sets
    // it to false makes MoveColRow stop before anything changes.
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
    return can;
}

void TCustomDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TCustomDrawGrid::ColumnMoved(int FromIndex, int ToIndex) {
    if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomDrawGrid::RowMoved(int FromIndex, int ToIndex) {
    if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

AnsiString TCustomDrawGrid::GetEditText(int ACol, int ARow) {
    // Stays empty when no handler fills it, and the editor then starts without text.
    AnsiString v;
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, v);
    return v;
}

void TCustomDrawGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    // The text is just passed on, as this class stores none. UpdateText calls it while its flag is
    // up, and an exception from the handler leaves the edit marked as unsaved.
    if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

AnsiString TCustomDrawGrid::GetEditMask(int ACol, int ARow) {
    AnsiString v;
    if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, v);
    return v;
}
