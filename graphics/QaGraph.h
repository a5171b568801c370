#pragma once
// Colour reduction: class-library bitmaps written as uncompressed bitmap files in memory at a
// chosen pixel format, true colour brought down to a 256-entry palette by one of six mapping
// methods; the screen's colour depth, zoomed sizes, tiling, and the gradient settings object.
#include <array>

#include "platform/graphics/Graphics.h"

enum TMappingMethod { mmHistogram, mmQuantize, mmTrunc784, mmTrunc666, mmTripel, mmGrayscale };

// The method a GIF frame is brought down to 256 colours with.
extern TMappingMethod DefaultMappingMethod;

// The level scales of the truncating methods, and for each byte value the index of its
// nearest level (the lower index of two equally near ones).
inline constexpr std::array<Byte, 4> Levels4{0, 85, 170, 255};
inline constexpr std::array<Byte, 6> Levels6{0, 51, 102, 153, 204, 255};
inline constexpr std::array<Byte, 7> Levels7{0, 43, 85, 128, 170, 213, 255};
inline constexpr std::array<Byte, 8> Levels8{0, 36, 73, 109, 146, 182, 219, 255};

template <size_t N>
constexpr Byte NearestLevel(int v, const std::array<Byte, N>& levels) {
    int best = 0;
    for (size_t i = 1; i < N; ++i) {
        int d = v > levels[i] ? v - levels[i] : levels[i] - v;
        int b = v > levels[best] ? v - levels[best] : levels[best] - v;
        if (d < b) best = int(i);
    }
    return Byte(best);
}

using TNearestTable = std::array<Byte, 256>;
template <size_t N>
constexpr TNearestTable MakeNearestTable(const std::array<Byte, N>& levels) {
    TNearestTable t{};
    for (int v = 0; v < 256; ++v) t[size_t(v)] = NearestLevel(v, levels);
    return t;
}
// Built by the compiler: no start-up step can run too late for them.
inline constexpr TNearestTable Nearest4 = MakeNearestTable(Levels4);
inline constexpr TNearestTable Nearest6 = MakeNearestTable(Levels6);
inline constexpr TNearestTable Nearest7 = MakeNearestTable(Levels7);
inline constexpr TNearestTable Nearest8 = MakeNearestTable(Levels8);
