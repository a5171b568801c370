// zv: own unit
// The grid import component and the workbook file object under it: fixtures made by xlwt and
// LibreOffice imported into a grid and compared cell by cell with python3-xlrd's reading;
// workbooks edited through the file object and imported again for the component's rules;
// the file object's own rules and its neutral answers on a sheet that is no worksheet.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>

#include "BiffTestUtil.h"
#include "WorkbookTestUtil.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/DarAvodOffice.h"
#include "spreadsheet/UBiffNumFormat.h"

using namespace bifftest;

namespace {

// A fixture opened through the file object, to be edited and imported from memory.
struct TEditable {
    TBiffFile File;
    explicit TEditable(const std::string& fixture) {
        File.Connect();
        File.OpenFile(Fixture(fixture));
    }
    TBytes Saved() {
        TMemoryStream s;
        File.GetTWorkbook()->SaveToStream(&s);
        return s.Bytes();
    }
};

// An import component bound to a grid, set as the import forms set theirs.
struct TImport {
    ZIzeDavudaVeda Grid{nullptr};
    TDarAvodExcelIO IO{nullptr};
    std::unique_ptr<TOneWorkbookStore> Store;
    std::unique_ptr<TBiffAdapter> Adapter;
    TImport() {
        IO.SezIzeDavudaVeda(&Grid);
        IO.SetGridStartRow(0);
        IO.SetGridStartCol(0);
        IO.Options()->ImportFormulas = false;
    }
    // Later imports read this workbook stream, whatever file they name.
    void From(const TBytes& workbook) {
        Store = std::make_unique<TOneWorkbookStore>(workbook);
        Adapter = std::make_unique<TBiffAdapter>(nullptr);
        Adapter->SetTemplateStore(Store.get());
        IO.SetAdapter(Adapter.get());
    }
    std::string Text(int col, int row) { return Utf8(cp949::ToWide(Grid.GetCellEx(col, row))); }
};

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

// ---- Fixtures against xlrd --------------------------------------------------------------

struct TInteropCase {
    const char* File;
    int Sheet;           // from 0
    const char* XlrdOf;  // the file xlrd reads: the one before its ROW records were removed
};

class GridImportInterop : public ::testing::TestWithParam<TInteropCase> {};

TEST_P(GridImportInterop, EveryCellShowsWhatXlrdReads) {
    const TInteropCase& c = GetParam();
    const zvtest::TRun xlrd = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_display.py '" +
                                                 Fixture(c.XlrdOf) + "' " + std::to_string(c.Sheet) + " 2>&1");
    ASSERT_EQ(xlrd.Status, 0) << xlrd.Output;

    TImport im;
    im.IO.XLSImport(Fixture(c.File), c.Sheet + 1);

    std::map<std::pair<int, int>, std::string> shown;
    for (const std::string& line : Lines(xlrd.Output)) {
        std::vector<std::string> f;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            f.push_back(line.substr(at, tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (f[0] == "D") {
            EXPECT_EQ(im.Grid.GetRowCountEx(), std::stoi(f[1]));
            EXPECT_EQ(im.Grid.GetColCountEx(), std::stoi(f[2]));
        } else if (f[0] == "C") {
            shown[{std::stoi(f[1]), std::stoi(f[2])}] = f[3];
        } else if (f[0] == "M") {
            const int r1 = std::stoi(f[1]), r2 = std::stoi(f[2]), c1 = std::stoi(f[3]), c2 = std::stoi(f[4]);
            const TCellProperties* p = im.Grid.GetGridObject(c1, r1);
            ASSERT_NE(p, nullptr) << line;
            EXPECT_TRUE(p->IsBaseCell()) << line;
            EXPECT_EQ(p->CellSpanX(), c2 - c1) << line;
            EXPECT_EQ(p->CellSpanY(), r2 - r1) << line;
        }
    }
    for (int r = 0; r < im.Grid.GetRowCountEx(); ++r)
        for (int col = 0; col < im.Grid.GetColCountEx(); ++col) {
            // The grid shows a merge's text in each of its cells.
            if (!im.Grid.IsBaseCell(col, r)) continue;
            std::string text = im.Text(col, r);
            for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\\n");
            const auto it = shown.find({r, col});
            EXPECT_EQ(text, it == shown.end() ? std::string() : it->second) << "row " << r << ", column " << col;
        }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GridImportInterop,
                         ::testing::Values(TInteropCase{"import_xlwt.xls", 0, "import_xlwt.xls"},
                                           TInteropCase{"import_xlwt.xls", 1, "import_xlwt.xls"},
                                           TInteropCase{"import_lo.xls", 0, "import_lo.xls"},
                                           TInteropCase{"import_lo.xls", 1, "import_lo.xls"},
                                           TInteropCase{"import_xlwt_norow.xls", 0, "import_xlwt.xls"},
                                           TInteropCase{"import_xlwt_norow.xls", 1, "import_xlwt.xls"},
                                           TInteropCase{"import_lo_norow.xls", 0, "import_lo.xls"},
                                           TInteropCase{"import_lo_norow.xls", 1, "import_lo.xls"}));

// ---- The component's rules, on workbooks edited through the file object ------------------

// The workbook stream with the numerator of every SCL record replaced.
TBytes WithZoomNumerator(TBytes bytes, Word numerator) {
    for (std::size_t pos = 0; pos + 4 <= bytes.size();) {
        const Word id = Word(bytes[pos] | bytes[pos + 1] << 8), size = Word(bytes[pos + 2] | bytes[pos + 3] << 8);
        if (id == 0x00A0) bytes[pos + 4] = Byte(numerator), bytes[pos + 5] = Byte(numerator >> 8);
        pos += 4 + size;
    }
    return bytes;
}

TEST(GridImport, SizesTheGridToTheUsedCellsFromA1) {
    TEditable book("import_xlwt.xls");
    book.File.SetActiveSheet(2);
    book.File.SetCellValue(12, 5, WideString(u"끝"));
    TImport im;
    im.From(book.Saved());
    im.IO.XLSImport("any.xls", 2);
    EXPECT_EQ(im.Grid.GetRowCountEx(), 12);
    EXPECT_EQ(im.Grid.GetColCountEx(), 5);
    EXPECT_EQ(im.Text(0, 0), "second");
    EXPECT_EQ(im.Text(1, 2), "42");
    EXPECT_EQ(im.Text(4, 11), Utf8(u"끝"));
}

TEST(GridImport, ReadsFromXlsStartRowAndColumnOn) {
    TImport im;
    im.IO.SetXlsStartRow(3);
    im.IO.SetXlsStartCol(2);
    im.IO.XLSImport(Fixture("import_xlwt.xls"));
    EXPECT_EQ(im.Grid.GetRowCountEx(), 8);  // rows 3..10
    EXPECT_EQ(im.Grid.GetColCountEx(), 4);  // columns B..E
    EXPECT_EQ(im.Text(0, 0), "87.46");
    EXPECT_EQ(im.Text(3, 0), "2026-03-02");
}

// gnumeric writes text cells with formatting runs as RSTRING records: the grid shows their
// text as it shows any text cell's.
TEST(GridImport, RichTextCellsShowTheirText) {
    TImport im;
    im.IO.XLSImport(Fixture("gnm_rich.xls"));
    EXPECT_EQ(im.Text(0, 0), "plain bold end");
    EXPECT_EQ(im.Text(1, 0), "no runs");
    EXPECT_EQ(im.Text(0, 1), Utf8(u"국어 점수"));
    EXPECT_EQ(im.Text(1, 1), "3");
}

TEST(GridImport, ASheetSmallerThanTheFixedRowsKeepsTheRowCount) {
    TImport im;
    im.Grid.SetRowCountEx(30);
    im.Grid.SetFixedRowsEx(20);
    im.Grid.SetCellEx(0, 25, "old");
    im.IO.XLSImport(Fixture("import_xlwt.xls"), 2);
    EXPECT_EQ(im.Grid.GetRowCountEx(), 30);
    EXPECT_EQ(im.Text(0, 25), "");
    EXPECT_EQ(im.Text(0, 0), "second");
}

TEST(GridImport, MergesAreHeldInsideTheGrid) {
    TEditable book("import_xlwt.xls");
    book.File.SetActiveSheet(2);
    book.File.MergeCells(2, 2, 40, 9);
    TImport im;
    im.From(book.Saved());
    im.IO.AutoResizeGrid = false;
    im.Grid.SetRowCountEx(4);
    im.Grid.SetColCountEx(3);
    im.IO.XLSImport("any.xls", 2);
    const TCellProperties* p = im.Grid.GetGridObject(1, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsBaseCell());
    EXPECT_EQ(p->CellSpanX(), 1);  // columns 1..2 of 3
    EXPECT_EQ(p->CellSpanY(), 2);  // rows 1..3 of 4
    EXPECT_EQ(im.Text(1, 2), "");   // B3 lies inside the merge
}

TEST(GridImport, TheSheetsZoomIsHeldBetween10And400) {
    struct TCase {
        Word Numerator;  // over 100
        int RowHeight;   // the default 255 twentieths at that zoom, in pixels
    } const cases[] = {{100, 17}, {150, 26}, {1000, 68}, {400, 68}, {5, 2}, {10, 2}};
    TEditable book("import_lo.xls");
    book.File.SetSheetZoom(150);
    const TBytes saved = book.Saved();
    for (const TCase& c : cases) {
        TImport im;
        im.From(WithZoomNumerator(saved, c.Numerator));
        im.IO.XLSImport("any.xls", 1);
        EXPECT_EQ(im.Grid.GetDefRowHeightEx(), c.RowHeight) << c.Numerator;
    }
}

TEST(GridImport, TextKeepsItsLineBreaks) {
    TImport im;
    im.IO.XLSImport(Fixture("import_lo.xls"));
    EXPECT_EQ(im.Grid.GetCellEx(2, 6), cp949::FromWide(u"줄\r\n바꿈"));
    im.IO.UseUnicode = true;
    im.IO.XLSImport(Fixture("import_lo.xls"));
    EXPECT_EQ(im.Grid.GetWideCells(2, 6), u"줄\r\n바꿈");
}

TEST(GridImport, SheetsAreChosenByNumberOrByName) {
    struct TCase {
        std::function<void(TDarAvodExcelIO&, const AnsiString&)> Call;
        const char* Message;  // empty: imports the second sheet
    } const cases[] = {
        {[](TDarAvodExcelIO& io, const AnsiString& f) { io.XLSImport(f, 2); }, ""},
        {[](TDarAvodExcelIO& io, const AnsiString& f) { io.XLSImport(f, WideString(u"sHEET2")); }, ""},
        {[](TDarAvodExcelIO& io, const AnsiString& f) { io.XLSImport(f, 5); },
         "The index \"5\" of the property \"ActiveSheet\" is not in the range 1-2"},
        {[](TDarAvodExcelIO& io, const AnsiString& f) { io.XLSImport(f, WideString(u"없음")); },
         "Invalid sheet name: \"없음\""},
        {[](TDarAvodExcelIO& io, const AnsiString& f) { io.XLSImport(f, WideString()); }, "Invalid sheet name: \"\""},
    };
    for (const TCase& c : cases) {
        TImport im;
        const std::string message = MessageOf([&] { c.Call(im.IO, Fixture("import_xlwt.xls")); });
        if (*c.Message) {
            EXPECT_EQ(message, c.Message);
            continue;
        }
        EXPECT_EQ(message, "(nothing raised)");
        EXPECT_EQ(im.Text(0, 0), "second");
        ASSERT_EQ(im.IO.GetSheetNamesCount(), 2);
        EXPECT_EQ(im.IO.GetSheetNames(0), u"성적");
    }
}

TEST(GridImport, FailuresBeforeAndWhileOpening) {
    TDarAvodExcelIO unbound(nullptr);
    EXPECT_EQ(MessageOf([&] { unbound.XLSImport(Fixture("import_xlwt.xls")); }),
              "There is no ZIzeDavudaVeda assigned to this component");
    TImport im;
    im.Grid.SetCellEx(0, 0, "kept");
    EXPECT_EQ(MessageOf([&] { im.IO.XLSImport("/nonexistent/book.xls"); }),
              "Can't find the file \"/nonexistent/book.xls\"");
    EXPECT_EQ(im.Text(0, 0), "kept");
}

TEST(GridImport, CellPropertiesFollowTheCellFormats) {
    TImport im;
    im.IO.Options()->ImportCellProperties = true;
    im.IO.ZoomSaved = false;
    std::vector<std::pair<int, int>> progress;
    im.IO.OnProgress = [&](TObject*, int sheet, int sheets, int row, int rows) {
        EXPECT_EQ(sheet, 1);
        EXPECT_EQ(sheets, 1);
        progress.push_back({row, rows});
    };
    im.IO.XLSImport(Fixture("xlwt_formats.xls"));
    ZIzeDavudaVeda& g = im.Grid;
    // Row 0: 14-point bold italic red; row 1: centred, underlined, struck out; row 3: dark
    // blue on light yellow; row 5: turned by 45 degrees.
    EXPECT_EQ(g.GetFontStyles(0, 0) & (fsBold | fsItalic), TFontStyles(fsBold | fsItalic));
    EXPECT_EQ(g.GetFontColors(0, 0), TColor(0x0000FF));
    EXPECT_EQ(g.GetFontSizes(0, 0), 14);
    EXPECT_EQ(g.GetFontNames(0, 0), cp949::FromWide(u"굴림"));
    EXPECT_EQ(g.GetAlignments(0, 1), taCenter);
    EXPECT_EQ(g.GetFontStyles(0, 1) & (fsUnderline | fsStrikeOut), TFontStyles(fsUnderline | fsStrikeOut));
    EXPECT_EQ(g.GetColors(0, 3), TColor(0x99FFFF));
    EXPECT_EQ(g.GetFontColors(0, 3), TColor(0x800000));
    int angle = 0;
    EXPECT_TRUE(g.IsRotated(0, 5, angle));
    EXPECT_EQ(angle, 45);
    // General alignment goes by the value: text left, numbers right.
    EXPECT_EQ(g.GetAlignments(0, 2), taLeftJustify);
    EXPECT_EQ(g.GetAlignments(1, 2), taRightJustify);
    ASSERT_EQ(int(progress.size()), g.GetRowCountEx());
    EXPECT_EQ(progress.front(), std::make_pair(0, g.GetRowCountEx() - 1));
    EXPECT_EQ(progress.back(), std::make_pair(g.GetRowCountEx() - 1, g.GetRowCountEx() - 1));
}

// A damaged copy of a formatted sheet names one cell far down and to the right. With the cell
// properties on, the grid reaches that cell, but properties are made only for the rows that
// hold cells and for what shows in the rows between (a comment, a small merge): never one per
// empty cell down to the far row, and never one per cell of a merge that covers most of the
// sheet. The formatted cells keep their look.
TEST(GridImport, CellPropertiesOfADamagedSheetStayWithTheCellsItHolds) {
    constexpr int FarRow = 62736, FarCol = 134;  // from 1, as the workbook counts
    const struct {
        const char* Name;
        std::function<void(TBiffFile&)> Damage;
        bool CommentShown;
        TPoint Probe, Base;  // a grid cell, and the first cell of the merge that holds it
    } cases[] = {
        {"far cell", [](TBiffFile&) {}, false, {2, 40000}, {2, 40000}},
        {"comment and merge in empty rows",
         [](TBiffFile& f) {
             TImageProperties box;
             box.Col1 = 4, box.Row1 = 30000, box.Col2 = 6, box.Row2 = 30003;
             f.SetCellComment(30000, 3, u"note", box);
             f.MergeCells(40000, 2, 40001, 3);
         },
         true, {2, 40000}, {1, 39999}},
        // Past the room for merged cells: left out, its cells show as they are.
        {"merge down to the far row", [](TBiffFile& f) { f.MergeCells(20, 2, FarRow, FarCol); }, false,
         {2, 40000}, {2, 40000}},
        // The first ones fit, the rest are left out.
        {"many merges over the same rows",
         [](TBiffFile& f) {
             for (int c = 2; c <= 200; c += 2) f.MergeCells(20, c, FarRow - 1, c + 1);
         },
         false, {2, 40000}, {1, 19}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditable book("xlwt_formats.xls");
        book.File.SetCellValue(FarRow, FarCol, TBiffVariant(WideString(u"far")));
        c.Damage(book.File);
        TImport im;
        im.From(book.Saved());
        im.IO.Options()->ImportCellProperties = true;
        im.IO.ZoomSaved = false;
        const long before = TCellProperties::LiveCount();
        im.IO.XLSImport("damaged.xls");
        ZIzeDavudaVeda& g = im.Grid;
        EXPECT_EQ(g.GetRowCountEx(), FarRow);
        EXPECT_EQ(g.GetColCountEx(), FarCol);
        EXPECT_EQ(im.Text(FarCol - 1, FarRow - 1), "far");
        // The sheet holds fewer than 20 rows with cells: their properties and the merged
        // cells at most (before: one for each of the 8.4 million cells).
        EXPECT_LE(TCellProperties::LiveCount() - before, 20 * FarCol + MaxImportMergedCells);
        EXPECT_EQ(g.GetFontStyles(0, 0) & (fsBold | fsItalic), TFontStyles(fsBold | fsItalic));
        EXPECT_EQ(g.GetFontColors(0, 0), TColor(0x0000FF));
        EXPECT_EQ(g.GetFontSizes(0, 0), 14);
        EXPECT_EQ(g.GetAlignments(0, 1), taCenter);
        EXPECT_EQ(g.GetColors(0, 3), TColor(0x99FFFF));
        EXPECT_EQ(g.GetFontColors(0, 3), TColor(0x800000));
        AnsiString comment;
        EXPECT_EQ(g.IsComment(2, 29999, comment), c.CommentShown);
        if (c.CommentShown) {
            EXPECT_EQ(comment, "note");
        }
        EXPECT_EQ(g.BaseCell(c.Probe.X, c.Probe.Y), c.Base);
    }
}

// A sheet gnumeric saved with every column's width set declares all 256 columns on every row
// though it holds cells in a few: with the cell properties, properties are made for the cells
// it holds (a filled column's BLANK cells among them), not for every column each row declares,
// and those cells look as their formats say.
TEST(GridImport, CellPropertiesFollowTheCellsASheetHoldsNotTheColumnsItsRowsDeclare) {
    constexpr int Rows = 300, HeldCells = 300 + 100 + 1 + 300;  // A, B, C1 and E
    TImport plain;
    plain.IO.XLSImport(Fixture("gnm_sparse.xls"));
    TImport im;
    im.IO.Options()->ImportCellProperties = true;
    im.IO.ZoomSaved = false;
    const long before = TCellProperties::LiveCount();
    im.IO.XLSImport(Fixture("gnm_sparse.xls"));
    ZIzeDavudaVeda& g = im.Grid;
    ASSERT_EQ(g.GetRowCountEx(), Rows);
    ASSERT_EQ(g.GetColCountEx(), 256);
    // Before: one for each of the 76,800 cells the rows declare.
    EXPECT_LE(TCellProperties::LiveCount() - before, HeldCells);
    for (int r = 0; r < Rows; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        for (int c = 0; c < 6; ++c) ASSERT_EQ(im.Text(c, r), plain.Text(c, r)) << "column " << c;
        EXPECT_EQ(im.Text(0, r), std::to_string(r * 7 % 1000));
        EXPECT_EQ(g.GetAlignments(0, r), taRightJustify);
        EXPECT_EQ(g.GetFontSizes(0, r), 10);
        EXPECT_EQ(g.GetColors(0, r), TColor(0xFFFFFF));
        if (r % 3 == 0) {
            EXPECT_EQ(g.GetAlignments(1, r), taLeftJustify);
        }
        EXPECT_EQ(g.GetColors(4, r), TColor(0x00FFFF));
    }
    EXPECT_EQ(im.Text(2, 0), "head");
    EXPECT_EQ(g.GetFontStyles(2, 0) & fsBold, TFontStyles(fsBold));
    EXPECT_EQ(g.GetFontNames(2, 0), "Sans");
}

TEST(GridImport, PropertySettersHoldTheirRanges) {
    TDarAvodExcelIO io(nullptr);
    EXPECT_EQ(io.GridStartRow(), 1);
    io.SetGridStartRow(-3);
    io.SetGridStartCol(0);
    io.SetXlsStartCol(0);
    io.SetXlsStartRow(-1);
    EXPECT_EQ(io.GridStartRow(), 1);
    EXPECT_EQ(io.GridStartCol(), 0);
    EXPECT_EQ(io.XlsStartCol(), 1);
    EXPECT_EQ(io.XlsStartRow(), 1);
    for (auto [given, held] : {std::pair{5, 10}, {10, 10}, {250, 250}, {400, 400}, {1000, 400}}) {
        io.SetZoom(given);
        EXPECT_EQ(io.Zoom(), held) << given;
    }
}

TEST(GridImport, OptionsAssignCopiesTheImportSwitchesOnly) {
    TZEGIOOptions a, b;
    a.ImportCellProperties = true;
    a.ImportCellFormats = false;
    a.ImportCellSizes = false;
    a.ImportImages = false;
    a.ImportFormulas = false;
    b.Assign(&a);
    EXPECT_TRUE(b.ImportCellProperties);
    EXPECT_FALSE(b.ImportCellFormats);
    EXPECT_FALSE(b.ImportCellSizes);
    EXPECT_FALSE(b.ImportImages);
    EXPECT_TRUE(b.ImportFormulas);
}

// ---- The file object ----------------------------------------------------------------------

TEST(BiffFile, PaletteEntriesOneTo56OnlyTheRestIsBlack) {
    TEditable book("import_xlwt.xls");
    const std::pair<int, LongWord> cases[] = {{1, 0x000000}, {2, 0xFFFFFF}, {3, 0x0000FF}, {130, 0xFFFFFF},
                                              {0, 0},        {57, 0},        {127, 0},        {128, 0}};
    for (auto [index, colour] : cases) EXPECT_EQ(book.File.GetColorPalette(Byte(index)), colour) << index;
}

TEST(BiffFile, AnActiveSheetOutsideTheSheetsRaisesTheIndexMessage) {
    const std::function<void(TBiffFile&)> calls[] = {
        [](TBiffFile& f) { f.MaxRow(); },          [](TBiffFile& f) { f.GetCellValue(1, 1); },
        [](TBiffFile& f) { f.DeleteSheet(1); },    [](TBiffFile& f) { f.GetActiveSheetName(); },
        [](TBiffFile& f) { f.GetSheetZoom(); },
    };
    for (int active : {0, 3}) {
        for (const auto& call : calls) {
            TEditable book("import_xlwt.xls");
            book.File.SetActiveSheet(active);
            EXPECT_EQ(MessageOf([&] { call(book.File); }),
                      "The index \"" + std::to_string(active) + "\" of the property \"ActiveSheet\" is not in the range 1-2");
            EXPECT_EQ(book.File.SheetCount(), 2);
        }
    }
}

TEST(BiffFile, DeleteSheetKeepsOneSheetAndAnActiveOne) {
    TEditable book("import_xlwt.xls");
    book.File.SetActiveSheet(2);
    EXPECT_EQ(MessageOf([&] { book.File.DeleteSheet(2); }), "There are not visible sheets on the file");
    book.File.DeleteSheet(1);
    EXPECT_EQ(book.File.SheetCount(), 1);
    EXPECT_EQ(book.File.GetActiveSheet(), 1);
    EXPECT_EQ(book.File.GetActiveSheetName(), u"성적");
}

// After BeginSheet a row above 0 picks among the pictures whose anchor starts in that row,
// in drawing order; a row of 0 or below takes the sheet's drawing index. The list is what
// BeginSheet found: a picture added later is counted only after the next BeginSheet.
TEST(BiffFile, PicturesAreFoundByTheRowTheyStartIn) {
    TBiffFile f;
    f.Connect();
    f.NewFile(1);
    const std::pair<Integer, Byte> added[] = {{2, 10}, {5, 20}, {2, 30}, {7, 40}};  // row, first byte
    for (auto [row, tag] : added)
        f.AddImage({tag, 1, 2}, xli_Png, TImageProperties{1, 0, row, 0, 2, 0, row + 1, 0, u""}, at_MoveAndResize);
    f.BeginSheet();
    auto firstByte = [&](Integer row, Integer index) {
        TMemoryStream bytes;
        TBiffImgTypes type;
        TClientAnchor at;
        f.GetPicture(row, index, &bytes, type, at);
        EXPECT_EQ(type, xli_Png);
        EXPECT_EQ(at.Row1, row > 0 ? row : at.Row1) << "anchors read with rows from 1";
        return bytes.Bytes().empty() ? -1 : Integer(bytes.Bytes()[0]);
    };
    const struct {
        Integer Row, Count;
        std::vector<Integer> Tags;
    } rows[] = {{2, 2, {10, 30}}, {5, 1, {20}}, {7, 1, {40}}, {1, 0, {}}, {3, 0, {}}, {-1, 4, {10, 20, 30, 40}}};
    for (const auto& r : rows) {
        EXPECT_EQ(f.GetPicturesCount(r.Row), r.Count) << r.Row;
        for (Integer i = 0; i < Integer(r.Tags.size()); ++i) EXPECT_EQ(firstByte(r.Row, i), r.Tags[std::size_t(i)]) << r.Row;
        EXPECT_EQ(MessageOf([&] { firstByte(r.Row, r.Count); }),
                  "The index \"" + std::to_string(r.Count) + "\" of the property \"ImageIndex\" is not in the range 0-" +
                      std::to_string(r.Count - 1))
            << r.Row;
    }

    f.AddImage({50}, xli_Png, TImageProperties{1, 0, 5, 0, 2, 0, 6, 0, u""}, at_MoveAndResize);
    EXPECT_EQ(f.GetPicturesCount(5), 1) << "not until BeginSheet";
    f.BeginSheet();
    EXPECT_EQ(f.GetPicturesCount(5), 2);
    EXPECT_EQ(firstByte(5, 1), 50);
}

// Three pictures added through the file object: PNG bytes told apart by their first byte,
// anchored in rows 2, 5 and 2, named by their file names.
struct TPictured {
    TBiffFile File;
    TPictured() {
        File.Connect();
        File.NewFile(1);
        const struct {
            Byte Tag;
            Integer Row;
            const char16_t* Name;
        } added[] = {{10, 2, u"first"}, {20, 5, u"second"}, {30, 2, u"third"}};
        for (const auto& a : added)
            File.AddImage({a.Tag, 1, 2}, xli_Png, TImageProperties{1, 0, a.Row, 0, 2, 0, a.Row + 1, 0, a.Name},
                          at_MoveAndResize);
        File.BeginSheet();
    }
};

// Each picture by drawing index as its first byte (a bitmap as "bmp" and its size), its anchor
// (cells from 1) and flag, then the store as entries/references.
std::vector<std::string> PictureState(TBiffFile& f) {
    std::vector<std::string> out;
    for (Integer i = 0; i < f.GetPicturesCount(0); ++i) {
        TMemoryStream bytes;
        TBiffImgTypes type;
        TClientAnchor a;
        f.GetPicture(0, i, &bytes, type, a);
        const TBytes b = bytes.Bytes();
        out.push_back((type == xli_Bmp ? "bmp" + std::to_string(b.size()) : std::to_string(b.empty() ? -1 : b[0])) +
                      " r" + std::to_string(a.Row1) + " c" + std::to_string(a.Col1) + "-" + std::to_string(a.Col2) +
                      " f" + std::to_string(a.Flag));
    }
    const TOdrawBStoreRecord* store = f.GetTWorkbook()->Globals().DrawingGroup().GetRecordCache()->BStoreRecord;
    Cardinal refs = 0;
    for (int e = 1; store && e <= store->Children.Count(); ++e) refs += store->Entry(e)->References();
    out.push_back("store " + std::to_string(store ? store->Children.Count() : 0) + "/" + std::to_string(refs));
    return out;
}

// What one picture operation leaves, read at once and again after a save and a reload; an
// operation that raises changes nothing.
TEST(BiffFile, PictureOperationsTable) {
    const TImageProperties moved{3, 100, 9, 50, 4, 200, 11, 20, u""};
    const std::vector<std::string> start = {"10 r2 c1-2 f0", "20 r5 c1-2 f0", "30 r2 c1-2 f0", "store 3/3"};
    auto range = [](Integer index, const char* property, Integer last) {
        return "The index \"" + std::to_string(index) + "\" of the property \"" + property +
               "\" is not in the range 0-" + std::to_string(last);
    };
    const struct TCase {
        const char* What;
        std::function<void(TBiffFile&)> Do;
        std::string Message;  // empty: no error
        std::vector<std::string> After;
    } cases[] = {
        {"row 2, second: drawing 2 replaced, its old entry released",
         [](TBiffFile& f) { f.AssignPicture(2, 1, {40, 1, 2}, xli_Png); }, "",
         {"10 r2 c1-2 f0", "20 r5 c1-2 f0", "40 r2 c1-2 f0", "store 3/3"}},
        {"drawing 1 given drawing 0's bytes shares its entry",
         [](TBiffFile& f) { f.AssignPicture(0, 1, {10, 1, 2}, xli_Png); }, "",
         {"10 r2 c1-2 f0", "10 r5 c1-2 f0", "30 r2 c1-2 f0", "store 2/3"}},
        {"the same bytes again change nothing", [](TBiffFile& f) { f.AssignPicture(-1, 2, {30, 1, 2}, xli_Png); }, "",
         start},
        {"empty bytes clear", [](TBiffFile& f) { f.AssignPicture(-1, 0, {}, xli_Png); }, "",
         {"bmp68 r2 c1-2 f0", "20 r5 c1-2 f0", "30 r2 c1-2 f0", "store 3/3"}},
        {"with properties: bytes and anchor",
         [&](TBiffFile& f) { f.AssignPicture(5, 0, {50, 1}, xli_Jpeg, moved, at_DontMoveAndDontResize); }, "",
         {"10 r2 c1-2 f0", "50 r9 c3-4 f3", "30 r2 c1-2 f0", "store 3/3"}},
        {"properties, move without resizing",
         [&](TBiffFile& f) { f.AssignPictureProperties(2, 0, moved, at_MoveAndDontResize); }, "",
         {"10 r9 c3-4 f2", "20 r5 c1-2 f0", "30 r2 c1-2 f0", "store 3/3"}},
        {"properties, move and resize",
         [&](TBiffFile& f) {
             f.AssignPictureProperties(0, 1, moved, at_DontMoveAndDontResize);
             f.AssignPictureProperties(0, 1, moved, at_MoveAndResize);
         },
         "", {"10 r2 c1-2 f0", "20 r9 c3-4 f0", "30 r2 c1-2 f0", "store 3/3"}},
        {"delete the first", [](TBiffFile& f) { f.DeleteImage(0); }, "",
         {"20 r5 c1-2 f0", "30 r2 c1-2 f0", "store 2/2"}},
        {"delete the last", [](TBiffFile& f) { f.DeleteImage(2); }, "",
         {"10 r2 c1-2 f0", "20 r5 c1-2 f0", "store 2/2"}},
        {"clear one of two sharing an entry",
         [](TBiffFile& f) {
             f.AssignPicture(0, 2, {10, 1, 2}, xli_Png);
             f.ClearImage(0);
         },
         "", {"bmp68 r2 c1-2 f0", "20 r5 c1-2 f0", "10 r2 c1-2 f0", "store 3/3"}},
        {"delete: -1", [](TBiffFile& f) { f.DeleteImage(-1); }, range(-1, "ImageIndex", 3), start},
        {"delete: 3", [](TBiffFile& f) { f.DeleteImage(3); }, range(3, "ImageIndex", 3), start},
        {"clear: 3", [](TBiffFile& f) { f.ClearImage(3); }, range(3, "ImageIndex", 3), start},
        {"clear: -1", [](TBiffFile& f) { f.ClearImage(-1); }, range(-1, "ImageIndex", 3), start},
        {"row 2 has two", [](TBiffFile& f) { f.AssignPicture(2, 2, {40}, xli_Png); }, range(2, "ImageIndex", 1), start},
        {"row 5 has one", [&](TBiffFile& f) { f.AssignPictureProperties(5, 1, moved, at_MoveAndResize); },
         range(1, "ImageIndex", 0), start},
        {"row 3 has none", [](TBiffFile& f) { f.GetPictureName(3, 0); }, range(0, "ImageIndex", -1), start},
        {"a row past the sheet has none", [](TBiffFile& f) { f.AssignPicture(70000, 0, {40}, xli_Png); },
         range(0, "ImageIndex", -1), start},
        {"drawing 3", [](TBiffFile& f) { f.AssignPicture(0, 3, {40}, xli_Png); }, range(3, "ImageIndex", 2), start},
        {"drawing -1", [](TBiffFile& f) { f.GetPictureName(-5, -1); }, range(-1, "ImageIndex", 2), start},
        {"a row 0 in the properties is row -1",
         [](TBiffFile& f) {
             f.AssignPicture(0, 1, {40}, xli_Png, TImageProperties{1, 0, 0, 0, 2, 0, 1, 0, u""}, at_MoveAndResize);
         },
         range(-1, "Row", 65535), start},
        {"column 257", [](TBiffFile& f) {
             f.AssignPictureProperties(0, 1, TImageProperties{1, 0, 1, 0, 257, 0, 2, 0, u""}, at_MoveAndResize);
         },
         range(256, "Column", 255), start},
        {"bytes of no known kind", [](TBiffFile& f) { f.AssignPicture(0, 1, {40}, xli_Unknown); },
         "Picture of an unknown kind", start},
        {"a WMF without its placeable header",
         [&](TBiffFile& f) { f.AssignPicture(0, 1, {40}, xli_Wmf, moved, at_MoveAndResize); },
         "Metafile picture without its placeable header", start},
    };
    for (const TCase& c : cases) {
        TPictured p;
        const std::string message = MessageOf([&] { c.Do(p.File); });
        if (c.Message.empty())
            EXPECT_EQ(message, "(nothing raised)") << c.What;
        else
            EXPECT_NE(message.find(c.Message), std::string::npos) << c.What << ": " << message;
        EXPECT_EQ(PictureState(p.File), c.After) << c.What;
        TMemoryStream saved;
        p.File.Save(false, "", {}, {}, &saved);
        TBiffFile back;
        back.Connect();
        saved.SetPosition(0);
        back.LoadFromStream(&saved);
        EXPECT_EQ(PictureState(back), c.After) << c.What << ", saved and read again";
    }
}

// Row lists after the operations: a deletion takes its entry out and moves the later drawings
// up; a moved picture stays in the row BeginSheet found it in until the next BeginSheet. The
// anchor is stored with cells from 0.
TEST(BiffFile, PicturesByRowFollowTheOperations) {
    TPictured p;
    TBiffFile& f = p.File;
    EXPECT_EQ(f.GetPictureName(2, 0), u"first");
    EXPECT_EQ(f.GetPictureName(2, 1), u"third");
    EXPECT_EQ(f.GetPictureName(5, 0), u"second");
    EXPECT_EQ(f.GetPictureName(0, 1), u"second");
    f.AssignPicture(2, 1, {40}, xli_Png);
    EXPECT_EQ(f.GetPictureName(-1, 2), u"third") << "new bytes keep the name";

    f.AssignPictureProperties(5, 0, TImageProperties{3, 100, 9, 50, 4, 200, 11, 20, u""}, at_MoveAndDontResize);
    const TClientAnchor stored = f.GetTWorkbook()->GetWorkSheets(0)->Drawing().GetAnchor(1);
    EXPECT_EQ((std::vector<Integer>{stored.Flag, stored.Col1, stored.Dx1, stored.Row1, stored.Dy1, stored.Col2,
                                    stored.Dx2, stored.Row2, stored.Dy2}),
              (std::vector<Integer>{2, 2, 100, 8, 50, 3, 200, 10, 20}));
    EXPECT_EQ(f.GetPicturesCount(5), 1);
    EXPECT_EQ(f.GetPicturesCount(9), 0);
    f.BeginSheet();
    EXPECT_EQ(f.GetPicturesCount(5), 0);
    EXPECT_EQ(f.GetPictureName(9, 0), u"second");

    f.DeleteImage(0);  // "first", row 2
    EXPECT_EQ(f.GetPicturesCount(0), 2);
    EXPECT_EQ(f.GetPicturesCount(2), 1);
    EXPECT_EQ(f.GetPictureName(2, 0), u"third");
    EXPECT_EQ(f.GetPictureName(9, 0), u"second");
    f.ClearImage(1);
    TMemoryStream bytes;
    TBiffImgTypes type;
    TClientAnchor at;
    f.GetPicture(2, 0, &bytes, type, at);
    EXPECT_EQ(type, xli_Bmp);
    TBytes empty(54, 0);  // one white pixel, as an empty picture shows
    empty[0] = 40, empty[4] = 1, empty[8] = 1, empty[12] = 1, empty[14] = 1;
    empty[24] = 0x12, empty[25] = 0x0B, empty[28] = 0x12, empty[29] = 0x0B;
    empty[40] = 0xFF, empty[41] = 0xFF, empty[42] = 0xFF;
    TBytes expected{'B', 'M'};
    expected.resize(14, 0);
    expected.insert(expected.end(), empty.begin(), empty.end());
    EXPECT_EQ(bytes.Bytes(), expected);

    f.DeleteImage(1);
    f.DeleteImage(0);
    EXPECT_EQ(f.GetPicturesCount(0), 0);
    EXPECT_EQ(f.GetPicturesCount(2), 0);
    EXPECT_EQ(f.GetPicturesCount(9), 0);
    EXPECT_EQ(MessageOf([&] { f.DeleteImage(0); }),
              "The index \"0\" of the property \"ImageIndex\" is not in the range 0-0");
    EXPECT_EQ(MessageOf([&] { f.GetPictureName(9, 0); }),
              "The index \"0\" of the property \"ImageIndex\" is not in the range 0--1");
    f.EndSheet();
}

// The name LibreOffice gave the fixture's picture (its draw:name).
TEST(BiffFile, APictureNameFromLibreOffice) {
    TEditable book("lo_objects.xls");
    book.File.BeginSheet();
    ASSERT_EQ(book.File.GetPicturesCount(0), 1);
    EXPECT_EQ(book.File.GetPictureName(0, 0), u"그림");
    const TClientAnchor a = book.File.GetTWorkbook()->GetWorkSheets(0)->Drawing().GetAnchor(0);
    EXPECT_EQ(book.File.GetPicturesCount(a.Row1 + 1), 1);
    EXPECT_EQ(book.File.GetPictureName(a.Row1 + 1, 0), u"그림");
}

TEST(BiffFile, CellsFormatsAndExtent) {
    TEditable book("import_xlwt_norow.xls");
    TBiffFile& f = book.File;
    EXPECT_TRUE(VarIsEmpty(f.GetCellValue(40, 3)));
    EXPECT_EQ(f.GetCellFormat(40, 3), -1);
    EXPECT_EQ(f.GetFormatList(100000).Font.Name, f.GetFormatList(0).Font.Name);
    EXPECT_EQ(f.GetFormatList(-1).Format, f.GetFormatList(0).Format);
    EXPECT_EQ(f.GetFormatList(f.GetCellFormat(3, 2)).Format, u"0.00");
    // Without ROW records the cells alone give the extent.
    EXPECT_EQ(f.MaxRow(), 10);
    EXPECT_EQ(f.MaxCol(), 5);
    EXPECT_FALSE(f.IsEmptyRow(3));
    EXPECT_TRUE(f.IsEmptyRow(6));
    EXPECT_TRUE(f.IsEmptyRow(11));
    const TBiffCellRange header = f.GetCellMergedBounds(1, 3);
    EXPECT_EQ(header, (TBiffCellRange{1, 1, 5, 1}));
    EXPECT_EQ(f.GetCellMergedBounds(4, 4), (TBiffCellRange{4, 4, 4, 4}));
}

TEST(BiffFile, ANameWithoutExtensionFindsTheXlsFile) {
    zvtest::TTempDir dir;
    zvtest::WriteFileBytes(dir.File("book.xls"), zvtest::ReadFileBytes(Fixture("import_lo.xls")));
    TBiffFile f;
    f.Connect();
    f.OpenFile(dir.File("book"));
    EXPECT_EQ(f.SheetCount(), 2);
    EXPECT_EQ(MessageOf([&] { f.OpenFile(dir.File("other")); }),
              "Can't find the file \"" + dir.File("other") + "\"");
}

// A name that is there but is no ordinary file is named for what it is; the open workbook stays.
TEST(BiffFile, AFolderOrAPipeGivenAsTheWorkbookIsNamedForWhatItIs) {
    zvtest::TTempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    std::filesystem::create_directory(dir.File("marks.xls"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.xls").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(dir.File("gone.xls").c_str(), dir.File("broken.xls").c_str()), 0);
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("folder"), "\"" + dir.File("folder") + "\" is a folder, not a workbook file"},
        {dir.File("marks"), "\"" + dir.File("marks.xls") + "\" is a folder, not a workbook file"},
        {dir.File("pipe.xls"), "\"" + dir.File("pipe.xls") + "\" is not an ordinary file (a pipe, a device or a broken link)"},
        {dir.File("pipe"), "\"" + dir.File("pipe.xls") + "\" is not an ordinary file (a pipe, a device or a broken link)"},
        {dir.File("broken.xls"), "\"" + dir.File("broken.xls") + "\" is not an ordinary file (a pipe, a device or a broken link)"},
        {dir.File("gone.xls"), "Can't find the file \"" + dir.File("gone.xls") + "\""},
    };
    TBiffFile f;
    f.Connect();
    f.OpenFile(Fixture("import_lo.xls"));
    for (const auto& [path, message] : cases) EXPECT_EQ(MessageOf([&] { f.OpenFile(path); }), message);
    EXPECT_EQ(f.SheetCount(), 2);
}

TEST(BiffFile, Biff8ClipboardCarriesARangeWithItsFormatsAndPastesItClipped) {
    TMemoryClipboardService memory;
    IClipboardService* previous = SetClipboardService(&memory);
    auto restore = ScopeExit([&] { SetClipboardService(previous); });
    // The engine alone has no clipboard: a copy goes nowhere and a paste finds nothing.
    {
        TEditable alone("import_xlwt.xls");
        alone.File.CopyToClipboard(TBiffCellRange{2, 3, 4, 4});
        EXPECT_FALSE(memory.HasText());
        memory.SetText("7");
        alone.File.PasteFromClipboard(100, 1);
        EXPECT_TRUE(VarIsEmpty(alone.File.GetCellValue(100, 1)));
        memory.Clear();
    }
    // The program's start-up gives it the platform's clipboard.
    DarAvodOffice::Initialize();
    auto finalize = ScopeExit([] { DarAvodOffice::Finalize(); });

    TBiffFile empty;
    empty.Connect();
    empty.NewFile(1);
    empty.CopyToClipboard();  // an empty sheet: no range, nothing copied
    EXPECT_FALSE(memory.HasText());
    EXPECT_FALSE(memory.HasFormat("Biff8"));

    TEditable book("import_xlwt.xls");
    book.File.CopyToClipboard(TBiffCellRange{2, 3, 4, 4});  // B3:D4
    EXPECT_TRUE(memory.HasFormat("Biff8"));
    EXPECT_EQ(memory.GetText(), "87.46\t12,346\t88%\r\n92.50\t1,234,567\t50%\r\n");

    TBiffFile& target = empty;
    target.PasteFromClipboard(2, 2);
    target.PasteFromClipboard(65535, 255);  // only the top-left 2 x 2 fits
    struct TCase {
        Integer Row, Col;
        double Value;
        const char16_t* Format;
    } const cases[] = {{2, 2, 87.456, u"0.00"},       {2, 3, 12345.6, u"#,##0"},        {3, 4, 0.5, u"0%"},
                       {65535, 255, 87.456, u"0.00"}, {65536, 256, 1234567, u"#,##0"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(VarToDouble(target.GetCellValue(c.Row, c.Col)), c.Value) << c.Row << "," << c.Col;
        EXPECT_EQ(target.GetFormatList(target.GetCellFormat(c.Row, c.Col)).Format, c.Format) << c.Row << "," << c.Col;
    }

    // A cell whose XF the source does not have takes the source's XF 0.
    book.File.SetCellValueX(1, 1, TBiffCellValue{5.0, 500, false});
    book.File.CopyToClipboard(TBiffCellRange{1, 1, 1, 1});
    target.PasteFromClipboard(10, 1);
    EXPECT_EQ(VarToDouble(target.GetCellValue(10, 1)), 5.0);
    EXPECT_EQ(target.GetCellFormat(10, 1), target.AddFormat(book.File.GetFormatList(0)));
}

TEST(BiffFile, ASheetThatIsNoWorksheetGivesNeutralValues) {
    TOneWorkbookStore store(ChartOnlyWorkbook());
    TBiffAdapter adapter(nullptr);
    adapter.SetTemplateStore(&store);
    std::unique_ptr<TWorkbookFile> f(adapter.GetWorkbook());
    f->Connect();
    f->OpenFile("chart.xls");
    ASSERT_EQ(f->SheetCount(), 1);
    EXPECT_FALSE(f->IsWorksheet(1));
    f->SetCellValue(1, 1, 5.0);
    f->SetCellFormula(1, 2, u"=1+1");
    f->SetCellComment(1, 1, u"note", TImageProperties{2, 0, 1, 0, 4, 0, 4, 0, u""});
    f->SetRowOutlineLevel(1, 3, 2);
    f->BeginSheet();
    const std::pair<const char*, std::function<Integer()>> answers[] = {
        {"MaxRow 0", [&] { return f->MaxRow(); }},
        {"MaxCol 0", [&] { return f->MaxCol(); }},
        {"cell format -1", [&] { return f->GetCellFormat(1, 1) + 1; }},
        {"row format 0", [&] { return f->GetRowFormat(1); }},
        {"column format -1", [&] { return f->GetColumnFormat(1) + 1; }},
        {"width 0", [&] { return f->GetColumnWidth(1); }},
        {"height 0", [&] { return f->GetRowHeight(1); }},
        {"default width 10", [&] { return f->GetDefaultColWidth() - 10; }},
        {"default height 255", [&] { return f->GetDefaultRowHeight() - 255; }},
        {"outline 0", [&] { return f->GetRowOutlineLevel(1); }},
        {"zoom 100", [&] { return f->GetSheetZoom() - 100; }},
        {"formula empty", [&] { return Integer(f->GetCellFormula(1, 1).size()); }},
        {"value empty", [&] { return Integer(!VarIsEmpty(f->GetCellValue(1, 1))); }},
        {"row empty", [&] { return Integer(!f->IsEmptyRow(1)); }},
        {"merge the cell", [&] { return Integer(!(f->GetCellMergedBounds(2, 3) == TBiffCellRange{3, 2, 3, 2})); }},
        {"pictures 0", [&] { return f->GetPicturesCount(-1) + f->GetPicturesCount(1); }},
        {"comments 0", [&] { return f->GetCommentsCount(1); }},
        {"comment empty", [&] { return Integer(f->GetCommentText(1, 0).size() + f->GetCellComment(1, 1).size()); }},
        {"comment column 1", [&] { return f->GetCommentColumn(1, 0) - 1; }},
        {"picture name empty",
         [&] { return Integer(f->GetPictureName(-1, 0).size() + f->GetPictureName(1, 5).size()); }},
        {"no picture", [&] {
             TMemoryStream bytes;
             TBiffImgTypes type = xli_Png;
             TClientAnchor at{1, 1, 1, 1, 1, 1, 1, 1, 1};
             f->GetPicture(-1, 0, &bytes, type, at);
             return Integer(bytes.Size()) + Integer(type != xli_Unknown) + at.Flag + at.Row1 + at.Col2;
         }},
        {"picture changes do nothing", [&] {
             f->AssignPicture(-1, 0, {1, 2}, xli_Png);
             f->AssignPicture(1, 3, {1, 2}, xli_Png, TImageProperties{1, 0, 1, 0, 2, 0, 2, 0, u""}, at_MoveAndResize);
             f->AssignPictureProperties(-1, 7, TImageProperties{1, 0, 1, 0, 2, 0, 2, 0, u""}, at_DontMoveAndDontResize);
             f->AddImage({1, 2}, xli_Png, TImageProperties{1, 0, 1, 0, 2, 0, 2, 0, u""}, at_MoveAndResize);
             f->DeleteImage(0);
             f->ClearImage(-1);
             f->EndSheet();
             return f->GetPicturesCount(-1);
         }},
    };
    for (const auto& [what, answer] : answers) EXPECT_EQ(answer(), 0) << what;
}

}  // namespace

namespace {

// A one-sheet workbook, saved: case k's value under its format in column k + 1, on each of the
// first rows rows.
template <class TCases>
TBytes FormattedColumns(const TCases& cases, int rows = 1) {
    TBiffFile book;
    book.Connect();
    book.NewFile(1);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        TDreFormat format = book.GetFormatList(15);
        format.Format = cases[k].Format;
        const Integer xf = book.AddFormat(format);
        for (Integer r = 1; r <= rows; ++r) {
            book.SetCellValue(r, Integer(k) + 1, cases[k].Value);
            book.SetCellFormat(r, Integer(k) + 1, xf);
        }
    }
    TMemoryStream saved;
    book.GetTWorkbook()->SaveToStream(&saved);
    return saved.Bytes();
}

}  // namespace

// Without cell formats a number goes into the grid as a date, a time or a number by what its
// format shows; a format with both, and a text, as the format renders it. Cells of one format
// alternate with others, as the import keeps each format it has read.
TEST(GridImport, WithoutCellFormatsNumbersKeepTheirKind) {
    enum TKind { Date, Time, Float, Text };
    struct TCase {
        TBiffVariant Value;
        const char16_t* Format;
        TKind Kind;
        const char16_t* Shown = u"";
    } const cases[] = {
        {45000.0, u"yyyy-mm-dd", Date},
        {0.75, u"hh:mm", Time},
        {45000.75, u"yyyy-mm-dd hh:mm", Text, u"2023-03-15 18:00"},
        {2.5, u"0.00", Float},
        {Int64(7), u"0.00", Float},  // the file holds it as a number
        {Int64(5000000000), u"0", Float},
        {Int64(45001), u"yyyy\"년\" m\"월\" d\"일\"", Date},
        {WideString(u"글"), u"\"<\"@\">\"", Text, u"<글>"},
        {0.5, u"[Red]h:mm AM/PM", Time},
        {45000.0, u"yyyy-mm-dd", Date},
        {-3.0, u"yyyy-mm-dd;\"neg\"", Date},
        {true, u"0", Text, u"TRUE"},
    };
    TImport im;
    im.From(FormattedColumns(cases));
    im.IO.Options()->ImportCellFormats = false;
    im.IO.XLSImport("any.xls");
    ZIzeDavudaVeda expected{nullptr};
    expected.SetColCountEx(int(std::size(cases)));
    expected.SetRowCountEx(1);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const int col = int(k);
        const TCase& c = cases[k];
        const double number = c.Kind == Text ? 0 : VarToDouble(c.Value);
        if (c.Kind == Date) expected.SetDates(col, 0, TDateTime(number));
        else if (c.Kind == Time) expected.SetTimes(col, 0, TDateTime(number));
        else if (c.Kind == Float) expected.SetFloats(col, 0, number);
        else expected.SetCellEx(col, 0, cp949::FromWide(c.Shown));
        EXPECT_EQ(im.Text(col, 0), Utf8(cp949::ToWide(expected.GetCellEx(col, 0)))) << Utf8(c.Format);
    }
}

// Formats that write General beside a sign or text, or a point with no digit before it, show
// what they say in the grid: with the cell formats alone (numbers written straight in code page
// form) and with the cell properties (the section's colour goes to the cell).
TEST(GridImport, GeneralBesideSignsAndTextAndPointFormatsShowTheirNumbers) {
    struct TCase {
        TBiffVariant Value;
        const char16_t* Format;
        const char16_t* Shown;
        TColor Colour = clBlack;
    } const cases[] = {
        {-3.0, u"General;-General", u"-3"},
        {Int64(-3), u"General;-General", u"-3"},
        {-3.0, u"General;[Red]-General", u"-3", TColor(0x0000FF)},
        {3.0, u"General;[Red]-General", u"3"},
        {85.0, u"General\"점\"", u"85점"},
        {Int64(85), u"General\"점\"", u"85점"},
        {12.5, u"\"총 \"General", u"총 12.5"},
        {28327.94, u".00", u"28327.94"},
        {0.5, u".00", u".50"},
        {Int64(7), u".00", u"7.00"},
        {0.25, u".0#", u".25"},
        {-0.5, u"0.00;(.00)", u"(.50)"},
    };
    // Each case twice down its column, so that a text met again is found as kept.
    const TBytes saved = FormattedColumns(cases, 2);
    for (const bool properties : {false, true}) {
        SCOPED_TRACE(properties ? "with the cell properties" : "with the cell formats");
        TImport im;
        im.From(saved);
        im.IO.Options()->ImportCellProperties = properties;
        im.IO.XLSImport("any.xls");
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            const TCase& c = cases[k];
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(im.Text(int(k), r), Utf8(c.Shown)) << Utf8(c.Format) << " row " << r;
                if (properties) EXPECT_EQ(im.Grid.GetFontColors(int(k), r), c.Colour) << Utf8(c.Format);
            }
        }
    }
}

// A formula whose result the file leaves to be calculated (one written without its result, or
// one whose cells an edit changed) holds no number: xlrd reads an empty text, and the import
// shows an empty cell, with the cell formats and without.
TEST(GridImport, AFormulaLeftToBeCalculatedShowsNoNumber) {
    struct TCase {
        const char* Name;
        std::function<void(TBiffFile&)> Edit;
        int Sheet, Row, Col;  // the formula's cell, 1-based
    } const cases[] = {
        {"written without its result", [](TBiffFile& f) { f.SetActiveSheet(3), f.SetCellFormula(5, 1, u"=A1*2"); }, 3, 5, 1},
        {"a total over a cell set", [](TBiffFile& f) { f.SetActiveSheet(1), f.SetCellValue(5, 2, 99.0); }, 1, 2, 5},
        {"a formula over that total", [](TBiffFile& f) { f.SetActiveSheet(1), f.SetCellValue(5, 2, 99.0); }, 1, 3, 5},
        {"a total over a sheet deleted", [](TBiffFile& f) { f.SetActiveSheet(3), f.DeleteSheet(1); }, 2, 11, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        zvtest::TTempDir dir;
        TEditable book("stale_results.xls");
        c.Edit(book.File);
        book.File.SaveAsXls(dir.File("edited.xls"), nullptr);
        std::string errors;
        const std::vector<std::string> read = XlrdDump(dir.File("edited.xls"), errors);
        EXPECT_EQ(errors, "");
        const std::string cell = "C\t" + std::to_string(c.Sheet - 1) + "\t" + std::to_string(c.Row - 1) + "\t" +
                                 std::to_string(c.Col - 1) + "\t";
        EXPECT_EQ(std::count(read.begin(), read.end(), cell + "T\t"), 1) << "xlrd reads no empty text at " << cell;
        for (bool formats : {true, false}) {
            TImport im;
            im.From(book.Saved());
            im.IO.Options()->ImportCellFormats = formats;
            im.IO.XLSImport("any.xls", c.Sheet);
            EXPECT_EQ(im.Text(c.Col - 1, c.Row - 1), "") << (formats ? "with" : "without") << " the cell formats";
        }
    }
}

// Numbers met again under their formats show what the format renders, whatever the import
// keeps of the texts it made: a few values met many times, more values than kept texts, two
// doubles a bit apart, zero and minus zero, texts too long to keep, texts
// with a line break, and a column of distinct values that later repeats. Filled by rows (a
// sheet without merges) and cell by cell (a sheet with one), with the usual separators and
// with line breaks for separators (which the grid's texts then hold as CR LF).
TEST(GridImport, NumbersMetAgainShowWhatTheirFormatsRender) {
    struct TColumn {
        const char16_t* Format;
        std::function<TBiffVariant(int)> Value;
    } const columns[] = {
        {u"yyyy-mm-dd", [](int r) { return TBiffVariant(46000.0 + r % 37); }},
        {u"0.00000000000000000", [](int r) { return TBiffVariant(r % 2 ? 0.1 + 0.2 : 0.3); }},
        {u"General", [](int r) { return r % 3 == 0 ? TBiffVariant(-0.0) : r % 3 == 1 ? TBiffVariant(0.0) : TBiffVariant(Int64(0)); }},
        {u"0.00", [](int r) { return TBiffVariant(double((r * 7919) % 2500) / 8); }},
        {u"0.00\" 점으로 매긴 아주 긴 설명입니다\"", [](int r) { return TBiffVariant(double(r % 5)); }},
        {u"0\"\n\"0", [](int r) { return TBiffVariant(double(r % 4 * 11)); }},
        {u"0.00\"점수\n끝\"", [](int r) { return TBiffVariant(double(r % 4 * 11)); }},
        {u"[Red]0.0;[Blue]-0.0", [](int r) { return TBiffVariant(double(r % 6) - 3); }},
        {u"#,##0", [](int r) { return TBiffVariant(Int64(r < 1200 ? r * 1000 : r % 10 * 1000)); }},
    };
    const int rows = 2000, cols = int(std::size(columns));
    const TFormatSettings kept = FormatSettings();
    auto restore = ScopeExit([&] { FormatSettings() = kept; });
    for (int run = 0; run < 4; ++run) {
        const bool merged = run % 2 == 1, breaks = run >= 2;
        SCOPED_TRACE(merged ? "a sheet with a merge" : "a sheet without merges");
        SCOPED_TRACE(breaks ? "line breaks for separators" : "the usual separators");
        FormatSettings().DecimalSeparator = breaks ? '\n' : kept.DecimalSeparator;
        FormatSettings().ThousandSeparator = breaks ? '\r' : kept.ThousandSeparator;
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        for (int c = 0; c < cols; ++c) {
            TDreFormat format = book.GetFormatList(15);
            format.Format = columns[c].Format;
            const Integer xf = book.AddFormat(format);
            for (int r = 0; r < rows; ++r) {
                book.SetCellValue(r + 1, c + 1, columns[c].Value(r));
                book.SetCellFormat(r + 1, c + 1, xf);
            }
        }
        // Past the numbers: the cells it covers are empty.
        if (merged) book.MergeCells(1, cols + 1, 2, cols + 1);
        TMemoryStream saved;
        book.GetTWorkbook()->SaveToStream(&saved);

        TImport im;
        im.From(saved.Bytes());
        im.IO.XLSImport("any.xls");
        for (int c = 0; c < cols; ++c) {
            const TBiffNumFormat format(columns[c].Format);
            int wrong = 0;
            std::string first;
            for (int r = 0; r < rows; ++r) {
                TColor colour = clBlack;
                const AnsiString expected = AdjustLineBreaks(cp949::FromWide(format.Format(columns[c].Value(r), colour)));
                const AnsiString shown = im.Grid.GetCellEx(c, r);
                if (shown != expected && !wrong++)
                    first = "row " + std::to_string(r) + ": " + Utf8(cp949::ToWide(shown)) + " instead of " +
                            Utf8(cp949::ToWide(expected));
            }
            EXPECT_EQ(wrong, 0) << Utf8(columns[c].Format) << ", first " << first;
        }
    }
}

// The work each of two workbooks' imports took, counted by the import itself; check looks
// at what each import holds.
template <class Check>
std::array<TDarAvodExcelIO::TImportWork, 2> ImportWork(const TBytes (&books)[2], Check check) {
    std::array<TDarAvodExcelIO::TImportWork, 2> work;
    for (int k = 0; k < 2; ++k) {
        TImport im;
        im.From(books[k]);
        im.IO.XLSImport("any.xls");
        work[k] = im.IO.LastImportWork();
        check(k, im);
    }
    return work;
}

// A date's text made once is not rendered and converted again at every cell: a column of a
// few dates met again and again makes each date's text once, a column of distinct dates
// makes every one.
TEST(GridImport, DatesMetAgainCostLessThanDistinctDates) {
    const int rows = 30000;
    auto workbook = [&](int distinct) {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        TDreFormat format = book.GetFormatList(15);
        format.Format = u"yyyy-mm-dd";
        const Integer xf = book.AddFormat(format);
        for (int r = 0; r < rows; ++r) {
            book.SetCellValue(r + 1, 1, 40000.0 + r % distinct);
            book.SetCellFormat(r + 1, 1, xf);
        }
        TMemoryStream saved;
        book.GetTWorkbook()->SaveToStream(&saved);
        return saved.Bytes();
    };
    const int distinct[2] = {7, rows};
    const TBytes books[2] = {workbook(distinct[0]), workbook(distinct[1])};
    const auto work = ImportWork(books, [&](int k, TImport& im) {
        TColor colour = clBlack;
        for (int r : {0, 6, 7, 12345, rows - 1}) {
            const double date = 40000.0 + r % distinct[k];
            ASSERT_EQ(im.Text(0, r), Utf8(TBiffNumFormat(u"yyyy-mm-dd").Format(date, colour))) << "row " << r;
        }
    });
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(std::to_string(distinct[k]) + " distinct dates");
        EXPECT_EQ(work[k].MadeWide, distinct[k]);
        EXPECT_EQ(work[k].Converted, distinct[k]);
        EXPECT_EQ(work[k].Copied, rows - distinct[k]);
    }
}

// Numbers shown by one number run have their texts written in code page form at once, not
// made wide and converted; the same run with an empty text after it, which shows the same,
// takes the wide way.
TEST(GridImport, NumbersShownByANumberRunCostLessThanWithATextAfterIt) {
    const int rows = 30000;
    auto workbook = [&](const char16_t* shown) {
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        TDreFormat format = book.GetFormatList(15);
        format.Format = shown;
        const Integer xf = book.AddFormat(format);
        for (int r = 0; r < rows; ++r) {
            book.SetCellValue(r + 1, 1, Int64(r) * 7919 - 100000);
            book.SetCellFormat(r + 1, 1, xf);
            book.SetCellValue(r + 1, 2, r / 7.0);
            book.SetCellFormat(r + 1, 2, xf);
        }
        TMemoryStream saved;
        book.GetTWorkbook()->SaveToStream(&saved);
        return saved.Bytes();
    };
    const char16_t* const formats[2] = {u"#,##0.00", u"#,##0.00\"\""};
    const TBytes books[2] = {workbook(formats[0]), workbook(formats[1])};
    const auto work = ImportWork(books, [&](int k, TImport& im) {
        TColor colour = clBlack;
        const TBiffNumFormat format(formats[k]);
        for (int r : {0, 1, 4321, rows - 1}) {
            ASSERT_EQ(im.Text(0, r), Utf8(format.Format(Int64(r) * 7919 - 100000, colour))) << "row " << r;
            ASSERT_EQ(im.Text(1, r), Utf8(format.Format(r / 7.0, colour))) << "row " << r;
        }
    });
    EXPECT_EQ(work[0].MadeDirect, 2 * rows);
    EXPECT_EQ(work[0].MadeWide + work[0].Converted, 0);
    EXPECT_EQ(work[1].MadeDirect, 0);
    EXPECT_EQ(work[1].MadeWide, 2 * rows);
}
