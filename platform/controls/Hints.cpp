// The application's hints: the pointer at rest over a control shows its hint window.
#include <algorithm>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

namespace {

// The control whose hint shows for c: c itself or the nearest parent with ShowHint and a
// hint.
TControl* HintControlOf(TControl* c) {
    // A null c falls straight through to null. A control with ShowHint on but an empty hint is
    // passed over, so its parent's hint can serve it.
    for (; c; c = c->Parent())
        if (c->ShowHint() && !c->Hint().empty()) return c;
    return nullptr;
}

// True when c lies inside outer (its parent, its parent's parent ...).
bool Holds(TControl* outer, TControl* c) {
    // The walk starts at the parent, so a control does not hold itself, and a null c is held by
    // nothing.
    for (TControl* p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (p == outer) return true;
    return false;
}

bool IsButtonDown(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
           msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

}  // namespace

// Keeps the free notification paired with hintControl_: the old control's is withdrawn before the
// new one's is asked for, so Notification hears of the current control's destruction and no
// dangling pointer stays. Null clears the control.
void TApplication::SetHintControl(TControl* c) {
    if (c == hintControl_) return;
    if (hintControl_) hintControl_->RemoveFreeNotification(this);
    hintControl_ = c;
    if (c) c->FreeNotification(this);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == hintControl_) {
        // Cleared before CancelHint, whose SetHintControl(nullptr) then finds nothing to change
        // and makes no call on the component being removed.
        hintControl_ = nullptr;
        CancelHint();
    }
    if (AComponent == hintWindow_) {
        // The window is going away by itself, so only the pointer and the shown flag are dropped;
        // ShowHintNow makes a new window when one is next needed.
        hintWindow_ = nullptr;
        hintShown_ = false;
    }
}

void TApplication::SetShowHint(bool v) {
    if (v == showHint_) return;
    showHint_ = v;
    if (v) return;
    CancelHint();
    if (hintWindow_) {
        THintWindow* w = hintWindow_;
        // Cleared before the delete, so a removal notice sent during destruction no longer matches
        // hintWindow_.
        hintWindow_ = nullptr;
        delete w;
    }
}

// Drives the hint from mouse traffic: a button press cancels, a leave cancels but remembers that a
// hint was up, and a move picks the target and restarts the rest timer, which ends in ShowHintNow.
void TApplication::HintMouseMessage(TControl* Control, const TMessage& Message) {
    if (!Control || Control == hintWindow_) return;
    if (IsButtonDown(Message.Msg)) {
        CancelHint();
        return;
    }
    if (Message.Msg == CM_MOUSELEAVE) {
        // A hint window appearing under the pointer takes the pointer from its control
        // here; the pointer has not left while it stays within the hint's rectangle.
        if (hintShown_ && Control == hintControl_ && PtInRect(hintCursorRect_, GetCursorPos())) return;
        if (hintControl_ && (Control == hintControl_ || !hintShown_)) {
            // CancelHint clears hintReshow_, so the value is saved and put back. The next control
            // then waits HintShortPause instead of HintPause.
            const bool reshow = hintReshow_ || hintShown_;
            CancelHint();
            hintReshow_ = reshow;
        }
        return;
    }
    if (Message.Msg != WM_MOUSEMOVE) return;
    // Screen coordinates, because hintPoint_ is compared across controls with different client
    // origins.
    const TPoint at = Control->ClientToScreen(reinterpret_cast<const TWMMouse&>(Message).Pos());
    // A native control that ignores a move passes it on to its parents: the same point
    // again, on a control that holds the hint's control, is that one move.
    if (at == hintPoint_ && hintControl_ && Control != hintControl_ && Holds(Control, hintControl_))
        return;
    hintPoint_ = at;
    TControl* target = ShowHint() ? HintControlOf(Control) : nullptr;
    if (target != hintControl_) {
        const bool reshow = hintReshow_ || hintShown_;
        CancelHint();
        if (!target) return;
        hintReshow_ = reshow;
        SetHintControl(target);
    } else if (hintShown_) {
        // Outside the rectangle the hint goes and the control is forgotten, so the next move over
        // it starts again with the full pause. Inside, neither timer is touched.
        if (!PtInRect(hintCursorRect_, at)) CancelHint();
        return;
    } else if (!target) {
        return;
    }
    // Resting is measured from the last move.
    if (!hintTimer_) {
        hintTimer_ = new TTimer(this);
        hintTimer_->SetEnabled(false);
        hintTimer_->SetOnTimer([this](TObject*) {
            // Switched off first, so one rest gives one attempt to show the hint.
            hintTimer_->SetEnabled(false);
            ShowHintNow();
        });
    }
    // Turning the timer off and on restarts its count at every qualifying move. The interval is at
    // least 1, even when the pause is set to 0 or below.
    hintTimer_->SetEnabled(false);
    hintTimer_->SetInterval(Cardinal(std::max(hintReshow_ ? HintShortPause : HintPause, 1)));
    hintTimer_->SetEnabled(true);
}

// Builds the hint's description, lets the control and then OnShowHint change or refuse it, and
// shows the window. A refusal or an empty text leaves hintControl_ set, so a later move over the
// control starts the timer again.
void TApplication::ShowHintNow() {
    TControl* c = hintControl_;
    if (!c || !HintWindowClass) return;
    THintInfo info;
    info.HintControl = c;
    const TPoint cursor = hintPoint_;
    info.CursorPos = c->ScreenToClient(cursor);
    info.CursorRect = c->ClientRect();
    info.HintPos = {cursor.X, cursor.Y + 20};  // below the arrow cursor
    info.HintMaxWidth = Screen ? Screen->Width() : 800;
    info.HideTimeout = HintHidePause;
    info.HintStr = GetShortHint(c->Hint());
    const LRESULT refused = c->Perform(CM_HINTSHOW, 0, LPARAM(&info));
    // The handler runs foreign code that may cancel the hint or move it to another control; c is
    // used further only while it is still the hint's control.
    if (refused != 0 || hintControl_ != c) return;
    if (OnShowHint) {
        bool canShow = true;
        AnsiString text = info.HintStr;
        OnShowHint(text, canShow, info);
        // The text argument has the last word over info.HintStr.
        info.HintStr = text;
        if (!canShow || hintControl_ != c) return;
    }
    if (info.HintStr.empty()) return;
    if (!hintWindow_) {
        hintWindow_ = HintWindowClass(this);
        hintWindow_->FreeNotification(this);
    }
    hintWindow_->SetColor(info.HintColor);
    TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    OffsetRect(r, info.HintPos.X, info.HintPos.Y);
    hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
    // CursorRect is in c's client coordinates, while moves are tested in screen coordinates. With
    // Left 10 and the client area starting at screen X 300, origin.X is 310, the shift is 300 and
    // the stored Left becomes 310.
    const TPoint origin = c->ClientToScreen({info.CursorRect.Left, info.CursorRect.Top});
    hintCursorRect_ = info.CursorRect;
    OffsetRect(hintCursorRect_, origin.X - info.CursorRect.Left, origin.Y - info.CursorRect.Top);
    hintShown_ = true;
    hintReshow_ = true;
    // A timeout of 0 or less starts no timer, and the hint stays until something else cancels it.
    if (info.HideTimeout > 0) {
        if (!hideTimer_) {
            hideTimer_ = new TTimer(this);
            hideTimer_->SetEnabled(false);
            hideTimer_->SetOnTimer([this](TObject*) { CancelHint(); });
        }
        hideTimer_->SetEnabled(false);
        hideTimer_->SetInterval(Cardinal(info.HideTimeout));
        hideTimer_->SetEnabled(true);
    }
}

// Shows the hint at once, without the rest timer. An earlier hint is cancelled even when nothing
// at CursorPos has one, and hintPoint_ must be set before ShowHintNow, which reads its position
// from there.
void TApplication::ActivateHint(const TPoint& CursorPos) {
    TControl* target = ShowHint() ? HintControlOf(FindDragTarget(CursorPos, false)) : nullptr;
    CancelHint();
    if (!target) return;
    hintPoint_ = CursorPos;
    SetHintControl(target);
    ShowHintNow();
}

// Returns to the idle state and may be called when no hint is up. The window object is kept for
// the next hint, only its handle is released. Callers that want the short pause afterwards must
// save hintReshow_ first.
void TApplication::CancelHint() {
    if (hintTimer_) hintTimer_->SetEnabled(false);
    if (hideTimer_) hideTimer_->SetEnabled(false);
    if (hintWindow_ && hintShown_) {
        hintWindow_->SetVisible(false);
        hintWindow_->ReleaseHandle();
    }
    hintShown_ = false;
    hintReshow_ = false;
    SetHintControl(nullptr);
}
