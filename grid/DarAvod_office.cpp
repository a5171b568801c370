// Worksheets (through the registered server), word-processor documents written as RTF, and
// queries on a folder of dBase tables.
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/DarAvod_files.h"
#include "platform/controls/Forms.h"
#include "platform/controls/RichEdit.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DBTables.h"

namespace {

IGridWorksheetFiles* gWorksheetFiles = nullptr;

const char* const ExcelNotFound = "Excel OLE server not found";
const char* const WordNotFound = "Word OLE server not found";

IGridWorksheetFiles& WorksheetFiles() {
    if (!gWorksheetFiles) {
        if (Screen) Screen->SetCursor(crDefault);
        throw EDarAvodError(ExcelNotFound);
    }
    return *gWorksheetFiles;
}

// Twips of a column: pixels at 96 to the inch.
int Twips(int Pixels) { return std::max(Pixels, 1) * 15; }

const char* const DocumentHead = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 Gulim;}}\r\n"
                                 "\\uc2\\pard\\plain\\f0\\fs20 ";

bool IsRtf(const AnsiString& Bytes) {
    std::size_t i = 0;
    while (i < Bytes.size() && (Bytes[i] == ' ' || Bytes[i] == '\r' || Bytes[i] == '\n' || Bytes[i] == '\t')) ++i;
    return Bytes.compare(i, 5, "{\\rtf") == 0;
}

// Where an append goes: right after the bookmark's start group, else before the document's
// closing brace; npos when the document has no closing brace.
std::size_t InsertionPoint(const AnsiString& Doc, const AnsiString& Bookmark) {
    if (!Bookmark.empty()) {
        for (const AnsiString& name : {Bookmark, rtf::TextToRtf(Bookmark)}) {
            const AnsiString mark = "{\\*\\bkmkstart " + name + "}";
            const std::size_t at = Doc.find(mark);
            if (at != AnsiString::npos) return at + mark.size();
        }
    }
    std::size_t end = Doc.size();
    while (end > 0 && (Doc[end - 1] == '\0' || Doc[end - 1] == ' ' || Doc[end - 1] == '\r' || Doc[end - 1] == '\n'))
        --end;
    return end > 0 && Doc[end - 1] == '}' ? end - 1 : AnsiString::npos;
}

// An Access database by its name or its first bytes.
bool IsAccessFile(const AnsiString& FileName) {
    const AnsiString ext = LowerCase(ExtractFileExt(FileName));
    if (ext == ".mdb" || ext == ".accdb") return true;
    TMemoryStream m;
    try {
        m.LoadFromFile(FileName);
    } catch (const Exception&) {
        return false;
    }
    const auto& b = m.Bytes();
    const AnsiString head(b.begin(), b.begin() + std::ptrdiff_t(std::min<std::size_t>(b.size(), 32)));
    return head.find("Standard Jet DB") != AnsiString::npos || head.find("Standard ACE DB") != AnsiString::npos;
}

}  // namespace

darfiles::THourGlass::THourGlass() : old_(Screen ? Screen->Cursor() : crDefault) {
    if (Screen) Screen->SetCursor(crHourGlass);
}

darfiles::THourGlass::~THourGlass() {
    if (Screen) Screen->SetCursor(old_);
}

IGridWorksheetFiles* SetGridWorksheetFiles(IGridWorksheetFiles* Files) {
    IGridWorksheetFiles* old = gWorksheetFiles;
    gWorksheetFiles = Files;
    return old;
}

// ---- Worksheets -------------------------------------------------------------------------------
TStringList* ZIzeDavudaVeda::GetXLSSheets(const AnsiString& FileName) {
    return WorksheetFiles().GetSheets(FileName);
}

void ZIzeDavudaVeda::LoadXLS(const AnsiString& FileName, const AnsiString& SheetName) {
    WorksheetFiles().Load(*this, FileName, SheetName);
}

void ZIzeDavudaVeda::SaveXLS(const AnsiString& FileName, const AnsiString& SheetName, bool NewWorkbook) {
    WorksheetFiles().Save(*this, FileName, SheetName, NewWorkbook);
}

// ---- Documents --------------------------------------------------------------------------------
void ZIzeDavudaVeda::SaveToDOCInt(const AnsiString& FileName, const AnsiString& Bookmark, bool Append, bool) {
    darfiles::THourGlass cursor;
    AnsiString doc;
    std::size_t at = AnsiString::npos;
    if (Append) {
        doc = darfiles::ReadWholeFile(FileName, "Cannot open file ");
        // Only an RTF document can be edited without a word processor.
        if (!IsRtf(doc) || (at = InsertionPoint(doc, Bookmark)) == AnsiString::npos) throw EDarAvodError(WordNotFound);
    }

    // An appended block is a group of its own, so that its \uc2 ends with it.
    AnsiString block = Append ? "{\\pard\\plain\\uc2\\f0\\fs20 " : DocumentHead;
    block += rtf::TextToRtf(Text()) + "\\par\r\n";
    // One row definition serves every row: the column widths and single borders.
    AnsiString rowDef = "\\trowd\\trgaph70\\trleft0";
    int x = 0;
    for (int c = 0; c < ColCount(); ++c) {
        x += Twips(ColWidths(c));
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                  "\\cellx" + IntToStr(x);
    }
    rowDef += "\r\n";
    ExportNotification(esExportStart, -1);
    for (int r = 0; r < RowCount(); ++r) {
        ExportNotification(esExportNewRow, r);
        block += rowDef;
        for (int c = 0; c < ColCount(); ++c) {
            // The shown columns, each with its own alignment.
            const int a = darfiles::FileCol(*this, c, false);
            const Word align = GetCellAlignment(a, r) & 0xFF;
            block += "\\pard\\intbl";
            block += align == taRightJustify ? "\\qr " : align == taCenter ? "\\qc " : "\\ql ";
            block += rtf::TextToRtf(SaveCell(a, r)) + "\\cell\r\n";
        }
        block += "\\row\r\n";
    }
    block += "\\pard\\par\r\n";
    ExportNotification(esExportDone, -1);

    if (Append) doc.insert(at, block + "}");
    else doc = block + "}\r\n";
    darfiles::WriteWholeFile(FileName, doc, false, "Cannot Create file ");
}

// ---- Databases --------------------------------------------------------------------------------
void ZIzeDavudaVeda::LoadFromMDBSQL(const AnsiString& FileName, const AnsiString& SQL) {
    if (FileExists(FileName) && IsAccessFile(FileName))
        throw EDatabaseError("Cannot open " + FileName +
                             ": Access databases cannot be read here; name a folder of dBase tables or a table in it");
    AnsiString folder = FileName;
    if (!DirectoryExists(FileName) && FileExists(FileName)) {
        // The folder of a file in it, named with either separator.
        const std::size_t slash = FileName.find_last_of("\\/");
        folder = slash == AnsiString::npos ? AnsiString(".") : FileName.substr(0, slash + 1);
    }
    TQuery q(nullptr);
    q.SetDatabaseName(folder);
    q.SQL()->SetText(SQL);
    q.Open();
    const int n = q.FieldCount();
    darfiles::CheckLoadRows(Int64(FixedRows()) + q.RecordCount(), FileName);
    TUpdateScope update(this);
    SetColCountEx(FixedCols() + n);
    // Fields go into the shown columns; a hidden one keeps its texts.
    auto col = [this](int i) { return darfiles::FileCol(*this, FixedCols() + i, false); };
    if (FixedRows() > 0)
        for (int i = 0; i < n; ++i) LoadCell(col(i), FixedRows() - 1, q.Fields()->Fields(i)->FieldName());
    if (q.RecordCount() > 0) SetRowCountEx(FixedRows() + q.RecordCount());
    int row = FixedRows();
    while (!q.Eof()) {
        if (row >= RowCount()) {
            darfiles::CheckLoadRows(row + 1, FileName);
            SetRowCountEx(row + 1);
        }
        for (int i = 0; i < n; ++i) {
            TField* f = q.Fields()->Fields(i);
            LoadCell(col(i), row, f->IsNull() ? AnsiString() : f->AsString());
        }
        q.Next();
        ++row;
    }
    q.Close();
}
