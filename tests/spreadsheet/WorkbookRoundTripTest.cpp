// Workbook files read into the model and written back: python3-xlrd (with formatting) and
// python3-olefile read the same from both, a second save gives the same bytes, every sheet
// offset of the directory points at its BOF, and the sizes the model computes without a
// stream are the bytes it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <regex>

#include "BiffTestUtil.h"
#include "WorkbookTestUtil.h"
#include "spreadsheet/BiffBaseTemplateStore.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffRecords.h"

using namespace bifftest;

namespace {

}  // namespace

const char* const RoundTripFixtures[] = {"xlwt_formats.xls", "lo_objects.xls", "xlwt_korean.xls",
                                         "xlwt_long_sst.xls", "lo_csv.xls",     "lo_rows.xls",
                                         "lo_formulas.xls",  "xlwt_formulas.xls"};

class WorkbookRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(WorkbookRoundTrip, SavedFileReadsTheSame) {
    const std::string file = Fixture(GetParam());
    TTempDir dir;
    const std::string saved = dir.Path() + "/saved.xls";
    const TBytes first = LoadAndSave(file, saved);

    std::vector<Int64> starts = SectionStarts(first);
    starts.erase(starts.begin());
    EXPECT_EQ(DirectoryOffsets(first), starts);
    const std::string original = XlrdFull(file);
    EXPECT_NE(original.find("\nC\t"), std::string::npos) << "the comparison must cover cells";
    EXPECT_EQ(XlrdFull(saved), original);

    TOpened again;
    Open(saved, again);
    TWorkbook wb2;
    wb2.LoadFromStream(&again.Workbook);
    EXPECT_TRUE(SaveChecked(wb2) == first) << "a second save differs";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WorkbookRoundTrip,
                         ::testing::ValuesIn(RoundTripFixtures),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// A flat ODS without the cells of NOW(), which LibreOffice calculates anew on every load.
std::string WithoutNow(const std::string& fods) {
    static const std::regex now(R"(<table:table-cell[^>]*of:=NOW\(\)[^>]*>[\s\S]*?</table:table-cell>)");
    return std::regex_replace(fods, now, "");
}

// LibreOffice converts a file and the same file written back to the same flat ODS.
TEST(WorkbookRoundTrip, LibreOfficeReadsTheSame) {
    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    TTempDir dir;
    std::string files;
    for (const char* name : RoundTripFixtures) {
        const std::string stem = dir.Path() + "/" + std::string(name, std::strlen(name) - 4);
        ASSERT_EQ(zvtest::RunCommand("cp '" + Fixture(name) + "' '" + stem + ".xls'").Status, 0);
        LoadAndSave(Fixture(name), stem + "_saved.xls");
        files += " '" + stem + ".xls' '" + stem + "_saved.xls'";
    }
    const zvtest::TRun r = zvtest::RunCommand(std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) +
                                              " --headless --convert-to fods --outdir " +
                                              ShellWord(dir.Path() + "/out") + files + " 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    for (const char* name : RoundTripFixtures) {
        const std::string stem = dir.Path() + "/out/" + std::string(name, std::strlen(name) - 4);
        const std::string original = ReadAll(stem + ".fods");
        ASSERT_FALSE(original.empty()) << name << ": " << r.Output;
        EXPECT_TRUE(WithoutNow(ReadAll(stem + "_saved.fods")) == WithoutNow(original)) << name;
    }
}

// Edits made through the model read back in xlrd as made.
TEST(WorkbookRoundTrip, EditsReadBackInXlrd) {
    TOpened o;
    Open(Fixture("xlwt_formats.xls"), o);
    TWorkbook wb;
    wb.LoadFromStream(&o.Workbook);
    TWorkSheet* ws = wb.GetWorkSheets(0);
    ws->Cells().SetValue(20, 0, TBiffCellValue{WideString(u"새 값"), -1, false});
    ws->Cells().SetValue(20, 1, TBiffCellValue{42.5, -1, false});
    ws->Cells().SetValue(0, 0, TBiffCellValue{true, -1, false});  // over a text cell, keeping its format
    ws->Cells().SetValue(1, 1, TBiffCellValue{});                 // cleared, its format stays as a blank
    ws->SetColWidth(2, 5000);
    ws->SetColHidden(6, true);
    ws->SetRowHeight(21, 500);
    ws->SetRowHidden(22, true);
    ws->MergeCells(22, 0, 23, 3);
    wb.Globals().SetColorPalette(2, 0x00332211);
    wb.InsertSheets(1, 3, 1);
    wb.GetWorkSheets(3)->Cells().SetValue(0, 0, TBiffCellValue{WideString(u"사본"), -1, false});
    TTempDir dir;
    WriteFile(dir.File("edited.xls"), o.Others, SaveChecked(wb));
    const std::string facts = XlrdFull(dir.File("edited.xls"));
    const std::string original = XlrdFull(Fixture("xlwt_formats.xls"));
    auto has = [&](const std::string& fact) { return facts.find(fact) != std::string::npos; };
    // Facts in UTF-8, as the script prints them (narrow literals here are CP949).
    const std::string expected[] = {
        "C\t0\t20\t0\t1\t" + Utf8(u"새 값") + "\t",
        "C\t0\t20\t1\t2\t42.5\t",
        "C\t0\t0\t0\t4\t1\tfont=" + Utf8(u"굴림") + "/280/1/1/0/0/10/0",
        "C\t0\t1\t1\t6\t\tfont=Arial/200/0/0/1/1/32767/0",
        "L\t0\t2\tw=5000 hidden=0",
        "L\t0\t6\tw=2930 hidden=1",
        "R\t0\t21\th=500 hidden=0",
        "R\t0\t22\th=255 hidden=1",
        "M\t0\t(22, 24, 0, 4)",
        "(10, (17, 34, 51))",
        "S\t3\tSheet\tvis=0",
        "C\t3\t0\t0\t1\t" + Utf8(u"사본") + "\t",
        "C\t3\t1\t0\t2\t0\t",  // the copy keeps the source's cells
    };
    for (const std::string& fact : expected) EXPECT_TRUE(has(fact)) << fact;
    EXPECT_EQ(original.find(Utf8(u"사본")), std::string::npos);
}
