#include "platform/db/DbfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/classes/AtomicFile.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "platform/rtl/ScopeExit.h"

namespace {

const int kMaxFields = 255;

bool IsFieldNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void PutDate(char* p, TDateTime date) {
    Word y, m, d;
    DecodeDate(date, y, m, d);
    p[0] = char(Byte(y >= 1900 ? y - 1900 : 0));
    p[1] = char(Byte(m));
    p[2] = char(Byte(d));
}

// Plain decimal text: blanks, an optional sign, digits with at most one point, blanks.
// Anything else goes to strtod, which also takes exponents.
bool ParseNumber(const char* p, int len, double& out) {
    int i = 0;
    while (i < len && (p[i] == ' ' || p[i] == '\0')) ++i;
    int end = len;
    while (end > i && (p[end - 1] == ' ' || p[end - 1] == '\0')) --end;
    if (i == end) return false;
    bool neg = false;
    int j = i;
    if (p[j] == '-' || p[j] == '+') {
        neg = p[j] == '-';
        ++j;
    }
    Int64 whole = 0;
    int digits = 0;
    while (j < end && p[j] >= '0' && p[j] <= '9' && digits < 17) {
        whole = whole * 10 + (p[j] - '0');
        ++j;
        ++digits;
    }
    if (j == end && digits > 0) {
        out = neg ? -double(whole) : double(whole);
        return true;
    }
    std::string text(p + i, p + end);
    // Some writers pad numbers with '*' or use a decimal comma.
    for (char& c : text)
        if (c == ',') c = '.';
    char* stop = nullptr;
    double v = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str() || *stop != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// ---- dbf ----------------------------------------------------------------------------------
namespace dbf {

int LayOut(std::vector<TDbfFieldDef>& fields) {
    if (fields.empty()) throw EDatabaseError("A table needs at least one field");
    if (int(fields.size()) > kMaxFields)
        RaiseFmt<EDatabaseError>("A table holds at most %d fields", kMaxFields);
    int offset = 1;
    for (auto& f : fields) {
        if (f.Name.empty() || f.Name.size() > 10)
            RaiseFmt<EDatabaseError>("Invalid field name '%s'", f.Name);
        for (char c : f.Name)
            if (!IsFieldNameChar(c)) RaiseFmt<EDatabaseError>("Invalid field name '%s'", f.Name);
        if (f.Type == 'F') f.Type = 'N';
        switch (f.Type) {
        case 'C':
            if (f.Length < 1 || f.Length > 254)
                RaiseFmt<EDatabaseError>("Field '%s': invalid length %d", f.Name, f.Length);
            f.Decimals = 0;
            break;
        case 'N':
            if (f.Length < 1 || f.Length > 20 || f.Decimals < 0 ||
                (f.Decimals > 0 && f.Decimals > f.Length - 2))
                RaiseFmt<EDatabaseError>("Field '%s': invalid size %d.%d", f.Name, f.Length,
                                         f.Decimals);
            break;
        case 'D':
            f.Length = 8;
            f.Decimals = 0;
            break;
        case 'L':
            f.Length = 1;
            f.Decimals = 0;
            break;
        default:
            RaiseFmt<EDatabaseError>("Field '%s': unsupported type '%c'", f.Name, Int64(f.Type));
        }
        f.Offset = offset;
        offset += f.Length;
    }
    if (offset > 0xFFFF) throw EDatabaseError("Record too long");
    return offset;
}

AnsiString DecodeText(const char* p, int len) {
    int n = 0;
    while (n < len && p[n] != '\0') ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return AnsiString(p, std::size_t(n));
}

bool IsBlank(const char* p, int len) {
    for (int i = 0; i < len; ++i)
        if (p[i] != ' ' && p[i] != '\0') return false;
    return true;
}

bool DecodeNumber(const char* p, int len, double& out) {
    return ParseNumber(p, len, out);
}

void EncodeText(char* p, int len, const AnsiString& s) {
    AnsiString cut = cp949::CutToWidth(s, std::size_t(len));
    std::memcpy(p, cut.data(), cut.size());
    std::memset(p + cut.size(), ' ', std::size_t(len) - cut.size());
}

bool EncodeNumber(char* p, const TDbfFieldDef& f, double v) {
    if (!std::isfinite(v)) return false;
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", f.Length, f.Decimals, v);
    // Text cut short by the buffer is wider than any field (a header may declare up to 255
    // decimals); it must not be parsed past the buffer below.
    if (n < 0 || n >= int(sizeof buf)) return false;
    // A value that rounds to zero is stored without its sign ("-0.0" would read as zero
    // anyway, and could not fit a field one byte wider than "0.0").
    double back = 0;
    if (n > 0 && std::strchr(buf, '-') && ParseNumber(buf, n, back) && back == 0)
        n = std::snprintf(buf, sizeof buf, "%*.*f", f.Length, f.Decimals, 0.0);
    if (n < 0 || n > f.Length) return false;
    std::memcpy(p, buf, std::size_t(n));
    return true;
}

bool EncodeInteger(char* p, const TDbfFieldDef& f, Int64 v) {
    if (f.Decimals > 0) return EncodeNumber(p, f, double(v));
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%*lld", f.Length, static_cast<long long>(v));
    if (n < 0 || n > f.Length) return false;
    std::memcpy(p, buf, std::size_t(n));
    return true;
}

void EncodeBlank(char* p, int len) {
    std::memset(p, ' ', std::size_t(len));
}

void EncodeFromText(char* p, const TDbfFieldDef& f, const AnsiString& text) {
    switch (f.Type) {
    case 'C':
        EncodeText(p, f.Length, text);
        return;
    case 'N': {
        AnsiString t = Trim(text);
        if (t.empty()) {
            EncodeBlank(p, f.Length);
            return;
        }
        double v = 0;
        if (!ParseNumber(t.data(), int(t.size()), v))
            RaiseFmt<EDatabaseError>("'%s' is not a valid value for field '%s'", text, f.Name);
        if (!EncodeNumber(p, f, v))
            RaiseFmt<EDatabaseError>("Value %s does not fit field '%s' (%d.%d)", t, f.Name,
                                     f.Length, f.Decimals);
        return;
    }
    case 'D': {
        if (f.Length != 8)
            RaiseFmt<EDatabaseError>("Field '%s': a date field is 8 bytes wide, not %d", f.Name, Int64(f.Length));
        AnsiString t = Trim(text);
        if (t.empty()) {
            EncodeBlank(p, 8);
            return;
        }
        bool digits = t.size() == 8;
        for (char c : t)
            if (c < '0' || c > '9') digits = false;
        TDateTime d;
        if (digits) {
            if (!TryEncodeDate(std::atoi(t.substr(0, 4).c_str()), std::atoi(t.substr(4, 2).c_str()),
                               std::atoi(t.substr(6, 2).c_str()), d))
                RaiseFmt<EDatabaseError>("'%s' is not a valid date for field '%s'", text, f.Name);
        } else if (!TryStrToDate(t, d)) {
            RaiseFmt<EDatabaseError>("'%s' is not a valid date for field '%s'", text, f.Name);
        }
        Word y, m, dd;
        DecodeDate(d, y, m, dd);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04u%02u%02u", unsigned(y), unsigned(m), unsigned(dd));
        std::memcpy(p, buf, 8);
        return;
    }
    case 'L': {
        AnsiString t = UpperCase(Trim(text));
        if (t.empty()) *p = ' ';
        else if (t == "T" || t == "Y" || t == "TRUE" || t == "YES" || t == "1") *p = 'T';
        else if (t == "F" || t == "N" || t == "FALSE" || t == "NO" || t == "0") *p = 'F';
        else RaiseFmt<EDatabaseError>("'%s' is not a valid boolean for field '%s'", text, f.Name);
        return;
    }
    default:
        RaiseFmt<EDatabaseError>("Field '%s': unsupported type", f.Name);
    }
}

}  // namespace dbf

// ---- TRecordStore -------------------------------------------------------------------------
int TRecordStore::FieldIndex(const AnsiString& name) const {
    const auto& f = Fields();
    for (std::size_t i = 0; i < f.size(); ++i)
        if (SameText(f[i].Name, name)) return int(i);
    return -1;
}

// ---- TDbfFile -----------------------------------------------------------------------------
namespace {

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator<(const FileId& o) const {
        return dev != o.dev ? dev < o.dev : ino < o.ino;
    }
};

// The open table files of this process, by identity on disk.
std::map<FileId, std::weak_ptr<TDbfFile>>& OpenFiles() {
    static std::map<FileId, std::weak_ptr<TDbfFile>> files;
    return files;
}

Int64 MtimeNs(const struct stat& st) {
    return Int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

TDbfFile::TDbfFile(AnsiString name, std::string nativePath)
    : name_(std::move(name)), native_(std::move(nativePath)) {}

TDbfFile::~TDbfFile() {
    // A batch never committed leaves the file as it was; its lock goes with the descriptor.
    batchLock_.reset();
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<TDbfFile> TDbfFile::Open(const AnsiString& path) {
    std::string native = ResolvePath(path);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        RaiseFmt<EDBEngineError>("Table does not exist: \"%s\"", path);
    FileId id{st.st_dev, st.st_ino};
    auto& files = OpenFiles();
    auto it = files.find(id);
    if (it != files.end()) {
        auto shared = it->second.lock();
        if (shared && !shared->closed_) {
            shared->Refresh();
            return shared;
        }
        files.erase(it);
    }
    // A view of this process on the file that another program's commit replaced moves to
    // the new one, so that the process keeps one view of it.
    for (auto& [was, view] : files) {
        auto shared = view.lock();
        if (!shared || shared->closed_ || shared->native_ != native || !shared->Replaced()) continue;
        try {
            shared->Refresh();
        } catch (const EDBEngineError&) {
            break;  // a new layout: the old view is closed, the file opened anew below
        }
        if (!shared->closed_ && !shared->Replaced()) return shared;
        break;
    }
    std::shared_ptr<TDbfFile> file(new TDbfFile(path, native));
    std::string target;
    file->fd_ = OpenFile(path, native, file->writable_, target, &file->writeError_);
    // What saves that were killed left of this table goes back before it is read, for
    // readers too; another program's live save of it, or a journal that cannot be used,
    // refuses the open.
    std::string why;
    if (const int err = savejournal::Settle(target, &why)) {
        ::close(file->fd_);
        file->fd_ = -1;
        RaiseFmt<EDBEngineError>("Cannot open table \"%s\": %s", path, AnsiString(why.empty() ? SysErrorMessage(err) : why));
    }
    if (file->writable_) {
        // Temporary files of killed commits.
        tempfile::RemoveStale(target);
        tempfile::RemoveStale(tempfile::Folder() + "/" + std::string(ExtractFileName(target)));
    }
    file->Load();
    files[id] = file;
    file->self_ = file;
    return file;
}

int TDbfFile::OpenFile(const AnsiString& name, const std::string& native, bool& writable, std::string& target,
                       int* writeError) {
    if (const int err = FollowLinks(native, target))
        RaiseFmt<EDBEngineError>("Cannot open table \"%s\": %s%s", name, SysErrorMessage(err),
                                 err == EACCES ? AnsiString(" (another user's link in a shared folder leads to it)")
                                               : AnsiString());
    // The path has no link left; one put there since is not followed, nor a FIFO waited on.
    int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    writable = fd >= 0;
    if (writeError) *writeError = fd >= 0 ? 0 : errno;
    if (fd < 0) fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) RaiseFmt<EDBEngineError>("Cannot open table \"%s\": %s", name, SysErrorMessage(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseFmt<EDBEngineError>("Cannot open table \"%s\": it is no file", name);
    }
    return fd;
}

std::string TDbfFile::WriteTarget() const {
    std::string target;
    if (const int err = FollowLinks(native_, target))
        RaiseFmt<EDBEngineError>("Cannot write to table \"%s\": %s%s", name_, SysErrorMessage(err),
                                 err == EACCES ? AnsiString(" (another user's link in a shared folder leads to it)")
                                               : AnsiString());
    return target;
}

void TDbfFile::Damaged(const AnsiString& what) const {
    RaiseFmt<EDBEngineError>("Table \"%s\" is damaged: %s", name_, what);
}

void TDbfFile::RememberStat() {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        statSize_ = Int64(st.st_size);
        statMtime_ = MtimeNs(st);
    }
}

struct TDbfFile::Layout {
    std::vector<TDbfFieldDef> Fields;
    int HeaderLength = 0;
    int RecordLength = 0;
    int RecordCount = 0;

    bool SameRecords(const Layout& o) const {
        if (HeaderLength != o.HeaderLength || RecordLength != o.RecordLength || Fields.size() != o.Fields.size())
            return false;
        for (std::size_t i = 0; i < Fields.size(); ++i) {
            const TDbfFieldDef &a = Fields[i], &b = o.Fields[i];
            if (!SameText(a.Name, b.Name) || a.Type != b.Type || a.Length != b.Length || a.Decimals != b.Decimals)
                return false;
        }
        return true;
    }
};

void TDbfFile::Load() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        RaiseFmt<EDBEngineError>("Cannot read table \"%s\": %s", name_, SysErrorMessage(errno));
    // Read to the end, past the size taken above: another process may append meanwhile. It
    // writes a record before the count that makes it valid, so a count read here is always
    // covered by what the rest of the read finds; cut at the old size, it was not.
    std::vector<char> data(std::size_t(st.st_size) + 4096);
    std::size_t got = 0;
    for (;;) {
        if (got == data.size()) data.resize(data.size() * 2);
        ssize_t n = ::pread(fd_, data.data() + got, data.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            RaiseFmt<EDBEngineError>("Cannot read table \"%s\": %s", name_, SysErrorMessage(errno));
        if (n == 0) break;
        got += std::size_t(n);
    }
    data.resize(got);
    // A damaged file raises here and leaves the view as it was.
    Layout layout = Parse(data);
    if (!fields_.empty()) {
        Layout current{fields_, headerLength_, recordLength_, recordCount_};
        if (!layout.SameRecords(current)) {
            // The datasets' fields and edit buffers are cut to the old records; none of them
            // may read or write the new ones through this view.
            CloseView();
            RaiseFmt<EDBEngineError>(
                "Table \"%s\" was rewritten by another program with a different record layout; open it again",
                name_);
        }
    }
    image_.swap(data);
    fields_ = std::move(layout.Fields);
    headerLength_ = layout.HeaderLength;
    recordLength_ = layout.RecordLength;
    recordCount_ = layout.RecordCount;
    statSize_ = Int64(st.st_size);
    statMtime_ = MtimeNs(st);
}

void TDbfFile::CloseView() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = true;
    recordCount_ = 0;
}

TDbfFile::Layout TDbfFile::Parse(const std::vector<char>& image) const {
    const std::size_t size = image.size();
    const char* h = image.data();
    if (size < 32) Damaged(Format("the file is only %d bytes long, shorter than a table header", Int64(size)));
    if ((Byte(h[0]) & 0x07) != 0x03)
        Damaged(Format("it is not a dBase III table (first byte 0x%02X)", Int64(Byte(h[0]))));
    unsigned count = le::Load32(h + 4);
    unsigned headerLen = le::Load16(h + 8);
    unsigned recLen = le::Load16(h + 10);
    if (headerLen < 33 || headerLen > size)
        Damaged(Format("the header length %d does not fit the file of %d bytes", Int64(headerLen), Int64(size)));
    Layout layout;
    std::vector<TDbfFieldDef>& fields = layout.Fields;
    std::size_t pos = 32;
    bool terminated = false;
    while (pos < headerLen) {
        if (h[pos] == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + 32 > headerLen) break;
        const char* d = h + pos;
        TDbfFieldDef f;
        int n = 0;
        while (n < 11 && d[n] != '\0') ++n;
        f.Name.assign(d, std::size_t(n));
        f.Type = d[11];
        f.Length = Byte(d[16]);
        f.Decimals = Byte(d[17]);
        int index = int(fields.size()) + 1;
        if (f.Name.empty()) Damaged(Format("field descriptor %d has no name", Int64(index)));
        if (f.Type == 'F') f.Type = 'N';
        if (f.Type != 'C' && f.Type != 'N' && f.Type != 'D' && f.Type != 'L')
            Damaged(Format("field '%s' has the unsupported type 0x%02X", f.Name, Int64(Byte(d[11]))));
        if (f.Length == 0) Damaged(Format("field '%s' has length 0", f.Name));
        // Dates are read and written as eight digits.
        if (f.Type == 'D' && f.Length != 8)
            Damaged(Format("the date field '%s' is %d bytes wide instead of 8", f.Name, Int64(f.Length)));
        fields.push_back(f);
        pos += 32;
    }
    if (!terminated) Damaged("the field descriptors are not ended by 0x0D within the header");
    if (fields.empty()) Damaged("the table has no fields");
    unsigned offset = 1;
    for (auto& f : fields) {
        f.Offset = int(offset);
        offset += unsigned(f.Length);
    }
    if (recLen != offset)
        Damaged(Format("the record length %d does not match its fields (%d bytes)", Int64(recLen), Int64(offset)));
    UInt64 needed = UInt64(headerLen) + UInt64(count) * recLen;
    if (needed > size) {
        UInt64 whole = (size - headerLen) / recLen;
        Damaged(Format("the file ends after %d of its %u records", Int64(whole), UInt64(count)));
    }
    layout.HeaderLength = int(headerLen);
    layout.RecordLength = int(recLen);
    layout.RecordCount = int(count);
    return layout;
}

void TDbfFile::Refresh() {
    // A batch's changes live in the view alone until they are committed; its lock keeps the
    // file as it was meanwhile.
    if (closed_ || InBatch()) return;
    FollowReplaced(false);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return;
    // Times are kept to a clock tick only: a rewrite of the same size within one tick is
    // caught by its header.
    std::vector<char> header(static_cast<std::size_t>(headerLength_));
    if (Int64(st.st_size) == statSize_ && MtimeNs(st) == statMtime_ &&
        ::pread(fd_, header.data(), header.size(), 0) == ssize_t(header.size()) &&
        std::memcmp(header.data(), image_.data(), header.size()) == 0)
        return;
    Load();
}

const char* TDbfFile::Record(int index) const {
    return image_.data() + headerLength_ + std::size_t(index) * std::size_t(recordLength_);
}

TDateTime TDbfFile::LastUpdate() const {
    TDateTime d;
    if (!TryEncodeDate(1900 + Byte(image_[1]), Byte(image_[2]), Byte(image_[3]), d)) return TDateTime();
    return d;
}

void TDbfFile::WriteAt(Int64 pos, const char* data, std::size_t n) {
    if (ReadOnly()) RaiseFmt<EDBEngineError>("Table \"%s\" is read-only: %s", name_, ReadOnlyReason());
    std::size_t done = InBatch() ? n : 0;
    while (done < n) {
        writecount::Count();
        savejournal::Writing(fd_, pos + Int64(done), data + done, n - done);
        ssize_t w = ::pwrite(fd_, data + done, n - done, off_t(pos + Int64(done)));
        savejournal::Wrote(fd_);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
            RaiseFmt<EDBEngineError>("Cannot write to table \"%s\": %s", name_, SysErrorMessage(errno));
        done += std::size_t(w);
    }
    if (std::size_t(pos) + n > image_.size()) image_.resize(std::size_t(pos) + n);
    std::memcpy(image_.data() + pos, data, n);
}

void TDbfFile::ReadAt(Int64 pos, char* data, std::size_t n) const {
    if (InBatch()) {
        // The batch's view is the table as it will be.
        if (std::size_t(pos) + n > image_.size())
            RaiseFmt<EDBEngineError>("Cannot read table \"%s\": the file is shorter than its records", name_);
        std::memcpy(data, image_.data() + pos, n);
        return;
    }
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, data + done, n - done, off_t(pos + Int64(done)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0)
            RaiseFmt<EDBEngineError>("Cannot read table \"%s\": %s", name_,
                                     r == 0 ? AnsiString("the file is shorter than its records") : SysErrorMessage(errno));
        done += std::size_t(r);
    }
}

bool TDbfFile::Replaced() const {
    struct stat named {}, held {};
    return ::stat(native_.c_str(), &named) == 0 && S_ISREG(named.st_mode) && ::fstat(fd_, &held) == 0 &&
           (named.st_ino != held.st_ino || named.st_dev != held.st_dev);
}

void TDbfFile::FollowReplaced(bool refuse) {
    if (fd_ < 0 || !Replaced()) return;
    bool writable = false;
    std::string target;
    int fd = -1;
    try {
        fd = OpenFile(name_, native_, writable, target, &writeError_);
    } catch (const EDBEngineError&) {
        // A reader keeps what it had; a change must not go on as if it had the new file.
        if (refuse) throw;
        return;
    }
    struct stat was {}, now {};
    ::fstat(fd_, &was);
    ::fstat(fd, &now);
    auto& files = OpenFiles();
    const auto it = files.find(FileId{was.st_dev, was.st_ino});
    if (it != files.end() && it->second.lock().get() == this) files.erase(it);
    if (auto me = self_.lock()) files[FileId{now.st_dev, now.st_ino}] = me;
    ::close(fd_);
    fd_ = fd;
    writable_ = writable;
    // A new file of another record layout closes the view and raises, as a rewrite does.
    Load();
}

AnsiString TDbfFile::ReadOnlyReason() const {
    if (!ReadOnly()) return AnsiString();
    if (fd_ < 0) return "it is closed";
    // The account's rights to the file (its mode, group and ACL), or the file system.
    return writeError_ != 0 ? SysErrorMessage(writeError_) : AnsiString("it cannot be written");
}

std::unique_ptr<TFileLock> TDbfFile::LockForChange() {
    if (ReadOnly()) RaiseFmt<EDBEngineError>("Table \"%s\" is read-only: %s", name_, ReadOnlyReason());
    // Held already for the whole batch, whose view is not to be read again.
    if (InBatch()) return nullptr;
    std::unique_ptr<TFileLock> lock;
    for (;;) {
        lock = std::make_unique<TFileLock>(fd_);
        if (!lock->Locked())
            RaiseFmt<EDBEngineError>("자료파일 \"%s\"을(를) 다른 프로그램이 저장하고 있어 아무것도 쓰지 않았습니다. "
                                     "그 저장이 끝나도록 잠시 기다린 뒤 다시 저장하십시오.",
                                     name_);
        // A batch committed while this one waited put a new file in place: its lock is the one.
        if (!Replaced()) break;
        lock.reset();
        // A new file this user cannot open raises here, as opening it would.
        FollowReplaced(true);
        if (ReadOnly()) RaiseFmt<EDBEngineError>("Table \"%s\" is read-only: %s", name_, ReadOnlyReason());
    }
    // A save that was killed goes back before anything is read; another program's live save
    // of the table refuses the change.
    const std::string target = WriteTarget();
    std::string why;
    if (const int err = savejournal::Settle(target, &why))
        RaiseFmt<EDBEngineError>("Cannot write to table \"%s\": %s", name_,
                                 AnsiString(why.empty() ? SysErrorMessage(err) : why));
    // What others wrote before the lock was had: a changed layout closes the view and
    // raises, a changed record count (read from the header itself) is picked up.
    Refresh();
    char count[4];
    ReadAt(4, count, 4);
    if (int(le::Load32(count)) != recordCount_) Load();
    return lock;
}

// The header's last-update date, written only when it changes.
void TDbfFile::Touch() {
    char d[3];
    PutDate(d, Date());
    if (std::memcmp(image_.data() + 1, d, 3) != 0) WriteAt(1, d, 3);
}

void TDbfFile::CheckRecord(int index) const {
    if (index < 0 || index >= recordCount_)
        RaiseFmt<EDBEngineError>("Table \"%s\": record %d does not exist", name_, Int64(index) + 1);
}

void TDbfFile::WriteFields(int index, const char* rec, const std::vector<int>& fields) {
    CheckRecord(index);
    if (fields.empty()) return;
    auto lock = LockForChange();
    CheckRecord(index);
    int from = recordLength_, to = 0;
    for (int i : fields) {
        const TDbfFieldDef& f = fields_.at(std::size_t(i));
        from = std::min(from, f.Offset);
        to = std::max(to, f.Offset + f.Length);
    }
    // One write of the changed span, so that a kill cannot leave half a Post. The fields
    // between the changed ones are taken from the file as it is now, under the lock:
    // another program may have changed them since this record was read.
    const Int64 base = headerLength_ + Int64(index) * recordLength_;
    std::vector<char> span(std::size_t(to - from));
    ReadAt(base + from, span.data(), span.size());
    for (int i : fields) {
        const TDbfFieldDef& f = fields_[std::size_t(i)];
        std::memcpy(span.data() + (f.Offset - from), rec + f.Offset, std::size_t(f.Length));
    }
    WriteAt(base + from, span.data(), span.size());
    Touch();
    RememberStat();
}

void TDbfFile::WriteDeleted(int index, bool deleted) {
    CheckRecord(index);
    auto lock = LockForChange();
    CheckRecord(index);
    char flag = deleted ? '*' : ' ';
    WriteAt(headerLength_ + Int64(index) * recordLength_, &flag, 1);
    Touch();
    RememberStat();
}

int TDbfFile::Append(const char* rec) {
    auto lock = LockForChange();
    if (recordCount_ == 0x7FFFFFFF) RaiseFmt<EDBEngineError>("Table \"%s\" is full", name_);
    const Int64 pos = headerLength_ + Int64(recordCount_) * recordLength_;
    // A failed append (a full disk) leaves the file exactly as it was, so that readers
    // that read to its end see no half record.
    const std::size_t oldSize = image_.size();
    const std::vector<char> oldHead(image_.begin(), image_.begin() + 8);
    const std::vector<char> oldTail(image_.begin() + std::min<std::size_t>(std::size_t(pos), oldSize), image_.end());
    auto restore = ScopeExit([&] {
        if (InBatch()) {
            image_.resize(oldSize);
            std::memcpy(image_.data() + (oldSize - oldTail.size()), oldTail.data(), oldTail.size());
            std::memcpy(image_.data(), oldHead.data(), oldHead.size());
            return;
        }
        savejournal::Writing(fd_, Int64(oldSize), nullptr, 0, Int64(oldSize));
        if (::ftruncate(fd_, off_t(oldSize)) == 0) {
            savejournal::Wrote(fd_);
            image_.resize(oldSize);
            std::memcpy(image_.data() + (oldSize - oldTail.size()), oldTail.data(), oldTail.size());
            savejournal::Writing(fd_, Int64(oldSize - oldTail.size()), oldTail.data(), oldTail.size());
            (void)::pwrite(fd_, oldTail.data(), oldTail.size(), off_t(oldSize - oldTail.size()));
        }
        savejournal::Wrote(fd_);
        std::memcpy(image_.data(), oldHead.data(), oldHead.size());
        savejournal::Writing(fd_, 0, oldHead.data(), oldHead.size());
        (void)::pwrite(fd_, oldHead.data(), oldHead.size(), 0);
        savejournal::Wrote(fd_);
        RememberStat();
    });
    // The record and the end marker first, then the count that makes the record valid.
    std::vector<char> buf(rec, rec + recordLength_);
    buf[0] = ' ';
    buf.push_back(0x1A);
    WriteAt(pos, buf.data(), buf.size());
    Touch();
    char count[4];
    le::Store32(count, Cardinal(recordCount_ + 1));
    WriteAt(4, count, 4);
    restore.Release();
    ++recordCount_;
    RememberStat();
    return recordCount_ - 1;
}

void TDbfFile::BeginBatch() {
    if (InBatch()) RaiseFmt<EDBEngineError>("Table \"%s\": a batch of changes is under way already", name_);
    std::unique_ptr<TFileLock> lock = LockForChange();
    batchBase_ = image_;
    batchBaseCount_ = recordCount_;
    batchLock_ = std::move(lock);
}

void TDbfFile::RollbackBatch() {
    if (!InBatch()) return;
    image_.swap(batchBase_);
    recordCount_ = batchBaseCount_;
    batchBase_.clear();
    batchLock_.reset();
}

void TDbfFile::CommitBatch() {
    if (!InBatch()) RaiseFmt<EDBEngineError>("Table \"%s\": no batch of changes to commit", name_);
    // The whole file beside the table, synced, then renamed over it while the old one is
    // still locked: a writer that waited for that lock finds the new file in its place.
    std::string target;
    int err = FollowLinks(native_, target);
    struct stat st {};
    if (err == 0 && ::fstat(fd_, &st) != 0) err = errno;
    bool inPlace = false;
    std::string unmade;
    if (err == 0) {
        const std::size_t size = std::size_t(headerLength_) + std::size_t(recordCount_) * std::size_t(recordLength_);
        std::vector<char> bytes(image_.begin(), image_.begin() + std::ptrdiff_t(std::min(size, image_.size())));
        bytes.resize(size, ' ');
        bytes.push_back(0x1A);
        // What killed saves of the table left beside it.
        tempfile::RemoveStale(target);
        err = tempfile::ReplaceKeeping(target, bytes.data(), bytes.size(), st);
        if (err == EPERM) {
            // Another owner or group than a new file of this user's can have, or a folder
            // that takes no new file or keeps its entries to their owners: in place.
            inPlace = true;
            err = undo::RewriteInPlace(fd_, target, bytes.data(), bytes.size(), &unmade);
        }
    }
    if (err != 0) {
        RollbackBatch();
        if (!unmade.empty())
            RaiseFmt<EDBEngineError>("Cannot write to table \"%s\": %s (%s); the table was left as it was", name_,
                                     SysErrorMessage(err), unmade);
        RaiseFmt<EDBEngineError>("Cannot write to table \"%s\": %s; the table was left as it was", name_,
                                 SysErrorMessage(err));
    }
    // Waiters on the old file's lock find the new file in its place once they have it.
    batchLock_.reset();
    batchBase_.clear();
    try {
        if (inPlace) Load();
        else FollowReplaced(true);
    } catch (const std::exception& e) {
        RaiseFmt<EDBCommittedError>("Table \"%s\" was saved, but cannot be read back: %s", name_, e.what());
    }
    RememberStat();
}

void dbf::WriteHeader(char* out, const std::vector<TDbfFieldDef>& fields, Cardinal recordCount, int recordLength,
                      TDateTime lastUpdate, Byte firstFieldFlag) {
    const std::size_t headerLen = HeaderLength(int(fields.size()));
    std::memset(out, 0, headerLen);
    out[0] = 0x03;
    PutDate(out + 1, lastUpdate);
    le::Store32(out + 4, recordCount);
    le::Store16(out + 8, Word(headerLen));
    le::Store16(out + 10, Word(recordLength));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char* d = out + 32 + 32 * i;
        std::memcpy(d, fields[i].Name.data(), std::min<std::size_t>(fields[i].Name.size(), 10));
        d[11] = fields[i].Type;
        if (i == 0) d[12] = char(firstFieldFlag);
        d[16] = char(Byte(fields[i].Length));
        d[17] = char(Byte(fields[i].Decimals));
    }
    out[headerLen - 1] = 0x0D;
}

std::vector<char> TDbfFile::Build(std::vector<TDbfFieldDef> fields,
                                  const std::vector<std::vector<AnsiString>>& records,
                                  TDateTime lastUpdate) {
    const int recLen = dbf::LayOut(fields);
    const std::size_t headerLen = dbf::HeaderLength(int(fields.size()));
    std::vector<char> out(headerLen + records.size() * std::size_t(recLen) + 1, '\0');
    char* h = out.data();
    dbf::WriteHeader(h, fields, Cardinal(records.size()), recLen, lastUpdate);
    for (std::size_t r = 0; r < records.size(); ++r) {
        char* rec = h + headerLen + r * std::size_t(recLen);
        rec[0] = ' ';
        const auto& values = records[r];
        if (values.size() > fields.size())
            RaiseFmt<EDatabaseError>("Record %d has %d values for %d fields", Int64(r) + 1,
                                     Int64(values.size()), Int64(fields.size()));
        for (std::size_t f = 0; f < fields.size(); ++f) {
            char* p = rec + fields[f].Offset;
            if (f < values.size()) dbf::EncodeFromText(p, fields[f], values[f]);
            else dbf::EncodeBlank(p, fields[f].Length);
        }
    }
    out.back() = 0x1A;
    return out;
}

void TDbfFile::Create(const AnsiString& path, const std::vector<TDbfFieldDef>& fields,
                      const std::vector<std::vector<AnsiString>>& records) {
    std::vector<char> bytes = Build(fields, records, Date());
    // Through a synced file beside the target, renamed over it: a failed write or a kill
    // leaves the old table. A new table is made as the umask and the folder's ACL say, so
    // that the colleagues the folder is shared with may write it; an old one keeps its owner,
    // group, mode and ACL.
    std::string unmade;
    const int err = zv_classes::WriteFileReplacing(ResolvePath(path), std::string(bytes.data(), bytes.size()), &unmade);
    if (err != 0)
        RaiseFmt<EDBEngineError>("Cannot create table \"%s\": %s", path, zv_classes::WriteFailure(err, unmade));
}

// ---- TMemoryStore -------------------------------------------------------------------------
TMemoryStore::TMemoryStore(AnsiString name, std::vector<TDbfFieldDef> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {
    recordLength_ = 1;
    for (auto& f : fields_) {
        f.Offset = recordLength_;
        recordLength_ += f.Length;
    }
}

const char* TMemoryStore::Record(int index) const {
    return data_.data() + std::size_t(index) * std::size_t(recordLength_);
}

void TMemoryStore::WriteFields(int, const char*, const std::vector<int>&) {
    throw EDatabaseError("Cannot modify a read-only dataset");
}

void TMemoryStore::WriteDeleted(int, bool) {
    throw EDatabaseError("Cannot modify a read-only dataset");
}

int TMemoryStore::Append(const char* rec) {
    data_.insert(data_.end(), rec, rec + recordLength_);
    return RecordCount() - 1;
}
