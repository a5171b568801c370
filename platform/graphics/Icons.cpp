// zv: utf-8 literals
// Icon and cursor handles: a picture with its clear pixels and a hot spot.
#include <QPainter>
#include <QPainterPath>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/IconInfo.h"
#include "platform/graphics/PictureLimits.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/Bytes.h"

// Keeps an icon or cursor as one heap object holding an ARGB32 picture and a hot spot, so clear
// pixels live in the alpha channel and not in a second bitmap. Loading, copying and building from
// bitmaps all end in a new handle, which its holder must pass to DestroyIcon once. Cursor files
// are read through the icon decoder, with the hot spot taken from the raw bytes, and ApplyIconMask
// restores transparency from a 24-bit icon's mask. TIcon owns at most one handle, builds it on
// demand and drops it when its picture changes.
struct TIconHandle {
    QImage image;  // ARGB32: the mask is the alpha channel
    int hotX = 0, hotY = 0;
};

// A null handle yields a shared empty image, so the reference is always valid to read; for a real
// handle it lasts only as long as that handle.
const QImage& IconHandleImage(HICON h) {
    static const QImage none;
    return h ? h->image : none;
}

// The conversion to ARGB32 is what lets GetIconInfo read scan lines as QRgb. A null image gives no
// handle; otherwise the caller owns the result.
HICON CreateIconHandle(const QImage& img, int hotX, int hotY) {
    if (img.isNull()) return nullptr;
    return new TIconHandle{img.convertToFormat(QImage::Format_ARGB32), hotX, hotY};
}

HICON CopyIcon(HICON Icon) { return Icon ? new TIconHandle(*Icon) : nullptr; }

HICON CopyImage(HICON Image, unsigned Type, int Cx, int Cy, unsigned Flags) {
    if (!Image || (Type != IMAGE_ICON && Type != IMAGE_CURSOR)) return nullptr;
    const int w = Image->image.width(), h = Image->image.height();
    // A size of zero or less keeps the original's size on that axis.
    if (Cx <= 0) Cx = w;
    if (Cy <= 0) Cy = h;
    auto* copy = new TIconHandle(*Image);
    if ((Cx != w || Cy != h) && w > 0 && h > 0) {
        copy->image = Image->image.scaled(Cx, Cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The hot spot scales with the picture: 16 in a 32-wide image becomes 24 at a width of 48.
        copy->hotX = Image->hotX * Cx / w;
        copy->hotY = Image->hotY * Cy / h;
    }
    // The original goes last because the scaling above still reads it; with this flag the caller's
    // old handle is dead on return.
    if (Flags & LR_COPYDELETEORG) delete Image;
    return copy;
}

// Null is accepted and returns false, so TIcon can call this without checking whether it has a
// handle.
bool DestroyIcon(HICON Icon) {
    delete Icon;
    return Icon != nullptr;
}

bool GetIconHandleSize(HICON Icon, int& Width, int& Height) {
    Width = Icon ? Icon->image.width() : 0;
    Height = Icon ? Icon->image.height() : 0;
    return Icon != nullptr;
}

TPoint GetIconHotSpot(HICON Icon) { return Icon ? TPoint{Icon->hotX, Icon->hotY} : TPoint{0, 0}; }

// Splits alpha into two opaque pictures with a cut at 128: alpha 127 becomes white in the mask and
// black in the colours, alpha 128 becomes black in the mask and keeps its colour. Partial
// transparency is therefore lost. Either output may be null.
bool GetIconInfo(HICON Icon, TBitmap* Mask, TBitmap* Colour) {
    if (!Icon) return false;
    const QImage& img = Icon->image;
    QImage mask(img.size(), QImage::Format_RGB32), colour(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
        auto* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const bool clear = qAlpha(src[x]) < 128;
            m[x] = clear ? 0xFFFFFFFFu : 0xFF000000u;
            c[x] = clear ? 0xFF000000u : (src[x] | 0xFF000000u);
        }
    }
    if (Mask) SetBitmapImage(Mask, mask);
    if (Colour) SetBitmapImage(Colour, colour);
    return true;
}

HICON CreateIconIndirect(const ICONINFO* Info) {
    if (!Info || !Info->hbmColor || Info->hbmColor->Empty()) return nullptr;
    QImage img = BitmapImage(static_cast<const TBitmap*>(Info->hbmColor)).convertToFormat(QImage::Format_ARGB32);
    if (Info->hbmMask) {
        const QImage mask = BitmapImage(static_cast<const TBitmap*>(Info->hbmMask)).convertToFormat(QImage::Format_RGB32);
        if (mask.size() != img.size()) return nullptr;
        for (int y = 0; y < img.height(); ++y) {
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            auto* c = reinterpret_cast<QRgb*>(img.scanLine(y));
            // A white mask pixel clears the colour entirely; any other is forced opaque, whatever
            // alpha the colour bitmap carried.
            for (int x = 0; x < img.width(); ++x) c[x] = qGray(m[x]) >= 128 ? 0u : (c[x] | 0xFF000000u);
        }
    }
    // An icon ignores the given hot spot and takes its centre, 16, 16 for a 32 by 32 picture.
    if (Info->fIcon) return CreateIconHandle(img, img.width() / 2, img.height() / 2);
    return CreateIconHandle(img, int(Info->xHotspot), int(Info->yHotspot));
}

void DrawIconEx(TCanvas* DC, int X, int Y, HICON Icon, int Width, int Height) {
    if (!DC || !Icon) return;
    const QImage& img = Icon->image;
    gdi::TransparentImage(DC, X, Y, Width > 0 ? Width : img.width(), Height > 0 ? Height : img.height(), img,
                          img.rect(), 0, false);
}

namespace {
// The standard application icon: a small window with a blue title bar, drawn once.
QImage ApplicationIcon() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 255));
    // The one-pixel outline runs from x 2 to 29, so the 26-wide title bar filled from x 3 ends at
    // 28, just inside it.
    p.drawRect(2, 4, 27, 24);
    p.fillRect(3, 5, 26, 5, QColor(0, 0, 128));
    p.fillRect(24, 6, 3, 3, QColor(192, 192, 192));
    p.fillRect(5, 13, 21, 1, QColor(128, 128, 128));
    p.fillRect(5, 17, 15, 1, QColor(128, 128, 128));
    p.fillRect(5, 21, 18, 1, QColor(128, 128, 128));
    p.end();
    return img;
}
}  // namespace

// The message icons' PNG bytes, written at build time (SystemIcons.cpp).
struct TSystemIconPng {
    int Id;
    const unsigned char* Bytes;
    std::size_t Size;
};
extern const TSystemIconPng SystemIconPngs[4];

HICON LoadIcon(HINSTANCE, int IconName) {
    if (IconName == IDI_APPLICATION) return CreateIconHandle(ApplicationIcon(), 16, 16);
    for (const TSystemIconPng& icon : SystemIconPngs) {
        if (icon.Id != IconName) continue;
        QImage img;
        if (!img.loadFromData(icon.Bytes, int(icon.Size), "PNG")) return nullptr;
        return CreateIconHandle(img, 16, 16);
    }
    return nullptr;
}

HCURSOR LoadCursor(HINSTANCE, const AnsiString& CursorName) {
    if (!FindResource(CursorName, "CURSOR")) return nullptr;
    TResourceStream res(CursorName, "CURSOR");
    std::vector<Byte> bytes = res.Bytes();
    // 22 bytes are the 6-byte file header and one 16-byte directory entry; the hot spot is read
    // from that first entry, at offsets 10 and 12.
    if (bytes.size() < 22) return nullptr;
    const int hotX = le::Load16(&bytes[10]), hotY = le::Load16(&bytes[12]);
    if (le::Load16(&bytes[2]) == 2) le::Store16(&bytes[2], 1);  // read as an icon
    QImage img;
    try {
        img = gdi::ReadImage(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), "ico");
    } catch (const EPictureTooLarge&) {
        return nullptr;
    }
    if (img.isNull()) return nullptr;
    return CreateIconHandle(img, hotX, hotY);
}

HCURSOR LoadCursor(HINSTANCE Instance, int CursorId) {
    return LoadCursor(Instance, CursorResourceName(CursorId));
}

// Turns a number into the resource name form, so 5 becomes "#5".
AnsiString CursorResourceName(int CursorId) { return "#" + std::to_string(CursorId); }

// Builds a complete one-image cursor file in memory. Pixel returns 1 for black and 2 for white;
// any other value leaves the pixel clear. The bitmap part is 40 + 8 + 2 * 4 * 32 = 304 bytes,
// which makes the file 326.
std::vector<Byte> MonochromeCursorFile(const std::function<int(int X, int Y)>& Pixel, int HotX, int HotY) {
    constexpr int Size = 32, Stride = 4, Bits = 40 + 8 + 2 * Stride * Size;
    std::vector<Byte> f(size_t(22 + Bits), 0);
    le::Store16(&f[2], 2);
    le::Store16(&f[4], 1);
    Byte* e = &f[6];
    e[0] = Size;
    e[1] = Size;
    e[2] = 2;
    // In a cursor's directory entry these two words hold the hot spot, which LoadCursor reads
    // back.
    le::Store16(e + 4, Word(HotX));
    le::Store16(e + 6, Word(HotY));
    le::Store32(e + 8, Bits);
    le::Store32(e + 12, 22);
    Byte* h = &f[22];
    le::Store32(h, 40);
    le::Store32(h + 4, Size);
    le::Store32(h + 8, 2 * Size);  // colour and mask
    le::Store16(h + 12, 1);
    le::Store16(h + 14, 1);
    Byte* palette = h + 40;
    palette[4] = palette[5] = palette[6] = 0xFF;  // entry 1 white
    Byte* colour = palette + 8;
    Byte* mask = colour + Stride * Size;
    // The mask starts all ones, meaning clear, and the loop cuts a zero bit for each drawn pixel;
    // black needs no colour bit because palette entry 0 stays zero.
    std::fill(mask, mask + Stride * Size, Byte(0xFF));
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const int p = Pixel(x, y);
            if (p != 1 && p != 2) continue;
            const int row = Size - 1 - y;  // bottom-up
            // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1 in its row.
            const Byte bit = Byte(0x80 >> (x % 8));
            mask[row * Stride + x / 8] &= Byte(~bit);
            if (p == 2) colour[row * Stride + x / 8] |= bit;
        }
    return f;
}

namespace gdi {

// Checks everything before touching img, so data of another form leaves the picture as it was.
// Only the file's first entry is looked at.
void ApplyIconMask(const Byte* data, std::size_t size, QImage& img) {
    if (!data || size < 22 || img.isNull()) return;
    const Word type = le::Load16(data + 2);
    if ((type != 1 && type != 2) || le::Load16(data + 4) == 0) return;
    // Offsets are kept in 64 bits so that sums of 32-bit fields from the file cannot wrap past the
    // bounds checks.
    const Int64 at = le::Load32(data + 6 + 12), end = Int64(size);
    if (at < 22 || at + 40 > end) return;
    const Byte* h = data + at;
    const Int64 headerSize = le::Load32(h);
    const Int64 w = std::int32_t(le::Load32(h + 4)), h2 = std::int32_t(le::Load32(h + 8));
    const Int64 colours = le::Load32(h + 32);
    // Only an uncompressed 24-bit bitmap, its height counting colours and mask; a PNG entry
    // has no such header.
    if (headerSize < 40 || le::Load16(h + 14) != 24 || le::Load32(h + 16) != 0 || colours > 256) return;
    if (w != img.width() || h2 <= 0 || h2 / 2 != img.height()) return;
    const Int64 height = h2 / 2;
    // Rows are padded to four bytes: a width of 17 takes 52 bytes of colour and 4 of mask.
    const Int64 colourRow = (w * 24 + 31) / 32 * 4, maskRow = (w + 31) / 32 * 4;
    const Int64 mask = at + headerSize + colours * 4 + colourRow * height;
    if (mask + maskRow * height > end) return;
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (Int64 y = 0; y < height; ++y) {
        const Byte* bits = data + mask + (height - 1 - y) * maskRow;  // bottom-up
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (Int64 x = 0; x < w; ++x)
            line[x] = bits[x / 8] & (0x80 >> (x % 8)) ? 0u : (line[x] | 0xFF000000u);
    }
}

}  // namespace gdi

// ---- TIcon handles ----------------------------------------------------------------------------
TIcon::~TIcon() { DestroyIcon(handle_); }

// A handle made from the old picture is stale after a change, except while SetHandle is itself
// installing the picture of a new one.
void TIcon::Changed() {
    if (!settingHandle_) {
        DestroyIcon(handle_);
        handle_ = nullptr;
    }
    TRasterGraphic::Changed();
}

// The icon keeps ownership, and the handle lasts until the picture changes or another handle is
// set.
HICON TIcon::Handle() {
    if (!handle_ && !Empty()) handle_ = CreateIconHandle(RasterImage(this), Width() / 2, Height() / 2);
    return handle_;
}

// Takes ownership of Value. Setting the current handle again must return early, or it would be
// destroyed and then kept.
void TIcon::SetHandle(HICON Value) {
    if (Value == handle_) return;
    DestroyIcon(handle_);
    handle_ = Value;
    settingHandle_ = true;
    SetRasterImage(this, IconHandleImage(Value));
    settingHandle_ = false;
}

// Ownership passes to the caller. The picture stays, so a later Handle() builds a fresh one.
HICON TIcon::ReleaseHandle() {
    HICON h = Handle();
    handle_ = nullptr;
    return h;
}
