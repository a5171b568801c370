#include "platform/rtl/Deflate.h"

#include <zlib.h>

#include <algorithm>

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

bool InflateRawBytes(const Byte* data, std::size_t size, std::size_t expected, std::vector<Byte>& out) {
    out.assign(expected + 1, 0);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        out.clear();
        return false;
    }
    // zlib counts in 32 bits: large entries go through in slices.
    std::size_t in = 0, made = 0;
    int r = Z_OK;
    while (r == Z_OK) {
        const std::size_t inSlice = std::min<std::size_t>(size - in, 1u << 30);
        const std::size_t outSlice = std::min<std::size_t>(out.size() - made, 1u << 30);
        z.next_in = const_cast<Byte*>(data + in);
        z.avail_in = uInt(inSlice);
        z.next_out = out.data() + made;
        z.avail_out = uInt(outSlice);
        r = inflate(&z, Z_NO_FLUSH);
        in += inSlice - z.avail_in;
        made += outSlice - z.avail_out;
        if (r == Z_BUF_ERROR || (r == Z_OK && z.avail_in == 0 && in == size && z.avail_out != 0)) break;
        if (made == out.size()) break;
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END || made != expected) {
        out.clear();
        return false;
    }
    out.resize(expected);
    return true;
}
