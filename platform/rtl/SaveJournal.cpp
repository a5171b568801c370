#include "platform/rtl/SaveJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/FileLock.h"

namespace {

constexpr char kMagic[] = "ZVSAVE1\n";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
constexpr char kFolderPrefix[] = ".zvsave.";

std::atomic<long> failIn{0};

// The journals of this process's live saves: another save of this process leaves them alone
// instead of waiting for them.
std::mutex ownMutex;
std::set<std::pair<dev_t, ino_t>> ownJournals;

bool OwnJournal(const struct stat& st) {
    std::lock_guard<std::mutex> g(ownMutex);
    return ownJournals.count({st.st_dev, st.st_ino}) != 0;
}

void SetOwn(int fd, bool own) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    std::lock_guard<std::mutex> g(ownMutex);
    if (own) ownJournals.insert({st.st_dev, st.st_ino});
    else ownJournals.erase({st.st_dev, st.st_ino});
}

// Another process's live save, or another rollback of a killed one, holds the journal: its
// files are waited for, so that nobody reads or keeps them half put back. A save longer than
// the wait is left alone.
bool LockJournal(int fd) {
    for (int waited = 0;; waited += 20) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (waited >= TFileLock::kWaitMs) return false;
        ::usleep(20000);
    }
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

std::string RealFolder(const std::string& folder) {
    char buf[PATH_MAX];
    return ::realpath(folder.empty() ? "." : folder.c_str(), buf) ? std::string(buf) : std::string();
}

std::string TempFolder() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? std::string(t) : std::string("/tmp");
}

// The user's own folder for journals in the temporary folder: made on demand, and used only
// while it is a folder (no link) of this user that nobody else may write.
std::string UserJournalFolder(bool make) {
    const std::string f = TempFolder() + "/zvsave-" + std::to_string(unsigned(::geteuid()));
    if (make) (void)::mkdir(f.c_str(), 0700);
    struct stat st {};
    if (::lstat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022))
        return std::string();
    return f;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::uint64_t Fnv(const char* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ std::uint8_t(p[i])) * 1099511628211ull;
    return h;
}

void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::uint64_t Get(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

int WriteAll(int fd, const char* data, std::size_t size, Int64 at) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(at + Int64(done)));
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

struct TEntry {
    std::string Path;
    bool Existed = false;
    std::string Bytes;
};

// The whole entries of a journal; a torn last one (a save killed while keeping a file, which
// it had not written yet) ends the list.
std::vector<TEntry> ParseJournal(const std::string& all) {
    std::vector<TEntry> out;
    if (all.size() < kMagicSize || all.compare(0, kMagicSize, kMagic) != 0) return out;
    std::size_t at = kMagicSize;
    for (;;) {
        const std::size_t start = at;
        if (all.size() - at < 4) break;
        const std::size_t nameLen = std::size_t(Get(all.data() + at, 4));
        at += 4;
        if (nameLen == 0 || nameLen > PATH_MAX || all.size() - at < nameLen + 9) break;
        TEntry e;
        e.Path.assign(all, at, nameLen);
        at += nameLen;
        e.Existed = all[at] != 0;
        ++at;
        const std::uint64_t size = Get(all.data() + at, 8);
        at += 8;
        if (size > all.size() - at || all.size() - at - std::size_t(size) < 8) break;
        e.Bytes.assign(all, at, std::size_t(size));
        at += std::size_t(size);
        if (Get(all.data() + at, 8) != Fnv(all.data() + start, at - start)) break;
        at += 8;
        out.push_back(std::move(e));
    }
    return out;
}

// Puts one kept file back, in place. A file that now lies behind a link (the link rule of
// FollowLinks) or outside the journal's folder is not written.
// A journal of another account (a shared year folder) writes only what that account could
// write itself: one planted by somebody who may not write a file never changes it.
int PutBack(const TEntry& e, const std::string& onlyFolder, const struct stat& journal) {
    if (e.Path.empty() || e.Path[0] != '/') return 0;
    if (!onlyFolder.empty() && RealFolder(FolderOf(e.Path)) != onlyFolder) return 0;
    std::string resolved;
    if (FollowLinks(e.Path, resolved) != 0 || resolved != e.Path) return 0;
    const bool ours = journal.st_uid == ::geteuid() || journal.st_uid == 0;
    if (!e.Existed) {
        struct stat st {};
        if (::lstat(e.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (!ours && !undo::Trusted(journal, st)) return 0;
            if (::unlink(e.Path.c_str()) != 0 && errno != ENOENT) return errno;
        }
        tempfile::RemoveStale(e.Path);
        return 0;
    }
    int fd = ::open(e.Path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!ours) return 0;
        fd = ::open(e.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0) return errno;
    struct stat st {};
    if (!ours && (::fstat(fd, &st) != 0 || !undo::Trusted(journal, st))) {
        ::close(fd);
        return 0;
    }
    int err = WriteAll(fd, e.Bytes.data(), e.Bytes.size(), 0);
    if (err == 0 && ::ftruncate(fd, off_t(e.Bytes.size())) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    tempfile::RemoveStale(e.Path);
    return err;
}

// Every entry of the journal open on fd put back; the journal removed when all were.
int RollBackJournal(int fd, const std::string& path, const std::string& onlyFolder) {
    std::string all;
    if (!ReadAll(fd, all)) return errno;
    struct stat journal {};
    if (::fstat(fd, &journal) != 0) return errno;
    int err = 0;
    std::vector<std::string> folders;
    for (const TEntry& e : ParseJournal(all)) {
        if (const int e2 = PutBack(e, onlyFolder, journal)) err = e2;
        folders.push_back(FolderOf(e.Path));
    }
    if (err != 0) return err;
    for (const std::string& f : folders) SyncFolder(f);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
    SyncFolder(FolderOf(path));
    return 0;
}

// Rolls back the journals of prefix in folder that no live save holds.
void RecoverIn(const std::string& folder, const std::string& prefix, bool ownOnly) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    ::closedir(d);
    const std::string real = RealFolder(folder);
    for (const std::string& name : names) {
        const std::string path = (folder == "." ? std::string() : folder + "/") + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A journal in the shared temporary folder counts only when it is the user's own.
        const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!ownOnly || st.st_uid == ::geteuid());
        if (usable && !OwnJournal(st) && LockJournal(fd)) {
            struct stat named {};
            // Still the file of that name: not removed by the save that committed or by
            // another Recover meanwhile.
            if (::fstat(fd, &st) == 0 && st.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
                named.st_ino == st.st_ino && named.st_dev == st.st_dev)
                (void)RollBackJournal(fd, path, ownOnly ? std::string() : real);
        }
        ::close(fd);
    }
}

}  // namespace

// ---- TSaveJournal -----------------------------------------------------------------------------

TSaveJournal::TSaveJournal() = default;

TSaveJournal::~TSaveJournal() {
    if (!committed_ && fd_ >= 0) (void)Rollback();
    if (fd_ >= 0) {
        SetOwn(fd_, false);
        ::close(fd_);
    }
}

int TSaveJournal::Open(const std::string& folder) {
    const std::string real = RealFolder(folder);
    if (real.empty()) return errno ? errno : ENOENT;
    struct TPlace {
        std::string Folder, Prefix;
    };
    const TPlace places[] = {{real, kFolderPrefix}, {std::string(), kFolderPrefix}};
    int err = 0;
    for (TPlace p : places) {
        if (p.Folder.empty()) p.Folder = UserJournalFolder(true);
        if (p.Folder.empty()) return err;
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string path = p.Folder + "/" + p.Prefix + "XXXXXX";
            int fd = ::mkstemp(path.data());
            if (fd < 0) {
                err = errno;
                break;
            }
            struct stat mine {}, named {};
            // A Recover may take an empty journal between mkstemp and flock: then another name.
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
                (void)::fchmod(fd, 0600);
                savejournal::CountWrite();
                err = WriteAll(fd, kMagic, kMagicSize, 0);
                if (err == 0 && ::fsync(fd) != 0) err = errno;
                if (err != 0) {
                    ::unlink(path.c_str());
                    ::close(fd);
                    return err;
                }
                SyncFolder(p.Folder);
                SetOwn(fd, true);
                fd_ = fd;
                path_ = path;
                folder_ = real;
                size_ = Int64(kMagicSize);
                return 0;
            }
            ::close(fd);
        }
        // Only a folder that refuses new files sends the journal to the temporary folder.
        if (err != EACCES && err != EPERM && err != EROFS) return err;
    }
    return err;
}

int TSaveJournal::Append(const std::string& entry) {
    savejournal::CountWrite();
    int err = WriteAll(fd_, entry.data(), entry.size(), size_);
    if (err == 0 && ::fsync(fd_) != 0) err = errno;
    if (err != 0) {
        // The torn entry is cut off again, so that the next one starts where a reader looks.
        (void)::ftruncate(fd_, off_t(size_));
        return err;
    }
    size_ += Int64(entry.size());
    return 0;
}

bool TSaveJournal::Kept(const std::string& file) const {
    for (const std::string& k : kept_)
        if (k == file) return true;
    return false;
}

int TSaveJournal::Keep(const std::string& file) {
    if (committed_) return EINVAL;
    const std::string real = RealFolder(FolderOf(file));
    if (real.empty()) return errno ? errno : ENOENT;
    const std::string path = real + "/" + BaseOf(file);
    if (Kept(path)) return 0;
    if (fd_ < 0) {
        if (const int err = Open(FolderOf(file))) return err;
    } else if (real != folder_) {
        return EXDEV;  // one save, one folder: a journal there could not be found otherwise
    }
    TEntry e;
    e.Path = path;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        e.Existed = true;
        const bool ok = ReadAll(fd, e.Bytes);
        const int err = errno;
        ::close(fd);
        if (!ok) return err;
    } else if (errno != ENOENT) {
        return errno;
    }
    std::string entry;
    Put(entry, e.Path.size(), 4);
    entry += e.Path;
    entry.push_back(e.Existed ? 1 : 0);
    Put(entry, e.Bytes.size(), 8);
    entry += e.Bytes;
    Put(entry, Fnv(entry.data(), entry.size()), 8);
    if (const int err = Append(entry)) return err;
    kept_.push_back(path);
    return 0;
}

int TSaveJournal::Commit() {
    if (committed_) return 0;
    if (fd_ < 0) {
        committed_ = true;
        return 0;
    }
    int err = 0;
    for (const std::string& k : kept_) {
        int fd = ::open(k.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) err = errno;
            continue;
        }
        if (::fsync(fd) != 0) err = errno;
        ::close(fd);
    }
    SyncFolder(folder_);
    if (err == 0) {
        savejournal::CountWrite();
        if (::unlink(path_.c_str()) != 0) err = errno;
    }
    if (err != 0) {
        (void)Rollback();
        return err;
    }
    SyncFolder(FolderOf(path_));
    committed_ = true;
    SetOwn(fd_, false);
    ::close(fd_);
    fd_ = -1;
    return 0;
}

int TSaveJournal::Rollback() {
    if (committed_ || fd_ < 0) return 0;
    const bool inTemp = FolderOf(path_) != folder_;
    const int err = RollBackJournal(fd_, path_, inTemp ? std::string() : folder_);
    if (err == 0) {
        SetOwn(fd_, false);
        ::close(fd_);
        fd_ = -1;
        kept_.clear();
    }
    return err;
}

// ---- Recovery and the test hook ----------------------------------------------------------------

void savejournal::Recover(const std::string& folder) {
    RecoverIn(folder.empty() ? std::string(".") : folder, kFolderPrefix, false);
    const std::string own = UserJournalFolder(false);
    if (!own.empty()) RecoverIn(own, kFolderPrefix, true);
}

void savejournal::CountWrite() { writecount::Count(); }

void savejournal::FailAt(long n) { failIn = n; }

bool savejournal::FailNow() {
    if (failIn.load(std::memory_order_relaxed) <= 0) return false;
    return --failIn == 0;
}
