// zv: utf-8 literals
// 32-bit pixel surfaces with a canvas on their own memory; polygon and data regions; MulDiv.
#include <cstdlib>
#include <cstring>
#include <new>

#include <QPainterPath>
#include <algorithm>

#include "platform/graphics/GdiInternal.h"

// Answers device queries, builds regions as lists of rectangles, and keeps 32-bit pixel surfaces
// that can be painted or addressed directly. The region makers turn their shape into a QRegion and
// store its rectangles in a new TRgn. A TDibSection owns one pixel buffer seen through two QImage
// views, and its canvas, made on first use, paints through one and is read through the other.
// GetDibSection goes the opposite way, from a canvas back to the raw pixels.
int GetDeviceCaps(TCanvas* dc, int index) {
    switch (index) {
    case LOGPIXELSX: return dc ? dc->Resolution().X : 96;
    case LOGPIXELSY: return dc ? dc->Resolution().Y : 96;
    case HORZRES: return dc ? dc->DeviceSize().cx : 0;
    case VERTRES: return dc ? dc->DeviceSize().cy : 0;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    default: return 0;
    }
}

COLORREF GetNearestColor(TCanvas*, COLORREF c) { return ColorToRGB(TColor(c)) & 0xFFFFFF; }

// Computes a * b / c through a 64-bit product, rounding halves away from zero: 7 * 1 / 2 gives (7
// + 1) / 2 = 4, and -7 * 1 / 2 gives -4. A zero divisor or a quotient outside int returns -1,
// which a caller can't tell from a true -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    Int64 p = Int64(a) * b;
    const bool negative = (p < 0) != (c < 0);
    UInt64 up = UInt64(p < 0 ? -p : p), uc = UInt64(c < 0 ? -Int64(c) : Int64(c));
    UInt64 q = (up + uc / 2) / uc;
    if (q > UInt64(negative ? 2147483648ULL : 2147483647ULL)) return -1;
    return negative ? int(-Int64(q)) : int(q);
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
    if (!points || count < 3) return nullptr;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
    auto* rgn = new TRgn;
    rgn->Rects = gdi::FromRegion(
        QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
    return rgn;
}

// The corners may come in either order. A rectangle without area gives an empty region, not null.
// The ellipse sizes are full diameters, so half of each is the corner radius.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseW, int ellipseH) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    auto* rgn = new TRgn;
    if (right <= left || bottom <= top) return rgn;
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), std::abs(ellipseW) / 2.0,
                        std::abs(ellipseH) / 2.0, Qt::AbsoluteSize);
    // Rounding the curve to whole points may push it past the edge; the intersection holds it
    // inside the rectangle.
    rgn->Rects = gdi::FromRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill) &
                                 QRegion(left, top, right - left, bottom - top));
    return rgn;
}

HRGN ExtCreateRegion(const void* xform, DWORD size, const void* data) {
    if (xform || !data || size < sizeof(RGNDATAHEADER)) return nullptr;
    RGNDATAHEADER h;
    std::memcpy(&h, data, sizeof h);
    if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != 1) return nullptr;
    // Multiplied in 64 bits: 0x10000000 rectangles of 16 bytes would wrap to 0 in 32 bits and
    // pass. The subtraction can't go below zero because size was checked first.
    if (UInt64(h.nCount) * 16 > size - sizeof(RGNDATAHEADER)) return nullptr;
    const auto* p = static_cast<const Byte*>(data) + sizeof(RGNDATAHEADER);
    // Rows of rectangles from a bitmap's runs: gathered into one region in a single pass.
    QList<QRect> rects;
    rects.reserve(qsizetype(h.nCount));
    for (DWORD i = 0; i < h.nCount; ++i, p += 16) {
        TRect r;
        std::memcpy(&r, p, 16);
        if (r.Right > r.Left && r.Bottom > r.Top) rects << ToQRect(r);
    }
    QRegion region;
    // Qt takes these as they come, expecting them sorted by row, then left to right, without
    // overlaps.
    region.setRects(rects.constData(), int(rects.size()));
    auto* rgn = new TRgn;
    rgn->Rects = gdi::FromRegion(region);
    return rgn;
}

// ---- 32-bit pixel surfaces --------------------------------------------------------------
struct TDibSection::Impl {
    QImage painted;  // ARGB32 over Bits: what the painter draws on
    QImage read;     // RGB32 over the same Bits: what copies from this surface read
};

namespace {

// The canvas paints on the ARGB32 view and hands out the RGB32 view for reading, so a copy
// from it takes every pixel's colour whatever its alpha.
class TDibCanvas : public TCanvas {
public:
    explicit TDibCanvas(TDibSection* s) : surface_(s) {}
    TDibSection* Surface() const { return surface_; }

protected:
    void CreateHandle() override { CanvasAccess::PaintOn(this, surface_->GetImpl()->painted); }
    QImage* SurfaceImage() override {
        QImage& img = surface_->GetImpl()->read;
        return img.isNull() ? nullptr : &img;
    }

private:
    TDibSection* surface_;
};

constexpr Int64 kMaxSurfaceBytes = Int64(1) << 30;

}  // namespace

TDibSection::TDibSection(int width, int height) : impl_(std::make_unique<Impl>()) {
    // Exactly 1 GB is still accepted: 16384 x 16384 x 4 bytes. A refused size or failed allocation
    // leaves both views null, so SurfaceImage returns null.
    if (width <= 0 || height <= 0 || Int64(width) * height * 4 > kMaxSurfaceBytes) return;
    // The pixels start with undefined contents; whoever needs a background must paint it.
    bits_.reset(new (std::nothrow) std::uint32_t[std::size_t(width) * std::size_t(height)]);
    if (!bits_) return;
    width_ = width;
    height_ = height;
    auto* raw = reinterpret_cast<uchar*>(bits_.get());
    impl_->painted = QImage(raw, width, height, qsizetype(width) * 4, QImage::Format_ARGB32);
    impl_->read = QImage(raw, width, height, qsizetype(width) * 4, QImage::Format_RGB32);
}

TDibSection::~TDibSection() {
    canvas_.reset();  // ends painting before the memory goes
}

TCanvas* TDibSection::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TDibCanvas>(this);
    return canvas_.get();
}

bool GetDibSection(TCanvas* dc, DIBSECTIONINFO* info) {
    // Only a TDibSection's canvas passes the cast; on failure info is left untouched.
    auto* c = dc ? dynamic_cast<TDibCanvas*>(dc->Handle()) : nullptr;
    if (!c || !info || !c->Surface()->Bits()) return false;
    info->Bits = c->Surface()->Bits();
    info->Width = c->Surface()->Width();
    info->Height = c->Surface()->Height();
    info->BitCount = 32;
    return true;
}
