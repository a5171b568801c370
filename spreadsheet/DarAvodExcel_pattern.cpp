// Fill-pattern bitmaps: the 8 x 8 pixels a cell fill pattern paints.
#include <utility>
#include <vector>

#include "spreadsheet/DarAvodExcel.h"

namespace {

using TPoints = std::vector<std::pair<int, int>>;  // (x, y)

struct TTile {
    bool Foreground;  // the colour of the tile's ground
    TPoints Marks;    // pixels of the other colour
};

// Patterns 4 to 18 as a 4 x 4 tile repeated over the four quarters.
bool TileOf(int pattern, TTile& tile) {
    switch (pattern) {
    case 4: tile = {true, {{0, 0}, {2, 1}, {0, 2}, {2, 3}}}; return true;
    case 5: tile = {false, {{0, 0}, {2, 1}, {0, 2}, {2, 3}}}; return true;
    case 8: tile = {false, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {0, 3}}}; return true;
    case 9: tile = {false, {{2, 0}, {3, 0}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {3, 3}}}; return true;
    case 10: tile = {false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}}; return true;
    case 11: tile = {true, {{2, 0}, {3, 0}, {0, 2}, {1, 2}}}; return true;
    case 14: tile = {false, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}}; return true;
    case 15: tile = {false, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}}; return true;
    case 17: tile = {false, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}, {3, 3}}}; return true;
    case 18: tile = {false, {{0, 0}, {2, 2}}}; return true;
    default: return false;
    }
}

// Whether tile pixel (x, y) of the patterns drawn by rows and columns is foreground.
bool Striped(int pattern, int x, int y) {
    switch (pattern) {
    case 6: return y < 2;
    case 7: return x < 2;
    case 12: return y == 0;
    case 13: return x == 0;
    default: return x == 0 || y == 0;  // 16
    }
}

}  // namespace

std::unique_ptr<TBitmap> CreateBmpPattern(Integer pattern, TColor foreground, TColor background) {
    auto bitmap = std::make_unique<TBitmap>(8, 8);
    TCanvas* canvas = bitmap->Canvas();
    bool tile[4][4] = {};  // [y][x], foreground
    TTile marks;
    const bool tiled = TileOf(pattern, marks) || pattern == 6 || pattern == 7 || pattern == 12 || pattern == 13 ||
                       pattern == 16;
    if (TileOf(pattern, marks)) {
        for (auto& row : tile)
            for (bool& p : row) p = marks.Foreground;
        for (auto [x, y] : marks.Marks) tile[y][x] = !marks.Foreground;
    } else if (tiled) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) tile[y][x] = Striped(pattern, x, y);
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool fg = false;
            if (tiled) fg = tile[y % 4][x % 4];
            else if (pattern == 2) fg = true;
            else if (pattern == 3) fg = (x + y) % 2 == 0;
            else if (pattern == 19) fg = (x == 0 && (y == 0 || y == 4)) || (x == 4 && (y == 2 || y == 6));
            canvas->SetPixels(x, y, fg ? foreground : background);
        }
    return bitmap;
}
