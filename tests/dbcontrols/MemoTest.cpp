// The memo: lines, and typing that stops at MaxLength in CP949 bytes.
#include <gtest/gtest.h>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/StdCtrls.h"

namespace {

class MemoTest : public ControlsTest {};

TEST_F(MemoTest, TypingStopsAtMaxLengthInBytes) {
    TForm* f = Form(300, 200, true);
    TMemo* m = Child<TMemo>(f, 10, 10, 200, 100);
    int changes = 0;
    m->OnChange = [&changes](TObject*) { ++changes; };
    m->Lines()->Add("ab");
    m->SetMaxLength(8);
    changes = 0;
    // Typed at the start (where the cursor is): "ab" leaves 6 bytes, three characters.
    qtdrv::CommitText(m, "가나다라");
    EXPECT_EQ(m->Text(), "가나다ab");
    EXPECT_EQ(changes, 1);
    qtdrv::CommitText(m, "x");  // full: nothing goes in, nothing changes
    EXPECT_EQ(m->Text(), "가나다ab");
    EXPECT_EQ(changes, 1);
    // Lines are CR LF separated in Text.
    m->SetMaxLength(0);
    m->Lines()->Add("둘째");
    ASSERT_EQ(m->Lines()->Count(), 2);
    EXPECT_EQ(m->Lines()->Strings(1), "둘째");
    EXPECT_EQ(m->Text(), "가나다ab\r\n둘째");
    m->SetWordWrap(false);
    m->SetScrollBars(ssVertical);
    EXPECT_EQ(m->Lines()->Count(), 2);  // a new window keeps the text
}

}  // namespace
