#pragma once
// The system calls that look a file up by its path (stat, lstat, access, readlink, an
// extended attribute by name), counted in a child traced by this process: what a piece of
// code costs the file system, whoever's library makes the calls.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace zvtest {

// Whether this machine's calls can be told apart here.
inline bool CanCountPathLookups() {
#if defined(__x86_64__)
    return true;
#else
    return false;
#endif
}

// Runs body in a child (on one thread): its exit code (128 + signal when killed), and in
// lookups the calls it made that look a path up.
inline int CountPathLookups(const std::function<int()>& body, long& lookups) {
    lookups = 0;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(95);
        ::raise(SIGSTOP);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(long(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
    bool entering = true;
    int deliver = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(long(deliver))) != 0) return -1;
        deliver = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status);
            continue;
        }
#if defined(__x86_64__)
        if (entering) {
            user_regs_struct r {};
            if (::ptrace(PTRACE_GETREGS, pid, nullptr, &r) == 0) {
                const long nr = long(r.orig_rax);
                // fstat goes through newfstatat or statx with an empty path: no lookup.
                if (nr == SYS_stat || nr == SYS_lstat || nr == SYS_access || nr == SYS_faccessat ||
                    nr == SYS_faccessat2 || nr == SYS_readlink || nr == SYS_readlinkat || nr == SYS_getxattr ||
                    nr == SYS_lgetxattr || (nr == SYS_newfstatat && !(r.r10 & AT_EMPTY_PATH)) ||
                    (nr == SYS_statx && !(r.rdx & AT_EMPTY_PATH)))
                    ++lookups;
            }
        }
#endif
        entering = !entering;
    }
}

}  // namespace zvtest
