// The skinned form: hit tests by element kind, the window's shape with the shadow through its
// cut corners, client bounds, fixed-size skins, the tool-window element, linked controls,
// the mouse routed to elements, hover by the timer, painting, the skin changing under an
// open form and its menus, and the engine going away.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/WindowFrame.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinForms.h"
#include "skin/ZoSampleSkin.h"
#include "skin/ZoSkinMenus.h"
#include "skin/ZoUtils.h"
#include "tests/skin/FormSkin.h"
#include "tests/skin/SkinFixture.h"

namespace {

std::vector<std::string> gEvents;

// An element that logs the mouse it gets.
class TLogObject : public TZoSkinObject {
public:
    using TZoSkinObject::TZoSkinObject;
    AnsiString ClassName() const override { return "TLogObject"; }
    static const TZoSkinObjectClassInfo* ClassInfo() {
        static const TZoSkinObjectClassInfo info{"TLogObject",
                                                 [](TComponent* o) -> TZoSkinObject* { return new TLogObject(o); }};
        return &info;
    }
    TZoSkinObjectClass Class() const override { return ClassInfo(); }
    void Log(const std::string& what) { gEvents.push_back(Name() + " " + what); }
    void MouseHover() override { Log("hover"); }
    void MouseLeave() override { Log("leave"); }
    void MouseDown(TMouseButton, int x, int y) override { Log("down " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseMove(TShiftState, int x, int y) override { Log("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseUp(TMouseButton, int, int) override { Log("up"); }
    void MouseDouble(TMouseButton, int, int) override { Log("double"); }
};

// Records, at the engine's "before" broadcast, what the form and its menu still hold.
class TBeforeWatch : public TWinControl {
public:
    using TWinControl::TWinControl;
    TZoSkinForm* Deco = nullptr;
    TZoSkinItem* Item = nullptr;
    int Seen = 0;
    bool HeldSomething = false;

protected:
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_BEFORECHANGE) {
            ++Seen;
            HeldSomething = Deco->FormObject() || Item->BarItemObject() || Item->PopupItemObject();
        }
        TWinControl::WndProc(m);
    }
};

class SkinForm : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        ZoSkinSourceStartUp();
        if (!GetSkinObjectClass("TLogObject")) RegisterSkinObject(TLogObject::ClassInfo());
        gEvents.clear();
        engine = new TZoSkinEngine(nullptr);
        list_ = std::make_unique<TZoSkinList>(nullptr);
        engine->SetSkinList(list_.get());
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        delete engine;
        list_.reset();
        // Other tests walk every registered class.
        std::erase(RegObjects(), TLogObject::ClassInfo());
        SkinControlsTest::TearDown();
    }
    void Load(const formskin::TOptions& o = {}, const std::function<void(TZoSkinSource*)>& extra = {}) {
        TZoSkinStream* s = list_->Skins()->Add();
        formskin::Build(s->Source(), o);
        if (extra) extra(s->Source());
        engine->SetSkinIndex(list_->Skins()->Count() - 1);
    }
    TZoSkinForm* Decorate(int w = 200, int h = 150, const std::function<void(TZoSkinForm*)>& prepare = {}) {
        form_ = new TForm(nullptr);
        form_->SetBounds(20, 30, w, h);
        deco = new TZoSkinForm(form_);
        deco->SetMinimizeApplication(false);
        deco->SetSkinEngine(engine);
        if (prepare) prepare(deco);
        deco->Loaded();
        return deco;
    }
    TPoint Screen(int x, int y) { return WindowToScreen(form_, x, y); }
    LPARAM ScreenPoint(int x, int y) {
        const TPoint p = Screen(x, y);
        return MakeLParam(p.X, p.Y);
    }

    TZoSkinEngine* engine = nullptr;
    TZoSkinForm* deco = nullptr;
    TForm* form_ = nullptr;
    std::unique_ptr<TZoSkinList> list_;
};

// Two logging elements in the caption, left of the title.
void AddLogElements(TZoSkinSource* src) {
    TZoSkinObject* caption = src->GetObjectByName("Form")->FindObjectByName("Caption");
    for (const char* name : {"P1", "P2"}) formskin::Make<TLogObject>(caption, name, skSysButton, saLeft, {0, 0, 30, 0});
    src->GetObjectByName("Form")->SetBoundsRect({0, 0, 201, 150});
    src->GetObjectByName("Form")->SetBoundsRect({0, 0, 200, 150});
}

}  // namespace

TEST_F(SkinForm, HitTestsFollowTheElementKinds) {
    Load();
    Decorate();
    ASSERT_TRUE(deco->UseSkin());
    const struct {
        int x, y, code;
        LRESULT hit;
    } cases[] = {
        {100, 10, 1, HTCAPTION},  {188, 12, 18, HTBORDER}, {172, 12, 18, HTBORDER}, {100, 1, 3, HTTOP},
        {1, 70, 2, HTLEFT},       {198, 70, 4, HTRIGHT},   {100, 148, 5, HTBOTTOM},  {5, 5, 7, HTTOPLEFT},
        {196, 146, 10, HTBOTTOMRIGHT}, {100, 80, 0, HTCLIENT},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(deco->GetHitTest(k.x, k.y), k.code) << k.x << "," << k.y;
        EXPECT_EQ(form_->Perform(WM_NCHITTEST, 0, ScreenPoint(k.x, k.y)), k.hit) << k.x << "," << k.y;
    }
    for (TZoBorderIcon i : {kbiClose, kbiMinimize, kbiMaximize, kbiSystemMenu})
        EXPECT_TRUE(IsRectEmpty(deco->GetCaptionButtonRect(i))) << "the skin's buttons stand in";
}

TEST_F(SkinForm, TheElementTreeShapesTheWindowAndTheShadowShowsThroughItsCuts) {
    Load();
    for (int shadow : {0, 6}) {
        SCOPED_TRACE(shadow);
        delete form_;
        Decorate(200 + shadow, 150 + shadow, [&](TZoSkinForm* d) {
            d->Shadow()->SetEnabled(shadow > 0);
            d->Shadow()->SetSize(shadow);
        });
        // The skin's frame is one pixel lower than the plain one: the client keeps its size.
        const int w = deco->Width(), h = deco->Height();
        EXPECT_EQ(w, 200);
        EXPECT_EQ(h, 151);
        EXPECT_EQ(deco->GetClientBounds(), (TRect{4, 24, w - 4, h - 4}));
        EXPECT_EQ(form_->ClientWidth(), 192);
        EXPECT_EQ(form_->ClientHeight(), h - 28);
        std::unique_ptr<TRgn> rgn(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(form_->Handle(), rgn.get()), RGN_ERROR);
        EXPECT_FALSE(PtInRegion(rgn.get(), 0, 0)) << "the cut top-left corner";
        EXPECT_TRUE(PtInRegion(rgn.get(), 3, 3));
        EXPECT_TRUE(PtInRegion(rgn.get(), 100, 80));
        EXPECT_TRUE(PtInRegion(rgn.get(), w - 3, h - 3));
        // The bottom-right cut shows the shadow when there is one.
        EXPECT_EQ(PtInRegion(rgn.get(), w - 1, h - 1), shadow > 0);
        EXPECT_EQ(PtInRegion(rgn.get(), w + 3, h + 3), shadow > 0);
    }
}

TEST_F(SkinForm, ASkinWithoutClientFixesTheFormsSizeUnlessItHasNone) {
    const struct {
        TRect element;
        int width, height;
    } cases[] = {{{0, 0, 120, 80}, 120, 80}, {{0, 0, 0, 80}, 300, 200}, {{0, 0, 120, 0}, 300, 200}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.element.Width() * 1000 + k.element.Height());
        formskin::TOptions o;
        o.client = false;
        o.fixed = k.element;
        Load(o);
        delete form_;
        Decorate(300, 200);
        EXPECT_EQ(form_->Width(), k.width);
        EXPECT_EQ(form_->Height(), k.height);
        EXPECT_EQ(deco->GetClientBounds(), (TRect{0, 0, k.width, k.height}));
    }
}

TEST_F(SkinForm, AToolWindowTakesTheToolWindowElementWhenTheSkinHasOne) {
    for (bool has : {true, false}) {
        SCOPED_TRACE(has);
        formskin::TOptions o;
        o.toolWindow = has;
        Load(o);
        delete form_;
        Decorate(200, 150, [](TZoSkinForm* d) { d->SetBorderStyle(kbsToolWindow); });
        ASSERT_TRUE(deco->FormObject());
        EXPECT_EQ(deco->FormObject()->Name(), has ? "ToolWindow" : "Form");
        EXPECT_EQ(deco->GetClientBounds().Top, has ? 18 : 24);
    }
    // A name the skin lacks falls back to the form element.
    delete form_;
    Decorate(200, 150, [](TZoSkinForm* d) {
        d->SetSkinObject("Nothing");
        d->SetSkinEngine(d->SkinEngine());
    });
    EXPECT_EQ(deco->FormObject()->Name(), "Form");
}

TEST_F(SkinForm, LinkedControlsLieOverTheirElements) {
    Load({}, [](TZoSkinSource* src) {
        TZoSkinObject* client = src->GetObjectByName("Form")->FindObjectByName("Client");
        auto* in = formskin::Make<TZoLinkSkinObject>(client, "InClient", skNone, saNone, {14, 34, 64, 54});
        in->LinkControl = "Edit1";
        auto* out = formskin::Make<TZoLinkSkinObject>(client, "Outside", skNone, saNone, {300, 34, 340, 54});
        out->LinkControl = "Edit2";
    });
    form_ = new TForm(nullptr);
    form_->SetBounds(20, 30, 200, 150);
    auto* edit1 = new TWinControl(form_);
    edit1->SetName("Edit1");
    edit1->SetParent(form_);
    auto* edit2 = new TWinControl(form_);
    edit2->SetName("edit2");
    edit2->SetParent(form_);
    edit2->SetBounds(5, 5, 30, 30);
    deco = new TZoSkinForm(form_);
    deco->SetMinimizeApplication(false);
    deco->SetSkinEngine(engine);
    deco->Loaded();
    deco->UpdateLinkedObject();
    EXPECT_EQ(edit1->BoundsRect(), (TRect{10, 10, 60, 30}));
    EXPECT_EQ(edit2->BoundsRect(), (TRect{0, 0, 0, 0})) << "outside its owner element: hidden away";
}

TEST_F(SkinForm, TheMouseReachesTheElementUnderIt) {
    Load({}, AddLogElements);
    Decorate();
    // P1 spans x 4..34 and P2 34..64 of the caption band (y 4..24).
    deco->NCMouseMove({}, 40, 10);
    deco->NCMouseDown(mbLeft, {ssLeft}, 10, 10);
    deco->NCMouseMove({ssLeft}, 40, 10);  // held: P2 hears nothing
    deco->NCMouseMove({ssLeft}, 12, 11);
    deco->NCMouseUp(mbLeft, {}, 40, 10);  // released elsewhere: no "up"
    EXPECT_EQ(deco->PressedObject(), nullptr);
    deco->NCMouseDown(mbLeft, {ssLeft, ssDouble}, 10, 10);
    deco->NCMouseUp(mbLeft, {}, 10, 10);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"P2 move 6,6", "P1 down 6,6", "P1 move 8,7", "P1 double", "P1 up"}));
}

TEST_F(SkinForm, TheTimerTellsElementsWhenThePointerEntersAndLeaves) {
    Load({}, AddLogElements);
    Decorate();
    form_->Show();
    form_->Perform(WM_NCACTIVATE, 1, 0);
    ASSERT_TRUE(deco->CaptionActive());
    auto at = [&](int x, int y) {
        const TPoint p = Screen(x, y);
        SetCursorPos(p.X, p.Y);
        deco->DoTimer(nullptr);
    };
    at(10, 10);
    at(12, 12);  // the same element: nothing new
    at(40, 10);
    at(500, 500);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"P1 hover", "P1 leave", "P2 hover", "P2 leave"}));
    // With a button held on P1, P2 becomes the hover element without being told.
    gEvents.clear();
    deco->NCMouseDown(mbLeft, {ssLeft}, 10, 10);
    at(40, 10);
    at(10, 10);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"P1 down 6,6", "P2 leave", "P1 hover"}));
    EXPECT_EQ(deco->HoverObject()->Name(), "P1");
    // An inactive caption tracks nothing.
    form_->Perform(WM_NCACTIVATE, 0, 0);
    gEvents.clear();
    at(40, 10);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(deco->HoverTimer()->Interval(), 100u);
}

TEST_F(SkinForm, TheFrameAndClientPaintFromTheElements) {
    Load();
    Decorate();
    TBitmap pic(200, 150, pf32bit);
    pic.Canvas()->Brush()->SetColor(clBlack);
    pic.Canvas()->FillRect({0, 0, 200, 150});
    ASSERT_EQ(form_->Perform(CM_PAINTTOBITMAP, 0, LPARAM(pic.Canvas())), 1);
    auto at = [&](int x, int y) { return Rgb(pic.Canvas()->Pixels(x, y)); };
    EXPECT_EQ(at(100, 1), Rgb(formskin::kEdge));
    EXPECT_EQ(at(100, 6), Rgb(formskin::kCaption));
    EXPECT_EQ(at(100, 80), Rgb(formskin::kClient));
    EXPECT_EQ(at(0, 0), 0u) << "the cut corner is not drawn";
    EXPECT_EQ(form_->Color(), formskin::kClient) << "the form takes the element's colour";
}

TEST_F(SkinForm, TheMaximizedRectangleIsTheWorkAreaItself) {
    Load();
    Decorate();
    const TRect work = GetRectOfMonitorContainingWindow(form_->Handle(), true);
    EXPECT_EQ(deco->GetMaximizedRect(), work);
    EXPECT_EQ(deco->GetMaxTrackSize(), (TPoint{work.Width(), work.Height()}));
    TSizeConstraints c;
    c.MaxWidth = 500;
    deco->SetConstraints(&c);
    EXPECT_EQ(deco->GetMaxTrackSize().X, 500);
}

TEST_F(SkinForm, ASkinChangeRebindsTheFormAndItsMenus) {
    formskin::TOptions first;
    first.menuBar = first.popupMenu = true;
    Load(first);
    Decorate();
    auto* bar = new TZoCustomMenuBar(form_);
    bar->SetParent(form_);
    auto* item = new TZoSkinItem(form_);
    item->SetCaption(u"File");
    bar->Items()->Add(item);
    bar->Loaded();
    deco->SetMenuBar(bar);
    item->SetSkinEngine(engine);
    auto* watch = new TBeforeWatch(form_);
    watch->SetParent(form_);
    watch->Deco = deco;
    watch->Item = item;
    TZoSkinObject* oldCopy = deco->FormObject();
    ASSERT_TRUE(oldCopy && item->BarItemObject());

    formskin::TOptions second = first;
    second.captionHeight = 30;
    Load(second);
    EXPECT_EQ(watch->Seen, 1);
    EXPECT_FALSE(watch->HeldSomething) << "everything dropped before the old skin goes";
    ASSERT_TRUE(deco->UseSkin());
    EXPECT_EQ(deco->GetClientBounds().Top, 34);
    EXPECT_EQ(item->BarItemObject(), engine->Source()->GetObjectByName("MenuBar")->FindObjectByName("Item"));
    // The system menu's items are skinned and bound to the new skin.
    std::unique_ptr<TZoCustomItem> sys(deco->CreateMenuItem(nullptr));
    auto* skinned = dynamic_cast<TZoSkinItem*>(sys.get());
    ASSERT_TRUE(skinned);
    EXPECT_EQ(skinned->PopupItemObject(), engine->Source()->GetObjectByName("PopupMenu")->FindObjectByName("Item"));

    // The engine goes: the plain frame again, and nothing is freed twice later.
    delete engine;
    engine = nullptr;
    EXPECT_EQ(deco->SkinEngine(), nullptr);
    EXPECT_FALSE(deco->UseSkin());
    EXPECT_EQ(deco->FormObject(), nullptr);
    EXPECT_EQ(item->BarItemObject(), nullptr);
    EXPECT_EQ(deco->GetClientBounds(), (TRect{4, 23, 196, deco->Height() - 4}));
    EXPECT_EQ(form_->OwnClientRect(), deco->GetClientBounds()) << "the plain frame computed again";
    EXPECT_EQ(deco->GetHitTest(100, 10), 1);
    EXPECT_FALSE(IsRectEmpty(deco->GetCaptionButtonRect(kbiClose)));
}

TEST_F(SkinForm, AnEmptySkinFallsBackToThePlainFrame) {
    Load();
    Decorate();
    ASSERT_TRUE(deco->UseSkin());
    engine->SetSkinFile("missing.kskn");  // leaves the engine without elements
    EXPECT_FALSE(deco->UseSkin());
    EXPECT_EQ(deco->FormObject(), nullptr);
    EXPECT_EQ(deco->GetClientBounds(), (TRect{4, 23, 196, deco->Height() - 4}));
    EXPECT_EQ(form_->Color(), clBtnFace);
}

namespace {

// The pixels of a rectangle of a picture that are not of the given colour.
int PixelsOtherThan(TBitmap& pic, const TRect& r, TColor colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) n += Rgb(pic.Canvas()->Pixels(x, y)) != Rgb(colour);
    return n;
}

class SkinFormTitle : public SkinForm, public ::testing::WithParamInterface<TZoFormPerformance> {};

}  // namespace

TEST_P(SkinFormTitle, TheCaptionTextIsDrawnWhateverTheBuffer) {
    Load({}, [](TZoSkinSource* src) {
        src->GetObjectByName("Form")->FindObjectByName("Title")->Font()->SetColor(clWhite);
    });
    Decorate(300, 150, [](TZoSkinForm* d) { d->SetPerformance(GetParam()); });
    form_->SetCaption("WWWWWWWWWW");
    form_->Show();
    qtdrv::ProcessEvents();
    deco->UpdateNonClientArea();
    // The title lies between the left edge and the caption buttons (x 4 to 248, y 4 to 24).
    const TRect title{4, 4, 240, 24};
    TBitmap shown;
    qtdrv::GrabFrame(form_, shown);
    EXPECT_GT(PixelsOtherThan(shown, title, formskin::kCaption), 40) << "on the window";
    TBitmap pic(300, 150, pf32bit);
    ASSERT_EQ(form_->Perform(CM_PAINTTOBITMAP, 0, LPARAM(pic.Canvas())), 1);
    EXPECT_GT(PixelsOtherThan(pic, title, formskin::kCaption), 40) << "painted into a bitmap";
}

INSTANTIATE_TEST_SUITE_P(Performance, SkinFormTitle,
                         ::testing::Values(ksfpNoBuffer, ksfpSharedBuffer, ksfpPersistentBuffer, ksfpDoubleBuffer));

// The caption buttons follow the window state: each shown button takes its place from the
// right, where it is drawn and where a click finds it.
TEST_F(SkinForm, AMaximizedFormIsRestoredFromItsCaption) {
    Load();
    Decorate(300, 150);
    form_->Show();
    qtdrv::ProcessEvents();
    TZoSkinObject* tree = deco->FormObject();
    auto element = [&](const char* name) { return tree->FindObjectByName(name); };
    // The right edge is 4 pixels wide; the buttons are 16 wide, close first.
    auto slot = [&](int n) {
        const int right = deco->Width() - 4 - 16 * n;
        return TRect{right - 16, 4, right, 24};
    };
    auto click = [&](const TRect& r) {
        const LPARAM at = ScreenPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        ASSERT_EQ(form_->Perform(WM_NCHITTEST, 0, at), HTBORDER);
        form_->Perform(WM_NCLBUTTONDOWN, HTBORDER, at);
        form_->Perform(WM_NCLBUTTONUP, HTBORDER, at);
        qtdrv::ProcessEvents();
    };
    auto button = [&](const TRect& r) {
        TBitmap shown;
        qtdrv::GrabFrame(form_, shown);
        // The button's bitmap is one colour; the caption band another.
        return Rgb(shown.Canvas()->Pixels((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)) == 0x802020;
    };
    const struct {
        TZoWindowState state;
        const char* shown;
        const char* hidden;
    } steps[] = {{kwsNormal, "Max", "Restore"}, {kwsMaximized, "Restore", "Max"}, {kwsNormal, "Max", "Restore"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.state);
        if (&s != steps) click(slot(1));  // maximize, then restore
        ASSERT_EQ(deco->WindowState(), s.state);
        EXPECT_TRUE(element(s.shown)->Visible);
        EXPECT_FALSE(element(s.hidden)->Visible);
        EXPECT_EQ(element(s.shown)->GetBoundsRect(), slot(1)) << "beside the close button";
        EXPECT_EQ(element("Close")->GetBoundsRect(), slot(0));
        EXPECT_TRUE(button(slot(1)));
        EXPECT_FALSE(button(slot(2))) << "no button and no gap left of it";
        EXPECT_EQ(deco->GetHitTest(slot(2).Left + 8, 12), 1) << "the caption goes on there";
    }
}

// The sample skin's caption buttons stand side by side from the close button leftwards,
// whatever the window state hides, and fill their slots: nothing of the window's shape is cut
// out round them.
TEST_F(SkinForm, TheSampleSkinsCaptionButtonsLeaveNoHolesNorGaps) {
    BuildSampleSkin(list_->Skins()->Add()->Source());
    engine->SetSkinIndex(list_->Skins()->Count() - 1);
    Decorate(400, 300);
    form_->Show();
    qtdrv::ProcessEvents();
    TZoSkinObject* caption = deco->FormObject()->FindObjectByName("Caption");
    ASSERT_TRUE(caption);
    for (bool maximized : {false, true}) {
        SCOPED_TRACE(maximized);
        if (maximized) deco->Maximize();
        qtdrv::ProcessEvents();
        std::vector<TRect> shown;
        for (int i = 0; i < caption->GetCount(); ++i)
            if (TZoSkinObject* b = caption->GetObject(i); b->Kind == skSysButton && b->Visible)
                shown.push_back(b->GetBoundsRect());
        ASSERT_EQ(shown.size(), 4u) << "close, maximize or restore, minimize, roll";
        int right = caption->GetBoundsRect().Right;
        for (const TRect& r : shown) {
            EXPECT_EQ(r.Right, right) << "each beside the one before";
            right = r.Left;
        }
        TBitmap grabbed;
        qtdrv::GrabFrame(form_, grabbed);
        const TRect band = caption->GetBoundsRect();
        int black = 0;
        for (int y = band.Top; y < band.Bottom; ++y)
            for (int x = band.Right - 100; x < band.Right; ++x) black += Rgb(grabbed.Canvas()->Pixels(x, y)) == 0;
        EXPECT_EQ(black, 0);
    }
}

// The sample skin's corners size both ways, as a form's own frame does: on each edge the 20
// pixels next to a corner are that corner, the rest the edge, and the frame keeps its whole
// strips in the window's shape. The bottom-right corner dragged 100 pixels up and left makes
// the form 100 pixels narrower and lower (it sized the height only).
TEST_F(SkinForm, TheSampleSkinsCornersSizeBothWays) {
    BuildSampleSkin(list_->Skins()->Add()->Source());
    engine->SetSkinIndex(list_->Skins()->Count() - 1);
    const int w = 440, h = 320;
    Decorate(w, h, [](TZoSkinForm* d) { d->Gravitation()->SetEnabled(false); });
    form_->SetBounds(200, 150, w, h);
    form_->Show();
    qtdrv::ProcessEvents();
    ASSERT_TRUE(deco->UseSkin());
    const struct {
        int x, y;    // the corner's pixel
        int sx, sy;  // inwards
        int code;
    } corners[] = {{0, 0, 1, 1, 7}, {w - 1, 0, -1, 1, 8}, {0, h - 1, 1, -1, 9}, {w - 1, h - 1, -1, -1, 10}};
    int right = 0, asked = 0;
    std::string wrong;
    for (const auto& c : corners)
        for (int d : {0, 6, 12, 18})
            // Along the edge across the form and along the side edge, a pixel into the frame.
            for (TPoint p : {TPoint{c.x + c.sx * d, c.y + c.sy}, TPoint{c.x + c.sx, c.y + c.sy * d}}) {
                ++asked;
                const int code = deco->GetHitTest(p.X, p.Y);
                if (code == c.code) ++right;
                else wrong += " (" + std::to_string(p.X) + "," + std::to_string(p.Y) + "): " + std::to_string(code);
            }
    EXPECT_EQ(right, asked) << wrong;
    const struct {
        int x, y, code;
    } edges[] = {{30, 1, 3}, {w - 31, 1, 3}, {1, 30, 2}, {1, h - 31, 2}, {w - 2, 30, 4}, {w - 2, h - 31, 4},
                 {30, h - 2, 5}, {w - 31, h - 2, 5}};
    for (const auto& e : edges) EXPECT_EQ(deco->GetHitTest(e.x, e.y), e.code) << e.x << "," << e.y;
    HRGN shape = deco->GetRegion();
    ASSERT_TRUE(shape);
    for (TPoint p : {TPoint{w / 2, 1}, TPoint{1, h / 2}, TPoint{w - 2, h / 2}, TPoint{w / 2, h - 2}, TPoint{10, h - 2}})
        EXPECT_TRUE(PtInRegion(shape, p.X, p.Y)) << p.X << "," << p.Y << " is in the window's shape";
    DeleteObject(shape);

    const TPoint press = Screen(w - 2, h - 2);
    deco->NCMouseDown(mbLeft, {ssLeft}, w - 2, h - 2);
    const TPoint to = deco->NormalizePoint({press.X - 100, press.Y - 100});
    deco->NCMouseMove({ssLeft}, to.X, to.Y);
    deco->NCMouseUp(mbLeft, {}, to.X, to.Y);
    EXPECT_EQ(form_->BoundsRect(), (TRect{200, 150, 200 + w - 100, 150 + h - 100}));
}

// The sample skin's roll button rolls its left panel to 8 pixels and back: the client area
// follows the panel each way, so the form's own client control fills the strip it freed.
// With a shadow too, whose band widens the window but not the form.
class SkinFormRoll : public SkinForm, public ::testing::WithParamInterface<int> {};

TEST_P(SkinFormRoll, RollingTheSkinsPanelMovesTheClientArea) {
    BuildSampleSkin(list_->Skins()->Add()->Source());
    engine->SetSkinIndex(list_->Skins()->Count() - 1);
    Decorate(400, 300, [](TZoSkinForm* d) {
        d->Shadow()->SetEnabled(GetParam() > 0);
        d->Shadow()->SetSize(GetParam());
    });
    auto* body = new TPanel(form_);
    body->SetParent(form_);
    body->SetAlign(alClient);
    body->SetBevelOuter(bvNone);
    body->SetColor(clRed);
    form_->Show();
    qtdrv::ProcessEvents();
    TZoSkinObject* tree = deco->FormObject();
    TZoSkinObject* panel = tree->FindObjectByName("Panel");
    TZoSkinObject* roll = tree->FindObjectByName("Roll");
    ASSERT_TRUE(panel && roll);
    const int edge = panel->Left();
    const struct {
        int panelWidth;
    } steps[] = {{8}, {80}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.panelWidth);
        const TRect r = roll->GetBoundsRect();
        const LPARAM at = ScreenPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        form_->Perform(WM_NCLBUTTONDOWN, HTBORDER, at);
        form_->Perform(WM_NCLBUTTONUP, HTBORDER, at);
        qtdrv::ProcessEvents();
        ASSERT_EQ(panel->Width(), s.panelWidth);
        EXPECT_EQ(form_->OwnClientRect().Left, edge + s.panelWidth);
        EXPECT_EQ(body->Width(), deco->Width() - 8 - s.panelWidth);
        TBitmap shown;
        qtdrv::GrabFrame(form_, shown);
        const int y = 150;
        EXPECT_EQ(Rgb(shown.Canvas()->Pixels(edge + s.panelWidth - 1, y)), Rgb(ColorToRGB(TColor(0x00E0D0C0))))
            << "the panel's last column";
        EXPECT_EQ(Rgb(shown.Canvas()->Pixels(edge + s.panelWidth, y)), Rgb(ColorToRGB(clRed)))
            << "the client starts right of it";
        EXPECT_EQ(Rgb(shown.Canvas()->Pixels(edge + 8 + 40, y)),
                  Rgb(ColorToRGB(s.panelWidth == 8 ? clRed : TColor(0x00E0D0C0))))
            << "the strip the roll freed";
    }
}

INSTANTIATE_TEST_SUITE_P(Shadow, SkinFormRoll, ::testing::Values(0, 6));

// ---- Moving and sizing by the frame -------------------------------------------------------------

// The window system moves a window later than it is asked to: a pointer motion may come
// measured against where the window stood one or two moves before. The pointer's screen
// point is what counts, so the window ends where the pointer ends.
TEST_F(SkinForm, AMoveOrSizeEndsWhereThePointerEndsWhileTheWindowLagsBehind) {
    Load();
    const struct {
        const char* what;
        int x, y;    // pressed here in the window
        int dx, dy;  // each step of the pointer
        int steps;
        TRect moved;  // what the bounds gain
    } cases[] = {
        {"caption, 60 quick steps", 100, 12, 5, 3, 60, {300, 180, 300, 180}},
        {"left edge out", 1, 100, -20, 0, 2, {-40, 0, 0, 0}},
        {"left edge in", 1, 100, 20, 0, 2, {40, 0, 0, 0}},
        {"top edge out", 150, 1, 0, -15, 2, {0, -30, 0, 0}},
        {"top edge in", 150, 1, 0, 15, 2, {0, 30, 0, 0}},
        {"top-left corner", 3, 3, -10, -10, 3, {-30, -30, 0, 0}},
    };
    // How many moves behind the window is when each motion is measured (the last one of
    // every case lags).
    const int lags[] = {1, 0, 1, 2};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        delete form_;
        Decorate(300, 200, [](TZoSkinForm* d) { d->Gravitation()->SetEnabled(false); });
        form_->SetBounds(200, 150, 300, 200);
        form_->Show();
        qtdrv::ProcessEvents();
        const TRect before = form_->BoundsRect();
        std::vector<TPoint> stood{WindowToScreen(form_, 0, 0)};
        const TPoint press = Screen(k.x, k.y);
        qtdrv::FrameMouse(form_, 1, k.x, k.y);
        TPoint p = press;
        for (int i = 1; i <= k.steps + 1; ++i) {
            // The last event releases the button where the last step left the pointer.
            if (i <= k.steps) p = {press.X + i * k.dx, press.Y + i * k.dy};
            const int lag = std::min<int>(lags[i % 4], int(stood.size()) - 1);
            const TPoint was = stood[stood.size() - 1 - lag];
            qtdrv::FrameMouseLagging(form_, i <= k.steps ? 0 : 2, p.X, p.Y, was.X, was.Y);
            stood.push_back(WindowToScreen(form_, 0, 0));
        }
        EXPECT_EQ(form_->BoundsRect(), (TRect{before.Left + k.moved.Left, before.Top + k.moved.Top,
                                              before.Right + k.moved.Right, before.Bottom + k.moved.Bottom}));
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// An edge dragged past the least or the most size stops where the limit holds it, and the
// opposite edge does not move: whether the limits were set on the form after the decorator
// came, or lowered by the form's OnConstrainedResize. Back inside the limits the edge is
// under the pointer again.
TEST_F(SkinForm, AnEdgeStopsAtTheSizeLimitsAndTheOppositeEdgeStays) {
    Load();
    enum TLimitBy { byConstraints, byHandler };
    const struct {
        const char* what;
        TLimitBy by;
        int minW, minH, maxW, maxH;
        int x, y;                          // pressed here in the window
        std::vector<TPoint> path;          // where the pointer goes from there
        TRect expected;                    // the form at (300, 200), 300 x 200 before
    } cases[] = {
        {"left past the most", byConstraints, 0, 0, 360, 0, 1, 100, {{-100, 0}, {-297, 0}}, {240, 200, 600, 400}},
        {"left past the least", byConstraints, 250, 0, 0, 0, 1, 100, {{100, 0}, {200, 0}}, {350, 200, 600, 400}},
        {"top past the most", byConstraints, 0, 0, 0, 260, 150, 1, {{0, -100}, {0, -307}}, {300, 140, 600, 400}},
        {"top past the least", byConstraints, 0, 120, 0, 0, 150, 1, {{0, 100}, {0, 150}}, {300, 280, 600, 400}},
        {"top-left corner past the most", byConstraints, 0, 0, 340, 230, 3, 3, {{-200, -200}}, {260, 170, 600, 400}},
        {"left past a most the handler lowered", byHandler, 0, 0, 330, 0, 1, 100, {{-150, 0}}, {270, 200, 600, 400}},
        {"top past a most the handler lowered", byHandler, 0, 0, 0, 210, 150, 1, {{0, -150}}, {300, 190, 600, 400}},
        {"right past the most and back", byConstraints, 0, 0, 360, 0, 298, 100, {{200, 0}, {40, 0}}, {300, 200, 640, 400}},
        {"bottom past the most and back", byConstraints, 0, 0, 0, 260, 150, 198, {{0, 200}, {0, 20}}, {300, 200, 600, 420}},
        {"left past the most and back", byConstraints, 0, 0, 360, 0, 1, 100, {{-200, 0}, {-30, 0}}, {270, 200, 600, 400}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        delete form_;
        Decorate(300, 200, [](TZoSkinForm* d) { d->Gravitation()->SetEnabled(false); });
        form_->SetBounds(300, 200, 300, 200);
        form_->Show();
        qtdrv::ProcessEvents();
        if (k.by == byConstraints) {
            TSizeConstraints* c = form_->Constraints();
            c->MinWidth = k.minW, c->MinHeight = k.minH, c->MaxWidth = k.maxW, c->MaxHeight = k.maxH;
        } else {
            form_->OnConstrainedResize = [&k](TObject*, int& minW, int& minH, int& maxW, int& maxH) {
                minW = k.minW, minH = k.minH, maxW = k.maxW, maxH = k.maxH;
            };
        }
        ASSERT_EQ(form_->BoundsRect(), (TRect{300, 200, 600, 400}));
        const TPoint press = Screen(k.x, k.y);
        auto at = [&](TPoint d) { return deco->NormalizePoint({press.X + d.X, press.Y + d.Y}); };
        deco->NCMouseDown(mbLeft, {ssLeft}, k.x, k.y);
        TPoint p{k.x, k.y};
        for (const TPoint& d : k.path) {
            p = at(d);
            deco->NCMouseMove({ssLeft}, p.X, p.Y);
        }
        p = at(k.path.back());
        deco->NCMouseUp(mbLeft, {}, p.X, p.Y);
        EXPECT_EQ(form_->BoundsRect(), k.expected);
        if (k.maxW) EXPECT_EQ(deco->GetMaxTrackSize().X, k.maxW) << "the track size counts the limit";
    }
}

// The skin's minimize button, clicked once on the program's main window: the window system
// minimizes the window, the form hears OnMinimize once and OnMaximize not at all, and the
// decorator keeps the state the window comes back in.
TEST_F(SkinForm, OneClickOnTheMinimizeButtonMinimizesOnce) {
    Load({}, [](TZoSkinSource* src) {
        TZoSkinObject* caption = src->GetObjectByName("Form")->FindObjectByName("Caption");
        auto* min = formskin::Make<TZoSysButtonSkinObject>(caption, "Min", skSysButton, saRight, {0, 0, 16, 0});
        min->Action = sbaMinimize;
        min->Bitmap->Name = "button";
        min->Bitmap->Rect = {0, 0, 16, 16};
        src->GetObjectByName("Form")->SetBoundsRect({0, 0, 201, 150});
        src->GetObjectByName("Form")->SetBoundsRect({0, 0, 200, 150});
    });
    TCustomForm* main = Application->MainForm();
    auto putBack = ScopeExit([main] { Application->SetMainForm(main); });
    for (TZoWindowState from : {kwsNormal, kwsMaximized}) {
        SCOPED_TRACE(from);
        delete form_;
        Decorate(300, 200);
        Application->SetMainForm(form_);
        form_->Show();
        qtdrv::ProcessEvents();
        if (from == kwsMaximized) deco->Maximize();
        qtdrv::ProcessEvents();
        int minimized = 0, maximized = 0;
        deco->OnMinimize = [&](TObject*, bool&) { ++minimized; };
        deco->OnMaximize = [&](TObject*, bool&) { ++maximized; };
        TZoSkinObject* button = deco->FormObject()->FindObjectByName("Min");
        ASSERT_TRUE(button && button->Visible);
        const TRect r = button->GetBoundsRect();
        const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        ASSERT_EQ(deco->GetHitTest(x, y), 18);
        qtdrv::FrameMouse(form_, 1, x, y);
        qtdrv::FrameMouse(form_, 2, x, y);
        qtdrv::ProcessEvents();
        EXPECT_EQ(minimized, 1);
        EXPECT_EQ(maximized, 0);
        EXPECT_EQ(form_->WindowState(), wsMinimized);
        EXPECT_EQ(deco->WindowState(), from) << "the state the window comes back in";
        Application->SetMainForm(main);
    }
}

// The sample skin's frame picture is see-through at its corners, inside the window's shape:
// the window shows the form's colour there, never the desktop behind it nor what a buffer held.
TEST_F(SkinForm, TheCornersOfTheShapeShowTheFormNotTheDesktop) {
    TScriptedDesktop desktop;
    desktop.colour = TColor(0x0000FF00);
    IScreenReader* oldReader = SetScreenReader(&desktop);
    auto putBack = ScopeExit([oldReader] { SetScreenReader(oldReader); });
    BuildSampleSkin(list_->Skins()->Add()->Source());
    engine->SetSkinIndex(list_->Skins()->Count() - 1);
    for (TZoFormPerformance performance : {ksfpNoBuffer, ksfpSharedBuffer, ksfpPersistentBuffer, ksfpDoubleBuffer})
        for (int shadow : {0, 6}) {
            SCOPED_TRACE(int(performance) * 100 + shadow);
            delete form_;
            Decorate(400, 300, [&](TZoSkinForm* d) {
                d->SetPerformance(performance);
                d->Shadow()->SetEnabled(shadow > 0);
                d->Shadow()->SetSize(shadow);
            });
            form_->Show();
            qtdrv::ProcessEvents();
            deco->UpdateNonClientArea();
            TBitmap shown;
            qtdrv::GrabFrame(form_, shown);
            std::unique_ptr<TRgn> rgn(CreateRectRgn(0, 0, 0, 0));
            ASSERT_NE(GetWindowRgn(form_->Handle(), rgn.get()), RGN_ERROR);
            const int w = deco->Width(), h = deco->Height();
            for (TPoint p : {TPoint{w - 1, 0}, TPoint{0, 0}, TPoint{0, h - 1}}) {
                SCOPED_TRACE(p.X * 1000 + p.Y);
                ASSERT_TRUE(PtInRegion(rgn.get(), p.X, p.Y)) << "the window's shape holds the corner";
                EXPECT_EQ(Rgb(shown.Canvas()->Pixels(p.X, p.Y)), Rgb(form_->Color()));
            }
        }
}

namespace {

// The window of a skinned form as drawn: its size, and whether the frame's edge shows at the
// middle of the right and bottom edges and the client inside (no band left undrawn).
struct TDrawnFrame {
    int width = 0, height = 0;
    bool rightEdge = false, bottomEdge = false, client = false;
};

TDrawnFrame DrawnFrame(TForm* form) {
    TBitmap shown;
    qtdrv::GrabFrame(form, shown);
    TDrawnFrame d;
    d.width = shown.Width();
    d.height = shown.Height();
    auto at = [&](int x, int y) { return Rgb(shown.Canvas()->Pixels(x, y)); };
    d.rightEdge = at(d.width - 2, d.height / 2) == Rgb(formskin::kEdge);
    d.bottomEdge = at(d.width / 2, d.height - 2) == Rgb(formskin::kEdge);
    d.client = at(d.width - 12, d.height - 12) == Rgb(formskin::kClient);
    return d;
}

}  // namespace

// The window manager maximizes the window from its window menu, or sizes it, past the size
// limits or within them: the form takes the size it may have, draws its whole frame there,
// and hears the maximize as from its own button; restored by the window manager it goes back
// to where it was.
TEST_F(SkinForm, TheWindowManagersMaximizeAndSizeAreTheFormsOwn) {
    struct Case {
        const char* what;
        bool maximize;   // else sized to 700 x 500 (the screen is larger)
        int maxW, maxH;  // limits (0 none)
        bool handler;    // the limits come from OnConstrainedResize
    } cases[] = {
        {"maximized", true, 0, 0, false},
        {"maximized past the limits", true, 500, 350, false},
        {"sized within the limits", false, 0, 0, false},
        {"sized past the limits", false, 500, 350, false},
        {"sized past the handler's limits", false, 520, 360, true},
    };
    Load();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        delete form_;
        Decorate(300, 200);
        if (k.handler) {
            form_->OnConstrainedResize = [k](TObject*, int&, int&, int& maxW, int& maxH) {
                maxW = k.maxW;
                maxH = k.maxH;
            };
        } else {
            form_->Constraints()->MaxWidth = k.maxW;
            form_->Constraints()->MaxHeight = k.maxH;
        }
        int maximized = 0, minimized = 0;
        deco->OnMaximize = [&](TObject*, bool&) { ++maximized; };
        deco->OnMinimize = [&](TObject*, bool&) { ++minimized; };
        form_->Show();
        qtdrv::ProcessEvents();
        const TRect before = form_->BoundsRect();
        const TRect work = deco->GetMaximizedRect();
        ASSERT_TRUE(work.Width() > 700 && work.Height() > 500) << "a screen larger than the window sized";
        TSize want{700, 500};
        if (k.maximize) want = {work.Width(), work.Height()};
        if (k.maxW) want = {std::min(want.cx, k.maxW), std::min(want.cy, k.maxH)};
        if (k.maximize) qtdrv::WindowSystemState(form_, wsMaximized);
        else qtdrv::WindowSystemResize(form_, 700, 500);
        qtdrv::ProcessEvents();

        EXPECT_EQ(form_->Width(), want.cx);
        EXPECT_EQ(form_->Height(), want.cy);
        EXPECT_EQ(deco->Width(), want.cx);
        EXPECT_EQ(deco->Height(), want.cy);
        const TDrawnFrame d = DrawnFrame(form_);
        EXPECT_EQ(d.width, want.cx);
        EXPECT_EQ(d.height, want.cy);
        EXPECT_TRUE(d.rightEdge) << "the right edge of the frame is drawn";
        EXPECT_TRUE(d.bottomEdge) << "the bottom edge of the frame is drawn";
        EXPECT_TRUE(d.client) << "the client reaches the frame";
        EXPECT_EQ(form_->ClientWidth(), want.cx - 8);
        EXPECT_EQ(deco->WindowState(), k.maximize ? kwsMaximized : kwsNormal);
        EXPECT_EQ(maximized, k.maximize ? 1 : 0);
        EXPECT_EQ(minimized, 0);
        if (!k.maximize) continue;

        qtdrv::WindowSystemState(form_, wsNormal);
        qtdrv::ProcessEvents();
        EXPECT_EQ(deco->WindowState(), kwsNormal);
        EXPECT_EQ(form_->BoundsRect(), before) << "back where it was";
        EXPECT_EQ(DrawnFrame(form_).width, before.Width());
        EXPECT_EQ(maximized, 1) << "a restore is no maximize";
    }
}

// Minimized from the window manager's menu, the form hears OnMinimize once, as from its own
// button, and keeps the state the window comes back in.
TEST_F(SkinForm, TheWindowManagersMinimizeIsHeardOnce) {
    TCustomForm* main = Application->MainForm();
    auto putBack = ScopeExit([main] { Application->SetMainForm(main); });
    Load();
    for (bool fromMaximized : {false, true}) {
        SCOPED_TRACE(fromMaximized);
        delete form_;
        Decorate(300, 200);
        Application->SetMainForm(form_);
        form_->Show();
        qtdrv::ProcessEvents();
        if (fromMaximized) qtdrv::WindowSystemState(form_, wsMaximized);
        qtdrv::ProcessEvents();
        int minimized = 0, maximized = 0;
        deco->OnMinimize = [&](TObject*, bool&) { ++minimized; };
        deco->OnMaximize = [&](TObject*, bool&) { ++maximized; };
        qtdrv::WindowSystemState(form_, wsMinimized);
        qtdrv::ProcessEvents();
        EXPECT_EQ(minimized, 1);
        EXPECT_EQ(maximized, 0);
        EXPECT_EQ(form_->WindowState(), wsMinimized);
        EXPECT_EQ(deco->WindowState(), fromMaximized ? kwsMaximized : kwsNormal) << "the state it comes back in";
        Application->SetMainForm(main);
    }
}

// A double click on the caption of a maximized form restores it without a maximize event,
// whoever maximized it; on a normal form it maximizes, with one.
TEST_F(SkinForm, ADoubleClickThatRestoresIsNoMaximize) {
    Load();
    enum How { Normal, OwnButton, WindowManager };
    for (How how : {Normal, OwnButton, WindowManager}) {
        SCOPED_TRACE(int(how));
        delete form_;
        Decorate(300, 200);
        form_->Show();
        qtdrv::ProcessEvents();
        const TRect before = form_->BoundsRect();
        if (how == OwnButton) deco->Maximize();
        if (how == WindowManager) qtdrv::WindowSystemState(form_, wsMaximized);
        qtdrv::ProcessEvents();
        ASSERT_EQ(deco->WindowState(), how == Normal ? kwsNormal : kwsMaximized);
        int maximized = 0;
        deco->OnMaximize = [&](TObject*, bool&) { ++maximized; };
        const TPoint caption{60, 12};
        ASSERT_EQ(deco->GetHitTest(caption.X, caption.Y), 1);
        for (int kind : {1, 2, 3, 2}) qtdrv::FrameMouse(form_, kind, caption.X, caption.Y);
        qtdrv::ProcessEvents();
        if (how == Normal) {
            EXPECT_EQ(deco->WindowState(), kwsMaximized);
            EXPECT_EQ(maximized, 1);
            continue;
        }
        EXPECT_EQ(deco->WindowState(), kwsNormal);
        EXPECT_EQ(maximized, 0);
        EXPECT_EQ(form_->WindowState(), wsNormal) << "the window manager lets go of it too";
        EXPECT_EQ(form_->BoundsRect(), before);
        EXPECT_EQ(DrawnFrame(form_).width, before.Width());
    }
}
