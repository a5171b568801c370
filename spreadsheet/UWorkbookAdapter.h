#pragma once
// The spreadsheet file interface: what the grid import and export and the delimited-text
// reader ask of an open workbook. Sheets, rows and columns are numbered from 1; the active
// sheet is the one every sheet operation works on. A sheet that is no worksheet answers the
// neutral values its implementation names and changes nothing.
#include <functional>

#include "platform/classes/Classes.h"
#include "spreadsheet/UDreMessages.h"

// Asked for the target of each format a save writes (0 the workbook, 1 comma-separated, 2
// semicolon-separated, 3 tab-separated text).
using TOnGetFileNameEvent = std::function<void(TObject* Sender, Integer FileFormat, AnsiString& FileName)>;
using TOnGetOutStreamEvent = std::function<void(TObject* Sender, Integer FileFormat, TStream*& OutStream)>;

// The operations stand in the order of the interface's slots.
class TWorkbookFile : public TObject {
public:
    AnsiString ClassName() const override { return "TWorkbookFile"; }

    virtual TBiffVariant GetCellValue(Integer row, Integer col) = 0;
    virtual void SetCellValue(Integer row, Integer col, const TBiffVariant& value) = 0;
    virtual TBiffCellValue GetCellValueX(Integer row, Integer col) = 0;
    virtual void SetCellValueX(Integer row, Integer col, const TBiffCellValue& value) = 0;
    virtual WideString GetCellFormula(Integer row, Integer col) = 0;
    virtual void SetCellFormula(Integer row, Integer col, const WideString& formula) = 0;
    // A row's comments in column order, counted from 0.
    virtual Integer GetCommentsCount(Integer row) = 0;
    virtual WideString GetCommentText(Integer row, Integer index) = 0;
    virtual Integer GetCommentColumn(Integer row, Integer index) = 0;
    // Pictures: a row above 0 selects among the pictures anchored in that row (as BeginSheet
    // found them), in drawing order; a row of 0 or below takes the index as the sheet's
    // drawing index from 0. A sheet that is no worksheet has no pictures: counts 0, an empty
    // name, no bytes, and the changes do nothing.
    virtual WideString GetPictureName(Integer row, Integer index) = 0;
    virtual Integer GetPicturesCount(Integer row) = 0;

    // ---- Named ranges (counted from 1; rows, columns and sheets from 1) ----
    virtual Integer GetExcelNameCount() = 0;
    virtual WideString GetRangeName(Integer index) = 0;
    virtual Integer GetRangeR1(Integer index) = 0;
    virtual Integer GetRangeR2(Integer index) = 0;
    virtual Integer GetRangeC1(Integer index) = 0;
    virtual Integer GetRangeC2(Integer index) = 0;
    virtual void SetRangeR1(Integer index, Integer value) = 0;
    virtual void SetRangeR2(Integer index, Integer value) = 0;
    virtual void SetRangeC1(Integer index, Integer value) = 0;
    virtual void SetRangeC2(Integer index, Integer value) = 0;
    virtual Integer GetRangeSheet(Integer index) = 0;

    // ---- Sheets ----
    virtual Integer GetActiveSheet() = 0;
    virtual void SetActiveSheet(Integer sheet) = 0;
    virtual WideString GetActiveSheetName() = 0;
    virtual void SetActiveSheetName(const WideString& name) = 0;
    virtual TBiffSheetVisible GetActiveSheetVisible() = 0;
    virtual void SetActiveSheetVisible(TBiffSheetVisible visible) = 0;

    // ---- Rows and columns ----
    virtual Integer GetColumnWidth(Integer col) = 0;
    virtual Integer GetRowHeight(Integer row) = 0;
    virtual void SetColumnWidth(Integer col, Integer width) = 0;
    virtual void SetRowHeight(Integer row, Integer height) = 0;
    virtual bool GetRowHidden(Integer row) = 0;
    virtual bool GetColumnHidden(Integer col) = 0;
    virtual void SetRowHidden(Integer row, bool hidden) = 0;
    virtual void SetColumnHidden(Integer col, bool hidden) = 0;
    virtual Integer GetDefaultColWidth() = 0;
    virtual Integer GetDefaultRowHeight() = 0;
    virtual bool GetAutoRowHeight(Integer row) = 0;
    virtual void SetAutoRowHeight(Integer row, bool autoHeight) = 0;
    virtual Integer GetColumnFormat(Integer col) = 0;
    virtual Integer GetRowFormat(Integer row) = 0;
    virtual void SetColumnFormat(Integer col, Integer xf) = 0;
    virtual void SetRowFormat(Integer row, Integer xf) = 0;

    // ---- Formats, palette, fonts ----
    virtual Integer GetCellFormat(Integer row, Integer col) = 0;
    virtual void SetCellFormat(Integer row, Integer col, Integer xf) = 0;
    virtual LongWord GetColorPalette(Byte index) = 0;
    virtual void SetColorPalette(Byte index, LongWord colour) = 0;
    virtual TDreFont GetFontList(Integer index) = 0;
    virtual void SetFontList(Integer index, const TDreFont& font) = 0;
    virtual TDreFormat GetFormatList(Integer index) = 0;
    virtual void SetFormatList(Integer index, const TDreFormat& format) = 0;

    // ---- Page setup ----
    virtual WideString GetPageFooter() = 0;
    virtual WideString GetPageHeader() = 0;
    virtual void SetPageFooter(const WideString& text) = 0;
    virtual void SetPageHeader(const WideString& text) = 0;
    virtual bool GetShowGridLines() = 0;
    virtual void SetShowGridLines(bool show) = 0;
    virtual bool GetShowGridHeaders() = 0;
    virtual void SetShowGridHeaders(bool show) = 0;
    virtual bool GetPrintGridLines() = 0;
    virtual void SetPrintGridLines(bool print) = 0;
    virtual Integer GetSheetZoom() = 0;
    virtual void SetSheetZoom(Integer zoom) = 0;
    virtual TBiffMargins GetMargins() = 0;
    virtual void SetMargins(const TBiffMargins& margins) = 0;
    virtual Word GetPrintNumberOfHorizontalPages() = 0;
    virtual Word GetPrintNumberOfVerticalPages() = 0;
    virtual Integer GetPrintScale() = 0;
    virtual Byte GetPrintOptions() = 0;
    virtual bool GetPrintToFit() = 0;
    virtual void SetPrintNumberOfHorizontalPages(Word pages) = 0;
    virtual void SetPrintNumberOfVerticalPages(Word pages) = 0;
    virtual void SetPrintScale(Integer scale) = 0;
    virtual void SetPrintOptions(Byte options) = 0;
    virtual void SetPrintToFit(bool fit) = 0;

    // ---- Merged cells ----
    virtual TBiffCellRange GetCellMergedBounds(Integer row, Integer col) = 0;
    // By index from 0 over all merged ranges of the sheet.
    virtual TBiffCellRange GetCellMergedList(Integer index) = 0;

    // ---- File and sheets ----
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void OpenFile(const AnsiString& fileName) = 0;
    virtual void NewFile(Byte sheetCount) = 0;
    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void CloseFile() = 0;
    // count copies of sheet copyFrom (new empty worksheets when copyFrom < 1) before sheet
    // insertBefore.
    virtual void InsertAndCopySheets(Integer copyFrom, Integer insertBefore, Byte count) = 0;
    // Empties the active worksheet and selects it again.
    virtual void ClearSheet() = 0;
    virtual void DeleteSheet(Integer count) = 0;
    virtual Integer SheetCount() = 0;
    virtual void SelectSheet(Integer sheet) = 0;

    // ---- Marked rows and page breaks ----
    // From the last row up: a row whose first cell reads as the mark is deleted, or emptied
    // with a page break above it.
    virtual void DeleteMarkedRows(const WideString& mark) = 0;
    virtual void MakePageBreaks(const WideString& mark) = 0;
    virtual void InsertHPageBreak(Integer row) = 0;
    virtual void InsertVPageBreak(Integer col) = 0;
    virtual void DeleteHPageBreak(Integer row) = 0;
    virtual void DeleteVPageBreak(Integer col) = 0;
    virtual bool HasHPageBreak(Integer row) = 0;
    virtual bool HasVPageBreak(Integer col) = 0;
    virtual void RefreshPivotTables() = 0;
    virtual void RefreshChartRanges(const WideString& name) = 0;
    // Writes each format the file object saves into the stream, else into the stream or
    // file the events give, else into the file; a file the name event names must not exist.
    virtual void Save(bool AutoClose, const AnsiString& fileName, const TOnGetFileNameEvent& onGetFileName,
                      const TOnGetOutStreamEvent& onGetOutStream, TStream* stream) = 0;
    // count copies of rows firstRow..lastRow inserted at destRow.
    virtual void InsertAndCopyRows(Integer firstRow, Integer lastRow, Integer destRow, Integer count,
                                   bool onlyFormulas) = 0;
    virtual void DeleteRows(Integer row, Integer count) = 0;
    virtual void BeginSheet() = 0;
    virtual void EndSheet() = 0;
    virtual bool CanOptimizeRead() = 0;

    // ---- Pictures ----
    // New bytes for the picture (empty bytes clear it); with properties it is placed anew too.
    virtual void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type) = 0;
    virtual void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type,
                               const TImageProperties& props, TDreAnchorType anchorType) = 0;
    // The properties (cells counted from 1) and the anchor type become the picture's anchor.
    virtual void AssignPictureProperties(Integer row, Integer index, const TImageProperties& props,
                                         TDreAnchorType anchorType) = 0;
    // The picture's bytes into the stream (when one is given), its type and its anchor with
    // cells counted from 1.
    virtual void GetPicture(Integer row, Integer index, TStream* stream, TBiffImgTypes& type,
                            TClientAnchor& anchor) = 0;
    // By drawing index from 0: removes the picture, or leaves it showing an empty bitmap.
    virtual void DeleteImage(Integer index) = 0;
    virtual void ClearImage(Integer index) = 0;
    // Cells of the properties counted from 1.
    virtual void AddImage(const std::vector<Byte>& data, TBiffImgTypes type, const TImageProperties& props,
                          TDreAnchorType anchorType) = 0;

    // ---- Comments ----
    // Replaces the text of the row's index-th comment; an empty text deletes it.
    virtual void AssignComment(Integer row, Integer index, const WideString& text) = 0;
    // Replaces the cell's comment text, deletes the comment for an empty text, or adds a
    // comment box placed by the properties (cells counted from 1).
    virtual void SetCellComment(Integer row, Integer col, const WideString& text, const TImageProperties& props) = 0;
    virtual WideString GetCellComment(Integer row, Integer col) = 0;

    // ---- Cells relative to the bounds (columns as offsets from the bounds' first) ----
    virtual Integer CellCount(Integer row) = 0;
    virtual TBiffVariant GetCellData(Integer row, Integer offset) = 0;
    virtual TBiffCellValue GetCellDataX(Integer row, Integer offset) = 0;
    virtual void GetCellDataX2(Integer row, Integer offset, TBiffCellValue& value, TRTFRunList& runs) = 0;
    virtual void AssignCellData(Integer row, Integer offset, const TBiffVariant& value) = 0;
    virtual void AssignCellDataX(Integer row, Integer offset, const TBiffCellValue& value) = 0;
    virtual void AssignCellDataX2(Integer row, Integer offset, const TBiffCellValue& value,
                                  const TRTFRunList& runs) = 0;
    // Rich text: the runs' first characters counted from 1.
    virtual void GetCellValueX2(Integer row, Integer col, TBiffCellValue& value, TRTFRunList& runs) = 0;
    virtual void AssignCellValueX2(Integer row, Integer col, const TBiffCellValue& value,
                                   const TRTFRunList& runs) = 0;
    // Text typed into a cell: a number, a Boolean, a date or time (with a date-time format),
    // else the text itself.
    virtual void SetCellString(Integer row, Integer col, const WideString& text, const WideString& dateFormat,
                               const WideString& timeFormat) = 0;
    virtual void SetCellString(Integer row, Integer col, const WideString& text, PDreFormat format,
                               const WideString& dateFormat, const WideString& timeFormat) = 0;
    virtual Integer MaxRow() = 0;
    virtual Integer MaxCol() = 0;
    virtual bool IsEmptyRow(Integer row) = 0;
    // Whether the workbook counts its dates from 1904-01-01: a number read as a date is then
    // that many days (Dates1904Shift) later than in the 1900 system, and a date written is
    // stored that much lower.
    virtual bool Dates1904() { return false; }
    virtual void SetCellFormulaX(Integer row, Integer col, const WideString& formula, const TBiffVariant& value) = 0;
    // The cells of a row by position from 1.
    virtual Integer ColByIndex(Integer row, Integer index) = 0;
    virtual Integer ColIndexCount(Integer row) = 0;
    virtual Integer ColIndex(Integer row, Integer col) = 0;
    // The columns of the named range become the bounds.
    virtual void SetBounds(Integer rangeIndex) = 0;
    virtual Integer GetFirstColumn() = 0;
    virtual void PrepareBlockData(Integer row1, Integer col1, Integer row2, Integer col2) = 0;
    virtual void AssignBlockData(Integer row, Integer offset, const TBiffVariant& value) = 0;
    virtual void PasteBlockData() = 0;
    virtual bool IsWorksheet(Integer sheet) = 0;
    virtual Integer FontListCount() = 0;
    virtual Integer FormatListCount() = 0;
    virtual Integer AddFormat(const TDreFormat& format) = 0;
    virtual Integer AddFont(const TDreFont& font) = 0;
    virtual void MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) = 0;
    virtual void UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) = 0;
    virtual Integer CellMergedListCount() = 0;

    // ---- Clipboard ----
    virtual void CopyToClipboard() = 0;
    virtual void CopyToClipboard(const TBiffCellRange& range) = 0;
    virtual void PasteFromClipboard(Integer row, Integer col) = 0;
    virtual void ParseComments() = 0;

    // ---- Hyperlinks (counted from 1; ranges with cells from 1) ----
    virtual Integer HyperLinkCount() = 0;
    virtual THyperLink GetHyperLink(Integer index) = 0;
    virtual void SetHyperLink(Integer index, const THyperLink& link) = 0;
    virtual TBiffCellRange GetHyperLinkCellRange(Integer index) = 0;
    virtual void SetHyperLinkCellRange(Integer index, const TBiffCellRange& range) = 0;
    virtual Integer AddHyperLink(const TBiffCellRange& range, const THyperLink& link) = 0;
    virtual void DeleteHyperLink(Integer index) = 0;

    // ---- Outline ----
    virtual Integer GetRowOutlineLevel(Integer row) = 0;
    virtual void SetRowOutlineLevel(Integer firstRow, Integer lastRow, Integer level) = 0;
    virtual Integer GetColOutlineLevel(Integer col) = 0;
    virtual void SetColOutlineLevel(Integer firstCol, Integer lastCol, Integer level) = 0;
};

// A component that hands out file objects, owned by the caller.
class TWorkbookAdapter : public TComponent {
public:
    using TComponent::TComponent;
    AnsiString ClassName() const override { return "TWorkbookAdapter"; }
    virtual TWorkbookFile* GetWorkbook() = 0;
};
