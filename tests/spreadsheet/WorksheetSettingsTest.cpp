// Window, print, margin and outline settings of a worksheet: the defaults without their
// records, the records added when a setting needs one, and what LibreOffice and xlrd read of
// a saved file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "FormulaTestUtil.h"
#include "WorkbookTestUtil.h"

using namespace bifftest;
using formulatest::MessageOf;
using formulatest::U8;

namespace {

// Loads one fixture and keeps both halves of it: File holds the workbook stream together with the
// file's other streams, which WriteFile needs again when a test saves the changed Book to disk.
// Sheet takes an index counted from 0.
struct TBook {
    TOpened File;
    TWorkbook Book;
    TBook() {
        Open(Fixture("xlwt_formats.xls"), File);
        Book.LoadFromStream(&File.Workbook);
    }
    TWorkSheet& Sheet(int i) { return *Book.GetWorkSheets(i); }
};

// Gives the record ids in list order, so a test can check both how many records a setting added
// and where they went.
std::vector<Word> Ids(const TBaseRecordList& list) {
    std::vector<Word> ids;
    for (int i = 0; i < list.Count(); ++i) ids.push_back(list.Items(i)->Id());
    return ids;
}

// A sheet made from the template: the values the settings give without records (no margins,
// no SCL) and with the template's own (SETUP marked not valid, gridlines not printed).
TEST(WorksheetSettings, TemplateSheetReadsItsDefaults) {
    TBook b;
    // The new sheet is read at index 0 below, ahead of the sheets that xlwt wrote.
    b.Book.InsertSheets(-1, 0, 1);
    TWorkSheet& ws = b.Sheet(0);
    EXPECT_EQ(ws.GetPrintScale(), 100);
    EXPECT_EQ(ws.GetSheetZoom(), 100);
    EXPECT_TRUE(ws.GetShowGridLines());
    EXPECT_FALSE(ws.GetPrintGridLines());
    EXPECT_EQ(ws.GetPageHeader(), WideString());
    EXPECT_EQ(ws.GetPageFooter(), WideString());
    const TBiffMargins m = ws.GetMargins();
    // Margins are in inches: 0.748... is 19 mm and 0.984... is 25 mm (19 / 25.4 and 25 / 25.4).
    EXPECT_DOUBLE_EQ(double(m.Left), 0.7480314960629921);
    EXPECT_DOUBLE_EQ(double(m.Right), 0.7480314960629921);
    EXPECT_DOUBLE_EQ(double(m.Top), 0.984251968503937);
    EXPECT_DOUBLE_EQ(double(m.Bottom), 0.984251968503937);
    EXPECT_EQ(ws.GetRowOutlineLevel(3), 0);
    EXPECT_EQ(ws.GetColOutlineLevel(3), 0);
    EXPECT_FALSE(ws.GetPrintToFit());
    // 65536 and -1 lie one step outside each end of the accepted range. The row and column checks
    // below likewise use the first index past a sheet of 65536 rows and 256 columns.
    EXPECT_EQ(MessageOf([&] { ws.SetPrintScale(65536); }),
              "The index \"65536\" of the property \"PrintScale\" is not in the range 0-65535");
    EXPECT_EQ(MessageOf([&] { ws.SetPrintScale(-1); }),
              "The index \"-1\" of the property \"PrintScale\" is not in the range 0-65535");
    EXPECT_EQ(MessageOf([&] { ws.SetRowOulineLevel(65536, 1); }), "Invalid Row (65536)");
    EXPECT_EQ(MessageOf([&] { ws.SetColOulineLevel(256, 1); }), "Invalid Column (256)");

    // Margins come after DEFAULTROWHEIGHT (no margin or VCENTER before them here).
    const std::vector<Word> before = Ids(ws.LeadingRecords());
    // Six values but only four new records: the left, right, top and bottom margins each get one,
    // while the header and footer margins add none.
    ws.SetMargins({1.0, 0.5, 1.25, 0.75, 0.3, 0.2});
    std::vector<Word> after = Ids(ws.LeadingRecords());
    ASSERT_EQ(after.size(), before.size() + 4);
    const auto at = std::find(after.begin(), after.end(), Word(0x0084));
    // Must stop the test when the id is absent, because the next check steps forward from this
    // iterator.
    ASSERT_NE(at, after.end());
    EXPECT_EQ(std::vector<Word>(at + 1, at + 5), (std::vector<Word>{0x26, 0x27, 0x28, 0x29}));
    ws.SetMargins({1.5, 0.5, 1.25, 0.75, 0.3, 0.2});
    EXPECT_EQ(Ids(ws.LeadingRecords()).size(), after.size()) << "set again, no new records";
    EXPECT_DOUBLE_EQ(double(ws.GetMargins().Left), 1.5);
    // The added records must also be counted in the computed sizes.
    SaveChecked(b.Book);
}

// Settings changed on a sheet written by xlwt and on a template sheet read back after a save;
// LibreOffice shows the header, footer, margins and scale, xlrd the outline levels.
TEST(WorksheetSettings, ChangedSettingsReadBackByThePeers) {
    TBook b;
    TWorkSheet& ws = b.Sheet(0);
    const std::string name = U8(b.Book.Globals().GetSheetName(0));
    ws.SetPageHeader(u"\uC131\uC801\uD45C &P");  // 성적표
    ws.SetPageFooter(u"\uD398\uC774\uC9C0 &P / &N");  // 페이지
    TBiffMargins set;
    // All six values differ, so two margins swapped on writing or reading would show.
    set.Left = 1.0, set.Right = 0.5, set.Top = 1.25, set.Bottom = 0.75, set.Header = 0.4, set.Footer = 0.3;
    ws.SetMargins(set);
    ws.SetPrintScale(80);
    ws.SetPrintGridLines(true);
    ws.SetShowGridLines(false);
    // Row 3 is nested inside row 2's group, which makes the rows two levels deep and the columns
    // one; the Guts checks below therefore expect 3 and 2.
    ws.SetRowOulineLevel(2, 1);
    ws.SetRowOulineLevel(3, 2);
    ws.SetColOulineLevel(4, 1);
    // These page counts must leave the scale in force: LibreOffice is still expected to report 80%
    // below.
    ws.SetPrintNumberOfHorizontalPages(2);
    ws.SetPrintNumberOfVerticalPages(3);

    const TBytes saved = SaveChecked(b.Book);
    TWorkbook again;
    // The stream is a temporary that ends with this statement, so the getters below answer from
    // what was loaded.
    again.LoadFromStream(StreamOf(saved).get());
    TWorkSheet& back = *again.GetWorkSheets(0);
    EXPECT_EQ(U8(back.GetPageHeader()), U8(u"\uC131\uC801\uD45C &P"));
    EXPECT_EQ(U8(back.GetPageFooter()), U8(u"\uD398\uC774\uC9C0 &P / &N"));
    const TBiffMargins m = back.GetMargins();
    // Compared exactly, without a tolerance: 0.4 and 0.3 must come back as the same doubles.
    EXPECT_EQ((std::vector<double>{double(m.Left), double(m.Right), double(m.Top), double(m.Bottom), double(m.Header),
                                   double(m.Footer)}),
              (std::vector<double>{1.0, 0.5, 1.25, 0.75, 0.4, 0.3}));
    EXPECT_EQ(back.GetPrintScale(), 80);
    EXPECT_TRUE(back.GetPrintGridLines());
    EXPECT_FALSE(back.GetShowGridLines());
    EXPECT_EQ(back.GetRowOutlineLevel(3), 2);
    EXPECT_EQ(back.GetColOutlineLevel(4), 1);
    EXPECT_EQ(back.GetPrintNumberOfHorizontalPages(), 2);
    EXPECT_EQ(back.GetPrintNumberOfVerticalPages(), 3);
    ASSERT_TRUE(back.Guts());
    EXPECT_EQ(back.Guts()->GetRowLevel(), 3) << "two levels deep: written as the depth plus one";
    EXPECT_EQ(back.Guts()->GetColLevel(), 2);

    TTempDir dir;
    WriteFile(dir.Path() + "/settings.xls", b.File.Others, saved);
    // xlrd fills its row and column info only with formatting_info=True. A row without an entry
    // prints as 0, hence [0, 0, 1, 2, 0] for rows 0 to 4.
    const zvtest::TRun xl = zvtest::RunCommand(
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
        "print('rows', [s.rowinfo_map[r].outline_level if r in s.rowinfo_map else 0 for r in range(5)])\n"
        "print('col4', s.colinfo_map[4].outline_level)\" '" +
        dir.Path() + "/settings.xls' 2>&1");
    ASSERT_EQ(xl.Status, 0) << xl.Output;
    EXPECT_NE(xl.Output.find("rows [0, 0, 1, 2, 0]"), std::string::npos) << xl.Output;
    EXPECT_NE(xl.Output.find("col4 1"), std::string::npos) << xl.Output;

    const char* const soffice = "/usr/bin/soffice";
    // Skipping leaves the test here, so the read-back and xlrd checks have already run on machines
    // without LibreOffice.
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    const zvtest::TRun lo = zvtest::RunCommand(
        std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) + " --headless --convert-to fods --outdir " +
        ShellWord(dir.Path() + "/out") + " '" + dir.Path() + "/settings.xls' 2>&1");
    ASSERT_EQ(lo.Status, 0) << lo.Output;
    const std::string fods = ReadAll(dir.Path() + "/out/settings.fods");
    // ReadAll gives an empty string for a file it cannot open, so this also catches a conversion
    // that exits with 0 but writes nothing.
    ASSERT_FALSE(fods.empty()) << lo.Output;
    // The escaped bytes are the UTF-8 of the header and footer words. LibreOffice measures the
    // page margin to the header and footer areas, so its top and bottom are the 0.4 and 0.3 set
    // for Header and Footer, not 1.25 and 0.75. The word grid appears because gridlines are
    // printed.
    for (const char* text : {"\xEC\x84\xB1\xEC\xA0\x81\xED\x91\x9C", "\xED\x8E\x98\xEC\x9D\xB4\xEC\xA7\x80",
                             "fo:margin-left=\"1in\" fo:margin-right=\"0.5in\"", "style:scale-to=\"80%\"",
                             "fo:margin-top=\"0.4in\" fo:margin-bottom=\"0.3in\"", " grid "})
        EXPECT_NE(fods.find(text), std::string::npos) << text;
}

}  // namespace
