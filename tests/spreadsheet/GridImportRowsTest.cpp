// zv: own unit
// The grid import reads the engine's file object a row at a time: each row is looked up once
// and its cells walked with columns rising, and a shared text whose format shows it as it
// stands goes to the grid in code page form straight from the table. Any other file object is
// read cell by cell through the interface. Both readings must give the same grid, on small
// workbooks of every kind of row and cell and on every workbook fixture, under every set of
// import options; and the row reader must answer what the per-row and per-cell calls answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "BiffTestUtil.h"
#include "CellByCellFile.h"
#include "WorkbookTestUtil.h"
#include "platform/rtl/Cp949.h"
#include "spreadsheet/DarAvodExcel.h"

using namespace bifftest;

namespace {

// ---- Small workbooks made through the file object ---------------------------------------

using TFill = std::function<void(TBiffFile&)>;

Integer FormatOf(TBiffFile& f, const WideString& numberFormat) {
    TDreFormat format = f.GetFormatList(15);
    format.Format = numberFormat;
    return f.AddFormat(format);
}

void SetWithFormat(TBiffFile& f, Integer row, Integer col, const TBiffVariant& value, const WideString& numberFormat) {
    f.SetCellValue(row, col, value);
    f.SetCellFormat(row, col, FormatOf(f, numberFormat));
}

struct TBookCase {
    const char* Name;
    TFill Fill;
};

const TBookCase BookCases[] = {
    {"RowsAndColumnsWithGaps",
     [](TBiffFile& f) {
         f.SetCellValue(1, 1, WideString(u"\uD559\uC0DD 1"));
         f.SetCellValue(1, 3, Int64(5));
         f.SetCellValue(1, 7, 2.5);
         f.SetRowHeight(3, 600);  // a row without cells
         f.SetCellValue(4, 2, WideString(u"b"));
         f.SetCellValue(6, 1, true);
         f.SetCellValue(6, 2, false);
         // Error values: a Boolean cell's record given an error code.
         auto* ws = dynamic_cast<TWorkSheet*>(f.GetTWorkbook()->Sheets().GetItems(0));
         for (Integer c : {3, 4}) {
             f.SetCellValue(6, c, true);
             ws->Cells().Cells().Find(5, c - 1)->SetValue(WideString(c == 3 ? u"#DIV/0!" : u"#N/A"));
         }
         f.SetCellValue(9, 9, WideString(u"last"));
     }},
    {"RunsOfNumbersAndBlanks",
     [](TBiffFile& f) {
         for (Integer c = 1; c <= 8; ++c) f.SetCellValue(1, c, c % 2 ? TBiffVariant(Int64(c * 100)) : TBiffVariant(c / 3.0));
         const Integer xf = FormatOf(f, u"0.0");
         for (Integer c = 2; c <= 6; ++c) f.SetCellFormat(2, c, xf);  // blanks
         f.SetCellValue(3, 1, Int64(1));
         for (Integer c = 2; c <= 4; ++c) f.SetCellFormat(3, c, xf);
         f.SetCellValue(3, 5, WideString(u"\uBC18 3"));
         for (Integer c = 6; c <= 9; ++c) f.SetCellValue(3, c, Int64(-c));
         f.SetCellValue(4, 3, Int64(7));
     }},
    {"SharedTextsOfEveryForm",
     [](TBiffFile& f) {
         const WideString texts[] = {u"plain", u"\uD55C\uAE00", u"caf\u00E9", u"a\nb", u"c\r\nd",
                                     u"\uBC18 1", u"\uBC18 1", u"\u00B7\u20AC\u4E00", WideString{u'x', char16_t(0xD800), u'y'},
                                     WideString(5000, u'\uAC00'),  // its entry runs over CONTINUE records
                                     WideString(9000, u'z') + u"\u00E9"};
         Integer r = 1;
         for (const WideString& t : texts) {
             f.SetCellValue(r, 1, t);
             f.SetCellValue(r, 2, t + u" 2");
             ++r;
         }
         TRTFRunList runs{{1, 0}, {3, 0}};
         f.AssignCellValueX2(r, 1, TBiffCellValue{WideString(u"rich \uD14D\uC2A4\uD2B8"), -1, false}, runs);
         f.SetCellValue(r, 2, WideString(u"rich \uD14D\uC2A4\uD2B8"));
     }},
    {"FormatsThatShowTextsOrNot",
     [](TBiffFile& f) {
         SetWithFormat(f, 1, 1, WideString(u"as is"), u"@");
         SetWithFormat(f, 1, 2, WideString(u"\uC218\uD559"), u"\"<\"@\">\"");
         SetWithFormat(f, 1, 3, WideString(u"text in a date cell"), u"yyyy-mm-dd");
         SetWithFormat(f, 2, 1, 1.0 / 7, u"0.00");
         SetWithFormat(f, 2, 2, 46082.0, u"yyyy-mm-dd");
         SetWithFormat(f, 2, 3, Int64(-3), u"0;[Red]\\-0;\"zero\";\"t:\"@");
         SetWithFormat(f, 3, 3, WideString(u"\uD14D"), u"0;[Red]\\-0;\"zero\";\"t:\"@");
         SetWithFormat(f, 3, 1, true, u"General");
     }},
    {"FormulasWithResultsOfEveryKind",
     [](TBiffFile& f) {
         f.SetCellValue(1, 1, Int64(2));
         f.SetCellFormulaX(1, 2, u"=\"ab\"&\"\uD55C\"", WideString(u"ab\uD55C"));
         f.SetCellFormulaX(1, 3, u"=A1*3", Int64(6));
         f.SetCellFormulaX(1, 4, u"=A1>1", true);
         f.SetCellFormulaX(2, 1, u"=A1/4", 0.5);
         f.SetCellValue(2, 2, WideString(u"after"));
     }},
    {"TextsMetAgainAndNever",
     [](TBiffFile& f) {
         // Enough rows for a column of distinct texts to stop being kept, beside columns whose
         // texts (short, long, with a break) come back, and one that stops coming back.
         const WideString again[] = {u"\uBC18 1", u"\uBC18 12", u"a\nb", u"c", WideString(30, u'\uAC00'), u""};
         for (Integer r = 1; r <= 3000; ++r) {
             const std::u16string n = cp949::ToWide(std::to_string(r));
             f.SetCellValue(r, 1, u"\uD559\uC0DD " + n);
             f.SetCellValue(r, 2, again[r % 6]);
             f.SetCellValue(r, 3, again[(r * 7) % 5]);
             f.SetCellValue(r, 4, r < 1500 ? again[r % 2] : u"x" + n);
             f.SetCellValue(r, 5, Int64(r % 9));
         }
     }},
    {"MergesOverTextsAndEmptyRows",
     [](TBiffFile& f) {
         f.SetCellValue(1, 1, WideString(u"merged"));
         f.SetCellValue(1, 2, WideString(u"covered"));
         f.SetCellValue(1, 4, WideString(u"beside"));
         f.MergeCells(1, 1, 2, 3);
         f.MergeCells(5, 2, 6, 4);  // starts in a row without cells
         f.SetCellValue(6, 5, Int64(9));
         f.SetCellValue(7, 1, WideString(u"\uB05D"));
     }},
};

// ---- Import options -----------------------------------------------------------------------

struct TOptionsCase {
    const char* Name;
    std::function<void(TDarAvodExcelIO&)> Set;
};

const TOptionsCase OptionCases[] = {
    {"TextsOnly", [](TDarAvodExcelIO& io) { io.Options()->ImportFormulas = false; }},
    {"Defaults", [](TDarAvodExcelIO&) {}},
    {"CellProperties", [](TDarAvodExcelIO& io) { io.Options()->ImportCellProperties = true; }},
    {"WideTexts", [](TDarAvodExcelIO& io) { io.UseUnicode = true; }},
    {"KindsKept", [](TDarAvodExcelIO& io) { io.Options()->ImportCellFormats = false; }},
    {"FromB2",
     [](TDarAvodExcelIO& io) {
         io.SetXlsStartRow(2);
         io.SetXlsStartCol(2);
         io.SetGridStartRow(1);
         io.SetGridStartCol(1);
         io.Options()->ImportFormulas = false;
     }},
};

// What the grid holds after an import of the file's first sheet: its sizes, rows and
// columns, every cell's text, and its whole binary save (properties included).
std::vector<std::string> Imported(const std::string& file, const TOptionsCase& options, bool cellByCell) {
    TCellByCellAdapter adapter(nullptr);
    ZIzeDavudaVeda grid(nullptr);
    TDarAvodExcelIO io(nullptr);
    io.SezIzeDavudaVeda(&grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    if (cellByCell) io.SetAdapter(&adapter);
    options.Set(io);
    io.XLSImport(file);

    std::vector<std::string> lines;
    lines.push_back("size " + std::to_string(grid.GetRowCountEx()) + " x " + std::to_string(grid.GetColCountEx()) +
                    ", hidden " + std::to_string(grid.NumHiddenRows()));
    for (int r = 0; r < grid.RowCount(); ++r) {
        std::string line = "row " + std::to_string(r) + " " + std::to_string(grid.RowHeights(r)) + ":";
        for (int c = 0; r < grid.GetRowCountEx() && c < grid.GetColCountEx(); ++c)
            line += " [" + Utf8(cp949::ToWide(grid.GetCellEx(c, r))) + "]";
        lines.push_back(line);
    }
    for (int c = 0; c < grid.ColCount(); ++c) lines.push_back("col " + std::to_string(grid.ColWidths(c)));
    TMemoryStream saved;
    grid.SaveToBinStream(&saved);
    const TBytes bytes = saved.Bytes();
    lines.push_back("saved " + std::to_string(bytes.size()) + " " +
                    std::to_string(std::hash<std::string>{}(std::string(bytes.begin(), bytes.end()))));
    return lines;
}

void ExpectSameImports(const std::string& file) {
    for (const TOptionsCase& o : OptionCases) {
        SCOPED_TRACE(o.Name);
        std::vector<std::string> byRows, byCells;
        std::string rowsError, cellsError;
        try {
            byRows = Imported(file, o, false);
        } catch (const Exception& e) {
            rowsError = e.Message();
        }
        try {
            byCells = Imported(file, o, true);
        } catch (const Exception& e) {
            cellsError = e.Message();
        }
        EXPECT_EQ(rowsError, cellsError);
        EXPECT_EQ(byRows, byCells);
    }
}

// The row reader against the per-row and per-cell calls, over the used range and one row
// and column past it, on every sheet.
void ExpectRowReaderAgrees(TBiffFile& f) {
    for (Integer sheet = 1; sheet <= f.SheetCount(); ++sheet) {
        f.SetActiveSheet(sheet);
        const Integer rows = std::min(f.MaxRow() + 1, 65536), cols = std::min(f.MaxCol() + 1, 256);
        TBiffRowReader reader;
        for (Integer r = 1; r <= rows; ++r) {
            f.ReadRow(r, reader);
            ASSERT_EQ(reader.Empty(), f.IsEmptyRow(r)) << sheet << " " << r;
            ASSERT_EQ(reader.Height(), f.GetRowHeight(r)) << sheet << " " << r;
            ASSERT_EQ(reader.Format(), f.GetRowFormat(r)) << sheet << " " << r;
            // Every column, then every third one: a walk may step over cells.
            for (int step : {1, 3}) {
                f.ReadRow(r, reader);
                for (Integer c = 1; c <= cols; c += step) {
                    const TBiffCellValue expected = f.GetCellValueX(r, c);
                    TBiffCellValue got{TBiffVariant(WideString(u"stale")), 7, true};
                    reader.Seek(c);
                    ASSERT_EQ(reader.CellXF(), expected.XF) << sheet << " " << r << " " << c;
                    reader.CellInto(got);
                    ASSERT_EQ(got.Value, expected.Value) << sheet << " " << r << " " << c;
                    ASSERT_EQ(got.XF, expected.XF);
                    ASSERT_EQ(got.IsFormula, expected.IsFormula);
                    AnsiString text = "untouched";
                    if (reader.SharedTextAnsiInto(text)) {
                        ASSERT_TRUE(std::holds_alternative<WideString>(expected.Value)) << r << " " << c;
                        ASSERT_EQ(text, cp949::FromWide(std::get<WideString>(expected.Value))) << r << " " << c;
                    } else {
                        ASSERT_EQ(text, "untouched");
                    }
                }
            }
        }
    }
}

std::string Saved(const TBookCase& book, const zvtest::TTempDir& dir) {
    TBiffFile f;
    f.Connect();
    f.NewFile(1);
    f.SetActiveSheet(1);
    book.Fill(f);
    const std::string file = dir.File(std::string(book.Name) + ".xls");
    f.SaveAsXls(file, nullptr);
    return file;
}

std::vector<std::string> WorkbookFixtures() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(ZV_TEST_DATA))
        if (e.path().extension() == ".xls") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(GridImportRows, SmallWorkbooksImportAsReadCellByCell) {
    zvtest::TTempDir dir;
    for (const TBookCase& book : BookCases) {
        SCOPED_TRACE(book.Name);
        ExpectSameImports(Saved(book, dir));
    }
    // What both show of the first: a row without cells keeps its height, Booleans and error
    // values their texts.
    const std::vector<std::string> shown = Imported(Saved(BookCases[0], dir), OptionCases[0], false);
    ASSERT_GE(shown.size(), 7u);
    EXPECT_EQ(shown[3], "row 2 40: [] [] [] [] [] [] [] [] []");
    EXPECT_EQ(shown[6], "row 5 17: [True] [False] [#DIV/0!] [#N/A] [] [] [] [] []");
}

TEST(GridImportRows, FixturesImportAsReadCellByCell) {
    const std::vector<std::string> files = WorkbookFixtures();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ExpectSameImports(file);
    }
}

TEST(GridImportRows, RowReaderAnswersAsThePerRowAndPerCellCalls) {
    zvtest::TTempDir dir;
    for (const TBookCase& book : BookCases) {
        SCOPED_TRACE(book.Name);
        TBiffFile f;
        f.Connect();
        f.OpenFile(Saved(book, dir));
        ExpectRowReaderAgrees(f);
    }
    for (const std::string& file : WorkbookFixtures()) {
        SCOPED_TRACE(file);
        TBiffFile f;
        f.Connect();
        f.OpenFile(file);
        ExpectRowReaderAgrees(f);
    }
}

TEST(GridImportRows, RowReaderOfAnEditedSheetAndOfNoWorksheet) {
    // Cells set out of column order, a cell emptied and a row given a format after loading:
    // the reader sees the sheet as it now stands.
    TBiffFile f;
    f.Connect();
    f.NewFile(1);
    f.SetActiveSheet(1);
    f.SetCellValue(2, 5, Int64(5));
    f.SetCellValue(2, 2, WideString(u"two"));
    f.SetCellValue(2, 9, 9.5);
    f.SetCellValue(2, 3, WideString(u"gone"));
    f.SetCellValue(2, 3, TBiffVariant{});
    f.SetRowHeight(4, 420);
    ExpectRowReaderAgrees(f);

    TBiffRowReader reader;
    f.ReadRow(2, reader);
    EXPECT_THROW(reader.Seek(0), Exception);
    EXPECT_THROW(reader.Seek(257), Exception);
    EXPECT_THROW(f.ReadRow(0, reader), Exception);
    EXPECT_THROW(f.ReadRow(65537, reader), Exception);

    // A sheet that is no worksheet: an empty row of no height or format, as the calls answer.
    TOneWorkbookStore store(ChartOnlyWorkbook());
    TBiffAdapter adapter(nullptr);
    adapter.SetTemplateStore(&store);
    TBiffFile chart(&adapter);
    chart.Connect();
    chart.OpenFile("chart.xls");
    ASSERT_FALSE(chart.IsWorksheet(1));
    chart.SetActiveSheet(1);
    chart.ReadRow(3, reader);
    EXPECT_TRUE(reader.Empty());
    EXPECT_EQ(reader.Height(), chart.GetRowHeight(3));
    EXPECT_EQ(reader.Format(), chart.GetRowFormat(3));
    TBiffCellValue cell{TBiffVariant(Int64(1)), 3, true};
    EXPECT_FALSE(reader.Seek(2));
    reader.CellInto(cell);
    EXPECT_TRUE(VarIsEmpty(cell.Value));
    EXPECT_EQ(cell.XF, -1);
}

