#pragma once
// Records whose body is a list of cell rectangles: the range entry base, its rectangle list
// and the merged cells (MERGEDCELLS, 0x00E5).
#include <memory>
#include <vector>

#include "spreadsheet/UBiffBaseRecords.h"

// First row, last row, first column, last column, as stored (8 bytes).
struct TRangeRec {
    Word R1 = 0, R2 = 0, C1 = 0, C2 = 0;
    friend bool operator==(const TRangeRec&, const TRangeRec&) = default;
};

class TCellMergingRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TCellMergingRecord)
    using TBaseRecord::TBaseRecord;
};

class TRangeValuesList {
public:
    // fixedPartSize: the bytes a record of this kind holds besides the rectangles.
    explicit TRangeValuesList(Word fixedPartSize);
    Word FixedPartSize() const { return fixed_; }
    // Rectangles per record: (8221 - FixedPartSize) div 8.
    int PerRecord() const { return (8221 - fixed_) / 8; }
    int Count() const { return int(items_.size()); }
    const TRangeRec& Items(int i) const { return items_.at(std::size_t(i)); }
    void Delete(int i) { items_.erase(items_.begin() + i); }
    void Clear() { items_.clear(); }

    // Appends a 16-bit count and that many rectangles read at the position, continuing into
    // CONTINUE records. The count is checked against the bytes there before anything is kept.
    void Load(const TBaseRecord* record, std::size_t pos);
    void CopyFrom(const TRangeValuesList& other);
    // Appends a valid rectangle of more than one cell; others are ignored.
    void AddNewRange(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol);
    // Removes the rectangles that overlap a valid one and grows it over them (one pass).
    void PreAddNewRange(Integer& firstRow, Integer& firstCol, Integer& lastRow, Integer& lastCol);

    // Moves rectangles for inserted (positive counts) or deleted (negative) lines. A
    // rectangle whose last line falls among deleted lines keeps the lines before them.
    void ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount);
    // Removes the rectangles that deleting count lines from start leaves empty, or (unless
    // keepSingleLines) shrinks to one cell.
    void DeleteRows(Integer start, Integer count, bool keepSingleLines, bool useColumns);
    void CopyRowsExclusive(Integer first, Integer last, Integer dest, Integer count, bool useColumns);
    void CopyRowsInclusive(Integer first, Integer last, Integer dest, Integer count, Integer& lowest,
                           Integer& highest, bool useColumns);

    int NextInRange(const TBiffCellRange& range, int after) const;
    int CountRangeRecords(const TBiffCellRange& range) const;

    // Repeated records, each complete.
    int RepeatCountR(int n) const;
    Int64 RecordSizeR(int r, int n) const;
    Int64 TotalSizeR(int n) const;
    void SaveToStreamR(TStream* stream, int r) const;
    void SaveRangeToStreamR(TStream* stream, int r, const TBiffCellRange& range, int n) const;
    // One record continued by CONTINUE records.
    Int64 FirstRecordSizeC() const;
    Int64 TotalSizeC() const;
    void SaveToStreamC(TStream* stream) const;

private:
    void CopyIntersectRange(const TRangeRec& rect, Integer bandStart, Integer bandEnd, Integer dest,
                            Integer count, Integer& lowest, Integer& highest, bool useColumns);
    Word fixed_;
    std::vector<TRangeRec> items_;
};

class TRangeEntry : public TObject {
public:
    explicit TRangeEntry(Word fixedPartSize);
    ~TRangeEntry() override;
    AnsiString ClassName() const override { return "TRangeEntry"; }

    // A deep copy; a missing entry copies to none.
    static std::unique_ptr<TRangeEntry> CopyTo(const TRangeEntry* entry);

    virtual void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> firstRecord) = 0;
    virtual void SaveToStream(TStream* stream) = 0;
    virtual void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) = 0;
    virtual Int64 TotalSize() const = 0;
    virtual Int64 TotalRangeSize(const TBiffCellRange& range) const = 0;
    virtual void ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                          const TSheetInfo& sheetInfo);
    virtual void InsertAndCopyRowsOrCols(Integer first, Integer last, Integer dest, Integer count,
                                         const TSheetInfo& sheetInfo, bool useColumns);
    virtual void DeleteRowsOrCols(Integer start, Integer count, const TSheetInfo& sheetInfo, bool useColumns);

    TRangeValuesList& RangeValuesList() { return *list_; }
    const TRangeValuesList& RangeValuesList() const { return *list_; }

protected:
    virtual TRangeEntry* DoCopyTo() const = 0;
    std::unique_ptr<TRangeValuesList> list_;
};

class TMergedCells : public TRangeEntry {
public:
    TMergedCells();
    AnsiString ClassName() const override { return "TMergedCells"; }
    // Empties the list and takes the record's rectangles; the record is freed.
    void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> firstRecord) override;
    void SaveToStream(TStream* stream) override;
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) override;
    Int64 TotalSize() const override;
    Int64 TotalRangeSize(const TBiffCellRange& range) const override;
    void InsertAndCopyRowsOrCols(Integer first, Integer last, Integer dest, Integer count,
                                 const TSheetInfo& sheetInfo, bool useColumns) override;
    void DeleteRowsOrCols(Integer start, Integer count, const TSheetInfo& sheetInfo, bool useColumns) override;

    void MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol);
    void PreMerge(Integer& firstRow, Integer& firstCol, Integer& lastRow, Integer& lastCol);
    void UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol);
    bool CheckCell(Integer row, Integer col, TBiffCellRange& range) const;
    int MergedCount() const { return list_->Count(); }
    TBiffCellRange MergedCell(int index) const;
    void Clear() { list_->Clear(); }

protected:
    TRangeEntry* DoCopyTo() const override;
};
