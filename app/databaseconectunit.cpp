/*
 * Shows the log-in dialog, which picks the processing year and compares the typed password with
 * the one in the ini file. FormCreate fills the controls from that file, and OK then runs the
 * engine check, the registry adjustment, the year setup and the password comparison in that order.
 * A match sets accepted_, which FormCloseQuery needs before it lets the dialog close; otherwise
 * only a terminating application gets it closed. A script set through SetLogInScript before the
 * dialog shows can drive the same form from inside its message loop.
 */
#include "app/databaseconectunit.h"

#include <memory>

#include "app/Main.h"
#include "app/YearFolder.h"
#include "platform/classes/Registry.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/DBTables.h"
#include "platform/rtl/DateTime.h"
#include "platform/system/Windows.h"
#include "shared/FormSupport.h"
#include "shared/ZvCommon.h"

const char* const MakerSite = "http://zevuvirovuv.example";
const char* const RemoteSupportDownload = "http://zevuvirovuv.example/08quarnel/popup/QuarnelRemote.exe";
const char* const MessengerSupportDownload =
    "http://zevuvirovuv.example/08quarnel/popup/QuarnelMessenger.exe";

namespace {

// Set when the engine check first reports a missing engine; later log-ins go on.
bool g_engineInstallerOffered = false;

// The function-local static is built on the first call, so a script can be set at any point of
// program start. The reference lets SetLogInScript assign to the same object that FormShow and
// Dispatch read.
std::function<void(Tdatabaseconectform&)>& LogInScript() {
    static std::function<void(Tdatabaseconectform&)> script;
    return script;
}

// Posted to the dialog when it shows, to run the log-in script inside the modal loop.
constexpr UINT WM_RUNLOGINSCRIPT = WM_USER + 0x101;

// The second path is where 64-bit Windows keeps the settings of 32-bit programs.
// FixEngineSharedMemory tries the paths in this order and stops at the first that opens.
const char* const EngineKeys[] = {
    "SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT",
    "SOFTWARE\\Wow6432Node\\Borland\\Database Engine\\Settings\\System\\INIT",
};
constexpr const char* SharedMemLocation = "SHAREDMEMLOCATION";
constexpr const char* SharedMemSize = "SHAREDMEMSIZE";
constexpr const char* SharedMemValue = "4096";

}  // namespace

void ResetDatabaseEngineCheck() { g_engineInstallerOffered = false; }

// An empty function switches the script off, since FormShow posts its message only when one is
// set.
void SetLogInScript(std::function<void(Tdatabaseconectform&)> script) {
    LogInScript() = std::move(script);
}

// ---- The form -------------------------------------------------------------------------------
Tdatabaseconectform::Tdatabaseconectform(TComponent* AOwner) : TForm(AOwner) { BuildForm(); }

Tdatabaseconectform::~Tdatabaseconectform() = default;

void Tdatabaseconectform::BuildForm() {
    SetUniqueName(this, "databaseconectform");
    SetCaption("reveded - [사용자 권한 검사]");
    SetBorderStyle(bsDialog);
    // Without border icons there is no close box, so leaving goes through the buttons or the keys
    // handled in Edit1KeyDown.
    SetBorderIcons({});
    SetPosition(poScreenCenter);
    SetClientSize(400, 290);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetBounds(0, 0, 400, 90);
    Image1->SetStretch(true);
    LoadPicture(Image1->Picture(), "login.jpg");

    Label1 = MakeLabel(this, this, "처리년도:", 30, 108);
    VekComboBox1 = new TVekComboBox(this);
    VekComboBox1->SetName("VekComboBox1");
    VekComboBox1->SetParent(this);
    VekComboBox1->SetStyle(csDropDownList);
    VekComboBox1->SetBounds(120, 104, 120, 21);
    VekComboBox1->SetButtonWidth(18);

    Label2 = MakeLabel(this, this, "사용자암호:", 30, 140);
    Edit1 = new TEdit(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(this);
    Edit1->SetBounds(120, 136, 120, 21);
    // Typed letters turn to lower case before they are compared with the stored password.
    Edit1->SetCharCase(ecLowerCase);
    Edit1->SetMaxLength(11);
    Edit1->SetPasswordChar('*');
    Edit1->SetText("");
    Edit1->OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { Edit1KeyDown(s, k, sh); };

    Label3 = MakeLabel(this, this, "초기 암호는 존재 하지 않습니다.", 30, 172);
    Label4 = MakeLabel(this, this, "암호를 설정하시려면 기타->암호설정하기 에서", 30, 190);
    Label5 = MakeLabel(this, this, "암호를 지정하시기 바랍니다.", 30, 208);

    SpeedButton1 = MakeSkinButton(this, "SpeedButton1", u"확인", 260, 102, 110, 25);
    SpeedButton2 = MakeSkinButton(this, "SpeedButton2", u"종료", 260, 134, 110, 25);
    SeSkinButton3 = MakeSkinButton(this, "SeSkinButton3", u"원격 A/S 신청", 30, 246, 165, 25);
    SeSkinButton4 = MakeSkinButton(this, "SeSkinButton4", u"메신저 A/S 신청", 205, 246, 165, 25);
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SeSkinButton3->OnClick = [this](TObject* s) { SeSkinButton3Click(s); };
    SeSkinButton4->OnClick = [this](TObject* s) { SeSkinButton4Click(s); };

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(1000);
    // Stays off until a password is accepted; SpeedButton1Click then starts it for the delayed
    // close.
    Timer1->SetEnabled(false);
    Timer1->SetOnTimer([this](TObject* s) { Timer1Timer(s); });

    SetActiveControl(Edit1);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
}

// An exception from the creation handlers is reported through the application and the form stays
// constructed. Without an Application object there is nobody to report it, so it goes on to the
// caller.
void Tdatabaseconectform::DoCreate() {
    try {
        TForm::DoCreate();
    } catch (const std::exception&) {
        if (!Application) throw;
        Application->HandleException(this);
    }
}

void Tdatabaseconectform::FormCreate(TObject*) {
    // The short date format gives the year first.
    const AnsiString today = Copy(DateTimeToStr(Now()), 1, 4);
    // A date text that doesn't start with four digits can give 0; the loop below then adds no year
    // and the fallback entry is used.
    const int currentYear = StrToIntDef(today, 0);
    const AnsiString stored = ReadIni(VEDivIniFile, iniPassword);
    const AnsiString yearKind = ReadIni(VEDivIniFile, TIniText{iniYearKind.Section, iniYearKind.Ident, today.c_str()});

    Edit1->SetVisible(!stored.empty());

    TStrings* items = VekComboBox1->Items();
    items->Clear();
    // Each entry carries its year as a number cast to a pointer, not a real object, so it must
    // never be dereferenced or freed.
    for (int year = 2008; year <= currentYear; ++year)
        items->AddObject(IntToStr(year), reinterpret_cast<TObject*>(std::intptr_t(year)));
    if (items->Count() == 0) items->AddObject("2019", reinterpret_cast<TObject*>(std::intptr_t(2019)));
    const int match = items->IndexOf(yearKind);
    // A year outside the list selects the newest entry: with 2008 to 2010 listed, a stored 2005
    // gives match -1 and index 2.
    VekComboBox1->SetItemIndex(match >= 0 ? match : items->Count() - 1);

    Timer1->SetEnabled(false);

    if (FileExists(LauncherTmpFile)) ReplaceLauncher("", LauncherTmpFile);
}

void Tdatabaseconectform::FormShow(TObject*) {
    // Posting instead of calling lets the show event finish first; the handle test is needed
    // because the message goes to the window.
    if (LogInScript() && HandleAllocated()) PostMessage(Handle(), WM_RUNLOGINSCRIPT, 0, 0);
}

void Tdatabaseconectform::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_RUNLOGINSCRIPT) {
        // The script runs from a local copy, so it may itself call SetLogInScript without
        // destroying the function being executed.
        if (auto script = LogInScript()) script(*this);
        return;
    }
    TForm::Dispatch(Message);
}

// ---- OK -------------------------------------------------------------------------------------
void Tdatabaseconectform::SpeedButton1Click(TObject*) {
    // False means the engine installer was just tried, so the log-in stops before any setting is
    // touched and the user has to press OK again.
    if (!CheckDatabaseEngine()) return;
    FixEngineSharedMemory();

    // The year must be set before the next two calls, which save it and seed its folder. This
    // happens ahead of the password comparison, so a refused password leaves the chosen year in
    // force.
    SetProcessingYear(StrToInt(VekComboBox1->Text()));
    WriteProcessingYearSetting(VEDivIniFile);
    SeedYearFolder(ProcessingYear, TSeedPath::LogIn);

    const AnsiString password = DecodePassword(ReadIni(VEDivIniFile, iniPassword));
    const AnsiString userName = ReadIni(VEDivIniFile, iniUserName);
    const AnsiString userExplain = ReadIni(VEDivIniFile, iniUserExplain);
    const AnsiString winTitle = ReadIni(VEDivIniFile, iniWinTitle);

    if (Edit1->Text() == password) {
        accepted_ = true;
        // With no password there is no user to announce, so the dialog closes at once, leaving
        // title and status bar alone.
        if (password.empty()) {
            Close();
            return;
        }
        Application->SetTitle(winTitle + " - [" + userName + " / " + userExplain + "]");
        // Panel index 2 is the third panel, hence the count must exceed 2; the main form may also
        // not exist yet.
        if (MainForm && MainForm->StatusBar->Panels()->Count() > 2)
            MainForm->StatusBar->Panels()->Items(2)->SetText("현 사용자: " + userName);
        Timer1->SetEnabled(true);
        return;
    }
    Application->MessageBox("접근권한이 없습니다!", "사용자권한검사", MB_OK | MB_ICONSTOP);
    Edit1->SetText("");
    if (Edit1->CanFocus()) Edit1->SetFocus();
}

// Tests the engine by opening school.dbf and returns false only after trying to start the
// installer. A failure still counts as passed when the message names "table/index", the installer
// was already offered, or its file is absent.
bool Tdatabaseconectform::CheckDatabaseEngine() {
    AnsiString error;
    bool failed = false;
    {
        // The inner block destroys the probe table before any installer starts; only the error
        // text outlives it.
        auto table = std::make_unique<TTable>(nullptr);
        try {
            table->SetDatabaseName(IniFolder);
            table->SetTableName("school.dbf");
            table->Open();
        } catch (const std::exception& e) {
            failed = true;
            error = e.what();
        }
        try {
            table->Close();
        } catch (const std::exception&) {
        }
    }
    if (!failed) return true;
    if (error.find("table/index") != AnsiString::npos || g_engineInstallerOffered) return true;
    g_engineInstallerOffered = true;
    const AnsiString installer = ProgramFolder + "BDE\\BDE.exe";
    if (!FileExists(installer)) return true;
    ShowMessage("zevuvirovuv 실행 필수 엔진(BDE)이 설치 되지 않아 자동 설치를 진행 합니다.\n오류내용:" + error);
    Application->ProcessMessages();
    // ShellExecute reports success with a value above 32. Even on failure the method returns
    // false, but the flag set above lets the next OK go on.
    if (ShellExecute(nullptr, "runas", installer, "", "", SW_SHOWNORMAL) <= 32) ShowMessage("설정실패");
    return false;
}

void Tdatabaseconectform::FixEngineSharedMemory() {
    TRegistry reg;
    bool opened = false;
    for (const char* key : EngineKeys) {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            reg.RootKey = root;
            // False as second argument opens existing keys only, so a machine without the engine
            // gets no new key.
            if (reg.OpenKey(key, false)) {
                opened = true;
                break;
            }
        }
        // The break above leaves only the loop over the roots; this one ends the search over the
        // paths, keeping the opened key current.
        if (opened) break;
    }
    if (!opened) return;
    try {
        if (reg.ReadString(SharedMemLocation) != SharedMemValue ||
            reg.ReadString(SharedMemSize) != SharedMemValue) {
            reg.WriteString(SharedMemLocation, SharedMemValue);
            reg.WriteString(SharedMemSize, SharedMemValue);
        }
    } catch (const std::exception&) {
        // A key that cannot be written is the engine's business, not the log-in's.
    }
    reg.CloseKey();
}

// ---- The other handlers -------------------------------------------------------------------
void Tdatabaseconectform::Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_F4 && Shift.Contains(ssAlt)) {
        // Ends the process directly, because an ordinary close would be refused by FormCloseQuery
        // before a log-in.
        Halt(0);
        return;
    }
    if (Key == VK_RETURN) SpeedButton1Click(Sender);
}

void Tdatabaseconectform::SpeedButton2Click(TObject*) {
    switch (Application->MessageBox("종료하시겠습니까?", "사용자권한검사", MB_YESNO | MB_ICONQUESTION)) {
    case IDYES:
        // Terminate makes Application->Terminated() true, which lets FormCloseQuery agree without
        // an accepted password.
        Application->Terminate();
        break;
    case IDNO:
        break;
    default:
        // Reached when the message box returns neither answer, such as 0 when it could not be
        // shown.
        throw Exception("에러발생");
    }
}

void Tdatabaseconectform::SeSkinButton3Click(TObject*) {
    ShellExecute(HandleAllocated() ? Handle() : nullptr, "open", RemoteSupportDownload, "", "", SW_SHOW);
}

void Tdatabaseconectform::SeSkinButton4Click(TObject*) {
    ShellExecute(HandleAllocated() ? Handle() : nullptr, "open", MessengerSupportDownload, "", "", SW_SHOW);
}

void Tdatabaseconectform::Timer1Timer(TObject*) {
    // Switched off first so that the timer fires once and Close is not called again a second
    // later.
    Timer1->SetEnabled(false);
    Close();
}

// The form frees itself after closing, so a caller must not delete it or use its pointer
// afterwards.
void Tdatabaseconectform::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void Tdatabaseconectform::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = accepted_ || (Application && Application->Terminated());
}
