// JPEG pictures through libjpeg.
#include "platform/graphics/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/PictureLimits.h"

namespace {

// libjpeg reports errors through a callback that must not return: it jumps back to the
// routine that called libjpeg, which then raises. Only plain data lives in those frames.
struct ErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code = 0;
    bool tooManyScans = false;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
    e->code = e->pub.msg_code;
    std::longjmp(e->jump, 1);
}

// Warnings (a truncated scan, extra bytes) do not stop decoding: the picture is shown as
// far as it goes, as other viewers do.
void Silent(j_common_ptr) {}

// Sets err up to jump back on errors and to ignore warnings; the result is the codec's err.
// The setjmp itself stays in each caller: the frame it marks must still exist at the jump.
jpeg_error_mgr* UseErrorMgr(ErrorMgr* err) {
    jpeg_std_error(&err->pub);
    err->pub.error_exit = ErrorExit;
    err->pub.output_message = Silent;
    return &err->pub;
}

[[noreturn]] void RaiseJpeg(int code) { RaiseFmt<EJPEG>("JPEG error #%d", code); }

// What one picture may make libjpeg allocate: a progressive picture keeps every coefficient
// of the whole picture (128 bytes a block), 512 MB for four components at MaxDecodedPixels.
// Beyond it libjpeg fails instead of allocating.
constexpr long kMaxDecoderMemory = 512L << 20;
// Real progressive pictures have about ten scans; each scan walks the whole picture, so a
// few bytes a scan would keep the decoder busy for minutes.
constexpr int kMaxScans = 256;

void LimitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans) return;
    auto* e = reinterpret_cast<ErrorMgr*>(cinfo->err);
    e->tooManyScans = true;
    std::longjmp(e->jump, 1);
}

struct Header {
    int width = 0, height = 0, channels = 0;
    Int64 bitsNeeded = 0;  // LeastCodedBits
};

// The least entropy-coded bits that can code every block of the frame. A Huffman code is one
// bit at least: a sequential scan codes each block's DC difference and its end of block, a
// progressive picture's first DC scan the DC difference alone. Blocks of components no scan
// codes are allocated all the same, so they count too. Arithmetic codes may take less than
// a bit: 0, and the declared size is bounded by the bytes alone.
Int64 LeastCodedBits(const jpeg_decompress_struct& cinfo) {
    if (cinfo.arith_code) return 0;
    Int64 blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += Int64(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks;
    return blocks * (cinfo.progressive_mode ? 1 : 2);
}

// The bytes of the scans' entropy-coded data: what the declared size must be paid with.
// Comments, application blocks and tables draw nothing, and bytes past the end of the
// picture are not read; a file padded with them still has only its scans to decode.
Int64 EntropyCodedBytes(const Byte* data, std::size_t size) {
    Int64 coded = 0;
    std::size_t i = 2;  // after the start of image
    while (i < size) {
        if (data[i] != 0xFF) {  // stray bytes between segments: the decoder skips them
            const void* next = std::memchr(data + i, 0xFF, size - i);
            if (!next) break;
            i = std::size_t(static_cast<const Byte*>(next) - data);
        }
        while (i < size && data[i] == 0xFF) ++i;  // fill bytes
        if (i >= size) break;
        const Byte marker = data[i++];
        if (marker == 0xD9) break;                                            // end of image
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (i + 2 > size) break;
        const std::size_t length = (std::size_t(data[i]) << 8) | data[i + 1];
        if (length < 2) break;
        i += length;
        if (marker != 0xDA) continue;
        // A scan's data runs to the next marker other than a restart; FF 00 is a stuffed FF.
        const std::size_t start = std::min(i, size);
        while (i < size) {
            const void* ff = std::memchr(data + i, 0xFF, size - i);
            if (!ff) {
                i = size;
                break;
            }
            i = std::size_t(static_cast<const Byte*>(ff) - data);
            if (i + 1 >= size) {
                i = size;
                break;
            }
            const Byte next = data[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                i += 2;
                continue;
            }
            if (next == 0xFF) {  // fill before a marker, or within the data: either way one on
                ++i;
                continue;
            }
            break;
        }
        coded += Int64(std::min(i, size) - start);
    }
    return coded;
}

// Raises EPictureTooLarge for a declared size the picture's entropy-coded data cannot code.
void CheckCodedSize(const Header& h, const Byte* data, std::size_t size) {
    const Int64 coded = EntropyCodedBytes(data, size);
    gdi::CheckDeclaredSize(h.width, h.height, coded, gdi::JpegPixelsPerByte);
    gdi::CheckCodedBits(h.width, h.height, h.bitsNeeded, coded);
}

bool PlausibleSize(const Header& h, const Byte* data, std::size_t size) {
    try {
        CheckCodedSize(h, data, size);
        return true;
    } catch (const EPictureTooLarge&) {
        return false;
    }
}

Header HeaderOf(const jpeg_decompress_struct& cinfo) {
    Header h;
    h.width = int(cinfo.image_width);
    h.height = int(cinfo.image_height);
    h.channels = cinfo.num_components;
    h.bitsNeeded = LeastCodedBits(cinfo);
    return h;
}

bool ReadHeaderRaw(const Byte* data, std::size_t size, Header* h, ErrorMgr* err) {
    jpeg_decompress_struct cinfo;
    cinfo.err = UseErrorMgr(err);
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<Byte*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    *h = HeaderOf(cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Where DecodeRaw puts the picture: rows of Channels bytes a pixel (1 gray; 3 blue, green,
// red; 4 blue, green, red, 255), made by Make once the size is known. Make runs between
// libjpeg's calls and must not throw: it returns the first row (null when the rows cannot
// be had) and the bytes from one row to the next.
struct RowTarget {
    int Channels = 3;
    std::function<Byte*(int w, int h, std::size_t& stride)> Make;
};

// Turns a row of decoded pixels (gray, or Adobe's inverted CMYK) into the target's channels.
void ConvertRow(const Byte* from, bool cmyk, int w, int channels, Byte* to) {
    for (int x = 0; x < w; ++x, to += channels) {
        Byte b, g, r;
        if (cmyk) {
            // Adobe writes CMYK inverted; the product with K gives the RGB value.
            const Byte* s = from + x * 4;
            const int k = s[3];
            b = Byte(s[2] * k / 255), g = Byte(s[1] * k / 255), r = Byte(s[0] * k / 255);
        } else {
            b = g = r = from[x];
        }
        if (channels == 1) {
            to[0] = b;
            continue;
        }
        to[0] = b, to[1] = g, to[2] = r;
        if (channels == 4) to[3] = 255;
    }
}

// Decodes into the rows target makes, which the caller owns (so nothing here needs
// unwinding). Returns 0, -1 for a declared size the data cannot code (its header in
// refused), 1 after a libjpeg error (code in err), or 2 when the target could not make its
// rows. Nothing of the frame is allocated before the size passes, and the picture is held
// once: every row goes straight where it is kept.
int DecodeRaw(const Byte* data, std::size_t size, bool gray, int denom, const RowTarget& target,
              Header* refused, ErrorMgr* err) {
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress{};
    Byte* volatile convertRow = nullptr;  // freed after a jump back too
    cinfo.err = UseErrorMgr(err);
    if (setjmp(err->jump)) {
        std::free(convertRow);
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, const_cast<Byte*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (const Header h = HeaderOf(cinfo); !PlausibleSize(h, data, size)) {
        *refused = h;
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    const bool cmyk = !gray && (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK);
    const int channels = target.Channels;
    if (gray) cinfo.out_color_space = JCS_GRAYSCALE;
    else if (cmyk) cinfo.out_color_space = JCS_CMYK;
    else cinfo.out_color_space = channels == 4 ? JCS_EXT_BGRA : JCS_EXT_BGR;  // alpha bytes 255
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denom);
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width);
    const bool direct = !cmyk && cinfo.output_components == channels;
    std::size_t stride = 0;
    Byte* first = target.Make(w, int(cinfo.output_height), stride);
    if (!direct && first) convertRow = static_cast<Byte*>(std::malloc(std::size_t(w) * 4));
    if (!first || (!direct && !convertRow)) {
        std::free(convertRow);
        jpeg_destroy_decompress(&cinfo);
        return 2;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        Byte* dst = first + std::size_t(cinfo.output_scanline) * stride;
        JSAMPROW rp = direct ? dst : convertRow;
        jpeg_read_scanlines(&cinfo, &rp, 1);
        if (!direct) ConvertRow(convertRow, cmyk, w, channels, dst);
    }
    std::free(convertRow);
    convertRow = nullptr;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

bool EncodeRaw(const TJPEGPixels* px, int quality, bool progressive, Byte** buf,
               unsigned long* size, ErrorMgr* err) {
    jpeg_compress_struct cinfo;
    cinfo.err = UseErrorMgr(err);
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buf, size);
    cinfo.image_width = JDIMENSION(px->Width);
    cinfo.image_height = JDIMENSION(px->Height);
    cinfo.input_components = px->Channels;
    cinfo.in_color_space = px->Channels == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = std::size_t(px->Width) * px->Channels;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rp = const_cast<Byte*>(px->Data.data()) + cinfo.next_scanline * stride;
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

int Denominator(TJPEGScale s) {
    switch (s) {
        case jsHalf: return 2;
        case jsQuarter: return 4;
        case jsEighth: return 8;
        default: return 1;
    }
}

}  // namespace

namespace {

// The frame's size as its header gives it; false when no frame header is found.
bool FrameSize(const Byte* data, std::size_t size, Int64& width, Int64& height) {
    std::size_t i = 2;
    while (i + 4 <= size) {
        if (data[i] != 0xFF) return false;
        const Byte marker = data[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const std::size_t length = (std::size_t(data[i + 2]) << 8) | data[i + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && i + 9 <= size) {
            height = (Int64(data[i + 5]) << 8) | data[i + 6];
            width = (Int64(data[i + 7]) << 8) | data[i + 8];
            return true;
        }
        if (marker == 0xDA || length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// Raises what the decoder's error code means: a side over the decoder's limit is a picture
// too large, said so with its size; other codes keep libjpeg's number.
[[noreturn]] void RaiseDecodeError(int code, const Byte* data, std::size_t size) {
    Int64 w = 0, h = 0;
    if (code == JERR_IMAGE_TOO_BIG && FrameSize(data, size, w, h)) {
        gdi::CheckDeclaredSize(w, h, Int64(size), gdi::JpegPixelsPerByte);
        RaiseFmt<EPictureTooLarge>("The picture is too large (%d x %d pixels; at most %d a side)", w, h,
                                   Int64(JPEG_MAX_DIMENSION));
    }
    RaiseJpeg(code);
}

// Decodes with DecodeRaw and raises its refusals.
void Decode(const Byte* data, std::size_t size, bool grayscale, int scaleDenom, const RowTarget& target) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) RaiseJpeg(JERR_NO_SOI);
    if (scaleDenom != 1 && scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) scaleDenom = 1;
    ErrorMgr err;
    Header refused;
    const int r = DecodeRaw(data, size, grayscale, scaleDenom, target, &refused, &err);
    if (r < 0) CheckCodedSize(refused, data, size);
    if (err.tooManyScans) RaiseFmt<EPictureTooLarge>("The picture has more than %d scans", kMaxScans);
    if (r == 1) RaiseDecodeError(err.code, data, size);
    if (r == 2) throw EOutOfResources("Out of system resources");
}

}  // namespace

TJPEGPixels DecodeJPEG(const Byte* data, std::size_t size, bool grayscale, int scaleDenom) {
    TJPEGPixels out;
    out.Channels = grayscale ? 1 : 3;
    RowTarget target;
    target.Channels = out.Channels;
    target.Make = [&out](int w, int h, std::size_t& stride) noexcept -> Byte* {
        try {
            out.Width = w;
            out.Height = h;
            stride = std::size_t(w) * std::size_t(out.Channels);
            out.Data.assign(stride * std::size_t(h), 0);
            return out.Data.data();
        } catch (...) {
            return nullptr;
        }
    };
    Decode(data, size, grayscale, scaleDenom, target);
    return out;
}

QImage DecodeJPEGImage(const Byte* data, std::size_t size, bool grayscale, int scaleDenom,
                       QImage::Format format) {
    QImage img;
    RowTarget target;
    target.Channels = format == QImage::Format_BGR888 ? 3 : format == QImage::Format_Grayscale8 ? 1 : 4;
    target.Make = [&img, format](int w, int h, std::size_t& stride) noexcept -> Byte* {
        try {
            img = QImage(w, h, format);
            if (img.isNull()) return nullptr;
            stride = std::size_t(img.bytesPerLine());
            return img.bits();
        } catch (...) {
            return nullptr;
        }
    };
    Decode(data, size, grayscale, scaleDenom, target);
    return img;
}

std::vector<Byte> EncodeJPEG(const TJPEGPixels& pixels, int quality, bool progressive) {
    if (pixels.Width <= 0 || pixels.Height <= 0 || (pixels.Channels != 1 && pixels.Channels != 3) ||
        pixels.Data.size() < std::size_t(pixels.Width) * pixels.Height * pixels.Channels)
        throw EInvalidGraphicOperation("Cannot compress an empty or malformed picture");
    Byte* buf = nullptr;
    unsigned long size = 0;
    ErrorMgr err;
    bool ok = EncodeRaw(&pixels, std::clamp(quality, 1, 100), progressive, &buf, &size, &err);
    std::vector<Byte> out;
    if (ok && buf) out.assign(buf, buf + size);
    std::free(buf);
    if (!ok) RaiseJpeg(err.code);
    return out;
}

// ---- TJPEGImage -------------------------------------------------------------------------
TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const {
    if (bitmap_) return bitmap_->Width();
    int d = Denominator(scale_);
    return (width_ + d - 1) / d;
}

int TJPEGImage::Height() const {
    if (bitmap_) return bitmap_->Height();
    int d = Denominator(scale_);
    return (height_ + d - 1) / d;
}

bool TJPEGImage::Empty() const { return data_.empty() && (!bitmap_ || bitmap_->Empty()); }

void TJPEGImage::SetWidth(int) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}
void TJPEGImage::SetHeight(int v) { SetWidth(v); }

void TJPEGImage::SetCompressionQuality(int v) { quality_ = std::clamp(v, 1, 100); }

void TJPEGImage::FreeBitmap() {
    if (!data_.empty()) bitmap_.reset();  // it can be decoded again
}

void TJPEGImage::SetGrayscale(bool v) {
    if (v == grayscale_) return;
    grayscale_ = v;
    FreeBitmap();
    Changed();
}

void TJPEGImage::SetScale(TJPEGScale v) {
    if (v == scale_) return;
    scale_ = v;
    FreeBitmap();
    Changed();
}

void TJPEGImage::SetPerformance(TJPEGPerformance v) {
    if (v == performance_) return;
    performance_ = v;
    FreeBitmap();
}

void TJPEGImage::ReadHeader() {
    Header h;
    ErrorMgr err;
    if (data_.size() < 4 || data_[0] != 0xFF || data_[1] != 0xD8) RaiseJpeg(JERR_NO_SOI);
    if (!ReadHeaderRaw(data_.data(), data_.size(), &h, &err)) RaiseDecodeError(err.code, data_.data(), data_.size());
    CheckCodedSize(h, data_.data(), data_.size());
    width_ = h.width;
    height_ = h.height;
}

void TJPEGImage::LoadFromStream(TStream* stream) {
    Int64 left = stream->Size() - stream->Position();
    std::vector<Byte> data(std::size_t(std::max<Int64>(0, left)));
    if (left > 0) stream->ReadBuffer(data.data(), left);
    std::vector<Byte> old;
    old.swap(data_);
    data_.swap(data);
    try {
        ReadHeader();
    } catch (...) {
        data_.swap(old);  // a picture that does not read leaves the previous one
        throw;
    }
    bitmap_.reset();
    Changed();
}

void TJPEGImage::SaveToStream(TStream* stream) {
    JPEGNeeded();
    if (!data_.empty()) stream->WriteBuffer(data_.data(), Int64(data_.size()));
}

void TJPEGImage::DIBNeeded() {
    if (bitmap_ || data_.empty()) return;
    // Decoded into the bitmap's own format (8 bits are held as 32-bit RGB): one copy.
    const TPixelFormat pf = grayscale_ ? pf8bit : pf24bit;
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf);
    BitmapImage(b.get()) = DecodeJPEGImage(data_.data(), data_.size(), grayscale_, Denominator(scale_),
                                           pf == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32);
    bitmap_ = std::move(b);
}

void TJPEGImage::Compress() {
    if (!bitmap_ || bitmap_->Empty()) return;
    const QImage& src = BitmapImage(bitmap_.get());
    TJPEGPixels px;
    px.Width = src.width();
    px.Height = src.height();
    px.Channels = grayscale_ ? 1 : 3;
    QImage conv = src.convertToFormat(grayscale_ ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    std::size_t stride = std::size_t(px.Width) * px.Channels;
    px.Data.resize(stride * px.Height);
    for (int y = 0; y < px.Height; ++y)
        std::memcpy(px.Data.data() + stride * y, conv.constScanLine(y), stride);
    data_ = EncodeJPEG(px, quality_, progressive_);
    width_ = px.Width;
    height_ = px.Height;
}

TBitmap* TJPEGImage::Bitmap() {
    DIBNeeded();
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& r) {
    if (!canvas || Empty()) return;
    DIBNeeded();
    bitmap_->Draw(canvas, r);
}

void TJPEGImage::Assign(TPersistent* Source) {
    if (!Source) {
        data_.clear();
        bitmap_.reset();
        width_ = height_ = 0;
        Changed();
        return;
    }
    if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
        if (j == this) return;
        data_ = j->data_;
        width_ = j->width_;
        height_ = j->height_;
        quality_ = j->quality_;
        grayscale_ = j->grayscale_;
        progressive_ = j->progressive_;
        smoothing_ = j->smoothing_;
        scale_ = j->scale_;
        performance_ = j->performance_;
        bitmap_.reset();
        if (j->bitmap_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(j->bitmap_.get());
        }
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        auto b = std::make_unique<TBitmap>();
        b->Assign(g);  // a bitmap copies; other pictures are drawn
        data_.clear();
        width_ = b->Width();
        height_ = b->Height();
        bitmap_ = std::move(b);
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        DIBNeeded();
        if (bitmap_) b->Assign(bitmap_.get());
        else b->Assign(nullptr);
        return;
    }
    TGraphic::AssignTo(Dest);
}
