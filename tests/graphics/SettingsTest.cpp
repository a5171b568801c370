// The graphics settings' initial values and the nearest-level tables, range by range.
#include <gtest/gtest.h>

#include "graphics/QaGIF.h"
#include "graphics/QaGraph.h"

namespace {

TEST(GraphicsSettings, InitialValues) {
    EXPECT_EQ(DefaultMappingMethod, mmHistogram);
    EXPECT_TRUE(GIFLoadCorrupted);
    EXPECT_EQ(CF_GIF, 0);
}

TEST(NearestTables, MapEachRangeToItsLevel) {
    struct Case { const char* name; const TNearestTable& table; std::vector<int> firsts; };
    // firsts[k]: the first byte value that maps to level k.
    for (const Case& c : {Case{"Nearest4", Nearest4, {0, 43, 128, 213}},
                          Case{"Nearest6", Nearest6, {0, 26, 77, 128, 179, 230}},
                          Case{"Nearest7", Nearest7, {0, 22, 65, 107, 150, 192, 235}},
                          Case{"Nearest8", Nearest8, {0, 19, 55, 92, 128, 165, 201, 238}}}) {
        for (size_t k = 0; k < c.firsts.size(); ++k) {
            int last = k + 1 < c.firsts.size() ? c.firsts[k + 1] - 1 : 255;
            for (int v = c.firsts[k]; v <= last; ++v) EXPECT_EQ(c.table[v], k) << c.name << " " << v;
        }
    }
    // Exactly between two levels: the lower one.
    EXPECT_EQ(NearestLevel(18, Levels8), 0);
}

}  // namespace
