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
    for (const auto& [folder, entry] : targets) {
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::string(ZV_SOURCE_DIR "/fuzz/") + folder)) {
            const auto bytes = zvtest::ReadFileBytes<bifftest::TBytes>(e.path().string());
            SCOPED_TRACE(e.path().string());
            EXPECT_NO_THROW(entry(bytes.data(), bytes.size()));
            ++files;
        }
        EXPECT_GE(files, 3) << folder;
    }
}
