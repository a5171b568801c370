// The grid export: grids written into new and existing workbooks, read back by python3-xlrd
// and LibreOffice and by the import; an existing file survives a failed export; the picture
// anchor geometry; the workbook control's sheets both ways.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "BiffTestUtil.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"

using namespace bifftest;
using namespace std::string_literals;

namespace {

// What xlrd reads of the file, as the lines of xlrd_export.py.
std::set<std::string> Xlrd(const std::string& file) {
    const zvtest::TRun r =
        zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_export.py '" + file + "' 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    std::set<std::string> lines;
    for (const std::string& l : Lines(r.Output)) lines.insert(l);
    return lines;
}

std::string Facts(const std::set<std::string>& facts) {
    std::string s;
    for (const std::string& f : facts) s += f + "\n";
    return s;
}

// A component bound to a grid, starting at grid cell (0, 0) as the program's forms do.
struct TExport {
    ZIzeDavudaVeda Grid{nullptr};
    TDarAvodExcelIO IO{nullptr};
    TExport() {
        IO.SezIzeDavudaVeda(&Grid);
        IO.SetGridStartRow(0);
        IO.SetGridStartCol(0);
    }
    // A grid of that size without fixed rows or columns.
    ZIzeDavudaVeda& Plain(int cols, int rows) {
        Grid.SetColCountEx(cols);
        Grid.SetRowCountEx(rows);
        Grid.SetFixedRowsEx(0);
        Grid.SetFixedColsEx(0);
        return Grid;
    }
};

// A small grid of Korean text, numbers, a merged header and a formula.
void FillScores(ZIzeDavudaVeda& g) {
    g.SetColCountEx(4);
    g.SetRowCountEx(4);
    g.SetCellEx(0, 0, "성적표");
    g.MergeCells(0, 0, 3, 1);
    g.SetCellEx(0, 1, "이름");
    g.SetCellEx(1, 1, "국어");
    g.SetCellEx(2, 1, "수학");
    g.SetCellEx(0, 2, "김하나");
    g.SetCellEx(1, 2, "90");
    g.SetCellEx(2, 2, "85.5");
    g.SetCellEx(3, 2, "=SUM(B3:C3)");
    g.SetCellEx(0, 3, "이둘");
    g.SetCellEx(1, 3, "TRUE");
}

std::string WrittenBytes(const std::string& file) { return zvtest::ReadFileBytes(file); }

}  // namespace

TEST(XlsExport, ANewFileReadByXlrd) {
    zvtest::TTempDir dir;
    TExport ex;
    FillScores(ex.Grid);
    ex.IO.XLSExport(dir.File("out.xls"), u"점수");
    const std::set<std::string> f = Xlrd(dir.File("out.xls"));
    for (const std::string& want :
         {"S\t0\t" + Utf8(u"점수"), "C\t0\t0\t0\t1\t" + Utf8(u"성적표"), "M\t0\t0\t0\t0\t2"s,
          "C\t0\t1\t2\t1\t" + Utf8(u"수학"), "C\t0\t2\t0\t1\t" + Utf8(u"김하나"), "C\t0\t2\t1\t2\t90"s,
          "C\t0\t2\t2\t2\t85.5"s, "C\t0\t3\t1\t4\t1"s})
        EXPECT_TRUE(f.count(want)) << want << "\n" << Facts(f);
}

namespace {

// The lines of one sheet of what xlrd reads, without the sheet's number.
std::set<std::string> SheetFacts(const std::set<std::string>& facts, int sheet) {
    std::set<std::string> s;
    const std::string tag = "\t" + std::to_string(sheet) + "\t";
    for (const std::string& f : facts)
        if (f.size() > 2 && f[0] != 'S' && f.compare(1, tag.size(), tag) == 0) s.insert(f.substr(0, 2) + f.substr(1 + tag.size()));
    return s;
}

std::string Copied(const zvtest::TTempDir& dir, const std::string& fixture) {
    const std::string to = dir.File(fixture);
    EXPECT_TRUE(zvtest::WriteFileBytes(to, zvtest::ReadFileBytes(Fixture(fixture))));
    return to;
}

// The cells of the file that hold formulas, "sheet\trow\tcolumn" from 0, as CheckResults
// takes them; sheets, when given, tells the file's sheet count.
std::vector<std::string> FormulaCellsOf(const std::string& file, int* sheets = nullptr) {
    TBiffFile back;
    back.Connect();
    back.OpenFile(file);
    if (sheets) *sheets = back.SheetCount();
    std::vector<std::string> formulas;
    for (int s = 1; s <= back.SheetCount(); ++s) {
        back.SetActiveSheet(s);
        for (int r = 1; r <= back.MaxRow(); ++r)
            for (int c = 1; c <= back.MaxCol(); ++c)
                if (!back.GetCellFormula(r, c).empty())
                    formulas.push_back(std::to_string(s - 1) + "\t" + std::to_string(r - 1) + "\t" + std::to_string(c - 1));
    }
    return formulas;
}

}  // namespace

// Another program's workbook keeps every sheet but the one written; that sheet is found by
// its exact name, or a new one is put where asked (after the last sheet when outside).
TEST(XlsExport, IntoAnExistingWorkbookReplacesOneSheetAndKeepsTheOthers) {
    struct TCase {
        const char16_t* Sheet;
        int Position;
        std::vector<std::string> Order;  // the sheet names afterwards, UTF-8
        int Written;                     // the sheet that holds the grid
        int KeptFrom, KeptTo;            // a sheet of the original, and where it is now
    };
    const std::string seongjeok = Utf8(u"성적");
    const TCase cases[] = {
        {u"Sheet2", -1, {seongjeok, "Sheet2"}, 1, 0, 0},
        {u"성적", 5, {seongjeok, "Sheet2"}, 0, 1, 1},
        {u"sheet2", 1, {seongjeok, "sheet2"}, 1, 0, 0},  // one name whatever its letter case
        {u"new", 9, {seongjeok, "Sheet2", "new"}, 2, 1, 1},
    };
    const std::set<std::string> before = Xlrd(Fixture("import_lo.xls"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(Utf8(c.Sheet));
        zvtest::TTempDir dir;
        const std::string file = Copied(dir, "import_lo.xls");
        TExport ex;
        FillScores(ex.Grid);
        ex.IO.XLSExport(file, c.Sheet, c.Position, 1);
        const std::set<std::string> after = Xlrd(file);
        for (std::size_t i = 0; i < c.Order.size(); ++i)
            EXPECT_TRUE(after.count("S\t" + std::to_string(i) + "\t" + c.Order[i])) << Facts(after);
        EXPECT_FALSE(after.count("S\t" + std::to_string(c.Order.size()) + "\t")) << Facts(after);
        EXPECT_EQ(SheetFacts(after, c.KeptTo), SheetFacts(before, c.KeptFrom));
        const std::set<std::string> written = SheetFacts(after, c.Written);
        EXPECT_TRUE(written.count("C\t0\t0\t1\t" + Utf8(u"성적표"))) << Facts(written);
        EXPECT_TRUE(written.count("C\t2\t2\t2\t85.5")) << Facts(written);
        EXPECT_TRUE(written.count("M\t0\t0\t0\t2")) << Facts(written);
    }
}

// A grid written over a sheet of an existing workbook changes the cells that the other
// sheets' formulas reach: their results read back are LibreOffice's after the same change
// (기타!A1 set to 100), or left to be calculated, never the totals of the old data.
TEST(XlsExport, FormulasOverAReplacedSheetKeepNoOldResult) {
    zvtest::TTempDir dir;
    const std::string file = Copied(dir, "stale_results.xls");
    TExport ex;
    ZIzeDavudaVeda& g = ex.Plain(1, 3);
    g.SetCellEx(0, 0, "100");
    g.SetCellEx(0, 1, "8");
    g.SetCellEx(0, 2, "9");
    ex.IO.XLSExport(file, u"기타", -1, 1);

    int sheets = 0;
    const std::vector<std::string> formulas = FormulaCellsOf(file, &sheets);
    ASSERT_EQ(sheets, 3);
    std::string errors;
    const TResultCheck check = CheckResults("set-other", formulas, XlrdDump(file, errors));
    EXPECT_EQ(errors, "");
    EXPECT_EQ(check.Checked, 24);
    for (const std::string& w : check.Wrong) ADD_FAILURE() << w;
    EXPECT_GE(check.Reset, 2) << "the totals over the sheet written";
}

// Summary sheets before (요약) and after (뒤) their data (자료): each totals 자료's rows, their
// totals in a cell before them, and 자료's own totals. A grid written over 자료 changes its
// scores and takes its totals away: no summary keeps a total of the old data, read back by
// xlrd against LibreOffice's own replacement of the sheet, and by the grid import.
TEST(XlsExport, SummariesBeforeAndAfterAReplacedSheetKeepNoOldTotal) {
    zvtest::TTempDir dir;
    const std::string file = Copied(dir, "summary_sheets.xls");
    TExport ex;
    ZIzeDavudaVeda& g = ex.Plain(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.SetCellEx(c, r, std::to_string(5 + r * 3 + c));
    ex.IO.XLSExport(file, u"자료", -1, 1);

    std::string errors;
    const TResultCheck check =
        CheckResults("replaced", FormulaCellsOf(file), XlrdDump(file, errors), "summary_sheets.expected");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(check.Checked, 12) << "the summaries' formulas; 자료's went with the sheet";
    for (const std::string& w : check.Wrong) ADD_FAILURE() << w;

    // The import of the values shows LibreOffice's total or nothing.
    std::map<std::string, std::string> theirs;  // "sheet\trow\tcol" -> value
    for (const std::string& l : Lines(zvtest::ReadFileBytes(Fixture("summary_sheets.expected"))))
        if (l.rfind("replaced\tC\t", 0) == 0) {
            const std::size_t value = l.rfind('\t');
            theirs[l.substr(11, l.rfind('\t', value - 1) - 11)] = l.substr(value + 1);
        }
    const struct {
        const char16_t* Name;
        int Index;
    } sheets[] = {{u"요약", 0}, {u"뒤", 2}};
    for (const auto& sheet : sheets) {
        TExport im;
        im.IO.Options()->ImportFormulas = false;
        im.IO.XLSImport(file, sheet.Name);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                const std::string key = std::to_string(sheet.Index) + "\t" + std::to_string(r) + "\t" + std::to_string(c);
                if (!theirs.count(key)) continue;
                const std::string shown = im.Grid.GetCellEx(c, r);
                EXPECT_TRUE(shown.empty() || shown == theirs[key])
                    << Utf8(sheet.Name) << " " << r << "," << c << ": " << shown << ", LibreOffice " << theirs[key];
            }
    }
}

// LibreOffice opens the export, the other sheets of an existing workbook included.
TEST(XlsExport, LibreOfficeReadsTheExport) {
    const char* const soffice = "/usr/bin/soffice";
    if (::access(soffice, X_OK) != 0) GTEST_SKIP() << soffice << " is not installed";
    zvtest::TTempDir dir;
    const std::string file = Copied(dir, "import_lo.xls");
    TExport ex;
    FillScores(ex.Grid);
    ex.IO.XLSExport(file, u"Sheet2", -1, 2);
    // Every sheet into a CSV file of its own (the sheet number -1 of the CSV filter), UTF-8.
    const zvtest::TRun r = zvtest::RunCommand(std::string(soffice) + " " + LibreOfficeProfile(dir.Path()) +
                                              " --headless --convert-to 'csv:Text - txt - csv "
                                              "(StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' --outdir " +
                                              ShellWord(dir.Path() + "/out") + " '" + file + "' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string kept = zvtest::ReadFileBytes(dir.Path() + "/out/import_lo-" + Utf8(u"성적") + ".csv");
    const std::string written = zvtest::ReadFileBytes(dir.Path() + "/out/import_lo-Sheet2.csv");
    ASSERT_FALSE(kept.empty()) << r.Output;
    EXPECT_EQ(Lines(written).at(0), Utf8(u"성적표") + ",,,");
    EXPECT_EQ(Lines(written).at(2), Utf8(u"김하나") + ",90,85.5,175.5");
    // A Boolean cell: LibreOffice shows it as a number unless its format says otherwise.
    EXPECT_TRUE(Lines(written).at(3) == Utf8(u"이둘") + ",TRUE,," || Lines(written).at(3) == Utf8(u"이둘") + ",1,,")
        << Lines(written).at(3);
}

// However the export fails, the file that was there is still there, byte for byte, and no
// temporary file is left beside it.
TEST(XlsExport, AFailedExportLeavesTheFileAsItWas) {
    struct TCase {
        TOverwriteMode Mode;
        const char16_t* Sheet;
    };
    for (const TCase& c : {TCase{omNever, u"Sheet2"}, TCase{omAlways, u"Sheet2"}, TCase{omNever, u"new"}}) {
        zvtest::TTempDir dir;
        const std::string file = Copied(dir, "import_lo.xls");
        TExport ex;
        FillScores(ex.Grid);
        ex.Grid.SetCellEx(3, 3, "=SUM(B3:");  // refused by the formula parser, half-way through
        ex.IO.Options()->ExportOverwrite = c.Mode;
        EXPECT_THROW(ex.IO.XLSExport(file, c.Sheet), Exception);
        EXPECT_EQ(zvtest::ReadFileBytes(file), zvtest::ReadFileBytes(Fixture("import_lo.xls")));
        const zvtest::TRun ls = zvtest::RunCommand("ls -A '" + dir.Path() + "'");
        EXPECT_EQ(ls.Output, "import_lo.xls\n");
    }
}

TEST(XlsExport, AskedBeforeOverwritingOnlyWhenToldTo) {
    zvtest::TTempDir dir;
    const std::string file = Copied(dir, "import_lo.xls");
    TExport ex;
    FillScores(ex.Grid);
    ex.IO.Options()->ExportOverwrite = omWarn;
    zvtest::TScriptedDialogs dialogs;
    dialogs.QueueAnswer(IDNO);
    ex.IO.XLSExport(file, u"Sheet2");
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "File " + file + " already exists\rOk to overwrite ?");
    EXPECT_EQ(zvtest::ReadFileBytes(file), zvtest::ReadFileBytes(Fixture("import_lo.xls")));

    dialogs.QueueAnswer(IDYES);
    ex.IO.XLSExport(file, u"Sheet2");
    const std::set<std::string> after = Xlrd(file);
    EXPECT_TRUE(after.count("S\t0\tSheet2")) << Facts(after);
    EXPECT_FALSE(after.count("S\t1\tSheet2")) << Facts(after);

    ex.IO.Options()->ExportOverwrite = omNever;
    ex.IO.XLSExport(file, u"two");
    EXPECT_EQ(dialogs.Calls.size(), 2u);
    EXPECT_TRUE(Xlrd(file).count("S\t1\ttwo"));
}

// How single cells are written: formulas, line-break tags, rotation, fonts, borders.
TEST(XlsExport, CellRules) {
    zvtest::TTempDir dir;
    TExport ex;
    ZIzeDavudaVeda& g = ex.Plain(3, 4);
    g.SetCellEx(0, 0, "1");
    g.SetCellEx(0, 1, "2");
    g.SetCellEx(0, 2, "=SUM(A1:A2)");
    g.SetCellEx(1, 0, "a<br>b");
    g.SetCellEx(1, 1, "<b>bold</b> text");
    g.AddRotated(2, 0, -90, "down");
    g.AddRotated(2, 1, 45, "up");
    g.SetFontStyles(2, 2, fsBold | fsItalic);
    g.SetCellEx(2, 2, "styled");
    g.SetColors(0, 3, clRed);
    g.SetCellEx(0, 3, "red");
    ex.IO.Options()->ExportHTMLTags = false;
    ex.IO.XLSExport(dir.File("cells.xls"));

    TBiffFile back;
    back.Connect();
    back.OpenFile(dir.File("cells.xls"));
    EXPECT_EQ(Utf8(back.GetCellFormula(3, 1)), "=SUM(A1:A2)");
    const std::set<std::string> f = SheetFacts(Xlrd(dir.File("cells.xls")), 0);
    for (const char* want : {"C\t0\t1\t1\ta\r\\nb", "C\t1\t1\t1\tbold text", "C\t0\t2\t1\tdown", "C\t3\t0\t1\tred"})
        EXPECT_TRUE(f.count(want)) << want << "\n" << Facts(f);
    // Row, column, then rotation, wrap, bold, italic and fill pattern.
    for (const char* want : {"X\t0\t1\t0\t1\t0\t0\t0", "X\t0\t2\t180\t0\t0\t0\t0", "X\t1\t2\t45\t0\t0\t0\t0",
                             "X\t2\t2\t0\t0\t1\t1\t0", "X\t3\t0\t0\t0\t0\t0\t1"}) {
        const auto hit = std::find_if(f.begin(), f.end(), [&](const std::string& l) { return l.rfind(std::string(want) + "\t", 0) == 0; });
        EXPECT_NE(hit, f.end()) << want << "\n" << Facts(f);
    }
}

// A cell picture goes out as a JPEG in its cell and a comment as a note beside it; the
// import brings both back to their cells. A node's rows get its outline level.
TEST(XlsExport, PicturesCommentsAndNodesComeBack) {
    EnsureGuiApplication();
    zvtest::TTempDir dir;
    TExport ex;
    ZIzeDavudaVeda& g = ex.Grid;
    g.SetColCountEx(4);
    g.SetRowCountEx(8);
    g.SetColWidths(1, 80);
    g.SetRowHeights(1, 40);
    TPicture* picture = g.CreatePicture(1, 1, false, noStretch, 0, haLeft, vaTop);
    TBitmap bitmap;
    bitmap.SetSize(40, 30);
    bitmap.Canvas()->Brush()->SetColor(clGreen);
    bitmap.Canvas()->FillRect(Rect(0, 0, 40, 30));
    picture->SetBitmap(&bitmap);
    g.SetCellEx(2, 2, "noted");
    g.AddComment(2, 2, "메모 내용");
    g.AddNode(3, 3);
    ex.IO.XLSExport(dir.File("objects.xls"));

    const std::set<std::string> f = SheetFacts(Xlrd(dir.File("objects.xls")), 0);
    EXPECT_TRUE(f.count("N\t2\t2\t" + Utf8(u"메모 내용"))) << Facts(f);
    // The node row's level counts the node itself: the two rows under it get level 1.
    ASSERT_EQ(g.GetNodeLevel(3), 1);
    EXPECT_TRUE(f.count("O\t4\t1")) << Facts(f);
    EXPECT_TRUE(f.count("O\t5\t1")) << Facts(f);
    EXPECT_FALSE(f.count("O\t3\t1")) << Facts(f);

    TBiffFile back;
    back.Connect();
    back.OpenFile(dir.File("objects.xls"));
    ASSERT_EQ(back.GetPicturesCount(-1), 1);
    TMemoryStream bytes;
    TBiffImgTypes type;
    TClientAnchor at;
    back.GetPicture(-1, 0, &bytes, type, at);
    EXPECT_EQ(type, xli_Jpeg);
    EXPECT_EQ(at.Col1, 2);
    EXPECT_EQ(at.Row1, 2);
    long double w = 0, h = 0;
    CalcImgDimentions(back, at, w, h);
    EXPECT_NEAR(double(w), 40, 1.5);
    EXPECT_NEAR(double(h), 30, 1.5);

    TExport im;
    im.IO.Options()->ImportCellProperties = true;
    im.IO.XLSImport(dir.File("objects.xls"));
    EXPECT_NE(im.Grid.GetPicture(1, 1), nullptr);
    AnsiString comment;
    ASSERT_TRUE(im.Grid.IsComment(2, 2, comment));
    EXPECT_EQ(comment, "메모 내용");
}

// The file object's save: each format the adapter names, in number order, into the file or
// stream the events give; a file the name event names must not exist yet.
TEST(XlsExport, SaveWritesEachFormatOnce) {
    zvtest::TTempDir dir;
    TBiffAdapter adapter(nullptr);
    adapter.SaveFormat = (1 << snCSVComma) | (1 << snTabDelimited);
    std::unique_ptr<TWorkbookFile> f(adapter.GetWorkbook());
    f->Connect();
    f->NewFile(1);
    f->SetCellValue(1, 1, WideString(u"a,b"));
    f->SetCellValue(1, 2, 2.5);
    std::vector<Integer> asked;
    const TOnGetFileNameEvent name = [&](TObject*, Integer format, AnsiString& file) {
        asked.push_back(format);
        file = dir.File(format == snCSVComma ? "book.csv" : "book.txt");
    };
    f->Save(false, "", name, {}, nullptr);
    EXPECT_EQ(asked, (std::vector<Integer>{snCSVComma, snTabDelimited}));
    EXPECT_EQ(zvtest::ReadFileBytes(dir.File("book.csv")), "\"a,b\",2.5\r\n");
    EXPECT_EQ(zvtest::ReadFileBytes(dir.File("book.txt")), "a,b\t2.5\r\n");
    EXPECT_THROW(f->Save(false, "", name, {}, nullptr), Exception);  // the files exist now
    try {
        f->Save(false, "", name, {}, nullptr);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Can't write to file \"" + dir.File("book.csv") + "\". Check it is not in use by another user");
    }
}

TEST(XlsExport, ShownWhenAsked) {
    zvtest::TTempDir dir;
    zvtest::TRecordingProcesses processes;
    TExport ex;
    FillScores(ex.Grid);
    ex.IO.XLSExport(dir.File("quiet.xls"));
    ex.IO.Options()->ExportShowInExcel = true;
    ex.IO.XLSExport(dir.File("shown.xls"));
    ASSERT_EQ(processes.ShellExecuteCalls.size(), 1u);
    EXPECT_EQ(processes.ShellExecuteCalls[0].Verb, "open");
    EXPECT_EQ(processes.ShellExecuteCalls[0].File, dir.File("shown.xls"));
    EXPECT_EQ(processes.ShellExecuteCalls[0].Show, SW_SHOWNORMAL);
}

// Without ExportCellFormats texts stay texts and "=" still starts a formula; with UseUnicode
// the cells' wide texts are written.
TEST(XlsExport, TextsAsTheyStandAndWideTexts) {
    zvtest::TTempDir dir;
    TExport ex;
    ZIzeDavudaVeda& g = ex.Plain(3, 1);
    g.SetCellEx(0, 0, "1.5");
    g.SetCellEx(1, 0, "TRUE");
    g.SetCellEx(2, 0, "=1+2");
    ex.IO.Options()->ExportCellFormats = false;
    ex.IO.Options()->ExportFormulas = false;
    ex.IO.XLSExport(dir.File("texts.xls"));
    std::set<std::string> f = SheetFacts(Xlrd(dir.File("texts.xls")), 0);
    EXPECT_TRUE(f.count("C\t0\t0\t1\t1.5")) << Facts(f);
    EXPECT_TRUE(f.count("C\t0\t1\t1\tTRUE")) << Facts(f);
    TBiffFile back;
    back.Connect();
    back.OpenFile(dir.File("texts.xls"));
    EXPECT_EQ(Utf8(back.GetCellFormula(1, 3)), "=1+2");

    g.SetWideCells(0, 0, u"\u00e9\u00e8 \uD55C\uAE00");
    ex.IO.UseUnicode = true;
    ex.IO.XLSExport(dir.File("wide.xls"));
    f = SheetFacts(Xlrd(dir.File("wide.xls")), 0);
    EXPECT_TRUE(f.count("C\t0\t0\t1\t" + Utf8(u"\u00e9\u00e8 \uD55C\uAE00"))) << Facts(f);
}

// Without UseUnicode (the import staging's setting) a cell the Unicode editors stored goes as
// the code page's text of it, with or without the cell formats; what the code page cannot
// hold becomes "?" as the platform's conversion makes it. Other cells are as they were.
TEST(XlsExport, WideTextsWithoutUnicodeAsCodePageText) {
    for (const bool formats : {true, false}) {
        zvtest::TTempDir dir;
        TExport ex;
        ZIzeDavudaVeda& g = ex.Plain(3, 1);
        g.SetWideCells(0, 0, u"wide \uAC00");
        g.SetWideCells(1, 0, u"\u00e9\u20AC\uD55C");
        g.SetCellEx(2, 0, "보통 글");
        ex.IO.UseUnicode = false;
        ex.IO.Options()->ExportCellFormats = formats;
        ex.IO.XLSExport(dir.File("plain.xls"));
        const std::set<std::string> f = SheetFacts(Xlrd(dir.File("plain.xls")), 0);
        for (const std::string& want : {"C\t0\t0\t1\t" + Utf8(u"wide \uAC00"), "C\t0\t1\t1\t" + Utf8(u"?\u20AC\uD55C"),
                                        "C\t0\t2\t1\t" + Utf8(u"보통 글")})
            EXPECT_TRUE(f.count(want)) << formats << ": " << want << "\n" << Facts(f);
        TBiffFile back;
        back.Connect();
        back.OpenFile(dir.File("plain.xls"));
        EXPECT_EQ(Utf8(VarToWideStr(back.GetCellValue(1, 1))), Utf8(u"wide \uAC00")) << formats;
    }
}

// A sheet name other programs would drop or take for another's is refused before anything
// is written.
TEST(XlsExport, SheetNamesWithAnApostropheAtAnEndAreRefused) {
    for (const char16_t* name : {u"'성적", u"성적'"}) {
        zvtest::TTempDir dir;
        TExport ex;
        FillScores(ex.Grid);
        try {
            ex.IO.XLSExport(dir.File("out.xls"), name);
            ADD_FAILURE() << Utf8(name) << " accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Sheet name cannot begin or end with an apostrophe: " + cp949::FromWide(name));
        }
        const zvtest::TRun ls = zvtest::RunCommand("ls -A '" + dir.Path() + "'");
        EXPECT_EQ(ls.Output, "");
    }
}

// Hard borders write the grid's own lines: its vertical lines become the cells' left and
// right borders, its horizontal lines their top and bottom, in the grid-line colour.
TEST(XlsExport, HardBordersFollowTheGridLines) {
    struct TCase {
        TGridOptions Lines;
        bool Hard;
        bool Sides, TopBottom;
    };
    const TCase cases[] = {
        {TGridOptions{goVertLine}, true, true, false},
        {TGridOptions{goHorzLine}, true, false, true},
        {TGridOptions{goVertLine, goHorzLine}, true, true, true},
        {TGridOptions{}, true, false, false},
        {TGridOptions{goVertLine, goHorzLine}, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Lines.Contains(goVertLine) << c.Lines.Contains(goHorzLine) << c.Hard);
        zvtest::TTempDir dir;
        TExport ex;
        ZIzeDavudaVeda& g = ex.Plain(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) g.SetCellEx(col, r, "x");
        g.SetOptions((g.Options() - TGridOptions{goVertLine, goHorzLine}) + c.Lines);
        g.SetGridLineWidth(1);
        g.SetGridLineColor(clRed);
        ex.IO.Options()->ExportHardBorders = c.Hard;
        ex.IO.XLSExport(dir.File("lines.xls"));

        TBiffFile back;
        back.Connect();
        back.OpenFile(dir.File("lines.xls"));
        const TDreFormat f = back.GetFormatList(back.GetCellFormat(2, 2));
        const auto has = [](const TDreOneBorder& b) { return b.Style == fbs_Thin; };
        EXPECT_EQ(has(f.Borders.Left), c.Sides);
        EXPECT_EQ(has(f.Borders.Right), c.Sides);
        EXPECT_EQ(has(f.Borders.Top), c.TopBottom);
        EXPECT_EQ(has(f.Borders.Bottom), c.TopBottom);
        if (c.Sides) EXPECT_EQ(back.GetColorPalette(Byte(f.Borders.Left.ColorIndex)), LongWord(0x0000FF));
    }
}
