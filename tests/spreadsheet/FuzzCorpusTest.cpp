// Replays the fuzz target's corpus (fuzz/corpus: seeds and the inputs that once made the
// readers fail badly) through the same entry, built with the normal compiler.
#include <filesystem>

#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "fuzz/BiffFuzzEntry.h"

TEST(FuzzCorpus, EveryInputIsReadOrRefusedCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_SOURCE_DIR "/fuzz/corpus")) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = zvtest::ReadFileBytes<bifftest::TBytes>(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_NO_THROW(ZvFuzzBiffInput(bytes.data(), bytes.size()));
        ++files;
    }
    EXPECT_GE(files, 3);
}
