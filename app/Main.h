#pragma once
// The main unit: the state every form of the program reads, and the program's start-up.
#include "platform/rtl/SysUtils.h"

class TMainForm;

// ---- Shared state (one process-wide value each; text is CP949) -------------------------
extern TMainForm* MainForm;
// A four-digit year. Set it through SetProcessingYear so that DataFolder follows.
extern int ProcessingYear;
// The program file's folder with a trailing '\'.
extern AnsiString ProgramFolder;
// Always ProgramFolder + the year's digits + "data\".
extern AnsiString DataFolder;
// ProgramFolder + "ini\".
extern AnsiString IniFolder;
// Classes of grades 1-3 (index 0 unused), from school.dbf.
extern int ClassCounts[4];
extern AnsiString SchoolName;
extern int ReaderType;

// Every writer of the year goes through here: DataFolder is rebuilt at once.
void SetProcessingYear(int year);
// Sets ProgramFolder (a trailing '\' is added), IniFolder and DataFolder.
void SetProgramFolder(const AnsiString& folder);
// Back to the start values: year 2009, reader type 1, empty texts, no counts, no form.
void ResetMainState();

// ---- Start-up -----------------------------------------------------------------------------
// Start-up steps of the units, in their fixed order; WinMain runs it before its own steps.
void RunUnitStartUps();

// Takes the lock "zevuvirovuv" for the rest of the process. When another copy holds it,
// shows "이미 실행되어 있습니다." and returns false.
bool AcquireSingleInstance();
// Gives the lock back (tests; the process's end does it otherwise).
void ReleaseSingleInstance();

// [year] yearkind of the settings file into ProcessingYear. Empty or missing text leaves
// the year; text that is not a year is ignored too, so the start-up goes on with the year
// it had (2009 at start).
void ReadProcessingYearSetting(const AnsiString& iniFile);

// The main window's first start-up steps: the year from ".\ini\VEDiv.ini" (relative to the
// working folder the program was started in), the folders from the program file's path,
// then the year folder seeded on the start-up path.
void StartUpYearAndFolders(const AnsiString& programFile);

// The entry sequence. programFile is ParamStr(0); returns the exit code (0).
int WinMain(const AnsiString& programFile);
