// Picture files: a save never leaves half a file, and readers refuse pictures whose declared
// size their data cannot hold (or that would take minutes to decode) before decoding them.
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "PaintFixture.h"
#include "fuzz/FuzzEntries.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureLimits.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/support/PictureBombs.h"
#include "tests/support/TestSupport.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

void WriteAll(const std::string& path, const std::vector<Byte>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A JPEG of noise, so that its data stays large (megabytes for a large picture).
void NoiseJpeg(TJPEGImage& jpg, int width, int height, unsigned seed) {
    TJPEGPixels px;
    px.Width = width;
    px.Height = height;
    px.Data.resize(std::size_t(width) * height * 3);
    for (Byte& b : px.Data) {
        seed = seed * 1103515245u + 12345u;
        b = Byte(seed >> 16);
    }
    const std::vector<Byte> data = EncodeJPEG(px, 95);
    TMemoryStream m;
    m.WriteBuffer(data.data(), Int64(data.size()));
    m.SetPosition(0);
    jpg.LoadFromStream(&m);
}

}  // namespace

using PictureFiles = PaintTest;

// A writer killed at any moment of a save leaves the old picture or the new one, whole.
TEST_F(PictureFiles, AKilledSaveLeavesTheOldPictureOrTheNewOne) {
    zvtest::TTempProgramFolder dir;
    TPicture old, fresh;
    TJPEGImage a, b;
    NoiseJpeg(a, 1200, 900, 1);
    NoiseJpeg(b, 1200, 900, 2);
    old.SetGraphic(&a);
    fresh.SetGraphic(&b);
    old.SaveToFile("photo.jpg");
    const std::string before = ReadAll(dir.File("photo.jpg"));
    TMemoryStream m;
    b.SaveToStream(&m);
    const std::string after(m.Bytes().begin(), m.Bytes().end());
    ASSERT_GT(before.size(), 1000000u);
    ASSERT_NE(before, after);

    int torn = 0;
    for (int kill = 0; kill < 40; ++kill) {
        pid_t child = zvtest::StartChild([&] {
            for (;;) fresh.SaveToFile("photo.jpg");
            return 0;
        });
        zvtest::KillChildAfter(child, 500 + (kill * 7919) % 60000);
        const std::string now = ReadAll(dir.File("photo.jpg"));
        torn += now != before && now != after;
        if (now == after) old.SaveToFile("photo.jpg");  // back to the old picture for the next kill
    }
    EXPECT_EQ(torn, 0);
    // A later save that succeeds clears the temporary files killed writers left, once they
    // are minutes old (the test's clock is moved on).
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    auto later = ScopeExit([] { tempfile::ShiftLeftoverClockForTesting(0); });
    fresh.SaveToFile("photo.jpg");
    EXPECT_TRUE(ReadAll(dir.File("photo.jpg")) == after);
    int others = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) others += e.path().filename() != "photo.jpg";
    EXPECT_EQ(others, 0);
}

// On a full disk (a file size limit) the save raises and the old file stays byte for byte,
// for every picture class that saves through the picture.
TEST_F(PictureFiles, ASaveOnAFullDiskRaisesAndKeepsTheOldFile) {
    zvtest::TTempProgramFolder dir;
    TJPEGImage a, b;
    NoiseJpeg(a, 300, 200, 3);
    NoiseJpeg(b, 600, 400, 4);
    TBitmap bmp(400, 300, pf24bit);
    bmp.Canvas()->Brush()->SetColor(clTeal);
    bmp.Canvas()->FillRect(Rect(0, 0, 400, 300));
    const struct {
        const char* name;
        TGraphic* old;
        TGraphic* fresh;
    } cases[] = {{"photo.jpg", &a, &b}, {"sheet.bmp", &a, &bmp}};
    for (const auto& c : cases) {
        TPicture old, fresh;
        old.SetGraphic(c.old);
        fresh.SetGraphic(c.fresh);
        // The old picture in the file (a bitmap file holding JPEG bytes is fine for this).
        TMemoryStream m;
        c.old->SaveToStream(&m);
        m.SaveToFile(c.name);
        const std::string before = ReadAll(dir.File(c.name));
        TMemoryStream n;
        c.fresh->SaveToStream(&n);
        const std::size_t needed = std::size_t(n.Size());
        for (std::size_t room : {std::size_t(0), std::size_t(1), needed / 2, needed - 1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(room));
            pid_t child = zvtest::StartChild([&] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{rlim_t(room), RLIM_INFINITY};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
                try {
                    fresh.SaveToFile(c.name);
                } catch (const EFCreateError& e) {
                    return std::strstr(e.what(), c.name) ? 0 : 3;
                }
                return 1;
            });
            EXPECT_EQ(zvtest::WaitChild(child), 0);
            EXPECT_TRUE(ReadAll(dir.File(c.name)) == before) << "the old file changed";
        }
    }
}

namespace {

std::uint32_t Crc32(const Byte* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void PutBe32(std::vector<Byte>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = Byte(v >> (24 - 8 * k));
}

// A real 16 x 16 PNG whose header then claims width x height.
std::vector<Byte> PngClaiming(int width, int height) {
    TPngImage png;
    TBitmap b(16, 16, pf24bit);
    png.Assign(&b);
    TMemoryStream m;
    png.SaveToStream(&m);
    std::vector<Byte> bytes = m.Bytes();
    PutBe32(bytes, 16, std::uint32_t(width));  // IHDR's data starts at 16
    PutBe32(bytes, 20, std::uint32_t(height));
    PutBe32(bytes, 29, Crc32(&bytes[12], 17));
    return bytes;
}

enum TReader { rdPicture, rdDecodeJpeg, rdDecodePicture };

// What a reader does with the bytes in a child of bounded memory and time: 0 refused as too
// large, 1 loaded, 2 refused with another picture error.
int LoadBounded(const std::vector<Byte>& bytes, const std::string& file, TReader reader) {
    return zvtest::RunBoundedChild(
        [&] {
            try {
                if (reader == rdDecodeJpeg) {
                    DecodeJPEG(bytes.data(), bytes.size());
                } else if (reader == rdDecodePicture) {
                    DecodePicture(bytes.data(), bytes.size());
                } else {
                    TPicture p;
                    p.LoadFromFile(file.c_str());
                    TBitmap sheet(16, 16, pf24bit);
                    sheet.Canvas()->StretchDraw(Rect(0, 0, 16, 16), p.Graphic());
                }
                return 1;
            } catch (const EPictureTooLarge&) {
                return 0;
            } catch (const EInvalidGraphic& e) {
                // The system loader's message, with its reason, stands for every refusal.
                return reader == rdDecodePicture &&
                               std::strncmp(e.what(), "Could not load image. Invalid format", 36) == 0 ? 0 : 2;
            }
        },
        200, 10);
}

}  // namespace

// The bounded child's bound on time is one of CPU time: a child that waits longer than it on
// the wall clock (as on a busy machine) ends well; one that works past it is stopped.
TEST(BoundedChild, IsBoundByItsCpuTimeNotByTheWallClock) {
    EXPECT_EQ(zvtest::RunBoundedChild([] { return ::sleep(2) == 0 ? 0 : 1; }, 16, 1), 0);
    const int spun = zvtest::RunBoundedChild(
        [] {
            for (volatile unsigned i = 0;; i = i + 1) {
            }
            return 0;
        },
        16, 1);
    EXPECT_EQ(spun, 128 + SIGXCPU);
}

// Bombs are refused quickly and without allocating what they claim (the child may map
// 200 MB more and use 10 s of CPU); a load from a file names the file.
TEST_F(PictureFiles, PicturesClaimingMoreThanTheirDataAreRefusedBeforeDecoding) {
    zvtest::TTempProgramFolder dir;
    // A GIF whose frame of 4132 x 4096 reaches far past its 2 x 1 screen, and a bitmap whose
    // header claims to be 10,240 bytes long in a file of 31.
    const std::vector<Byte> gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                   0x2C, 0, 0, 0, 0, 0x24, 0x10, 0, 0x10, 0, 2, 2, 0x44, 1, 0, 0x3B};
    std::vector<Byte> header = zvtest::BmpClaiming(16, 16, 32, 0, 0);
    header.resize(31);
    le::Store32(&header[14], 10240);
    enum { all = 7, notJpeg = 5, decoderOnly = 4 };
    const struct {
        const char* name;  // the file's name, its extension choosing the class
        std::vector<Byte> bytes;
        int readers;       // bits of TReader
    } cases[] = {
        {"baseline.jpg", zvtest::JpegClaiming(16384, 16384, false), all},
        {"progressive.jpg", zvtest::JpegClaiming(16384, 16384, true), all},
        {"wide.jpg", zvtest::JpegClaiming(65000, 4000, false), all},
        // Within the cap, but far more than a few hundred bytes can hold.
        {"middle.jpg", zvtest::JpegClaiming(6000, 6000, true), all},
        // Padding is no picture data: a 64 KB comment, or bytes after the end of the picture.
        {"comment.jpg", zvtest::PaddedJpeg(zvtest::JpegClaiming(8192, 8192, false), 65535, 0), all},
        {"trailer.jpg", zvtest::PaddedJpeg(zvtest::JpegClaiming(8192, 8192, true), 0, 66000), all},
        {"both.jpg", zvtest::PaddedJpeg(zvtest::JpegClaiming(8192, 8192, false), 40000, 40000), all},
        // Zero bytes in the scan draw blocks, but each block needs its bits: 64 KB code far
        // fewer than 8192 x 8192 pixels, one byte less than 2048 x 2048 needs is refused.
        {"scan.jpg", zvtest::JpegFilledScan(1, false), all},
        {"scan-progressive.jpg", zvtest::JpegFilledScan(1, true), all},
        {"scan-cmyk.jpg", zvtest::JpegFilledScan(4, false), all},
        {"short.jpg", zvtest::HandMadeJpeg(2048, 2048, 1, false, 2048 / 8 * 2048 / 8 / 4 - 1), all},
        // Thousands of scans, each walking the whole picture.
        {"scans.jpg", zvtest::JpegWithScans(2048, 2048, 3000), all},
        {"rows.bmp", zvtest::BmpClaiming(8000, 8000, 32, 0, 64), notJpeg},
        {"topdown.bmp", zvtest::BmpClaiming(6000, -6000, 24, 0, 6000 * 3 * 10), notJpeg},
        {"runs.bmp", zvtest::BmpClaiming(8000, 8000, 8, 1, 1024 + 64), notJpeg},
        {"header.bmp", header, notJpeg},
        {"deflated.png", PngClaiming(7000, 7000), notJpeg},
        {"frames.gif", gif, decoderOnly},
    };
    EXPECT_LT(cases[0].bytes.size(), 400u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(dir.File(c.name), c.bytes);
        for (TReader r : {rdPicture, rdDecodeJpeg, rdDecodePicture})
            if (c.readers & (1 << r)) EXPECT_EQ(LoadBounded(c.bytes, c.name, r), 0) << r;
    }
    // The error names the file and what it claims.
    TPicture p;
    try {
        p.LoadFromFile("baseline.jpg");
        ADD_FAILURE() << "loaded";
    } catch (const EPictureTooLarge& e) {
        EXPECT_NE(e.Message().find("baseline.jpg"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("16384 x 16384"), std::string::npos) << e.Message();
    }
}

// A bitmap of runs may draw its whole frame from a few bytes (each run ends its line): the
// 5 KB one claiming 8192 x 8192 loads, holding what it read and its 32-bit frame once, 1.25
// times the frame (the child may map 1.5 times it more), by the loader and the decoder.
TEST_F(PictureFiles, APictureOfRunsHoldsItsFrameOnce) {
    zvtest::TTempProgramFolder dir;
    const std::vector<Byte> bmp = zvtest::BmpClaiming(8192, 8192, 8, 1, 5000);
    WriteAll(dir.File("runs.bmp"), bmp);
    const int frameMegabytes = 8192 * 8192 * 4 >> 20;
    for (TReader r : {rdPicture, rdDecodePicture}) {
        SCOPED_TRACE(r);
        const int result = zvtest::RunBoundedChild(
            [&] {
                try {
                    if (r == rdPicture) {
                        TPicture p;
                        p.LoadFromFile("runs.bmp");
                        return p.Width() == 8192 && p.Height() == 8192 ? 0 : 3;
                    }
                    const auto picture = DecodePicture(bmp.data(), bmp.size());
                    return picture->PixelWidth() == 8192 && picture->PixelHeight() == 8192 ? 0 : 3;
                } catch (const EInvalidGraphic&) {
                    return 2;
                }
            },
            frameMegabytes * 3 / 2, 30);
        EXPECT_EQ(result, 0);
    }
}

// The other side of the bound: large flat pictures written by another program (PIL) and
// real progressive pictures of a few scans load whole.
TEST_F(PictureFiles, LargeFlatPicturesStillLoad) {
    const struct {
        const char* file;
        TColor colour;
    } files[] = {
        {"flat-4000x3000-progressive.jpg", clWhite},
        {"flat-4000x3000-gray.jpg", TColor(RGB(200, 200, 200))},
        {"flat-4000x3000-1bit.png", clWhite},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        TPicture p;
        ASSERT_NO_THROW(p.LoadFromFile(AnsiString(ZV_TEST_DATA "/") + f.file));
        EXPECT_EQ(p.Width(), 4000);
        EXPECT_EQ(p.Height(), 3000);
        TBitmap sheet(40, 30, pf24bit);
        sheet.Canvas()->StretchDraw(Rect(0, 0, 40, 30), p.Graphic());
        const COLORREF got = COLORREF(sheet.Canvas()->Pixels(20, 15)), want = COLORREF(f.colour);
        EXPECT_NEAR(GetRValue(got), GetRValue(want), 3);
        EXPECT_NEAR(GetBValue(got), GetBValue(want), 3);
    }
    // Scans holding just the bits their blocks need: two a block sequential, one in a
    // progressive picture's first scan, for each component (CMYK inverted: 128 x 128 / 255).
    const struct {
        int components;
        bool progressive;
        int bitsPerBlock;
        Byte pixel;
    } least[] = {{1, false, 2, 128}, {1, true, 1, 128}, {3, false, 2, 128}, {4, false, 2, 64}, {4, true, 1, 64}};
    for (const auto& c : least) {
        SCOPED_TRACE(testing::Message() << c.components << (c.progressive ? " progressive" : " sequential"));
        const std::size_t bytes = std::size_t(256 * 256 * c.components * c.bitsPerBlock / 8);
        const std::vector<Byte> jpeg = zvtest::HandMadeJpeg(2048, 2048, c.components, c.progressive, bytes);
        TJPEGPixels px;
        ASSERT_NO_THROW(px = DecodeJPEG(jpeg.data(), jpeg.size()));
        ASSERT_EQ(px.Width, 2048);
        ASSERT_EQ(px.Height, 2048);
        EXPECT_EQ(px.Data.front(), c.pixel);
        EXPECT_EQ(px.Data.back(), c.pixel);
    }
    // Our own progressive pictures: a flat one and one with many scans of a real progression.
    for (const std::vector<Byte>& jpeg : {zvtest::FlatJpeg(2000, 1000, true), zvtest::JpegWithScans(64, 64, 200)}) {
        TJPEGPixels px = DecodeJPEG(jpeg.data(), jpeg.size());
        EXPECT_GT(px.Width, 0);
    }
}

// The JPEG and BMP fuzz targets' corpora (seeds and inputs that once failed), replayed.
TEST_F(PictureFiles, FuzzCorporaRunThrough) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-jpeg", ZvFuzzJpegInput), 9);
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-bmp", ZvFuzzBmpInput), 7);
}
