// The always-open editor (Navigation.AlwaysEdit): the focus arriving and the keys that move
// reopen it; a link's pop-up exit is let pass.
#include "EditFixture.h"

namespace {

class AlwaysEdit : public EditGrid {
protected:
    void SetUp() override {
        EditGrid::SetUp();
        g->SetBounds(0, 0, 400, 200);
        g->Navigation()->SetAlwaysEdit(true);
        for (int c = 1; c < 5; ++c)
            for (int r = 1; r < 6; ++r) g->SetCellEx(c, r, "셀" + std::to_string(c) + std::to_string(r));
    }
    // Opens and closes the text editor once, so that the grid has its editor object.
    void MakeEditor() {
        Go(1, 1);
        Key(g, VK_F2);
        ASSERT_TRUE(InplaceShown());
        Key(Inplace(), VK_ESCAPE);
        ASSERT_FALSE(InplaceShown());
    }
    void FocusFrom(HWND From) { g->Perform(WM_SETFOCUS, WPARAM(From), 0); }
};

// The focus arriving on the grid opens the text editor on the current cell, unless the
// focus comes from that editor, the cell is no plain text cell or lies out of view.
TEST_F(AlwaysEdit, FocusArrivingReopensTheTextEditor) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool fromEditor;
        bool opens;
    };
    const Case cases[] = {
        {"from elsewhere", [] {}, false, true},
        {"from the editor itself", [] {}, true, false},
        {"AlwaysEdit off", [this] { g->Navigation()->SetAlwaysEdit(false); }, false, false},
        {"a combo cell", [this] { Kind(edComboEdit); }, false, false},
        {"a numeric cell", [this] { Kind(edNumeric); }, false, false},
        {"scrolled out of view",
         [this] {
             g->SetRowCount(60);
             g->SetTopRow(30);
         },
         false, false},
        {"a check box cell", [this] { g->AddCheckBox(2, 2, false, false); }, false, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        g->HandleNeeded();
        MakeEditor();
        Go(2, 2);
        c.arrange();
        FocusFrom(c.fromEditor ? Inplace()->Handle() : nullptr);
        EXPECT_EQ(InplaceShown(), c.opens) << c.name;
        if (c.opens) EXPECT_EQ(Inplace()->Text(), "셀22") << c.name;
    }
}

// Before the grid ever had a text editor only a cell with a combo button opens one.
TEST_F(AlwaysEdit, WithoutAnEditorObjectOnlyComboCellsOpen) {
    Go(2, 2);
    FocusFrom(nullptr);
    EXPECT_EQ(g->GetInplaceEditor(), nullptr);
    EXPECT_FALSE(g->EditorOpen());

    g->OnHasComboBox = [](TObject*, int, int, bool& has) { has = true; };
    g->AddComboString("가");
    Kind(edComboEdit);
    FocusFrom(nullptr);
    EXPECT_TRUE(g->EditorOpen());
    EXPECT_EQ(g->EditControl(), g->Editors().Combo);

    TearDown();
    SetUp();
    g->MouseActions()->SetDirectEdit(true);
    g->OnHasComboBox = [](TObject*, int, int, bool& has) { has = true; };
    Kind(edComboEdit);
    FocusFrom(nullptr);
    EXPECT_FALSE(g->EditorOpen()) << "DirectEdit opens combos by the mouse, not by the focus";
}

// The key releases that follow a move open the editor on the cell reached.
TEST_F(AlwaysEdit, ArrowAndTabReleasesOpenTheEditor) {
    struct Case {
        Word key;
        bool tabs, opens;
    };
    const Case cases[] = {{VK_DOWN, false, true},  {VK_LEFT, false, true}, {VK_TAB, true, true},
                          {VK_TAB, false, false},  {VK_HOME, false, false}, {VK_RETURN, false, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        if (c.tabs) g->SetOptions(g->Options() + TGridOptions{goTabs});
        MakeEditor();
        Go(2, 3);
        g->Perform(WM_KEYUP, c.key, 0);
        EXPECT_EQ(InplaceShown(), c.opens) << c.key;
        if (c.opens) EXPECT_EQ(Inplace()->Text(), "셀23") << c.key;
    }
    TearDown();
    SetUp();
    g->Navigation()->SetAlwaysEdit(false);
    MakeEditor();
    g->Perform(WM_KEYUP, VK_DOWN, 0);
    EXPECT_FALSE(InplaceShown()) << "without AlwaysEdit";
}

// The whole move: Down in the open editor writes the cell, moves, and the release opens
// the editor again below.
TEST_F(AlwaysEdit, DownWalksWithTheEditorOpen) {
    Go(1, 1);
    Key(g, VK_F2);
    Inplace()->SelectAll();
    Type(Inplace(), "새");
    Key(Inplace(), VK_DOWN);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->GetCellEx(1, 1), "새");
    g->Perform(WM_KEYUP, VK_DOWN, 0);
    ASSERT_TRUE(InplaceShown());
    EXPECT_EQ(Inplace()->Text(), "셀12");
}

// Keys that move end the incremental search, Home does not.
TEST_F(AlwaysEdit, MovingKeyReleasesEndTheIncrementalSearch) {
    g->Navigation()->SetAlwaysEdit(false);
    g->SetOptions(g->Options() - TGridOptions{goEditing});
    g->Navigation()->SetAutoGotoWhenSorted(true);
    g->Navigation()->SetAutoGotoIncremental(true);
    for (int r = 1; r < 6; ++r) g->SetCellEx(1, r, "x" + std::to_string(r));
    struct Case {
        Word key;
        bool clears;
    };
    for (const Case c : {Case{VK_END, true}, Case{VK_DOWN, true}, Case{VK_DELETE, true}, Case{VK_INSERT, true},
                         Case{VK_HOME, false}, Case{'A', false}}) {
        g->Perform(WM_CHAR, Byte('x'), 0);
        g->Perform(WM_KEYUP, c.key, 0);
        EXPECT_EQ(g->IncrementalSearch().empty(), c.clears) << c.key;
        g->Perform(WM_KEYUP, VK_END, 0);
    }
}

// A link's pop-up that lost the activation: the focus coming back is let pass once, and
// the always-open editor does not jump over the cell the pop-up was editing.
TEST_F(AlwaysEdit, PopupExitLetsOneFocusArrivalPass) {
    MakeEditor();
    Go(2, 2);
    g->SetPopupExit();
    FocusFrom(nullptr);
    EXPECT_FALSE(InplaceShown());
    EXPECT_FALSE(g->PopupExit());
    FocusFrom(nullptr);
    EXPECT_TRUE(InplaceShown()) << "the next arrival is the grid's again";
}

// While an editor control is being hidden the grid keeps the edit: its kill-focus and exit
// are not processed.
TEST_F(AlwaysEdit, HidingAnEditorControlIsNoExit) {
    int exits = 0;
    g->OnExit = [&](TObject*) { ++exits; };
    Kind(edEditBtn);
    Go(1, 1);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorOpen());
    g->OnEditingDone = [&](TObject*) {
        EXPECT_EQ(g->Perform(WM_KILLFOCUS, 0, 0), 1);
        g->Perform(CM_EXIT, 0, 0);
    };
    g->HideInplaceEdit();
    EXPECT_EQ(exits, 0);
    g->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(exits, 1);
}

}  // namespace
