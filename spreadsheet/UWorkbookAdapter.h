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

class TWorkbookFile : public TObject {
public:
    AnsiString ClassName() const override { return "TWorkbookFile"; }

    // ---- File ----
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void OpenFile(const AnsiString& fileName) = 0;
    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void NewFile(Byte sheetCount) = 0;
    virtual void CloseFile() = 0;
    // Writes each format the file object saves into the stream, else into the stream or
    // file the events give, else into the file; a file the name event names must not exist.
    virtual void Save(bool AutoClose, const AnsiString& fileName, const TOnGetFileNameEvent& onGetFileName,
                      const TOnGetOutStreamEvent& onGetOutStream, TStream* stream) = 0;

    // ---- Sheets ----
    virtual Integer SheetCount() = 0;
    virtual Integer GetActiveSheet() = 0;
    virtual void SetActiveSheet(Integer sheet) = 0;
    virtual WideString GetActiveSheetName() = 0;
    virtual void SetActiveSheetName(const WideString& name) = 0;
    virtual void SelectSheet(Integer sheet) = 0;
    virtual bool IsWorksheet(Integer sheet) = 0;
    virtual void DeleteSheet(Integer count) = 0;
    // count copies of sheet copyFrom (new empty worksheets when copyFrom < 1) before sheet
    // insertBefore.
    virtual void InsertAndCopySheets(Integer copyFrom, Integer insertBefore, Byte count) = 0;
    // Empties the active worksheet and selects it again.
    virtual void ClearSheet() = 0;
    virtual Integer GetSheetZoom() = 0;
    virtual void SetSheetZoom(Integer zoom) = 0;
    virtual void ParseComments() = 0;

    // ---- Extent ----
    virtual Integer MaxRow() = 0;
    virtual Integer MaxCol() = 0;
    virtual bool IsEmptyRow(Integer row) = 0;

    // ---- Cells ----
    virtual TBiffVariant GetCellValue(Integer row, Integer col) = 0;
    virtual void SetCellValue(Integer row, Integer col, const TBiffVariant& value) = 0;
    virtual TBiffCellValue GetCellValueX(Integer row, Integer col) = 0;
    virtual void SetCellValueX(Integer row, Integer col, const TBiffCellValue& value) = 0;
    virtual WideString GetCellFormula(Integer row, Integer col) = 0;
    virtual void SetCellFormula(Integer row, Integer col, const WideString& formula) = 0;
    virtual void SetCellFormulaX(Integer row, Integer col, const WideString& formula, const TBiffVariant& value) = 0;
    // Text typed into a cell: a number, a Boolean, a date or time (with a date-time format),
    // else the text itself.
    virtual void SetCellString(Integer row, Integer col, const WideString& text, const WideString& dateFormat,
                               const WideString& timeFormat) = 0;
    virtual void SetCellString(Integer row, Integer col, const WideString& text, PDreFormat format,
                               const WideString& dateFormat, const WideString& timeFormat) = 0;

    // ---- Formats ----
    virtual Integer GetCellFormat(Integer row, Integer col) = 0;
    virtual void SetCellFormat(Integer row, Integer col, Integer xf) = 0;
    virtual Integer GetRowFormat(Integer row) = 0;
    virtual Integer GetColumnFormat(Integer col) = 0;
    virtual Integer FormatListCount() = 0;
    virtual TDreFormat GetFormatList(Integer index) = 0;
    virtual Integer AddFormat(const TDreFormat& format) = 0;
    virtual LongWord GetColorPalette(Byte index) = 0;

    // ---- Rows and columns ----
    virtual Integer GetColumnWidth(Integer col) = 0;
    virtual void SetColumnWidth(Integer col, Integer width) = 0;
    virtual Integer GetRowHeight(Integer row) = 0;
    virtual void SetRowHeight(Integer row, Integer height) = 0;
    virtual Integer GetDefaultColWidth() = 0;
    virtual Integer GetDefaultRowHeight() = 0;
    virtual Integer GetRowOutlineLevel(Integer row) = 0;
    virtual void SetRowOutlineLevel(Integer firstRow, Integer lastRow, Integer level) = 0;

    // ---- Merged cells ----
    virtual TBiffCellRange GetCellMergedBounds(Integer row, Integer col) = 0;
    virtual void MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) = 0;

    // ---- Pictures ----
    // A row above 0 selects among the pictures anchored in that row (as BeginSheet found
    // them), in drawing order; a row of 0 or below takes the index as the sheet's drawing
    // index from 0. A sheet that is no worksheet has no pictures: counts 0, an empty name,
    // no bytes, and the changes do nothing.
    virtual void BeginSheet() = 0;
    virtual void EndSheet() = 0;
    virtual Integer GetPicturesCount(Integer row) = 0;
    virtual WideString GetPictureName(Integer row, Integer index) = 0;
    // The picture's bytes into the stream (when one is given), its type and its anchor with
    // cells counted from 1.
    virtual void GetPicture(Integer row, Integer index, TStream* stream, TBiffImgTypes& type,
                            TClientAnchor& anchor) = 0;
    // New bytes for the picture (empty bytes clear it); with properties it is placed anew too.
    virtual void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type) = 0;
    virtual void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type,
                               const TImageProperties& props, TDreAnchorType anchorType) = 0;
    // The properties (cells counted from 1) and the anchor type become the picture's anchor.
    virtual void AssignPictureProperties(Integer row, Integer index, const TImageProperties& props,
                                         TDreAnchorType anchorType) = 0;
    // Cells of the properties counted from 1.
    virtual void AddImage(const std::vector<Byte>& data, TBiffImgTypes type, const TImageProperties& props,
                          TDreAnchorType anchorType) = 0;
    // By drawing index from 0: removes the picture, or leaves it showing an empty bitmap.
    virtual void DeleteImage(Integer index) = 0;
    virtual void ClearImage(Integer index) = 0;

    // ---- Comments ----
    // A row's comments in column order, counted from 0.
    virtual Integer GetCommentsCount(Integer row) = 0;
    virtual WideString GetCommentText(Integer row, Integer index) = 0;
    virtual Integer GetCommentColumn(Integer row, Integer index) = 0;
    virtual WideString GetCellComment(Integer row, Integer col) = 0;
    // Replaces the cell's comment text, deletes the comment for an empty text, or adds a
    // comment box placed by the properties (cells counted from 1).
    virtual void SetCellComment(Integer row, Integer col, const WideString& text, const TImageProperties& props) = 0;
};

// A component that hands out file objects, owned by the caller.
class TWorkbookAdapter : public TComponent {
public:
    using TComponent::TComponent;
    AnsiString ClassName() const override { return "TWorkbookAdapter"; }
    virtual TWorkbookFile* GetWorkbook() = 0;
};
