#pragma once
// The workbook file object: the spreadsheet file interface over the engine's own workbook
// model, turning the interface's 1-based sheets, rows and columns into the model's 0-based
// ones; and the adapter component that hands such objects out.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "spreadsheet/BiffBaseTemplateStore.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UDreRowComments.h"
#include "spreadsheet/UWorkbookAdapter.h"

class TBiffAdapter;

// The clipboard as the file object sees it. The engine links no toolkit, so a process that
// only reads workbooks loads none: the program's side (DarAvodOffice::Initialize) installs
// one over the platform's clipboard service.
class IBiffClipboard {
public:
    virtual ~IBiffClipboard() = default;
    virtual bool HasFormat(const AnsiString& name) = 0;
    virtual bool HasText() = 0;
    virtual std::vector<Byte> GetData(const AnsiString& name) = 0;
    virtual AnsiString GetText() = 0;
    // Replaces what the clipboard holds; an empty name is the text format.
    virtual void SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) = 0;
};

// The clipboard in force (nullptr: none); the setter returns the one before.
IBiffClipboard* BiffClipboard();
IBiffClipboard* SetBiffClipboard(IBiffClipboard* clipboard);

// One row of the active worksheet read with its columns rising (TBiffFile::ReadRow): the row
// is looked up once, and each cell asked then costs a step along it. It reads what the file
// object's calls for the row and its cells read, and holds while the sheet is unchanged.
class TBiffRowReader {
public:
    // IsEmptyRow, GetRowHeight and GetRowFormat of the row.
    bool Empty() const { return empty_; }
    Integer Height() const { return height_; }
    Integer Format() const { return format_; }
    // Moves to the cell of the column (1-based, not before the one asked last); false for an
    // empty cell. A column outside 1..256 raises as a cell read does.
    bool Seek(Integer col) {
        CheckColumn(col - 1);
        if (!cells_) return found_ = false;
        return found_ = walk_ ? cells_->WalkTo(col - 1, at_) : cells_->Find(col - 1, at_);
    }
    // The cell moved to, as GetCellValueInto reads it.
    void CellInto(TBiffCellValue& value) const {
        if (found_) cells_->GetValue(at_, value);
        else value = TBiffCellValue{};
    }
    // The cell's XF as CellInto reads it.
    Integer CellXF() const { return found_ ? cells_->XFAt(at_) : -1; }
    // For a text of the shared strings kept as loaded, its code page text straight from the
    // table (what cp949::FromWideInto makes of the cell's value); false for any other cell,
    // with text untouched.
    bool SharedTextAnsiInto(AnsiString& text) const { return found_ && cells_->SharedTextAnsiInto(at_, text); }
    // The same in two steps: the entry of such a text (false for any other cell), then the
    // entry's code page text; an entry stands for one text all through the workbook.
    bool SharedTextEntry(Cardinal& entry) const { return found_ && cells_->SharedTextEntry(at_, entry); }
    void EntryAnsiInto(Cardinal entry, AnsiString& text) const { cells_->EntryAnsiInto(entry, text); }

private:
    friend class TBiffFile;
    TCellRecordList* cells_ = nullptr;
    // The row is in column order with no column twice: its cells are walked, else found.
    bool walk_ = false;
    bool found_ = false;
    bool empty_ = true;
    int at_ = 0;
    Integer height_ = 0, format_ = 0;
};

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
    // The active sheet as delimited text onto the stream, or else into a new file.
    void SaveAsTextDelimited(const AnsiString& fileName, TStream* stream, char delimiter);
    // The workbook, and the text formats the adapter's SaveFormat names (only the workbook
    // without an adapter), in the order of their numbers.
    void Save(bool AutoClose, const AnsiString& fileName, const TOnGetFileNameEvent& onGetFileName,
              const TOnGetOutStreamEvent& onGetOutStream, TStream* stream) override;

    Integer SheetCount() override;
    Integer GetActiveSheet() override { return activeSheet_; }
    // Only stores the number; the sheet operations check it.
    void SetActiveSheet(Integer sheet) override { activeSheet_ = sheet; }
    WideString GetActiveSheetName() override;
    void SetActiveSheetName(const WideString& name) override;
    void SelectSheet(Integer sheet) override;
    bool IsWorksheet(Integer sheet) override;
    void DeleteSheet(Integer count) override;
    void InsertAndCopySheets(Integer copyFrom, Integer insertBefore, Byte count) override;
    void ClearSheet() override;
    Integer GetSheetZoom() override;
    void SetSheetZoom(Integer zoom) override;
    void ParseComments() override {}

    Integer MaxRow() override;
    Integer MaxCol() override;
    // Both, from one walk of the sheet's rows.
    void Extent(Integer& maxRow, Integer& maxCol);
    bool IsEmptyRow(Integer row) override;
    bool Dates1904() override;

    // Straight into the value returned, without the cell's format: a program reading every
    // cell calls this once a cell.
    TBiffVariant GetCellValue(Integer row, Integer col) override {
        TBiffVariant value;
        if (TWorkSheet* ws = ActiveWorkSheet()) ws->Cells().ValueInto(row - 1, col - 1, value);
        return value;
    }
    void SetCellValue(Integer row, Integer col, const TBiffVariant& value) override;
    TBiffCellValue GetCellValueX(Integer row, Integer col) override;
    // The same into value, whose text keeps its room from the cell before: a loop over many
    // cells then makes no text of its own for each.
    void GetCellValueInto(Integer row, Integer col, TBiffCellValue& value);
    // The row (1-based; one outside the sheet raises as a cell read does) for reading it
    // with columns rising; reader is reset to it.
    void ReadRow(Integer row, TBiffRowReader& reader);
    void SetCellValueX(Integer row, Integer col, const TBiffCellValue& value) override;
    // The formula text with its "=", empty for any other cell or sheet kind. Setting parses
    // the text first: text that does not parse raises and leaves the cell as it was.
    WideString GetCellFormula(Integer row, Integer col) override;
    void SetCellFormula(Integer row, Integer col, const WideString& formula) override;
    // With a cached value for readers that do not calculate.
    void SetCellFormulaX(Integer row, Integer col, const WideString& formula, const TBiffVariant& value) override;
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
    // The cell keeps its record and kind (a formula stays a formula); an empty cell becomes blank.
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
    // Each row of the range, none when the last is before the first; the level is held in 0..7.
    void SetRowOutlineLevel(Integer firstRow, Integer lastRow, Integer level) override;

    TBiffCellRange GetCellMergedBounds(Integer row, Integer col) override;
    void MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) override;

    // Rebuilds the pictures by row of the active sheet.
    void BeginSheet() override { ParsePictures(); }
    void EndSheet() override {}
    void ParsePictures();
    Integer GetPicturesCount(Integer row) override;
    // An index outside the row's (or the sheet's) pictures raises the "ImageIndex" index
    // message with the range 0..count - 1. The pictures by row follow a deletion; pictures
    // added or moved since BeginSheet are found in their new rows only after the next one.
    WideString GetPictureName(Integer row, Integer index) override;
    void GetPicture(Integer row, Integer index, TStream* stream, TBiffImgTypes& type, TClientAnchor& anchor) override;
    void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type) override;
    // The properties are checked before anything changes.
    void AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type,
                       const TImageProperties& props, TDreAnchorType anchorType) override;
    void AssignPictureProperties(Integer row, Integer index, const TImageProperties& props,
                                 TDreAnchorType anchorType) override;
    void AddImage(const std::vector<Byte>& data, TBiffImgTypes type, const TImageProperties& props,
                  TDreAnchorType anchorType) override;
    // An index outside 0..count - 1 raises the "ImageIndex" index message with the range
    // 0..count.
    void DeleteImage(Integer index) override;
    void ClearImage(Integer index) override;

    // An index outside the row's comments reads as empty text and column 1.
    Integer GetCommentsCount(Integer row) override;
    WideString GetCommentText(Integer row, Integer index) override;
    Integer GetCommentColumn(Integer row, Integer index) override;
    WideString GetCellComment(Integer row, Integer col) override;
    void SetCellComment(Integer row, Integer col, const WideString& text, const TImageProperties& props) override;

    // Copies the used cells of the first sheet of the workbook (a compound document) in the
    // stream so that its top-left cell lands at (row, col) of the active worksheet; each
    // cell's format is found among this workbook's or added.
    void PasteFromStream(Integer row, Integer col, TStream* stream);
    // The range (columns 1..MaxCol, rows 1..MaxRow without one) onto the clipboard as a
    // "Biff8" workbook and as tab-separated text; an invalid range puts nothing there.
    // These go through the installed clipboard (SetBiffClipboard); without one the copy is
    // dropped and a paste finds nothing.
    void CopyToClipboard() override;
    void CopyToClipboard(const TBiffCellRange& range) override;
    // "Biff8" data when the clipboard holds some, else its text as tab-separated text.
    void PasteFromClipboard(Integer row, Integer col) override;
    // The clipboard's "Biff8" workbook, or its text as tab-separated text.
    void PasteFromBiff8(Integer row, Integer col);
    void PasteFromText(Integer row, Integer col);

    // ---- Named ranges: counted from 1; an index outside raises the "RangeIndex" message.
    // A range reads 0 for a name whose formula is no 3-D reference or area.
    Integer GetExcelNameCount() override;
    WideString GetRangeName(Integer index) override;
    Integer GetRangeR1(Integer index) override;
    Integer GetRangeR2(Integer index) override;
    Integer GetRangeC1(Integer index) override;
    Integer GetRangeC2(Integer index) override;
    void SetRangeR1(Integer index, Integer value) override;
    void SetRangeR2(Integer index, Integer value) override;
    void SetRangeC1(Integer index, Integer value) override;
    void SetRangeC2(Integer index, Integer value) override;
    // The sheet of the name's 3-D reference; 0 when it has none.
    Integer GetRangeSheet(Integer index) override;

    TBiffSheetVisible GetActiveSheetVisible() override;
    void SetActiveSheetVisible(TBiffSheetVisible visible) override;

    // Rows and columns of a worksheet; neutral values: not hidden (a column outside 1..256
    // too), automatic height.
    bool GetRowHidden(Integer row) override;
    bool GetColumnHidden(Integer col) override;
    void SetRowHidden(Integer row, bool hidden) override;
    void SetColumnHidden(Integer col, bool hidden) override;
    bool GetAutoRowHeight(Integer row) override;
    void SetAutoRowHeight(Integer row, bool autoHeight) override;
    void SetColumnFormat(Integer col, Integer xf) override;
    void SetRowFormat(Integer row, Integer xf) override;
    Integer GetColOutlineLevel(Integer col) override;
    void SetColOutlineLevel(Integer firstCol, Integer lastCol, Integer level) override;

    void SetColorPalette(Byte index, LongWord colour) override;
    // Font indexes skip 4 as XFs count them: 4 reads font 0 and is not set; above 4 the
    // record before; an index outside reads font 0.
    Integer FontListCount() override;
    TDreFont GetFontList(Integer index) override;
    void SetFontList(Integer index, const TDreFont& font) override;
    Integer AddFont(const TDreFont& font) override;
    // An index outside the list replaces XF 0.
    void SetFormatList(Integer index, const TDreFormat& format) override;

    // Page setup: header, footer, margins and zoom read any sheet kind; the rest read neutral
    // values on a sheet that is no worksheet (options 0, scale 100, no fitting, 1 page, grid
    // lines shown and printed, headers shown). Setters act on worksheets only.
    WideString GetPageFooter() override;
    WideString GetPageHeader() override;
    void SetPageFooter(const WideString& text) override;
    void SetPageHeader(const WideString& text) override;
    bool GetShowGridLines() override;
    void SetShowGridLines(bool show) override;
    bool GetShowGridHeaders() override;
    void SetShowGridHeaders(bool show) override;
    bool GetPrintGridLines() override;
    void SetPrintGridLines(bool print) override;
    TBiffMargins GetMargins() override;
    void SetMargins(const TBiffMargins& margins) override;
    Word GetPrintNumberOfHorizontalPages() override;
    Word GetPrintNumberOfVerticalPages() override;
    Integer GetPrintScale() override;
    Byte GetPrintOptions() override;
    bool GetPrintToFit() override;
    void SetPrintNumberOfHorizontalPages(Word pages) override;
    void SetPrintNumberOfVerticalPages(Word pages) override;
    void SetPrintScale(Integer scale) override;
    void SetPrintOptions(Byte options) override;
    void SetPrintToFit(bool fit) override;

    // By index from 0; an index outside gives 1,1,1,1.
    TBiffCellRange GetCellMergedList(Integer index) override;
    Integer CellMergedListCount() override;
    // Removes the merge of exactly these corners.
    void UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) override;

    // A failure on one row is passed over.
    void DeleteMarkedRows(const WideString& mark) override;
    void MakePageBreaks(const WideString& mark) override;
    void InsertHPageBreak(Integer row) override;
    void InsertVPageBreak(Integer col) override;
    void DeleteHPageBreak(Integer row) override;
    void DeleteVPageBreak(Integer col) override;
    bool HasHPageBreak(Integer row) override;
    bool HasVPageBreak(Integer col) override;
    void RefreshPivotTables() override {}
    void RefreshChartRanges(const WideString&) override {}
    // Bad arguments raise "Ivalid arguments to call InsertAndCopyRows" before anything moves.
    void InsertAndCopyRows(Integer firstRow, Integer lastRow, Integer destRow, Integer count,
                           bool onlyFormulas) override;
    void DeleteRows(Integer row, Integer count) override;
    bool CanOptimizeRead() override { return true; }

    // An index outside the row's comments changes nothing.
    void AssignComment(Integer row, Integer index, const WideString& text) override;

    // Columns relative to the bounds, rows from 1; the runs keep first characters from 0.
    Integer CellCount(Integer row) override;
    TBiffVariant GetCellData(Integer row, Integer offset) override { return GetCellDataX(row, offset).Value; }
    TBiffCellValue GetCellDataX(Integer row, Integer offset) override;
    void GetCellDataX2(Integer row, Integer offset, TBiffCellValue& value, TRTFRunList& runs) override;
    void AssignCellData(Integer row, Integer offset, const TBiffVariant& value) override;
    void AssignCellDataX(Integer row, Integer offset, const TBiffCellValue& value) override;
    void AssignCellDataX2(Integer row, Integer offset, const TBiffCellValue& value, const TRTFRunList& runs) override;
    void GetCellValueX2(Integer row, Integer col, TBiffCellValue& value, TRTFRunList& runs) override;
    void AssignCellValueX2(Integer row, Integer col, const TBiffCellValue& value, const TRTFRunList& runs) override;
    Integer ColByIndex(Integer row, Integer index) override;
    Integer ColIndexCount(Integer row) override;
    Integer ColIndex(Integer row, Integer col) override;
    // The first and last columns of the named range (from 1) become the bounds.
    void SetBounds(Integer rangeIndex) override;
    Integer GetFirstColumn() override { return boundsFirstCol_ + 1; }
    void PrepareBlockData(Integer, Integer, Integer, Integer) override {}
    void AssignBlockData(Integer row, Integer offset, const TBiffVariant& value) override {
        AssignCellData(row, offset, value);
    }
    void PasteBlockData() override {}

    // Counted from 1; an index outside raises the "HyperLinkIndex" message (a sheet that is no
    // worksheet has none). Adding to such a sheet does nothing and gives 0.
    Integer HyperLinkCount() override;
    THyperLink GetHyperLink(Integer index) override;
    void SetHyperLink(Integer index, const THyperLink& link) override;
    TBiffCellRange GetHyperLinkCellRange(Integer index) override;
    void SetHyperLinkCellRange(Integer index, const TBiffCellRange& range) override;
    Integer AddHyperLink(const TBiffCellRange& range, const THyperLink& link) override;
    void DeleteHyperLink(Integer index) override;

    TWorkbook* GetTWorkbook() const { return workbook_.get(); }

private:
    void Open(const AnsiString& fileName, TStream* stream);
    TWorkbook& Workbook() const;
    // The active sheet's model; a number outside 1..SheetCount raises the "ActiveSheet"
    // index message.
    TSheet& ActiveSheet() const;
    // The active sheet when it is a worksheet, else none. Inline for the common case: cell
    // reads ask for it once a cell.
    TWorkSheet* ActiveWorkSheet() const {
        if (CachedActive()) [[likely]]
            return active_.WorkSheet;
        ActiveSheet();
        return active_.WorkSheet;
    }
    TNameRecord& Name(Integer index) const;
    THLinkRecord& HyperLink(Integer index) const;
    // The drawing index of the picture, from the row's list when row > 0.
    Integer DrawingIndex(TWorkSheet& ws, Integer row, Integer index) const;
    // A drawing index of DeleteImage and ClearImage.
    static void CheckImageIndex(TWorkSheet& ws, Integer index);

    // The active sheet as last looked up: cell reads ask for it once a cell. It holds while
    // the workbook object, the sheet number and the sheet list (its version) are the same.
    struct TActiveCache {
        const TWorkbook* Book = nullptr;
        Integer Number = 0;
        unsigned Version = 0;
        TSheet* Sheet = nullptr;
        TWorkSheet* WorkSheet = nullptr;
    };
    bool CachedActive() const {
        return workbook_ && active_.Book == workbook_.get() && active_.Number == activeSheet_ &&
               active_.Version == workbook_->Sheets().Version();
    }

    TBiffAdapter* adapter_;
    Integer activeSheet_ = 1;
    std::unique_ptr<TWorkbook> workbook_;
    mutable TActiveCache active_;
    TBiffStorageList* otherStreams_ = nullptr;
    std::unique_ptr<TBiffStorageList> ownStreams_;
    TRowComments picturesByRow_;
    Integer boundsFirstCol_ = 0, boundsLastCol_ = 0;
};

// The file found by the path search (current and system folders, ".xls" when the name has
// no extension); none found raises "Can't find the file", or names a folder or another
// thing that is no ordinary file found under the name as such.
AnsiString SearchPathStr(const AnsiString& fileName);

// ---- Dates and delimited text ----

// The locale's date parser (the user's locale, no flags): the platform's reading of the short
// date and time forms, with the locale's separators.
bool VarDateFromStr(const AnsiString& text, TDateTime& value);

// Reads the text as a date, a time or both with the locale's parser; the patterns (the
// locale's short date and time formats when empty) make the format text. Whole numbers
// between dots ("1.5") are no times; a text with neither a date nor a time part fails.
bool DreTryStrToDateTime(const WideString& text, TDateTime& value, WideString& format, bool& hasDate, bool& hasTime,
                         const WideString& dateFormat, const WideString& timeFormat);

enum XLSColumnImportTypes { xct_general, xct_text, xct_skip };

// Cuts code-page text into fields and hands each that is not empty to take, with its row and
// column from 0. Lines end with LF, CR LF or a CR alone. A field that begins with a quote
// runs to the quote before a delimiter or a line end that ends it ("" inside is one quote,
// and the delimiter, CR and LF are ordinary there); a quote that nothing ends is an ordinary
// character of its field, as spreadsheet programs read it. Time linear in the text's length.
void ForEachDelimitedField(std::string_view text, char delimiter,
                           const std::function<void(Integer row, Integer col, const AnsiString& field)>& take);
// Reads code-page text from the stream's position into the active sheet, its first field at
// (firstRow, firstCol), cut as ForEachDelimitedField cuts it. An empty field writes nothing. columnTypes[c - firstCol] says how a column is stored (general beyond it).
void LoadFromTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter, Integer firstRow, Integer firstCol,
                       const std::vector<XLSColumnImportTypes>& columnTypes);
// Writes the cells of the range as displayed, quoted where they hold the delimiter, a quote
// or a line break; CR LF after each row.
void SaveRangeAsTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter, const TBiffCellRange& range);
// Columns 1..MaxCol and rows 1..MaxRow of the active sheet.
void SaveAsTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter);

// ---- Colours and picture geometry ----

// Pixels per unit of row heights (twentieths of a point) and column widths (1/256 of a
// character).
inline constexpr long double RowMult = 15;
inline constexpr long double ColMult = 256.0L / 7;

// The palette index 1..55 nearest to the colour (summed squared byte distances; the lowest
// index wins a tie).
Integer MatchNearestColor(TWorkbookFile& workbook, LongWord colour);
// A picture's size in pixels from its anchor (cells counted from 1).
void CalcImgDimentions(TWorkbookFile& workbook, const TClientAnchor& anchor, long double& width, long double& height);
// The anchor (cells counted from 1) of a picture of that size in pixels whose top-left
// corner lies the offsets (pixels) right of and below the top-left corner of (row, col).
// The walk ends at the sheet's last row and column: past them the picture is shifted back.
TImageProperties CalcImgCells(TWorkbookFile* workbook, Integer row, Integer col, Integer yOffset, Integer xOffset,
                              long double height, long double width);

enum TWorkbookSaveFormatNative { snXLS, snCSVComma, snCSVSemiColon, snTabDelimited };

class TBiffAdapter : public TWorkbookAdapter {
public:
    using TWorkbookAdapter::TWorkbookAdapter;
    // A set of TWorkbookSaveFormatNative bits.
    Byte SaveFormat = 1 << snXLS;
    AnsiString ClassName() const override { return "TBiffAdapter"; }
    TWorkbookFile* GetWorkbook() override { return new TBiffFile(this); }
    TBiffBaseTemplateStore* TemplateStore() const { return templateStore_; }
    void SetTemplateStore(TBiffBaseTemplateStore* store);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TBiffBaseTemplateStore* templateStore_ = nullptr;
};
