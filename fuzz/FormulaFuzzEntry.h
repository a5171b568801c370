#pragma once
// The entries of the formula fuzz targets; the corpus replay tests of the normal build call
// them too. Refusals of malformed input are expected; a crash, a sanitizer report or a
// broken promise (checked with a trap) is a finding.
#include <cstddef>
#include <cstdint>

// The input is a token array: its first two bytes the length word, then tokens and extra
// data. The same bytes also stand behind tExp and tTbl cells.
int ZvFuzzFormulaDecode(const std::uint8_t* data, std::size_t size);
// The input is formula text in code page 949. What the encoder takes, the printer gives
// back in a form that encodes and prints to itself.
int ZvFuzzFormulaEncode(const std::uint8_t* data, std::size_t size);
// The first 12 bytes are the walk's parameters, the rest a token area. A walk that gives up
// leaves the tokens unchanged.
int ZvFuzzTokenShift(const std::uint8_t* data, std::size_t size);
