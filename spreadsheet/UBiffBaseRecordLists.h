#pragma once
// Owning record lists of the sections: the running total of their saved size, saving in
// order, the cells of one row with runs joined into MULRK/MULBLANK on saving, the ROW records
// indexed by row, and the bound sheets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/BigMemory.h"
#include "spreadsheet/UBiffBaseRecords.h"
#include "spreadsheet/UBiffSST.h"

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
    // Sorts first when needed; index is where the column is or would go.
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

struct TBiffCellValue;

// One cell of a row: its record, or a plain cell as loaded (a NUMBER, RK, LABELSST, BLANK or
// BOOLERR record of its usual size, or a FORMULA that KeepsLoadedFormula) kept as its fields
// until somebody asks for its record. A loaded sheet has hundreds of thousands of cells that
// are mostly read or written back only.
struct TCellSlot {
    Word Id = 0;  // the plain cell's record id; 0: Record holds the cell
    Word Row = 0, Column = 0, XF = 0;
    union {
        TCellRecord* Record = nullptr;
        // The body from offset 6: the number, RK value or boolean/error bytes. A LABELSST
        // keeps its index as read here and, at 4, the shared-string entry it counts a
        // reference to. A FORMULA keeps where its whole body lies in the row's arena, after
        // the body's 16-bit size (FormulaBody).
        Byte Value[8];
    };
    // The body size of a plain cell of the id; 0 for an id that is never plain and for a
    // FORMULA, whose size its kept body tells.
    static constexpr int PlainSize(Word id) {
        switch (id) {
        case BiffIds::NUMBER: return 14;
        case BiffIds::RK:
        case BiffIds::LABELSST: return 10;
        case BiffIds::BLANK: return 6;
        case BiffIds::BOOLERR: return 8;
        default: return 0;
        }
    }
    Cardinal TextEntry() const { return le::Load32(Value + 4); }
    // A kept FORMULA's body and its size.
    const Byte* FormulaBody() const { return FormulaBytes() + 2; }
    std::size_t FormulaSize() const { return le::Load16(FormulaBytes()); }
    const Byte* FormulaBytes() const {
        const Byte* p;
        std::memcpy(&p, Value, sizeof p);
        return p;
    }
};
static_assert(sizeof(TCellSlot) == 16, "a plain cell takes two words");

// The cells of one row in column order, owned by the row. A large sheet has tens of thousands
// of rows and hundreds of thousands of cells, so a row is a plain array of its cells: no list
// object around it, no notification per cell, and on a loaded sheet the array (and the records
// made later of plain cells) comes from the sheet's record arena (given one, the arena must
// outlive the row).
class TCellRecordList {
public:
    explicit TCellRecordList(TRecordArena* arena = nullptr) : arena_(arena) {}
    TCellRecordList(TCellRecordList&& other) noexcept { Take(other); }
    TCellRecordList& operator=(TCellRecordList&& other) noexcept {
        if (this != &other) {
            Clear();
            Take(other);
        }
        return *this;
    }
    ~TCellRecordList() {
        // A row of plain cells in the arena leaves nothing to free but its texts' references.
        if (records_ || OnHeap() || (sst_ && sst_->Counting())) Clear();
    }

    int Count() const { return count_; }
    // The record of the cell at i, made now for a plain cell. An index outside the row raises
    // EListError.
    TCellRecord* Items(int i) const {
        if (unsigned(i) >= unsigned(count_)) [[unlikely]]
            OutOfBounds(i);
        TCellSlot& s = items_[i];
        if (s.Id) [[unlikely]]
            Make(s);
        return s.Record;
    }
    // What the cell at i (inside the row) holds, without making its record.
    Integer Column(int i) const { return ColumnAt(i); }
    Integer RowAt(int i) const { return items_[i].Id ? items_[i].Row : items_[i].Record->GetRow(); }
    bool IsPlain(int i) const { return items_[i].Id != 0; }
    Word IdAt(int i) const { return items_[i].Id ? items_[i].Id : items_[i].Record->Id(); }
    Word XFAt(int i) const { return items_[i].Id ? items_[i].XF : items_[i].Record->GetXF(); }
    void GetValue(int i, TBiffCellValue& value) const;
    // The cell's value alone.
    void ValueInto(int i, TBiffVariant& value) const;
    // In a row that is Sorted: from index on to the first cell at or after the column;
    // whether that cell is the column's.
    bool WalkTo(Integer column, int& index) const {
        for (; index < count_; ++index) {
            const Integer at = ColumnAt(index);
            if (at >= column) return at == column;
        }
        return false;
    }
    // For a plain text of the shared strings at i, its code page text (what ValueInto's
    // text converts to) straight from the table; false, with text untouched, for any other.
    bool SharedTextAnsiInto(int i, AnsiString& text) const;
    // The same in two steps: the cell's entry of the shared strings (false for any other
    // cell), then the code page text of an entry.
    bool SharedTextEntry(int i, Cardinal& entry) const {
        if (items_[i].Id != BiffIds::LABELSST) return false;
        entry = items_[i].TextEntry();
        return true;
    }
    void EntryAnsiInto(Cardinal entry, AnsiString& text) const;
    // The body of the FORMULA cell at i (inside the row), without making its record.
    std::span<const Byte> FormulaBodyAt(int i) const {
        const TCellSlot& s = items_[i];
        if (s.Id) return {s.FormulaBody(), s.FormulaSize()};
        return {s.Record->Data().data(), s.Record->Data().size()};
    }
    // Takes the record at the end. Appending with columns rising (as loading does) keeps the
    // row sorted.
    int Add(TCellRecord* r) {
        TCellSlot s;
        s.Record = r;
        return Append(s);
    }
    // A plain cell at the end; a LABELSST's reference to its entry of sst is counted already
    // and becomes the row's.
    int AddPlain(const TCellSlot& s, TSST* sst) {
        if (s.Id == BiffIds::LABELSST && sst != sst_) [[unlikely]]
            return AddOtherText(s, sst);
        return Append(s);
    }
    // The same from a cell record's fields: the value's first size bytes (8, 4, 2 or 0) and,
    // for a LABELSST, its entry of sst. The fields go straight into their place: a slot put
    // together first and then copied whole is read back before its parts are all written.
    [[gnu::always_inline]] int AddPlain(Word id, Word row, Word column, Word xf, const Byte* value, int size, Cardinal entry,
                                        TSST* sst) {
        if (id == BiffIds::LABELSST && sst != sst_ && sst_) [[unlikely]] {
            TCellSlot s;
            s.Id = id;
            s.Row = row;
            s.Column = column;
            s.XF = xf;
            std::memcpy(s.Value, value, 4);
            le::Store32(s.Value + 4, entry);
            return AddOtherText(s, sst);
        }
        // The row's first text names the table its texts count in.
        if (id == BiffIds::LABELSST) sst_ = sst;
        if (count_ == Capacity()) [[unlikely]]
            Grow(count_ + 1);
        TCellSlot& d = items_[count_];
        d.Id = id;
        d.Row = row;
        d.Column = column;
        d.XF = xf;
        d.Record = nullptr;
        switch (size) {
        case 8: std::memcpy(d.Value, value, 8); break;
        case 4: std::memcpy(d.Value, value, 4); break;
        case 2: std::memcpy(d.Value, value, 2); break;
        default: break;
        }
        if (id == BiffIds::LABELSST) le::Store32(d.Value + 4, entry);
        if (count_ > 0) {
            // Loading appends plain cells after plain cells: their columns are at hand.
            const TCellSlot& p = items_[count_ - 1];
            const Integer before = p.Id ? Integer(p.Column) : p.Record->GetColumn();
            if (column <= before) [[unlikely]]
                Follows(before, column);
        }
        return count_++;
    }
    // A copy of the cell at i of a row (this one too), moved by the offsets as a copied record
    // is, added at the end (at position at).
    void AddCopyOf(const TCellRecordList& from, int i, Integer rowOffset, Integer colOffset) {
        InsertCopyOf(count_, from, i, rowOffset, colOffset);
    }
    void InsertCopyOf(int at, const TCellRecordList& from, int i, Integer rowOffset, Integer colOffset);
    // Takes the record at position i (0..Count()); one outside raises EListError.
    void Insert(int i, TCellRecord* r);
    // Frees the cell at i.
    void Delete(int i);
    // Frees every cell.
    void Clear();
    // Room for n cells without growing.
    void SetCapacity(int n) {
        if (n <= Capacity()) return;
        // A loaded row's first room: as Grow gives it, without the call.
        if (!items_ && arena_ && n <= MaxCapacity) [[likely]] {
            n = std::max(n, 4);
            items_ = static_cast<TCellSlot*>(arena_->Allocate(sizeof(TCellSlot) * std::size_t(n)));
            capacity_ = std::uint32_t(n);
            return;
        }
        Grow(n);
    }
    int Capacity() const { return int(capacity_); }
    // In column order with no column twice.
    bool Sorted() const { return ordered_ && distinct_; }
    // Orders by column, stable: of two cells for one place the later one stays after.
    void Sort();
    // Sorts first when needed; index is where the column is or would go (with a column
    // twice, where the binary search meets it). Inline for the common case: cell lookups run
    // once for every cell read, and a row without gaps holds a column at its distance from
    // the first one.
    bool Find(Integer column, int& index) {
        if (ordered_ && distinct_ && count_ > 0) {
            const Integer g = column - ColumnAt(0);
            if (g >= 0 && g < count_ && ColumnAt(int(g)) == column) {
                index = int(g);
                return true;
            }
        }
        return Search(column, index);
    }
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset);
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    // Runs of cells that join are written as MULRK or MULBLANK.
    void SaveToStream(TStream* stream);
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range);
    Int64 GetTotalSize() const;
    Int64 TotalRangeSize(const TBiffCellRange& range) const;

private:
    static Integer ColumnOf(const TCellSlot& s) { return s.Id ? s.Column : s.Record->GetColumn(); }
    Integer ColumnAt(int i) const { return ColumnOf(items_[i]); }
    // A cell of column next placed after one of column before.
    void Follows(Integer before, Integer next) {
        ordered_ = ordered_ && before <= next;
        distinct_ = distinct_ && before < next;
    }
    int Append(const TCellSlot& s) {
        if (count_ == Capacity()) [[unlikely]]
            Grow(count_ + 1);
        items_[count_] = s;
        if (!s.Id) records_ = true;
        // A rising column keeps both marks as they are: loading appends so.
        if (count_ > 0) {
            const Integer before = ColumnAt(count_ - 1), next = ColumnOf(s);
            if (next <= before) [[unlikely]]
                Follows(before, next);
        }
        return count_++;
    }
    int AddOtherText(const TCellSlot& s, TSST* sst);
    // Puts the slot at position i (0..Count()), room made already.
    void Place(int i, const TCellSlot& s);
    // The record of a plain cell, in the arena when the row has one; the slot then holds it.
    void Make(TCellSlot& s) const;
    TCellRecord* MakeRecord(const TCellSlot& s, TSST* sst) const;
    // Frees what the slot holds: its record, or a plain text's reference.
    void Release(TCellSlot& s) const;
    bool Search(Integer column, int& index);
    [[noreturn]] static void OutOfBounds(int i);
    void Grow(int minimum);
    void Take(TCellRecordList& other);
    Int64 Walk(TStream* stream, const TBiffCellRange& range) const;
    // Walk's view of one cell: whether it joins the next one, its sizes and its writing, for a
    // plain cell as its record would do it.
    bool JoinsNext(int i, Integer lastColumn) const;
    Int64 SizeOf(int i) const;
    void SaveOne(TStream* stream, int i) const;
    Int64 JoinedSize(int first, int last) const;
    void SaveJoined(TStream* stream, int first, int last, Int64 size) const;

    // A row takes 32 bytes: a large sheet's row array then fits big pages whole (65,536 rows
    // in one). The cells lie in the arena when there is one, else on the heap.
    static constexpr int MaxCapacity = (1 << 29) - 1;
    bool OnHeap() const { return items_ && !arena_; }
    TCellSlot* items_ = nullptr;
    int count_ = 0;
    std::uint32_t capacity_ : 29 = 0;
    // Columns never fall; and never repeat.
    std::uint32_t ordered_ : 1 = true;
    std::uint32_t distinct_ : 1 = true;
    // A slot has held a record since the row was last emptied: only then (or with texts
    // whose references count) does emptying the row visit its cells.
    mutable std::uint32_t records_ : 1 = false;
    TRecordArena* arena_ = nullptr;
    // The table the row's plain texts count their references in.
    TSST* sst_ = nullptr;
};
static_assert(sizeof(void*) != 8 || sizeof(TCellRecordList) == 32, "a row takes four words");

// ROW records by row number; rows without one hold none. A ROW record loaded as it is kept
// as its body's bytes until somebody asks for the record (a large sheet has a ROW record a
// row, mostly read or written back only); reading its fields (View) makes none.
class TRowRecordList {
public:
    // Records made of kept rows are made in the arena when one is given; it must outlive the
    // list.
    explicit TRowRecordList(TRecordArena* arena = nullptr) : arena_(arena) {}
    TRowRecordList(const TRowRecordList&) = delete;
    TRowRecordList& operator=(const TRowRecordList&) = delete;
    ~TRowRecordList() { Clear(); }

    // Rows up to the last that has (or had) a record.
    int Count() const { return int(slots_.size()); }
    // Takes the record into its row's slot; a second record for a row raises ErrDupRow (the
    // list was given the record, so it frees it then).
    int AddRecord(TRowRecord* record);
    // A ROW body of TRowRecord::BodySize bytes as loaded, kept as its bytes; a second one for
    // a row raises ErrDupRow.
    int AddLoaded(const Byte* body);
    // The row's record, made now for a kept row. A row without one raises ErrRowMissing.
    TRowRecord* Items(int row) const;
    // The fields of a row that has a record (HasRow), without making it.
    TRowView View(int row) const {
        const TSlot& s = slots_[std::size_t(row)];
        return s.State == Kept ? TRowView{s.Body()} : s.Record()->View();
    }
    bool HasRow(int row) const { return row >= 0 && row < Count() && slots_[std::size_t(row)].State != None; }
    // Puts the record (none: frees the row's) into the row's slot, inside the list.
    void SetItems(int row, TRowRecord* record);
    // The slot and its record go; the rows after it move up (their records keep their rows).
    void Delete(int row);
    void Clear();
    int Capacity() const { return int(slots_.capacity()); }
    void SetCapacity(int n) {
        if (n > 0) slots_.reserve(std::size_t(n));
    }
    void AddRow(int row);
    Word RowHeight(int row) const;
    void SetRowHeight(int row, Word height);
    void AutoRowHeight(int row, bool automatic);
    bool IsAutoRowHeight(int row) const;
    void DeleteRows(int first, int count, const TSheetInfo& sheetInfo);
    void InsertAndCopyRows(int first, int last, int dest, int count, const TSheetInfo& sheetInfo);
    Int64 TotalRangeSize(const TBiffCellRange& range) const;
    Int64 GetTotalSize() const;
    void CalcGuts(TGutsRecord* guts) const;

private:
    enum : Word { None = 0, Kept = 1, Made = 2 };
    // 16 bytes: a kept row's body with its row field (the slot's position tells the row)
    // holding the state, or a made record's pointer.
    struct TSlot {
        Word State = None;
        Byte Rest[TRowRecord::BodySize - 2];
        // A kept row's body at its offsets; the row field is not read through it.
        const Byte* Body() const { return reinterpret_cast<const Byte*>(this); }
        TRowRecord* Record() const {
            TRowRecord* r;
            std::memcpy(&r, Rest + 6, sizeof r);
            return r;
        }
        void SetRecord(TRowRecord* r) {
            State = r ? Made : None;
            std::memcpy(Rest + 6, &r, sizeof r);
        }
    };
    static_assert(sizeof(TSlot) == TRowRecord::BodySize && offsetof(TSlot, Rest) == 2);
    using TSlots = std::vector<TSlot, TBigAllocator<TSlot>>;
    // Every kept row made into its record: before edits that move rows.
    void MakeAll() const;
    void Free(TSlot& s) const;
    TRowRecord* Slot(int row) const { return HasRow(row) ? Items(row) : nullptr; }
    TRecordArena* arena_;
    mutable TSlots slots_;
    // A slot has held a made record since the list was last cleared.
    mutable bool made_ = false;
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
