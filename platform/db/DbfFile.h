#pragma once
// dBase III table files: the header, field descriptors and records, byte for byte, and the
// record stores the datasets read through (an open table file, or a query result in memory).
#include <memory>
#include <vector>

#include "platform/db/DBErrors.h"

class TFileLock;

// One field descriptor. Type is 'C' (text), 'N' (number as right-aligned text), 'D'
// (date as YYYYMMDD) or 'L' (logical); 'F' is read as 'N'.
struct TDbfFieldDef {
    AnsiString Name;   // ASCII, at most 10 characters
    char Type = 'C';
    int Length = 0;    // bytes in the record
    int Decimals = 0;
    int Offset = 0;    // from the start of the record (byte 0 is the deleted flag)
};

// Builds a descriptor; Offset is filled in when a layout is laid out.
inline TDbfFieldDef DbfField(const AnsiString& name, char type, int length, int decimals = 0) {
    return TDbfFieldDef{name, type, length, decimals, 0};
}

// Field bytes to values and back. Text is CP949.
namespace dbf {

// Sets every Offset and returns the record length (1 + the field lengths). Raises
// EDatabaseError for a descriptor a dBase III table cannot hold.
int LayOut(std::vector<TDbfFieldDef>& fields);

// Bytes of the header of a table of n fields (descriptors and terminator included).
inline std::size_t HeaderLength(int n) { return 32 + 32 * std::size_t(n) + 1; }
// Writes the header and field descriptors of laid-out fields into out (HeaderLength bytes):
// the last-update date, the record count and length, and a flag byte in the first
// descriptor (byte 12) that some writers set.
void WriteHeader(char* out, const std::vector<TDbfFieldDef>& fields, Cardinal recordCount, int recordLength,
                 TDateTime lastUpdate, Byte firstFieldFlag = 0);

// Text of a C field: up to the first NUL, trailing blanks removed.
AnsiString DecodeText(const char* p, int len);
// True when the bytes are only blanks and NULs: an empty N, D or L field.
bool IsBlank(const char* p, int len);
// The number in an N field; false when it is blank or not a number.
bool DecodeNumber(const char* p, int len, double& out);

// Fills a C field: cut at the width on a character boundary, padded with blanks.
void EncodeText(char* p, int len, const AnsiString& s);
// Fills an N field right-aligned with the field's decimals; false (field untouched) when the
// text would not fit the width.
bool EncodeNumber(char* p, const TDbfFieldDef& f, double v);
bool EncodeInteger(char* p, const TDbfFieldDef& f, Int64 v);
void EncodeBlank(char* p, int len);
// Fills a field of any type from text as a user would type it ("" is blank). Raises
// EDatabaseError naming the field when the text is no value of the field's type or does
// not fit.
void EncodeFromText(char* p, const TDbfFieldDef& f, const AnsiString& text);

}  // namespace dbf

// Records as the datasets see them: a fixed record length, the deleted flag first.
class TRecordStore {
public:
    virtual ~TRecordStore() = default;
    // The file as the program named it, or a description of a query result.
    virtual const AnsiString& Name() const = 0;
    virtual const std::vector<TDbfFieldDef>& Fields() const = 0;
    virtual int RecordLength() const = 0;
    virtual int RecordCount() const = 0;
    // Valid until the next write or refresh of the store.
    virtual const char* Record(int index) const = 0;
    virtual bool ReadOnly() const = 0;
    // Why a store that names a file is read-only (the system's words), or "".
    virtual AnsiString ReadOnlyReason() const { return AnsiString(); }
    // Writes the listed fields of rec (a whole record image) into record index, in place.
    virtual void WriteFields(int index, const char* rec, const std::vector<int>& fields) = 0;
    virtual void WriteDeleted(int index, bool deleted) = 0;
    // Adds rec at the end; returns its index.
    virtual int Append(const char* rec) = 0;
    // Picks up changes made to the file by others; a no-op for memory stores.
    virtual void Refresh() {}

    bool Deleted(int index) const { return Record(index)[0] == '*'; }
    // Index of the field of that name (case-insensitive), -1 when there is none.
    int FieldIndex(const AnsiString& name) const;
};

// An open table file. Every dataset of this process that opens the same file shares one
// instance, so a change posted through one is seen by the others at once; writes go to the
// file immediately and touch only the bytes that changed, save in a batch. A file that
// another writer put in the table's place (a batch's commit) is followed: the view moves to
// it at the next refresh or change. A table is opened, and a replacing file followed, the
// way a write would reach it: never through a link that another user made in a shared folder
// (FollowLinks), which is refused with the reason.
class TDbfFile : public TRecordStore {
public:
    // path is the program's (Windows-style) name of the file. Raises EDBEngineError naming
    // the file when it is missing or damaged.
    static std::shared_ptr<TDbfFile> Open(const AnsiString& path);
    // Writes a new table with the given records (values as text, one per field, as
    // dbf::EncodeFromText takes them), replacing any file of that name at once.
    static void Create(const AnsiString& path, const std::vector<TDbfFieldDef>& fields,
                       const std::vector<std::vector<AnsiString>>& records = {});
    // The bytes Create writes, with the given last-update date.
    static std::vector<char> Build(std::vector<TDbfFieldDef> fields,
                                   const std::vector<std::vector<AnsiString>>& records,
                                   TDateTime lastUpdate);

    ~TDbfFile() override;
    const AnsiString& Name() const override { return name_; }
    const std::vector<TDbfFieldDef>& Fields() const override { return fields_; }
    int RecordLength() const override { return recordLength_; }
    int RecordCount() const override { return recordCount_; }
    const char* Record(int index) const override;
    bool ReadOnly() const override { return fd_ < 0 || !writable_; }
    AnsiString ReadOnlyReason() const override;
    void WriteFields(int index, const char* rec, const std::vector<int>& fields) override;
    void WriteDeleted(int index, bool deleted) override;
    int Append(const char* rec) override;
    void Refresh() override;

    // A batch: the changes from BeginBatch on are kept in memory, the table locked against
    // other writers all along; CommitBatch writes the whole table to a file beside it and puts
    // that in its place at once, so that a kill or a failure leaves the old table or the new
    // one, never some records of each. Where the new file could not keep the table's owner,
    // group and mode, or the folder refuses it, the table is rewritten in place under its
    // undo journal (undo::RewriteInPlace), which the next open or change rolls back when the
    // writer was killed: nobody who could write the table before loses that. A failure to
    // write raises EDBEngineError with the table as it was; a failure to read the new table
    // back raises EDBCommittedError. RollbackBatch (or the end of the view) drops them.
    void BeginBatch();
    void CommitBatch();
    void RollbackBatch();
    bool InBatch() const { return batchLock_ != nullptr; }

    int HeaderLength() const { return headerLength_; }
    // The header's last-update date.
    TDateTime LastUpdate() const;

private:
    struct Layout;
    TDbfFile(AnsiString name, std::string nativePath);
    // Reads the whole file again. A damaged file raises and keeps the view; a file whose
    // record layout changed closes the view (no records, nothing writable) and raises.
    void Load();
    Layout Parse(const std::vector<char>& image) const;
    void CloseView();
    // The table's lock (flock) for one change, with the view brought up to date under it;
    // raises when it is read-only or another process holds the lock too long.
    std::unique_ptr<TFileLock> LockForChange();
    void CheckRecord(int index) const;
    // True when the table's name now gives another file than the open one.
    bool Replaced() const;
    // Moves the view to the file the table's name now gives (a no-op when it is the same).
    // A file that cannot be opened raises when refuse is set, and keeps the view otherwise.
    void FollowReplaced(bool refuse);
    // The file a write of the table reaches: raises for a link another user planted.
    std::string WriteTarget() const;
    // Opens the table's file as Open does: for writing when it may, else for reading.
    // target: the file the name leads to.
    static int OpenFile(const AnsiString& name, const std::string& native, bool& writable, std::string& target,
                        int* writeError = nullptr);
    void WriteAt(Int64 pos, const char* data, std::size_t n);
    void ReadAt(Int64 pos, char* data, std::size_t n) const;
    void Touch();
    void RememberStat();
    [[noreturn]] void Damaged(const AnsiString& what) const;

    AnsiString name_;
    std::string native_;
    int fd_ = -1;
    bool writable_ = false;
    int writeError_ = 0;  // what refused opening the file for writing
    bool closed_ = false;
    std::vector<char> image_;
    std::vector<TDbfFieldDef> fields_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    int recordCount_ = 0;
    Int64 statSize_ = -1;
    Int64 statMtime_ = -1;
    std::weak_ptr<TDbfFile> self_;  // as the process's open files know it
    std::unique_ptr<TFileLock> batchLock_;
    std::vector<char> batchBase_;  // the image when the batch began
    int batchBaseCount_ = 0;
};

// A query result: records held in memory, read-only.
class TMemoryStore : public TRecordStore {
public:
    TMemoryStore(AnsiString name, std::vector<TDbfFieldDef> fields);
    const AnsiString& Name() const override { return name_; }
    const std::vector<TDbfFieldDef>& Fields() const override { return fields_; }
    int RecordLength() const override { return recordLength_; }
    int RecordCount() const override { return int(data_.size() / std::size_t(recordLength_)); }
    const char* Record(int index) const override;
    bool ReadOnly() const override { return true; }
    void WriteFields(int, const char*, const std::vector<int>&) override;
    void WriteDeleted(int, bool) override;
    int Append(const char* rec) override;  // used while the result is built
    // Reserves room for n records.
    void Reserve(int n) { data_.reserve(std::size_t(n) * std::size_t(recordLength_)); }

private:
    AnsiString name_;
    std::vector<TDbfFieldDef> fields_;
    int recordLength_ = 1;
    std::vector<char> data_;
};
