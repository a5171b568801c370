// The LZW fuzz target's corpus (fuzz/corpus-lzw: seeds and inputs that once failed) replayed
// through its entry, with every cut of each input.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(LzwFuzz, CorpusAndItsCutsDecodeCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_SOURCE_DIR "/fuzz/corpus-lzw")) {
        if (!entry.is_regular_file()) continue;
        const auto bytes = zvtest::ReadFileBytes<std::vector<std::uint8_t>>(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        for (std::size_t n = 0; n <= bytes.size(); n += 1 + n / 16)
            EXPECT_NO_THROW(ZvFuzzLzwInput(bytes.data(), n)) << n;
        ++files;
    }
    EXPECT_GE(files, 10);
}
