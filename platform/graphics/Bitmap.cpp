// zv: utf-8 literals
// TGraphic, TBitmap and the Qt-read raster pictures.
#include <QBuffer>

#include <map>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/PictureLimits.h"
#include "platform/rtl/Bytes.h"

// ---- TGraphic ---------------------------------------------------------------------------
void TGraphic::Changed() {
    // The flag is set before the handler runs, so an OnChange handler that reads it already sees
    // the graphic as modified.
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Changed();
}

// Setting true goes through Changed and so also fires OnChange; setting false clears the flag
// silently.
void TGraphic::SetModified(bool v) {
    if (v) Changed();
    else modified_ = false;
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                        const TRect& R, const AnsiString& Msg) {
    if (OnProgress) OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

// The cheap tests come first; only two non-empty graphics of the same class are encoded and
// compared byte for byte. For raster graphics the encoded form is the file as read, so equal
// pixels from two differently compressed files compare as different.
bool TGraphic::Equals(TGraphic* Graphic) {
    if (!Graphic) return false;
    if (Graphic == this) return true;
    if (Graphic->ClassName() != ClassName()) return false;
    if (Empty() != Graphic->Empty()) return false;
    if (Empty()) return true;
    TMemoryStream a, b;
    SaveToStream(&a);
    Graphic->SaveToStream(&b);
    return a.Bytes() == b.Bytes();
}

// The base refuses every format; a class that can read clipboard data overrides this.
void TGraphic::LoadFromClipboardFormat(Word, const std::vector<Byte>&, HPALETTE) {
    throw EInvalidGraphic("Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(Word&, std::vector<Byte>&, HPALETTE&) {
    throw EInvalidGraphic("Unsupported clipboard format");
}

void TGraphic::LoadFromFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    try {
        LoadFromStream(&f);
    } catch (EPictureTooLarge& e) {
        // The exception is caught by reference and rethrown with a bare throw, so its type is kept
        // and only the message gains the full path. Other exceptions pass through untouched.
        e.SetMessage(Format("Cannot load \"%s\". %s", ExpandFileName(fileName), e.Message()));
        throw;
    }
}

void TGraphic::SaveToFile(const AnsiString& fileName) {
    // Encoded in memory first, then the file replaced whole: a failing encoder, a full disk
    // or a crash mid-write leaves the old picture as it was.
    TMemoryStream m;
    SaveToStream(&m);
    m.SaveToFile(fileName);
}

void TGraphic::AssignTo(TPersistent* Dest) {
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        // SetSize carries old pixels over and does nothing when the size is unchanged, so the
        // target is emptied first to start from a fresh image.
        b->SetSize(0, 0);
        b->SetSize(Width(), Height());
        if (!Empty()) {
            TCanvas* c = b->Canvas();
            // Draw may leave transparent pixels untouched, so the area behind them is painted
            // white first.
            c->Brush()->SetColor(clWhite);
            c->Brush()->SetStyle(bsSolid);
            c->FillRect(Rect(0, 0, Width(), Height()));
            Draw(c, Rect(0, 0, Width(), Height()));
        }
        b->SetTransparent(Transparent());
        return;
    }
    TPersistent::AssignTo(Dest);
}

// ---- TBitmap ----------------------------------------------------------------------------
struct TBitmap::Impl {
    // Held in one of the two layouts QtFormat gives for the bitmap's pixel format; code that
    // replaces it must first end canvas painting through BitmapImage.
    QImage image;
    bool alphaDirty = false;  // 32-bit scan lines were handed out
    // A size with one side 0 has no image but is kept, so SetWidth then SetHeight works.
    int emptyWidth = 0;
    int emptyHeight = 0;
};

namespace {

// Only pf24bit is stored as packed three-byte pixels. The other formats share the 32-bit layout,
// so pixelFormat_, not the image, tells what depth the bitmap claims and is saved with.
QImage::Format QtFormat(TPixelFormat pf) {
    return pf == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// The bitmap's canvas paints on the bitmap's image.
class TBitmapCanvas : public TCanvas {
public:
    // The pointer is not owned. The bitmap owns this canvas and destroys it first, so the pointer
    // stays valid for the canvas's whole life.
    explicit TBitmapCanvas(TBitmap* b) : bitmap_(b) {}

protected:
    // Painting goes straight to the bitmap's own image, not to a copy, which is why BitmapImage
    // frees the handle before that image is read or replaced.
    void CreateHandle() override { CanvasAccess::PaintOn(this, bitmap_->GetImpl()->image); }
    QImage* SurfaceImage() override {
        QImage& img = bitmap_->GetImpl()->image;
        return img.isNull() ? nullptr : &img;
    }

private:
    TBitmap* bitmap_;
};

// Qt expects opaque pixels in a 32-bit RGB image; scan-line writers often leave alpha 0.
void FixAlpha(QImage& img) {
    // The 24-bit layout has no alpha byte to repair. In the 32-bit one, 0x00102030 becomes
    // 0xFF102030, with the colour unchanged.
    if (img.format() != QImage::Format_RGB32) return;
    for (int y = 0; y < img.height(); ++y) {
        auto* l = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) l[x] |= 0xFF000000u;
    }
}

}  // namespace

TBitmap::TBitmap() : impl_(std::make_unique<Impl>()) {}

TBitmap::TBitmap(int width, int height, TPixelFormat pf) : TBitmap() {
    // Set before SetSize, which picks the storage layout from it.
    pixelFormat_ = pf;
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    canvas_.reset();  // ends painting before the image goes
}

// The common way to the pixels: it ends any painting in progress and repairs alpha left by
// scan-line writers, so the caller gets finished, opaque pixels. The result refers to the bitmap's
// own image, so assigning to it replaces the picture, and the caller must then call Changed.
QImage& BitmapImage(TBitmap* bitmap) {
    if (bitmap->canvas_) CanvasAccess::FreeHandle(bitmap->canvas_.get());
    TBitmap::Impl* d = bitmap->GetImpl();
    if (d->alphaDirty) {
        FixAlpha(d->image);
        d->alphaDirty = false;
    }
    return d->image;
}

// Even through a const pointer this ends canvas painting and may rewrite alpha bytes, so it is not
// a passive read.
const QImage& BitmapImage(const TBitmap* bitmap) {
    return BitmapImage(const_cast<TBitmap*>(bitmap));
}

// The bitmap keeps its pixel format and the incoming image is converted to it.
void SetBitmapImage(TBitmap* bitmap, const QImage& img) {
    QImage& d = BitmapImage(bitmap);
    if (img.isNull()) {
        d = QImage();
    } else {
        // Images with alpha of whatever kind are brought to one format here, then flattened onto
        // white below.
        QImage conv = img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32) : img;
        if (conv.hasAlphaChannel()) {
            // Transparent pixels become white, as a bitmap has no alpha.
            QImage flat(conv.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter p(&flat);
            p.drawImage(0, 0, conv);
            p.end();
            conv = flat;
        }
        // convertToFormat hands back shared pixels when the format already matches; copy gives the
        // bitmap a buffer of its own.
        d = conv.convertToFormat(QtFormat(bitmap->PixelFormat())).copy();
    }
    bitmap->Changed();
}

int TBitmap::Width() const {
    return impl_->image.isNull() ? impl_->emptyWidth : impl_->image.width();
}
int TBitmap::Height() const {
    return impl_->image.isNull() ? impl_->emptyHeight : impl_->image.height();
}
bool TBitmap::Empty() const { return impl_->image.isNull(); }
// On a new bitmap SetWidth(100) records 100 by 0 without an image; SetHeight(50) then passes 100
// and 50 to SetSize, which creates the image.
void TBitmap::SetWidth(int v) { SetSize(v, Height()); }
void TBitmap::SetHeight(int v) { SetSize(Width(), v); }

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged size keeps the pixels and sends no notification. Negative sizes have become 0
    // by now.
    if (width == Width() && height == Height()) return;
    QImage& old = BitmapImage(this);
    QImage img;
    if (width > 0 && height > 0) {
        img = QImage(width, height, QtFormat(pixelFormat_));
        // QImage reports a failed allocation as a null image. Throwing here, before impl_ is
        // changed, leaves the old picture and size in place.
        if (img.isNull()) throw EOutOfResources("Out of system resources");
        img.fill(Qt::white);
        if (!old.isNull()) {
            // The old picture is copied unscaled to the top left: growing leaves white at the
            // right and bottom, shrinking crops. The painter lives only in this block, so painting
            // on img has ended before the bitmap takes it over.
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, old);
        }
    }
    impl_->image = img;
    // The separate sizes count only while there is no image; with one they are reset, and Width
    // and Height read the image.
    impl_->emptyWidth = img.isNull() ? width : 0;
    impl_->emptyHeight = img.isNull() ? height : 0;
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat v) {
    if (v == pixelFormat_) return;
    QImage& img = BitmapImage(this);
    pixelFormat_ = v;
    if (!img.isNull()) {
        QImage conv = img;
        // Only pf1bit changes the pixels at once: they are reduced to two colours, then stored as
        // 32-bit again below. Changing to 4, 8, 15 or 16 bits leaves the full colours in memory,
        // and the reduction waits for SaveToStream.
        if (v == pf1bit)
            conv = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        // Formats held alike (all but 24 bits are 32-bit RGB) keep the pixels where they are:
        // no second copy of a large picture.
        if (conv.format() != QtFormat(v)) img = conv.convertToFormat(QtFormat(v)).copy();
    }
    Changed();
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TBitmapCanvas>(this);
        // Painting on the canvas counts as a change of the bitmap. Capturing this is sound because
        // the canvas is owned by the bitmap.
        canvas_->OnChange = [this](TObject*) { Changed(); };
    }
    return canvas_.get();
}

// Row 0 is the top line. The pointer leads into the live image, so it must not be used after the
// bitmap is resized, reloaded or changes format.
void* TBitmap::ScanLine(int y) {
    QImage& img = BitmapImage(this);
    if (img.isNull() || y < 0 || y >= img.height())
        throw EInvalidGraphicOperation("Scan line index out of range");
    // Callers step through the row by pixel size, so only formats whose stored layout matches are
    // allowed. A pf16bit bitmap, for example, is held with four bytes a pixel, not two, and is
    // refused.
    if (pixelFormat_ != pf24bit && pixelFormat_ != pf32bit && pixelFormat_ != pfDevice)
        throw EInvalidGraphicOperation("Invalid operation on this pixel format");
    // The caller writes after this returns, so alpha cannot be repaired here. The flag leaves that
    // to the next BitmapImage call.
    if (img.format() == QImage::Format_RGB32) impl_->alphaDirty = true;
    return img.scanLine(y);
}

TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == tmFixed) return transparentColor_;
    const QImage& img = impl_->image;
    if (img.isNull()) return clDefault;
    // In automatic mode the bottom-left pixel is the key, read afresh on each call, so it follows
    // changes to the picture.
    QRgb c = img.pixel(0, img.height() - 1);
    return TColor(RGB(Byte(qRed(c)), Byte(qGreen(c)), Byte(qBlue(c))));
}

void TBitmap::SetTransparentColor(TColor v) {
    if (v == transparentColor_ && (v == clDefault) == (transparentMode_ == tmAuto)) return;
    transparentColor_ = v;
    // Colour and mode move together: clDefault selects the automatic mode and any other colour the
    // fixed one.
    transparentMode_ = v == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode v) {
    if (v == transparentMode_) return;
    if (v == tmAuto) SetTransparentColor(clDefault);
    else SetTransparentColor(TransparentColor());
}

void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        SetSize(0, 0);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        const QImage& src = BitmapImage(b);
        // Called for its effect: it ends painting on this bitmap's own canvas and clears its alpha
        // flag before the image is replaced.
        BitmapImage(this);
        pixelFormat_ = b->pixelFormat_;
        impl_->image = src.copy();
        impl_->emptyWidth = b->impl_->emptyWidth;
        impl_->emptyHeight = b->impl_->emptyHeight;
        transparentColor_ = b->transparentColor_;
        transparentMode_ = b->transparentMode_;
        // This may fire OnChange by itself, ahead of the Changed below. It comes after the pixels,
        // sizes and key are copied, so a handler sees the complete new picture.
        TGraphic::SetTransparent(b->Transparent());
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::AssignTo(TPersistent* Dest) { TGraphic::AssignTo(Dest); }

// BmpData must be a whole BMP file, starting with its 14-byte header, because LoadFromResourceName
// passes the resource to LoadFromStream, which insists on the "BM" mark.
void RegisterBitmapResource(const AnsiString& Name, const AnsiString& BmpData) {
    RegisterResource(Name, RT_BITMAP, std::vector<Byte>(BmpData.begin(), BmpData.end()));
}

void TBitmap::LoadFromResourceName(HINSTANCE, const AnsiString& ResName) {
    TResourceStream stream(ResName, RT_BITMAP);
    LoadFromStream(&stream);
}

namespace {
QImage ReadBmp16(const QByteArray& data);
}

void TBitmap::LoadFromStream(TStream* stream) {
    // The file header says how long the bitmap is, so one embedded in a larger stream is
    // read exactly.
    Byte header[14];
    Int64 got = stream->Read(header, 14);
    if (got != 14 || header[0] != 'B' || header[1] != 'M')
        throw EInvalidGraphic("Bitmap image is not valid");
    // The length is stored low byte first at offset 2: bytes 36 04 00 00 give 0x436, or 1078.
    std::uint32_t size = std::uint32_t(header[2]) | (std::uint32_t(header[3]) << 8) |
                         (std::uint32_t(header[4]) << 16) | (std::uint32_t(header[5]) << 24);
    Int64 left = stream->Size() - stream->Position();
    // With a stated size of 1078 and 5000 bytes left, 1064 are taken and the stream stays just
    // behind the bitmap. A size of 14 or less, or one larger than what is left, is not believed
    // and everything remaining is read.
    Int64 rest = (size > 14 && Int64(size) - 14 <= left) ? Int64(size) - 14 : left;
    // The info header first: a size the rest cannot hold is refused before it is copied.
    const Int64 info = std::min<Int64>(rest, 40);
    QByteArray data(reinterpret_cast<const char*>(header), 14);
    data.resize(qsizetype(14 + info));
    if (info > 0) stream->ReadBuffer(data.data() + 14, info);
    gdi::CheckBmpSize(reinterpret_cast<const Byte*>(data.constData()), std::size_t(data.size()), 14 + rest);
    data.resize(qsizetype(14 + rest));
    if (rest > info) stream->ReadBuffer(data.data() + 14 + info, rest - info);
    QImage img;
    // Offset 28 holds the bits per pixel. Sixteen-bit files go to the reader below; with fewer
    // than 30 bytes img stays null and is refused.
    if (data.size() >= 30 && Byte(data[28]) == 16 && Byte(data[29]) == 0)
        img = ReadBmp16(data);
    else if (data.size() >= 30)
        img = gdi::ReadImage(data, "bmp");
    if (img.isNull()) throw EInvalidGraphic("Bitmap image is not valid");
    // A non-null image means at least 30 bytes were read, so these two indexes are in range.
    int bits = Byte(data[28]) | (Byte(data[29]) << 8);
    // 16 bits: 5-5-5 unless bit fields say otherwise.
    const bool fields = data.size() >= 34 && Byte(data[30]) == 3;
    TPixelFormat pf = bits == 1 ? pf1bit : bits == 4 ? pf4bit : bits == 8 ? pf8bit
                    : bits == 16 ? (fields ? pf16bit : pf15bit) : bits == 24 ? pf24bit
                    : bits == 32 ? pf32bit : pfDevice;
    // Nothing in the bitmap has been touched until here, so a file that fails to decode leaves the
    // old picture, format and size as they were.
    BitmapImage(this);
    pixelFormat_ = pf;
    // Converted in place: a large picture is held as read and once as kept, never twice more.
    if (img.hasAlphaChannel()) img.convertTo(QImage::Format_RGB32);
    img.convertTo(QtFormat(pf));
    impl_->image = std::move(img);
    impl_->emptyWidth = impl_->emptyHeight = 0;
    // Whatever the decoder left in the fourth byte of 32-bit pixels is made opaque.
    FixAlpha(impl_->image);
    Changed();
}

namespace {

// 16-bit BMPs: 5-6-5 with its bit-field masks written after the header, or 5-5-5 plain;
// rows bottom-up, padded to four bytes.
QByteArray Bmp16(const QImage& src, bool rgb565) {
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Rounds a row up to a multiple of four bytes: 3 pixels take 6 bytes and are padded to 8,
    // while 2 pixels take 4 and stay 4.
    const int stride = (w * 2 + 3) & ~3;
    const int headers = 14 + 40 + (rgb565 ? 12 : 0);
    // Zero filling supplies the row padding and the header fields that are not written below.
    QByteArray out(headers + stride * h, '\0');
    auto* p = reinterpret_cast<Byte*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    le::Store32(p + 2, Cardinal(out.size()));
    le::Store32(p + 10, Cardinal(headers));
    le::Store32(p + 14, 40);
    le::Store32(p + 18, Cardinal(w));
    le::Store32(p + 22, Cardinal(h));
    le::Store16(p + 26, 1);
    le::Store16(p + 28, 16);
    le::Store32(p + 30, rgb565 ? 3 : 0);  // BI_BITFIELDS or BI_RGB
    le::Store32(p + 34, Cardinal(stride * h));
    le::Store32(p + 38, 3780);
    le::Store32(p + 42, 3780);
    if (rgb565) {
        le::Store32(p + 54, 0xF800);
        le::Store32(p + 58, 0x07E0);
        le::Store32(p + 62, 0x001F);
    }
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        Byte* row = p + headers + std::ptrdiff_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const unsigned r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // Low bits are dropped. Red 255, green 128, blue 64 becomes 31, 32, 8 and packs to
            // 0xFC08 in 5-6-5; in 5-5-5 it becomes 31, 16, 8 and packs to 0x7E08.
            const Word v = rgb565 ? Word((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                                  : Word((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
            le::Store16(row + 2 * x, v);
        }
    }
    return out;
}

// A channel of a 16-bit pixel widened to 8 bits over its full range (31 -> 255), so that
// colours near a key stay near it.
unsigned Widen(unsigned v, Cardinal mask) {
    // An empty mask has no lowest set bit, so the loop below would never find one; such a channel
    // reads as 0.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const Cardinal max = mask >> shift;
    // Scales with rounding: for a five-bit channel max is 31, so 16 gives (4080 + 15) / 31 = 132,
    // and 31 gives 255. Mask 0x07E0 has shift 5 and max 63.
    return unsigned(((v & mask) >> shift) * 255u + max / 2) / max;
}

// 16-bit BMPs: 5-5-5 plain, or any bit fields (after the 40-byte header or inside a larger
// one); rows bottom-up or, with a negative height, top-down. A null image when malformed.
QImage ReadBmp16(const QByteArray& data) {
    const auto* p = reinterpret_cast<const Byte*>(data.constData());
    const Int64 n = data.size();
    // 54 bytes cover the file header and the 40-byte info header, so the fixed-offset reads below
    // stay inside the data.
    if (n < 54) return {};
    const Cardinal offBits = le::Load32(p + 10), headerSize = le::Load32(p + 14);
    const int w = int(le::Load32(p + 18)), rawH = int(le::Load32(p + 22));
    const Cardinal compression = le::Load32(p + 30);
    // INT32_MIN is tested before std::abs, which cannot represent its positive value. Both sides
    // are capped at 32768.
    if (headerSize < 40 || w <= 0 || rawH == 0 || rawH == INT32_MIN || w > 0x8000 ||
        std::abs(rawH) > 0x8000)
        return {};
    const int h = std::abs(rawH);
    Cardinal masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression == 3) {
        if (n < 14 + 40 + 12) return {};
        // The three masks sit at offset 54 in either header form. Bits above 16 are cut off
        // because a pixel has none there.
        for (int i = 0; i < 3; ++i) masks[i] = le::Load32(p + 54 + 4 * i) & 0xFFFF;
    } else if (compression != 0) {
        return {};
    }
    // 64-bit arithmetic is needed: at the largest allowed size, 65536 bytes a row times 32768 rows
    // is 2^31, too much for an int.
    const Int64 stride = (Int64(w) * 2 + 3) & ~Int64(3);
    // All rows, padding included, must lie inside the data: a 2 by 2 picture at offset 54 has a
    // stride of 4 and needs 62 bytes.
    if (Int64(offBits) + stride * h > n) return {};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // With a positive height the last file row is the top line; with a negative one the rows
        // are already in screen order.
        const Byte* row = p + offBits + stride * (rawH > 0 ? h - 1 - y : y);
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned v = le::Load16(row + 2 * x);
            line[x] = qRgb(int(Widen(v, masks[0])), int(Widen(v, masks[1])), int(Widen(v, masks[2])));
        }
    }
    return img;
}

}  // namespace

void TBitmap::SaveToStream(TStream* stream) {
    // This local image shares pixels with the bitmap until converted, so the depth reduction below
    // changes only what is written, not the picture in memory.
    QImage img = BitmapImage(this);
    if (img.isNull()) return;  // an empty bitmap writes nothing, as the class library does
    if (pixelFormat_ == pf15bit || pixelFormat_ == pf16bit) {
        const QByteArray data = Bmp16(img, pixelFormat_ == pf16bit);
        stream->WriteBuffer(data.constData(), data.size());
        return;
    }
    switch (pixelFormat_) {
        case pf1bit: img = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither); break;
        case pf4bit:
        case pf8bit: img = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither); break;
        default: break;
    }
    QByteArray data;
    QBuffer buf(&data);
    // Encoded to memory first, so a failing encoder throws before anything reaches the stream.
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "BMP")) throw EInvalidGraphicOperation("Cannot write the bitmap");
    stream->WriteBuffer(data.constData(), data.size());
}

void TBitmap::LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE) {
    if (AFormat != CF_BITMAP || AData.empty()) throw EInvalidGraphic("Unsupported clipboard format");
    TMemoryStream m;
    m.WriteBuffer(AData.data(), Int64(AData.size()));
    // Writing left the position at the end; LoadFromStream reads from the current position.
    m.SetPosition(0);
    LoadFromStream(&m);
}

// The data is the complete BMP file that LoadFromClipboardFormat expects back. An empty bitmap
// gives empty data, which that method refuses.
void TBitmap::SaveToClipboardFormat(Word& AFormat, std::vector<Byte>& AData, HPALETTE& APalette) {
    TMemoryStream m;
    SaveToStream(&m);
    AFormat = CF_BITMAP;
    AData = m.Bytes();
    APalette = nullptr;
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
    if (!canvas || Empty()) return;
    const QImage& img = BitmapImage(this);
    // A transparent bitmap is drawn by colour key, with system colours resolved to real ones
    // first. The canvas's copy mode applies only to the opaque branch.
    if (Transparent()) {
        COLORREF key = ColorToRGB(TransparentColor());
        gdi::TransparentImage(canvas, r.Left, r.Top, r.Width(), r.Height(), img, img.rect(),
                              gdi::ToQRgb(key));
    } else {
        gdi::BltImage(canvas, r.Left, r.Top, r.Width(), r.Height(), &img, img.rect(),
                      canvas->CopyMode());
    }
}

// ---- TRasterGraphic ---------------------------------------------------------------------
struct TRasterGraphic::Impl {
    // When not empty this must describe the same picture as image, because SaveToStream prefers
    // it. Code that changes the pixels must therefore clear or replace it.
    QByteArray data;  // the file as read, written back unchanged
    QImage image;     // ARGB32
};

const QImage& RasterImage(const TRasterGraphic* g) { return g->GetImpl()->image; }

void SetRasterImage(TRasterGraphic* g, const QImage& img) {
    // Without this, saving would write the old file instead of the new pixels.
    g->GetImpl()->data.clear();
    g->GetImpl()->image = img.convertToFormat(QImage::Format_ARGB32);
    g->SetModified(true);
}

TRasterGraphic::TRasterGraphic() : impl_(std::make_unique<Impl>()) {}
TRasterGraphic::~TRasterGraphic() = default;

int TRasterGraphic::Width() const { return impl_->image.width(); }
int TRasterGraphic::Height() const { return impl_->image.height(); }
bool TRasterGraphic::Empty() const { return impl_->image.isNull(); }

// The size is fixed by the decoded picture, so this throws for any value, and SetHeight shares it.
// QtFormat() here is the class's own member giving the format name, not the pixel format function
// above.
void TRasterGraphic::SetWidth(int) {
    throw EInvalidGraphicOperation(AnsiString("Cannot change the size of ") +
                                   (std::string(QtFormat()) == "ico" ? "an icon" : "this picture"));
}
void TRasterGraphic::SetHeight(int v) { SetWidth(v); }

void TRasterGraphic::LoadFromStream(TStream* stream) {
    // Unlike a BMP, the picture is taken to run to the end of the stream, so nothing else may
    // follow it there.
    Int64 left = stream->Size() - stream->Position();
    QByteArray data;
    data.resize(qsizetype(std::max<Int64>(0, left)));
    if (left > 0) stream->ReadBuffer(data.data(), left);
    const QImage img = data.isEmpty() ? QImage() : gdi::ReadImage(data, QtFormat());
    if (img.isNull())
        throw EInvalidGraphic(std::string(QtFormat()) == "ico" ? "Icon image is not valid"
                                                                : "PNG image is not valid");
    // The members are set only after decoding succeeded, so a bad file leaves the previous picture
    // in place.
    impl_->data = data;
    impl_->image = img.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

void TRasterGraphic::SaveToStream(TStream* stream) {
    QByteArray data = impl_->data;
    // Only a picture that did not come from a file, such as one set from a bitmap, is encoded
    // here. The result is not kept, so each save encodes again; an empty graphic writes nothing.
    if (data.isEmpty() && !impl_->image.isNull()) {
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        if (!impl_->image.save(&buf, QtFormat()))
            throw EInvalidGraphicOperation("Cannot write the picture");
    }
    if (!data.isEmpty()) stream->WriteBuffer(data.constData(), data.size());
}

void TRasterGraphic::Draw(TCanvas* canvas, const TRect& r) {
    if (!canvas || Empty()) return;
    gdi::TransparentImage(canvas, r.Left, r.Top, r.Width(), r.Height(), impl_->image,
                          impl_->image.rect(), 0, false);
}

// The format word is not looked at; LoadFromStream decides from the bytes themselves and raises
// EInvalidGraphic when they do not decode.
void TRasterGraphic::LoadFromClipboardFormat(Word, const std::vector<Byte>& AData, HPALETTE) {
    TMemoryStream m;
    m.WriteBuffer(AData.data(), Int64(AData.size()));
    m.SetPosition(0);
    LoadFromStream(&m);
}

// The caller owns the returned bitmap. Its format is set first, since SetBitmapImage converts to
// it; transparent areas come out white.
TBitmap* TRasterGraphic::ToBitmap() const {
    auto* b = new TBitmap;
    b->SetPixelFormat(pf32bit);
    SetBitmapImage(b, impl_->image);
    return b;
}

void TRasterGraphic::Assign(TPersistent* Source) {
    if (!Source) {
        impl_->data.clear();
        impl_->image = QImage();
        Changed();
        return;
    }
    // The class names must match because the file bytes are copied too, and they would be in the
    // wrong format for another raster class.
    if (auto* g = dynamic_cast<TRasterGraphic*>(Source); g && g->ClassName() == ClassName()) {
        if (g == this) return;
        impl_->data = g->impl_->data;
        impl_->image = g->impl_->image.copy();
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        // The old file no longer matches, so it is dropped and the next save encodes the bitmap's
        // pixels in this class's format.
        impl_->data.clear();
        impl_->image = BitmapImage(b).convertToFormat(QImage::Format_ARGB32).copy();
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TRasterGraphic::AssignTo(TPersistent* Dest) { TGraphic::AssignTo(Dest); }
