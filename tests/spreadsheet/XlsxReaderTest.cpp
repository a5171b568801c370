// The engine's reader of the newer workbooks (a zip of XML parts): every kind of cell a
// spreadsheet program saves lands in the engine's records as an .xls of it holds it, and a
// broken or hostile zip is refused quickly with the reason the imports tell the teacher.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>

#include "BiffTestUtil.h"

#include "platform/classes/Classes.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UBiffSheet.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/UXlsxReader.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBuilder.h"

using bifftest::Fixture;

namespace {

using zvtest::TZipBuilder;
using zvtest::TZipEntry;
using zvtest::XlsxOf;

// Parts are UTF-8; this file's narrow literals are the code page's.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

void Load(const std::string& zip, TWorkbook& wb) {
    TMemoryStream s;
    XlsxToBiff8(zip, &s);
    wb.LoadFromStream(&s);
}

TBiffVariant Value(TWorkbook& wb, int sheet, int row, int col) {
    TBiffCellValue v;
    wb.GetWorkSheets(sheet)->Cells().GetValue(row, col, v);
    return v.Value;
}

std::string Text(const TBiffVariant& v) {
    if (std::holds_alternative<WideString>(v)) return cp949::FromWide(std::get<WideString>(v));
    if (std::holds_alternative<double>(v)) return "n:" + std::to_string(std::get<double>(v));
    if (std::holds_alternative<Int64>(v)) return "n:" + std::to_string(double(std::get<Int64>(v)));
    if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? "b:1" : "b:0";
    if (std::holds_alternative<std::monostate>(v)) return "empty";
    return "other";
}

// Each kind of cell, as the writers save it, reads as the value an .xls of it holds.
TEST(XlsxReader, CellsReadAsTheirXlsTwinHoldsThem) {
    const std::string shared = U8(
        u8"<si><t>번호</t></si>"
        "<si><r><rPr><b/></rPr><t>김</t></r><r><t xml:space=\"preserve\">가람 </t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>キム</t></rPh></si>"
        "<si><t>줄_x000D_바꿈</t></si>");
    const std::string sheet = U8(
        u8"<sheetData><row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>인라인</t></is></c>"
        "<c r=\"E1\" t=\"str\"><f>IF(A2&lt;0,\"결시\",A2)</f><v>결시</v></c>"
        "<c r=\"F1\" t=\"str\"><f>TEXT(95.5,\"0.0\")</f><v>95.5</v></c>"
        "<c r=\"G1\"><f>SUM(A2:B2)</f><v>172.5</v></c>"
        "<c r=\"H1\" t=\"b\"><v>1</v></c>"
        "<c r=\"I1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c r=\"J1\" t=\"d\"><v>2024-03-02</v></c>"
        "<c r=\"K1\" t=\"n\"><v>-1.5E-2</v></c>"
        "<c r=\"L1\" t=\"str\"><f>\"\"</f><v></v></c>"
        "</row></sheetData>");
    TWorkbook wb;
    Load(XlsxOf({sheet}, shared).Bytes(), wb);
    const struct {
        int Col;
        const char* Expected;
    } cases[] = {
        {0, "번호"},      {1, "김가람 "}, {2, "줄\r바꿈"}, {3, "인라인"},     {4, "결시"},       {5, "95.5"},
        {6, "n:172.500000"}, {7, "b:1"},  {8, "#DIV/0!"}, {9, "n:45353.000000"}, {10, "n:-0.015000"}, {11, "empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(Value(wb, 0, 0, c.Col)), c.Expected) << "column " << c.Col;
    EXPECT_FALSE(wb.Globals().Dates1904());
}

// Where a writer leaves out the cells' and rows' references, each follows the one before;
// element names may carry a prefix; cells past the engine's sheet are left out.
TEST(XlsxReader, PlacesCellsWithoutReferencesAndDropsThosePastTheSheet) {
    const std::string sheet =
        "<x:sheetData xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:row><x:c><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c></x:row>"
        "<x:row><x:c r=\"C2\"><x:v>3</x:v></x:c><x:c><x:v>4</x:v></x:c></x:row>"
        "<x:row r=\"65536\"><x:c r=\"IV65536\"><x:v>5</x:v></x:c><x:c r=\"IW65536\"><x:v>6</x:v></x:c></x:row>"
        "<x:row r=\"65537\"><x:c r=\"A65537\"><x:v>7</x:v></x:c></x:row>"
        "</x:sheetData>";
    TWorkbook wb;
    Load(XlsxOf({sheet}).Bytes(), wb);
    EXPECT_EQ(Text(Value(wb, 0, 0, 0)), "n:1.000000");
    EXPECT_EQ(Text(Value(wb, 0, 0, 1)), "n:2.000000");
    EXPECT_EQ(Text(Value(wb, 0, 1, 2)), "n:3.000000");
    EXPECT_EQ(Text(Value(wb, 0, 1, 3)), "n:4.000000");
    EXPECT_EQ(Text(Value(wb, 0, 65535, 255)), "n:5.000000");
    const TBiffCellRange used = wb.GetWorkSheets(0)->Cells().CalcUsedRange();
    EXPECT_EQ(used.Bottom, 65535);
    EXPECT_EQ(used.Right, 255);
}

// The workbook's settings: number formats of the cells (not those of conditional formats),
// the 1904 date system, the active sheet, merges (held to the sheet), hidden sheets.
TEST(XlsxReader, CarriesFormatsDateSystemActiveSheetAndMerges) {
    const std::string styles = U8(
        u8"<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;년&quot; m&quot;월&quot;\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"10\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>"
        "<dxfs count=\"1\"><dxf><numFmt numFmtId=\"164\" formatCode=\"0.00%\"/></dxf></dxfs>");
    const std::string first =
        "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>1</v></c>"
        "<c r=\"C1\" s=\"9\"><v>2</v></c><c r=\"D1\" s=\"2\"/></row></sheetData>"
        "<mergeCells count=\"3\"><mergeCell ref=\"A3:C4\"/><mergeCell ref=\"IU1:IZ2\"/><mergeCell ref=\"E5\"/></mergeCells>";
    const std::string second = "<sheetData><row r=\"1\"><c r=\"A1\"><v>9</v></c></row></sheetData>";
    TWorkbook wb;
    Load(XlsxOf({first, second}, {}, styles,
                "<workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"1\"/></bookViews>",
                {"", "hidden"})
             .Bytes(),
         wb);
    EXPECT_TRUE(wb.Globals().Dates1904());
    EXPECT_EQ(wb.GetActiveSheet(), 1);
    EXPECT_EQ(wb.SheetCount(), 2);
    EXPECT_EQ(wb.Globals().GetSheetVisible(1), sv_Hidden);
    TWorkSheet* ws = wb.GetWorkSheets(0);
    auto format = [&](int col) {
        TBiffCellValue v;
        ws->Cells().GetValue(0, col, v);
        return cp949::FromWide(wb.Globals().GetFormat(v.XF).Format);
    };
    EXPECT_EQ(format(0), cp949::FromWide(BuiltInFormat(14)));
    EXPECT_EQ(format(1), "yyyy\"년\" m\"월\"");
    // A cell format the file does not have reads as the default.
    EXPECT_EQ(format(2), cp949::FromWide(wb.Globals().GetFormat(15).Format));
    // A formatted empty cell is kept, as an .xls keeps it.
    EXPECT_EQ(format(3), "yyyy\"년\" m\"월\"");
    TBiffCellRange r;
    ASSERT_TRUE(ws->CellMergedBounds(3, 1, r));
    EXPECT_EQ(r.Top, 2);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Bottom, 3);
    EXPECT_EQ(r.Right, 2);
    ASSERT_TRUE(ws->CellMergedBounds(0, 255, r));
    EXPECT_EQ(r.Left, 254);
    EXPECT_EQ(r.Right, 255);
    EXPECT_FALSE(ws->CellMergedBounds(4, 4, r));
}

// Long texts and many of them cross the shared-string record's bounds as BIFF8 has them.
TEST(XlsxReader, ManyAndLongTextsSurviveTheStringRecordsBounds) {
    std::string shared, cells;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string t = "성적" + std::to_string(i);
        if (i % 500 == 7) t += std::string(9000, 'x');
        texts.push_back(t);
        shared += "<si><t>" + cp949::ToUtf8(t) + "</t></si>";
        cells += "<row r=\"" + std::to_string(i + 1) + "\"><c t=\"s\"><v>" + std::to_string(i) + "</v></c></row>";
    }
    TWorkbook wb;
    Load(XlsxOf({"<sheetData>" + cells + "</sheetData>"}, shared).Bytes(), wb);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(Text(Value(wb, 0, i, 0)), texts[std::size_t(i)]) << i;
}

// Broken, hostile or foreign zips: each refused with its reason, and the bounds checked
// before anything is inflated.
TEST(XlsxReader, RefusesWhatItCannotReadWithTheReason) {
    const std::string good = XlsxOf({"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"}).Bytes();
    auto sheetXml = [](const std::string& xml) { return XlsxOf({xml}).Bytes(); };
    // The sheet's entry as given.
    auto sheetEntry = [](TZipEntry e) {
        e.Name = "xl/worksheets/sheet1.xml";
        return XlsxOf({"<sheetData/>"}).Replace(e).Bytes();
    };
    TZipEntry encrypted{"", "<worksheet/>"};
    encrypted.Flags = 1;
    TZipEntry badCrc{"", "<worksheet/>"};
    badCrc.BadCrc = true;
    TZipEntry claimsMuch{"", "<worksheet/>"};
    claimsMuch.ClaimedSize = 0x7FFFFFFF;
    TZipEntry bzip2{"", "<worksheet/>"};
    bzip2.Method = 12;
    TZipEntry entities{"", "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaa\">]>"
                           "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&a;</t></is></c></row></sheetData>"
                           "</worksheet>"};
    TZipBuilder docx;
    docx.Add("[Content_Types].xml", "<Types/>")
        .Add("_rels/.rels",
             "<Relationships><Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
             "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>")
        .Add("word/document.xml", "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>");
    TZipBuilder ods;
    ods.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false).Add("content.xml", "<office/>");
    TZipBuilder xlsb;
    xlsb.Add("_rels/.rels",
             "<Relationships><Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
             "relationships/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>")
        .Add("xl/workbook.bin", std::string("\x83\x01\x00", 3));
    TZipBuilder plain;
    plain.Add("notes.txt", "nothing here");
    std::string zip64 = good;
    // The end record's directory offset says: look in the zip64 record, which is not there.
    for (std::size_t k = 0; k < 4; ++k) zip64[zip64.size() - 6 + k] = '\xFF';
    TZipBuilder missingSheet = XlsxOf({"<sheetData/>"});
    missingSheet.Replace({"xl/worksheets/sheet1.xml", ""});
    std::string renamed = missingSheet.Bytes();
    renamed.replace(renamed.find("xl/worksheets/sheet1.xml"), 24, "xl/worksheets/sheetX.xml");

    const struct {
        const char* Name;
        std::string Bytes;
        TXlsxFault Fault;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), TXlsxFault::Damaged},
        {"cut just before its end", good.substr(0, good.size() - 3), TXlsxFault::Damaged},
        {"a zip's first bytes only", "PK\x03\x04", TXlsxFault::Damaged},
        {"a sheet's part missing", renamed, TXlsxFault::Damaged},
        {"a text document", docx.Bytes(), TXlsxFault::NotAWorkbook},
        {"a zip of other files", plain.Bytes(), TXlsxFault::NotAWorkbook},
        {"an OpenDocument spreadsheet", ods.Bytes(), TXlsxFault::NeedsConverter},
        {"a binary workbook", xlsb.Bytes(), TXlsxFault::NeedsConverter},
        {"zip64 end record missing", zip64, TXlsxFault::Damaged},
        {"encrypted", sheetEntry(encrypted), TXlsxFault::NotAWorkbook},
        {"a wrong check value", sheetEntry(badCrc), TXlsxFault::Damaged},
        {"claims more than the bounds", sheetEntry(claimsMuch), TXlsxFault::TooLarge},
        {"another compression method", sheetEntry(bzip2), TXlsxFault::NotAWorkbook},
        // 8 MiB of one byte packs far beyond any sheet's ratio.
        {"packed beyond the ratio", sheetXml("<sheetData>" + std::string(8 << 20, ' ') + "</sheetData>"),
         TXlsxFault::TooLarge},
        {"XML declaring entities", sheetEntry(entities), TXlsxFault::Damaged},
        {"broken XML", sheetXml("<sheetData><row><c><v>1</c></row></sheetData>"), TXlsxFault::Damaged},
        {"a shared string past the table", sheetXml("<sheetData><row><c t=\"s\"><v>3</v></c></row></sheetData>"),
         TXlsxFault::Damaged},
        {"a number that is none", sheetXml("<sheetData><row><c><v>1,5</v></c></row></sheetData>"), TXlsxFault::Damaged},
        {"a cell reference that is none", sheetXml("<sheetData><row><c r=\"A0\"><v>1</v></c></row></sheetData>"),
         TXlsxFault::Damaged},
        {"a formula without its result", sheetXml("<sheetData><row><c><f>1+1</f></c></row></sheetData>"),
         TXlsxFault::NeedsConverter},
        {"a formula with an empty result", sheetXml("<sheetData><row><c><f>1+1</f><v></v></c></row></sheetData>"),
         TXlsxFault::NeedsConverter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            TWorkbook wb;
            Load(c.Bytes, wb);
            ADD_FAILURE() << "read";
        } catch (const EXlsxError& e) {
            EXPECT_EQ(int(e.Fault()), int(c.Fault)) << e.Message();
        }
    }
}

// Entries whose sizes stand in a data descriptor after their data, and stored entries,
// read as any other.
// A writer that keeps 0 for each formula marks the workbook to be calculated on opening: such a
// 0 is left to the converter (before: read as the score 0), while the results such a workbook
// gives, and a 0 of a workbook not so marked, are read as kept.
TEST(XlsxReader, AFormulasZeroLeftToTheCalculationOnOpeningGoesToTheConverter) {
    const std::string calcOnLoad = "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>";
    auto book = [](const std::string& cell, const std::string& extra) {
        return XlsxOf({"<sheetData><row r=\"1\">" + cell + "</row></sheetData>"}, {}, {}, extra).Bytes();
    };
    const struct {
        const char* Name;
        std::string Cell, Extra;
        const char* Read;  // nullptr: left to the converter
    } cases[] = {
        {"a stand-in 0", "<c r=\"A1\"><f>61+1</f><v>0</v></c>", calcOnLoad, nullptr},
        {"a stand-in 0 typed as a number", "<c r=\"A1\" t=\"n\"><f>61+1</f><v>0</v></c>", calcOnLoad, nullptr},
        {"a result given", "<c r=\"A1\"><f>61+1</f><v>62</v></c>", calcOnLoad, "n:62.000000"},
        {"a text result given", "<c r=\"A1\" t=\"str\"><f>\"0\"</f><v>0</v></c>", calcOnLoad, "0"},
        {"a 0 typed in, no formula", "<c r=\"A1\"><v>0</v></c>", calcOnLoad, "n:0.000000"},
        {"a formula's 0 in a workbook not so marked", "<c r=\"A1\"><f>1-1</f><v>0</v></c>",
         "<calcPr calcId=\"191029\"/>", "n:0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorkbook wb;
        try {
            Load(book(c.Cell, c.Extra), wb);
            if (!c.Read) ADD_FAILURE() << "read";
            else EXPECT_EQ(Text(Value(wb, 0, 0, 0)), c.Read);
        } catch (const EXlsxError& e) {
            EXPECT_EQ(c.Read, nullptr) << e.Message();
            EXPECT_EQ(int(e.Fault()), int(TXlsxFault::NeedsConverter)) << e.Message();
        }
    }
}

TEST(XlsxReader, ReadsDataDescriptorsAndStoredEntries) {
    TZipEntry described{"xl/worksheets/sheet1.xml",
                        "<?xml version=\"1.0\"?><worksheet><sheetData><row><c><v>42</v></c></row></sheetData></worksheet>"};
    described.Flags = 8;
    TZipEntry stored = described;
    stored.Flags = 0;
    stored.Deflate = false;
    for (const TZipEntry& e : {described, stored}) {
        TWorkbook wb;
        Load(XlsxOf({"<sheetData/>"}).Replace(e).Bytes(), wb);
        EXPECT_EQ(Text(Value(wb, 0, 0, 0)), "n:42.000000");
    }
}

}  // namespace

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every cell of the first sheet, as text, row by row.
std::vector<std::string> Cells(TWorkbook& wb) {
    std::vector<std::string> out;
    const TBiffCellRange used = wb.GetWorkSheets(0)->Cells().CalcUsedRange();
    for (int r = used.Top; r <= used.Bottom; ++r)
        for (int c = used.Left; c <= used.Right; ++c) out.push_back(Text(Value(wb, 0, r, c)));
    return out;
}

// The processor time a call takes, in clock ticks.
template <class F>
std::clock_t CpuOf(F&& f) {
    const std::clock_t start = std::clock();
    f();
    return std::clock() - start;
}

TXlsxFault FaultOf(const std::string& zip) {
    try {
        TWorkbook wb;
        Load(zip, wb);
    } catch (const EXlsxError& e) {
        return e.Fault();
    }
    ADD_FAILURE() << "read";
    return TXlsxFault::Damaged;
}

// An ordinary sheet of numbers whose workbook packs to at least packed bytes.
std::string OrdinaryOfPackedSize(std::size_t packed) {
    auto of = [](int rows) {
        std::string xml = "<sheetData>";
        unsigned seed = 12345;
        for (int r = 1; r <= rows; ++r) {
            xml += "<row r=\"" + std::to_string(r) + "\">";
            for (int c = 0; c < 6; ++c) {
                seed = seed * 1103515245u + 12345u;
                xml += "<c><v>" + std::to_string(seed % 100000) + "</v></c>";
            }
            xml += "</row>";
        }
        return XlsxOf({xml + "</sheetData>"}).Bytes();
    };
    int rows = 1000;
    std::string zip = of(rows);
    while (zip.size() < packed) {
        rows = int(double(rows) * double(packed) / double(zip.size()) * 1.05) + 1;
        zip = of(rows);
    }
    return zip;
}

// The hostile zip is refused as too large for at most factor times the processor time an
// ordinary workbook of its packed size takes to read (and a hundredth of a second, for the
// clock's grain).
void ExpectRefusedAsTooLargeAtTheCostOfItsSize(const std::string& hostile, int factor) {
    const std::string ordinary = OrdinaryOfPackedSize(hostile.size());
    TXlsxFault fault = TXlsxFault::Damaged;
    const std::clock_t refused = CpuOf([&] { fault = FaultOf(hostile); });
    EXPECT_EQ(int(fault), int(TXlsxFault::TooLarge));
    const std::clock_t read = CpuOf([&] {
        TWorkbook wb;
        Load(ordinary, wb);
    });
    EXPECT_LE(refused, read * factor + CLOCKS_PER_SEC / 100) << "refused in " << refused << ", ordinary read in " << read;
}

}  // namespace

// Archives of the 64-bit kind, as writers of large files leave them (zip64 fields in the
// central directory, then a zip64 end record too), read the cells of the plain one.
TEST(XlsxReader, Zip64ArchivesReadAsThePlainOne) {
    TWorkbook plain;
    Load(FileBytes(Fixture("zip64_plain.xlsx")), plain);
    const std::vector<std::string> cells = Cells(plain);
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[4], "n:1.000000");
    EXPECT_EQ(cells[5], "김가람");
    for (const char* name : {"zip64_entries.xlsx", "zip64_end.xlsx"}) {
        SCOPED_TRACE(name);
        TWorkbook wb;
        try {
            Load(FileBytes(Fixture(name)), wb);
        } catch (const EXlsxError& e) {
            ADD_FAILURE() << e.Message();
            continue;
        }
        EXPECT_EQ(Cells(wb), cells);
    }
}

// Each entry is tied to the bytes it takes: a stream that ends before its stated packed size,
// and entries that share bytes (one sheet named by forty entries), are damaged.
TEST(XlsxReader, EntriesAreTiedToTheBytesTheyTake) {
    TZipEntry filled{"xl/worksheets/sheet1.xml",
                     "<?xml version=\"1.0\"?><worksheet><sheetData><row><c><v>42</v></c></row></sheetData></worksheet>"};
    filled.Filler = std::string(64, 'x');
    EXPECT_EQ(int(FaultOf(XlsxOf({"<sheetData/>"}).Replace(filled).Bytes())), int(TXlsxFault::Damaged));

    // Forty sheets, every one of their directory entries pointing at the first sheet's bytes.
    const std::vector<std::string> sheets(40, "<sheetData><row><c><v>7</v></c></row></sheetData>");
    std::string zip = XlsxOf(sheets).Bytes();
    auto load32 = [&](std::size_t at) {
        return unsigned(Byte(zip[at])) | unsigned(Byte(zip[at + 1])) << 8 | unsigned(Byte(zip[at + 2])) << 16 |
               unsigned(Byte(zip[at + 3])) << 24;
    };
    const std::size_t end = zip.rfind("PK\x05\x06");
    std::size_t at = load32(end + 16);
    std::size_t first = std::string::npos;
    while (at < end) {
        const std::size_t nameLen = Byte(zip[at + 28]) | Byte(zip[at + 29]) << 8;
        const std::string name = zip.substr(at + 46, nameLen);
        if (name.rfind("xl/worksheets/sheet", 0) == 0) {
            if (first == std::string::npos) first = at;
            else zip.replace(at + 16, 12, zip, first + 16, 12), zip.replace(at + 42, 4, zip, first + 42, 4);
        }
        at += 46 + nameLen + (Byte(zip[at + 30]) | Byte(zip[at + 31]) << 8) + (Byte(zip[at + 32]) | Byte(zip[at + 33]) << 8);
    }
    EXPECT_EQ(int(FaultOf(zip)), int(TXlsxFault::Damaged));
}

// A sheet that inflates far beyond its stream's bytes, hidden behind filler that its stated
// packed size counts, is refused as too large at the cost of a file of the same size.
TEST(XlsxReader, AHiddenBombCostsNoMoreThanAnOrdinaryFileOfItsSize) {
    TZipEntry bomb{"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + std::string(96 << 20, ' ') + "</sheetData></worksheet>"};
    const std::size_t stream = TZipBuilder::RawDeflate(bomb.Data).size();
    // Stated ratio some 200:1, under the bound: the filler makes up the rest.
    bomb.Filler = std::string((96 << 20) / 200 - stream, 'f');
    const std::string hostile = XlsxOf({"<sheetData/>"}).Replace(bomb).Bytes();
    bomb = {};
    ExpectRefusedAsTooLargeAtTheCostOfItsSize(hostile, 2);
}

// A shared string table beyond what the sheets could use is refused by its declared count, or
// as soon as it passes that, before it is built; one the sheets use reads.
TEST(XlsxReader, SharedStringsAreJudgedBeforeTheyAreBuilt) {
    const std::string oneCell = "<sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData>";
    TZipBuilder declared = XlsxOf({oneCell}, "<si><t>a</t></si>");
    declared.Replace({"xl/sharedStrings.xml", "<sst uniqueCount=\"10000000\"><si><t>a</t></si></sst>"});
    EXPECT_EQ(int(FaultOf(declared.Bytes())), int(TXlsxFault::TooLarge));

    std::string many;
    for (int i = 0; i < 300000; ++i) many += "<si><t>" + std::to_string(i * 7919LL) + "</t></si>";
    const std::string hostile = XlsxOf({oneCell}, many).Bytes();
    many.clear();
    ExpectRefusedAsTooLargeAtTheCostOfItsSize(hostile, 1);

    std::string shared, cells = "<sheetData>";
    for (int i = 0; i < 70000; i += 2) {
        shared += "<si><t>s" + std::to_string(i) + "</t></si><si><t>s" + std::to_string(i + 1) + "</t></si>";
        cells += "<row><c t=\"s\"><v>" + std::to_string(i) + "</v></c><c t=\"s\"><v>" + std::to_string(i + 1) +
                 "</v></c></row>";
    }
    TWorkbook wb;
    Load(XlsxOf({cells + "</sheetData>"}, shared).Bytes(), wb);
    EXPECT_EQ(Text(Value(wb, 0, 34999, 1)), "s69999");
}

// The judgement and the reading in one pass: the records read once load as often as asked,
// the file itself no longer needed.
TEST(XlsxReader, AWorkbookReadOnceLoadsWithoutReadingAgain) {
    zvtest::TTempDir dir;
    const std::string file = dir.File("book.xlsx");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << XlsxOf({"<sheetData><row><c><v>5</v></c></row></sheetData>"}).Bytes();
    const TXlsxWorkbook read(file);
    std::remove(file.c_str());
    for (int i = 0; i < 2; ++i) {
        TWorkbook wb;
        read.LoadInto(wb);
        EXPECT_EQ(Text(Value(wb, 0, 0, 0)), "n:5.000000");
    }
}

// Dates and times of cells typed "d": a time past a day is a length of time (no overflow),
// what is no date or time is refused.
TEST(XlsxReader, DateCellsReadWithoutOverflow) {
    const struct {
        const char* Text;
        const char* Read;  // nullptr: refused as damaged
    } cases[] = {
        {"2024-03-02", "n:45353.000000"},
        {"2024-03-02T12:00:00", "n:45353.500000"},
        {"2024-03-02T12:00:00Z", "n:45353.500000"},
        {"T06:00:00", "n:0.250000"},
        {"36:00:00", "n:1.500000"},
        {"T999999:00:00", "n:41666.625000"},
        {"T99999999999:00:00", nullptr},
        {"2024-03-02T25:00:00", nullptr},
        {"10:61:00", nullptr},
        {"2024-13-01", nullptr},
        {"soon", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::string zip =
            XlsxOf({std::string("<sheetData><row><c t=\"d\"><v>") + c.Text + "</v></c></row></sheetData>"}).Bytes();
        try {
            TWorkbook wb;
            Load(zip, wb);
            if (!c.Read) ADD_FAILURE() << "read";
            else EXPECT_EQ(Text(Value(wb, 0, 0, 0)), c.Read);
        } catch (const EXlsxError& e) {
            EXPECT_EQ(c.Read, nullptr) << e.Message();
            EXPECT_EQ(int(e.Fault()), int(TXlsxFault::Damaged));
        }
    }
}

// Error values newer programs write that BIFF8 has no code for keep their text; those it has
// stay errors.
TEST(XlsxReader, NewerErrorValuesKeepTheirText) {
    const std::string sheet =
        "<sheetData><row><c t=\"e\"><v>#SPILL!</v></c><c t=\"e\"><v>#CALC!</v></c><c t=\"e\"><v>#GETTING_DATA</v></c>"
        "<c t=\"e\"><v>#N/A</v></c><c t=\"e\"><v>#REF!</v></c></row></sheetData>";
    TWorkbook wb;
    Load(XlsxOf({sheet}).Bytes(), wb);
    const char* expected[] = {"#SPILL!", "#CALC!", "#GETTING_DATA", "#N/A", "#REF!"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Text(Value(wb, 0, 0, c)), expected[c]) << c;
}

// Every error cell is told as one, whatever its word: those BIFF8 has no code for are named
// by sheet, row and column, and a text that reads the same is not.
TEST(XlsxReader, ErrorsKeptAsTheirWordsAreToldFromTexts) {
    const std::string first =
        "<sheetData><row r=\"2\"><c r=\"B2\" t=\"e\"><f>SEQUENCE(2)</f><v>#SPILL!</v></c>"
        "<c r=\"C2\" t=\"inlineStr\"><is><t>#SPILL!</t></is></c><c r=\"D2\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"E2\" t=\"str\"><f>\"#CALC!\"</f><v>#CALC!</v></c><c r=\"F2\" t=\"e\"><v>#UNKNOWN!</v></c></row>"
        "<row r=\"70000\"><c r=\"A70000\" t=\"e\"><v>#BUSY!</v></c></row></sheetData>";
    const std::string second = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"e\"><v> #CALC! </v></c></row></sheetData>";
    TMemoryStream s;
    std::vector<TXlsxCell> words;
    XlsxToBiff8(XlsxOf({first, second}).Bytes(), &s, &words);
    // The cell past the sheet's rows is left out, as every cell past it is.
    EXPECT_EQ(words, (std::vector<TXlsxCell>{{0, 1, 1}, {0, 1, 5}, {1, 0, 0}}));
    TWorkbook wb;
    s.SetPosition(0);
    wb.LoadFromStream(&s);
    EXPECT_EQ(Text(Value(wb, 0, 1, 5)), "#UNKNOWN!");
    EXPECT_EQ(Text(Value(wb, 1, 0, 0)), "#CALC!");
}

// LibreOffice saves a truth value as the number 1 or 0: a comparison's result under its
// format of words ("TRUE";"TRUE";"FALSE", "참";"참";"거짓" in Korean), and in a column of
// another format as the comparison or TRUE() it keeps. Each reads as the truth value; a
// number under a format of words that is no truth value's, a formula that only holds a
// comparison inside it, and a text result stay what they are.
TEST(XlsxReader, TruthValuesLibreOfficeSavedAsNumbersReadAsTruthValues) {
    const std::string styles = U8(
        u8"<numFmts count=\"4\"><numFmt numFmtId=\"165\" formatCode=\"&quot;TRUE&quot;;&quot;TRUE&quot;;&quot;FALSE&quot;\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"&quot;참&quot;;&quot;참&quot;;&quot;거짓&quot;\"/>"
        "<numFmt numFmtId=\"167\" formatCode=\"0.0\"/>"
        "<numFmt numFmtId=\"168\" formatCode=\"&quot;A&quot;;&quot;B&quot;;&quot;C&quot;\"/></numFmts>"
        "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>"
        "<xf numFmtId=\"168\"/></cellXfs>");
    const std::string sheet =
        "<sheetData><row r=\"1\">"
        "<c r=\"A1\" s=\"1\" t=\"n\"><f>B5&gt;=60</f><v>1</v></c>"
        "<c r=\"B1\" s=\"1\" t=\"n\"><f>B5&lt;60</f><v>0</v></c>"
        "<c r=\"C1\" s=\"2\"><v>1</v></c>"
        "<c r=\"D1\" s=\"3\" t=\"n\"><f aca=\"false\">C6&gt;=15</f><v>1</v></c>"
        "<c r=\"E1\" s=\"3\" t=\"n\"><f>TRUE()</f><v>1</v></c>"
        "<c r=\"F1\" s=\"3\" t=\"n\"><f>false()</f><v>0</v></c>"
        "<c r=\"G1\" s=\"3\" t=\"n\"><f>IF(B5&gt;=60,1,0)+(A1=B1)</f><v>1</v></c>"
        "<c r=\"H1\" s=\"3\" t=\"n\"><f>COUNTIF(A1:A3,\"&gt;=60\")</f><v>1</v></c>"
        "<c r=\"I1\" s=\"3\"><v>1</v></c>"
        "<c r=\"J1\" s=\"4\"><v>1</v></c>"
        "<c r=\"K1\" s=\"1\" t=\"str\"><f>A1&amp;\"=\"</f><v>1=</v></c>"
        "<c r=\"L1\" s=\"3\" t=\"n\"><f>'a&lt;b'!A1</f><v>1</v></c>"
        "</row></sheetData>";
    TWorkbook wb;
    Load(XlsxOf({sheet}, {}, styles).Bytes(), wb);
    const char* expected[] = {"b:1", "b:0", "b:1", "b:1", "b:1", "b:0", "n:1.000000", "n:1.000000", "n:1.000000",
                              "n:1.000000", "1=", "n:1.000000"};
    for (int c = 0; c < 12; ++c) EXPECT_EQ(Text(Value(wb, 0, 0, c)), expected[c]) << c;
}

// The cells an OpenDocument spreadsheet keeps as truth values, wherever its repeats put them
// (repeated cells and rows, covered cells, a table inside a cell), of each table; truth cells
// the converter's copy keeps as numbers read as truth values through them.
TEST(XlsxReader, AnOpenDocumentsTruthCellsAreFoundAndReadAsTruthValues) {
    const std::string content =
        "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"A\"><table:table-column/>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"2\"/>"
        "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/><table:table-cell/>"
        "<table:table-cell office:value-type=\"boolean\"/></table:table-row>"
        "<table:table-row><table:covered-table-cell/><table:table-cell office:value-type=\"float\" office:value=\"1\">"
        "<table:table><table:table-row><table:table-cell office:value-type=\"boolean\"/></table:table-row></table:table>"
        "</table:table-cell><table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"boolean\"/>"
        "</table:table-row></table:table>"
        "<table:table table:name=\"B\"><table:table-row><table:table-cell office:value-type=\"boolean\"/></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    TZipBuilder ods;
    ods.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    ods.Add("content.xml", content);
    const std::vector<TXlsxCell> cells = OpenDocumentTruthCells(ods.Bytes());
    EXPECT_EQ(cells, (std::vector<TXlsxCell>{{0, 0, 2}, {0, 0, 4}, {0, 1, 2}, {0, 1, 4}, {0, 2, 2}, {0, 2, 3}, {1, 0, 0}}));
    // Another zip has none.
    EXPECT_TRUE(OpenDocumentTruthCells(XlsxOf({"<sheetData/>"}).Bytes()).empty());
    // The copy: numbers under 0.0.
    const std::string styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>"
                               "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>";
    const std::string copy = "<sheetData><row r=\"3\"><c r=\"B3\" s=\"1\"><v>1</v></c><c r=\"C3\" s=\"1\"><v>0</v></c>"
                             "<c r=\"D3\" s=\"1\"><v>1</v></c></row></sheetData>";
    TMemoryStream s;
    XlsxToBiff8(XlsxOf({copy, "<sheetData/>"}, {}, styles).Bytes(), &s, nullptr, &cells);
    TWorkbook wb;
    s.SetPosition(0);
    wb.LoadFromStream(&s);
    EXPECT_EQ(Text(Value(wb, 0, 2, 1)), "n:1.000000");
    EXPECT_EQ(Text(Value(wb, 0, 2, 2)), "b:0");
    EXPECT_EQ(Text(Value(wb, 0, 2, 3)), "b:1");
}

namespace {

// The grid import's texts of the workbook's first row, as the imports read them.
std::vector<std::string> GridRow(const std::string& zip, int cols) {
    zvtest::TTempDir dir;
    const std::string file = dir.File("book.xlsx");
    std::ofstream(file, std::ios::binary) << zip;
    ZIzeDavudaVeda grid(nullptr);
    TDarAvodExcelIO io(nullptr);
    io.SezIzeDavudaVeda(&grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.Options()->ImportFormulas = false;
    io.XLSImport(file);
    std::vector<std::string> out;
    for (int c = 0; c < cols; ++c) out.push_back(cp949::FromWide(cp949::ToWide(grid.GetCellEx(c, 0))));
    return out;
}

}  // namespace

// What the grid shows of a cell is what it shows of the .xls twin: dates in the Korean
// built-in formats as dates, and a date whose cell format comes after thousands of others
// still as a date.
TEST(XlsxReader, TheGridShowsCellsAsOfTheXlsTwin) {
    std::string xfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"31\"/><xf numFmtId=\"34\"/><xf numFmtId=\"32\"/>";
    for (int i = 4; i < 4500; ++i) xfs += "<xf numFmtId=\"" + std::to_string(i % 2 ? 2 : 0) + "\"/>";
    xfs += "<xf numFmtId=\"14\"/>";
    const std::string styles = "<cellXfs count=\"4501\">" + xfs + "</cellXfs>";
    const std::string sheet =
        "<sheetData><row r=\"1\"><c><v>1</v></c><c><v>0</v></c>"
        "<c s=\"1\"><v>45353</v></c><c s=\"2\"><v>45353</v></c><c s=\"3\"><v>0.5</v></c>"
        "<c s=\"4500\"><v>45353</v></c><c s=\"4499\"><v>2.5</v></c></row></sheetData>";
    const std::vector<std::string> row = GridRow(XlsxOf({sheet}, {}, styles).Bytes(), 7);
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], "0");
    EXPECT_EQ(row[2], "2024년 03월 02일");
    EXPECT_EQ(row[3], "2024-03-02");
    EXPECT_EQ(row[4], "12시 00분");
    // The grid's own text of a date, as it shows one of an .xls.
    EXPECT_NE(row[5], "45353");
    EXPECT_NE(row[5].find("2024"), std::string::npos) << row[5];
    EXPECT_EQ(row[6], "2.50");
}

// A part a writer saved in UTF-16 (either byte order, with its mark) reads as in UTF-8, a
// large one as a small one.
TEST(XlsxReader, PartsInUtf16ReadAsInUtf8) {
    std::string rows;
    for (int r = 2; r <= 30000; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
    const std::string xml = U8(u8"<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet><sheetData><row>"
                               u8"<c t=\"inlineStr\"><is><t>성적 \U0001F600</t></is></c><c><v>7</v></c></row>") +
                            rows + "</sheetData></worksheet>";
    const WideString wide = UTF8Decode(xml);
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little endian" : "big endian");
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t c : wide) {
            const char lo = char(c & 0xFF), hi = char(c >> 8);
            bytes += little ? std::string{lo, hi} : std::string{hi, lo};
        }
        TWorkbook wb;
        Load(XlsxOf({"<sheetData/>"}).Replace({"xl/worksheets/sheet1.xml", bytes}).Bytes(), wb);
        EXPECT_EQ(Value(wb, 0, 0, 0), TBiffVariant(UTF8Decode(U8(u8"성적 \U0001F600"))));
        EXPECT_EQ(Text(Value(wb, 0, 0, 1)), "n:7.000000");
        EXPECT_EQ(Text(Value(wb, 0, 29999, 0)), "n:30000.000000");
    }
}

// A cell's value reads the same however its XML spells it: references, a section of raw
// text, a comment inside, line ends of two characters, single quotes.
TEST(XlsxReader, ValuesReadTheSameHoweverTheirMarkupSpellsThem) {
    const struct {
        const char* Cell;
        const char* Read;
    } cases[] = {
        {"<c><v>10</v></c>", "n:10.000000"},
        {"<c><v>1&#48;</v></c>", "n:10.000000"},
        {"<c><v>&#x31;0</v></c>", "n:10.000000"},
        {"<c><v><![CDATA[10]]></v></c>", "n:10.000000"},
        {"<c><v>1<!-- a note -->0</v></c>", "n:10.000000"},
        {"<c><v> 10 </v></c>", "n:10.000000"},
        {"<c r='A1' t='n'><v>10</v></c>", "n:10.000000"},
        {"<c t=\"inlineStr\"><is><t>a&amp;b&lt;c&gt;&quot;&apos;</t></is></c>", "a&b<c>\"'"},
        {"<c t=\"inlineStr\"><is><t>a\r\nb\rc</t></is></c>", "a\nb\nc"},
        {"<c t=\"str\"><f>A2</f><v>x&#13;y</v></c>", "x\ry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cell);
        TWorkbook wb;
        Load(XlsxOf({std::string("<sheetData><row>") + c.Cell + "</row></sheetData>"}).Bytes(), wb);
        EXPECT_EQ(Text(Value(wb, 0, 0, 0)), c.Read);
    }
}
