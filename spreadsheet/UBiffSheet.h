#pragma once
// Sheets of a workbook: worksheets with their cells, rows, column settings, merged cells and
// window settings; chart sheets and other sheets kept record for record.
#include <algorithm>
#include <bitset>
#include <map>
#include <vector>

#include "platform/rtl/BigMemory.h"

#include "spreadsheet/BiffFormulaMessages.h"
#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffChart.h"
#include "spreadsheet/UBiffColInfo.h"
#include "spreadsheet/UBiffHyperLink.h"
#include "spreadsheet/UBiffNotes.h"
#include "spreadsheet/UBiffOdraw.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffPageBreaks.h"
#include "spreadsheet/UBiffRangeRecords.h"
#include "spreadsheet/UBiffSections.h"
#include "spreadsheet/UBiffWorkbookGlobals.h"

class TWorkbookGlobals;
class TGutsRecord;
class TShrFmlaRecordList;

// Cells whose content changed, for finding the formulas whose stored results no longer hold.
class TChangedCells {
public:
    void Note(Integer row, Integer col);
    // Any cell may have changed.
    void NoteAll() { all_ = true; }
    bool Empty() const { return !all_ && rows_.empty(); }
    // Whether a cell of rows r1..r2 and columns c1..c2 changed.
    bool Hits(Integer r1, Integer r2, Integer c1, Integer c2) const;
    void Take(TChangedCells& other);
    void Clear();

private:
    bool all_ = false;
    std::map<Integer, std::bitset<256>> rows_;
    std::bitset<256> columns_;  // those of every row
};

// The cells of a worksheet by row, each row's records in column order. It is the context its
// formulas print and parse in: names, sheet references, array and table bodies.
class TCellList : public TWorkbookFormulaContext {
public:
    // Rows take their arrays from the arena when one is given; it must outlive the list.
    explicit TCellList(TWorkbookGlobals* globals, TRecordArena* arena = nullptr)
        : TWorkbookFormulaContext(globals), arena_(arena) {}
    int Count() const { return int(rows_.size()); }
    // The row's list, or none for a row beyond the list. A lookup may sort a row, so a row
    // of a constant list can be changed in that way.
    TCellRecordList* Row(int row) const {
        return row >= 0 && row < Count() ? &rows_[std::size_t(row)] : nullptr;
    }
    // The row's list to append to (rows are made as needed).
    TCellRecordList& RowToAdd(int row) {
        if (row >= Count()) [[unlikely]] {
            // Rows are mostly added in order, one after the other.
            if (row == Count() && rows_.size() < rows_.capacity()) rows_.emplace_back(arena_);
            else Extend(row + 1);
        }
        TCellRecordList& list = rows_[std::size_t(row)];
        // Rows tend to be alike: room for as many cells as the row before, and for the first
        // as many as the sheet said its rows span.
        if (list.Capacity() == 0) list.SetCapacity(row > 0 ? rows_[std::size_t(row) - 1].Count() : rowCells_);
        return list;
    }
    // The cells a row of the sheet is expected to hold (its column span as the file says).
    void ExpectRowCells(int cells) { rowCells_ = cells; }
    // Appends the record to its row; the list takes it.
    void AddRecord(TCellRecord* record) { RowToAdd(record->GetRow()).Add(record); }
    // Appends a plain cell to its row; a text's counted reference to its entry of sst goes
    // with it.
    void AddPlain(const TCellSlot& cell, TSST* sst) { RowToAdd(cell.Row).AddPlain(cell, sst); }
    // Rows up to count, empty ones added.
    void Extend(int count);
    // Room for rows up to count (at most a sheet's 65536) without moving the rows.
    void Reserve(Int64 count) { rows_.reserve(std::size_t(std::clamp<Int64>(count, 0, 65536))); }
    // An empty row that takes its array where this list's rows do.
    TCellRecordList NewRow() const { return TCellRecordList(arena_); }
    // The row goes in at the position (0..Count()), the rows from there move down.
    void InsertRow(int at, TCellRecordList&& row);
    // The row and its records go, the rows after it move up.
    void Delete(int row);
    void Clear() { TRows().swap(rows_); }
    // Sorts every row by column; of two records for one cell the later one stays.
    void FinishLoad();
    // The record of the cell (made now for a plain cell), none for an empty one.
    TCellRecord* Find(int row, int column) const {
        int i;
        TCellRecordList* list = Locate(row, column, i);
        return list ? list->Items(i) : nullptr;
    }
    // The row that holds the cell, and where; none for an empty cell.
    TCellRecordList* Locate(int row, int column, int& index) const {
        TCellRecordList* list = Row(row);
        return list && list->Find(column, index) ? list : nullptr;
    }
    // Shared formulas become the tokens of the cells that point at them.
    void FixFormulas(TShrFmlaRecordList& shared);
    static void FixFormulaTokens(TFormulaRecord* formula, TShrFmlaRecordList& shared);
    // Every record moves for rows and columns inserted (negative counts: deleted), and every
    // formula's references with them.
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    // Raises what ArrangeInsertRowsAndCols would raise for a formula, changing nothing;
    // formulas in the rows and columns that a negative count deletes are not asked.
    void CheckArrange(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                      const TSheetInfo& sheetInfo) const;
    // Raises what copying the formulas of rows (columns) first..last count times to dest
    // would raise, changing nothing: each copy is moved by the insertion and its offset.
    void CheckCopies(Integer first, Integer last, Integer dest, Integer count, bool columns,
                     const TSheetInfo& sheetInfo) const;

    // The ARRAY (TABLE) body of the formula at the cell; a row outside the list raises
    // ErrInvalidRow, a formula without one ErrBadFormula, a cell that is no formula
    // ErrShrFmlaNotFound.
    std::vector<Byte> ArrayFormula(Word row, Word col) override;
    std::vector<Byte> TableFormula(Word row, Word col) override;

protected:
    // The sheet these cells are on, as the workbook tells.
    Integer Sheet() override { return globals_->SheetOf(this); }

private:
    const TBaseRecord* Follower(Word row, Word col, bool table);

    TRecordArena* arena_;
    int rowCells_ = 0;
    // A large sheet's rows are megabytes: in big pages.
    using TRows = std::vector<TCellRecordList, TBigAllocator<TCellRecordList>>;
    mutable TRows rows_;
};

class TCells {
public:
    TCells(TWorkbookGlobals* globals, TColInfoList* colInfo);
    void AddCell(std::unique_ptr<TCellRecord> record);
    void AddMultipleCells(TMultipleValueRecord& record);
    // The same from a MULRK or MULBLANK body, checked as the record checks it.
    void AddMultipleCells(Word id, const Byte* body, std::size_t size);
    // A plain cell from a body of its id's plain size (TCellSlot::PlainSize); a text binds to
    // sst as its record would.
    void AddPlainCell(Word id, const Byte* body, TSST* sst);
    // Where in the cells a formula kept as loaded went (a row of -1: none).
    struct TKeptFormula {
        int Row = -1, Index = 0;
    };
    // Loads the plain cells (as AddPlainCell), the runs of cells, the ROW records of their
    // usual sizes and the formulas kept as loaded (AddLoadedFormula; formula tells where the
    // last one went) from the bytes, one record after another, up to the first record that is
    // none of these, does not lie whole in the bytes with the header after it, or is followed
    // by a record attached to it or by a shared formula's body. Answers the bytes taken; last
    // becomes the id of the last record taken.
    std::size_t LoadPlainRecords(const Byte* bytes, std::size_t size, TSST* sst, Word& last, TKeptFormula& formula);
    // A FORMULA body that KeepsLoadedFormula, kept as its bytes in the cells' arena; answers
    // where it went in its row.
    int AddLoadedFormula(const Byte* body, std::size_t size);
    void AddRow(std::unique_ptr<TRowRecord> record);
    // A ROW body of TRowRecord::BodySize bytes as loaded (TRowRecordList::AddLoaded).
    void AddLoadedRow(const Byte* body);
    void FinishLoad() { cells_.FinishLoad(); }
    void Clear();
    void CopyFrom(const TCells& other);

    void GetValue(int row, int column, TBiffCellValue& value) const;
    // The value alone; inline, as every cell read of a reading program asks for it.
    void ValueInto(int row, int column, TBiffVariant& value) const;
    void SetValue(int row, int column, const TBiffCellValue& value) { SetValueX2(row, column, nullptr, value); }
    // With the rich-text runs of a text cell (first characters from 0); none for any other.
    void GetValueX2(int row, int column, TRTFRunList& runs, TBiffCellValue& value) const;
    // Runs given with a non-empty text make it rich text.
    void SetValueX2(int row, int column, const TRTFRunList* runs, const TBiffCellValue& value);
    // The formula text of the cell, empty for a cell that is no formula.
    WideString GetFormula(int row, int column);
    // A formula with a cached value for readers that do not calculate; an empty text clears
    // the cell. Text that does not parse raises and leaves the cell as it was.
    void AssignFormulaX(int row, int column, const WideString& text, const TBiffVariant& value);
    void SetFormula(int row, int column, const WideString& text) { AssignFormulaX(row, column, text, {}); }

    // Rows and columns deleted, or count copies of first..last inserted at dest (copies of
    // the formula cells only, with onlyFormulas); cells, ROW records and formula references
    // follow. The caller has checked that nothing passes the sheet.
    void DeleteRows(int first, int count, const TSheetInfo& sheetInfo);
    void DeleteCols(int first, int count, const TSheetInfo& sheetInfo);
    void InsertAndCopyRows(int first, int last, int dest, int count, const TSheetInfo& sheetInfo, bool onlyFormulas);
    void InsertAndCopyCols(int first, int last, int dest, int count, const TSheetInfo& sheetInfo, bool onlyFormulas);
    // Each ROW record's used columns from its cells.
    void ArrangeCols();
    // The last row (column) at or after position that holds a cell or ROW record; -1 when none.
    Integer LastRowFrom(Integer position) const;
    Integer LastColFrom(Integer position) const;

    // The used rows and columns: the rows that have a ROW record or cells, the columns of
    // their ROW records and cells; an empty sheet gives rows 0..-1 and column 0.
    TBiffCellRange CalcUsedRange() const;
    // Its Bottom, found from the end; and its Right, which looks at the last cell of each
    // row only.
    int UsedBottom() const;
    int UsedRight() const;
    // DIMENSIONS, then ROW records and cells in blocks of 32 rows.
    void SaveToStream(TStream* stream) const;
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const;
    Int64 TotalSize() const;
    Int64 TotalRangeSize(const TBiffCellRange& range) const;
    static constexpr Int64 DimensionsSize = 18;

    TRowRecordList& Rows() { return rows_; }
    const TRowRecordList& Rows() const { return rows_; }
    TCellList& Cells() { return cells_; }
    const TCellList& Cells() const { return cells_; }
    // The cells whose values or formulas were set since the workbook last took them.
    TChangedCells& Changed() { return changed_; }
    // Where loading makes the cell and ROW records it hands to AddCell, AddMultipleCells and
    // AddRow. Records deleted later leave their memory here until the sheet goes.
    TRecordArena& Arena() { return arena_; }

private:
    // AddPlainCell and AddMultipleCells into the row that rowOf gives for a row number.
    template <class RowOf>
    void AddPlainCellTo(Word id, const Byte* body, TSST* sst, RowOf&& rowOf);
    template <class RowOf>
    void AddMultipleCellsTo(Word id, const Byte* body, std::size_t size, RowOf&& rowOf);
    template <class RowOf>
    int AddLoadedFormulaTo(const Byte* body, std::size_t size, RowOf&& rowOf);
    Int64 Walk(TStream* stream, const TBiffCellRange& range) const;
    Word DefaultXF(int row, int column) const;
    // The XF a new record of the cell takes: the existing cell's, else the default.
    Word CellXF(int row, int column, Word defaultXF) const;
    // Puts the record in the cell's place (none: empties it), keeping the row's used columns
    // and trimming empty rows at the end of the sheet.
    void Replace(int row, int column, std::unique_ptr<TCellRecord> made);
    TWorkbookGlobals* globals_;
    TColInfoList* colInfo_;
    // Before the lists: it outlives the records they hold.
    TRecordArena arena_;
    TRowRecordList rows_;
    TCellList cells_;
    TChangedCells changed_;
};

// Merged-cell groups in load order.
class TRangeList : public TBaseList {
public:
    AnsiString ClassName() const override { return "TRangeList"; }
    TRangeEntry* Items(int i) const { return static_cast<TRangeEntry*>(TList::Items(i)); }
    void CopyFrom(const TRangeList& other);
    void SaveToStream(TStream* stream) const;
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const;
    Int64 TotalSize() const;
    Int64 TotalRangeSize(const TBiffCellRange& range) const;
};

class TWorkSheet;

class TSheet : public TBaseSection {
public:
    explicit TSheet(TWorkbookGlobals* globals);
    ~TSheet() override;
    AnsiString ClassName() const override { return "TSheet"; }
    void Clear() override;
    Int64 TotalSize() const override;
    Int64 TotalRangeSize(Integer sheetIndex, const TBiffCellRange& range) const override;
    // A deep copy of a loaded sheet.
    static std::unique_ptr<TSheet> CopyTo(const TSheet* sheet);
    // The worksheet this is, none for any other kind; without a cast, as the file object
    // asks it for every cell read.
    virtual TWorkSheet* AsWorkSheet() { return nullptr; }

    TWindow2Record* Window2() const { return window2_; }
    TSCLRecord* Zoom() const { return scl_; }
    TGutsRecord* Guts() const { return guts_; }
    Integer GetSheetZoom() const;
    void SetSheetZoom(Integer zoom);
    bool GetSelected() const;
    void SetSelected(bool selected);
    TCodeNameRecord* CodeName() const { return codeName_.get(); }
    // Empty without a CODENAME record; setting makes a new one.
    WideString GetCodeName() const;
    void SetCodeName(const WideString& name);

    // Window and print settings. Without its record a setting reads its default and a
    // setter does nothing, except the margins, which add their records.
    bool GetShowGridLines() const;
    void SetShowGridLines(bool show);
    bool GetShowGridHeaders() const;
    void SetShowGridHeaders(bool show);
    bool GetPrintGridLines() const;
    void SetPrintGridLines(bool print);
    WideString GetPageHeader() const;
    void SetPageHeader(const WideString& text);
    WideString GetPageFooter() const;
    void SetPageFooter(const WideString& text);
    // Inches; 1.9 cm left and right, 2.5 cm top and bottom without records. The header and
    // footer margins live in SETUP: 0 and not stored without it.
    TBiffMargins GetMargins() const;
    void SetMargins(const TBiffMargins& margins);
    // SETUP: the scale (100 without it or when its printer fields are not valid; outside
    // 0..65535 raises the index message), pages to fit across and down (1), options (0).
    Integer GetPrintScale() const;
    void SetPrintScale(Integer scale);
    Integer GetPrintNumberOfHorizontalPages() const;
    void SetPrintNumberOfHorizontalPages(Word pages);
    Integer GetPrintNumberOfVerticalPages() const;
    void SetPrintNumberOfVerticalPages(Word pages);
    Integer GetPrintOptions() const;
    void SetPrintOptions(Word options);
    // WSBOOL's fit-to-pages flag.
    bool GetPrintToFit() const;
    void SetPrintToFit(bool fit);

    // Row and column edits of this sheet; sheets without cells keep their records.
    virtual void InsertAndCopyRowsAndCols(Integer firstRow, Integer lastRow, Integer destRow, Integer rowCount,
                                          Integer firstCol, Integer lastCol, Integer destCol, Integer colCount,
                                          const TSheetInfo& sheetInfo, bool onlyFormulas = false) {}
    virtual void DeleteRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                   const TSheetInfo& sheetInfo) {}
    // Rows and columns inserted (deleted) in another sheet: references to it follow.
    virtual void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                          const TSheetInfo& sheetInfo) {}
    // This sheet is a new copy: its references to the source sheet point at itself.
    virtual void ArrangeCopySheet(const TSheetInfo& sheetInfo) {}
    // Names deleted: what names them apart from the cells (conditional formats, charts) takes
    // their new indexes (sheetInfo.RenameName).
    virtual void RenumberNames(const TSheetInfo& sheetInfo) {}
    // Raises what ArrangeInsertRowsAndCols would raise for the sheet's charts (its own or
    // those on it), changing nothing.
    virtual void CheckChartMoves(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                 const TSheetInfo& sheetInfo) {}
    // Points the cached single records at this sheet's own records (after a copy).
    virtual void FixCachePointers() {}

protected:
    virtual TSheet* DoCopyTo() const = 0;
    virtual void AddZoomRecord() = 0;
    // The list that holds the page settings, whose running size follows their changes.
    virtual TBaseRecordList& LooseRecords() = 0;
    void SetPageHeaderFooter(TBaseRecord* record, const WideString& text);
    // Remembers the single records the settings read and change.
    void OfferToCache(TBaseRecord* record);
    void ForgetCache();
    void CopyBase(TSheet& copy) const;
    // Reads one record of the section (from memory when the stream is the reader given); a
    // stream that ends first raises. Cell and ROW records are made in the cell arena when one
    // is given.
    std::unique_ptr<TBaseRecord> NextRecord(TStream* stream, TRecordReader* reader,
                                            TRecordArena* cellArena = nullptr) const;

    TWorkbookGlobals* globals_;
    std::unique_ptr<TCodeNameRecord> codeName_;
    std::vector<Byte> loadedDimensions_;
    TWindow2Record* window2_ = nullptr;
    TSCLRecord* scl_ = nullptr;
    TGutsRecord* guts_ = nullptr;
    TBaseRecord* header_ = nullptr;
    TBaseRecord* footer_ = nullptr;
    TBaseRecord* printGridLines_ = nullptr;
    TBaseRecord* margins_[4] = {};
    TBaseRecord* setup_ = nullptr;
    TBaseRecord* wsBool_ = nullptr;
};

// A chart sheet or a sheet of another kind: its records in order, written back as read.
class TRecordSheet : public TSheet {
public:
    using TSheet::TSheet;
    AnsiString ClassName() const override { return "TRecordSheet"; }
    void Clear() override;
    Int64 TotalSize() const override;
    Int64 TotalRangeSize(Integer sheetIndex, const TBiffCellRange& range) const override;
    void LoadFromStream(TStream* stream, std::unique_ptr<TBOFRecord> bof, TSST* sst) override;
    void SaveToStream(TStream* stream) override;
    void SaveRangeToStream(TStream* stream, Integer, const TBiffCellRange&) override { SaveToStream(stream); }
    TChartRecordList& Records() { return records_; }
    void FixCachePointers() override;

protected:
    TBaseRecordList& LooseRecords() override { return records_; }
    void CopyRecords(TRecordSheet& copy) const;
    TChartRecordList records_;
};

class TDreChart : public TRecordSheet {
public:
    using TRecordSheet::TRecordSheet;
    AnsiString ClassName() const override { return "TDreChart"; }
    // The series links follow the cells they name; the chart has no cells of its own, so
    // its own row and column edits do nothing.
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) override {
        records_.ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
    }
    void ArrangeCopySheet(const TSheetInfo& sheetInfo) override { records_.ArrangeCopySheet(sheetInfo); }
    void RenumberNames(const TSheetInfo& sheetInfo) override { records_.RenumberNames(sheetInfo); }
    // A chart copied with the cells it stands on: its links move by the offsets.
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
        records_.ArrangeCopyRowsAndCols(rowOffset, colOffset);
    }
    void CheckChartMoves(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                         const TSheetInfo& sheetInfo) override {
        records_.CheckArrange(rowPos, rowCount, colPos, colCount, sheetInfo);
    }

protected:
    TSheet* DoCopyTo() const override;
    void AddZoomRecord() override;
};

// Charts, owned, each told of rows and columns inserted or deleted and saved in order.
class TChartList : public TBaseList {
public:
    AnsiString ClassName() const override { return "TChartList"; }
    TDreChart* Items(int i) const { return static_cast<TDreChart*>(TList::Items(i)); }
    int Add(TDreChart* chart) { return TList::Add(chart); }
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) {
        for (int i = 0; i < Count(); ++i) Items(i)->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
    }
    void SaveToStream(TStream* stream) {
        for (int i = 0; i < Count(); ++i) Items(i)->SaveToStream(stream);
    }
};

class TDreUnsupportedSheet : public TRecordSheet {
public:
    using TRecordSheet::TRecordSheet;
    AnsiString ClassName() const override { return "TDreUnsupportedSheet"; }

protected:
    TSheet* DoCopyTo() const override;
    void AddZoomRecord() override {}
};

class TWorkSheet : public TSheet {
public:
    TWorkSheet* AsWorkSheet() override { return this; }
    // Engine-wide factor from a DEFCOLWIDTH width in characters to 1/256 character units.
    static constexpr Integer DefColWidthAdapt = 293;

    explicit TWorkSheet(TWorkbookGlobals* globals);
    // A new empty worksheet made from the program's empty-sheet template.
    TWorkSheet(TWorkbookGlobals* globals, TSST* sst);
    ~TWorkSheet() override;
    // Empties the sheet and loads the template again.
    void ClearValues(TSST* sst);
    AnsiString ClassName() const override { return "TWorkSheet"; }
    void Clear() override;
    Int64 TotalSize() const override;
    Int64 TotalRangeSize(Integer sheetIndex, const TBiffCellRange& range) const override;
    void LoadFromStream(TStream* stream, std::unique_ptr<TBOFRecord> bof, TSST* sst) override;
    void SaveToStream(TStream* stream) override;
    void SaveRangeToStream(TStream* stream, Integer sheetIndex, const TBiffCellRange& range) override;

    // Anything that an insertion would push past row 65535 or column 255 refuses the whole
    // edit with ErrTooManyEntries before anything moves.
    void InsertAndCopyRowsAndCols(Integer firstRow, Integer lastRow, Integer destRow, Integer rowCount,
                                  Integer firstCol, Integer lastCol, Integer destCol, Integer colCount,
                                  const TSheetInfo& sheetInfo, bool onlyFormulas = false) override;
    void DeleteRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                           const TSheetInfo& sheetInfo) override;
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) override;
    void ArrangeCopySheet(const TSheetInfo& sheetInfo) override;
    // The conditional formats and the charts embedded in the sheet's drawing.
    void RenumberNames(const TSheetInfo& sheetInfo) override;
    // The charts embedded in the sheet's drawing.
    void CheckChartMoves(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                         const TSheetInfo& sheetInfo) override;
    void FixCachePointers() override;

    TCells& Cells() { return cells_; }
    const TCells& Cells() const { return cells_; }
    TColInfoList& ColInfo() { return colInfo_; }
    TRangeList& Ranges() { return ranges_; }
    THPageBreakList& HPageBreaks() { return hBreaks_; }
    TVPageBreakList& VPageBreaks() { return vBreaks_; }
    TBaseRecordList& LeadingRecords() { return leading_; }
    TBaseRecordList& TrailingRecords() { return trailing_; }
    Integer DefRowHeight() const { return defRowHeight_; }
    Integer DefColWidth() const { return defColWidth_; }
    // Pictures, comment boxes and other shapes; row and column changes move them through it.
    TDrawing& Drawing() { return drawing_; }
    TNoteList& Notes() { return notes_; }
    THLinkList& HyperLinks() { return hlinks_; }

    // Settings; rows outside 0..65535 raise ErrInvalidRow, columns outside 0..255 ErrInvalidCol.
    Integer GetColWidth(Integer column) const;
    void SetColWidth(Integer column, Word width);
    bool GetColHidden(Integer column) const;
    void SetColHidden(Integer column, bool hidden);
    Integer GetRowHeight(Integer row) const;
    void SetRowHeight(Integer row, Word height);
    bool GetRowHidden(Integer row) const;
    void SetRowHidden(Integer row, bool hidden);
    // The XF of the column's settings (made when missing) or of the ROW record (made when
    // missing, marked formatted); every existing cell of the column or row takes it too.
    void SetColFormat(Integer column, Word xf);
    void SetRowFormat(Integer row, Word xf);
    void MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol);
    void UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol);
    bool CellMergedBounds(Integer row, Integer col, TBiffCellRange& range) const;
    // The merged ranges of every merged-cell group in range-list order; an index outside
    // them gives the all-zero range.
    int CellMergedListCount() const;
    TBiffCellRange CellMergedList(int index) const;
    // Page breaks above the row (left of the column).
    void InsertHPageBreak(Integer row) { hBreaks_.AddBreak(row); }
    void DeleteHPageBreak(Integer row) { hBreaks_.DeleteBreak(row); }
    bool HasHPageBreak(Integer row) const { return hBreaks_.HasPageBreak(row); }
    void InsertVPageBreak(Integer col) { vBreaks_.AddBreak(col); }
    void DeleteVPageBreak(Integer col) { vBreaks_.DeleteBreak(col); }
    bool HasVPageBreak(Integer col) const { return vBreaks_.HasPageBreak(col); }
    // Outline levels (0..7): setting one makes sure of a GUTS record, marked to have its
    // depths recomputed on the next save, and adds the column settings or ROW record.
    Integer GetColOutlineLevel(Integer column) const;
    void SetColOulineLevel(Integer column, Integer level);
    Integer GetRowOutlineLevel(Integer row) const;
    void SetRowOulineLevel(Integer row, Integer level);

protected:
    TSheet* DoCopyTo() const override;
    void AddZoomRecord() override;
    TBaseRecordList& LooseRecords() override { return leading_; }

private:
    void EnsureGuts();
    TColInfo& ColumnSettings(Integer column);
    // A new entry with the settings a column without a COLINFO entry has.
    TColInfo* NewUnsetColumn(Integer column) const;
    // Writes (with a stream) or counts the section.
    Int64 Walk(TStream* stream, const TBiffCellRange* range);
    void LoadTemplate(TSST* sst);
    void CheckRoom(Integer position, Int64 count, bool columns) const;
    void LoadEmbedded(TStream* stream, std::unique_ptr<TBaseRecord> bof, TBaseRecordList& target) const;
    using TKeptFormula = TCells::TKeptFormula;
    // Reads the records from the position on while each is a cell, a run of cells or a ROW
    // record with nothing attached after it, the bulk of a sheet, straight into the cells, and
    // gives the id of the last one read; 0, reading nothing, when the first is any other
    // record. A formula kept as loaded tells where it went.
    Word LoadCellRecords(TRecordReader& reader, TSST* sst, TKeptFormula& formula);

    TBaseRecordList leading_;
    // Records kept between the cells and the window settings (drawings, notes), in order.
    TBaseRecordList middle_;
    TBaseRecordList trailing_;
    THPageBreakList hBreaks_;
    TVPageBreakList vBreaks_;
    TColInfoList colInfo_;
    TCells cells_;
    TRangeList ranges_;
    TDrawing drawing_;
    TNoteList notes_;
    THLinkList hlinks_;
    Integer defRowHeight_ = 255;
    Integer defColWidth_ = DefColWidthAdapt * 10;
};

// A row outside 0..65535 raises ErrInvalidRow, a column outside 0..255 ErrInvalidCol. Inline:
// every cell read checks both.
[[noreturn]] void RefuseRow(Integer row);
[[noreturn]] void RefuseColumn(Integer column);
inline void CheckRow(Integer row) {
    if (row < 0 || row > 65535) [[unlikely]]
        RefuseRow(row);
}
inline void CheckColumn(Integer column) {
    if (column < 0 || column > 255) [[unlikely]]
        RefuseColumn(column);
}

inline void TCells::ValueInto(int row, int column, TBiffVariant& value) const {
    CheckRow(row);
    CheckColumn(column);
    int i;
    if (const TCellRecordList* list = cells_.Locate(row, column, i)) list->ValueInto(i, value);
    else value = TBiffVariant{};
}
