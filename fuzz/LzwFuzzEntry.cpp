// The LZW decoder's fuzz entry: bytes 0-3 give the frame (width and height up to 255, bit
// count, colour bits, interlaced, tolerant); the rest is the stored raster data.
#include "fuzz/FuzzEntries.h"

#include <stdexcept>
#include <vector>

#include "graphics/QaGIF.h"

int ZvFuzzLzwInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static constexpr int bitCounts[3] = {1, 4, 8};
    const int w = data[0], h = data[1];
    const int bits = bitCounts[(data[2] & 0x0F) % 3];
    const int colorBits = 1 + ((data[2] >> 4) & 7);
    const bool interlaced = data[3] & 1, tolerant = data[3] & 2;
    std::vector<Byte> buffer(size_t(DibImageSize(w, h, bits)), 0);
    TMemoryStream s;
    s.WriteBuffer(data + 4, Int64(size - 4));
    s.SetPosition(0);
    int reports = 0, endings = 0;
    try {
        LzwDecode(&s, TGifPixels{w, h, bits, buffer.data(), Int64(buffer.size())}, interlaced, colorBits,
                  tolerant, [&](TProgressStage stage, Byte percent, const AnsiString&) {
                      ++reports;
                      if (stage == psEnding) ++endings;
                      if (percent > 100) throw std::logic_error("percent above 100");
                  });
    } catch (const EInvalidGraphicOperation&) {
    } catch (const EReadError&) {
    }
    if (endings != 1 || reports < 2) throw std::logic_error("progress reports unbalanced");
    // What was decoded encodes and decodes back to itself.
    TMemoryStream again;
    LzwEncode(&again, TGifPixels{w, h, bits, buffer.data(), Int64(buffer.size())}, interlaced);
    again.SetPosition(0);
    std::vector<Byte> back(buffer.size(), 0);
    LzwDecode(&again, TGifPixels{w, h, bits, back.data(), Int64(back.size())}, interlaced, 8, false);
    if (back != buffer) throw std::logic_error("round trip differs");
    return 0;
}
