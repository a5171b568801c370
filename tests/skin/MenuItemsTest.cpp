// Menu items as data: the tree and its change notices, searches, shortcuts, the action link
// with its stored-property answers, deferred clicks and the container registry.
#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoMenuItems.h"
#include "SkinFixture.h"

namespace {

// Checks TZoCustomItem without a menu window: items are built under a plain owner component,
// changed, searched and clicked, and the results are read back from the items. DoClick does not
// run a handler itself while ClickHandler is set; it posts a message, and the handler runs when
// ProcessEvents pumps the queue. Tests of deferred clicks therefore pump before they judge the
// outcome, while two shortcut tests clear ClickHandler to get immediate clicks and put it back at
// the end. The action tests link an item to a TAction and follow which values are copied, and the
// last test covers the registry through which an item finds its container.
class MenuItems : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        owner_ = new TComponent(nullptr);
    }
    // Deleting the owner frees the items a test has left over, and this happens before the base
    // fixture is taken down.
    void TearDown() override {
        delete owner_;
        SkinControlsTest::TearDown();
    }
    // The caption is set before the item joins the parent, so the parent hears of the insertion
    // but not of the caption.
    TZoCustomItem* Item(const char16_t* caption = u"", TZoCustomItem* parent = nullptr) {
        auto* i = new TZoCustomItem(owner_);
        i->SetCaption(caption);
        if (parent) parent->Add(i);
        return i;
    }
    // Builds a key-down message as a form would receive it. With alt set, bit 29 of LParam
    // (0x20000000) is on, which is how Windows marks a key pressed while Alt is held. The cast
    // reads the same message as a key record, and the result is returned by value.
    static TWMKey Key(Word vk, bool alt = false) {
        TMessage m;
        m.Msg = WM_KEYDOWN;
        m.WParam = vk;
        m.LParam = alt ? 0x20000000 : 0;
        return reinterpret_cast<TWMKey&>(m);
    }
    TComponent* owner_ = nullptr;
};

TEST_F(MenuItems, InsertRefusesASecondParentAndLeavesBothTrees) {
    auto* a = Item();
    auto* b = Item();
    auto* child = Item(u"x", a);
    // A try block is used in place of EXPECT_THROW because the message text is checked as well.
    try {
        b->Add(child);
        FAIL() << "no error";
    } catch (const EZoItemError& e) {
        EXPECT_STREQ(e.what(), "Toolbar item already inserted");
    }
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(b->Count(), 0);
    EXPECT_EQ(child->Parent(), a);
    // With one child, index 1 is already past the end, and -1 and 3 are out of range too. Each
    // call must throw before it touches the list, so the count is still 1 afterwards. The item
    // passed to Insert stays with owner_.
    EXPECT_THROW(a->Items(1), EListError);
    EXPECT_THROW(a->Delete(-1), EListError);
    EXPECT_THROW(a->Insert(3, Item()), EListError);
    EXPECT_EQ(a->Count(), 1);
}

TEST_F(MenuItems, ChangesReachTheItemAndTheRoot) {
    auto* root = Item();
    auto* sub = Item(u"sub", root);
    int rootCalls = 0, subCalls = 0;
    root->OnInternalChange = [&](TObject*) { ++rootCalls; };
    root->Change();
    EXPECT_EQ(rootCalls, 2) << "once as the item, once as the root";
    rootCalls = 0;
    sub->OnInternalChange = [&](TObject*) { ++subCalls; };
    // None of these three calls may send a notice. The caption and the list are unchanged, and the
    // image index is new but neither the item nor the root has an image list.
    sub->SetCaption(u"sub");  // same value
    sub->SetImageIndex(3);
    sub->SetImages(nullptr);
    EXPECT_EQ(rootCalls + subCalls, 0);
    // A real change is reported once at the item and once at the root. The doubled count above
    // arises because there the root is both.
    sub->SetChecked(true);
    EXPECT_EQ(subCalls, 1);
    EXPECT_EQ(rootCalls, 1);
    // Clear: one change per child, children parentless and alive.
    auto* x = Item(u"x", root);
    auto* y = Item(u"y", root);
    rootCalls = 0;
    root->Clear();
    // Three children, sub, x and y, are removed one at a time, and each removal notifies the root
    // twice, which gives 6.
    EXPECT_EQ(rootCalls, 2 * 3) << "each Delete notifies as item and as root";
    for (TZoCustomItem* c : {sub, x, y}) EXPECT_EQ(c->Parent(), nullptr);
}

TEST_F(MenuItems, FreeingLeavesTheParentAndFreesTheChildren) {
    auto* root = Item();
    auto* sub = Item(u"sub", root);
    auto* leaf = Item(u"leaf", sub);
    // The leaf belongs to owner_ as a component but to sub as a child item. Freeing sub must free
    // it, and exactly once, although owner_ is deleted later in TearDown.
    TFreeWatcher watch(leaf);
    delete sub;
    EXPECT_EQ(root->Count(), 0);
    EXPECT_EQ(watch.Freed, 1);
}

TEST_F(MenuItems, SearchesByShortCutAndAccelerator) {
    auto* root = Item();
    auto* file = Item(u"&File", root);
    auto* prof = Item(u"Pro&file", root);
    auto* plain = Item(u"Find", root);
    plain->SetShortCut(ShortCut(VK_F5, {}));
    // The search begins with the item it is called on. A root without a shortcut holds 0, so
    // looking for 0 returns the root itself and not null.
    EXPECT_EQ(root->FindItem(0, fkShortCut), root) << "the root has no shortcut either";
    EXPECT_EQ(root->FindItem(ShortCut(VK_F5, {}), fkShortCut), plain);
    plain->OnClick = [](TObject*) {};
    // Unlike the shortcut search, a search for 0 by handle or by command finds nothing.
    EXPECT_EQ(root->FindItem(0, fkHandle), nullptr);
    EXPECT_EQ(root->FindItem(0, fkCommand), nullptr);
    // The letter after the ampersand counts, in either case, and the first match in child order
    // wins. Once "&File" is removed, the f in "Pro&file" is the next match.
    EXPECT_EQ(root->FindItemByChar('f'), file);
    EXPECT_EQ(root->FindItemByChar('F'), file);
    root->Remove(file);
    EXPECT_EQ(root->FindItemByChar('f'), prof);
    EXPECT_EQ(root->FindItemByChar('i'), nullptr) << "Find has no marker";
}

TEST_F(MenuItems, LevelAndSubtreeSetters) {
    auto* root = Item();
    auto* sub = Item(u"sub", root);
    auto* grand = Item(u"g", sub);
    root->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(sub->BiDiMode(), bdRightToLeft);
    // The reading direction goes down one level only, to the direct children. The two setters
    // below reach the grandchild as well.
    EXPECT_EQ(grand->BiDiMode(), bdLeftToRight);
    root->SetFirst(true);
    EXPECT_TRUE(grand->First());
    root->SetDrawingDisabled(true);
    EXPECT_TRUE(grand->DrawingDisabled());
}

TEST_F(MenuItems, ImagesComeFromTheRootAndAreLetGoWhenFreed) {
    auto* root = Item();
    auto* sub = Item(u"sub", root);
    auto* leaf = Item(u"leaf", sub);
    auto* rootList = new TImageList(owner_);
    auto* subList = new TImageList(owner_);
    root->SetImages(rootList);
    sub->SetImages(subList);
    // The leaf has no list of its own, so it takes the root's and skips the one set at sub.
    EXPECT_EQ(leaf->GetImgList(), rootList) << "the parent's list is not consulted";
    // Deleting a list must clear the references to it: sub loses its own list, and after the
    // root's list has gone the leaf finds none.
    delete subList;
    EXPECT_EQ(sub->Images(), nullptr);
    delete rootList;
    EXPECT_EQ(leaf->GetImgList(), nullptr);
}

TEST_F(MenuItems, IgnoredClicks) {
    auto* root = Item();
    auto* line = Item(u"-", root);
    auto* off = Item(u"off", root);
    off->SetEnabled(false);
    auto* parent = Item(u"parent", root);
    Item(u"child", parent);
    int clicks = 0;
    // Three reasons to ignore a click are tried together: a separator line, a disabled item and an
    // item that has children.
    for (TZoCustomItem* i : {line, off, parent}) {
        i->OnClick = [&](TObject*) { ++clicks; };
        i->DoClick();
    }
    // Pumping gives a wrongly posted click the chance to run; without it the zero below would
    // prove nothing.
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicks, 0);
}

TEST_F(MenuItems, AClickRunsOnALaterPassOfTheLoop) {
    auto* item = Item(u"go");
    TObject* sender = nullptr;
    item->OnClick = [&](TObject* s) { sender = s; };
    item->DoClick();
    EXPECT_EQ(sender, nullptr);
    qtdrv::ProcessEvents();
    EXPECT_EQ(sender, item);
}

TEST_F(MenuItems, APostedClickOfAFreedItemIsDropped) {
    int clicks = 0;
    auto* item = Item(u"go");
    item->OnClick = [&](TObject*) { ++clicks; };
    item->DoClick();
    // The click is still in the queue when the item goes. The new item may be given the same
    // memory, so comparing addresses alone would not be enough to tell that the message is stale.
    delete item;
    // A later item at the same address must not inherit the click either.
    auto* other = Item(u"other");
    other->OnClick = [&](TObject*) { ++clicks; };
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicks, 0);
    // Nor does a message whose LParam is no item of ours.
    int dummy = 0;
    // The pointer leads to an int, so the handler has to recognise it as unknown before treating
    // it as an item.
    PostMessage(ClickHandler->Handle(), WM_ITEMCLICK, 0, LPARAM(&dummy));
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicks, 0);
}

TEST_F(MenuItems, AnItemFreedWhileThePendingPaintsRunDropsItsClick) {
    int clicks = 0;
    auto* freer = Item(u"freer");
    auto* victim = Item(u"victim");
    victim->OnClick = [&](TObject*) { ++clicks; };
    freer->OnClick = [&](TObject*) { delete victim; };
    // The order of the two calls matters: the freer's click is queued first and deletes the victim
    // while the victim's own click is still waiting.
    freer->DoClick();
    victim->DoClick();
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicks, 0);
}

// ---- Action links -------------------------------------------------------------------------
struct ActionCopyCase {
    // Becomes the last part of the test's name through the generator passed to
    // INSTANTIATE_TEST_SUITE_P, so it has to be unique and made of letters and digits.
    const char* name;
    bool loading;        // the action is being loaded: only defaults are replaced
    bool itemDressed;    // the item holds values of its own first
    // Concerns only the properties the item was dressed with, namely caption, image index and
    // click handler. The others are at their defaults and are copied in all four cases.
    bool expectCopied;
};

class MenuItemActionCopy : public MenuItems, public ::testing::WithParamInterface<ActionCopyCase> {};

TEST_P(MenuItemActionCopy, CopiesAllOrOnlyDefaults) {
    const ActionCopyCase& c = GetParam();
    auto* a = new TAction(owner_);
    a->SetCaption("Save");
    a->SetChecked(true);
    a->SetEnabled(false);
    a->SetHelpContext(7);
    a->SetHint("hint");
    a->SetImageIndex(2);
    a->SetShortCut(ShortCut(VK_F2, {}));
    a->SetVisible(false);
    int executed = 0;
    a->OnExecute = [&](TObject*) { ++executed; };
    auto* item = Item();
    int own = 0;
    if (c.itemDressed) {
        item->SetCaption(u"Mine");
        item->SetImageIndex(5);
        item->OnClick = [&](TObject*) { ++own; };
    }
    // The loading state needs to be on only while the action is assigned; it is cleared right
    // after, so that the later click runs under normal conditions.
    if (c.loading) a->SetComponentState(csLoading);
    item->SetAction(a);
    a->SetComponentState(0);
    // An undressed item takes the action's values in either state. For LoadingKeepsOwn,
    // expectCopied is false and itemDressed is true, so the condition is false and the caption
    // must still be "Mine".
    EXPECT_EQ(item->Caption() == u"Save", c.expectCopied || !c.itemDressed);
    EXPECT_EQ(item->ImageIndex() == 2, c.expectCopied || !c.itemDressed);
    EXPECT_TRUE(item->Checked());
    EXPECT_FALSE(item->Enabled());
    EXPECT_EQ(item->HelpContext(), 7);
    EXPECT_EQ(item->Hint(), "hint");
    EXPECT_EQ(item->ShortCut(), ShortCut(VK_F2, {}));
    EXPECT_FALSE(item->Visible());
    // Click is called directly, so it runs at once and also on this item, which the action has
    // just disabled. DoClick would ignore it.
    item->Click();
    EXPECT_EQ(executed, c.expectCopied || !c.itemDressed ? 1 : 0);
    EXPECT_EQ(own, c.expectCopied || !c.itemDressed ? 0 : 1);
    // The handler is worth storing only if it is the item's own, so the expected answer is the
    // reverse of the copy condition: true for LoadingKeepsOwn and false for the other three.
    EXPECT_EQ(item->IsOnClickStored(), !(c.expectCopied || !c.itemDressed));
}

INSTANTIATE_TEST_SUITE_P(Table, MenuItemActionCopy,
                         ::testing::Values(ActionCopyCase{"Plain", false, false, true},
                                           ActionCopyCase{"PlainOverOwn", false, true, true},
                                           ActionCopyCase{"LoadingDefaults", true, false, true},
                                           ActionCopyCase{"LoadingKeepsOwn", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuItems, LinkedPropertiesFollowTheActionAndAreNotStored) {
    auto* a = new TAction(owner_);
    a->SetCaption("Open");
    auto* item = Item();
    item->SetAction(a);
    // A value that equals the action's is not stored, since the link supplies it again.
    EXPECT_FALSE(item->IsCaptionStored());
    EXPECT_FALSE(item->IsEnabledStored());
    a->SetCaption("Open file");
    EXPECT_EQ(item->Caption(), u"Open file");
    a->SetShortCut(ShortCut(VK_F3, {}));
    EXPECT_EQ(item->ShortCut(), ShortCut(VK_F3, {}));
    // Setting a different caption does not break the link. It makes the caption differ from the
    // action's, so it would be stored, but only until the next change of the action overwrites it.
    item->SetCaption(u"Mine");
    EXPECT_TRUE(item->IsCaptionStored());
    a->SetEnabled(false);
    EXPECT_EQ(item->Caption(), u"Open file") << "any change of the action copies all of it again";
    EXPECT_FALSE(item->Enabled());
    // A handler of the item's own is not the action's.
    item->OnClick = [](TObject*) {};
    EXPECT_TRUE(item->IsOnClickStored());
}

TEST_F(MenuItems, AFreedActionLeavesTheItem) {
    auto* a = new TAction(owner_);
    auto* item = Item();
    item->SetAction(a);
    // The item has to drop both the action and the link when the action dies, because the DoClick
    // below would otherwise follow a dangling pointer.
    delete a;
    EXPECT_EQ(item->Action(), nullptr);
    EXPECT_EQ(item->ActionLink(), nullptr);
    item->DoClick();
    qtdrv::ProcessEvents();  // nothing to run, nothing freed touched
}

TEST_F(MenuItems, ADeferredClickPrefersAnOwnHandlerOverTheAction) {
    auto* a = new TAction(owner_);
    int action = 0, own = 0;
    a->OnExecute = [&](TObject*) { ++action; };
    auto* viaAction = Item();
    viaAction->SetAction(a);
    auto* ownHandler = Item();
    ownHandler->SetAction(a);
    // Set after SetAction, which would replace the handler with the action's. From here on the
    // item's handler differs from the action's and takes precedence.
    ownHandler->OnClick = [&](TObject*) { ++own; };
    viaAction->DoClick();
    ownHandler->DoClick();
    qtdrv::ProcessEvents();
    // Two clicks are posted and each counter ends at 1, so the item with its own handler did not
    // run the action in addition.
    EXPECT_EQ(action, 1);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(a->ActionComponent(), nullptr) << "the link runs it without a component";
}

// ---- Shortcuts ----------------------------------------------------------------------------
TEST_F(MenuItems, ShortCutsAreFoundAndClickedUnlessAnAncestorIsDisabled) {
    auto* root = Item();
    auto* sub = Item(u"sub", root);
    auto* leaf = Item(u"leaf", sub);
    leaf->SetShortCut(ShortCut(VK_F6, {}));
    auto* altLeaf = Item(u"alt", root);
    altLeaf->SetShortCut(ShortCut('X', {ssAlt}));
    int clicks = 0;
    leaf->OnClick = [&](TObject*) { ++clicks; };
    // Adding 10 here and 1 for the other leaf lets one counter show which handlers ran: 11 means
    // each ran once.
    altLeaf->OnClick = [&](TObject*) { clicks += 10; };
    TWMKey k = Key(VK_F6);
    EXPECT_TRUE(root->IsShortCut(k));
    k = Key('X', true);
    EXPECT_TRUE(root->IsShortCut(k));
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicks, 11);
    // The leaf itself stays enabled; only its parent is switched off. The key still counts as
    // handled, so IsShortCut returns true, but no click follows.
    sub->SetEnabled(false);
    k = Key(VK_F6);
    EXPECT_TRUE(root->IsShortCut(k)) << "found";
    qtdrv::ProcessEvents();
    EXPECT_EQ(clicks, 11) << "not clicked";
    k = Key(VK_F7);
    EXPECT_FALSE(root->IsShortCut(k));
}

TEST_F(MenuItems, AShortCutWhoseItemGoesInItsClickReachesTheNewHolder) {
    TZoClickHandler* saved = ClickHandler;  // clicks at once, as without the handler
    // Without the handler the click runs inside IsShortCut, so the item can vanish while the
    // search is still working with it. The variable is global and must be restored before the test
    // ends.
    ClickHandler = nullptr;
    auto* root = Item();
    auto* first = Item(u"first", root);
    auto* second = Item(u"second", root);
    const TShortCut f8 = ShortCut(VK_F8, {});
    first->SetShortCut(f8);
    int secondClicks = 0;
    first->OnClick = [&](TObject*) {
        // The key is handed to second before first is freed, so a renewed search finds a live
        // holder. The search must not use first again after its click returns.
        second->SetShortCut(f8);
        delete first;
    };
    second->OnClick = [&](TObject*) { ++secondClicks; };
    TWMKey k = Key(VK_F8);
    EXPECT_TRUE(root->IsShortCut(k));
    EXPECT_EQ(secondClicks, 1);
    // Items that free themselves and hand the key on for ever: the search stops.
    std::function<void(TObject*)> relay = [&](TObject* s) {
        auto* next = Item(u"next", root);
        next->SetShortCut(f8);
        next->OnClick = relay;
        delete static_cast<TZoCustomItem*>(s);
    };
    second->OnClick = relay;
    k = Key(VK_F8);
    EXPECT_TRUE(root->IsShortCut(k));
    ClickHandler = saved;
}

TEST_F(MenuItems, AClickThatRaisesIsReportedNotThrown) {
    TZoClickHandler* saved = ClickHandler;
    ClickHandler = nullptr;
    auto* root = Item();
    auto* leaf = Item(u"leaf", root);
    leaf->SetShortCut(ShortCut(VK_F9, {}));
    leaf->OnClick = [](TObject*) { throw Exception("boom"); };
    int reported = 0;
    // An error in a click handler goes to the application's handler, and the key is still reported
    // as handled. The lambda refers to a local counter, so it is removed again below.
    Application->OnException = [&](TObject*, const std::exception&) { ++reported; };
    TWMKey k = Key(VK_F9);
    EXPECT_NO_THROW(EXPECT_TRUE(root->IsShortCut(k)));
    EXPECT_EQ(reported, 1);
    Application->OnException = nullptr;
    ClickHandler = saved;
}

// ---- Container registry -------------------------------------------------------------------
class FakeContainer : public TComponent {
public:
    using TComponent::TComponent;
    TZoCustomItem* Root = nullptr;
};
// Adds nothing of its own; it exists to tell a lookup by exact class from one that accepts derived
// instances.
class FakeContainer2 : public FakeContainer {
public:
    using FakeContainer::FakeContainer;
};

TEST_F(MenuItems, RegistryCountsAndFindsByInstance) {
    const int before = ContainerClassCount();
    // The registry calls this to put an item into a container. The cast holds for FakeContainer2
    // as well, because that class derives from FakeContainer.
    auto insert = [](TComponent* c, TZoCustomItem* i) { static_cast<FakeContainer*>(c)->Root->Add(i); };
    auto itemClass = [](TZoItemClass& cls) { cls = &TZoCustomItem::Create; };
    RegisterContainerClass(ContainerClassOf<FakeContainer>(), insert, itemClass);
    // Registering the same class again raises its use count and adds no second entry, so it takes
    // two calls of UnregisterContainerClass to remove it.
    RegisterContainerClass(ContainerClassOf<FakeContainer>(), insert, itemClass);
    EXPECT_EQ(ContainerClassCount(), before + 1);
    EXPECT_EQ(GetItemClass(ContainerClassOf<FakeContainer>()), &TZoCustomItem::Create);
    EXPECT_EQ(GetItemClass(ContainerClassOf<FakeContainer2>()), nullptr) << "exact class only";
    FakeContainer2 box(nullptr);
    box.Root = Item();
    auto* item = Item(u"x");
    // Here the instance is tested, so a FakeContainer2 is accepted although only its base is
    // registered, whereas GetItemClass above compares the class exactly.
    item->SetParentComponent(&box);
    EXPECT_EQ(item->Parent(), box.Root) << "a derived container is an instance";
    item->SetParentComponent(nullptr);
    EXPECT_EQ(item->Parent(), nullptr);
    UnregisterContainerClass(ContainerClassOf<FakeContainer>());
    EXPECT_EQ(ContainerClassCount(), before + 1) << "kept until the second call";
    UnregisterContainerClass(ContainerClassOf<FakeContainer>());
    EXPECT_EQ(ContainerClassCount(), before);
    // Once the last registration has gone, the box is no longer known as a container and the item
    // stays without a parent.
    item->SetParentComponent(&box);
    EXPECT_EQ(item->Parent(), nullptr);
}

}  // namespace
