/*
 * Packs and unpacks deflate data held in memory. The whole-block calls succeed only when the
 * output size matches exactly, and empty out on failure; the raw one runs on the piecewise
 * inflater, whose input position and end or failure flags carry over from one read to the next.
 */
#include "platform/rtl/Deflate.h"

#include <zlib.h>

#include <algorithm>

std::vector<Byte> DeflateBytes(const Byte* data, std::size_t size) {
    uLongf length = compressBound(uLong(size));
    std::vector<Byte> out(length);
    // length goes in as the room and comes back as the bytes written. An empty result means
    // failure, since even empty input packs to a few bytes.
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
    // With expected 10 the room is 11: a block of 11 bytes gives Z_OK but length 11, a longer one
    // Z_BUF_ERROR.
    if (r != Z_OK || length != expected) {
        out.clear();
        return false;
    }
    out.resize(expected);
    return true;
}

bool InflateRawBytes(const Byte* data, std::size_t size, std::size_t expected, std::vector<Byte>& out) {
    // The spare byte also leaves inflate room to reach the end marker after the last expected
    // byte.
    out.assign(expected + 1, 0);
    TRawInflater z(data, size);
    std::size_t made = 0;
    while (made < out.size()) {
        const std::size_t n = z.Read(out.data() + made, out.size() - made);
        if (n == 0) break;
        made += n;
    }
    if (made < out.size()) z.Read(out.data() + made, out.size() - made);
    if (!z.Ended() || made != expected) {
        out.clear();
        return false;
    }
    out.resize(expected);
    return true;
}

struct TRawInflater::TState {
    // Zeroed, so zlib uses its default allocators.
    z_stream z{};
    bool ready = false;
};

TRawInflater::TRawInflater(const Byte* data, std::size_t size) : z_(std::make_unique<TState>()), data_(data), size_(size) {
    // Negative window bits select raw deflate, without header or checksum.
    z_->ready = inflateInit2(&z_->z, -MAX_WBITS) == Z_OK;
    failed_ = !z_->ready;
}

TRawInflater::~TRawInflater() {
    if (z_->ready) inflateEnd(&z_->z);
}

// The call that meets the end or damage may still return bytes, so a nonzero count doesn't prove
// the stream sound.
std::size_t TRawInflater::Read(Byte* out, std::size_t room) {
    std::size_t made = 0;
    // zlib counts in 32 bits: large pieces go through in slices.
    while (made < room && !ended_ && !failed_) {
        z_stream& z = z_->z;
        const std::size_t inSlice = std::min<std::size_t>(size_ - in_, 1u << 30);
        const std::size_t outSlice = std::min<std::size_t>(room - made, 1u << 30);
        z.next_in = const_cast<Byte*>(data_ + in_);
        z.avail_in = uInt(inSlice);
        z.next_out = out + made;
        z.avail_out = uInt(outSlice);
        const int r = inflate(&z, Z_NO_FLUSH);
        // avail_in is what zlib left: 100 offered with 30 left moves in_ by 70, where the next
        // slice starts.
        in_ += inSlice - z.avail_in;
        made += outSlice - z.avail_out;
        if (r == Z_STREAM_END) ended_ = true;
        // Damaged, or no progress with all the input given: cut short.
        else if (r != Z_OK) failed_ = true;
    }
    return made;
}
