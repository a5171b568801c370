#pragma once
// The state every form of the program reads (one process-wide value each; text is CP949),
// kept below the shell and the forms alike. The main window sets it at start-up.
#include "platform/rtl/SysUtils.h"

class TControl;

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
// The year the log-in or the year form chose but could not write into the settings file (a
// colleague's, read-only to this account): where the settings year is read, this run takes
// it. 0 when the settings file holds the run's year.
extern int UnstoredSettingsYear;

// Every writer of the year goes through here: DataFolder is rebuilt at once.
void SetProcessingYear(int year);
// Sets ProgramFolder (a trailing '\' is added), IniFolder and DataFolder.
void SetProgramFolder(const AnsiString& folder);
// Back to the start values: year 2009, reader type 1, empty texts, no counts, no web panel.
void ResetMainState();

// The program file whose folder is the program folder (ParamStr(0) unless set).
AnsiString ProgramFile();
void SetProgramFile(const AnsiString& fileName);

// The main window's web panel, which a form hides while it is open and shows again when it
// closes. The main window registers it (nullptr when it goes); with none, nothing happens.
void SetWebPanel(TControl* panel);
void ShowWebPanel(bool visible);
