// The main unit's shared state and the program's start-up steps.
#include <memory>

#include "app/Main.h"
#include "app/YearFolder.h"
#include "app/ZvCommon.h"
#include "platform/system/Windows.h"

// Keeps the year, folders and school values that the program shares, and runs the start-up that
// fills them. WinMain clears this state, takes the single-instance lock and then reads the year
// and derives the folders. DataFolder and IniFolder are derived values: go through
// SetProcessingYear and SetProgramFolder, since assigning ProcessingYear or ProgramFolder directly
// leaves them stale.
TMainForm* MainForm = nullptr;
int ProcessingYear = 2009;
AnsiString ProgramFolder;
AnsiString DataFolder;
AnsiString IniFolder;
int ClassCounts[4] = {};
AnsiString SchoolName;
int ReaderType = 1;

namespace {
// Held until the process ends; the kernel drops it then, crash included.
std::unique_ptr<TNamedMutex> g_instanceLock;
}  // namespace

void SetProcessingYear(int year) {
    ProcessingYear = year;
    DataFolder = ProgramFolder + IntToStr(year) + "data\\";
}

void SetProgramFolder(const AnsiString& folder) {
    ProgramFolder = folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
    IniFolder = ProgramFolder + "ini\\";
    // Rebuilds DataFolder, which a year set before the folder was known had built on an empty
    // ProgramFolder.
    SetProcessingYear(ProcessingYear);
}

void ResetMainState() {
    MainForm = nullptr;
    ProcessingYear = 2009;
    ProgramFolder.clear();
    DataFolder.clear();
    IniFolder.clear();
    for (int& n : ClassCounts) n = 0;
    SchoolName.clear();
    ReaderType = 1;
}

void RunUnitStartUps() {
    ResetMainState();
    ClearSubjectTable();
}

bool AcquireSingleInstance() {
    if (g_instanceLock) return true;
    auto lock = std::make_unique<TNamedMutex>("zevuvirovuv");
    if (lock->AlreadyExisted()) {
        MessageBox(nullptr, "이미 실행되어 있습니다.", "zevuvirovuv", MB_OK);
        return false;
    }
    // Stored only on success; a refused second copy destroys its own TNamedMutex on return.
    g_instanceLock = std::move(lock);
    return true;
}

void ReleaseSingleInstance() { g_instanceLock.reset(); }

void ReadProcessingYearSetting(const AnsiString& iniFile) {
    const AnsiString text = ReadIni(iniFile, iniYearKind);
    if (Trim(text).empty()) return;
    int year = 0;
    // Only a four-digit year names the same folder as both "%4ddata" and its digits.
    if (TryStrToInt(text, year) && year >= 1000 && year <= 9999) SetProcessingYear(year);
}

void StartUpYearAndFolders(const AnsiString& programFile) {
    ReadProcessingYearSetting(VEDivIniFile);
    SetProgramFolder(ExtractFilePath(programFile));
    SeedYearFolder(ProcessingYear, TSeedPath::StartUp);
}

int WinMain(const AnsiString& programFile) {
    RunUnitStartUps();
    if (!AcquireSingleInstance()) return 0;
    try {
        StartUpYearAndFolders(programFile);
        RefreshCardConfig();
    } catch (const Exception& e) {
        MessageBox(nullptr, e.Message(), "zevuvirovuv", MB_OK | MB_ICONERROR);
    }
    return 0;
}
