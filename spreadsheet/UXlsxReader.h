#pragma once
// The newer workbooks (a zip of XML parts, .xlsx) read into the engine's own records: the
// reader writes the workbook as the BIFF8 "Workbook" stream an .xls of it would hold (sheet
// directory, active sheet, 1904 date system, number formats and cell formats, shared
// strings, the cells of every worksheet and their merges) and the engine loads that stream
// as it loads an .xls. A formula cell is read as the result its file keeps (a number, a
// text, a Boolean or an error), as a reader that does not calculate must; its formula text
// is not kept. A number LibreOffice saved for a truth value (under its format of words for
// true and false, or as the formula TRUE() or FALSE()) is read as the truth value. Cells past the engine's 65536 rows and 256 columns are left out.
//
// What the reader does not read it refuses with EXlsxError and says why: a damaged file, a
// zip that holds no workbook, one that would inflate beyond bounds, and a workbook it leaves
// to a program that calculates (formulas saved without their results, an OpenDocument
// spreadsheet, the binary workbook kind).
#include <compare>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

class TStream;
class TWorkbook;

enum class TXlsxFault {
    Damaged,         // cut short, broken zip or XML, a part the workbook names is missing
    NotAWorkbook,    // a zip, but no spreadsheet (a text document, any other archive)
    TooLarge,        // would inflate beyond the bounds (a zip bomb)
    NeedsConverter   // a workbook this reader leaves to a spreadsheet program
};

class EXlsxError : public Exception {
public:
    EXlsxError(TXlsxFault fault, const AnsiString& message) : Exception(message), fault_(fault) {}
    TXlsxFault Fault() const { return fault_; }

private:
    TXlsxFault fault_;
};

// Whether the file begins as a zip does ("PK\3\4"); false for one that cannot be read.
bool IsZipFile(const AnsiString& fileName);

// A cell of a workbook: its sheet's place among the sheets, row and column (from 0).
struct TXlsxCell {
    int Sheet = 0, Row = 0, Col = 0;
    friend auto operator<=>(const TXlsxCell&, const TXlsxCell&) = default;
};

// The workbook held in the zip's bytes as a BIFF8 workbook stream, written to out. An error
// value BIFF8 has no code for (a newer program's #SPILL!, #CALC!, ...) is kept as its word,
// a text; errorWords, when given, gets those cells, in order, so that they are told from a
// text that reads the same. truthCells (in order), when given, are cells whose numbers are
// truth values: those the file a converter read this copy from keeps as truth values.
void XlsxToBiff8(const std::string& zipBytes, TStream* out, std::vector<TXlsxCell>* errorWords = nullptr,
                 const std::vector<TXlsxCell>* truthCells = nullptr);

// The cells an OpenDocument spreadsheet's bytes keep as truth values (of the value type
// "boolean"), in order; none for another zip or one that cannot be read. A converter may
// save them as numbers under the cell's number format (0.0: 1.0), which tells nothing.
std::vector<TXlsxCell> OpenDocumentTruthCells(const std::string& zipBytes);

// A zip file's workbook read once: judged (raising EXlsxError as LoadXlsxFile does) and
// kept as the engine's records, which LoadInto loads as often as asked, so that a caller
// that judges a file before it loads it reads the file once.
class TXlsxWorkbook {
public:
    explicit TXlsxWorkbook(const AnsiString& fileName);
    ~TXlsxWorkbook();
    TXlsxWorkbook(const TXlsxWorkbook&) = delete;
    TXlsxWorkbook& operator=(const TXlsxWorkbook&) = delete;

    // What the engine refuses of the records (two sheets whose names it takes for one) is
    // EXlsxError too.
    void LoadInto(TWorkbook& wb) const;

private:
    struct TRecords;
    std::unique_ptr<TRecords> records_;
};

// Loads the zip file's workbook into wb; what the engine refuses of it is EXlsxError too.
void LoadXlsxFile(const AnsiString& fileName, TWorkbook& wb);

// Reads the zip file as LoadXlsxFile does, raising what it raises, and keeps nothing.
void JudgeXlsxFile(const AnsiString& fileName);

// Loads a workbook file of either kind into wb: a compound document's "Workbook" stream, or
// a zip's workbook.
void LoadWorkbookFile(const AnsiString& fileName, TWorkbook& wb);
