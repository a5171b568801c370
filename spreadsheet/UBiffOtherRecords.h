#pragma once
// Small records of the globals and sheets: BOUNDSHEET, CODENAME, OBPROJ, GUTS, OBJ and TXO.
#include "spreadsheet/UBiffBaseRecords.h"

// BOUNDSHEET (0x0085): BOF offset (32-bit at 0), option flags (16-bit at 4), the sheet name
// as a string with a 1-byte count at 6.
class TBoundSheetRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TBoundSheetRecord)
    TBoundSheetRecord(Word id, TRecordBody body);  // needs offset, flags and name header
    // A name of 256 characters or more raises ErrInvalidStringRecord.
    TBoundSheetRecord(Word optionFlags, const WideString& name);
    WideString GetSheetName() const;
    void SetSheetName(const WideString& name);
    Word GetOptionFlags() const { return GetWordAt(4); }
    void SetOptionFlags(Word flags) { SetWordAt(4, flags); }
    void SetOffset(Cardinal offset) { SetCardinalAt(0, offset); }
    Cardinal GetOffset() const { return GetCardinalAt(0); }
};

// CODENAME (0x01BA): the body is the code name with a 2-byte count.
class TCodeNameRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TCodeNameRecord)
    using TBaseRecord::TBaseRecord;
    explicit TCodeNameRecord(const WideString& name);
    WideString GetSheetName() const;
    void SetSheetName(const WideString& name);
};

class TObProjRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TObProjRecord)
    using TBaseRecord::TBaseRecord;
};

// GUTS (0x0080): outline area sizes and depths; the flag asks for the levels to be recomputed
// before saving.
class TGutsRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TGutsRecord)
    TGutsRecord(Word id, TRecordBody body);  // needs the 8-byte body
    void SetRowLevel(int level);
    void SetColLevel(int level);
    Word GetRowLevel() const { return GetWordAt(4); }
    Word GetColLevel() const { return GetWordAt(6); }
    bool RecalcNeeded = false;

protected:
    TBaseRecord* DoCopyTo() const override;
};

// OBJ (0x005D): keeps the type of its first sub-record and, for the common object data
// (0x0015), the object type.
class TObjRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TObjRecord)
    TObjRecord(Word id, TRecordBody body);
    Word SubRecordType = 0;
    Word ObjectType = 0;
};

class TTXORecord : public TBaseRecord {
    ZV_BIFF_RECORD(TTXORecord)
    using TBaseRecord::TBaseRecord;
    // A new text object: 18 zero bytes with the option flags 0x0212.
    TTXORecord();
};
