// TObject, TPersistent and TComponent: assignment, ownership, names and free notification.
#include <algorithm>

#include "platform/classes/Classes.h"

AnsiString TObject::ClassName() const { return "TObject"; }

// ---- TPersistent ------------------------------------------------------------------------
void TPersistent::Assign(TPersistent* Source) {
    if (Source != nullptr)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) const {
    AnsiString sourceName = Source != nullptr ? Source->ClassName() : AnsiString("nil");
    RaiseFmt<EConvertError>("Cannot assign a %s to a %s", sourceName, ClassName());
}

// ---- TComponent -------------------------------------------------------------------------
namespace {

bool IsValidIdent(const AnsiString& s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s[0])) return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    SetDestroying();
    // Unlink both ways before telling the other side, so that neither keeps a pointer to
    // the other even when its Notification does not call the inherited one.
    while (!freeNotifies_.empty()) {
        TComponent* other = *freeNotifies_.begin();
        freeNotifies_.erase(freeNotifies_.begin());
        other->freeNotifies_.erase(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetDestroying() {
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    for (TComponent* c : components_) c->SetDestroying();
}

void TComponent::ValidateRename(TComponent* c, const AnsiString& curName,
                                const AnsiString& newName) const {
    if (c != nullptr && !SameText(curName, newName) && c->owner_ == this &&
        FindComponent(newName) != nullptr)
        RaiseFmt<EComponentError>("A component named %s already exists", newName);
}

void TComponent::SetName(const AnsiString& name) {
    if (name_ == name) return;
    if (!name.empty() && !IsValidIdent(name))
        RaiseFmt<EComponentError>("'%s' is not a valid component name", name);
    if (owner_ != nullptr) owner_->ValidateRename(this, name_, name);
    name_ = name;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        RaiseFmt<EListError>("List index out of bounds (%d)", index);
    return components_[std::size_t(index)];
}

int TComponent::ComponentIndex() const {
    if (owner_ == nullptr) return -1;
    const auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
    if (c == nullptr || c->owner_ == this) return;
    // A named newcomer must not clash with what this owner already holds.
    if (FindComponent(c->name_) != nullptr)
        RaiseFmt<EComponentError>("A component named %s already exists", c->name_);
    // A component has one owner: taking it over removes it from the old one first.
    if (c->owner_ != nullptr) c->owner_->RemoveComponent(c);
    components_.push_back(c);
    c->owner_ = this;
    Notification(c, opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
    if (c == nullptr || c->owner_ != this) return;
    Notification(c, opRemove);
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
    c->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    // Last first; each one leaves the list before it goes, and the remaining ones hear of it.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        RemoveComponent(c);
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this) return;
    freeNotifies_.insert(AComponent);
    AComponent->freeNotifies_.insert(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr) return;
    freeNotifies_.erase(AComponent);
    AComponent->freeNotifies_.erase(this);
}

void TComponent::Loaded() {
    state_ &= ~TComponentState(csLoading);
    DoLoaded();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
    // Owned components hear of every insertion and removal in their owner, which is how
    // siblings drop references to each other. The list may shrink while we walk it.
    for (int i = int(components_.size()) - 1; i >= 0; --i) {
        if (i >= int(components_.size())) {
            i = int(components_.size());
            continue;
        }
        components_[std::size_t(i)]->Notification(AComponent, Operation);
    }
}
