// zv: utf-8 literals
// The size checks of the picture readers.
#include "platform/graphics/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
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

namespace {

// How many pixels a frame's LZW codes give, counted as a decoder would write them (string
// lengths only, nothing decoded). Codes past the table count as its next string, as decoders
// take them; data past the end code gives nothing.
class TLzwPixelCount {
public:
    explicit TLzwPixelCount(int minCodeSize)
        : minCodeSize_(minCodeSize), clear_(1 << minCodeSize), end_(clear_ + 1) {
        length_.fill(1);
        Reset();
    }

    void Feed(const Byte* data, std::size_t size) {
        for (std::size_t i = 0; i < size && !ended_; ++i) {
            accum_ |= std::uint32_t(data[i]) << bits_;
            bits_ += 8;
            while (bits_ >= codeSize_ && !ended_) {
                const int code = int(accum_ & ((1u << codeSize_) - 1));
                accum_ >>= codeSize_;
                bits_ -= codeSize_;
                Take(code);
            }
        }
    }

    Int64 Pixels() const { return pixels_; }

private:
    static constexpr int MaxCodes = 1 << 12;

    void Reset() {
        codeSize_ = minCodeSize_ + 1;
        next_ = clear_ + 2;
        first_ = true;
    }

    void Take(int code) {
        if (code == clear_) return Reset();
        if (code == end_) {
            ended_ = true;
            return;
        }
        if (first_) {
            ++pixels_;
            previous_ = code;
            first_ = false;
            return;
        }
        // A string is its prefix and one pixel; decoders stop at 8192.
        const int added = std::min(length_[std::size_t(previous_)] + 1, 8192);
        pixels_ += code < next_ ? length_[std::size_t(code)] : added;
        if (next_ < MaxCodes) {
            length_[std::size_t(next_)] = std::uint16_t(added);
            if (++next_ >= 1 << codeSize_ && codeSize_ < 12) ++codeSize_;
        }
        previous_ = code;
    }

    const int minCodeSize_, clear_, end_;
    std::array<std::uint16_t, 2 * MaxCodes> length_{};  // codes of up to 13 bits
    int codeSize_ = 0, next_ = 0, previous_ = 0;
    bool first_ = true, ended_ = false;
    std::uint32_t accum_ = 0;
    int bits_ = 0;
    Int64 pixels_ = 0;
};

// A GIF is decoded into its logical screen (a side of 0 takes the frames' reach); what no
// frame writes is background, which costs as much as the rest. Screens larger than small
// pictures need frames whose codes give at least this part of their pixels.
constexpr Int64 GifPixelsPerCodedPixel = 4;

}  // namespace

void CheckGifSize(const Byte* data, std::size_t size) {
    if (size < 13 || std::memcmp(data, "GIF8", 4) != 0) return;
    // Frames may reach past the logical screen; the picture is drawn as large as they reach.
    const Int64 screenWidth = le::Load16(data + 6), screenHeight = le::Load16(data + 8);
    Int64 width = screenWidth, height = screenHeight, coded = 0;
    std::size_t at = 13 + ((data[10] & 0x80) ? std::size_t(3) << ((data[10] & 7) + 1) : 0);
    // Walks a chain of sub-blocks, handing each one's bytes to take.
    const auto walkBlocks = [&](const auto& take) {
        while (at < size && data[at] != 0) {
            const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
            take(data + at + 1, length);
            at += std::size_t(data[at]) + 1;
        }
        ++at;
    };
    const auto skip = [](const Byte*, std::size_t) {};
    while (at < size && data[at] != 0x3B) {
        if (data[at] == 0x21 && at + 1 < size) {
            at += 2;
            walkBlocks(skip);
        } else if (data[at] == 0x2C && at + 10 <= size) {
            const Byte* d = data + at;
            width = std::max<Int64>(width, Int64(le::Load16(d + 1)) + le::Load16(d + 5));
            height = std::max<Int64>(height, Int64(le::Load16(d + 3)) + le::Load16(d + 7));
            at += 10 + ((d[9] & 0x80) ? std::size_t(3) << ((d[9] & 7) + 1) : 0);  // the tables
            if (at >= size) break;
            const int codeSize = data[at++];
            if (codeSize > 12) {  // no decoder reads past it
                walkBlocks(skip);
                continue;
            }
            TLzwPixelCount count(codeSize);
            walkBlocks([&](const Byte* block, std::size_t length) { count.Feed(block, length); });
            coded += count.Pixels();
        } else {
            break;
        }
    }
    CheckDeclaredSize(width, height, Int64(size), LosslessPixelsPerByte);
    const Int64 pixels = (screenWidth ? screenWidth : width) * (screenHeight ? screenHeight : height);
    if (pixels > SmallPicturePixels && coded < pixels / GifPixelsPerCodedPixel)
        RaiseFmt<EPictureTooLarge>("The picture declares %d x %d pixels, more than its %d bytes can code",
                                   width, height, Int64(size));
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
