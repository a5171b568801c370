#pragma once
// What a picture's data may declare. Every reader checks the declared size before it
// decodes, so that a few bytes cannot make the program allocate gigabytes or decode for
// minutes; refusals raise EPictureTooLarge (TGraphic::LoadFromFile names the file in it).
#include <span>

#include "platform/graphics/Graphics.h"

class QByteArray;
class QImage;

ZV_DECLARE_EXCEPTION(EPictureTooLarge, EInvalidGraphic);

// Pictures of more pixels than this (256 MB at four bytes a pixel) are refused.
inline constexpr Int64 MaxDecodedPixels = Int64(1) << 26;

namespace gdi {

// The most pixels one byte of a format's data can give, with room to spare. Lossless data
// (deflate, LZW, run lengths): a few thousand. Arithmetic-coded JPEG, whose codes may take
// less than a bit: a thousand (Huffman-coded JPEG is bounded by its blocks instead).
inline constexpr Int64 LosslessPixelsPerByte = Int64(1) << 14;
inline constexpr Int64 JpegPixelsPerByte = Int64(1) << 10;
// Pictures this small pass whatever their data, as decoding them costs next to nothing.
inline constexpr Int64 SmallPicturePixels = Int64(1) << 20;

// Raises EPictureTooLarge for a declared size over MaxDecodedPixels or beyond what bytes of
// data can give at pixelsPerByte.
void CheckDeclaredSize(Int64 width, Int64 height, Int64 bytes, Int64 pixelsPerByte);
// Whether CheckDeclaredSize lets the size pass, for readers that refuse without an error.
bool DeclaredSizeFits(Int64 width, Int64 height, Int64 bytes, Int64 pixelsPerByte);
// Raises EPictureTooLarge when a picture of width x height needs more bits of data than
// bytes hold: bitsNeeded is the least its coding can take (every block of a Huffman-coded
// JPEG costs bits; deflate gives at most 129 bytes a bit). Small pictures pass, as for
// CheckDeclaredSize.
void CheckCodedBits(Int64 width, Int64 height, Int64 bitsNeeded, Int64 bytes);
// The same for a BMP file of fileBytes whose headers (from the file header on) are the
// headBytes at head; uncompressed rows must all be in the file. Headers it does not know are
// left to the reader.
void CheckBmpSize(const Byte* head, std::size_t headBytes, Int64 fileBytes);
// Whether every chunk of a PNG fits in what is left of its file with its 12 bytes of length,
// type and check. A chunk past the end is a file cut short or damaged, not a picture too
// large.
bool PngChunksFit(const Byte* data, std::size_t size);
// The same for the PNG entries of an icon or cursor file.
bool IconPngChunksFit(const Byte* data, std::size_t size);
// The bytes of the first entry of an icon or cursor file (the one its picture is made of),
// cut at the end of the data, when that entry is a PNG file; empty otherwise.
std::span<const Byte> IconPngEntry(const Byte* data, std::size_t size);
// Qt's reader of the format (from the content when format is null) with these checks made
// and its allocation limit set to MaxDecodedPixels; a null image when it cannot read data.
// PNG files, and icons and cursors whose picture is a PNG entry, are read by DecodePNGImage
// (GdiInternal.h) instead, GIF files by DecodeGIFPicture.
QImage ReadImage(const QByteArray& data, const char* format);

}  // namespace gdi
