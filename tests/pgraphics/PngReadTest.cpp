// zv: own unit
// PNG files read as PIL reads them (every colour type and depth, colour keys of 16-bit samples
// included), held once on their first paint, and a file cut short said to be damaged.
#include <unistd.h>
#include <zlib.h>

#include <QImage>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "PaintFixture.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureLimits.h"
#include "platform/graphics/QtBridge.h"
#include "tests/pgraphics/LoadedPicture.h"
#include "tests/pgraphics/PeakMemory.h"
#include "tests/pgraphics/PilPixels.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

namespace {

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

// How a UniformPng is laid out: Adam7 or not, only the first rows of its image data (over
// all passes; every row when negative), bytes of a text chunk before the data.
struct TPngShape {
    bool interlaced = false;
    long rows = -1;
    std::size_t padding = 0;
};

// A PNG of width x height whose every sample byte is value (rows unfiltered), deflated a row
// at a time: a 16-bit picture's rows would take 128 MB at once. A palette picture gets 256
// entries.
std::vector<Byte> UniformPng(int width, int height, int colorType, int depth, Byte value,
                             const std::vector<Byte>& extraChunk = {}, TPngShape shape = {}) {
    std::vector<Byte> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Byte> header;
    AppendBe32(header, std::uint32_t(width));
    AppendBe32(header, std::uint32_t(height));
    for (Byte v : {Byte(depth), Byte(colorType), Byte(0), Byte(0), Byte(shape.interlaced)}) header.push_back(v);
    AppendChunk(png, "IHDR", header);
    if (colorType == 3) {
        std::vector<Byte> palette;
        for (int i = 0; i < 256; ++i)
            for (int c : {i, 255 - i, i / 2}) palette.push_back(Byte(c));
        AppendChunk(png, "PLTE", palette);
    }
    if (!extraChunk.empty()) AppendChunk(png, "tRNS", extraChunk);
    if (shape.padding) AppendChunk(png, "tEXt", std::vector<Byte>(shape.padding, 'a'));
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
    const int bits = depth * (colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1);
    static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr int kWhole[1][4] = {{0, 0, 1, 1}};
    long left = shape.rows;
    for (const auto& p : shape.interlaced ? std::span<const int[4]>(kAdam7) : std::span<const int[4]>(kWhole)) {
        const int w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const int h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        if (w == 0) continue;
        std::vector<Byte> row((std::size_t(w) * bits + 7) / 8 + 1, value);
        row[0] = 0;  // no filter
        for (int y = 0; y < h && left != 0; ++y, --left) {
            z.next_in = row.data();
            z.avail_in = uInt(row.size());
            drain(Z_NO_FLUSH);
        }
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", {});
    return png;
}

// The clear and opaque pixels of PIL's that the picture loader draws otherwise over lime:
// opaque pixels show their colour, clear ones lime.
int WrongDrawn(const TDecodedPicture& decoded, const std::vector<Byte>& pil) {
    const int w = decoded.PixelWidth(), h = decoded.PixelHeight();
    if (pil.size() != std::size_t(w) * h * 4) return -1;
    TBitmap sheet(w, h, pf24bit);
    sheet.Canvas()->Brush()->SetColor(clLime);
    sheet.Canvas()->FillRect(Rect(0, 0, w, h));
    decoded.Render(sheet.Canvas(), Rect(0, 0, w, h));
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Byte* p = &pil[(std::size_t(y) * w + x) * 4];
            if (p[3] != 0 && p[3] != 255) continue;
            const TColor want = p[3] == 0 ? clLime : TColor(RGB(p[0], p[1], p[2]));
            wrong += sheet.Canvas()->Pixels(x, y) != want;
        }
    return wrong;
}

}  // namespace

using PngRead = PaintTest;

// Every colour type and depth reads as PIL reads it, by the picture class and by the picture
// loader: 16-bit samples by their high byte, colour keys of every depth (16-bit RGB ones
// among them) clear, palettes with their alpha, Adam7 and all row filters.
TEST_F(PngRead, EveryKindReadsAsPilReadsIt) {
    if (!piltest::HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    const piltest::TPngKinds made;
    ASSERT_FALSE(made.Kinds.empty()) << made.Failure;
    for (const auto& [name, bytes, pil] : made.Kinds) {
        SCOPED_TRACE(name);
        TPngImage png;
        png.LoadFromFile(made.Dir.File(name + ".png"));
        const piltest::TMismatch m = piltest::CompareWithPil(RasterImage(&png), pil);
        EXPECT_EQ(m.Wrong, 0) << "of " << png.Width() * png.Height() << " pixels; the first at " << m.First;
        EXPECT_EQ(WrongDrawn(*DecodePicture(bytes.data(), bytes.size()), pil), 0) << "drawn by the picture loader";
    }
}

// Icons and cursors whose entries are PNG files of every kind read them as PNG files are read,
// by the icon class, the picture loader and a cursor resource (its hot spot kept): the picture
// is the first entry, whatever follows it.
TEST_F(PngRead, IconsAndCursorsWithPngEntriesReadThemAsPilDoes) {
    if (!piltest::HavePil()) GTEST_SKIP() << "python3-pil is not installed";
    const piltest::TPngKinds made;
    ASSERT_FALSE(made.Kinds.empty()) << made.Failure;
    const std::vector<Byte> other = piltest::FileBytes(made.Dir.File("gray4-adam7-tiny.png"));
    for (const auto& [name, png, pil] : made.Kinds) {
        SCOPED_TRACE(name);
        const struct {
            const char* what;
            std::vector<Byte> file;
        } files[] = {
            {"an icon", piltest::IconFileOf({png})},
            {"an icon of two entries", piltest::IconFileOf({png, other})},
            {"a cursor", piltest::IconFileOf({png}, 2, 3, 5)},
        };
        for (const auto& f : files) {
            SCOPED_TRACE(f.what);
            std::unique_ptr<TIcon> icon;
            ASSERT_EQ(pictest::Raised([&] { icon = pictest::Loaded<TIcon>(f.file); }), "");
            const piltest::TMismatch m = piltest::CompareWithPil(RasterImage(icon.get()), pil);
            EXPECT_EQ(m.Wrong, 0) << "of " << icon->Width() * icon->Height() << " pixels; the first at " << m.First;
            EXPECT_EQ(WrongDrawn(*DecodePicture(f.file.data(), f.file.size()), pil), 0) << "drawn by the picture loader";
        }
        const AnsiString resource = "PNGCURSOR_" + name;
        RegisterResource(resource, "CURSOR", piltest::IconFileOf({png}, 2, 3, 5));
        HCURSOR cursor = LoadCursor(HInstance, resource);
        ASSERT_NE(cursor, nullptr);
        const piltest::TMismatch m = piltest::CompareWithPil(IconHandleImage(cursor), pil);
        EXPECT_EQ(m.Wrong, 0) << "the cursor resource's; the first at " << m.First;
        EXPECT_EQ(GetIconHotSpot(cursor), TPoint(3, 5));
        DestroyIcon(cursor);
    }
}

// A file cut short is damaged, not a picture too large: the picture class says so in the
// words of the other picture classes ("Bitmap image is not valid"), by stream and by file,
// wherever the cut falls. A picture whose rows are all there before the cut loads.
TEST_F(PngRead, AFileCutShortIsNotValid) {
    const std::vector<Byte> whole = UniformPng(300, 200, 2, 8, 0x40);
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
        EXPECT_EQ(pictest::SaidInABoundedChild([&] { return pictest::Raised([&] { pictest::Loaded<TPngImage>(png); }); }, 5),
                  c.said);
    }
}

// Image data that cannot give the rows its header declares is refused before the picture is
// had, interlaced or not: 64 x 1,000,000 pixels in a few KB (enough for the bound on pixels a
// byte), whose data gives the first pass's rows, in a child that may map 64 MB more and work
// 2 s (the first of seven passes wrote one row in eight of a picture of 256 MB). Data as
// tightly deflated as it can be still loads, interlaced or not.
TEST_F(PngRead, ImageDataThatCannotGiveItsRowsIsRefusedQuickly) {
    const struct {
        const char* name;
        int width, height, colorType, depth;
        TPngShape shape;
        bool loads;
    } cases[] = {
        {"interlaced 8-bit gray", 64, 1000000, 0, 8, {true, 125000, 4096}, false},
        {"interlaced 1-bit gray", 64, 1000000, 0, 1, {true, 125000, 4096}, false},
        {"interlaced 16-bit RGBA", 64, 1000000, 6, 16, {true, 125000, 4096}, false},
        {"interlaced 8-bit palette", 64, 1000000, 3, 8, {true, 125000, 4096}, false},
        {"8-bit gray", 64, 1000000, 0, 8, {false, 125000, 4096}, false},
        {"interlaced 1-bit gray, all its rows", 4096, 1024, 0, 1, {true}, true},
        {"interlaced 8-bit gray, all its rows", 2048, 1024, 0, 8, {true}, true},
        {"8-bit gray, all its rows", 2048, 1024, 0, 8, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Byte> png = UniformPng(c.width, c.height, c.colorType, c.depth, 0xFF, {}, c.shape);
        std::string want;
        if (!c.loads) {
            ASSERT_GT(png.size(), std::size_t(4000));
            const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
            ASSERT_NE(idat, png.end());
            const std::uint32_t data = std::uint32_t(idat[-4]) << 24 | idat[-3] << 16 | idat[-2] << 8 | idat[-1];
            want = "too large: The picture declares 64 x 1000000 pixels, more than its " + std::to_string(data) +
                   " bytes can code";
        }
        EXPECT_EQ(pictest::SaidInABoundedChild(
                      [&] {
                          std::unique_ptr<TPngImage> loaded;
                          std::string said = pictest::Raised([&] { loaded = pictest::Loaded<TPngImage>(png); });
                          if (loaded && RasterImage(loaded.get()).pixel(c.width - 1, c.height - 1) != 0xFFFFFFFFu)
                              said += "the last pixel is not white";
                          return said;
                      },
                      2),
                  want);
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
        {"8-bit RGB", false, UniformPng(W, H, 2, 8, 0x60)},
        {"16-bit RGBA", false, UniformPng(W, H, 6, 16, 0x80)},
        {"16-bit RGB with a key", false, UniformPng(W, H, 2, 16, 0x22, {0, 1, 0, 2, 0, 3})},
        {"8-bit palette", false, UniformPng(W, H, 3, 8, 0x30)},
        {"the loader, 16-bit RGB", true, UniformPng(W, H, 2, 16, 0x90)},
        {"the loader, 8-bit gray", true, UniformPng(W, H, 0, 8, 0x10)},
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
    const auto png = pictest::Loaded<TPngImage>(UniformPng(64, 64, 2, 16, 0x90));
    TBitmap sheet(10, 10, pf24bit);
    png->Draw(sheet.Canvas(), Rect(0, 0, 10, 10));
    EXPECT_EQ(sheet.Canvas()->Pixels(5, 5), TColor(RGB(0x90, 0x90, 0x90)));
}
