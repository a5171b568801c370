// The walk to the next editable cell after Enter, and the characters typed on the grid.
#include "EditFixture.h"

namespace {

// A start cell, the settings of the walk and the cell it must end on. Columns come before rows, as
// in AdvanceEdit.
struct WalkCase {
    TAdvanceDirection dir;
    bool forward;
    int fromCol, fromRow, toCol, toRow;
};

class Walk : public EditGrid, public ::testing::WithParamInterface<WalkCase> {};

// A 5 x 6 grid with one fixed row and column: data cells are columns 1-4, rows 1-5.
TEST_P(Walk, StepsAndWraps) {
    const WalkCase& w = GetParam();
    g->Navigation()->SetAdvanceDirection(w.dir);
    Go(w.fromCol, w.fromRow);
    // The third argument forces the walk, so these cases do not depend on AdvanceOnEnter.
    g->AdvanceEdit(w.fromCol, w.fromRow, true, false, w.forward);
    EXPECT_EQ(g->Col(), w.toCol);
    EXPECT_EQ(g->Row(), w.toRow);
    // The grid remembers the cell the walk started from, even after wrapping to the other end.
    EXPECT_EQ(g->AdvanceOrigin(), (TGridCoord{w.fromCol, w.fromRow}));
}

// Left to right, the step after column 4 goes to column 1 of the next row: (4,1) leads to (1,2).
// Top to bottom, the step after row 5 goes to row 1 of the next column: (2,5) leads to (3,1).
// Backwards from (1,1), both directions end on (4,5).
INSTANTIATE_TEST_SUITE_P(
    Directions, Walk,
    ::testing::Values(WalkCase{adLeftRight, true, 1, 1, 2, 1}, WalkCase{adLeftRight, true, 4, 1, 1, 2},
                      WalkCase{adLeftRight, true, 4, 5, 1, 1},  // last cell wraps to the first
                      WalkCase{adLeftRight, false, 2, 3, 1, 3}, WalkCase{adLeftRight, false, 1, 3, 4, 2},
                      WalkCase{adLeftRight, false, 1, 1, 4, 5},
                      WalkCase{adTopBottom, true, 2, 1, 2, 2}, WalkCase{adTopBottom, true, 2, 5, 3, 1},
                      WalkCase{adTopBottom, true, 4, 5, 1, 1},
                      WalkCase{adTopBottom, false, 2, 3, 2, 2}, WalkCase{adTopBottom, false, 2, 1, 1, 5},
                      WalkCase{adTopBottom, false, 1, 1, 4, 5}));

TEST_F(EditGrid, WalkWithoutAdvanceOnEnterOrForceStays) {
    Go(1, 1);
    g->AdvanceEdit(1, 1, false, false, true);
    EXPECT_EQ(g->Col(), 1);
    // Either this setting or the force argument is enough. The same call that stayed in column 1
    // now moves to column 2.
    g->Navigation()->SetAdvanceOnEnter(true);
    g->AdvanceEdit(1, 1, false, false, true);
    EXPECT_EQ(g->Col(), 2);
}

TEST_F(EditGrid, WalkSkipsReadOnlyCellsAndStopsWhenNoneIsEditable) {
    g->SetReadOnly(2, 1, true);
    g->SetReadOnly(3, 1, true);
    Go(1, 1);
    g->AdvanceEdit(1, 1, true, false, true);
    EXPECT_EQ(g->Col(), 4);
    // Nothing editable anywhere: the walk makes one round and nothing moves.
    int asked = 0;
    // This handler receives the row before the column, the reverse of AdvanceEdit.
    g->OnCanEditCell = [&](TObject*, int, int, bool& CanEdit) {
        ++asked;
        CanEdit = false;
    };
    g->AdvanceEdit(4, 1, true, false, true);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 1);
    // The limit is one question for each of the 30 cells plus two to spare, so a walk that never
    // gave up would be caught here.
    EXPECT_LE(asked, 5 * 6 + 2);
}

TEST_F(EditGrid, WalkJumpsOverAMerge) {
    // The merge starts at column 1 of row 2 and spans three columns, so columns 2 and 3 are no
    // stops of their own and the next cell is column 4.
    g->MergeCells(1, 2, 3, 1);
    Go(1, 2);
    g->AdvanceEdit(1, 2, true, false, true);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 2);
}

TEST_F(EditGrid, WalkAppendsARowWhenAllowed) {
    g->Navigation()->SetAdvanceInsert(true);
    std::vector<int> added;
    g->OnAutoAddRow = [&](TObject*, int ARow) { added.push_back(ARow); };
    bool canAdd = false;
    g->OnCanAddRow = [&](TObject*, bool& c) { c = canAdd; };
    Go(4, 5);
    g->AdvanceEdit(4, 5, true, false, true);  // refused: the first column of the same row
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 5);
    canAdd = true;
    Go(4, 5);
    // From the last cell the grid grows from 6 rows to 7. The handler is told the index of the new
    // row, 6, and the walk lands in its first column.
    g->AdvanceEdit(4, 5, true, false, true);
    EXPECT_EQ(g->RowCount(), 7);
    EXPECT_EQ(added, std::vector<int>{6});
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 6);
    // A new row with no editable cell ends the walk where it was.
    g->OnCanEditCell = [](TObject*, int ARow, int, bool& CanEdit) { CanEdit = ARow < 7; };
    Go(4, 6);
    g->AdvanceEdit(4, 6, true, false, true);
    EXPECT_EQ(g->RowCount(), 8);
    EXPECT_EQ(g->Row(), 6);
}

TEST_F(EditGrid, WalkRedirectedOrRefusedByTheEvents) {
    // The new row comes before the new column in the parameters, so the walk ends at column 3, row
    // 4 and not at the neighbouring cell.
    g->OnAutoAdvance = [](TObject*, int, int, int& NewRow, int& NewCol, bool&) {
        NewRow = 4;
        NewCol = 3;
    };
    Go(1, 1);
    g->AdvanceEdit(1, 1, true, false, true);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 4);
    g->OnAutoAdvance = nullptr;
    int changing = 0;
    g->OnCellChanging = [&](TObject*, int, int, int, int, bool& Allow) {
        ++changing;
        Allow = false;
    };
    g->AdvanceEdit(3, 4, true, false, true);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 4);
    // One refusal ends the walk. It does not go on to offer the cell after that.
    EXPECT_EQ(changing, 1);
}

TEST_F(EditGrid, EnterInTheTextEditorWalksAndTheNextCellOpens) {
    g->Navigation()->SetAdvanceOnEnter(true);
    Go(1, 1);
    g->ShowEditor();
    ASSERT_TRUE(InplaceShown());
    Inplace()->SetText("국어");
    // Enter is sent both as a key press and as a character, as a keyboard would deliver it.
    // Together they must advance by one column and not two.
    Key(Inplace(), VK_RETURN);
    Type(Inplace(), "\r");
    EXPECT_EQ(g->GetCellEx(1, 1), "국어");
    EXPECT_EQ(g->Col(), 2);
    // A special editor hands Enter to DoneInplaceEdit, which walks and opens the next cell.
    Kind(edEditBtn);
    g->ShowEditor();
    ASSERT_EQ(g->EditControl(), g->Editors().EditBtn);
    g->EditControl()->SetText("영어");
    Key(g->EditControl(), VK_RETURN);
    EXPECT_EQ(g->GetCellEx(2, 1), "영어");
    EXPECT_EQ(g->Col(), 3);
    // The walk has opened the editor again for column 3, so it has to be closed before the test
    // ends.
    EXPECT_EQ(g->EditControl(), g->Editors().EditBtn);
    g->HideInplaceEdit();
}

TEST_F(EditGrid, EnterOnCheckBoxCellsWalksAndClicksTheNextOneOnlyFromAPlainCell) {
    g->Navigation()->SetAdvanceOnEnter(true);
    g->AddCheckBox(2, 1, false, false);
    g->AddCheckBox(3, 1, false, false);
    Go(1, 1);
    // Arriving from a plain cell also clicks the check box, so column 2 turns from false to true.
    // The next walk starts on a check box and only moves, leaving column 3 false.
    g->AdvanceEdit(1, 1, true, false, true);
    bool state = false;
    g->GetCheckBoxState(2, 1, state);
    EXPECT_TRUE(state);
    g->AdvanceEdit(2, 1, true, false, true);
    EXPECT_EQ(g->Col(), 3);
    g->GetCheckBoxState(3, 1, state);
    EXPECT_FALSE(state);
}

// ---- Characters typed on the grid ------------------------------------------------------------

struct StartCase {
    TEditorType kind;
    const char* typed;
    // The text the editor must hold afterwards. It is the old cell text when the editor's filter
    // rejects the typed character.
    const char* shown;
};

class StartChar : public EditGrid, public ::testing::WithParamInterface<StartCase> {};

// The first character typed over a closed cell opens its editor and arrives there whole,
// through the editor's own filter.
TEST_P(StartChar, ArrivesInTheEditor) {
    const StartCase& s = GetParam();
    Kind(s.kind);
    g->SetCellEx(1, 1, "old");
    Go(1, 1);
    Type(g, s.typed);
    // Kinds edited in place share one editor, while the others have a control of their own. The
    // cast gives both branches the same type.
    TWinControl* ed = ZIzeDavudaVeda::IsInplaceKind(s.kind) ? static_cast<TWinControl*>(Inplace()) : g->EditControl();
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->Visible());
    EXPECT_EQ(ed->Text(), s.shown);
    // The pending character must be used up, or it could be entered again when the next editor
    // opens.
    EXPECT_TRUE(g->StartChar().empty());
    g->HideInplaceEdit();
}

// A rejected character still opens the editor but keeps "old". The Korean characters must arrive
// whole: in code page 949 the second byte of 갵 is 0x61, the letter a, so upper-casing byte by byte
// would turn it into another syllable.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StartChar,
    ::testing::Values(StartCase{edNormal, "a", "a"}, StartCase{edNormal, "김", "김"},
                      StartCase{edUpperCase, "a", "A"}, StartCase{edUpperCase, "갵", "갵"},
                      StartCase{edLowerCase, "Q", "q"}, StartCase{edNumeric, "7", "7"},
                      StartCase{edNumeric, "x", "old"}, StartCase{edNumeric, "김", "old"},
                      StartCase{edSpinEdit, "5", "5"}, StartCase{edEditBtn, "한", "한"},
                      StartCase{edUnitEditBtn, "9", "9"}, StartCase{edComboEdit, "배", "배"},
                      StartCase{edUniEdit, "글", "글"}, StartCase{edUniEditBtn, "한", "한"},
                      StartCase{edUniMemo, "글", "글"}, StartCase{edUniComboEdit, "배", "배"}));

TEST_F(EditGrid, EscOnTheGridPutsTheSelectedCellBack) {
    g->SetCellEx(1, 1, "처음");
    // Leaving the cell and coming back selects it anew, now with the text that Esc must later
    // bring back.
    Go(1, 2);
    Go(1, 1);
    g->ShowEditor();
    Inplace()->SetText("바뀜");
    // This writes the edited text into the cell while the editor is open, so Esc has to undo a
    // change already stored and not just drop the editor's text.
    g->UpdateText();
    EXPECT_EQ(g->GetCellEx(1, 1), "바뀜");
    char esc = 0x1B;
    g->Perform(WM_CHAR, Byte(esc));
    EXPECT_EQ(g->GetCellEx(1, 1), "처음");
}

TEST_F(EditGrid, IncrementalSearchOnASortedGrid) {
    // With editing on, a typed character would open an editor and not search.
    g->SetOptions(g->Options() - TGridOptions{goEditing});
    g->Navigation()->SetAutoGotoWhenSorted(true);
    g->Navigation()->SetAutoGotoIncremental(true);
    const char* names[] = {"", "apple", "banana", "abacus", "absent", "cherry"};
    for (int r = 1; r <= 5; ++r) g->SetCellEx(1, r, names[r]);
    Type(g, "a");
    EXPECT_EQ(g->Row(), 1);
    // The search text grows to "ab", and the first match is abacus in row 3. Backspace shortens it
    // to "a", which leads back to apple in row 1.
    Type(g, "b");
    EXPECT_EQ(g->Row(), 3);
    g->Perform(WM_CHAR, 0x08);
    EXPECT_EQ(g->Row(), 1);
    Type(g, "z");  // no match: the search text is dropped
    EXPECT_EQ(g->Row(), 1);
    // This finds cherry only because the failed "az" was dropped. Added to the old text, the
    // letter would match nothing.
    Type(g, "c");
    EXPECT_EQ(g->Row(), 5);
}

}  // namespace
