/*
 * Keeps column settings as one entry per column, sorted by column, and turns them into COLINFO
 * records and back. Loading spreads a record's column range over single entries; saving joins
 * neighbouring equal entries again. Sizes and writing share one walk over the list, so they agree,
 * and the lookups and range selections depend on the sort order.
 */
#include "spreadsheet/UBiffColInfo.h"

#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffOtherRecords.h"

using namespace BiffMessages;

// Ten bytes cover the five words AddRecord reads; the reserved word after them may be absent.
TColInfoRecord::TColInfoRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(10);
}

bool TColInfoList::Find(Integer column, int& index) const {
    return SortedFind(Count(), index, [&](int i) {
        const Integer c = Items(i)->Column;
        return c < column ? -1 : c == column ? 0 : 1;
    });
}

TColInfo* TColInfoList::Column(Integer column) const {
    int i;
    return Find(column, i) ? Items(i) : nullptr;
}

// A record for columns 3 to 5 sets three entries. A first column beyond the last one sets none.
void TColInfoList::AddRecord(std::unique_ptr<TBaseRecord> record) {
    const Integer first = record->GetWordAt(0);
    const Integer last = std::min<Integer>(record->GetWordAt(2), LastColumn);
    const Word width = record->GetWordAt(4), xf = record->GetWordAt(6), options = record->GetWordAt(8);
    for (Integer c = first; c <= last; ++c) {
        int i;
        if (Find(c, i)) {
            TColInfo* e = Items(i);
            e->Width = width;
            e->XF = xf;
            e->Options = options;
        } else {
            // Find left i at the place where the column belongs, so inserting there keeps the list
            // sorted.
            Insert(i, new TColInfo(Word(c), width, xf, options));
        }
    }
}

// The list is cleared first, so other must be a different list. Its entries are already sorted and
// can simply be appended.
void TColInfoList::CopyFrom(const TColInfoList& other) {
    Clear();
    for (int i = 0; i < other.Count(); ++i) {
        const TColInfo* e = other.Items(i);
        TList::Add(new TColInfo(e->Column, e->Width, e->XF, e->Options));
    }
}

void TColInfoList::CalcGuts(TGutsRecord* guts) const {
    int level = 0;
    for (int i = 0; i < Count(); ++i) level = std::max(level, Items(i)->GetColOutlineLevel());
    guts->SetColLevel(level);
}

// Equal entries for columns 2, 3, 4 and 6 give two records, 2 to 4 and 6 to 6, thus 32 bytes: the
// gap at 5 breaks the run.
Int64 TColInfoList::Walk(TStream* stream, int first, int count) const {
    Int64 total = 0;
    const int end = first + count;
    int j = first;
    while (j < end) {
        const TColInfo* head = Items(j);
        int last = j;
        while (last + 1 < end && Items(last + 1)->IsEqual(*head) && Items(last + 1)->Column == Items(last)->Column + 1)
            ++last;
        if (stream) {
            Byte b[16];
            le::Store16(b, BiffIds::COLINFO);
            // The body is 12 bytes; with the 4 header bytes that makes the 16 counted below.
            le::Store16(b + 2, 12);
            le::Store16(b + 4, head->Column);
            le::Store16(b + 6, Items(last)->Column);
            le::Store16(b + 8, head->Width);
            le::Store16(b + 10, head->XF);
            le::Store16(b + 12, head->Options);
            le::Store16(b + 14, 0);
            WriteChecked(stream, b, 16);
        }
        total += 16;
        j = last + 1;
    }
    return total;
}

void TColInfoList::SaveToStream(TStream* stream) const { Walk(stream, 0, Count()); }
Int64 TColInfoList::TotalSize() const { return Walk(nullptr, 0, Count()); }

void TColInfoList::IncludedRange(const TBiffCellRange& range, int& first, int& count) const {
    SortedSpan(Count(), range.Left, range.Right, first, count, [&](int i) { return Items(i)->Column; });
}

// A run of equal columns is cut at the edges of the range, as Walk sees only the entries inside
// it.
void TColInfoList::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const {
    int first, count;
    IncludedRange(range, first, count);
    Walk(stream, first, count);
}

Int64 TColInfoList::TotalRangeSize(const TBiffCellRange& range) const {
    int first, count;
    IncludedRange(range, first, count);
    return Walk(nullptr, first, count);
}

namespace {
const TRecordHandler ColInfoHandlers[] = {{BiffIds::COLINFO, MakeRecord<TColInfoRecord>}};
}  // namespace

TRecordHandlerSlice ColInfoRecordHandlers() { return SliceOf(ColInfoHandlers); }

void TColInfoList::InsertCols(Integer position, Integer count) {
    // Going from the right, Delete does not shift entries still to be visited, and the first
    // column before position ends the loop.
    for (int i = Count() - 1; i >= 0; --i) {
        TColInfo* c = Items(i);
        if (c->Column < position) break;
        // With position 5 and count -2, columns 5 and 6 become 3 and 4 and are deleted, while 7
        // becomes 5 and stays.
        const Integer moved = Integer(c->Column) + count;
        // Pushed right past the sheet's last column (255) it is cut; deleted columns go.
        if (moved < position || (count > 0 && moved > 255)) Delete(i);
        else c->Column = Word(moved);
    }
}
