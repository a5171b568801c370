#include "platform/rtl/FileLock.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/System.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <time.h>

TFileLock::TFileLock(int fd, int waitMs) : fd_(fd) {
    Acquire(waitMs);
}

TFileLock::TFileLock(const std::string& nativePath, int waitMs) {
    fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    owned_ = fd_ >= 0;
    Acquire(waitMs);
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

void PauseBriefly() {
    timespec pause {0, 5 * 1000000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

TFileLock::~TFileLock() {
    // The lock file goes while still held: a writer that gets it after finds it no longer
    // named and takes the next one. Another's lock file under that name stays.
    struct stat held {}, named {};
    if (!lockPath_.empty() && ::fstat(fd_, &held) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 &&
        SameFile(held, named))
        ::unlink(lockPath_.c_str());
    if (fileFd_ >= 0) ::close(fileFd_);
    if (locked_ && fd_ >= 0) ::flock(fd_, LOCK_UN);
    if (owned_) ::close(fd_);
}

namespace {

// Ends a blocking lock wait of the calling thread at a deadline: a timer signals this
// thread alone, and the signal's handler (installed without SA_RESTART) interrupts the
// wait. The timer repeats after the deadline, so that a signal that came just before the
// wait began cannot leave it waiting for good.
class TLockDeadline {
public:
    explicit TLockDeadline(int waitMs) {
        static const int signo = [] {
            const int s = SIGRTMIN + 3;
            struct sigaction sa {};
            sa.sa_handler = [](int) {};
            sigemptyset(&sa.sa_mask);
            ::sigaction(s, &sa, nullptr);
            return s;
        }();
        sigset_t mine;
        sigemptyset(&mine);
        sigaddset(&mine, signo);
        ::pthread_sigmask(SIG_UNBLOCK, &mine, &oldMask_);
        sigevent ev {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = signo;
        ev._sigev_un._tid = pid_t(::syscall(SYS_gettid));
        if (::timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) return;
        itimerspec when {};
        when.it_value.tv_sec = waitMs / 1000;
        when.it_value.tv_nsec = long(waitMs % 1000) * 1000000L + 1;
        when.it_interval.tv_nsec = 20 * 1000000L;
        armed_ = ::timer_settime(timer_, 0, &when, nullptr) == 0;
        if (!armed_) ::timer_delete(timer_);
    }
    ~TLockDeadline() {
        // Deleting the timer drops a signal of it still pending.
        if (armed_) ::timer_delete(timer_);
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    TLockDeadline(const TLockDeadline&) = delete;
    TLockDeadline& operator=(const TLockDeadline&) = delete;
    bool Armed() const { return armed_; }

private:
    timer_t timer_ {};
    sigset_t oldMask_ {};
    bool armed_ = false;
};

}  // namespace

namespace {

// Locks fd, waiting until the tick count until at most: 0, EWOULDBLOCK when another process
// held the lock all that time, or the errno of a lock the file cannot take.
int LockUntil(int fd, Int64 until) {
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (rc == 0) return 0;
    if (errno != EWOULDBLOCK) return errno;
    const Int64 waitMs = until - Int64(GetTickCount64());
    if (waitMs <= 0) return EWOULDBLOCK;
    // Waiting in the kernel's queue serves the writers in turn; trying again and again lets
    // one that locks right after its own unlock keep the file from the others.
    TLockDeadline deadline {int(waitMs)};
    for (;;) {
        if (deadline.Armed() ? ::flock(fd, LOCK_EX) == 0 : ::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR && errno != EWOULDBLOCK) return errno;
        if (Int64(GetTickCount64()) >= until) return EWOULDBLOCK;
        if (!deadline.Armed()) {
            // No timer to be had: the old way, trying every few milliseconds.
            PauseBriefly();
        }
    }
}

}  // namespace

void TFileLock::Acquire(int waitMs) {
    if (fd_ < 0) return;
    const int rc = LockUntil(fd_, Int64(GetTickCount64()) + std::max(waitMs, 0));
    locked_ = rc == 0;
    busy_ = rc == EWOULDBLOCK;
}

TFileLock::TFileLock(const TRewrite& target, int waitMs) {
    const Int64 until = Int64(GetTickCount64()) + std::max(waitMs, 0);
    const int beside = LockBeside(target.File, until);
    if (beside == EWOULDBLOCK) {
        busy_ = true;
        return;
    }
    // The file's own lock too: a writer that could not make the lock file takes that alone.
    LockFile(target.File, until);
    if (busy_) return;
    locked_ = fileFd_ >= 0 || fd_ >= 0;
    if (locked_)
        error_ = 0;
    else if (error_ == ENOENT && beside != 0)
        error_ = beside;  // no file and no lock file to be made: the folder's refusal says why
}

namespace {

// ".name.lock" beside the file: never a name of the temporary files (six letters after the dot).
std::string LockFileOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return file.substr(0, at) + "." + file.substr(at) + ".lock";
}

}  // namespace

// Every writer that may make files in the folder can make the lock file (write and enter
// suffice, no listing), and opens it for reading alone, which flock needs. 0 when held,
// EWOULDBLOCK when held by another all the wait, or the errno that kept it from being had.
int TFileLock::LockBeside(const std::string& file, Int64 until) {
    const std::string path = LockFileOf(file);
    for (;;) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            // Readable by the other users' writers whatever this process's umask.
            if (fd >= 0) ::fchmod(fd, 0644);
        }
        if (fd < 0) {
            const int err = errno;
            const bool late = Int64(GetTickCount64()) >= until;
            // Made by another writer just now: once more.
            if (err == EEXIST && !late) continue;
            // Made by another writer and not yet opened to all: it will be in a moment.
            struct stat there {};
            if (err == EACCES && !late && ::lstat(path.c_str(), &there) == 0) {
                PauseBriefly();
                continue;
            }
            return err;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return S_ISDIR(held.st_mode) ? EISDIR : EINVAL;
        }
        const int rc = LockUntil(fd, until);
        if (rc != 0) {
            ::close(fd);
            return rc;
        }
        if (::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
            fd_ = fd;
            owned_ = true;
            lockPath_ = path;
            return 0;
        }
        // Its holder removed it on release: the next one is made or taken.
        ::close(fd);
        if (Int64(GetTickCount64()) >= until) return EWOULDBLOCK;
    }
}

// Locks the file that path names now: a rewrite that replaced it while this process waited
// leaves the lock on the old file, which nobody writes any more, and the new one is locked.
void TFileLock::LockFile(const std::string& file, Int64 until) {
    for (;;) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        const int rc = LockUntil(fd, until);
        if (rc != 0) {
            ::close(fd);
            error_ = rc == EWOULDBLOCK ? 0 : rc;
            busy_ = rc == EWOULDBLOCK;
            return;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && SameFile(held, named)) {
            fileFd_ = fd;
            return;
        }
        ::close(fd);
        if (Int64(GetTickCount64()) >= until) {
            busy_ = true;
            return;
        }
    }
}

int FollowLinks(const std::string& nativePath, std::string& resolved) {
    // Walked a component at a time, as the kernel walks it: every link on the way, not only
    // the last, is judged by the folder that holds it.
    std::vector<std::string> rest;  // what is left to walk, the next component last
    auto push = [&rest](const std::string& path) {
        std::vector<std::string> parts;
        for (std::size_t at = 0; at <= path.size();) {
            std::size_t slash = path.find('/', at);
            if (slash == std::string::npos) slash = path.size();
            if (slash > at) parts.push_back(path.substr(at, slash - at));
            at = slash + 1;
        }
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    std::string walked = !nativePath.empty() && nativePath[0] == '/' ? std::string() : std::string(".");
    push(nativePath);
    bool followed = false;
    int links = 0;
    const uid_t me = ::geteuid();
    while (!rest.empty()) {
        const std::string part = rest.back();
        rest.pop_back();
        if (part == ".") continue;
        const std::string next = walked + "/" + part;
        struct stat link {};
        if (::lstat(next.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            walked = next;
            continue;
        }
        struct stat folder {};
        const std::string holder = walked.empty() ? std::string("/") : walked;
        if (::stat(holder.c_str(), &folder) != 0) return errno;
        if ((folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) && link.st_uid != me &&
            link.st_uid != folder.st_uid)
            return EACCES;
        if (++links > 40) return ELOOP;
        std::string to(std::size_t(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
        ssize_t n;
        while ((n = ::readlink(next.c_str(), to.data(), to.size())) == ssize_t(to.size())) to.resize(to.size() * 2);
        if (n <= 0) return n < 0 ? errno : ENOENT;
        to.resize(std::size_t(n));
        if (to[0] == '/') walked.clear();
        push(to);
        followed = true;
    }
    if (!followed)
        resolved = nativePath;
    else
        resolved = walked.empty() ? std::string("/") : walked.compare(0, 2, "./") == 0 ? walked.substr(2) : walked;
    return 0;
}

namespace writecount {
namespace {
std::atomic<long> gCounted {0};
std::atomic<long> gKillAt {0};
}  // namespace

void KillAt(long n) {
    gCounted = 0;
    gKillAt = n;
}

void Count() {
    const long n = ++gCounted;
    const long at = gKillAt.load(std::memory_order_relaxed);
    if (at > 0 && n >= at) ::kill(::getpid(), SIGKILL);
}

long Counted() {
    return gCounted;
}

}  // namespace writecount

namespace tempfile {
namespace {

// Whole files go out in pieces of this size, each counted: a kill can then fall inside one.
constexpr std::size_t kChunk = 64 * 1024;

void SplitPath(const std::string& target, std::string& dir, std::string& base) {
    std::size_t slash = target.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    base = slash == std::string::npos ? target : target.substr(slash + 1);
}

}  // namespace

int CreateBeside(const std::string& target, std::string& tmpPath) {
    std::string dir, base;
    SplitPath(target, dir, base);
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmpPath = (dir == "." ? std::string() : dir) + "." + base + ".XXXXXX";
        int fd = ::mkstemp(tmpPath.data());
        if (fd < 0) return -1;
        // A cleaner may have taken the file between mkstemp and flock: it is then gone (or
        // another file) and a fresh name is tried.
        struct stat mine {}, named {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::stat(tmpPath.c_str(), &named) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

void RemoveStale(const std::string& target) {
    std::string dir, base;
    SplitPath(target, dir, base);
    const std::string prefix = "." + base + ".";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string path = (dir == "." ? std::string() : dir) + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

// The process's file-creation mask, read without changing it (umask() can only set it).
mode_t CurrentUmask() {
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return mode_t(mask);
    }
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::string Folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? std::string(dir) : std::string("/tmp");
}

namespace {

std::string TempFolder() {
    return Folder();
}

// Writes all of data at offset 0 of fd and cuts the file there; 0 or the errno.
int WriteAllAt(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        writecount::Count();
        const ssize_t n = ::pwrite(fd, data + done, std::min(size - done, kChunk), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    return ::ftruncate(fd, off_t(size)) == 0 && ::fsync(fd) == 0 ? 0 : errno;
}

// The whole content of fd from offset 0; false and errno on a failed read.
bool ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, std::size_t(n));
        at += n;
    }
}

// For a folder that takes no new file while its file may be written: the old bytes go to a
// temporary file in the temporary folder, synced, before the new ones are written over the
// file and synced; a failed write puts the old bytes back. Until the new bytes are whole on
// disk the old ones are kept there, so even a crash in between loses nothing.
int Overwrite(const std::string& target, const char* data, std::size_t size, std::string* unmade) {
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    std::string old, keptPath;
    std::string dir, base;
    SplitPath(target, dir, base);
    int err = 0;
    const bool read = ReadAll(fd, old);
    const int kept = read ? CreateBeside(TempFolder() + "/" + base, keptPath) : -1;
    if (kept < 0) {
        err = errno;
        ::close(fd);
        if (read && unmade) *unmade = TempFolder() + "/." + base + ".XXXXXX";
        return err;
    }
    err = WriteAllAt(kept, old.data(), old.size());
    if (err == 0) {
        err = WriteAllAt(fd, data, size);
        // The old bytes back; kept aside still when even that fails.
        if (err != 0 && WriteAllAt(fd, old.data(), old.size()) != 0) keptPath.clear();
    }
    if (!keptPath.empty()) ::unlink(keptPath.c_str());
    ::close(kept);
    ::close(fd);
    return err;
}

}  // namespace

int Write(const std::string& target, const char* data, std::size_t size, int mode, bool replace,
          std::string* unmade) {
    std::string tmp;
    int fd = CreateBeside(target, tmp);
    if (fd < 0) {
        const int err = errno;
        // A folder that refuses the temporary file may still let its file be written.
        if (replace && (err == EACCES || err == EPERM)) {
            struct stat st {};
            if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return Overwrite(target, data, size, unmade);
        }
        return err;
    }
    // Renamed while still open: the lock keeps a cleaner from taking the file first.
    auto fail = [&](int err) {
        ::unlink(tmp.c_str());
        ::close(fd);
        return err;
    };
    if (const int err = WriteAllAt(fd, data, size)) return fail(err);
    const mode_t bits = mode >= 0 ? mode_t(mode) : mode_t(0666 & ~CurrentUmask());
    if (::fchmod(fd, bits) != 0 || ::fsync(fd) != 0) return fail(errno);
    writecount::Count();
    if (replace) {
        if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
    } else if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return fail(errno);
        // File systems without the flag: a hard link fails on an existing name as well.
        if (::link(tmp.c_str(), target.c_str()) != 0) return fail(errno);
        ::unlink(tmp.c_str());
    }
    ::close(fd);
    RemoveStale(target);
    return 0;
}

int ReplaceKeeping(const std::string& target, const char* data, std::size_t size, const struct stat& like) {
    // A file of several names would lose the others.
    if (like.st_nlink > 1) return EPERM;
    std::string tmp;
    const int fd = CreateBeside(target, tmp);
    if (fd < 0) return errno == EACCES || errno == EPERM ? EPERM : errno;
    auto fail = [&](int err) {
        ::unlink(tmp.c_str());
        ::close(fd);
        return err;
    };
    if (const int err = WriteAllAt(fd, data, size)) return fail(err);
    struct stat made {};
    if (::fstat(fd, &made) != 0) return fail(errno);
    if ((made.st_uid != like.st_uid || made.st_gid != like.st_gid) && ::fchown(fd, like.st_uid, like.st_gid) != 0)
        return fail(EPERM);
    // Set after the owner: a change of owner drops the set-id bits.
    if (::fchmod(fd, like.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0) return fail(EPERM);
    if (made.st_uid != like.st_uid || made.st_gid != like.st_gid || (made.st_mode & 07777) != (like.st_mode & 07777))
        return fail(EPERM);
    if (::fsync(fd) != 0) return fail(errno);
    writecount::Count();
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        return fail(err == EACCES || err == EPERM ? EPERM : err);
    }
    ::close(fd);
    RemoveStale(target);
    return 0;
}

}  // namespace tempfile
