// TZoBitmap: sizing, pixel operations, copies, tiles, nine-slices and storage.
#include "skin/ZoBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/controls/Clipbrd.h"
#include "platform/graphics/PictureLimits.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"
#include "skin/Zo_zstream.h"

// Holds a bitmap of 32-bit pixels in a platform DIB surface and copies, tiles, frames, stores and
// loads them. SetSize and FreeHandle own the surface, and the drawing methods work through the raw
// pixel pointer and size that SetSize caches. Copies to a canvas pass through one Draw overload
// that picks software stepping, a platform stretch or a keyed copy; tiles and nine-slices are cut
// into pieces that end in the same Draw calls. Loaders check a declared size against the stream
// before they call SetSize. Links name a rectangle of a bitmap, and the list looks bitmaps up to
// make such links. BindTransparentBlt has to run before keyed canvas copies can use the function
// pointer below; until then they are composed in software.
TTransparentBltFunc TransparentBltFunc = nullptr;

namespace {

bool KeyedCopy(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy, int sw,
               int sh, TKColor key) {
    // The platform keys on the RGB only; a platform colour is 0x00BBGGRR.
    return TransparentBlt(dst, x, y, w, h, src, sx, sy, sw, sh, COLORREF(KColorToColor(key)));
}

// The result can be inverted when the rectangles do not meet, so callers test it with Positive or
// rely on loops that then run zero times.
TRect Intersection(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// Nearest-neighbour copy of src (in a w x h source) into dst of a dw x dh destination, in
// 16.16 fixed point held in 64 bits. The destination is clipped to its pixels and every
// source pixel that would fall outside the source bitmap is left out, so nothing reads
// beyond either bitmap whatever rectangles a skin supplies.
template <class Op>
void StepCopy(const TKColor* s, int sw, int sh, const TRect& src, TKColor* d, int dw, int dh,
              const TRect& dst, Op op) {
    // Differences are taken in 64 bits because the edges of a skin's rectangle can lie further
    // apart than an int can hold.
    const Int64 srcW = Int64(src.Right) - src.Left, srcH = Int64(src.Bottom) - src.Top;
    const Int64 dstW = Int64(dst.Right) - dst.Left, dstH = Int64(dst.Bottom) - dst.Top;
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
    const TRect c = Intersection(dst, {0, 0, dw, dh});
    if (c.Right <= c.Left || c.Bottom <= c.Top) return;
    // The step is the number of source pixels per destination pixel times 65536. Stretching 2
    // pixels to 4 gives 131072 / 4 = 32768; the positions 0, 32768, 65536 and 98304 shift down to
    // source columns 0, 0, 1 and 1.
    const Int64 stepX = (srcW << 16) / dstW, stepY = (srcH << 16) / dstH;
    // The walk starts where an unclipped walk would be at the clipped edge.
    Int64 accY = (Int64(c.Top) - dst.Top) * stepY;
    // With dst.Left at -3 the visible part starts at 0, so the walk begins at 3 * stepX, and
    // clipping does not shift the picture.
    const Int64 accX0 = (Int64(c.Left) - dst.Left) * stepX;
    for (int y = c.Top; y < c.Bottom; ++y, accY += stepY) {
        const Int64 sy = src.Top + (accY >> 16);
        // A row outside the source leaves its destination row as it was; the accumulator still
        // advances in the loop header, so later rows stay aligned.
        if (sy < 0 || sy >= sh) continue;
        const TKColor* row = s + sy * sw;
        TKColor* out = d + Int64(y) * dw;
        Int64 accX = accX0;
        for (int x = c.Left; x < c.Right; ++x, accX += stepX) {
            const Int64 sx = src.Left + (accX >> 16);
            if (sx >= 0 && sx < sw) op(row[sx], out[x]);
        }
    }
}

// Both sides must be at least one pixel; empty and inverted rectangles fail.
bool Positive(const TRect& r) { return r.Right > r.Left && r.Bottom > r.Top; }

// The 16-colour palette of the classic display, for PCX files of version 3.
const TKColor kSystemPalette16[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
    0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
    0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

}  // namespace

// Clears the pointer first, so a failed version query or an older platform leaves it null. Draw
// then takes SoftwareKeyedDraw for transparent copies to canvases that are not 32-bit surfaces.
void BindTransparentBlt() {
    TransparentBltFunc = nullptr;
    TOSVersionInfo v;
    if (GetVersionEx(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion >= 5)
        TransparentBltFunc = KeyedCopy;
}

void ReleaseTransparentBlt() { TransparentBltFunc = nullptr; }

// ---- Life and size ----------------------------------------------------------------------
TZoBitmap::TZoBitmap() : font_(std::make_unique<TFont>()) {}

// The handler is called only when a surface exists, and before the members are destroyed, so it
// can still reach the canvas and pixels.
TZoBitmap::~TZoBitmap() {
    if (surface_ && OnFreeHandle) OnFreeHandle(this);
}

// The handler runs before the surface goes, while Canvas and the pixels are still valid. The pixel
// pointer belongs to the surface, so it and the size must be cleared together with it; the loops
// elsewhere count on a zero size meaning no pixels.
void TZoBitmap::FreeHandle() {
    if (OnFreeHandle) OnFreeHandle(this);
    surface_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}

// Negative sizes count as their absolute value. A zero in either direction is ignored and leaves
// the bitmap as it is, and an unchanged size keeps the pixels and raises no OnChange. Any other
// size replaces the surface, and the old pixels are lost.
void TZoBitmap::SetSize(int width, int height) {
    // Taken in 64 bits: the absolute value of -2^31 does not fit and cannot be allocated.
    const Int64 w = std::llabs(Int64(width));
    if (w == 0) return;
    const Int64 h = std::llabs(Int64(height));
    if (h == 0 || (w == width_ && h == height_)) return;
    // Set up after the early returns, so a call that changes nothing stays silent. It fires on
    // leaving the function, when the new size and pixel pointer are in place, and also when an
    // allocation below throws.
    auto changed = ScopeExit([&] { Changed(); });
    // The old surface is released before the new one is made, so both never occupy memory at once.
    // If the allocation then fails, the bitmap is left empty with size 0 x 0.
    if (surface_) FreeHandle();
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) throw Exception("Can't allocate the DIB handle");
    auto s = std::make_unique<TDibSection>(int(w), int(h));
    // Checked while the new surface is still a local, so a surface without pixels never reaches
    // the members.
    if (!s->Bits()) throw Exception("Can't allocate the DIB handle");
    surface_ = std::move(s);
    bits_ = surface_->Bits();
    width_ = int(w);
    height_ = int(h);
}

void TZoBitmap::Changed() {
    if (OnChange) OnChange(this);
}

void TZoBitmap::Clear(TKColor colour) {
    if (bits_) FillLongword(bits_, width_ * height_, colour);
}

TCanvas* TZoBitmap::Canvas() const { return surface_ ? surface_->Canvas() : nullptr; }

// Outside the bitmap the answer is ckNone, which SeeThrough does not count as transparent. A link
// rectangle that overhangs its image is therefore not marked as masked by the overhang.
TKColor TZoBitmap::GetPixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return ckNone;
    return *GetPixelPtr(x, y);
}

void TZoBitmap::SetPixel(int x, int y, TKColor colour) {
    if (bits_ && x >= 0 && y >= 0 && x < width_ && y < height_) *GetPixelPtr(x, y) = colour;
}

// ---- Whole-bitmap pixel operations ------------------------------------------------------
namespace {

// Each colour channel may differ by at most 5, and alpha is not compared. A red of 0x10 matches
// 0x15 but not 0x16.
bool Near(TKColor a, TKColor b) {
    return std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF)) < 6 &&
           std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) < 6 &&
           std::abs(int(a & 0xFF) - int(b & 0xFF)) < 6;
}

}  // namespace

void TZoBitmap::PerformTransparent(TKColor colour) {
    PerformTransparentRect(colour, {0, 0, width_, height_});
}

// Turns every pixel close to the colour into the exact key value ckTransparent. The tolerance
// applies here once, so later keyed copies can test for the key alone.
void TZoBitmap::PerformTransparentRect(TKColor colour, const TRect& r) {
    const TRect c = Intersection(r, {0, 0, width_, height_});
    for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left; x < c.Right; ++x) {
            TKColor* p = GetPixelPtr(x, y);
            if (Near(*p, colour)) *p = ckTransparent;
        }
}

// Pixels with zero alpha are skipped and keep their exact value. An empty bitmap has a size of
// zero, so the loop never touches the null pixel pointer.
void TZoBitmap::ChangeBitmapHue(int step) {
    for (int i = 0, n = width_ * height_; i < n; ++i)
        if (bits_[i] >> 24) bits_[i] = ChangeHue(bits_[i], step);
}

void TZoBitmap::ChangeBitmapBrightness(int step) {
    for (int i = 0, n = width_ * height_; i < n; ++i)
        if (bits_[i] >> 24) bits_[i] = ChangeBrightness(bits_[i], step);
}

void TZoBitmap::SetAlpha(Byte alpha) {
    if (bits_) FillAlpha(bits_, width_ * height_, alpha);
}

void TZoBitmap::SetAlpha(Byte alpha, const TRect& r) {
    const TRect c = Intersection(r, {0, 0, width_, height_});
    // The fill takes inclusive right and bottom edges while TRect excludes them, hence the -1
    // below. An empty bitmap also stops here, since its clipped rectangle has no area.
    if (Positive(c))
        FillAlphaRect(bits_, width_, height_, c.Left, c.Top, c.Right - 1, c.Bottom - 1, alpha);
}

// AlphaBlend decides the meaning of the colour: without it the value, alpha included, overwrites
// the pixels; with it the colour is blended over what is there.
void TZoBitmap::FillRect(const TRect& r, TKColor colour) {
    const TRect c = Intersection(r, {0, 0, width_, height_});
    if (!Positive(c)) return;
    if (!AlphaBlend) {
        FillLongwordRect(bits_, width_, height_, c.Left, c.Top, c.Right - 1, c.Bottom - 1, colour);
        return;
    }
    for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left; x < c.Right; ++x) {
            TKColor* p = GetPixelPtr(x, y);
            *p = BlendPixel(colour, *p);
        }
}

// ---- Copies to a canvas -----------------------------------------------------------------
void TZoBitmap::Draw(TCanvas* dc, int x, int y, bool transparent) {
    Draw(dc, {x, y, x + width_, y + height_}, {0, 0, width_, height_}, transparent);
}

void TZoBitmap::Draw(TCanvas* dc, int x, int y, const TRect& src, bool transparent) {
    Draw(dc, {x, y, x + src.Width(), y + src.Height()}, src, transparent);
}

void TZoBitmap::Draw(TCanvas* dc, const TRect& dst, const TRect& src, bool transparent) {
    // All canvas copies end up here, so the null, empty and inverted cases are dropped once for
    // the other overloads, tiles and frames.
    if (!dc || !bits_ || !Positive(src) || !Positive(dst)) return;
    // A source wholly outside the bitmap has nothing to give. One that is partly outside goes on:
    // StepCopy leaves out the missing pixels.
    if (!Positive(Intersection(src, {0, 0, width_, height_}))) return;
    DIBSECTIONINFO dib;
    if (GetDibSection(dc, &dib)) {
        // A 32-bit surface: copied by software, without a round trip through the platform.
        TPoint org;
        // The window origin is the logical coordinate that falls on pixel 0, so subtracting it
        // turns logical positions into surface pixels. With an origin of 10, a destination at 12
        // lands in column 2.
        GetWindowOrgEx(dc, &org);
        TRect d = dst;
        OffsetRect(d, -org.X, -org.Y);
        // Both variants copy whole 32-bit values without blending, alpha included; the transparent
        // one merely skips key pixels and leaves the background there.
        if (transparent)
            StepCopy(bits_, width_, height_, src, dib.Bits, dib.Width, dib.Height, d,
                     [](TKColor s, TKColor& o) { if (!IsKeyPixel(s)) o = s; });
        else
            StepCopy(bits_, width_, height_, src, dib.Bits, dib.Width, dib.Height, d,
                     [](TKColor s, TKColor& o) { o = s; });
        return;
    }
    if (!transparent) {
        StretchBlt(dc, dst.Left, dst.Top, dst.Width(), dst.Height(), Canvas(), src.Left,
                   src.Top, src.Width(), src.Height(), SRCCOPY);
    } else if (TransparentBltFunc) {
        TransparentBltFunc(dc, dst.Left, dst.Top, dst.Width(), dst.Height(), Canvas(), src.Left,
                           src.Top, src.Width(), src.Height(), ckTransparent);
    } else {
        SoftwareKeyedDraw(dc, dst, src);
    }
}

// Builds the result off screen: the background is read into a temporary bitmap, the pixels that
// are not the key are stepped over it, and the finished block is written back opaquely. This
// avoids the need for a platform keyed copy.
void TZoBitmap::SoftwareKeyedDraw(TCanvas* dc, const TRect& dst, const TRect& src) {
    TZoBitmap temp;
    temp.SetSize(dst.Width(), dst.Height());
    // A surface that cannot be read back (a window outside its paint) takes the keyed copy
    // directly rather than a background of undefined pixels.
    if (!BitBlt(temp.Canvas(), 0, 0, dst.Width(), dst.Height(), dc, dst.Left, dst.Top, SRCCOPY)) {
        KeyedCopy(dc, dst.Left, dst.Top, dst.Width(), dst.Height(), Canvas(), src.Left, src.Top,
                  src.Width(), src.Height(), ckTransparent);
        return;
    }
    StepCopy(bits_, width_, height_, src, temp.bits_, temp.width_, temp.height_,
             {0, 0, dst.Width(), dst.Height()},
             [](TKColor s, TKColor& o) { if (!IsKeyPixel(s)) o = s; });
    // Drawn with transparent off, so the call takes a plain copy and cannot come back into this
    // method.
    temp.Draw(dc, dst.Left, dst.Top, false);
}

// ---- Copies to another bitmap -----------------------------------------------------------
void TZoBitmap::Draw(TZoBitmap* bitmap, int x, int y) {
    Draw(bitmap, {x, y, x + width_, y + height_}, {0, 0, width_, height_});
}

void TZoBitmap::Draw(TZoBitmap* bitmap, int x, int y, const TRect& src) {
    Draw(bitmap, {x, y, x + src.Width(), y + src.Height()}, src);
}

void TZoBitmap::Draw(TZoBitmap* bitmap, const TRect& dst, const TRect& src) {
    // The overloads above pass their arguments on unchecked, so a null or empty target is caught
    // here. Rectangles need no check, because StepCopy returns on empty ones.
    if (!bitmap || !bitmap->bits_ || !bits_) return;
    // The flag of the bitmap being drawn decides, not that of the target.
    if (!AlphaBlend) {
        // A plain copy keeps every byte, alpha included.
        StepCopy(bits_, width_, height_, src, bitmap->bits_, bitmap->width_, bitmap->height_,
                 dst, [](TKColor s, TKColor& o) { o = s; });
        return;
    }
    StepCopy(bits_, width_, height_, src, bitmap->bits_, bitmap->width_, bitmap->height_, dst,
             [](TKColor s, TKColor& o) { o = BlendPixel(s, o); });
}

// Puts source underneath this bitmap, the reverse of Draw. Where this bitmap has zero alpha the
// source pixel is taken whole, where it is opaque nothing changes, and in between its own pixel is
// blended over the source. The copy is unscaled, and AlphaBlend plays no part.
void TZoBitmap::MergeDraw(TZoBitmap* source, int x, int y, const TRect& src) {
    if (!source || !source->bits_ || !bits_) return;
    const TRect c = Intersection(src, {0, 0, source->width_, source->height_});
    for (int sy = c.Top; sy < c.Bottom; ++sy) {
        // Measured from src.Top and not from the clipped top, so clipping does not move the
        // picture. With y = 10 and src.Top = 5, source row 7 lands on row 12.
        const Int64 dy = Int64(y) + sy - src.Top;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = c.Left; sx < c.Right; ++sx) {
            const Int64 dx = Int64(x) + sx - src.Left;
            if (dx < 0 || dx >= width_) continue;
            TKColor* d = GetPixelPtr(int(dx), int(dy));
            const TKColor s = *source->GetPixelPtr(sx, sy);
            const TKColor a = *d >> 24;
            if (a == 0)
                *d = s;
            else if (a != 255)
                *d = BlendPixel(*d, s);
        }
    }
}

// ---- Tiles and nine-slices --------------------------------------------------------------
namespace {

// Calls draw(tile, sourcePart) for every tile of src's size that covers dst.
template <class F>
void ForEachTile(const TRect& dst, const TRect& src, F draw) {
    const int w = src.Width(), h = src.Height();
    // A source without width or height would never advance the loops below.
    if (w <= 0 || h <= 0 || !Positive(dst)) return;
    // Counted in 64 bits, because the last step past a right edge near the int limit would
    // overflow.
    for (Int64 x = dst.Left; x < dst.Right; x += w)
        for (Int64 y = dst.Top; y < dst.Bottom; y += h) {
            // The last tile in each direction is cut to dst. Covering 100 pixels with a 40-pixel
            // source gives tiles at 0, 40 and 80, the last one 20 wide.
            TRect tile = Intersection({int(x), int(y), int(std::min<Int64>(x + w, 0x7FFFFFFF)),
                                       int(std::min<Int64>(y + h, 0x7FFFFFFF))},
                                      dst);
            // The source part shrinks with the tile, so an edge tile shows the first 20 columns at
            // full scale and is not squeezed.
            draw(tile, TRect{src.Left, src.Top, src.Left + tile.Width(), src.Top + tile.Height()});
        }
}

}  // namespace

void TZoBitmap::DrawTile(TZoBitmap* bitmap, const TRect& dst, const TRect& src) {
    ForEachTile(dst, src, [&](const TRect& t, const TRect& s) { Draw(bitmap, t, s); });
}

void TZoBitmap::DrawTile(TCanvas* dc, const TRect& dst, const TRect& src, bool transparent) {
    ForEachTile(dst, src, [&](const TRect& t, const TRect& s) { Draw(dc, t, s, transparent); });
}

// Takes src before dst, the other way round from Draw and DrawTile, so take care when swapping one
// call for another. A margin of zero gives an empty source piece, which is skipped.
void TZoBitmap::DrawMarginRect(TZoBitmap* bitmap, const TRect& src, const TRect& dst,
                               bool stretch) {
    if (!Positive(src)) return;
    if (stretch)
        Draw(bitmap, dst, src);
    else
        DrawTile(bitmap, dst, src);
}

void TZoBitmap::DrawMarginRect(TCanvas* dc, const TRect& src, const TRect& dst, bool stretch,
                               bool transparent) {
    if (!Positive(src)) return;
    if (stretch)
        Draw(dc, dst, src, transparent);
    else
        DrawTile(dc, dst, src, transparent);
}

namespace {

// The nine pieces of a frame, in drawing order: centre, top, bottom, left, right edges (each
// stretched or tiled), then the four corners unscaled.
template <class Piece, class Corner>
void NineSlice(const TRect& d, const TRect& s, int L, int T, int R, int B, Piece piece,
               Corner corner) {
    // With a source 30 wide, a destination 100 wide and side margins of 10, source columns 10 to
    // 20 fill destination columns 10 to 90. The source and destination pieces must use the same
    // margins, or the edges would no longer meet the corners.
    piece(TRect{s.Left + L, s.Top + T, s.Right - R, s.Bottom - B},
          TRect{d.Left + L, d.Top + T, d.Right - R, d.Bottom - B});
    piece(TRect{s.Left + L, s.Top, s.Right - R, s.Top + T},
          TRect{d.Left + L, d.Top, d.Right - R, d.Top + T});
    piece(TRect{s.Left + L, s.Bottom - B, s.Right - R, s.Bottom},
          TRect{d.Left + L, d.Bottom - B, d.Right - R, d.Bottom});
    piece(TRect{s.Left, s.Top + T, s.Left + L, s.Bottom - B},
          TRect{d.Left, d.Top + T, d.Left + L, d.Bottom - B});
    piece(TRect{s.Right - R, s.Top + T, s.Right, s.Bottom - B},
          TRect{d.Right - R, d.Top + T, d.Right, d.Bottom - B});
    // Corners come last and keep their size, so they win where a small destination makes pieces
    // overlap. At a width of 15 with margins of 10 the middle is inverted and draws nothing, and
    // the right corner starts at 5 and covers part of the left one.
    corner(d.Left, d.Top, TRect{s.Left, s.Top, s.Left + L, s.Top + T});
    corner(d.Right - R, d.Top, TRect{s.Right - R, s.Top, s.Right, s.Top + T});
    corner(d.Left, d.Bottom - B, TRect{s.Left, s.Bottom - B, s.Left + L, s.Bottom});
    corner(d.Right - R, d.Bottom - B, TRect{s.Right - R, s.Bottom - B, s.Right, s.Bottom});
}

}  // namespace

void TZoBitmap::DrawMargin(TZoBitmap* bitmap, const TRect& dst, const TRect& src, int left,
                           int top, int right, int bottom, bool stretch) {
    // Without margins there is no frame, so the whole source is scaled to dst even when stretch is
    // false; tiling applies only once a margin is set.
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        Draw(bitmap, dst, src);
        return;
    }
    NineSlice(
        dst, src, left, top, right, bottom,
        [&](const TRect& s, const TRect& d) { DrawMarginRect(bitmap, s, d, stretch); },
        [&](int x, int y, const TRect& s) { Draw(bitmap, x, y, s); });
}

void TZoBitmap::DrawMargin(TCanvas* dc, const TRect& dst, const TRect& src, int left, int top,
                           int right, int bottom, bool stretch, bool transparent) {
    // Same rule as for a bitmap target: no margins means one scaled copy, whatever stretch says.
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        Draw(dc, dst, src, transparent);
        return;
    }
    NineSlice(
        dst, src, left, top, right, bottom,
        [&](const TRect& s, const TRect& d) { DrawMarginRect(dc, s, d, stretch, transparent); },
        [&](int x, int y, const TRect& s) { Draw(dc, x, y, s, transparent); });
}

// ---- Storage ----------------------------------------------------------------------------
void TZoBitmap::SaveToStream(TStream* s) {
    // The layout is the name, the width and height as 32-bit little-endian values, then four bytes
    // per pixel row by row. LoadFromStream reads the same order, so both must change together. An
    // empty bitmap is stored as 0 x 0 with no pixels, and AlphaBlend is not stored.
    WriteString(s, Name);
    Byte head[8];
    le::Store32(head, Cardinal(width_));
    le::Store32(head + 4, Cardinal(height_));
    s->WriteBuffer(head, 8);
    if (bits_) {
        std::vector<Byte> raw(std::size_t(width_) * height_ * 4);
        for (std::size_t i = 0, n = std::size_t(width_) * height_; i < n; ++i)
            le::Store32(raw.data() + i * 4, bits_[i]);
        s->WriteBuffer(raw.data(), Int64(raw.size()));
    }
}

void TZoBitmap::LoadFromStream(TStream* s) {
    Name = ReadString(s);
    Byte head[8];
    s->ReadBuffer(head, 8);
    const int w = int(le::Load32(head)), h = int(le::Load32(head + 4));
    // The size comes from a file: checked against what the stream holds before allocating,
    // also when a negative size (whose pixels are not read) would allocate its absolute value.
    const Int64 pixels = std::llabs(Int64(w)) * std::llabs(Int64(h));
    // The division guards the multiplication by 4: two sides of 2^31 give 2^62 pixels, which fits
    // in 64 bits, but four times that does not.
    if (pixels > INT64_MAX / 4 || !StreamHolds(s, pixels * 4)) throw EReadError("Stream read error");
    SetSize(w, h);
    // SetSize may settle on another size than the file gave: -2 x 3 becomes 2 x 3. The buffer and
    // loop below use w and h directly, so they may run only when both match the surface.
    if (width_ != w || height_ != h) return;
    std::vector<Byte> raw(std::size_t(w) * h * 4);
    s->ReadBuffer(raw.data(), Int64(raw.size()));
    for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i)
        bits_[i] = le::Load32(raw.data() + i * 4);
}

void TZoBitmap::SaveToFile(const AnsiString& fileName) {
    // The whole picture is built in memory first, so an error while composing it leaves an
    // existing file untouched.
    TMemoryStream m;
    SaveToStream(&m);
    m.SaveToFile(fileName);
}

void TZoBitmap::LoadFromFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TZoBitmap::LoadFromBmpStream(TStream* s) {
    TBitmap b;
    b.LoadFromStream(s);
    // Goes through Assign, which makes every pixel opaque.
    Assign(&b);
}

void TZoBitmap::LoadFromBmpFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromBmpStream(&f);
}

void TZoBitmap::SaveToBmpFile(const AnsiString& fileName) {
    TBitmap b;
    b.Assign(this);
    TMemoryStream m;
    b.SaveToStream(&m);
    m.SaveToFile(fileName);
}

// Reads a PCX picture with one palette index per pixel. Data it refuses leaves the bitmap as it
// was and the stream back at its start position, without an exception, so a caller can't tell from
// a return value that nothing was loaded.
void TZoBitmap::LoadFromPcxStream(TStream* s) {
    const Int64 start = s->Position(), size = s->Size();
    Byte h[128];
    // Nothing has been read yet, so the position needs no restoring here.
    if (size - start < 128) return;
    s->ReadBuffer(h, 128);
    if (h[0] != 10 && h[0] != 205) {
        s->SetPosition(start);
        return;
    }
    TKColor palette[256] = {};
    if (h[1] == 3) {
        std::copy(std::begin(kSystemPalette16), std::end(kSystemPalette16), palette);
    } else {
        // The palette is the last 768 bytes of the stream, with one byte before it, and neither
        // may reach back into the 128-byte header. Since it is found from the end, the picture
        // must be the last thing in the stream.
        if (size - 769 < start + 128) {
            s->SetPosition(start);
            return;
        }
        Byte raw[768];
        s->SetPosition(size - 768);
        s->ReadBuffer(raw, 768);
        // Three bytes in the order red, green, blue become one opaque pixel: 0x10, 0x20, 0x30
        // gives 0xFF102030.
        for (int i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | Cardinal(raw[i * 3]) << 16 | Cardinal(raw[i * 3 + 1]) << 8 |
                         raw[i * 3 + 2];
        // Back to the first byte after the header, since reading the palette moved the position to
        // the end.
        s->SetPosition(start + 128);
    }
    // The header stores inclusive edges, hence the + 1: 0 to 639 is a width of 640.
    const int width = int(le::Load16(h + 8)) - int(le::Load16(h + 4)) + 1;
    const int height = int(le::Load16(h + 10)) - int(le::Load16(h + 6)) + 1;
    if (width <= 0 || height <= 0) {
        s->SetPosition(start);
        return;
    }
    // The decoded length of one line is planes times bytes per line. It can be longer than the
    // width, through padding, or shorter.
    const Int64 line = Int64(h[65]) * le::Load16(h + 66);
    // The size comes from the file: bounded by what its data can give, as every picture
    // reader's is (a 129-byte header took a gigabyte and seconds of filling). A run gives
    // at most 63 pixels for its two bytes.
    constexpr Int64 kPcxPixelsPerByte = 64;
    if (!gdi::DeclaredSizeFits(width, height, size - start - 128, kPcxPixelsPerByte)) {
        s->SetPosition(start);
        return;
    }
    SetSize(width, height);
    // Decoded a line at a time: each row takes the first bytes its line holds; columns
    // beyond the line and rows the data does not reach are palette entry 0.
    const bool rle = h[2] == 1;
    // Only the first bytes of a line are drawn, and only they are kept: a line may claim
    // 16M bytes while the file holds a few.
    const std::size_t copy = std::size_t(std::min<Int64>(width, line));
    std::vector<Byte> row(copy);
    Byte buf[4096];
    int have = 0, at = 0, runLeft = 0;
    Byte runValue = 0;
    bool endOfData = false;
    // Hands out one byte from a 4096-byte buffer and returns false when the data has run out. The
    // end is remembered, so the remaining rows do not ask the stream again.
    auto next = [&](Byte& b) {
        if (at == have) {
            if (endOfData) return false;
            have = int(s->Read(buf, sizeof buf));
            at = 0;
            if (have <= 0) {
                have = 0;
                endOfData = true;
                return false;
            }
        }
        b = buf[at++];
        return true;
    };
    // The position in the data and any unfinished run carry over from row to row, so the rows must
    // be decoded in order and in full, even where a line is wider than the picture.
    for (int y = 0; y < height; ++y) {
        Int64 out = 0;
        while (out < line) {
            if (runLeft > 0) {
                // A run may cross the end of a line. With a line of 8 and a run of 10, this row
                // takes 8 and the other 2 open the next row.
                const Int64 n = std::min<Int64>(runLeft, line - out);
                if (out < Int64(copy))
                    std::fill(row.begin() + std::ptrdiff_t(out), row.begin() + std::ptrdiff_t(std::min<Int64>(out + n, Int64(copy))),
                              runValue);
                out += n;
                runLeft -= int(n);
                continue;
            }
            Byte b;
            // Leaves only this row's loop; the rest of the row is cleared below, and later rows
            // come here again and end at once.
            if (!next(b)) break;
            // The two top bits mark a run and the low six give its length: 0xC5 0x07 stands for
            // five bytes of 7. A plain value of 192 or more therefore has to be stored as a run of
            // one, such as 0xC1 0xFF. A length of zero uses up its value byte and yields nothing.
            if (rle && b >= 192) {
                if (!next(runValue)) break;
                runLeft = b & 0x3F;
            } else {
                if (out < Int64(copy)) row[std::size_t(out)] = b;
                // Counted even beyond the kept bytes, because padding must be consumed for the
                // next row to start at the right place.
                ++out;
            }
        }
        // Only the bytes drawn are cleared: a line may be 16M bytes long while the data ran
        // out long before, and clearing whole lines took minutes.
        if (out < Int64(copy)) std::fill(row.begin() + std::ptrdiff_t(out), row.end(), Byte(0));
        TKColor* px = GetPixelPtr(0, y);
        for (int x = 0; x < width; ++x) px[x] = palette[std::size_t(x) < copy ? row[std::size_t(x)] : 0];
    }
}

// ---- Assignment -------------------------------------------------------------------------
void TZoBitmap::Assign(TPersistent* Source) {
    if (auto* z = dynamic_cast<TZoBitmap*>(Source)) {
        // Assigning a bitmap to itself does nothing, not even an OnChange.
        if (z == this) return;
        // An empty source hands over its name and flag only; this bitmap keeps its size and
        // pixels.
        if (z->bits_) {
            SetSize(z->width_, z->height_);
            std::copy_n(z->bits_, std::size_t(width_) * height_, bits_);
        }
        Name = z->Name;
        AlphaBlend = z->AlphaBlend;
        // Needed even though SetSize reports a new size: the pixels were copied after that, and
        // with an equal size SetSize stays silent.
        Changed();
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        // Comes back with the graphic itself, so the branches below do the copying. A picture
        // without a graphic changes nothing.
        if (p->Graphic()) Assign(p->Graphic());
        return;
    }
    // Tested before TGraphic, since a TBitmap is also a TGraphic and would otherwise miss the
    // direct copy.
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        SetSize(b->Width(), b->Height());
        // SetSize ignores a zero size, so an empty source can leave this bitmap without a surface
        // to copy to.
        if (Empty()) return;
        BitBlt(Canvas(), 0, 0, width_, height_, b->Canvas(), 0, 0, SRCCOPY);
        // Platform drawing does not supply a usable alpha, so the whole bitmap is made opaque
        // afterwards; blended draws would otherwise treat the pixels as transparent.
        SetAlpha(255);
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetSize(g->Width(), g->Height());
        if (Empty()) return;
        g->Draw(Canvas(), {0, 0, width_, height_});
        SetAlpha(255);
        return;
    }
    TPersistent::Assign(Source);
}

void TZoBitmap::AssignTo(TPersistent* Dest) {
    // The clipboard is given a TBitmap, made by calling this method again with the temporary as
    // the target.
    if (auto* clipboard = dynamic_cast<TClipboard*>(Dest)) {
        TBitmap copy;
        AssignTo(&copy);
        clipboard->Assign(&copy);
        return;
    }
    TBitmap* b = dynamic_cast<TBitmap*>(Dest);
    // A picture is filled through its own bitmap, after which both kinds of target share the code
    // below.
    if (auto* p = dynamic_cast<TPicture*>(Dest)) b = p->Bitmap();
    if (!b) {
        TPersistent::AssignTo(Dest);
        return;
    }
    b->SetSize(width_, height_);
    // Copied without keying, so key pixels arrive in the target as their plain colour.
    if (!Empty()) Draw(b->Canvas(), 0, 0, false);
}

// Returns a new link that the caller has to free. It refers to this bitmap and does not copy the
// pixels, so it must not be used after the bitmap is gone. The mask flags are not worked out here;
// CheckingMasked does that.
TZoBitmapLink* TZoBitmap::GetBitmapLink(const TRect& r) {
    auto* link = new TZoBitmapLink;
    link->Image = this;
    link->Name = Name;
    link->Rect = r;
    return link;
}

TZoBitmapLink* TZoBitmap::GetBitmapLink(const AnsiString& rectText) {
    return GetBitmapLink(StringToRect(rectText));
}

// ---- Bitmap links -----------------------------------------------------------------------
void TZoBitmapLink::Assign(TPersistent* Source) {
    auto* l = dynamic_cast<TZoBitmapLink*>(Source);
    if (!l) {
        TPersistent::Assign(Source);
        return;
    }
    // Both links then refer to the same bitmap. The mask flags are copied as they stand, which
    // saves another scan.
    Image = l->Image;
    Rect = l->Rect;
    Name = l->Name;
    Masked = l->Masked;
    MaskedBorder = l->MaskedBorder;
    MaskedAngles = l->MaskedAngles;
}

bool TZoBitmapLink::Assigned() const { return Image && Positive(Rect); }

namespace {

// True for the key colour and for any alpha below 255. ckNone is excluded first because GetPixel
// returns it for positions outside the image.
bool SeeThrough(TKColor c) { return c != ckNone && (c == ckTransparent || (c >> 24) < 255); }

// Left and top belong to the area, right and bottom do not, so neighbouring areas never claim the
// same pixel.
bool Inside(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

}  // namespace

void TZoBitmapLink::CheckingMasked() { CheckingMasked(TRect{}); }

// Scans the link's rectangle and records where see-through pixels lie: the corners, the edges
// between them or the centre, using the same nine areas as DrawMargin. The flags are a snapshot,
// so call it again after the image, the rectangle or the margins change.
void TZoBitmapLink::CheckingMasked(const TRect& m) {
    Masked = MaskedBorder = MaskedAngles = false;
    if (!Image) return;
    const int L = m.Left, T = m.Top, R = m.Right, B = m.Bottom;
    const int W = Rect.Width(), H = Rect.Height();
    // Without margins there is one area, so only Masked can be set and the scan stops at the first
    // hit.
    if (L == 0 && T == 0 && R == 0 && B == 0) {
        for (int x = Rect.Left; x < Rect.Right && !Masked; ++x)
            for (int y = Rect.Top; y < Rect.Bottom; ++y)
                if (SeeThrough(Image->GetPixel(x, y))) {
                    Masked = true;
                    break;
                }
        return;
    }
    for (int x = Rect.Left; x < Rect.Right; ++x)
        for (int y = Rect.Top; y < Rect.Bottom; ++y) {
            if (!SeeThrough(Image->GetPixel(x, y))) continue;
            // Margins are measured from the link's rectangle, not from the image, so the position
            // is made relative first.
            const int px = x - Rect.Left, py = y - Rect.Top;
            // With a 30 x 30 rectangle and margins of 5, a see-through pixel at (27, 2) lies in
            // the top right corner, (10, 2) on the top edge and (10, 10) in the centre. With
            // margins set, Masked therefore speaks for the centre alone.
            if (Inside(px, py, 0, 0, L, T) || Inside(px, py, W - R, 0, W, T) ||
                Inside(px, py, W - R, H - B, W, H) || Inside(px, py, 0, H - B, L, H))
                MaskedAngles = true;
            if (Inside(px, py, L, 0, W - R, T) || Inside(px, py, L, H - B, W - R, H) ||
                Inside(px, py, 0, T, L, H - B) || Inside(px, py, W - R, T, W, H - B))
                MaskedBorder = true;
            if (Inside(px, py, L, T, W - R, H - B)) Masked = true;
        }
}

void TZoBitmapLink::Draw(TCanvas* dc, int x, int y) {
    // Drawn without keying, so key pixels overwrite the canvas too.
    if (Image && !Image->Empty() && Positive(Rect)) Image->Draw(dc, x, y, Rect, false);
}

void TZoBitmapLink::Draw(TZoBitmap* bitmap, int x, int y) {
    if (Image && !Image->Empty() && Positive(Rect)) Image->Draw(bitmap, x, y, Rect);
}

// ---- Bitmap lists -----------------------------------------------------------------------
void TZoBitmapList::Clear() {
    // The list owns its bitmaps, so links made from them must not be used after this.
    for (TZoBitmap* b : items_) delete b;
    items_.clear();
}

TZoBitmap* TZoBitmapList::GetBitmap(int index) const {
    return index >= 0 && index < Count() ? items_[std::size_t(index)] : nullptr;
}

// Returns the first bitmap of the name, ignoring case, whereas GetBitmapLink by name takes the
// last. With duplicate names the two can give different bitmaps.
TZoBitmap* TZoBitmapList::GetBitmapByName(const AnsiString& name) const {
    for (TZoBitmap* b : items_)
        if (SameText(b->Name, name)) return b;
    return nullptr;
}

// Puts the new bitmap in the same position, so indexes stay valid. The old one is not deleted and
// passes to the caller, while the new one now belongs to the list and is deleted by Clear. Returns
// false and changes nothing when the old bitmap is not in the list.
bool TZoBitmapList::Replace(TZoBitmap* oldBitmap, TZoBitmap* newBitmap) {
    auto it = std::find(items_.begin(), items_.end(), oldBitmap);
    if (it == items_.end()) return false;
    *it = newBitmap;
    return true;
}

TZoBitmapLink* TZoBitmapList::GetBitmapLink(TZoBitmap* bitmap, const TRect& r) const {
    // Compares pointers before anything is dereferenced, so a bitmap that is not in the list gives
    // null instead of a link.
    if (std::find(items_.begin(), items_.end(), bitmap) == items_.end()) return nullptr;
    return bitmap->GetBitmapLink(r);
}

TZoBitmapLink* TZoBitmapList::GetBitmapLink(const AnsiString& name, const TRect& r) const {
    // The last bitmap of the name, as skins that override a bitmap expect.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (SameText((*it)->Name, name)) return (*it)->GetBitmapLink(r);
    // An unknown name gives null, which callers must check; otherwise the link is new and theirs
    // to free.
    return nullptr;
}

TZoBitmapLink* TZoBitmapList::GetBitmapLink(const AnsiString& name,
                                            const AnsiString& rectText) const {
    return GetBitmapLink(name, StringToRect(rectText));
}
