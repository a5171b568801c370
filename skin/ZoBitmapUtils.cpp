// Glyphs, vertical text, regions and plasma through TZoBitmap.
#include "skin/ZoBitmapUtils.h"

#include <cstdlib>
#include <memory>
#include <random>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoUtils.h"

// Measures with the bitmap's own font by lending it to the canvas for the call; the scope guard
// gives the canvas its font back even when the inner call throws. A null or empty bitmap has no
// canvas, so the text comes back as it was, unfitted.
WideString FormatStr(TZoBitmap* bitmap, const WideString& text, int width) {
    TCanvas* c = bitmap ? bitmap->Canvas() : nullptr;
    if (!c) return text;
    TFont saved;
    saved.Assign(c->Font());
    c->Font()->Assign(bitmap->Font());
    auto restore = ScopeExit([&] { c->Font()->Assign(&saved); });
    return FormatStr(c, text, width);
}

// The platform draws the control in black on a white scratch bitmap, which then serves as a mask:
// black pixels take the wanted colour and the others take the key colour, so the final transparent
// draw leaves the canvas around the glyph untouched.
void DrawFrameControlGlyph(TCanvas* canvas, const TRect& r, unsigned type, unsigned state,
                           TColor colour) {
    TZoBitmap glyph;
    glyph.SetSize(r.Width(), r.Height());
    if (glyph.Empty()) return;
    glyph.Clear(0xFFFFFFFF);
    TRect area{0, 0, r.Width(), r.Height()};
    DrawFrameControl(glyph.Canvas(), &area, type, state);
    // The canvas leaves drawn pixels opaque: black is compared on the RGB.
    const TKColor ink = KColor(colour, 255);
    for (int i = 0, n = glyph.Width() * glyph.Height(); i < n; ++i)
        glyph.Bits()[i] = (glyph.Bits()[i] & 0xFFFFFF) == 0 ? ink : ckTransparent;
    glyph.Draw(canvas, r.Left, r.Top, true);
}

// The text is laid out horizontally on a bitmap of the turned size, H wide and W high, and its
// covered pixels are then copied one by one through the turn. With W = 20 and H = 100, work pixel
// (0, 0) lands at (19, 0), top right, when clockwise, and at (0, 99), bottom left, otherwise. The
// result is what DrawText returned for the unturned layout.
int DrawVerticalText(TCanvas* canvas, const WideString& text, const TRect& r, unsigned flags,
                     bool clockwise) {
    const int W = r.Width(), H = r.Height();
    if (W <= 0 || H <= 0) return 0;
    TZoBitmap target, work;
    target.SetSize(W, H);
    work.SetSize(H, W);
    target.Clear(ckTransparent);
    // White on black, so that the smoothing says how much of a pixel the text covers; text
    // smoothed onto the key colour would carry that colour's tint into the picture.
    work.Clear(0xFF000000);
    work.Canvas()->Font()->Assign(canvas->Font());
    work.Canvas()->Font()->SetColor(clWhite);
    work.Canvas()->Brush()->SetStyle(bsClear);
    TRect area{0, 0, H, W};
    const int result = DrawText(work.Canvas(), text, area, flags);
    const TKColor ink = KColor(canvas->Font()->Color(), 255);
    for (int j = 0; j < W; ++j)
        for (int i = 0; i < H; ++i) {
            // The green byte serves as the coverage: 0x80 and above becomes full ink, less stays
            // transparent, so the turned text has hard edges and no blended pixels.
            if (((*work.GetPixelPtr(i, j) >> 8) & 0xFF) < 0x80) continue;
            if (clockwise)
                target.SetPixel(W - 1 - j, i, ink);
            else
                target.SetPixel(j, H - 1 - i, ink);
        }
    target.Draw(canvas, r.Left, r.Top, true);
    return result;
}

// Builds the region data by hand: a 32-byte header, then 16 bytes per run holding left, top, right
// and bottom, the last two exclusive. In row 0 of a bitmap 5 wide with key pixels at 0 and 3 and
// no offset, the runs are {1, 0, 3, 1} and {4, 0, 5, 1}.
HRGN CreateRegionFromBitmap(TZoBitmap* bitmap, int x, int y) {
    if (!bitmap || bitmap->Empty()) return nullptr;
    const int w = bitmap->Width(), h = bitmap->Height();
    std::vector<Byte> data(32);
    Cardinal count = 0;
    for (int r = 0; r < h; ++r) {
        const TKColor* row = bitmap->GetPixelPtr(0, r);
        int i = 0;
        while (i < w) {
            while (i < w && IsKeyPixel(row[i])) ++i;
            if (i == w) break;
            const int start = i;
            while (i < w && !IsKeyPixel(row[i])) ++i;
            // An offset is kept rather than a pointer, because resize may move the buffer.
            const std::size_t at = data.size();
            data.resize(at + 16);
            le::Store32(&data[at], Cardinal(x + start));
            le::Store32(&data[at + 4], Cardinal(y + r));
            le::Store32(&data[at + 8], Cardinal(x + i));
            le::Store32(&data[at + 12], Cardinal(y + r + 1));
            ++count;
        }
    }
    // The header goes in last, since the number of rectangles is known only after the scan; its
    // space was reserved when data was created.
    le::Store32(&data[0], 32);
    le::Store32(&data[4], 1);
    le::Store32(&data[8], count);
    le::Store32(&data[12], 0);
    le::Store32(&data[16], 0);
    le::Store32(&data[20], 0);
    le::Store32(&data[24], Cardinal(w));
    le::Store32(&data[28], Cardinal(h));
    return ExtCreateRegion(nullptr, DWORD(data.size()), data.data());
}

namespace {

// One generator, seeded on first use, serves all pictures, so successive calls continue the
// sequence instead of repeating a picture.
std::mt19937& PlasmaRandom() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

// A height field filled by repeated halving. Zero means a cell not yet set, which is why Mid never
// stores less than 1. The side is 151 so that both end points, 0 and 150, have a cell.
struct TPlasma {
    Byte grid[151][151] = {};
    std::uniform_real_distribution<double> unit{0.0, 1.0};

    // Takes the mean of two end points and adds noise that shrinks with their distance d, at most
    // 4 * d either way: ends 100 and 140 with d = 10 give 120 plus or minus 40. A cell already set
    // is kept, because neighbouring quarters share their edges and a second roll would leave a
    // seam.
    void Mid(int x, int y, int ax, int ay, int bx, int by) {
        if (grid[x][y] != 0) return;
        const double d = std::abs(bx - ax) + std::abs(by - ay);
        double v = (unit(PlasmaRandom()) - 0.5) * d * 8 + (grid[ax][ay] + grid[bx][by]) / 2.0;
        v = std::clamp(v, 1.0, 236.0);
        grid[x][y] = Byte(int(v));
    }

    // The four corners must be filled beforehand. Edge midpoints get noise, the centre is the
    // plain mean of the corners, and the recursion ends once both sides are shorter than 2.
    void Divide(int x1, int y1, int x2, int y2) {
        if (x2 - x1 < 2 && y2 - y1 < 2) return;
        const int xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
        Mid(xm, y1, x1, y1, x2, y1);
        Mid(x2, ym, x2, y1, x2, y2);
        Mid(xm, y2, x1, y2, x2, y2);
        Mid(x1, ym, x1, y1, x1, y2);
        if (grid[xm][ym] == 0)
            grid[xm][ym] = Byte((grid[x1][y1] + grid[x2][y1] + grid[x1][y2] + grid[x2][y2]) / 4);
        Divide(x1, y1, xm, ym);
        Divide(xm, y1, x2, ym);
        Divide(xm, ym, x2, y2);
        Divide(x1, ym, xm, y2);
    }
};

}  // namespace

// Each grid value indexes a palette of 237 steps from c1 to c2. For a channel going from 10 to
// 128, step 100 gives 10 + 118 / 236 * 100 = 60.
TZoBitmap* GetPlasma(TKColor c1, TKColor c2) {
    TKColor palette[237];
    for (int i = 0; i <= 236; ++i) {
        TKColor p = 0xFF000000u;  // the plasma is opaque
        for (int shift : {16, 8, 0}) {
            const int a = int((c1 >> shift) & 0xFF), b = int((c2 >> shift) & 0xFF);
            const int v = b > a ? a + int(Round(double(b - a) / 236 * i))
                                : a - int(Round(double(a - b) / 236 * i));
            p |= TKColor(v & 0xFF) << shift;
        }
        palette[i] = p;
    }
    auto plasma = std::make_unique<TPlasma>();
    std::uniform_int_distribution<int> corner(0, 235);
    for (auto [x, y] : {std::pair{0, 0}, {150, 0}, {0, 150}, {150, 150}})
        plasma->grid[x][y] = Byte(corner(PlasmaRandom()));
    plasma->Divide(0, 0, 150, 150);
    auto bitmap = std::make_unique<TZoBitmap>();
    bitmap->SetSize(150, 150);
    // Row and column 150 of the grid only serve as end points for the halving and are not shown.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) *bitmap->GetPixelPtr(x, y) = palette[plasma->grid[x][y]];
    return bitmap.release();
}

std::vector<Byte> FourBitBitmapFile(int Width, int Height, const std::function<int(int X, int Y)>& Index) {
    using le::Store16;
    using le::Store32;
    // Two pixels share a byte and each line is padded to a multiple of four bytes: a width of 9
    // needs 5 bytes and takes 8.
    const int stride = ((Width + 1) / 2 + 3) / 4 * 4;
    const int bitsAt = 14 + 40 + 64;
    std::vector<Byte> b(std::size_t(bitsAt + stride * Height), 0);
    Byte* p = b.data();
    p[0] = 'B';
    p[1] = 'M';
    Store32(p + 2, Cardinal(b.size()));
    Store32(p + 10, bitsAt);
    Store32(p + 14, 40);
    Store32(p + 18, Cardinal(Width));
    Store32(p + 22, Cardinal(Height));
    Store16(p + 26, 1);
    Store16(p + 28, 4);
    Store32(p + 34, Cardinal(stride * Height));
    Store32(p + 46, 16);
    // The sixteen standard colours as RGB; stored blue-green-red-reserved.
    static const Cardinal palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                         0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                         0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) Store32(p + 54 + 4 * i, palette[i]);
    for (int y = 0; y < Height; ++y) {
        Byte* line = p + bitsAt + std::ptrdiff_t(Height - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < Width; ++x) {
            const Byte idx = Byte(Index(x, y) & 15);
            // The even pixel is the high half of the byte. The OR relies on the buffer having been
            // zeroed.
            line[x / 2] |= x % 2 ? idx : Byte(idx << 4);
        }
    }
    return b;
}
