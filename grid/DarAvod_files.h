#pragma once
// What the grid's text writers and readers share: whole-file writes, line splitting,
// the progress event and the code page's character boundaries.
#include <functional>
#include <vector>

#include "grid/DarAvod.h"

namespace darfiles {

// Replaces the file with bytes only once they are complete; with Append the old contents
// come first, read and replaced under the file's rewrite lock. A failure raises
// EDarAvodError Prefix + FileName (and the lock's busy text) and leaves the old file.
void WriteWholeFile(const AnsiString& FileName, const AnsiString& Bytes, bool Append,
                    const AnsiString& Prefix);

// The file's bytes; a missing or unreadable file raises EDarAvodError Prefix + FileName
// (+ Suffix).
AnsiString ReadWholeFile(const AnsiString& FileName, const AnsiString& Prefix,
                         const AnsiString& Suffix = AnsiString());

// Lines ended by CR LF, LF or CR; a last line without an end counts, an empty rest does not.
// At most MaxLines + 1 lines are split off, so that a caller can tell a longer text.
std::vector<AnsiString> SplitLines(const AnsiString& Bytes, std::size_t MaxLines = std::size_t(-1));

// The most rows a file may give the grid: as many as it can hold and still show. Every
// loader checks it as it reads, before the grid changes.
inline constexpr int MaxLoadRows = 1048576;
// Raises EDarAvodError when a load of FileName would leave the grid with more than
// MaxLoadRows rows.
void CheckLoadRows(Int64 Rows, const AnsiString& FileName);
// The most columns a file may give the grid; more are taken for a damaged file.
inline constexpr int MaxLoadCols = 16384;
// Raises EDarAvodError when a load of FileName would leave the grid with more than
// MaxLoadCols columns.
void CheckLoadCols(Int64 Cols, const AnsiString& FileName);

// Fires OnFileProgress only when the percentage changes; the first comparison is with -1.
class TProgress {
public:
    explicit TProgress(ZIzeDavudaVeda* Grid) : grid_(Grid) {}
    // Round(Part / Max(1, Whole) * 100).
    void Step(double Part, double Whole);

private:
    ZIzeDavudaVeda* grid_;
    int last_ = -1;
};

// The screen's hourglass for the scope's life, then the cursor from before.
class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TCursor old_;
};

// Files hold the shown columns, each at its shown index (ColCount counts shown columns),
// as the user sees them; the formats that honour SaveHiddenCells then hold every stored
// column at its stored index. Writers and readers map a file's column the same way, so that
// a grid hiding a column loads back into its shown columns and its hidden one keeps what it
// held.
inline int FileCol(const ZIzeDavudaVeda& Grid, int Col, bool WithHidden) {
    return WithHidden ? Col : Grid.RemapCol(Col);
}
inline int FileCol(const ZIzeDavudaVeda& Grid, int Col) { return FileCol(Grid, Col, Grid.SaveHiddenCells); }
// The ColCount that holds a file of Cols columns (from column 0).
inline int ColCountForFile(const ZIzeDavudaVeda& Grid, int Cols, bool WithHidden) {
    return WithHidden ? Grid.RemapColInv(Cols) : Cols;
}
inline int ColCountForFile(const ZIzeDavudaVeda& Grid, int Cols) {
    return ColCountForFile(Grid, Cols, Grid.SaveHiddenCells);
}
// Whether the grid has a place for the file's column Col.
inline bool FileColInGrid(const ZIzeDavudaVeda& Grid, int Col, bool WithHidden) {
    return Col >= 0 && Col < (WithHidden ? Grid.TotalColCount() : Grid.ColCount());
}
inline bool FileColInGrid(const ZIzeDavudaVeda& Grid, int Col) {
    return FileColInGrid(Grid, Col, Grid.SaveHiddenCells);
}

// CP949: a byte that starts a two-byte character.
inline bool IsLeadByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

// The longest prefix of s of at most Bytes bytes that does not split a two-byte character.
AnsiString CutOnCharBoundary(const AnsiString& s, int Bytes);

}  // namespace darfiles

// The grid's worksheet files come from a unit above it: the workbook engine's grid import
// builds on the grid, so the grid cannot build on the engine. That unit registers its server
// at start-up; without one the worksheet methods raise "Excel OLE server not found", as
// they do where no spreadsheet program is installed.
class IGridWorksheetFiles {
public:
    virtual ~IGridWorksheetFiles() = default;
    // The caller owns the list.
    virtual TStringList* GetSheets(const AnsiString& FileName) = 0;
    // An empty SheetName: the workbook's active sheet.
    virtual void Load(ZIzeDavudaVeda& Grid, const AnsiString& FileName, const AnsiString& SheetName) = 0;
    virtual void Save(ZIzeDavudaVeda& Grid, const AnsiString& FileName, const AnsiString& SheetName,
                      bool NewWorkbook) = 0;
};

// Returns the server that was in force; nullptr removes it.
IGridWorksheetFiles* SetGridWorksheetFiles(IGridWorksheetFiles* Files);
