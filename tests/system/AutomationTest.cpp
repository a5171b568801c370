// Automation: no program here can be driven, and values convert to text as the forms read them.
#include <gtest/gtest.h>

#include "platform/system/ComObj.h"

namespace {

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

}  // namespace
