/*
 * Keeps one entry for each row in row order: Find gives the place of a row, or the place where it
 * belongs, and the other methods build on it.
 */
#include "spreadsheet/UDreRowComments.h"

#include "spreadsheet/SortedFind.h"

void TCommentRowPos::DecrementAbove(Integer value) {
    for (Integer& v : values_)
        if (v > value) --v;
}

bool TRowComments::Find(Integer row, int& position) const {
    return SortedFind(Count(), position, [&](int i) {
        const Integer r = Entry(i)->Row;
        return r < row ? -1 : r == row ? 0 : 1;
    });
}

void TRowComments::Add(Integer row, Integer value) {
    int i;
    if (!Find(row, i)) TList::Insert(i, new TCommentRowPos(row));
    Entry(i)->Add(value);
}

const TCommentRowPos& TRowComments::GetItems(Integer row) const {
    int i;
    return Find(row, i) ? *Entry(i) : empty_;
}

void TRowComments::Delete(Integer row, int position) {
    int i;
    if (!Find(row, i)) return;
    TCommentRowPos* e = Entry(i);
    if (position < 0 || position >= e->Count()) return;
    // Read before the value is erased, as the entries of all rows are lowered by it: removing 3
    // turns 4 into 3 wherever it stands.
    const Integer removed = e->GetItems(position);
    e->Delete(position);
    for (int k = 0; k < Count(); ++k) Entry(k)->DecrementAbove(removed);
}
