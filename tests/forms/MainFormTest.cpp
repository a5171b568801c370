// The main window's start-up, activation, menus, clock, closing and web panel.
#include "platform/controls/Menus.h"
#include "platform/rtl/DateTime.h"
#include "shared/TableTemplates.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

using MainWindow = FormsTest;

// Halting is recorded in haltCodes instead of ending the test process, so the start-up has to
// return by itself after the check. The untouched caption and the empty SchoolName show that it
// went no further.
TEST_F(MainWindow, AMissingSchoolRecordEndsTheProgramAfterTheLogIn) {
    std::remove(dir.File("ini/school.dbf").c_str());
    TMainForm* form = StartUp(PickYearAndOk(2013));

    // Asserted, not expected: back() on an empty list would be undefined behaviour.
    ASSERT_FALSE(dialogs->Calls.empty());
    EXPECT_EQ(dialogs->Calls.back().Text, "먼저 학교 기본자료를 입력하세요!!");
    EXPECT_EQ(dialogs->Calls.back().Caption, "사용자 확인");
    EXPECT_EQ(dialogs->Calls.back().Flags, unsigned(MB_OK));
    EXPECT_EQ(haltCodes, std::vector<int>{0});
    EXPECT_EQ(form->Caption(), "zevuvirovuv") << "nothing after the check ran";
    EXPECT_TRUE(SchoolName.empty());
}

TEST_F(MainWindow, AYearSettingThatIsNoNumberFallsBackAndReachesTheLogIn) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 3, 3, 3);
    // The third character is the letter l, not the digit 1, so the text does not convert to a
    // number.
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=20l0\r\n");
    int yearAtLogIn = 0;
    AnsiString selected;
    // The script runs while the log-in is open. It copies the year and the selected item before
    // PickYearAndOk changes them, so 2009 is seen here although the caption ends with 2014.
    TMainForm* form = StartUp([&](Tdatabaseconectform& d) {
        yearAtLogIn = ProcessingYear;
        selected = d.VekComboBox1->Text();
        PickYearAndOk(2014)(d);
    });

    EXPECT_EQ(scriptRuns, 1) << "the log-in was shown";
    EXPECT_EQ(yearAtLogIn, 2009);
    // The folder belongs to the fallback year, not to the 2014 picked later: it is made before the
    // log-in's choice counts.
    EXPECT_TRUE(dir.IsDir("2009data")) << "the start-up seeded the default year";
    EXPECT_EQ(selected, FormatDateTime("yyyy", Now())) << "no item matches: the last one";
    EXPECT_TRUE(MessageTexts().empty()) << "no conversion error was shown";
    EXPECT_EQ(form->Caption(), "dovidazu-한빛중학교-2014년도");
}

TEST_F(MainWindow, TheStartUpCarriesTheSchoolRecordOfThePreviousYearIntoANewOne) {
    // The settings name 2016, whose folder is new; 2015's school record is carried over.
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "템플릿", 0, 0, 0);
    // Only 2015data is made, so the start-up finds no folder for 2016 and has to look to the year
    // before.
    dir.MakeDir("2015data");
    templates::WriteAll(dir.AnsiPath() + "2015data\\");
    // Name and counts differ from the record in ini (템플릿, 0, 0, 0), so the caption and
    // ClassCounts[3] == 6 show which of the two was carried over. The three numbers after the name
    // are the class counts of grades 1 to 3.
    WriteSchoolRecord(dir.AnsiPath() + "2015data\\", "새봄중학교", 4, 5, 6, 9);
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=2016\r\n");
    dir.Write("ini/ReaderSet.ini", "[Set]\r\nReader=9\r\n");
    TMainForm* form = StartUp(PickYearAndOk(2016));

    EXPECT_EQ(form->Caption(), "dovidazu-새봄중학교-2016년도");
    EXPECT_EQ(ReaderType, 9);
    EXPECT_EQ(ClassCounts[3], 6);
    // The test wrote only ReaderSet.ini; the file with 2015 in its name comes from the change of
    // year during the start-up.
    EXPECT_TRUE(dir.Exists("ini/ReaderSet2015.ini"));
    // [Set] Reader above 8: the scan items show.
    EXPECT_TRUE(form->N94->Visible());
    EXPECT_TRUE(form->OMR1->Visible());
    EXPECT_TRUE(form->Objection_Viewer->Visible());
}

TEST_F(MainWindow, TheScanItemsShowOnlyForImageScanners) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    // 8 is the last value that keeps the items hidden, the empty string stands for no settings
    // file, and 11 lies above the limit.
    for (const char* reader : {"8", "", "11"}) {
        SCOPED_TRACE(reader);
        // The passes share one folder, so the file with 8 from the first pass must be removed or
        // the second would read it again.
        if (*reader) dir.Write("ini/ReaderSet.ini", std::string("[Set]\r\nReader=") + reader + "\r\n");
        else std::remove(dir.File("ini/ReaderSet.ini").c_str());
        TMainForm* form = StartUp(PickYearAndOk(2012));
        const bool expected = std::string(reader) == "11";
        EXPECT_EQ(form->N94->Visible(), expected);
        EXPECT_EQ(form->OMR1->Visible(), expected);
        EXPECT_EQ(form->Objection_Viewer->Visible(), expected);
        EXPECT_EQ(form->OMR1->Caption(), "OMR,스캔용지 스캔/전송");
        // Every pass starts the program anew, so the form of this pass goes before the next
        // StartUp.
        delete form;
    }
}

TEST_F(MainWindow, TheMenuBarCarriesEveryMenuInOrder) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    TMenuItem* root = form->MainMenu1->Items();
    const std::vector<AnsiString> tops = {"기초작업", "나이스 호환작업", "입력하기", "처리하기", "인쇄하기", "기타"};
    // The loop below indexes tops and counts by the menu's own count; a seventh menu would read
    // past their ends, so a mismatch stops the test here.
    ASSERT_EQ(root->Count(), int(tops.size()));
    // Direct children only, with separators and hidden items counted: the first menu's 16 include
    // the invisible item 0 and the line at 14, which puts 끝내기 at 15.
    const int counts[] = {16, 17, 14, 34, 33, 26};
    for (int i = 0; i < root->Count(); ++i) {
        EXPECT_EQ(root->Items(i)->Caption(), tops[std::size_t(i)]);
        EXPECT_EQ(root->Items(i)->Count(), counts[i]) << tops[std::size_t(i)];
    }
    // A few items where the order and the flags are easy to get wrong.
    TMenuItem* basic = root->Items(0);
    EXPECT_EQ(basic->Items(0)->Caption(), "처리년도입력");
    EXPECT_FALSE(basic->Items(0)->Visible());
    EXPECT_EQ(basic->Items(5)->Count(), 2);
    EXPECT_FALSE(basic->Items(5)->Enabled());
    EXPECT_TRUE(basic->Items(14)->IsLine());
    EXPECT_FALSE(basic->Items(14)->Enabled());
    EXPECT_EQ(basic->Items(15)->Caption(), "끝내기");
    // The space at the end belongs to the caption.
    EXPECT_EQ(root->Items(1)->Items(0)->Caption(), "교과목정보 가져오기 ");
    EXPECT_EQ(root->Items(2)->Items(7)->Items(2)->Caption(), "손상파일복구");
    EXPECT_FALSE(root->Items(2)->Items(7)->Items(2)->Enabled());
    EXPECT_EQ(root->Items(4)->Items(26)->Items(1)->Caption(), "학년별명렬표인쇄");
    EXPECT_EQ(root->Items(5)->Items(9)->Caption(), "업데이트다시하기");
    // Compares pointers: the form's fields, which the scan item tests read, must be the very items
    // that hang in this menu.
    EXPECT_EQ(root->Items(5)->Items(23), form->N94);
    EXPECT_EQ(root->Items(5)->Items(25), form->Objection_Viewer);
    EXPECT_EQ(basic->Items(2)->Hint(), "학교기본자료");
}

// A child of the main window, as the menu commands open them: it frees itself on close.
class TChildForm : public TForm {
public:
    explicit TChildForm(TComponent* owner) : TForm(owner) {
        SetFormStyle(fsMDIChild);
        // An MDI child of the VCL is by default only minimised when closed; without caFree the
        // child count would not fall back to 0.
        OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    }
};

TEST_F(MainWindow, MenusOtherThanTheFirstAreLockedWhileAChildIsOpen) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    form->Show();
    Application->ProcessMessages();
    // Read in the order of the menu bar, so the first element is MenuBasic, the one that stays
    // enabled.
    auto enabled = [form] {
        std::vector<bool> v;
        for (TMenuItem* m : {form->MenuBasic, form->MenuNeis, form->MenuInput, form->MenuProcess,
                             form->MenuPrint, form->MenuEtc})
            v.push_back(m->Enabled());
        return v;
    };
    EXPECT_EQ(enabled(), std::vector<bool>(6, true));

    auto* child = new TChildForm(Application);
    child->AfterConstruction();
    child->Show();
    // The lock is waited for, since it need not be in place when Show returns.
    EXPECT_TRUE(RunUntil([&] { return !form->MenuInput->Enabled(); }));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false, false, false}));

    child->Close();
    // The closed child frees itself, so its pointer must not be used from here on. The wait ends
    // when the child is gone and the menus are open again.
    EXPECT_TRUE(RunUntil([&] { return form->MDIChildCount() == 0 && form->MenuInput->Enabled(); }));
    EXPECT_EQ(enabled(), std::vector<bool>(6, true));
}

TEST_F(MainWindow, ActivationRereadsTheSchoolRecordAndNoticesItGone) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    // Written to the folder of the picked year, not to ini: that is the record the activation
    // reads once the log-in is done.
    WriteSchoolRecord(dir.AnsiPath() + "2012data\\", "한빛중학교 분교", 2, 3, 4, 8);
    form->FormActivate(form);
    EXPECT_EQ(form->Caption(), "dovidazu-한빛중학교 분교-2012년도");
    EXPECT_EQ(ClassCounts[1], 2);
    EXPECT_EQ(ReaderType, 1) << "the reader type is read at start-up only";
    EXPECT_TRUE(haltCodes.empty());

    std::remove(dir.File("2012data/school.dbf").c_str());
    // The handler is called directly, and a missing record leads to the same message and halt code
    // as at the start-up.
    form->FormActivate(form);
    EXPECT_EQ(dialogs->Calls.back().Text, "먼저 학교 기본자료를 입력하세요!!");
    EXPECT_EQ(haltCodes, std::vector<int>{0});
}

// The display with the launcher's window "업데이트체크" open: records the close requests.
class TLauncherDisplay : public IDisplayWindows {
public:
    // Installs itself for as long as it lives and puts the previous service back at its end, so it
    // has to be a local that ends before the fixture is torn down.
    TLauncherDisplay() : previous_(SetDisplayWindows(this)) {}
    ~TLauncherDisplay() override { SetDisplayWindows(previous_); }
    // The handle is an arbitrary nonzero value that the test finds again in closed; 0 means no
    // such window.
    DWORD Find(const AnsiString& title) override { return title == "업데이트체크" ? 0x2a00007 : 0; }
    bool RequestClose(DWORD window) override {
        // Only notes the handle and reports success; no window is really closed.
        closed.push_back(window);
        return true;
    }
    std::vector<DWORD> closed;

private:
    IDisplayWindows* previous_;
};

TEST_F(MainWindow, ClosingAsksAndNoKeepsTheProgramRunning) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    TLauncherDisplay display;
    // Drops whatever the start-up showed, so that the two calls counted at the end are the two
    // closing questions.
    dialogs->Calls.clear();

    // The answer is queued first because the question is asked and answered inside Close.
    dialogs->QueueAnswer(IDNO);
    form->Close();
    // Lets anything posted by Close run, so that a late termination would be noticed too.
    Application->ProcessMessages();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(display.closed.empty());

    dialogs->QueueAnswer(IDYES);
    form->Close();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(display.closed, std::vector<DWORD>{0x2a00007}) << "the launcher's window is asked to close";

    ASSERT_EQ(dialogs->Calls.size(), 2u);
    for (const auto& call : dialogs->Calls) {
        EXPECT_EQ(call.Text, "모든작업을 종료하시겠습니까?");
        EXPECT_EQ(call.Caption, "reveded");
        EXPECT_EQ(call.Flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    }
}

TEST_F(MainWindow, WithoutTheLaunchersWindowClosingAsksNothingElse) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    // A form of this program with the same title is no launcher: offscreen, the display
    // lists no windows at all.
    auto* own = new TForm(Application);
    own->SetCaption("업데이트체크");
    own->Show();
    dialogs->Calls.clear();
    dialogs->QueueAnswer(IDYES);
    form->Close();
    EXPECT_TRUE(Application->Terminated());
    // The program's own form is open under this title, yet the search finds nothing, so the
    // question stays the only dialog.
    EXPECT_EQ(FindWindow(nullptr, "업데이트체크"), nullptr);
    EXPECT_EQ(dialogs->Calls.size(), 1u);
}

TEST_F(MainWindow, TheClockShowsTheLongDateAndTime) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    // A TDateTime counts days, with the time as a fraction: 15:07:09 is 54429 of 86400 seconds,
    // about 0.63. The text shows it as afternoon 3:07:09, the hour without a leading zero, minutes
    // and seconds with two digits.
    SetClockForTesting([] { return TDateTime(double(EncodeDate(2024, 3, 5)) + double(EncodeTime(15, 7, 9, 0))); });
    form->Timer1Timer(form->Timer1);
    EXPECT_EQ(form->StatusBar->Panels()->Items(0)->Text(), "2024년 3월 5일 화요일 오후 3:07:09");
    EXPECT_EQ(form->Timer1->Interval(), 100u);
    EXPECT_TRUE(form->Timer1->Enabled());
}

TEST_F(MainWindow, TheWebPanelShowsTheLocalPageOffline) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    dir.Write("ini/index.htm", "<html><body><p>local page 7731</p></body></html>");
    TMainForm* form = StartUp(PickYearAndOk(2012));
    // The page comes with the timer's tick a second after the start-up; on a loaded machine
    // that second may pass while the start-up still runs, and the tick has come already.
    EXPECT_EQ(form->Timer3->Interval(), 1000u);
    if (form->Timer3->Enabled()) form->Timer3Timer(form->Timer3);
    // The timer is one-shot: its own handler switches it off.
    EXPECT_FALSE(form->Timer3->Enabled());
    EXPECT_TRUE(form->Webpanel->Visible());
    EXPECT_NE(form->webBrowser1->DocumentText().find("local page 7731"), std::string::npos);
    const AnsiString url = form->webBrowser1->LocationURL();
    // Only the end is compared, since the folder before it differs from run to run. A URL shorter
    // than these 13 characters makes substr throw, which fails the test as well.
    EXPECT_EQ(url.substr(url.size() - std::string("ini/index.htm").size()), "ini/index.htm");
}

TEST_F(MainWindow, TheWebPanelGoesToTheMakersPageOnline) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    // Set after the start-up and before the tick called by hand, which chooses the page by it.
    online = true;
    form->Timer3Timer(form->Timer3);
    EXPECT_TRUE(form->Webpanel->Visible());
    EXPECT_EQ(form->webBrowser1->LocationURL(), AnsiString(MakerSite) + "/rovezo/home/");
    // Ends the load that was begun; the test needs only the address, not the page.
    form->webBrowser1->Stop();
}

TEST_F(MainWindow, TheLocalPageStandsInWhenTheMakersPageCannotBeReached) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    dir.Write("ini/index.htm", "<html><body><p>local page 7731</p></body></html>");
    TMainForm* form = StartUp(PickYearAndOk(2012));
    online = true;
    form->Timer3Timer(form->Timer3);
    // The real load is stopped first, so that the failure handed over below is the one that
    // counts.
    form->webBrowser1->Stop();
    ASSERT_TRUE(form->webBrowser1->OnNavigateError);
    // The failure is played by calling the handler with the maker's address and a 404, so no reply
    // from a network is needed.
    form->webBrowser1->OnNavigateError(form->webBrowser1, AnsiString(MakerSite) + "/rovezo/home/", 404);
    EXPECT_NE(form->webBrowser1->DocumentText().find("local page 7731"), std::string::npos);
    // A local page that fails in turn is not retried.
    std::remove(dir.File("ini/index.htm").c_str());
    // With the file gone this load fails at the local address itself. The unchanged LocationURL
    // shows that the error handler did not send the browser elsewhere.
    form->webBrowser1->Navigate(IniFolder + "index.htm");
    EXPECT_EQ(form->webBrowser1->LocationURL(), IniFolder + "index.htm");
}

TEST_F(MainWindow, TheApplicationHintGoesToTheStatusBar) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    Application->SetHint("학교기본자료");
    // Panel 1 takes the hint; panel 0 belongs to the clock.
    EXPECT_EQ(form->StatusBar->Panels()->Items(1)->Text(), "학교기본자료");
}

}  // namespace
}  // namespace formstest
