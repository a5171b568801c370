// The string grid's inplace editor follows the cell's edit mask (OnGetEditMask).
#include <gtest/gtest.h>

#include "platform/controls/Grids.h"
#include "tests/support/ControlsFixture.h"

namespace {

class GridMask : public ControlsTest {
protected:
    TStringGrid* Grid() {
        auto* g = Child<TStringGrid>(Form(), 0, 0, 380, 200);
        g->SetColCount(5);
        g->SetRowCount(4);
        g->SetOptions(g->Options() + TGridOptions{goEditing});
        // Column 1: a status digit; column 2: a postal code with its dash kept; column 4: a score.
        g->OnGetEditMask = [](TObject*, int ACol, int, AnsiString& Value) {
            if (ACol == 1) Value = "0;0;";
            else if (ACol == 2) Value = "000-000;1;";
            else if (ACol == 4) Value = " 000.00;1;_";
        };
        return g;
    }
    static void Type(TWinControl* c, const AnsiString& s) {
        for (char ch : s) c->Perform(WM_CHAR, Byte(ch));
    }
};

TEST_F(GridMask, TypedCellsKeepTheMaskedText) {
    TStringGrid* g = Grid();
    g->SetCol(2);
    g->SetRow(1);
    // The first key opens the editor over the whole cell, through the mask.
    g->Perform(WM_CHAR, '1');
    TInplaceEdit* ed = g->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->EditMask(), "000-000;1;");
    Type(ed, "23x45");
    EXPECT_EQ(ed->EditText(), "123-45_");
    g->SetRow(2);  // leaving the cell writes it
    EXPECT_EQ(g->Cells(2, 1), "123-45");
    // The status column takes one digit; the editor's mask follows the column.
    g->SetCol(1);
    g->Perform(WM_CHAR, '3');
    EXPECT_EQ(g->InplaceEditor()->EditMask(), "0;0;");
    Type(g->InplaceEditor(), "4");  // no place left
    g->SetRow(3);
    EXPECT_EQ(g->Cells(1, 2), "3");
}

TEST_F(GridMask, ATypedPointJumpsToTheDecimalPlaces) {
    // A score typed as the teacher writes it, not zero-padded: 85.5 must not become 855.
    TStringGrid* g = Grid();
    g->SetCol(4);
    g->SetRow(1);
    g->Perform(WM_CHAR, '8');
    Type(g->InplaceEditor(), "5.5");
    EXPECT_EQ(g->InplaceEditor()->EditText(), " 85_.5_");
    g->SetRow(2);
    EXPECT_EQ(g->Cells(4, 1), " 85 .5");
}

TEST_F(GridMask, VisitingACellWithoutTypingLeavesItsText) {
    TStringGrid* g = Grid();
    g->SetCells(1, 1, "편입학");  // a code shown as its word
    g->SetCol(1);
    g->SetRow(1);
    g->ShowEditor();
    EXPECT_EQ(g->InplaceEditor()->EditText(), "_");
    g->SetRow(2);
    EXPECT_EQ(g->Cells(1, 1), "편입학");
    // An empty postal code cell stays empty, not "   -".
    g->SetCol(2);
    g->ShowEditor();
    g->SetRow(3);
    EXPECT_EQ(g->Cells(2, 2), "");
}

TEST_F(GridMask, CellsWithoutAMaskEditPlainly) {
    TStringGrid* g = Grid();
    g->SetCol(3);
    g->SetRow(1);
    g->Perform(WM_CHAR, 'a');
    EXPECT_FALSE(g->InplaceEditor()->IsMasked());
    EXPECT_EQ(g->InplaceEditor()->Text(), "a");
    g->SetRow(2);
    EXPECT_EQ(g->Cells(3, 1), "a");
}

}  // namespace

namespace {

// A Korean character typed over a closed editor arrives as two WM_CHARs (lead, trail);
// the editor must open with the whole character.
class GridKorean : public ControlsTest {};

TEST_F(GridKorean, TypingOverAClosedCellKeepsBothBytes) {
    auto* g = Child<TStringGrid>(Form(), 0, 0, 380, 200);
    g->SetColCount(3);
    g->SetRowCount(3);
    g->SetOptions(g->Options() + TGridOptions{goEditing});
    g->SetCol(1);
    g->SetRow(1);
    const AnsiString kim = "김";
    ASSERT_EQ(kim.size(), 2u);
    for (char ch : kim) g->Perform(WM_CHAR, Byte(ch));
    ASSERT_NE(g->InplaceEditor(), nullptr);
    EXPECT_EQ(g->InplaceEditor()->Text(), kim);
    g->SetRow(2);  // leaving the cell writes it
    EXPECT_EQ(g->Cells(1, 1), kim);
}


// Korean typed through an input method: the preedit shows in the cell being typed, and what is
// composed stays in that cell when the user clicks another one while composing.
class GridComposition : public ControlsTest {
protected:
    TStringGrid* Grid() {
        auto* g = Child<TStringGrid>(Form(400, 300, true), 0, 0, 380, 200);
        g->SetColCount(4);
        g->SetRowCount(4);
        g->SetDefaultColWidth(80);
        g->SetOptions(g->Options() + TGridOptions{goEditing});
        g->SetCol(1);
        g->SetRow(1);
        g->SetFocus();
        qtdrv::ProcessEvents();
        return g;
    }
    static WideString W(const char16_t* s) { return s; }
    static void ClickCell(TStringGrid* g, int col, int row) {
        const TRect r = g->CellRect(col, row);
        qtdrv::Click(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        qtdrv::ProcessEvents();
    }
};

TEST_F(GridComposition, ACompositionBegunOverAClosedCellGoesOnInItsEditor) {
    TStringGrid* g = Grid();
    EXPECT_TRUE(qtdrv::QueryInputMethod(g).enabled) << "an editable grid takes the input method";
    g->SetCells(1, 1, "old");
    qtdrv::SendInputMethodToFocus(u"ㅂ", u"");
    ASSERT_NE(g->InplaceEditor(), nullptr);
    EXPECT_TRUE(g->InplaceEditor()->Focused()) << "the editor opened for the composition";
    qtdrv::SendInputMethodToFocus(u"바", u"");
    qtdrv::SendInputMethodToFocus(u"ㅇ", u"박");
    qtdrv::SendInputMethodToFocus(u"", u"엄");
    EXPECT_EQ(qtdrv::WidgetText(g->InplaceEditor()), "박엄") << "typed over the cell, whole syllables";
    g->SetRow(2);
    EXPECT_EQ(g->Cells(1, 1), "박엄");
}

TEST_F(GridComposition, AClickWhileComposingKeepsTheSyllableInItsCell) {
    // The input method may also send what it had composed once more, to the window that has
    // the focus after the click: that echo must not land in the clicked cell.
    const struct {
        const char* Name;
        bool EchoAfterClick;
    } cases[] = {{"no echo", false}, {"echo", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringGrid* g = Grid();
        g->SetEditorMode(true);
        ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Focused());
        qtdrv::SendInputMethod(g->InplaceEditor(), u"", u"박");
        qtdrv::SendInputMethod(g->InplaceEditor(), u"어", u"");
        qtdrv::SendInputMethod(g->InplaceEditor(), u"엄", u"");
        ClickCell(g, 3, 2);
        if (c.EchoAfterClick) qtdrv::SendInputMethodToFocus(u"", u"엄");
        EXPECT_EQ(g->Cells(1, 1), "박엄") << "the syllable being composed stays where it was typed";
        EXPECT_EQ(g->Col(), 3);
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->Cells(3, 2), "");
        if (g->InplaceEditor() && g->InplaceEditor()->Visible())
            EXPECT_EQ(qtdrv::WidgetText(g->InplaceEditor()), "") << "an editor opened on the clicked cell";
        delete form_;
        form_ = nullptr;
        qtdrv::ProcessEvents();
    }
}

}  // namespace
