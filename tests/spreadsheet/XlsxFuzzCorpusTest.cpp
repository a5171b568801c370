// Replays the zip workbook reader's fuzz corpus through its entry, built with the normal compiler.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(XlsxFuzzCorpus, EveryInputIsReadOrRefusedCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-xlsx", ZvFuzzXlsxInput), 3);
}
