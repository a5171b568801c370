// The grid's visual-properties file: loaded into a fresh grid. A load that fails must leave
// every property as it was; one that succeeds must write back a file that loads to the same
// properties again.
#include <stdexcept>

#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "grid/DarAvod.h"
#include "platform/graphics/GuiInit.h"

namespace {

// The grid's properties as its own file states them.
std::string Snapshot(ZIzeDavudaVeda& g, const AnsiString& file) {
    g.SaveVisualProps(file);
    return zvfuzz::FileBytes(file);
}

}  // namespace

int ZvFuzzVisualPropsInput(const std::uint8_t* data, std::size_t size) {
    EnsureGuiApplication();
    const AnsiString input = zvfuzz::InputFile("visual.txt", data, size);
    const AnsiString saved = zvfuzz::InputFile("saved.txt", nullptr, 0);
    ZIzeDavudaVeda grid(nullptr);
    const std::string before = Snapshot(grid, saved);
    try {
        grid.LoadVisualProps(input);
    } catch (const EConvertError&) {
        if (Snapshot(grid, saved) != before) throw std::logic_error("a failed load changed the grid");
        return 0;
    }
    const std::string after = Snapshot(grid, saved);
    ZIzeDavudaVeda again(nullptr);
    again.LoadVisualProps(saved);
    if (Snapshot(again, saved) != after) throw std::logic_error("a saved file loads differently");
    return 0;
}
