#pragma once
// The operating-system calls the program makes, behind replaceable services so that tests
// record what was asked instead of starting programs or showing dialogs.
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"

// ---- Message boxes ----------------------------------------------------------------------
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// A button of a box: its caption (CP949, '&' before the letter that presses it) and the
// answer it gives (0: it answers nothing and the box stays).
struct TBoxButton {
    AnsiString Text;
    int Id;
};

class IDialogService {
public:
    virtual ~IDialogService() = default;
    // text and caption are CP949; returns the IDxxx of the button pressed.
    virtual int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) = 0;
    // A box of these buttons in this order, the icon from flags: Enter answers defaultId,
    // Escape and the close box cancelId, and they do nothing when it is 0. A service that
    // knows only the MB_ sets shows the nearest of them.
    virtual int ButtonBox(const AnsiString& text, const AnsiString& caption, unsigned flags,
                          const std::vector<TBoxButton>& buttons, int defaultId, int cancelId);
};

// ---- Processes and the shell ------------------------------------------------------------
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWMAXIMIZED = 3 };
// Failure results of WinExec and ShellExecute (both are below 32).
enum : int {
    ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3, ERROR_BAD_FORMAT = 11,
    SE_ERR_FNF = 2, SE_ERR_PNF = 3, SE_ERR_ACCESSDENIED = 5, SE_ERR_OOM = 8,
    SE_ERR_NOASSOC = 31
};

class IProcessService {
public:
    virtual ~IProcessService() = default;
    // Starts a program from a command line (program path and arguments, Windows quoting).
    // Returns > 31 on success, as WinExec does.
    virtual unsigned WinExec(const AnsiString& cmdLine, int show) = 0;
    // Opens a document, a folder or a web address with its program, or runs a program
    // with verb "runas"/"open" ("runas" asks for no elevation here). Returns > 32 on
    // success, as ShellExecute does; SE_ERR_FNF when the file is missing.
    virtual int ShellExecute(const AnsiString& verb, const AnsiString& file,
                             const AnsiString& params, const AnsiString& dir, int show) = 0;
    // Runs a program (a path, or a bare name looked up along PATH) with these arguments and
    // waits for its end, at most timeoutMs, calling whileWaiting (when set) about every
    // 20 ms meanwhile. Nothing is read from it and its output goes nowhere. environment:
    // "NAME=value" entries set for it over this program's own. Returns its exit code,
    // RunNotStarted, or RunTimedOut (it and every process it started were then killed).
    // It and all it started die with this program too, however this one ends (killed
    // included), and at the latest a little past timeoutMs should this one stop answering.
    // A service that starts nothing runs nothing: RunNotStarted.
    virtual int RunAndWait(const AnsiString& program, const std::vector<AnsiString>& args,
                           unsigned timeoutMs, const std::function<void()>& whileWaiting,
                           const std::vector<AnsiString>& environment);
};
// RunAndWait's results besides an exit code (a program killed by a signal gives 128 + it).
enum : int { RunNotStarted = -1, RunTimedOut = -2 };

// The services in force. Defaults: dialogs written to standard error until the windowing
// layer installs its own; processes started with posix_spawn, documents with xdg-open.
IDialogService& Dialogs();
IProcessService& Processes();
// Installs a service and returns the previous one (nullptr restores the default).
IDialogService* SetDialogService(IDialogService* s);
IProcessService* SetProcessService(IProcessService* s);

int MessageBox(void* hwnd, const AnsiString& text, const AnsiString& caption, unsigned flags);
unsigned WinExec(const AnsiString& cmdLine, int show);
int RunAndWait(const AnsiString& program, const std::vector<AnsiString>& args, unsigned timeoutMs,
               const std::function<void()>& whileWaiting = {}, const std::vector<AnsiString>& environment = {});
int ShellExecute(void* hwnd, const AnsiString& verb, const AnsiString& file,
                 const AnsiString& params, const AnsiString& dir, int show);

// Splits a command line by the Windows rules: the program part ends at the first blank
// unless quoted; in arguments, quotes group blanks, "" inside quotes is one quote, and
// backslashes are literal except before a quote (2n+1 of them escape it).
std::vector<AnsiString> SplitCommandLine(const AnsiString& cmdLine);

// Lets the toolkit's pooled worker threads finish and end, so that a fork made next whose
// child goes on running this program's code (a test's child) inherits no lock one of them
// held: a worker may still be freeing its task, or ending, when the thread that waited for
// it goes on.
void QuietWorkersBeforeFork();

// The program the default ShellExecute hands web addresses and documents to ("xdg-open");
// tests point it at a script that records its argument.
void SetShellOpenerForTesting(const std::string& nativeProgram);

// ---- Single-instance lock ---------------------------------------------------------------
enum : DWORD { ERROR_SUCCESS = 0, ERROR_ALREADY_EXISTS = 183 };

// A named lock held for the life of the process (or until the object is freed); the
// kernel releases it when the process ends, crash included.
class TNamedMutex {
public:
    explicit TNamedMutex(const AnsiString& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;
    // True when another process (or object) holds a lock of this name.
    bool AlreadyExisted() const { return alreadyExisted_; }

    // Where the lock files live; tests point it at a temporary folder.
    static void SetLockFolderForTesting(const std::string& nativePath);

private:
    int fd_ = -1;
    bool alreadyExisted_ = false;
};

// ---- Top-level windows of the display ----------------------------------------------------
// The display's top-level windows, other programs' included. The service in force finds
// nothing until the windowing layer installs the list of an X11 display; offscreen there
// is none, as on a machine where the window looked for does not run.
class IDisplayWindows {
public:
    virtual ~IDisplayWindows() = default;
    // The first top-level window whose title is title (CP949); 0 when there is none.
    virtual DWORD Find(const AnsiString& title) = 0;
    // Asks the window to close as its window system does (WM_DELETE_WINDOW); false when
    // the request could not be delivered.
    virtual bool RequestClose(DWORD window) = 0;
};
IDisplayWindows& DisplayWindows();
IDisplayWindows* SetDisplayWindows(IDisplayWindows* s);  // returns the previous one
// The list of an X11 display (":22"; "" for $DISPLAY); nullptr when it cannot be opened.
std::unique_ptr<IDisplayWindows> OpenX11DisplayWindows(const std::string& display);

// The top-level window titled windowName (className must be null: the display keeps no
// Windows class names); nullptr when there is none. The handle stays valid for the run.
void* FindWindow(const char* className, const AnsiString& windowName);
// Whether a handle came from FindWindow.
bool IsDisplayWindow(void* handle);
// The close request for such a window (what a quit or close message to it becomes).
bool RequestDisplayWindowClose(void* handle);

// ---- File version data ------------------------------------------------------------------
struct TFileVersion {
    Word Major = 0, Minor = 0, Release = 0, Build = 0;
    friend auto operator<=>(const TFileVersion&, const TFileVersion&) = default;
};
// Reads the fixed file version of a program file's version resource (PE headers, resource
// directory, RT_VERSION, VS_FIXEDFILEINFO). False when the file is missing, is not a
// program file, is damaged or carries no version data; out is then left alone.
bool GetFileVersion(const AnsiString& fileName, TFileVersion& out);
// The whole version data (the VS_VERSION_INFO block) of a program file; false as above.
bool GetFileVersionInfo(const AnsiString& fileName, std::vector<Byte>& data);
// A value of version data by its path of keys, matched without regard to case: "\" the
// fixed part, "\VarFileInfo\Translation" the language and code page pairs,
// "\StringFileInfo\041204B0\FileVersion" a text (UTF-16, ended by a zero where the data
// has one). value points into data; bytes is its size, cut at its block's end.
bool VerQueryValue(const std::vector<Byte>& data, const AnsiString& subBlock, const Byte*& value,
                   unsigned& bytes);
