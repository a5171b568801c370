#include "fuzz/SkinBitmapFuzzEntry.h"

#include "platform/rtl/Bytes.h"
#include "skin/ZoBitmap.h"

int ZvFuzzSkinBitmapInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    TMemoryStream m;
    m.Write(data + 1, Int64(size - 1));
    m.SetPosition(0);
    TZoBitmap b;
    if (data[0] % 2 == 0) {
        try {
            // Records follow one another, as a skin stores them.
            while (m.Position() < m.Size()) b.LoadFromStream(&m);
        } catch (const EReadError&) {
        }
    } else {
        // Pictures larger than 16M pixels are real files, not findings: the fuzzer's memory
        // limit would stop at them.
        if (size >= 1 + 12) {
            const int w = int(le::Load16(data + 1 + 8)) - int(le::Load16(data + 1 + 4)) + 1;
            const int h = int(le::Load16(data + 1 + 10)) - int(le::Load16(data + 1 + 6)) + 1;
            if (Int64(w) * h > (Int64(1) << 24)) return 0;
        }
        b.LoadFromPcxStream(&m);
    }
    // Whatever was read must be whole: every pixel is addressable.
    volatile TKColor sink = 0;
    for (int i = 0; i < b.Width() * b.Height(); ++i) sink = sink ^ b.Bits()[i];
    return 0;
}
