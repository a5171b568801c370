// Workbooks that LibreOffice and gnumeric wrote, edited through the engine, saved and read
// back by python3-xlrd and LibreOffice: text cells with formatting runs, sheet names that
// differ from others only in letter case, whole columns and rows under insertions and
// deletions at their start, and the stored results of formulas whose references only moved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "FormulaTestUtil.h"
#include "WorkbookTestUtil.h"
#include "spreadsheet/BiffAdapter.h"

using namespace bifftest;
using formulatest::MessageOf;
using formulatest::U8;

namespace {

// A fixture loaded into the engine, to be edited and saved into a folder of its own.
struct TFixtureBook {
    TTempDir Dir;
    TOpened File;
    TWorkbook Book;
    explicit TFixtureBook(const std::string& fixture) {
        Open(Fixture(fixture), File);
        Book.LoadFromStream(&File.Workbook);
    }
    TCells& Cells(int sheet) { return Book.GetWorkSheets(sheet)->Cells(); }
    std::string Formula(int sheet, int row, int col) { return U8(Cells(sheet).GetFormula(row, col)); }
    // The workbook stream saved, also written as the file name in the folder.
    TBytes Save(const std::string& name) {
        TBytes bytes = SaveChecked(Book);
        WriteFile(Dir.File(name), File.Others, bytes);
        return bytes;
    }
};

// What python3-xlrd reads of the file: lines of xlrd_dump.py, with runs, names and what
// more options ask for.
std::set<std::string> XlrdFacts(const std::string& file, const std::string& options = "") {
    const zvtest::TRun r = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_dump.py '" +
                                              file + "' --runs --names " + options + " 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    std::set<std::string> facts;
    for (const std::string& line : Lines(r.Output)) facts.insert(line);
    return facts;
}

void ExpectFacts(const std::set<std::string>& facts, std::initializer_list<std::string> expected,
                 const std::string& where) {
    for (const std::string& f : expected) EXPECT_TRUE(facts.count(f)) << where << ": xlrd does not read " << f;
}

// The file as LibreOffice converts it (fods or csv of the first sheet); empty when LibreOffice
// is missing.
std::string LibreOffice(TTempDir& dir, const std::string& name, const std::string& format) {
    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) return {};
    const zvtest::TRun r =
        zvtest::RunCommand(std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) + " --headless --convert-to '" +
                           format + "' --outdir " + ShellWord(dir.Path() + "/lo") + " '" + dir.File(name) + "' 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    return ReadAll(dir.Path() + "/lo/" + name.substr(0, name.rfind('.')) + "." + format.substr(0, format.find(':')));
}

// The facts with the results of the cells given (sheet, row, column) left to be calculated:
// xlrd reads "not calculated" as an empty text.
std::set<std::string> WithReset(std::set<std::string> facts, std::initializer_list<const char*> cells) {
    for (const char* at : cells) {
        const std::string key = std::string("C\t") + at + "\t";
        for (auto it = facts.begin(); it != facts.end(); ++it)
            if (it->rfind(key, 0) == 0) {
                facts.erase(it);
                break;
            }
        facts.insert(key + "T\t");
    }
    return facts;
}

// The formulas and the names' ranges of a flat file, for messages.
std::string FormulasIn(const std::string& flat) {
    std::string found;
    for (const char* key : {"table:formula=\"", "table:cell-range-address=\""})
        for (std::size_t at = flat.find(key); at != std::string::npos; at = flat.find(key, at + 1))
            found += flat.substr(at, flat.find('"', at + std::strlen(key)) - at + 1) + "\n";
    return found;
}

// The workbook stream's records of one id, outside embedded charts included.
int CountRecords(const TBytes& bytes, Word id) {
    int n = 0;
    for (std::size_t pos = 0; pos + 4 <= bytes.size(); pos += 4 + le::Load16(&bytes[pos + 2]))
        if (le::Load16(&bytes[pos]) == id) ++n;
    return n;
}

TBiffVariant ValueAt(TCells& cells, int row, int col) {
    TBiffCellValue v;
    cells.GetValue(row, col, v);
    return v.Value;
}

}  // namespace

// gnumeric writes a text cell with formatting runs as an RSTRING record: its text and runs
// read like any text cell's, through the engine and the grid import's file object alike, and
// an edit replaces the cell, so that no other program still reads the old text.
TEST(ForeignWorkbookEdits, RichTextCellsReadAndEditAsTextCells) {
    TFixtureBook wb("gnm_rich.xls");
    ASSERT_GT(CountRecords(TBytes(wb.File.Workbook.Bytes()), 0x00D6), 0);
    struct TCell {
        int Row, Col;
        const char16_t* Text;
        TRTFRunList Runs;
    } const cells[] = {
        {0, 0, u"plain bold end", {{6, 1}, {10, 0}}},
        {0, 1, u"no runs", {}},
        {1, 0, u"국어 점수", {{0, 2}, {2, 0}}},
    };
    for (const TCell& c : cells) {
        TRTFRunList runs;
        TBiffCellValue v;
        wb.Cells(0).GetValueX2(c.Row, c.Col, runs, v);
        EXPECT_EQ(U8(VarToWideStr(v.Value)), U8(c.Text));
        EXPECT_EQ(runs, c.Runs) << U8(c.Text);
        EXPECT_FALSE(v.IsFormula);
    }

    // Saved untouched: the text and runs are still what other programs read.
    wb.Save("same.xls");
    ExpectFacts(XlrdFacts(wb.Dir.File("same.xls")),
                {"C\t0\t0\t0\tT\tplain bold end", "R\t0\t0\t0\t6:1 10:0", U8(u"C\t0\t1\t0\tT\t국어 점수"),
                 "R\t0\t1\t0\t0:2 2:0"},
                "untouched");

    TBiffCellValue edit;
    edit.Value = WideString(u"고친 글");
    wb.Cells(0).SetValue(0, 0, edit);
    EXPECT_EQ(U8(VarToWideStr(ValueAt(wb.Cells(0), 0, 0))), U8(u"고친 글"));
    const TBytes saved = wb.Save("edited.xls");
    EXPECT_EQ(CountRecords(saved, 0x00D6), 0);
    const std::set<std::string> facts = XlrdFacts(wb.Dir.File("edited.xls"));
    ExpectFacts(facts, {U8(u"C\t0\t0\t0\tT\t고친 글"), "C\t0\t0\t1\tT\tno runs", U8(u"C\t0\t1\t0\tT\t국어 점수"), "C\t0\t1\t1\tN\t3",
                        "R\t0\t1\t0\t0:2 2:0"},
                "edited");
    EXPECT_FALSE(facts.count("C\t0\t0\t0\tT\tplain bold end"));

    const std::string csv = LibreOffice(wb.Dir, "edited.xls", "csv:Text - txt - csv (StarCalc):44,34,76");
    if (csv.empty()) GTEST_SKIP() << "LibreOffice is not installed";
    EXPECT_EQ(csv, U8(u"고친 글,no runs\n국어 점수,3\n"));
}

// Sheet names are one whatever their letter case, as other programs take them: renaming,
// inserting or copying a sheet never makes a name that differs from another only in case,
// and names the file format forbids are refused with what is wrong.
TEST(ForeignWorkbookEdits, SheetNamesAreUniqueWhateverTheirLetterCase) {
    TFixtureBook wb("lo_edits.xls");  // Data, 합계, DATA2, sheet3
    TWorkbookGlobals& g = wb.Book.Globals();
    struct TRename {
        int Sheet;
        const char16_t* Name;
        const char* Message;  // empty: accepted
    } const renames[] = {
        {1, u"data2", "Sheet name already exists: data2"},
        {1, u"Sheet3", "Sheet name already exists: Sheet3"},
        {1, u"DATA", "Sheet name already exists: DATA"},
        {1, u"", "A sheet name cannot be empty"},
        {1, u"1학기/2학기", nullptr},
        {1, u"[합계]", nullptr},
        {1, u"합계합계합계합계합계합계합계합계합계합계합계합계합계합계합계합계", nullptr},
        {1, u"'합계", nullptr},
        {1, u"합계'", nullptr},
        {2, u"Data2", ""},  // its own name in other letters
        {1, u"총계", ""},
    };
    for (const TRename& r : renames) {
        const WideString before = g.GetSheetName(r.Sheet);
        if (r.Message && !*r.Message) {
            EXPECT_NO_THROW(g.SetSheetName(r.Sheet, r.Name)) << U8(r.Name);
            EXPECT_EQ(U8(g.GetSheetName(r.Sheet)), U8(r.Name));
            continue;
        }
        try {
            g.SetSheetName(r.Sheet, r.Name);
            ADD_FAILURE() << U8(r.Name) << " accepted";
        } catch (const EWorkbookException& e) {
            if (r.Message) EXPECT_EQ(e.Message(), r.Message);
            else EXPECT_NE(e.Message().find("Sheet name "), std::string::npos) << e.Message();
        }
        EXPECT_EQ(U8(g.GetSheetName(r.Sheet)), U8(before));
    }

    // New sheets are named Sheet, Sheet1, Sheet2, then past sheet3; a copy after them.
    wb.Book.InsertSheets(-1, 4, 4);
    wb.Book.InsertSheets(0, 8, 1);
    std::set<std::string> upper, names;
    for (int i = 0; i < wb.Book.SheetCount(); ++i) {
        names.insert(U8(g.GetSheetName(i)));
        EXPECT_TRUE(upper.insert(U8(WideUpperCase(g.GetSheetName(i)))).second) << U8(g.GetSheetName(i));
    }
    EXPECT_EQ(names, (std::set<std::string>{"Data", U8(u"총계"), "Data2", "sheet3", "Sheet", "Sheet1", "Sheet2", "Sheet4",
                                            "Sheet5"}));
    // A formula naming the sheet in other letters reaches the one sheet of that name.
    wb.Cells(4).SetFormula(0, 0, u"=SHEET3!A1&\"!\"");
    EXPECT_EQ(wb.Formula(4, 0, 0), "='sheet3'!A1&\"!\"");

    wb.Save("renamed.xls");
    const std::set<std::string> facts = XlrdFacts(wb.Dir.File("renamed.xls"));
    for (int i = 0; i < wb.Book.SheetCount(); ++i)
        EXPECT_TRUE(facts.count("S\t" + std::to_string(i) + "\t" + U8(g.GetSheetName(i)))) << i;
    const std::string flat = LibreOffice(wb.Dir, "renamed.xls", "fods");
    if (flat.empty()) GTEST_SKIP() << "LibreOffice is not installed";
    // LibreOffice renames a sheet whose name another has in other letters (to sheet3_2): each
    // keeps its name.
    for (const std::string& name : names)
        EXPECT_NE(flat.find("table:name=\"" + name + "\""), std::string::npos) << name;
    EXPECT_NE(flat.find("of:=[$sheet3.A1]&amp;&quot;!&quot;"), std::string::npos) << FormulasIn(flat);
}

// =SUM(B:B), =SUM(A2:IV2) (all of row 2), the name Scores (Data!$B:$B) and the print titles
// ($1:$1) span every row or every column: they stay whole when rows or columns are inserted
// or deleted at their start, and move when the insertion is across them. The cells under a
// whole column or row move then: the totals over them are left to be calculated.
TEST(ForeignWorkbookEdits, WholeColumnsAndRowsStayWhole) {
    TFixtureBook wb("lo_edits.xls");
    const std::set<std::string> original = XlrdFacts(Fixture("lo_edits.xls"));
    ExpectFacts(original, {"N\tScores\t-1\t0,0,65536,1,2", "N\tPrint_Titles\t0\t0,0,1,0,256"}, "fixture");

    // Two rows at row 1, then two columns at A (each a copy of an empty line).
    wb.Book.InsertAndCopyRowsAndCols(0, 6, 6, 0, 2, 0, 0, 0, 0);
    wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 5, 5, 0, 2);
    struct TFormula {
        int Sheet, Row, Col;
        const char* Text;
    } const inserted[] = {
        {0, 2, 5, "=SUM(D:D)"},
        {0, 9, 5, "=SUM(4:4)"},
        {0, 10, 5, "=SUM(D4:D8)"},
        {1, 3, 0, "=SUM('Data'!D$1:D$65536)"},
        {1, 0, 0, "=SUM('Data'!D4:D8)"},
    };
    for (const TFormula& f : inserted) EXPECT_EQ(wb.Formula(f.Sheet, f.Row, f.Col), f.Text) << f.Text;
    wb.Save("inserted.xls");
    ExpectFacts(XlrdFacts(wb.Dir.File("inserted.xls")),
                {"N\tScores\t-1\t0,0,65536,3,4", "N\tPrint_Titles\t0\t0,2,3,0,256", "C\t0\t2\t5\tT\t",
                 "C\t0\t9\t5\tT\t", "C\t1\t3\t0\tT\t"},
                "inserted");

    // LibreOffice reads whole columns and rows, and its totals count every row.
    const std::string flat = LibreOffice(wb.Dir, "inserted.xls", "fods");
    if (!flat.empty()) {
        for (const char* f : {"of:=SUM([.D:.D])", "of:=SUM([.A4:.IV4])", "of:=SUM([$Data.D:.D])",
                              "table:cell-range-address=\"$Data.$D:.$D\"", "table:cell-range-address=\"$Data.$3:.$3\""})
            EXPECT_NE(flat.find(f), std::string::npos) << f << " not in\n" << FormulasIn(flat);
    }

    // Deleted again: everything as LibreOffice wrote it.
    wb.Book.DeleteRowsAndCols(0, 0, 2, 0, 2);
    const std::pair<TFormula, const char*> back[] = {
        {{0, 0, 3, ""}, "=SUM(B:B)"},
        {{0, 7, 3, ""}, "=SUM(2:2)"},
        {{1, 3, 0, ""}, "=SUM('Data'!B$1:B$65536)"},
    };
    for (const auto& [at, text] : back) EXPECT_EQ(wb.Formula(at.Sheet, at.Row, at.Col), text) << text;
    wb.Save("deleted.xls");
    EXPECT_EQ(XlrdFacts(wb.Dir.File("deleted.xls")), WithReset(original, {"0\t0\t3", "0\t7\t3", "1\t3\t0"}));
}

// Rows inserted into a workbook LibreOffice wrote move the totals' references; the totals'
// results stay what LibreOffice stored (with the mark that asks for a calculation on open),
// for xlrd and for the engine's own reading of the saved file. A row inserted inside a
// total's range changes the cells it reaches, and so do rows moving under a whole column:
// those results are left to be calculated.
TEST(ForeignWorkbookEdits, ResultsStayWhenOnlyReferencesMove) {
    TFixtureBook wb("lo_edits.xls");
    const std::set<std::string> original = XlrdFacts(Fixture("lo_edits.xls"));

    wb.Book.InsertAndCopyRowsAndCols(0, 6, 6, 0, 3, 0, 0, 0, 0);
    EXPECT_EQ(wb.Formula(1, 0, 0), "=SUM('Data'!B5:B9)");
    EXPECT_EQ(wb.Formula(0, 11, 3), "=SUM(B5:B9)");
    TBytes saved = wb.Save("moved.xls");
    const std::set<std::string> moved = XlrdFacts(wb.Dir.File("moved.xls"));
    ExpectFacts(moved,
                {"C\t0\t3\t3\tT\t", "C\t0\t10\t3\tN\t458", "C\t0\t11\t3\tN\t2245", "C\t1\t0\t0\tN\t2245",
                 "C\t1\t1\t0\tN\t449", "C\t1\t2\t0\tN\t440", "C\t1\t3\t0\tT\t"},
                "moved");
    for (const std::string& f : moved)
        if (f.rfind("C\t0\t3\t3", 0) != 0 && f.rfind("C\t1\t3\t0", 0) != 0)
            EXPECT_FALSE(f.size() >= 3 && f.compare(f.size() - 3, 3, "\tT\t") == 0) << f;
    // Every formula still asks to be calculated on open.
    int formulas = 0;
    for (std::size_t pos = 0; pos + 4 <= saved.size(); pos += 4 + le::Load16(&saved[pos + 2]))
        if (le::Load16(&saved[pos]) == BiffIds::FORMULA) {
            ++formulas;
            EXPECT_TRUE(le::Load16(&saved[pos + 4 + 14]) & 0x0002) << "row " << le::Load16(&saved[pos + 4]);
        }
    EXPECT_EQ(formulas, 7);

    // The engine reading the saved file gives the totals too.
    TOpened again;
    Open(wb.Dir.File("moved.xls"), again);
    TWorkbook reread;
    reread.LoadFromStream(&again.Workbook);
    EXPECT_EQ(VarToDouble(ValueAt(reread.GetWorkSheets(1)->Cells(), 0, 0)), 2245);
    EXPECT_EQ(VarToDouble(ValueAt(reread.GetWorkSheets(0)->Cells(), 11, 3)), 2245);

    // Deleted again, the file reads as LibreOffice wrote it.
    wb.Book.DeleteRowsAndCols(0, 0, 3, 0, 0);
    wb.Save("back.xls");
    EXPECT_EQ(XlrdFacts(wb.Dir.File("back.xls")), WithReset(original, {"0\t0\t3", "1\t3\t0"}));

    // A row inside B2:B6: the totals over it reach another range; their results are no longer
    // known and are left to the reader's calculation, while the formula that only moved
    // (=Data!B3 now =Data!B4) keeps its result.
    wb.Book.InsertAndCopyRowsAndCols(0, 6, 6, 2, 1, 0, 0, 0, 0);
    EXPECT_EQ(wb.Formula(1, 0, 0), "=SUM('Data'!B2:B7)");
    wb.Save("grown.xls");
    const std::set<std::string> grown = XlrdFacts(wb.Dir.File("grown.xls"));
    ExpectFacts(grown, {"C\t1\t0\t0\tT\t", "C\t1\t1\t0\tT\t", "C\t1\t2\t0\tN\t440", "C\t1\t3\t0\tT\t"},
                "grown");
}

// gnumeric gives every column out to the sheet's last one a width, the default ones too: those
// hold nothing that an insertion could push off the sheet, so columns go in as into
// LibreOffice's files, and the cells, formulas and widths move for xlrd and LibreOffice alike.
// A width of the last column that is not the default still refuses.
TEST(ForeignWorkbookEdits, ColumnsGoIntoWhatGnumericWrote) {
    struct TCase {
        int At, Count;
        Word LastWidth;  // 0: column IV keeps gnumeric's default width; else set, and pushed off
        const char* Message;  // empty: inserted
        bool DeleteFirst = false;  // the empty column F deleted before
    } const cases[] = {
        {0, 1, 0, ""},
        {2, 1, 0, ""},
        {1, 3, 0, ""},
        {4, 200, 0, ""},
        {0, 1, 900, ""},
        {4, 251, 0, ""},
        {0, 2, 0, "", true},
    };
    for (const TCase& c : cases) {
        const std::string where = std::to_string(c.At) + "+" + std::to_string(c.Count);
        TFixtureBook wb("gnm_cols.xls");
        TWorkSheet& sheet = *wb.Book.GetWorkSheets(0);
        ASSERT_EQ(sheet.GetColWidth(255), sheet.GetColWidth(2));
        if (c.LastWidth) sheet.SetColWidth(255, c.LastWidth);
        if (c.DeleteFirst) wb.Book.DeleteRowsAndCols(0, 0, 0, 5, 1);
        // A copy of the empty column IU is an empty column.
        EXPECT_EQ(MessageOf([&] { wb.Book.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 254, 254, c.At, c.Count); }),
                  c.Message)
            << where;
        if (*c.Message) continue;
        auto col = [&](int original) { return original < c.At ? original : original + c.Count; };
        auto name = [](int column) { return std::string(1, char('A' + column)); };
        EXPECT_EQ(wb.Formula(0, 0, col(2)), "=" + name(col(1)) + "1*2") << where;
        EXPECT_EQ(wb.Formula(0, 1, col(3)), "=SUM(" + name(col(1)) + "2:" + name(col(2)) + "2)") << where;
        EXPECT_EQ(wb.Formula(1, 0, 0), "='Cols'!" + name(col(3)) + "1+'Cols'!" + name(col(1)) + "2") << where;
        EXPECT_EQ(sheet.GetColWidth(col(1)), 5844) << where;
        wb.Save("inserted.xls");

        const std::set<std::string> facts = XlrdFacts(wb.Dir.File("inserted.xls"), "--widths");
        const std::string row0 = "C\t0\t0\t", row1 = "C\t0\t1\t";
        ExpectFacts(facts,
                    {row0 + std::to_string(col(0)) + U8(u"\tT\t이름"), row0 + std::to_string(col(1)) + "\tN\t90",
                     row0 + std::to_string(col(2)) + "\tN\t180",
                     "W\t0\t" + std::to_string(col(1)) + "\t5844\t0",
                     "W\t0\t255\t2340\t0"},
                    where);
        // A column inside B:C leaves the totals over them to be calculated; else they stay.
        if (c.At != 2)
            ExpectFacts(facts, {row0 + std::to_string(col(3)) + "\tN\t270", row1 + std::to_string(col(3)) + "\tN\t226.5",
                                "C\t1\t0\t0\tN\t345.5"},
                        where);

        if (c.Count > 2) continue;  // LibreOffice reads the small insertions (each costs it a start)
        const std::string csv = LibreOffice(wb.Dir, "inserted.xls", "csv:Text - txt - csv (StarCalc):44,34,76");
        if (csv.empty()) GTEST_SKIP() << "LibreOffice is not installed";
        std::vector<std::string> rows[2] = {{U8(u"이름"), "90", "180", "270"}, {U8(u"김철수"), "75.5", "151", "226.5"}};
        std::string expected;
        for (auto& r : rows) {
            r.insert(r.begin() + std::min<int>(c.At, 4), std::size_t(c.At < 4 ? c.Count : 0), "");
            for (std::size_t i = 0; i < r.size(); ++i) expected += (i ? "," : "") + r[i];
            expected += "\n";
        }
        EXPECT_EQ(csv, expected) << where;
    }
}

namespace {

// One sheet of the file as LibreOffice converts it to comma-separated text; empty when
// LibreOffice is missing.
std::string LibreOfficeSheet(TTempDir& dir, const std::string& name, int sheet, const std::string& sheetName) {
    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) return {};
    const zvtest::TRun r = zvtest::RunCommand(
        std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false," +
        std::to_string(sheet + 1) + "' --outdir " + ShellWord(dir.Path() + "/lo") + " '" + dir.File(name) + "' 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    return ReadAll(dir.Path() + "/lo/" + name.substr(0, name.rfind('.')) + "-" + sheetName + ".csv");
}

}  // namespace

// gnumeric gives every column a width, with a default of its own that is not the sheet's
// DEFCOLWIDTH (Wide), or every column a width of its own (Every): a width holds no content,
// so columns go in wherever the cells leave room, the widths pushed past the sheet's end are
// cut, and only a cell pushed off the sheet refuses.
TEST(ForeignWorkbookEdits, ColumnsGoIntoSheetsWhoseEveryColumnHasAWidth) {
    const struct TCase {
        int Sheet, At, Count;
        bool CellInIV = false;  // a value set in IV1 before
        const char* Message = "";  // empty: inserted
    } cases[] = {
        {0, 0, 1}, {0, 1, 2}, {0, 3, 10}, {0, 200, 50},
        {1, 0, 1}, {1, 2, 3}, {1, 4, 251},
        {1, 0, 1, true, "Too many entries for this kind of record (256 out of a maximum of 255)"},
        {1, 254, 1, true, "Too many entries for this kind of record (256 out of a maximum of 255)"},
    };
    // The file's cells: sheet, row, column, what xlrd reads; a formula's result may be left to
    // be calculated (a column inside the range it totals).
    const struct TCell {
        int Sheet, Row, Col;
        const char* Value;
        bool Formula = false;
    } cells[] = {
        {0, 0, 0, "N\t1"}, {0, 0, 1, "N\t2"}, {0, 0, 2, "N\t3", true},
        {1, 0, 0, "N\t5"}, {1, 1, 3, "N\t6"}, {1, 2, 0, "N\t8", true},
    };
    const Word widths[2] = {3119, 1464}, wide = 5844;  // as gnumeric wrote them; Wide's column B
    for (const TCase& c : cases) {
        const std::string where = std::to_string(c.Sheet) + ":" + std::to_string(c.At) + "+" + std::to_string(c.Count);
        TFixtureBook wb("gnm_widths.xls");
        ASSERT_EQ(wb.Book.GetWorkSheets(c.Sheet)->ColInfo().Count(), 256) << where;
        if (c.CellInIV) wb.Cells(c.Sheet).SetValue(0, 255, TBiffCellValue{1.0, -1, false});
        // A copy of the empty column IU.
        EXPECT_EQ(MessageOf([&] { wb.Book.InsertAndCopyRowsAndCols(c.Sheet, 0, 0, 0, 0, 254, 254, c.At, c.Count); }),
                  c.Message)
            << where;
        if (*c.Message) {
            EXPECT_EQ(wb.Book.GetWorkSheets(c.Sheet)->ColInfo().Count(), 256) << where << ": nothing moved";
            continue;
        }
        auto col = [&](int sheet, int original) { return sheet != c.Sheet || original < c.At ? original : original + c.Count; };
        wb.Save("inserted.xls");

        const std::set<std::string> facts = XlrdFacts(wb.Dir.File("inserted.xls"), "--widths");
        for (const TCell& cell : cells) {
            const std::string at = "C\t" + std::to_string(cell.Sheet) + "\t" + std::to_string(cell.Row) + "\t" +
                                   std::to_string(col(cell.Sheet, cell.Col)) + "\t";
            EXPECT_TRUE(facts.count(at + cell.Value) || (cell.Formula && facts.count(at + "T\t")))
                << where << ": xlrd does not read " << cell.Sheet << "," << cell.Row << "," << cell.Col;
        }
        // The widths: each column's own moved right, none past the sheet's end, the new ones
        // without; the other sheet's as they were.
        std::map<int, std::string> read;
        for (const std::string& f : facts)
            if (f.rfind("W\t" + std::to_string(c.Sheet) + "\t", 0) == 0) {
                int sheet = 0, column = 0;
                ASSERT_EQ(std::sscanf(f.c_str(), "W\t%d\t%d", &sheet, &column), 2) << f;
                read[column] = f.substr(f.find('\t', f.find('\t', 2) + 1) + 1);
            }
        std::map<int, std::string> expected;
        for (int original = 0; original < 256 && col(c.Sheet, original) <= 255; ++original)
            expected[col(c.Sheet, original)] =
                std::to_string(c.Sheet == 0 && original == 1 ? wide : widths[c.Sheet]) + "\t0";
        EXPECT_EQ(read, expected) << where;
        ExpectFacts(facts, {"W\t" + std::to_string(1 - c.Sheet) + "\t255\t" + std::to_string(widths[1 - c.Sheet]) + "\t0"},
                    where);

        if (c.Count > 3) continue;  // LibreOffice reads the small insertions
        const char* const names[2] = {"Wide", "Every"};
        const std::string csv = LibreOfficeSheet(wb.Dir, "inserted.xls", c.Sheet, names[c.Sheet]);
        if (csv.empty()) GTEST_SKIP() << "LibreOffice is not installed";
        // The sheet's cells where xlrd reads them, in a table as wide as the last one.
        std::vector<std::vector<std::string>> table;
        for (const TCell& cell : cells) {
            if (cell.Sheet != c.Sheet) continue;
            const std::size_t r = std::size_t(cell.Row), k = std::size_t(col(cell.Sheet, cell.Col));
            if (table.size() <= r) table.resize(r + 1);
            table[r].resize(std::max(table[r].size(), k + 1));
            table[r][k] = std::string(cell.Value).substr(2);
        }
        std::size_t width = 0;
        for (const auto& r : table) width = std::max(width, r.size());
        std::string expectedCsv;
        for (auto& r : table) {
            r.resize(width);
            for (std::size_t i = 0; i < r.size(); ++i) expectedCsv += (i ? "," : "") + r[i];
            expectedCsv += "\n";
        }
        EXPECT_EQ(csv, expectedCsv) << where;
    }
}

// The print titles (row 1 of Data) stay on a row that still exists when their rows are
// deleted: the row that takes their place, as in LibreOffice's own deletion; a deletion
// below them leaves them.
TEST(ForeignWorkbookEdits, PrintTitlesStayOnARowThatExists) {
    struct TCase {
        int Row, Count;
        const char* Titles;  // as xlrd reads them
    } const cases[] = {
        {0, 1, "0,0,1,0,256"},
        {0, 3, "0,0,1,0,256"},
        {1, 2, "0,0,1,0,256"},
    };
    for (const TCase& c : cases) {
        const std::string where = std::to_string(c.Row) + "+" + std::to_string(c.Count);
        TFixtureBook wb("lo_edits.xls");
        wb.Book.DeleteRowsAndCols(0, c.Row, c.Count, 0, 0);
        wb.Save("deleted.xls");
        ExpectFacts(XlrdFacts(wb.Dir.File("deleted.xls")), {std::string("N\tPrint_Titles\t0\t") + c.Titles}, where);
        if (c.Row != 0 || c.Count != 1) continue;
        const std::string flat = LibreOffice(wb.Dir, "deleted.xls", "fods");
        if (flat.empty()) GTEST_SKIP() << "LibreOffice is not installed";
        EXPECT_NE(flat.find("<table:table-header-rows>"), std::string::npos) << where;
    }
}

namespace {

// The cells of the workbook that hold formulas, as CheckResults names them.
std::vector<std::string> FormulaCells(TWorkbook& book) {
    std::vector<std::string> cells;
    for (int s = 0; s < book.SheetCount(); ++s) {
        TCellList& list = book.GetWorkSheets(s)->Cells().Cells();
        for (int r = 0; r < list.Count(); ++r)
            for (int i = 0; i < list.Row(r)->Count(); ++i)
                if (list.Row(r)->IdAt(i) == BiffIds::FORMULA)
                    cells.push_back(std::to_string(s) + "\t" + std::to_string(r) + "\t" +
                                    std::to_string(list.Row(r)->Column(i)));
    }
    return cells;
}

}  // namespace

// A workbook LibreOffice wrote (formulas over its data through ranges, whole columns and rows,
// names over a range and a whole column, arrays, formulas over formulas and OFFSET), edited by
// the engine as by LibreOffice itself: every formula's result read back by xlrd is the one
// LibreOffice computes after its own edit, or left to be calculated. Rows and columns go in or
// out at the start, inside and past the ranges; cells are set; a sheet is deleted.
TEST(ForeignWorkbookEdits, StoredResultsHoldOnlyOverUnchangedCells) {
    // An insertion is a copy of an empty line far below or right of the data.
    auto rows = [](int at, int n) { return [=](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 60000, 60000, at, n, 0, 0, 0, 0); }; };
    auto cols = [](int at, int n) { return [=](TWorkbook& b) { b.InsertAndCopyRowsAndCols(0, 0, 0, 0, 0, 200, 200, at, n); }; };
    auto delRows = [](int at, int n) { return [=](TWorkbook& b) { b.DeleteRowsAndCols(0, at, n, 0, 0); }; };
    auto delCols = [](int at, int n) { return [=](TWorkbook& b) { b.DeleteRowsAndCols(0, 0, 0, at, n); }; };
    auto set = [](int sheet, int row, int col, double v) {
        return [=](TWorkbook& b) { b.GetWorkSheets(sheet)->Cells().SetValue(row, col, TBiffCellValue{v, -1, false}); };
    };
    const struct TCase {
        const char* Edit;  // as stale_results.expected names it
        std::function<void(TWorkbook&)> Apply;
        bool NoneReset;  // nothing the formulas reach changes
    } cases[] = {
        {"none", [](TWorkbook&) {}, true},
        {"rows-inside", delRows(3, 2), false},
        {"rows-start", delRows(0, 1), false},
        {"rows-end", delRows(10, 1), false},
        {"rows-past", delRows(14, 2), false},
        {"insert-inside", rows(4, 2), false},
        {"insert-start", rows(0, 1), false},
        {"insert-past", rows(20, 3), false},
        {"cols-inside", delCols(2, 1), false},
        {"cols-start", delCols(0, 1), false},
        {"insert-col", cols(1, 1), false},
        {"insert-col-past", cols(10, 1), false},
        {"set-value", set(0, 4, 1, 99), false},
        {"set-other", set(2, 0, 0, 100), false},
        {"sheet-deleted", [](TWorkbook& b) { b.DeleteSheets(2, 1); }, false},
    };
    int wrong = 0, checked = 0, reset = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Edit);
        TFixtureBook wb("stale_results.xls");
        c.Apply(wb.Book);
        wb.Save(std::string(c.Edit) + ".xls");
        std::string errors;
        const TResultCheck check =
            CheckResults(c.Edit, FormulaCells(wb.Book), XlrdDump(wb.Dir.File(std::string(c.Edit) + ".xls"), errors));
        EXPECT_EQ(errors, "");
        EXPECT_GE(check.Checked, 20);
        for (const std::string& w : check.Wrong) ADD_FAILURE() << c.Edit << " " << w;
        if (c.NoneReset) EXPECT_EQ(check.Reset, 0);
        wrong += int(check.Wrong.size());
        checked += check.Checked;
        reset += check.Reset;
    }
    std::printf("stored results: %d read, %d wrong, %d left to be calculated\n", checked, wrong, reset);
}

// Summary sheets before (요약) and after (뒤) their data (자료: scores, row totals and their
// total; the summaries' totals of totals stand before the totals they total), with scores set
// through the file object: every total read back by xlrd is LibreOffice's after its own
// change, or left to be calculated, wherever it stands.
TEST(ForeignWorkbookEdits, SummariesBeforeAndAfterTheirDataKeepNoStaleTotal) {
    const struct TCase {
        const char* Edit;  // as summary_sheets.expected names it
        int Row, Col;      // 자료's cell set, from 0
        double Value;
        bool Changes;  // the totals change
    } cases[] = {
        {"set-first", 0, 0, 210, true},
        {"set-middle", 1, 1, 0, true},
        {"set-last", 2, 2, 110, true},
        {"set-below", 3, 0, 100, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Edit);
        TTempDir dir;
        const std::string file = dir.File(std::string(c.Edit) + ".xls");
        {
            TBiffFile f;
            f.Connect();
            f.OpenFile(Fixture("summary_sheets.xls"));
            f.SetActiveSheet(2);
            f.SetCellValue(c.Row + 1, c.Col + 1, c.Value);
            f.Save(false, file, {}, {}, nullptr);
        }
        TOpened opened;
        Open(file, opened);
        TWorkbook back;
        back.LoadFromStream(&opened.Workbook);
        std::string errors;
        const TResultCheck check =
            CheckResults(c.Edit, FormulaCells(back), XlrdDump(file, errors), "summary_sheets.expected");
        EXPECT_EQ(errors, "");
        EXPECT_EQ(check.Checked, 16);
        for (const std::string& w : check.Wrong) ADD_FAILURE() << w;
        // 자료's row total and total of totals, and on each summary the row total and the
        // three totals over totals.
        EXPECT_EQ(check.Reset, c.Changes ? 10 : 0);
    }
}

// A name's range changed through the file object (Scores, 자료!B2:B11 in stale_results.xls)
// leaves every result over it to be calculated: SUM, ROWS and INDEX of the name on 합계, read
// back by xlrd; a setter that gives the range it had changes no result.
TEST(ForeignWorkbookEdits, ResultsOverANameWhoseRangeChangedAreLeftToBeCalculated) {
    const struct TSetter {
        const char* Name;
        void (TBiffFile::*Set)(Integer, Integer);
        Integer Value;  // from 1
        bool Changes;
    } setters[] = {
        {"R1", &TBiffFile::SetRangeR1, 4, true},  {"R2", &TBiffFile::SetRangeR2, 6, true},
        {"C1", &TBiffFile::SetRangeC1, 1, true},  {"C2", &TBiffFile::SetRangeC2, 3, true},
        {"R2 as it was", &TBiffFile::SetRangeR2, 11, false},
    };
    const char* const functions[] = {"=SUM(Scores)", "=ROWS(Scores)", "=INDEX(Scores"};
    const std::set<std::string> before = XlrdFacts(Fixture("stale_results.xls"));
    for (const TSetter& set : setters) {
        SCOPED_TRACE(set.Name);
        TTempDir dir;
        const std::string file = dir.File("named.xls");
        {
            TBiffFile f;
            f.Connect();
            f.OpenFile(Fixture("stale_results.xls"));
            Integer scores = 0;
            for (Integer i = 1; i <= f.GetExcelNameCount(); ++i)
                if (f.GetRangeName(i) == u"Scores") scores = i;
            ASSERT_NE(scores, 0);
            ASSERT_EQ(f.GetRangeR2(scores), 11);
            (f.*set.Set)(scores, set.Value);
            f.Save(false, file, {}, {}, nullptr);
        }
        TOpened opened;
        Open(file, opened);
        TWorkbook back;
        back.LoadFromStream(&opened.Workbook);
        const std::set<std::string> facts = XlrdFacts(file);
        for (const char* function : functions) {
            std::string cell, text;
            for (const std::string& at : FormulaCells(back)) {
                int s = 0, r = 0, c = 0;
                ASSERT_EQ(std::sscanf(at.c_str(), "%d\t%d\t%d", &s, &r, &c), 3) << at;
                const std::string t = U8(back.GetWorkSheets(s)->Cells().GetFormula(r, c));
                if (t.rfind(function, 0) == 0) cell = at, text = t;
            }
            ASSERT_FALSE(cell.empty()) << function;
            std::string stored, original;
            for (const std::string& f : facts)
                if (f.rfind("C\t" + cell + "\t", 0) == 0) stored = f;
            for (const std::string& f : before)
                if (f.rfind("C\t" + cell + "\t", 0) == 0) original = f;
            ASSERT_FALSE(original.empty()) << text;
            EXPECT_EQ(stored, set.Changes ? "C\t" + cell + "\tT\t" : original) << text << ", before " << original;
        }
    }
}

// Sheets deleted from a workbook LibreOffice wrote (lo_names.xls: each sheet's own names and
// the workbook's over each sheet, formulas naming them on their sheet and from another): the
// names of the sheets deleted go and only they, every formula still names what it named (one
// naming a name that went now reads #REF!), and xlrd reads the names and every result kept as
// after LibreOffice's own deletion (lo_names.expected); a result may be left to be calculated.
TEST(ForeignWorkbookEdits, DeletedSheetsTakeOnlyTheirOwnNames) {
    const struct TCase {
        const char* Edit;  // as lo_names.expected names it
        int First, Count;
    } cases[] = {
        {"none", 0, 0}, {"one", 0, 1}, {"two", 1, 1}, {"three", 2, 1}, {"four", 3, 1}, {"two-three", 1, 2},
    };
    // One's formulas that name Three's and Four's own names through their sheets.
    const std::map<std::string, std::string> throughSheet = {{"One!0,4", "Three"}, {"One!0,5", "Four"}};
    // Every formula's text by its sheet's name and its cell.
    auto formulas = [](TFixtureBook& wb) {
        std::map<std::string, std::string> texts;
        for (const std::string& cell : FormulaCells(wb.Book)) {
            int s = 0, r = 0, c = 0;
            EXPECT_EQ(std::sscanf(cell.c_str(), "%d\t%d\t%d", &s, &r, &c), 3) << cell;
            texts[U8(wb.Book.Globals().GetSheetName(s)) + "!" + std::to_string(r) + "," + std::to_string(c)] =
                wb.Formula(s, r, c);
        }
        return texts;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Edit);
        TFixtureBook wb("lo_names.xls");
        const std::map<std::string, std::string> before = formulas(wb);
        std::vector<std::string> deleted;
        for (int s = c.First; s < c.First + c.Count; ++s) deleted.push_back(U8(wb.Book.Globals().GetSheetName(s)));
        wb.Book.DeleteSheets(c.First, c.Count);
        std::map<std::string, std::string> after = formulas(wb);
        for (const auto& [cell, text] : before) {
            const std::string sheet = cell.substr(0, cell.find('!'));
            if (std::count(deleted.begin(), deleted.end(), sheet)) {
                EXPECT_EQ(after.count(cell), 0u) << cell;
                continue;
            }
            ASSERT_EQ(after.count(cell), 1u) << cell;
            // A name of a sheet deleted, named through that sheet.
            const bool gone = throughSheet.count(cell) && std::count(deleted.begin(), deleted.end(), throughSheet.at(cell));
            if (gone) EXPECT_NE(after[cell].find("#REF!"), std::string::npos) << cell << " was " << text << ", now " << after[cell];
            else EXPECT_EQ(after[cell], text) << cell;
        }

        const std::string file = std::string(c.Edit) + ".xls";
        wb.Save(file);
        const std::set<std::string> facts = XlrdFacts(wb.Dir.File(file));
        std::set<std::string> names, theirs;
        for (const std::string& f : facts)
            if (f.rfind("N\t", 0) == 0) names.insert(f);
        for (const std::string& l : Lines(zvtest::ReadFileBytes(Fixture("lo_names.expected"))))
            if (l.rfind(std::string(c.Edit) + "\tN\t", 0) == 0) theirs.insert(l.substr(std::strlen(c.Edit) + 1));
        EXPECT_EQ(names, theirs);
        const TResultCheck check = CheckResults(c.Edit, FormulaCells(wb.Book),
                                                std::vector<std::string>(facts.begin(), facts.end()), "lo_names.expected");
        EXPECT_EQ(check.Checked, int(after.size()));
        for (const std::string& w : check.Wrong) ADD_FAILURE() << c.Edit << " " << w;
        if (c.Count == 0) EXPECT_EQ(check.Reset, 0);
    }
}

// Conditional formats that name defined names (lo_name_rules.xls: A1's rule A1>Bloc, B1's
// "between Bloc and Dloc", where Bloc is Rules' own name and the names of Other stand before
// it): when a sheet goes, the rules name the names they named, read through the engine's
// names and by LibreOffice.
TEST(ForeignWorkbookEdits, ConditionalFormatsKeepTheirNamesWhenSheetsGo) {
    const struct TCase {
        const char* Edit;
        int First, Count;  // the sheets deleted
    } cases[] = {{"none", 0, 0}, {"other", 0, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Edit);
        TFixtureBook wb("lo_name_rules.xls");
        wb.Book.DeleteSheets(c.First, c.Count);
        const TBytes saved = wb.Save("rules.xls");
        // The rules' formulas printed with the workbook's names as they are now.
        formulatest::TFakeContext names;
        names.Names.clear();
        const TNameRecordList& list = wb.Book.Globals().Names();
        for (int i = 0; i < list.Count(); ++i) names.Names.push_back(list.Items(i)->Name());
        std::vector<std::string> rules;
        for (std::size_t pos = 0; pos + 4 <= saved.size(); pos += 4 + le::Load16(&saved[pos + 2])) {
            if (le::Load16(&saved[pos]) != 0x01B1) continue;
            const Byte* body = &saved[pos + 4];
            const std::size_t size = le::Load16(&saved[pos + 2]), cce1 = le::Load16(body + 2), cce2 = le::Load16(body + 4);
            std::string texts;
            for (std::size_t at : {size - cce2 - cce1, size - cce2}) {
                const std::size_t length = at == size - cce2 ? cce2 : cce1;
                if (length == 0) continue;
                std::vector<Byte> f{Byte(length), Byte(length >> 8)};
                f.insert(f.end(), body + at, body + at + length);
                texts += (texts.empty() ? "" : " ") + U8(RPNToString(f, 2, names));
            }
            rules.push_back(texts);
        }
        EXPECT_EQ(rules, (std::vector<std::string>{"=A1>Bloc", "=Bloc =Dloc"}));

        const std::string flat = LibreOffice(wb.Dir, "rules.xls", "fods");
        if (flat.empty()) GTEST_SKIP() << "LibreOffice is not installed";
        for (const char* rule : {"formula-is([.A1]&gt;Bloc)", "between(Bloc,Dloc)"})
            EXPECT_NE(flat.find(std::string("calcext:value=\"") + rule + "\""), std::string::npos) << rule;
    }
}

// The same workbook takes sheets inserted (LibreOffice's entry for the workbook's own names,
// through which One names Three's and Four's, is no sheet to move): the names of the sheets
// after the new ones move with them, and every formula names what it named.
TEST(ForeignWorkbookEdits, SheetsInsertedBeforeNamesOfOtherSheets) {
    for (int before : {0, 2, 4}) {
        SCOPED_TRACE(before);
        TFixtureBook wb("lo_names.xls");
        std::vector<std::string> texts;
        for (const std::string& cell : FormulaCells(wb.Book)) {
            int s = 0, r = 0, c = 0;
            EXPECT_EQ(std::sscanf(cell.c_str(), "%d\t%d\t%d", &s, &r, &c), 3) << cell;
            texts.push_back(wb.Formula(s, r, c));
        }
        wb.Book.InsertSheets(-1, before, 2);
        std::vector<std::string> after;
        for (const std::string& cell : FormulaCells(wb.Book)) {
            int s = 0, r = 0, c = 0;
            EXPECT_EQ(std::sscanf(cell.c_str(), "%d\t%d\t%d", &s, &r, &c), 3) << cell;
            after.push_back(wb.Formula(s, r, c));
        }
        EXPECT_EQ(after, texts);
        wb.Save("inserted.xls");
        const std::set<std::string> facts = XlrdFacts(wb.Dir.File("inserted.xls"));
        auto at = [before](int sheet) { return std::to_string(sheet < before ? sheet : sheet + 2); };
        ExpectFacts(facts,
                    {"N\tLC\t" + at(2) + "\t" + at(2) + ",0,2,0,1", "N\tLD\t" + at(3) + "\t" + at(3) + ",1,2,0,1",
                     "N\tGB\t-1\t" + at(1) + ",0,1,0,1", "C\t" + at(2) + "\t0\t1\tN\t33", "C\t" + at(0) + "\t0\t5\tN\t80"},
                    "inserted before " + std::to_string(before));
    }
}
