// Every fixture read through the record layer must give what python3-xlrd reads of it:
// sheet names, every cell's kind and value (shared strings across CONTINUE records, MULRK
// and MULBLANK split into cells, RK numbers), and the merged ranges.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "spreadsheet/WOLE2Stream.h"

using namespace bifftest;

class XlrdCompare : public ::testing::TestWithParam<const char*> {};

TEST_P(XlrdCompare, LayerReadsWhatXlrdReads) {
    const std::string file = Fixture(GetParam());
    std::string errors;
    std::vector<std::string> expected = XlrdDump(file, errors);
    ASSERT_TRUE(errors.empty()) << errors;
    ASSERT_GT(expected.size(), 10u);
    std::vector<std::string> got = LayerDump(file);
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    for (std::size_t i = 0; i < missing.size() && i < 10; ++i) ADD_FAILURE() << "xlrd only: " << missing[i];
    for (std::size_t i = 0; i < extra.size() && i < 10; ++i) ADD_FAILURE() << "layer only: " << extra[i];
    EXPECT_EQ(missing.size() + extra.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlrdCompare,
                         ::testing::Values("xlwt_korean.xls", "xlwt_long_sst.xls", "lo_csv.xls", "lo_rows.xls"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(XlrdCompare, FixturesHoldWhatTheCasesAreAbout) {
    // The comparison above only means something if the files carry these records.
    auto count = [](const char* name, Word id) {
        TOle2Storage doc(Fixture(name), Ole2_Read);
        TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
        int n = 0, continues = 0;
        TRecordHeader h;
        while (ReadRecordHeader(&ws, h)) {
            std::unique_ptr<TBaseRecord> r = LoadRecord(&ws, h);
            if (h.Id == id) {
                ++n;
                for (TBaseRecord* c = r->Continue(); c; c = c->Continue()) ++continues;
            }
        }
        return std::make_pair(n, continues);
    };
    EXPECT_GT(count("xlwt_long_sst.xls", BiffIds::SST).second, 3);
    EXPECT_GT(count("xlwt_korean.xls", BiffIds::MULBLANK).first, 0);
    EXPECT_GT(count("xlwt_korean.xls", BiffIds::MULRK).first, 0);
    EXPECT_GT(count("xlwt_korean.xls", BiffIds::MERGEDCELLS).first, 0);
    EXPECT_GT(count("lo_rows.xls", BiffIds::MULRK).first, 0);
}
