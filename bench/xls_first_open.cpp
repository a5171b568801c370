// One open of a workbook in a fresh process, for whole-process timings against peers
// (bench/first_open.sh): opens it through the workbook file object and reads every cell
// value of its active sheet. It links only the engine, as a program that reads workbooks
// without a window would; the grid import is xls_first_import.
#include <cstdio>

#include "spreadsheet/BiffAdapter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xls_first_open FILE\n");
        return 2;
    }
    try {
        TBiffFile file;
        file.Connect();
        file.OpenFile(argv[1]);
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
