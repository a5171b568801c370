#pragma once
// Column settings of a worksheet: COLINFO records read into one entry per column and written
// back with equal neighbours joined.
#include <memory>

#include "spreadsheet/UBiffBaseRecordLists.h"

class TGutsRecord;

// COLINFO (0x007D): first column, last column, width, XF, options, reserved.
class TColInfoRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TColInfoRecord)
    TColInfoRecord(Word id, TRecordBody body);  // needs the columns, width, XF and options
};

class TColInfo : public TObject {
public:
    TColInfo(Word column, Word width, Word xf, Word options)
        : Column(column), Width(width), XF(xf), Options(options) {}
    AnsiString ClassName() const override { return "TColInfo"; }
    bool IsEqual(const TColInfo& other) const {
        return Width == other.Width && XF == other.XF && Options == other.Options;
    }
    int GetColOutlineLevel() const { return (Options >> 8) & 7; }
    void SetColOutlineLevel(int level) { Options = Word((Options & ~0x0700) | (level & 7) << 8); }
    bool IsHidden() const { return Options & 1; }

    Word Column, Width, XF, Options;
};

class TColInfoList : public TBaseList {
public:
    // Columns a COLINFO may name: 0 to 255, and 256, which some writers use for the end.
    static constexpr int LastColumn = 256;

    AnsiString ClassName() const override { return "TColInfoList"; }
    TColInfo* Items(int i) const { return static_cast<TColInfo*>(TList::Items(i)); }
    TColInfo* GetItems(int i) const { return Items(i); }
    void Insert(int index, TColInfo* item) { TList::Insert(index, item); }
    // Sorted by column at all times; index is where the column is or belongs.
    bool Find(Integer column, int& index) const;
    // One entry per column of the record's range (columns past LastColumn are dropped); an
    // entry replaces the earlier settings of its column. The record is freed.
    void AddRecord(std::unique_ptr<TBaseRecord> record);
    // The column's settings, or none.
    TColInfo* Column(Integer column) const;
    void CopyFrom(const TColInfoList& other);
    // Columns inserted at position (count < 0: deleted); settings pushed past the sheet's last
    // column are cut, as a width holds no content.
    void InsertCols(Integer position, Integer count);
    void CalcGuts(TGutsRecord* guts) const;

    void SaveToStream(TStream* stream) const;
    Int64 TotalSize() const;
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const;
    Int64 TotalRangeSize(const TBiffCellRange& range) const;

private:
    // Writes (with a stream) or counts the COLINFO records of entries first..first+count-1.
    Int64 Walk(TStream* stream, int first, int count) const;
    void IncludedRange(const TBiffCellRange& range, int& first, int& count) const;
};
