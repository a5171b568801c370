// libFuzzer target of the skin bitmap record and PCX readers.
#include "SkinBitmapFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ZvFuzzSkinBitmapInput(data, size);
}
