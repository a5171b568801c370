#pragma once
// The grid's worksheet methods (GetXLSSheets, LoadXLS, SaveXLS) served through the workbook
// engine's file object. Initialize registers the server with the grid (without it those
// methods raise "Excel OLE server not found") and gives the file object the platform's
// clipboard.
//
// A load takes the used range (the first to the last row and column that hold a cell record)
// of the named worksheet, or of the workbook's active sheet, as texts: numbers in their
// shortest form (15 digits), numbers under a date format as dates, under a format of a
// time of day or a length of time as that format shows them, formulas as their cached
// values; empty cells and error values leave the grid cell empty. A save types every text
// into its cell (numbers, truth values, dates and times become such, under the locale's
// patterns as workbook format codes) and writes the file only once the whole workbook is
// made.
#include "grid/DarAvod_files.h"

namespace DarAvodOffice {
void Initialize();
void Finalize();
}  // namespace DarAvodOffice

// Worksheets hold at most this many columns and rows.
inline constexpr int MaxSheetCols = 256;
inline constexpr int MaxSheetRows = 65536;

class TGridWorksheetFiles : public IGridWorksheetFiles {
public:
    TStringList* GetSheets(const AnsiString& FileName) override;
    void Load(ZIzeDavudaVeda& Grid, const AnsiString& FileName, const AnsiString& SheetName) override;
    void Save(ZIzeDavudaVeda& Grid, const AnsiString& FileName, const AnsiString& SheetName,
              bool NewWorkbook) override;
};
