#pragma once
// What the picture graphics (TIPicture, TVekImage, THTMLPicture) share: they keep a picture
// file's bytes unchanged as their data, decode them with the platform's picture decoder
// and, for GIFs, show one frame at a time.
#include <memory>
#include <vector>

#include "platform/graphics/PictureDecoder.h"

// One frame of a GIF: an image with the graphic control extension that comes before it
// (other extensions may lie between them).
struct TGifFrame {
    std::size_t Start = 0;  // offset of the graphic control extension
    Word Delay = 0;         // hundredths of a second
    Byte Packed = 0;        // the extension's flags: transparency bit 0, disposal bits 2-4
    Word Left = 0, Top = 0, Width = 0, Height = 0;  // the image descriptor
};

// A GIF has its 13-byte header and begins "GIF8".
bool IsGifData(const Byte* data, std::size_t size);
// The frames in data order, found by walking the blocks; the walk ends at the trailer or
// at the first block that does not fit in the data.
std::vector<TGifFrame> ScanGifFrames(const Byte* data, std::size_t size);

class TPictureGraphic : public TGraphic {
public:
    AnsiString ClassName() const override { return "TPictureGraphic"; }
    ~TPictureGraphic() override;

    int Width() const override;   // the decoded size at the graphic's resolution
    int Height() const override;
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool Empty() const override { return empty_; }

    // A failure leaves the graphic empty and fires nothing.
    void LoadFromFile(const AnsiString& fileName) override;
    // The rest of the stream; nullptr does nothing. A decoding failure is raised.
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override { WriteData(stream); }
    // The stored form's "Data": the file's bytes and nothing else; reading fires no event.
    void ReadData(TStream* stream);
    void WriteData(TStream* stream);
    void LoadFromResourceID(HINSTANCE Instance, int ResID);

    const std::vector<Byte>& Data() const { return data_; }
    void SetPixelsPerInch(int x, int y);
    int PixelsPerInchX() const { return resX_; }
    int PixelsPerInchY() const { return resY_; }

    bool IsGIFFile() const;
    // -1 for other data; cached until the data changes.
    int GetFrameCount();
    // The delay of a frame in hundredths of a second, -1 when there is no such frame; also
    // records FrameTransparent and FrameDisposal.
    int GetFrameTime(int frame);
    int GetMaxWidth() const;   // the logical screen of a frame-by-frame GIF, else the size
    int GetMaxHeight() const;
    int Frame() const { return frame_; }
    // Decodes the frame (when there is data) and fires OnFrameChange.
    void SetFrame(int frame);

    Word FrameLeft() const { return frameLeft_; }
    Word FrameTop() const { return frameTop_; }
    Word FrameWidth() const { return frameWidth_; }
    Word FrameHeight() const { return frameHeight_; }
    Word ScreenWidth() const { return screenWidth_; }
    Word ScreenHeight() const { return screenHeight_; }
    bool FrameTransparent() const { return frameTransparent_; }
    Word FrameDisposal() const { return frameDisposal_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }

    TNotifyEvent OnFrameChange;

protected:
    TPictureGraphic() = default;
    // Whether GIF data is decoded frame by frame (TVekImage decodes it whole).
    virtual bool HasFrames() const { return true; }
    // Runs after new data is in place and before it is decoded.
    virtual void DataReplaced() {}
    // Runs after a file load decoded, before OnChange.
    virtual void FileLoaded() {}
    // The file or stream bytes become the data and are decoded; then OnChange.
    void TakeData(std::vector<Byte> bytes);
    // Decodes the data (the current frame of a GIF).
    void LoadPicture();
    // Assign's common part: empties the graphic; true when Source is of this class and its
    // data was copied and decoded.
    bool AssignData(TPersistent* Source);
    // Renders the decoded picture into r (nothing without one).
    void Render(TCanvas* canvas, const TRect& r) const;
    bool LoadResourceIfPresent(const AnsiString& name);
    // "RES://name" (a resource, when present) and "FILE://path", the prefix in any case: the
    // address goes to url and the rest, when there is any, loads. False for other addresses.
    bool LoadFromLocalURL(const AnsiString& address, AnsiString& url);
    const TDecodedPicture* Decoded() const { return picture_.get(); }
    int CachedFrameCount() const { return frameCount_; }

    bool empty_ = true;
    int frame_ = 0;

private:
    std::vector<Byte> data_;
    std::unique_ptr<TDecodedPicture> picture_;
    int resX_ = 96, resY_ = 96;
    int frameCount_ = -1;
    Word frameLeft_ = 0, frameTop_ = 0, frameWidth_ = 0, frameHeight_ = 0;
    Word screenWidth_ = 0, screenHeight_ = 0;
    bool frameTransparent_ = false;
    Word frameDisposal_ = 0;
    bool stretch_ = false;
};

// Copies of the graphic at its own size from (0, 0) across a width × height area, rows
// outermost; a step of 0 or less draws nothing.
void TileGraphic(TCanvas* canvas, TGraphic* graphic, int stepX, int stepY, int width, int height);
