// The file object's named ranges, sheet visibility, row and column settings, fonts, page
// setup, page breaks and marked rows, row blocks, cells relative to the bounds, rich text
// and hyperlinks: each turns the interface's numbers from 1 into the model's from 0.
#include <algorithm>

#include "spreadsheet/BiffAdapter.h"

using namespace BiffMessages;

// ---- Named ranges -------------------------------------------------------------------------

TNameRecord& TBiffFile::Name(Integer index) const {
    TNameRecordList& names = Workbook().Globals().Names();
    // The one bounds check for every named range method below; it has to come before index - 1
    // reaches the list.
    if (index < 1 || index > names.Count()) RaiseWorkbook(DreMessages::ErrIndexOutBounds, index, "RangeIndex", 1, names.Count());
    return *names.Items(index - 1);
}

Integer TBiffFile::GetExcelNameCount() { return Workbook().Globals().Names().Count(); }
WideString TBiffFile::GetRangeName(Integer index) { return Name(index).Name(); }
Integer TBiffFile::GetRangeR1(Integer index) { return Name(index).GetR1() + 1; }
Integer TBiffFile::GetRangeR2(Integer index) { return Name(index).GetR2() + 1; }
Integer TBiffFile::GetRangeC1(Integer index) { return Name(index).GetC1() + 1; }
Integer TBiffFile::GetRangeC2(Integer index) { return Name(index).GetC2() + 1; }
// The formulas over the name reach other cells now: their stored results go.
void TBiffFile::SetRangeR1(Integer index, Integer value) {
    // Called only for its bounds check, so that a bad index raises the interface's own error
    // before ChangeName gets index - 1. The other three setters do the same.
    Name(index);
    Workbook().ChangeName(index - 1, [&](TNameRecord& n) { n.SetR1(value - 1); });
}
void TBiffFile::SetRangeR2(Integer index, Integer value) {
    Name(index);
    Workbook().ChangeName(index - 1, [&](TNameRecord& n) { n.SetR2(value - 1); });
}
void TBiffFile::SetRangeC1(Integer index, Integer value) {
    Name(index);
    Workbook().ChangeName(index - 1, [&](TNameRecord& n) { n.SetC1(value - 1); });
}
void TBiffFile::SetRangeC2(Integer index, Integer value) {
    Name(index);
    Workbook().ChangeName(index - 1, [&](TNameRecord& n) { n.SetC2(value - 1); });
}

Integer TBiffFile::GetRangeSheet(Integer index) {
    const TReferences& refs = Workbook().Globals().References();
    // The name knows its sheet only through an extern sheet number, which the callback looks up in
    // the workbook's references. The result is moved to count from 1.
    return Name(index).RefersToSheet([&](Word externSheet) { return refs.GetSheet(externSheet); }) + 1;
}

void TBiffFile::SetBounds(Integer rangeIndex) {
    TNameRecord& name = Name(rangeIndex);
    // The bounds are kept from 0, unlike the interface's columns, and a negative column becomes 0.
    // Only columns are taken from the name: rows are still given by the caller, and the name's
    // sheet is not compared with the active one.
    boundsFirstCol_ = std::max(name.GetC1(), 0);
    boundsLastCol_ = std::max(name.GetC2(), 0);
}

// ---- Sheets -------------------------------------------------------------------------------

TBiffSheetVisible TBiffFile::GetActiveSheetVisible() {
    // The result is dropped; the call stands ahead of the use of activeSheet_ as an index. Unlike
    // most settings below, visibility is not skipped quietly through a null test.
    ActiveSheet();
    return Workbook().Globals().GetSheetVisible(activeSheet_ - 1);
}

void TBiffFile::SetActiveSheetVisible(TBiffSheetVisible visible) {
    ActiveSheet();
    Workbook().Globals().SetSheetVisible(activeSheet_ - 1, visible);
}

// ---- Rows and columns ---------------------------------------------------------------------

bool TBiffFile::GetRowHidden(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws && ws->GetRowHidden(row - 1);
}

bool TBiffFile::GetColumnHidden(Integer col) {
    TWorkSheet* ws = ActiveWorkSheet();
    // Columns outside 1..256 read as visible and never reach the sheet. The row version has no
    // such test and passes its number on.
    return ws && col >= 1 && col <= 256 && ws->GetColHidden(col - 1);
}

void TBiffFile::SetRowHidden(Integer row, bool hidden) {
    // Without an active worksheet the call does nothing. The setters below that test
    // ActiveWorkSheet() this way follow the same rule, so a caller gets no sign that the value was
    // dropped.
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetRowHidden(row - 1, hidden);
}

void TBiffFile::SetColumnHidden(Integer col, bool hidden) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetColHidden(col - 1, hidden);
}

bool TBiffFile::GetAutoRowHeight(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return true;
    CheckRow(row - 1);
    const TRowRecordList& rows = ws->Cells().Rows();
    // A row without a record has never had a height set by hand, so it counts as automatic. HasRow
    // is asked first so that View is used only on a row that has a record.
    return !rows.HasRow(row - 1) || rows.View(row - 1).IsAutoHeight();
}

void TBiffFile::SetAutoRowHeight(Integer row, bool autoHeight) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    CheckRow(row - 1);
    TRowRecordList& rows = ws->Cells().Rows();
    // The flag lives in the row's record, so one must be there before Items is used. Even asking
    // for automatic height therefore goes through AddRow.
    rows.AddRow(row - 1);
    if (autoHeight) rows.Items(row - 1)->AutoHeight();
    else rows.Items(row - 1)->ManualHeight();
}

void TBiffFile::SetColumnFormat(Integer col, Integer xf) {
    // The cast keeps the low 16 bits and nothing here checks the range, so the caller must pass a
    // valid index.
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetColFormat(col - 1, Word(xf));
}

void TBiffFile::SetRowFormat(Integer row, Integer xf) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetRowFormat(row - 1, Word(xf));
}

Integer TBiffFile::GetColOutlineLevel(Integer col) {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->GetColOutlineLevel(col - 1) : 0;
}

void TBiffFile::SetColOutlineLevel(Integer firstCol, Integer lastCol, Integer level) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws || firstCol > lastCol) return;
    // Both ends first: a range that runs off the sheet changes no column.
    CheckColumn(firstCol - 1);
    CheckColumn(lastCol - 1);
    // Levels are held to 0..7: 9 is stored as 7 and -1 as 0.
    for (Integer c = firstCol; c <= lastCol; ++c) ws->SetColOulineLevel(c - 1, std::clamp(level, 0, 7));
}

// ---- Palette, fonts and formats -----------------------------------------------------------

void TBiffFile::SetColorPalette(Byte index, LongWord colour) {
    // The top bit is dropped before the step to 0, so 1 and 129 both name entry 0. Index 0 gives
    // -1 and is ignored, as is everything that comes out above entry 55.
    const Integer entry = Integer(index & 127) - 1;
    if (entry >= 0 && entry <= 55) Workbook().Globals().SetColorPalette(entry, colour);
}

namespace {
// The font record an XF's font index names; index 4 and indexes outside read record 0.
int FontRecord(const TFontRecordList& fonts, Integer index) {
    // The position is tested again after the mapping, because the fallback to record 0 has to
    // cover negative results and those past the end. Callers must make sure that the list is not
    // empty, or record 0 does not exist either.
    const int at = index == 4 ? 0 : TFontRecordList::FontPosition(index);
    return at >= 0 && at < fonts.Count() ? at : 0;
}
}  // namespace

// Font number 4 is left unused by the file format, so the numbers run one past the records: 5
// records are numbered 0 to 5 with 4 skipped.
Integer TBiffFile::FontListCount() { return Workbook().Globals().Fonts().Count() + 1; }

TDreFont TBiffFile::GetFontList(Integer index) {
    const TFontRecordList& fonts = Workbook().Globals().Fonts();
    // FontRecord falls back to record 0, which an empty list does not have.
    if (fonts.Count() == 0) return TDreFont();
    return fonts.Items(FontRecord(fonts, index))->DreFont();
}

void TBiffFile::SetFontList(Integer index, const TDreFont& font) {
    TFontRecordList& fonts = Workbook().Globals().Fonts();
    // Reading font 4 gives record 0, but writing it must not, or the first font would be replaced.
    // Other indexes outside the list do land on record 0.
    if (index == 4 || fonts.Count() == 0) return;
    fonts.SetItems(FontRecord(fonts, index), new TFontRecord(font));
}

Integer TBiffFile::AddFont(const TDreFont& font) { return Workbook().Globals().Fonts().AddFont(font); }

void TBiffFile::SetFormatList(Integer index, const TDreFormat& format) {
    TWorkbookGlobals& g = Workbook().Globals();
    if (g.XF().Count() == 0) return;
    auto xf = std::make_unique<TXFRecord>(format, &g.Fonts(), &g.Formats());
    // An index outside the list replaces entry 0. The unique_ptr gives up the record only in the
    // call that stores it.
    g.XF().SetItems(index >= 0 && index < g.XF().Count() ? index : 0, xf.release());
}

// ---- Page setup ---------------------------------------------------------------------------

WideString TBiffFile::GetPageFooter() { return ActiveSheet().GetPageFooter(); }
// The footer, header and margins are read through ActiveSheet() with no fallback value here, while
// their setters do nothing when there is no active worksheet.
WideString TBiffFile::GetPageHeader() { return ActiveSheet().GetPageHeader(); }
TBiffMargins TBiffFile::GetMargins() { return ActiveSheet().GetMargins(); }

void TBiffFile::SetPageFooter(const WideString& text) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPageFooter(text);
}

void TBiffFile::SetPageHeader(const WideString& text) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPageHeader(text);
}

void TBiffFile::SetMargins(const TBiffMargins& margins) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetMargins(margins);
}

bool TBiffFile::GetShowGridLines() {
    TWorkSheet* ws = ActiveWorkSheet();
    // With no active worksheet the three grid switches read as on.
    return !ws || ws->GetShowGridLines();
}

void TBiffFile::SetShowGridLines(bool show) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetShowGridLines(show);
}

bool TBiffFile::GetShowGridHeaders() {
    TWorkSheet* ws = ActiveWorkSheet();
    return !ws || ws->GetShowGridHeaders();
}

void TBiffFile::SetShowGridHeaders(bool show) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetShowGridHeaders(show);
}

bool TBiffFile::GetPrintGridLines() {
    TWorkSheet* ws = ActiveWorkSheet();
    return !ws || ws->GetPrintGridLines();
}

void TBiffFile::SetPrintGridLines(bool print) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPrintGridLines(print);
}

Word TBiffFile::GetPrintNumberOfHorizontalPages() {
    TWorkSheet* ws = ActiveWorkSheet();
    // The fallbacks without a worksheet are one page each way, a scale of 100, options 0 and no
    // fitting to pages.
    return ws ? Word(ws->GetPrintNumberOfHorizontalPages()) : 1;
}

Word TBiffFile::GetPrintNumberOfVerticalPages() {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? Word(ws->GetPrintNumberOfVerticalPages()) : 1;
}

Integer TBiffFile::GetPrintScale() {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->GetPrintScale() : 100;
}

Byte TBiffFile::GetPrintOptions() {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? Byte(ws->GetPrintOptions()) : 0;
}

bool TBiffFile::GetPrintToFit() {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws && ws->GetPrintToFit();
}

void TBiffFile::SetPrintNumberOfHorizontalPages(Word pages) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPrintNumberOfHorizontalPages(pages);
}

void TBiffFile::SetPrintNumberOfVerticalPages(Word pages) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPrintNumberOfVerticalPages(pages);
}

void TBiffFile::SetPrintScale(Integer scale) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPrintScale(scale);
}

void TBiffFile::SetPrintOptions(Byte options) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPrintOptions(options);
}

void TBiffFile::SetPrintToFit(bool fit) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetPrintToFit(fit);
}

// ---- Merged cells -------------------------------------------------------------------------

TBiffCellRange TBiffFile::GetCellMergedList(Integer index) {
    TWorkSheet* ws = ActiveWorkSheet();
    // The index is passed on as it is, unlike the numbers of names and hyperlinks, which are moved
    // from 1 to 0. Without a worksheet the default range is still shifted by one below, so test
    // CellMergedListCount first.
    const TBiffCellRange r = ws ? ws->CellMergedList(index) : TBiffCellRange{};
    return OffsetRange(r, 1, 1);
}

Integer TBiffFile::CellMergedListCount() {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->CellMergedListCount() : 0;
}

void TBiffFile::UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->UnMergeCells(firstRow - 1, firstCol - 1, lastRow - 1, lastCol - 1);
}

// ---- Page breaks and marked rows ----------------------------------------------------------

void TBiffFile::InsertHPageBreak(Integer row) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->InsertHPageBreak(row - 1);
}

void TBiffFile::InsertVPageBreak(Integer col) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->InsertVPageBreak(col - 1);
}

void TBiffFile::DeleteHPageBreak(Integer row) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->DeleteHPageBreak(row - 1);
}

void TBiffFile::DeleteVPageBreak(Integer col) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->DeleteVPageBreak(col - 1);
}

bool TBiffFile::HasHPageBreak(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws && ws->HasHPageBreak(row - 1);
}

bool TBiffFile::HasVPageBreak(Integer col) {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws && ws->HasVPageBreak(col - 1);
}

namespace {
// From the last row up, each row whose first cell reads as the mark; a failure on a row
// leaves that row and the walk goes on.
template <class F>
void EachMarkedRow(TWorkbookFile& file, const WideString& mark, F act) {
    // Going upwards keeps the numbers of the rows still to visit: deleting row 5 moves only the
    // rows below it, which have been seen already. MaxRow is read once, before any change.
    for (Integer row = file.MaxRow(); row >= 1; --row) {
        try {
            // The act runs inside the try as well, so a failed deletion or page break is passed
            // over just like an unreadable cell, and the caller is not told.
            if (VarToWideStr(file.GetCellValue(row, 1)) == mark) act(row);
        } catch (const Exception&) {
        }
    }
}
}  // namespace

void TBiffFile::DeleteMarkedRows(const WideString& mark) {
    if (!ActiveWorkSheet()) return;
    EachMarkedRow(*this, mark, [&](Integer row) { DeleteRows(row, 1); });
}

void TBiffFile::MakePageBreaks(const WideString& mark) {
    if (!ActiveWorkSheet()) return;
    EachMarkedRow(*this, mark, [&](Integer row) {
        // The mark is cleared first; if that fails, the row gets no page break and keeps its mark.
        SetCellValue(row, 1, TBiffVariant());
        InsertHPageBreak(row);
    });
}

// ---- Rows as blocks -----------------------------------------------------------------------

void TBiffFile::InsertAndCopyRows(Integer firstRow, Integer lastRow, Integer destRow, Integer count,
                                  bool onlyFormulas) {
    if (!ActiveWorkSheet()) return;
    // The sheet and the three row numbers move to count from 0, while count is an amount and stays
    // as it is. The zeros leave the columns out of the operation.
    Workbook().InsertAndCopyRowsAndCols(activeSheet_ - 1, firstRow - 1, lastRow - 1, destRow - 1, count, 0, 0, 0, 0,
                                        onlyFormulas);
}

void TBiffFile::DeleteRows(Integer row, Integer count) {
    if (!ActiveWorkSheet()) return;
    // Only the row position is shifted; the last two zeros mean that no columns are deleted.
    Workbook().DeleteRowsAndCols(activeSheet_ - 1, row - 1, count, 0, 0);
}

// ---- Comments -----------------------------------------------------------------------------

void TBiffFile::AssignComment(Integer row, Integer index, const WideString& text) {
    TWorkSheet* ws = ActiveWorkSheet();
    TBaseRowColRecordList* notes = ws ? ws->Notes().Row(row - 1) : nullptr;
    // The row counts from 1 but the comment's index within it counts from 0. A row without
    // comments or an index outside the list is ignored without an error.
    if (!notes || index < 0 || index >= notes->Count()) return;
    auto* note = static_cast<TNoteRecord*>(notes->Items(index));
    // Text replaces the comment's content and the method ends here; an empty text goes on to
    // delete the comment.
    if (!text.empty()) return note->SetText(text);
    // The shape has to leave the drawing while the note still exists, since both the shape and the
    // drawing are reached through it.
    if (TOdrawClientDataRecord* shape = note->Shape()) note->Drawing()->RemoveShape(shape);
    notes->Delete(index);
}

// ---- Cells relative to the bounds, rich text ----------------------------------------------

Integer TBiffFile::CellCount(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws || row < 1 || row > ws->Cells().Cells().Count()) return 0;
    // This is the width of the bounds, not the number of cells stored in the row: bounds of 2 to 5
    // give 4 even if the row holds a single cell. Rows past the stored ones give 0.
    return boundsLastCol_ - boundsFirstCol_ + 1;
}

TBiffCellValue TBiffFile::GetCellDataX(Integer row, Integer offset) {
    // The bounds and the offset count from 0 and GetCellValueX from 1: with the first bound at 2,
    // offset 0 reads column 3.
    return GetCellValueX(row, boundsFirstCol_ + offset + 1);
}

void TBiffFile::GetCellDataX2(Integer row, Integer offset, TBiffCellValue& value, TRTFRunList& runs) {
    // Both results are emptied first, so without a worksheet the caller does not see what an
    // earlier call left in them.
    value = TBiffCellValue{};
    runs.clear();
    // This goes straight to the model, so the column needs no + 1 and the runs keep their
    // character positions from 0.
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->Cells().GetValueX2(row - 1, boundsFirstCol_ + offset, runs, value);
}

void TBiffFile::AssignCellData(Integer row, Integer offset, const TBiffVariant& value) {
    SetCellValue(row, boundsFirstCol_ + offset + 1, value);
}

void TBiffFile::AssignCellDataX(Integer row, Integer offset, const TBiffCellValue& value) {
    SetCellValueX(row, boundsFirstCol_ + offset + 1, value);
}

void TBiffFile::AssignCellDataX2(Integer row, Integer offset, const TBiffCellValue& value, const TRTFRunList& runs) {
    // The counterpart of GetCellDataX2: column and run positions go to the model from 0,
    // unchanged.
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->Cells().SetValueX2(row - 1, boundsFirstCol_ + offset, &runs, value);
}

void TBiffFile::GetCellValueX2(Integer row, Integer col, TBiffCellValue& value, TRTFRunList& runs) {
    // Taking the first bound off cancels its addition in GetCellDataX2, so the column is absolute:
    // with the bound at 2, column 5 becomes offset 2 and reads model column 4.
    GetCellDataX2(row, col - 1 - boundsFirstCol_, value, runs);
    // Callers of this pair see character positions from 1, those of the offset methods from 0.
    for (TRTFRun& run : runs) ++run.FirstChar;
}

void TBiffFile::AssignCellValueX2(Integer row, Integer col, const TBiffCellValue& value, const TRTFRunList& runs) {
    TRTFRunList fromZero = runs;
    // The shift is made on a copy because the caller's runs are const. A position of 0 stays 0;
    // without the max, -1 would turn into 65535 in a Word.
    for (TRTFRun& run : fromZero) run.FirstChar = Word(std::max<Integer>(run.FirstChar - 1, 0));
    AssignCellDataX2(row, col - 1 - boundsFirstCol_, value, fromZero);
}

// ---- Cells of a row -----------------------------------------------------------------------

namespace {
// The row's cells in column order; none for a row without cells.
TCellRecordList* SortedRow(TWorkSheet* ws, Integer row) {
    TCellRecordList* list = ws ? ws->Cells().Cells().Row(row - 1) : nullptr;
    if (!list || list->Count() == 0) return nullptr;
    int at;
    // The position found is not used. ColByIndex and ColIndex depend on this order, so the list
    // must not be read by position before the call.
    list->Find(0, at);  // sorts the row
    return list;
}
}  // namespace

Integer TBiffFile::ColIndexCount(Integer row) {
    TCellRecordList* list = SortedRow(ActiveWorkSheet(), row);
    return list ? list->Count() : 0;
}

Integer TBiffFile::ColByIndex(Integer row, Integer index) {
    TCellRecordList* list = SortedRow(ActiveWorkSheet(), row);
    // Real columns start at 1, so 0 can only mean that the row has no such cell.
    if (!list || index < 1 || index > list->Count()) return 0;
    return list->Column(index - 1) + 1;
}

Integer TBiffFile::ColIndex(Integer row, Integer col) {
    TCellRecordList* list = SortedRow(ActiveWorkSheet(), row);
    // A row without cells answers 1, the place its first cell would take.
    if (!list) return 1;
    int at = 0;
    // Whether the column was found is dropped, so the answer alone does not show that a cell is
    // there. Passing it to ColByIndex and comparing the column does.
    list->Find(col - 1, at);
    return at + 1;
}

// ---- Hyperlinks ---------------------------------------------------------------------------

THLinkRecord& TBiffFile::HyperLink(Integer index) const {
    TWorkSheet* ws = ActiveWorkSheet();
    // With no worksheet the count is 0, so every index raises and the line that uses ws is not
    // reached with a null pointer.
    const Integer count = ws ? ws->HyperLinks().Count() : 0;
    if (index < 1 || index > count) RaiseWorkbook(DreMessages::ErrIndexOutBounds, index, "HyperLinkIndex", 1, count);
    return *ws->HyperLinks().Items(index - 1);
}

namespace {
TBiffCellRange Shifted(const TBiffCellRange& r, Integer by) { return OffsetRange(r, by, by); }
}  // namespace

Integer TBiffFile::HyperLinkCount() {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->HyperLinks().Count() : 0;
}

THyperLink TBiffFile::GetHyperLink(Integer index) { return HyperLink(index).GetProperties(); }
void TBiffFile::SetHyperLink(Integer index, const THyperLink& link) { HyperLink(index).SetProperties(link); }
// Ranges move by 1 on the way out and by -1 on the way in, so a range that is read and set again
// stays the same.
TBiffCellRange TBiffFile::GetHyperLinkCellRange(Integer index) { return Shifted(HyperLink(index).GetCellRange(), 1); }

void TBiffFile::SetHyperLinkCellRange(Integer index, const TBiffCellRange& range) {
    HyperLink(index).SetCellRange(Shifted(range, -1));
}

Integer TBiffFile::AddHyperLink(const TBiffCellRange& range, const THyperLink& link) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return 0;
    auto* made = new THLinkRecord(Shifted(range, -1), link);
    ws->HyperLinks().Add(made);
    // The number is looked up after adding instead of being taken from the count, so it does not
    // depend on where Add puts the link. The 0 returned without a worksheet is never a valid
    // number.
    return ws->HyperLinks().IndexOf(made) + 1;
}

void TBiffFile::DeleteHyperLink(Integer index) {
    // Called for its check alone: it raises on a bad index and also when there is no active
    // worksheet, which the next line relies on when it uses the pointer untested.
    HyperLink(index);
    ActiveWorkSheet()->HyperLinks().Delete(index - 1);
}
