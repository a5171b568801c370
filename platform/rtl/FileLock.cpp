#include "platform/rtl/FileLock.h"

#include "platform/rtl/NewFiles.h"

#include "platform/rtl/SaveJournal.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/System.h"

#include <dirent.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <time.h>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

void PauseBriefly() {
    timespec pause {0, 5 * 1000000};
    ::nanosleep(&pause, nullptr);
}

// Opens a name in a folder others may write: never through a link, never waiting on a FIFO
// or a device that was put there, and only a plain file (or a folder where folders asked).
int OpenPlanted(const std::string& path, int flags, bool folderToo = false) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (folderToo && S_ISDIR(st.st_mode)))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

// ---- Accounts -------------------------------------------------------------------------------
TAccount AccountOfUser(uid_t uid) {
    TAccount account;
    account.Uid = uid;
    std::vector<char> buffer(16384);
    struct passwd pw {}, *found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return account;
    account.Gid = pw.pw_gid;
    int count = 64;
    std::vector<gid_t> groups(std::size_t(count), 0);
    if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
        groups.resize(std::size_t(count));
        if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) count = 0;
    }
    groups.resize(std::size_t(std::max(count, 0)));
    account.Groups = std::move(groups);
    return account;
}

namespace {

// The account a process acts as on files, from /proc: false when it cannot be read (gone,
// or hidden from this user).
bool AccountOfProcess(pid_t pid, TAccount& account) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) return false;
    bool uid = false, gid = false;
    account.Groups.clear();
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        unsigned long real = 0, effective = 0, saved = 0, fs = 0;
        if (key == "Uid:" && (fields >> real >> effective >> saved >> fs)) {
            account.Uid = uid_t(fs);
            uid = true;
        } else if (key == "Gid:" && (fields >> real >> effective >> saved >> fs)) {
            account.Gid = gid_t(fs);
            gid = true;
        } else if (key == "Groups:") {
            for (unsigned long g; fields >> g;) account.Groups.push_back(gid_t(g));
        }
    }
    return uid && gid;
}

bool InGroup(const TAccount& account, gid_t gid) {
    return account.Gid == gid || std::find(account.Groups.begin(), account.Groups.end(), gid) != account.Groups.end();
}

constexpr std::uint16_t kAclUser = 0x02, kAclGroupObj = 0x04, kAclGroup = 0x08;
constexpr std::uint16_t kAclWrite = 0x02;

}  // namespace

bool ReadAcl(const std::string& path, const char* attribute, std::vector<TAclEntry>& entries) {
    char buffer[4096];
    const ssize_t n = ::getxattr(path.c_str(), attribute, buffer, sizeof buffer);
    if (n < 4 || (n - 4) % 8 != 0) return false;
    for (ssize_t at = 4; at < n; at += 8) {
        TAclEntry e {};
        std::memcpy(&e.Tag, buffer + at, 2);
        std::memcpy(&e.Perm, buffer + at + 2, 2);
        std::memcpy(&e.Id, buffer + at + 4, 4);
        entries.push_back(e);
    }
    return true;
}

namespace {

// Whether account has every permission of want (4 read, 2 write, 1 search) on path (st: its
// stat), by its mode bits and its access ACL, as the kernel would decide.
bool MayAccess(const TAccount& account, const std::string& path, const struct stat& st, unsigned want) {
    if (account.Uid == 0) return (want & 1) == 0 || (st.st_mode & 0111) != 0 || S_ISDIR(st.st_mode);
    auto grants = [want](unsigned perm) { return (perm & want) == want; };
    if (account.Uid == st.st_uid) return grants((st.st_mode >> 6) & 7);
    std::vector<TAclEntry> acl;
    if (ReadAcl(path, "system.posix_acl_access", acl)) {
        // Named users and every group entry count through the mask, which the group bits show.
        const unsigned mask = (st.st_mode >> 3) & 7;
        bool groupMatched = false, groupGrants = false;
        for (const TAclEntry& e : acl) {
            if (e.Tag == kAclUser && e.Id == account.Uid) return grants(e.Perm & mask);
            if ((e.Tag == kAclGroupObj && InGroup(account, st.st_gid)) || (e.Tag == kAclGroup && InGroup(account, e.Id))) {
                groupMatched = true;
                groupGrants = groupGrants || grants(e.Perm & mask);
            }
        }
        if (groupMatched) return groupGrants;
        return grants(st.st_mode & 7);
    }
    if (InGroup(account, st.st_gid)) return grants((st.st_mode >> 3) & 7);
    return grants(st.st_mode & 7);
}

}  // namespace

bool MayWrite(const TAccount& account, const std::string& path, const struct stat& st) {
    return MayAccess(account, path, st, 2);
}

bool MayReach(const TAccount& account, const std::string& path) {
    if (account.Uid == 0) return true;
    std::string at;
    std::size_t from = 0;
    if (!path.empty() && path[0] == '/') {
        at = "/";
        from = 1;
    } else {
        at = ".";
    }
    for (;;) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !MayAccess(account, at, st, 1)) return false;
        const std::size_t slash = path.find('/', from);
        if (slash == std::string::npos) return true;
        at = path.substr(0, slash == 0 ? 1 : slash);
        from = slash + 1;
    }
}

// ---- Locks ----------------------------------------------------------------------------------
namespace {

// The files this process holds locked, and the ones whose wait ran out (with their change
// time: a write since means a holder is at work again). Made on first use, as most programs
// lock no file: their start and exit pay nothing for them.
std::mutex gLocksMutex;
std::multiset<std::pair<dev_t, ino_t>>& Held() {
    static std::multiset<std::pair<dev_t, ino_t>>& held = *new std::multiset<std::pair<dev_t, ino_t>>;  // never destroyed: the exit's handlers may still use it
    return held;
}
std::map<std::pair<dev_t, ino_t>, timespec>& WaitedOutFiles() {
    static std::map<std::pair<dev_t, ino_t>, timespec>& waitedOut = *new std::map<std::pair<dev_t, ino_t>, timespec>;  // never destroyed: the exit's handlers may still use it
    return waitedOut;
}

bool WaitedOut(const struct stat& st) {
    std::lock_guard<std::mutex> hold(gLocksMutex);
    auto& waitedOut = WaitedOutFiles();
    auto it = waitedOut.find({st.st_dev, st.st_ino});
    return it != waitedOut.end() && it->second.tv_sec == st.st_ctim.tv_sec && it->second.tv_nsec == st.st_ctim.tv_nsec;
}

void NoteWait(const struct stat& st, bool ranOut) {
    std::lock_guard<std::mutex> hold(gLocksMutex);
    if (ranOut)
        WaitedOutFiles()[{st.st_dev, st.st_ino}] = st.st_ctim;
    else
        WaitedOutFiles().erase({st.st_dev, st.st_ino});
}

// The processes that hold flock locks of the file st, from /proc/locks; false when they
// cannot all be told (no /proc, a lock without its process, or none listed although the file
// is held: a file system that lists its locks under another device).
// How /proc/locks names the file st.
std::string LockId(const struct stat& st) {
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev), (unsigned long)st.st_ino);
    return id;
}

bool FlockHolders(const struct stat& st, std::vector<pid_t>& pids) {
    std::ifstream locks("/proc/locks");
    if (!locks) return false;
    const std::string id = LockId(st);
    pids.clear();
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, type, file;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->" || kind != "FLOCK") continue;
        if (!(fields >> advisory >> type >> pid >> file) || file != id) continue;
        if (pid <= 0) return false;
        pids.push_back(pid_t(pid));
    }
    return !pids.empty();
}

// A writer's mark on the file it writes while it holds a lock of it: an OFD write lock of one
// byte far past any end, at kMarkBase + its pid (OFD locks list no pid). Only a descriptor
// open for writing can take it, so the kernel vouches that its holder may write the file:
// where /proc hides other users' processes, the mark tells a writer's lock from one a mere
// reader took. Marks of different processes never meet; nothing else locks bytes there.
constexpr off_t kMarkBase = off_t(1) << 62;

// The processes that mark the file st as its writers, from /proc/locks.
std::set<pid_t> MarkedWriters(const struct stat& st) {
    std::set<pid_t> pids;
    std::ifstream locks("/proc/locks");
    const std::string id = LockId(st);
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, type, file;
        long pid = 0;
        long long start = 0;
        if (!(fields >> number >> kind) || kind != "OFDLCK") continue;
        if (!(fields >> advisory >> type >> pid >> file >> start) || type != "WRITE" || file != id) continue;
        if (start > kMarkBase && start - kMarkBase < (1LL << 31)) pids.insert(pid_t(start - kMarkBase));
    }
    return pids;
}

// What a holder of a lock must be able to write for the lock to be waited for.
struct TWriterOf {
    std::string Path;
    struct stat St;
};

// True when fd (which this process could not lock) is held only by processes whose
// accounts cannot write what the lock keeps: such a lock keeps no writer out. A holder this
// process may not look at (/proc hiding other users) is a writer when it marks the file
// (TWriterMark); with marksTell, one that does not is taken for what it is, a reader: every
// writer of this program marks a plain file before it locks it.
// marksOnLocked: the marks are looked for on the locked file itself (a journal, which its
// writers mark), not on what the lock keeps.
bool HeldByNoWriter(int fd, const TWriterOf& of, bool marksTell = false, bool marksOnLocked = false) {
    struct stat locked {};
    std::vector<pid_t> pids;
    if (::fstat(fd, &locked) != 0 || !FlockHolders(locked, pids)) return false;
    const struct stat& markedFile = marksOnLocked ? locked : of.St;
    std::set<pid_t> marked;
    bool marksRead = false;
    for (pid_t pid : pids) {
        if (pid == ::getpid()) return false;
        TAccount account;
        if (AccountOfProcess(pid, account)) {
            if (MayWrite(account, of.Path, of.St)) return false;
            continue;
        }
        // Gone meanwhile (its lock with it, or about to be), or hidden.
        if (!marksTell || !S_ISREG(markedFile.st_mode) || (::kill(pid, 0) != 0 && errno == ESRCH)) return false;
        if (!marksRead) {
            marked = MarkedWriters(markedFile);
            marksRead = true;
            // The marks of the locked file tell only where this process's own is listed: a file
            // system that takes no such lock, or lists it elsewhere, hides the writers' too.
            if (marksOnLocked && marked.count(::getpid()) == 0) return false;
        }
        if (marked.count(pid) != 0) return false;
    }
    return true;
}

// Interrupts a blocking lock wait of the calling thread every sliceMs, so that the wait can
// look at its holders: a timer signals this thread alone, and the signal's handler (installed
// without SA_RESTART) interrupts the wait. The timer repeats, so that a signal that came just
// before the wait began cannot leave it waiting for good.
class TLockDeadline {
public:
    explicit TLockDeadline(int sliceMs) {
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
        when.it_value.tv_sec = sliceMs / 1000;
        when.it_value.tv_nsec = long(sliceMs % 1000) * 1000000L + 1;
        when.it_interval = when.it_value;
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

// What a holder of a lock is doing, from /proc/<pid>/stat: its state letter and the CPU
// ticks it has taken; false when that cannot be read.
bool HolderActivity(pid_t pid, char& state, unsigned long long& ticks) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!in || !std::getline(in, all)) return false;
    // The command name may hold spaces and parentheses: the fields follow its last ')'.
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(all.substr(close + 1));
    std::string skip;
    unsigned long long user = 0, system = 0;
    fields >> state;
    for (int i = 0; i < 10; ++i) fields >> skip;  // ppid to cmajflt
    if (!(fields >> user >> system)) return false;
    ticks = user + system;
    return true;
}

}  // namespace

// A wait for a lock counts the time its holders sit idle, up to the wait given: a holder
// that runs, waits for a processor or waits on the disk is at work on the file (on a loaded
// machine a rewrite of tens of milliseconds takes seconds), and one whose place another
// holder took has finished. A holder at work is waited for kWorkingWaitFactor times the wait
// at most, so that a holder busy at something else forever cannot hold a save for good.
// Where the holders cannot be seen, the wait counts the clock alone.
class TLockWait {
public:
    static constexpr int kWorkingWaitFactor = 6;
    static constexpr int kSliceMs = 100;

    explicit TLockWait(int waitMs)
        : start_(Int64(GetTickCount64())), last_(start_), waitMs_(std::max(waitMs, 0)), idleLeft_(waitMs_),
          hardUntil_(start_ + Int64(waitMs_) * kWorkingWaitFactor) {}

    // Whether the wait ran out.
    bool Over() const { return idleLeft_ <= 0 || Int64(GetTickCount64()) >= hardUntil_; }
    // Whether the wait's plain time ran out, for what no holder stands behind (a lock file
    // being made).
    bool Late() const { return Over() || Int64(GetTickCount64()) >= start_ + waitMs_; }
    // Past the live-save bound the window is given its turn, and the user may end the wait.
    bool Stopped() {
        if (stopped_ || Int64(GetTickCount64()) < start_ + savejournal::kLiveWaitMs) return stopped_;
        const filewait::THook hook = filewait::Hook();
        if (hook == nullptr) return false;
        if (ended_ == nullptr) ended_ = filewait::Ended();
        stopped_ = !hook();
        return stopped_;
    }
    ~TLockWait() {
        if (ended_ != nullptr) ended_();
    }
    TLockWait(const TLockWait&) = delete;
    TLockWait& operator=(const TLockWait&) = delete;
    int SliceMs() const { return int(std::clamp<Int64>(idleLeft_, 1, kSliceMs)); }

    // Counts the time since the last look against the wait unless a holder of the file st
    // worked meanwhile.
    void Look(const struct stat& st) {
        const Int64 now = Int64(GetTickCount64()), elapsed = now - last_;
        last_ = now;
        std::vector<pid_t> pids;
        std::map<pid_t, unsigned long long> seen;
        bool working = false;
        if (FlockHolders(st, pids)) {
            for (pid_t pid : pids) {
                char state = '?';
                unsigned long long ticks = 0;
                // This process's own lock is not let go while it waits here.
                if (pid == ::getpid() || !HolderActivity(pid, state, ticks)) continue;
                seen[pid] = ticks;
                const auto before = holders_.find(pid);
                working = working || state == 'R' || state == 'D' ||
                          (before != holders_.end() && ticks > before->second) ||
                          (before == holders_.end() && !holders_.empty());
            }
        }
        holders_ = std::move(seen);
        if (!working) idleLeft_ -= elapsed;
    }

private:
    Int64 start_, last_;
    int waitMs_;
    Int64 idleLeft_, hardUntil_;
    std::map<pid_t, unsigned long long> holders_;  // the holders at the last look, with their ticks
    bool stopped_ = false;
    filewait::TEnded ended_ = nullptr;  // told when the wait is over, once the hook was called
};

namespace {

// A lock held only by processes that cannot write the file: passed over, not waited for.
constexpr int kPassedOver = -1;
// A lock file that is no writer's (planted, or no plain file): the file's own lock serves.
constexpr int kNotAWritersLock = -2;

// Locks fd, waiting as wait allows: 0, EWOULDBLOCK when a writer held the lock all that time,
// kPassedOver when no writer holds it (of: what a holder must be able to write; fd's own file
// when null), or the errno of a lock the file cannot take.
int LockUntil(int fd, TLockWait& wait, const TWriterOf* of = nullptr) {
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    struct stat mine {};
    const bool known = ::fstat(fd, &mine) == 0;
    if (rc == 0) {
        if (known) NoteWait(mine, false);
        return 0;
    }
    if (errno != EWOULDBLOCK) return errno;
    TWriterOf self;
    if (of == nullptr && known) {
        self.St = mine;
        self.Path = "/proc/self/fd/" + std::to_string(fd);
        of = &self;
    }
    if (of != nullptr && HeldByNoWriter(fd, *of, true)) return kPassedOver;
    // A holder this process already waited out, and nobody wrote the file since: no second wait.
    if (known && WaitedOut(mine)) return EWOULDBLOCK;
    if (wait.Over()) {
        if (known) NoteWait(mine, true);
        return EWOULDBLOCK;
    }
    // Waiting in the kernel's queue serves the writers in turn; trying again and again lets
    // one that locks right after its own unlock keep the file from the others.
    TLockDeadline deadline {wait.SliceMs()};
    for (;;) {
        if (deadline.Armed() ? ::flock(fd, LOCK_EX) == 0 : ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (known) NoteWait(mine, false);
            return 0;
        }
        if (errno != EINTR && errno != EWOULDBLOCK) return errno;
        if (known) wait.Look(mine);
        if (wait.Stopped()) return EWOULDBLOCK;
        if (known ? wait.Over() : wait.Late()) {
            struct stat now {};
            if (::fstat(fd, &now) == 0) NoteWait(now, true);
            return EWOULDBLOCK;
        }
        if (!deadline.Armed()) {
            // No timer to be had: the old way, trying every few milliseconds.
            PauseBriefly();
        }
    }
}

}  // namespace

bool LockHeldByNoWriter(int fd, const std::string& path, const struct stat& st) {
    TWriterOf of;
    of.Path = path;
    of.St = st;
    return HeldByNoWriter(fd, of, true, true);
}

bool MarkAsWriter(int fd) {
    struct flock mark {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kMarkBase + ::getpid();
    mark.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &mark) == 0;
}

// Marks the plain file of fd as written by this process while the lock is held, through a
// descriptor of it open for writing (none to be had: no mark, and the holder of a lock on it
// is then no writer either where /proc cannot tell).
void TFileLock::Mark(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (markFd_ >= 0) {
        struct stat was {};
        if (::fstat(markFd_, &was) == 0 && SameFile(was, st)) return;
        Unmark();
    }
    int writable = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (writable < 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY) writable = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (writable >= 0) TakeMark(writable);
}

void TFileLock::TakeMark(int writable) {
    // Another lock of this process marks the file already when this fails.
    if (markFd_ < 0 && MarkAsWriter(writable)) {
        markFd_ = writable;
        return;
    }
    ::close(writable);
}

void TFileLock::Unmark() {
    if (markFd_ < 0) return;
    // Explicitly: a descriptor duplicated from the caller's shares its lock.
    struct flock mark {};
    mark.l_type = F_UNLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kMarkBase + ::getpid();
    mark.l_len = 1;
    (void)::fcntl(markFd_, F_OFD_SETLK, &mark);
    ::close(markFd_);
    markFd_ = -1;
}

TFileLock::TFileLock(int fd, int waitMs) : fd_(fd) {
    Acquire(waitMs);
}

TFileLock::TFileLock(const std::string& nativePath, int waitMs) {
    fd_ = OpenPlanted(nativePath, O_RDONLY, true);
    owned_ = fd_ >= 0;
    Acquire(waitMs);
}

void TFileLock::Register(const struct stat& st) {
    std::lock_guard<std::mutex> hold(gLocksMutex);
    Held().insert({st.st_dev, st.st_ino});
    heldDev_ = st.st_dev;
    heldIno_ = st.st_ino;
    registered_ = true;
}

bool TFileLock::HeldHere(const struct stat& st) {
    std::lock_guard<std::mutex> hold(gLocksMutex);
    return Held().count({st.st_dev, st.st_ino}) != 0;
}

TFileLock::~TFileLock() {
    if (registered_) {
        std::lock_guard<std::mutex> hold(gLocksMutex);
        auto& held = Held();
        auto it = held.find({heldDev_, heldIno_});
        if (it != held.end()) held.erase(it);
    }
    // The lock file goes while still held: a writer that gets it after finds it no longer
    // named and takes the next one. Another's lock file under that name stays.
    struct stat held {}, named {};
    if (!lockPath_.empty() && ::fstat(fd_, &held) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 &&
        SameFile(held, named))
        ::unlink(lockPath_.c_str());
    if (fileFd_ >= 0) ::close(fileFd_);
    if (locked_ && fd_ >= 0) ::flock(fd_, LOCK_UN);
    if (owned_) ::close(fd_);
    Unmark();
}

void TFileLock::Acquire(int waitMs) {
    if (fd_ < 0) return;
    TLockWait wait(waitMs);
    Mark(fd_);
    const int rc = LockUntil(fd_, wait);
    locked_ = rc == 0 || rc == kPassedOver;
    busy_ = rc == EWOULDBLOCK;
    struct stat st {};
    if (locked_ && ::fstat(fd_, &st) == 0) Register(st);
}

TFileLock::TFileLock(const TRewrite& target, int waitMs) {
    TLockWait wait(waitMs);
    const int beside = LockBeside(target.File, wait);
    if (beside == EWOULDBLOCK) {
        busy_ = true;
        return;
    }
    // The file's own lock too: a writer that could not make the lock file takes that alone.
    LockFile(target.File, wait);
    if (busy_) return;
    // A lock file planted where no file is yet: nothing of a writer's to keep out, and the
    // new file goes in by a rename, whole.
    locked_ = fileFd_ >= 0 || fd_ >= 0 || fileFree_ || (beside == kNotAWritersLock && error_ == ENOENT);
    if (locked_)
        error_ = 0;
    else if (error_ == ENOENT && beside > 0)
        error_ = beside;  // no file and no lock file to be made: the folder's refusal says why
    struct stat st {};
    if (locked_ && ::stat(target.File.c_str(), &st) == 0) Register(st);
}

namespace {

// ".name.lock" beside the file: never a name of the temporary files (six letters after the dot).
std::string LockFileOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
    return file.substr(0, at) + "." + file.substr(at) + ".lock";
}

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
}

// What a lock file's maker or holder must be able to write: the file, or, while it is not
// there, its folder (to make it).
bool WriterOf(const std::string& file, TWriterOf& of) {
    if (::stat(file.c_str(), &of.St) == 0 && S_ISREG(of.St.st_mode)) {
        of.Path = file;
        return true;
    }
    of.Path = FolderOf(file);
    return ::stat(of.Path.c_str(), &of.St) == 0;
}

}  // namespace

// Every writer that may make files in the folder can make the lock file (write and enter
// suffice, no listing), and opens it for reading alone, which flock needs. 0 when held,
// EWOULDBLOCK when held by another writer all the wait, kNotAWritersLock for one to be passed
// over, or the errno that kept it from being had.
int TFileLock::LockBeside(const std::string& file, TLockWait& wait) {
    const std::string path = LockFileOf(file);
    TWriterOf of;
    const bool judged = WriterOf(file, of);
    // Marked before the lock file is taken: a writer holding it is never seen unmarked.
    if (judged && of.Path == file) {
        const int writable = OpenPlanted(file, O_RDWR);
        if (writable >= 0) TakeMark(writable);
    }
    for (;;) {
        int fd = OpenPlanted(path, O_RDONLY);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            // Readable by the other users' writers whatever this process's umask.
            if (fd >= 0) ::fchmod(fd, 0644);
        }
        if (fd < 0) {
            const int err = errno;
            const bool late = wait.Late();
            // Made by another writer just now: once more.
            if (err == EEXIST && !late) continue;
            // Made by another writer and not yet opened to all: it will be in a moment. One
            // that stays shut, or that no writer made, keeps nobody out.
            struct stat there {};
            if (err == EACCES && ::lstat(path.c_str(), &there) == 0 && S_ISREG(there.st_mode)) {
                timespec now {};
                ::clock_gettime(CLOCK_REALTIME, &now);
                const bool writers = !judged || MayWrite(AccountOfUser(there.st_uid), of.Path, of.St);
                if (writers && !late && now.tv_sec - there.st_ctim.tv_sec < 2) {
                    PauseBriefly();
                    continue;
                }
                return kNotAWritersLock;
            }
            return err == EINVAL || err == ELOOP ? kNotAWritersLock : err;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) != 0) {
            ::close(fd);
            return kNotAWritersLock;
        }
        // Made by an account that cannot write the file: planted, not a writer's.
        if (judged && held.st_uid != ::geteuid() && !MayWrite(AccountOfUser(held.st_uid), of.Path, of.St)) {
            ::close(fd);
            return kNotAWritersLock;
        }
        const int rc = LockUntil(fd, wait, judged ? &of : nullptr);
        if (rc != 0) {
            ::close(fd);
            return rc == kPassedOver ? kNotAWritersLock : rc;
        }
        if (::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
            fd_ = fd;
            owned_ = true;
            lockPath_ = path;
            return 0;
        }
        // Its holder removed it on release: the next one is made or taken.
        ::close(fd);
        if (wait.Over()) return EWOULDBLOCK;
    }
}

// Locks the file that path names now: a rewrite that replaced it while this process waited
// leaves the lock on the old file, which nobody writes any more, and the new one is locked.
void TFileLock::LockFile(const std::string& file, TLockWait& wait) {
    for (;;) {
        int fd = OpenPlanted(file, O_RDONLY);
        if (fd < 0 && errno == EACCES) fd = OpenPlanted(file, O_WRONLY);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        Mark(fd);
        const int rc = LockUntil(fd, wait);
        if (rc == kPassedOver) {
            // Held by no writer: the lock file, when there is one, keeps the writers apart.
            ::close(fd);
            fileFree_ = true;
            return;
        }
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
        if (wait.Over()) {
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
        if ((folder.st_mode & (S_IWGRP | S_IWOTH)) && link.st_uid != me && link.st_uid != folder.st_uid &&
            link.st_uid != 0)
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

namespace filewait {
namespace {
std::atomic<THook> gHook {nullptr};
std::atomic<TEnded> gEnded {nullptr};
}  // namespace
void SetHook(THook hook, TEnded ended) {
    gEnded = ended;
    gHook = hook;
}
THook Hook() { return gHook.load(); }
TEnded Ended() { return gEnded.load(); }

namespace {
std::atomic<int> gUnderWay {0};
std::atomic<TAllOver> gAllOver {nullptr};
}  // namespace
TUnderWay::TUnderWay() { ++gUnderWay; }
TUnderWay::~TUnderWay() {
    if (--gUnderWay == 0)
        if (const TAllOver over = gAllOver.load()) over();
}
bool UnderWay() { return gUnderWay.load() > 0; }
void SetAllOver(TAllOver over) { gAllOver = over; }
}  // namespace filewait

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

namespace flushcount {
namespace {
std::atomic<long> gFlushes {0};
std::atomic<THook> gHook {nullptr};
}  // namespace

void SetHookForTesting(THook hook) { gHook = hook; }

int Sync(int fd) {
    ++gFlushes;
    if (const THook hook = gHook.load()) hook(fd);
    return ::fsync(fd);
}

int DataSync(int fd) {
    ++gFlushes;
    if (const THook hook = gHook.load()) hook(fd);
    return ::fdatasync(fd);
}

long Counted() { return gFlushes; }

}  // namespace flushcount

namespace listedstat {
namespace {
std::atomic<long> gLookUps {0};
// Bounded: past it the oldest looks are forgotten, and names are looked up again.
constexpr std::size_t kKept = std::size_t(1) << 17;
std::mutex& KeptMutex() {
    static std::mutex& m = *new std::mutex;
    return m;
}
std::unordered_map<std::string, struct stat>& Kept() {
    static auto& kept = *new std::unordered_map<std::string, struct stat>;  // never destroyed: opens may run at exit
    return kept;
}
}  // namespace

int Stat(const std::string& path, ino_t listed, struct stat& st) {
    std::string key;
    if (listed != 0) {
        key = path;
        key.push_back('\0');
        key.append(reinterpret_cast<const char*>(&listed), sizeof listed);
        std::lock_guard<std::mutex> hold(KeptMutex());
        const auto it = Kept().find(key);
        if (it != Kept().end()) {
            st = it->second;
            return 0;
        }
    }
    ++gLookUps;
    if (::lstat(path.c_str(), &st) != 0) return -1;
    if (listed != 0) {
        std::lock_guard<std::mutex> hold(KeptMutex());
        if (Kept().size() >= kKept) Kept().clear();
        Kept().emplace(std::move(key), st);
    }
    return 0;
}

long Counted() { return gLookUps; }

}  // namespace listedstat

namespace tempfile {
namespace {

// Whole files go out in pieces of this size, each counted: a kill can then fall inside one.
constexpr std::size_t kChunk = 64 * 1024;

constexpr const char* kAclName = "system.posix_acl_access";

// What one open removes at most of what killed writers left: the rest goes at the next ones,
// so that no open pays for thousands of names another account planted.
constexpr int kStaleRemovedPerScan = 64;

void SplitPath(const std::string& target, std::string& dir, std::string& base) {
    std::size_t slash = target.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    base = slash == std::string::npos ? target : target.substr(slash + 1);
}

}  // namespace

std::string RandomSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string s;
    for (int i = 0; i < 6; ++i) s += letters[rd() % 62];
    return s;
}

int CreateLocked(std::string& pattern, mode_t mode) {
    const std::size_t at = pattern.size() - 6;
    for (int attempt = 0; attempt < 64; ++attempt) {
        pattern.replace(at, 6, RandomSuffix());
        // Never handed to a program this one starts.
        const int fd = ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // A cleaner may have taken the file between its making and its lock: it is then gone
        // (or another file) and a fresh name is tried.
        struct stat mine {}, named {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::lstat(pattern.c_str(), &named) == 0 &&
            SameFile(mine, named))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

std::string PatternBeside(const std::string& target) {
    std::string dir, base;
    SplitPath(target, dir, base);
    return (dir == "." ? std::string() : dir) + "." + base + kOwnInfix + "XXXXXX";
}

bool IsOwnName(const std::string& name, const std::string& base) {
    const std::size_t infix = sizeof kOwnInfix - 1;
    return name.size() == 1 + base.size() + infix + 6 && name[0] == '.' && name.compare(1, base.size(), base) == 0 &&
           name.compare(1 + base.size(), infix, kOwnInfix) == 0;
}

int CreateBeside(const std::string& target, std::string& tmpPath) {
    tmpPath = PatternBeside(target);
    return CreateLocked(tmpPath, 0600);
}

void RemoveStale(const std::string& target) {
    std::string dir, base;
    SplitPath(target, dir, base);
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d))
        if (IsOwnName(e->d_name, base)) names.push_back(e->d_name);
    ::closedir(d);
    RemoveStaleNames(dir, names);
}

namespace {
std::atomic<int> gLeftoverClockShift {0};

// Whether st was made, written and changed long enough ago that no writer is at it: the
// change time counts too, as a copy's maker may set an old modification time on it.
bool OldEnough(const struct stat& st, const timespec& now) {
    const time_t last = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return now.tv_sec + gLeftoverClockShift.load() - last >= kLeftoverAgeSeconds;
}
}  // namespace

void ShiftLeftoverClockForTesting(int seconds) { gLeftoverClockShift = seconds; }

namespace {

// The files /proc/locks lists as held by flock, by their LockId; false where the list cannot
// be trusted to hold the locks of folder's files (no /proc, or a file system that lists its
// locks under other numbers): a lock this process takes on the folder must show in it.
bool FlockedFiles(int folderFd, std::set<std::string>& ids) {
    struct stat fs {};
    if (::fstat(folderFd, &fs) != 0 || ::flock(folderFd, LOCK_SH | LOCK_NB) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string self = LockId(fs);
    bool seen = false;
    for (std::string line; locks && std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, type, file;
        long pid = 0;
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> advisory >> type >> pid >> file)) continue;
        ids.insert(file);
        seen = seen || (file == self && pid == ::getpid());
    }
    ::flock(folderFd, LOCK_UN);
    return seen;
}

}  // namespace

void RemoveStaleNames(const std::string& folder, const std::vector<std::string>& names, const std::vector<ino_t>& inos) {
    if (names.empty()) return;
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    auto closeFolder = ScopeExit([dfd] { ::close(dfd); });
    // The folder's facts once: whether this account may remove names from it, and whose.
    struct stat fs {};
    if (::fstat(dfd, &fs) != 0 || ::faccessat(dfd, ".", W_OK | X_OK, AT_EACCESS) != 0) return;
    const uid_t me = ::geteuid();
    const bool anyOwner = !(fs.st_mode & S_ISVTX) || me == 0 || fs.st_uid == me;
    std::set<std::string> flocked;
    int listed = -1;  // whether /proc/locks was read and can be trusted (-1: not read yet)
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // One lstat judges what this account may not remove, whatever another account planted;
    // this account's own leftovers are tried first.
    std::vector<std::pair<std::string, struct stat>> candidates;
    const std::string at = folder.empty() ? std::string(".") : folder;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        struct stat st {};
        if (listedstat::Stat(at + "/" + name, i < inos.size() ? inos[i] : 0, st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!anyOwner && st.st_uid != me) continue;
        if (!OldEnough(st, now)) continue;
        candidates.emplace_back(name, st);
    }
    std::stable_partition(candidates.begin(), candidates.end(), [me](const auto& c) { return c.second.st_uid == me; });
    int removed = 0, tried = 0;
    for (const auto& candidate : candidates) {
        const std::string& name = candidate.first;
        const struct stat& st = candidate.second;
        if (removed >= kStaleRemovedPerScan || ++tried > 4 * kStaleRemovedPerScan) break;
        auto stillNamed = [&](const struct stat& held) {
            struct stat named {};
            return ::fstatat(dfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named);
        };
        // Held by no live writer: its writer's lock is free (taken here while it goes).
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat held {};
            if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                stillNamed(held) && OldEnough(held, now) && ::unlinkat(dfd, name.c_str(), 0) == 0)
                ++removed;
            ::close(fd);
            continue;
        }
        // Another account's that this one may not open (a 0600 temporary table in a group's
        // folder): no lock on it in /proc/locks (and old, as all that goes).
        if (errno != EACCES) continue;
        if (listed < 0) listed = FlockedFiles(dfd, flocked) ? 1 : 0;
        if (listed == 0 || flocked.count(LockId(st)) != 0 || !stillNamed(st)) continue;
        if (::unlinkat(dfd, name.c_str(), 0) == 0) ++removed;
    }
}

std::string Folder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? std::string(dir) : std::string("/tmp");
}

void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)flushcount::Sync(fd);
    ::close(fd);
}

namespace {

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
    return ::ftruncate(fd, off_t(size)) == 0 && flushcount::Sync(fd) == 0 ? 0 : errno;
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
            if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return WriteInPlace(target, data, size, unmade);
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
    // Not the umask applied by hand: a folder's default ACL may let the group write it.
    const mode_t bits = mode >= 0 ? mode_t(mode) : NewFileMode(target);
    if (::fchmod(fd, bits) != 0 || flushcount::Sync(fd) != 0) return fail(errno);
    if (replace) {
        // A save that keeps the file knows the new one as its own before it is named.
        struct stat made {};
        if (::fstat(fd, &made) != 0) return fail(errno);
        if (const int err = savejournal::Expect(target, made, unmade, data, size)) return fail(err);
    }
    writecount::Count();
    if (replace) {
        if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
        savejournal::Wrote(fd);
    } else if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return fail(errno);
        // File systems without the flag: a hard link fails on an existing name as well.
        if (::link(tmp.c_str(), target.c_str()) != 0) return fail(errno);
        ::unlink(tmp.c_str());
    }
    ::close(fd);
    // The new name stands only once the folder is synced: a power cut must not bring back
    // the old file under a save that was reported done.
    SyncFolderOf(target);
    RemoveStale(target);
    return 0;
}

int ReplaceKeeping(const std::string& target, const char* data, std::size_t size, const struct stat& like) {
    // A file of several names would lose the others.
    if (like.st_nlink > 1) return EPERM;
    // Its access ACL (the colleagues it lets write) goes to the new file as well.
    char acl[4096];
    ssize_t aclSize = ::getxattr(target.c_str(), kAclName, acl, sizeof acl);
    if (aclSize < 0) {
        if (errno != ENODATA && errno != ENOTSUP) return EPERM;
        aclSize = 0;
    }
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
    // The old ACL, or none where the folder's default gave the new file one.
    if (aclSize > 0 ? ::fsetxattr(fd, kAclName, acl, std::size_t(aclSize), 0) != 0
                    : ::fremovexattr(fd, kAclName) != 0 && errno != ENODATA && errno != ENOTSUP)
        return fail(EPERM);
    // Set after the owner: a change of owner drops the set-id bits.
    if (::fchmod(fd, like.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0) return fail(EPERM);
    if (made.st_uid != like.st_uid || made.st_gid != like.st_gid || (made.st_mode & 07777) != (like.st_mode & 07777))
        return fail(EPERM);
    char check[sizeof acl];
    const ssize_t checked = ::fgetxattr(fd, kAclName, check, sizeof check);
    if (aclSize > 0 ? checked != aclSize || std::memcmp(check, acl, std::size_t(aclSize)) != 0 : checked > 0)
        return fail(EPERM);
    if (flushcount::Sync(fd) != 0) return fail(errno);
    // The bytes too: a put back knows the file by them.
    if (const int err = savejournal::Expect(target, made, nullptr, data, size)) return fail(err);
    writecount::Count();
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        return fail(err == EACCES || err == EPERM ? EPERM : err);
    }
    savejournal::Wrote(fd);
    ::close(fd);
    SyncFolderOf(target);
    RemoveStale(target);
    return 0;
}

int WriteInPlace(const std::string& target, const char* data, std::size_t size, std::string* unmade) {
    const int fd = OpenPlanted(target, O_RDWR);
    if (fd < 0) return errno;
    auto close = ScopeExit([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    std::unique_ptr<TFileLock> lock;
    if (!TFileLock::HeldHere(st)) {
        lock = std::make_unique<TFileLock>(fd);
        if (!lock->Locked()) return lock->Busy() ? EWOULDBLOCK : ENOLCK;
    }
    return undo::RewriteInPlace(fd, target, data, size, unmade);
}

}  // namespace tempfile
