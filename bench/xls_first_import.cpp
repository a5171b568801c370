// One grid import of a workbook in a fresh process, for whole-process timings against peers
// (bench/first_open.sh): XLSImport into a hidden grid, formulas as their values.
#include <cstdio>

#include "GridImport.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xls_first_import FILE\n");
        return 2;
    }
    try {
        ZIzeDavudaVeda grid(nullptr);
        zvbench::ImportIntoGrid(grid, argv[1]);
        std::printf("rows %d\n", grid.GetRowCountEx());
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
