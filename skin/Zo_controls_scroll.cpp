#include "skin/Zo_controls_scroll.h"

#include "platform/controls/ComCtrls.h"

TGetScrollBarInfoProc ZoGetScrollBarInfo = &GetScrollBarInfo;

// ---- TZoInplaceScrollBar ------------------------------------------------------------------------
TZoInplaceScrollBar::TZoInplaceScrollBar(TComponent* AOwner, TZoCreateScrollBarEvent CreateScrollBar)
    : TWinControl(AOwner), createScrollBar_(std::move(CreateScrollBar)) {
    if (createScrollBar_) createScrollBar_(face_, this);
    if (!face_) face_ = new TZoCustomScrollBar(this);
    face_->SetBorderWidth(0);
    face_->SetAlign(alClient);
    face_->SetPerformance(kspDoubleBuffer);
    face_->SetKind(sbVertical);
    face_->SetParent(this);
    face_->SetTransparent(false);
    face_->SetVisible(true);
    face_->OnScroll = [this](TObject* Sender, TZoScrollCode code, int& pos) { DoScroll(Sender, code, pos); };
    // A click on the bar leaves the keyboard with the host.
    SetClickFocus(false);
    // Shown once the host's bar is found; until then it would sit at the parent's corner.
    SetVisible(false);
}

TZoInplaceScrollBar::~TZoInplaceScrollBar() {
    *alive_ = false;
    // The face is a child and owned: it must not call back into a half-destroyed bar.
    if (face_) face_->OnScroll = nullptr;
    if (control_) control_->RemoveFreeNotification(this);
}

TScrollBarKind TZoInplaceScrollBar::GetKind() const { return face_->Kind(); }
void TZoInplaceScrollBar::SetKind(TScrollBarKind Kind) { face_->SetKind(Kind); }

void TZoInplaceScrollBar::SetControl(TWinControl* Control) {
    if (Control == control_) return;
    if (control_) control_->RemoveFreeNotification(this);
    control_ = Control;
    if (control_) control_->FreeNotification(this);
}

void TZoInplaceScrollBar::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == control_) {
        // The host went without detaching us: nothing of it may be read again, and what
        // covered its bar must not stay on screen.
        control_ = nullptr;
        SetVisible(false);
    }
    if (AComponent == face_) face_ = nullptr;
}

bool TZoInplaceScrollBar::Ready() const {
    // Our own window is made when we are first shown: the parent's must exist.
    return control_ && face_ && control_->HandleAllocated() &&
           !(control_->ComponentState() & csDestroying) && Parent() && Parent()->HandleAllocated();
}

void TZoInplaceScrollBar::ScrollBarWndProc(TMessage& Message) {
    if (!Ready()) return;
    switch (Message.Msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        ScrollBarUpdate();
        break;
    case CM_VISIBLECHANGED:
        SetVisible(control_->Visible());
        if (Visible()) BringToFront();
        break;
    default: break;
    }
}

void TZoInplaceScrollBar::ScrollBarUpdate() {
    if (!control_ || !face_ || !Parent()) return;
    SCROLLBARINFO info;
    info.cbSize = sizeof(info);
    const bool known = ZoGetScrollBarInfo && control_->HandleAllocated() &&
                       ZoGetScrollBarInfo(control_->Handle(), GetKind() == sbVertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info);
    if (!known) info.rgstate[0] = STATE_SYSTEM_INVISIBLE;
    if (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) {
        SetVisible(false);
        return;
    }
    const TPoint tl = Parent()->ScreenToClient({info.rcScrollBar.Left, info.rcScrollBar.Top});
    const TPoint br = Parent()->ScreenToClient({info.rcScrollBar.Right, info.rcScrollBar.Bottom});
    const TRect bounds{tl.X, tl.Y, br.X, br.Y};
    const bool moved = !Visible() || bounds != BoundsRect();
    SetVisible(true);
    if (moved) {
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        // Siblings made later would lie over us: the host's bar must stay covered.
        BringToFront();
    }
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    control_->GetScrollInfo(Bar(), si);
    face_->SetEnabled(control_->Enabled());
    face_->SetMin(si.nMin);
    face_->SetMax(si.nMax);
    face_->SetPageSize(int(std::min<UINT>(si.nPage, INT_MAX)));
    face_->SetPosition(si.nPos);
    face_->Invalidate();
}

void TZoInplaceScrollBar::DoScroll(TObject*, TZoScrollCode ScrollCode, int& ScrollPos) {
    if (!control_ || int(ScrollCode) > int(kscEndScroll) || (control_->ComponentState() & csDestroying)) return;
    const UINT msg = GetKind() == sbVertical ? WM_VSCROLL : WM_HSCROLL;
    // The host's handler may free the host (we hear of it) or this bar with it.
    auto alive = alive_;
    if (ScrollCode == kscLineUp || ScrollCode == kscLineDown) {
        control_->Perform(msg, WPARAM(ScrollCode), 0);
        if (!*alive) return;
        ScrollBarUpdate();
        // The host decides how far a line goes; the face shows where it went.
        if (face_) ScrollPos = face_->Position();
        return;
    }
    // A thumb goes where the face proposes; other steps are the host's own to make.
    const bool thumb = ScrollCode == kscTrack || ScrollCode == kscPosition;
    if (auto* list = dynamic_cast<TCustomListView*>(control_)) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        control_->GetScrollInfo(Bar(), si);
        // The view moves to where the face is going, not where it was.
        const int delta = int(std::clamp<Int64>(Int64(ScrollPos) - si.nPos, INT_MIN, INT_MAX));
        if (ScrollCode != kscEndScroll) list->Scroll(msg == WM_HSCROLL ? delta : 0, msg == WM_VSCROLL ? delta : 0);
    } else {
        const int pos = thumb ? ScrollPos : face_ ? face_->Position() : 0;
        if (thumb) {
            // The request's word holds 16 bits of the position; the host reads the rest from
            // its bar's track position.
            SCROLLINFO track;
            track.fMask = SIF_TRACKPOS;
            track.nTrackPos = pos;
            control_->SetScrollInfo(Bar(), track, false);
        }
        control_->Perform(msg, WPARAM(Word(ScrollCode)) | (WPARAM(Word(pos)) << 16), 0);
    }
    if (*alive) ScrollBarUpdate();
}

void TZoInplaceScrollBar::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        // The face covers every pixel.
        Message.Result = 1;
        return;
    }
    TWinControl::Dispatch(Message);
}

// ---- TZoSubScrollBar ----------------------------------------------------------------------------
TZoSubScrollBar::TZoSubScrollBar(TWinControl* Control, TZoCreateScrollBarEvent CreateScrollBar)
    : TComponent(nullptr), control_(Control) {
    auto make = [&](TScrollBarKind Kind) {
        auto* b = new TZoInplaceScrollBar(nullptr, CreateScrollBar);
        b->SetKind(Kind);
        b->SetControl(Control);
        b->FreeNotification(this);
        return b;
    };
    vert_ = make(sbVertical);
    horz_ = make(sbHorizontal);
}

TZoSubScrollBar::~TZoSubScrollBar() {
    // A bar freed with its parent already told us; the others go now.
    for (TZoInplaceScrollBar* b : {vert_, horz_}) {
        if (!b) continue;
        b->RemoveFreeNotification(this);
        delete b;
    }
}

void TZoSubScrollBar::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == vert_) vert_ = nullptr;
    if (AComponent == horz_) horz_ = nullptr;
}

void TZoSubScrollBar::SetControl(TWinControl* Control) {
    control_ = Control;
    for (TZoInplaceScrollBar* b : {vert_, horz_}) {
        if (!b) continue;
        b->SetControl(Control);
        if (!Control && b->Parent()) b->SetParent(nullptr);
    }
}

void TZoSubScrollBar::SetParent(TWinControl* Parent) {
    if (!Parent) return;
    for (TZoInplaceScrollBar* b : {vert_, horz_})
        if (b) b->SetParent(Parent);
}

bool TZoSubScrollBar::HostReady() const {
    return !(ComponentState() & csDesigning) && control_ && !(control_->ComponentState() & csDestroying) &&
           control_->HandleAllocated();
}

void TZoSubScrollBar::SubWndProc(TMessage& Message) {
    if (!HostReady()) return;
    if (vert_) vert_->ScrollBarWndProc(Message);
    if (horz_) horz_->ScrollBarWndProc(Message);
}

void TZoSubScrollBar::ScrollBarChanged(int Bar) {
    if (!HostReady()) return;
    TZoInplaceScrollBar* b = Bar == SB_VERT ? vert_ : Bar == SB_HORZ ? horz_ : nullptr;
    if (b && b->Ready()) b->ScrollBarUpdate();
}
