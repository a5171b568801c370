// Times of day, lengths of time and day names as another program wrote them, against what
// LibreOffice shows of the same cells in a Korean locale: the engine's rendering, the grid
// import and the grid's worksheet load. And times typed into a grid and saved: LibreOffice
// reads them under a format of the workbook's own language, and the grid shows them back
// as LibreOffice does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "BiffTestUtil.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/DarAvodOffice.h"
#include "spreadsheet/UBiffNumFormat.h"

using namespace bifftest;

namespace {

constexpr const char* Soffice = "/usr/bin/soffice";

// The number in full, as the workbook writer reads it back.
std::string Digits(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// What LibreOffice shows of the first sheet, one line per row: its CSV in UTF-8, made with a
// Korean locale (오전/오후, Korean day names).
std::vector<std::string> LibreOfficeShows(const TTempDir& dir, const std::string& file) {
    const zvtest::TRun r = zvtest::RunCommand(
        "LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8 " + std::string(Soffice) + " " + LibreOfficeProfile(dir.Path()) +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
        ShellWord(dir.Path() + "/out") + " " + ShellWord(file) + " 2>&1");
    EXPECT_EQ(r.Status, 0) << r.Output;
    std::string stem = file.substr(file.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    std::vector<std::string> lines;
    for (std::string line : Lines(zvtest::ReadFileBytes(dir.Path() + "/out/" + stem + ".csv"))) {
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
        lines.push_back(line);
    }
    return lines;
}

// A grid bound to the import component, from grid cell (0, 0).
struct TGridImport {
    ZIzeDavudaVeda Grid{nullptr};
    TDarAvodExcelIO IO{nullptr};
    explicit TGridImport(const std::string& file) {
        IO.SezIzeDavudaVeda(&Grid);
        IO.SetGridStartRow(0);
        IO.SetGridStartCol(0);
        IO.XLSImport(file);
    }
    std::string Text(int col, int row) { return Utf8(cp949::ToWide(Grid.GetCellEx(col, row))); }
};

// The grid's own worksheet load (the engine's server for the grid's LoadFromXLS).
struct TGridLoad {
    ZIzeDavudaVeda Grid{nullptr};
    explicit TGridLoad(const std::string& file) {
        DarAvodOffice::Initialize();
        auto finalize = ScopeExit([] { DarAvodOffice::Finalize(); });
        Grid.LoadFromXLS(file);
    }
    std::string Text(int col, int row) { return Utf8(cp949::ToWide(Grid.GetCellEx(col, row))); }
};

}  // namespace

// python3-xlwt writes each number under its format into column A. A day-name code of
// Korean spreadsheets ("aaa", "aaaa") is compared with LibreOffice's reading of the day code
// it stands for ("ddd", "dddd"), which LibreOffice shows in Korean: it shows "aaa" itself
// with Japanese day names.
TEST(TimeCells, TimesLengthsOfTimeAndDayNamesShowAsLibreOfficeShowsThem) {
    if (::access(Soffice, X_OK) != 0) GTEST_SKIP() << Soffice << " is not installed";
    constexpr double Monday = 46083;  // 2026-03-02
    struct TCase {
        const char* Format;
        double Value;
        bool GridLoad;          // the grid's worksheet load shows it as its format does
        const char* ShownAs = nullptr;  // LibreOffice's reading of this format instead
    } const cases[] = {
        {"h:mm", 18.5 / 24, true},
        {"hh:mm", 0, true},
        {"hh:mm:ss", 0, true},
        {"hh:mm:ss", 0.75 + 15.0 / 86400, true},
        {"AM/PM h:mm", 18.5 / 24, true},
        {"h:mm AM/PM", 6.25 / 24, true},
        {"[h]:mm:ss", 1.5, true},
        {"[h]:mm", -1.5, true},
        {"[mm]:ss", 0.0625, true},
        {"mm:ss", 61.0 / 86400, true},
        {"yyyy-mm-dd hh:mm", Monday + 14.5 / 24, false},
        {"yyyy-mm-dd (ddd)", Monday, false},
        {"yyyy-mm-dd (aaa)", Monday, false, "yyyy-mm-dd (ddd)"},
        {"yyyy-mm-dd aaaa", Monday + 1, false, "yyyy-mm-dd dddd"},
        {"aaa", Monday + 6, false, "ddd"},
        {"AAAA", Monday + 4, false, "dddd"},
        {"d(aaa)", Monday + 2, false, "d(ddd)"},
    };
    // Each case's row, and after it the row of the format LibreOffice's reading is taken from.
    std::string lines;
    std::vector<int> shownRow;
    int row = 0;
    for (const TCase& c : cases) {
        lines += std::string(c.Format) + "\t" + Digits(c.Value) + "\n";
        shownRow.push_back(row++);
        if (!c.ShownAs) continue;
        lines += std::string(c.ShownAs) + "\t" + Digits(c.Value) + "\n";
        shownRow.back() = row++;
    }
    TTempDir dir;
    const std::string xls = dir.File("times.xls");
    ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("cases.txt"), lines));
    const zvtest::TRun w = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlwt_cells.py " +
                                              ShellWord(dir.File("cases.txt")) + " " + ShellWord(xls) + " 2>&1");
    ASSERT_EQ(w.Status, 0) << w.Output;

    const std::vector<std::string> shown = LibreOfficeShows(dir, xls);
    ASSERT_EQ(shown.size(), std::size_t(row));
    TGridImport import(xls);
    TGridLoad load(xls);
    row = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(std::string(c.Format) + " of " + Digits(c.Value));
        const std::string& libre = shown[std::size_t(shownRow[i])];
        TColor colour = 0;
        EXPECT_EQ(Utf8(BiffFormatValue(c.Value, cp949::ToWide(c.Format), colour)), libre) << "the engine";
        EXPECT_EQ(import.Text(0, row), libre) << "the grid import";
        if (c.GridLoad) EXPECT_EQ(load.Text(0, row), libre) << "the grid's worksheet load";
        row = shownRow[i] + 1;
    }
}

// Times and dates typed into a grid, saved by the grid's worksheet save and by the export:
// LibreOffice shows no letter of the locale's own patterns, and the grid import and the
// worksheet load show the times (a date-time in the import) as LibreOffice does.
TEST(TimeCells, TimesTheGridSavesReadInLibreOfficeAsInTheGrid) {
    if (::access(Soffice, X_OK) != 0) GTEST_SKIP() << Soffice << " is not installed";
    struct TTyped {
        const char* Text;
        bool Time;  // a time alone
    } const typed[] = {
        {"18:30", true}, {"0:00", true}, {"7:05", true}, {"2026-03-02 14:30", false}, {"2026-03-02", false},
    };
    TTempDir dir;
    ZIzeDavudaVeda grid(nullptr);
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    grid.SetColCount(1);
    grid.SetRowCount(int(std::size(typed)));
    for (std::size_t i = 0; i < std::size(typed); ++i) grid.SetCellEx(0, int(i), typed[i].Text);
    {
        DarAvodOffice::Initialize();
        auto finalize = ScopeExit([] { DarAvodOffice::Finalize(); });
        grid.SaveToXLS(dir.File("saved.xls"), true);
    }
    TDarAvodExcelIO io(nullptr);
    io.SezIzeDavudaVeda(&grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.XLSExport(dir.File("exported.xls"));

    for (const char* name : {"saved.xls", "exported.xls"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.File(name);
        const std::vector<std::string> shown = LibreOfficeShows(dir, file);
        ASSERT_EQ(shown.size(), std::size(typed));
        TGridImport import(file);
        TGridLoad load(file);
        for (std::size_t i = 0; i < std::size(typed); ++i) {
            SCOPED_TRACE(typed[i].Text);
            const int r = int(i);
            EXPECT_EQ(shown[i].find("tt"), std::string::npos) << shown[i];
            // LibreOffice shows the minutes typed, and the day typed.
            const std::string text = typed[i].Text;
            EXPECT_NE(shown[i].find(text.substr(text.size() - 3)), std::string::npos) << shown[i];
            if (!typed[i].Time) EXPECT_EQ(shown[i].substr(0, 10), "2026-03-02");
            EXPECT_EQ(import.Text(0, r), shown[i]) << "the grid import";
            if (typed[i].Time) EXPECT_EQ(load.Text(0, r), shown[i]) << "the grid's worksheet load";
            else EXPECT_EQ(load.Text(0, r).substr(0, 10), "2026-03-02") << "the grid's worksheet load";
        }
    }
}
