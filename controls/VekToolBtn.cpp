/*
 * Repeats a button's click while it is held: the press starts a timer with the initial pause, each
 * tick changes to the repeat pause and clicks, and the release stops it.
 */
#include "controls/VekToolBtn.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/ScopeExit.h"

TControlActionLinkClass TVekToolButton::GetActionLinkClass() const {
    return &TVekToolButtonActionLink::Create;
}

void TVekRepeatButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TVekToolButton::MouseDown(Button, Shift, X, Y);
    if (!timer_) {
        timer_ = new TTimer(this);
        timer_->SetEnabled(false);
        timer_->SetOnTimer([this](TObject*) { TimerExpired(); });
    }
    timer_->SetInterval(Cardinal(initRepeatPause_));
    timer_->SetEnabled(true);
}

void TVekRepeatButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TVekToolButton::MouseUp(Button, Shift, X, Y);
    if (timer_) timer_->SetEnabled(false);
}

void TVekRepeatButton::TimerExpired() {
    timer_->SetInterval(Cardinal(repeatPause_));
    // Such a tick skips the click but leaves the timer running, so repeating can resume.
    if (State() != bsDown || !MouseCapture()) return;
    // A click that throws ends the repeating.
    auto stop = ScopeExit([&] { timer_->SetEnabled(false); });
    Click();
    // Reached only when Click returned normally; the timer then keeps running.
    stop.Release();
}
