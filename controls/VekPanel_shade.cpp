// Caption shading: the textures computed into the shading bitmap, and the caption band drawn
// from it through its shape.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "controls/VekPanel.h"

namespace {

// The shading computed in memory, then copied into the bitmap's rows in one pass.
class TShadeImage {
public:
    // Pixels start white, and those a texture doesn't write stay so; the metal textures rely on
    // this when they read the image back. The base is resolved with ColorToRGB first, so a system
    // colour can be split into channels.
    TShadeImage(int w, int h, TColor base) : w_(w), h_(h), px_(std::size_t(w) * h, 0xFFFFFF) {
        const COLORREF c = ColorToRGB(base);
        r_ = GetRValue(c);
        g_ = GetGValue(c);
        b_ = GetBValue(c);
    }
    // The base colour scaled by v/255; a channel is held within 0..255 so an overbright
    // value never spills into the next channel.
    COLORREF Shade(int v) const {
        // For example, a channel of 200 at v = 128 gives 200 * 128 / 255 = 100. A channel of 255
        // at v = 300 is held at 255, and a negative v gives 0.
        auto ch = [v](int c) { return Byte(std::clamp(c * v / 255, 0, 255)); };
        return RGB(ch(r_), ch(g_), ch(b_));
    }
    // Points outside the image are dropped. The texture loops depend on this, since they run up to
    // and including W and H.
    void Set(int x, int y, int v) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[std::size_t(y) * w_ + x] = Shade(v);
    }
    // Outside the image the answer is 255, the same as an untouched white pixel, so loops that
    // include W and H can read there too.
    int Blue(int x, int y) const {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return 255;
        return GetBValue(px_[std::size_t(y) * w_ + x]);
    }
    void Fill(COLORREF c) { std::fill(px_.begin(), px_.end(), c); }
    void CopyTo(TBitmap* bmp) const {
        for (int y = 0; y < h_; ++y) {
            // A 24-bit row stores blue, green, red, so the bitmap must already be pf24bit and at
            // least w_ by h_; ShadeHeader sets both before calling.
            auto* row = static_cast<Byte*>(bmp->ScanLine(y));
            for (int x = 0; x < w_; ++x) {
                const COLORREF c = px_[std::size_t(y) * w_ + x];
                row[3 * x] = GetBValue(c);
                row[3 * x + 1] = GetGValue(c);
                row[3 * x + 2] = GetRValue(c);
            }
        }
    }

private:
    int w_, h_;
    // Stored row by row: in an image 100 wide, pixel (3, 2) is at index 203.
    std::vector<COLORREF> px_;
    int r_ = 0, g_ = 0, b_ = 0;
};

// Regions clip in device coordinates; the band is laid out in logical ones.
HRGN ToDevice(TCanvas* c, HRGN rgn) {
    // Shifts the region in place and returns the same handle, so the caller still has to delete
    // it. With the window origin at 0 and the viewport origin at 10, the region moves by 10. Only
    // origins are handled, not scaling.
    TPoint window, viewport;
    GetWindowOrgEx(c, &window);
    GetViewportOrgEx(c, &viewport);
    OffsetRgn(rgn, viewport.X - window.X, viewport.Y - window.Y);
    return rgn;
}

// A cubic curve, flat in the middle and steep at both ends. With a = 120 and n = 100, i = 0 gives
// 11, i = 50 gives 128 and i = 100 gives 248. The test for zero keeps the division defined.
int Bump(int i, int n, int a) {
    if (n == 0) return 128;
    int c = i * 255 / n - 127;
    c = c * c * c / 16384;
    return c * a / 128 + 128;
}

}  // namespace

// Rebuilds the texture at the caption's current size. DrawCaptionBkg only copies shade_, so this
// must have run after a change of size, colour or shading for the band to match.
void TCustomVekPanel::ShadeHeader() {
    const TPanelCaption* cap = caption_.get();
    const int L = cap->ShadeLight() & 0xFF;
    int W, H;
    if (cap->Position() == cpLeft) {
        W = cap->Height();
        H = Height();
        // A size of zero or less gets a stand-by value, because the formulas below divide by W and
        // H.
        if (W <= 0) W = 20;
        if (H <= 0) H = 100;
    } else {
        W = Width();
        H = cap->Height();
        if (W <= 0) W = 100;
        if (H <= 0) H = 20;
    }
    Randomize();
    shade_->SetPixelFormat(pf24bit);
    shade_->SetSize(W, H);
    TShadeImage img(W, H, cap->Color());
    const int grain = cap->ShadeGrain();
    auto column = [&](int x, int v) {
        for (int y = 0; y <= H; ++y) img.Set(x, y, v);
    };
    auto row = [&](int y, int v) {
        for (int x = 0; x <= W; ++x) img.Set(x, y, v);
    };
    switch (cap->ShadeType()) {
    // Only stNormal shows this flat fill: DrawCaptionBkg returns before using shade_ for the other
    // types in this group.
    case stNormal: case stXPCaption: case stBitmap: case stBitmapRStretch: case stBitmapLStretch:
        img.Fill(ColorToRGB(cap->Color()));
        break;
    case stNoise:
        // With L = 255 and a grain of 32, Random gives 0 to 31, so the brightness scatters between
        // 176 and 191.
        for (int x = 0; x <= W; ++x)
            for (int y = 0; y <= H; ++y) img.Set(x, y, L - (Random(grain) + 128) / 2);
        break;
    case stDiagShade:
        for (int x = 0; x <= W; ++x)
            for (int y = 0; y <= H; ++y) {
                // With L = 255, u grows from 0 at the top left towards 258 at the bottom right, so
                // brightness falls from 255 towards 126.
                const int u = L - 255 + 129 * x / W + 129 * y / H;
                img.Set(x, y, L - u / 2);
            }
        break;
    case stHShade: case stHShadeInv:
        for (int x = 0; x <= W; ++x) {
            // With L = 255, x = 0 gives u = 247 and brightness 132, and x = W gives u = 8 and
            // brightness 251. The inverse type mirrors the column and keeps the same values.
            const int u = (W - x) * 239 / W + 8;
            column(cap->ShadeType() == stHShade ? x : W - x, L - u / 2);
        }
        break;
    case stVShade: case stVShadeInv:
        for (int y = 0; y <= H; ++y) {
            // Divided by 4 rather than 2 below, so the range is gentler: with L = 255, from 253 at
            // one edge to 194 at the other.
            const int u = 239 * y / H + 8;
            row(cap->ShadeType() == stVShade ? y : H - y, L - u / 4);
        }
        break;
    case stHBump:
        for (int x = 0; x <= W; ++x) column(x, L - Bump(W - x, W, 120) / 2);
        break;
    case stVBump:
        for (int y = 0; y <= H; ++y) row(y, L - Bump(y, H, 120) / 2);
        break;
    case stSoftBump:
        for (int x = 0; x <= W; ++x)
            for (int y = 0; y <= H; ++y) {
                // The cubic curves of both axes are added, so near two corners the sum leaves the
                // range: at the top right it is -250, which gives u = -106 before the clamp lifts
                // it to 8.
                const int a = y * 255 / H - 127, c = (W - x) * 255 / W - 127;
                const int s = (a * a * a / 128) / 128 + (c * c * c / 128) / 128;
                const int u = std::clamp(s * 120 / 128 + 128, 8, 247);
                img.Set(x, y, L - u / 2);
            }
        break;
    case stHardBump: {
        for (int y = 0; y <= H; ++y) row(y, L - Bump(y, H, 112) / 2);
        // The rims need a rim width and a curve height; a caption too small for them keeps
        // its rows only.
        const int R = std::min(16, W / 6), Q = H * H / 4;
        // Both are divisors below: a W under 6 makes R zero, and an H of 1 makes Q zero.
        if (R == 0 || Q == 0) break;
        for (int y = 0; y <= H; ++y) {
            const int m = y - H / 2;
            // k is half the width of the middle left untouched, and it follows a parabola. With W
            // = 120 and H = 20, R is 16 and Q is 100: at mid-height k = 44, leaving full rims, and
            // at the top k = 60, leaving none.
            const int k = m * m * R / Q + W / 2 - R;
            for (int x = 0; x <= W; ++x) {
                if (x - W / 2 > k) img.Set(x, y, L - ((W - x) * 128 / R + 8) / 2);
                else if ((x - W / 2) + k < 0) img.Set(x, y, L - (247 - x * 128 / R) / 2);
            }
        }
        break;
    }
    case stLMetal: case stRMetal: {
        const bool rising = cap->ShadeType() == stRMetal;
        // Each round picks a start point and draws a diagonal streak both ways from it, shorter
        // than half the smaller side. With L = 255 a streak's brightness lies between 216 and 255.
        for (int i = 0; i < 251; ++i) {
            const int x0 = Random(W), y0 = Random(H);
            const int n = Random(std::min(W, H) / 2);
            const int v = L - Random(40);
            for (int o = 0; o < n; ++o) {
                // Falling diagonal for the left metal, rising for the right one.
                const int xa = rising ? x0 - o : x0 + o, ya = y0 + o;
                const int xb = rising ? x0 + o : x0 - o, yb = y0 - o;
                auto ok = [&](int x, int y, bool left, bool up) {
                    return (left ? x > 0 : x < W) && (up ? y > 0 : y < H);
                };
                if (ok(xa, ya, rising, false)) img.Set(xa, ya, v);
                if (ok(xb, yb, !rising, true)) img.Set(xb, yb, v);
            }
        }
        // Second pass: the blue channel tells streaks from the white ground, and a diagonal shade
        // is added. At the top left with L = 255, an untouched pixel stays at 255, while a blue of
        // 200 gives u = 55 and brightness 228. Each pixel is read before it is overwritten, so no
        // second image is needed.
        for (int x = 0; x <= W; ++x)
            for (int y = 0; y <= H; ++y) {
                const int u = L - img.Blue(x, y) + 120 * x / W + 120 * y / H;
                img.Set(x, y, L - u / 2);
            }
        break;
    }
    case stIRadial: case stORadial: {
        const int cx = W / 2, cy = H / 2;
        // The distance from the centre to a corner: every pixel lies within it.
        const int K = int(Round(std::sqrt(double(cx) * cx + double(cy) * cy)));
        // Happens when W and H are both 1; K is a divisor below.
        if (K == 0) {
            img.Fill(ColorToRGB(cap->Color()));
            break;
        }
        // Computes one quarter and mirrors it into the other three. With W = 5, x runs 0 to 2 and
        // its mirrors 5 to 3; column 5 is dropped by Set.
        for (int x = 0; x <= cx; ++x)
            for (int y = 0; y <= cy; ++y) {
                const int d = int(Round(std::sqrt(double(x - cx) * (x - cx) + double(y - cy) * (y - cy))));
                // With K = 50, L = 250 and d = 10, stIRadial gives 200 and stORadial 50, so one is
                // brightest in the centre and the other at the corners.
                const int v = cap->ShadeType() == stIRadial ? int(Round(double(K - d) / K * L))
                                                            : int(Round(double(d) / K * L));
                img.Set(x, y, v);
                img.Set(W - x, H - y, v);
                img.Set(W - x, y, v);
                img.Set(x, H - y, v);
            }
        break;
    }
    }
    img.CopyTo(shade_.get());
}

// Bitmap types paint the picture and return. The others draw the edge first, shrink R where needed
// to spare it, and then copy shade_ through a clip of the caption's shape.
void TCustomVekPanel::DrawCaptionBkg(TCanvas* Canvas, const TRect& Band) {
    TRect R = Band;
    const TPanelCaption* cap = caption_.get();
    const TColor highlight = TColor(0xFFFFFF), shadow = TColor(0x808080);
    const TShadeType type = cap->ShadeType();
    if (type == stXPCaption) return;  // no visual styles: nothing themed to draw
    if (type == stBitmap || type == stBitmapRStretch || type == stBitmapLStretch) {
        TBitmap* bmp = cap->Background();
        if (bmp->Empty()) return;
        const int bw = bmp->Width(), bh = bmp->Height();
        TCanvas* src = bmp->Canvas();
        const bool top = cap->Position() == cpTop;
        if (type == stBitmap) {
            Canvas->StretchDraw(R, bmp);
        } else if (type == stBitmapLStretch) {
            if (top) {
                // The picture keeps its size against the right end and its first two columns are
                // stretched over the gap: a panel 300 wide with a picture of 200 leaves d = 100. A
                // picture wider than the panel gives d = 0.
                const int d = std::max(0, Width() - bw);
                Canvas->Draw(R.Left + d, R.Top, bmp);
                Canvas->CopyRect(Rect(0, R.Top, d, R.Bottom), src, Rect(0, 0, 2, bh));
            } else {
                const int d = std::max(0, Height() - bh);
                Canvas->Draw(R.Left, R.Top, bmp);
                Canvas->CopyRect(Rect(0, R.Bottom - d, R.Right, R.Bottom), src, Rect(0, bh - 3, bw, bh));
            }
        } else if (top) {
            // The mirror case: the picture sits at the left, and its last three columns are
            // stretched over the rest.
            Canvas->Draw(R.Left, R.Top, bmp);
            Canvas->CopyRect(Rect(bw, R.Top, R.Right, R.Bottom), src, Rect(bw - 3, 0, bw, bh));
        } else {
            Canvas->Draw(R.Left, R.Bottom - bh, bmp);
            Canvas->CopyRect(Rect(R.Left, R.Top, R.Right, R.Bottom - bh), src, Rect(0, 0, bw, 3));
        }
        return;
    }
    auto line = [&](TColor c, std::initializer_list<TPoint> pts) {
        Canvas->Pen()->SetColor(c);
        Canvas->Pen()->SetWidth(1);
        auto it = pts.begin();
        Canvas->MoveTo(it->X, it->Y);
        for (++it; it != pts.end(); ++it) Canvas->LineTo(it->X, it->Y);
    };
    // The rounded outline: shadow on the lower half, highlight on the upper half.
    auto roundedOutline = [&]() {
        const int h = (R.Bottom - R.Top) / 2;
        // A clear brush leaves the interior unpainted, so RoundRect draws just the outline. The
        // same outline is drawn twice, each time clipped to one half, to get two colours.
        Canvas->Brush()->SetStyle(bsClear);
        for (int half = 0; half < 2; ++half) {
            HRGN clip = half == 0 ? CreateRoundRectRgn(R.Left, R.Top + h, R.Right, R.Bottom, 32, 32)
                                  : CreateRoundRectRgn(R.Left, R.Top, R.Right, R.Bottom - h, 32, 32);
            SelectClipRgn(Canvas, ToDevice(Canvas, clip));
            Canvas->Pen()->SetColor(half == 0 ? shadow : highlight);
            Canvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 32, 32);
            SelectClipRgn(Canvas, nullptr);
            DeleteObject(clip);
        }
        Canvas->Brush()->SetStyle(bsSolid);
    };
    HRGN clip = nullptr;
    switch (cap->Shape()) {
    case csRectangle:
        if (!cap->Flat()) {
            line(shadow, {{R.Left, R.Bottom - 1}, {R.Right - 1, R.Bottom - 1}, {R.Right - 1, R.Top}});
            line(highlight, {{R.Right - 1, R.Top}, {R.Left, R.Top}, {R.Left, R.Bottom - 1}});
            // Moves R inside the one-pixel edge, so the texture doesn't cover it.
            InflateRect(R, -1, -1);
        }
        clip = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
        break;
    case csRounded:
        roundedOutline();
        line(shadow, {{R.Left + 16, R.Bottom - 1}, {R.Right - 16, R.Bottom - 1}});
        R.Top += 1;
        clip = CreateRoundRectRgn(R.Left, R.Top, R.Right, R.Bottom, 32, 32);
        break;
    case csSemiRounded: {
        roundedOutline();
        line(highlight, {{R.Left + (R.Right - R.Left) / 2, R.Top}, {R.Left, R.Top}, {R.Left, R.Bottom - 1}});
        line(shadow, {{R.Left, R.Bottom - 1}, {R.Right - 16, R.Bottom - 1}});
        R.Left += 1;
        R.Top += 1;
        clip = CreateRoundRectRgn(R.Left, R.Top, R.Right, R.Bottom, 32, 32);
        // Adding a plain rectangle over the left half squares off the left corners, leaving the
        // right ones round. It ends one pixel short of the bottom to spare the shadow line.
        HRGN square = CreateRectRgn(R.Left, R.Top, R.Right - (R.Right - R.Left) / 2, R.Bottom - 1);
        CombineRgn(clip, clip, square, RGN_OR);
        DeleteObject(square);
        break;
    }
    }
    // The saved state brings back the caller's clip after the texture is drawn. SelectClipRgn
    // works on a copy, so the region handle still has to be deleted here.
    SaveDC(Canvas);
    SelectClipRgn(Canvas, ToDevice(Canvas, clip));
    Canvas->Draw(R.Left, R.Top, shade_.get());
    RestoreDC(Canvas, -1);
    DeleteObject(clip);
}
