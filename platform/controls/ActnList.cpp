// Actions and their links.
#include "platform/controls/ActnList.h"
#include "platform/controls/ImgList.h"

#include <algorithm>

// ---- TBasicActionLink -------------------------------------------------------------------
TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

// The link and the action point at each other: this link is in an action's clients_ just while
// action_ names that action. Passing null detaches it, and the early return for an unchanged
// action keeps the link from being listed twice.
void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (Value == action_) return;
    if (action_) std::erase(action_->clients_, this);
    action_ = Value;
    if (action_) action_->clients_.push_back(this);
}

bool TBasicActionLink::Execute(TComponent* Target) {
    if (!action_) return false;
    // Recorded before the handler runs, so OnExecute can read ActionComponent() to learn what
    // started it. Without a target, null replaces the earlier component.
    action_->SetActionComponent(Target);
    return action_->Execute();
}

// ---- TBasicAction -----------------------------------------------------------------------
TBasicAction::~TBasicAction() {
    // Links may outlive their action, so each one forgets it here. The pointer is cleared directly
    // because SetAction(nullptr) would erase from clients_ while this loop walks it.
    for (TBasicActionLink* link : clients_) link->action_ = nullptr;
    clients_.clear();
}

bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

// Links hear first, from a copy of the list. Each is looked up in the live list before it is
// dereferenced, because a handler called earlier in the loop may have detached or freed it.
void TBasicAction::Change() {
    // A client may let go of the action while it is told.
    for (TBasicActionLink* link : Clients())
        if (std::find(clients_.begin(), clients_.end(), link) != clients_.end() && link->OnChange)
            link->OnChange(this);
    if (OnChange) OnChange(this);
}

// ---- TCustomAction ----------------------------------------------------------------------
namespace {
// A new value goes to the links before the action stores it: each link compares its
// client with the value the action still holds.
template <class T, class Offer>
bool SetState(T& field, const T& value, const std::vector<TBasicActionLink*>& clients, Offer offer) {
    // An equal value reaches no link and returns false, so the setters skip Change() as well.
    if (field == value) return false;
    for (TBasicActionLink* link : clients)
        if (auto* al = dynamic_cast<TActionLink*>(link)) offer(al);
    // Going from "Open" to "Close", a link can still match its client's text against "Open";
    // stored any earlier, the action would already say "Close" and the match would fail. Change()
    // follows in the caller, so OnChange handlers read the new value.
    field = value;
    return true;
}
}  // namespace

void TCustomActionList::SetImages(TCustomImageList* Value) {
    if (Value == images_) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    // Asks to be told when the image list is destroyed; Notification then clears images_, which
    // would otherwise dangle.
    if (images_) images_->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

// Links have no setter for the list, so they learn of a new one through Change() alone.
void TCustomAction::SetActionList(TCustomActionList* Value) {
    if (Value == actionList_) return;
    if (actionList_) actionList_->RemoveFreeNotification(this);
    actionList_ = Value;
    if (actionList_) actionList_->FreeNotification(this);
    Change();
}

// The index is stored without a range check, so it may be set before the list or its images exist;
// ImagesWithIndex does the checking.
void TCustomAction::SetImageIndex(int Value) {
    if (SetState(imageIndex_, Value, Clients(), [&](TActionLink* l) { l->SetImageIndex(Value); })) Change();
}

void TCustomAction::SetHelpContext(int Value) {
    if (SetState(helpContext_, Value, Clients(), [&](TActionLink* l) { l->SetHelpContext(Value); })) Change();
}

void TCustomAction::SetShortCut(Word Value) {
    if (SetState(shortCut_, Value, Clients(), [&](TActionLink* l) { l->SetShortCut(Value); })) Change();
}

TCustomImageList* TCustomAction::ImagesWithIndex() const {
    TCustomImageList* images = actionList_ ? actionList_->Images() : nullptr;
    // Returns the whole image list, not one picture. With 5 images, index 4 gives the list, while
    // 5 or -1 gives null.
    return images && imageIndex_ >= 0 && imageIndex_ < images->Count() ? images : nullptr;
}

void TCustomAction::Notification(TComponent* AComponent, TOperation Operation) {
    TBasicAction::Notification(AComponent, Operation);
    // Once the list is gone, ImagesWithIndex answers null.
    if (Operation == opRemove && AComponent == actionList_) actionList_ = nullptr;
}

void TCustomAction::SetCaption(const AnsiString& Value) {
    if (SetState(caption_, Value, Clients(), [&](TActionLink* l) { l->SetCaption(Value); })) Change();
}

void TCustomAction::SetChecked(bool Value) {
    if (SetState(checked_, Value, Clients(), [&](TActionLink* l) { l->SetChecked(Value); })) Change();
}

void TCustomAction::SetEnabled(bool Value) {
    if (SetState(enabled_, Value, Clients(), [&](TActionLink* l) { l->SetEnabled(Value); })) Change();
}

void TCustomAction::SetGroupIndex(int Value) {
    if (SetState(groupIndex_, Value, Clients(), [&](TActionLink* l) { l->SetGroupIndex(Value); })) Change();
}

void TCustomAction::SetHint(const AnsiString& Value) {
    if (SetState(hint_, Value, Clients(), [&](TActionLink* l) { l->SetHint(Value); })) Change();
}

void TCustomAction::SetVisible(bool Value) {
    if (SetState(visible_, Value, Clients(), [&](TActionLink* l) { l->SetVisible(Value); })) Change();
}

// ---- TActionLink ------------------------------------------------------------------------
bool TActionLink::IsCaptionLinked() { return CustomAction() != nullptr; }
// CustomAction() is null both without an action and with one of another class. An override that
// asks this test first can then read the action's old value through CustomAction().
bool TActionLink::IsCheckedLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsHelpContextLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsImageIndexLinked() { return CustomAction() != nullptr; }
bool TActionLink::IsShortCutLinked() { return CustomAction() != nullptr; }
