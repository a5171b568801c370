#pragma once
// Conversions between the class library's types and Qt's. Only platform code includes
// this header: everything above the platform works with TColor, TFont and AnsiString.
#include <cstdint>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include "platform/graphics/Graphics.h"

QColor ToQColor(TColor c);            // system colours resolved; clNone gives transparent
TColor FromQColor(const QColor& c);   // alpha dropped
QFont ToQFont(const TFont& f);        // face mapped to an installed family, pixel size
QString ToQString(const AnsiString& s);   // CP949 -> Unicode
AnsiString FromQString(const QString& s); // Unicode -> CP949 ('?' where it has no byte)
QString ToQString(const WideString& s);
WideString ToWideString(const QString& s);

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect FromQRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A bitmap's pixels. The canvas of the bitmap stops painting before this is returned, so
// the image can be read or replaced freely; keep its size and format as the bitmap's
// (call TBitmap::SetSize and SetPixelFormat to change those).
QImage& BitmapImage(TBitmap* bitmap);
const QImage& BitmapImage(const TBitmap* bitmap);
// Replaces the bitmap's pixels with a copy of img in the bitmap's pixel format (32-bit
// when the bitmap has none yet).
void SetBitmapImage(TBitmap* bitmap, const QImage& img);
// The decoded picture of a Qt-read graphic (PNG, ICO).
const QImage& RasterImage(const TRasterGraphic* g);
// Replaces the picture of a Qt-read graphic (its file bytes are written anew when saved).
void SetRasterImage(TRasterGraphic* g, const QImage& img);
// The picture of an icon handle (ARGB32) and its hot spot.
const QImage& IconHandleImage(HICON h);
// A new handle of the picture.
HICON CreateIconHandle(const QImage& img, int hotX, int hotY);
// How many pixels the blits have made on the way to a canvas since the process started
// (pictures read, stretched and combined with what is there): the cost of drawing.
std::int64_t BlitPixelsMade();
