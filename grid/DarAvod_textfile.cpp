// The grid's own line-oriented text format, in files and on streams (Assign copies cells
// through the stream form), and what the text writers and readers share.
#include <algorithm>
#include <cmath>
#include <optional>

#include "grid/DarAvod.h"
#include "grid/DarAvod_files.h"
#include "grid/RorArar.h"
#include "platform/classes/AtomicFile.h"
#include "platform/rtl/FileLock.h"

namespace darfiles {

void WriteWholeFile(const AnsiString& FileName, const AnsiString& Bytes, bool Append,
                    const AnsiString& Prefix) {
    // An append reads the old file and replaces it: another program's append in between
    // would be lost, so it never goes ahead without the lock.
    const std::string native = ResolvePath(FileName);
    std::optional<TFileLock> lock;
    if (Append) {
        lock.emplace(zv_classes::RewriteTarget(native));
        if (lock->Busy()) throw EDarAvodError(Prefix + FileName + ". " + TFileRewriteLock::BusyText);
        if (!lock->Locked()) throw EDarAvodError(Prefix + FileName + ". " + SysErrorMessage(lock->Error()));
    }
    TMemoryStream m;
    if (Append && FileExists(FileName)) {
        try {
            m.LoadFromFile(FileName);
        } catch (const Exception&) {
            throw EDarAvodError(Prefix + FileName);
        }
        m.Seek(0, soEnd);
    }
    if (!Bytes.empty()) m.WriteBuffer(Bytes.data(), Int64(Bytes.size()));
    const auto& all = m.Bytes();
    std::string unmade;
    if (const int err = zv_classes::WriteFileReplacing(native, std::string(all.begin(), all.end()), &unmade))
        throw EDarAvodError(Prefix + FileName + ". " + zv_classes::WriteFailure(err, unmade));
}

AnsiString ReadWholeFile(const AnsiString& FileName, const AnsiString& Prefix, const AnsiString& Suffix) {
    TMemoryStream m;
    try {
        if (!FileExists(FileName)) throw Exception("missing");
        m.LoadFromFile(FileName);
    } catch (const Exception&) {
        throw EDarAvodError(Prefix + FileName + Suffix);
    }
    const auto& b = m.Bytes();
    return AnsiString(b.begin(), b.end());
}

std::vector<AnsiString> SplitLines(const AnsiString& Bytes, std::size_t MaxLines) {
    std::vector<AnsiString> lines;
    std::size_t start = 0;
    const std::size_t n = Bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (lines.size() > MaxLines) return lines;
        const char ch = Bytes[i];
        if (ch != '\r' && ch != '\n') continue;
        lines.push_back(Bytes.substr(start, i - start));
        if (ch == '\r' && i + 1 < n && Bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.push_back(Bytes.substr(start));
    return lines;
}

void CheckLoadRows(Int64 Rows, const AnsiString& FileName) {
    if (Rows > MaxLoadRows)
        throw EDarAvodError(Format("Cannot load %s: a grid holds at most %d rows",
                                   FileName.empty() ? AnsiString("the stream") : FileName, MaxLoadRows));
}

void CheckLoadCols(Int64 Cols, const AnsiString& FileName) {
    if (Cols > MaxLoadCols)
        throw EDarAvodError(Format("Cannot load %s: a grid holds at most %d columns",
                                   FileName.empty() ? AnsiString("the stream") : FileName, MaxLoadCols));
}

void TProgress::Step(double Part, double Whole) {
    if (!grid_->OnFileProgress) return;
    const int p = int(Round(Part / std::max(1.0, Whole) * 100.0));
    if (p == last_) return;
    last_ = p;
    grid_->OnFileProgress(grid_, Smallint(p));
}

AnsiString CutOnCharBoundary(const AnsiString& s, int Bytes) {
    if (Bytes <= 0) return AnsiString();
    if (std::size_t(Bytes) >= s.size()) return s;
    std::size_t i = 0;
    while (i < std::size_t(Bytes)) {
        const std::size_t len = IsLeadByte(s[i]) && i + 1 < s.size() ? 2 : 1;
        if (i + len > std::size_t(Bytes)) break;
        i += len;
    }
    return s.substr(0, i);
}

}  // namespace darfiles

namespace {


// Carriage returns as TAB and line feeds as BS; a lone line feed too, which would otherwise
// end the line in the file.
AnsiString CodeLineBreaks(const AnsiString& s) {
    if (s.find_first_of("\r\n") == AnsiString::npos) return s;
    AnsiString r = s;
    for (char& c : r) {
        if (c == '\r') c = '\t';
        else if (c == '\n') c = '\b';
    }
    return r;
}

void WriteLine(TStream* S, const AnsiString& line) {
    S->WriteBuffer(line.data(), Int64(line.size()));
    S->WriteBuffer("\r\n", 2);
}

// A line up to CR (an LF after it is skipped) or LF, or the end of the stream.
AnsiString ReadLine(TStream* S) {
    AnsiString line;
    char ch;
    while (S->Read(&ch, 1) == 1) {
        if (ch == '\n') break;
        if (ch == '\r') {
            char lf;
            if (S->Read(&lf, 1) == 1 && lf != '\n') S->Seek(-1, soCurrent);
            break;
        }
        line += ch;
    }
    return line;
}

bool AtEnd(TStream* S) { return S->Position() >= S->Size(); }

// "cols,rows" of a header as numbers; Strict raises the conversion error of a bad number,
// else a bad number reads as 0.
void ParseHeader(const AnsiString& header, bool Strict, Int64& cols, Int64& rows) {
    const std::size_t comma = header.find(',');
    const AnsiString c = header.substr(0, comma);
    const AnsiString r = comma == AnsiString::npos ? AnsiString() : header.substr(comma + 1);
    if (Strict) {
        cols = StrToInt(c);
        rows = StrToInt(r);
    } else {
        cols = StrToIntDef(Trim(c), 0);
        rows = StrToIntDef(Trim(r), 0);
    }
}

// A header that claims more rows than a grid may hold is a damaged file too.
void CheckCounts(Int64 cols, Int64 rows, const AnsiString& FileName) {
    if (cols <= 0 || rows <= 0 || cols > darfiles::MaxLoadCols || rows > darfiles::MaxLoadRows)
        throw EDarAvodError("File contains no data or corrupt file " + FileName);
}

// "cw col,width"; a width that is negative or not a number is ignored. With SaveHiddenCells
// the column is a stored one, hidden ones among them.
void ReadWidthLine(ZIzeDavudaVeda& g, const AnsiString& line) {
    const AnsiString rest = line.substr(std::min<std::size_t>(3, line.size()));
    const std::size_t comma = rest.find(',');
    if (comma == AnsiString::npos) return;
    int col = 0, width = 0;
    if (!TryStrToInt(Trim(rest.substr(0, comma)), col)) return;
    if (!TryStrToInt(Trim(rest.substr(comma + 1, 255)), width)) return;
    if (width < 0 || !darfiles::FileColInGrid(g, col)) return;
    if (g.SaveHiddenCells) g.SetAllColWidths(col, width);
    else g.SetColWidths(col, width);
}

// A load gives the grid what the file holds: the file leaves its empty cells out, so every
// cell it could give (from the first save column and row on, within the counts) is emptied
// first. A column the file does not hold (one hidden here) keeps its texts.
void ClearFileCells(ZIzeDavudaVeda& g, int c0, int r0) {
    for (int r = std::max(r0, 0); r < g.RowCount(); ++r)
        for (int c = std::max(c0, 0); darfiles::FileColInGrid(g, c); ++c) {
            const int a = darfiles::FileCol(g, c);
            if (!g.GetGridCell(a, r).empty()) g.SetGridCell(a, r, AnsiString());
        }
}

}  // namespace

AnsiString ZIzeDavudaVeda::SaveCell(int ACol, int ARow) {
    AnsiString text = GetFormattedCell(ACol, ARow);
    // An empty check-box cell is written as its check text, so the file keeps the state.
    bool state = false;
    if (text.empty() && GetCellType(ACol, ARow) == ctCheckBox && GetCheckBoxState(ACol, ARow, state))
        return state ? GetCheckTrue(ACol, ARow) : GetCheckFalse(ACol, ARow);
    return text;
}

// Raw, as the file has it: a field that lands under a merge stays in its own cell rather
// than overwriting the merge's text.
void ZIzeDavudaVeda::LoadCell(int ACol, int ARow, const AnsiString& Value) { SetGridCell(ACol, ARow, Value); }

// Without SaveHiddenCells a file holds the shown columns, each at its shown index, as the
// delimited and XML files do; with it every stored column at its stored index.
void ZIzeDavudaVeda::SaveToFile(const AnsiString& FileName) {
    const int h = SaveHiddenCells ? NumHiddenColumns() : 0;
    const int c0 = GetSaveStartCol(), c1 = GetSaveEndCol() + h;
    TMemoryStream m;
    WriteLine(&m, IntToStr(GetSaveColCount() + h) + "," + IntToStr(GetSaveRowCount()));
    for (int c = c0; c <= c1; ++c)
        WriteLine(&m, "cw " + IntToStr(c) + "," + IntToStr(SaveHiddenCells ? GetAllColWidths(c) : ColWidths(c)));
    darfiles::TProgress progress(this);
    ExportNotification(esExportStart, -1);
    for (int r = GetSaveStartRow(); r <= GetSaveEndRow(); ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = c0; c <= c1; ++c) {
            const AnsiString t = SaveCell(darfiles::FileCol(*this, c), r);
            if (!t.empty()) WriteLine(&m, IntToStr(c) + "," + IntToStr(r) + "," + CodeLineBreaks(t));
        }
        progress.Step(r, GetSaveRowCount() - 1);
    }
    ExportNotification(esExportDone, -1);
    const auto& b = m.Bytes();
    darfiles::WriteWholeFile(FileName, AnsiString(b.begin(), b.end()), false, "Cannot Create ");
}

void ZIzeDavudaVeda::LoadFromFile(const AnsiString& FileName) {
    const std::vector<AnsiString> lines =
        darfiles::SplitLines(darfiles::ReadWholeFile(FileName, "Cannot open file "));
    const int c0 = GetSaveStartCol(), r0 = GetSaveStartRow();
    std::size_t i = 0;
    bool counted = false;
    if (!lines.empty() && !lines[0].empty()) {
        Int64 cols = 0, rows = 0;
        ParseHeader(lines[0], false, cols, rows);
        CheckCounts(cols + c0, rows + r0, FileName);
        SetColCountEx(darfiles::ColCountForFile(*this, int(cols) + c0));
        SetRowCountEx(int(rows) + r0);
        i = 1;
        counted = true;
    } else if (!lines.empty()) {
        i = 1;
    }
    if (ColCount() <= 0 || RowCount() <= 0)
        throw EDarAvodError("File contains no data or corrupt file " + FileName);
    darfiles::TProgress progress(this);
    {
        TUpdateScope update(this);
        // Without counts the file tells no extent: what it does not name keeps its text.
        if (counted) ClearFileCells(*this, c0, r0);
        for (; i < lines.size(); ++i) {
            const AnsiString& line = lines[i];
            if (line.compare(0, 2, "cw") == 0) {
                ReadWidthLine(*this, line);
                continue;
            }
            const std::size_t k1 = line.find(',');
            if (k1 == AnsiString::npos) continue;
            const std::size_t k2 = line.find(',', k1 + 1);
            if (k2 == AnsiString::npos) continue;
            int col = -1, row = -1;
            if (!TryStrToInt(Trim(line.substr(0, k1)), col) ||
                !TryStrToInt(Trim(line.substr(k1 + 1, k2 - k1 - 1)), row))
                continue;
            if (!darfiles::FileColInGrid(*this, col) || row < 0 || row >= RowCount()) continue;
            LoadCell(darfiles::FileCol(*this, col), row, RorArar::FileToLf(line.substr(k2 + 1), FMultilinecells));
            progress.Step(row, RowCount() - 1);
        }
    }
    CellsChanged(Rect(0, 0, ColCount(), RowCount()));
    CellsLoaded();
}

// Columns as the file has them: the shown ones, or every stored one with SaveHiddenCells.
void ZIzeDavudaVeda::SaveToStream(TStream* S) {
    const int h = SaveHiddenCells ? NumHiddenColumns() : 0;
    WriteLine(S, IntToStr(GetSaveColCount() + h) + "," + IntToStr(GetSaveRowCount()));
    for (int c = 0; c < ColCount() + h; ++c)
        WriteLine(S, "cw " + IntToStr(c) + "," + IntToStr(SaveHiddenCells ? GetAllColWidths(c) : ColWidths(c)));
    ExportNotification(esExportStart, -1);
    const int c0 = GetSaveStartCol(), r0 = GetSaveStartRow();
    for (int r = r0; r <= GetSaveEndRow(); ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = c0; c <= GetSaveEndCol() + h; ++c) {
            const AnsiString t = SaveCell(darfiles::FileCol(*this, c), r);
            if (t.empty()) continue;
            WriteLine(S, IntToStr(c - c0) + "," + IntToStr(r - r0) + "," + CodeLineBreaks(t));
        }
    }
    ExportNotification(esExportDone, -1);
}

void ZIzeDavudaVeda::LoadFromStream(TStream* S) {
    const int c0 = GetSaveStartCol(), r0 = GetSaveStartRow();
    if (!AtEnd(S)) {
        const Int64 start = S->Position();
        const AnsiString header = ReadLine(S);
        if (!header.empty()) {
            Int64 cols = 0, rows = 0;
            try {
                ParseHeader(header, true, cols, rows);
                CheckCounts(cols + c0, rows + r0, AnsiString());
            } catch (...) {
                S->SetPosition(start);
                throw;
            }
            SetColCountEx(darfiles::ColCountForFile(*this, int(cols) + c0));
            SetRowCountEx(int(rows) + r0);
            ClearFileCells(*this, c0, r0);
        }
    }
    while (!AtEnd(S)) {
        const Int64 lineStart = S->Position();
        const AnsiString line = ReadLine(S);
        if (line.compare(0, 2, "cw") == 0) {
            ReadWidthLine(*this, line);
            continue;
        }
        const std::size_t k1 = line.find(',');
        const std::size_t k2 = k1 == AnsiString::npos ? k1 : line.find(',', k1 + 1);
        if (k2 == AnsiString::npos) {
            S->SetPosition(lineStart);
            break;
        }
        const int col = StrToInt(line.substr(0, k1));
        const int row = StrToInt(line.substr(k1 + 1, k2 - k1 - 1));
        // Cells beyond the header's counts are not the stream's.
        if (col < 0 || row < 0 || !darfiles::FileColInGrid(*this, c0 + col) || r0 + row >= RowCount()) continue;
        LoadCell(darfiles::FileCol(*this, c0 + col), r0 + row, RorArar::FileToLf(line.substr(k2 + 1), FMultilinecells));
    }
    CellsChanged(Rect(0, 0, ColCount(), RowCount()));
    CellsLoaded();
}
