// Undo of typed edits keeps to the cells that were typed in: a sort between the edit and the
// undo moves the recorded edits with their rows, and an edit made after an undo goes behind
// the undone one.
#include <functional>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "platform/controls/Messages.h"

namespace {

class UndoAfterEdits : public EditGrid {
protected:
    void SetUp() override {
        EditGrid::SetUp();
        g->SetUndoRedo(&undo);
        g->SortSettings()->SetShow(true);
        // Pupils and their marks; texts starting with x are refused.
        const char* names[] = {"", "박", "김", "이", "최", "정"};
        const char* marks[] = {"", "60", "90", "45", "75", "50"};
        for (int r = 1; r < 6; ++r) {
            g->SetCellEx(1, r, names[r]);
            g->SetCellEx(3, r, marks[r]);
        }
        g->OnCellValidate = [](TObject*, int, int, AnsiString& Value, bool& Valid) {
            Valid = Value.empty() || Value[0] != 'x';
        };
    }
    void TearDown() override {
        g->OnCellValidate = nullptr;
        g->SetUndoRedo(nullptr);
        EditGrid::TearDown();
    }
    // Types a text into a cell and ends it with Enter, as the keyboard does.
    void TypeInto(int c, int r, const AnsiString& text) {
        g->FocusCell(c, r, true);
        g->ShowEditor();
        TInplaceEdit* ed = g->InplaceEditor();
        ASSERT_TRUE(ed && ed->Visible());
        ed->SetText(text);
        ed->Perform(WM_KEYDOWN, VK_RETURN, 0);
        ed->Perform(WM_CHAR, '\r', 0);
    }
    void ClickHeader(int c) {
        const TRect x = g->CellRect(c, 0);
        const LPARAM at = MakeLParam((x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2);
        g->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
        g->Perform(WM_LBUTTONUP, 0, at);
    }
    // The mark of a pupil, wherever the sorts put the pupil's row.
    std::string MarkOf(const char* name) {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetCellEx(1, r) == name) return g->GetCellEx(3, r);
        return "(no row)";
    }
    std::vector<std::string> Marks() {
        std::vector<std::string> v;
        for (const char* n : {"박", "김", "이", "최", "정"}) v.push_back(MarkOf(n));
        return v;
    }

    TDarAvodUndoRedo undo{nullptr};
};

// 박's 60 typed over with 77, then the rows sorted: Undo gives 박 60 back and leaves every
// other pupil's mark alone; Redo brings 77 back to 박. The sorts: a click on the mark header
// (ascending), two clicks (descending), a click on the name header, and a sort of the mark
// column alone (its cells trade places, the names stay).
TEST_F(UndoAfterEdits, AnEditFollowsItsRowThroughASort) {
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda*)> sort;
        bool wholeRows;
    } sorts[] = {
        {"mark header", [this](ZIzeDavudaVeda*) { ClickHeader(3); }, true},
        {"mark header twice", [this](ZIzeDavudaVeda*) { ClickHeader(3); ClickHeader(3); }, true},
        {"name header", [this](ZIzeDavudaVeda*) { ClickHeader(1); }, true},
        {"the mark column alone",
         [](ZIzeDavudaVeda* h) {
             h->SortSettings()->SetSingleColumn(true);
             h->SortSettings()->SetColumn(3);
             h->QSort();
         },
         false},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.name);
        TearDown();
        SetUp();
        TypeInto(3, 1, "77");
        ASSERT_EQ(g->GetCellEx(3, 1), "77");
        ASSERT_TRUE(undo.CanUndo());
        s.sort(g);
        int typedRow = -1;  // where the 77 went
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetCellEx(3, r) == "77") typedRow = r;
        ASSERT_NE(typedRow, 1) << "the sort moved the typed cell";
        const std::vector<std::string> before = Marks();
        undo.Undo();
        EXPECT_EQ(g->GetCellEx(3, typedRow), "60") << "the typed cell, where the sort put it";
        for (int r = 1; r < g->RowCount(); ++r)
            if (r != typedRow) EXPECT_NE(g->GetCellEx(3, r), "60") << "row " << r << " got the undone text";
        EXPECT_EQ(g->Row(), typedRow);
        if (s.wholeRows) {
            std::vector<std::string> after = before;
            after[0] = "60";
            EXPECT_EQ(Marks(), after) << "박 has 60 back, the others keep theirs";
        }
        undo.Redo();
        EXPECT_EQ(g->GetCellEx(3, typedRow), "77");
    }
}

// Undo, then a new edit elsewhere: the undone edit stays in the list before the new one (the
// component keeps what was undone), nothing is left to redo, and the undos step back through
// the new edit and then the undone one, each in its own row.
TEST_F(UndoAfterEdits, AnEditAfterAnUndoGoesBehindTheUndoneOne) {
    TypeInto(3, 1, "77");
    undo.Undo();
    ASSERT_EQ(g->GetCellEx(3, 1), "60");
    TypeInto(3, 5, "88");
    ASSERT_EQ(g->GetCellEx(3, 5), "88");
    EXPECT_FALSE(undo.CanRedo());
    ASSERT_EQ(undo.Items()->Count(), 2);
    undo.Undo();
    EXPECT_EQ(g->GetCellEx(3, 5), "50");
    EXPECT_EQ(g->GetCellEx(3, 1), "60");
    undo.Undo();
    EXPECT_EQ(g->GetCellEx(3, 1), "60");
    EXPECT_EQ(g->GetCellEx(3, 5), "50");
    EXPECT_FALSE(undo.CanUndo());
}

}  // namespace
