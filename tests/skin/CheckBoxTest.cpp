// The check box's states and clicks, radio groups by parent and group index, their keys and
// accelerators, and the library's start-up and shut-down.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "skin/ZoButtons.h"
#include "skin/ZoCheckBox.h"
#include "skin/ZoStartUp.h"
#include "SkinFixture.h"

namespace {

// Adds a full click, press and release at the same point, to the controls fixture.
class Choices : public SkinControlsTest {
protected:
    void Click(TControl* c, int x, int y) {
        c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
        c->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
    }
};

TEST_F(Choices, ClicksCycleTheCheckBoxsStates) {
    struct Case {
        bool allowGrayed;
        std::vector<TCheckBoxState> states;
    } cases[] = {
        {true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
        {false, {cbChecked, cbUnchecked, cbChecked}},
    };
    for (const Case& k : cases) {
        auto* c = Child<TZoCustomCheckBox>(Form(), 0, 0, 98, 20);
        c->SetAllowGrayed(k.allowGrayed);
        int clicks = 0;
        c->OnClick = [&](TObject*) { ++clicks; };
        for (TCheckBoxState s : k.states) {
            Click(c, 5, 5);
            EXPECT_EQ(c->State(), s) << k.allowGrayed;
        }
        // One event for each click, as each one changes the state.
        EXPECT_EQ(clicks, int(k.states.size()));
        EXPECT_EQ(c->Checked(), c->State() == cbChecked);
        delete c;
    }
}

TEST_F(Choices, OnClickFiresOnlyForARealChange) {
    auto* c = Child<TZoCustomCheckBox>(Form(), 0, 0, 98, 20);
    int clicks = 0;
    c->OnClick = [&](TObject*) { ++clicks; };
    // The box is unchecked already, so setting the same state again raises nothing.
    c->SetState(cbUnchecked);
    EXPECT_EQ(clicks, 0);
    // With the loading flag set the state still changes, but the event is held back.
    c->SetComponentState(c->ComponentState() | csLoading);
    c->SetState(cbChecked);
    EXPECT_EQ(clicks, 0) << "not while streaming in";
    EXPECT_TRUE(c->Checked());
}

TEST_F(Choices, AReleaseOnTheEdgeStillToggles) {
    struct Case {
        int x, y;
        // The far edges count as inside. The box is 98 x 20, so its last pixel is at 97, yet a
        // release at x = 98 or y = 20 toggles, while 99, 21 and -1 do not.
        bool toggles;
    } cases[] = {{98, 10, true}, {50, 20, true}, {99, 10, false}, {-1, 10, false}, {50, 21, false}};
    for (const Case& k : cases) {
        auto* c = Child<TZoCustomCheckBox>(Form(), 0, 0, 98, 20);
        c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        EXPECT_TRUE(c->Pressed());
        c->Perform(WM_LBUTTONUP, 0, MakeLParam(k.x, k.y));
        EXPECT_FALSE(c->Pressed());
        EXPECT_EQ(c->Checked(), k.toggles) << k.x << "," << k.y;
        delete c;
    }
}

TEST_F(Choices, SpaceTogglesAndSwallowsTheRelease) {
    auto* c = Child<TZoCustomCheckBox>(Form(), 0, 0, 98, 20);
    int keyUps = 0;
    // Counts the releases that get through to the user's handler. The box uses up the one for
    // Space, so the count stays at 0.
    c->OnKeyUp = [&](TObject*, Word&, TShiftState) { ++keyUps; };
    c->Perform(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(c->Pressed());
    c->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(c->Checked());
    EXPECT_FALSE(c->Pressed());
    EXPECT_EQ(keyUps, 0);
}

TEST_F(Choices, RadioGroupsByParentAndGroupIndex) {
    TForm* form = Form();
    auto* panel = Child<TPanel>(form, 200, 0, 150, 150);
    auto make = [&](TWinControl* parent, int top, Byte group) {
        auto* r = Child<TZoCustomRadioButton>(parent, 0, top, 98, 20);
        r->SetGroupIndex(group);
        return r;
    };
    auto* a1 = make(form, 0, 1);
    auto* a2 = make(form, 20, 1);
    auto* b0 = make(form, 40, 0);
    auto* p1 = make(panel, 0, 1);
    // These three differ in parent or in group index, so all of them can be checked at once.
    for (auto* r : {a2, b0, p1}) r->SetChecked(true);
    int clicks = 0;
    a1->OnClick = [&](TObject*) { ++clicks; };
    a1->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(a2->Checked()) << "same parent, same group";
    EXPECT_TRUE(b0->Checked()) << "another group";
    EXPECT_TRUE(p1->Checked()) << "another parent";
    EXPECT_TRUE(a1->TabStop());
    EXPECT_FALSE(a2->TabStop()) << "only the checked one is a tab stop";
    // Focus checks a radio button; a click on a checked one changes nothing.
    form->FocusControl(a2);
    EXPECT_TRUE(a2->Checked());
    EXPECT_FALSE(a1->Checked());
    clicks = 0;
    // The release alone does it, with no key press before it. The focus check above had moved the
    // mark to the other button, so this is a real change and raises one event.
    a1->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(a1->Checked());
    EXPECT_EQ(clicks, 1);
    a1->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    a1->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Choices, AcceleratorsFocusAndAct) {
    TForm* form = Form(300, 200, true);
    auto* c = Child<TZoCustomCheckBox>(form, 0, 0, 98, 20);
    c->SetCaption(u"&Bold");
    auto* r = Child<TZoCustomRadioButton>(form, 0, 30, 98, 20);
    r->SetCaption(u"&Italic");
    // Lets the form handle its waiting events first, as the accelerators have to move the focus.
    qtdrv::ProcessEvents();
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'B', 0), 1);
    EXPECT_TRUE(c->Checked());
    // A radio button is checked by its accelerator just as the check box is toggled by its own.
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'I', 0), 1);
    EXPECT_TRUE(r->Checked());
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'Z', 0), 0);
}

TEST_F(Choices, ADisabledCheckBoxEmbossesItsCaptionAndGreysItsBox) {
    auto* c = Child<TZoCustomCheckBox>(Form(), 0, 0, 98, 20);
    // Painted opaque on a fixed colour, so the two pictures can be compared without depending on
    // what lies behind the control.
    c->SetTransparent(false);
    c->SetColor(clBtnFace);
    c->SetChecked(true);
    auto paint = [&](TBitmap& b) { c->PaintTo(b.Canvas(), 0, 0); };
    TBitmap on(98, 20, pf32bit), off(98, 20, pf32bit);
    paint(on);
    c->SetEnabled(false);
    paint(off);
    // A square of 13 pixels centred in the height: (20 - 13) / 2 = 3 down to 16. Aligned to the
    // right it starts at 98 - 13 = 85.
    const TRect box = c->BoxRect();
    EXPECT_EQ(box, (TRect{0, 3, 13, 16}));
    EXPECT_NE(on.Canvas()->Pixels(6, 9), off.Canvas()->Pixels(6, 9)) << "the box goes inactive";
    int light = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 18; x < 98; ++x) {
            const COLORREF p = ColorToRGB(off.Canvas()->Pixels(x, y));
            light += GetRValue(p) > 235 && GetGValue(p) > 235 && GetBValue(p) > 235;
        }
    EXPECT_GT(light, 3) << "the caption in highlight, one pixel down and right";
    c->SetAlignment(ktaRightJustify);
    EXPECT_EQ(c->BoxRect(), (TRect{85, 3, 98, 16}));
}

// Uses no fixture, because the fixtures above start the library themselves and the first assertion
// needs it stopped. The start-ups and shut-downs must balance, or the count would carry over into
// the tests that follow.
TEST(LibraryStartUp, RunsOnceAndShutsDownInOrder) {
    ASSERT_FALSE(ZoControlsStarted());
    EXPECT_EQ(SharedBuffer, nullptr);
    ZoControlsStartUp();
    // Kept to show that a second start-up does not make a new buffer.
    TZoBitmap* buffer = SharedBuffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->Empty()) << "made empty, sized on first use";
    EXPECT_EQ(KindCaption(bkOK), "OK");
    EXPECT_EQ(SharedBufferWidth, GetSystemMetrics(SM_CXSCREEN) + 500);
    EXPECT_EQ(SharedBufferHeight, GetSystemMetrics(SM_CYSCREEN) + 500);
    ZoControlsStartUp();  // a second reference changes nothing
    EXPECT_EQ(SharedBuffer, buffer);
    TBitmap* glyph = KindGlyph(bkOK);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(KindGlyph(bkOK), glyph) << "made once, shared";
    ZoControlsShutDown();
    EXPECT_TRUE(ZoControlsStarted()) << "the first reference still holds it";
    ZoControlsShutDown();
    EXPECT_FALSE(ZoControlsStarted());
    EXPECT_EQ(SharedBuffer, nullptr);
    // The captions go with the library, so a kind asked for after the last shut-down gives an
    // empty text.
    EXPECT_EQ(KindCaption(bkOK), "");
    ZoControlsShutDown();  // one too many: nothing
    EXPECT_FALSE(ZoControlsStarted());
}

}  // namespace

namespace {

TEST_F(Choices, TheFocusedControlFramesItsCaption) {
    auto* c = Child<TZoCustomCheckBox>(Form(), 0, 0, 98, 20);
    c->SetTransparent(false);
    TBitmap plain(98, 20, pf32bit), focused(98, 20, pf32bit);
    c->PaintTo(plain.Canvas(), 0, 0);
    // Sent directly, so the control draws itself as focused without a shown form.
    c->Perform(CM_ENTER);
    c->PaintTo(focused.Canvas(), 0, 0);
    int differ = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 13; x < 98; ++x) differ += plain.Canvas()->Pixels(x, y) != focused.Canvas()->Pixels(x, y);
    EXPECT_GT(differ, 40) << "a dotted frame around the caption";
}

}  // namespace
