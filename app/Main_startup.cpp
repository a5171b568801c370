// The program's start-up steps.
#include <iterator>
#include <memory>

#include "app/Main.h"
#include "app/YearFolder.h"
#include "app/cardform1.h"
#include "app/cardform10.h"
#include "app/cardform19.h"
#include "app/cardform31.h"
#include "app/cardform4.h"
#include "app/cardform41.h"
#include "app/cardform42.h"
#include "app/cardform52.h"
#include "app/cardform53.h"
#include "app/cardform54.h"
#include "app/cardform55.h"
#include "app/cardform59.h"
#include "app/cardform6.h"
#include "app/cardform64.h"
#include "app/cardform65.h"
#include "app/cardform66.h"
#include "app/cardform7.h"
#include "app/databaseconectunit.h"
#include "graphics/GraphicsUnits.h"
#include "grid/DarAvod.h"
#include "platform/controls/FileWaits.h"
#include "platform/controls/SaveNotices.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/system/Windows.h"
#include "scores/ScoreFiles.h"
#include "scores/WorkbookConversion.h"
#include "scores/jpcopy1.h"
#include "scores/junipsengunit.h"
#include "scores/malcopy1.h"
#include "scores/shcopy1.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "shared/ZvCommon.h"
#include "skin/ZoStartUp.h"
#include "spreadsheet/DarAvodOffice.h"

TMainForm* MainForm = nullptr;

namespace {
// Held until the process ends; the kernel drops it then, crash included.
std::unique_ptr<TNamedMutex> g_instanceLock;

// The program's icon, drawn here: a grade sheet with a navy band and its rows.
void SetProgramIcon() {
    TBitmap sheet(32, 32, pf24bit);
    TCanvas* c = sheet.Canvas();
    c->Brush()->SetColor(TColor(RGB(0, 0, 128)));
    c->FillRect({0, 0, 32, 32});
    c->Brush()->SetColor(clWhite);
    c->FillRect({5, 9, 27, 29});
    c->Brush()->SetColor(TColor(RGB(70, 110, 200)));
    for (int y = 12; y < 28; y += 4) c->FillRect({8, y, 24, y + 2});
    Application->Icon()->Assign(&sheet);
}
}  // namespace

namespace {
struct TUnitStep {
    void (*StartUp)();
    void (*ShutDown)();
};

void StartMainUnit() {
    MainForm = nullptr;
    ResetMainState();
    ClearSubjectTable();
    StartUpSkjumipUnit();
    StartUpJunipsengUnit();
    StartUpSpcinUnit();
    StartUpJpcopyUnit();
    StartUpShcopyUnit();
    StartUpMalcopyUnit();
}

// The units in start-up order; they shut down in reverse. A unit whose start-up does
// nothing has no entry.
constexpr TUnitStep UnitSteps[] = {
    {ZoControlsStartUp, ZoControlsShutDown},
    {FileWaitsStartUp, FileWaitsShutDown},
    {SaveNoticesStartUp, SaveNoticesShutDown},
    {DarAvod::Initialize, DarAvod::Finalize},
    {DarAvodOffice::Initialize, DarAvodOffice::Finalize},
    {WorkbookConversionStartUp, WorkbookConversionShutDown},
    {StartMainUnit, nullptr},
};
}  // namespace

void RunUnitStartUps() {
    for (const TUnitStep& step : UnitSteps)
        if (step.StartUp) step.StartUp();
}

void RunUnitShutDowns() {
    for (auto step = std::rbegin(UnitSteps); step != std::rend(UnitSteps); ++step)
        if (step->ShutDown) step->ShutDown();
}

bool AcquireSingleInstance() {
    if (g_instanceLock) return true;
    auto lock = std::make_unique<TNamedMutex>("zevuvirovuv");
    if (lock->AlreadyExisted()) {
        MessageBox(nullptr, "이미 실행되어 있습니다.", "zevuvirovuv", MB_OK);
        return false;
    }
    g_instanceLock = std::move(lock);
    return true;
}

void ReleaseSingleInstance() { g_instanceLock.reset(); }

void ReadProcessingYearSetting(const AnsiString& iniFile) {
    // The file still holds another year than the one this run chose and could not write.
    if (UnstoredSettingsYear != 0) {
        SetProcessingYear(UnstoredSettingsYear);
        return;
    }
    const AnsiString text = ReadIni(iniFile, iniYearKind);
    if (Trim(text).empty()) return;
    int year = 0;
    // Only a four-digit year names the same folder as both "%4ddata" and its digits.
    if (TryStrToInt(text, year) && year >= 1000 && year <= 9999) SetProcessingYear(year);
}

void WriteProcessingYearSetting(const AnsiString& iniFile) {
    try {
        WriteIni(iniFile, iniYearKind, IntToStr(ProcessingYear));
        UnstoredSettingsYear = 0;
    } catch (const std::exception& e) {
        // A settings file this account may not write (a colleague's, in a shared program
        // folder) keeps nobody out: the year holds for this run.
        UnstoredSettingsYear = ProcessingYear;
        Application->MessageBox(AnsiString(e.what()) + "\n" +
                                    Format("처리년도 %d년은 설정 파일에 저장하지 못해 이번 실행에만 씁니다.", ProcessingYear),
                                "사용자권한검사", MB_OK | MB_ICONWARNING);
    }
}

void StartUpYearAndFolders(const AnsiString& programFile) {
    ReadProcessingYearSetting(VEDivIniFile);
    SetProgramFolder(ExtractFilePath(programFile));
    SeedYearFolder(ProcessingYear, TSeedPath::StartUp);
    // A save the last run was killed in is put back before anything reads the year's files.
    RecoverScoreSaves(DataFolder);
}

int WinMain(const AnsiString& programFile) {
    RunUnitStartUps();
    auto shutDown = ScopeExit([] { RunUnitShutDowns(); });
    // The application object first, without any window: the second copy's box is then a
    // box on the screen, not a line on standard error.
    InitForms();
    if (!AcquireSingleInstance()) {
        DoneForms();
        return 0;
    }
    SetProgramFile(programFile);
    // The graphics units need the screen and the picture class, and come before any form.
    StartUpGraphicsUnits();
    auto graphicsDown = ScopeExit([] { ShutDownGraphicsUnits(); });
    try {
        Application->Initialize();
        Application->SetTitle("zevuvirovuv");
        SetProgramIcon();
        // What the start's look at the data folder left alone is told once the main window
        // shows, not in a box over the log-in dialog.
        SaveNoticesHold();
        auto released = ScopeExit([] { SaveNoticesRelease(); });
        // The main window's creation runs the whole start-up, the log-in included.
        Application->CreateForm<TMainForm>();
        Application->CreateForm<Tcardform>();
        Application->CreateForm<Tcardform19>();
        Application->CreateForm<Tcardform31>();
        Application->CreateForm<Tcardform41>();
        Application->CreateForm<Tcardform42>();
        Application->CreateForm<Tcardform55>();
        Application->CreateForm<Tcardform6>();
        Application->CreateForm<Tcardform7>();
        Application->CreateForm<Tcardform4>();
        Application->CreateForm<Tcardform10>();
        Application->CreateForm<Tcardform65>();
        // A second log-in dialog, never shown: its creation swaps a downloaded launcher in.
        Application->CreateForm<Tdatabaseconectform>();
        Application->CreateForm<Tcardform59>();
        Application->CreateForm<Tcardform64>();
        Application->CreateForm<Tcardform53>();
        Application->CreateForm<Tcardform54>();
        Application->CreateForm<Tcardform52>();
        Application->CreateForm<Tcardform66>();
        // Posted now, shown at the loop's first turn, after Run has shown the main window.
        SaveNoticesRelease();
        Application->Run();
        // The forms go now; the main window's destruction may start the launcher again.
        DoneForms();
    } catch (const Exception& e) {
        if (Application) Application->ShowException(e);
        else MessageBox(nullptr, e.Message(), "zevuvirovuv", MB_OK | MB_ICONSTOP);
    }
    return 0;
}
