#pragma once
// The one entry of the number-format fuzz target; the test suite calls it too, with its
// corpus and with generated inputs.
#include <cstddef>
#include <cstdint>

// Byte 0 picks the value's kind, bytes 1-8 are its number (or its Int64 bits), the rest is
// the format text as UTF-16LE. Renders the value and asks for the format's date and time
// flags. No input may raise: an exception here is a finding.
int ZvFuzzNumFormatInput(const std::uint8_t* data, std::size_t size);
