// The file object and the clipboard: a range as a "Biff8" workbook beside its text, and
// pasting either back, through the installed clipboard.
#include "spreadsheet/BiffAdapter.h"

namespace {
const char* const Biff8Format = "Biff8";
IBiffClipboard* gClipboard = nullptr;
}  // namespace

IBiffClipboard* BiffClipboard() { return gClipboard; }

// Hands back the clipboard that was installed before, so a caller can put it back later. Only the
// pointer is kept and nothing here deletes it.
IBiffClipboard* SetBiffClipboard(IBiffClipboard* clipboard) {
    IBiffClipboard* old = gClipboard;
    gClipboard = clipboard;
    return old;
}

void TBiffFile::CopyToClipboard() { CopyToClipboard(TBiffCellRange{1, 1, MaxCol(), MaxRow()}); }

void TBiffFile::CopyToClipboard(const TBiffCellRange& range) {
    if (!gClipboard || !ActiveWorkSheet()) return;
    // A sheet whose last column or row reads as 0 gives Right or Bottom below 1, so the copy stops
    // here and the clipboard keeps what it had.
    if (range.Left < 1 || range.Top < 1 || range.Right < range.Left || range.Bottom < range.Top) return;
    TMemoryStream text;
    SaveRangeAsTextDelim(&text, *this, '\t', range);
    TMemoryStream document;
    {
        TOle2Storage doc(AnsiString(), Ole2_Write, &document);
        {
            // The inner block ends the stream before the storage is closed, and the outer block
            // ends the storage before the document's bytes are read.
            TOle2Stream ws(&doc, BiffMessages::WorkbookStrS);
            // The text export takes the range from 1, the workbook from 0: 2..3 becomes 1..2.
            Workbook().SaveRangeToStream(&ws, activeSheet_ - 1,
                                         OffsetRange(range, -1, -1));
        }
        doc.Close();
    }
    gClipboard->SetData({{Biff8Format, document.Bytes()}, {AnsiString(), text.Bytes()}});
}

void TBiffFile::PasteFromClipboard(Integer row, Integer col) {
    if (!gClipboard) return;
    if (gClipboard->HasFormat(Biff8Format)) PasteFromBiff8(row, col);
    else if (gClipboard->HasText()) PasteFromText(row, col);
}

void TBiffFile::PasteFromBiff8(Integer row, Integer col) {
    if (!gClipboard) return;
    const std::vector<Byte> bytes = gClipboard->GetData(Biff8Format);
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Writing leaves the position at the end, so the reader needs the stream rewound.
    s.Seek(0, soBeginning);
    PasteFromStream(row, col, &s);
}

void TBiffFile::PasteFromText(Integer row, Integer col) {
    if (!gClipboard) return;
    const AnsiString text = gClipboard->GetText();
    TMemoryStream s;
    s.WriteBuffer(text.data(), Int64(text.size()));
    s.Seek(0, soBeginning);
    LoadFromTextDelim(&s, *this, '\t', row, col, {});
}
