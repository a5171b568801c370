#pragma once
// Pixel frames for the LZW tests: a bottom-up buffer with its description, pixels by (x, y).
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/QaGIF.h"

namespace gfxtest {

struct Frame {
    int Width = 0, Height = 0, Bits = 8;
    std::vector<Byte> Buffer;

    Frame() = default;
    Frame(int w, int h, int bits)
        : Width(w), Height(h), Bits(bits), Buffer(size_t(DibImageSize(w, h, bits)), 0) {}
    TGifPixels Pixels() {
        return TGifPixels{Width, Height, Bits, Buffer.data(), Int64(Buffer.size())};
    }
    Byte* Row(int y) { return Buffer.data() + (Height - 1 - y) * DibStride(Width, Bits); }
    Byte Get(int x, int y) {
        Byte* r = Row(y);
        if (Bits == 8) return r[x];
        if (Bits == 4) return x % 2 ? r[x / 2] & 0x0F : r[x / 2] >> 4;
        return (r[x / 8] >> (7 - x % 8)) & 1;
    }
    void Set(int x, int y, Byte v) {
        Byte* r = Row(y);
        if (Bits == 8) r[x] = v;
        else if (Bits == 4) r[x / 2] = Byte(x % 2 ? (r[x / 2] & 0xF0) | v : (r[x / 2] & 0x0F) | (v << 4));
        else r[x / 8] = Byte((r[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8)));
    }
    // The pixels top row first, one byte each.
    std::vector<Byte> Indexes() {
        std::vector<Byte> out;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) out.push_back(Get(x, y));
        return out;
    }
};

}  // namespace gfxtest
