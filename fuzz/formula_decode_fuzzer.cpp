// libFuzzer target: see FormulaFuzzEntry.h.
#include "FormulaFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ZvFuzzFormulaDecode(data, size);
}
