// TCanvas: GDI drawing semantics over a QPainter.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include <QPainterPath>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/GuiInit.h"

namespace {

// What of a TFont the Qt font depends on (colour and turning are applied when drawing).
struct FontKey {
    AnsiString name;
    int height = 0;
    TFontStyles style = 0;
    TFontPitch pitch = fpDefault;
    explicit FontKey(const TFont& f) : name(f.Name()), height(f.Height()), style(f.Style()), pitch(f.Pitch()) {}
    bool operator<(const FontKey& o) const {
        return std::tie(height, style, pitch, name) < std::tie(o.height, o.style, o.pitch, o.name);
    }
    bool operator==(const FontKey& o) const {
        return height == o.height && style == o.style && pitch == o.pitch && name == o.name;
    }
};

struct FontEntry {
    QFont font;
    QFontMetrics metrics;
};

// The Qt fonts made so far, shared by every canvas: a page lays out cell after cell with
// the same few fonts, and making a font and its metrics costs far more than finding it.
FontEntry SharedFont(const FontKey& key, const TFont& f) {
    static std::mutex lock;
    static std::map<FontKey, FontEntry> made;
    std::lock_guard<std::mutex> hold(lock);
    auto it = made.find(key);
    if (it == made.end()) {
        if (made.size() >= 512) made.clear();  // callers keep copies
        QFont q = ToQFont(f);
        it = made.emplace(key, FontEntry{q, QFontMetrics(q)}).first;
    }
    return it->second;
}

}  // namespace

struct TCanvas::Cache {
    QFont font;
    std::optional<QFontMetrics> metrics;
    std::optional<FontKey> key;  // the font that font and metrics were made for
    bool fontValid = false;
    // What an attached painter came with: kept under the canvas's own clip and origin.
    QTransform baseTransform;
    QRegion baseClip;
    bool hasBaseClip = false;
};

const QFont& CanvasAccess::Font(TCanvas* c) {
    auto& cache = *c->cache_;
    if (!cache.fontValid) {
        // A font assigned or restored to what the canvas already draws with changes nothing.
        FontKey key(*c->Font());
        if (!cache.key || !(*cache.key == key)) {
            const FontEntry e = SharedFont(key, *c->Font());
            cache.font = e.font;
            cache.metrics.emplace(e.metrics);
            cache.key.emplace(std::move(key));
        }
        cache.fontValid = true;
    }
    return cache.font;
}

const QFontMetrics& CanvasAccess::Metrics(TCanvas* c) {
    Font(c);
    return *c->cache_->metrics;
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()), cache_(std::make_unique<Cache>()) {
    // A device context takes the text colour and background from the selected font and
    // brush when they change, as the class library's canvas selects them.
    state_.TextColor = ColorToRGB(font_->Color());
    state_.BkColor = ColorToRGB(brush_->Color());
    font_->OnChange = [this](TObject*) {
        cache_->fontValid = false;
        DCState().TextColor = ColorToRGB(font_->Color());
    };
    brush_->OnChange = [this](TObject*) {
        DCState().BkColor = ColorToRGB(brush_->Color());
        DCState().BkMode = brush_->Style() == bsSolid ? OPAQUE : TRANSPARENT;
    };
}

void TCanvas::SetHandle(TCanvas* dc) {
    if (dc == this || (dc && dc->Handle() == this)) dc = nullptr;
    target_ = dc;
    // The canvas's font and brush are selected into the device context it now draws on.
    State& s = DCState();
    s.TextColor = ColorToRGB(font_->Color());
    s.BkColor = ColorToRGB(brush_->Color());
    s.BkMode = brush_->Style() == bsSolid ? OPAQUE : TRANSPARENT;
}

TCanvas::~TCanvas() { FreeHandle(); }

QImage* TCanvas::SurfaceImage() {
    if (target_) return target_->SurfaceImage();
    // Pixels are read back only where device and canvas coordinates coincide.
    if (painter_ && painter_->device() && painter_->device()->devType() == QInternal::Image &&
        cache_->baseTransform.isIdentity())
        return static_cast<QImage*>(painter_->device());
    return nullptr;
}

bool CanvasAccess::BaseClip(TCanvas* c, QRegion& r) {
    if (c->target_) return BaseClip(c->target_, r);
    if (!c->painter_ || !c->cache_->hasBaseClip) return false;
    r = c->cache_->baseClip;
    return true;
}

const QTransform& CanvasAccess::BaseTransform(TCanvas* c) {
    return c->target_ ? BaseTransform(c->target_) : c->cache_->baseTransform;
}

void TCanvas::FreeHandle() {
    if (painter_ && ownsPainter_) {
        painter_->end();
        delete painter_;
    }
    painter_ = nullptr;
    ownsPainter_ = false;
}

void CanvasAccess::PaintOn(TCanvas* c, QImage& img) {
    if (img.isNull()) return;
    auto* p = new QPainter;
    if (!p->begin(&img)) {
        delete p;
        return;
    }
    c->SetOwnedPainter(p);
}

void TCanvas::SetOwnedPainter(QPainter* p) {
    FreeHandle();
    painter_ = p;
    ownsPainter_ = true;
    cache_->baseTransform = QTransform();
    cache_->hasBaseClip = false;
}

void TCanvas::Attach(QPainter* painter) {
    FreeHandle();
    painter_ = painter;
    ownsPainter_ = false;
    if (painter) {
        cache_->baseTransform = painter->worldTransform();
        cache_->hasBaseClip = painter->hasClipping();
        cache_->baseClip = cache_->hasBaseClip ? painter->clipRegion() : QRegion();
    }
}

void TCanvas::Detach() {
    if (!ownsPainter_) painter_ = nullptr;
}

bool TCanvas::HandleAllocated() const {
    return target_ ? target_->HandleAllocated() : painter_ != nullptr;
}

QPainter* TCanvas::Painter() {
    if (target_) return target_->Painter();
    if (!painter_) CreateHandle();
    if (!painter_) return nullptr;
    QPainter* p = painter_;
    p->setWorldTransform(cache_->baseTransform);
    if (cache_->hasBaseClip) p->setClipRegion(cache_->baseClip);
    else p->setClipping(false);
    if (state_.ClipSet) {
        // Device coordinates are the attached painter's own (a child control's origin).
        QRegion r = gdi::ToRegion(state_.Clip);
        if (r.isEmpty()) r = QRegion(-(1 << 24), -(1 << 24), 1, 1);  // Qt ignores an empty clip
        p->setClipRegion(r, cache_->hasBaseClip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    QPoint o = gdi::Offset(this);
    if (gdi::Scaled(this)) {
        // Shapes take the scale and y flip from the painter; text and pictures convert
        // their own points so that they stay upright (see gdi::UseDevice).
        QTransform t = gdi::LogicalToDevice(this);
        p->setWorldTransform(t, true);
        o = QPoint(qRound(t.dx()), qRound(t.dy()));
    } else {
        p->translate(o.x(), o.y());
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setBackgroundMode(Qt::TransparentMode);
    p->setOpacity(1.0);
    p->setBrushOrigin(-o);  // patterns stay aligned to the device, as GDI's brush origin
    return p;
}

TSize TCanvas::DeviceSize() const {
    if (target_) return target_->DeviceSize();
    if (painter_ && painter_->device())
        return {painter_->device()->width(), painter_->device()->height()};
    if (QImage* img = const_cast<TCanvas*>(this)->SurfaceImage())
        return {img->width(), img->height()};
    return {};
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

// ---- Lines and shapes -------------------------------------------------------------------
void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
    Changing();
    if (QPainter* p = Painter(); p && gdi::ApplyPen(p, *pen_)) {
        gdi::Line(p, *pen_, penPos_.X, penPos_.Y, x, y);
    }
    penPos_ = {x, y};
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    Changing();
    if (QPainter* p = Painter(); p && gdi::ApplyPen(p, *pen_)) {
        int phase = 0;
        for (std::size_t i = 1; i < points.size(); ++i)
            gdi::Line(p, *pen_, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, &phase);
    }
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    Changing();
    if (QPainter* p = Painter()) {
        QPolygon poly;
        for (const auto& pt : points) poly << QPoint(pt.X, pt.Y);
        if (gdi::ApplyBrush(p, this)) {
            p->setPen(Qt::NoPen);
            p->drawPolygon(poly, Qt::OddEvenFill);
        }
        if (gdi::ApplyPen(p, *pen_)) {
            int phase = 0;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const TPoint& a = points[i];
                const TPoint& b = points[(i + 1) % points.size()];
                gdi::Line(p, *pen_, a.X, a.Y, b.X, b.Y, &phase);
            }
        }
    }
    Changed();
}

namespace {

void Normalize(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

}  // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Normalize(x1, x2);
    Normalize(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    Changing();
    if (QPainter* p = Painter()) {
        bool pen = pen_->Style() != psClear && pen_->Mode() != pmNop;
        if (gdi::ApplyBrush(p, this)) {
            p->setPen(Qt::NoPen);
            // With no pen GDI leaves out the last column and row.
            int w = x2 - x1 - (pen ? 0 : 1), h = y2 - y1 - (pen ? 0 : 1);
            if (w > 0 && h > 0) p->drawRect(QRect(x1, y1, w, h));
        }
        if (pen) {
            int pw = std::max(1, pen_->Width());
            if (pw == 1) {
                gdi::ApplyPen(p, *pen_);
                p->setBrush(Qt::NoBrush);
                if (x2 - x1 == 1 || y2 - y1 == 1) p->drawLine(x1, y1, x2 - 1, y2 - 1);
                else p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
            } else {
                // Wide pens are solid; the frame is kept inside the rectangle.
                TPen solid;
                solid.Assign(pen_.get());
                solid.SetStyle(psSolid);
                gdi::ApplyPen(p, solid);
                QBrush b(p->pen().color());
                pw = std::min({pw, (x2 - x1 + 1) / 2, (y2 - y1 + 1) / 2});
                QRegion frame = QRegion(x1, y1, x2 - x1, y2 - y1) -
                                QRegion(x1 + pw, y1 + pw, x2 - x1 - 2 * pw, y2 - y1 - 2 * pw);
                for (const QRect& r : frame) p->fillRect(r, b);
            }
        }
    }
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    Normalize(x1, x2);
    Normalize(y1, y2);
    if (x2 - x1 < 2 || y2 - y1 < 2) return;
    Changing();
    if (QPainter* p = Painter()) {
        QRectF r(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
        p->setBrush(Qt::NoBrush);
        bool brush = gdi::ApplyBrush(p, this);
        if (!gdi::ApplyPen(p, *pen_)) p->setPen(Qt::NoPen);
        if (brush || p->pen().style() != Qt::NoPen)
            p->drawRoundedRect(r, x3 / 2.0, y3 / 2.0, Qt::AbsoluteSize);
    }
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Normalize(x1, x2);
    Normalize(y1, y2);
    if (x2 - x1 < 2 || y2 - y1 < 2) return;
    Changing();
    if (QPainter* p = Painter()) {
        p->setBrush(Qt::NoBrush);
        bool brush = gdi::ApplyBrush(p, this);
        if (!gdi::ApplyPen(p, *pen_)) p->setPen(Qt::NoPen);
        if (brush || p->pen().style() != Qt::NoPen)
            p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
    Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Normalize(x1, x2);
    Normalize(y1, y2);
    if (x2 - x1 < 2 || y2 - y1 < 2) return;
    Changing();
    if (QPainter* p = Painter()) {
        // Qt measures arcs by the ellipse's parameter angle; a ray's direction becomes that
        // angle once both axes are scaled to the unit circle.
        const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
        const double a = (x2 - x1) / 2.0, b = (y2 - y1) / 2.0;
        auto angle = [&](int x, int y) {
            double deg = std::atan2(-(y - cy) / b, (x - cx) / a) * 180.0 / M_PI;
            return deg < 0 ? deg + 360.0 : deg;
        };
        double start = angle(x3, y3);
        double span = angle(x4, y4) - start;
        if (span <= 0) span += 360.0;
        QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
        QPainterPath path;
        path.moveTo(box.center());
        path.arcTo(box, start, span);
        path.closeSubpath();
        p->setBrush(Qt::NoBrush);
        bool brush = gdi::ApplyBrush(p, this);
        if (!gdi::ApplyPen(p, *pen_)) p->setPen(Qt::NoPen);
        if (brush || p->pen().style() != Qt::NoPen) p->drawPath(path);
    }
    Changed();
}

namespace {

// A metric mode's rectangles have their top above their bottom: the same area as the
// rectangle with the two swapped.
TRect Upright(TCanvas* c, TRect r) {
    if (gdi::Scaled(c) && r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}

}  // namespace

void TCanvas::FillRect(const TRect& rect) {
    const TRect r = Upright(this, rect);
    if (IsRectEmpty(r)) return;
    Changing();
    if (QPainter* p = Painter(); p && gdi::ApplyBrush(p, this)) {
        p->setPen(Qt::NoPen);
        p->drawRect(ToQRect(r));
    }
    Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
    const TRect r = Upright(this, rect);
    if (IsRectEmpty(r)) return;
    Changing();
    if (QPainter* p = Painter(); p && gdi::ApplyBrush(p, this)) {
        p->setPen(Qt::NoPen);
        QRegion frame = QRegion(ToQRect(r)) -
                        QRegion(r.Left + 1, r.Top + 1, r.Width() - 2, r.Height() - 2);
        for (const QRect& q : frame) p->drawRect(q);
    }
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& r) { ::DrawFocusRect(this, &r); }

// ---- Text -------------------------------------------------------------------------------
void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    Changing();
    if (QPainter* p = Painter()) gdi::TextLine(this, p, x, y, ToQString(text));
    penPos_ = {x + TextWidth(text), y};
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
    // Opaque by the brush style, as the class library decides it here, not by BkMode.
    unsigned options = ETO_CLIPPED | (brush_->Style() != bsClear ? ETO_OPAQUE : 0u);
    ExtTextOut(this, x, y, options, &r, text);
}

TSize TCanvas::TextExtentW(const WideString& text) {
    const QFontMetrics& fm = CanvasAccess::Metrics(this);
    return {fm.horizontalAdvance(ToQString(text)), fm.height()};
}

TSize TCanvas::TextExtent(const AnsiString& text) {
    const QFontMetrics& fm = CanvasAccess::Metrics(this);
    return {fm.horizontalAdvance(ToQString(text)), fm.height()};
}

int TCanvas::TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(const AnsiString& text) { return TextExtent(text).cy; }

// ---- Pictures and pixels ----------------------------------------------------------------
void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    graphic->Draw(this, Rect(x, y, x + graphic->Width(), y + graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect) {
    if (!source) return;
    StretchBlt(this, dest.Left, dest.Top, dest.Width(), dest.Height(), source, srcRect.Left,
               srcRect.Top, srcRect.Width(), srcRect.Height(), copyMode_);
}

TColor TCanvas::Pixels(int x, int y) {
    COLORREF c = GetPixel(this, x, y);
    return c == CLR_INVALID ? clNone : TColor(c);
}

void TCanvas::SetPixels(int x, int y, TColor c) {
    Changing();
    SetPixel(this, x, y, ColorToRGB(c));
    Changed();
}

TRect TCanvas::ClipRect() {
    TRect r;
    GetClipBox(this, &r);
    return r;
}
