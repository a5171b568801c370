// Replays the grid import's fuzz corpora through their entries, built with the normal compiler.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(XlsImportFuzzCorpus, EveryInputIsImportedOrRefusedCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-xls-import", ZvFuzzXlsImportInput), 3);
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-text-delim", ZvFuzzTextDelimInput), 3);
}
