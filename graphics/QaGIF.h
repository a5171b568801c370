#pragma once
// GIF raster data: the variable-length-code LZW of GIF 87a/89a between a frame's stored data
// (minimum code size byte, sub-blocks of at most 255 bytes, terminator) and a bottom-up
// pixel buffer of 1, 4 or 8 bits per pixel with rows padded to 32 bits. Both coders follow
// the four-pass interlaced row order of NextInterlacedRow. The GIF image classes build on it.
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/Graphics.h"

// Damaged GIF data is loaded as far as it goes and flagged instead of raising an error.
extern bool GIFLoadCorrupted;
// The clipboard format "GIF Image"; 0 until registered at start-up.
extern Word CF_GIF;

Int64 DibStride(int width, int bitCount);

// A bottom-up pixel buffer: image row y starts at (Height - 1 - y) * DibStride; a top-down
// one (TopDown) at y * DibStride.
struct TGifPixels {
    int Width = 0;
    int Height = 0;
    int BitCount = 8;        // 1, 4 or 8
    Byte* Bits = nullptr;
    Int64 Size = 0;          // bytes at Bits, at least DibImageSize
    bool TopDown = false;
    Int64 RowOffset(int y) const { return Int64(TopDown ? y : Height - 1 - y) * DibStride(Width, BitCount); }
};

// The largest pixel buffer a frame may ask for: a 41-byte file can declare 65,535 x 65,535.
inline constexpr Int64 MaxGifPixelBytes = Int64(256) << 20;

// Bytes of a width x height buffer; raises EInvalidGraphicOperation "GIF encoded data is
// corrupt" for negative sizes, a bit count other than 1, 4 or 8, or more than
// MaxGifPixelBytes, before anything is allocated.
Int64 DibImageSize(int width, int height, int bitCount);

// Reports (stage, percent, message) to the picture's progress event.
using TLzwProgress = std::function<void(TProgressStage Stage, Byte PercentDone, const AnsiString& Msg)>;

// The next row to fill after Row in the interlaced order (0, 8, 16, ...; 4, 12, ...;
// 2, 6, ...; 1, 3, ...); Pass (0-3) is updated. A result of Height or more ends the image.
int NextInterlacedRow(int Row, int Height, int& Pass);

// Decodes the stored raster data at the stream's position into Pixels (zero-filled by the
// caller); ColorBits (1-8) are the bits of the frame's colour table, to which written
// pixels are masked. Returns whether the data was damaged and loaded as far as it went
// (Tolerant). Raises EInvalidGraphicOperation "GIF code size not in range 2 to 9" and
// "GIF encoded data is corrupt" (not Tolerant), and "Stream read error" when the data ends
// while rows remain. Data ending once every row is filled is no error.
bool LzwDecode(TStream* Stream, const TGifPixels& Pixels, bool Interlaced, int ColorBits,
               bool Tolerant, const TLzwProgress& Progress = {});
// The most pixels the stored raster data from the stream's position to its end can yield
// (a code yields at most one table entry's string); the position is kept. A frame asking
// for more is damaged beyond use, however large a buffer it would be given.
Int64 LzwPixelCapacity(TStream* Stream);

// Appends the stored raster data of Pixels to the stream: minimum code size 2, 4 or 8 for
// 1, 4 or 8 bits per pixel, sub-blocks, terminator.
void LzwEncode(TStream* Stream, const TGifPixels& Pixels, bool Interlaced,
               const TLzwProgress& Progress = {});

// ---- GIF images ---------------------------------------------------------------------------
// TGIFImage holds the frames of a GIF 87a/89a file with their positions, colour tables,
// transparency, delays and disposal, and the image-wide screen size, global table, background,
// looping and comment. Frames decode on first use; frames made from bitmaps are encoded when
// written. It keeps the values an animation needs and draws the current frame only.
class TGIFImage;
class TAnimatedCursorImage;

enum TGIFVersion { gvUnknown, gv87a, gv89a };
extern const char* const GIFVersionName[3];
enum TDisposalMethod {
    dmUndefined, dmLeave, dmRestoreBackground, dmRestorePrevious, dmReserved4, dmReserved5, dmReserved6,
    dmReserved7
};
using TGIFBits = int;
struct TGIFColorItem {
    Byte Red = 0, Green = 0, Blue = 0;
};
// A colour table holds just its own entries, and tables with the same entries (the global
// one, the local tables of an animation's frames) may share them: an entry set through
// SetColor is changed in this table only.
class TGIFColorTable {
public:
    int Count() const { return count_; }  // 0 or a power of two from 2 to 256
    // Entry I; black past the count.
    const TGIFColorItem& Color(int I) const {
        static constexpr TGIFColorItem none{};
        return I >= 0 && I < count_ ? entries_[size_t(I)] : none;
    }
    // N black entries.
    void Resize(int N);
    void SetColor(int I, const TGIFColorItem& C);
    // Holds Other's entries in place of its own when they are the same.
    void ShareIfSame(const TGIFColorTable& Other);
    bool SharesWith(const TGIFColorTable& Other) const { return count_ > 0 && entries_ == Other.entries_; }

private:
    int count_ = 0;
    std::shared_ptr<TGIFColorItem[]> entries_;
};

// Message texts.
extern const char* const SGIFUnknownVersion;       // "Unknown GIF version"
extern const char* const SGIFEncodeError;          // "GIF image encoding error"
extern const char* const SGIFDecodeError;          // "GIF encoded data is corrupt"
extern const char* const SGIFCodeSizeError;        // "GIF code size not in range 2 to 9"
extern const char* const SGIFWrongColorCount;      // "Wrong number of colors; must be a power of 2"
extern const char* const SGIFUnknownExtension;     // "Unrecognized extension block: %.2x"
extern const char* const SGIFNoData;               // "No GIF Data to write"
extern const char* const SGIFCannotResize;         // "Cannot change the Size of a GIF image"

// Kinds of extension block, and their labels in the file.
enum : Byte { ekGraphicControl = 0, ekPlainText = 1, ekApplication = 2, ekComment = 3 };

// One extension block: the fixed part starting with its block size byte, and one string per
// data sub-block.
class TExtension : public TPersistent {
public:
    TExtension();
    ~TExtension() override;
    AnsiString ClassName() const override { return "TExtension"; }
    void Assign(TPersistent* Source) override;
    Byte Kind = ekComment;
    std::unique_ptr<TStringList> Data;
    std::array<Byte, 13> Fixed{};
};

// The class library's reference-counted shared image object: what images (or frames) assigned
// from one another hold together. The last Release lets the handle go (FreeHandle) and frees
// the object. Held through TSharedImageRef.
class TSharedImage {
public:
    TSharedImage(const TSharedImage&) = delete;
    TSharedImage& operator=(const TSharedImage&) = delete;
    int RefCount() const { return refCount_; }
    void Reference() { ++refCount_; }
    void Release();

protected:
    TSharedImage() = default;
    virtual ~TSharedImage() = default;
    virtual void FreeHandle() = 0;

private:
    int refCount_ = 0;
};

// One holder's reference to a shared image of class T: taken when it is copied, given back
// when it is dropped.
template <class T>
class TSharedImageRef {
public:
    TSharedImageRef() = default;
    TSharedImageRef(std::nullptr_t) {}
    explicit TSharedImageRef(T* Image) : p_(Image) { Take(); }
    TSharedImageRef(const TSharedImageRef& o) : p_(o.p_) { Take(); }
    TSharedImageRef(TSharedImageRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    TSharedImageRef& operator=(TSharedImageRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~TSharedImageRef() {
        if (p_) p_->Release();
    }
    // A new image held here alone.
    template <class... A>
    static TSharedImageRef Make(A&&... Args) { return TSharedImageRef(new T(std::forward<A>(Args)...)); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const TSharedImageRef& o) const { return p_ == o.p_; }

private:
    void Take() {
        if (p_) p_->Reference();
    }
    T* p_ = nullptr;
};

// The image-wide part, shared by images assigned from one another; the last release clears
// the comment.
class TGIFData : public TSharedImage {
public:
    TGIFData();
    ~TGIFData() override;
    std::unique_ptr<TStringList> Comment;
    Byte AspectRatio = 0;
    TGIFBits BitsPerPixel = 0;
    int ColorResBits = 0;
    TGIFColorTable ColorMap;

protected:
    void FreeHandle() override;
};

// The encoded part of one frame, shared by frames assigned from one another; the last release
// empties the encoded data.
class TGIFItem : public TSharedImage {
public:
    std::unique_ptr<TMemoryStream> ImageData;
    TPoint Size;
    Byte PackedFields = 0;
    TGIFBits BitsPerPixel = 0;
    TGIFColorTable ColorMap;

protected:
    void FreeHandle() override;
};

class TGIFFrame : public TPersistent {
public:
    explicit TGIFFrame(TGIFImage* AOwner);
    ~TGIFFrame() override;
    AnsiString ClassName() const override { return "TGIFFrame"; }
    // Nothing, another frame (sharing its encoded part), an image's current frame, or any
    // graphic (drawn into a new bitmap when it cannot be assigned).
    void Assign(TPersistent* Source) override;

    TGIFImage* Owner() const { return owner_; }
    // The decoded picture: decoded on first use and kept.
    TBitmap* Bitmap();
    bool HasBitmap() const { return bitmap_ && !bitmap_->Empty(); }
    bool HasImageData() const { return item_->ImageData && item_->ImageData->Size() > 0; }
    int GetWidth();
    int GetHeight();
    int GetColorCount();
    TPoint TopLeft() const { return topLeft_; }
    void SetTopLeft(const TPoint& P);
    bool Interlaced() const { return interlaced_; }
    bool Corrupted() const { return corrupted_; }
    bool IsGrayscale() const { return grayscale_; }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor Value);
    // The table index the frame was read with for its transparent colour, -1 when none is
    // kept (set by colour, or made from a bitmap): written back while its entry keeps the
    // colour, since tables may hold that colour twice.
    int TransparentIndex() const { return transparentIndex_; }
    // Milliseconds: ten per hundredth of the file's delay.
    Cardinal AnimateInterval() const { return animateInterval_; }
    void SetAnimateInterval(Cardinal Value);
    TDisposalMethod DisposalMethod() const { return disposal_; }
    void SetDisposalMethod(TDisposalMethod Value);
    bool LocalColors() const { return localColors_; }
    // The data of the frame's last comment extension, created on demand.
    TStrings* GetComment();
    void SetComment(TStrings* Value);
    TStrings* FindComment(bool Create);
    const TSharedImageRef<TGIFItem>& Item() const { return item_; }
    std::vector<std::unique_ptr<TExtension>>& Extensions() { return extensions_; }

    void Draw(TCanvas* ACanvas, const TRect& ARect, bool Transparent);
    void GrayscaleImage(bool ForceEncoding);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TGIFImage;
    void NewImage();
    void NewBitmap();
    // The descriptor, local table and stored data at the stream's position. Gathered is
    // scratch room for the data, kept from frame to frame; a local table the same as
    // LastTable shares its entries, and becomes the next frame's LastTable.
    void LoadFromStream(TStream* Stream, std::vector<std::unique_ptr<TExtension>> Extensions,
                        std::vector<Byte>& Gathered, TGIFColorTable& LastTable);
    void SaveToBitmapStream(TMemoryStream* Stream);
    int PixelBitCount() const;
    // Bytes of the decoded pixels; refuses a frame its stored data cannot fill.
    Int64 CheckedImageSize(int BitCount) const;
    void DecodePixels(Byte* Bits, Int64 ImageSize, int BitCount, bool TopDown);
    // The decoded picture in the palette's colours (table order, bitmap palette entries).
    // With MaskIndex >= 0 the mask of that entry's pixels is made on the way.
    std::unique_ptr<TBitmap> DecodeBitmap(const std::array<Cardinal, 256>& Palette, int MaskIndex = -1);
    // The entry whose pixels drawing must find by index, as its colour is another's too; -1
    // when the transparent colour alone finds them.
    int KeyedIndex() const;
    // Makes the mask of entry Index from the stored data, for a picture decoded before.
    void MakeMask(int Index);
    void EncodeRasterData();
    void EncodeBitmapStream(TMemoryStream* Stream);
    void UpdateExtensions();
    // The frame's extensions, then its image: descriptor, local table, stored raster data.
    void WriteTo(TStream* Stream);
    void WriteImageDescriptor(TStream* Stream);
    void WriteLocalColorMap(TStream* Stream);
    void WriteRasterData(TStream* Stream);
    void DropDrawCache();
    int TransparentIndexToWrite() const;
    void OwnerChanged();
    void GrowOwnerScreen();

    TGIFImage* owner_;
    std::unique_ptr<TBitmap> bitmap_;
    TSharedImageRef<TGIFItem> item_;
    std::vector<std::unique_ptr<TExtension>> extensions_;
    TPoint topLeft_;
    bool interlaced_ = false, corrupted_ = false, grayscale_ = false, localColors_ = false;
    TColor transparentColor_ = clNone;
    int transparentIndex_ = -1;
    Cardinal animateInterval_ = 0;
    TDisposalMethod disposal_ = dmUndefined;
    // Which pixels of the decoded picture hold entry maskIndex_, a bit each (rows top first,
    // MaskStride bytes apart), so that drawing leaves out exactly the transparent index's
    // pixels; made only for a table that holds the transparent colour twice. A bit a pixel
    // beside the picture's 32: no second copy of it.
    std::vector<Byte> mask_;
    int maskIndex_ = -1;
    TPoint maskSize_;
};

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;
    AnsiString ClassName() const override { return "TGIFImage"; }
    TGraphic* CreateNew() const override { return new TGIFImage(); }
    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* ACanvas, const TRect& ARect) override;
    // Another GIF image sharing this one's data object.
    bool Equals(TGraphic* Graphic) override;
    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int) override;   // raises "Cannot change the Size of a GIF image"
    void SetHeight(int) override;
    HPALETTE GetPalette() override;
    bool Transparent() const override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // CF_GIF from the clipboard when it holds one (the bitmap beside it as frame 0's
    // picture); otherwise the bitmap data as one frame.
    void LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE APalette) override;
    // Frame 0's bitmap; with every frame encoded, the GIF goes on the clipboard under CF_GIF too.
    void SaveToClipboardFormat(Word& AFormat, std::vector<Byte>& AData, HPALETTE& APalette) override;
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName, const AnsiString& ResType);

    virtual int AddFrame(TGraphic* Value);
    void Clear() { Assign(nullptr); }
    void DeleteFrame(int Index);
    void MoveFrame(int CurIndex, int NewIndex);
    int Count() const { return int(frames_.size()); }
    TGIFFrame* Frames(int Index) const;
    int FrameIndex() const { return frameIndex_; }
    void SetFrameIndex(int Value);
    // The current frame's picture (frame 0 when the index is out of range); an image without
    // frames gets one empty frame first.
    TBitmap* Bitmap();
    int GetScreenWidth() const { return Empty() ? 0 : screenWidth_; }
    int GetScreenHeight() const { return Empty() ? 0 : screenHeight_; }
    void UpdateScreenSize();
    TColor GetTransparentColor() const;
    TColor GetBackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor Value);
    bool Looping() const { return looping_; }
    void SetLooping(bool Value);
    Word RepeatCount() const { return repeatCount_; }
    void SetRepeatCount(Word Value);  // at most 30,000
    bool GetCorrupted() const;
    int GetGlobalColorCount() const { return data_->ColorMap.Count(); }
    TPixelFormat GetPixelFormat();
    TStrings* GetComment() const { return data_->Comment.get(); }
    void SetComment(TStrings* Value);
    TGIFVersion Version() const { return version_; }
    const TSharedImageRef<TGIFData>& Data() const { return data_; }

    void DecodeAllFrames();
    void EncodeFrames(bool ReloadBitmap);
    void EncodeAllFrames() { EncodeFrames(true); }
    void Grayscale(bool ForceEncoding);

    // The GIF of Size bytes at the stream's position (a byte count above what the stream
    // holds raises "Stream read error" before anything is allocated).
    void ReadStream(Int64 Size, TStream* Stream, bool DecodeFirst);
    void WriteStream(TStream* Stream, bool WriteSize);
    // The streamed "Data" property: a 32-bit byte count, then the GIF.
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);

    void DoProgress(TProgressStage Stage, Byte PercentDone, const AnsiString& Msg);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TGIFFrame;
    void NewImage();
    void UniqueImage();
    void ClearItems();
    void ReadSignature(TStream* Stream);
    TLzwProgress ProgressHook();
    TGIFFrame* CurrentFrame() const;
    void FrameChanged() { Changed(); }

    TSharedImageRef<TGIFData> data_;
    TGIFVersion version_ = gvUnknown;
    std::vector<std::unique_ptr<TGIFFrame>> frames_;
    int frameIndex_ = -1;
    int screenWidth_ = 0, screenHeight_ = 0;  // wider than the file's field, so writing can refuse
    TColor backgroundColor_ = clNone;
    bool looping_ = false, corrupted_ = false;
    Word repeatCount_ = 1;
};

// The 1/60-second jiffies of an animated cursor as milliseconds: rate x 100 div 6, in 64 bits,
// negative as 0, at most the longest delay a GIF holds (655,350 ms).
Cardinal JiffiesToMSecs(Int64 Rate);
