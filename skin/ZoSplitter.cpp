/*
 * Turns a mouse drag on a thin bar into a new size for the control beside it. The press finds that
 * sibling, records the press point and the size limit and hooks the active control's key handler;
 * a move computes a clamped size and shifts a marker line or resizes at once; the release applies
 * the size and ends the drag. A non-null control_ marks a running drag, so it is tested again
 * after handlers have run. The sibling and the hooked control are both watched through free
 * notifications, so one freed in mid-drag ends it.
 */
#include "skin/ZoSplitter.h"

#include "platform/controls/Forms.h"
#include "platform/controls/ScreenCanvas.h"

TZoCustomSplitter::TZoCustomSplitter(TComponent* AOwner) : TZoGraphicControl(AOwner) {
    SetAlign(alLeft);
    SetBounds(Left(), Top(), 3, Height());
    SetCursor(crHSplit);
}

// A drag may still be running. The hooked control must get its own key handler back, because the
// one MouseDown installed captures this bar.
TZoCustomSplitter::~TZoCustomSplitter() {
    if (lineVisible_) DrawLine();
    ReleaseLineDC();
    Unhook();
    SetResized(nullptr);
}

void TZoCustomSplitter::SetBeveled(bool v) {
    beveled_ = v;
    Repaint();
}

// Probes a single point one pixel outside the bar, on the side it is aligned to, and returns the
// first child whose bounds hold it. A left-aligned bar at Left 100 probes x = 99 at its own top.
TControl* TZoCustomSplitter::FindControl() const {
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    TPoint p;
    switch (Align()) {
    case alTop: p = {Left(), Top() - 1}; break;
    case alBottom: p = {Left(), Top() + Height()}; break;
    case alLeft: p = {Left() - 1, Top()}; break;
    case alRight: p = {Left() + Width(), Top()}; break;
    default: return nullptr;
    }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->Enabled()) continue;
        TRect r = c->BoundsRect();
        // A collapsed sibling still answers on the side it collapsed to.
        const bool before = Align() == alTop || Align() == alLeft;
        // An empty rectangle holds no point, so it is grown one pixel towards the probe. A left
        // sibling collapsed at 0 leaves the bar at 0, probing -1; the grown range -1 to 0 holds
        // that.
        if (r.Width() == 0) (before ? r.Left : r.Right) += before ? -1 : 1;
        if (r.Height() == 0) (before ? r.Top : r.Bottom) += before ? -1 : 1;
        if (PtInRect(r, p)) return c;
    }
    return nullptr;
}

bool TZoCustomSplitter::CanResize(int& NewSize) {
    bool accept = true;
    if (OnCanResize) OnCanResize(this, NewSize, accept);
    return accept;
}

// The snap comes after the handler, so it applies to a size the handler wrote as well.
// CalcSplitSize raises smaller sizes to minSize_, so reaching the minimum is what collapses the
// sibling: with minSize_ 30, a result of 30 becomes 0.
bool TZoCustomSplitter::DoCanResize(int& NewSize) {
    const bool accept = CanResize(NewSize);
    if (accept && NewSize <= minSize_ && autoSnap_) NewSize = 0;
    return accept;
}

// Needs control_ set. X and Y are in the bar's own coordinates, and the distance from the press
// point is added to the sibling's present size, not to its size at the press. For bottom and right
// the sibling lies beyond the bar, so moving towards it shrinks it.
void TZoCustomSplitter::CalcSplitSize(int X, int Y, int& NewSize, int& Split) const {
    const TAlign a = Align();
    Split = a == alLeft || a == alRight ? X - downPos_.X : Y - downPos_.Y;
    int size = 0;
    switch (a) {
    case alTop: size = control_->Height() + Split; break;
    case alBottom: size = control_->Height() - Split; break;
    case alLeft: size = control_->Width() + Split; break;
    case alRight: size = control_->Width() - Split; break;
    default: break;
    }
    NewSize = size;
    if (size < minSize_) NewSize = minSize_;
    else if (size > maxSize_) NewSize = maxSize_;
    // Right-aligned, sibling 100 wide, split 80: the size 20 is raised to 30 and the split becomes
    // 80 + 20 - 30 = 70, which matches 100 - 70 = 30.
    if (size != NewSize) {
        // The line stays at the clamped edge.
        if (a == alBottom || a == alRight) Split += size - NewSize;
        else Split += NewSize - size;
    }
}

void TZoCustomSplitter::UpdateSize(int X, int Y) { CalcSplitSize(X, Y, newSize_, split_); }

void TZoCustomSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TControl* found = FindControl();
    downPos_ = {X, Y};
    if (!found) return;
    SetResized(found);
    TWinControl* parent = Parent();
    const bool horizontal = Align() == alLeft || Align() == alRight;
    // The limit is the parent's extent less the minimum and less the controls aligned along the
    // same axis, this bar included; the sibling's own size is then added back. Parent 400, sibling
    // 100, bar 3, minimum 30: 400 - 30 - 100 - 3 + 100 = 367.
    maxSize_ = (horizontal ? parent->ClientWidth() : parent->ClientRect().Height()) - minSize_;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (horizontal && (c->Align() == alLeft || c->Align() == alRight)) maxSize_ -= c->Width();
        if (!horizontal && (c->Align() == alTop || c->Align() == alBottom)) maxSize_ -= c->Height();
    }
    maxSize_ += horizontal ? control_->Width() : control_->Height();
    // The pointer is still at the press point, so newSize_ starts as the sibling's present size,
    // clamped to the limits.
    UpdateSize(X, Y);
    AllocateLineDC();
    if (TCustomForm* form = GetParentForm(this); form && form->ActiveControl()) {
        // The press on the parent's window took the platform's keyboard focus there; the
        // active control keeps the keyboard during the drag, as a bar without a window
        // never takes the focus.
        if (!form->ActiveControl()->Focused() && form->ActiveControl()->CanFocus()) form->ActiveControl()->SetFocus();
        SetHooked(form->ActiveControl());
        // Must be saved before the next line replaces it; Unhook puts it back.
        oldKeyDown_ = activeControl_->OnKeyDown;
        activeControl_->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FocusKeyDown(s, k, sh); };
    }
    if (DrawsLine()) DrawLine();
}

void TZoCustomSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TZoGraphicControl::MouseMove(Shift, X, Y);
    if (!Shift.Contains(ssLeft) || !control_) return;
    // The candidate stays in locals until it is accepted: a refused move must leave newSize_ and
    // split_ at their last accepted values.
    int size = 0, split = 0;
    CalcSplitSize(X, Y, size, split);
    if (!DoCanResize(size) || !control_) return;
    const bool line = DrawsLine();
    // DrawLine toggles, so this call takes the line away at the old split and the one at the end
    // shows it at the new one.
    if (line) DrawLine();
    newSize_ = size;
    split_ = split;
    if (resizeStyle_ == rsUpdate) UpdateControlSize();
    // The sibling may have been freed by a handler above.
    if (line && control_) DrawLine();
}

void TZoCustomSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!control_) return;
    if (DrawsLine()) DrawLine();
    UpdateControlSize();
    StopSizing();
}

void TZoCustomSplitter::UpdateControlSize() {
    // oldSize_ is the size last applied, so moves that give the same size again, as at a clamped
    // edge, cause neither a realign nor OnMoved.
    if (newSize_ == oldSize_ || !control_) return;
    TControl* c = control_;
    switch (Align()) {
    case alTop: c->SetHeight(newSize_); break;
    case alBottom:
    case alRight: {
        TWinControl* parent = Parent();
        // Position and size change together with aligning held off, so the far edge stays put: a
        // right sibling at 300, 100 wide, resized to 120 moves to 280.
        parent->DisableAlign();
        if (Align() == alBottom) c->SetBounds(c->Left(), c->Top() + c->Height() - newSize_, c->Width(), newSize_);
        else c->SetBounds(c->Left() + c->Width() - newSize_, c->Top(), newSize_, c->Height());
        parent->EnableAlign();
        break;
    }
    case alLeft: c->SetWidth(newSize_); break;
    default: break;
    }
    Repaint();
    if (OnMoved) OnMoved(this);
    oldSize_ = newSize_;
}

// Also the way a cancelled drag ends: newSize_ is not applied, though sizes already set under
// rsUpdate stay. OnMoved is raised here whether or not the size changed.
void TZoCustomSplitter::StopSizing() {
    if (control_) {
        if (lineVisible_) DrawLine();
        SetResized(nullptr);
        ReleaseLineDC();
        Unhook();
    }
    if (OnMoved) OnMoved(this);
}

void TZoCustomSplitter::Unhook() {
    // Only a control that still exists gets its handler back.
    if (activeControl_) activeControl_->OnKeyDown = oldKeyDown_;
    SetHooked(nullptr);
    oldKeyDown_ = nullptr;
}

void TZoCustomSplitter::FocusKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
        StopSizing();
        return;
    }
    if (oldKeyDown_) {
        // The handler may end the drag, which gives the control its handler back.
        TKeyEvent h = oldKeyDown_;
        h(Sender, Key, Shift);
    }
}

TRect TZoCustomSplitter::LineRect() const {
    TRect r = BoundsRect();
    if (Align() == alTop || Align() == alBottom) OffsetRect(r, 0, split_);
    else OffsetRect(r, split_, 0);
    return r;
}

void TZoCustomSplitter::DrawLine() {
    // The platform paints only in paint events: the inverted line is a bar shown over the
    // parent, and drawing it twice (inverting back) takes it away.
    lineVisible_ = !lineVisible_;
    if (lineVisible_ && Parent()) ShowFeedbackBar(Parent(), LineRect(), resizeStyle_ == rsPattern);
    else HideFeedbackBar();
}

void TZoCustomSplitter::AllocateLineDC() { lineDC_ = true; }

// lineDC_ is a plain flag held for the length of a drag, so a second release does nothing.
void TZoCustomSplitter::ReleaseLineDC() {
    if (!lineDC_) return;
    lineDC_ = false;
    if (lineVisible_) {
        lineVisible_ = false;
        HideFeedbackBar();
    }
}

// The sibling and the hooked control can be one and the same, sharing a notification. Hence
// SetResized and SetHooked withdraw it only when the other no longer holds that control.
void TZoCustomSplitter::SetResized(TControl* c) {
    if (c == control_) return;
    if (control_ && control_ != activeControl_) control_->RemoveFreeNotification(this);
    control_ = c;
    if (c) c->FreeNotification(this);
}

void TZoCustomSplitter::SetHooked(TWinControl* c) {
    if (c == activeControl_) return;
    if (activeControl_ && activeControl_ != control_) activeControl_->RemoveFreeNotification(this);
    activeControl_ = c;
    if (c) c->FreeNotification(this);
}

void TZoCustomSplitter::Notification(TComponent* AComponent, TOperation Operation) {
    TZoGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    // Either of them gone ends the drag, the size not applied.
    bool ends = AComponent == control_;
    if (AComponent == activeControl_) {
        // Its handler goes with it: nothing to give back.
        activeControl_ = nullptr;
        oldKeyDown_ = nullptr;
        ends = control_ != nullptr;
    }
    if (ends) StopSizing();
}

// Only the two split cursors follow the alignment; another cursor set on the bar is kept.
void TZoCustomSplitter::RequestAlign() {
    TZoGraphicControl::RequestAlign();
    if (Cursor() != crVSplit && Cursor() != crHSplit) return;
    SetCursor(Align() == alTop || Align() == alBottom ? crVSplit : crHSplit);
}

void TZoCustomSplitter::MouseEnter() {
    TZoGraphicControl::MouseEnter();
    if (!control_) Invalidate();
}

void TZoCustomSplitter::MouseLeave() {
    TZoGraphicControl::MouseLeave();
    if (!control_) Invalidate();
}

void TZoCustomSplitter::PaintBuffer() {
    TZoGraphicControl::PaintBuffer();
    if (beveled_) {
        TRect r = GetClientRect();
        // Stretching by 2 along the bar pushes the bevel's short ends outside it. On a bar 3 wide
        // the highlight rectangle then covers column 2 and the shadow rectangle column 0.
        if (Align() == alTop || Align() == alBottom) InflateRect(r, 2, -1);
        else InflateRect(r, -1, 2);
        OffsetRect(r, 1, 1);
        DrawRect(Canvas(), r, clBtnHighlight);
        OffsetRect(r, -2, -2);
        DrawRect(Canvas(), r, clBtnShadow);
    }
    if (OnPaint) OnPaint(this);
}
