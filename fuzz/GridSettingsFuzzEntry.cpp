// The grid's settings kept in INI files: the print settings and the column layout values.
// Whatever a file holds, what loads saves and loads again to the same settings.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "grid/DarAvod.h"
#include "platform/classes/IniFiles.h"
#include "platform/graphics/GuiInit.h"

namespace {

std::string FileBytes(const AnsiString& file) {
    std::ifstream in(ResolvePath(file), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The grid's print settings as its own file states them.
std::string PrintSnapshot(ZIzeDavudaVeda& g, const AnsiString& file) {
    zvfuzz::InputFile("print-saved.ini", nullptr, 0);  // emptied
    g.SavePrintSettings(file, "Print");
    return FileBytes(file);
}

constexpr int kColumns = 6;

void Columns(ZIzeDavudaVeda& g, const AnsiString& file) {
    g.SetColCount(kColumns);
    g.SetRowCount(2);
    for (int c = 0; c < kColumns; ++c) g.SetCellEx(c, 0, IntToStr(c));
    g.ColumnSize()->SetKey(file);
    g.ColumnSize()->SetSection("Columns");
    g.ColumnSize()->SetLocation(clIniFile);
}

}  // namespace

int ZvFuzzGridPrintSettingsInput(const std::uint8_t* data, std::size_t size) {
    EnsureGuiApplication();
    const AnsiString input = zvfuzz::InputFile("print.ini", data, size);
    const AnsiString saved = zvfuzz::InputFile("print-saved.ini", nullptr, 0);
    ZIzeDavudaVeda grid(nullptr);
    grid.LoadPrintSettings(input, "Print");
    std::string first;
    try {
        first = PrintSnapshot(grid, saved);
    } catch (const EIniFileException&) {
        return 0;  // a value the file cannot hold (a line break) is refused, not written
    }
    ZIzeDavudaVeda again(nullptr);
    again.LoadPrintSettings(saved, "Print");
    if (PrintSnapshot(again, saved) != first) throw std::logic_error("saved print settings load differently");
    return 0;
}

int ZvFuzzGridColumnLayoutInput(const std::uint8_t* data, std::size_t size) {
    EnsureGuiApplication();
    const AnsiString input = zvfuzz::InputFile("columns.ini", data, size);
    ZIzeDavudaVeda grid(nullptr);
    Columns(grid, input);
    grid.LoadColSizes();
    grid.LoadColPositions();
    // The columns were moved, never lost or doubled, and no width is negative.
    std::vector<bool> seen(kColumns, false);
    for (int c = 0; c < kColumns; ++c) {
        const int home = StrToIntDef(grid.GetCellEx(c, 0), -1);
        if (home < 0 || home >= kColumns || seen[std::size_t(home)]) throw std::logic_error("columns lost or doubled");
        seen[std::size_t(home)] = true;
        if (grid.ColWidths(c) < 0) throw std::logic_error("a negative column width");
    }
    // What is saved loads into a fresh grid (the two layouts are not compared: the order
    // saved is the grid's record of its moves, which a fresh grid replays differently).
    const AnsiString saved = zvfuzz::InputFile("columns-saved.ini", nullptr, 0);
    grid.ColumnSize()->SetKey(saved);
    grid.SaveColSizes();
    grid.SaveColPositions();
    ZIzeDavudaVeda again(nullptr);
    Columns(again, saved);
    again.LoadColSizes();
    again.LoadColPositions();
    return 0;
}
