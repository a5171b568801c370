// The registry stand-in: keys are sections of one INI-format file, values are typed lines.
#include "platform/classes/Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/classes/AtomicFile.h"
#include "platform/classes/Profile.h"
#include "platform/rtl/FileLock.h"

using zv_classes::ProfileDocument;
using zv_classes::SameProfileName;

namespace {

// One path shared by every TRegistry in the process; while it is empty, StorePath works out the
// default place.
std::string& StoreOverride() {
    static std::string path;
    return path;
}

// Worked out afresh on each call, so a new override or a changed environment counts from the next
// registry operation on.
std::string StorePath() {
    if (!StoreOverride().empty()) return StoreOverride();
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {  // a relative value is to be ignored
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            // Without HOME the user's entry in the password database gives the folder, and /tmp
            // serves when there is no entry either.
            const passwd* pw = ::getpwuid(::getuid());
            home = pw != nullptr ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/zevuvirovuv/registry.ini";
}

// Creates the folders above the store; errors show when the file is written.
void MakeStoreFolder(const std::string& file) {
    // The search starts at 1 to pass over the leading slash. "/a/b/registry.ini" makes "/a" and
    // then "/a/b", parents first; a folder that is already there just makes mkdir fail, which is
    // ignored.
    for (std::size_t i = file.find('/', 1); i != std::string::npos; i = file.find('/', i + 1))
        ::mkdir(file.substr(0, i).c_str(), 0777);
}

// Unchanged is kept apart from failed because callers differ: OpenKey and PutValue take it as
// success, DeleteKey and DeleteValue as nothing deleted.
enum TRewrite { rwUnchanged, rwSaved, rwFailed };

// Reads the store, lets change edit it and writes it back when it changed, under the
// file's rewrite lock: every program of the suite shares the file, and a rewrite that came
// between would be lost. A lock held past the wait raises instead of writing.
TRewrite RewriteStore(const std::function<bool(ProfileDocument&)>& change) {
    const std::string path = StorePath();
    MakeStoreFolder(path);
    // The lock is put on the file behind a symbolic link, the same one WriteFileReplacing
    // replaces, so programs reaching it by different names still exclude each other.
    TFileLock lock(zv_classes::RewriteTarget(path));
    if (lock.Busy()) throw ERegistryException("Another program keeps the registry locked");
    // Loaded only once the lock has been dealt with; a document read earlier could miss another
    // program's rewrite and undo it.
    ProfileDocument doc = ProfileDocument::Load(path);
    if (!change(doc)) return rwUnchanged;
    // Tested after change, so that an edit with nothing to do still succeeds where no lock can be
    // taken, for example when an existing key is opened with canCreate.
    if (!lock.Locked()) return rwFailed;
    // Writing back a document that was read in part would drop the lines that were not read.
    if (!doc.complete || zv_classes::WriteFileReplacing(path, doc.Serialize()) != 0) return rwFailed;
    return rwSaved;
}

AnsiString RootName(HKEY root) {
    switch (root) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS: return "HKEY_USERS";
    }
    // Any other root gets its number as the name: 0x80000005 becomes "HKEY_80000005". Eight digits
    // and the terminator fit the buffer.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", unsigned(root));
    return AnsiString("HKEY_") + buf;
}

// Names go into section headers and key lines; the few bytes that would change how the
// line reads are written as %XX. Double-byte characters pass whole.
AnsiString EscapeName(const AnsiString& s) {
    // Turns " a=b" into "%20a%3Db". The percent sign is escaped too, which lets UnescapeName
    // restore the exact name.
    static const char hex[] = "0123456789ABCDEF";
    AnsiString r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Both bytes are copied together, so the second is not tested as if it were a character of
        // its own.
        if (cp949::CharLength(s, i) == 2) {
            r.append(s, i, 2);
            ++i;
            continue;
        }
        // Blanks around a name are trimmed when a line is parsed, so a space at either end has to
        // be escaped; inner spaces stay readable.
        bool edge = i == 0 || i + 1 == s.size();
        if (c < 0x20 || c == 0x7F || (edge && c == ' ') ||
            AnsiString("%[]=;\"@").find(char(c)) != AnsiString::npos) {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        } else {
            r += char(c);
        }
    }
    return r;
}

// The default value has an empty name and is stored as "@". A value really called "@" is escaped
// to "%40", so the two cannot collide.
AnsiString ValueLineName(const AnsiString& name) { return name.empty() ? AnsiString("@") : EscapeName(name); }

// Empty pieces are dropped, so leading, trailing and doubled backslashes do not matter:
// "\Software\\App\" gives Software and App.
std::vector<AnsiString> SplitPath(const AnsiString& path) {
    std::vector<AnsiString> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == AnsiString::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Gives the form kept in currentPath_, with no leading backslash; SplitPath takes it apart again
// into the same parts.
AnsiString JoinPath(const std::vector<AnsiString>& parts) {
    AnsiString r;
    for (const AnsiString& p : parts) {
        if (!r.empty()) r += '\\';
        r += p;
    }
    return r;
}

// Each part is escaped on its own and the separators are added afterwards. With no parts the
// result is the bare root name.
AnsiString SectionOf(HKEY root, const std::vector<AnsiString>& parts) {
    AnsiString r = RootName(root);
    for (const AnsiString& p : parts) r += "\\" + EscapeName(p);
    return r;
}

// The section itself or one below it.
bool InKey(const std::string& section, const AnsiString& key) {
    if (SameProfileName(section, key)) return true;
    // The backslash right after the prefix keeps "...\Software" from counting as below "...\Soft".
    // It must also be a character of its own, not the second half of a double-byte one.
    return section.size() > key.size() && section[key.size()] == '\\' &&
           SameProfileName(section.substr(0, key.size()), key) &&
           !cp949::IsTrailByteAt(section, key.size());
}

// A key exists when it has a section or when any section lies below it, so the header
// "HKEY_CURRENT_USER\A\B" alone makes A exist as well.
bool KeyIn(const ProfileDocument& doc, HKEY root, const std::vector<AnsiString>& parts) {
    if (parts.empty()) return true;  // a root key always exists
    AnsiString key = SectionOf(root, parts);
    for (const std::string& s : doc.SectionNames())
        if (InKey(s, key)) return true;
    return false;
}

// Values: "sz:" and a quoted text with \\, \r, \n and \0 escaped; "dword:" and 8 hex digits.
AnsiString EncodeString(const AnsiString& v) {
    // The quotes keep blanks at the ends of the text from being trimmed with the line. Quotes
    // inside need no escape, since DecodeString strips just the outer pair. A line break must be
    // escaped or it would split the value over two lines.
    AnsiString r = "sz:\"";
    for (char c : v) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\r': r += "\\r"; break;
            case '\n': r += "\\n"; break;
            case '\0': r += "\\0"; break;
            default: r += c;
        }
    }
    return r + "\"";
}

// False means the text has no "sz:" type, and out is then left as it was.
bool DecodeString(const std::string& raw, AnsiString& out) {
    if (raw.compare(0, 3, "sz:") != 0) return false;
    std::string body = raw.substr(3);
    // The size test stops a single quote from counting as both the opening and the closing one.
    if (body.size() < 2 || body.front() != '"' || body.back() != '"') {
        out = body;  // edited by hand
        return true;
    }
    out.clear();
    for (std::size_t i = 1; i + 1 < body.size(); ++i) {
        char c = body[i];
        // An escape needs its second character before the closing quote, so a backslash standing
        // last in the text is kept as it is. After a backslash, r, n and 0 are translated and any
        // other character stands for itself, which turns a doubled backslash into one.
        if (c == '\\' && i + 2 < body.size()) {
            char e = body[++i];
            out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == '0' ? '\0' : e;
        } else {
            out += c;
        }
    }
    return true;
}

bool DecodeDword(const std::string& raw, int& out) {
    if (raw.compare(0, 6, "dword:") != 0) return false;
    std::string digits = raw.substr(6);
    // Eight digits at most keep the number within 32 bits, and fewer are accepted. The character
    // test comes first because strtoul would also take blanks, a sign or "0x".
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // Going through 32 unsigned bits brings negative numbers back: "dword:FFFFFFFF" reads as -1.
    out = int(std::uint32_t(std::strtoul(digits.c_str(), nullptr, 16)));
    return true;
}

}  // namespace

void TRegistry::SetStorePathForTesting(const std::string& nativePath) { StoreOverride() = nativePath; }

TRegistry::TRegistry() = default;

// No file or lock is held between calls, so closing just resets the fields.
TRegistry::~TRegistry() { CloseKey(); }

namespace {

// The key a name given to the registry stands for: absolute from the root with a leading
// '\', else below the open key.
struct KeyRef {
    // Parts are unescaped names; SectionOf escapes them when the section name is built.
    HKEY root;
    std::vector<AnsiString> parts;
};

}  // namespace

static KeyRef Resolve(HKEY rootKey, bool open, HKEY openRoot, const AnsiString& currentPath,
                      const AnsiString& key) {
    // With Software\App open, "Sub" means Software\App\Sub, "\Sub" means Sub directly under
    // rootKey, and an empty name means the open key itself.
    bool relative = key.empty() || key[0] != '\\';
    KeyRef ref{rootKey, {}};
    if (relative && open) {
        // A relative name stays under the root its parent was opened with, even if RootKey has
        // been changed since.
        ref.root = openRoot;
        ref.parts = SplitPath(currentPath);
    }
    for (AnsiString& p : SplitPath(key)) ref.parts.push_back(std::move(p));
    return ref;
}

// A failed open leaves the key that was open before still open. With canCreate, a lock kept by
// another program raises out of RewriteStore instead of returning false.
bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    KeyRef ref = Resolve(RootKey, open_, openRoot_, currentPath_, key);
    if (!canCreate) {
        if (!KeyIn(ProfileDocument::Load(StorePath()), ref.root, ref.parts)) return false;
    } else if (RewriteStore([&](ProfileDocument& doc) {
                   // The key is looked up again in the document loaded for the rewrite. An
                   // existing key or a root makes the callback return false, which leaves the file
                   // unwritten and still counts as opened.
                   return !KeyIn(doc, ref.root, ref.parts) && doc.AddSection(SectionOf(ref.root, ref.parts));
               }) == rwFailed) {
        return false;
    }
    open_ = true;
    readOnly_ = false;
    openRoot_ = ref.root;
    currentPath_ = JoinPath(ref.parts);
    return true;
}

// Does not create a key. The flag set here makes DeleteValue return false and the Write methods
// raise until another key is opened or this one is closed.
bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
    KeyRef ref = Resolve(RootKey, open_, openRoot_, currentPath_, key);
    if (!KeyIn(ProfileDocument::Load(StorePath()), ref.root, ref.parts)) return false;
    open_ = true;
    readOnly_ = true;
    openRoot_ = ref.root;
    currentPath_ = JoinPath(ref.parts);
    return true;
}

void TRegistry::CloseKey() {
    // openRoot_ may keep its old value, because it is used only while open_ is set.
    open_ = false;
    readOnly_ = false;
    currentPath_.clear();
}

bool TRegistry::KeyExists(const AnsiString& key) {
    KeyRef ref = Resolve(RootKey, open_, openRoot_, currentPath_, key);
    return KeyIn(ProfileDocument::Load(StorePath()), ref.root, ref.parts);
}

bool TRegistry::DeleteKey(const AnsiString& key) {
    KeyRef ref = Resolve(RootKey, open_, openRoot_, currentPath_, key);
    // Without this test the section would be the bare root name, and InKey would match everything
    // stored under that root.
    if (ref.parts.empty()) return false;  // a root key cannot go
    AnsiString section = SectionOf(ref.root, ref.parts);
    return RewriteStore([&](ProfileDocument& doc) {
               // Matching through InKey takes the subkeys along, and also works for a key that
               // exists only through them.
               return doc.RemoveSections([&](const std::string& s) { return InKey(s, section); });
           }) == rwSaved;
}

bool TRegistry::ValueExists(const AnsiString& name) {
    if (!open_) return false;
    ProfileDocument doc = ProfileDocument::Load(StorePath());
    // A key known only through its subkeys has no header of its own, so FindSection gives -1 here
    // and FindKey is relied on to answer -1 for it.
    int header = doc.FindSection(SectionOf(openRoot_, SplitPath(currentPath_)));
    return doc.FindKey(header, ValueLineName(name)) >= 0;
}

// False covers a missing value, a key that is closed or read-only, and a failed write alike.
bool TRegistry::DeleteValue(const AnsiString& name) {
    if (!open_ || readOnly_) return false;
    AnsiString section = SectionOf(openRoot_, SplitPath(currentPath_));
    return RewriteStore([&](ProfileDocument& doc) { return doc.RemoveKey(section, ValueLineName(name)); }) ==
           rwSaved;
}

namespace {

// The raw text of a value of the open key; false when it is missing.
bool FindValue(bool open, HKEY root, const AnsiString& path, const AnsiString& name,
               std::string& raw) {
    if (!open) return false;
    ProfileDocument doc = ProfileDocument::Load(StorePath());
    int k = doc.FindKey(doc.FindSection(SectionOf(root, SplitPath(path))), ValueLineName(name));
    if (k < 0) return false;
    // FindKey's result is an index into lines; the text is copied out because the document ends
    // with this function.
    raw = doc.lines[std::size_t(k)].value;
    return true;
}

}  // namespace

AnsiString TRegistry::ReadString(const AnsiString& name) {
    std::string raw;
    if (!FindValue(open_, openRoot_, currentPath_, name, raw)) return AnsiString();
    AnsiString s;
    // The order matters: "sz:" text is decoded first, a "dword:" line then raises even if its
    // digits are bad, and what remains is returned as it stands.
    if (DecodeString(raw, s)) return s;
    if (raw.compare(0, 6, "dword:") == 0)
        RaiseFmt<ERegistryException>("Invalid data type for '%s'", name);
    return raw;  // an untyped line, edited by hand
}

int TRegistry::ReadInteger(const AnsiString& name) {
    std::string raw;
    if (!FindValue(open_, openRoot_, currentPath_, name, raw))
        RaiseFmt<ERegistryException>("Failed to get data for '%s'", name);
    int v = 0;
    // Untyped text written by hand raises here too, although ReadString would return it.
    if (!DecodeDword(raw, v)) RaiseFmt<ERegistryException>("Invalid data type for '%s'", name);
    return v;
}

bool TRegistry::ReadBool(const AnsiString& name) { return ReadInteger(name) != 0; }

namespace {

void PutValue(bool writable, HKEY root, const AnsiString& path, const AnsiString& name,
              const AnsiString& raw) {
    // Tested before the store is touched, so a refused write neither takes the lock nor creates
    // folders.
    if (!writable) RaiseFmt<ERegistryException>("Failed to set data for '%s'", name);
    AnsiString section = SectionOf(root, SplitPath(path));
    // Unchanged means the value already had this text, so it passes as success and the file is not
    // rewritten.
    if (RewriteStore([&](ProfileDocument& doc) { return doc.Set(section, ValueLineName(name), raw); }) == rwFailed)
        RaiseFmt<ERegistryException>("Failed to set data for '%s'", name);
}

}  // namespace

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
    PutValue(open_ && !readOnly_, openRoot_, currentPath_, name, EncodeString(value));
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
    char buf[16];
    // The cast writes negative numbers as their 32-bit pattern, -1 as FFFFFFFF, which DecodeDword
    // turns back.
    std::snprintf(buf, sizeof buf, "%08X", unsigned(value));
    PutValue(open_ && !readOnly_, openRoot_, currentPath_, name, AnsiString("dword:") + buf);
}

void TRegistry::WriteBool(const AnsiString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

// ---- Listing names ----------------------------------------------------------------------
namespace {

// Undoes EscapeName: "%20a%3Db" becomes " a=b". Lower-case digits are accepted as well, for lines
// edited by hand.
AnsiString UnescapeName(const std::string& s) {
    auto hexValue = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    AnsiString r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A percent sign without two hex digits after it is kept as ordinary text.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            r += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Immediate subkeys of the key whose section is `key`, each once, in file order.
std::vector<AnsiString> SubKeys(const ProfileDocument& doc, const AnsiString& key) {
    // Names are compared while still escaped and decoded at the end, so a decoded byte cannot be
    // mistaken for a path separator.
    std::vector<AnsiString> escaped;
    for (const std::string& s : doc.SectionNames()) {
        if (s.size() <= key.size() + 1 || !InKey(s, key) || SameProfileName(s, key)) continue;
        std::string rest = s.substr(key.size() + 1);
        // Just the first step below the key counts: for key A, the sections A\B\C and A\B\D both
        // give B, which is listed once even without a header A\B.
        std::string first = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (const AnsiString& e : escaped) seen = seen || SameProfileName(e, first);
        if (!first.empty() && !seen) escaped.push_back(first);
    }
    std::vector<AnsiString> names;
    for (const AnsiString& e : escaped) names.push_back(UnescapeName(e));
    return names;
}

}  // namespace

void TRegistry::GetValueNames(TStrings* names) {
    std::vector<AnsiString> items;
    if (open_) {
        ProfileDocument doc = ProfileDocument::Load(StorePath());
        // The test for "@" has to look at the stored name; once unescaped, a value really named
        // "@" would look like the default one.
        for (const std::string& n : doc.KeyNames(doc.FindSection(SectionOf(openRoot_, SplitPath(currentPath_)))))
            items.push_back(n == "@" ? AnsiString() : UnescapeName(n));
    }
    // Runs with no key open too, so the caller's list is emptied rather than left with old names.
    zv_classes::FillStrings(names, items);
}

void TRegistry::GetKeyNames(TStrings* names) {
    std::vector<AnsiString> items;
    if (open_)
        items = SubKeys(ProfileDocument::Load(StorePath()), SectionOf(openRoot_, SplitPath(currentPath_)));
    zv_classes::FillStrings(names, items);
}

bool TRegistry::HasSubKeys() {
    return open_ &&
           !SubKeys(ProfileDocument::Load(StorePath()), SectionOf(openRoot_, SplitPath(currentPath_))).empty();
}

// ---- TRegistryIniFile -------------------------------------------------------------------
TRegistryIniFile::TRegistryIniFile(const AnsiString& fileName)
    : TCustomIniFile(fileName), reg_(std::make_unique<TRegistry>()) {}

TRegistryIniFile::~TRegistryIniFile() = default;

bool TRegistryIniFile::OpenSection(const AnsiString& section, bool canCreate) {
    // A failed open keeps the earlier key open, so without this the section used last would stay
    // open behind a false result.
    reg_->CloseKey();
    AnsiString path = "\\" + FileName();
    // File name "Software\App" and section "Opts" open "\Software\App\Opts". An empty section
    // opens the file's own key, which ReadSections relies on.
    if (!section.empty()) path += "\\" + section;
    return canCreate ? reg_->OpenKey(path, true) : reg_->OpenKeyReadOnly(path);
}

AnsiString TRegistryIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                        const AnsiString& def) {
    // ValueExists is needed because TRegistry::ReadString gives "" both for a missing value and
    // for an empty one, and only the missing one may become def.
    if (!OpenSection(section, false) || !reg_->ValueExists(ident)) return def;
    std::string raw;
    int v = 0;
    // Integers are decoded here because TRegistry::ReadString raises on them. RootKey is the right
    // root since OpenSection uses an absolute path. A "dword:" line with bad digits falls through
    // and raises below.
    if (FindValue(true, reg_->RootKey, reg_->CurrentPath(), ident, raw) && DecodeDword(raw, v))
        return IntToStr(v);
    return reg_->ReadString(ident);
}

void TRegistryIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                                   const AnsiString& value) {
    if (!OpenSection(section, true))
        RaiseFmt<ERegistryException>("Failed to set data for '%s'", ident);
    // The value is stored as text, so writing over an integer changes its type to "sz:".
    reg_->WriteString(ident, value);
}

void TRegistryIniFile::ReadSection(const AnsiString& section, TStrings* idents) {
    if (OpenSection(section, false))
        reg_->GetValueNames(idents);
    else
        idents->Clear();
}

void TRegistryIniFile::ReadSections(TStrings* sections) {
    if (OpenSection(AnsiString(), false))
        reg_->GetKeyNames(sections);
    else
        sections->Clear();
}

void TRegistryIniFile::ReadSectionValues(const AnsiString& section, TStrings* values) {
    TStringList names;
    ReadSection(section, &names);
    std::vector<AnsiString> items;
    // Each value is looked up by name with fresh reads of the file; one that vanishes in between
    // is listed with empty text.
    for (int i = 0; i < names.Count(); ++i)
        items.push_back(names.Get(i) + "=" + ReadString(section, names.Get(i), AnsiString()));
    zv_classes::FillStrings(values, items);
}

void TRegistryIniFile::EraseSection(const AnsiString& section) {
    reg_->CloseKey();
    // The result is dropped, so erasing a missing section passes silently.
    reg_->DeleteKey("\\" + FileName() + "\\" + section);
}

void TRegistryIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    reg_->CloseKey();
    // OpenKey with false neither creates a missing section nor opens it read-only; through
    // OpenSection the key would be read-only and DeleteValue would refuse.
    if (reg_->OpenKey("\\" + FileName() + "\\" + section, false)) reg_->DeleteValue(ident);
}

bool TRegistryIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
    return OpenSection(section, false) && reg_->ValueExists(ident);
}
