#pragma once
// Owning record lists of the sections: the running total of their saved size, saving in
// order, the cells of one row with runs joined into MULRK/MULBLANK on saving, the ROW records
// indexed by row, and the bound sheets.
#include "platform/classes/Classes.h"
#include "spreadsheet/UBiffBaseRecords.h"

class TBoundSheetRecord;
class TGutsRecord;

// The engine's object list: owns its items unless created with ownership off.
class TBaseList : public TObjectList {
public:
    explicit TBaseList(bool ownsObjects = true) : TObjectList(ownsObjects) {}
    AnsiString ClassName() const override { return "TBaseList"; }
};

class TBaseRecordList : public TBaseList {
public:
    AnsiString ClassName() const override { return "TBaseRecordList"; }
    TBaseRecord* Items(int i) const { return AsRecord(TList::Items(i)); }
    void SetItems(int i, TBaseRecord* r) { TList::SetItems(i, static_cast<TObject*>(r)); }
    // The list takes the record; its TotalSize at this moment joins the total.
    int Add(TBaseRecord* r) { return TList::Add(static_cast<TObject*>(r)); }
    void Insert(int i, TBaseRecord* r) { TList::Insert(i, static_cast<TObject*>(r)); }
    virtual Int64 GetTotalSize() const { return totalSize_; }
    // For a record that changed its own size while in the list.
    void AdaptSize(Int64 delta) { totalSize_ += delta; }
    virtual void SaveToStream(TStream* stream);
    // Appends deep copies of the other list's records.
    void CopyFrom(const TBaseRecordList* other);

protected:
    static TBaseRecord* AsRecord(void* p) { return static_cast<TBaseRecord*>(static_cast<TObject*>(p)); }
    void Notify(void* Ptr, TListNotification Action) override;
    Int64 totalSize_ = 0;
};

class TBaseRowColRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TBaseRowColRecordList"; }
    TBaseRowColRecord* Items(int i) const { return static_cast<TBaseRowColRecord*>(TBaseRecordList::Items(i)); }
    // A record appended after a lower column keeps the list sorted (loading appends so).
    int Add(TBaseRowColRecord* r) {
        if (sorted_ && Count() > 0) {
            const TBaseRowColRecord* last = Items(Count() - 1);
            sorted_ = r && last && last->GetColumn() < r->GetColumn();
        } else {
            sorted_ = Count() == 0 && r;
        }
        return TBaseRecordList::Add(r);
    }
    void Insert(int i, TBaseRowColRecord* r) { TBaseRecordList::Insert(i, r); }
    // In column order: sorted, or appended with columns rising (then no column twice).
    bool Sorted() const { return sorted_; }
    // Orders by column and marks the list sorted.
    void Sort();
    // Sorts first when needed; index is where the column is or would go. Inline for the
    // common case: cell lookups run once for every cell read.
    bool Find(Integer column, int& index) {
        return (sorted_ && Guess(column, index)) || Search(column, index);
    }
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset);
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    virtual void SaveRangeToStream(TStream* stream, const TBiffCellRange& range);
    virtual Int64 TotalRangeSize(const TBiffCellRange& range) const;

protected:
    bool sorted_ = true;

private:
    Integer ColumnAt(int i) const {
        const auto* r = static_cast<const TBaseRowColRecord*>(AsRecord(List()[i]));
        return r ? r->GetColumn() : -1;
    }
    // A row without gaps holds the column at its distance from the first one. The guess is
    // taken only when no neighbour has the column too, so it is the record the search finds.
    bool Guess(Integer column, int& index) const {
        const int n = Count();
        if (n == 0 || column < 0) return false;
        const Integer g = column - ColumnAt(0);
        if (g < 0 || g >= n || ColumnAt(int(g)) != column) return false;
        if ((g > 0 && ColumnAt(int(g) - 1) == column) || (g + 1 < n && ColumnAt(int(g) + 1) == column)) return false;
        index = int(g);
        return true;
    }
    bool Search(Integer column, int& index);
};

// The cells of one row in column order.
class TCellRecordList : public TBaseRowColRecordList {
public:
    AnsiString ClassName() const override { return "TCellRecordList"; }
    TCellRecord* Items(int i) const { return static_cast<TCellRecord*>(TBaseRecordList::Items(i)); }
    void SaveToStream(TStream* stream) override;
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) override;
    Int64 GetTotalSize() const override;
    Int64 TotalRangeSize(const TBiffCellRange& range) const override;

protected:
    void Notify(void* Ptr, TListNotification Action) override;

private:
    Int64 Walk(TStream* stream, const TBiffCellRange& range) const;
};

// ROW records by row number; rows without one hold none.
class TRowRecordList : public TBaseRowColRecordList {
public:
    AnsiString ClassName() const override { return "TRowRecordList"; }
    // Takes the record into its row's slot; a second record for a row raises ErrDupRow (the
    // list was given the record, so it frees it then).
    int AddRecord(TRowRecord* record);
    // A row without a record raises ErrRowMissing.
    TRowRecord* Items(int row) const;
    bool HasRow(int row) const;
    void AddRow(int row);
    Word RowHeight(int row) const;
    void SetRowHeight(int row, Word height);
    void AutoRowHeight(int row, bool automatic);
    bool IsAutoRowHeight(int row) const;
    void DeleteRows(int first, int count, const TSheetInfo& sheetInfo);
    void InsertAndCopyRows(int first, int last, int dest, int count, const TSheetInfo& sheetInfo);
    Int64 TotalRangeSize(const TBiffCellRange& range) const override;
    void CalcGuts(TGutsRecord* guts) const;

private:
    TRowRecord* Slot(int row) const;
};

class TBoundSheetRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TBoundSheetRecordList"; }
    TBoundSheetRecord* Items(int i) const;
    WideString GetSheetName(int index) const;
    void SetSheetName(int index, const WideString& name);
    TBiffSheetVisible GetSheetVisible(int index) const;
    void SetSheetVisible(int index, TBiffSheetVisible value);
};
