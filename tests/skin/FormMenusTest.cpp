// The decorator's menus once the library has started: the system menu as a skinned popup,
// a linked platform popup menu, the MDI window menu, the menu bar's short cuts, Alt loop and
// MDI buttons.
#include <string>
#include <vector>

#include "platform/controls/Menus.h"
#include "platform/controls/MessageQueue.h"
#include "platform/controls/TrayIcon.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoFormMenus.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuItems.h"
#include "SkinFixture.h"

namespace {

// One popup row as the tests compare it. The captions are cp949 bytes, so plain literals can be
// matched against them, and the defaulted comparison takes in caption, image and enabled state
// together.
struct TShownItem {
    std::string caption;
    int image = -1;
    bool enabled = true;
    bool operator==(const TShownItem&) const = default;
};

// Fixture for menus that run their own message loop. The call that opens a menu returns after the
// menu has closed, so a test first queues what should happen while it shows (WhenShown), then
// opens it, then checks what was recorded. The choice itself arrives later as a posted message,
// which is why ProcessEvents comes before the checks on its effect.
class FormMenus : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        form_ = Form(300, 200, true);
        form_->SetBounds(40, 30, 300, 200);
        probe = new TProbe(form_);
        probe->SetParent(form_);
    }
    // Kept out of SetUp because some tests build a decorator, delete it and build another on the
    // same form, and FormMenuBar needs its bar filled and loaded first.
    void Decorate() {
        deco = new TZoCustomForm(form_);
        deco->SetMinimizeApplication(false);
        deco->Loaded();
    }
    // While the next popup menu shows: records its top level, then posts Keys to the loop.
    void WhenShown(std::vector<WPARAM> Keys) {
        // Posted rather than sent, so it waits in the queue until a loop runs. That is why the
        // handler can be set on the next line and the menu opened later by the caller.
        PostMessage(probe->Handle(), WM_PROBE, 0, 0);
        probe->OnProbe = [this, Keys] {
            shown.clear();
            TZoCustomPopupMenu* menu = ShowingPopupMenu();
            // With no menu showing, the record stays empty and no keys are posted, so a later
            // comparison with the expected entries fails.
            if (!menu) return;
            shownImages = menu->Items()->Images();
            shownTray = menu->Items()->Tray();
            for (int i = 0; i < menu->Items()->Count(); ++i) {
                TZoCustomItem* item = menu->Items()->Items(i);
                shown.push_back({cp949::FromWide(item->Caption()), item->ImageIndex(), item->Enabled()});
            }
            // The keys go to the form's window and the menu's loop picks them up from the queue.
            // Being posted, they are handled in order after this probe returns, when the rows have
            // already been recorded.
            for (WPARAM k : Keys) PostMessage(form_->Handle(), WM_KEYDOWN, k, 0);
        };
    }
    // Non-client mouse messages carry screen coordinates. With the form at 40, 30 the window point
    // 100, 10 becomes 140, 40. It is worked out at each call, so it also fits a maximized form.
    LPARAM CaptionPoint() {
        const TPoint p = WindowToScreen(form_, 100, 10);
        return MakeLParam(p.X, p.Y);
    }
    // The rows the system menu should show in the decorator's present state. Call it before the
    // menu opens, because the choice made there changes the state and with it the entries.
    std::vector<TShownItem> Entries() {
        std::vector<TShownItem> out;
        for (const TZoSysMenuEntry& e : deco->CreateSysMenu()) out.push_back({e.Caption, e.ImageIndex, true});
        return out;
    }

    TProbe* probe = nullptr;
    TZoCustomForm* deco = nullptr;
    std::vector<TShownItem> shown;
    TCustomImageList* shownImages = nullptr;
    bool shownTray = false;
};

// ---- System menu --------------------------------------------------------------------------------

TEST_F(FormMenus, TheSystemMenuShowsItsEntriesSkinnedAndAChoiceActs) {
    // The keys count from the first entry. A normal window offers minimize and then maximize, so
    // one Down reaches maximize. A maximized one starts with restore and has roll up third, so
    // that takes two Downs.
    const struct {
        const char* name;
        TZoWindowState start;
        bool byKeyboard;  // Alt+Space, else a right click on the caption
        std::vector<WPARAM> keys;
        TZoWindowState after;
    } cases[] = {
        // The first entry is hot as the menu opens.
        {"minimize by right click", kwsNormal, false, {VK_RETURN}, kwsMinimized},
        {"restore by Alt+Space", kwsMaximized, true, {VK_RETURN}, kwsNormal},
        {"maximize by Alt+Space", kwsNormal, true, {VK_DOWN, VK_RETURN}, kwsMaximized},
        {"roll up by right click", kwsMaximized, false, {VK_DOWN, VK_DOWN, VK_RETURN}, kwsRollup},
        {"escape leaves it", kwsMaximized, false, {VK_ESCAPE}, kwsMaximized},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Decorate();
        if (k.start == kwsMaximized) deco->Maximize();
        // Taken after Maximize and before the menu opens, so it reflects the start state of this
        // case.
        const std::vector<TShownItem> expected = Entries();
        WhenShown(k.keys);
        if (k.byKeyboard) {
            // SC_KEYMENU with a space is the system command that Alt+Space produces.
            form_->Perform(WM_SYSCOMMAND, SC_KEYMENU, ' ');
        } else {
            form_->Perform(WM_NCRBUTTONDOWN, HTCAPTION, CaptionPoint());
            form_->Perform(WM_NCRBUTTONUP, HTCAPTION, CaptionPoint());
        }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(shownImages, FormGlyphs);
        EXPECT_FALSE(shownTray);
        // The menu is already gone here although its choice has not acted yet. The two steps are
        // separate, and the state is checked after the queue has been emptied.
        EXPECT_EQ(ShowingPopupMenu(), nullptr);
        qtdrv::ProcessEvents();  // the chosen item's click is posted
        EXPECT_EQ(deco->WindowState(), k.after);
        delete deco;
        deco = nullptr;
        // The cases leave the form minimized, maximized or rolled up, so its bounds are put back
        // for the next decorator to start from.
        form_->SetBounds(40, 30, 300, 200);
    }
}

// A choice is still in the queue when its decorator is deleted. Running the queue must then
// neither touch the freed object nor minimize the form.
TEST_F(FormMenus, AClickPostedForAFreedDecoratorDoesNothing) {
    Decorate();
    WhenShown({VK_RETURN});  // "Minimize"
    deco->SysMenu();
    // The popup has closed but still counts as live, since its posted click has not run yet.
    EXPECT_EQ(ZoFormMenusLivePopups(), 1);
    delete deco;  // before the posted click runs
    deco = nullptr;
    qtdrv::ProcessEvents();
    EXPECT_EQ(form_->WindowState(), wsNormal);
    // The next popup frees the one that closed.
    Decorate();
    WhenShown({VK_ESCAPE});
    deco->SysMenu();
    // One and not two: opening the second popup released the first.
    EXPECT_EQ(ZoFormMenusLivePopups(), 1);
}

// Asks for a new system menu from inside the loop of the one showing, twice over. The probe keeps
// posting itself: it notes menu one and asks for the next, notes menu two and asks again, notes
// menu three and sends Escape.
TEST_F(FormMenus, ASystemMenuAskedForWhileOneShowsFollowsItAndFreesNothingInUse) {
    Decorate();
    std::vector<TZoCustomPopupMenu*> seen;
    // Bounds the waiting. If a following menu never appeared, the probe would repost itself for
    // ever; at 1000 rounds it goes on instead, and the check on polls fails.
    int polls = 0;
    probe->OnProbe = [&] {
        TZoCustomPopupMenu* m = ShowingPopupMenu();
        // Until the next menu shows, the probe comes round again.
        if ((!m || (!seen.empty() && m == seen.back())) && ++polls < 1000) {
            PostMessage(probe->Handle(), WM_PROBE, 0, 0);
            return;
        }
        seen.push_back(m);
        if (seen.size() < 3) {
            // Queued before SysMenu is called, so the next probe is already waiting when the
            // following menu's loop starts.
            PostMessage(probe->Handle(), WM_PROBE, 0, 0);
            deco->SysMenu();  // closes this one; the next shows once it has
        } else {
            PostMessage(form_->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        }
    };
    PostMessage(probe->Handle(), WM_PROBE, 0, 0);
    deco->SysMenu();
    qtdrv::ProcessEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_LT(polls, 1000);
    // Neighbours are compared because both exist during the handover. The first and third are not,
    // as the first may be freed by then and its address used again.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_EQ(ShowingPopupMenu(), nullptr);
    EXPECT_EQ(deco->WindowState(), kwsNormal);
}

// Calls the link directly with the last argument true, which is what sets the tray mark. The rows
// are the same as in the ordinary system menu.
TEST_F(FormMenus, TheTrayMenuIsMarkedForTheTray) {
    Decorate();
    WhenShown({VK_ESCAPE});
    ZoMenuLinks.PopupSystemMenu(deco, deco->CreateSysMenu(), {10, 10}, true);
    EXPECT_TRUE(shownTray);
    EXPECT_EQ(shown, Entries());
}

// ---- Linked platform popup menu -------------------------------------------------------------------

TEST_F(FormMenus, ALinkedPlatformMenuShowsAsASkinnedCopyAndRunsTheChosenItem) {
    Decorate();
    auto* menu = new TPopupMenu(form_);
    std::string clicked;
    for (const char* caption : {"&Copy", "-", "&Paste", "&Delete"}) {
        auto* mi = new TMenuItem(menu);
        mi->SetCaption(caption);
        // The caption is captured as a pointer. It points at a string literal, so it stays valid
        // after the loop variable is gone.
        mi->OnClick = [&clicked, caption](TObject*) { clicked += caption; };
        menu->Items()->Add(mi);
    }
    menu->Items()->Items(2)->SetEnabled(false);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    deco->SetSystemMenuLink(menu);
    WhenShown({VK_DOWN, VK_DOWN, VK_RETURN});  // past the separator and the disabled item
    deco->SysMenu();
    // The platform menu's own OnPopup still fires, once, although a copy is what appears.
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(shown, (std::vector<TShownItem>{{"&Copy", -1, true}, {"-", -1, true}, {"&Paste", -1, false},
                                              {"&Delete", -1, true}}));
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicked, "&Delete");
    EXPECT_EQ(menu->Items()->Items(0)->Name(), "") << "the platform menu is left as it was";

    // A platform menu freed before the posted click ran: the click is dropped.
    clicked.clear();
    WhenShown({VK_RETURN});
    deco->SysMenu();
    // The menu has closed and its click is queued, so deleting the platform menu here leaves that
    // click without a target. The decorator's link is cleared by the same deletion.
    delete menu;
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicked, "");
    EXPECT_EQ(deco->SystemMenuLink(), nullptr);
}

TEST_F(FormMenus, ALinkedSkinnedMenuPopsUpItself) {
    // A tray service that accepts every request, so that MinToTray reaches the tray state without
    // a real notification area.
    struct TTray : ITrayService {
        bool Available() override { return true; }
        bool Add(const NOTIFYICONDATA&) override { return true; }
        bool Modify(const NOTIFYICONDATA&) override { return true; }
        bool Delete(const NOTIFYICONDATA&) override { return true; }
    } tray;
    ITrayService* old = SetTrayService(&tray);
    // Puts the old service back even if the ASSERT below leaves the test early. It is declared
    // after tray and so runs before tray is destroyed, and the global pointer does not outlive its
    // object.
    auto back = ScopeExit([old] { SetTrayService(old); });
    Decorate();
    auto* menu = new TZoCustomPopupMenu(form_);
    int clicks = 0;
    auto* item = new TZoCustomItem(form_);
    item->SetCaption(u"&Hide");
    item->OnClick = [&](TObject*) { ++clicks; };
    menu->Items()->Add(item);
    deco->SetTrayMenuLink(menu);
    deco->MinToTray();
    ASSERT_EQ(deco->WindowState(), kwsTray);
    WhenShown({VK_RETURN});
    // In the tray state SysMenu opens the tray link. The popup is the linked menu itself, so the
    // live count of copies stays at zero.
    deco->SysMenu();
    EXPECT_EQ(shown, (std::vector<TShownItem>{{"&Hide", -1, true}}));
    EXPECT_TRUE(shownTray);
    EXPECT_EQ(ZoFormMenusLivePopups(), 0) << "no copy is made";
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicks, 1);
    // Done while the fake service is still installed, because the scope exit takes it away right
    // after.
    deco->Restore();
}

// ---- Window menu ----------------------------------------------------------------------------------

TEST_F(FormMenus, TheWindowMenuListsTheChildrenAndAClickActivatesOne) {
    auto* frame = new TForm(nullptr);
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 600, 400);
    frame->Show();
    auto* parentDeco = new TZoCustomForm(frame);
    parentDeco->Loaded();
    auto* window = new TZoCustomItem(frame);
    window->SetCaption(u"&Window");
    auto* cascade = new TZoCustomItem(frame);
    cascade->SetCaption(u"&Cascade");
    window->Add(cascade);
    parentDeco->SetWindowMenu(window);
    std::vector<TForm*> children;
    for (const char* caption : {"one", "two", "three"}) {
        auto* child = new TForm(frame);
        child->SetFormStyle(fsMDIChild);
        child->SetText(caption);
        child->Show();
        (new TZoCustomForm(child))->Loaded();
        children.push_back(child);
    }
    parentDeco->UpdateWindowMenu();
    parentDeco->UpdateWindowMenu();  // a rebuild replaces the entries, it adds none
    auto listed = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < window->Count(); ++i) {
            TZoCustomItem* item = window->Items(i);
            // A star marks a checked row, so one string comparison covers both caption and check.
            out.push_back(cp949::FromWide(item->Caption()) + (item->Checked() ? "*" : ""));
        }
        return out;
    };
    ASSERT_EQ(frame->ActiveMDIChild(), children[2]);
    EXPECT_EQ(listed(), (std::vector<std::string>{"&Cascade", "-", "three*", "two", "one"}));
    // WindowMenuEntries holds the separator and the children but not the item's own "Cascade",
    // hence the shift by one: row 1 pairs with entry 0.
    for (int i = 1; i < window->Count(); ++i) EXPECT_EQ(window->Items(i)->Name(), parentDeco->WindowMenuEntries()[size_t(i - 1)].Name);

    // Row 0 is Cascade, 1 the separator, 2 "three", 3 "two" and 4 "one". After the click the order
    // stays and only the check moves.
    window->Items(4)->DoClick();  // "one"
    qtdrv::ProcessEvents();
    EXPECT_EQ(frame->ActiveMDIChild(), children[0]);
    EXPECT_EQ(listed()[4], "one*");
    EXPECT_EQ(listed()[2], "three") << "the check moves to the clicked child";

    // The parent's decorator freed: the entries stay but a click reaches nothing.
    TZoCustomItem* two = window->Items(3);
    delete parentDeco;
    two->DoClick();
    qtdrv::ProcessEvents();
    EXPECT_EQ(frame->ActiveMDIChild(), children[0]);
    delete frame;
}

// ---- Menu bar --------------------------------------------------------------------------------------

class FormMenuBar : public FormMenus {
protected:
    void SetUp() override {
        FormMenus::SetUp();
        bar = new TZoCustomMenuBar(form_);
        bar->SetParent(form_);
        bar->SetAlign(alTop);
        file = Item(bar->Items(), u"&File");
        open = Item(file, u"&Open");
        save = Item(file, u"&Save");
        save->SetShortCut(TextToShortCut("F2"));
        quit = Item(file, u"E&xit");
        quit->SetShortCut(TextToShortCut("Alt+X"));
        bar->Loaded();
        Decorate();
        deco->SetMenuBar(bar);
    }
    TZoCustomItem* Item(TZoCustomItem* parent, const char16_t* caption) {
        auto* i = new TZoCustomItem(form_);
        i->SetCaption(caption);
        // Appends to one shared string, so a test sees which items fired and also whether one
        // fired twice. The caption pointer must refer to a literal, since it is read when the
        // click comes.
        i->OnClick = [this, caption](TObject*) { clicked += cp949::FromWide(caption); };
        parent->Add(i);
        return i;
    }
    TZoCustomMenuBar* bar = nullptr;
    TZoCustomItem *file = nullptr, *open = nullptr, *save = nullptr, *quit = nullptr;
    std::string clicked;
};

TEST_F(FormMenuBar, AShortCutOnTheDecoratedFormFiresItsItem) {
    const struct {
        Word key;
        TShiftState shift;
        bool handled;
        const char* clicked;
    } cases[] = {
        {VK_F2, {}, true, "&Save"},
        {'X', TShiftState() << ssAlt, true, "E&xit"},
        {VK_F3, {}, false, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.clicked);
        clicked.clear();
        // IsShortCut only answers whether the key was taken. The item's click is posted, so it
        // shows in clicked after the queue has run.
        EXPECT_EQ(form_->IsShortCut(k.key, k.shift), k.handled);
        qtdrv::ProcessEvents();
        EXPECT_EQ(clicked, k.clicked);
    }
}

TEST_F(FormMenuBar, AltWithALetterOpensTheBarsMenu) {
    // Set before the bar's loop is entered, since the test gets no control while it runs. Enter is
    // queued just as File is about to drop and then picks its first row, Open.
    file->OnBeforeDropDown = [this](TObject*) { PostMessage(form_->Handle(), WM_KEYDOWN, VK_RETURN, 0); };
    form_->Perform(WM_SYSCOMMAND, SC_KEYMENU, 'f');
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicked, "&Open");
    // The menu loops have used up their messages, and no stray key is left for the next test.
    EXPECT_EQ(QueuedMessageCount(), 0);
}

// The bar's MDI buttons exist from the start but stay hidden until a child is maximized. Restoring
// the child hides them again and clears the bar's reference to it.
TEST_F(FormMenuBar, AMaximizedMDIChildShowsItsButtonsOnTheParentsBar) {
    form_->Hide();
    auto* frame = new TForm(nullptr);
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 600, 400);
    frame->Show();
    auto* frameBar = new TZoCustomMenuBar(frame);
    frameBar->SetParent(frame);
    frameBar->SetAlign(alTop);
    frameBar->Loaded();
    auto* frameDeco = new TZoCustomForm(frame);
    frameDeco->Loaded();
    frameDeco->SetMenuBar(frameBar);
    auto* child = new TForm(frame);
    child->SetFormStyle(fsMDIChild);
    child->Show();
    auto* childDeco = new TZoCustomForm(child);
    childDeco->Loaded();
    ASSERT_NE(frameBar->MDIItem(1), nullptr);
    EXPECT_FALSE(frameBar->MDIItem(1)->Visible());
    childDeco->Maximize();
    EXPECT_TRUE(frameBar->MDIItem(1)->Visible());
    // The bar is given the child's decorator, not the child form.
    EXPECT_EQ(frameBar->Items()->ActiveMDIForm(), childDeco);
    childDeco->Restore();
    EXPECT_FALSE(frameBar->MDIItem(1)->Visible());
    EXPECT_EQ(frameBar->Items()->ActiveMDIForm(), nullptr);
    delete frame;
}

// Uses plain TEST because it starts and shuts down the library itself. The links are function
// pointers that are null outside that span, so code calling them depends on the library having
// started.
TEST(FormMenuLinks, AreSetWhileTheLibraryRunsAndClearedAfter) {
    InitForms();
    ZoControlsStartUp();
    EXPECT_NE(ZoMenuLinks.PopupSystemMenu, nullptr);
    EXPECT_NE(ZoMenuLinks.PopupMenuLink, nullptr);
    EXPECT_NE(ZoMenuLinks.SyncWindowMenu, nullptr);
    EXPECT_NE(ZoMenuLinks.IsShortCut, nullptr);
    EXPECT_NE(ZoMenuLinks.EnterLoop, nullptr);
    EXPECT_NE(ZoMenuLinks.ShowMDIItems, nullptr);
    EXPECT_NE(ZoMenuLinks.HideMDIItems, nullptr);
    ZoControlsShutDown();
    EXPECT_EQ(ZoMenuLinks.PopupSystemMenu, nullptr);
    EXPECT_EQ(ZoMenuLinks.SyncWindowMenu, nullptr);
    EXPECT_EQ(ZoMenuLinks.IsShortCut, nullptr);
}

}  // namespace
