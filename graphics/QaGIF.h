#pragma once
// GIF raster data: the variable-length-code LZW of GIF 87a/89a between a frame's stored data
// (minimum code size byte, sub-blocks of at most 255 bytes, terminator) and a bottom-up
// pixel buffer of 1, 4 or 8 bits per pixel with rows padded to 32 bits. Both coders follow
// the four-pass interlaced row order of NextInterlacedRow. The GIF image classes build on it.
#include <functional>

#include "platform/graphics/Graphics.h"

// Stages of a long picture operation's progress reports.
enum TProgressStage { psStarting, psRunning, psEnding };

// Damaged GIF data is loaded as far as it goes and flagged instead of raising an error.
extern bool GIFLoadCorrupted;
// The clipboard format "GIF Image"; 0 until registered at start-up.
extern Word CF_GIF;

// A bottom-up pixel buffer: image row y starts at (Height - 1 - y) * DibStride.
struct TGifPixels {
    int Width = 0;
    int Height = 0;
    int BitCount = 8;        // 1, 4 or 8
    Byte* Bits = nullptr;
    Int64 Size = 0;          // bytes at Bits, at least DibImageSize
};

// The largest pixel buffer a frame may ask for: a 41-byte file can declare 65,535 x 65,535.
inline constexpr Int64 MaxGifPixelBytes = Int64(256) << 20;

Int64 DibStride(int width, int bitCount);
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

// Appends the stored raster data of Pixels to the stream: minimum code size 2, 4 or 8 for
// 1, 4 or 8 bits per pixel, sub-blocks, terminator.
void LzwEncode(TStream* Stream, const TGifPixels& Pixels, bool Interlaced,
               const TLzwProgress& Progress = {});
