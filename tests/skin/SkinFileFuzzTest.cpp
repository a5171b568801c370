// The skin file fuzz target's corpus (fuzz/corpus-skinfile: seeds and inputs that once
// failed) replayed through its entry.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(SkinFileFuzz, CorpusReadsCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-skinfile", ZvFuzzSkinFileInput), 14);
}
