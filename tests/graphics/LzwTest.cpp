// The GIF LZW coder: interlaced order, round trips, the sub-block edge, damaged streams in
// both modes with their progress reports, and fixtures written by other programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "GifPixels.h"
#include "graphics/QaGIF.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

using gfxtest::Frame;

namespace {

std::vector<Byte> Encode(Frame& f, bool interlaced) {
    TMemoryStream s;
    LzwEncode(&s, f.Pixels(), interlaced);
    return s.Bytes();
}

struct Decoded {
    bool Corrupted = false;
    Frame Out;
};

Decoded Decode(const std::vector<Byte>& data, int w, int h, int bits, bool interlaced, int colorBits,
               bool tolerant, const TLzwProgress& progress = {}) {
    TMemoryStream s;
    if (!data.empty()) s.WriteBuffer(data.data(), Int64(data.size()));
    s.SetPosition(0);
    Decoded d{false, Frame(w, h, bits)};
    d.Corrupted = LzwDecode(&s, d.Out.Pixels(), interlaced, colorBits, tolerant, progress);
    return d;
}

// Packs (code, bits) pairs least significant bit first into sub-blocks after the code size.
std::vector<Byte> Pack(Byte m, const std::vector<std::pair<unsigned, int>>& codes, bool terminate = true) {
    std::vector<Byte> bytes;
    unsigned acc = 0;
    int n = 0;
    for (auto [code, bits] : codes) {
        acc |= code << n;
        n += bits;
        while (n >= 8) {
            bytes.push_back(Byte(acc));
            acc >>= 8;
            n -= 8;
        }
    }
    if (n > 0) bytes.push_back(Byte(acc));
    std::vector<Byte> out{m};
    for (size_t i = 0; i < bytes.size(); i += 255) {
        size_t len = std::min<size_t>(255, bytes.size() - i);
        out.push_back(Byte(len));
        out.insert(out.end(), bytes.begin() + i, bytes.begin() + i + len);
    }
    if (terminate) out.push_back(0);
    return out;
}

// Sub-block lengths of stored raster data, terminator excluded; empty when malformed.
std::vector<int> SubBlocks(const std::vector<Byte>& d) {
    std::vector<int> lens;
    size_t p = 1;
    while (p < d.size() && d[p] != 0) {
        lens.push_back(d[p]);
        p += d[p] + 1;
    }
    if (p + 1 != d.size()) return {};
    return lens;
}

TEST(NextInterlacedRow, OrderOfRowsForHeights) {
    struct Case { int h; std::vector<int> order; };
    for (const Case& c : {Case{10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}, Case{3, {0, 2, 1}}, Case{1, {0}},
                          Case{2, {0, 1}}, Case{5, {0, 4, 2, 1, 3}}}) {
        std::vector<int> got;
        int pass = 0;
        for (int y = 0; y < c.h; y = NextInterlacedRow(y, c.h, pass)) got.push_back(y);
        EXPECT_EQ(got, c.order) << "height " << c.h;
    }
}

struct RoundTrip {
    const char* name;
    int w, h, bits;
    bool interlaced;
    int pattern;  // 0 noise, 1 gradient, 2 single colour
};

class LzwRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LzwRoundTrip, DecodesToTheSamePixels) {
    const RoundTrip& c = GetParam();
    Frame f(c.w, c.h, c.bits);
    std::mt19937 rng(c.w * 131 + c.h);
    const int colours = 1 << c.bits;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            f.Set(x, y, Byte(c.pattern == 0 ? rng() % colours : c.pattern == 1 ? (x + y / 3) % colours : colours - 1));
    std::vector<Byte> data = Encode(f, c.interlaced);
    EXPECT_EQ(data[0], c.bits == 8 ? 8 : c.bits == 4 ? 4 : 2);
    EXPECT_FALSE(SubBlocks(data).empty());
    for (size_t i = 0; i + 1 < SubBlocks(data).size(); ++i) EXPECT_EQ(SubBlocks(data)[i], 255);
    Decoded d = Decode(data, c.w, c.h, c.bits, c.interlaced, c.bits, false);
    EXPECT_FALSE(d.Corrupted);
    EXPECT_EQ(d.Out.Indexes(), f.Indexes());
    // The stored rows keep their padding bytes zero, as a fresh bitmap has them.
    EXPECT_EQ(d.Out.Buffer, f.Buffer);
}

INSTANTIATE_TEST_SUITE_P(Cases, LzwRoundTrip, ::testing::Values(
    RoundTrip{"OneBit1x1", 1, 1, 1, false, 0}, RoundTrip{"FourBit1x1", 1, 1, 4, false, 2},
    RoundTrip{"EightBit1x1", 1, 1, 8, true, 2}, RoundTrip{"OneBitNoise", 33, 17, 1, false, 0},
    RoundTrip{"OneBitInterlaced", 33, 17, 1, true, 0}, RoundTrip{"FourBitGradient", 45, 10, 4, true, 1},
    RoundTrip{"FourBitNoise", 61, 23, 4, false, 0}, RoundTrip{"EightBitGradient", 300, 3, 8, false, 1},
    RoundTrip{"EightBitRuns", 500, 40, 8, false, 2},
    RoundTrip{"NoiseClearsOften", 300, 200, 8, false, 0}, RoundTrip{"NoiseInterlaced", 300, 200, 8, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzwEncode, StartsWithTheClearCodeAtTheInitialSize) {
    // A 1-bit picture: minimum code size 2, clear code 4 in 3 bits, then the first pixel.
    Frame f(2, 1, 1);
    f.Set(0, 0, 1);
    f.Set(1, 0, 1);
    std::vector<Byte> d = Encode(f, false);
    ASSERT_GE(d.size(), 3u);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[2] & 0x07, 4);          // clear
    EXPECT_EQ((d[2] >> 3) & 0x07, 1);   // pixel 1
    EXPECT_EQ((d[2] >> 6) | ((d[3] & 1) << 2), 1);  // pixel 1 again (code 6 not yet known)
}

TEST(LzwEncode, EmptyPictureWritesClearEndAndTerminatorOnly) {
    Frame f(0, 0, 8);
    EXPECT_EQ(Encode(f, false), Pack(8, {{256, 9}, {257, 9}}));
}

TEST(LzwEncode, FullSubBlockEdgeLeavesAnEmptyFlush) {
    // Some width makes the codes end exactly on a 255-byte block: the flush then writes only
    // the terminator after the full block.
    bool found = false;
    for (int w = 1; w < 4000 && !found; ++w) {
        Frame f(w, 1, 8);
        for (int x = 0; x < w; ++x) f.Set(x, 0, Byte(x * 7 % 251));
        std::vector<Byte> d = Encode(f, false);
        std::vector<int> lens = SubBlocks(d);
        if (lens.empty() || lens.back() != 255) continue;
        found = true;
        EXPECT_EQ(d.size(), 1 + lens.size() * 256 + 1);
        EXPECT_EQ(Decode(d, w, 1, 8, false, 8, false).Out.Indexes(), f.Indexes());
    }
    EXPECT_TRUE(found);
}

// Follows the encoder's code widths through its output: every code after the first one of
// a table assigns a table entry; the entry 4094 is followed by the pixel that caused it and
// the clear code, both at 12 bits, and the next code is a pixel again at 9 bits.
TEST(LzwEncode, AFullTableWritesThePixelThenTheClearCode) {
    Frame f(300, 200, 8);
    std::mt19937 rng(5);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) f.Set(x, y, Byte(rng() % 256));
    const std::vector<Byte> data = Encode(f, false);
    std::vector<Byte> bits;
    for (size_t p = 1; p < data.size() && data[p] != 0; p += data[p] + 1)
        bits.insert(bits.end(), data.begin() + p + 1, data.begin() + p + 1 + data[p]);
    size_t at = 0;  // bit position
    auto read = [&](int width) {
        unsigned code = 0;
        for (int i = 0; i < width; ++i, ++at)
            if (at / 8 < bits.size() && (bits[at / 8] >> (at % 8)) & 1) code |= 1u << i;
        return code;
    };
    int width = 9, last = 257, limit = 512, clears = 0;
    ASSERT_EQ(read(width), 256u) << "starts with the clear code";
    bool ended = false;
    while (!ended && at < bits.size() * 8) {
        const unsigned c = read(width);
        ASSERT_NE(c, 256u) << "a clear code only after entry 4094";
        if (c == 257) {
            ended = true;
            break;
        }
        ASSERT_LE(int(c), last) << "no code beyond the last assigned one";
        if (++last == limit) {
            limit *= 2;
            ++width;
        } else if (last >= 4094) {
            ASSERT_EQ(width, 12);
            EXPECT_LT(read(12), 256u) << "the pixel as its own code";
            ASSERT_EQ(read(12), 256u) << "then the clear code";
            width = 9, last = 257, limit = 512;
            ++clears;
            const size_t mark = at;
            EXPECT_LT(read(9), 256u) << "a fresh table starts with a pixel";
            at = mark;
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(clears, 5) << "60,000 noisy pixels fill the table many times";
}

TEST(LzwDecode, CodeEqualToTheNextFreeOneRepeatsTheOldStringAndItsFirstPixel) {
    // m = 2: clear, 1, then 6 (the next free code) = "1 1", then 7 = "1 1 1".
    std::vector<Byte> d = Pack(2, {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}});
    Decoded r = Decode(d, 6, 1, 8, false, 2, false);
    EXPECT_EQ(r.Out.Indexes(), (std::vector<Byte>{1, 1, 1, 1, 1, 1}));
}

TEST(LzwDecode, TableCodesAboveTheEndCodeEvenWhenTheTableIsLarger) {
    // Minimum code size 2 over an 8-bit colour table (as gifsicle -O2 writes): code 6 is a
    // table entry, not pixel 6.
    std::vector<Byte> d = Pack(2, {{4, 3}, {2, 3}, {3, 3}, {6, 3}, {5, 4}});
    Decoded r = Decode(d, 4, 1, 8, false, 8, false);
    EXPECT_EQ(r.Out.Indexes(), (std::vector<Byte>{2, 3, 2, 3}));
}

TEST(LzwDecode, PixelsAreMaskedToTheColourTable) {
    // Codes 0-15 under m = 4 with a 2-bit table: pixel 13 is written as 1.
    std::vector<Byte> d = Pack(4, {{16, 5}, {13, 5}, {2, 5}, {17, 5}});
    EXPECT_EQ(Decode(d, 2, 1, 8, false, 2, false).Out.Indexes(), (std::vector<Byte>{1, 2}));
}

struct Damaged {
    const char* name;
    std::vector<Byte> data;
    int w, h;
    // strict: the message raised ("" when none); tolerant: the message or the corrupted flag
    const char* strictError;
    const char* tolerantError;
    bool tolerantCorrupted;
    std::vector<Byte> tolerantPixels;  // checked when no error
};

std::vector<Damaged> DamagedCases() {
    const char* range = "GIF code size not in range 2 to 9";
    const char* corrupt = "GIF encoded data is corrupt";
    const char* read = "Stream read error";
    // m = 2: clear, 0, then 7 (beyond the next free code: taken as it) enters entry 6 and
    // leaves old code 7; the next code enters entry 7 with itself as prefix; code 7 loops.
    std::vector<Byte> loop = Pack(2, {{4, 3}, {0, 3}, {7, 3}, {1, 3}, {7, 4}, {5, 4}});
    // A valid 3-pixel picture, then the same without its end code, and cut after one pixel.
    std::vector<Byte> full = Pack(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}});
    std::vector<Byte> noEnd = Pack(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}});
    std::vector<Byte> cut = Pack(2, {{4, 3}, {1, 3}});
    std::vector<Byte> unterminated = Pack(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}}, false);
    return {
        // Clamped code sizes decode up to the first code that is not a clear code or the one after.
        {"CodeSize1", Pack(1, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}), 3, 1, range, "", true, {1, 0, 0}},
        {"CodeSize10", Pack(10, {{512, 10}, {7, 10}, {9, 10}, {513, 10}}), 3, 1, range, "", true, {7, 0, 0}},
        {"CodeSize12", Pack(12, {{4, 3}}), 3, 1, range, read, true, {}},
        {"SelfReferringChain", loop, 8, 1, corrupt, "", true, {0, 0, 0, 1, 0, 0, 0, 0}},
        {"EndsBeforeTheLastRow", cut, 3, 1, read, read, false, {}},
        {"EndsAfterTheLastRow", noEnd, 3, 1, "", "", false, {1, 2, 3}},
        {"NoTerminator", unterminated, 3, 1, "", "", false, {1, 2, 3}},
        {"WidthZero", full, 0, 1, "", "", false, {}},
        {"Empty", {}, 3, 1, read, read, false, {}},
    };
}

void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

class LzwDamaged : public ::testing::TestWithParam<Damaged> {};

struct Report {
    TProgressStage stage;
    int percent;
    AnsiString msg;
};

TEST_P(LzwDamaged, StrictAndTolerant) {
    const Damaged& c = GetParam();
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "tolerant" : "strict");
        const std::string expected = tolerant ? c.tolerantError : c.strictError;
        std::vector<Report> reports;
        auto hook = [&](TProgressStage s, Byte p, const AnsiString& m) { reports.push_back({s, p, m}); };
        std::string raised;
        Decoded d;
        try {
            d = Decode(c.data, c.w, c.h, 8, false, 8, tolerant, hook);
        } catch (const EInvalidGraphicOperation& e) {
            raised = e.Message();
        } catch (const EReadError& e) {
            raised = e.Message();
        }
        EXPECT_EQ(raised, expected);
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports.front().stage, psStarting);
        EXPECT_EQ(reports.back().stage, psEnding);
        for (size_t i = 1; i + 1 < reports.size(); ++i) EXPECT_EQ(reports[i].stage, psRunning);
        EXPECT_EQ(reports.back().percent, raised.empty() ? 100 : 0);
        EXPECT_EQ(reports.back().msg, raised);
        if (raised.empty() && tolerant) {
            EXPECT_EQ(d.Corrupted, c.tolerantCorrupted);
            EXPECT_EQ(d.Out.Indexes(), c.tolerantPixels);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LzwDamaged, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LzwDecode, RunningReportsFollowTheStream) {
    Frame f(64, 64, 8);
    std::mt19937 rng(3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) f.Set(x, y, Byte(rng()));
    std::vector<int> percents;
    Decode(Encode(f, false), 64, 64, 8, false, 8, false, [&](TProgressStage s, Byte p, const AnsiString&) {
        if (s == psRunning) percents.push_back(p);
    });
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GE(percents.back(), 99);
    // The encoder reports each row, interlaced too, rising to 100.
    std::vector<std::pair<TProgressStage, int>> enc;
    TMemoryStream s;
    LzwEncode(&s, f.Pixels(), true, [&](TProgressStage st, Byte p, const AnsiString&) { enc.push_back({st, p}); });
    ASSERT_EQ(enc.size(), 64u + 2);
    EXPECT_EQ(enc.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(enc.back(), std::make_pair(psEnding, 100));
    EXPECT_EQ(enc[64].second, 100);
    EXPECT_TRUE(std::is_sorted(enc.begin() + 1, enc.end() - 1,
                               [](const auto& a, const auto& b) { return a.second < b.second; }));
}

TEST(DibImageSize, RefusesHugeDeclaredSizesBeforeAllocating) {
    EXPECT_EQ(DibImageSize(3, 2, 1), 8);
    EXPECT_EQ(DibImageSize(9, 2, 4), 16);
    EXPECT_EQ(DibImageSize(0, 5, 8), 0);
    EXPECT_THROW(DibImageSize(65535, 65535, 8), EInvalidGraphicOperation);
    EXPECT_THROW(DibImageSize(-1, 5, 8), EInvalidGraphicOperation);
    EXPECT_THROW(DibImageSize(5, 5, 24), EInvalidGraphicOperation);
    // A buffer smaller than its description is refused too, not overrun.
    std::vector<Byte> small(4);
    TGifPixels p{8, 8, 8, small.data(), 4};
    TMemoryStream s;
    std::vector<Byte> d = Pack(8, {{256, 9}, {1, 9}, {257, 9}});
    s.WriteBuffer(d.data(), Int64(d.size()));
    s.SetPosition(0);
    EXPECT_THROW(LzwDecode(&s, p, false, 8, true), EInvalidGraphicOperation);
}

// ---- Other programs' files ------------------------------------------------------------

std::vector<Byte> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LzwInterop, OtherProgramsFramesDecodeToPilsIndexes) {
    const std::string dir = ZV_TEST_DATA "/gif/";
    std::ifstream manifest(dir + "manifest.txt");
    std::string line;
    int frames = 0;
    while (std::getline(manifest, line)) {
        std::istringstream in(line);
        std::string stem;
        int w, h, interlaced, bits, m;
        in >> stem >> w >> h >> interlaced >> bits >> m;
        SCOPED_TRACE(stem);
        for (bool tolerant : {false, true}) {
            Decoded d = Decode(ReadAll(dir + stem + ".lzw"), w, h, 8, interlaced, bits, tolerant);
            EXPECT_FALSE(d.Corrupted);
            EXPECT_EQ(d.Out.Indexes(), ReadAll(dir + stem + ".idx"));
        }
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

}  // namespace

namespace {

// A one-frame GIF around our raster data, with a gray table whose entry i is the gray level
// of index i, so that a program's gray output gives the indexes back.
std::vector<Byte> WrapInGif(Frame& f, bool interlaced, const std::vector<Byte>& raster) {
    const int entries = 1 << (f.Bits == 8 ? 8 : f.Bits == 4 ? 4 : 1);
    std::vector<Byte> g{'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](int v) { g.push_back(Byte(v)); g.push_back(Byte(v >> 8)); };
    word(f.Width);
    word(f.Height);
    g.push_back(Byte(0x80 | ((f.Bits == 8 ? 8 : f.Bits == 4 ? 4 : 1) - 1)));
    g.push_back(0);
    g.push_back(0);
    for (int i = 0; i < entries; ++i)
        for (int k = 0; k < 3; ++k) g.push_back(Byte(i * 255 / (entries - 1)));
    g.push_back(0x2C);
    word(0);
    word(0);
    word(f.Width);
    word(f.Height);
    g.push_back(interlaced ? 0x40 : 0);
    g.insert(g.end(), raster.begin(), raster.end());
    g.push_back(0x3B);
    return g;
}

TEST(LzwInterop, PilAndImageMagickReadOurEncoderBack) {
    if (zvtest::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null").Status != 0 ||
        zvtest::RunCommand("convert -version >/dev/null 2>&1").Status != 0)
        GTEST_SKIP() << "python3-pil or imagemagick is not installed";
    zvtest::TTempDir dir;
    struct Case { int w, h, bits; bool interlaced; };
    for (const Case& c : {Case{300, 200, 8, false}, Case{300, 200, 8, true}, Case{45, 30, 4, true},
                          Case{33, 17, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.interlaced ? " bits interlaced" : " bits"));
        Frame f(c.w, c.h, c.bits);
        std::mt19937 rng(c.w + c.bits);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) f.Set(x, y, Byte(rng() % (1u << c.bits)));
        const std::string gif = dir.File("ours.gif");
        ASSERT_TRUE(zvtest::WriteFileBytes(gif, WrapInGif(f, c.interlaced, Encode(f, c.interlaced))));
        std::vector<Byte> expected;
        const int entries = 1 << c.bits;
        for (Byte i : f.Indexes()) expected.push_back(Byte(i * 255 / (entries - 1)));
        zvtest::TRun pil = zvtest::RunCommand(
            "/usr/bin/python3 -c 'import sys; from PIL import Image; "
            "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"L\").tobytes())' " + zvtest::ShellQuoted(gif));
        EXPECT_EQ(pil.Status, 0);
        EXPECT_EQ(std::vector<Byte>(pil.Output.begin(), pil.Output.end()), expected) << "PIL";
        zvtest::TRun im = zvtest::RunCommand("convert " + zvtest::ShellQuoted(gif) + " -depth 8 gray:-");
        EXPECT_EQ(im.Status, 0);
        EXPECT_EQ(std::vector<Byte>(im.Output.begin(), im.Output.end()), expected) << "ImageMagick";
    }
}

}  // namespace
