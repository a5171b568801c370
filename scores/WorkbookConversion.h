#pragma once
// The workbooks today's spreadsheet programs save by default (OOXML: a zip, named .xlsx, or
// renamed .xls) are beyond the workbook engine, which reads the compound-document .xls. An
// installed LibreOffice converts such a file headless into an .xls copy in a private folder,
// with a profile of its own there (a teacher's running copy is left alone), and the imports
// read the copy with the same cells as the file's .xls twin. Where nothing converts it, the
// file is refused with a message that says how to save it.
#include <functional>
#include <string>

#include "platform/rtl/SysUtils.h"

// What a file's first bytes say it is.
enum class TWorkbookBytes {
    Compound,  // a compound document: an .xls, or something else the engine judges
    Zip,       // "PK\3\4": an OOXML workbook, or another zip a converter may know
    Other      // anything else, or a file that cannot be read
};
TWorkbookBytes WorkbookBytesOf(const AnsiString& fileName);

// The refusal of a zip that nothing converted; its message names the file and says what to do.
ZV_DECLARE_EXCEPTION(EWorkbookNotConverted, Exception);
// The refusal, at once, of a zip that no program can read: damaged, no workbook, or one that
// would inflate beyond bounds; its message names the file and what is wrong with it.
ZV_DECLARE_EXCEPTION(EWorkbookUnreadable, EWorkbookNotConverted);

// How long the converter may take: its first start makes a whole profile.
inline constexpr unsigned WorkbookConversionTimeoutMs = 120000;

// A workbook as the engine can read it: the file itself, or (a zip) its converted copy, kept
// until this object goes.
class TReadableWorkbook {
public:
    // A zip is read by the engine itself; one its reader leaves to a spreadsheet program
    // (formulas saved without results, an OpenDocument file) is converted, calling
    // whileWaiting (default: the animations step and the windows paint, the user's input
    // waits) while the converter works; raises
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
    AnsiString Convert(const AnsiString& fileName, const std::function<void()>& whileWaiting) const;
    void RemoveFolder();

    AnsiString fileName_;
    std::string folder_;  // the private folder (native), removed with what it holds
};
