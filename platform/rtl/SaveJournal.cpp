// zv: own unit
#include "platform/rtl/SaveJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "platform/rtl/FileLock.h"

namespace {

constexpr char kMagic[8] = {'Z', 'V', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr std::size_t kHeadSize = 48;
constexpr char kInfix[] = ".journal-";
constexpr std::size_t kInfixSize = sizeof kInfix - 1;
constexpr std::size_t kChunk = 1 << 16;

enum : unsigned { kMain = 1, kPointer = 2 };
enum : unsigned { kPending = 0, kDone = 1 };
enum : unsigned char { kKept = 1, kAbsent = 2, kCreated = 3, kSee = 4 };

std::atomic<long> failIn{0};

// The journals of this process's live saves: this process's opens leave them alone. Made on
// first use, so that a program that saves nothing neither builds nor frees the set.
std::mutex ownMutex;
std::set<std::pair<dev_t, ino_t>>& OwnJournals() {
    static std::set<std::pair<dev_t, ino_t>>& own = *new std::set<std::pair<dev_t, ino_t>>;  // never destroyed: the exit's handlers may still use it
    return own;
}

bool OwnJournal(const struct stat& st) {
    std::lock_guard<std::mutex> g(ownMutex);
    return OwnJournals().count({st.st_dev, st.st_ino}) != 0;
}

void SetOwn(int fd, bool own) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    std::lock_guard<std::mutex> g(ownMutex);
    if (own) OwnJournals().insert({st.st_dev, st.st_ino});
    else OwnJournals().erase({st.st_dev, st.st_ino});
}

std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string BaseOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string RealFolder(const std::string& folder) {
    char buf[PATH_MAX];
    return ::realpath(folder.empty() ? "." : folder.c_str(), buf) ? std::string(buf) : std::string();
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        if (next > at) out.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    return out;
}

// path (absolute, real) as seen from folder (absolute, real).
std::string Relative(const std::string& folder, const std::string& path) {
    const auto from = Components(folder), to = Components(path);
    std::size_t common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
    std::string out;
    for (std::size_t i = common; i < from.size(); ++i) out += "../";
    for (std::size_t i = common; i < to.size(); ++i) out += (i > common ? "/" : "") + to[i];
    return out;
}

void SyncFolder(const std::string& folder) { tempfile::SyncFolderOf(Join(folder, ".")); }

std::uint64_t Fnv(std::uint64_t h, const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ std::uint8_t(p[i])) * 1099511628211ull;
    return h;
}
constexpr std::uint64_t kFnvStart = 1469598103934665603ull;

void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::uint64_t Get(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

std::string Head(unsigned kind, unsigned count, unsigned state, std::uint64_t salt, std::uint64_t dev) {
    std::string h(kMagic, sizeof kMagic);
    Put(h, kind, 4);
    Put(h, count, 4);
    Put(h, state, 4);
    Put(h, 0, 4);
    Put(h, salt, 8);
    Put(h, dev, 8);
    Put(h, Fnv(kFnvStart, h.data(), h.size()), 8);
    return h;
}

std::string Entry(std::uint64_t salt, unsigned char type, const std::string& name, std::uint64_t ino,
                  const std::string& bytes) {
    std::string e;
    e.push_back(char(type));
    Put(e, name.size(), 4);
    Put(e, ino, 8);
    Put(e, bytes.size(), 8);
    e += name;
    e += bytes;
    std::string s;
    Put(s, salt, 8);
    Put(e, Fnv(Fnv(kFnvStart, s.data(), s.size()), e.data(), e.size()), 8);
    return e;
}

// Writes all of data at offset at, counting each chunk as a write of the save.
int WriteAll(int fd, const char* data, std::size_t size, Int64 at) {
    std::size_t done = 0;
    while (done < size) {
        writecount::Count();
        const ssize_t n = ::pwrite(fd, data + done, std::min(size - done, kChunk), off_t(at + Int64(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    return 0;
}

bool ReadAll(int fd, std::string& out) {
    out.clear();
    char buf[65536];
    for (Int64 at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, std::size_t(n));
        at += n;
    }
}

// A name in a folder others may write: no link followed, no FIFO waited on; only a plain
// file is kept open.
int OpenPlain(const std::string& path, int flags, struct stat& st) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

struct TEntry {
    unsigned char Type = 0;
    std::string Name;
    std::uint64_t Ino = 0;
    std::string Bytes;
};

struct TParsed {
    bool Damaged = true;
    unsigned Kind = 0, State = 0, Count = 0;
    std::uint64_t Salt = 0, Dev = 0;
    std::vector<TEntry> Entries;
};

// The counted entries of a journal. Bytes past them are an entry that was being added when
// its save died (its file not yet written); anything else that does not check out is damage.
TParsed Parse(const std::string& all) {
    TParsed p;
    if (all.size() < kHeadSize || std::memcmp(all.data(), kMagic, sizeof kMagic) != 0) return p;
    if (Get(all.data() + 40, 8) != Fnv(kFnvStart, all.data(), 40)) return p;
    p.Kind = unsigned(Get(all.data() + 8, 4));
    p.Count = unsigned(Get(all.data() + 12, 4));
    p.State = unsigned(Get(all.data() + 16, 4));
    p.Salt = Get(all.data() + 24, 8);
    p.Dev = Get(all.data() + 32, 8);
    if ((p.Kind != kMain && p.Kind != kPointer) || (p.State != kPending && p.State != kDone)) return p;
    std::string salt;
    Put(salt, p.Salt, 8);
    const std::uint64_t seed = Fnv(kFnvStart, salt.data(), salt.size());
    std::size_t at = kHeadSize;
    for (unsigned i = 0; i < p.Count; ++i) {
        const std::size_t start = at;
        if (all.size() - at < 21) return p;
        TEntry e;
        e.Type = std::uint8_t(all[at]);
        const std::uint64_t nameLen = Get(all.data() + at + 1, 4);
        e.Ino = Get(all.data() + at + 5, 8);
        const std::uint64_t size = Get(all.data() + at + 13, 8);
        at += 21;
        if (nameLen == 0 || nameLen > PATH_MAX || nameLen > all.size() - at) return p;
        e.Name.assign(all, at, std::size_t(nameLen));
        at += std::size_t(nameLen);
        if (size > all.size() - at || all.size() - at - std::size_t(size) < 8) return p;
        e.Bytes.assign(all, at, std::size_t(size));
        at += std::size_t(size);
        if (Get(all.data() + at, 8) != Fnv(seed, all.data() + start, at - start)) return p;
        at += 8;
        if (e.Type < kKept || e.Type > kSee || e.Name[0] == '/') return p;
        p.Entries.push_back(std::move(e));
    }
    p.Damaged = false;
    return p;
}

// A journal is named only once its head is whole: a file of that name that neither begins
// as one nor was zeroed (as a crash can leave a file) is no journal of the program's.
bool LooksLikeJournal(const std::string& all) {
    if (all.empty()) return false;
    if (std::memcmp(all.data(), kMagic, std::min(all.size(), sizeof kMagic)) == 0) return true;
    return all.find_first_not_of('\0') == std::string::npos;
}

// Whether account uid belongs to group gid (its own group or a supplementary one).
bool InGroup(uid_t uid, gid_t gid) {
    static std::mutex m;
    static std::map<std::pair<uid_t, gid_t>, bool> known;
    std::lock_guard<std::mutex> g(m);
    const auto it = known.find({uid, gid});
    if (it != known.end()) return it->second;
    bool in = false;
    struct passwd pw {}, *found = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found) {
        if (pw.pw_gid == gid) {
            in = true;
        } else {
            int n = 64;
            std::vector<gid_t> groups(64);
            if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n) < 0 && n > 64) {
                groups.resize(std::size_t(n));
                ::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n);
            }
            for (int i = 0; i < n && i < int(groups.size()); ++i) in = in || groups[std::size_t(i)] == gid;
        }
    }
    known[{uid, gid}] = in;
    return in;
}

// Whether account uid could write what st describes, by its mode bits.
bool CouldWrite(uid_t uid, const struct stat& st) {
    if (uid == 0) return true;
    if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
    if ((st.st_mode & S_IWGRP) && InGroup(uid, st.st_gid)) return true;
    return (st.st_mode & S_IWOTH) != 0;
}

// The first file a journal's name says it covers.
std::string CoveredBy(const std::string& journalName) {
    const std::size_t at = journalName.rfind(kInfix);
    if (at == std::string::npos || at < 2) return std::string();
    return journalName.substr(1, at - 1);
}

bool Covers(const std::string& folder, const std::string& journalName, const TParsed& p, const std::string& target) {
    if (target.empty()) return true;
    if (Join(folder, CoveredBy(journalName)) == target) return true;
    for (const TEntry& e : p.Entries)
        if (e.Type != kSee && Join(folder, e.Name) == target) return true;
    return false;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Puts one file of a killed save back in place. Returns 0 or the errno.
int PutBack(const std::string& folder, const TParsed& p, const TEntry& e, uid_t owner) {
    const std::string path = Join(folder, e.Name);
    // The temporary file of a new file the save was making.
    if (e.Type != kKept) tempfile::RemoveStale(path);
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return EINVAL;
    if (e.Type == kAbsent) return 0;
    struct stat here {};
    if (::stat(FolderOf(path).c_str(), &here) != 0) return errno;
    if (e.Type == kCreated) {
        // Only the file the save made: one of the same name another copy made is not it.
        if (!exists) return 0;
        if (std::uint64_t(here.st_dev) == p.Dev && std::uint64_t(st.st_ino) != e.Ino) return 0;
        if (st.st_uid != owner && owner != 0) return 0;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
        SyncFolder(FolderOf(path));
        return 0;
    }
    int fd;
    if (!exists) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return errno;
    } else {
        struct stat opened {};
        // Nothing to write when it holds the old bytes (killed before its first write).
        const int rfd = OpenPlain(path, O_RDONLY, opened);
        std::string now;
        if (rfd >= 0) {
            const bool read = ReadAll(rfd, now);
            ::close(rfd);
            if (read && now == e.Bytes) return 0;
        }
        fd = OpenPlain(path, O_WRONLY, opened);
        if (fd < 0) return errno;
    }
    int err = WriteAll(fd, e.Bytes.data(), e.Bytes.size(), 0);
    if (err == 0 && ::ftruncate(fd, off_t(e.Bytes.size())) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    if (!exists && err == 0) SyncFolder(FolderOf(path));
    return err;
}

// Whether the journal's owner could write each file it names (their folder for a file the
// save made or found missing).
bool Trusted(const std::string& folder, const TParsed& p, uid_t owner) {
    if (owner == ::geteuid() || owner == 0) return true;
    for (const TEntry& e : p.Entries) {
        if (e.Type == kSee) continue;
        const std::string path = Join(folder, e.Name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && e.Type == kKept) {
            if (!CouldWrite(owner, st)) return false;
        } else if (::stat(FolderOf(path).c_str(), &st) != 0 || !CouldWrite(owner, st)) {
            return false;
        }
    }
    return true;
}

// Marks a journal done where it may not be removed (another account's in a sticky folder).
int Finish(int fd, const std::string& path, const TParsed& p) {
    if (::unlink(path.c_str()) == 0) {
        SyncFolder(FolderOf(path));
        return 0;
    }
    const std::string head = Head(p.Kind, 0, kDone, p.Salt, p.Dev);
    writecount::Count();
    if (::pwrite(fd, head.data(), head.size(), 0) != ssize_t(head.size())) return errno ? errno : EIO;
    return ::fsync(fd) == 0 ? 0 : errno;
}

struct TSettle {
    std::string Target;  // the file an opener wants ("" for every journal of the folder)
    bool Wait = true;
    std::string Why;
    int depth = 0;
};

int SettleJournal(const std::string& folder, const std::string& name, TSettle& s);

// A pointer journal: the one journal it points to is settled, then the pointer goes.
int SettlePointer(int fd, const std::string& folder, const std::string& path, const TParsed& p, TSettle& s) {
    if (p.Entries.size() != 1 || p.Entries[0].Type != kSee) return EBADMSG;
    const std::string main = Join(folder, p.Entries[0].Name);
    struct stat st {};
    int fd2 = OpenPlain(main, O_RDONLY, st);
    bool live = false;
    if (fd2 >= 0) {
        std::string all;
        const bool read = ReadAll(fd2, all);
        const TParsed m = read ? Parse(all) : TParsed();
        ::close(fd2);
        live = read && (m.Damaged || (m.Salt == p.Entries[0].Ino && m.State == kPending));
    }
    if (live && s.depth == 0) {
        TSettle inner = s;
        inner.Target.clear();
        inner.depth = 1;
        const int err = SettleJournal(FolderOf(main), BaseOf(main), inner);
        if (err != 0) {
            s.Why = inner.Why;
            return err;
        }
    } else if (live) {
        return 0;
    }
    // The journal it pointed to is gone or done: the save stood or was put back.
    return Finish(fd, path, p);
}

// Settles one journal of folder if it covers s.Target. 0, or why the target is refused.
int SettleJournal(const std::string& folder, const std::string& name, TSettle& s) {
    const std::string path = Join(folder, name);
    struct stat st {};
    int fd = OpenPlain(path, O_RDWR, st);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) fd = OpenPlain(path, O_RDONLY, st);
    if (fd < 0) {
        if (errno == ENOENT || errno == EINVAL || errno == ELOOP || errno == ENXIO) return 0;
        // A journal of its file that may not be read: refused when its owner could have
        // written the file, as it may hold the only way back.
        struct stat js {}, fs {};
        const std::string covered = Join(folder, CoveredBy(name));
        if (s.Target.empty() || covered != s.Target) return 0;
        if (::lstat(path.c_str(), &js) != 0 || !S_ISREG(js.st_mode)) return 0;
        if (::lstat(covered.c_str(), &fs) == 0 && !CouldWrite(js.st_uid, fs)) return 0;
        s.Why = Quoted(s.Target) + " was left half saved by a save that did not finish, and its journal " +
                Quoted(path) + " cannot be read (" + std::strerror(errno) + "); the file is not used until it can be";
        return EACCES;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer {fd};
    if (OwnJournal(st)) return 0;
    std::string all;
    // Another program's live save: its files are refused after a short wait; others pass.
    for (int waited = 0;; waited += 20) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) return 0;
        if (!ReadAll(fd, all)) return 0;
        const TParsed live = Parse(all);
        if (!Covers(folder, name, live, s.Target)) return 0;
        if (!s.Wait || waited >= savejournal::kLiveWaitMs) {
            if (s.Target.empty()) return 0;
            s.Why = Quoted(s.Target) + ": " + savejournal::kBusyText;
            return EBUSY;
        }
        ::usleep(20000);
    }
    // Still the journal of that name: not removed meanwhile by its save or another opener.
    struct stat named {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0 || ::lstat(path.c_str(), &named) != 0 ||
        named.st_ino != st.st_ino || named.st_dev != st.st_dev)
        return 0;
    if (!ReadAll(fd, all)) return 0;
    const TParsed p = Parse(all);
    if (p.Damaged && !LooksLikeJournal(all)) return 0;  // some other file under such a name
    if (p.Damaged) {
        // Whose files it held is not known beyond its name: the file of its name is refused,
        // when its owner could have written it.
        const std::string covered = Join(folder, CoveredBy(name));
        struct stat fs {};
        const bool trusted = st.st_uid == ::geteuid() || st.st_uid == 0 ||
                             (::lstat(covered.c_str(), &fs) == 0 && CouldWrite(st.st_uid, fs));
        if (!trusted || (!s.Target.empty() && !Covers(folder, name, p, s.Target))) return 0;
        s.Why = Quoted(s.Target.empty() ? covered : s.Target) +
                " may be half saved: the journal of a save that did not finish, " + Quoted(path) +
                ", is damaged; the file is not used until the journal is dealt with (the file put back from a "
                "copy, then the journal removed)";
        return EBADMSG;
    }
    if (p.State == kDone) {
        if (st.st_uid == ::geteuid() && ::unlink(path.c_str()) == 0) SyncFolder(folder);
        return 0;
    }
    if (p.Kind == kPointer) {
        if (!s.Target.empty() && !Covers(folder, name, p, s.Target)) return 0;
        return SettlePointer(fd, folder, path, p, s);
    }
    if (!Covers(folder, name, p, s.Target)) return 0;
    // One planted by an account that could not write its files is nobody's way back.
    if (!Trusted(folder, p, st.st_uid)) return 0;
    int err = 0;
    std::string failed;
    for (auto it = p.Entries.rbegin(); it != p.Entries.rend(); ++it) {
        if (it->Type == kSee) continue;
        if (const int e = PutBack(folder, p, *it, st.st_uid)) {
            err = e;
            failed = Join(folder, it->Name);
        }
    }
    if (err == 0) err = Finish(fd, path, p);
    if (err != 0) {
        s.Why = Quoted(s.Target.empty() ? (failed.empty() ? path : failed) : s.Target) +
                " was left half saved by a save that did not finish and cannot be put back (" +
                std::strerror(err) + "); the file is not used until it can be";
        return err;
    }
    return 0;
}

std::vector<std::string> JournalNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d))
        if (savejournal::IsJournalName(e->d_name)) names.push_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::uint64_t RandomSalt() {
    std::random_device rd;
    return (std::uint64_t(rd()) << 32) ^ rd() ^ std::uint64_t(::getpid()) << 16;
}

std::string RandomSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string s;
    for (int i = 0; i < 6; ++i) s += letters[rd() % 62];
    return s;
}

// Puts a new journal of head in place under ".<name>.journal-XXXXXX" in folder: written under
// a name of its own, synced, given its mode and group, then named. Its descriptor, locked,
// or -1 and errno.
int MakeJournal(const std::string& folder, const std::string& name, const std::string& head, mode_t mode,
                gid_t gid, std::string& path) {
    std::string staging = Join(folder, "." + name + ".journal~XXXXXX");
    const int fd = ::mkostemp(staging.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    auto fail = [&](int err) {
        ::unlink(staging.c_str());
        ::close(fd);
        errno = err;
        return -1;
    };
    if (::flock(fd, LOCK_EX) != 0) return fail(errno);
    if (const int err = WriteAll(fd, head.data(), head.size(), 0)) return fail(err);
    struct stat made {};
    // The group of the files it keeps, else no group bits: a group a setgid folder gave it
    // may hold accounts that cannot write those files.
    if (::fstat(fd, &made) == 0 && made.st_gid != gid && ::fchown(fd, uid_t(-1), gid) != 0) mode &= ~mode_t(070);
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(errno);
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = Join(folder, "." + name + kInfix + RandomSuffix());
        writecount::Count();
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolder(folder);
            return fd;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(staging.c_str(), path.c_str()) == 0) {
                ::unlink(staging.c_str());
                SyncFolder(folder);
                return fd;
            }
        }
        if (errno != EEXIST) return fail(errno);
    }
    return fail(EEXIST);
}

// Removes the staging files of journals that killed saves left in folder.
void RemoveStaging(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        const std::size_t at = n.rfind(".journal~");
        if (n.size() > 1 && n[0] == '.' && at != std::string::npos && n.size() == at + 9 + 6) names.push_back(n);
    }
    ::closedir(d);
    for (const std::string& n : names) {
        struct stat st {};
        const std::string path = Join(folder, n);
        const int fd = OpenPlain(path, O_RDONLY, st);
        if (fd < 0) continue;
        // Held by no live save: a journal that never got its name, so nothing was written.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
}

std::string FolderRefusal(const std::string& folder, int err) {
    return "the folder " + Quoted(folder) + " takes no new file (" + std::strerror(err) +
           "), which a save needs for its journal beside the files; nothing was written";
}

}  // namespace

const char* const savejournal::kBusyText = "another program is saving these files; nothing was written";

bool savejournal::IsJournalName(const std::string& name) {
    const std::size_t at = name.rfind(kInfix);
    return name.size() > 1 && name[0] == '.' && at != std::string::npos && at >= 2 &&
           name.size() == at + kInfixSize + 6;
}

int savejournal::Settle(const std::string& file, std::string* why) {
    const std::string real = RealFolder(FolderOf(file));
    if (real.empty()) return 0;  // no folder: the open says why
    TSettle s;
    s.Target = Join(real, BaseOf(file));
    RemoveStaging(real);
    for (const std::string& name : JournalNames(real)) {
        if (const int err = SettleJournal(real, name, s)) {
            if (why) *why = s.Why;
            return err;
        }
    }
    return 0;
}

void savejournal::Recover(const std::string& folder) {
    const std::string real = RealFolder(folder.empty() ? std::string(".") : folder);
    if (real.empty()) return;
    RemoveStaging(real);
    for (const std::string& name : JournalNames(real)) {
        TSettle s;
        s.Wait = false;
        (void)SettleJournal(real, name, s);
    }
}

void savejournal::CountWrite() { writecount::Count(); }

void savejournal::FailAt(long n) { failIn = n; }

bool savejournal::FailNow() {
    if (failIn.load(std::memory_order_relaxed) <= 0) return false;
    return --failIn == 0;
}

// ---- TSaveJournal -----------------------------------------------------------------------------

TSaveJournal::TSaveJournal() = default;

TSaveJournal::~TSaveJournal() {
    if (!committed_ && fd_ >= 0) (void)Rollback();
    Close();
}

void TSaveJournal::Close() {
    if (fd_ >= 0) {
        SetOwn(fd_, false);
        ::close(fd_);
        fd_ = -1;
    }
    for (const TPointer& p : pointers_) {
        SetOwn(p.Fd, false);
        ::close(p.Fd);
    }
    pointers_.clear();
}

int TSaveJournal::Fail(int err, const std::string& why) {
    why_ = why.empty() ? std::string(std::strerror(err)) : why;
    return err;
}

int TSaveJournal::Open(const std::string& folder, const std::string& firstName) {
    salt_ = RandomSalt();
    struct stat fs {};
    const std::string head = Head(kMain, 0, kPending, salt_, ::stat(folder.c_str(), &fs) == 0 ? fs.st_dev : 0);
    const int fd = MakeJournal(folder, firstName, head, mode_t(mode_ | 0600), gid_t(-1), path_);
    if (fd < 0) {
        const int err = errno;
        path_.clear();
        return err;
    }
    SetOwn(fd, true);
    fd_ = fd;
    folder_ = folder;
    size_ = Int64(head.size());
    count_ = 0;
    return 0;
}

int TSaveJournal::PointTo(const std::string& folder, const std::string& name) {
    for (const TPointer& p : pointers_)
        if (FolderOf(p.Path) == folder) return 0;
    struct stat fs {};
    const std::string head = Head(kPointer, 1, kPending, salt_, ::stat(folder.c_str(), &fs) == 0 ? fs.st_dev : 0);
    const std::string see = Entry(salt_, kSee, Relative(folder, path_), salt_, std::string());
    std::string path;
    struct stat js {};
    (void)::fstat(fd_, &js);
    const int fd = MakeJournal(folder, name, head + see, js.st_mode & 0666, js.st_gid, path);
    if (fd < 0) return errno;
    SetOwn(fd, true);
    pointers_.push_back({path, fd});
    return 0;
}

int TSaveJournal::Append(const std::string& entry) {
    int err = WriteAll(fd_, entry.data(), entry.size(), size_);
    if (err == 0 && ::fsync(fd_) != 0) err = errno;
    // Counted in the head only once the entry is whole and synced.
    if (err == 0) {
        std::string h;
        char old[kHeadSize];
        if (::pread(fd_, old, kHeadSize, 0) != ssize_t(kHeadSize)) err = errno ? errno : EIO;
        if (err == 0) {
            h = Head(kMain, count_ + 1, kPending, salt_, Get(old + 32, 8));
            err = WriteAll(fd_, h.data(), h.size(), 0);
        }
        if (err == 0 && ::fsync(fd_) != 0) err = errno;
    }
    if (err != 0) {
        // The torn entry is cut off again, so that the next one starts where a reader looks.
        (void)::ftruncate(fd_, off_t(size_));
        return err;
    }
    size_ += Int64(entry.size());
    ++count_;
    return 0;
}

bool TSaveJournal::Kept(const std::string& file) const {
    const std::string real = RealFolder(FolderOf(file));
    const std::string path = Join(real, BaseOf(file));
    for (const std::string& k : kept_)
        if (k == path) return true;
    return false;
}

int TSaveJournal::Keep(const std::string& file) {
    if (committed_) return Fail(EINVAL, "the save is committed already");
    const std::string real = RealFolder(FolderOf(file));
    if (real.empty()) return Fail(errno ? errno : ENOENT, std::string());
    const std::string path = Join(real, BaseOf(file));
    for (const std::string& k : kept_)
        if (k == path) return 0;
    // What a killed save left of it goes back first; another program's live save refuses.
    std::string why;
    if (const int err = savejournal::Settle(path, &why)) return Fail(err, why);
    TEntry e;
    e.Type = kAbsent;
    struct stat st {};
    const int fd = OpenPlain(path, O_RDONLY, st);
    if (fd >= 0) {
        e.Type = kKept;
        e.Ino = std::uint64_t(st.st_ino);
        const bool ok = ReadAll(fd, e.Bytes);
        const int err = errno;
        ::close(fd);
        if (!ok) return Fail(err, std::string());
    } else if (errno != ENOENT) {
        return Fail(errno, Quoted(path) + ": " + std::strerror(errno));
    } else if (::stat(real.c_str(), &st) != 0) {
        return Fail(errno, std::string());
    }
    // Readable and writable by the accounts that may write every file it keeps.
    const unsigned bits = unsigned(st.st_mode & 0666);
    if (fd_ < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = e.Type == kKept ? bits : 0666u & ~unsigned(mask);
        if (const int err = Open(real, BaseOf(path))) {
            const std::string why2 = err == EACCES || err == EPERM || err == EROFS ? FolderRefusal(real, err)
                                                                                   : std::string(std::strerror(err));
            return Fail(err, why2);
        }
        if (e.Type == kKept) {
            // The group of the file, so that its group's accounts can put the journal back.
            struct stat js {};
            if (::fstat(fd_, &js) == 0 && js.st_gid != st.st_gid) {
                if (::fchown(fd_, uid_t(-1), st.st_gid) != 0) mode_ &= ~070u;
            }
            (void)::fchmod(fd_, mode_t(mode_ | 0600));
        }
    } else {
        if (e.Type == kKept && (mode_ & ~bits) != 0) {
            mode_ &= bits;
            (void)::fchmod(fd_, mode_t(mode_ | 0600));
        }
    }
    e.Name = Relative(folder_, path);
    if (real != folder_) {
        if (const int err = PointTo(real, BaseOf(path)))
            return Fail(err, err == EACCES || err == EPERM || err == EROFS ? FolderRefusal(real, err)
                                                                           : std::string(std::strerror(err)));
    }
    if (const int err = Append(Entry(salt_, e.Type, e.Name, e.Ino, e.Bytes))) return Fail(err, std::string());
    kept_.push_back(path);
    return 0;
}

int TSaveJournal::Create(const std::string& file, const char* data, std::size_t size, int mode) {
    if (const int err = Keep(file)) return err;
    const std::string real = RealFolder(FolderOf(file));
    const std::string path = Join(real, BaseOf(file));
    std::string staging = Join(real, "." + BaseOf(file) + ".XXXXXX");
    const int fd = ::mkostemp(staging.data(), O_CLOEXEC);
    if (fd < 0) return Fail(errno, std::string());
    auto fail = [&](int err) {
        ::unlink(staging.c_str());
        ::close(fd);
        return Fail(err, err == EEXIST ? std::string() : Quoted(path) + ": " + std::strerror(err));
    };
    (void)::flock(fd, LOCK_EX);
    if (const int err = WriteAll(fd, data, size, 0)) return fail(err);
    if (mode < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = int(0666 & ~mask);
    }
    struct stat st {};
    if (::fchmod(fd, mode_t(mode)) != 0 || ::fsync(fd) != 0 || ::fstat(fd, &st) != 0) return fail(errno);
    // Known to the journal before it has its name: a put back removes this file only.
    if (const int err = Append(Entry(salt_, kCreated, Relative(folder_, path), std::uint64_t(st.st_ino), ""))) return fail(err);
    writecount::Count();
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return fail(errno);
        if (::link(staging.c_str(), path.c_str()) != 0) return fail(errno);
        ::unlink(staging.c_str());
    }
    ::close(fd);
    SyncFolder(real);
    return 0;
}

int TSaveJournal::Commit() {
    if (committed_) return 0;
    if (fd_ < 0) {
        committed_ = true;
        return 0;
    }
    int err = 0;
    std::set<std::string> folders;
    for (const std::string& k : kept_) {
        folders.insert(FolderOf(k));
        struct stat st {};
        const int fd = OpenPlain(k, O_RDONLY, st);
        if (fd < 0) {
            if (errno != ENOENT) err = errno;
            continue;
        }
        if (::fsync(fd) != 0) err = errno;
        ::close(fd);
    }
    for (const std::string& f : folders) SyncFolder(f);
    if (err == 0) {
        writecount::Count();
        // The moment the save stands: the pointers elsewhere now point at nothing.
        if (::unlink(path_.c_str()) != 0) err = errno;
    }
    if (err != 0) {
        (void)Rollback();
        return Fail(err, std::string());
    }
    SyncFolder(folder_);
    for (const TPointer& p : pointers_) {
        ::unlink(p.Path.c_str());
        SyncFolder(FolderOf(p.Path));
    }
    committed_ = true;
    Close();
    return 0;
}

int TSaveJournal::Rollback() {
    if (committed_ || fd_ < 0) return 0;
    std::string all;
    if (!ReadAll(fd_, all)) return Fail(errno, std::string());
    const TParsed p = Parse(all);
    int err = p.Damaged ? EBADMSG : 0;
    std::string failed;
    for (auto it = p.Entries.rbegin(); it != p.Entries.rend() && !p.Damaged; ++it) {
        if (const int e = PutBack(folder_, p, *it, ::geteuid())) {
            err = e;
            failed = Join(folder_, it->Name);
        }
    }
    if (err != 0)
        return Fail(err, Quoted(failed.empty() ? path_ : failed) + " could not be put back (" + std::strerror(err) +
                             "); it is put back when it is next opened");
    ::unlink(path_.c_str());
    SyncFolder(folder_);
    for (const TPointer& p2 : pointers_) {
        ::unlink(p2.Path.c_str());
        SyncFolder(FolderOf(p2.Path));
    }
    Close();
    kept_.clear();
    committed_ = false;
    return 0;
}

// ---- A rewrite in place of one file -----------------------------------------------------------

int undo::RewriteInPlace(int fd, const std::string& path, const char* data, std::size_t size, std::string* unmade) {
    TSaveJournal journal;
    if (const int err = journal.Keep(path)) {
        if (unmade) *unmade = journal.Why();
        return err;
    }
    int err = WriteAll(fd, data, size, 0);
    if (err == 0 && ::ftruncate(fd, off_t(size)) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (err == 0) err = journal.Commit();
    // Not committed: the journal puts the old bytes back as it goes.
    return err;
}
