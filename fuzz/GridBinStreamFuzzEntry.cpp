// The binary grid stream's reader: a stream loaded into a filled grid. A load that fails
// must leave the grid as it was; one that succeeds is painted, as a sheet shown, and must
// save and load again to the same bytes.
#include <stdexcept>
#include <vector>

#include "FuzzEntries.h"
#include "grid/DarAvod.h"
#include "platform/graphics/GuiInit.h"

namespace {

std::vector<AnsiString> Texts(ZIzeDavudaVeda& g) {
    std::vector<AnsiString> t{IntToStr(g.ColCount()), IntToStr(g.RowCount())};
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) t.push_back(g.GetCellEx(c, r));
    return t;
}

std::string Saved(ZIzeDavudaVeda& g) {
    TStringStream s;
    g.SaveToBinStream(&s);
    return s.DataString();
}

}  // namespace

int ZvFuzzGridBinStreamInput(const std::uint8_t* data, std::size_t size) {
    EnsureGuiApplication();
    ZIzeDavudaVeda grid(nullptr);
    grid.SetBounds(0, 0, 320, 200);
    grid.SetColCount(4);
    grid.SetRowCount(5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) grid.SetCellEx(c, r, IntToStr(c) + ":" + IntToStr(r));
    const std::vector<AnsiString> before = Texts(grid);
    TStringStream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        grid.LoadFromBinStream(&in);
    } catch (const Exception&) {
        if (Texts(grid) != before) throw std::logic_error("a failed load changed the grid");
        return 0;
    }
    // Large grids are left out to keep each run short.
    if (Int64(grid.RowCount()) * grid.ColCount() > 20000) return 0;
    TBitmap sheet(320, 200, pf24bit);
    try {
        grid.PaintTo(sheet.Canvas(), 0, 0);
    } catch (const Exception&) {
        // A picture file named by the stream may be missing when the cell is drawn.
    }
    const std::string first = Saved(grid);
    ZIzeDavudaVeda again(nullptr);
    TStringStream s(first);
    again.LoadFromBinStream(&s);
    if (Saved(again) != first) throw std::logic_error("a loaded stream saves differently");
    return 0;
}
