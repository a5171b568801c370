#pragma once
// BIFF8 records: the record base with its CONTINUE chain, row/column and cell records, the
// reading of one record from the workbook stream and its dispatch by id, the reading of
// bytes and strings across CONTINUE records, and the small records of rows, windows and
// page setup that are read and changed in place.
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/Bytes.h"
#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/UBiffRecordArena.h"
#include "spreadsheet/UBiffRecordBody.h"
#include "spreadsheet/UDreMessages.h"

// BIFF8 keeps record bodies at or under this size on writing; longer data continues in
// CONTINUE records.
constexpr std::size_t MaxRecordDataSize = 8224;

namespace BiffIds {
constexpr Word FORMULA = 0x0006, EOF_ = 0x000A, NOTE = 0x001C, HEADER = 0x0014, FOOTER = 0x0015,
               DATEMODE = 0x0022,
               FILEPASS = 0x002F, FONT = 0x0031, EXTERNSHEET = 0x0017, NAME = 0x0018,
               EXTERNNAME = 0x0023, MSODRAWINGGROUP = 0x00EB, MSODRAWING = 0x00EC, SUPBOOK = 0x01AE, CONTINUE = 0x003C, WINDOW1 = 0x003D, DEFCOLWIDTH = 0x0055,
               OBJ = 0x005D, COLINFO = 0x007D, GUTS = 0x0080, WSBOOL = 0x0081,
               BOUNDSHEET = 0x0085, PALETTE = 0x0092, STANDARDWIDTH = 0x0099, SCL = 0x00A0,
               SETUP = 0x00A1, MULRK = 0x00BD, MULBLANK = 0x00BE, OBPROJ = 0x00D3, RSTRING = 0x00D6,
               DBCELL = 0x00D7, XF = 0x00E0, MERGEDCELLS = 0x00E5, SST = 0x00FC,
               LABELSST = 0x00FD, EXTSST = 0x00FF, HLINK = 0x01B8, CODENAME = 0x01BA,
               TXO = 0x01B6, DIMENSIONS = 0x0200, BLANK = 0x0201, NUMBER = 0x0203,
               LABEL = 0x0204, BOOLERR = 0x0205, STRING = 0x0207, ROW = 0x0208,
               INDEX = 0x020B, ARRAY = 0x0221, DEFAULTROWHEIGHT = 0x0225, TABLE = 0x0236,
               WINDOW2 = 0x023E, RK = 0x027E, STYLE = 0x0293, FORMAT = 0x041E,
               SHRFMLA = 0x04BC, SCREENTIP = 0x0800, BOF = 0x0809;
}  // namespace BiffIds

struct TRecordHeader {
    Word Id = 0;
    Word Size = 0;
};

class TContinueRecord;
class TBaseRecordList;

// Declares what every record class has: its name and a new object of its own class made
// from an id and a body (the copy of a record goes through it).
#define ZV_BIFF_RECORD(Name)                                                  \
public:                                                                       \
    AnsiString ClassName() const override { return #Name; }                   \
                                                                              \
protected:                                                                    \
    TBaseRecord* CreateLike(Word id, TRecordBody body) const override {      \
        return new Name(id, std::move(body));                                 \
    }                                                                         \
                                                                              \
public:

class TBaseRecord : public TObject {
public:
    // Loading: the record takes the body. Classes that read fields check the body's size here.
    // Inline: a sheet makes hundreds of thousands of records.
    TBaseRecord(Word id, TRecordBody&& body) : data_(std::move(body)), id_(id) {
        if (data_.size() > 0xFFFF) [[unlikely]]
            TooLong();
    }
    ~TBaseRecord() override;
    AnsiString ClassName() const override { return "TBaseRecord"; }

    // A record of class T in the arena, or on the heap without one. delete serves both: it
    // runs the destructor and gives heap memory back.
    template <class T, class... Args>
    static T* NewIn(TRecordArena* arena, Args&&... args) {
        if (!arena) return new T(std::forward<Args>(args)...);
        static_assert(alignof(T) <= TRecordArena::Alignment);
        T* r = new (*arena) T(std::forward<Args>(args)...);
        static_cast<TBaseRecord*>(r)->inArena_ = true;
        return r;
    }
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void* operator new(std::size_t size, TRecordArena& arena) { return arena.Allocate(size); }
    // For a constructor that raises.
    static void operator delete(void* p) { ::operator delete(p); }
    static void operator delete(void*, TRecordArena&) {}
    static void operator delete(TBaseRecord* p, std::destroying_delete_t);

    Word Id() const { return id_; }
    Word DataSize() const { return Word(data_.size()); }
    const TRecordBody& Data() const { return data_; }
    // Records dropped when read (index and cache records).
    virtual bool Ignored() const { return false; }
    TContinueRecord* Continue() const { return attached_ ? attached_->Continue.get() : nullptr; }
    // The ARRAY or TABLE record of a formula, the screen tip of a hyperlink.
    TBaseRecord* Follower() const { return attached_ ? attached_->Follower.get() : nullptr; }

    // A deep copy; a missing record copies to none.
    static std::unique_ptr<TBaseRecord> CopyTo(const TBaseRecord* record);
    std::unique_ptr<TBaseRecord> CopyTo() const { return CopyTo(this); }
    // Attaches a CONTINUE record (owned); a second one raises ErrInvalidContinue.
    void AddContinue(std::unique_ptr<TContinueRecord> record);
    // Hands over the CONTINUE chain (none when there is none).
    std::unique_ptr<TContinueRecord> DetachContinue() {
        return attached_ ? std::move(attached_->Continue) : nullptr;
    }
    // Keeps a record that belongs to this one; written after the CONTINUE chain.
    virtual void AddFollower(std::unique_ptr<TBaseRecord> record);
    std::unique_ptr<TBaseRecord> TakeFollower() { return attached_ ? std::move(attached_->Follower) : nullptr; }

    // Header, body, CONTINUE chain, follower. A short write raises ErrCantWrite.
    virtual void SaveToStream(TStream* stream);
    virtual Int64 TotalSize() const;
    virtual Int64 TotalSizeNoHeaders() const;

    // Fields of the body; one outside it raises "Record with ID 0x%x is invalid".
    Byte GetByteAt(std::size_t pos) const;
    // Inline: cell lookups and joins read row and column words of every record.
    Word GetWordAt(std::size_t pos) const {
        if (pos > data_.size() || data_.size() - pos < 2) Invalid();
        return le::Load16(data_.data() + pos);
    }
    Cardinal GetCardinalAt(std::size_t pos) const {
        if (pos > data_.size() || data_.size() - pos < 4) Invalid();
        return le::Load32(data_.data() + pos);
    }
    double GetDoubleAt(std::size_t pos) const;
    void SetByteAt(std::size_t pos, Byte v);
    void SetWordAt(std::size_t pos, Word v);
    void SetCardinalAt(std::size_t pos, Cardinal v);
    void SetDoubleAt(std::size_t pos, double v);
    // Adds to a field; a result below 0 or above maximum raises "too many entries".
    void IncWordAt(std::size_t pos, Integer amount, Integer maximum);
    void IncByteAt(std::size_t pos, Integer amount, Integer maximum);
    void IncCardinalAt(std::size_t pos, Integer amount);

protected:
    virtual TBaseRecord* CreateLike(Word id, TRecordBody body) const;
    virtual TBaseRecord* DoCopyTo() const;
    // Replaces the body; one over the BIFF8 limit is refused (its size would not fit).
    void SetData(TRecordBody body);
    void RequireSize(std::size_t minimum) const {
        if (data_.size() < minimum) [[unlikely]]
            Invalid();
    }
    [[noreturn]] void Invalid() const;
    void WriteHeaderAndBody(TStream* stream) const;

    TRecordBody data_;

private:
    [[noreturn]] void TooLong() const;

    // The CONTINUE chain and the follower, apart from the record: few records have either,
    // and a cell record is smaller for it (a sheet has hundreds of thousands).
    struct TAttached {
        std::unique_ptr<TContinueRecord> Continue;
        std::unique_ptr<TBaseRecord> Follower;
    };
    TAttached& Attached();

    Word id_;
    bool inArena_ = false;
    std::unique_ptr<TAttached> attached_;
};

// Writes exactly count bytes or raises "Error writing output file".
void WriteChecked(TStream* stream, const void* buffer, Int64 count);

class TContinueRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TContinueRecord)
    using TBaseRecord::TBaseRecord;
};

// A record dropped on saving (index and cache records).
class TIgnoreRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TIgnoreRecord)
    using TBaseRecord::TBaseRecord;
    bool Ignored() const override { return true; }
    void SaveToStream(TStream*) override {}
    Int64 TotalSize() const override { return 0; }
};

// The cached text of a formula; dropped on saving.
class TStringRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TStringRecord)
    using TBaseRecord::TBaseRecord;
    void SaveToStream(TStream*) override {}
    Int64 TotalSize() const override { return 0; }
    WideString Value() const;
};

// Stands in a record list for a whole other list, which it saves in its place.
class TSubListRecord : public TBaseRecord {
public:
    explicit TSubListRecord(TBaseRecordList* subList);
    AnsiString ClassName() const override { return "TSubListRecord"; }
    void SaveToStream(TStream* stream) override;
    Int64 TotalSize() const override { return 0; }

protected:
    TBaseRecord* CreateLike(Word, TRecordBody) const override { return new TSubListRecord(subList_); }

private:
    TBaseRecordList* subList_;
};

// A record whose body starts with row (offset 0) and column (offset 2).
class TBaseRowColRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TBaseRowColRecord)
    // Refuses a body under 4 bytes.
    TBaseRowColRecord(Word id, TRecordBody&& body) : TBaseRecord(id, std::move(body)) { RequireSize(4); }
    Word GetRow() const { return GetWordAt(0); }
    void SetRow(Word row) { SetWordAt(0, row); }
    Word GetColumn() const { return GetWordAt(2); }
    void SetColumn(Word column) { SetWordAt(2, column); }
    virtual void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos,
                                          Integer colCount, const TSheetInfo& sheetInfo);
    virtual void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset);
};

// The base of every cell record: row, column and XF index (offset 4).
class TCellRecord : public TBaseRowColRecord {
    ZV_BIFF_RECORD(TCellRecord)
    using TBaseRowColRecord::TBaseRowColRecord;
    // A new cell: a zero-filled body of the given size with row, column and XF set.
    TCellRecord(Word id, Word size, Word row, Word column, Word xf);
    Word GetXF() const { return GetWordAt(4); }
    void SetXF(Word xf) { SetWordAt(4, xf); }
    // Moves the row and, unlike other row records, the column too.
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) override;

    virtual TBiffVariant GetValue() const { return {}; }
    // The same value, put into a variant that may keep the buffer of a text read before.
    virtual void GetValueInto(TBiffVariant& value) const { value = GetValue(); }
    virtual void SetValue(const TBiffVariant&) {}
    // Whether this cell and the next one are written as one joined record.
    virtual bool CanJoinNext(const TCellRecord* next, Integer lastColumn) const { return false; }
    virtual void SaveFirstMul(TStream* stream, Int64 joinedSize) { SaveToStream(stream); }
    virtual void SaveMidMul(TStream*) {}
    virtual void SaveLastMul(TStream*) {}
    virtual Int64 TotalSizeFirst() const { return TotalSize(); }
    virtual Int64 TotalSizeMid() const { return TotalSize(); }
    virtual Int64 TotalSizeLast() const { return TotalSize(); }
};

// ---- Reading from the workbook stream ---------------------------------------------------
// The workbook stream held in memory. A sheet has hundreds of thousands of records, each
// followed by a look at the next header: here that look is a load from memory, with no call
// through the stream and no seeking back. Sections that read records of their own read it as
// any other stream.
//
// The bytes may lie in pieces (a document stream whose sectors lie in several places): they
// are read where they lie, and only what a read needs across a piece's end is copied, into
// a block that lives as long as the reader.
class TRecordReader final : public TStream {
public:
    // The rest of the source, copied.
    explicit TRecordReader(TStream* source);
    // Bytes held elsewhere, which stay unchanged while this reads them.
    TRecordReader(const Byte* bytes, std::size_t size) : bytes_(bytes), size_(size), total_(size) {}
    // The same in pieces, read one after another as one run of bytes.
    explicit TRecordReader(std::vector<std::span<const Byte>> pieces);
    ~TRecordReader() override;
    AnsiString ClassName() const override { return "TRecordReader"; }
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() override { return Int64(total_); }

    // The header at the position, not read; false when fewer than 4 bytes remain.
    bool PeekHeader(TRecordHeader& header) { return Have(4) && HeaderAt(pos_, header); }
    // The header after the record whose header is at the position; false as above.
    bool PeekFollowingHeader(TRecordHeader& header) {
        if (!Have(4)) return false;
        const std::size_t next = 4 + std::size_t(le::Load16(bytes_ + pos_ + 2));
        return Have(next + 4) && HeaderAt(pos_ + next, header);
    }
    // The body of the record whose header (header) is at the position, not read; none when
    // fewer bytes remain.
    const Byte* PeekBody(const TRecordHeader& header) {
        return Have(4 + std::size_t(header.Size)) ? bytes_ + pos_ + 4 : nullptr;
    }
    // Reads the header; false when fewer than 4 bytes remain (those are read too).
    bool ReadHeader(TRecordHeader& header) {
        if (!Have(4)) return ToEnd(), false;
        HeaderAt(pos_, header);
        pos_ += 4;
        return true;
    }
    // Reads size bytes and tells where they are; none, having read what remains, when fewer
    // remain (as a stream read does).
    const Byte* ReadBody(std::size_t size) {
        if (!Have(size)) return ToEnd(), nullptr;
        const Byte* p = bytes_ + pos_;
        pos_ += size;
        return p;
    }
    // The bytes at hand from the position on, without joining pieces: a record and the header
    // after it mostly lie there whole. Skip moves past count of them (count at most their size).
    std::span<const Byte> AtHand() const { return {bytes_ + pos_, size_ - pos_}; }
    void Skip(std::size_t count) { pos_ += count; }

private:
    bool HeaderAt(std::size_t at, TRecordHeader& header) const {
        if (at > size_ || size_ - at < 4) return false;
        header.Id = le::Load16(bytes_ + at);
        header.Size = le::Load16(bytes_ + at + 2);
        return true;
    }
    // Whether count bytes from the position lie together in the bytes at hand; across a
    // piece's end they are joined first.
    bool Have(std::size_t count) { return size_ - pos_ >= count || Join(count); }
    bool Join(std::size_t count);
    // The bytes at hand become those holding the stream's offset at: the block at hand where
    // it holds it, else (Locate) the piece that does; Locate returns the piece's index.
    void MoveTo(std::size_t at);
    std::size_t Locate(std::size_t at);
    void ToEnd() { MoveTo(total_); }

    std::unique_ptr<Byte[]> owned_;
    // The bytes at hand and the position in them; base_ is their offset in the whole.
    const Byte* bytes_ = nullptr;
    std::size_t size_ = 0, pos_ = 0, base_ = 0, total_ = 0;
    // Bytes in pieces: each one's offset in the whole, and the blocks joined across them.
    std::vector<std::span<const Byte>> pieces_;
    std::vector<std::size_t> starts_;
    std::vector<std::unique_ptr<Byte[]>> joined_;
};

// Reads a 4-byte record header; false when fewer than 4 bytes remain.
bool ReadRecordHeader(TStream* stream, TRecordHeader& header);
// Reads the body of the record whose header was just read, makes the record of the id's
// class and attaches what belongs to it (CONTINUE records, a formula's ARRAY or TABLE
// record, a hyperlink's screen tip). A short body raises ErrExcelInvalid, an encrypted
// workbook ErrFileIsPasswordProtected.
// With an arena, the record itself (not its CONTINUE records or followers) is made there.
std::unique_ptr<TBaseRecord> LoadRecord(TStream* stream, const TRecordHeader& header,
                                        TRecordArena* arena = nullptr);
// The same from memory.
std::unique_ptr<TBaseRecord> LoadRecord(TRecordReader& reader, const TRecordHeader& header,
                                        TRecordArena* arena = nullptr);
// The same with the longer bodies (CONTINUE records' too) left where the reader holds them,
// not copied: for a record that is read and dropped while the reader's bytes stay (a large
// shared-string table is a megabyte of bodies).
std::unique_ptr<TBaseRecord> LoadRecordView(TRecordReader& reader, const TRecordHeader& header);
// Whether LoadRecord looks at a record of the id with the record before it: a CONTINUE
// record, an ARRAY or TABLE and a screen tip belong to it, a STRING must follow a formula.
inline bool IsAttachedRecord(Word id) {
    return id == BiffIds::CONTINUE || id == BiffIds::ARRAY || id == BiffIds::TABLE ||
           id == BiffIds::SCREENTIP || id == BiffIds::STRING;
}
// A record of the id's class from a body, without reading any stream.
std::unique_ptr<TBaseRecord> CreateRecord(Word id, TRecordBody body, TRecordArena* arena = nullptr);

// Copies count bytes from the record's body at the position, continuing into its CONTINUE
// chain; record and position follow the read. With no target it only skips. Running past
// the chain, or a position beyond the body, raises "Error reading record".
void ReadMem(const TBaseRecord*& record, std::size_t& pos, std::size_t count, void* target);
// Reads the characters of a BIFF8 string whose count and option byte have been read; each
// piece that starts a CONTINUE record begins with its own option byte. s8 and s16 must hold
// count characters. The result is 16-bit when bit 0 of resultFlags is set.
void ReadStr(const TBaseRecord*& record, std::size_t& pos, AnsiString& s8, WideString& s16,
             Byte& pieceFlags, Byte& resultFlags, std::size_t& done, std::size_t count);
// Bytes left in the record's body from the position and in its CONTINUE chain.
UInt64 BytesLeft(const TBaseRecord* record, std::size_t pos);

// ---- Rows, windows, page setup ----------------------------------------------------------
// The fields of a ROW body (16 bytes) read in place: from a ROW record, or from a row kept
// as its bytes (TRowRecordList), alike.
struct TRowView {
    const Byte* Body;
    Word MinCol() const { return le::Load16(Body + 2); }
    Word MaxCol() const { return le::Load16(Body + 4); }
    Word Height() const { return le::Load16(Body + 6); }
    Word Options() const { return le::Load16(Body + 12); }
    bool IsHidden() const { return Body[12] & 0x20; }
    bool IsAutoHeight() const { return !(Body[12] & 0x40); }
    bool IsFormatted() const { return Body[12] & 0x80; }
    Word XF() const { return IsFormatted() ? Word(le::Load16(Body + 14) & 0x0FFF) : 15; }
    bool IsModified() const { return Body[12] != 0 || Body[13] != 1; }
};

class TRowRecord : public TBaseRowColRecord {
    ZV_BIFF_RECORD(TRowRecord)
    static constexpr std::size_t BodySize = 16;
    TRowRecord(Word id, TRecordBody body);  // needs the whole 16-byte body
    explicit TRowRecord(Word row);
    // The body is always whole (the constructor sees to it).
    TRowView View() const { return {Data().data()}; }
    Word GetHeight() const { return View().Height(); }
    void SetHeight(Word h) { SetWordAt(6, h); }
    Word GetMinCol() const { return View().MinCol(); }
    void SetMinCol(Word c) { SetWordAt(2, c); }
    Word GetMaxCol() const { return View().MaxCol(); }
    void SetMaxCol(Word c) { SetWordAt(4, c); }
    Word GetXF() const { return View().XF(); }
    void SetXF(Word xf);
    Word GetOptions() const { return View().Options(); }
    void SetOptions(Word o) { SetWordAt(12, o); }
    void SetRowOutlineLevel(int level);
    void Hide(bool hidden);
    bool IsHidden() const { return View().IsHidden(); }
    void ManualHeight() { SetByteAt(12, GetByteAt(12) | 0x40); }
    void AutoHeight() { SetByteAt(12, GetByteAt(12) & ~0x40); }
    bool IsAutoHeight() const { return View().IsAutoHeight(); }
    bool IsFormatted() const { return View().IsFormatted(); }
    bool IsModified() const { return View().IsModified(); }
    // Saves with MinCol and MaxCol kept to the columns; both are restored afterwards.
    void SaveRangeToStream(TStream* stream, Integer firstColumn, Integer lastColumn);
};

class TWindow1Record : public TBaseRecord {
    ZV_BIFF_RECORD(TWindow1Record)
    using TBaseRecord::TBaseRecord;
    Word GetActiveSheet() const { return GetWordAt(10); }
    void SetActiveSheet(Word index);
    Word GetFirstSheetVisible() const { return GetWordAt(12); }
    void SetFirstSheetVisible(Word index) { SetWordAt(12, index); }
};

class TWindow2Record : public TBaseRecord {
    ZV_BIFF_RECORD(TWindow2Record)
    using TBaseRecord::TBaseRecord;
    bool GetSelected() const { return GetWordAt(0) & 0x0200; }
    void SetSelected(bool v);
    bool GetShowGridLines() const { return GetWordAt(0) & 0x0002; }
    void SetShowGridLines(bool v);
    bool GetShowGridHeaders() const { return GetWordAt(0) & 0x0004; }
    void SetShowGridHeaders(bool v);
    // A chart sheet's 10-byte window record has no zoom field: it reads 100 and a new zoom
    // is not stored.
    Word GetSheetZoom() const;
    void SetSheetZoom(Integer zoom);

protected:
    TBaseRecord* DoCopyTo() const override;
};

class TSCLRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TSCLRecord)
    using TBaseRecord::TBaseRecord;
    explicit TSCLRecord(Integer zoom);
    Integer GetZoom() const;
    void SetZoom(Integer zoom);
};

#pragma pack(push, 1)
struct TSetupRec {
    Word PaperSize;
    Word Scale;
    Word PageStart;
    Word FitWidth;
    Word FitHeight;
    Word GrBit;
    Word Resolution;
    Word VResolution;
    double HeaderMargin;
    double FooterMargin;
    Word Copies;
};
#pragma pack(pop)
static_assert(sizeof(TSetupRec) == 34, "SETUP body is 34 bytes");

class TSetupRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TSetupRecord)
    using TBaseRecord::TBaseRecord;
    TSetupRec GetValue() const;
    void SetValue(const TSetupRec& v);  // the body must be 34 bytes
    Word GetScale() const;
    void SetScale(Word scale);
    Word GetFitWidth() const { return GetWordAt(6); }
    void SetFitWidth(Word v) { SetWordAt(6, v); }
    Word GetFitHeight() const { return GetWordAt(8); }
    void SetFitHeight(Word v) { SetWordAt(8, v); }
    Word GetPrintOptions() const { return GetWordAt(10); }
    void SetPrintOptions(Word v) { SetWordAt(10, v); }
    double GetHeaderMargin() const { return GetDoubleAt(16); }
    void SetHeaderMargin(double v) { SetDoubleAt(16, v); }
    double GetFooterMargin() const { return GetDoubleAt(24); }
    void SetFooterMargin(double v) { SetDoubleAt(24, v); }
};

class TMarginRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TMarginRecord)
    using TBaseRecord::TBaseRecord;
    double GetValue() const { return GetDoubleAt(0); }
    void SetValue(double inches);  // the body must be 8 bytes
};

class TPageHeaderFooterRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TPageHeaderFooterRecord)
    using TBaseRecord::TBaseRecord;
    WideString GetText() const;
    // The caller corrects the owning list's size.
    void SetText(const WideString& text);
};
class TPageHeaderRecord : public TPageHeaderFooterRecord {
    ZV_BIFF_RECORD(TPageHeaderRecord)
    using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
};
class TPageFooterRecord : public TPageHeaderFooterRecord {
    ZV_BIFF_RECORD(TPageFooterRecord)
    using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
};

class TPrintGridLinesRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TPrintGridLinesRecord)
    using TBaseRecord::TBaseRecord;
    bool GetValue() const { return GetWordAt(0) == 1; }
    void SetValue(bool v) { SetWordAt(0, v ? 1 : 0); }
};

class TWsBoolRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TWsBoolRecord)
    using TBaseRecord::TBaseRecord;
    Word GetValue() const { return GetWordAt(0); }
    void SetValue(Word v) { SetWordAt(0, v); }
    bool GetFitToPage() const { return GetByteAt(1) & 1; }
    void SetFitToPage(bool v);
};

class TDefColWidthRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TDefColWidthRecord)
    using TBaseRecord::TBaseRecord;
    Word Width() const { return GetWordAt(0); }
};

class TStandardWidthRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TStandardWidthRecord)
    using TBaseRecord::TBaseRecord;
    Word Width() const { return GetWordAt(0); }
};

class TDefRowHeightRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TDefRowHeightRecord)
    using TBaseRecord::TBaseRecord;
    Word Height() const { return GetWordAt(2); }
};

// The used area of a sheet: rows FirstRow..LastRow-1, columns FirstCol..LastCol-1.
struct TDimensionsRec {
    Cardinal FirstRow = 0;
    Cardinal LastRow = 0;
    Word FirstCol = 0;
    Word LastCol = 0;
    Word Extra = 0;
};

class TDimensionsRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TDimensionsRecord)
    using TBaseRecord::TBaseRecord;
    TDimensionsRec Dim() const;
    void SetDim(const TDimensionsRec& d);
};
