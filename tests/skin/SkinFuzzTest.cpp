// The skin bitmap fuzz target's corpus (fuzz/corpus-skin: seeds and inputs that once failed)
// replayed through its entry, and every cut of the seeds read without a fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/SkinBitmapFuzzEntry.h"
#include "tests/support/TestSupport.h"

TEST(SkinBitmapFuzz, CorpusAndItsCutsReadCleanly) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_SOURCE_DIR "/fuzz/corpus-skin")) {
        if (!entry.is_regular_file() || entry.path().extension() == ".py") continue;
        const auto bytes = zvtest::ReadFileBytes<std::vector<std::uint8_t>>(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        for (std::size_t n = 0; n <= bytes.size(); n += 1 + n / 16)
            EXPECT_NO_THROW(ZvFuzzSkinBitmapInput(bytes.data(), n)) << n;
        ++files;
    }
    EXPECT_GE(files, 8);
}
