// Colours and pixel runs of the control library.
#include "skin/ZoColors.h"

#include <algorithm>
#include <cmath>

TKColor ckBlack = 0xFF000000, ckGray = 0xFF7F7F7F, ckWhite = 0xFFFFFFFF,
        ckMaroon = 0xFF7F0000, ckGreen = 0xFF007F00, ckOlive = 0xFF7F7F00,
        ckNavy = 0xFF00007F, ckPurple = 0xFF7F007F, ckTeal = 0xFF007F7F, ckRed = 0xFFFF0000,
        ckLime = 0xFF00FF00, ckYellow = 0xFFFFFF00, ckBlue = 0xFF0000FF,
        ckFuchsia = 0xFFFF00FF, ckAqua = 0xFF00FFFF, ckMenu = 0xFFEDEDEE,
        ckBorder = 0xFF003399, ckWindow = 0xFFEBEBEE, ckBtnFace = 0xFFD2D2D2,
        ckBtnShadow = 0xFFA8A8A8, ckHotHighlight = 0xFFF8C751, ckHighlight = 0xFF64A0FF,
        ckHintBack = 0xFFEBEBEE, ckTransparent = 0x007F007F, ckNone = 0x33333333;

namespace {

inline int Clamp255(int v) { return v > 255 ? 255 : (v < 0 ? 0 : v); }
inline int R(TKColor c) { return int((c >> 16) & 0xFF); }
inline int G(TKColor c) { return int((c >> 8) & 0xFF); }
inline int B(TKColor c) { return int(c & 0xFF); }
inline int A(TKColor c) { return int(c >> 24); }

// Channels are masked, not clamped: 256 would become 0, so red, green and blue have to be brought
// into range beforehand.
inline TKColor Pack(int r, int g, int b, int a) {
    return TKColor(a & 0xFF) << 24 | TKColor(r & 0xFF) << 16 | TKColor(g & 0xFF) << 8 |
           TKColor(b & 0xFF);
}

// Two channels per multiplication: red with blue, alpha with green; each lane holds at most
// 255 * 255 + 128, so no lane carries into the next.
inline TKColor BlendLanes(TKColor s, TKColor d, std::uint32_t a) {
    const std::uint32_t na = 255 - a;
    // For a source channel of 200 over 100 with alpha 128: (200 * 128 + 128) >> 8 = 100 and (100 *
    // 127 + 128) >> 8 = 50, together 150. The two parts never add up to more than 255, so the sum
    // stays in its lane.
    std::uint32_t rb = ((((s & 0x00FF00FF) * a + 0x00800080) >> 8) & 0x00FF00FF) +
                       ((((d & 0x00FF00FF) * na + 0x00800080) >> 8) & 0x00FF00FF);
    std::uint32_t ag = (((((s >> 8) & 0x00FF00FF) * a + 0x00800080) >> 8) & 0x00FF00FF) +
                       (((((d >> 8) & 0x00FF00FF) * na + 0x00800080) >> 8) & 0x00FF00FF);
    return rb | ag << 8;
}

}  // namespace

TKColor KColor(TColor color, Byte alpha) {
    // System colours are negative and are resolved to a real RGB first. TColor keeps red in the
    // low byte, so 0x0000FF becomes 0xFFFF0000 after the swap and the alpha.
    std::uint32_t c = std::uint32_t(color < 0 ? TColor(ColorToRGB(color)) : color);
    return (ColorSwap(c) & 0x00FFFFFF) | TKColor(alpha) << 24;
}

TKColor KColor(Smallint r, Smallint g, Smallint b, Byte alpha) {
    return Pack(Clamp255(r), Clamp255(g), Clamp255(b), alpha);
}

TColor KColorToColor(TKColor c) { return TColor(R(c) | G(c) << 8 | B(c) << 16); }

std::uint32_t ColorSwap(std::uint32_t c) {
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TKColor RaisedColor(TKColor c, Byte dR, Byte dG, Byte dB, Byte dA) {
    return Pack(Clamp255(R(c) + dR), Clamp255(G(c) + dG), Clamp255(B(c) + dB), A(c) + dA);
}

TKColor SunkenColor(TKColor c, Byte dR, Byte dG, Byte dB, Byte dA) {
    return Pack(Clamp255(R(c) - dR), Clamp255(G(c) - dG), Clamp255(B(c) - dB), A(c) - dA);
}

// The conversions run in single precision throughout, as the stored skins were made with.
void RGBtoHSL(TKColor c, float& h, float& s, float& l) {
    const float r = float(R(c)) / 255.0f, g = float(G(c)) / 255.0f, b = float(B(c)) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2.0f;
    // Grays have no hue, and going on would divide by a zero difference.
    if (mx == mn) {
        h = 0;
        s = 0;
        return;
    }
    const float d = mx - mn;
    s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    // h counts sixths of a turn, starting at 0 for red, 2 for green and 4 for blue. Magenta gives
    // (0 - 1) / 1 = -1, then -1/6, and is lifted to 5/6 so that the hue stays within one turn.
    h = h / 6.0f;
    if (h < 0) h = h + 1.0f;
}

namespace {

int HueChannel(float m1, float m2, float x) {
    // Callers pass the hue plus or minus a third, so x may lie outside 0 to 1 and is wrapped. Over
    // one turn the channel rises from m1 to m2 in the first sixth, holds m2 until a half, falls
    // until two thirds and then stays at m1.
    const float f = x - std::floor(x);
    float v;
    if (6.0f * f < 1.0f)
        v = m1 + (m2 - m1) * f * 6.0f;
    else if (2.0f * f < 1.0f)
        v = m2;
    else if (3.0f * f < 2.0f)
        v = m1 + (m2 - m1) * (2.0f / 3.0f - f) * 6.0f;
    else
        v = m1;
    return int(Round(v * 255.0f)) & 0xFF;
}

}  // namespace

TKColor HSLtoRGB(float h, float s, float l) {
    if (s == 0) {
        int v = int(Round(l * 255.0f)) & 0xFF;
        return Pack(v, v, v, 255);
    }
    // Pure red, with h 0, s 1 and l 0.5, gives m2 = 1 and m1 = 0, hence channels 255, 0, 0.
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    return Pack(HueChannel(m1, m2, h + 1.0f / 3.0f), HueChannel(m1, m2, h),
                HueChannel(m1, m2, h - 1.0f / 3.0f), 255);
}

TKColor ChangeHue(TKColor c, int step) {
    float h, s, l;
    RGBtoHSL(c, h, s, l);
    // The period is 255, not 256, as the stored hue steps of skins expect.
    Int64 k = Round(h * 255.0f) + step;
    // A hue of 170 with a step of 100 gives 270, then 15. One correction is enough even for larger
    // steps, because HueChannel wraps what remains. The result is opaque whatever alpha c had.
    if (k > 255) k -= 255;
    if (k < 0) k += 255;
    return HSLtoRGB(float(k) / 255.0f, s, l);
}

TKColor ChangeBrightness(TKColor c, int step) {
    const Smallint d = Smallint(step);
    return KColor(Smallint(R(c) + d), Smallint(G(c) + d), Smallint(B(c) + d), 255);
}

// The product is formed in 32 bits, which holds any two Words: 1000 * 500 / 250 gives 2000. c must
// not be zero, and a quotient above 65535 loses its high bits.
Word MulDiv16(Word a, Word b, Word c) { return Word(std::uint32_t(a) * b / c); }

TKColor BlendPixel(TKColor src, TKColor dst) {
    const std::uint32_t a = src >> 24;
    // These shortcuts also keep values exact: BlendLanes at alpha 255 would turn 255 into (255 *
    // 255 + 128) >> 8 = 254, and at alpha 0 would darken the destination likewise.
    if (a == 255) return src;
    if (a == 0) return dst;
    return BlendLanes(src, dst, a);
}

void BlendLine(const TKColor* src, TKColor* dst, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t a = src[i] >> 24;
        if (a == 255)
            dst[i] = src[i];
        else if (a != 0)
            dst[i] = BlendLanes(src[i], dst[i], a);
    }
}

void ClearAlpha(TKColor* p, int len, TKColor key) {
    const TKColor k = key & 0x00FFFFFF;
    // len counts bytes, so 10 covers two pixels and the odd rest is left alone.
    for (int i = 0, n = len / 4; i < n; ++i)
        if ((p[i] & 0x00FFFFFF) == k) p[i] &= 0x00FFFFFF;
}

void FillLongword(TKColor* p, int count, std::uint32_t value) {
    if (count > 0) std::fill_n(p, count, value);
}

void FillLongwordRect(TKColor* p, int w, int h, int left, int top, int right, int bottom,
                      std::uint32_t value) {
    // An empty width must stop here, as the count right - left + 1 could turn negative. An empty
    // height simply runs no row.
    if (right < left) return;
    for (int y = top; y <= bottom; ++y)
        std::fill_n(p + std::ptrdiff_t(y) * w + left, right - left + 1, value);
}

void FillAlpha(TKColor* p, int count, Byte alpha) {
    const TKColor a = TKColor(alpha) << 24;
    for (int i = 0; i < count; ++i) p[i] = (p[i] & 0x00FFFFFF) | a;
}

void FillAlphaRect(TKColor* p, int w, int h, int left, int top, int right, int bottom,
                   Byte alpha) {
    if (right < left) return;
    for (int y = top; y <= bottom; ++y)
        FillAlpha(p + std::ptrdiff_t(y) * w + left, right - left + 1, alpha);
}

// The three colours are copies, so a later change of the system colours shows only after another
// call.
void InitSystemKColors() {
    ckWindow = KColor(TColor(clWindow), 255);
    ckBtnFace = KColor(TColor(clBtnFace), 255);
    ckBtnShadow = KColor(TColor(clBtnShadow), 255);
}
