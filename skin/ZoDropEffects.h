#pragma once
// Blending, drop shadow and show animation for the library's drop-downs and hints. The screen
// behind the window is read once as it shows; when the screen cannot be read there is neither
// blending nor shadow (the animation then starts from the window's own background).
#include <functional>
#include <memory>

#include "skin/ZoBitmap.h"
#include "skin/ZoOptions.h"

class TZoDropEffects {
public:
    TZoDropEffects();
    ~TZoDropEffects();
    // The effects of the next show; nullptr for any of them: not wanted.
    void Setup(TZoBlending* Blending, TZoShadow* Shadow, TZoAnimation* Animation);
    // The band right of and below the window the shadow takes (0: none).
    int ShadowSize() const { return shadow_; }
    // The window's opacity over the screen, 255 opaque.
    int Alpha() const { return alpha_; }
    bool Composed() const { return shadow_ > 0 || alpha_ < 255; }
    bool Animated() const { return animate_; }
    // Reads the screen behind R, the whole window rectangle in screen coordinates.
    void Capture(const TRect& R);
    TZoBitmap* Under() const { return under_.get(); }
    // The window's picture, W x H with the shadow band: Paint draws the window itself on the
    // canvas it gets, (W - shadow) x (H - shadow) at (0, 0).
    void Compose(TZoBitmap& Out, int W, int H, const std::function<void(TCanvas*)>& Paint);
    // Puts the window's picture, W x H, on Target: composed, or painted straight on it when
    // there is nothing to compose.
    void Draw(TCanvas* Target, int W, int H, const std::function<void(TCanvas*)>& Paint);
    // Plays the show animation at R (screen) from the captured screen to the picture.
    void Animate(const TRect& R, const std::function<void(TCanvas*)>& Paint);

private:
    int shadow_ = 0;
    int alpha_ = 255;
    bool animate_ = false;
    TZoAnimation animation_;
    std::unique_ptr<TZoBitmap> under_;
};
