// zv: utf-8 literals
// PNG files decoded with zlib straight into the 32-bit picture that is kept: the data is
// inflated, unfiltered and converted a row at a time, so a large picture is held once (the
// toolkit's reader made a picture of its own format first, and one of 8 bytes a pixel for
// 16-bit samples, and read 16-bit colour keys wrongly).
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/PictureLimits.h"

namespace {

constexpr Byte kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kMaxSide = 1000000;

std::uint32_t Be32(const Byte* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
unsigned Be16(const Byte* p) { return unsigned(p[0]) << 8 | p[1]; }

// Thrown inside the decoder for data it cannot use; the caller answers a null picture.
struct TDamaged {};

struct THeader {
    int width = 0, height = 0;
    int depth = 0;      // bits a sample
    int colorType = 0;  // 0 gray, 2 RGB, 3 palette, 4 gray and alpha, 6 RGBA
    bool interlaced = false;
    int Channels() const { return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1; }
    int BitsPerPixel() const { return Channels() * depth; }
    std::size_t RowBytes(int pixels) const { return (std::size_t(pixels) * std::size_t(BitsPerPixel()) + 7) / 8; }
};

THeader ReadHeader(const Byte* d, std::uint32_t length, std::size_t fileBytes) {
    if (length != 13) throw TDamaged();
    THeader h;
    const std::uint32_t w = Be32(d), ht = Be32(d + 4);
    if (w == 0 || ht == 0 || w > 0x7FFFFFFFu || ht > 0x7FFFFFFFu) throw TDamaged();
    h.depth = d[8];
    h.colorType = d[9];
    const bool depthFits = [&] {
        switch (h.colorType) {
            case 0: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
            case 3: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
            case 2: case 4: case 6: return h.depth == 8 || h.depth == 16;
            default: return false;
        }
    }();
    if (!depthFits || d[10] != 0 || d[11] != 0 || d[12] > 1) throw TDamaged();
    h.interlaced = d[12] == 1;
    // The bounds on what the file may declare, before anything is allocated for it. A side is
    // bounded as the toolkit's reader bounded it: two rows are held besides the picture.
    gdi::CheckDeclaredSize(w, ht, Int64(fileBytes), gdi::LosslessPixelsPerByte);
    if (w > kMaxSide || ht > kMaxSide)
        RaiseFmt<EPictureTooLarge>("The picture is too large (%d x %d pixels; at most %d a side)", Int64(w), Int64(ht),
                                   Int64(kMaxSide));
    h.width = int(w);
    h.height = int(ht);
    return h;
}

// The colour key or the palette's alpha, as the tRNS chunk gives them.
struct TTransparency {
    bool keyed = false;
    unsigned key[3] = {};  // gray, or red, green, blue, in the samples' own depth
    Byte alpha[256];
    TTransparency() { std::fill(std::begin(alpha), std::end(alpha), Byte(255)); }
};

// One Adam7 pass (or the whole picture): where its pixels lie in the picture.
struct TPass {
    int x0, y0, dx, dy;
};
constexpr TPass kWhole[1] = {{0, 0, 1, 1}};
constexpr TPass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::span<const TPass> Passes(const THeader& h) {
    return h.interlaced ? std::span<const TPass>(kAdam7) : std::span<const TPass>(kWhole);
}
// A pass's pixels a row and rows, none when either is 0.
int PassWidth(const THeader& h, const TPass& s) { return h.width > s.x0 ? (h.width - s.x0 + s.dx - 1) / s.dx : 0; }
int PassHeight(const THeader& h, const TPass& s) { return h.height > s.y0 ? (h.height - s.y0 + s.dy - 1) / s.dy : 0; }

class TPngDecoder {
public:
    TPngDecoder(const THeader& h, const QRgb* palette, int paletteSize, const TTransparency& t)
        : h_(h), paletteSize_(paletteSize), trns_(t) {
        for (int i = 0; i < 256; ++i)
            palette_[i] = i < paletteSize ? qRgba(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i]), t.alpha[i])
                                          : qRgba(0, 0, 0, 255);
        image_ = QImage(h.width, h.height, QImage::Format_ARGB32);
        if (image_.isNull()) throw EOutOfResources("Out of system resources");
        const std::size_t row = h.RowBytes(h.width) + 1;
        current_.assign(row, 0);
        previous_.assign(row, 0);
        filterBytes_ = std::max(1, h.BitsPerPixel() / 8);
        zs_.zalloc = Z_NULL;
        zs_.zfree = Z_NULL;
        zs_.opaque = Z_NULL;
        if (inflateInit(&zs_) != Z_OK) throw EOutOfResources("Out of system resources");
        passes_ = Passes(h);
        StartPass(0);
    }
    ~TPngDecoder() { inflateEnd(&zs_); }
    TPngDecoder(const TPngDecoder&) = delete;
    TPngDecoder& operator=(const TPngDecoder&) = delete;

    bool Done() const { return pass_ >= int(passes_.size()); }

    // Inflates one IDAT chunk's data into rows.
    void Feed(const Byte* data, std::size_t size) {
        zs_.next_in = const_cast<Byte*>(data);
        zs_.avail_in = uInt(size);
        while (!Done() && !ended_) {
            zs_.next_out = current_.data() + filled_;
            zs_.avail_out = uInt(rowSize_ - filled_);
            const int rc = inflate(&zs_, Z_NO_FLUSH);
            filled_ = rowSize_ - zs_.avail_out;
            if (filled_ == rowSize_) NextRow();
            if (rc == Z_STREAM_END) {
                ended_ = true;
            } else if (rc == Z_BUF_ERROR) {
                if (zs_.avail_in == 0) return;  // the next chunk goes on
                throw TDamaged();
            } else if (rc != Z_OK) {
                throw TDamaged();
            }
            if (zs_.avail_in == 0 && zs_.avail_out != 0) return;
        }
    }

    QImage Take() { return std::move(image_); }

private:
    void StartPass(int p) {
        for (pass_ = p; !Done(); ++pass_) {
            passWidth_ = PassWidth(h_, passes_[pass_]);
            passHeight_ = PassHeight(h_, passes_[pass_]);
            if (passWidth_ > 0 && passHeight_ > 0) break;  // an empty pass has no rows at all
        }
        row_ = 0;
        filled_ = 0;
        rowSize_ = Done() ? 0 : h_.RowBytes(passWidth_) + 1;
        std::fill(previous_.begin(), previous_.end(), Byte(0));
    }

    void NextRow() {
        Unfilter();
        Store();
        std::swap(current_, previous_);
        filled_ = 0;
        if (++row_ == passHeight_) StartPass(pass_ + 1);
    }

    void Unfilter() {
        Byte* r = current_.data() + 1;
        const Byte* up = previous_.data() + 1;
        const std::size_t n = rowSize_ - 1, bpp = std::size_t(filterBytes_);
        switch (current_[0]) {
            case 0: break;
            case 1:
                for (std::size_t i = bpp; i < n; ++i) r[i] = Byte(r[i] + r[i - bpp]);
                break;
            case 2:
                for (std::size_t i = 0; i < n; ++i) r[i] = Byte(r[i] + up[i]);
                break;
            case 3:
                for (std::size_t i = 0; i < n; ++i)
                    r[i] = Byte(r[i] + ((i >= bpp ? r[i - bpp] : 0) + up[i]) / 2);
                break;
            case 4:
                for (std::size_t i = 0; i < n; ++i) {
                    const int a = i >= bpp ? r[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    r[i] = Byte(r[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
                }
                break;
            default:
                throw TDamaged();
        }
    }

    // Sample i of the row, in its own depth.
    unsigned Sample(const Byte* r, std::size_t i) const {
        switch (h_.depth) {
            case 16: return Be16(r + 2 * i);
            case 8: return r[i];
            default: {
                const std::size_t bit = i * std::size_t(h_.depth);
                return (r[bit / 8] >> (8 - h_.depth - int(bit % 8))) & ((1u << h_.depth) - 1);
            }
        }
    }
    // A sample as 8 bits: the high byte of 16 bits, small depths spread over 0..255.
    Byte Level(unsigned v) const {
        switch (h_.depth) {
            case 16: return Byte(v >> 8);
            case 8: return Byte(v);
            default: return Byte(v * 255 / ((1u << h_.depth) - 1));
        }
    }

    void Store() {
        const TPass& s = passes_[pass_];
        const Byte* r = current_.data() + 1;
        auto* out = reinterpret_cast<QRgb*>(image_.scanLine(s.y0 + row_ * s.dy)) + s.x0;
        const int step = s.dx;
        switch (h_.colorType) {
            case 0:
                for (int i = 0; i < passWidth_; ++i, out += step) {
                    const unsigned v = Sample(r, std::size_t(i));
                    const Byte g = Level(v);
                    *out = qRgba(g, g, g, trns_.keyed && v == trns_.key[0] ? 0 : 255);
                }
                break;
            case 2:
                for (int i = 0; i < passWidth_; ++i, out += step) {
                    const unsigned cr = Sample(r, 3 * std::size_t(i)), cg = Sample(r, 3 * std::size_t(i) + 1),
                                   cb = Sample(r, 3 * std::size_t(i) + 2);
                    const bool clear = trns_.keyed && cr == trns_.key[0] && cg == trns_.key[1] && cb == trns_.key[2];
                    *out = qRgba(Level(cr), Level(cg), Level(cb), clear ? 0 : 255);
                }
                break;
            case 3:
                for (int i = 0; i < passWidth_; ++i, out += step) *out = palette_[Sample(r, std::size_t(i))];
                break;
            case 4:
                for (int i = 0; i < passWidth_; ++i, out += step) {
                    const Byte g = Level(Sample(r, 2 * std::size_t(i)));
                    *out = qRgba(g, g, g, Level(Sample(r, 2 * std::size_t(i) + 1)));
                }
                break;
            case 6:
                for (int i = 0; i < passWidth_; ++i, out += step) {
                    const std::size_t k = 4 * std::size_t(i);
                    *out = qRgba(Level(Sample(r, k)), Level(Sample(r, k + 1)), Level(Sample(r, k + 2)),
                                 Level(Sample(r, k + 3)));
                }
                break;
        }
    }

    THeader h_;
    QRgb palette_[256];
    int paletteSize_;
    TTransparency trns_;
    QImage image_;
    std::vector<Byte> current_, previous_;  // a row with its filter byte, and the one above
    int filterBytes_ = 1;
    z_stream zs_{};
    bool ended_ = false;
    std::span<const TPass> passes_;
    int pass_ = 0, passWidth_ = 0, passHeight_ = 0, row_ = 0;
    std::size_t rowSize_ = 0, filled_ = 0;
};

// The bytes the image data inflates to: every pass's rows with their filter bytes.
Int64 InflatedBytes(const THeader& h) {
    Int64 bytes = 0;
    for (const TPass& s : Passes(h))
        if (const int w = PassWidth(h, s); w > 0) bytes += PassHeight(h, s) * Int64(h.RowBytes(w) + 1);
    return bytes;
}

// The bytes of the image data chunks from the one at at on: the run the picture is read from.
Int64 ImageDataBytes(const Byte* data, std::size_t size, std::size_t at) {
    Int64 bytes = 0;
    while (size - at >= 12 && std::memcmp(data + at + 4, "IDAT", 4) == 0) {
        const std::uint32_t length = Be32(data + at);
        if (length > 0x7FFFFFFFu || std::size_t(length) > size - at - 12) break;
        bytes += length;
        at += std::size_t(length) + 12;
    }
    return bytes;
}

// Deflate gives at most 258 bytes for a code of two bits.
constexpr Int64 kInflatedBytesPerBit = 129;

QImage Decode(const Byte* data, std::size_t size) {
    THeader h;
    bool haveHeader = false;
    QRgb palette[256] = {};
    int paletteSize = 0;
    TTransparency trns;
    std::unique_ptr<TPngDecoder> decoder;
    bool dataEnded = false;  // the IDAT chunks are behind
    for (std::size_t at = 8;;) {
        // A file cut short: whole once its rows are all there (as other readers take it).
        if (size - at < 12) break;
        const std::uint32_t length = Be32(data + at);
        const Byte* type = data + at + 4;
        if (length > 0x7FFFFFFFu || std::size_t(length) > size - at - 12) break;
        const Byte* body = data + at + 8;
        const std::size_t start = at;
        at += std::size_t(length) + 12;
        const bool critical = (type[0] & 0x20) == 0;
        if (crc32(crc32(0L, Z_NULL, 0), type, uInt(length) + 4) != Be32(body + length)) {
            if (critical) throw TDamaged();
            continue;  // a damaged extra is left out
        }
        if (!haveHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0) throw TDamaged();
            h = ReadHeader(body, length, size);
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (dataEnded) continue;  // image data after other chunks: not the picture's
            if (!decoder) {
                if (h.colorType == 3 && paletteSize == 0) throw TDamaged();
                // Before the picture is had: rows the data cannot give would cost their memory
                // all the same (the first of seven interlaced passes writes one row in eight).
                gdi::CheckCodedBits(h.width, h.height, InflatedBytes(h) / kInflatedBytesPerBit,
                                    ImageDataBytes(data, size, start));
                decoder = std::make_unique<TPngDecoder>(h, palette, paletteSize, trns);
            }
            if (!decoder->Done()) decoder->Feed(body, length);
        } else {
            if (decoder) dataEnded = true;
            if (std::memcmp(type, "IEND", 4) == 0) break;
            if (std::memcmp(type, "PLTE", 4) == 0) {
                if (decoder) continue;
                if (length % 3 != 0 || length == 0 || length > 768) {
                    if (h.colorType == 3) throw TDamaged();
                    continue;
                }
                paletteSize = int(length / 3);
                for (int i = 0; i < paletteSize; ++i)
                    palette[i] = qRgb(body[3 * i], body[3 * i + 1], body[3 * i + 2]);
            } else if (std::memcmp(type, "tRNS", 4) == 0 && !decoder) {
                if (h.colorType == 3 && length <= std::uint32_t(paletteSize)) {
                    std::copy_n(body, length, trns.alpha);
                } else if (h.colorType == 0 && length == 2) {
                    trns.keyed = true;
                    trns.key[0] = Be16(body);
                } else if (h.colorType == 2 && length == 6) {
                    trns.keyed = true;
                    for (int i = 0; i < 3; ++i) trns.key[i] = Be16(body + 2 * i);
                }
            } else if (critical) {
                throw TDamaged();  // a chunk the picture needs and no reader knows
            }
        }
    }
    if (!decoder || !decoder->Done()) throw TDamaged();
    return decoder->Take();
}

}  // namespace

QImage DecodePNGImage(const Byte* data, std::size_t size) {
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return QImage();
    try {
        return Decode(data, size);
    } catch (const TDamaged&) {
        return QImage();
    }
}
