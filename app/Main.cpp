// The main window: its layout, the start-up sequence of its creation, activation, the menu
// lock while a child form is open, the clock, closing, the launcher's update and the web
// panel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/Main.h"
#include "app/YearFolder.h"
#include "app/databaseconectunit.h"
#include "app/school.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/DateTime.h"
#include "platform/system/Windows.h"
#include "shared/FormSupport.h"
#include "shared/SchoolRecord.h"
#include "shared/ZvCommon.h"

namespace {

std::function<void(int)>& HaltHandler() {
    static std::function<void(int)> handler;
    return handler;
}

std::function<bool()>& ConnectionCheck() {
    static std::function<bool()> check;
    return check;
}

// A system routing table with a default route means a way out to the internet.
bool HasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // the column titles
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        if (destination == "00000000" && (f & 0x1) && iface != "lo") return true;
    }
    return false;
}

const char* const UpdateCheckWindowTitle = "업데이트체크";
const char* const OnlinePagePath = "/rovezo/home/";

}  // namespace

// ---- Start-up services --------------------------------------------------------------------
void Halt(int code) {
    if (HaltHandler()) {
        HaltHandler()(code);
        return;
    }
    std::fflush(nullptr);
    // Nothing is pending: every setting and table write has reached its file already.
    std::_Exit(code);
}

void SetHaltHandler(std::function<void(int)> handler) { HaltHandler() = std::move(handler); }

bool InternetGetConnectedState() {
    if (ConnectionCheck()) return ConnectionCheck()();
    return HasDefaultRoute();
}

void SetConnectionCheck(std::function<bool()> check) { ConnectionCheck() = std::move(check); }

// ---- The launcher ------------------------------------------------------------------------
AnsiString ReadFileVersion(const AnsiString& fileName, const AnsiString& key) {
    std::vector<Byte> info;
    if (!GetFileVersionInfo(fileName, info)) return "";
    const Byte* value = nullptr;
    unsigned bytes = 0;
    // The first translation names the string table that is read.
    if (!VerQueryValue(info, "\\VarFileInfo\\Translation", value, bytes) || bytes < 4) return "";
    const AnsiString table = IntToHex(le::Load16(value), 4) + IntToHex(le::Load16(value + 2), 4);
    if (!VerQueryValue(info, "\\StringFileInfo\\" + table + "\\" + key, value, bytes)) return "";
    WideString text;
    for (unsigned at = 0; at + 2 <= bytes; at += 2) {
        const char16_t c = le::Load16(value + at);
        if (c == 0) break;
        text += c;
    }
    return cp949::FromWide(text);
}

TLauncherFileOps DefaultLauncherFileOps() {
    return {[](const AnsiString& from, const AnsiString& to) { return RenameFile(from, to); },
            [](const AnsiString& path) { return DeleteFile(path); }};
}

bool ReplaceLauncher(const AnsiString& folder, const AnsiString& newFile,
                     const TLauncherFileOps& ops) {
    const AnsiString launcher = folder + LauncherFile;
    const AnsiString incoming = folder + newFile;
    const AnsiString aside = folder + "rovezo.old";
    if (!FileExists(incoming)) return false;
    const bool hadOld = FileExists(launcher);
    if (hadOld) {
        // A leftover of an earlier swap whose last step failed.
        if (FileExists(aside)) ops.Delete(aside);
        if (!ops.Rename(launcher, aside)) return false;
    }
    if (!ops.Rename(incoming, launcher)) {
        if (hadOld) ops.Rename(aside, launcher);
        return false;
    }
    if (hadOld) ops.Delete(aside);
    return true;
}

// ---- The form -------------------------------------------------------------------------------
TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
    // The forms the start-up opens reach the main window through MainForm.
    ::MainForm = this;
    BuildForm();
}

TMainForm::~TMainForm() {
    if (Screen) Screen->OnActiveFormChange = nullptr;
    if (Application) Application->OnHint = nullptr;
    if (LauncherRestartPending) WinExec(LauncherFile, SW_SHOWNORMAL);
    if (::MainForm == this) {
        ::MainForm = nullptr;
        SetWebPanel(nullptr);
    }
}

void TMainForm::BuildForm() {
    SetUniqueName(this, "MainForm");
    SetCaption("zevuvirovuv");
    SetFormStyle(fsMDIForm);
    SetWindowState(wsMaximized);
    SetBounds(0, 0, 1024, 740);
    // Sized down, the menus, the tool bar and the status bar's clock stay readable; the
    // children scroll within what is left.
    Constraints()->MinWidth = MainFormMinWidth;
    Constraints()->MinHeight = MainFormMinHeight;

    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    BuildMenu();
    SetMenu(MainMenu1);

    VekPanel1 = new TVekPanel(this);
    VekPanel1->SetName("VekPanel1");
    VekPanel1->SetParent(this);
    VekPanel1->SetAlign(alTop);
    VekPanel1->SetHeight(58);
    VekPanel1->SetBevelOuter(bvNone);
    LoadPicture(VekPanel1->Background(), "toolbar.jpg");
    VekPanel1->SetBackgroundPosition(bpStretched);
    BuildToolBar();

    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    for (int width : {260, 350, 50}) {
        TStatusPanel* p = StatusBar->Panels()->Add();
        p->SetWidth(width);
        p->SetAlignment(taCenter);
    }
    StatusBar->OnResize = [this](TObject*) { FitStatusPanels(); };

    Webpanel = new TVekPanel(this);
    Webpanel->SetName("Webpanel");
    Webpanel->SetParent(this);
    Webpanel->SetAlign(alClient);
    Webpanel->SetColor(clGreen);
    Webpanel->SetBevelOuter(bvNone);
    Webpanel->SetVisible(false);
    SetWebPanel(Webpanel);
    webBrowser1 = new TWebBrowser(this);
    webBrowser1->SetName("webBrowser1");
    webBrowser1->SetParent(Webpanel);
    webBrowser1->SetAlign(alClient);
    // The maker's page out of reach: the local page rather than an empty panel.
    webBrowser1->OnNavigateError = [this](TObject*, const AnsiString& url, int) {
        const AnsiString local = IniFolder + "index.htm";
        if (url != local && FileExists(local)) webBrowser1->Navigate(local);
    };

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(100);
    Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
    Timer2 = new TTimer(this);
    Timer2->SetName("Timer2");
    Timer2->SetInterval(100);
    Timer2->SetEnabled(false);
    Timer2->SetOnTimer([this](TObject* s) { Timer2Timer(s); });
    Timer3 = new TTimer(this);
    Timer3->SetName("Timer3");
    Timer3->SetInterval(1000);
    Timer3->SetOnTimer([this](TObject* s) { Timer3Timer(s); });

    Table1 = new TTable(this);
    Table1->SetName("Table1");
    Query1 = new TQuery(this);
    Query1->SetName("Query1");

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
}

void TMainForm::BuildToolBar() {
    struct TButtonSpec {
        TVekToolButton** Field;
        const char* Name;
        const char* Picture;  // the four glyph files start with it
        const char* Hint;
        void (TMainForm::*Handler)(TObject*);
    };
    const TButtonSpec buttons[] = {
        {&VekToolButton1, "VekToolButton1", "tb_card", "카드리더작업", &TMainForm::VekToolButton1Click},
        {&VekToolButton3, "VekToolButton3", "tb_listen", "듣기평가작업", &TMainForm::VekToolButton3Click},
        {&VekToolButton6, "VekToolButton6", "tb_answer", "지필-학생답안카드파일 만들기",
         &TMainForm::VekToolButton6Click},
        {&VekToolButton5, "VekToolButton5", "tb_total", "고사별 종합처리", &TMainForm::VekToolButton5Click},
        {&VekToolButton4, "VekToolButton4", "tb_exit", "끝내기", &TMainForm::VekToolButton4Click},
    };
    int left = 8;
    for (const auto& spec : buttons) {
        auto* b = new TVekToolButton(this);
        b->SetName(spec.Name);
        b->SetParent(VekPanel1);
        b->SetBounds(left, 4, 108, 53);
        left += 108;
        const AnsiString base = spec.Picture;
        LoadGlyph(b->Glyph(), base + ".bmp");
        LoadGlyph(b->GlyphHot(), base + "_hot.bmp");
        LoadGlyph(b->GlyphDown(), base + "_down.bmp");
        LoadGlyph(b->GlyphDisabled(), base + "_disabled.bmp");
        b->SetCaption("");
        b->SetAutoThemeAdapt(false);
        b->SetHint(spec.Hint);
        b->SetShowHint(true);
        auto handler = spec.Handler;
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
        *spec.Field = b;
    }
}

void TMainForm::DoCreate() {
    try {
        TForm::DoCreate();
    } catch (const std::exception&) {
        if (!Application) throw;
        Application->HandleException(this);
    }
}

// ---- Start-up -----------------------------------------------------------------------------
void TMainForm::FormCreate(TObject*) {
    LauncherRestartPending = false;
    // The year of the settings file, the folders, and the year folder.
    StartUpYearAndFolders(ProgramFile());

    auto* logIn = new Tdatabaseconectform(Application);
    logIn->AfterConstruction();
    logIn->ShowModal();  // frees itself on closing

    if (!SchoolRecordPresent()) return;
    PutBackKilledSchoolSave();
    ReadSchoolRecord(true);
    RefreshCardConfig();
    SetYearCaption();
    Application->OnHint = [this](TObject* s) { DisplayHint(s); };
    // Restored from maximised, the window with the window manager's frame around it lies in
    // what the desktop's panels leave of the screen: its status bar stays in sight.
    const TRect area = Screen->WorkAreaRect();
    const TRect frame = Screen->FrameExtents(this);
    SetBounds(area.Left, area.Top, area.Width() - frame.Left - frame.Right, area.Height() - frame.Top - frame.Bottom);
    Screen->OnActiveFormChange = [this](TObject* s) { UpdateMenuItems(s); };

    const bool scanner = ReadIni(ReaderSetIniFile, iniReaderAtStartUp) > 8;
    N94->SetVisible(scanner);
    OMR1->SetVisible(scanner);
    Objection_Viewer->SetVisible(scanner);
}

bool TMainForm::SchoolRecordPresent() {
    if (FileExists(Format(".\\%4ddata\\school.dbf", ProcessingYear))) return true;
    Application->MessageBox("먼저 학교 기본자료를 입력하세요!!", "사용자 확인", MB_OK);
    Halt(0);
    return false;
}

void TMainForm::ReadSchoolRecord(bool withReaderType) {
    Table1->Close();
    Table1->SetDatabaseName(DataFolder);
    Table1->SetTableName(school::kTableName);
    Table1->Open();
    struct TCloser {
        TTable* t;
        ~TCloser() {
            try {
                t->Close();
            } catch (...) {
            }
        }
    } closer{Table1};
    ClassCounts[1] = school::ReadCode(Table1, school::ONEEND);
    ClassCounts[2] = school::ReadCode(Table1, school::TWOEND);
    ClassCounts[3] = school::ReadCode(Table1, school::THREEEND);
    if (withReaderType) ReaderType = school::ReadCode(Table1, school::RTYPE);
    SchoolName = Trim(school::ReadText(Table1, school::SNAME));
}

void TMainForm::SetYearCaption() {
    SetCaption(Format("dovidazu-%s-%4d년도", SchoolName, ProcessingYear));
}

void TMainForm::FormShow(TObject*) { Timer2->SetEnabled(true); }

void TMainForm::FitStatusPanels() {
    TCanvas* meter = StatusBar->Canvas();
    meter->Font()->Assign(StatusBar->Font());
    // The last panel reaches the bar's right end, where the size grip takes its corner; its
    // text keeps the panel's margins.
    constexpr int Grip = 16, Margins = 12;
    const int user = std::max(50, meter->TextWidth(StatusBar->Panels()->Items(2)->Text()) + Margins + Grip);
    const int hint = std::clamp(StatusBar->ClientWidth() - StatusBar->Panels()->Items(0)->Width() - user, 0, 350);
    if (StatusBar->Panels()->Items(1)->Width() != hint) StatusBar->Panels()->Items(1)->SetWidth(hint);
}

void TMainForm::FormActivate(TObject*) {
    FitStatusPanels();
    if (!SchoolRecordPresent()) return;
    ReadSchoolRecord(false);
    SetYearCaption();
}

void TMainForm::UpdateMenuItems(TObject* Sender) {
    const bool noChild = MDIChildCount() == 0;
    for (TMenuItem* m : {MenuNeis, MenuInput, MenuProcess, MenuPrint, MenuEtc}) m->SetEnabled(noChild);
    // However the last form was closed (its close box too, not only its 닫기), the web panel
    // comes back once it has been shown at all.
    if (noChild && !Timer3->Enabled() && !Webpanel->Visible()) Webpanel->SetVisible(true);
    FormActivate(Sender);
}

void TMainForm::DisplayHint(TObject*) {
    StatusBar->Panels()->Items(1)->SetText(Application->Hint());
}

void TMainForm::Timer1Timer(TObject*) {
    const TDateTime now = Now();
    StatusBar->Panels()->Items(0)->SetText(FormatDateTime("dddddd", now) + " " +
                                          FormatDateTime("tt", now));
}

// ---- Closing ------------------------------------------------------------------------------
void TMainForm::FormCloseQuery(TObject*, bool& CanClose) {
    if (LauncherRestartPending) {
        ShowMessage("프로그램이 종료 후 자동 실행 됩니다.!");
        CanClose = true;
        return;
    }
    switch (Application->MessageBox("모든작업을 종료하시겠습니까?", "reveded", MB_YESNO | MB_ICONQUESTION)) {
    case IDYES:
        // The launcher's window, when it runs: another program's window of the display.
        if (HWND updateCheck = FindWindow(nullptr, UpdateCheckWindowTitle))
            PostMessage(updateCheck, WM_QUIT, 0, 0);
        CanClose = true;
        break;
    case IDNO:
        CanClose = false;
        break;
    default:
        throw Exception("에러발생");
    }
}

// ---- The launcher and the web panel ---------------------------------------------------------
void TMainForm::Timer2Timer(TObject*) {
    Timer2->SetEnabled(false);
    const AnsiString version = ReadFileVersion(ProgramFolder + LauncherFile, "FileVersion");
    if (version == LauncherExpectedVersion) return;
    if (!FileExists(ProgramFolder + LauncherNewFile) || !FileExists(ProgramFolder + LauncherFile)) return;
    // A swap that could not be made leaves the old launcher working: no restart then.
    if (!ReplaceLauncher(ProgramFolder, LauncherNewFile)) return;
    LauncherRestartPending = true;
    Close();
}

void TMainForm::Timer3Timer(TObject*) {
    Timer3->SetEnabled(false);
    webBrowser1->SetAlign(alClient);
    Webpanel->SetAlign(alClient);
    // A form opened before the page came keeps the window: the page waits behind it until the
    // last form closes.
    Webpanel->SetVisible(MDIChildCount() == 0);
    webBrowser1->SetVisible(true);
    const AnsiString address = InternetGetConnectedState()
                                   ? AnsiString(MakerSite) + OnlinePagePath
                                   : IniFolder + "index.htm";
    NavigateWithPost(webBrowser1, address, "");
}
