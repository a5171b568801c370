// A workbook whose picture claims far more pixels than its data holds: the grid import
// skips that picture quickly, without allocating it, and keeps the cells and other pictures.
#include <gtest/gtest.h>

#include "platform/graphics/GuiInit.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/DarAvodExcel.h"
#include "tests/support/PictureBombs.h"
#include "tests/support/TestSupport.h"

namespace {

TImageProperties Anchor(Integer col1, Integer row1, Integer col2, Integer row2) {
    TImageProperties p;
    p.Col1 = col1, p.Row1 = row1, p.Col2 = col2, p.Row2 = row2;
    p.dx2 = 512, p.dy2 = 100;
    return p;
}

}  // namespace

TEST(GridImportPictureBomb, TheBombIsSkippedAndTheRestKept) {
    EnsureGuiApplication();
    zvtest::TTempDir dir;
    const struct {
        const char* name;
        std::vector<Byte> bomb;
    } cases[] = {
        {"baseline", zvtest::JpegClaiming(16384, 16384, false)},
        {"progressive", zvtest::JpegClaiming(16384, 16384, true)},
        // Its bytes are a comment of 64 KB: the declared size is paid by the scans alone.
        {"padded", zvtest::PaddedJpeg(zvtest::JpegClaiming(8192, 8192, false), 65535, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBiffFile book;
        book.Connect();
        book.NewFile(1);
        book.SetCellValue(1, 1, WideString(u"name"));
        book.SetCellValue(8, 6, WideString(u"end"));
        book.AddImage(c.bomb, xli_Jpeg, Anchor(2, 2, 3, 4), at_MoveAndResize);
        book.AddImage(zvtest::FlatJpeg(16, 16, false), xli_Jpeg, Anchor(5, 2, 6, 4), at_MoveAndResize);
        const std::string file = dir.File(std::string(c.name) + ".xls");
        book.SaveAsXls(file, nullptr);
        // The child may map 200 MB more and use 10 s of CPU.
        const int result = zvtest::RunBoundedChild(
            [&] {
                ZIzeDavudaVeda grid(nullptr);
                TDarAvodExcelIO io(nullptr);
                io.SezIzeDavudaVeda(&grid);
                io.SetGridStartRow(0);
                io.SetGridStartCol(0);
                io.XLSImport(file.c_str());
                if (grid.GetCellEx(0, 0) != "name" || grid.GetCellEx(5, 7) != "end") return 2;
                if (grid.GetPicture(1, 1) != nullptr) return 3;  // the bomb
                if (grid.GetPicture(4, 1) == nullptr) return 4;  // the good picture
                return 0;
            },
            200, 10);
        EXPECT_EQ(result, 0);
    }
}
