#pragma once
// Column settings of a worksheet: COLINFO records read into one entry per column and written
// back with equal neighbours joined.
#include <functional>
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
    // Taken when a sheet has been read: settings that name every column of the sheet give the
    // writer's default by the run that closes them (gnumeric writes one for every column it
    // has nothing else for), when that run has the default width and nothing else.
    void TakeWritersDefault(const std::function<bool(Word)>& isDefaultWidth);
    // The last column a setting pushed right by count columns from position would reach; -1
    // when nothing moves. Settings that only repeat the default hold nothing to lose: a run of
    // equal settings out to column 256 (writers use it for every further column), and every
    // setting equal to the writer's default, else to unset (a column without a setting).
    Integer LastMovedColumn(Integer position, Integer count, const TColInfo& unset) const;
    // Columns inserted at position (count < 0: deleted); settings past the sheet are dropped.
    void InsertCols(Integer position, Integer count);
    void CalcGuts(TGutsRecord* guts) const;

    void SaveToStream(TStream* stream) const;
    Int64 TotalSize() const;
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const;
    Int64 TotalRangeSize(const TBiffCellRange& range) const;

private:
    std::unique_ptr<TColInfo> writersDefault_;
    // Writes (with a stream) or counts the COLINFO records of entries first..first+count-1.
    Int64 Walk(TStream* stream, int first, int count) const;
    void IncludedRange(const TBiffCellRange& range, int& first, int& count) const;
};
