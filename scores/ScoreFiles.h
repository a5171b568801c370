#pragma once
// Score files: three kinds of dBase III tables built byte for byte in the year's data
// folder, 80 record slots per class, patched and read at computed offsets through the
// stream-file functions rather than the database engine.
//
// Every write is checked: a file that cannot be created or opened raises EScoreFileError
// instead of being written blind, a slot beyond the classes the file declares is refused,
// and a value wider than its field is refused instead of running into the next field.
#include <cstdio>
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
// a partly written file is removed.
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

// One score file opened for reading, or for reading and patching.
class TScoreFile {
public:
    enum TMode { smRead, smReadWrite };
    // Raises EScoreFileError when the file cannot be opened or is no file of the kind.
    TScoreFile(TScoreFileKind kind, const AnsiString& path, TMode mode);
    ~TScoreFile();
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

    // Performance file: the name of item k (1-20) in ITEMNAME of class 1, number k, cut at
    // 20 bytes on a character boundary and padded with spaces.
    void WriteItemName(int item, const AnsiString& name);
    AnsiString ReadItemName(int item);

private:
    Int64 Offset(int cls, int number, const TScoreField& f) const;
    void WriteAt(Int64 offset, const AnsiString& bytes);
    AnsiString ReadAt(Int64 offset, int length);

    TScoreFileKind kind_;
    AnsiString path_;
    std::FILE* file_ = nullptr;
    bool writable_ = false;
    int recordCount_ = 0;
};
