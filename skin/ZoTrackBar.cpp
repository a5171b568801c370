/*
 * Draws and drives two sliders on one base: a bar with a single thumb and a bar with a low and a
 * high thumb. Geometry is worked out as if the bar were horizontal, and x and y are swapped at the
 * end for a vertical one. Each control supplies its own mapping from value to pixel, used for
 * ticks, highlight and thumbs, and a reverse mapping that turns mouse points into values. Painting
 * and hit testing share the same thumb polygons, so what is drawn is what can be grabbed. Keys and
 * mouse go through the position setters, which store the clamped value, ask for a repaint and then
 * raise the event.
 */
#include "skin/ZoTrackBar.h"

#include <algorithm>
#include <cmath>

#include "skin/ZoUtils.h"

namespace {

// n / d to the nearest integer, halves to the even neighbour; d != 0.
Int64 RoundDiv(Int64 n, Int64 d) {
    // The remainder tests below need a positive divisor, so the sign moves to the numerator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Int64 q = n / d, r = n % d;
    // C++ division cuts towards zero; this turns it into a floor with a remainder from 0 to d - 1.
    // For -7 / 2, q goes from -3 to -4 and r from -1 to 1.
    if (r < 0) {
        --q;
        r += d;
    }
    const Int64 twice = 2 * r;
    // Exactly half rounds up only from an odd quotient: 5 / 2 stays at 2, 7 / 2 goes from 3 to 4.
    if (twice > d || (twice == d && (q & 1))) ++q;
    return q;
}

// Above the maximum gives the maximum, else below the minimum the minimum: an inverted
// range (which the range bar allows) still gives one of its ends.
int ClampTo(Int64 v, int lo, int hi) { return int(v > hi ? hi : v < lo ? lo : v); }

}  // namespace

// ---- Shared --------------------------------------------------------------------------------
TZoTrackBase::TZoTrackBase(TComponent* AOwner) : TZoCustomControl(AOwner) {
    // Keeps mouse moves coming during a drag that leaves the control.
    controlStyle_ << csCaptureMouse;
    SetBounds(Left(), Top(), 150, 45);
    SetTabStop(true);
    performance_ = kspDoubleBuffer;
}

void TZoTrackBase::SetOrientation(TTrackOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    // Only in the designer does the bar turn with its orientation, and only if its shape
    // contradicts the new one: 150 by 45 becomes 45 by 150 when made vertical. At run time the
    // size is left to the program.
    if (Designing()) {
        const bool mismatch = (v == toHorizontal && Height() > Width()) ||
                              (v == toVertical && Width() > Height());
        if (mismatch) SetBounds(Left(), Top(), Height(), Width());
    }
    Invalidate();
}

void TZoTrackBase::SetShowTicks(bool v) {
    if (v == showTicks_) return;
    showTicks_ = v;
    Invalidate();
}

void TZoTrackBase::SetTickMarks(TTickMark v) {
    if (v == tickMarks_) return;
    tickMarks_ = v;
    Invalidate();
}

void TZoTrackBase::SetFrequency(int v) {
    if (v == frequency_) return;
    frequency_ = v;
    Invalidate();
}

// The thumb's size across the bar, from its width along it: a width of 12 gives 26.4, so 26.
int TZoTrackBase::ThumbLength() const { return int(std::nearbyint(GetThumbWidth() * 2.2)); }

int TZoTrackBase::ThumbTop() const {
    const bool ticksAbove = showTicks_ && (tickMarks_ == tmTopLeft || tickMarks_ == tmBoth);
    // The 5 pixels hold the upper ticks, at most 4 long, and one free row before the thumb.
    return GetTopBottomMargin() + (ticksAbove ? 5 : 0);
}

int TZoTrackBase::Length() const { return Horizontal() ? CurrentWidth() : CurrentHeight(); }

// The groove lies inside the thumb's straight part, a quarter width from its ends; the pointed end
// takes another half width. With width 12, length 26 and the point at the bottom, it runs from 3
// to 20 below the thumb's top. With the point at the top it runs from 6 to 23, and with no point
// from 3 to 23.
TRect TZoTrackBase::TrackRect() const {
    const int W = GetThumbWidth(), H = ThumbLength();
    const bool ticksAbove = showTicks_ && (tickMarks_ == tmTopLeft || tickMarks_ == tmBoth);
    const int nearEdge = GetTopBottomMargin() + (tickMarks_ == tmTopLeft ? W / 2 : W / 4) + (ticksAbove ? 5 : 0);
    int farEdge = nearEdge + H - (tickMarks_ == tmBoth ? 2 * (W / 4) : W / 2 + W / 4);
    int n = nearEdge;
    if (tickMarks_ == tmBoth && ShrinkBothTrack()) {
        ++n;
        --farEdge;
    }
    const int start = GetSideMargin(), end = Length() - GetSideMargin();
    return Horizontal() ? TRect{start, n, end, farEdge} : TRect{n, start, farEdge, end};
}

// The first two arguments are not used; the extent comes from TrackRect. Of the highlight only the
// range along the bar counts, its thickness being replaced by the groove's, so callers pass any
// non-empty thickness.
void TZoTrackBase::DrawTrack(int, int, TRect highlight) {
    TCanvas* c = Canvas();
    const TRect tr = TrackRect();
    FillRect(c, tr, Enabled() ? clBtnHighlight : clBtnFace);
    if (Enabled() && !IsRectEmpty(highlight)) {
        TRect h = highlight;
        if (Horizontal()) {
            h.Top = tr.Top;
            h.Bottom = tr.Bottom;
        } else {
            h.Left = tr.Left;
            h.Right = tr.Right;
        }
        FillRect(c, h, clHighlight);
    }
    // The edges come after the fills so that they stay visible over the highlight.
    DrawEdge(c, tr, clBtnShadow, clBtnHighlight);
    DrawEdge(c, RectOffset(tr, -1), cl3DDkShadow, cl3DLight);
}

void TZoTrackBase::DrawTicks() {
    if (!showTicks_) return;
    const bool top = tickMarks_ == tmTopLeft || tickMarks_ == tmBoth;
    const bool bottom = tickMarks_ == tmBottomRight || tickMarks_ == tmBoth;
    auto tick = [&](Int64 v) {
        const int x = PositionCoordinate(int(v));
        if (top) DrawTick(v, x, true);
        if (bottom) DrawTick(v, x, false);
    };
    // Used as a divisor below, so it must not be zero.
    const Int64 f = Eff();
    const Int64 lo = min_, hi = max_;
    // An inverted range, which the range bar accepts, gets no ticks.
    if (hi < lo) return;
    tick(lo);
    // The multiples of f inside the range; when they lie closer than a pixel apart every
    // pixel between the first and the last carries a tick, so the pixels are walked instead.
    Int64 first = lo % f == 0 ? lo : lo - (lo % f) + (lo > 0 ? f : 0);
    Int64 last = hi - (hi % f) - (hi % f < 0 ? f : 0);
    // Fails when no multiple lies inside: 6 to 9 with f = 5 gives first 10 and last 5, leaving
    // just the two ends.
    if (first <= last) {
        const Int64 pixels = std::max<Int64>(1, Length() - 2 * GetSideMargin());
        if ((last - first) / f > pixels) {
            const int a = PositionCoordinate(int(first)), b = PositionCoordinate(int(last));
            // DrawTick uses the value only to recognise an end. Here last is at least two steps
            // past first, so first + 1 lies strictly between minimum and maximum and each pixel
            // gets the short tick.
            for (int x = a; x <= b; ++x) {
                if (top) DrawTick(first + 1, x, true);
                if (bottom) DrawTick(first + 1, x, false);
            }
        } else {
            // The 64-bit counter can step past the largest int without wrapping, so the loop ends.
            for (Int64 v = first; v <= last; v += f) tick(v);
        }
    }
    tick(hi);
}

void TZoTrackBase::DrawTick(Int64 v, int x, bool topLeft) {
    const int T0 = GetTopBottomMargin();
    // The two ends of the range get ticks of 4 pixels, the rest 3.
    const int n = (v == min_ || v == max_) ? 4 : 3;
    int a, b;
    if (topLeft) {
        // Upper ticks share their lower edge at T0 + 4 and grow upwards; the lower ones share
        // their upper edge and grow downwards.
        a = T0 + 3 - n + 1;
        b = T0 + 4;
    } else {
        a = T0 + ThumbLength() + TickGap();
        b = a + n;
    }
    if (Horizontal()) FillRect(Canvas(), x, a, x + 1, b, clBlack);
    else FillRect(Canvas(), a, x, b, x + 1, clBlack);
}

// Takes a copy, so the caller keeps the horizontal form. Swapping the axes mirrors the shape and
// reverses its winding, which is why DrawThumbShape judges light and shade on the unswapped
// points.
std::vector<TPoint> TZoTrackBase::Orient(std::vector<TPoint> pts) const {
    if (!Horizontal())
        for (TPoint& p : pts) std::swap(p.X, p.Y);
    return pts;
}

void TZoTrackBase::DrawThumbShape(const std::vector<TPoint>& horz, bool held) {
    TCanvas* c = Canvas();
    const std::vector<TPoint> pts = Orient(horz);
    if (tickMarks_ == tmBoth) {
        // Points 0 and 2 must be the top left and bottom right corners; they still are after the
        // axes are swapped.
        TRect r{pts[0].X, pts[0].Y, pts[2].X, pts[2].Y};
        if (held) FillHalftoneRect(c, r, clBtnFace, clBtnHighlight);
        else FillRect(c, r, clBtnFace);
        DrawEdge(c, r, clBtnHighlight, clBlack);
        DrawEdge(c, RectOffset(r, -1), clBtnFace, clBtnShadow);
        return;
    }
    if (held) FillHalftonePolygon(c, pts, clBtnHighlight, clBtnFace);
    else FillPolygon(c, pts, clBtnFace);
    // Outward normals decide the colours, judged in the horizontal form: sides facing left
    // (or straight up) are lit, the others shaded, the shadow doubled one pixel inside.
    const std::size_t n = horz.size();
    Int64 area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TPoint& p = horz[i];
        const TPoint& q = horz[(i + 1) % n];
        area += Int64(p.X) * q.Y - Int64(q.X) * p.Y;
    }
    // The sign of the doubled area tells which way round the points are listed, so the normals
    // below point outwards for either order.
    const int turn = area > 0 ? 1 : -1;
    auto lit = [&](std::size_t i) {
        const TPoint& p = horz[i];
        const TPoint& q = horz[(i + 1) % n];
        // With y downwards, a positive area means clockwise on screen: outward is (dy, -dx).
        const int nx = turn * (q.Y - p.Y), ny = -turn * (q.X - p.X);
        // For a clockwise box, the top side running right gives (0, -) and is lit, the right side
        // running down gives (+, 0) and is shaded.
        return nx < 0 || (nx == 0 && ny < 0);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (lit(i)) continue;
        const TPoint& p = horz[i];
        const TPoint& q = horz[(i + 1) % n];
        const int nx = turn * (q.Y - p.Y), ny = -turn * (q.X - p.X);
        // One pixel against each part of the outward normal, that is, into the shape: a right side
        // moves left by 1.
        const int dx = nx > 0 ? -1 : nx < 0 ? 1 : 0, dy = ny > 0 ? -1 : ny < 0 ? 1 : 0;
        std::vector<TPoint> seg = Orient({{p.X + dx, p.Y + dy}, {q.X + dx, q.Y + dy}});
        MoveTo(c, seg[0].X, seg[0].Y);
        LineTo(c, seg[1].X, seg[1].Y, clBtnShadow);
    }
    // The outline goes on after the inner shadow, so it wins wherever the two lines touch.
    for (std::size_t i = 0; i < n; ++i) {
        MoveTo(c, pts[i].X, pts[i].Y);
        LineTo(c, pts[(i + 1) % n].X, pts[(i + 1) % n].Y, lit(i) ? clBtnHighlight : cl3DDkShadow);
    }
}

void TZoTrackBase::DoLoaded() {
    TZoCustomControl::DoLoaded();
    Invalidate();
}

void TZoTrackBase::HasFocus() {
    TZoCustomControl::HasFocus();
    // The focus rectangle is part of the painted picture, so gaining or losing focus needs a
    // repaint.
    Invalidate();
}

void TZoTrackBase::KillFocus() {
    TZoCustomControl::KillFocus();
    Invalidate();
}

void TZoTrackBase::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TZoCustomControl::Dispatch(Message);
        // Set after the inherited handling, which could otherwise overwrite it. It makes the arrow
        // keys reach KeyDown instead of moving the focus in a dialog.
        Message.Result = DLGC_WANTARROWS;
        return;
    case CM_ENABLEDCHANGED:
        TZoCustomControl::Dispatch(Message);
        // The groove's fill and highlight depend on the enabled state.
        Invalidate();
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}

// ---- Track bar -----------------------------------------------------------------------------
TZoCustomTrackBar::TZoCustomTrackBar(TComponent* AOwner) : TZoTrackBase(AOwner) {}

void TZoCustomTrackBar::Change() {
    if (OnChange) OnChange(this);
}

void TZoCustomTrackBar::SetPosition(int v) {
    if (v == position_) return;
    position_ = ClampTo(v, min_, max_);
    Invalidate();
    // Last, so that a handler reading the position sees the new, clamped value.
    Change();
}

void TZoCustomTrackBar::SetMax(int v) {
    // A maximum not above the minimum is ignored, as SetMin ignores a minimum not below the
    // maximum. The order of calls therefore matters: to go from 0..100 to 200..300, set the
    // maximum first, since a minimum of 200 would be refused.
    if (v == max_ || v <= min_) return;
    max_ = v;
    // The new limit is already stored, as SetPosition clamps against it; the event is raised if
    // the position had to move.
    if (max_ < position_) SetPosition(max_);
    Invalidate();
}

void TZoCustomTrackBar::SetMin(int v) {
    if (v == min_ || v >= max_) return;
    min_ = v;
    if (position_ < min_) SetPosition(min_);
    Invalidate();
}

void TZoCustomTrackBar::SetThumbHalfWidth(Word v) {
    if (v == thumbHalfWidth_) return;
    thumbHalfWidth_ = v;
    Invalidate();
}

void TZoCustomTrackBar::SetThumbVisible(bool v) {
    if (v == thumbVisible_) return;
    thumbVisible_ = v;
    Invalidate();
}

void TZoCustomTrackBar::SetIntervalHighlightType(TIntervalHighlightType v) {
    if (v == highlight_) return;
    highlight_ = v;
    Invalidate();
}

// The pixel of the thumb's centre. The run is what the centre can travel: with length 150, side
// margin 8 and thumb width 10 it is 124, so in a range of 0 to 100 the minimum lies at 13, 50 at
// 75 and the maximum at 137. An empty range gives 0 rather than a division by zero.
Word TZoCustomTrackBar::PositionCoordinate(int v) const {
    if (max_ == min_) return 0;
    const int S = GetSideMargin(), W = GetThumbWidth();
    const Int64 run = Int64(Length()) - 2 * S - W;
    return Word(S + W / 2 + RoundDiv(run * (Int64(v) - min_), Int64(max_) - min_));
}

// The reverse of PositionCoordinate, then snapped to a multiple of the frequency. With the figures
// used there, pixel 76 gives 51, and a frequency of 5 makes that 50.
int TZoCustomTrackBar::CoordinatePosition(int c) const {
    const int S = GetSideMargin(), W = GetThumbWidth();
    const Int64 run = Int64(Length()) - 2 * S - W;
    // No run left: every point means the minimum.
    if (run <= 0) return min_;
    Int64 v = RoundDiv((Int64(c) - S - W / 2) * (Int64(max_) - min_), run) + min_;
    const Int64 f = Eff();
    const Int64 r = v % f;
    // Past half a step goes up, otherwise down. With f = 5, 53 has remainder 3, above 2, so it
    // becomes 58 and then 55.
    if (r > f / 2) v += f;
    v -= r;
    return ClampTo(v, min_, max_);
}

// The outline in horizontal form, centred on the position's pixel. The plain box ends one past its
// last pixel, because it is used as a rectangle; the pointed shapes name their last pixels. With
// centre 75 and width 10, the box spans 70 to 80 and the pointed shapes 70 to 79, with the tip at
// 75.
std::vector<TPoint> TZoCustomTrackBar::ThumbPolygon() const {
    const int W = GetThumbWidth(), H = ThumbLength(), M = ThumbTop();
    const int a = PositionCoordinate(position_), c = W / 2, L0 = a - c, E = L0 + W - 1;
    switch (tickMarks_) {
    case tmBoth: return {{L0, M}, {L0 + W, M}, {L0 + W, M + H}, {L0, M + H}};
    case tmBottomRight: return {{L0, M}, {E, M}, {E, M + H - c - 1}, {a, M + H - 1}, {L0, M + H - c - 1}};
    case tmTopLeft: return {{a, M}, {E, M + c}, {E, M + H - 1}, {L0, M + H - 1}, {L0, M + c}};
    }
    return {};
}

bool TZoCustomTrackBar::PtInThumb(int X, int Y) const {
    const std::vector<TPoint> pts = Orient(ThumbPolygon());
    if (tickMarks_ == tmBoth) return PtInRect(TRect{pts[0].X, pts[0].Y, pts[2].X, pts[2].Y}, {X, Y});
    return PointInPolygon({X, Y}, pts);
}

void TZoCustomTrackBar::PaintBuffer() {
    TZoCustomControl::PaintBuffer();
    const int S = GetSideMargin(), len = Length();
    const int a = PositionCoordinate(position_);
    TRect hl{0, 0, 0, 0};
    if (highlight_ != htNone) {
        // The low interval runs from the start of the groove to the thumb, the other kind from the
        // thumb to its end. The thickness of 1 only keeps the rectangle from being empty.
        const int from = highlight_ == htLowInterval ? S : a;
        const int to = highlight_ == htLowInterval ? a : len - S;
        hl = Horizontal() ? TRect{from, 0, to, 1} : TRect{0, from, 1, to};
    }
    DrawTrack(S, len - S, hl);
    DrawTicks();
    // After the groove and ticks, so the thumb covers them.
    DrawThumb(a);
    if (IsFocused()) DrawFocusRect(Canvas(), TRect{0, 0, CurrentWidth(), CurrentHeight()}, clBlack);
}

void TZoCustomTrackBar::DrawThumb(int) {
    if (thumbVisible_) DrawThumbShape(ThumbPolygon(), held_);
}

void TZoCustomTrackBar::KeyDown(Word& Key, TShiftState Shift) {
    TZoTrackBase::KeyDown(Key, Shift);
    // Widened so that adding or subtracting a step cannot overflow before the clamp. Clamping here
    // also means that a step at the end of the range equals the present position, so SetPosition
    // returns at once and raises no event.
    const Int64 p = position_;
    switch (Key) {
    case VK_PRIOR: SetPosition(ClampTo(p - pageSize_, min_, max_)); break;
    case VK_NEXT: SetPosition(ClampTo(p + pageSize_, min_, max_)); break;
    case VK_END: SetPosition(max_); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_LEFT:
    case VK_UP: SetPosition(ClampTo(p - lineSize_, min_, max_)); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(ClampTo(p + lineSize_, min_, max_)); break;
    default: break;
    }
}

void TZoCustomTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoTrackBase::MouseDown(Button, Shift, X, Y);
    // Any button takes the focus; only the left one goes on to move the thumb.
    if (CanFocus()) SetFocus();
    if (Button != mbLeft) return;
    if (PtInThumb(X, Y)) {
        held_ = true;
        Invalidate();
        return;
    }
    // A click beside the thumb moves it one page towards the pointer, not all the way: from 20
    // with a page of 10, a click at 50 gives 30. The thumb is not held, so no drag follows.
    const int under = CoordinatePosition(Along(X, Y));
    if (under > position_) SetPosition(ClampTo(Int64(position_) + pageSize_, min_, max_));
    else if (under < position_) SetPosition(ClampTo(Int64(position_) - pageSize_, min_, max_));
}

void TZoCustomTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
    TZoTrackBase::MouseMove(Shift, X, Y);
    const int p = std::clamp(Along(X, Y), 0, Length());
    // No grab offset is kept: the first move brings the thumb's centre to the pointer, within the
    // snapping.
    if (held_) SetPosition(CoordinatePosition(p));
    // Tested with the raw point, not the clamped one, so a pointer outside the bar does not count
    // as over the thumb.
    const bool hot = PtInThumb(X, Y);
    if (hot != hover_) {
        hover_ = hot;
        Invalidate();
    }
}

void TZoCustomTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoTrackBase::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    held_ = false;
    Invalidate();
}

void TZoCustomTrackBar::MouseLeave() {
    TZoTrackBase::MouseLeave();
    if (hover_) {
        hover_ = false;
        Invalidate();
    }
}

// ---- Range bar -----------------------------------------------------------------------------
TZoCustomRangeBar::TZoCustomRangeBar(TComponent* AOwner) : TZoTrackBase(AOwner) {}

void TZoCustomRangeBar::LowChange() {
    if (OnLowChange) OnLowChange(this);
}

void TZoCustomRangeBar::HighChange() {
    if (OnHighChange) OnHighChange(this);
}

// The low position never stays above the high one: it pushes the other along. With 20 and 50,
// setting the low to 80 moves the high to 80 as well, and OnHighChange is raised before
// OnLowChange. The nested call finds the two equal and goes no further.
void TZoCustomRangeBar::SetLowPosition(int v) {
    if (v == low_) return;
    low_ = ClampTo(v, min_, max_);
    if (high_ < low_) SetHighPosition(low_);
    Invalidate();
    LowChange();
}

void TZoCustomRangeBar::SetHighPosition(int v) {
    if (v == high_) return;
    high_ = ClampTo(v, min_, max_);
    // The mirror case: a high position set below the low one pulls the low down to it, and
    // OnLowChange comes first.
    if (high_ < low_) SetLowPosition(high_);
    Invalidate();
    HighChange();
}

void TZoCustomRangeBar::SetMax(int v) {
    if (v == max_) return;
    max_ = v;
    // Pulls the low position down too if need be: with 60 and 80, a maximum of 50 leaves both at
    // 50.
    if (max_ < high_) SetHighPosition(max_);
    Invalidate();
}

void TZoCustomRangeBar::SetMin(int v) {
    if (v == min_) return;
    min_ = v;
    if (low_ < min_) SetLowPosition(min_);
    Invalidate();
}

void TZoCustomRangeBar::SetThumbWidth(Word v) {
    if (v == thumbWidth_) return;
    thumbWidth_ = v;
    Invalidate();
}

void TZoCustomRangeBar::SetLowThumbVisible(bool v) {
    if (v == lowVisible_) return;
    lowVisible_ = v;
    Invalidate();
}

void TZoCustomRangeBar::SetHighThumbVisible(bool v) {
    if (v == highVisible_) return;
    highVisible_ = v;
    Invalidate();
}

void TZoCustomRangeBar::SetHighlightInterval(bool v) {
    if (v == highlightInterval_) return;
    highlightInterval_ = v;
    Invalidate();
}

// The pixel where the two thumbs meet: the low one ends on it, the high one begins on it, so both
// widths are taken off the run. With length 150, side margin 8 and width 10 the run is 115: the
// minimum lies at 17, its thumb covering 8 to 17, and the maximum at 132, its thumb covering 132
// to 141.
Word TZoCustomRangeBar::PositionCoordinate(int v) const {
    if (max_ == min_) return 0;
    const int S = GetSideMargin(), W = GetThumbWidth();
    const Int64 run = Int64(Length()) - 2 * S - 2 * W + 1;
    return Word(S + W - 1 + RoundDiv(run * (Int64(v) - min_), Int64(max_) - min_));
}

int TZoCustomRangeBar::CoordinatePosition(int c) const {
    const int S = GetSideMargin(), W = GetThumbWidth();
    const TRect cr = GetClientRect();
    const Int64 run = Int64(Horizontal() ? cr.Width() : cr.Height()) - 2 * S - 2 * W + 1;
    // Avoids a division by zero; every point then means the minimum.
    if (run == 0) return min_;
    // Not snapped to the frequency, unlike the track bar.
    const Int64 v = RoundDiv((Int64(max_) - min_) * (Int64(c) - S - W - 1), run) + min_;
    return ClampTo(v, min_, max_);
}

// The straight side stands on the position's pixel and the body extends to the right. In the
// pointed forms the tip lies on that side and the slant drops as many pixels as it runs across, W
// - 1.
std::vector<TPoint> TZoCustomRangeBar::HighThumbPolygon() const {
    const int W = GetThumbWidth(), H = ThumbLength(), M = ThumbTop();
    const int a = PositionCoordinate(high_), E = a + W - 1;
    switch (tickMarks_) {
    case tmBoth: return {{a, M}, {a + W, M}, {a + W, M + H}, {a, M + H}};
    case tmBottomRight: return {{a, M}, {E, M}, {E, M + H - W}, {a, M + H - 1}};
    case tmTopLeft: return {{a, M}, {E, M + W - 1}, {E, M + H - 1}, {a, M + H - 1}};
    }
    return {};
}

std::vector<TPoint> TZoCustomRangeBar::LowThumbPolygon() const {
    const int W = GetThumbWidth(), H = ThumbLength(), M = ThumbTop();
    // Mirror image of the high thumb: the body extends to the left and includes the position's own
    // pixel, hence the + 1. The plain box uses a + 1 as its right edge because that edge is
    // exclusive.
    const int a = PositionCoordinate(low_), B = a - W + 1;
    switch (tickMarks_) {
    case tmBoth: return {{B, M}, {a + 1, M}, {a + 1, M + H}, {B, M + H}};
    case tmBottomRight: return {{B, M}, {a, M}, {a, M + H - 1}, {B, M + H - W}};
    case tmTopLeft: return {{a, M}, {a, M + H - 1}, {B, M + H - 1}, {B, M + W - 1}};
    }
    return {};
}

bool TZoCustomRangeBar::PtInLowThumb(int X, int Y) const {
    const std::vector<TPoint> pts = Orient(LowThumbPolygon());
    if (tickMarks_ == tmBoth) return PtInRect(TRect{pts[0].X, pts[0].Y, pts[2].X, pts[2].Y}, {X, Y});
    return PointInPolygon({X, Y}, pts);
}

bool TZoCustomRangeBar::PtInHighThumb(int X, int Y) const {
    const std::vector<TPoint> pts = Orient(HighThumbPolygon());
    if (tickMarks_ == tmBoth) return PtInRect(TRect{pts[0].X, pts[0].Y, pts[2].X, pts[2].Y}, {X, Y});
    return PointInPolygon({X, Y}, pts);
}

void TZoCustomRangeBar::PaintBuffer() {
    TZoCustomControl::PaintBuffer();
    const int S = GetSideMargin(), len = Length();
    const int lo = PositionCoordinate(low_), hi = PositionCoordinate(high_);
    TRect hl{0, 0, 0, 0};
    // With both positions on one pixel this is empty, and DrawTrack skips the highlight.
    if (highlightInterval_) hl = Horizontal() ? TRect{lo, 0, hi, 1} : TRect{0, lo, 1, hi};
    DrawTrack(S, len - S, hl);
    if (IsFocused()) DrawFocusRect(Canvas(), TRect{0, 0, CurrentWidth(), CurrentHeight()}, clBlack);
    DrawTicks();
    DrawLowThumb(lo);
    // Drawn after the low thumb, so it covers the pixel column the two share when the positions
    // are equal.
    DrawHighThumb(hi);
}

void TZoCustomRangeBar::DrawLowThumb(int) {
    if (lowVisible_) DrawThumbShape(LowThumbPolygon(), lowHeld_);
}

void TZoCustomRangeBar::DrawHighThumb(int) {
    if (highVisible_) DrawThumbShape(HighThumbPolygon(), highHeld_);
}

void TZoCustomRangeBar::KeyDown(Word& Key, TShiftState Shift) {
    TZoTrackBase::KeyDown(Key, Shift);
    // Shift or Ctrl steers the high thumb, a plain key the low one.
    const bool high = Shift.Contains(ssShift) || Shift.Contains(ssCtrl);
    const Int64 p = high ? high_ : low_;
    Int64 v;
    switch (Key) {
    case VK_PRIOR: v = p - pageSize_; break;
    case VK_NEXT: v = p + pageSize_; break;
    case VK_END: v = max_; break;
    case VK_HOME: v = min_; break;
    case VK_LEFT:
    case VK_UP: v = p - lineSize_; break;
    case VK_RIGHT:
    case VK_DOWN: v = p + lineSize_; break;
    // Other keys leave here, before v, which has no value yet, could be used.
    default: return;
    }
    // The setters keep the order of the two: Home with Shift takes the high position to the
    // minimum and the low one with it.
    if (high) SetHighPosition(ClampTo(v, min_, max_));
    else SetLowPosition(ClampTo(v, min_, max_));
}

void TZoCustomRangeBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoTrackBase::MouseDown(Button, Shift, X, Y);
    if (CanFocus()) SetFocus();
    if (Button != mbLeft) return;
    // The low thumb is tested first, so it wins where the two overlap.
    if (PtInLowThumb(X, Y)) lowHeld_ = true;
    else if (PtInHighThumb(X, Y)) highHeld_ = true;
    else {
        const int v = CoordinatePosition(Along(X, Y));
        // A click beside both thumbs brings them together there, with neither held. From 20 and
        // 60, a click at 40 moves each in turn; a click at 80 already pushes the high one along,
        // and the second call finds nothing to do.
        SetLowPosition(v);
        SetHighPosition(v);
    }
    Invalidate();
}

void TZoCustomRangeBar::MouseMove(TShiftState Shift, int X, int Y) {
    TZoTrackBase::MouseMove(Shift, X, Y);
    const TRect cr = GetClientRect();
    const int p = std::clamp(Along(X, Y), 0, Horizontal() ? cr.Width() : cr.Height());
    const int W = GetThumbWidth();
    // A thumb's coordinate is its inner edge, not its centre, so half a width is added for the low
    // one and taken off for the high one. That keeps the pointer near the middle of the thumb
    // being dragged.
    if (lowHeld_) SetLowPosition(CoordinatePosition(p + W / 2));
    if (highHeld_) SetHighPosition(CoordinatePosition(p - W / 2));
    const bool lo = PtInLowThumb(X, Y), hi = PtInHighThumb(X, Y);
    // Repaints only when the pointer enters or leaves a thumb, not on every move.
    if (lo != lowHover_ || hi != highHover_) {
        lowHover_ = lo;
        highHover_ = hi;
        Invalidate();
    }
}

void TZoCustomRangeBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoTrackBase::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Both are cleared, whichever was held, so a left release ends any drag.
    lowHeld_ = highHeld_ = false;
    Invalidate();
}

void TZoCustomRangeBar::MouseLeave() {
    TZoTrackBase::MouseLeave();
    if (lowHover_ || highHover_) {
        lowHover_ = highHover_ = false;
        Invalidate();
    }
}
