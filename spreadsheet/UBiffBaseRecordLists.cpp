#include "spreadsheet/UBiffBaseRecordLists.h"

#include <algorithm>
#include <utility>

#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffOtherRecords.h"

using namespace BiffMessages;

namespace {
const TBiffCellRange WholeSheet{0, 0, 255, 65535};
}

// ---- TBaseRecordList --------------------------------------------------------------------
void TBaseRecordList::Notify(void* Ptr, TListNotification Action) {
    if (Action == lnAdded) totalSize_ += AsRecord(Ptr)->TotalSize();
    else if (Action == lnDeleted) totalSize_ -= AsRecord(Ptr)->TotalSize();
    TBaseList::Notify(Ptr, Action);
}

void TBaseRecordList::SaveToStream(TStream* stream) {
    for (int i = 0; i < Count(); ++i)
        if (TBaseRecord* r = Items(i)) r->SaveToStream(stream);
}

void TBaseRecordList::CopyFrom(const TBaseRecordList* other) {
    if (!other) return;
    for (int i = 0; i < other->Count(); ++i) Add(TBaseRecord::CopyTo(other->Items(i)).release());
}

// ---- TBaseRowColRecordList --------------------------------------------------------------
void TBaseRowColRecordList::Sort() {
    // Records loaded in file order are mostly in column order already.
    bool ordered = true;
    for (int i = 1; i < Count() && ordered; ++i) {
        TBaseRowColRecord *x = Items(i - 1), *y = Items(i);
        ordered = x && y && x->GetColumn() <= y->GetColumn();
    }
    if (ordered) {
        sorted_ = true;
        return;
    }
    TList::Sort([](void* a, void* b) {
        auto* x = static_cast<TBaseRowColRecord*>(AsRecord(a));
        auto* y = static_cast<TBaseRowColRecord*>(AsRecord(b));
        int cx = x ? x->GetColumn() : -1, cy = y ? y->GetColumn() : -1;
        return cx < cy ? -1 : cx > cy ? 1 : 0;
    });
    sorted_ = true;
}

bool TBaseRowColRecordList::Search(Integer column, int& index) {
    if (!sorted_) {
        Sort();
        if (Guess(column, index)) return true;
    }
    return SortedFind(Count(), index, [&](int i) {
        const Integer c = ColumnAt(i);
        return c < column ? -1 : c == column ? 0 : 1;
    });
}

void TBaseRowColRecordList::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    for (int i = 0; i < Count(); ++i)
        if (TBaseRowColRecord* r = Items(i)) r->ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

void TBaseRowColRecordList::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos,
                                                     Integer colCount, const TSheetInfo& sheetInfo) {
    for (int i = 0; i < Count(); ++i)
        if (TBaseRowColRecord* r = Items(i)) r->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
}

void TBaseRowColRecordList::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) {
    for (int i = 0; i < Count(); ++i) {
        TBaseRowColRecord* r = Items(i);
        if (r && r->GetRow() >= range.Top && r->GetRow() <= range.Bottom && r->GetColumn() >= range.Left &&
            r->GetColumn() <= range.Right)
            r->SaveToStream(stream);
    }
}

Int64 TBaseRowColRecordList::TotalRangeSize(const TBiffCellRange& range) const {
    Int64 n = 0;
    for (int i = 0; i < Count(); ++i) {
        TBaseRowColRecord* r = Items(i);
        if (r && r->GetRow() >= range.Top && r->GetRow() <= range.Bottom && r->GetColumn() >= range.Left &&
            r->GetColumn() <= range.Right)
            n += r->TotalSize();
    }
    return n;
}

// ---- TCellRecordList --------------------------------------------------------------------
void TCellRecordList::OutOfBounds(int i) { RaiseFmt<EListError>("List index out of bounds (%d)", i); }

void TCellRecordList::Grow(int minimum) {
    const int n = std::max({minimum, capacity_ * 2, 4});
    TCellRecord** p = arena_ ? static_cast<TCellRecord**>(arena_->Allocate(sizeof(TCellRecord*) * std::size_t(n)))
                             : new TCellRecord*[std::size_t(n)];
    std::copy(items_, items_ + count_, p);
    if (onHeap_) delete[] items_;
    items_ = p;
    capacity_ = n;
    onHeap_ = !arena_;
}

void TCellRecordList::Take(TCellRecordList& other) {
    items_ = std::exchange(other.items_, nullptr);
    count_ = std::exchange(other.count_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    arena_ = other.arena_;
    onHeap_ = std::exchange(other.onHeap_, false);
    ordered_ = std::exchange(other.ordered_, true);
    distinct_ = std::exchange(other.distinct_, true);
}

void TCellRecordList::Insert(int i, TCellRecord* r) {
    if (i < 0 || i > count_) OutOfBounds(i);
    if (count_ == capacity_) Grow(count_ + 1);
    std::copy_backward(items_ + i, items_ + count_, items_ + count_ + 1);
    items_[i] = r;
    ++count_;
    const Integer column = r->GetColumn();
    if (i > 0) Follows(ColumnAt(i - 1), column);
    if (i + 1 < count_) Follows(column, ColumnAt(i + 1));
}

void TCellRecordList::Delete(int i) {
    TCellRecord* r = Items(i);
    std::copy(items_ + i + 1, items_ + count_, items_ + i);
    --count_;
    delete r;
}

void TCellRecordList::Clear() {
    // Emptied before the records go, as a list leaving its items does.
    TCellRecord** items = items_;
    const int count = count_;
    count_ = 0;
    ordered_ = distinct_ = true;
    for (int i = 0; i < count; ++i) delete items[i];
    if (onHeap_) delete[] items;
    items_ = nullptr;
    capacity_ = 0;
    onHeap_ = false;
}

void TCellRecordList::Sort() {
    // Looked at rather than trusted: the records' columns may have been changed in place.
    auto before = [](const TCellRecord* x, const TCellRecord* y) { return x->GetColumn() < y->GetColumn(); };
    if (!std::is_sorted(items_, items_ + count_, before)) std::stable_sort(items_, items_ + count_, before);
    ordered_ = distinct_ = true;
    for (int i = 1; i < count_; ++i) Follows(ColumnAt(i - 1), ColumnAt(i));
}

bool TCellRecordList::Search(Integer column, int& index) {
    if (!ordered_) Sort();
    return SortedFind(count_, index, [&](int i) {
        const Integer c = ColumnAt(i);
        return c < column ? -1 : c == column ? 0 : 1;
    });
}

void TCellRecordList::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    for (int i = 0; i < count_; ++i) items_[i]->ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

void TCellRecordList::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                               const TSheetInfo& sheetInfo) {
    for (int i = 0; i < count_; ++i) items_[i]->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
}

Int64 TCellRecordList::Walk(TStream* stream, const TBiffCellRange& range) const {
    if (Count() == 0) return 0;
    const Integer row = Items(0)->GetRow();
    if (row < range.Top || row > range.Bottom) return 0;
    auto inColumns = [&](const TCellRecord* c) {
        return c->GetColumn() >= range.Left && c->GetColumn() <= range.Right;
    };
    Int64 total = 0;
    int i = 0;
    while (i < Count()) {
        TCellRecord* cell = Items(i);
        if (!inColumns(cell)) {
            ++i;
            continue;
        }
        TCellRecord* next = i + 1 < Count() ? Items(i + 1) : nullptr;
        if (!cell->CanJoinNext(next, range.Right)) {
            if (stream) cell->SaveToStream(stream);
            total += cell->TotalSize();
            ++i;
            continue;
        }
        // A run: the first cell, the cells that still join their successor, the last one.
        int last = i + 1;
        while (last + 1 < Count() && Items(last)->CanJoinNext(Items(last + 1), range.Right)) ++last;
        Int64 size = cell->TotalSizeFirst() + Items(last)->TotalSizeLast();
        for (int k = i + 1; k < last; ++k) size += Items(k)->TotalSizeMid();
        if (stream) {
            cell->SaveFirstMul(stream, size);
            for (int k = i + 1; k < last; ++k) Items(k)->SaveMidMul(stream);
            Items(last)->SaveLastMul(stream);
        }
        total += size;
        i = last + 1;
    }
    return total;
}

void TCellRecordList::SaveToStream(TStream* stream) { Walk(stream, WholeSheet); }
void TCellRecordList::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) { Walk(stream, range); }
Int64 TCellRecordList::GetTotalSize() const { return Walk(nullptr, WholeSheet); }
Int64 TCellRecordList::TotalRangeSize(const TBiffCellRange& range) const { return Walk(nullptr, range); }

// ---- TRowRecordList ---------------------------------------------------------------------
TRowRecord* TRowRecordList::Slot(int row) const {
    if (row < 0 || row >= Count()) return nullptr;
    return static_cast<TRowRecord*>(TBaseRecordList::Items(row));
}

int TRowRecordList::AddRecord(TRowRecord* record) {
    const int row = record->GetRow();
    if (row < Count()) {
        if (Slot(row)) {
            delete record;
            RaiseWorkbook(ErrDupRow);
        }
        SetItems(row, record);
    } else {
        while (Count() < row) TBaseRecordList::Add(nullptr);
        TBaseRecordList::Add(record);
    }
    return row;
}

TRowRecord* TRowRecordList::Items(int row) const {
    TRowRecord* r = Slot(row);
    if (!r) RaiseWorkbook(ErrRowMissing, row);
    return r;
}

bool TRowRecordList::HasRow(int row) const { return Slot(row) != nullptr; }

void TRowRecordList::AddRow(int row) {
    if (row < 0 || row > 65535) RaiseWorkbook(ErrTooManyEntries, row, 65535);
    if (!HasRow(row)) AddRecord(new TRowRecord(Word(row)));
}

Word TRowRecordList::RowHeight(int row) const {
    TRowRecord* r = Slot(row);
    return r ? r->GetHeight() : 0;
}

void TRowRecordList::SetRowHeight(int row, Word height) {
    AddRow(row);
    Items(row)->SetHeight(height);
    Items(row)->ManualHeight();
}

void TRowRecordList::AutoRowHeight(int row, bool automatic) {
    if (TRowRecord* r = Slot(row)) {
        if (automatic) r->AutoHeight();
        else r->ManualHeight();
    }
}

bool TRowRecordList::IsAutoRowHeight(int row) const {
    TRowRecord* r = Slot(row);
    return r ? r->IsAutoHeight() : true;
}

void TRowRecordList::DeleteRows(int first, int count, const TSheetInfo& sheetInfo) {
    if (count <= 0 || first < 0) return;
    const int end = std::min(first + count, Count());
    for (int i = end - 1; i >= first; --i) Delete(i);
    for (int i = first; i < Count(); ++i)
        if (TRowRecord* r = Slot(i)) r->ArrangeInsertRowsAndCols(first, -count, 0, 0, sheetInfo);
}

void TRowRecordList::InsertAndCopyRows(int first, int last, int dest, int count, const TSheetInfo& sheetInfo) {
    if (count <= 0 || last < first) return;
    const int height = last - first + 1;
    const Int64 inserted = Int64(height) * count;
    if (Int64(dest) + inserted > 65536) RaiseWorkbook(ErrTooManyEntries, Int64(dest) + inserted - 1, 65535);
    for (int i = dest; i < Count(); ++i)
        if (TRowRecord* r = Slot(i)) r->ArrangeInsertRowsAndCols(dest, Integer(inserted), 0, 0, sheetInfo);
    while (Count() < dest) TBaseRecordList::Add(nullptr);
    int at = dest;
    for (int k = 0; k < count; ++k) {
        for (int src = first; src <= last; ++src) {
            // Sources at or after the destination have been pushed on by the slots inserted.
            const int from = src >= dest ? src + (at - dest) : src;
            TRowRecord* s = Slot(from);
            TRowRecord* copy = nullptr;
            if (s) {
                copy = static_cast<TRowRecord*>(TBaseRecord::CopyTo(s).release());
                copy->SetRow(Word(at));
            }
            TBaseRecordList::Insert(at, copy);
            ++at;
        }
    }
}

Int64 TRowRecordList::TotalRangeSize(const TBiffCellRange& range) const {
    Int64 n = 0;
    for (int row = std::max(range.Top, 0); row <= range.Bottom && row < Count(); ++row)
        if (TRowRecord* r = Slot(row)) n += r->TotalSize();
    return n;
}

void TRowRecordList::CalcGuts(TGutsRecord* guts) const {
    int level = 0;
    for (int i = 0; i < Count(); ++i)
        if (TRowRecord* r = Slot(i)) level = std::max(level, int(r->GetOptions() & 7));
    guts->SetRowLevel(level);
}

// ---- TBoundSheetRecordList --------------------------------------------------------------
TBoundSheetRecord* TBoundSheetRecordList::Items(int i) const {
    return static_cast<TBoundSheetRecord*>(TBaseRecordList::Items(i));
}

WideString TBoundSheetRecordList::GetSheetName(int index) const { return Items(index)->GetSheetName(); }

void TBoundSheetRecordList::SetSheetName(int index, const WideString& name) {
    TBoundSheetRecord* r = Items(index);
    const Int64 before = r->TotalSize();
    r->SetSheetName(name);
    AdaptSize(r->TotalSize() - before);
}

TBiffSheetVisible TBoundSheetRecordList::GetSheetVisible(int index) const {
    switch (Items(index)->GetOptionFlags() & 3) {
    case 1: return sv_Hidden;
    case 2: return sv_VeryHidden;
    default: return sv_Visible;
    }
}

void TBoundSheetRecordList::SetSheetVisible(int index, TBiffSheetVisible value) {
    TBoundSheetRecord* r = Items(index);
    Word bits = value == sv_Hidden ? 1 : value == sv_VeryHidden ? 2 : 0;
    r->SetOptionFlags(Word((r->GetOptionFlags() & ~3) | bits));
}
