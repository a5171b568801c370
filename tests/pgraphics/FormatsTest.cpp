// BMP, JPEG and picture files: round trips and damaged data.
#include "PaintFixture.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/Bytes.h"
#include "tests/support/TestSupport.h"

namespace {

// A 32 x 32 bitmap with four flat quadrants, which JPEG keeps close.
void Quadrants(TBitmap& b) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(32, 32);
    TCanvas* c = b.Canvas();
    const TColor colors[4] = {clRed, clLime, clBlue, TColor(RGB(200, 200, 40))};
    // The index gives column i % 2 and row i / 2: 1 is the green square at (16, 0), 2 the blue one
    // at (0, 16).
    for (int i = 0; i < 4; ++i) {
        c->Brush()->SetColor(colors[i]);
        c->FillRect(Bounds((i % 2) * 16, (i / 2) * 16, 16, 16));
    }
}

// JPEG loses a little colour, so each channel is compared on its own: a tolerance of 12 allows 12
// in red and another 12 in green, not 12 in total.
void ExpectNear(TColor got, TColor want, int tolerance) {
    COLORREF g = COLORREF(got), w = COLORREF(want);
    EXPECT_NEAR(GetRValue(g), GetRValue(w), tolerance) << std::hex << g << " vs " << w;
    EXPECT_NEAR(GetGValue(g), GetGValue(w), tolerance) << std::hex << g << " vs " << w;
    EXPECT_NEAR(GetBValue(g), GetBValue(w), tolerance) << std::hex << g << " vs " << w;
}

}  // namespace

using FormatsTest = PaintTest;

TEST_F(FormatsTest, JpegRoundTripKeepsColours) {
    TBitmap src;
    Quadrants(src);
    TJPEGImage jpg;
    jpg.SetCompressionQuality(95);
    jpg.Assign(&src);
    TMemoryStream m;
    jpg.SaveToStream(&m);
    ASSERT_GT(m.Size(), 100);
    const Byte* bytes = m.Bytes().data();
    // A JPEG file opens with the start-of-image marker, the bytes FF D8.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);

    // Saving leaves the position behind the last byte; without going back the load would find
    // nothing to read.
    m.SetPosition(0);
    TJPEGImage back;
    back.LoadFromStream(&m);
    EXPECT_EQ(back.Width(), 32);
    EXPECT_EQ(back.Height(), 32);
    TBitmap out;
    out.Assign(&back);
    ASSERT_EQ(out.Width(), 32);
    // Points 4 and 27 lie well inside the 16-pixel squares, away from the edges where compression
    // mixes neighbouring colours.
    ExpectNear(out.Canvas()->Pixels(4, 4), clRed, 12);
    ExpectNear(out.Canvas()->Pixels(27, 4), clLime, 12);
    ExpectNear(out.Canvas()->Pixels(4, 27), clBlue, 12);
    ExpectNear(out.Canvas()->Pixels(27, 27), TColor(RGB(200, 200, 40)), 12);

    // Grayscale decoding gives one luminance per pixel.
    back.SetGrayscale(true);
    // The flag is set on an image that has already been decoded once, so this second Assign must
    // not reuse the coloured pixels. Even the pure red square has to come out with three equal
    // channels.
    TBitmap gray;
    gray.Assign(&back);
    COLORREF g = COLORREF(gray.Canvas()->Pixels(4, 4));
    EXPECT_EQ(GetRValue(g), GetGValue(g));
    EXPECT_EQ(GetGValue(g), GetBValue(g));
}

TEST_F(FormatsTest, JpegScaledDecoding) {
    TBitmap src;
    Quadrants(src);
    TJPEGImage jpg;
    jpg.Assign(&src);
    jpg.Compress();
    TJPEGImage half;
    half.Assign(&jpg);
    half.SetScale(jsHalf);
    half.DIBNeeded();
    // Half of 32 is 16, and pixel (2, 2) of the small picture covers the area around (4, 4) of the
    // source, inside the red square. The tolerance is wider than in the round trip because the
    // quality is left at its default here.
    EXPECT_EQ(half.Width(), 16);
    ExpectNear(half.Bitmap()->Canvas()->Pixels(2, 2), clRed, 16);
}

TEST_F(FormatsTest, DamagedJpegRaisesInsteadOfCrashing) {
    TBitmap src;
    Quadrants(src);
    TJPEGImage jpg;
    jpg.Assign(&src);
    TMemoryStream good;
    jpg.SaveToStream(&good);
    const std::vector<Byte>& full = good.Bytes();

    std::vector<std::vector<Byte>> damaged;
    damaged.push_back({'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    damaged.push_back({0xFF, 0xD8, 0xFF, 0xE0, 0x00});  // header cut short
    // The first two bytes are kept, so this case gets past the start marker and fails on what
    // follows. The filler is the same on each run; the cast wraps it at 256, so i = 7 gives 270
    // and is stored as 14.
    std::vector<Byte> garbage(full.begin(), full.begin() + 2);
    for (int i = 0; i < 200; ++i) garbage.push_back(Byte(i * 37 + 11));
    damaged.push_back(garbage);
    std::vector<Byte> badMarker = full;
    badMarker[3] = 0x01;  // after SOI, a marker that cannot start a header segment
    for (std::size_t i = 4; i < 40 && i < badMarker.size(); ++i) badMarker[i] = 0xFF;
    damaged.push_back(badMarker);

    for (std::size_t k = 0; k < damaged.size(); ++k) {
        SCOPED_TRACE(k);
        TMemoryStream m;
        m.WriteBuffer(damaged[k].data(), Int64(damaged[k].size()));
        m.SetPosition(0);
        TJPEGImage img;
        // Loading and decoding share one block because damage may show either when the stream is
        // read or only when the pixels are needed; an exception from either step passes.
        EXPECT_THROW(
            {
                img.LoadFromStream(&m);
                img.DIBNeeded();
            },
            EInvalidGraphic);
    }
    // A failed load keeps the picture that was there.
    TJPEGImage keep;
    keep.Assign(&jpg);
    TMemoryStream bad;
    bad.WriteBuffer("xxxx", 4);
    bad.SetPosition(0);
    EXPECT_THROW(keep.LoadFromStream(&bad), EJPEG);
    EXPECT_EQ(keep.Width(), 32);
}

TEST_F(FormatsTest, BitmapStreamRoundTrip) {
    for (TPixelFormat pf : {pf24bit, pf32bit, pf1bit}) {
        SCOPED_TRACE(int(pf));
        // A row of 7 pixels takes 21 bytes at 24 bits and is padded to 24, and 1 byte at 1 bit,
        // padded to 4; at 32 bits it takes 28 and needs no padding.
        TBitmap src(7, 5, pf);  // odd width: rows are padded in the file
        src.Canvas()->Brush()->SetColor(clBlack);
        src.Canvas()->FillRect(Rect(0, 0, 3, 5));
        // One bit per pixel holds just two colours, so teal is replaced by black for that format.
        src.Canvas()->SetPixels(6, 4, pf == pf1bit ? clBlack : clTeal);
        TMemoryStream m;
        src.SaveToStream(&m);
        m.WriteBuffer("tail", 4);  // a bitmap inside a longer stream
        m.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(&m);
        // The reader must stop at the end of the bitmap and leave the 4 bytes of "tail" for
        // whoever reads the stream next.
        EXPECT_EQ(m.Position(), m.Size() - 4);
        ASSERT_EQ(back.Width(), 7);
        ASSERT_EQ(back.Height(), 5);
        EXPECT_EQ(back.Canvas()->Pixels(0, 0), clBlack);
        // Column 3 is the first one outside the black rectangle. It was not painted, so this also
        // relies on a new bitmap starting out white.
        EXPECT_EQ(back.Canvas()->Pixels(3, 0), clWhite);
        EXPECT_EQ(back.Canvas()->Pixels(6, 4), pf == pf1bit ? clBlack : clTeal);
        if (pf == pf1bit) {
            EXPECT_EQ(back.PixelFormat(), pf1bit);
        }
    }
    TMemoryStream junk;
    // The "BM" signature is right, but the 34 bytes are fewer than the 54 that the two headers of
    // a BMP take.
    junk.WriteBuffer("BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 34);
    junk.SetPosition(0);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(&junk), EInvalidGraphic);
}

TEST_F(FormatsTest, SixteenBitBitmapsKeepFiveOrSixBitsPerChannel) {
    const struct {
        TPixelFormat pf;
        // The size is 14 bytes of file header, 40 of info header and three rows of 8. The 5-6-5
        // format adds 12 for its three channel masks, giving 90 against 78, and compression 3
        // announces those masks.
        int compression, size;
        // Worked through: 0x12 is 18 and keeps 2 in five bits, 0x34 is 52 and keeps 13 in six bits
        // or 6 in five, 0x56 is 86 and keeps 10. Widened again, that makes (16, 52, 82) for 5-6-5
        // and (16, 49, 82) for 5-5-5.
        COLORREF expect;  // RGB(0x12, 0x34, 0x56) cut to the channel widths, widened again
    } cases[] = {{pf16bit, 3, 14 + 40 + 12 + 8 * 3, RGB(2 * 255 / 31, 13 * 255 / 63, 10 * 255 / 31)},
                 {pf15bit, 0, 14 + 40 + 8 * 3, RGB(2 * 255 / 31, 6 * 255 / 31, 10 * 255 / 31)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.pf));
        TBitmap src(3, 3, pf24bit);  // odd width: each row padded from 6 to 8 bytes
        src.Canvas()->Brush()->SetColor(clWhite);
        src.Canvas()->FillRect(Rect(0, 0, 3, 3));
        src.Canvas()->SetPixels(0, 0, TColor(RGB(0x12, 0x34, 0x56)));
        src.Canvas()->SetPixels(2, 2, clRed);
        // The format is changed after painting, so the 24-bit colours already in the bitmap are
        // the ones cut down.
        src.SetPixelFormat(c.pf);
        TMemoryStream m;
        src.SaveToStream(&m);
        ASSERT_EQ(m.Size(), c.size);
        const Byte* p = static_cast<const Byte*>(m.Memory());
        // Byte 28 is the low byte of the bit count and byte 30 that of the compression; the masks
        // follow the headers at 54 in the order red, green, blue.
        EXPECT_EQ(p[28], 16);
        EXPECT_EQ(p[30], c.compression);
        if (c.pf == pf16bit) {
            EXPECT_EQ(le::Load32(p + 54), 0xF800u);
            EXPECT_EQ(le::Load32(p + 58), 0x07E0u);
            EXPECT_EQ(le::Load32(p + 62), 0x001Fu);
        }
        m.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(&m);
        EXPECT_EQ(back.PixelFormat(), c.pf);
        ExpectNear(back.Canvas()->Pixels(0, 0), TColor(c.expect), 1);
        EXPECT_EQ(back.Canvas()->Pixels(2, 2), clRed);
        EXPECT_EQ(back.Canvas()->Pixels(1, 1), clWhite);
    }
}

TEST_F(FormatsTest, PictureChoosesTheClassByExtension) {
    zvtest::TTempDir dir;
    TBitmap src;
    Quadrants(src);
    src.SaveToFile(dir.File("q.bmp"));
    TJPEGImage jpg;
    jpg.Assign(&src);
    // The upper-case extension is deliberate: the class must be found whatever the case of the
    // file name.
    jpg.SaveToFile(dir.File("q.JPG"));

    TPicture pic;
    int changes = 0;
    pic.OnChange = [&](TObject*) { ++changes; };
    pic.LoadFromFile(dir.File("q.bmp"));
    EXPECT_EQ(pic.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(pic.Width(), 32);
    pic.LoadFromFile(dir.File("q.JPG"));
    EXPECT_EQ(pic.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(changes, 2);
    // Asking for the bitmap of a JPEG picture replaces it with an empty bitmap.
    EXPECT_TRUE(pic.Bitmap()->Empty());

    // No file of this name exists either, yet the error is about the format: the extension is
    // looked up before the file is opened. A known extension gets as far as opening, so the next
    // line raises the file error instead.
    EXPECT_THROW(pic.LoadFromFile(dir.File("q.xyz")), EInvalidGraphic);
    EXPECT_THROW(pic.LoadFromFile(dir.File("missing.bmp")), EFOpenError);
}

TEST_F(FormatsTest, RegisteredFormatsCanBeWithdrawn) {
    // Registration passes a factory and no class name, so the ClassName override supplies the name
    // by which the class is withdrawn below.
    struct TTestGraphic : TBitmap {
        AnsiString ClassName() const override { return "TTestGraphic"; }
        TGraphic* CreateNew() const override { return new TTestGraphic; }
    };
    TPicture::RegisterFileFormat("tst", "Test pictures", [] { return new TTestGraphic; });
    TPicture::RegisterClipboardFormat(0xC123, [] { return new TTestGraphic; });
    // Registered as "tst" but found as ".TST": the lookup ignores both a leading dot and case.
    EXPECT_TRUE(bool(TPicture::FileFormatFactory(".TST")));
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(0xC123));
    EXPECT_NE(TPicture::GraphicFilter().find("Test pictures (*.tst)|*.tst"), AnsiString::npos);
    // One call removes both the file format and the clipboard format of the class. The registry is
    // shared by the whole process, so leaving them in would affect later tests.
    TPicture::UnregisterGraphicClass("TTestGraphic");
    EXPECT_FALSE(bool(TPicture::FileFormatFactory("tst")));
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(0xC123));
    EXPECT_TRUE(bool(TPicture::FileFormatFactory("bmp")));
}

TEST_F(FormatsTest, NamedBitmapsLoadByNameAndAnUnknownNameRaises) {
    TBitmap made(5, 3, pf24bit);
    made.Canvas()->SetPixels(4, 2, clBlue);
    TStringStream s;
    made.SaveToStream(&s);
    // The resource is a complete BMP file held in a string; it is registered in upper case and
    // loaded in mixed case, since names are matched without regard to case.
    RegisterBitmapResource("FORMATSTEST_GLYPH", s.DataString());
    TBitmap b;
    b.LoadFromResourceName(HInstance, "FormatsTest_Glyph");
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 3);
    EXPECT_EQ(b.Canvas()->Pixels(4, 2), clBlue);
    try {
        b.LoadFromResourceName(HInstance, "FORMATSTEST_MISSING");
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        EXPECT_STREQ(e.what(), "Resource FORMATSTEST_MISSING not found");
    }
    EXPECT_EQ(b.Width(), 5);  // a failed load leaves the bitmap as it was
}
