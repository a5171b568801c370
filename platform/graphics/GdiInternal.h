#pragma once
// Shared by the graphics units' sources only: access to the canvas's Qt side and the
// pixel engine behind the blits.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTransform>
#include <QPainter>
#include <QRegion>

#include "platform/graphics/QtBridge.h"

struct CanvasAccess {
    static QImage* Surface(TCanvas* c) { return c->SurfaceImage(); }
    static void Changing(TCanvas* c) { c->Changing(); }
    static void Changed(TCanvas* c) { c->Changed(); }
    static void FreeHandle(TCanvas* c) { c->FreeHandle(); }
    static const QFont& Font(TCanvas* c);
    static const QFontMetrics& Metrics(TCanvas* c);
    // The clip an attached painter came with, in the canvas's device coordinates.
    static bool BaseClip(TCanvas* c, QRegion& r);
    // The transform an attached painter came with (identity for an owned one).
    static const QTransform& BaseTransform(TCanvas* c);
    // Begins painting on the image, the canvas owning the painter (no-op on a null image).
    static void PaintOn(TCanvas* c, QImage& img);
};

// Decodes a JPEG straight into a picture of format (BGR888, RGB32, ARGB32 or Grayscale8),
// with DecodeJPEG's checks and errors; raises EOutOfResources when the picture cannot be had.
QImage DecodeJPEGImage(const Byte* data, std::size_t size, bool grayscale, int scaleDenom, QImage::Format format);
// Decodes a PNG file straight into an ARGB32 picture (16-bit samples by their high byte, as
// other readers take them); a null picture for data cut short or damaged. Raises
// EPictureTooLarge for a declared size past the bounds of PictureLimits.h, EOutOfResources
// when the picture cannot be had.
QImage DecodePNGImage(const Byte* data, std::size_t size);

namespace gdi {
// The first image of a GIF file as it is drawn alone: its own pixels (ARGB32, its transparent
// colour clear) at At on a picture of Size (the logical screen, grown to what the image
// reaches), the rest of which is Fill (clear when the image has a transparent colour).
struct TGifPicture {
    QImage Image;
    QPoint At;
    QSize Size;
    QRgb Fill = 0;
};
// Only the image is decoded and held, whatever the screen, and what it costs follows what its
// codes give: EPictureTooLarge for a picture over MaxDecodedPixels or an image larger than
// small pictures whose codes give less than a quarter of its pixels; EInvalidGraphic saying
// what is wrong for data that holds no image to draw.
TGifPicture DecodeGIFPicture(const Byte* data, std::size_t size);
}  // namespace gdi

namespace gdi {

// Logical to device in MM_TEXT: device = logical + Offset.
QPoint Offset(TCanvas* c);
// True in a metric mapping mode, where logical units are not pixels.
bool Scaled(TCanvas* c);
// Logical to device in any mapping mode (before an attached painter's own transform).
QTransform LogicalToDevice(TCanvas* c);
QPoint ToDevice(TCanvas* c, int x, int y);
// The device pixels of the logical rectangle from (x, y) spanning (w, h); the spans keep
// their signs (y up makes a logical downward span positive).
QRect ToDevice(TCanvas* c, int x, int y, int w, int h);
// Points the painter at device pixels (an attached painter's own transform kept), for
// drawing that converted its coordinates itself.
void UseDevice(TCanvas* c, QPainter* p);
// The clip in device coordinates; unclipped gives a rectangle far larger than any surface.
QRegion DeviceClip(TCanvas* c);
QRegion ToRegion(const std::vector<TRect>& rects);
std::vector<TRect> FromRegion(const QRegion& r);

inline QColor Rgb(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Sets the painter's pen from a TPen (composition for the pen mode); false when the pen
// draws nothing (psClear, pmNop).
bool ApplyPen(QPainter* p, const TPen& pen, int forceWidth = -1);
// A line of a pen set by ApplyPen, from (x1, y1) up to but not including (x2, y2), with
// the pixels GDI chooses in either direction; one-pixel dashes continue from phase, which
// comes back advanced (for the next segment of a polyline).
void Line(QPainter* p, const TPen& pen, int x1, int y1, int x2, int y2, int* phase = nullptr);
// The canvas brush as a Qt brush; false for bsClear.
bool ApplyBrush(QPainter* p, TCanvas* c);

// Copies srcRect of src (its pixels; the part outside src reads as black) into the
// logical rectangle (x, y, w, h) of dst, stretching with nearest pixels and applying the
// ternary raster operation with the canvas brush as pattern. Negative w or h mirror. src
// may be nullptr for an operation that does not read a source. False when the operation
// cannot be done on this surface.
bool BltImage(TCanvas* dst, int x, int y, int w, int h, const QImage* src, QRect srcRect,
              DWORD rop);
// Copies like SRCCOPY, leaving out the pixels of colour key (and the transparent ones), or
// with a mask (a 1-bit picture of src's size) the pixels whose bit is set.
bool TransparentImage(TCanvas* dst, int x, int y, int w, int h, const QImage& src,
                      QRect srcRect, QRgb key, bool useKey = true, const QImage* mask = nullptr);

// Draws one line of text with its top-left at (x, y) (logical), in the canvas's font and
// text colour, with the background filled in OPAQUE mode; underlineAt >= 0 underlines that
// character (a '&' prefix).
void TextLine(TCanvas* c, QPainter* p, int x, int y, const QString& s, int underlineAt = -1);

// Clears in img, the picture Qt's reader made of the first entry of the icon or cursor file
// data, what that entry's AND mask clears: the reader drops the mask of a 24-bit entry, whose
// colours carry no alpha, and draws its clear parts in their colour (mostly black). Leaves
// img alone when the entry is no such bitmap of img's size or its mask is not all there.
void ApplyIconMask(const Byte* data, std::size_t size, QImage& img);

}  // namespace gdi
