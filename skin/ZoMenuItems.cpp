// Menu items as data: the tree, searches, the action link, clicks and the container registry.
#include "skin/ZoMenuItems.h"

#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoForms.h"
#include "skin/ZoOptions.h"

namespace {

[[noreturn]] void IndexError(int index) { RaiseFmt<EListError>("List index out of bounds (%d)", index); }

// Items with a click posted and not yet run; an item leaves when it is freed.
std::vector<TZoCustomItem*>& PendingClicks() {
    // Holds plain pointers and owns nothing. An item stands here once for each posted click still
    // to run, so finding it here is the proof that the pointer in a posted message is still alive.
    static std::vector<TZoCustomItem*> pending;
    return pending;
}

// Two std::function handlers cannot be compared, so the handler's target is examined instead: it
// matches only when it is a TZoActionClick made for this very action. A handler set by other code,
// or an empty one, gives false.
bool OnClickFrom(const TNotifyEvent& onClick, TBasicAction* action) {
    const auto* c = onClick.target<TZoActionClick>();
    return c && action && c->Action == action;
}

}  // namespace

// ---- TZoCustomItemActionLink -----------------------------------------------------------------
TZoCustomItemActionLink::TZoCustomItemActionLink(TObject* AClient)
    : TActionLink(AClient), item_(dynamic_cast<TZoCustomItem*>(AClient)) {
    // Throwing here lets the other methods of the link use item_ without a null test.
    if (!item_) throw EInvalidCast("Invalid class typecast");
}

// A property counts as linked while the item still shows the action's value. With the action at
// "Open" and the item at "Open", the item follows; once the item is set to "Open file" by itself,
// the test fails and the action no longer overwrites it. The other tests of this kind work alike.
bool TZoCustomItemActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() && item_->Caption() == cp949::ToWide(CustomAction()->Caption());
}
bool TZoCustomItemActionLink::IsCheckedLinked() {
    return TActionLink::IsCheckedLinked() && item_->Checked() == CustomAction()->Checked();
}
bool TZoCustomItemActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && item_->Enabled() == CustomAction()->Enabled();
}
bool TZoCustomItemActionLink::IsHelpContextLinked() {
    return TActionLink::IsHelpContextLinked() && item_->HelpContext() == CustomAction()->HelpContext();
}
bool TZoCustomItemActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && item_->Hint() == CustomAction()->Hint();
}
bool TZoCustomItemActionLink::IsImageIndexLinked() {
    return TActionLink::IsImageIndexLinked() && item_->ImageIndex() == CustomAction()->ImageIndex();
}
bool TZoCustomItemActionLink::IsShortCutLinked() {
    return TActionLink::IsShortCutLinked() && item_->ShortCut() == CustomAction()->ShortCut();
}
bool TZoCustomItemActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && item_->Visible() == CustomAction()->Visible();
}
// The values cannot be compared here as in the tests above, so the link holds as long as OnClick
// is the wrapper that ActionChange put there for the current action.
bool TZoCustomItemActionLink::IsOnExecuteLinked() { return OnClickFrom(item_->OnClick, Action()); }

// The action's caption is a code page 949 string and the item's is wide, so it is converted on the
// way in, just as in the linked test.
void TZoCustomItemActionLink::SetCaption(const AnsiString& Value) {
    if (IsCaptionLinked()) item_->SetCaption(cp949::ToWide(Value));
}
void TZoCustomItemActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) item_->SetChecked(Value);
}
void TZoCustomItemActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) item_->SetEnabled(Value);
}
// Help context, hint and shortcut are written straight into the fields, so following the action in
// these sends no change notice.
void TZoCustomItemActionLink::SetHelpContext(int Value) {
    if (IsHelpContextLinked()) item_->helpContext_ = Value;
}
void TZoCustomItemActionLink::SetHint(const AnsiString& Value) {
    if (IsHintLinked()) item_->hint_ = Value;
}
void TZoCustomItemActionLink::SetImageIndex(int Value) {
    if (IsImageIndexLinked()) item_->SetImageIndex(Value);
}
void TZoCustomItemActionLink::SetShortCut(Word Value) {
    if (IsShortCutLinked()) item_->shortCut_ = Value;
}
void TZoCustomItemActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) item_->SetVisible(Value);
}

// ---- TZoCustomItem: life and tree ---------------------------------------------------------------
TZoCustomItem::TZoCustomItem(TComponent* AOwner) : TComponent(AOwner) {}

// The destroying state comes first: it keeps Change silent while the children leave. The loop
// relies on each child's destructor taking the child out of items_ through Remove; without that it
// would not end. The parent is still told, as its own Change runs when this item is removed from
// it.
TZoCustomItem::~TZoCustomItem() {
    SetDestroying();
    // Drops every click still posted for this item. Its messages stay in the queue, but the click
    // handler finds no entry for them and ignores them.
    std::erase(PendingClicks(), this);
    while (!items_.empty()) delete items_.back();
    if (parent_) parent_->Remove(this);
    actionLink_.reset();
}

TZoCustomItem* TZoCustomItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    return items_[std::size_t(Index)];
}

void TZoCustomItem::Add(TZoCustomItem* Item) { Insert(Count(), Item); }

// A null item is ignored. Both checks come before any change, so a throw leaves the tree as it
// was. An item must be removed from its parent before it goes elsewhere, even within the same
// parent. Index may equal Count(), which appends. Once inserted, the item is freed with this one.
void TZoCustomItem::Insert(int Index, TZoCustomItem* Item) {
    if (!Item) return;
    if (Item->parent_) throw EZoItemError("Toolbar item already inserted");
    if (Index < 0 || Index > Count()) IndexError(Index);
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
    Change();
}

// Detaches the item without freeing it; from here on the caller has to see to its life. The back
// pointer is cleared before the erase, while the index still names the item.
void TZoCustomItem::Delete(int Index) {
    if (Index < 0 || Index >= Count()) IndexError(Index);
    items_[std::size_t(Index)]->parent_ = nullptr;
    items_.erase(items_.begin() + Index);
    Change();
}

// Returns the position the item had, or -1 when it is not a direct child.
int TZoCustomItem::Remove(TZoCustomItem* Item) {
    const int i = IndexOf(Item);
    if (i >= 0) Delete(i);
    return i;
}

int TZoCustomItem::IndexOf(TComponent* Item) const {
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

// Detaches the children and frees none of them. Each step goes through Delete, so three children
// mean three change notices.
void TZoCustomItem::Clear() {
    for (int n = Count(); n > 0; --n) Delete(0);
}

// Climbs from Item towards the root, so the cost is the depth and not the size of the tree. An
// item contains itself; null gives false.
bool TZoCustomItem::ContainsItem(TZoCustomItem* Item) const {
    for (; Item; Item = Item->parent_)
        if (Item == this) return true;
    return false;
}

// Only the item's own list and the root's count. In root > A > B, a B without a list gets the
// root's, even when A has one.
TCustomImageList* TZoCustomItem::GetImgList() const {
    if (images_) return images_;
    const TZoCustomItem* root = this;
    while (root->parent_) root = root->parent_;
    return root->images_;
}

// The free notification moves along with the pointer, so that Notification can clear images_ when
// the list is freed first.
void TZoCustomItem::SetImages(TCustomImageList* Value) {
    if (Value == images_) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    if (images_) images_->FreeNotification(this);
}

// ---- Properties ------------------------------------------------------------------------------
void TZoCustomItem::SetCaption(const WideString& Value) {
    // Setting an equal value stops here, in this setter and the ones below, so that refreshing an
    // item from its action does not send needless notices.
    if (Value == caption_) return;
    caption_ = Value;
    Change();
}

void TZoCustomItem::SetChecked(bool Value) {
    if (Value == checked_) return;
    checked_ = Value;
    Change();
}

void TZoCustomItem::SetEnabled(bool Value) {
    if (Value == enabled_) return;
    enabled_ = Value;
    Change();
}

void TZoCustomItem::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    Change();
}

// A value still linked to the action need not be written to the stream, because DoLoaded fills it
// in again from the action. Without a link everything is stored.
bool TZoCustomItem::IsCaptionStored() const { return !actionLink_ || !actionLink_->IsCaptionLinked(); }
bool TZoCustomItem::IsCheckedStored() const { return !actionLink_ || !actionLink_->IsCheckedLinked(); }
bool TZoCustomItem::IsEnabledStored() const { return !actionLink_ || !actionLink_->IsEnabledLinked(); }
bool TZoCustomItem::IsHintStored() const { return !actionLink_ || !actionLink_->IsHintLinked(); }
bool TZoCustomItem::IsHelpContextStored() const {
    return !actionLink_ || !actionLink_->IsHelpContextLinked();
}
bool TZoCustomItem::IsImageIndexStored() const {
    return !actionLink_ || !actionLink_->IsImageIndexLinked();
}
bool TZoCustomItem::IsShortCutStored() const { return !actionLink_ || !actionLink_->IsShortCutLinked(); }
bool TZoCustomItem::IsVisibleStored() const { return !actionLink_ || !actionLink_->IsVisibleLinked(); }
bool TZoCustomItem::IsOnClickStored() const { return !actionLink_ || !actionLink_->IsOnExecuteLinked(); }

// Visits the item itself, then its children depth first. It iterates over items_ directly, so f
// must not add or remove items.
template <class F>
void TZoCustomItem::ForSubtree(F f) {
    f(this);
    for (TZoCustomItem* child : items_) child->ForSubtree(f);
}

// Reaches the item and its direct children only; deeper levels keep their value, unlike the
// setters built on ForSubtree. SetBiDiMode does the same.
void TZoCustomItem::SetIsToolbar(bool Value) {
    isToolbar_ = Value;
    for (TZoCustomItem* child : items_) child->isToolbar_ = Value;
}

void TZoCustomItem::SetBiDiMode(TBiDiMode Value) {
    biDiMode_ = Value;
    for (TZoCustomItem* child : items_) child->biDiMode_ = Value;
}

// This and the setters below write a copy of the value into each item of the subtree as it is now.
// Insert does not pass these values on, so they have to be set again after items are added.
void TZoCustomItem::SetFirst(bool Value) {
    ForSubtree([&](TZoCustomItem* i) { i->first_ = Value; });
}

void TZoCustomItem::SetOnlyFirst(bool Value) {
    ForSubtree([&](TZoCustomItem* i) { i->onlyFirst_ = Value; });
}

void TZoCustomItem::SetPopupMenuOptions(TZoPopupMenuOptions* Value) {
    ForSubtree([&](TZoCustomItem* i) { i->popupMenuOptions_ = Value; });
}

// Each item registers for the form's end itself, since each clears its own pointer in
// Notification. The early return skips one item only; the walk still goes on to its children.
void TZoCustomItem::SetOwnerForm(TWinControl* Value) {
    ForSubtree([&](TZoCustomItem* i) {
        if (i->ownerForm_ == Value) return;
        if (i->ownerForm_) i->ownerForm_->RemoveFreeNotification(i);
        i->ownerForm_ = Value;
        if (Value) Value->FreeNotification(i);
    });
}

void TZoCustomItem::SetDrawingDisabled(bool Value) {
    ForSubtree([&](TZoCustomItem* i) { i->drawingDisabled_ = Value; });
}

void TZoCustomItem::SetTray(bool Value) {
    ForSubtree([&](TZoCustomItem* i) { i->tray_ = Value; });
}

void TZoCustomItem::SetActiveMDIForm(TComponent* Value) {
    ForSubtree([&](TZoCustomItem* i) {
        if (i->activeMDIForm_ == Value) return;
        if (i->activeMDIForm_) i->activeMDIForm_->RemoveFreeNotification(i);
        i->activeMDIForm_ = Value;
        if (Value) Value->FreeNotification(i);
    });
}

// Tells the item's own handler and then the root's, with the root as sender; the levels between
// are not told. Nothing is sent while loading or destroying, when the tree is incomplete.
void TZoCustomItem::Change() {
    if (ComponentState() & (csLoading | csDestroying)) return;
    if (OnInternalChange) OnInternalChange(this);
    TZoCustomItem* root = this;
    while (root->parent_) root = root->parent_;
    if (root->OnInternalChange) root->OnInternalChange(root);
}

void TZoCustomItem::InitiateAction() {
    // The link's update step: nothing in the platform's actions asks for one yet.
}

// Finds the decorator among the components the form owns and takes the first one; null without a
// form or a decorator.
TZoCustomForm* TZoCustomItem::GetOwnerCustomForm() const {
    if (!ownerForm_) return nullptr;
    for (int i = 0; i < ownerForm_->ComponentCount(); ++i)
        if (auto* f = dynamic_cast<TZoCustomForm*>(ownerForm_->Components(i))) return f;
    return nullptr;
}

// ---- Searches --------------------------------------------------------------------------------
TZoCustomItem* TZoCustomItem::FindItem(int Value, TFindItemKind Kind) {
    // The item itself is tested before its children, so the first match in tree order wins.
    // Disabled and hidden items are found too; whether one may be clicked is decided by the
    // caller.
    if (Kind == fkShortCut && shortCut_ == Word(Value)) return this;
    // fkHandle would compare a handler's address; events here have none, so it never matches.
    for (TZoCustomItem* child : items_)
        if (TZoCustomItem* found = child->FindItem(Value, Kind)) return found;
    return nullptr;
}

// Searches the direct children only and ignores case. For 'a' the marker is "&A", which is found
// in "S&ave" once that is upper-cased to "S&AVE". The first match wins.
TZoCustomItem* TZoCustomItem::FindItemByChar(char Key) {
    const AnsiString marker = AnsiUpperCase(AnsiString("&") + Key);
    for (TZoCustomItem* child : items_)
        if (AnsiUpperCase(cp949::FromWide(child->caption_)).find(marker) != AnsiString::npos) return child;
    return nullptr;
}

namespace {

// How a step of the shortcut walk ended: an item on the path is disabled, the clicks ran, a click
// took the shortcut away from its item, or no item has it any more.
enum TClickResult { crDisabled, crClicked, crMoved, crFreed };

// The item that holds the shortcut; forgotten when it is freed by a click.
class THolder : public TComponent {
public:
    THolder() : TComponent(nullptr) {}
    ~THolder() override { Set(nullptr); }
    TZoCustomItem* Get() const { return item_; }
    // The old item is released before the new one is watched, so a holder hears only from the item
    // it holds.
    void Set(TZoCustomItem* i) {
        if (item_) item_->RemoveFreeNotification(this);
        item_ = i;
        if (item_) item_->FreeNotification(this);
    }

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == item_) item_ = nullptr;
    }

private:
    TZoCustomItem* item_ = nullptr;
};

// One pass of a shortcut: goes from the root down to the item that has it, checking and clicking
// each level on the way.
struct TShortCutWalk {
    TZoCustomItem* root = nullptr;
    TShortCut shortCut = 0;
    THolder holder;

    // Recurses to the root first, so the outermost item is handled first. Level is the distance
    // from the shortcut's item: in root > File > Save, Save is 0, File 1 and the root 2. The item
    // is passed by reference because a click can replace it in the path or free it, and the caller
    // must see that.
    TClickResult Walk(TZoCustomItem*& item, int level) {
        TClickResult result = crClicked;
        TZoCustomItem* parent = item->Parent();
        if (parent) {
            result = Walk(parent, level + 1);
            if (result == crDisabled || result == crFreed) return result;
            // A click further up moved the shortcut. It is looked up again, and the item now
            // standing at this level is found by climbing level parents from the new holder.
            if (result == crMoved) {
                if (!holder.Get() || holder.Get()->ShortCut() != shortCut) {
                    holder.Set(root->FindItem(shortCut, fkShortCut));
                    if (!holder.Get()) return crFreed;
                }
                TZoCustomItem* at = holder.Get();
                for (int i = 0; at && i < level; ++i) at = at->Parent();
                // The path can be continued only if it still runs through the parent just handled;
                // otherwise the caller has to start over. Above level 0 the result stays crMoved,
                // so that the next level down replaces its item as well.
                if (!at || at->Parent() != parent) return crMoved;
                item = at;
                if (level == 0) result = crClicked;
            }
        }
        // A disabled item anywhere on the path stops the walk, so a shortcut under a disabled
        // submenu does not run.
        if (!item->Enabled()) return crDisabled;
        THolder self;  // the item itself may go in its click
        self.Set(item);
        try {
            item->DoClick();
            TZoCustomItem* h = holder.Get();
            // The shortcut has moved when its holder is gone, or when the holder is another item
            // than the one just clicked and no longer has the shortcut. An item that changes its
            // own shortcut in its click does not count as moved.
            if (!h || (h != self.Get() && h->ShortCut() != shortCut)) result = crMoved;
        } catch (const std::exception& e) {
            // A handler's exception is reported here and leaves result as it was, so it does not
            // cut off the levels below.
            if (Application) Application->HandleException(self.Get(), e);
        }
        // Tells the caller, whose parent variable this is, that the item was freed, in place of a
        // dangling pointer.
        if (!self.Get()) item = nullptr;
        return result;
    }
};

// Counts the item itself too, so IsShortCut makes at least one pass.
int NodeCount(TZoCustomItem* i) {
    int n = 1;
    for (int k = 0; k < i->Count(); ++k) n += NodeCount(i->Items(k));
    return n;
}

}  // namespace

// Builds the shortcut in the form the items store it: the key code in the low byte plus a flag for
// each modifier held, so Ctrl+S becomes 0x53 + scCtrl. Alt is read from the message's own key
// data, the other two from the keyboard state.
bool TZoCustomItem::IsShortCut(TWMKey& Message) {
    TShortCut shortCut = Message.CharCode & 0xFF;
    if (GetKeyState(VK_SHIFT) < 0) shortCut += scShift;
    if (GetKeyState(VK_CONTROL) < 0) shortCut += scCtrl;
    if (Message.KeyData & 0x20000000) shortCut += scAlt;
    TShortCutWalk walk;
    walk.root = this;
    walk.shortCut = shortCut;
    // A click may hand the shortcut on (and free its item): search again, but no more often
    // than the tree has items, so items passing it round cannot hold the key forever.
    bool found = false;
    TClickResult result = crDisabled;
    for (int passes = NodeCount(this); passes > 0; --passes) {
        result = crDisabled;
        walk.holder.Set(FindItem(shortCut, fkShortCut));
        found = walk.holder.Get() != nullptr;
        if (!found) break;
        TZoCustomItem* item = walk.holder.Get();
        result = walk.Walk(item, 0);
        if (result != crMoved) break;
    }
    // The answer says that an item has the shortcut, not that it was clicked: with a disabled item
    // the key still counts as taken.
    return found;
}

// ---- Action ------------------------------------------------------------------------------------
TBasicAction* TZoCustomItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

// Passing null drops the link, while the values copied from the action stay on the item.
void TZoCustomItem::SetAction(TBasicAction* Value) {
    if (!Value) {
        if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
        actionLink_.reset();
        return;
    }
    if (!actionLink_) actionLink_ = std::make_unique<TZoCustomItemActionLink>(this);
    // Must come before the link gets the new action, since afterwards the old one can no longer be
    // asked for.
    if (TBasicAction* old = actionLink_->Action(); old && old != Value) old->RemoveFreeNotification(this);
    actionLink_->SetAction(Value);
    actionLink_->OnChange = [this](TObject* Sender) { DoActionChange(Sender); };
    // An action still loading only fills properties left at their defaults, so that values set on
    // the item are kept.
    ActionChange(Value, (Value->ComponentState() & csLoading) != 0);
    Value->FreeNotification(this);
}

void TZoCustomItem::DoActionChange(TObject* Sender) {
    if (Sender == Action()) ActionChange(Sender, false);
}

// Copies the action's properties to the item. With CheckDefaults a property is taken over only
// while it has its default value: an item captioned "Save as" keeps that under an action "Save",
// while an item without a caption becomes "Save". Without CheckDefaults the action's value
// replaces the item's in each case.
void TZoCustomItem::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* a = dynamic_cast<TCustomAction*>(Action());
    auto* from = dynamic_cast<TCustomAction*>(Sender);
    if (!a || !from) return;
    if (!CheckDefaults || caption_.empty()) SetCaption(cp949::ToWide(from->Caption()));
    if (!CheckDefaults || !checked_) SetChecked(from->Checked());
    if (!CheckDefaults || enabled_) SetEnabled(from->Enabled());
    if (!CheckDefaults || helpContext_ == 0) helpContext_ = from->HelpContext();
    if (!CheckDefaults || hint_.empty()) hint_ = from->Hint();
    if (!CheckDefaults || imageIndex_ == -1) SetImageIndex(from->ImageIndex());
    if (!CheckDefaults || shortCut_ == 0) shortCut_ = from->ShortCut();
    if (!CheckDefaults || visible_) SetVisible(from->Visible());
    // The handler is wrapped together with its action, so that OnClickFrom can later tell it from
    // one set on the item itself.
    if (!CheckDefaults || !OnClick) OnClick = TZoActionClick{from, from->OnExecute};
}

// Runs after streaming, when the item's stored values are in place; only what they left at the
// default comes from the action.
void TZoCustomItem::DoLoaded() {
    if (TBasicAction* a = Action()) ActionChange(a, true);
}

// Each pointer is tested by itself, as one component may stand in several of them, such as a form
// that is both owner form and active child.
void TZoCustomItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The action has already let go of its link when this notice comes.
    if (actionLink_ && (!actionLink_->Action() || AComponent == actionLink_->Action())) actionLink_.reset();
    if (AComponent == images_) images_ = nullptr;
    if (AComponent == ownerForm_) ownerForm_ = nullptr;
    if (AComponent == activeMDIForm_) activeMDIForm_ = nullptr;
    if (AComponent == parentComponent_) parentComponent_ = nullptr;
}

// ---- Clicks ------------------------------------------------------------------------------------
void TZoCustomItem::DoClick() {
    // Separator lines, items with children and disabled items have no click of their own.
    if (IsLine() || Count() > 0 || !enabled_) return;
    if (ClickHandler) {
        // The entry is made before the message is posted, because the click handler runs only
        // items it finds in the list. Without a click handler window the click runs at once,
        // inside this call.
        PendingClicks().push_back(this);
        PostMessage(ClickHandler->Handle(), WM_ITEMCLICK, 0, LPARAM(this));
        return;
    }
    RunClick();
}

void TZoCustomItem::Click() {
    // A handler may free the item, and its own copy with it: it runs from a copy.
    if (TNotifyEvent handler = OnClick) handler(this);
}

// A handler set on the item itself goes before the action, which then does not run. If OnClick
// came from the action, or is empty, the link executes the action. At design time, or without a
// link, it is OnClick that runs.
void TZoCustomItem::RunClick() {
    TBasicAction* action = Action();
    if (OnClick && action && !OnClickFrom(OnClick, action)) {
        Click();
        return;
    }
    if (!(ComponentState() & csDesigning) && actionLink_) {
        actionLink_->Execute();
        return;
    }
    Click();
}

// ---- Streaming ---------------------------------------------------------------------------------
void TZoCustomItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) {
    // Walks a copy of the list, so Proc may move children about. It must not free a child that is
    // still to come.
    for (TZoCustomItem* child : std::vector<TZoCustomItem*>(items_)) Proc(child);
}

// Children of a container's root item name the container as their parent, not the root.
// SetParentComponent is the way back: it hands such an item to the container's insert procedure.
TComponent* TZoCustomItem::GetParentComponent() const {
    if (parent_ && parent_->parentComponent_) return parent_->parentComponent_;
    return parent_;
}

namespace {

// One registered container class. The count says how many registrations are still open, so several
// users can register the same class independently.
struct TContainerRecord {
    TZoContainerClass cls;
    int count;
    TZoInsertItemProc insert;
    TZoItemClassProc itemClass;
};

// Null while no class is registered; callers have to test for that.
std::unique_ptr<std::vector<TContainerRecord>>& Registry() {
    static std::unique_ptr<std::vector<TContainerRecord>> registry;
    return registry;
}

// The pointer leads into the vector, so it holds only until a class is added or removed.
TContainerRecord* FindRecord(const TZoContainerClass& c) {
    auto& reg = Registry();
    if (!reg) return nullptr;
    for (TContainerRecord& r : *reg)
        if (r.cls.Key == c.Key) return &r;
    return nullptr;
}

}  // namespace

// The item leaves its old parent first, since Insert refuses one that has a parent. Giving it the
// parent it already has therefore moves it to the end: A, B, C becomes B, C, A for A.
void TZoCustomItem::SetParentComponent(TComponent* Value) {
    if (parent_) parent_->Remove(this);
    if (!Value) return;
    if (auto* item = dynamic_cast<TZoCustomItem*>(Value)) {
        item->Add(this);
        return;
    }
    auto& reg = Registry();
    if (!reg) return;
    // The latest registration is asked first, so where two classes both accept the component, the
    // one registered later wins. If none accepts it, the item stays without a parent.
    for (auto it = reg->rbegin(); it != reg->rend(); ++it)
        if (it->cls.IsInstance(Value)) {
            it->insert(Value, this);
            return;
        }
}

void RegisterContainerClass(const TZoContainerClass& AClass, TZoInsertItemProc InsertProc,
                            TZoItemClassProc ItemClassProc) {
    // Registering a class again raises its count and replaces its procedures, but it keeps its
    // place in the search order.
    if (TContainerRecord* r = FindRecord(AClass)) {
        ++r->count;
        r->insert = InsertProc;
        r->itemClass = ItemClassProc;
        return;
    }
    auto& reg = Registry();
    if (!reg) reg = std::make_unique<std::vector<TContainerRecord>>();
    reg->push_back({AClass, 1, InsertProc, ItemClassProc});
}

void UnregisterContainerClass(const TZoContainerClass& AClass) {
    TContainerRecord* r = FindRecord(AClass);
    // The record goes with the last registration: after two registrations the first call lowers
    // the count from 2 to 1 and the second removes it. An unknown class is ignored.
    if (!r || --r->count > 0) return;
    auto& reg = Registry();
    reg->erase(reg->begin() + (r - reg->data()));
    if (reg->empty()) reg.reset();
}

// Null when the class is not registered, has no item class procedure, or its procedure leaves the
// result untouched.
TZoItemClass GetItemClass(const TZoContainerClass& AClass) {
    TContainerRecord* r = FindRecord(AClass);
    if (!r || !r->itemClass) return nullptr;
    TZoItemClass result = nullptr;
    r->itemClass(result);
    return result;
}

int ContainerClassCount() { return Registry() ? int(Registry()->size()) : 0; }

// ---- The click handler -------------------------------------------------------------------------
TZoClickHandler* ClickHandler = nullptr;

// A window that is there only to receive the posted clicks, so it is hidden, without size and far
// off.
TZoClickHandler::TZoClickHandler(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);
    SetBounds(10000, 10000, 0, 0);
}

TZoClickHandler::~TZoClickHandler() {
    // Clears the global only if it names this object, so that freeing another handler does not cut
    // off the one in use.
    if (ClickHandler == this) ClickHandler = nullptr;
}

void TZoClickHandler::Dispatch(TMessage& Message) {
    if (Message.Msg != WM_ITEMCLICK) {
        TWinControl::Dispatch(Message);
        return;
    }
    // Until it is found in the pending list this is only a number to compare; the item may be
    // gone, so it must not be dereferenced.
    auto* item = reinterpret_cast<TZoCustomItem*>(Message.LParam);
    auto& pending = PendingClicks();
    if (!item || std::find(pending.begin(), pending.end(), item) == pending.end())
        return;  // freed meanwhile, or not an item of ours
    // The menu windows finish closing and painting before user code runs. The item stays
    // listed meanwhile, so that freeing it there drops the click too.
    if (Application) Application->ProcessMessages();
    // The list may have changed while messages ran, so the earlier position cannot be reused and
    // the item is looked up anew.
    auto it = std::find(pending.begin(), pending.end(), item);
    if (it == pending.end()) return;
    // Removes one entry, for this message only; an item clicked twice keeps its second. It goes
    // before the click runs, as the handler may free the item or click it again.
    pending.erase(it);
    item->RunClick();
}

void ZoMenusStartUp() {
    RegisterClass("TZoCustomItem", [] { return new TZoCustomItem(nullptr); });
    if (!ClickHandler) ClickHandler = new TZoClickHandler(nullptr);
}

// Clicks not yet run are dropped, since the window they were posted to is gone. Any later click
// runs directly from DoClick.
void ZoMenusShutDown() {
    delete ClickHandler;
    ClickHandler = nullptr;
    PendingClicks().clear();
}
