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
    TNameRecord(Word id, TRecordBody body);  // needs the name and the tokens it announces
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
    // The formula as the printer takes it: the token length, the tokens, what follows them.
    std::vector<Byte> Formula() const;

    // True when the name reaches other cells than before (not only the same ones moved).
    bool ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    // Sheets inserted (count < 0: deleted) at firstSheet move the sheet the name belongs to.
    void ArrangeInsertSheets(Integer firstSheet, Integer count);
    void ArrangeCopySheet(const TSheetInfo& sheetInfo);
    // Names deleted: the names it names take their new indexes (::RenumberNames). True when
    // it reaches other cells now: a name it named went, or its tokens cannot be walked.
    bool RenumberNames(const TSheetInfo& sheetInfo);

private:
    bool IsPrintTitles() const;
    void KeepPrintTitles(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount, const TSheetInfo& sheetInfo);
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
    // Answers the names (1-based) that reach other cells than before.
    std::vector<Word> ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                               const TSheetInfo& sheetInfo);
    void ArrangeInsertSheets(Integer firstSheet, Integer count);
    // count sheets inserted at dest. With a source, each name of the source sheet (its own,
    // or a workbook-wide one whose range is on it) gets count copies, the k-th for sheet
    // dest + k, appended so that the indexes formulas hold stay; sheetInfo's FormulaSheet is
    // the source's index after the insertion. The copies are made before anything changes.
    // The copies made: the name copied (1-based), its copy and the sheet the copy is for.
    struct TNameCopy {
        Word From, To;
        Integer Sheet;
    };
    std::vector<TNameCopy> InsertSheets(Integer source, Integer dest, Integer count, const TSheetInfo& sheetInfo);
};

// SHRFMLA (0x04BC): first and last row (16-bit at 0 and 2), first and last column (8-bit at
// 4 and 5), reserved, use count, token length (16-bit at 8), tokens from 10. Key is the master
// cell, column * 65536 + row; it is no part of the body.
class TShrFmlaRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TShrFmlaRecord)
    TShrFmlaRecord(Word id, TRecordBody body);  // needs the tokens it announces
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

// The cell range at the start of an ARRAY or TABLE body: 16-bit first and last row at 0
// and 2, 8-bit first and last column at 4 and 5. Lines at or after rowFrom (colFrom) grow by
// the delta; one pushed off the sheet raises ErrTooManyEntries and changes nothing.
void MoveRangeHeader(std::vector<Byte>& body, Integer rowFrom, Integer rowDelta, Integer colFrom, Integer colDelta);

// ARRAY (0x0221): the range of an array formula, options, and its tokens (length at 12,
// tokens from 14); kept by the master cell.
class TArrayRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TArrayRecord)
    TArrayRecord(Word id, TRecordBody body);  // needs the tokens it announces
    // The range and the references move with the cells; a token the walk cannot pass raises
    // ETokenException and changes nothing. reachChanged as the token walk sets it.
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo, bool* reachChanged = nullptr);
    std::size_t TokensAt() const { return 14; }
    Word TokenLength() const { return GetWordAt(12); }
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset);
    // As TFormulaRecord::RenumberNames; a token the walk cannot pass raises ETokenException
    // and changes nothing.
    void RenumberNames(const TSheetInfo& sheetInfo, bool& lost);
};

// TABLE (0x0236): the range of a data table, options at 6, the row input cell (8, 10) and
// the column input cell (12, 14).
class TTableRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TTableRecord)
    TTableRecord(Word id, TRecordBody body);  // needs 16 bytes; marks it to calculate
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset);
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount);

private:
    void Move(Integer rowFrom, Integer rowDelta, Integer colFrom, Integer colDelta);
};

// FORMULA (0x0006): row, column, XF, the cached result (8 bytes at 6), options (16-bit at 14,
// bit 1: calculate on open), reserved, token length (16-bit at 20), tokens from 22, then the
// extra data of array constants.
//
// The result read from the file is kept and written back, with its STRING record, while the
// formula reaches the same cells: tokens as read, or references only moved with their cells
// by an insertion or deletion. A change of the cells it reaches (a reference made #REF!, an
// area grown or shrunk, a copy elsewhere, a copied sheet) resets the result to "not
// calculated" (an empty text result), so that a reader that does not calculate never shows a
// stale value, nor a number or an error the formula does not give. Other changes of what a formula reaches (cells set, cells moving under a whole
// column or a name, a formula it reaches reset) are found by the workbook (TWorkbook).
class TFormulaRecord : public TCellRecord {
    ZV_BIFF_RECORD(TFormulaRecord)
    TFormulaRecord(Word id, TRecordBody body);  // needs 22 bytes and the tokens it announces
    // A new formula: tokens holds the 16-bit length and the tokens. A number or boolean value
    // is stored as the result; any other leaves it "not calculated".
    TFormulaRecord(Word row, Word column, Word xf, const std::vector<Byte>& tokens, const TBiffVariant& value);
    ~TFormulaRecord() override;

    TBiffVariant GetValue() const override { return value_; }
    // The stored result becomes "not calculated" and its STRING record goes; the cached value
    // stays what was read.
    void ForgetResult();
    void SetFormulaValue(const TBiffVariant& value) { value_ = value; }
    Word TokenLength() const { return GetWordAt(20); }

    // The ARRAY or TABLE record that follows the formula in the stream (its follower).
    void SetArrayRecord(std::unique_ptr<TBaseRecord> record) { AddFollower(std::move(record)); }
    TArrayRecord* ArrayRecord() const;
    TTableRecord* TableRecord() const;
    // The STRING record of a text result: its text becomes the cached value.
    void SetStringRecord(std::unique_ptr<TBaseRecord> record);

    // True when the tokens are only a tExp; key is the master cell, column * 65536 + row.
    bool IsExp(Cardinal& key) const;
    // Takes the shared formula's tokens (from its body's offset 8) as the cell's own.
    void MixShared(const std::vector<Byte>& sharedBody);

    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) override;
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) override;
    // On a copied sheet: 3-D references to the source (the formula sheet) point at the copy
    // (the insertion sheet).
    void ArrangeCopySheet(const TSheetInfo& sheetInfo);
    // Names deleted: its name tokens and its array's take the names' new indexes
    // (::RenumberNames). When a name it named went, or its tokens cannot be walked (they are
    // then left), its result is reset and true answered.
    bool RenumberNames(const TSheetInfo& sheetInfo);

    void SaveToStream(TStream* stream) override;
    Int64 TotalSize() const override;

protected:
    TBaseRecord* DoCopyTo() const override;

private:
    // Runs a walk over a copy of the tokens; a token it cannot pass raises ErrBadFormula.
    template <class F>
    std::vector<Byte> Walked(std::vector<Byte> body, F walk) const;
    // sameCells: the new tokens reach the cells the old ones did, so the result holds.
    void TakeTokens(std::vector<Byte> body, bool sameCells = false);

    TBiffVariant value_;
    std::unique_ptr<TBaseRecord> string_;
};

// A FORMULA body as loaded can stay its bytes in its row until somebody asks for its record
// (TCellSlot): a sheet saved by some programs holds a formula in every row, and reading the
// values needs none of them made. That takes a body that holds the tokens it announces and
// does not stand for a shared or table formula, whose tokens are found when the sheet ends.
bool KeepsLoadedFormula(const Byte* body, std::size_t size);
// The kept body as its record would hold it (asking to be calculated on open).
void MarkLoadedFormula(Byte* body);
// The result stored in a FORMULA body, as its record gives it before anything is calculated.
TBiffVariant StoredFormulaResult(const Byte* body);
