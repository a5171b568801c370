// The replaceable services: the default dialog, service switching, command-line splitting,
// and the default process service starting real scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <string>

#include "platform/system/FileUrl.h"
#include "platform/system/Windows.h"
#include "tests/support/TestSupport.h"

namespace {

using zvtest::TTempProgramFolder;

// "저장이 완료되었습니다." and "사용자알림" as UTF-8 bytes.
const char* Utf8Text =
    "\xEC\xA0\x80\xEC\x9E\xA5\xEC\x9D\xB4 \xEC\x99\x84\xEB\xA3\x8C\xEB\x90\x98"
    "\xEC\x97\x88\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4.";
const char* Utf8Caption = "\xEC\x82\xAC\xEC\x9A\xA9\xEC\x9E\x90\xEC\x95\x8C\xEB\xA6\xBC";

// With no service installed the default dialog answers by itself, so no test run stops at a
// window. The answer is the first button of the set, and a default-button flag does not shift it:
// MB_YESNOCANCEL with MB_DEFBUTTON2 still gives IDYES, not IDNO.
TEST(DefaultDialogs, AnswerTheFirstButtonAndWriteUtf8ToStderr) {
    struct Case {
        unsigned Flags;
        int Answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDYES},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_RETRYCANCEL | MB_ICONSTOP, IDRETRY},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const int answer = MessageBox(nullptr, "저장이 완료되었습니다.", "사용자알림", c.Flags);
        // Ends the capture before any check, so a failure message reaches the real stderr. gtest
        // allows one stderr capture at a time, hence one start and one end per round.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.Answer) << "flags " << c.Flags;
        // The source is compiled to CP949; what reaches the terminal must be UTF-8.
        EXPECT_NE(err.find(Utf8Text), std::string::npos) << err;
        EXPECT_NE(err.find(Utf8Caption), std::string::npos) << err;
    }
}

TEST(ServiceSwitching, InstalledServicesTakeTheCallsAndRestoreNests) {
    {
        zvtest::TScriptedDialogs outer;
        outer.QueueAnswer(IDNO);
        {
            zvtest::TScriptedDialogs inner;
            // Nothing is queued in inner, so it answers IDOK, which a Yes/No box does not even
            // offer. The default service would have said IDYES, so this value shows that inner
            // took the call.
            EXPECT_EQ(MessageBox(nullptr, "a", "b", MB_YESNO), IDOK);
            ASSERT_EQ(inner.Calls.size(), 1u);
            EXPECT_EQ(inner.Calls[0].Caption, "b");
            EXPECT_EQ(inner.Calls[0].Flags, unsigned(MB_YESNO));
        }
        // The IDNO queued before inner existed is still waiting, and the single recorded call is
        // this one: the "a" box never reached outer.
        EXPECT_EQ(MessageBox(nullptr, "c", "d", MB_YESNO), IDNO);
        EXPECT_EQ(outer.Calls.size(), 1u);
    }
    // SetDialogService answers the service it replaces; null means that outer took itself out when
    // its scope closed.
    EXPECT_EQ(SetDialogService(nullptr), nullptr) << "the default is back in force";

    zvtest::TRecordingProcesses rec;
    rec.WinExecResult = 2;
    EXPECT_EQ(WinExec("x.exe /a", SW_SHOW), 2u);
    EXPECT_EQ(ShellExecute(nullptr, "open", "http://example.com", "", "", SW_SHOWNORMAL), 42);
    ASSERT_EQ(rec.WinExecCalls.size(), 1u);
    EXPECT_EQ(rec.WinExecCalls[0].CmdLine, "x.exe /a");
    ASSERT_EQ(rec.ShellExecuteCalls.size(), 1u);
    EXPECT_EQ(rec.ShellExecuteCalls[0].File, "http://example.com");
    // A service that starts nothing runs nothing either.
    EXPECT_EQ(RunAndWait("/bin/true", {}, 1000), RunNotStarted);
}

// The program part ends at its closing quote and keeps backslashes as they are. In the arguments
// backslashes count only before a quote: two and a quote give one backslash and end the quoting,
// three and a quote give one backslash and a literal quote. A doubled quote inside quotes gives
// one quote, and "" alone is an empty argument.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        const char* Line;
        std::vector<AnsiString> Parts;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog.exe", {"prog.exe"}},
        {"  .\\bin\\prog.exe  a  b ", {".\\bin\\prog.exe", "a", "b"}},
        {"\"C:\\Program Files\\x\\p.exe\" 1 2", {"C:\\Program Files\\x\\p.exe", "1", "2"}},
        {"\"C:\\dir\\\" arg", {"C:\\dir\\", "arg"}},  // no escape in the program part
        {"p \"two words\" x\"y z\"w", {"p", "two words", "xy zw"}},
        {"p \"\" end", {"p", "", "end"}},
        {"p a\\\\b \\\\\\\"q", {"p", "a\\\\b", "\\\"q"}},
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p\ttab\t\"x\ty\"", {"p", "tab", "x\ty"}},
        {"p 학생 \"성적 처리\"", {"p", "학생", "성적 처리"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Parts) << c.Line;
}

// A script that records its working folder and arguments in out.txt of its own folder
// (written aside and renamed, so a reader never sees half of it).
const char* RecorderScript =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$d/out.tmp\"\n"
    "mv \"$d/out.tmp\" \"$d/out.txt\"\n";

class DefaultProcesses : public ::testing::Test {
protected:
    // The mode is set after writing because the file must exist first; without the execute bit the
    // process service refuses the script.
    void Script(const std::string& rel, const char* body = RecorderScript) {
        dir.Write(rel, body);
        ::chmod(dir.File(rel).c_str(), 0755);
    }
    // WinExec and ShellExecute return while the script may still be running, so this waits for its
    // file. A test that runs the same script again must delete out.txt first, or the wait ends at
    // once with the old text.
    std::string Output(const std::string& relDir) {
        const std::string rel = relDir + "/out.txt";
        EXPECT_TRUE(zvtest::WaitFor([&] { return dir.Exists(rel); })) << rel;
        return dir.Read(rel);
    }
    TTempProgramFolder dir;
};

TEST_F(DefaultProcesses, WinExecStartsTheProgramWithItsArguments) {
    Script("Bin/Tool.exe");
    // The script was written as Bin/Tool.exe, so this also needs the lookup to accept backslashes
    // and a different letter case. Results above 31 mean started, as on Windows.
    const unsigned r = WinExec("\".\\bin\\tool.exe\" 3 \"학년 반\" -x", SW_SHOWNORMAL);
    EXPECT_GT(r, 31u);
    // The program runs in our working folder; Korean arguments arrive as UTF-8.
    EXPECT_EQ(Output("Bin"),
              dir.Path() + "\n[3]\n[\xED\x95\x99\xEB\x85\x84 \xEB\xB0\x98]\n[-x]\n");
}

TEST_F(DefaultProcesses, WinExecReportsAMissingProgram) {
    dir.MakeDir("folder.exe");
    Script("bin/real.exe");
    // A folder named like a program does not count as one, and real.exe, which exists in bin, is
    // not found through the wrong folder nobin.
    for (const char* line : {"nothing.exe 1", "\".\\bin\\none.exe\"", "folder.exe", "",
                             ".\\nobin\\real.exe"}) {
        EXPECT_EQ(WinExec(line, SW_SHOW), unsigned(ERROR_FILE_NOT_FOUND)) << line;
    }
}

// Two ways to fail after the file is found: data.exe has the execute bit but no runnable content,
// plain.exe is a proper script without the bit. Just the failure range below 32 is checked, not a
// particular code.
TEST_F(DefaultProcesses, WinExecRefusesAFileThatCannotRun) {
    dir.Write("data.exe", "MZ not for this system");
    ::chmod(dir.File("data.exe").c_str(), 0755);
    dir.Write("plain.exe", "#!/bin/sh\n");
    ::chmod(dir.File("plain.exe").c_str(), 0644);
    EXPECT_LT(WinExec("data.exe", SW_SHOW), 32u);
    EXPECT_LT(WinExec("plain.exe", SW_SHOW), 32u);
}

TEST_F(DefaultProcesses, ShellExecuteRunsProgramsForOpenAndRunas) {
    Script("setup/BDE.exe");
    dir.MakeDir("work");
    for (const char* verb : {"open", "runas", ""}) {
        SCOPED_TRACE(verb);
        // Removes the previous verb's record, so Output can only see what this round wrote.
        std::remove(dir.File("setup/out.txt").c_str());
        // Found through the folder argument, which is also where it runs.
        EXPECT_GT(ShellExecute(nullptr, verb, "bde.exe", "/s \"a b\"", ".\\setup", SW_SHOWNORMAL),
                  32);
        EXPECT_EQ(Output("setup"), dir.Path() + "/setup\n[/s]\n[a b]\n");
    }
}

TEST_F(DefaultProcesses, ShellExecuteHandsAddressesAndDocumentsToTheOpener) {
    Script("opener/open.sh");
    SetShellOpenerForTesting(dir.File("opener/open.sh"));
    dir.Write("ini/notice.hwp", "doc");
    dir.Write("page.htm", "<p>");
    struct Case {
        const char* File;
        std::string Expected;
    } cases[] = {
        {"http://example.com/a?b=1", "[http://example.com/a?b=1]"},
        {"www.example.com", "[www.example.com]"},
        {".\\ini\\NOTICE.hwp", "[" + dir.Path() + "/ini/notice.hwp]"},
        // A file URL: the folder's spaces and other bytes escaped, the part after # as given.
        {"page.htm#part2", "[" + zvtest::FileUrl(dir.File("page.htm")) + "#part2]"},
        {".\\ini", "[" + dir.Path() + "/ini]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        std::remove(dir.File("opener/out.txt").c_str());
        EXPECT_GT(ShellExecute(nullptr, "open", c.File, "", "", SW_SHOW), 32);
        EXPECT_EQ(Output("opener"), dir.Path() + "\n" + c.Expected + "\n");
    }
    // The opener setting is not part of the fixture, so it is undone here, before the folder
    // holding the script goes away.
    SetShellOpenerForTesting("");
}

// Escaping works byte by byte, so one Korean syllable becomes three escapes, %ED%95%99. A # in a
// path is escaped too (%23), which is why a page's #part has to be added after the path was
// converted.
TEST(NativeFileUrl, EscapesAllButPlainBytes) {
    const struct {
        const char *Path, *Url;
    } cases[] = {{"/tmp/a b", "file:///tmp/a%20b"},
                 {"/x/~a_b-c.d/", "file:///x/~a_b-c.d/"},
                 {"/t/\xED\x95\x99#%", "file:///t/%ED%95%99%23%25"}};
    for (const auto& c : cases) EXPECT_EQ(NativeFileUrl(c.Path), c.Url) << c.Path;
}

// The waited-for run: it returns once the program ended, with its exit code; the caller's
// turn runs meanwhile.
TEST_F(DefaultProcesses, RunAndWaitReturnsWhenTheProgramEndedWithItsExitCode) {
    // A program ended by a signal reports 128 plus the signal's number, the shell's convention:
    // SIGTERM is 15, so 143.
    const struct {
        const char* Tail;
        int Result;
    } cases[] = {{"exit 0\n", 0}, {"exit 3\n", 3}, {"kill -TERM $$\n", 128 + SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tail);
        std::remove(dir.File("bin/out.txt").c_str());
        Script("bin/tool", (std::string(RecorderScript) + "sleep 0.2\necho noise; echo noise >&2\n" + c.Tail).c_str());
        int turns = 0;
        EXPECT_EQ(RunAndWait(".\\bin\\tool", {"학년 반", ""}, 10000, [&] { ++turns; }), c.Result);
        // Nothing to wait for: the program had written its arguments before it ended.
        ASSERT_TRUE(dir.Exists("bin/out.txt"));
        // The arguments go over as a list, not as a line to be split again: the one with a space
        // stays whole and the empty one still arrives, as [].
        EXPECT_EQ(dir.Read("bin/out.txt"), dir.Path() + "\n[\xED\x95\x99\xEB\x85\x84 \xEB\xB0\x98]\n[]\n");
        EXPECT_GE(turns, 3) << "the caller's turn runs while the program sleeps 0.2 s";
    }
    // A bare name is looked up along PATH.
    EXPECT_EQ(RunAndWait("true", {}, 10000), 0);
}

TEST_F(DefaultProcesses, RunAndWaitReportsAProgramThatCannotStart) {
    dir.MakeDir("folder");
    dir.Write("plain", "#!/bin/sh\n");
    ::chmod(dir.File("plain").c_str(), 0644);
    for (const char* program : {"no-such-program-here", ".\\bin\\none", "folder", "plain", ""})
        EXPECT_EQ(RunAndWait(program, {}, 1000), RunNotStarted) << program;
}

// Past its time the program is ended, and so is what it started (a converter's worker).
TEST_F(DefaultProcesses, RunAndWaitEndsAProgramPastItsTimeWithWhatItStarted) {
    // The script starts a background sleep and leaves its process id in bin/child, renamed into
    // place so that it is complete once it exists. Both sleeps last 60 s, so an end within 20 s
    // can only come from the 2 s limit.
    Script("bin/slow", "#!/bin/sh\nd=$(dirname \"$0\")\nsleep 60 &\necho $! > \"$d/child.tmp\"\n"
                       "mv \"$d/child.tmp\" \"$d/child\"\nsleep 60\n");
    const UInt64 start = GetTickCount64();
    EXPECT_EQ(RunAndWait(".\\bin\\slow", {}, 2000), RunTimedOut);
    EXPECT_LT(GetTickCount64() - start, 20000u);
    ASSERT_TRUE(dir.Exists("bin/child"));
    const pid_t child = pid_t(std::stol(dir.Read("bin/child")));
    // Gone, or a zombie waiting for whoever adopted it.
    auto ended = [child] {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        // The state letter follows the name in parentheses, and the name may hold a ')' itself, so
        // the search runs from the end. In "4711 (sleep) Z 1" the last ')' is at 11 and the state
        // at 13.
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
    };
    EXPECT_TRUE(zvtest::WaitFor(ended)) << "the program's own child still runs";
}

// A turn that raises ends the program before the error goes on.
TEST_F(DefaultProcesses, RunAndWaitEndsTheProgramWhenTheTurnRaises) {
    Script("bin/slow", "#!/bin/sh\nd=$(dirname \"$0\")\necho $$ > \"$d/pid.tmp\"\nmv \"$d/pid.tmp\" \"$d/pid\"\nsleep 60\n");
    EXPECT_THROW(RunAndWait(".\\bin\\slow", {}, 60000,
                            [this] {
                                // Raises only once the script has written its process id, so there
                                // is a running program to end and an id to check afterwards.
                                if (dir.Exists("bin/pid")) throw Exception("stop");
                            }),
                 Exception);
    const pid_t pid = pid_t(std::stol(dir.Read("bin/pid")));
    // Signal 0 only asks whether the process exists, and a zombie still does. Failure here means
    // that RunAndWait had both ended the program and collected it before the exception came out.
    EXPECT_NE(::kill(pid, 0), 0) << "reaped";
}

// A missing file gives SE_ERR_FNF, also with a # part behind its name. SE_ERR_NOASSOC is for a
// file that exists but cannot be handed on: a verb other than opening, or an opener that is not
// there.
TEST_F(DefaultProcesses, ShellExecuteFailures) {
    dir.Write("doc.txt", "x");
    EXPECT_EQ(ShellExecute(nullptr, "open", "missing.doc", "", "", SW_SHOW), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(nullptr, "open", "missing.htm#x", "", "", SW_SHOW), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(nullptr, "open", "", "", "", SW_SHOW), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(nullptr, "print", "doc.txt", "", "", SW_SHOW), SE_ERR_NOASSOC);
    SetShellOpenerForTesting(dir.File("no-such-opener"));
    EXPECT_EQ(ShellExecute(nullptr, "open", "doc.txt", "", "", SW_SHOW), SE_ERR_NOASSOC);
    SetShellOpenerForTesting("");
}

}  // namespace
