#pragma once
// Helpers shared by the test areas: throw-away folders, file bytes, running a command, and
// scripted stand-ins for the dialog and process services that record what the code asked for.
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "platform/system/Windows.h"

namespace zvtest {

// The file's bytes, in a std::string or a vector of bytes; empty when it is missing.
template <class Bytes = std::string>
Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A code-page text as UTF-16 with its byte-order mark, as spreadsheet programs save "Unicode
// text": little-endian (FF FE) or big-endian (FE FF).
std::string Utf16WithMark(const AnsiString& text, bool bigEndian);

// Writes the bytes (a std::string or a vector of bytes) over the file; false when that failed.
template <class Bytes>
bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

struct TRun {
    int Status = -1;     // as pclose gives it; -1 when the command could not start
    std::string Output;  // its standard output
};

// Runs a shell command and collects what it prints. Its errors go to the test's own output
// unless the command sends them along itself ("2>&1").
TRun RunCommand(const std::string& command);

// One word for the shell, whatever the text holds (spaces, quotes, dots): the text in single
// quotes, a single quote in it written as '\''.
std::string ShellQuote(const std::string& text);

// The file URL of an absolute path, every byte but the unreserved ones and '/' written as
// %XX, as LibreOffice's -env:UserInstallation=URL takes it (a space cut the URL there).
std::string FileUrl(const std::string& path);

// LibreOffice's option that keeps its user profile in folder/profile, as one shell word.
std::string LibreOfficeProfile(const std::string& folder);

// A fresh folder under the system's temporary folder, removed with its contents when the
// object goes; the working folder stays as it is.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The folder, without a trailing slash.
    const std::string& Path() const { return path_; }
    // A path below the folder; name uses '/'.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A fresh folder under the system's temporary folder that is the working folder while the
// object lives; the previous working folder comes back and the folder is removed after.
class TTempProgramFolder {
public:
    TTempProgramFolder();
    ~TTempProgramFolder();
    TTempProgramFolder(const TTempProgramFolder&) = delete;
    TTempProgramFolder& operator=(const TTempProgramFolder&) = delete;

    // The folder on disk, without a trailing slash.
    const std::string& Path() const { return path_; }
    // The folder as the program names it: '\' separators and a trailing '\'.
    AnsiString AnsiPath() const;
    // Native paths below the folder; rel uses '/' and is UTF-8.
    std::string File(const std::string& rel) const { return path_ + "/" + rel; }
    // Writes a file, making its folders.
    void Write(const std::string& rel, const std::string& bytes) const;
    // The file's bytes; empty when it is missing.
    std::string Read(const std::string& rel) const;
    bool Exists(const std::string& rel) const;
    bool IsDir(const std::string& rel) const;
    void MakeDir(const std::string& rel) const;

private:
    std::string path_;
    std::string previousDir_;
};

struct TMessageBoxCall {
    AnsiString Text;
    AnsiString Caption;
    unsigned Flags = 0;
};

// Installs itself as the dialog service for its lifetime. Each box takes the next queued
// answer, IDOK when none is queued.
class TScriptedDialogs : public IDialogService {
public:
    TScriptedDialogs();
    ~TScriptedDialogs() override;
    void QueueAnswer(int id) { answers_.push_back(id); }
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override;

    std::vector<TMessageBoxCall> Calls;

private:
    std::deque<int> answers_;
    IDialogService* previous_;
};

// Calls a callback at every message box, before it answers: a colleague may act while a
// question is up.
class TWatchingDialogs : public TScriptedDialogs {
public:
    std::function<void(const AnsiString& text)> OnBox;
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override {
        if (OnBox) OnBox(text);
        return TScriptedDialogs::MessageBox(text, caption, flags);
    }
};

struct TWinExecCall {
    AnsiString CmdLine;
    int Show = 0;
};

struct TShellExecuteCall {
    AnsiString Verb, File, Params, Dir;
    int Show = 0;
};

// Installs itself as the process service for its lifetime; starts nothing and answers
// every call with the configured result.
class TRecordingProcesses : public IProcessService {
public:
    TRecordingProcesses();
    ~TRecordingProcesses() override;
    unsigned WinExec(const AnsiString& cmdLine, int show) override;
    int ShellExecute(const AnsiString& verb, const AnsiString& file, const AnsiString& params,
                     const AnsiString& dir, int show) override;

    unsigned WinExecResult = 33;
    int ShellExecuteResult = 42;
    std::vector<TWinExecCall> WinExecCalls;
    std::vector<TShellExecuteCall> ShellExecuteCalls;

private:
    IProcessService* previous_;
};

// A child process that takes the named lock and holds it until it is killed (SIGKILL, so
// nothing of it runs on the way out). The constructor returns once the child reported.
class TLockHolderProcess {
public:
    explicit TLockHolderProcess(const AnsiString& name);
    ~TLockHolderProcess();
    TLockHolderProcess(const TLockHolderProcess&) = delete;
    TLockHolderProcess& operator=(const TLockHolderProcess&) = delete;

    // True when the child got the lock (false: somebody else held it).
    bool Holds() const { return holds_; }
    bool Running();
    void Kill();

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

// While it lives, the calling thread obeys the mode bits of files and folders even as root
// (it gives up the capabilities that override them, and takes them back after), so that a
// folder one may write and enter but not list behaves here as it does for a plain user.
class TModeBitsObeyed {
public:
    TModeBitsObeyed();
    ~TModeBitsObeyed();
    TModeBitsObeyed(const TModeBitsObeyed&) = delete;
    TModeBitsObeyed& operator=(const TModeBitsObeyed&) = delete;
    bool Held() const { return held_; }

private:
    unsigned saved_[2] = {0, 0};
    bool held_ = false;
};

// Runs body in a child process (fork); the child ends with body's result, or 100 when it
// threw. For tests of several processes at once and of processes killed mid-write.
pid_t StartChild(const std::function<int()>& body);
// Waits for a child: its exit code, or 128 + the signal that ended it.
int WaitChild(pid_t pid);
// Kills a child with SIGKILL after the given microseconds and reaps it.
void KillChildAfter(pid_t pid, int microseconds);
// Bounds the calling process (a child) by time: past cpuSeconds of CPU it is ended by SIGXCPU
// (128 + 24), and by SIGALRM (128 + 14) after kHangSeconds of the wall clock, for a wait
// that takes no CPU (a hang). A busy machine stretches the wall clock of any work, never its
// CPU time: the wall bound is far above what any machine takes.
inline constexpr int kHangSeconds = 180;
void BoundChildTime(int cpuSeconds);
// The CPU time this process (all its threads) has taken so far, in seconds: what a test
// bounds, as a busy machine stretches the wall clock of the same work many times over.
double CpuSeconds();
// Runs body in a child that may map at most extraMegabytes more than this process has now
// and is bounded by BoundChildTime(cpuSeconds); its exit code as WaitChild gives it. For
// readers that must refuse a bomb quickly and without allocating it.
int RunBoundedChild(const std::function<int()>& body, int extraMegabytes, int cpuSeconds);

// ---- Writers of one file as different users -------------------------------------------
// A user a test's child process becomes: Uid, with the group of that number and no other,
// when it is not the present user (only root may change); with ObeyModeBits the folders'
// mode bits count even for root (TModeBitsObeyed).
struct TUserRole {
    uid_t Uid;
    bool ObeyModeBits;
};
constexpr uid_t kNobody = 65534;
// Becomes uid for good, with the group of that number and no other, in a child process;
// false when that failed. The present user stays as it is.
bool BecomeUser(uid_t uid);

// Two writers of one file as two users, Writers[0] always one that may list the folder: the
// owner of a 0733 folder and another user, who may not; root and another user in a 0333
// folder. In a 0555 folder, where only root may make files, the file is made first (empty,
// writable by all) and the other user can only write over it.
struct TMixedWriters {
    const char* Name;
    mode_t FolderMode;
    TUserRole Writers[2];
    bool Lists[2];  // whether each may open the folder to list it
    bool FileMadeFirst;
};
const std::vector<TMixedWriters>& MixedWriters();

struct TMixedRounds {
    int Lost = 0;     // rounds where a writer that reported success misses something
    int Refused = 0;  // writes refused (their messages went to the error output)
    std::vector<std::string> Failures;  // writers that ended otherwise, with their exit codes
    std::vector<std::string> LeftOver;  // entries of the folder other than the written files
};
// Rounds of c's writers, each round on a new file named "r<round><ext>" in a folder of
// c.FolderMode made in a fresh temporary folder: both writers' children, each as its user
// with umask 0 (so that each may rewrite the other's file), are let go at one moment, so
// that they meet on the missing file, and run write(w, file): 0 when all went in, 1 when a
// write was refused. holds(w, file) then tells whether the file has all of writer w's.
// Only root can run it.
TMixedRounds RunMixedRounds(const TMixedWriters& c, int rounds, const std::string& ext,
                            const std::function<int(int w, const std::string& file)>& write,
                            const std::function<bool(int w, const std::string& file)>& holds);

// Feeds every file of a fuzz corpus folder to a fuzz target's entry (fuzz/FuzzEntries.h),
// each a test failure when it throws; returns the number of files.
int ReplayCorpus(const std::string& folder, int (*entry)(const std::uint8_t*, std::size_t));

// ---- Program files with version data ---------------------------------------------------
// Version data as a program file's resources hold it: the fixed part with the file version,
// then, when strings are given, a string table for the translation (language, code page)
// and the translation list naming it.
struct TVersionStrings {
    Word Language = 0x0412, CodePage = 0x04B0;
    std::vector<std::pair<std::string, std::u16string>> Values;  // ASCII key, text
};
std::string VersionInfoBlock(Word major, Word minor, Word release, Word build,
                             const TVersionStrings* strings = nullptr);
// A minimal program file (one resource section) whose version resource is the block.
std::string ProgramFileWithVersionInfo(const std::string& block);

// An X server of its own (Xvfb on a display it finds free) for tests that need a real one
// (the xcb platform's clipboard, other programs' windows); it ends with the object.
// Running() is false when Xvfb is not installed or did not start.
class TXvfb {
public:
    TXvfb();
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;
    bool Running() const { return running_; }
    // ":N", or empty when the server is not running.
    std::string Display() const { return running_ ? ":" + std::to_string(display_) : std::string(); }
    // This test program again on the server with the xcb platform, running the tests the
    // filter names (disabled ones too), with ZV_X11_DIR set to dir. In the background the
    // output goes to dir/<filter's first word>.out and the call returns at once.
    TRun RunSelf(const std::string& filter, const std::string& dir, bool background = false) const;

private:
    int display_ = 0;
    pid_t pid_ = -1;
    bool running_ = false;
};

// Polls until pred() is true or about ten seconds passed: for waiting on other processes,
// never for measuring time.
template <class Pred>
bool WaitFor(Pred pred) {
    for (int i = 0; i < 1000; ++i) {
        if (pred()) return true;
        ::usleep(10000);
    }
    return pred();
}

}  // namespace zvtest
