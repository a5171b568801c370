#pragma once
// The code page's per-character tables, made at build time from iconv (gen/make_cp949_tables.cpp).
#include <cstdint>

namespace cp949::tables {
// By lead (0x81-0xFE) and trail byte: the UTF-16 unit of a pair that is one character, else 0.
extern const std::uint16_t PairToWide[126 * 256];
// By unit: its one CP949 byte (below 0x100) or its two bytes, lead first; 0 for a unit below
// 0x80, a surrogate, or one that is not one plain character.
extern const std::uint16_t UnitFromWide[0x10000];
}  // namespace cp949::tables
