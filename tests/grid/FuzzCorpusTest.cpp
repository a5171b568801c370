// The mini-HTML fuzz target's corpus, replayed in every build.
#include <gtest/gtest.h>

#include "fuzz/FuzzEntries.h"
#include "tests/support/TestSupport.h"

// Replays stored inputs from the corpus directories under ZV_SOURCE_DIR, passing each directory to
// ReplayCorpus together with the entry function for its kind of input. Each result has to reach a
// floor, so a directory that gives a lower number fails its test rather than passing unnoticed.
TEST(FuzzCorpus, MiniHtmlTextsLayOutAndHighlightsComeOff) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-minihtml", ZvFuzzMiniHtmlInput), 10);
}

TEST(FuzzCorpus, GridTextReadersRefuseWholeOrRoundTrip) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-grid-text", ZvFuzzGridTextInput), 14);
}

TEST(FuzzCorpus, GridFixedWidthSettingsAndColumnLayoutFiles) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-grid-fixed", ZvFuzzGridFixedInput), 4);
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-grid-print", ZvFuzzGridPrintSettingsInput), 2);
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-grid-columns", ZvFuzzGridColumnLayoutInput), 2);
}

TEST(FuzzCorpus, GridXmlLoadsKeepTheirBoundsOrLeaveTheGridAlone) {
    EXPECT_GE(zvtest::ReplayCorpus(ZV_SOURCE_DIR "/fuzz/corpus-grid-xml", ZvFuzzGridXmlInput), 12);
}
