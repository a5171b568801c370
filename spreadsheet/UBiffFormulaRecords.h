#pragma once
// Records that carry token arrays of their own, apart from the formula cell: the defined
// names (NAME), the shared formulas a sheet's cells point at (SHRFMLA), and the lists that
// hold them.
#include "spreadsheet/UBiffBaseRecordLists.h"
#include "spreadsheet/UBiffBaseRecords.h"

// NAME (0x0018): options (16-bit at 0), shortcut (1), name length (1 at 3), formula length
// (16-bit at 4), reserved, sheet (16-bit at 8: 0 for the workbook, else sheet + 1), four text
// lengths, then at 14 the name's option byte and characters, then the formula's tokens.
class TNameRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TNameRecord)
    TNameRecord(Word id, std::vector<Byte> body);  // needs the name and the tokens it announces
    WideString Name() const;
    Byte NameLength() const { return GetByteAt(3); }
    Byte NameOptionFlags() const { return GetByteAt(14); }
    Integer NameSize() const { return 1 + NameLength() * ((NameOptionFlags() & 1) ? 2 : 1); }
    Integer RangeSheet() const { return Integer(GetWordAt(8)) - 1; }
    // The range of a name whose formula starts with a 3-D reference or area; -1 otherwise.
    Integer GetR1() const { return Field(0); }
    Integer GetR2() const { return Field(1); }
    Integer GetC1() const { return Field(2); }
    Integer GetC2() const { return Field(3); }
    // A 3-D reference becomes a 3-D area first; other formulas are left alone.
    void SetR1(Integer v) { SetField(0, v); }
    void SetR2(Integer v) { SetField(1, v); }
    void SetC1(Integer v) { SetField(2, v); }
    void SetC2(Integer v) { SetField(3, v); }
    // The sheet the first 3-D token refers to, through the workbook's references; -1 otherwise.
    Integer RefersToSheet(const std::function<Integer(Word)>& getSheet) const;

    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    // Sheets inserted (count < 0: deleted) at firstSheet move the sheet the name belongs to.
    void ArrangeInsertSheets(Integer firstSheet, Integer count);
    void ArrangeCopySheet(const TSheetInfo& sheetInfo);

private:
    std::size_t TokensAt() const { return 14 + std::size_t(NameSize()); }
    Word TokenLength() const { return GetWordAt(4); }
    Integer Field(int i) const;
    void SetField(int i, Integer v);
    template <class F>
    void Walk(F walk);
};

class TNameRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TNameRecordList"; }
    TNameRecord* Items(int i) const { return static_cast<TNameRecord*>(TBaseRecordList::Items(i)); }
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    void ArrangeInsertSheets(Integer firstSheet, Integer count);
};

// SHRFMLA (0x04BC): first and last row (16-bit at 0 and 2), first and last column (8-bit at
// 4 and 5), reserved, use count, token length (16-bit at 8), tokens from 10. Key is the master
// cell, column * 65536 + row; it is no part of the body.
class TShrFmlaRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TShrFmlaRecord)
    TShrFmlaRecord(Word id, std::vector<Byte> body);  // needs the tokens it announces
    Word FirstRow() const { return GetWordAt(0); }
    Word LastRow() const { return GetWordAt(2); }
    Byte FirstCol() const { return GetByteAt(4); }
    Byte LastCol() const { return GetByteAt(5); }
    Cardinal Key = 0;

protected:
    TBaseRecord* DoCopyTo() const override;
};

// The shared formulas of one sheet while it loads, found by key.
class TShrFmlaRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TShrFmlaRecordList"; }
    TShrFmlaRecord* Items(int i) const { return static_cast<TShrFmlaRecord*>(TBaseRecordList::Items(i)); }
    int Add(TShrFmlaRecord* r) {
        sorted_ = false;
        return TBaseRecordList::Add(r);
    }
    // Sorts by key first when needed.
    bool Find(Cardinal key, int& index);

private:
    bool sorted_ = true;
};
