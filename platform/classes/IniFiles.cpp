// INI files with the private-profile behaviour, and the line model they share with the
// registry's store.
#include "platform/classes/IniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <memory>
#include <mutex>

#include "platform/classes/AtomicFile.h"
#include "platform/classes/Profile.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "platform/rtl/ScopeExit.h"

namespace zv_classes {

bool SameProfileName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && cp949::Upper(a) == cp949::Upper(b);
}

std::string TrimBlanks(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// '[', ']', '=' and ';' are never the trailing byte of a CP949 character, so the line can
// be taken apart byte by byte.
ProfileLine ParseProfileLine(std::string text) {
    ProfileLine line;
    line.text = std::move(text);
    std::string t = TrimBlanks(line.text);
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        std::size_t close = t.find(']');
        if (close != std::string::npos) {
            line.kind = ProfileLine::Section;
            line.name = TrimBlanks(t.substr(1, close - 1));
        }
        return line;
    }
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return line;
    std::string name = TrimBlanks(t.substr(0, eq));
    if (name.empty()) return line;
    line.kind = ProfileLine::Key;
    line.name = std::move(name);
    // A value is handed over as a C string, so it ends at a NUL: what is read is always a
    // value that can be written back (the writer refuses NULs and line breaks).
    std::string value = t.substr(eq + 1);
    value.resize(std::min(value.size(), value.find('\0')));
    line.value = TrimBlanks(value);
    return line;
}

ProfileDocument ProfileDocument::Load(const std::string& nativePath) {
    ProfileDocument doc;
    // A FIFO or a device put under the name (a shared folder) is never waited on.
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that is not there reads as empty; one that cannot be read must not be
        // replaced by a rewrite of what little was seen.
        doc.complete = errno == ENOENT || errno == ENOTDIR;
        return doc;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        doc.complete = false;
        return doc;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) doc.complete = false;
        if (n <= 0) break;
        data.append(buf, std::size_t(n));
    }
    ::close(fd);
    ProfileDocument parsed = Parse(data);
    parsed.complete = doc.complete;
    return parsed;
}

ProfileDocument ProfileDocument::Parse(const std::string& data) {
    ProfileDocument doc;
    // A UTF-8 byte order mark stays in the first line's text but is not part of its name.
    const std::string bom = "\xEF\xBB\xBF";
    const bool hasBom = data.compare(0, bom.size(), bom) == 0;
    std::size_t start = 0;
    while (start < data.size()) {
        // CR LF, LF and a lone CR each end a line.
        std::size_t end = data.find_first_of("\r\n", start);
        if (end == std::string::npos) end = data.size();
        std::size_t next = end + 1;
        if (end < data.size() && data[end] == '\r' && next < data.size() && data[next] == '\n') ++next;
        if (start == 0 && hasBom) {
            ProfileLine line = ParseProfileLine(data.substr(bom.size(), end - bom.size()));
            line.text.insert(0, bom);
            doc.lines.push_back(std::move(line));
        } else {
            doc.lines.push_back(ParseProfileLine(data.substr(start, end - start)));
        }
        start = next;
    }
    return doc;
}

std::string ProfileDocument::Serialize() const {
    std::string r;
    for (const ProfileLine& l : lines) {
        r += l.text;
        r += "\r\n";
    }
    return r;
}

namespace {

std::string KeyOf(int header, const std::string& name) {
    return std::to_string(header) + ":" + cp949::Upper(name);
}

}  // namespace

const ProfileDocument::Index& ProfileDocument::Indexed() const {
    if (index_) return *index_;
    auto index = std::make_shared<Index>();
    int header = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ProfileLine& l = lines[i];
        if (l.kind == ProfileLine::Section) {
            header = int(i);
            index->sections.emplace(cp949::Upper(l.name), header);
        } else if (l.kind == ProfileLine::Key && header >= 0) {
            index->keys.emplace(KeyOf(header, l.name), int(i));
        }
    }
    index_ = std::move(index);
    return *index_;
}

int ProfileDocument::FindSection(const std::string& section) const {
    const auto& sections = Indexed().sections;
    auto it = sections.find(cp949::Upper(TrimBlanks(section)));
    return it == sections.end() ? -1 : it->second;
}

int ProfileDocument::SectionEnd(int header) const {
    std::size_t i = std::size_t(header) + 1;
    while (i < lines.size() && lines[i].kind != ProfileLine::Section) ++i;
    return int(i);
}

int ProfileDocument::FindKey(int header, const std::string& key) const {
    if (header < 0) return -1;
    const auto& keys = Indexed().keys;
    auto it = keys.find(KeyOf(header, TrimBlanks(key)));
    return it == keys.end() ? -1 : it->second;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const ProfileLine& l : lines)
        if (l.kind == ProfileLine::Section && FindSection(l.name) == int(&l - lines.data())) names.push_back(l.name);
    return names;
}

std::vector<std::string> ProfileDocument::KeyNames(int header) const {
    std::vector<std::string> names;
    if (header < 0) return names;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines[std::size_t(i)].kind == ProfileLine::Key && FindKey(header, lines[std::size_t(i)].name) == i)
            names.push_back(lines[std::size_t(i)].name);
    return names;
}

bool ProfileDocument::AddSection(const std::string& section) {
    if (FindSection(section) >= 0) return false;
    // A new section goes to the end of the file, after a blank line.
    Changed();
    if (!lines.empty() && !TrimBlanks(lines.back().text).empty())
        lines.push_back(ParseProfileLine(std::string()));
    lines.push_back(ParseProfileLine("[" + TrimBlanks(section) + "]"));
    return true;
}

bool ProfileDocument::Set(const std::string& section, const std::string& key,
                          const std::string& value) {
    AddSection(section);
    int header = FindSection(section);
    int k = FindKey(header, key);
    if (k >= 0) {
        ProfileLine& line = lines[std::size_t(k)];
        if (line.value == value) return false;
        // The key keeps its spelling in the file; only the value is replaced.
        std::size_t eq = line.text.find('=');
        line = ParseProfileLine(line.text.substr(0, eq + 1) + value);
        Changed();
        return true;
    }
    // A new key goes after the last key of its section, ahead of the comments and blank
    // lines that close it.
    int at = header + 1;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines[std::size_t(i)].kind == ProfileLine::Key) at = i + 1;
    lines.insert(lines.begin() + at, ParseProfileLine(TrimBlanks(key) + "=" + value));
    Changed();
    return true;
}

bool ProfileDocument::RemoveKey(const std::string& section, const std::string& key) {
    int header = FindSection(section);
    bool changed = false;
    for (int k = FindKey(header, key); k >= 0; k = FindKey(header, key)) {
        lines.erase(lines.begin() + k);
        Changed();
        changed = true;
    }
    return changed;
}

bool ProfileDocument::RemoveSections(const std::function<bool(const std::string&)>& pred) {
    bool changed = false;
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lines[i].kind == ProfileLine::Section && pred(lines[i].name)) {
            lines.erase(lines.begin() + long(i), lines.begin() + SectionEnd(int(i)));
            Changed();
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

void FillStrings(TStrings* list, const std::vector<std::string>& items) {
    list->BeginUpdate();
    auto end = ScopeExit([&] { list->EndUpdate(); });
    list->Clear();
    for (const std::string& item : items) list->Add(item);
}

}  // namespace zv_classes

using zv_classes::ProfileDocument;
using zv_classes::SameProfileName;

// ---- TCustomIniFile ---------------------------------------------------------------------
int TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) {
    AnsiString s = ReadString(section, ident, AnsiString());
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
    return StrToIntDef(s, def);
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double def) {
    AnsiString s = ReadString(section, ident, AnsiString());
    return s.empty() ? def : StrToFloatDef(s, def);
}

void TCustomIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const AnsiString& section) {
    TStringList names;
    ReadSections(&names);
    AnsiString name = zv_classes::TrimBlanks(section);
    for (int i = 0; i < names.Count(); ++i)
        if (SameProfileName(names.Strings(i), name)) return true;
    return false;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
    TStringList names;
    ReadSection(section, &names);
    AnsiString name = zv_classes::TrimBlanks(ident);
    for (int i = 0; i < names.Count(); ++i)
        if (SameProfileName(names.Strings(i), name)) return true;
    return false;
}

// ---- TIniFile ---------------------------------------------------------------------------
namespace {

// What a file holds when it was read: the same version reads the same. Each write of ours
// replaces the file, so a new file (device and inode) is a new version too.
struct TIniVersion {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Time {};
    bool operator==(const TIniVersion& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size && Time.tv_sec == o.Time.tv_sec &&
               Time.tv_nsec == o.Time.tv_nsec;
    }
};

TIniVersion VersionOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// A file changed again within the clock's step of a read keeps its time: it is trusted only
// once its time lies well before the read.
constexpr int kSettledSeconds = 2;

struct TCachedIni {
    std::string Path;
    TIniVersion Version;
    std::shared_ptr<const ProfileDocument> Doc;
};

// The last files read, the most recent first: the program reads key after key of a few
// files, each through a TIniFile of its own. Made on first use: a program that reads no
// settings file builds and frees none of it.
constexpr std::size_t kCachedFiles = 4;
std::mutex gCacheLock;
std::list<TCachedIni>& Cache() {
    static std::list<TCachedIni>& cache = *new std::list<TCachedIni>;  // never destroyed: the exit's handlers may still use it
    return cache;
}

void Forget(const std::string& path) {
    std::lock_guard<std::mutex> hold(gCacheLock);
    Cache().remove_if([&](const TCachedIni& c) { return c.Path == path; });
}

// The document of the file, read once per version of it.
std::shared_ptr<const ProfileDocument> LoadIni(const TCustomIniFile& ini) {
    const std::string path = ResolvePath(ini.FileName());
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::make_shared<ProfileDocument>(ProfileDocument::Load(path));
    {
        std::lock_guard<std::mutex> hold(gCacheLock);
        std::list<TCachedIni>& cache = Cache();
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->Path != path || !(it->Version == VersionOf(st))) continue;
            cache.splice(cache.begin(), cache, it);
            return it->Doc;
        }
    }
    // What a killed write of the file left beside it goes at the next read of a new version
    // (the program's start, a form's opening), not only at the next write.
    tempfile::RemoveStale(zv_classes::RewriteTarget(path).File);
    // A version not read before: what a killed save left of it goes back first. One that
    // cannot be put back, or another program's live save of it, reads as unreadable.
    if (savejournal::Settle(path) != 0) {
        ProfileDocument refused;
        refused.complete = false;
        return std::make_shared<ProfileDocument>(refused);
    }
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat before {}, after {};
    bool whole = fd >= 0 && ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    if (whole) {
        data.reserve(std::size_t(before.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) whole = false;
            if (n <= 0) break;
            data.append(buf, std::size_t(n));
        }
        whole = whole && ::fstat(fd, &after) == 0;
    }
    if (fd >= 0) ::close(fd);
    // What could not be read whole is read again the old way, which says so.
    if (!whole) return std::make_shared<ProfileDocument>(ProfileDocument::Load(path));
    auto doc = std::make_shared<const ProfileDocument>(ProfileDocument::Parse(data));
    // Its index is built here, before other threads may share the document.
    doc->FindSection(std::string());
    const TIniVersion version = VersionOf(after);
    if (version == VersionOf(before) && after.st_mtim.tv_sec + kSettledSeconds < now.tv_sec) {
        std::lock_guard<std::mutex> hold(gCacheLock);
        std::list<TCachedIni>& cache = Cache();
        cache.remove_if([&](const TCachedIni& c) { return c.Path == path; });
        cache.push_front({path, version, doc});
        if (cache.size() > kCachedFiles) cache.pop_back();
    }
    return doc;
}

[[noreturn]] void WriteFailed(const TCustomIniFile& ini, const AnsiString& reason) {
    RaiseFmt<EIniFileException>("Unable to write to %s. %s", ini.FileName(), reason);
}

// Reads the file, lets change edit it and writes it back when it changed, all under the
// file's rewrite lock, so that a second process's rewrite cannot come between and be lost.
void RewriteIni(const TCustomIniFile& ini, const std::function<bool(ProfileDocument&)>& change) {
    const std::string path = ResolvePath(ini.FileName());
    const TFileLock::TRewrite target = zv_classes::RewriteTarget(path);
    TFileLock lock(target);
    if (lock.Busy()) WriteFailed(ini, TFileRewriteLock::BusyText);
    std::string why;
    if (savejournal::Settle(path, &why) != 0) WriteFailed(ini, why);
    tempfile::RemoveStale(target.File);
    ProfileDocument doc = ProfileDocument::Load(path);
    if (!change(doc)) return;
    // Never written unlocked: another writer's change in between would be lost.
    if (!lock.Locked()) WriteFailed(ini, "The file cannot be locked. " + SysErrorMessage(lock.Error()));
    if (!doc.complete) WriteFailed(ini, "The file cannot be read.");
    std::string unmade;
    int err = zv_classes::WriteFileReplacing(path, doc.Serialize(), &unmade);
    Forget(path);
    if (err != 0) WriteFailed(ini, zv_classes::WriteFailure(err, unmade));
}

// What would not survive a read back is refused before the file is touched.
void CheckNames(const TCustomIniFile& ini, const AnsiString& section, const AnsiString* ident) {
    auto hasBreak = [](const AnsiString& s) { return s.find_first_of("\r\n") != AnsiString::npos; };
    if (hasBreak(section) || section.find(']') != AnsiString::npos)
        WriteFailed(ini, Format("The section name \"%s\" cannot be stored.", section));
    if (ident == nullptr) return;
    AnsiString key = zv_classes::TrimBlanks(*ident);
    if (key.empty() || hasBreak(key) || key.find('=') != AnsiString::npos || key[0] == ';' ||
        key[0] == '[')
        WriteFailed(ini, Format("The key name \"%s\" cannot be stored.", *ident));
}

// The private-profile functions drop one pair of matching quotes around a value.
AnsiString Unquote(const AnsiString& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

// A value the reader would not give back as it is (blanks at an end, or one pair of matching
// quotes around it, which the reader drops) is written inside quotes.
AnsiString Stored(const AnsiString& v) {
    if (v.empty()) return v;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (blank(v.front()) || blank(v.back()) || Unquote(v) != v) return "\"" + v + "\"";
    return v;
}

}  // namespace

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                const AnsiString& def) {
    const auto doc = LoadIni(*this);
    int k = doc->FindKey(doc->FindSection(section), ident);
    return k < 0 ? def : Unquote(doc->lines[std::size_t(k)].value);
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                           const AnsiString& value) {
    CheckNames(*this, section, &ident);
    if (value.find_first_of(AnsiString("\r\n\0", 3)) != AnsiString::npos)
        WriteFailed(*this, Format("The value of \"%s\" holds a line break.", ident));
    RewriteIni(*this, [&](ProfileDocument& doc) { return doc.Set(section, ident, Stored(value)); });
}

void TIniFile::ReadSection(const AnsiString& section, TStrings* idents) {
    const auto doc = LoadIni(*this);
    zv_classes::FillStrings(idents, doc->KeyNames(doc->FindSection(section)));
}

void TIniFile::ReadSections(TStrings* sections) {
    zv_classes::FillStrings(sections, LoadIni(*this)->SectionNames());
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings* values) {
    const auto doc = LoadIni(*this);
    int header = doc->FindSection(section);
    std::vector<std::string> items;
    for (const std::string& k : doc->KeyNames(header))
        items.push_back(k + "=" + Unquote(doc->lines[std::size_t(doc->FindKey(header, k))].value));
    zv_classes::FillStrings(values, items);
}

void TIniFile::EraseSection(const AnsiString& section) {
    AnsiString name = zv_classes::TrimBlanks(section);
    RewriteIni(*this, [&](ProfileDocument& doc) {
        return doc.RemoveSections([&](const std::string& s) { return SameProfileName(s, name); });
    });
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    RewriteIni(*this, [&](ProfileDocument& doc) { return doc.RemoveKey(section, ident); });
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
    const auto doc = LoadIni(*this);
    return doc->FindKey(doc->FindSection(section), ident) >= 0;
}
