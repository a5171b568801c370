#pragma once
// The workbooks today's spreadsheet programs save by default (OOXML: a zip, named .xlsx, or
// renamed .xls) are beyond the workbook engine, which reads the compound-document .xls; so are
// the web page tables and XML spreadsheets that web systems export under an .xls name. An
// installed LibreOffice converts such a file headless into an .xls copy, and the imports read
// the copy with the same cells as the file's .xls twin. Where nothing converts it, the file
// is refused with a message that says how to save it.
//
// The converter works in the run's private folder (0700, in the temporary folder): one
// profile of its own for the whole run (a teacher's running copy is left alone, and only the
// first conversion pays for making it), told to recalculate formulas on load (a library may
// save a formula without its result), and a folder per conversion that is also its temporary
// folder. A lock held for the run on a file in the private folder tells a live run's folder
// from one a killed run left, which the next start removes.
#include <functional>
#include <string>

#include "platform/rtl/SysUtils.h"

// What a file's first bytes say it is.
enum class TWorkbookBytes {
    Compound,  // a compound document: an .xls, or something else the engine judges
    Zip,       // "PK\3\4": an OOXML workbook, or another zip a converter may know
    Html,      // a web page (a table), as web systems export "Excel" lists
    XmlSpreadsheet,  // an XML spreadsheet (the 2003 XML format)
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
// A zip that no program can read (damaged, no workbook, one that would inflate beyond
// bounds), refused at once, before any converter starts.
ZV_DECLARE_EXCEPTION(EWorkbookUnreadable, EWorkbookNotConverted);
// The file opens only with a password.
ZV_DECLARE_EXCEPTION(EWorkbookHasPassword, EWorkbookRefused);

// The refusals' texts, in one place.
AnsiString NewFormatRefusal(const AnsiString& fileName);
AnsiString PasswordRefusal(const AnsiString& fileName);
AnsiString TooLongRefusal(const AnsiString& fileName, unsigned timeoutMs);
AnsiString DamagedRefusal(const AnsiString& fileName);
AnsiString WebTableRefusal(const AnsiString& fileName, TWorkbookBytes kind);

// After the engine failed on fileName with error: raises the refusal that tells the user the
// real reason where one is known (a password: an .xls's, or an encrypted OOXML package, which
// is a compound document too); otherwise returns and the engine's error stands.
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

// A workbook as the engine can read it: the file itself, or (a zip) its converted copy, kept
// until this object goes.
class TReadableWorkbook {
public:
    // A zip is read by the engine itself; one its reader leaves to a spreadsheet program
    // (formulas saved without results, an OpenDocument file), a web page table or an XML
    // spreadsheet is converted, calling whileWaiting (default: the animations step and the
    // windows paint, the user's input waits) while the converter works; raises
    // EWorkbookNotConverted where that fails, EWorkbookUnreadable at once for a zip that no
    // program can read. Any other file is left for its readers to judge.
    explicit TReadableWorkbook(const AnsiString& fileName, std::function<void()> whileWaiting = {});
    ~TReadableWorkbook();
    TReadableWorkbook(const TReadableWorkbook&) = delete;
    TReadableWorkbook& operator=(const TReadableWorkbook&) = delete;

    // The file to read: the converted copy, or the file given.
    const AnsiString& FileName() const { return fileName_; }
    bool Converted() const { return !folder_.empty(); }

private:
    AnsiString Convert(const AnsiString& fileName, TWorkbookBytes kind, const std::function<void()>& whileWaiting);
    void RemoveFolder();

    AnsiString fileName_;
    std::string folder_;  // this conversion's folder (native), removed with what it holds
};
