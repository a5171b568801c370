// The text inplace editor: character filters per kind, the length limit, its keys, paste.
#include <functional>

#include "EditFixture.h"
#include "platform/controls/Clipbrd.h"
#include "platform/testing/QtDriver.h"

namespace {

struct FilterCase {
    TEditorType kind;
    const char* text;
    int selStart, selLength;
    const char* typed;
    const char* result;
    int beeps;
};

class Filters : public EditGrid, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, TypedCharacters) {
    const FilterCase& f = GetParam();
    Kind(f.kind);
    g->SetCellEx(1, 1, f.text);
    Go(1, 1);
    g->ShowEditor();
    ASSERT_TRUE(InplaceShown());
    TVekInplaceEdit* ed = Inplace();
    ed->SetSelStart(f.selStart);
    ed->SetSelLength(f.selLength);
    Type(ed, f.typed);
    EXPECT_EQ(ed->Text(), f.result);
    EXPECT_EQ(beeps, f.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Filters,
    ::testing::Values(
        FilterCase{edNumeric, "12", 0, 0, "-", "-12", 0}, FilterCase{edNumeric, "-12", 0, 0, "-", "-12", 1},
        FilterCase{edNumeric, "12", 1, 0, "-", "12", 1}, FilterCase{edNumeric, "12", 2, 0, "a3", "123", 1},
        FilterCase{edNumeric, "", 0, 0, "김", "", 1},
        FilterCase{edPositiveNumeric, "5", 1, 0, "-6", "56", 1},
        FilterCase{edFloat, "1.5", 3, 0, ".2", "1.52", 0},  // a second separator is dropped silently
        FilterCase{edFloat, "1.5", 1, 1, ".", "1.5", 0},     // unless the selection holds the first
        FilterCase{edFloat, "15", 2, 0, ",x", "15", 0},      // thousand separator and letters: silently
        FilterCase{edFloat, "15", 1, 0, "-", "15", 1}, FilterCase{edFloat, "-15", 0, 3, "-", "-", 0},
        FilterCase{edCapital, "", 0, 0, "ab갵", "AB갵", 0},   // the trail byte 'a' is not case-mapped
        FilterCase{edUpperCase, "x", 1, 0, "y", "xY", 0}, FilterCase{edLowerCase, "", 0, 0, "AbC", "abc", 0},
        FilterCase{edMixedCase, "", 0, 0, "kim min", "Kim Min", 0},
        FilterCase{edNormal, "", 0, 0, "김a1", "김a1", 0}, FilterCase{edPassword, "", 0, 0, "pw", "pw", 0}));

struct LimitCase {
    const char* text;
    const char* typed;
    const char* result;
};

class LengthLimit : public EditGrid, public ::testing::WithParamInterface<LimitCase> {};

// Four bytes at most: a Korean character needs room for both of its bytes.
TEST_P(LengthLimit, KeepsWholeCharacters) {
    const LimitCase& l = GetParam();
    g->SetMaxEditLength(4);
    g->SetCellEx(1, 1, l.text);
    Go(1, 1);
    g->ShowEditor();
    TVekInplaceEdit* ed = Inplace();
    EXPECT_EQ(ed->LengthLimit(), 4);
    ed->SetSelStart(int(ed->Text().size()));
    Type(ed, l.typed);
    EXPECT_EQ(ed->Text(), l.result);
}

INSTANTIATE_TEST_SUITE_P(Texts, LengthLimit,
                         ::testing::Values(LimitCase{"abc", "de", "abcd"}, LimitCase{"abc", "김", "abc"},
                                           LimitCase{"abc", "김d", "abcd"}, LimitCase{"ab", "김x", "ab김"},
                                           LimitCase{"abcd", "\x08" "e", "abce"},
                                           LimitCase{"a김", "\x08", "a"}, LimitCase{"a김", "\x08\x08", ""}));

TEST_F(EditGrid, LengthLimitIsNotCutTo16Bits) {
    g->SetMaxEditLength(70000);
    Go(1, 1);
    g->ShowEditor();
    EXPECT_EQ(Inplace()->LengthLimit(), 70000);
    Type(Inplace(), "x");
    EXPECT_EQ(Inplace()->Text(), "x");
}

TEST_F(EditGrid, EscPutsBackTheTextOfTheSelectedCell) {
    g->SetCellEx(1, 1, "원래");
    Go(1, 1);
    g->ShowEditor();
    Inplace()->SelectAll();
    Type(Inplace(), "새 값");
    Key(Inplace(), VK_ESCAPE);
    EXPECT_FALSE(InplaceShown());
    EXPECT_EQ(g->GetCellEx(1, 1), "원래");
}

// Edits typed into the editor and accepted with Enter: Undo steps back to the text each
// edit replaced, Redo forward to the text typed.
TEST_F(EditGrid, UndoAndRedoOfTypedEdits) {
    TDarAvodUndoRedo undo(nullptr);
    g->SetUndoRedo(&undo);
    auto typeInto = [&](int c, int r, const AnsiString& s) {
        Go(c, r);
        g->ShowEditor();
        ASSERT_TRUE(InplaceShown());
        Inplace()->SelectAll();
        Type(Inplace(), s);
        Key(Inplace(), VK_RETURN);
        EXPECT_EQ(g->GetCellEx(c, r), s);
    };
    g->SetCellEx(2, 3, "a");
    typeInto(2, 3, "b");
    typeInto(2, 3, "c");
    g->SetCellEx(1, 1, "옛 값");
    typeInto(1, 1, "새 값");
    ASSERT_EQ(undo.Level(), 3);
    undo.Undo();
    EXPECT_EQ(g->GetCellEx(1, 1), "옛 값");
    undo.Undo();
    EXPECT_EQ(g->GetCellEx(2, 3), "b");
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 3);
    undo.Undo();
    EXPECT_EQ(g->GetCellEx(2, 3), "a");
    EXPECT_FALSE(undo.CanUndo());
    undo.Redo();
    EXPECT_EQ(g->GetCellEx(2, 3), "b");
    undo.Redo();
    undo.Redo();
    EXPECT_EQ(g->GetCellEx(2, 3), "c");
    EXPECT_EQ(g->GetCellEx(1, 1), "새 값");
    EXPECT_FALSE(undo.CanRedo());
    g->SetUndoRedo(nullptr);
}

// Code changes the current cell after it was entered and before its editor opens: Undo and
// a refused edit go back to the text the cell had when the edit began, not when the cell
// was entered.
TEST_F(EditGrid, UndoAndRefusalTakeTheTextOfWhenTheEditBegan) {
    const struct {
        const char* name;
        std::function<void(ZIzeDavudaVeda*)> change;
        const char* before;  // the cell's text when the edit begins
    } cases[] = {
        {"rows inserted above", [](ZIzeDavudaVeda* g) { g->InsertRows(1, 1); }, "Kim"},
        {"text set", [](ZIzeDavudaVeda* g) { g->SetCellEx(1, 2, "Park"); }, "Park"},
        {"grid cleared", [](ZIzeDavudaVeda* g) { g->Clear(); }, ""},
    };
    for (const auto& k : cases) {
        for (const bool refuse : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (refuse ? ", refused" : ", undone"));
            TearDown();
            SetUp();
            TDarAvodUndoRedo undo(nullptr);
            g->SetUndoRedo(&undo);
            g->SetCellEx(1, 1, "Kim");
            g->SetCellEx(1, 2, "Lee");
            Go(1, 2);
            k.change(g);
            ASSERT_EQ(g->GetCellEx(1, 2), k.before);
            g->OnCellValidate = [&](TObject*, int, int, AnsiString&, bool& Valid) { Valid = !refuse; };
            g->ShowEditor();
            ASSERT_TRUE(InplaceShown());
            Inplace()->SelectAll();
            Type(Inplace(), "Choi");
            Key(Inplace(), VK_RETURN);
            if (refuse) {
                EXPECT_EQ(g->GetCellEx(1, 2), k.before);
                EXPECT_EQ(Inplace()->Text(), k.before);
                EXPECT_FALSE(undo.CanUndo());
            } else {
                EXPECT_EQ(g->GetCellEx(1, 2), "Choi");
                undo.Undo();
                EXPECT_EQ(g->GetCellEx(1, 2), k.before);
            }
            g->OnCellValidate = nullptr;
            g->SetUndoRedo(nullptr);
        }
    }
}

TEST_F(EditGrid, TabValidatesAndMovesOn) {
    g->SetOptions(g->Options() + TGridOptions{goTabs});
    int validated = 0;
    g->OnCellValidate = [&](TObject*, int, int, AnsiString&, bool&) { ++validated; };
    Go(1, 1);
    g->ShowEditor();
    Inplace()->SetText("수");
    Key(Inplace(), VK_TAB);
    EXPECT_EQ(validated, 1);
    EXPECT_EQ(g->GetCellEx(1, 1), "수");
    EXPECT_EQ(g->Col(), 2);
    EXPECT_FALSE(g->EditPending());
}

TEST_F(EditGrid, UpAndDownLeaveOnlyAValidValue) {
    bool accept = false;
    g->OnCellValidate = [&](TObject*, int, int, AnsiString&, bool& Valid) { Valid = accept; };
    g->SetCellEx(1, 2, "80");
    Go(1, 2);
    g->ShowEditor();
    Inplace()->SetText("800");
    Key(Inplace(), VK_DOWN);  // refused: the editor stays with the value it began with
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(InplaceShown());
    EXPECT_EQ(Inplace()->Text(), "80");
    EXPECT_EQ(g->GetCellEx(1, 2), "80");
    accept = true;
    Inplace()->SetText("90");
    Key(Inplace(), VK_UP);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->GetCellEx(1, 2), "90");
}

TEST_F(EditGrid, EnterRefusedKeepsTheEditorOpen) {
    g->Navigation()->SetAdvanceOnEnter(true);
    g->OnCellValidate = [](TObject*, int, int, AnsiString& Value, bool& Valid) { Valid = Value != "x"; };
    Go(1, 1);
    g->ShowEditor();
    Inplace()->SetText("x");
    Key(Inplace(), VK_RETURN);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_TRUE(InplaceShown());
    EXPECT_EQ(Inplace()->Text(), "");
}

TEST_F(EditGrid, PasteFollowsTheKind) {
    struct {
        TEditorType kind;
        const char* clip;
        const char* text;
        int selStart, selLength;
        const char* result;
        int caret, selected;
    } cases[] = {
        {edNormal, "국어", "ab", 1, 0, "a국어b", 5, 0},   // caret after the pasted text
        {edNormal, "XY", "abcd", 1, 2, "aXYd", 1, 2},     // a replaced selection: the paste selected
        {edNumeric, "12a", "5", 1, 0, "5", 1, 0},        // not an integer: refused
        {edNumeric, "12", "5", 1, 0, "512", 3, 0},
        {edFloat, "1.25", "", 0, 0, "1.25", 4, 0},
        {edUpperCase, "ab갵", "", 0, 0, "AB갵", 4, 0},
        {edMixedCase, "KIM min", "", 0, 0, "Kim Min", 7, 0},
    };
    for (const auto& c : cases) {
        Kind(c.kind);
        Clipboard()->SetAsText(c.clip);
        g->SetCellEx(1, 1, c.text);
        Go(1, 2);
        Go(1, 1);
        g->ShowEditor();
        TVekInplaceEdit* ed = Inplace();
        ed->SetSelStart(c.selStart);
        ed->SetSelLength(c.selLength);
        ed->Perform(WM_PASTE);
        EXPECT_EQ(ed->Text(), c.result) << c.clip;
        EXPECT_EQ(ed->SelStart(), c.caret) << c.clip;
        EXPECT_EQ(ed->SelLength(), c.selected) << c.clip;
        EXPECT_EQ(g->GetCellEx(1, 1), c.result) << "the cell follows the paste";
        g->HideInplaceEdit();
    }
    // The events may refuse.
    Kind(edNormal);
    g->OnClipboardPaste = [](TObject*, bool& Allow) { Allow = false; };
    Clipboard()->SetAsText("zz");
    g->ShowEditor();
    Inplace()->SetText("");
    Inplace()->Perform(WM_PASTE);
    EXPECT_EQ(Inplace()->Text(), "");
}

// A paste into a one-line editor takes the first cell of the pasted text, without its TAB
// and line end, as the paste message and as Ctrl+V on the shown editor; a multi-line editor
// (multi-line cells) keeps the line breaks. The cell holds what it shows.
TEST_F(EditGrid, APasteIntoAOneLineEditorTakesTheFirstCell) {
    ShowOnForm();
    const struct {
        bool multiline;
        const char* clip;
        const char* cell;
    } cases[] = {
        {false, "홍길동\t55\n임꺽정\t66\n", "q홍길동"},
        {false, "한가온\n", "q한가온"},
        {false, "a\r\nb", "qa"},
        {false, "a\rb\tc", "qa"},
        {false, "\tb", "q"},
        {true, "a\r\nb", "qa\r\nb"},
        {true, "한가온\n둘", "q한가온\r\n둘"},
    };
    for (const auto& c : cases) {
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(::testing::PrintToString(std::string(c.clip)) + (way ? " Ctrl+V" : " WM_PASTE"));
            g->SetMultilinecells(c.multiline);
            Clipboard()->SetAsText(c.clip);
            g->SetCellEx(1, 1, "");
            Go(1, 2);
            Go(1, 1);
            Key(g, VK_F2);
            ASSERT_TRUE(InplaceShown());
            ASSERT_EQ(bool(Inplace()->EditStyle() & ES_MULTILINE), c.multiline);
            Type(Inplace(), "q");
            if (way == 0) Inplace()->Perform(WM_PASTE);
            else qtdrv::SendKey(Inplace(), 'V', "\x16", qtdrv::Ctrl);
            qtdrv::HoldModifiers(qtdrv::NoMod);  // Ctrl goes up again
            EXPECT_EQ(Inplace()->Text(), c.cell);
            g->HideInplaceEdit();
            EXPECT_EQ(g->GetCellEx(1, 1), c.cell);
        }
    }
}

// The combo editor's field takes the first cell of pasted text too: no TAB or line end
// reaches the cell from it.
TEST_F(EditGrid, APasteIntoTheComboEditorTakesTheFirstCell) {
    ShowOnForm();
    const struct {
        const char* clip;
        const char* cell;
    } cases[] = {
        {"홍길동\t55\n임꺽정\t66\n", "홍길동"},
        {"한가온\n", "한가온"},
        {"a\r\nb", "a"},
        {"\tb", ""},
    };
    Kind(edComboEdit);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.clip)));
        Clipboard()->SetAsText(c.clip);
        g->SetCellEx(1, 1, "");
        Go(1, 2);
        Go(1, 1);
        g->ShowEditor();
        TGridCombo* combo = g->Editors().Combo;
        ASSERT_EQ(g->EditControl(), combo);
        qtdrv::SendKey(combo, 'V', "\x16", qtdrv::Ctrl);
        qtdrv::HoldModifiers(qtdrv::NoMod);  // Ctrl goes up again
        EXPECT_EQ(combo->Text(), c.cell);
        g->HideInplaceEdit();
        EXPECT_EQ(g->GetCellEx(1, 1), c.cell);
    }
}

TEST_F(EditGrid, KeyReleaseCompletesFromTheLookupItems) {
    g->SetLookup(true);
    g->LookupItems()->Add("apple");
    g->LookupItems()->Add("apricot");
    Go(1, 1);
    g->ShowEditor();
    Type(Inplace(), "apr");
    Inplace()->Perform(WM_KEYUP, 'R', 0);
    EXPECT_EQ(Inplace()->Text(), "apricot");
    EXPECT_EQ(Inplace()->SelStart(), 3);
    EXPECT_EQ(Inplace()->SelLength(), 4);
    // Backspace suppresses the completion for its key.
    Inplace()->SetText("ap");
    Inplace()->SetSelStart(2);
    Key(Inplace(), VK_BACK);
    Inplace()->Perform(WM_KEYUP, VK_BACK, 0);
    EXPECT_EQ(Inplace()->Text(), "ap");
}

TEST_F(EditGrid, LosingTheFocusValidatesClosesAndFiresEditingDone) {
    int done = 0;
    g->OnEditingDone = [&](TObject*) { ++done; };
    Go(1, 1);
    g->ShowEditor();
    Inplace()->SetText("끝");
    Inplace()->Perform(WM_KILLFOCUS, 0);
    EXPECT_FALSE(InplaceShown());
    EXPECT_FALSE(g->EditPending());
    EXPECT_FALSE(g->EditorOpen());
    EXPECT_EQ(g->GetCellEx(1, 1), "끝");
    EXPECT_EQ(done, 1);
}

}  // namespace

namespace {

// Cells of several lines get a multi-line editor: Enter breaks the line, Up and Down move
// inside the text until its first or last line.
TEST_F(EditGrid, MultiLineCellsTakeLineBreaks) {
    g->SetMultilinecells(true);
    g->Navigation()->SetLineFeedOnEnter(true);
    g->SetCellEx(1, 2, "a");
    Go(1, 2);
    g->ShowEditor();
    TVekInplaceEdit* ed = Inplace();
    EXPECT_TRUE(ed->EditStyle() & ES_MULTILINE);
    ed->SetSelStart(1);
    Key(ed, VK_RETURN);
    Type(ed, "\rb");
    EXPECT_EQ(ed->Text(), "a\r\nb");
    EXPECT_EQ(ed->LineCount(), 2);
    EXPECT_EQ(g->Row(), 2);
    Key(ed, VK_UP);  // the caret is on the second line: it stays in the text
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(InplaceShown());
    g->SetRow(3);
    EXPECT_EQ(g->GetCellEx(1, 2), "a\r\nb");
    // A password cell is one line whatever the grid says.
    Kind(edPassword);
    g->ShowEditor();
    EXPECT_FALSE(Inplace()->EditStyle() & ES_MULTILINE);
    EXPECT_TRUE(Inplace()->EditStyle() & ES_PASSWORD);
    EXPECT_EQ(Inplace()->PasswordChar(), '*');
}

TEST_F(EditGrid, RightAlignedCellsGiveARightAlignedEditor) {
    g->SetAlignments(1, 1, taRightJustify);
    Go(1, 1);
    g->ShowEditor();
    EXPECT_TRUE(Inplace()->VAlign());
    EXPECT_TRUE(Inplace()->EditStyle() & ES_RIGHT);
    g->SetWordWrap(true);
    g->SetRow(2);
    g->ShowEditor();
    EXPECT_FALSE(Inplace()->VAlign());
    EXPECT_FALSE(Inplace()->EditStyle() & ES_AUTOHSCROLL);
}

}  // namespace

namespace {

TEST_F(EditGrid, SizeWhileTypingGrowsTheColumnUnderTheEditor) {
    g->SizeWhileTyping()->SetWidth(true);
    g->SetColWidths(1, 30);
    Go(1, 1);
    g->ShowEditor();
    Type(Inplace(), "한글로 쓴 아주 긴 과목 이름");
    Inplace()->Perform(WM_KEYUP, 'A', 0);
    EXPECT_GT(g->ColWidths(1), 100);
    // The editor grows with the column, inside the cell's right grid line.
    EXPECT_EQ(Inplace()->Width(), g->CellRect(1, 1).Width() - 1);
    EXPECT_TRUE(InplaceShown());
}

}  // namespace
