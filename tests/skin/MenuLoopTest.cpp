// The menu loop driven by posted keys and mouse messages on a form with a menu bar: opening,
// selecting, Esc closing one level, moving along the bar, outside clicks passing through,
// items freed while the loop runs; keyboard selection and scrolled lists; the placing of
// drop-downs on a scripted two-monitor layout.
#include <map>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/MessageQueue.h"
#include "platform/controls/SystemInfo.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuPaint.h"
#include "SkinFixture.h"

namespace {

class MenuLoop : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        form_ = new TForm(nullptr);
        form_->SetBounds(100, 100, 400, 300);
        bar_ = new TZoCustomMenuBar(form_);
        bar_->SetParent(form_);
        bar_->SetAlign(alTop);
        file_ = Add(bar_->Items(), u"&File");
        for (const char16_t* c : {u"&New", u"&Open", u"&Print", u"-"}) Add(file_, c);
        file_->Items(2)->SetEnabled(false);
        recent_ = Add(file_, u"&Recent");
        Add(recent_, u"A");
        Add(recent_, u"B");
        edit_ = Add(bar_->Items(), u"&Edit");
        Add(edit_, u"Cu&t");
        Add(edit_, u"&Copy");
        help_ = Add(bar_->Items(), u"&Help");
        Add(help_, u"&About");
        bar_->Loaded();
        probe_ = new TProbe(form_);
        probe_->SetParent(form_);
        probe_->SetBounds(10, 200, 50, 50);
        form_->Show();
        qtdrv::ProcessEvents();
        watchdog_ = new TTimer(nullptr);
        watchdog_->SetInterval(4000);
        watchdog_->SetOnTimer([this](TObject*) {
            fired_ = true;
            if (form_) PostMessage(form_->Handle(), WM_QUIT, 0, 0);
        });
    }
    void TearDown() override {
        delete watchdog_;
        SetMonitorLayout({});
        SkinControlsTest::TearDown();
    }
    TZoCustomItem* Add(TZoCustomItem* parent, const char16_t* caption) {
        auto* i = new TZoCustomItem(form_);
        i->SetCaption(caption);
        i->OnClick = [this, caption](TObject*) { clicked_ += (clicked_.empty() ? u"" : u",") + std::u16string(caption); };
        i->OnBeforeDropDown = [this, caption](TObject*) {
            dropped_ += (dropped_.empty() ? u"" : u",") + std::u16string(caption);
            auto it = onDrop_.find(caption);
            if (it != onDrop_.end()) it->second();
        };
        parent->Add(i);
        return i;
    }
    void Key(Word vk, TControl* to = nullptr) {
        PostMessage(static_cast<TWinControl*>(to ? to : bar_)->Handle(), WM_KEYDOWN, vk, 0);
    }
    void Mouse(UINT msg, int x, int y) { PostMessage(bar_->Handle(), msg, 0, MakeLParam(x, y)); }
    void Run() {
        bar_->EnterLoop();
        qtdrv::ProcessEvents();
        EXPECT_FALSE(fired_) << "the loop did not end by itself";
        EXPECT_EQ(QueuedMessageCount(), 0);
    }

    TZoCustomMenuBar* bar_ = nullptr;
    TZoCustomItem *file_ = nullptr, *edit_ = nullptr, *help_ = nullptr, *recent_ = nullptr;
    TProbe* probe_ = nullptr;
    TTimer* watchdog_ = nullptr;
    bool fired_ = false;
    std::u16string clicked_, dropped_;
    std::map<std::u16string, std::function<void()>> onDrop_;
};

struct KeyScript {
    const char* name;
    std::vector<Word> keys;
    const char16_t* clicked;
    const char16_t* dropped;
    // Keys posted when this drop-down opens: a key an inner loop posts to an outer one comes
    // after what was queued before it.
    const char16_t* then = u"";
    std::vector<Word> thenKeys = {};
};

class MenuLoopKeys : public MenuLoop, public ::testing::WithParamInterface<KeyScript> {};

TEST_P(MenuLoopKeys, KeysWalkTheMenu) {
    const KeyScript& s = GetParam();
    for (Word k : s.keys) Key(k);
    onDrop_[s.then] = [this, &s] {
        for (Word k : s.thenKeys) Key(k);
    };
    Run();
    EXPECT_EQ(clicked_, s.clicked);
    EXPECT_EQ(dropped_, s.dropped);
    EXPECT_FALSE(bar_->View()->InLoop());
    EXPECT_EQ(bar_->View()->HotItem(), nullptr);
    EXPECT_EQ(bar_->View()->ChildView, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuLoopKeys,
    ::testing::Values(
        KeyScript{"DownDownEnter", {VK_DOWN, VK_DOWN, VK_RETURN}, u"&Open", u"&File"},
        KeyScript{"EscClosesOneLevel", {VK_DOWN, VK_ESCAPE, VK_RIGHT, VK_DOWN, VK_RETURN}, u"Cu&t", u"&File,&Edit"},
        KeyScript{"EscInASubMenu", {VK_DOWN, VK_UP, VK_RIGHT, VK_ESCAPE, VK_UP, VK_UP, VK_RETURN}, u"&Open",
                  u"&File,&Recent"},
        KeyScript{"SubMenuItem", {VK_DOWN, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, u"B", u"&File,&Recent"},
        KeyScript{"RightOnALeafMovesTheBar", {VK_DOWN, VK_RIGHT}, u"Cu&t", u"&File,&Edit", u"&Edit", {VK_RETURN}},
        KeyScript{"LeftWrapsToTheLast", {VK_DOWN, VK_LEFT}, u"&About", u"&File,&Help", u"&Help", {VK_RETURN}},
        KeyScript{"DisabledStaysOpen", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE}, u"", u"&File"},
        KeyScript{"EscOnTheBarEnds", {VK_ESCAPE}, u"", u""},
        KeyScript{"F10Ends", {VK_DOWN, VK_F10}, u"", u"&File"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuLoop, AnAcceleratorOpensItsItem) {
    onDrop_[u"&Edit"] = [this] { PostMessage(bar_->Handle(), WM_CHAR, 'c', 0); };
    TMessage m;
    m.Msg = CM_DIALOGCHAR;
    m.WParam = 'e';
    m.LParam = 0x20000000;  // Alt held
    EXPECT_EQ(bar_->Perform(CM_DIALOGCHAR, m.WParam, m.LParam), 1);
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicked_, u"&Copy");
    EXPECT_EQ(dropped_, u"&Edit");
    // Without Alt, or with a letter no item has, the bar leaves the key alone.
    EXPECT_EQ(bar_->Perform(CM_DIALOGCHAR, 'e', 0), 0);
    EXPECT_EQ(bar_->Perform(CM_DIALOGCHAR, 'z', 0x20000000), 0);
}

TEST_F(MenuLoop, AnOutsideClickEndsTheMenuAndReachesItsWindow) {
    Key(VK_DOWN);
    PostMessage(probe_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    Run();
    EXPECT_EQ(probe_->Clicks, 1);
    EXPECT_EQ(clicked_, u"");
    EXPECT_EQ(dropped_, u"&File");
}

TEST_F(MenuLoop, TheMouseHotTracksAndClicksADropDownItem) {
    TRect fileRect;
    bar_->View()->GetItemRect(file_, fileRect);
    // The drop-down opens below File; its rows start 3 pixels into it, 20 pixels each.
    const int x = fileRect.Left + 20, y = fileRect.Bottom + 3 + 20 + 10;  // the row of Open
    Key(VK_DOWN);
    Mouse(WM_MOUSEMOVE, x, y);
    Mouse(WM_LBUTTONUP, x, y);
    Run();
    EXPECT_EQ(clicked_, u"&Open");
}

TEST_F(MenuLoop, MovingOntoAnotherBarItemSwitchesTheDropDown) {
    TRect editRect;
    bar_->View()->GetItemRect(edit_, editRect);
    onDrop_[u"&Edit"] = [this] { Key(VK_RETURN); };
    // Once from the event loop, once inside a message being handled (as a key opening the
    // menu has it), where freed windows go later: the Esc posted to the closed drop-down
    // must not reach the bar.
    for (bool inside : {false, true}) {
        clicked_.clear();
        dropped_.clear();
        if (inside) {
            probe_->OnProbe = [this] { bar_->EnterLoop(); };
            PostMessage(probe_->Handle(), WM_PROBE, 0, 0);
        }
        Key(VK_DOWN);
        Mouse(WM_MOUSEMOVE, editRect.Left + 3, editRect.Top + 3);
        if (inside) {
            qtdrv::ProcessEvents();
            qtdrv::ProcessEvents();
        } else {
            Run();
        }
        EXPECT_EQ(dropped_, u"&File,&Edit") << inside;
        EXPECT_EQ(clicked_, u"Cu&t") << inside;
        LastMousePos = {-1, -1};
    }
}

TEST_F(MenuLoop, ItemsFreedWhileTheLoopRunsAreLetGo) {
    onDrop_[u"&File"] = [this] {
        PostMessage(probe_->Handle(), WM_PROBE, 0, 0);
        Key(VK_LEFT);
    };
    probe_->OnProbe = [this] {
        delete help_;
        help_ = nullptr;
        delete recent_;  // a child of the open drop-down
        recent_ = nullptr;
    };
    onDrop_[u"&Edit"] = [this] { Key(VK_RETURN); };
    Key(VK_DOWN);
    Run();
    EXPECT_EQ(dropped_, u"&File,&Edit") << "Left from File wraps to Edit once Help is gone";
    EXPECT_EQ(clicked_, u"Cu&t");
}

TEST_F(MenuLoop, AClickMayFreeTheWholeMenuBar) {
    TZoCustomItem* open = file_->Items(1);
    open->OnClick = [this](TObject*) {
        delete bar_;
        bar_ = nullptr;
    };
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    bar_->EnterLoop();
    qtdrv::ProcessEvents();
    EXPECT_EQ(bar_, nullptr);
}

// The form owns the bar, the items and the open drop-downs: a click that frees it frees them
// all while their loops are still on the stack, and the click is not lost.
struct FreeFormCase {
    const char* name;
    std::vector<Word> keys;  // to the item whose click frees the form
    int depth;               // drop-downs open when it is clicked
};

class MenuLoopFreeForm : public MenuLoop, public ::testing::WithParamInterface<FreeFormCase> {};

TEST_P(MenuLoopFreeForm, AClickMayFreeTheFormThatOwnsTheMenu) {
    const FreeFormCase& c = GetParam();
    // Without the click window a click runs at once, inside the loops.
    delete ClickHandler;
    TZoCustomItem* target = c.depth == 1 ? file_->Items(1) : recent_->Items(1);
    target->OnClick = [this](TObject*) {
        delete form_;
        form_ = nullptr;
    };
    for (Word k : c.keys) Key(k);
    bar_->EnterLoop();
    qtdrv::ProcessEvents();
    EXPECT_EQ(form_, nullptr);
    EXPECT_EQ(QueuedMessageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuLoopFreeForm,
                         ::testing::Values(FreeFormCase{"FromADropDown", {VK_DOWN, VK_DOWN, VK_RETURN}, 1},
                                           FreeFormCase{"FromASubMenu",
                                                        {VK_DOWN, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A menu whose window, or the form it belongs to, goes while its loop waits ends its loop
// rather than wait for input that cannot come.
struct GoneCase {
    const char* name;
    bool dropDown;   // a drop-down open when it goes
    bool itsWindow;  // the drop-down's own window goes, else the form
};

class MenuLoopGone : public MenuLoop, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(MenuLoopGone, TheLoopEndsByItself) {
    const GoneCase& c = GetParam();
    probe_->OnProbe = [this, &c] {
        TZoItemView* open = bar_->View()->ChildView;
        if (c.itsWindow) static_cast<TWinControl*>(open->Control)->Hide();
        else form_->Hide();
    };
    if (c.dropDown) {
        onDrop_[u"&File"] = [this] { PostMessage(probe_->Handle(), WM_PROBE, 0, 0); };
        Key(VK_DOWN);
    } else {
        PostMessage(probe_->Handle(), WM_PROBE, 0, 0);
    }
    Run();
    EXPECT_FALSE(bar_->View()->InLoop());
    EXPECT_EQ(bar_->View()->ChildView, nullptr);
    EXPECT_EQ(clicked_, u"");
}

INSTANTIATE_TEST_SUITE_P(Table, MenuLoopGone,
                         ::testing::Values(GoneCase{"FormHiddenFromTheBar", false, false},
                                           GoneCase{"FormHiddenFromADropDown", true, false},
                                           GoneCase{"DropDownHidden", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Views without a loop -----------------------------------------------------------------------
class MenuSelect : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        owner_ = new TComponent(nullptr);
        root_ = new TZoCustomItem(owner_);
        view_ = std::make_unique<TZoItemView>(nullptr, false, voVertical);
        view_->Items = root_;
    }
    void TearDown() override {
        view_.reset();
        delete owner_;
        SkinControlsTest::TearDown();
    }
    TZoCustomItem* Child(const char16_t* c, bool visible = true) {
        auto* i = new TZoCustomItem(owner_);
        i->SetCaption(c);
        i->SetVisible(visible);
        root_->Add(i);
        return i;
    }
    TComponent* owner_ = nullptr;
    TZoCustomItem* root_ = nullptr;
    std::unique_ptr<TZoItemView> view_;
};

TEST_F(MenuSelect, NextAndPrevSkipSeparatorsAndHiddenItemsAndWrap) {
    auto* a = Child(u"a");
    Child(u"-");
    Child(u"hidden", false);
    auto* d = Child(u"d");
    view_->SelectNext();
    EXPECT_EQ(view_->HotItem(), a) << "no current item starts at the first";
    view_->SelectNext();
    EXPECT_EQ(view_->HotItem(), d);
    view_->SelectNext();
    EXPECT_EQ(view_->HotItem(), a) << "wraps";
    view_->SelectPrev();
    EXPECT_EQ(view_->HotItem(), d);
}

TEST_F(MenuSelect, AListWithNothingSelectableEndsAfterOnePass) {
    Child(u"-");
    Child(u"hidden", false);
    Child(u"-");
    view_->SelectNext();
    view_->SelectPrev();
    EXPECT_EQ(view_->HotItem(), nullptr);
}

TEST_F(MenuSelect, ScrolledListsMoveTheirWindow) {
    for (int i = 0; i < 10; ++i) Child(u"row");
    root_->SetScrolled(true);
    root_->SetScrollCount(4);
    TBitmap bmp(10, 10);
    view_->Canvas = bmp.Canvas();
    view_->CalcSize();
    EXPECT_EQ(view_->Size().Y, 4 * 20 + 20);
    TRect r;
    view_->GetItemRect(root_->Items(0), r);
    EXPECT_EQ(r.Top, 10) << "below the up arrow";
    view_->GetItemRect(root_->Items(4), r);
    EXPECT_TRUE(IsRectEmpty(r)) << "outside the window";
    view_->SetHotItem(root_->Items(3));
    view_->SelectNext();
    EXPECT_EQ(root_->TopItem(), 1);
    view_->SetHotItem(root_->Items(9));
    root_->SetTopItem(6);
    view_->SelectNext();
    EXPECT_EQ(view_->HotItem(), root_->Items(0));
    EXPECT_EQ(root_->TopItem(), 0) << "back to the top";
    view_->SelectPrev();
    EXPECT_EQ(root_->TopItem(), 6) << "the last row shows at the bottom";
}

TEST_F(MenuSelect, PrevOntoTheLastOfAShortScrolledListKeepsTheTop) {
    for (int i = 0; i < 3; ++i) Child(u"row");
    root_->SetScrolled(true);
    root_->SetScrollCount(5);
    view_->SelectPrev();
    EXPECT_EQ(view_->HotItem(), root_->Items(2));
    EXPECT_EQ(root_->TopItem(), 0);
}

// ---- Placing drop-downs on two monitors ---------------------------------------------------------
// An item class whose drop-downs report where they stood once their loop runs.
TRect gPlaced;
class TPlacedItem : public TZoCustomItem {
public:
    using TZoCustomItem::TZoCustomItem;
    TZoPopupWindow* CreatePopupWindowClass(TComponent* AOwner, TZoItemView* ParentView) override {
        auto* w = TZoCustomItem::CreatePopupWindowClass(AOwner, ParentView);
        window = w;
        return w;
    }
    TZoPopupWindow* window = nullptr;
};

struct PlaceCase {
    const char* name;
    int kind;  // 0 at a point, 1 below a bar item, 2 beside a drop-down item
    TPoint at;
    TRect rect;
    TRect expected;
};

class MenuPlacement : public MenuLoop, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(MenuPlacement, StaysOnTheMonitorOfItsPoint) {
    const PlaceCase& c = GetParam();
    TMonitorInfo a, b;
    a.rcMonitor = {0, 0, 1024, 768};
    a.rcWork = {0, 0, 1024, 740};
    a.dwFlags = MONITORINFOF_PRIMARY;
    b.rcMonitor = {1024, 0, 2304, 600};
    b.rcWork = b.rcMonitor;
    SetMonitorLayout({a, b});
    TPlacedItem item(form_);
    for (int i = 0; i < 3; ++i) {
        auto* child = new TZoCustomItem(form_);
        child->SetCaption(u"Entry");
        item.Add(child);
    }
    TZoItemView barView(nullptr, true, voHorizontal), dropView(nullptr, false, voVertical);
    TZoItemView* view = c.kind == 1 ? &barView : c.kind == 2 ? &dropView : nullptr;
    probe_->OnProbe = [&] {
        gPlaced = item.window->BoundsRect();
        Key(VK_ESCAPE, item.window);
    };
    PostMessage(probe_->Handle(), WM_PROBE, 0, 0);
    item.Popup(view, c.at.X, c.at.Y, c.rect);
    const int w = gPlaced.Width(), h = gPlaced.Height();
    EXPECT_EQ(h, 3 * 20 + 6);
    EXPECT_GT(w, 6);
    // Expected: the corner, less the window's width and height where the flags say so.
    EXPECT_EQ(gPlaced.Left, c.expected.Left - (c.expected.Right ? w : 0));
    EXPECT_EQ(gPlaced.Top, c.expected.Top - (c.expected.Bottom ? h : 0));
}

// expected: (Left, Top, subtract W?, subtract H?)
INSTANTIATE_TEST_SUITE_P(
    Table, MenuPlacement,
    ::testing::Values(
        PlaceCase{"PointOpensDownRight", 0, {100, 100}, {}, {100, 100, 0, 0}},
        PlaceCase{"PointNearTheCornerOpensUpLeft", 0, {1020, 760}, {}, {1020, 760, 1, 1}},
        PlaceCase{"PointOnTheSecondMonitor", 0, {2300, 590}, {}, {2300, 590, 1, 1}},
        PlaceCase{"SecondMonitorMiddle", 0, {1500, 100}, {}, {1500, 100, 0, 0}},
        PlaceCase{"BarItemNearTheBottomOpensAbove", 1, {300, 750}, {300, 730, 360, 750}, {300, 730, 0, 1}},
        PlaceCase{"BarItemAtTheRightEdge", 1, {1000, 20}, {1000, 0, 1020, 20}, {1020, 20, 1, 0}},
        PlaceCase{"SubMenuFlipsLeft", 2, {1010, 100}, {900, 100, 1010, 120}, {900, 100, 1, 0}},
        PlaceCase{"SubMenuNearTheBottom", 2, {600, 740}, {500, 740, 600, 760}, {600, 760, 0, 1}},
        PlaceCase{"SubMenuOnTheSecondMonitorFlipsLeft", 2, {2300, 50}, {2200, 50, 2300, 70}, {2200, 50, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
