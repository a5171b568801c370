#pragma once
// The import forms' way of reading a spreadsheet file: the cells of its active sheet go into
// the form's hidden staging grid, every staging row becomes one line of tab-separated texts,
// and every line is cut into numbered fields that the form's row filter looks at.
//
// The cells come from a spreadsheet program driven by automation, "excel.application" first,
// then "HCell.application"; when neither can be driven, the project's workbook engine reads
// the file. A line keeps at most 49 fields (slots 1-49); fields past them are dropped.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

class TAnimate;
struct TXlsxCell;
class TStream;
class TForm;
class ZIzeDavudaVeda;

inline constexpr int ImportFieldSlots = 50;  // slot 0 is never used

// What a cell holds where its text cannot tell: a date or a time shows as its format makes it
// ("2023-05-01", "00:54", "5/1") and may read as a number; an error and a truth value show as
// words. Value: a number or a text, which the text is.
enum class TImportCellKind : unsigned char { Value, Error, Truth, Date, Time };
// The kinds of the staging cells that are no Value, by (row, column): in the order the lines
// are built.
using TImportCellKinds = std::map<std::pair<int, int>, TImportCellKind>;

// The fields of one line: Slots[1] .. Slots[Count]; every other slot is empty. Kinds[p] is
// the kind of the cell that field p is (Value for a field after a tab inside a cell).
struct TImportFields {
    AnsiString Slots[ImportFieldSlots];
    TImportCellKind Kinds[ImportFieldSlots] = {};
    int Count = 0;
};
using TImportRowFilter = std::function<void(const TImportFields&)>;

// Cuts a line at its tabs, as if one more tab ended it: a line with n tabs gives n + 1
// fields (a staging row of N cells, each followed by its tab, N + 1 fields, the last empty).
// Fields past slot 49 are dropped; every field is of kind Value.
void CutImportLine(const AnsiString& line, TImportFields& out);

struct TImportStaging {
    TForm* Form = nullptr;           // its caption names the file being read
    ZIzeDavudaVeda* Grid = nullptr;  // the staging grid, never shown
    TAnimate* Animate = nullptr;     // made visible and started; the form stops it
    AnsiString CaptionPrefix;        // "학적인적 읽어오기 파일명 => ", ...
    AnsiString CaptionFile;          // the dialog's (first) file name
    // The written-score import hands the spreadsheet program the upper-cased name.
    bool UpperCaseOpenName = false;
    // The second program fills the staging grid only when its used range has more rows
    // than this (the student-record import: 4); otherwise the engine reads the file.
    int SecondProgramMinRows = 0;
    // When set, the engine shows every cell whose format shows a date in this number format
    // instead (the student-record import: the register's "2012.03.02"), whatever date
    // format, date system or time of day the cell has.
    WideString DateCellFormat;
    // The engine's reading of a file into the staging grid (sheet row r + 1, column c + 1
    // into cell (c, r)); it raises what the engine raises. Default: ReadWorkbookIntoGrid
    // with DateCellFormat.
    std::function<void(ZIzeDavudaVeda*, const AnsiString&)> ReadWorkbook;
};

// The register's form of a date ("2012.03.02"), as a number format.
inline constexpr const char16_t* RegisterDateFormat = u"yyyy\\.mm\\.dd";

// The project's workbook engine reads the file's first sheet into the grid, formulas by their
// cached values, each cell as the value it holds whatever its number format shows (a number
// as FloatToStr prints it, a text as it stands); date cells as their format shows them, in
// dateCellFormat when one is given. kinds, when given, gets the kind of every cell of the
// sheet that is no Value.
// workbook, when given, is the BIFF8 workbook stream already read from the file
// (TReadableWorkbook), which the engine loads instead of the file; errorWords, its cells that
// hold an error kept as its word (TReadableWorkbook::ErrorWordCells), which are Errors.
void ReadWorkbookIntoGrid(ZIzeDavudaVeda* grid, const AnsiString& fileName, const WideString& dateCellFormat = {},
                          TImportCellKinds* kinds = nullptr, TStream* workbook = nullptr,
                          const std::vector<TXlsxCell>* errorWords = nullptr);

// The engine's work in the last ReadWorkbookIntoGrid, counted: the workbooks it loaded, the
// cells whose kind was looked at, and the number formats judged for them (once a run of
// cells of one format).
struct TStagingWork {
    int Loads = 0;
    Int64 CellsLooked = 0, FormatsJudged = 0;
};
TStagingWork& StagingWork();

// Reads the file into the staging grid and hands its lines, as fields with their cells' kinds,
// to the filter in line order. A file the engine cannot read is refused in the teacher's
// words (RefuseUnreadableWorkbook, WorkbookConversion.h), as is a newer-format workbook that
// nothing converted; an error it does not know goes to the caller as the engine raised it.
void ImportSheetRows(const TImportStaging& staging, const AnsiString& fileName, const TImportRowFilter& filter);
