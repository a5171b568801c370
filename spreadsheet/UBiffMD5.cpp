/*
 * Computes an MD5 digest over bytes as they arrive. Write passes each byte to AddByte, which packs
 * it into a block of sixteen words and runs UpdateDigest when 64 bytes are in. GetDigest feeds the
 * padding through the same path and then resets the state, so a second call gives the digest of an
 * empty message.
 */
#include "spreadsheet/UBiffMD5.h"

#include "platform/rtl/Bytes.h"

namespace {
// n must lie between 1 and 31, since a shift by 32 is undefined; the table below stays within 4 to
// 23.
Cardinal Rotate(Cardinal x, int n) { return (x << n) | (x >> (32 - n)); }
Cardinal F(Cardinal x, Cardinal y, Cardinal z) { return (x & y) | (~x & z); }
Cardinal G(Cardinal x, Cardinal y, Cardinal z) { return (x & z) | (y & ~z); }
Cardinal H(Cardinal x, Cardinal y, Cardinal z) { return x ^ y ^ z; }
Cardinal I(Cardinal x, Cardinal y, Cardinal z) { return y ^ (x | ~z); }

constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
// floor(abs(sin(i + 1)) * 2^32)
constexpr Cardinal Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
}  // namespace

void TMd5Stream::Initialize() {
    chunks_ = 0;
    buffered_ = 0;
    buffer_.fill(0);
    state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
}

Int64 TMd5Stream::Write(const void* buffer, Int64 count) {
    const Byte* p = static_cast<const Byte*>(buffer);
    for (Int64 i = 0; i < count; ++i) AddByte(p[i]);
    return count;
}

void TMd5Stream::AddByte(Byte b) {
    // Packs the low byte first: byte 5 goes to bits 8 to 15 of word 1. The OR relies on the buffer
    // having been zeroed after the last block.
    buffer_[buffered_ / 4] |= Cardinal(b) << (8 * (buffered_ % 4));
    if (++buffered_ == 64) UpdateDigest();
}

void TMd5Stream::UpdateDigest() {
    Cardinal a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        Cardinal f;
        int k;
        switch (round) {
        // Each round takes the sixteen words in another order. In the second, steps 16, 17 and 18
        // use words 1, 6 and 11.
        case 0: f = F(b, c, d); k = i; break;
        case 1: f = G(b, c, d); k = (5 * i + 1) % 16; break;
        case 2: f = H(b, c, d); k = (3 * i + 5) % 16; break;
        default: f = I(b, c, d); k = (7 * i) % 16; break;
        }
        const Cardinal next = b + Rotate(a + f + Sines[i] + buffer_[k], Shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    ++chunks_;
    buffered_ = 0;
    buffer_.fill(0);
}

std::array<Byte, 16> TMd5Stream::GetDigest() {
    // Must be taken before the padding, which goes through AddByte and changes both counters.
    // Three bytes written give 24.
    const UInt64 bits = chunks_ * 512 + UInt64(buffered_) * 8;
    // The padding may spill into another block: with 60 bytes buffered, the marker and three zeros
    // complete this one, and 56 more zeros follow in the next.
    AddByte(0x80);
    while (buffered_ != 56) AddByte(0);
    // These eight bytes fill the block to 64, so the last one triggers the final UpdateDigest
    // before the state is read.
    for (int i = 0; i < 8; ++i) AddByte(Byte(bits >> (8 * i)));
    std::array<Byte, 16> digest;
    for (int i = 0; i < 4; ++i) le::Store32(&digest[4 * i], state_[i]);
    Initialize();
    return digest;
}

AnsiString TMd5Stream::GetDigestString() {
    const std::array<Byte, 16> d = GetDigest();
    return AnsiString(reinterpret_cast<const char*>(d.data()), d.size());
}
