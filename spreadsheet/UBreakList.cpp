/*
 * Running totals of the body sizes, plus four bytes for each header passed, turn planned records
 * into stream positions.
 */
#include "spreadsheet/UBreakList.h"

#include "spreadsheet/BiffMessages.h"

void TBreakList::Add(Integer id, Integer size) {
    entries_.push_back({id, size, size + (entries_.empty() ? 0 : entries_.back().Acum)});
}

const TBreakList::TEntry& TBreakList::At(int i) const {
    if (i < 0 || i >= int(entries_.size())) RaiseWorkbook(BiffMessages::ErrInternal);
    return entries_[std::size_t(i)];
}

Int64 TBreakList::AcumSize() const { return At(current_).Acum + zeroPos_ + 4 * Int64(current_); }

Integer TBreakList::CurrentId() const { return At(current_).Id; }

// The next entry holds it, so the list needs a closing entry after the last record.
Integer TBreakList::CurrentSize() const { return At(current_ + 1).Size; }
