// The dBase and local SQL fuzz targets' corpora, replayed in every build.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

TEST(FuzzCorpus, TablesAreReadOrRefusedCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-dbf", ZvFuzzDbfInput), 3);
}

TEST(FuzzCorpus, StatementsAndFiltersRunOrAreRefusedCleanly) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-sql", ZvFuzzLocalSqlInput), 3);
}
