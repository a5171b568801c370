// A raw deflate stream (as zip archives hold their entries) inflates only to exactly the
// size its directory states: one that holds more or less, or is damaged, gives nothing.
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/rtl/Deflate.h"

namespace {

std::vector<Byte> RawDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits make zlib write a raw stream, with no zlib header or checksum around
    // it.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it comes after the init; with that much room
    // one Z_FINISH call ends the stream.
    std::vector<Byte> out(deflateBound(&z, uLong(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The length is read before deflateEnd closes the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(RawInflate, GivesExactlyTheStatedSizeOrNothing) {
    const std::string text(100000, 'a');
    const std::vector<Byte> packed = RawDeflate(text + "end");
    std::vector<Byte> cut(packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2));
    std::vector<Byte> broken = packed;
    // The low three bits of the first byte hold the last-block flag and the block type, so the
    // flip changes both.
    broken[0] ^= 0xFF;
    const struct {
        const char* Name;
        std::vector<Byte> Packed;
        // The real size is 100003; the cases also state 100000 and 100004, short by the three
        // bytes of "end" and over by one.
        std::size_t Expected;
        bool Ok;
    } cases[] = {
        {"whole", packed, text.size() + 3, true},
        {"holds more than stated", packed, text.size(), false},
        {"holds less than stated", packed, text.size() + 4, false},
        {"cut short", cut, text.size() + 3, false},
        {"damaged", broken, text.size() + 3, false},
        {"nothing", {}, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<Byte> out;
        // Zero input bytes must be refused even when the stated size is 0.
        EXPECT_EQ(InflateRawBytes(c.Packed.data(), c.Packed.size(), c.Expected, out), c.Ok) << c.Name;
        if (c.Ok) EXPECT_EQ(std::string(out.begin(), out.end()), text + "end") << c.Name;
        else EXPECT_TRUE(out.empty()) << c.Name;
    }
}

}  // namespace
