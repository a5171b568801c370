// The start-up's log-in: the year list, the password, the engine check and its registry
// settings, and what the dialog leaves behind.
#include "platform/classes/Registry.h"
#include "platform/rtl/DateTime.h"
#include "shared/SchoolRecord.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

using LogIn = FormsTest;

// Runs the log-in dialog through scripts and checks what it leaves in the settings file, the data
// folder, the registry and the main form. StartUp opens the dialog, hands it to the script and
// returns the main form once the log-in is over, so values seen inside the dialog are copied to
// locals and checked afterwards. Other tests construct the dialog directly and never show it,
// where only its construction or a single method matters. Boxes, process starts and halts are
// recorded by the fixture, which lets a test go on after them.
TEST_F(LogIn, WithoutAPasswordOkClosesAtOnceAndTheYearTakesEffect) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 7, 8, 9);
    // Starts with the value that fails the check, so a script that never ran cannot pass for a
    // hidden box.
    bool editShown = true;
    TMainForm* form = StartUp([&](Tdatabaseconectform& d) {
        editShown = d.Edit1->Visible();
        PickYearAndOk(2010)(d);
    });

    EXPECT_EQ(scriptRuns, 1);
    EXPECT_FALSE(editShown) << "no stored password: no password box";
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(ProcessingYear, 2010);
    EXPECT_EQ(DataFolder, dir.AnsiPath() + "2010data\\");
    EXPECT_EQ(ReadIni(VEDivIniFile, iniYearKind), "2010");
    EXPECT_TRUE(dir.Exists("2010data/school.dbf"));
    EXPECT_EQ(form->Caption(), "dovidazu-한빛중학교-2010년도");
    EXPECT_EQ(SchoolName, "한빛중학교");
    EXPECT_EQ(ClassCounts[1], 7);
    EXPECT_EQ(ClassCounts[2], 8);
    EXPECT_EQ(ClassCounts[3], 9);
    EXPECT_EQ(Application->Title(), "") << "the title is WinMain's when no password is set";
    EXPECT_TRUE(haltCodes.empty());
}

TEST_F(LogIn, AWrongPasswordIsRefusedAndTheRightOneTypedInCapitalsIsAccepted) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 5, 5, 5);
    WriteIni(VEDivIniFile, iniPassword, EncodePassword("abc"));
    WriteIni(VEDivIniFile, iniUserName, "홍길동");
    WriteIni(VEDivIniFile, iniUserExplain, "3학년부");
    WriteIni(VEDivIniFile, iniWinTitle, "성적처리");
    // Set by hand because WinMain, which normally sets the title, does not run here. The log-in
    // must then replace it with the window title, user and explanation from the settings.
    Application->SetTitle("zevuvirovuv");

    std::vector<AnsiString> afterWrong;
    bool timerAfterRight = false;
    TMainForm* form = StartUp([&](Tdatabaseconectform& d) {
        EXPECT_TRUE(d.Edit1->Visible());
        d.VekComboBox1->SetItemIndex(d.VekComboBox1->Items()->IndexOf("2011"));
        d.Edit1->SetText("abd");
        ClickControl(d.SpeedButton1);
        // The box is emptied after a refusal, so the next attempt starts from nothing.
        afterWrong.push_back(d.Edit1->Text());
        // A wrong password still leaves the chosen year behind.
        afterWrong.push_back(ReadIni(VEDivIniFile, iniYearKind));
        afterWrong.push_back(dir.IsDir("2011data") ? "folder" : "no folder");
        // The stored password was encoded from lower-case abc, so accepting ABC shows that case
        // does not count. It is confirmed with Enter, which must do the same as the button.
        d.Edit1->SetText("ABC");
        Word enter = VK_RETURN;
        d.Edit1KeyDown(d.Edit1, enter, {});
        timerAfterRight = d.Timer1->Enabled();
    });

    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "접근권한이 없습니다!");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자권한검사");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(afterWrong, (std::vector<AnsiString>{"", "2011", "folder"}));
    EXPECT_TRUE(timerAfterRight) << "with a password the dialog closes by its timer";
    EXPECT_EQ(Application->Title(), "성적처리 - [홍길동 / 3학년부]");
    EXPECT_EQ(form->StatusBar->Panels()->Items(2)->Text(), "현 사용자: 홍길동");
    EXPECT_EQ(form->Caption(), "dovidazu-한빛중학교-2011년도");
}

TEST_F(LogIn, TheYearListRunsFrom2008ToThisYearAndSelectsTheSettingsYear) {
    // The list holds each year from 2008 to the clock's year, so 2019 gives 2019 - 2008 + 1 = 12
    // items. A setting that is later than the list, absent or not a number selects the clock's
    // year. A clock before 2008 has no such range and gives the single item 2019.
    struct Case {
        int Today;
        const char* Setting;  // nullptr: no key
        int Items;
        const char* First;
        const char* Selected;
    } cases[] = {
        {2019, "2015", 12, "2008", "2015"},
        {2019, "2030", 12, "2008", "2019"},
        {2019, nullptr, 12, "2008", "2019"},
        {2019, "이천십", 12, "2008", "2019"},
        {2008, "2008", 1, "2008", "2008"},
        {2005, nullptr, 1, "2019", "2019"},
    };
    // The clock lambda captures nothing, so it can read the year only because this variable is
    // static.
    static int today = 0;
    SetClockForTesting([] { return TDateTime(double(EncodeDate(today, 3, 5)) + 0.5); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Today);
        today = c.Today;
        // Without this, the setting written by the previous case would still be there for the
        // cases that want no key.
        std::remove(dir.File("ini/VEDiv.ini").c_str());
        if (c.Setting) WriteIni(VEDivIniFile, iniYearKind, c.Setting);
        auto* d = new Tdatabaseconectform(Application);
        d->AfterConstruction();
        TStrings* items = d->VekComboBox1->Items();
        EXPECT_EQ(items->Count(), c.Items);
        EXPECT_EQ(items->Strings(0), c.First);
        EXPECT_EQ(d->VekComboBox1->Text(), c.Selected);
        // The year is stored as a number in the item's object slot, not as a pointer to anything,
        // so it must not be dereferenced or freed.
        EXPECT_EQ(reinterpret_cast<std::intptr_t>(items->Objects(0)), StrToInt(c.First))
            << "each item carries its year";
        EXPECT_FALSE(d->Timer1->Enabled());
        delete d;
    }
}

TEST_F(LogIn, AMissingEngineOffersItsInstallerOnceThenLetsTheLogInGoOn) {
    std::remove(dir.File("ini/school.dbf").c_str());  // the engine cannot open the template
    dir.Write("BDE/BDE.exe", "installer");
    int presses = 0;
    StartUp([&](Tdatabaseconectform& d) {
        ClickControl(d.SpeedButton1);  // stays open: the installer was started
        // Counts the clicks that returned, which shows that the dialog survived the first one and
        // could be pressed again.
        ++presses;
        ClickControl(d.SpeedButton1);  // the check is not repeated in this run
        ++presses;
    });

    EXPECT_EQ(presses, 2);
    // A lower bound, since the second press goes on without the template and may bring further
    // boxes. Only the first box is examined.
    ASSERT_GE(dialogs->Calls.size(), 1u);
    const AnsiString& text = dialogs->Calls[0].Text;
    // Finding the text at position 0 makes this a prefix check; the engine's own error wording
    // after it is left open.
    EXPECT_EQ(text.rfind("zevuvirovuv 실행 필수 엔진(BDE)이 설치 되지 않아 자동 설치를 진행 합니다.\n오류내용:", 0), 0u)
        << text;
    EXPECT_GT(text.size(), std::string("zevuvirovuv 실행 필수 엔진(BDE)이 설치 되지 않아 자동 설치를 진행 합니다.\n오류내용:").size())
        << "the engine's error follows";
    ASSERT_EQ(processes->ShellExecuteCalls.size(), 1u);
    EXPECT_EQ(processes->ShellExecuteCalls[0].Verb, "runas");
    EXPECT_EQ(processes->ShellExecuteCalls[0].File, dir.AnsiPath() + "BDE\\BDE.exe");
    // The second press went on: the year was written.
    EXPECT_EQ(ReadIni(VEDivIniFile, iniYearKind), IntToStr(ProcessingYear));
}

TEST_F(LogIn, AnInstallerThatCannotStartIsReported) {
    std::remove(dir.File("ini/school.dbf").c_str());
    dir.Write("BDE/BDE.exe", "installer");
    // ShellExecute reports failure by a value of 32 or less, so 2 stands for an installer that did
    // not start.
    processes->ShellExecuteResult = 2;
    StartUp([&](Tdatabaseconectform& d) {
        ClickControl(d.SpeedButton1);
        // The engine check is not repeated in the same run, so this press gets past it and lets
        // the log-in finish.
        ClickControl(d.SpeedButton1);
    });
    const auto texts = MessageTexts();
    ASSERT_GE(texts.size(), 2u);
    // The first box announces the installation; the failure is reported in a second one after it.
    EXPECT_EQ(texts[1], "설정실패");
}

TEST_F(LogIn, TheEngineSharedMemoryValuesAreSetTo4096) {
    const AnsiString key = "SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT";
    {
        TRegistry reg;
        reg.RootKey = HKEY_CURRENT_USER;
        ASSERT_TRUE(reg.OpenKey(key, true));
        // Only the size is there beforehand. The location has to be added by the call, and the
        // size has to end up at the same 4096.
        reg.WriteString("SHAREDMEMSIZE", "4096");
    }
    auto* d = new Tdatabaseconectform(Application);
    d->AfterConstruction();
    d->FixEngineSharedMemory();
    delete d;

    TRegistry reg;
    reg.RootKey = HKEY_CURRENT_USER;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.ReadString("SHAREDMEMLOCATION"), "4096");
    EXPECT_EQ(reg.ReadString("SHAREDMEMSIZE"), "4096");
    reg.CloseKey();
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // The machine-wide key was never created, so its absence afterwards shows that the call opens
    // existing keys and does not create them.
    EXPECT_FALSE(reg.KeyExists(key)) << "only the key that opened is written";
}

TEST_F(LogIn, WithoutTheEngineKeysNothingIsWritten) {
    auto* d = new Tdatabaseconectform(Application);
    d->AfterConstruction();
    d->FixEngineSharedMemory();
    delete d;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        TRegistry reg;
        reg.RootKey = root;
        // Checks the parent keys rather than the full path, so that even a partly created path
        // would be noticed.
        EXPECT_FALSE(reg.KeyExists("SOFTWARE\\Borland"));
        EXPECT_FALSE(reg.KeyExists("SOFTWARE\\Wow6432Node"));
    }
}

TEST_F(LogIn, QuittingAskedNoStaysAndYesEndsTheApplication) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    // Answers are used in the order they were queued: the first click gets No and the second Yes.
    dialogs->QueueAnswer(IDNO);
    dialogs->QueueAnswer(IDYES);
    bool terminatedAfterNo = true;
    StartUp([&](Tdatabaseconectform& d) {
        ClickControl(d.SpeedButton2);
        // Read between the two clicks, because after the second one the flag is set either way.
        terminatedAfterNo = Application->Terminated();
        ClickControl(d.SpeedButton2);
    });
    EXPECT_FALSE(terminatedAfterNo);
    EXPECT_TRUE(Application->Terminated());
    ASSERT_GE(dialogs->Calls.size(), 2u);
    EXPECT_EQ(dialogs->Calls[0].Text, "종료하시겠습니까?");
    EXPECT_EQ(dialogs->Calls[0].Caption, "사용자권한검사");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(LogIn, AltF4InThePasswordBoxEndsTheProcess) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    std::vector<int> haltsInScript;
    StartUp([&](Tdatabaseconectform& d) {
        Word f4 = VK_F4;
        d.Edit1KeyDown(d.Edit1, f4, {ssAlt});
        // The halt is only recorded, so the script continues. Copying the list here ties the code
        // 0 to the key press and not to anything later in the start-up.
        haltsInScript = haltCodes;
        // With the process still running, the dialog needs a normal log-in to close; otherwise
        // StartUp would not return.
        PickYearAndOk(2012)(d);
    });
    EXPECT_EQ(haltsInScript, std::vector<int>{0});
}

// What the window system can do to the dialog (its close request, the system menu's close
// command) does not end it: it stays until the password matches, and only then does the
// start-up go on.
TEST_F(LogIn, CloseRequestsLeaveTheDialogUntilThePasswordMatches) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    WriteIni(VEDivIniFile, iniPassword, EncodePassword("abc"));
    WriteIni(VEDivIniFile, iniUserName, "홍길동");
    bool stayed = false;
    TMainForm* form = StartUp([&](Tdatabaseconectform& d) {
        // Posted messages wait in the queue until the dialog's own message loop runs, which is
        // after this script has returned. Checking right here would prove nothing.
        PostMessage(d.Handle(), WM_CLOSE, 0, 0);
        PostMessage(d.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        // Later, once those were handled: the dialog is still there for the password.
        auto* later = new TTimer(&d);
        // The dialog owns the timer and frees it along with itself.
        later->SetInterval(200);
        // The timer fires after the script has returned, so the local pointer is captured by
        // value. The dialog and the flag outlive the tick and can be held by reference.
        later->SetOnTimer([&d, &stayed, later](TObject*) {
            // Stops the timer first, so the password is entered once and not at every interval.
            later->SetEnabled(false);
            // A dialog that had been hidden or had left its modal state by then would fail this.
            stayed = d.Visible() && d.Modal();
            d.Edit1->SetText("abc");
            ClickControl(d.SpeedButton1);
        });
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(form->StatusBar->Panels()->Items(2)->Text(), "현 사용자: 홍길동");
    EXPECT_TRUE(haltCodes.empty());
}

TEST_F(LogIn, TheSupportButtonsOpenTheDownloads) {
    auto* d = new Tdatabaseconectform(Application);
    d->AfterConstruction();
    // The order of the clicks fixes the order of the recorded calls: index 0 is the remote support
    // download, index 1 the messenger one.
    ClickControl(d->SeSkinButton3);
    ClickControl(d->SeSkinButton4);
    delete d;
    ASSERT_EQ(processes->ShellExecuteCalls.size(), 2u);
    EXPECT_EQ(processes->ShellExecuteCalls[0].Verb, "open");
    EXPECT_EQ(processes->ShellExecuteCalls[0].File, RemoteSupportDownload);
    EXPECT_EQ(processes->ShellExecuteCalls[0].Show, SW_SHOW);
    EXPECT_EQ(processes->ShellExecuteCalls[1].File, MessengerSupportDownload);
}

}  // namespace
}  // namespace formstest
