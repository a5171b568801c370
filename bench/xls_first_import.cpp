// One grid import of a workbook in a fresh process, for whole-process timings against peers
// (bench/first_open.sh): XLSImport into a hidden grid, formulas as their values; with
// --properties, the cells' look too.
#include <cstdio>
#include <string_view>

#include "GridImport.h"

int main(int argc, char** argv) {
    const bool properties = argc == 3 && std::string_view(argv[1]) == "--properties";
    if (argc != 2 && !properties) {
        std::fprintf(stderr, "usage: xls_first_import [--properties] FILE\n");
        return 2;
    }
    try {
        ZIzeDavudaVeda grid(nullptr);
        zvbench::ImportIntoGrid(grid, argv[argc - 1], properties);
        std::printf("rows %d\n", grid.GetRowCountEx());
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
