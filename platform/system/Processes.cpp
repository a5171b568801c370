// zv: utf-8 literals
// Starting programs and opening documents through the replaceable process service.
// The default starts programs with posix_spawn, each in its own session so that it outlives
// the program; a waited-for one runs under a guard process that ends all it started at a
// timeout or with this program. Web addresses and documents go to xdg-open.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QThreadPool>

#include "platform/system/FileUrl.h"
#include "platform/system/Windows.h"

extern char** environ;

namespace {

constexpr unsigned WinExecOk = 33;
constexpr int ShellExecuteOk = 42;

// The program that opens documents and addresses; a test names another. Made on first use.
std::string& Opener() {
    static std::string& opener = *new std::string("xdg-open");  // never destroyed: the exit's handlers may still use it
    return opener;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Arguments after the program part, by the run-time library's rules.
void ParseArguments(const AnsiString& s, std::size_t i, std::vector<AnsiString>& out) {
    const std::size_t n = s.size();
    for (;;) {
        while (i < n && IsBlank(s[i])) ++i;
        if (i >= n) return;
        AnsiString arg;
        bool quoted = false;
        while (i < n) {
            const char c = s[i];
            if (c == '\\') {
                std::size_t k = i;
                while (k < n && s[k] == '\\') ++k;
                const std::size_t count = k - i;
                if (k < n && s[k] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        i = k + 1;
                    } else {
                        i = k;  // the quote itself is read next
                    }
                } else {
                    arg.append(count, '\\');
                    i = k;
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            if (IsBlank(c) && !quoted) break;
            arg += c;
            ++i;
        }
        out.push_back(arg);
    }
}

bool IsRegularFile(const std::string& native) {
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& native) {
    return IsRegularFile(native) && ::access(native.c_str(), X_OK) == 0;
}

bool HasPathPart(const AnsiString& name) {
    return name.find_first_of("\\/:") != AnsiString::npos;
}

std::string SearchPath(const std::string& utf8Name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all = path;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + utf8Name;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// A program named on a command line: against the working folder, then (for a bare name)
// along PATH.
std::string FindProgram(const AnsiString& name) {
    if (name.empty()) return {};
    std::string native = ResolvePath(name);
    if (IsRegularFile(native)) return native;
    if (!HasPathPart(name)) return SearchPath(cp949::ToUtf8(name));
    return {};
}

int SpawnErrorToResult(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    default: return 0;  // out of resources, as the originals report it
    }
}

// Starts a program in its own session (so that it outlives the program, and so that one
// signal to its process group reaches all it started). quiet: it reads and writes
// /dev/null. Returns 0 and sets pid, or the errno of the failure.
int SpawnChild(const std::string& program, const std::vector<std::string>& args,
               const std::string& cwd, bool quiet, pid_t& pid) {
    std::vector<std::string> av;
    av.push_back(program);
    av.insert(av.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : av) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (quiet) {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);
    pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc;
}

// Starts a program detached, reaped by a small thread so no zombie is left behind. Returns 0
// or the errno of the failure.
int Spawn(const std::string& program, const std::vector<std::string>& args,
          const std::string& cwd) {
    pid_t pid = 0;
    const int rc = SpawnChild(program, args, cwd, false, pid);
    if (rc == 0) {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        }).detach();
    }
    return rc;
}

int ExitResult(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return RunNotStarted;
}

// A waited-for program runs under a guard: a forked copy of this process that starts it in a
// session of its own and waits. The guard ends that session's processes (the program's own
// children too, which a signal to the program alone would miss) when told to, when this
// process dies (the kernel's parent-death signal, a kill -9 included) and when the bound is
// long past (this process stopped). Between fork and exec only async-signal-safe calls run:
// everything the exec needs is made before the fork.
struct TGuardedRun {
    std::string Program;
    std::vector<char*> Argv, Envp;
    std::vector<std::string> ArgStore, EnvStore;
};

// How long past the caller's bound the guard waits for a caller that stopped answering.
constexpr unsigned GuardGraceMs = 10000;

// Closes every descriptor from 3 on but keep; async-signal-safe.
void CloseDescriptorsBut(int keep) {
    if (keep > 3) ::close_range(3, unsigned(keep) - 1, 0);
    if (::close_range(unsigned(keep) + 1, ~0u, 0) == 0) return;
    struct rlimit limit {};
    const long last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? long(limit.rlim_cur) : 65536;
    for (long fd = 3; fd < last; ++fd)
        if (fd != keep) ::close(int(fd));
}

[[noreturn]] void RunGuard(const TGuardedRun& run, pid_t caller, unsigned timeoutMs, int errorFd) {
    // Signals arrive blocked (the caller blocked all around the fork); the guard takes the
    // ones it waits for with sigtimedwait.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &dfl, nullptr);
    ::sigaction(SIGTERM, &dfl, nullptr);
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != caller) ::_exit(127);
    // A name of its own: ending the program by its name (pkill, killall) leaves the guard
    // alive to end what it started.
    ::prctl(PR_SET_NAME, "zv-run-guard");
    // Nothing of the program's is held open here (a fork keeps every descriptor): its locks,
    // the single-instance one among them, go with the program.
    CloseDescriptorsBut(errorFd);
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        (void)!::write(errorFd, &err, sizeof err);
        ::_exit(127);
    }
    if (child == 0) {
        ::setsid();
        // Should the guard itself be killed, the program goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (null > 2) ::close(null);
        }
        ::sigaction(SIGPIPE, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(run.Program.c_str(), run.Argv.data(), run.Envp.data());
        const int err = errno;
        (void)!::write(errorFd, &err, sizeof err);
        ::_exit(127);
    }
    ::close(errorFd);
    sigset_t wanted;
    sigemptyset(&wanted);
    for (int sig : {SIGCHLD, SIGTERM, SIGHUP, SIGINT}) sigaddset(&wanted, sig);
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long end = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + timeoutMs + GuardGraceMs;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
            ::_exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127);
        }
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = end - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
        int sig = -1;
        if (left > 0) {
            const struct timespec wait {left / 1000, (left % 1000) * 1000000};
            sig = ::sigtimedwait(&wanted, nullptr, &wait);
            if (sig < 0 && errno == EINTR) continue;
        }
        if (sig == SIGCHLD) continue;
        // Told to end, the caller gone, or the bound long past: the program's whole session.
        ::kill(-child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        ::_exit(128 + SIGKILL);
    }
}

// Starts the guard; its pid, or 0 and errno when the program could not start.
pid_t StartGuarded(TGuardedRun& run, unsigned timeoutMs) {
    for (auto& a : run.ArgStore) run.Argv.push_back(a.data());
    run.Argv.push_back(nullptr);
    for (auto& e : run.EnvStore) run.Envp.push_back(e.data());
    run.Envp.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
    const pid_t caller = ::getpid();
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t guard = ::fork();
    if (guard == 0) {
        ::close(fds[0]);
        RunGuard(run, caller, timeoutMs, fds[1]);
    }
    const int forkErr = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(fds[1]);
    if (guard < 0) {
        ::close(fds[0]);
        errno = forkErr;
        return 0;
    }
    // The pipe closes at the program's exec; an errno comes through it where that failed.
    int err = 0;
    ssize_t n;
    while ((n = ::read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {}
    ::close(fds[0]);
    if (n == ssize_t(sizeof err)) {
        while (::waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {}
        errno = err;
        return 0;
    }
    return guard;
}

// Tells a guard to end its program and all that started, and reaps it.
void KillGroup(pid_t guard) {
    ::kill(guard, SIGTERM);
    while (::waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {}
}

int WaitForChild(pid_t pid, unsigned timeoutMs, const std::function<void()>& whileWaiting) {
    const UInt64 deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return ExitResult(status);
        if (done < 0 && errno != EINTR) return RunNotStarted;  // somebody else reaped it
        if (GetTickCount64() >= deadline) {
            KillGroup(pid);
            return RunTimedOut;
        }
        if (whileWaiting) {
            try {
                whileWaiting();
            } catch (...) {
                KillGroup(pid);
                throw;
            }
        }
        ::usleep(20000);
    }
}

std::vector<std::string> ToUtf8Args(const std::vector<AnsiString>& args) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(cp949::ToUtf8(a));
    return out;
}

bool IsWebAddress(const AnsiString& file) {
    const AnsiString f = LowerCase(Trim(file));
    for (const char* p : {"http:", "https:", "ftp:", "mailto:", "www."})
        if (f.rfind(p, 0) == 0) return true;
    return f.find("://") != AnsiString::npos;
}

int OpenWithOpener(const std::string& target) {
    const std::string& named = Opener();
    std::string opener = named.find('/') != std::string::npos ? named : SearchPath(named);
    if (!IsExecutableFile(opener)) return SE_ERR_NOASSOC;  // nothing here opens documents
    int rc = Spawn(opener, {target}, {});
    return rc == 0 ? ShellExecuteOk : SpawnErrorToResult(rc);
}

// The file of a ShellExecute: against its folder argument first, then the working folder.
std::string LocateFile(const AnsiString& file, const AnsiString& dir) {
    const bool rooted = !file.empty() && (file[0] == '\\' || file[0] == '/' ||
                                          (file.size() > 1 && file[1] == ':'));
    if (!dir.empty() && !rooted) {
        std::string native = ResolvePath(IncludeTrailingPathDelimiter(dir) + file);
        if (::access(native.c_str(), F_OK) == 0) return native;
    }
    std::string native = ResolvePath(file);
    if (::access(native.c_str(), F_OK) == 0) return native;
    return {};
}

std::string AbsoluteNative(const std::string& native) {
    if (!native.empty() && native[0] == '/') return native;
    char* cwd = ::getcwd(nullptr, 0);
    std::string out = cwd ? std::string(cwd) + "/" + native : native;
    std::free(cwd);
    return out;
}

class TDefaultProcesses : public IProcessService {
public:
    unsigned WinExec(const AnsiString& cmdLine, int) override {
        std::vector<AnsiString> parts = SplitCommandLine(cmdLine);
        if (parts.empty()) return ERROR_FILE_NOT_FOUND;
        std::string program = FindProgram(parts[0]);
        if (program.empty()) return ERROR_FILE_NOT_FOUND;
        parts.erase(parts.begin());
        int rc = Spawn(program, ToUtf8Args(parts), {});
        return rc == 0 ? WinExecOk : unsigned(SpawnErrorToResult(rc));
    }

    int RunAndWait(const AnsiString& name, const std::vector<AnsiString>& args, unsigned timeoutMs,
                   const std::function<void()>& whileWaiting, const std::vector<AnsiString>& environment) override {
        TGuardedRun run;
        run.Program = FindProgram(name);
        if (!IsExecutableFile(run.Program)) return RunNotStarted;
        run.ArgStore.push_back(run.Program);
        for (auto& a : ToUtf8Args(args)) run.ArgStore.push_back(std::move(a));
        const std::vector<std::string> set = ToUtf8Args(environment);
        auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        for (char** e = environ; e && *e; ++e) {
            const std::string entry = *e;
            if (std::none_of(set.begin(), set.end(), [&](const std::string& s) { return nameOf(s) == nameOf(entry); }))
                run.EnvStore.push_back(entry);
        }
        run.EnvStore.insert(run.EnvStore.end(), set.begin(), set.end());
        const pid_t guard = StartGuarded(run, timeoutMs);
        if (guard == 0) return RunNotStarted;
        return WaitForChild(guard, timeoutMs, whileWaiting);
    }

    int ShellExecute(const AnsiString& verb, const AnsiString& file, const AnsiString& params,
                     const AnsiString& dir, int) override {
        const AnsiString v = LowerCase(Trim(verb));
        const bool mayRun = v.empty() || v == "open" || v == "runas";
        if (!mayRun && v != "explore" && v != "edit") return SE_ERR_NOASSOC;
        if (Trim(file).empty()) return SE_ERR_FNF;
        if (IsWebAddress(file)) return OpenWithOpener(cp949::ToUtf8(Trim(file)));

        std::string target = LocateFile(file, dir);
        if (target.empty()) {
            // A document with an anchor ("page.htm#part") goes to the opener as a URL.
            const std::size_t hash = file.find('#');
            if (hash == AnsiString::npos) return SE_ERR_FNF;
            std::string base = LocateFile(file.substr(0, hash), dir);
            if (base.empty()) return SE_ERR_FNF;
            return OpenWithOpener(NativeFileUrl(AbsoluteNative(base)) + "#" +
                                  cp949::ToUtf8(file.substr(hash + 1)));
        }
        if (mayRun && IsExecutableFile(target)) {
            std::vector<AnsiString> args;
            ParseArguments(params, 0, args);
            const std::string cwd = dir.empty() ? std::string() : ResolvePath(dir);
            int rc = Spawn(target, ToUtf8Args(args), cwd);
            return rc == 0 ? ShellExecuteOk : SpawnErrorToResult(rc);
        }
        return OpenWithOpener(AbsoluteNative(target));
    }
};

TDefaultProcesses& DefaultProcesses() {
    static TDefaultProcesses p;
    return p;
}

IProcessService* g_processes = nullptr;  // nullptr: the default

}  // namespace

namespace {
// Whether a worker of the pool is still a thread of this process: the pool's wait ends when
// its workers' own code has, before the system has ended the threads.
bool PoolThreadsLeft() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return false;
    bool left = false;
    while (dirent* e = ::readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        char path[64], name[32] = {};
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = ::read(fd, name, sizeof name - 1);
        ::close(fd);
        if (n > 0 && std::strncmp(name, "Thread (pooled)", 15) == 0) left = true;
    }
    ::closedir(tasks);
    return left;
}
}  // namespace

void QuietWorkersBeforeFork() {
    QThreadPool::globalInstance()->waitForDone();
    // An ending thread gives its caches back to the allocator under a lock: a fork then would
    // leave the child that lock held for good. Two seconds at most.
    for (int waited = 0; waited < 2000 && PoolThreadsLeft(); ++waited) ::usleep(1000);
}

std::vector<AnsiString> SplitCommandLine(const AnsiString& s) {
    std::vector<AnsiString> out;
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n && IsBlank(s[i])) ++i;
    if (i >= n) return out;
    // The program part keeps its backslashes: it is a Windows path.
    AnsiString program;
    if (s[i] == '"') {
        ++i;
        while (i < n && s[i] != '"') program += s[i++];
        if (i < n) ++i;
    } else {
        while (i < n && !IsBlank(s[i])) program += s[i++];
    }
    out.push_back(program);
    ParseArguments(s, i, out);
    return out;
}

void SetShellOpenerForTesting(const std::string& nativeProgram) {
    Opener() = nativeProgram.empty() ? "xdg-open" : nativeProgram;
}

IProcessService& Processes() { return g_processes ? *g_processes : DefaultProcesses(); }

IProcessService* SetProcessService(IProcessService* s) {
    IProcessService* previous = g_processes;
    g_processes = s;
    return previous;
}

unsigned WinExec(const AnsiString& cmdLine, int show) {
    return Processes().WinExec(cmdLine, show);
}

int IProcessService::RunAndWait(const AnsiString&, const std::vector<AnsiString>&, unsigned,
                                const std::function<void()>&, const std::vector<AnsiString>&) {
    return RunNotStarted;
}

int RunAndWait(const AnsiString& program, const std::vector<AnsiString>& args, unsigned timeoutMs,
               const std::function<void()>& whileWaiting, const std::vector<AnsiString>& environment) {
    return Processes().RunAndWait(program, args, timeoutMs, whileWaiting, environment);
}

int ShellExecute(void*, const AnsiString& verb, const AnsiString& file, const AnsiString& params,
                 const AnsiString& dir, int show) {
    return Processes().ShellExecute(verb, file, params, dir, show);
}
