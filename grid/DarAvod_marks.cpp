// Highlight and error marks in cell text, the cell checker run over cells, and the fills.
// Areas are store columns and display rows; each is checked whole before a cell changes.
#include "grid/DarAvod.h"

namespace {
// The two tag names keep the two kinds of mark apart: the same HiLight and UnHiLight calls serve
// both, and the tag passed decides which kind is set or removed.
const char* const HiTag = "hi";
const char* const ErrorTag = "e";
}  // namespace

// Works on a string alone and touches no cell. The InCell, InCol, InRow and InGrid methods below
// do the same to stored cell text.
AnsiString ZIzeDavudaVeda::HilightText(bool DoCase, const AnsiString& Text, const AnsiString& Hi) {
    return HiLight(Text, Hi, HiTag, DoCase);
}
AnsiString ZIzeDavudaVeda::UnHilightText(const AnsiString& Text) { return UnHiLight(Text, HiTag); }
AnsiString ZIzeDavudaVeda::MarkText(bool DoCase, const AnsiString& Text, const AnsiString& Mark) {
    return HiLight(Text, Mark, ErrorTag, DoCase);
}
AnsiString ZIzeDavudaVeda::UnMarkText(const AnsiString& Text) { return UnHiLight(Text, ErrorTag); }

// ---- Areas ------------------------------------------------------------------------------------

bool ZIzeDavudaVeda::CheckArea(int FromCol, int FromRow, int ToCol, int ToRow) const {
    // Tested before the ranges, so an inverted area is skipped quietly even when its indexes are
    // out of range. With 1 fixed row and 1 row in all, ColArea gives rows 1 to 0 and the callers
    // simply return.
    if (ToCol < FromCol || ToRow < FromRow) return false;  // an empty area: nothing to do
    // From is no greater than To by now, so testing the low end against 0 and the high end against
    // the count covers the whole span.
    if (FromCol < 0 || ToCol >= StoreColCount()) throw EDarAvodError("Invalid column accessed");
    if (FromRow < 0 || ToRow >= TBaseGrid::RowCount()) throw EDarAvodError("Invalid row accessed");
    return true;
}

// Fixed takes in the header and footer rows. With 10 rows, 1 fixed row and 1 footer, true gives
// rows 0 to 9 and false gives 1 to 8.
ZIzeDavudaVeda::TArea ZIzeDavudaVeda::ColArea(bool Fixed, int ACol) const {
    return Fixed ? TArea{ACol, 0, ACol, RowCount() - 1}
                 : TArea{ACol, TBaseGrid::FixedRows(), ACol, RowCount() - fixedFooters_ - 1};
}

// The same choice across a row: with 6 columns, 1 fixed on the left and 1 on the right, true gives
// columns 0 to 5 and false gives 1 to 4.
ZIzeDavudaVeda::TArea ZIzeDavudaVeda::RowArea(bool Fixed, int ARow) const {
    return Fixed ? TArea{0, ARow, TotalColCount() - 1, ARow}
                 : TArea{TBaseGrid::FixedCols(), ARow, TotalColCount() - fixedRightCols_ - 1, ARow};
}

// The 0 passed to both helpers is a filler: the rows are read from the column area and the columns
// from the row area, so the index given never reaches the result.
ZIzeDavudaVeda::TArea ZIzeDavudaVeda::GridArea(bool Fixed) const {
    const TArea c = ColArea(Fixed, 0), r = RowArea(Fixed, 0);
    return TArea{r.FromCol, c.FromRow, r.ToCol, c.ToRow};
}

// Each cell's text is read, wrapped by HiLight and written back. Text and Tag are both strings and
// stand in a different order in MarkArea, so the compiler won't notice if they are swapped.
void ZIzeDavudaVeda::MarkCells(const AnsiString& Text, const AnsiString& Tag, bool DoCase, int FromCol,
                               int FromRow, int ToCol, int ToRow) {
    if (!CheckArea(FromCol, FromRow, ToCol, ToRow)) return;
    for (int r = FromRow; r <= ToRow; ++r)
        for (int c = FromCol; c <= ToCol; ++c) SetCellEx(c, r, HiLight(GetCellEx(c, r), Text, Tag, DoCase));
}

// Tag has to be the one the marks were set with; the callers pass HiTag or ErrorTag accordingly.
void ZIzeDavudaVeda::UnMarkCells(const AnsiString& Tag, int FromCol, int FromRow, int ToCol, int ToRow) {
    if (!CheckArea(FromCol, FromRow, ToCol, ToRow)) return;
    for (int r = FromRow; r <= ToRow; ++r)
        for (int c = FromCol; c <= ToCol; ++c) SetCellEx(c, r, UnHiLight(GetCellEx(c, r), Tag));
}

void ZIzeDavudaVeda::MarkArea(const TArea& A, const AnsiString& Tag, bool DoCase, const AnsiString& Text) {
    MarkCells(Text, Tag, DoCase, A.FromCol, A.FromRow, A.ToCol, A.ToRow);
}

void ZIzeDavudaVeda::UnMarkArea(const TArea& A, const AnsiString& Tag) {
    UnMarkCells(Tag, A.FromCol, A.FromRow, A.ToCol, A.ToRow);
}

// Both corners are the same cell, so the area can't count as empty: a bad index raises an error
// here instead of being ignored.
void ZIzeDavudaVeda::HilightInCell(bool DoCase, int ACol, int ARow, const AnsiString& Text) {
    MarkArea(TArea{ACol, ARow, ACol, ARow}, HiTag, DoCase, Text);
}
void ZIzeDavudaVeda::HilightInCol(bool Fixed, bool DoCase, int ACol, const AnsiString& Text) {
    MarkArea(ColArea(Fixed, ACol), HiTag, DoCase, Text);
}
void ZIzeDavudaVeda::HilightInRow(bool Fixed, bool DoCase, int ARow, const AnsiString& Text) {
    MarkArea(RowArea(Fixed, ARow), HiTag, DoCase, Text);
}
void ZIzeDavudaVeda::HilightInGrid(bool Fixed, bool DoCase, const AnsiString& Text) {
    MarkArea(GridArea(Fixed), HiTag, DoCase, Text);
}
void ZIzeDavudaVeda::UnHilightInCell(int ACol, int ARow) { UnMarkArea(TArea{ACol, ARow, ACol, ARow}, HiTag); }
void ZIzeDavudaVeda::UnHilightInCol(bool Fixed, int ACol) { UnMarkArea(ColArea(Fixed, ACol), HiTag); }
void ZIzeDavudaVeda::UnHilightInRow(bool Fixed, int ARow) { UnMarkArea(RowArea(Fixed, ARow), HiTag); }
void ZIzeDavudaVeda::UnHilightInGrid(bool Fixed) { UnMarkArea(GridArea(Fixed), HiTag); }

// The error marks take the same route as the highlights, through MarkArea and MarkCells, and
// differ in the tag alone.
void ZIzeDavudaVeda::MarkInCell(bool DoCase, int ACol, int ARow, const AnsiString& Text) {
    MarkArea(TArea{ACol, ARow, ACol, ARow}, ErrorTag, DoCase, Text);
}
void ZIzeDavudaVeda::MarkInCol(bool Fixed, bool DoCase, int ACol, const AnsiString& Text) {
    MarkArea(ColArea(Fixed, ACol), ErrorTag, DoCase, Text);
}
void ZIzeDavudaVeda::MarkInRow(bool Fixed, bool DoCase, int ARow, const AnsiString& Text) {
    MarkArea(RowArea(Fixed, ARow), ErrorTag, DoCase, Text);
}
void ZIzeDavudaVeda::MarkInGrid(bool Fixed, bool DoCase, const AnsiString& Text) {
    MarkArea(GridArea(Fixed), ErrorTag, DoCase, Text);
}
void ZIzeDavudaVeda::UnMarkInCell(int ACol, int ARow) { UnMarkArea(TArea{ACol, ARow, ACol, ARow}, ErrorTag); }
void ZIzeDavudaVeda::UnMarkInCol(bool Fixed, int ACol) { UnMarkArea(ColArea(Fixed, ACol), ErrorTag); }
void ZIzeDavudaVeda::UnMarkInRow(bool Fixed, int ARow) { UnMarkArea(RowArea(Fixed, ARow), ErrorTag); }
void ZIzeDavudaVeda::UnMarkInGrid(bool Fixed) { UnMarkArea(GridArea(Fixed), ErrorTag); }

// ---- Cell checker -----------------------------------------------------------------------------

bool ZIzeDavudaVeda::CheckCell(int ACol, int ARow) {
    // Without a checker every cell passes, and the indexes are not tested either.
    if (!cellChecker_) return true;
    // The result can be dropped: a one-cell area is never empty, so the call either returns true
    // or throws.
    CheckArea(ACol, ARow, ACol, ARow);
    const AnsiString s = GetCellEx(ACol, ARow);
    // ACol is a store column while the current column is a display one, hence the conversion. The
    // row is a display row already.
    if (cellChecker_->GotoCell) {
        SetCol(DisplColIndex(ACol));
        SetRow(ARow);
    }
    AnsiString t = s;
    if (cellChecker_->UseCorrect) t = cellChecker_->Correct(ACol, ARow, t);
    // The marks go on the corrected text, so that both switches keep the correction.
    if (cellChecker_->UseMarkError) t = cellChecker_->MarkError(ACol, ARow, t);
    // Written back even when the text did not change, so the effects of SetCellEx occur for each
    // checked cell.
    SetCellEx(ACol, ARow, t);
    // True means that the text came through unchanged. A cell corrected from "12a" to "12"
    // therefore gives false, although its stored text is now the corrected one.
    return t == s;
}

bool ZIzeDavudaVeda::CheckCells(int FromCol, int FromRow, int ToCol, int ToRow) {
    if (!cellChecker_) return true;
    // An empty area passes, and it returns before StartCheck so that the checker isn't started for
    // nothing.
    if (!CheckArea(FromCol, FromRow, ToCol, ToRow)) return true;
    cellChecker_->StartCheck();
    // CheckCell moves the current cell when GotoCell is set, so the position is kept here and
    // restored after the run.
    const int col = Col(), row = Row();
    bool ok = true;
    // CheckCell stands left of the &&; the other way round, the first failed cell would stop the
    // later ones from being corrected and marked.
    for (int r = FromRow; r <= ToRow; ++r)
        for (int c = FromCol; c <= ToCol; ++c) ok = CheckCell(c, r) && ok;  // every cell is checked
    cellChecker_->StopCheck();
    if (cellChecker_->GotoCell) {
        SetCol(col);
        SetRow(row);
    }
    return ok;
}

// Gives true for a column with no cells in the chosen range, as CheckCells does for an empty area.
bool ZIzeDavudaVeda::CheckCol(bool Fixed, int ACol) {
    const TArea a = ColArea(Fixed, ACol);
    return CheckCells(a.FromCol, a.FromRow, a.ToCol, a.ToRow);
}
bool ZIzeDavudaVeda::CheckRow(bool Fixed, int ARow) {
    const TArea a = RowArea(Fixed, ARow);
    return CheckCells(a.FromCol, a.FromRow, a.ToCol, a.ToRow);
}
bool ZIzeDavudaVeda::CheckGrid(bool Fixed) {
    const TArea a = GridArea(Fixed);
    return CheckCells(a.FromCol, a.FromRow, a.ToCol, a.ToRow);
}

// ---- Fills ------------------------------------------------------------------------------------

template <typename F>
void ZIzeDavudaVeda::FillArea(bool Fixed, F Value) {
    // Value is called once for each cell with its store column and display row, and its result
    // becomes the cell text.
    const TArea a = GridArea(Fixed);
    if (!CheckArea(a.FromCol, a.FromRow, a.ToCol, a.ToRow)) return;
    for (int r = a.FromRow; r <= a.ToRow; ++r)
        for (int c = a.FromCol; c <= a.ToCol; ++c) SetCellEx(c, r, Value(c, r));
    // Called once after the whole fill, not per cell, and not at all when the area is empty.
    CellsLoaded();
}

void ZIzeDavudaVeda::TextFill(bool Fixed, const AnsiString& Text) {
    FillArea(Fixed, [&](int, int) { return Text; });
}

void ZIzeDavudaVeda::RandomFill(bool Fixed, int Max) {
    // Random(0) and below answer 0: a Max of 0 or less fills zeros.
    FillArea(Fixed, [&](int, int) { return IntToStr(Random(Max)); });
}

// The text names the cell's own place: store column 3 in display row 5 gets "3:5".
void ZIzeDavudaVeda::LinearFill(bool Fixed) {
    FillArea(Fixed, [](int c, int r) { return IntToStr(c) + ":" + IntToStr(r); });
}
