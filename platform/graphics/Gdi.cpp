// The Windows drawing routines on a canvas: pens and brushes, clipping, origins, raster
// operations, 3-D edges and frame controls.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include <QPaintEngine>

#include "platform/graphics/GdiInternal.h"

namespace gdi {

// The shift from logical to device pixels in text mode: the window origin maps onto the viewport
// origin. Window x 3 and viewport x 10 move everything right by 7. It leaves out the metric scale,
// so callers test Scaled first where that matters.
QPoint Offset(TCanvas* c) {
    const auto& s = c->DCState();
    return {s.ViewportOrg.X - s.WindowOrg.X, s.ViewportOrg.Y - s.WindowOrg.Y};
}

bool Scaled(TCanvas* c) { return c->DCState().MapMode == MM_LOMETRIC; }

QTransform LogicalToDevice(TCanvas* c) {
    const auto& s = c->DCState();
    double sx = 1, sy = 1;
    if (s.MapMode == MM_LOMETRIC) {
        // One unit is a tenth of a millimetre and an inch holds 254 of them, so at 300 dots per
        // inch 254 units become 300 pixels. The y scale is negative because metric y grows
        // upwards.
        sx = c->Resolution().X / 254.0;
        sy = -c->Resolution().Y / 254.0;
    }
    // The window origin is scaled before it is subtracted, since it is in logical units, while the
    // viewport origin is already in pixels. This makes the window origin land exactly on the
    // viewport origin.
    return QTransform(sx, 0, 0, sy, s.ViewportOrg.X - s.WindowOrg.X * sx,
                      s.ViewportOrg.Y - s.WindowOrg.Y * sy);
}

QPoint ToDevice(TCanvas* c, int x, int y) {
    if (!Scaled(c)) return QPoint(x, y) + Offset(c);
    // Metric results are rounded to the nearest pixel, whereas text mode is a plain integer shift
    // with no loss.
    return LogicalToDevice(c).map(QPointF(x, y)).toPoint();
}

QRect ToDevice(TCanvas* c, int x, int y, int w, int h) {
    if (!Scaled(c)) return QRect(QPoint(x, y) + Offset(c), QSize(w, h));
    // Both corners are converted and the size is taken between them, so rectangles sharing a
    // logical edge also share a device edge, with no gap from rounding. With y up a positive
    // height comes out negative, and callers must normalise it or treat it as a flip.
    QPoint a = ToDevice(c, x, y), b = ToDevice(c, x + w, y + h);
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

// Replaces the painter's transform with the canvas's base one, so coordinates that ToDevice has
// already converted are not mapped twice. Fetch the painter first and convert the coordinates
// yourself.
void UseDevice(TCanvas* c, QPainter* p) { p->setWorldTransform(CanvasAccess::BaseTransform(c)); }

namespace {
// Large enough to stand for an unlimited clip, yet small enough that twice the value, plus
// ordinary shifts, still fits an int.
constexpr int kHuge = 1 << 24;
const QRect kEverything(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge);
}  // namespace

// Empty and reversed rectangles are dropped and overlapping ones merge. Passing a list through
// here and FromRegion therefore yields separate, non-empty rectangles, which the region counts
// depend on.
QRegion ToRegion(const std::vector<TRect>& rects) {
    QRegion r;
    for (const auto& t : rects)
        if (!IsRectEmpty(t)) r += ToQRect(t);
    return r;
}

std::vector<TRect> FromRegion(const QRegion& r) {
    std::vector<TRect> out;
    for (const QRect& q : r) out.push_back(FromQRect(q));
    return out;
}

QRegion DeviceClip(TCanvas* c) {
    const auto& s = c->DCState();
    // ClipSet separates no clip at all from a clip that has become empty. An empty list with the
    // flag set must hide everything, so testing the list alone would be wrong.
    return s.ClipSet ? ToRegion(s.Clip) : QRegion(kEverything);
}

// Returns false when the pen draws nothing. Otherwise the painter is left with the pen and the
// mode's composition operator, which stays in force until someone resets it. A negative forceWidth
// means the pen's own width.
bool ApplyPen(QPainter* p, const TPen& pen, int forceWidth) {
    if (pen.Style() == psClear || pen.Mode() == pmNop) {
        p->setPen(Qt::NoPen);
        return false;
    }
    COLORREF c = ColorToRGB(pen.Color());
    auto mode = QPainter::CompositionMode_SourceOver;
    switch (pen.Mode()) {
        // Black, white and inverted copy do not depend on the destination, so changing the colour
        // is enough. The other special modes need a raster operation that reads what is already
        // there.
        case pmBlack: c = 0; break;
        case pmWhite: c = 0xFFFFFF; break;
        case pmNot: mode = QPainter::RasterOp_NotDestination; break;
        case pmNotCopy: c = ~c & 0xFFFFFF; break;
        case pmMergePenNot: mode = QPainter::RasterOp_SourceOrNotDestination; break;
        case pmMaskPenNot: mode = QPainter::RasterOp_SourceAndNotDestination; break;
        case pmMergeNotPen: mode = QPainter::RasterOp_NotSourceOrDestination; break;
        case pmMaskNotPen: mode = QPainter::RasterOp_NotSourceAndDestination; break;
        case pmMerge: mode = QPainter::RasterOp_SourceOrDestination; break;
        case pmNotMerge: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
        case pmMask: mode = QPainter::RasterOp_SourceAndDestination; break;
        case pmNotMask: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
        case pmXor: mode = QPainter::RasterOp_SourceXorDestination; break;
        case pmNotXor: mode = QPainter::RasterOp_NotSourceXorDestination; break;
        default: break;
    }
    int w = forceWidth >= 0 ? forceWidth : pen.Width();
    QPen q(Rgb(c));
    if (w <= 1) {
        // One-pixel pens: flat caps leave out the end point of every line, as GDI does.
        q.setWidth(0);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
        switch (pen.Style()) {
            case psDash: q.setDashPattern({18, 6}); break;
            case psDot: q.setDashPattern({3, 3}); break;
            case psDashDot: q.setDashPattern({9, 6, 3, 6}); break;
            case psDashDotDot: q.setDashPattern({9, 3, 3, 3, 3, 3}); break;
            default: break;
        }
    } else {
        // Wide pens take no dash pattern: a dashed style with width 2 or more draws solid.
        q.setWidth(w);
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    }
    p->setCompositionMode(mode);
    p->setPen(q);
    return true;
}

// Draws from the first point up to but not including the last, so joined segments do not paint a
// shared point twice, which would cancel out under XOR. ApplyPen must have run, because the colour
// comes from the painter's pen. If phase is given, it carries the dash position on to the next
// segment.
void Line(QPainter* p, const TPen& pen, int x1, int y1, int x2, int y2, int* phase) {
    if (x1 == x2 && y1 == y2) return;
    if (pen.Width() > 1) {
        p->drawLine(x1, y1, x2, y2);
        return;
    }
    const QColor color = p->pen().color();
    if (pen.Style() == psSolid || pen.Style() == psInsideFrame) {
        if (y1 == y2) {
            // The range is adjusted so that the end point stays out in either direction: from 2 to
            // 5 fills 2 to 4, and from 5 to 2 fills 3 to 5.
            int a = x2 > x1 ? x1 : x2 + 1, b = x2 > x1 ? x2 - 1 : x1;
            p->fillRect(QRect(a, y1, b - a + 1, 1), color);
            return;
        }
        if (x1 == x2) {
            int a = y2 > y1 ? y1 : y2 + 1, b = y2 > y1 ? y2 - 1 : y1;
            p->fillRect(QRect(x1, a, 1, b - a + 1), color);
            return;
        }
    }
    // Bresenham from the start point, so the end point is the one left out.
    static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6},
        kDashDotDot{9, 3, 3, 3, 3, 3};
    const std::vector<int>* pattern = nullptr;
    switch (pen.Style()) {
        case psDash: pattern = &kDash; break;
        case psDot: pattern = &kDot; break;
        case psDashDot: pattern = &kDashDot; break;
        case psDashDotDot: pattern = &kDashDotDot; break;
        default: break;
    }
    int period = 0;
    if (pattern)
        for (int v : *pattern) period += v;
    // Counts pixels since the pattern began. Starting from the caller's value keeps dashes running
    // evenly round the corners of a polyline.
    int step = phase ? *phase : 0;
    auto on = [&](int i) {
        if (!pattern) return true;
        int k = i % period;
        for (std::size_t j = 0; j < pattern->size(); ++j) {
            // Even entries are dashes and odd ones gaps. For the dash style the period is 24:
            // steps 0 to 17 are drawn, 18 to 23 skipped, and step 24 starts again.
            if (k < (*pattern)[j]) return j % 2 == 0;
            k -= (*pattern)[j];
        }
        return true;
    };
    QPolygon pts;
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy, x = x1, y = y1;
    // The test comes before the point is added, which leaves out the end. From (0,0) to (4,2) the
    // points are (0,0), (1,1), (2,1) and (3,2). Skipped dash pixels still advance the step count.
    while (x != x2 || y != y2) {
        if (on(step)) pts << QPoint(x, y);
        ++step;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (phase) *phase = step;
    // The current pen may be dashed and flat-capped, so a plain one-pixel pen draws the points,
    // and the old pen goes back afterwards for the caller's next segment.
    QPen dotPen(color);
    dotPen.setWidth(0);
    dotPen.setCapStyle(Qt::SquareCap);
    QPen old = p->pen();
    p->setPen(dotPen);
    p->drawPoints(pts);
    p->setPen(old);
}

namespace {

Qt::BrushStyle HatchStyle(TBrushStyle s) {
    switch (s) {
        case bsHorizontal: return Qt::HorPattern;
        case bsVertical: return Qt::VerPattern;
        case bsFDiagonal: return Qt::FDiagPattern;
        case bsBDiagonal: return Qt::BDiagPattern;
        case bsCross: return Qt::CrossPattern;
        case bsDiagCross: return Qt::DiagCrossPattern;
        default: return Qt::SolidPattern;
    }
}

}  // namespace

// A non-empty bitmap wins over the style and colour. False means there is nothing to fill with,
// and the painter then has no brush.
bool ApplyBrush(QPainter* p, TCanvas* c) {
    TBrush& b = *c->Brush();
    if (b.Style() == bsClear && !b.Bitmap()) {
        p->setBrush(Qt::NoBrush);
        return false;
    }
    QColor color = Rgb(ColorToRGB(b.Color()));
    if (b.Bitmap() && !b.Bitmap()->Empty()) {
        p->setBrush(QBrush(BitmapImage(b.Bitmap())));
    } else if (b.Style() == bsSolid) {
        p->setBrush(QBrush(color));
    } else {
        p->setBrush(QBrush(color, HatchStyle(b.Style())));
        // In opaque mode the gaps between hatch lines take the canvas's background colour. Without
        // this they would let the old picture show through.
        if (c->DCState().BkMode == OPAQUE) {
            p->setBackgroundMode(Qt::OpaqueMode);
            p->setBackground(Rgb(c->DCState().BkColor));
        }
    }
    return true;
}

// ---- Raster operations ------------------------------------------------------------------
namespace {

// Running total of the pixels that the blits produce in temporary images, read through
// BlitPixelsMade. It is atomic, so blits on several threads do not lose counts.
std::atomic<std::int64_t> g_pixelsMade{0};

// A rectangle of img as 32-bit pixels, black where it lies outside img.
QImage Crop(const QImage& img, const QRect& r) {
    g_pixelsMade += std::int64_t(r.width()) * r.height();
    QImage out(r.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    // Just the overlap is copied, placed at its offset inside r. The rest keeps the black fill
    // from above, so r may reach past the image on any side.
    QRect part = r.intersected(img.rect());
    if (!part.isEmpty()) {
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(part.topLeft() - r.topLeft(), img, part);
    }
    return out;
}

// The source pixel nearest to the centre of each of n destination pixels from first on,
// when count source pixels from start are stretched over span ones (mirrored: the last
// destination pixel takes the first source pixel).
std::vector<int> NearestPixels(int start, int count, int span, int first, int n, bool mirror) {
    std::vector<int> at(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const std::int64_t k = mirror ? span - 1 - (first + i) : first + i;
        // Works in doubled units to hit pixel centres without fractions. Shrinking 4 pixels to 2
        // picks 1 and 3, and growing 2 to 4 picks 0, 0, 1, 1. The 64-bit arithmetic keeps the
        // product from overflowing for large spans.
        at[std::size_t(i)] = start + int((2 * k + 1) * count / (2 * std::int64_t(span)));
    }
    return at;
}

// The pixels that stretching srcRect of src over a w x h rectangle (nearest pixels,
// mirrored as asked) puts in the part of that rectangle, as non-premultiplied ARGB where
// keepAlpha, transparent outside src; else as over black, black outside src. 32-bit RGB
// pixels are opaque whatever their alpha bytes hold. Only the part's pixels are read: the
// cost is the part's, whatever the size of src.
QImage Sample(const QImage& src, const QRect& srcRect, int w, int h, const QRect& part,
              bool mirrorX, bool mirrorY, bool keepAlpha) {
    QImage out(part.size(), keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) return out;
    g_pixelsMade += std::int64_t(part.width()) * part.height();
    // Columns and rows are looked up once each, not per pixel. The entries may lie outside the
    // source, since srcRect is not limited to it, and the loops below test for that.
    const std::vector<int> xs =
        NearestPixels(srcRect.left(), srcRect.width(), w, part.left(), part.width(), mirrorX);
    const std::vector<int> ys =
        NearestPixels(srcRect.top(), srcRect.height(), h, part.top(), part.height(), mirrorY);
    const QRgb outside = keepAlpha ? 0 : 0xFF000000u;
    const QImage::Format f = src.format();
    // These two formats can be read straight from memory as non-premultiplied values. Any other,
    // such as the 1-bit mask, goes through pixel(), which converts it.
    const bool raw32 = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32;
    for (int j = 0; j < part.height(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        const int sy = ys[std::size_t(j)];
        if (sy < 0 || sy >= src.height()) {
            std::fill(line, line + part.width(), outside);
            continue;
        }
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (int i = 0; i < part.width(); ++i) {
            const int sx = xs[std::size_t(i)];
            QRgb v = outside;
            if (sx >= 0 && sx < src.width()) {
                v = !raw32 ? src.pixel(sx, sy)
                    : f == QImage::Format_RGB32 ? from[sx] | 0xFF000000u : from[sx];
                // Blends over black by premultiplying and then marking the result opaque:
                // half-transparent white 0x80FFFFFF becomes 0xFF808080.
                if (!keepAlpha && qAlpha(v) != 255) v = qPremultiply(v) | 0xFF000000u;
            }
            line[i] = v;
        }
    }
    return out;
}

// The part of the rectangle (in the painter's coordinates) that painting can change: within
// the painter's clip and its device (a recorded page grows with what is drawn on it).
QRect Reachable(QPainter* p, const QRect& r) {
    QRect bound = r;
    // A recorded picture has no fixed size to limit against, so its bounds must not cut anything
    // off. For other devices the device rectangle is mapped back into painter coordinates and
    // rounded outwards, so partly covered pixels are kept.
    if (QPaintDevice* d = p->device(); d && d->devType() != QInternal::Picture) {
        bool invertible = false;
        const QTransform back = p->combinedTransform().inverted(&invertible);
        if (invertible)
            bound &= back.mapRect(QRectF(0, 0, d->width(), d->height())).toAlignedRect();
    }
    if (p->hasClipping()) bound &= p->clipBoundingRect().toAlignedRect();
    // Nothing reachable gives a size of zero, from which Sample makes a null image, and drawing
    // that does nothing.
    return bound.isValid() ? bound : QRect(r.topLeft(), QSize(0, 0));
}

// The pattern as a tile aligned to device (0, 0); a null image for a solid colour.
QImage PatternTile(TCanvas* c, QRgb& solid) {
    TBrush& b = *c->Brush();
    // Set before any return, so callers have a usable colour when the tile comes back null.
    solid = ToQRgb(ColorToRGB(b.Color()));
    if (b.Bitmap() && !b.Bitmap()->Empty())
        return BitmapImage(b.Bitmap()).convertToFormat(QImage::Format_RGB32);
    if (b.Style() == bsSolid || b.Style() == bsClear) return {};
    QImage tile(8, 8, QImage::Format_RGB32);
    // The gaps of a hatch take the background colour whatever the background mode is, since the
    // raster operation needs a pattern value at every pixel.
    tile.fill(ToQRgb(c->DCState().BkColor));
    QPainter p(&tile);
    p.fillRect(tile.rect(), QBrush(QColor(solid), HatchStyle(b.Style())));
    return tile;
}

// Every ternary raster operation: bit i of the code is the result for
// pattern = i & 4, source = i & 2, destination = i & 1.
inline std::uint32_t Rop3(unsigned code, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        // Adds the bits where the three inputs match combination i, for all 32 bits at once. Code
        // 0x88 has bits 3 and 7 set, which yields source and destination under either pattern
        // value, and that is plain AND.
        r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
    }
    return r;
}

// An operand matters if flipping its bit changes some result. Shifting by 2 lines up the entries
// that differ just in the source: 0xCC gives a non-zero value, so it needs a source, while 0xF0
// gives 0. The two tests below do the same for destination and pattern, with shifts of 1 and 4.
bool UsesSource(unsigned code) { return ((code >> 2) ^ code) & 0x33; }
bool UsesDest(unsigned code) { return ((code >> 1) ^ code) & 0x55; }
bool UsesPattern(unsigned code) { return ((code >> 4) ^ code) & 0x0F; }

}  // namespace

// Carries out any raster operation from an image onto a canvas, picking the cheapest route: direct
// copy, plain fill, per-pixel work on a readable surface, or what Qt can compose. Negative sizes
// mirror the picture. An empty target or source counts as success, and false means no painter, no
// source or an unsupported operation.
bool BltImage(TCanvas* dst, int x, int y, int w, int h, const QImage* src, QRect srcRect,
              DWORD rop) {
    // In a metric mode the rectangle becomes device pixels first: a picture is never
    // flipped by the y-up mapping, only by spans whose device signs differ.
    const bool scaled = Scaled(dst);
    if (scaled) {
        QRect d = ToDevice(dst, x, y, w, h);
        x = d.x(), y = d.y(), w = d.width(), h = d.height();
    }
    if (w == 0 || h == 0) return true;
    // Bits 16 to 23 of the operation hold its 8-bit truth table: SRCCOPY, 0x00CC0020, gives 0xCC.
    unsigned code = (rop >> 16) & 0xFF;
    bool useS = UsesSource(code), useD = UsesDest(code), useP = UsesPattern(code);
    bool mirrorX = w < 0, mirrorY = h < 0;
    if (mirrorX) {
        // A negative width runs leftwards from x, with x itself included. Starting at 10 with
        // width -5, the target becomes 6 to 10.
        x += w + 1;
        w = -w;
    }
    if (mirrorY) {
        y += h + 1;
        h = -h;
    }
    if (useP && dst->Brush()->Style() == bsClear && !dst->Brush()->Bitmap()) {
        // A null brush: only the source part can still mean something; GDI draws nothing.
        return true;
    }
    if (useS) {
        if (!src || src->isNull()) return false;
        if (srcRect.width() < 0) {
            srcRect = QRect(srcRect.left() + srcRect.width() + 1, srcRect.top(),
                            -srcRect.width(), srcRect.height());
            // Toggled and not set, so mirroring both source and target cancels out and the picture
            // appears the right way round.
            mirrorX = !mirrorX;
        }
        if (srcRect.height() < 0) {
            srcRect = QRect(srcRect.left(), srcRect.top() + srcRect.height() + 1,
                            srcRect.width(), -srcRect.height());
            mirrorY = !mirrorY;
        }
        if (srcRect.isEmpty()) return true;
    }
    QPainter* p = dst->Painter();
    if (!p) return false;
    if (scaled) UseDevice(dst, p);
    CanvasAccess::Changing(dst);
    QRect target(x, y, w, h);
    // Only the part of the target that can change is made: a large picture drawn clipped or
    // stretched small costs what reaches the canvas.
    const QRect part = Reachable(p, target);
    QImage S;
    // The source pixels are copied into S before anything is painted, which lets a canvas be
    // blitted onto itself with overlapping areas.
    if (useS)
        S = Sample(*src, srcRect, w, h, part.translated(-target.topLeft()), mirrorX, mirrorY, false);
    bool done = true;
    // A straight copy replaces the destination, so the Source mode is used and nothing has to be
    // read back.
    if (code == 0xCC) {
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(part.topLeft(), S);
    } else if (code == 0x00 || code == 0xFF) {
        // All-black and all-white results need neither operand, so the whole target is filled and
        // Qt does the clipping.
        p->fillRect(target, code ? Qt::white : Qt::black);
    } else if (QImage* surf = CanvasAccess::Surface(dst)) {
        // The surface is addressed in device pixels, but in text mode the painter's coordinates
        // still lack the origin shift. In a metric mode they are device pixels already, so adding
        // it would count it twice.
        QPoint o = scaled ? QPoint() : Offset(dst);
        QRect dev = part.translated(o);
        const int pw = part.width(), ph = part.height();
        QImage D = useD ? Crop(*surf, dev) : QImage();
        QRgb solid = 0;
        QImage tile = useP ? PatternTile(dst, solid) : QImage();
        g_pixelsMade += std::int64_t(pw) * ph;
        QImage R(pw, ph, QImage::Format_RGB32);
        for (int j = 0; j < ph; ++j) {
            auto* out = reinterpret_cast<QRgb*>(R.scanLine(j));
            const QRgb* dl = useD ? reinterpret_cast<const QRgb*>(D.constScanLine(j)) : nullptr;
            const QRgb* sl = useS ? reinterpret_cast<const QRgb*>(S.constScanLine(j)) : nullptr;
            const QRgb* tl = nullptr;
            int ty = 0;
            if (!tile.isNull()) {
                // The second addition and modulo keep the index positive left of and above the
                // origin: row -3 in an 8-row tile gives row 5. Using device positions lets
                // patterns of neighbouring fills join up.
                ty = ((dev.top() + j) % tile.height() + tile.height()) % tile.height();
                tl = reinterpret_cast<const QRgb*>(tile.constScanLine(ty));
            }
            for (int i = 0; i < pw; ++i) {
                std::uint32_t P = solid;
                if (tl) P = tl[((dev.left() + i) % tile.width() + tile.width()) % tile.width()];
                // Operations that invert also flip the unused top byte, so it is cut off and the
                // pixel made opaque.
                out[i] = 0xFF000000u | (Rop3(code, P, sl ? sl[i] : 0, dl ? dl[i] : 0) & 0xFFFFFF);
            }
        }
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(part.topLeft(), R);
    } else {
        // A window surface cannot be read back: the operations Qt composes itself.
        QPainter::CompositionMode mode;
        bool pattern = false;
        // Compares the full operation code, not just the truth table. Anything else ends with done
        // false and leaves the canvas as it was.
        switch (rop) {
            case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
            case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
            case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
            case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; break;
            case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; break;
            case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
            case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; break;
            case DSTINVERT: mode = QPainter::RasterOp_NotDestination; pattern = true; break;
            case PATCOPY: mode = QPainter::CompositionMode_SourceOver; pattern = true; break;
            case PATINVERT: mode = QPainter::RasterOp_SourceXorDestination; pattern = true; break;
            default: done = false; mode = QPainter::CompositionMode_SourceOver; break;
        }
        const bool rasterOps = p->paintEngine() &&
                               p->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
        if (done && !pattern && !rasterOps &&
            (rop == SRCINVERT || rop == SRCPAINT || rop == SRCAND)) {
            // A printer cannot combine with what it has put on the page. The masked
            // pictures these serve (a mask, then the colours inverted or painted over it)
            // come out right when the pixels that leave the page unchanged are left out:
            // black for XOR and OR, white for AND.
            const QRgb keep = rop == SRCAND ? 0xFFFFFF : 0;
            QImage K = S.convertToFormat(QImage::Format_ARGB32);
            for (int j = 0; j < K.height(); ++j) {
                auto* l = reinterpret_cast<QRgb*>(K.scanLine(j));
                // Clears the alpha as well as the colour, so that the SourceOver drawing below
                // skips these pixels.
                for (int i = 0; i < K.width(); ++i)
                    if ((l[i] & 0xFFFFFF) == keep) l[i] = 0;
            }
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->drawImage(part.topLeft(), K);
        } else if (done) {
            if (pattern) {
                ApplyBrush(p, dst);
                p->setCompositionMode(mode);
                p->setPen(Qt::NoPen);
                // Inversion does not depend on the brush, but ApplyBrush may have set none, and
                // then the rectangle would draw nothing.
                if (rop == DSTINVERT) p->setBrush(Qt::white);
                p->drawRect(target);
            } else {
                p->setCompositionMode(mode);
                p->drawImage(part.topLeft(), S);
            }
        }
    }
    // The canvas painter is shared by later drawing, which would otherwise go on with the raster
    // operation chosen here.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    CanvasAccess::Changed(dst);
    return done;
}

// Draws the picture with some pixels left out: those where the mask is not black, or, without a
// mask, those equal to the key. Everything else goes through alpha blending. Unlike BltImage it
// does not mirror, and sizes of zero or less count as success with nothing drawn.
bool TransparentImage(TCanvas* dst, int x, int y, int w, int h, const QImage& src,
                      QRect srcRect, QRgb key, bool useKey, const QImage* mask) {
    const bool scaled = Scaled(dst);
    if (scaled) {
        QRect d = ToDevice(dst, x, y, w, h).normalized();
        x = d.x(), y = d.y(), w = d.width(), h = d.height();
    }
    if (w <= 0 || h <= 0 || srcRect.isEmpty() || src.isNull()) return true;
    QPainter* p = dst->Painter();
    if (!p) return false;
    if (scaled) UseDevice(dst, p);
    const QRect target(x, y, w, h);
    const QRect part = Reachable(p, target);
    QImage S = Sample(src, srcRect, w, h, part.translated(-target.topLeft()), false, false, true);
    if (mask) {
        // The mask sampled as the picture is: the same source pixel for each pixel drawn. It
        // is read along with the picture, not made as a second one.
        const std::int64_t made = g_pixelsMade;
        const QImage M = Sample(*mask, srcRect, w, h, part.translated(-target.topLeft()), false, false, true);
        // Puts the counter back, so the mask's sampling does not count as pixels made. Blits on
        // other threads between the two lines would drop out of the total too.
        g_pixelsMade = made;
        for (int j = 0; j < S.height() && j < M.height(); ++j) {
            auto* l = reinterpret_cast<QRgb*>(S.scanLine(j));
            const auto* m = reinterpret_cast<const QRgb*>(M.constScanLine(j));
            for (int i = 0; i < S.width() && i < M.width(); ++i)
                if ((m[i] & 0xFFFFFF) != 0) l[i] = 0;
        }
    } else if (useKey) {
        // The top byte is ignored on both sides. Sampling takes whole source pixels and does not
        // mix them, so an exact match still works when the picture is scaled.
        key &= 0xFFFFFF;
        for (int j = 0; j < S.height(); ++j) {
            auto* l = reinterpret_cast<QRgb*>(S.scanLine(j));
            for (int i = 0; i < S.width(); ++i)
                if ((l[i] & 0xFFFFFF) == key) l[i] = 0;
        }
    }
    CanvasAccess::Changing(dst);
    p->drawImage(part.topLeft(), S);
    CanvasAccess::Changed(dst);
    return true;
}

}  // namespace gdi

using gdi::Offset;

std::int64_t BlitPixelsMade() { return gdi::g_pixelsMade; }

// ---- Regions ----------------------------------------------------------------------------
namespace {

// Relies on the list holding separate, non-empty rectangles. Two halves of one rectangle stored
// apart would count as complex.
int RegionKind(const std::vector<TRect>& r) {
    return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// Reversed edges are swapped. Zero width or height gives a valid handle to an empty region, not
// null. The caller owns the result and releases it with DeleteObject.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new TRgn;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right > left && bottom > top) r->Rects.push_back({left, top, right, bottom});
    return r;
}

HRGN CreateRectRgnIndirect(const TRect& r) {
    return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
}

bool DeleteObject(HRGN rgn) {
    delete rgn;
    return rgn != nullptr;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int op) {
    if (!dst || !a || (op != RGN_COPY && !b)) return RGN_ERROR;
    // Both operands are turned into Qt regions before dst is written, so dst may be the same
    // handle as a or b. On an error dst keeps its old content.
    QRegion ra = gdi::ToRegion(a->Rects), rb = b ? gdi::ToRegion(b->Rects) : QRegion();
    QRegion r;
    switch (op) {
        case RGN_AND: r = ra & rb; break;
        case RGN_OR: r = ra | rb; break;
        case RGN_XOR: r = ra ^ rb; break;
        case RGN_DIFF: r = ra - rb; break;
        case RGN_COPY: r = ra; break;
        default: return RGN_ERROR;
    }
    dst->Rects = gdi::FromRegion(r);
    return RegionKind(dst->Rects);
}

int GetRgnBox(HRGN rgn, TRect* r) {
    if (!rgn || !r) return RGN_ERROR;
    *r = rgn->Rects.empty() ? TRect{} : FromQRect(gdi::ToRegion(rgn->Rects).boundingRect());
    return RegionKind(rgn->Rects);
}

bool PtInRegion(HRGN rgn, int x, int y) {
    if (!rgn) return false;
    for (const auto& r : rgn->Rects)
        if (PtInRect(r, {x, y})) return true;
    return false;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    if (!rgn) return RGN_ERROR;
    for (auto& r : rgn->Rects) OffsetRect(r, dx, dy);
    return RegionKind(rgn->Rects);
}

// ---- Clipping, saved states, origins ----------------------------------------------------
int IntersectClipRect(TCanvas* dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    auto& s = dc->DCState();
    QRect r;
    if (gdi::Scaled(dc)) {
        // y up: a logical rectangle's top is above its bottom on the page.
        r = gdi::ToDevice(dc, left, top, right - left, bottom - top).normalized();
        if (right == left || bottom == top) r = QRect();
    } else {
        // This constructor takes the last pixel inside, while right and bottom are exclusive,
        // hence the minus one. The next line handles empty and reversed input, which would
        // otherwise normalise into a real area.
        r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
        if (right <= left || bottom <= top) r = QRect();
        r.translate(Offset(dc));
    }
    // The clip is stored in device pixels, so changing the origins later does not move it. If
    // nothing is left, the list is empty with ClipSet on, and nothing can be drawn.
    s.Clip = gdi::FromRegion(gdi::DeviceClip(dc) & QRegion(r));
    s.ClipSet = true;
    return RegionKind(s.Clip);
}

int ExcludeClipRect(TCanvas* dc, int left, int top, int right, int bottom) {
    if (!dc) return RGN_ERROR;
    auto& s = dc->DCState();
    // With no clip set this starts from the huge rectangle, so cutting a hole leaves the
    // surroundings as several rectangles and the result is a complex region.
    QRegion base = gdi::DeviceClip(dc);
    if (gdi::Scaled(dc))
        base -= QRegion(gdi::ToDevice(dc, left, top, right - left, bottom - top).normalized());
    else if (right > left && bottom > top)
        base -= QRegion(QRect(left, top, right - left, bottom - top).translated(Offset(dc)));
    s.Clip = gdi::FromRegion(base);
    s.ClipSet = true;
    return RegionKind(s.Clip);
}

// The region is taken in device pixels, with no origin added. Its rectangles are copied, so the
// handle may be deleted straight away. A null region removes the clip altogether, which differs
// from passing an empty one.
int SelectClipRgn(TCanvas* dc, HRGN rgn) {
    if (!dc) return RGN_ERROR;
    auto& s = dc->DCState();
    if (!rgn) {
        s.Clip.clear();
        s.ClipSet = false;
        return SIMPLEREGION;
    }
    s.Clip = gdi::FromRegion(gdi::ToRegion(rgn->Rects));
    s.ClipSet = true;
    return RegionKind(s.Clip);
}

int GetClipBox(TCanvas* dc, TRect* r) {
    if (!dc || !r) return RGN_ERROR;
    TSize size = dc->DeviceSize();
    QRegion reg = gdi::DeviceClip(dc), base;
    if (CanvasAccess::BaseClip(dc, base)) reg &= base;
    else if (size.cx > 0 || size.cy > 0) reg &= QRegion(0, 0, size.cx, size.cy);
    else if (!dc->DCState().ClipSet) reg = QRegion();
    QRect box = reg.boundingRect();
    if (gdi::Scaled(dc)) {
        // The device box's corners in logical units: top above bottom when y is up.
        TPoint pts[2] = {{box.left(), box.top()}, {box.right() + 1, box.bottom() + 1}};
        DPtoLP(dc, pts, 2);
        *r = reg.isEmpty() ? TRect{} : TRect{pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
    } else {
        box.translate(-Offset(dc));
        *r = reg.isEmpty() ? TRect{} : FromQRect(box);
    }
    int n = reg.rectCount();
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Returns the 1-based depth of the saved state, which RestoreDC accepts as its level. 0 means
// failure.
int SaveDC(TCanvas* dc) {
    if (!dc) return 0;
    dc->SavedStates().push_back(dc->DCState());
    return int(dc->SavedStates().size());
}

bool RestoreDC(TCanvas* dc, int savedDC) {
    if (!dc) return false;
    auto& saved = dc->SavedStates();
    // Negative values count back from the newest state. With three saved, -1 gives level 3, the
    // latest, and -3 gives level 1.
    int level = savedDC < 0 ? int(saved.size()) + 1 + savedDC : savedDC;
    if (level < 1 || level > int(saved.size())) return false;
    dc->DCState() = saved[std::size_t(level - 1)];
    // Drops the restored state and every later one, so restoring level 1 of three empties the
    // stack and the handles 2 and 3 are no longer valid.
    saved.resize(std::size_t(level - 1));
    return true;
}

// Moves the logical point that lands on the viewport origin: raising it shifts drawing left and up
// in text mode. The clip stays where it is, being kept in device pixels.
bool SetWindowOrgEx(TCanvas* dc, int x, int y, TPoint* old) {
    if (!dc) return false;
    if (old) *old = dc->DCState().WindowOrg;
    dc->DCState().WindowOrg = {x, y};
    return true;
}

bool GetWindowOrgEx(TCanvas* dc, TPoint* p) {
    if (!dc || !p) return false;
    *p = dc->DCState().WindowOrg;
    return true;
}

bool SetViewportOrgEx(TCanvas* dc, int x, int y, TPoint* old) {
    if (!dc) return false;
    if (old) *old = dc->DCState().ViewportOrg;
    dc->DCState().ViewportOrg = {x, y};
    return true;
}

// Accepts just the two modes that the mapping functions know. 0 signals failure and leaves the
// mode alone. The origins are not changed, so they take on the new scale at once.
int SetMapMode(TCanvas* dc, int mode) {
    if (!dc || (mode != MM_TEXT && mode != MM_LOMETRIC)) return 0;
    int old = dc->DCState().MapMode;
    dc->DCState().MapMode = mode;
    return old;
}

int GetMapMode(TCanvas* dc) { return dc ? dc->DCState().MapMode : 0; }

bool LPtoDP(TCanvas* dc, TPoint* points, int count) {
    if (!dc || !points || count < 0) return false;
    for (int i = 0; i < count; ++i) {
        QPoint d = gdi::ToDevice(dc, points[i].X, points[i].Y);
        points[i] = {d.x(), d.y()};
    }
    return true;
}

// The inverse of LPtoDP, but rounding makes it inexact in metric mode. At 300 dots per inch with
// origins at 0, device x 10 becomes logical 8, and that maps forward to 9.
bool DPtoLP(TCanvas* dc, TPoint* points, int count) {
    if (!dc || !points || count < 0) return false;
    QTransform inv = gdi::LogicalToDevice(dc).inverted();
    for (int i = 0; i < count; ++i) {
        QPoint l = inv.map(QPointF(points[i].X, points[i].Y)).toPoint();
        points[i] = {l.x(), l.y()};
    }
    return true;
}

bool GetViewportOrgEx(TCanvas* dc, TPoint* p) {
    if (!dc || !p) return false;
    *p = dc->DCState().ViewportOrg;
    return true;
}

bool OffsetViewportOrgEx(TCanvas* dc, int dx, int dy, TPoint* old) {
    if (!dc) return false;
    TPoint o = dc->DCState().ViewportOrg;
    // Goes through the setter, which stores the previous origin in old before changing it.
    return SetViewportOrgEx(dc, o.X + dx, o.Y + dy, old);
}

// ---- Colours and modes ------------------------------------------------------------------
namespace {

// System colours are looked up here, when they are set, so the canvas state holds plain RGB
// values. Other colours lose their top byte.
COLORREF Resolve(COLORREF c) { return (c & 0x80000000u) ? ColorToRGB(TColor(c)) : c & 0xFFFFFF; }

}  // namespace

int SetBkMode(TCanvas* dc, int mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->DCState().BkMode;
    dc->DCState().BkMode = mode;
    return old;
}

int GetBkMode(TCanvas* dc) { return dc ? dc->DCState().BkMode : 0; }

COLORREF SetTextColor(TCanvas* dc, COLORREF c) {
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->DCState().TextColor;
    dc->DCState().TextColor = Resolve(c);
    return old;
}

COLORREF GetTextColor(TCanvas* dc) { return dc ? dc->DCState().TextColor : CLR_INVALID; }

COLORREF SetBkColor(TCanvas* dc, COLORREF c) {
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->DCState().BkColor;
    dc->DCState().BkColor = Resolve(c);
    return old;
}

COLORREF GetBkColor(TCanvas* dc) { return dc ? dc->DCState().BkColor : CLR_INVALID; }

// ---- Lines and pixels -------------------------------------------------------------------
bool MoveToEx(TCanvas* dc, int x, int y, TPoint* old) {
    if (!dc) return false;
    if (old) *old = dc->PenPos();
    dc->MoveTo(x, y);
    return true;
}

bool LineTo(TCanvas* dc, int x, int y) {
    if (!dc) return false;
    dc->LineTo(x, y);
    return true;
}

COLORREF GetPixel(TCanvas* dc, int x, int y) {
    if (!dc) return CLR_INVALID;
    QImage* surf = CanvasAccess::Surface(dc);
    if (!surf) {
        dc->Painter();  // a bitmap's canvas makes its surface on demand
        surf = CanvasAccess::Surface(dc);
    }
    if (!surf) return CLR_INVALID;
    QPoint d = gdi::ToDevice(dc, x, y);
    // Both the surface bounds and the clip are tested in device pixels. A point outside either
    // gives CLR_INVALID, so hidden pixels cannot be read.
    if (!surf->rect().contains(d) || !gdi::DeviceClip(dc).contains(d)) return CLR_INVALID;
    QRgb c = surf->pixel(d);
    // Rebuilt channel by channel because the byte orders differ: QRgb keeps blue in the low byte
    // and COLORREF keeps red there, so pure red is 0xFF0000 in one and 0x0000FF in the other.
    return RGB(Byte(qRed(c)), Byte(qGreen(c)), Byte(qBlue(c)));
}

// Returns the resolved colour that was asked for, not one read back, so the result is the same
// when the clip hides the pixel.
COLORREF SetPixel(TCanvas* dc, int x, int y, COLORREF c) {
    if (!dc) return CLR_INVALID;
    QPainter* p = dc->Painter();
    if (!p) return CLR_INVALID;
    c = Resolve(c);
    QPoint d(x, y);
    if (gdi::Scaled(dc)) {
        d = gdi::ToDevice(dc, x, y);
        gdi::UseDevice(dc, p);
    }
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(d, QSize(1, 1)), gdi::Rgb(c));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return c;
}

// ---- Blits ------------------------------------------------------------------------------
bool PatBlt(TCanvas* dc, int x, int y, int w, int h, DWORD rop) {
    if (!dc) return false;
    unsigned code = (rop >> 16) & 0xFF;
    // An operation that needs a source cannot work here, and refusing it keeps BltImage from being
    // asked for one with a null image.
    if (gdi::UsesSource(code)) return false;
    return gdi::BltImage(dc, x, y, w, h, nullptr, QRect(), rop);
}

bool StretchBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy,
                int sw, int sh, DWORD rop) {
    if (!dst) return false;
    unsigned code = (rop >> 16) & 0xFF;
    // Operations without a source ignore src entirely, so it may be null for blackness or a
    // pattern fill.
    if (!gdi::UsesSource(code)) return gdi::BltImage(dst, x, y, w, h, nullptr, QRect(), rop);
    if (!src) return false;
    QImage* surf = CanvasAccess::Surface(src);
    if (!surf) {
        src->Painter();
        surf = CanvasAccess::Surface(src);
    }
    if (!surf) return false;
    // Only the source's origin shift is applied, not a metric scale: the source rectangle is
    // measured in surface pixels.
    QPoint o = Offset(src);
    // The blit reads the source pixels it needs before it draws: the same image may be both.
    return gdi::BltImage(dst, x, y, w, h, surf, QRect(sx + o.x(), sy + o.y(), sw, sh), rop);
}

bool BitBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy, DWORD rop) {
    // Mirroring is left to StretchBlt. Negative sizes are refused here because the same values
    // serve for source and target.
    if (w < 0 || h < 0) return false;
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

// All four sizes must be positive, so this call cannot mirror. The key may be a system colour,
// which Resolve turns into plain RGB before the comparison.
bool TransparentBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy,
                    int sw, int sh, COLORREF key) {
    if (!dst || !src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    QImage* surf = CanvasAccess::Surface(src);
    if (!surf) {
        src->Painter();
        surf = CanvasAccess::Surface(src);
    }
    if (!surf) return false;
    // Read before drawing, as opaque pixels where the surface is 32-bit RGB whatever its alpha
    // bytes hold (a pixel surface's alpha).
    QPoint o = Offset(src);
    return gdi::TransparentImage(dst, x, y, w, h, *surf, QRect(sx + o.x(), sy + o.y(), sw, sh),
                                 gdi::ToQRgb(Resolve(key)));
}

bool TransparentMaskBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy,
                        int sw, int sh, const Byte* mask, int maskStride) {
    if (!dst || !src || !mask || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    QImage* surf = CanvasAccess::Surface(src);
    if (!surf) {
        src->Painter();
        surf = CanvasAccess::Surface(src);
    }
    if (!surf) return false;
    // The mask as a 1-bit picture over the caller's bits: nothing is copied.
    QImage bits(mask, surf->width(), surf->height(), maskStride, QImage::Format_Mono);
    // A 0 bit reads as black and a 1 bit as white, and TransparentImage drops the pixels where the
    // mask is not black. So 0 draws the pixel and 1 leaves it out. The mask covers the whole
    // source surface, with maskStride bytes a row, and must stay alive during the call.
    bits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QPoint o = Offset(src);
    return gdi::TransparentImage(dst, x, y, w, h, *surf, QRect(sx + o.x(), sy + o.y(), sw, sh), 0, false,
                                 &bits);
}

bool InvertRect(TCanvas* dc, const TRect* rect) {
    if (!dc || !rect) return false;
    // Inversion undoes itself, so a second call with the same rectangle brings the old pixels
    // back.
    return PatBlt(dc, rect->Left, rect->Top, rect->Width(), rect->Height(), DSTINVERT);
}

// ---- Borders ----------------------------------------------------------------------------
namespace {

void Fill(QPainter* p, int l, int t, int r, int b, COLORREF c) {
    if (r > l && b > t) p->fillRect(QRect(l, t, r - l, b - t), gdi::Rgb(c));
}

// The colours of one border line: tl for the top and left sides, br for the bottom and right ones.
// A ring that is not present takes no space either.
struct Ring {
    bool present = false;
    COLORREF tl = 0, br = 0;
};

// One ring of a 3-D border; the bottom-right colour owns the top-right and bottom-left
// corners, as on Windows.
void DrawRing(QPainter* p, TRect& r, const Ring& ring, unsigned flags) {
    if (!ring.present || IsRectEmpty(r)) return;
    // The top line stops one pixel short if there is a right side to own the corner. For a full 10
    // x 10 ring the top covers columns 0 to 8 and the right side column 9. Without a right side
    // the top runs the full width.
    int rightEnd = r.Right - ((flags & BF_RIGHT) ? 1 : 0);
    int bottomEnd = r.Bottom - ((flags & BF_BOTTOM) ? 1 : 0);
    if (flags & BF_TOP) Fill(p, r.Left, r.Top, rightEnd, r.Top + 1, ring.tl);
    if (flags & BF_LEFT) Fill(p, r.Left, r.Top, r.Left + 1, bottomEnd, ring.tl);
    if (flags & BF_RIGHT) Fill(p, r.Right - 1, r.Top, r.Right, r.Bottom, ring.br);
    if (flags & BF_BOTTOM) Fill(p, r.Left, r.Bottom - 1, r.Right, r.Bottom, ring.br);
    // Moves in only the sides that were drawn, so the next ring or the middle fill still reaches
    // the outer edge where a side is missing.
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
}

}  // namespace

// Works out the colours of an outer and an inner ring, draws them from the outside in and
// optionally fills what is left. The caller's rectangle changes only with BF_ADJUST.
bool DrawEdge(TCanvas* dc, TRect* rect, unsigned edge, unsigned flags) {
    if (!dc || !rect) return false;
    TRect r = *rect;
    Ring outer, inner;
    outer.present = edge & BDR_OUTER;
    inner.present = edge & BDR_INNER;
    bool soft = flags & BF_SOFT;
    // Mono takes precedence over flat, and both replace the light and shadow pair with one colour
    // a ring, so raised and sunken look alike.
    if (flags & BF_MONO) {
        outer.tl = outer.br = GetSysColor(COLOR_WINDOWFRAME);
        inner.tl = inner.br = GetSysColor(COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        outer.tl = outer.br = GetSysColor(COLOR_BTNSHADOW);
        inner.tl = inner.br = GetSysColor(COLOR_BTNFACE);
    } else {
        if (edge & BDR_RAISEDOUTER) {
            // BF_SOFT exchanges the top-left colours of the two rings: a raised edge has the
            // highlight outside and the lighter face tone inside, and without it the other way
            // round. The bottom-right colours stay the same.
            outer.tl = GetSysColor(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
            outer.br = GetSysColor(COLOR_3DDKSHADOW);
        } else {
            outer.tl = GetSysColor(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW);
            outer.br = GetSysColor(COLOR_BTNHIGHLIGHT);
        }
        if (edge & BDR_RAISEDINNER) {
            inner.tl = GetSysColor(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
            inner.br = GetSysColor(COLOR_BTNSHADOW);
        } else {
            inner.tl = GetSysColor(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
            inner.br = GetSysColor(COLOR_3DLIGHT);
        }
    }
    QPainter* p = dc->Painter();
    if (p) CanvasAccess::Changing(dc);
    QPainter* q = p;
    TRect work = r;
    if (q && !(flags & BF_DIAGONAL)) {
        DrawRing(q, work, outer, flags);
        DrawRing(q, work, inner, flags);
        if (flags & BF_MIDDLE)
            Fill(q, work.Left, work.Top, work.Right, work.Bottom,
                 GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    } else {
        // Without a surface the adjustment is still what callers lay out with.
        TRect dummy = r;
        auto shrink = [&](const Ring& ring) {
            if (!ring.present) return;
            if (flags & BF_LEFT) ++dummy.Left;
            if (flags & BF_TOP) ++dummy.Top;
            if (flags & BF_RIGHT) --dummy.Right;
            if (flags & BF_BOTTOM) --dummy.Bottom;
        };
        shrink(outer);
        shrink(inner);
        work = dummy;
    }
    if (flags & BF_ADJUST) *rect = work;
    if (p) CanvasAccess::Changed(dc);
    return true;
}

// Draws width nested rings and leaves rect as the area inside them: 0 to 10 with width 2 becomes 2
// to 8. The canvas pen keeps the width of 1 and the last colour set here.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    if (!canvas) return;
    canvas->Pen()->SetWidth(1);
    // Right and bottom are exclusive, but the polylines need the last pixel inside. The two
    // increments at the end turn rect back.
    --rect.Bottom;
    --rect.Right;
    while (width > 0) {
        --width;
        TPoint topLeft{rect.Left, rect.Top}, topRight{rect.Right, rect.Top};
        TPoint bottomLeft{rect.Left, rect.Bottom}, bottomRight{rect.Right, rect.Bottom};
        canvas->Pen()->SetColor(topColor);
        canvas->Polyline({bottomLeft, topLeft, topRight});
        canvas->Pen()->SetColor(bottomColor);
        // A one-pixel line leaves out its end point, so the line aims one pixel further left to
        // make the bottom left corner itself get painted.
        --bottomLeft.X;
        canvas->Polyline({topRight, bottomRight, bottomLeft});
        InflateRect(rect, -1, -1);
    }
    ++rect.Bottom;
    ++rect.Right;
}

// Inverts pixels, so drawing the same frame again removes it. An empty rectangle is refused.
bool DrawFocusRect(TCanvas* dc, const TRect* rect) {
    if (!dc || !rect || IsRectEmpty(*rect)) return false;
    QPainter* p = dc->Painter();
    if (!p) return false;
    CanvasAccess::Changing(dc);
    // Every other pixel of the frame inverted, in a checkerboard aligned to the device.
    QPoint o = Offset(dc);
    QPolygon pts;
    const TRect& r = *rect;
    auto add = [&](int x, int y) {
        // The parity uses device positions, so the dots stay on the same grid after the origin
        // moves, and a repeated call hits the same pixels.
        if (((x + o.x() + y + o.y()) & 1) == 0) pts << QPoint(x, y);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        add(x, r.Top);
        // Skipped for a frame one pixel high, where top and bottom coincide: a point added twice
        // would be inverted twice and vanish. The loop below leaves out the corners for the same
        // reason.
        if (r.Bottom - 1 > r.Top) add(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        add(r.Left, y);
        if (r.Right - 1 > r.Left) add(r.Right - 1, y);
    }
    QPen pen(Qt::white);
    pen.setWidth(0);
    p->setPen(pen);
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->drawPoints(pts);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    CanvasAccess::Changed(dc);
    return true;
}

// ---- Gradients --------------------------------------------------------------------------
bool GradientFill(TCanvas* dc, const TRIVERTEX* v, unsigned nVertices, const GRADIENT_RECT* rects,
                  unsigned nRects, unsigned mode) {
    // Horizontal and vertical rectangle gradients are accepted, and triangle mode is refused.
    if (!dc || !v || !rects || mode > GRADIENT_FILL_RECT_V) return false;
    QPainter* p = dc->Painter();
    if (!p) return false;
    CanvasAccess::Changing(dc);
    for (unsigned k = 0; k < nRects; ++k) {
        // A rectangle naming a vertex outside the array is skipped, and the others are still
        // drawn.
        if (rects[k].UpperLeft >= nVertices || rects[k].LowerRight >= nVertices) continue;
        TRIVERTEX a = v[rects[k].UpperLeft], b = v[rects[k].LowerRight];
        // Only the coordinates are exchanged. The colours stay with their vertices, so the
        // UpperLeft one is still where the gradient starts.
        if (a.x > b.x) std::swap(a.x, b.x);
        if (a.y > b.y) std::swap(a.y, b.y);
        bool vertical = mode == GRADIENT_FILL_RECT_V;
        int from = vertical ? a.y : a.x, to = vertical ? b.y : b.x;
        int span = to - from;
        for (int i = from; i < to; ++i) {
            auto mix = [&](int c1, int c2) {
                // Channels are 16 bits wide and the shift brings them down to 8. From 0 to 0xFF00
                // over 4 pixels, offset 2 gives 32640 and then 127. The end colour itself is not
                // reached, since i stops before to. An empty span does not enter the loop, so
                // there is no division by zero.
                return (c1 + (long long)(c2 - c1) * (i - from) / span) >> 8;
            };
            QColor c(int(mix(a.Red, b.Red)), int(mix(a.Green, b.Green)), int(mix(a.Blue, b.Blue)));
            if (vertical) p->fillRect(QRect(a.x, i, b.x - a.x, 1), c);
            else p->fillRect(QRect(i, a.y, 1, b.y - a.y), c);
        }
    }
    CanvasAccess::Changed(dc);
    return true;
}

void GradientFillRect(TCanvas* dc, const TRect& r, TColor startColor, TColor endColor,
                      bool vertical) {
    COLORREF s = ColorToRGB(startColor), e = ColorToRGB(endColor);
    TRIVERTEX v[2];
    v[0].x = r.Left;
    v[0].y = r.Top;
    // The 8-bit channel goes into the high byte, which the shift in GradientFill undoes, so the
    // first strip has exactly the start colour.
    v[0].Red = Word(GetRValue(s) << 8);
    v[0].Green = Word(GetGValue(s) << 8);
    v[0].Blue = Word(GetBValue(s) << 8);
    v[1].x = r.Right;
    v[1].y = r.Bottom;
    v[1].Red = Word(GetRValue(e) << 8);
    v[1].Green = Word(GetGValue(e) << 8);
    v[1].Blue = Word(GetBValue(e) << 8);
    GRADIENT_RECT g{0, 1};
    GradientFill(dc, v, 2, &g, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}
