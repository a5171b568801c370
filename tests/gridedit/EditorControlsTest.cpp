// The editor controls' keys, validation through the grid, and the inline editors of a
// mini-HTML cell.
#include "EditFixture.h"
#include "platform/graphics/Graphics.h"

namespace {

// Drives the grid's in-cell editors with key presses, messages and direct text changes, then
// checks the cell text, the current cell and whether an editor is still open. A typical test picks
// an editor type with Kind, writes the cell, moves to it with Go and then calls ShowEditor; after
// that the control is taken from Editors() or EditControl(). The validation tests add an
// OnCellValidate handler that can accept, correct or refuse a text as the edit ends. The mini-HTML
// test walks through several controls embedded in the markup of a single cell.
TEST_F(EditGrid, EditorControlsNeedAGridOwner) {
    TForm form(nullptr);
    EXPECT_THROW(TGridCombo c(&form), EInvalidCast);
    EXPECT_THROW(TGridSpin s(&form), EInvalidCast);
}

TEST_F(EditGrid, ComboListKeysMoveInTheListAndLeftLeaves) {
    Kind(edComboList);
    for (const char* s : {"상", "중", "하"}) g->AddComboString(s);
    g->SetCellEx(2, 1, "상");
    Go(2, 1);
    g->ShowEditor();
    TWinControl* c = g->EditControl();
    // The cell text "상" opens the list on index 0, so two Down keys go 0, 1, 2 and end on "하".
    // Down must move in the list here and not to the next row, or the editor would already be
    // closed.
    Key(c, VK_DOWN);
    Key(c, VK_DOWN);
    EXPECT_TRUE(g->EditorOpen());
    EXPECT_EQ(c->Text(), "하");
    // Left has no use in a pick-only list, so it ends the edit: the pick is stored in column 2 and
    // the grid moves to column 1.
    Key(c, VK_LEFT);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->GetCellEx(2, 1), "하");
}

TEST_F(EditGrid, ComboEditCompletesAndRemembersNewTexts) {
    Kind(edComboEdit);
    g->SetLookup(true);
    g->SetLookupHistory(true);
    g->AddComboString("apple");
    g->AddComboString("apricot");
    Go(1, 1);
    g->ShowEditor();
    auto* c = g->Editors().Combo;
    c->SetText("ap");
    // The text is set first and the key press and release follow, so the combo sees "ap" as if P
    // had just been typed.
    Key(c, 'P');
    c->Perform(WM_KEYUP, 'P', 0);
    // Both items start with "ap", and the one added first wins. The completed tail "ple" is
    // selected from position 2 with length 3, so further typing replaces it.
    EXPECT_EQ(c->Text(), "apple");
    EXPECT_EQ(c->SelStart(), 2);
    EXPECT_EQ(c->SelLength(), 3);
    c->SetText("ap");
    // Backspace must not complete the text again, or the tail could never be deleted.
    Key(c, VK_BACK);
    c->Perform(WM_KEYUP, VK_BACK, 0);
    EXPECT_EQ(c->Text(), "ap");
    c->SetText("banana");
    // Losing the focus closes the editor and stores the text. With the lookup history on, "banana"
    // also joins the items, which it was not part of before.
    c->Perform(CM_EXIT);
    EXPECT_GE(g->ComboItems()->IndexOf("banana"), 0);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->GetCellEx(1, 1), "banana");
}

TEST_F(EditGrid, ComboWheelStepsThroughTheItems) {
    Kind(edComboList);
    for (const char* s : {"1", "2"}) g->AddComboString(s);
    std::vector<int> changes;
    g->OnComboChange = [&](TObject* Sender, int, int, int i, const AnsiString&) {
        EXPECT_EQ(Sender, g);
        changes.push_back(i);
    };
    g->SetCellEx(1, 1, "1");
    Go(1, 1);
    g->ShowEditor();
    TWinControl* c = g->EditControl();
    // The wheel delta travels in the high word of WPARAM. Word(-120) keeps just 16 bits of the
    // negative number, so that no sign bits spill above that word after the shift.
    c->Perform(WM_MOUSEWHEEL, WPARAM(Word(-120)) << 16, 0);
    c->Perform(WM_MOUSEWHEEL, WPARAM(Word(-120)) << 16, 0);  // already the last
    c->Perform(WM_MOUSEWHEEL, WPARAM(120) << 16, 0);
    // Starting on index 0, the first notch down reports 1, the second finds no further item and
    // reports nothing, and the notch up reports 0.
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    g->HideInplaceEdit();
}

TEST_F(EditGrid, SpinPageKeysStayWithinTheLimits) {
    Kind(edSpinEdit);
    g->SetCellEx(1, 1, "95");
    Go(1, 1);
    g->ShowEditor();
    auto* s = g->Editors().Spin;
    s->SetIncrement(10);
    // Page Up would give 95 + 10 = 105, above the limit of 100. The step is dropped as a whole and
    // not cut to 100, so the value stays 95.
    Key(s, VK_PRIOR);
    EXPECT_EQ(s->Value(), 95);
    Key(s, VK_NEXT);
    EXPECT_EQ(s->Value(), 85);
    // Home goes to the upper limit and End to the lower one, the reverse of what the keys do in a
    // list.
    Key(s, VK_HOME);
    EXPECT_EQ(s->Value(), 100);
    Key(s, VK_END);
    EXPECT_EQ(s->Value(), 0);
    Key(s, VK_ESCAPE);  // back to the cell's text, and the edit closes
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->GetCellEx(1, 1), "95");
}

TEST_F(EditGrid, EditButtonCallsEllipsClickAndFiltersNumbers) {
    // The handler appends to the text it is given, so the result shows both that text and the cell
    // passed in: "34" in column 1, row 2 becomes "34!12".
    g->OnEllipsClick = [](TObject*, int ACol, int ARow, AnsiString& S) { S += "!" + IntToStr(ACol) + IntToStr(ARow); };
    Kind(edNumericEditBtn);
    g->SetCellEx(1, 2, "3");
    Go(1, 2);
    g->ShowEditor();
    auto* e = g->Editors().EditBtn;
    // The caret is put behind the "3", so the accepted "4" makes "34" and not "43". The "x" is
    // refused with one beep.
    e->SetSelStart(1);
    Type(e, "4x");
    EXPECT_EQ(e->Text(), "34");
    EXPECT_EQ(beeps, 1);
    // F4 acts as the ellipsis button. The handler's text goes into the editor although "!" is no
    // numeric character, and all five characters end up selected.
    Key(e, VK_F4);
    EXPECT_EQ(e->Text(), "34!12");
    EXPECT_EQ(e->SelLength(), 5);
    Key(e, VK_DOWN);
    EXPECT_EQ(g->GetCellEx(1, 2), "34!12");
    EXPECT_EQ(g->Row(), 3);
}

TEST_F(EditGrid, DatePickerEnterClosesTheCalendarFirst) {
    DarAvod::HasComCtl470 = true;
    Kind(edDateEdit);
    // With the direct drop on, the calendar is already down when the editor opens, with no further
    // key or click.
    g->MouseActions()->SetDirectDateDrop(true);
    g->SetCellEx(1, 1, "2026-03-02");
    Go(1, 1);
    g->ShowEditor();
    auto* p = g->Editors().DatePicker;
    EXPECT_TRUE(p->DroppedDown());
    // The first Enter is used up by the open calendar; the editor itself stays open until the next
    // one.
    Key(p, VK_RETURN);
    EXPECT_FALSE(p->DroppedDown());
    EXPECT_TRUE(g->EditorOpen());
    // A TDateTime counts days, so adding 1 turns 2026-03-02 into 2026-03-03.
    p->SetDate(TDateTime(double(p->Date()) + 1));
    Key(p, VK_RETURN);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->GetCellEx(1, 1), "2026-03-03");
}

TEST_F(EditGrid, CheckBoxEditorTogglesButNeverChangesTheCell) {
    Kind(edCheckBox);
    g->SetCellEx(1, 1, "참가");
    Go(1, 1);
    g->ShowEditor();
    auto* b = g->Editors().CheckBox;
    EXPECT_FALSE(b->Checked());
    // Key down, character and key up together form one press of Space and must toggle the box
    // once. A toggle on two of them would leave it unchecked.
    Key(b, VK_SPACE);
    Type(b, " ");
    b->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(b->Checked());
    Key(b, VK_DOWN);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->Row(), 2);
    // The checked state is not written anywhere in the cell; the text served just as the caption.
    EXPECT_EQ(g->GetCellEx(1, 1), "참가");
    g->ShowEditor();  // opens unchecked again
    EXPECT_FALSE(b->Checked());
    g->HideInplaceEdit();
}

TEST_F(EditGrid, ButtonEditorShowsTheEllipsisTextAndArrowsLeave) {
    Kind(edButton);
    g->OnEllipsClick = [](TObject*, int, int, AnsiString& S) { S = "눌림"; };
    g->SetCellEx(2, 2, "버튼");
    Go(2, 2);
    g->ShowEditor();
    auto* b = g->Editors().Button;
    // The button is one pixel wider than the cell rectangle.
    EXPECT_EQ(b->Width(), g->CellRect(2, 2).Width() + 1);
    b->Click();
    EXPECT_EQ(b->Caption(), "눌림");
    // The handler's text becomes the caption of the button, while the cell keeps its own text.
    EXPECT_EQ(g->GetCellEx(2, 2), "버튼");
    Key(b, VK_RIGHT);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->Col(), 3);
}

TEST_F(EditGrid, UniMemoKeepsEnterAndLeavesOnTab) {
    Kind(edUniMemo);
    // With goTabs, Tab moves to the next cell, which the check for column 2 below relies on.
    g->SetOptions(g->Options() + TGridOptions{goTabs});
    Go(1, 1);
    g->ShowEditor();
    TWinControl* m = g->EditControl();
    // Enter belongs to the memo as a line break, so it must not close the editor as it does in the
    // one-line editors.
    Key(m, VK_RETURN);
    EXPECT_TRUE(g->EditorOpen());
    m->SetText("첫 줄\r\n둘째 줄");
    Key(m, VK_TAB);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(cp949::FromWide(g->GetWideCells(1, 1)), "첫 줄\r\n둘째 줄");
}

// ---- Validation ------------------------------------------------------------------------------

struct ValidateCase {
    const char* typed;
    const char* cell;     // after the attempt
    // Whether the row change went through, which also decides if an undo step and a change report
    // are expected.
    bool moved;
};

class Validation : public EditGrid, public ::testing::WithParamInterface<ValidateCase> {};

// Scores 0-100 are accepted; "만점" is corrected to 100 and taken; anything else is refused,
// and a refusal that corrected the value leaves the correction.
TEST_P(Validation, AcceptedRefusedCorrected) {
    const ValidateCase& v = GetParam();
    TDarAvodUndoRedo undo(nullptr);
    g->SetUndoRedo(&undo);
    int changed = 0;
    g->OnCellsChanged = [&](TObject*, const TRect&) { ++changed; };
    g->OnCellValidate = [](TObject*, int, int, AnsiString& Value, bool& Valid) {
        if (Value == "만점") Value = "100";
        int n = -1;
        // A text that is no number is refused. For "?" the value is also replaced by "0", which
        // the grid puts into the cell in spite of the refusal.
        if (!TryStrToInt(Value, n)) {
            Valid = false;
            if (Value == "?") Value = "0";
            return;
        }
        Valid = n >= 0 && n <= 100;
    };
    g->SetCellEx(1, 1, "50");
    Go(1, 2);
    Go(1, 1);
    g->ShowEditor();
    Inplace()->SetText(v.typed);
    // Leaving the row is what makes the grid validate the typed text; a refusal keeps it on row 1.
    g->SetRow(2);
    EXPECT_EQ(g->GetCellEx(1, 1), v.cell);
    EXPECT_EQ(g->Row() == 2, v.moved);
    // A refusal records no undo step and reports no change, even for "?", where the cell goes from
    // "50" to "0".
    EXPECT_EQ(undo.Level(), v.moved ? 1 : 0);
    EXPECT_EQ(changed, v.moved ? 1 : 0);
    if (!v.moved) {
        EXPECT_TRUE(InplaceShown());
        EXPECT_TRUE(g->EditPending());
    }
    // The undo object is a local of this test, so the grid must let go of it before it is
    // destroyed.
    g->SetUndoRedo(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Values, Validation,
                         ::testing::Values(ValidateCase{"77", "77", true}, ValidateCase{"만점", "100", true},
                                           ValidateCase{"150", "50", false}, ValidateCase{"?", "0", false}));

TEST_F(EditGrid, AnUnchangedValueIsNotJudged) {
    int asked = 0;
    g->OnCellValidate = [&](TObject*, int, int, AnsiString&, bool&) { ++asked; };
    g->SetCellEx(1, 1, "같음");
    Go(1, 2);
    Go(1, 1);
    g->ShowEditor();
    // Nothing was typed, so the row change must go through without asking the handler.
    g->SetRow(3);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(g->Row(), 3);
}

TEST_F(EditGrid, SpecialEditorRefusedStaysOpenWithTheCellsText) {
    Kind(edEditBtn);
    // Up to two bytes are valid: "abcdef" is refused and "xy" is taken.
    g->OnCellValidate = [](TObject*, int, int, AnsiString& Value, bool& Valid) { Valid = Value.size() <= 2; };
    g->SetCellEx(1, 1, "ab");
    Go(1, 1);
    g->ShowEditor();
    auto* e = g->Editors().EditBtn;
    e->SetText("abcdef");
    Key(e, VK_RETURN);
    EXPECT_TRUE(g->EditorOpen());
    EXPECT_TRUE(e->Visible());
    // After a refusal the editor drops the typed text and shows the cell's "ab" again, with the
    // caret at its end.
    EXPECT_EQ(e->Text(), "ab");
    EXPECT_EQ(e->SelStart(), 2);
    e->SetText("xy");
    Key(e, VK_RETURN);
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->GetCellEx(1, 1), "xy");
}

// ---- Inline controls of a mini-HTML cell ---------------------------------------------------

TEST_F(EditGrid, InlineEditCycleOfAMiniHtmlCell) {
    g->SetColWidths(1, 300);
    g->SetRowHeights(1, 40);
    g->SetCellEx(1, 1,
                 "이름 <CONTROL TYPE=\"EDIT\" ID=\"n\" VALUE=\"김\" WIDTH=\"50\"> "
                 "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\"> "
                 "<CONTROL TYPE=\"EDIT\" ID=\"a\" VALUE=\"15\" WIDTH=\"40\"> "
                 "<CONTROL TYPE=\"PASSWORD\" ID=\"p\" VALUE=\"x\" WIDTH=\"40\">");
    std::vector<AnsiString> done;
    g->OnControlEditDone = [&](TObject*, int, int, const AnsiString& ID, const AnsiString&, const AnsiString& V) {
        done.push_back(ID + "=" + V);
    };
    // An empty ID starts with the first edit-like control, here "n".
    g->AdvanceHTMLEdit(1, 1, "");
    TWinControl* ed = g->ActiveCellControl();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Text(), "김");
    EXPECT_TRUE(ed->Visible());
    ed->SetText("이");
    Key(ed, VK_TAB);  // past the check box to the next edit-like control
    ed = g->ActiveCellControl();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Text(), "15");
    ed->SetText("16");
    Key(ed, VK_TAB);
    ed = g->ActiveCellControl();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Text(), "x");
    EXPECT_EQ(static_cast<TEdit*>(ed)->PasswordChar(), '*');
    ed->SetText("y");
    Key(ed, VK_RETURN);  // back to the grid
    EXPECT_EQ(g->ActiveCellControl(), nullptr);
    // The pointer is still used after the edit ended: the control is hidden then, not destroyed.
    EXPECT_FALSE(ed->Visible());
    // One entry per finished control, in the order of the Tab walk. The check box "c" is missing
    // because the walk skips it.
    EXPECT_EQ(done, (std::vector<AnsiString>{"n=이", "a=16", "p=y"}));
    AnsiString v;
    const AnsiString cell = g->GetCellEx(1, 1);
    // Storing one control's value must leave the others in the markup alone, so "c" still reads
    // TRUE.
    for (auto [id, want] : {std::pair{"n", "이"}, std::pair{"c", "TRUE"}, std::pair{"a", "16"}, std::pair{"p", "y"}}) {
        ASSERT_TRUE(GetControlValue(cell, id, v)) << id;
        EXPECT_EQ(v, want) << id;
    }
    EXPECT_EQ(g->GetCtrlVal(1, 1, "a"), "16");
    // An unknown ID reads as an empty text, and writing to it reports false.
    EXPECT_EQ(g->GetCtrlVal(1, 1, "없음"), "");
    EXPECT_FALSE(g->SetCtrlVal(1, 1, "없음", "1"));
    EXPECT_TRUE(g->SetCtrlVal(1, 1, "a", "17"));
    EXPECT_EQ(g->GetCtrlVal(1, 1, "a"), "17");
    // Esc leaves without storing.
    g->AdvanceHTMLEdit(1, 1, "");
    g->ActiveCellControl()->SetText("버림");
    Key(g->ActiveCellControl(), VK_ESCAPE);
    ASSERT_TRUE(GetControlValue(g->GetCellEx(1, 1), "n", v));
    EXPECT_EQ(v, "이");
}

// ---- The drop-down button of combo cells ---------------------------------------------------

TEST(EditButton, DrawnAtTheRightEndOfTheCell) {
    TBitmap bmp;
    bmp.SetWidth(100);
    bmp.SetHeight(20);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, 100, 20));
    const TRect cell = Rect(10, 0, 90, 20);
    // The button is 16 pixels wide and as high as the cell: 90 - 16 = 74 on the left.
    EXPECT_EQ(EditButtonRect(cell), Rect(74, 0, 90, 20));
    DrawEditButton(bmp.Canvas(), cell, false);
    EXPECT_EQ(bmp.Canvas()->Pixels(50, 10), clWhite);  // the text part is left alone
    EXPECT_EQ(bmp.Canvas()->Pixels(95, 10), clWhite);  // outside the cell
    EXPECT_EQ(bmp.Canvas()->Pixels(76, 4), TColor(ColorToRGB(clBtnFace)));
    // Looks for a black pixel anywhere inside the button, so the exact shape of the arrow does not
    // matter.
    bool arrow = false;
    for (int x = 76; x < 88; ++x)
        for (int y = 4; y < 16; ++y) arrow = arrow || bmp.Canvas()->Pixels(x, y) == clBlack;
    EXPECT_TRUE(arrow);
    // A cell narrower than the button gets the button over all of it.
    EXPECT_EQ(EditButtonRect(Rect(0, 0, 10, 20)), Rect(0, 0, 10, 20));
}


// Esc in a pick-only combo whose cell text is none of its items leaves the cell as it was.
TEST_F(EditGrid, ComboListEscapeKeepsATextTheListLacks) {
    for (const TEditorType k : {edComboList, edComboEdit}) {
        Kind(k);
        // The items belong to the grid and outlive the change of editor type; without this the
        // second pass would have each subject twice.
        g->ClearComboString();
        for (const char* s : {"국어", "영어"}) g->AddComboString(s);
        g->SetCellEx(2, 1, "가나1");
        Go(2, 1);
        g->ShowEditor();
        TWinControl* c = g->EditControl();
        ASSERT_NE(c, nullptr);
        Key(c, VK_ESCAPE);
        EXPECT_FALSE(g->EditorOpen()) << k;
        EXPECT_EQ(g->GetCellEx(2, 1), "가나1") << k;
    }
}

}  // namespace
