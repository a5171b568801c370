// zv: own unit
// Pictures held once and refused with their reason: a PNG chunk claiming more than its file
// holds, a JPEG frame past the decoder's largest side, a GIF screen its codes cannot fill, and
// the peak memory of decoding a large JPEG against the picture it makes.
#include <unistd.h>

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <functional>
#include <memory>

#include "PaintFixture.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureLimits.h"
#include "tests/pgraphics/LoadedPicture.h"
#include "tests/pgraphics/PeakMemory.h"
#include "tests/pgraphics/PilPixels.h"
#include "tests/support/PictureBombs.h"
#include "tests/support/TestSupport.h"

namespace {

std::uint32_t Crc32(const Byte* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void AppendBe32(std::vector<Byte>& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(Byte(v >> (24 - 8 * k)));
}

// The PNG signature and a 1 x 1 gray header (33 bytes), then a chunk of the type whose
// length field claims claimed bytes, followed by the bytes of data.
std::vector<Byte> PngWithChunk(const char* type, std::uint32_t claimed, const std::string& data) {
    std::vector<Byte> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    AppendBe32(b, 13);
    const std::size_t header = b.size();
    for (const char* p = "IHDR"; *p; ++p) b.push_back(Byte(*p));
    AppendBe32(b, 1);
    AppendBe32(b, 1);
    for (Byte v : {8, 0, 0, 0, 0}) b.push_back(v);  // 8-bit gray, deflate, no filter, no interlace
    AppendBe32(b, Crc32(&b[header], b.size() - header));
    AppendBe32(b, claimed);
    for (const char* p = type; *p; ++p) b.push_back(Byte(*p));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// What loading the bytes as a PNG (or an icon) raised ("" when it loaded), in a child that
// may map 64 MB more and work 10 s: what the chunk claims is never taken.
template <class TPictureClass = TPngImage>
std::string PngLoadMessage(const std::vector<Byte>& bytes) {
    return pictest::SaidInABoundedChild([&] { return pictest::Raised([&] { pictest::Loaded<TPictureClass>(bytes); }); },
                                        10);
}

}  // namespace

using PictureBounds = PaintTest;

// Only a GIF's image is decoded and held, never its screen's background: a 16 x 16 frame on
// 16384 x 4096 pixels (47 bytes, or padded with comment) costs a 16 x 16 frame, and a frame
// may cover any part of its screen. A frame itself costs its pixels, so one larger than small
// pictures whose codes give less than a quarter of them is refused, saying so. All in a child
// that may map 64 MB more and work 2 s; what loads is drawn at its size, its frame white to
// its last pixel and black (the table's first colour) past it.
TEST_F(PictureBounds, AGifCostsWhatItsImageCodes) {
    const struct {
        const char* name;
        int screenWidth, screenHeight, frameWidth, frameHeight;
        std::size_t commentBytes;
        Int64 codedPixels;
        const char* refused;
    } cases[] = {
        {"16 x 16 on 16384 x 4096", 16384, 4096, 16, 16, 0, -1, nullptr},
        {"16 x 16 on 16384 x 4096, 4 KB of comment", 16384, 4096, 16, 16, 4200, -1, nullptr},
        {"16 x 16 on 8192 x 8192, 8 KB of comment", 8192, 8192, 16, 16, 8000, -1, nullptr},
        {"1024 x 511 on 2048 x 1024", 2048, 1024, 1024, 511, 0, -1, nullptr},
        {"2048 x 1024 on its own size", 2048, 1024, 2048, 1024, 0, -1, nullptr},
        {"2048 x 1024 on a screen of 0 x 0", 0, 0, 2048, 1024, 0, -1, nullptr},
        {"a frame of 8192 x 8192 whose codes give 256 pixels", 16, 16, 8192, 8192, 8000, 256,
         "The GIF's image of 8192 x 8192 pixels codes only 256 of them"},
        {"a frame of 2048 x 1024 whose codes give a quarter of it", 0, 0, 2048, 1024, 0, 2048 * 256, nullptr},
        {"one pixel less", 0, 0, 2048, 1024, 0, 2048 * 256 - 1,
         "The GIF's image of 2048 x 1024 pixels codes only 524287 of them"},
        {"a screen of 65535 x 65535", 65535, 65535, 16, 16, 0, -1,
         "The picture is too large (65535 x 65535 pixels; at most 67108864)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Byte> gif =
            zvtest::WhiteFrameGif(c.screenWidth, c.screenHeight, c.frameWidth, c.frameHeight, c.commentBytes, c.codedPixels);
        const int width = std::max(c.screenWidth, c.frameWidth), height = std::max(c.screenHeight, c.frameHeight);
        const std::string want =
            c.refused ? std::string("too large: Could not load image. Invalid format: ") + c.refused : "";
        EXPECT_EQ(pictest::SaidInABoundedChild(
                      [&] {
                          std::unique_ptr<TDecodedPicture> p;
                          std::string said = pictest::Raised([&] { p = DecodePicture(gif.data(), gif.size()); });
                          if (!said.empty()) return said;
                          if (p->PixelWidth() != width || p->PixelHeight() != height)
                              return "read as " + std::to_string(p->PixelWidth()) + " x " +
                                     std::to_string(p->PixelHeight());
                          // The frame's last row and column, and past them.
                          const int w = std::min(c.frameWidth, 64) + 1, h = std::min(c.frameHeight, 64) + 1;
                          TBitmap sheet(w + 1, h + 1, pf24bit);
                          const int left = c.frameWidth - w + 1, top = c.frameHeight - h + 1;
                          p->Render(sheet.Canvas(), TRect{-left, -top, width - left, height - top});
                          const TColor in = sheet.Canvas()->Pixels(w - 2, h - 2), past = sheet.Canvas()->Pixels(w - 1, h - 1);
                          if (c.codedPixels < 0 && in != clWhite) return std::string("the frame is not white");
                          if (width > c.frameWidth && height > c.frameHeight && past != clBlack)
                              return std::string("past the frame is not black");
                          return std::string();
                      },
                      2),
                  want);
    }
}

// A chunk whose length claims more than the file holds is a file cut short or damaged: it is
// refused as not valid, in the words of the picture classes, before any reader takes the
// room it claims (2 GB for the 44-byte file of a text chunk), not as a picture too large.
TEST_F(PictureBounds, APngChunkClaimingMoreThanItsFileIsRefused) {
    const struct {
        const char* type;
        std::uint32_t claimed;
    } cases[] = {
        {"tEXt", 0x7FFFFFFF}, {"zTXt", 0x7FFFFFFF}, {"iTXt", 0x7FFFFFFF}, {"iCCP", 0x7FFFFFFF},
        {"eXIf", 0x7FFFFFFF}, {"tEXt", 0x40000000},
        // Lengths past the format's own bound (2^31 - 1) are claims as well.
        {"iCCP", 0xFFFFFFF0},
        // One byte more than the data, its check and the end chunk that follow.
        {"tEXt", 3 + 12 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.claimed);
        std::string data = "a\0b";
        data.resize(3);
        if (c.claimed == 16) data += std::string(4, '\0') + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
        const std::vector<Byte> png = PngWithChunk(c.type, c.claimed, data);
        if (c.claimed == 0x7FFFFFFF) {
            EXPECT_EQ(png.size(), 44u);
        }
        EXPECT_EQ(PngLoadMessage(png), "PNG image is not valid");
        // An icon's entry may be a PNG file, which the toolkit's reader reads.
        if (c.claimed != 16) EXPECT_EQ(PngLoadMessage<TIcon>(piltest::IconFileOf({png})), "Icon image is not valid");
    }
}

// Chunks that fit their file are the reader's: a picture with text and a colour profile
// chunk loads as before, and one cut inside its text is the reader's error, not a claim.
TEST_F(PictureBounds, PngChunksThatFitAreLeftToTheReader) {
    TBitmap b(3, 2, pf24bit);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(0, 0, 3, 2));
    TPngImage png;
    png.Assign(&b);
    TMemoryStream m;
    png.SaveToStream(&m);
    std::vector<Byte> bytes = m.Bytes();
    // A text chunk after the header: keyword, zero, text.
    const std::string text = std::string("Comment") + '\0' + "made here";
    std::vector<Byte> chunk;
    AppendBe32(chunk, std::uint32_t(text.size()));
    for (const char* p = "tEXt"; *p; ++p) chunk.push_back(Byte(*p));
    chunk.insert(chunk.end(), text.begin(), text.end());
    AppendBe32(chunk, Crc32(&chunk[4], chunk.size() - 4));
    bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end());
    EXPECT_EQ(PngLoadMessage(bytes), "");
    TMemoryStream again;
    again.WriteBuffer(bytes.data(), Int64(bytes.size()));
    again.SetPosition(0);
    TPngImage back;
    back.LoadFromStream(&again);
    EXPECT_EQ(back.Width(), 3);
    TBitmap sheet(3, 2, pf24bit);
    sheet.Canvas()->Draw(0, 0, &back);
    EXPECT_EQ(sheet.Canvas()->Pixels(2, 1), clRed);
}

// A frame past the decoder's largest side (65,500) says why, as one within it but past
// the picture bound does, by the loader and by the codec.
TEST_F(PictureBounds, AJpegFramePastTheLargestSideSaysWhy) {
    const struct {
        int width, height;
        const char* said;
    } cases[] = {
        {65535, 65535, "too large: The picture is too large (65535 x 65535 pixels; at most 67108864)"},
        {65500, 65500, "too large: The picture is too large (65500 x 65500 pixels; at most 67108864)"},
        {65535, 16, "too large: The picture is too large (65535 x 16 pixels; at most 65500 a side)"},
        {16, 65501, "too large: The picture is too large (16 x 65501 pixels; at most 65500 a side)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::vector<Byte> bytes = zvtest::JpegClaiming(c.width, c.height, false);
        EXPECT_EQ(pictest::Raised([&] { pictest::Loaded<TJPEGImage>(bytes); }), c.said);
        EXPECT_EQ(pictest::Raised([&] { DecodeJPEG(bytes.data(), bytes.size()); }), c.said);
    }
}

// Decoding a large JPEG on its first paint holds the picture once: the peak is at most a
// quarter above the pixels kept, whether drawn small or whole, by the picture class and by
// the picture loader.
TEST_F(PictureBounds, AJpegDecodedOnItsFirstPaintIsHeldOnce) {
    if (!zvtest::InANewProcess()) return zvtest::RunsAloneInANewProcess();
    constexpr int W = 4096, H = 4096;
    const std::vector<Byte> bytes = zvtest::FlatJpeg(W, H, false);
    const struct {
        const char* name;
        std::int64_t kept;  // bytes of the pixels the reader keeps
        std::function<void()> paint;
    } cases[] = {
        {"TJPEGImage into 100 x 100", std::int64_t(W) * H * 3,
         [&] {
             const auto jpg = pictest::Loaded<TJPEGImage>(bytes);
             TBitmap sheet(100, 100, pf24bit);
             jpg->Draw(sheet.Canvas(), Rect(0, 0, 100, 100));
         }},
        {"TJPEGImage gray", std::int64_t(W) * H * 4,
         [&] {
             const auto jpg = pictest::Loaded<TJPEGImage>(bytes);
             jpg->SetGrayscale(true);
             TBitmap sheet(100, 100, pf24bit);
             jpg->Draw(sheet.Canvas(), Rect(0, 0, 100, 100));
         }},
        {"the picture loader", std::int64_t(W) * H * 4,
         [&] {
             const auto picture = DecodePicture(bytes.data(), bytes.size());
             TBitmap sheet(100, 100, pf24bit);
             picture->Render(sheet.Canvas(), Rect(0, 0, 100, 100));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t peak = zvtest::PeakResidentBytes(c.paint);
        ASSERT_GT(peak, 0);
        EXPECT_GE(peak, c.kept * 9 / 10);  // it was decoded
        EXPECT_LE(peak, c.kept * 5 / 4) << peak / (1 << 20) << " MB for " << c.kept / (1 << 20) << " MB";
    }
    // What it draws is the picture.
    const auto jpg = pictest::Loaded<TJPEGImage>(bytes);
    TBitmap sheet(10, 10, pf24bit);
    jpg->Draw(sheet.Canvas(), Rect(0, 0, 10, 10));
    const TJPEGPixels px = DecodeJPEG(bytes.data(), bytes.size());
    const COLORREF got = COLORREF(sheet.Canvas()->Pixels(5, 5));
    EXPECT_NEAR(GetRValue(got), px.Data[0], 2);
    EXPECT_EQ(jpg->Bitmap()->PixelFormat(), pf24bit);
}
