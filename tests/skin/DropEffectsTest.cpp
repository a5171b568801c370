// Drop-downs and hints with blending and a shadow over the screen behind them (none when the
// screen cannot be read), and a drop-down keeping its form's caption active.
#include "skin/ZoForms.h"
#include "skin/ZoHints.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoOptions.h"
#include "SkinFixture.h"

namespace {

// TColor keeps red in its lowest byte, unlike the bitmap's own pixel values, where blue is lowest.
int Red(TColor c) { return Channel(c, 0); }
int Green(TColor c) { return Channel(c, 8); }

// Puts a scripted desktop of plain red in place of the screen. Its readable flag decides whether a
// window can have effects at all, and the single colour makes every blended value easy to work
// out.
class DropEffects : public SkinControlsTest, protected ControlPicture {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        old_ = SetScreenReader(&desktop);
        desktop.colour = clRed;
    }
    // The controls go first, while the scripted desktop is still in place. It is a member of the
    // fixture, so the old reader has to be back before the fixture is destroyed.
    void TearDown() override {
        SkinControlsTest::TearDown();
        ResetScreenOverlay();
        SetScreenReader(old_);
    }
    // The items belong to the given owner, but the options are a member of the fixture and the
    // root is only pointed at them. Tests that use this menu set the options back to null when
    // they are done.
    TZoCustomItem* Menu(TComponent* owner) {
        auto* root = new TZoCustomItem(owner);
        for (const char16_t* c : {u"One", u"Two"}) {
            auto* i = new TZoCustomItem(owner);
            i->SetCaption(c);
            root->Add(i);
        }
        options.Shadow()->SetEnabled(true);
        options.Shadow()->SetSize(5);
        options.Blending()->SetEnabled(true);
        options.Blending()->SetValue(128);
        root->SetPopupMenuOptions(&options);
        return root;
    }
    // The picture's body (its frame ring, drawn in the menu colour) and shadow band.
    void ExpectEffects(TWinControl* w, int s, int alpha) {
        Paint(w);
        const int W = w->Width(), H = w->Height();
        const TColor body = At(2, H / 2);
        // The menu colour at alpha over red.
        const int menuR = Red(clMenu), menuG = Green(clMenu);
        EXPECT_NEAR(Red(body), (menuR * alpha + 255 * (255 - alpha)) / 255, 3) << "blended over the desktop";
        EXPECT_NEAR(Green(body), menuG * alpha / 255, 3);
        // The shadow's core darkens the desktop; its soft top end leaves it as it was.
        const TColor core = At(W - s + 1, H / 2), clear = At(W - 1, 0);
        EXPECT_LT(Red(core), 200);
        EXPECT_GT(Red(core), 100);
        EXPECT_LT(Green(core), 64);
        EXPECT_EQ(ColorToRGB(clear), ColorToRGB(clRed));
    }
    TZoPopupMenuOptions options;
    TScriptedDesktop desktop;
    IScreenReader* old_ = nullptr;
};

TEST_F(DropEffects, ADropDownIsBlendedAndShadowedOnlyOverAReadableScreen) {
    TForm* f = Form(300, 200, true);
    TZoCustomItem* root = Menu(f);
    int plainWidth = 0;
    // The unreadable screen comes first, because that pass measures the plain width the second one
    // is compared with.
    for (bool readable : {false, true}) {
        SCOPED_TRACE(readable);
        desktop.readable = readable;
        TZoPopupWindow w(f, root, nullptr);
        w.SetBounds(40, 40, 0, 0);
        w.CalcSize();
        EXPECT_EQ(w.Effects().ShadowSize(), readable ? 5 : 0);
        EXPECT_EQ(w.Effects().Alpha(), readable ? 128 : 255);
        if (!readable) plainWidth = w.Width();
        else EXPECT_EQ(w.Width(), plainWidth + 5) << "the shadow band is added to the menu";
        // The screen behind is taken only after CalcSize, as the bounds must already include the
        // shadow band, and before painting, which mixes the menu with what was captured.
        w.Effects().Capture(w.BoundsRect());
        Paint(&w);
        if (!readable) {
            EXPECT_EQ(ColorToRGB(At(2, w.Height() / 2)), ColorToRGB(clMenu)) << "opaque";
            EXPECT_EQ(ColorToRGB(At(w.Width() - 1, w.Height() / 2)), 0u) << "no band: the frame's dark edge";
        } else {
            ExpectEffects(&w, 5, 128);
        }
    }
    root->SetPopupMenuOptions(nullptr);
}

TEST_F(DropEffects, AHintTakesItsComponentsBlendingAndShadow) {
    TForm* f = Form(300, 200, true);
    auto* hint = new TZoCustomHint(f);
    hint->Shadow()->SetEnabled(true);
    hint->Shadow()->SetSize(5);
    hint->Blending()->SetEnabled(true);
    hint->Blending()->SetValue(128);
    for (bool readable : {false, true}) {
        SCOPED_TRACE(readable);
        desktop.readable = readable;
        TZoHintWindow w(nullptr);
        TRect r = w.CalcHintRect(300, "Some tip", hint);
        OffsetRect(r, 60, 60);
        w.ActivateHintData(r, "Some tip", hint);
        EXPECT_EQ(w.Effects().ShadowSize(), readable ? 5 : 0);
        EXPECT_EQ(w.Effects().Alpha(), readable ? 128 : 255);
        Paint(&w);
        if (!readable) {
            EXPECT_EQ(ColorToRGB(At(w.Width() / 2, 2)), ColorToRGB(clInfoBk)) << "opaque, no shadow";
            continue;
        }
        const int bodyR = Red(At(w.Width() / 2, 2));
        EXPECT_NEAR(bodyR, (Red(clInfoBk) * 128 + 255 * 127) / 255, 3);
        // The second column of a band 5 wide: w - 5 + 1 = w - 4, the same place the drop-down's
        // core is read.
        const TColor core = At(w.Width() - 4, w.Height() / 2);
        EXPECT_LT(Red(core), 200);
        EXPECT_LT(Green(core), 64);
        EXPECT_EQ(ColorToRGB(At(w.Width() - 1, 0)), ColorToRGB(clRed));
    }
    // A hint without a component has no effects, whatever the last one had.
    TZoHintWindow plain(nullptr);
    plain.ActivateHintData({10, 10, 60, 30}, "x", nullptr);
    EXPECT_FALSE(plain.Effects().Composed());
}

TEST_F(DropEffects, ADropDownAskedToActivateKeepsItsFormsCaptionActive) {
    TForm* f = Form(300, 200, true);
    auto* deco = new TZoCustomForm(f);
    deco->SetMinimizeApplication(false);
    deco->Loaded();
    TZoCustomItem* root = Menu(f);
    // Both messages must lead to the same result. Each pass first makes the form's caption
    // inactive, so that an active one afterwards can only come from the message.
    for (UINT msg : {UINT(WM_ACTIVATE), UINT(WM_MOUSEACTIVATE)}) {
        SCOPED_TRACE(msg);
        f->Perform(WM_NCACTIVATE, 0, 0);
        ASSERT_FALSE(deco->CaptionActive());
        TZoPopupWindow w(f, root, nullptr);
        // The drop-down's decorator does it through its hook: unhooked, nothing happens.
        w.Form()->SetActive(false);
        w.Perform(msg, WA_ACTIVE, 0);
        EXPECT_FALSE(deco->CaptionActive());
        w.Form()->SetActive(true);
        w.Perform(msg, WA_ACTIVE, 0);
        EXPECT_TRUE(deco->CaptionActive());
    }
    // The decorator takes the menu's blending and shadow.
    root->PopupMenuOptions()->Shadow()->SetEnabled(true);
    root->PopupMenuOptions()->Blending()->SetEnabled(true);
    // Nothing but the constructor runs before the checks, so the decorator has to take over the
    // options while the window is being made.
    TZoPopupWindow w(f, root, nullptr);
    EXPECT_TRUE(w.Form()->Shadow()->Enabled());
    EXPECT_TRUE(w.Form()->Blending()->Enabled());
    root->SetPopupMenuOptions(nullptr);
}

}  // namespace
