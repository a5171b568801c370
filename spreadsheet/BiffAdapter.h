#pragma once
// The workbook file object: the spreadsheet file interface over the engine's own workbook
// model, turning the interface's 1-based sheets, rows and columns into the model's 0-based
// ones; and the adapter component that hands such objects out.
#include <memory>
#include <vector>

#include "spreadsheet/BiffBaseTemplateStore.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UWorkbookAdapter.h"

class TBiffAdapter;

class TBiffFile : public TWorkbookFile {
public:
    explicit TBiffFile(TBiffAdapter* adapter = nullptr);
    ~TBiffFile() override;
    AnsiString ClassName() const override { return "TBiffFile"; }

    void Connect() override;
    void Disconnect() override;
    // Finds the file through the path search (".xls" when the name has no extension); a
    // name found nowhere raises "Can't find the file".
    void OpenFile(const AnsiString& fileName) override;
    // A compound document held in the stream.
    void LoadFromStream(TStream* stream) override;
    // A workbook of "Sheet1" and sheetCount - 1 further empty worksheets, from the built-in
    // template.
    void NewFile(Byte sheetCount) override;
    void CloseFile() override {}
    // A compound document on the file, or on the stream when one is given: the streams read
    // with the workbook, then the workbook itself.
    void SaveAsXls(const AnsiString& fileName, TStream* stream);

    Integer SheetCount() override;
    Integer GetActiveSheet() override { return activeSheet_; }
    // Only stores the number; the sheet operations check it.
    void SetActiveSheet(Integer sheet) override { activeSheet_ = sheet; }
    WideString GetActiveSheetName() override;
    void SetActiveSheetName(const WideString& name) override;
    void SelectSheet(Integer sheet) override;
    bool IsWorksheet(Integer sheet) override;
    void DeleteSheet(Integer count) override;
    Integer GetSheetZoom() override;
    void SetSheetZoom(Integer zoom) override;
    void ParseComments() override {}

    Integer MaxRow() override;
    Integer MaxCol() override;
    bool IsEmptyRow(Integer row) override;

    TBiffVariant GetCellValue(Integer row, Integer col) override { return GetCellValueX(row, col).Value; }
    void SetCellValue(Integer row, Integer col, const TBiffVariant& value) override;
    TBiffCellValue GetCellValueX(Integer row, Integer col) override;
    void SetCellValueX(Integer row, Integer col, const TBiffCellValue& value) override;
    // Formula cells are read for their cached result until the formula layer prints them:
    // the text is empty for every cell, and setting a formula raises "Not implemented".
    WideString GetCellFormula(Integer row, Integer col) override;
    void SetCellFormula(Integer row, Integer col, const WideString& formula) override;
    // Thousands separators are dropped only where they stand at every fourth place of the
    // integer part; a date or time keeps the format (or the cell's present one) with the
    // date and time patterns as its number format.
    void SetCellString(Integer row, Integer col, const WideString& text, const WideString& dateFormat,
                       const WideString& timeFormat) override;
    void SetCellString(Integer row, Integer col, const WideString& text, PDreFormat format,
                       const WideString& dateFormat, const WideString& timeFormat) override;
    // With a format, the value takes the XF of that format (found or added).
    void SetCellValueAndFmt(Integer row, Integer col, const TBiffVariant& value, PDreFormat format);

    Integer GetCellFormat(Integer row, Integer col) override { return GetCellValueX(row, col).XF; }
    void SetCellFormat(Integer row, Integer col, Integer xf) override;
    Integer GetRowFormat(Integer row) override;
    Integer GetColumnFormat(Integer col) override;
    Integer FormatListCount() override;
    // An index outside the list reads XF 0.
    TDreFormat GetFormatList(Integer index) override;
    Integer AddFormat(const TDreFormat& format) override;
    // Entries 1..56 (the index taken modulo 128); any other index is black.
    LongWord GetColorPalette(Byte index) override;

    Integer GetColumnWidth(Integer col) override;
    void SetColumnWidth(Integer col, Integer width) override;
    Integer GetRowHeight(Integer row) override;
    void SetRowHeight(Integer row, Integer height) override;
    Integer GetDefaultColWidth() override;
    Integer GetDefaultRowHeight() override;
    Integer GetRowOutlineLevel(Integer row) override;

    TBiffCellRange GetCellMergedBounds(Integer row, Integer col) override;
    void MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) override;

    // Copies the used cells of the first sheet of the workbook (a compound document) in the
    // stream so that its top-left cell lands at (row, col) of the active worksheet; each
    // cell's format is found among this workbook's or added.
    void PasteFromStream(Integer row, Integer col, TStream* stream);
    // The range (columns 1..MaxCol, rows 1..MaxRow without one) onto the clipboard as a
    // "Biff8" workbook and as tab-separated text; an invalid range puts nothing there.
    // These three use the clipboard service and are linked with the grid import.
    void CopyToClipboard();
    void CopyToClipboard(const TBiffCellRange& range);
    // "Biff8" data when the clipboard holds some, else its text as tab-separated text.
    void PasteFromClipboard(Integer row, Integer col);

    TWorkbook* GetTWorkbook() const { return workbook_.get(); }

private:
    void Open(const AnsiString& fileName, TStream* stream);
    TWorkbook& Workbook() const;
    // The active sheet's model; a number outside 1..SheetCount raises the "ActiveSheet"
    // index message.
    TSheet& ActiveSheet() const;
    // The active sheet when it is a worksheet, else none.
    TWorkSheet* ActiveWorkSheet() const;

    TBiffAdapter* adapter_;
    Integer activeSheet_ = 1;
    std::unique_ptr<TWorkbook> workbook_;
    TBiffStorageList* otherStreams_ = nullptr;
    std::unique_ptr<TBiffStorageList> ownStreams_;
};

// ---- Dates and delimited text ----

// Reads the text as a date, a time or both with the locale's parser; the patterns (the
// locale's short date and time formats when empty) make the format text. Whole numbers
// between dots ("1.5") are no times; a text with neither a date nor a time part fails.
bool DreTryStrToDateTime(const WideString& text, TDateTime& value, WideString& format, bool& hasDate, bool& hasTime,
                         const WideString& dateFormat, const WideString& timeFormat);

enum XLSColumnImportTypes { xct_general, xct_text, xct_skip };

// Reads code-page text from the stream's position into the active sheet, its first field at
// (firstRow, firstCol). Fields may be quoted ("" inside is one quote, and the delimiter, CR
// and LF are ordinary there); lines end with LF; other CRs are ignored. An empty field
// writes nothing. columnTypes[c - firstCol] says how a column is stored (general beyond it).
void LoadFromTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter, Integer firstRow, Integer firstCol,
                       const std::vector<XLSColumnImportTypes>& columnTypes);
// Writes the cells of the range as displayed, quoted where they hold the delimiter, a quote
// or a line break; CR LF after each row.
void SaveRangeAsTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter, const TBiffCellRange& range);
// Columns 1..MaxCol and rows 1..MaxRow of the active sheet.
void SaveAsTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter);

class TBiffAdapter : public TWorkbookAdapter {
public:
    using TWorkbookAdapter::TWorkbookAdapter;
    AnsiString ClassName() const override { return "TBiffAdapter"; }
    TWorkbookFile* GetWorkbook() override { return new TBiffFile(this); }
    TBiffBaseTemplateStore* TemplateStore() const { return templateStore_; }
    void SetTemplateStore(TBiffBaseTemplateStore* store);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TBiffBaseTemplateStore* templateStore_ = nullptr;
};
