// One open of a workbook in a fresh process, for whole-process timings against peers
// (bench/first_open.sh): "read FILE" opens it through the workbook file object and reads
// every cell value of its active sheet; "grid FILE" imports it into a hidden grid.
#include <cstdio>
#include <cstring>

#include "spreadsheet/DarAvodExcel.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "read") != 0 && std::strcmp(argv[1], "grid") != 0)) {
        std::fprintf(stderr, "usage: xls_first_open read|grid FILE\n");
        return 2;
    }
    try {
        if (std::strcmp(argv[1], "grid") == 0) {
            ZIzeDavudaVeda grid(nullptr);
            TDarAvodExcelIO io(nullptr);
            io.SezIzeDavudaVeda(&grid);
            io.SetGridStartRow(0);
            io.SetGridStartCol(0);
            io.Options()->ImportFormulas = false;
            io.XLSImport(argv[2]);
            std::printf("rows %d\n", grid.GetRowCountEx());
            return 0;
        }
        TBiffFile file;
        file.Connect();
        file.OpenFile(argv[2]);
        long cells = 0, filled = 0;
        const Integer rows = file.MaxRow(), cols = file.MaxCol();
        for (Integer r = 1; r <= rows; ++r)
            for (Integer c = 1; c <= cols; ++c) {
                const TBiffVariant v = file.GetCellValue(r, c);
                ++cells;
                filled += !VarIsEmpty(v);
            }
        std::printf("cells %ld, filled %ld\n", cells, filled);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
