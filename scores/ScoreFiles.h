#pragma once
// Score files: three kinds of dBase III tables built byte for byte in the year's data
// folder, 80 record slots per class, patched and read at computed offsets through the
// stream-file functions rather than the database engine.
//
// Every write is checked: a file that cannot be created or opened raises EScoreFileError
// instead of being written blind, a slot beyond the classes the file declares is refused,
// and a value wider than its field is refused instead of running into the next field.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

ZV_DECLARE_EXCEPTION(EScoreFileError, Exception);

enum TScoreFileKind { ExamScoreFile, SemesterGradeFile, PerformanceScoreFile };

struct TScoreField {
    AnsiString Name;
    char Type;     // 'N' or 'C'
    int Length;
    int Decimals;
    int Offset;    // in the record; byte 0 is the deletion flag
};

constexpr int kScoreSlotsPerClass = 80;
constexpr int kScoreMaxClasses = 30;
constexpr int kPerformanceItems = 20;

// The fields of a kind, in record order.
const std::vector<TScoreField>& ScoreFileFields(TScoreFileKind kind);
// Raises EScoreFileError for a name the kind does not have.
const TScoreField& ScoreFileField(TScoreFileKind kind, const AnsiString& name);
int ScoreHeaderLength(TScoreFileKind kind);  // 481, 1825, 833
int ScoreRecordLength(TScoreFileKind kind);  // 129, 191, 201

// File names relative to the program folder: ".\%4ddata\%02d-%d-%02d.dbf",
// ".\%4ddata\g-%d-%02d.dbf", ".\%4ddata\c%02d-%d-%02d.dbf".
AnsiString ExamScoreFileName(int year, int exam, int grade, int subject);
AnsiString SemesterGradeFileName(int year, int grade, int subject);
AnsiString PerformanceScoreFileName(int year, int exam, int grade, int subject);

// The bytes of a new file of the kind for a grade of classCount classes (0-30).
std::vector<char> ScoreFileImage(TScoreFileKind kind, int classCount);
// Writes a new file unless one of that path exists (its contents are not examined).
// Returns true when it wrote one. Raises EScoreFileError when the file cannot be written;
// a partly written file is removed. Inside a TScoreSave, a save that does not stand takes
// the new file away again.
bool CreateScoreFile(TScoreFileKind kind, const AnsiString& path, int classCount);

// header length + ((cls - 1) x 80 + (number - 1)) x record length + fieldOffset.
Int64 ScoreSlotOffset(TScoreFileKind kind, int cls, int number, int fieldOffset);
// Whether an 8-byte field holds a value: its first or last byte, as a signed byte, is above
// 32 in the examination file (empty is spaces), above 31 in the others (empty is NULs).
bool IsScoreFieldFilled(TScoreFileKind kind, const char* bytes, int length = 8);

// Absence codes of EABS and SILABS: 1-6, 0 not absent.
extern const char* const AbsenceWords[7];  // "", "공결", "병결", "사고결", "상고", "미인정", "기타결"
// The code of a word ("무단결" is 5 as well), 0 when it is none.
int AbsenceCodeOf(const AnsiString& word);

// The text a number is written as: "%8.4f" of value + 0.00001 in the examination file,
// "%8.2f" of value + 0.0001 in the performance file (whose fields declare four decimals),
// the field's decimals in the semester file. Raises EScoreFileError when it does not fit
// the field.
AnsiString ScoreNumberText(TScoreFileKind kind, const TScoreField& field, double value);

class TFileLock;
class TSaveJournal;

// A save of the files a form writes (score files, and tables such as dab.dbf): all of them
// land or none. While it lives it is the thread's current save, which every score file
// opened for writing and every score file created joins: the file is locked for the rest of
// the save and its bytes are kept before it is written. A save that is not committed puts
// every file back as it was, and a save whose process was killed is put back by the next
// open of a score file of the folder. Writes go into the files in place, so that they keep
// their owner, group and mode.
class TScoreFile;

class TScoreSave {
public:
    TScoreSave();
    // Not committed: every file back as it was.
    ~TScoreSave();
    TScoreSave(const TScoreSave&) = delete;
    TScoreSave& operator=(const TScoreSave&) = delete;

    // A file the save writes other than as a score file (a table): kept, not locked.
    // Raises EScoreFileError when it cannot be kept; nothing may be written to it then.
    void Keep(const AnsiString& path);
    // Raises EScoreFileError when the files cannot be made to stand; they are then back as
    // they were.
    void Commit();
    // Every file back as it was. Raises EScoreFileError when one could not be put back (the
    // next open of a score file of the folder tries again).
    void Rollback();
    // Commits when unfinished is empty and commit is asked; otherwise, or when the commit
    // fails, rolls back. Returns "" once the save stands, else why it does not (unfinished,
    // with the failures of the commit and the rollback after it).
    AnsiString Finish(AnsiString unfinished, bool commit = true);
    bool Committed() const;
    // The writes made into score files of the save so far.
    long Writes() const { return writes_; }

    static TScoreSave* Current();

    // For TScoreFile: the file (native, links resolved) locked for the save, and kept.
    void LockFile(const std::string& native);
    void KeepNative(const std::string& native);

private:
    friend class TScoreFile;
    friend bool CreateScoreFile(TScoreFileKind kind, const AnsiString& path, int classCount);
    // A save of one file's own, which is no thread's current save.
    struct TOwn {};
    explicit TScoreSave(TOwn);
    std::vector<std::string> lockedPaths_;
    std::vector<std::unique_ptr<TFileLock>> locks_;
    std::unique_ptr<TSaveJournal> journal_;
    TScoreSave* previous_ = nullptr;
    bool current_ = false;
    long writes_ = 0;
    // The files open for writing in the save: what they hold back is written before it commits.
    std::vector<TScoreFile*> files_;
    AnsiString failed_;  // a write a file could not make when it went (its destructor's)
};

// The file a score file's path names for writing: its links followed as FollowLinks allows.
// Raises EScoreFileError, with the reason, for a link that is not to be followed.
std::string ScoreFileWritePath(const AnsiString& path);
// Completes what killed saves left in the folder of a score file's path.
void RecoverScoreFolder(const AnsiString& path);
// The same for a folder (the year's data folder).
void RecoverScoreSaves(const AnsiString& folder);

// One score file opened for reading, or for reading and patching.
class TScoreFile {
public:
    enum TMode { smRead, smReadWrite };
    // Raises EScoreFileError when the file cannot be opened or is no file of the kind. Open
    // for writing outside a TScoreSave, the file is a save of its own, which stands when
    // the file is closed.
    TScoreFile(TScoreFileKind kind, const AnsiString& path, TMode mode);
    ~TScoreFile();
    // Closes the file; a save of its own is committed (raises EScoreFileError when it
    // cannot be, the file then back as it was).
    void Close();
    TScoreFile(const TScoreFile&) = delete;
    TScoreFile& operator=(const TScoreFile&) = delete;

    TScoreFileKind Kind() const { return kind_; }
    int RecordCount() const { return recordCount_; }
    // The classes whose slots the file holds (record count / 80).
    int ClassCount() const { return recordCount_ / kScoreSlotsPerClass; }

    // The field's bytes as stored.
    AnsiString ReadRaw(int cls, int number, const AnsiString& field);
    // The number at the start of the field, as the C library reads it; 0 when empty.
    double ReadNumber(int cls, int number, const AnsiString& field);
    // A one-byte code: its digit, 0 for anything else.
    int ReadCode(int cls, int number, const AnsiString& field);
    bool IsFilled(int cls, int number, const AnsiString& field);

    // Writes the bytes at the start of the field, leaving the rest of it; refuses more
    // bytes than the field holds.
    void WriteRaw(int cls, int number, const AnsiString& field, const AnsiString& bytes);
    // Examination file: the read marker, the first byte of DAB ('1' once the card was read).
    char ReadMarker(int cls, int number);
    void WriteMarker(int cls, int number, char marker);
    void WriteNumber(int cls, int number, const AnsiString& field, double value);
    // Adjacent fields from firstField on in one write ("%8.2f%8.2f" of CHONG and AVER).
    void WriteNumbers(int cls, int number, const AnsiString& firstField, const std::vector<double>& values);
    // A code right-aligned in the field ("%d" in a one-byte field).
    void WriteCode(int cls, int number, const AnsiString& field, int code);
    // Fills the field with spaces or NUL bytes (the empty values of the forms).
    void ClearField(int cls, int number, const AnsiString& field, char fill);

    // The record whose BAN and BUN hold cls and number, as a table's locate finds it: the
    // slot's own when it does, else the first such record in file order; -1 when none does.
    int FindRecord(int cls, int number);
    // Writes the bytes at the start of a field of the record of that index (from 0),
    // refusing more bytes than the field holds.
    void WriteRecordField(int record, const AnsiString& field, const AnsiString& bytes);

    // Performance file: the name of item k (1-20) in ITEMNAME of class 1, number k, cut at
    // 20 bytes on a character boundary and padded with spaces.
    void WriteItemName(int item, const AnsiString& name);
    AnsiString ReadItemName(int item);

private:
    friend class TScoreSave;
    Int64 Offset(int cls, int number, const TScoreField& f) const;
    void WriteAt(Int64 offset, const AnsiString& bytes);
    AnsiString ReadAt(Int64 offset, int length);
    // Makes the writes held back, in their order, after the save's journal logged them all
    // with one sync. Raises EScoreFileError when one cannot be made.
    void Flush();
    void Leave();

    // A save's writes wait here (and reads see them) until the file is closed or its save
    // commits: the disk is then waited for once a group, not once a field.
    std::vector<std::pair<Int64, AnsiString>> pending_;
    std::string native_;
    bool broken_ = false;  // a write failed half way
    TScoreFileKind kind_;
    AnsiString path_;
    int fd_ = -1;
    bool writable_ = false;
    int recordCount_ = 0;
    std::unique_ptr<TScoreSave> ownSave_;
    TScoreSave* save_ = nullptr;  // the save the file's writes belong to
};
