// libFuzzer target of the number-format renderer.
#include "NumFormatFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ZvFuzzNumFormatInput(data, size);
}
