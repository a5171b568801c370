// Which editor a cell gets, what it is given and what it writes back.
#include "EditFixture.h"
#include "platform/rtl/Cp949.h"

namespace {

// Checks which control the grid opens for an editor type, which text that control starts with and
// what the cell holds once HideInplaceEdit has closed it. A table of KindCase rows sends many
// types through the same path of opening, typing and closing. The tests after it cover untouched
// values, unit suffixes, combo selection and cells that refuse editing. Combo items and the preset
// selection live on the grid, not in one editor, so tests fill them before ShowEditor or from
// OnGetEditorType, which runs while the editor is being chosen.
struct KindCase {
    TEditorType kind;
    const char* control;  // class of the editor shown; "" for the text editor, "-" for none
    const char* cell;
    const char* shown;    // the editor's text when it opens
    const char* typed;    // a new text put into the editor ("" keeps it)
    const char* stored;   // the cell after the editor closes
};

class EditorKinds : public EditGrid, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EditorKinds, OpenLoadCloseWriteBack) {
    const KindCase& k = GetParam();
    DarAvod::HasComCtl470 = true;
    Kind(k.kind);
    // The two items matter just to the combo rows of the table; the other types get them as well
    // and must ignore them.
    g->AddComboString("사과");
    g->AddComboString("배");
    Go(1, 1);
    g->SetCellEx(1, 1, k.cell);
    g->ShowEditor();
    const AnsiString control = k.control;
    // For types without an editor the test ends here, so the typed and stored columns of those
    // rows are not compared.
    if (control == "-") {
        EXPECT_FALSE(g->EditorOpen());
        EXPECT_EQ(g->EditControl(), nullptr);
        EXPECT_FALSE(InplaceShown());
        return;
    }
    // The plain text editor is the grid's inplace editor and is not reached through EditControl().
    TWinControl* ed = control.empty() ? static_cast<TWinControl*>(Inplace()) : g->EditControl();
    if (k.kind == edCheckBox) ed = g->Editors().CheckBox;  // shown without becoming EditControl
    ASSERT_NE(ed, nullptr);
    if (!control.empty()) {
        EXPECT_EQ(ed->ClassName(), control);
        // A special editor takes the place of the inplace editor; the two must not be visible
        // together.
        EXPECT_FALSE(InplaceShown());
    }
    EXPECT_TRUE(ed->Visible());
    EXPECT_TRUE(ed->Enabled());
    EXPECT_EQ(ed->Text(), k.shown);
    // An empty typed text means that the editor is closed untouched, so the row then checks that
    // opening and closing alone keep the cell.
    if (*k.typed) ed->SetText(k.typed);
    g->HideInplaceEdit();
    if (!control.empty()) EXPECT_FALSE(ed->Visible());
    EXPECT_FALSE(g->EditorOpen());
    // The Unicode editors store the cell's wide text.
    if (k.kind >= edUniEdit) EXPECT_EQ(cp949::FromWide(g->GetWideCells(1, 1)), k.stored);
    else EXPECT_EQ(g->GetCellEx(1, 1), k.stored);
}

// The rows for pick-only combos use "배", which is in the list, because a text outside it would be
// replaced by an item. The editable combos start with "귤", which is not in the list, and still
// show it. In the unit row the editor gets "12.5" out of "12.5kg", and typing 13 stores "13kg".
INSTANTIATE_TEST_SUITE_P(
    All, EditorKinds,
    ::testing::Values(
        KindCase{edNormal, "", "가나", "가나", "다라", "다라"},
        KindCase{edNumeric, "", "12", "12", "-5", "-5"},
        KindCase{edPassword, "", "pw", "pw", "", "pw"},
        KindCase{edSpinEdit, "TGridSpin", "12", "12", "15", "15"},
        KindCase{edFloatSpinEdit, "TGridSpin", "1.50", "1.50", "2.25", "2.25"},
        KindCase{edTimeSpinEdit, "TGridSpin", "10:20", "10:20", "11:00", "11:00"},
        KindCase{edDateSpinEdit, "TGridSpin", "2026-03-02", "2026-03-02", "2026-03-05", "2026-03-05"},
        KindCase{edComboEdit, "TGridCombo", "귤", "귤", "배", "배"},
        KindCase{edComboList, "TGridCombo", "배", "배", "", "배"},
        KindCase{edEditBtn, "TGridEditBtn", "abc", "abc", "xyz", "xyz"},
        KindCase{edNumericEditBtn, "TGridEditBtn", "7", "7", "", "7"},
        KindCase{edFloatEditBtn, "TGridEditBtn", "7.5", "7.5", "", "7.5"},
        KindCase{edCheckBox, "TGridCheckBox", "확인", "확인", "", "확인"},
        KindCase{edDateEdit, "TGridDatePicker", "2026-03-02", "2026-03-02", "", "2026-03-02"},
        KindCase{edDateEditUpDown, "TGridDatePicker", "2026-03-02", "2026-03-02", "", "2026-03-02"},
        KindCase{edButton, "TGridButton", "눌러", "눌러", "", "눌러"},
        KindCase{edUnitEditBtn, "TGridUnitEditBtn", "12.5kg", "12.5", "13", "13kg"},
        KindCase{edUniEdit, "TGridUniEdit", "한글", "한글", "글자", "글자"},
        KindCase{edUniMemo, "TGridUniMemo", "한", "한", "두 줄", "두 줄"},
        KindCase{edUniEditBtn, "TGridUniEditBtn", "a", "a", "b", "b"},
        KindCase{edUniComboEdit, "TGridUniCombo", "귤", "귤", "배", "배"},
        KindCase{edUniComboList, "TGridUniCombo", "배", "배", "", "배"},
        KindCase{edNone, "-", "x", "", "", "x"},
        KindCase{edDataCheckBox, "-", "x", "", "", "x"},
        KindCase{edCustom, "-", "x", "", "", "x"}));

TEST_F(EditGrid, StaticEditCellsAndReadOnlyCellsOpenNothing) {
    Go(1, 1);
    // A cell with its own check box has nothing to open, although it is the current cell.
    g->AddCheckBox(1, 1, false, false);
    g->ShowEditor();
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_FALSE(InplaceShown());
    Go(2, 1);
    // The flag is set when the cell is already current, and ShowEditor must still open nothing.
    g->SetReadOnly(2, 1, true);
    g->ShowEditor();
    EXPECT_FALSE(InplaceShown());
}

// A spin, date or time editor that was not touched leaves a text it cannot read alone.
TEST_F(EditGrid, UntouchedValueEditorsWriteNothingBack) {
    DarAvod::HasComCtl470 = true;
    for (TEditorType k : {edSpinEdit, edFloatSpinEdit, edDateSpinEdit, edDateEdit, edTimeEdit}) {
        Kind(k);
        Go(1, 1);
        // This text is neither a number, a date nor a time. An editor that wrote back its own
        // value on closing would destroy it.
        g->SetCellEx(1, 1, "미정");
        g->ShowEditor();
        ASSERT_TRUE(g->EditorOpen()) << int(k);
        g->HideInplaceEdit();
        EXPECT_EQ(g->GetCellEx(1, 1), "미정") << int(k);
        // Leaves the cell so that the next type enters it afresh.
        Go(2, 2);
    }
}

TEST_F(EditGrid, TimeEditorWritesInThePickersFormat) {
    DarAvod::HasComCtl470 = true;
    Kind(edTimeEdit);
    Go(1, 1);
    g->SetCellEx(1, 1, "9:05:00");
    g->ShowEditor();
    auto* p = g->Editors().DatePicker;
    ASSERT_EQ(g->EditControl(), p);
    // Dates and times share one picker control; its kind tells which of the two it is editing.
    EXPECT_EQ(p->Kind(), dtkTime);
    // Changed while the editor is open: the cell must follow the picker's format at closing, not
    // the shape "9:05:00" it had before.
    p->SetFormat("HH:mm");
    // The time is a fraction of a day, so 10.5 / 24 is 10:30.
    p->SetTime(TDateTime(10.5 / 24));
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(1, 1), "10:30");
}

TEST_F(EditGrid, EditingDoneFiresOnceWhenASpecialEditorCloses) {
    Kind(edEditBtn);
    int done = 0;
    g->OnEditingDone = [&](TObject*) { ++done; };
    Go(1, 1);
    g->ShowEditor();
    g->HideInplaceEdit();
    // The second call finds no open editor and must not fire the event again.
    g->HideInplaceEdit();
    EXPECT_EQ(done, 1);
}

struct UnitCase {
    const char* cell;
    const char* number;
    // Everything after the number, with any leading space kept, so that "-3" and " m" join to "-3
    // m" again.
    const char* unit;
};

class UnitEditor : public EditGrid, public ::testing::WithParamInterface<UnitCase> {};

// The number ends at the first character that is no digit, sign or separator; closing the
// untouched editor gives the cell back as it was.
TEST_P(UnitEditor, SplitsAndJoinsBack) {
    const UnitCase& u = GetParam();
    Kind(edUnitEditBtn);
    Go(1, 1);
    g->SetCellEx(1, 1, u.cell);
    g->ShowEditor();
    auto* e = g->Editors().UnitEditBtn;
    EXPECT_EQ(e->Text(), u.number);
    EXPECT_EQ(e->UnitID(), u.unit);
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(1, 1), u.cell);
}

// "A1" fails at its first character, so the number is empty and the whole text is the unit. In
// "1,200원" the comma counts as a separator and stays in the number.
INSTANTIATE_TEST_SUITE_P(Cells, UnitEditor,
                         ::testing::Values(UnitCase{"12.5kg", "12.5", "kg"}, UnitCase{"-3 m", "-3", " m"},
                                           UnitCase{"A1", "", "A1"}, UnitCase{"1,200원", "1,200", "원"},
                                           UnitCase{"", "", ""}, UnitCase{"42", "42", ""}));

// ---- Combo items and selection ------------------------------------------------------------

struct ComboEvents {
    int fired = 0;
    // Starts at a value that no event reports, as -1 already stands for no selection.
    int index = -9;
    AnsiString text;
};

TEST_F(EditGrid, ComboListSelectsFirstItemOnceAndFiresTheChange) {
    Kind(edComboList);
    for (const char* s : {"가", "나", "다"}) g->AddComboString(s);
    ComboEvents ev;
    g->OnComboChange = [&](TObject*, int, int, int i, const AnsiString& s) {
        ++ev.fired;
        ev.index = i;
        ev.text = s;
    };
    Go(1, 1);
    g->SetCellEx(1, 1, "없음");
    g->ShowEditor();
    // The text is not in the list, so the combo falls back to item 0 and reports that as one
    // change.
    EXPECT_EQ(g->Editors().Combo->ItemIndex(), 0);
    EXPECT_EQ(ev.fired, 1);
    EXPECT_EQ(ev.index, 0);
    EXPECT_EQ(ev.text, "가");
    g->HideInplaceEdit();
    // Closing stores the item chosen by the fallback, so the old text is lost even though the user
    // picked nothing.
    EXPECT_EQ(g->GetCellEx(1, 1), "가");

    // A preset selection replaces the fallback to item 0 for a text outside the list. It is no
    // change by the user, so the count of events stays at 1.
    g->SetComboSelection(2);
    g->SetCellEx(1, 1, "없음");
    g->ShowEditor();
    EXPECT_EQ(g->Editors().Combo->ItemIndex(), 2);
    EXPECT_EQ(ev.fired, 1);
    g->HideInplaceEdit();
}

TEST_F(EditGrid, UnicodeComboListSelectsFirstItemForATextNotInIt) {
    Kind(edUniComboList);
    for (const char* s : {"가", "나"}) g->AddComboString(s);
    Go(1, 1);
    g->SetCellEx(1, 1, "없음");
    g->ShowEditor();
    // The Unicode combo follows the same fallback as the other one, and its result goes to the
    // wide cell text.
    EXPECT_EQ(g->Editors().UniCombo->ItemIndex(), 0);
    EXPECT_EQ(g->Editors().UniCombo->Text(), "가");
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetWideCells(1, 1), u"\uAC00");  // 가
}

TEST_F(EditGrid, ComboSelectionNeverLeavesTheList) {
    Kind(edComboList);
    g->SetComboSelection(0);  // no items yet
    EXPECT_EQ(g->ComboSelection(), -1);
    int fired = 0;
    g->OnComboChange = [&](TObject*, int, int, int, const AnsiString&) { ++fired; };
    Go(1, 1);
    g->ShowEditor();  // an empty list selects nothing and reports nothing
    EXPECT_EQ(g->Editors().Combo->ItemIndex(), -1);
    EXPECT_EQ(fired, 0);
    g->HideInplaceEdit();
    g->AddComboString("하나");
    g->AddComboString("둘");
    // With two items the valid indexes are 0 and 1. An index beyond them clears the selection and
    // is not cut to the last item.
    g->SetComboSelection(5);
    EXPECT_EQ(g->ComboSelection(), -1);
    g->SetComboSelection(1);
    EXPECT_EQ(g->ComboSelection(), 1);
    // Unlike a bad index, an unknown text leaves the selection where it was.
    EXPECT_FALSE(g->SetComboSelectionString("셋"));
    EXPECT_EQ(g->ComboSelection(), 1);
    EXPECT_TRUE(g->SetComboSelectionString("하나"));
    EXPECT_EQ(g->ComboSelection(), 0);
    EXPECT_FALSE(g->RemoveComboString("셋"));
    EXPECT_TRUE(g->RemoveComboString("둘"));
    EXPECT_EQ(g->GetComboCount(), 1);
}

// What the semester-grade import does: each cell's list is filled in OnGetEditorType.
TEST_F(EditGrid, ComboFilledInOnGetEditorType) {
    g->OnGetEditorType = [this](TObject*, int ACol, int, TEditorType& e) {
        e = edComboList;
        // The list is shared by the cells, so it must be emptied first; otherwise items from
        // earlier calls would pile up.
        g->ClearComboString();
        if (ACol == 1) for (const char* s : {"국어", "영어"}) g->AddComboString(s);
        else for (const char* s : {"수학", "과학", "사회"}) g->AddComboString(s);
    };
    g->SetCellEx(2, 1, "과학");
    Go(2, 1);
    g->ShowEditor();
    EXPECT_EQ(g->GetComboCount(), 3);
    // The selection is looked up after the handler has filled the list, so "과학" is found at index
    // 1 among the three items of column 2.
    EXPECT_EQ(g->Editors().Combo->ItemIndex(), 1);
    Key(g->EditControl(), VK_DOWN);  // the list moves; the cell is not left
    EXPECT_TRUE(g->EditorOpen());
    // Down went from index 1 to 2, so Enter stores "사회".
    Key(g->EditControl(), VK_RETURN);
    EXPECT_EQ(g->GetCellEx(2, 1), "사회");
    Go(1, 2);
    g->ShowEditor();
    EXPECT_EQ(g->GetComboCount(), 2);
    g->HideInplaceEdit();
}

// ---- Read-only cells ----------------------------------------------------------------------

TEST_F(EditGrid, ReadOnlyCellsSuspendEditingUntilTheNextEditableCell) {
    g->SetReadOnly(2, 1, true);
    g->SetReadOnly(3, 1, true);
    g->SetColors(4, 1, clRed);  // an editable cell with properties of its own
    Go(1, 1);
    const struct {
        int col;
        bool editing, suspended;
    } steps[] = {{2, false, true}, {3, false, true}, {4, true, false}, {2, false, true}, {1, true, false}};
    // On a read-only cell goEditing itself leaves the options, and the suspended flag marks this
    // as temporary. Going from column 2 to 3 must keep that flag, or column 4 could not bring
    // editing back.
    for (const auto& s : steps) {
        g->SetCol(s.col);
        EXPECT_EQ(g->Options().Contains(goEditing), s.editing) << s.col;
        EXPECT_EQ(g->EditingSuspended(), s.suspended) << s.col;
        // The answer depends on the cell asked about, not on the goEditing option that the current
        // cell may have suspended.
        EXPECT_TRUE(g->IsEditable(1, 1)) << "while on " << s.col;
        EXPECT_FALSE(g->IsEditable(2, 1));
    }
}

}  // namespace
