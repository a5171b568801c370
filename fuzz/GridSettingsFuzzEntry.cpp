// The grid's settings kept in INI files: the print settings and the column layout values.
// Whatever a file holds, what loads saves and loads again to the same settings.
#include <stdexcept>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "grid/DarAvod.h"
#include "platform/graphics/GuiInit.h"

namespace {

// The grid's print settings as its own file states them.
std::string PrintSnapshot(ZIzeDavudaVeda& g, const AnsiString& file) {
    zvfuzz::InputFile("print-saved.ini", nullptr, 0);  // emptied
    g.SavePrintSettings(file, "Print");
    return zvfuzz::FileBytes(file);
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

// What the column store keeps: the home column and the width shown at each position, and the
// grid's record of its moves.
struct TLayout {
    std::vector<int> Homes, Widths, Order;
    bool operator==(const TLayout&) const = default;
};

TLayout Layout(ZIzeDavudaVeda& g) {
    TLayout l;
    for (int c = 0; c < g.ColCount(); ++c) {
        l.Homes.push_back(StrToIntDef(g.GetCellEx(c, 0), -1));
        l.Widths.push_back(g.ColWidths(c));
    }
    for (int i = 0; i < g.ColumnOrder()->Count(); ++i) l.Order.push_back(g.ColumnOrder()->GetInteger(i));
    return l;
}

// Widths are stored by the position they are shown at, so they go on after the order.
void LoadLayout(ZIzeDavudaVeda& g) {
    g.LoadColPositions();
    g.LoadColSizes();
}

}  // namespace

int ZvFuzzGridPrintSettingsInput(const std::uint8_t* data, std::size_t size) {
    EnsureGuiApplication();
    const AnsiString input = zvfuzz::InputFile("print.ini", data, size);
    const AnsiString saved = zvfuzz::InputFile("print-saved.ini", nullptr, 0);
    ZIzeDavudaVeda grid(nullptr);
    grid.LoadPrintSettings(input, "Print");
    // Every value read is one the file can hold, so the save succeeds.
    const std::string first = PrintSnapshot(grid, saved);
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
    LoadLayout(grid);
    const TLayout loaded = Layout(grid);
    // The columns were moved, never lost or doubled, and no width is negative.
    std::vector<bool> seen(kColumns, false);
    for (int c = 0; c < kColumns; ++c) {
        const int home = loaded.Homes[std::size_t(c)];
        if (home < 0 || home >= kColumns || seen[std::size_t(home)]) throw std::logic_error("columns lost or doubled");
        seen[std::size_t(home)] = true;
        if (loaded.Widths[std::size_t(c)] < 0) throw std::logic_error("a negative column width");
    }
    // What is saved loads into a fresh grid as the same layout, and loading it once more
    // changes nothing.
    const AnsiString saved = zvfuzz::InputFile("columns-saved.ini", nullptr, 0);
    grid.ColumnSize()->SetKey(saved);
    grid.SaveColSizes();
    grid.SaveColPositions();
    ZIzeDavudaVeda again(nullptr);
    Columns(again, saved);
    LoadLayout(again);
    if (!(Layout(again) == loaded)) throw std::logic_error("a saved column layout loads differently");
    LoadLayout(again);
    if (!(Layout(again) == loaded)) throw std::logic_error("loading a column layout twice moves the columns again");
    return 0;
}
