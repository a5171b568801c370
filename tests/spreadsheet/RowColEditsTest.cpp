// Rows and columns deleted, inserted and copied through the workbook: the refusals that come
// before anything moves, and the cells, formulas, merges, page breaks and column settings
// that follow, read back by python3-xlrd and calculated by LibreOffice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "FormulaTestUtil.h"
#include "WorkbookTestUtil.h"
#include "spreadsheet/UBiffCondFmt.h"
#include "spreadsheet/UBiffFormulaRecords.h"

using namespace bifftest;
using formulatest::MessageOf;
using formulatest::U8;

namespace {

// A two-sheet workbook by python3-xlwt: Data holds 1..6 in A1:A6, 10..60 in B1:B6 and a text
// in A7; Other holds 100..600 in A1:A6.
struct TBase {
    TTempDir Dir;
    TOpened File;
    TWorkbook Book;
    TBase() {
        std::ofstream(Dir.Path() + "/none.txt").close();
        const zvtest::TRun made = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR
                                                     "/tests/spreadsheet/xlwt_twin.py '" +
                                                     Dir.Path() + "/none.txt' '" + Dir.Path() + "' 2>&1");
        EXPECT_EQ(made.Status, 0) << made.Output;
        Open(Dir.Path() + "/base.xls", File);
        Book.LoadFromStream(&File.Workbook);
    }
    TWorkSheet& Sheet(int i) { return *Book.GetWorkSheets(i); }
    TBytes Saved() {
        TMemoryStream s;
        Book.SaveToStream(&s);
        return s.Bytes();
    }
};

TEST(RowColEdits, ArgumentsAreCheckedBeforeAnythingChanges) {
    TBase wb;
    const TBytes before = wb.Saved();
    const std::string badArgs = "Ivalid arguments to call InsertAndCopyRows";
    struct TCase {
        const char* Name;
        std::function<void(TWorkbook&)> Edit;
        std::string Message;
    } cases[] = {
        {"last row before the first", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 3, 2, 5, 1, 0, 0, 0, 0); }, badArgs},
        {"destination inside the rows", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 1, 3, 3, 1, 0, 0, 0, 0); }, badArgs},
        {"negative copy count", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 1, 1, 5, -1, 0, 0, 0, 0); }, badArgs},
        {"copies past the last row", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 0, 1, 10, 32763, 0, 0, 0, 0); }, badArgs},
        {"copies times span past 32 bits", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 0, 65535, 70000, 65536, 0, 0, 0, 0); }, badArgs},
        {"columns past the last column", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 1, 2, 3, 127); }, badArgs},
        {"negative destination column", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 1, 1, -1, 1); }, badArgs},
        {"no such sheet", [](TWorkbook& b) { b.InsertAndCopyRowsAndCols(2, 0, 0, 1, 1, 0, 0, 0, 0); },
         "Sheet number \"2\" invalid. Must be between 0 and 1"},
        {"deleting on no such sheet", [](TWorkbook& b) { b.DeleteRowsAndCols(5, 0, 1, 0, 0); },
         "Sheet number \"5\" invalid. Must be between 0 and 1"},
        {"deleting below the sheet", [](TWorkbook& b) { b.DeleteRowsAndCols(0, 65536, 1, 0, 0); }, "Invalid Row (65536)"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(MessageOf([&] { c.Edit(wb.Book); }), c.Message) << c.Name;
        EXPECT_TRUE(wb.Saved() == before) << c.Name;
    }
    // The destination right after the copied rows is outside them.
    EXPECT_EQ(MessageOf([&] { wb.Book.InsertAndCopyRowsAndCols(0, 1, 3, 4, 1, 0, 0, 0, 0); }), "");
}

// What an insertion would push past the sheet's last row or column refuses it whole.
TEST(RowColEdits, InsertionsThatWouldPushThingsOffTheSheetAreRefused) {
    const std::string tooMany = "Too many entries for this kind of record (65536 out of a maximum of 65535)";
    const std::string tooManyCols = "Too many entries for this kind of record (256 out of a maximum of 255)";
    struct TCase {
        const char* Name;
        std::function<void(TWorkSheet&)> Fill;
        bool Columns;
        std::string Message;
    } cases[] = {
        {"a cell in the last row", [](TWorkSheet& s) { s.Cells().SetValue(65535, 0, {1.0, -1, false}); }, false, tooMany},
        {"a ROW record in the last row", [](TWorkSheet& s) { s.SetRowHeight(65535, 400); }, false, tooMany},
        {"a merge down to the last row", [](TWorkSheet& s) { s.MergeCells(65534, 0, 65535, 1); }, false, tooMany},
        {"a break above the last row", [](TWorkSheet& s) { s.HPageBreaks().AddBreak(65535); }, false, tooMany},
        {"a cell in the last column", [](TWorkSheet& s) { s.Cells().SetValue(0, 255, {1.0, -1, false}); }, true, tooManyCols},
        {"a merge out to the last column", [](TWorkSheet& s) { s.MergeCells(0, 254, 0, 255); }, true, tooManyCols},
        {"a break left of the last column", [](TWorkSheet& s) { s.VPageBreaks().AddBreak(255); }, true, tooManyCols},
    };
    for (const TCase& c : cases) {
        TBase wb;
        c.Fill(wb.Sheet(0));
        const TBytes before = wb.Saved();
        EXPECT_EQ(MessageOf([&] {
                      if (c.Columns) wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 0, 0, 1, 1);
                      else wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 1, 1, 0, 0, 0, 0);
                  }),
                  c.Message)
            << c.Name;
        EXPECT_TRUE(wb.Saved() == before) << c.Name;
    }
    // A width holds no content: the last column's is cut and the column goes in.
    {
        TBase wb;
        wb.Sheet(0).SetColWidth(254, 700);
        wb.Sheet(0).SetColWidth(255, 900);
        EXPECT_EQ(MessageOf([&] { wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 0, 0, 1, 1); }), "");
        EXPECT_EQ(wb.Sheet(0).GetColWidth(255), 700);
    }
    // LibreOffice writes one setting for the columns from its last used one to column 256:
    // it stands for every further column and only loses what passes the end.
    TOpened o;
    Open(Fixture("lo_csv.xls"), o);
    TWorkbook lo;
    lo.LoadFromStream(&o.Workbook);
    TWorkSheet& s = *lo.GetWorkSheets(0);
    const Integer width4 = s.GetColWidth(4), rest = s.GetColWidth(255);
    ASSERT_NE(width4, rest);
    lo.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(s.GetColWidth(5), width4);
    EXPECT_EQ(s.GetColWidth(255), rest);
    SaveChecked(lo);
}

// An array formula's cells point at their master cell, whose ARRAY record holds the range and
// the tokens: all of them move together.
TEST(RowColEdits, ArrayFormulasMoveWhole) {
    TOpened o;
    Open(Fixture("lo_formulas.xls"), o);
    TWorkbook wb;
    wb.LoadFromStream(&o.Workbook);
    auto cells = [&]() -> TCells& { return wb.GetWorkSheets(0)->Cells(); };
    ASSERT_EQ(U8(cells().GetFormula(1, 3)), "{=A1:A2*10}");
    // Deleting the master's row would leave the other cell of the array pointing nowhere:
    // refused before anything moves.
    TMemoryStream before;
    wb.SaveToStream(&before);
    EXPECT_EQ(MessageOf([&] { wb.DeleteRowsAndCols(0, 0, 1, 0, 0); }),
              "Formula at Row 2, column 4 is not supported. Token Id: 0x 1");
    TMemoryStream after;
    wb.SaveToStream(&after);
    EXPECT_TRUE(after.Bytes() == before.Bytes());
    wb.InsertAndCopyRowsAndCols(0, 40, 40, 0, 1, 0, 0, 0, 0);  // an empty row copied in at the top
    wb.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 30, 30, 0, 1);  // and an empty column at the left
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(U8(cells().GetFormula(1, 4)), "{=B2:B3*10}");
        EXPECT_EQ(U8(cells().GetFormula(2, 4)), "{=B2:B3*10}");
        EXPECT_EQ(U8(cells().GetFormula(1, 2)), "=B2*2");
        TBytes bytes = SaveChecked(wb);
        auto s = StreamOf(bytes);
        wb.LoadFromStream(s.get());
    }
}

// A copied sheet's references to its source point at the copy; other sheets' references
// keep their sheets wherever the copies go in.
TEST(RowColEdits, CopiedSheetsReferToThemselves) {
    for (Integer before : {0, 2}) {
        TBase wb;
        wb.Sheet(1).Cells().SetFormula(0, 1, u"='Other'!A2*2");
        wb.Sheet(0).Cells().SetFormula(0, 3, u"='Other'!A1");
        wb.Book.InsertSheets(1, before, 1);
        const Integer copy = before, data = before == 0 ? 1 : 0, other = before == 0 ? 2 : 1;
        const std::string name = U8(wb.Book.Globals().GetSheetName(copy));
        EXPECT_EQ(U8(wb.Sheet(copy).Cells().GetFormula(0, 1)), "='" + name + "'!A2*2") << before;
        EXPECT_EQ(U8(wb.Sheet(other).Cells().GetFormula(0, 1)), "='Other'!A2*2") << before;
        EXPECT_EQ(U8(wb.Sheet(data).Cells().GetFormula(0, 3)), "='Other'!A1") << before;
        SaveChecked(wb.Book);
    }
}

// A conditional format's ranges move with the rows, and so does the bounding range its
// header carries.
TEST(RowColEdits, ConditionalFormatsFollowTheRows) {
    TOpened o;
    Open(Fixture("lo_objects.xls"), o);
    TWorkbook wb;
    wb.LoadFromStream(&o.Workbook);
    TCondFmt* format = nullptr;
    int sheet = 0;
    for (; sheet < wb.SheetCount() && !format; ++sheet)
        if (TWorkSheet* ws = wb.GetWorkSheets(sheet))
            for (int i = 0; i < ws->Ranges().Count() && !format; ++i) format = dynamic_cast<TCondFmt*>(ws->Ranges().Items(i));
    ASSERT_TRUE(format);
    const TRangeRec before = format->Bounds();
    ASSERT_EQ(format->RangeValuesList().Items(0).R1, before.R1);
    wb.InsertAndCopyRowsAndCols(sheet - 1, 300, 300, 0, 2, 0, 0, 0, 0);
    EXPECT_EQ(format->Bounds(), (TRangeRec{Word(before.R1 + 2), Word(before.R2 + 2), before.C1, before.C2}));
    EXPECT_EQ(format->RangeValuesList().Items(0).R1, before.R1 + 2);
    SaveChecked(wb);
}

// A conditional format over A1:A10 whose one condition is the formula tokens.
std::unique_ptr<TCondFmt> FormatWith(const TBytes& tokens) {
    TBytes condfmt, cf = {2, 0};
    for (unsigned w : {1u, 0u, 0u, 9u, 0u, 0u, 1u, 0u, 9u, 0u, 0u}) Append16(condfmt, w);
    Append16(cf, unsigned(tokens.size()));
    Append16(cf, 0);
    AppendBytes(cf, {0xFF, 0x03, 0x3F, 0x00, 0, 0});  // no format blocks
    AppendBytes(cf, tokens);
    auto stream = StreamOf(Rec(BiffIds::CF, cf));
    auto format = std::make_unique<TCondFmt>();
    format->LoadFromStream(stream.get(), Make(BiffIds::CONDFMT, condfmt));
    return format;
}

// The condition's formula (its tokens at the end of the CF record) as saved.
TBytes ConditionTokens(TCondFmt& format, std::size_t size) {
    TMemoryStream s;
    format.SaveToStream(&s);
    const TBytes b = s.Bytes();
    return TBytes(b.end() - std::ptrdiff_t(size), b.end());
}

// The formulas of conditions follow rows and columns as cell formulas do; a token the walk
// cannot pass refuses the whole edit before anything moves.
TEST(RowColEdits, ConditionFormulasFollowTheEdits) {
    const TBytes a5GreaterB3 = {0x44, 4, 0, 0, 0xC0, 0x44, 2, 0, 1, 0x40, 0x0D};  // A5>B$3
    struct TCase {
        const char* Name;
        Integer Row, RowCount, Col, ColCount;
        TBytes Tokens;
    } cases[] = {
        {"two rows at 3", 2, 2, 0, 0, {0x44, 6, 0, 0, 0xC0, 0x44, 4, 0, 1, 0x40, 0x0D}},
        {"rows below", 10, 5, 0, 0, a5GreaterB3},
        {"a column at A", 0, 0, 0, 1, {0x44, 4, 0, 1, 0xC0, 0x44, 2, 0, 2, 0x40, 0x0D}},
        {"row 5 deleted", 4, -1, 0, 0, {0x4A, 4, 0, 0, 0xC0, 0x44, 2, 0, 1, 0x40, 0x0D}},
    };
    TBase wb;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto format = FormatWith(a5GreaterB3);
        format->ArrangeInsertRowsAndCols(c.Row, c.RowCount, c.Col, c.ColCount, wb.Book.Globals().SheetInfo(0, 0));
        EXPECT_EQ(formulatest::Hex(ConditionTokens(*format, c.Tokens.size())), formulatest::Hex(c.Tokens));
    }

    TCondFmt* bad = FormatWith({0x44, 4, 0, 0, 0xC0, 0xFF}).release();
    wb.Sheet(0).Ranges().Add(bad);
    const TBytes before = wb.Saved();
    EXPECT_EQ(MessageOf([&] { wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 1, 1, 0, 0, 0, 0); }),
              "Bad Conditional format. Token Id: 0xFF");
    EXPECT_EQ(MessageOf([&] { wb.Book.DeleteRowsAndCols(0, 0, 1, 0, 0); }), "Bad Conditional format. Token Id: 0xFF");
    EXPECT_EQ(wb.Saved(), before) << "nothing moved";
}

// A copied data table whose range would run off the sheet is refused before the rows move.
TEST(RowColEdits, CopiesAreCheckedBeforeAnythingMoves) {
    TBase wb;
    auto table = std::make_unique<TFormulaRecord>(10, 3, 15, TBytes{5, 0, 0x02, 10, 0, 3, 0}, TBiffVariant{});
    TBytes body;
    for (unsigned w : {10u, 65000u}) Append16(body, w);
    AppendBytes(body, {3, 4});
    for (unsigned w : {0u, 0xFFFFu, 0xFFFFu, 0xFFFFu, 0xFFFFu}) Append16(body, w);
    table->AddFollower(std::make_unique<TTableRecord>(BiffIds::TABLE, body));
    wb.Sheet(0).Cells().AddCell(std::move(table));
    const TBytes before = wb.Saved();
    EXPECT_EQ(MessageOf([&] { wb.Book.InsertAndCopyRowsAndCols(0, 10, 10, 1000, 1, 0, 0, 0, 0); }),
              "Too many entries for this kind of record (65991 out of a maximum of 65535)");
    EXPECT_EQ(wb.Saved(), before) << "nothing moved";
    wb.Book.InsertAndCopyRowsAndCols(0, 10, 10, 400, 1, 0, 0, 0, 0);
    EXPECT_TRUE(wb.Sheet(0).Cells().Cells().Find(400, 3)) << "a copy that fits is made";
}

// A sheet whose formula the reference walk cannot pass is not copied, and nothing changes.
TEST(RowColEdits, SheetCopiesAreCheckedBeforeTheDirectoryChanges) {
    TBase wb;
    wb.Sheet(0).Cells().AddCell(
        std::make_unique<TFormulaRecord>(20, 0, 15, TBytes{4, 0, 0x1E, 1, 0, 0xFF}, TBiffVariant{}));
    const TBytes before = wb.Saved();
    EXPECT_EQ(MessageOf([&] { wb.Book.InsertSheets(0, 2, 1); }),
              "Formula at Row 21, column 1 is not supported. Token Id: 0xFF");
    EXPECT_EQ(wb.Book.SheetCount(), 2);
    EXPECT_EQ(wb.Saved(), before);
}

// The sheet's last row can be deleted, and so can all 65,536 rows at once: cells, merges and
// formulas pointing there go, and xlrd reads what is left.
TEST(RowColEdits, TheLastRowAndAllRowsCanBeDeleted) {
    TBase wb;
    TWorkSheet& ws = wb.Sheet(0);
    TBiffCellValue v;
    v.Value = 7.0;
    ws.Cells().SetValue(65535, 0, v);
    ws.Cells().SetValue(65534, 0, v);
    ws.MergeCells(65535, 1, 65535, 3);
    ws.Cells().SetFormula(0, 5, u"=A65536+A65535");
    wb.Book.DeleteRowsAndCols(0, 65535, 1, 0, 0);
    EXPECT_FALSE(ws.Cells().Cells().Find(65535, 0));
    EXPECT_TRUE(ws.Cells().Cells().Find(65534, 0));
    EXPECT_EQ(ws.CellMergedListCount(), 0);
    EXPECT_EQ(U8(ws.Cells().GetFormula(0, 5)), "=#REF!+A65535");
    const TBytes saved = SaveChecked(wb.Book);
    TTempDir dir;
    WriteFile(dir.Path() + "/last.xls", wb.File.Others, saved);
    const std::string facts = XlrdFull(dir.Path() + "/last.xls");
    EXPECT_NE(facts.find("C\t0\t65534\t0\t2\t7\t"), std::string::npos) << facts.substr(0, 2000);
    EXPECT_EQ(facts.find("C\t0\t65535\t"), std::string::npos);

    wb.Book.DeleteRowsAndCols(0, 0, 65536, 0, 0);
    EXPECT_EQ(ws.Cells().CalcUsedRange().Bottom, -1) << "no row left";
    EXPECT_EQ(wb.Sheet(1).Cells().GetFormula(0, 0), WideString());
    SaveChecked(wb.Book);
}

// References to a deleted sheet print as #REF!, not as references to the formula's own sheet.
TEST(RowColEdits, ReferencesToDeletedSheetsPrintAsErrors) {
    TBase wb;
    wb.Sheet(0).Cells().SetFormula(0, 3, u"='Other'!A1+A1");
    wb.Book.DeleteSheets(1, 1);
    EXPECT_EQ(U8(wb.Sheet(0).Cells().GetFormula(0, 3)), "=#REF!A1+A1");
    SaveChecked(wb.Book);
}

// The edit sequence of the round trip, with the formulas it must leave and the values
// LibreOffice must calculate for them.
struct TFormulaAfter {
    Word Row, Col;
    const char16_t* Before;
    const char16_t* After;
    const char* Csv;
};
const TFormulaAfter EditedFormulas[] = {
    // Placed at rows 10-15 of column D; after the edits at rows 10-15 of column E.
    {10, 3, u"=SUM(A1:A6)", u"=SUM(A1:A6)", "19"},
    {11, 3, u"=A3*2", u"=#REF!*2", "#REF!"},
    {12, 3, u"=B6+A1", u"=B6+A1", "61"},
    {13, 3, u"='Other'!A2", u"='Other'!A2", "200"},
    {14, 3, u"=SUM(B1:B3)", u"=SUM(B1:B3)", "40"},
    {15, 3, u"=SUM($A$2:A4)", u"=SUM($A$3:A4)", "6"},
};

std::vector<std::vector<std::string>> CsvCells(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(csv)) {
        rows.emplace_back();
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            rows.back().push_back(line.substr(from, comma - from));
        rows.back().push_back(line.substr(from));
    }
    return rows;
}

// Row 3 deleted, row 1 copied in after row 1, column B copied in before column C: cells,
// formulas of both sheets, a merge and a column width follow.
TEST(RowColEdits, EditsReadBackInXlrdAndLibreOffice) {
    TBase wb;
    TWorkSheet& data = wb.Sheet(0);
    for (const TFormulaAfter& f : EditedFormulas) data.Cells().SetFormula(f.Row, f.Col, f.Before);
    wb.Sheet(1).Cells().SetFormula(0, 1, u"='Data'!A4");
    data.MergeCells(7, 0, 8, 1);
    data.SetColWidth(3, 5000);
    data.HPageBreaks().AddBreak(20);

    wb.Book.DeleteRowsAndCols(0, 2, 1, 0, 0);
    wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 1, 1, 0, 0, 0, 0);
    wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 1, 1, 2, 1);

    for (const TFormulaAfter& f : EditedFormulas)
        EXPECT_EQ(U8(data.Cells().GetFormula(f.Row, 4)), U8(f.After)) << U8(f.Before);
    EXPECT_EQ(U8(wb.Sheet(1).Cells().GetFormula(0, 1)), "='Data'!A4");
    EXPECT_TRUE(data.HPageBreaks().HasPageBreak(20));

    WriteFile(wb.Dir.Path() + "/edited.xls", wb.File.Others, SaveChecked(wb.Book));
    const std::string facts = XlrdFull(wb.Dir.Path() + "/edited.xls");
    const std::string expected[] = {
        "C\t0\t0\t0\t2\t1\t", "C\t0\t1\t0\t2\t1\t", "C\t0\t2\t0\t2\t2\t", "C\t0\t3\t0\t2\t4\t",
        "C\t0\t3\t2\t2\t40\t",  // the copied column
        "C\t0\t6\t0\t1\ttext\t", "M\t0\t(7, 9, 0, 2)", "L\t0\t4\tw=5000",
    };
    for (const std::string& fact : expected) EXPECT_NE(facts.find(fact), std::string::npos) << fact;

    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    const zvtest::TRun r = zvtest::RunCommand(
        std::string(soffice) + " " + LibreOfficeProfile(wb.Dir.Path()) + " --headless --convert-to csv --outdir " +
        ShellWord(wb.Dir.Path() + "/out") + " '" + wb.Dir.Path() + "/edited.xls' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    const auto cells = CsvCells(ReadAll(wb.Dir.Path() + "/out/edited.csv"));
    for (const TFormulaAfter& f : EditedFormulas) {
        ASSERT_GT(cells.size(), f.Row);
        ASSERT_GT(cells[f.Row].size(), 4u);
        EXPECT_EQ(cells[f.Row][4], f.Csv) << U8(f.After);
    }
}

}  // namespace

// A chart LibreOffice made on Data plots Data!A2:A5, and Other!A1 is =Data!A2: after a row of
// Data is deleted, LibreOffice reads the chart's link moved as the cell's formula is.
TEST(RowColEdits, ChartsFollowTheCellsInLibreOffice) {
    TTempDir dir;
    TOpened file;
    Open(Fixture("lo_chart.xls"), file);
    TWorkbook book;
    book.LoadFromStream(&file.Workbook);
    book.DeleteRowsAndCols(0, 0, 1, 0, 0);
    EXPECT_EQ(U8(book.GetWorkSheets(1)->Cells().GetFormula(0, 0)), "='Data'!A1");
    WriteFile(dir.File("edited.xls"), file.Others, SaveChecked(book));

    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    const zvtest::TRun r = zvtest::RunCommand(
        std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) + " --headless --convert-to fods --outdir " +
        ShellWord(dir.Path() + "/out") + " '" + dir.File("edited.xls") + "' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string flat = ReadAll(dir.Path() + "/out/edited.fods");
    EXPECT_NE(flat.find("chart:values-cell-range-address=\"Data.A1:Data.A4\""), std::string::npos);
    EXPECT_EQ(flat.find("Data.A2:Data.A5"), std::string::npos);
    EXPECT_NE(flat.find("table:formula=\"of:=[$Data.A1]\""), std::string::npos);
}

// Notes, links and pictures move with the rows and columns of their sheet, and what was in
// deleted rows goes with them.
TEST(RowColEdits, NotesLinksAndPicturesFollowTheCells) {
    TOpened o;
    Open(Fixture("lo_objects.xls"), o);
    TWorkbook wb;
    wb.LoadFromStream(&o.Workbook);
    int sheet = 0;
    while (sheet < wb.SheetCount() && !(wb.IsWorksheet(sheet) && wb.GetWorkSheets(sheet)->Notes().NoteCount() > 0)) ++sheet;
    ASSERT_LT(sheet, wb.SheetCount());
    TWorkSheet& ws = *wb.GetWorkSheets(sheet);
    ASSERT_GT(ws.HyperLinks().Count(), 0);
    ASSERT_GT(ws.Drawing().DrawingCount(), 0);
    TNoteRecord* note = nullptr;
    for (int r = 0; r < ws.Notes().Count() && !note; ++r)
        if (TBaseRowColRecordList* l = ws.Notes().Row(r); l && l->Count() > 0) note = static_cast<TNoteRecord*>(l->Items(0));
    ASSERT_TRUE(note);
    const Integer noteRow = note->GetRow(), noteCol = note->GetColumn();
    const Integer linkRow = ws.HyperLinks().Items(0)->FirstRow(), linkCol = ws.HyperLinks().Items(0)->FirstCol();
    const TClientAnchor anchor = ws.Drawing().GetAnchor(0);

    // Two empty rows and one empty column inserted before everything.
    wb.InsertAndCopyRowsAndCols(sheet, 1000, 1000, 0, 2, 200, 200, 0, 1);
    EXPECT_TRUE(ws.Notes().Find(noteRow + 2, noteCol + 1));
    EXPECT_EQ(ws.HyperLinks().Items(0)->FirstRow(), linkRow + 2);
    EXPECT_EQ(ws.HyperLinks().Items(0)->FirstCol(), linkCol + 1);
    EXPECT_EQ(ws.Drawing().GetAnchor(0).Row1, anchor.Row1 + 2);
    EXPECT_EQ(ws.Drawing().GetAnchor(0).Col1, anchor.Col1 + 1);

    // Taken out again: everything is back where it was, also after a save and a reload.
    wb.DeleteRowsAndCols(sheet, 0, 2, 0, 1);
    const TBytes saved = SaveChecked(wb);
    TWorkbook again;
    again.LoadFromStream(StreamOf(saved).get());
    TWorkSheet& back = *again.GetWorkSheets(sheet);
    EXPECT_TRUE(back.Notes().Find(noteRow, noteCol));
    EXPECT_EQ(back.HyperLinks().Items(0)->FirstRow(), linkRow);
    EXPECT_EQ(back.HyperLinks().Items(0)->FirstCol(), linkCol);
    EXPECT_EQ(back.Drawing().GetAnchor(0).Row1, anchor.Row1);

    // The note's and the link's rows deleted: both go.
    const int links = back.HyperLinks().Count();
    again.DeleteRowsAndCols(sheet, noteRow, 1, 0, 0);
    EXPECT_FALSE(back.Notes().Find(noteRow, noteCol));
    if (linkRow != noteRow) again.DeleteRowsAndCols(sheet, linkRow - (linkRow > noteRow), 1, 0, 0);
    EXPECT_EQ(back.HyperLinks().Count(), links - 1);
    SaveChecked(again);
}

// Copied rows and columns copy their notes (each with a comment shape of its own) and links;
// xlrd reads the copies with the same texts and targets, and a reload ties every copy to its
// shape.
TEST(RowColEdits, CopiedCellsCopyTheirNotesAndLinks) {
    TOpened o;
    Open(Fixture("lo_objects.xls"), o);
    TWorkbook wb;
    wb.LoadFromStream(&o.Workbook);
    int sheet = 0;
    while (sheet < wb.SheetCount() && !(wb.IsWorksheet(sheet) && wb.GetWorkSheets(sheet)->Notes().NoteCount() > 0)) ++sheet;
    ASSERT_LT(sheet, wb.SheetCount());
    TWorkSheet& ws = *wb.GetWorkSheets(sheet);
    TNoteRecord* note = nullptr;
    for (int r = 0; r < ws.Notes().Count() && !note; ++r)
        if (TBaseRowColRecordList* l = ws.Notes().Row(r); l && l->Count() > 0) note = static_cast<TNoteRecord*>(l->Items(0));
    ASSERT_TRUE(note);
    ASSERT_EQ(ws.HyperLinks().Count(), 1);
    const Integer noteRow = note->GetRow(), noteCol = note->GetColumn();
    const Integer linkRow = ws.HyperLinks().Items(0)->FirstRow(), linkCol = ws.HyperLinks().Items(0)->FirstCol();
    const WideString text = note->GetText();
    const Integer last = std::max(noteRow, linkRow);
    ASSERT_LT(last, 40);

    wb.InsertAndCopyRowsAndCols(sheet, 0, last, 50, 2, 0, 0, 0, 0);  // rows 0..last twice at 50
    wb.InsertAndCopyRowsAndCols(sheet, 0, 0, 0, 0, noteCol, noteCol, 10, 1);  // the note's column at K
    const Integer height = last + 1;
    std::vector<std::pair<Integer, Integer>> notes = {{noteRow, noteCol},          {noteRow + 50, noteCol},
                                                      {noteRow + 50 + height, noteCol}, {noteRow, 10},
                                                      {noteRow + 50, 10},           {noteRow + 50 + height, 10}};
    std::vector<Word> ids;
    for (const auto& [r, c] : notes) {
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        TNoteRecord* n = ws.Notes().Find(r, c);
        ASSERT_TRUE(n);
        EXPECT_EQ(U8(n->GetText()), U8(text));
        ids.push_back(n->ObjId());
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "every copy has a shape of its own";
    EXPECT_EQ(ws.Notes().NoteCount(), 6);
    EXPECT_EQ(ws.HyperLinks().Count(), linkCol == noteCol ? 6 : 3);

    TTempDir dir;
    const TBytes saved = SaveChecked(wb);
    WriteFile(dir.Path() + "/copies.xls", o.Others, saved);
    const zvtest::TRun peer = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR
                                                 "/tests/spreadsheet/drawing_peer.py xls '" +
                                                 dir.Path() + "/copies.xls' 2>&1");
    ASSERT_EQ(peer.Status, 0) << peer.Output;
    const std::vector<std::string> lines = Lines(peer.Output);
    const std::string sheetName = U8(wb.Globals().GetSheetName(sheet));
    for (const auto& [r, c] : notes)
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "note " + sheetName + " " + std::to_string(r) + " " + std::to_string(c) + " " + U8(text)),
                  lines.end())
            << r << "," << c << "\n" << peer.Output;
    int links = 0;
    for (const std::string& l : lines) links += l.rfind("link ", 0) == 0;
    EXPECT_EQ(links, ws.HyperLinks().Count()) << peer.Output;
    const std::string linkAt = "link " + sheetName + " " + std::to_string(linkRow + 50 + height) + " " + std::to_string(linkCol) + " ";
    EXPECT_NE(peer.Output.find(linkAt), std::string::npos) << peer.Output;

    TWorkbook again;
    again.LoadFromStream(StreamOf(saved).get());
    TWorkSheet& back = *again.GetWorkSheets(sheet);
    for (const auto& [r, c] : notes) {
        TNoteRecord* n = back.Notes().Find(r, c);
        ASSERT_TRUE(n && n->Shape()) << r << "," << c;
        EXPECT_EQ(U8(n->GetText()), U8(text));
    }
}

// A note or link that an insertion would push past the sheet refuses it before anything moves.
TEST(RowColEdits, NotesAndLinksRefuseBeingPushedOffTheSheet) {
    TOpened o;
    Open(Fixture("lo_objects.xls"), o);
    TWorkbook wb;
    wb.LoadFromStream(&o.Workbook);
    int sheet = 0;
    while (sheet < wb.SheetCount() && !(wb.IsWorksheet(sheet) && wb.GetWorkSheets(sheet)->Notes().NoteCount() > 0)) ++sheet;
    ASSERT_LT(sheet, wb.SheetCount());
    TMemoryStream before;
    wb.SaveToStream(&before);
    const Integer linkRow = wb.GetWorkSheets(sheet)->HyperLinks().Items(0)->LastRow();
    EXPECT_NE(MessageOf([&] { wb.InsertAndCopyRowsAndCols(sheet, 65535, 65535, 0, 65535 - linkRow + 1, 0, 0, 0, 0); }), "");
    TMemoryStream after;
    wb.SaveToStream(&after);
    EXPECT_EQ(before.Bytes(), after.Bytes());
}
