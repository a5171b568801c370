#pragma once
// Children watched for waits: a test of "never waits on what another process planted or
// holds" sees the wait itself (the child asleep in an open, a lock or a pause) instead of
// timing it on a shared machine.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/TestSupport.h"

namespace zvtest {

// The call a process sleeps in when it waits on something another process holds or made: an
// open (a FIFO), a lock or a pause; "" while it runs or sleeps in anything else.
inline std::string WaitingIn(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos || close + 2 >= all.size() || all[close + 2] != 'S') return "";
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(syscall >> number)) return "";
    static const std::map<long, std::string> waits = {{2, "open"},   {257, "openat"},   {72, "fcntl"},
                                                      {73, "flock"}, {35, "nanosleep"}, {230, "clock_nanosleep"}};
    auto it = waits.find(number);
    return it == waits.end() ? std::string() : it->second;
}

// Runs body in a child (bounded in CPU time) and watches it until it ends: its exit code, or
// -1 when it was seen asleep in such a wait (waited names the call; the child is killed).
// With watchAtOnce false the watch starts when the body calls the function it is given.
inline int RunWatched(const std::function<int(const std::function<void()>& watchFromHere)>& body, std::string& waited,
               bool watchAtOnce = true) {
    int start[2];
    if (::pipe(start) != 0) return -2;
    const pid_t pid = StartChild([&] {
        ::close(start[0]);
        BoundChildTime(30);
        return body([&] {
            const char b = 'w';
            if (::write(start[1], &b, 1) != 1) std::_Exit(104);
        });
    });
    ::close(start[1]);
    ::fcntl(start[0], F_SETFL, O_NONBLOCK);
    bool watching = watchAtOnce;
    int seen = 0;
    std::string last;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ::close(start[0]);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        char b;
        if (!watching && ::read(start[0], &b, 1) == 1) watching = true;
        const std::string now = watching ? WaitingIn(pid) : std::string();
        // Seen three times in a row: a wait, not a passing moment of an open.
        seen = !now.empty() && now == last ? seen + 1 : !now.empty();
        last = now;
        if (seen >= 3) {
            waited = now;
            ::kill(pid, SIGKILL);
            WaitChild(pid);
            ::close(start[0]);
            return -1;
        }
        ::usleep(2000);
    }
}

inline int RunWatched(const std::function<int()>& body, std::string& waited) {
    return RunWatched([&](const std::function<void()>&) { return body(); }, waited);
}

}  // namespace zvtest
