// TCollection and TCollectionItem.
#include <algorithm>

#include "platform/classes/Classes.h"

// ---- TCollectionItem --------------------------------------------------------------------
TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

// Deleting an item is enough to take it out of its collection; the loops in Clear and ~TCollection
// rely on this to end.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* c) {
    if (collection_ == c) return;
    // Leaving comes first because RemoveItem nulls collection_, which InsertItem then sets to the
    // new collection.
    if (collection_ != nullptr) collection_->RemoveItem(this);
    if (c != nullptr) c->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (collection_ == nullptr) return -1;
    const auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int i) {
    int cur = Index();
    if (cur < 0 || cur == i) return;
    auto& items = collection_->items_;
    if (i < 0 || i >= int(items.size())) RaiseFmt<EListError>("List index out of bounds (%d)", i);
    // i is the final position, counted after the erase: moving A to 2 in A B C D gives B C A D.
    items.erase(items.begin() + cur);
    items.insert(items.begin() + i, this);
    Changed(true);
}

void TCollectionItem::Changed(bool allItems) {
    if (collection_ != nullptr && collection_->updateCount_ == 0)
        collection_->Update(allItems ? nullptr : this);
}

// ---- TCollection ------------------------------------------------------------------------
TCollection::TCollection(TItemFactory factory) : factory_(std::move(factory)) {}

TCollection::~TCollection() {
    // A count above zero keeps Changed from calling Update as each item leaves.
    updateCount_ = 1;
    while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Items(int i) const {
    if (i < 0 || i >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", i);
    return items_[std::size_t(i)];
}

TCollectionItem* TCollection::Add() {
    // The factory's item joins this collection in its constructor; one that does not is
    // taken in here.
    TCollectionItem* item = factory_ ? factory_(this) : new TCollectionItem(this);
    if (item->Collection() != this) item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    TCollectionItem* item = Add();
    try {
        item->SetIndex(index);
    } catch (...) {
        // The destructor unlinks the item, so a bad index leaves the list as it was, though the
        // item's id stays used up.
        delete item;
        throw;
    }
    return item;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    // Sent while the item is still whole and listed; the delete then sends cnExtracting from the
    // base destructor.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    while (!items_.empty()) delete items_.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCollection*>(Source);
    if (src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear would otherwise empty the source before it is copied.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : src->items_) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
    // Calls nest: with a count of 2 the first EndUpdate stays silent and the second reports the
    // change.
    if (updateCount_ > 0) --updateCount_;
    Changed();
}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->collection_ = this;
    // Ids are not reused: after 0, 1, 2 the next item gets 3, even if 1 was deleted.
    item->id_ = nextId_++;
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    Notify(item, cnExtracting);
    // Searched from the end: items freed last-first leave in constant time.
    auto it = std::find(items_.rbegin(), items_.rend(), item);
    // A reverse iterator's base() lies one past its element, so stepping on first yields the
    // element itself: for the last of three, index 2, not end().
    if (it != items_.rend()) items_.erase(std::next(it).base());
    item->collection_ = nullptr;
    Changed();
}

void TCollection::Changed() {
    if (updateCount_ == 0) Update(nullptr);
}
