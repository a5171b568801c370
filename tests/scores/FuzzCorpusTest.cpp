// The score-file fuzz target's corpus, replayed in every build.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(FuzzCorpus, ScoreFilesAreReadAndPatchedOrRefusedCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-scores", ZvFuzzScoreInput), 2);
}
