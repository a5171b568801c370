// The entry sequence, the single-instance guard and the main unit's shared state.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "app/databaseconectunit.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileLock.h"
#include "scores/ScoreFiles.h"
#include "shared/TableTemplates.h"
#include "tests/app/AppTestFixture.h"
#include "tests/scores/ScoreSaveHelpers.h"

namespace {

using StartUp = AppTest;

TEST_F(StartUp, ASecondCopyIsRefusedWhileTheFirstRuns) {
    zvtest::TLockHolderProcess first("zevuvirovuv");
    ASSERT_TRUE(first.Holds());
    dir.Write("ini/school.dbf", "template");
    zvtest::TScriptedDialogs dialogs;

    EXPECT_EQ(WinMain(dir.AnsiPath() + "zevuvirovuv"), 0);

    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "이미 실행되어 있습니다.");
    EXPECT_EQ(dialogs.Calls[0].Flags & 0xF, unsigned(MB_OK));
    // Nothing of the start-up ran.
    EXPECT_TRUE(ProgramFolder.empty());
    EXPECT_FALSE(dir.Exists("2009data"));
    // The first copy still runs and still holds the lock.
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(TNamedMutex("zevuvirovuv").AlreadyExisted());
    first.Kill();
    EXPECT_FALSE(TNamedMutex("zevuvirovuv").AlreadyExisted())
        << "the refused copy must not keep the lock";
}

// WinMain runs the whole program: the log-in (scripted: it takes the year the dialog
// selected, or the one given) and the message loop, which the script ends at once.
void RunProgram(const AnsiString& programFile, const char* year = nullptr) {
    SetLogInScript([year](Tdatabaseconectform& d) {
        if (year) d.VekComboBox1->SetItemIndex(d.VekComboBox1->Items()->IndexOf(year));
        d.SpeedButton1Click(nullptr);
        Application->Terminate();
    });
    EXPECT_EQ(WinMain(programFile), 0);
    SetLogInScript(nullptr);
}

TEST_F(StartUp, TheFirstCopyTakesTheLockAndPreparesTheYear) {
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=2010\r\n");
    dir.Write("ini/ReaderSet.ini", "[Set]\r\nReader=9\r\n");
    templates::WriteAll(dir.AnsiPath() + "ini\\");
    dir.MakeDir("2009data");
    templates::WriteAll(dir.AnsiPath() + "2009data\\");
    std::remove(dir.File("2009data/carduser.dbf").c_str());
    dir.Write("cardconfig.dat", "cards");
    InitForms();  // before the scripted boxes: the application installs its own
    zvtest::TScriptedDialogs dialogs;

    RunProgram(dir.AnsiPath() + "zevuvirovuv");

    EXPECT_TRUE(dialogs.Calls.empty());
    EXPECT_EQ(ProcessingYear, 2010);
    EXPECT_EQ(ProgramFolder, dir.AnsiPath());
    EXPECT_EQ(IniFolder, dir.AnsiPath() + "ini\\");
    EXPECT_EQ(DataFolder, dir.AnsiPath() + "2010data\\");
    EXPECT_EQ(dir.Read("2010data/school.dbf"), dir.Read("2009data/school.dbf"));
    EXPECT_EQ(dir.Read("2010data/carduser.dbf"), dir.Read("ini/carduser.dbf"));
    EXPECT_EQ(dir.Read("ini/ReaderSet2009.ini"), "[Set]\r\nReader=9\r\n");
    EXPECT_EQ(dir.Read("ini/cardconfig.dbf"), "cards");
    zvtest::TLockHolderProcess second("zevuvirovuv");
    EXPECT_FALSE(second.Holds());
}

// Boxes as the program shows them, with what was on the screen at the time; the box of what
// the start's look left alone ends the run.
class TScreenAtBoxes : public IDialogService {
public:
    TScreenAtBoxes() : previous_(SetDialogService(this)) {}
    ~TScreenAtBoxes() override { SetDialogService(previous_); }
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned) override {
        bool logIn = false;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (dynamic_cast<Tdatabaseconectform*>(Screen->Forms(i)) && Screen->Forms(i)->Visible()) logIn = true;
        const TCustomForm* main = Application->MainForm();
        Calls.push_back({caption, text, logIn, main && main->Visible()});
        if (caption == "끝나지 않은 저장") Application->Terminate();
        return IDOK;
    }
    struct TCall {
        AnsiString Caption, Text;
        bool LogInUp, MainShown;
    };
    std::vector<TCall> Calls;

private:
    IDialogService* previous_;
};

// A save killed in the year's folder and a copy written over its file since: the start's
// look leaves the copy and says so, in a box once the main window is up, never over the
// log-in dialog, where a click meant for the log-in would land in it.
TEST_F(StartUp, WhatTheStartLeftAloneIsShownOnceTheMainWindowIsUp) {
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=2010\r\n");
    templates::WriteAll(dir.AnsiPath() + "ini\\");
    dir.MakeDir("2010data");
    templates::WriteAll(dir.AnsiPath() + "2010data\\");
    const std::string old = zvtest::ScoreImage(2);
    dir.Write("2010data/05-1-01.dbf", old);
    const AnsiString path = dir.AnsiPath() + "2010data\\05-1-01.dbf";
    ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                  writecount::KillAt(100);
                  zvtest::FillAll(path, 66);
                  return 0;
              })),
              128 + SIGKILL);
    std::string copy = old;
    copy[copy.size() - 20] = '8';
    const int fd = ::open(dir.File("2010data/05-1-01.dbf").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, copy.data(), copy.size()), ssize_t(copy.size()));
    ::close(fd);
    InitForms();
    TScreenAtBoxes boxes;
    bool loggedIn = false;
    SetLogInScript([&](Tdatabaseconectform& d) {
        d.SpeedButton1Click(nullptr);
        loggedIn = true;
    });
    // A hang guard for a run whose box never comes; the checks below say what went wrong.
    TTimer guard(nullptr);
    guard.SetInterval(60000);
    guard.SetOnTimer([](TObject*) { Application->Terminate(); });
    EXPECT_EQ(WinMain(dir.AnsiPath() + "zevuvirovuv"), 0);
    SetLogInScript(nullptr);

    EXPECT_TRUE(loggedIn);
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Caption, "끝나지 않은 저장");
    EXPECT_NE(boxes.Calls[0].Text.find("다른 프로그램이 고쳐 썼으므로"), AnsiString::npos) << boxes.Calls[0].Text;
    EXPECT_FALSE(boxes.Calls[0].LogInUp) << "the box came over the log-in dialog";
    EXPECT_TRUE(boxes.Calls[0].MainShown) << "the box came before the main window";
    EXPECT_TRUE(dir.Read("2010data/05-1-01.dbf") == copy) << "the copy is kept";
}

TEST_F(StartUp, AYearThatIsNotANumberLeavesTheDefaultAndGoesOn) {
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=20l0\r\n");
    templates::WriteAll(dir.AnsiPath() + "ini\\");
    InitForms();
    zvtest::TScriptedDialogs dialogs;

    RunProgram(dir.AnsiPath() + "zevuvirovuv", "2009");

    EXPECT_TRUE(dialogs.Calls.empty());
    EXPECT_EQ(ProcessingYear, 2009);
    EXPECT_EQ(DataFolder, dir.AnsiPath() + "2009data\\");
    EXPECT_EQ(dir.Read("2009data/school.dbf"), dir.Read("ini/school.dbf"));
}

TEST_F(StartUp, TheYearSettingIsReadOnlyWhenItNamesAYear) {
    struct Case {
        const char* File;  // nullptr: no settings file
        int Expected;
    } cases[] = {
        {nullptr, 2012},
        {"[other]\r\nyearkind=2010\r\n", 2012},
        {"[year]\r\nyearkind=\r\n", 2012},
        {"[year]\r\nyearkind=2010\r\n", 2010},
        {"[YEAR]\r\nYearKind = 2016 \r\n", 2016},
        {"[year]\r\nyearkind=abc\r\n", 2012},
        {"[year]\r\nyearkind=2010년\r\n", 2012},
        {"[year]\r\nyearkind=0\r\n", 2012},
        {"[year]\r\nyearkind=-2010\r\n", 2012},
        {"[year]\r\nyearkind=20100\r\n", 2012},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File ? c.File : "(no file)");
        std::remove(dir.File("ini/VEDiv.ini").c_str());
        if (c.File) dir.Write("ini/VEDiv.ini", c.File);
        SetProcessingYear(2012);
        ReadProcessingYearSetting(VEDivIniFile);
        EXPECT_EQ(ProcessingYear, c.Expected);
        EXPECT_EQ(DataFolder, dir.AnsiPath() + IntToStr(c.Expected) + "data\\");
    }
}

TEST_F(StartUp, DataFolderFollowsTheYearAndTheProgramFolder) {
    ResetMainState();
    EXPECT_EQ(ProcessingYear, 2009);
    EXPECT_EQ(ReaderType, 1);
    EXPECT_TRUE(DataFolder.empty());
    SetProgramFolder("C:\\zevuvirovuv");
    EXPECT_EQ(ProgramFolder, "C:\\zevuvirovuv\\");
    EXPECT_EQ(IniFolder, "C:\\zevuvirovuv\\ini\\");
    EXPECT_EQ(DataFolder, "C:\\zevuvirovuv\\2009data\\");
    SetProcessingYear(2015);
    EXPECT_EQ(DataFolder, "C:\\zevuvirovuv\\2015data\\");
    SetProgramFolder("D:\\학교\\");
    EXPECT_EQ(DataFolder, "D:\\학교\\2015data\\") << "the year is kept";
}

TEST_F(StartUp, ClearSubjectTableEmptiesEveryElement) {
    for (int row = 0; row < 4; ++row) {
        SubjectLastCode[row] = 90 + row;
        for (int code = 0; code < SubjectCodeCount; ++code)
            SubjectNameTable[row][code] = "국어" + IntToStr(code);
    }
    ClearSubjectTable();
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(SubjectLastCode[row], 0);
        for (int code = 0; code < SubjectCodeCount; ++code)
            EXPECT_TRUE(SubjectNameTable[row][code].empty()) << row << "," << code;
    }
}

}  // namespace
