/*
 * Turns a picture file's bytes into a decoded picture, and does so again when the data or the
 * frame changes. File and stream loads run through TakeData, which replaces the bytes, calls a
 * hook and decodes; ReadData and AssignData fill the bytes themselves and call the same
 * LoadPicture. For a GIF, ScanGifFrames finds where the frames start, and LoadPicture joins the
 * header to the bytes from the wanted frame on. The cached frame count must be reset before
 * decoding, since LoadPicture relies on it.
 */
#include "controls/PictureGraphic.h"

#include <cstring>

#include "platform/rtl/Bytes.h"

bool IsGifData(const Byte* data, std::size_t size) {
    // The 13 bytes let callers read the screen size at 6 and 8 and the flags at 10 without another
    // check.
    return data && size >= 13 && std::memcmp(data, "GIF8", 4) == 0;
}

namespace {

// Bit 7 says a table is there; the low three bits n give 2^(n+1) entries of 3 bytes. Flags 0x80
// give 6 bytes, 0xF7 give 768.
std::size_t ColourTableSize(Byte flags) {
    return (flags & 0x80) ? std::size_t(3) << ((flags & 7) + 1) : 0;
}

// Moves p past a chain of data sub-blocks; false when the chain runs past the data.
bool SkipSubBlocks(const Byte* data, std::size_t size, std::size_t& p) {
    while (p < size) {
        const std::size_t length = data[p++];
        if (length == 0) return true;
        p += length;
    }
    return false;
}

}  // namespace

std::vector<TGifFrame> ScanGifFrames(const Byte* data, std::size_t size) {
    std::vector<TGifFrame> frames;
    if (!IsGifData(data, size)) return frames;
    std::size_t p = 13 + ColourTableSize(data[10]);
    TGifFrame pending;
    bool control = false;  // a graphic control extension waits for its image
    while (p < size) {
        const Byte block = data[p];
        if (block == 0x21) {
            if (size - p < 2) break;
            // Eight bytes are the whole extension, so the reads up to p + 5 stay inside the data.
            if (data[p + 1] == 0xF9 && size - p >= 8 && data[p + 2] == 4) {
                pending = TGifFrame{};
                pending.Start = p;
                pending.Packed = data[p + 3];
                pending.Delay = le::Load16(data + p + 4);
                control = true;
            }
            p += 2;
            if (!SkipSubBlocks(data, size, p)) break;
        } else if (block == 0x2C) {
            if (size - p < 10) break;
            // An image with no control extension before it is walked over but not listed, so frame
            // numbers count only images that have one.
            if (control) {
                pending.Left = le::Load16(data + p + 1);
                pending.Top = le::Load16(data + p + 3);
                pending.Width = le::Load16(data + p + 5);
                pending.Height = le::Load16(data + p + 7);
                frames.push_back(pending);
                control = false;
            }
            // Descriptor, local colour table and code size byte: 11 bytes when the image has no
            // table of its own.
            p += 10 + ColourTableSize(data[p + 9]) + 1;  // the code size byte
            if (p > size || !SkipSubBlocks(data, size, p)) break;
        } else {
            break;  // the trailer, or bytes that are not a block
        }
    }
    return frames;
}

// ---- TPictureGraphic --------------------------------------------------------------------
TPictureGraphic::~TPictureGraphic() = default;

// HIMETRIC counts 2540 units to the inch: at 96 pixels per inch, 2540 units give 96 and 1000 give
// 38 after rounding.
int TPictureGraphic::Width() const {
    return picture_ ? MulDiv(picture_->HimetricWidth(), resX_, 2540) : 0;
}

int TPictureGraphic::Height() const {
    return picture_ ? MulDiv(picture_->HimetricHeight(), resY_, 2540) : 0;
}

void TPictureGraphic::SetPixelsPerInch(int x, int y) {
    resX_ = x;
    resY_ = y;
}

bool TPictureGraphic::IsGIFFile() const { return IsGifData(data_.data(), data_.size()); }

int TPictureGraphic::GetFrameCount() {
    // -1 stands for not counted yet; a GIF without listed frames caches 0.
    if (frameCount_ >= 0) return frameCount_;
    if (!IsGIFFile()) return -1;
    frameCount_ = int(ScanGifFrames(data_.data(), data_.size()).size());
    return frameCount_;
}

int TPictureGraphic::GetFrameTime(int frame) {
    if (!IsGIFFile() || frame < 1) return -1;
    const auto frames = ScanGifFrames(data_.data(), data_.size());
    if (std::size_t(frame) > frames.size()) return -1;
    const TGifFrame& f = frames[std::size_t(frame) - 1];
    // Packed 0x09 gives transparent true and disposal 2.
    frameTransparent_ = (f.Packed & 1) != 0;
    frameDisposal_ = Word((f.Packed >> 2) & 7);
    return f.Delay;
}

int TPictureGraphic::GetMaxWidth() const {
    if (!picture_) return 0;
    return screenWidth_ ? screenWidth_ : Width();
}

int TPictureGraphic::GetMaxHeight() const {
    if (!picture_) return 0;
    return screenHeight_ ? screenHeight_ : Height();
}

void TPictureGraphic::SetFrame(int frame) {
    frame_ = frame;
    if (data_.empty()) return;
    LoadPicture();
    if (OnFrameChange) OnFrameChange(this);
}

void TPictureGraphic::LoadPicture() {
    // Cleared first, so the offsets and screen size of an earlier GIF don't outlast it when the
    // new data has no frames.
    frameLeft_ = frameTop_ = 0;
    screenWidth_ = screenHeight_ = 0;
    const Byte* bytes = data_.data();
    std::size_t size = data_.size();
    std::vector<Byte> part;
    TRect crop;
    bool cropped = false;
    if (HasFrames() && IsGIFFile() && GetFrameCount() > 0) {
        // Header and global part, then frames k to n: the decoder shows frame k.
        const auto frames = ScanGifFrames(bytes, size);
        screenWidth_ = le::Load16(bytes + 6);
        screenHeight_ = le::Load16(bytes + 8);
        if (frame_ > 1) {
            // With frames starting at 800, 2000 and 3500, frame 2 is decoded from bytes 0 to 799
            // followed by everything from 2000. A frame number past the last leaves only the head.
            const std::size_t head = frames.front().Start;
            const std::size_t from = std::size_t(frame_) <= frames.size()
                                         ? frames[std::size_t(frame_) - 1].Start : size;
            part.assign(bytes, bytes + head);
            part.insert(part.end(), bytes + from, bytes + size);
            bytes = part.data();
            size = part.size();
        }
        if (frame_ >= 1 && std::size_t(frame_) <= frames.size()) {
            const TGifFrame& f = frames[std::size_t(frame_) - 1];
            frameLeft_ = f.Left;
            frameTop_ = f.Top;
            frameWidth_ = f.Width;
            frameHeight_ = f.Height;
            crop = TRect{f.Left, f.Top, f.Left + f.Width, f.Top + f.Height};
            cropped = true;
        }
    }
    // Dropped before decoding, so a decoder that raises leaves no stale picture behind.
    picture_.reset();
    picture_ = DecodePicture(bytes, size, cropped ? &crop : nullptr);
}

void TPictureGraphic::TakeData(std::vector<Byte> bytes) {
    data_ = std::move(bytes);
    empty_ = false;
    frameCount_ = -1;
    DataReplaced();
    LoadPicture();
}

void TPictureGraphic::LoadFromStream(TStream* stream) {
    if (!stream) return;
    const Int64 left = std::max<Int64>(0, stream->Size() - stream->Position());
    std::vector<Byte> bytes(static_cast<std::size_t>(left));
    if (left > 0) stream->ReadBuffer(bytes.data(), left);
    TakeData(std::move(bytes));
    Changed();
}

void TPictureGraphic::LoadFromFile(const AnsiString& fileName) {
    try {
        TMemoryStream m;
        m.LoadFromFile(fileName);
        TakeData(m.Bytes());
    } catch (const Exception&) {
        // Reached when reading or decoding fails; a decoding failure leaves the new bytes in
        // place, so Empty tells the outcome, not Data.
        empty_ = true;
        return;
    }
    FileLoaded();
    Changed();
}

// Bypasses TakeData, so the DataReplaced hook doesn't run and the current frame is kept.
void TPictureGraphic::ReadData(TStream* stream) {
    if (!stream) return;
    const Int64 left = std::max<Int64>(0, stream->Size() - stream->Position());
    data_.assign(static_cast<std::size_t>(left), 0);
    if (left > 0) stream->ReadBuffer(data_.data(), left);
    empty_ = false;
    frameCount_ = -1;
    LoadPicture();
}

void TPictureGraphic::WriteData(TStream* stream) {
    if (stream && !data_.empty()) stream->WriteBuffer(data_.data(), Int64(data_.size()));
}

void TPictureGraphic::LoadFromResourceID(HINSTANCE, int ResID) {
    TResourceStream stream(ResID, RT_RCDATA);
    LoadFromStream(&stream);
}

bool TPictureGraphic::LoadResourceIfPresent(const AnsiString& name) {
    if (!FindResource(name, RT_RCDATA)) return false;
    TResourceStream stream(name, RT_RCDATA);
    LoadFromStream(&stream);
    return true;
}

bool TPictureGraphic::LoadFromLocalURL(const AnsiString& address, AnsiString& url) {
    // Upper case serves the prefix test only; url and the path keep the caller's spelling.
    const AnsiString upper = UpperCase(address);
    if (upper.rfind("RES://", 0) == 0) {
        url = address;
        if (address.size() > 6) LoadResourceIfPresent(address.substr(6));
        return true;
    }
    if (upper.rfind("FILE://", 0) == 0) {
        url = address;
        if (address.size() > 7) LoadFromFile(address.substr(7));
        return true;
    }
    return false;
}

bool TPictureGraphic::AssignData(TPersistent* Source) {
    empty_ = true;
    picture_.reset();
    frameCount_ = -1;
    if (!Source) {
        data_.clear();
        return false;
    }
    auto* source = dynamic_cast<TPictureGraphic*>(Source);
    // The names must match exactly: a sibling class is refused, with the old bytes kept but no
    // picture and Empty true.
    if (!source || source->ClassName() != ClassName()) return false;
    if (source != this) data_ = source->data_;
    empty_ = false;
    // Decodes this graphic's own current frame; the source's frame number isn't copied.
    LoadPicture();
    Changed();
    return true;
}

void TPictureGraphic::Render(TCanvas* canvas, const TRect& r) const {
    if (picture_) picture_->Render(canvas, r);
}

void TileGraphic(TCanvas* canvas, TGraphic* graphic, int stepX, int stepY, int width, int height) {
    // A step of 0 would keep the loops from ending. Width 100 with step 40 draws at x 0, 40 and
    // 80.
    if (stepX <= 0 || stepY <= 0) return;
    for (int y = 0; y < height; y += stepY)
        for (int x = 0; x < width; x += stepX) canvas->Draw(x, y, graphic);
}
