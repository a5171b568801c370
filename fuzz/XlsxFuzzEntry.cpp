// The engine's reader of zip workbooks: the input as a whole zip, or (most of the time, so
// that the fuzzer is not stopped at the zip's check values) as one part of an otherwise
// ordinary workbook; whatever reads is loaded and every cell of every sheet read. The rest is
// also read as an OpenDocument spreadsheet's content, whose truth cells the reading then takes.
#include "FuzzEntries.h"
#include "platform/classes/Classes.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UBiffSheet.h"
#include "spreadsheet/UXlsxReader.h"
#include "tests/support/ZipBuilder.h"

int ZvFuzzXlsxInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c s=\"1\"><v>2</v></c></row></sheetData>";
    const std::string shared = "<si><t>a</t></si>", styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    std::string zip;
    // Byte 0 picks what the rest is: the zip, a sheet's XML, the shared strings, the
    // styles, the workbook's part (each whole, with its root element).
    switch (data[0] % 5) {
    case 0: zip = rest; break;
    case 1: zip = zvtest::XlsxOf({cells}, shared, styles).Replace({"xl/worksheets/sheet1.xml", rest, false}).Bytes(); break;
    case 2: zip = zvtest::XlsxOf({cells}, shared, styles).Replace({"xl/sharedStrings.xml", rest, false}).Bytes(); break;
    case 3: zip = zvtest::XlsxOf({cells}, shared, styles).Replace({"xl/styles.xml", rest, false}).Bytes(); break;
    default: zip = zvtest::XlsxOf({cells, cells}, shared, styles).Replace({"xl/workbook.xml", rest, false}).Bytes(); break;
    }
    zvtest::TZipBuilder ods;
    ods.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false).Add("content.xml", rest);
    const std::vector<TXlsxCell> truths = OpenDocumentTruthCells(ods.Bytes());
    try {
        TMemoryStream stream;
        std::vector<TXlsxCell> words;
        XlsxToBiff8(zip, &stream, &words, &truths);
        TWorkbook wb;
        wb.LoadFromStream(&stream);
        for (int s = 0; s < wb.SheetCount(); ++s) {
            if (!wb.IsWorksheet(s)) continue;
            const TCells& c = wb.GetWorkSheets(s)->Cells();
            const TBiffCellRange used = c.CalcUsedRange();
            TBiffCellValue v;
            for (int r = used.Top; r <= used.Bottom && r <= used.Top + 200; ++r)
                for (int col = used.Left; col <= used.Right; ++col) {
                    c.GetValue(r, col, v);
                    (void)wb.Globals().GetFormat(int(v.XF));
                }
        }
    } catch (const Exception&) {
    }
    return 0;
}
