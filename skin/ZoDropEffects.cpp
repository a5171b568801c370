/*
 * Mixes a window's picture with the screen behind it, adds the shadow and plays the show
 * animation. Setup must run first, as it fixes the effects and drops the old screen copy; Capture
 * then has to read the screen before the window covers it. Animate builds its last frame with
 * Compose, just as Draw does when there is something to compose, so the animation ends on the
 * picture that is painted afterwards.
 */
#include "skin/ZoDropEffects.h"

#include <algorithm>

#include "platform/controls/ScreenCanvas.h"
#include "platform/controls/WindowFrame.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoEffects.h"
#include "skin/ZoForms.h"

TZoDropEffects::TZoDropEffects() = default;
TZoDropEffects::~TZoDropEffects() = default;

void TZoDropEffects::Setup(TZoBlending* Blending, TZoShadow* Shadow, TZoAnimation* Animation) {
    const bool readable = ScreenReadable();
    // Values outside 0 to 255 are pulled in, so 300 becomes 255 and counts as opaque.
    alpha_ = readable && Blending && Blending->Enabled() ? std::clamp(Blending->Value(), 0, 255) : 255;
    shadow_ = readable && Shadow && Shadow->Enabled() ? std::max(0, Shadow->Size()) : 0;
    animate_ = Animation && Animation->Enabled;
    if (animate_) animation_.Assign(Animation);
    under_.reset();
}

void TZoDropEffects::Capture(const TRect& R) {
    under_.reset();
    if ((!Composed() && !animate_) || R.Width() <= 0 || R.Height() <= 0 || !ScreenReadable()) return;
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    auto release = ScopeExit([&] { ReleaseDC(nullptr, screen); });
    under_ = std::make_unique<TZoBitmap>();
    under_->SetSize(R.Width(), R.Height());
    BitBlt(under_->Canvas(), 0, 0, R.Width(), R.Height(), screen, R.Left, R.Top, SRCCOPY);
    under_->SetAlpha(255);
}

void TZoDropEffects::Compose(TZoBitmap& Out, int W, int H, const std::function<void(TCanvas*)>& Paint) {
    Out.SetSize(std::max(1, W), std::max(1, H));
    // The band never exceeds the window: a shadow of 4 on a window 3 wide and 50 high is cut to 3,
    // which leaves a body 0 wide and not a negative one.
    const int s = std::min({shadow_, W, H});
    const TRect body{0, 0, W - s, H - s};
    Paint(Out.Canvas());
    Out.SetAlpha(255);
    if (alpha_ < 255 && under_ && !under_->Empty()) {
        Out.AlphaBlend = true;
        auto unmark = ScopeExit([&] { Out.AlphaBlend = false; });
        // Only the body gets the window's opacity, and it gets it before the merge that blends it
        // with the captured screen.
        Out.SetAlpha(Byte(alpha_), body);
        Out.MergeDraw(under_.get(), 0, 0, body);
    }
    if (s > 0) PaintShadowBands(&Out, body, body.Width(), W, H, s, under_.get());
}

void TZoDropEffects::Draw(TCanvas* Target, int W, int H, const std::function<void(TCanvas*)>& Paint) {
    if (!Composed()) return Paint(Target);
    TZoBitmap picture;
    Compose(picture, W, H, Paint);
    picture.Draw(Target, 0, 0, false);
}

void TZoDropEffects::Animate(const TRect& R, const std::function<void(TCanvas*)>& Paint) {
    if (!animate_ || R.Width() <= 0 || R.Height() <= 0) return;
    TZoBitmap from;
    if (under_ && under_->Width() == R.Width() && under_->Height() == R.Height()) {
        from.Assign(under_.get());
    } else {
        // Nothing of the screen to start from: the transition starts from the menu colour.
        from.SetSize(R.Width(), R.Height());
        from.FillRect({0, 0, R.Width(), R.Height()}, KColor(TColor(ColorToRGB(clMenu))));
    }
    TZoBitmap to;
    Compose(to, R.Width(), R.Height(), Paint);
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    auto release = ScopeExit([&] {
        ReleaseDC(nullptr, screen);
        // The window itself shows next: the overlay's last frame must not stay above it.
        ResetScreenOverlay();
    });
    ExecuteAnimation(screen, R.Left, R.Top, &from, &to, &animation_);
}
