// The spin button: its halves and slider strip, steps and their veto, the bound control's
// text written and polled, placement beside it, and the built-in arrows.
#include <climits>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoSpinButton.h"
#include "skin/ZoStartUp.h"
#include "SkinFixture.h"

namespace {

// These tests check a pair of step buttons with a draggable strip between them, and the edit
// control whose text follows the position. Steps come from clicking the halves or from mouse
// messages on the strip. The text is written when the position changes and read back by a polling
// method, which the tests call directly in place of its timer. The fixture makes both controls on
// one form, with the edit at fixed bounds that the placement test counts on.
class SpinButton : public SkinControlsTest {
protected:
    TZoCustomSpinButton* Spin() {
        auto* s = new TZoCustomSpinButton(Form());
        s->SetParent(Form());
        return s;
    }
    TEdit* Edit() {
        auto* e = new TEdit(Form());
        e->SetParent(Form());
        e->SetBounds(100, 50, 80, 21);
        return e;
    }
    static TRect Bounds(TControl* c) { return c->BoundsRect(); }
};

TEST_F(SpinButton, TheHalvesLeaveTheSliderStripBetweenThem) {
    auto* s = Spin();
    EXPECT_EQ(s->Width(), 15);
    EXPECT_EQ(s->Height(), 21);
    // Of the 21 rows each half takes 9, which leaves rows 9 to 11 for the strip.
    EXPECT_EQ(Bounds(s->UpButton()), (TRect{0, 0, 15, 9}));
    EXPECT_EQ(Bounds(s->DownButton()), (TRect{0, 12, 15, 21}));
    s->SetEnabledSlider(false);
    // Without the strip each half is 21 / 2 = 10 high and the odd row is left between them. An
    // even height of 40 leaves none.
    EXPECT_EQ(Bounds(s->UpButton()), (TRect{0, 0, 15, 10}));
    EXPECT_EQ(Bounds(s->DownButton()), (TRect{0, 11, 15, 21}));
    s->SetBounds(0, 0, 20, 40);
    EXPECT_EQ(Bounds(s->DownButton()), (TRect{0, 20, 20, 40}));
}

TEST_F(SpinButton, StepsStopAtTheEndsAndMayBeVetoed) {
    auto* s = Spin();
    auto* e = Edit();
    s->SetAssociate(e);
    // Binding writes the current position into the empty edit at once.
    EXPECT_EQ(e->Text(), "0");
    int changing = 0, ups = 0;
    bool allow = true;
    // The handler answers from a captured flag, so the test can switch to refusing without setting
    // a new handler.
    s->OnChanging = [&](TObject*, bool& a) {
        ++changing;
        a = allow;
    };
    s->OnUpClick = [&](TObject*) { ++ups; };
    s->SetMax(5);
    s->SetPosition(5);
    s->UpButton()->Click();
    EXPECT_EQ(s->Position(), 5);
    // SetPosition(5) asked once and the click at the maximum asked again. OnUpClick fires too,
    // although the position cannot move.
    EXPECT_EQ(changing, 2) << "still asked at the maximum";
    EXPECT_EQ(ups, 1);
    allow = false;
    s->DownButton()->Click();
    EXPECT_EQ(s->Position(), 5);
    EXPECT_EQ(e->Text(), "5") << "a vetoed step leaves the text alone";
}

TEST_F(SpinButton, StepsNeverOverflow) {
    // The sums go beyond 32 bits: INT_MAX - 1 plus INT_MAX is held at INT_MAX. A negative
    // increment turns the directions round, so up from 5 by INT_MIN gives INT_MIN + 5, and down
    // gives 5 + 2^31, which is held at INT_MAX.
    struct Case {
        int min, max, increment, from;
        bool up;
        int to;
    } cases[] = {
        {INT_MIN, INT_MAX, INT_MAX, INT_MAX - 1, true, INT_MAX},
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN + 1, false, INT_MIN},
        {INT_MIN, INT_MAX, INT_MIN, 5, true, INT_MIN + 5},
        {INT_MIN, INT_MAX, INT_MIN, 5, false, INT_MAX},
    };
    for (const Case& k : cases) {
        auto* s = Spin();
        // The range is widened before the position is set, so that a start such as INT_MIN + 1
        // lies inside it.
        s->SetMax(k.max);
        s->SetMin(k.min);
        s->SetIncrement(k.increment);
        s->SetPosition(k.from);
        (k.up ? s->UpButton() : s->DownButton())->Click();
        EXPECT_EQ(s->Position(), k.to) << k.from << (k.up ? " up" : " down");
        delete s;
    }
}

TEST_F(SpinButton, TheBoundTextIsPolled) {
    auto* s = Spin();
    auto* e = Edit();
    s->SetAssociate(e);
    EXPECT_TRUE(s->AssociateTimer()->Enabled());
    EXPECT_EQ(s->AssociateTimer()->Interval(), 400u);
    e->SetText("42");
    s->CheckAssosiate();
    EXPECT_EQ(s->Position(), 42);
    // Text that is no number leaves both the position and the text alone until a step is taken.
    e->SetText("abc");
    s->CheckAssosiate();
    EXPECT_EQ(s->Position(), 42);
    s->UpButton()->Click();
    EXPECT_EQ(e->Text(), "43") << "the next step writes the position back";
    delete e;
    EXPECT_EQ(s->Associate(), nullptr);
    EXPECT_FALSE(s->AssociateTimer()->Enabled());
    // With the edit gone, a late poll must find no bound control and return.
    s->CheckAssosiate();
}

TEST_F(SpinButton, ItSitsBesideItsAssociate) {
    auto* s = Spin();
    auto* e = Edit();
    s->SetSpinAlign(saLeft);
    s->SetAssociate(e);
    // The edit spans x 100 to 180, so the 15-pixel button sits at 85 to 100 on the left or 180 to
    // 195 on the right, and takes the edit's top and height.
    EXPECT_EQ(Bounds(s), (TRect{85, 50, 100, 71}));
    s->SetSpinAlign(saRight);
    EXPECT_EQ(Bounds(s), (TRect{180, 50, 195, 71}));
}

TEST_F(SpinButton, TheSliderStripSpeedsUpWithDistance) {
    auto* s = Spin();
    // y = 10 falls on the strip, which covers rows 9 to 11.
    s->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 10));
    ASSERT_TRUE(s->SliderDragging());
    s->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, 7));
    EXPECT_EQ(s->Position(), 3);
    // The distance is measured from the press, not from the last move, so a second message at the
    // same point adds 10 - 7 = 3 again.
    s->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, 7));
    EXPECT_EQ(s->Position(), 6);
    s->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 7));
    EXPECT_FALSE(s->SliderDragging());
    s->Perform(WM_MOUSEMOVE, 0, MakeLParam(5, 2));
    EXPECT_EQ(s->Position(), 6);
    // A huge increment times the distance is clamped, not wrapped.
    s->SetMin(INT_MIN);
    s->SetMax(INT_MAX);
    s->SetIncrement(INT_MAX);
    s->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 10));
    // Ten pixels times INT_MAX does not fit in 32 bits, so the product has to be held before it
    // becomes a position.
    s->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, 0));
    EXPECT_EQ(s->Position(), INT_MAX);
    s->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 0));
    // Off the strip no drag starts.
    s->SetEnabledSlider(false);
    s->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 10));
    EXPECT_FALSE(s->SliderDragging());
}

TEST_F(SpinButton, TheBuiltInArrowsComeBackInOneCell) {
    auto* s = Spin();
    // The counts are the black pixels in rows 1 and 4: the up arrow widens from 1 to 7 and the
    // down arrow narrows from 7 to 1.
    struct Case {
        TBitmap* glyph;
        int blackRow1, blackRow4;
    } cases[] = {{s->UpGlyph(), 1, 7}, {s->DownGlyph(), 7, 1}};
    for (const Case& k : cases) {
        ASSERT_EQ(k.glyph->Width(), 9);
        ASSERT_EQ(k.glyph->Height(), 6);
        EXPECT_EQ(k.glyph->Canvas()->Pixels(0, 5), TColor(clOlive));
        for (auto [row, n] : {std::pair{1, k.blackRow1}, std::pair{4, k.blackRow4}}) {
            int black = 0;
            for (int x = 0; x < 9; ++x) black += k.glyph->Canvas()->Pixels(x, row) == TColor(clBlack);
            EXPECT_EQ(black, n) << row;
            // Column 4 is the middle of nine, so both arrows must cover it in either row.
            EXPECT_EQ(k.glyph->Canvas()->Pixels(4, row), TColor(clBlack));
        }
    }
    TBitmap four(24, 6, pf32bit);
    s->SetDownGlyph(&four);
    EXPECT_EQ(s->DownButton()->NumGlyphs(), 4);
    // A null glyph brings back the built-in arrow. The count must return to 1 with it, or the
    // 9-pixel arrow would be cut into four cells.
    s->SetDownGlyph(nullptr);
    EXPECT_EQ(s->DownButton()->NumGlyphs(), 1);
    EXPECT_EQ(s->DownGlyph()->Width(), 9);
}

}  // namespace
