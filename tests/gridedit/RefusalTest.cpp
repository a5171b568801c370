// A text the cell validation refuses, typed into a shown grid as the window system delivers
// keys and clicks: it reaches neither the cell nor the undo list, and no second validation
// takes another value in its place; an editor closed after a refusal ends that edit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "ShownGridKeys.h"
#include "platform/testing/QtDriver.h"

namespace {

class Refusal : public EditGrid {
protected:
    void SetUp() override {
        EditGrid::SetUp();
        asked.clear();
        undo = std::make_unique<TDarAvodUndoRedo>(nullptr);
        g->SetUndoRedo(undo.get());
        g->SetCellEx(1, 1, "Kim");
        g->SetCellEx(1, 2, "Lee");
        g->SetCellEx(1, 3, "Park");
        // Texts beginning with "x" are refused.
        g->OnCellValidate = [this](TObject*, int, int, AnsiString& Value, bool& Valid) {
            asked.push_back(Value);
            Valid = Value.empty() || Value[0] != 'x';
        };
        ShowOnForm();
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    void TearDown() override {
        g->OnCellValidate = nullptr;
        g->SetUndoRedo(nullptr);
        EditGrid::TearDown();
        qtdrv::ProcessEvents();
    }
    void ClickCell(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        qtdrv::Click(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
        qtdrv::ProcessEvents();
    }
    static void Keys(const std::string& s) { shownkeys::Keys(s); }
    static void Enter() { shownkeys::Enter(); }
    static void Escape() {
        qtdrv::SendKeyToFocus(qtdrv::Key_Escape, "\x1b");
        qtdrv::ProcessEvents();
    }
    // Click (1,2), type a refused text, Enter: the editor stays on the cell.
    void RefuseOnLee() {
        ClickCell(1, 2);
        ASSERT_EQ(g->Col(), 1);
        ASSERT_EQ(g->Row(), 2);
        Keys("x1");
        ASSERT_TRUE(InplaceShown());
        Enter();
        ASSERT_EQ(asked, std::vector<AnsiString>{"x1"});
        ASSERT_EQ(g->GetCellEx(1, 2), "Lee");
        ASSERT_TRUE(InplaceShown());
        asked.clear();
    }

    std::unique_ptr<TDarAvodUndoRedo> undo;
    std::vector<AnsiString> asked;
};

TEST_F(Refusal, ARefusedTextEnteredStaysOutOfTheCellAndTheUndoList) {
    g->SetCellEx(1, 2, "60");
    ClickCell(1, 2);
    Keys("x1");
    ASSERT_TRUE(InplaceShown());
    Enter();
    EXPECT_EQ(asked, std::vector<AnsiString>{"x1"}) << "asked once, for the refused text only";
    EXPECT_EQ(g->GetCellEx(1, 2), "60");
    EXPECT_FALSE(undo->CanUndo());
    ASSERT_TRUE(InplaceShown()) << "editing goes on in the cell";
    EXPECT_EQ(Inplace()->Text(), "60");
    EXPECT_EQ(g->Row(), 2);
    // The text accepted next is undone to the cell's text before the edit.
    Keys("\b\b75");
    Enter();
    EXPECT_EQ(asked, (std::vector<AnsiString>{"x1", "75"}));
    EXPECT_EQ(g->GetCellEx(1, 2), "75");
    undo->Undo();
    EXPECT_EQ(g->GetCellEx(1, 2), "60");
    EXPECT_FALSE(undo->CanUndo());
}

// After a refusal the editor is closed, by code or with Escape, and code changes the current
// cell: the next edit is judged and undone against the cell as the code left it, and moving
// the current cell validates nothing.
TEST_F(Refusal, AnEditorClosedAfterARefusalEndsTheEdit) {
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda*)> change;
        const char* before;  // (1,2) after the change
    } changes[] = {
        {"rows inserted above", [](ZIzeDavudaVeda* g) { g->InsertRows(1, 1); }, "Kim"},
        {"text set", [](ZIzeDavudaVeda* g) { g->SetCellEx(1, 2, "Choi"); }, "Choi"},
        {"grid cleared", [](ZIzeDavudaVeda* g) { g->Clear(); }, ""},
        {"rows swapped", [](ZIzeDavudaVeda* g) { g->SwapRows(1, 2); }, "Kim"},
        {"text set by real row", [](ZIzeDavudaVeda* g) { g->SetCellsEx(1, 2, "Choi"); }, "Choi"},
    };
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda*)> close;
    } closers[] = {
        {"HideEditor", [](ZIzeDavudaVeda* g) { g->HideEditor(); }},
        {"Escape", [](ZIzeDavudaVeda*) { Escape(); }},
    };
    for (const auto& close : closers)
        for (const auto& k : changes) {
            SCOPED_TRACE(std::string(close.name) + ", " + k.name);
            TearDown();
            SetUp();
            RefuseOnLee();
            if (HasFatalFailure()) return;
            close.close(g);
            EXPECT_FALSE(InplaceShown());
            EXPECT_FALSE(g->EditPending());
            EXPECT_EQ(g->GetCellEx(1, 2), "Lee");
            k.change(g);
            ASSERT_EQ(g->GetCellEx(1, 2), k.before);
            const AnsiString below = g->GetCellEx(1, 3);
            g->SetRow(3);
            g->SetRow(2);
            EXPECT_TRUE(asked.empty()) << "a move after the change validates nothing";
            EXPECT_FALSE(undo->CanUndo());
            EXPECT_EQ(g->GetCellEx(1, 2), k.before);
            EXPECT_EQ(g->GetCellEx(1, 3), below);
            g->SetFocus();
            qtdrv::ProcessEvents();
            Keys("Yun");
            Enter();
            EXPECT_EQ(asked, std::vector<AnsiString>{"Yun"});
            EXPECT_EQ(g->GetCellEx(1, 2), "Yun");
            undo->Undo();
            EXPECT_EQ(g->GetCellEx(1, 2), k.before);
            EXPECT_FALSE(undo->CanUndo());
        }
}

// A text typed after a refusal and then closed by code is judged once, as when the user
// leaves the cell: a refused one leaves the cell and the undo list as they were, an accepted
// one is kept and undone to the text before the edit. Either way nothing stays pending.
TEST_F(Refusal, ATextTypedAfterARefusalAndClosedByCodeIsJudgedOnce) {
    const struct {
        const char* typed;
        const char* cell;
        bool undoable;
    } cases[] = {
        {"x2", "Lee", false},
        {"Yun", "Yun", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        TearDown();
        SetUp();
        RefuseOnLee();
        if (HasFatalFailure()) return;
        Keys(std::string(3, '\b') + k.typed);
        g->HideEditor();
        EXPECT_FALSE(InplaceShown());
        EXPECT_FALSE(g->EditPending());
        EXPECT_EQ(asked, std::vector<AnsiString>{k.typed});
        EXPECT_EQ(g->GetCellEx(1, 2), k.cell);
        EXPECT_EQ(undo->CanUndo(), k.undoable);
        g->SetRow(3);
        g->SetRow(2);
        EXPECT_EQ(asked.size(), 1u) << "a move after the close validates nothing";
        EXPECT_EQ(g->GetCellEx(1, 2), k.cell);
        EXPECT_EQ(g->GetCellEx(1, 3), "Park");
        if (k.undoable) {
            undo->Undo();
            EXPECT_EQ(g->GetCellEx(1, 2), "Lee");
        }
    }
}

// Type over Lee and click column 1's header to sort by it: the click leaves the cell as any
// move does. A refused text stops the sort (Lee stays the current row's pupil and editing goes
// on there, and a second click, with nothing typed since, sorts); an accepted one is the
// cell's and sorts with the rest.
TEST_F(Refusal, ARefusedTextStopsAHeaderSort) {
    const struct {
        const char* typed;
        std::vector<std::string> column;  // rows 1-5 after the click
        int row;                          // the current row after it
    } cases[] = {
        {"x1", {"Kim", "Lee", "Park", "", ""}, 2},
        {"Ahn", {"", "", "Ahn", "Kim", "Park"}, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        TearDown();
        SetUp();
        g->SortSettings()->SetShow(true);
        ClickCell(1, 2);
        Keys(k.typed);
        ASSERT_TRUE(InplaceShown());
        ClickCell(1, 0);
        std::vector<std::string> column;
        for (int r = 1; r < 6; ++r) column.push_back(g->GetCellEx(1, r));
        EXPECT_EQ(column, k.column);
        EXPECT_EQ(asked, std::vector<AnsiString>{k.typed}) << "judged once";
        EXPECT_EQ(g->Row(), k.row);
        if (k.typed[0] != 'x') continue;
        EXPECT_TRUE(InplaceShown()) << "editing goes on in the refused cell";
        EXPECT_EQ(Inplace()->Text(), "Lee");
        EXPECT_FALSE(undo->CanUndo());
        ClickCell(1, 0);
        column.clear();
        for (int r = 1; r < 6; ++r) column.push_back(g->GetCellEx(1, r));
        EXPECT_EQ(column, (std::vector<std::string>{"", "", "Kim", "Lee", "Park"}))
            << "nothing typed since: the second click sorts";
        EXPECT_EQ(asked.size(), 1u);
    }
}

}  // namespace
