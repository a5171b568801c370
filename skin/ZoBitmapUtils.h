#pragma once
// Routines that work through a TZoBitmap: captions measured in a bitmap's font, platform
// frame-control glyphs in any colour, text turned by a quarter turn, window regions from
// colour-keyed bitmaps, and plasma pictures.
#include <functional>
#include <vector>

#include "skin/ZoBitmap.h"

WideString FormatStr(TZoBitmap* bitmap, const WideString& text, int width);
void DrawFrameControlGlyph(TCanvas* canvas, const TRect& r, unsigned type, unsigned state,
                           TColor colour);
int DrawVerticalText(TCanvas* canvas, const WideString& text, const TRect& r, unsigned flags,
                     bool clockwise);
// Every run of pixels whose RGB is not ckTransparent becomes a rectangle of the region,
// moved by (x, y); nullptr for an empty bitmap. The caller owns the region.
HRGN CreateRegionFromBitmap(TZoBitmap* bitmap, int x, int y);
// A new 150 x 150 plasma picture between the two colours, opaque; the caller owns it.
TZoBitmap* GetPlasma(TKColor c1, TKColor c2);
// The bytes of a sixteen-colour bitmap file of the standard palette (0 black, 3 olive,
// 13 magenta), Index(x, y) giving each pixel's palette entry, y counted from the top: the
// glyphs the library carries as resources are made this way at start-up.
std::vector<Byte> FourBitBitmapFile(int Width, int Height, const std::function<int(int X, int Y)>& Index);
