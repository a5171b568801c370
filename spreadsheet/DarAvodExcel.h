#pragma once
// The grid import component: copies one sheet of a workbook file into a ZIzeDavudaVeda
// through the spreadsheet file interface, each cell as the workbook displays it.
//
// Sheet cell (r, c), both from 1, lands in grid cell (c + GridStartCol - XlsStartCol,
// r + GridStartRow - XlsStartRow). The import forms use GridStartRow = GridStartCol = 0, so
// sheet cell A1 is grid cell (0, 0) and the grid gets exactly the sheet's used rows and
// columns. Nothing read from the file reaches outside the grid.
#include <functional>
#include <memory>
#include <vector>

#include "grid/DarAvodWorkbook.h"
#include "spreadsheet/BiffAdapter.h"

// A stored picture decoded: JPEG and bitmap pictures; none for any other type.
std::unique_ptr<TGraphic> SaveImgStreamToGraphic(TStream* Stream, TBiffImgTypes ImageType);

// A WMF picture is not decoded: the graphic is left as it is and the stream is not read.
void LoadWmf(TStream* Stream, TGraphic* Graphic);

// The most pixels an imported picture's bitmap may have (64 MB at four bytes a pixel).
inline constexpr Int64 MaxImportPicturePixels = Int64(1) << 24;
// The most grid cells the merges and the pictures' spans of one imported sheet may cover
// together: the grid keeps a properties record for each merged cell, so a damaged sheet
// merging the rows down to one far cell cannot make millions of them. A merge or a picture
// that would pass it is left out (a merge's cells then show as they are).
inline constexpr Int64 MaxImportMergedCells = Int64(1) << 20;

enum TOverwriteMode { omNever, omAlways, omWarn };

// An 8 x 8 bitmap of a cell fill pattern (the file's pattern + 1: 1 none, 2 solid) in the
// two colours; any other pattern number gives the background alone.
std::unique_ptr<TBitmap> CreateBmpPattern(Integer pattern, TColor foreground, TColor background);

class TZEGIOOptions : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZEGIOOptions"; }
    // Copies the four import switches of another options object; any other source is
    // ignored.
    void Assign(TPersistent* Source) override;

    bool ImportFormulas = true;
    bool ImportImages = true;
    bool ImportCellFormats = true;
    bool ImportCellProperties = false;
    bool ImportCellSizes = true;
    // With the cell formats: a number goes to the grid as the value it holds (FloatToStr, as
    // an automation's value-to-text gives it) and a text as it stands, whatever the format
    // would show; a number whose format shows a date or a time keeps the format's text.
    bool ImportValues = false;
    bool ExportFormulas = true;
    bool ExportCellFormats = true;
    bool ExportCellProperties = true;
    bool ExportCellSizes = true;
    bool ExportHiddenColumns = false;
    bool ExportWordWrapped = false;
    bool ExportHTMLTags = true;
    bool ExportShowInExcel = false;
    bool ExportHardBorders = false;
    TOverwriteMode ExportOverwrite = omNever;
    AnsiString ExportOverwriteMessage = DreMessages::DefaultOverwriteMessage;
};

using TZEGIOProgressEvent =
    std::function<void(TObject* Sender, int SheetNum, int SheetTot, int RowNum, int RowTot)>;
using TDreFormatCellEvent =
    std::function<void(ZIzeDavudaVeda* Sender, int GridCol, int GridRow, int XlsCol, int XlsRow,
                       const WideString& Value, WideString& DateFormat, WideString& TimeFormat)>;
using TDreFormatCellGenericEvent =
    std::function<void(ZIzeDavudaVeda* Sender, int GridCol, int GridRow, int XlsCol, int XlsRow,
                       const WideString& Value, TDreFormat& Format)>;

// The first sheet, counted from 1, named exactly Name (letter case counts); it leaves that
// sheet, or the last one looked at, active.
bool FindSheet(TWorkbookFile& Workbook, const WideString& Name, int& Index);

class TDarAvodExcelIO : public TComponent {
public:
    static constexpr long double RowMult = ::RowMult;
    static constexpr long double ColMult = ::ColMult;

    explicit TDarAvodExcelIO(TComponent* AOwner);
    ~TDarAvodExcelIO() override;
    AnsiString ClassName() const override { return "TDarAvodExcelIO"; }

    ZIzeDavudaVeda* GetZIzeDavudaVeda() const { return grid_; }
    // Binding a grid unbinds the workbook control, and the other way round.
    void SezIzeDavudaVeda(ZIzeDavudaVeda* Grid);
    TDarAvodWorkbook* GetDarAvodWorkbook() const { return workbook_; }
    void SetDarAvodWorkbook(TDarAvodWorkbook* Workbook);
    // The grid that receives the data: the workbook control's current grid when one is
    // bound, else the grid.
    ZIzeDavudaVeda* CurrentGrid() const { return workbook_ ? workbook_->Grid() : grid_; }
    // When set, the file objects come from it; otherwise each call makes its own.
    void SetAdapter(TWorkbookAdapter* Adapter);

    // The first sheet of the file (every sheet, one per control sheet, when a workbook
    // control is bound): a workbook, or by the extension (any case) a .csv text separated by
    // the locale's list separator or a .txt text separated by tabs.
    void XLSImport(const AnsiString& FileName);
    // The sheet of that name, compared in ASCII upper case; "Invalid sheet name" when the
    // name is empty or no sheet bears it.
    void XLSImport(const AnsiString& FileName, const WideString& SheetName);
    // The sheet of that number, from 1; past the last sheet raises the "ActiveSheet" index
    // message.
    void XLSImport(const AnsiString& FileName, int SheetNumber);
    // Writes the grid into the sheet SheetName of the file: a new file, or one sheet of an
    // existing one (found by name and emptied, else inserted at SheetPos, after the last
    // sheet when SheetPos is outside the sheets) with the others kept. SelectSheet becomes
    // the file's selected sheet. An existing file is replaced only once the whole workbook
    // is written: a failed export leaves it as it was.
    void XLSExport(const AnsiString& FileName, const WideString& SheetName = WideString(), int SheetPos = -1,
                   int SelectSheet = 1);
    // Fills the sheet names of the file without importing anything.
    void LoadSheetNames(const AnsiString& FileName);
    WideString GetSheetNames(int Index) const { return sheetNames_.at(std::size_t(Index)); }
    int GetSheetNamesCount() const { return int(sheetNames_.size()); }

    bool AutoResizeGrid = true;
    bool UseUnicode = false;
    bool ZoomSaved = true;
    int GridStartCol() const { return gridStartCol_; }
    void SetGridStartCol(int v) { gridStartCol_ = v < 0 ? 1 : v; }
    int GridStartRow() const { return gridStartRow_; }
    void SetGridStartRow(int v) { gridStartRow_ = v < 0 ? 1 : v; }
    int XlsStartRow() const { return xlsStartRow_; }
    void SetXlsStartRow(int v) { xlsStartRow_ = v <= 0 ? 1 : v; }
    int XlsStartCol() const { return xlsStartCol_; }
    void SetXlsStartCol(int v) { xlsStartCol_ = v <= 0 ? 1 : v; }
    // Percent, held in 10..400.
    int Zoom() const { return zoom_; }
    void SetZoom(int v);
    TZEGIOOptions* Options() const { return options_.get(); }
    WideString DateFormat, TimeFormat;
    TZEGIOProgressEvent OnProgress;
    TDreFormatCellEvent OnDateTimeFormat;
    TDreFormatCellGenericEvent OnCellFormat;

    // The work the last import's cells took to show their texts, counted: texts a number
    // format made wide, texts it wrote in code page form at once, wide texts converted to
    // code page form, and texts met again that were copied as kept.
    struct TImportWork {
        Int64 MadeWide = 0, MadeDirect = 0, Converted = 0, Copied = 0;
    };
    const TImportWork& LastImportWork() const { return work_; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Import(const AnsiString& FileName, int SheetNumber, const WideString& SheetName);
    // Opens the file by its extension into the connected file object.
    void OpenByExtension(TWorkbookFile& Workbook, const AnsiString& FileName);
    std::unique_ptr<TWorkbookFile> MakeFile();
    static void CloseQuietly(TWorkbookFile& Workbook);
    void ImportSheet(TWorkbookFile& Workbook);
    // MergeRoom: the cells merges may still cover (see MaxImportMergedCells), less those taken.
    void ImportPictures(TWorkbookFile& Workbook, long double Zoom, Int64& MergeRoom);
    void ExportSheet(TWorkbookFile& Workbook);
    void ExportImage(TWorkbookFile& Workbook, int Col, int Row, int XlsCol, int XlsRow);
    void ImportNodes(TWorkbookFile& Workbook, int LastRow);

    ZIzeDavudaVeda* grid_ = nullptr;
    TDarAvodWorkbook* workbook_ = nullptr;
    TWorkbookAdapter* adapter_ = nullptr;
    std::vector<WideString> sheetNames_;
    int gridStartCol_ = 1;
    int gridStartRow_ = 1;
    int xlsStartRow_ = 1;
    int xlsStartCol_ = 1;
    int zoom_ = 100;
    int sheetNumber_ = 0;
    int sheetTotal_ = 0;
    TImportWork work_;
    std::unique_ptr<TZEGIOOptions> options_;
};
