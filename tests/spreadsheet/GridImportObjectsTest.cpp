// The grid import's pictures, comments, formulas and typed cells, the workbook control both
// ways, and the picture geometry and palette matching under the export.
#include <gtest/gtest.h>

#include <cmath>

#include "BiffTestUtil.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/Cp949.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"

using namespace bifftest;

namespace {

TBytes Jpeg(int w, int h) {
    EnsureGuiApplication();
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    TJPEGImage jpg;
    jpg.Assign(&b);
    TMemoryStream m;
    jpg.SaveToStream(&m);
    return m.Bytes();
}

// A new one-sheet workbook, edited through the file object and then written to a file.
struct TBook {
    TBiffFile File;
    TBook() {
        File.Connect();
        File.NewFile(1);
    }
    std::string Save(const zvtest::TTempDir& dir, const std::string& name = "book.xls") {
        File.SaveAsXls(dir.File(name), nullptr);
        return dir.File(name);
    }
};

struct TImport {
    ZIzeDavudaVeda Grid{nullptr};
    TDarAvodExcelIO IO{nullptr};
    TImport() {
        IO.SezIzeDavudaVeda(&Grid);
        IO.SetGridStartRow(0);
        IO.SetGridStartCol(0);
    }
};

TImageProperties Cells(Integer col1, Integer dx1, Integer row1, Integer dy1, Integer col2, Integer dx2, Integer row2,
                       Integer dy2) {
    TImageProperties p;
    p.Col1 = col1, p.dx1 = dx1, p.Row1 = row1, p.dy1 = dy1, p.Col2 = col2, p.dx2 = dx2, p.Row2 = row2, p.dy2 = dy2;
    return p;
}

}  // namespace

// Pictures land in the cell their anchor mostly covers, merged over the cells they span; the
// anchors that cannot be placed, and a picture whose bitmap would be too large, are left out.
TEST(GridImportObjects, PicturesInTheirCells) {
    zvtest::TTempDir dir;
    TBook book;
    book.File.SetCellValue(12, 6, WideString(u"end"));
    const TBytes jpeg = Jpeg(16, 16);
    struct TPic {
        TImageProperties At;
        bool Kept;
        int Col, Row, SpanX, SpanY;  // grid cell and merge spans when kept
    };
    const TPic pics[] = {
        {Cells(2, 0, 2, 0, 3, 512, 4, 100), true, 1, 1, 1, 2},    // B2..C4
        {Cells(4, 600, 6, 200, 6, 100, 7, 50), true, 4, 6, 1, 0},  // offsets past the middle: E7 becomes F8... spans
        {Cells(5, 0, 9, 0, 3, 0, 10, 0), false, 0, 0, 0, 0},      // reversed columns
        {Cells(5, 0, 11, 0, 5, 0, 11, 0), false, 0, 0, 0, 0},     // no width, no height
        {Cells(1, 0, 20, 0, 200, 0, 60000, 0), false, 0, 0, 0, 0},  // a bitmap past the bound
    };
    for (const TPic& p : pics) book.File.AddImage(jpeg, xli_Jpeg, p.At, at_MoveAndResize);
    const std::string file = book.Save(dir);

    TImport im;
    im.IO.XLSImport(file);
    int pictures = 0;
    for (int r = 0; r < im.Grid.GetRowCountEx(); ++r)
        for (int c = 0; c < im.Grid.GetColCountEx(); ++c) pictures += im.Grid.GetPicture(c, r) != nullptr;
    EXPECT_EQ(pictures, 2);
    // B2..C4 (dx2 512 of column C): grid cell (1, 1), two columns and three rows.
    ASSERT_NE(im.Grid.GetPicture(1, 1), nullptr);
    EXPECT_EQ(im.Grid.CellSpan(1, 1).X, 1);
    EXPECT_EQ(im.Grid.CellSpan(1, 1).Y, 2);
    TPicture* first = im.Grid.GetPicture(1, 1);
    long double w = 0, h = 0;
    TClientAnchor a{0, 2, 0, 2, 0, 3, 512, 4, 100};
    CalcImgDimentions(book.File, a, w, h);
    EXPECT_EQ(first->Width(), int(Round(double(w))));
    EXPECT_EQ(first->Height(), int(Round(double(h))));
    // D6 with offsets 600/1024 and 200/255: the picture starts in E7 (grid 4, 6) and spans to F7.
    ASSERT_NE(im.Grid.GetPicture(4, 6), nullptr);
    EXPECT_EQ(im.Grid.CellSpan(4, 6).X, 1);
    EXPECT_EQ(im.Grid.CellSpan(4, 6).Y, 0);
    // Switched off, no picture is read.
    TImport off;
    off.IO.Options()->ImportImages = false;
    off.IO.XLSImport(file);
    EXPECT_EQ(off.Grid.GetPicture(1, 1), nullptr);
}

// A cell turned by its format turns the picture placed on it into rotated text: the picture
// goes (the sanitizer build reports it lost otherwise), the one on a plain cell stays, and
// importing again into the same grid keeps neither twice.
TEST(GridImportObjects, ARotatedCellReplacesItsPicture) {
    zvtest::TTempDir dir;
    TBook book;
    TDreFormat turned = book.File.GetFormatList(15);
    turned.Rotation = 45;
    book.File.SetCellValueAndFmt(2, 2, WideString(u"up"), &turned);
    book.File.SetCellValue(4, 4, WideString(u"plain"));
    const TBytes jpeg = Jpeg(16, 16);
    book.File.AddImage(jpeg, xli_Jpeg, Cells(2, 0, 2, 0, 2, 800, 2, 200), at_MoveAndResize);  // in B2, turned
    book.File.AddImage(jpeg, xli_Jpeg, Cells(4, 0, 4, 0, 4, 800, 4, 200), at_MoveAndResize);  // in D4, plain
    const std::string file = book.Save(dir);

    TImport im;
    im.IO.Options()->ImportCellProperties = true;
    for (int pass = 0; pass < 2; ++pass) {
        im.IO.XLSImport(file);
        int angle = 0;
        ASSERT_TRUE(im.Grid.IsRotated(1, 1, angle)) << pass;
        EXPECT_EQ(angle, 45) << pass;
        EXPECT_EQ(im.Grid.GetPicture(1, 1), nullptr) << pass;
        EXPECT_EQ(im.Grid.GetCellGraphic(1, 1)->CellBitmap, nullptr) << pass;
        EXPECT_NE(im.Grid.GetPicture(3, 3), nullptr) << pass;
        EXPECT_EQ(im.Grid.GetCellEx(1, 1), "up") << pass;
    }
}

// A picture spread over B2:C3 merges those cells onto B2: B2 keeps its own text, as does
// the cell beside the picture, whether the rows go to the grid at once or cell by cell.
TEST(GridImportObjects, APictureOverCellsKeepsItsCellsText) {
    zvtest::TTempDir dir;
    TBook book;
    book.File.SetCellValue(2, 2, WideString(u"logo"));
    book.File.SetCellValue(3, 3, WideString(u"under"));
    book.File.SetCellValue(2, 4, WideString(u"beside"));
    book.File.AddImage(Jpeg(16, 16), xli_Jpeg, Cells(2, 0, 2, 0, 3, 800, 3, 200), at_MoveAndResize);
    const std::string file = book.Save(dir);

    for (bool properties : {false, true}) {
        SCOPED_TRACE(properties ? "cell by cell" : "rows at once");
        TImport im;
        im.IO.Options()->ImportCellProperties = properties;
        im.IO.XLSImport(file);
        ASSERT_NE(im.Grid.GetPicture(1, 1), nullptr);
        EXPECT_EQ(im.Grid.CellSpan(1, 1).X, 1);
        EXPECT_EQ(im.Grid.CellSpan(1, 1).Y, 1);
        EXPECT_EQ(im.Grid.GetCellEx(1, 1), "logo");
        EXPECT_EQ(im.Grid.GetCellEx(3, 1), "beside");
    }
}

// Comments come with the cell properties, each on its column; one outside the grid is left
// out. Formula cells show their formula while ImportFormulas is on.
TEST(GridImportObjects, CommentsAndFormulas) {
    zvtest::TTempDir dir;
    TBook book;
    book.File.SetCellValue(1, 1, 2.0);
    book.File.SetCellValue(2, 1, 3.0);
    book.File.SetCellFormulaX(3, 1, u"=SUM(A1:A2)", 5.0);
    book.File.SetCellComment(1, 2, u"점수 확인", Cells(3, 0, 1, 0, 5, 0, 4, 0));
    book.File.SetCellComment(2, 3, u"second", Cells(4, 0, 2, 0, 6, 0, 5, 0));
    book.File.SetCellComment(2, 9, u"far", Cells(10, 0, 2, 0, 12, 0, 5, 0));
    EXPECT_EQ(Utf8(book.File.GetCellFormula(3, 1)), "=SUM(A1:A2)");
    EXPECT_EQ(book.File.GetCellFormula(1, 1), WideString());
    EXPECT_EQ(book.File.GetCommentsCount(2), 2);
    EXPECT_EQ(book.File.GetCommentColumn(2, 1), 9);
    const std::string file = book.Save(dir);

    TImport im;
    im.IO.AutoResizeGrid = false;
    im.Grid.SetColCountEx(5);
    im.Grid.SetRowCountEx(5);
    im.IO.Options()->ImportCellProperties = true;
    im.IO.XLSImport(file);
    AnsiString comment;
    ASSERT_TRUE(im.Grid.IsComment(1, 0, comment));
    EXPECT_EQ(comment, "점수 확인");
    ASSERT_TRUE(im.Grid.IsComment(2, 1, comment));
    EXPECT_EQ(comment, "second");
    EXPECT_EQ(im.Grid.GetCellEx(0, 2), "=SUM(A1:A2)");

    TImport values;
    values.IO.Options()->ImportFormulas = false;
    values.IO.XLSImport(file);
    EXPECT_EQ(values.Grid.GetCellEx(0, 2), "5");
    EXPECT_FALSE(values.Grid.IsComment(1, 0, comment));

    // Setting a formula that does not parse leaves the cell as it was.
    EXPECT_THROW(book.File.SetCellFormula(3, 1, u"=SUM(A1:"), Exception);
    EXPECT_EQ(Utf8(book.File.GetCellFormula(3, 1)), "=SUM(A1:A2)");
}

// With ImportCellFormats off, numbers go in by what their format shows: dates, times, numbers;
// a format showing both keeps the display text.
TEST(GridImportObjects, TypedCellsWithoutDisplayFormats) {
    zvtest::TTempDir dir;
    TBook book;
    struct TCase {
        double Value;
        const char16_t* Format;
    };
    const TCase cases[] = {{46083, u"yyyy-mm-dd"}, {0.75, u"hh:mm"}, {46083.5, u"yyyy-mm-dd hh:mm"}, {3.25, u"0.00"}};
    for (int i = 0; i < 4; ++i) {
        TDreFormat f = book.File.GetFormatList(15);
        f.Format = cases[i].Format;
        book.File.SetCellValueAndFmt(1, i + 1, cases[i].Value, &f);
    }
    book.File.SetCellValue(1, 5, Int64(7));
    const std::string file = book.Save(dir);

    TImport shown, typed;
    shown.IO.XLSImport(file);
    typed.IO.Options()->ImportCellFormats = false;
    typed.IO.XLSImport(file);
    EXPECT_DOUBLE_EQ(double(typed.Grid.GetDates(0, 0)), 46083);
    EXPECT_NEAR(double(typed.Grid.GetTimes(1, 0)), 0.75, 1e-6);
    EXPECT_EQ(typed.Grid.GetCellEx(2, 0), shown.Grid.GetCellEx(2, 0));
    EXPECT_DOUBLE_EQ(typed.Grid.GetFloats(3, 0), 3.25);
    EXPECT_DOUBLE_EQ(typed.Grid.GetFloats(4, 0), 7);
}

// A bound workbook control gets one sheet per sheet of the file, named as they are; exported,
// its sheets become the file's sheets in order.
TEST(GridImportObjects, WorkbookControlBothWays) {
    TDarAvodWorkbook control(nullptr);
    TDarAvodExcelIO io(nullptr);
    io.SetDarAvodWorkbook(&control);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.XLSImport(Fixture("import_xlwt.xls"));
    ASSERT_EQ(control.GetSheets()->Count(), 2);
    EXPECT_EQ(control.ActiveSheet(), 0);
    EXPECT_EQ(control.GetSheets()->GetItem(0)->Name(), "성적");
    EXPECT_EQ(control.GetSheets()->GetItem(1)->Name(), "Sheet2");
    EXPECT_EQ(io.CurrentGrid(), control.Grid());
    // The tabs name the file's sheets, the first one selected.
    ASSERT_EQ(control.TabSet()->Tabs()->Count(), 2);
    EXPECT_EQ(control.TabSet()->Tabs()->Get(0), "성적");
    EXPECT_EQ(control.TabSet()->Tabs()->Get(1), "Sheet2");
    EXPECT_EQ(control.TabSet()->TabIndex(), 0);
    const AnsiString firstCell = control.Grid()->GetCellEx(0, 0);
    control.SetActiveSheet(1);
    EXPECT_EQ(control.Grid()->GetCellEx(0, 0), "second");
    control.SetActiveSheet(0);
    EXPECT_EQ(control.Grid()->GetCellEx(0, 0), firstCell);

    // Binding a grid unbinds the control, and the other way round.
    ZIzeDavudaVeda grid(nullptr);
    io.SezIzeDavudaVeda(&grid);
    EXPECT_EQ(io.GetDarAvodWorkbook(), nullptr);
    io.SetDarAvodWorkbook(&control);
    EXPECT_EQ(io.GetZIzeDavudaVeda(), nullptr);

    zvtest::TTempDir dir;
    control.GetSheets()->GetItem(1)->SetName("둘째");
    io.XLSExport(dir.File("book.xls"));
    const zvtest::TRun r =
        zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/xlrd_export.py '" + dir.File("book.xls") + "' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("S\t0\t" + Utf8(u"성적") + "\n"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("S\t1\t" + Utf8(u"둘째") + "\n"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("S\t2\t"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find("C\t1\t0\t0\t1\tsecond\n"), std::string::npos) << r.Output;

    // Without sheets the control gives no grid.
    control.GetSheets()->Clear();
    EXPECT_EQ(control.ActiveSheet(), -1);
    EXPECT_EQ(io.CurrentGrid(), nullptr);
    EXPECT_THROW(io.XLSImport(Fixture("import_xlwt.xls"), 1), Exception);
}

// The anchor of a picture placed by pixels: its size read back from the anchor is the size
// given; columns of no width end the walk at the sheet's last column; what does not fit at
// the sheet's end moves back.
TEST(PictureGeometry, AnchorsFromPixels) {
    TBook book;
    TBiffFile& f = book.File;
    struct TCase {
        Integer Row, Col, Y, X;
        long double Height, Width;
    };
    for (const TCase& c : {TCase{1, 1, 0, 0, 40, 100}, TCase{3, 2, 30, 70, 75, 130}, TCase{1, 1, 200, 500, 10, 10},
                           TCase{0, -3, 5, 5, 30, 30}}) {
        const TImageProperties p = CalcImgCells(&f, c.Row, c.Col, c.Y, c.X, c.Height, c.Width);
        const TClientAnchor a{0, Word(p.Col1), Word(p.dx1), Word(p.Row1), Word(p.dy1), Word(p.Col2), Word(p.dx2), Word(p.Row2), Word(p.dy2)};
        long double w = 0, h = 0;
        CalcImgDimentions(f, a, w, h);
        EXPECT_NEAR(double(w), double(c.Width), 1.5) << c.Row << "," << c.Col;
        EXPECT_NEAR(double(h), double(c.Height), 1.5) << c.Row << "," << c.Col;
        EXPECT_GE(p.Col1, std::max(c.Col, 1));
        EXPECT_GE(p.Row1, std::max(c.Row, 1));
    }

    for (Integer col = 1; col <= 256; ++col) f.SetColumnWidth(col, 0);
    const TImageProperties none = CalcImgCells(&f, 1, 1, 0, 14, 75, 130);
    EXPECT_EQ(none.Col2, 256);
    EXPECT_LE(none.Col1, none.Col2);
    for (Integer col = 1; col <= 256; ++col) f.SetColumnWidth(col, 2560);
    const TImageProperties last = CalcImgCells(&f, 65535, 256, 8, 14, 75, 130);
    EXPECT_EQ(last.Col2, 256);
    EXPECT_EQ(last.Row2, 65536);
    EXPECT_LT(last.Col1, 256);
    EXPECT_LT(last.Row1, 65535);
    EXPECT_THROW(CalcImgCells(nullptr, 1, 1, 0, 0, 1, 1), Exception);
}

TEST(PictureGeometry, NearestPaletteColour) {
    TBook book;
    for (Integer i = 1; i <= 55; ++i) {
        const LongWord c = book.File.GetColorPalette(Byte(i));
        const Integer found = MatchNearestColor(book.File, c);
        EXPECT_EQ(book.File.GetColorPalette(Byte(found)), c);
        EXPECT_LE(found, i);
    }
    EXPECT_EQ(book.File.GetColorPalette(Byte(MatchNearestColor(book.File, 0x0000F0))), 0x0000FFu);  // near red
}

// A ROW record may name any last column: the sheet's extent stays within its 256 columns, so
// the import cannot be made to build a grid of 65,536 columns.
TEST(GridImportObjects, ExtentHeldToTheSheet) {
    TBook book;
    book.File.SetCellValue(4, 2, WideString(u"x"));
    TRowRecordList& rows = book.File.GetTWorkbook()->GetWorkSheets(0)->Cells().Rows();
    rows.AddRow(3);
    rows.Items(3)->SetMaxCol(0xFFFF);
    EXPECT_EQ(book.File.MaxCol(), 256);
    EXPECT_EQ(book.File.MaxRow(), 4);
}

// Pictures drawn small (at a zoom of 10%) may span tens of thousands of rows within the
// picture bound; each merges the cells it spans, and together they take no more merged cells
// than the import has room for: a picture whose span would pass it is dropped.
TEST(GridImportObjects, PictureSpansShareTheRoomForMergedCells) {
    zvtest::TTempDir dir;
    TBook book;
    book.File.SetCellValue(1, 1, WideString(u"top"));
    const TBytes jpeg = Jpeg(16, 16);
    const struct {
        TImageProperties At;
        bool Kept;
    } pics[] = {
        {Cells(1, 0, 20, 0, 8, 0, 60000, 0), true},     // 8 x 59,981 cells
        {Cells(10, 0, 20, 0, 17, 0, 60000, 0), true},   // as many again
        {Cells(20, 0, 20, 0, 22, 0, 60000, 0), false},  // past the room the first two left
    };
    for (const auto& p : pics) book.File.AddImage(jpeg, xli_Jpeg, p.At, at_MoveAndResize);
    const std::string file = book.Save(dir);

    TImport im;
    im.IO.ZoomSaved = false;
    im.IO.SetZoom(10);
    const long before = TCellProperties::LiveCount();
    im.IO.XLSImport(file);
    EXPECT_LE(TCellProperties::LiveCount() - before, MaxImportMergedCells);
    for (const auto& p : pics) {
        SCOPED_TRACE(p.At.Col1);
        const int col = p.At.Col1 - 1, row = p.At.Row1 - 1;  // the grid cell of the anchor's first cell
        EXPECT_EQ(im.Grid.GetPicture(col, row) != nullptr, p.Kept);
        if (p.Kept) {
            EXPECT_EQ(im.Grid.CellSpan(col, row).X, p.At.Col2 - p.At.Col1);
            EXPECT_EQ(im.Grid.CellSpan(col, row).Y, p.At.Row2 - p.At.Row1);
        }
    }
    EXPECT_EQ(im.Grid.GetCellEx(0, 0), "top");
}
