// Replays the fuzz target's corpus (fuzz/corpus: seeds and the inputs that once made the
// readers fail badly) through the same entry, built with the normal compiler.
#include <gtest/gtest.h>

#include "fuzz/BiffFuzzEntry.h"
#include "tests/support/TestSupport.h"

TEST(FuzzCorpus, EveryInputIsReadOrRefusedCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus", ZvFuzzBiffInput), 3);
}
