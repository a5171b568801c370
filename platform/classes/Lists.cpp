// TList and TObjectList.
#include <algorithm>

#include "platform/classes/Classes.h"

// Keeps an array of raw pointers and reports non-null ones to the virtual Notify as they enter or
// leave. Setting, inserting, deleting and extracting update the array first and notify afterwards,
// so a handler sees the list already changed. Clearing and shrinking go through Delete, which is
// how an owning TObjectList gets to free its objects. Reordering and packing notify nobody.
TList::~TList() { TList::Clear(); }

void TList::CheckIndex(int i, int count) const {
    if (i < 0 || i >= count) RaiseFmt<EListError>("List index out of bounds (%d)", i);
}

void TList::SetCount(int n) {
    if (n < 0) RaiseFmt<EListError>("List count out of bounds (%d)", n);
    if (n > Count()) {
        items_.resize(std::size_t(n), nullptr);
        return;
    }
    // Deleting from the end means no remaining item has to shift: going from 5 items to 3 removes
    // index 4, then 3.
    for (int i = Count() - 1; i >= n; --i) Delete(i);
}

void TList::SetCapacity(int n) {
    if (n < Count()) RaiseFmt<EListError>("List capacity out of bounds (%d)", n);
    // A vector's reserve never shrinks, so spare room is dropped first and then grown back to n.
    if (n < Capacity()) {
        items_.shrink_to_fit();
    }
    items_.reserve(std::size_t(n));
}

void TList::SetItems(int i, void* p) {
    CheckIndex(i, Count());
    void* old = items_[std::size_t(i)];
    // Without this return, an owning list would free the object it still holds.
    if (old == p) return;
    items_[std::size_t(i)] = p;
    if (old != nullptr) Notify(old, lnDeleted);
    if (p != nullptr) Notify(p, lnAdded);
}

void TList::Insert(int i, void* p) {
    if (i < 0 || i > Count()) RaiseFmt<EListError>("List index out of bounds (%d)", i);
    items_.insert(items_.begin() + i, p);
    if (p != nullptr) Notify(p, lnAdded);
}

void TList::Delete(int i) {
    CheckIndex(i, Count());
    void* p = items_[std::size_t(i)];
    items_.erase(items_.begin() + i);
    if (p != nullptr) Notify(p, lnDeleted);
}

int TList::Remove(void* p) {
    int i = IndexOf(p);
    if (i >= 0) Delete(i);
    return i;
}

void* TList::Extract(void* p) {
    int i = IndexOf(p);
    if (i < 0) return nullptr;
    // Bypasses Delete so that lnExtracted is sent instead of lnDeleted, and the caller keeps a
    // live object.
    items_.erase(items_.begin() + i);
    if (p != nullptr) Notify(p, lnExtracted);
    return p;
}

int TList::IndexOf(void* p) const {
    auto it = std::find(items_.begin(), items_.end(), p);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TList::Exchange(int i, int j) {
    CheckIndex(i, Count());
    CheckIndex(j, Count());
    std::swap(items_[std::size_t(i)], items_[std::size_t(j)]);
}

void TList::Move(int from, int to) {
    if (from == to) return;
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    void* p = items_[std::size_t(from)];
    items_.erase(items_.begin() + from);
    // The target index counts after the removal: moving 1 to 3 in A B C D gives A C D B.
    items_.insert(items_.begin() + to, p);
}

void* TList::First() const { return Items(0); }

void* TList::Last() const { return Items(Count() - 1); }

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Clear() {
    SetCount(0);
    SetCapacity(0);
}

void TList::Sort(const TListSortCompare& compare) {
    std::stable_sort(items_.begin(), items_.end(),
                     [&](void* a, void* b) { return compare(a, b) < 0; });
}

// ---- TObjectList ------------------------------------------------------------------------
// Clears here, while Notify still reaches this class: the base destructor no longer would.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* Ptr, TListNotification Action) {
    // The pointer must have been stored as a TObject*, because a cast from void* adjusts nothing.
    if (OwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
    TList::Notify(Ptr, Action);
}
