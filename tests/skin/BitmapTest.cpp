/*
 * Checks a 32-bit bitmap class from its raw pixels up: sizing, pixel access, its stream record,
 * fills and recolouring, then copying, stretching, tiling and blending onto other bitmaps and
 * canvases. Most copy tests fill a source with pixels that encode their own coordinates, draw it,
 * and work out from each destination pixel which source pixel must have landed there. Later tests
 * cover the rectangles that link to part of a bitmap, the list that finds bitmaps by name, and the
 * clipboard. Tests that swap a global, such as the keyed-copy function or the clipboard service,
 * put it back for those that follow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "skin/ZoBitmap.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

namespace {

class ZoBitmapTest : public ::testing::Test {
protected:
    // Runs before each test, because several of them use canvases, platform bitmaps or the
    // clipboard.
    void SetUp() override { InitForms(); }
    // A w x h bitmap whose pixel (x, y) is Cell(x, y): every source pixel recognisable.
    static void Fill(TZoBitmap& b, int w, int h) {
        b.SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.SetPixel(x, y, Cell(x, y));
    }
    // Opaque, with x in the green byte and y in the blue one: Cell(2, 3) is 0xFF000203. The values
    // stay distinct only while both coordinates are below 256.
    static TKColor Cell(int x, int y) { return 0xFF000000u | Cardinal(x) << 8 | Cardinal(y); }
};

TEST_F(ZoBitmapTest, SetSizeTakesAbsoluteValuesAndIgnoresZeros) {
    TZoBitmap b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.SetSize(-10, 5);
    EXPECT_EQ(b.Width(), 10);
    EXPECT_EQ(b.Height(), 5);
    EXPECT_EQ(changes, 1);
    // None of these may report a change: a zero in either place is ignored, and (10, 5) and (-10,
    // -5) both come to the size the bitmap already has.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {10, 5}, {-10, -5}}) b.SetSize(w, h);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(b.Empty());

    // -2^31 has no absolute value in 32 bits: refused as an allocation failure, not overflowed.
    int freed = 0;
    b.OnFreeHandle = [&](TObject*) { ++freed; };
    // The failure leaves an empty bitmap, not the old 10 x 5 one: the old pixels are released
    // once, and the loss of them counts as the second change.
    EXPECT_THROW(b.SetSize(INT_MIN, 1), Exception);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(changes, 2);
    // 70000 x 70000 is 4.9 billion pixels, more than 32 bits can count, so a wrapped product must
    // not pass for a small size.
    EXPECT_THROW(b.SetSize(70000, 70000), Exception);
}

TEST_F(ZoBitmapTest, PixelAccessOutsideIsNone) {
    TZoBitmap b;
    // A bitmap that was never sized answers like a position outside, without touching memory.
    EXPECT_EQ(b.GetPixel(0, 0), ckNone);
    Fill(b, 4, 3);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
        EXPECT_EQ(b.GetPixel(x, y), ckNone);
        // The write must be dropped. In row order (4, 0) would be the same memory as (0, 1), which
        // the loop below would find changed.
        b.SetPixel(x, y, 0);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixel(x, y), Cell(x, y));
    // Rows are stored top down without padding, so pixel (1, 2) of a bitmap 4 wide is element 2 *
    // 4 + 1 = 9.
    EXPECT_EQ(b.GetPixelPtr(1, 2), b.Bits() + 2 * 4 + 1);
}

TEST_F(ZoBitmapTest, RecordRoundTripsByteForByte) {
    TZoBitmap b;
    b.SetSize(3, 2);
    // The alphas run from 0 to 0xFF with colours that are not scaled to them, so any
    // premultiplying or normalising on the way would show.
    const TKColor px[6] = {0x00000000, 0x7F7F007F, 0x80FFFFFF, 0xFF123456, 0x01020304, 0xFFFFFFFF};
    std::memcpy(b.Bits(), px, sizeof px);
    b.Name = "Face";
    TMemoryStream m;
    b.SaveToStream(&m);
    // 4 bytes of name length, 4 of name, 4 each for width and height, and 6 pixels of 4 bytes: 40.
    ASSERT_EQ(m.Size(), 40);
    const Byte* raw = m.Bytes().data();
    EXPECT_EQ(le::Load32(raw), 4u);
    EXPECT_EQ(std::memcmp(raw + 4, "Face", 4), 0);
    EXPECT_EQ(le::Load32(raw + 8), 3u);
    EXPECT_EQ(le::Load32(raw + 12), 2u);
    EXPECT_EQ(le::Load32(raw + 16 + 4), 0x7F7F007Fu);  // B, G, R, A of the second pixel

    TZoBitmap empty;
    empty.Name = "None";
    empty.SaveToStream(&m);  // records follow one another
    m.SetPosition(0);
    TZoBitmap back, next;
    back.LoadFromStream(&m);
    next.LoadFromStream(&m);
    EXPECT_EQ(back.Name, "Face");
    ASSERT_EQ(back.Width(), 3);
    EXPECT_EQ(std::memcmp(back.Bits(), px, sizeof px), 0);
    EXPECT_EQ(next.Name, "None");
    EXPECT_TRUE(next.Empty());
    // Each load must stop exactly where its record ends, or the second one would start in the
    // wrong place.
    EXPECT_EQ(m.Position(), m.Size());
}

TEST_F(ZoBitmapTest, RecordCountsBeyondTheStreamRaise) {
    // Builds a record whose counts need not match what follows: pixelBytes filler bytes are
    // appended whatever w and h say.
    auto record = [](Cardinal nameLen, std::string name, Cardinal w, Cardinal h, int pixelBytes) {
        std::vector<Byte> r(4);
        le::Store32(r.data(), nameLen);
        r.insert(r.end(), name.begin(), name.end());
        Byte wh[8];
        le::Store32(wh, w);
        le::Store32(wh + 4, h);
        r.insert(r.end(), wh, wh + 8);
        r.resize(r.size() + std::size_t(pixelBytes), 0xAB);
        return r;
    };
    // The size checks need wide arithmetic. 0x10000 x 0x10000 x 4 is 2^34, which is 0 in 32 bits
    // and would seem to need no data; 0x7FFFFFFF squared times 4 is too large even for a signed
    // 64-bit number. 0xD4000002 read as signed is -738197502, so the bitmap would need that many
    // rows of 2 pixels, against 12 bytes present.
    const std::vector<Byte> bad[] = {
        record(0xFFFFFFFF, "", 1, 1, 4),      // negative name length
        record(1000, "ab", 1, 1, 4),          // name beyond the stream
        record(0, "", 2, 2, 15),              // pixels one byte short
        record(0, "", 0x10000, 0x10000, 16),  // W x H x 4 beyond 32 bits
        record(0, "", 0x7FFFFFFF, 0x7FFFFFFF, 0),
        record(1, "s", 2, 0xD4000002, 12),    // a negative height still sizes the bitmap
    };
    for (const auto& r : bad) {
        SCOPED_TRACE(r.size());
        TMemoryStream m;
        m.Write(r.data(), Int64(r.size()));
        m.SetPosition(0);
        TZoBitmap b;
        EXPECT_THROW(b.LoadFromStream(&m), EReadError);
        EXPECT_TRUE(b.Empty());
    }
    // A negative width sizes the bitmap (when the stream could hold its pixels) but reads
    // no pixels: what follows is read as the next record.
    TMemoryStream m;
    // The header takes 4 + 1 + 8 = 13 of the 29 bytes, and the position stays there, 16 bytes
    // before the end.
    auto r = record(1, "n", Cardinal(-2), 2, 16);
    m.Write(r.data(), Int64(r.size()));
    m.SetPosition(0);
    TZoBitmap b;
    b.LoadFromStream(&m);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(m.Position(), m.Size() - 16);
}

TEST_F(ZoBitmapTest, WholeBitmapOperations) {
    TZoBitmap b;
    b.SetSize(3, 1);
    b.SetPixel(0, 0, 0xFFFA05FF);
    b.SetPixel(1, 0, 0xFFF900FF);  // red differs by 6
    b.SetPixel(2, 0, 0x00FF00FF);
    // Each colour channel may differ from the key by up to 5, and alpha is not compared. 0xFA and
    // 0x05 against 0xFF and 0x00 are both 5 off and match, while 0xF9 is 6 off and does not.
    b.PerformTransparent(0xFFFF00FF);
    EXPECT_EQ(b.GetPixel(0, 0), ckTransparent);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFFF900FFu);
    EXPECT_EQ(b.GetPixel(2, 0), ckTransparent);

    b.Clear(0x00FF0000);
    b.SetPixel(1, 0, 0xFFFF0000);
    // A shift of 85 is a third of a 255-step colour circle, which turns pure red into pure green.
    b.ChangeBitmapHue(85);  // alpha 0 is left alone
    EXPECT_EQ(b.GetPixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFF00FF00u);

    // The rectangle is clipped to the bitmap, leaving columns 1 and 2 of the single row.
    b.SetAlpha(0x40, TRect{1, -5, 9, 9});
    EXPECT_EQ(b.GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(b.GetPixel(2, 0) >> 24, 0x40u);
    b.SetAlpha(0x99, TRect{1, 0, 1, 1});  // zero width
    EXPECT_EQ(b.GetPixel(1, 0) >> 24, 0x40u);

    b.Clear(0xFF000000);
    // Clipped to columns 0 and 1. AlphaBlend is still off, so the colour is stored as given, alpha
    // included.
    b.FillRect({-3, -3, 2, 5}, 0x80FFFFFF);
    EXPECT_EQ(b.GetPixel(1, 0), 0x80FFFFFFu);
    EXPECT_EQ(b.GetPixel(2, 0), 0xFF000000u);
    b.Clear(0xFF000000);
    b.AlphaBlend = true;
    b.FillRect({0, 0, 1, 1}, 0x80FFFFFF);
    // Alpha is mixed with the same weights as the colours: 128 * 128 / 255 + 255 * 127 / 255 is
    // about 191, or 0xBF, while white over black gives 0x80.
    EXPECT_EQ(b.GetPixel(0, 0), 0xBF808080u);
}

// Source columns the 16.16 walk picks for a copy of srcW pixels into dstW.
std::vector<int> Walk(int srcW, int dstW) {
    std::vector<int> cols;
    // For 3 into 7 the step is 196608 / 7 = 28086, so the fourth pixel stands at 84258, which is
    // column 1. The step is rounded down, so the last column never reaches srcW.
    Int64 step = (Int64(srcW) << 16) / dstW, acc = 0;
    for (int i = 0; i < dstW; ++i, acc += step) cols.push_back(int(acc >> 16));
    return cols;
}

TEST_F(ZoBitmapTest, StretchingBetweenBitmaps) {
    EXPECT_EQ(Walk(3, 7), (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(Walk(7, 3), (std::vector<int>{0, 2, 4}));
    struct {
        int srcW, dstW;
    } cases[] = {{3, 7}, {7, 3}, {5, 5}};
    for (auto c : cases) {
        TZoBitmap src, dst;
        Fill(src, c.srcW, c.srcW);
        // One pixel larger on each side than the copy, so that a copy spilling over its rectangle
        // changes the border.
        dst.SetSize(c.dstW + 2, c.dstW + 2);
        dst.Clear(0);
        src.Draw(&dst, {1, 1, 1 + c.dstW, 1 + c.dstW}, {0, 0, c.srcW, c.srcW});
        auto cols = Walk(c.srcW, c.dstW);
        for (int y = 0; y < c.dstW; ++y)
            for (int x = 0; x < c.dstW; ++x)
                EXPECT_EQ(dst.GetPixel(1 + x, 1 + y), Cell(cols[x], cols[y])) << c.srcW << " " << x;
        EXPECT_EQ(dst.GetPixel(0, 0), 0u);
        EXPECT_EQ(dst.GetPixel(c.dstW + 1, c.dstW + 1), 0u);

        // Clipped at the destination's top-left, the walk picks what the unclipped one did.
        TZoBitmap clipped;
        clipped.SetSize(c.dstW, c.dstW);
        clipped.Clear(0);
        // Column 0 here is column 2 of the full copy, so the walk has to be advanced by the
        // clipped pixels. For 3 into 7, column 1 must show source column 1; a walk restarted at
        // the edge would give 0.
        src.Draw(&clipped, {-2, -1, c.dstW - 2, c.dstW - 1}, {0, 0, c.srcW, c.srcW});
        for (int y = 0; y + 1 < c.dstW; ++y)
            for (int x = 0; x + 2 < c.dstW; ++x)
                EXPECT_EQ(clipped.GetPixel(x, y), Cell(cols[x + 2], cols[y + 1]));
    }
}

TEST_F(ZoBitmapTest, CopiesNeverReadOutsideTheSource) {
    TZoBitmap src, dst;
    Fill(src, 3, 3);
    dst.SetSize(10, 10);
    dst.Clear(0x11111111);
    // The source rectangle reaches beyond the bitmap on every side: those pixels stay.
    src.Draw(&dst, 0, 0, TRect{-2, -2, 5, 5});
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            // Source (-2, -2) falls on destination (0, 0), so the real 3 x 3 pixels land on
            // columns and rows 2 to 4.
            bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
            EXPECT_EQ(dst.GetPixel(x, y), inside ? Cell(x - 2, y - 2) : 0x11111111u) << x << "," << y;
        }
    // Far outside, huge or inverted rectangles draw nothing.
    const TRect rects[] = {{100, 100, 200, 200}, {2, 2, 1, 5}, {0, 0, 0, 3}, {-5, -5, -10, -10}};
    for (const TRect& r : rects) {
        dst.Clear(0x22222222);
        // The rectangles go through the stretching, the canvas and the tiling copy in turn, as
        // each has to handle an empty or inverted source.
        src.Draw(&dst, {0, 0, 10, 10}, r);
        src.Draw(dst.Canvas(), {0, 0, 10, 10}, r, true);
        src.DrawTile(&dst, {0, 0, 10, 10}, r);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(dst.Bits()[i], 0x22222222u);
    }
    // The destination is 2^32 - 1 wide, which no signed 32-bit width can hold. Nothing is compared
    // after this call or the next; they have to return without reading or writing outside the
    // bitmaps.
    src.Draw(&dst, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 3, 3});
    src.DrawMargin(&dst, {0, 0, 10, 10}, {0, 0, 3, 3}, 50, 50, 50, 50, false);
}

TEST_F(ZoBitmapTest, AlphaBlendOnEqualSizesBlendsPixelForPixel) {
    TZoBitmap src, dst;
    src.SetSize(3, 1);
    src.SetPixel(0, 0, 0x00FFFFFF);
    src.SetPixel(1, 0, 0x80FFFFFF);
    src.SetPixel(2, 0, 0xFF123456);
    src.AlphaBlend = true;
    dst.SetSize(3, 1);
    dst.Clear(0xFF000000);
    src.Draw(&dst, 0, 0);
    // Alpha 0 leaves the destination alone, 0x80 mixes about half and half, and 0xFF replaces it.
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0xBF808080u);
    EXPECT_EQ(dst.GetPixel(2, 0), 0xFF123456u);
    // Without AlphaBlend every byte is stored, alpha included.
    src.AlphaBlend = false;
    src.Draw(&dst, 0, 0);
    EXPECT_EQ(std::memcmp(dst.Bits(), src.Bits(), 12), 0);
}

TEST_F(ZoBitmapTest, MergeDrawKeepsThisBitmapOnTopAndNeverWraps) {
    TZoBitmap top, under;
    top.SetSize(4, 2);
    top.Clear(0x00000000);
    top.SetPixel(0, 0, 0xFF0000FF);
    top.SetPixel(1, 0, 0x80FFFFFF);
    Fill(under, 3, 2);
    // Placed at column 2, the source has only its first two columns inside the 4-wide bitmap. Its
    // third would be column 4, which in memory is the start of the next row.
    top.MergeDraw(&under, 2, 0, {0, 0, 3, 2});
    EXPECT_EQ(top.GetPixel(0, 0), 0xFF0000FFu);            // beyond: untouched
    EXPECT_EQ(top.GetPixel(2, 0), Cell(0, 0));
    EXPECT_EQ(top.GetPixel(3, 1), Cell(1, 1));
    EXPECT_EQ(top.GetPixel(0, 1), 0u);                      // column 2 of the source does not wrap
    top.MergeDraw(&under, 0, 0, {0, 0, 3, 2});
    // The first merge reached only columns 2 and 3, so this pixel was still half-transparent
    // white. The merge blends it over the pixel of the other bitmap, not the other way round.
    EXPECT_EQ(top.GetPixel(1, 0), BlendPixel(0x80FFFFFF, Cell(1, 0)));
}

TEST_F(ZoBitmapTest, TilesAndNineSlices) {
    TZoBitmap src, dst;
    Fill(src, 4, 4);
    dst.SetSize(7, 5);
    dst.Clear(0);
    // Seven columns hold two whole tiles and one column of a third, five rows two tiles and one
    // row. Pixel (6, 4) is thus the tile's first, Cell(1, 1).
    src.DrawTile(&dst, {0, 0, 7, 5}, {1, 1, 4, 3});  // 3 x 2 tiles, partial at the edges
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(dst.GetPixel(x, y), Cell(1 + x % 3, 1 + y % 2));

    // No margins: one stretched copy.
    TZoBitmap a, b;
    a.SetSize(9, 9);
    b.SetSize(9, 9);
    a.Clear(0);
    b.Clear(0);
    src.DrawMargin(&a, {0, 0, 9, 9}, {0, 0, 4, 4}, 0, 0, 0, 0, true);
    src.Draw(&b, {0, 0, 9, 9}, {0, 0, 4, 4});
    EXPECT_EQ(std::memcmp(a.Bits(), b.Bits(), 9 * 9 * 4), 0);

    // One margin each side, stretched: corners unscaled, edges and centre stretched.
    a.Clear(0);
    src.DrawMargin(&a, {0, 0, 9, 9}, {0, 0, 4, 4}, 1, 1, 1, 1, true);
    EXPECT_EQ(a.GetPixel(0, 0), Cell(0, 0));
    EXPECT_EQ(a.GetPixel(8, 0), Cell(3, 0));
    EXPECT_EQ(a.GetPixel(0, 8), Cell(0, 3));
    EXPECT_EQ(a.GetPixel(8, 8), Cell(3, 3));
    // Between the margins, 2 source pixels are stretched over 7. Destination column 4 is step 3 of
    // that walk, which still picks the first, so source column 1 is expected.
    EXPECT_EQ(a.GetPixel(4, 0), Cell(1 + Walk(2, 7)[3], 0));
    EXPECT_EQ(a.GetPixel(4, 4), Cell(1 + Walk(2, 7)[3], 1 + Walk(2, 7)[3]));

    // A one-sided margin, tiled: the left column stays, the rest repeats.
    a.Clear(0);
    src.DrawMargin(&a, {0, 0, 9, 4}, {0, 0, 4, 4}, 1, 0, 0, 0, false);
    // Without the left margin the piece is source columns 1 to 3, repeated over 8 columns: x = 8
    // gives 1 + 7 % 3 = 2.
    for (int x = 0; x < 9; ++x) EXPECT_EQ(a.GetPixel(x, 2), Cell(x == 0 ? 0 : 1 + (x - 1) % 3, 2));

    // Margins larger than the piece draw only what lies inside both bitmaps.
    a.Clear(0x33333333);
    src.DrawMargin(&a, {0, 0, 9, 9}, {0, 0, 4, 4}, 6, 6, 6, 6, true);
    // Corners are copied unscaled, so the 4 x 4 pixels the source really has keep their places
    // although the margin asks for 6.
    EXPECT_EQ(a.GetPixel(0, 0), Cell(0, 0));
    EXPECT_EQ(a.GetPixel(3, 3), Cell(3, 3));
}

TEST_F(ZoBitmapTest, CopiesToACanvasIgnoreAlphaAndKeyOnRgb) {
    // Fills in the TransparentBltFunc pointer, which the test then clears for one round to force
    // the library's own copy.
    BindTransparentBlt();
    ASSERT_NE(TransparentBltFunc, nullptr);
    TZoBitmap src;
    src.SetSize(4, 1);
    src.SetPixel(0, 0, 0x007F007F);  // the key
    src.SetPixel(1, 0, 0xFF7F007F);  // the key at another alpha
    src.SetPixel(2, 0, 0x00102030);  // alpha 0 but not the key: drawn
    src.SetPixel(3, 0, 0x80405060);  // drawn as it is, not blended

    // Masks off the top byte, so only the colours are compared. TColor keeps red in the low byte,
    // so the pixel 0x00102030 reads back as 0x302010.
    auto rgbRow = [](TCanvas* c) {
        std::vector<TColor> row;
        for (int x = 0; x < 4; ++x) row.push_back(TColor(GetPixel(c, x, 0)) & 0xFFFFFF);
        return row;
    };
    // The first two places keep the white background: the key is matched on its colours alone,
    // whatever alpha a pixel has.
    const std::vector<TColor> keyed = {0xFFFFFF, 0xFFFFFF, 0x302010, 0x605040};

    // A platform bitmap, with the platform's keyed copy and with the library's own.
    for (bool own : {false, true}) {
        TBitmap plat(4, 1);
        plat.Canvas()->Brush()->SetColor(clWhite);
        plat.Canvas()->FillRect({0, 0, 4, 1});
        TTransparentBltFunc saved = TransparentBltFunc;
        if (own) TransparentBltFunc = nullptr;
        src.Draw(plat.Canvas(), 0, 0, true);
        // Restored straight after the draw, before any expectation, because the pointer is global
        // and the next round and later tests rely on it.
        TransparentBltFunc = saved;
        EXPECT_EQ(rgbRow(plat.Canvas()), keyed) << own;
    }
    // A 32-bit surface: copied by software, same pixels.
    TZoBitmap surf;
    surf.SetSize(4, 1);
    surf.Clear(0xFFFFFFFF);
    src.Draw(surf.Canvas(), 0, 0, true);
    EXPECT_EQ(rgbRow(surf.Canvas()), keyed);
    // A 32-bit surface has room for alpha, and the copy stores the source's 0x80 with the colours
    // instead of blending by it.
    EXPECT_EQ(surf.GetPixel(3, 0), 0x80405060u);
    // Without transparency the key is drawn too.
    TBitmap plain(4, 1);
    src.Draw(plain.Canvas(), 0, 0, false);
    EXPECT_EQ(rgbRow(plain.Canvas()), (std::vector<TColor>{0x7F007F, 0x7F007F, 0x302010, 0x605040}));
}

TEST_F(ZoBitmapTest, CanvasAndPixelsShareOneMemory) {
    TZoBitmap b;
    b.SetSize(10, 10);
    b.Clear(ckTransparent);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(clRed);
    c->FillRect({2, 2, 4, 4});
    // clRed is 0x0000FF as a TColor but 0xFF0000 in a pixel. The alpha that canvas drawing leaves
    // behind is masked out of the comparison.
    EXPECT_EQ(b.GetPixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(b.GetPixel(0, 0), ckTransparent);  // untouched pixels keep their alpha
    b.SetPixel(5, 5, 0x0000FF00);
    // The write made through SetPixel is visible to the canvas at once, with no step to copy
    // pixels between the two.
    EXPECT_EQ(GetPixel(c, 5, 5), COLORREF(0x00FF00));
    DIBSECTIONINFO info;
    ASSERT_TRUE(GetDibSection(c, &info));
    // The canvas reports the bitmap's own pixel address. A platform bitmap's canvas has no such
    // section to give, so the same query fails for it below.
    EXPECT_EQ(info.Bits, b.Bits());
    EXPECT_EQ(info.Width, 10);
    EXPECT_EQ(info.Height, 10);
    TBitmap plat(2, 2);
    EXPECT_FALSE(GetDibSection(plat.Canvas(), &info));
}

TEST_F(ZoBitmapTest, AssignCopiesAnotherBitmap) {
    TZoBitmap a, b;
    Fill(a, 3, 2);
    a.SetPixel(0, 0, 0x12345678);
    a.Name = "Skin";
    a.AlphaBlend = true;
    b.Assign(&a);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(std::memcmp(a.Bits(), b.Bits(), 24), 0);
    EXPECT_EQ(b.Name, "Skin");
    EXPECT_TRUE(b.AlphaBlend);

    // Through a platform bitmap and back: opaque, same colours.
    TBitmap plat;
    plat.Assign(&a);
    TZoBitmap c;
    c.Assign(&plat);
    ASSERT_EQ(c.Width(), 3);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(c.GetPixel(x, 1), Cell(x, 1));
    // The platform bitmap does not carry the alpha, so 0x12345678 comes back with its colours
    // intact and alpha 0xFF.
    EXPECT_EQ(c.GetPixel(0, 0), 0xFF345678u);
    TStringList notAGraphic;
    EXPECT_THROW(c.Assign(&notAGraphic), EConvertError);
}

// The margins are the widths of the left, top, right and bottom strips, and the three flags are
// what the analysis must report.
struct MaskCase {
    TPoint pixel;  // the one see-through pixel, in bitmap coordinates
    TRect margins;
    bool angles, border, masked;
};

TEST_F(ZoBitmapTest, LinkMaskAnalysis) {
    // The link covers columns 100 to 129 and rows 40 to 69. With margins of 4, column 128 lies in
    // the right strip (126 to 129) and, at row 55, between the corners, so only the border flag is
    // set. The pixel (129, 69) is the last one inside and belongs to a corner, while (115, 55) is
    // in the centre.
    const MaskCase cases[] = {
        {{100, 40}, {4, 4, 4, 4}, true, false, false},
        {{115, 55}, {4, 4, 4, 4}, false, false, true},
        {{128, 55}, {4, 4, 4, 4}, false, true, false},
        {{129, 69}, {4, 4, 4, 4}, true, false, false},
        {{115, 41}, {4, 4, 4, 4}, false, true, false},
        {{115, 66}, {0, 0, 0, 5}, false, true, false},  // one margin takes the region walk
        {{115, 55}, {0, 0, 0, 0}, false, false, true},
        {{99, 40}, {4, 4, 4, 4}, false, false, false},  // outside the link
    };
    TZoBitmap b;
    b.SetSize(140, 80);
    b.Clear(0xFF808080);
    TZoBitmapLink link;
    link.Image = &b;
    link.Rect = {100, 40, 130, 70};
    link.CheckingMasked({4, 4, 4, 4});
    EXPECT_FALSE(link.Masked || link.MaskedBorder || link.MaskedAngles);
    for (const MaskCase& c : cases) {
        // Anything short of full opacity counts as see-through, even alpha 0xFE, one step below.
        for (TKColor see : {ckTransparent, TKColor(0xFE808080)}) {
            b.Clear(0xFF808080);
            b.SetPixel(c.pixel.X, c.pixel.Y, see);
            // The same link serves every case, so each analysis has to clear the flags of the one
            // before; the last case expects none after one that set Masked.
            link.CheckingMasked(c.margins);
            EXPECT_EQ(link.MaskedAngles, c.angles) << c.pixel.X << "," << c.pixel.Y;
            EXPECT_EQ(link.MaskedBorder, c.border) << c.pixel.X << "," << c.pixel.Y;
            EXPECT_EQ(link.Masked, c.masked) << c.pixel.X << "," << c.pixel.Y;
        }
    }
}

TEST_F(ZoBitmapTest, LinksAreAssignedOnlyWithPositiveSize) {
    TZoBitmap b;
    Fill(b, 4, 4);
    TZoBitmap dst;
    dst.SetSize(4, 4);
    // Right must be greater than left and bottom greater than top; an inverted rectangle is not
    // turned round.
    const struct {
        TRect r;
        bool assigned;
    } cases[] = {{{0, 0, 2, 2}, true}, {{0, 0, 0, 2}, false}, {{2, 2, 0, 0}, false},
                 {{0, 2, 2, 2}, false}};
    for (const auto& c : cases) {
        TZoBitmapLink link;
        link.Image = &b;
        link.Rect = c.r;
        EXPECT_EQ(link.Assigned(), c.assigned);
        dst.Clear(0);
        // An unassigned link draws nothing, so the cleared pixel stays 0.
        link.Draw(&dst, 0, 0);
        EXPECT_EQ(dst.GetPixel(0, 0), c.assigned ? Cell(0, 0) : 0u);
    }
    TZoBitmapLink none;
    none.Rect = {0, 0, 2, 2};
    EXPECT_FALSE(none.Assigned());
    // With no image behind it, drawing has to return without following the null pointer.
    none.Draw(&dst, 0, 0);
}

TEST_F(ZoBitmapTest, ListFindsByNameIgnoringCase) {
    TZoBitmapList list;
    auto* first = new TZoBitmap;
    first->Name = "Main";
    auto* second = new TZoBitmap;
    second->Name = "main";
    list.Add(first);
    list.Add(second);
    // When two names differ only in case, this lookup returns the first one added, but
    // GetBitmapLink below takes the last. Changing either search direction changes which bitmap is
    // used.
    EXPECT_EQ(list.GetBitmapByName("MAIN"), first);
    // The caller owns the link it gets, hence the unique_ptr.
    std::unique_ptr<TZoBitmapLink> link(list.GetBitmapLink("MAIN", TRect{1, 2, 3, 4}));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Image, second);
    // The link takes the spelling stored in the bitmap, not the one it was asked for.
    EXPECT_EQ(link->Name, "main");
    std::unique_ptr<TZoBitmapLink> fromText(list.GetBitmapLink("Main", "(1,2,30,40)"));
    EXPECT_EQ(fromText->Rect, (TRect{1, 2, 30, 40}));
    EXPECT_EQ(list.GetBitmap(-1), nullptr);
    EXPECT_EQ(list.GetBitmap(2), nullptr);
    EXPECT_EQ(list.GetBitmapLink("other", TRect{}), nullptr);
    TZoBitmap stranger;
    // A bitmap that was never added to the list gets no link, just like an unknown name.
    EXPECT_EQ(list.GetBitmapLink(&stranger, TRect{}), nullptr);
    TZoBitmapLink copy;
    copy.Assign(link.get());
    EXPECT_EQ(copy.Image, second);
    // A link can be assigned from another link, but not from a bare bitmap.
    EXPECT_THROW(copy.Assign(first), EConvertError);
}

}  // namespace

TEST_F(ZoBitmapTest, GoesToTheClipboardAsAPicture) {
    TZoBitmap a;
    a.SetSize(3, 2);
    // Fully opaque colours, as only colour is compared after the trip through the clipboard.
    const TKColor pixels[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFFFFFFF, 0xFF000000};
    for (int i = 0; i < 6; ++i) a.SetPixel(i % 3, i / 3, pixels[i]);
    TMemoryClipboardService memory;
    for (IClipboardService* service : {static_cast<IClipboardService*>(&memory),
                                       static_cast<IClipboardService*>(nullptr)}) {
        SetClipboardService(service);  // nullptr: the Qt clipboard
        Clipboard()->Assign(&a);
        ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP)) << (service ? "memory" : "Qt");
        // The handle's bytes are a complete picture that TBitmap can load from a stream, whichever
        // service holds them.
        const std::vector<Byte> bytes = Clipboard()->GetAsHandle(CF_BITMAP);
        TMemoryStream m;
        m.WriteBuffer(bytes.data(), Int64(bytes.size()));
        m.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(&m);
        ASSERT_EQ(back.Width(), 3);
        ASSERT_EQ(back.Height(), 2);
        // KColorToColor swaps red and blue, so 0xFF102030 is expected as 0x302010.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(ColorToRGB(back.Canvas()->Pixels(i % 3, i / 3)), KColorToColor(pixels[i]))
                << (service ? "memory " : "Qt ") << i;
    }
    SetClipboardService(nullptr);
    TStringList notAPicture;
    EXPECT_THROW(Clipboard()->Assign(&notAPicture), EConvertError);
}
