// zv: own unit
// Delimited text read into and written from a sheet, text typed into cells, dates read from
// text, and the new workbook that text is read into; the new workbook and a CSV written by
// LibreOffice checked against xlrd and LibreOffice.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/UBiffNumFormat.h"

using namespace bifftest;

namespace {

// A new workbook of one sheet.
struct TBook {
    TBiffFile File;
    // Connect comes before NewFile, as in every test here that makes a workbook itself.
    TBook() {
        File.Connect();
        File.NewFile(1);
    }
    // Reads the text from row 1, column 1 of the sheet. With no types given, every column is
    // general, so numbers and Booleans are recognised.
    void Load(const std::string& text, char delimiter = ',', std::vector<XLSColumnImportTypes> types = {}) {
        TMemoryStream s;
        s.WriteBuffer(text.data(), Int64(text.size()));
        // Writing leaves the position at the end, so without the rewind the loader would find
        // nothing to read.
        s.Seek(0, soBeginning);
        LoadFromTextDelim(&s, File, delimiter, 1, 1, types);
    }
    // The result holds the raw bytes written, with Hangul in code page 949, so expected values are
    // converted with cp949::FromWide and not with Utf8.
    std::string Saved(char delimiter = ',') {
        TMemoryStream s;
        SaveAsTextDelim(&s, File, delimiter);
        const TBytes b = s.Bytes();
        return std::string(b.begin(), b.end());
    }
    // The cell as text ("" when empty), with a mark of its kind: text 'T', number 'N',
    // Boolean 'B'.
    std::string Cell(int row, int col) {
        const TBiffVariant v = File.GetCellValue(row, col);
        if (VarIsEmpty(v)) return "";
        // Whatever is neither text nor Boolean is marked 'N'. Dates and times are therefore seen
        // as serial numbers, such as N:46083.
        const char kind = std::holds_alternative<WideString>(v) ? 'T' : std::holds_alternative<bool>(v) ? 'B' : 'N';
        return kind + std::string(":") + Utf8(VarToWideStr(v));
    }
};

// A grid and its import component, set as the import forms set theirs.
struct TGridImport {
    // Declared before IO, which is given a pointer to it: members are destroyed in reverse order,
    // so the grid outlives the component that refers to it.
    ZIzeDavudaVeda Grid{nullptr};
    TDarAvodExcelIO IO{nullptr};
    TGridImport() {
        IO.SezIzeDavudaVeda(&Grid);
        // With both starts at 0, the first field of a file lands in grid cell (0, 0), with no
        // heading row or column kept free.
        IO.SetGridStartRow(0);
        IO.SetGridStartCol(0);
    }
};

TEST(TextDelim, ReadsFieldsQuotesAndLines) {
    struct TCase {
        const char* Text;
        // Only the cells listed are compared; others may still hold what the loop put there
        // beforehand.
        std::vector<std::tuple<int, int, const char*>> Cells;  // row, column, Cell()
    } const cases[] = {
        {"a,\"b,c\",d\n", {{1, 1, "T:a"}, {1, 2, "T:b,c"}, {1, 3, "T:d"}}},
        {"\"say \"\"hi\"\"\"", {{1, 1, "T:say \"hi\""}}},
        {"\"two\nlines\",x", {{1, 1, "T:two\nlines"}, {1, 2, "T:x"}}},
        {"a\r\nb\r\n", {{1, 1, "T:a"}, {2, 1, "T:b"}}},
        {"a\nb\n", {{1, 1, "T:a"}, {2, 1, "T:b"}}},
        {"a\rb\rc", {{1, 1, "T:a"}, {2, 1, "T:b"}, {3, 1, "T:c"}}},  // CR-only line ends
        {"\"a,b\nc,d", {{1, 1, "T:\"a"}, {1, 2, "T:b"}, {2, 1, "T:c"}, {2, 2, "T:d"}}},  // a quote never closed
        {"x,y", {{1, 1, "T:x"}, {1, 2, "T:y"}}},
        {"z", {{1, 1, "T:z"}}},
        {"1,,3", {{1, 1, "N:1"}, {1, 2, "T:kept"}, {1, 3, "N:3"}}},
    };
    for (const TCase& c : cases) {
        TBook book;
        // Filled in before loading so that the case "1,,3" can show that an empty field leaves the
        // cell as it was instead of clearing it. The cases with a second field in the first line
        // overwrite it.
        book.File.SetCellValue(1, 2, WideString(u"kept"));
        book.Load(c.Text);
        for (auto [row, col, want] : c.Cells) EXPECT_EQ(book.Cell(row, col), want) << c.Text << " @" << row << "," << col;
    }
}

TEST(TextDelim, ColumnTypesAndStartCell) {
    TBook book;
    TMemoryStream s;
    const std::string text = "1,2,3,4\n";
    s.WriteBuffer(text.data(), Int64(text.size()));
    s.Seek(0, soBeginning);
    // Reading starts at row 3, column 2, and the types go by field, not by sheet column: the first
    // type applies to column 2. A skipped field still uses up its column, so column 3 stays empty
    // and the third field lands in column 4.
    LoadFromTextDelim(&s, book.File, ',', 3, 2, {xct_text, xct_skip, xct_general});
    // Forced to text, although the same field would be a number in a general column.
    EXPECT_EQ(book.Cell(3, 2), "T:1");
    EXPECT_EQ(book.Cell(3, 3), "");
    EXPECT_EQ(book.Cell(3, 4), "N:3");
    EXPECT_EQ(book.Cell(3, 5), "N:4");  // beyond the types: general
}

TEST(TextDelim, WritesDisplayedTextQuotedWhereNeeded) {
    TBook book;
    book.File.SetCellValue(1, 1, WideString(u"a,b"));
    book.File.SetCellValue(1, 2, WideString(u"say \"hi\""));
    book.File.SetCellValue(2, 1, 2.5);
    book.File.SetCellValue(2, 2, WideString(u"한글"));
    // A field is quoted when it holds the delimiter or a quote, and inner quotes are doubled. Each
    // line ends in CR LF, the last one included.
    EXPECT_EQ(book.Saved(), "\"a,b\",\"say \"\"hi\"\"\"\r\n2.5," + cp949::FromWide(u"한글") + "\r\n");
    // With a semicolon as delimiter the comma in "a,b" is ordinary text and needs no quotes.
    EXPECT_EQ(book.Saved(';'), "a,b;\"say \"\"hi\"\"\"\r\n2.5;" + cp949::FromWide(u"한글") + "\r\n");
}

TEST(TextDelim, TypedTextBecomesNumbersBooleansDatesOrText) {
    // Commas count as thousands separators only when they part proper groups of three: "1,234,567"
    // is a number, while "1,2345" and ",123" stay text. A date becomes its day serial (46083) and
    // a time a fraction of a day (12:30 is 12.5 / 24), each with a matching number format put on
    // the cell.
    struct TCase {
        const char16_t* Text;
        const char* Cell;
        const char16_t* Format;  // the number format the cell shows ("" for General)
    } const cases[] = {
        {u"1,234,567", "N:1234567", u""},
        {u"1,234.5", "N:1234.5", u""},
        {u"1,2345", "T:1,2345", u""},
        {u",123", "T:,123", u""},
        {u"1.5", "N:1.5", u""},
        {u"-2.5e3", "N:-2500", u""},
        {u"true", "B:True", u""},
        {u"FALSE", "B:False", u""},
        {u"2026-03-02", "N:46083", u"yyyy-MM-dd"},
        {u"12:30", "N:0.520833333333333", u"AM/PM h:mm"},
        {u"abc", "T:abc", u""},
    };
    for (const TCase& c : cases) {
        TBook book;
        book.File.SetCellString(1, 1, c.Text, WideString(), WideString());
        EXPECT_EQ(book.Cell(1, 1), c.Cell) << Utf8(c.Text);
        // The cell stores an index into the workbook's formats, so the format text is looked up in
        // a second step.
        EXPECT_EQ(Utf8(book.File.GetFormatList(book.File.GetCellFormat(1, 1)).Format), Utf8(c.Format)) << Utf8(c.Text);
    }
}

TEST(TextDelim, TheLocaleParserReadsShortDatesAndTimes) {
    struct TCase {
        const char* Text;
        bool Read;
        double Value;
    } const cases[] = {
        {"2026-03-02", true, 46083},
        {"12:30", true, 0.5208333333333334},
        {"2026-03-02 12:30", true, 46083.520833333336},
        {"abc", false, 0},
        {"", false, 0},
    };
    for (const TCase& c : cases) {
        TDateTime v;
        EXPECT_EQ(VarDateFromStr(c.Text, v), c.Read) << c.Text;
        // The value is compared only after a successful read, since v has no starting value. The
        // tolerance of 1e-9 day is under a tenth of a millisecond.
        if (c.Read) EXPECT_NEAR(double(v), c.Value, 1e-9) << c.Text;
    }
}

TEST(TextDelim, DatesAndTimesReadFromText) {
    struct TCase {
        // Where DateFormat and TimeFormat are empty, the format returned follows the locale's
        // short patterns; where they are given, it is built from them, with "AMPM" turned into the
        // "AM/PM" that a number format uses. A date and a time together are joined by a space.
        const char16_t* Text;
        const char16_t* DateFormat;
        const char16_t* TimeFormat;
        // "1.5" must not be read as a date or time, or a typed decimal number would turn into one.
        bool Read, HasDate, HasTime;
        const char16_t* Format;
    } const cases[] = {
        {u"12:30", u"", u"", true, false, true, u"AM/PM h:mm"},
        {u"2026-03-02", u"", u"", true, true, false, u"yyyy-MM-dd"},
        {u"2026-03-02 12:30", u"", u"", true, true, true, u"yyyy-MM-dd AM/PM h:mm"},
        {u"2026-03-02 12:30", u"yyyy/mm/dd", u"hh:mm AMPM", true, true, true, u"yyyy/mm/dd hh:mm AM/PM"},
        {u"1.5", u"", u"", false, false, false, u""},
        {u"abc", u"", u"", false, false, false, u""},
    };
    for (const TCase& c : cases) {
        TDateTime v;
        WideString format;
        bool hasDate = false, hasTime = false;
        EXPECT_EQ(DreTryStrToDateTime(c.Text, v, format, hasDate, hasTime, c.DateFormat, c.TimeFormat), c.Read)
            << Utf8(c.Text);
        // The flags and the format are compared only when something was read.
        if (!c.Read) continue;
        EXPECT_EQ(hasDate, c.HasDate) << Utf8(c.Text);
        EXPECT_EQ(hasTime, c.HasTime) << Utf8(c.Text);
        EXPECT_EQ(Utf8(format), Utf8(c.Format));
    }
}

// The locale's time pattern, given to a typed time, becomes a format code of the workbook:
// its AM/PM marker "AM/PM", its minutes "mm", its quoted text double-quoted; the code then
// shows the time as the locale's pattern shows it.
TEST(TextDelim, TheLocalesTimePatternBecomesAWorkbookFormatCode) {
    struct TCase {
        const char* Pattern;
        const char* Format;
    } const cases[] = {
        {"tt h:mm", "AM/PM h:mm"},
        {"h:mm tt", "h:mm AM/PM"},
        {"HH:nn", "HH:mm"},
        {"ampm h:nn:ss", "AM/PM h:mm:ss"},
        {"h'시' nn'분'", "h\"시\" mm\"분\""},
    };
    const TFormatSettings saved = FormatSettings();
    // FormatSettings is shared by the whole process. The guard puts it back even when the ASSERT
    // below leaves the test early, so that later tests do not run with the last pattern.
    auto restore = ScopeExit([&] { FormatSettings() = saved; });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pattern);
        FormatSettings().ShortTimeFormat = c.Pattern;
        TDateTime v;
        WideString format;
        bool hasDate = false, hasTime = false;
        // 21:05 is after noon and has a single-digit minute, so a lost AM/PM marker, a mix-up of
        // 12 and 24 hours or a missing leading zero would change the text.
        ASSERT_TRUE(DreTryStrToDateTime(u"21:05", v, format, hasDate, hasTime, u"", u""));
        EXPECT_EQ(Utf8(format), Utf8(cp949::ToWide(c.Format)));
        TColor colour = 0;
        // Two separate formatters must agree: the workbook's, using the converted code, and the
        // runtime's, using the original pattern. This catches a code that looks right but displays
        // differently.
        EXPECT_EQ(Utf8(BiffFormatValue(v.Val, format, colour)), Utf8(cp949::ToWide(FormatDateTime(c.Pattern, v))));
    }
}

TEST(NewWorkbook, ThreeEmptySheetsTheFirstActive) {
    TBiffFile f;
    f.Connect();
    f.NewFile(3);
    ASSERT_EQ(f.SheetCount(), 3);
    EXPECT_EQ(f.GetActiveSheet(), 1);
    std::vector<std::string> names;
    for (int i = 1; i <= 3; ++i) {
        // The name, cell and row count below are read from the active sheet, so each sheet has to
        // be activated first.
        f.SetActiveSheet(i);
        EXPECT_TRUE(f.IsWorksheet(i));
        names.push_back(Utf8(f.GetActiveSheetName()));
        EXPECT_TRUE(VarIsEmpty(f.GetCellValue(1, 1)));
        // Rows are numbered from 1, so 0 means the sheet has none.
        EXPECT_EQ(f.MaxRow(), 0);
    }
    EXPECT_EQ(names[0], "Sheet1");
    // Only the first name is fixed; the others just have to differ from each other.
    EXPECT_NE(names[1], names[2]);
}

TEST(NewWorkbook, OpensInXlrdAndLibreOffice) {
    zvtest::TTempDir dir;
    TBiffFile f;
    f.Connect();
    f.NewFile(2);
    f.SetCellString(1, 1, u"점수", WideString(), WideString());
    // Typed text, so it has to reach the file as the number 1234 and not as a string with a comma.
    f.SetCellString(2, 1, u"1,234", WideString(), WideString());
    f.SaveAsXls(dir.File("new.xls"), nullptr);

    std::string errors;
    const std::vector<std::string> xlrd = XlrdDump(dir.File("new.xls"), errors);
    EXPECT_EQ(errors, "");
    // The dump is searched for whole lines, so other lines in it do not matter. Its sheet, row and
    // column count from 0: cell (2, 1) here is row 1, column 0 there.
    const auto has = [&](const std::string& line) { return std::find(xlrd.begin(), xlrd.end(), line) != xlrd.end(); };
    EXPECT_TRUE(has("S\t0\tSheet1"));
    EXPECT_TRUE(has("C\t0\t0\t0\tT\t" + Utf8(u"점수")));
    EXPECT_TRUE(has("C\t0\t1\t0\tN\t1234"));

    // The filter options ask for a comma, a double quote and UTF-8, which is why the file is
    // compared with Utf8 text below.
    const zvtest::TRun lo =
        zvtest::RunCommand("cd '" + dir.Path() + "' && soffice --headless " + LibreOfficeProfile(dir.Path()) +
                           " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' new.xls >/dev/null 2>&1");
    ASSERT_EQ(lo.Status, 0);
    EXPECT_EQ(zvtest::ReadFileBytes(dir.File("new.csv")), Utf8(u"점수") + "\n1234\n");
}

TEST(NewWorkbook, ACsvWrittenByLibreOfficeInCodePage949ReadsBack) {
    zvtest::TTempDir dir;
    // The sheet holds the fields that are easiest to get wrong: text with a comma, text with
    // quotes, a decimal number, and the word true stored as a string.
    const std::string fods =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\""
        " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"A\"><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>" + Utf8(u"이름, 반") + "</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"87.5\"><text:p>87.5</text:p></table:table-cell>"
        "</table:table-row><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>" + Utf8(u"김 \"철수\"") + "</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>true</text:p></table:table-cell>"
        "</table:table-row></table:table></office:spreadsheet></office:body></office:document>";
    zvtest::WriteFileBytes(dir.File("s.fods"), fods);
    // Filter options: comma, double quote, code page 949 (LibreOffice's encoding 79).
    const zvtest::TRun lo =
        zvtest::RunCommand("cd '" + dir.Path() + "' && soffice --headless " + LibreOfficeProfile(dir.Path()) +
                           " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,79' "
                           "s.fods >/dev/null 2>&1");
    ASSERT_EQ(lo.Status, 0);

    TGridImport im;
    ZIzeDavudaVeda& grid = im.Grid;
    TDarAvodExcelIO& io = im.IO;
    io.XLSImport(dir.File("s.csv"));
    // The grid takes the size of the file's contents; stopping here on a mismatch keeps the cell
    // reads below within it.
    ASSERT_EQ(grid.GetRowCountEx(), 2);
    ASSERT_EQ(grid.GetColCountEx(), 2);
    EXPECT_EQ(grid.GetCellEx(0, 0), cp949::FromWide(u"이름, 반"));
    // GetCellEx takes the column first and then the row, the reverse of the sheet's GetCellValue:
    // (1, 0) is the second field of the first line.
    EXPECT_EQ(grid.GetCellEx(1, 0), "87.5");
    EXPECT_EQ(grid.GetCellEx(0, 1), cp949::FromWide(u"김 \"철수\""));
    // Typed into a Boolean; the general format (format 0, an empty text) shows it as the value's text.
    EXPECT_EQ(grid.GetCellEx(1, 1), "True");
}

TEST(NewWorkbook, TxtFilesAreTabSeparatedAndTheExtensionIgnoresCase) {
    zvtest::TTempDir dir;
    // Both files hold the same bytes, one comma and one tab, so the different results can come
    // only from the extension.
    zvtest::WriteFileBytes(dir.File("a.TxT"), std::string("a,b\tc\n"));
    zvtest::WriteFileBytes(dir.File("b.Csv"), std::string("a,b\tc\n"));
    TGridImport im;
    ZIzeDavudaVeda& grid = im.Grid;
    TDarAvodExcelIO& io = im.IO;
    io.XLSImport(dir.File("a.TxT"));
    EXPECT_EQ(grid.GetCellEx(0, 0), "a,b");
    EXPECT_EQ(grid.GetCellEx(1, 0), "c");
    // Imported into the same grid, so the new cells must also replace those left by the first
    // file.
    io.XLSImport(dir.File("b.Csv"));
    EXPECT_EQ(grid.GetCellEx(0, 0), "a");
    EXPECT_EQ(grid.GetCellEx(1, 0), "b\tc");
}

}  // namespace
