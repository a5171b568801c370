// Automation: no program here can be driven, and values convert to text as the forms read them.
#include <gtest/gtest.h>

#include "platform/system/ComObj.h"

namespace {

// Returning from CreateOleObject is the failure; an exception of another type is not caught here
// and fails the test as well. The empty id gets the same answer as the others.
TEST(Automation, EveryProgIdIsRefusedWithTheSystemsError) {
    for (const char* id : {"excel.application", "HCell.application", "Excel.Application", ""}) {
        try {
            CreateOleObject(id);
            ADD_FAILURE() << id;
        } catch (const EOleSysError& e) {
            EXPECT_EQ(e.ErrorCode, CO_E_CLASSSTRING);
            EXPECT_EQ(e.Message(), "Invalid class string");
        }
    }
}

// An empty variant reads as empty text, and 1e15 comes out in exponent form without a plus sign.
// Text that is no number raises an error instead of giving zero.
TEST(Automation, ValuesAsTextAndNumber) {
    struct Case {
        Variant V;
        AnsiString Text;
    } cases[] = {
        {Variant(), ""}, {Variant(3), "3"}, {Variant(2.5), "2.5"}, {Variant(1e15), "1E15"},
        {Variant(true), "True"}, {Variant(false), "False"}, {Variant("재학"), "재학"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.V.AsString(), c.Text);
    EXPECT_EQ(Variant("12").AsInteger(), 12);
    EXPECT_THROW(Variant("x").AsInteger(), EConvertError);
    EXPECT_THROW(Variant().OlePropertyGet("Count"), EOleError);
}

TEST(Automation, NullAndArrays) {
    const Variant n = Variant::Null();
    EXPECT_TRUE(n.IsNull());
    EXPECT_FALSE(n.IsEmpty()) << "null is a value, unlike nothing";
    EXPECT_FALSE(Variant().IsNull());
    const Variant a = Variant::Array({Variant(1), Variant("two"), Variant::Null()});
    ASSERT_TRUE(a.IsArray());
    ASSERT_EQ(a.Items().size(), 3u);
    EXPECT_EQ(a.Items()[1].AsString(), "two");
    EXPECT_TRUE(a.Items()[2].IsNull());
    // A copy must carry the items with it, not just the fact of being an array.
    const Variant copy = a;
    EXPECT_EQ(copy.Items()[0].AsInteger(), 1);
    // Null and arrays raise on conversion, where an empty variant gives empty text in the test
    // above.
    for (const Variant& v : {n, a}) {
        EXPECT_THROW(v.AsString(), EVariantError);
        EXPECT_THROW(v.AsInteger(), EVariantError);
    }
    EXPECT_THROW(Variant(3).Items(), EVariantError);
}

// Null equals itself and sorts below even an empty variant and empty text. An array raises on
// either side, also against null.
TEST(Automation, NullIsBelowEveryValueButArraysHaveNoOrder) {
    const Variant n = Variant::Null(), a = Variant::Array({Variant(1)});
    const struct {
        const char* name;
        Variant left, right;
        int order;  // the sign of Compare; 2: raises
    } cases[] = {
        {"null, null", n, n, 0},        {"null, number", n, Variant(-5), -1},
        {"text, null", Variant(""), n, 1}, {"nothing, null", Variant(), n, 1},
        {"null, array", n, a, 2},       {"array, null", a, n, 2},
        {"array, number", a, Variant(1), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.order == 2) {
            EXPECT_THROW(Variant::Compare(c.left, c.right), EVariantError);
        } else {
            const int got = Variant::Compare(c.left, c.right);
            // Reduces the result to its sign, so Compare may return another magnitude: 7 gives 1 -
            // 0 = 1.
            EXPECT_EQ((got > 0) - (got < 0), c.order);
        }
    }
}

}  // namespace
