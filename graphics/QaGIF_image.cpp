// zv: own unit
// GIF images: the file format read and written over the LZW coder, frames decoded into
// bitmaps on demand, bitmaps encoded into frames.
#include <algorithm>
#include <cstring>

#include "graphics/AniFile.h"
#include "graphics/QaGIF.h"
#include "graphics/QaGraph.h"
#include "graphics/qaVclutils.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/ScopeExit.h"

// Turns GIF files into frames and frames back into files, keeping stored LZW data beside decoded
// pictures and making one from the other on demand. ReadStream parses the blocks through a
// windowed reader and hands each image block to TGIFFrame::LoadFromStream, which leaves the raster
// data packed until Bitmap decodes it. For writing, EncodeFrames first gives frames without stored
// data an encoded part, then WriteStream lays out header, tables and frames in a buffer. Images
// assigned from one another share a TGIFData object, so UniqueImage splits it off before the
// global table or comment changes.
const char* const GIFVersionName[3] = {"", "87a", "89a"};
const char* const SGIFUnknownVersion = "Unknown GIF version";
const char* const SGIFEncodeError = "GIF image encoding error";
const char* const SGIFWrongColorCount = "Wrong number of colors; must be a power of 2";
const char* const SGIFUnknownExtension = "Unrecognized extension block: %.2x";
const char* const SGIFNoData = "No GIF Data to write";
const char* const SGIFCannotResize = "Cannot change the Size of a GIF image";

namespace {

const char* const SReadError = "Stream read error";
constexpr int MaxRepeatCount = 30000;
constexpr Int64 MaxGifField = 65535;
// Indexed by the ek constants, as FixedSizes is. ReadStream takes the position of a label in this
// array as the extension's Kind, so reordering either array alone would make blocks read and write
// with the wrong label or length.
constexpr Byte ExtensionLabels[4] = {0xF9, 0x01, 0xFF, 0xFE};
// Lengths include the leading size byte. A graphic control is 1 size byte + 4 data bytes + its
// zero terminator = 6, which is why no sub-blocks are read or written after one. An application
// block is 1 + 11 = 12, and a comment has no fixed part. TExtension::Fixed has room for the
// largest, 13.
constexpr int FixedSizes[4] = {6, 13, 12, 0};

[[noreturn]] void ReadError() { throw EInvalidGraphicOperation(SReadError); }
[[noreturn]] void EncodeError() { throw EInvalidGraphicOperation(SGIFEncodeError); }

TColor EntryColor(const TGIFColorTable& t, int i) {
    return TColor(RGB(t.Color(i).Red, t.Color(i).Green, t.Color(i).Blue));
}

// Returns the first match, or -1. When a table holds a colour twice the later entry cannot be
// found this way, so frames also remember the index they were read with (transparentIndex_).
int FindColor(const TGIFColorTable& t, TColor c) {
    if (c == clNone) return -1;
    const COLORREF rgb = ColorToRGB(c);
    for (int i = 0; i < t.Count(); ++i)
        if (COLORREF(EntryColor(t, i)) == rgb) return i;
    return -1;
}

// The weights add up to 256, so white stays 255 and no result exceeds a byte. Pure red gives 77 *
// 255 / 256 = 76, rounded down.
Byte GrayOf(Byte r, Byte g, Byte b) { return Byte((77 * r + 150 * g + 29 * b) / 256); }

TColor GrayColor(TColor c) {
    const COLORREF rgb = ColorToRGB(c);
    const Byte v = GrayOf(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return TColor(RGB(v, v, v));
}

void GrayTable(TGIFColorTable& t) {
    for (int i = 0; i < t.Count(); ++i) {
        const TGIFColorItem& e = t.Color(i);
        const Byte v = GrayOf(e.Red, e.Green, e.Blue);
        t.SetColor(i, {v, v, v});
    }
}

// The smallest b (1-8) with 2^b at least the count.
int BitsForCount(int count) {
    int b = 1;
    while (b < 8 && (1 << b) < count) ++b;
    return b;
}

// A count of 0 gives pf1bit, so GetPixelFormat can start from an image without a global table and
// raise the format from there with std::max.
TPixelFormat CountFormat(int count) {
    return count <= 2 ? pf1bit : count <= 16 ? pf4bit : count <= 256 ? pf8bit : pf24bit;
}

// A table of 2^bits entries; it shares Like's entries when they are the same.
void ReadTable(TStream* s, TGIFColorTable& t, int bits, const TGIFColorTable* Like = nullptr) {
    // The entries go into a local table first and are moved into t at the end, so a read that
    // raises leaves t as it was. bits must be 1 to 8: the raw buffer holds 3 * 256 bytes.
    TGIFColorTable read;
    read.Resize(1 << bits);
    Byte raw[768];
    s->ReadBuffer(raw, 3 * read.Count());
    for (int i = 0; i < read.Count(); ++i) read.SetColor(i, {raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]});
    if (Like) read.ShareIfSame(*Like);
    t = std::move(read);
}

// Entries past the count are written as black: a table always holds 2^bits entries.
void WriteTable(TStream* s, const TGIFColorTable& t, int bits) {
    std::vector<Byte> raw(size_t(3) << bits, 0);
    for (int i = 0; i < std::min(t.Count(), 1 << bits); ++i) {
        raw[size_t(3 * i)] = t.Color(i).Red;
        raw[size_t(3 * i + 1)] = t.Color(i).Green;
        raw[size_t(3 * i + 2)] = t.Color(i).Blue;
    }
    s->WriteBuffer(raw.data(), Int64(raw.size()));
}

void PutByte(TStream* s, Byte b) { s->WriteBuffer(&b, 1); }
void PutWord(TStream* s, Int64 v) {
    // Screen size, frame positions and frame sizes go through here, so a negative position or a
    // side above 65,535 stops the write instead of being cut to 16 bits.
    if (v < 0 || v > MaxGifField) EncodeError();
    Byte b[2];
    le::Store16(b, Word(v));
    s->WriteBuffer(b, 2);
}

// Each line as sub-blocks of at most 255 bytes (a longer line is split, not cut), then 0.
void WriteSubBlocks(TStream* s, TStrings* lines) {
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const AnsiString line = lines->Strings(i);
        // A line of 600 bytes becomes blocks of 255, 255 and 90. An empty line writes nothing,
        // because a block of length 0 would read as the terminator and end the extension early.
        for (size_t at = 0; at < line.size(); at += 255) {
            const size_t n = std::min<size_t>(255, line.size() - at);
            PutByte(s, Byte(n));
            s->WriteBuffer(line.data() + at, Int64(n));
        }
    }
    PutByte(s, 0);
}

// Data sub-blocks until a zero length or the end of the data; each non-empty one a line.
void ReadSubBlocks(TStream* s, TStringList& lines) {
    Byte len = 0;
    while (s->Read(&len, 1) == 1 && len != 0) {
        AnsiString line(len, '\0');
        // A block cut off by the end of the data is kept as far as it goes: the line shrinks to
        // the bytes received, is added if any are left, and the loop stops.
        const Int64 got = s->Read(line.data(), len);
        line.resize(size_t(got));
        if (!line.empty()) lines.Add(line);
        if (got < len) break;
    }
}

// Reads a byte range of another stream through a small window, so that a file is parsed
// without a copy of it whole in memory beside the frames made from it. The source is only
// read forwards; seeking back is served from the window, and past the range reads nothing.
class TGifReadAhead final : public TStream {
public:
    TGifReadAhead(TStream* Source, Int64 Size) : src_(Source), size_(Size) {}
    // Serves the request in pieces: from the window while pos_ lies inside it, else straight from
    // the source for a long run, else after refilling the window. The count is cut to the rest of
    // the range first, so the caller can get fewer bytes than asked for. With 6 bytes left in the
    // window, a request for 10 copies 6, refills and copies 4.
    Int64 Read(void* Buffer, Int64 Count) override {
        Count = std::min(Count, size_ - pos_);
        auto* out = static_cast<Byte*>(Buffer);
        Int64 done = 0;
        while (done < Count) {
            if (pos_ >= winAt_ && pos_ < winAt_ + winLen_) {
                const Int64 n = std::min(Count - done, winAt_ + winLen_ - pos_);
                std::memcpy(out + done, window_.data() + (pos_ - winAt_), size_t(n));
                pos_ += n;
                done += n;
            } else if (!Skip(pos_)) {
                break;
            } else if (Count - done >= WindowBytes) {
                // A long run goes straight to the caller.
                src_->ReadBuffer(out + done, Count - done);
                // read_ counts the source bytes consumed and has to advance with every read of the
                // source, since Skip measures from it. The window is left alone here, so bytes of
                // a long run cannot be read again by seeking back.
                read_ += Count - done;
                pos_ += Count - done;
                done = Count;
            } else {
                // The new window starts at pos_, which Skip has just made equal to read_, and
                // stops at the range's end so that bytes after the GIF stay in the source for
                // their next reader.
                winAt_ = pos_;
                winLen_ = std::min<Int64>(WindowBytes, size_ - pos_);
                window_.resize(size_t(WindowBytes));
                src_->ReadBuffer(window_.data(), winLen_);
                read_ += winLen_;
            }
        }
        return done;
    }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
        const Int64 from = Origin == soBeginning ? 0 : Origin == soCurrent ? pos_ : size_;
        // Moves the logical position only; the source is untouched until the next Read. Targets
        // outside the range are clamped to it.
        pos_ = std::clamp<Int64>(from + Offset, 0, size_);
        return pos_;
    }
    Int64 Size() override { return size_; }
    // Leaves the source at the end of the range, as a whole read of it would.
    void Finish() { Skip(size_); }

private:
    static constexpr Int64 WindowBytes = 64 << 10;
    // Brings the source up to range offset At; false when it is already past it.
    bool Skip(Int64 At) {
        // Source bytes already consumed cannot be fetched again. Read takes false as the end of
        // what it can deliver and returns a short count. Forward gaps are read into a scratch
        // buffer and dropped.
        if (At < read_) return false;
        Byte sink[4096];
        while (read_ < At) {
            const Int64 n = std::min<Int64>(At - read_, sizeof sink);
            src_->ReadBuffer(sink, n);
            read_ += n;
        }
        return true;
    }
    TStream* src_;
    Int64 size_, pos_ = 0, read_ = 0, winAt_ = 0, winLen_ = 0;
    std::vector<Byte> window_;
};

bool IsLoopExtension(const TExtension& e) {
    if (e.Kind != ekApplication || !e.Data || e.Data->Count() < 1) return false;
    const int n = std::min<int>(e.Fixed[0], 11);
    static const char* const ids[2] = {"NETSCAPE2.0", "ANIMEXTS1.0"};
    bool match = false;
    for (const char* id : ids)
        if (std::memcmp(&e.Fixed[1], id, size_t(n)) == 0) match = true;
    const AnsiString first = e.Data->Strings(0);
    // The data must hold the sub-block id 1 and two count bytes. ReadStream relies on the length
    // test here when it reads s[1] and s[2].
    return match && first.size() >= 3 && Byte(first[0]) == 1;
}

// The table as 256 bitmap palette entries; entries past its count hold 128 in all four bytes.
std::array<Cardinal, 256> PaletteEntries(const TGIFColorTable& t) {
    std::array<Cardinal, 256> p;
    for (int i = 0; i < 256; ++i) {
        const TGIFColorItem& c = t.Color(i);
        p[size_t(i)] = i < t.Count() ? Cardinal(c.Blue) | (Cardinal(c.Green) << 8) | (Cardinal(c.Red) << 16)
                                   : 0x80808080u;
    }
    return p;
}

// Index of pixel x in a row of 1-, 4- or 8-bit indexes.
int IndexAt(const Byte* Src, int x, int BitCount) {
    if (BitCount == 8) return Src[x];
    return BitCount == 4 ? (Src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15 : (Src[x >> 3] >> (7 - (x & 7))) & 1;
}

// Bytes of a row of a pixel mask: a bit a pixel, rows 32-bit aligned as a 1-bit picture's.
Int64 MaskStride(int W) { return (Int64(W) + 31) / 32 * 4; }

// Sets the mask's bits (most significant first) of the row's pixels of entry Index.
void MarkRow(const Byte* Src, int W, int BitCount, int Index, Byte* Mask) {
    for (int x = 0; x < W; ++x)
        if (IndexAt(Src, x, BitCount) == Index) Mask[x >> 3] |= Byte(0x80 >> (x & 7));
}

// One row of 1-, 4- or 8-bit indexes as opaque 32-bit pixels in the palette's colours.
void ExpandRow(const Byte* Src, Cardinal* Dst, int W, int BitCount, const std::array<Cardinal, 256>& Palette) {
    if (BitCount == 8) {
        for (int x = 0; x < W; ++x) Dst[x] = Palette[Src[x]] | 0xFF000000u;
        return;
    }
    for (int x = 0; x < W; ++x) Dst[x] = Palette[size_t(IndexAt(Src, x, BitCount))] | 0xFF000000u;
}

// Whether another entry of the table holds entry Index's colour.
bool SharesColor(const TGIFColorTable& t, int Index) {
    const TGIFColorItem& c = t.Color(Index);
    for (int i = 0; i < t.Count(); ++i)
        if (i != Index && t.Color(i).Red == c.Red && t.Color(i).Green == c.Green &&
            t.Color(i).Blue == c.Blue)
            return true;
    return false;
}

// A bitmap of the bottom-up 1-, 4- or 8-bit pixels in the palette's colours, with the pixel
// format of the bits; filled a band of rows at a time, so that no second picture of its size
// is ever held.
std::unique_ptr<TBitmap> IndexedBitmap(const Byte* Bits, int W, int H, int BitCount,
                                       const std::array<Cardinal, 256>& Palette) {
    const TPixelFormat pf = BitCount == 1 ? pf1bit : BitCount == 4 ? pf4bit : pf8bit;
    auto b = std::make_unique<TBitmap>(W, H, pf);
    if (b->Empty()) throw EOutOfResources("Out of system resources");
    const Int64 stride = DibStride(W, BitCount);
    // A band holds about a million pixels, 4 MB at 32 bits: a width of 1,000 gives 1,048 rows at a
    // time. The outer max keeps one row per band when the width alone exceeds that, as a band of 0
    // rows would never advance the loop.
    const int band = std::max(1, std::min(H, (1 << 20) / W));
    std::vector<Cardinal> rows(size_t(W) * size_t(band));
    BITMAPINFO info;
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biBitCount = 32;
    TCanvas* canvas = b->Canvas();
    for (int top = 0; top < H; top += band) {
        const int n = std::min(band, H - top);
        for (int r = 0; r < n; ++r)
            ExpandRow(Bits + (H - 1 - (top + r)) * stride, rows.data() + size_t(r) * size_t(W), W, BitCount, Palette);
        info.bmiHeader.biHeight = -n;  // top-down band
        if (StretchDIBits(canvas, 0, top, W, n, 0, 0, W, n, rows.data(), &info, DIB_RGB_COLORS, SRCCOPY) != n)
            throw EOutOfResources("Out of system resources");
    }
    return b;
}

}  // namespace

// Six jiffies are 100 ms, so a rate of 60 gives 1,000 and a rate of 10 gives 166, rounded down.
// The upper limit is 65,535 hundredths of a second, the largest delay a graphic control can store.
Cardinal JiffiesToMSecs(Int64 Rate) {
    const Int64 ms = Rate * 100 / 6;
    return Cardinal(std::clamp<Int64>(ms, 0, MaxGifField * 10));
}

// ---- TGIFColorTable -----------------------------------------------------------------------------
void TGIFColorTable::Resize(int N) {
    // A new block is always allocated, even for the same count, so tables that shared the old
    // entries keep them unchanged.
    count_ = std::clamp(N, 0, 256);
    entries_ = count_ ? std::make_shared<TGIFColorItem[]>(size_t(count_)) : nullptr;
}

void TGIFColorTable::SetColor(int I, const TGIFColorItem& C) {
    if (I < 0 || I >= count_) return;
    // Copy on write: with another holder of the block, the entries are copied before the change.
    // Without this, recolouring one frame's table would recolour the global table or other frames'
    // tables that share the block.
    if (entries_.use_count() > 1) {
        auto own = std::make_shared<TGIFColorItem[]>(size_t(count_));
        std::copy_n(entries_.get(), count_, own.get());
        entries_ = std::move(own);
    }
    entries_[size_t(I)] = C;
}

void TGIFColorTable::ShareIfSame(const TGIFColorTable& Other) {
    // Tables of different counts never share, since count_ is kept per table and the block has
    // exactly that many entries. The pointer test skips the comparison for tables that share
    // already.
    if (count_ != Other.count_ || entries_ == Other.entries_) return;
    for (int i = 0; i < count_; ++i) {
        const TGIFColorItem &a = entries_[size_t(i)], &b = Other.entries_[size_t(i)];
        if (a.Red != b.Red || a.Green != b.Green || a.Blue != b.Blue) return;
    }
    entries_ = Other.entries_;
}

// ---- TExtension, TGIFData ---------------------------------------------------------------------
TExtension::TExtension() = default;
TExtension::~TExtension() = default;

void TExtension::Assign(TPersistent* Source) {
    if (auto* e = dynamic_cast<TExtension*>(Source)) {
        if (e == this) return;
        Kind = e->Kind;
        Fixed = e->Fixed;
        if (e->Data) {
            if (!Data) Data = std::make_unique<TStringList>();
            Data->Assign(e->Data.get());
        } else if (Data) {
            Data->Clear();
        }
        return;
    }
    TPersistent::Assign(Source);
}

TGIFData::TGIFData() : Comment(std::make_unique<TStringList>()) {}
TGIFData::~TGIFData() = default;
void TGIFData::FreeHandle() { Comment->Clear(); }
void TGIFItem::FreeHandle() {
    if (ImageData) ImageData->Clear();
}

void TSharedImage::Release() {
    // The object deletes itself when the last reference goes, so no member may be touched after
    // this call by a holder that has given its reference back. FreeHandle runs before the
    // destructor, while the derived part still exists for the virtual call.
    if (refCount_ <= 0) return;
    if (--refCount_ == 0) {
        FreeHandle();
        delete this;
    }
}

// ---- TGIFFrame ----------------------------------------------------------------------------------
TGIFFrame::TGIFFrame(TGIFImage* AOwner) : owner_(AOwner) { NewImage(); }
TGIFFrame::~TGIFFrame() = default;

// Starts a fresh encoded part instead of emptying the current one, so frames sharing the old item
// keep their data. bitmap_ and extensions_ are left as they are; callers that need them gone drop
// them themselves.
void TGIFFrame::NewImage() {
    item_ = TSharedImageRef<TGIFItem>::Make();
    grayscale_ = corrupted_ = interlaced_ = localColors_ = false;
    transparentColor_ = clNone;
    transparentIndex_ = -1;
    topLeft_ = TPoint{0, 0};
    animateInterval_ = 0;
    disposal_ = dmUndefined;
    DropDrawCache();
}

void TGIFFrame::NewBitmap() {
    bitmap_ = std::make_unique<TBitmap>();
    DropDrawCache();
}

// Must follow any change of the picture, the table or the transparent colour: the mask describes
// one decoded picture and one index, and an outdated mask would leave out the wrong pixels.
void TGIFFrame::DropDrawCache() {
    mask_ = {};
    maskIndex_ = -1;
    maskSize_ = TPoint{0, 0};
}

void TGIFFrame::OwnerChanged() {
    if (owner_) owner_->FrameChanged();
}

// Returns the kept picture or decodes the stored data once. An empty bitmap is put in place first,
// so when decoding raises, HasBitmap stays false and the next call tries again. A frame with
// neither picture nor data yields that empty bitmap, not null.
TBitmap* TGIFFrame::Bitmap() {
    if (HasBitmap()) return bitmap_.get();
    NewBitmap();
    if (!HasImageData() || item_->Size.X <= 0 || item_->Size.Y <= 0) return bitmap_.get();
    bitmap_ = DecodeBitmap(PaletteEntries(item_->ColorMap), KeyedIndex());
    return bitmap_.get();
}

// Stored data is required because the mask is made from the decoded indexes; a frame holding only
// a bitmap has no indexes to tell two entries of equal colour apart. Usual tables give -1 and cost
// no mask.
int TGIFFrame::KeyedIndex() const {
    const int idx = TransparentIndexToWrite();
    return idx >= 0 && HasImageData() && SharesColor(item_->ColorMap, idx) ? idx : -1;
}

// Decodes the raster data a second time, as the kept picture holds colours and no longer the
// indexes. The index buffer is dropped on return; only one bit per pixel stays.
void TGIFFrame::MakeMask(int Index) {
    const int w = item_->Size.X, h = item_->Size.Y, bitCount = PixelBitCount();
    const Int64 indexBytes = CheckedImageSize(bitCount), stride = DibStride(w, bitCount);
    const Int64 maskStride = MaskStride(w);
    std::vector<Byte> indexes(static_cast<size_t>(indexBytes));
    DecodePixels(indexes.data(), indexBytes, bitCount, true);
    mask_.assign(static_cast<size_t>(maskStride * h), 0);
    for (int y = 0; y < h; ++y)
        MarkRow(&indexes[size_t(y * stride)], w, bitCount, Index, &mask_[size_t(y * maskStride)]);
    maskIndex_ = Index;
    maskSize_ = TPoint{w, h};
}

// Needs a positive size, which Bitmap checks. 1-bit frames take the banded route of IndexedBitmap;
// 4- and 8-bit frames are expanded in place inside the 32-bit bitmap. Either way the mask is built
// in a local buffer and stored last, so a failed decode leaves the frame's old mask fields alone.
std::unique_ptr<TBitmap> TGIFFrame::DecodeBitmap(const std::array<Cardinal, 256>& Palette, int MaskIndex) {
    // Built straight from the decoded indexes: a detour through a bitmap file would be read
    // back under the toolkit's picture size limit, far below what a GIF frame may hold.
    const int w = item_->Size.X, h = item_->Size.Y, bitCount = PixelBitCount();
    const Int64 indexBytes = CheckedImageSize(bitCount);
    const Int64 maskStride = MaskStride(w);
    std::vector<Byte> mask;
    if (MaskIndex >= 0) mask.assign(static_cast<size_t>(maskStride * h), 0);
    auto keepMask = [&] {
        mask_ = std::move(mask);
        maskIndex_ = mask_.empty() ? -1 : MaskIndex;
        maskSize_ = mask_.empty() ? TPoint{0, 0} : TPoint{w, h};
    };
    if (bitCount == 1) {
        // Only 4- and 8-bit pictures keep their colours when given their format afterwards.
        std::vector<Byte> bits(static_cast<size_t>(indexBytes));
        DecodePixels(bits.data(), indexBytes, bitCount, false);
        auto b = IndexedBitmap(bits.data(), w, h, bitCount, Palette);
        const Int64 stride = DibStride(w, bitCount);
        if (!mask.empty())
            for (int y = 0; y < h; ++y)
                MarkRow(&bits[size_t((h - 1 - y) * stride)], w, bitCount, MaskIndex, &mask[size_t(y * maskStride)]);
        keepMask();
        return b;
    }
    // Filled through its 32-bit rows, one block top row first, then given the format of its
    // bits (held alike). The indexes, top row first, are decoded into the tail of that block:
    // row y's pixels end before row y + 1's indexes begin, so spreading the rows from the top
    // down reads every index before it is overwritten, and no second buffer of the frame's
    // size is held.
    auto b = std::make_unique<TBitmap>(w, h, pf32bit);
    if (b->Empty()) throw EOutOfResources("Out of system resources");
    // The in-place spreading works because an index row is never longer than a pixel row. For 5 x
    // 2 pixels at 8 bits, rowBytes is 20 and stride 8, so the indexes start at 40 - 16 = 24. Row 0
    // writes bytes 0 to 19, before row 1's indexes at 32.
    const Int64 rowBytes = Int64(w) * 4, stride = DibStride(w, bitCount);
    auto* first = static_cast<Byte*>(b->ScanLine(0));
    Byte* indexes = first + h * rowBytes - indexBytes;
    // LzwDecode expects a zero-filled buffer; rows that damaged data never reaches then show entry
    // 0 instead of leftover bytes.
    std::memset(indexes, 0, size_t(indexBytes));
    DecodePixels(indexes, indexBytes, bitCount, true);
    // Each row's indexes are copied out first because its own pixels may overwrite them. In the 5
    // x 2 case, row 1 writes bytes 20 to 39 while its indexes sit at 32 to 39.
    std::vector<Byte> row(static_cast<size_t>(stride));
    for (int y = 0; y < h; ++y) {
        std::memcpy(row.data(), indexes + y * stride, size_t(stride));
        ExpandRow(row.data(), reinterpret_cast<Cardinal*>(first + y * rowBytes), w, bitCount, Palette);
        if (!mask.empty()) MarkRow(row.data(), w, bitCount, MaskIndex, &mask[size_t(y * maskStride)]);
    }
    // The change of format comes after the last row is written: until then, first and rowBytes
    // describe the 32-bit layout.
    b->SetPixelFormat(bitCount == 4 ? pf4bit : pf8bit);
    keepMask();
    return b;
}

int TGIFFrame::GetWidth() {
    if (HasBitmap()) return bitmap_->Width();
    return HasImageData() ? std::max(0, item_->Size.X) : 0;
}

int TGIFFrame::GetHeight() {
    if (HasBitmap()) return bitmap_->Height();
    return HasImageData() ? std::max(0, item_->Size.Y) : 0;
}

int TGIFFrame::GetColorCount() {
    if (item_->ColorMap.Count()) return item_->ColorMap.Count();
    if (HasBitmap()) {
        switch (bitmap_->PixelFormat()) {
        case pf1bit: return 2;
        case pf4bit: return 16;
        case pf8bit: return 256;
        default: return 0;
        }
    }
    return 0;
}

void TGIFFrame::SetTopLeft(const TPoint& P) {
    if (P.X == topLeft_.X && P.Y == topLeft_.Y) return;
    topLeft_ = P;
    GrowOwnerScreen();
    OwnerChanged();
}

// Enlarges the owner's screen to cover this frame but never shrinks it; UpdateScreenSize computes
// it afresh from the frames. It uses item_->Size, so a frame that has only a bitmap adds just its
// position.
void TGIFFrame::GrowOwnerScreen() {
    if (!owner_) return;
    // In 64 bits: a position near the top of the range must not wrap the sum.
    auto grow = [](int& side, Int64 end) { side = int(std::max<Int64>(side, std::min<Int64>(end, INT32_MAX))); };
    grow(owner_->screenWidth_, Int64(item_->Size.X) + topLeft_.X);
    grow(owner_->screenHeight_, Int64(item_->Size.Y) + topLeft_.Y);
}

void TGIFFrame::SetTransparentColor(TColor Value) {
    if (Value == transparentColor_) return;
    transparentColor_ = Value;
    transparentIndex_ = -1;  // set by colour: looked up when written
    DropDrawCache();
    // Transparency, delay and disposal live in a graphic control block, which exists only in
    // version 89a, so setting one raises the version. Clearing the value does not lower it again.
    if (Value != clNone && owner_) owner_->version_ = gv89a;
    OwnerChanged();
}

void TGIFFrame::SetAnimateInterval(Cardinal Value) {
    if (Value == animateInterval_) return;
    animateInterval_ = Value;
    if (Value != 0 && owner_) owner_->version_ = gv89a;
    OwnerChanged();
}

void TGIFFrame::SetDisposalMethod(TDisposalMethod Value) {
    if (Value == disposal_) return;
    disposal_ = Value;
    if (Value != dmUndefined && owner_) owner_->version_ = gv89a;
    OwnerChanged();
}

TStrings* TGIFFrame::FindComment(bool Create) {
    // Searches from the back, so the last comment extension wins when a frame has several. With
    // Create false the result can be null, either for want of a comment or because the one found
    // has no list yet.
    for (auto it = extensions_.rbegin(); it != extensions_.rend(); ++it) {
        if ((*it)->Kind != ekComment) continue;
        if (!(*it)->Data && Create) (*it)->Data = std::make_unique<TStringList>();
        return (*it)->Data.get();
    }
    if (!Create) return nullptr;
    auto e = std::make_unique<TExtension>();
    e->Kind = ekComment;
    e->Data = std::make_unique<TStringList>();
    extensions_.push_back(std::move(e));
    return extensions_.back()->Data.get();
}

TStrings* TGIFFrame::GetComment() { return FindComment(true); }
void TGIFFrame::SetComment(TStrings* Value) { GetComment()->Assign(Value); }

// The remembered index counts only while its entry still holds the transparent colour; otherwise
// the first entry of that colour is used. With entries 3 and 7 both white and index 7 read from
// the file, 7 is kept, where a search by colour would give 3.
int TGIFFrame::TransparentIndexToWrite() const {
    if (transparentColor_ == clNone) return -1;
    const TGIFColorTable& t = item_->ColorMap;
    if (transparentIndex_ >= 0 && transparentIndex_ < t.Count() &&
        COLORREF(EntryColor(t, transparentIndex_)) == ColorToRGB(transparentColor_))
        return transparentIndex_;
    return FindColor(t, transparentColor_);
}

void TGIFFrame::LoadFromStream(TStream* Stream, std::vector<std::unique_ptr<TExtension>> Extensions,
                               std::vector<Byte>& Gathered, TGIFColorTable& LastTable) {
    // Expects the stream just after the 0x2C separator, and item_->BitsPerPixel already set from
    // the global table by ReadStream. A local table found here overrides that value.
    extensions_ = std::move(Extensions);
    item_->ImageData = std::make_unique<TMemoryStream>();
    try {
        // The nine descriptor bytes are left, top, width and height as 16-bit values, low byte
        // first, and a flag byte. In the flags, 0x80 means a local table, 0x40 interlaced rows,
        // and the low three bits plus 1 give the table's bits: 0x87 means 256 local entries.
        Byte d[9];
        Stream->ReadBuffer(d, 9);
        interlaced_ = d[8] & 0x40;
        if (d[8] & 0x80) {
            item_->BitsPerPixel = (d[8] & 7) + 1;
            ReadTable(Stream, item_->ColorMap, item_->BitsPerPixel, &LastTable);
            LastTable = item_->ColorMap;
            localColors_ = true;
        } else {
            localColors_ = false;
            item_->ColorMap = TGIFColorTable{};
        }
        // The first gathered byte is the minimum code size; the sub-blocks follow with their
        // length bytes and terminator kept. The stored data thus has the layout LzwDecode reads
        // and can be written back unchanged by WriteRasterData.
        Gathered.resize(1);
        Stream->ReadBuffer(Gathered.data(), 1);
        Byte b = 0;
        while (Stream->Read(&b, 1) == 1) {
            const size_t at = Gathered.size();
            if (b == 0) {
                Gathered.push_back(b);
                break;
            }
            // A sub-block longer than the rest of the stream is dropped whole. The blocks before
            // it stay, and moving to the end makes ReadStream treat the file as finished.
            if (Stream->Size() - Stream->Position() < b) {
                corrupted_ = true;
                Stream->Seek(0, soEnd);
                break;
            }
            Gathered.resize(at + 1 + b);
            Gathered[at] = b;
            Stream->ReadBuffer(Gathered.data() + at + 1, b);
        }
        if (corrupted_ && !GIFLoadCorrupted) ReadError();
        TMemoryStream* data = item_->ImageData.get();
        data->SetSize(Int64(Gathered.size()));
        std::memcpy(data->Memory(), Gathered.data(), Gathered.size());
        data->SetPosition(0);
        int w = le::Load16(d + 4), h = le::Load16(d + 6);
        // A zero width or height takes the screen's, which ReadStream has set from the header
        // before any frame is loaded.
        if (w == 0 && owner_) w = owner_->screenWidth_;
        if (h == 0 && owner_) h = owner_->screenHeight_;
        topLeft_ = TPoint{le::Load16(d), le::Load16(d + 2)};
        item_->Size = TPoint{w, h};
        item_->PackedFields = d[8];
        // Each frame holds the table it decodes with, also when it is the global one. This must
        // come before the extension loop, which looks the transparent index up in this table.
        if (!localColors_ && owner_) item_->ColorMap = owner_->data_->ColorMap;
        animateInterval_ = 0;
        // Applies the graphic controls in file order. The last one decides disposal, and an index
        // past the table changes neither transparentColor_ nor transparentIndex_.
        for (const auto& e : extensions_) {
            if (e->Kind != ekGraphicControl) continue;
            const Byte packed = e->Fixed[1], index = e->Fixed[4];
            if (packed & 1) {
                if (index < item_->ColorMap.Count()) {
                    transparentColor_ = EntryColor(item_->ColorMap, index);
                    transparentIndex_ = index;
                }
            } else {
                transparentColor_ = clNone;
                transparentIndex_ = -1;
            }
            // With several controls the longest delay wins. A stored 25 hundredths becomes 250 ms.
            animateInterval_ = std::max<Cardinal>(animateInterval_, Cardinal(le::Load16(&e->Fixed[2])) * 10);
            disposal_ = TDisposalMethod((packed >> 2) & 7);
        }
    } catch (...) {
        // A frame whose load failed must not report HasImageData, so the data goes before the
        // error is passed on.
        item_->ImageData.reset();
        throw;
    }
}

int TGIFFrame::PixelBitCount() const {
    const int bpp = item_->BitsPerPixel;
    // Bitmaps have no 2-, 3-, 5-, 6- or 7-bit formats, so those widths are decoded into the next
    // larger one: 3 bits into 4, 6 bits into 8. A width of 0, as when the file gave the frame no
    // table at all, raises an error.
    const int bitCount = bpp == 1 ? 1 : bpp >= 2 && bpp <= 4 ? 4 : bpp >= 5 && bpp <= 8 ? 8 : 0;
    if (!bitCount) throw EInvalidGraphicOperation(SGIFWrongColorCount);
    return bitCount;
}

Int64 TGIFFrame::CheckedImageSize(int BitCount) const {
    const int w = item_->Size.X, h = item_->Size.Y;
    const Int64 imageSize = DibImageSize(w, h, BitCount);  // refuses huge sizes before allocating
    item_->ImageData->SetPosition(0);
    // Stops a small file that declares a huge frame before the pixel buffer is allocated: stored
    // data that cannot yield w * h pixels is refused even if GIFLoadCorrupted is set.
    if (Int64(w) * h > LzwPixelCapacity(item_->ImageData.get())) throw EInvalidGraphicOperation(SGIFDecodeError);
    return imageSize;
}

// The stored data is rewound each time, as it may be decoded more than once (picture, then mask).
// Bits must be zeroed by the caller. Damage that was tolerated is recorded in corrupted_, which
// GetCorrupted reports for the image.
void TGIFFrame::DecodePixels(Byte* Bits, Int64 ImageSize, int BitCount, bool TopDown) {
    item_->ImageData->SetPosition(0);
    TLzwProgress hook = owner_ ? owner_->ProgressHook() : TLzwProgress{};
    if (LzwDecode(item_->ImageData.get(),
                  TGifPixels{item_->Size.X, item_->Size.Y, BitCount, Bits, ImageSize, TopDown}, interlaced_,
                  item_->BitsPerPixel, GIFLoadCorrupted, hook))
        corrupted_ = true;
}

void TGIFFrame::SaveToBitmapStream(TMemoryStream* Stream) {
    const int bitCount = PixelBitCount();
    const int w = item_->Size.X, h = item_->Size.Y;
    const Int64 imageSize = CheckedImageSize(bitCount);
    const int entries = 1 << bitCount;
    const Int64 offset = 54 + 4 * entries;
    std::vector<Byte> head(size_t(offset), 0);
    Byte* p = head.data();
    p[0] = 'B';
    p[1] = 'M';
    le::Store32(p + 2, Cardinal(imageSize + offset));
    le::Store32(p + 10, Cardinal(offset));
    le::Store32(p + 14, 40);
    le::Store32(p + 18, Cardinal(w));
    le::Store32(p + 22, Cardinal(h));
    le::Store16(p + 26, 1);
    le::Store16(p + 28, Word(bitCount));
    le::Store32(p + 34, Cardinal(imageSize));
    const std::array<Cardinal, 256> palette = PaletteEntries(item_->ColorMap);
    for (int i = 0; i < entries; ++i) le::Store32(p + 54 + 4 * i, palette[size_t(i)]);
    Stream->Clear();
    Stream->WriteBuffer(head.data(), offset);
    Stream->SetSize(offset + imageSize);  // zero-filled
    DecodePixels(static_cast<Byte*>(Stream->Memory()) + offset, imageSize, bitCount, false);
    Stream->SetPosition(0);
}

// Goes by way of a bitmap file in memory, which EncodeBitmapStream parses. Bitmaps of 1, 4 or 8
// bits are saved as they are; other formats are first reduced to 8 bits, in greys if the frame is
// marked grayscale.
void TGIFFrame::EncodeRasterData() {
    if (!HasBitmap()) throw EInvalidGraphicOperation(SGIFNoData);
    std::unique_ptr<TMemoryStream> s;
    const TPixelFormat pf = bitmap_->PixelFormat();
    if (pf == pf1bit || pf == pf4bit || pf == pf8bit) {
        s = std::make_unique<TMemoryStream>();
        bitmap_->SaveToStream(s.get());
    } else {
        const TMappingMethod method = grayscale_ ? mmGrayscale : DefaultMappingMethod;
        s.reset(BitmapToMemoryStream(bitmap_.get(), pf8bit, method));
        if (method == mmGrayscale) grayscale_ = true;
    }
    EncodeBitmapStream(s.get());
}

// Callers replace item_ beforehand, so the table, data and size set here belong to this frame
// alone. The stream is read through its bytes, whatever its position.
void TGIFFrame::EncodeBitmapStream(TMemoryStream* Stream) {
    const std::vector<Byte>& b = Stream->Bytes();
    // The length test must come first: the header fields read below reach up to byte 49.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') EncodeError();
    const Int64 offBits = le::Load32(&b[10]), headerSize = le::Load32(&b[14]);
    const std::int32_t w = std::int32_t(le::Load32(&b[18])), rawH = std::int32_t(le::Load32(&b[22]));
    const int bitCount = le::Load16(&b[28]);
    const Cardinal compression = le::Load32(&b[30]), clrUsed = le::Load32(&b[46]);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) EncodeError();
    // INT32_MIN is ruled out before std::abs, which cannot represent its positive value. Sides
    // above 65,535 are refused here because the image descriptor has only 16 bits for them.
    if (compression != 0 || w <= 0 || rawH == 0 || rawH == INT32_MIN || w > MaxGifField ||
        std::abs(rawH) > MaxGifField || headerSize < 40)
        EncodeError();
    const int h = std::abs(rawH);
    const int colors = 1 << bitCount;
    const Int64 stride = DibStride(w, bitCount), imageSize = DibImageSize(w, h, bitCount);
    if (offBits < 14 + headerSize || offBits + imageSize > Int64(b.size())) EncodeError();
    interlaced_ = false;
    item_->ColorMap.Resize(colors);
    // The smallest of three limits: what the depth allows, what the header says is used (0 means
    // all), and what fits before the pixels. An 8-bit file with 16 colours used and pixels at 118
    // gives min(256, 16, (118 - 14 - 40) / 4 = 16) = 16; the other 240 entries stay black.
    const Int64 stored = std::min<Int64>({Int64(colors), clrUsed ? Int64(clrUsed) : colors,
                                          (offBits - 14 - headerSize) / 4});
    for (Int64 i = 0; i < stored; ++i) {
        const Byte* q = &b[size_t(14 + headerSize + 4 * i)];
        item_->ColorMap.SetColor(int(i), {q[2], q[1], q[0]});
    }
    // The coder reads bottom-up rows; a top-down file is turned over first.
    std::vector<Byte> flipped;
    const Byte* bits = &b[size_t(offBits)];
    if (rawH < 0) {
        flipped.resize(size_t(imageSize));
        for (int y = 0; y < h; ++y)
            std::memcpy(&flipped[size_t(Int64(h - 1 - y) * stride)], bits + Int64(y) * stride, size_t(stride));
        bits = flipped.data();
    }
    item_->ImageData = std::make_unique<TMemoryStream>();
    try {
        LzwEncode(item_->ImageData.get(), TGifPixels{w, h, bitCount, const_cast<Byte*>(bits), imageSize}, false,
                  owner_ ? owner_->ProgressHook() : TLzwProgress{});
    } catch (const EAbort&) {
        // Cancelling from the progress event leaves the encoded data half written, so the frame is
        // reset before the abort goes on.
        NewImage();
        throw;
    }
    item_->ImageData->SetPosition(0);
    item_->BitsPerPixel = BitsForCount(colors);
    // The first encoded frame of an image without a global table supplies one and then needs no
    // local table; later frames keep theirs as local. UniqueImage comes before the assignment
    // because the data object may also belong to another image.
    if (owner_ && owner_->data_->ColorMap.Count() > 0) {
        localColors_ = true;
    } else {
        if (owner_) {
            owner_->UniqueImage();
            owner_->data_->ColorMap = item_->ColorMap;
            owner_->data_->BitsPerPixel = item_->BitsPerPixel;
        }
        localColors_ = false;
    }
    item_->Size = TPoint{w, h};
    GrowOwnerScreen();
}

// Brings the extension list into line with the frame's fields just before writing. The last
// graphic control is reused, so its other flag bits survive; a new one is made only when a delay,
// transparent colour or disposal needs it.
void TGIFFrame::UpdateExtensions() {
    TExtension* gc = nullptr;
    for (auto& e : extensions_)
        if (e->Kind == ekGraphicControl) gc = e.get();
    if (!gc && (animateInterval_ != 0 || transparentColor_ != clNone || disposal_ != dmUndefined)) {
        auto e = std::make_unique<TExtension>();
        e->Kind = ekGraphicControl;
        // The block size: four data bytes follow. The terminator at Fixed[5] is already 0, as the
        // array is zero-initialised.
        e->Fixed[0] = 4;
        gc = e.get();
        extensions_.push_back(std::move(e));
    }
    if (gc) {
        // The interval holds any 16-bit delay; a longer one is written as the longest.
        le::Store16(&gc->Fixed[2], Word(std::min<Cardinal>(animateInterval_ / 10, 65535)));
        const int idx = TransparentIndexToWrite();
        if (idx >= 0) {
            gc->Fixed[4] = Byte(idx);
            gc->Fixed[1] |= 1;
        } else {
            gc->Fixed[1] &= Byte(~1);
        }
        // Disposal occupies bits 2 to 4, the mask 0x1C. A value of 2 is written as 0x08, and the
        // transparency flag in bit 0 set above is kept.
        gc->Fixed[1] = Byte((gc->Fixed[1] & ~0x1C) | ((disposal_ & 7) << 2));
    }
    std::erase_if(extensions_, [](const std::unique_ptr<TExtension>& e) {
        return e->Kind == ekComment && (!e->Data || e->Data->Count() == 0);
    });
    // Extension blocks belong to version 89a. WriteStream writes the version text after this has
    // run for all frames, so the header agrees with the blocks.
    if (!extensions_.empty() && owner_) owner_->version_ = gv89a;
}

// Requires stored data and updated extensions, which EncodeFrames provides. The extensions go
// first because a graphic control applies to the image that follows it. The descriptor must
// precede the table, as it sets the BitsPerPixel that decides the table's length.
void TGIFFrame::WriteTo(TStream* Stream) {
    for (const auto& e : extensions_) {
        PutByte(Stream, 0x21);
        PutByte(Stream, ExtensionLabels[e->Kind & 3]);
        Stream->WriteBuffer(e->Fixed.data(), FixedSizes[e->Kind & 3]);
        if (e->Kind != ekGraphicControl) WriteSubBlocks(Stream, e->Data.get());
    }
    WriteImageDescriptor(Stream);
    WriteLocalColorMap(Stream);
    WriteRasterData(Stream);
}

void TGIFFrame::WriteImageDescriptor(TStream* Stream) {
    PutByte(Stream, 0x2C);
    PutWord(Stream, topLeft_.X);
    PutWord(Stream, topLeft_.Y);
    PutWord(Stream, item_->Size.X);
    PutWord(Stream, item_->Size.Y);
    Byte packed = 0;
    if (localColors_) {
        item_->BitsPerPixel = BitsForCount(item_->ColorMap.Count());
        // A local table of 256 entries gives 0x80 + 8 - 1 = 0x87. Without a local table the size
        // bits stay 0 and readers use the global table.
        packed = Byte(0x80 + item_->BitsPerPixel - 1);
    }
    if (interlaced_) packed |= 0x40;
    PutByte(Stream, packed);
}

void TGIFFrame::WriteLocalColorMap(TStream* Stream) {
    if (localColors_) WriteTable(Stream, item_->ColorMap, item_->BitsPerPixel);
}

void TGIFFrame::WriteRasterData(TStream* Stream) {
    const std::vector<Byte>& data = item_->ImageData->Bytes();
    Stream->WriteBuffer(data.data(), Int64(data.size()));
}

void TGIFFrame::Draw(TCanvas* ACanvas, const TRect& ARect, bool Transparent) {
    TBitmap* b = Bitmap();
    // Nothing is drawn for a frame without a picture. Bitmap has run by now, so when it decoded
    // just now the mask for the keyed index is already in place and MakeMask is skipped.
    if (b->Empty()) return;
    if (!Transparent || transparentColor_ == clNone) {
        ACanvas->StretchDraw(ARect, b);
        return;
    }
    // The transparent entry's colour marks exactly its pixels unless another entry has it
    // too; then a mask of the entry's pixels does, made with the picture (or on the first
    // such drawing) and kept for the next.
    if (const int idx = KeyedIndex(); idx >= 0) {
        // Happens when the picture was decoded before the transparent colour was set, since
        // SetTransparentColor drops the mask but keeps the bitmap.
        if (maskIndex_ != idx) MakeMask(idx);
        // A picture its user has given another size is no longer what the mask describes.
        if (maskSize_.X == b->Width() && maskSize_.Y == b->Height()) {
            TCanvas* from = b->Canvas();
            from->Lock();
            auto unlock = ScopeExit([&] { from->Unlock(); });
            TransparentMaskBlt(ACanvas, ARect.Left, ARect.Top, ARect.Width() < 1 ? b->Width() : ARect.Width(),
                               ARect.Height() < 1 ? b->Height() : ARect.Height(), from, 0, 0, b->Width(),
                               b->Height(), mask_.data(), int(MaskStride(b->Width())));
            return;
        }
    }
    StretchBitmapRectTransparent(ACanvas, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), TRect{}, b,
                                 transparentColor_);
}

void TGIFFrame::GrayscaleImage(bool ForceEncoding) {
    if (grayscale_ || (!HasBitmap() && !HasImageData())) return;
    if (HasImageData() && item_->ColorMap.Count() > 0) {
        bitmap_.reset();
        // The index must be taken before the table turns grey: afterwards several entries may
        // share one grey, and a search by colour could pick another entry. Kept in
        // transparentIndex_, it still names the same pixels, and KeyedIndex sees to a mask if the
        // grey is shared.
        const int idx = TransparentIndexToWrite();
        GrayTable(item_->ColorMap);
        transparentColor_ = idx < 0 ? clNone : EntryColor(item_->ColorMap, idx);
        transparentIndex_ = idx;
        grayscale_ = true;
        DropDrawCache();
        try {
            // Decodes again with the grey table. If the user cancels, the frame stays valid
            // without a picture, and the next use decodes it.
            Bitmap();
        } catch (const EAbort&) {
        }
        return;
    }
    // For a frame without stored data and table the picture itself is converted. The grey bitmap
    // in s serves twice, for encoding if asked for and as the new picture, hence the rewinds. The
    // transparent colour is greyed with it and no index is kept.
    std::unique_ptr<TMemoryStream> s(BitmapToMemoryStream(Bitmap(), pf8bit, mmGrayscale));
    item_ = TSharedImageRef<TGIFItem>::Make();
    if (ForceEncoding) {
        s->SetPosition(0);
        EncodeBitmapStream(s.get());
    }
    grayscale_ = true;
    if (transparentColor_ != clNone) transparentColor_ = GrayColor(transparentColor_);
    transparentIndex_ = -1;
    s->SetPosition(0);
    NewBitmap();
    bitmap_->LoadFromStream(s.get());
}

void TGIFFrame::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage();
        bitmap_.reset();
    } else if (auto* f = dynamic_cast<TGIFFrame*>(Source)) {
        if (f == this) return;
        // Only a reference is taken, so assigning a frame copies no raster data.
        item_ = f->item_;
        // A frame that used another image's global table carries those colours in its item, but
        // its new owner's global table may differ, so they are marked local and get written with
        // the frame. TGIFImage::Assign undoes this, as it takes over the global table too.
        localColors_ = (owner_ == f->owner_) ? f->localColors_ : true;
        topLeft_ = f->topLeft_;
        interlaced_ = f->interlaced_;
        bitmap_.reset();
        DropDrawCache();
        if (f->bitmap_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(f->bitmap_.get());
        }
        // The mask goes along with the copied picture it describes. Without a picture the next
        // decode makes a mask if one is needed.
        if (f->bitmap_) {
            mask_ = f->mask_;
            maskIndex_ = f->maskIndex_;
            maskSize_ = f->maskSize_;
        }
        transparentColor_ = f->transparentColor_;
        transparentIndex_ = f->transparentIndex_;
        animateInterval_ = f->animateInterval_;
        disposal_ = f->disposal_;
        grayscale_ = f->grayscale_;
        corrupted_ = f->corrupted_;
        if (TStrings* c = f->FindComment(false); c && c->Count() > 0) SetComment(c);
    } else if (auto* img = dynamic_cast<TGIFImage*>(Source)) {
        if (img->Count() == 0) Assign(nullptr);
        else Assign(img->Frames(img->frameIndex_ < 0 ? 0 : std::min(img->frameIndex_, img->Count() - 1)));
        return;
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        if (g->Empty()) {
            Assign(nullptr);
            return;
        }
        NewImage();
        NewBitmap();
        auto* src = dynamic_cast<TBitmap*>(g);
        if (src) {
            bitmap_->Assign(src);
            // The copied bitmap is made opaque, as the frame keeps transparency in
            // transparentColor_ and Draw applies it. The colour is read from src, whose own
            // setting is unchanged.
            bitmap_->SetTransparent(false);
            if (src->Transparent()) transparentColor_ = src->TransparentColor();
        } else {
            // Other pictures are drawn over fuchsia, which then stands for their clear pixels.
            bitmap_->SetPixelFormat(pf24bit);
            bitmap_->SetSize(g->Width(), g->Height());
            bitmap_->Canvas()->Brush()->SetColor(clFuchsia);
            bitmap_->Canvas()->FillRect(Rect(0, 0, g->Width(), g->Height()));
            bitmap_->Canvas()->Draw(0, 0, g);
            if (g->Transparent()) transparentColor_ = clFuchsia;
        }
    } else {
        TPersistent::Assign(Source);
        return;
    }
    // UpdateScreenSize walks the owner's frames_, so this frame counts only if it is already in
    // that list; AddFrame inserts it before assigning for this reason.
    if (owner_) owner_->UpdateScreenSize();
}

void TGIFFrame::AssignTo(TPersistent* Dest) {
    if (dynamic_cast<TGIFFrame*>(Dest) || dynamic_cast<TGIFImage*>(Dest)) {
        Dest->Assign(this);
        return;
    }
    auto* g = dynamic_cast<TGraphic*>(Dest);
    if (!g) {
        TPersistent::AssignTo(Dest);
        return;
    }
    g->Assign(Bitmap());
    // The colour is resolved to plain RGB, so a system colour is handed over as the value it
    // stands for now.
    if (auto* b = dynamic_cast<TBitmap*>(Dest); b && transparentColor_ != clNone) {
        b->SetTransparentColor(TColor(ColorToRGB(transparentColor_)));
        b->SetTransparent(true);
    }
}

// ---- TGIFImage ----------------------------------------------------------------------------------
TGIFImage::TGIFImage() {
    NewImage();
    SetTransparent(true);
    SetModified(false);
}

TGIFImage::~TGIFImage() {
    // Cleared first so that nothing done while the frames go can call a handler with a
    // half-destroyed image.
    OnChange = nullptr;
    frames_.clear();
}

void TGIFImage::NewImage() {
    data_ = TSharedImageRef<TGIFData>::Make();
    frames_.clear();
    corrupted_ = false;
    frameIndex_ = -1;
    backgroundColor_ = clNone;
    repeatCount_ = 1;
    looping_ = false;
    version_ = gvUnknown;
    screenWidth_ = screenHeight_ = 0;
}

// Call before changing data_: with more than one holder, the comment, fields and global table are
// copied to an object of this image's own. The table copy may still share its entries, which
// SetColor separates when one changes.
void TGIFImage::UniqueImage() {
    if (!data_) {
        NewImage();
        return;
    }
    if (data_->RefCount() <= 1) return;
    auto copy = TSharedImageRef<TGIFData>::Make();
    copy->Comment->Assign(data_->Comment.get());
    copy->AspectRatio = data_->AspectRatio;
    copy->BitsPerPixel = data_->BitsPerPixel;
    copy->ColorResBits = data_->ColorResBits;
    copy->ColorMap = data_->ColorMap;
    data_ = std::move(copy);
}

void TGIFImage::ClearItems() { frames_.clear(); }

TGIFFrame* TGIFImage::Frames(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", Index);
    return frames_[size_t(Index)].get();
}

TGIFFrame* TGIFImage::CurrentFrame() const {
    if (frameIndex_ < 0 || frameIndex_ >= Count()) return nullptr;
    return frames_[size_t(frameIndex_)].get();
}

int TGIFImage::AddFrame(TGraphic* Value) {
    frames_.push_back(std::make_unique<TGIFFrame>(this));
    const int index = Count() - 1;
    frameIndex_ = index;
    try {
        frames_.back()->Assign(Value);
    } catch (...) {
        frames_.pop_back();
        frameIndex_ = Count() - 1;
        throw;
    }
    if (version_ == gvUnknown) version_ = gv87a;
    if (Count() > 1) version_ = gv89a;
    return index;
}

void TGIFImage::DeleteFrame(int Index) {
    // Called for its range check alone: a bad index raises here, before erase could be given an
    // invalid iterator.
    Frames(Index);
    frames_.erase(frames_.begin() + Index);
    UpdateScreenSize();
    if (frameIndex_ >= Count()) --frameIndex_;
    Changed();
}

void TGIFImage::MoveFrame(int CurIndex, int NewIndex) {
    Frames(CurIndex);
    Frames(NewIndex);
    auto f = std::move(frames_[size_t(CurIndex)]);
    frames_.erase(frames_.begin() + CurIndex);
    // NewIndex is the position in the finished list. Moving frame 0 to 2 in A, B, C first leaves
    // B, C and then gives B, C, A. The moved frame becomes the current one.
    frames_.insert(frames_.begin() + NewIndex, std::move(f));
    frameIndex_ = NewIndex;
    Changed();
}

void TGIFImage::SetFrameIndex(int Value) {
    // Out-of-range values are pulled in, not refused. Without frames both limits are -1, so the
    // index stays -1.
    Value = std::clamp(Value, -1, Count() - 1);
    if (Value == frameIndex_) return;
    frameIndex_ = Value;
    Changed();
}

TBitmap* TGIFImage::Bitmap() {
    if (frames_.empty()) {
        TBitmap empty;
        // Assigning an empty bitmap resets the image and adds one frame without picture or data,
        // so the frames_ access below has an element.
        Assign(&empty);
    }
    const int i = frameIndex_ < 0 || frameIndex_ >= Count() ? 0 : frameIndex_;
    return frames_[size_t(i)]->Bitmap();
}

bool TGIFImage::Empty() const {
    if (frames_.empty()) return true;
    const TGIFFrame* f = CurrentFrame() ? CurrentFrame() : frames_[0].get();
    return !(f->HasBitmap() || f->HasImageData());
}

int TGIFImage::Width() const {
    TGIFFrame* f = CurrentFrame();
    return Empty() || !f ? 0 : f->GetWidth();
}

int TGIFImage::Height() const {
    TGIFFrame* f = CurrentFrame();
    return Empty() || !f ? 0 : f->GetHeight();
}

void TGIFImage::SetWidth(int) { throw EInvalidGraphicOperation(SGIFCannotResize); }
void TGIFImage::SetHeight(int) { throw EInvalidGraphicOperation(SGIFCannotResize); }

void TGIFImage::UpdateScreenSize() {
    // Sums are made in 64 bits and cut to the int range at the end, so a large position plus a
    // width cannot wrap. Unlike GrowOwnerScreen, this can also make the screen smaller.
    Int64 w = 0, h = 0;
    for (const auto& f : frames_) {
        w = std::max(w, Int64(f->GetWidth()) + f->topLeft_.X);
        h = std::max(h, Int64(f->GetHeight()) + f->topLeft_.Y);
    }
    screenWidth_ = int(std::min<Int64>(w, INT32_MAX));
    screenHeight_ = int(std::min<Int64>(h, INT32_MAX));
}

HPALETTE TGIFImage::GetPalette() {
    TGIFFrame* f = CurrentFrame();
    if (!f && !frames_.empty()) f = frames_[0].get();
    if (!f) return nullptr;
    const TGIFColorTable& t = f->item_->ColorMap;
    if (t.Count() == 0) return nullptr;
    auto entries = std::make_shared<std::vector<COLORREF>>();
    for (int i = 0; i < t.Count(); ++i) entries->push_back(COLORREF(EntryColor(t, i)));
    return entries;
}

bool TGIFImage::Transparent() const {
    if (!TGraphic::Transparent()) return false;
    for (const auto& f : frames_)
        if (f->transparentColor_ != clNone) return true;
    return false;
}

TColor TGIFImage::GetTransparentColor() const {
    TGIFFrame* f = CurrentFrame();
    return f ? f->transparentColor_ : clNone;
}

void TGIFImage::SetBackgroundColor(TColor Value) {
    if (Value == backgroundColor_) return;
    backgroundColor_ = Value;
    Changed();
}

void TGIFImage::SetLooping(bool Value) {
    if (Value == looping_) return;
    looping_ = Value;
    Changed();
}

void TGIFImage::SetRepeatCount(Word Value) {
    Value = Word(std::min<int>(Value, MaxRepeatCount));
    if (Value == repeatCount_) return;
    repeatCount_ = Value;
    Changed();
}

bool TGIFImage::GetCorrupted() const {
    if (corrupted_) return true;
    for (const auto& f : frames_)
        if (f->corrupted_) return true;
    return false;
}

TPixelFormat TGIFImage::GetPixelFormat() {
    if (Empty()) return pfDevice;
    // The widest format among the global table, local tables and unencoded bitmaps wins. std::max
    // works because the format constants compared here rise with their depth.
    TPixelFormat pf = CountFormat(data_->ColorMap.Count());
    for (const auto& f : frames_) {
        if (!f->HasImageData()) {
            if (f->bitmap_) pf = std::max(pf, GetBitmapPixelFormat(f->bitmap_.get()));
        } else if (f->localColors_) {
            pf = std::max(pf, CountFormat(f->GetColorCount()));
        }
    }
    return pf;
}

void TGIFImage::SetComment(TStrings* Value) {
    UniqueImage();
    data_->Comment->Assign(Value);
}

bool TGIFImage::Equals(TGraphic* Graphic) {
    auto* g = dynamic_cast<TGIFImage*>(Graphic);
    return g && g->data_ == data_;
}

void TGIFImage::Draw(TCanvas* ACanvas, const TRect& ARect) {
    if (TGIFFrame* f = CurrentFrame()) f->Draw(ACanvas, ARect, Transparent());
}

void TGIFImage::DoProgress(TProgressStage Stage, Byte PercentDone, const AnsiString& Msg) {
    Progress(this, Stage, PercentDone, false, Rect(0, 0, 0, 0), Msg);
}

TLzwProgress TGIFImage::ProgressHook() {
    // Without a handler an empty function is returned, so no reporting is set up. The hook
    // captures this and is made anew for each coding run, so it does not outlive the image.
    if (!OnProgress) return {};
    return [this](TProgressStage s, Byte p, const AnsiString& m) { DoProgress(s, p, m); };
}

void TGIFImage::ReadSignature(TStream* Stream) {
    version_ = gvUnknown;
    char sig[3] = {}, ver[3] = {};
    Stream->ReadBuffer(sig, 3);
    if (!SameText(AnsiString(sig, 3), "GIF")) throw EInvalidGraphicOperation(SGIFUnknownVersion);
    Stream->ReadBuffer(ver, 3);
    for (int v = 1; v <= 2; ++v)
        if (SameText(AnsiString(ver, 3), GIFVersionName[v])) {
            version_ = TGIFVersion(v);
            break;
        }
    if (version_ == gvUnknown) throw EInvalidGraphicOperation(SGIFUnknownVersion);
}

void TGIFImage::ReadStream(Int64 Size, TStream* Stream, bool DecodeFirst) {
    NewImage();
    // A count above what the stream holds is refused before anything is allocated.
    if (Size > 0 && Size > Stream->Size() - Stream->Position()) throw EReadError(SReadError);
    TGifReadAhead m(Stream, std::max<Int64>(Size, 0));
    // The frames' stored data is gathered here, then copied into a block of its own size.
    std::vector<Byte> gathered;
    // Runs after success and failure alike: the frames read before a fault stay, frame 0 becomes
    // current, and the gathering buffer is given back before any picture is decoded.
    auto finish = [this, &gathered] {
        gathered = {};
        frameIndex_ = frames_.empty() ? -1 : 0;
        Changed();
    };
    try {
        if (Size > 0) {
            ReadSignature(&m);
            Byte d[7];
            m.ReadBuffer(d, 7);
            screenWidth_ = le::Load16(d);
            screenHeight_ = le::Load16(d + 2);
            data_->AspectRatio = d[6];
            data_->BitsPerPixel = (d[4] & 7) + 1;
            data_->ColorResBits = ((d[4] >> 4) & 7) + 1;
            if (d[4] & 0x80) {
                ReadTable(&m, data_->ColorMap, data_->BitsPerPixel);
                if (d[5] < data_->ColorMap.Count()) backgroundColor_ = EntryColor(data_->ColorMap, d[5]);
            }
            // Local tables like the one read before them share its entries.
            TGIFColorTable lastTable = data_->ColorMap;
            auto atEnd = [&] { return m.Position() >= m.Size(); };
            // Skips zero bytes before the next block code, such as the terminators that end
            // sub-block runs. It returns 0 when the data ends, which also ends the main loop.
            auto nextCode = [&]() -> Byte {
                Byte b = 0;
                while (m.Read(&b, 1) == 1)
                    if (b) return b;
                return 0;
            };
            Byte code = nextCode();
            std::vector<std::unique_ptr<TExtension>> collected;
            // Each round reads the extensions ahead of a block, then either the image they belong
            // to or, when no image follows, the comments left over. 0x21 starts an extension, 0x2C
            // an image, and 0x3B ends the file.
            while (code != 0 && code != 0x3B && !atEnd()) {
                while (code == 0x21) {
                    Byte label = 0;
                    m.ReadBuffer(&label, 1);
                    const Byte* at = std::find(std::begin(ExtensionLabels), std::end(ExtensionLabels), label);
                    if (at == std::end(ExtensionLabels))
                        throw EInvalidGraphicOperation(Format(SGIFUnknownExtension, int(label)));
                    auto e = std::make_unique<TExtension>();
                    e->Kind = Byte(at - ExtensionLabels);
                    m.ReadBuffer(e->Fixed.data(), FixedSizes[e->Kind]);
                    if (e->Kind != ekGraphicControl) {
                        e->Data = std::make_unique<TStringList>();
                        ReadSubBlocks(&m, *e->Data);
                    }
                    if (e->Kind == ekPlainText) {
                        collected.clear();  // the text replaces the image its controls were for
                    } else if (e->Kind == ekApplication) {
                        if (IsLoopExtension(*e)) {
                            const AnsiString s = e->Data->Strings(0);
                            looping_ = true;
                            // The count is stored low byte first and limited to 30,000: bytes 0x2C
                            // and 0x01 give 300. The loop block is not collected, because
                            // WriteStream builds it anew from looping_ and repeatCount_.
                            repeatCount_ = Word(std::min<int>(Byte(s[1]) | Byte(s[2]) << 8, MaxRepeatCount));
                        }
                    } else {
                        collected.push_back(std::move(e));
                    }
                    code = atEnd() ? Byte(0x3B) : nextCode();
                }
                if (code == 0x2C) {
                    auto f = std::make_unique<TGIFFrame>(this);
                    // The default for a frame on the global table; LoadFromStream replaces it when
                    // the frame brings a local one. Without either it stays 0, and decoding is
                    // refused.
                    if (data_->ColorMap.Count() > 0) f->item_->BitsPerPixel = BitsForCount(data_->ColorMap.Count());
                    f->LoadFromStream(&m, std::move(collected), gathered, lastTable);
                    collected.clear();
                    frames_.push_back(std::move(f));
                    code = atEnd() ? Byte(0x3B) : nextCode();
                    // Any other byte after an image is taken as the end of the file, so trailing
                    // junk does not cost the frames already read.
                    if (code != 0x21 && code != 0x2C && code != 0x3B) code = 0;
                } else {
                    // Comments not followed by an image describe the whole file and go to the
                    // image's comment, blocks separated by blank lines. This applies only while
                    // that comment is still empty. An unknown code with nothing collected is an
                    // error.
                    if (data_->Comment->Count() == 0 && !collected.empty()) {
                        for (const auto& e : collected) {
                            if (e->Kind != ekComment || !e->Data) continue;
                            if (data_->Comment->Count() > 0) data_->Comment->Add("\r\n\r\n");
                            data_->Comment->AddStrings(e->Data.get());
                        }
                    } else if (code != 0 && code != 0x3B) {
                        ReadError();
                    }
                    collected.clear();
                }
            }
        }
    } catch (...) {
        finish();
        // The first fault is the one reported, whatever the rest of the range holds.
        try {
            m.Finish();
        } catch (...) {
        }
        throw;
    }
    finish();
    // Must come before the first frame is decoded: a picture that fails to decode then still
    // leaves the source just past the GIF, where the data behind it can be read.
    m.Finish();
    if (DecodeFirst && !frames_.empty()) {
        try {
            frames_[0]->Bitmap();
        } catch (...) {
            // A first frame that cannot be decoded is removed before the error is passed on; the
            // other frames remain, and the next one moves up to index 0.
            frames_.erase(frames_.begin());
            frameIndex_ = frames_.empty() ? -1 : 0;
            throw;
        }
    }
}

void TGIFImage::EncodeFrames(bool ReloadBitmap) {
    for (auto& f : frames_) {
        if (!f->HasImageData()) {
            // A frame made from a bitmap gets an encoded part of its own.
            f->item_ = TSharedImageRef<TGIFItem>::Make();
            f->EncodeRasterData();
            if (ReloadBitmap) {
                // The original bitmap may hold more colours than the encoded table, so with
                // ReloadBitmap it is replaced by what the stored data really gives. A cancelled
                // decode is ignored, as Bitmap repeats it on next use.
                f->bitmap_.reset();
                f->DropDrawCache();
                try {
                    f->Bitmap();
                } catch (const EAbort&) {
                }
            }
        }
        f->UpdateExtensions();
    }
}

void TGIFImage::WriteStream(TStream* Stream, bool WriteSize) {
    if (frames_.empty()) throw EInvalidGraphicOperation(SGIFNoData);
    // Must come before the header: encoding may supply the global table, extensions may raise the
    // version, and both are written at the top. The pictures are kept as they are, so saving does
    // not change what is shown.
    EncodeFrames(false);
    if (data_->Comment->Count() > 0) version_ = gv89a;
    if (version_ == gvUnknown) version_ = gv87a;
    // Everything is built in memory first. A size or position that PutWord refuses raises before a
    // byte reaches Stream, and the total length is known for the count in front.
    TMemoryStream buf;
    buf.WriteBuffer("GIF", 3);
    buf.WriteBuffer(GIFVersionName[version_], 3);
    UpdateScreenSize();
    PutWord(&buf, screenWidth_);
    PutWord(&buf, screenHeight_);
    const TGIFColorTable& global = data_->ColorMap;
    int globalBits = 0;
    if (global.Count() == 0) {
        PutByte(&buf, 0);
        PutByte(&buf, 0);
    } else {
        globalBits = BitsForCount(global.Count());
        const int resBits = std::clamp(data_->BitsPerPixel, 1, 8);
        PutByte(&buf, Byte(0x80 + ((globalBits - 1) << 4) + (resBits - 1)));
        // A background colour that is unset or not in the table is written as entry 0, since the
        // field has no value for none.
        PutByte(&buf, Byte(std::max(0, FindColor(global, backgroundColor_))));
    }
    PutByte(&buf, data_->AspectRatio);
    if (global.Count()) WriteTable(&buf, global, globalBits);
    if (looping_ && Count() > 1) {
        const Byte loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                             3, 1, Byte(repeatCount_ & 0xFF), Byte(repeatCount_ >> 8), 0};
        buf.WriteBuffer(loop, sizeof loop);
    }
    for (auto& f : frames_) f->WriteTo(&buf);
    if (data_->Comment->Count() > 0) {
        PutByte(&buf, 0x21);
        PutByte(&buf, 0xFE);
        WriteSubBlocks(&buf, data_->Comment.get());
    }
    PutByte(&buf, 0x3B);
    if (WriteSize) {
        Byte n[4];
        le::Store32(n, Cardinal(buf.Size()));
        Stream->WriteBuffer(n, 4);
    }
    Stream->WriteBuffer(buf.Memory(), buf.Size());
}

void TGIFImage::LoadFromStream(TStream* Stream) {
    ReadStream(Stream->Size() - Stream->Position(), Stream, true);
}

void TGIFImage::SaveToStream(TStream* Stream) { WriteStream(Stream, false); }

void TGIFImage::ReadData(TStream* Stream) {
    Byte n[4];
    Stream->ReadBuffer(n, 4);
    ReadStream(std::int32_t(le::Load32(n)), Stream, true);
}

void TGIFImage::WriteData(TStream* Stream) { WriteStream(Stream, true); }

void TGIFImage::LoadFromResourceName(HINSTANCE, const AnsiString& ResName, const AnsiString& ResType) {
    TResourceStream s(ResName, ResType);
    ReadStream(s.Size(), &s, true);
}

void TGIFImage::DecodeAllFrames() {
    for (size_t k = 0; k < frames_.size(); ++k) {
        try {
            frames_[k]->Bitmap();
        } catch (const EAbort&) {
            frames_.erase(frames_.begin() + std::ptrdiff_t(k), frames_.end());
            frameIndex_ = std::min(frameIndex_, Count() - 1);
            corrupted_ = true;
            return;
        }
    }
}

void TGIFImage::Grayscale(bool ForceEncoding) {
    if (frames_.empty()) throw EInvalidGraphicOperation(SGIFNoData);
    for (auto& f : frames_) f->GrayscaleImage(ForceEncoding);
    if (backgroundColor_ != clNone) {
        UniqueImage();
        if (data_->ColorMap.Count() == 0) {
            backgroundColor_ = GrayColor(backgroundColor_);
        } else {
            // Looked up before greying, as the old colour is gone from the table afterwards. A
            // background not in the table is greyed by itself.
            const int i = FindColor(data_->ColorMap, backgroundColor_);
            GrayTable(data_->ColorMap);
            backgroundColor_ = i < 0 ? GrayColor(backgroundColor_) : EntryColor(data_->ColorMap, i);
        }
    }
    Changed();
}

void TGIFImage::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage();
        Changed();
    } else if (Source == this) {
        return;
    } else if (auto* g = dynamic_cast<TGIFImage*>(Source)) {
        data_ = g->data_;
        version_ = g->version_;
        backgroundColor_ = g->backgroundColor_;
        repeatCount_ = g->repeatCount_;
        looping_ = g->looping_;
        corrupted_ = g->corrupted_;
        ClearItems();
        for (const auto& sf : g->frames_) {
            auto f = std::make_unique<TGIFFrame>(this);
            f->Assign(sf.get());
            // Restores the source's flag, which the frame's Assign set to true because the owners
            // differ. Here data_ is shared, so frames on the global table can stay on it.
            f->localColors_ = sf->localColors_;
            frames_.push_back(std::move(f));
        }
        // Set after the frames, since each frame's Assign calls UpdateScreenSize on this image
        // while the list is still incomplete.
        screenWidth_ = g->screenWidth_;
        screenHeight_ = g->screenHeight_;
        frameIndex_ = g->frameIndex_;
        Changed();
    } else if (auto* f = dynamic_cast<TGIFFrame*>(Source)) {
        // The copy is taken before NewImage, which would free a frame of this very image.
        auto copy = std::make_unique<TGIFFrame>(this);
        copy->Assign(f);
        // Holds its own reference, so the old global table outlives NewImage, which replaces
        // data_, when f belongs to this image. Later changes to from's table do not reach the copy
        // made below.
        TSharedImageRef<TGIFData> from = f->owner_ ? f->owner_->data_ : nullptr;
        NewImage();
        if (from) {
            data_->AspectRatio = from->AspectRatio;
            data_->BitsPerPixel = from->BitsPerPixel;
            data_->ColorResBits = from->ColorResBits;
            data_->ColorMap = from->ColorMap;
        }
        frames_.push_back(std::move(copy));
        frameIndex_ = 0;
        UpdateScreenSize();
        if (version_ == gvUnknown) version_ = gv87a;
        Changed();
    } else if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        NewImage();
        AddFrame(b);
        Changed();
    } else if (auto* a = dynamic_cast<TAnimatedCursorImage*>(Source)) {
        NewImage();
        backgroundColor_ = clWindow;
        for (int i = 0; i < a->GetIconCount(); ++i) {
            AddFrame(a->GetIcon(i));
            // Set directly, without SetAnimateInterval, so no change is reported for each frame;
            // the one Changed after the loop covers them all.
            frames_.back()->animateInterval_ = JiffiesToMSecs(a->GetFrame(i)->Rate);
        }
        Changed();
    } else {
        TGraphic::Assign(Source);
    }
}

void TGIFImage::AssignTo(TPersistent* Dest) {
    if (dynamic_cast<TGIFImage*>(Dest)) {
        Dest->Assign(this);
        return;
    }
    auto* g = dynamic_cast<TGraphic*>(Dest);
    if (!g) {
        TGraphic::AssignTo(Dest);
        return;
    }
    if (Empty()) g->Assign(nullptr);
    else if (frameIndex_ < 0) g->Assign(Bitmap());
    else CurrentFrame()->AssignTo(Dest);
}

void TGIFImage::LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE APalette) {
    if (CF_GIF != 0 && Clipboard()->HasFormat(CF_GIF)) {
        TMemoryStream m;
        const std::vector<Byte> bytes = Clipboard()->GetAsHandle(CF_GIF);
        m.WriteBuffer(bytes.data(), Int64(bytes.size()));
        m.SetPosition(0);
        // The clipboard data has the layout WriteStream produces with WriteSize: a 32-bit byte
        // count, low byte first, then the GIF. The count is needed because the block may be longer
        // than the GIF.
        Byte n[4];
        m.ReadBuffer(n, 4);
        ReadStream(std::int32_t(le::Load32(n)), &m, false);
        if (!frames_.empty()) {
            frameIndex_ = 0;
            if (Clipboard()->HasFormat(CF_BITMAP)) {
                auto b = std::make_unique<TBitmap>();
                b->LoadFromClipboardFormat(CF_BITMAP, Clipboard()->GetAsHandle(CF_BITMAP), APalette);
                // The clipboard's bitmap serves as frame 0's picture, so the frame is not decoded.
                // A mask would belong to a decoded picture, hence the cache is dropped with the
                // change.
                frames_[0]->bitmap_ = std::move(b);
                frames_[0]->DropDrawCache();
            }
        }
        return;
    }
    TBitmap b;
    b.LoadFromClipboardFormat(AFormat, AData, APalette);
    Assign(&b);
}

void TGIFImage::SaveToClipboardFormat(Word& AFormat, std::vector<Byte>& AData, HPALETTE& APalette) {
    if (frames_.empty()) return;
    frames_[0]->Bitmap()->SaveToClipboardFormat(AFormat, AData, APalette);
    // Checked after frame 0's picture has been saved, so an image with frames not yet encoded
    // still puts its bitmap on the clipboard. WriteStream would otherwise encode those frames as a
    // side effect of copying.
    const bool encoded = std::all_of(frames_.begin(), frames_.end(), [](auto& f) { return f->HasImageData(); });
    if (!encoded || CF_GIF == 0) return;
    TMemoryStream m;
    WriteStream(&m, true);
    Clipboard()->SetAsHandle(CF_GIF, m.Bytes());
}
