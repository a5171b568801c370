// Forms: modal loops driven by timers, closing with its questions and actions, MDI.
#include <functional>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

using Forms = ControlsTest;

TEST_F(Forms, ShowModalReturnsTheModalResultOfTheButtonClickedInIt) {
    TForm* form = Form(300, 200);
    auto* yes = Child<TButton>(form, 10, 10, 75, 25);
    yes->SetModalResult(mrYes);
    int clicks = 0;
    yes->OnClick = [&](TObject*) { ++clicks; };
    int ticks = 0;
    bool wasModal = false;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    // The timer keeps firing inside the modal loop; its third tick clicks the button.
    timer.OnTimer = [&](TObject*) {
        if (++ticks < 3) return;
        timer.SetEnabled(false);
        wasModal = form->Modal() && form->Visible();
        qtdrv::Click(yes, 5, 5);
    };
    int result = form->ShowModal();
    EXPECT_EQ(result, mrYes);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Modal());
    EXPECT_EQ(form->ModalResult(), mrYes);
}

TEST_F(Forms, AModalFormRefusingToCloseStaysUntilItAgrees) {
    TForm* form = Form(300, 200);
    auto* ok = Child<TButton>(form, 10, 10, 75, 25);
    ok->SetModalResult(mrOk);
    int queries = 0, closes = 0;
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries >= 2; };
    form->OnClose = [&](TObject*, TCloseAction& a) {
        ++closes;
        EXPECT_EQ(a, caHide);
    };
    int ticks = 0;
    bool visibleAfterRefusal = false;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        if (ticks == 2) visibleAfterRefusal = form->Visible() && form->ModalResult() == mrNone;
        if (ticks == 1 || ticks == 3) qtdrv::Click(ok, 5, 5);
        if (ticks == 3) timer.SetEnabled(false);
    };
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(visibleAfterRefusal);
}

TEST_F(Forms, CloseQueryRefusingKeepsAShownForm) {
    TForm* form = Form(300, 200, true);
    int closes = 0;
    bool allow = false;
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form->Close();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(closes, 0);
    allow = true;
    form->Close();  // caHide by default
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(closes, 1);
}

TEST_F(Forms, CaFreeFreesTheFormLaterEvenFromItsOwnButton) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    form->Show();
    auto* close = Child<TButton>(form, 0, 0, 75, 25);
    close->OnClick = [form](TObject*) { form->Close(); };
    form->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    int destroyed = 0;
    form->OnDestroy = [&](TObject*) { ++destroyed; };
    TFreeWatcher watcher(form);
    int screenForms = Screen->FormCount();

    qtdrv::Click(close, 5, 5);  // the click's own events are still running
    EXPECT_EQ(watcher.Freed, 0);
    EXPECT_EQ(destroyed, 0);
    qtdrv::ProcessEvents();
    EXPECT_EQ(watcher.Freed, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Screen->FormCount(), screenForms - 1);
}

TEST_F(Forms, MdiChildCountFollowsCreationAndCaFree) {
    TForm* frame = Form(600, 400);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    auto* one = new TForm(nullptr);
    one->SetCaption("하나");
    one->SetFormStyle(fsMDIChild);  // an MDI child is shown at once
    auto* two = new TForm(nullptr);
    two->SetFormStyle(fsMDIChild);
    EXPECT_TRUE(one->Visible());
    EXPECT_EQ(frame->MDIChildCount(), 2);
    EXPECT_EQ(frame->MDIChildren(0), one);
    EXPECT_EQ(frame->MDIChildren(1), two);
    EXPECT_THROW(frame->MDIChildren(2), EListError);
    EXPECT_EQ(qtdrv::WidgetText(one), "하나");

    // Closing an MDI child minimises it unless OnClose says otherwise.
    one->Close();
    qtdrv::ProcessEvents();
    EXPECT_EQ(frame->MDIChildCount(), 2);

    one->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    one->Close();
    EXPECT_EQ(frame->MDIChildCount(), 2);  // freed later
    qtdrv::ProcessEvents();
    EXPECT_EQ(frame->MDIChildCount(), 1);
    EXPECT_EQ(frame->MDIChildren(0), two);
    delete two;
    EXPECT_EQ(frame->MDIChildCount(), 0);
}

TEST_F(Forms, ClientAreaLeavesRoomForTheMenuAndKeepsAskedClientSize) {
    TForm* form = Form();
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    EXPECT_EQ(form->ClientRect(), Rect(0, 0, 300, 200));
    auto* client = Child<TPanel>(form, 0, 0, 10, 10);
    client->SetAlign(alClient);
    form->HandleNeeded();
    EXPECT_EQ(form->ClientRect(), Rect(0, 0, 300, 200));
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 300, 200));
}

// A resize held to the form's limits offers them to OnConstrainedResize first; what the
// handler makes of them is what holds, and the form's own limits stay as they were.
TEST_F(Forms, ConstrainedResizeSeesAndMayChangeTheLimits) {
    TForm* form = Form(200, 100);
    TSizeConstraints limits;
    limits.MinWidth = 150, limits.MinHeight = 80, limits.MaxWidth = 300, limits.MaxHeight = 0;
    form->SetConstraints(&limits);
    struct Case {
        const char* name;
        int askW, askH;
        std::function<void(int&, int&, int&, int&)> change;
        int w, h;
    };
    const Case cases[] = {
        {"kept", 400, 50, {}, 300, 80},
        {"wider maximum", 400, 500, [](int&, int&, int& maxW, int&) { maxW = 350; }, 350, 500},
        {"height limited too", 100, 500, [](int& minW, int&, int&, int& maxH) { minW = 120, maxH = 90; }, 120, 90},
        {"limits lifted", 50, 20, [](int& minW, int& minH, int&, int&) { minW = minH = 0; }, 50, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> seen;
        form->OnConstrainedResize = [&](TObject* sender, int& minW, int& minH, int& maxW, int& maxH) {
            EXPECT_EQ(sender, form);
            seen = {minW, minH, maxW, maxH};
            if (c.change) c.change(minW, minH, maxW, maxH);
        };
        form->SetBounds(0, 0, c.askW, c.askH);
        EXPECT_EQ(seen, (std::vector<int>{150, 80, 300, 0}));
        EXPECT_EQ(form->Width(), c.w);
        EXPECT_EQ(form->Height(), c.h);
    }
    EXPECT_EQ(form->Constraints()->MaxWidth, 300);
}

// A window manager sizes a top-level form by its own rules (a maximise, a drag of its frame):
// it is told the form's limits, and a size it gives the window beyond them is held to them as
// any resize is, OnConstrainedResize asked; the window goes back to the size held.
TEST_F(Forms, AWindowManagersSizeIsHeldToTheFormsLimits) {
    TForm* form = Form(400, 300);
    form->Constraints()->MinWidth = 300;
    form->Constraints()->MinHeight = 200;
    form->Constraints()->MaxWidth = 600;
    form->Constraints()->MaxHeight = 400;
    int asked = 0;
    int narrowTo = 0;  // a maximum width the handler sets for the resize (0: none)
    form->OnConstrainedResize = [&](TObject* sender, int&, int&, int& maxW, int&) {
        EXPECT_EQ(sender, form);
        ++asked;
        if (narrowTo) maxW = narrowTo;
    };
    form->Show();
    qtdrv::ProcessEvents();
    qtdrv::TWindowSizes sizes = qtdrv::WindowSizes(form);
    EXPECT_EQ(sizes.least, (TSize{300, 200}));
    EXPECT_EQ(sizes.most, (TSize{600, 400}));
    struct Case {
        int w, h;
        int narrow;
        TSize want;
    };
    const Case cases[] = {
        {900, 650, 0, {600, 400}}, {800, 300, 0, {600, 300}}, {100, 300, 0, {300, 300}},
        {450, 250, 0, {450, 250}}, {250, 150, 0, {300, 200}}, {900, 650, 500, {500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " narrowed to " << c.narrow);
        narrowTo = c.narrow;
        const int before = asked;
        qtdrv::WindowSystemResize(form, c.w, c.h);
        qtdrv::ProcessEvents();
        EXPECT_GT(asked, before);
        EXPECT_EQ((TSize{form->Width(), form->Height()}), c.want);
        EXPECT_EQ(qtdrv::WindowSizes(form).size, c.want);
    }
    // Limits changed later are the window manager's too.
    narrowTo = 0;
    form->Constraints()->MaxWidth = 0;
    form->Constraints()->MinHeight = 250;
    sizes = qtdrv::WindowSizes(form);
    EXPECT_EQ(sizes.least, (TSize{300, 250}));
    EXPECT_EQ(sizes.most.cy, 400);
    EXPECT_GT(sizes.most.cx, 10000);
    EXPECT_EQ((TSize{form->Width(), form->Height()}), (TSize{500, 400}));
}

TEST_F(Forms, ApplicationMessageBoxAndExceptionsGoThroughTheDialogService) {
    Application->SetTitle("성적 처리");
    dialogs_.QueueAnswer(IDNO);
    EXPECT_EQ(Application->MessageBox("저장할까요?", "", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(dialogs_.Calls.size(), 1u);
    EXPECT_EQ(dialogs_.Calls[0].Caption, "성적 처리");

    // An exception escaping a handler that Qt called is reported, not thrown through Qt.
    TForm* form = Form(200, 100, true);
    auto* b = Child<TButton>(form, 0, 0, 75, 25);
    b->OnClick = [](TObject*) { throw Exception("파일을 열 수 없습니다"); };
    qtdrv::Click(b, 5, 5);
    ASSERT_EQ(dialogs_.Calls.size(), 2u);
    EXPECT_EQ(dialogs_.Calls[1].Text, "파일을 열 수 없습니다.");
    EXPECT_EQ(dialogs_.Calls[1].Flags, unsigned(MB_OK | MB_ICONSTOP));

    b->OnClick = [](TObject*) { throw EAbort("quiet"); };
    qtdrv::Click(b, 5, 5);
    EXPECT_EQ(dialogs_.Calls.size(), 2u);  // EAbort is silent

    int seen = 0;
    Application->OnException = [&](TObject* sender, const std::exception&) {
        ++seen;
        EXPECT_EQ(sender, b);
    };
    b->OnClick = [](TObject*) { throw Exception("x"); };
    qtdrv::Click(b, 5, 5);
    Application->OnException = nullptr;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(dialogs_.Calls.size(), 2u);
}

// An MDI child's sub-window shows only the buttons of its BorderIcons, and its border
// style decides whether the user can size it. Closing through the title bar needs the
// system menu: without it, the form's own closing checks are the only way out.
namespace {
struct BorderCase {
    const char* name;
    TBorderStyle style;
    TBorderIcons icons;
    bool close, minimize, maximize, sizeable, frameless;
};
inline void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

class MdiChildBorder : public ControlsTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(MdiChildBorder, TheSubWindowOffersOnlyItsBorderIcons) {
    const BorderCase& c = GetParam();
    TForm* frame = Form(640, 480);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    auto* child = new TForm(nullptr);
    child->SetBorderStyle(c.style);
    child->SetBorderIcons(c.icons);
    child->SetBounds(0, 0, 300, 200);
    int queries = 0;
    child->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = false;
    };
    child->SetFormStyle(fsMDIChild);
    qtdrv::ProcessEvents();

    qtdrv::TSubWindowLook look;
    ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
    EXPECT_TRUE(look.visible);
    EXPECT_EQ(look.close, c.close);
    EXPECT_EQ(look.minimize, c.minimize);
    EXPECT_EQ(look.maximize, c.maximize);
    EXPECT_EQ(look.sizeable, c.sizeable);
    EXPECT_EQ(look.frameless, c.frameless);

    // The user's click on the title bar's close button asks the form; where there is no
    // button, the same click asks nothing.
    if (!c.frameless) {
        qtdrv::ClickSubWindowButton(child, qtdrv::CloseButton);
        qtdrv::ProcessEvents();
        EXPECT_EQ(queries, c.close ? 1 : 0);
        EXPECT_TRUE(child->Visible());
    }

    // Set on a child already on screen, the icons change its buttons at once.
    child->SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
    child->SetBorderIcons(c.icons);
    ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
    EXPECT_TRUE(look.visible);
    EXPECT_EQ(look.close, c.close);
    EXPECT_EQ(look.maximize, c.maximize);
    delete child;
}

INSTANTIATE_TEST_SUITE_P(
    Borders, MdiChildBorder,
    ::testing::Values(
        BorderCase{"AllIcons", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, true, true, true, true, false},
        BorderCase{"NoIcons", bsSizeable, {}, false, false, false, true, false},
        BorderCase{"MinimizeWithoutSystemMenu", bsSizeable, {biMinimize}, false, true, false, true, false},
        BorderCase{"SystemMenuOnFixedBorder", bsSingle, {biSystemMenu}, true, false, false, false, false},
        BorderCase{"DialogHasNoMinMax", bsDialog, {biSystemMenu, biMinimize, biMaximize}, true, false, false, false, false},
        BorderCase{"DialogWithoutIcons", bsDialog, {}, false, false, false, false, false},
        BorderCase{"NoBorder", bsNone, {biSystemMenu}, false, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixed-border child without icons (as the school form is) still fills the frame when
// it is maximised: the fixed border only keeps the user from sizing it.
TEST_F(Forms, MdiChildrenShowTheProgramsIcon) {
    TBitmap picture(32, 32, pf24bit);
    picture.Canvas()->Brush()->SetColor(TColor(RGB(200, 20, 30)));
    picture.Canvas()->FillRect({0, 0, 32, 32});
    Application->Icon()->Assign(&picture);
    TForm* frame = Form(640, 480);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    auto* child = new TForm(nullptr);
    child->SetBounds(0, 0, 200, 150);
    child->SetFormStyle(fsMDIChild);
    qtdrv::ProcessEvents();
    EXPECT_EQ(qtdrv::SubWindowIconColor(child), TColor(RGB(200, 20, 30)));
    delete child;
    Application->Icon()->Assign(nullptr);
}

TEST_F(Forms, AFixedMdiChildStillMaximises) {
    TForm* frame = Form(640, 480);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    auto* child = new TForm(nullptr);
    child->SetBorderStyle(bsDialog);
    child->SetBorderIcons({});
    child->SetBounds(0, 0, 200, 150);
    child->SetFormStyle(fsMDIChild);
    child->SetWindowState(wsMaximized);
    qtdrv::ProcessEvents();
    qtdrv::TSubWindowLook look;
    ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
    EXPECT_EQ(child->WindowState(), wsMaximized);
    EXPECT_GT(look.areaWidth, 200);
    EXPECT_EQ(look.width, look.areaWidth);
    EXPECT_FALSE(look.close);
    // Restored, it is back to its own size and fixed again.
    child->SetWindowState(wsNormal);
    qtdrv::ProcessEvents();
    ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
    EXPECT_EQ(look.width, 200);
    EXPECT_EQ(child->Width(), 200);
    EXPECT_FALSE(look.sizeable);
    delete child;
}

// The user's minimise and maximise buttons work on a fixed child too; restored, it has its
// own size and is fixed again.
TEST_F(Forms, AFixedMdiChildMinimisesAndMaximisesFromItsButtons) {
    TForm* frame = Form(640, 480);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    auto* child = new TForm(nullptr);
    child->SetBorderStyle(bsSingle);
    child->SetBorderIcons({biSystemMenu, biMinimize, biMaximize});
    child->SetBounds(0, 0, 200, 150);
    child->SetFormStyle(fsMDIChild);
    qtdrv::ProcessEvents();
    qtdrv::ClickSubWindowButton(child, qtdrv::MinimizeButton);
    qtdrv::ProcessEvents();
    qtdrv::TSubWindowLook look;
    ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
    EXPECT_EQ(child->WindowState(), wsMinimized);
    EXPECT_LT(look.height, 150);
    child->SetWindowState(wsNormal);
    qtdrv::ProcessEvents();
    ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
    EXPECT_EQ(child->WindowState(), wsNormal);
    EXPECT_EQ(look.width, 200);
    EXPECT_EQ(look.height, 150);
    EXPECT_FALSE(look.sizeable);

    qtdrv::ClickSubWindowButton(child, qtdrv::MaximizeButton);
    qtdrv::ProcessEvents();
    ASSERT_TRUE(qtdrv::SubWindowLook(child, look));
    EXPECT_EQ(child->WindowState(), wsMaximized);
    EXPECT_EQ(look.width, look.areaWidth);
    delete child;
}

// A hand drags an MDI child by its caption or sizes it by an edge or corner, then goes to a
// caption button and clicks it once: the press and release that ended the drag are no part
// of that click, which does its work.
TEST_F(Forms, TheFirstClickOnAChildsCaptionButtonAfterAMoveOrResizeCounts) {
    enum From { Caption, RightEdge, Corner };
    struct Drag {
        const char* what;
        From from;
        int dx, dy;
    };
    const Drag drags[] = {
        {"caption dragged 50 px", Caption, 50, 0},
        {"caption dragged down and left", Caption, -30, 40},
        {"right edge dragged", RightEdge, 40, 0},
        {"bottom-right corner dragged", Corner, -30, 25},
    };
    struct Button {
        qtdrv::SubWindowButton button;
        const char* what;
    };
    const Button buttons[] = {{qtdrv::MaximizeButton, "maximise"}, {qtdrv::MinimizeButton, "minimise"},
                              {qtdrv::CloseButton, "close"}};
    TForm* frame = Form(800, 600);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    qtdrv::ProcessEvents();
    for (const Drag& d : drags) {
        for (const Button& b : buttons) {
            SCOPED_TRACE(::testing::Message() << d.what << ", then " << b.what);
            auto* child = new TForm(nullptr);
            child->SetBounds(40, 30, 300, 200);
            child->SetFormStyle(fsMDIChild);
            int closes = 0;
            child->OnClose = [&](TObject*, TCloseAction& action) {
                ++closes;
                action = caHide;
            };
            qtdrv::ProcessEvents();
            const TRect was = qtdrv::SubWindowScreenRect(child);
            TPoint at = qtdrv::SubWindowCaptionPoint(child);
            if (d.from == RightEdge) at = {was.Right - 2, (was.Top + was.Bottom) / 2};
            if (d.from == Corner) at = {was.Right - 2, was.Bottom - 2};
            qtdrv::ScreenDrag(frame, at.X, at.Y, d.dx, d.dy);
            const TRect now = qtdrv::SubWindowScreenRect(child);
            if (d.from == Caption) EXPECT_EQ(now, Bounds(was.Left + d.dx, was.Top + d.dy, was.Width(), was.Height()));
            else EXPECT_EQ(now, Bounds(was.Left, was.Top, was.Width() + d.dx, was.Height() + (d.from == Corner ? d.dy : 0)));
            ASSERT_EQ(child->WindowState(), wsNormal);

            // The pointer goes straight to the button (a quick hand's one motion) and clicks once.
            const TPoint button = qtdrv::SubWindowButtonPoint(child, b.button);
            qtdrv::ScreenMouse(frame, 0, button.X, button.Y);
            qtdrv::ScreenMouse(frame, 1, button.X, button.Y);
            qtdrv::ScreenMouse(frame, 2, button.X, button.Y);
            qtdrv::ProcessEvents();
            if (b.button == qtdrv::MaximizeButton) EXPECT_EQ(child->WindowState(), wsMaximized);
            if (b.button == qtdrv::MinimizeButton) EXPECT_EQ(child->WindowState(), wsMinimized);
            if (b.button == qtdrv::CloseButton) {
                EXPECT_EQ(closes, 1);
                EXPECT_FALSE(child->Visible());
            }
            delete child;
            qtdrv::ProcessEvents();
        }
    }
}

// The frame stays in its maximised mode: a maximised child opened over another maximised one
// and then freed leaves the one below maximised, as the program's forms expect.
TEST_F(Forms, ClosingAMaximisedChildLeavesTheNextOneMaximised) {
    TForm* frame = Form(640, 480);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    auto child = [] {
        auto* f = new TForm(nullptr);
        f->SetBounds(0, 0, 300, 200);
        f->SetFormStyle(fsMDIChild);
        f->SetWindowState(wsMaximized);
        qtdrv::ProcessEvents();
        return f;
    };
    TForm* below = child();
    TForm* over = child();
    EXPECT_EQ(over->WindowState(), wsMaximized);
    over->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    over->Close();
    qtdrv::ProcessEvents();
    ASSERT_EQ(frame->MDIChildCount(), 1);
    EXPECT_EQ(frame->ActiveMDIChild(), below);
    EXPECT_EQ(below->WindowState(), wsMaximized);
    qtdrv::TSubWindowLook look;
    ASSERT_TRUE(qtdrv::SubWindowLook(below, look));
    EXPECT_EQ(look.width, look.areaWidth);
    delete below;
}

// A maximised child has no caption bar: its icon and its buttons are in the frame's menu bar
// while it is maximised, as far as its border icons give it them, and gone once it is not.
namespace {
struct MenuButtonsCase {
    const char* name;
    TBorderStyle style;
    TBorderIcons icons;
    bool icon, minimize, restore, close;
};
inline void PrintTo(const MenuButtonsCase& c, std::ostream* os) { *os << c.name; }

class MdiMenuButtons : public ControlsTest, public ::testing::WithParamInterface<MenuButtonsCase> {
protected:
    // An MDI frame with a menu, shown.
    TForm* Frame() {
        TForm* frame = Form(640, 480);
        frame->SetFormStyle(fsMDIForm);
        menu_ = new TMainMenu(frame);
        TMenuItem* file = new TMenuItem(frame);
        file->SetCaption("File");
        menu_->Items()->Add(file);
        frame->SetMenu(menu_);
        frame->Show();
        qtdrv::ProcessEvents();
        return frame;
    }
    TForm* Child(TBorderStyle style, TBorderIcons icons) {
        auto* child = new TForm(nullptr);
        child->SetBorderStyle(style);
        child->SetBorderIcons(icons);
        child->SetBounds(0, 0, 300, 200);
        child->SetFormStyle(fsMDIChild);
        qtdrv::ProcessEvents();
        return child;
    }
    TMainMenu* menu_ = nullptr;
};

bool NoButtons(const qtdrv::TMdiMenuLook& l) { return !l.icon && !l.minimize && !l.restore && !l.close; }
}  // namespace

TEST_P(MdiMenuButtons, AMaximisedChildsButtonsAreThoseOfItsBorderIcons) {
    const MenuButtonsCase& c = GetParam();
    TForm* frame = Frame();
    const int barHeight = qtdrv::MdiMenuLook(frame).barHeight;
    TForm* child = Child(c.style, c.icons);
    EXPECT_TRUE(NoButtons(qtdrv::MdiMenuLook(frame))) << "a normal child's buttons are its own";
    child->SetWindowState(wsMaximized);
    qtdrv::ProcessEvents();
    qtdrv::TMdiMenuLook look = qtdrv::MdiMenuLook(frame);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.minimize, c.minimize);
    EXPECT_EQ(look.restore, c.restore);
    EXPECT_EQ(look.close, c.close);
    EXPECT_EQ(look.barHeight, barHeight) << "the buttons leave the bar's height alone";
    qtdrv::TSubWindowLook sub;
    ASSERT_TRUE(qtdrv::SubWindowLook(child, sub));
    EXPECT_EQ(sub.titleHeight, 0) << "the maximised child shows no caption bar of its own";
    child->SetWindowState(wsNormal);
    qtdrv::ProcessEvents();
    EXPECT_TRUE(NoButtons(qtdrv::MdiMenuLook(frame)));
    delete child;
}

INSTANTIATE_TEST_SUITE_P(
    Icons, MdiMenuButtons,
    ::testing::Values(
        MenuButtonsCase{"AllIcons", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, true, true, true, true},
        MenuButtonsCase{"NoMaximize", bsSizeable, {biSystemMenu, biMinimize}, true, true, false, true},
        MenuButtonsCase{"SystemMenuOnly", bsSingle, {biSystemMenu}, true, false, false, true},
        MenuButtonsCase{"DialogHasNoMinMax", bsDialog, {biSystemMenu, biMinimize, biMaximize}, true, false, false, true},
        MenuButtonsCase{"NoSystemMenu", bsSizeable, {biMinimize, biMaximize}, false, true, true, false},
        MenuButtonsCase{"NoIcons", bsDialog, {}, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's clicks on those buttons: restore gives the child its own size and caption bar
// back, minimise and close do what the caption bar's buttons do.
TEST_F(MdiMenuButtons, TheButtonsRestoreMinimiseAndCloseTheChild) {
    TForm* frame = Frame();
    TForm* child = Child(bsSizeable, {biSystemMenu, biMinimize, biMaximize});
    child->SetWindowState(wsMaximized);
    qtdrv::ProcessEvents();
    ASSERT_TRUE(qtdrv::ClickMdiMenuButton(frame, qtdrv::MdiRestore));
    EXPECT_EQ(child->WindowState(), wsNormal);
    qtdrv::TSubWindowLook sub;
    ASSERT_TRUE(qtdrv::SubWindowLook(child, sub));
    EXPECT_EQ(sub.width, 300);
    EXPECT_GT(sub.titleHeight, 0);
    EXPECT_TRUE(NoButtons(qtdrv::MdiMenuLook(frame)));
    EXPECT_FALSE(qtdrv::ClickMdiMenuButton(frame, qtdrv::MdiRestore));

    child->SetWindowState(wsMaximized);
    qtdrv::ProcessEvents();
    ASSERT_TRUE(qtdrv::ClickMdiMenuButton(frame, qtdrv::MdiMinimize));
    EXPECT_EQ(child->WindowState(), wsMinimized);
    EXPECT_TRUE(NoButtons(qtdrv::MdiMenuLook(frame)));

    child->SetWindowState(wsMaximized);
    qtdrv::ProcessEvents();
    int queries = 0;
    child->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    child->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    ASSERT_TRUE(qtdrv::ClickMdiMenuButton(frame, qtdrv::MdiClose));
    EXPECT_EQ(queries, 1) << "the close button asks the form";
    ASSERT_EQ(frame->MDIChildCount(), 1);
    EXPECT_EQ(child->WindowState(), wsMaximized);
    ASSERT_TRUE(qtdrv::ClickMdiMenuButton(frame, qtdrv::MdiClose));
    qtdrv::ProcessEvents();
    EXPECT_EQ(frame->MDIChildCount(), 0);
    EXPECT_TRUE(NoButtons(qtdrv::MdiMenuLook(frame)));
}

// A form that records its activation messages and may stay shown after losing it.
class TActivationProbe : public TForm {
public:
    using TForm::TForm;
    std::vector<WPARAM> Activations;
    bool HideOnDeactivate = true;
    void Dispatch(TMessage& m) override {
        if (m.Msg == WM_ACTIVATE) {
            Activations.push_back(m.WParam);
            if (m.WParam == WA_INACTIVE && HideOnDeactivate) Hide();
        }
        TForm::Dispatch(m);
    }
};

TEST_F(Forms, AClickOutsideADropDownClosesItAsADeactivation) {
    for (bool hides : {true, false}) {
        TForm* form = Form(300, 200, true);
        auto* target = Child<TButton>(form, 10, 10, 75, 25);
        TActivationProbe drop(nullptr);
        drop.SetDropDown(true);
        drop.HideOnDeactivate = hides;
        drop.SetBounds(form->Left() + 20, form->Top() + 120, 100, 60);
        drop.Show();
        ASSERT_TRUE(qtdrv::PopupOpen());
        qtdrv::WindowClick(&drop, 50, 30);
        EXPECT_TRUE(qtdrv::PopupOpen()) << "a click inside keeps it";
        qtdrv::WindowClick(target, 5, 5);
        EXPECT_FALSE(qtdrv::PopupOpen()) << hides;
        EXPECT_FALSE(drop.Visible()) << "hidden even when its answer left it showing";
        EXPECT_EQ(drop.Activations, std::vector<WPARAM>{WA_INACTIVE});
        delete form_;
        form_ = nullptr;
    }
}
