#include "scores/ImportStaging.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "grid/DarAvod.h"
#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/DarAvodExcel.h"
#include "spreadsheet/UBiffNumFormat.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/system/ComObj.h"
#include "scores/WorkbookConversion.h"

void CutImportLine(const AnsiString& line, TImportFields& out) {
    for (auto& s : out.Slots) s.clear();
    std::fill(std::begin(out.Kinds), std::end(out.Kinds), TImportCellKind::Value);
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

// The engine hands an error over as its text; a spreadsheet program turns such a text typed
// into a cell into the error itself.
bool IsErrorText(const AnsiString& text) {
    using namespace BiffMessages;
    for (const char* e : {xlerr_Null, xlerr_Div0, xlerr_Value, xlerr_Ref, xlerr_Name, xlerr_Num, xlerr_NA})
        if (text == e) return true;
    return false;
}

// A workbook whose cells showing a date show it in one format, when one is given: the engine
// then writes the date of each such cell alike, whatever its own format, date system or time
// of day. With a kinds table, the kinds of the sheet's cells are noted when the engine closes
// the file, from the sheet it read.
class TDateFormFile : public TBiffFile {
public:
    TDateFormFile(TBiffAdapter* adapter, WideString dateFormat, TImportCellKinds* kinds, TStream* workbook,
                  const std::vector<TXlsxCell>* errorWords)
        : TBiffFile(adapter), dateFormat_(std::move(dateFormat)), kinds_(kinds), workbook_(workbook), errorWords_(errorWords) {}
    // The workbook stream already read from the file, when there is one, instead of the file.
    void OpenFile(const AnsiString& fileName) override {
        ++StagingWork().Loads;
        if (!workbook_) return TBiffFile::OpenFile(fileName);
        workbook_->SetPosition(0);
        GetTWorkbook()->LoadFromStream(workbook_);
        SetActiveSheet(GetTWorkbook()->GetActiveSheet() + 1);
    }
    TDreFormat GetFormatList(Integer index) override {
        TDreFormat format = TBiffFile::GetFormatList(index);
        bool hasDate = false, hasTime = false;
        if (!dateFormat_.empty() && HasXlsDateTime(format.Format, hasDate, hasTime) && hasDate)
            format.Format = dateFormat_;
        return format;
    }
    void CloseFile() override {
        if (kinds_) NoteKinds();
        kinds_ = nullptr;  // once, however often the file is closed
        TBiffFile::CloseFile();
    }

private:
    // Numbers under a date or time format and truth values; a text of the shared strings is
    // a Value, and an error is told by its text as the lines are built.
    void NoteKinds() {
        Integer maxRow = 0, maxCol = 0;
        Extent(maxRow, maxCol);
        // Cells of one format come in runs: the kind of the last format asked is kept.
        Integer lastXF = -1;
        TImportCellKind numberKind = TImportCellKind::Value;
        TBiffRowReader row;
        TBiffCellValue cell;
        Cardinal entry = 0;
        for (Integer r = 1; r <= maxRow; ++r) {
            ReadRow(r, row);
            if (row.Empty()) continue;
            for (Integer c = 1; c <= maxCol; ++c) {
                if (!row.Seek(c)) continue;
                ++StagingWork().CellsLooked;
                if (row.SharedTextEntry(entry)) continue;
                row.CellInto(cell);
                TImportCellKind kind = TImportCellKind::Value;
                if (std::holds_alternative<bool>(cell.Value)) {
                    kind = TImportCellKind::Truth;
                } else if (std::holds_alternative<TDateTime>(cell.Value)) {
                    kind = TImportCellKind::Date;
                } else if (std::holds_alternative<Int64>(cell.Value) || std::holds_alternative<double>(cell.Value)) {
                    if (cell.XF != lastXF) {
                        bool hasDate = false, hasTime = false;
                        ++StagingWork().FormatsJudged;
                        HasXlsDateTime(TBiffFile::GetFormatList(cell.XF).Format, hasDate, hasTime);
                        numberKind = hasDate ? TImportCellKind::Date
                                     : hasTime ? TImportCellKind::Time
                                               : TImportCellKind::Value;
                        lastXF = cell.XF;
                    }
                    kind = numberKind;
                }
                if (kind != TImportCellKind::Value) kinds_->emplace_hint(kinds_->end(), std::make_pair(r - 1, c - 1), kind);
            }
        }
        // An error the workbook keeps as its word reads as a text: its cell says what it is.
        if (!errorWords_) return;
        const int sheet = GetActiveSheet() - 1;
        for (auto at = std::lower_bound(errorWords_->begin(), errorWords_->end(), TXlsxCell{sheet, 0, 0});
             at != errorWords_->end() && at->Sheet == sheet; ++at)
            kinds_->insert_or_assign(std::make_pair(at->Row, at->Col), TImportCellKind::Error);
    }

    WideString dateFormat_;
    TImportCellKinds* kinds_;
    TStream* workbook_;
    const std::vector<TXlsxCell>* errorWords_;
};

class TDateFormAdapter : public TBiffAdapter {
public:
    TDateFormAdapter(WideString dateFormat, TImportCellKinds* kinds, TStream* workbook,
                     const std::vector<TXlsxCell>* errorWords)
        : TBiffAdapter(nullptr), dateFormat_(std::move(dateFormat)), kinds_(kinds), workbook_(workbook), errorWords_(errorWords) {}
    TWorkbookFile* GetWorkbook() override { return new TDateFormFile(this, dateFormat_, kinds_, workbook_, errorWords_); }

private:
    WideString dateFormat_;
    TImportCellKinds* kinds_;
    TStream* workbook_;
    const std::vector<TXlsxCell>* errorWords_;
};

}  // namespace

TStagingWork& StagingWork() {
    static TStagingWork work;
    return work;
}

void ReadWorkbookIntoGrid(ZIzeDavudaVeda* grid, const AnsiString& fileName, const WideString& dateCellFormat,
                          TImportCellKinds* kinds, TStream* workbook, const std::vector<TXlsxCell>* errorWords) {
    StagingWork() = {};
    TDateFormAdapter dates(dateCellFormat, kinds, workbook, errorWords);
    TDarAvodExcelIO io(nullptr);
    io.SetAdapter(&dates);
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
// A truth value is noted in kinds, as the program hands it over as one.
bool ReadThroughProgram(const TImportStaging& s, const char* progId, const AnsiString& openName,
                        const AnsiString& fileName, int minRows, TImportCellKinds& kinds) {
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
                for (int c = 0; c < cols; ++c) {
                    const Variant value = sheet.OlePropertyGet("Cells", {r + 1, c + 1}).OlePropertyGet("Value");
                    if (value.IsBoolean()) kinds[{r, c}] = TImportCellKind::Truth;
                    s.Grid->SetCellEx(c, r, value.AsString());
                }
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
    TImportCellKinds kinds;
    if (s.Animate) {
        s.Animate->SetVisible(true);
        s.Animate->SetActive(true);
    }
    if (s.Form) s.Form->SetCaption(s.CaptionPrefix + ExtractFileName(s.CaptionFile));
    // A workbook of the newer format is read once, here: the engine loads what was read; one
    // its reader leaves to a converter is read through its converted copy (the programs get
    // the copy's name); one no program can read is refused before the grid changes.
    const TReadableWorkbook book(chosenName);
    const AnsiString& fileName = book.FileName();
    if (!s.ReadWorkbook)
        s.ReadWorkbook = [dates = s.DateCellFormat, &kinds, &book](ZIzeDavudaVeda* g, const AnsiString& f) {
            ReadWorkbookIntoGrid(g, f, dates, &kinds, book.WorkbookStream(), &book.ErrorWordCells());
        };
    s.Grid->Clear();

    const AnsiString openName = s.UpperCaseOpenName ? AnsiUpperCase(fileName) : fileName;
    bool read = false;
    try {
        read = ReadThroughProgram(s, "excel.application", openName, fileName, 0, kinds);
    } catch (const std::exception&) {
    }
    if (!read) {
        s.Grid->Clear();
        kinds.clear();
        try {
            read = ReadThroughProgram(s, "HCell.application", openName, fileName, s.SecondProgramMinRows, kinds);
        } catch (const std::exception&) {
        }
    }
    if (!read) {
        // The engine reads the name as the dialog gave it.
        s.Grid->Clear();
        kinds.clear();
        try {
            ReadWithEngine(s, fileName);
        } catch (const std::exception& e) {
            // Its English text where the user must hear why: a password, in Korean.
            RefuseUnreadableWorkbook(chosenName, e);
            throw;
        }
    }

    const int rows = s.Grid->GetRowCountEx(), cols = s.Grid->GetColCountEx();
    // Only the cells the grid stores are read: a sheet that names one far cell gives many
    // rows that hold nothing, and each of them is the same line of empty fields.
    TImportFields fields, emptyFields;
    CutImportLine(AnsiString(std::size_t(std::max(cols, 0)), '\t'), emptyFields);
    AnsiString line;
    // The field each cell of the line that is no Value starts, and its kind.
    std::vector<std::pair<int, TImportCellKind>> lineKinds;
    auto noted = kinds.begin();  // the first kind at or after the cell looked at
    for (int r = 0; r < rows; ++r) {
        const int held = std::min(cols, s.Grid->StoredCols(r));
        if (held <= 0) {
            filter(emptyFields);
            StepAnimations();
            continue;
        }
        line.clear();
        lineKinds.clear();
        for (int c = 0, field = 1; c < held; ++c, ++field) {
            // The stored text: a cell under a merge is empty, as a spreadsheet program gives it,
            // not a copy of the merge's text.
            const AnsiString text = s.Grid->GetGridCell(c, r);
            while (noted != kinds.end() && noted->first < std::make_pair(r, c)) ++noted;
            if (!text.empty()) {
                if (noted != kinds.end() && noted->first == std::make_pair(r, c))
                    lineKinds.emplace_back(field, noted->second);
                else if (IsErrorText(text))
                    lineKinds.emplace_back(field, TImportCellKind::Error);
                field += int(std::count(text.begin(), text.end(), '\t'));
            }
            line += text;
            line += '\t';
        }
        line.append(std::size_t(cols - held), '\t');
        CutImportLine(line, fields);
        for (const auto& [field, kind] : lineKinds)
            if (field < ImportFieldSlots) fields.Kinds[field] = kind;
        filter(fields);
        StepAnimations();
    }
}
