#pragma once
// The workbook engine's messages, its exception class, the sheet information passed to every
// row, column and sheet rearrangement, and the field routines of record bodies.
#include <functional>
#include <vector>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/UDreMessages.h"

// The engine's base exception; every failure of the record layer raises one.
class EWorkbookException : public Exception {
public:
    using Exception::Exception;
};

namespace BiffMessages {
inline constexpr const char* ErrFileIsNotXLS = "The file \"%s\" is invalid";
inline constexpr const char* ErrCantReadFile = "Can't read file \"%s\"";
inline constexpr const char* ErrExcelInvalid = "Error reading Excel records. File invalid";
inline constexpr const char* ErrCantWriteOutput = "Can't create output file \"%s\"";
inline constexpr const char* ErrCantWrite = "Error writing output file";
inline constexpr const char* ErrFileNotFound = "Can't find file \"%s\"";
inline constexpr const char* ErrStreamNotFound = "Can't open Stream \"%s\"";
inline constexpr const char* ErrWrongExcelRecord = "Record with ID 0x%x is invalid";
inline constexpr const char* ErrReadingRecord = "Error reading record";
inline constexpr const char* ErrInvalidVersion = "Template file is saved with an invalid Excel version";
inline constexpr const char* ErrTooManyEntries =
    "Too many entries for this kind of record (%d out of a maximum of %d)";
inline constexpr const char* ErrSectionNotLoaded = "A section of the workbook is not loaded";
inline constexpr const char* ErrInvalidContinue =
    "Trying to add more than one CONTINUE record to the same record";
inline constexpr const char* ErrDupRow = "Duplicated ROW record";
inline constexpr const char* ErrRowMissing = "Missing ROW Record for row %d";
inline constexpr const char* ErrInvalidSheetNo = "Sheet number \"%d\" invalid. Must be between %d and %d";
inline constexpr const char* ErrLoadingOdraw = "Error loading Odraw record";
// The record layer's name for the file interface's index message.
inline constexpr const char* ErrXlsIndexOutBounds = DreMessages::ErrIndexOutBounds;
inline constexpr const char* ErrFileIsPasswordProtected = "File is password protected";
inline constexpr const char* ErrCantDeleteSheetWithMacros =
    "Can't delete a sheet on a file containing macros";
inline constexpr const char* ErrDuplicatedSheetName = "Sheet name already exists: %s";
inline constexpr const char* ErrSheetNameNotFound = "Sheet name not found: %s";
inline constexpr const char* ErrEmptySheetName = "A sheet name cannot be empty";
inline constexpr const char* ErrLongSheetName = "Sheet name is longer than 31 characters: %s";
inline constexpr const char* ErrSheetNameChars = "Sheet name cannot contain any of : \\ / ? * [ ]: %s";
inline constexpr const char* ErrSheetNameApostrophe = "Sheet name cannot begin or end with an apostrophe: %s";
inline constexpr const char* ErrInvalidStringRecord = "Invalid String record";
inline constexpr const char* ErrInvalidStrLenLength = "StrLenLength should be 1 or 2";
inline constexpr const char* ErrStringTooLarge =
    "String too large: %d characters (the maximum is %d)";
inline constexpr const char* ErrInvalidCellValue = "Invalid cell value: \"%s\"";
inline constexpr const char* ErrInvalidErrStr = "Invalid cell error code: \"%s\"";
inline constexpr const char* ErrTooManyPageBreaks = "Too many manual Page breaks for this sheet";
inline constexpr const char* ErrInternal = "DoreRed: Logical Error";
inline constexpr const char* ErrRefsShouldBePositive = "Refs should be >0";
inline constexpr const char* ErrSetupRecord = "Error in Setup Record";
inline constexpr const char* ErrMarginRecord = "Error in Margin Record";
inline constexpr const char* ErrNotImplemented = "Not implemented";
inline constexpr const char* ErrInvalidRow = "Invalid Row (%d)";
inline constexpr const char* ErrInvalidCol = "Invalid Column (%d)";
inline constexpr const char* ErrInvalidCopyArgs = "Ivalid arguments to call InsertAndCopyRows";
inline constexpr const char* ErrShrFmlaNotFound = "Can't find Shared Formula";
inline constexpr const char* ErrNoVisibleSheetSelected = "To save this file, you must select a visible sheet";
inline constexpr const char* ErrNoVisibleSheet = "There are not visible sheets on the file";
inline constexpr const char* BaseSheetName = "Sheet";
inline constexpr const char16_t* WorkbookStrS = u"Workbook";

inline constexpr const char* xlerr_Null = "#NULL!";
inline constexpr const char* xlerr_Div0 = "#DIV/0!";
inline constexpr const char* xlerr_Value = "#VALUE!";
inline constexpr const char* xlerr_Ref = "#REF!";
inline constexpr const char* xlerr_Name = "#NAME?";
inline constexpr const char* xlerr_Num = "#NUM!";
inline constexpr const char* xlerr_NA = "#N/A";
}  // namespace BiffMessages

template <class... A>
[[noreturn]] void RaiseWorkbook(const char* fmt, const A&... args) {
    throw EWorkbookException(Format(fmt, args...));
}

// The sheet information handed to every rearrangement of rows, columns and sheets.
struct TSheetInfo {
    Integer InsertSheet = -1;   // the sheet receiving the insertion or deletion; -1 none
    Integer FormulaSheet = -1;  // the sheet that owns the records being adjusted
    // External-sheet reference -> sheet index (-1 for another workbook or a sheet range).
    std::function<Integer(Word aSheetRef)> GetSheet;
    // Sheet index -> external-sheet reference (an entry added when missing).
    std::function<Word(Integer aSheet)> SetSheet;
    // Sheet copies: a defined name's 1-based index -> that of the copy's own name.
    std::function<Word(Word aName)> RenameName;
    // External-sheet reference -> the first and last of this workbook's sheets it names
    // (-1 for a deleted one); false for another workbook.
    std::function<bool(Word aSheetRef, Integer& aFirst, Integer& aLast)> SheetsOf;
    // The insertion sheet's rows and columns from these on hold no cell before the edit: a
    // whole column or row sees nothing move past them.
    Integer UsedRows = 65536, UsedCols = 256;
    // Told of a formula whose stored result the edit reset, at its place after the edit
    // (on FormulaSheet).
    std::function<void(Integer aRow, Integer aCol)> ResultReset;
};

// ---- Field routines ---------------------------------------------------------------------
// Little-endian fields of a record body. Every read and write is checked against the body:
// a field outside it raises "Error reading Excel records. File invalid".
Word GetWord(const std::vector<Byte>& body, std::size_t pos);
Cardinal GetCardinal(const std::vector<Byte>& body, std::size_t pos);
void SetWord(std::vector<Byte>& body, std::size_t pos, Word value);
void SetCardinal(std::vector<Byte>& body, std::size_t pos, Cardinal value);
void IncCardinal(std::vector<Byte>& body, std::size_t pos, Integer amount);
// Add a signed amount; a result below 0 or above the maximum raises ErrTooManyEntries and
// leaves the body unchanged.
void IncWord(std::vector<Byte>& body, std::size_t pos, Integer amount, Integer maximum);
void IncByte(std::vector<Byte>& body, std::size_t pos, Integer amount, Integer maximum);
void IncMax(Word& value, Integer amount, Integer maximum);
// Adds and clamps to minimum..maximum.
void IncMaxMin(Word& value, Integer amount, Integer maximum, Integer minimum);

// ---- Strings ----------------------------------------------------------------------------
// Size in bytes of the BIFF8 string at the position (header, characters, runs, phonetic
// data). With externalLength the count is not read but given. The string's header must lie
// inside the body; the size itself may reach past it (the rest continues elsewhere).
Int64 GetStrLen(bool wordLength, const std::vector<Byte>& body, std::size_t pos,
                bool externalLength = false, Word length = 0);
// Reads the characters of the BIFF8 string at the position, which must lie wholly inside
// the body; returns its total size.
Int64 GetSimpleString(bool wordLength, const std::vector<Byte>& body, std::size_t pos,
                      bool externalLength, Word length, WideString& text);
bool IsWide(const WideString& text);
AnsiString WideStringToStringNoCodePage(const WideString& text);
WideString StringToWideStringNoCodePage(const AnsiString& text);
// Writes the text as 8-bit characters at the position; characters above 255 become '?'.
void CompressBestUnicode(const WideString& text, std::vector<Byte>& body, std::size_t pos);
