// The grid set's flat combo: its properties and the frame and button border it draws over
// the box, read back from a bitmap.
#include <gtest/gtest.h>

#include <memory>

#include "grid/zegcombo.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

namespace {

// Checks the flat combo's property rules through its getters and messages, and its drawing through
// pixels. Paint fills a bitmap of the combo's size with kMarker and sends WM_NCPAINT with the
// bitmap's device context, so any pixel still in the marker colour was not drawn on. Sys turns
// system colours into plain RGB values, which is what reading a pixel gives back. Properties and
// mouse state must be set before Paint, as the bitmap shows the combo at that moment.
TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }

class ZegCombo : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetColor(TColor(RGB(200, 210, 220)));
        // The form owns the combo and frees it, which is why the fixture holds just a raw pointer.
        combo = new TZEGComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 120, 22);
    }
    // What the combo draws over a box painted in a marker colour.
    void Paint() {
        bmp = std::make_unique<TBitmap>(combo->Width(), combo->Height(), pf24bit);
        bmp->Canvas()->Brush()->SetColor(kMarker);
        bmp->Canvas()->FillRect(TRect{0, 0, combo->Width(), combo->Height()});
        combo->Perform(WM_NCPAINT, WPARAM(static_cast<HDC>(bmp->Canvas())));
        // The button's area stays clipped out after drawing; reading needs all of it.
        SelectClipRgn(bmp->Canvas(), nullptr);
    }
    TColor At(int x, int y) { return bmp->Canvas()->Pixels(x, y); }
    int ButtonLeft() { return combo->ClientWidth() - combo->ButtonWidth(); }

    // Must differ from the colours the combo draws with, or a drawn pixel would pass for an
    // untouched one.
    static constexpr TColor kMarker = TColor(0x00FF00);
    std::unique_ptr<TForm> form;
    TZEGComboBox* combo = nullptr;
    std::unique_ptr<TBitmap> bmp;
};

TEST_F(ZegCombo, ButtonWidthTakesOnly14To32) {
    const int initial = combo->ButtonWidth();
    EXPECT_GE(initial, 14);
    const struct {
        int value, expected;
    } cases[] = {{13, initial}, {14, 14}, {33, 14}, {32, 32}, {-1, 32}, {0, 32}};
    // The cases build on each other, since a refused width keeps the last accepted one: 13 leaves
    // the initial width, 33 leaves 14, and -1 and 0 leave 32.
    for (const auto& c : cases) {
        combo->SetButtonWidth(c.value);
        EXPECT_EQ(combo->ButtonWidth(), c.expected) << c.value;
    }
}

TEST_F(ZegCombo, DropWidthReachesTheListOnlyWhenPositive) {
    combo->SetDropWidth(300);
    EXPECT_EQ(combo->DropWidth(), 300);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 300);
    for (int w : {0, -5}) {
        // The property takes the value as it is, but the list is told nothing, as the message
        // result shows.
        combo->SetDropWidth(w);
        EXPECT_EQ(combo->DropWidth(), w);
        EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 300) << "the list keeps its width";
    }
}

TEST_F(ZegCombo, FlatTurnsCtl3DTheOtherWayOnlyWhenItChanges) {
    EXPECT_TRUE(combo->Flat());
    EXPECT_TRUE(combo->Ctl3D());
    // Flat is already true, so nothing happens and Ctl3D stays true. From the first real change
    // on, Ctl3D is the opposite of Flat.
    combo->SetFlat(true);
    EXPECT_TRUE(combo->Ctl3D());
    combo->SetFlat(false);
    EXPECT_FALSE(combo->Flat());
    EXPECT_TRUE(combo->Ctl3D());
    combo->SetFlat(true);
    EXPECT_FALSE(combo->Ctl3D());
}

TEST_F(ZegCombo, VersionIsFixed) {
    EXPECT_EQ(combo->Version(), "1.2.0.0");
    combo->SetVersion("9.9.9.9");
    EXPECT_EQ(combo->Version(), "1.2.0.0");
}

TEST_F(ZegCombo, ReenablingRestoresTheColourItHadWhenDisabled) {
    combo->SetColor(clYellow);
    // A disabled flat combo blends into its form by taking over the parent's colour.
    combo->SetEnabled(false);
    EXPECT_TRUE(combo->ParentColor());
    EXPECT_EQ(combo->Color(), form->Color());
    // A colour set while disabled does not last: enabling brings back the yellow saved when the
    // combo was disabled.
    combo->SetColor(clRed);
    combo->SetEnabled(true);
    EXPECT_FALSE(combo->ParentColor());
    EXPECT_EQ(combo->Color(), clYellow);
    // A combo that is not flat keeps whatever it was given.
    combo->SetFlat(false);
    combo->SetEnabled(false);
    EXPECT_EQ(combo->Color(), clYellow);
    combo->SetEnabled(true);
}

TEST_F(ZegCombo, HotStateFollowsTheMouseOnlyWhileEnabled) {
    EXPECT_FALSE(combo->Is3DBorderButton());
    combo->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(combo->MouseInControl());
    EXPECT_TRUE(combo->Is3DBorderButton());
    EXPECT_FALSE(combo->Is3DBorderControl()) << "the border needs FocusBorder";
    combo->SetFocusBorder(true);
    EXPECT_TRUE(combo->Is3DBorderControl());
    combo->SetEnabled(false);
    combo->Perform(CM_MOUSELEAVE);
    EXPECT_TRUE(combo->MouseInControl()) << "a disabled combo does not follow the mouse";
    combo->SetEnabled(true);
    // The leave message that was ignored while disabled is not made up for; the hot state ends
    // with the next one after enabling.
    combo->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(combo->MouseInControl());
    combo->SetEnabled(false);
    combo->Perform(CM_MOUSEENTER);
    EXPECT_FALSE(combo->MouseInControl());
}

TEST_F(ZegCombo, ThreeLineFrameColdAndHot) {
    const TColor parent = Sys(form->Color());
    combo->SetColor(clWhite);
    Paint();
    // Cold frame: the two outer lines take the form's colour and the third takes the combo's own,
    // so the frame cannot be told from its surroundings.
    EXPECT_EQ(At(0, 0), parent);
    EXPECT_EQ(At(1, 11), parent);
    EXPECT_EQ(At(2, 11), Sys(clWhite));
    EXPECT_EQ(At(3, 11), kMarker) << "inside the frame the box stays as painted";

    combo->SetFocusBorder(true);
    combo->Perform(CM_MOUSEENTER);
    Paint();
    EXPECT_EQ(At(0, 11), Sys(clBtnShadow)) << "a sunken outer line";
    // The last pixel of the 120 by 22 box. Shadow on the left and highlight at the bottom right
    // make the line look sunken.
    EXPECT_EQ(At(119, 21), Sys(clBtnHighlight));
    EXPECT_EQ(At(1, 11), Sys(clBtnFace));
    EXPECT_EQ(At(2, 11), Sys(clWhite));
}

struct ButtonCase {
    const char* name;
    bool flat, etched, xp;
    TComboBoxStyle style;
    // What to expect: whether the frame is drawn at all, and whether the button gets a border.
    bool frame, buttonBorder;
};

class ZegComboButton : public ZegCombo, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ZegComboButton, BorderAndButtonByStyle) {
    const ButtonCase& c = GetParam();
    combo->SetFlat(c.flat);
    combo->SetEtched(c.etched);
    combo->IsWinXP = c.xp;
    combo->SetStyle(c.style);
    Paint();
    EXPECT_EQ(At(0, 0) != kMarker, c.frame);
    // The button border's left edge: light when raised, shadow when etched.
    const int x = ButtonLeft() - 2;
    // The sample lies two pixels left of the button, at half height, where the border's left edge
    // runs.
    const TColor left = At(x, 11);
    if (!c.buttonBorder) {
        EXPECT_EQ(left, kMarker);
        // Without a button border there is no button to sample either.
        return;
    }
    if (c.etched) {
        EXPECT_EQ(left, Sys(clBtnShadow));
    } else {
        // The raised edge is held just to not being the shadow colour; the exact light shade is
        // left open.
        EXPECT_NE(left, Sys(clBtnShadow));
    }
    EXPECT_NE(left, kMarker);
    // The arrow button itself is drawn in the face colour inside its border.
    EXPECT_EQ(At(ButtonLeft() + 2, 5), Sys(clBtnFace));
}

// A combo that is not flat draws nothing here, so even its corner keeps the marker. The simple
// style has no drop-down button and gets the frame alone. The names become part of the test names,
// so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    All, ZegComboButton,
    ::testing::Values(ButtonCase{"Raised", true, false, false, csDropDown, true, true},
                      ButtonCase{"Etched", true, true, false, csDropDownList, true, true},
                      ButtonCase{"NotFlat", false, false, false, csDropDown, false, false},
                      ButtonCase{"Simple", true, false, false, csSimple, true, false},
                      // No visual-style library here: IsWinXP paints the classic look.
                      ButtonCase{"XPWithoutStyles", true, false, true, csDropDown, true, true}),
    [](const ::testing::TestParamInfo<ButtonCase>& i) { return std::string(i.param.name); });

}  // namespace
