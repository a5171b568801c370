#pragma once
// Colour reduction: class-library bitmaps written as uncompressed bitmap files in memory at a
// chosen pixel format, true colour brought down to a 256-entry palette by one of six mapping
// methods; the screen's colour depth, zoomed sizes, tiling, and the gradient settings object.
#include <array>

#include "graphics/qaVclutils.h"
#include "platform/graphics/Graphics.h"

enum TMappingMethod { mmHistogram, mmQuantize, mmTrunc784, mmTrunc666, mmTripel, mmGrayscale };

// The method a GIF frame is brought down to 256 colours with.
extern TMappingMethod DefaultMappingMethod;

// The level scales of the truncating methods, and for each byte value the index of its
// nearest level (the lower index of two equally near ones).
inline constexpr std::array<Byte, 4> Levels4{0, 85, 170, 255};
inline constexpr std::array<Byte, 6> Levels6{0, 51, 102, 153, 204, 255};
inline constexpr std::array<Byte, 7> Levels7{0, 43, 85, 128, 170, 213, 255};
inline constexpr std::array<Byte, 8> Levels8{0, 36, 73, 109, 146, 182, 219, 255};

template <size_t N>
constexpr Byte NearestLevel(int v, const std::array<Byte, N>& levels) {
    int best = 0;
    for (size_t i = 1; i < N; ++i) {
        int d = v > levels[i] ? v - levels[i] : levels[i] - v;
        int b = v > levels[best] ? v - levels[best] : levels[best] - v;
        if (d < b) best = int(i);
    }
    return Byte(best);
}

using TNearestTable = std::array<Byte, 256>;
template <size_t N>
constexpr TNearestTable MakeNearestTable(const std::array<Byte, N>& levels) {
    TNearestTable t{};
    for (int v = 0; v < 256; ++v) t[size_t(v)] = NearestLevel(v, levels);
    return t;
}
// Built by the compiler: no start-up step can run too late for them.
inline constexpr TNearestTable Nearest4 = MakeNearestTable(Levels4);
inline constexpr TNearestTable Nearest6 = MakeNearestTable(Levels6);
inline constexpr TNearestTable Nearest7 = MakeNearestTable(Levels7);
inline constexpr TNearestTable Nearest8 = MakeNearestTable(Levels8);

// One palette entry of a bitmap file.
struct TRGBQuad {
    Byte rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
    friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// Maps a bottom-up 24-bit picture (blue, green, red; rows padded to 4 bytes) into 8-bit
// indexes (rows padded to 4 bytes, row y where the input's row y was) and a 256-entry
// palette by the method. Returns the number of palette entries the method used (the box
// count, 224, 216) or 256. Sizes are 64-bit; the buffers are the caller's.
int MapTo8Bit(TMappingMethod Method, int Width, int Height, const Byte* Bits24, Byte* Bits8,
              TRGBQuad* Palette);

TPixelFormat ScreenPixelFormat();
int ScreenColorCount();
TPixelFormat GetBitmapPixelFormat(TBitmap* Bitmap);
// From the number of entries of the bitmap's colour table.
TPixelFormat GetPaletteBitmapFormat(TBitmap* Bitmap);
// An uncompressed bitmap file of the bitmap at 1, 4, 8 or 24 bits (8 bits by the method) in
// a new stream at position 0, the caller's. Raises EInvalidGraphic "Bitmap image is not
// valid" for an empty bitmap or one too large for a bitmap file; other formats show "Function
// not yet implemented" and abort.
TMemoryStream* BitmapToMemoryStream(TBitmap* Bitmap, TPixelFormat PixelFormat, TMappingMethod Method);
TMemoryStream* BitmapToMemory(TBitmap* Bitmap, int Colors);
void SaveBitmapToFile(const AnsiString& FileName, TBitmap* Bitmap, int Colors);
void SetBitmapPixelFormat(TBitmap* Bitmap, TPixelFormat PixelFormat, TMappingMethod Method);
void GrayscaleBitmap(TBitmap* Bitmap);

// The image size scaled by 0.98 of the ratio that fits it into the maximum, or the maximum
// itself without keeping proportions; (0, 0) when a size is not positive.
TPoint ZoomImage(int ImageW, int ImageH, int MaxW, int MaxH, bool Stretch);
// The graphic repeated from the rectangle's top left corner, clipped to it.
void TileImage(TCanvas* Canvas, const TRect& Rect, TGraphic* Image);

// A gradient's settings; Draw fills with them whether Visible or not.
class TQaGradient : public TPersistent {
public:
    AnsiString ClassName() const override { return "TQaGradient"; }
    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* Canvas, const TRect& Rect);

    struct Values {
        TColor StartColor = clSilver;
        TColor EndColor = clGray;
        TFillDirection Direction = fdTopToBottom;
        Byte StepCount = 64;
        bool Visible = false;
        friend bool operator==(const Values&, const Values&) = default;
    };
    TColor StartColor() const { return v_.StartColor; }
    TColor EndColor() const { return v_.EndColor; }
    TFillDirection Direction() const { return v_.Direction; }
    Byte StepCount() const { return v_.StepCount; }
    bool Visible() const { return v_.Visible; }
    void SetStartColor(TColor v) { Set(v_.StartColor, v); }
    void SetEndColor(TColor v) { Set(v_.EndColor, v); }
    void SetDirection(TFillDirection v) { Set(v_.Direction, v); }
    void SetStepCount(Byte v) { Set(v_.StepCount, v); }
    void SetVisible(bool v) { Set(v_.Visible, v); }

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    template <class T>
    void Set(T& field, T v) {
        if (field == v) return;
        field = v;
        Changed();
    }
    Values v_;
};
