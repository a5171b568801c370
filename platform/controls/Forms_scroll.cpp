#include "platform/controls/Forms.h"

#include <algorithm>

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ << csAcceptsControls;
    SetWindowScrollBars(ssBoth);
}

void TScrollingWinControl::SetAutoScroll(bool v) {
    if (v == autoScroll_) return;
    autoScroll_ = v;
    UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars() {
    if (scrolling_) return;
    // The children's extent in unscrolled client coordinates.
    int right = 0, bottom = 0, rightMargin = 0, bottomMargin = 0;
    for (int i = 0; i < ControlCount() && Scrolls(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) continue;
        const TAnchors a = c->Anchors();
        switch (c->Align()) {
        case alNone:
            if (a.Contains(akLeft) && !a.Contains(akRight))
                right = std::max(right, c->Left() + c->Width() + scrolled_.X);
            if (a.Contains(akTop) && !a.Contains(akBottom))
                bottom = std::max(bottom, c->Top() + c->Height() + scrolled_.Y);
            break;
        case alLeft: right = std::max(right, c->Left() + c->Width()); break;
        case alTop: bottom = std::max(bottom, c->Top() + c->Height()); break;
        case alRight: rightMargin += c->Width(); break;
        case alBottom: bottomMargin += c->Height(); break;
        default: break;
        }
    }
    right += rightMargin;
    bottom += bottomMargin;
    // Showing one bar narrows the client area, which may call for the other: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        const TRect cr = ClientRect();
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO si;
            si.fMask = SIF_RANGE | SIF_PAGE;
            si.nMin = 0;
            si.nMax = std::max(0, (bar == SB_HORZ ? right : bottom) - 1);
            si.nPage = UINT(std::max(0, bar == SB_HORZ ? cr.Width() : cr.Height()));
            SetScrollInfo(bar, si, true);
        }
    }
    // A grown client area may leave the children scrolled too far.
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO si;
        si.fMask = SIF_POS;
        GetScrollInfo(bar, si);
        ScrollTo(bar, si.nPos);
    }
}

void TScrollingWinControl::ScrollTo(int Bar, int Pos) {
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = Pos;
    Pos = SetScrollInfo(Bar, si, true);
    const int delta = Pos - ScrollPos(Bar);
    if (delta == 0) return;
    scrolling_ = true;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != alNone) continue;
        if (Bar == SB_HORZ) c->SetLeft(c->Left() - delta);
        else c->SetTop(c->Top() - delta);
    }
    (Bar == SB_HORZ ? scrolled_.X : scrolled_.Y) = Pos;
    scrolling_ = false;
    Invalidate();
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    TWinControl::AlignControls(AControl, Rect);
    UpdateScrollBars();
}

void TScrollingWinControl::BoundsChanged(bool sizeChanged) {
    TWinControl::BoundsChanged(sizeChanged);
    if (sizeChanged) UpdateScrollBars();
}

void TScrollingWinControl::ControlBoundsChanged(TControl* AControl) {
    TWinControl::ControlBoundsChanged(AControl);
    UpdateScrollBars();
}

void TScrollingWinControl::Dispatch(TMessage& Message) {
    if (Message.Msg != WM_HSCROLL && Message.Msg != WM_VSCROLL) {
        TWinControl::Dispatch(Message);
        return;
    }
    const int bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(bar, si);
    const int line = 8;
    const int page = std::max<int>(1, int(si.nPage));
    int target = si.nPos;
    switch (int(Message.WParam & 0xFFFF)) {
    case SB_LINEUP: target -= line; break;
    case SB_LINEDOWN: target += line; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_TOP: target = si.nMin; break;
    case SB_BOTTOM: target = si.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = si.nTrackPos; break;
    default: break;
    }
    ScrollTo(bar, target);
    Message.Result = 0;
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    SetBounds(0, 0, 185, 41);
    SetWindowBorder(wbSunken3D);
    SetTabStop(false);
}

void TScrollBox::SetBorderStyle(TBorderStyle b) {
    borderStyle_ = b;
    SetWindowBorder(b == bsSingle ? wbSunken3D : wbNone);
}

TCustomFrame::TCustomFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    SetBounds(0, 0, 320, 240);
}
