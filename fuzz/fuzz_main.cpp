// One libFuzzer target: ZV_FUZZ_ENTRY names the entry (FuzzEntries.h) it calls.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ZV_FUZZ_ENTRY(data, size);
}
