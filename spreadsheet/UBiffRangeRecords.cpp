/*
 * Keeps a list of cell rectangles and adjusts it as rows or columns are inserted, deleted and
 * copied, then writes it out split over several records or as one record with CONTINUE parts. The
 * list does the arithmetic, with a flag that swaps rows for columns so that one routine serves
 * both. The range entry owns such a list and turns insertions and deletions into shifts of it.
 * Merged cells build on that entry and depend on the order of steps: dropping before shifting on a
 * deletion, shifting before copying on an insertion.
 */
#include "spreadsheet/UBiffRangeRecords.h"

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

namespace {
constexpr Integer MaxRow = 65535;
constexpr Integer MaxCol = 255;

// The corners must be in order and on the sheet, and span more than one cell: row 3, columns 3 to
// 4 passes, the single cell 3, 3 does not.
bool Valid(Integer r1, Integer c1, Integer r2, Integer c2) {
    return r1 >= 0 && c1 >= 0 && r1 <= r2 && c1 <= c2 && r2 <= MaxRow && c2 <= MaxCol &&
           !(r1 == r2 && c1 == c2);
}

// The rectangle must lie wholly in the range; a partial overlap does not count.
bool Inside(const TRangeRec& r, const TBiffCellRange& range) {
    return r.R1 >= range.Top && r.R2 <= range.Bottom && r.C1 >= range.Left && r.C2 <= range.Right;
}

// The lines of a rectangle in the direction being edited, and its extent across.
Word& First(TRangeRec& r, bool cols) { return cols ? r.C1 : r.R1; }
Word& Last(TRangeRec& r, bool cols) { return cols ? r.C2 : r.R2; }
Integer Across(const TRangeRec& r, bool cols) { return cols ? r.R2 - r.R1 + 1 : r.C2 - r.C1 + 1; }

// Shifts one pair of lines for an insertion at pos, or for a deletion when count is negative.
// Deleting 3 lines at 7 turns 5 to 10 into 5 to 7. A pair lying wholly in the deleted lines
// collapses to the single line pos, so callers that want it gone must remove it beforehand.
void MoveLines(Word& first, Word& last, Integer pos, Integer count, Integer bound) {
    if (count == 0) return;
    Integer f = first, l = last;
    // A first line among the deleted ones lands on pos: 9 to 20 with 4 lines deleted at 7 becomes
    // 7 to 16. Insertions stop at bound, so nothing runs off the sheet.
    if (f >= pos) f = std::clamp(f + count, pos, bound);
    if (l >= pos) {
        // A last line among deleted lines falls back to the line before them.
        Integer moved = l + count >= pos ? l + count : pos - 1;
        l = std::clamp(moved, f, bound);
    }
    first = Word(f);
    last = Word(l);
}

void PutWord(TStream* s, Word v) {
    Byte b[2];
    le::Store16(b, v);
    WriteChecked(s, b, 2);
}

void PutRect(TStream* s, const TRangeRec& r) {
    Byte b[8];
    // Both rows come before both columns, the order Load reads them in.
    le::Store16(b, r.R1);
    le::Store16(b + 2, r.R2);
    le::Store16(b + 4, r.C1);
    le::Store16(b + 6, r.C2);
    WriteChecked(s, b, 8);
}

Word CheckedLine(Integer v, Integer bound) {
    // Without this check a copy past the sheet would wrap in the Word: row 65536 would turn into
    // row 0.
    if (v < 0 || v > bound) RaiseWorkbook(ErrTooManyEntries, v, bound);
    return Word(v);
}
}  // namespace

// ---- TRangeValuesList -------------------------------------------------------------------
TRangeValuesList::TRangeValuesList(Word fixedPartSize) : fixed_(fixedPartSize) {
    if (fixedPartSize >= 8214) RaiseWorkbook(ErrInternal);
}

// Appends to the list; a caller that wants to replace the contents clears it first.
void TRangeValuesList::Load(const TBaseRecord* record, std::size_t pos) {
    Byte b[8];
    ReadMem(record, pos, 2, b);
    const Word n = le::Load16(b);
    // The count is tested before the reserve, so a false count cannot ask for memory the data does
    // not back. BytesLeft is consulted only when this record alone is too short for n rectangles.
    // The min keeps the unsigned subtraction from wrapping when pos is past the end.
    if (UInt64(n) * 8 > UInt64(record->DataSize() - std::min<std::size_t>(pos, record->DataSize())) &&
        UInt64(n) * 8 > BytesLeft(record, pos))
        RaiseWorkbook(ErrReadingRecord);
    items_.reserve(items_.size() + n);
    for (Word i = 0; i < n; ++i) {
        ReadMem(record, pos, 8, b);
        items_.push_back({le::Load16(b), le::Load16(b + 2), le::Load16(b + 4), le::Load16(b + 6)});
    }
}

void TRangeValuesList::CopyFrom(const TRangeValuesList& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
}

void TRangeValuesList::AddNewRange(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) {
    // Invalid or single-cell input is ignored without an error.
    if (!Valid(firstRow, firstCol, lastRow, lastCol)) return;
    items_.push_back({Word(firstRow), Word(lastRow), Word(firstCol), Word(lastCol)});
}

void TRangeValuesList::PreAddNewRange(Integer& firstRow, Integer& firstCol, Integer& lastRow, Integer& lastCol) {
    if (!Valid(firstRow, firstCol, lastRow, lastCol)) return;
    for (int i = Count() - 1; i >= 0; --i) {
        const TRangeRec r = items_[i];
        // Tests against the range as grown so far. A request for rows 1 to 3 that meets a stored 3
        // to 5 in the same columns becomes 1 to 5, and the stored rectangle is taken out. The
        // caller then adds the grown range itself.
        if (r.R1 <= lastRow && r.R2 >= firstRow && r.C1 <= lastCol && r.C2 >= firstCol) {
            firstRow = std::min<Integer>(firstRow, r.R1);
            lastRow = std::max<Integer>(lastRow, r.R2);
            firstCol = std::min<Integer>(firstCol, r.C1);
            lastCol = std::max<Integer>(lastCol, r.C2);
            items_.erase(items_.begin() + i);
        }
    }
}

void TRangeValuesList::ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount) {
    for (int i = Count() - 1; i >= 0; --i) {
        TRangeRec& r = items_[i];
        MoveLines(r.R1, r.R2, row, rowCount, MaxRow);
        MoveLines(r.C1, r.C2, col, colCount, MaxCol);
    }
}

// Only removes rectangles; the survivors keep their old lines until ArrangeInsertRowsAndCols is
// called with the negative count.
void TRangeValuesList::DeleteRows(Integer start, Integer count, bool keepSingleLines, bool useColumns) {
    if (count <= 0) return;
    const Integer end = start + count - 1;
    for (int i = Count() - 1; i >= 0; --i) {
        TRangeRec r = items_[i];
        Integer f = First(r, useColumns), l = Last(r, useColumns);
        Integer overlap = std::max(0, std::min(l, end) - std::max(f, start) + 1);
        Integer remaining = l - f + 1 - overlap;
        // Rows 4 to 5 in one column, with row 5 deleted, leave 1 line that is 1 cell across: a
        // single cell, dropped unless keepSingleLines is set. Two columns wide, it would stay.
        if (remaining <= 0 || (!keepSingleLines && remaining == 1 && Across(r, useColumns) == 1))
            items_.erase(items_.begin() + i);
    }
}

// Expects the gap at dest to be open already, so the source band is looked for where the insertion
// left it. Copying rows 6 to 7 twice to row 2 inserts 4 rows, and the band is then 10 to 11.
void TRangeValuesList::CopyRowsExclusive(Integer first, Integer last, Integer dest, Integer count, bool useColumns) {
    const Integer height = last - first + 1;
    const Integer inserted = height * count;
    const Integer bandStart = dest > first ? first : first + inserted;
    const Integer bandEnd = dest > last ? last : last + inserted;
    const Integer bound = useColumns ? MaxCol : MaxRow;
    // The count is taken before the loop, so the copies appended below are not copied again.
    const int existing = Count();
    for (int i = 0; i < existing; ++i) {
        const TRangeRec r = items_[i];
        TRangeRec probe = r;
        // A rectangle that sticks out of the band is not copied at all.
        if (First(probe, useColumns) < bandStart || Last(probe, useColumns) > bandEnd) continue;
        for (Integer k = 0; k < count; ++k) {
            // Downwards, rows 2 to 3 copied twice to row 6 shift by 4 and 6, giving 6 to 7 and 8
            // to 9. Upwards, the band at 10 to 11 with dest 2 shifts by -6 and -8, giving 4 to 5
            // and 2 to 3.
            Integer shift = dest > first ? (dest - first) + height * k : (dest - first) - height * (k + 1);
            TRangeRec c = r;
            First(c, useColumns) = CheckedLine(First(probe, useColumns) + shift, bound);
            Last(c, useColumns) = CheckedLine(Last(probe, useColumns) + shift, bound);
            items_.push_back(c);
        }
    }
}

void TRangeValuesList::CopyIntersectRange(const TRangeRec& rect, Integer bandStart, Integer bandEnd,
                                          Integer dest, Integer count, Integer& lowest, Integer& highest,
                                          bool useColumns) {
    const Integer bound = useColumns ? MaxCol : MaxRow;
    const Integer h = bandEnd - bandStart + 1;
    TRangeRec probe = rect;
    const Integer f = First(probe, useColumns), l = Last(probe, useColumns);
    auto add = [&](Integer nf, Integer nl) {
        TRangeRec c = rect;
        First(c, useColumns) = CheckedLine(nf, bound);
        Last(c, useColumns) = CheckedLine(nl, bound);
        items_.push_back(c);
        lowest = std::min(lowest, nf);
        highest = std::max(highest, nl);
    };
    // A rectangle covering the whole band would give copies that touch, so one rectangle spans
    // them: height 3, count 2 and dest 10 give 10 to 15.
    if (f <= bandStart && l >= bandEnd) {
        add(dest, dest + h * count - 1);
        return;
    }
    for (Integer k = 0; k < count; ++k) {
        // Otherwise each copy gets the part inside the band. For band 5 to 7 and a rectangle 6 to
        // 9, dest 10 and count 2 give 11 to 12 and 14 to 15.
        Integer nf = dest + h * k + (f >= bandStart ? f - bandStart : 0);
        Integer nl = dest + h * (k + 1) - 1 - (l <= bandEnd ? bandEnd - l : 0);
        add(nf, nl);
    }
}

void TRangeValuesList::CopyRowsInclusive(Integer first, Integer last, Integer dest, Integer count,
                                         Integer& lowest, Integer& highest, bool useColumns) {
    // Like CopyRowsExclusive this works on lines already shifted by the insertion, but it also
    // takes rectangles that only overlap the band. The caller sets starting values for lowest and
    // highest, as they are only widened here.
    const Integer inserted = (last - first + 1) * count;
    const Integer bandStart = dest > first ? first : first + inserted;
    const Integer bandEnd = dest > last ? last : last + inserted;
    const int existing = Count();
    for (int i = 0; i < existing; ++i) {
        // A copy, because CopyIntersectRange appends to the list and may move its storage.
        TRangeRec r = items_[i];
        const Integer f = First(r, useColumns), l = Last(r, useColumns);
        if (f > bandEnd || l < bandStart) continue;
        if (first >= dest) {
            // It starts before dest yet reaches the band, so the insertion has already stretched
            // it over the new lines.
            if (f < dest + inserted) continue;
            if (f == dest + inserted && l >= bandEnd) {
                // It begins right after the gap and covers the band, so it is extended back over
                // the gap instead of gaining a neighbour that touches it.
                First(items_[i], useColumns) = Word(f - inserted);
                lowest = std::min(lowest, f - inserted);
            } else {
                CopyIntersectRange(r, bandStart, bandEnd, dest, count, lowest, highest, useColumns);
            }
        } else {
            if (l > dest - 1) continue;
            // The mirror case: copying rows 2 to 3 once to row 4 extends a rectangle 2 to 3 to 2
            // to 5.
            if (l == dest - 1 && f <= bandStart) {
                const Integer nl = CheckedLine(l + inserted, useColumns ? MaxCol : MaxRow);
                Last(items_[i], useColumns) = Word(nl);
                highest = std::max(highest, nl);
            } else {
                CopyIntersectRange(r, bandStart, bandEnd, dest, count, lowest, highest, useColumns);
            }
        }
    }
}

// Pass -1 to start and the last result to go on; -1 comes back when no further rectangle lies in
// the range.
int TRangeValuesList::NextInRange(const TBiffCellRange& range, int after) const {
    for (int i = std::max(after + 1, 0); i < Count(); ++i)
        if (Inside(items_[i], range)) return i;
    return -1;
}

int TRangeValuesList::CountRangeRecords(const TBiffCellRange& range) const {
    int n = 0;
    for (const TRangeRec& r : items_)
        if (Inside(r, range)) ++n;
    return n;
}

// An empty list still counts as one record; callers that want none test for that themselves.
int TRangeValuesList::RepeatCountR(int n) const { return n <= 0 ? 1 : (n - 1) / PerRecord() + 1; }

Int64 TRangeValuesList::RecordSizeR(int r, int n) const {
    // The size of the body without the 4-byte record header, as it goes into that header. The last
    // record holds only what is left.
    return fixed_ + 2 + 8 * Int64(std::min(PerRecord(), n - r * PerRecord()));
}

// The 6 is the 4-byte header plus the 2-byte count, repeated in each record.
Int64 TRangeValuesList::TotalSizeR(int n) const { return Int64(RepeatCountR(n)) * (fixed_ + 6) + 8 * Int64(n); }

// Writes the count and the rectangles only; the header and any fixed part must already be in the
// stream.
void TRangeValuesList::SaveToStreamR(TStream* stream, int r) const {
    const int from = r * PerRecord();
    const int n = std::max(0, std::min(PerRecord(), Count() - from));
    PutWord(stream, Word(n));
    for (int i = 0; i < n; ++i) PutRect(stream, items_[from + i]);
}

// n must be the result of CountRangeRecords for the same range, or the count written here would
// not match the rectangles that follow.
void TRangeValuesList::SaveRangeToStreamR(TStream* stream, int r, const TBiffCellRange& range, int n) const {
    const int skip = r * PerRecord();
    const int take = std::max(0, std::min(PerRecord(), n - skip));
    PutWord(stream, Word(take));
    int seen = 0, written = 0;
    for (int i = NextInRange(range, -1); i >= 0 && written < take; i = NextInRange(range, i)) {
        // Each record scans the list from the start and passes over the matches that earlier
        // records took.
        if (seen++ < skip) continue;
        PutRect(stream, items_[i]);
        ++written;
    }
}

Int64 TRangeValuesList::FirstRecordSizeC() const {
    return fixed_ + 2 + 8 * Int64(std::min(Count(), PerRecord()));
}

Int64 TRangeValuesList::TotalSizeC() const {
    Int64 n = fixed_ + 6 + 8 * Int64(Count());
    // A CONTINUE holds up to 1027 rectangles and adds only its 4-byte header: 1027 left over need
    // one, 1028 need two.
    if (Count() > PerRecord()) n += 4 * ((Count() - PerRecord() - 1) / 1027 + 1);
    return n;
}

void TRangeValuesList::SaveToStreamC(TStream* stream) const {
    // Here the count is that of the whole list, not of the first record; the CONTINUE parts carry
    // no count of their own.
    PutWord(stream, Word(Count()));
    for (int i = 0; i < Count(); ++i) {
        if (i >= PerRecord() && (i - PerRecord()) % 1027 == 0) {
            const int remaining = Count() - i;
            PutWord(stream, BiffIds::CONTINUE);
            // 8216 is 1027 * 8. With 2000 rectangles remaining, the first part has 8216 bytes and
            // the next 973 * 8 = 7784.
            PutWord(stream, Word(remaining < 1028 ? 8 * remaining : 8216));
        }
        PutRect(stream, items_[i]);
    }
}

// ---- TRangeEntry ------------------------------------------------------------------------
TRangeEntry::TRangeEntry(Word fixedPartSize) : list_(std::make_unique<TRangeValuesList>(fixedPartSize)) {}
TRangeEntry::~TRangeEntry() = default;

std::unique_ptr<TRangeEntry> TRangeEntry::CopyTo(const TRangeEntry* entry) {
    if (!entry) return nullptr;
    return std::unique_ptr<TRangeEntry>(entry->DoCopyTo());
}

void TRangeEntry::ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                           const TSheetInfo&) {
    list_->ArrangeInsertRowsAndCols(row, rowCount, col, colCount);
}

void TRangeEntry::InsertAndCopyRowsOrCols(Integer first, Integer last, Integer dest, Integer count,
                                          const TSheetInfo& sheetInfo, bool useColumns) {
    // Only opens the gap for the copies; duplicating the rectangles is left to the derived class.
    const Integer inserted = (last - first + 1) * count;
    if (useColumns) ArrangeInsertRowsAndCols(0, 0, dest, inserted, sheetInfo);
    else ArrangeInsertRowsAndCols(dest, inserted, 0, 0, sheetInfo);
}

void TRangeEntry::DeleteRowsOrCols(Integer start, Integer count, const TSheetInfo& sheetInfo, bool useColumns) {
    // A deletion is an insertion of a negative count, which MoveLines understands.
    if (useColumns) ArrangeInsertRowsAndCols(0, 0, start, -Integer(count), sheetInfo);
    else ArrangeInsertRowsAndCols(start, -Integer(count), 0, 0, sheetInfo);
}

// ---- TMergedCells -----------------------------------------------------------------------
TMergedCells::TMergedCells() : TRangeEntry(0) {}

TRangeEntry* TMergedCells::DoCopyTo() const {
    auto* copy = new TMergedCells();
    copy->list_->CopyFrom(*list_);
    return copy;
}

void TMergedCells::LoadFromStream(TStream*, std::unique_ptr<TBaseRecord> firstRecord) {
    list_->Clear();
    list_->Load(firstRecord.get(), 0);
}

void TMergedCells::SaveToStream(TStream* stream) {
    const int n = list_->Count();
    // No record is written for an empty list, in step with TotalSize returning 0.
    if (n == 0) return;
    for (int r = 0; r < list_->RepeatCountR(n); ++r) {
        PutWord(stream, BiffIds::MERGEDCELLS);
        PutWord(stream, Word(list_->RecordSizeR(r, n)));
        list_->SaveToStreamR(stream, r);
    }
}

void TMergedCells::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) {
    // n counts only the rectangles wholly in the range, and the record split and sizes follow from
    // it rather than from the whole list.
    const int n = list_->CountRangeRecords(range);
    if (n == 0) return;
    for (int r = 0; r < list_->RepeatCountR(n); ++r) {
        PutWord(stream, BiffIds::MERGEDCELLS);
        PutWord(stream, Word(list_->RecordSizeR(r, n)));
        list_->SaveRangeToStreamR(stream, r, range, n);
    }
}

Int64 TMergedCells::TotalSize() const {
    return list_->Count() == 0 ? 0 : list_->TotalSizeR(list_->Count());
}

Int64 TMergedCells::TotalRangeSize(const TBiffCellRange& range) const {
    const int n = list_->CountRangeRecords(range);
    return n == 0 ? 0 : list_->TotalSizeR(n);
}

void TMergedCells::DeleteRowsOrCols(Integer start, Integer count, const TSheetInfo& sheetInfo, bool useColumns) {
    // Must come before the shift: it compares with the lines as they were, and after shifting, a
    // wholly deleted merge would remain as a line at start. The false also drops merges that
    // shrink to one cell.
    list_->DeleteRows(start, count, false, useColumns);
    TRangeEntry::DeleteRowsOrCols(start, count, sheetInfo, useColumns);
}

void TMergedCells::InsertAndCopyRowsOrCols(Integer first, Integer last, Integer dest, Integer count,
                                           const TSheetInfo& sheetInfo, bool useColumns) {
    // The shift comes first, since CopyRowsExclusive looks for the source where the insertion
    // leaves it.
    TRangeEntry::InsertAndCopyRowsOrCols(first, last, dest, count, sheetInfo, useColumns);
    list_->CopyRowsExclusive(first, last, dest, count, useColumns);
}

void TMergedCells::MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) {
    // Adds the range without looking at overlaps; PreMerge has to be called first to absorb merges
    // it touches.
    list_->AddNewRange(firstRow, firstCol, lastRow, lastCol);
}

void TMergedCells::PreMerge(Integer& firstRow, Integer& firstCol, Integer& lastRow, Integer& lastCol) {
    list_->PreAddNewRange(firstRow, firstCol, lastRow, lastCol);
}

void TMergedCells::UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) {
    for (int i = list_->Count() - 1; i >= 0; --i) {
        const TRangeRec& r = list_->Items(i);
        // Only an exact match of the four bounds is removed; a range that merely overlaps a merge
        // leaves it alone.
        if (r.R1 == firstRow && r.R2 == lastRow && r.C1 == firstCol && r.C2 == lastCol) list_->Delete(i);
    }
}

bool TMergedCells::CheckCell(Integer row, Integer col, TBiffCellRange& range) const {
    for (int i = 0; i < list_->Count(); ++i) {
        const TRangeRec& r = list_->Items(i);
        if (row >= r.R1 && row <= r.R2 && col >= r.C1 && col <= r.C2) {
            // The cell range takes column before row: left, top, right, bottom. On a miss the
            // caller's range is left unchanged.
            range = {r.C1, r.R1, r.C2, r.R2};
            return true;
        }
    }
    return false;
}

TBiffCellRange TMergedCells::MergedCell(int index) const {
    const TRangeRec& r = list_->Items(index);
    return {r.C1, r.R1, r.C2, r.R2};
}

namespace {
const TRecordHandler RangeHandlers[] = {{BiffIds::MERGEDCELLS, MakeRecord<TCellMergingRecord>}};
}  // namespace

TRecordHandlerSlice RangeRecordHandlers() { return SliceOf(RangeHandlers); }
