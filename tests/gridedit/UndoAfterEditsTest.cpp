// Undo of typed edits keeps to the cells that were typed in: a sort, a row or column
// inserted, removed, moved or hidden between the edit and the undo moves the recorded edits
// with their rows and columns (or drops those whose row or column went), and an edit made
// after an undo goes behind the undone one.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "platform/controls/Messages.h"

namespace {

class UndoAfterEdits : public EditGrid {
protected:
    void SetUp() override {
        EditGrid::SetUp();
        // The cases of a table share the component: each starts with an empty list.
        undo.Reset();
        g->SetUndoRedo(&undo);
        g->SortSettings()->SetShow(true);
        // Pupils and their marks; texts starting with x are refused.
        const char* names[] = {"", "박", "김", "이", "최", "정"};
        const char* marks[] = {"", "60", "90", "45", "75", "50"};
        g->SetCellEx(1, 0, "이름");
        g->SetCellEx(2, 0, "반");
        g->SetCellEx(3, 0, "점수");
        g->SetCellEx(4, 0, "비고");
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

    // The real column headed Title, wherever the moves put it.
    int RealColOf(const char* Title) {
        for (int c = 0; c < g->TotalColCount(); ++c)
            if (g->GetCellsEx(c, 0) == Title) return c;
        return -1;
    }
    // Every pupil's mark by real row, hidden rows included; a row without a name (one put in)
    // by its real index.
    std::map<std::string, std::string> Sheet() {
        std::map<std::string, std::string> m;
        const int name = RealColOf("이름"), mark = RealColOf("점수");
        for (int r = 1; r < g->TotalRowCount(); ++r) {
            const std::string n = name < 0 ? "row " + std::to_string(r) : std::string(g->GetCellsEx(name, r));
            m[n.empty() ? "row " + std::to_string(r) : n] = mark < 0 ? "(no column)" : std::string(g->GetCellsEx(mark, r));
        }
        return m;
    }
    // The real row of a pupil.
    int RealRowOf(const char* Name) {
        const int name = RealColOf("이름");
        for (int r = 1; r < g->TotalRowCount(); ++r)
            if (g->GetCellsEx(name, r) == Name) return r;
        return -1;
    }

    TDarAvodUndoRedo undo{nullptr};
};

// 이's 45 typed over with 77, then rows or columns change around it: Undo gives 이 45 back
// and the current cell goes to 이's mark, every other cell (rows put in and hidden ones
// included) keeps its text; Redo brings 77 back to 이.
TEST_F(UndoAfterEdits, AnEditFollowsItsCellThroughRowAndColumnChanges) {
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda*)> change;
    } changes[] = {
        {"a row inserted above", [](ZIzeDavudaVeda* h) { h->InsertRows(1, 1); }},
        {"two rows inserted just above", [](ZIzeDavudaVeda* h) { h->InsertRows(3, 2); }},
        {"a row inserted below", [](ZIzeDavudaVeda* h) { h->InsertRows(4, 1); }},
        {"a row removed above", [](ZIzeDavudaVeda* h) { h->RemoveRows(1, 1); }},
        {"two rows removed above by the node code", [](ZIzeDavudaVeda* h) { h->RemoveRowsInternal(1, 2); }},
        {"a row moved from above to below", [](ZIzeDavudaVeda* h) { h->MoveRow(1, 5); }},
        {"a row moved from below to above", [](ZIzeDavudaVeda* h) { h->MoveRow(5, 1); }},
        {"the row itself moved up", [](ZIzeDavudaVeda* h) { h->MoveRow(3, 1); }},
        {"the row swapped with another", [](ZIzeDavudaVeda* h) { h->SwapRows(3, 5); }},
        {"a row hidden above", [](ZIzeDavudaVeda* h) { h->HideRow(1); }},
        {"a list of rows hidden above",
         [](ZIzeDavudaVeda* h) {
             TIntList list(0, 0);
             list.Add(1);
             list.Add(2);
             h->HideRowList(&list);
         }},
        {"a range hidden above", [](ZIzeDavudaVeda* h) { h->HideRowsEx(1, 2); }},
        {"a row hidden above, then one inserted above",
         [](ZIzeDavudaVeda* h) {
             h->HideRow(2);
             h->InsertRows(1, 1);
         }},
        {"a row hidden above, then the row moved", [](ZIzeDavudaVeda* h) {
             h->HideRow(1);
             h->MoveRow(2, 4);
         }},
        {"a column inserted left", [](ZIzeDavudaVeda* h) { h->InsertCols(1, 1); }},
        {"a column removed left", [](ZIzeDavudaVeda* h) { h->RemoveCols(2, 1); }},
        {"the mark column moved left", [](ZIzeDavudaVeda* h) { h->MoveColumn(3, 1); }},
        {"a column moved from the right over it", [](ZIzeDavudaVeda* h) { h->MoveColumn(4, 2); }},
        {"the mark column swapped", [](ZIzeDavudaVeda* h) { h->SwapColumns(3, 4); }},
        {"a column hidden left", [](ZIzeDavudaVeda* h) { h->HideColumn(2); }},
        {"a column hidden left, then one inserted left", [](ZIzeDavudaVeda* h) {
             h->HideColumn(2);
             h->InsertCols(1, 1);
         }},
    };
    for (const auto& k : changes) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        TypeInto(3, 3, "77");
        ASSERT_EQ(g->GetCellEx(3, 3), "77");
        k.change(g);
        std::map<std::string, std::string> want = Sheet();
        ASSERT_EQ(want["이"], "77");
        undo.Undo();
        want["이"] = "45";
        EXPECT_EQ(Sheet(), want);
        EXPECT_EQ(g->Row(), g->DisplRowIndex(RealRowOf("이")));
        EXPECT_EQ(g->Col(), g->DisplColIndex(RealColOf("점수")));
        undo.Redo();
        want["이"] = "77";
        EXPECT_EQ(Sheet(), want);
    }
}

// A change whose row or column is removed goes with it: the others still undo, each in its own
// cell, and one undone before the removal is still there to redo.
TEST_F(UndoAfterEdits, AnEditGoesWithItsRowOrColumn) {
    TypeInto(3, 3, "77");  // 이
    TypeInto(3, 5, "88");  // 정
    g->RemoveRows(3, 1);
    std::map<std::string, std::string> want = Sheet();
    ASSERT_EQ(undo.Items()->Count(), 1);
    undo.Undo();
    want["정"] = "50";
    EXPECT_EQ(Sheet(), want);
    EXPECT_FALSE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(Sheet(), want);

    // Undone, then the row of an older change goes: the undone one is still to redo.
    TearDown();
    SetUp();
    TypeInto(3, 2, "66");  // 김
    TypeInto(3, 4, "99");  // 최
    undo.Undo();
    ASSERT_EQ(g->GetCellEx(3, 4), "75");
    g->RemoveRowsInternal(2, 1);
    EXPECT_EQ(undo.Level(), 0);
    ASSERT_TRUE(undo.CanRedo());
    undo.Redo();
    EXPECT_EQ(g->GetCellEx(3, 3), "99") << "최, one row up";
    EXPECT_FALSE(undo.CanRedo());

    // The mark column removed: nothing is left to undo, and no other cell changes.
    TearDown();
    SetUp();
    TypeInto(3, 3, "77");
    g->RemoveCols(3, 1);
    want = Sheet();
    EXPECT_FALSE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(Sheet(), want);
}

// A hidden row keeps its changes: Undo writes the old text into the hidden row (there is no
// cell to go to, so the current cell stays), and the row shown again holds it; Redo then goes
// to the row.
TEST_F(UndoAfterEdits, AHiddenRowKeepsItsEdits) {
    TypeInto(3, 3, "77");
    g->FocusCell(2, 1, true);
    g->HideRow(3);
    std::map<std::string, std::string> want = Sheet();
    undo.Undo();
    want["이"] = "45";
    EXPECT_EQ(Sheet(), want);
    EXPECT_EQ(g->GetCellsEx(3, 3), "45");
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 1);
    g->UnHideRowsAll();
    EXPECT_EQ(g->GetCellEx(3, 3), "45");
    EXPECT_EQ(g->GetCellEx(1, 3), "이");
    undo.Redo();
    EXPECT_EQ(g->GetCellEx(3, 3), "77");
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), 3);
}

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

// Edits in the note column (the last) and the mark column, then columns hidden since: each
// undo and redo writes its own cell wherever the column stands, the last column hidden
// included (it has no display column, yet its cells are in the grid), moves the level one
// step and leaves the older edits to undo; the current cell goes to the edit's row, on the
// shown column in the column's place or before it. Shown again, every cell holds its text.
TEST_F(UndoAfterEdits, AnEditInAColumnHiddenSinceUndoesWhereverTheColumnStands) {
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda*)> change;
    } changes[] = {
        {"the last column hidden", [](ZIzeDavudaVeda* h) { h->HideColumn(4); }},
        {"the last two columns hidden", [](ZIzeDavudaVeda* h) { h->HideColumns(3, 4); }},
        {"a middle column hidden", [](ZIzeDavudaVeda* h) { h->HideColumn(3); }},
        {"the last row hidden", [](ZIzeDavudaVeda* h) { h->HideRow(5); }},
        {"the last column and the last row hidden",
         [](ZIzeDavudaVeda* h) {
             h->HideColumn(4);
             h->HideRow(5);
         }},
        {"the last column hidden, then one inserted before it",
         [](ZIzeDavudaVeda* h) {
             h->HideColumn(4);
             h->InsertCols(1, 1);
         }},
        {"the last column hidden, then the column count raised and lowered again",
         [](ZIzeDavudaVeda* h) {
             h->HideColumn(4);
             h->SetColCount(h->ColCount() + 2);
             h->SetColCount(h->ColCount() - 2);
         }},
    };
    for (const auto& k : changes) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        TypeInto(3, 3, "77");      // 이's mark
        TypeInto(4, 3, "전학");    // 이's note
        TypeInto(4, 5, "결석");    // 정's note, the last row
        k.change(g);
        const int note = RealColOf("비고"), mark = RealColOf("점수");
        ASSERT_GE(note, 0);
        // Each step: the cell it writes, by real column and real row, and the text.
        const struct {
            int col, row;
            const char* undone;
            const char* redone;
        } steps[] = {{note, 5, "", "결석"}, {note, 3, "", "전학"}, {mark, 3, "45", "77"}};
        for (int i = 0; i < 3; ++i) {
            const auto& s = steps[i];
            EXPECT_NO_THROW(undo.Undo()) << "undo " << i;
            EXPECT_EQ(undo.Level(), 2 - i);
            EXPECT_EQ(g->GetCellsEx(s.col, s.row), s.undone) << "undo " << i;
            if (!g->IsHiddenRow(s.row)) {
                EXPECT_EQ(g->Row(), g->DisplRowIndex(s.row)) << "undo " << i;
                EXPECT_EQ(g->Col(), std::min(g->DisplColIndex(s.col), g->ColCount() - 1)) << "undo " << i;
            }
        }
        EXPECT_FALSE(undo.CanUndo());
        for (int i = 2; i >= 0; --i) {
            EXPECT_NO_THROW(undo.Redo()) << "redo " << i;
            EXPECT_EQ(g->GetCellsEx(steps[i].col, steps[i].row), steps[i].redone) << "redo " << i;
        }
        EXPECT_EQ(undo.Level(), 3);
        g->UnHideColumnsAll();
        g->UnHideRowsAll();
        EXPECT_EQ(g->GetCellEx(RealColOf("비고"), 3), "전학");
        EXPECT_EQ(g->GetCellEx(RealColOf("비고"), 5), "결석");
        EXPECT_EQ(g->GetCellEx(RealColOf("점수"), 3), "77");
        EXPECT_EQ(g->GetCellEx(RealColOf("점수"), 5), "50");
    }
}

}  // namespace
