#pragma once
// The one entry of the skin bitmap fuzz target; the test suite replays its corpus through it.
#include <cstddef>
#include <cstdint>

// Byte 0 picks the reader (even: the bitmap record, odd: 8-bit PCX); the rest is the stream.
// A record may raise EReadError for counts beyond the stream; any other exception is a finding.
int ZvFuzzSkinBitmapInput(const std::uint8_t* data, std::size_t size);
