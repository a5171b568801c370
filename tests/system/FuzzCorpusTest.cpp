// The version reader's fuzz corpus, replayed in every build.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(FuzzCorpus, ProgramFilesGiveTheirVersionOrNoneCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-version", ZvFuzzVersionInput), 2);
}
