#pragma once
// Manual page breaks of a worksheet: horizontal breaks above rows and vertical breaks left
// of columns, read from their records and written back sorted.
#include <vector>

#include "spreadsheet/UBiffBaseRecords.h"

namespace BiffIds {
constexpr Word VERTICALPAGEBREAKS = 0x001A, HORIZONTALPAGEBREAKS = 0x001B;
}

// HORIZONTALPAGEBREAKS and VERTICALPAGEBREAKS: a count, then 6 bytes per break.
class TPageBreakRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TPageBreakRecord)
    TPageBreakRecord(Word id, TRecordBody body);  // the count must fit the body
    int Count() const { return GetWordAt(0); }
};

// One break: the row (column) it falls before, and the columns (rows) it spans.
struct TPageBreak {
    Word Position = 0, First = 0, Last = 0;
};

class TPageBreakList {
public:
    // Breaks of one kind a sheet may hold.
    static constexpr int MaxBreaks = 1026;

    // vertical: breaks between columns, spanning rows.
    explicit TPageBreakList(bool vertical) : vertical_(vertical) {}
    int Count() const { return int(items_.size()); }
    const TPageBreak& Items(int i) const { return items_.at(std::size_t(i)); }
    void Clear() { items_.clear(); }
    // Adds the record's breaks whose position has none yet; the first one read stays.
    void AddRecord(std::unique_ptr<TBaseRecord> record);
    // A break across the whole sheet; more than MaxBreaks raises ErrTooManyPageBreaks.
    void AddBreak(Integer position);
    void DeleteBreak(Integer position);
    bool HasPageBreak(Integer position) const;
    // Moves the breaks at or after the position; one that would pass the sheet's last row
    // (column) refuses the whole move before anything moves.
    void InsertRows(Integer position, Integer count);
    void DeleteRows(Integer position, Integer count);
    void CopyFrom(const TPageBreakList& other);

    // At most MaxBreaks breaks per record; as many records as that needs.
    void SaveToStream(TStream* stream) const { Walk(stream, 0, Count()); }
    Int64 TotalSize() const { return Walk(nullptr, 0, Count()); }
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const;
    Int64 TotalRangeSize(const TBiffCellRange& range) const;

private:
    bool Find(Integer position, int& index) const;
    Int64 Walk(TStream* stream, int first, int count) const;
    void Included(const TBiffCellRange& range, int& first, int& count) const;
    Integer LastPosition() const { return vertical_ ? 255 : 65535; }
    bool vertical_;
    std::vector<TPageBreak> items_;  // sorted by position
};

class THPageBreakList : public TPageBreakList {
public:
    THPageBreakList() : TPageBreakList(false) {}
};

class TVPageBreakList : public TPageBreakList {
public:
    TVPageBreakList() : TPageBreakList(true) {}
    void InsertCols(Integer position, Integer count) { InsertRows(position, count); }
    void DeleteCols(Integer position, Integer count) { DeleteRows(position, count); }
};
