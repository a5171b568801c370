// Item views: layout, hot tracking, keyboard selection, auto-scroll and the menu loop.
#include "skin/ZoMenuViews.h"

#include <algorithm>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageQueue.h"
#include "platform/controls/WindowFrame.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoUtils.h"

// Lays out, paints and steers one menu level at a time, and runs a modal loop that reads the
// thread's messages for it. CalcSize drops the cached item rectangles and GetItemRect fills them
// again; painting and hit testing both use that cache, so a layout change has to pass through
// CalcSize. Mouse moves and keys change the hot item, and Popup opens that item's children. Clicks
// and matched characters come back as a posted Return key, so one path handles them. Levels are
// tied by their parent links, along which ResetChain ends the loops from the current level
// outward.
TPoint LastMousePos;

namespace {

void SetApplicationHint(const AnsiString& h) {
    if (Application) Application->SetHint(h);
}

// Gives null for a control without a window of its own, and for a null control.
HWND HandleOf(TControl* c) {
    auto* w = dynamic_cast<TWinControl*>(c);
    return w ? w->Handle() : nullptr;
}

// Posting instead of calling HandleKey lets the current step unwind first; the key is then handled
// on a later pass of a menu loop.
void PostKey(TControl* c, Word key) { PostMessage(HandleOf(c), WM_KEYDOWN, key, 0); }

}  // namespace

TZoItemView::TZoItemView(TComponent* AOwner, bool IsMenuBar, TZoViewOrientation Orientation)
    : TComponent(AOwner), isMenuBar_(IsMenuBar), orientation_(Orientation) {}

// The flag is cleared first: a MessageLoop or HandleKey still on the stack holds its own copy of
// the pointer and tests it before touching a member again. The owner window must also forget this
// view, or it would later notify a freed object, and the timer has no owner that would delete it.
TZoItemView::~TZoItemView() {
    *alive_ = false;
    if (ownerWindow_) ownerWindow_->RemoveFreeNotification(this);
    StopScroll();
}

void TZoItemView::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // LoopAbandoned takes the null as a window no longer shown, so a running loop ends when its
    // owner window is freed.
    if (Operation == opRemove && AComponent == ownerWindow_) ownerWindow_ = nullptr;
}

TZoCustomItem* TZoItemView::HotItem() const {
    // A child freed or taken away while it was hot is no longer hot.
    return hot_ && Items && Items->IndexOf(hot_) >= 0 ? hot_ : nullptr;
}

void TZoItemView::InitiateAction() {
    if (!Items) return;
    for (int i = 0; i < Items->Count(); ++i) Items->Items(i)->InitiateAction();
}

bool TZoItemView::ScrolledList() const { return Items && Items->Scrolled() && Items->ScrollCount() > 0; }

// The top item is clamped to 0..count, so an outdated value gives an empty range and not a bad
// index. With 10 children, top 4 and a scroll count of 5 the range is [4, 9). A list that does not
// scroll runs from its top item to the end.
void TZoItemView::VisibleWindow(int& first, int& last) const {
    const int count = Items ? Items->Count() : 0;
    first = std::clamp(Items ? Items->TopItem() : 0, 0, count);
    last = ScrolledList() ? std::min(count, first + Items->ScrollCount()) : count;
}

// ---- Layout ------------------------------------------------------------------------------------
void TZoItemView::CalcSize() {
    if (!Items) return;
    int first, last;
    VisibleWindow(first, last);
    int width = 0, height = 0;
    // Room for the two scroll buttons, 10 pixels at the top and 10 at the bottom, matching
    // GetScrollButtonRect and the row offset in GetItemRect.
    if (ScrolledList() && orientation_ == voVertical) height = 20;
    if (Canvas && MenuFont) Canvas->SetFont(MenuFont);
    // GetItemRect returns a non-empty rectangle as it stands, so old ones must be emptied before
    // anything is measured again.
    for (int i = 0; i < Items->Count(); ++i) Items->Items(i)->ItemRect = TRect();
    if (Items->Count() > 0) {
        TRect r;
        // In a vertical list, asking for one visible item fills the rectangles of all rows in the
        // window. In a row it fills only the item asked for; the others follow when they are
        // painted or invalidated.
        GetItemRect(Items->Items(Items->Count() - 1), r);
    }
    for (int i = first; i < last; ++i) {
        TZoCustomItem* child = Items->Items(i);
        if (!child->Visible()) continue;
        int w = 0, h = 0;
        child->CalcSize(Canvas, this, w, h);
        if (orientation_ == voVertical) {
            width = std::max(width, w);
            height += h;
        } else {
            height = std::max(height, h);
            width += w;
        }
    }
    SetSize({width, height});
    size_ = {width, height};
}

// Returns the cached rectangle when there is one, else computes and stores it, shifted by the
// view's position. A null or hidden item without a cached rectangle gives an empty one, which no
// point can hit.
void TZoItemView::GetItemRect(TZoCustomItem* Item, TRect& R) {
    if (Item && !IsRectEmpty(Item->ItemRect)) {
        R = Item->ItemRect;
        return;
    }
    R = TRect();
    if (!Item || !Item->Visible() || !Items) return;
    if (Canvas && MenuFont) Canvas->SetFont(MenuFont);
    const int left = position_.X, top = position_.Y;
    if (Item->MDIButton >= 1 && Item->MDIButton <= 4) {
        int w = 0, h = 0;
        Item->CalcSize(Canvas, this, w, h);
        const int W = OwnerControl ? OwnerControl->Width() : 0;
        const int k = Item->MDIButton == 4 ? 0 : Item->MDIButton;  // 1 close, 2 restore, 3 minimize
        // Buttons 1 to 3 are counted from the right edge of the owner control: with a width of 400
        // and buttons 18 wide, button 1 spans 382 to 400 and button 3 spans 346 to 364. Button 4
        // sits at the left edge.
        R = k == 0 ? TRect{0, 0, w, h} : TRect{W - k * w, 0, W - (k - 1) * w, h};
        OffsetRect(R, left, top);
        Item->ItemRect = R;
        return;
    }
    int first, last;
    VisibleWindow(first, last);
    if (orientation_ == voVertical) {
        const int offset = ScrolledList() ? 10 : 0;
        int running = 0, largest = 0;
        for (int i = 0; i < Items->Count(); ++i) {
            TZoCustomItem* child = Items->Items(i);
            if (!child->Visible()) continue;
            int w = 0, h = 0;
            child->CalcSize(Canvas, this, w, h);
            // Rows outside the window count towards the width too, so the row rectangles stay
            // equally wide while the list scrolls.
            largest = std::max(largest, w);
            if (i < first || i >= last) continue;  // outside the window: never painted nor hit
            running += h;
            child->ItemRect = {left, top + offset + running - h, left + largest, top + offset + running};
        }
        // The first pass knew only the widest row so far. With widths 80 and 120 the first row
        // ended at 80; this pass moves its right edge to 120, so each row is hit and painted over
        // the full width.
        for (int i = 0; i < Items->Count(); ++i) {
            TZoCustomItem* child = Items->Items(i);
            if (child->Visible() && !IsRectEmpty(child->ItemRect)) child->ItemRect.Right = left + largest;
        }
    } else {
        int running = 0;
        for (int i = 0; i < Items->Count(); ++i) {
            TZoCustomItem* child = Items->Items(i);
            // MDI buttons 1 to 3 take no space in the row because they are placed from the right
            // edge. Button 4 does take space, which moves the following items to its right.
            if (!child->Visible() || (child->MDIButton >= 1 && child->MDIButton <= 3)) continue;
            int w = 0, h = 0;
            child->CalcSize(Canvas, this, w, h);
            running += w;
            if (child == Item) {
                child->ItemRect = {left + running - w, top, left + running, top + h};
                break;
            }
        }
    }
    R = Item->ItemRect;
}

// The result is empty unless the list is vertical and really scrolls. The lower button is measured
// from size_, so it is right only after CalcSize has stored the new size.
void TZoItemView::GetScrollButtonRect(TZoMenuScrollButton Button, TRect& R) {
    R = TRect();
    if (!ScrolledList() || orientation_ != voVertical) return;
    const int l = position_.X, t = position_.Y;
    if (Button == ksbUp) R = {l, t, l + size_.X, t + 10};
    else if (Button == ksbDown) R = {l, t + size_.Y - 10, l + size_.X, t + size_.Y};
}

void TZoItemView::Paint(TCanvas* ACanvas) {
    if (!Items || !ACanvas) return;
    int first, last;
    VisibleWindow(first, last);
    if (MenuFont) ACanvas->SetFont(MenuFont);
    if (ScrolledList() && orientation_ == voVertical) {
        for (TZoMenuScrollButton b : {ksbUp, ksbDown}) {
            TRect r;
            GetScrollButtonRect(b, r);
            Items->DrawScrollButton(ACanvas, this, r, b, scrollState_ == b);
        }
    }
    // Looked up once through HotItem, so a child that has left the list is not compared by a stale
    // pointer.
    TZoCustomItem* hot = HotItem();
    for (int i = first; i < last; ++i) {
        TZoCustomItem* child = Items->Items(i);
        if (!child->Visible() || child->DrawingDisabled()) continue;
        TRect r;
        GetItemRect(child, r);
        child->DrawItem(ACanvas, this, r, child == hot, !inLoop_);
    }
    // The MDI buttons sit at the bar's right end, outside the row.
    for (int i = 0; i < first; ++i) {
        TZoCustomItem* child = Items->Items(i);
        if (child->MDIButton && child->Visible() && !child->DrawingDisabled()) {
            TRect r;
            GetItemRect(child, r);
            child->DrawItem(ACanvas, this, r, child == hot, !inLoop_);
        }
    }
}

// ---- Hot tracking and selection ------------------------------------------------------------------
void TZoItemView::UpdateHover(TPoint ScreenPoint) {
    if (!Control || !Items) return;
    // Read before hot_ is cleared below, so that the item losing the highlight can still be
    // repainted.
    TZoCustomItem* old = HotItem();
    const TPoint p = Control->ScreenToClient(ScreenPoint);
    // Outside the loop the highlight follows the mouse and goes when the mouse leaves. Inside the
    // loop the last hot item stays, so a selection made by keys survives while the mouse is over
    // no item.
    if (!inLoop_) {
        hot_ = nullptr;
        SetApplicationHint("");
    }
    if (ScrolledList() && orientation_ == voVertical) {
        TRect up, down;
        GetScrollButtonRect(ksbUp, up);
        GetScrollButtonRect(ksbDown, down);
        if (PtInRect(up, p) || PtInRect(down, p)) {
            scrollState_ = PtInRect(up, p) ? ksbUp : ksbDown;
            InvalidateScrollButton(scrollState_);
            StartScroll();
        } else if (scrollState_ != ksbNone) {
            // The state is reset before the buttons are invalidated, because Paint reads
            // scrollState_ to decide which button looks active.
            StopScroll();
            InvalidateScrollButton(ksbUp);
            InvalidateScrollButton(ksbDown);
        }
    }
    int first, last;
    VisibleWindow(first, last);
    for (int i = 0; i < Items->Count(); ++i) {
        TZoCustomItem* child = Items->Items(i);
        // The MDI buttons may lie before the top item and so outside the window, yet they are
        // painted and must react to the mouse.
        const bool inWindow = (i >= first && i < last) || child->MDIButton != 0;
        if (child->Visible() && inWindow && PtInRect(child->ItemRect, p)) {
            hot_ = child;
            SetApplicationHint(child->Hint());
            break;
        }
    }
    TZoCustomItem* hot = HotItem();
    if (hot != old) {
        if (old) InvalidateItem(old);
        if (hot) InvalidateItem(hot);
    }
}

void TZoItemView::SelectNext() { Select(1); }
void TZoItemView::SelectPrev() { Select(-1); }

// Moves the hot item by one step, wrapping at both ends and passing over hidden items and lines;
// disabled items are not skipped. Without a hot item, a step forward starts at the first child and
// a step back at the last.
void TZoItemView::Select(int step) {
    if (!Items || Items->Count() == 0) return;
    const int n = Items->Count();
    TZoCustomItem* old = HotItem();
    int index = old ? Items->IndexOf(old) : -1;
    // One full pass at most: a list without a selectable child leaves the selection alone.
    for (int tries = 0; tries < n; ++tries) {
        if (step > 0) index = index + 1 >= n ? 0 : index + 1;
        else index = index <= 0 ? n - 1 : index - 1;
        TZoCustomItem* next = Items->Items(index);
        if (!next->Visible() || next->IsLine()) continue;
        if (ScrolledList()) {
            const int top = Items->TopItem(), rows = Items->ScrollCount();
            int newTop = top;
            if (step > 0) {
                if (index == 0) newTop = 0;
                else if (index >= top + rows) newTop = index - rows + 1;
            } else {
                if (index < top) newTop = index;
                // Wrapping back to the last child shows the last full page: 10 children and 5 rows
                // give top 5.
                if (index == n - 1) newTop = std::max(0, n - rows);
            }
            if (newTop != top) {
                Items->SetTopItem(newTop);
                // The rows have moved, so the cached rectangles must be rebuilt before GetItemRect
                // is used for the new hot item.
                CalcSize();
                InvalidateView();
            }
        }
        hot_ = next;
        if (next != old) {
            if (old) InvalidateItem(old);
            InvalidateItem(next);
            SetApplicationHint(next->Hint());
        }
        // While a drop-down counts as open, moving along opens the next item's children. An item
        // without children leaves dropped_ set, so the next item that has some opens again.
        if (dropped_) Popup();
        return;
    }
}

bool TZoItemView::CheckDropDown() {
    TZoCustomItem* hot = HotItem();
    return hot && hot->Count() > 0;
}

bool TZoItemView::Popup() {
    TZoCustomItem* hot = HotItem();
    // Nothing opens while a scroll button is active, since the row the sub-menu would hang on is
    // moving.
    if (!hot || !hot->Enabled() || hot->Count() == 0 || scrollState_ != ksbNone || !Control) return false;
    TRect r;
    GetItemRect(hot, r);
    // A bar's drop-down hangs from the item's lower left corner, a nested one from its upper right
    // corner.
    const TPoint anchor = Control->ClientToScreen(isMenuBar_ ? TPoint{r.Left, r.Bottom} : TPoint{r.Right, r.Top});
    const TPoint tl = Control->ClientToScreen({r.Left, r.Top});
    const TRect screen{tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height()};
    // Set before the call, because inner loops run inside it and read or clear the flag through
    // ParentView. No member is touched after the call: this view may be gone by then.
    dropped_ = true;
    hot->Popup(this, anchor.X, anchor.Y, screen);
    return true;
}

// ---- Auto-scroll -----------------------------------------------------------------------------------
void TZoItemView::StartScroll() {
    // An open sub-menu would hang on a row about to move, so its loop is asked to close. This runs
    // on each hover over a button, while the timer is created only once.
    if (dropped_ && ChildView) PostKey(ChildView->Control, VK_ESCAPE);
    if (scrollTimer_) return;
    scrollTimer_ = new TTimer(nullptr);
    scrollTimer_->SetInterval(100);
    scrollTimer_->SetOnTimer([this](TObject*) { ScrollTick(); });
    scrollTimer_->SetEnabled(true);
}

void TZoItemView::StopScroll() {
    if (scrollTimer_) {
        scrollTimer_->SetEnabled(false);
        delete scrollTimer_;
        scrollTimer_ = nullptr;
    }
    scrollState_ = ksbNone;
}

// Each tick moves the selection by one item, and the rows scroll only when it passes the edge of
// the window. Ticks have no effect once the window reaches the end of the list, where Select would
// go on and wrap around.
void TZoItemView::ScrollTick() {
    if (!Items) return;
    if (scrollState_ == ksbUp && Items->TopItem() > 0) SelectPrev();
    else if (scrollState_ == ksbDown && Items->TopItem() + Items->ScrollCount() < Items->Count()) SelectNext();
}

// ---- The menu loop -------------------------------------------------------------------------------
void TZoItemView::ResetChain() {
    // Clearing inLoop_ on each ancestor makes its loop stop at its next test, after the loops
    // nested in it have returned. Child views are not visited.
    for (TZoItemView* v = this; v; v = v->ParentView) {
        v->inLoop_ = false;
        v->hot_ = nullptr;
        v->dropped_ = false;
        v->InvalidateView();
    }
}

// Tests the hot item of this level and of each ancestor, so the item from which a drop-down was
// opened still counts as part of the menu.
bool TZoItemView::InHotRect(TPoint screen) const {
    for (const TZoItemView* v = this; v; v = v->ParentView) {
        TZoCustomItem* hot = v->HotItem();
        if (hot && v->Control && PtInRect(hot->ItemRect, v->Control->ScreenToClient(screen))) return true;
    }
    return false;
}

namespace {

TPoint MessageScreenPoint(const TMsg& msg) {
    if (TWinControl* c = FindControl(msg.hwnd)) {
        // The halves are signed 16-bit values. A captured mouse left of or above the window gives
        // negative coordinates: 0xFFF6 must become -10, not 65526.
        const TPoint p{Smallint(LoWord(std::uintptr_t(msg.lParam))), Smallint(HiWord(std::uintptr_t(msg.lParam)))};
        return c->ClientToScreen(p);
    }
    return msg.pt;
}

}  // namespace

// Handles a key; true when the loop is to end at once.
bool TZoItemView::HandleKey(UINT, Word Key, bool& endNow) {
    // endNow asks for this view's loop to end. The return value says whether the key was used up;
    // false lets the caller translate it into a character message.
    endNow = false;
    // A click or a nested loop may free this view.
    const std::shared_ptr<bool> alive = alive_;
    switch (Key) {
    case VK_TAB:
    // Used up without effect, so a space is not translated and then matched against the items as a
    // character.
    case VK_SPACE:
        break;
    case VK_RETURN: {
        if (TZoCustomItem* hot = HotItem()) {
            hot->DoClick();
            if (!*alive) return true;
            const bool opened = Popup();
            if (!*alive) return true;
            // The click may have changed the list, so the hot item is looked up again. If no
            // sub-menu opened and the item is enabled and no line, the choice is made and the
            // whole chain closes.
            hot = HotItem();
            if (!opened && hot && !hot->IsLine() && hot->Enabled()) ResetChain();
        }
        break;
    }
    case VK_ESCAPE:
        // Closes this level only. The parent's flag is cleared so that its next arrow key moves
        // the selection without opening another drop-down.
        if (ParentView) ParentView->dropped_ = false;
        hot_ = nullptr;
        InvalidateView();
        endNow = true;
        break;
    case VK_MENU:
    case VK_F10:
        ResetChain();
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool right = Key == VK_RIGHT;
        if (isMenuBar_) {
            // Popup is tried only for the right key; if it opens a sub-menu, that was the key's
            // whole effect.
            Select(right ? 1 : -1);
        } else if (ParentView && !(right && Popup())) {
            if (!*alive) return true;
            // Along the bar when it opened this drop-down; else this level closes.
            if (ParentView->isMenuBar_) {
                // The bar moves its own selection when it reads the key. Its dropped_ flag is left
                // set, so the neighbouring drop-down opens at once.
                PostKey(ParentView->Control, Key);
                endNow = true;
            } else {
                PostKey(Control, VK_ESCAPE);
            }
        }
        break;
    }
    case VK_UP:
        if (!isMenuBar_) SelectPrev();
        break;
    case VK_DOWN:
        if (isMenuBar_) Popup();
        else SelectNext();
        break;
    default:
        return false;  // translated by the caller
    }
    return true;
}

// Notes what holds at the start, so a menu begun without a shown window or an active application
// is not given up for lacking it. The nearest window up the control's owner chain is registered
// for free notification.
TZoItemView::TLoopWatch TZoItemView::WatchLoop() {
    TLoopWatch w;
    auto* control = dynamic_cast<TWinControl*>(Control);
    w.controlShown = control && control->HandleAllocated() && IsWindowVisible(control->Handle());
    if (ownerWindow_) ownerWindow_->RemoveFreeNotification(this);
    ownerWindow_ = nullptr;
    for (TComponent* o = Control ? Control->Owner() : nullptr; o && !ownerWindow_; o = o->Owner())
        ownerWindow_ = dynamic_cast<TWinControl*>(o);
    if (ownerWindow_) {
        ownerWindow_->FreeNotification(this);
        w.ownerShown = ownerWindow_->HandleAllocated() && IsWindowVisible(ownerWindow_->Handle());
    }
    w.appActive = Application && Application->Active();
    return w;
}

bool TZoItemView::LoopAbandoned(const TLoopWatch& w) const {
    auto shown = [](TControl* c) {
        auto* win = dynamic_cast<TWinControl*>(c);
        return win && win->HandleAllocated() && IsWindowVisible(win->Handle());
    };
    if (w.controlShown && !shown(Control)) return true;
    if (w.ownerShown && !shown(ownerWindow_)) return true;  // also when it was freed
    return w.appActive && !(Application && Application->Active());
}

bool TZoItemView::MessageLoop() {
    TQueueReader reader;
    // Must be set before UpdateHover below, which outside a loop would clear the item chosen to
    // start with.
    inLoop_ = true;
    HWND capture = HandleOf(Control);
    const std::shared_ptr<bool> alive = alive_;
    // Runs on every way out. Members are touched only while the view lives, but the capture is
    // ended in either case.
    auto end = ScopeExit([&] {
        if (*alive) {
            if (ParentView) ParentView->InvalidateView();
            inLoop_ = false;
            if (ownerWindow_) ownerWindow_->RemoveFreeNotification(this);
            ownerWindow_ = nullptr;
        }
        EndCapture();
    });
    if (Screen) Screen->SetCursor(crDefault);
    if (Items && Items->Count() > 0) {
        const int n = Items->Count(), top = Items->TopItem();
        // The last child is the fallback when the top item is out of range. An MDI button at the
        // top is passed over if another item follows.
        hot_ = Items->Items(n - 1);
        if (top >= 0 && top < n) {
            hot_ = Items->Items(top);
            if (hot_->MDIButton != 0 && top + 1 < n) hot_ = Items->Items(top + 1);
        }
        InvalidateItem(hot_);
    }
    UpdateHover(GetCursorPos());
    CaptureMouse(capture);
    const TLoopWatch watch = WatchLoop();

    bool idle = false;
    // Whatever a message runs may free the menu; a menu whose window, owner or application
    // went away ends rather than waits for input that cannot come.
    while (*alive && inLoop_ && GetCapture() == CaptureHandle) {
        if (LoopAbandoned(watch)) {
            ResetChain();
            break;
        }
        // Waits only after a peek found the queue empty: WaitMessage does not return for messages
        // that an earlier peek has already seen.
        if (idle) WaitMessage();
        TMsg msg;
        // Peeked without removing, so that the branches below can end the menu and leave the
        // message queued for normal handling.
        if (!PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) {
            idle = true;
            continue;
        }
        idle = false;
        const UINT m = msg.message;
        // Messages that end the menu and are left for their windows.
        if (m == WM_QUIT || (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK)) {
            ResetChain();
            continue;
        }
        if (m == WM_WINDOWPOSCHANGING) {
            ResetChain();
            break;
        }
        if (m == WM_LBUTTONDOWN) {
            const TPoint s = MessageScreenPoint(msg);
            TZoCustomItem* hot = HotItem();
            // A press on the hot item is taken out and becomes a Return key, so mouse and keyboard
            // choose by the same code.
            if (hot && Control && PtInRect(hot->ItemRect, Control->ScreenToClient(s))) {
                PeekMessage(msg, nullptr, 0, 0, PM_REMOVE);
                PostKey(Control, VK_RETURN);
            } else if (InHotRect(s)) {
                PeekMessage(msg, nullptr, 0, 0, PM_REMOVE);
            } else {
                ResetChain();  // the click goes to the window under the mouse
            }
            continue;
        }
        PeekMessage(msg, nullptr, 0, 0, PM_REMOVE);
        const bool leftDown = GetKeyState(VK_LBUTTON) < 0;
        // Other mouse buttons, double clicks and the wheel are swallowed, so they do not reach
        // windows behind the menu. Moves and the left button's release lie below this range and
        // are handled further down.
        if (m == 0x007B /* WM_CONTEXTMENU */ || m == WM_LBUTTONDOWN || (m >= WM_LBUTTONDBLCLK && m <= WM_MOUSEWHEEL))
            continue;
        if (m >= WM_KEYDOWN && m <= 0x0108 && leftDown) continue;
        if (m == WM_KEYUP || m == WM_DEADCHAR || m == WM_SYSKEYUP || m == WM_SYSDEADCHAR || m == 0x0108)
            continue;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            bool endNow = false;
            if (!HandleKey(m, Word(msg.wParam), endNow)) TranslateMessage(msg);
            if (endNow) break;
            continue;
        }
        if (m == WM_CHAR || m == WM_SYSCHAR) {
            if (Items)
                if (TZoCustomItem* found = Items->FindItemByChar(char(msg.wParam))) {
                    hot_ = found;
                    InvalidateItem(found);
                    PostKey(Control, VK_RETURN);
                }
            continue;
        }
        if (m == WM_MOUSEMOVE) {
            const TPoint s = MessageScreenPoint(msg);
            // Windows can send moves without the mouse having moved; acting on them would undo a
            // selection made by keys.
            if (s == LastMousePos) continue;
            TZoItemView* outer = this;
            while (outer->ParentView) outer = outer->ParentView;
            bool endNow = false;
            // Goes from the outermost level inward and stops at this one, so outer levels follow
            // the mouse even though the innermost loop reads the input.
            for (TZoItemView* v = outer; v; v = v->ChildView) {
                TZoCustomItem* before = v->HotItem();
                v->UpdateHover(s);
                if (v != this && v->HotItem() != before && v->HotItem()) {
                    // Another level's item under the mouse: close the drop-downs below it and
                    // let its loop open the new item's.
                    for (TZoItemView* w = this; w && w != v; w = w->ParentView) PostKey(w->Control, VK_ESCAPE);
                    // Posted, so that the outer level opens the sub-menu from its own loop and not
                    // from inside this one.
                    PostMessage(HandleOf(v->Control), WM_OPENSUBMENU, 0, 0);
                    endNow = true;
                    break;
                }
                if (v == this) break;
            }
            if (endNow) break;
            LastMousePos = s;
            continue;
        }
        if (m == WM_LBUTTONUP) {
            const TPoint s = MessageScreenPoint(msg);
            TZoCustomItem* hot = HotItem();
            // A release on an ancestor's hot item does nothing, so letting go of the click that
            // opened a drop-down keeps it open. A release outside all hot items closes the chain.
            if (hot && Control && PtInRect(hot->ItemRect, Control->ScreenToClient(s))) PostKey(Control, VK_RETURN);
            else if (!InHotRect(s)) ResetChain();
            continue;
        }
        if (m == WM_OPENSUBMENU) {
            Popup();
            continue;
        }
        // Whatever is left goes to its window, which keeps painting and the scroll timer running
        // during the loop.
        DispatchMessage(msg);
    }
    return true;
}

// ---- The menu bar's view -----------------------------------------------------------------------------
TZoMenuBarView::TZoMenuBarView(TComponent* AOwner, TCanvas* ACanvas)
    : TZoItemView(nullptr, true, voHorizontal), bar_(dynamic_cast<TZoCustomMenuBar*>(AOwner)) {
    // The other methods use bar_ without a test, so a wrong owner must fail here.
    if (!bar_) throw EInvalidCast("Invalid class typecast");
    Canvas = ACanvas;
}

void TZoMenuBarView::InvalidateView() {
    // While the bar counts an update in progress, nothing is invalidated.
    if (bar_->UpdateCount() == 0) bar_->Invalidate();
}

void TZoMenuBarView::InvalidateItem(TZoCustomItem* Item) {
    // Painting happens in the window's paint only: the item's rectangle is invalidated.
    if (bar_->UpdateCount() != 0 || !Item) return;
    TRect r;
    GetItemRect(Item, r);
    bar_->InvalidateRect(r);
}

void TZoMenuBarView::SetSize(TPoint Size) {
    if (!bar_->AutoSize()) return;
    TRect vr;
    bar_->GetViewRect(vr);
    // Only the height changes: the items' height plus the bar's margins above and below its view
    // area. With a bar 30 high, a view area from 3 to 27 and items 20 high, the result is 20 + 3 +
    // 3 = 26.
    bar_->SetBounds(bar_->Left(), bar_->Top(), bar_->Width(), Size.Y + vr.Top + bar_->Height() - vr.Bottom);
}

// ---- A drop-down's view -----------------------------------------------------------------------------
TZoPopupView::TZoPopupView(TComponent* AOwner)
    : TZoItemView(nullptr, false, voVertical), window_(dynamic_cast<TZoPopupWindow*>(AOwner)) {
    if (!window_) throw EInvalidCast("Invalid class typecast");
}

void TZoPopupView::InvalidateView() { window_->Invalidate(); }

void TZoPopupView::InvalidateItem(TZoCustomItem* Item) {
    if (!Item || !Item->Parent()) return;
    TRect r;
    GetItemRect(Item, r);
    window_->InvalidateRect(r);
}

void TZoPopupView::InvalidateScrollButton(TZoMenuScrollButton Button) {
    TRect r;
    GetScrollButtonRect(Button, r);
    window_->InvalidateRect(r);
}

void TZoPopupView::SetPosition(TPoint Pos) {
    const TRect cb = window_->GetClientBounds();
    // Pos is where the client area's corner is to be, so the window goes further left and up by
    // its margins: position 100, 50 with margins of 3 puts it at 97, 47.
    window_->SetBounds(Pos.X - cb.Left, Pos.Y - cb.Top, window_->Width(), window_->Height());
}

void TZoPopupView::SetSize(TPoint Size) {
    // The frame's margins, with the shadow band right and below.
    const TRect cb = window_->GetClientBounds();
    // Adds both sides' margins: a window 120 wide with client bounds from 3 to 112 gives 3 + 8 =
    // 11, so content 100 wide needs a window of 111.
    const int mx = cb.Left + window_->Width() - cb.Right, my = cb.Top + window_->Height() - cb.Bottom;
    window_->SetBounds(window_->Left(), window_->Top(), Size.X + mx, Size.Y + my);
}
