// What a hidden grid holds after the benchmarks' import of a workbook, written out so that two
// builds' imports can be compared byte for byte: the sizes, every row's height and hidden flag,
// every column's width and hidden flag, and the cells with their properties as the grid's own
// binary save keeps them.
#include <cstdio>

#include "GridImport.h"
#include "platform/classes/Classes.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xls_import_dump WORKBOOK OUTPUT\n");
        return 2;
    }
    try {
        ZIzeDavudaVeda grid(nullptr);
        zvbench::ImportIntoGrid(grid, argv[1]);
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out) return 1;
        std::fprintf(out, "rows %d cols %d hidden %d default height %d\n", grid.GetRowCountEx(), grid.GetColCountEx(),
                     grid.NumHiddenRows(), grid.GetDefRowHeightEx());
        for (int r = 0; r < grid.RowCount(); ++r)
            std::fprintf(out, "row %d %d %d\n", r, grid.RowHeights(r), int(grid.IsHiddenRow(r)));
        for (int c = 0; c < grid.ColCount(); ++c)
            std::fprintf(out, "col %d %d %d\n", c, grid.ColWidths(c), int(grid.IsHiddenColumn(c)));
        TMemoryStream cells;
        grid.SaveToBinStream(&cells);
        std::fprintf(out, "cells %lld\n", static_cast<long long>(cells.Size()));
        std::fwrite(cells.Memory(), 1, std::size_t(cells.Size()), out);
        std::fclose(out);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
