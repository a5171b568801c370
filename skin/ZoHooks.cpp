/*
 * Lets several hook objects see a control's messages before and after its own window procedure
 * handles them. Hooks on one control share a record, found through a global list, and the record
 * installs a single procedure tied to it by a Link. A message enters HookedWndProc, visits the
 * hooks, goes on to the previous procedure unless a hook handled it, and visits the hooks again.
 * Handlers may remove hooks or free the control meanwhile, so Release puts off deleting a record
 * until its outermost message has returned.
 */
#include "skin/ZoHooks.h"

#include <algorithm>

#include "platform/controls/WindowFrame.h"

// What the installed procedure holds. A procedure cannot be taken back once somebody else
// has chained after it, so it outlives the record and then only passes messages on.
struct TControlHook::Link {
    TControlHook* record = nullptr;
    TWinControl* control = nullptr;
    TControl::TWndMethod previous;
    const void* previousOwner = nullptr;
};

namespace {
THookList* gHookList = nullptr;

// An empty previous procedure means nothing was set before ours, so the control's own WndProc
// takes the message.
void PassOn(TControl::TWndMethod& previous, TWinControl* control, TMessage& m) {
    if (previous) previous(m);
    else control->WndProc(m);
}

void Report(TObject* sender) {
    if (Application) {
        Application->HandleException(sender);
    }
}
}  // namespace

THookList* HookList() {
    if (!gHookList) gHookList = new THookList;
    return gHookList;
}

THookList* HookListIfAny() { return gHookList; }

void FreeHookList() {
    THookList* list = gHookList;
    // Cleared before the delete, so record destructors see no global list and do not reach into
    // the one being torn down.
    gHookList = nullptr;
    delete list;
}

// ---- TZoHook ----------------------------------------------------------------------------

TZoHook::TZoHook(TComponent* AOwner) : TComponent(AOwner) {}

TZoHook::~TZoHook() {
    // Marks the hook first, so HookControl can no longer attach it to a record while it is being
    // taken apart.
    SetDestroying();
    *alive_ = false;
    SetActive(false);
    SetWinControl(nullptr);
}

void TZoHook::SetActive(bool Value) {
    if (Value == active_) return;
    if (Value) HookControl();
    else UnhookControl();
}

TWinControl* TZoHook::GetWinControl() const {
    return controlHook_ ? controlHook_->Control() : control_;
}

TCustomForm* TZoHook::GetForm() const { return dynamic_cast<TCustomForm*>(GetWinControl()); }

HWND TZoHook::GetHandle() const { return control_ ? control_->Handle() : HWND(nullptr); }

HWND TZoHook::GetHookHandle() const { return gHookList ? gHookList->Window() : HWND(nullptr); }

void TZoHook::SetWinControl(TWinControl* Value) {
    if (Value == GetWinControl()) return;
    // Read before DoUnhookControl, which clears active_; without it a change of control would
    // leave the hook switched off.
    const bool wasActive = active_;
    TControlHook* old = DoUnhookControl();
    if (control_) control_->RemoveFreeNotification(this);
    control_ = Value;
    // Asks for the opRemove notification that lets Notification drop the pointer when the control
    // is freed first.
    if (control_) control_->FreeNotification(this);
    // The old record may be inside its own procedure: it goes when that is done.
    if (old && old->HookCount() == 0 && HookListIfAny()) old->Release();
    if (wasActive) HookControl();
}

void TZoHook::HookControl() {
    if (control_ && !Destroying()) HookList()->GetControlHook(control_)->AddHook(this);
    // Set even without a control: the hook then counts as active, and SetWinControl attaches it
    // once a control arrives.
    active_ = true;
}

// Returns the record the hook has just left, so that SetWinControl can release it if no hooks
// remain.
TControlHook* TZoHook::DoUnhookControl() {
    TControlHook* record = controlHook_;
    if (record) record->RemoveHook(this);
    active_ = false;
    return record;
}

void TZoHook::UnhookControl() {
    DoUnhookControl();
    active_ = false;
}

void TZoHook::DoAfterMessage(TMessage&, bool&) {}

void TZoHook::DoBeforeMessage(TMessage& Message, bool& Handled) {
    // Messages nest (a handler moving the window hears WM_WINDOWPOSCHANGING): each keeps its
    // own flag. A handler may free the hook: then the message stops here.
    struct CopyBack {
        TZoHook* hook;
        std::shared_ptr<bool> alive;
        bool& handled;
        bool outer;
        ~CopyBack() {
            if (!*alive) {
                handled = true;
                return;
            }
            // Runs on every way out of HookMessage, an exception included. If a nested message is
            // handled while the outer one is not, the nested caller gets true and handled_ goes
            // back to false for the outer one.
            handled = hook->handled_;
            hook->handled_ = outer;
        }
    } copyBack{this, alive_, Handled, handled_};
    handled_ = Handled;
    HookMessage(Message);
}

void TZoHook::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr || AComponent != control_) return;
    // The control is being freed: its record goes with it, and nothing of it is touched.
    if (TControlHook* record = controlHook_) {
        // ControlFreed detaches every hook of the record, so with several hooks on one control
        // only the first one notified gets here; the rest find no record and just clear control_.
        // active_ stays as it was, so a control set later is hooked again.
        record->ControlFreed();
        record->Release();
    }
    control_ = nullptr;
}

// ---- TControlHook -----------------------------------------------------------------------

TControlHook::~TControlHook() {
    // Blocks HookWindow and CallHooks while the hooks are being removed.
    destroying_ = true;
    if (gHookList) gHookList->Remove(this);
    while (!hooks_.empty()) RemoveHook(hooks_.back());
    UnhookWindow();
    control_ = nullptr;
}

void TControlHook::AddHook(TZoHook* hook) {
    if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) {
        hooks_.push_back(hook);
        hook->controlHook_ = this;
        SetControl(hook->control_);
    }
    // Also runs for a hook already listed, which puts the procedure back on top if someone has
    // replaced it.
    HookWindow();
}

void TControlHook::RemoveHook(TZoHook* hook) {
    hook->controlHook_ = nullptr;
    hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
    if (hooks_.empty()) UnhookWindow();
}

// The old control is unhooked before control_ changes, because UnhookWindow works on control_. A
// record without hooks installs nothing until AddHook.
void TControlHook::SetControl(TWinControl* control) {
    if (control == control_) return;
    UnhookWindow();
    control_ = control;
    if (!hooks_.empty()) HookWindow();
}

// The owner pointer registered along with the procedure identifies it, so this is true only while
// ours is the control's current one.
bool TControlHook::Hooked() const {
    return control_ && link_ && control_->WindowProcOwner() == link_.get();
}

void TControlHook::HookWindow() {
    if (!control_ || destroying_ || (control_->ComponentState() & (csDesigning | csDestroying)))
        return;
    if (Hooked()) return;
    // Cutting the old link turns that procedure into a plain pass-through. Otherwise a chain
    // through both would bring the same message to the hooks twice.
    if (link_) link_->record = nullptr;  // an earlier procedure that somebody else kept
    link_ = std::make_shared<Link>();
    link_->record = this;
    link_->control = control_;
    link_->previous = control_->WindowProc();
    link_->previousOwner = control_->WindowProcOwner();
    std::shared_ptr<Link> link = link_;
    control_->SetWindowProc(
        [link](TMessage& m) {
            std::shared_ptr<Link> keep = link;  // the procedure may be replaced meanwhile
            if (keep->record) keep->record->HookedWndProc(m);
            else PassOn(keep->previous, keep->control, m);
        },
        link.get());
}

// The previous procedure goes back only while ours is on top. If someone has chained after it,
// restoring would cut them out, so ours stays and merely passes messages on.
void TControlHook::UnhookWindow() {
    if (!link_) return;
    if (Hooked()) control_->SetWindowProc(link_->previous, link_->previousOwner);
    link_->record = nullptr;
    link_.reset();
}

// Unlike UnhookWindow, makes no call on the control, which is already being destroyed.
void TControlHook::ControlFreed() {
    if (link_) link_->record = nullptr;
    link_.reset();
    control_ = nullptr;
    while (!hooks_.empty()) {
        hooks_.back()->controlHook_ = nullptr;
        hooks_.pop_back();
    }
}

void TControlHook::Release() {
    // Unlisted at once, so a new hook on the same control gets a fresh record even while this one
    // waits for its messages to finish.
    if (gHookList) gHookList->Remove(this);
    if (depth_ > 0) releasePending_ = true;
    else delete this;
}

void TControlHook::CallHooks(int phase, TMessage& Message, bool& Handled) {
    if (hooks_.empty() || !control_ || destroying_ || control_->Destroying()) return;
    // The newest hook goes first. If hook 2 of three removes two hooks, the size drops to 1, index
    // 1 is skipped and index 0 still runs. An exception is reported and does not by itself stop
    // the remaining hooks.
    for (int i = int(hooks_.size()) - 1; i >= 0; --i) {
        if (i >= int(hooks_.size())) continue;  // a handler took hooks away
        TZoHook* hook = hooks_[size_t(i)];
        try {
            if (phase == 0) hook->DoBeforeMessage(Message, Handled);
            else hook->DoAfterMessage(Message, Handled);
        } catch (...) {
            Report(hook);
        }
        if (Handled) break;
        if (!control_) break;  // the control went in the handler
    }
}

void TControlHook::HookedWndProc(TMessage& Message) {
    ++depth_;
    struct Leave {
        TControlHook* self;
        ~Leave() {
            // Nested messages raise the count: at depth 2 an inner return leaves 1 and deletes
            // nothing, and the outer one reaches 0 and carries out the pending release. Declared
            // first, this guard is destroyed last, after the other locals.
            if (--self->depth_ == 0 && self->releasePending_) delete self;
        }
    } leave{this};
    // A local reference keeps the previous procedure reachable when a handler unhooks the window
    // and link_ is reset.
    std::shared_ptr<Link> link = link_;
    bool handled = false;
    if (Message.Msg != WM_QUIT) CallHooks(0, Message, handled);
    if (!control_) return;  // freed by a handler: its procedure must not run
    // A handled message skips both the previous procedure and the second round of hooks.
    // WM_DESTROY is passed on regardless, so the control still learns that its window is going.
    if (!handled || Message.Msg == WM_DESTROY) {
        try {
            if (link) PassOn(link->previous, link->control, Message);
        } catch (...) {
            // The second round runs even when the control's procedure throws, and then the
            // exception continues to the caller.
            CallHooks(1, Message, handled);
            throw;
        }
        CallHooks(1, Message, handled);
    }
}

// ---- THookList --------------------------------------------------------------------------

THookList::THookList() : window_(AllocateHWnd([this](TMessage& m) { WndProc(m); })) {}

THookList::~THookList() {
    while (!records_.empty()) {
        TControlHook* record = records_.back();
        // Taken off the list before the delete, so the loop advances without relying on the
        // record's destructor to unlist itself.
        records_.pop_back();
        delete record;
    }
    DeallocateHWnd(window_);
}

void THookList::WndProc(TMessage& Message) {
    // The pointer comes from a message and may be older than the record's deletion, so Contains
    // checks it by address before anything is called on it.
    auto* record = reinterpret_cast<TControlHook*>(Message.LParam);
    try {
        if (Message.Msg == WM_REHOOK) {
            if (Contains(record)) record->HookWindow();
        } else if (Message.Msg == WM_FREEHOOK) {
            // Hooks may have been added since the message was sent; a record in use again is kept.
            if (Contains(record) && record->HookCount() == 0) record->Release();
        }
    } catch (...) {
        Report(nullptr);
    }
}

TControlHook* THookList::FindControlHook(TWinControl* control) const {
    // A record whose control has gone holds null, and a null argument must not match it.
    if (!control) return nullptr;
    for (TControlHook* r : records_)
        if (r->Control() == control) return r;
    return nullptr;
}

TControlHook* THookList::GetControlHook(TWinControl* control) {
    if (TControlHook* r = FindControlHook(control)) return r;
    auto* r = new TControlHook;
    records_.push_back(r);
    try {
        r->SetControl(control);
    } catch (...) {
        // A record that could not take its control is unlisted and deleted, so the list does not
        // keep a half-made entry.
        Remove(r);
        delete r;
        throw;
    }
    return r;
}

void THookList::Remove(TControlHook* record) {
    records_.erase(std::remove(records_.begin(), records_.end(), record), records_.end());
}

bool THookList::Contains(TControlHook* record) const {
    return std::find(records_.begin(), records_.end(), record) != records_.end();
}
