// The grid's worksheet, document and database files: the engine's workbooks both ways, RTF
// documents written and appended to, dBase queries; and the peers: python3-xlrd and
// LibreOffice read what the grid writes, python3-xlwt and LibreOffice write what it loads.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

#include "GridTestUtil.h"
#include "platform/controls/RichEdit.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DbfFile.h"
#include "platform/rtl/Cp949.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodOffice.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<std::vector<AnsiString>>;

using gridtest::Fill;

// Rows come first in the result, while GetCellEx takes the column first. Comparing the whole
// result with a literal checks the grid's size as well as its texts, since rows and columns are
// counted from the grid.
Rows Texts(ZIzeDavudaVeda& g) {
    Rows rows(std::size_t(g.RowCount()), std::vector<AnsiString>(std::size_t(g.ColCount())));
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) rows[std::size_t(r)][std::size_t(c)] = g.GetCellEx(c, r);
    return rows;
}

// The message of what f raises as E; "<none>" when it raises nothing.
template <class E, class F>
std::string RaisedMessage(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "<none>";
}

// A workbook written through the engine: each sheet's name and its cells (row, col from 1).
struct TSheetSpec {
    WideString Name;
    std::vector<std::tuple<int, int, TBiffVariant>> Cells;
};

void WriteWorkbook(const std::string& path, const std::vector<TSheetSpec>& sheets) {
    // Sheets are numbered from 1 in the engine, hence i + 1, and a cell is given as row then
    // column, the reverse of the grid. The sheet count goes through a Byte, so a list here must
    // stay below 256 sheets. The workbook is built in memory and written to the path at the end.
    TBiffFile wb;
    wb.Connect();
    wb.NewFile(Byte(sheets.size()));
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        wb.SetActiveSheet(Integer(i + 1));
        wb.SetActiveSheetName(sheets[i].Name);
        for (const auto& [r, c, v] : sheets[i].Cells) wb.SetCellValue(r, c, v);
    }
    TMemoryStream m;
    wb.Save(false, AnsiString(), {}, {}, &m);
    m.SaveToFile(path.c_str());
}

const Rows& SampleRows() {
    // The cells cover the ways a text can be stored: plain text, whole, fractional and negative
    // numbers, a date, a truth value, an empty cell and one with a line break. Three tests spell
    // out what becomes of these cells in a reloaded grid, in xlrd and in LibreOffice, so a change
    // here has to be carried into their expected values.
    static const Rows rows = {
        {AnsiString("이름"), AnsiString("국어"), "score", ""},
        {AnsiString("김철수"), "90", "3.25", AnsiString("첫 줄\r\n둘째 줄")},
        {AnsiString("이영희"), "2024-03-15", "TRUE", "-7"},
    };
    return rows;
}

class GridOffice : public ::testing::Test {
protected:
    // The worksheet methods work between these two calls; the plain TEST below runs without this
    // fixture and gets the "server not found" error. A derived fixture that overrides SetUp has to
    // call this one.
    void SetUp() override { DarAvodOffice::Initialize(); }
    void TearDown() override { DarAvodOffice::Finalize(); }
    zvtest::TTempDir dir;
    std::string File(const std::string& name) const { return dir.File(name); }
};

// ---- Worksheets -------------------------------------------------------------------------------

TEST(GridOfficeServer, WithoutTheServerTheWorksheetMethodsFindNoProgram) {
    ZIzeDavudaVeda g(nullptr);
    EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { g.LoadFromXLS("a.xls"); }), "Excel OLE server not found");
    EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { g.SaveToXLS("a.xls", true); }), "Excel OLE server not found");
    EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { delete g.GetXLSSheets("a.xls"); }), "Excel OLE server not found");
}

TEST_F(GridOffice, SaveAndLoadKeepTheTexts) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, SampleRows());
    g.SaveToXLS(File("a.xls").c_str(), true);
    ZIzeDavudaVeda back(nullptr);
    back.LoadFromXLS(File("a.xls").c_str());
    Rows expected = SampleRows();
    expected[1][3] = AnsiString("첫 줄\n둘째 줄");  // a cell keeps its line feeds only
    expected[2][2] = "True";                      // typed in, the text became a truth value
    EXPECT_EQ(Texts(back), expected);
}

TEST_F(GridOffice, UsedRangeLandsAtTheGridsFirstCell) {
    // The used cells run from B2 to D4, so the range is 3 by 3 with B2, C3 and D4 on its diagonal.
    // The blank row and column before B2 are not loaded.
    WriteWorkbook(File("b.xls"), {{u"Sheet1", {{2, 2, WideString(u"B2")}, {4, 4, 4.5}, {3, 3, Int64(7)}}}});
    struct Case {
        bool saveFixed;
        int fixedCols, fixedRows;
        int colCount, rowCount, firstCol, firstRow;
    };
    // With SaveFixedCells on, the range starts at cell 0,0 and the fixed column and row are filled
    // too. Off, it starts behind them: with 1 fixed column and 2 fixed rows B2 lands at 1,2 and
    // the grid becomes 1 + 3 = 4 columns by 2 + 3 = 5 rows. Without fixed cells the start is 0,0
    // again.
    const Case cases[] = {{true, 1, 1, 3, 3, 0, 0}, {false, 1, 2, 4, 5, 1, 2}, {false, 0, 0, 3, 3, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.saveFixed << k.fixedCols << k.fixedRows);
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(10);
        g.SetRowCount(10);
        g.SetFixedCols(k.fixedCols);
        g.SetFixedRows(k.fixedRows);
        g.SaveFixedCells = k.saveFixed;
        // This place receives C2, which the workbook leaves empty. The grid also starts at 10 by
        // 10, so the load has to shrink it.
        g.SetCellEx(k.firstCol + 1, k.firstRow, "stale");
        g.LoadXLS(File("b.xls").c_str(), "");
        EXPECT_EQ(g.ColCount(), k.colCount);
        EXPECT_EQ(g.RowCount(), k.rowCount);
        EXPECT_EQ(g.FixedCols(), k.fixedCols);
        EXPECT_EQ(g.FixedRows(), k.fixedRows);
        EXPECT_EQ(g.GetCellEx(k.firstCol, k.firstRow), "B2");
        EXPECT_EQ(g.GetCellEx(k.firstCol + 1, k.firstRow + 1), "7");
        EXPECT_EQ(g.GetCellEx(k.firstCol + 2, k.firstRow + 2), "4.5");
        EXPECT_EQ(g.GetCellEx(k.firstCol + 1, k.firstRow), "") << "a cell the sheet leaves empty is emptied";
    }
}

TEST_F(GridOffice, SheetsByNameAndTheMissingOne) {
    WriteWorkbook(File("c.xls"), {{WideString(u"성적"), {{1, 1, WideString(u"one")}}},
                                  {u"Two", {{1, 1, WideString(u"two")}, {1, 2, WideString(u"#N/A")}}}});
    ZIzeDavudaVeda g(nullptr);
    std::unique_ptr<TStringList> names(g.GetXLSSheets(File("c.xls").c_str()));
    ASSERT_EQ(names->Count(), 2);
    EXPECT_EQ(names->Get(0), AnsiString("성적"));
    EXPECT_EQ(names->Get(1), "Two");

    g.LoadFromXLSSheet(File("c.xls").c_str(), "Two");
    EXPECT_EQ(g.GetCellEx(0, 0), "two");
    EXPECT_EQ(g.GetCellEx(1, 0), "") << "the text of an error value is taken as the error";
    g.LoadFromXLSSheet(File("c.xls").c_str(), AnsiString("성적"));
    EXPECT_EQ(g.GetCellEx(0, 0), "one");

    EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { g.LoadFromXLSSheet(File("c.xls").c_str(), "three"); }),
              "Excel worksheet three not found");
    EXPECT_EQ(g.GetCellEx(0, 0), "one") << "the grid is left as it was";

    // A sheet name is one name whatever its letter case, as in the programs that write them.
    g.LoadFromXLSSheet(File("c.xls").c_str(), "TWO");
    EXPECT_EQ(g.GetCellEx(0, 0), "two");
}

TEST_F(GridOffice, SaveIntoASheetOfAnExistingWorkbook) {
    // Mine holds a single cell, E5. Saving a grid of one row writes A1 and B1 and leaves E5, so
    // the sheet's used range grows to A1:E5 and loads as 5 columns. A name the workbook lacks adds
    // a sheet after the others, which makes 3.
    WriteWorkbook(File("d.xls"), {{u"Keep", {{1, 1, WideString(u"kept")}}}, {u"Mine", {{5, 5, WideString(u"old")}}}});
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"a", "b"}});
    g.SaveToXLSSheet(File("d.xls").c_str(), "Mine");
    g.SaveToXLSSheet(File("d.xls").c_str(), AnsiString("새 시트"));
    std::unique_ptr<TStringList> names(g.GetXLSSheets(File("d.xls").c_str()));
    ASSERT_EQ(names->Count(), 3);
    EXPECT_EQ(names->Get(2), AnsiString("새 시트"));
    ZIzeDavudaVeda back(nullptr);
    back.LoadFromXLSSheet(File("d.xls").c_str(), "Keep");
    EXPECT_EQ(back.GetCellEx(0, 0), "kept");
    back.LoadFromXLSSheet(File("d.xls").c_str(), "Mine");
    EXPECT_EQ(back.ColCount(), 5) << "the sheet keeps what the grid did not cover";
    EXPECT_EQ(back.GetCellEx(0, 0), "a");
    EXPECT_EQ(back.GetCellEx(4, 4), "old");
    back.LoadFromXLSSheet(File("d.xls").c_str(), AnsiString("새 시트"));
    EXPECT_EQ(Texts(back), (Rows{{"a", "b"}}));
}

TEST_F(GridOffice, SaveRangeFollowsSaveFixedCells) {
    ZIzeDavudaVeda g(nullptr);
    // 28 columns carry the range past column Z with or without the fixed one: 28 ends at AB, 27 at
    // AA. The number in each filled cell is its own column, so the first cell of that row tells
    // where the range began.
    g.SetColCount(28);
    g.SetRowCount(3);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    for (int c = 0; c < 28; ++c) g.SetCellEx(c, 2, IntToStr(c));
    for (bool fixedToo : {true, false}) {
        g.SaveFixedCells = fixedToo;
        g.SaveToXLS(File("e.xls").c_str(), true);
        TBiffFile wb;
        wb.Connect();
        wb.OpenFile(File("e.xls").c_str());
        EXPECT_EQ(wb.MaxCol(), fixedToo ? 28 : 27);  // AB, or AA without the fixed column
        EXPECT_EQ(wb.MaxRow(), fixedToo ? 3 : 2);
        // Grid row 2 is sheet row 3, or row 2 when the fixed row is left out. The first column
        // then holds "0", or "1" when column 0 is left out.
        EXPECT_EQ(VarToWideStr(wb.GetCellValue(fixedToo ? 3 : 2, 1)), fixedToo ? u"0" : u"1");
    }
}

TEST_F(GridOffice, SaveRefusesWhatAWorksheetCannotHoldBeforeTouchingTheFile) {
    const std::string f = File("f.xls");
    ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("old bytes")));
    struct Case {
        int cols, rows;
    };
    // Each case is one past a limit of the xls format, 256 columns by 65536 rows, while the other
    // side stays small.
    for (const Case& k : {Case{257, 2}, Case{2, 65537}}) {
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(k.cols);
        g.SetRowCount(k.rows);
        const std::string msg = RaisedMessage<EDarAvodError>([&] { g.SaveToXLS(f.c_str(), true); });
        EXPECT_NE(msg.find("does not fit a worksheet"), std::string::npos) << msg;
        // The old bytes would be gone had the file been opened for writing before the size was
        // checked.
        EXPECT_EQ(zvtest::ReadFileBytes(f), "old bytes");
    }
    // The largest grid that fits is written whole.
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(256);
    g.SetRowCount(2);
    g.SetCellEx(255, 1, "last");
    g.SaveToXLS(f.c_str(), true);
    ZIzeDavudaVeda back(nullptr);
    back.LoadFromXLS(f.c_str());
    EXPECT_EQ(back.GetCellEx(back.ColCount() - 1, back.RowCount() - 1), "last");
}

// A save that cannot reach its file says the system's reason after the file's name, as the
// other writers do (before: the name alone, and nobody could tell a missing folder from a
// read-only one).
TEST_F(GridOffice, SaveErrorsSayTheSystemsReason) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"a", "b"}});
    ASSERT_EQ(::mkdir(File("ro").c_str(), 0555), 0);
    const struct {
        const char* Name;
        std::function<void(const char*)> Save;
    } savers[] = {
        {"xls", [&](const char* f) { g.SaveToXLS(f, true); }},
        {"xls sheet", [&](const char* f) { g.SaveToXLSSheet(f, "S"); }},
        {"csv", [&](const char* f) { g.SaveToCSV(f); }},
        {"csv append", [&](const char* f) { g.AppendToCSV(f); }},
    };
    const struct {
        const char* File;
        int Error;
    } targets[] = {{"none/g.x", ENOENT}, {"ro/g.x", EACCES}};
    zvtest::TModeBitsObeyed modes;  // so that root too is refused by the read-only folder
    ASSERT_TRUE(modes.Held());
    for (const auto& s : savers)
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(s.Name) + " " + t.File);
            const std::string f = File(t.File);
            EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { s.Save(f.c_str()); }),
                      "Cannot Create file " + f + ". " + SysErrorMessage(t.Error));
            EXPECT_NE(::access(f.c_str(), F_OK), 0);
        }
}

TEST_F(GridOffice, SaveFailuresAreReported) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{"a"}});
    const std::string missingFolder = File("no/such/g.xls");
    EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { g.SaveToXLS(missingFolder.c_str(), true); }),
              "Cannot Create file " + missingFolder + ". " + SysErrorMessage(ENOENT));
    // A file that is no workbook is not replaced by a new one holding only the grid.
    const std::string notXls = File("g.xls");
    ASSERT_TRUE(zvtest::WriteFileBytes(notXls, std::string("not a workbook")));
    // Saving into a sheet has to read the existing workbook to keep its other sheets, so content
    // it cannot read raises instead of being overwritten.
    EXPECT_THROW(g.SaveToXLSSheet(notXls.c_str(), "S"), Exception);
    EXPECT_EQ(zvtest::ReadFileBytes(notXls), "not a workbook");
}

// ---- Documents --------------------------------------------------------------------------------

TEST_F(GridOffice, DocumentHoldsTheTextThenTheTable) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{AnsiString("과목"), "B"}, {"1", AnsiString("둘\r\n셋")}});
    g.SetText(AnsiString("성적표"));
    g.SaveToDOC(File("a.doc").c_str(), true);
    const std::string doc = zvtest::ReadFileBytes(File("a.doc"));
    AnsiString text;
    // The file is RTF in spite of its .doc name, so ReadPlainText can give its text back: a cell's
    // end reads as a tab and a line break inside a cell as CR LF.
    ASSERT_TRUE(rtf::ReadPlainText(doc, text)) << doc;
    // The text is in code page 949, two bytes for a Hangul syllable: 3 * 2 plus the line end's 2
    // make 8.
    EXPECT_EQ(text.substr(0, 8), AnsiString("성적표\r\n"));
    EXPECT_NE(text.find(AnsiString("과목\tB\t")), AnsiString::npos) << text;
    EXPECT_NE(text.find(AnsiString("1\t둘\r\n셋\t")), AnsiString::npos) << text;
    // The number is right-aligned (the grid aligns numbers when AutoNumAlign is on).
    EXPECT_NE(doc.find("\\ql \\u"), std::string::npos);
    g.SetAutoNumAlign(true);
    g.SaveToDOC(File("a.doc").c_str(), true);
    EXPECT_NE(zvtest::ReadFileBytes(File("a.doc")).find("\\qr 1\\cell"), std::string::npos);
}

TEST_F(GridOffice, AppendGoesToTheBookmarkOrTheEnd) {
    // The bookmark is empty and sits between Head and Tail, so the place of the table against Tail
    // tells which way was taken. With "here" the order is Head, Cap, table, Tail; without a
    // matching bookmark it is Head, Tail, Cap, table.
    const std::string before = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Head\\par {\\*\\bkmkstart here}{\\*\\bkmkend here}Tail\\par}";
    struct Case {
        const char* bookmark;
        const char* firstAfterTable;
    };
    for (const Case& k : {Case{"here", "Tail"}, Case{"absent", ""}, Case{"", ""}}) {
        SCOPED_TRACE(k.bookmark);
        ASSERT_TRUE(zvtest::WriteFileBytes(File("b.rtf"), before));
        ZIzeDavudaVeda g(nullptr);
        Fill(g, {{"x", "y"}});
        g.SetText("Cap");
        g.AppendToDoc(File("b.rtf").c_str(), k.bookmark);
        AnsiString text;
        ASSERT_TRUE(rtf::ReadPlainText(zvtest::ReadFileBytes(File("b.rtf")), text));
        const std::size_t head = text.find("Head"), cap = text.find("Cap"), row = text.find("x\ty\t");
        ASSERT_NE(row, AnsiString::npos) << text;
        EXPECT_LT(head, cap);
        EXPECT_LT(cap, row);
        const std::size_t tail = text.find("Tail");
        if (*k.firstAfterTable) EXPECT_GT(tail, row) << text;
        else EXPECT_LT(tail, cap) << text;
    }
}

TEST_F(GridOffice, AppendToAnythingButRtfFindsNoWordProcessor) {
    ASSERT_TRUE(zvtest::WriteFileBytes(File("c.doc"), std::string("\xD0\xCF\x11\xE0 binary")));
    ZIzeDavudaVeda g(nullptr);
    EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { g.AppendToDoc(File("c.doc").c_str(), ""); }),
              "Word OLE server not found");
    EXPECT_EQ(zvtest::ReadFileBytes(File("c.doc")), std::string("\xD0\xCF\x11\xE0 binary"));
    EXPECT_EQ(RaisedMessage<EDarAvodError>([&] { g.AppendToDoc(File("none.rtf").c_str(), ""); }),
              "Cannot open file " + File("none.rtf"));
}

// ---- Databases --------------------------------------------------------------------------------

class GridDatabase : public GridOffice {
protected:
    void SetUp() override {
        GridOffice::SetUp();
        // Three records, numbered by BAN so that a query can pick some of them. The second has an
        // empty MEMO, which must come out as an empty cell.
        TDbfFile::Create(File("student.dbf").c_str(),
                         {DbfField("BAN", 'N', 2), DbfField("NAME", 'C', 20), DbfField("MEMO", 'C', 10)},
                         {{"1", "가", "a"}, {"2", "나", ""}, {"3", "다", "c"}});
    }
};

TEST_F(GridDatabase, TableFillsTheGridBelowItsFieldNames) {
    // A database is named either by the folder that holds the tables or by the table's own file;
    // both give the same grid.
    for (const std::string& database : {dir.Path(), File("student.dbf")}) {
        SCOPED_TRACE(database);
        ZIzeDavudaVeda g(nullptr);
        g.SetFixedCols(1);
        g.SetFixedRows(1);
        // The grid starts too small and grows to the data: 1 fixed column + 3 fields and 1 fixed
        // row + 3 records make 4 by 4. The field names take the fixed row, beginning in the first
        // column that is not fixed.
        g.SetRowCount(2);
        g.LoadFromMDBTable(database.c_str(), "student");
        EXPECT_EQ(g.ColCount(), 4);
        EXPECT_EQ(g.RowCount(), 4);
        EXPECT_EQ(g.GetCellEx(1, 0), "BAN");
        EXPECT_EQ(g.GetCellEx(3, 0), "MEMO");
        EXPECT_EQ(g.GetCellEx(1, 1), "1");
        EXPECT_EQ(g.GetCellEx(2, 3), AnsiString("다"));
        EXPECT_EQ(g.GetCellEx(3, 2), "");
    }
    ZIzeDavudaVeda g(nullptr);
    // Without a fixed row there is no place for field names, so records start at row 0. BAN > 1
    // leaves the second and third record, and one selected field makes one column.
    g.SetFixedRows(0);
    g.SetFixedCols(0);
    g.LoadFromMDBSQL(dir.Path().c_str(), "SELECT NAME FROM student WHERE BAN > 1");
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.GetCellEx(0, 0), AnsiString("나"));
    EXPECT_EQ(g.GetCellEx(0, 1), AnsiString("다"));
}

TEST_F(GridDatabase, AnAccessFileIsRefusedByName) {
    for (const char* name : {"school.mdb", "school.bin"}) {
        const std::string f = File(name);
        std::string bytes(64, '\0');
        // The signature goes over 15 of the zero bytes from offset 4, so the length stays 64. The
        // second file has no .mdb ending: the content alone marks it as an Access file.
        bytes.replace(4, 15, "Standard Jet DB");
        ASSERT_TRUE(zvtest::WriteFileBytes(f, bytes));
        ZIzeDavudaVeda g(nullptr);
        const std::string msg = RaisedMessage<EDatabaseError>([&] { g.LoadFromMDBTable(f.c_str(), "student"); });
        EXPECT_NE(msg.find(f), std::string::npos) << msg;
        EXPECT_NE(msg.find("Access"), std::string::npos) << msg;
    }
}

// ---- The peers --------------------------------------------------------------------------------

AnsiString Unhex(const std::string& h) {
    AnsiString s;
    // Two digits make one byte, so "4142" gives "AB"; an odd last digit is ignored. Hex keeps cell
    // texts with spaces and line breaks in one piece, where plain text would split into several of
    // the words XlrdDump reads.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) s += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

struct TXlrdDump {
    std::vector<AnsiString> Sheets;
    std::map<std::tuple<int, int, int>, std::pair<std::string, AnsiString>> Cells;  // kind, value
};

bool HavePython(const char* module) {
    return zvtest::RunCommand(std::string("/usr/bin/python3 -c 'import ") + module + "' 2>/dev/null").Status == 0;
}

TXlrdDump XlrdDump(const std::string& xls, const std::string& out) {
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/office_interop.py dump '" +
                                                xls + "' '" + out + "' 2>&1");
    EXPECT_EQ(run.Status, 0) << run.Output;
    TXlrdDump d;
    std::ifstream in(out);
    std::string word;
    while (in >> word) {
        // A record is either "sheet" and a name in hex, or another word followed by sheet, row,
        // column, kind and value in hex. The first word of a cell record is dropped.
        if (word == "sheet") {
            std::string h;
            in >> h;
            d.Sheets.push_back(Unhex(h));
        } else {
            int s, r, c;
            std::string kind, h;
            in >> s >> r >> c >> kind >> h;
            d.Cells[{s, r, c}] = {kind, Unhex(h)};
        }
    }
    return d;
}

// Workbooks of the 1904 date system, written by LibreOffice and by gnumeric: their dates
// load on the days xlrd reads, and a date saved into one is read by xlrd on the day typed.
TEST_F(GridOffice, AWorkbookOfThe1904DateSystemKeepsItsDays) {
    if (!HavePython("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
    for (const char* fixture : {"lo_1904.xls", "gnm_1904.xls"}) {
        SCOPED_TRACE(fixture);
        const std::string file = File(fixture);
        // The test saves into the workbook, so it works on a copy and the fixture stays as it is.
        ASSERT_TRUE(zvtest::WriteFileBytes(
            file, zvtest::ReadFileBytes(std::string(ZV_SOURCE_DIR "/tests/spreadsheet/data/") + fixture)));
        const TXlrdDump before = XlrdDump(file, File("before.txt"));
        ZIzeDavudaVeda g(nullptr);
        g.LoadFromXLS(file.c_str());
        for (int row : {0, 1, 4, 5}) {
            const auto it = before.Cells.find({0, row, 0});
            ASSERT_NE(it, before.Cells.end()) << row;
            EXPECT_EQ(it->second.first, "date") << row;
            EXPECT_EQ(g.GetCellEx(0, row).substr(0, 10), it->second.second) << row;
        }
        EXPECT_EQ(g.GetCellEx(0, 0), "2017-10-13");

        ZIzeDavudaVeda typed(nullptr);
        Fill(typed, {{"2026-03-02", "18:30"}});
        // The 1904 system counts days from a start 1462 days later than the 1900 system, so a date
        // written without regard to the workbook's own system would be read about four years off.
        // The save covers A1 and B1, so the date in row 4 has to match the dump taken before.
        typed.SaveToXLSSheet(file.c_str(), "Dates");
        const TXlrdDump after = XlrdDump(file, File("after.txt"));
        const auto date = after.Cells.find({0, 0, 0});
        ASSERT_NE(date, after.Cells.end());
        EXPECT_EQ(date->second, (std::pair<std::string, AnsiString>{"date", "2026-03-02"}));
        EXPECT_EQ(after.Cells.at({0, 4, 0}), before.Cells.at({0, 4, 0})) << "the sheet's other dates stay";
        ZIzeDavudaVeda back(nullptr);
        back.LoadFromXLSSheet(file.c_str(), "Dates");
        EXPECT_EQ(back.GetCellEx(0, 0), "2026-03-02");
        // A time alone comes back as from a workbook of the 1900 system.
        typed.SaveToXLS(File("new.xls").c_str(), true);
        ZIzeDavudaVeda fresh(nullptr);
        fresh.LoadFromXLS(File("new.xls").c_str());
        EXPECT_EQ(back.GetCellEx(1, 0), fresh.GetCellEx(1, 0));
    }
}

TEST_F(GridOffice, XlrdReadsWhatTheGridSaves) {
    if (!HavePython("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
    ZIzeDavudaVeda g(nullptr);
    Fill(g, SampleRows());
    g.SaveToXLSSheet(File("x.xls").c_str(), AnsiString("학생 명단"));
    const TXlrdDump d = XlrdDump(File("x.xls"), File("x.txt"));
    // The file did not exist, so the new workbook comes with a first sheet of its own and the
    // named one is second, index 1.
    ASSERT_EQ(d.Sheets.size(), 2u);
    EXPECT_EQ(d.Sheets[1], AnsiString("학생 명단"));
    using Cell = std::pair<std::string, AnsiString>;
    const std::map<std::tuple<int, int, int>, Cell> expected = {
        {{1, 0, 0}, {"text", AnsiString("이름")}},      {{1, 0, 1}, {"text", AnsiString("국어")}},
        {{1, 0, 2}, {"text", "score"}},                 {{1, 1, 0}, {"text", AnsiString("김철수")}},
        {{1, 1, 1}, {"number", "90.0"}},                {{1, 1, 2}, {"number", "3.25"}},
        {{1, 1, 3}, {"text", AnsiString("첫 줄\n둘째 줄")}}, {{1, 2, 0}, {"text", AnsiString("이영희")}},
        {{1, 2, 1}, {"date", "2024-03-15"}},            {{1, 2, 2}, {"bool", "True"}},
        {{1, 2, 3}, {"number", "-7.0"}},
    };
    // Picking the whole second sheet lets the comparison find surplus cells too: the empty text at
    // row 0, column 3 is not in expected, so it must not appear as a cell. xlrd gives numbers as
    // floats, hence 90.0 for 90.
    std::map<std::tuple<int, int, int>, Cell> second;
    for (const auto& [at, cell] : d.Cells)
        if (std::get<0>(at) == 1) second[at] = cell;
    EXPECT_EQ(second, expected);
}

TEST_F(GridOffice, XlwtWorkbooksLoadAsXlrdReadsThem) {
    if (!HavePython("xlwt") || !HavePython("xlrd")) GTEST_SKIP() << "python3-xlwt or python3-xlrd is not installed";
    const std::string xls = File("w.xls");
    const zvtest::TRun run =
        zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/office_interop.py write '" + xls + "' 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    const TXlrdDump d = XlrdDump(xls, File("w.txt"));
    ZIzeDavudaVeda g(nullptr);
    std::unique_ptr<TStringList> names(g.GetXLSSheets(xls.c_str()));
    ASSERT_EQ(names->Count(), int(d.Sheets.size()));
    for (int i = 0; i < names->Count(); ++i) EXPECT_EQ(names->Get(i), d.Sheets[std::size_t(i)]);

    g.LoadFromXLSSheet(xls.c_str(), d.Sheets[0]);
    // xlrd's used cells run from B2 to D4: the grid holds exactly them.
    ASSERT_EQ(g.ColCount(), 3);
    ASSERT_EQ(g.RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            // Grid cell 0,0 came from B2, which is row 1, column 1 for xlrd, hence the + 1 on
            // both. A cell missing from the dump and an error value both load as an empty text.
            auto it = d.Cells.find({0, r + 1, c + 1});
            if (it == d.Cells.end() || it->second.first == "error") {
                EXPECT_EQ(g.GetCellEx(c, r), "");
                continue;
            }
            const auto& [kind, value] = it->second;
            AnsiString expected = value;
            // A value such as 7.0 becomes 7, as the grid shows it, while 4.5 keeps its fraction.
            if (kind == "number" && expected.size() > 2 && expected.substr(expected.size() - 2) == ".0")
                expected.resize(expected.size() - 2);  // whole numbers in their shortest form
            EXPECT_EQ(g.GetCellEx(c, r), expected) << kind;
        }
}

TEST_F(GridOffice, DbfTablesLoadAsDbfreadReadsThem) {
    if (!HavePython("dbf") || !HavePython("dbfread")) GTEST_SKIP() << "python3-dbf or python3-dbfread is not installed";
    const zvtest::TRun run = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/grid/office_interop.py dbf '" +
                                                File("peer.dbf") + "' '" + File("peer.txt") + "' 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    std::ifstream in(File("peer.txt"));
    std::vector<std::string> names(3);
    in >> names[0] >> names[1] >> names[2];
    ZIzeDavudaVeda g(nullptr);
    g.SetFixedCols(0);
    g.SetFixedRows(1);
    g.LoadFromMDBTable(File("peer.dbf").c_str(), "peer");
    ASSERT_EQ(g.ColCount(), 3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g.GetCellEx(c, 0), names[std::size_t(c)]);
    std::string line;
    int fields = 0;
    // The names were read by >>, which stops before the line end; this takes the rest of that line
    // so the loop begins at the first field.
    std::getline(in, line);
    while (std::getline(in, line)) {
        int r = 0, c = 0;
        char hex[256] = "";
        // A line is record, column and value in hex. An empty value leaves 2 items read and hex as
        // "", so an empty cell is expected; fewer than 2 is no field line. Record r lies at row r
        // + 1, below the field names.
        if (std::sscanf(line.c_str(), "%d %d %255s", &r, &c, hex) < 2) continue;
        EXPECT_EQ(g.GetCellEx(c, r + 1), Unhex(hex)) << r << "," << c;
        ++fields;
    }
    // 4 records of 3 fields are 12. Without the count a peer file with no field lines would pass
    // the loop unchecked; the 5 rows are the 4 records and the names.
    EXPECT_EQ(fields, 12);
    EXPECT_EQ(g.RowCount(), 5);
}

// LibreOffice headless in a profile of its own; skips when it is not installed.
class GridOfficeLibre : public GridOffice {
protected:
    void SetUp() override {
        if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
        GridOffice::SetUp();
    }
    // Converts the file into the folder out/ and returns the converted file's bytes.
    std::string Convert(const std::string& file, const std::string& to, const std::string& ext,
                        const std::string& infilter = std::string()) {
        // The result goes into out/ because LibreOffice names it after the source with the new
        // ending: g.csv converted to csv would otherwise overwrite its own source.
        const std::string cmd = std::string(soffice) + " " + gridtest::OfficeProfileOption(dir.Path()) +
                                " --headless" + (infilter.empty() ? "" : " --infilter='" + infilter + "'") +
                                " --convert-to '" + to + "' --outdir '" + dir.Path() + "/out' '" + file + "' 2>&1";
        const zvtest::TRun r = zvtest::RunCommand(cmd);
        EXPECT_EQ(r.Status, 0) << r.Output;
        std::string stem = file.substr(file.rfind('/') + 1);
        stem = stem.substr(0, stem.rfind('.'));
        return zvtest::ReadFileBytes(dir.Path() + "/out/" + stem + "." + ext);
    }
    static constexpr const char* soffice = "/usr/bin/soffice";
};

TEST_F(GridOfficeLibre, ReadsTheSavedWorkbookAndTheDocument) {
    ZIzeDavudaVeda g(nullptr);
    Fill(g, SampleRows());
    g.SetText(AnsiString("성적표"));
    g.SaveToXLS(File("l.xls").c_str(), true);
    g.SaveToDOC(File("l.rtf").c_str(), true);
    // CSV in UTF-8: the cells as LibreOffice shows them. It shows a truth value under the
    // General format as 1, as it does for python3-xlwt's.
    const std::string csv = Convert(File("l.xls"), "csv:Text - txt - csv (StarCalc):44,34,76", "csv");
    // The cell with a line feed is quoted, and the empty cell at the end of the first row shows as
    // a trailing comma.
    EXPECT_EQ(csv, cp949::ToUtf8(AnsiString("이름,국어,score,\n"
                                            "김철수,90,3.25,\"첫 줄\n둘째 줄\"\n"
                                            "이영희,2024-03-15,1,-7\n")))
        << csv;
    const std::string text = Convert(File("l.rtf"), "txt:Text (encoded):UTF8", "txt");
    for (const char* part : {"성적표", "김철수", "3.25", "첫 줄", "둘째 줄"})
        EXPECT_NE(text.find(cp949::ToUtf8(part)), std::string::npos) << part << "\n" << text;
}

TEST_F(GridOfficeLibre, LoadsWhatLibreOfficeSaves) {
    const std::string csv = File("src.csv");
    // The text goes to LibreOffice as UTF-8 while the grid holds code page 949, so equal texts at
    // the end show that the workbook carried the characters through.
    ASSERT_TRUE(zvtest::WriteFileBytes(csv, cp949::ToUtf8("과목,점수\n국어,97.5\n수학,88\n")));
    Convert(csv, "xls:MS Excel 97", "xls", "CSV:44,34,76");
    ZIzeDavudaVeda g(nullptr);
    g.LoadFromXLS((dir.Path() + "/out/src.xls").c_str());
    EXPECT_EQ(Texts(g), (Rows{{AnsiString("과목"), AnsiString("점수")},
                              {AnsiString("국어"), "97.5"},
                              {AnsiString("수학"), "88"}}));
}

// LibreOffice reads the grid's CSV in code page 949 and its HTML with merged cells as the
// same cells (shown again as UTF-8 CSV).
TEST_F(GridOfficeLibre, ReadsTheGridsCsvAndHtml) {
    static constexpr const char* toCsv = "csv:Text - txt - csv (StarCalc):44,34,76";
    ZIzeDavudaVeda g(nullptr);
    Fill(g, {{AnsiString("이름"), AnsiString("비고"), "score"},
             {AnsiString("김철수"), "say \"good\"", "90"},
             {AnsiString("이영희"), "a,b;c", "88.5"}});
    g.SaveToCSV(File("g.csv").c_str());
    // The cell with quotes comes back quoted as a whole with its own quotes doubled, and a,b;c is
    // quoted for its comma; read wrongly, either would change the number or the text of the
    // columns.
    EXPECT_EQ(Convert(File("g.csv"), toCsv, "csv", "CSV:44,34,62"),
              cp949::ToUtf8(AnsiString("이름,비고,score\n"
                                       "김철수,\"say \"\"good\"\"\",90\n"
                                       "이영희,\"a,b;c\",88.5\n")));

    ZIzeDavudaVeda h(nullptr);
    Fill(h, {{AnsiString("합계"), "", "x"}, {"", "", "y"}, {"1", "2", "3"}});
    // The merge spans 2 columns and 2 rows from cell 0,0. The covered cells come out empty and x
    // and y both stay in the third column; if the HTML lost the spans, they would slip to the
    // left.
    h.MergeCells(0, 0, 2, 2);
    h.SaveToHTML(File("h.html").c_str());
    EXPECT_EQ(Convert(File("h.html"), toCsv, "csv", "HTML (StarCalc)"),
              cp949::ToUtf8(AnsiString("합계,,x\n,,y\n1,2,3\n")));
}

}  // namespace
