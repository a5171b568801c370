// zv: own unit
// PNG files read as PIL reads them (every colour type and depth, colour keys of 16-bit samples
// included), held once on their first paint, and a file cut short said to be damaged.
#include <unistd.h>
#include <zlib.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "PaintFixture.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureLimits.h"
#include "platform/graphics/QtBridge.h"
#include "tests/pgraphics/LoadedPicture.h"
#include "tests/pgraphics/PeakMemory.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<Byte> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(in), {});
}

void AppendBe32(std::vector<Byte>& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(Byte(v >> (24 - 8 * k)));
}

void AppendChunk(std::vector<Byte>& b, const char* type, const std::vector<Byte>& data) {
    AppendBe32(b, std::uint32_t(data.size()));
    const std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    AppendBe32(b, std::uint32_t(crc32(0, &b[start], uInt(b.size() - start))));
}

// A PNG of width x height whose rows are all the bytes of row (filter byte first), deflated a
// row at a time: a 16-bit picture's rows would take 128 MB at once. A palette picture gets
// 256 entries.
std::vector<Byte> UniformPng(int width, int height, int colorType, int depth, const std::vector<Byte>& row,
                             const std::vector<Byte>& extraChunk = {}) {
    std::vector<Byte> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Byte> header;
    AppendBe32(header, std::uint32_t(width));
    AppendBe32(header, std::uint32_t(height));
    for (Byte v : {Byte(depth), Byte(colorType), Byte(0), Byte(0), Byte(0)}) header.push_back(v);
    AppendChunk(png, "IHDR", header);
    if (colorType == 3) {
        std::vector<Byte> palette;
        for (int i = 0; i < 256; ++i)
            for (int c : {i, 255 - i, i / 2}) palette.push_back(Byte(c));
        AppendChunk(png, "PLTE", palette);
    }
    if (!extraChunk.empty()) AppendChunk(png, "tRNS", extraChunk);
    std::vector<Byte> idat;
    z_stream z{};
    deflateInit(&z, 9);
    Byte out[1 << 16];
    auto drain = [&](int flush) {
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            idat.insert(idat.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        z.next_in = const_cast<Byte*>(row.data());
        z.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", {});
    return png;
}

std::vector<Byte> Row(int bytes, Byte value) {
    std::vector<Byte> r(std::size_t(bytes) + 1, value);
    r[0] = 0;  // no filter
    return r;
}

}  // namespace

using PngRead = PaintTest;

// Every colour type and depth reads as PIL reads it, by the picture class and by the picture
// loader: 16-bit samples by their high byte, colour keys of every depth (16-bit RGB ones
// among them) clear, palettes with their alpha, Adam7 and all row filters.
TEST_F(PngRead, EveryKindReadsAsPilReadsIt) {
    if (zvtest::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null").Status != 0)
        GTEST_SKIP() << "python3-pil is not installed";
    zvtest::TTempDir dir;
    const zvtest::TRun made = zvtest::RunCommand("/usr/bin/python3 " +
                                                 zvtest::ShellQuoted(ZV_SOURCE_DIR "/tests/pgraphics/data/png_kinds.py") +
                                                 " " + zvtest::ShellQuoted(dir.Path()) + " 2>&1");
    ASSERT_EQ(made.Status, 0) << made.Output;
    std::istringstream names(made.Output);
    std::string name;
    bool any = false;
    while (std::getline(names, name)) {
        SCOPED_TRACE(name);
        any = true;
        const std::vector<Byte> bytes = FileBytes(dir.File(name + ".png"));
        const std::vector<Byte> pil = FileBytes(dir.File(name + ".rgba"));
        TPngImage png;
        png.LoadFromFile(dir.File(name + ".png"));
        const QImage& img = RasterImage(&png);
        const int w = png.Width(), h = png.Height();
        ASSERT_EQ(pil.size(), std::size_t(w) * h * 4);
        // The picture loader's, drawn over lime: opaque pixels show their colour, clear ones lime.
        const auto decoded = DecodePicture(bytes.data(), bytes.size());
        ASSERT_EQ(decoded->PixelWidth(), w);
        TBitmap sheet(w, h, pf24bit);
        sheet.Canvas()->Brush()->SetColor(clLime);
        sheet.Canvas()->FillRect(Rect(0, 0, w, h));
        decoded->Render(sheet.Canvas(), Rect(0, 0, w, h));
        int wrong = 0, wrongDrawn = 0;
        std::string first;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Byte* p = &pil[(std::size_t(y) * w + x) * 4];
                const QRgb got = img.pixel(x, y);
                const bool same = qAlpha(got) == p[3] &&
                                  (p[3] == 0 || (qRed(got) == p[0] && qGreen(got) == p[1] && qBlue(got) == p[2]));
                if (!same && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(qRed(got)) + " " +
                            std::to_string(qGreen(got)) + " " + std::to_string(qBlue(got)) + " " +
                            std::to_string(qAlpha(got)) + ", PIL " + std::to_string(p[0]) + " " + std::to_string(p[1]) +
                            " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
                if (p[3] == 0 || p[3] == 255) {
                    const TColor want = p[3] == 0 ? clLime : TColor(RGB(p[0], p[1], p[2]));
                    wrongDrawn += sheet.Canvas()->Pixels(x, y) != want;
                }
            }
        EXPECT_EQ(wrong, 0) << "of " << w * h << " pixels; the first at " << first;
        EXPECT_EQ(wrongDrawn, 0) << "drawn by the picture loader";
    }
    EXPECT_TRUE(any) << made.Output;
}

// A file cut short is damaged, not a picture too large: the picture class says so in the
// words of the other picture classes ("Bitmap image is not valid"), by stream and by file,
// wherever the cut falls. A picture whose rows are all there before the cut loads.
TEST_F(PngRead, AFileCutShortIsNotValid) {
    const std::vector<Byte> whole = UniformPng(300, 200, 2, 8, Row(900, 0x40));
    ASSERT_EQ(pictest::Raised([&] { pictest::Loaded<TPngImage>(whole); }), "");
    const std::size_t idat = 8 + 25 + 8;  // where the image data begins
    const struct {
        const char* where;
        std::size_t keep;
        const char* said;
    } cases[] = {
        {"in the header", 20, "PNG image is not valid"},
        {"after the header", 33, "PNG image is not valid"},
        {"in the data chunk's length", 35, "PNG image is not valid"},
        {"at the image data", idat, "PNG image is not valid"},
        {"in the image data", idat + 40, "PNG image is not valid"},
        {"before the data's check", whole.size() - 16, "PNG image is not valid"},
        // All rows are there: only the end chunk is missing.
        {"without the end chunk", whole.size() - 12, ""},
    };
    zvtest::TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::vector<Byte> cut(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep));
        EXPECT_EQ(pictest::Raised([&] { pictest::Loaded<TPngImage>(cut); }), c.said);
        const std::string file = dir.File("cut short.png");
        ASSERT_TRUE(zvtest::WriteFileBytes(file, cut));
        EXPECT_EQ(pictest::Raised([&] {
                      TPicture picture;
                      picture.LoadFromFile(file);
                  }),
                  c.said);
    }
}

// A declared size past the bounds is refused before anything is allocated for it, with its
// reason: more pixels than a picture may have, more than the file's bytes can give, a side
// longer than the toolkit's reader took (each decoded row is held twice besides the picture).
TEST_F(PngRead, ADeclaredSizePastTheBoundsIsRefusedQuickly) {
    const struct {
        std::uint32_t width, height;
        std::size_t padding;  // bytes of a text chunk after the header
        const char* said;
    } cases[] = {
        {65536, 65536, 0, "too large: The picture is too large (65536 x 65536 pixels; at most 67108864)"},
        {8192, 8192, 0, "too large: The picture declares 8192 x 8192 pixels, more than its 61 bytes can hold"},
        {1000001, 16, 2000, "too large: The picture is too large (1000001 x 16 pixels; at most 1000000 a side)"},
        {16, 4000000, 4000, "too large: The picture is too large (16 x 4000000 pixels; at most 1000000 a side)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<Byte> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::vector<Byte> header;
        AppendBe32(header, c.width);
        AppendBe32(header, c.height);
        for (Byte v : {8, 6, 0, 0, 0}) header.push_back(v);
        AppendChunk(png, "IHDR", header);
        if (c.padding) AppendChunk(png, "tEXt", std::vector<Byte>(c.padding, 'a'));
        AppendChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00});
        AppendChunk(png, "IEND", {});
        std::string said = "(the child failed)";
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        // In a child that may map 64 MB more and work 5 s.
        const int code = zvtest::RunBoundedChild(
            [&] {
                const std::string s = pictest::Raised([&] { pictest::Loaded<TPngImage>(png); });
                return ::write(pipe[1], s.data(), s.size()) == ssize_t(s.size()) ? 0 : 1;
            },
            64, 5);
        ::close(pipe[1]);
        if (code == 0) {
            said.clear();
            char buf[512];
            for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
        }
        ::close(pipe[0]);
        EXPECT_EQ(said, c.said);
    }
}

// A PNG drawn small on its first paint holds its picture once: the peak is at most a quarter
// above the 4 bytes a pixel kept, for 8 and 16-bit samples, a colour key and a palette, by the
// picture class and by the picture loader (the toolkit's reader held 2.3 to 3.4 times that).
TEST_F(PngRead, APngDecodedOnItsFirstPaintIsHeldOnce) {
    if (!zvtest::InANewProcess()) return zvtest::RunsAloneInANewProcess();
    constexpr int W = 4096, H = 4096;
    const std::int64_t kept = std::int64_t(W) * H * 4;
    const struct {
        const char* name;
        bool loader;
        std::vector<Byte> png;
    } cases[] = {
        {"8-bit RGB", false, UniformPng(W, H, 2, 8, Row(W * 3, 0x60))},
        {"16-bit RGBA", false, UniformPng(W, H, 6, 16, Row(W * 8, 0x80))},
        {"16-bit RGB with a key", false, UniformPng(W, H, 2, 16, Row(W * 6, 0x22), {0, 1, 0, 2, 0, 3})},
        {"8-bit palette", false, UniformPng(W, H, 3, 8, Row(W, 0x30))},
        {"the loader, 16-bit RGB", true, UniformPng(W, H, 2, 16, Row(W * 6, 0x90))},
        {"the loader, 8-bit gray", true, UniformPng(W, H, 0, 8, Row(W, 0x10))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t peak = zvtest::PeakResidentBytes([&] {
            TBitmap sheet(100, 100, pf24bit);
            if (c.loader) {
                const auto picture = DecodePicture(c.png.data(), c.png.size());
                picture->Render(sheet.Canvas(), Rect(0, 0, 100, 100));
            } else {
                const auto png = pictest::Loaded<TPngImage>(c.png);
                png->Draw(sheet.Canvas(), Rect(0, 0, 100, 100));
            }
        });
        ASSERT_GT(peak, 0);
        EXPECT_GE(peak, kept * 9 / 10);  // it was decoded
        EXPECT_LE(peak, kept * 5 / 4) << peak / (1 << 20) << " MB for " << kept / (1 << 20) << " MB";
    }
    // What it draws is the picture.
    const auto png = pictest::Loaded<TPngImage>(UniformPng(64, 64, 2, 16, Row(64 * 6, 0x90)));
    TBitmap sheet(10, 10, pf24bit);
    png->Draw(sheet.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(sheet.Canvas()->Pixels(5, 5), TColor(RGB(0x90, 0x90, 0x90)));
}
