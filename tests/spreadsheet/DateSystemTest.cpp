// Workbooks of the 1904 date system (DATEMODE 1), as LibreOffice and gnumeric write them: the
// grid import and the engine's texts show each date on the day python3-xlrd reads with the
// file's date system, and the export writes dates into such a workbook in its own system.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "BiffTestUtil.h"
#include "WorkbookTestUtil.h"
#include "platform/rtl/Cp949.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"

using namespace bifftest;

namespace {

// xlrd_dates.py: the date mode, and each date cell's day and time by "sheet\trow\tcol".
struct TXlrdDates {
    int DateMode = -1;
    std::map<std::string, std::string> When;
};

TXlrdDates XlrdDates(const std::string& file) {
    const zvtest::TRun r = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_dates.py '" +
                                              file + "' 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    TXlrdDates d;
    for (const std::string& line : Lines(r.Output)) {
        if (line.rfind("M\t", 0) == 0) d.DateMode = std::stoi(line.substr(2));
        if (line.rfind("D\t", 0) != 0) continue;
        const std::size_t last = line.rfind('\t');
        d.When[line.substr(2, last - 2)] = line.substr(last + 1);
    }
    return d;
}

// A grid bound to the import and export, from grid cell (0, 0).
struct TGridIO {
    ZIzeDavudaVeda Grid{nullptr};
    TDarAvodExcelIO IO{nullptr};
    TGridIO() {
        IO.SezIzeDavudaVeda(&Grid);
        IO.SetGridStartRow(0);
        IO.SetGridStartCol(0);
        IO.Options()->ImportFormulas = false;
    }
    std::string Text(int col, int row) { return Utf8(cp949::ToWide(Grid.GetCellEx(col, row))); }
};

// What part of xlrd's "YYYY-MM-DD HH:MM:SS" a cell's text shows.
enum class TShows { Date, DateAndMinutes, TimeOfDay, Nothing };

std::string PartShown(const std::string& when, TShows shows) {
    switch (shows) {
        case TShows::Date: return when.substr(0, 10);
        case TShows::DateAndMinutes: return when.substr(0, 16);
        case TShows::TimeOfDay: return when.substr(11, 5);
        case TShows::Nothing: break;
    }
    return {};
}

struct TDateCell {
    int Row;
    const char* Text;  // as the grid import shows column A
    TShows Shows;
};

// Both fixtures hold these in column A (make_rich_date_fixtures.py); row 6 differs.
const TDateCell DateCells[] = {
    {0, "2017-10-13", TShows::Date},    {1, "2026-03-02 14:30", TShows::DateAndMinutes},
    {2, "18:00", TShows::TimeOfDay},    {3, "36:00", TShows::Nothing},
    {4, "1904-01-02", TShows::Date},    {5, "2000-02-29", TShows::Date},
};

void ExpectShownAsXlrdReads(const std::string& file, TGridIO& io, const std::vector<TDateCell>& cells) {
    const TXlrdDates xlrd = XlrdDates(file);
    EXPECT_EQ(xlrd.DateMode, 1);
    for (const TDateCell& c : cells) {
        SCOPED_TRACE("row " + std::to_string(c.Row));
        EXPECT_EQ(io.Text(0, c.Row), c.Text);
        if (c.Shows == TShows::Nothing) continue;
        const auto it = xlrd.When.find("0\t" + std::to_string(c.Row) + "\t0");
        ASSERT_NE(it, xlrd.When.end());
        EXPECT_EQ(PartShown(it->second, c.Shows), c.Text) << "xlrd reads " << it->second;
    }
}

}  // namespace

TEST(DateSystem, TheGridImportShowsDatesOfA1904WorkbookOnXlrdsDays) {
    struct TCase {
        const char* Fixture;
        TDateCell Last;
    } const cases[] = {
        {"lo_1904.xls", {6, "41559", TShows::Nothing}},
        {"gnm_1904.xls", {6, "2017-10-13", TShows::Date}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fixture);
        TGridIO io;
        io.IO.XLSImport(Fixture(c.Fixture));
        std::vector<TDateCell> cells(std::begin(DateCells), std::end(DateCells));
        cells.push_back(c.Last);
        ExpectShownAsXlrdReads(Fixture(c.Fixture), io, cells);
        // Without the cell formats the import keeps dates as dates, on the same days.
        TGridIO plain;
        plain.IO.Options()->ImportCellFormats = false;
        plain.IO.XLSImport(Fixture(c.Fixture));
        for (int row : {0, 4, 5}) EXPECT_EQ(plain.Text(0, row), io.Text(0, row)) << row;
    }
}

// The engine's own texts of the cells (the text copy of a range), in the file's system too.
TEST(DateSystem, TheTextOfACopiedRangeShowsXlrdsDays) {
    for (const char* fixture : {"lo_1904.xls", "gnm_1904.xls"}) {
        SCOPED_TRACE(fixture);
        TBiffFile wb;
        wb.Connect();
        wb.OpenFile(Fixture(fixture));
        TMemoryStream text;
        SaveRangeAsTextDelim(&text, wb, '\t', TBiffCellRange{1, 1, 1, 6});
        const std::vector<std::string> lines = Lines(Utf8(cp949::ToWide(AnsiString(text.Bytes().begin(), text.Bytes().end()))));
        ASSERT_GE(lines.size(), 6u);
        for (const TDateCell& c : DateCells) EXPECT_EQ(lines[std::size_t(c.Row)], c.Text + std::string("\r")) << c.Row;
    }
}

// Dates typed into a grid and exported into a 1904 workbook are read by xlrd on the days
// typed; the workbook stays in its system, its own dates are kept, and the import reads a
// date back as typed. A new workbook is in the 1900 system.
TEST(DateSystem, TheExportWritesDatesInTheWorkbooksOwnSystem) {
    struct TCase {
        const char* Fixture;  // nullptr: a new workbook
        const char16_t* Sheet;
        int DateMode;
    } const cases[] = {
        {"lo_1904.xls", u"성적", 1},
        {"gnm_1904.xls", u"Dates", 1},
        {nullptr, u"성적", 0},
    };
    struct TTyped {
        const char* Text;
        const char* Xlrd;  // the part of xlrd's reading the text names
        TShows Shows;
    } const typed[] = {
        {"2026-03-02", "2026-03-02", TShows::Date},
        {"2017-10-13 08:45", "2017-10-13 08:45", TShows::DateAndMinutes},
        {"18:30", "18:30", TShows::TimeOfDay},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fixture ? c.Fixture : "new");
        zvtest::TTempDir dir;
        const std::string file = dir.File("out.xls");
        if (c.Fixture) ASSERT_TRUE(zvtest::WriteFileBytes(file, zvtest::ReadFileBytes(Fixture(c.Fixture))));
        const TXlrdDates before = c.Fixture ? XlrdDates(file) : TXlrdDates{};

        TGridIO ex;
        ex.Grid.SetColCountEx(1);
        ex.Grid.SetRowCountEx(int(std::size(typed)));
        ex.Grid.SetFixedRowsEx(0);
        ex.Grid.SetFixedColsEx(0);
        for (std::size_t i = 0; i < std::size(typed); ++i) ex.Grid.SetCellEx(0, int(i), typed[i].Text);
        ex.IO.XLSExport(file, c.Sheet);

        const TXlrdDates after = XlrdDates(file);
        EXPECT_EQ(after.DateMode, c.DateMode);
        TBiffFile wb;
        wb.Connect();
        wb.OpenFile(file);
        int sheet = -1;
        for (Integer i = 1; i <= wb.SheetCount(); ++i) {
            wb.SetActiveSheet(i);
            if (wb.GetActiveSheetName() == c.Sheet) sheet = i - 1;
        }
        ASSERT_GE(sheet, 0);
        for (std::size_t i = 0; i < std::size(typed); ++i) {
            const auto it = after.When.find(std::to_string(sheet) + "\t" + std::to_string(i) + "\t0");
            ASSERT_NE(it, after.When.end()) << typed[i].Text;
            EXPECT_EQ(PartShown(it->second, typed[i].Shows), typed[i].Xlrd) << "xlrd reads " << it->second;
        }
        // The other sheets' dates are where they were.
        for (const auto& [cell, when] : before.When)
            if (cell.rfind(std::to_string(sheet) + "\t", 0) != 0) EXPECT_EQ(after.When.count(cell) ? after.When.at(cell) : "", when) << cell;

        TGridIO back;
        back.IO.XLSImport(file, c.Sheet);
        // A date alone comes back as typed (the others take the locale's patterns).
        EXPECT_EQ(back.Text(0, 0), typed[0].Text);
    }
}
