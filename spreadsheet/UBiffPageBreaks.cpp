/*
 * Keeps the breaks of one direction in a vector sorted by position, with at most one break per
 * position. Loading, adding and copying look the position up first and insert where the lookup
 * points, so the order holds whatever order the input has. Inserting and deleting lines shift the
 * positions in place. Saving and measuring share one routine, so sizes reported beforehand match
 * the bytes written.
 */
#include "spreadsheet/UBiffPageBreaks.h"

#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

TPageBreakRecord::TPageBreakRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(2);
    // The first check makes the count readable, the second makes it fit: 3 breaks need 2 + 18 = 20
    // bytes. AddRecord loops on that count without checking it again.
    RequireSize(2 + 6 * std::size_t(Count()));
}

bool TPageBreakList::Find(Integer position, int& index) const {
    // On a miss the callers insert at index, so it has to be the place that keeps the order.
    return SortedFind(Count(), index, [&](int i) {
        const Integer p = items_[std::size_t(i)].Position;
        return p < position ? -1 : p == position ? 0 : 1;
    });
}

void TPageBreakList::AddRecord(std::unique_ptr<TBaseRecord> record) {
    const int n = record->GetWordAt(0);
    for (int k = 0; k < n; ++k) {
        const std::size_t at = 2 + 6 * std::size_t(k);
        const TPageBreak b{record->GetWordAt(at), record->GetWordAt(at + 2), record->GetWordAt(at + 4)};
        int i;
        if (!Find(b.Position, i)) items_.insert(items_.begin() + i, b);
    }
}

void TPageBreakList::AddBreak(Integer position) {
    if (Count() >= MaxBreaks) RaiseWorkbook(ErrTooManyPageBreaks);
    if (position < 0 || position > LastPosition()) RaiseWorkbook(vertical_ ? ErrInvalidCol : ErrInvalidRow, position);
    int i;
    if (Find(position, i)) return;
    items_.insert(items_.begin() + i, TPageBreak{Word(position), 0, Word(vertical_ ? 65535 : 255)});
}

void TPageBreakList::DeleteBreak(Integer position) {
    int i;
    if (Find(position, i)) items_.erase(items_.begin() + i);
}

bool TPageBreakList::HasPageBreak(Integer position) const {
    int i;
    return Find(position, i);
}

void TPageBreakList::InsertRows(Integer position, Integer count) {
    if (count <= 0 || items_.empty()) return;
    const Integer last = items_.back().Position;
    // The list is sorted, so testing the last break covers the others. With a last break at 65530,
    // inserting 10 rows gives 65540 and raises while the list is still unchanged.
    if (last >= position && Int64(last) + count > LastPosition())
        RaiseWorkbook(ErrTooManyEntries, Int64(last) + count, LastPosition());
    for (TPageBreak& b : items_)
        if (b.Position >= position) b.Position = Word(b.Position + count);
}

void TPageBreakList::DeleteRows(Integer position, Integer count) {
    if (count <= 0) return;
    // Going backwards keeps the remaining indexes valid after an erase and lets the loop stop at
    // the first break before the position. Deleting 3 rows at 5 keeps a break at 4, drops one at 6
    // and moves one at 9 to 6.
    for (int i = Count() - 1; i >= 0; --i) {
        TPageBreak& b = items_[std::size_t(i)];
        if (b.Position < position) break;
        if (b.Position < Int64(position) + count) items_.erase(items_.begin() + i);
        else b.Position = Word(b.Position - count);
    }
}

void TPageBreakList::CopyFrom(const TPageBreakList& other) {
    for (const TPageBreak& b : other.items_) {
        int i;
        // Where both lists have a break, the one already here stays, with its own span.
        if (!Find(b.Position, i)) items_.insert(items_.begin() + i, b);
    }
}

// A null stream only measures. 1030 breaks become two records of 1026 and 4 breaks: 6162 + 30 =
// 6192 bytes, each with a 4-byte header and a 2-byte count. No breaks give no record and size 0.
Int64 TPageBreakList::Walk(TStream* stream, int first, int count) const {
    Int64 total = 0;
    const Word id = vertical_ ? BiffIds::VERTICALPAGEBREAKS : BiffIds::HORIZONTALPAGEBREAKS;
    for (int start = first; start < first + count; start += MaxBreaks) {
        const int n = std::min(MaxBreaks, first + count - start);
        const std::size_t size = 6 + 6 * std::size_t(n);
        if (stream) {
            std::vector<Byte> b(size);
            le::Store16(&b[0], id);
            le::Store16(&b[2], Word(size - 4));
            le::Store16(&b[4], Word(n));
            for (int k = 0; k < n; ++k) {
                const TPageBreak& e = items_[std::size_t(start + k)];
                le::Store16(&b[6 + 6 * k], e.Position);
                le::Store16(&b[8 + 6 * k], e.First);
                le::Store16(&b[10 + 6 * k], e.Last);
            }
            WriteChecked(stream, b.data(), Int64(size));
        }
        total += Int64(size);
    }
    return total;
}

void TPageBreakList::Included(const TBiffCellRange& range, int& first, int& count) const {
    // Vertical breaks are picked by the range's columns, horizontal ones by its rows.
    const Integer lo = vertical_ ? range.Left : range.Top, hi = vertical_ ? range.Right : range.Bottom;
    SortedSpan(Count(), lo, hi, first, count, [&](int i) { return items_[std::size_t(i)].Position; });
}

void TPageBreakList::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const {
    int first, count;
    Included(range, first, count);
    Walk(stream, first, count);
}

Int64 TPageBreakList::TotalRangeSize(const TBiffCellRange& range) const {
    int first, count;
    Included(range, first, count);
    return Walk(nullptr, first, count);
}

namespace {
const TRecordHandler PageBreakHandlers[] = {
    {BiffIds::VERTICALPAGEBREAKS, MakeRecord<TPageBreakRecord>},
    {BiffIds::HORIZONTALPAGEBREAKS, MakeRecord<TPageBreakRecord>},
};
}  // namespace

TRecordHandlerSlice PageBreakRecordHandlers() { return SliceOf(PageBreakHandlers); }
