// Swap, minimum and maximum routines, and their refusal of empty arrays.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/MaxMin.h"

namespace {

TEST(MaxMin, SwapsAndPairs) {
    int a = 1, b = -2;
    SwapInt(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(-2, 1));
    Int64 x = Int64(1) << 40, y = -5;
    SwapInt64(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(Int64(-5), Int64(1) << 40));
    EXPECT_EQ(Max(-3, 2), 2);
    EXPECT_EQ(Min(-3, 2), -3);
}

TEST(MaxMin, ArraysOfEachType) {
    std::vector<int> ints{3, -7, 12, 0};
    EXPECT_EQ(MaxInteger(ints), 12);
    EXPECT_EQ(MinInteger(ints), -7);
    std::vector<Int64> bigs{Int64(1) << 50, -(Int64(1) << 45), 7};
    EXPECT_EQ(MaxInt64(bigs), Int64(1) << 50);
    EXPECT_EQ(MinInt64(bigs), -(Int64(1) << 45));
    std::vector<long double> floats{1.5L, -0.25L, 1.5000001L};
    EXPECT_EQ(MaxFloat(floats), 1.5000001L);
    EXPECT_EQ(MinFloat(floats), -0.25L);
    std::vector<TDateTime> dates{TDateTime(45000.5), TDateTime(46000.25), TDateTime(44000.75)};
    EXPECT_EQ(MaxDateTime(dates).Val, 46000.25);
    EXPECT_EQ(MinDateTime(dates).Val, 44000.75);
    std::vector<int> one{42};
    EXPECT_EQ(MaxInteger(one), 42);
    EXPECT_EQ(MinInteger(one), 42);
}

TEST(MaxMin, EmptyArraysRaise) {
    EXPECT_THROW(MaxInteger({}), ERangeError);
    EXPECT_THROW(MinInt64({}), ERangeError);
    EXPECT_THROW(MaxFloat({}), ERangeError);
    EXPECT_THROW(MinDateTime({}), ERangeError);
}

}  // namespace
