#pragma once
// The stand-in for the system's picture loader: decodes a picture file held in memory
// (JPEG, BMP, GIF, PNG, ICO; the format is read from the bytes) into an object with a
// size and a stretch-draw, as the system's picture object offers them.
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/PictureLimits.h"

// A decoded picture. Its HIMETRIC size is its pixel size at 96 dpi; drawing keeps
// transparency (GIF, PNG and ICO pictures draw only their opaque pixels).
class TDecodedPicture {
public:
    struct Impl;
    explicit TDecodedPicture(std::unique_ptr<Impl> impl);
    ~TDecodedPicture();
    int PixelWidth() const;
    int PixelHeight() const;
    int HimetricWidth() const;
    int HimetricHeight() const;
    // Stretched into r; nothing for an empty rectangle.
    void Render(TCanvas* canvas, const TRect& r) const;

private:
    std::unique_ptr<Impl> impl_;
};

// Raises EInvalidGraphic "Could not load image. Invalid format" for bytes it cannot decode,
// metafiles and pictures over MaxDecodedPixels included, followed by ": " and the reason when
// the reader gives one (EPictureTooLarge for a size refused). A GIF is its first image on its
// logical screen, and only the image is held. With crop, only that part of the picture is
// kept (clipped to it): a GIF frame out of its logical screen.
std::unique_ptr<TDecodedPicture> DecodePicture(const Byte* data, std::size_t size,
                                               const TRect* crop = nullptr);
