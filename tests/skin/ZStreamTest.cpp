// The zlib streams and block routines: what they write inflates with zlib itself, reads end
// at the end of the data, seeks follow their few rules, and truncated or oversized data fail.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>

#include "skin/Zo_zstream.h"

namespace {

// Uses zlib's own uncompress, so an error shared by the project's two directions cannot hide. n
// goes in as the capacity, 1 MiB, and comes back as the real length; a longer body would fail the
// Z_OK check.
std::string Inflate(const std::string& z) {
    std::string out(1 << 20, '\0');
    uLongf n = uLongf(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                         reinterpret_cast<const Bytef*>(z.data()), uLong(z.size())), Z_OK);
    out.resize(n);
    return out;
}

// compressBound gives the worst-case size, so the output always has room for compress2. As above,
// n is capacity first and length afterwards.
std::string Deflate(const std::string& s, int level = 6) {
    std::string out(compressBound(uLong(s.size())), '\0');
    uLongf n = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
              uLong(s.size()), level);
    out.resize(n);
    return out;
}

// The seed is fixed, so the same n gives the same text on each run, and a shorter sample is the
// beginning of a longer one. The unsigned product wraps by definition, and the letter is taken
// from the higher bits because the low bits of such a generator repeat quickly.
std::string Sample(std::size_t n) {
    std::string s;
    unsigned x = 12345;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        s += char('a' + (x >> 16) % 7);  // compresses, but not to nothing
    }
    return s;
}

std::string Compressed(const std::string& body, TCompressionLevel level) {
    TStringStream dest;
    {
        // The inner block ends the stream's life before dest is read. The destructor writes what
        // is still pending, so reading dest earlier would give incomplete data.
        TCompressionStream z(level, &dest);
        z.WriteBuffer(body.data(), Int64(body.size()));
    }
    return dest.DataString();
}

}  // namespace

TEST(ZStream, EachLevelInflatesToTheBodyAndPositionCountsInput) {
    const std::string body = Sample(50000);
    for (TCompressionLevel level : {Zo_zstream::clNone, Zo_zstream::clFastest, Zo_zstream::clDefault, Zo_zstream::clMax}) {
        SCOPED_TRACE(int(level));
        TStringStream dest;
        int progress = 0;
        {
            TCompressionStream z(level, &dest);
            z.OnProgress = [&](TObject*) { ++progress; };
            // The body goes in as 20,000 and then 30,000 bytes. Position must follow these input
            // counts, whatever number of compressed bytes has reached dest.
            z.WriteBuffer(body.data(), 20000);
            EXPECT_EQ(z.Position(), 20000);
            z.WriteBuffer(body.data() + 20000, Int64(body.size()) - 20000);
            EXPECT_EQ(z.Position(), Int64(body.size()));
        }
        EXPECT_EQ(Inflate(dest.DataString()), body);
        // Stored data is as long as its input, so 50,000 bytes are sure to fill an 8,192-byte
        // block. At the other levels the number of blocks depends on how well the text packs, so
        // it is not checked.
        if (level == Zo_zstream::clNone) {
            EXPECT_GE(progress, 1);  // one per 8,192-byte block written out
        }
    }
}

TEST(ZStream, EmptyCompressionStreamIsACompleteZlibStream) {
    const std::string z = Compressed("", Zo_zstream::clMax);
    // The parts take 2, 2 and 4 bytes.
    EXPECT_EQ(z.size(), 8u);  // header, empty final block, Adler-32
    EXPECT_EQ(Inflate(z), "");
}

TEST(ZStream, CompressionStreamRefusesReadsAndSeeks) {
    TStringStream dest;
    TCompressionStream z(Zo_zstream::clDefault, &dest);
    char c;
    EXPECT_THROW(z.Read(&c, 1), ECompressionError);
    EXPECT_THROW(z.Seek(1, soCurrent), ECompressionError);
    EXPECT_THROW(z.Seek(0, soBeginning), ECompressionError);
    // A move by 0 from the current place is how a position is asked for, so it is allowed. Seeking
    // to 0 from the beginning is refused even though the stream stands at 0.
    EXPECT_EQ(z.Seek(0, soCurrent), 0);
    // Nothing has been written yet, so the rate must come out as 0 and not as a division by zero.
    EXPECT_EQ(z.GetCompressionRate(), 0.0f);
}

TEST(ZStream, CompressionKeepsItsPlaceWhenOthersMoveTheDestination) {
    const std::string body = Sample(30000);
    TStringStream dest("HEAD");
    // The compressor has to start behind the four bytes already there, so the destination is moved
    // to its end first.
    dest.Seek(0, soEnd);
    {
        TCompressionStream z(Zo_zstream::clNone, &dest);
        z.WriteBuffer(body.data(), 10000);
        // With clNone the second write sends blocks out while dest stands at 0, which would
        // overwrite HEAD if the compressor trusted that position. The later move to 1 puts the
        // same question to the destructor's last write.
        dest.SetPosition(0);  // somebody else looks at the head meanwhile
        z.WriteBuffer(body.data() + 10000, 20000);
        dest.SetPosition(1);
    }
    ASSERT_EQ(dest.DataString().substr(0, 4), "HEAD");
    EXPECT_EQ(Inflate(dest.DataString().substr(4)), body);
}

TEST(ZStream, DecompressionReadsInPiecesAndEndsShortAtTheEndOfTheData) {
    const std::string body = Sample(40000);
    // Bytes after the zlib data must neither loop nor be delivered.
    TStringStream src(Deflate(body) + "TRAILING GARBAGE AFTER THE STREAM");
    TDecompressionStream d(&src);
    std::string got;
    // 3,001 does not divide 40,000: thirteen full reads give 39,013 bytes and the fourteenth
    // returns the remaining 987, which ends the loop.
    char buf[3001];
    for (;;) {
        Int64 n = d.Read(buf, sizeof buf);
        got.append(buf, std::size_t(n));
        EXPECT_EQ(d.Position(), Int64(got.size()));
        if (n < Int64(sizeof buf)) break;
    }
    EXPECT_EQ(got, body);
    // Reading on after the end gives 0 again, not an error.
    EXPECT_EQ(d.Read(buf, 10), 0);
}

TEST(ZStream, DecompressionOfATruncatedSourceIsAShortRead) {
    const std::string body = Sample(40000);
    const std::string z = Deflate(body);
    TStringStream src(z.substr(0, z.size() / 2));
    TDecompressionStream d(&src);
    std::string out(body.size(), '\0');
    // Read reports how much could be inflated, and that part must be correct. ReadBuffer below
    // insists on the full count, so the same half of the data makes it throw.
    Int64 n = d.Read(out.data(), Int64(out.size()));
    EXPECT_GT(n, 0);
    EXPECT_LT(n, Int64(body.size()));
    EXPECT_EQ(out.substr(0, std::size_t(n)), body.substr(0, std::size_t(n)));
    TStringStream src2(z.substr(0, z.size() / 2));
    TDecompressionStream d2(&src2);
    EXPECT_THROW(d2.ReadBuffer(out.data(), Int64(out.size())), EReadError);
}

TEST(ZStream, CorruptDataRaisesError) {
    std::string z = Deflate(Sample(1000));
    z[0] = 0x00;  // not a zlib header
    TStringStream src(z);
    // The constructor stands outside the try block: bad data must show itself at the first Read,
    // not here.
    TDecompressionStream d(&src);
    char buf[100];
    try {
        d.Read(buf, sizeof buf);
        FAIL();
    } catch (const EDecompressionError& e) {
        EXPECT_STREQ(e.what(), "error");
    }
}

TEST(ZStream, AStreamWantingADictionaryFailsInsteadOfLooping) {
    z_stream z{};
    const Byte dict[] = "a preset dictionary";
    // The stream is built by hand because compress2 cannot set a dictionary. On such data inflate
    // stops with Z_NEED_DICT and makes no progress, so a loop that just calls it again would not
    // end.
    deflateInit(&z, 9);
    deflateSetDictionary(&z, dict, sizeof dict);
    std::string body = Sample(2000), out(4000, '\0');
    z.next_in = reinterpret_cast<Bytef*>(body.data());
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // One call with Z_FINISH completes the stream only if the output has room for everything;
    // 4,000 bytes are ample for 2,000 letters.
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    TStringStream src(out);
    TDecompressionStream d(&src);
    char buf[100];
    EXPECT_THROW(d.Read(buf, sizeof buf), EDecompressionError);
    void* block = nullptr;
    Int64 n = 0;
    EXPECT_THROW(DecompressBuf(out.data(), Int64(out.size()), 0, block, n), EDecompressionError);
}

TEST(ZStream, DecompressionSeekRules) {
    const std::string body = Sample(20000);
    TStringStream src(Deflate(body));
    TDecompressionStream d(&src);
    char buf[100];
    d.ReadBuffer(buf, 100);
    // The order of the cases matters, since pos carries over. From 100 the first case reads 10
    // bytes to 110, which puts both 100 and 50 behind the stream. Then 5000 reads on to 5010, and
    // 3000 more leads to 8010.
    struct Case {
        Int64 offset;
        TSeekOrigin origin;
        bool allowed;
    } cases[] = {
        {0, soCurrent, true},      {-1, soCurrent, false}, {0, soEnd, false},
        {100, soBeginning, false}, {50, soBeginning, false}, {5000, soBeginning, true},
        {3000, soCurrent, true},
    };
    Int64 pos = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        if (!c.allowed) {
            try {
                d.Seek(c.offset, c.origin);
                ADD_FAILURE();
            } catch (const EDecompressionError& e) {
                EXPECT_STREQ(e.what(), "Invalid stream operation");
            }
            // pos stays as it was, so the next allowed case also proves that a refused seek did
            // not move the stream.
            continue;
        }
        pos = c.origin == soBeginning ? c.offset : pos + c.offset;
        EXPECT_EQ(d.Seek(c.offset, c.origin), pos);
        d.ReadBuffer(buf, 10);
        EXPECT_EQ(std::string(buf, 10), body.substr(std::size_t(pos), 10));
        pos += 10;
    }
    // Going forward means inflating and discarding, so one byte past the end fails as a read, not
    // as a forbidden seek. The rewind below must still work after that.
    EXPECT_THROW(d.Seek(Int64(body.size()) + 1, soBeginning), EReadError);
    // Rewinding starts again at byte 0 of the source.
    EXPECT_EQ(d.Seek(0, soBeginning), 0);
    d.ReadBuffer(buf, 100);
    EXPECT_EQ(std::string(buf, 100), body.substr(0, 100));
    EXPECT_THROW(d.Write(buf, 1), EDecompressionError);
}

TEST(ZStream, RewindFailsWhenTheDataDoesNotStartTheSource) {
    TStringStream src("ZOLZ" + Deflate(Sample(500)));
    src.SetPosition(4);
    TDecompressionStream d(&src);
    char buf[10];
    d.ReadBuffer(buf, 10);
    // The rewind goes to byte 0 of the source, not to the 4 where reading began. The seek itself
    // succeeds, and the next Read meets ZOLZ in place of a zlib header.
    d.Seek(0, soBeginning);
    EXPECT_THROW(d.Read(buf, 10), EDecompressionError);
}

TEST(ZStream, CompressBufOfNothingAndOfData) {
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(100000)}) {
        SCOPED_TRACE(n);
        const std::string body = Sample(n);
        void* out = nullptr;
        // Starting at -1 makes a count that was never set visible.
        Int64 outBytes = -1;
        CompressBuf(body.data(), Int64(n), out, outBytes);
        std::string z(static_cast<char*>(out), std::size_t(outBytes));
        // The block belongs to the caller and is released with free, not delete.
        std::free(out);
        if (n == 0) {
            EXPECT_EQ(outBytes, 8);
        }
        EXPECT_EQ(Inflate(z), body);
    }
}

TEST(ZStream, DecompressBufGrowsPastItsEstimateAndRefusesTruncatedOrOversizedData) {
    const std::string body(300000, 'x');  // inflates far beyond the input's size
    const std::string z = Deflate(body, 9);
    // 0 and 1 force the buffer to grow, 300,000 fits exactly and 1,000,000 is too much. In each
    // case n must be the inflated length, not the buffer's capacity.
    for (Int64 estimate : {Int64(0), Int64(1), Int64(300000), Int64(1000000)}) {
        void* out = nullptr;
        Int64 n = 0;
        DecompressBuf(z.data(), Int64(z.size()), estimate, out, n);
        EXPECT_EQ(std::string(static_cast<char*>(out), std::size_t(n)), body) << estimate;
        std::free(out);
    }
    void* out = nullptr;
    Int64 n = 0;
    // The last four bytes are the checksum, so cutting five also removes the end of the compressed
    // data.
    EXPECT_THROW(DecompressBuf(z.data(), Int64(z.size()) - 5, 0, out, n), EDecompressionError);
    EXPECT_THROW(DecompressBuf(z.data(), Int64(z.size()), 0, out, n, 100000), EDecompressionError);
    DecompressBuf(z.data(), Int64(z.size()), 0, out, n, 300000);  // exactly at the ceiling
    EXPECT_EQ(n, 300000);
    std::free(out);
    std::string bad = z;
    // The two header bytes, read as one number, must be a multiple of 31. This change breaks that
    // rule, so the data is refused at its start.
    bad[1] ^= 0x55;
    EXPECT_THROW(DecompressBuf(bad.data(), Int64(bad.size()), 0, out, n), EDecompressionError);
}

// An inflated body: read in pieces it equals the data, the size inflates the rest, a count past
// the end is not held, and the ceiling holds exactly: one byte more than it raises when reached.
TEST(ZStream, InflatedStreamReadsHoldsAndKeepsItsCeiling) {
    std::string data;
    for (int i = 0; i < 300000; ++i) data += char('a' + i % 7 + (i / 1000) % 3);
    const std::string z = Deflate(data, 9);
    {
        TStringStream src(z);
        TInflatedStream body(&src, INT64_MAX);
        std::string back(data.size(), '\0');
        EXPECT_EQ(body.Read(back.data(), 10), 10);
        // Holds counts from the current position: after 10 bytes 299,990 are left, and asking for
        // one more must be denied.
        EXPECT_TRUE(body.Holds(Int64(data.size()) - 10));
        EXPECT_FALSE(body.Holds(Int64(data.size()) - 9));
        EXPECT_EQ(body.Read(back.data() + 10, Int64(data.size())), Int64(data.size()) - 10);
        EXPECT_EQ(back, data);
        EXPECT_EQ(body.Size(), Int64(data.size()));
        // Seeking from the end works here, unlike in TDecompressionStream. It leaves five bytes,
        // so the read of eight below comes back short.
        EXPECT_EQ(body.Seek(-5, soEnd), Int64(data.size()) - 5);
        char tail[8];
        EXPECT_EQ(body.Read(tail, 8), 5);
        EXPECT_EQ(std::string(tail, 5), data.substr(data.size() - 5));
        EXPECT_TRUE(StreamHolds(&body, 0));
        EXPECT_FALSE(StreamHolds(&body, 1));
        EXPECT_THROW(body.Write(tail, 1), EDecompressionError);
    }
    for (const Int64 ceiling : {Int64(data.size()), Int64(data.size()) - 1}) {
        TStringStream src(z);
        // Creating the stream does not raise even when the ceiling is 299,999. Asking for the size
        // inflates the rest, and that is where the limit is met.
        TInflatedStream body(&src, ceiling);
        if (ceiling == Int64(data.size()))
            EXPECT_EQ(body.Size(), ceiling);
        else
            EXPECT_THROW(body.Size(), EDecompressionError);
    }
}
