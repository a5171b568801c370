// The form decorator: frame layout and hit tests, the non-client messages the platform
// sends a form that draws its own frame, painting (into a canvas and on the window), the
// shadow and blending over a scripted desktop, the window states, the tray, the system
// menu, MDI captions and window menus, moving, sizing and snapping.
#include <string>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ScreenCanvas.h"
#include "platform/controls/SystemInfo.h"
#include "platform/controls/TrayIcon.h"
#include "platform/controls/WindowFrame.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoUtils.h"
#include "tests/skin/SkinFixture.h"

namespace {

// A decorator whose layout may be asked for the visual style.
class TTestDecorator : public TZoCustomForm {
public:
    using TZoCustomForm::TZoCustomForm;
    // Read through Themed() at the time of each layout query, so a test can switch an existing
    // decorator between the classic and the themed layout without building a new form.
    bool themed = false;
    bool Themed() override { return themed; }
};

// Stands in for the notification area. The call list keeps the order of adding and deleting, which
// is how the tests see that an icon put up is taken down again.
class TScriptedTray : public ITrayService {
public:
    bool available = true;
    std::vector<std::string> calls;
    std::string tip;
    bool Available() override { return available; }
    // The call is noted before the answer is given, so an attempt shows in the list even while the
    // tray is set to be unavailable. An empty list therefore means that Add was not called.
    bool Add(const NOTIFYICONDATA& d) override {
        calls.push_back("add");
        tip = d.szTip;
        // A handle alone is not enough: an icon object without a picture would leave a blank place
        // in the tray, so both are checked.
        iconShown = d.hIcon && !d.hIcon->Empty();
        return available;
    }
    bool iconShown = false;
    // Left out of the call list on purpose of the checks that compare it whole: a change of the
    // tip or the icon in between does not disturb {"add", "delete"}.
    bool Modify(const NOTIFYICONDATA&) override { return true; }
    bool Delete(const NOTIFYICONDATA&) override {
        calls.push_back("delete");
        return true;
    }
};

// The last system menu asked for, and how often one was. It is global because RecordPopup is a
// free function with no fixture to write to; SetUp empties it so that counts do not run on from
// one test to the next.
struct TPopupRecord {
    int count = 0;
    std::vector<TZoSysMenuEntry> entries;
    TPoint at;
    bool tray = false;
} gPopup;

void RecordPopup(TZoCustomForm*, const std::vector<TZoSysMenuEntry>& e, TPoint p, bool tray) {
    ++gPopup.count;
    gPopup.entries = e;
    gPopup.at = p;
    gPopup.tray = tray;
}

class FormDecorator : public SkinControlsTest {
protected:
    // The base goes first, then the tray, the screen reader and the menu hook are replaced. The
    // old services are kept because the replacements are members of this fixture and must not stay
    // installed once it is gone.
    void SetUp() override {
        SkinControlsTest::SetUp();
        oldTray_ = SetTrayService(&tray);
        oldReader_ = SetScreenReader(&desktop);
        gPopup = {};
        ZoMenuLinks.PopupSystemMenu = RecordPopup;
    }
    // Runs in an order that matters: the popup hook is taken out first, the base then tears down
    // while the scripted tray and desktop are still installed, and the real services come back
    // last. Putting them back earlier would let the teardown of a form in the tray or on the
    // screen reach the real ones.
    void TearDown() override {
        ZoMenuLinks.PopupSystemMenu = nullptr;
        SkinControlsTest::TearDown();
        ResetScreenOverlay();
        SetScreenReader(oldReader_);
        SetTrayService(oldTray_);
    }
    // A form at (l, t) of w x h with a decorator set up by prepare before it is loaded.
    TTestDecorator* Decorate(int l, int t, int w, int h, const std::function<void(TTestDecorator*)>& prepare = {}) {
        // Overwrites form_ without freeing what it held. A test that decorates in a loop has to
        // delete the form and clear the pointer at the end of each round, or the earlier form is
        // lost.
        form_ = new TForm(nullptr);
        form_->SetBounds(l, t, w, h);
        deco = new TTestDecorator(form_);
        // Keeps minimizing to the form alone, not the whole test program. It comes before prepare,
        // so a test that wants the other behaviour can still turn it on there.
        deco->SetMinimizeApplication(false);
        if (prepare) prepare(deco);
        // Comes after prepare, so the styles, shadow and other settings made there are in place
        // when the decorator takes over the form, as they would be after reading a form from a
        // stream.
        deco->Loaded();
        return deco;
    }
    // An MDI frame of 600 x 400, not shown yet (freed after the test).
    TForm* MdiFrame() {
        form_ = new TForm(nullptr);
        form_->SetFormStyle(fsMDIForm);
        form_->SetBounds(0, 0, 600, 400);
        return form_;
    }
    // A screen point of the window point (x, y).
    LPARAM ScreenPoint(int x, int y) {
        // Non-client messages carry screen points, while the tests think in window points. The
        // result depends on where form_ is now, so it has to be worked out anew after the form
        // moves, and form_ must still be set.
        const TPoint p = WindowToScreen(form_, x, y);
        return MakeLParam(p.X, p.Y);
    }

    TTestDecorator* deco = nullptr;
    // The two scripted services are plain members: the test framework builds a new fixture object
    // for each test, so their fields start from the defaults above without a reset.
    TScriptedTray tray;
    TScriptedDesktop desktop;
    ITrayService* oldTray_ = nullptr;
    IScreenReader* oldReader_ = nullptr;
};

// ---- Layout -----------------------------------------------------------------------------------

TEST_F(FormDecorator, ClientBoundsFollowTheBorderStyleAndThePlatformPlacesTheClient) {
    // Rectangles are left, top, right, bottom in window points of a 300 x 200 form. The standard
    // style leaves 4 pixels at the left, right and bottom (300 - 4 = 296, 200 - 4 = 196) and 23 at
    // the top; the tool window has a caption 3 pixels lower, and without a border the client is
    // the whole form.
    const struct {
        TZoBorderStyle style;
        TRect bounds;
    } cases[] = {
        {kbsStandard, {4, 23, 296, 196}},
        {kbsToolWindow, {4, 20, 296, 196}},
        {kbsNone, {0, 0, 300, 200}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.style));
        Decorate(10, 10, 300, 200, [&](TTestDecorator* d) { d->SetBorderStyle(k.style); });
        EXPECT_EQ(deco->GetClientBounds(), k.bounds);
        ASSERT_TRUE(form_->OwnFrame());
        // The form must have taken over the decorator's rectangle as its client. If the two
        // differed, child controls would be laid out under the frame or would leave a gap beside
        // it.
        EXPECT_EQ(form_->OwnClientRect(), k.bounds);
        EXPECT_EQ(form_->ClientWidth(), k.bounds.Width());
        EXPECT_EQ(form_->ClientHeight(), k.bounds.Height());
        // Taking over the frame shrinks the client inside the window; the window itself keeps its
        // outer place and size.
        EXPECT_EQ(form_->BoundsRect(), Bounds(10, 10, 300, 200));
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FormDecorator, FreeingTheDecoratorGivesTheFormItsFrameBack) {
    Decorate(0, 0, 300, 200);
    ASSERT_TRUE(form_->OwnFrame());
    delete deco;
    EXPECT_FALSE(form_->OwnFrame());
    // The client is back to the full 300 pixels, where it was 292 while the decorator held the
    // frame.
    EXPECT_EQ(form_->ClientWidth(), 300);
}

TEST_F(FormDecorator, CaptionButtonsClassicAndThemed) {
    // The two sets differ in more than help: this one has rollup and tray but no help, the next
    // has help but neither of those. In the classic layout help then takes the place where rollup
    // stood, 226 to 242.
    const TZoBorderIcons all{kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiRollup, kbiTray};
    const TZoBorderIcons withHelp{kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiHelp};
    const struct {
        const char* what;
        bool themed;
        TZoBorderStyle style;
        TZoBorderIcons icons;
        TZoBorderIcon icon;
        TRect rect;
    } cases[] = {
        {"system menu", false, kbsStandard, all, kbiSystemMenu, {4, 5, 22, 23}},
        {"close", false, kbsStandard, all, kbiClose, {278, 7, 294, 21}},
        {"maximize", false, kbsStandard, all, kbiMaximize, {260, 7, 276, 21}},
        {"minimize", false, kbsStandard, all, kbiMinimize, {244, 7, 260, 21}},
        {"rollup", false, kbsStandard, all, kbiRollup, {226, 7, 242, 21}},
        {"tray", false, kbsStandard, all, kbiTray, {210, 7, 226, 21}},
        {"help not chosen", false, kbsStandard, all, kbiHelp, {}},
        {"help", false, kbsStandard, withHelp, kbiHelp, {226, 7, 242, 21}},
        {"tool close", false, kbsToolWindow, all, kbiClose, {281, 7, 294, 18}},
        {"tool minimize", false, kbsToolWindow, all, kbiMinimize, {}},
        {"themed close", true, kbsStandard, all, kbiClose, {280, 6, 294, 20}},
        {"themed maximize", true, kbsStandard, all, kbiMaximize, {264, 6, 278, 20}},
        {"themed rollup", true, kbsStandard, all, kbiRollup, {}},
        {"themed tray", true, kbsStandard, all, kbiTray, {}},
        {"themed help beside rollup", true, kbsStandard, all + TZoBorderIcons{kbiHelp}, kbiHelp, {}},
        {"themed help", true, kbsStandard, withHelp, kbiHelp, {230, 6, 244, 20}},
    };
    // One decorator serves every row, so each rectangle must follow from the present style, icons
    // and theme and not from an earlier layout. An empty rectangle means that the button is not
    // shown, which is also what the themed layout gives for rollup and tray, and for help while
    // those two are chosen.
    Decorate(0, 0, 300, 200);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        deco->themed = k.themed;
        deco->SetBorderStyle(k.style);
        deco->SetBorderIcons(k.icons);
        EXPECT_EQ(deco->GetCaptionButtonRect(k.icon), k.rect);
    }
}

TEST_F(FormDecorator, HitTestsAtTheCornersAndButtons) {
    Decorate(0, 0, 300, 200);
    // The codes can be read from their places: 7 to 10 are the corners, 2 to 5 the sides, 1 the
    // caption, 0 the client, and 11 and 13 to 17 the buttons whose rectangles the test above
    // lists. A corner reaches well along the edge: at the top, x = 19 is still the left corner and
    // 20 is the top side; at the right the corner begins at 281.
    const struct {
        int x, y, code;
    } cases[] = {
        {19, 1, 7},    {20, 1, 3},    {280, 1, 3},   {281, 1, 8},   // top frame
        {1, 19, 7},    {1, 20, 2},    {1, 180, 2},   {1, 181, 9},   // left frame
        {298, 100, 4}, {298, 181, 10}, {150, 198, 5}, {19, 198, 9}, // right and bottom
        {150, 12, 1},  {150, 100, 0}, {285, 12, 11}, {250, 12, 13}, {265, 12, 14},
        {230, 12, 15}, {215, 12, 16}, {10, 12, 17},
    };
    for (const auto& k : cases) EXPECT_EQ(deco->GetHitTest(k.x, k.y), k.code) << k.x << "," << k.y;
    // A maximized form cannot be sized, so the same points that were a corner and a side before
    // now count as caption and client.
    deco->Maximize();
    EXPECT_EQ(deco->GetHitTest(1, 1), 1) << "maximized: no borders";
    EXPECT_EQ(deco->GetHitTest(1, 100), 0);
}

TEST_F(FormDecorator, NcHitTestAnswersByDragging) {
    // Placed away from the screen's origin so that window and screen points differ; a handler that
    // forgot to convert the point would miss its targets.
    Decorate(50, 40, 300, 200);
    // With moving off, the caption answers as client, and with sizing off the corner does, so the
    // window system starts no move or size of its own there. The rollup button at x = 230 and the
    // system menu at x = 10 answer as plain border, not as a button of the platform.
    const struct {
        bool moveable, sizeable;
        int x, y;
        LRESULT hit;
    } cases[] = {
        {true, true, 150, 12, HTCAPTION},   {false, true, 150, 12, HTCLIENT},
        {true, true, 1, 1, HTTOPLEFT},      {true, false, 1, 1, HTCLIENT},
        {true, true, 298, 100, HTRIGHT},    {true, true, 150, 198, HTBOTTOM},
        {true, true, 285, 12, HTCLOSE},     {true, true, 250, 12, HTMINBUTTON},
        {true, true, 265, 12, HTMAXBUTTON}, {true, true, 230, 12, HTBORDER},
        {true, true, 10, 12, HTBORDER},     {true, true, 150, 100, HTCLIENT},
    };
    for (const auto& k : cases) {
        deco->Dragging()->Moveable = k.moveable;
        deco->Dragging()->Sizeable = k.sizeable;
        EXPECT_EQ(form_->Perform(WM_NCHITTEST, 0, ScreenPoint(k.x, k.y)), k.hit) << k.x << "," << k.y;
    }
}

TEST_F(FormDecorator, NcCalcSizeLeavesTheShadowBandOutsideTheClient) {
    // The shadow lies inside the window but outside the form: a window of 204 x 104 with a band of
    // 4 is a form of 200 x 100. Width and Height leave the band out, FullWidth counts it.
    Decorate(0, 0, 204, 104, [](TTestDecorator* d) {
        d->Shadow()->SetEnabled(true);
        d->Shadow()->SetSize(4);
    });
    EXPECT_EQ(deco->Width(), 200);
    EXPECT_EQ(deco->Height(), 100);
    EXPECT_EQ(deco->FullWidth(), 204);
    EXPECT_EQ(form_->OwnClientRect(), TRect(4, 23, 196, 96));
    // The test fills in only the window position, so the answer has to be worked out from that.
    // The client {4, 23, 196, 96} moved by (10, 20) gives {14, 43, 206, 116}, measured from the
    // new place of the window and not from where the form stands now.
    NCCALCSIZE_PARAMS p;
    WINDOWPOS wp;
    wp.x = 10;
    wp.y = 20;
    wp.cx = 204;
    wp.cy = 104;
    p.lppos = &wp;
    EXPECT_EQ(form_->Perform(WM_NCCALCSIZE, 1, LPARAM(&p)), 0);
    EXPECT_EQ(p.rgrc[0], TRect(14, 43, 206, 116));
    EXPECT_EQ(p.rgrc[1], p.rgrc[0]);
}

TEST_F(FormDecorator, AShadowNeverMakesTheFormsSizeNegative) {
    Decorate(0, 0, 300, 200, [](TTestDecorator* d) {
        d->SetBorderStyle(kbsNone);
        d->Shadow()->SetEnabled(true);
        d->Shadow()->SetSize(10);
    });
    // Height is the window's height less the band of 10, so a window rolled up without allowing
    // for the band would come out negative.
    deco->Rollup();  // a frameless form rolls up to no height at all
    EXPECT_GE(deco->Width(), 0);
    EXPECT_EQ(deco->Height(), 0);
}

TEST_F(FormDecorator, TrackSizesAndConstraints) {
    Decorate(0, 0, 300, 200);
    EXPECT_EQ(deco->GetMinTrackSize(), TPoint(150, 40));
    // Asks for less than the smallest size in both directions; each side is held on its own, 100
    // growing to 150 and 10 to 40.
    form_->SetBounds(0, 0, 100, 10);
    EXPECT_EQ(form_->Width(), 150);
    EXPECT_EQ(form_->Height(), 40);
    // The constraints tighten the built-in limits. The new minimum of 220 acts at once on the
    // form, which stands at 150, while the maximum of 300 shows only when a height of 500 is asked
    // for.
    TSizeConstraints c;
    c.MinWidth = 220;
    c.MaxHeight = 300;
    deco->SetConstraints(&c);
    EXPECT_EQ(form_->Width(), 220) << "grown to the new minimum";
    form_->SetBounds(0, 0, 400, 500);
    EXPECT_EQ(form_->Height(), 300);
}

// ---- Painting -------------------------------------------------------------------------------

TEST_F(FormDecorator, SystemMenuIconIsASmallCopyOfTheFormsOrTheStandardIcon) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own);
        Decorate(0, 0, 300, 200, [&](TTestDecorator*) {
            // form_ is already set when this runs, because Decorate creates the form before it
            // calls prepare. The icon is thus there before the decorator is loaded.
            if (own) form_->Icon()->SetHandle(LoadIcon(nullptr, IDI_APPLICATION));
        });
        TIcon* icon = deco->GetIcon();
        ASSERT_FALSE(icon->Empty()) << "the standard icon when the form and application have none";
        EXPECT_EQ(icon->Width(), GetSystemMetrics(SM_CXSMICON));
        EXPECT_EQ(icon->Height(), GetSystemMetrics(SM_CYSMICON));
        EXPECT_EQ(deco->GetIcon(), icon) << "made once";
        if (own) EXPECT_EQ(form_->Icon()->Width(), 32) << "the form's own icon stays as it was";
        // Drawn in the caption, left of the title.
        TBitmap b;
        b.SetSize(300, 200);
        form_->Perform(CM_PAINTTOBITMAP, 0, LPARAM(b.Canvas()));
        const TRect r = deco->GetCaptionButtonRect(kbiSystemMenu);
        // One white pixel is enough. The scan stays inside the system menu's box, so white from
        // the caption text or the other buttons cannot pass for the icon.
        bool drawn = false;
        for (int y = r.Top; y < r.Bottom && !drawn; ++y)
            for (int x = r.Left; x < r.Right && !drawn; ++x) drawn = ColorToRGB(b.Canvas()->Pixels(x, y)) == 0xFFFFFF;
        EXPECT_TRUE(drawn) << "the icon's white page shows in its box";
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FormDecorator, PaintToBitmapDrawsFrameAndClientAtTheGivenOrigin) {
    Decorate(0, 0, 300, 200);
    form_->SetColor(clRed);
    // Without a canvas there is nothing to paint into, and the message answers 0; with one it
    // paints and answers 1, which lets the sender tell whether the form was drawn.
    EXPECT_EQ(form_->Perform(CM_PAINTTOBITMAP, 0, 0), 0);
    TBitmap a, b;
    a.SetSize(300, 200);
    b.SetSize(300, 200);
    EXPECT_EQ(form_->Perform(CM_PAINTTOBITMAP, 0, LPARAM(a.Canvas())), 1);
    EXPECT_TRUE(Near(a.Canvas()->Pixels(FrameWidth, 14), clActiveCaption, 12)) << "gradient starts at the active colour (left of the icon)";
    EXPECT_EQ(ColorToRGB(a.Canvas()->Pixels(150, 100)), ColorToRGB(clRed)) << "client";
    EXPECT_EQ(ColorToRGB(a.Canvas()->Pixels(1, 100)), ColorToRGB(clBtnHighlight)) << "raised edge";
    // The origin travels in the words of wParam, x in the low one. Minus 10 goes through Word so
    // that only the low word is filled; without that, the sign would spill into the upper bits and
    // shift y as well. The receiver has to read the word back as signed.
    const WPARAM shifted = WPARAM(Word(Smallint(-10)));
    form_->Perform(CM_PAINTTOBITMAP, shifted, LPARAM(b.Canvas()));
    // The points lie in the system menu's box, on the bare caption and on the close button. Each
    // must reappear 10 pixels further left, so x = 20 in the first picture is compared with x = 10
    // in the second, and no part of the frame may ignore the origin.
    for (int x : {20, 100, 285})
        EXPECT_EQ(b.Canvas()->Pixels(x - 10, 12), a.Canvas()->Pixels(x, 12)) << x;
}

TEST_F(FormDecorator, TheWindowShowsItsCaptionActiveOrNotAndPressedButtons) {
    Decorate(30, 30, 300, 200);
    form_->Show();
    // Activation only asks for a repaint, so events are processed before the frame is grabbed;
    // otherwise the picture could still show the state before.
    qtdrv::FrameActivation(form_, true);
    qtdrv::ProcessEvents();
    TBitmap active, inactive, pressed;
    qtdrv::GrabFrame(form_, active);
    EXPECT_TRUE(deco->CaptionActive());
    EXPECT_TRUE(Near(active.Canvas()->Pixels(FrameWidth, 14), clActiveCaption, 12));
    qtdrv::FrameActivation(form_, false);
    qtdrv::ProcessEvents();
    qtdrv::GrabFrame(form_, inactive);
    EXPECT_FALSE(deco->CaptionActive());
    EXPECT_TRUE(Near(inactive.Canvas()->Pixels(FrameWidth, 14), clInactiveCaption, 12));
    // The close button pressed: its picture changes, the caption beside it does not.
    form_->Perform(WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(285, 12));
    qtdrv::ProcessEvents();
    qtdrv::GrabFrame(form_, pressed);
    const TRect close = deco->GetCaptionButtonRect(kbiClose);
    int differs = 0;
    for (int y = close.Top; y < close.Bottom; ++y)
        for (int x = close.Left; x < close.Right; ++x)
            differs += pressed.Canvas()->Pixels(x, y) != inactive.Canvas()->Pixels(x, y);
    // The button box holds 16 x 14 pixels, and a pressed look moves or recolours a fair part of
    // them. The picture is compared with the inactive one because the form was inactive when the
    // button went down, so a change of caption colour cannot be mistaken for the press.
    EXPECT_GT(differs, 10);
    EXPECT_EQ(pressed.Canvas()->Pixels(150, 14), inactive.Canvas()->Pixels(150, 14));
    form_->Perform(WM_NCLBUTTONUP, HTCAPTION, ScreenPoint(150, 12));  // released elsewhere
    EXPECT_TRUE(form_->Visible());
}

TEST_F(FormDecorator, ShadowBandsStepTheirAlphaOutwardsOverTheDesktop) {
    // White makes the sums simple, since the shadow can only darken it. The colour must be set
    // before the form is shown, as the decorator copies the desktop for its shadow then.
    desktop.colour = clWhite;
    Decorate(40, 40, 204, 104, [](TTestDecorator* d) {
        d->SetPerformance(ksfpDoubleBuffer);
        d->Shadow()->SetEnabled(true);
        d->Shadow()->SetSize(4);
    });
    form_->Show();
    qtdrv::ProcessEvents();
    TBitmap shot;
    qtdrv::GrabFrame(form_, shot);
    // Grey 0x3F at alpha a over white.
    auto over = [](int alpha) { return 255 + (0x3F - 255) * alpha / 256; };
    // For a window of 204 x 104 the form ends at 200 x 100, so x = 200 is the first column of the
    // band and 203 the last. Alpha 8 gives 255 - 192 * 8 / 256 = 249 and alpha 128 gives 255 - 96
    // = 159. On the diagonal the corner stays light for one step more than the straight bands,
    // which rounds it off.
    const struct {
        int x, y, alpha;
    } cases[] = {
        {203, 60, 8}, {202, 60, 58}, {201, 60, 108}, {200, 60, 128},  // the right band, outwards in
        {100, 103, 8}, {100, 102, 58}, {100, 101, 108}, {100, 100, 128},  // the bottom band
        {203, 103, 8}, {202, 102, 8}, {201, 101, 58}, {200, 100, 128},   // the corner's diagonal
    };
    for (const auto& k : cases)
        EXPECT_NEAR(Channel(shot.Canvas()->Pixels(k.x, k.y), 8), over(k.alpha), 2) << k.x << "," << k.y;
}

TEST_F(FormDecorator, ShadowAndBlendingLieOverTheScriptedDesktop) {
    // Colours hold red in the lowest byte and blue in the third, so Channel(c, 0) reads red and
    // Channel(c, 16) blue. A pure blue desktop shows up in one channel and leaves the other to the
    // form's own colours.
    desktop.colour = TColor(RGB(0, 0, 255));
    Decorate(40, 40, 304, 204, [](TTestDecorator* d) {
        d->SetPerformance(ksfpDoubleBuffer);
        d->Shadow()->SetEnabled(true);
        d->Shadow()->SetSize(4);
        d->Blending()->SetEnabled(true);
        d->Blending()->SetValue(128);
    });
    form_->Show();
    qtdrv::ProcessEvents();
    ASSERT_FALSE(deco->ScreenCopy()->Empty());
    // The copy covers the window with its shadow band, 300 + 4, since the band too is mixed with
    // what lies behind it.
    EXPECT_EQ(deco->CapturedRect().Width(), 304);
    TBitmap shot;
    qtdrv::GrabFrame(form_, shot);
    // The core of the right band, just right of the form: grey at alpha 128 over blue.
    const TColor core = shot.Canvas()->Pixels(300, 100);
    // Alpha 128 of 255 leaves 127 parts of the desktop: blue is (63 * 128 + 255 * 127) / 255 = 158
    // and red 63 * 128 / 255 = 31. The blending value does not weaken the shadow a second time.
    EXPECT_NEAR(Channel(core, 16), (0x3F * 128 + 255 * 127) / 255, 4);
    EXPECT_NEAR(Channel(core, 0), (0x3F * 128) / 255, 4);
    // The frame, half over the desktop: button face mixed with blue.
    const TColor face = ColorToRGB(clBtnFace);
    // Column 3 is the innermost of the left frame's 4 columns, clear of the raised edge further
    // out, so the plain button face is what gets mixed.
    const TColor left = shot.Canvas()->Pixels(3, 100);
    EXPECT_NEAR(Channel(left, 0), (Channel(face, 0) * 128) / 255, 5);
    EXPECT_NEAR(Channel(left, 16), (Channel(face, 16) * 128 + 255 * 127) / 255, 5);
}

TEST_F(FormDecorator, TheShowAnimationRunsOnTheScreenBeforeTheWindowShows) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        Decorate(40, 40, 300, 200, [&](TTestDecorator* d) {
            d->Animation()->Enabled = animated;
            d->Animation()->SetTime(50);
        });
        // No events are processed between this call and the checks, so the whole transition has to
        // run, and its last frame be taken off the screen, before Show returns.
        form_->Show();
        EXPECT_TRUE(form_->Visible());
        // The transition starts from the screen behind the window; without one nothing is
        // taken from the screen.
        EXPECT_EQ(deco->CapturedRect(), animated ? Bounds(40, 40, 300, 200) : TRect{});
        EXPECT_FALSE(ScreenOverlayShowing()) << "the last frame does not stay above the window";
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FormDecorator, AnUnreadableScreenTakesNoCopy) {
    desktop.readable = false;
    // The shadow is what makes the decorator want the screen behind the window. CapturedRect tells
    // which area was asked for, not whether reading it worked, so it must not be taken as proof of
    // a usable copy.
    Decorate(40, 40, 304, 204, [](TTestDecorator* d) { d->Shadow()->SetEnabled(true); });
    form_->Show();
    qtdrv::ProcessEvents();
    EXPECT_EQ(deco->CapturedRect().Width(), 304) << "still noted";
    EXPECT_EQ(deco->ScreenCopy()->Width(), 304) << "as it was made, never grabbed";
}

// ---- States -----------------------------------------------------------------------------------

TEST_F(FormDecorator, StatesAndRestore) {
    enum Act { Max, Min, Roll, Rest };
    const TRect start = Bounds(50, 60, 300, 200);
    struct Step {
        Act act;
        TZoWindowState state;
    };
    // The rules in the table: asking for the state a form is already in restores it, and restoring
    // goes back one state, not straight to normal. A form minimized or rolled up from maximized
    // therefore returns to maximized, and its bounds are then not the starting ones.
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool backToStart;
    } cases[] = {
        {"maximize, restore", {{Max, kwsMaximized}, {Rest, kwsNormal}}, true},
        {"maximize twice restores", {{Max, kwsMaximized}, {Max, kwsNormal}}, true},
        {"minimize a maximized form, restore", {{Max, kwsMaximized}, {Min, kwsMinimized}, {Rest, kwsMaximized}}, false},
        {"roll up, restore", {{Roll, kwsRollup}, {Rest, kwsNormal}}, true},
        {"roll up twice restores", {{Roll, kwsRollup}, {Roll, kwsNormal}}, true},
        {"minimize, restore", {{Min, kwsMinimized}, {Rest, kwsNormal}}, true},
        {"maximize, roll up, restore", {{Max, kwsMaximized}, {Roll, kwsRollup}, {Rest, kwsMaximized}}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Decorate(start.Left, start.Top, start.Width(), start.Height());
        for (const Step& s : k.steps) {
            switch (s.act) {
            case Max: deco->Maximize(); break;
            case Min: deco->Minimize(); break;
            case Roll: deco->Rollup(); break;
            case Rest: deco->Restore(); break;
            }
            EXPECT_EQ(deco->WindowState(), s.state);
            if (s.state == kwsMaximized) EXPECT_EQ(form_->BoundsRect(), deco->GetMaximizedRect());
            // A rolled-up form keeps the 23 pixels above the client and the 4 of the bottom frame,
            // 27 in all, whether it was normal or maximized before.
            if (s.state == kwsRollup) EXPECT_EQ(form_->Height(), 27);
            if (s.state == kwsMinimized) EXPECT_EQ(form_->BoundsRect(), deco->GetMinimizedRect());
        }
        if (k.backToStart) EXPECT_EQ(form_->BoundsRect(), start);
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FormDecorator, AShadowedFormKeepsItsWindowSizeThroughStatesAndMoves) {
    Decorate(50, 60, 306, 206, [](TTestDecorator* d) {
        d->Shadow()->SetEnabled(true);
        d->Shadow()->SetSize(6);
    });
    // The three states run one after the other on the same form, so an error would add up. If the
    // size were remembered without the band and set back as the window's size, each round would
    // take 6 pixels off.
    for (auto act : {&TZoCustomForm::Maximize, &TZoCustomForm::Minimize, &TZoCustomForm::Rollup}) {
        (deco->*act)();
        deco->Restore();
        EXPECT_EQ(form_->BoundsRect(), Bounds(50, 60, 306, 206));
        EXPECT_EQ(deco->Width(), 300);
    }
    deco->MoveWindowBy(10, 5);
    EXPECT_EQ(form_->BoundsRect(), Bounds(60, 65, 306, 206));
}

TEST_F(FormDecorator, TheMainFormMinimizesThroughThePlatform) {
    Decorate(50, 60, 300, 200);
    // The main form is kept and put back at the end, because the application must not go on
    // pointing at a form this test frees. The checks are EXPECT and not ASSERT, so that last line
    // is reached even when one of them fails.
    TCustomForm* main = Application->MainForm();
    Application->SetMainForm(form_);
    form_->Show();
    deco->Minimize();
    EXPECT_EQ(deco->WindowState(), kwsMinimized);
    // Two stages: Minimize marks the decorator as minimized at once and only posts the command.
    // When the command is handled, the minimized state passes to the platform's own WindowState,
    // the decorator's goes back to normal, and the bounds stay as they were.
    qtdrv::ProcessEvents();  // the posted SC_MINIMIZE
    EXPECT_EQ(deco->WindowState(), kwsNormal) << "the window system keeps the minimized state";
    EXPECT_EQ(form_->WindowState(), wsMinimized);
    EXPECT_EQ(form_->BoundsRect(), Bounds(50, 60, 300, 200));
    Application->SetMainForm(main);
}

TEST_F(FormDecorator, MaximizedRectIsTheWorkAreaWithTheSideFramesOutside) {
    Decorate(10, 10, 300, 200);
    TRect work = GetRectOfMonitorContainingWindow(form_->Handle(), true);
    // Grows the work area by the frame width of 4 on each side; a work area of {0, 0, 1000, 700}
    // gives {-4, -4, 1004, 704}. The frame then falls off the screen and the client reaches its
    // edge.
    InflateRect(work, 4, 4);
    EXPECT_EQ(deco->GetMaximizedRect(), work);
}

TEST_F(FormDecorator, RestoringARolledUpFormAsWideAsTheScreenMaximizesIt) {
    Decorate(10, 10, 300, 200);
    deco->Rollup();
    const TRect m = deco->GetMaximizedRect();
    // Only the place and the width are those of a maximized form; the height stays rolled up. The
    // state before the rollup was normal, so the outcome must come from comparing the present
    // width and not from the remembered state.
    form_->SetBounds(m.Left, m.Top, m.Width(), form_->Height());
    deco->Restore();
    EXPECT_EQ(deco->WindowState(), kwsMaximized);
}

TEST_F(FormDecorator, ARefusedActionChangesNothing) {
    Decorate(10, 10, 300, 200);
    // The handler is asked before anything happens. Clearing callDefault has to stop both the
    // change of state and the change of bounds, or the two would disagree afterwards.
    deco->OnMaximize = [](TObject*, bool& callDefault) { callDefault = false; };
    deco->Maximize();
    EXPECT_EQ(deco->WindowState(), kwsNormal);
    EXPECT_EQ(form_->BoundsRect(), Bounds(10, 10, 300, 200));
}

TEST_F(FormDecorator, AStreamedMaximizedFormShowsBelowTheScreenThenMaximizes) {
    // Built step by step instead of through Decorate, so that the state can be looked at between
    // the setter and Loaded. While csLoading is set the setter only remembers the wish, as the
    // form's bounds may not have been read yet.
    form_ = new TForm(nullptr);
    form_->SetBounds(20, 30, 300, 200);
    deco = new TTestDecorator(form_);
    deco->SetComponentState(TComponentState(csLoading));
    deco->SetWindowState(kwsMaximized);
    EXPECT_EQ(deco->WindowState(), kwsNormal) << "kept as the start state";
    deco->Loaded();
    // The form is visible but parked just under the lower screen edge, so it does not flash up at
    // its normal size before the posted maximize arrives.
    EXPECT_EQ(form_->Top(), Screen->Height());
    EXPECT_TRUE(form_->Visible());
    qtdrv::ProcessEvents();
    EXPECT_EQ(deco->WindowState(), kwsMaximized);
    EXPECT_EQ(form_->BoundsRect(), deco->GetMaximizedRect());
    // The bounds must be remembered from before the parking. If they were taken when the form was
    // maximized, restoring would put it back below the screen.
    deco->Restore();
    EXPECT_EQ(form_->BoundsRect(), Bounds(20, 30, 300, 200));
}

TEST_F(FormDecorator, CloseOnAModalFormOnlySetsTheModalResult) {
    Decorate(10, 10, 300, 200);
    bool closed = false;
    form_->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    // ShowModal does not return until a result is set, so Close has to be called from inside it,
    // and OnShow is the first chance. Setting the result ends the loop; closing the form from
    // Close as well would do it twice.
    form_->OnShow = [&](TObject*) {
        deco->Close();
        EXPECT_EQ(form_->ModalResult(), mrCancel);
    };
    EXPECT_EQ(form_->ShowModal(), mrCancel);
    EXPECT_TRUE(closed) << "the modal loop closes it itself";
}

// ---- System menu and tray -------------------------------------------------------------------

TEST_F(FormDecorator, TheBuiltInSystemMenuFollowsTheState) {
    Decorate(10, 10, 300, 200);
    // Builds the menu anew on each call, so what it returns belongs to the state at that moment.
    // Restore is offered only once there is something to restore, and Maximize drops out while the
    // form is maximized.
    auto captions = [&] {
        std::vector<std::string> out;
        for (const TZoSysMenuEntry& e : deco->CreateSysMenu()) out.push_back(e.Caption);
        return out;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"Mi&nimize", "Ma&ximize", "Ro&llup", "Minimize to &Tray", "-", "&Close"}));
    deco->Maximize();
    EXPECT_EQ(captions(), (std::vector<std::string>{"&Restore", "Mi&nimize", "Ro&llup", "Minimize to &Tray", "-", "&Close"}));
    EXPECT_EQ(deco->CreateSysMenu().back().ShortCut, "Alt+F4");
    EXPECT_EQ(deco->CreateSysMenu().front().ImageIndex, 3);
    // The caption, with its ampersand, is the key by which a command is found. Changing the
    // wording of an entry means changing it wherever commands are run by name as well.
    deco->DoSysMenu("&Restore");
    EXPECT_EQ(deco->WindowState(), kwsNormal);
    ASSERT_NE(FormGlyphs, nullptr);
    EXPECT_EQ(FormGlyphs->Count(), 6);
}

TEST_F(FormDecorator, ARightClickOnTheCaptionOpensTheSystemMenuThere) {
    Decorate(50, 40, 300, 200);
    form_->Perform(WM_NCRBUTTONDOWN, HTCAPTION, ScreenPoint(120, 10));
    form_->Perform(WM_NCRBUTTONUP, HTCAPTION, ScreenPoint(120, 10));
    ASSERT_EQ(gPopup.count, 1);
    const LPARAM p = ScreenPoint(120, 10);
    // The words are read back as signed, as on a desktop with a monitor left of or above the main
    // one the screen coordinates are negative.
    EXPECT_EQ(gPopup.at, TPoint(Smallint(LoWord(p)), Smallint(HiWord(p))));
    EXPECT_FALSE(gPopup.tray);
}

TEST_F(FormDecorator, TrayIconClicksAndTheTip) {
    Decorate(10, 10, 300, 200);
    form_->Show();
    // 62 ASCII bytes and a double-byte character: the tip keeps 62 bytes, not half of it.
    form_->SetText(std::string(62, 'a') + "\xB0\xA1");
    deco->MinToTray();
    EXPECT_EQ(deco->WindowState(), kwsTray);
    EXPECT_FALSE(form_->Visible());
    EXPECT_EQ(tray.calls, std::vector<std::string>{"add"});
    EXPECT_EQ(tray.tip, std::string(62, 'a'));
    EXPECT_TRUE(tray.iconShown) << "neither the form nor the program has an icon: the standard one";
    // A right click opens the system menu for the tray; a double click restores.
    SendMessage(deco->TrayWindow(), WM_TRAYNOTIFY, 0, WM_RBUTTONUP);
    EXPECT_EQ(gPopup.count, 1);
    EXPECT_TRUE(gPopup.tray);
    // The notification message carries the mouse message in lParam, so a click can be played
    // without a real taskbar. Coming back must take the icon away exactly once and leave the
    // bounds alone.
    SendMessage(deco->TrayWindow(), WM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(deco->WindowState(), kwsNormal);
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(tray.calls, (std::vector<std::string>{"add", "delete"}));
    EXPECT_EQ(form_->BoundsRect(), Bounds(10, 10, 300, 200));
}

TEST_F(FormDecorator, WithoutANotificationAreaMinToTrayMinimizes) {
    tray.available = false;
    Decorate(10, 10, 300, 200);
    form_->Show();
    deco->MinToTray();
    EXPECT_EQ(deco->WindowState(), kwsMinimized);
    // The scripted Add would have left its mark even when refusing, so the empty list shows that
    // the decorator asks whether there is a tray before it tries to use it.
    EXPECT_TRUE(tray.calls.empty());
}

TEST_F(FormDecorator, MenuLinksLetGoOfFreedMenus) {
    Decorate(10, 10, 300, 200);
    auto* menu = new TPopupMenu(nullptr);
    auto* stand = new TComponent(nullptr);  // stands in for a menu of the menus unit
    deco->SetSystemMenuLink(menu);
    deco->SetTrayMenuLink(menu);
    // The second argument is the component whose freeing is watched. The first is not really a
    // menu bar here, so the setter may store and compare it but must not call into it. Each freed
    // object is linked in two places, and both have to be cleared.
    deco->SetMenuBarLink(reinterpret_cast<TZoCustomMenuBar*>(stand), stand);
    deco->SetWindowMenuLink(reinterpret_cast<TZoCustomItem*>(stand), stand);
    delete menu;
    delete stand;
    EXPECT_EQ(deco->SystemMenuLink(), nullptr);
    EXPECT_EQ(deco->TrayMenuLink(), nullptr);
    EXPECT_EQ(deco->MenuBar(), nullptr);
    EXPECT_EQ(deco->WindowMenu(), nullptr);
}

// ---- Mouse ----------------------------------------------------------------------------------

TEST_F(FormDecorator, TheCaptionMovesTheFormAndSnapsToTheParentEdges) {
    Decorate(100, 100, 300, 200);
    const TRect parent = deco->GetParentRect();
    // Snapping takes hold below 20 pixels from an edge, on either side. For the right edge the
    // form's own width counts: a left edge at Right - 319 puts its right edge 19 short.
    const struct {
        const char* what;
        int left;  // where the drag puts the form's left edge
        int expected;
    } cases[] = {
        {"19 from the left snaps", parent.Left + 19, parent.Left},
        {"20 from the left stays", parent.Left + 20, parent.Left + 20},
        {"well inside", parent.Left + 200, parent.Left + 200},
        {"19 short of the right snaps", parent.Right - 300 - 19, parent.Right - 300},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each row starts from the same place, 100 pixels in from the left and top. That is too
        // far from the top edge to snap to it, so Top must come out unchanged.
        form_->SetBounds(parent.Left + 100, parent.Top + 100, 300, 200);
        deco->NCMouseDown(mbLeft, {ssLeft}, 150, 10);
        // Moves the pointer by the distance the form has to go. For the first row that is 150 + 19
        // - 100 = 69, so 81 to the left, and the edge would stand at Left + 19 before it snaps.
        deco->NCMouseMove({ssLeft}, 150 + k.left - (parent.Left + 100), 10);
        deco->NCMouseUp(mbLeft, {}, 150 + k.left - (parent.Left + 100), 10);
        EXPECT_EQ(form_->Left(), k.expected);
        EXPECT_EQ(form_->Top(), parent.Top + 100);
    }
}

TEST_F(FormDecorator, WithAShadowTheVisibleEdgeSnaps) {
    Decorate(100, 100, 304, 204, [](TTestDecorator* d) {
        d->Shadow()->SetEnabled(true);
        d->Shadow()->SetSize(4);
    });
    const TRect parent = deco->GetParentRect();
    // The window's right edge starts 6 short of the parent and the visible edge 10 short. Both are
    // near enough to snap, so only the result tells which one was used: the window must end 4
    // beyond the parent's edge.
    const TRect r = deco->ApplyGravitation(Bounds(parent.Right - 300 - 10, 300, 304, 204));
    EXPECT_EQ(r.Right - 4, parent.Right);
}

TEST_F(FormDecorator, SizingByTheBorders) {
    Decorate(100, 100, 300, 200);
    // Snapping is turned off so that the edges end exactly where the mouse takes them, however
    // near the screen's edge they come.
    deco->Gravitation()->SetEnabled(false);
    // The expected rectangles are left, top, right, bottom, and the side opposite the one dragged
    // must stand still. In the second row a drag of 250 would leave a width of 50; the minimum is
    // 150, so the left edge stops at 400 - 150 = 250 and the form is not pushed along.
    const struct {
        const char* what;
        int x, y, dx, dy;
        TRect bounds;
    } cases[] = {
        {"left", 1, 100, -30, 0, {70, 100, 400, 300}},
        {"left, never below the minimum", 1, 100, 250, 0, {250, 100, 400, 300}},
        {"right", 298, 100, 40, 0, {100, 100, 440, 300}},
        {"bottom right", 298, 198, 10, 20, {100, 100, 410, 320}},
        {"top", 150, 1, 0, -15, {100, 85, 400, 300}},
        {"top left", 1, 1, -10, -10, {90, 90, 400, 300}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        form_->SetBounds(100, 100, 300, 200);
        // The mouse moves on the screen in two steps; the decorator hears window points.
        const TPoint start{form_->Left() + k.x, form_->Top() + k.y};
        // Pulling the left or top edge moves the window's origin, so a point has to be converted
        // again after each step. In the first row both steps come out as x = -14: first 86 - 100,
        // then 71 - 85.
        auto at = [&](int dx, int dy) { return TPoint{start.X + dx - form_->Left(), start.Y + dy - form_->Top()}; };
        deco->NCMouseDown(mbLeft, {ssLeft}, k.x, k.y);
        TPoint p = at(k.dx / 2, k.dy / 2);
        deco->NCMouseMove({ssLeft}, p.X, p.Y);
        p = at(k.dx, k.dy);
        deco->NCMouseMove({ssLeft}, p.X, p.Y);
        p = at(k.dx, k.dy);
        deco->NCMouseUp(mbLeft, {}, p.X, p.Y);
        EXPECT_EQ(form_->BoundsRect(), k.bounds);
    }
}

TEST_F(FormDecorator, AnOutlineDragMovesOnlyAtTheRelease) {
    Decorate(100, 100, 300, 200);
    deco->Gravitation()->SetEnabled(false);
    deco->Dragging()->DragMode = kfdmBorder;
    form_->Show();
    deco->NCMouseDown(mbLeft, {ssLeft}, 150, 10);
    deco->NCMouseMove({ssLeft}, 180, 30);
    EXPECT_EQ(form_->Left(), 100) << "the form stays";
    EXPECT_TRUE(deco->OutlineDragging());
    // Painting is held back during the drag, since a repaint under the outline would spoil it: it
    // is removed by drawing it a second time over the same pixels.
    EXPECT_FALSE(deco->DrawingEnabled());
    EXPECT_EQ(deco->DragFrameRect(), Bounds(130, 120, 300, 200));
    EXPECT_TRUE(ScreenOverlayShowing()) << "the outline is on the screen";
    // The form has not moved, so the points still count from its old origin: 190 - 150 = 40 and 40
    // - 10 = 30, which puts the form at (140, 130) on release.
    deco->NCMouseMove({ssLeft}, 190, 40);
    deco->NCMouseUp(mbLeft, {}, 190, 40);
    EXPECT_EQ(form_->BoundsRect(), Bounds(140, 130, 300, 200));
    EXPECT_FALSE(deco->OutlineDragging());
    EXPECT_TRUE(deco->DrawingEnabled());
    EXPECT_FALSE(ScreenOverlayShowing()) << "drawn twice, the outline is gone";
}

TEST_F(FormDecorator, CaptionButtonsActOnlyWhenReleasedOnThem) {
    Decorate(100, 100, 300, 200);
    form_->Show();
    deco->NCMouseDown(mbLeft, {ssLeft}, 285, 12);
    EXPECT_EQ(deco->DownCode(), 11);
    deco->NCMouseUp(mbLeft, {}, 150, 12);
    EXPECT_TRUE(form_->Visible()) << "released off the button";
    deco->NCMouseDown(mbLeft, {ssLeft}, 265, 12);
    deco->NCMouseUp(mbLeft, {}, 265, 12);
    EXPECT_EQ(deco->WindowState(), kwsMaximized);
    // The window is much wider now, but x = 150 is still on the caption. Restoring brings the
    // width back to 300, so the close button is at x = 285 again for the last click.
    deco->NCMouseDown(mbLeft, {ssLeft, ssDouble}, 150, 10);
    deco->NCMouseUp(mbLeft, {ssLeft, ssDouble}, 150, 10);
    EXPECT_EQ(deco->WindowState(), kwsNormal) << "a double click on the caption restores";
    deco->NCMouseDown(mbLeft, {ssLeft}, 285, 12);
    deco->NCMouseUp(mbLeft, {}, 285, 12);
    // Closing only hides the form, which is why it can still be asked here.
    EXPECT_FALSE(form_->Visible());
}

TEST_F(FormDecorator, TheMouseOnTheFrameBandArrivesAsNonClientMessages) {
    Decorate(100, 100, 300, 200);
    deco->Gravitation()->SetEnabled(false);
    form_->Show();
    qtdrv::ProcessEvents();
    const TPoint before = form_->ClientOrigin();
    qtdrv::FrameMouse(form_, 0, 285, 12);
    EXPECT_EQ(deco->HoverCode(), 11) << "the close button is hot";
    // From here on a press at (150, 10) and a move to (170, 25) shift the form by (20, 15), from
    // (100, 100) to (120, 115).
    qtdrv::FrameMouse(form_, 1, 150, 10);
    // The press captured the mouse: the rest comes in client coordinates.
    qtdrv::FrameMouse(form_, 0, 170, 25);
    qtdrv::FrameMouse(form_, 2, 170, 25);
    EXPECT_EQ(form_->Left(), 120);
    EXPECT_EQ(form_->Top(), 115);
    // The client has to travel with the window; if it stayed behind, the frame would be drawn in
    // one place and the controls in another.
    EXPECT_EQ(form_->ClientOrigin().X - before.X, 20);
    // The release must give the capture back, or later mouse messages would go on coming to this
    // form.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FormDecorator, AFormFreedInItsOwnCloseGoesQuietly) {
    Decorate(100, 100, 300, 200);
    form_->Show();
    // The handler lives in the decorator it frees: nothing of it is touched after the delete.
    deco->OnClose = [this](TObject*, bool& callDefault) {
        // Set before the delete, while the decorator that asked is still alive. The answer tells
        // it not to go on with its own closing of a form that is already gone.
        callDefault = false;
        // The form is copied to a local and form_ cleared first. After the delete neither this
        // handler nor what it captured exists any more, and a form_ still set would be freed again
        // after the test.
        TForm* f = form_;
        form_ = nullptr;
        delete f;
    };
    // A second pointer is needed because form_ is cleared in the middle of the last message.
    TForm* form = form_;
    form->Perform(WM_NCLBUTTONDOWN, HTCLOSE, ScreenPoint(285, 12));
    form->Perform(WM_NCLBUTTONUP, HTCLOSE, ScreenPoint(285, 12));
    EXPECT_EQ(form_, nullptr);
}

// ---- MDI and hooks ----------------------------------------------------------------------------

TEST_F(FormDecorator, TheParentCaptionLosesOnlyWhatAMaximizedChildAdded) {
    TForm* frame = MdiFrame();
    // The text has brackets of its own, so the decorator cannot find the added part by looking for
    // a bracket. It has to remove exactly the " - [Scores]" it put there.
    frame->SetText("Grades [2010]");
    frame->Show();
    auto* child = new TForm(frame);
    child->SetFormStyle(fsMDIChild);
    child->SetText("Scores");
    auto* d = new TTestDecorator(child);
    d->Loaded();
    d->Maximize();
    EXPECT_EQ(frame->Caption(), "Grades [2010] - [Scores]");
    d->Restore();
    EXPECT_EQ(frame->Caption(), "Grades [2010]");
}

TEST_F(FormDecorator, WindowMenuEntriesLetGoOfFreedChildren) {
    TForm* frame = MdiFrame();
    frame->Show();
    auto* parentDeco = new TTestDecorator(frame);
    parentDeco->Loaded();
    parentDeco->SetWindowMenu(new TZoCustomItem(frame));
    std::vector<TTestDecorator*> childDecos;
    for (const char* caption : {"one", "two"}) {
        auto* child = new TForm(frame);
        child->SetFormStyle(fsMDIChild);
        child->SetText(caption);
        child->Show();
        childDecos.push_back(new TTestDecorator(child));
        childDecos.back()->Loaded();
    }
    parentDeco->UpdateWindowMenu();
    const auto& entries = parentDeco->WindowMenuEntries();
    // A separator and one entry for each child, the newest first. The count is an ASSERT because
    // the lines below index into the list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Caption, "-");
    EXPECT_EQ(entries[1].Caption, "two");
    EXPECT_EQ(entries[2].Caption, "one");
    // rfind with a start of 0 looks only at the beginning, so this tests for the prefix. What
    // follows the prefix has to tell the entries apart, as two items of the same name would clash.
    for (const auto& e : entries) EXPECT_EQ(e.Name.rfind("ksmdiwi_rty_", 0), 0u);
    EXPECT_NE(entries[1].Name, entries[2].Name);
    // Only the decorator goes, its form stays. The entry keeps its place with an empty Child, so
    // the positions of the others do not shift and a click by index still finds the right one.
    delete childDecos[1];  // the decorator of "two"
    EXPECT_EQ(parentDeco->WindowMenuEntries()[1].Child, nullptr);
    parentDeco->DoWindowItemClick(1);  // its entry: nothing to focus, nothing freed touched
    EXPECT_TRUE(parentDeco->WindowMenuEntries()[1].Checked);
}

// The MDI parent's client window: subclassed at loading, the form paints its background, its
// empty area lets the mouse through to the form, and its edge goes.
TEST_F(FormDecorator, TheMdiClientWindowIsSubclassedWhileTheDecoratorLives) {
    TForm* frame = MdiFrame();
    frame->SetColor(clRed);
    frame->Show();
    qtdrv::ProcessEvents();
    TWinControl* client = FindControl(frame->ClientHandle());
    ASSERT_NE(client, nullptr);
    // What the client's own procedure gets, and what reaches the form.
    std::vector<TMessage> previous, atForm;
    // The recorder goes in before the decorator exists, so the decorator's subclassing lies on top
    // of it. What arrives here is then exactly what the decorator passes on.
    TControl::TWndMethod own = client->WindowProc();
    client->SetWindowProc([&](TMessage& m) {
        previous.push_back(m);
        own(m);
    });
    auto* d = new TTestDecorator(frame);
    d->Loaded();
    EXPECT_EQ(client->WindowProcOwner(), d);
    // In front of the decorator's own hook on the form.
    TControl::TWndMethod formProc = frame->WindowProc();
    const void* hookTag = frame->WindowProcOwner();
    frame->SetWindowProc([&](TMessage& m) {
        atForm.push_back(m);
        formProc(m);
    }, frame);
    const HWND h = client->Handle();

    struct Case {
        UINT msg;
        WPARAM wParam;
        LRESULT result;
        bool passedOn, formErases;
    };
    TBitmap scratch(8, 8, pf32bit);
    const WPARAM dc = WPARAM(scratch.Canvas());
    // The hit test is passed on and its answer then replaced, so the mouse falls through to the
    // form. Erasing is not passed on but becomes a new message to the form with the same canvas
    // and lParam 0, where the test sent 7. A message the decorator does not know goes through
    // untouched.
    const Case cases[] = {
        {WM_NCHITTEST, 0, HTTRANSPARENT, true, false},
        {WM_ERASEBKGND, dc, 0, false, true},
        {WM_MDICLIENTFRAME, 0, 0, false, false},
        {WM_PAINT, 0, 0, false, false},
        {WM_USER + 9, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        // Both lists are emptied for each row, since a message left over from the row before would
        // count as passed on.
        previous.clear();
        atForm.clear();
        EXPECT_EQ(SendMessage(h, c.msg, c.wParam, 7), c.result) << c.msg;
        EXPECT_EQ(!previous.empty(), c.passedOn) << c.msg;
        bool erased = false;
        for (const TMessage& m : atForm)
            erased |= m.Msg == WM_ERASEBKGND && m.WParam == c.wParam && m.LParam == 0;
        EXPECT_EQ(erased, c.formErases) << c.msg;
    }
    EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE), 0) << "the edge went";
    EXPECT_EQ(scratch.Canvas()->Pixels(3, 3), clRed) << "the form painted the client";

    // Painted for real: the form's colour instead of the workspace's.
    TBitmap grabbed;
    qtdrv::Grab(client, grabbed);
    EXPECT_EQ(grabbed.Canvas()->Pixels(100, 100), clRed);
    // A click on the empty client reaches the form.
    atForm.clear();
    qtdrv::WindowClick(client, 100, 100);
    int downs = 0;
    for (const TMessage& m : atForm) downs += m.Msg == WM_LBUTTONDOWN;
    // Exactly one: the click must come through to the form, but not once from the client and once
    // more from the form.
    EXPECT_EQ(downs, 1);

    // With a maximized child the form paints nothing there.
    auto* child = new TForm(frame);
    child->SetFormStyle(fsMDIChild);
    child->Show();
    auto* childDeco = new TTestDecorator(child);
    childDeco->Loaded();
    childDeco->Maximize();
    // A maximized child covers the client, so painting the background there would be wasted and
    // could flicker. The message is still answered with 0, as the result does not show whether
    // anything was painted.
    atForm.clear();
    EXPECT_EQ(SendMessage(h, WM_ERASEBKGND, dc, 0), 0);
    for (const TMessage& m : atForm) EXPECT_NE(m.Msg, UINT(WM_ERASEBKGND));
    childDeco->Restore();

    // The form's procedure is put back together with its owner tag before the decorator goes, so
    // the decorator finds its own hook in place, and the recorder does not outlive the local list
    // it writes to.
    frame->SetWindowProc(formProc, hookTag);
    delete d;
    EXPECT_NE(client->WindowProcOwner(), d);
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, 0), HTCLIENT) << "the previous procedure answers again";
}

TEST_F(FormDecorator, AnMdiChildDrawsItsOwnFrameAroundItsClient) {
    TForm* frame = MdiFrame();
    frame->Show();
    auto* child = new TForm(frame);
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 220, 150);
    child->SetColor(clYellow);
    auto* d = new TTestDecorator(child);
    d->Loaded();
    child->Show();
    qtdrv::ProcessEvents();
    EXPECT_TRUE(child->OwnFrame());
    const TRect c = d->GetClientBounds();
    EXPECT_EQ(child->OwnClientRect(), c);
    TBitmap pic;
    qtdrv::GrabFrame(child, pic);
    EXPECT_EQ(pic.Width(), child->Width());
    // The caption between the icon and the buttons, the client inside, the same border on
    // both sides: the band is the decorator's and the client sits where it said.
    const TColor caption = pic.Canvas()->Pixels(child->Width() / 2, c.Top / 2);
    // Halfway along the gradient the colour has moved away from its start, so the tolerance is
    // wider than at the left edge. Either activation will do, as this test is about the geometry.
    EXPECT_TRUE(Near(caption, clActiveCaption, 40) || Near(caption, clInactiveCaption, 40));
    EXPECT_EQ(pic.Canvas()->Pixels(c.Left, c.Top), clYellow);
    EXPECT_NE(pic.Canvas()->Pixels(c.Left - 1, c.Top + 5), clYellow);
    // Right is the first column outside the client, so Right + 1 and Left - 2 both lie in the
    // second column out and should show the same part of the frame.
    EXPECT_EQ(pic.Canvas()->Pixels(c.Right + 1, c.Bottom - 5), pic.Canvas()->Pixels(c.Left - 2, c.Bottom - 5)) << "both side frames";
}

TEST_F(FormDecorator, AMaximizedMdiChildFillsTheClientWindowNotTheForm) {
    TForm* frame = MdiFrame();
    // The panel takes 40 pixels from the top of the frame's client area, so the MDI client window
    // is smaller than the form's client. Without it the two would be too alike to show which one
    // the child fills.
    auto* bar = new TPanel(frame);
    bar->SetParent(frame);
    bar->SetHeight(40);
    bar->SetAlign(alTop);
    frame->Show();
    qtdrv::ProcessEvents();
    auto* child = new TForm(frame);
    child->SetFormStyle(fsMDIChild);
    child->Show();
    auto* d = new TTestDecorator(child);
    d->Loaded();
    const TRect inner = FindControl(frame->ClientHandle())->ClientRect();
    EXPECT_LT(inner.Height(), frame->ClientHeight() - 40);
    // Unlike a top-level form, a maximized child gets no extra 4 pixels around: its rectangle is
    // the client window's own, counted from that window's corner.
    EXPECT_EQ(d->GetMaximizedRect(), inner);
    d->Maximize();
    EXPECT_EQ(child->BoundsRect(), inner);
}

TEST_F(FormDecorator, AChildDecoratedAfterItsWindowShowsIsListedByItsCaption) {
    TForm* frame = MdiFrame();
    auto* parentDeco = new TTestDecorator(frame);
    // The menu item is set before the frame is loaded and nothing here calls UpdateWindowMenu. The
    // list has to bring itself up to date when the child's decorator is loaded, with the separator
    // first and the active child checked.
    parentDeco->SetWindowMenu(new TZoCustomItem(frame));
    parentDeco->Loaded();
    frame->Show();
    auto* child = new TForm(frame);
    child->SetFormStyle(fsMDIChild);  // its window shows (and activates) now
    child->SetText("Class 1-2");
    (new TTestDecorator(child))->Loaded();
    const auto& entries = parentDeco->WindowMenuEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Caption, "Class 1-2");
    EXPECT_TRUE(entries[1].Checked);
}

TEST_F(FormDecorator, TheHookListHasAHiddenWindowOnceAHookExists) {
    TZoHook probe(nullptr);
    // Empties the list that earlier tests may have filled. The probe already exists at this point,
    // so a hook object by itself does not bring the hidden window back; loading a decorator does.
    FreeHookList();
    EXPECT_EQ(probe.GetHookHandle(), nullptr);
    Decorate(0, 0, 300, 200);
    EXPECT_NE(deco->GetHookHandle(), nullptr);
}

TEST_F(FormDecorator, ANewFormTextTakesTheSystemCaptionAwayUntilTheFrameIsRepainted) {
    Decorate(0, 0, 300, 200);
    form_->Show();
    const HWND h = form_->Handle();
    ASSERT_NE(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, 0);
    // While the style has WS_CAPTION, the platform's default handling of a new window text may
    // draw the system caption at once, over the decorator's. Taking the bit away for that moment
    // prevents it, and the posted repaint restores it.
    form_->SetCaption("Report cards");
    EXPECT_EQ(deco->Caption(), u"Report cards");
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, 0) << "until the posted repaint";
    qtdrv::ProcessEvents();
    EXPECT_NE(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_FALSE(qtdrv::WindowHasSystemTitleBar(form_)) << "the frame stays the decorator's";
    // The same text again changes nothing.
    form_->SetCaption("Report cards");
    // No events were processed since the second call, so a bit still in place shows that the equal
    // text was noticed before the style was touched.
    EXPECT_NE(GetWindowLong(h, GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(FormDecorator, BackFromTheTrayTheWholeApplicationsFormIsNormalNotAnIcon) {
    // Overrides the setting Decorate made just before, so here the whole application takes part in
    // the minimizing. On the way back three things have to agree: the decorator's state, the
    // form's platform state and the application's own minimized flag.
    Decorate(10, 10, 300, 200, [](TTestDecorator* d) { d->SetMinimizeApplication(true); });
    form_->Show();
    deco->MinToTray();
    ASSERT_EQ(deco->WindowState(), kwsTray);
    EXPECT_FALSE(form_->Visible());
    SendMessage(deco->TrayWindow(), WM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(deco->WindowState(), kwsNormal);
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(form_->WindowState(), wsNormal);
    EXPECT_FALSE(Application->Minimized());
}

}  // namespace
