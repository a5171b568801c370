#pragma once
// The workbooks today's spreadsheet programs save by default (OOXML: a zip, named .xlsx, or
// renamed .xls) are read by the engine's own reader of them; what that reader leaves to a
// program that calculates (formulas saved without results, an OpenDocument spreadsheet), and
// the web page tables and XML spreadsheets that web systems export under an .xls name, an
// installed LibreOffice converts headless into an .xlsx copy, which the same reader reads: a
// formula's result then arrives as the converter shows it, a text as its text. Where nothing
// converts it, the file is refused with a message that says how to save it. A tab- or
// comma-separated list saved under an .xls name is read as the text it is.
//
// The converter works in the run's private folder (0700, in the temporary folder): one
// profile of its own for the whole run (a teacher's running copy is left alone, and only the
// first conversion pays for making it), told to recalculate formulas on load (a library may
// save a formula without its result), and a folder per conversion that is also its temporary
// folder. A lock held for the run on a file in the private folder tells a live run's folder
// from one a killed run left, which the next start removes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/UXlsxReader.h"

class TWorkbook;

// What a file's first bytes say it is.
enum class TWorkbookBytes {
    Compound,  // a compound document: an .xls, or something else the engine judges
    Zip,       // "PK\3\4": an OOXML workbook, or another zip a converter may know
    Html,      // a web page (a table), as web systems export "Excel" lists
    XmlSpreadsheet,  // an XML spreadsheet (the 2003 XML format)
    Text,      // text lines with tabs or commas between their fields
    Other      // anything else, or a file that cannot be read
};
TWorkbookBytes WorkbookBytesOf(const AnsiString& fileName);

// The imports' refusals of a workbook, each with a Korean message that names the file, says
// why and what to do.
ZV_DECLARE_EXCEPTION(EWorkbookRefused, Exception);
// Nothing converted the file (no converter, or one that could not).
ZV_DECLARE_EXCEPTION(EWorkbookNotConverted, EWorkbookRefused);
// The converter ran past its bound and was ended.
ZV_DECLARE_EXCEPTION(EWorkbookConversionTooLong, EWorkbookNotConverted);
// The converter ran and could make nothing of the file.
ZV_DECLARE_EXCEPTION(EWorkbookDamaged, EWorkbookNotConverted);
// A file that no program can read (damaged, cut short, no workbook, a zip that would inflate
// beyond bounds); a zip is refused at once, before any converter starts.
ZV_DECLARE_EXCEPTION(EWorkbookUnreadable, EWorkbookNotConverted);
// The file opens only with a password.
ZV_DECLARE_EXCEPTION(EWorkbookHasPassword, EWorkbookRefused);

// The refusals' texts, in one place.
AnsiString NewFormatRefusal(const AnsiString& fileName);
AnsiString PasswordRefusal(const AnsiString& fileName);
AnsiString TooLongRefusal(const AnsiString& fileName, unsigned timeoutMs);
AnsiString DamagedRefusal(const AnsiString& fileName);
AnsiString WebTableRefusal(const AnsiString& fileName, TWorkbookBytes kind);
AnsiString CutShortRefusal(const AnsiString& fileName);
AnsiString NotAWorkbookRefusal(const AnsiString& fileName);
AnsiString TooLargeRefusal(const AnsiString& fileName);

// Where every import turns the engine's refusal (error) of the file it was given into the
// teacher's words: raises the refusal that says why and what to do (a password: an .xls's, or
// an encrypted OOXML package, which is a compound document too; a damaged or cut short file;
// a file that is no workbook; a zip too large); returns only for an error it does not know
// (a file that is gone), which then stands.
void RefuseUnreadableWorkbook(const AnsiString& fileName, const std::exception& error);

// How long the converter may take: its first start makes a whole profile.
inline constexpr unsigned WorkbookConversionTimeoutMs = 120000;
// Sets the bound in force (0: the one above); returns the previous. For tests.
unsigned SetWorkbookConversionTimeout(unsigned ms);

// Start-up: removes the private folders of this account's runs that are gone. Shut-down:
// removes this run's (the converter's profile with it).
void WorkbookConversionStartUp();
void WorkbookConversionShutDown();
// The run's private folder (native), made on first use; empty where it cannot be made.
std::string WorkbookConversionFolder();

// A workbook as the engine can read it: the file itself (a compound document, or a file the
// engine judges), or the workbook stream its reading made (a zip's, its converted copy's, a
// text list's), kept until this object goes, so that nothing is read twice.
class TReadableWorkbook {
public:
    // A zip is read by the engine's reader; one it leaves to a spreadsheet program (formulas
    // saved without results, an OpenDocument file), a web page table or an XML spreadsheet is
    // converted into an .xlsx, which the reader then reads, calling whileWaiting (default:
    // the animations step and the windows paint, the user's input waits) while the converter
    // works; raises EWorkbookNotConverted where that fails (a copy the reader too leaves to
    // the converter is damaged: it is not converted again), EWorkbookUnreadable at once for
    // a zip that no program can read. A text list is read as its lines. Any other file is
    // left for its readers to judge.
    explicit TReadableWorkbook(const AnsiString& fileName, std::function<void()> whileWaiting = {});
    ~TReadableWorkbook();
    TReadableWorkbook(const TReadableWorkbook&) = delete;
    TReadableWorkbook& operator=(const TReadableWorkbook&) = delete;

    // The file to name to a spreadsheet program: the converted copy, or the file given.
    const AnsiString& FileName() const { return fileName_; }
    bool Converted() const { return !folder_.empty(); }
    // The BIFF8 workbook stream read from the file, at its start; none where the engine reads
    // FileName() itself.
    TStream* WorkbookStream() const;
    // The cells of that stream that hold an error kept as its word (a newer program's
    // #SPILL!, ...), in order: errors, not the texts they read as.
    const std::vector<TXlsxCell>& ErrorWordCells() const { return errorWords_; }
    // Loads the workbook into wb; what the engine refuses of it is refused as
    // RefuseUnreadableWorkbook says.
    void LoadInto(TWorkbook& wb) const;

private:
    // The zip's workbook into the stream; false where the reader leaves it to the converter.
    bool ReadZip(const AnsiString& fileName, bool converted);
    void ReadTextList(const AnsiString& fileName);
    AnsiString Convert(const AnsiString& fileName, TWorkbookBytes kind, const std::function<void()>& whileWaiting);
    void RemoveFolder();

    AnsiString chosen_;    // the file given
    AnsiString fileName_;
    std::string folder_;  // this conversion's folder (native), removed with what it holds
    std::unique_ptr<TMemoryStream> workbook_;
    std::vector<TXlsxCell> errorWords_;
    std::vector<TXlsxCell> truthCells_;  // of the file given, for its converted copy
};
