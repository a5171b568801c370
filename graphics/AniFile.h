#pragma once
// Animated cursor files (the RIFF form "ACON") read into frames of icons, each with its step's
// display rate and hot spot, and the file's title and author. Frames go on as one icon, a
// bitmap strip, an icon list or an animated GIF. Writing is not offered.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

class TIconList;

struct TChunkTag {
    char Ident[4] = {};
    std::int32_t Size = 0;
};

struct TAniHeader {
    std::int32_t HeaderSize = 0, FrameCount = 0, StepCount = 0, Width = 0, Height = 0, BitCount = 0, Planes = 0,
                 DefaultRate = 0, Flags = 0;
};

class TIconFrame : public TPersistent {
public:
    TIconFrame(int AIconIndex, int ARate);
    AnsiString ClassName() const override { return "TIconFrame"; }
    // A copy of the other frame's icon and all its values.
    void Assign(TPersistent* Source) override;
    TIcon* Icon() const { return icon_.get(); }
    // Steps that show one icon of the file share it.
    std::shared_ptr<TIcon> icon_;
    bool IsIcon = false;
    TChunkTag Tag;
    TPoint HotSpot;
    int Rate = 0;       // jiffies of 1/60 second
    int IconIndex = 0;  // -1: an icon no step refers to
};

class TAnimatedCursorImage : public TPersistent {
public:
    TAnimatedCursorImage();
    ~TAnimatedCursorImage() override;
    AnsiString ClassName() const override { return "TAnimatedCursorImage"; }
    void Assign(TPersistent* Source) override;

    void Clear() { NewImage(); }
    AnsiString GetTitle() const { return title_; }
    AnsiString GetCreator() const { return author_; }
    int GetIconCount() const { return int(frames_.size()); }
    TIcon* GetIcon(int Index) const { return GetFrame(Index)->Icon(); }
    TIconFrame* GetFrame(int Index) const;
    // The header's rate in milliseconds (see JiffiesToMSecs).
    Cardinal GetDefaultRate() const;
    const TAniHeader& Header() const { return header_; }
    Word SourceColorCount() const { return sourceColors_; }

    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const AnsiString& FileName);
    // Exactly Size bytes at the stream's position; a count above what the stream holds
    // raises "Stream read error" before anything is allocated.
    void ReadStream(Int64 Size, TStream* Stream);
    // Shows "Function not yet implemented" and aborts.
    void SaveToStream(TStream* Stream);
    // The first icon at its own size at the rectangle's top left.
    void Draw(TCanvas* ACanvas, const TRect& ARect);
    // Every frame's icon side by side (or one below the other) over BackColor, reduced to the
    // source's colours (at least 16) when asked.
    void AssignToBitmap(TBitmap* Bitmap, TColor BackColor, bool DecreaseColors, bool Vertical);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void NewImage();
    void ReadAniStream(const std::vector<Byte>& Bytes);
    std::vector<std::unique_ptr<TIconFrame>> frames_;
    TAniHeader header_;
    AnsiString title_, author_;
    Word sourceColors_ = 0;
};
