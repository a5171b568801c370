// Colour reduction: the six mapping methods on 24-bit pictures, bitmap files in memory (read
// by PIL and ImageMagick as we read them), zoomed sizes, tiling and the gradient settings.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>

#include "graphics/QaGraph.h"
#include "platform/rtl/Bytes.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A bottom-up 24-bit picture built by (x, y) with y = 0 the top row.
struct Rgb24 {
    int w, h;
    std::vector<Byte> bits;
    // Rows are padded to a multiple of 4 bytes, so a width of 5 takes 16 bytes and not 15. The
    // buffer starts at zero, which makes pixels that are never set black and keeps the padding
    // defined.
    Rgb24(int w_, int h_) : w(w_), h(h_), bits(size_t((w_ * 3 + 3) / 4 * 4 * h_), 0) {}
    int Stride() const { return (w * 3 + 3) / 4 * 4; }
    void Set(int x, int y, int r, int g, int b) {
        // Row 0 goes to the last stored row, so a loop over y from the top fills the buffer from
        // its end. Any code that walks the bytes in order meets the bottom row first.
        Byte* p = bits.data() + (h - 1 - y) * Stride() + x * 3;
        p[0] = Byte(b), p[1] = Byte(g), p[2] = Byte(r);
    }
};

// The result of one mapping call, with the number of entries used, the index picture and its
// palette. The stride here belongs to 8-bit rows and differs from the source's: for a width of 5
// it is 8 against 16.
struct Mapped {
    int used;
    std::vector<Byte> idx;  // bottom-up 8-bit rows
    TRGBQuad pal[256];
    int stride;
    // The height must be passed in because only the stride is kept. A wrong height reads another
    // row.
    Byte At(int x, int y, int h) const { return idx[size_t((h - 1 - y) * stride + x)]; }
};

Mapped Map(TMappingMethod m, Rgb24& p) {
    Mapped r;
    r.stride = (p.w + 3) / 4 * 4;
    r.idx.assign(size_t(r.stride * p.h), 0);
    r.used = MapTo8Bit(m, p.w, p.h, p.bits.data(), r.idx.data(), r.pal);
    return r;
}

// Takes red, green, blue, while the quad is filled blue first. Expected values can then be written
// in the usual order.
TRGBQuad Q(int r, int g, int b) { return TRGBQuad{Byte(b), Byte(g), Byte(r), 0}; }

TEST(Histogram, KeepsFewColoursExactlyByFallingCountTiesInBottomUpOrder) {
    // Bottom row first: blue (2 pixels) occurs before green (2 pixels); red has 4.
    Rgb24 p(4, 2);
    int top[4][3] = {{0, 255, 0}, {255, 0, 0}, {255, 0, 0}, {0, 255, 0}};
    int bottom[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 0, 255}, {255, 0, 0}};
    // The y of 1 is the lower row and therefore comes first in memory, which is what settles the
    // tie between blue and green.
    for (int x = 0; x < 4; ++x) {
        p.Set(x, 0, top[x][0], top[x][1], top[x][2]);
        p.Set(x, 1, bottom[x][0], bottom[x][1], bottom[x][2]);
    }
    Mapped m = Map(mmHistogram, p);
    // Red has 4 pixels and takes entry 0. Blue and green tie at 2, and blue is met first in
    // memory, so it takes 1 and green 2. The entries after the used ones are expected to be mid
    // grey.
    EXPECT_EQ(m.pal[0], Q(255, 0, 0));
    EXPECT_EQ(m.pal[1], Q(0, 0, 255));
    EXPECT_EQ(m.pal[2], Q(0, 255, 0));
    EXPECT_EQ(m.pal[3], Q(128, 128, 128));
    EXPECT_EQ(m.pal[255], Q(128, 128, 128));
    EXPECT_EQ(m.At(0, 0, 2), 2);
    EXPECT_EQ(m.At(1, 0, 2), 0);
    EXPECT_EQ(m.At(1, 1, 2), 1);
}

TEST(Histogram, ThreeThousandColoursDropTheLowestBlueBitFirst) {
    // 1500 colours, each in two blue shades one step apart: 3000 distinct, 1500 without the
    // lowest blue bit.
    Rgb24 p(100, 30);
    // Each even i and the odd one after it share base, and so red and green, and differ only in
    // blue, 100 or 101. Base runs to 1499, giving 50 reds up to 246 and 30 greens up to 233, so no
    // value overflows a byte.
    for (int i = 0; i < 3000; ++i) {
        int base = i / 2;
        p.Set(i % 100, i / 100, (base % 50) * 5 + 1, (base / 50) * 8 + 1, 100 + (i % 2));
    }
    Mapped m = Map(mmHistogram, p);
    bool oddRed = false, oddGreen = false;
    for (int i = 0; i < 256; ++i) {
        // Grey marks an unused entry. It can't be confused with a picture colour, as all of those
        // have a blue of 100 or 101.
        if (m.pal[i] == Q(128, 128, 128)) continue;
        EXPECT_EQ(m.pal[i].rgbBlue, 100) << i;
        oddRed |= m.pal[i].rgbRed % 2 == 1;
        oddGreen |= m.pal[i].rgbGreen % 2 == 1;
    }
    // Blue 101 has become 100 above, while an odd red or green can survive only if the lowest bit
    // of that channel was kept. Together they show that one bit was dropped, and from blue alone.
    EXPECT_TRUE(oddRed);
    EXPECT_TRUE(oddGreen);
    // The two shades of one colour share their index.
    EXPECT_EQ(m.At(0, 0, 30), m.At(1, 0, 30));
}

TEST(FixedPalettes, TruncationTripelAndGrayscale) {
    Rgb24 p(3, 1);
    p.Set(0, 0, 255, 255, 255);
    p.Set(1, 0, 0, 0, 0);
    p.Set(2, 0, 100, 200, 40);
    struct Case { TMappingMethod m; int used; std::vector<int> idx; };
    // White gives the last index of each cube: 5 * 36 + 5 * 6 + 5 = 215 and 6 * 32 + 7 * 4 + 3 =
    // 223. In the ramp, red starts at 0, green at 64 and blue at 128, and in a single row x picks
    // the channel, so the third pixel keeps blue 40 as 128 + 10. The grey weights add up to 256,
    // so white stays 255, and the third pixel becomes 38860 >> 8 = 151.
    for (const Case& c : {Case{mmTrunc666, 216, {215, 0, Nearest6[100] * 36 + Nearest6[200] * 6 + Nearest6[40]}},
                          Case{mmTrunc784, 224, {223, 0, Nearest7[100] * 32 + Nearest8[200] * 4 + Nearest4[40]}},
                          Case{mmTripel, 256, {255 >> 2, 64, 128 + (40 >> 2)}},
                          Case{mmGrayscale, 256, {255, 0, (77 * 100 + 150 * 200 + 29 * 40) >> 8}}}) {
        Mapped m = Map(c.m, p);
        EXPECT_EQ(m.used, c.used) << c.m;
        for (int x = 0; x < 3; ++x) EXPECT_EQ(m.At(x, 0, 1), c.idx[size_t(x)]) << c.m << " x " << x;
    }
    Mapped t = Map(mmTrunc666, p);
    EXPECT_EQ(t.pal[215], Q(255, 255, 255));
    // The first entry after the cube has 128 in all four bytes, the reserved one included, which Q
    // can't express.
    EXPECT_EQ(t.pal[216], (TRGBQuad{128, 128, 128, 128}));
    Mapped s = Map(mmTrunc784, p);
    EXPECT_EQ(s.pal[223], Q(255, 255, 255));
    // Index 37 is step 1 in each channel: 255 / 6 rounds to 43, 255 / 7 to 36, and 255 / 3 is 85.
    EXPECT_EQ(s.pal[32 + 4 + 1], Q(43, 36, 85));
}

// The three-channel ramp: each pixel keeps one channel, cut to a multiple of 4, and the
// channel turns with (x + row) mod 3, rows counted as the file holds them (bottom first). Its
// large error against the picture (two channels of three dropped per pixel) is the method's.
TEST(FixedPalettes, TripelKeepsOneChannelPerPixelTurningAlongRowsAndColumns) {
    Rgb24 p(5, 4);
    std::mt19937 rnd(7);
    std::vector<std::array<int, 3>> colours;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Values in braces are evaluated from left to right, so the draws land in red, green,
            // blue order, and the fixed seed repeats the same picture on each run.
            colours.push_back({int(rnd() % 256), int(rnd() % 256), int(rnd() % 256)});
            p.Set(x, y, colours.back()[0], colours.back()[1], colours.back()[2]);
        }
    Mapped m = Map(mmTripel, p);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // With 4 rows, 3 - y turns the row counted from the top into the row as stored. The
            // pixel at x 1, y 3 is in stored row 0 and keeps channel 1, green.
            const int channel = (x + (3 - y)) % 3;  // red, green, blue
            const TRGBQuad e = m.pal[m.At(x, y, 4)];
            const int shown[3] = {e.rgbRed, e.rgbGreen, e.rgbBlue};
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(shown[c], c == channel ? colours[size_t(y * 5 + x)][size_t(c)] & ~3 : 0)
                    << x << "," << y << " channel " << c;
        }
}

TEST(Quantize, OneColourGivesOneEntry) {
    struct Case { int r, g, b; TRGBQuad entry; };
    // The entry need not equal the picture's colour. 200, 100 and 50 come out as 207, 111 and 63,
    // each the top of the 16-wide step that holds it, while black stays exactly 0.
    for (const Case& c : {Case{0, 0, 0, Q(0, 0, 0)}, Case{200, 100, 50, Q(207, 111, 63)}}) {
        Rgb24 p(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) p.Set(x, y, c.r, c.g, c.b);
        Mapped m = Map(mmQuantize, p);
        EXPECT_EQ(m.used, 1);
        EXPECT_EQ(m.pal[0], c.entry);
        // The entry after the used one is black here, unlike the grey filling of the histogram
        // method.
        EXPECT_EQ(m.pal[1], Q(0, 0, 0));
    }
}

TEST(Quantize, NoisyPictureUsesAllBoxesAndMapsNearTheColour) {
    // 4096 random pixels hold far more than 256 distinct colours, so the method has enough to
    // split for every entry to be used.
    Rgb24 p(64, 64);
    std::mt19937 rng(11);
    std::vector<std::array<int, 3>> colours;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::array<int, 3> c{int(rng() % 256), int(rng() % 256), int(rng() % 256)};
            p.Set(x, y, c[0], c[1], c[2]);
            colours.push_back(c);
        }
    Mapped m = Map(mmQuantize, p);
    EXPECT_EQ(m.used, 256);
    double err = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const TRGBQuad& e = m.pal[m.At(x, y, 64)];
            const auto& c = colours[size_t(y * 64 + x)];
            // Adds the three channel differences, and the division by 64 * 64 * 3 below turns the
            // sum into a mean error per channel.
            err += std::abs(e.rgbRed - c[0]) + std::abs(e.rgbGreen - c[1]) + std::abs(e.rgbBlue - c[2]);
        }
    EXPECT_LT(err / (64 * 64 * 3), 40.0);  // a fixed 216-colour cube would give about 25 on noise
}

TEST(ZoomImage, Cases) {
    struct Case { int iw, ih, mw, mh; bool keep; TPoint out; };
    // With the ratio kept, the picture fills 98 percent of the box on its tighter side: 200x100 in
    // 100x100 scales by 0.49 to 98x49, and a 10x10 picture is enlarged to 98x98. Without it the
    // result is the box itself. A zero or negative side gives 0x0.
    for (const Case& c : {Case{200, 100, 100, 100, true, {98, 49}}, Case{200, 100, 100, 100, false, {100, 100}},
                          Case{100, 200, 50, 50, true, {24, 49}},  // 24.5 rounds to the even 24
                          Case{0, 100, 100, 100, true, {0, 0}}, Case{100, 100, 100, -1, false, {0, 0}},
                          Case{10, 10, 100, 100, true, {98, 98}}}) {
        TPoint z = ZoomImage(c.iw, c.ih, c.mw, c.mh, c.keep);
        EXPECT_EQ(z, c.out) << c.iw << "x" << c.ih << " in " << c.mw << "x" << c.mh;
    }
}

class BitmapFileTest : public ControlsTest {};

TEST_F(BitmapFileTest, TileImageDrawsCopiesClippedToTheRectangle) {
    TBitmap tile(10, 10, pf24bit);
    tile.Canvas()->Brush()->SetColor(clRed);
    tile.Canvas()->FillRect(Rect(0, 0, 10, 10));
    // One blue pixel in the corner marks where each copy of the tile begins.
    tile.Canvas()->SetPixels(0, 0, clBlue);
    TBitmap target(40, 40, pf24bit);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(Rect(0, 0, 40, 40));
    // Copies begin at 5, 15 and 25 in both directions, and the third would reach 34 but is cut at
    // 30.
    TileImage(target.Canvas(), Rect(5, 5, 30, 30), &tile);
    TCanvas* c = target.Canvas();
    for (TPoint p : {TPoint{5, 5}, TPoint{15, 5}, TPoint{25, 25}, TPoint{5, 25}}) EXPECT_EQ(c->Pixels(p.X, p.Y), clBlue);
    // The right and bottom edges are exclusive, so 29 is the last painted column and row. The
    // point (10, 34) lies where an uncut copy would have painted.
    EXPECT_EQ(c->Pixels(29, 29), clRed);
    EXPECT_EQ(c->Pixels(30, 30), clWhite);
    EXPECT_EQ(c->Pixels(4, 10), clWhite);
    EXPECT_EQ(c->Pixels(10, 34), clWhite);
}

TEST_F(BitmapFileTest, EightBitFileHeadersPaletteAndPixels) {
    TBitmap b(3, 2, pf24bit);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, 3, 2));
    b.Canvas()->SetPixels(0, 0, clBlack);
    std::unique_ptr<TMemoryStream> s(BitmapToMemoryStream(&b, pf8bit, mmTrunc666));
    const std::vector<Byte>& d = s->Bytes();
    // The parts are the file header, the info header, 256 palette entries of 4 bytes, and two rows
    // of 3 pixels padded to 4. The palette is written in full although only 216 entries are used.
    ASSERT_EQ(d.size(), 14u + 40 + 1024 + 8);
    // The stream is handed back at its start, so a caller can read it without rewinding.
    EXPECT_EQ(s->Position(), 0);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(le::Load32(&d[2]), d.size());
    EXPECT_EQ(le::Load32(&d[10]), 14u + 40 + 1024);
    EXPECT_EQ(le::Load32(&d[14]), 40u);
    EXPECT_EQ(le::Load32(&d[18]), 3u);
    EXPECT_EQ(le::Load32(&d[22]), 2u);
    EXPECT_EQ(le::Load16(&d[26]), 1);
    EXPECT_EQ(le::Load16(&d[28]), 8);
    EXPECT_EQ(le::Load32(&d[34]), 8u);
    EXPECT_EQ(le::Load32(&d[50]), 216u);  // important colours: the entries used
    // Bottom row first: the top row's black pixel is in the second row of the file.
    const Byte* px = &d[1078];
    // White is index 215 and black 0, as in the cube palette. Only three bytes of each row are
    // compared, and the second row starts at 4 because of the padding byte.
    EXPECT_EQ(std::vector<Byte>(px, px + 3), (std::vector<Byte>{215, 215, 215}));
    EXPECT_EQ(std::vector<Byte>(px + 4, px + 7), (std::vector<Byte>{0, 215, 215}));

    TBitmap empty;
    EXPECT_THROW(BitmapToMemoryStream(&empty, pf8bit, mmHistogram), EInvalidGraphic);
    EXPECT_THROW(BitmapToMemoryStream(&b, pf16bit, mmHistogram), EAbort);
    // Just one dialog in total means that the unsupported format reports itself before the abort,
    // and that the empty bitmap raises without showing anything.
    ASSERT_EQ(dialogs_.Calls.size(), 1u);
    EXPECT_EQ(dialogs_.Calls[0].Text, "Function not yet implemented");
}

// Our file's pixels as RGB bytes, top row first, by its own headers and palette.
std::string ExpectedRgb(const std::vector<Byte>& d) {
    // Everything is taken from the file's own headers, so the same code serves each depth. For 24
    // bits the palette pointer is set but not used.
    const int w = int(le::Load32(&d[18])), h = int(le::Load32(&d[22])), bits = le::Load16(&d[28]);
    const Byte* pal = &d[54];
    const Byte* px = &d[le::Load32(&d[10])];
    // Rounds the row up to whole 32-bit units. A width of 37 gives 8 bytes at 1 bit, 20 at 4 bits,
    // 40 at 8 bits and 112 at 24 bits.
    const int stride = (w * bits + 31) / 32 * 4;
    std::string out;
    for (int y = 0; y < h; ++y) {
        const Byte* row = px + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            if (bits == 24) {
                out += char(row[x * 3 + 2]), out += char(row[x * 3 + 1]), out += char(row[x * 3]);
                continue;
            }
            // The leftmost pixel sits in the highest bits: an even x is the upper half of its byte
            // at 4 bits, and at 1 bit x 5 is shifted down by 2.
            int i = bits == 8 ? row[x] : bits == 4 ? (x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4)
                                                   : (row[x / 8] >> (7 - x % 8)) & 1;
            out += char(pal[i * 4 + 2]), out += char(pal[i * 4 + 1]), out += char(pal[i * 4]);
        }
    }
    return out;
}

TEST_F(BitmapFileTest, PilAndImageMagickReadOurFilesAsWeDo) {
    if (zvtest::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null").Status != 0 ||
        zvtest::RunCommand("convert -version >/dev/null 2>&1").Status != 0)
        GTEST_SKIP() << "python3-pil or imagemagick is not installed";
    // The width of 37 leaves a partly filled byte at 1 and 4 bits and padding at all four depths,
    // so a mistake in row length would shift the later rows.
    TBitmap b(37, 13, pf24bit);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 37; ++x) b.Canvas()->SetPixels(x, y, TColor(RGB(Byte(x * 7), Byte(y * 19), Byte(x * y))));
    zvtest::TTempDir dir;
    struct Case { TPixelFormat pf; TMappingMethod m; int bits; };
    for (const Case& c : {Case{pf1bit, mmHistogram, 1}, Case{pf4bit, mmHistogram, 4}, Case{pf8bit, mmHistogram, 8},
                          Case{pf8bit, mmQuantize, 8}, Case{pf24bit, mmGrayscale, 24}}) {
        SCOPED_TRACE(c.bits);
        std::unique_ptr<TMemoryStream> s(BitmapToMemoryStream(&b, c.pf, c.m));
        ASSERT_EQ(le::Load16(&s->Bytes()[28]), c.bits);
        const std::string file = dir.File("ours.bmp");
        s->SaveToFile(file);
        // The expected pixels come from the written file and not from the source picture. The
        // comparison therefore tests the file's layout, not how close the reduced colours are.
        const std::string expected = ExpectedRgb(s->Bytes());
        zvtest::TRun pil = zvtest::RunCommand(
            "/usr/bin/python3 -c 'import sys; from PIL import Image; "
            "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' " + zvtest::ShellQuoted(file));
        EXPECT_EQ(pil.Output, expected) << "PIL";
        zvtest::TRun im = zvtest::RunCommand("convert " + zvtest::ShellQuoted(file) + " -depth 8 rgb:-");
        EXPECT_EQ(im.Output, expected) << "ImageMagick";
        // And our own reader.
        TBitmap back;
        // Loading begins at the stream's current position, so it is set to the start whatever the
        // saving left.
        s->SetPosition(0);
        back.LoadFromStream(s.get());
        for (TPoint p : {TPoint{0, 0}, TPoint{36, 12}, TPoint{17, 5}}) {
            // Three bytes per pixel, top row first: the point (17, 5) is at (5 * 37 + 17) * 3 =
            // 606.
            size_t at = size_t(p.Y * 37 + p.X) * 3;
            EXPECT_EQ(back.Canvas()->Pixels(p.X, p.Y),
                      TColor(RGB(Byte(expected[at]), Byte(expected[at + 1]), Byte(expected[at + 2]))));
        }
    }
}

TEST_F(BitmapFileTest, FormatsByColourCountGrayscaleAndFiles) {
    TBitmap b(5, 4, pf24bit);
    // The steps of 60 and 80 stay below 256, so the 20 pixels have 20 distinct colours.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) b.Canvas()->SetPixels(x, y, TColor(RGB(Byte(60 * x), Byte(80 * y), 200)));
    struct Case { int colours, bits; };
    // The depth follows the number asked for and not the colours present: 16 gives 4 bits although
    // the picture has 20. The pairs 16 and 17, and 256 and 257, stand on both sides of a limit.
    for (const Case& c : {Case{2, 1}, Case{16, 4}, Case{17, 8}, Case{256, 8}, Case{257, 24}}) {
        std::unique_ptr<TMemoryStream> s(BitmapToMemory(&b, c.colours));
        EXPECT_EQ(le::Load16(&s->Bytes()[28]), c.bits) << c.colours;
    }
    // Saved as the format asked; a monochrome bitmap always with two colours.
    zvtest::TTempDir dir;
    SaveBitmapToFile(dir.File("b.bmp"), &b, 16);
    EXPECT_EQ(le::Load16(&zvtest::ReadFileBytes<std::vector<Byte>>(dir.File("b.bmp"))[28]), 4);
    TBitmap mono(3, 3, pf1bit);
    SaveBitmapToFile(dir.File("m.bmp"), &mono, 256);
    EXPECT_EQ(le::Load16(&zvtest::ReadFileBytes<std::vector<Byte>>(dir.File("m.bmp"))[28]), 1);

    GrayscaleBitmap(&b);
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    // Pixel (2, 2) is 120, 160, 200, which gives 39040 >> 8 = 152.
    const int v = (77 * 120 + 150 * 160 + 29 * 200) >> 8;
    EXPECT_EQ(b.Canvas()->Pixels(2, 2), TColor(RGB(Byte(v), Byte(v), Byte(v))));
    // Already 8 bits: left as it is.
    b.Canvas()->SetPixels(0, 0, clRed);
    // A second conversion would turn the red pixel into grey 76, so red still being there shows
    // that the call changed nothing.
    GrayscaleBitmap(&b);
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(ScreenColorCount(), 0);
    // The bitmap was made with 24 bits and is 8 bits by now, because the grayscale call changed it
    // in place.
    EXPECT_EQ(GetPaletteBitmapFormat(&b), pf8bit);
    EXPECT_EQ(GetPaletteBitmapFormat(&mono), pf1bit);
}

TEST(QaGradient, SettersAssignAndChangeEvents) {
    TQaGradient a, b;
    EXPECT_EQ(a.StartColor(), clSilver);
    EXPECT_EQ(a.EndColor(), clGray);
    EXPECT_EQ(a.Direction(), fdTopToBottom);
    EXPECT_EQ(a.StepCount(), 64);
    EXPECT_FALSE(a.Visible());
    int changes = 0;
    TObject* sender = nullptr;
    a.OnChange = [&](TObject* s) { ++changes, sender = s; };
    // 64 is already the value, and setting an equal value must not raise the event.
    a.SetStepCount(64);
    EXPECT_EQ(changes, 0);
    a.SetStepCount(8);
    a.SetVisible(true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(sender, &a);
    b.SetStartColor(clRed);
    b.SetDirection(fdLeftToRight);
    a.Assign(&b);
    // Four properties differ at this point, yet Assign raises the event once for all of them.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(a.StartColor(), clRed);
    EXPECT_EQ(a.Direction(), fdLeftToRight);
    // Step count and visibility return to the defaults because b still holds them, so Assign
    // copies untouched properties too.
    EXPECT_EQ(a.StepCount(), 64);
    EXPECT_FALSE(a.Visible());
}

}  // namespace
