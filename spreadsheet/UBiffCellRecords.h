#pragma once
// Cell records holding a number, a boolean or error, or only a format; the RK number
// encoding; MULRK and MULBLANK, split into single cells on reading and joined on writing.
#include <cstring>

#include "spreadsheet/UBiffBaseRecords.h"

class TBlankRecord : public TCellRecord {
    ZV_BIFF_RECORD(TBlankRecord)
    TBlankRecord(Word id, TRecordBody body);  // needs 6 bytes
    TBlankRecord(Word row, Word column, Word xf);
    bool CanJoinNext(const TCellRecord* next, Integer lastColumn) const override;
    void SaveFirstMul(TStream* stream, Int64 joinedSize) override;
    void SaveMidMul(TStream* stream) override;
    void SaveLastMul(TStream* stream) override;
    Int64 TotalSizeMid() const override { return 2; }
    Int64 TotalSizeLast() const override { return 4; }
};

class TNumberRecord : public TCellRecord {
    ZV_BIFF_RECORD(TNumberRecord)
    TNumberRecord(Word id, TRecordBody body);  // needs 14 bytes
    TNumberRecord(Word row, Word column, Word xf);
    TBiffVariant GetValue() const override { return GetDoubleAt(6); }
    void GetValueInto(TBiffVariant& value) const override { value = GetDoubleAt(6); }
    void SetValue(const TBiffVariant& value) override;
};

class TRKRecord : public TCellRecord {
    ZV_BIFF_RECORD(TRKRecord)
    TRKRecord(Word id, TRecordBody body);  // needs 10 bytes
    TRKRecord(Word row, Word column, Word xf);
    TBiffVariant GetValue() const override;
    void GetValueInto(TBiffVariant& value) const override;
    // A number without an RK form raises ErrInvalidCellValue; the cell keeps its value.
    void SetValue(const TBiffVariant& value) override;
    Cardinal GetRK() const { return GetCardinalAt(6); }
    void SetRK(Cardinal rk) { SetCardinalAt(6, rk); }
    bool CanJoinNext(const TCellRecord* next, Integer lastColumn) const override;
    void SaveFirstMul(TStream* stream, Int64 joinedSize) override;
    void SaveMidMul(TStream* stream) override;
    void SaveLastMul(TStream* stream) override;
    Int64 TotalSizeMid() const override { return 6; }
    Int64 TotalSizeLast() const override { return 8; }
};

class TBoolErrRecord : public TCellRecord {
    ZV_BIFF_RECORD(TBoolErrRecord)
    TBoolErrRecord(Word id, TRecordBody body);  // needs 8 bytes
    TBoolErrRecord(Word row, Word column, Word xf);
    TBiffVariant GetValue() const override;
    void GetValueInto(TBiffVariant& value) const override;
    void SetValue(const TBiffVariant& value) override;
    static WideString ErrcodeToString(Byte code);
    // An unknown text raises ErrInvalidErrStr.
    static Byte StringToErrcode(const WideString& text);
};

// Decodes an RK value into its number.
double DecodeRK(Cardinal rk);
// True and the RK value when the number has an RK form that reads back exactly.
bool EncodeRK(double number, Cardinal& rk);
bool IsRK(double number);

class TMultipleValueRecord : public TCellRecord {
public:
    using TCellRecord::TCellRecord;
    AnsiString ClassName() const override { return "TMultipleValueRecord"; }
    virtual bool Eof() const = 0;
    // The next single cell, owned by the caller; made in the arena when one is given.
    virtual std::unique_ptr<TCellRecord> ExtractOneRecord(TRecordArena* arena = nullptr) = 0;

    // Bytes per entry of a MULRK (an XF and an RK value) or MULBLANK (an XF) body.
    static std::size_t EntryWidth(Word id) { return id == BiffIds::MULRK ? 6 : 2; }
    // The number of entries of a body of the id; a body the record refuses raises
    // "Record with ID 0x%x is invalid".
    static std::size_t CheckedEntryCount(Word id, const Byte* body, std::size_t size);
    // The body of the single cell of entry i: row, column, then the entry (4 + EntryWidth bytes).
    static void CellBody(Word id, const Byte* body, std::size_t i, Byte* out) {
        const std::size_t width = EntryWidth(id);
        std::memcpy(out, body, 2);
        le::Store16(out + 2, Word(le::Load16(body + 2) + i));
        std::memcpy(out + 4, body + 4 + width * i, width);
    }

protected:
    int position_ = 0;
};

// MULRK (0x00BD): row, first column, n × (XF, RK), last column.
class TMulRKRecord : public TMultipleValueRecord {
    ZV_BIFF_RECORD(TMulRKRecord)
    TMulRKRecord(Word id, TRecordBody body);  // needs 6 + 6n bytes
    int EntryCount() const { return (DataSize() - 6) / 6; }
    bool Eof() const override { return position_ >= EntryCount(); }
    std::unique_ptr<TCellRecord> ExtractOneRecord(TRecordArena* arena = nullptr) override;
};

// MULBLANK (0x00BE): row, first column, n × XF, last column.
class TMulBlankRecord : public TMultipleValueRecord {
    ZV_BIFF_RECORD(TMulBlankRecord)
    TMulBlankRecord(Word id, TRecordBody body);  // needs 6 + 2n bytes
    int EntryCount() const { return (DataSize() - 6) / 2; }
    bool Eof() const override { return position_ >= EntryCount(); }
    std::unique_ptr<TCellRecord> ExtractOneRecord(TRecordArena* arena = nullptr) override;
};
