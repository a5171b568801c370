// The grid's glyph button: defaults, presets, glyphs, the mouse, groups, actions, accelerators.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "grid/VekObj.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"

namespace {

// Byte narrows each int to one channel, and RGB puts red in the lowest byte, so Rgb(0, 0, 160) is
// the TColor 0xA00000. Hex colours in these tests read the same way, blue first.
TColor Rgb(int r, int g, int b) { return TColor(RGB(Byte(r), Byte(g), Byte(b))); }

// Every test gets a fresh 300 x 200 form. Buttons made through Button() have that form as both
// owner and parent, so TearDown frees those still alive by deleting the form alone. A test may
// delete such a button earlier, because its destructor takes it off the form.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override { delete form; }
    // The handler counts clicks under the sender's address, and a test that assigns its own
    // OnClick replaces this counting. The height is fixed at 22, so the y of 5 used by the mouse
    // helpers is always inside.
    TDarAvodButton* Button(int left = 0, int width = 40) {
        auto* b = new TDarAvodButton(form);
        b->SetParent(form);
        b->SetBounds(left, 0, width, 22);
        b->OnClick = [this](TObject* s) { ++clicks[s]; };
        return b;
    }
    // The release carries no MK_LBUTTON because the button is already up by then. Every other
    // message carries it, so a WM_MOUSEMOVE sent from here is a drag and not a hover. Coordinates
    // are relative to the control and not to the form.
    static void Send(TControl* b, UINT msg, int x, int y) {
        b->Perform(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MakeLParam(x, y));
    }
    // The click is fired by the release, the last message sent, so b is not used again here and a
    // handler may delete it.
    static void ClickAt(TControl* b, int x = 5, int y = 5) {
        Send(b, WM_LBUTTONDOWN, x, y);
        Send(b, WM_LBUTTONUP, x, y);
    }

    TForm* form = nullptr;
    // Reading a button that was never clicked inserts a zero, so a check for 0 needs no setup.
    // Entries outlive the button they count for, which matters when a later button gets the same
    // address.
    std::map<TObject*, int> clicks;
};

TEST_F(ButtonTest, Defaults) {
    TDarAvodButton b(nullptr);
    EXPECT_EQ(b.Width(), 23);
    EXPECT_EQ(b.Height(), 22);
    EXPECT_TRUE(b.Flat());
    EXPECT_TRUE(b.Shaded());
    EXPECT_TRUE(b.ShowCaption());
    EXPECT_EQ(b.Margin(), -1);
    EXPECT_EQ(b.Spacing(), 4);
    EXPECT_EQ(b.Color(), clBtnFace);
    // As blue comes first in the hex form, this is red C7, green C7, blue CA.
    EXPECT_EQ(b.ColorHot(), TColor(0xCAC7C7));
    EXPECT_EQ(b.ColorDown(), TColor(0xD8D3D2));
    EXPECT_EQ(b.ColorChecked(), clGray);
    EXPECT_EQ(b.BorderColor(), clNone);
    EXPECT_EQ(b.Style(), tasButton);
    EXPECT_EQ(b.Layout(), blGlyphLeft);
}

TEST_F(ButtonTest, PresetsAndTheirLimits) {
    TDarAvodButton b(nullptr);
    // Flat and BorderColor are moved off their defaults, true and clNone, so that the checks after
    // SetLook(2) show the preset writing them and not merely leaving them alone.
    b.SetFlat(false);
    b.SetBorderColor(clRed);
    b.SetLook(2);
    EXPECT_EQ(b.ColorHot(), TColor(0xCCF4FF));
    EXPECT_EQ(b.ColorHotTo(), TColor(0x91D0FF));
    EXPECT_EQ(b.BorderHotColor(), clBlack);
    EXPECT_EQ(b.BorderDownColor(), clBlack);
    EXPECT_EQ(b.Color(), TColor(0xFDEADA));
    EXPECT_EQ(b.BorderColor(), clNone);
    EXPECT_TRUE(b.Flat());
    EXPECT_FALSE(b.Rounded());
    b.SetLook(0);
    EXPECT_TRUE(b.Rounded());
    EXPECT_EQ(b.ColorCheckedTo(), clNone);
    b.SetLook(5);
    EXPECT_EQ(b.BorderHotColor(), clNone);
    EXPECT_EQ(b.ColorChecked(), TColor(0xCAC7C7));
    // Each of these indexes must leave the colours as they stand. ColorChecked tells the
    // difference: preset 5 gave 0xCAC7C7 while the default is clGray, so falling back to the
    // defaults would fail here.
    for (int preset : {7, -1, 100}) {
        b.SetLook(preset);
        EXPECT_EQ(b.ColorChecked(), TColor(0xCAC7C7)) << preset;
        EXPECT_EQ(b.ColorDown(), TColor(0xD8D3D2)) << preset;
    }
}

TEST_F(ButtonTest, MarginBelowMinusOneIsIgnored) {
    TDarAvodButton b(nullptr);
    b.SetMargin(3);
    // The value is dropped and not clamped: the margin stays 3 and does not become -1, the lowest
    // value accepted.
    b.SetMargin(-2);
    EXPECT_EQ(b.Margin(), 3);
    b.SetMargin(-1);
    EXPECT_EQ(b.Margin(), -1);
}

TEST_F(ButtonTest, DisabledAndShadeGlyphs) {
    // Bottom-left (the only row) first pixel is the transparent colour.
    TBitmap g(3, 1, pf24bit);
    g.Canvas()->SetPixels(0, 0, clFuchsia);
    g.Canvas()->SetPixels(1, 0, clWhite);
    g.Canvas()->SetPixels(2, 0, clBlack);
    TDarAvodButton b(nullptr);
    b.SetGlyph(&g);
    TCanvas* d = b.GlyphDisabled()->Canvas();
    // Each pixel becomes the mean of its channels, halved, plus 96, in whole numbers. White gives
    // 255 / 2 = 127, plus 96 = 223; black gives 0 + 96 = 96. The results therefore stay between 96
    // and 223.
    EXPECT_EQ(d->Pixels(1, 0), Rgb(223, 223, 223));
    EXPECT_EQ(d->Pixels(2, 0), Rgb(96, 96, 96));
    EXPECT_EQ(d->Pixels(0, 0), Rgb(181, 181, 181));  // (255 + 0 + 255) / 3 / 2 + 96
    TCanvas* s = b.ShadeGlyph()->Canvas();
    // The shade keeps the transparent colour and turns everything else to one flat grey, whereas
    // the disabled glyph converts the transparent pixel too.
    EXPECT_EQ(s->Pixels(0, 0), clFuchsia);
    EXPECT_EQ(s->Pixels(1, 0), clGray);
    EXPECT_EQ(s->Pixels(2, 0), clGray);

    // A disabled glyph of one's own is kept.
    TBitmap own(1, 1, pf24bit);
    own.Canvas()->SetPixels(0, 0, clRed);
    TDarAvodButton b2(nullptr);
    b2.SetGlyphDisabled(&own);
    // SetGlyph would otherwise derive a disabled glyph as wide as g, 3 pixels, so the width of 1
    // below shows that the one set first survived.
    b2.SetGlyph(&g);
    EXPECT_EQ(b2.GlyphDisabled()->Width(), 1);
    EXPECT_EQ(b2.GlyphDisabled()->Canvas()->Pixels(0, 0), clRed);
}

// ---- The mouse ------------------------------------------------------------------------------
struct Step {
    int button;  // 0 or 1
    UINT msg;
    // Relative to the button addressed, which is 40 wide: 0 to 39 is inside, 40 and above is
    // outside.
    int x;
    TButtonState state;  // of that button afterwards
};
// Style, group and allowAllUp are applied to both buttons. The steps check the state after each
// message, while the click counts and Down values are compared once, after the last step.
struct MouseCase {
    const char* name;
    TDarAvodButtonStyle style;
    int group;
    bool allowAllUp;
    std::vector<Step> steps;
    int clicks0, clicks1;
    bool down0, down1;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MouseCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const MouseCase& k, std::ostream* os) { *os << k.name; }

class MouseTest : public ButtonTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseTest, StateMachine) {
    const MouseCase& k = GetParam();
    TDarAvodButton* b[2] = {Button(0), Button(50)};
    for (TDarAvodButton* x : b) {
        x->SetStyle(k.style);
        x->SetGroupIndex(k.group);
        x->SetAllowAllUp(k.allowAllUp);
    }
    int n = 0;
    for (const Step& s : k.steps) {
        Send(b[s.button], s.msg, s.x, 5);
        // Only the button that got the message is checked here. What the step did to the other
        // one, such as button 0 being raised in "grouped", shows up in the Down checks at the end.
        EXPECT_EQ(b[s.button]->State(), s.state) << k.name << " step " << n;
        ++n;
    }
    EXPECT_EQ(clicks[b[0]], k.clicks0) << k.name;
    EXPECT_EQ(clicks[b[1]], k.clicks1) << k.name;
    EXPECT_EQ(b[0]->Down(), k.down0) << k.name;
    EXPECT_EQ(b[1]->Down(), k.down1) << k.name;
}

constexpr UINT Dn = WM_LBUTTONDOWN, Mv = WM_MOUSEMOVE, Up = WM_LBUTTONUP;

// Case names become part of the test names, so they must be unique and use only letters, digits
// and underscores. In "drag_off_and_back" x = 39 is the last pixel inside and 40 the first
// outside, and the release at 60 gives no click. In "check_without_group" three clicks toggle Down
// on, off and on, yet the state after each release is bsUp: bsExclusive marks a down button only
// in a group. In "grouped_again" pressing a button that is already down still counts as a click.
INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseTest,
    ::testing::Values(
        MouseCase{"press_release", tasButton, 0, false,
                  {{0, Dn, 5, bsDown}, {0, Up, 5, bsUp}}, 1, 0, false, false},
        MouseCase{"drag_off_and_back", tasButton, 0, false,
                  {{0, Dn, 5, bsDown}, {0, Mv, 60, bsUp}, {0, Mv, 39, bsDown},
                   {0, Mv, 40, bsUp}, {0, Up, 60, bsUp}},
                  0, 0, false, false},
        MouseCase{"check_without_group", tasCheck, 0, false,
                  {{0, Dn, 5, bsDown}, {0, Up, 5, bsUp}, {0, Dn, 5, bsDown},
                   {0, Up, 5, bsUp}, {0, Dn, 5, bsDown}, {0, Up, 5, bsUp}},
                  3, 0, true, false},
        MouseCase{"grouped", tasButton, 1, false,
                  {{0, Dn, 5, bsDown}, {0, Up, 5, bsExclusive}, {1, Dn, 5, bsDown},
                   {1, Up, 5, bsExclusive}},
                  1, 1, false, true},
        // A down button of a group that may not be all up stays down.
        MouseCase{"grouped_again", tasButton, 1, false,
                  {{0, Dn, 5, bsDown}, {0, Up, 5, bsExclusive}, {0, Dn, 5, bsExclusive},
                   {0, Up, 5, bsExclusive}},
                  2, 0, true, false},
        MouseCase{"grouped_all_up", tasButton, 1, true,
                  {{0, Dn, 5, bsDown}, {0, Up, 5, bsExclusive}, {0, Dn, 5, bsExclusive},
                   {0, Up, 5, bsUp}},
                  2, 0, false, false},
        MouseCase{"grouped_dragged_off", tasButton, 1, false,
                  {{0, Dn, 5, bsDown}, {0, Up, 5, bsExclusive}, {0, Dn, 5, bsExclusive},
                   {0, Mv, 90, bsExclusive}, {0, Up, 90, bsExclusive}},
                  1, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, DropDownPartFiresOnDropDownAndNoClick) {
    TDarAvodButton* b = Button(0, 40);
    b->SetDropDownButton(true);
    int drops = 0;
    b->OnDropDown = [&](TObject*) { ++drops; };
    ClickAt(b, 35);  // beyond 40 - 12
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(clicks[b], 0);
    EXPECT_EQ(b->State(), bsUp);
    // 20 is left of the limit of 28, so this is an ordinary click and the drop count stays at 1.
    ClickAt(b, 20);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(clicks[b], 1);
    // Without the drop-down part the whole button clicks.
    b->SetDropDownButton(false);
    ClickAt(b, 35);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(clicks[b], 2);
}

TEST_F(ButtonTest, DropDownMenuIsForgottenWhenFreed) {
    TDarAvodButton* b = Button();
    // The menu has no owner, so the test can free it while the button still refers to it.
    auto* menu = new TPopupMenu(nullptr);
    b->SetDropDownMenu(menu);
    delete menu;
    EXPECT_EQ(b->DropDownMenu(), nullptr);
}

TEST_F(ButtonTest, ButtonFreedByItsOwnClickIsNotTouchedAfterwards) {
    TDarAvodButton* b = Button();
    bool freed = false;
    // The handler itself lives in the button: nothing of it is touched after the delete.
    b->OnClick = [&](TObject* s) {
        // The flag is set first because it is reached through the closure, which the delete
        // destroys along with the button.
        freed = true;
        delete s;
    };
    ClickAt(b);
    EXPECT_TRUE(freed);
    // The button has left the form's list, so TearDown will not free it a second time.
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ButtonTest, DoubleClickCountsOnlyWhenDown) {
    TDarAvodButton* b = Button();
    int dbl = 0;
    b->OnDblClick = [&](TObject*) { ++dbl; };
    Send(b, WM_LBUTTONDBLCLK, 5, 5);
    Send(b, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(dbl, 0);
    // The style has to come before SetDown, since a plain button without a group refuses to go
    // down.
    b->SetStyle(tasCheck);
    b->SetDown(true);
    Send(b, WM_LBUTTONDBLCLK, 5, 5);
    EXPECT_EQ(dbl, 1);
}

TEST_F(ButtonTest, SetDownFollowsStyleAndGroup) {
    TDarAvodButton* b = Button();
    b->SetDown(true);  // a plain button without a group cannot go down
    EXPECT_FALSE(b->Down());
    b->SetStyle(tasCheck);
    b->SetDown(true);
    EXPECT_TRUE(b->Down());
    TDarAvodButton* g1 = Button(50);
    TDarAvodButton* g2 = Button(100);
    g1->SetGroupIndex(3);
    g2->SetGroupIndex(3);
    // In a group even a plain button can be down, and its resting state is then bsExclusive.
    // Setting g2 down next raises g1, as a group holds one down button at a time.
    g1->SetDown(true);
    EXPECT_EQ(g1->State(), bsExclusive);
    g2->SetDown(true);
    EXPECT_FALSE(g1->Down());
    EXPECT_EQ(g1->State(), bsUp);
    // AllowAllUp set on one spreads over its group.
    g2->SetAllowAllUp(true);
    EXPECT_TRUE(g1->AllowAllUp());
    // g2 is the last down button of its group, so it can be raised only because the group may now
    // be all up.
    g2->SetDown(false);
    EXPECT_FALSE(g2->Down());
}

// ---- Painting -------------------------------------------------------------------------------
TEST_F(ButtonTest, PaintsTheLookOfItsState) {
    struct Case {
        const char* name;
        std::function<void(TDarAvodButton*)> setup;
        TColor inside;
    } cases[] = {
        {"plain", [](TDarAvodButton*) {}, TColor(GetSysColor(COLOR_BTNFACE))},
        {"checked", [](TDarAvodButton* b) { b->SetStyle(tasCheck); b->SetDown(true); }, clGray},
        {"hot", [](TDarAvodButton* b) { b->Perform(CM_MOUSEENTER); }, TColor(0xCAC7C7)},
        // Sixteen bands over 20 rows: row 2 is the second band's, blue 160 / 16.
        {"gradient", [](TDarAvodButton* b) { b->SetColor(clBlack); b->SetColorTo(Rgb(0, 0, 160)); },
         Rgb(0, 0, 10)},
    };
    for (const Case& k : cases) {
        TDarAvodButton* b = Button(0, 40);
        k.setup(b);
        TBitmap bmp(40, 22, pf24bit);
        // White is none of the expected face colours, so a pixel the button did not paint is easy
        // to tell from one it did.
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, 40, 22));
        b->PaintTo(bmp.Canvas(), 0, 0);
        // The pixel lies inside the one-pixel outer ring, in the part filled with the face colour.
        EXPECT_EQ(bmp.Canvas()->Pixels(3, 2), k.inside) << k.name;
        // Without a down border colour the face leaves the outer ring alone.
        EXPECT_EQ(bmp.Canvas()->Pixels(0, 0), clWhite) << k.name;
        delete b;
    }
}

TEST_F(ButtonTest, GlyphSitsWhereTheSpeedButtonRulePutsIt) {
    TBitmap g(4, 4, pf24bit);
    g.Canvas()->Brush()->SetColor(clBlue);
    g.Canvas()->FillRect(TRect(0, 0, 4, 4));
    g.Canvas()->SetPixels(0, 3, clFuchsia);  // transparent
    TDarAvodButton* b = Button(0, 40);
    b->SetGlyph(&g);
    b->SetCaption("x");
    TBitmap bmp(40, 22, pf24bit);
    b->PaintTo(bmp.Canvas(), 0, 0);
    TPoint at;
    TRect text;
    // The bitmap is used only to measure text. It takes the button's font so that the caption
    // width, and with it the glyph position, matches what PaintTo works out.
    TBitmap probe(1, 1);
    probe.Canvas()->SetFont(b->Font());
    // The 40 x 22 button less 2 pixels on each side. The -1 and 4 passed below are the default
    // margin and spacing, which this button keeps.
    TRect inner(2, 2, 38, 20);
    CalcButtonLayout(probe.Canvas(), inner, {0, 0}, "x", blGlyphLeft, -1, 4, {4, 4}, at, text);
    // Three probes pin the glyph down: its top row is blue at the computed spot, its transparent
    // bottom-left pixel does not show fuchsia, and the pixel just left of it is not blue.
    EXPECT_EQ(bmp.Canvas()->Pixels(at.X + 1, at.Y), clBlue);
    EXPECT_NE(bmp.Canvas()->Pixels(at.X, at.Y + 3), clFuchsia);
    EXPECT_NE(bmp.Canvas()->Pixels(at.X - 1, at.Y + 1), clBlue);
    // Without a caption the glyph goes to the top-left corner.
    b->SetCaption("");
    b->PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(bmp.Canvas()->Pixels(1, 0), clBlue);
}

// ---- Actions, accelerators, themes ------------------------------------------------------------
TEST_F(ButtonTest, ActionLinkFollowsLinkedStatesOnly) {
    TDarAvodButton* b = Button();
    // The action dies at the end of the test body, before TearDown deletes the form, so the button
    // has to let go of it by itself.
    TAction action(nullptr);
    action.SetCaption("Find");
    int runs = 0;
    action.OnExecute = [&](TObject*) { ++runs; };
    // With the counting handler gone, a click has only the action left to run.
    b->OnClick = nullptr;
    b->SetAction(&action);
    EXPECT_EQ(b->Caption(), "Find");
    ClickAt(b);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(action.ActionComponent(), b);

    action.SetCaption("Next");
    EXPECT_EQ(b->Caption(), "Next");
    // The button's caption now differs from the action's "Next", which ends the following: "Again"
    // must not overwrite it.
    b->SetCaption("Mine");
    action.SetCaption("Again");
    EXPECT_EQ(b->Caption(), "Mine");

    // Checked reaches Down only in a group that may be all up.
    struct Case {
        int group;
        bool allowAllUp;
        bool down;
    } cases[] = {{0, true, false}, {1, false, false}, {1, true, true}};
    for (const Case& k : cases) {
        // The action is unchecked first so that SetChecked(true) below is a real change in every
        // round and has something to pass on.
        action.SetChecked(false);
        b->SetGroupIndex(k.group);
        b->SetAllowAllUp(k.allowAllUp);
        b->SetDown(false);
        action.SetGroupIndex(k.group);
        action.SetChecked(true);
        EXPECT_EQ(b->Down(), k.down) << k.group << " " << k.allowAllUp;
    }
    // The group index follows while the two agree.
    action.SetGroupIndex(4);
    EXPECT_EQ(b->GroupIndex(), 4);
    b->SetGroupIndex(6);
    action.SetGroupIndex(5);
    EXPECT_EQ(b->GroupIndex(), 6);
}

TEST_F(ButtonTest, FreedActionLeavesTheButton) {
    TDarAvodButton* b = Button();
    auto* action = new TAction(nullptr);
    b->SetAction(action);
    EXPECT_EQ(b->Action(), action);
    delete action;
    EXPECT_EQ(b->Action(), nullptr);
    ClickAt(b);
    // The fixture's handler is still in place after the action was attached and then freed.
    EXPECT_EQ(clicks[b], 1);
}

TEST_F(ButtonTest, RaisedGroupMemberUnchecksItsAction) {
    TDarAvodButton* a = Button(0);
    TDarAvodButton* b = Button(50);
    TAction action(nullptr);
    a->SetAction(&action);
    for (TDarAvodButton* x : {a, b}) x->SetGroupIndex(2);
    action.SetChecked(true);
    // Both are switched on by hand, because a checked action reaches Down only in a group that may
    // be all up. Setting b down then raises a, and that change has to travel back to the action.
    a->SetDown(true);
    b->SetDown(true);
    EXPECT_FALSE(a->Down());
    EXPECT_FALSE(action.Checked());
}

TEST_F(ButtonTest, AcceleratorClicksAShownEnabledButton) {
    // A control counts as showing only when its parents show too, so on a hidden form no button
    // would answer.
    form->Show();
    struct Case {
        // The letter after a single & is the accelerator and matches in either case. A doubled &&
        // is a literal ampersand, so "&&Find" has none.
        const char* caption;
        Word ch;
        bool enabled, visible;
        bool clicked;
    } cases[] = {
        {"&Find", 'F', true, true, true},
        {"&Find", 'f', true, true, true},
        {"Fi&nd", 'N', true, true, true},
        {"&Find", 'X', true, true, false},
        {"&&Find", 'F', true, true, false},
        {"&Find", 'F', false, true, false},
        {"&Find", 'F', true, false, false},
        {"찾기(&F)", 'F', true, true, true},
    };
    for (const Case& k : cases) {
        clicks.clear();  // a new button may reuse the freed one's address
        TDarAvodButton* b = Button();
        b->SetCaption(k.caption);
        b->SetEnabled(k.enabled);
        b->SetVisible(k.visible);
        // The message goes to the form, which offers it to its children. A non-zero result means
        // that one of them took the key.
        LRESULT handled = form->Perform(CM_DIALOGCHAR, k.ch);
        EXPECT_EQ(clicks[b] == 1, k.clicked) << k.caption << " " << char(k.ch);
        EXPECT_EQ(handled != 0, k.clicked) << k.caption << " " << char(k.ch);
        // A button left behind would still answer to its letter in the later rounds and make the
        // form report the key as handled.
        delete b;
    }
}

TEST_F(ButtonTest, ThemeChangeAppliesTheSchemePresetWhenAsked) {
    TDarAvodButton* b = Button();
    for (UINT msg : {UINT(WM_THEMECHANGED), UINT(CM_SYSFONTCHANGED)}) {
        // The flag is still on from the previous round, and has to be cleared before the message
        // can be shown to leave preset 2 alone.
        b->SetAutoThemeAdapt(false);
        b->SetLook(2);
        b->Perform(msg);
        EXPECT_EQ(b->ColorHot(), TColor(0xCCF4FF)) << msg;
        b->SetAutoThemeAdapt(true);  // applies at once: no colour scheme here, preset 1
        EXPECT_EQ(b->ColorHot(), TColor(0xEED2C1)) << msg;
        // Preset 2 is put back with the flag still on, so only the message can bring the hot
        // colour to 0xEED2C1 again.
        b->SetLook(2);
        form->Perform(msg);  // reaches the children
        EXPECT_EQ(b->ColorHot(), TColor(0xEED2C1)) << msg;
    }
}

}  // namespace
