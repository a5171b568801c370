// The flat combo box: button width, label placement, drop width, list events, focus and
// disabled colours, and its frame read back from a bitmap.
#include "controls/VekCombo.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

// Exercises the combo box through its setters and through messages sent by hand, then checks its
// properties, its events or its painted pixels. Each test gets a new form with one combo at (100,
// 50), 120 x 21, so the expected positions and pixels are worked out from those numbers. Paint
// keeps the latest picture in bmp and At reads from it, so Paint has to run before At and again
// after each change. The form owns the combo, and the combo member is just a plain pointer to it.
class FlatCombo : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        // A colour unlike the system colours, so that a pixel or property taken from the parent
        // can be told from the combo's own.
        form->SetColor(TColor(RGB(200, 210, 220)));
        combo = new TVekComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(100, 50, 120, 21);
    }
    void TearDown() override {
        // Destroys the combo along with the form, while the base fixture is still set up.
        form.reset();
        FormsTest::TearDown();
    }
    TBitmap* Paint(TWinControl* c) {
        c->HandleNeeded();  // the box itself is drawn by its window
        // Replaces the previous picture, so a pointer returned by an earlier call is dead from
        // here on.
        bmp = std::make_unique<TBitmap>(c->Width(), c->Height(), pf24bit);
        c->PaintTo(bmp->Canvas(), 0, 0);
        return bmp.get();
    }
    TColor At(int x, int y) { return bmp->Canvas()->Pixels(x, y); }
    // System colours are symbolic values; they must be resolved to RGB before they can equal a
    // pixel.
    static TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }

    std::unique_ptr<TForm> form;
    TVekComboBox* combo = nullptr;
    std::unique_ptr<TBitmap> bmp;
};

TEST_F(FlatCombo, ButtonWidthTakesOnly14To32) {
    EXPECT_EQ(combo->ButtonWidth(), 19) << "the scroll bar's width plus 2";
    // The rows build on each other, since a refused value leaves the last accepted one. Refused
    // means ignored, not clamped: 13 keeps 19 instead of becoming 14, and 33 keeps 14 instead of
    // becoming 32.
    const struct { int value, expected; } cases[] = {{13, 19}, {14, 14}, {33, 14}, {32, 32}, {-1, 32}};
    for (const auto& c : cases) {
        combo->SetButtonWidth(c.value);
        EXPECT_EQ(combo->ButtonWidth(), c.expected) << c.value;
    }
}

TEST_F(FlatCombo, LabelIsPlacedAroundTheComboWithSignedHalving) {
    combo->SetLabelCaption("Year");
    TLabel* label = combo->Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), form.get());
    EXPECT_EQ(label->FocusControl(), combo);
    // With automatic sizing on, the label could go back to its text's size and lose the 131 x 31
    // set below.
    label->SetAutoSize(false);
    const int tw = label->Canvas()->TextWidth("Year");
    // A label taller (31) and wider (131) than the combo (120 x 21 at 100, 50).
    label->SetBounds(0, 0, 131, 31);
    // With the margin of 4: above is 50 - 31 - 4 = 15, below is 50 + 21 + 4 = 75, and bottom
    // aligned is 50 + 21 - 31 = 40. Centring halves a negative difference and rounds toward zero:
    // 100 + (120 - 131) / 2 = 100 - 5 = 95, where rounding down would give 94. The first three
    // positions use the text's width tw, not the label's 131.
    const struct { TLabelPosition pos; int top, left; } cases[] = {
        {lpLeftTop, 50, 100 - tw - 4},       {lpLeftCenter, 45, 100 - tw - 4},
        {lpLeftBottom, 40, 100 - tw - 4},    {lpTopLeft, 15, 100},
        {lpBottomLeft, 75, 100},             {lpLeftTopLeft, 50, 96},
        {lpLeftCenterLeft, 45, 96},          {lpLeftBottomLeft, 40, 96},
        {lpTopCenter, 15, 95},               {lpBottomCenter, 75, 95},
    };
    for (const auto& c : cases) {
        combo->SetLabelPosition(c.pos);
        EXPECT_EQ(label->Top(), c.top) << c.pos;
        EXPECT_EQ(label->Left(), c.left) << c.pos;
    }
    // The loop ended on lpBottomCenter, so the top becomes 50 + 21 + 10 = 81, and after the move
    // the left is 200 - 5 = 195.
    combo->SetLabelMargin(10);
    EXPECT_EQ(label->Top(), 81);
    combo->SetBounds(200, 50, 120, 21);
    EXPECT_EQ(label->Left(), 195) << "moving the combo moves the label";
}

TEST_F(FlatCombo, LabelFollowsVisibleAndEnabledUnlessAlwaysEnabled) {
    combo->SetLabelCaption("Year");
    TLabel* label = combo->Label();
    combo->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    // Enabled again first, so the label starts from the enabled state when the flag is set.
    combo->SetEnabled(true);
    combo->SetLabelAlwaysEnabled(true);
    combo->SetEnabled(false);
    EXPECT_TRUE(label->Enabled());
    // The flag covers only the enabled state; hiding the combo still hides the label.
    combo->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    EXPECT_EQ(combo->LabelCaption(), "Year");
}

TEST_F(FlatCombo, DropWidthReachesTheListAtOnce) {
    combo->HandleNeeded();
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 120);
    combo->SetDropWidth(310);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 310);
    combo->SetDropWidth(0);
    // The property does take the 0, so it and the list's real width may differ from here on.
    EXPECT_EQ(combo->DropWidth(), 0);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 310) << "0 or less sends nothing";
    combo->SetDropWidth(-5);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 310);
}

TEST_F(FlatCombo, ClosingTheListFiresOnDropUpOnce) {
    combo->Items()->Add("2011");
    combo->Items()->Add("2012");
    int drops = 0, closes = 0, dropUps = 0;
    combo->OnDropDown = [&](TObject*) { ++drops; };
    combo->OnCloseUp = [&](TObject*) { ++closes; };
    combo->OnDropUp = [&](TObject*) { ++dropUps; };
    form->Show();
    combo->SetDroppedDown(true);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(dropUps, 0) << "opening is not closing";
    EXPECT_TRUE(combo->DroppedDown());
    combo->SetDroppedDown(false);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(dropUps, 1);
    combo->OnDropDown = combo->OnCloseUp = combo->OnDropUp = nullptr;  // the counters go first
}

TEST_F(FlatCombo, ComboFreedInItsCloseUpIsNotTouchedAfterwards) {
    int dropUps = 0;
    combo->OnDropUp = [&](TObject*) { ++dropUps; };
    combo->OnCloseUp = [&](TObject*) { delete combo; };
    // The notification code sits in the high word of WPARAM, so this reports a closed list without
    // one ever being opened. OnCloseUp deletes the combo in the middle of the handling, and
    // OnDropUp, which would come next, must not fire.
    combo->Perform(CN_COMMAND, WPARAM(CBN_CLOSEUP) << 16);
    EXPECT_EQ(dropUps, 0);
    // The deleted combo has left the form's list, so TearDown does not meet it again; the combo
    // member dangles from here on.
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(FlatCombo, FocusColourComesAndGoesBackToTheLoadedColour) {
    // Imitates loading from a form file: the colour set while csLoading is on is the one that
    // CM_EXIT restores.
    combo->SetComponentState(combo->ComponentState() | csLoading);
    combo->SetColorEx(clInfoBk);
    combo->Loaded();
    combo->SetColor(clYellow);  // later in code: not the colour to return to
    combo->SetFocusColor(clAqua);
    combo->Perform(CM_ENTER);
    EXPECT_EQ(combo->Color(), clAqua);
    combo->Perform(CM_EXIT);
    EXPECT_EQ(combo->Color(), clInfoBk);
}

TEST_F(FlatCombo, DisabledFlatComboTakesItsParentsColourAndGetsItsOwnBack) {
    // Without this, switching to flat would already take the parent's colour, as the next test
    // shows, and disabling would change nothing visible.
    combo->SetFlatParentColor(false);
    combo->SetFlat(true);
    combo->SetColor(clInfoBk);
    combo->SetEnabled(false);
    EXPECT_TRUE(combo->ParentColor());
    EXPECT_EQ(combo->Color(), form->Color());
    combo->SetEnabled(true);
    EXPECT_EQ(combo->Color(), clInfoBk);
}

TEST_F(FlatCombo, SwitchingFlatOnTakesTheParentsColour) {
    combo->SetFlat(true);
    EXPECT_EQ(combo->Color(), form->Color());
    combo->SetFlat(false);
    EXPECT_EQ(combo->Color(), clWindow);
}

TEST_F(FlatCombo, ADefaultComboPaintsLikeThePlatformCombo) {
    auto* plain = new TComboBox(form.get());
    plain->SetParent(form.get());
    plain->SetBounds(100, 100, 120, 21);
    for (auto* c : {static_cast<TCustomComboBox*>(plain), static_cast<TCustomComboBox*>(combo)})
        c->Items()->Add("2012"), c->SetItemIndex(0);
    Paint(plain);
    // The next Paint replaces bmp, so the first picture has to be moved out to survive it.
    auto reference = std::move(bmp);
    Paint(combo);
    // ASSERT stops at the first difference instead of reporting up to 2520 pixels.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(At(x, y), reference->Canvas()->Pixels(x, y)) << x << "," << y;
}

TEST_F(FlatCombo, FlatFrameButtonAndLine) {
    combo->SetFlat(true);
    const TColor parent = Sys(form->Color());
    Paint(combo);
    EXPECT_EQ(At(0, 0), parent) << "two frames in the parent's colour";
    EXPECT_EQ(At(1, 10), parent);
    EXPECT_EQ(At(2, 10), Sys(combo->Color())) << "then one in the combo's";
    // Row 20 is the last of the 21 rows. The line covers the frame there up to x = 99, since 120 -
    // 20 = 100 is the first pixel without it.
    EXPECT_EQ(At(5, 20), TColor(0)) << "the black line along the bottom";
    EXPECT_EQ(At(99, 20), TColor(0));
    EXPECT_EQ(At(100, 20), parent) << "the line stops 20 short of the right";
    const int bx = combo->ClientWidth() - combo->ButtonWidth();
    EXPECT_EQ(At(bx, 3), Sys(clBtnFace)) << "a cold button sits in a face-coloured ring";
    EXPECT_EQ(At(bx + 1, 4), Sys(clBtnFace));

    combo->Perform(CM_MOUSEENTER);
    Paint(combo);
    EXPECT_EQ(At(bx + 1, 4), Sys(clBtnHighlight)) << "a hot button is raised";

    // clNone means no line at all, so the frame's colour shows again at the same pixel.
    combo->SetFlatLineColor(clNone);
    Paint(combo);
    EXPECT_EQ(At(5, 20), parent);
}

TEST_F(FlatCombo, FocusBorderColourFramesOnlyWhileFocused) {
    combo->SetFocusBorderColor(clRed);
    Paint(combo);
    EXPECT_NE(At(0, 0), Sys(clRed));
    // Entering and leaving are sent as messages, so the test needs no real keyboard focus. Two
    // opposite corners are read to show that the frame reaches right round.
    combo->Perform(CM_ENTER);
    Paint(combo);
    EXPECT_EQ(At(0, 0), Sys(clRed));
    EXPECT_EQ(At(119, 20), Sys(clRed));
    combo->Perform(CM_EXIT);
    Paint(combo);
    EXPECT_NE(At(0, 0), Sys(clRed));
}

TEST_F(FlatCombo, VersionIsFixed) {
    EXPECT_EQ(combo->Version(), "1.2.0.0");
    // The setter accepts a value but discards it.
    combo->SetVersion("9.9.9.9");
    EXPECT_EQ(combo->Version(), "1.2.0.0");
}

}  // namespace
}  // namespace formstest
