// zv: utf-8 literals
// The size checks of the picture readers.
#include "platform/graphics/PictureLimits.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// A frame's LZW codes decoded into colour indexes, at most a limit of them (the frame's
// pixels): what the codes give is all that is kept, however many pixels a frame declares.
// A code that is not yet in the table ends the data, as it would any decoder's.
class TLzwDecoder {
public:
    TLzwDecoder(int minCodeSize, std::size_t limit, std::vector<Byte>& out)
        : minCodeSize_(minCodeSize), clear_(1 << minCodeSize), end_(clear_ + 1), limit_(limit), out_(out) {
        for (int code = 0; code < clear_; ++code) {
            first_[std::size_t(code)] = suffix_[std::size_t(code)] = Byte(code);
            length_[std::size_t(code)] = 1;
        }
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

private:
    static constexpr int MaxCodes = 1 << 12;

    void Reset() {
        codeSize_ = minCodeSize_ + 1;
        next_ = end_ + 1;
        previous_ = -1;
    }

    void Take(int code) {
        if (code == clear_) return Reset();
        if (code == end_ || (previous_ < 0 && code >= clear_) || code > next_ || (code == next_ && next_ >= MaxCodes)) {
            ended_ = true;
            return;
        }
        if (previous_ >= 0 && next_ < MaxCodes) {
            // The new string is the previous one and the first pixel of this one (of the
            // previous one when this is the code being defined).
            const auto n = std::size_t(next_), p = std::size_t(previous_);
            prefix_[n] = std::uint16_t(previous_);
            suffix_[n] = code == next_ ? first_[p] : first_[std::size_t(code)];
            first_[n] = first_[p];
            length_[n] = std::uint16_t(length_[p] + 1);
            if (++next_ >= 1 << codeSize_ && codeSize_ < 12) ++codeSize_;
        }
        Put(code);
        previous_ = code;
    }

    // Writes a string's pixels, last to first along its prefixes.
    void Put(int code) {
        const std::size_t at = out_.size(), length = length_[std::size_t(code)];
        const std::size_t kept = std::min(length, limit_ - at);
        out_.resize(at + kept);
        for (std::size_t i = length; i-- > 0; code = prefix_[std::size_t(code)])
            if (i < kept) out_[at + i] = suffix_[std::size_t(code)];
        if (out_.size() >= limit_) ended_ = true;
    }

    const int minCodeSize_, clear_, end_;
    const std::size_t limit_;
    std::vector<Byte>& out_;
    std::array<std::uint16_t, MaxCodes> prefix_{}, length_{};
    std::array<Byte, MaxCodes> suffix_{}, first_{};
    int codeSize_ = 0, next_ = 0, previous_ = -1;
    bool ended_ = false;
    std::uint32_t accum_ = 0;
    int bits_ = 0;
};

[[noreturn]] void NotGif(const char* reason) { throw EInvalidGraphic(reason); }

// The rows of an image in the order its data holds them: interlaced data holds every eighth
// row from 0, every eighth from 4, every fourth from 2, then every second from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    static constexpr int Passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : Passes)
        for (int y = pass[0]; y < height; y += pass[1]) rows.push_back(y);
    return rows;
}

// A frame larger than small pictures must code at least this part of its pixels: valid
// frames code all of them, and a frame's pixels are what decoding it costs.
constexpr Int64 GifPixelsPerCodedPixel = 4;

}  // namespace

TGifPicture DecodeGIFPicture(const Byte* data, std::size_t size) {
    if (size < 13 || std::memcmp(data, "GIF8", 4) != 0) NotGif("the data is not a GIF");
    const std::size_t globalColours = (data[10] & 0x80) ? std::size_t(1) << ((data[10] & 7) + 1) : 0;
    const Byte* global = data + 13;
    std::size_t at = 13 + 3 * globalColours;
    if (at > size) NotGif("the GIF's colour table is cut short");
    int transparent = -1;  // of the graphic control extension before the image
    // Moves at past a chain of sub-blocks, handing each one's bytes to take.
    const auto walkBlocks = [&](const auto& take) {
        while (at < size && data[at] != 0) {
            const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
            take(data + at + 1, length);
            at += std::size_t(data[at]) + 1;
        }
        ++at;
    };
    while (at < size && data[at] == 0x21) {
        if (at + 1 >= size) break;
        if (data[at + 1] == 0xF9 && at + 7 < size && data[at + 2] >= 4)
            transparent = (data[at + 3] & 1) ? data[at + 6] : -1;
        at += 2;
        walkBlocks([](const Byte*, std::size_t) {});
    }
    if (at >= size || data[at] != 0x2C) NotGif("the GIF holds no image");
    if (size - at < 11) NotGif("the GIF's image is cut short");
    const Byte* d = data + at;
    const int left = le::Load16(d + 1), top = le::Load16(d + 3), width = le::Load16(d + 5),
              height = le::Load16(d + 7);
    const bool interlaced = (d[9] & 0x40) != 0;
    const std::size_t localColours = (d[9] & 0x80) ? std::size_t(1) << ((d[9] & 7) + 1) : 0;
    at += 10;
    const Byte* table = localColours ? data + at : global;
    const std::size_t colours = localColours ? localColours : globalColours;
    at += 3 * localColours;
    if (at >= size) NotGif("the GIF's image is cut short");
    if (width == 0 || height == 0) NotGif("the GIF's image has no pixels");
    // The picture is drawn as large as the image reaches, however small its screen.
    TGifPicture g;
    g.Size = QSize(std::max<int>(le::Load16(data + 6), left + width), std::max<int>(le::Load16(data + 8), top + height));
    g.At = QPoint(left, top);
    const Int64 screen = Int64(g.Size.width()) * g.Size.height(), pixels = Int64(width) * height;
    if (screen > MaxDecodedPixels)
        RaiseFmt<EPictureTooLarge>("The picture is too large (%d x %d pixels; at most %d)", Int64(g.Size.width()),
                                   Int64(g.Size.height()), MaxDecodedPixels);
    const int minCodeSize = data[at++];
    if (minCodeSize < 1 || minCodeSize > 11) RaiseFmt<EInvalidGraphic>("the GIF's image codes %d-bit pixels", Int64(minCodeSize));
    std::vector<Byte> indexes;
    TLzwDecoder lzw(minCodeSize, std::size_t(pixels), indexes);
    walkBlocks([&](const Byte* block, std::size_t length) { lzw.Feed(block, length); });
    if (indexes.empty()) NotGif("the GIF's image codes no pixels");
    if (pixels > SmallPicturePixels && Int64(indexes.size()) < pixels / GifPixelsPerCodedPixel)
        RaiseFmt<EPictureTooLarge>("The GIF's image of %d x %d pixels codes only %d of them", Int64(width),
                                   Int64(height), Int64(indexes.size()));
    // Indexes past the table draw black; with no table at all an index is a gray level.
    std::array<QRgb, 256> palette;
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = i < colours ? qRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2])
                     : colours ? qRgb(0, 0, 0) : qRgb(int(i), int(i), int(i));
    // What the image does not cover is clear when it has a transparent colour, its first
    // colour otherwise.
    g.Fill = transparent >= 0 ? 0 : palette[0];
    if (transparent >= 0) palette[std::size_t(transparent)] = 0;
    g.Image = QImage(width, height, QImage::Format_ARGB32);
    if (g.Image.isNull()) throw EOutOfResources("Not enough memory for the picture");
    g.Image.fill(0);  // pixels the codes do not reach
    const std::vector<int> rows = RowOrder(height, interlaced);
    for (std::size_t i = 0, row = 0; i < indexes.size(); i += std::size_t(width), ++row) {
        auto* line = reinterpret_cast<QRgb*>(g.Image.scanLine(rows[row]));
        const std::size_t n = std::min<std::size_t>(std::size_t(width), indexes.size() - i);
        for (std::size_t x = 0; x < n; ++x) line[x] = palette[indexes[i + x]];
    }
    return g;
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
    if (kind == "gif") {
        // Read by the platform's own decoder, drawn on its screen.
        const TGifPicture g = DecodeGIFPicture(bytes, std::size_t(data.size()));
        CheckDeclaredSize(g.Size.width(), g.Size.height(), data.size(), LosslessPixelsPerByte);
        QImage img(g.Size, QImage::Format_ARGB32);
        if (img.isNull()) return img;
        img.fill(g.Fill);
        for (int y = 0; y < g.Image.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(g.Image.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(img.scanLine(g.At.y() + y)) + g.At.x();
            for (int x = 0; x < g.Image.width(); ++x)
                if (qAlpha(from[x]) != 0) to[x] = from[x];
        }
        return img;
    }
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
