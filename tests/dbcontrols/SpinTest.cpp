// The spin edit: bounds, steps, and text that is no number.
#include <gtest/gtest.h>

#include "platform/controls/Spin.h"
#include "tests/support/ControlsFixture.h"

namespace {

class SpinTest : public ControlsTest {
protected:
    TSpinEdit* Spin(int lo, int hi) {
        auto* s = Child<TSpinEdit>(Form(), 10, 10, 60, 21);
        s->SetMinValue(lo);
        s->SetMaxValue(hi);
        s->OnChange = [this](TObject*) { ++changes_; };
        return s;
    }
    int changes_ = 0;
};

TEST_F(SpinTest, ValuesStayWithinTheBounds) {
    TSpinEdit* s = Spin(0, 30);
    struct { int set, shown; } cases[] = {{5, 5}, {45, 30}, {-3, 0}, {30, 30}, {0, 0}};
    for (auto c : cases) {
        s->SetValue(c.set);
        EXPECT_EQ(s->Value(), c.shown) << c.set;
        EXPECT_EQ(s->Text(), IntToStr(c.shown)) << c.set;
    }
    // Typed past the bound: read within it, and shown so when the edit is left.
    s->SetText("77");
    EXPECT_EQ(s->Value(), 30);
    s->Perform(CM_EXIT);
    EXPECT_EQ(s->Text(), "30");
    // Narrowing the bounds brings the value in.
    s->SetMaxValue(20);
    EXPECT_EQ(s->Text(), "20");
    // Equal bounds (0 and 0) bound nothing.
    TSpinEdit* free = Spin(0, 0);
    free->SetValue(12345);
    EXPECT_EQ(free->Value(), 12345);
}

TEST_F(SpinTest, TextThatIsNoNumberReadsAsTheMinimum) {
    TSpinEdit* s = Spin(1, 100);
    s->SetText("abc");
    EXPECT_FALSE(s->TextIsNumber());
    EXPECT_EQ(s->Value(), 1);
    s->SetText(" 42 ");
    EXPECT_TRUE(s->TextIsNumber());
    EXPECT_EQ(s->Value(), 42);
    s->SetText("");
    EXPECT_FALSE(s->TextIsNumber());
    s->Perform(CM_EXIT);  // leaving shows the value it reads as
    EXPECT_EQ(s->Text(), "1");
}

TEST_F(SpinTest, ArrowKeysStepByTheIncrementAndStopAtTheBounds) {
    TSpinEdit* s = Spin(1, 10);
    s->SetValue(8);
    s->SetIncrement(2);
    changes_ = 0;
    s->Perform(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(s->Value(), 10);
    s->Perform(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(s->Value(), 10);
    EXPECT_EQ(changes_, 1);  // the second step changed nothing
    s->Perform(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(s->Value(), 8);
    s->SetReadOnly(true);
    s->Perform(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(s->Value(), 8);
}

TEST_F(SpinTest, LettersAreNotTyped) {
    Form(200, 100, true);
    TSpinEdit* s = Spin(0, 100);
    s->SetValue(5);
    qtdrv::SendKey(s, qtdrv::Key_A, "a");
    EXPECT_EQ(s->Text(), "5");
    qtdrv::SendKey(s, qtdrv::Key_1, "1");
    EXPECT_TRUE(s->TextIsNumber());
    EXPECT_NE(s->Text(), "5");
}

}  // namespace
