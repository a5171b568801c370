// zv: utf-8 literals
// Ctrl+Enter in a multi-line cell: a line break, and the row grows by the line being typed.
#include "EditFixture.h"
#include "platform/testing/QtDriver.h"

namespace {

// ---- Ctrl+Enter in a multi-line cell ------------------------------------------------------

class CtrlEnter : public EditGrid {
protected:
    void SetUp() override {
        EditGrid::SetUp();
        g->SetMultilinecells(true);
        g->SizeWhileTyping()->SetHeight(true);
    }
    void TearDown() override {
        qtdrv::HoldModifiers(qtdrv::NoMod);
        EditGrid::TearDown();
    }
    // Ctrl (or Shift) held as a key goes down in the editor.
    void KeyWith(unsigned mods, Word key) {
        qtdrv::HoldModifiers(mods);
        Key(Inplace(), key);
        qtdrv::HoldModifiers(qtdrv::NoMod);
    }
};

// The line break being typed makes the row one line higher than its text; the row does not
// shrink back while the text still needs its lines.
TEST_F(CtrlEnter, GrowsTheRowByTheLineBeingTyped) {
    std::vector<int> sized;
    g->OnEndRowSize = [&](TObject*, int r) { sized.push_back(r); };
    const int plain = g->RowHeights(2);
    Go(1, 2);
    Key(g, VK_F2);
    ASSERT_TRUE(InplaceShown());
    ASSERT_TRUE(Inplace()->EditStyle() & ES_MULTILINE);
    Type(Inplace(), "one");
    KeyWith(qtdrv::Ctrl, VK_RETURN);
    EXPECT_TRUE(InplaceShown()) << "Ctrl+Enter does not leave the cell";
    const int two = g->RowHeights(2);
    EXPECT_GT(two, plain);
    EXPECT_EQ(sized, std::vector<int>{2});
    Inplace()->Perform(WM_CHAR, '\n', 0);
    Type(Inplace(), "two");
    EXPECT_EQ(Inplace()->Text(), "one\r\ntwo");
    KeyWith(qtdrv::Shift, VK_RETURN);
    EXPECT_GT(g->RowHeights(2), two) << "a third line";
    EXPECT_EQ(sized.size(), 2u);
}

// Without the settings that allow it nothing grows; a plain Enter never grows the row.
TEST_F(CtrlEnter, GrowsOnlyWithItsSettings) {
    struct Case {
        const char* name;
        bool multiline, sizeHeight;
        unsigned mods;
    };
    const Case cases[] = {{"no Multilinecells", false, true, qtdrv::Ctrl},
                          {"no SizeWhileTyping.Height", true, false, qtdrv::Ctrl},
                          {"plain Enter", true, true, qtdrv::NoMod}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        g->SetMultilinecells(c.multiline);
        g->SizeWhileTyping()->SetHeight(c.sizeHeight);
        int events = 0;
        g->OnEndRowSize = [&](TObject*, int) { ++events; };
        const int plain = g->RowHeights(1);
        Go(1, 1);
        Key(g, VK_F2);
        Type(Inplace(), "a");
        KeyWith(c.mods, VK_RETURN);
        EXPECT_EQ(g->RowHeights(1), plain) << c.name;
        EXPECT_EQ(events, 0) << c.name;
    }
}

}  // namespace
