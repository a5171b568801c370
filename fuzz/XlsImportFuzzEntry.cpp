// The grid import's fuzz entries: workbook bytes imported through the component into a
// grid (and a small grid exported into a sheet of the same file), and delimited text read
// into a sheet and written out again.
#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/TextList.h"

int ZvFuzzXlsImportInput(const std::uint8_t* data, std::size_t size) {
    AnsiString file = zvfuzz::InputFile("in.xls", data, size);
    // A text list goes the imports' way: read into a workbook, which the component imports.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (IsTextListHead(bytes.substr(0, 4096))) {
        TMemoryStream book;
        try {
            TextListToWorkbook(TextListText(bytes), &book);
        } catch (const Exception&) {
            return 0;
        }
        file = zvfuzz::InputFile("list.xls", static_cast<const std::uint8_t*>(book.Memory()), std::size_t(book.Size()));
    }
    ZIzeDavudaVeda grid(nullptr);
    TDarAvodExcelIO io(nullptr);
    io.SezIzeDavudaVeda(&grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    // Every switch on, so that formats, properties and outline nodes are read as well.
    io.Options()->ImportCellProperties = true;
    try {
        io.LoadSheetNames(file);
        for (int sheet = 1; sheet <= io.GetSheetNamesCount() && sheet <= 4; ++sheet) io.XLSImport(file, sheet);
    } catch (const Exception&) {
    }
    // What was imported goes out again, into a new sheet of the file read; large grids are
    // left out to keep each run short.
    if (Int64(grid.GetRowCountEx()) * grid.GetColCountEx() <= 4096) {
        try {
            io.XLSExport(file, u"fuzz", 1, 1);
        } catch (const Exception&) {
        }
    }
    return 0;
}

int ZvFuzzTextDelimInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char delimiters[] = {',', ';', '\t', '|'};
    const char delimiter = delimiters[data[0] % 4];
    TMemoryStream in;
    in.WriteBuffer(data + 1, Int64(size - 1));
    in.Seek(0, soBeginning);
    try {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        LoadFromTextDelim(&in, book, delimiter, 1, 1, {xct_general, xct_text, xct_skip});
        TMemoryStream out;
        SaveAsTextDelim(&out, book, delimiter);
    } catch (const Exception&) {
    }
    return 0;
}
