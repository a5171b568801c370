#pragma once
// zlib's deflate format for callers that store compressed blocks in their files (pictures
// inside workbooks); the library stays behind these two calls.
#include <cstddef>
#include <vector>

#include "platform/rtl/System.h"

// The bytes in zlib's format, compressed as far as it goes.
std::vector<Byte> DeflateBytes(const Byte* data, std::size_t size);
// The inflated bytes of a zlib block that must give exactly expected bytes; false, with out
// empty, for a block that is damaged, cut short or of another size.
bool InflateBytes(const Byte* data, std::size_t size, std::size_t expected, std::vector<Byte>& out);
// The same for a raw deflate stream (no zlib header or check, as zip archives store their
// entries): exactly expected bytes, never more room than that plus one.
bool InflateRawBytes(const Byte* data, std::size_t size, std::size_t expected, std::vector<Byte>& out);
