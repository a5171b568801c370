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

struct VariantCase {
    const char* name;
    std::vector<Variant> values;
    const char* max;  // AsString of the result
    const char* min;
};

TEST(MaxMin, VariantArrays) {
    const VariantCase cases[] = {
        {"numbers", {Variant(3), Variant(-7.5), Variant(12), Variant(0)}, "12", "-7.5"},
        {"one value", {Variant(42)}, "42", "42"},
        // Texts read as numbers against numbers: "10" is above 9 though it sorts before it.
        {"text against number", {Variant(9), Variant("10"), Variant(2)}, "10", "2"},
        {"texts by bytes", {Variant("b"), Variant("B"), Variant("ab")}, "b", "B"},
        // True is -1 as a number.
        {"booleans", {Variant(true), Variant(0), Variant(false)}, "0", "True"},
        // Nothing is 0 against numbers.
        {"nothing", {Variant(), Variant(2), Variant(-1)}, "2", "-1"},
        // Null is below every value and is the smallest.
        {"null", {Variant(1), Variant::Null(), Variant(-5)}, "1", ""},
        // The first of equal values is kept.
        {"ties keep the first", {Variant("1"), Variant(1), Variant(1.0)}, "1", "1"},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaxOf(c.values).AsString(), c.max);
        const Variant low = MinOf(c.values);
        if (std::string(c.name) == "null") EXPECT_TRUE(low.IsNull());
        else EXPECT_EQ(low.AsString(), c.min);
    }
    // The first of equal values, with a text first: the result is the text itself.
    const std::vector<Variant> mixed{Variant("007"), Variant(7)};
    EXPECT_EQ(MaxOf(mixed).AsString(), "007");
    EXPECT_EQ(MinOf(mixed).AsString(), "007");
}

TEST(MaxMin, VariantsWithoutOrderRaise) {
    const Variant array = Variant::Array({Variant(1)});
    const struct {
        const char* name;
        std::vector<Variant> values;
    } cases[] = {
        {"a text that is no number", {Variant(1), Variant("abc")}},
        {"an array alone", {array}},
        // A null is below every value, but an array has no place to be below or above it.
        {"null, then an array", {Variant::Null(), array}},
        {"an array, then null", {array, Variant::Null()}},
        {"an array among nulls", {Variant::Null(), array, Variant::Null()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(MaxOf(c.values), EVariantError);
        EXPECT_THROW(MinOf(c.values), EVariantError);
    }
    EXPECT_THROW(MaxOf({}), ERangeError);
}

TEST(MaxMin, EmptyArraysRaise) {
    EXPECT_THROW(MaxInteger({}), ERangeError);
    EXPECT_THROW(MinInt64({}), ERangeError);
    EXPECT_THROW(MaxFloat({}), ERangeError);
    EXPECT_THROW(MinDateTime({}), ERangeError);
}

}  // namespace
