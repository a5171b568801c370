// zv: utf-8 literals
// The size checks of the picture readers.
#include "platform/graphics/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/GdiInternal.h"
#include "platform/rtl/Bytes.h"

namespace gdi {

void CheckDeclaredSize(Int64 width, Int64 height, Int64 bytes, Int64 pixelsPerByte) {
    if (width <= 0 || height <= 0) return;  // no picture: the reader's own error
    const Int64 pixels = width * height;
    if (pixels > MaxDecodedPixels)
        RaiseFmt<EPictureTooLarge>("The picture is too large (%d x %d pixels; at most %d)", width, height,
                                   MaxDecodedPixels);
    if (pixels > SmallPicturePixels && pixels / pixelsPerByte > bytes)
        RaiseFmt<EPictureTooLarge>("The picture declares %d x %d pixels, more than its %d bytes can hold",
                                   width, height, bytes);
}

bool DeclaredSizeFits(Int64 width, Int64 height, Int64 bytes, Int64 pixelsPerByte) {
    if (width <= 0 || height <= 0) return true;
    const Int64 pixels = width * height;
    return pixels <= MaxDecodedPixels && (pixels <= SmallPicturePixels || pixels / pixelsPerByte <= bytes);
}

void CheckCodedBits(Int64 width, Int64 height, Int64 bitsNeeded, Int64 bytes) {
    if (width <= 0 || height <= 0 || width * height <= SmallPicturePixels) return;
    if (bitsNeeded > bytes * 8)
        RaiseFmt<EPictureTooLarge>("The picture declares %d x %d pixels, more than its %d bytes can code",
                                   width, height, bytes);
}

void CheckBmpSize(const Byte* data, std::size_t headBytes, Int64 size) {
    if (headBytes < 26 || data[0] != 'B' || data[1] != 'M') return;
    const Cardinal headerSize = le::Load32(data + 14);
    // Headers cut short are read from bytes that are not there.
    if (14 + Int64(headerSize) > size)
        RaiseFmt<EPictureTooLarge>("The picture's header of %d bytes is more than its %d bytes can hold",
                                   Int64(headerSize), size);
    Int64 width = 0, height = 0;
    unsigned bits = 0;
    Cardinal compression = 0;
    if (headerSize == 12) {
        width = le::Load16(data + 18);
        height = le::Load16(data + 20);
        bits = le::Load16(data + 24);
    } else if (headerSize >= 40 && headBytes >= 34) {
        width = std::int32_t(le::Load32(data + 18));
        height = std::llabs(std::int32_t(le::Load32(data + 22)));  // negative: rows top-down
        bits = le::Load16(data + 28);
        compression = le::Load32(data + 30);
    } else {
        return;
    }
    CheckDeclaredSize(width, height, size, LosslessPixelsPerByte);
    // Rows stored as they are (RGB, bit fields) must be there; the last may lack its padding.
    const bool rows = compression == 0 || compression == 3 || compression == 6;
    if (!rows || width <= 0 || height <= 0 || width * height <= SmallPicturePixels) return;
    const Int64 rowBytes = (width * bits + 7) / 8, stride = (width * bits + 31) / 32 * 4;
    const Int64 pixelBytes = stride * (height - 1) + rowBytes;
    const Int64 after = size - std::min<Int64>(size, 14 + Int64(headerSize));
    if (pixelBytes > after)
        RaiseFmt<EPictureTooLarge>("The picture declares %d x %d pixels, more than its %d bytes can hold",
                                   width, height, size);
}

void CheckGifSize(const Byte* data, std::size_t size) {
    if (size < 13 || std::memcmp(data, "GIF8", 4) != 0) return;
    // Frames may reach past the logical screen; the picture is drawn as large as they reach.
    Int64 width = le::Load16(data + 6), height = le::Load16(data + 8);
    std::size_t at = 13 + ((data[10] & 0x80) ? std::size_t(3) << ((data[10] & 7) + 1) : 0);
    const auto skipBlocks = [&] {
        while (at < size && data[at] != 0) at += std::size_t(data[at]) + 1;
        ++at;
    };
    while (at < size && data[at] != 0x3B) {
        if (data[at] == 0x21 && at + 1 < size) {
            at += 2;
            skipBlocks();
        } else if (data[at] == 0x2C && at + 10 <= size) {
            const Byte* d = data + at;
            width = std::max<Int64>(width, Int64(le::Load16(d + 1)) + le::Load16(d + 5));
            height = std::max<Int64>(height, Int64(le::Load16(d + 3)) + le::Load16(d + 7));
            at += 10 + ((d[9] & 0x80) ? std::size_t(3) << ((d[9] & 7) + 1) : 0) + 1;  // tables, code size
            skipBlocks();
        } else {
            break;
        }
    }
    CheckDeclaredSize(width, height, Int64(size), LosslessPixelsPerByte);
}

bool PngChunksFit(const Byte* data, std::size_t size) {
    static constexpr Byte Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 8 || std::memcmp(data, Signature, 8) != 0) return true;
    // Every chunk whose length can be read: a shorter tail is the reader's own error.
    for (std::size_t at = 8; size - at >= 8;) {
        const Byte* d = data + at;
        const Int64 length = Int64(d[0]) << 24 | Int64(d[1]) << 16 | Int64(d[2]) << 8 | d[3];
        if (length + 12 > Int64(size - at)) return false;
        at += std::size_t(length) + 12;
        if (std::memcmp(d + 4, "IEND", 4) == 0) break;
    }
    return true;
}

bool IconPngChunksFit(const Byte* data, std::size_t size) {
    if (size < 6) return true;
    const std::size_t count = le::Load16(data + 4);
    for (std::size_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
        const Byte* e = data + 6 + 16 * i;
        const std::size_t bytes = le::Load32(e + 8), at = le::Load32(e + 12);
        if (at < size && !PngChunksFit(data + at, std::min(bytes, size - at))) return false;
    }
    return true;
}

std::span<const Byte> IconPngEntry(const Byte* data, std::size_t size) {
    static constexpr Byte Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 6 + 16 || le::Load16(data + 4) == 0) return {};
    const std::size_t bytes = le::Load32(data + 6 + 8), at = le::Load32(data + 6 + 12);
    if (at >= size || size - at < 8 || std::memcmp(data + at, Signature, 8) != 0) return {};
    return {data + at, std::min(bytes, size - at)};
}

QImage ReadImage(const QByteArray& data, const char* format) {
    QByteArray shared = data;  // shares the bytes
    QBuffer buffer(&shared);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(format == nullptr);
    reader.setAllocationLimit(int(MaxDecodedPixels * 4 / (1024 * 1024)));
    const QByteArray kind = reader.format();
    const auto* bytes = reinterpret_cast<const Byte*>(data.constData());
    if (kind == "bmp") CheckBmpSize(bytes, std::size_t(data.size()), data.size());
    if (kind == "gif") CheckGifSize(bytes, std::size_t(data.size()));
    // PNG files are decoded here, straight into the picture kept.
    if (kind == "png") return DecodePNGImage(bytes, std::size_t(data.size()));
    if (kind == "ico" || kind == "cur") {
        // An entry cut short or damaged: the picture is not valid.
        if (!IconPngChunksFit(bytes, std::size_t(data.size()))) return QImage();
        // A PNG entry is read as PNG files are; the toolkit's reader read some kinds wrongly.
        if (const auto png = IconPngEntry(bytes, std::size_t(data.size())); !png.empty())
            return DecodePNGImage(png.data(), png.size());
    }
    const QSize declared = reader.size();
    if (declared.isValid())
        CheckDeclaredSize(declared.width(), declared.height(), data.size(), LosslessPixelsPerByte);
    QImage img;
    if (!reader.read(&img)) return QImage();
    if (kind == "ico" || kind == "cur") ApplyIconMask(bytes, std::size_t(data.size()), img);
    return img;
}

}  // namespace gdi
