// The run-time library's random numbers: ranges, seeds and a pinned Randomize.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/RandomSource.h"

namespace {

std::vector<int> Draw(int n, int range) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(Random(range));
    return v;
}

TEST(Random, RangesAndSeeds) {
    for (int range : {-3, 0}) EXPECT_EQ(Random(range), 0) << range;
    RandSeed(7);
    const std::vector<int> a = Draw(50, 10);
    for (int x : a) {
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 10);
    }
    RandSeed(7);
    EXPECT_EQ(Draw(50, 10), a) << "the same seed, the same numbers";
    RandSeed(8);
    EXPECT_NE(Draw(50, 10), a);
}

TEST(Random, APinnedSourceMakesRandomizeRepeat) {
    const TRandomizeSource old = SetRandomizeSource([]() -> Cardinal { return 1234; });
    Randomize();
    const std::vector<int> a = Draw(50, 1000);
    Randomize();
    EXPECT_EQ(Draw(50, 1000), a);
    SetRandomizeSource(old);
    // The clock again: two seeds taken nanoseconds apart differ.
    Randomize();
    const std::vector<int> b = Draw(50, 1000);
    Randomize();
    EXPECT_NE(Draw(50, 1000), b);
}

}  // namespace
