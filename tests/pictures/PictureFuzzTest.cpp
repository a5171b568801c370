// The picture fuzz target's corpus (fuzz/corpus-picture: seeds and inputs that once failed)
// replayed through its entry.
#include <filesystem>

#include "fuzz/FuzzEntries.h"
#include "tests/pictures/PictureFixture.h"

TEST(PictureFuzzCorpus, EveryInputRunsThrough) {
    InitForms();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_SOURCE_DIR "/fuzz/corpus-picture")) {
        const auto bytes = pictest::ReadBytes(entry.path().string());
        EXPECT_NO_THROW(ZvFuzzPictureInput(bytes.data(), bytes.size())) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}
