// The menu bar, the popup menu, the popup window and the placing of drop-downs.
#include "skin/ZoMenuBar.h"

#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/MessageQueue.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoOptions.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

namespace {

// What both containers do with their root and their options.
template <class C>
void InsertInto(TComponent* Container, TZoCustomItem* Item) {
    // A container of another class fails the cast, and the item is then not added.
    if (auto* c = dynamic_cast<C*>(Container)) c->Items()->Add(Item);
}

void TakeOptions(TZoPopupMenuOptions* own, TZoPopupMenuOptions* value, TZoCustomItem* root) {
    // The container's own object stays in use: a given value is assigned into it, and nullptr
    // leaves its settings as they are. Either way the root is pointed at own, never at value.
    if (value) own->Assign(value);
    root->SetPopupMenuOptions(own);
}

}  // namespace

// ---- Menu bar ------------------------------------------------------------------------------------
TZoCustomMenuBar::TZoCustomMenuBar(TComponent* AOwner)
    : TZoCustomControl(AOwner), options_(std::make_unique<TZoPopupMenuOptions>()) {
    // Paired with the UnregisterContainerClass at the end of the destructor.
    RegisterContainerClass(ContainerClassOf<TZoCustomMenuBar>(), &InsertItemProc, &GetItemClassProc);
    SetControlStyle(ControlStyle() << csActionClient);
    TZoItemClass itemClass = nullptr;
    GetItemClassProc(itemClass);
    items_ = itemClass(this);
    items_->AssignParentComponent(this);
    // At design time the hook stays empty, so item changes do not reach DoInternalChange.
    if (!(ComponentState() & csDesigning)) items_->OnInternalChange = [this](TObject* s) { DoInternalChange(s); };
    // The view takes items_ a few lines below, so the root has to exist before it.
    view_ = std::make_unique<TZoMenuBarView>(this, Canvas());
    view_->OwnerControl = this;
    view_->Control = this;
    view_->Items = items_;
    SetColor(clMenu);
    // The classic menu bar's height; an AutoSize bar takes its items' once they are laid out.
    SetHeight(20);
}

TZoCustomMenuBar::~TZoCustomMenuBar() {
    // Set first, because deleting the items can report changes; DoInternalChange returns early
    // once the bar is being destroyed. The root then lets go of the options, the view goes before
    // the items it points to, and the options go last.
    SetDestroying();
    items_->SetPopupMenuOptions(nullptr);
    view_.reset();
    delete items_;
    items_ = nullptr;
    // These are plain references to items created with the form as owner, so they are cleared here
    // and not deleted.
    for (TZoCustomItem*& i : mdiItems_) i = nullptr;
    options_.reset();
    UnregisterContainerClass(ContainerClassOf<TZoCustomMenuBar>());
}

void TZoCustomMenuBar::InsertItemProc(TComponent* Container, TZoCustomItem* Item) {
    InsertInto<TZoCustomMenuBar>(Container, Item);
}

void TZoCustomMenuBar::GetItemClassProc(TZoItemClass& ItemClass) { ItemClass = &TZoCustomItem::Create; }

void TZoCustomMenuBar::SetPopupMenuOptions(TZoPopupMenuOptions* Value) {
    TakeOptions(options_.get(), Value, items_);
}

void TZoCustomMenuBar::SetShowBevel(bool Value) {
    if (Value == showBevel_) return;
    showBevel_ = Value;
    Invalidate();
}

void TZoCustomMenuBar::EndUpdate() {
    // With a count of 2 the first call leaves 1 and paints nothing, and the second reaches 0 and
    // repaints. A surplus call is held at 0, so it cannot upset the next pair.
    if (--updateCount_ <= 0) {
        updateCount_ = 0;
        Invalidate();
    }
}

void TZoCustomMenuBar::DoLoaded() {
    TZoCustomControl::DoLoaded();
    items_->SetPopupMenuOptions(options_.get());
    items_->SetIsToolbar(false);  // no control bar to stand on yet
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    // The slot test keeps a second DoLoaded from making the four MDI items again.
    if (!(ComponentState() & csDesigning) && form && form->FormStyle() == fsMDIForm && !mdiItems_[1]) {
        TZoItemClass itemClass = nullptr;
        GetItemClassProc(itemClass);
        auto make = [&](Byte kind) {
            TZoCustomItem* i = itemClass(form);
            // The kind is both the item's MDIButton and its slot in mdiItems_: 1 closes, 2
            // restores, 3 minimizes and 4 opens the system menu. DoMDIItemClick relies on the same
            // numbers.
            i->MDIButton = kind;
            i->SetVisible(false);
            i->OnClick = [this](TObject* s) { DoMDIItemClick(s); };
            mdiItems_[kind] = i;
            // When the form frees the item, Notification clears its slot.
            i->FreeNotification(this);
            return i;
        };
        // Without the flag each Insert and Add could run ItemsChanged and lay out a half-built
        // bar.
        updatingMDI_ = true;
        // The system menu item goes in front of the user's items; minimize, restore and close
        // follow them in that order.
        items_->Insert(0, make(4));
        for (Byte kind : {Byte(3), Byte(2), Byte(1)}) items_->Add(make(kind));
        updatingMDI_ = false;
    }
    // Cleared before CalcSize, because while it is set SetBounds does no layout and
    // DoInternalChange ignores changes.
    loading_ = false;
    view_->CalcSize();
    items_->SetBiDiMode(bdLeftToRight);
}

void TZoCustomMenuBar::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Both the MDI items and the active MDI form are watched through free notifications, so no
    // pointer to a freed one stays behind.
    for (TZoCustomItem*& i : mdiItems_)
        if (i == AComponent) i = nullptr;
    if (AComponent == activeMDI_) activeMDI_ = nullptr;
}

void TZoCustomMenuBar::DoInternalChange(TObject*) {
    // Changes are ignored while loading, during destruction, and while the bar itself adds or
    // shows its MDI items; those paths do their own layout where one is needed.
    if (loading_ || Destroying() || updatingMDI_) return;
    ItemsChanged();
}

void TZoCustomMenuBar::ItemsChanged() {
    // The root gets its settings again before the layout, and the repaint follows once the sizes
    // are known.
    items_->SetPopupMenuOptions(options_.get());
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) items_->SetOwnerForm(owner);
    items_->SetIsToolbar(false);
    view_->CalcSize();
    Invalidate();
}

void TZoCustomMenuBar::GetViewRect(TRect& R) {
    R = {0, 0, Width(), Height()};
    // Two pixels are kept free on the edge where PaintBuffer draws the bevel, whether or not it is
    // shown. A bar 20 high aligned to the top leaves its view 0 to 18.
    if (Align() == alTop) R.Bottom -= 2;
    else if (Align() == alBottom) R.Top += 2;
}

TZoCustomItem* TZoCustomMenuBar::MDIItem(int Kind) const {
    // Kinds run from 1 to 4, so slot 0 is never handed out; the answer may also be nullptr before
    // loading or on a form that is not an MDI form.
    return Kind >= 1 && Kind <= 4 ? mdiItems_[Kind] : nullptr;
}

void TZoCustomMenuBar::ShowMDIItems(TComponent* Form) { SetMDIItems(true, Form); }

void TZoCustomMenuBar::HideMDIItems() { SetMDIItems(false, nullptr); }

void TZoCustomMenuBar::SetMDIItems(bool Visible, TComponent* Form) {
    // Holds back the change reports of up to four items, so that one layout at the end covers them
    // all.
    updatingMDI_ = true;
    for (int k = 1; k <= 4; ++k)
        if (mdiItems_[k]) mdiItems_[k]->SetVisible(Visible);
    // The old form is let go before the new one is stored, which also works when both are the
    // same. A freed form is no longer here, as Notification has cleared the pointer.
    if (activeMDI_) activeMDI_->RemoveFreeNotification(this);
    activeMDI_ = Form;
    if (Form) Form->FreeNotification(this);
    items_->SetActiveMDIForm(Form);
    updatingMDI_ = false;
    view_->CalcSize();
    Invalidate();
}

void TZoCustomMenuBar::DoMDIItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TZoCustomItem*>(Sender);
    auto* form = dynamic_cast<TZoCustomForm*>(activeMDI_);
    // Without an active MDI form, or with one that is not a TZoCustomForm, a click does nothing.
    if (!item || !form) return;
    switch (item->MDIButton) {
    case 1: form->Close(); break;
    case 2: form->Restore(); break;
    case 3: form->Minimize(); break;
    case 4:
        form->SysMenu();
        // A point just outside the bar, so that the item does not stay hot after the system menu
        // has closed.
        view_->UpdateHover(ClientToScreen({-1, -1}));
        break;
    default: break;
    }
}

// One hook for the whole program, returned by reference so that it can be assigned. The menu bar
// calls it before its loop and a popup menu before its OnPopup; both test it first, as it starts
// empty.
std::function<void()>& OnMenuOpening() {
    static std::function<void()>& opening = *new std::function<void()>;  // never destroyed: the exit's handlers may still use it
    return opening;
}

bool TZoCustomMenuBar::EnterLoop() {
    if (OnMenuOpening()) OnMenuOpening()();
    // Set again for each loop, because the first popup window that honours it clears it. With
    // OnlyFirst set, the first drop-down can animate and the ones opened after it do not.
    items_->SetFirst(true);
    items_->SetOnlyFirst(true);
    view_->InvalidateView();
    return view_->MessageLoop();
}

bool TZoCustomMenuBar::IsShortCut(TWMKey& Message) { return items_->IsShortCut(Message); }

bool TZoCustomMenuBar::DialogChar(TWMKey& Message) {
    // Bit 29 of the key data tells that Alt was held down.
    const bool alt = Message.KeyData & 0x20000000;
    // A character that matches no item is refused here, so Dispatch passes the message on to the
    // base class.
    if (Message.CharCode == 0 || !alt || !items_->FindItemByChar(char(Message.CharCode))) return false;
    // The loop reads the character back, selects the item and opens it.
    if (TWinControl* p = Parent()) PostMessage(p->Handle(), WM_CHAR, Message.CharCode, 0);
    else PostMessage(Handle(), WM_CHAR, Message.CharCode, 0);
    // The character has to be posted before this call: EnterLoop returns only when the menu loop
    // has ended, and a later post would miss it.
    EnterLoop();
    return true;
}

void TZoCustomMenuBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Without a usable view, or while loading, the bounds are just stored. An AutoSize bar also
    // comes this way, and once loaded it is laid out again below.
    if (!view_ || !view_->Canvas || loading_ || autoSize_) {
        TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        if (view_ && view_->Canvas && !loading_) {
            const bool wasLoading = loading_, wasAuto = autoSize_;
            // CalcSize may call SetBounds again. With loading_ set, that inner call stores the
            // bounds and returns instead of starting another layout; the guard puts both flags
            // back even after an exception.
            loading_ = true;
            autoSize_ = false;
            auto back = ScopeExit([&] {
                loading_ = wasLoading;
                autoSize_ = wasAuto;
            });
            view_->CalcSize();
        }
        return;
    }
    // The same protection against a nested SetBounds for a bar that does not size itself.
    loading_ = true;
    auto back = ScopeExit([&] { loading_ = false; });
    TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    view_->CalcSize();
}

void TZoCustomMenuBar::PaintBuffer() {
    TZoCustomControl::PaintBuffer();
    TRect vr;
    GetViewRect(vr);
    // The view's origin follows the alignment at every paint, so a bar moved to the bottom draws
    // its items below the bevel.
    view_->SetPositionField({vr.Left, vr.Top});
    view_->Paint(Canvas());
    if (!showBevel_) return;
    // With themes the bevel is one line at the outer edge of the two kept pixels, otherwise an
    // edge using both. For a bar 20 high at the top that is row 19, or rows 18 and 19. Other
    // alignments get none.
    const bool themes = UseThemes();
    if (Align() == alTop) {
        if (themes) DrawRect(Canvas(), {0, Height() - 1, Width(), Height()}, clHighlight);
        else DrawEdge(Canvas(), TRect{0, Height() - 2, Width(), Height()}, clBtnShadow, clBtnHighlight);
    } else if (Align() == alBottom) {
        if (themes) DrawRect(Canvas(), {0, 0, Width(), 1}, clHighlight);
        else DrawEdge(Canvas(), TRect{0, 0, Width(), 2}, clBtnShadow, clBtnHighlight);
    }
}

void TZoCustomMenuBar::MouseMove(TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseMove(Shift, X, Y);
    // The view compares hover positions in screen coordinates, hence the conversion.
    view_->UpdateHover(ClientToScreen({X, Y}));
}

void TZoCustomMenuBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSELEAVE:
        TZoCustomControl::Dispatch(Message);
        // Outside the bar on purpose: no item lies there, so the hot one is released.
        view_->UpdateHover(ClientToScreen({-1, -1}));
        return;
    case WM_LBUTTONDOWN: {
        TZoCustomControl::Dispatch(Message);
        const TPoint p = reinterpret_cast<TWMMouse&>(Message).Pos();
        // The press is matched against the item rectangles in the bar's own coordinates; a press
        // beside the items starts no menu.
        for (int i = 0; i < items_->Count(); ++i) {
            TRect r;
            view_->GetItemRect(items_->Items(i), r);
            if (PtInRect(r, p)) {
                // Returns once the menu has closed. The search stops there, because the items may
                // have changed meanwhile.
                EnterLoop();
                break;
            }
        }
        return;
    }
    case CM_DIALOGCHAR:
        // A character the menu took is answered with 1 and goes no further.
        if (DialogChar(reinterpret_cast<TWMKey&>(Message))) {
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TZoCustomControl::Dispatch(Message);
}

// ---- Popup menu ----------------------------------------------------------------------------------
namespace {
// The popup menu whose loop is running, or nullptr. Popup sets and clears it, and the destructor
// clears it for a menu freed while showing.
TZoCustomPopupMenu* gShowing = nullptr;
// A popup asked for while another showed: it shows once that one's loop has unwound.
struct TPendingPopup {
    TZoCustomPopupMenu* menu = nullptr;
    int x = 0, y = 0;
} gPending;
}

TZoCustomPopupMenu* ShowingPopupMenu() { return gShowing; }

TZoCustomPopupMenu::TZoCustomPopupMenu(TComponent* AOwner) : TZoCustomPopupMenu(AOwner, nullptr) {}

TZoCustomPopupMenu::TZoCustomPopupMenu(TComponent* AOwner, const std::function<TZoCustomItem*(TComponent*)>& MakeRoot)
    : TPopupMenu(AOwner), options_(std::make_unique<TZoPopupMenuOptions>()) {
    RegisterContainerClass(ContainerClassOf<TZoCustomPopupMenu>(), &InsertItemProc, &GetItemClassProc);
    // MakeRoot may be empty or return nullptr; in both cases the default item class supplies the
    // root.
    if (MakeRoot) items_ = MakeRoot(this);
    if (!items_) {
        TZoItemClass itemClass = nullptr;
        GetItemClassProc(itemClass);
        items_ = itemClass(this);
    }
}

TZoCustomPopupMenu::~TZoCustomPopupMenu() {
    SetDestroying();
    // Both globals may point at this menu, and Popup would otherwise call a freed object.
    if (gShowing == this) gShowing = nullptr;
    if (gPending.menu == this) gPending.menu = nullptr;
    // The root lets go of the options before it is deleted, and the options object outlives it.
    items_->SetPopupMenuOptions(nullptr);
    delete items_;
    options_.reset();
    UnregisterContainerClass(ContainerClassOf<TZoCustomPopupMenu>());
}

void TZoCustomPopupMenu::InsertItemProc(TComponent* Container, TZoCustomItem* Item) {
    InsertInto<TZoCustomPopupMenu>(Container, Item);
}

void TZoCustomPopupMenu::GetItemClassProc(TZoItemClass& ItemClass) { ItemClass = &TZoCustomItem::Create; }

void TZoCustomPopupMenu::SetPopupMenuOptions(TZoPopupMenuOptions* Value) {
    TakeOptions(options_.get(), Value, items_);
}

void TZoCustomPopupMenu::Popup(int X, int Y) {
    if (gShowing) {
        // The showing menu's loop is further down the stack: it closes first, and this one
        // shows when it has returned.
        gShowing->Close();
        // There is one slot, so of several requests made while a menu shows, the last one wins.
        gPending = {this, X, Y};
        return;
    }
    gShowing = this;
    // Covers a ShowItems that throws; otherwise every later Popup would be queued behind a menu
    // that is no longer there.
    auto clear = ScopeExit([&] {
        if (gShowing == this) gShowing = nullptr;
    });
    ShowItems(X, Y);
    // Cleared before the queue is served: with it still set, the nested Popup would only queue
    // itself again.
    gShowing = nullptr;
    while (gPending.menu) {
        TPendingPopup next = gPending;
        // Emptied before the next menu shows, so that a request made during its loop counts as a
        // new one.
        gPending = {};
        if (Application) Application->ProcessMessages();
        next.menu->Popup(next.x, next.y);
    }
}

void TZoCustomPopupMenu::ShowItems(int X, int Y) {
    items_->SetPopupMenuOptions(options_.get());
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) items_->SetOwnerForm(owner);
    items_->SetFirst(true);
    items_->SetOnlyFirst(true);
    if (OnMenuOpening()) OnMenuOpening()();
    // Comes before the items are shown, so the handler can still show, hide or change them.
    if (OnPopup) OnPopup(this);
    // The empty rectangle makes the item place its window by the point, not beside a parent item.
    items_->Popup(nullptr, X, Y, TRect());
}

void TZoCustomPopupMenu::Close() {
    auto* owner = dynamic_cast<TWinControl*>(Owner());
    if (!owner) owner = ClickHandler;
    // Posted, not sent: the menu is still open when Close returns and ends once its loop reads the
    // message. That is why Popup queues the next menu. Without an owner window the ClickHandler
    // gets the message, and without either nothing is posted.
    if (owner) PostMessage(owner->Handle(), WM_NCMBUTTONDBLCLK, 0, 0);
}

// ---- Popup window ----------------------------------------------------------------------------------
TZoPopupWindow::TZoPopupWindow(TComponent* AOwner, TZoCustomItem* Item, TZoItemView* ParentView)
    : TDropDownWindow(AOwner), item_(Item) {
    SetColor(clMenu);
    TZoCustomItem* scope = Item && Item->Parent() ? Item->Parent() : Item;
    // Without OnlyFirst any window may animate; with it, only one whose item still has First. The
    // flag is then cleared on the parent item, or on the item itself when it is a root.
    if (Item && Item->PopupMenuOptions() && (!Item->OnlyFirst() || Item->First())) {
        animated_ = Item->PopupMenuOptions()->Animation()->Enabled;
        scope->SetFirst(false);
    }
    if (TZoPopupMenuOptions* o = Item ? Item->PopupMenuOptions() : nullptr)
        effects_.Setup(o->Blending(), o->Shadow(), animated_ ? o->Animation() : nullptr);
    view_ = std::make_unique<TZoPopupView>(this);
    view_->Canvas = Canvas();
    view_->OwnerControl = this;
    view_->Control = this;
    view_->Items = Item;
    view_->ParentView = ParentView;
    // The same 3 pixels as the form's client bounds, which leave room for the frame.
    view_->SetPositionField({3, 3});
    SetCursor(crDefault);
    MakeForm();
}

TZoPopupWindow::~TZoPopupWindow() {
    SetDestroying();
    view_.reset();
    form_.reset();
}

TZoPopupFormClass TZoPopupWindow::GetFormClass() const {
    return [](TZoPopupWindow* w) { return new TZoPopupForm(w); };
}

void TZoPopupWindow::MakeForm() {
    // The old form is freed before the new one is made for the same window.
    form_.reset();
    form_.reset(GetFormClass()(this));
    if (TZoPopupMenuOptions* o = item_ ? item_->PopupMenuOptions() : nullptr) {
        form_->SetBlending(o->Blending());
        form_->SetShadow(o->Shadow());
        if (animated_) form_->SetAnimation(o->Animation());
    }
    form_->Loaded();
}

void TZoPopupWindow::CalcSize() {
    if (!view_) return;
    const TRect cb = GetClientBounds();
    // The origin comes from the client bounds at each layout, so the items keep clear of the
    // frame.
    view_->SetPositionField({cb.Left, cb.Top});
    view_->CalcSize();
}

bool TZoPopupWindow::EnterLoop() { return view_->MessageLoop(); }

void TZoPopupWindow::ShowPopup() {
    // Uses the window's bounds, so the window has to be placed and sized before ShowPopup. The
    // animation runs before the window itself is shown.
    effects_.Capture(BoundsRect());
    if (effects_.Animated())
        effects_.Animate(BoundsRect(), [this](TCanvas* c) { PaintMenu(c, MenuWidth(), MenuHeight()); });
    ShowNoActivate();
}

void TZoPopupWindow::Paint() {
    // Uses the same painter as the animation, so the last animated picture and the painted window
    // agree.
    effects_.Draw(Canvas(), Width(), Height(), [this](TCanvas* c) { PaintMenu(c, MenuWidth(), MenuHeight()); });
}

void TZoPopupWindow::PaintMenu(TCanvas* c, int W, int H) {
    // W and H are the menu's own size, passed separately from the window's Width and Height.
    // Background, frame and items are drawn in that order, each over the one before.
    TRect r{0, 0, W, H};
    FillRect(c, r, clMenu);
    if (!view_ || !view_->Items) return;
    Form()->PaintNonClientArea(c);
    view_->Paint(c);
}

// ---- Popup form ------------------------------------------------------------------------------------
TZoPopupForm::TZoPopupForm(TZoPopupWindow* AOwner) : TZoCustomForm(AOwner), window_(AOwner) {
    SetBorderIcons({});
    SetBorderStyle(kbsNone);
    Dragging()->Sizeable = false;
    Dragging()->Moveable = false;
    SetPerformance(ksfpNoBuffer);
}

void TZoPopupForm::HookMessage(TMessage& Message) {
    if (Message.Msg != WM_ACTIVATE && Message.Msg != WM_MOUSEACTIVATE) return TZoCustomForm::HookMessage(Message);
    // The window's owner, or the owner's owner when that is a window: the menu's form.
    auto* owner = dynamic_cast<TWinControl*>(window_->Owner());
    if (owner && dynamic_cast<TWinControl*>(owner->Owner())) owner = static_cast<TWinControl*>(owner->Owner());
    // Keeps the form's caption drawn as active while the menu is open. The message then counts as
    // handled, so the base class does not process the activation.
    if (owner && owner->HandleAllocated()) SendMessage(owner->Handle(), WM_NCACTIVATE, 1, 0);
    MessageHandled();
}

TRect TZoPopupForm::GetClientBounds() {
    // Three pixels on each side, one for each ring PaintNonClientArea draws: a menu of 100 x 60
    // gets {3, 3, 97, 57}.
    return {3, 3, window_->MenuWidth() - 3, window_->MenuHeight() - 3};
}

void TZoPopupForm::PaintNonClientArea(TCanvas* c) {
    if (!window_->View() || !window_->View()->Items) return;
    TRect r{0, 0, window_->MenuWidth(), window_->MenuHeight()};
    // Both looks draw three nested one-pixel rings; changing their number means changing the 3 in
    // GetClientBounds and in the window's constructor.
    if (UseThemes()) {
        DrawRect(c, r, clBtnShadow);
        InflateRect(r, -1, -1);
        DrawRect(c, r, clMenu);
        InflateRect(r, -1, -1);
        DrawRect(c, r, clMenu);
    } else {
        DrawEdge(c, r, clBtnFace, TColor(0));
        InflateRect(r, -1, -1);
        DrawEdge(c, r, clBtnHighlight, clBtnShadow);
        InflateRect(r, -1, -1);
        DrawEdge(c, r, clMenu, clMenu);
    }
}

// ---- Placing a drop-down -------------------------------------------------------------------------
void TZoCustomItem::Popup(TZoItemView* View, int X, int Y, TRect Rect) {
    // Without a visible item nothing opens, and OnBeforeDropDown is not called.
    if (std::none_of(items_.begin(), items_.end(), [](TZoCustomItem* i) { return i->Visible(); })) return;
    if (OnBeforeDropDown) OnBeforeDropDown(this);
    std::unique_ptr<TZoPopupWindow> w(CreatePopupWindowClass(Owner(), View));
    const TRect m = GetRectOfMonitorContainingPoint({X, Y}, false);
    auto place = [&](int left, int top) {
        // The size is given as 0 x 0 because the layout in CalcSize sets it; right and bottom are
        // meaningful only after place.
        w->SetBounds(left, top, 0, 0);
        w->CalcSize();
    };
    auto right = [&] { return w->Left() + w->Width(); };
    auto bottom = [&] { return w->Top() + w->Height(); };
    // Without a parent rectangle the window opens at the point and flips to its other side when it
    // does not fit. At X 1900, 150 wide, on a monitor ending at 1920, it would reach 2050 and
    // moves to 1750.
    if (Rect.Width() < 1) {
        place(X, Y);
        if (right() > m.Right) w->SetLeft(X - w->Width());
        if (bottom() > m.Bottom) w->SetTop(Y - w->Height());
    } else {
        if (View && View->IsMenuBar()) {
            // From a menu bar the window drops below the item, right-aligned to it when too wide,
            // and goes above it when there is no room below.
            place(Rect.Left, Rect.Bottom);
            if (right() > m.Right) w->SetLeft(Rect.Right - w->Width());
            if (bottom() > m.Bottom) {
                w->SetTop(Rect.Top - w->Height());
                if (w->Top() < 0) w->SetTop(m.Top);
            }
        } else {
            // A submenu opens to the right of its item and flips to the left: an item from 1700 to
            // 1800 and a window 150 wide on a monitor ending at 1920 give 1550 instead of 1800.
            place(Rect.Right, Rect.Top);
            if (right() > m.Right) w->SetLeft(Rect.Left - w->Width());
            if (bottom() > m.Bottom) w->SetTop(Rect.Bottom - w->Height());
        }
        // After flipping, a window that still passes the right or bottom edge is pushed back to
        // it.
        if (right() > m.Right) w->SetLeft(m.Right - w->Width());
        if (bottom() > m.Bottom) w->SetTop(m.Bottom - w->Height());
    }
    w->ShowPopup();
    // A click in the loop may free the form that owns the drop-down, the parent view's
    // window and this item with it: what went is neither freed again nor touched.
    TControlFreeGuard windowGone(w.get());
    std::unique_ptr<TControlFreeGuard> viewGone;
    if (View && View->Control) viewGone = std::make_unique<TControlFreeGuard>(View->Control);
    // The link to the open drop-down goes with it, however its loop ends.
    if (View) View->ChildView = w->View();
    auto unlink = ScopeExit([&] {
        // Locals are destroyed in reverse order, so this runs before w would delete its window;
        // releasing it here prevents a second delete.
        if (windowGone.Freed()) (void)w.release();
        if (View && !(viewGone && viewGone->Freed())) View->ChildView = nullptr;
    });
    w->EnterLoop();
}

TZoPopupWindow* TZoCustomItem::CreatePopupWindowClass(TComponent* AOwner, TZoItemView* ParentView) {
    return new TZoPopupWindow(AOwner, this, ParentView);
}

// ---- Conversion of a platform menu -------------------------------------------------------------------
namespace {

void ConvertItems(TZoCustomItem* target, TMenuItem* source, TComponent* owner, TZoItemClass itemClass,
                  TStrings* log) {
    // Goes down the menu depth first: each item joins its target before its own children are
    // converted.
    for (int i = 0; i < source->Count(); ++i) {
        TMenuItem* mi = source->Items(i);
        TZoCustomItem* item = itemClass(owner);
        CopyMenuItemProperties(item, mi);
        item->OnClick = mi->OnClick;
        item->Tag = mi->Tag;
        // The old item steps aside under a free "_old" name and the new one takes its name.
        // An unnamed item has nothing to hand on (a number would be no valid name).
        const AnsiString name = mi->Name();
        if (!name.empty()) {
            TComponent* scope = mi->Owner();
            AnsiString old = name + "_old";
            // "Open1" becomes "Open1_old", or "Open1_old1" when that is taken. The old item has to
            // be renamed first, since two components of one owner cannot share a name.
            for (int n = 1; scope && scope->FindComponent(old); ++n) old = name + "_old" + IntToStr(n);
            mi->SetName(old);
            item->SetName(name);
        }
        target->Add(item);
        if (log) log->Add(" Convertion item: " + item->Name());
        ConvertItems(item, mi, owner, itemClass, log);
    }
}

}  // namespace

// OnClick and Tag are not among the copied properties; ConvertItems sets them itself.
void CopyMenuItemProperties(TZoCustomItem* Item, const TMenuItem* Source) {
    Item->SetCaption(cp949::ToWide(Source->Caption()));
    Item->SetChecked(Source->Checked());
    Item->SetEnabled(Source->Enabled());
    Item->SetVisible(Source->Visible());
    Item->SetShortCut(Source->ShortCut());
    Item->SetImageIndex(Source->ImageIndex());
    Item->SetHint(Source->Hint());
}

void DoConvert(TZoCustomItem* Item, TMenu* Menu, TComponent* Owner, TZoItemClass ItemClass, TStrings* Log) {
    // Log may be nullptr; without any of the other three nothing is converted or logged.
    if (!ItemClass || !Item || !Menu) return;
    if (Log) {
        Log->Add("");
        Log->Add("Start menu convetion");
        Log->Add("");
    }
    // The menu's root is not converted itself: its children are added under Item, after any items
    // already there.
    ConvertItems(Item, Menu->Items(), Owner, ItemClass, Log);
    if (Log) Log->Add(" Set Images property");
    if (Log) {
        Log->Add("");
        Log->Add("Menu convetion complete !");
    }
}
