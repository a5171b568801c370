/*
 * Turns a position into a fraction of its range and paints it as a solid fill or a row of blocks.
 * The setters only store values and ask for a repaint; GetPercent and GetBarRect are worked out
 * again at each painting, so the order in which range and position are set does not matter to the
 * final picture. SetPosition also runs the message loop, so other handlers may run inside it.
 */
#include "skin/ZoProgressBar.h"

#include <cmath>

#include "platform/controls/Forms.h"
#include "skin/ZoUtils.h"

namespace {
// Nearest integer, halves to the even neighbour (the default rounding mode).
int RoundEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

TZoCustomProgressBar::TZoCustomProgressBar(TComponent* AOwner) : TZoCustomControl(AOwner) {
    performance_ = kspDoubleBuffer;
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 140, 16);
    transparent_ = true;
}

// A fraction from 0 to 1: 25 in 0..100 gives 0.25. An empty range gives 0 and so avoids dividing
// by zero; a negative min_ gives 0 for any value.
float TZoCustomProgressBar::GetPercent(int value) const {
    if (min_ < 0 || value < min_ || value > max_ || max_ == min_) return 0;
    // In double: the differences of 32-bit values do not fit in 32 bits.
    return float((double(value) - min_) / (double(max_) - min_));
}

// At 140 x 16 with the border and no inner margin the bar is {2, 2, 138, 14}.
TRect TZoCustomProgressBar::GetBarRect() const {
    TRect r{0, 0, CurrentWidth(), CurrentHeight()};
    if (showBorder_) InflateRect(r, -2, -2);
    InflateRect(r, -barBorderWidth_, -barBorderWidth_);
    return r;
}

int TZoCustomProgressBar::BlockPitch() const {
    const TRect r = GetBarRect();
    const int across = orientation_ == kboHorizontal ? r.Height() : r.Width();
    // A bar 12 pixels thick gives 7.68, rounded to 8, plus the 2-pixel gap: a pitch of 10.
    return RoundEven(across * 0.64) + 2;
}

void TZoCustomProgressBar::SetPosition(int v) {
    if (v == position_) return;
    const float before = GetPercent(position_);
    // Stored before messages are handled, so a handler that reads or sets the position meets the
    // new value.
    position_ = v;
    if (GetPercent(v) != before) {
        Invalidate();
        // The caller may be a long computation: the bar is shown before the call returns.
        if (Application) Application->ProcessMessages();
    }
}

void TZoCustomProgressBar::SetMin(int v) {
    min_ = v;
    Invalidate();
}

void TZoCustomProgressBar::SetMax(int v) {
    max_ = v;
    Invalidate();
}

void TZoCustomProgressBar::SetOrientation(TZoBarOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    Invalidate();
}

void TZoCustomProgressBar::SetBorderWidth(int v) {
    if (v == barBorderWidth_) return;
    barBorderWidth_ = v;
    Invalidate();
}

void TZoCustomProgressBar::SetShowBorder(bool v) {
    if (v == showBorder_) return;
    showBorder_ = v;
    Invalidate();
}

void TZoCustomProgressBar::SetSmooth(bool v) {
    if (v == smooth_) return;
    smooth_ = v;
    Invalidate();
}

void TZoCustomProgressBar::PaintBuffer() {
    // The frame fills the background, so it has to come before the bar.
    PaintFrame();
    PaintBar();
}

void TZoCustomProgressBar::PaintFrame() {
    TCanvas* c = Canvas();
    TRect f{0, 0, CurrentWidth(), CurrentHeight()};
    if (showBorder_) {
        DrawEdge(c, f, clBtnShadow, clBtnHighlight);
        InflateRect(f, -1, -1);
    }
    FillRect(c, f, Color());
}

void TZoCustomProgressBar::PaintBar() {
    TCanvas* c = Canvas();
    const TRect r = GetBarRect();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    const bool horz = orientation_ == kboHorizontal;
    const int L = horz ? r.Width() : r.Height();
    const float p = GetPercent(position_);
    const int B = BlockPitch();
    if (smooth_ || B < 1) {
        const int n = RoundEven(double(p) * L);
        if (horz) FillRect(c, r.Left, r.Top, r.Left + n, r.Bottom, clHighlight);
        else FillRect(c, r.Left, r.Bottom - n, r.Right, r.Bottom, clHighlight);
        return;
    }
    // The loop below draws at least one block, so a nearly empty bar has to leave here.
    if (p < 0.01f) return;
    const int K = L / B;
    // With L = 136 and B = 10, K is 13. Half way, 6.5 rounds to the even 6, and the inclusive loop
    // draws seven blocks.
    const int k = RoundEven(double(p * float(K)));
    for (int i = 0; i <= k; ++i) {
        TRect b = horz ? TRect{r.Left + i * B, r.Top, r.Left + i * B + B - 2, r.Bottom}
                       : TRect{r.Left, r.Bottom - B + 2 - i * B, r.Right, r.Bottom - i * B};
        TRect cut;
        // At full position the fourteenth block spans 132 to 140 and is cut at the bar's edge,
        // 138.
        if (IntersectRect(cut, b, r)) FillRect(c, cut, clHighlight);
    }
}
