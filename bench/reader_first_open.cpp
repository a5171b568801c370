// One read of a file in a fresh process by one of the program's readers, for whole-process
// peak memory (/usr/bin/time -v): the picture loader, the picture decoder, the import
// staging that the student-record import reads workbooks with, and the grid's XML load.
// "make DIR" writes the files that once cost far more than their size (the workbook engine
// and the grid import are xls_first_open and xls_first_import).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "grid/DarAvod.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/PictureDecoder.h"
#include "scores/ImportStaging.h"
#include "spreadsheet/BiffAdapter.h"
#include "tests/support/PictureBombs.h"

namespace {

void Write(const std::string& file, const std::vector<Byte>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Make(const std::string& dir) {
    Write(dir + "/scan-baseline.jpg", zvtest::JpegFilledScan(1, false));
    Write(dir + "/scan-progressive.jpg", zvtest::JpegFilledScan(1, true));
    Write(dir + "/scan-cmyk.jpg", zvtest::JpegFilledScan(4, false));
    Write(dir + "/runs.bmp", zvtest::BmpClaiming(8192, 8192, 8, 1, 5000));
    TBiffFile book;
    book.Connect();
    book.NewFile(1);
    book.SetCellValue(1, 1, TBiffVariant(WideString(u"name")));
    TImageProperties at;
    at.Col1 = 2, at.Row1 = 2, at.Col2 = 3, at.Row2 = 4, at.dx2 = 512, at.dy2 = 100;
    book.AddImage(zvtest::JpegFilledScan(1, false), xli_Jpeg, at, at_MoveAndResize);
    book.SaveAsXls(dir + "/scan-picture.xls", nullptr);
    // A record whose first child holds 20 million empty elements: 80 MB.
    std::ofstream xml(dir + "/nested.xml", std::ios::binary);
    xml << "<list><r><a>";
    const std::string block = [] {
        std::string b;
        for (int i = 0; i < 100000; ++i) b += "<e/>";
        return b;
    }();
    for (int i = 0; i < 200; ++i) xml << block;
    xml << "</a><b>1</b></r></list>";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reader_first_open make|load|picture|decode|staging|xml FILE\n");
        return 2;
    }
    const std::string mode = argv[1], file = argv[2];
    EnsureGuiApplication();
    try {
        if (mode == "make") {
            Make(file);
        } else if (mode == "picture" || mode == "load") {
            TPicture p;
            p.LoadFromFile(file.c_str());
            TBitmap sheet(16, 16, pf24bit);
            if (mode == "picture") sheet.Canvas()->StretchDraw(Rect(0, 0, 16, 16), p.Graphic());
            std::printf("%d x %d\n", p.Width(), p.Height());
        } else if (mode == "decode") {
            std::ifstream in(file, std::ios::binary);
            const std::vector<Byte> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto picture = DecodePicture(bytes.data(), bytes.size());
            std::printf("%d x %d\n", picture->PixelWidth(), picture->PixelHeight());
        } else if (mode == "staging") {
            ZIzeDavudaVeda grid(nullptr);
            TImportStaging s;
            s.Grid = &grid;
            int lines = 0;
            ImportSheetRows(s, file.c_str(), [&](const TImportFields&) { ++lines; });
            std::printf("%d lines\n", lines);
        } else if (mode == "xml") {
            ZIzeDavudaVeda grid(nullptr);
            grid.LoadFromXML(file.c_str(), false);
            std::printf("%d x %d cells\n", grid.ColCount(), grid.RowCount());
        } else {
            return 2;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
