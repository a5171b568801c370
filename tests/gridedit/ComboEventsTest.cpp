// What the combo editor reports to the grid's owner: a choice by key, by the wheel or from
// the list (OnComboChange, OnComboObjectChange), a typed text, and the list closing
// (OnComboCloseUp); with the grid on a shown form and without a window.
#include <vector>

#include "EditFixture.h"
#include "platform/testing/QtDriver.h"

namespace {

class ComboEvents : public EditGrid, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EditGrid::SetUp();
        if (GetParam()) ShowOnForm();
        for (int i = 0; i < 3; ++i) g->AddComboStringObject(names[i], &objects[i]);
        g->OnComboChange = [this](TObject* Sender, int ACol, int ARow, int Index, const AnsiString& S) {
            EXPECT_EQ(Sender, g);
            log.push_back("change " + IntToStr(ACol) + ":" + IntToStr(ARow) + " " + IntToStr(Index) + " " + S);
        };
        g->OnComboObjectChange = [this](TObject* Sender, int, int, int Index, const AnsiString& S, TObject* O) {
            EXPECT_EQ(Sender, g);
            const int which = O == &objects[0] ? 0 : O == &objects[1] ? 1 : O == &objects[2] ? 2 : -1;
            log.push_back("object " + IntToStr(Index) + " " + S + " #" + IntToStr(which));
        };
        g->OnComboCloseUp = [this](TObject* Sender, int ARow, int ACol) {
            EXPECT_EQ(Sender, g);
            log.push_back("closeup " + IntToStr(ACol) + ":" + IntToStr(ARow));
        };
    }
    TGridCombo* Open(TEditorType Kind, const AnsiString& Text) {
        this->Kind(Kind);
        g->SetCellEx(2, 3, Text);
        Go(2, 3);
        g->ShowEditor();
        log.clear();
        return g->Editors().Combo;
    }
    static void Notice(TWinControl* c, Word Code) { c->Perform(CN_COMMAND, WPARAM(Code) << 16, 0); }

    const char* names[3] = {"가", "나", "다"};
    TObject objects[3];
    std::vector<AnsiString> log;
};

using Log = std::vector<AnsiString>;

TEST_P(ComboEvents, ArrowKeysChooseTheNextAndThePreviousItem) {
    TGridCombo* c = Open(edComboList, "가");
    ASSERT_EQ(g->EditControl(), c);
    Key(c, VK_DOWN);
    Key(c, VK_DOWN);
    Key(c, VK_DOWN);  // the last already: no choice
    Key(c, VK_UP);
    EXPECT_EQ(log, (Log{"change 2:3 1 나", "object 1 나 #1", "change 2:3 2 다", "object 2 다 #2",
                        "change 2:3 1 나", "object 1 나 #1"}));
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(2, 3), "나");
}

// A pick from the dropped list arrives at the box as CBN_SELCHANGE with the item chosen.
TEST_P(ComboEvents, APickFromTheListAndTheListClosing) {
    TGridCombo* c = Open(edComboList, "가");
    c->SetItemIndex(2);
    Notice(c, CBN_SELCHANGE);
    Notice(c, CBN_CLOSEUP);
    EXPECT_EQ(log, (Log{"change 2:3 2 다", "object 2 다 #2", "closeup 2:3"}));
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(2, 3), "다");
}

// A typed change reports by the item it matches (or -1 and no text), then by its text.
TEST_P(ComboEvents, TypedTextReportsTwice) {
    TGridCombo* c = Open(edComboEdit, "");
    c->SetText("나");
    Notice(c, CBN_EDITCHANGE);
    c->SetText("라");
    Notice(c, CBN_EDITCHANGE);
    EXPECT_EQ(log, (Log{"change 2:3 1 나", "object 1 나 #1", "change 2:3 -1 나", "change 2:3 -1 ",
                        "object -1  #-1", "change 2:3 -1 라"}));
}

// Another combo box of the form sends nothing the grid's owner hears of.
TEST_P(ComboEvents, OnlyTheGridsOwnEditorReports) {
    Open(edComboList, "가");
    TComboBox other(nullptr);
    if (form) other.SetParent(form.get());
    other.Items()->Add("x");
    other.SetItemIndex(0);
    const LPARAM from = LPARAM(other.HandleAllocated() ? other.Handle() : reinterpret_cast<HWND>(&other));
    g->Perform(WM_COMMAND, WPARAM(CBN_SELCHANGE) << 16, from);
    g->Perform(WM_COMMAND, WPARAM(CBN_CLOSEUP) << 16, from);
    EXPECT_TRUE(log.empty());
}

// The box hides its list whenever it is hidden, and the grid hides it as it places it: a
// close-up is reported only for a list that was shown.
TEST_P(ComboEvents, OnlyAListShownClosesUp) {
    Kind(edComboList);
    g->SetCellEx(2, 3, "가");
    Go(2, 3);
    log.clear();
    g->ShowEditor();
    TGridCombo* c = g->Editors().Combo;
    ASSERT_EQ(g->EditControl(), c);
    EXPECT_TRUE(log.empty()) << "on opening: " << log.size();
    Key(c, VK_ESCAPE);
    EXPECT_TRUE(log.empty()) << "on Esc: " << log.size();
    if (!form) return;
    constexpr int Key_F4 = 0x01000033;
    g->ShowEditor();
    ASSERT_EQ(g->EditControl(), c);
    qtdrv::SendKey(c, Key_F4, "");
    ASSERT_TRUE(c->DroppedDown());
    c->SetDroppedDown(false);
    EXPECT_EQ(log, (Log{"closeup 2:3"}));
    g->HideInplaceEdit();
    EXPECT_EQ(log, (Log{"closeup 2:3"}));
}

// Alt+Down opens the list as F4 does; it neither leaves the cell nor picks an item.
TEST_P(ComboEvents, AltDownOpensTheList) {
    TGridCombo* c = Open(edComboList, "가");
    ASSERT_EQ(g->EditControl(), c);
    if (form) qtdrv::SendKey(c, qtdrv::Key_Down, "", qtdrv::Alt);
    else c->Perform(WM_SYSKEYDOWN, VK_DOWN, LPARAM(0x20000000));
    EXPECT_EQ(c->ItemIndex(), 0);
    EXPECT_EQ(g->EditControl(), c);
    EXPECT_TRUE(log.empty()) << log.front();
    if (form) EXPECT_TRUE(c->DroppedDown());
    c->SetDroppedDown(false);
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(2, 3), "가");
}

INSTANTIATE_TEST_SUITE_P(Window, ComboEvents, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shown" : "Windowless"; });

}  // namespace
