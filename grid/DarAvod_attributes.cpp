// Cell attributes by cell and by row, the current cell, cell text forms and the text of
// the selection. Cells are addressed by store column and display row.
#include "grid/DarAvod.h"
#include "grid/RorArar.h"

// ---- Attributes -------------------------------------------------------------------------------

namespace {
// A cell whose lookup gives null answers with Default, so get runs only on a real record and the
// getters that come through here need no check of their own.
template <typename T, typename Get>
T AttributeOr(ZIzeDavudaVeda& G, int ACol, int ARow, T Default, Get get) {
    TCellProperties* p = G.GetGridObject(ACol, ARow);
    return p ? get(p) : Default;
}
}  // namespace

// Turns the store column into a display index before the repaint; the row passes through
// unchanged, because rows are display rows already.
void ZIzeDavudaVeda::RepaintStoreCell(int ACol, int ARow) { RepaintCell(DisplColIndex(ACol), ARow); }

TColor ZIzeDavudaVeda::GetColors(int ACol, int ARow) {
    return AttributeOr(*this, ACol, ARow, clNone, [](TCellProperties* p) { return p->BrushColor(); });
}
// GetCellProperties is dereferenced at once, here and in the other setters, so they depend on it
// giving a record even for a cell that had none.
void ZIzeDavudaVeda::SetColors(int ACol, int ARow, TColor Value) {
    GetCellProperties(ACol, ARow)->SetBrushColor(Value);
    RepaintStoreCell(ACol, ARow);
}
TColor ZIzeDavudaVeda::GetColorsTo(int ACol, int ARow) {
    return AttributeOr(*this, ACol, ARow, clNone, [](TCellProperties* p) { return p->BrushColorTo(); });
}
void ZIzeDavudaVeda::SetColorsTo(int ACol, int ARow, TColor Value) {
    GetCellProperties(ACol, ARow)->SetBrushColorTo(Value);
    RepaintStoreCell(ACol, ARow);
}
TColor ZIzeDavudaVeda::GetFontColors(int ACol, int ARow) {
    return AttributeOr(*this, ACol, ARow, clNone, [](TCellProperties* p) { return p->FontColor(); });
}
void ZIzeDavudaVeda::SetFontColors(int ACol, int ARow, TColor Value) {
    GetCellProperties(ACol, ARow)->SetFontColor(Value);
    RepaintStoreCell(ACol, ARow);
}
TFontStyles ZIzeDavudaVeda::GetFontStyles(int ACol, int ARow) {
    return AttributeOr(*this, ACol, ARow, TFontStyles(0), [](TCellProperties* p) { return p->FontStyle(); });
}
void ZIzeDavudaVeda::SetFontStyles(int ACol, int ARow, TFontStyles Value) {
    GetCellProperties(ACol, ARow)->SetFontStyle(Value);
    RepaintStoreCell(ACol, ARow);
}
AnsiString ZIzeDavudaVeda::GetFontNames(int ACol, int ARow) {
    return AttributeOr(*this, ACol, ARow, AnsiString(), [](TCellProperties* p) { return p->FontName(); });
}
void ZIzeDavudaVeda::SetFontNames(int ACol, int ARow, const AnsiString& Value) {
    GetCellProperties(ACol, ARow)->SetFontName(Value);
    RepaintStoreCell(ACol, ARow);
}
int ZIzeDavudaVeda::GetFontSizes(int ACol, int ARow) {
    return AttributeOr(*this, ACol, ARow, 0, [](TCellProperties* p) { return p->FontSize(); });
}
void ZIzeDavudaVeda::SetFontSizes(int ACol, int ARow, int Value) {
    GetCellProperties(ACol, ARow)->SetFontSize(Value);
    RepaintStoreCell(ACol, ARow);
}
TAlignment ZIzeDavudaVeda::GetAlignments(int ACol, int ARow) {
    return AttributeOr(*this, ACol, ARow, taLeftJustify, [](TCellProperties* p) { return p->Alignment(); });
}
void ZIzeDavudaVeda::SetAlignments(int ACol, int ARow, TAlignment Value) {
    GetCellProperties(ACol, ARow)->SetAlignment(Value);
    RepaintStoreCell(ACol, ARow);
}
bool ZIzeDavudaVeda::GetReadOnly(int ACol, int ARow) { return GetCellProperties(ACol, ARow)->ReadOnly(); }
void ZIzeDavudaVeda::SetReadOnly(int ACol, int ARow, bool Value) {
    GetCellProperties(ACol, ARow)->SetReadOnly(Value);
}
bool ZIzeDavudaVeda::GetWordWraps(int ACol, int ARow) { return GetCellProperties(ACol, ARow)->WordWrap(); }
void ZIzeDavudaVeda::SetWordWraps(int ACol, int ARow, bool Value) {
    GetCellProperties(ACol, ARow)->SetWordWrap(Value);
}

// ---- Row colours ------------------------------------------------------------------------------

void ZIzeDavudaVeda::SetRowAttribute(int ARow, TColor AColor, void (TCellProperties::*Setter)(TColor)) {
    // Walks the store columns after the fixed ones and applies the colour through Setter, so that
    // the three row setters share this loop.
    for (int c = TBaseGrid::FixedCols(); c < GetAllColCount(); ++c) {
        if (AColor != clNone) {
            (GetCellProperties(c, ARow)->*Setter)(AColor);
            continue;
        }
        // Must come before the GetGridObject call below, whose result is dereferenced unchecked.
        if (!HasCellProperties(c, ARow)) continue;
        // No colour: the cell loses its whole record, and with it its object and any
        // control link, so nothing is left pointing at the freed record.
        if (GetGridObject(c, ARow)->Control()) SetCellControls(c, ARow, nullptr);
        FreeCellRecord(c, ARow);
    }
    RepaintRow(ARow);
}

void ZIzeDavudaVeda::SetRowColor(int ARow, TColor AColor) {
    SetRowAttribute(ARow, AColor, &TCellProperties::SetBrushColor);
}
void ZIzeDavudaVeda::SetRowColorTo(int ARow, TColor AColor) {
    SetRowAttribute(ARow, AColor, &TCellProperties::SetBrushColorTo);
}
// With clNone this removes more than the font colour: the record goes whole, so background,
// alignment and the other attributes of the row's non-fixed cells go with it. The same holds for
// SetRowColor and SetRowColorTo.
void ZIzeDavudaVeda::SetRowFontColor(int ARow, TColor AColor) {
    SetRowAttribute(ARow, AColor, &TCellProperties::SetFontColor);
}

// Invalidates the whole grid, not just the row; ARow serves only to ignore a row outside 0 to
// RowCount() - 1. Without a window handle there is nothing to repaint.
void ZIzeDavudaVeda::RepaintRow(int ARow) {
    if (!HandleAllocated() || ARow < 0 || ARow >= RowCount()) return;
    Invalidate();
}

// ---- Current cell -----------------------------------------------------------------------------

void ZIzeDavudaVeda::CurrentStoreCell(int& ACol, int& ARow) const {
    // Col() is a display column, so it is remapped first; ResolveBase then sets ACol and ARow,
    // which the callers pass in uninitialised.
    ResolveBase(RemapCol(Col()), Row(), ACol, ARow);
}

AnsiString ZIzeDavudaVeda::GetCurrentCell() {
    int c, r;
    CurrentStoreCell(c, r);
    return GetGridCell(c, r);
}

void ZIzeDavudaVeda::SetCurrentCell(const AnsiString& Value) {
    int c, r;
    CurrentStoreCell(c, r);
    SetCellEx(c, r, Value);
}

void ZIzeDavudaVeda::SetEditCell(const AnsiString& Value) {
    // The target is mapped to its store column once, here; the store write that follows
    // must not map it again, or a hidden column before it would shift the target.
    int c, r;
    CurrentStoreCell(c, r);
    // Text that is already there ends the edit: no write, no repaint.
    if (Cells(c, r) == Value) return;
    SetGridCell(c, r, Value);
    RepaintStoreCell(c, r);
}

// ---- Text forms -------------------------------------------------------------------------------

AnsiString ZIzeDavudaVeda::GetStrippedCell(int ACol, int ARow) { return HTMLStrip(GetCellEx(ACol, ARow)); }

WideString ZIzeDavudaVeda::GetWideCells(int ACol, int ARow) {
    return RorArar::DecodeWideStr(GetCellEx(ACol, ARow));
}

// EncodeWideStr gives the form that GetWideCells decodes, so the two must stay matched.
void ZIzeDavudaVeda::SetWideCells(int ACol, int ARow, const WideString& Value) {
    SetGridCell(ACol, ARow, RorArar::EncodeWideStr(Value));
}

// rfind from position 0 can match only at the very start, so "a|\" is not wide and long texts are
// not searched through; empty text gives false.
bool ZIzeDavudaVeda::IsWideCell(int ACol, int ARow) { return GetCellEx(ACol, ARow).rfind("|\\", 0) == 0; }

// ---- Search and selection ---------------------------------------------------------------------

bool ZIzeDavudaVeda::IsCell(const AnsiString& S, int& ACol, int& ARow) {
    // Scans row by row, left to right, over the shown columns and stops at the first exact match.
    // ACol comes back as a store column; when nothing matches, ACol and ARow keep the caller's
    // values.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
            if (GetGridCell(RemapCol(c), r) == S) {
                ACol = RemapCol(c);
                ARow = r;
                return true;
            }
    return false;
}

// The modes are asked in order: separate rows, then separate columns, then the plain rectangle,
// whose edges all count as inside. With rows 2 to 4 selected, row 4 is selected and row 5 is not.
// Fixed cells are never selected in any of them.
bool ZIzeDavudaVeda::IsSelected(int ACol, int ARow) {
    if (ARow < TBaseGrid::FixedRows() || ACol < TBaseGrid::FixedCols()) return false;
    // Row marks are looked up by RemapRowInv(ARow) when they persist and by display row otherwise;
    // SelectedText has to follow the same rule.
    if (mouseActions_->DisjunctRowSelect())
        return GetRowSelect(mouseActions_->RowSelectPersistent() ? RemapRowInv(ARow) : ARow);
    if (mouseActions_->DisjunctColSelect()) return GetColSelect(ACol);
    const TGridRect s = Selection();
    return ACol >= s.Left && ACol <= s.Right && ARow >= s.Top && ARow <= s.Bottom;
}

AnsiString ZIzeDavudaVeda::SelectedText() {
    TGridRect s = Selection();
    if (Options().Contains(goRowSelect) && dragDropSettings_->OleEntireRows()) {
        s.Left = 0;
        s.Right = ColCount() - 1;
    }
    std::vector<int> rows;
    if (mouseActions_->DisjunctRowSelect()) {
        for (int r = TBaseGrid::FixedRows(); r < RowCount(); ++r)
            if (GetRowSelect(mouseActions_->RowSelectPersistent() ? RemapRowInv(r) : r)) rows.push_back(r);
    } else {
        for (int r = s.Top; r <= s.Bottom; ++r) rows.push_back(r);
    }
    AnsiString text;
    // Two rows of three columns give a TAB b TAB c, CR LF, d TAB e TAB f. An empty cell still gets
    // its tab, so the columns line up.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are separated, none follows the last one taken.
        if (i > 0) text += "\r\n";
        for (int c = s.Left; c <= s.Right; ++c) {
            if (c > s.Left) text += '\t';
            const AnsiString cell = GetCellEx(RemapCol(c), rows[i]);
            // Plain text is taken as it is; text holding "{\", as RTF does, goes through richEdit_
            // to lose its formatting, which overwrites what that control held.
            if (cell.find("{\\") == AnsiString::npos) {
                text += cell;
                continue;
            }
            CellToRich(RemapCol(c), rows[i], richEdit_);
            AnsiString plain = richEdit_->Lines()->Text();
            if (plain.size() >= 2) plain.resize(plain.size() - 2);  // the last line's CR LF
            text += plain;
        }
    }
    return text;
}

void ZIzeDavudaVeda::CellToRich(int ACol, int ARow, TRichEdit* RichEdit) {
    const AnsiString t = GetCellEx(ACol, ARow);
    // Clears the control instead of loading an empty stream, so no text of an earlier cell
    // remains.
    if (t.empty()) {
        RichEdit->Clear();
        return;
    }
    TStringStream s(t);
    RichEdit->LoadFromStream(&s);
}

AnsiString ZIzeDavudaVeda::RichToString(TRichEdit* RichEdit) {
    TStringStream s;
    RichEdit->SaveToStream(&s);
    return s.DataString();
}

void ZIzeDavudaVeda::RichToCell(int ACol, int ARow, TRichEdit* RichEdit) {
    SetCellEx(ACol, ARow, RichToString(RichEdit));
}
