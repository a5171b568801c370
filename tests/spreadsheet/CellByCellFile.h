/*
 * Presents a spreadsheet engine's workbook object under another C++ type, so that importing code
 * can be driven through the abstract interface alone. The adapter at the end builds one wrapper
 * per request and passes itself on to the engine object inside. From then on a call enters the
 * wrapper, goes to the method of the same name and parameters on that inner object, and the result
 * comes straight back. The wrapper holds no workbook state of its own, so the selected sheet, open
 * file and pending edits exist once, and any order of calls the engine needs applies here
 * unchanged.
 */
#pragma once
// A workbook file object that is not the engine's own, over one that is: every call goes to
// the engine's object, but the grid import cannot tell, so it reads such a file cell by cell
// through the interface alone. Imports through both must give the same grid.
#include "spreadsheet/BiffAdapter.h"

// Derives from the interface and contains a TBiffFile instead of inheriting from it, so a
// dynamic_cast from this object to TBiffFile fails. Deriving from TBiffFile would shorten the
// class but make that cast succeed and defeat its purpose. A new pure virtual method in
// TWorkbookFile stops the adapter below from compiling until it is forwarded here; a new virtual
// method with a body would compile and quietly run the base version instead of the engine's, so it
// needs a forward too.
class TCellByCellFile : public TWorkbookFile {
public:
    // The adapter goes straight to the inner file and is neither checked nor stored here. The
    // constructor is explicit so that an adapter pointer does not turn into a workbook by implicit
    // conversion.
    explicit TCellByCellFile(TBiffAdapter* adapter) : inner_(adapter) {}
    // The one method answered here instead of by inner_. Forwarding it would report the engine
    // object's class name and hide which kind of file the caller holds.
    AnsiString ClassName() const override { return "TCellByCellFile"; }

    // Row and column numbers pass through without any shift, here and in the methods below. Adding
    // an offset in one forward would make it address a different cell than its neighbours do.
    TBiffVariant GetCellValue(Integer row, Integer col) override { return inner_.GetCellValue(row, col); }
    void SetCellValue(Integer row, Integer col, const TBiffVariant& value) override {
        inner_.SetCellValue(row, col, value);
    }
    // The X form has its own forward and is not built on GetCellValue, because it carries a
    // TBiffCellValue where the plain form carries a TBiffVariant. Routing one through the other
    // would put a conversion between the engine and the caller.
    TBiffCellValue GetCellValueX(Integer row, Integer col) override { return inner_.GetCellValueX(row, col); }
    void SetCellValueX(Integer row, Integer col, const TBiffCellValue& value) override {
        inner_.SetCellValueX(row, col, value);
    }
    WideString GetCellFormula(Integer row, Integer col) override { return inner_.GetCellFormula(row, col); }
    void SetCellFormula(Integer row, Integer col, const WideString& formula) override {
        inner_.SetCellFormula(row, col, formula);
    }
    // Comments are addressed by row and an index, not by row and column; GetCommentColumn gives
    // the column for such a pair. Compare GetCellComment further down, which takes the column
    // itself.
    Integer GetCommentsCount(Integer row) override { return inner_.GetCommentsCount(row); }
    WideString GetCommentText(Integer row, Integer index) override { return inner_.GetCommentText(row, index); }
    Integer GetCommentColumn(Integer row, Integer index) override { return inner_.GetCommentColumn(row, index); }
    WideString GetPictureName(Integer row, Integer index) override { return inner_.GetPictureName(row, index); }
    Integer GetPicturesCount(Integer row) override { return inner_.GetPicturesCount(row); }
    Integer GetExcelNameCount() override { return inner_.GetExcelNameCount(); }
    WideString GetRangeName(Integer index) override { return inner_.GetRangeName(index); }
    Integer GetRangeR1(Integer index) override { return inner_.GetRangeR1(index); }
    Integer GetRangeR2(Integer index) override { return inner_.GetRangeR2(index); }
    Integer GetRangeC1(Integer index) override { return inner_.GetRangeC1(index); }
    Integer GetRangeC2(Integer index) override { return inner_.GetRangeC2(index); }
    // The four edges of a range are set by separate calls and nothing here groups them, so a
    // caller moving a range passes through intermediate states with some edges old and some new.
    void SetRangeR1(Integer index, Integer value) override { inner_.SetRangeR1(index, value); }
    void SetRangeR2(Integer index, Integer value) override { inner_.SetRangeR2(index, value); }
    void SetRangeC1(Integer index, Integer value) override { inner_.SetRangeC1(index, value); }
    void SetRangeC2(Integer index, Integer value) override { inner_.SetRangeC2(index, value); }
    Integer GetRangeSheet(Integer index) override { return inner_.GetRangeSheet(index); }
    // The active sheet is asked of inner_ each time and not remembered here. A cached copy could
    // go stale after SelectSheet, DeleteSheet or InsertAndCopySheets, which also go directly to
    // inner_.
    Integer GetActiveSheet() override { return inner_.GetActiveSheet(); }
    void SetActiveSheet(Integer sheet) override { inner_.SetActiveSheet(sheet); }
    WideString GetActiveSheetName() override { return inner_.GetActiveSheetName(); }
    void SetActiveSheetName(const WideString& name) override { inner_.SetActiveSheetName(name); }
    TBiffSheetVisible GetActiveSheetVisible() override { return inner_.GetActiveSheetVisible(); }
    void SetActiveSheetVisible(TBiffSheetVisible visible) override { inner_.SetActiveSheetVisible(visible); }
    Integer GetColumnWidth(Integer col) override { return inner_.GetColumnWidth(col); }
    Integer GetRowHeight(Integer row) override { return inner_.GetRowHeight(row); }
    void SetColumnWidth(Integer col, Integer width) override { inner_.SetColumnWidth(col, width); }
    void SetRowHeight(Integer row, Integer height) override { inner_.SetRowHeight(row, height); }
    bool GetRowHidden(Integer row) override { return inner_.GetRowHidden(row); }
    bool GetColumnHidden(Integer col) override { return inner_.GetColumnHidden(col); }
    void SetRowHidden(Integer row, bool hidden) override { inner_.SetRowHidden(row, hidden); }
    void SetColumnHidden(Integer col, bool hidden) override { inner_.SetColumnHidden(col, hidden); }
    Integer GetDefaultColWidth() override { return inner_.GetDefaultColWidth(); }
    Integer GetDefaultRowHeight() override { return inner_.GetDefaultRowHeight(); }
    bool GetAutoRowHeight(Integer row) override { return inner_.GetAutoRowHeight(row); }
    void SetAutoRowHeight(Integer row, bool autoHeight) override { inner_.SetAutoRowHeight(row, autoHeight); }
    Integer GetColumnFormat(Integer col) override { return inner_.GetColumnFormat(col); }
    Integer GetRowFormat(Integer row) override { return inner_.GetRowFormat(row); }
    void SetColumnFormat(Integer col, Integer xf) override { inner_.SetColumnFormat(col, xf); }
    void SetRowFormat(Integer row, Integer xf) override { inner_.SetRowFormat(row, xf); }
    Integer GetCellFormat(Integer row, Integer col) override { return inner_.GetCellFormat(row, col); }
    void SetCellFormat(Integer row, Integer col, Integer xf) override { inner_.SetCellFormat(row, col, xf); }
    // The index is a Byte, so a larger number is cut down before this method runs: 256 arrives as
    // 0 and 257 as 1. A caller with an Integer index has to check its range first.
    LongWord GetColorPalette(Byte index) override { return inner_.GetColorPalette(index); }
    void SetColorPalette(Byte index, LongWord colour) override { inner_.SetColorPalette(index, colour); }
    // The font comes back by value, not as a reference into the workbook. To alter one, take the
    // returned font, change it and hand it to SetFontList with the same index; formats work
    // likewise through GetFormatList and SetFormatList.
    TDreFont GetFontList(Integer index) override { return inner_.GetFontList(index); }
    void SetFontList(Integer index, const TDreFont& font) override { inner_.SetFontList(index, font); }
    TDreFormat GetFormatList(Integer index) override { return inner_.GetFormatList(index); }
    void SetFormatList(Integer index, const TDreFormat& format) override { inner_.SetFormatList(index, format); }
    WideString GetPageFooter() override { return inner_.GetPageFooter(); }
    WideString GetPageHeader() override { return inner_.GetPageHeader(); }
    void SetPageFooter(const WideString& text) override { inner_.SetPageFooter(text); }
    void SetPageHeader(const WideString& text) override { inner_.SetPageHeader(text); }
    bool GetShowGridLines() override { return inner_.GetShowGridLines(); }
    void SetShowGridLines(bool show) override { inner_.SetShowGridLines(show); }
    bool GetShowGridHeaders() override { return inner_.GetShowGridHeaders(); }
    void SetShowGridHeaders(bool show) override { inner_.SetShowGridHeaders(show); }
    bool GetPrintGridLines() override { return inner_.GetPrintGridLines(); }
    void SetPrintGridLines(bool print) override { inner_.SetPrintGridLines(print); }
    Integer GetSheetZoom() override { return inner_.GetSheetZoom(); }
    void SetSheetZoom(Integer zoom) override { inner_.SetSheetZoom(zoom); }
    // Margins travel as one structure in both directions, so changing a single margin means
    // reading them all, editing that one and writing the whole structure back.
    TBiffMargins GetMargins() override { return inner_.GetMargins(); }
    void SetMargins(const TBiffMargins& margins) override { inner_.SetMargins(margins); }
    Word GetPrintNumberOfHorizontalPages() override { return inner_.GetPrintNumberOfHorizontalPages(); }
    Word GetPrintNumberOfVerticalPages() override { return inner_.GetPrintNumberOfVerticalPages(); }
    Integer GetPrintScale() override { return inner_.GetPrintScale(); }
    Byte GetPrintOptions() override { return inner_.GetPrintOptions(); }
    bool GetPrintToFit() override { return inner_.GetPrintToFit(); }
    // Page counts are Words: an Integer of 65536 reaches this method as 0, and 65537 as 1.
    void SetPrintNumberOfHorizontalPages(Word pages) override { inner_.SetPrintNumberOfHorizontalPages(pages); }
    void SetPrintNumberOfVerticalPages(Word pages) override { inner_.SetPrintNumberOfVerticalPages(pages); }
    void SetPrintScale(Integer scale) override { inner_.SetPrintScale(scale); }
    void SetPrintOptions(Byte options) override { inner_.SetPrintOptions(options); }
    void SetPrintToFit(bool fit) override { inner_.SetPrintToFit(fit); }
    // Looks up a merged range by cell, while GetCellMergedList below takes a position in the list
    // whose length CellMergedListCount gives. Both take plain Integers, so the compiler does not
    // catch a mix-up.
    TBiffCellRange GetCellMergedBounds(Integer row, Integer col) override {
        return inner_.GetCellMergedBounds(row, col);
    }
    TBiffCellRange GetCellMergedList(Integer index) override { return inner_.GetCellMergedList(index); }
    // No connected or open flag is kept here, and the class declares no destructor. What happens
    // to a file still open when the wrapper is destroyed is therefore decided by TBiffFile's own
    // destructor.
    void Connect() override { inner_.Connect(); }
    void Disconnect() override { inner_.Disconnect(); }
    void OpenFile(const AnsiString& fileName) override { inner_.OpenFile(fileName); }
    // The sheet count is a Byte, so 257 would be received as 1. The count of InsertAndCopySheets
    // narrows in the same way.
    void NewFile(Byte sheetCount) override { inner_.NewFile(sheetCount); }
    // The stream pointer is only handed on; the wrapper neither rewinds, keeps nor frees it.
    void LoadFromStream(TStream* stream) override { inner_.LoadFromStream(stream); }
    void CloseFile() override { inner_.CloseFile(); }
    void InsertAndCopySheets(Integer copyFrom, Integer insertBefore, Byte count) override {
        inner_.InsertAndCopySheets(copyFrom, insertBefore, count);
    }
    void ClearSheet() override { inner_.ClearSheet(); }
    void DeleteSheet(Integer count) override { inner_.DeleteSheet(count); }
    Integer SheetCount() override { return inner_.SheetCount(); }
    void SelectSheet(Integer sheet) override { inner_.SelectSheet(sheet); }
    void DeleteMarkedRows(const WideString& mark) override { inner_.DeleteMarkedRows(mark); }
    void MakePageBreaks(const WideString& mark) override { inner_.MakePageBreaks(mark); }
    void InsertHPageBreak(Integer row) override { inner_.InsertHPageBreak(row); }
    void InsertVPageBreak(Integer col) override { inner_.InsertVPageBreak(col); }
    void DeleteHPageBreak(Integer row) override { inner_.DeleteHPageBreak(row); }
    void DeleteVPageBreak(Integer col) override { inner_.DeleteVPageBreak(col); }
    bool HasHPageBreak(Integer row) override { return inner_.HasHPageBreak(row); }
    bool HasVPageBreak(Integer col) override { return inner_.HasVPageBreak(col); }
    void RefreshPivotTables() override { inner_.RefreshPivotTables(); }
    void RefreshChartRanges(const WideString& name) override { inner_.RefreshChartRanges(name); }
    // Both event handlers are passed by reference to the engine, which deals with them directly,
    // so the wrapper takes no part in choosing the file name or output stream. AutoClose needs no
    // follow-up here because there is no local state to reset.
    void Save(bool AutoClose, const AnsiString& fileName, const TOnGetFileNameEvent& onGetFileName,
              const TOnGetOutStreamEvent& onGetOutStream, TStream* stream) override {
        inner_.Save(AutoClose, fileName, onGetFileName, onGetOutStream, stream);
    }
    // Four Integers in a row have the same type, so swapping two of them still compiles. The order
    // is first source row, last source row, destination, number of copies.
    void InsertAndCopyRows(Integer firstRow, Integer lastRow, Integer destRow, Integer count,
                           bool onlyFormulas) override {
        inner_.InsertAndCopyRows(firstRow, lastRow, destRow, count, onlyFormulas);
    }
    void DeleteRows(Integer row, Integer count) override { inner_.DeleteRows(row, count); }
    // BeginSheet and EndSheet must both be forwarded: dropping either would leave the engine with
    // one half of the pair.
    void BeginSheet() override { inner_.BeginSheet(); }
    void EndSheet() override { inner_.EndSheet(); }
    // Forwarded, not answered with a fixed false, so the wrapper gives the same answer as the
    // engine's own file. What sets the two apart for an importer is the object's type, not this
    // flag.
    bool CanOptimizeRead() override { return inner_.CanOptimizeRead(); }
    // Goes to the engine's own short overload and does not call the long one with properties made
    // up here, so whatever placement the engine applies in this case is kept.
    void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type) override {
        inner_.AssignPicture(row, index, data, type);
    }
    void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data,
                       TBiffImgTypes type, const TImageProperties& props, TDreAnchorType anchorType) override {
        inner_.AssignPicture(row, index, data, type, props, anchorType);
    }
    void AssignPictureProperties(Integer row, Integer index, const TImageProperties& props,
                                 TDreAnchorType anchorType) override {
        inner_.AssignPictureProperties(row, index, props, anchorType);
    }
    // The picture type and anchor are output parameters. The caller's variables are passed by
    // reference right through, so the engine writes into them without a copy in between.
    void GetPicture(Integer row, Integer index, TStream* stream, TBiffImgTypes& type, TClientAnchor& anchor) override {
        inner_.GetPicture(row, index, stream, type, anchor);
    }
    // Images are addressed here by index alone, whereas AssignPicture and GetPicture take a row
    // and an index. The forwards do not translate between the two schemes.
    void DeleteImage(Integer index) override { inner_.DeleteImage(index); }
    void ClearImage(Integer index) override { inner_.ClearImage(index); }
    void AddImage(const std::vector<Byte>& data, TBiffImgTypes type, const TImageProperties& props,
                  TDreAnchorType anchorType) override {
        inner_.AddImage(data, type, props, anchorType);
    }
    void AssignComment(Integer row, Integer index, const WideString& text) override {
        inner_.AssignComment(row, index, text);
    }
    void SetCellComment(Integer row, Integer col, const WideString& text, const TImageProperties& props) override {
        inner_.SetCellComment(row, col, text, props);
    }
    WideString GetCellComment(Integer row, Integer col) override { return inner_.GetCellComment(row, col); }
    // The cell data methods take an offset where the cell value methods take a column. It is
    // passed on as given, so a caller must not assume that the two numbers are interchangeable.
    Integer CellCount(Integer row) override { return inner_.CellCount(row); }
    TBiffVariant GetCellData(Integer row, Integer offset) override { return inner_.GetCellData(row, offset); }
    TBiffCellValue GetCellDataX(Integer row, Integer offset) override { return inner_.GetCellDataX(row, offset); }
    // The value and its formatting runs are returned together through references. Using
    // GetCellDataX instead would lose the runs, since its result has no place for them.
    void GetCellDataX2(Integer row, Integer offset, TBiffCellValue& value, TRTFRunList& runs) override {
        inner_.GetCellDataX2(row, offset, value, runs);
    }
    void AssignCellData(Integer row, Integer offset, const TBiffVariant& value) override {
        inner_.AssignCellData(row, offset, value);
    }
    void AssignCellDataX(Integer row, Integer offset, const TBiffCellValue& value) override {
        inner_.AssignCellDataX(row, offset, value);
    }
    void AssignCellDataX2(Integer row, Integer offset, const TBiffCellValue& value, const TRTFRunList& runs) override {
        inner_.AssignCellDataX2(row, offset, value, runs);
    }
    void GetCellValueX2(Integer row, Integer col, TBiffCellValue& value, TRTFRunList& runs) override {
        inner_.GetCellValueX2(row, col, value, runs);
    }
    void AssignCellValueX2(Integer row, Integer col, const TBiffCellValue& value, const TRTFRunList& runs) override {
        inner_.AssignCellValueX2(row, col, value, runs);
    }
    void SetCellString(Integer row, Integer col, const WideString& text,
                       const WideString& dateFormat, const WideString& timeFormat) override {
        inner_.SetCellString(row, col, text, dateFormat, timeFormat);
    }
    // Differs from the overload above by the format pointer in fourth place: five arguments select
    // the other, six select this one. The pointer is not tested here, so a null reaches the engine
    // as null.
    void SetCellString(Integer row, Integer col, const WideString& text, PDreFormat format,
                       const WideString& dateFormat, const WideString& timeFormat) override {
        inner_.SetCellString(row, col, text, format, dateFormat, timeFormat);
    }
    Integer MaxRow() override { return inner_.MaxRow(); }
    Integer MaxCol() override { return inner_.MaxCol(); }
    bool IsEmptyRow(Integer row) override { return inner_.IsEmptyRow(row); }
    bool Dates1904() override { return inner_.Dates1904(); }
    // Hands over the formula together with a value. Falling back on SetCellFormula would drop the
    // value without any error.
    void SetCellFormulaX(Integer row, Integer col, const WideString& formula, const TBiffVariant& value) override {
        inner_.SetCellFormulaX(row, col, formula, value);
    }
    // ColByIndex takes an index and ColIndex takes a column, so they run in opposite directions.
    // Their signatures are identical, and exchanging the two forwards would compile.
    Integer ColByIndex(Integer row, Integer index) override { return inner_.ColByIndex(row, index); }
    Integer ColIndexCount(Integer row) override { return inner_.ColIndexCount(row); }
    Integer ColIndex(Integer row, Integer col) override { return inner_.ColIndex(row, col); }
    void SetBounds(Integer rangeIndex) override { inner_.SetBounds(rangeIndex); }
    Integer GetFirstColumn() override { return inner_.GetFirstColumn(); }
    // Block writing is spread over three methods: prepare, assign and paste. The wrapper has no
    // buffer, so whatever is carried from one call to the next is held by inner_, and the calls
    // have to be made on the same file object.
    void PrepareBlockData(Integer row1, Integer col1, Integer row2, Integer col2) override {
        inner_.PrepareBlockData(row1, col1, row2, col2);
    }
    void AssignBlockData(Integer row, Integer offset, const TBiffVariant& value) override {
        inner_.AssignBlockData(row, offset, value);
    }
    void PasteBlockData() override { inner_.PasteBlockData(); }
    bool IsWorksheet(Integer sheet) override { return inner_.IsWorksheet(sheet); }
    Integer FontListCount() override { return inner_.FontListCount(); }
    Integer FormatListCount() override { return inner_.FormatListCount(); }
    // The returned number is passed back untouched. It belongs to the engine's list, and since the
    // other methods do not renumber either, it can be used through this wrapper as it is.
    Integer AddFormat(const TDreFormat& format) override { return inner_.AddFormat(format); }
    Integer AddFont(const TDreFont& font) override { return inner_.AddFont(font); }
    // The corners come as row, column, row, column, unlike SetRowOutlineLevel, which takes first
    // and last together. All are Integers, so a wrong order goes unnoticed by the compiler.
    void MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) override {
        inner_.MergeCells(firstRow, firstCol, lastRow, lastCol);
    }
    void UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) override {
        inner_.UnMergeCells(firstRow, firstCol, lastRow, lastCol);
    }
    Integer CellMergedListCount() override { return inner_.CellMergedListCount(); }
    void CopyToClipboard() override { inner_.CopyToClipboard(); }
    void CopyToClipboard(const TBiffCellRange& range) override { inner_.CopyToClipboard(range); }
    void PasteFromClipboard(Integer row, Integer col) override { inner_.PasteFromClipboard(row, col); }
    void ParseComments() override { inner_.ParseComments(); }
    Integer HyperLinkCount() override { return inner_.HyperLinkCount(); }
    // A link and its cell range are read and written separately under one index. AddHyperLink
    // takes both at once, the range first.
    THyperLink GetHyperLink(Integer index) override { return inner_.GetHyperLink(index); }
    void SetHyperLink(Integer index, const THyperLink& link) override { inner_.SetHyperLink(index, link); }
    TBiffCellRange GetHyperLinkCellRange(Integer index) override { return inner_.GetHyperLinkCellRange(index); }
    void SetHyperLinkCellRange(Integer index, const TBiffCellRange& range) override {
        inner_.SetHyperLinkCellRange(index, range);
    }
    Integer AddHyperLink(const TBiffCellRange& range, const THyperLink& link) override {
        return inner_.AddHyperLink(range, link);
    }
    void DeleteHyperLink(Integer index) override { inner_.DeleteHyperLink(index); }
    Integer GetRowOutlineLevel(Integer row) override { return inner_.GetRowOutlineLevel(row); }
    // The setter covers a span of rows while GetRowOutlineLevel reads a single row; the column
    // pair below is shaped alike.
    void SetRowOutlineLevel(Integer firstRow, Integer lastRow, Integer level) override {
        inner_.SetRowOutlineLevel(firstRow, lastRow, level);
    }
    Integer GetColOutlineLevel(Integer col) override { return inner_.GetColOutlineLevel(col); }
    void SetColOutlineLevel(Integer firstCol, Integer lastCol, Integer level) override {
        inner_.SetColOutlineLevel(firstCol, lastCol, level);
    }

private:
    // Held by value, so it is created and destroyed with the wrapper and cannot be null or shared
    // between two wrappers. When the engine calls one of its own virtual methods, the call stays
    // inside this object and does not come back through the wrapper.
    TBiffFile inner_;
};

// Hands out such file objects over the adapter's template store.
class TCellByCellAdapter : public TBiffAdapter {
public:
    using TBiffAdapter::TBiffAdapter;
    // Each call creates a separate file object with its own inner_, built over this same adapter.
    // The adapter keeps no pointer to it here, so releasing it falls to whoever receives it.
    TWorkbookFile* GetWorkbook() override { return new TCellByCellFile(this); }
};
