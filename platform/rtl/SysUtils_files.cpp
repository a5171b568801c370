// Paths and files. The program names files as Windows does (CP949 text, '\', any letter
// case, relative to the working folder); everything goes through ResolvePath.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/NewFiles.h"

namespace {

// Maps program-style paths onto a case-sensitive file system and builds file, folder, path-text,
// listing and command-line routines on that. Disk routines first turn their path into an absolute
// UTF-8 one through ResolvePath, which asks MatchEntry for the on-disk spelling of each component;
// an empty result means an empty path, and callers fail on it. The Extract and Change routines
// work on text alone, without the disk. FindFirst takes a sorted snapshot of a folder into the
// search record, FindNext walks it through Deliver, and FindClose drops it. The argument list is
// shared state guarded by g_argsMutex.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (cp949::LowerAscii(a[i]) != cp949::LowerAscii(b[i])) return false;
    }
    return true;
}

// Doubles the buffer while getcwd reports ERANGE, so a folder deeper than PATH_MAX still fits;
// another failure, such as a deleted working folder, yields "/".
std::string NativeCurrentDir() {
    std::string buf(PATH_MAX, '\0');
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// lstat does not follow links, so a dangling link counts as existing here, while IsDir and
// IsRegular judge the link's target.
bool Exists(const std::string& native) {
    struct stat st;
    return lstat(native.c_str(), &st) == 0;
}

bool IsDir(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegular(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string JoinNative(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The entry of folder dir whose name equals name without regard to ASCII case: the exact
// name when it exists, else the first such entry in byte order; empty when none. Where more
// components follow (wantDir), a folder goes before a file of the same name in other case.
std::string MatchEntry(const std::string& dir, const std::string& name, bool wantDir) {
    const bool exact = Exists(JoinNative(dir, name));
    if (exact && (!wantDir || IsDir(JoinNative(dir, name)))) return name;
    // Reached when the exact name is absent, or is no folder though more components follow. A
    // folder that can be entered but not listed fails here, and the exact name is still honoured.
    DIR* d = opendir(dir.c_str());
    if (!d) return exact ? name : std::string();
    std::string best, bestDir;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (!SameNameNoCase(entry, name)) continue;
        // readdir gives entries in no fixed order; keeping the smallest makes the choice between
        // "DATA" and "Data" the same on each run.
        if (best.empty() || entry < best) best = entry;
        if (wantDir && (bestDir.empty() || entry < bestDir) && IsDir(JoinNative(dir, entry))) bestDir = entry;
    }
    closedir(d);
    if (!bestDir.empty()) return bestDir;
    return exact ? name : best;
}

std::string ParentOf(const std::string& native) {
    std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

std::string BaseOf(const std::string& native) {
    std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// Windows-style masks: '*' any run, '?' one character (a double-byte one counts as one),
// letters without regard to case; "*.*" matches names without a dot too.
bool MatchMask(const AnsiString& name, std::size_t ni, const AnsiString& mask, std::size_t mi) {
    while (mi < mask.size()) {
        char m = mask[mi];
        if (m == '*') {
            while (mi < mask.size() && mask[mi] == '*') ++mi;
            // A '*' at the end takes whatever is left, the empty rest included, so there is no
            // need to try each position.
            if (mi == mask.size()) return true;
            // Tries the rest of the mask at each character start and also at the end of the name,
            // where k == name.size(). That last try lets "*.*" match "README": the '*' takes all
            // six letters and ".*" meets the end of the name below.
            for (std::size_t k = ni; k <= name.size(); k += (k < name.size() ? cp949::CharLength(name, k) : 1))
                if (MatchMask(name, k, mask, mi)) return true;
            return false;
        }
        if (ni >= name.size()) {
            // A trailing ".*" or "." also matches a name without an extension.
            AnsiString rest = mask.substr(mi);
            return rest == ".*" || rest == ".";
        }
        // Steps by whole characters, so one '?' consumes both bytes of a double-byte character and
        // the second byte is not compared as a letter of its own.
        std::size_t nl = cp949::CharLength(name, ni), ml = cp949::CharLength(mask, mi);
        if (m == '?' && ml == 1) {
            ni += nl;
            ++mi;
            continue;
        }
        if (nl != ml || cp949::Upper(name.substr(ni, nl)) != cp949::Upper(mask.substr(mi, ml))) return false;
        ni += nl;
        mi += ml;
    }
    return ni == name.size();
}

// Packs local time into the DOS layout: year since 1980 from bit 25, month from 21, day from 16,
// hour from 11, minute from 5, then seconds halved. 10:20:30 gives (10 << 11) | (20 << 5) | 15 in
// the low half; odd seconds round down to even. Dates before 1980 would make the year field
// negative and are raised to the first day of 1980.
int DosDateTime(time_t t) {
    tm local{};
    localtime_r(&t, &local);
    if (local.tm_year < 80) return (1 << 21) | (1 << 16);  // 1980-01-01
    return ((local.tm_year - 80) << 25) | ((local.tm_mon + 1) << 21) | (local.tm_mday << 16) |
           (local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2);
}

// Windows error codes, not errno values: FindFirst and FindNext return them directly, with 0 for
// success.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorNoMoreFiles = 18;

// Appends to data until end of file. On false, data may hold the part read so far and errno tells
// why; a read interrupted by a signal is simply repeated.
bool ReadAll(int fd, std::string& data) {
    char buf[65536];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) return true;
        data.append(buf, std::size_t(r));
    }
}

// The arguments main gave, made on first use: a program that never sets them pays nothing.
std::mutex g_argsMutex;
// Callers hold g_argsMutex for as long as they use the reference.
std::vector<AnsiString>& GivenArgs() {
    static std::vector<AnsiString>& args = *new std::vector<AnsiString>;  // never destroyed: the exit's handlers may still use it
    return args;
}
// Tells a list that was set but is empty from one that was not set; read and written under
// g_argsMutex.
bool g_argsSet = false;

// Returns a copy, so callers can use the list after the lock is released. Without a list from
// SetProgramArgs it reads the kernel's record, where a NUL ends each argument; the last NUL
// therefore adds no extra empty one, while an empty argument in the middle is kept.
std::vector<AnsiString> ProgramArgs() {
    std::lock_guard<std::mutex> lock(g_argsMutex);
    if (g_argsSet) return GivenArgs();
    std::vector<AnsiString> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(cp949::FromUtf8(arg));
    return args;
}

}  // namespace

// The result is absolute, without a trailing slash unless it is "/" itself. In working folder
// /home/u/app, "..\data\a.txt" drops "app" and gives /home/u/Data/A.TXT if the disk spells it so.
// Components not found keep the spelling given, so a file created through the result gets the name
// the program wrote.
std::string ResolvePath(const AnsiString& path) {
    if (path.empty()) return {};
    std::string p = cp949::ToUtf8(path);
    // The drive letter is dropped: "C:\x" becomes "/x", and "C:x" is taken relative to the working
    // folder.
    if (p.size() >= 2 && p[1] == ':' &&
        ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
        p.erase(0, 2);
    std::replace(p.begin(), p.end(), '\\', '/');

    // Lexical normalisation, as Windows does it: "." dropped, ".." takes one back.
    struct Part {
        std::string name;
        bool real;  // taken from the working folder, already as on disk
    };
    std::vector<Part> parts;
    const bool absolute = !p.empty() && p[0] == '/';
    if (!absolute) {
        std::string cwd = NativeCurrentDir();
        std::size_t start = 0;
        while (start < cwd.size()) {
            std::size_t slash = cwd.find('/', start);
            if (slash == std::string::npos) slash = cwd.size();
            if (slash > start) parts.push_back({cwd.substr(start, slash - start), true});
            start = slash + 1;
        }
    }
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        std::string name = p.substr(start, slash - start);
        start = slash + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // At the root there is nothing to take back, so an extra ".." is ignored.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back({name, false});
    }

    std::string out = "/";
    bool missing = false;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Part& part = parts[k];
        std::string name = part.name;
        // Working-folder components skip the lookup: they are already spelled as on disk, and
        // searching them again would cost a folder scan for nothing.
        if (!part.real && !missing) {
            // Components before the last must be folders to lead anywhere, hence the wantDir
            // argument.
            std::string match = MatchEntry(out, name, k + 1 < parts.size());
            if (match.empty()) missing = true;  // the rest cannot exist: kept as given
            else name = match;
        }
        out = JoinNative(out, name);
    }
    return out;
}

AnsiString NativeToAnsiPath(const std::string& native) {
    AnsiString s = cp949::FromUtf8(native);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

bool FileExists(const AnsiString& path) {
    std::string native = ResolvePath(path);
    return !native.empty() && IsRegular(native);
}

bool PathExists(const AnsiString& path) {
    std::string native = ResolvePath(path);
    return !native.empty() && Exists(native);
}

// Returns the name as given or with the extension added, not the resolved path. The default
// extension is tried only for a name that has none; an empty result means nothing was found.
AnsiString SearchPathExt(const AnsiString& name, const AnsiString& defaultExt) {
    if (name.empty()) return AnsiString();
    if (FileExists(name)) return name;
    if (ExtractFileExt(name).empty() && FileExists(name + defaultExt)) return name + defaultExt;
    return AnsiString();
}

bool DirectoryExists(const AnsiString& path) {
    std::string native = ResolvePath(path);
    return !native.empty() && IsDir(native);
}

// Makes one level: the parent must exist, and an existing folder gives false. ForceDirectories
// accepts both cases.
bool CreateDir(const AnsiString& path) {
    std::string native = ResolvePath(path);
    return !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

bool ForceDirectories(const AnsiString& path) {
    std::string native = ResolvePath(path);
    if (native.empty()) return false;
    // Starts after the leading '/', then takes each longer prefix: "/a/b" makes "/a", then "/a/b".
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        std::string prefix = slash == std::string::npos ? native : native.substr(0, slash);
        // EEXIST with a folder in place means someone else made it between the check and mkdir,
        // which counts as success; a file in the way does not.
        if (!IsDir(prefix) && mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && IsDir(prefix)))
            return false;
        if (slash == std::string::npos) break;
    }
    return IsDir(native);
}

bool RemoveDir(const AnsiString& path) {
    std::string native = ResolvePath(path);
    return !native.empty() && rmdir(native.c_str()) == 0;
}

// lstat looks at the link itself, so a link to a folder is unlinked and its target left alone.
// rmdir, used by RemoveDir, is the way to delete an empty folder.
bool DeleteFile(const AnsiString& path) {
    std::string native = ResolvePath(path);
    struct stat st;
    if (native.empty() || lstat(native.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return unlink(native.c_str()) == 0;
}

// Windows MoveFile: an existing target refuses the move, except the same file under
// another letter case, which renames it to the case given.
bool RenameFile(const AnsiString& from, const AnsiString& to) {
    std::string src = ResolvePath(from), dst = ResolvePath(to);
    if (src.empty() || dst.empty() || !Exists(src)) return false;
    // ResolvePath finds entries in any letter case, so renaming "Readme.txt" to "README.TXT"
    // resolves both to the same file. The wanted spelling therefore has to come from the text of
    // to, not from dst.
    if (dst == src) {
        std::string given = cp949::ToUtf8(ExtractFileName(to));
        if (given.empty() || given == BaseOf(src)) return true;
        return rename(src.c_str(), JoinNative(ParentOf(src), given).c_str()) == 0;
    }
    if (Exists(dst)) {
        errno = EEXIST;
        return false;
    }
    // RENAME_NOREPLACE makes the kernel refuse a target that appeared after the check above.
    // EINVAL or ENOSYS means the file system or kernel lacks the flag, and plain rename is used
    // instead.
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return rename(src.c_str(), dst.c_str()) == 0;
}

bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists) {
    std::string src = ResolvePath(from), dst = ResolvePath(to);
    if (src.empty() || dst.empty()) return false;
    struct stat srcSt, dstSt;
    if (stat(src.c_str(), &srcSt) != 0 || !S_ISREG(srcSt.st_mode)) return false;
    if (stat(dst.c_str(), &dstSt) == 0) {
        // Device and inode together identify a file, so copying onto itself is refused even
        // through a link or a second hard link.
        if (S_ISDIR(dstSt.st_mode) || (dstSt.st_dev == srcSt.st_dev && dstSt.st_ino == srcSt.st_ino))
            return false;
        if (failIfExists) {
            errno = EEXIST;
            return false;
        }
        // Renaming over a read-only file would succeed; Windows refuses to copy onto one.
        if ((dstSt.st_mode & 0222) == 0 || access(dst.c_str(), W_OK) != 0) {
            errno = EACCES;
            return false;
        }
    }
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // The source is read completely into memory before the target is touched, so a read error
    // leaves the target as it was.
    std::string data;
    bool ok = ReadAll(in, data);
    close(in);
    if (!ok) return false;

    // A new copy is a new file of this account's, made as the umask and the folder's ACL say,
    // not with the source's mode; an existing target keeps its owner, group, mode and ACL.
    if (const int err = WriteWholeFile(dst, data.data(), data.size(), !failIfExists)) {
        errno = err;
        return false;
    }
    // Windows keeps the source's times; another account's file written in place keeps its own.
    const timespec times[2] = {srcSt.st_atim, srcSt.st_mtim};
    (void)utimensat(AT_FDCWD, dst.c_str(), times, 0);
    return true;
}

// Returns -1 for an empty path, a missing file or anything that is not a regular file, so that 0
// means an empty file.
Int64 FileSize(const AnsiString& path) {
    std::string native = ResolvePath(path);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return Int64(st.st_size);
}

AnsiString GetCurrentDir() { return NativeToAnsiPath(NativeCurrentDir()); }

// chdir changes the folder for the whole process, so relative paths in other threads resolve
// differently from then on.
bool SetCurrentDir(const AnsiString& dir) {
    std::string native = ResolvePath(dir);
    return !native.empty() && chdir(native.c_str()) == 0;
}

// Lexical, as Windows does it: relative to the working folder, "." and ".." folded, a
// trailing '\' kept.
AnsiString ExpandFileName(const AnsiString& path) {
    if (path.empty()) return AnsiString();
    AnsiString p = path;
    // Replacing byte by byte cannot split a character: no CP949 trailing byte equals '/' or '\'.
    std::replace(p.begin(), p.end(), '/', '\\');
    AnsiString prefix;
    if (p.size() >= 2 && p[1] == ':') {
        prefix = p.substr(0, 2);
        p.erase(0, 2);
        // A path with a drive is rooted at that drive, not at the working folder: "C:x" becomes
        // "C:\x".
        if (p.empty() || p[0] != '\\') p = "\\" + p;
    } else if (p.compare(0, 2, "\\\\") == 0) {
        // Splitting below drops empty components, so one of the two leading backslashes is kept
        // here; the first part brings the other.
        prefix = "\\";
    } else if (p[0] != '\\') {
        AnsiString cwd = GetCurrentDir();
        p = (cwd == "\\" ? "" : cwd) + "\\" + p;
    }
    const bool trailing = p.size() > 1 && p.back() == '\\';
    std::vector<AnsiString> parts;
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t slash = p.find('\\', start);
        if (slash == AnsiString::npos) slash = p.size();
        AnsiString name = p.substr(start, slash - start);
        start = slash + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(name);
    }
    AnsiString out = prefix;
    for (const AnsiString& part : parts) out += "\\" + part;
    if (parts.empty() || trailing) out += "\\";
    return out;
}

// Paths reach these routines written with '\' as the program writes them and with '/' as the
// system gives them (the temporary folder, the program's folder): both separate.
namespace {
constexpr const char* kPathDelims = "\\/:";
// Including the separators with '.' stops the search at the file name: in "dir.x\file" the last
// delimiter is '\', so no extension is found.
constexpr const char* kExtDelims = ".\\/:";
constexpr const char* kSlashes = "\\/";
}  // namespace

// LastDelimiter counts from 1 and gives 0 for none, so its result is also the length up to and
// including the delimiter: 5 for "C:\a\b.txt", giving "C:\a\". ExtractFileName takes the rest from
// the same point, so the two joined give back the path.
AnsiString ExtractFilePath(const AnsiString& path) {
    return path.substr(0, std::size_t(LastDelimiter(kPathDelims, path)));
}

AnsiString ExtractFileDir(const AnsiString& path) {
    int i = LastDelimiter(kPathDelims, path);
    // Drops the separator except where it marks a root: "C:\a\b" gives "C:\a", but "C:\b" keeps
    // "C:\" and "\b" keeps "\".
    if (i > 1 && IsDelimiter(kSlashes, path, i) && !IsDelimiter(kPathDelims, path, i - 1)) --i;
    return path.substr(0, std::size_t(i));
}

AnsiString ExtractFileName(const AnsiString& path) {
    return path.substr(std::size_t(LastDelimiter(kPathDelims, path)));
}

// The dot is part of the result: "a.tar.gz" gives ".gz", and a name like ".profile" is extension
// from end to end.
AnsiString ExtractFileExt(const AnsiString& path) {
    int i = LastDelimiter(kExtDelims, path);
    if (i > 0 && path[std::size_t(i - 1)] == '.') return path.substr(std::size_t(i - 1));
    return AnsiString();
}

// ext brings its own dot; an empty ext removes the old extension.
AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& ext) {
    int i = LastDelimiter(kExtDelims, path);
    if (i == 0 || path[std::size_t(i - 1)] != '.') return path + ext;
    return path.substr(0, std::size_t(i - 1)) + ext;
}

// An empty path has no last character to test and becomes "\", which is the root and no longer the
// working folder.
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
    if (IsDelimiter(kSlashes, path, int(path.size()))) return path;
    return path + "\\";
}

// Removes a single separator, so the root "\" becomes empty.
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
    if (IsDelimiter(kSlashes, path, int(path.size()))) return path.substr(0, path.size() - 1);
    return path;
}

// The listing as FindFirst saw it; later changes in the folder do not show up. next is the index
// of the entry to hand out, and equals entries.size() at the end.
struct TSearchRec::State {
    struct Entry {
        AnsiString name;
        Int64 size;
        int attr;
        int time;
    };
    std::vector<Entry> entries;
    std::size_t next = 0;
};

namespace {

// Needs rec.state set. At the end of the list the record's fields keep the values of the last
// entry.
int Deliver(TSearchRec& rec) {
    TSearchRec::State& s = *rec.state;
    if (s.next >= s.entries.size()) return kErrorNoMoreFiles;
    const TSearchRec::State::Entry& e = s.entries[s.next++];
    rec.Name = e.name;
    rec.Size = e.size;
    rec.Attr = e.attr;
    rec.Time = e.time;
    return 0;
}

}  // namespace

// "." and ".." are never listed; dot-files count as hidden, devices and sockets as system
// files, files without write permission as read-only.
int FindFirst(const AnsiString& pattern, int attr, TSearchRec& rec) {
    // Dropping the old listing first means that a failed search leaves no state, and FindNext then
    // reports no more files instead of continuing an earlier search.
    FindClose(rec);
    AnsiString dirPart = ExtractFilePath(pattern), mask = ExtractFileName(pattern);
    if (mask.empty()) return kErrorFileNotFound;
    std::string dir = dirPart.empty() ? NativeCurrentDir() : ResolvePath(dirPart);
    if (dir.empty()) dir = NativeCurrentDir();
    DIR* d = opendir(dir.c_str());
    if (!d) return kErrorPathNotFound;
    auto state = std::make_shared<TSearchRec::State>();
    // These four kinds are listed only when asked for: attr 0 leaves folders out, faDirectory adds
    // them to the ordinary files. Read-only and archive entries are not filtered.
    const int excluded = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    while (dirent* e = readdir(d)) {
        std::string native = e->d_name;
        if (native == "." || native == "..") continue;
        AnsiString name = cp949::FromUtf8(native);
        if (!MatchMask(name, 0, mask, 0)) continue;
        struct stat st;
        int a = 0;
        if (stat(JoinNative(dir, native).c_str(), &st) != 0) {
            // If lstat fails as well, the entry vanished after readdir returned it, and it is
            // skipped.
            if (lstat(JoinNative(dir, native).c_str(), &st) != 0) continue;
            a |= faSysFile;  // a dangling link
        }
        if (S_ISDIR(st.st_mode)) a |= faDirectory;
        else if (S_ISREG(st.st_mode)) a |= faArchive;
        else a |= faSysFile;
        if (native[0] == '.') a |= faHidden;
        // Tests the owner's write bit, not whether this process may write.
        if (!(st.st_mode & S_IWUSR)) a |= faReadOnly;
        if (a & excluded) continue;
        state->entries.push_back({name, S_ISREG(st.st_mode) ? Int64(st.st_size) : 0, a,
                                  DosDateTime(st.st_mtime)});
    }
    closedir(d);
    // readdir has no useful order, so entries are sorted without regard to case; names equal in
    // that respect, such as "A.txt" and "a.txt", are ordered by their bytes to keep the result
    // stable.
    std::sort(state->entries.begin(), state->entries.end(), [](const auto& x, const auto& y) {
        int c = CompareText(x.name, y.name);
        return c != 0 ? c < 0 : x.name < y.name;
    });
    if (state->entries.empty()) return kErrorFileNotFound;
    rec.state = state;
    return Deliver(rec);
}

int FindNext(TSearchRec& rec) {
    if (!rec.state) return kErrorNoMoreFiles;
    return Deliver(rec);
}

void FindClose(TSearchRec& rec) { rec.state.reset(); }

// The caller closes the stream. On null errno is set, with ENOENT for an empty path.
std::FILE* OpenStreamFile(const AnsiString& path, const char* mode) {
    std::string native = ResolvePath(path);
    if (native.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // fopen can open a folder for reading and fail only at the first read, so folders are refused
    // up front.
    if (IsDir(native)) {
        errno = EISDIR;
        return nullptr;
    }
    return std::fopen(native.c_str(), mode);
}

// Index 0 is the running program's full path from the kernel, with the first argument as fallback.
// An index out of range gives empty text.
AnsiString ParamStr(int index) {
    if (index == 0) {
        std::string buf(PATH_MAX, '\0');
        // readlink writes no terminating NUL; the returned length sets the size of the text.
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        if (n > 0) {
            buf.resize(std::size_t(n));
            return NativeToAnsiPath(buf);
        }
    }
    std::vector<AnsiString> args = ProgramArgs();
    if (index < 0 || std::size_t(index) >= args.size()) return AnsiString();
    return args[std::size_t(index)];
}

// The program's own name is not counted, so valid indexes run from 0 to this value.
int ParamCount() {
    std::vector<AnsiString> args = ProgramArgs();
    return args.empty() ? 0 : int(args.size()) - 1;
}

// Expects UTF-8 arguments and replaces an earlier list. From here on /proc/self/cmdline is not
// consulted, even when argc is 0; a null entry becomes empty text so that later indexes keep their
// place.
void SetProgramArgs(int argc, char** argv) {
    std::lock_guard<std::mutex> lock(g_argsMutex);
    std::vector<AnsiString>& args = GivenArgs();
    args.clear();
    for (int i = 0; i < argc; ++i) args.push_back(cp949::FromUtf8(argv[i] ? argv[i] : ""));
    g_argsSet = true;
}
