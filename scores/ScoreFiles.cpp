#include "scores/ScoreFiles.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/db/DbfFile.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/FileLock.h"

namespace {

struct TFieldDecl {
    AnsiString Name;
    char Type;
    int Length;
    int Decimals;
};

std::vector<TScoreField> LayOut(const std::vector<TFieldDecl>& specs) {
    std::vector<TScoreField> out;
    int offset = 1;
    for (const auto& s : specs) {
        out.push_back(TScoreField{s.Name, s.Type, s.Length, s.Decimals, offset});
        offset += s.Length;
    }
    return out;
}

std::vector<TScoreField> ExamFields() {
    return LayOut({{"BAN", 'N', 2, 0},    {"BUN", 'N', 2, 0},   {"GEK", 'N', 8, 4},  {"JU", 'N', 8, 4},
                   {"SIL", 'N', 8, 4},    {"SPC", 'N', 8, 4},   {"TSUM", 'N', 8, 4}, {"EABS", 'N', 1, 0},
                   {"SILABS", 'N', 1, 0}, {"EIN", 'N', 8, 4},   {"SILIN", 'N', 8, 4}, {"HAPSAN", 'N', 8, 4},
                   {"JERNIP", 'N', 8, 4}, {"DAB", 'C', 50, 0}});
}

std::vector<TScoreField> SemesterFields() {
    std::vector<TFieldDecl> s = {{"BAN", 'N', 2, 0}, {"BUN", 'N', 2, 0}};
    for (const char* p : {"ONE", "TWO", "MAL"}) {
        s.push_back({AnsiString(p) + "HAB", 'N', 8, 4});
        s.push_back({AnsiString(p) + "JUM", 'N', 8, 4});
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

const TScoreField& ScoreFileField(TScoreFileKind kind, const AnsiString& name) {
    for (const auto& f : ScoreFileFields(kind))
        if (SameText(f.Name, name)) return f;
    RaiseFmt<EScoreFileError>("The %s has no field '%s'", AnsiString(KindName(kind)), name);
}

int ScoreHeaderLength(TScoreFileKind kind) {
    return 32 + 32 * int(ScoreFileFields(kind).size()) + 1;
}

int ScoreRecordLength(TScoreFileKind kind) {
    const auto& f = ScoreFileFields(kind);
    return f.back().Offset + f.back().Length;
}

AnsiString ExamScoreFileName(int year, int exam, int grade, int subject) {
    return Format(".\\%4ddata\\%02d-%d-%02d.dbf", year, exam, grade, subject);
}

AnsiString SemesterGradeFileName(int year, int grade, int subject) {
    return Format(".\\%4ddata\\g-%d-%02d.dbf", year, grade, subject);
}

AnsiString PerformanceScoreFileName(int year, int exam, int grade, int subject) {
    return Format(".\\%4ddata\\c%02d-%d-%02d.dbf", year, exam, grade, subject);
}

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
    const char filler = kind == ExamScoreFile ? ' ' : '\0';
    for (int i = 0; i < records; ++i) {
        char* r = h + headerLen + std::size_t(i) * std::size_t(recLen);
        char slot[16];
        std::snprintf(slot, sizeof slot, "%2d%2d", i / kScoreSlotsPerClass + 1, i % kScoreSlotsPerClass + 1);
        r[0] = ' ';
        std::memcpy(r + 1, slot, 4);
        std::memset(r + 5, filler, std::size_t(recLen - 5));
    }
    return out;
}

bool CreateScoreFile(TScoreFileKind kind, const AnsiString& path, int classCount) {
    if (FileExists(path)) return false;
    std::vector<char> image = ScoreFileImage(kind, classCount);
    // Written beside the target, synced and renamed into place without replacing a file
    // another process made meanwhile: a kill leaves no half file that could neither be
    // opened nor created again.
    int err = tempfile::Write(ResolvePath(path), image.data(), image.size(), -1, false);
    if (err == EEXIST && FileExists(path)) return false;
    if (err != 0) RaiseFmt<EScoreFileError>("Cannot create the score file \"%s\": %s", path, SysErrorMessage(err));
    return true;
}

Int64 ScoreSlotOffset(TScoreFileKind kind, int cls, int number, int fieldOffset) {
    return Int64(ScoreHeaderLength(kind)) +
           (Int64(cls - 1) * kScoreSlotsPerClass + (number - 1)) * ScoreRecordLength(kind) + fieldOffset;
}

bool IsScoreFieldFilled(TScoreFileKind kind, const char* bytes, int length) {
    if (length <= 0) return false;
    const int limit = kind == ExamScoreFile ? 32 : 31;
    return static_cast<signed char>(bytes[0]) > limit || static_cast<signed char>(bytes[length - 1]) > limit;
}

const char* const AbsenceWords[7] = {"", "공결", "병결", "사고결", "상고", "미인정", "기타결"};

int AbsenceCodeOf(const AnsiString& word) {
    AnsiString w = Trim(word);
    for (int i = 1; i <= 6; ++i)
        if (w == AbsenceWords[i]) return i;
    if (w == "무단결") return 5;
    return 0;
}

AnsiString ScoreNumberText(TScoreFileKind kind, const TScoreField& field, double value) {
    if (field.Type != 'N')
        RaiseFmt<EScoreFileError>("Field '%s' of the %s holds no number", field.Name, AnsiString(KindName(kind)));
    char buf[64];
    int n;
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

// ---- TScoreFile ---------------------------------------------------------------------------
TScoreFile::TScoreFile(TScoreFileKind kind, const AnsiString& path, TMode mode)
    : kind_(kind), path_(path), writable_(mode == smReadWrite) {
    file_ = OpenStreamFile(path, writable_ ? "r+b" : "rb");
    if (!file_) RaiseFmt<EScoreFileError>("Cannot open the score file \"%s\": %s", path, SysErrorMessage(errno));
    char h[32];
    bool ok = std::fread(h, 1, 32, file_) == 32;
    long size = -1;
    if (ok && std::fseek(file_, 0, SEEK_END) == 0) size = std::ftell(file_);
    const unsigned count = ok ? le::Load32(h + 4) : 0;
    const unsigned headerLen = ok ? le::Load16(h + 8) : 0;
    const unsigned recLen = ok ? le::Load16(h + 10) : 0;
    AnsiString problem;
    if (!ok) problem = "it is shorter than a header";
    else if (h[0] != 0x03 || int(headerLen) != ScoreHeaderLength(kind) || int(recLen) != ScoreRecordLength(kind))
        problem = Format("its header (length %d, record length %d) is not that of an %s", Int64(headerLen),
                         Int64(recLen), AnsiString(KindName(kind)));
    else if (count > unsigned(kScoreMaxClasses * kScoreSlotsPerClass))
        problem = Format("it declares %u records", UInt64(count));
    else if (size < long(headerLen + count * recLen))
        problem = Format("it ends before its %u records", UInt64(count));
    if (!problem.empty()) {
        std::fclose(file_);
        file_ = nullptr;
        RaiseFmt<EScoreFileError>("The score file \"%s\" cannot be used: %s", path, problem);
    }
    recordCount_ = int(count);
}

TScoreFile::~TScoreFile() {
    if (file_) std::fclose(file_);
}

Int64 TScoreFile::Offset(int cls, int number, const TScoreField& f) const {
    if (cls < 1 || number < 1 || number > kScoreSlotsPerClass)
        RaiseFmt<EScoreFileError>("Class %d, number %d is no slot of a score file", cls, number);
    const Int64 index = Int64(cls - 1) * kScoreSlotsPerClass + (number - 1);
    if (index >= recordCount_)
        RaiseFmt<EScoreFileError>("The score file \"%s\" holds %d classes; class %d has no slot in it", path_,
                                  ClassCount(), cls);
    return ScoreSlotOffset(kind_, cls, number, f.Offset);
}

void TScoreFile::WriteAt(Int64 offset, const AnsiString& bytes) {
    if (!writable_) RaiseFmt<EScoreFileError>("The score file \"%s\" is open for reading only", path_);
    if (std::fseek(file_, long(offset), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
        RaiseFmt<EScoreFileError>("Cannot write the score file \"%s\": %s", path_, SysErrorMessage(errno));
}

AnsiString TScoreFile::ReadAt(Int64 offset, int length) {
    AnsiString out(std::size_t(length), '\0');
    if (std::fseek(file_, long(offset), SEEK_SET) != 0 ||
        std::fread(out.data(), 1, out.size(), file_) != out.size())
        RaiseFmt<EScoreFileError>("Cannot read the score file \"%s\"", path_);
    return out;
}

AnsiString TScoreFile::ReadRaw(int cls, int number, const AnsiString& field) {
    const TScoreField& f = ScoreFileField(kind_, field);
    return ReadAt(Offset(cls, number, f), f.Length);
}

double TScoreFile::ReadNumber(int cls, int number, const AnsiString& field) {
    AnsiString raw = ReadRaw(cls, number, field);
    return std::atof(raw.c_str());  // stops at the first NUL, as the field is read
}

int TScoreFile::ReadCode(int cls, int number, const AnsiString& field) {
    AnsiString raw = ReadRaw(cls, number, field);
    char c = raw.empty() ? '\0' : raw[0];
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

bool TScoreFile::IsFilled(int cls, int number, const AnsiString& field) {
    AnsiString raw = ReadRaw(cls, number, field);
    return IsScoreFieldFilled(kind_, raw.data(), int(raw.size()));
}

void TScoreFile::WriteRaw(int cls, int number, const AnsiString& field, const AnsiString& bytes) {
    const TScoreField& f = ScoreFileField(kind_, field);
    if (int(bytes.size()) > f.Length)
        RaiseFmt<EScoreFileError>("'%s' is %d bytes, wider than field '%s' (%d bytes)", bytes, Int64(bytes.size()),
                                  f.Name, f.Length);
    WriteAt(Offset(cls, number, f), bytes);
}

char TScoreFile::ReadMarker(int cls, int number) {
    if (kind_ != ExamScoreFile) throw EScoreFileError("Only examination score files hold a read marker");
    return ReadRaw(cls, number, "DAB")[0];
}

void TScoreFile::WriteMarker(int cls, int number, char marker) {
    if (kind_ != ExamScoreFile) throw EScoreFileError("Only examination score files hold a read marker");
    WriteRaw(cls, number, "DAB", AnsiString(1, marker));
}

void TScoreFile::WriteNumber(int cls, int number, const AnsiString& field, double value) {
    const TScoreField& f = ScoreFileField(kind_, field);
    AnsiString text = ScoreNumberText(kind_, f, value);
    WriteAt(Offset(cls, number, f), text);
}

void TScoreFile::WriteNumbers(int cls, int number, const AnsiString& firstField, const std::vector<double>& values) {
    const auto& fields = ScoreFileFields(kind_);
    const TScoreField& first = ScoreFileField(kind_, firstField);
    std::size_t index = std::size_t(&first - fields.data());
    if (index + values.size() > fields.size())
        RaiseFmt<EScoreFileError>("The %s has fewer than %d fields from '%s' on", AnsiString(KindName(kind_)),
                                  Int64(values.size()), first.Name);
    // Every value is formatted and checked before anything is written.
    AnsiString run;
    for (std::size_t i = 0; i < values.size(); ++i) run += ScoreNumberText(kind_, fields[index + i], values[i]);
    WriteAt(Offset(cls, number, first), run);
}

void TScoreFile::WriteCode(int cls, int number, const AnsiString& field, int code) {
    const TScoreField& f = ScoreFileField(kind_, field);
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%*d", f.Length, code);
    if (n > f.Length)
        RaiseFmt<EScoreFileError>("The code %d does not fit field '%s' (%d bytes)", code, f.Name, f.Length);
    WriteAt(Offset(cls, number, f), AnsiString(buf, std::size_t(n)));
}

void TScoreFile::ClearField(int cls, int number, const AnsiString& field, char fill) {
    const TScoreField& f = ScoreFileField(kind_, field);
    WriteAt(Offset(cls, number, f), AnsiString(std::size_t(f.Length), fill));
}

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
    std::size_t n = raw.find('\0');
    if (n != AnsiString::npos) raw.resize(n);
    while (!raw.empty() && raw.back() == ' ') raw.pop_back();
    return raw;
}
