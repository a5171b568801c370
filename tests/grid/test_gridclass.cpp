// The string grid class as a whole: defaults, lifecycle, Assign, the text stream, undo.
#include "GridTestUtil.h"
#include "platform/controls/Forms.h"

namespace {

using gridtest::Label;

// What the constructor sets beyond the published defaults (those are in test_published).
TEST(GridClass, ConstructorState) {
    // No owner and no parent are given, so the values below come from the constructor alone, not
    // from a form file or a window.
    ZIzeDavudaVeda g(nullptr);
    EXPECT_EQ(g.Width(), 400);
    EXPECT_EQ(g.Height(), 250);
    EXPECT_EQ(g.FixedFont()->Name(), "Tahoma");
    EXPECT_EQ(g.FixedFont()->Style(), TFontStyles(fsBold));
    EXPECT_EQ(g.GridLineWidth(), 1);
    EXPECT_EQ(g.GridLineColor(), TColor(0xC0C0C0));
    EXPECT_FALSE(g.DefaultDrawing());
    EXPECT_TRUE(g.Options().Contains(goDrawFocusSelected));
    EXPECT_EQ(g.FixedGradientFrom(), clWhite);
    // clBtnFace names a system colour, so the expected value is resolved at run time; a fixed
    // number would fail under another colour scheme.
    EXPECT_EQ(g.FixedGradientTo(), TColor(ColorToRGB(clBtnFace)));
    EXPECT_FALSE(g.HandleAllocated());
}

TEST(GridClass, IntegralHeightTrimsToWholeRows) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetIntegralHeight(true);
    // The flag is on before the bounds change, so the trim is part of the resize itself: of the
    // 100 asked for, the last 12 are dropped.
    g.SetBounds(0, 0, 400, 100);
    EXPECT_EQ(g.Height(), 88);
}

TEST(GridClass, LoadedMovesAlwaysShowEditorToNavigation) {
    ZIzeDavudaVeda g(nullptr);
    g.SetOptions(g.Options() + TGridOptions{goAlwaysShowEditor, goEditing});
    // The doubled backslash puts two characters, a backslash and an n, into the header; once
    // Loaded has run, the cell holds a single carriage return in their place.
    g.ColumnHeaders()->Add("A\\nB");
    // The streaming system calls Loaded after reading a form. Nothing is streamed here, so the
    // test calls it directly.
    g.Loaded();
    EXPECT_FALSE(g.Options().Contains(goAlwaysShowEditor));
    EXPECT_TRUE(g.Navigation()->AlwaysEdit());
    EXPECT_EQ(g.GetCellEx(0, 0), "A\rB");
}

TEST(GridClass, HeadersShorterListsAndRowHeaders) {
    ZIzeDavudaVeda g(nullptr);
    TStringList h;
    h.Add("a");
    h.Add("b");
    h.Add("c");
    g.SetColumnHeaders(&h);
    EXPECT_EQ(g.GetCellEx(2, 0), "c");
    TStringList shorter;
    shorter.Add("x");
    // A shorter list of column headers also clears cells it no longer reaches: (0,0) becomes x and
    // (2,0) is emptied. Row headers differ, as the check on (0,1) shows.
    g.SetColumnHeaders(&shorter);
    EXPECT_EQ(g.GetCellEx(0, 0), "x");
    EXPECT_EQ(g.GetCellEx(2, 0), "");
    g.SetRowHeaders(&h);
    g.SetRowHeaders(&shorter);  // at run time the older headers below stay
    EXPECT_EQ(g.GetCellEx(0, 1), "b");
}

TEST(GridClass, AssignCopiesSettingsAndCellsOnlyFromItsOwnClass) {
    ZIzeDavudaVeda src(nullptr), dst(nullptr);
    src.SetColCount(3);
    src.SetRowCount(4);
    src.SetCellEx(1, 1, "a");
    src.SetCellEx(2, 3, "b,c");
    src.SetCellEx(2, 1, "x\r\ny");
    src.SetColWidths(2, 99);
    src.Navigation()->SetAllowInsertRow(true);
    src.Bands()->SetActive(true);
    // The two grids start with opposite multiline settings; the line break in (2,1) must come
    // through the copy all the same.
    src.SetMultilinecells(false);
    dst.SetMultilinecells(true);
    dst.Assign(&src);
    EXPECT_EQ(dst.ColCount(), 3);
    EXPECT_EQ(dst.RowCount(), 4);
    EXPECT_EQ(dst.GetCellEx(1, 1), "a");
    EXPECT_EQ(dst.GetCellEx(2, 3), "b,c");
    EXPECT_EQ(dst.GetCellEx(2, 1), "x\r\ny");
    EXPECT_EQ(dst.ColWidths(2), 99);
    EXPECT_TRUE(dst.Navigation()->AllowInsertRow());
    EXPECT_TRUE(dst.Bands()->Active());

    TStringGrid plain(nullptr);
    plain.SetCells(1, 1, "zzz");
    // Assigning from a plain string grid neither throws nor copies: the cell keeps the a of the
    // first Assign instead of taking zzz.
    dst.Assign(&plain);
    EXPECT_EQ(dst.GetCellEx(1, 1), "a");
}

TEST(GridClass, TextStreamFormat) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(2);
    g.SetCellEx(1, 1, "a");
    g.SetCellEx(2, 1, "b,c");
    g.SaveFixedCells = false;
    TMemoryStream ms;
    g.SaveToStream(&ms);
    const AnsiString text(reinterpret_cast<const char*>(ms.Bytes().data()), ms.Bytes().size());
    // Without fixed cells the size line counts 3 - 1 columns and 2 - 1 rows, and cell (1,1) is
    // written as 0,0. The widths still cover all three columns, the fixed one included. Cell text
    // runs from the second comma to the line end, so b,c needs no quotes.
    EXPECT_EQ(text, "2,1\r\ncw 0,64\r\ncw 1,64\r\ncw 2,64\r\n0,0,a\r\n1,0,b,c\r\n");

    ZIzeDavudaVeda h(nullptr);
    // The reader needs the same setting as the writer: it adds the fixed column and row back,
    // turning 2,1 into 3 columns and 2 rows and 0,0 into cell (1,1).
    h.SaveFixedCells = false;
    TStringStream in(text + "trailing\r\nmore");
    h.LoadFromStream(&in);
    EXPECT_EQ(h.ColCount(), 3);
    EXPECT_EQ(h.RowCount(), 2);
    EXPECT_EQ(h.GetCellEx(1, 1), "a");
    EXPECT_EQ(h.GetCellEx(2, 1), "b,c");
    EXPECT_EQ(in.Position(), Int64(text.size()));  // left at the first foreign line
}

TEST(GridClass, FormResizeHandlersChain) {
    TForm form(nullptr);
    int formCalls = 0;
    // Set before the grids hook the form, so both hooks come on top of this handler and must still
    // let it run, once per resize and not once per grid.
    form.OnResize = [&](TObject*) { ++formCalls; };
    auto* a = new ZIzeDavudaVeda(&form);
    auto* b = new ZIzeDavudaVeda(&form);
    a->SetSizeWithForm(true);
    b->SetSizeWithForm(true);
    // Widths are read after hooking, because the grids follow the form's changes from then on: 30
    // more for the form means 30 more for each grid.
    const int aw = a->Width(), bw = b->Width();
    form.SetBounds(form.Left(), form.Top(), form.Width() + 30, form.Height() + 10);
    if (formCalls == 0) form.OnResize(&form);  // a form without a window may not fire it
    EXPECT_EQ(formCalls, 1);
    EXPECT_EQ(a->Width(), aw + 30);
    EXPECT_EQ(b->Width(), bw + 30);
    // The grids go in the reverse order of hooking. Afterwards the form must be left with a
    // handler that works without them and still reaches the first one exactly once.
    delete b;
    delete a;
    formCalls = 0;
    form.OnResize(&form);
    EXPECT_EQ(formCalls, 1);
}

TEST(GridClass, UndoRedoThroughTheGrid) {
    ZIzeDavudaVeda g(nullptr);
    TDarAvodUndoRedo undo(nullptr);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    // Undo with an empty history and no grid attached must simply do nothing.
    undo.Undo();
    g.SetUndoRedo(&undo);
    EXPECT_EQ(undo.Grid(), &g);
    g.SetCellEx(2, 3, "c");
    // RegisterChange only records the old and new text, so the cell was given its final c
    // beforehand. The first Undo writes back b and lowers the level from 2 to 1, the second writes
    // a, and Redo writes the new text of the first record, b.
    undo.RegisterChange(2, 3, "a", "b");
    undo.RegisterChange(2, 3, "b", "c");
    undo.Undo();
    EXPECT_EQ(g.GetCellEx(2, 3), "b");
    EXPECT_EQ(undo.Level(), 1);
    undo.Undo();
    EXPECT_EQ(g.GetCellEx(2, 3), "a");
    undo.Redo();
    EXPECT_EQ(g.GetCellEx(2, 3), "b");
    // Redo also moves the current cell to the row of the change.
    EXPECT_EQ(g.Row(), 3);
    // A new change after an undo drops the records that could still be redone, here the step from
    // b to c.
    undo.RegisterChange(1, 1, "", "z");
    EXPECT_FALSE(undo.CanRedo());
    undo.Reset();
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());

    TDarAvodUndoRedo limited(nullptr);
    limited.MaxLevel = 2;
    // With room for two records the third pushes out the oldest, so 2 and 3 remain and index 0
    // holds 2. Recording works without a grid.
    for (const char* v : {"1", "2", "3"}) limited.RegisterChange(1, 1, "", v);
    ASSERT_EQ(limited.Items()->Count(), 2);
    EXPECT_EQ(limited.Items()->Items(0)->Value, "2");
}

TEST(GridClass, UndoComponentFreedFirstClearsTheLink) {
    ZIzeDavudaVeda g(nullptr);
    auto* undo = new TDarAvodUndoRedo(nullptr);
    g.SetUndoRedo(undo);
    // The component goes before the grid, which must drop its pointer; otherwise UndoRedo would
    // return a freed object.
    delete undo;
    EXPECT_EQ(g.UndoRedo(), nullptr);
}

// An undo component taken off its grid (by nil or by another component) forgets the grid, so
// that it does not reach back into a grid freed before it.
TEST(GridClass, UndoComponentTakenOffForgetsTheGrid) {
    for (bool another : {false, true}) {
        SCOPED_TRACE(another ? "another component" : "nil");
        // Both components live on the stack and outlive the grid, which is on the heap so that it
        // can be deleted first.
        TDarAvodUndoRedo undo(nullptr), next(nullptr);
        auto* g = new ZIzeDavudaVeda(nullptr);
        g->SetUndoRedo(&undo);
        ASSERT_EQ(undo.Grid(), g);
        g->SetUndoRedo(another ? &next : nullptr);
        EXPECT_EQ(undo.Grid(), nullptr);
        delete g;
        EXPECT_EQ(next.Grid(), nullptr);
    }
}

TEST(GridClass, DateCellsNeedThePicker) {
    ZIzeDavudaVeda g(nullptr);
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.SetCellEx(1, 1, "2025-01-02");
    g.GetCellProperties(1, 1)->SetEditor(edDateEdit);
    const bool saved = DarAvod::HasComCtl470;
    // Without the picker, ShowEditor must not fall back to the text editor for a date cell, and
    // the text stays as it was.
    DarAvod::HasComCtl470 = false;
    g.ShowEditor();
    EXPECT_TRUE(g.GetInplaceEditor() == nullptr || !g.GetInplaceEditor()->Visible());
    EXPECT_EQ(g.GetCellEx(1, 1), "2025-01-02");
    g.HideEditor();
    DarAvod::HasComCtl470 = true;
    g.ShowEditor();
    // With the picker the cell opens in it, never in the text editor.
    ASSERT_NE(g.EditControl(), nullptr);
    EXPECT_EQ(g.EditControl()->ClassName(), "TGridDatePicker");
    EXPECT_EQ(g.EditControl()->Text(), "2025-01-02");
    EXPECT_TRUE(g.GetInplaceEditor() == nullptr || !g.GetInplaceEditor()->Visible());
    // Closing the picker with nothing edited must leave the date text in the form it was written.
    g.HideInplaceEdit();
    EXPECT_EQ(g.GetCellEx(1, 1), "2025-01-02");
    DarAvod::HasComCtl470 = saved;
}

TEST(GridClass, TypedValues) {
    ZIzeDavudaVeda g(nullptr);
    // An empty cell and a lone minus read as 0, and leading blanks are skipped. All three
    // hexadecimal prefixes are accepted: $1F is 1 * 16 + 15 = 31.
    const std::pair<const char*, int> ints[] = {{"", 0}, {"-", 0}, {"42", 42}, {"  -7", -7},
                                                {"$1F", 31}, {"0x10", 16}, {"x10", 16}};
    for (const auto& [text, v] : ints) {
        g.SetCellEx(1, 1, text);
        EXPECT_EQ(g.GetInts(1, 1), v) << text;
    }
    g.SetCellEx(1, 1, "12a");
    // The message is checked as well as the type, hence the try block. FAIL returns from the test
    // and does not throw, so the handler below cannot catch it.
    try {
        g.GetInts(1, 1);
        FAIL();
    } catch (const EDarAvodError& e) {
        EXPECT_EQ(e.Message(), "Cell does not contain integer value");
    }
    // Thousands separators are dropped, parentheses mean a negative number, and text without a
    // number reads as 0, whereas 12a read as an integer throws.
    const std::pair<const char*, double> floats[] = {{"1,234.50", 1234.5}, {"(12)", -12}, {"abc", 0}};
    for (const auto& [text, v] : floats) {
        g.SetCellEx(1, 1, text);
        EXPECT_DOUBLE_EQ(g.GetFloats(1, 1), v) << text;
    }
    g.SetCellEx(1, 1, "1.2.3");
    EXPECT_THROW(g.GetFloats(1, 1), EDarAvodError);
    // SetFloats stores formatted text with two decimals, so the remaining digits are lost to later
    // reads.
    g.SetFloats(1, 1, 3.14159);
    EXPECT_EQ(g.GetCellEx(1, 1), "3.14");
}

TEST(GridClass, RowSelectionFlagsAndErrors) {
    ZIzeDavudaVeda g(nullptr);
    // -1 and ColCount are the nearest invalid indexes on either side of the range.
    EXPECT_THROW(g.GetRowSelect(-1), EDarAvodError);
    EXPECT_THROW(g.GetColSelect(g.ColCount()), EDarAvodError);
    // The rectangle is given as left, top, right, bottom with top and bottom swapped. It is put in
    // order, so rows 2 to 5 are selected, 5 - 2 + 1 = 4 of them.
    g.SetSelection(TGridRect{1, 5, 2, 2});
    EXPECT_EQ(g.GetRowSelectCount(), 4);
    EXPECT_TRUE(g.GetRowSelect(3));
    const int col = g.Col(), row = g.Row();
    g.HideSelection();
    // Only the selection leaves the grid; the current cell stays on its cell.
    EXPECT_EQ(g.Selection(), (TGridRect{g.ColCount(), g.RowCount(), g.ColCount(), g.RowCount()}));
    EXPECT_EQ(g.Col(), col);
    EXPECT_EQ(g.Row(), row);
    // The hidden selection sits one past the last column and row, so no real row lies inside it.
    EXPECT_FALSE(g.GetRowSelect(3));
    g.UnHideSelection();
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 2, 5}));
    EXPECT_EQ(g.Row(), row);
    // A move while hidden ends the hiding; showing again brings the remembered one back.
    g.HideSelection();
    // The current column is 2, so moving to row 1 leaves the single cell (2,1) selected.
    g.SetRow(1);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 1, 2, 1}));
    g.UnHideSelection();
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 2, 5}));
}

}  // namespace
