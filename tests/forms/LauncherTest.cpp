// The launcher's version check and swap, the log-in's swap of a downloaded launcher, and
// the command that makes the launcher redo its update.
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

using Launcher = FormsTest;

// Exercises the replacement of the launcher by a newer file, from reading its version text to
// starting it again. The main form's timer handler compares that text with the expected one and,
// when it differs and a new file waits, swaps the files, marks a restart and ends the program; the
// launcher itself starts only when the form is destroyed. The log-in dialog does its own swap
// while it is constructed, and a menu command starts the launcher after deleting the update
// markers. Files live in the fixture's folder, and message boxes and process starts are recorded
// instead of carried out.
const std::string NewLauncher = "new launcher";

// A launcher whose "FileVersion" text is not its fixed version numbers.
std::string LauncherWithText(Word major, Word minor, const std::u16string& text,
                             Word language = 0x0412, Word codePage = 0x04B0) {
    zvtest::TVersionStrings strings;
    strings.Language = language;
    strings.CodePage = codePage;
    strings.Values = {{"CompanyName", u"maker"}, {"FileVersion", text}, {"ProductVersion", u"9.9"}};
    return zvtest::ProgramFileWithVersionInfo(zvtest::VersionInfoBlock(major, minor, 0, 1, &strings));
}

TEST_F(Launcher, ReadFileVersionGivesTheStringOfTheFirstTranslation) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Key;
        const char* Expected;
    };
    // The result is the text stored under the asked key and is not rebuilt from the numbers:
    // 10.2.30.4000 comes back although the numbers say 11.0.0.1. A key that is not there, a file
    // without strings and a file that is no program all give an empty text.
    const TCase cases[] = {
        {"string differs from the numbers", LauncherWithText(10, 9, u"11.0.0.1"), "FileVersion", "11.0.0.1"},
        {"numbers are the expected ones", LauncherWithText(11, 0, u"10.2.30.4000"), "FileVersion", "10.2.30.4000"},
        {"another key", LauncherWithText(11, 0, u"1"), "CompanyName", "maker"},
        {"keys match without case", LauncherWithText(11, 0, u"7.1"), "fileversion", "7.1"},
        {"English table", LauncherWithText(1, 0, u"1.2", 0x0409, 0x04E4), "FileVersion", "1.2"},
        {"Korean text", LauncherWithText(1, 0, u"\uBC84\uC804 3"), "FileVersion", "버전 3"},
        {"no such key", LauncherWithText(11, 0, u"11.0.0.1"), "FileDescription", ""},
        {"fixed part only", zvtest::ProgramFileWithVersionInfo(zvtest::VersionInfoBlock(11, 0, 0, 1)),
         "FileVersion", ""},
        {"not a program", "MZ but nothing more", "FileVersion", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        dir.Write("a.exe", c.Bytes);
        EXPECT_EQ(ReadFileVersion(dir.AnsiPath() + "a.exe", c.Key), c.Expected);
    }
    // A missing file gives the same empty text as a file without version strings, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(ReadFileVersion(dir.AnsiPath() + "missing.exe", "FileVersion"), "");
}

class LauncherCheck : public FormsTest {
protected:
    TMainForm* Start() {
        WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
        TMainForm* form = StartUp(PickYearAndOk(2012));
        // Forgets the boxes shown during start-up, so the counts in the tests cover only what the
        // launcher check or the command shows.
        dialogs->Calls.clear();
        return form;
    }
};

TEST_F(LauncherCheck, TheExpectedVersionIsLeftAlone) {
    const std::string current = ProgramFileWithVersion(11, 0, 0, 1);
    dir.Write("rovezo.exe", current);
    dir.Write("rovezo_new.exe", NewLauncher);
    TMainForm* form = Start();
    // FormShow is what arms the timer. The handler is then called directly, so the test does not
    // wait for the interval.
    form->FormShow(form);
    EXPECT_TRUE(form->Timer2->Enabled());
    form->Timer2Timer(form->Timer2);

    EXPECT_FALSE(form->Timer2->Enabled()) << "the check runs once";
    EXPECT_FALSE(form->LauncherRestartPending);
    EXPECT_EQ(dir.Read("rovezo.exe"), current);
    EXPECT_EQ(dir.Read("rovezo_new.exe"), NewLauncher);
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(LauncherCheck, AnotherVersionIsSwappedAndTheProgramRestartsTheLauncher) {
    dir.Write("rovezo.exe", ProgramFileWithVersion(10, 9, 0, 0));
    dir.Write("rovezo_new.exe", NewLauncher);
    TMainForm* form = Start();
    form->Timer2Timer(form->Timer2);

    EXPECT_TRUE(form->LauncherRestartPending);
    EXPECT_EQ(dir.Read("rovezo.exe"), NewLauncher);
    EXPECT_FALSE(dir.Exists("rovezo_new.exe"));
    EXPECT_FALSE(dir.Exists("rovezo.old"));
    // The close asked nothing: it told and ended.
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "프로그램이 종료 후 자동 실행 됩니다.!");
    // Termination is only requested at this point. The form still exists, and the launcher must
    // not start while it does.
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(processes->WinExecCalls.empty()) << "the launcher starts after the window is gone";

    // Destroying the form is the step that starts the launcher, so the recorded starts go from
    // none to one across this line.
    delete form;
    ASSERT_EQ(processes->WinExecCalls.size(), 1u);
    EXPECT_EQ(processes->WinExecCalls[0].CmdLine, "rovezo.exe");
    EXPECT_EQ(processes->WinExecCalls[0].Show, SW_SHOWNORMAL);
}

TEST_F(LauncherCheck, TheDecisionFollowsTheVersionStringNotTheNumbers) {
    const std::string expectedText = LauncherWithText(10, 9, u"11.0.0.1");
    dir.Write("rovezo.exe", expectedText);
    dir.Write("rovezo_new.exe", NewLauncher);
    TMainForm* form = Start();
    form->Timer2Timer(form->Timer2);
    EXPECT_FALSE(form->LauncherRestartPending);
    EXPECT_EQ(dir.Read("rovezo.exe"), expectedText);

    dir.Write("rovezo.exe", LauncherWithText(11, 0, u"10.0.0.7"));
    form->Timer2Timer(form->Timer2);
    EXPECT_TRUE(form->LauncherRestartPending);
    EXPECT_EQ(dir.Read("rovezo.exe"), NewLauncher);
}

TEST_F(LauncherCheck, NothingHappensWithoutBothFiles) {
    struct Case {
        bool Old, New;
    } cases[] = {{false, true}, {true, false}, {false, false}};
    TMainForm* form = Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Old) + std::to_string(c.New));
        // The form is shared by all cases, so both files are cleared first and a case sees only
        // what it writes itself.
        std::remove(dir.File("rovezo.exe").c_str());
        std::remove(dir.File("rovezo_new.exe").c_str());
        // This content has no version text and so counts as another version. In the case with only
        // the old file, it is the absence of the new one that prevents the swap.
        if (c.Old) dir.Write("rovezo.exe", "old launcher");
        if (c.New) dir.Write("rovezo_new.exe", NewLauncher);
        form->Timer2Timer(form->Timer2);
        EXPECT_FALSE(form->LauncherRestartPending);
        EXPECT_EQ(dir.Exists("rovezo.exe"), c.Old);
        EXPECT_EQ(dir.Exists("rovezo_new.exe"), c.New);
    }
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(LauncherCheck, AFailedSwapKeepsTheOldLauncherAndTheProgramRunning) {
    dir.Write("rovezo.exe", "old launcher");
    dir.Write("rovezo_new.exe", NewLauncher);
    // A folder with something in it holds the name the old launcher would be renamed to, and
    // deleting it as a file or renaming over it does not free that name. The swap has to give up
    // before it touches either launcher.
    dir.MakeDir("rovezo.old/busy");  // the old launcher cannot be put aside
    TMainForm* form = Start();
    form->Timer2Timer(form->Timer2);
    EXPECT_FALSE(form->LauncherRestartPending);
    EXPECT_EQ(dir.Read("rovezo.exe"), "old launcher");
    EXPECT_EQ(dir.Read("rovezo_new.exe"), NewLauncher);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(dialogs->Calls.empty());
}

// The swap with one of its file operations failing: the folder always keeps a launcher.
TEST_F(Launcher, TheSwapNeverLeavesTheFolderWithoutALauncher) {
    struct Case {
        const char* Name;
        int FailingRename;  // 1: putting the old one aside, 2: moving the new one in, 0: none
        bool FailDelete;
        bool Swapped;
        const char* Launcher;
        bool NewLeft;
        bool OldAside;
    } cases[] = {
        {"sound", 0, false, true, "new", false, false},
        {"old cannot move aside", 1, false, false, "old", true, false},
        {"new cannot move in", 2, false, false, "old", true, false},
        {"old cannot be deleted", 0, true, true, "new", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* f : {"rovezo.exe", "rovezo_new.exe", "rovezo.old"}) std::remove(dir.File(f).c_str());
        dir.Write("rovezo.exe", "old");
        dir.Write("rovezo_new.exe", "new");
        int renames = 0;
        TLauncherFileOps ops = DefaultLauncherFileOps();
        // The real operations are copied out before the members are replaced. If the replacements
        // called through ops instead, they would call themselves without end.
        const auto rename = ops.Rename;
        const auto remove = ops.Delete;
        ops.Rename = [&](const AnsiString& from, const AnsiString& to) {
            // Calls are counted from 1, so a FailingRename of 0 never matches. With 2, the first
            // rename puts the old launcher aside, the second fails, and a third that puts the old
            // one back goes through because 3 is not 2.
            return ++renames == c.FailingRename ? false : rename(from, to);
        };
        // A failed delete does not undo the swap: the new launcher is already in place, so the
        // result is still true and the old file just stays aside.
        ops.Delete = [&](const AnsiString& path) { return c.FailDelete ? false : remove(path); };

        EXPECT_EQ(ReplaceLauncher(dir.AnsiPath(), "rovezo_new.exe", ops), c.Swapped);
        EXPECT_EQ(dir.Read("rovezo.exe"), c.Launcher);
        EXPECT_EQ(dir.Exists("rovezo_new.exe"), c.NewLeft);
        EXPECT_EQ(dir.Exists("rovezo.old"), c.OldAside);
    }
}

TEST_F(Launcher, ALeftoverOfAnEarlierSwapDoesNotStopTheNextOne) {
    dir.Write("rovezo.exe", "old");
    // The name needed for putting the launcher aside is already taken, so the leftover has to make
    // way first. Its content is given up, and nothing remains under that name afterwards.
    dir.Write("rovezo.old", "older");
    dir.Write("rovezo_new.exe", "new");
    EXPECT_TRUE(ReplaceLauncher(dir.AnsiPath(), "rovezo_new.exe"));
    EXPECT_EQ(dir.Read("rovezo.exe"), "new");
    EXPECT_FALSE(dir.Exists("rovezo.old"));
}

TEST_F(Launcher, TheLogInPutsADownloadedLauncherInPlace) {
    for (bool old : {true, false}) {
        SCOPED_TRACE(old);
        // The first round leaves the downloaded launcher under this name, so the round without an
        // old launcher has to remove it. Unlike the timer's check, the log-in needs no existing
        // launcher to put the new one in place.
        std::remove(dir.File("rovezo.exe").c_str());
        if (old) dir.Write("rovezo.exe", "old");
        dir.Write("rovezo.tmp", "downloaded");
        auto* d = new Tdatabaseconectform(Application);
        d->AfterConstruction();
        // The dialog is never shown; constructing it is enough to do the swap.
        delete d;
        EXPECT_EQ(dir.Read("rovezo.exe"), "downloaded");
        EXPECT_FALSE(dir.Exists("rovezo.tmp"));
        EXPECT_FALSE(dir.Exists("rovezo.old"));
    }
}

// Adds nothing to its base; it gives the command's tests a suite name of their own and keeps Start
// available to them.
class RedoUpdate : public LauncherCheck {};

TEST_F(RedoUpdate, NoKeepsTheMarkersAndTheProgram) {
    TMainForm* form = Start();
    dir.Write("tavoupdate.txt", "1");
    dir.Write("tavo_update.txt", "1");
    // The question is asked inside the click handler, so its answer has to be queued before the
    // call.
    dialogs->QueueAnswer(IDNO);
    form->N145Click(nullptr);
    EXPECT_TRUE(dir.Exists("tavoupdate.txt"));
    EXPECT_TRUE(dir.Exists("tavo_update.txt"));
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(processes->WinExecCalls.empty());
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Text, "업데이트를 다시 하시겠습니까?");
    EXPECT_EQ(dialogs->Calls[0].Caption, "reveded");
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_YESNO));
}

TEST_F(RedoUpdate, YesDeletesTheMarkersEndsWithoutAskingAndStartsTheLauncher) {
    TMainForm* form = Start();
    dir.Write("tavoupdate.txt", "1");
    dir.Write("tavo_update.txt", "1");
    dialogs->QueueAnswer(IDYES);
    form->N145Click(nullptr);
    EXPECT_FALSE(dir.Exists("tavoupdate.txt"));
    EXPECT_FALSE(dir.Exists("tavo_update.txt"));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(dialogs->Calls.size(), 1u) << "the close question is not asked";
    // Here the launcher is started while the click is being handled, with the form still alive,
    // whereas after a version swap it starts only once the form is deleted.
    ASSERT_EQ(processes->WinExecCalls.size(), 1u);
    EXPECT_EQ(processes->WinExecCalls[0].CmdLine, "rovezo.exe");
}

}  // namespace
}  // namespace formstest
