/*
 * Gives access to the dBASE score files, in which each record is the slot of one class and number,
 * so a field's position is computed and not searched for. Tables of fields per file kind fix
 * lengths and offsets; TScoreFile checks a slot against them, formats values and holds its writes
 * back until Flush. TScoreSave joins several files into one save: it locks them, lets a journal
 * keep their bytes, and Commit makes the writes stand while Rollback puts them back. A TScoreSave
 * has to exist on the thread before files are opened for writing, or each of them becomes a save
 * of its own. Opening for writing follows a fixed order: lock, settle what an earlier save left,
 * check the header, keep the bytes, and then write.
 */
#include "scores/ScoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/db/DbfFile.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/NewFiles.h"
#include "platform/rtl/SaveJournal.h"

namespace {

struct TFieldDecl {
    AnsiString Name;
    char Type;
    int Length;
    int Decimals;
};

// Places the fields one after another in the order given. Offsets start at 1 because byte 0 of a
// dBASE record is its deletion flag: BAN (2 bytes) lies at 1, BUN at 3 and an 8-byte field after
// them at 5. Changing the order or a length moves everything behind it, and existing files no
// longer match.
std::vector<TScoreField> LayOut(const std::vector<TFieldDecl>& specs) {
    std::vector<TScoreField> out;
    int offset = 1;
    for (const auto& s : specs) {
        out.push_back(TScoreField{s.Name, s.Type, s.Length, s.Decimals, offset});
        offset += s.Length;
    }
    return out;
}

// The lengths add up to 128 bytes, which with the deletion flag makes a record of 129; DAB begins
// at 79. WriteNumbers writes runs of neighbouring fields, so the order here matters to its callers
// too.
std::vector<TScoreField> ExamFields() {
    return LayOut({{"BAN", 'N', 2, 0},    {"BUN", 'N', 2, 0},   {"GEK", 'N', 8, 4},  {"JU", 'N', 8, 4},
                   {"SIL", 'N', 8, 4},    {"SPC", 'N', 8, 4},   {"TSUM", 'N', 8, 4}, {"EABS", 'N', 1, 0},
                   {"SILABS", 'N', 1, 0}, {"EIN", 'N', 8, 4},   {"SILIN", 'N', 8, 4}, {"HAPSAN", 'N', 8, 4},
                   {"JERNIP", 'N', 8, 4}, {"DAB", 'C', 50, 0}});
}

// Builds 56 fields: the two keys, three groups of HAB, JUM and PY, then the GRD, DONG and MEM
// triples, first per group and then numbered 1 to 12. With the deletion flag a record has 191
// bytes.
std::vector<TScoreField> SemesterFields() {
    std::vector<TFieldDecl> s = {{"BAN", 'N', 2, 0}, {"BUN", 'N', 2, 0}};
    for (const char* p : {"ONE", "TWO", "MAL"}) {
        s.push_back({AnsiString(p) + "HAB", 'N', 8, 4});
        s.push_back({AnsiString(p) + "JUM", 'N', 8, 4});
        // The third group breaks the naming pattern: its field is plain PY, and asking for MALPY
        // raises.
        s.push_back({AnsiString(p) == "MAL" ? AnsiString("PY") : AnsiString(p) + "PY", 'N', 1, 0});
    }
    for (const char* p : {"ONE", "TWO", "MAL"})
        for (const char* q : {"GRD", "DONG", "MEM"}) s.push_back({AnsiString(p) + q, 'N', 3, 0});
    for (int k = 1; k <= 12; ++k)
        for (const char* q : {"GRD", "DONG", "MEM"}) s.push_back({AnsiString(q) + IntToStr(k), 'N', 3, 0});
    return LayOut(s);
}

std::vector<TScoreField> PerformanceFields() {
    std::vector<TFieldDecl> s = {{"BAN", 'N', 2, 0}, {"BUN", 'N', 2, 0}, {"CHONG", 'N', 8, 4}, {"AVER", 'N', 8, 4}};
    for (int k = 1; k <= kPerformanceItems; ++k) s.push_back({"ITEM" + IntToStr(k), 'N', 8, 4});
    s.push_back({"ITEMNAME", 'C', 20, 0});
    return LayOut(s);
}

const char* KindName(TScoreFileKind kind) {
    switch (kind) {
    case ExamScoreFile: return "examination score file";
    case SemesterGradeFile: return "semester-grade file";
    case PerformanceScoreFile: return "performance-assessment file";
    }
    return "score file";
}

}  // namespace

// Each table is built once and lives for the whole run, so references to its fields stay valid and
// can be kept. WriteNumbers also depends on the fields lying side by side in this one vector.
const std::vector<TScoreField>& ScoreFileFields(TScoreFileKind kind) {
    static const std::vector<TScoreField> exam = ExamFields();
    static const std::vector<TScoreField> semester = SemesterFields();
    static const std::vector<TScoreField> performance = PerformanceFields();
    switch (kind) {
    case ExamScoreFile: return exam;
    case SemesterGradeFile: return semester;
    case PerformanceScoreFile: return performance;
    }
    return exam;
}

// The name is compared without regard to case. An unknown name raises instead of giving a default,
// so a misspelt field can't lead to a write at a wrong offset.
const TScoreField& ScoreFileField(TScoreFileKind kind, const AnsiString& name) {
    for (const auto& f : ScoreFileFields(kind))
        if (SameText(f.Name, name)) return f;
    RaiseFmt<EScoreFileError>("The %s has no field '%s'", AnsiString(KindName(kind)), name);
}

// A dBASE header is 32 bytes, then 32 for each field, then one terminating byte: 32 + 32 * 14 + 1
// = 481 for an examination file. The constructor of TScoreFile refuses a file whose header states
// another length.
int ScoreHeaderLength(TScoreFileKind kind) {
    return 32 + 32 * int(ScoreFileFields(kind).size()) + 1;
}

// The end of the last field is the record length, deletion flag included, since offsets count from
// that flag: 79 + 50 = 129 for an examination file.
int ScoreRecordLength(TScoreFileKind kind) {
    const auto& f = ScoreFileFields(kind);
    return f.back().Offset + f.back().Length;
}

// Year 2001, examination 4, grade 1 and subject 7 give ".\2001data\04-1-07.dbf". The path is
// relative and in Windows form; ResolvePath turns it into a native one later.
AnsiString ExamScoreFileName(int year, int exam, int grade, int subject) {
    return Format(".\\%4ddata\\%02d-%d-%02d.dbf", year, exam, grade, subject);
}

// No examination in the name: a grade and subject share one such file for the year, for example
// "g-1-07.dbf".
AnsiString SemesterGradeFileName(int year, int grade, int subject) {
    return Format(".\\%4ddata\\g-%d-%02d.dbf", year, grade, subject);
}

AnsiString PerformanceScoreFileName(int year, int exam, int grade, int subject) {
    return Format(".\\%4ddata\\c%02d-%d-%02d.dbf", year, exam, grade, subject);
}

// Builds the complete file in memory, with every slot of every class present from the start,
// because later writes fill existing records and never append one. A count of 0 gives a header
// without records, in which no slot can be addressed.
std::vector<char> ScoreFileImage(TScoreFileKind kind, int classCount) {
    if (classCount < 0 || classCount > kScoreMaxClasses)
        RaiseFmt<EScoreFileError>("A grade has 0 to %d classes, not %d", kScoreMaxClasses, classCount);
    const auto& fields = ScoreFileFields(kind);
    const int headerLen = ScoreHeaderLength(kind);
    const int recLen = ScoreRecordLength(kind);
    const int records = classCount * kScoreSlotsPerClass;
    std::vector<char> out(std::size_t(headerLen) + std::size_t(records) * std::size_t(recLen), '\0');
    char* h = out.data();
    std::vector<TDbfFieldDef> defs;
    for (const TScoreField& f : fields) defs.push_back(TDbfFieldDef{f.Name, f.Type, f.Length, f.Decimals, f.Offset});
    // The last-update date is fixed at 1999-03-03, as every copy of the suite writes it; the
    // performance file carries a flag in its first descriptor.
    dbf::WriteHeader(h, defs, Cardinal(records), recLen, EncodeDate(1999, 3, 3),
                     kind == PerformanceScoreFile ? 0x01 : 0x00);
    // The filler has to agree with IsScoreFieldFilled: a space (32) is not above the examination
    // limit of 32, and a NUL is not above the limit of 31 of the other kinds, so new fields count
    // as empty in either case.
    const char filler = kind == ExamScoreFile ? ' ' : '\0';
    for (int i = 0; i < records; ++i) {
        char* r = h + headerLen + std::size_t(i) * std::size_t(recLen);
        char slot[16];
        // Record 0 gets " 1 1", and record kScoreSlotsPerClass gets " 2 1", the first number of
        // class 2. These four bytes are BAN and BUN, the keys FindRecord compares.
        std::snprintf(slot, sizeof slot, "%2d%2d", i / kScoreSlotsPerClass + 1, i % kScoreSlotsPerClass + 1);
        // A space in the deletion flag marks the record as not deleted.
        r[0] = ' ';
        std::memcpy(r + 1, slot, 4);
        std::memset(r + 5, filler, std::size_t(recLen - 5));
    }
    return out;
}

// Returns true only when this call made the file; false means that it was already there or that
// another process made it first. Recovery comes before the existence check, because an interrupted
// save may still have files in the folder to put back.
bool CreateScoreFile(TScoreFileKind kind, const AnsiString& path, int classCount) {
    RecoverScoreFolder(path);
    if (FileExists(path)) return false;
    std::vector<char> image = ScoreFileImage(kind, classCount);
    const std::string target = ScoreFileWritePath(path);
    // Written beside the target, synced and renamed into place without replacing a file
    // another process made meanwhile: a kill leaves no half file that could neither be
    // opened nor created again. Inside a save the journal knows the new file before it is
    // named, so that a save that does not stand takes that file away again, and no other.
    int err;
    // Within a current save the journal creates the file. Otherwise the target is settled first
    // and written directly, and the new file stands at once.
    if (TScoreSave* save = TScoreSave::Current()) {
        err = save->journal_->Create(target, image.data(), image.size());
        if (err != 0 && err != EEXIST)
            RaiseFmt<EScoreFileError>("점수파일 \"%s\"을(를) 만들지 못했습니다: %s", path, AnsiString(save->journal_->Why()));
    } else {
        std::string why;
        err = savejournal::Settle(target, &why);
        if (err != 0) RaiseFmt<EScoreFileError>("점수파일 \"%s\"을(를) 만들지 못했습니다: %s", path, AnsiString(why));
        err = WriteWholeFile(target, image.data(), image.size(), false);
    }
    // A lost race counts as "already there" only if the file can be seen now; EEXIST without a
    // visible file goes on to the error below.
    if (err == EEXIST && FileExists(path)) return false;
    if (err != 0) RaiseFmt<EScoreFileError>("점수파일 \"%s\"을(를) 만들지 못했습니다: %s", path, SysErrorMessage(err));
    return true;
}

// Pure arithmetic without range checks; TScoreFile::Offset checks the slot before calling it. In
// an examination file, BUN (offset 3) of class 1, number 3 lies at 481 + 2 * 129 + 3 = 742.
Int64 ScoreSlotOffset(TScoreFileKind kind, int cls, int number, int fieldOffset) {
    return Int64(ScoreHeaderLength(kind)) +
           (Int64(cls - 1) * kScoreSlotsPerClass + (number - 1)) * ScoreRecordLength(kind) + fieldOffset;
}

// Looks at the first and last byte only, which is enough for right-aligned numbers: " 72.5000"
// starts with a space but ends in a digit. Bytes from 0x80 on are negative as signed characters
// and count as empty. With the limit of 31 a space counts as filled, so in semester and
// performance files a field of spaces is not empty.
bool IsScoreFieldFilled(TScoreFileKind kind, const char* bytes, int length) {
    if (length <= 0) return false;
    const int limit = kind == ExamScoreFile ? 32 : 31;
    return static_cast<signed char>(bytes[0]) > limit || static_cast<signed char>(bytes[length - 1]) > limit;
}

// The index is the absence code as stored; 0 stands for no absence.
const char* const AbsenceWords[7] = {"", "공결", "병결", "사고결", "상고", "미인정", "기타결"};

// "무단결" is accepted as a second word for code 5, although AbsenceWords gives another word for it,
// so reading and showing again changes the text. An unknown word gives 0, just like an empty one.
int AbsenceCodeOf(const AnsiString& word) {
    AnsiString w = Trim(word);
    for (int i = 1; i <= 6; ++i)
        if (w == AbsenceWords[i]) return i;
    if (w == "무단결") return 5;
    return 0;
}

// Gives text of exactly the field's width, padded on the left, so that writing it leaves nothing
// of an older value behind. A value that is too wide raises instead of being cut: with "%8.4f",
// 999.9999 fits, but 1000 would need nine characters.
AnsiString ScoreNumberText(TScoreFileKind kind, const TScoreField& field, double value) {
    if (field.Type != 'N')
        RaiseFmt<EScoreFileError>("Field '%s' of the %s holds no number", field.Name, AnsiString(KindName(kind)));
    char buf[64];
    // snprintf returns the length the full text would have had, so a huge value that overruns buf
    // is still caught by the width check.
    int n;
    // The small addend lifts values that binary fractions leave just under a rounding limit.
    // Performance files get two decimals although their fields declare four: 72.5 becomes "
    // 72.50" there and " 72.5000" in an examination file.
    if (kind == ExamScoreFile && field.Decimals > 0)
        n = std::snprintf(buf, sizeof buf, "%*.*f", field.Length, field.Decimals, value + 0.00001);
    else if (kind == PerformanceScoreFile && field.Decimals > 0)
        n = std::snprintf(buf, sizeof buf, "%*.2f", field.Length, value + 0.0001);
    else
        n = std::snprintf(buf, sizeof buf, "%*.*f", field.Length, field.Decimals, value);
    // "%8.4f" of an infinity is "     inf", which fits the width but is no score.
    if (n < 0 || n > field.Length || !std::isfinite(value))
        RaiseFmt<EScoreFileError>("The value %s does not fit field '%s' (%d bytes) of the %s", AnsiString(buf),
                                  field.Name, field.Length, AnsiString(KindName(kind)));
    return AnsiString(buf, std::size_t(n));
}

// ---- Saves ----------------------------------------------------------------------------------
namespace {
// One current save per thread; nested saves are chained through previous_, and the destructor
// brings the outer one back.
thread_local TScoreSave* currentSave = nullptr;

// "a/b.dbf" gives "a", "/b.dbf" gives "/" and a bare "b.dbf" gives ".", so the result is never an
// empty path.
std::string NativeFolderOf(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : native.substr(0, slash);
}
}  // namespace

// Follows links before anything is written, so that the lock, the journal and the open all use the
// same name. The constructor opens the result with O_NOFOLLOW, which fails if a link has taken the
// file's place since.
std::string ScoreFileWritePath(const AnsiString& path) {
    std::string resolved;
    const int err = FollowLinks(ResolvePath(path), resolved);
    if (err == EACCES)
        RaiseFmt<EScoreFileError>("점수파일 \"%s\"에 쓰지 않았습니다: %s (그 경로가 다른 사용자가 공유 폴더에 둔 "
                                  "링크를 거칩니다)",
                                  path, SysErrorMessage(err));
    if (err != 0) RaiseFmt<EScoreFileError>("점수파일 \"%s\"에 쓰지 않았습니다: %s", path, SysErrorMessage(err));
    return resolved;
}

// Takes the path of a file and recovers the folder around it. If the links can't be followed, the
// folder of the path as given is used, so a file that doesn't exist yet is no obstacle.
void RecoverScoreFolder(const AnsiString& path) {
    std::string native = ResolvePath(path), resolved;
    if (FollowLinks(native, resolved) == 0) native = resolved;
    savejournal::Recover(NativeFolderOf(native));
}

// Takes the folder itself, unlike RecoverScoreFolder. Trailing slashes are dropped, but a lone "/"
// stays.
void RecoverScoreSaves(const AnsiString& folder) {
    std::string native = ResolvePath(folder), resolved;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (FollowLinks(native, resolved) == 0) native = resolved;
    savejournal::Recover(native);
}

// From here on, files that this thread opens for writing or creates join this save, until it is
// destroyed or a nested save takes its place.
TScoreSave::TScoreSave() : journal_(std::make_unique<TSaveJournal>()), previous_(currentSave), current_(true) {
    currentSave = this;
}

// The save of a single file. It does not become the current one, so files opened later do not join
// it.
TScoreSave::TScoreSave(TOwn) : journal_(std::make_unique<TSaveJournal>()) {}

// Files may outlive their save: clearing save_ keeps their later Leave from touching a destroyed
// object, and emptying pending_ keeps held-back bytes from being written once the locks are gone.
TScoreSave::~TScoreSave() {
    if (current_ && currentSave == this) currentSave = previous_;
    for (TScoreFile* f : files_) {
        f->pending_.clear();
        f->save_ = nullptr;
    }
    // Put back before the locks go, so that no other writer sees the files half saved.
    journal_.reset();
    locks_.clear();
}

TScoreSave* TScoreSave::Current() { return currentSave; }

bool TScoreSave::Committed() const { return journal_->Committed(); }

// A path already locked by this save returns at once, so several file objects of one save can work
// on the same file without waiting for each other. Paths are compared as strings, which is why
// callers pass the result of ScoreFileWritePath.
void TScoreSave::LockFile(const std::string& native) {
    for (const std::string& p : lockedPaths_)
        if (p == native) return;
    // A short wait: another program's save is refused, not waited for with the window frozen.
    auto lock = std::make_unique<TFileLock>(native, savejournal::kLiveWaitMs);
    if (lock->Busy())
        RaiseFmt<EScoreFileError>("점수파일 \"%s\"을(를) 다른 프로그램이 저장하고 있어 아무것도 쓰지 않았습니다. 그 "
                                  "저장이 끝나도록 잠시 기다린 뒤 다시 저장하십시오.",
                                  NativeToAnsiPath(native));
    locks_.push_back(std::move(lock));
    lockedPaths_.push_back(native);
}

// Has to succeed before the first write to the file, since a rollback needs the bytes kept here.
// When the journal gives no reason of its own, the system's message is used.
void TScoreSave::KeepNative(const std::string& native) {
    if (const int err = journal_->Keep(native))
        RaiseFmt<EScoreFileError>("\"%s\" 파일을 저장의 기록에 올리지 못해 아무것도 쓰지 않았습니다 (%s)",
                                  NativeToAnsiPath(native),
                                  AnsiString(journal_->Why().empty() ? SysErrorMessage(err) : journal_->Why()));
}

void TScoreSave::Keep(const AnsiString& path) { KeepNative(ScoreFileWritePath(path)); }

// Flushes what the files still hold back, then lets the journal make the save stand. If anything
// raises, the locks are still held, so the caller can roll back before another program gets at the
// files.
void TScoreSave::Commit() {
    for (TScoreFile* f : std::vector<TScoreFile*>(files_)) f->Flush();
    // Catches a failed write that was swallowed in the destructor of a file: that file has left
    // files_, but its reason was noted in failed_.
    if (!failed_.empty()) RaiseFmt<EScoreFileError>("%s", failed_);
    if (const int err = journal_->Commit())
        RaiseFmt<EScoreFileError>("저장을 마치지 못했습니다 (%s). 파일들은 저장하기 전 그대로입니다.",
                                  SysErrorMessage(err));
    locks_.clear();
    lockedPaths_.clear();
}

// If the journal can't restore the files, this raises with the locks still held; they then go with
// the save object.
void TScoreSave::Rollback() {
    // What the files held back is put back with the rest: never written.
    for (TScoreFile* f : files_) f->pending_.clear();
    const int err = journal_->Rollback();
    if (err != 0)
        RaiseFmt<EScoreFileError>("끝나지 않은 저장의 파일들을 저장 전으로 되돌리지 못했습니다: %s",
                                  SysErrorMessage(err));
    locks_.clear();
    lockedPaths_.clear();
}

// Ends the save in one call and returns the reason it does not stand. A reason passed in, or
// commit being false, leads straight to the rollback; a failing Commit supplies its message and is
// then rolled back too, and a failing rollback adds a second line. An empty result means saved
// only if commit was true: a wanted rollback that works is empty as well.
AnsiString TScoreSave::Finish(AnsiString unfinished, bool commit) {
    if (unfinished.empty() && commit) {
        try {
            Commit();
            return AnsiString();
        } catch (const std::exception& e) {
            unfinished = e.what();
        }
    }
    try {
        Rollback();
    } catch (const std::exception& e) {
        unfinished += AnsiString("\r\n") + e.what();
    }
    return unfinished;
}

// ---- TScoreFile ---------------------------------------------------------------------------
TScoreFile::TScoreFile(TScoreFileKind kind, const AnsiString& path, TMode mode)
    : kind_(kind), path_(path), writable_(mode == smReadWrite) {
    std::string native;
    TScoreSave* save = nullptr;
    if (writable_) {
        native = ScoreFileWritePath(path);
        save = TScoreSave::Current();
        if (!save) {
            // Without a current save the file gets its own, which Close or the destructor commits.
            ownSave_.reset(new TScoreSave(TScoreSave::TOwn{}));
            save = ownSave_.get();
        }
        // Locked first: no other save of ours is under way.
        save->LockFile(native);
    } else {
        // A reader takes no lock in this constructor; the Settle call below refuses the open while
        // another program's save is live.
        native = ResolvePath(path);
    }
    // What another file object of the save holds back for this file is written before it is
    // opened again, so that every reader sees it.
    if (TScoreSave* current = TScoreSave::Current()) {
        std::string resolved;
        const std::string same = FollowLinks(native, resolved) == 0 ? resolved : native;
        for (TScoreFile* f : std::vector<TScoreFile*>(current->files_))
            if (f->native_ == same) f->Flush();
    }
    // What a killed save left of the file goes back before it is read; another program's
    // live save of it, or a journal that cannot be used, refuses the open with the reason.
    std::string resolved, why;
    const std::string real = writable_ || FollowLinks(native, resolved) != 0 ? native : resolved;
    if (const int err = savejournal::Settle(real, &why)) {
        if (err == EBUSY) RaiseFmt<EScoreFileError>("점수파일 \"%s\"을(를) 열지 못했습니다: %s", path, AnsiString(why));
        RaiseFmt<EScoreFileError>("Cannot open the score file \"%s\": %s", path,
                                  AnsiString(why.empty() ? SysErrorMessage(err) : why));
    }
    // A FIFO put under the name in a shared folder is refused below, never waited on.
    fd_ = writable_ ? ::open(native.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                    : ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) RaiseFmt<EScoreFileError>("Cannot open the score file \"%s\": %s", path, SysErrorMessage(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        RaiseFmt<EScoreFileError>("The score file \"%s\" cannot be used: it is no file", path);
    }
    char h[32];
    const bool ok = ::pread(fd_, h, 32, 0) == 32;
    const Int64 size = Int64(st.st_size);
    // The dBASE header holds the record count at byte 4, its own length at 8 and the record length
    // at 10, all little-endian.
    const unsigned count = ok ? le::Load32(h + 4) : 0;
    const unsigned headerLen = ok ? le::Load16(h + 8) : 0;
    const unsigned recLen = ok ? le::Load16(h + 10) : 0;
    AnsiString problem;
    // The checks build on each other: lengths are compared only if the header was read, and the
    // size only with a plausible record count. A file longer than its records need is accepted,
    // one that ends too early is not.
    if (!ok) problem = "it is shorter than a header";
    else if (h[0] != 0x03 || int(headerLen) != ScoreHeaderLength(kind) || int(recLen) != ScoreRecordLength(kind))
        problem = Format("its header (length %d, record length %d) is not that of an %s", Int64(headerLen),
                         Int64(recLen), AnsiString(KindName(kind)));
    else if (count > unsigned(kScoreMaxClasses * kScoreSlotsPerClass))
        problem = Format("it declares %u records", UInt64(count));
    else if (size < Int64(headerLen) + Int64(count) * Int64(recLen))
        problem = Format("it ends before its %u records", UInt64(count));
    if (!problem.empty()) {
        ::close(fd_);
        fd_ = -1;
        RaiseFmt<EScoreFileError>("The score file \"%s\" cannot be used: %s", path, problem);
    }
    // The header's count, not the largest possible class, bounds the slots: Offset compares every
    // index with it.
    recordCount_ = int(count);
    // Its bytes are kept before the first write; a save that refuses to keep them leaves
    // no descriptor open behind the refusal.
    if (writable_) {
        try {
            save->KeepNative(native);
        } catch (...) {
            ::close(fd_);
            fd_ = -1;
            throw;
        }
        // The file joins the save only after its bytes are kept, so a constructor that raises
        // leaves no pointer to itself in files_.
        save_ = save;
        native_ = native;
        save->files_.push_back(this);
    }
}

// Takes the file out of the list of its save, which would otherwise flush or clear an object that
// no longer exists.
void TScoreFile::Leave() {
    if (!save_) return;
    auto& files = save_->files_;
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

void TScoreFile::Flush() {
    if (pending_.empty() || fd_ < 0) {
        pending_.clear();
        return;
    }
    // The list is emptied before writing, so a flush that fails is not tried again with the same
    // bytes by Close or the destructor. Entries go out in the order they were made, and for
    // overlapping ones the later wins.
    const std::vector<std::pair<Int64, AnsiString>> writes = std::move(pending_);
    pending_.clear();
    std::vector<savejournal::TPiece> pieces;
    pieces.reserve(writes.size());
    // The pieces point into the strings of writes, which therefore has to live until the loop
    // below is done. The journal is told of all of them before the first byte goes out.
    for (const auto& w : writes) pieces.push_back({w.first, w.second.data(), w.second.size(), -1});
    savejournal::Writing(fd_, pieces);
    // A write that fails leaves the file half written: its save does not stand.
    auto fail = [&](int err) {
        broken_ = true;
        const AnsiString why = Format("Cannot write the score file \"%s\": %s", path_, SysErrorMessage(err));
        if (save_ && save_->failed_.empty()) save_->failed_ = why;
        RaiseFmt<EScoreFileError>("%s", why);
    };
    for (const auto& [offset, bytes] : writes) {
        if (savejournal::FailNow()) fail(ENOSPC);
        savejournal::CountWrite();
        for (std::size_t done = 0; done < bytes.size();) {
            // pwrite may write less than asked or be interrupted, so the loop goes on from done; a
            // result of 0 is treated as an I/O error to avoid looping forever.
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + Int64(done)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(n < 0 ? errno : EIO);
            done += std::size_t(n);
        }
        savejournal::Wrote(fd_);
    }
}

// No score-file error may leave a destructor, so a failure here reaches the caller only through
// failed_ of a shared save. For a file with its own save it is silent; call Close to hear of it.
TScoreFile::~TScoreFile() {
    try {
        Flush();
    } catch (const EScoreFileError&) {
        // Its save does not stand (Flush told it why): it is put back.
    }
    Leave();
    if (fd_ >= 0) ::close(fd_);
    // A save of its own that was not closed stands if it can; otherwise it is put back.
    if (ownSave_ && !broken_) {
        try {
            ownSave_->Commit();
        } catch (const EScoreFileError&) {
        }
    }
}

// Unlike the destructor, this reports errors. With a shared save it writes and detaches the file
// only, and whether the bytes stand is decided by that save's Commit.
void TScoreFile::Close() {
    Flush();
    Leave();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (ownSave_) {
        // The save dies at the end of this block, so the pointer to it is cleared first.
        save_ = nullptr;
        auto save = std::move(ownSave_);
        save->Commit();
    }
}

// Refuses slots outside the file, so that no write can land in a neighbouring record or behind the
// last one. With three classes in the file, class 4, number 1 has an index equal to recordCount_
// and raises.
Int64 TScoreFile::Offset(int cls, int number, const TScoreField& f) const {
    if (cls < 1 || number < 1 || number > kScoreSlotsPerClass)
        RaiseFmt<EScoreFileError>("Class %d, number %d is no slot of a score file", cls, number);
    const Int64 index = Int64(cls - 1) * kScoreSlotsPerClass + (number - 1);
    if (index >= recordCount_)
        RaiseFmt<EScoreFileError>("The score file \"%s\" holds %d classes; class %d has no slot in it", path_,
                                  ClassCount(), cls);
    return ScoreSlotOffset(kind_, cls, number, f.Offset);
}

// Trusts offset and length, which the callers have checked against the field. In a shared save the
// bytes stay in memory until the group is full, the file is closed, destroyed or opened again
// within the save, or the save commits.
void TScoreFile::WriteAt(Int64 offset, const AnsiString& bytes) {
    if (!writable_) RaiseFmt<EScoreFileError>("The score file \"%s\" is open for reading only", path_);
    if (fd_ < 0) RaiseFmt<EScoreFileError>("The score file \"%s\" is closed", path_);
    if (save_) ++save_->writes_;
    pending_.emplace_back(offset, bytes);
    // A file that is a save of its own is written as it goes, seen at once by every reader; a
    // save of many fields goes out in groups of this many.
    constexpr std::size_t kHeldBack = 8192;
    if (ownSave_ || pending_.size() >= kHeldBack) Flush();
}

// Returns exactly length bytes or raises; a closed file fails the same way, because the loop
// doesn't run.
AnsiString TScoreFile::ReadAt(Int64 offset, int length) {
    AnsiString out(std::size_t(length), '\0');
    std::size_t done = 0;
    while (fd_ >= 0 && done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + Int64(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    if (done != out.size()) RaiseFmt<EScoreFileError>("Cannot read the score file \"%s\"", path_);
    // What the save holds back, as the file will hold it.
    const Int64 end = offset + Int64(length);
    for (const auto& [at, bytes] : pending_) {
        // Only the overlap is copied. A held-back write of 8 bytes at 100 and a read of 8 at 104
        // share 104 to 108: the last four bytes of the write replace the first four read.
        const Int64 from = std::max(at, offset), to = std::min(at + Int64(bytes.size()), end);
        if (from < to) std::memcpy(out.data() + (from - offset), bytes.data() + (from - at), std::size_t(to - from));
    }
    return out;
}

AnsiString TScoreFile::ReadRaw(int cls, int number, const AnsiString& field) {
    const TScoreField& f = ScoreFileField(kind_, field);
    return ReadAt(Offset(cls, number, f), f.Length);
}

// An empty field reads as 0, the same as a stored zero; IsFilled tells the two apart.
double TScoreFile::ReadNumber(int cls, int number, const AnsiString& field) {
    AnsiString raw = ReadRaw(cls, number, field);
    return std::atof(raw.c_str());  // stops at the first NUL, as the field is read
}

// Looks at the first byte only, so it suits one-digit fields: a 3-byte field holding "  7" gives
// 0, as does anything that is no digit.
int TScoreFile::ReadCode(int cls, int number, const AnsiString& field) {
    AnsiString raw = ReadRaw(cls, number, field);
    char c = raw.empty() ? '\0' : raw[0];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

bool TScoreFile::IsFilled(int cls, int number, const AnsiString& field) {
    AnsiString raw = ReadRaw(cls, number, field);
    return IsScoreFieldFilled(kind_, raw.data(), int(raw.size()));
}

// Shorter bytes replace only the start of the field and leave the rest as it was. WriteMarker
// depends on this; other callers have to pad the text themselves.
void TScoreFile::WriteRaw(int cls, int number, const AnsiString& field, const AnsiString& bytes) {
    const TScoreField& f = ScoreFileField(kind_, field);
    if (int(bytes.size()) > f.Length)
        RaiseFmt<EScoreFileError>("'%s' is %d bytes, wider than field '%s' (%d bytes)", bytes, Int64(bytes.size()),
                                  f.Name, f.Length);
    WriteAt(Offset(cls, number, f), bytes);
}

// Finds a record by its keys, not by its position. The computed slot is tried first, and all
// records are searched only if its keys differ. The result is a zero-based index for
// WriteRecordField, or -1; if keys occur twice in the search, the first record is taken.
int TScoreFile::FindRecord(int cls, int number) {
    const int recLen = ScoreRecordLength(kind_);
    auto holds = [&](Int64 index) {
        const AnsiString key = ReadAt(ScoreHeaderLength(kind_) + index * recLen + 1, 4);
        return std::atoi(key.substr(0, 2).c_str()) == cls && std::atoi(key.substr(2, 2).c_str()) == number;
    };
    if (cls >= 1 && number >= 1 && number <= kScoreSlotsPerClass) {
        const Int64 slot = Int64(cls - 1) * kScoreSlotsPerClass + (number - 1);
        if (slot < recordCount_ && holds(slot)) return int(slot);
    }
    // A file whose records another program reordered: the keys of all records at once.
    const AnsiString all = ReadAt(ScoreHeaderLength(kind_), int(Int64(recordCount_) * recLen));
    for (int i = 0; i < recordCount_; ++i) {
        const char* key = all.data() + std::size_t(i) * std::size_t(recLen) + 1;
        if (std::atoi(AnsiString(key, 2).c_str()) == cls && std::atoi(AnsiString(key + 2, 2).c_str()) == number)
            return i;
    }
    return -1;
}

// Addresses the record by its index from FindRecord, so it also reaches the right student in a
// reordered file, where the slot methods would hit another one. The message counts records from 1.
void TScoreFile::WriteRecordField(int record, const AnsiString& field, const AnsiString& bytes) {
    const TScoreField& f = ScoreFileField(kind_, field);
    if (record < 0 || record >= recordCount_)
        RaiseFmt<EScoreFileError>("The score file \"%s\" has no record %d", path_, record + 1);
    if (int(bytes.size()) > f.Length)
        RaiseFmt<EScoreFileError>("'%s' is %d bytes, wider than field '%s' (%d bytes)", bytes, Int64(bytes.size()),
                                  f.Name, f.Length);
    WriteAt(Int64(ScoreHeaderLength(kind_)) + Int64(record) * ScoreRecordLength(kind_) + f.Offset, bytes);
}

char TScoreFile::ReadMarker(int cls, int number) {
    if (kind_ != ExamScoreFile) throw EScoreFileError("Only examination score files hold a read marker");
    return ReadRaw(cls, number, "DAB")[0];
}

// Changes just the first of the 50 bytes of DAB; the others keep their content.
void TScoreFile::WriteMarker(int cls, int number, char marker) {
    if (kind_ != ExamScoreFile) throw EScoreFileError("Only examination score files hold a read marker");
    WriteRaw(cls, number, "DAB", AnsiString(1, marker));
}

void TScoreFile::WriteNumber(int cls, int number, const AnsiString& field, double value) {
    const TScoreField& f = ScoreFileField(kind_, field);
    AnsiString text = ScoreNumberText(kind_, f, value);
    WriteAt(Offset(cls, number, f), text);
}

// Writes neighbouring fields of the table as one piece: three values from GEK on fill GEK, JU and
// SIL with 24 bytes at offset 5. A run that reaches a text field such as DAB raises.
void TScoreFile::WriteNumbers(int cls, int number, const AnsiString& firstField, const std::vector<double>& values) {
    const auto& fields = ScoreFileFields(kind_);
    const TScoreField& first = ScoreFileField(kind_, firstField);
    // The position in the table comes from the distance between pointers, valid because
    // ScoreFileField returns a reference into this same vector.
    std::size_t index = std::size_t(&first - fields.data());
    if (index + values.size() > fields.size())
        RaiseFmt<EScoreFileError>("The %s has fewer than %d fields from '%s' on", AnsiString(KindName(kind_)),
                                  Int64(values.size()), first.Name);
    // Every value is formatted and checked before anything is written.
    AnsiString run;
    for (std::size_t i = 0; i < values.size(); ++i) run += ScoreNumberText(kind_, fields[index + i], values[i]);
    WriteAt(Offset(cls, number, first), run);
}

// Right-aligned without decimals: 12 becomes " 12" in a 3-byte field and raises in a 1-byte field
// like EABS.
void TScoreFile::WriteCode(int cls, int number, const AnsiString& field, int code) {
    const TScoreField& f = ScoreFileField(kind_, field);
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%*d", f.Length, code);
    if (n > f.Length)
        RaiseFmt<EScoreFileError>("The code %d does not fit field '%s' (%d bytes)", code, f.Name, f.Length);
    WriteAt(Offset(cls, number, f), AnsiString(buf, std::size_t(n)));
}

// The fill decides whether the field then counts as empty: NUL does in every kind of file, a space
// in examination files only.
void TScoreFile::ClearField(int cls, int number, const AnsiString& field, char fill) {
    const TScoreField& f = ScoreFileField(kind_, field);
    WriteAt(Offset(cls, number, f), AnsiString(std::size_t(f.Length), fill));
}

// Item names share the student records: the name of item k is kept in the record of class 1,
// number k, whoever that student is. A file without classes therefore has no room for them, and
// Offset raises. The text is cut and padded to 20 bytes, so a shorter name leaves no end of an
// older one.
void TScoreFile::WriteItemName(int item, const AnsiString& name) {
    if (kind_ != PerformanceScoreFile) throw EScoreFileError("Only performance-assessment files hold item names");
    if (item < 1 || item > kPerformanceItems)
        RaiseFmt<EScoreFileError>("Item %d is not one of the %d items", item, kPerformanceItems);
    const TScoreField& f = ScoreFileField(kind_, "ITEMNAME");
    AnsiString text = cp949::CutToWidth(name, std::size_t(f.Length));
    text.resize(std::size_t(f.Length), ' ');
    WriteAt(Offset(1, item, f), text);
}

AnsiString TScoreFile::ReadItemName(int item) {
    if (kind_ != PerformanceScoreFile) throw EScoreFileError("Only performance-assessment files hold item names");
    if (item < 1 || item > kPerformanceItems)
        RaiseFmt<EScoreFileError>("Item %d is not one of the %d items", item, kPerformanceItems);
    const TScoreField& f = ScoreFileField(kind_, "ITEMNAME");
    AnsiString raw = ReadAt(Offset(1, item, f), f.Length);
    // A record that never got a name is filled with NULs and gives an empty text. Padding spaces
    // are removed afterwards, so spaces at the end of a name are not preserved.
    std::size_t n = raw.find('\0');
    if (n != AnsiString::npos) raw.resize(n);
    while (!raw.empty() && raw.back() == ' ') raw.pop_back();
    return raw;
}
