#pragma once
// Small metafiles built byte by byte, as drawing programs write them, for the picture tests.
#include "BiffTestUtil.h"

namespace bifftest {

// A placeable WMF of a rectangle, 2 by 1 inches at 1440 units to the inch.
inline TBytes SmallWmf() {
    TBytes b;
    for (unsigned w : {0xCDD7u, 0x9AC6u, 0u, 0u, 0u, 2880u, 1440u, 1440u, 0u, 0u}) Append16(b, w);
    Word sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= Word(b[i] | b[i + 1] << 8);
    Append16(b, sum);
    const unsigned words = 9 + 7 + 3;
    for (unsigned w : {1u, 9u, 0x300u, words & 0xFFFF, 0u, 0u, 7u, 0u, 0u}) Append16(b, w);
    Append32(b, 7);
    for (unsigned w : {0x041Bu, 1000u, 2000u, 100u, 100u}) Append16(b, w);  // RECTANGLE
    Append32(b, 3);
    Append16(b, 0);  // EOF
    return b;
}

// An EMF of a rectangle: header with bounds and a 50 x 25 mm frame, RECTANGLE, EOF.
inline TBytes SmallEmf() {
    TBytes b;
    Append32(b, 1);
    Append32(b, 88);
    for (Cardinal v : {0u, 0u, 189u, 94u, 0u, 0u, 5000u, 2500u}) Append32(b, v);
    Append32(b, 0x464D4520);
    Append32(b, 0x10000);
    Append32(b, 88 + 24 + 20);
    Append32(b, 3);
    Append16(b, 1);
    Append16(b, 0);
    for (Cardinal v : {0u, 0u, 0u, 1024u, 768u, 320u, 240u}) Append32(b, v);
    for (Cardinal v : {43u, 24u, 10u, 10u, 100u, 50u}) Append32(b, v);  // RECTANGLE
    for (Cardinal v : {14u, 20u, 0u, 16u, 20u}) Append32(b, v);         // EOF
    return b;
}

}  // namespace bifftest
