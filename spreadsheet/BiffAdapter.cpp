/*
 * Carries the interface's 1-based calls to a 0-based workbook model. Connect makes the model, Open
 * fills it, and a call that needs it without one raises through Workbook(). The active sheet is
 * only a number until ActiveSheet() checks it and caches the sheet found, which the cell, row and
 * column calls then share. Open also keeps the other streams of a compound document, so that
 * SaveAsXls can write them back beside the workbook made anew from the model. On a sheet that is
 * no worksheet, row and cell getters give neutral values and the setters do nothing.
 */
#include "spreadsheet/BiffAdapter.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "spreadsheet/UXlsxReader.h"

using namespace BiffMessages;

TBiffFile::TBiffFile(TBiffAdapter* adapter) : adapter_(adapter) {}
TBiffFile::~TBiffFile() = default;

// A new workbook object may take the old one's address: the cache goes with the old one.
void TBiffFile::Connect() {
    active_ = {};
    workbook_ = std::make_unique<TWorkbook>();
}
void TBiffFile::Disconnect() {
    active_ = {};
    workbook_.reset();
}

TWorkbook& TBiffFile::Workbook() const {
    if (!workbook_) RaiseWorkbook(DreMessages::ErrNoOpenFile);
    return *workbook_;
}

// ---- Opening ------------------------------------------------------------------------------

AnsiString SearchPathStr(const AnsiString& fileName) {
    const AnsiString path = SearchPathExt(fileName, ".xls");
    if (!path.empty()) return path;
    // Something by either name that is no file is named for what it is.
    for (const AnsiString& name : {fileName, ExtractFileExt(fileName).empty() ? fileName + ".xls" : AnsiString()}) {
        // These tries only choose the message, since the search has already failed. "book" is
        // tried as "book" and "book.xls"; "book.csv" has an extension, so its second name is empty
        // and is passed over.
        if (name.empty()) continue;
        if (DirectoryExists(name)) RaiseWorkbook(DreMessages::ErrFileIsAFolder, name);
        if (PathExists(name)) RaiseWorkbook(DreMessages::ErrFileIsNotOrdinary, name);
    }
    RaiseWorkbook(DreMessages::ErrCantFindFile, fileName);
}

void TBiffFile::OpenFile(const AnsiString& fileName) { Open(fileName, nullptr); }
void TBiffFile::LoadFromStream(TStream* stream) { Open(AnsiString(), stream); }

void TBiffFile::Open(const AnsiString& fileName, TStream* stream) {
    TWorkbook& wb = Workbook();
    // Cleared before ownStreams_ is, because it may point into that list. If loading raises
    // further down, it stays null and a later save writes no streams of the earlier document.
    otherStreams_ = nullptr;
    ownStreams_.reset();
    // The list found here belongs to the template store and is only borrowed, so the store must
    // outlive its use; ownStreams_ stays empty. A TBiffFile without an adapter, such as the source
    // in PasteFromStream, takes the other branch.
    if (adapter_ && adapter_->TemplateStore()) {
        TBiffStorageList* list = adapter_->TemplateStore()->GetStorages(fileName);
        TMemoryStream* ws = list->GetStream(WorkbookStrS);
        // The store's stream may have been read before, so reading starts again from its first
        // byte.
        ws->Seek(0, soBeginning);
        wb.LoadFromStream(ws);
        otherStreams_ = list;
    } else {
        auto own = std::make_unique<TBiffStorageList>();
        AnsiString path;
        // A blank name leaves path empty, which below selects the stream as the source. Only a
        // path is tested for a zip file: data in a stream is read as a compound document.
        if (!Trim(fileName).empty()) path = SearchPathStr(fileName);
        if (!path.empty() && IsZipFile(path)) {
            // A workbook of the newer kind: its cells, and no other streams to keep.
            LoadXlsxFile(path, wb);
            // The list is still empty here, so a later save writes the workbook stream alone.
            ownStreams_ = std::move(own);
            otherStreams_ = ownStreams_.get();
            activeSheet_ = wb.GetActiveSheet() + 1;
            return;
        }
        TOle2Storage document(path, Ole2_Read, path.empty() ? stream : nullptr);
        own->LoadStorage(&document, false);
        {
            TOle2Stream ws(&document, WorkbookStrS);
            wb.LoadFromStream(&ws);
        }
        // Kept only once the workbook has loaded. The raw pointer is what saving reads, whichever
        // branch supplied the list.
        ownStreams_ = std::move(own);
        otherStreams_ = ownStreams_.get();
    }
    activeSheet_ = wb.GetActiveSheet() + 1;
}

// ---- Saving -------------------------------------------------------------------------------

void TBiffFile::SaveAsXls(const AnsiString& fileName, TStream* stream) {
    TWorkbook& wb = Workbook();
    if (!stream) {
        // Made whole in memory, then put in place of the old file at once: a save that fails
        // or is cut short leaves the old workbook as it was.
        TMemoryStream image;
        // The inner call has a stream, so it passes this block and writes the document below.
        SaveAsXls(AnsiString(), &image);
        return image.SaveToFile(fileName);
    }
    TOle2Storage document(AnsiString(), Ole2_Write, stream);
    if (otherStreams_)
        for (int i = 0; i < otherStreams_->Count(); ++i)
            if (otherStreams_->Items(i)->Name != "Workbook") otherStreams_->Items(i)->SaveToDoc(&document);
    {
        // The block ends the stream object before the document is closed.
        TOle2Stream ws(&document, WorkbookStrS);
        wb.SaveToStream(&ws);
    }
    document.Close();
}

// ---- Pasting ------------------------------------------------------------------------------

void TBiffFile::PasteFromStream(Integer row, Integer col, TStream* stream) {
    if (!ActiveWorkSheet()) return;
    // A separate file object reads the pasted workbook, so this one's sheets, cache and kept
    // streams are untouched by the load.
    TBiffFile source;
    source.Connect();
    source.LoadFromStream(stream);
    if (source.SheetCount() < 1 || !source.IsWorksheet(1)) return;
    // Loading made the pasted file's own active sheet current; the copy takes the first sheet.
    source.SetActiveSheet(1);
    // The range is 0-based while GetCellValueX and the target are 1-based. With Top 2 and Left 1
    // pasted at (10, 5), the first cell is read as (3, 2) and lands at 10 + 2 - 2 = 10, 5 + 1 - 1
    // = 5.
    const TBiffCellRange used = source.ActiveWorkSheet()->Cells().CalcUsedRange();
    const Integer xfCount = source.FormatListCount();
    for (Integer r = used.Top; r <= used.Bottom; ++r)
        for (Integer c = used.Left; c <= used.Right; ++c) {
            // The sheet ends at row 65536 and column 256: what would land past it is left out.
            const Integer toRow = row + r - used.Top, toCol = col + c - used.Left;
            if (toRow < 1 || toRow > 65536 || toCol < 1 || toCol > 256) continue;
            TBiffCellValue v = source.GetCellValueX(r + 1, c + 1);
            // A cell with neither value nor format is skipped, so what the target holds there
            // stays. A blank cell with an XF is still copied for its format.
            if (v.XF < 0 && VarIsEmpty(v.Value)) continue;
            // An XF the source does not have reads as its XF 0.
            v.XF = AddFormat(source.GetFormatList(v.XF >= 0 && v.XF < xfCount ? v.XF : 0));
            SetCellValueX(toRow, toCol, v);
        }
}

// ---- Sheets -------------------------------------------------------------------------------

TSheet& TBiffFile::ActiveSheet() const {
    if (CachedActive()) [[likely]]
        return *active_.Sheet;
    TWorkbook& wb = Workbook();
    if (activeSheet_ < 1 || activeSheet_ > wb.SheetCount())
        RaiseWorkbook(DreMessages::ErrIndexOutBounds, activeSheet_, "ActiveSheet", 1, wb.SheetCount());
    TSheet* sheet = wb.Sheets().GetItems(activeSheet_ - 1);
    // The worksheet pointer is cached even when null, so a sheet of another kind is not looked up
    // again for each cell. The version ties the pointers to the present sheet list.
    active_ = {&wb, activeSheet_, wb.Sheets().Version(), sheet, sheet->AsWorkSheet()};
    return *sheet;
}

Integer TBiffFile::SheetCount() { return Workbook().SheetCount(); }

WideString TBiffFile::GetActiveSheetName() {
    // Called for its range check: a bad number raises before it is used as an index.
    ActiveSheet();
    return Workbook().Globals().GetSheetName(activeSheet_ - 1);
}

void TBiffFile::SetActiveSheetName(const WideString& name) {
    ActiveSheet();
    Workbook().Globals().SetSheetName(activeSheet_ - 1, name);
}

// Changes the active sheet stored in the workbook, the one Open reads back. activeSheet_, on which
// the other calls work, does not move.
void TBiffFile::SelectSheet(Integer sheet) { Workbook().SetActiveSheet(sheet - 1); }

bool TBiffFile::IsWorksheet(Integer sheet) { return Workbook().IsWorksheet(sheet - 1); }

void TBiffFile::DeleteSheet(Integer count) {
    TWorkbook& wb = Workbook();
    ActiveSheet();
    // At least one sheet must remain, so a count that reaches the number of sheets is refused
    // before anything is deleted.
    if (count >= wb.SheetCount()) RaiseWorkbook(ErrNoVisibleSheet);
    wb.DeleteSheets(activeSheet_ - 1, count);
    // Keeps the number within the shorter list: with 3 sheets and the third active, deleting 1
    // leaves sheet 2 active.
    if (activeSheet_ > wb.SheetCount()) activeSheet_ = wb.SheetCount();
}

Integer TBiffFile::GetSheetZoom() { return ActiveSheet().GetSheetZoom(); }

void TBiffFile::SetSheetZoom(Integer zoom) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetSheetZoom(zoom);
}

// ---- Extent -------------------------------------------------------------------------------
// Rows and columns count when a ROW record or a cell names them: writers that leave out ROW
// records still give the sheet its whole extent.

// A ROW record's column fields come from the file as they are: the extent is held to the
// sheet's 65536 rows and 256 columns.
// Each as Extent gives it, from a walk of its own: the last row is found from the end, and
// the columns look at the last cell of each row only.
Integer TBiffFile::MaxRow() {
    TWorkSheet* ws = ActiveWorkSheet();
    // The 0-based last row plus one is the 1-based last row: 9 gives 10, and 70000 is held to
    // 65536.
    return ws ? std::min(ws->Cells().UsedBottom() + 1, 65536) : 0;
}

Integer TBiffFile::MaxCol() {
    TWorkSheet* ws = ActiveWorkSheet();
    // Without a used row there is no column extent to read, so the answer is 0.
    if (!ws || ws->Cells().UsedBottom() < 0) return 0;
    return std::min(ws->Cells().UsedRight() + 1, 256);
}

void TBiffFile::Extent(Integer& maxRow, Integer& maxCol) {
    maxRow = maxCol = 0;
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    const TBiffCellRange used = ws->Cells().CalcUsedRange();
    maxRow = std::min(used.Bottom + 1, 65536);
    maxCol = used.Bottom < 0 ? 0 : std::min(used.Right + 1, 256);
}

bool TBiffFile::Dates1904() { return Workbook().Globals().Dates1904(); }

bool TBiffFile::IsEmptyRow(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws || row < 1) return true;
    const TCells& cells = ws->Cells();
    // A ROW record alone makes the row count as used, even with no cells. ReadRow works out empty_
    // by the same rule, and the two must stay in step.
    if (cells.Rows().HasRow(row - 1)) return false;
    const TCellRecordList* list = cells.Cells().Row(row - 1);
    return !list || list->Count() == 0;
}

// ---- Cells --------------------------------------------------------------------------------

TBiffCellValue TBiffFile::GetCellValueX(Integer row, Integer col) {
    TBiffCellValue v;
    GetCellValueInto(row, col, v);
    return v;
}

void TBiffFile::GetCellValueInto(Integer row, Integer col, TBiffCellValue& value) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->Cells().GetValue(row - 1, col - 1, value);
    else value = TBiffCellValue{};
}

void TBiffFile::ReadRow(Integer row, TBiffRowReader& reader) {
    // If the sheet is no worksheet, the reader stays an empty row with height 0 and format 0, as
    // GetRowHeight and GetRowFormat answer there.
    reader = TBiffRowReader{};
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    CheckRow(row - 1);
    const TCells& cells = ws->Cells();
    const TRowRecordList& rows = cells.Rows();
    const bool hasRow = rows.HasRow(row - 1);
    if (hasRow) {
        const TRowView view = rows.View(row - 1);
        reader.height_ = view.Height();
        // The record's XF counts only when the row is marked as formatted; otherwise -1 stands for
        // no row format.
        reader.format_ = view.IsFormatted() ? Integer(view.XF()) : -1;
    } else {
        reader.height_ = ws->DefRowHeight();
        reader.format_ = -1;
    }
    // A borrowed pointer into the sheet, null when the row has no cells; Seek tests for that.
    reader.cells_ = cells.Cells().Row(row - 1);
    reader.empty_ = !hasRow && (!reader.cells_ || reader.cells_->Count() == 0);
    // Walking relies on rising columns. In a row stored as columns 5, 2 a walk could pass by a
    // cell, so such a row is searched for each column instead.
    reader.walk_ = reader.cells_ && reader.cells_->Sorted();
}

void TBiffFile::SetCellValue(Integer row, Integer col, const TBiffVariant& value) {
    SetCellValueX(row, col, TBiffCellValue{value, -1, false});
}

void TBiffFile::SetCellValueX(Integer row, Integer col, const TBiffCellValue& value) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->Cells().SetValue(row - 1, col - 1, value);
}

// ---- Formats ------------------------------------------------------------------------------

void TBiffFile::SetCellFormat(Integer row, Integer col, Integer xf) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    // A cell keeps its record, so a formula stays a formula; an empty cell gets a blank one.
    CheckRow(row - 1);
    CheckColumn(col - 1);
    // The record takes the XF as 16 bits: unchecked, -1 would become 65535 and 65536 would become
    // 0. Such values go through SetValue below instead.
    if (TCellRecord* cell = ws->Cells().Cells().Find(row - 1, col - 1); cell && xf >= 0 && xf <= 0xFFFF)
        return cell->SetXF(Word(xf));
    TBiffCellValue v;
    ws->Cells().GetValue(row - 1, col - 1, v);
    v.XF = xf;
    ws->Cells().SetValue(row - 1, col - 1, v);
}

Integer TBiffFile::GetRowFormat(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return 0;
    CheckRow(row - 1);
    const TRowRecordList& rows = ws->Cells().Rows();
    // The row's view is taken only after HasRow has confirmed a record. Here -1 means no format of
    // its own, while 0 above is the answer for a sheet that is no worksheet.
    if (!rows.HasRow(row - 1) || !rows.View(row - 1).IsFormatted()) return -1;
    return rows.View(row - 1).XF();
}

Integer TBiffFile::GetColumnFormat(Integer col) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return -1;
    CheckColumn(col - 1);
    const TColInfo* c = ws->ColInfo().Column(col - 1);
    return c ? c->XF : -1;
}

Integer TBiffFile::FormatListCount() { return Workbook().Globals().XF().Count(); }

TDreFormat TBiffFile::GetFormatList(Integer index) {
    const TWorkbookGlobals& g = Workbook().Globals();
    return g.GetFormat(index >= 0 && index < g.XF().Count() ? index : 0);
}

Integer TBiffFile::AddFormat(const TDreFormat& format) {
    TWorkbookGlobals& g = Workbook().Globals();
    auto xf = std::make_unique<TXFRecord>(format, &g.Fonts(), &g.Formats());
    int index = 0;
    // When an equal format exists its index is returned and the trial record is freed; otherwise
    // release() hands the record to the list.
    if (g.XF().FindFormat(xf.get(), index)) return index;
    return g.XF().Add(xf.release());
}

LongWord TBiffFile::GetColorPalette(Byte index) {
    // Index 1 and index 129 both give entry 0. Index 0 or 128 gives -1 and index 57 gives 56, both
    // outside the 56 entries, so they read as black.
    const Integer entry = Integer(index & 127) - 1;
    if (entry < 0 || entry > 55) return 0;
    return Workbook().Globals().GetColorPalette(entry);
}

// ---- Rows and columns ---------------------------------------------------------------------

Integer TBiffFile::GetColumnWidth(Integer col) {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->GetColWidth(col - 1) : 0;
}

void TBiffFile::SetColumnWidth(Integer col, Integer width) {
    // Only the low 16 bits are passed on, so a width must lie in 0..65535 to arrive whole. Row
    // heights are passed in the same way.
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetColWidth(col - 1, Word(width));
}

Integer TBiffFile::GetRowHeight(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->GetRowHeight(row - 1) : 0;
}

void TBiffFile::SetRowHeight(Integer row, Integer height) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->SetRowHeight(row - 1, Word(height));
}

Integer TBiffFile::GetDefaultColWidth() {
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->DefColWidth() : 10;
}

Integer TBiffFile::GetDefaultRowHeight() {
    TWorkSheet* ws = ActiveWorkSheet();
    // In twentieths of a point, 255 is 12.75 points, or 17 pixels at RowMult 15.
    return ws ? ws->DefRowHeight() : 255;
}

Integer TBiffFile::GetRowOutlineLevel(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return 0;
    CheckRow(row - 1);
    const TRowRecordList& rows = ws->Cells().Rows();
    // The lowest three bits of the options hold the level: options of 0x143 give 3.
    return rows.HasRow(row - 1) ? rows.View(row - 1).Options() & 7 : 0;
}

// ---- Merged cells -------------------------------------------------------------------------

TBiffCellRange TBiffFile::GetCellMergedBounds(Integer row, Integer col) {
    TWorkSheet* ws = ActiveWorkSheet();
    // A single cell as its own bounds, in the order left, top, right, bottom. It is already
    // 1-based, unlike the model's range, which is shifted by one below.
    if (!ws) return TBiffCellRange{col, row, col, row};
    TBiffCellRange r;
    ws->CellMergedBounds(row - 1, col - 1, r);
    return OffsetRange(r, 1, 1);
}

void TBiffFile::MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->MergeCells(firstRow - 1, firstCol - 1, lastRow - 1, lastCol - 1);
}

// ---- Adapter ------------------------------------------------------------------------------

void TBiffAdapter::SetTemplateStore(TBiffBaseTemplateStore* store) {
    templateStore_ = store;
    // The adapter holds a plain pointer, so it asks to be told when the store goes away;
    // Notification then clears it.
    if (store) store->FreeNotification(this);
}

void TBiffAdapter::Notification(TComponent* AComponent, TOperation Operation) {
    TWorkbookAdapter::Notification(AComponent, Operation);
    // The comparison makes the removal of a store that has since been replaced leave the present
    // one in place.
    if (Operation == opRemove && AComponent == templateStore_) templateStore_ = nullptr;
}
