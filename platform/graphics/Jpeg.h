#pragma once
// JPEG pictures, decoded and encoded with libjpeg.
#include "platform/graphics/Graphics.h"

// Corrupt or unsupported JPEG data: "JPEG error #%d" with libjpeg's message code.
ZV_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPixelFormat { jf24Bit, jf8Bit };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

// Keeps the compressed data as read (saving writes it back unchanged) and decodes it to a
// bitmap when drawn or assigned. Assigning a bitmap compresses it on the next save with
// CompressionQuality.
class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    AnsiString ClassName() const override { return "TJPEGImage"; }
    // TJPEGImage (shares nothing), TBitmap, or any TGraphic drawn onto a bitmap.
    void Assign(TPersistent* Source) override;

    int Width() const override;
    int Height() const override;
    void SetWidth(int v) override;   // raises EInvalidGraphicOperation, as JPEGs are not resized
    void SetHeight(int v) override;  // likewise
    bool Empty() const override;

    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int v);  // 1..100
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool v);          // decode (and encode) as one channel
    bool ProgressiveEncoding() const { return progressive_; }
    void SetProgressiveEncoding(bool v) { progressive_ = v; }
    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale v);        // decoding scale
    TJPEGPixelFormat PixelFormat() const { return grayscale_ ? jf8Bit : jf24Bit; }
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance v);
    bool Smoothing() const { return smoothing_; }
    void SetSmoothing(bool v) { smoothing_ = v; }

    // Encodes the bitmap now (after Assign of a bitmap or a quality change).
    void Compress();
    // Decodes now; raises EJPEG on corrupt data.
    void DIBNeeded();
    void JPEGNeeded() { if (data_.empty() && bitmap_) Compress(); }

    void LoadFromStream(TStream* stream) override;  // raises EJPEG on a bad header
    void SaveToStream(TStream* stream) override;
    void Draw(TCanvas* canvas, const TRect& r) override;
    TGraphic* CreateNew() const override { return new TJPEGImage(); }

    // The decoded picture (decoding on first use); owned by the image.
    TBitmap* Bitmap();

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void ReadHeader();
    void FreeBitmap();

    std::vector<Byte> data_;  // the compressed stream
    std::unique_ptr<TBitmap> bitmap_;
    int width_ = 0;
    int height_ = 0;
    int quality_ = 90;
    bool grayscale_ = false;
    bool progressive_ = false;
    bool smoothing_ = true;
    TJPEGScale scale_ = jsFullSize;
    TJPEGPerformance performance_ = jpBestQuality;
};

// Raw codec routines (used by TJPEGImage; handy for tests). Pixels are B, G, R triples,
// rows top to bottom without padding, or one byte per pixel when grayscale.
struct TJPEGPixels {
    int Width = 0;
    int Height = 0;
    int Channels = 3;  // 3 (B, G, R) or 1 (gray)
    std::vector<Byte> Data;
};
// Raises EJPEG on corrupt or truncated data; scaleDenom is 1, 2, 4 or 8.
TJPEGPixels DecodeJPEG(const Byte* data, std::size_t size, bool grayscale = false,
                       int scaleDenom = 1);
std::vector<Byte> EncodeJPEG(const TJPEGPixels& pixels, int quality, bool progressive = false);
