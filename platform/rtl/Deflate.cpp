#include "platform/rtl/Deflate.h"

#include <zlib.h>

std::vector<Byte> DeflateBytes(const Byte* data, std::size_t size) {
    uLongf length = compressBound(uLong(size));
    std::vector<Byte> out(length);
    if (compress2(out.data(), &length, data, uLong(size), Z_BEST_COMPRESSION) != Z_OK) return {};
    out.resize(length);
    return out;
}

bool InflateBytes(const Byte* data, std::size_t size, std::size_t expected, std::vector<Byte>& out) {
    out.assign(expected, 0);
    uLongf length = uLongf(expected);
    // One byte more room tells a block that holds more than it should.
    out.push_back(0);
    length = uLongf(out.size());
    const int r = uncompress(out.data(), &length, data, uLong(size));
    if (r != Z_OK || length != expected) {
        out.clear();
        return false;
    }
    out.resize(expected);
    return true;
}
