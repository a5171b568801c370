// The platform's JPEG and BMP readers on their own. Refusals (EInvalidGraphic and its kin)
// are expected; a picture that reads must have the size it declared and survive a round trip.
#include <stdexcept>

#include "FuzzEntries.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/Jpeg.h"

namespace {

void Fill(TMemoryStream& s, const std::uint8_t* data, std::size_t size) {
    if (size > 0) s.WriteBuffer(data, Int64(size));
    s.SetPosition(0);
}

}  // namespace

int ZvFuzzJpegInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    EnsureGuiApplication();
    TMemoryStream s;
    Fill(s, data + 1, size - 1);
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromStream(&s);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    jpeg.SetScale(TJPEGScale(data[0] & 3));
    jpeg.SetGrayscale(data[0] & 4);
    const int width = jpeg.Width(), height = jpeg.Height();
    try {
        jpeg.DIBNeeded();
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (jpeg.Bitmap()->Width() != width || jpeg.Bitmap()->Height() != height)
        throw std::logic_error("a JPEG decoded to another size than its header gives");
    if (Int64(width) * height > 256 * 256) return 0;
    // Small pictures compress and decode again to the same size.
    TJPEGImage again;
    again.Assign(jpeg.Bitmap());
    TMemoryStream out;
    again.SaveToStream(&out);
    const TJPEGPixels back = DecodeJPEG(out.Bytes().data(), out.Bytes().size());
    if (back.Width != width || back.Height != height) throw std::logic_error("a compressed JPEG changed size");
    return 0;
}

int ZvFuzzBmpInput(const std::uint8_t* data, std::size_t size) {
    EnsureGuiApplication();
    TMemoryStream s;
    Fill(s, data, size);
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(&s);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (s.Position() > s.Size()) throw std::logic_error("read past the stream's end");
    TMemoryStream out;
    bitmap.SaveToStream(&out);
    out.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(&out);
    if (back.Width() != bitmap.Width() || back.Height() != bitmap.Height())
        throw std::logic_error("a saved bitmap loads to another size");
    return 0;
}
