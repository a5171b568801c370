// The animated cursor reader: RIFF chunks walked over an in-memory copy with 64-bit positions
// that only move forward.
#include "graphics/AniFile.h"

#include <algorithm>
#include <cstring>

#include "graphics/Clipicon.h"
#include "graphics/IcoList.h"
#include "graphics/QaGIF.h"
#include "graphics/QaGraph.h"
#include "graphics/qaVclutils.h"
#include "platform/rtl/Bytes.h"

namespace {

[[noreturn]] void RiffReadError() { throw EReadError("Stream read error"); }

// Sizes of 2^31 or more end the reading.
constexpr Int64 MaxChunk = Int64(1) << 31;

// A forward cursor over bytes it does not own, so the vector must outlive it. Tag and Read check
// Left() before moving and Skip clamps, which keeps pos between 0 and the size of b.
struct RiffReader {
    const std::vector<Byte>& b;
    Int64 pos = 0;
    Int64 Left() const { return Int64(b.size()) - pos; }
    // Takes the eight-byte chunk header, or returns false and moves nothing. The length comes out
    // twice: FF FF FF FF gives -1 in t.Size but 4294967295 in size, so bounds must be worked out
    // from size.
    bool Tag(TChunkTag& t, Int64& size) {
        if (Left() < 8) return false;
        std::memcpy(t.Ident, &b[size_t(pos)], 4);
        const Cardinal raw = le::Load32(&b[size_t(pos + 4)]);
        t.Size = std::int32_t(raw);
        size = raw;
        pos += 8;
        return true;
    }
    // All or nothing: when fewer than n bytes are left, neither dst nor pos changes.
    bool Read(void* dst, Int64 n) {
        if (n < 0 || Left() < n) return false;
        std::memcpy(dst, &b[size_t(pos)], size_t(n));
        pos += n;
        return true;
    }
    // A length beyond the data stops at its end, where the next Tag returns false and ends the
    // walk.
    void Skip(Int64 n) { pos = std::min<Int64>(Int64(b.size()), pos + n); }
};

bool Is(const TChunkTag& t, const char* id) { return std::memcmp(t.Ident, id, 4) == 0; }
// RIFF pads chunks to an even length without counting the pad byte, so a size of 5 takes up 6
// bytes.
Int64 Even(Int64 n) { return n + (n & 1); }

// Depths without a counted palette give 0, which cannot raise the maximum kept in ReadCreateIcon.
int ColorsOfBits(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

struct IconChunk {
    std::shared_ptr<TIcon> Icon;
    bool IsIcon = false;
    TPoint HotSpot;
};

// Loads one "icon" chunk from a private copy, because the type word may be rewritten. A null Icon
// in the result means failure: under 6 bytes, a type other than 1 or 2, or data TIcon refuses.
// sourceColors is only ever raised, so over many calls it gathers the largest palette.
IconChunk ReadCreateIcon(const Byte* p, Int64 size, Word& sourceColors) {
    IconChunk r;
    std::vector<Byte> c(p, p + size);
    if (size < 6) return r;
    const Word type = le::Load16(&c[2]);
    r.IsIcon = type == 1;
    if (type != 1 && type != 2) return r;
    // IsIcon was set from the old type above, so the frame still knows that it came from a cursor.
    if (type == 2) le::Store16(&c[2], 1);  // a cursor loads as an icon
    // Only the directory entries that lie within the chunk.
    const Int64 count = std::min<Int64>(le::Load16(&c[4]), (size - 6) / 16);
    // A 38-byte chunk whose count word says 5 gets min(5, 32 / 16) = 2 passes, so reads up to e +
    // 15 stay inside it.
    for (Int64 i = 0; i < count; ++i) {
        const Byte* e = &c[size_t(6 + 16 * i)];
        const Int64 offset = le::Load32(e + 12);
        int colors = 0;
        // The 26 bytes cover the 8-byte signature, the 8-byte chunk header, width and height, then
        // depth at 24 and colour type at 25.
        if (offset >= 0 && offset + 26 <= size && std::memcmp(&c[size_t(offset)], "\x89PNG", 4) == 0) {
            // A PNG entry: its header's bit depth and colour type, never a bitmap header.
            const Byte depth = c[size_t(offset + 24)], colorType = c[size_t(offset + 25)];
            // Colour type 3 is the indexed one; the others have no palette size to count.
            colors = colorType == 3 ? ColorsOfBits(depth) : 0;
        } else if (offset >= 0 && offset + 16 <= size) {
            // The bit count is the 16-bit field at byte 14 of a bitmap info header, hence the 16
            // bytes required.
            colors = ColorsOfBits(le::Load16(&c[size_t(offset + 14)]));
        }
        sourceColors = Word(std::max<int>(sourceColors, colors));
        // In a cursor's directory these two words are the hot spot, and the last entry read wins.
        // In an icon's they mean something else, so the centre replaces them after loading.
        r.HotSpot = TPoint{le::Load16(e + 4), le::Load16(e + 6)};
    }
    auto icon = std::make_shared<TIcon>();
    try {
        TMemoryStream m;
        m.WriteBuffer(c.data(), size);
        m.SetPosition(0);
        icon->LoadFromStream(&m);
    } catch (const Exception&) {
        // The fresh result also drops the IsIcon and HotSpot gathered so far.
        return IconChunk{};
    }
    r.Icon = std::move(icon);
    if (r.IsIcon) r.HotSpot = TPoint{r.Icon->Width() / 2, r.Icon->Height() / 2};
    return r;
}

}  // namespace

// ---- TIconFrame -----------------------------------------------------------------------------
TIconFrame::TIconFrame(int AIconIndex, int ARate) : Rate(ARate), IconIndex(AIconIndex) {}

// Clones the icon, so the copy shares nothing with its source, unlike the steps of one file, which
// share icons.
void TIconFrame::Assign(TPersistent* Source) {
    auto* f = dynamic_cast<TIconFrame*>(Source);
    if (!f) {
        TPersistent::Assign(Source);
        return;
    }
    if (f == this) return;
    if (f->icon_) {
        auto icon = std::make_shared<TIcon>();
        icon->Assign(f->icon_.get());
        icon_ = std::move(icon);
    } else {
        icon_.reset();
    }
    IsIcon = f->IsIcon;
    Tag = f->Tag;
    HotSpot = f->HotSpot;
    Rate = f->Rate;
    IconIndex = f->IconIndex;
}

// ---- TAnimatedCursorImage -------------------------------------------------------------------------
TAnimatedCursorImage::TAnimatedCursorImage() = default;
TAnimatedCursorImage::~TAnimatedCursorImage() = default;

// Back to the empty state; pointers handed out by GetFrame or GetIcon dangle afterwards.
void TAnimatedCursorImage::NewImage() {
    frames_.clear();
    header_ = TAniHeader{};
    title_.clear();
    author_.clear();
    sourceColors_ = 0;
}

// The frame stays owned by this image.
TIconFrame* TAnimatedCursorImage::GetFrame(int Index) const {
    if (Index < 0 || Index >= GetIconCount()) RaiseFmt<EListError>("List index out of bounds (%d)", Index);
    return frames_[size_t(Index)].get();
}

Cardinal TAnimatedCursorImage::GetDefaultRate() const { return JiffiesToMSecs(header_.DefaultRate); }

// Takes everything from the present position to the stream's end, even if the animation stops
// earlier.
void TAnimatedCursorImage::LoadFromStream(TStream* Stream) { ReadStream(Stream->Size() - Stream->Position(), Stream); }

// Any failure, even in opening the file, leaves the image empty. LoadFromStream gives no such
// promise: data refused at the RIFF or ACON check leaves the former image in place.
void TAnimatedCursorImage::LoadFromFile(const AnsiString& FileName) {
    try {
        TFileStream f(FileName, fmOpenRead | fmShareDenyNone);
        LoadFromStream(&f);
    } catch (...) {
        NewImage();
        throw;
    }
}

void TAnimatedCursorImage::ReadStream(Int64 Size, TStream* Stream) {
    if (Size > Stream->Size() - Stream->Position()) RiffReadError();
    // A Size of zero or less reads nothing and keeps the present image.
    std::vector<Byte> bytes(size_t(std::max<Int64>(0, Size)));
    if (Size > 0) {
        Stream->ReadBuffer(bytes.data(), Size);
        ReadAniStream(bytes);
    }
}

void TAnimatedCursorImage::SaveToStream(TStream*) { NotImplemented(); }

// "anih" makes one frame per step, "rate" and "seq " fill the frames by position, and the icons of
// a "fram" list attach to frames by IconIndex. The order of chunks therefore matters: rates or
// sequence entries that come before "anih" find no frames and are dropped. Frames without an icon
// are removed at the end.
void TAnimatedCursorImage::ReadAniStream(const std::vector<Byte>& Bytes) {
    RiffReader r{Bytes};
    TChunkTag tag;
    Int64 size = 0;
    char form[4];
    if (!r.Tag(tag, size) || !Is(tag, "RIFF")) RiffReadError();
    if (!r.Read(form, 4) || std::memcmp(form, "ACON", 4) != 0) RiffReadError();
    // Only now is the old image dropped, once both signatures have matched.
    NewImage();
    // Counts loaded icons over all "fram" lists; this number is what IconIndex refers to.
    int iconNumber = 0;
    // Kept outside the loop, so a second "rate" or "seq " chunk goes on where the first stopped.
    size_t nextRate = 0, nextSeq = 0;
    bool done = false;
    while (!done && r.Tag(tag, size)) {
        if (size >= MaxChunk) break;
        if (Is(tag, "anih")) {
            // Zeroed, so fields a short chunk lacks read as 0. Flags starts at byte 32, so a chunk
            // of 32 bytes or fewer fails the flag check below.
            Byte h[36] = {};
            const Int64 n = std::min<Int64>(size, 36);
            if (!r.Read(h, n)) break;
            r.Skip(Even(size) - n);
            std::int32_t* fields[] = {&header_.HeaderSize, &header_.FrameCount, &header_.StepCount,
                                      &header_.Width,      &header_.Height,     &header_.BitCount,
                                      &header_.Planes,     &header_.DefaultRate, &header_.Flags};
            for (int i = 0; i < 9; ++i) *fields[i] = std::int32_t(le::Load32(h + 4 * i));
            // Bit 0 says that the frames are stored as icons or cursors; without it they would be
            // raw bitmaps, which are not read here.
            if (!(header_.Flags & 1) || header_.FrameCount == 0) RiffReadError();
            // A step that shows anything needs a "seq " entry or an icon chunk after this
            // point: four bytes at least, so the file's size caps the count.
            const Int64 steps = std::clamp<Int64>(header_.StepCount, 0, r.Left() / 4);
            // With 4000 bytes left and a StepCount of 1000000, 1000 frames are made. Each starts
            // with its own step number as IconIndex, which is the playing order when no "seq "
            // follows.
            for (Int64 k = 0; k < steps; ++k)
                frames_.push_back(std::make_unique<TIconFrame>(int(k), header_.DefaultRate));
        } else if (Is(tag, "rate") || Is(tag, "seq ")) {
            const bool rate = Is(tag, "rate");
            size_t& next = rate ? nextRate : nextSeq;
            bool ok = true;
            for (Int64 i = 0; i < size / 4; ++i) {
                Byte v[4];
                if (!r.Read(v, 4)) {
                    ok = false;
                    break;
                }
                // Values beyond the last frame are still consumed and counted, but stored nowhere.
                if (next < frames_.size()) {
                    if (rate) frames_[next]->Rate = std::int32_t(le::Load32(v));
                    else frames_[next]->IconIndex = std::int32_t(le::Load32(v));
                }
                ++next;
            }
            if (!ok) break;
            // Passes the odd bytes and the pad: a size of 7 holds one value, so Even(7) - 4 = 4
            // bytes are skipped.
            r.Skip(Even(size) - size / 4 * 4);
        } else if (Is(tag, "LIST")) {
            Int64 remaining = Even(size);
            char type[4];
            if (!r.Read(type, 4)) break;
            remaining -= 4;
            // Where the next top-level chunk starts, capped at the end of the data. The max covers
            // a list size below the four bytes of its type.
            const Int64 listEnd = std::min<Int64>(Int64(Bytes.size()), r.pos + std::max<Int64>(0, remaining));
            TChunkTag ct;
            Int64 csize = 0;
            if (std::memcmp(type, "fram", 4) == 0) {
                while (remaining >= 8 && r.Tag(ct, csize)) {
                    remaining -= 8;
                    if (csize >= MaxChunk) {
                        done = true;
                        break;
                    }
                    if (Is(ct, "icon")) {
                        // A truncated icon ends the reading; the frames read so far stay.
                        if (r.Left() < csize) {
                            done = true;
                            break;
                        }
                        IconChunk ic = ReadCreateIcon(Bytes.data() + r.pos, csize, sourceColors_);
                        r.Skip(Even(csize));
                        // An icon that fails to load ends only this list; the walk resumes at
                        // listEnd.
                        if (!ic.Icon) break;
                        bool shown = false;
                        // One icon may serve several steps: with the sequence 0, 1, 0 the first
                        // icon goes to frames 0 and 2.
                        for (auto& f : frames_) {
                            if (f->IconIndex != iconNumber) continue;
                            f->icon_ = ic.Icon;
                            f->Tag = ct;
                            f->HotSpot = ic.HotSpot;
                            f->IsIcon = ic.IsIcon;
                            shown = true;
                        }
                        if (!shown) {
                            // Index -1 can never equal iconNumber, so no later icon overwrites
                            // this frame.
                            auto f = std::make_unique<TIconFrame>(-1, header_.DefaultRate);
                            f->icon_ = ic.Icon;
                            f->Tag = ct;
                            f->HotSpot = ic.HotSpot;
                            f->IsIcon = ic.IsIcon;
                            frames_.push_back(std::move(f));
                        }
                        ++iconNumber;
                    } else {
                        r.Skip(Even(csize));
                    }
                    // May go below zero when a chunk claims more than its list holds, which ends
                    // the loop.
                    remaining -= Even(csize);
                }
            } else if (std::memcmp(type, "INFO", 4) == 0) {
                while (remaining > 7 && r.Tag(ct, csize)) {
                    remaining -= 8;
                    if (Is(ct, "INAM") || Is(ct, "IART")) {
                        if (csize > remaining) break;
                        // At most 255 bytes are kept and the text ends at its first zero byte; the
                        // rest of the chunk is skipped.
                        char text[256] = {};
                        const Int64 n = std::min<Int64>(csize, 255);
                        if (!r.Read(text, n)) break;
                        r.Skip(Even(csize) - n);
                        (Is(ct, "INAM") ? title_ : author_) = AnsiString(text, strnlen(text, size_t(n)));
                    } else {
                        r.Skip(Even(csize));
                    }
                    remaining -= Even(csize);
                }
            }
            // Jumps over whatever the list left unread, but never back if a chunk inside ran past
            // the list's end.
            if (!done) r.pos = std::max(r.pos, listEnd);
        } else {
            r.Skip(Even(size));
        }
    }
    // Removes steps whose icon never came, such as one naming icon 7 in a file of three.
    // FrameCount then counts the frames kept, while StepCount stays as read.
    std::erase_if(frames_, [](const std::unique_ptr<TIconFrame>& f) { return !f->icon_; });
    header_.FrameCount = int(frames_.size());
    if (frames_.empty()) RiffReadError();
}

void TAnimatedCursorImage::Draw(TCanvas* ACanvas, const TRect& ARect) {
    if (!frames_.empty()) DrawRealSizeIcon(ACanvas, GetIcon(0), ARect.Left, ARect.Top);
}

// Paints on a bitmap of its own and assigns it last, so an exception before that leaves Bitmap
// unchanged. Without frames, Bitmap receives an empty picture.
void TAnimatedCursorImage::AssignToBitmap(TBitmap* Bitmap, TColor BackColor, bool DecreaseColors, bool Vertical) {
    TBitmap work(0, 0, pf24bit);
    work.Canvas()->Brush()->SetColor(BackColor);
    if (!frames_.empty()) {
        // The first icon sets the size: ten frames of 32 by 32 make a strip of 320 by 32, checked
        // as 40960 bytes. The 64-bit values keep the products from overflowing before the checks.
        const Int64 w = GetIcon(0)->Width(), h = GetIcon(0)->Height(), n = Int64(frames_.size());
        const Int64 sw = Vertical ? w : w * n, sh = Vertical ? h * n : h;
        if (sw > INT32_MAX || sh > INT32_MAX || sw * sh * 4 > MaxGifPixelBytes)
            throw EOutOfResources("Out of system resources");
        work.SetSize(int(sw), int(sh));
        work.Canvas()->FillRect(Rect(0, 0, int(sw), int(sh)));
        for (Int64 k = 0; k < n; ++k) {
            TIcon* icon = GetIcon(int(k));
            work.Canvas()->Draw(int(Vertical ? 0 : k * icon->Width()), int(Vertical ? k * icon->Height() : 0), icon);
        }
        if (DecreaseColors) {
            // A source with no counted palette has sourceColors_ 0 and so is reduced to 16
            // colours; 256 stays 256.
            std::unique_ptr<TMemoryStream> s(BitmapToMemory(&work, std::max<int>(sourceColors_, 16)));
            work.LoadFromStream(s.get());
        }
    }
    Bitmap->Assign(&work);
}

// Without frames an icon or bitmap is left as it was, but an icon list is still emptied.
void TAnimatedCursorImage::AssignTo(TPersistent* Dest) {
    if (auto* icon = dynamic_cast<TIcon*>(Dest)) {
        if (!frames_.empty()) icon->Assign(GetIcon(0));
    } else if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        // The background is the target bitmap's own brush colour, so callers set that first.
        if (!frames_.empty()) AssignToBitmap(b, b->Canvas()->Brush()->Color(), true, false);
    } else if (auto* list = dynamic_cast<TIconList*>(Dest)) {
        list->BeginUpdate();
        try {
            list->Clear();
            for (auto& f : frames_) list->Add(f->Icon());
        } catch (...) {
            // BeginUpdate has to be balanced on the failing path as well.
            list->EndUpdate();
            throw;
        }
        list->EndUpdate();
    } else {
        TPersistent::AssignTo(Dest);
    }
}

void TAnimatedCursorImage::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage();
        return;
    }
    auto* a = dynamic_cast<TAnimatedCursorImage*>(Source);
    if (!a) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this test NewImage would wipe the very frames about to be copied.
    if (a == this) return;
    NewImage();
    try {
        header_ = a->header_;
        title_ = a->title_;
        author_ = a->author_;
        sourceColors_ = a->sourceColors_;
        for (auto& f : a->frames_) {
            auto copy = std::make_unique<TIconFrame>(f->IconIndex, f->Rate);
            // Clones the icon for each frame, so steps that shared one in the source no longer do
            // in the copy.
            copy->Assign(f.get());
            frames_.push_back(std::move(copy));
        }
    } catch (...) {
        // A copy that fails halfway leaves an empty image, not a partial one.
        NewImage();
        throw;
    }
}
