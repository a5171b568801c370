// The form decorator's window size and shape, the copy of the screen behind the window that
// blending and the shadow lie over, and the show animation.
#include <algorithm>

#include "platform/controls/ScreenCanvas.h"
#include "platform/controls/WindowFrame.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoEffects.h"
#include "skin/ZoForms.h"

namespace {
// The screen position of a form's window rectangle R given in its bounds' coordinates.
TRect ToScreen(TCustomForm* form, TRect r) {
    const TPoint origin = form->ClientOrigin();
    const TRect c = form->OwnFrame() ? form->OwnClientRect() : TRect{};
    OffsetRect(r, origin.X - c.Left - form->Left(), origin.Y - c.Top - form->Top());
    return r;
}
}  // namespace

void TZoCustomForm::WMWindowPosChanging(TMessage& m) {
    m.Result = 0;
    MessageHandled();
    auto* wp = reinterpret_cast<WINDOWPOS*>(m.LParam);
    TCustomForm* form = GetForm();
    if (!wp || !form) return;
    auto alive = AliveToken();
    const TSize asked{wp->cx, wp->cy};
    if ((wp->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
        const TPoint most = GetMaxTrackSize();
        wp->cx = std::min(wp->cx, most.X);
        wp->cy = std::min(wp->cy, most.Y);
        if (windowState_ != kwsRollup && windowState_ != kwsMinimized) {
            const TPoint least = GetMinTrackSize();
            wp->cx = std::max(wp->cx, least.X);
            wp->cy = std::max(wp->cy, least.Y);
        }
    }
    const bool resized = !(wp->flags & SWP_NOSIZE) && (wp->cx != form->Width() || wp->cy != form->Height());
    if (resized && !ownMove_) {
        // Sized from outside (the window manager): what it was before, for a maximize that
        // may follow, and the size to hold the window to when the limits changed it.
        sizedOutside_ = windowState_ == kwsNormal;
        outsideFrom_ = form->BoundsRect();
        outsideTo_ = {wp->cx, wp->cy};
        outsideAsked_ = asked;
        holdSize_ = asked.cx != wp->cx || asked.cy != wp->cy;
    } else if (resized) {
        sizedOutside_ = false;
    }
    bool sizeChanged = false;
    if ((wp->cx != width_ || wp->cy != height_) && !(wp->flags & (SWP_NOSIZE | SWP_FRAMECHANGED))) {
        TakeWindowSize(wp->cx, wp->cy);
        sizeChanged = true;
    }
    if (wp->flags & SWP_FRAMECHANGED) UpdateNonClientArea();
    const bool effects = blending_->Enabled() || shadow_->Enabled();
    if (effects) {
        TRect r = wp->flags & SWP_NOMOVE ? Bounds(form->Left(), form->Top(), wp->cx, wp->cy)
                                         : Bounds(wp->x, wp->y, wp->cx, wp->cy);
        if (wp->flags & SWP_NOSIZE) r = Bounds(r.Left, r.Top, form->Width(), form->Height());
        CopyScreen(ToScreen(form, r));
    }
    if (sizeChanged) ChangeSize();
    if (alive.expired()) return;
    if ((wp->flags & SWP_SHOWWINDOW) && !startPending_) {
        if (effects) {
            capturedRect_ = {};
            CopyScreen(ToScreen(form, form->BoundsRect()));
        }
        AnimationShow();
        if (alive.expired()) return;
    }
    if (effects) wp->flags |= SWP_NOCOPYBITS;
}

int TZoCustomForm::ShadowBand() const {
    return windowState_ != kwsMaximized && shadow_->Enabled() ? std::max(0, shadow_->Size()) : 0;
}

void TZoCustomForm::TakeWindowSize(int FullW, int FullH) {
    fullWidth_ = FullW;
    fullHeight_ = FullH;
    const int s = ShadowBand();
    // A window narrower than the shadow leaves a form of no size, never a negative one.
    width_ = std::max(0, FullW - s);
    height_ = std::max(0, FullH - s);
}

void TZoCustomForm::FollowWindowSize() {
    TCustomForm* form = GetForm();
    if (!form) return;
    auto alive = AliveToken();
    TakeWindowSize(form->Width(), form->Height());
    ChangeSize();
    if (!alive.expired()) form->FrameChanged();
}

void TZoCustomForm::HoldWindowSize(const TMessage& Size) {
    TCustomForm* form = GetForm();
    const bool hold = holdSize_;
    holdSize_ = false;
    if (!hold || !form || MDIChild()) return;
    // The window took the size the window system gave it against the limits: it goes back
    // within them.
    const TSize now{int(LoWord(std::uintptr_t(Size.LParam))), int(HiWord(std::uintptr_t(Size.LParam)))};
    if (now.cx != outsideAsked_.cx || now.cy != outsideAsked_.cy ||
        (form->Width() == outsideTo_.cx && form->Height() == outsideTo_.cy))
        return;
    // Still the window manager's size change, for a maximize that may follow.
    const bool outside = sizedOutside_;
    const TRect from = outsideFrom_;
    auto alive = AliveToken();
    MoveWindow(form->Left(), form->Top(), outsideTo_.cx, outsideTo_.cy);
    if (alive.expired()) return;
    sizedOutside_ = outside;
    outsideFrom_ = from;
}

void TZoCustomForm::CopyScreen(const TRect& R) {
    if (!GetWinControl() || R == capturedRect_ || updating_) return;
    if (!(blending_->Enabled() || (windowState_ != kwsMaximized && previousState_ != kwsMaximized))) {
        if (previousState_ == kwsMaximized) previousState_ = kwsNormal;
        return;
    }
    const TRect old = capturedRect_;
    capturedRect_ = R;
    if (R.Width() <= 0 || R.Height() <= 0 || !ScreenReadable()) return;
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    auto release = ScopeExit([&] { ReleaseDC(nullptr, screen); });
    auto fresh = std::make_unique<TZoBitmap>();
    fresh->SetSize(R.Width(), R.Height());
    const int w = R.Width(), h = R.Height();
    TRect i;
    const bool overlap = !screenCopy_->Empty() && IntersectRect(i, old, R);
    auto grab = [&](const TRect& d) {
        if (d.Width() > 0 && d.Height() > 0)
            BitBlt(fresh->Canvas(), d.Left, d.Top, d.Width(), d.Height(), screen, R.Left + d.Left, R.Top + d.Top, SRCCOPY);
    };
    if (!overlap) {
        grab({0, 0, w, h});
    } else {
        // Where the old rectangle lay the screen shows the window itself: that part comes
        // from the old copy, only the strips around it from the screen.
        TRect s = i, d = i;
        OffsetRect(s, -old.Left, -old.Top);
        OffsetRect(d, -R.Left, -R.Top);
        if (d.Left > 0) grab({0, 0, d.Left, h});
        if (d.Top > 0) grab({0, 0, w, d.Top});
        if (d.Right < w) grab({d.Right, 0, w, h});
        if (d.Bottom < h) grab({0, d.Bottom, w, h});
        screenCopy_->Draw(fresh.get(), d.Left, d.Top, s);
    }
    fresh->SetAlpha(255);
    screenCopy_ = std::move(fresh);
}

void TZoCustomForm::AnimationShow() {
    TCustomForm* form = GetForm();
    if (!animation_->Enabled || !form) return;
    auto alive = AliveToken();
    if (Application) Application->ProcessMessages();
    if (alive.expired()) return;
    animating_ = true;
    animationBitmap_ = std::make_unique<TZoBitmap>();
    auto done = ScopeExit([&] {
        if (alive.expired()) return;
        animating_ = false;
        animationBitmap_.reset();
    });
    animationBitmap_->SetSize(std::max(1, fullWidth_), std::max(1, fullHeight_));
    capturedRect_ = {};
    CopyScreen(ToScreen(form, form->BoundsRect()));
    {
        const bool wasActive = active_;
        active_ = true;
        auto back = ScopeExit([&] {
            if (!alive.expired()) active_ = wasActive;
        });
        UpdateNonClientArea();
        form->Perform(WM_ERASEBKGND, 0, 0);
        if (alive.expired()) return;
    }
    // Outside the form and its shadow the transition leaves the screen as it is.
    const int s = ShadowShown() ? shadow_->Size() : 0;
    HRGN inside = GetShadowedRegion();
    TZoBitmap* b = animationBitmap_.get();
    b->SetAlpha(255);
    b->PerformTransparent(ckTransparent);
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x) {
            if (s < x && x < width_ && s < y && y < height_) {
                x = width_ - 1;  // the form's inside is never outside
                continue;
            }
            if (!PtInRegion(inside, x, y)) b->SetPixel(x, y, ckTransparent);
        }
    DeleteObject(inside);
    const TRect c = GetClientBounds();
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* child = form->Controls(i);
        if (!child->Visible()) continue;
        if (auto* g = dynamic_cast<TGraphicControl*>(child)) g->PaintTo(b->Canvas(), c.Left + g->Left(), c.Top + g->Top());
        else if (auto* w = dynamic_cast<TWinControl*>(child)) w->PaintTo(b->Canvas(), c.Left + w->Left(), c.Top + w->Top());
    }
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    auto release = ScopeExit([&] {
        ReleaseDC(nullptr, screen);
        // The window itself shows next: the overlay's last frame must not stay above it.
        ResetScreenOverlay();
    });
    const TPoint at = form->ClientToScreen({-c.Left, -c.Top});
    ExecuteAnimation(screen, at.X, at.Y, screenCopy_.get(), b, animation_.get());
}
