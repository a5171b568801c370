// The form decorator's window states (maximized, minimized, rolled up, in the tray), the
// system and tray menus, the application's minimize and restore, short cuts and MDI.
#include <algorithm>
#include <random>

#include "platform/controls/SystemInfo.h"
#include "platform/controls/WindowFrame.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoForms.h"
#include "skin/ZoUtils.h"

namespace {
// The built-in system menu's captions; a clicked caption picks its action.
const char* const kRestore = "&Restore";
const char* const kMinimize = "Mi&nimize";
const char* const kMaximize = "Ma&ximize";
const char* const kRollup = "Ro&llup";
const char* const kMinToTray = "Minimize to &Tray";
const char* const kClose = "&Close";
}  // namespace

// ---- Geometry of the states ----------------------------------------------------------------

TRect TZoCustomForm::GetMaximizedRect() {
    // An MDI child fills its parent's client area, or the whole primary screen when it has no
    // parent form. Any other form fills the monitor its window lies on.
    TCustomForm* form = GetForm();
    if (!form) return {};
    if (MDIChild()) {
        if (TCustomForm* parent = GetMDIParentForm()) return MDIClientRect(parent);
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    TRect r = GetRectOfMonitorContainingWindow(form->Handle(), !stayOnTop_);
    // The rectangle grows by the width of the left frame on all four sides, which puts the frame
    // just off the monitor. With a frame of 4 on a 1920 by 1080 monitor the result runs from -4,
    // -4 to 1924, 1084.
    const int grow = GetClientBounds().Left;
    InflateRect(r, grow, grow);
    return r;
}

// Gives a strip at the left end of the parent rectangle's bottom edge, as high as the frame above
// and below the client area together. With a client area from 30 to 195 in a form 200 high, that
// is 30 + 5 = 35.
TRect TZoCustomForm::GetMinimizedRect() {
    const TRect c = GetClientBounds();
    const int frame = c.Top + (height_ - c.Bottom);
    TRect r{0, 0, GetSystemMetrics(SM_CXMINIMIZED), frame};
    OffsetRect(r, 0, GetParentRect().Bottom - r.Bottom);
    return r;
}

// A rolled up form stays where it is and loses its client area: the height is that of the top and
// bottom frame, worked out as in GetMinimizedRect.
TRect TZoCustomForm::GetRollupRect() {
    TCustomForm* form = GetForm();
    const TRect c = GetClientBounds();
    const int frame = c.Top + (height_ - c.Bottom);
    const TPoint at = form ? TPoint{form->Left(), form->Top()} : TPoint{0, 0};
    return {at.X, at.Y, at.X + width_, at.Y + frame};
}

// ---- Actions -------------------------------------------------------------------------------

bool TZoCustomForm::CallAction(const TZoFormActionEvent& Event) {
    hoverCode_ = 18;
    // Without a handler, or while quietActions_ is set, the answer stays true and the action goes
    // on. A handler stops it by setting callDefault to false.
    bool callDefault = true;
    if (Event && !quietActions_) Event(this, callDefault);
    return callDefault;
}

// The common gate of the state changes; true tells the caller to go on. False covers a missing
// form, a refused modal form, a handler's no, a form destroyed by its handler, and a repeated
// action that was turned into Restore. The caller has nothing left to do in any of these cases.
bool TZoCustomForm::BeginAction(const TZoFormActionEvent& Event, TZoWindowState State, bool RefusedWhenModal) {
    TCustomForm* form = GetForm();
    if (!form || (RefusedWhenModal && form->Modal())) return false;
    auto alive = AliveToken();
    if (!CallAction(Event) || alive.expired()) return false;
    // The same action again goes back.
    if (windowState_ == State) {
        Restore();
        return false;
    }
    return true;
}

void TZoCustomForm::RememberRestoreBounds() {
    if (TCustomForm* form = GetForm()) restoreBounds_ = form->BoundsRect();
}

void TZoCustomForm::SetWindowState(TZoWindowState Value) {
    // While loading, an equal value must still pass, because windowState_ does not change then and
    // an earlier value may already wait in startState_.
    if (Value == windowState_ && !Loading()) return;
    // At design time the state is just stored, so the designer's window keeps its size and place.
    if (Designing()) {
        windowState_ = Value;
        return;
    }
    // During loading no window is moved. The last value set wins, and kwsNormal takes back a
    // pending start state.
    if (Loading()) {
        startState_ = Value;
        startPending_ = Value != kwsNormal;
        return;
    }
    switch (Value) {
    case kwsNormal: Restore(); break;
    case kwsMaximized: Maximize(); break;
    case kwsMinimized: Minimize(); break;
    case kwsRollup: Rollup(); break;
    case kwsTray: MinToTray(); break;
    }
}

void TZoCustomForm::Maximize() {
    if (!BeginAction(OnMaximize, kwsMaximized, false)) return;
    TCustomForm* form = GetForm();
    auto alive = AliveToken();
    // The state being left is kept, since RestoreState picks the way back from it.
    previousState_ = windowState_;
    // A rolled up or minimized window does not have its normal size, so the bounds saved before
    // that stay the ones to restore.
    if (!startPending_ && windowState_ != kwsRollup && windowState_ != kwsMinimized) {
        RememberRestoreBounds();
        // The window manager sized the window before it told of its maximize: the bounds
        // from before that are the ones to come back to.
        if (systemMaximize_ && sizedOutside_ && form->Width() == outsideTo_.cx && form->Height() == outsideTo_.cy)
            restoreBounds_ = outsideFrom_;
    }
    // The state must change before the size does, because TakeWindowSize asks ShadowBand, which
    // gives 0 for a maximized form. With a shadow of 8, a window 1928 wide then makes a form 1928
    // wide; set later, it would come out as 1920.
    windowState_ = kwsMaximized;
    // The window manager's maximize has placed the window: the form follows it there.
    if (systemMaximize_) FollowWindowSize();
    else MoveWindow(GetMaximizedRect());
    if (alive.expired()) return;
    form->Invalidate();
    UpdateNonClientArea();
    if (MDIChild()) {
        Update();
        if (TZoCustomForm* parent = GetMDIParentZoForm(); parent && parent->menuBar_ && ZoMenuLinks.ShowMDIItems)
            ZoMenuLinks.ShowMDIItems(parent->menuBar_, this);
        ChangeMDIParentCaption();
    }
    ClearStartState();
}

void TZoCustomForm::Minimize() {
    // A modal form refuses to minimize; the refusal comes before the event is raised.
    if (!BeginAction(OnMinimize, kwsMinimized, true)) return;
    TCustomForm* form = GetForm();
    auto alive = AliveToken();
    previousState_ = windowState_;
    windowState_ = kwsMinimized;
    // The test looks at previousState_ because windowState_ has already changed. Coming from
    // rolled up or maximized, the bounds saved earlier still hold the normal size.
    if (!startPending_ && previousState_ != kwsRollup && previousState_ != kwsMaximized) RememberRestoreBounds();
    if (MDIChild()) {
        // This form already counts as minimized here, so the pass over the maximized MDI children
        // leaves it alone and restores its siblings.
        LeaveMDIMaximized();
        if (alive.expired()) return;
    }
    // A window with no parent or owner is minimized by the window system, through a posted message
    // that is handled after this method has returned. Other windows either minimize the whole
    // application or shrink to the strip from GetMinimizedRect.
    if (GetWindowLong(form->Handle(), GWL_HWNDPARENT) == 0) {
        minimizePosted_ = true;
        PostMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (minimizeApplication_ && Application) {
        // If this raises the application's OnMinimize, DoApplicationMinimize finds kwsMinimized
        // already set and does not call Minimize again. A second call would be taken by
        // BeginAction for a wish to restore.
        Application->Minimize();
    } else {
        MoveWindow(GetMinimizedRect());
    }
    if (!alive.expired()) ClearStartState();
}

void TZoCustomForm::Rollup() {
    if (!BeginAction(OnRollup, kwsRollup, false)) return;
    auto alive = AliveToken();
    previousState_ = windowState_;
    // The state is set before the move because WMWindowPosChanging applies the minimum size unless
    // the form is rolled up or minimized. A strip of 35 with a least height of 100 would otherwise
    // be stretched to 100.
    windowState_ = kwsRollup;
    if (previousState_ != kwsMinimized && previousState_ != kwsMaximized) RememberRestoreBounds();
    MoveWindow(GetRollupRect());
    if (!alive.expired()) ClearStartState();
}

void TZoCustomForm::MinToTray() {
    if (!BeginAction(OnMinToTray, kwsTray, true)) return;
    TCustomForm* form = GetForm();
    auto alive = AliveToken();
    // Without a notification area nothing would bring the form back: minimize instead.
    if (!Tray().Available()) {
        Minimize();
        return;
    }
    previousState_ = windowState_;
    // Set before the application is minimized: DoApplicationMinimize leaves a form in the tray
    // state alone.
    windowState_ = kwsTray;
    // Bounds are saved just from the normal state; from the others restoreBounds_ already holds
    // what the form should come back to.
    if (!startPending_ && previousState_ == kwsNormal) RememberRestoreBounds();
    if (minimizeApplication_ && Application) {
        SetTrayTip(trayData_, Application->Title());
        Application->Minimize();
        if (alive.expired()) return;
        for (int i = 0; Screen && i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->FormStyle() != fsMDIChild) Screen->Forms(i)->Hide();
    } else {
        SetTrayTip(trayData_, form->Caption());
        form->Hide();
    }
    if (alive.expired()) return;
    // The icon has to be in trayData_ before the entry is added. The modify request inside
    // UpdateTrayIcon has no entry to change at this point.
    UpdateTrayIcon();
    Shell_NotifyIcon(NIM_ADD, &trayData_);
    ClearStartState();
}

void TZoCustomForm::Restore() {
    TCustomForm* form = GetForm();
    if (!form) return;
    auto alive = AliveToken();
    hoverCode_ = 18;
    RestoreState();
    // The buttons show the state: the frame is drawn again whatever the way back was.
    if (!alive.expired()) UpdateNonClientArea();
}

// Undoes the current state with the help of previousState_ and restoreBounds_. Moving, showing and
// the nested actions can run handlers that destroy the form, hence the token checks before members
// are used again.
void TZoCustomForm::RestoreState() {
    TCustomForm* form = GetForm();
    auto alive = AliveToken();
    switch (windowState_) {
    case kwsNormal:
        MoveWindow(restoreBounds_);
        break;
    case kwsMaximized:
        if (previousState_ == kwsMinimized) {
            if (minimizeApplication_) break;
            windowState_ = kwsNormal;
            MoveWindow(restoreBounds_);
            if (!alive.expired()) Maximize();
        } else if (previousState_ == kwsRollup) {
            // The form goes through its normal size first, so that Rollup saves these bounds and
            // records kwsNormal as the state before. The next Restore can then unroll it to full
            // size.
            windowState_ = kwsNormal;
            MoveWindow(restoreBounds_);
            if (!alive.expired()) Rollup();
        } else {
            // This is a sign for CopyScreen: with blending off it skips the copy for a window
            // coming out of maximized and then sets previousState_ to kwsNormal.
            previousState_ = kwsMaximized;
            windowState_ = kwsNormal;
            MoveWindow(restoreBounds_);
            if (alive.expired()) return;
            if (ShadowShown()) {
                form->Invalidate();
                UpdateNonClientArea();
            }
            if (MDIChild()) LeaveMDIMaximized();
        }
        break;
    case kwsMinimized:
        if (previousState_ == kwsMaximized) {
            // windowState_ is still kwsMinimized during this call, so Maximize does not save the
            // minimized bounds over the normal ones.
            Maximize();
            // Maximize has just recorded kwsMinimized as the state before. Put to kwsNormal, the
            // next Restore leads to restoreBounds_ and does not take the branch for a form
            // maximized out of minimized.
            if (!alive.expired()) previousState_ = kwsNormal;
        } else if (previousState_ == kwsRollup) {
            Rollup();
            if (!alive.expired()) previousState_ = kwsNormal;
        } else {
            windowState_ = kwsNormal;
            MoveWindow(restoreBounds_);
        }
        break;
    case kwsRollup:
        if (GetMaximizedRect().Width() == form->Width() || previousState_ == kwsMaximized) {
            windowState_ = kwsNormal;
            Maximize();
            if (!alive.expired()) previousState_ = kwsNormal;
        } else {
            windowState_ = kwsNormal;
            // A rolled up form may have been moved, so the saved size is kept but placed at the
            // current corner. Saved bounds of 100, 100, 500, 400 with the strip now at 150, 120
            // become 150, 120, 550, 420.
            OffsetRect(restoreBounds_, form->Left() - restoreBounds_.Left, form->Top() - restoreBounds_.Top);
            MoveWindow(restoreBounds_);
        }
        break;
    case kwsTray: {
        // Copies are taken because restoring the application and showing the form run other code
        // that may change both members.
        const TRect bounds = restoreBounds_;
        const TZoWindowState previous = previousState_;
        if (minimizeApplication_ && Application) {
            Application->Restore();
            if (alive.expired()) return;
            for (int i = 0; Screen && i < Screen->FormCount(); ++i)
                if (Screen->Forms(i)->FormStyle() != fsMDIChild && Screen->Forms(i) == form) Screen->Forms(i)->Show();
        } else {
            form->Show();
        }
        if (alive.expired()) return;
        // Hidden while the application was minimized, the window would map again as an icon
        // (no taskbar to find it on, and the tray entry goes next).
        if (form->WindowState() == wsMinimized) form->SetWindowState(wsNormal);
        Shell_NotifyIcon(NIM_DELETE, &trayData_);
        previousState_ = previous;
        restoreBounds_ = bounds;
        windowState_ = kwsNormal;
        if (previous == kwsMaximized) {
            Maximize();
        } else if (previous == kwsRollup) {
            Rollup();
        } else {
            MoveWindow(restoreBounds_);
            break;
        }
        if (alive.expired()) return;
        // Maximize or Rollup started from kwsNormal and saved whatever bounds the window had on
        // leaving the tray. The real normal bounds are put back over them.
        restoreBounds_ = bounds;
        previousState_ = kwsNormal;
        break;
    }
    }
}

void TZoCustomForm::Close() {
    TCustomForm* form = GetForm();
    if (!form) return;
    auto alive = AliveToken();
    if (!CallAction(OnClose) || alive.expired()) return;
    // A modal form is ended through its modal result, so that the code waiting on it gets
    // mrCancel.
    if (form->Modal()) {
        form->SetModalResult(mrCancel);
        return;
    }
    // The form's own closing: CloseQuery, OnClose and the close action.
    form->Close();
    if (alive.expired()) return;
    // A refused close leaves the form visible, and then the parent's menu items and the other
    // children stay as they are.
    if (MDIChild() && !form->Visible()) {
        HideParentMDIItems();
        RestoreMDIChildren();
    }
}

void TZoCustomForm::Help() {
    if (TWinControl* c = GetWinControl()) SendMessage(c->Handle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
}

// ---- System menu and tray ------------------------------------------------------------------

std::vector<TZoSysMenuEntry> TZoCustomForm::CreateSysMenu() {
    std::vector<TZoSysMenuEntry> entries;
    const TZoWindowState s = windowState_;
    auto add = [&](const char* caption, int glyph, const char* shortCut = "") {
        entries.push_back({caption, shortCut, glyph});
    };
    if (s != kwsNormal) add(kRestore, 3);
    if (borderIcons_.Contains(kbiMinimize) && (s == kwsNormal || s == kwsMaximized || s == kwsRollup)) add(kMinimize, 1);
    if (borderIcons_.Contains(kbiMaximize) && (s == kwsNormal || s == kwsRollup)) add(kMaximize, 2);
    if (borderIcons_.Contains(kbiRollup) && (s == kwsNormal || s == kwsMaximized)) add(kRollup, 4);
    if (borderIcons_.Contains(kbiTray) && (s == kwsNormal || s == kwsMaximized || s == kwsRollup)) add(kMinToTray, 5);
    if (borderIcons_.Contains(kbiClose)) {
        // The separator needs something above it: a normal form with just the close button gets
        // Close alone, while a rolled up one gets Restore, the separator and Close.
        if (!entries.empty()) add("-", -1);
        add(kClose, 0, "Alt+F4");
    }
    return entries;
}

// The text must match a caption exactly, ampersand included. Anything else, such as the separator,
// does nothing.
void TZoCustomForm::DoSysMenu(const AnsiString& ItemCaption) {
    if (ItemCaption == kClose) Close();
    else if (ItemCaption == kMaximize) Maximize();
    else if (ItemCaption == kMinimize) Minimize();
    else if (ItemCaption == kRollup) Rollup();
    else if (ItemCaption == kMinToTray) MinToTray();
    else if (ItemCaption == kRestore) Restore();
}

void TZoCustomForm::SysMenu() {
    TCustomForm* form = GetForm();
    if (!form) return;
    const bool tray = windowState_ == kwsTray;
    TPoint p;
    // The tray menu opens at the mouse, since the form is hidden. Otherwise sysMenuPos_ gives the
    // place, with 0, 0 meaning not set, and then the client area's top left corner serves.
    if (tray) p = GetCursorPos();
    else if (sysMenuPos_ != TPoint{0, 0}) p = sysMenuPos_;
    else p = form->ClientToScreen({0, 0});
    // A linked menu replaces the built-in one altogether: the method returns even when no
    // PopupMenuLink hook is installed to show it.
    if (tray && trayMenuLink_) {
        if (ZoMenuLinks.PopupMenuLink) ZoMenuLinks.PopupMenuLink(trayMenuLink_, trayMenuOptions_.get(), p, true);
        return;
    }
    if (!tray && systemMenuLink_) {
        if (ZoMenuLinks.PopupMenuLink) ZoMenuLinks.PopupMenuLink(systemMenuLink_, systemMenuOptions_.get(), p, false);
        return;
    }
    if (ZoMenuLinks.PopupSystemMenu) ZoMenuLinks.PopupSystemMenu(this, CreateSysMenu(), p, tray);
}

void TZoCustomForm::UpdateTrayIcon() {
    TCustomForm* form = GetForm();
    TIcon* icon = form && !form->Icon()->Empty() ? form->Icon() : Application ? Application->Icon() : nullptr;
    // A program without an icon of its own would leave an empty, unclickable tray entry and
    // no way back to its hidden forms: the standard icon stands in.
    if (!icon || icon->Empty()) icon = GetIcon();
    trayData_.hIcon = icon;
    Shell_NotifyIcon(NIM_MODIFY, &trayData_);
}

void TZoCustomForm::EndSession() { Shell_NotifyIcon(NIM_DELETE, &trayData_); }

void TZoCustomForm::MsgTrayWndProc(TMessage& m) {
    // Exceptions are handed to the application here, as they must not leave a window procedure and
    // pass through the system's code.
    try {
        switch (m.Msg) {
        case WM_QUERYENDSESSION: m.Result = 1; break;
        case WM_ENDSESSION: EndSession(); break;
        case WM_TRAYNOTIFY:
            // For the tray notification LParam carries the mouse message itself: a double click
            // brings the form back, a right click opens the menu.
            if (m.LParam == WM_LBUTTONDBLCLK) Restore();
            else if (m.LParam == WM_RBUTTONUP) SysMenu();
            break;
        default: break;
        }
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

// ---- Application events and short cuts -------------------------------------------------------

void TZoCustomForm::HookApplicationEvents() {
    // Hooking twice would save this object's own handler as the earlier one, and it would then
    // call itself without end.
    if (appEventsHooked_ || !Application) return;
    appEventsHooked_ = true;
    savedAppMinimize_ = Application->OnMinimize;
    savedAppRestore_ = Application->OnRestore;
    // The handlers hold a plain pointer to this object, so they must be taken off the application
    // before the object goes.
    Application->OnMinimize = [this](TObject* s) { DoApplicationMinimize(s); };
    Application->OnRestore = [this](TObject* s) { DoApplicationRestore(s); };
}

void TZoCustomForm::DoApplicationMinimize(TObject* Sender) {
    {
        TNotifyEvent mine = Application->OnMinimize;
        // The handler is off while Minimize runs, because Minimize can call Application->Minimize
        // and so raise the same event again. ScopeExit puts it back even after an exception, and
        // before the earlier handler is called.
        Application->OnMinimize = nullptr;
        auto back = ScopeExit([&] { Application->OnMinimize = mine; });
        if (windowState_ != kwsMinimized && windowState_ != kwsTray && minimizeApplication_) Minimize();
    }
    if (savedAppMinimize_) savedAppMinimize_(Sender);
}

void TZoCustomForm::DoApplicationRestore(TObject* Sender) {
    {
        TNotifyEvent mine = Application->OnRestore;
        Application->OnRestore = nullptr;
        auto back = ScopeExit([&] { Application->OnRestore = mine; });
        // A form that went to the tray is left out here; RestoreState brings it back itself and
        // may be the one that restored the application.
        if (windowState_ == kwsMinimized && minimizeApplication_) {
            Restore();
            UpdateNonClientArea();
        }
    }
    if (savedAppRestore_) savedAppRestore_(Sender);
}

void TZoCustomForm::DoFormShortCut(TWMKey& Msg, bool& Handled) {
    // The menu bar comes first and its answer replaces the value passed in. The form's earlier
    // handler is asked only if the key is still free.
    if (menuBar_ && ZoMenuLinks.IsShortCut) Handled = ZoMenuLinks.IsShortCut(menuBar_, Msg);
    if (!Handled && savedShortCut_) savedShortCut_(Msg, Handled);
}

// ---- MDI -------------------------------------------------------------------------------------

void TZoCustomForm::HideParentMDIItems() {
    if (TZoCustomForm* parent = GetMDIParentZoForm(); parent && parent->menuBar_ && ZoMenuLinks.HideMDIItems)
        ZoMenuLinks.HideMDIItems(parent->menuBar_);
}

// Restoring a sibling can lead back here through its RestoreState. The chain ends because a form
// has left kwsMaximized before it calls this; a new caller must keep that order.
void TZoCustomForm::LeaveMDIMaximized() {
    Update();
    if (TCustomForm* form = GetForm()) PostMessage(form->Handle(), WM_SIZE, 0, 0);
    HideParentMDIItems();
    RestoreMDIChildren();
}

TCustomForm* TZoCustomForm::GetMDIParentForm() {
    if (!MDIChild()) return nullptr;
    // An owner that is a form counts as the parent. A child owned by something else belongs to the
    // application's main form.
    if (auto* owner = dynamic_cast<TCustomForm*>(GetForm()->Owner())) return owner;
    return Application ? Application->MainForm() : nullptr;
}

TZoCustomForm* TZoCustomForm::GetMDIParentZoForm() { return FindActiveZoForm(GetMDIParentForm()); }

TCustomForm* TZoCustomForm::MDIFrameForm() {
    return MDIChild() ? GetMDIParentForm() : MDIParent() ? GetForm() : nullptr;
}

bool TZoCustomForm::IsMDIChildMaximized() {
    TCustomForm* parent = MDIFrameForm();
    if (!parent) return false;
    for (int i = 0; i < parent->MDIChildCount(); ++i) {
        TCustomForm* child = parent->MDIChildren(i);
        // Two kinds of maximized count: the platform's own window state, looked at when this form
        // is itself a child, and the decorator's windowState_, which can differ from it.
        if (MDIChild() && child->WindowState() == wsMaximized) return true;
        if (TZoCustomForm* z = FindActiveZoForm(child); z && z->WindowState() == kwsMaximized) return true;
    }
    return false;
}

void TZoCustomForm::ChangeMDIParentCaption() {
    TCustomForm* parent = GetMDIParentForm();
    TCustomForm* form = GetForm();
    if (!parent || !form) return;
    AnsiString text = parent->Caption();
    // Only the " - [child]" this routine adds goes: a "[" of the parent's own text stays.
    for (int i = 0; i < parent->MDIChildCount(); ++i) {
        const AnsiString added = " - [" + parent->MDIChildren(i)->Caption() + "]";
        // The old addition is recognised by a child's present caption. With children a.txt and
        // b.txt, "Editor - [a.txt]" is cut to "Editor" and becomes "Editor - [b.txt]" once b.txt
        // is active and a child is maximized.
        if (text.size() >= added.size() && text.compare(text.size() - added.size(), added.size(), added) == 0) {
            text.erase(text.size() - added.size());
            break;
        }
    }
    if (IsMDIChildMaximized()) {
        TCustomForm* active = parent->ActiveMDIChild();
        TCustomForm* shown = active ? active : form;
        parent->SetText(text + " - [" + shown->Caption() + "]");
        PostMessage(parent->Handle(), WM_UPDATENONCLIENTAREA, 0, 0);
    } else {
        parent->SetText(text);
    }
}

void TZoCustomForm::RestoreMDIChildren() {
    TCustomForm* parent = MDIFrameForm();
    if (!parent) return;
    auto alive = AliveToken();
    // The count is read anew on each pass because Restore runs handlers that may close children,
    // or even destroy this form.
    for (int i = 0; i < parent->MDIChildCount(); ++i)
        if (TZoCustomForm* z = FindActiveZoForm(parent->MDIChildren(i)); z && z->WindowState() == kwsMaximized) {
            z->Restore();
            if (alive.expired()) return;
        }
    if (MDIChild()) ChangeMDIParentCaption();
}

void TZoCustomForm::Cascade() {
    if (IsMDIChildMaximized()) RestoreMDIChildren();
    // Restoring the children posts messages, such as the WM_SIZE from LeaveMDIMaximized. They are
    // worked off before the windows are arranged, and the form is fetched afresh since handlers
    // have run.
    if (Application) Application->ProcessMessages();
    if (TCustomForm* form = GetForm()) form->Cascade();
}

void TZoCustomForm::Tile() {
    if (IsMDIChildMaximized()) RestoreMDIChildren();
    if (Application) Application->ProcessMessages();
    if (TCustomForm* form = GetForm()) form->Tile();
}

TWinControl* TZoCustomForm::MDIClient() {
    TCustomForm* form = GetForm();
    return form && form->FormStyle() == fsMDIForm ? FindControl(form->ClientHandle()) : nullptr;
}

void TZoCustomForm::ClientWndProc(TMessage& m) {
    TWinControl* client = MDIClient();
    TCustomForm* form = GetForm();
    if (!client || !form) {
        if (prevClientProc_) prevClientProc_(m);
        return;
    }
    const HWND h = client->Handle();
    switch (m.Msg) {
    case WM_PAINT:
        // A nonzero WParam goes on to the earlier procedure; just the plain paint request is
        // answered here. BeginPaint and EndPaint also mark the area as painted, without which
        // WM_PAINT would keep coming.
        if (m.WParam == 0) {
            // The background is the form's (through the erase BeginPaint sends); nothing else.
            PAINTSTRUCT ps;
            BeginPaint(h, ps);
            EndPaint(h, ps);
            m.Result = 0;
            return;
        }
        break;
    case WM_ERASEBKGND:
        // The form draws the client's background, except while a child is maximized.
        if (!IsMDIChildMaximized()) form->Perform(WM_ERASEBKGND, m.WParam, 0);
        m.Result = 0;
        return;
    case WM_MDICLIENTFRAME:
        SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) & ~LPARAM(WS_EX_CLIENTEDGE));
        // A changed extended style shows only after the frame is calculated again, which
        // SWP_FRAMECHANGED asks for. The other flags keep place, size, order and activation.
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        m.Result = 0;
        return;
    default:
        break;
    }
    // The earlier procedure runs first because the hit test below corrects the result it gives.
    if (prevClientProc_) prevClientProc_(m);
    // The empty client lets the mouse through to the form (its frame drags go on there).
    if (m.Msg == WM_NCHITTEST && m.Result == HTCLIENT) m.Result = HTTRANSPARENT;
}

void TZoCustomForm::UpdateWindowMenu() {
    TCustomForm* form = GetForm();
    // During a click on a window item the list must stay: focusing the child can lead through
    // MDIActivate back to here, and clearing windowEntries_ would pull the clicked entry away.
    if (!windowMenu_ || !form || form->FormStyle() != fsMDIForm || inWindowItemClick_) return;
    // The notifications asked for by the last build are withdrawn before their entries go, so
    // requests do not pile up.
    for (TWindowMenuEntry& e : windowEntries_)
        if (e.Child) e.Child->RemoveFreeNotification(this);
    windowEntries_.clear();
    std::vector<AnsiString> names;
    static std::minstd_rand random(12345);
    auto uniqueName = [&](const AnsiString& suffix) {
        for (;;) {
            const AnsiString name = AnsiString(kWindowItemName) + "_" + std::to_string(random() % 1000) + suffix;
            // A name must be free both in this batch and among the components of the menu's owner,
            // as an owner cannot hold two components of the same name.
            if (std::find(names.begin(), names.end(), name) == names.end() &&
                !(windowMenuComponent_ && windowMenuComponent_->Owner() &&
                  windowMenuComponent_->Owner()->FindComponent(name))) {
                names.push_back(name);
                return name;
            }
        }
    };
    TCustomForm* active = form->ActiveMDIChild();
    for (int i = form->MDIChildCount() - 1; i >= 0; --i) {
        TCustomForm* child = form->MDIChildren(i);
        // The separator comes in with the first child, so a frame without children adds nothing to
        // the menu.
        if (windowEntries_.empty()) windowEntries_.push_back({uniqueName("_sep"), "-", false, nullptr});
        TZoCustomForm* z = FindActiveZoForm(child);
        TWindowMenuEntry e;
        e.Caption = z ? cp949::FromWide(z->Caption()) : child->Caption();
        e.Checked = child == active;
        e.Name = uniqueName("");
        // Null for a child without a decorator: its entry is listed, but a click on it changes the
        // check mark and no focus.
        e.Child = z;
        // The entry keeps a plain pointer, so this object asks to be told when the child is
        // destroyed.
        if (z) z->FreeNotification(this);
        windowEntries_.push_back(e);
    }
    if (ZoMenuLinks.SyncWindowMenu) ZoMenuLinks.SyncWindowMenu(this, windowMenu_);
}

void TZoCustomForm::DoWindowItemClick(int Index) {
    if (Index < 0 || Index >= int(windowEntries_.size())) return;
    for (TWindowMenuEntry& e : windowEntries_) e.Checked = false;
    if (TZoCustomForm* z = windowEntries_[size_t(Index)].Child) {
        inWindowItemClick_ = true;
        auto done = ScopeExit([this] { inWindowItemClick_ = false; });
        if (TCustomForm* child = z->GetForm()) {
            child->SetFocus();
            child->BringToFront();
        }
    }
    // Focusing the child has run other code, so the index is checked against the list once more.
    if (Index < int(windowEntries_.size())) windowEntries_[size_t(Index)].Checked = true;
}

void TZoCustomForm::MDIActivate(TMessage& m) {
    TZoCustomForm* parent = GetMDIParentZoForm();
    // The rebuild moves the check mark to the active child. What follows matters only while a
    // child is maximized.
    if (parent) parent->UpdateWindowMenu();
    if (!GetMDIParentForm() || !IsMDIChildMaximized()) return;
    ChangeMDIParentCaption();
    if (HWND(m.WParam) == GetHandle()) {
        if (parent && parent->menuBar_ && ZoMenuLinks.ShowMDIItems) ZoMenuLinks.ShowMDIItems(parent->menuBar_, this);
    } else if (windowState_ != kwsMaximized) {
        PostMessage(GetHandle(), WM_MAXIMIZE, 0, 0);
    }
}
