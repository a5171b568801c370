/*
 * Keeps the process-wide settings and rebuilds the folder texts that hang on them.
 * SetProgramFolder ends in SetProcessingYear, so a change of folder or year made through these two
 * leaves DataFolder matching both. The program file and the web panel sit behind functions that
 * create them at first use.
 */
#include "shared/MainState.h"

#include "platform/controls/Controls.h"

int ProcessingYear = 2009;
AnsiString ProgramFolder;
AnsiString DataFolder;
AnsiString IniFolder;
int ClassCounts[4] = {};
AnsiString SchoolName;
int ReaderType = 1;
int UnstoredSettingsYear = 0;

namespace {
AnsiString& ProgramFileSetting() {
    static AnsiString file;
    return file;
}

TControl*& WebPanel() {
    static TControl* panel = nullptr;
    return panel;
}
}  // namespace

void SetProcessingYear(int year) {
    ProcessingYear = year;
    // Year 2009 under "C:\app\" gives "C:\app\2009data\".
    DataFolder = ProgramFolder + IntToStr(year) + "data\\";
}

void SetProgramFolder(const AnsiString& folder) {
    // An empty folder stays empty instead of becoming a lone backslash, so IniFolder is then the
    // relative "ini\".
    ProgramFolder = folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
    IniFolder = ProgramFolder + "ini\\";
    SetProcessingYear(ProcessingYear);
}

void ResetMainState() {
    ProcessingYear = 2009;
    ProgramFolder.clear();
    DataFolder.clear();
    IniFolder.clear();
    for (int& n : ClassCounts) n = 0;
    SchoolName.clear();
    ReaderType = 1;
    UnstoredSettingsYear = 0;
    WebPanel() = nullptr;
}

AnsiString ProgramFile() {
    const AnsiString& set = ProgramFileSetting();
    return set.empty() ? ParamStr(0) : set;
}

void SetProgramFile(const AnsiString& fileName) { ProgramFileSetting() = fileName; }

void SetWebPanel(TControl* panel) { WebPanel() = panel; }

void ShowWebPanel(bool visible) {
    if (TControl* panel = WebPanel()) panel->SetVisible(visible);
}
