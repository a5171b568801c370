// The visual-properties fuzz target's corpus, replayed in every build.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(FuzzCorpus, VisualPropertiesFilesLoadWholeOrNotAtAll) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-visualprops", ZvFuzzVisualPropsInput), 8);
}
