#include "scores/ImportStaging.h"

#include <algorithm>

#include "grid/DarAvod.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/UBiffNumFormat.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/system/ComObj.h"
#include "scores/WorkbookConversion.h"

void CutImportLine(const AnsiString& line, TImportFields& out) {
    for (auto& s : out.Slots) s.clear();
    out.Count = 0;
    AnsiString field;
    for (char ch : line) {
        if (ch != '\t') {
            field += ch;
            continue;
        }
        if (out.Count + 1 < ImportFieldSlots) out.Slots[++out.Count] = std::move(field);
        field.clear();
    }
    // The line is cut as if one more tab followed it.
    if (out.Count + 1 < ImportFieldSlots) out.Slots[++out.Count] = std::move(field);
}

namespace {

// A workbook whose cells showing a date show it in one format: the engine then writes the
// date of each such cell alike, whatever its own format, date system or time of day.
class TDateFormFile : public TBiffFile {
public:
    TDateFormFile(TBiffAdapter* adapter, WideString dateFormat) : TBiffFile(adapter), dateFormat_(std::move(dateFormat)) {}
    TDreFormat GetFormatList(Integer index) override {
        TDreFormat format = TBiffFile::GetFormatList(index);
        bool hasDate = false, hasTime = false;
        if (HasXlsDateTime(format.Format, hasDate, hasTime) && hasDate) format.Format = dateFormat_;
        return format;
    }

private:
    WideString dateFormat_;
};

class TDateFormAdapter : public TBiffAdapter {
public:
    explicit TDateFormAdapter(WideString dateFormat) : TBiffAdapter(nullptr), dateFormat_(std::move(dateFormat)) {}
    TWorkbookFile* GetWorkbook() override { return new TDateFormFile(this, dateFormat_); }

private:
    WideString dateFormat_;
};

}  // namespace

void ReadWorkbookIntoGrid(ZIzeDavudaVeda* grid, const AnsiString& fileName, const WideString& dateCellFormat) {
    TDateFormAdapter dates(dateCellFormat);
    TDarAvodExcelIO io(nullptr);
    if (!dateCellFormat.empty()) io.SetAdapter(&dates);
    io.UseUnicode = false;
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    // A summed score must arrive as its value, as a spreadsheet program gives it, not as
    // formula text that a save would store as an absence code.
    io.Options()->ImportFormulas = false;
    // A cell gives the value it holds, as a spreadsheet program's Value does: a score under a
    // format that rounds it, hides it or dresses it in words is still the score.
    io.Options()->ImportValues = true;
    // Only cell texts are read from the grid: the workbook's pictures are not decoded.
    io.Options()->ImportImages = false;
    io.SezIzeDavudaVeda(grid);
    io.OnProgress = [](TObject*, int, int, int, int) { StepAnimations(); };
    io.XLSImport(fileName);
}

namespace {

// A damaged workbook can name a used range far beyond its texts. The staging grid keeps only
// the rows and columns that hold texts, so that its lines and every later clear stay small;
// what lay outside goes with its records, or a later file would find them again.
void FitToTexts(ZIzeDavudaVeda* g) {
    const int rows = g->GetRowCountEx(), cols = g->GetColCountEx();
    int usedRows = 0, usedCols = 0;
    for (int r = 0; r < std::min(rows, g->StoredRows()); ++r)
        for (int c = std::min(cols, g->StoredCols(r)) - 1; c >= 0; --c)
            if (!g->GetGridCell(c, r).empty()) {
                usedRows = r + 1;
                usedCols = std::max(usedCols, c + 1);
                break;
            }
    usedRows = std::max(usedRows, g->GetFixedRowsEx() + 1);
    usedCols = std::max(usedCols, g->GetFixedColsEx() + 1);
    if (usedRows >= rows && usedCols >= cols) return;
    if (usedCols < cols) g->ClearRect(usedCols, 0, cols - 1, rows - 1);
    if (usedRows < rows) g->ClearRect(0, usedRows, std::min(usedCols, cols) - 1, rows - 1);
    g->SetRowCountEx(std::min(usedRows, rows));
    g->SetColCountEx(std::min(usedCols, cols));
}

void ReadWithEngine(const TImportStaging& s, const AnsiString& fileName) {
    s.ReadWorkbook(s.Grid, fileName);
    FitToTexts(s.Grid);
}

// Reads the file's used range through one spreadsheet program into the grid. False when the
// used range is too small for this program to be used (the file is then for the engine).
bool ReadThroughProgram(const TImportStaging& s, const char* progId, const AnsiString& openName,
                        const AnsiString& fileName, int minRows) {
    Variant app = CreateOleObject(progId);
    try {
        app.OlePropertyGet("WorkBooks").OleProcedure("Open", {openName});
        Variant book = app.OlePropertyGet("ActiveWorkBook");
        Variant sheet = book.OlePropertyGet("ActiveSheet");
        Variant used = sheet.OlePropertyGet("UsedRange");
        const int rows = used.OlePropertyGet("Rows").OlePropertyGet("Count").AsInteger();
        const int cols = used.OlePropertyGet("Columns").OlePropertyGet("Count").AsInteger();
        const bool fill = rows > minRows;
        if (fill) {
            s.Grid->SetRowCountEx(rows + 1);
            s.Grid->SetColCountEx(cols + 1);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c)
                    s.Grid->SetCellEx(c, r, sheet.OlePropertyGet("Cells", {r + 1, c + 1}).OlePropertyGet("Value").AsString());
                StepAnimations();
            }
        } else {
            ReadWithEngine(s, fileName);
        }
        book.OleProcedure("Close", {0});
        app.OleProcedure("Quit");
        return true;
    } catch (...) {
        // A program that was started is told to end before the next way is tried.
        try {
            app.OleProcedure("Quit");
        } catch (...) {
        }
        throw;
    }
}

}  // namespace

void ImportSheetRows(const TImportStaging& staging, const AnsiString& chosenName, const TImportRowFilter& filter) {
    TImportStaging s = staging;
    if (!s.ReadWorkbook)
        s.ReadWorkbook = [dates = s.DateCellFormat](ZIzeDavudaVeda* g, const AnsiString& f) {
            ReadWorkbookIntoGrid(g, f, dates);
        };
    if (s.Animate) {
        s.Animate->SetVisible(true);
        s.Animate->SetActive(true);
    }
    if (s.Form) s.Form->SetCaption(s.CaptionPrefix + ExtractFileName(s.CaptionFile));
    // A workbook of the newer format that the engine leaves to a converter is read, by the
    // programs and the engine alike, through its converted copy; one no program can read is
    // refused before the grid changes.
    const TReadableWorkbook book(chosenName);
    const AnsiString& fileName = book.FileName();
    s.Grid->Clear();

    const AnsiString openName = s.UpperCaseOpenName ? AnsiUpperCase(fileName) : fileName;
    bool read = false;
    try {
        read = ReadThroughProgram(s, "excel.application", openName, fileName, 0);
    } catch (const std::exception&) {
    }
    if (!read) {
        s.Grid->Clear();
        try {
            read = ReadThroughProgram(s, "HCell.application", openName, fileName, s.SecondProgramMinRows);
        } catch (const std::exception&) {
        }
    }
    if (!read) {
        // The engine reads the name as the dialog gave it.
        s.Grid->Clear();
        ReadWithEngine(s, fileName);
    }

    const int rows = s.Grid->GetRowCountEx(), cols = s.Grid->GetColCountEx();
    // Only the cells the grid stores are read: a sheet that names one far cell gives many
    // rows that hold nothing, and each of them is the same line of empty fields.
    TImportFields fields, emptyFields;
    CutImportLine(AnsiString(std::size_t(std::max(cols, 0)), '\t'), emptyFields);
    AnsiString line;
    for (int r = 0; r < rows; ++r) {
        const int held = std::min(cols, s.Grid->StoredCols(r));
        if (held <= 0) {
            filter(emptyFields);
            StepAnimations();
            continue;
        }
        line.clear();
        for (int c = 0; c < held; ++c) {
            // The stored text: a cell under a merge is empty, as a spreadsheet program gives it,
            // not a copy of the merge's text.
            line += s.Grid->GetGridCell(c, r);
            line += '\t';
        }
        line.append(std::size_t(cols - held), '\t');
        CutImportLine(line, fields);
        filter(fields);
        StepAnimations();
    }
}
