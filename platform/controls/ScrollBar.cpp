// The platform's scroll bar control, drawn in the classic look.
#include <algorithm>

#include "platform/controls/StdCtrls.h"

// Draws and works a scroll bar: two square end buttons as long as the bar is thick, and a raised
// thumb on the track between them. Clicks, drags and SetPosition all end in SetParams, which
// clamps the position, repaints and raises OnChange. ThumbLength and ThumbRect turn the values
// into pixels for Paint and MouseDown, and MouseMove turns pixels back into a position. A negative
// dragOffset_ means that no thumb drag is under way.
TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 121, ScrollBarSize());
    SetColor(clScrollBar);
    SetTabStop(true);
}

void TScrollBar::SetKind(TScrollBarKind v) {
    if (v == kind_) return;
    kind_ = v;
    // Width and height trade places at the same corner, so a bar of 121 x 16 turns into one of 16
    // x 121.
    SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin) AMax = AMin;
    min_ = AMin;
    max_ = AMax;
    const int p = std::clamp(APosition, min_, max_);
    const bool changed = p != position_;
    // Stored before OnChange runs, so a handler that reads the position sees the new one. A new
    // range that leaves the position alone raises no event.
    position_ = p;
    Invalidate();
    if (changed && OnChange) OnChange(this);
}

void TScrollBar::SetPosition(int v) { SetParams(v, min_, max_); }

void TScrollBar::SetPageSize(int v) {
    pageSize_ = std::max(0, v);
    Invalidate();
}

int TScrollBar::Length() const { return kind_ == sbVertical ? Height() : Width(); }
int TScrollBar::Thickness() const { return kind_ == sbVertical ? Width() : Height(); }

int TScrollBar::ThumbLength() const {
    const int track = std::max(0, Length() - 2 * Thickness());
    const int range = max_ - min_ + 1;
    if (pageSize_ <= 0 || range <= 0) return std::min(track, Thickness());
    // A 200 pixel track, a range of 0 to 99 and a page of 25 give 200 * 25 / 100 = 50 pixels.
    return std::clamp(int(Int64(track) * pageSize_ / range), std::min(track, 8), track);
}

TRect TScrollBar::ThumbRect() const {
    const int t = Thickness();
    const int track = std::max(0, Length() - 2 * t);
    const int thumb = ThumbLength();
    // A full page stays in view at the end: 0 to 99 with a page of 25 leaves 99 - 24 = 75 steps.
    // At least 1, as it is a divisor.
    const int span = std::max(1, max_ - min_ - std::max(0, pageSize_ - 1));
    const int at = t + int(Int64(track - thumb) * std::clamp(position_ - min_, 0, span) / span);
    return kind_ == sbVertical ? Rect(0, at, t, at + thumb) : Rect(at, 0, at + thumb, t);
}

void TScrollBar::Paint() {
    TCanvas* c = Canvas();
    const int t = Thickness(), len = Length();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    const bool v = kind_ == sbVertical;
    TRect first = v ? Rect(0, 0, t, t) : Rect(0, 0, t, t);
    TRect last = v ? Rect(0, len - t, t, len) : Rect(len - t, 0, len, t);
    DrawFrameControl(c, &first, DFC_SCROLL, v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(c, &last, DFC_SCROLL, v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    if (len > 2 * t) {
        TRect thumb = ThumbRect();
        DrawEdge(c, thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const int at = kind_ == sbVertical ? Y : X;
    const int t = Thickness(), len = Length();
    const TRect thumb = ThumbRect();
    const int thumbFrom = kind_ == sbVertical ? thumb.Top : thumb.Left;
    const int thumbTo = kind_ == sbVertical ? thumb.Bottom : thumb.Right;
    if (at < t) SetPosition(position_ - smallChange_);
    else if (at >= len - t) SetPosition(position_ + smallChange_);
    else if (at < thumbFrom) SetPosition(position_ - largeChange_);
    else if (at >= thumbTo) SetPosition(position_ + largeChange_);
    else {
        // Where the thumb was gripped; MouseMove subtracts it so the thumb does not jump to the
        // pointer.
        dragOffset_ = at - thumbFrom;
        SetMouseCapture(true);
    }
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (dragOffset_ < 0) return;
    const int at = (kind_ == sbVertical ? Y : X) - dragOffset_ - Thickness();
    const int room = std::max(1, Length() - 2 * Thickness() - ThumbLength());
    const int span = std::max(0, max_ - min_ - std::max(0, pageSize_ - 1));
    // The reverse of ThumbRect: pixel 100 of 150 free ones, over 75 steps, is min_ + 50.
    SetPosition(min_ + int(Int64(std::clamp(at, 0, room)) * span / room));
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (dragOffset_ >= 0) SetMouseCapture(false);
    dragOffset_ = -1;
}
