// Replays the fuzz target's corpus (fuzz/corpus: seeds and the inputs that once made the
// readers fail badly) through the same entry, built with the normal compiler.
#include <gtest/gtest.h>

#include "fuzz/BiffFuzzEntry.h"
#include "fuzz/FormulaFuzzEntry.h"
#include "tests/support/TestSupport.h"

TEST(FuzzCorpus, EveryInputIsReadOrRefusedCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus", ZvFuzzBiffInput), 3);
}

TEST(FuzzCorpus, FormulaInputsAreReadOrRefusedCleanly) {
    const std::pair<const char*, int (*)(const std::uint8_t*, std::size_t)> targets[] = {
        {"corpus-formula-decode", ZvFuzzFormulaDecode},
        {"corpus-formula-encode", ZvFuzzFormulaEncode},
        {"corpus-token-shift", ZvFuzzTokenShift},
    };
    for (const auto& [folder, entry] : targets)
        EXPECT_GE(zvtest::ReplayCorpus(std::string(ZV_SOURCE_DIR "/fuzz/") + folder, entry), 3) << folder;
}
