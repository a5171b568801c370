#pragma once
// The 32-bit colour of every picture of the control library and the pixel routines that
// fill, blend and mark runs of such pixels. Pixels are straight alpha, never premultiplied.
#include <cstdint>

#include "platform/graphics/Graphics.h"

// Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7: in memory B, G, R, A, exactly the
// bytes of a 32-bit top-down pixel row.
using TKColor = std::uint32_t;
using PKColor = TKColor*;
struct TKColorRec {
    Byte B, G, R, A;
};
using PKColorArray = TKColor*;
using PKColorRecArray = TKColorRec*;

extern TKColor ckBlack, ckGray, ckWhite, ckMaroon, ckGreen, ckOlive, ckNavy, ckPurple,
    ckTeal, ckRed, ckLime, ckYellow, ckBlue, ckFuchsia, ckAqua, ckMenu, ckBorder, ckWindow,
    ckBtnFace, ckBtnShadow, ckHotHighlight, ckHighlight, ckHintBack, ckTransparent, ckNone;

// The RGB of ckTransparent: the colour key the copies compare, whatever the alpha.
constexpr TKColor kKeyRgb = 0x007F007F;
inline bool IsKeyPixel(TKColor c) { return (c & 0x00FFFFFF) == kKeyRgb; }

TKColor KColor(TColor color, Byte alpha = 0xFF);
TKColor KColor(Smallint r, Smallint g, Smallint b, Byte alpha = 0xFF);
inline TKColor KColor(TKColorRec rec) {
    return TKColor(rec.B) | TKColor(rec.G) << 8 | TKColor(rec.R) << 16 | TKColor(rec.A) << 24;
}
TColor KColorToColor(TKColor c);
std::uint32_t ColorSwap(std::uint32_t c);

TKColor RaisedColor(TKColor c, Byte dR, Byte dG, Byte dB, Byte dA);
inline TKColor RaisedColor(TKColor c, Byte d) { return RaisedColor(c, d, d, d, 0); }
TKColor SunkenColor(TKColor c, Byte dR, Byte dG, Byte dB, Byte dA);
inline TKColor SunkenColor(TKColor c, Byte d) { return SunkenColor(c, d, d, d, 0); }

TKColor HSLtoRGB(float h, float s, float l);
void RGBtoHSL(TKColor c, float& h, float& s, float& l);
TKColor ChangeHue(TKColor c, int step);
TKColor ChangeBrightness(TKColor c, int step);

Word MulDiv16(Word a, Word b, Word c);

// Every channel, alpha included, is blended with the source alpha.
TKColor BlendPixel(TKColor src, TKColor dst);
void BlendLine(const TKColor* src, TKColor* dst, int count);
// Alpha 0 for every pixel of the first len bytes whose RGB equals the key's.
void ClearAlpha(TKColor* p, int len, TKColor key);
void FillLongword(TKColor* p, int count, std::uint32_t value);
// Bounds inclusive; the caller clips to the buffer, rows are w pixels apart.
void FillLongwordRect(TKColor* p, int w, int h, int left, int top, int right, int bottom,
                      std::uint32_t value);
void FillAlpha(TKColor* p, int count, Byte alpha);
void FillAlphaRect(TKColor* p, int w, int h, int left, int top, int right, int bottom,
                   Byte alpha);

// Takes the window, button face and button shadow colours from the system.
void InitSystemKColors();
