// The spin edit's arrows: where they stand, how they look, and what pressing them does.
#include <vector>

#include "EditFixture.h"
#include "grid/zegspin.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/QtDriver.h"

namespace {

// Checks the spin edit's arrow pair alone, inside a free-standing edit and inside a grid cell's
// editor. Positions are compared with rectangles worked out from the edit's size, and the look by
// counting black pixels in a painted bitmap. Stepping is driven by press and release messages,
// with the repeat timer fired by hand so that no time has to pass. The last part uses a shown form
// and mouse input through the Qt driver, because it depends on which window holds the focus.
TEST(ZegSpinEdit, ArrowsStandAtTheRightEndByBorder) {
    const struct {
        TBorderStyle border;
        int k;
    } cases[] = {{bsNone, 1}, {bsSingle, 5}};
    for (const auto& c : cases) {
        TZegSpinEdit e(nullptr);
        e.SetBorderStyle(c.border);
        const int height = std::max(21, e.GetMinHeight());
        e.SetBounds(0, 0, 120, height);
        TZegSpinButton* b = e.SpinButton();
        ASSERT_EQ(b->Parent(), &e);
        const int h = height - c.k;
        // k is what is kept free at the right and the bottom: with bsSingle the arrows span x 100
        // to 115 of 120 and end 5 above the edit's lower edge.
        EXPECT_EQ(b->BoundsRect(), (TRect{120 - 15 - c.k, 0, 120 - c.k, h})) << c.k;
        // The division rounds down: an h of 17 gives the up arrow 0 to 8 and the down arrow 7 to
        // 17.
        EXPECT_EQ(b->UpButton()->BoundsRect(), (TRect{0, 0, 15, h / 2})) << c.k;
        // The down arrow overlaps the up one by a pixel and takes the rest.
        EXPECT_EQ(b->DownButton()->BoundsRect(), (TRect{0, h / 2 - 1, 15, h})) << c.k;
    }
}

TEST(ZegSpinButton, NeverNarrowerThanItsDirectionAllows) {
    TZegSpinButton b(nullptr);
    b.SetBounds(0, 0, 5, 20);
    EXPECT_EQ(b.Width(), 15);
    // Changing the direction has to widen the button by itself, with no new SetBounds.
    b.SetDirection(spHorizontal);
    EXPECT_EQ(b.Width(), 20);
    EXPECT_EQ(b.UpButton()->ButtonDirection, bdRight);
    EXPECT_EQ(b.DownButton()->ButtonDirection, bdLeft);
    // Side by side, the down arrow comes first; the two are 10 wide with one pixel column between
    // them.
    EXPECT_EQ(b.DownButton()->BoundsRect(), (TRect{0, 0, 10, 20}));
    EXPECT_EQ(b.UpButton()->BoundsRect(), (TRect{11, 0, 21, 20}));
}

// The rows of black pixels in a rectangle, and how many each holds.
std::vector<int> BlackRows(TBitmap& bmp, const TRect& r) {
    std::vector<int> rows;
    for (int y = r.Top; y < r.Bottom; ++y) {
        int n = 0;
        for (int x = r.Left; x < r.Right; ++x) n += bmp.Canvas()->Pixels(x, y) == clBlack;
        // Rows without black are left out, so front and back are the arrow's first and last rows
        // wherever it stands in the rectangle.
        if (n) rows.push_back(n);
    }
    return rows;
}

TEST(ZegSpinEdit, PaintsAnUpAndADownArrowBesideTheText) {
    TZegSpinEdit e(nullptr);
    e.SetBorderStyle(bsNone);
    e.SetColor(clWhite);
    e.SetBounds(0, 0, 100, 21);
    TBitmap bmp;
    bmp.SetSize(100, 21);
    e.PaintTo(bmp.Canvas(), 0, 0);
    // Without a border the arrows start at x 100 - 15 - 1 = 84 and are 20 high together. The lower
    // rectangle starts at 10, below the pixel row that the two buttons share.
    const TRect up{84, 0, 99, 10}, down{84, 10, 99, 20};
    const std::vector<int> u = BlackRows(bmp, up), d = BlackRows(bmp, down);
    ASSERT_GE(u.size(), 3u) << "an arrow is drawn in the upper half";
    ASSERT_GE(d.size(), 3u) << "an arrow is drawn in the lower half";
    // Rows that widen downwards, such as 1, 3, 5, make an arrow that points up.
    EXPECT_LT(u.front(), u.back()) << "the upper arrow points up";
    EXPECT_GT(d.front(), d.back()) << "the lower arrow points down";
    EXPECT_EQ(bmp.Canvas()->Pixels(90, 5) == clWhite, false) << "the arrows have a face of their own";
    EXPECT_EQ(bmp.Canvas()->Pixels(40, 10), clWhite) << "the text part keeps the edit's colour";
}

TEST(ZegSpinEdit, ArrowsStepTheValueAndRepeatWhileHeld) {
    const struct {
        const char* name;
        bool up;
        int ticks;
        int value;
    } cases[] = {
        {"up once", true, 0, 11},
        {"down once", false, 0, 9},
        {"up held for three repeats", true, 3, 14},
    };
    for (const auto& c : cases) {
        TZegSpinEdit e(nullptr);
        e.SetMaxValue(100);
        e.SetBounds(0, 0, 100, 21);
        e.SetValue(10);
        TVekTimerSpeedButton* b = c.up ? e.SpinButton()->UpButton() : e.SpinButton()->DownButton();
        // A press with its release counts for one step and each timer tick for one more: 10 + 1 +
        // 3 = 14 in the held case.
        Press(b, WM_LBUTTONDOWN);
        TTimer* t = b->RepeatTimer();
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_TRUE(t->Enabled()) << c.name;
        // The first repeat waits 400; from the first tick on the interval is 100.
        EXPECT_EQ(t->Interval(), 400u) << c.name;
        for (int i = 0; i < c.ticks; ++i) {
            t->OnTimer(t);
            EXPECT_EQ(t->Interval(), 100u) << c.name;
        }
        Press(b, WM_LBUTTONUP);
        // The release has to stop the timer, or the value would go on stepping after the button is
        // let go.
        EXPECT_FALSE(t->Enabled()) << c.name;
        EXPECT_EQ(e.Value(), c.value) << c.name;
    }
}

TEST_F(EditGrid, SpinArrowsInTheCellStepAndFireTheSpinEvent) {
    Kind(edSpinEdit);
    g->SetCellEx(1, 1, "5");
    Go(1, 1);
    g->ShowEditor();
    auto* s = g->Editors().Spin;
    ASSERT_TRUE(s->Visible());
    const TRect cell = g->CellRect(1, 1);
    // 15 is the width of the arrows, and 1 the same gap as in an edit without a border.
    EXPECT_EQ(s->SpinButton()->Left(), s->Width() - 15 - 1) << "at the right end of the cell";
    EXPECT_EQ(s->Width(), cell.Right - cell.Left - 1);
    std::vector<std::pair<int, bool>> events;
    g->OnSpinClick = [&](TObject*, int, int, int v, bool up) { events.push_back({v, up}); };
    Press(s->SpinButton()->UpButton(), WM_LBUTTONDOWN);
    Press(s->SpinButton()->UpButton(), WM_LBUTTONUP);
    Press(s->SpinButton()->DownButton(), WM_LBUTTONDOWN);
    Press(s->SpinButton()->DownButton(), WM_LBUTTONUP);
    Press(s->SpinButton()->DownButton(), WM_LBUTTONDOWN);
    Press(s->SpinButton()->DownButton(), WM_LBUTTONUP);
    // The event carries the value after the step: from 5, one step up and two down give 6, 5 and
    // 4.
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{6, true}, {5, false}, {4, false}}));
    EXPECT_TRUE(g->EditorOpen());
    // Return puts the last stepped value into the cell; the editor has stayed open through the
    // clicks until here.
    Key(s, VK_RETURN);
    EXPECT_EQ(g->GetCellEx(1, 1), "4");
}

}  // namespace

namespace {

// A press on the arrows or on an edit's button leaves the focus in the editor: the edit
// stays open and the press does its work.
TEST(GridEditorButtons, PressKeepsTheEditOpen) {
    InitForms();
    const struct {
        const char* name;
        TEditorType kind;
    } cases[] = {{"spin arrows", edSpinEdit}, {"edit button", edEditBtn}};
    for (const auto& c : cases) {
        // The form lives for one round of the loop and owns the grid, which is freed with it.
        TForm form(nullptr);
        form.SetBounds(0, 0, 400, 300);
        auto* g = new ZIzeDavudaVeda(&form);
        g->SetParent(&form);
        g->SetBounds(0, 0, 380, 260);
        // Adds goEditing to the options already set instead of replacing them.
        g->SetOptions(g->Options() + TGridOptions{goEditing});
        g->OnGetEditorType = [&](TObject*, int, int, TEditorType& e) { e = c.kind; };
        int ellipsis = 0;
        g->OnEllipsClick = [&](TObject*, int, int, AnsiString&) { ++ellipsis; };
        g->SetCellEx(1, 1, "7");
        form.Show();
        qtdrv::ProcessEvents();
        g->SetCol(1);
        g->SetRow(1);
        g->ShowEditor();
        qtdrv::ProcessEvents();
        ASSERT_TRUE(g->EditorOpen()) << c.name;
        // The cast to the base class gives the two branches one common type.
        TWinControl* buttons = c.kind == edSpinEdit ? static_cast<TWinControl*>(g->Editors().Spin->SpinButton())
                                                    : g->Editors().EditBtn->EditButton();
        // The edit keeps the focus (a grid editor losing it would close).
        EXPECT_FALSE(qtdrv::WidgetTakesClickFocus(buttons)) << c.name;
        EXPECT_TRUE(qtdrv::WidgetTakesClickFocus(g->EditControl())) << c.name;
        // The point (4,3) lies in the upper half of the spin button, so it presses the up arrow
        // and 7 becomes 8; on the edit button it makes one click.
        qtdrv::MousePress(buttons, 4, 3);
        qtdrv::MouseRelease(buttons, 4, 3);
        qtdrv::ProcessEvents();
        EXPECT_TRUE(g->EditorOpen()) << c.name;
        if (c.kind == edSpinEdit) EXPECT_EQ(g->Editors().Spin->Text(), "8") << c.name;
        else EXPECT_EQ(ellipsis, 1) << c.name;
    }
}

}  // namespace
