// A grid on a shown form: its window, scrolling by messages and editing in place.
#include "GridTestUtil.h"

namespace {

TEST(GridWindow, ShowScrollEditAndFree) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 300);
    // The form owns the grid and is its parent too, so deleting the form at the end also frees the
    // grid.
    auto* g = new ZIzeDavudaVeda(form);
    g->SetParent(form);
    g->SetBounds(0, 0, 300, 200);
    g->SetRowCount(100);
    for (int r = 0; r < 100; ++r) g->SetCellEx(1, r, gridtest::Label(1, r));
    form->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(g->HandleAllocated());
    EXPECT_TRUE(g->FooterPanel()->Parent() == g);

    g->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(g->TopRow(), 1);
    g->Perform(WM_VSCROLL, SB_TOP, 0);
    // Row 0 is a fixed row, so scrolling to the top ends at row 1.
    EXPECT_EQ(g->TopRow(), 1);

    g->SetOptions(g->Options() + TGridOptions{goEditing});
    g->FocusCell(1, 3, true);
    g->ShowEditor();
    ASSERT_NE(g->GetInplaceEditor(), nullptr);
    EXPECT_EQ(g->GetInplaceEditor()->Text(), gridtest::Label(1, 3));
    g->GetInplaceEditor()->SetText("편집");
    g->HideEditor();
    EXPECT_EQ(g->GetCellEx(1, 3), "편집");

    g->HideRow(5);
    g->RemoveRows(2, 3);
    Application->ProcessMessages();
    // Hiding and removing rows must close any update they open, or the grid would stay locked
    // against repainting.
    EXPECT_EQ(g->UpdateCount(), 0);
    delete form;
    // Messages still queued are handled after the windows are gone.
    Application->ProcessMessages();
}

}  // namespace
