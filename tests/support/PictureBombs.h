#pragma once
// Pictures made to cost a reader far more than their size: headers claiming more pixels than
// the data holds, scans repeated to keep a decoder busy, GIF screens and frames far larger
// than what their codes give. For tests linking the graphics
// layer.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics/Jpeg.h"
#include "platform/rtl/Bytes.h"

namespace zvtest {

namespace bombs {

inline unsigned Be16(const std::vector<Byte>& j, std::size_t at) { return unsigned(j[at]) << 8 | j[at + 1]; }

// Where each marker segment of a JPEG starts, up to the first scan's header (SOS included).
inline std::vector<std::size_t> Segments(const std::vector<Byte>& j) {
    std::vector<std::size_t> at;
    for (std::size_t i = 2; i + 4 <= j.size() && j[i] == 0xFF;) {
        at.push_back(i);
        if (j[i + 1] == 0xDA) break;
        i += 2 + Be16(j, i + 2);
    }
    return at;
}

}  // namespace bombs

// A flat gray JPEG of width x height pixels (baseline or progressive).
inline std::vector<Byte> FlatJpeg(int width, int height, bool progressive) {
    TJPEGPixels px;
    px.Width = width;
    px.Height = height;
    px.Channels = 1;
    px.Data.assign(std::size_t(width) * height, 0x80);
    return EncodeJPEG(px, 75, progressive);
}

// A real 16 x 16 JPEG whose frame header then claims width x height: a few hundred bytes.
inline std::vector<Byte> JpegClaiming(int width, int height, bool progressive) {
    std::vector<Byte> j = FlatJpeg(16, 16, progressive);
    for (std::size_t at : bombs::Segments(j)) {
        if (j[at + 1] != 0xC0 && j[at + 1] != 0xC2) continue;
        j[at + 5] = Byte(height >> 8), j[at + 6] = Byte(height);
        j[at + 7] = Byte(width >> 8), j[at + 8] = Byte(width);
    }
    return j;
}

// The JPEG with a comment segment after its start, commentBytes long after its marker (the
// length field, 2 to 65535; 0 for none), and trailerBytes after its end: bytes of the file
// that draw nothing.
inline std::vector<Byte> PaddedJpeg(std::vector<Byte> j, std::size_t commentBytes, std::size_t trailerBytes) {
    std::vector<Byte> comment;
    if (commentBytes >= 2) {
        comment = {0xFF, 0xFE, Byte(commentBytes >> 8), Byte(commentBytes)};
        comment.resize(2 + commentBytes, 'c');
    }
    j.insert(j.begin() + 2, comment.begin(), comment.end());
    j.resize(j.size() + trailerBytes, 0);
    return j;
}

// A flat progressive JPEG whose last scan is repeated until the file has that many scans.
inline std::vector<Byte> JpegWithScans(int width, int height, int scans) {
    std::vector<Byte> j = FlatJpeg(width, height, true);
    // Scans run from their SOS marker to the next marker that is no restart (FF D0..D7) or
    // stuffed FF 00; the file ends with EOI.
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t i = 2; i + 1 < j.size(); ++i) {
        if (j[i] != 0xFF || j[i + 1] != 0xDA) continue;
        std::size_t end = i + 2 + bombs::Be16(j, i + 2);
        while (end + 1 < j.size() && !(j[end] == 0xFF && j[end + 1] != 0 && (j[end + 1] < 0xD0 || j[end + 1] > 0xD7)))
            ++end;
        found.push_back({i, end});
        i = end - 1;
    }
    const std::vector<Byte> last(j.begin() + std::ptrdiff_t(found.back().first),
                                 j.begin() + std::ptrdiff_t(found.back().second));
    std::vector<Byte> out(j.begin(), j.end() - 2);  // without EOI
    for (int k = int(found.size()); k < scans; ++k) out.insert(out.end(), last.begin(), last.end());
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

// A JPEG made by hand: a frame of width x height with components components (1 gray, 3
// YCbCr, 4 CMYK with its Adobe marker), each sampled 1 x 1, and a first scan of all of them
// holding scanBytes zero bytes. Its Huffman tables have one code each, a single 0 bit: a DC
// difference of 0 and the end of a block. So each byte codes four blocks of a sequential
// scan (a DC code and an end of block each), or eight of a progressive picture's first DC
// scan: the least data that can code a picture.
inline std::vector<Byte> HandMadeJpeg(int width, int height, int components, bool progressive,
                                      std::size_t scanBytes) {
    std::vector<Byte> j = {0xFF, 0xD8};
    auto segment = [&](Byte marker, std::vector<Byte> body) {
        const std::size_t length = body.size() + 2;
        j.insert(j.end(), {0xFF, marker, Byte(length >> 8), Byte(length)});
        j.insert(j.end(), body.begin(), body.end());
    };
    if (components == 4) segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0});  // no transform
    std::vector<Byte> quant(65, 1);
    quant[0] = 0;
    segment(0xDB, quant);
    std::vector<Byte> frame = {8, Byte(height >> 8), Byte(height), Byte(width >> 8), Byte(width), Byte(components)};
    for (int c = 1; c <= components; ++c) frame.insert(frame.end(), {Byte(c), 0x11, 0});
    segment(progressive ? 0xC2 : 0xC0, frame);
    for (Byte tableClass : {0x00, 0x10}) {  // DC, AC: one code of one bit, for symbol 0
        std::vector<Byte> table(18, 0);
        table[0] = tableClass;
        table[1] = 1;
        segment(0xC4, table);
    }
    std::vector<Byte> scan = {Byte(components)};
    for (int c = 1; c <= components; ++c) scan.insert(scan.end(), {Byte(c), 0x00});
    scan.insert(scan.end(), {0, Byte(progressive ? 0 : 63), 0});
    segment(0xDA, scan);
    j.resize(j.size() + scanBytes, 0);
    j.insert(j.end(), {0xFF, 0xD9});
    return j;
}

// A picture claiming 8192 x 8192 whose scan is 64 KB of zero bytes: 66 KB.
inline std::vector<Byte> JpegFilledScan(int components, bool progressive) {
    return HandMadeJpeg(8192, 8192, components, progressive, 65536);
}

// A BMP file header and info header claiming width x height pixels of the bit count and
// compression, followed by dataBytes of zeros.
inline std::vector<Byte> BmpClaiming(int width, int height, int bits, Cardinal compression, std::size_t dataBytes) {
    std::vector<Byte> b(54 + dataBytes, 0);
    b[0] = 'B', b[1] = 'M';
    le::Store32(&b[2], Cardinal(b.size()));
    le::Store32(&b[10], bits <= 8 ? 54 + (4u << bits) : 54);
    le::Store32(&b[14], 40);
    le::Store32(&b[18], Cardinal(width));
    le::Store32(&b[22], Cardinal(height));
    le::Store16(&b[26], 1);
    le::Store16(&b[28], Word(bits));
    le::Store32(&b[30], compression);
    return b;
}

// The LZW codes of pixels (values below 1 << minCodeSize) as a GIF frame holds them, after
// their code size byte, in sub-blocks: as tight as the coding gets, a table reset when full.
inline std::vector<Byte> GifLzwBlocks(const std::vector<Byte>& pixels, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    std::vector<std::uint16_t> table(std::size_t(4096) << 8);  // a string and a pixel: its code, 0 for none
    int next = clear + 2, size = minCodeSize + 1;
    std::vector<Byte> codes;
    std::uint32_t accum = 0;
    int bits = 0;
    const auto put = [&](int code) {
        accum |= std::uint32_t(code) << bits;
        for (bits += size; bits >= 8; bits -= 8, accum >>= 8) codes.push_back(Byte(accum));
    };
    put(clear);
    int prefix = pixels.at(0);
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::size_t key = std::size_t(prefix) << 8 | pixels[i];
        if (table[key] != 0) {
            prefix = table[key];
            continue;
        }
        put(prefix);
        table[key] = std::uint16_t(next++);
        // The reader adds each string a code later: it widens its codes one code later too.
        if (next > 1 << size && size < 12) ++size;
        if (next == 4096) {
            put(clear);
            std::fill(table.begin(), table.end(), 0);
            next = clear + 2;
            size = minCodeSize + 1;
        }
        prefix = pixels[i];
    }
    put(prefix);
    put(clear + 1);
    if (bits > 0) codes.push_back(Byte(accum));
    std::vector<Byte> out = {Byte(minCodeSize)};
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
        out.push_back(Byte(n));
        out.insert(out.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);
    return out;
}

// A GIF of a screen of black and white whose one frame, at its top left, is all white, its
// codes giving codedPixels of it (all of them for -1); commentBytes of comment come first.
inline std::vector<Byte> WhiteFrameGif(int screenWidth, int screenHeight, int frameWidth, int frameHeight,
                                std::size_t commentBytes = 0, Int64 codedPixels = -1) {
    std::vector<Byte> g = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    le::Store16(&g[6], Word(screenWidth));
    le::Store16(&g[8], Word(screenHeight));
    if (commentBytes > 0) {
        g.insert(g.end(), {0x21, 0xFE});
        for (std::size_t left = commentBytes; left > 0;) {
            const std::size_t n = std::min<std::size_t>(255, left);
            g.push_back(Byte(n));
            g.insert(g.end(), n, 'c');
            left -= n;
        }
        g.push_back(0);
    }
    g.insert(g.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    le::Store16(&g[g.size() - 5], Word(frameWidth));
    le::Store16(&g[g.size() - 3], Word(frameHeight));
    const Int64 coded = codedPixels < 0 ? Int64(frameWidth) * frameHeight : codedPixels;
    const std::vector<Byte> codes = GifLzwBlocks(std::vector<Byte>(std::size_t(coded), 1), 2);
    g.insert(g.end(), codes.begin(), codes.end());
    g.push_back(0x3B);
    return g;
}

}  // namespace zvtest
