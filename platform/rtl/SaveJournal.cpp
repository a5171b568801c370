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
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/rtl/FileLock.h"
#include "platform/rtl/NewFiles.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr char kMagic[8] = {'Z', 'V', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr std::size_t kHeadSize = 48;
constexpr char kInfix[] = ".journal-";
constexpr std::size_t kInfixSize = sizeof kInfix - 1;
constexpr std::size_t kChunk = 1 << 16;

// A save's main journal holds the entries of its folder's files and points to its parts; a
// pointer (first entry kSee) sends the openers of a file to the main journal and, in another
// folder, holds that folder's entries as a part of the save; a note says that an account that
// could not remove or mark a journal done put its files back.
enum : unsigned { kMain = 1, kPointer = 2, kNote = 3 };
enum : unsigned { kPending = 0, kDone = 1 };
// kExpect: a file the save replaced by a new one of its own (its identity), still the save's.
// kState: what the save last left in a file of that identity (TState), rewritten as it writes.
// kLog: the bytes a file will hold, synced before the save writes them: the size it leaves and
// the digest of every block the write changes (a file made or kept: all of its blocks).
// kBefore: a file as a save of this process that kept it first left it (its digests, or it was
// missing): what a put back of that save leaves, and nothing of this one's to put back.
// kRelease (in a note named after a killed save, in the folder of the file it names, after the
// kSee of that save's main journal): a later save wrote that file over what the killed save
// left, which then puts nothing back there.
enum : unsigned char {
    kKept = 1, kAbsent = 2, kCreated = 3, kSee = 4, kExpect = 5, kState = 6, kLog = 7, kBefore = 8, kRelease = 9
};
constexpr std::size_t kStateSize = 64;
// The files one save keeps at most: a year's score files, tables and settings, many times over.
constexpr std::size_t kMaxFiles = 65536;
// A file is judged by blocks: a kill cuts a write at a page, a power cut keeps some of its
// pages and loses others.
constexpr std::size_t kBlock = 4096;
constexpr std::uint64_t kMissing = ~std::uint64_t(0);
// The entries that say what a file was before its save: the others only help to judge it.
bool PutsBack(unsigned char type) { return type == kKept || type == kAbsent || type == kCreated; }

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

// The digest of block b of a file, whose bytes there are data (size of them, at most kBlock):
// where the block lies and how long it is count as much as what it holds.
std::uint64_t BlockDigest(std::uint64_t b, const char* data, std::size_t size) {
    std::string key;
    Put(key, b, 8);
    Put(key, size, 4);
    return Fnv(Fnv(kFnvStart, key.data(), key.size()), data, size);
}

// A log entry's bytes: the size the file is left, then the digests of its blocks in the ranges
// [first, last) given.
std::string LogBytes(const std::string& image, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
    std::string b;
    Put(b, image.size(), 8);
    for (const auto& r : ranges)
        for (std::uint64_t i = r.first; i < r.second && i * kBlock < image.size(); ++i)
            Put(b, BlockDigest(i, image.data() + i * kBlock, std::min(kBlock, std::size_t(image.size() - i * kBlock))), 8);
    return b;
}

std::string LogBytes(const std::string& image) { return LogBytes(image, {{0, image.size() / kBlock + 1}}); }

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

// A state entry's bytes are rewritten as its save goes and carry a checksum of their own:
// the entry's covers its head and name only.
std::string Entry(std::uint64_t salt, unsigned char type, const std::string& name, std::uint64_t ino,
                  const std::string& bytes) {
    std::string e;
    e.push_back(char(type));
    Put(e, name.size(), 4);
    Put(e, ino, 8);
    Put(e, bytes.size(), 8);
    e += name;
    std::string s;
    Put(s, salt, 8);
    std::uint64_t sum = Fnv(Fnv(kFnvStart, s.data(), s.size()), e.data(), e.size());
    if (type != kState) sum = Fnv(sum, bytes.data(), bytes.size());
    e += bytes;
    Put(e, sum, 8);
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
    Int64 Start = 0;          // where the entry begins
    Int64 At = 0;             // where its bytes lie in the journal: read only when used
    std::uint64_t Size = 0;
    bool Checked = false;     // its checksum checked: an entry skipped unchecked is never used
    std::uint32_t State = 0;  // a state entry's bytes: their place in TParsed::States
};

struct TParsed {
    Int64 Bytes = 0;  // the journal's size when parsed
    bool Damaged = true;
    bool Foreign = false;  // names what no journal of the program names: not used at all
    unsigned Kind = 0, State = 0, Count = 0;
    std::uint64_t Salt = 0, Dev = 0;
    std::vector<TEntry> Entries;
    std::vector<std::string> States;  // the bytes of its state entries
    // The entries of each file, in order: what judges a file looks at its own entries only, so
    // that a journal of many entries costs no more than reading them.
    std::unordered_map<std::string, std::vector<std::size_t>> ByName;
    template <class F>
    void ForName(const std::string& name, F f) const {
        const auto it = ByName.find(name);
        if (it != ByName.end())
            for (std::size_t i : it->second) f(Entries[i]);
    }
};

// Reads size bytes at offset at of fd; false when fewer are there.
bool ReadAt(int fd, Int64 at, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, off_t(at + Int64(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Reads a journal through a window of its bytes: its entries' heads and names cost a read of
// the window, not a read each.
class TWindow {
public:
    explicit TWindow(int fd) : fd_(fd) {}
    bool Read(Int64 at, char* out, std::size_t size) {
        if (size > kSpan) return ReadAt(fd_, at, out, size);
        if (at < base_ || at + Int64(size) > base_ + Int64(buf_.size())) {
            buf_.resize(kSpan);
            std::size_t have = 0;
            while (have < kSpan) {
                const ssize_t n = ::pread(fd_, buf_.data() + have, kSpan - have, off_t(at + Int64(have)));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                have += std::size_t(n);
            }
            buf_.resize(have);
            base_ = at;
            if (have < size) return false;
        }
        std::memcpy(out, buf_.data() + (at - base_), size);
        return true;
    }
    // The checksum of size bytes at offset at, folded into h.
    bool Fold(Int64 at, std::uint64_t size, std::uint64_t& h) {
        char buf[4096];
        while (size > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(size, sizeof buf));
            if (!Read(at, buf, n)) return false;
            h = Fnv(h, buf, n);
            at += Int64(n);
            size -= n;
        }
        return true;
    }

private:
    static constexpr std::size_t kSpan = 1 << 16;
    int fd_;
    Int64 base_ = 0;
    std::string buf_;
};

// The entries of the journal open as fd (size bytes), their bytes left where they are: those
// its head counts, and after them those that check out whole; the first past the count that
// does not is an entry that was being added when its save died (its file not yet written).
// Anything else that does not check out is damage. An entry for which skip answers
// true is not checksummed (its bytes are never read): it must not be used. A state entry's
// bytes are rewritten as its save goes, so they carry a checksum of their own instead.
TParsed Parse(int fd, Int64 size, const std::function<bool(const TEntry&)>& skip = {}) {
    TParsed p;
    p.Bytes = size;
    TWindow w(fd);
    char head[kHeadSize];
    if (size < Int64(kHeadSize) || !w.Read(0, head, kHeadSize) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return p;
    if (Get(head + 40, 8) != Fnv(kFnvStart, head, 40)) return p;
    p.Kind = unsigned(Get(head + 8, 4));
    p.Count = unsigned(Get(head + 12, 4));
    p.State = unsigned(Get(head + 16, 4));
    p.Salt = Get(head + 24, 8);
    // Room for the entries its head counts, as many as its bytes can hold.
    p.ByName.reserve(std::size_t(std::min<std::uint64_t>({p.Count, std::uint64_t(size) / 40, kMaxFiles + 1})));
    // And for its entries, as many as its bytes can hold: held once, never grown by copies.
    p.Entries.reserve(std::size_t(std::min<std::uint64_t>({p.Count, std::uint64_t(size) / 30, std::uint64_t(1) << 20})));
    p.Dev = Get(head + 32, 8);
    if ((p.Kind != kMain && p.Kind != kPointer && p.Kind != kNote) || (p.State != kPending && p.State != kDone)) return p;
    std::string salt;
    Put(salt, p.Salt, 8);
    const std::uint64_t seed = Fnv(kFnvStart, salt.data(), salt.size());
    const std::uint64_t total = std::uint64_t(size);
    std::uint64_t at = kHeadSize;
    // Past the counted entries, those that check out whole were added and synced before a kill
    // or a power cut kept the head from counting them (a log entry's head is not synced); the
    // first that does not is the one being added, and ends the journal.
    auto end = [&](unsigned i) {
        if (i >= p.Count) p.Damaged = false;
        return std::move(p);
    };
    for (unsigned i = 0;; ++i) {
        if (i >= p.Count && at == total) break;
        char eh[21];
        if (total - at < 21 || !w.Read(Int64(at), eh, 21)) return end(i);
        TEntry e;
        e.Type = std::uint8_t(eh[0]);
        const std::uint64_t nameLen = Get(eh + 1, 4);
        e.Ino = Get(eh + 5, 8);
        e.Size = Get(eh + 13, 8);
        const std::uint64_t start = at;
        e.Start = Int64(start);
        at += 21;
        if (nameLen == 0 || nameLen > PATH_MAX || nameLen > total - at) return end(i);
        e.Name.resize(std::size_t(nameLen));
        if (!w.Read(Int64(at), e.Name.data(), e.Name.size())) return end(i);
        at += nameLen;
        if (e.Size > total - at || total - at - e.Size < 8) return end(i);
        if (e.Type < kKept || e.Type > kRelease || (e.Type == kState && e.Size != kStateSize) ||
            ((e.Type == kLog || e.Type == kBefore) && (e.Size < 8 || e.Size % 8 != 0)))
            return end(i);
        e.At = Int64(at);
        if (e.Type == kState) {
            std::string state(kStateSize, '\0');
            if (!w.Read(e.At, state.data(), kStateSize)) return end(i);
            e.State = std::uint32_t(p.States.size());
            p.States.push_back(std::move(state));
        }
        at += e.Size;
        char sum[8];
        if (!w.Read(Int64(at), sum, 8)) return end(i);
        at += 8;
        if (i >= p.Count || !skip || !skip(e)) {
            std::uint64_t h = seed;
            if (!w.Fold(Int64(start), e.At - Int64(start), h)) return end(i);
            if (e.Type != kState && !w.Fold(e.At, e.Size, h)) return end(i);
            if (Get(sum, 8) != h) return end(i);
            e.Checked = true;
        }
        // A file entry names a file of the journal's own folder, nothing else; only a pointer
        // to another journal may lead elsewhere, and then to a journal's name.
        if (e.Name.find('\0') != std::string::npos || e.Name[0] == '/' ||
            (e.Type != kSee ? e.Name.find('/') != std::string::npos || e.Name == "." || e.Name == ".."
                            : !savejournal::IsJournalName(e.Name.substr(e.Name.rfind('/') + 1)))) {
            p.Foreign = true;
            return p;
        }
        auto& named = p.ByName[e.Name];
        // More files than any save of the program keeps: no journal of its, and not read on,
        // whatever the number of names another account planted in it.
        if (named.empty() && p.ByName.size() > kMaxFiles) {
            p.Foreign = true;
            return p;
        }
        named.push_back(p.Entries.size());
        p.Entries.push_back(std::move(e));
    }
    p.Damaged = false;
    return p;
}

// The checksums of the entries p holds that its parse left unchecked (those within its head's
// count: the ones past it were checked to find its end), checked now in place, but for those
// skip answers true for; a mismatch is damage. The same as a parse with skip, without a second
// walk through its entries and names.
void Verify(int fd, TParsed& p, const std::function<bool(const TEntry&)>& skip) {
    if (p.Damaged || p.Foreign) return;
    std::string salt;
    Put(salt, p.Salt, 8);
    const std::uint64_t seed = Fnv(kFnvStart, salt.data(), salt.size());
    TWindow w(fd);
    for (TEntry& e : p.Entries) {
        if (e.Checked || (skip && skip(e))) continue;
        std::uint64_t h = seed;
        char sum[8];
        if (!w.Fold(e.Start, std::uint64_t(e.At - e.Start), h) || (e.Type != kState && !w.Fold(e.At, e.Size, h)) ||
            !w.Read(e.At + Int64(e.Size), sum, 8) || Get(sum, 8) != h) {
            p.Damaged = true;
            return;
        }
        e.Checked = true;
    }
}

// The bytes of entry e of the journal open as fd.
bool BytesOf(int fd, const TEntry& e, std::string& out) {
    out.resize(std::size_t(e.Size));
    return ReadAt(fd, e.At, out.data(), out.size());
}

// A journal is named only once its head is whole: a file of that name that neither begins
// as one nor was zeroed (as a crash can leave a file) is no journal of the program's.
bool LooksLikeJournal(int fd, Int64 size) {
    if (size <= 0) return false;
    char buf[65536];
    const std::size_t first = std::size_t(std::min<Int64>(size, Int64(sizeof kMagic)));
    if (!ReadAt(fd, 0, buf, first)) return false;
    if (std::memcmp(buf, kMagic, first) == 0) return true;
    for (Int64 at = 0; at < size;) {
        const std::size_t n = std::size_t(std::min<Int64>(size - at, Int64(sizeof buf)));
        if (!ReadAt(fd, at, buf, n)) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (buf[i] != 0) return false;
        at += Int64(n);
    }
    return true;
}

// What a save last left in one of its files, kept in a state entry: the file's size and
// change time after its last write, and, until that write is recorded done, the write it was
// about to make (when, where, how much, the checksum of the bytes, the size it leaves). A change time is set by the kernel on every
// write and cannot be set by a writer, so a file another program wrote since, in place or by
// a copy over it, does not match. Its modification time is kept as well: a change of its mode,
// owner or ACL alone (an administrator's) moves the change time but is no write.
struct TState {
    bool Known = false;
    Int64 Size = 0, CtimeSec = 0, CtimeNsec = 0, MtimeSec = 0, MtimeNsec = 0;
    Int64 IntentNs = 0, IntentSize = 0;
};
constexpr int kStateFields = 7;

std::string StateBytes(std::uint64_t salt, const TState& s) {
    std::string b;
    if (!s.Known) return std::string(kStateSize, '\0');
    for (Int64 v : {s.Size, s.CtimeSec, s.CtimeNsec, s.MtimeSec, s.MtimeNsec, s.IntentNs, s.IntentSize})
        Put(b, std::uint64_t(v), 8);
    std::string seed;
    Put(seed, salt, 8);
    Put(b, Fnv(Fnv(kFnvStart, seed.data(), seed.size()), b.data(), b.size()), 8);
    return b;
}

// A state torn by a power cut, or never written, is not known.
TState StateOf(std::uint64_t salt, const std::string& b) {
    TState s;
    if (b.size() != kStateSize) return s;
    std::string seed;
    Put(seed, salt, 8);
    const std::size_t body = 8 * kStateFields;
    if (Get(b.data() + body, 8) != Fnv(Fnv(kFnvStart, seed.data(), seed.size()), b.data(), body)) return s;
    Int64* fields[kStateFields] = {&s.Size, &s.CtimeSec, &s.CtimeNsec, &s.MtimeSec, &s.MtimeNsec, &s.IntentNs, &s.IntentSize};
    for (int i = 0; i < kStateFields; ++i) *fields[i] = Int64(Get(b.data() + 8 * i, 8));
    s.Known = true;
    return s;
}

// The file's size and times into s.
void StateNow(TState& s, const struct stat& st) {
    s.Known = true;
    s.Size = Int64(st.st_size);
    s.CtimeSec = Int64(st.st_ctim.tv_sec);
    s.CtimeNsec = Int64(st.st_ctim.tv_nsec);
    s.MtimeSec = Int64(st.st_mtim.tv_sec);
    s.MtimeNsec = Int64(st.st_mtim.tv_nsec);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }


// ---- Judging and finishing what killed saves left ---------------------------------------------

// Above these sizes a journal is not read: no save of the program's files makes one so large,
// and an opener must not stall on what another account planted.
constexpr Int64 kMaxJournalBytes = Int64(256) << 20;
constexpr Int64 kMaxPointerBytes = Int64(64) << 10;
constexpr Int64 kMaxNoteBytes = 4096;

// The accounts of the user database, looked up once per user.
const TAccount& AccountOf(uid_t uid) {
    static std::mutex m;
    static std::map<uid_t, TAccount>& known = *new std::map<uid_t, TAccount>;  // never destroyed: the exit's handlers may still use it
    std::lock_guard<std::mutex> g(m);
    auto it = known.find(uid);
    if (it == known.end()) it = known.emplace(uid, AccountOfUser(uid)).first;
    return it->second;
}

std::string AccountName(uid_t uid) {
    struct passwd pw {}, *found = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found) return "\"" + std::string(pw.pw_name) + "\"";
    return "번호 " + std::to_string(unsigned(uid));
}

// What one look at a folder (Settle, Recover) judges once, whatever the number of names
// another account planted there: each account's right to reach a folder, and to write a
// file or make one. What a put back may change (the files) is forgotten when it has run.
struct TJudgements {
    std::map<std::pair<uid_t, std::string>, bool> Reach;  // the folders on the way to one
    std::map<std::pair<uid_t, std::string>, bool> Write;
    std::set<std::string> Cleaned;  // files whose leftover temporary files were looked for
    // The journals' names of a file (folder, file) and their lstat, listed once: forgotten when
    // a journal is made or goes.
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, struct stat>>> Listed;
    // Each folder's journal names by the file they cover, from one listing a look.
    std::map<std::string, std::map<std::string, std::vector<std::pair<std::string, ino_t>>>> Index;
    // Those of Listed's names another account than the key's made, by that account.
    std::map<std::tuple<std::string, std::string, uid_t>, std::vector<std::size_t>> Others;
    // Files found missing, and each account's right to make a file in a folder: a journal of
    // many names of files not there costs a look at each name, and nothing more.
    std::unordered_set<std::string> Missing;
    std::map<std::pair<uid_t, std::string>, bool> Make;
    // Each folder's stat, and the files of each folder that have temporary files of ours beside them.
    std::map<std::string, std::pair<int, struct stat>> Folders;
    std::map<std::string, std::unordered_set<std::string>> Temporaries;
    uid_t Me = ::geteuid();
};
thread_local TJudgements* tJudgements = nullptr;

// This process's account: asked once a look, not once a name.
uid_t Me() { return tJudgements ? tJudgements->Me : ::geteuid(); }

// Judgements kept for the length of one look; the outermost look keeps them.
class TJudging {
public:
    TJudging() : mine_(tJudgements == nullptr) {
        if (mine_) tJudgements = &judgements_;
    }
    ~TJudging() {
        if (mine_) tJudgements = nullptr;
    }
    TJudging(const TJudging&) = delete;
    TJudging& operator=(const TJudging&) = delete;
    // A put back ran: the files' judgements may no longer hold.
    static void ForgetFiles() {
        if (!tJudgements) return;
        tJudgements->Write.clear();
        tJudgements->Missing.clear();
        tJudgements->Temporaries.clear();
    }

private:
    TJudgements judgements_;
    bool mine_;
};

// Whether account (of uid) may search every folder on the way to path.
bool Reaches(uid_t uid, const TAccount& account, const std::string& path) {
    if (!tJudgements) return MayReach(account, path);
    const auto key = std::make_pair(uid, FolderOf(path));
    const auto known = tJudgements->Reach.find(key);
    if (known != tJudgements->Reach.end()) return known->second;
    return tJudgements->Reach[key] = MayReach(account, path);
}

// Whether path is missing, looked at once a look.
bool Missing(const std::string& path) {
    if (tJudgements && tJudgements->Missing.count(path)) return true;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
    if (tJudgements) tJudgements->Missing.insert(path);
    return true;
}

// The folder's stat: 0, or the errno of a stat that failed; once a look.
int FolderStat(const std::string& folder, struct stat& st) {
    if (tJudgements) {
        const auto known = tJudgements->Folders.find(folder);
        if (known != tJudgements->Folders.end()) {
            st = known->second.second;
            return known->second.first;
        }
    }
    const int err = ::stat(folder.c_str(), &st) == 0 ? 0 : errno;
    if (tJudgements) tJudgements->Folders[folder] = {err, st};
    return err;
}

// Whether account uid could make a file in folder.
bool CouldMakeIn(uid_t uid, const TAccount& account, const std::string& folder) {
    if (tJudgements) {
        const auto known = tJudgements->Make.find({uid, folder});
        if (known != tJudgements->Make.end()) return known->second;
    }
    struct stat st {};
    const bool could = FolderStat(folder, st) == 0 && MayWrite(account, folder, st);
    if (tJudgements) tJudgements->Make[{uid, folder}] = could;
    return could;
}

bool CouldWriteNow(uid_t uid, const std::string& path) {
    const TAccount& account = AccountOf(uid);
    if (!Reaches(uid, account, path)) return false;
    struct stat st {};
    if (!(tJudgements && tJudgements->Missing.count(path)) && ::lstat(path.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) && MayWrite(account, path, st);
    if (tJudgements && errno == ENOENT) tJudgements->Missing.insert(path);
    return CouldMakeIn(uid, account, FolderOf(path));
}

// Whether account uid could really write path (its folder, to make it, when it is missing):
// the folders on the way searchable, the mode bits and the ACL as the kernel judges them.
bool CouldWrite(uid_t uid, const std::string& path) {
    if (uid == 0) return true;
    if (!tJudgements) return CouldWriteNow(uid, path);
    // A file not there: the folder decides, judged once.
    if (tJudgements->Missing.count(path)) return Reaches(uid, AccountOf(uid), path) && CouldMakeIn(uid, AccountOf(uid), FolderOf(path));
    const auto known = tJudgements->Write.find({uid, path});
    if (known != tJudgements->Write.end()) return known->second;
    const bool could = CouldWriteNow(uid, path);
    if (!tJudgements->Missing.count(path)) tJudgements->Write[{uid, path}] = could;
    return could;
}

// Whether this process may remove path (st: its lstat) from its folder.
bool MayRemove(const std::string& path, const struct stat& st) {
    const std::string folder = FolderOf(path);
    struct stat fs {};
    if (::stat(folder.c_str(), &fs) != 0 || ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    const uid_t me = Me();
    return !(fs.st_mode & S_ISVTX) || me == 0 || st.st_uid == me || fs.st_uid == me;
}

// The first file a journal's name says it covers.
std::string CoveredBy(const std::string& journalName) {
    const std::size_t at = journalName.rfind(kInfix);
    if (at == std::string::npos || at < 2) return std::string();
    return journalName.substr(1, at - 1);
}

// What the notes of the save of salt are named after in a folder: ".zvsave-<salt>.journal-XXXXXX".
std::string SaveTag(std::uint64_t salt) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "zvsave-%016llx", static_cast<unsigned long long>(salt));
    return tag;
}

// The names of folder that begin with "." + base + infix and end in six more letters: the
// journals (infix ".journal-") or their staging files (".journal~") of the file base, with the
// inodes the listing gives them.
std::vector<std::pair<std::string, ino_t>> NamesOf(const std::string& folder, const std::string& base, const char* infix) {
    std::vector<std::pair<std::string, ino_t>> names;
    const std::string prefix = "." + base + infix;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::size_t n = std::strlen(e->d_name);
        if (n == prefix.size() + 6 && std::memcmp(e->d_name, prefix.data(), prefix.size()) == 0)
            names.emplace_back(e->d_name, e->d_ino);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// The journals' names of file base in folder with their lstat, listed once a look.
const std::vector<std::pair<std::string, struct stat>>& Listed(const std::string& folder, const std::string& base) {
    static thread_local std::vector<std::pair<std::string, struct stat>> unkept;
    std::vector<std::pair<std::string, struct stat>>* out = &unkept;
    if (tJudgements) {
        const auto key = std::make_pair(folder, base);
        const auto known = tJudgements->Listed.find(key);
        if (known != tJudgements->Listed.end()) return known->second;
        out = &tJudgements->Listed[key];
    }
    out->clear();
    std::vector<std::pair<std::string, ino_t>> names;
    if (tJudgements) {
        // One listing of the folder a look, whatever the number of files whose journals are asked for.
        auto index = tJudgements->Index.find(folder);
        if (index == tJudgements->Index.end()) {
            index = tJudgements->Index.emplace(folder, std::map<std::string, std::vector<std::pair<std::string, ino_t>>>()).first;
            if (DIR* d = ::opendir(folder.c_str())) {
                while (dirent* e = ::readdir(d))
                    if (savejournal::IsJournalName(e->d_name))
                        index->second[CoveredBy(e->d_name)].emplace_back(e->d_name, e->d_ino);
                ::closedir(d);
            }
            for (auto& [covered, named] : index->second) std::sort(named.begin(), named.end());
        }
        const auto of = index->second.find(base);
        if (of != index->second.end()) names = of->second;
    } else {
        names = NamesOf(folder, base, kInfix);
    }
    for (const auto& [name, ino] : names) {
        struct stat st {};
        if (listedstat::Stat(Join(folder, name), ino, st) == 0) out->push_back({name, st});
    }
    return *out;
}

// Those of Listed(folder, base) that an account other than owner made (their indexes there):
// judged once a look, so that the names one account planted cost its journals nothing each.
const std::vector<std::size_t>& ListedNotOf(const std::string& folder, const std::string& base, uid_t owner) {
    static thread_local std::vector<std::size_t> unkept;
    const auto& listed = Listed(folder, base);
    std::vector<std::size_t>* out = &unkept;
    if (tJudgements) {
        const auto key = std::make_tuple(folder, base, owner);
        const auto known = tJudgements->Others.find(key);
        if (known != tJudgements->Others.end()) return known->second;
        out = &tJudgements->Others[key];
    }
    out->clear();
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].second.st_uid != owner) out->push_back(i);
    return *out;
}

// A journal's name was made or went: the listings no longer hold.
void ForgetListings() {
    if (!tJudgements) return;
    tJudgements->Listed.clear();
    tJudgements->Index.clear();
    tJudgements->Others.clear();
}

// A journal as an opener found it.
struct TFound {
    std::string Path;
    int Fd = -1;
    bool Writable = false;
    struct stat St {};
    TParsed P;
    TFound() = default;
    TFound(const TFound&) = delete;
    TFound& operator=(const TFound&) = delete;
    ~TFound() {
        if (Fd >= 0) ::close(Fd);
    }
};

// Parses the journal j anew from its descriptor (skip: as Parse takes it).
void Reparse(TFound& j, const std::function<bool(const TEntry&)>& skip = {}) {
    struct stat now {};
    const Int64 size = ::fstat(j.Fd, &now) == 0 ? Int64(now.st_size) : 0;
    j.P = TParsed();  // not held twice
    j.P = Parse(j.Fd, size, skip);
    if (j.P.Damaged && !j.P.Foreign && !LooksLikeJournal(j.Fd, size)) j.P.Foreign = true;  // some other file under such a name
}

// Opens and reads the journal at path, judged by its kind of file and size before a byte is
// read. check false: its entries' bytes are not read (their checksums are not checked), so
// that what it holds is judged before it is read. 0; ENOENT when there is no journal to judge
// there; EFBIG when it is too large to be one; or the errno of an open that was refused.
// listed: its lstat as a listing's look gave it, which is not made again (the open's own
// fstat judges what is then read).
int ReadJournal(const std::string& path, Int64 limit, TFound& j, bool check = true, const struct stat* listed = nullptr) {
    j.Path = path;
    if (listed) j.St = *listed;
    if ((!listed && ::lstat(path.c_str(), &j.St) != 0) || !S_ISREG(j.St.st_mode)) return ENOENT;
    if (Int64(j.St.st_size) > limit) return EFBIG;
    j.Fd = OpenPlain(path, O_RDWR, j.St);
    j.Writable = j.Fd >= 0;
    if (j.Fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) j.Fd = OpenPlain(path, O_RDONLY, j.St);
    if (j.Fd < 0) return errno == EINVAL || errno == ELOOP || errno == ENXIO ? ENOENT : errno;
    if (Int64(j.St.st_size) > limit) return EFBIG;
    Reparse(j, check ? std::function<bool(const TEntry&)>() : [](const TEntry&) { return true; });
    return 0;
}

// Still the journal of that name: not removed or replaced meanwhile by its save or another opener.
bool StillNamed(const TFound& j) {
    struct stat now {}, named {};
    return ::fstat(j.Fd, &now) == 0 && now.st_nlink > 0 && ::lstat(j.Path.c_str(), &named) == 0 &&
           named.st_ino == now.st_ino && named.st_dev == now.st_dev;
}

// What a look left alone, and why: one of these a file, account and journal.
enum class TLeft { Changed, Replaced, Gone, TooLarge };
struct TSaid {
    TLeft Why;
    std::string File;
    uid_t Owner;
    std::string Journal;
};
using TSaidList = std::vector<TSaid>;

struct TSettle {
    std::string Target;  // the file an opener wants
    bool Wait = true;
    std::string Why;     // a refusal in words
    TSaidList Said;      // what was left alone, when the file was not refused
    int Absent = -1;     // whether Target is missing, once looked at (-1: not yet)
};

// Whether the file an opener wants is missing: looked at once a settle, however many journals
// its name has.
bool TargetAbsent(TSettle& s) {
    if (s.Absent < 0) {
        struct stat ts {};
        s.Absent = ::lstat(s.Target.c_str(), &ts) != 0 && errno == ENOENT;
    }
    return s.Absent != 0;
}

// Takes the lock of a journal that may be a live save's: 0; EBUSY when a process that could
// write the target holds it past the wait (or at once without one). Marked first as its
// writer's where this account may write it, as a live save marks its journals: a holder
// hidden by /proc is waited for only when it bears such a mark, so that a mere reader's lock
// keeps nobody out, and an opener at work on it is never taken for one.
int LockOrWait(TFound& j, const TSettle& s) {
    if (j.Writable) (void)MarkAsWriter(j.Fd);
    for (int waited = 0;; waited += 20) {
        if (::flock(j.Fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return 0;
        // Held by an account that could not write the file: no save of it, nothing to wait for.
        struct stat ts {};
        const std::string of = ::lstat(s.Target.c_str(), &ts) == 0 ? s.Target : FolderOf(s.Target);
        if (of != s.Target && ::stat(of.c_str(), &ts) != 0) return EBUSY;
        if (LockHeldByNoWriter(j.Fd, of, ts)) return 0;
        if (!s.Wait || waited >= savejournal::kLiveWaitMs) return EBUSY;
        ::usleep(20000);
    }
}

// Marks a finished journal so that nobody puts it back again: removed where this account may,
// else its head marked done and its bytes dropped, else a note beside it (MakeNote).
int MakeNote(const std::string& folder, const TFound& j);

// Every staging file of a journal in folder, and the inodes the listing gives them.
std::vector<std::string> StagingNames(const std::string& folder, std::vector<ino_t>& inos) {
    std::vector<std::string> staging;
    inos.clear();
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            const std::size_t at = n.rfind(".journal~");
            if (n.size() > 1 && n[0] == '.' && at != std::string::npos && at >= 2 && n.size() == at + 9 + 6) {
                staging.push_back(n);
                inos.push_back(e->d_ino);
            }
        }
        ::closedir(d);
    }
    return staging;
}

void RemoveStaging(const std::string& folder) {
    std::vector<ino_t> inos;
    const std::vector<std::string> names = StagingNames(folder, inos);
    tempfile::RemoveStaleNames(folder, names, inos);
}

// Journals finished by this thread, for an opener that looks again at the notes it passed.
thread_local unsigned tFinished = 0;

int Finish(TFound& j, bool noted = false) {
    ++tFinished;
    ForgetListings();
    if (MayRemove(j.Path, j.St) && ::unlink(j.Path.c_str()) == 0) {
        SyncFolder(FolderOf(j.Path));
        return 0;
    }
    if (j.Writable) {
        const std::string head = Head(j.P.Kind, 0, kDone, j.P.Salt, j.P.Dev);
        writecount::Count();
        // Done on the disk before its entries go: a power cut that kept the cut and lost the
        // head would leave a head counting entries that are gone, a damaged journal.
        if (::pwrite(j.Fd, head.data(), head.size(), 0) == ssize_t(head.size()) && flushcount::Sync(j.Fd) == 0 &&
            ::ftruncate(j.Fd, off_t(head.size())) == 0 && flushcount::Sync(j.Fd) == 0)
            return 0;
    }
    // A pointer alone holds nothing to put back: one whose main journal is done points at nothing.
    const bool holds = j.P.Kind != kPointer || j.P.Entries.size() > 1;
    return noted || !holds ? 0 : MakeNote(FolderOf(j.Path), j);
}

// What a put back does to one file of a killed save.
enum class TAct { None, Write, Remove, WriteMade };
struct TStep {
    std::string Path;
    const TEntry* E = nullptr;
    int Fd = -1;  // the journal that holds E's bytes
    TAct Act = TAct::None;
    bool Make = false;  // Write: the file is missing and is made again
};

// Whether the file st is as the save of journal p last left it by its times alone: the size and
// change (or modification) time its state entry recorded after the save's last write. Times
// only ever say "unchanged": a file they do not vouch for is judged by its bytes (AsWritten).
bool TimesSayAsLeft(const TParsed& p, const std::string& name, const struct stat& st) {
    const TEntry* found = nullptr;
    p.ForName(name, [&](const TEntry& x) {
        if (x.Type == kState && x.Ino == std::uint64_t(st.st_ino)) found = &x;
    });
    if (!found) return false;
    const TState s = StateOf(p.Salt, p.States[found->State]);
    return s.Known && Int64(st.st_size) == s.Size &&
           ((Int64(st.st_ctim.tv_sec) == s.CtimeSec && Int64(st.st_ctim.tv_nsec) == s.CtimeNsec) ||
            (Int64(st.st_mtim.tv_sec) == s.MtimeSec && Int64(st.st_mtim.tv_nsec) == s.MtimeNsec));
}

// The digests of the blocks of the file at path, and its size; false when it cannot be read.
bool DigestsOf(const std::string& path, std::vector<std::uint64_t>& out, std::uint64_t& size) {
    struct stat st {};
    const int fd = OpenPlain(path, O_RDONLY, st);
    if (fd < 0) return false;
    out.clear();
    std::vector<char> buf(16 * kBlock);
    bool ok = true;
    Int64 at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf.data(), buf.size(), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        // A short read ends at a block's end only by chance: read on until the block is whole.
        std::size_t have = std::size_t(n);
        while (have % kBlock != 0) {
            const ssize_t m = ::pread(fd, buf.data() + have, buf.size() - have, off_t(at + Int64(have)));
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) break;
            have += std::size_t(m);
        }
        for (std::size_t o = 0; o < have; o += kBlock)
            out.push_back(BlockDigest(std::uint64_t(at + Int64(o)) / kBlock, buf.data() + o, std::min(kBlock, have - o)));
        at += Int64(have);
        if (have % kBlock != 0) break;
    }
    ::close(fd);
    size = std::uint64_t(at);
    return ok;
}

// What the bytes of a file say of it against the logs of journal p (open as jfd).
enum class TBytes { Unknown, AsWritten, PutBack };

// Whether the file at path (of name) holds what the save of journal p could have left there,
// judged by its bytes against what the save logged, synced, before each of its writes: every
// block of it one the save wrote or found there, its size one the save left (or, cut short by
// a kill, a block's end). PutBack: it is whole what an enclosing save of the same process found
// there (kBefore), as a put back of that save leaves it: nothing of this save's is in it.
// A file whose writes were not logged (a journal of an earlier version) is Unknown.
TBytes AsWritten(const TParsed& p, int jfd, const std::string& name, const std::string& path, bool exists) {
    std::vector<const TEntry*> logs, before;
    p.ForName(name, [&](const TEntry& x) {
        if (x.Checked && x.Type == kLog) logs.push_back(&x);
        if (x.Checked && x.Type == kBefore) before.push_back(&x);
    });
    if (logs.empty() && before.empty()) return TBytes::Unknown;
    std::vector<std::uint64_t> digests;
    std::uint64_t size = kMissing;
    if (exists && !DigestsOf(path, digests, size)) return TBytes::Unknown;
    std::string bytes;
    for (const TEntry* b : before) {
        if (!BytesOf(jfd, *b, bytes)) continue;
        const std::uint64_t was = Get(bytes.data(), 8);
        if (was != size) continue;
        bool same = (bytes.size() - 8) / 8 == digests.size();
        for (std::size_t i = 0; same && i < digests.size(); ++i) same = Get(bytes.data() + 8 + 8 * i, 8) == digests[i];
        if (same) return TBytes::PutBack;
    }
    if (!exists) return TBytes::Unknown;
    std::set<std::uint64_t> known, sizes;
    for (const TEntry* l : logs) {
        if (!BytesOf(jfd, *l, bytes)) return TBytes::Unknown;
        sizes.insert(Get(bytes.data(), 8));
        for (std::size_t at = 8; at < bytes.size(); at += 8) known.insert(Get(bytes.data() + at, 8));
    }
    if (sizes.count(size) == 0 && (size == 0 || size % kBlock != 0)) return TBytes::Unknown;
    for (std::uint64_t d : digests)
        if (known.count(d) == 0) return TBytes::Unknown;
    return TBytes::AsWritten;
}

// Whether the file at path holds the bytes of entry e of the journal open as jfd.
bool Holds(const std::string& path, int jfd, const TEntry& e) {
    struct stat st {};
    const int fd = OpenPlain(path, O_RDONLY, st);
    if (fd < 0) return false;
    bool same = std::uint64_t(st.st_size) == e.Size;
    char a[65536], b[65536];
    for (std::uint64_t at = 0; same && at < e.Size;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(e.Size - at, sizeof a));
        same = ReadAt(fd, Int64(at), a, n) && ReadAt(jfd, e.At + Int64(at), b, n) && std::memcmp(a, b, n) == 0;
        at += n;
    }
    ::close(fd);
    return same;
}

std::string Named(const std::string& path) { return Quoted(NativeToAnsiPath(path)); }

// The words of what was left alone: a line a file and account, however many journals or
// entries say it, naming a few of the journals; past a few files of one account and cause,
// the rest are counted.
std::string Words(const TSaidList& said) {
    constexpr std::size_t kNamed = 3, kFiles = 5;
    struct TLine {
        TLeft Why;
        std::string File;
        uid_t Owner;
        std::vector<std::string> Journals;
        std::set<std::string> Seen;
    };
    std::vector<TLine> lines;
    // A line for the first few files of each cause and account; the rest are only counted.
    constexpr std::size_t kCounted = ~std::size_t(0);
    std::unordered_map<std::string, std::size_t> lineOf;
    std::map<std::pair<int, uid_t>, std::size_t> counts;
    for (const TSaid& x : said) {
        std::string key(1, char(x.Why));
        key.append(reinterpret_cast<const char*>(&x.Owner), sizeof x.Owner);
        key += x.File;
        auto it = lineOf.find(key);
        if (it == lineOf.end()) {
            const bool shown = ++counts[{int(x.Why), x.Owner}] <= kFiles;
            it = lineOf.emplace(std::move(key), shown ? lines.size() : kCounted).first;
            if (shown) lines.push_back({x.Why, x.File, x.Owner, {}, {}});
        }
        if (it->second == kCounted) continue;
        TLine& line = lines[it->second];
        if (line.Seen.insert(x.Journal).second) line.Journals.push_back(x.Journal);
    }
    // The journals, and the particle after them.
    auto journals = [&](const TLine& line, const char* particle, const char* afterCount) {
        std::string out;
        for (std::size_t i = 0; i < line.Journals.size() && i < kNamed; ++i) out += (i ? ", " : "") + Named(line.Journals[i]);
        if (line.Journals.size() <= kNamed) return out + particle;
        return out + " 외 " + std::to_string(line.Journals.size() - kNamed) + "개" + afterCount;
    };
    std::string out;
    for (const TLine& line : lines) {
        const std::string who = AccountName(line.Owner);
        std::string text;
        switch (line.Why) {
        case TLeft::Changed:
        case TLeft::Replaced:
            text = Named(line.File) + " 파일은 " + who + " 계정의 끝나지 않은 저장 뒤에 " +
                   (line.Why == TLeft::Changed ? "다른 프로그램이 고쳐 썼으므로" : "다른 파일로 바뀌었으므로") +
                   ", 그 저장 전으로 되돌리지 않고 지금 그대로 두었습니다. 그 저장의 기록 " + journals(line, "은", "는") +
                   " 남겨 두었습니다: 파일이 맞는지 확인한 뒤 관리자에게 그 기록을 지우도록 부탁하십시오.";
            break;
        case TLeft::Gone:
            text = Named(line.File) + " 파일이 없습니다. " + who + " 계정이 남긴 끝나지 않은 저장의 기록 " +
                   journals(line, "에", "에") + " 그 파일의 예전 내용이 있지만, 다른 계정의 기록으로 없는 파일을 만들지는 "
                   "않으므로 그 기록으로 파일을 만들지 않았고 그 기록도 그대로 두었습니다. 그 계정의 저장이 맞다면 " + who +
                   " 계정으로 프로그램을 시작하면 되돌립니다. 모르는 기록이면 관리자에게 알리십시오.";
            break;
        case TLeft::TooLarge:
            text = Named(line.File) + " 파일이 없습니다. " + who + " 계정의 " + journals(line, "은", "는") +
                   " 이 파일의 저장 기록 이름이지만 기록이라기에는 너무 커서 읽지 않았고 그대로 두었습니다. 모르는 "
                   "파일이면 관리자에게 알리십시오.";
            break;
        }
        out += (out.empty() ? "" : "\n") + text;
    }
    for (const auto& [key, n] : counts)
        if (n > kFiles)
            out += "\n" + AccountName(key.second) + " 계정의 끝나지 않은 저장 기록이 남은 파일이 " + std::to_string(n - kFiles) +
                   "개 더 있습니다. 위와 같은 까닭으로 그대로 두었습니다.";
    return out;
}

// Whether file name of folder has temporary files of this program beside it: one listing of
// the folder a look, so that many names in a journal cost no listing each.
bool HasTemporaries(const std::string& folder, const std::string& name) {
    if (!tJudgements) return true;
    auto known = tJudgements->Temporaries.find(folder);
    if (known == tJudgements->Temporaries.end()) {
        known = tJudgements->Temporaries.emplace(folder, std::unordered_set<std::string>()).first;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                const std::size_t at = n.rfind(tempfile::kOwnInfix);
                if (n.size() > 1 && n[0] == '.' && at != std::string::npos && at > 1 && tempfile::IsOwnName(n, n.substr(1, at - 1)))
                    known->second.insert(n.substr(1, at - 1));
            }
            ::closedir(d);
        }
    }
    return known->second.count(name) != 0;
}

// What putting back e (of journal p in folder, open as jfd, made by owner) takes now. 0, or
// the errno that keeps it from being judged. Said gets what is left alone and why; left is set
// when the journal must stay so that its files' next openers are told as well. judge: whether
// a file is checked against what the save last left in it (not for a live save's own put back).
int Plan(const std::string& folder, const TParsed& p, int jfd, const TEntry& e, uid_t owner, bool judge, TStep& step,
         TSaidList& said, bool& left, const std::string& journal) {
    step.Path = Join(folder, e.Name);
    step.E = &e;
    step.Fd = jfd;
    step.Act = TAct::None;
    // The temporary file of a new file the save was making: looked for once a look.
    if (e.Type != kKept && HasTemporaries(folder, e.Name) && (!tJudgements || tJudgements->Cleaned.insert(step.Path).second))
        tempfile::RemoveStale(step.Path);
    struct stat st {};
    const bool exists = !(tJudgements && tJudgements->Missing.count(step.Path)) && ::lstat(step.Path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return EINVAL;
    if (e.Type == kAbsent && !exists) return 0;
    struct stat here {};
    if (const int err = FolderStat(folder, here)) return err;
    const bool sameDisk = std::uint64_t(here.st_dev) == p.Dev;
    // Another account's journal is trusted with a file only by what it recorded of it: the
    // identity on this disk and what its save last left there. The opener's own may have moved
    // with its folder, or come from an earlier version that recorded less.
    const bool strict = owner != Me();
    const bool moved = !sameDisk && !strict;
    // Written by another program since the save's last write: left as it is, and said.
    auto changed = [&] {
        if (!judge || TimesSayAsLeft(p, e.Name, st) || AsWritten(p, jfd, e.Name, step.Path, true) == TBytes::AsWritten)
            return false;
        said.push_back({TLeft::Changed, step.Path, owner, journal});
        left = true;
        return true;
    };
    if (e.Type == kAbsent) {
        // A file the save made by a writer's replace where there was none goes again, as a
        // file Create made does; one another program made since is not the save's.
        const TEntry* made = nullptr;
        bool ours = false;
        p.ForName(e.Name, [&](const TEntry& x) {
            if (x.Type != kExpect) return;
            if (!made && x.Size > 0) made = &x;
            ours = ours || moved || (sameDisk && x.Ino == std::uint64_t(st.st_ino));
        });
        if (!ours || (st.st_uid != owner && owner != 0) || changed()) return 0;
        if (made) step.E = made;
        step.Act = TAct::Remove;
        return 0;
    }
    if (e.Type == kCreated) {
        // Only the file the save made: one of the same name another copy made is not it.
        if (!exists || (!moved && std::uint64_t(st.st_ino) != e.Ino) || (st.st_uid != owner && owner != 0) || changed())
            return 0;
        step.Act = TAct::Remove;
        return 0;
    }
    // Put back already with the save of this process that kept it first, which this one's was
    // part of: nothing of this save's is left in it.
    if (judge && AsWritten(p, jfd, e.Name, step.Path, exists) == TBytes::PutBack) return 0;
    if (!exists) {
        // A save writes its files in place and never removes one: a kept file that is gone was
        // taken away by someone else, and is made again only from this account's own journal,
        // never out of another account's bytes.
        if (owner != Me()) {
            said.push_back({TLeft::Gone, step.Path, owner, journal});
            left = true;
            return 0;
        }
        step.Act = TAct::Write;
        step.Make = true;
        return 0;
    }
    // Another program put a file of its own in its place since: not the file the save kept,
    // nor one the save put there.
    bool ours = moved || (sameDisk && std::uint64_t(st.st_ino) == e.Ino);
    p.ForName(e.Name, [&](const TEntry& x) {
        ours = ours || (sameDisk && x.Type == kExpect && x.Ino == std::uint64_t(st.st_ino));
    });
    if (!ours) {
        said.push_back({TLeft::Replaced, step.Path, owner, journal});
        left = true;
        return 0;
    }
    // Nothing to write when it holds the old bytes (killed before its first write, or put
    // back already by an opener that left the journal to tell of another file).
    if (Holds(step.Path, jfd, e) || changed()) return 0;
    step.Act = TAct::Write;
    return 0;
}

// Whether this process can take step: a file written over or made, or removed (or, where it
// may not remove a new file, given back the bytes it was made with).
bool CanTake(TStep& step) {
    struct stat st {};
    if (step.Act == TAct::Write) {
        if (::lstat(step.Path.c_str(), &st) != 0)
            return step.Make && ::faccessat(AT_FDCWD, FolderOf(step.Path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
        const int fd = OpenPlain(step.Path, O_WRONLY, st);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }
    if (step.Act == TAct::Remove) {
        if (::lstat(step.Path.c_str(), &st) != 0 || MayRemove(step.Path, st)) return true;
        // In a sticky folder another account's new file stays, as it was made: no byte of the
        // unfinished save in it.
        if (step.E->Size == 0) return false;
        const int fd = OpenPlain(step.Path, O_WRONLY, st);
        if (fd >= 0) ::close(fd);
        if (fd >= 0) step.Act = TAct::WriteMade;
        return fd >= 0;
    }
    return true;
}

int Take(const TStep& step) {
    if (step.Act == TAct::None) return 0;
    if (step.Act == TAct::Remove) {
        if (::unlink(step.Path.c_str()) != 0 && errno != ENOENT) return errno;
        SyncFolder(FolderOf(step.Path));
        return 0;
    }
    std::string bytes;
    if (!step.E->Checked) return EBADMSG;
    if (!BytesOf(step.Fd, *step.E, bytes)) return errno ? errno : EIO;
    struct stat st {};
    int fd = OpenPlain(step.Path, O_WRONLY, st);
    bool made = false;
    if (fd < 0 && errno == ENOENT && step.Make) {
        fd = ::open(step.Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        made = fd >= 0;
    }
    if (fd < 0) return errno;
    int err = WriteAll(fd, bytes.data(), bytes.size(), 0);
    if (err == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0) err = errno;
    if (err == 0 && flushcount::Sync(fd) != 0) err = errno;
    ::close(fd);
    if (made && err == 0) SyncFolder(FolderOf(step.Path));
    return err;
}

// The accounts other than owner whose notes say they put back the journal j of folder: the
// files they may write need nothing from it any more.
std::vector<uid_t> NoteMakers(const std::string& folder, const TFound& j) {
    std::vector<uid_t> makers;
    const std::string base = BaseOf(j.Path);
    const uid_t me = Me();
    // Judged before a byte is read: a note counts only from an account that could write one of
    // the journal's files (or this one), so that names another account planted cost one lstat.
    auto mayCount = [&](const struct stat& st) {
        if (!S_ISREG(st.st_mode) || st.st_size > kMaxNoteBytes || st.st_uid == j.St.st_uid) return false;
        if (st.st_uid == me) return true;
        for (const auto& named : j.P.ByName)
            if (j.P.Entries[named.second[0]].Type != kSee && CouldWrite(st.st_uid, Join(folder, named.first))) return true;
        return false;
    };
    const auto& listed = Listed(folder, CoveredBy(base));
    for (const std::size_t i : ListedNotOf(folder, CoveredBy(base), j.St.st_uid)) {
        const auto& [name, st] = listed[i];
        if (!mayCount(st)) continue;
        TFound n;
        if (ReadJournal(Join(folder, name), kMaxPointerBytes, n, true, &st) != 0 || n.P.Damaged || n.P.Kind != kNote) continue;
        if (n.P.Entries.size() == 1 && n.P.Entries[0].Name == base && n.P.Entries[0].Ino == j.P.Salt &&
            n.St.st_uid != j.St.st_uid)
            makers.push_back(n.St.st_uid);
    }
    return makers;
}

// The files of folder a later save wrote over what the save of salt left: a note in the file's
// folder says so, made by an account that could write the file. The notes of a save are named
// after it (SaveTag), found by their names alone, and read once for all the files asked about.
class TReleased {
public:
    TReleased(const std::string& folder, std::uint64_t salt) : folder_(folder) {
        for (const auto& [note, st] : Listed(folder, SaveTag(salt))) {
            if (!S_ISREG(st.st_mode) || st.st_size > kMaxNoteBytes) continue;
            TFound n;
            if (ReadJournal(Join(folder, note), kMaxPointerBytes, n, true, &st) != 0 || n.P.Damaged || n.P.Kind != kNote ||
                n.P.Entries.size() < 2 || n.P.Entries[0].Type != kSee || n.P.Entries[0].Ino != salt)
                continue;
            for (std::size_t i = 1; i < n.P.Entries.size(); ++i)
                if (n.P.Entries[i].Type == kRelease) notes_[n.P.Entries[i].Name].push_back(n.St.st_uid);
        }
    }
    bool operator()(const std::string& name) const {
        const auto it = notes_.find(name);
        if (it == notes_.end()) return false;
        for (const uid_t maker : it->second)
            if (CouldWrite(maker, Join(folder_, name))) return true;
        return false;
    }

private:
    std::string folder_;
    std::unordered_map<std::string, std::vector<uid_t>> notes_;
};

bool Released(const std::string& folder, const std::string& name, std::uint64_t salt) {
    return TReleased(folder, salt)(name);
}

int MakeJournal(const std::string& folder, const std::string& name, const std::string& head, mode_t mode, gid_t gid,
                std::string& path, const std::function<int(const std::string&)>& naming = {});

// A note is read by the accounts that may write its file: readable as the folder shares a new
// file (its default ACL, else the umask), never by more.
mode_t NoteMode(const std::string& folder) { return 0644 & NewFileMode(Join(folder, ".note")); }

int MakeNote(const std::string& folder, const TFound& j) {
    ForgetListings();
    const std::string base = BaseOf(j.Path);
    const std::string note = Head(kNote, 1, kPending, j.P.Salt, j.P.Dev) + Entry(j.P.Salt, kSee, base, j.P.Salt, "");
    std::string path;
    const int fd = MakeJournal(folder, CoveredBy(base), note, NoteMode(folder), gid_t(-1), path);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// A save's journals as an opener finds them: its main journal and the parts it points to in
// other folders, with the steps that put its files back.
struct TSave {
    std::vector<std::unique_ptr<TFound>> Journals;  // the main journal first
    std::vector<std::string> Folders;
    std::vector<TStep> Steps;
};

std::string WhatToDo(const TFound& main) {
    return AccountName(main.St.st_uid) + " 계정(또는 그 저장의 파일을 모두 쓸 수 있는 계정)으로 프로그램을 시작하면 "
           "되돌립니다. 아니면 관리자에게 복사본에서 파일을 되살리고 " + Named(main.Path) + " 기록을 지우도록 부탁하십시오.";
}

std::string Damaged(const std::string& target, const std::string& path) {
    return Named(target) + " 파일은 반쯤 저장되었을 수 있습니다: 끝나지 않은 저장의 기록 " + Named(path) +
           "이 손상되어, 이 일이 해결될 때까지 그 저장의 파일들을 쓰지 않습니다. 관리자에게 복사본에서 파일을 되살리고 "
           "그 기록을 지우도록 부탁하십시오.";
}

std::string Unreadable(const std::string& target, const std::string& path, int err) {
    return Named(target) + " 파일은 끝나지 않은 저장으로 반쯤 저장된 채 남았고, 그 기록 " + Named(path) +
           "을 읽을 수 없습니다(" + SysErrorMessage(err) + "). ";
}

// Another account's save makes no file that is gone again, and its other files are put back by
// their own openers: the opener of a missing file is told, and nothing more is judged, so that
// what another account planted for a file not yet made costs the read of its journal, not a
// look at each file it names. Said of the file the journal j (in the file's folder) keeps
// first, the opener's when it keeps that, when it is missing: whether it was said.
bool SaidGone(const TFound& j, TSettle& s) {
    const std::string here = FolderOf(s.Target);
    if (FolderOf(j.Path) != here) return false;
    const TEntry* first = nullptr;
    j.P.ForName(BaseOf(s.Target), [&](const TEntry& e) {
        if (!first && e.Type == kKept) first = &e;
    });
    for (std::size_t i = 0; !first && i < j.P.Entries.size(); ++i)
        if (j.P.Entries[i].Type == kKept) first = &j.P.Entries[i];
    if (!first) return false;
    const std::string file = Join(here, first->Name);
    if (file != s.Target && !Missing(file)) return false;
    s.Said.push_back({TLeft::Gone, file, j.St.st_uid, j.Path});
    return true;
}

// Settles the save whose main journal (read and locked) is main, for s.Target: every file of
// it put back, all or none, and its journals finished. 0, or why the target is refused.
// via: the pointer (locked) the opener came by, which the main journal lists as well.
int SettleSave(std::unique_ptr<TFound> main, TSettle& s, std::unique_ptr<TFound> via = nullptr) {
    // What a put back changed is judged anew; a save left alone changed nothing, and the next
    // journal of the look judges the same files without looking at them again.
    bool wrote = false;
    const auto judgedBefore = ScopeExit([&wrote] {
        if (wrote) TJudging::ForgetFiles();
    });
    const uid_t owner = main->St.st_uid;
    const uid_t me = Me();
    const std::string folder = FolderOf(main->Path);
    TSave save;
    save.Folders.push_back(folder);
    save.Journals.push_back(std::move(main));
    const TFound& m = *save.Journals[0];
    auto damaged = [&](const std::string& path) {
        s.Why = Damaged(s.Target, path);
        return EBADMSG;
    };
    if (owner != me && TargetAbsent(s)) {
        for (const TFound* j : {save.Journals[0].get(), via.get()})
            if (j && SaidGone(*j, s)) break;
        return 0;
    }
    // Its parts in other folders: made by its account, pointing back to it.
    for (const TEntry& e : m.P.Entries) {
        if (e.Type != kSee) continue;
        auto part = std::make_unique<TFound>();
        int err = ReadJournal(Join(folder, e.Name), kMaxJournalBytes, *part, false);
        if (via && err == 0 && part->St.st_ino == via->St.st_ino && part->St.st_dev == via->St.st_dev) {
            save.Folders.push_back(FolderOf(via->Path));
            save.Journals.push_back(std::move(via));
            continue;
        }
        if (err == ENOENT || part->St.st_uid != owner || (err == 0 && part->P.Foreign)) continue;
        if (err == EFBIG || (err == 0 && part->P.Damaged)) return damaged(part->Path);
        if (err != 0) {
            s.Why = Unreadable(s.Target, part->Path, err) + WhatToDo(m);
            return err;
        }
        if (part->P.Kind != kPointer || part->P.Entries.empty() ||
            part->P.Entries[0].Type != kSee || part->P.Entries[0].Ino != m.P.Salt)
            continue;
        if (LockOrWait(*part, s) != 0) {
            s.Why = Named(s.Target) + ": " + savejournal::kBusyText;
            return EBUSY;
        }
        save.Folders.push_back(FolderOf(part->Path));
        save.Journals.push_back(std::move(part));
    }
    // One planted by an account that could not write its files is nobody's way back.
    for (std::size_t i = 0; i < save.Journals.size(); ++i)
        for (const auto& named : save.Journals[i]->P.ByName)
            if (save.Journals[i]->P.Entries[named.second[0]].Type != kSee &&
                !CouldWrite(owner, Join(save.Folders[i], named.first)))
                return 0;
    // Checked only now, and never the bytes of another account's file that is gone, which are
    // not put back: what another account planted for a file not yet made costs no read.
    for (std::size_t i = 0; i < save.Journals.size(); ++i) {
        const std::string& f = save.Folders[i];
        const auto skip = [&](const TEntry& e) { return owner != me && e.Type == kKept && Missing(Join(f, e.Name)); };
        struct stat now {};
        if (::fstat(save.Journals[i]->Fd, &now) == 0 && Int64(now.st_size) == save.Journals[i]->P.Bytes)
            Verify(save.Journals[i]->Fd, save.Journals[i]->P, skip);
        else
            Reparse(*save.Journals[i], skip);
        if (save.Journals[i]->P.Damaged || save.Journals[i]->P.Foreign) return damaged(save.Journals[i]->Path);
    }
    std::vector<char> notedHere(save.Journals.size(), 0);
    bool left = false;
    for (std::size_t i = 0; i < save.Journals.size(); ++i) {
        const TParsed& p = save.Journals[i]->P;
        const std::vector<uid_t> noted = NoteMakers(save.Folders[i], *save.Journals[i]);
        notedHere[i] = std::find(noted.begin(), noted.end(), me) != noted.end();
        // A save keeps a file once: a second entry of the same kind for it is nothing a save wrote.
        std::set<std::pair<unsigned char, std::string>> planned;
        const TReleased released(save.Folders[i], m.P.Salt);
        for (auto it = p.Entries.rbegin(); it != p.Entries.rend(); ++it) {
            if (!PutsBack(it->Type) || !planned.insert({it->Type, it->Name}).second) continue;
            // Written since by a later save: its bytes are that save's, whatever they are.
            if (released(it->Name)) continue;
            // An account that put the save back and could write this file says it needs nothing more.
            bool done = false;
            for (uid_t maker : noted) done = done || CouldWrite(maker, Join(save.Folders[i], it->Name));
            if (done) continue;
            TStep step;
            if (const int err = Plan(save.Folders[i], p, save.Journals[i]->Fd, *it, owner, true, step, s.Said, left,
                                     save.Journals[i]->Path)) {
                s.Why = Named(s.Target) + " 파일은 끝나지 않은 저장으로 반쯤 저장된 채 남았고 " + Named(step.Path) +
                        " 파일을 되돌릴 수 없습니다(" + SysErrorMessage(err) + "). " + WhatToDo(m);
                return err;
            }
            if (step.Act != TAct::None) save.Steps.push_back(step);
        }
    }
    // All or nothing: a file this account may not write keeps it from writing any.
    for (TStep& step : save.Steps) {
        if (CanTake(step)) continue;
        s.Why = Named(s.Target) + " 파일은 " + AccountName(owner) + " 계정의 저장이 끝나지 않아 반쯤 저장된 채 남았습니다. "
                "이 계정은 " + Named(step.Path) + " 파일을 " + (step.Act == TAct::Remove ? "지울" : "쓸") +
                " 수 없어 그 저장을 하나도 되돌리지 않았고, 되돌릴 때까지 그 저장의 파일들을 쓰지 않습니다. " + WhatToDo(m);
        return EACCES;
    }
    if (!save.Steps.empty()) {
        wrote = true;
        s.Absent = -1;  // a file made again
    }
    for (const TStep& step : save.Steps) {
        if (const int err = Take(step)) {
            s.Why = Named(s.Target) + " 파일은 끝나지 않은 저장으로 반쯤 저장된 채 남았고 " + Named(step.Path) +
                    " 파일을 되돌리지 못했습니다(" + SysErrorMessage(err) + "). " + WhatToDo(m);
            return err;
        }
    }
    // What was left alone and said stays said to every opener of its files: the journals stay.
    if (left) return 0;
    // The main journal first: parts whose main is gone are of a save that stood or was put back.
    int err = 0;
    for (std::size_t i = 0; i < save.Journals.size(); ++i)
        if (const int e = Finish(*save.Journals[i], notedHere[i] != 0)) err = err ? err : e;
    if (via && StillNamed(*via)) (void)Finish(*via);
    // And what it left unnamed: the journals it was making when it was killed; and the notes of
    // later saves that wrote its files, which have said what they had to.
    for (std::size_t i = 0; i < save.Folders.size(); ++i)
        if (std::find(save.Folders.begin(), save.Folders.begin() + long(i), save.Folders[i]) == save.Folders.begin() + long(i)) {
            RemoveStaging(save.Folders[i]);
            const auto notes = Listed(save.Folders[i], SaveTag(m.P.Salt));
            for (const auto& [note, st] : notes)
                if (MayRemove(Join(save.Folders[i], note), st) && ::unlink(Join(save.Folders[i], note).c_str()) == 0)
                    ForgetListings();
        }
    if (err != 0 && !save.Steps.empty()) {
        s.Why = Named(s.Target) + " 파일은 끝나지 않은 저장 전으로 되돌렸지만 그 기록 " + Named(m.Path) +
                "을 끝난 것으로 표시하지 못했습니다(" + SysErrorMessage(err) + "). " + WhatToDo(m);
        return err;
    }
    return 0;
}

int SettleName(const std::string& folder, const std::string& name, TSettle& s, int depth, ino_t listed = 0);

// A pointer: the main journal it points to is settled (or, gone or done, the pointer goes).
int SettlePointer(std::unique_ptr<TFound> ptr, TSettle& s, int depth) {
    const TParsed& p = ptr->P;
    if (p.Entries.empty() || p.Entries[0].Type != kSee) return EBADMSG;
    const std::string folder = FolderOf(ptr->Path);
    auto main = std::make_unique<TFound>();
    const int err = ReadJournal(Join(folder, p.Entries[0].Name), kMaxJournalBytes, *main, false);
    const bool ours = err == 0 && !main->P.Foreign && main->St.st_uid == ptr->St.st_uid &&
                      (main->P.Damaged || main->P.Kind == kMain);
    if (ours && main->P.Damaged) {
        s.Why = Damaged(s.Target, main->Path);
        return EBADMSG;
    }
    if (err == EFBIG && main->St.st_uid == ptr->St.st_uid) {
        s.Why = Named(s.Target) + " 파일은 반쯤 저장되었을 수 있습니다: 끝나지 않은 저장의 기록 " + Named(main->Path) +
                "이 기록이라기에는 너무 큽니다. 관리자에게 처리를 부탁하십시오.";
        return EBADMSG;
    }
    const bool live = ours && main->P.State == kPending && main->P.Salt == p.Entries[0].Ino;
    if (!live) {
        // The save stood or was put back: the pointer (and the part it is) has done its work.
        if (err != 0 && err != ENOENT && err != EFBIG) return 0;  // not to be judged from here
        (void)Finish(*ptr);
        return 0;
    }
    if (depth > 0) return 0;
    if (LockOrWait(*main, s) != 0) {
        s.Why = Named(s.Target) + ": " + savejournal::kBusyText;
        return EBUSY;
    }
    if (!StillNamed(*main)) return 0;
    return SettleSave(std::move(main), s, std::move(ptr));
}

// Settles the journal name of folder, which covers s.Target by its name. 0, or why the target
// is refused.
int SettleName(const std::string& folder, const std::string& name, TSettle& s, int depth, ino_t listed) {
    auto j = std::make_unique<TFound>();
    const std::string path = Join(folder, name);
    struct stat st {};
    if (listedstat::Stat(path, listed, st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // Judged by its account before anything is read: one that could not write the file is
    // nobody's way back, and keeps nobody out.
    const uid_t me = Me();
    if (st.st_uid != me && st.st_uid != 0 && !CouldWrite(st.st_uid, s.Target)) return 0;
    if (OwnJournal(st)) return 0;
    const int err = ReadJournal(path, kMaxJournalBytes, *j, false, &st);
    if (err == ENOENT) return 0;
    if (err == EFBIG && st.st_uid != me && TargetAbsent(s)) {
        // Another account's journal makes no missing file: its size keeps nobody out of making it.
        s.Said.push_back({TLeft::TooLarge, s.Target, st.st_uid, path});
        return 0;
    }
    if (err == EFBIG) {
        s.Why = Named(s.Target) + " 파일은 반쯤 저장되었을 수 있습니다: " + Named(path) +
                "은 이 파일의 저장 기록 이름이지만 기록이라기에는 너무 큽니다. 관리자가 처리할 때까지 파일을 쓰지 않습니다.";
        return EFBIG;
    }
    if (err != 0) {
        // A journal of its file that may not be read: refused, as it may hold the only way back.
        s.Why = Unreadable(s.Target, path, err) + "읽을 수 있을 때까지 파일을 쓰지 않습니다. 관리자에게 알리십시오.";
        return EACCES;
    }
    if (OwnJournal(j->St) || j->P.Foreign) return 0;
    // Another program's live save: its files are refused after a short wait; others pass.
    if (LockOrWait(*j, s) != 0) {
        s.Why = Named(s.Target) + ": " + savejournal::kBusyText;
        return EBUSY;
    }
    // Another account's killed save, for a file not there (SaidGone): judged without a look more.
    if (j->St.st_uid != me && j->P.Kind == kMain && !j->P.Damaged && j->P.State == kPending && TargetAbsent(s)) {
        (void)SaidGone(*j, s);
        return 0;
    }
    if (!StillNamed(*j)) return 0;
    // A main journal's entries are judged before their bytes are read (SettleSave); a pointer
    // or note is checked whole.
    // Read again only when its save added to it while it was waited for.
    struct stat now {};
    if (::fstat(j->Fd, &now) != 0 || now.st_size != j->St.st_size) Reparse(*j, [](const TEntry&) { return true; });
    if (!j->P.Damaged && j->P.Kind != kMain) Reparse(*j);
    if (j->P.Foreign) return 0;
    if (j->P.Damaged) {
        s.Why = Damaged(s.Target, path);
        return EBADMSG;
    }
    // What is finished goes with whoever may remove it, not only with its maker.
    if (j->P.State == kDone) {
        if (MayRemove(path, j->St) && ::unlink(path.c_str()) == 0) {
            ++tFinished;
            ForgetListings();
            SyncFolder(folder);
        }
        return 0;
    }
    if (j->P.Kind == kNote) {
        // Its journal gone: the note has said what it had to.
        struct stat js {};
        if (!j->P.Entries.empty() && j->P.Entries[0].Type == kSee && MayRemove(path, j->St) &&
            ::lstat(Join(folder, j->P.Entries[0].Name).c_str(), &js) != 0 && errno == ENOENT &&
            ::unlink(path.c_str()) == 0) {
            ForgetListings();
            SyncFolder(folder);
        }
        return 0;
    }
    if (j->P.Kind == kPointer) return SettlePointer(std::move(j), s, depth);
    return SettleSave(std::move(j), s);
}

// A note of this account's that a later save left (ReleaseStanding) goes once the killed save's
// journal it points to is gone; another account's is its own to remove (or the start's).
void RemoveOwnNote(const std::string& folder, const std::string& name, ino_t listed) {
    struct stat st {};
    if (listedstat::Stat(Join(folder, name), listed, st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != Me() ||
        st.st_size > kMaxNoteBytes)
        return;
    TFound n;
    struct stat main {};
    if (ReadJournal(Join(folder, name), kMaxPointerBytes, n, true, &st) != 0 || n.P.Damaged || n.P.Kind != kNote ||
        n.P.Entries.empty() || n.P.Entries[0].Type != kSee ||
        ::lstat(Join(folder, n.P.Entries[0].Name).c_str(), &main) == 0 || errno != ENOENT)
        return;
    if (::unlink(n.Path.c_str()) == 0) {
        ForgetListings();
        SyncFolder(folder);
    }
}

std::uint64_t RandomSalt() {
    std::random_device rd;
    return (std::uint64_t(rd()) << 32) ^ rd() ^ std::uint64_t(::getpid()) << 16;
}

// Puts a new journal of head in place under ".<name>.journal-XXXXXX" in folder: written under
// a name of its own, synced, given its mode and group, then named (naming told the name first). Its descriptor, locked,
// or -1 and errno.
int MakeJournal(const std::string& folder, const std::string& name, const std::string& head, mode_t mode,
                gid_t gid, std::string& path, const std::function<int(const std::string&)>& naming) {
    std::string staging = Join(folder, "." + name + ".journal~XXXXXX");
    const int fd = tempfile::CreateLocked(staging, 0600);
    if (fd < 0) return -1;
    auto fail = [&](int err) {
        ::unlink(staging.c_str());
        ::close(fd);
        errno = err;
        return -1;
    };
    // Locked (CreateLocked) and marked as its writer's before it has its name: an opener waits
    // for this save alone, never for a reader's lock on it (LockOrWait).
    (void)MarkAsWriter(fd);
    if (const int err = WriteAll(fd, head.data(), head.size(), 0)) return fail(err);
    struct stat made {};
    // The group of the files it keeps, else no group bits: a group a setgid folder gave it
    // may hold accounts that cannot write those files.
    if (::fstat(fd, &made) == 0 && made.st_gid != gid && ::fchown(fd, uid_t(-1), gid) != 0) mode &= ~mode_t(070);
    if (::fchmod(fd, mode) != 0 || flushcount::Sync(fd) != 0) return fail(errno);
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = Join(folder, "." + name + kInfix + tempfile::RandomSuffix());
        // Told before it has its name (a main journal learns of its pointers so).
        if (naming)
            if (const int err = naming(path)) return fail(err);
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

// A save is about to write file base of folder: the saves killed processes left that still
// claim it (their journals stay for what they left alone elsewhere, or for this file) never put
// back over what this save writes. A note in its folder, named after the killed save, says so
// before the first write. Only a journal that could put back over this very file needs one:
// this account's own, or one that names the file by its identity; what others planted costs no
// more than their names' look.
void ReleaseStanding(const std::string& folder, const std::string& base) {
    // One judgement a look of each account's way to the folder, not one a journal name.
    TJudging judging;
    const std::string file = Join(folder, base);
    const uid_t me = Me();
    struct stat fst {};
    const bool exists = ::lstat(file.c_str(), &fst) == 0;
    const std::vector<std::pair<std::string, struct stat>> listed = Listed(folder, base);
    std::set<std::uint64_t> released;
    for (const auto& [name, st] : listed) {
        if (!S_ISREG(st.st_mode) || OwnJournal(st)) continue;
        const bool mine = st.st_uid == me;
        if (!mine && (!exists || (st.st_uid != 0 && !CouldWrite(st.st_uid, file)))) continue;
        TFound j;
        if (ReadJournal(Join(folder, name), kMaxJournalBytes, j, false, &st) != 0 || j.P.Damaged || j.P.Foreign ||
            j.P.State != kPending)
            continue;
        // Whether the journal that holds this folder's entries of the save names the file as it is.
        auto namesIt = [&](const TParsed& p) {
            bool puts = false, same = false;
            p.ForName(base, [&](const TEntry& e) {
                puts = puts || PutsBack(e.Type);
                same = same || (exists && e.Ino == std::uint64_t(fst.st_ino) &&
                                (e.Type == kKept || e.Type == kCreated || e.Type == kExpect));
            });
            return puts && (mine || same);
        };
        std::uint64_t salt = 0;
        std::string main;
        if (j.P.Kind == kMain) {
            if (!namesIt(j.P)) continue;
            salt = j.P.Salt;
            main = name;
        } else if (j.P.Kind == kPointer && !j.P.Entries.empty() && j.P.Entries[0].Type == kSee) {
            salt = j.P.Entries[0].Ino;
            main = j.P.Entries[0].Name;
            if (j.P.Entries.size() > 1) {
                if (!namesIt(j.P)) continue;
            } else if (!mine) {
                // A pointer alone: the main journal beside it holds the entries.
                TFound m;
                if (ReadJournal(Join(folder, main), kMaxJournalBytes, m, false) != 0 || m.P.Kind != kMain ||
                    m.P.Salt != salt || m.St.st_uid != st.st_uid || !namesIt(m.P))
                    continue;
            }
        } else {
            continue;
        }
        // A live save's (one whose holder could not write the file): not this save's to end.
        if (::flock(j.Fd, LOCK_EX | LOCK_NB) != 0 || !released.insert(salt).second) continue;
        // Put back by this account already, which left a note: it claims nothing this account may write.
        if (j.P.Kind == kMain) {
            const std::vector<uid_t> noted = NoteMakers(folder, j);
            if (std::find(noted.begin(), noted.end(), me) != noted.end()) continue;
        }
        // Released by an earlier save already: one note a killed save and file, however often
        // the file is saved again.
        if (Released(folder, base, salt)) continue;
        const std::string note = Head(kNote, 2, kPending, salt, j.P.Dev) + Entry(salt, kSee, main, salt, "") +
                                 Entry(salt, kRelease, base, 0, "");
        std::string path;
        const int fd = MakeJournal(folder, SaveTag(salt), note, NoteMode(folder), gid_t(-1), path);
        if (fd >= 0) ::close(fd);
        ForgetListings();
    }
}

std::string FolderRefusal(const std::string& folder, int err) {
    return "폴더 " + Named(folder) + "에 새 파일을 만들 수 없어(" + SysErrorMessage(err) +
           ") 저장에 필요한 기록을 파일 옆에 둘 수 없으므로 아무것도 쓰지 않았습니다";
}

}  // namespace

const char* const savejournal::kBusyText =
    "다른 프로그램이 이 파일을 저장하고 있어 아무것도 쓰지 않았습니다. 그 저장이 끝나도록 잠시 기다린 뒤 다시 "
    "열거나 저장하십시오.";

bool savejournal::IsJournalName(const std::string& name) {
    const std::size_t at = name.rfind(kInfix);
    return name.size() > 1 && name[0] == '.' && at != std::string::npos && at >= 2 &&
           name.size() == at + kInfixSize + 6;
}

namespace {
std::atomic<savejournal::TSayHook> sayHook{nullptr};

// The same words at every open of a file would bury the teacher in boxes: once a run.
void Say(const std::string& text) {
    if (text.empty()) return;
    static std::mutex& mutex = *new std::mutex;
    static std::set<std::string>& said = *new std::set<std::string>;  // never destroyed: opens may run at exit
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (!said.insert(text).second) return;
    }
    if (const savejournal::TSayHook hook = sayHook.load())
        hook(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}
}  // namespace

// Only the journals whose names say they cover the file are looked at: what else lies in the
// folder costs an open nothing.
int savejournal::Settle(const std::string& file, std::string* why) {
    const std::string real = RealFolder(FolderOf(file));
    if (real.empty()) return 0;  // no folder: the open says why
    TJudging judging;
    TSettle s;
    s.Target = Join(real, BaseOf(file));
    const std::string base = BaseOf(file);
    // One look at the folder: the file's journals, and what killed saves left beside it (the
    // staging files of journals, temporary files, a lock file), which go where nobody holds them.
    const std::string journal = "." + base + kInfix, staging = "." + base + ".journal~", lock = "." + base + ".lock";
    std::vector<std::pair<std::string, ino_t>> journals, notes;
    std::vector<std::string> left;
    std::vector<ino_t> leftInos;
    if (DIR* d = ::opendir(real.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::size_t n = std::strlen(e->d_name);
            auto is = [&](const std::string& prefix, std::size_t more) {
                return n == prefix.size() + more && std::memcmp(e->d_name, prefix.data(), prefix.size()) == 0;
            };
            if (is(journal, 6)) {
                journals.emplace_back(e->d_name, e->d_ino);
            } else if (is(".zvsave-", 16 + kInfixSize + 6) && savejournal::IsJournalName(e->d_name)) {
                notes.emplace_back(e->d_name, e->d_ino);
            } else if (is(staging, 6) || tempfile::IsOwnName(e->d_name, base)) {
                left.push_back(e->d_name);
                leftInos.push_back(e->d_ino);
            } else if (struct stat ls {}; is(lock, 0) && ::fstatat(::dirfd(d), e->d_name, &ls, AT_SYMLINK_NOFOLLOW) == 0 &&
                                          ls.st_size == 0) {
                left.push_back(e->d_name);  // a lock file of ours is never written: one with bytes is another's
                leftInos.push_back(0);      // made again and again under one name: always looked up
            }
        }
        ::closedir(d);
    }
    tempfile::RemoveStaleNames(real, left, leftInos);
    for (const auto& [name, ino] : notes) RemoveOwnNote(real, name, ino);
    std::sort(journals.begin(), journals.end());
    // Twice when a journal went on the way: a note of it looked at before goes too.
    unsigned finished = tFinished;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [name, ino] : journals) {
            if (const int err = SettleName(real, name, s, 0, ino)) {
                if (why) *why = s.Why;
                return err;
            }
        }
        if (tFinished == finished) break;
        finished = tFinished;
    }
    const std::string words = Words(s.Said);
    if (why && !words.empty()) *why = words;
    Say(words);
    return 0;
}

void savejournal::Recover(const std::string& folder) {
    const std::string real = RealFolder(folder.empty() ? std::string(".") : folder);
    if (real.empty()) return;
    TJudging judging;
    std::vector<std::pair<std::string, ino_t>> names;
    if (DIR* d = ::opendir(real.c_str())) {
        while (dirent* e = ::readdir(d))
            if (savejournal::IsJournalName(e->d_name)) names.emplace_back(e->d_name, e->d_ino);
        ::closedir(d);
    }
    RemoveStaging(real);
    std::sort(names.begin(), names.end());
    TSaidList said;
    std::map<std::string, bool> there;
    for (const auto& [name, ino] : names) {
        // Judged for the file its name covers; one whose file is gone puts nothing back that
        // the pointers of its other files do not reach.
        TSettle s;
        s.Wait = false;
        s.Target = Join(real, CoveredBy(name));
        // Each file looked at once, however many journals its name covers.
        const auto known = there.find(s.Target);
        struct stat st {};
        const bool present = known != there.end() ? known->second : (there[s.Target] = ::lstat(s.Target.c_str(), &st) == 0);
        // A save's notes name no file: judged for the journal they point to.
        if (!present && CoveredBy(name).compare(0, 7, "zvsave-") != 0) continue;
        const unsigned finished = tFinished;
        (void)SettleName(real, name, s, 0, ino);
        if (tFinished != finished) there.clear();  // a put back may have made or removed files
        said.insert(said.end(), s.Said.begin(), s.Said.end());
    }
    Say(Words(said));
}

void savejournal::SetSayHook(TSayHook hook) { sayHook.store(hook); }

void savejournal::CountWrite() { writecount::Count(); }

void savejournal::FailAt(long n) { failIn = n; }

bool savejournal::FailNow() {
    if (failIn.load(std::memory_order_relaxed) <= 0) return false;
    return --failIn == 0;
}

// ---- TSaveJournal -----------------------------------------------------------------------------

namespace {
// The saves of this process under way, for the writers that replace a file they keep.
std::mutex liveMutex;
std::atomic<long> liveCount{0};  // how many: a writer asks the set only when there are any
std::set<TSaveJournal*>& LiveSaves() {
    static std::set<TSaveJournal*>& live = *new std::set<TSaveJournal*>;  // never destroyed: the exit's handlers may still use it
    return live;
}
}  // namespace

int savejournal::Expect(const std::string& file, const struct stat& made, std::string* why, const char* data,
                        std::size_t size) {
    std::lock_guard<std::mutex> g(liveMutex);
    for (TSaveJournal* j : LiveSaves())
        if (j->Kept(file))
            if (const int err = j->Expect(file, made, data, size)) {
                if (why) *why = j->Why();
                return err;
            }
    return 0;
}

void savejournal::Writing(int fd, Int64 at, const char* data, std::size_t len, Int64 size) {
    savejournal::Writing(fd, std::vector<TPiece>{{at, data, data ? len : 0, size}});
}

void savejournal::Writing(int fd, const std::vector<TPiece>& writes) {
    if (liveCount.load(std::memory_order_relaxed) == 0 || writes.empty()) return;
    struct stat now {};
    if (::fstat(fd, &now) != 0) return;
    // Each write's size as the file will be after it.
    std::vector<TPiece> sized = writes;
    Int64 size = Int64(now.st_size);
    for (TPiece& w : sized) {
        if (!w.Data) w.Len = 0;
        if (w.Size < 0) w.Size = std::max(size, w.At + Int64(w.Len));
        size = w.Size;
    }
    std::lock_guard<std::mutex> g(liveMutex);
    for (TSaveJournal* j : LiveSaves()) j->Record(now, sized);
}

void savejournal::Wrote(int fd) {
    if (liveCount.load(std::memory_order_relaxed) == 0) return;
    struct stat now {};
    if (::fstat(fd, &now) != 0) return;
    std::lock_guard<std::mutex> g(liveMutex);
    for (TSaveJournal* j : LiveSaves()) j->Record(now, -1);
}

int TSaveJournal::Expect(const std::string& file, const struct stat& made, const char* data, std::size_t size) {
    const std::string real = RealFolder(FolderOf(file));
    TOut* out = nullptr;
    if (const int err = JournalFor(real, BaseOf(file), out)) return Fail(err, std::strerror(err));
    // The first file made where there was none: its bytes, as Create records them.
    const std::string path = Join(real, BaseOf(file));
    const auto absent = std::find(absent_.begin(), absent_.end(), path);
    const bool first = absent != absent_.end();
    // What it holds once named is recorded when its writer has named it (savejournal::Wrote).
    const std::string image = data ? std::string(data, size) : std::string();
    if (const int err = Track(*out, Entry(salt_, kExpect, BaseOf(file), std::uint64_t(made.st_ino), first && data ? image : std::string()),
                              BaseOf(file), made, false, data ? &image : nullptr))
        return Fail(err, std::strerror(err));
    if (first) absent_.erase(absent);
    return 0;
}

TSaveJournal::TSaveJournal() = default;

TSaveJournal::~TSaveJournal() {
    if (!committed_ && !outs_.empty()) (void)Rollback();
    Close();
}

void TSaveJournal::Close() {
    {
        std::lock_guard<std::mutex> g(liveMutex);
        if (LiveSaves().erase(this)) --liveCount;
    }
    for (TOut& o : outs_) {
        if (o.Fd < 0) continue;
        SetOwn(o.Fd, false);
        ::close(o.Fd);
    }
    outs_.clear();
    slots_.clear();
}

int TSaveJournal::Fail(int err, const std::string& why) {
    why_ = why.empty() ? std::string(std::strerror(err)) : why;
    return err;
}

int TSaveJournal::Open(const std::string& folder, const std::string& firstName) {
    salt_ = RandomSalt();
    struct stat fs {};
    const std::string head = Head(kMain, 0, kPending, salt_, ::stat(folder.c_str(), &fs) == 0 ? fs.st_dev : 0);
    std::string path;
    const int fd = MakeJournal(folder, firstName, head, mode_t(mode_ | 0600), gid_t(-1), path);
    if (fd < 0) return errno;
    SetOwn(fd, true);
    {
        std::lock_guard<std::mutex> g(liveMutex);
        if (LiveSaves().insert(this).second) ++liveCount;
    }
    path_ = path;
    outs_.push_back({path, folder, fd, Int64(head.size()), 0, kMain, true});
    return 0;
}

// A journal beside name in folder that sends its openers to the main journal; with entries
// (part true), the part of the save in that folder, which the main journal points to.
int TSaveJournal::PointTo(const std::string& folder, const std::string& name, bool part) {
    struct stat fs {};
    const std::string head = Head(kPointer, 1, kPending, salt_, ::stat(folder.c_str(), &fs) == 0 ? fs.st_dev : 0);
    const std::string see = Entry(salt_, kSee, Relative(folder, path_), salt_, std::string());
    std::string path;
    struct stat js {};
    (void)::fstat(outs_[0].Fd, &js);
    // Known to the main journal before it has its name: whoever puts the save back or finds
    // it done removes it with the main journal.
    const int fd = MakeJournal(folder, name, head + see, js.st_mode & 0666, js.st_gid, path, [&](const std::string& to) {
        return Append(outs_[0], Entry(salt_, kSee, Relative(outs_[0].Folder, to), salt_, std::string()));
    });
    if (fd < 0) return errno;
    SetOwn(fd, true);
    outs_.push_back({path, folder, fd, Int64(head.size() + see.size()), 1, kPointer, part});
    return 0;
}

int TSaveJournal::Append(TOut& out, const std::string& entry, unsigned n) {
    int err = WriteAll(out.Fd, entry.data(), entry.size(), out.Size);
    if (err == 0 && flushcount::Sync(out.Fd) != 0) err = errno;
    // Counted in the head only once the entry is whole and synced.
    if (err == 0) {
        std::string h;
        char old[kHeadSize];
        if (::pread(out.Fd, old, kHeadSize, 0) != ssize_t(kHeadSize)) err = errno ? errno : EIO;
        if (err == 0) {
            h = Head(out.Kind, out.Count + n, kPending, salt_, Get(old + 32, 8));
            err = WriteAll(out.Fd, h.data(), h.size(), 0);
        }
        if (err == 0 && flushcount::Sync(out.Fd) != 0) err = errno;
    }
    if (err != 0) {
        // The torn entry is cut off again, so that the next one starts where a reader looks.
        (void)::ftruncate(out.Fd, off_t(out.Size));
        return err;
    }
    out.Size += Int64(entry.size());
    out.Count += n;
    return 0;
}

int TSaveJournal::Track(TOut& out, const std::string& entry, const std::string& name, const struct stat& id, bool known,
                        const std::string* image, unsigned n) {
    TState state;
    if (known) StateNow(state, id);
    // Its state lies after the entry it follows, its head and its name.
    const Int64 at = out.Size + Int64(entry.size()) + 21 + Int64(name.size());
    std::string entries = entry + Entry(salt_, kState, name, std::uint64_t(id.st_ino), StateBytes(salt_, state));
    // What it holds now is the first of the bytes the save may leave in it.
    if (image) entries += Entry(salt_, kLog, name, std::uint64_t(id.st_ino), LogBytes(*image));
    if (const int err = Append(out, entries, n + (image ? 2 : 1))) return err;
    slots_.push_back({id.st_dev, id.st_ino, std::size_t(&out - outs_.data()), at, name, image != nullptr,
                      image ? *image : std::string()});
    return 0;
}

int TSaveJournal::Log(TOut& out, const std::string& entry, bool sync) {
    int err = 0;
    for (std::size_t done = 0; err == 0 && done < entry.size();) {
        const ssize_t n = ::pwrite(out.Fd, entry.data() + done, entry.size() - done, off_t(out.Size + Int64(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : EIO;
        else done += std::size_t(n);
    }
    if (err == 0 && sync && flushcount::DataSync(out.Fd) != 0) err = errno;
    if (err != 0) {
        (void)::ftruncate(out.Fd, off_t(out.Size));
        return err;
    }
    // The head is left as it is: rewritten before the entry reaches the disk, a power cut could
    // keep its block and lose the entry, and the journal would read as damaged. A reader finds
    // the entry past the count (Parse); the next Append counts it, after a sync.
    out.Size += Int64(entry.size());
    ++out.Count;
    return 0;
}

void TSaveJournal::Record(const struct stat& now, Int64 size, Int64 at, const char* data, std::size_t len) {
    if (size < 0) {
        Record(now, std::vector<savejournal::TPiece>());
        return;
    }
    Record(now, std::vector<savejournal::TPiece>{{at, data, data ? len : 0, size}});
}

void TSaveJournal::Record(const struct stat& now, const std::vector<savejournal::TPiece>& writes) {
    bool logged = false;
    for (TSlot& slot : slots_) {
        if (slot.Dev != now.st_dev || slot.Ino != now.st_ino) continue;
        if (!writes.empty() && slot.Imaged && !logged) {
            // The bytes each write leaves, logged before any is made: the blocks it changes, one
            // entry for each size the file is left, all synced at once. A kill between two
            // writes leaves blocks that one of them left; a power cut, blocks of either.
            logged = true;
            std::string& image = slot.Image;
            TOut& out = outs_[slot.Out];
            std::string digests;
            Int64 leaves = -1;
            int err = 0;
            auto add = [&] {
                if (leaves < 0 || err != 0) return;
                std::string b;
                Put(b, std::uint64_t(leaves), 8);
                err = Log(out, Entry(salt_, kLog, slot.Name, std::uint64_t(slot.Ino), b + digests), false);
                digests.clear();
            };
            for (const savejournal::TPiece& w : writes) {
                const std::uint64_t was = image.size(), to = std::uint64_t(w.Size);
                std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
                if (w.Data && w.Len > 0) {
                    ranges.push_back({std::uint64_t(w.At) / kBlock, (std::uint64_t(w.At) + w.Len - 1) / kBlock + 1});
                    if (std::uint64_t(w.At) + w.Len > image.size()) image.resize(std::size_t(w.At) + w.Len, '\0');
                    std::memcpy(image.data() + w.At, w.Data, w.Len);
                }
                if (to > was) ranges.push_back({was / kBlock, (to - 1) / kBlock + 1});
                if (to < was && to % kBlock != 0) ranges.push_back({to / kBlock, to / kBlock + 1});
                image.resize(std::size_t(to), '\0');
                if (w.Size != leaves) {
                    add();
                    leaves = w.Size;
                }
                digests += LogBytes(image, ranges).substr(8);
            }
            add();
            if (err == 0 && flushcount::DataSync(out.Fd) != 0) err = errno;
            if (err != 0) slot.Imaged = false;  // not logged: what it leaves is not known
        }
        TState state;
        StateNow(state, now);
        if (!writes.empty()) {
            timespec t {};
            ::clock_gettime(CLOCK_REALTIME, &t);
            state.IntentNs = Int64(t.tv_sec) * 1000000000 + Int64(t.tv_nsec);
            state.IntentSize = writes.back().Size;
        }
        // Not synced: a kill keeps what was written; a power cut that loses it leaves a state
        // that does not check out, and the file is judged by its identity alone.
        const std::string b = StateBytes(salt_, state);
        (void)!::pwrite(outs_[slot.Out].Fd, b.data(), b.size(), off_t(slot.At));
    }
}

// The journal that holds the entries of folder's files, made when missing; name: the file
// about to be kept there, which gets a pointer of its own when the journal is named for another.
int TSaveJournal::JournalFor(const std::string& folder, const std::string& name, TOut*& out) {
    out = nullptr;
    bool named = false;
    for (TOut& o : outs_) {
        if (o.Folder != folder) continue;
        if (o.Holds) out = &o;
        named = named || BaseOf(o.Path).compare(0, name.size() + 1 + kInfixSize, "." + name + kInfix) == 0;
    }
    const std::size_t at = out ? std::size_t(out - outs_.data()) : outs_.size();
    if (!out) {
        if (const int err = PointTo(folder, name, true)) return err;
        out = &outs_.back();
        named = true;
    } else if (!named) {
        if (const int err = PointTo(folder, name, false)) return err;
        out = &outs_[at];
    }
    return 0;
}

bool TSaveJournal::FoundAs(const std::string& file, std::string& logBytes) const {
    for (const auto& f : found_)
        if (f.first == file) {
            logBytes = f.second;
            return true;
        }
    return false;
}

bool TSaveJournal::Kept(const std::string& file) const {
    const std::string real = RealFolder(FolderOf(file));
    const std::string path = Join(real, BaseOf(file));
    for (const std::string& k : kept_)
        if (k == path) return true;
    return false;
}

int TSaveJournal::Keep(const std::string& file) {
    if (committed_) return Fail(EINVAL, "저장이 이미 끝났습니다");
    const std::string real = RealFolder(FolderOf(file));
    if (real.empty()) return Fail(errno ? errno : ENOENT, std::string());
    const std::string path = Join(real, BaseOf(file));
    for (const std::string& k : kept_)
        if (k == path) return 0;
    // What a killed save left of it goes back first; another program's live save refuses.
    std::string why;
    if (const int err = savejournal::Settle(path, &why)) return Fail(err, why);
    ReleaseStanding(real, BaseOf(path));
    TEntry e;
    e.Type = kAbsent;
    std::string bytes;
    struct stat st {};
    const int fd = OpenPlain(path, O_RDONLY, st);
    if (fd >= 0) {
        e.Type = kKept;
        e.Ino = std::uint64_t(st.st_ino);
        const bool ok = ReadAll(fd, bytes);
        const int err = errno;
        ::close(fd);
        if (!ok) return Fail(err, std::string());
    } else if (errno != ENOENT) {
        return Fail(errno, Named(path) + ": " + SysErrorMessage(errno));
    } else if (::stat(real.c_str(), &st) != 0) {
        return Fail(errno, std::string());
    }
    // Written by the accounts that may write every file it keeps, and by no other: its bytes
    // go back into those files. Whoever else puts the save back leaves a note instead.
    const unsigned bits = unsigned(st.st_mode & 0666);
    if (outs_.empty()) {
        mode_ = e.Type == kKept ? bits : unsigned(NewFileMode(path));
        if (const int err = Open(real, BaseOf(path))) {
            const std::string why2 = err == EACCES || err == EPERM || err == EROFS ? FolderRefusal(real, err)
                                                                                   : std::string(std::strerror(err));
            return Fail(err, why2);
        }
        if (e.Type == kKept) {
            // The group of the file, so that its group's accounts can put the journal back.
            struct stat js {};
            if (::fstat(outs_[0].Fd, &js) == 0 && js.st_gid != st.st_gid) {
                if (::fchown(outs_[0].Fd, uid_t(-1), st.st_gid) != 0) mode_ &= ~070u;
            }
            (void)::fchmod(outs_[0].Fd, mode_t(mode_ | 0600));
        }
    } else if (e.Type == kKept && (mode_ & ~bits) != 0) {
        mode_ &= bits;
        for (const TOut& o : outs_) (void)::fchmod(o.Fd, mode_t(mode_ | 0600));
    }
    e.Name = BaseOf(path);
    TOut* out = nullptr;
    if (const int err = JournalFor(real, e.Name, out))
        return Fail(err, err == EACCES || err == EPERM || err == EROFS ? FolderRefusal(real, err)
                                                                       : std::string(std::strerror(err)));
    // Kept already by a save of this process that this one is part of: what a put back of that
    // save leaves is no change of anyone else's. Known with the entry, before anything is written.
    std::string found;
    if (e.Type == kKept) found = LogBytes(bytes);
    else Put(found, kMissing, 8);
    std::string entries;
    unsigned count = 1;
    {
        std::lock_guard<std::mutex> g(liveMutex);
        for (const TSaveJournal* j : LiveSaves()) {
            std::string before;
            if (j != this && j->FoundAs(path, before)) {
                entries += Entry(salt_, kBefore, e.Name, e.Ino, before);
                ++count;
            }
        }
    }
    entries += Entry(salt_, e.Type, e.Name, e.Ino, bytes);
    if (const int err = e.Type == kKept ? Track(*out, entries, e.Name, st, true, &bytes, count) : Append(*out, entries, count))
        return Fail(err, std::string());
    {
        std::lock_guard<std::mutex> g(liveMutex);
        found_.push_back({path, found});
    }
    kept_.push_back(path);
    if (e.Type == kAbsent) absent_.push_back(path);
    return 0;
}

int TSaveJournal::Create(const std::string& file, const char* data, std::size_t size, int mode) {
    if (const int err = Keep(file)) return err;
    const std::string real = RealFolder(FolderOf(file));
    const std::string path = Join(real, BaseOf(file));
    std::string staging = tempfile::PatternBeside(Join(real, BaseOf(file)));
    // Made as a plain create makes a file (0666 less the umask, or the folder's default ACL),
    // unless the caller gives a mode.
    const int fd = tempfile::CreateLocked(staging, mode < 0 ? mode_t(0666) : mode_t(0600));
    if (fd < 0) return Fail(errno, std::string());
    auto fail = [&](int err) {
        ::unlink(staging.c_str());
        ::close(fd);
        return Fail(err, err == EEXIST ? std::string() : Named(path) + ": " + SysErrorMessage(err));
    };
    if (const int err = WriteAll(fd, data, size, 0)) return fail(err);
    struct stat st {};
    if ((mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0) || flushcount::Sync(fd) != 0 || ::fstat(fd, &st) != 0)
        return fail(errno);
    // Known to the journal, with the bytes it is made with, before it has its name: a put back
    // removes this file only, or, where the folder keeps another account from removing it,
    // gives it back those bytes.
    TOut* out = nullptr;
    if (const int err = JournalFor(real, BaseOf(path), out)) return fail(err);
    const std::string image(data, size);
    if (const int err = Track(*out, Entry(salt_, kCreated, BaseOf(path), std::uint64_t(st.st_ino), image), BaseOf(path), st,
                              false, &image))
        return fail(err);
    writecount::Count();
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return fail(errno);
        if (::link(staging.c_str(), path.c_str()) != 0) return fail(errno);
        ::unlink(staging.c_str());
    }
    // Named: what it holds now is what the save left in it.
    if (::fstat(fd, &st) == 0) Record(st, -1);
    ::close(fd);
    SyncFolder(real);
    return 0;
}

int TSaveJournal::Commit() {
    if (committed_) return 0;
    if (outs_.empty()) {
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
        if (flushcount::Sync(fd) != 0) err = errno;
        ::close(fd);
    }
    for (const std::string& f : folders) SyncFolder(f);
    if (err == 0) {
        writecount::Count();
        // The moment the save stands: the pointers and parts elsewhere now point at nothing.
        if (::unlink(path_.c_str()) != 0) err = errno;
    }
    if (err != 0) {
        (void)Rollback();
        return Fail(err, std::string());
    }
    SyncFolder(outs_[0].Folder);
    RemoveOthers();
    committed_ = true;
    Close();
    return 0;
}

void TSaveJournal::RemoveOthers() {
    for (std::size_t i = 1; i < outs_.size(); ++i) {
        ::unlink(outs_[i].Path.c_str());
        SyncFolder(outs_[i].Folder);
    }
}

int TSaveJournal::Rollback() {
    if (committed_ || outs_.empty()) return 0;
    int err = 0;
    std::string failed;
    // Parts first, the main journal last: each put back in the order opposite to its keeping.
    for (std::size_t i = outs_.size(); i-- > 0;) {
        const TOut& o = outs_[i];
        if (!o.Holds) continue;
        struct stat now {};
        if (::fstat(o.Fd, &now) != 0) return Fail(errno, std::string());
        const TParsed p = Parse(o.Fd, Int64(now.st_size));
        if (p.Damaged) {
            err = EBADMSG;
            continue;
        }
        TSaidList said;
        bool left = false;
        for (auto it = p.Entries.rbegin(); it != p.Entries.rend(); ++it) {
            if (!PutsBack(it->Type)) continue;
            TStep step;
            // Its own writes, under its locks: put back as they stand.
            int e = Plan(o.Folder, p, o.Fd, *it, ::geteuid(), false, step, said, left, o.Path);
            if (e == 0) e = Take(step);
            if (e != 0) {
                err = e;
                failed = step.Path;
            }
        }
    }
    if (err != 0)
        return Fail(err, Named(failed.empty() ? path_ : failed) + " 파일을 저장하기 전으로 되돌리지 못했습니다(" +
                             SysErrorMessage(err) + "). 다음에 열 때 되돌립니다");
    ::unlink(path_.c_str());
    SyncFolder(outs_[0].Folder);
    RemoveOthers();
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
    // Each write told to the journal first, as every writer in place does.
    int err = 0;
    for (std::size_t done = 0; err == 0 && done < size;) {
        const std::size_t n = std::min(size - done, kChunk);
        writecount::Count();
        savejournal::Writing(fd, Int64(done), data + done, n);
        const ssize_t w = ::pwrite(fd, data + done, n, off_t(done));
        savejournal::Wrote(fd);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) err = w < 0 ? errno : EIO;
        else done += std::size_t(w);
    }
    if (err == 0) savejournal::Writing(fd, Int64(size), nullptr, 0, Int64(size));
    if (err == 0 && ::ftruncate(fd, off_t(size)) != 0) err = errno;
    savejournal::Wrote(fd);
    if (err == 0 && flushcount::Sync(fd) != 0) err = errno;
    if (err == 0) err = journal.Commit();
    // Not committed: the journal puts the old bytes back as it goes.
    return err;
}
