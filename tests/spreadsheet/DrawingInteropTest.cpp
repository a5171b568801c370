// Pictures, comments and links written here and read by the peers: python3-xlrd reads the
// notes and links, LibreOffice's XLSX export holds the same picture bytes, and LibreOffice's
// own XLS save comes back here with the same pictures, notes and links.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "BiffTestUtil.h"
#include "WorkbookTestUtil.h"
#include "platform/graphics/GuiInit.h"
#include "platform/graphics/Jpeg.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/BiffBaseTemplateStore.h"
#include "spreadsheet/UBiffMD5.h"
#include "spreadsheet/UBiffRecords.h"

#include "MetafileSamples.h"

using namespace bifftest;

namespace {

const std::string Peer = "/usr/bin/python3 " ZV_SOURCE_DIR "/tests/spreadsheet/drawing_peer.py ";

TBytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(f), {});
}

// A JPEG from the platform's encoder: four flat quadrants.
TBytes EncodedJpeg() {
    EnsureGuiApplication();
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(32, 32);
    const TColor colors[4] = {clRed, clLime, clBlue, TColor(RGB(200, 200, 40))};
    for (int i = 0; i < 4; ++i) {
        b.Canvas()->Brush()->SetColor(colors[i]);
        b.Canvas()->FillRect(Bounds((i % 2) * 16, (i / 2) * 16, 16, 16));
    }
    TJPEGImage jpg;
    jpg.Assign(&b);
    TMemoryStream m;
    jpg.SaveToStream(&m);
    return m.Bytes();
}

std::string Md5Hex(const TBytes& b) {
    TMd5Stream md5;
    md5.Write(b.data(), Int64(b.size()));
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (Byte x : md5.GetDigest()) h += digits[x >> 4], h += digits[x & 15];
    return h;
}

struct TFile {
    TOpened File;
    TWorkbook Book;
};

void Load(const std::string& path, TFile& f) {
    Open(path, f.File);
    f.Book.LoadFromStream(&f.File.Workbook);
}

void Save(const std::string& path, TFile& f) {
    TMemoryStream out;
    f.Book.SaveToStream(&out);
    ASSERT_EQ(out.Size(), f.Book.TotalSize());
    WriteFile(path, f.File.Others, out.Bytes());
}

bool Convert(const zvtest::TTempDir& dir, const std::string& file, const std::string& to, const std::string& outDir) {
    const zvtest::TRun r =
        zvtest::RunCommand("cd '" + dir.Path() + "' && soffice --headless " + LibreOfficeProfile(dir.Path()) +
                           " --convert-to '" + to + "' --outdir '" + outDir + "' '" + file + "' >/dev/null 2>&1");
    return r.Status == 0;
}

// The MD5s of the sheet's pictures, as this model gives them back; JPEGs cut to jpegLength
// when it is given (the 17 bytes LibreOffice adds).
std::multiset<std::string> PictureMd5s(TWorkSheet* ws, std::size_t jpegLength) {
    std::multiset<std::string> s;
    for (int i = 0; i < ws->Drawing().DrawingCount(); ++i) {
        TMemoryStream out;
        TBiffImgTypes type;
        ws->Drawing().GetDrawingFromStream(i, &out, type);
        TBytes b = out.Bytes();
        if (type == xli_Jpeg && jpegLength && b.size() > jpegLength) b.resize(jpegLength);
        if (type == xli_Png || type == xli_Jpeg) s.insert(Md5Hex(b));
    }
    return s;
}

}  // namespace

TEST(DrawingInterop, WrittenHereReadByThePeers) {
    zvtest::TTempDir dir;
    ASSERT_EQ(zvtest::RunCommand(Peer + "pictures '" + dir.Path() + "'").Status, 0);
    const TBytes pngA = ReadBytes(dir.File("a.png")), pngB = ReadBytes(dir.File("b.png")), jpeg = EncodedJpeg();
    ASSERT_GT(jpeg.size(), 100u);
    TBytes dib(40 + 8 + 4, 0);
    dib[0] = 40, dib[4] = 1, dib[8] = 1, dib[12] = 1, dib[14] = 1;

    TFile f;
    Load(Fixture("lo_objects.xls"), f);
    TWorkSheet* ws = f.Book.GetWorkSheets(0);
    ASSERT_TRUE(ws);
    auto at = [](Integer row, Integer col) {
        TImageProperties p;
        p.Row1 = row, p.Col1 = col, p.Row2 = row + 3, p.Col2 = col + 1;
        p.FileName = u"pic";
        return p;
    };
    ws->Drawing().AddImage(pngA, xli_Png, at(5, 5), at_MoveAndResize);
    ws->Drawing().AddImage(jpeg, xli_Jpeg, at(10, 5), at_MoveAndDontResize);
    ws->Drawing().AddImage(pngA, xli_Png, at(15, 5), at_MoveAndResize);  // the same bytes again
    ws->Drawing().AddImage(pngB, xli_Png, at(20, 5), at_DontMoveAndDontResize);
    ws->Drawing().AddImage(dib, xli_Bmp, at(25, 5), at_MoveAndResize);
    ws->Drawing().AddImage({}, xli_Png, at(30, 5), at_MoveAndResize);
    ws->Notes().AddNewComment(4, 2, u"\uC131\uC801 \uD655\uC778", &ws->Drawing(), at(4, 3));
    ws->Notes().AddNewComment(6, 0, u"second note", &ws->Drawing(), at(6, 1));
    auto link = [](THyperLinkType type, const WideString& text, const WideString& desc, const WideString& mark,
                   const WideString& tip) {
        THyperLink l;
        l.LinkType = type, l.Text = text, l.Description = desc, l.TextMark = mark, l.Hint = tip;
        return l;
    };
    ws->HyperLinks().Add(new THLinkRecord({2, 8, 2, 8}, link(hl_URL, u"https://example.org/x", u"\uB9C1\uD06C", u"", u"tip")));
    ws->HyperLinks().Add(new THLinkRecord({2, 3, 2, 3}, link(hl_CurrentWorkbook, u"", u"", u"'\uC810\uC218\uD45C'!A1", u"")));
    ws->HyperLinks().Add(new THLinkRecord({2, 5, 2, 5}, link(hl_LocalFile, u"..\\data\\scores.xls", u"file", u"", u"")));
    const std::string written = dir.File("written.xls");
    Save(written, f);

    // xlrd: the old note and link and the new ones.
    const zvtest::TRun xl = zvtest::RunCommand(Peer + "xls '" + written + "' 2>&1");
    ASSERT_EQ(xl.Status, 0) << xl.Output;
    for (const std::string& expected :
         {Utf8(u"note 점수표 0 0 메모 내용"), Utf8(u"note 점수표 4 2 성적 확인"), Utf8(u"note 점수표 6 0 second note"),
          Utf8(u"link 점수표 0 1 url https://example.org/grades 성적 링크 None None"),
          Utf8(u"link 점수표 8 2 url https://example.org/x 링크 None tip"),
          Utf8(u"link 점수표 3 2 workbook None None '점수표'!A1 None"),
          Utf8(u"link 점수표 5 2 local file b'..\\\\data\\\\scores.xls' file None None")})
        EXPECT_NE(xl.Output.find(expected + "\n"), std::string::npos) << expected << "\n" << xl.Output;

    // LibreOffice's XLSX export holds the same picture bytes.
    ASSERT_TRUE(Convert(dir, written, "xlsx", dir.Path()));
    const zvtest::TRun media =
        zvtest::RunCommand(Peer + "media '" + dir.File("written.xlsx") + "' " + std::to_string(jpeg.size()));
    ASSERT_EQ(media.Status, 0);
    for (const TBytes* b : {&pngA, &pngB}) EXPECT_NE(media.Output.find(Md5Hex(*b) + "\n"), std::string::npos);
    EXPECT_NE(media.Output.find("jpeg-prefix " + Md5Hex(jpeg)), std::string::npos) << media.Output;

    // LibreOffice's own XLS save reads back here with the pictures, notes and links.
    const std::string again = dir.Path() + "/lo";
    ASSERT_TRUE(Convert(dir, written, "xls:MS Excel 97", again));
    TFile g;
    Load(again + "/written.xls", g);
    TWorkSheet* back = g.Book.GetWorkSheets(0);
    const std::multiset<std::string> ours = PictureMd5s(ws, 0), theirs = PictureMd5s(back, jpeg.size());
    for (const TBytes* b : {&pngA, &pngB, &jpeg}) {
        EXPECT_EQ(ours.count(Md5Hex(*b)), b == &pngA ? 2u : 1u);
        EXPECT_GE(theirs.count(Md5Hex(*b)), 1u);
    }
    ASSERT_TRUE(back->Notes().Find(4, 2));
    EXPECT_EQ(back->Notes().Find(4, 2)->GetText(), u"성적 확인");
    std::set<std::string> targets;
    for (int i = 0; i < back->HyperLinks().Count(); ++i) targets.insert(Utf8(back->HyperLinks().Items(i)->GetProperties().Text));
    EXPECT_TRUE(targets.count("https://example.org/x"));

    // Loaded and saved unchanged, LibreOffice's file gives the same bytes twice.
    TMemoryStream once, twice;
    g.Book.SaveToStream(&once);
    TFile h;
    Save(dir.File("resaved.xls"), g);
    Load(dir.File("resaved.xls"), h);
    h.Book.SaveToStream(&twice);
    EXPECT_EQ(once.Bytes(), twice.Bytes());
}

// Metafiles added here: LibreOffice's XLSX export holds the EMF as the same bytes and the WMF
// as its records (the placeable header is what the store keeps as bounds and size); its XLS
// save reads back here with the same EMF and the WMF drawn into a PNG.
TEST(DrawingInterop, MetafilesAddedHereShowInLibreOffice) {
    zvtest::TTempDir dir;
    const TBytes emf = SmallEmf(), wmf = SmallWmf(), wmfRecords(wmf.begin() + 22, wmf.end());
    TFile f;
    Load(Fixture("lo_objects.xls"), f);
    TWorkSheet* ws = f.Book.GetWorkSheets(0);
    ASSERT_TRUE(ws);
    TImageProperties p;
    p.Row1 = 5, p.Col1 = 5, p.Row2 = 9, p.Col2 = 7;
    ws->Drawing().AddImage(emf, xli_Emf, p, at_MoveAndResize);
    p.Row1 = 12, p.Row2 = 15;
    ws->Drawing().AddImage(wmf, xli_Wmf, p, at_MoveAndResize);
    const std::string written = dir.File("meta.xls");
    Save(written, f);

    ASSERT_TRUE(Convert(dir, written, "xlsx", dir.Path()));
    const zvtest::TRun media = zvtest::RunCommand(Peer + "media '" + dir.File("meta.xlsx") + "' 0");
    ASSERT_EQ(media.Status, 0);
    EXPECT_NE(media.Output.find(Md5Hex(emf) + "\n"), std::string::npos) << media.Output;
    EXPECT_NE(media.Output.find(Md5Hex(wmfRecords) + "\n"), std::string::npos) << media.Output;

    const std::string again = dir.Path() + "/lo";
    ASSERT_TRUE(Convert(dir, written, "xls:MS Excel 97", again));
    TFile g;
    Load(again + "/meta.xls", g);
    TWorkSheet* back = g.Book.GetWorkSheets(0);
    std::multiset<std::string> metafiles;
    int pngs = 0;
    for (int i = 0; i < back->Drawing().DrawingCount(); ++i) {
        TMemoryStream out;
        TBiffImgTypes type;
        back->Drawing().GetDrawingFromStream(i, &out, type);
        if (type == xli_Emf || type == xli_Wmf) metafiles.insert(Md5Hex(out.Bytes()));
        pngs += type == xli_Png;
    }
    EXPECT_EQ(metafiles.count(Md5Hex(emf)), 1u);
    EXPECT_EQ(pngs, 2) << "the fixture's picture, and the WMF as LibreOffice renders it for XLS";
}

TEST(DrawingInterop, LibreOfficeFileReadAsItsOwnExportShowsIt) {
    // A file LibreOffice made from a flat ODS: a picture, a Hangul note, a link.
    zvtest::TTempDir dir;
    TFile f;
    Load(Fixture("lo_objects.xls"), f);
    TWorkSheet* ws = f.Book.GetWorkSheets(0);
    ASSERT_EQ(ws->Drawing().DrawingCount(), 1);
    TMemoryStream picture;
    TBiffImgTypes type;
    ws->Drawing().GetDrawingFromStream(0, &picture, type);
    EXPECT_EQ(type, xli_Png);
    ASSERT_TRUE(Convert(dir, Fixture("lo_objects.xls"), "xlsx", dir.Path()));
    const std::string xlsx = dir.File("lo_objects.xlsx");
    const zvtest::TRun media = zvtest::RunCommand(Peer + "media '" + xlsx + "' 0");
    EXPECT_EQ(media.Output, Md5Hex(picture.Bytes()) + "\n");
    const TClientAnchor a = ws->Drawing().GetAnchor(0);
    const zvtest::TRun anchors = zvtest::RunCommand(Peer + "anchors '" + xlsx + "'");
    EXPECT_EQ(anchors.Output, std::to_string(a.Col1) + " " + std::to_string(a.Row1) + " " + std::to_string(a.Col2) + " " +
                                  std::to_string(a.Row2) + "\n");
    EXPECT_EQ(ws->Notes().Find(0, 0)->GetText(), u"메모 내용");
    EXPECT_EQ(ws->HyperLinks().Items(0)->GetProperties().Text, u"https://example.org/grades");
}

// Pictures replaced, moved and deleted through the file object: LibreOffice's XLSX export
// shows the pictures left, with their bytes and cells, and no longer the one released.
TEST(DrawingInterop, PicturesChangedThroughTheFileObjectShowInLibreOffice) {
    zvtest::TTempDir dir;
    ASSERT_EQ(zvtest::RunCommand(Peer + "pictures '" + dir.Path() + "'").Status, 0);
    const TBytes pngA = ReadBytes(dir.File("a.png")), pngB = ReadBytes(dir.File("b.png"));
    TBiffFile f;
    f.Connect();
    f.NewFile(1);
    for (auto [bytes, row] : {std::pair{&pngA, 2}, {&pngB, 6}, {&pngA, 10}})
        f.AddImage(*bytes, xli_Png, TImageProperties{2, 0, row, 0, 3, 512, row + 2, 128, u""}, at_MoveAndResize);
    f.BeginSheet();
    f.AssignPicture(10, 0, pngB, xli_Png);
    f.AssignPictureProperties(6, 0, TImageProperties{4, 0, 14, 0, 5, 512, 16, 128, u""}, at_MoveAndResize);
    f.DeleteImage(0);  // the last picture of pngA
    // The ends lie inside their cells: LibreOffice gives an end on a cell's edge as the cell before.
    const std::string written = dir.File("changed.xls");
    f.Save(false, written, {}, {}, nullptr);

    ASSERT_TRUE(Convert(dir, written, "xlsx", dir.Path()));
    const zvtest::TRun media = zvtest::RunCommand(Peer + "media '" + dir.File("changed.xlsx") + "' 0");
    ASSERT_EQ(media.Status, 0);
    EXPECT_NE(media.Output.find(Md5Hex(pngB) + "\n"), std::string::npos) << media.Output;
    EXPECT_EQ(media.Output.find(Md5Hex(pngA)), std::string::npos) << media.Output;
    const zvtest::TRun anchors = zvtest::RunCommand(Peer + "anchors '" + dir.File("changed.xlsx") + "'");
    std::multiset<std::string> cells;
    std::istringstream lines(anchors.Output);
    for (std::string line; std::getline(lines, line);) cells.insert(line);
    EXPECT_EQ(cells, (std::multiset<std::string>{"3 13 4 15", "1 9 2 11"})) << anchors.Output;
}
