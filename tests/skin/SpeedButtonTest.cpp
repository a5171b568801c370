// The speed button: glyph placement, glyph cells, groups, auto-repeat, the chevron and its
// menu, the disabled glyph, and buttons freed inside their own click.
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "skin/ZoSpeedButton.h"
#include "skin/ZoStartUp.h"
#include "SkinFixture.h"

namespace {

// These tests drive a button with mouse messages and direct timer calls, then compare its
// rectangles, state, click counts and painted pixels. The fixture puts the buttons on its form.
// Press and Release send the two halves of a click separately, so a test can look at the button
// while it is held. A menu subclass notes where it was asked to open instead of opening. The pixel
// checks rely on glyphs that are plain red except for one corner.
class RecordingMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    // The inherited Popup is not called, so no menu opens and the test runs on without a user to
    // close it.
    void Popup(int X, int Y) override { drops.push_back({X, Y}); }
    std::vector<TPoint> drops;
};

class SpeedButton : public SkinControlsTest {
protected:
    // The form is both owner and parent, so a button the test does not delete goes with the form.
    // The size stays at the default, which the tests below expect to be 29 x 29.
    TZoCustomSpeedButton* Button(int l = 0, int t = 0) {
        auto* b = new TZoCustomSpeedButton(Form(400, 300, true));
        b->SetParent(Form());
        b->SetLeft(l);
        b->SetTop(t);
        return b;
    }
    // A w x h glyph in red, its bottom-left pixel (the transparent colour) in fuchsia.
    static std::unique_ptr<TBitmap> Glyph(int w, int h) {
        auto g = std::make_unique<TBitmap>(w, h, pf32bit);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) g->Canvas()->SetPixels(x, y, clRed);
        g->Canvas()->SetPixels(0, h - 1, clFuchsia);
        return g;
    }
    // Perform runs the handler before it returns, so the effects can be checked on the next line.
    // The coordinates are the control's own client pixels.
    void Press(TControl* c, int x, int y) { c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y)); }
    void Release(TControl* c, int x, int y) { c->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y)); }
    // The default point (5, 5) is on the button's face, well left of x = 29, where a chevron
    // begins.
    void Click(TControl* c, int x = 5, int y = 5) {
        Press(c, x, y);
        Release(c, x, y);
    }
};

TEST_F(SpeedButton, TheGlyphIsCentredAndTheChevronWidens) {
    auto* b = Button();
    b->SetGlyph(Glyph(16, 16).get());
    // A 16-pixel glyph in a 29-pixel face leaves 13, and 13 / 2 = 6 goes to the left and the top.
    EXPECT_EQ(b->GetGlyphRect(), (TRect{6, 6, 22, 22}));
    b->SetShowChevron(true);
    EXPECT_EQ(b->Width(), 43);
    EXPECT_EQ(b->GetButtonRect(), (TRect{0, 0, 29, 29}));
    EXPECT_EQ(b->GetChevronRect(), (TRect{29, 0, 43, 29}));
    // The chevron adds 14 pixels to the width, but the glyph is still centred in the 29-pixel
    // face, so it must not move.
    EXPECT_EQ(b->GetGlyphRect(), (TRect{6, 6, 22, 22}));
    // The arrow is 5 x 3, centred in the 14 x 29 chevron: 29 + (14 - 5) / 2 = 33 and (29 - 3) / 2
    // = 13.
    EXPECT_EQ(b->GetDropDownArrowRect(), (TRect{33, 13, 38, 16}));
    b->SetShowChevron(false);
    EXPECT_EQ(b->Width(), 29);
}

TEST_F(SpeedButton, GlyphCountsComeFromTheGlyphsShape) {
    // A width that is a whole multiple of the height gives the count, as 64 / 16 = 4. 80 / 16 = 5
    // is more than four cells and falls back to 1. 60 is no multiple of 16, and a height of 0
    // gives no ratio, so those two keep the count set before.
    struct Case {
        int w, h, before, after;
    } cases[] = {{64, 16, 1, 4}, {80, 16, 2, 1}, {60, 16, 2, 2}, {32, 16, 1, 2}, {16, 0, 3, 3}};
    for (const Case& k : cases) {
        auto* b = Button();
        b->SetNumGlyphs(k.before);
        b->SetGlyph(Glyph(k.w, k.h).get());
        EXPECT_EQ(b->NumGlyphs(), k.after) << k.w << "x" << k.h;
        delete b;
    }
    auto* b = Button();
    // A count set directly is held to the range 1 to 4.
    for (auto [set, got] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {9, 4}, {3, 3}}) {
        b->SetNumGlyphs(set);
        EXPECT_EQ(b->NumGlyphs(), got) << set;
    }
}

TEST_F(SpeedButton, GlyphsNarrowerThanTheirCellsDrawNothing) {
    // With four cells the integer cell widths are 0, 0 and 1 (6 / 4), so the first two glyphs have
    // nothing to draw.
    for (int w : {0, 3, 6}) {
        auto* b = Button();
        if (w) b->SetGlyph(Glyph(w, 16).get());
        b->SetNumGlyphs(4);
        TBitmap bmp(29, 29, pf32bit);
        b->PaintTo(bmp.Canvas(), 0, 0);  // must neither fail nor read past the glyph
        // The 6-pixel glyph still has a cell one pixel wide and may show red, so it is only
        // painted, not checked. Row 14 crosses the middle of the button.
        for (int x = 0; x < 29; ++x)
            if (w < 4) EXPECT_NE(bmp.Canvas()->Pixels(x, 14), TColor(clRed)) << w << " @" << x;
        delete b;
    }
}

TEST_F(SpeedButton, OneButtonOfAGroupStaysDown) {
    TZoCustomSpeedButton* b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = Button(i * 30, 0);
        b[i]->SetGroupIndex(1);
    }
    // The group starts with one button down, so the click on the second has to release the first
    // as well as press its own.
    b[0]->SetDown(true);
    Click(b[1]);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_TRUE(b[1]->Down());
    EXPECT_EQ(b[1]->State(), TZoCustomSpeedButton::kDown);
    Click(b[1]);
    EXPECT_TRUE(b[1]->Down()) << "without AllowAllUp the down button stays down";
    b[2]->SetAllowAllUp(true);  // the whole group takes it
    EXPECT_TRUE(b[1]->AllowAllUp());
    // Now that the group may be all up, the same click that changed nothing before releases the
    // button.
    Click(b[1]);
    EXPECT_FALSE(b[1]->Down());
    // Without a group, clicks never keep a button down.
    auto* free = Button(100, 0);
    Click(free);
    EXPECT_FALSE(free->Down());
}

TEST_F(SpeedButton, HoldingRepeatsAfter400ThenEvery100) {
    auto* b = Button();
    b->SetAllowTimer(true);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    Press(b, 5, 5);
    // The press makes and starts the timer but does not click. TimerExpired is then called by
    // hand, so the test need not wait for real time.
    ASSERT_NE(b->RepeatTimer(), nullptr);
    EXPECT_TRUE(b->RepeatTimer()->Enabled());
    EXPECT_EQ(b->RepeatTimer()->Interval(), 400u);
    EXPECT_EQ(clicks, 0);
    b->TimerExpired();
    // The first expiry clicks and also shortens the interval from the initial delay to the repeat
    // rate.
    EXPECT_EQ(b->RepeatTimer()->Interval(), 100u);
    b->TimerExpired();
    EXPECT_EQ(clicks, 2);
    Release(b, 5, 5);
    EXPECT_EQ(clicks, 3) << "the release clicks too";
    EXPECT_FALSE(b->RepeatTimer()->Enabled());
    b->TimerExpired();
    EXPECT_EQ(clicks, 3) << "no repeat once released";
}

TEST_F(SpeedButton, AButtonFreedInItsOwnClickIsLeftAlone) {
    auto* b = Button();
    b->SetAllowTimer(true);
    TFreeWatcher watch(b);
    b->OnClick = [&](TObject*) { delete b; };
    Press(b, 5, 5);
    // The click comes from the timer here and from the mouse release further down. In both paths
    // the handler deletes the button while its own method is still running, so nothing after the
    // click may touch its fields.
    b->TimerExpired();
    EXPECT_EQ(watch.Freed, 1);
    auto* c = Button();
    TFreeWatcher watch2(c);
    c->OnClick = [&](TObject*) { delete c; };
    Click(c);
    EXPECT_EQ(watch2.Freed, 1);
}

TEST_F(SpeedButton, TheChevronDropsItsMenuOnRelease) {
    // The button is placed off the form's origin, so a drop point worked out from the wrong origin
    // would not match.
    auto* b = Button(20, 10);
    auto* menu = new RecordingMenu(Form());
    b->SetShowChevron(true);
    b->SetChevronMenu(menu);
    int clicks = 0, chevron = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->OnChevronClick = [&](TObject*) { ++chevron; };
    // x = 35 lies in the chevron, which spans 29 to 43. The press fires OnChevronClick, the menu
    // waits for the release, and OnClick does not fire.
    Press(b, 35, 10);
    EXPECT_EQ(chevron, 1) << "at once";
    EXPECT_TRUE(menu->drops.empty());
    Release(b, 35, 10);
    ASSERT_EQ(menu->drops.size(), 1u);
    EXPECT_EQ(menu->drops[0], b->ClientToScreen({28, 29})) << "below, from the chevron's left";
    EXPECT_EQ(menu->PopupComponent(), b);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->State(), TZoCustomSpeedButton::kUp);
    // The button has to drop its pointer when the menu is freed, or the click below would use a
    // dead menu.
    delete menu;
    EXPECT_EQ(b->ChevronMenu(), nullptr);
    Click(b, 35, 10);  // no menu: nothing dropped, nothing fails
}

TEST_F(SpeedButton, ADisabledSingleGlyphTurnsLightGrey) {
    auto* b = Button();
    b->SetGlyph(Glyph(16, 16).get());
    b->SetEnabled(false);
    TBitmap bmp(29, 29, pf32bit);
    b->PaintTo(bmp.Canvas(), 0, 0);
    // (14, 14) is inside the glyph, which covers 6 to 22. A TColor keeps red in the low byte, then
    // green, then blue.
    const TColor p = TColor(ColorToRGB(bmp.Canvas()->Pixels(14, 14)));
    const int r = p & 0xFF, g = (p >> 8) & 0xFF, bl = (p >> 16) & 0xFF;
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, bl);
    EXPECT_GE(r, 160);
    EXPECT_LE(r, 210);
    // 185 is halfway between 160 and 210, matching a lightness of one half.
    EXPECT_EQ(r, 185) << "red's lightness is one half";
    b->SetEnabled(true);
    b->PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(bmp.Canvas()->Pixels(14, 14), TColor(clRed));
}

// An action's image becomes the glyph of a button that has none (on fuchsia, sized as the
// images); a glyph of the button's own stays, as does an empty one without an image in range.
TEST_F(SpeedButton, ActionImageBecomesAnEmptyGlyph) {
    TCustomImageList images(16, 16);
    TBitmap strip(32, 16, pf24bit);
    PaintStrip(strip, {clGreen, clNavy});
    images.SetMasked(false);
    // The strip is two images wide, so it adds index 0 (green) and index 1 (navy). Index 2 is just
    // past the end.
    ASSERT_EQ(images.Add(&strip, nullptr), 0);
    TCustomActionList list(nullptr);
    list.SetImages(&images);
    TCustomAction act(nullptr);
    act.SetActionList(&list);
    act.SetCaption("Save");

    struct Case {
        int index;
        bool ownGlyph;
        int width;  // the glyph's afterwards (0: empty)
        TColor at;  // its pixel (5, 5)
    };
    for (const Case& k : {Case{1, false, 16, clNavy}, Case{0, false, 16, clGreen}, Case{1, true, 8, clRed},
                          Case{2, false, 0, clNone}, Case{-1, false, 0, clNone}}) {
        TZoCustomSpeedButton* b = Button();
        if (k.ownGlyph) b->SetGlyph(Glyph(8, 8).get());
        // The index is set before the action is attached, so the image is in place when the button
        // takes over the action.
        act.SetImageIndex(k.index);
        b->SetAction(&act);
        EXPECT_EQ(b->Glyph()->Width(), k.width) << k.index;
        if (k.width) EXPECT_EQ(b->Glyph()->Canvas()->Pixels(5, 5), k.at) << k.index;
        // The action outlives each button of the loop, so it is detached before the button is
        // deleted.
        b->SetAction(nullptr);
        delete b;
    }
}

}  // namespace
