#include "platform/controls/Forms.h"

#include <algorithm>
#include <cstdlib>

#include "platform/controls/SystemInfo.h"

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ << csAcceptsControls;
    // A click on a form's ground or a scroll box leaves the focus with the control that has
    // it, as on the system: taken by the window, the keys would go nowhere.
    SetClickFocus(false);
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
    // The bars are chosen against the client area without them, so that bars once shown go
    // again as soon as the children fit: a bar is needed where the children pass that area,
    // and one bar narrows the area for the other.
    const TRect ins = NonClientInsets();
    const TRect cr = ClientRect();
    const int sz = ScrollBarSize();
    const int fullW = cr.Width() + (ins.Right - ins.Left), fullH = cr.Height() + (ins.Bottom - ins.Top);
    bool horz = right > fullW, vert = bottom > fullH;
    if (horz != vert) {
        horz = right > fullW - (vert ? sz : 0);
        vert = bottom > fullH - (horz ? sz : 0);
    }
    const int pageW = std::max(0, fullW - (vert ? sz : 0)), pageH = std::max(0, fullH - (horz ? sz : 0));
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMin = 0;
        si.nMax = std::max(0, (bar == SB_HORZ ? right : bottom) - 1);
        si.nPage = UINT(bar == SB_HORZ ? pageW : pageH);
        SetScrollInfo(bar, si, true);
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

void TScrollingWinControl::ScrollInView(TControl* AControl) {
    if (!AControl || !Scrolls()) return;
    // The control's place in this window's client area, through the windows between.
    TRect r = AControl->BoundsRect();
    for (TWinControl* p = AControl->Parent(); p != this; p = p->Parent()) {
        if (!p) return;
        const TRect ins = p->NonClientInsets();
        OffsetRect(r, p->Left() + ins.Left, p->Top() + ins.Top);
    }
    const TRect cr = ClientRect();
    // The near edge first: a control larger than the view shows its top left corner.
    const auto scroll = [this](int bar, int from, int to, int size) {
        if (to > size) ScrollTo(bar, ScrollPos(bar) + std::min(to - size, from));
        else if (from < 0) ScrollTo(bar, ScrollPos(bar) + from);
    };
    scroll(SB_HORZ, r.Left, r.Right, cr.Width());
    scroll(SB_VERT, r.Top, r.Bottom, cr.Height());
}

bool TScrollingWinControl::WheelScroll(int WheelDelta) {
    if (!Scrolls()) return false;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    // The vertical bar when it shows, else the horizontal one.
    int bar = -1;
    for (int b : {SB_VERT, SB_HORZ}) {
        if (bar >= 0 || !GetScrollInfo(b, si)) continue;
        if (si.nMax > si.nMin && int(si.nPage) <= si.nMax - si.nMin) bar = b;
    }
    if (bar < 0) return false;
    // The system's lines per notch, a line as the bars' arrows step; what a fine wheel turns
    // short of a pixel is kept for the next turn.
    unsigned lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int perNotch = int(std::min(lines, 100u)) * ScrollLine;
    const int total = wheelRest_ + WheelDelta * perNotch;
    const int pixels = total / WHEEL_DELTA;
    wheelRest_ = total % WHEEL_DELTA;
    if (pixels != 0) ScrollTo(bar, ScrollPos(bar) - pixels);
    return true;
}

void TScrollingWinControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_MOUSEWHEEL) {
        // The wheel over the window (or passed on by a child that does not take it) scrolls it
        // where its bars show; its own handlers come first.
        TWMMouseWheel& m = reinterpret_cast<TWMMouseWheel&>(Message);
        TControlFreeGuard guard(this);
        if (DoMouseWheel(KeysToShiftState(Word(m.Keys)), m.WheelDelta, {m.XPos, m.YPos})) {
            Message.Result = 1;
            return;
        }
        if (guard.Freed()) return;
        if (WheelScroll(m.WheelDelta)) {
            Message.Result = 1;
            return;
        }
        DefaultHandler(Message);
        return;
    }
    if (Message.Msg != WM_HSCROLL && Message.Msg != WM_VSCROLL) {
        TWinControl::Dispatch(Message);
        return;
    }
    const int bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(bar, si);
    const int line = ScrollLine;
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
