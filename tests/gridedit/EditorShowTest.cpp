// What the grid shows and reports while an editor is open and after it closed.
#include "EditFixture.h"
#include "platform/testing/QtDriver.h"
#include "platform/graphics/Graphics.h"

namespace {

// The check box editor covers its cell: the cell's own text must not show through its
// caption (both are the same text, a few pixels apart).
TEST_F(EditGrid, CheckBoxEditorCoversTheCellText) {
    g->SetBounds(0, 0, 400, 200);
    g->HandleNeeded();
    Kind(edCheckBox);
    g->SetCellEx(1, 1, "가나다라마바사아자차카타파하 가나다라마바사");
    Go(1, 1);
    g->ShowEditor();
    TGridCheckBox* b = g->Editors().CheckBox;
    ASSERT_TRUE(b->Visible());
    b->SetColor(clLime);
    TBitmap shot;
    qtdrv::Grab(g, shot);
    const TRect cell = g->CellRect(1, 1);
    const int mid = (cell.Top + cell.Bottom) / 2;
    // Beyond the caption's end and between its lines of glyphs alike: the box's colour.
    EXPECT_EQ(shot.Canvas()->Pixels(cell.Right - 4, mid), clLime);
    EXPECT_EQ(shot.Canvas()->Pixels(cell.Left + 2, cell.Top + 1), clLime);
    int lime = 0;
    for (int x = cell.Left + 1; x < cell.Right - 2; ++x) lime += shot.Canvas()->Pixels(x, mid) == clLime;
    EXPECT_GT(lime, (cell.Right - cell.Left) / 3) << "the row through the caption is mostly the box's ground";
}

TEST_F(EditGrid, EnterClosingTheTextEditorLeavesNoEditOpen) {
    const struct {
        const char* name;
        bool advance;
    } cases[] = {{"Enter closes the editor in place", false}, {"Enter advances", true}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        g->Navigation()->SetAdvanceOnEnter(c.advance);
        g->SetCellEx(1, 1, "국어");
        Go(1, 1);
        Key(g, VK_F2);
        ASSERT_TRUE(InplaceShown()) << c.name;
        ASSERT_TRUE(g->EditorOpen()) << c.name;
        Type(Inplace(), "x");
        const AnsiString typed = Inplace()->Text();
        ASSERT_NE(typed, "국어") << c.name;
        Key(Inplace(), VK_RETURN);
        Inplace()->Perform(WM_CHAR, '\r');
        EXPECT_FALSE(InplaceShown()) << c.name;
        EXPECT_FALSE(g->EditorMode()) << c.name;
        EXPECT_FALSE(g->EditorOpen()) << c.name << ": no editor is shown";
        EXPECT_EQ(g->GetCellEx(1, 1), typed) << c.name;
        // And the next edit opens as the first did.
        Key(g, VK_F2);
        EXPECT_TRUE(InplaceShown()) << c.name;
        EXPECT_TRUE(g->EditorOpen()) << c.name;
    }
}

// The cell being edited keeps its grid lines: the pixels of its right and bottom lines show
// the line colour with an editor open on it, as they do with none (each editor kind lies
// inside the lines).
TEST_F(EditGrid, TheEditedCellKeepsItsRightAndBottomGridLines) {
    const struct {
        const char* name;
        TEditorType kind;
    } kinds[] = {{"text editor", edNormal}, {"edit button", edEditBtn}, {"spin edit", edSpinEdit}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        Kind(k.kind);
        g->SetDefaultRowHeight(30);
        g->SetGridLineColor(clRed);
        g->SetColor(clWhite);
        g->SetCellEx(2, 2, "7");
        ShowOnForm();
        g->SetFocus();
        Go(2, 2);
        qtdrv::ProcessEvents();
        const TRect cell = g->CellRect(2, 2);
        auto linePixels = [&](int& right, int& bottom) {
            TBitmap shot;
            qtdrv::Grab(g, shot);
            right = bottom = 0;
            for (int y = cell.Top; y < cell.Bottom; ++y) right += shot.Canvas()->Pixels(cell.Right, y) == clRed;
            for (int x = cell.Left; x < cell.Right; ++x) bottom += shot.Canvas()->Pixels(x, cell.Bottom) == clRed;
        };
        int right = 0, bottom = 0;
        linePixels(right, bottom);
        ASSERT_EQ(right, cell.Height()) << "the closed cell draws its right line";
        ASSERT_EQ(bottom, cell.Width()) << "and its bottom line";
        Key(g, VK_F2);
        qtdrv::ProcessEvents();
        ASSERT_TRUE(g->EditorOpen());
        linePixels(right, bottom);
        EXPECT_EQ(right, cell.Height()) << "right line under an open editor";
        EXPECT_EQ(bottom, cell.Width()) << "bottom line under an open editor";
    }
}

}  // namespace
