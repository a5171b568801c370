// TCollection: ownership, IDs, index moves, update notifications and Assign.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Classes.h"

namespace {

// Checks TCollection through two small subclasses. Coll hands the base a factory that builds an
// Item for each Add or Insert, and records the Update and Notify calls it receives. Items report
// value changes through Changed, which comes back to the collection as an Update, and their
// destructors bump a counter shared through a pointer. The tests compare these records, the order
// of IDs and the counter with what each operation should cause.
class Item : public TCollectionItem {
public:
    explicit Item(TCollection* c, int* freed = nullptr) : TCollectionItem(c), freed_(freed) {}
    ~Item() override {
        if (freed_ != nullptr) ++*freed_;
    }
    AnsiString ClassName() const override { return "TItem"; }
    void Assign(TPersistent* Source) override {
        if (auto* other = dynamic_cast<Item*>(Source)) {
            Value = other->Value;
            Changed(false);
            return;
        }
        // A source that is not an Item goes to the base class, which raises the EConvertError that
        // AssignCopiesEveryItem expects.
        TCollectionItem::Assign(Source);
    }
    void SetValue(int v) {
        Value = v;
        Changed(false);
    }
    int Value = 0;

private:
    int* freed_;
};

class Coll : public TCollection {
public:
    // The factory captures the pointer itself, so all items it makes count into the caller's one
    // integer, which must outlive the collection; null turns counting off.
    explicit Coll(int* freed = nullptr)
        : TCollection([freed](TCollection* c) { return new Item(c, freed); }) {}
    // The cast holds because the factory creates nothing but Item objects.
    Item* At(int i) const { return static_cast<Item*>(Items(i)); }
    std::vector<TCollectionItem*> updates;  // what Update was called with
    std::vector<int> notifications;

protected:
    void Update(TCollectionItem* item) override { updates.push_back(item); }
    void Notify(TCollectionItem* item, int action) override { notifications.push_back(action); }
};

std::vector<int> Ids(const TCollection& c) {
    std::vector<int> r;
    for (int i = 0; i < c.Count(); ++i) r.push_back(c.Items(i)->ID());
    return r;
}

}  // namespace

TEST(Collection, IdsIncreaseAndItemsAreOwned) {
    // Declared outside the block so it can still be read after the collection's destructor has
    // run.
    int freed = 0;
    {
        Coll c(&freed);
        for (int i = 0; i < 4; ++i) c.Add();
        c.Delete(1);
        EXPECT_EQ(freed, 1);
        c.Add();
        // ID 1 is not reused after its item was deleted: the fifth Add gets 4.
        EXPECT_EQ(Ids(c), (std::vector<int>{0, 2, 3, 4}));
        EXPECT_EQ(c.FindItemID(3), c.Items(2));
        EXPECT_EQ(c.FindItemID(1), nullptr);
        delete c.Items(0);  // an item freed by itself leaves the collection
        EXPECT_EQ(c.Count(), 3);
        EXPECT_EQ(freed, 2);
        EXPECT_THROW(c.Items(3), EListError);
        EXPECT_THROW(c.Delete(-1), EListError);
    }
    // One from Delete, one from the direct delete, and three still owned when the collection went.
    EXPECT_EQ(freed, 5);
}

TEST(Collection, SetIndexMoves) {
    struct Case {
        int from, to;
        std::vector<int> ids;
    } const cases[] = {
        {0, 3, {1, 2, 3, 0}}, {3, 0, {3, 0, 1, 2}}, {1, 2, {0, 2, 1, 3}}, {2, 2, {0, 1, 2, 3}},
    };
    for (const Case& k : cases) {
        Coll c;
        for (int i = 0; i < 4; ++i) c.Add();
        TCollectionItem* moved = c.Items(k.from);
        moved->SetIndex(k.to);
        EXPECT_EQ(Ids(c), k.ids) << k.from << "->" << k.to;
        EXPECT_EQ(moved->Index(), k.to);
    }
    Coll c;
    c.Add();
    c.Add();
    try {
        c.Items(0)->SetIndex(2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
    // The refused move left the order as it was.
    EXPECT_EQ(Ids(c), (std::vector<int>{0, 1}));
    TCollectionItem* inserted = c.Insert(1);
    EXPECT_EQ(c.Items(1), inserted);
    // The ID follows creation, not position: the third item made gets 2 although it sits at index
    // 1.
    EXPECT_EQ(inserted->ID(), 2);
}

TEST(Collection, UpdateComesOutsideBeginEndUpdateOnly) {
    Coll c;
    c.Add();
    ASSERT_EQ(c.updates, (std::vector<TCollectionItem*>{nullptr}));
    c.updates.clear();
    c.At(0)->SetValue(5);
    EXPECT_EQ(c.updates, (std::vector<TCollectionItem*>{c.Items(0)}));
    c.updates.clear();
    c.BeginUpdate();
    c.Add();
    c.At(1)->SetValue(6);
    c.At(1)->SetIndex(0);
    // The move put the second item first, so that is the one deleted here.
    c.Delete(0);
    EXPECT_TRUE(c.updates.empty());
    c.EndUpdate();
    // Four changes inside the pair collapse into one Update with null, meaning no single item.
    EXPECT_EQ(c.updates, (std::vector<TCollectionItem*>{nullptr}));
    EXPECT_EQ(c.notifications, (std::vector<int>{cnAdded, cnAdded, cnDeleting, cnExtracting}));
}

TEST(Collection, AssignCopiesEveryItem) {
    Coll a, b;
    for (int v : {7, 8, 9}) static_cast<Item*>(a.Add())->Value = v;
    b.Add();
    // Drops the Update caused by the Add above, leaving only those from Assign.
    b.updates.clear();
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.At(i)->Value, a.At(i)->Value);
    EXPECT_EQ(b.updates, (std::vector<TCollectionItem*>{nullptr}));  // one, at the end
    TStringList list;
    EXPECT_THROW(b.Assign(&list), EConvertError);
    EXPECT_THROW(b.At(0)->Assign(&list), EConvertError);
}
