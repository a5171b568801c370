// zv: utf-8 literals
// Picture files decoded from memory: JPEG through the project's libjpeg path, the rest
// through Qt's readers, limited to the formats the system's loader takes.
#include "platform/graphics/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/Jpeg.h"

struct TDecodedPicture::Impl {
    QImage image;  // ARGB32
};

TDecodedPicture::TDecodedPicture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TDecodedPicture::~TDecodedPicture() = default;

int TDecodedPicture::PixelWidth() const { return impl_->image.width(); }
int TDecodedPicture::PixelHeight() const { return impl_->image.height(); }
int TDecodedPicture::HimetricWidth() const { return MulDiv(PixelWidth(), 2540, 96); }
int TDecodedPicture::HimetricHeight() const { return MulDiv(PixelHeight(), 2540, 96); }

void TDecodedPicture::Render(TCanvas* canvas, const TRect& r) const {
    if (!canvas || r.Width() <= 0 || r.Height() <= 0) return;
    gdi::TransparentImage(canvas, r.Left, r.Top, r.Width(), r.Height(), impl_->image,
                          impl_->image.rect(), 0, false);
}

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic("Could not load image. Invalid format"); }

bool TooLarge(Int64 w, Int64 h) { return w <= 0 || h <= 0 || w * h > MaxDecodedPixels; }

QImage DecodeJpegBytes(const Byte* data, std::size_t size) {
    try {
        // Straight into the kept format: the picture is held once.
        return DecodeJPEGImage(data, size, false, 1, QImage::Format_ARGB32);
    } catch (const EInvalidGraphic&) {
        Invalid();
    }
}

QImage DecodeQtBytes(const Byte* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "gif" && format != "png" && format != "bmp" && format != "ico") Invalid();
    QImage img;
    try {
        img = gdi::ReadImage(bytes, format.constData());
    } catch (const EInvalidGraphic&) {
        Invalid();
    }
    if (img.isNull() || TooLarge(img.width(), img.height())) Invalid();
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

std::unique_ptr<TDecodedPicture> DecodePicture(const Byte* data, std::size_t size,
                                               const TRect* crop) {
    if (!data || size == 0) Invalid();
    auto impl = std::make_unique<TDecodedPicture::Impl>();
    impl->image = size >= 2 && data[0] == 0xFF && data[1] == 0xD8 ? DecodeJpegBytes(data, size)
                                                                  : DecodeQtBytes(data, size);
    if (crop) {
        QRect part = ToQRect(*crop).intersected(impl->image.rect());
        if (part.isEmpty()) Invalid();
        impl->image = impl->image.copy(part);
    }
    return std::make_unique<TDecodedPicture>(std::move(impl));
}
