// zv: utf-8 literals
// Picture files decoded from memory: JPEG through the project's libjpeg path, the rest
// through Qt's readers, limited to the formats the system's loader takes.
#include "platform/graphics/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/Jpeg.h"

struct TDecodedPicture::Impl {
    QImage image;  // ARGB32: the pixels decoded; their part source lies at place in a picture of size
    QRect source;
    QRect place;
    QSize size;
    QRgb fill = 0;  // the rest of the picture
};

TDecodedPicture::TDecodedPicture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TDecodedPicture::~TDecodedPicture() = default;

int TDecodedPicture::PixelWidth() const { return impl_->size.width(); }
int TDecodedPicture::PixelHeight() const { return impl_->size.height(); }
int TDecodedPicture::HimetricWidth() const { return MulDiv(PixelWidth(), 2540, 96); }
int TDecodedPicture::HimetricHeight() const { return MulDiv(PixelHeight(), 2540, 96); }

void TDecodedPicture::Render(TCanvas* canvas, const TRect& r) const {
    if (!canvas || r.Width() <= 0 || r.Height() <= 0) return;
    const Impl& p = *impl_;
    if (qAlpha(p.fill) != 0) {
        QImage fill(1, 1, QImage::Format_ARGB32);
        fill.fill(p.fill);
        gdi::TransparentImage(canvas, r.Left, r.Top, r.Width(), r.Height(), fill, fill.rect(), 0, false);
    }
    if (p.image.isNull()) return;
    // The pixels held are drawn on their part of the rectangle.
    const int left = r.Left + MulDiv(p.place.left(), r.Width(), p.size.width());
    const int top = r.Top + MulDiv(p.place.top(), r.Height(), p.size.height());
    const int right = r.Left + MulDiv(p.place.left() + p.place.width(), r.Width(), p.size.width());
    const int bottom = r.Top + MulDiv(p.place.top() + p.place.height(), r.Height(), p.size.height());
    if (right > left && bottom > top)
        gdi::TransparentImage(canvas, left, top, right - left, bottom - top, p.image, p.source, 0, false);
}

namespace {

constexpr const char* InvalidFormat = "Could not load image. Invalid format";

[[noreturn]] void Invalid() { throw EInvalidGraphic(InvalidFormat); }

// The refusal names its reason; a picture refused for its size stays EPictureTooLarge.
[[noreturn]] void Invalid(const EInvalidGraphic& reason) {
    const AnsiString text = AnsiString(InvalidFormat) + ": " + reason.what();
    if (dynamic_cast<const EPictureTooLarge*>(&reason)) throw EPictureTooLarge(text);
    throw EInvalidGraphic(text);
}

bool TooLarge(Int64 w, Int64 h) { return w <= 0 || h <= 0 || w * h > MaxDecodedPixels; }

QImage DecodeJpegBytes(const Byte* data, std::size_t size) {
    try {
        // Straight into the kept format: the picture is held once.
        return DecodeJPEGImage(data, size, false, 1, QImage::Format_ARGB32);
    } catch (const EInvalidGraphic& e) {
        Invalid(e);
    }
}

QImage DecodeQtBytes(const Byte* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "png" && format != "bmp" && format != "ico") Invalid();
    QImage img;
    try {
        img = gdi::ReadImage(bytes, format.constData());
    } catch (const EInvalidGraphic& e) {
        Invalid(e);
    }
    if (img.isNull() || TooLarge(img.width(), img.height())) Invalid();
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

std::unique_ptr<TDecodedPicture> DecodePicture(const Byte* data, std::size_t size,
                                               const TRect* crop) {
    if (!data || size == 0) Invalid();
    auto impl = std::make_unique<TDecodedPicture::Impl>();
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) {
        // Only the image is held: a small frame on a large screen costs a small frame.
        try {
            gdi::TGifPicture g = gdi::DecodeGIFPicture(data, size);
            impl->image = std::move(g.Image);
            impl->place = QRect(g.At, impl->image.size());
            impl->size = g.Size;
            impl->fill = g.Fill;
        } catch (const EInvalidGraphic& e) {
            Invalid(e);
        }
    } else {
        impl->image = size >= 2 && data[0] == 0xFF && data[1] == 0xD8 ? DecodeJpegBytes(data, size)
                                                                      : DecodeQtBytes(data, size);
        impl->place = impl->image.rect();
        impl->size = impl->image.size();
    }
    impl->source = impl->image.rect();
    if (crop) {
        const QRect part = ToQRect(*crop).intersected(QRect(QPoint(0, 0), impl->size));
        if (part.isEmpty()) Invalid();
        const QRect kept = impl->place.intersected(part);
        impl->source = kept.translated(-impl->place.topLeft());
        // A GIF frame's crop is its own image: the pixels stay where they were decoded. Only
        // a small part is copied out (a quarter more at most), so that the rest is not held.
        if (kept.isEmpty()) {
            impl->image = QImage();
        } else if (Int64(kept.width()) * kept.height() * 4 <= Int64(impl->image.width()) * impl->image.height()) {
            impl->image = impl->image.copy(impl->source);
            impl->source = impl->image.rect();
        }
        impl->place = kept.translated(-part.topLeft());
        impl->size = part.size();
    }
    return std::make_unique<TDecodedPicture>(std::move(impl));
}
