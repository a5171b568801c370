#pragma once
// The workbook's external references: the SUPBOOK records (this workbook, another file, or
// add-in functions) with the EXTERNNAME records that follow them, and the EXTERNSHEET table
// whose positions 3-D references and tNameX tokens carry.
#include <functional>

#include "spreadsheet/UBiffBaseRecordLists.h"

// The name of one of the workbook's own sheets, by index.
using TSheetNameOf = std::function<WideString(Integer sheet)>;

// SUPBOOK (0x01AE): sheet count (16-bit at 0), then 0x0401 for this workbook, 0x3A01 for
// add-in functions, or the encoded file name and the sheet names as strings with 16-bit counts.
class TSupBookRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TSupBookRecord)
    TSupBookRecord(Word id, TRecordBody body);  // needs 4 bytes
    explicit TSupBookRecord(Word sheetCount);          // a new local one
    bool IsLocal() const { return DataSize() == 4 && GetWordAt(2) == 0x0401; }
    bool IsAddIn() const { return DataSize() == 4 && GetWordAt(2) == 0x3A01; }
    Word SheetCount() const { return GetWordAt(0); }
    // The decoded file name; empty for this workbook and for add-ins.
    WideString BookName() const;
    // Empty for an index outside the book's sheets.
    WideString SheetName(Integer sheet, const TSheetNameOf& localName) const;
    // The text of the 1-based EXTERNNAME; an index outside them raises ErrXlsIndexOutBounds.
    WideString ExternName(Word index) const;
    void AddExternName(std::unique_ptr<TBaseRecord> record) { names_.Add(record.release()); }
    int ExternNameCount() const { return names_.Count(); }
    // Only this workbook's entry counts sheets; others refuse with ErrExcelInvalid.
    void InsertSheets(Integer count);

    void SaveToStream(TStream* stream) override;
    Int64 TotalSize() const override;

protected:
    TBaseRecord* DoCopyTo() const override;

private:
    TBaseRecordList names_;
};

// EXTERNNAME (0x0023): a name of another book or an add-in function, kept as read.
class TExternNameRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TExternNameRecord)
    using TBaseRecord::TBaseRecord;
};

// EXTERNSHEET (0x0017): read into the references' table, which writes it anew.
class TExternSheetRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TExternSheetRecord)
    using TBaseRecord::TBaseRecord;
};

struct TExternRef {
    Word SupBook = 0;
    Word FirstSheet = 0;  // 0xFFFF: a deleted sheet
    Word LastSheet = 0;
};

class TReferences {
public:
    // Loading, in file order.
    void AddSupBook(std::unique_ptr<TSupBookRecord> record);
    // Belongs to the last SUPBOOK; none yet raises ErrExcelInvalid.
    void AddExternName(std::unique_ptr<TBaseRecord> record);
    // Reads the entries across the record's CONTINUE records.
    void AddExternRef(const TBaseRecord& externSheet);

    int ExternRefCount() const { return int(refs_.size()); }
    const TExternRef& ExternRef(Word index) const;
    // The sheet of a single-sheet entry of this workbook, else -1; an index outside the table
    // raises ErrXlsIndexOutBounds with "Sheet Reference".
    Integer GetSheet(Word index) const;
    // The sheets of this workbook an entry names, first..last (-1 for a deleted sheet); false
    // for another workbook or add-ins. An index outside the table raises as GetSheet does.
    bool LocalSheets(Word index, Integer& first, Integer& last) const;
    // The prefix a 3-D reference prints: 'Sheet1'!, 'Sheet1:Sheet3'!, 'C:\dir\[book.xls]Data'!,
    // or nothing for a book without sheets (add-ins); #REF! for a deleted sheet of this
    // workbook. Quotes in names are doubled.
    WideString GetSheetName(Word index, const TSheetNameOf& localName) const;
    // The name a tNameX token prints: the EXTERNNAME of the entry's book; for this workbook,
    // the defined name.
    WideString GetName(Word index, Word nameIndex, const std::function<WideString(Word)>& definedName) const;
    // The entry of this workbook for sheets first..last, added (with the local SUPBOOK when
    // missing) when there is none.
    Integer AddSheet(Integer sheetCount, Integer firstSheet, Integer lastSheet);
    Word SetSheet(Integer sheet);
    // Sheets inserted at first (count < 0: deleted).
    void InsertSheets(Integer firstSheet, Integer count);

    void Clear();
    // Nothing for a workbook without SUPBOOK records or entries.
    void SaveToStream(TStream* stream);
    Int64 TotalSize() const;

private:
    Integer Find(Integer firstSheet, Integer lastSheet) const;
    TBaseRecordList supBooks_;
    std::vector<TExternRef> refs_;
    Integer local_ = -1;
};
