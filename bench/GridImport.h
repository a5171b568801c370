#pragma once
// The grid import the benchmarks time: a workbook's active sheet into a hidden grid from its
// top-left cell, formulas as their values; with properties, the cells' look too.
#include "spreadsheet/DarAvodExcel.h"

namespace zvbench {
inline void ImportIntoGrid(ZIzeDavudaVeda& grid, const AnsiString& file, bool properties = false) {
    TDarAvodExcelIO io(nullptr);
    io.SezIzeDavudaVeda(&grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.Options()->ImportFormulas = false;
    io.Options()->ImportCellProperties = properties;
    io.XLSImport(file);
}
}  // namespace zvbench
