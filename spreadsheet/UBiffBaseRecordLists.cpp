/*
 * Keeps the records of a workbook's sections in memory and answers, for each list, the bytes it
 * saves and how many they are. The general lists own record objects and carry a running total as
 * records come and go, while a row of cells works out its size by the same walk that writes it.
 * Cells and ROW records are held as raw fields or bytes and turned into objects on demand, so most
 * operations have one path for the raw form and one for the object. Lookups by column rely on
 * order marks kept while cells are added and sort first when the marks have fallen. Edits that
 * move rows first turn every raw ROW entry into an object, because a raw one takes its row number
 * from its position.
 */
#include "spreadsheet/UBiffBaseRecordLists.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffFormulaRecords.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffSST.h"

using namespace BiffMessages;

namespace {
// Left, top, right and bottom, the ends included: columns 0 to 255 and rows 0 to 65535.
const TBiffCellRange WholeSheet{0, 0, 255, 65535};

// A plain cell's body as its record holds it; answers the body's size.
int StoreBody(const TCellSlot& s, Byte* body) {
    // Not for a FORMULA: PlainSize answers 0 for it, and size - 6 would wrap to a huge count. A
    // LABELSST copies only the 4 bytes of its index (10 - 6), so the entry number kept behind it
    // stays out of the record; a BLANK copies nothing.
    const int size = TCellSlot::PlainSize(s.Id);
    le::Store16(body, s.Row);
    le::Store16(body + 2, s.Column);
    le::Store16(body + 4, s.XF);
    std::memcpy(body + 6, s.Value, std::size_t(size - 6));
    return size;
}
}  // namespace

// ---- TBaseRecordList --------------------------------------------------------------------
void TBaseRecordList::Notify(void* Ptr, TListNotification Action) {
    // The size is taken before the base class hears of the change, since that may free a deleted
    // record. What is subtracted is the size at that moment, so a record that grew or shrank in
    // the list must have reported the difference through AdaptSize or the total drifts.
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
    // The list becomes the owner of each released copy, and adding it counts its size into the
    // total.
    for (int i = 0; i < other->Count(); ++i) Add(TBaseRecord::CopyTo(other->Items(i)).release());
}

// ---- TBaseRowColRecordList --------------------------------------------------------------
void TBaseRowColRecordList::Sort() {
    // Records loaded in file order are mostly in column order already.
    bool ordered = true;
    // Equal columns count as ordered; an empty position does not, and sends the list to the real
    // sort.
    for (int i = 1; i < Count() && ordered; ++i) {
        TBaseRowColRecord *x = Items(i - 1), *y = Items(i);
        ordered = x && y && x->GetColumn() <= y->GetColumn();
    }
    if (ordered) {
        sorted_ = true;
        return;
    }
    // Empty positions compare as column -1 and so come before all records, which agrees with
    // ColumnAt.
    TList::Sort([](void* a, void* b) {
        auto* x = static_cast<TBaseRowColRecord*>(AsRecord(a));
        auto* y = static_cast<TBaseRowColRecord*>(AsRecord(b));
        int cx = x ? x->GetColumn() : -1, cy = y ? y->GetColumn() : -1;
        return cx < cy ? -1 : cx > cy ? 1 : 0;
    });
    sorted_ = true;
}

// Reached when the guess in Find failed or was not tried. On an unsorted list positions meant
// nothing before the sort, so the guess is worth one try after it; on a sorted list it has failed
// already.
bool TBaseRowColRecordList::Search(Integer column, int& index) {
    if (!sorted_) {
        Sort();
        if (Guess(column, index)) return true;
    }
    // The answer is the sign of the item's column against the wanted one: negative sends the
    // search to later items.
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
        // TotalRangeSize picks its records by this same test, so the size announced matches the
        // bytes written; change both together.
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
    // Raised before anything is touched, so the row keeps its cells and its array.
    if (minimum > MaxCapacity) RaiseFmt<EListError>("List capacity out of bounds (%d)", minimum);
    // At least doubling keeps repeated appends cheap: an empty row gets 4 places, and a full one
    // of 4 asked for 5 gets 8. Doubling cannot overflow, as the capacity stays below 2^29.
    const int n = std::min(std::max({minimum, Capacity() * 2, 4}), MaxCapacity);
    TCellSlot* p = arena_ ? static_cast<TCellSlot*>(arena_->Allocate(sizeof(TCellSlot) * std::size_t(n)))
                          : new TCellSlot[std::size_t(n)];
    // Slots are copied as they are, so records and text references pass to the new array without
    // being counted or freed. An old array in the arena is simply left there; one on the heap is
    // deleted next.
    std::copy(items_, items_ + count_, p);
    if (OnHeap()) delete[] items_;
    items_ = p;
    capacity_ = std::uint32_t(n);
}

// The receiver must hold nothing, since its pointer and count are overwritten without being freed:
// the move constructor starts empty and the move assignment calls Clear first.
void TCellRecordList::Take(TCellRecordList& other) {
    items_ = std::exchange(other.items_, nullptr);
    count_ = std::exchange(other.count_, 0);
    // A bit-field cannot bind to the reference std::exchange takes, so this one and the marks are
    // moved by hand.
    capacity_ = other.capacity_;
    other.capacity_ = 0;
    arena_ = other.arena_;
    sst_ = other.sst_;
    ordered_ = other.ordered_;
    distinct_ = other.distinct_;
    records_ = other.records_;
    // The emptied row gets the marks of a row without cells. It keeps its arena and text table and
    // can be filled again.
    other.ordered_ = other.distinct_ = true;
    other.records_ = false;
}

TCellRecord* TCellRecordList::MakeRecord(const TCellSlot& s, TSST* sst) const {
    // A kept FORMULA still has its whole body; the other kinds have theirs put together again from
    // the slot's fields.
    if (s.Id == BiffIds::FORMULA)
        return TBaseRecord::NewIn<TFormulaRecord>(arena_, s.Id, TRecordBody(s.FormulaBody(), s.FormulaSize()));
    // 14 bytes hold the largest of these bodies, that of a NUMBER.
    Byte body[14];
    TRecordBody b(body, std::size_t(StoreBody(s, body)));
    switch (s.Id) {
    case BiffIds::NUMBER: return TBaseRecord::NewIn<TNumberRecord>(arena_, s.Id, std::move(b));
    case BiffIds::RK: return TBaseRecord::NewIn<TRKRecord>(arena_, s.Id, std::move(b));
    case BiffIds::BLANK: return TBaseRecord::NewIn<TBlankRecord>(arena_, s.Id, std::move(b));
    case BiffIds::BOOLERR: return TBaseRecord::NewIn<TBoolErrRecord>(arena_, s.Id, std::move(b));
    default: {
        // Only LABELSST is left here. The reference the slot counted goes over to the record with
        // the entry: neither caller releases it afterwards.
        auto* text = TBaseRecord::NewIn<TLabelSSTRecord>(arena_, s.Id, std::move(b));
        text->AdoptEntry(sst, s.TextEntry());
        return text;
    }
    }
}

void TCellRecordList::Make(TCellSlot& s) const {
    // The record is made while the slot still holds the fields it is built from. The slot is then
    // wiped without Release, as a text's reference now belongs to the record, and the mark makes a
    // later Clear visit the cells.
    TCellRecord* r = MakeRecord(s, sst_);
    s = TCellSlot{};
    s.Record = r;
    records_ = true;
}

void TCellRecordList::Release(TCellSlot& s) const {
    // Numbers, blanks and booleans own nothing, and a kept FORMULA's body belongs to the arena.
    // The slot itself is left as it was, so the caller must drop it or it would be released twice.
    if (!s.Id) delete s.Record;
    else if (s.Id == BiffIds::LABELSST) sst_->ReleaseRef(s.TextEntry());
}

int TCellRecordList::AddOtherText(const TCellSlot& s, TSST* sst) {
    // A row without a text table takes this one, and the cell can stay plain.
    if (!sst_) {
        sst_ = sst;
        return Append(s);
    }
    // Texts of another table keep their own records.
    if (count_ == Capacity()) Grow(count_ + 1);
    // Room was made first, so Add has no need to grow and cannot fail after the pointer has been
    // released to it.
    std::unique_ptr<TCellRecord> r(MakeRecord(s, sst));
    return Add(r.release());
}

void TCellRecordList::Place(int i, const TCellSlot& s) {
    // Needs one free place, which the callers have made. The tail moves from its end backwards
    // because source and target overlap.
    std::copy_backward(items_ + i, items_ + count_, items_ + count_ + 1);
    items_[i] = s;
    if (!s.Id) records_ = true;
    ++count_;
    const Integer column = ColumnAt(i);
    // Only the new cell's two neighbours can break the order. The marks can fall here but not
    // rise: columns 2 and 5 with another 5 put between them stay ordered but are no longer
    // distinct, until Sort or Clear sets the marks anew.
    if (i > 0) Follows(ColumnAt(i - 1), column);
    if (i + 1 < count_) Follows(column, ColumnAt(i + 1));
}

void TCellRecordList::Insert(int i, TCellRecord* r) {
    if (i < 0 || i > count_) OutOfBounds(i);
    if (count_ == Capacity()) Grow(count_ + 1);
    TCellSlot s;
    s.Record = r;
    Place(i, s);
}

void TCellRecordList::InsertCopyOf(int at, const TCellRecordList& from, int i, Integer rowOffset, Integer colOffset) {
    if (at < 0 || at > count_) OutOfBounds(at);
    if (unsigned(i) >= unsigned(from.count_)) OutOfBounds(i);
    if (count_ == Capacity()) Grow(count_ + 1);
    // Read after growing and taken by value: the source may be this very row, whose array has just
    // been replaced and whose cells Place is about to move.
    TCellSlot s = from.items_[i];
    // A formula's copy moves its references, so it is made as a record.
    if (!s.Id || s.Id == BiffIds::FORMULA || (s.Id == BiffIds::LABELSST && sst_ && sst_ != from.sst_)) {
        // Asking the source for its record turns its plain slot into a record too, so the source
        // row changes its form though not its contents.
        std::unique_ptr<TBaseRecord> made = TBaseRecord::CopyTo(from.Items(i));
        auto* copy = static_cast<TCellRecord*>(made.get());
        copy->ArrangeCopyRowsAndCols(rowOffset, colOffset);
        s = TCellSlot{};
        s.Record = static_cast<TCellRecord*>(made.release());
    } else {
        // Offsets may be negative: row 10 moved by -3 becomes row 7.
        s.Row = Word(s.Row + rowOffset);
        s.Column = Word(s.Column + colOffset);
        if (s.Id == BiffIds::LABELSST) {
            if (!sst_) sst_ = from.sst_;
            // Source and copy each release the entry when they go, so the copy counts a reference
            // of its own.
            sst_->AddRef(s.TextEntry());
        }
    }
    Place(at, s);
}

void TCellRecordList::Delete(int i) {
    if (unsigned(i) >= unsigned(count_)) OutOfBounds(i);
    // The slot is taken out and the row closed up before its contents are released, so the row is
    // consistent by then. The marks stay as they are, since removing a cell cannot break an order.
    TCellSlot s = items_[i];
    std::copy(items_ + i + 1, items_ + count_, items_ + i);
    --count_;
    Release(s);
}

void TCellRecordList::Clear() {
    // Emptied before the cells go, as a list leaving its items does.
    TCellSlot* items = items_;
    const int count = count_;
    count_ = 0;
    ordered_ = distinct_ = true;
    // A loaded row of numbers and uncounted texts holds nothing to free one by one: its
    // cells lie in the arena, which goes whole.
    if (records_ || (sst_ && sst_->Counting()))
        for (int i = 0; i < count; ++i) Release(items[i]);
    records_ = false;
    // An array in the arena is only forgotten. With the capacity at 0 the next cell asks for a new
    // one; the arena and the text table stay set.
    if (OnHeap()) delete[] items;
    items_ = nullptr;
    capacity_ = 0;
}

void TCellRecordList::GetValue(int i, TBiffCellValue& value) const {
    const TCellSlot& s = items_[i];
    value.XF = s.Id ? s.XF : s.Record->GetXF();
    value.IsFormula = IdAt(i) == BiffIds::FORMULA;
    ValueInto(i, value.Value);
}

void TCellRecordList::ValueInto(int i, TBiffVariant& value) const {
    const TCellSlot& s = items_[i];
    switch (s.Id) {
    case 0: s.Record->GetValueInto(value); break;
    case BiffIds::NUMBER: value = le::LoadDouble(s.Value); break;
    case BiffIds::RK: value = DecodeRK(le::Load32(s.Value)); break;
    case BiffIds::LABELSST: {
        // A string already in the variant is written into rather than replaced, so reading many
        // texts into one variable can reuse its memory.
        auto* text = std::get_if<WideString>(&value);
        if (!text) text = &value.emplace<WideString>();
        sst_->EntryTextInto(s.TextEntry(), *text);
        break;
    }
    case BiffIds::BOOLERR:
        // The second byte tells the two uses apart: bytes 1, 0 are the truth value true, while 1,
        // 1 give the text of error code 1.
        if (s.Value[1] != 0) value = TBoolErrRecord::ErrcodeToString(s.Value[0]);
        else value = s.Value[0] != 0;
        break;
    case BiffIds::FORMULA: value = StoredFormulaResult(s.FormulaBody()); break;
    // A BLANK ends here and gives an empty variant.
    default: value = TBiffVariant{}; break;
    }
}

bool TCellRecordList::SharedTextAnsiInto(int i, AnsiString& text) const {
    Cardinal entry;
    if (!SharedTextEntry(i, entry)) return false;
    EntryAnsiInto(entry, text);
    return true;
}

// The entry must come from a text of this row: sst_ is null as long as the row has had no plain
// text.
void TCellRecordList::EntryAnsiInto(Cardinal entry, AnsiString& text) const { sst_->EntryAnsiInto(entry, text); }

void TCellRecordList::Sort() {
    // Looked at rather than trusted: the records' columns may have been changed in place.
    auto before = [](const TCellSlot& x, const TCellSlot& y) { return ColumnOf(x) < ColumnOf(y); };
    // The stable sort leaves two cells of one column in the order they had.
    if (!std::is_sorted(items_, items_ + count_, before)) std::stable_sort(items_, items_ + count_, before);
    // The marks are worked out afresh. If a column occurs twice, the row ends ordered but not
    // distinct, and Sorted stays false even right after sorting.
    ordered_ = distinct_ = true;
    for (int i = 1; i < count_; ++i) Follows(ColumnAt(i - 1), ColumnAt(i));
}

bool TCellRecordList::Search(Integer column, int& index) {
    // The binary search needs only columns that do not fall, so a row with a repeated column is
    // not sorted again on every lookup.
    if (!ordered_) Sort();
    return SortedFind(count_, index, [&](int i) {
        const Integer c = ColumnAt(i);
        return c < column ? -1 : c == column ? 0 : 1;
    });
}

void TCellRecordList::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    // Items makes the record of every plain cell on the way, so the whole row consists of records
    // afterwards.
    for (int i = 0; i < count_; ++i) Items(i)->ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

void TCellRecordList::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                               const TSheetInfo& sheetInfo) {
    // A plain cell moves only with its own sheet's rows and columns (it holds no references).
    const bool ownSheet = sheetInfo.InsertSheet >= 0 && sheetInfo.InsertSheet == sheetInfo.FormulaSheet;
    auto move = [](Word& at, Integer count, Integer maximum) {
        // Added in 64 bits and checked before narrowing. A column 254 moved by 2 gives 256, above
        // 255, and raises; a negative count moves back, so 5 with -2 becomes 3.
        const Int64 v = Int64(at) + count;
        if (v < 0 || v > maximum) RaiseWorkbook(ErrTooManyEntries, v, maximum);
        at = Word(v);
    };
    for (int i = 0; i < count_; ++i) {
        TCellSlot& s = items_[i];
        // A formula's references move too: it is made first.
        if (s.Id == BiffIds::FORMULA) Make(s);
        // A FORMULA made just above has Id 0 by now and takes this way with the other records.
        if (!s.Id) {
            s.Record->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
        } else if (ownSheet) {
            // As a cell record moves: the row first, then the column.
            if (s.Row >= rowPos) move(s.Row, rowCount, 0xFFFF);
            if (s.Column >= colPos) move(s.Column, colCount, 255);
        }
    }
}

namespace {
// The joining kind of a cell: RK and BLANK cells of their usual size with nothing attached
// join neighbours of the same kind.
Word JoinKind(const TCellSlot& s) {
    // 0 means the cell does not join, and JoinsNext tests for it, so that two NUMBER cells side by
    // side do not count as the same kind.
    if (s.Id) return s.Id == BiffIds::RK || s.Id == BiffIds::BLANK ? s.Id : 0;
    const TCellRecord* r = s.Record;
    if (r->Continue() || r->Follower()) return 0;
    // The exact class and body size are asked for, so a record of a derived class or with extra
    // bytes is written on its own.
    if (typeid(*r) == typeid(TRKRecord) && r->DataSize() == 10) return BiffIds::RK;
    if (typeid(*r) == typeid(TBlankRecord) && r->DataSize() == 6) return BiffIds::BLANK;
    return 0;
}
}  // namespace

bool TCellRecordList::JoinsNext(int i, Integer lastColumn) const {
    if (i + 1 >= count_) return false;
    const TCellSlot &a = items_[i], &b = items_[i + 1];
    // Two records decide between themselves; as soon as one side is plain, the kinds are compared
    // here.
    if (!a.Id && !b.Id) return a.Record->CanJoinNext(b.Record, lastColumn);
    const Word kind = JoinKind(a);
    const Integer next = ColumnOf(b);
    // The next cell must be the direct neighbour and inside the saved range: RK cells in columns 3
    // and 4 join when lastColumn is 4, but not when it is 3.
    return kind && kind == JoinKind(b) && next == ColumnOf(a) + 1 && next <= lastColumn;
}

Int64 TCellRecordList::SizeOf(int i) const {
    const TCellSlot& s = items_[i];
    // The 4 is the record header, id and body size, so a plain NUMBER takes 4 + 14 = 18 bytes.
    // SaveOne must write exactly what is counted here.
    if (s.Id == BiffIds::FORMULA) return 4 + Int64(s.FormulaSize());
    return s.Id ? 4 + TCellSlot::PlainSize(s.Id) : s.Record->TotalSize();
}

void TCellRecordList::SaveOne(TStream* stream, int i) const {
    TCellSlot& s = items_[i];
    if (!s.Id) return s.Record->SaveToStream(stream);
    if (s.Id == BiffIds::FORMULA) {
        // The kept body goes out unchanged behind a new header.
        Byte b[4];
        le::Store16(b, s.Id);
        le::Store16(b + 2, Word(s.FormulaSize()));
        WriteChecked(stream, b, 4);
        return WriteChecked(stream, s.FormulaBody(), Int64(s.FormulaSize()));
    }
    // As the record would write it; a text takes the index its entry is written at.
    if (s.Id == BiffIds::LABELSST) le::Store32(s.Value, sst_->SavedIndex(s.TextEntry()));
    // Room for the header and the largest plain body, 4 + 14.
    Byte b[18];
    const int size = StoreBody(s, b + 4);
    le::Store16(b, s.Id);
    le::Store16(b + 2, Word(size));
    WriteChecked(stream, b, 4 + size);
}

Int64 TCellRecordList::JoinedSize(int first, int last) const {
    // A joined RK takes 6 bytes, a BLANK 2; the first adds the header, row and column, the
    // last the last column.
    auto part = [&](int i, int which) -> Int64 {
        // which is 0 for the first cell of the run, 1 for one in between and 2 for the last.
        const TCellSlot& s = items_[i];
        if (!s.Id) return which == 0 ? s.Record->TotalSizeFirst() : which == 1 ? s.Record->TotalSizeMid()
                                                                                : s.Record->TotalSizeLast();
        const Int64 entry = s.Id == BiffIds::RK ? 6 : 2;
        return which == 0 ? 8 + entry : which == 1 ? entry : entry + 2;
    };
    // The run has at least two cells, so first and last differ. Three plain RK cells give 14 + 6 +
    // 8 = 28 bytes: the header 4, row and first column 4, three entries of 6, and the last column
    // 2.
    Int64 size = part(first, 0) + part(last, 2);
    for (int k = first + 1; k < last; ++k) size += part(k, 1);
    return size;
}

void TCellRecordList::SaveJoined(TStream* stream, int first, int last, Int64 size) const {
    // Writes one cell's part of a joined record, its format index and for an RK its value, and
    // answers the bytes used.
    auto entry = [](const TCellSlot& s, Byte* b) {
        le::Store16(b, s.XF);
        if (s.Id == BiffIds::RK) std::memcpy(b + 2, s.Value, 4);
        return s.Id == BiffIds::RK ? 6 : 2;
    };
    // The largest piece put together here is the opening one with an RK entry, 8 + 6 = 14 bytes.
    Byte b[16];
    TCellSlot& head = items_[first];
    // Plain cells and records may alternate within a run, so each place chooses its own way to
    // write. The first cell gets the size of the whole run, because the header goes out with it.
    if (!head.Id) {
        head.Record->SaveFirstMul(stream, size);
    } else {
        le::Store16(b, head.Id == BiffIds::RK ? BiffIds::MULRK : BiffIds::MULBLANK);
        // The header states the body alone: of the 28 bytes of three joined RK cells, 24.
        le::Store16(b + 2, Word(size - 4));
        le::Store16(b + 4, head.Row);
        le::Store16(b + 6, head.Column);
        WriteChecked(stream, b, 8 + entry(head, b + 8));
    }
    for (int k = first + 1; k < last; ++k) {
        TCellSlot& s = items_[k];
        if (!s.Id) s.Record->SaveMidMul(stream);
        else WriteChecked(stream, b, entry(s, b));
    }
    TCellSlot& tail = items_[last];
    if (!tail.Id) {
        tail.Record->SaveLastMul(stream);
    } else {
        const int n = entry(tail, b);
        // The last cell's column closes the record, right behind its entry.
        le::Store16(b + n, tail.Column);
        WriteChecked(stream, b, n + 2);
    }
}

Int64 TCellRecordList::Walk(TStream* stream, const TBiffCellRange& range) const {
    if (count_ == 0) return 0;
    // The cells of a row share its number, so the first one answers for all.
    const Integer row = RowAt(0);
    if (row < range.Top || row > range.Bottom) return 0;
    Int64 total = 0;
    int i = 0;
    while (i < count_) {
        const Integer column = ColumnAt(i);
        if (column < range.Left || column > range.Right) {
            ++i;
            continue;
        }
        // Passing the range's right edge stops a run there, so a joined record does not carry
        // cells from outside the range.
        if (!JoinsNext(i, range.Right)) {
            if (stream) SaveOne(stream, i);
            total += SizeOf(i);
            ++i;
            continue;
        }
        // A run: the first cell, the cells that still join their successor, the last one.
        int last = i + 1;
        while (last + 1 < count_ && JoinsNext(last, range.Right)) ++last;
        // The same splitting into runs serves measuring and writing, so with or without a stream
        // the total is the same. RK cells in columns 2, 3 and 4 followed by a NUMBER in 5 give one
        // joined record and one single one.
        const Int64 size = JoinedSize(i, last);
        if (stream) SaveJoined(stream, i, last, size);
        total += size;
        i = last + 1;
    }
    return total;
}

void TCellRecordList::SaveToStream(TStream* stream) { Walk(stream, WholeSheet); }
void TCellRecordList::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) { Walk(stream, range); }
// Measured anew on each call: what a cell takes depends on its neighbours, so no running total
// could be kept by adding single sizes.
Int64 TCellRecordList::GetTotalSize() const { return Walk(nullptr, WholeSheet); }
Int64 TCellRecordList::TotalRangeSize(const TBiffCellRange& range) const { return Walk(nullptr, range); }

// ---- TRowRecordList ---------------------------------------------------------------------
int TRowRecordList::AddRecord(TRowRecord* record) {
    const int row = record->GetRow();
    if (HasRow(row)) {
        // The list has taken the record over by being given it, so it is freed before the error
        // leaves.
        delete record;
        RaiseWorkbook(ErrDupRow);
    }
    // The rows skipped over get empty slots, which HasRow reports as rows without a record.
    if (row >= Count()) slots_.resize(std::size_t(row) + 1);
    slots_[std::size_t(row)].SetRecord(record);
    made_ = true;
    return row;
}

int TRowRecordList::AddLoaded(const Byte* body) {
    const int row = le::Load16(body);
    if (HasRow(row)) RaiseWorkbook(ErrDupRow);
    TSlot s;
    // Everything after the row field is kept at its place in the body. The row field's own two
    // bytes hold the slot's state, and the position in the list stands for the row number.
    std::memcpy(s.Rest, body + 2, sizeof s.Rest);
    // As the record clears it on loading.
    s.Rest[6] = s.Rest[7] = 0;
    s.State = Kept;
    // Rows mostly come in order, each after the last.
    if (row == Count()) {
        // For a row right after the last one, appending lets the vector grow by its own steps.
        slots_.push_back(s);
    } else {
        if (row > Count()) slots_.resize(std::size_t(row) + 1);
        slots_[std::size_t(row)] = s;
    }
    return row;
}

TRowRecord* TRowRecordList::Items(int row) const {
    if (!HasRow(row)) RaiseWorkbook(ErrRowMissing, row);
    TSlot& s = slots_[std::size_t(row)];
    if (s.State == Kept) {
        Byte body[TRowRecord::BodySize];
        // Worked on in a copy: the first two bytes of the slot are its state and must become the
        // row number again, and SetRecord then overwrites part of the kept bytes with the pointer.
        std::memcpy(body, s.Body(), sizeof body);
        le::Store16(body, Word(row));
        s.SetRecord(TBaseRecord::NewIn<TRowRecord>(arena_, BiffIds::ROW, TRecordBody(body, sizeof body)));
        made_ = true;
    }
    return s.Record();
}

void TRowRecordList::Free(TSlot& s) const {
    // The state tells whether there is a pointer to delete. Setting it to None keeps a second call
    // on the slot from deleting again.
    if (s.State == Made) delete s.Record();
    s.State = None;
}

void TRowRecordList::SetItems(int row, TRowRecord* record) {
    if (row < 0 || row >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", row);
    Free(slots_[std::size_t(row)]);
    // With a null record SetRecord marks the slot None, which is how a row loses its record here.
    slots_[std::size_t(row)].SetRecord(record);
    made_ = true;
}

void TRowRecordList::Delete(int row) {
    if (row < 0 || row >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", row);
    Free(slots_[std::size_t(row)]);
    // Kept rows behind the gap take the number of their new position, while made records keep the
    // old number. That is why DeleteRows makes all rows first and then moves the numbers itself.
    slots_.erase(slots_.begin() + row);
}

void TRowRecordList::Clear() {
    // Kept rows hold no memory of their own.
    if (made_)
        for (TSlot& s : slots_) Free(s);
    made_ = false;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    TSlots().swap(slots_);
}

void TRowRecordList::MakeAll() const {
    for (int r = 0; r < Count(); ++r)
        if (slots_[std::size_t(r)].State == Kept) Items(r);
}

void TRowRecordList::AddRow(int row) {
    if (row < 0 || row > 65535) RaiseWorkbook(ErrTooManyEntries, row, 65535);
    // A row that has its record is left untouched, so callers may ask for it at any time.
    if (!HasRow(row)) AddRecord(new TRowRecord(Word(row)));
}

Word TRowRecordList::RowHeight(int row) const { return HasRow(row) ? View(row).Height() : 0; }

void TRowRecordList::SetRowHeight(int row, Word height) {
    // Makes sure there is a record, so that Items cannot raise ErrRowMissing.
    AddRow(row);
    Items(row)->SetHeight(height);
    Items(row)->ManualHeight();
}

void TRowRecordList::AutoRowHeight(int row, bool automatic) {
    if (!HasRow(row)) return;
    if (automatic) Items(row)->AutoHeight();
    else Items(row)->ManualHeight();
}

// A row without a record counts as automatic, which fits AutoRowHeight leaving such a row alone.
bool TRowRecordList::IsAutoRowHeight(int row) const { return !HasRow(row) || View(row).IsAutoHeight(); }

void TRowRecordList::DeleteRows(int first, int count, const TSheetInfo& sheetInfo) {
    if (count <= 0 || first < 0) return;
    // A kept row made only after its slot had moved would be built with its new number, and the
    // loop below would then shift it a second time.
    MakeAll();
    // Rows past the end of the list have no slots to remove. With first 2 and count 3, slots 4, 3
    // and 2 go, and the old row 5 lands in slot 2 with its record moved by -3.
    const int end = std::min(first + count, Count());
    for (int i = end - 1; i >= first; --i) Delete(i);
    for (int i = first; i < Count(); ++i)
        if (TRowRecord* r = Slot(i)) r->ArrangeInsertRowsAndCols(first, -count, 0, 0, sheetInfo);
}

void TRowRecordList::InsertAndCopyRows(int first, int last, int dest, int count, const TSheetInfo& sheetInfo) {
    if (count <= 0 || last < first) return;
    const int height = last - first + 1;
    const Int64 inserted = Int64(height) * count;
    // Computed in 64 bits and checked before anything changes. Six rows put in at 65530 end at
    // 65535 and fit; a seventh would raise.
    if (Int64(dest) + inserted > 65536) RaiseWorkbook(ErrTooManyEntries, Int64(dest) + inserted - 1, 65535);
    MakeAll();
    // The records at and after the destination get their new numbers while they still stand in
    // their old slots; the insertions below move the slots to match.
    for (int i = dest; i < Count(); ++i)
        if (TRowRecord* r = Slot(i)) r->ArrangeInsertRowsAndCols(dest, Integer(inserted), 0, 0, sheetInfo);
    // A destination past the end needs empty slots up to it, or the insertion would lie outside
    // the vector.
    if (Count() < dest) slots_.resize(std::size_t(dest));
    int at = dest;
    for (int k = 0; k < count; ++k) {
        for (int src = first; src <= last; ++src) {
            // Sources at or after the destination have been pushed on by the slots inserted.
            const int from = src >= dest ? src + (at - dest) : src;
            // Copying rows 1 and 2 to row 1: the first copy is read from slot 1, and the second
            // from slot 2 + 1 = 3, where the old row 2 stands by then.
            TRowRecord* s = Slot(from);
            TSlot copy;
            if (s) {
                auto* made = static_cast<TRowRecord*>(TBaseRecord::CopyTo(s).release());
                // The copy gets its place outright, whatever number its source carries after the
                // shift above.
                made->SetRow(Word(at));
                copy.SetRecord(made);
                made_ = true;
            }
            // An empty source row still takes a slot, so the rows behind it keep their distance.
            slots_.insert(slots_.begin() + at, copy);
            ++at;
        }
    }
}

Int64 TRowRecordList::TotalRangeSize(const TBiffCellRange& range) const {
    Int64 n = 0;
    // Only the rows of the range matter, as a ROW record is not tied to a column. Rows before 0 or
    // after the list are cut off.
    for (int row = std::max(range.Top, 0); row <= range.Bottom && row < Count(); ++row) {
        const TSlot& s = slots_[std::size_t(row)];
        // A kept row is counted as header and body without making its record.
        if (s.State == Kept) n += 4 + TRowRecord::BodySize;
        else if (s.State == Made) n += s.Record()->TotalSize();
    }
    return n;
}

// The bottom lies one past the last row, which does no harm because the loop also stops at
// Count().
Int64 TRowRecordList::GetTotalSize() const { return TotalRangeSize(TBiffCellRange{0, 0, 255, Count()}); }

void TRowRecordList::CalcGuts(TGutsRecord* guts) const {
    int level = 0;
    for (int i = 0; i < Count(); ++i)
        if (HasRow(i)) level = std::max(level, int(View(i).Options() & 7));
    guts->SetRowLevel(level);
}

// ---- TBoundSheetRecordList --------------------------------------------------------------
TBoundSheetRecord* TBoundSheetRecordList::Items(int i) const {
    // The cast is not checked, so only bound sheet records may be put into this list.
    return static_cast<TBoundSheetRecord*>(TBaseRecordList::Items(i));
}

WideString TBoundSheetRecordList::GetSheetName(int index) const { return Items(index)->GetSheetName(); }

void TBoundSheetRecordList::SetSheetName(int index, const WideString& name) {
    TBoundSheetRecord* r = Items(index);
    // The list counted the record with its old name, so the difference, negative for a shorter
    // name, is handed to the running total.
    const Int64 before = r->TotalSize();
    r->SetSheetName(name);
    AdaptSize(r->TotalSize() - before);
}

TBiffSheetVisible TBoundSheetRecordList::GetSheetVisible(int index) const {
    // Only the lowest two bits matter; 0 and 3 both read as visible.
    switch (Items(index)->GetOptionFlags() & 3) {
    case 1: return sv_Hidden;
    case 2: return sv_VeryHidden;
    default: return sv_Visible;
    }
}

void TBoundSheetRecordList::SetSheetVisible(int index, TBiffSheetVisible value) {
    TBoundSheetRecord* r = Items(index);
    Word bits = value == sv_Hidden ? 1 : value == sv_VeryHidden ? 2 : 0;
    // The other option bits are kept.
    r->SetOptionFlags(Word((r->GetOptionFlags() & ~3) | bits));
}
