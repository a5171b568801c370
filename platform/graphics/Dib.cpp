// Device-independent bitmaps: a bitmap's pixels as a header and rows of bits, and such bits
// drawn stretched onto a canvas (printing draws pictures this way, opaque and scaled).
#include <cstring>

#include "platform/graphics/GdiInternal.h"

namespace {

// Sizes for a 32-bit copy, four bytes a pixel with no row padding, so 100 x 50 gives 20000 bytes.
// Both outputs are zeroed first, and a failure therefore leaves them at 0.
bool DibSizes(TBitmap* b, DWORD& info, DWORD& image) {
    info = image = 0;
    if (!b || b->Width() <= 0 || b->Height() <= 0) return false;
    const unsigned long long bytes = 4ull * unsigned(b->Width()) * unsigned(b->Height());
    // The product is formed in 64 bits because the result has to fit a DWORD: 32768 x 32768 pixels
    // need 4294967296 bytes, one more than it can hold.
    if (bytes > 0xFFFFFFFFull) return false;
    info = sizeof(BITMAPINFOHEADER);
    image = DWORD(bytes);
    return true;
}

}  // namespace

void GetDIBSizes(TBitmap* Bitmap, DWORD& InfoHeaderSize, DWORD& ImageSize) {
    DibSizes(Bitmap, InfoHeaderSize, ImageSize);
}

// The caller supplies both buffers, sized by GetDIBSizes for the same bitmap. Nothing is written
// to them until every check and the temporary surface have succeeded.
bool GetDIB(TBitmap* Bitmap, HPALETTE, void* BitmapInfo, void* Bits) {
    DWORD infoSize = 0, imageSize = 0;
    if (!DibSizes(Bitmap, infoSize, imageSize) || !BitmapInfo || !Bits) return false;
    const int w = Bitmap->Width(), h = Bitmap->Height();
    // Through a 32-bit surface: whatever the bitmap's own format, the copy is opaque RGB.
    TDibSection dib(w, h);
    if (!dib.Bits()) return false;
    BitBlt(dib.Canvas(), 0, 0, w, h, Bitmap->Canvas(), 0, 0, SRCCOPY);
    BITMAPINFOHEADER head;
    head.biWidth = w;
    head.biHeight = h;
    head.biSizeImage = imageSize;
    std::memcpy(BitmapInfo, &head, sizeof head);
    auto* out = static_cast<std::uint8_t*>(Bits);
    // Rows are written bottom-up, as the positive height in the header says. With h = 3, surface
    // row 0 lands in output row 2 and row 2 in output row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(out + std::size_t(h - 1 - y) * 4u * unsigned(w), dib.Bits() + std::size_t(y) * unsigned(w),
                    4u * unsigned(w));
    return true;
}

// Converts the caller's rows to a top-down 32-bit image and lets BltImage do the scaling and the
// raster operation. Bits must hold stride times height bytes, since no length is passed in.
// Unsupported formats return 0 and draw nothing.
int StretchDIBits(TCanvas* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* Bits, const BITMAPINFO* Info, unsigned Usage, DWORD rop) {
    if (!dc || !Bits || !Info || Usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& hd = Info->bmiHeader;
    if (hd.biSize < sizeof(BITMAPINFOHEADER) || hd.biCompression != BI_RGB || hd.biWidth <= 0 ||
        hd.biHeight == 0 || hd.biHeight == INT32_MIN || (hd.biBitCount != 24 && hd.biBitCount != 32))
        return 0;
    const int width = hd.biWidth;
    const bool bottomUp = hd.biHeight > 0;
    const int height = bottomUp ? hd.biHeight : -hd.biHeight;
    // Each row is padded to a multiple of four bytes. Three pixels at 24 bits are 72 bits, and (72
    // + 31) / 32 * 4 gives 12 bytes.
    const unsigned long long stride = ((unsigned long long)width * hd.biBitCount + 31) / 32 * 4;
    if (stride * unsigned(height) > 0xFFFFFFFFull) return 0;
    QImage img(width, height, QImage::Format_RGB32);
    if (img.isNull()) return 0;
    const auto* src = static_cast<const std::uint8_t*>(Bits);
    const int bpp = hd.biBitCount / 8;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* line = src + stride * unsigned(bottomUp ? height - 1 - row : row);
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(row));
        // The stored byte order is blue, green, red. A fourth byte in 32-bit pixels is stepped
        // over and does not act as alpha.
        for (int col = 0; col < width; ++col, line += bpp) dst[col] = qRgb(line[2], line[1], line[0]);
    }
    // For bottom-up bits sy counts from the lowest row, while the image is top-down. Height 100
    // with sy = 10 and sh = 20 starts at image row 70.
    const int top = bottomUp ? height - sy - sh : sy;
    if (!gdi::BltImage(dc, x, y, w, h, &img, QRect(sx, top, sw, sh), rop)) return 0;
    return sh < 0 ? -sh : sh;
}
