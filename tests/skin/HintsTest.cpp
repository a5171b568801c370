// Hint components: measuring, painting by look, holding the window on the desktop, the one
// active component per main form, the application's handler and window class given back
// whatever order the components are freed in, and a hint shown through the application.
#include <unistd.h>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoHints.h"
#include "skin/ZoOptions.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"
#include "SkinFixture.h"

namespace {

// Fixture that restores the application-wide hint state each test changes. Its own OnShowHint
// handler stands for one the program had before hint components came: it counts its calls and
// leaves HintData alone, so a test can tell who answered.
class Hints : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        // Saved before a test can activate a component, since activation replaces the
        // application's hint window class.
        savedClass_ = Application->HintWindowClass;
        Application->OnShowHint = [this](AnsiString&, bool&, THintInfo&) { ++originalCalls_; };
    }
    void TearDown() override {
        // The handler captures this, so it must be gone before the fixture is. Window class,
        // forced look and monitor layout are global too and would otherwise carry over into later
        // tests.
        Application->OnShowHint = nullptr;
        Application->HintWindowClass = savedClass_;
        ForceUseThemes(-1);
        SetMonitorLayout({});
        SkinControlsTest::TearDown();
    }
    // Whether the application's hint window class is the library's.
    static bool OurClass() {
        // HintWindowClass is called as a factory, so the check builds a window without an owner
        // and looks at its dynamic type. With no owner to free it, the unique_ptr does.
        std::unique_ptr<THintWindow> w(Application->HintWindowClass(nullptr));
        return dynamic_cast<TZoHintWindow*>(w.get()) != nullptr;
    }
    // Runs the application's show-hint handler; returns the hint data it left.
    static void* AskShowHint() {
        // Text and flag are throwaway arguments the handler may change. HintData is what counts:
        // an active component puts its own pointer there, which lets tests see which component
        // answered.
        AnsiString s = "x";
        bool can = true;
        THintInfo info;
        if (Application->OnShowHint) Application->OnShowHint(s, can, info);
        return info.HintData;
    }
    THintWindowClass savedClass_;
    // Counts calls that reach the handler from SetUp. It stays 0 while a component answers in its
    // place.
    int originalCalls_ = 0;
};

TEST_F(Hints, AOneLineHintIsItsTextPlusSixAndTheShadow) {
    auto* hint = new TZoCustomHint(Form());
    TBitmap bmp(10, 10);
    // The expected size is measured with HintFont on the same canvas, so the test holds for
    // whatever font metrics the platform gives.
    bmp.Canvas()->SetFont(HintFont);
    const int w = TextWidth(bmp.Canvas(), u"Opens a file", 0), h = TextHeight(bmp.Canvas(), u"Opens a file");
    TRect r = hint->GetHintBounds(bmp.Canvas(), "Opens a file");
    EXPECT_EQ(r, (TRect{0, 0, w + 6, h + 6}));
    hint->Shadow()->SetEnabled(true);
    hint->Shadow()->SetSize(4);
    r = hint->GetHintBounds(bmp.Canvas(), "Opens a file");
    // The shadow's size is added once to each axis: 6 + 4 = 10, with the origin still at 0, 0.
    EXPECT_EQ(r, (TRect{0, 0, w + 10, h + 10}));
}

// One placement: the rectangle asked for, and the top left corner the window should end up with.
struct PlaceCase {
    TRect in;
    TPoint at;
};

TEST_F(Hints, TheWindowIsHeldOnTheDesktop) {
    TMonitorInfo m;
    // Monitor and work area are made equal, so the expected positions do not depend on which of
    // them limits the window.
    m.rcMonitor = m.rcWork = {0, 0, 800, 600};
    SetMonitorLayout({m});
    TZoHintWindow w(nullptr);
    // Each rectangle is 100 by 20 on an 800 by 600 desktop. The second reaches 850, 610, so it is
    // moved back to 800 - 100 = 700 and 600 - 20 = 580. A left edge of -40 becomes 0, and each
    // axis is corrected on its own.
    for (PlaceCase c : {PlaceCase{{10, 10, 110, 30}, {10, 10}}, PlaceCase{{750, 590, 850, 610}, {700, 580}},
                        PlaceCase{{-40, 100, 60, 120}, {0, 100}}, PlaceCase{{-40, 590, 60, 610}, {0, 580}}}) {
        w.ActivateHint(c.in, "tip");
        EXPECT_EQ(w.Left(), c.at.X);
        EXPECT_EQ(w.Top(), c.at.Y);
        EXPECT_EQ(w.Width(), 100) << "the size stays";
    }
    // HTTRANSPARENT lets mouse input through to the window beneath, so the hint does not get in
    // the way of the control it describes.
    EXPECT_EQ(w.Perform(WM_NCHITTEST, 0, 0), LRESULT(HTTRANSPARENT));
}

TEST_F(Hints, TheBorderFollowsTheLook) {
    auto* hint = new TZoCustomHint(Form());
    TBitmap bmp(80, 30, pf32bit);
    for (bool themes : {false, true}) {
        ForceUseThemes(themes);
        TRect r{0, 0, 80, 30};
        hint->PaintHint(bmp.Canvas(), r, "tip");
        // Opposite corners tell the looks apart: with themes the frame has one colour all round,
        // without them it is raised, light at the top left and dark at the bottom right.
        if (themes) {
            EXPECT_EQ(Rgb(bmp.Canvas()->Pixels(0, 0)), Rgb(clBtnShadow));
            EXPECT_EQ(Rgb(bmp.Canvas()->Pixels(79, 29)), Rgb(clBtnShadow));
        } else {
            EXPECT_EQ(Rgb(bmp.Canvas()->Pixels(0, 0)), Rgb(cl3DLight));
            EXPECT_EQ(Rgb(bmp.Canvas()->Pixels(79, 29)), Rgb(cl3DDkShadow));
        }
        // Pixel 2, 2 lies inside the border, and its background is the same in both looks.
        EXPECT_EQ(Rgb(bmp.Canvas()->Pixels(2, 2)), Rgb(clInfoBk));
    }
}

TEST_F(Hints, ActivatingASecondComponentOnTheMainFormDeactivatesTheFirst) {
    // The rule of one active component applies per main form, so the form owning both components
    // has to be the main form first.
    Application->SetMainForm(Form());
    auto* a = new TZoCustomHint(Form());
    auto* b = new TZoCustomHint(Form());
    a->SetActive(true);
    EXPECT_EQ(AskShowHint(), a);
    b->SetActive(true);
    EXPECT_FALSE(a->Active());
    EXPECT_TRUE(b->Active());
    // The handler must have changed over to b as well; the Active flags alone would not show that.
    EXPECT_EQ(AskShowHint(), b);
    EXPECT_TRUE(OurClass());
    // The fixture's TearDown does not reset the main form, so the test does.
    Application->SetMainForm(nullptr);
}

// Indexes into the components in the order they were made, so 2 is the newest of the three.
struct FreeOrder {
    const char* name;
    std::vector<int> order;
};

class HintFreeOrder : public Hints, public ::testing::WithParamInterface<FreeOrder> {};

TEST_P(HintFreeOrder, TheApplicationGetsItsOwnHandlerAndClassBack) {
    std::vector<TZoCustomHint*> hints;
    for (int i = 0; i < 3; ++i) {
        // Without an owner, only the test's own deletes free the components, in exactly the order
        // given.
        hints.push_back(new TZoCustomHint(nullptr));
        hints.back()->SetActive(true);
    }
    const std::vector<int>& order = GetParam().order;
    for (std::size_t k = 0; k < order.size(); ++k) {
        delete hints[std::size_t(order[k])];
        // Clearing the slot keeps a freed address from being found in the search below. A null
        // result would then match a cleared slot, which is why data is checked against null first.
        hints[std::size_t(order[k])] = nullptr;
        // After the last delete no component is left to answer; that state is checked once the
        // loop is done.
        if (k + 1 < order.size()) {
            // The newest living component serves; nothing freed is reached.
            void* data = AskShowHint();
            EXPECT_NE(data, nullptr);
            EXPECT_NE(std::find(hints.begin(), hints.end(), data), hints.end());
            EXPECT_TRUE(OurClass());
            EXPECT_EQ(originalCalls_, 0);
        }
    }
    // Null here means the fixture's handler answered, as it never fills HintData. This is its
    // first call, so the count goes from 0 to 1.
    EXPECT_EQ(AskShowHint(), nullptr);
    EXPECT_EQ(originalCalls_, 1) << "the handler from before is back";
    EXPECT_FALSE(OurClass());
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, HintFreeOrder,
                         ::testing::Values(FreeOrder{"NewestFirst", {2, 1, 0}}, FreeOrder{"OldestFirst", {0, 1, 2}},
                                           FreeOrder{"MiddleFirst", {1, 0, 2}}, FreeOrder{"Mixed", {0, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hints, AHandlerSetAfterwardsIsLeftAlone) {
    auto* h = new TZoCustomHint(nullptr);
    h->SetActive(true);
    int later = 0;
    // Assigned while h is active, so h's handler is no longer the one installed. Freeing h must
    // not put the earlier handler back over it.
    Application->OnShowHint = [&](AnsiString&, bool&, THintInfo&) { ++later; };
    delete h;
    AskShowHint();
    EXPECT_EQ(later, 1);
}

TEST_F(Hints, AHintShowsThroughTheApplication) {
    TForm* f = Form(300, 200, true);
    f->SetBounds(50, 50, 300, 200);
    auto* p = Child<TPanel>(f, 10, 10, 100, 50);
    p->SetHint("Opens a file");
    p->SetShowHint(true);
    auto* h = new TZoCustomHint(f);
    AnsiString seen;
    h->OnShowHint = [&](AnsiString& s, bool&, THintInfo& info) {
        // The text arrives by reference: seen keeps the panel's own hint, and the replacement is
        // what the window should show and be measured for.
        seen = s;
        s = "Opens the file";
        EXPECT_EQ(info.HintData, h);
    };
    h->SetActive(true);
    // A short pause keeps the wait below brief. The setting belongs to the application, so it is
    // set to 500 again at the end.
    Application->HintPause = 1;
    TMessage m;
    m.Msg = WM_MOUSEMOVE;
    m.LParam = MakeLParam(20, 20);
    Application->HintMouseMessage(p, m);
    // Waits up to 50 rounds of 5 ms, about a quarter of a second plus event handling, and stops as
    // soon as the window shows. It may also run out, so the window is asserted before use.
    for (int i = 0; i < 50 && !(Application->HintWindow() && Application->HintWindow()->Visible()); ++i)
    {
        usleep(5000);
        qtdrv::ProcessEvents();
    }
    ASSERT_NE(Application->HintWindow(), nullptr);
    auto* w = dynamic_cast<TZoHintWindow*>(Application->HintWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seen, "Opens a file");
    EXPECT_EQ(w->Text(), "Opens the file");
    EXPECT_EQ(w->HintComponent(), h);
    TRect bounds = h->GetHintBounds(w->Canvas(), "Opens the file");
    EXPECT_EQ(w->Width(), bounds.Width());
    // The window still names h as its component, so the hint is cancelled before h is freed.
    Application->CancelHint();
    Application->HintPause = 500;
    delete h;
}

}  // namespace

// The hint window's decorator: fixed and borderless; its client is the hint component's
// painting of the window's text, and nothing without a component.
TEST_F(Hints, TheHintWindowsDecoratorPaintsThroughTheComponent) {
    auto* hint = new TZoCustomHint(Form());
    TZoHintWindow window(nullptr);
    TZoHintForm* deco = window.Form();
    ASSERT_NE(deco, nullptr);
    EXPECT_EQ(deco->ClassName(), "TZoHintForm");
    EXPECT_EQ(deco->GetMinTrackSize(), TPoint(5, 5));
    EXPECT_EQ(deco->BorderStyle(), kbsNone);
    EXPECT_FALSE(deco->Dragging()->Sizeable);
    EXPECT_FALSE(deco->Dragging()->Moveable);
    EXPECT_EQ(deco->Performance(), ksfpDoubleBuffer);
    TBitmap bmp(80, 30, pf32bit);
    auto paint = [&] {
        // Filling with lime first makes an untouched client visible: lime left at 2, 2 means
        // PaintClient drew nothing there.
        bmp.Canvas()->Brush()->SetColor(clLime);
        bmp.Canvas()->FillRect({0, 0, 80, 30});
        deco->PaintClient(bmp.Canvas());
    };
    window.SetBounds(0, 0, 80, 30);
    paint();
    EXPECT_EQ(bmp.Canvas()->Pixels(2, 2), clLime);  // no hint component yet
    EXPECT_EQ(deco->Owner(), &window);
    EXPECT_EQ(deco->GetWinControl(), nullptr);  // hooked only when a hint shows with a component
    // Set before the hint shows, so the checks afterwards can tell that these options reached the
    // decorator.
    hint->Shadow()->SetEnabled(true);
    hint->Shadow()->SetSize(3);
    hint->Blending()->SetEnabled(true);
    window.ActivateHintData(TRect{0, 0, 80, 30}, "tip", hint);
    paint();
    EXPECT_EQ(Rgb(bmp.Canvas()->Pixels(2, 2)), Rgb(clInfoBk));
    // The showing hooked the decorator to the window with the component's options; the
    // window still answers its hit tests itself.
    EXPECT_EQ(deco->GetWinControl(), &window);
    // The list may be null while nothing is hooked, so it is asserted before it is searched.
    ASSERT_NE(HookListIfAny(), nullptr);
    TControlHook* record = HookListIfAny()->FindControlHook(&window);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->HookCount(), 1);
    EXPECT_TRUE(deco->Shadow()->Enabled());
    EXPECT_EQ(deco->Shadow()->Size(), 3);
    EXPECT_TRUE(deco->Blending()->Enabled());
    EXPECT_EQ(window.Perform(WM_NCHITTEST, 0, MakeLParam(5, 5)), LRESULT(HTTRANSPARENT));
    window.Hide();
}

// The messages that put a hint away, at the edges of their ranges, and their neighbours.
TEST_F(Hints, IsHintMsgTakesInputAndActivationMessages) {
    TZoHintWindow w(nullptr);
    // Values sit on both sides of an edge: 0x00FF is out and WM_KEYDOWN, 0x0100, is in; 0x0108 is
    // in and 0x0109 is out. WM_MOUSEMOVE is left out although the button messages after it count.
    const struct {
        UINT message;
        bool hint;
    } cases[] = {
        {0x00FF, false}, {WM_KEYDOWN, true}, {WM_CHAR, true}, {0x0108, true}, {0x0109, false},
        {0xB000, true}, {0xB001, true}, {0xB002, false}, {0xB015, false}, {0xB016, true}, {0xB017, true},
        {0xB018, false}, {0x0110, false}, {WM_COMMAND, true}, {WM_SYSCOMMAND, false},
        {WM_MOUSEMOVE, false}, {WM_LBUTTONDOWN, true}, {WM_RBUTTONUP, true}, {WM_MOUSEWHEEL, true},
        {0x020B, false}, {WM_NCMOUSEMOVE, true}, {WM_NCLBUTTONDOWN, false}, {WM_PAINT, false}, {WM_TIMER, false},
    };
    for (const auto& c : cases) {
        TMsg msg;
        msg.message = c.message;
        EXPECT_EQ(w.IsHintMsg(msg), c.hint) << std::hex << c.message;
    }
}
