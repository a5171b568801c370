/*
 * Checks the routines below the drawing calls: integer scaling and rounding, regions, and bitmaps
 * reached through their raw memory. The region tests build a region from points or from a data
 * block, probe it with single points and delete the handle themselves. The bitmap tests write on
 * one side, through the canvas or the memory, and read on the other, so that byte order, row order
 * and alpha are pinned down. They call EnsureGuiApplication before they create a bitmap. Input
 * that can't be used must come back as null, zero, false or -1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiInit.h"

namespace {

// 5 * 3 / 2 is 7.5 and gives 8, and -7.5 gives -8. The product needs more than 32 bits, as INT_MAX
// * INT_MAX / INT_MAX must come out whole. -1 stands for a zero divisor or a result that doesn't
// fit, such as INT_MIN * -1, so it can't be told from a true -1.
TEST(Surface, MulDivRoundsHalfAwayFromZero) {
    const struct {
        int a, b, c, want;
    } cases[] = {
        {5, 3, 2, 8},       {-5, 3, 2, -8},      {5, -3, -2, 8},   {1, 1, 3, 0},
        {2, 1, 3, 1},       {7, 0xFFFF, 7, 0xFFFF}, {1, 1, 0, -1}, {INT_MAX, 2, 1, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, 1, 1, INT_MIN}, {INT_MIN, -1, 1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
}

// A half goes to the even neighbour: 126.5 to 126, but 127.5 to 128. This differs from MulDiv, so
// the two can't replace each other. The last case needs a 64-bit result.
TEST(Surface, RoundHalvesToEven) {
    const struct {
        double x;
        Int64 want;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {127.5, 128},
                 {126.5, 126}, {2.4999, 2}, {-2.6, -3}, {434.78, 435}, {1e12 + 0.5, 1000000000000}};
    for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.want) << c.x;
}

TEST(Surface, PolygonRegionsByFillMode) {
    // A pentagram: its centre is inside by winding and outside by alternation.
    const TPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    ASSERT_TRUE(winding && alternate);
    // The outline goes twice round the centre: not zero, so inside by winding, but even, so
    // outside by alternation. The arm at (50, 10) is circled once and is inside either way.
    EXPECT_TRUE(PtInRegion(winding, 50, 50));
    EXPECT_FALSE(PtInRegion(alternate, 50, 50));
    EXPECT_TRUE(PtInRegion(alternate, 50, 10));
    EXPECT_FALSE(PtInRegion(winding, 2, 80));
    DeleteObject(winding);
    DeleteObject(alternate);
    // Two points enclose no area, and the result is null, not an empty region.
    EXPECT_EQ(CreatePolygonRgn(star, 2, WINDING), nullptr);
    const TPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    HRGN sq = CreatePolygonRgn(square, 4, WINDING);
    TRect box;
    GetRgnBox(sq, &box);
    EXPECT_EQ(box, (TRect{0, 0, 4, 4}));  // right and bottom edges excluded
    DeleteObject(sq);
}

TEST(Surface, RegionsFromRectangleData) {
    // The layout the call reads: a 32-byte header, then the rectangles at 16 bytes each, 80 bytes
    // in all.
    struct Data {
        RGNDATAHEADER h;
        TRect r[3];
    } d;
    d.h.nCount = 3;
    d.r[0] = {0, 0, 4, 1};
    d.r[1] = {2, 1, 3, 2};
    d.r[2] = {5, 5, 5, 9};  // empty: adds nothing
    HRGN rgn = ExtCreateRegion(nullptr, sizeof d, &d);
    ASSERT_NE(rgn, nullptr);
    // Row 0 holds columns 0 to 3, row 1 only column 2, and row 2 nothing.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PtInRegion(rgn, x, y), (y == 0 && x < 4) || (y == 1 && x == 2)) << x << "," << y;
    DeleteObject(rgn);

    Data bad = d;
    // Four rectangles would need 32 + 64 = 96 bytes, but only 80 are passed.
    bad.h.nCount = 4;  // longer than the data
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof bad, &bad), nullptr);
    bad = d;
    bad.h.iType = 2;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof bad, &bad), nullptr);
    bad = d;
    // 0x40000000 * 16 is 2^34, which is 0 in 32 bits; a size check done in 32 bits would let it
    // through.
    bad.h.nCount = 0x40000000;  // the count times 16 passes 32 bits
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof bad, &bad), nullptr);
    // Sixteen bytes don't even hold the header.
    EXPECT_EQ(ExtCreateRegion(nullptr, 16, &d), nullptr);
    // A count of zero is valid, though: it gives a real region without points, which has to be
    // deleted like the others.
    d.h.nCount = 0;
    rgn = ExtCreateRegion(nullptr, 32, &d);
    ASSERT_NE(rgn, nullptr);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    DeleteObject(rgn);
}

TEST(Surface, CanvasPaintsOnTheBlockItself) {
    EnsureGuiApplication();
    TDibSection s(5, 3);
    ASSERT_NE(s.Bits(), nullptr);
    // Pixels lie row by row from the top, so (x, y) is at y * 5 + x: index 5 starts row 1, and
    // index 14 is (4, 2).
    for (int i = 0; i < 15; ++i) s.Bits()[i] = 0x00ABCDEF;  // alpha 0
    TCanvas* c = s.Canvas();
    c->Pen()->SetColor(clBlue);
    c->MoveTo(0, 1);
    c->LineTo(5, 1);
    EXPECT_EQ(s.Bits()[5] & 0xFFFFFF, 0x0000FFu);  // B, G, R, A in memory: blue is the low byte
    EXPECT_EQ(s.Bits()[0], 0x00ABCDEFu);             // untouched, alpha kept
    // Written after the canvas has been used: it must see the change at once. Memory holds
    // 0xRRGGBB and a COLORREF 0xBBGGRR, so 0x123456 reads as 0x563412.
    s.Bits()[14] = 0x00123456;
    EXPECT_EQ(GetPixel(c, 4, 2), COLORREF(0x563412));
    // Copies from it ignore alpha: the alpha-0 pixel reaches a platform bitmap.
    TBitmap b(5, 3);
    BitBlt(b.Canvas(), 0, 0, 5, 3, c, 0, 0, SRCCOPY);
    EXPECT_EQ(b.Canvas()->Pixels(4, 2), TColor(0x563412));
    EXPECT_EQ(TDibSection(0, 3).Bits(), nullptr);
    // 65536 * 65536 pixels is 2^32, which wraps to 0 in 32 bits. Such a size must give no memory
    // rather than a block that is too small.
    EXPECT_EQ(TDibSection(65536, 65536).Bits(), nullptr);
}


TEST(Surface, DeviceIndependentBitsOutAndBackStretched) {
    EnsureGuiApplication();
    // Four colours in a 2 x 2 bitmap: the bits come out bottom-up, four bytes a pixel.
    TBitmap b(2, 2, pf24bit);
    const TColor px[2][2] = {{clRed, clLime}, {clBlue, clYellow}};  // [y][x]
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) b.Canvas()->SetPixels(x, y, px[y][x]);
    DWORD infoSize = 0, imageSize = 0;
    GetDIBSizes(&b, infoSize, imageSize);
    ASSERT_EQ(infoSize, 40u);
    // 2 * 2 pixels at four bytes each. The buffer gets this size, and the fixed indexes below rely
    // on it.
    ASSERT_EQ(imageSize, 16u);
    BITMAPINFO info;
    std::vector<std::uint8_t> bits(imageSize);
    ASSERT_TRUE(GetDIB(&b, nullptr, &info, bits.data()));
    EXPECT_EQ(info.bmiHeader.biWidth, 2);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    // The bottom row comes first, so the pixels in memory are blue, yellow, red, lime, each with
    // its bytes as B, G, R.
    EXPECT_EQ(bits[0 * 4 + 2], 0);  // the first pixel in memory is the bottom-left: blue
    EXPECT_EQ(bits[0 * 4 + 0], 255);
    EXPECT_EQ(bits[3 * 4 + 2], 0);  // the last is the top-right: lime
    EXPECT_EQ(bits[3 * 4 + 1], 255);
    EXPECT_EQ(bits[3 * 4 + 0], 0);
    EXPECT_EQ(bits[1 * 4 + 2], 255);  // bottom-right: yellow
    EXPECT_EQ(bits[1 * 4 + 1], 255);

    TBitmap out(30, 30, pf24bit);
    auto at = [&](int x, int y) { return ColorToRGB(out.Canvas()->Pixels(x, y)); };
    out.Canvas()->Brush()->SetColor(clWhite);
    out.Canvas()->FillRect(Rect(0, 0, 30, 30));
    // Each source pixel becomes a 10 x 10 block, the first on 5 to 14. The result counts the
    // source rows, 2, not the 20 drawn.
    EXPECT_EQ(StretchDIBits(out.Canvas(), 5, 5, 20, 20, 0, 0, 2, 2, bits.data(), &info,
                            DIB_RGB_COLORS, SRCCOPY), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Two opposite corners of each block are checked, so blended or shifted edges would
            // show.
            EXPECT_EQ(at(5 + 10 * x, 5 + 10 * y), ColorToRGB(px[y][x])) << x << y;
            EXPECT_EQ(at(14 + 10 * x, 14 + 10 * y), ColorToRGB(px[y][x])) << x << y;
        }
    EXPECT_EQ(at(4, 4), ColorToRGB(clWhite));
    EXPECT_EQ(at(25, 25), ColorToRGB(clWhite));
    // Bottom-up bits count the source's rows from the bottom: row 0 is the bottom row.
    StretchDIBits(out.Canvas(), 0, 0, 2, 1, 0, 0, 2, 1, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(at(0, 0), ColorToRGB(clBlue));

    // 24-bit rows padded to four bytes, top-down.
    const std::uint8_t three[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};  // red, lime, blue
    BITMAPINFO t;
    t.bmiHeader.biWidth = 3;
    // A negative height means that the first row in memory is the top one. The row's 9 bytes of
    // colour are padded to 12.
    t.bmiHeader.biHeight = -1;
    t.bmiHeader.biBitCount = 24;
    EXPECT_EQ(StretchDIBits(out.Canvas(), 0, 29, 3, 1, 0, 0, 3, 1, three, &t, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(at(0, 29), ColorToRGB(clRed));
    EXPECT_EQ(at(1, 29), ColorToRGB(clLime));
    EXPECT_EQ(at(2, 29), ColorToRGB(clBlue));

    // What the routine cannot read draws nothing.
    struct Bad { const char* why; void (*spoil)(BITMAPINFO&); unsigned usage; };
    const Bad bad[] = {
        {"palette colours", [](BITMAPINFO&) {}, DIB_PAL_COLORS},
        {"compressed", [](BITMAPINFO& i) { i.bmiHeader.biCompression = 1; }, DIB_RGB_COLORS},
        {"8 bits", [](BITMAPINFO& i) { i.bmiHeader.biBitCount = 8; }, DIB_RGB_COLORS},
        {"no width", [](BITMAPINFO& i) { i.bmiHeader.biWidth = 0; }, DIB_RGB_COLORS},
        {"no height", [](BITMAPINFO& i) { i.bmiHeader.biHeight = 0; }, DIB_RGB_COLORS},
        {"short header", [](BITMAPINFO& i) { i.bmiHeader.biSize = 12; }, DIB_RGB_COLORS},
    };
    for (const Bad& k : bad) {
        // Each case spoils a fresh copy of the good header, so only one thing is wrong at a time.
        BITMAPINFO i = info;
        k.spoil(i);
        EXPECT_EQ(StretchDIBits(out.Canvas(), 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &i, k.usage, SRCCOPY), 0)
            << k.why;
    }
    EXPECT_EQ(StretchDIBits(out.Canvas(), 0, 0, 2, 2, 0, 0, 2, 2, nullptr, &info, DIB_RGB_COLORS, SRCCOPY), 0);
    // A bitmap without a size has no image bytes, and GetDIB reports failure for it.
    TBitmap empty;
    GetDIBSizes(&empty, infoSize, imageSize);
    EXPECT_EQ(imageSize, 0u);
    EXPECT_FALSE(GetDIB(&empty, nullptr, &info, bits.data()));
}

}  // namespace
