#pragma once
// The main unit: the program's start-up, and the main window: the MDI frame whose creation
// runs the start-up (year, year folder, log-in, school record), with the menus, tool bar,
// status bar with clock, the web panel and the launcher's update.
#include <functional>

#include "controls/VekPanel.h"
#include "controls/VekToolBtn.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/db/DBTables.h"
#include "platform/rtl/SysUtils.h"
#include "shared/MainState.h"

class TMainForm;

// The state the forms share lives below the shell; the main window is the shell's own.
extern TMainForm* MainForm;

// ---- Start-up -----------------------------------------------------------------------------
// Start-up steps of the units, in their fixed order; WinMain runs it before its own steps.
// Start-ups may nest (a test fixture around WinMain): each is balanced by a shut-down.
void RunUnitStartUps();
// The units' shut-down steps, in the reverse order.
void RunUnitShutDowns();

// Takes the lock "zevuvirovuv" for the rest of the process. When another copy holds it,
// shows "이미 실행되어 있습니다." and returns false.
bool AcquireSingleInstance();
// Gives the lock back (tests; the process's end does it otherwise).
void ReleaseSingleInstance();

// [year] yearkind of the settings file into ProcessingYear. Empty or missing text leaves
// the year; text that is not a year is ignored too, so the start-up goes on with the year
// it had (2009 at start).
void ReadProcessingYearSetting(const AnsiString& iniFile);
// ProcessingYear into [year] yearkind of the settings file. A file this account may not write
// keeps nobody out: a warning says so and the year holds for this run (UnstoredSettingsYear).
void WriteProcessingYearSetting(const AnsiString& iniFile);

// The main window's first start-up steps: the year from ".\ini\VEDiv.ini" (relative to the
// working folder the program was started in), the folders from the program file's path,
// then the year folder seeded on the start-up path.
void StartUpYearAndFolders(const AnsiString& programFile);

// The entry sequence. programFile is ParamStr(0); returns the exit code (0).
int WinMain(const AnsiString& programFile);

// ---- The main window ---------------------------------------------------------------------
// The least size the main window may be given (the window manager is told too).
inline constexpr int MainFormMinWidth = 640;
inline constexpr int MainFormMinHeight = 480;

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* AOwner);
    ~TMainForm() override;
    AnsiString ClassName() const override { return "TMainForm"; }

    TMainMenu* MainMenu1;
    // The top-level menus: "기초작업", "나이스 호환작업", "입력하기", "처리하기", "인쇄하기", "기타".
    TMenuItem* MenuBasic;
    TMenuItem* MenuNeis;
    TMenuItem* MenuInput;
    TMenuItem* MenuProcess;
    TMenuItem* MenuPrint;
    TMenuItem* MenuEtc;
    // Shown only for the image-scanner readers.
    TMenuItem* N94;
    TMenuItem* OMR1;
    TMenuItem* Objection_Viewer;

    TVekPanel* VekPanel1;
    TVekToolButton* VekToolButton1;
    TVekToolButton* VekToolButton3;
    TVekToolButton* VekToolButton6;
    TVekToolButton* VekToolButton5;
    TVekToolButton* VekToolButton4;
    TStatusBar* StatusBar;
    TVekPanel* Webpanel;
    TWebBrowser* webBrowser1;
    TTimer* Timer1;
    TTimer* Timer2;
    TTimer* Timer3;
    TTable* Table1;
    TQuery* Query1;

    // Set by the launcher swap: the close asks nothing and the launcher starts again after.
    bool LauncherRestartPending = false;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void UpdateMenuItems(TObject* Sender);
    void DisplayHint(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void Timer3Timer(TObject* Sender);

    // The menu's commands, in menu order (named as the menu items are), and the tool
    // buttons'. N56, N22, N87, N57 (imports) open the forms of the imports, which come
    // with those forms.
    void N1Click(TObject* Sender);
    void N2Click(TObject* Sender);
    void N161Click(TObject* Sender);
    void N4Click(TObject* Sender);
    void N5Click(TObject* Sender);
    void N7Click(TObject* Sender);
    void N162Click(TObject* Sender);
    void N10Click(TObject* Sender);
    void N11Click(TObject* Sender);
    void N12Click(TObject* Sender);
    void N13Click(TObject* Sender);
    void N14Click(TObject* Sender);
    void N15Click(TObject* Sender);
    void N16Click(TObject* Sender);
    void N18Click(TObject* Sender);
    void N19Click(TObject* Sender);
    void N56Click(TObject* Sender);
    void N21Click(TObject* Sender);
    void N163Click(TObject* Sender);
    void N87Click(TObject* Sender);
    void N25Click(TObject* Sender);
    void N22Click(TObject* Sender);
    void N28Click(TObject* Sender);
    void N57Click(TObject* Sender);
    void N30Click(TObject* Sender);
    void N32Click(TObject* Sender);
    void N33Click(TObject* Sender);
    void N34Click(TObject* Sender);
    void N35Click(TObject* Sender);
    void N36Click(TObject* Sender);
    void N38Click(TObject* Sender);
    void N39Click(TObject* Sender);
    void N40Click(TObject* Sender);
    void N41Click(TObject* Sender);
    void N43Click(TObject* Sender);
    void N44Click(TObject* Sender);
    void N45Click(TObject* Sender);
    void N48Click(TObject* Sender);
    void N3Click(TObject* Sender);
    void N8Click(TObject* Sender);
    void N141Click(TObject* Sender);
    void N54Click(TObject* Sender);
    void N55Click(TObject* Sender);
    void N164Click(TObject* Sender);
    void N165Click(TObject* Sender);
    void N58Click(TObject* Sender);
    void N60Click(TObject* Sender);
    void N62Click(TObject* Sender);
    void N63Click(TObject* Sender);
    void N64Click(TObject* Sender);
    void N65Click(TObject* Sender);
    void N67Click(TObject* Sender);
    void N68Click(TObject* Sender);
    void N70Click(TObject* Sender);
    void N71Click(TObject* Sender);
    void N72Click(TObject* Sender);
    void N74Click(TObject* Sender);
    void N76Click(TObject* Sender);
    void N78Click(TObject* Sender);
    void N80Click(TObject* Sender);
    void N82Click(TObject* Sender);
    void N84Click(TObject* Sender);
    void N86Click(TObject* Sender);
    void N88Click(TObject* Sender);
    void N89Click(TObject* Sender);
    void N91Click(TObject* Sender);
    void N95Click(TObject* Sender);
    void N96Click(TObject* Sender);
    void N97Click(TObject* Sender);
    void N101Click(TObject* Sender);
    void N102Click(TObject* Sender);
    void N103Click(TObject* Sender);
    void N104Click(TObject* Sender);
    void N105Click(TObject* Sender);
    void N106Click(TObject* Sender);
    void N107Click(TObject* Sender);
    void N108Click(TObject* Sender);
    void N109Click(TObject* Sender);
    void N110Click(TObject* Sender);
    void N111Click(TObject* Sender);
    void N112Click(TObject* Sender);
    void N113Click(TObject* Sender);
    void N114Click(TObject* Sender);
    void N115Click(TObject* Sender);
    void N116Click(TObject* Sender);
    void N117Click(TObject* Sender);
    void N119Click(TObject* Sender);
    void N120Click(TObject* Sender);
    void N121Click(TObject* Sender);
    void N122Click(TObject* Sender);
    void N123Click(TObject* Sender);
    void N125Click(TObject* Sender);
    void N126Click(TObject* Sender);
    void N128Click(TObject* Sender);
    void N129Click(TObject* Sender);
    void N130Click(TObject* Sender);
    void N131Click(TObject* Sender);
    void N132Click(TObject* Sender);
    void N133Click(TObject* Sender);
    void N135Click(TObject* Sender);
    void N136Click(TObject* Sender);
    void N137Click(TObject* Sender);
    void N139Click(TObject* Sender);
    void N167Click(TObject* Sender);
    void N142Click(TObject* Sender);
    void N143Click(TObject* Sender);
    void N144Click(TObject* Sender);
    void N145Click(TObject* Sender);
    void N148Click(TObject* Sender);
    void N149Click(TObject* Sender);
    void N150Click(TObject* Sender);
    void N151Click(TObject* Sender);
    void N152Click(TObject* Sender);
    void N153Click(TObject* Sender);
    void N155Click(TObject* Sender);
    void N156Click(TObject* Sender);
    void N157Click(TObject* Sender);
    void N158Click(TObject* Sender);
    void N159Click(TObject* Sender);
    void N160Click(TObject* Sender);
    void OMR1Click(TObject* Sender);
    void Objection_ViewerClick(TObject* Sender);
    void VekToolButton1Click(TObject* Sender);
    void VekToolButton3Click(TObject* Sender);
    void VekToolButton6Click(TObject* Sender);
    void VekToolButton5Click(TObject* Sender);
    void VekToolButton4Click(TObject* Sender);

protected:
    // A failing start-up step is reported and the window opens as far as it got.
    void DoCreate() override;

private:
    void BuildForm();
    void BuildMenu();
    void BuildToolBar();
    // school.dbf of the year into the shared state; the reader type only at start-up.
    void ReadSchoolRecord(bool withReaderType);
    // False (after the message and the end of the program) when school.dbf is missing.
    bool SchoolRecordPresent();
    void SetYearCaption();
    // The user's panel of the status bar wide enough for its text: the hint's panel gives up
    // room where the window is narrow.
    void FitStatusPanels();
    TNotifyEvent previousActiveFormChange_;
};

// ---- Start-up services --------------------------------------------------------------------
// Ends the process with the code at once. Tests install a recorder; the program's code
// returns from the step that asked when the recorder returns.
void Halt(int code);
void SetHaltHandler(std::function<void(int)> handler);  // nullptr: the real exit

// Whether the computer is online (the web panel's choice between the maker's page and the
// local one). The default asks the system's routing table for a default route.
bool InternetGetConnectedState();
void SetConnectionCheck(std::function<bool()> check);  // nullptr: the default

// ---- The launcher ------------------------------------------------------------------------
inline constexpr const char* LauncherFile = "rovezo.exe";
inline constexpr const char* LauncherNewFile = "rovezo_new.exe";
inline constexpr const char* LauncherTmpFile = "rovezo.tmp";
inline constexpr const char* LauncherExpectedVersion = "11.0.0.1";

// The string value key ("FileVersion") of a file's version data; empty on any failure.
AnsiString ReadFileVersion(const AnsiString& fileName, const AnsiString& key);

// The file operations of the launcher swap; tests make one of them fail.
struct TLauncherFileOps {
    std::function<bool(const AnsiString& from, const AnsiString& to)> Rename;
    std::function<bool(const AnsiString& path)> Delete;
};
TLauncherFileOps DefaultLauncherFileOps();

// Puts newFile in the place of the launcher in folder (a program path with a trailing '\',
// or "" for the working folder). The old launcher is moved aside first and deleted only
// once the new one is in place; when the new one cannot be moved in, the old one comes
// back. True when the new launcher is in place.
bool ReplaceLauncher(const AnsiString& folder, const AnsiString& newFile,
                     const TLauncherFileOps& ops = DefaultLauncherFileOps());
