// The corpora of the GIF, animated cursor, icon list and real-size icon fuzz targets (seeds,
// peer files, hostile cases and inputs that once failed) replayed through their entries.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

namespace {
int Replay(const char* folder, int (*entry)(const std::uint8_t*, std::size_t)) {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(ZV_SOURCE_DIR "/fuzz/") + folder)) {
        if (!e.is_regular_file()) continue;
        const auto bytes = zvtest::ReadFileBytes<std::vector<std::uint8_t>>(e.path().string());
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_NO_THROW(entry(bytes.data(), bytes.size()));
        ++files;
    }
    return files;
}
}  // namespace

TEST(GraphicsFuzz, CorporaReplayCleanly) {
    EXPECT_GE(Replay("corpus-gif", ZvFuzzGifInput), 8);
    EXPECT_GE(Replay("corpus-ani", ZvFuzzAniInput), 4);
    EXPECT_GE(Replay("corpus-iconlist", ZvFuzzIconListInput), 3);
    EXPECT_GE(Replay("corpus-realsizeicon", ZvFuzzRealSizeIconInput), 5);
}
