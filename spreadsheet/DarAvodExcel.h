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

#include "grid/DarAvod.h"
#include "spreadsheet/UWorkbookAdapter.h"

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
};

using TZEGIOProgressEvent =
    std::function<void(TObject* Sender, int SheetNum, int SheetTot, int RowNum, int RowTot)>;

class TDarAvodExcelIO : public TComponent {
public:
    // Pixels per unit of the file's row heights (twentieths of a point) and column widths
    // (1/256 of a character).
    static constexpr long double RowMult = 15;
    static constexpr long double ColMult = 256.0L / 7;

    explicit TDarAvodExcelIO(TComponent* AOwner);
    ~TDarAvodExcelIO() override;
    AnsiString ClassName() const override { return "TDarAvodExcelIO"; }

    ZIzeDavudaVeda* GetZIzeDavudaVeda() const { return grid_; }
    void SezIzeDavudaVeda(ZIzeDavudaVeda* Grid);
    // The grid that receives the data.
    ZIzeDavudaVeda* CurrentGrid() const { return grid_; }
    // When set, the file objects come from it; otherwise each call makes its own.
    void SetAdapter(TWorkbookAdapter* Adapter);

    // The first sheet of the file: a workbook, or by the extension (any case) a .csv text
    // separated by the locale's list separator or a .txt text separated by tabs.
    void XLSImport(const AnsiString& FileName);
    // The sheet of that name, compared in ASCII upper case; "Invalid sheet name" when the
    // name is empty or no sheet bears it.
    void XLSImport(const AnsiString& FileName, const WideString& SheetName);
    // The sheet of that number, from 1; past the last sheet raises the "ActiveSheet" index
    // message.
    void XLSImport(const AnsiString& FileName, int SheetNumber);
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
    TZEGIOProgressEvent OnProgress;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Import(const AnsiString& FileName, int SheetNumber, const WideString& SheetName);
    // Opens the file by its extension into the connected file object.
    void OpenByExtension(TWorkbookFile& Workbook, const AnsiString& FileName);
    std::unique_ptr<TWorkbookFile> MakeFile();
    void ImportSheet(TWorkbookFile& Workbook);
    void ImportNodes(TWorkbookFile& Workbook, int LastRow);

    ZIzeDavudaVeda* grid_ = nullptr;
    TWorkbookAdapter* adapter_ = nullptr;
    std::vector<WideString> sheetNames_;
    int gridStartCol_ = 1;
    int gridStartRow_ = 1;
    int xlsStartRow_ = 1;
    int xlsStartCol_ = 1;
    int zoom_ = 100;
    int sheetNumber_ = 0;
    int sheetTotal_ = 0;
    std::unique_ptr<TZEGIOOptions> options_;
};
