// The menu bar and the popup menu as containers: MDI buttons, bevel and automatic height,
// the registry of live containers, popup menus shown one at a time, a drop-down whose loop
// raises, the first-only animation, and the conversion of a platform menu.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/MessageQueue.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoOptions.h"
#include "skin/ZoUtils.h"
#include "SkinFixture.h"

namespace {

// Drives TZoCustomMenuBar, TZoCustomPopupMenu and the drop-down window on a form with a live
// message queue. A typical test fills a bar or a root item through the helpers Bar and Child,
// performs one operation and compares the state it leaves. Popup normally runs a message loop and
// returns once its menu has closed, so the key that steers or closes a menu is posted before the
// call, or from a handler that runs inside it. The decorator declared here plays the MDI child and
// records which command a bar button sent to it.
class TRecordingDecorator : public TZoCustomForm {
public:
    using TZoCustomForm::TZoCustomForm;
    // Holds one letter per command in the order of the calls, so a single string comparison checks
    // both which override ran and in what sequence.
    std::string calls;
    void Close() override { calls += "C"; }
    void Restore() override { calls += "R"; }
    void Minimize() override { calls += "M"; }
    void SysMenu() override { calls += "S"; }
};

class MenuBar : public SkinControlsTest {
protected:
    // The form owns the bar and its items, so the tests delete neither. Loaded is left to the
    // caller, because some properties, such as the bevel, are set between building the bar and
    // loading it.
    TZoCustomMenuBar* Bar(TForm* f) {
        auto* bar = new TZoCustomMenuBar(f);
        bar->SetParent(f);
        bar->SetAlign(alTop);
        for (const char16_t* c : {u"&File", u"&Edit"}) {
            auto* i = new TZoCustomItem(f);
            i->SetCaption(c);
            bar->Items()->Add(i);
        }
        return bar;
    }
    TZoCustomItem* Child(TZoCustomItem* parent, const char16_t* caption) {
        auto* i = new TZoCustomItem(Form());
        i->SetCaption(caption);
        parent->Add(i);
        return i;
    }
};

TEST_F(MenuBar, AnMDIFormsBarGetsFourHiddenButtonsThatShowAtItsEnds) {
    TForm* f = Form(400, 200);
    f->SetFormStyle(fsMDIForm);
    TZoCustomMenuBar* bar = Bar(f);
    bar->Loaded();
    // The two items from Bar plus four buttons make six. Button 4 goes in front, which moves File
    // and Edit to indexes 1 and 2, and buttons 3, 2 and 1 follow at indexes 3 to 5. Code that
    // addresses the bar's items by index after Loaded has to allow for this shift.
    ASSERT_EQ(bar->Items()->Count(), 6);
    EXPECT_EQ(bar->Items()->Items(0)->MDIButton, 4);
    EXPECT_EQ(bar->Items()->Items(3)->MDIButton, 3);
    EXPECT_EQ(bar->Items()->Items(4)->MDIButton, 2);
    EXPECT_EQ(bar->Items()->Items(5)->MDIButton, 1);
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(bar->MDIItem(k)->Visible());
    TRecordingDecorator child(nullptr);
    bar->ShowMDIItems(&child);
    // The right-hand group is laid out from the bar's right edge leftwards: button 1 touches the
    // edge, button 2 ends where 1 begins, and button 3 ends where 2 begins. MDIItem takes the
    // button number, not the index in Items.
    TRect close, restore, minimize;
    bar->View()->GetItemRect(bar->MDIItem(1), close);
    bar->View()->GetItemRect(bar->MDIItem(2), restore);
    bar->View()->GetItemRect(bar->MDIItem(3), minimize);
    EXPECT_EQ(close.Right, bar->Width());
    EXPECT_EQ(close.Width(), close.Height()) << "square";
    EXPECT_EQ(restore.Right, close.Left);
    EXPECT_EQ(minimize.Right, restore.Left);
    // Click runs the command at once, so the letters can be compared without pumping messages.
    // Buttons 1 to 4 call Close, Restore, Minimize and SysMenu in turn.
    for (int k = 1; k <= 4; ++k) bar->MDIItem(k)->Click();
    EXPECT_EQ(child.calls, "CRMS");
    bar->HideMDIItems();
    EXPECT_FALSE(bar->MDIItem(1)->Visible());
    // The decorator freed while its buttons show: the bar and the items let it go.
    auto* gone = new TRecordingDecorator(nullptr);
    bar->ShowMDIItems(gone);
    EXPECT_EQ(bar->MDIItem(1)->ActiveMDIForm(), gone);
    // The bar is still showing buttons for this form, so each reference to it has to be cleared by
    // the form's destruction; otherwise the Click below would call into freed memory.
    delete gone;
    EXPECT_EQ(bar->MDIItem(1)->ActiveMDIForm(), nullptr);
    bar->MDIItem(1)->Click();  // nothing to close
}

TEST_F(MenuBar, AnOrdinaryFormsBarHasNoMDIButtons) {
    TZoCustomMenuBar* bar = Bar(Form());
    bar->Loaded();
    EXPECT_EQ(bar->Items()->Count(), 2);
    EXPECT_EQ(bar->MDIItem(1), nullptr);
}

TEST_F(MenuBar, AutoSizeFollowsTheItemsWithRoomForTheBevel) {
    TZoCustomMenuBar* bar = Bar(Form());
    bar->SetShowBevel(true);
    bar->Loaded();
    // The row of items takes 20 pixels and the bevel adds 2 while the bar is aligned to the top.
    EXPECT_EQ(bar->Height(), 20 + 2);
    bar->SetAlign(alNone);
    bar->SetHeight(40);
    EXPECT_EQ(bar->Height(), 40) << "bounds set from code stand";
    bar->Items()->Items(0)->SetCaption(u"&Files");
    // The caption change triggers a new layout, which replaces the 40 set by hand. The bevel is
    // still switched on, yet the expected height is 20 and not 22, because the bar is no longer
    // aligned.
    EXPECT_EQ(bar->Height(), 20) << "the next layout takes the items' height";
    bar->SetAutoSize(false);
    bar->SetHeight(40);
    bar->Items()->Items(0)->SetCaption(u"&File");
    // With automatic sizing off, the same kind of caption change leaves the height alone.
    EXPECT_EQ(bar->Height(), 40);
}

TEST_F(MenuBar, ChangesToTheItemsRelayTheBarOnlyAfterLoading) {
    TZoCustomMenuBar* bar = Bar(Form());
    TRect r;
    bar->View()->GetItemRect(bar->Items()->Items(0), r);
    bar->Loaded();
    // The width is read after Loaded, since only from then on does a caption change lay the bar
    // out again. The longer caption must then widen the view without any explicit call.
    const int before = bar->View()->Size().X;
    bar->Items()->Items(0)->SetCaption(u"&File and more");
    EXPECT_GT(bar->View()->Size().X, before);
    EXPECT_EQ(bar->Items()->Items(0)->OwnerForm(), Form());
}

TEST_F(MenuBar, ContainersAreRegisteredWhileTheyLive) {
    const int before = ContainerClassCount();
    auto* a = new TZoCustomMenuBar(nullptr);
    auto* b = new TZoCustomMenuBar(nullptr);
    auto* p = new TZoCustomPopupMenu(nullptr);
    // Three containers add only two entries, because the registry counts classes and the two bars
    // share one.
    EXPECT_EQ(ContainerClassCount(), before + 2);
    auto* item = new TZoCustomItem(nullptr);
    // The item finds its place through the registry: the popup menu's class is registered, so
    // naming the menu as parent component puts the item under the menu's root item.
    item->SetParentComponent(p);
    EXPECT_EQ(item->Parent(), p->Items());
    // The item was created without an owner, so the test frees it itself, while the root that
    // holds it is still alive.
    delete item;
    delete a;
    // Deleting one bar must not drop the class, since b still depends on the entry. Only when the
    // last bar goes does the lookup return null.
    EXPECT_EQ(GetItemClass(ContainerClassOf<TZoCustomMenuBar>()), &TZoCustomItem::Create);
    delete b;
    EXPECT_EQ(GetItemClass(ContainerClassOf<TZoCustomMenuBar>()), nullptr);
    delete p;
    EXPECT_EQ(ContainerClassCount(), before);
}

TEST_F(MenuBar, ASecondPopupMenuShowsOnceTheFirstHasClosed) {
    TForm* f = Form(300, 200, true);
    auto* probe = new TProbe(f);
    probe->SetParent(f);
    auto* first = new TZoCustomPopupMenu(f);
    auto* second = new TZoCustomPopupMenu(f);
    Child(first->Items(), u"one");
    Child(second->Items(), u"two");
    std::string order;
    first->OnPopup = [&](TObject*) {
        order += "1";
        // The message is posted and not handled here, so the probe fires inside the first menu's
        // loop, which is the moment at which a second Popup has to be held back.
        PostMessage(probe->Handle(), WM_PROBE, 0, 0);
    };
    second->OnPopup = [&](TObject*) {
        order += "2";
        EXPECT_EQ(ShowingPopupMenu(), second);
        // Escape is posted from the second menu's own OnPopup, so it reaches that menu and does
        // not close the first one.
        PostMessage(f->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    };
    probe->OnProbe = [&] {
        second->Popup(50, 50);
        order += "r";  // back in the first menu's loop, which then ends
    };
    int opening = 0;
    OnMenuOpening() = [&] { ++opening; };
    first->Popup(40, 40);
    OnMenuOpening() = nullptr;
    qtdrv::ProcessEvents();
    // The sequence shows the deferral: the first menu opens (1), the nested Popup returns without
    // showing anything (r), and the second menu opens after the first has closed (2). A nested
    // display would give "12r".
    EXPECT_EQ(order, "1r2");
    EXPECT_EQ(opening, 2) << "an open combo list hears of each menu";
    EXPECT_EQ(ShowingPopupMenu(), nullptr);
    EXPECT_EQ(QueuedMessageCount(), 0);
}

TEST_F(MenuBar, ALoopThatRaisesLeavesNoLinkBehind) {
    TForm* f = Form(300, 200, true);
    auto* root = new TZoCustomItem(f);
    auto* a = Child(root, u"a");
    Child(a, u"b");
    a->OnBeforeDropDown = [](TObject*) { throw Exception("no drop-down today"); };
    TZoItemView view(nullptr, false, voVertical);
    TProbe* probe = new TProbe(f);
    probe->SetParent(f);
    // Posted before Popup because that call does not return until its loop ends. The key moves
    // into a, whose OnBeforeDropDown then throws from within the running loop.
    PostMessage(f->Handle(), WM_KEYDOWN, VK_RIGHT, 0);  // opens a's sub-menu: it raises
    EXPECT_THROW(root->Popup(&view, 60, 60, TRect()), Exception);
    // The exception passes through Popup, so everything the loop had taken must be undone on the
    // way out: the link from the parent view, the role of queue reader and the mouse capture. A
    // leftover link would point at a window that is gone.
    EXPECT_EQ(view.ChildView, nullptr);
    EXPECT_FALSE(QueueReaderActive());
    EXPECT_EQ(CaptureHandle, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuBar, OnlyTheFirstDropDownOfAnActivationIsAnimated) {
    TForm* f = Form(300, 200, true);
    std::vector<bool> animated;
    // A drop-down reports its animation flag to the test when its loop starts.
    struct TWatch : TZoCustomItem {
        using TZoCustomItem::TZoCustomItem;
        // A local struct cannot use the test's local variables, so the list is reached through
        // this pointer, which must be set before the first Popup.
        std::vector<bool>* out = nullptr;
        TZoPopupWindow* CreatePopupWindowClass(TComponent* o, TZoItemView* v) override {
            auto* w = TZoCustomItem::CreatePopupWindowClass(o, v);
            out->push_back(w->Animated());
            return w;
        }
    };
    auto* root = new TWatch(f);
    root->out = &animated;
    auto* s1 = Child(root, u"s1");
    Child(s1, u"leaf");
    TZoPopupMenuOptions options;
    options.Animation()->Enabled = true;
    root->SetPopupMenuOptions(&options);
    // Set after the children exist, because the flag is passed down the tree to the items present
    // at that time.
    root->SetFirst(true);
    root->SetOnlyFirst(true);
    PostMessage(f->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    root->Popup(nullptr, 50, 50, TRect());
    EXPECT_EQ(animated, std::vector<bool>{true});
    // Showing the drop-down clears the flag in the sub-items too, so a sub-menu opened later in
    // the same activation would not be animated either.
    EXPECT_FALSE(s1->First()) << "the first drop-down used the animation up";
    PostMessage(f->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    root->Popup(nullptr, 50, 50, TRect());
    EXPECT_EQ(animated, (std::vector<bool>{true, false}));
    root->SetOnlyFirst(false);
    PostMessage(f->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    root->Popup(nullptr, 50, 50, TRect());
    // With the restriction lifted the spent flag no longer matters, and the third drop-down is
    // animated again: true, false, true.
    EXPECT_EQ(animated, (std::vector<bool>{true, false, true}));
    // The options object is local to the test while the item lives on with the form, so the item
    // has to let go of it first.
    root->SetPopupMenuOptions(nullptr);
}

// ---- Conversion ---------------------------------------------------------------------------------
TEST_F(MenuBar, ConversionCopiesTheTreeAndTakesTheNames) {
    TForm* f = Form();
    auto* menu = new TMainMenu(f);
    auto* file = new TMenuItem(f);
    file->SetName("File1");
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* open = new TMenuItem(f);
    open->SetName("Open1");
    open->SetCaption("&Open");
    open->SetShortCut(ShortCut('O', {ssCtrl}));
    int clicks = 0;
    open->OnClick = [&](TObject*) { ++clicks; };
    file->Add(open);
    auto* unnamed = new TMenuItem(f);
    unnamed->SetCaption("Quiet");
    unnamed->SetEnabled(false);
    file->Add(unnamed);
    // A name the renaming would take is in use already.
    auto* squatter = new TComponent(f);
    squatter->SetName("Open1_old");

    auto* root = new TZoCustomItem(f);
    TStringList log;
    // Without an item class there is nothing to create items with, so the call returns early. The
    // log stays empty, which is why the fixed line numbers checked further down count from the
    // second call alone.
    DoConvert(root, menu, f, nullptr, &log);
    EXPECT_EQ(root->Count(), 0);
    EXPECT_EQ(log.Count(), 0) << "no item class: nothing, not even a log line";

    DoConvert(root, menu, f, &TZoCustomItem::Create, &log);
    ASSERT_EQ(root->Count(), 1);
    TZoCustomItem* nf = root->Items(0);
    EXPECT_EQ(nf->Name(), "File1");
    EXPECT_EQ(file->Name(), "File1_old");
    ASSERT_EQ(nf->Count(), 2);
    TZoCustomItem* no = nf->Items(0);
    EXPECT_EQ(no->Name(), "Open1");
    EXPECT_NE(open->Name(), "Open1_old") << "a free name is picked";
    // A position of 0 from rfind with start 0 means the name begins with Open1_old. The exact
    // ending is left open; it only has to differ from the name already in use.
    EXPECT_EQ(open->Name().rfind("Open1_old", 0), 0u);
    EXPECT_EQ(no->Caption(), u"&Open");
    EXPECT_EQ(no->ShortCut(), ShortCut('O', {ssCtrl}));
    // The copy carries the original's handler, so clicking the new item raises the counter that
    // was attached to the old one.
    no->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(nf->Items(1)->Enabled());
    EXPECT_TRUE(nf->Items(1)->Name().empty());
    EXPECT_TRUE(unnamed->Name().empty()) << "nothing to step aside from";
    // The texts are compared exactly as the converter writes them, spelling included, so a change
    // of wording there has to be made here as well.
    EXPECT_EQ(log.Strings(1), "Start menu convetion");
    EXPECT_EQ(log.Strings(3), " Convertion item: File1");
    EXPECT_EQ(log.Strings(log.Count() - 1), "Menu convetion complete !");
}

}  // namespace

// A drop-down's decorator: a borderless, fixed form whose 3-pixel frame holds the view, and
// which draws that frame only while the view has items.
TEST_F(MenuBar, ADropDownsDecoratorFramesItsView) {
    TForm* f = Form(300, 200);
    auto* root = new TZoCustomItem(f);
    Child(root, u"one");
    Child(root, u"two");
    // The window is owned by this pointer and the decorator by the window, so deco must not be
    // deleted separately.
    std::unique_ptr<TZoPopupWindow> w(root->CreatePopupWindowClass(f, nullptr));
    TZoPopupForm* deco = w->Form();
    ASSERT_NE(deco, nullptr);
    EXPECT_EQ(deco->ClassName(), "TZoPopupForm");
    EXPECT_EQ(deco->PopupWindow(), w.get());
    EXPECT_EQ(deco->BorderStyle(), kbsNone);
    EXPECT_TRUE(deco->BorderIcons().Empty());
    EXPECT_FALSE(deco->Dragging()->Sizeable);
    EXPECT_FALSE(deco->Dragging()->Moveable);
    EXPECT_EQ(deco->GetMinTrackSize(), TPoint(10, 10));
    // Owned by the window and hooking it from the start.
    EXPECT_EQ(deco->Owner(), w.get());
    EXPECT_EQ(deco->GetWinControl(), w.get());
    ASSERT_NE(HookListIfAny(), nullptr);
    ASSERT_NE(HookListIfAny()->FindControlHook(w.get()), nullptr);
    EXPECT_EQ(HookListIfAny()->FindControlHook(w.get())->HookCount(), 1);
    // Starting from an empty rectangle makes sure that the sizes below come from CalcSize. The
    // view is inset by 3 pixels on each side, so the menu is 6 pixels wider than the view.
    w->SetBounds(0, 0, 0, 0);
    w->CalcSize();
    EXPECT_EQ(w->GetClientBounds(), (TRect{3, 3, w->MenuWidth() - 3, w->MenuHeight() - 3}));
    EXPECT_EQ(w->View()->Position(), TPoint(3, 3));
    EXPECT_EQ(w->View()->Size().X + 6, w->MenuWidth());
    TBitmap pic(w->Width(), w->Height(), pf32bit);
    // Lime serves as a marker: a pixel that is still lime was not painted. The corner must have
    // changed, and the centre must not.
    pic.Canvas()->Brush()->SetColor(clLime);
    pic.Canvas()->FillRect({0, 0, w->Width(), w->Height()});
    deco->PaintNonClientArea(pic.Canvas());
    EXPECT_NE(pic.Canvas()->Pixels(0, 0), clLime);
    EXPECT_EQ(pic.Canvas()->Pixels(w->MenuWidth() / 2, w->MenuHeight() / 2), clLime);  // the frame only
}
