/*
 * Turns a range, a page and a position into a slider on a track, and presses, drags and timer
 * ticks back into positions. Painting and hit testing share the same rectangles, worked out from
 * bounds, border and position on each call. The mouse handlers record which part is pressed and
 * which is hovered; a part counts as pressed only while both hold, and the repeat timer acts on
 * that. Arrow and page steps run through ImitateKeyDown and Step, which offer the position to
 * OnScroll before SetPosition clamps it, repaints and fires OnChange.
 */
#include "skin/ZoScrollBar.h"

#include <algorithm>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SystemInfo.h"

namespace {

int Thumb() { return GetSystemMetrics(SM_CYVTHUMB); }

// n / d to the nearest integer, halves to the even neighbour; d > 0.
Int64 RoundDiv(Int64 n, Int64 d) {
    Int64 q = n / d, r = n % d;
    // Division truncates toward zero, so a negative remainder is first moved into 0..d-1. For -7 /
    // 2, q = -3 and r = -1 become -4 and 1, and the tie keeps the even -4; 7 / 2 gives 3 and 1,
    // and the odd 3 goes up to 4.
    if (r < 0) {
        --q;
        r += d;
    }
    const Int64 twice = 2 * r;
    if (twice > d || (twice == d && (q & 1))) ++q;
    return q;
}

Int64 Clamp64(Int64 v, Int64 lo, Int64 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

TZoCustomScrollBar::TZoCustomScrollBar(TComponent* AOwner) : TZoGraphicControl(AOwner) {
    // Capture keeps moves and the release coming when the pointer leaves the bar during a drag.
    controlStyle_ << csCaptureMouse;
    SetBounds(Left(), Top(), 121, Thumb());
    performance_ = kspDoubleBuffer;
}

TZoCustomScrollBar::~TZoCustomScrollBar() {
    // The timer is created without an owner and its callback holds this, so the bar must delete
    // it.
    delete timer_;
    timer_ = nullptr;
}

void TZoCustomScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TZoCustomScrollBar::Scroll(TZoScrollCode code, int& pos) {
    if (OnScroll) OnScroll(this, code, pos);
}

void TZoCustomScrollBar::SetPosition(int v) {
    if (v == position_) return;
    position_ = v > max_ ? max_ : v < min_ ? min_ : v;
    Invalidate();
    Change();
}

// A Max below Min is raised to Min. The position is pulled in before the page, so OnChange can run
// while pageSize_ still has its old value. With Min 0 and a page of 20, SetMax(9) leaves a range
// of 10 and cuts the page to 10.
void TZoCustomScrollBar::SetMax(int v) {
    if (v == max_) return;
    max_ = std::max(v, min_);
    if (max_ < position_) SetPosition(max_);
    const Int64 range = Int64(max_) - min_ + 1;
    if (range < pageSize_) pageSize_ = int(range);
    Invalidate();
}

void TZoCustomScrollBar::SetMin(int v) {
    if (v == min_) return;
    min_ = std::min(v, max_);
    if (position_ < min_) SetPosition(min_);
    const Int64 range = Int64(max_) - min_ + 1;
    if (range < pageSize_) pageSize_ = int(range);
    Invalidate();
}

// Zero means no page: the slider then has a fixed size and page steps use LargeChange. Negative
// values are ignored, and large ones are cut to the number of positions, 101 for 0..100.
void TZoCustomScrollBar::SetPageSize(int v) {
    if (v == pageSize_ || v < 0) return;
    pageSize_ = int(std::min<Int64>(v, Int64(max_) - min_ + 1));
    Invalidate();
}

void TZoCustomScrollBar::SetKind(TScrollBarKind v) {
    if (v == kind_) return;
    kind_ = v;
    if (ComponentState() & csDesigning) {
        const bool mismatch = (v == sbHorizontal && Height() > Width()) ||
                              (v == sbVertical && Height() < Width());
        if (mismatch) SetBounds(Left(), Top(), Height(), Width());
    }
    Invalidate();
}

void TZoCustomScrollBar::SetBorderWidth(int v) {
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Invalidate();
}

void TZoCustomScrollBar::SetShowButtons(bool v) {
    if (v == showButtons_) return;
    showButtons_ = v;
    Invalidate();
}

void TZoCustomScrollBar::UpdateSytemSize() {
    const int across = Thumb() + 2 * borderWidth_;
    if (kind_ == sbHorizontal) SetHeight(across);
    else SetWidth(across);
}

void TZoCustomScrollBar::SetAutoSrcollUp(bool v) {
    if (v == autoUp_) return;
    autoUp_ = v;
    if (v) {
        // Switching the other direction off stops the shared timer, so PartPress must come
        // afterwards to start it again. A call with false never calls back, so the two setters
        // cannot loop.
        SetAutoSrcollDown(false);
        PartPress(false);
    } else if (timer_) {
        timer_->SetEnabled(false);
    }
}

void TZoCustomScrollBar::SetAutoSrcollDown(bool v) {
    if (v == autoDown_) return;
    autoDown_ = v;
    if (v) {
        SetAutoSrcollUp(false);
        PartPress(false);
    } else if (timer_) {
        timer_->SetEnabled(false);
    }
}

// ---- Geometry ------------------------------------------------------------------------------
int TZoCustomScrollBar::GetBtnSize() const {
    const int L = (kind_ == sbHorizontal ? Width() : Height()) - 2 * borderWidth_;
    const int T = Thumb();
    // A bar too short for two full buttons is split between them: an inner length of 20 with a
    // thumb of 17 gives 10 each and leaves no track.
    return L < 2 * T ? L / 2 : T;
}

TRect TZoCustomScrollBar::GetLeftTopBtnRect() const {
    const int bw = borderWidth_, b = GetBtnSize();
    return kind_ == sbHorizontal ? TRect{bw, bw, bw + b, Height() - bw}
                                 : TRect{bw, bw, Width() - bw, bw + b};
}

TRect TZoCustomScrollBar::GetRightBottomBtnRect() const {
    const int bw = borderWidth_, b = GetBtnSize();
    return kind_ == sbHorizontal ? TRect{Width() - bw - b, bw, Width() - bw, Height() - bw}
                                 : TRect{bw, Height() - bw - b, Width() - bw, Height() - bw};
}

// The track is what border and buttons leave. A bar 121 wide with a border of 1 and buttons of 17
// has its track from 18 to 103, 85 pixels long; the examples below use this bar.
TRect TZoCustomScrollBar::GetBackgroundRect() const {
    TRect r{0, 0, Width(), Height()};
    InflateRect(r, -borderWidth_, -borderWidth_);
    if (showButtons_) {
        const int b = GetBtnSize();
        if (kind_ == sbHorizontal) {
            r.Left += b;
            r.Right -= b;
        } else {
            r.Top += b;
            r.Bottom -= b;
        }
    }
    return r;
}

int TZoCustomScrollBar::TrackStart() const {
    const TRect r = GetBackgroundRect();
    return kind_ == sbHorizontal ? r.Left : r.Top;
}

int TZoCustomScrollBar::TrackLength() const {
    const TRect r = GetBackgroundRect();
    return kind_ == sbHorizontal ? r.Width() : r.Height();
}

// The slider takes the share of the track that the page has of the range: for 0..100 and a page of
// 20, 85 * 20 / 101 rounds to 17. Small pages stop at a least size, (17 / 3) * 2 = 10 for a thumb
// of 17. The range is at least 1 because Min never exceeds Max.
int TZoCustomScrollBar::CalculateSliderSize() const {
    const Int64 range = Int64(max_) - min_ + 1;
    Int64 size = RoundDiv(Int64(TrackLength()) * pageSize_, range);
    const int least = (Thumb() / 3) * 2;
    if (size < least) size = least;
    return int(size);
}

// Returns 0 when the slider would fill the track or more; its rectangle is then empty, so it is
// neither drawn nor dragged.
int TZoCustomScrollBar::GetSliderSize() const {
    const int size = pageSize_ > 0 ? CalculateSliderSize() : Thumb();
    return TrackLength() <= size ? 0 : size;
}

// Maps a position to the slider's leading edge. F is the free travel and R the number of steps
// spread over it. With 0..100 and a page of 20 the end is reached at 81, not 100: position 40
// gives 40 * 68 / 81, rounded to 34, so the edge is at 52. Higher positions up to Max show the
// slider at the end.
Word TZoCustomScrollBar::PositionCoordinate(int position) const {
    const Int64 S = GetSliderSize();
    const Int64 F = TrackLength() - S;
    const Int64 spread = Int64(max_) - min_ - pageSize_;
    const Int64 R = spread + (pageSize_ != 0 ? 1 : 0);
    const Int64 start = TrackStart();
    Int64 c;
    // There is no room to move when the page equals the range, or when Min equals Max without a
    // page; this branch also keeps a zero R out of the division.
    if (spread + 1 <= 0 || R <= 0) c = start;
    else if (position > Int64(max_) - pageSize_ + 1) c = start + F;
    else c = start + RoundDiv((Int64(position) - min_) * F, R);
    return Word(c);
}

// Inverse of PositionCoordinate with the same F and R, so the two must change together. Edge 52
// gives 34 * 81 / 68 = 40.5, and rounding halves to even returns 40, where it came from. The
// result stops at Max - PageSize + 1, here 81, so a drag ends there while the End step goes on to
// Max.
int TZoCustomScrollBar::CoordinatePosition(Word coordinate) const {
    const Int64 S = GetSliderSize();
    const Int64 F = TrackLength() - S;
    const Int64 R = Int64(max_) - min_ - pageSize_ + (pageSize_ != 0 ? 1 : 0);
    Int64 p = 0;
    if (F != 0 && R > 0) p = RoundDiv((Int64(coordinate) - TrackStart()) * R, F) + min_;
    if (p < min_) p = min_;
    if (p > Int64(max_) - pageSize_ + 1) p = Int64(max_) - pageSize_ + 1;
    // Max - PageSize + 1 lies above Max only with no page; a position never does.
    return int(std::min<Int64>(p, max_));
}

TRect TZoCustomScrollBar::GetSliderRect() const {
    TRect r = GetBackgroundRect();
    const int lead = PositionCoordinate(position_);
    const int size = GetSliderSize();
    if (kind_ == sbHorizontal) {
        r.Left = lead;
        r.Right = lead + size;
    } else {
        r.Top = lead;
        r.Bottom = lead + size;
    }
    return r;
}

TRect TZoCustomScrollBar::GetLeftTopTrackRect() const {
    TRect r = GetBackgroundRect();
    const int lead = PositionCoordinate(position_);
    if (kind_ == sbHorizontal) r.Right = lead;
    else r.Bottom = lead;
    return r;
}

TRect TZoCustomScrollBar::GetRightBottomTrackRect() const {
    TRect r = GetBackgroundRect();
    const int trail = PositionCoordinate(position_) + GetSliderSize();
    if (kind_ == sbHorizontal) r.Left = trail;
    else r.Top = trail;
    return r;
}

// A disabled bar has no slider except in the designer. Starting a drag and drawing a pressed track
// part depend on this test too.
bool TZoCustomScrollBar::IsSliderVizible() const {
    const TRect r = GetSliderRect();
    return (Enabled() || (ComponentState() & csDesigning)) && r.Width() > 0 && r.Height() > 0;
}

// ---- Painting ---------------------------------------------------------------------------------
void TZoCustomScrollBar::PaintBuffer() {
    TZoGraphicControl::PaintBuffer();
    DrawBorder();
    DrawBackground();
    if (showButtons_) {
        DrawLeftTopBtn();
        DrawRightBottomBtn();
    }
    if (IsSliderVizible()) {
        DrawSlider();
        if (GetLeftTopTrackPressed()) DrawLeftTopTrack();
        if (GetRightBottomTrackPressed()) DrawRightBottomTrack();
    }
}

void TZoCustomScrollBar::DrawBorder() {
    if (borderWidth_ > 0) ::DrawEdge(Canvas(), TRect{0, 0, Width(), Height()}, clBtnShadow, clBtnHighlight);
}

void TZoCustomScrollBar::DrawBackground() {
    FillHalftoneRect(Canvas(), GetBackgroundRect(), clScrollBar, clBtnHighlight);
}

namespace {
unsigned ArrowState(bool pressed, bool enabled, bool designing) {
    unsigned s = 0;
    if (pressed) s |= DFCS_PUSHED | DFCS_FLAT;
    if (!enabled && !designing) s |= DFCS_INACTIVE;
    return s;
}
}  // namespace

void TZoCustomScrollBar::DrawLeftTopBtn() {
    TRect r = GetLeftTopBtnRect();
    const unsigned kind = kind_ == sbHorizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP;
    DrawFrameControl(Canvas()->Handle(), &r, DFC_SCROLL,
                     kind | ArrowState(GetLeftTopBtnPressed(), Enabled(), ComponentState() & csDesigning));
}

void TZoCustomScrollBar::DrawRightBottomBtn() {
    TRect r = GetRightBottomBtnRect();
    const unsigned kind = kind_ == sbHorizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN;
    DrawFrameControl(Canvas()->Handle(), &r, DFC_SCROLL,
                     kind | ArrowState(GetRightBottomBtnPressed(), Enabled(), ComponentState() & csDesigning));
}

void TZoCustomScrollBar::DrawSlider() {
    TCanvas* c = Canvas();
    const TRect r = GetSliderRect();
    FillRect(c, r, clBtnFace);
    if (GetSliderPressed()) {
        DrawRect(c, r, clBtnShadow);
        return;
    }
    TRect in = r;
    InflateRect(in, -1, -1);
    ::DrawEdge(c, in, clBtnHighlight, clBtnShadow);
    ::DrawEdge(c, r, cl3DLight, cl3DDkShadow);
}

void TZoCustomScrollBar::DrawLeftTopTrack() { FillRect(Canvas(), GetLeftTopTrackRect(), cl3DDkShadow); }

void TZoCustomScrollBar::DrawRightBottomTrack() {
    FillRect(Canvas(), GetRightBottomTrackRect(), cl3DDkShadow);
}

// ---- Steps and the mouse ------------------------------------------------------------------------
void TZoCustomScrollBar::Step(TZoScrollCode code, Int64 target) {
    int pos = int(Clamp64(target, min_, max_));
    Scroll(code, pos);
    SetPosition(pos);
}

void TZoCustomScrollBar::ImitateKeyDown(Word& Key, TShiftState) {
    const Int64 page = pageSize_ > 0 ? pageSize_ : LargeChange;
    switch (Key) {
    case VK_PRIOR: Step(kscPageUp, Int64(position_) - page); break;
    case VK_NEXT: Step(kscPageDown, Int64(position_) + page); break;
    case VK_END: Step(kscBottom, max_); break;
    case VK_HOME: Step(kscTop, min_); break;
    case VK_LEFT:
    case VK_UP:
        Step(kscLineUp, Int64(position_) - SmallChange);
        // Automatic scrolling ends itself at the limit, which also stops the timer.
        if (position_ <= min_ && autoUp_) SetAutoSrcollUp(false);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        Step(kscLineDown, Int64(position_) + SmallChange);
        if (position_ >= max_ && autoDown_) SetAutoSrcollDown(false);
        break;
    default: break;
    }
}

// A mouse press (first) steps at once and then waits the keyboard delay; automatic scrolling
// starts at the repeat speed without an immediate step.
void TZoCustomScrollBar::PartPress(bool first) {
    if (!timer_) {
        timer_ = new TTimer(nullptr);
        timer_->SetEnabled(false);
        timer_->SetOnTimer([this](TObject*) { TimerExpired(); });
    }
    if (first) {
        TimerExpired();
        // Has to follow TimerExpired, which sets the interval to the repeat speed.
        timer_->SetInterval(Cardinal(GetKeyBoardDelayInterval()));
    } else {
        timer_->SetInterval(Cardinal(GetKeyBoardSpeedInterval()));
    }
    timer_->SetEnabled(true);
}

void TZoCustomScrollBar::TimerExpired() {
    if (!timer_) return;
    try {
        timer_->SetInterval(Cardinal(GetKeyBoardSpeedInterval()));
        Word key = 0;
        if (GetLeftTopBtnPressed() || autoUp_) {
            key = VK_LEFT;
            ImitateKeyDown(key, {});
            return;
        }
        if (GetRightBottomBtnPressed() || autoDown_) {
            key = VK_RIGHT;
            ImitateKeyDown(key, {});
            return;
        }
        const bool oldLT = hoverLTTrack_, oldRB = hoverRBTrack_;
        // A step moves the slider while the mouse may be still, so the hover state is tested again
        // at the last known point. Paging stops once the slider reaches the pointer, and the
        // Invalidate below removes the pressed look.
        hoverLTTrack_ = PtInLeftTopTrack(lastX_, lastY_);
        if (GetLeftTopTrackPressed()) {
            key = VK_PRIOR;
            ImitateKeyDown(key, {});
            return;
        }
        hoverRBTrack_ = PtInRightBottomTrack(lastX_, lastY_);
        if (GetRightBottomTrackPressed()) {
            key = VK_NEXT;
            ImitateKeyDown(key, {});
        }
        if (oldLT != hoverLTTrack_ || oldRB != hoverRBTrack_) Invalidate();
    } catch (...) {
        // A handler that fails ends the repetition, not the program.
        timer_->SetEnabled(false);
    }
}

void TZoCustomScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    lastX_ = X;
    lastY_ = Y;
    if (IsSliderVizible() && PtInSlider(X, Y)) {
        const TRect s = GetSliderRect();
        // An offset of zero or more marks a drag. It keeps the grabbed pixel under the pointer: a
        // press at 55 with the edge at 52 stores 3.
        dragOffset_ = kind_ == sbHorizontal ? X - s.Left : Y - s.Top;
        int p = position_;
        Scroll(kscTrack, p);
        SetPosition(p);
        Invalidate();
    }
    const bool before[4] = {GetLeftTopBtnPressed(), GetRightBottomBtnPressed(),
                            GetLeftTopTrackPressed(), GetRightBottomTrackPressed()};
    // The press counts where it happens, as a move to that point would have found it.
    const bool inLT = PtInLeftTopBtn(X, Y), inRB = PtInRightBottomBtn(X, Y);
    const bool inLTT = PtInLeftTopTrack(X, Y), inRBT = PtInRightBottomTrack(X, Y);
    pressLT_ = pressLT_ || inLT;
    pressRB_ = pressRB_ || inRB;
    pressLTTrack_ = pressLTTrack_ || inLTT;
    pressRBTrack_ = pressRBTrack_ || inRBT;
    // The button rectangles are computed even when the buttons are hidden, and then overlap the
    // track. Without showButtons_ here, a press there would count as a button press.
    hoverLT_ = inLT && showButtons_;
    hoverRB_ = inRB && showButtons_;
    hoverLTTrack_ = inLTT;
    hoverRBTrack_ = inRBT;
    const bool after[4] = {GetLeftTopBtnPressed(), GetRightBottomBtnPressed(),
                           GetLeftTopTrackPressed(), GetRightBottomTrackPressed()};
    for (int i = 0; i < 4; ++i)
        if (!before[i] && after[i]) {
            Invalidate();
            // Takes the first step inside this call, so the flags must be complete by now:
            // TimerExpired picks the part from them.
            PartPress(true);
            return;
        }
}

void TZoCustomScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    TZoGraphicControl::MouseMove(Shift, X, Y);
    lastX_ = X;
    lastY_ = Y;
    if (dragOffset_ >= 0) {
        const Int64 start = TrackStart();
        const Int64 end = start + TrackLength() - GetSliderSize();
        // Keeps the edge within its travel before it is narrowed to Word. With an offset of 3, a
        // pointer at 60 gives edge 57, and 39 * 81 / 68 rounds to position 46.
        const Word c = Word(Clamp64(Int64(Along(X, Y)) - dragOffset_, start, std::max(start, end)));
        int p = CoordinatePosition(c);
        Scroll(kscTrack, p);
        // Worked out again from the coordinate, so limits changed by the handler count, but a
        // value it writes to p does not.
        SetPosition(CoordinatePosition(c));
    }
    const bool old[5] = {hoverSlider_, hoverLT_, hoverRB_, hoverLTTrack_, hoverRBTrack_};
    hoverSlider_ = PtInSlider(X, Y);
    hoverLT_ = showButtons_ && PtInLeftTopBtn(X, Y);
    hoverRB_ = showButtons_ && PtInRightBottomBtn(X, Y);
    hoverLTTrack_ = PtInLeftTopTrack(X, Y);
    hoverRBTrack_ = PtInRightBottomTrack(X, Y);
    const bool now[5] = {hoverSlider_, hoverLT_, hoverRB_, hoverLTTrack_, hoverRBTrack_};
    if (!std::equal(old, old + 5, now)) Invalidate();
}

void TZoCustomScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    int p;
    // A drag reports its final place with kscPosition; every left release then reports
    // kscEndScroll. The drag and press flags are cleared between the two, so the second handler
    // sees no part pressed.
    if (dragOffset_ >= 0) {
        p = position_;
        Scroll(kscPosition, p);
        SetPosition(p);
    }
    dragOffset_ = -1;
    pressLT_ = pressRB_ = pressLTTrack_ = pressRBTrack_ = false;
    if (timer_) timer_->SetEnabled(false);
    p = position_;
    Scroll(kscEndScroll, p);
    SetPosition(p);
    Invalidate();
}

// The press flags stay set, so moving back over a held part makes it count as pressed again.
void TZoCustomScrollBar::MouseLeave() {
    if (hoverSlider_ || hoverLT_ || hoverRB_ || hoverLTTrack_ || hoverRBTrack_) {
        hoverSlider_ = hoverLT_ = hoverRB_ = hoverLTTrack_ = hoverRBTrack_ = false;
        Invalidate();
    }
}

void TZoCustomScrollBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TZoGraphicControl::Dispatch(Message);
        // Set after the base call so that the base cannot overwrite it.
        Message.Result = DLGC_WANTARROWS;
        return;
    case CM_ENABLEDCHANGED:
        TZoGraphicControl::Dispatch(Message);
        Invalidate();
        return;
    default:
        TZoGraphicControl::Dispatch(Message);
    }
}
