// libFuzzer target of the compound-document and BIFF8 record readers.
#include "BiffFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ZvFuzzBiffInput(data, size);
}
