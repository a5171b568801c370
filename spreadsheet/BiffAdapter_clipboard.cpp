// The file object and the clipboard: a range as a "Biff8" workbook beside its text, and
// pasting either back. It goes through the platform's clipboard service, so it lives with
// the grid import, above the controls layer.
#include "platform/controls/Clipbrd.h"
#include "spreadsheet/BiffAdapter.h"

namespace {
const char* const Biff8Format = "Biff8";
}

void TBiffFile::CopyToClipboard() { CopyToClipboard(TBiffCellRange{1, 1, MaxCol(), MaxRow()}); }

void TBiffFile::CopyToClipboard(const TBiffCellRange& range) {
    if (!ActiveWorkSheet()) return;
    if (range.Left < 1 || range.Top < 1 || range.Right < range.Left || range.Bottom < range.Top) return;
    TMemoryStream text;
    SaveRangeAsTextDelim(&text, *this, '\t', range);
    TMemoryStream document;
    {
        TOle2Storage doc(AnsiString(), Ole2_Write, &document);
        {
            TOle2Stream ws(&doc, BiffMessages::WorkbookStrS);
            Workbook().SaveRangeToStream(&ws, activeSheet_ - 1,
                                         OffsetRange(range, -1, -1));
        }
        doc.Close();
    }
    const std::vector<Byte> t = text.Bytes();
    IClipboardService& clipboard = ClipboardService();
    clipboard.Clear();
    clipboard.SetData({{Biff8Format, document.Bytes()}, {AnsiString(), t}});
}

void TBiffFile::PasteFromClipboard(Integer row, Integer col) {
    IClipboardService& clipboard = ClipboardService();
    if (clipboard.HasFormat(Biff8Format)) PasteFromBiff8(row, col);
    else if (clipboard.HasText()) PasteFromText(row, col);
}

void TBiffFile::PasteFromBiff8(Integer row, Integer col) {
    const std::vector<Byte> bytes = ClipboardService().GetData(Biff8Format);
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), Int64(bytes.size()));
    s.Seek(0, soBeginning);
    PasteFromStream(row, col, &s);
}

void TBiffFile::PasteFromText(Integer row, Integer col) {
    const AnsiString text = ClipboardService().GetText();
    TMemoryStream s;
    s.WriteBuffer(text.data(), Int64(text.size()));
    s.Seek(0, soBeginning);
    LoadFromTextDelim(&s, *this, '\t', row, col, {});
}
