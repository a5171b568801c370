// TList and TObjectList.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Counted.h"
#include "platform/classes/Classes.h"

namespace {

// Checks how TList guards indexes, sorts, moves and reports its items, and how TObjectList frees
// the objects it owns. RecordingList overrides Notify and logs the reported pointers in order, so
// a test can compare a whole history at once. The ownership test hands one counter to its objects
// and reads it after the steps that should free something. Those steps build on one another: a
// changed line shifts the counts expected further down.
class RecordingList : public TList {
public:
    std::vector<std::pair<void*, char>> events;  // 'a'dded, 'e'xtracted, 'd'eleted

protected:
    void Notify(void* p, TListNotification action) override {
        // An action other than lnAdded or lnExtracted is logged as 'd'.
        events.emplace_back(p, action == lnAdded ? 'a' : action == lnExtracted ? 'e' : 'd');
    }
};

}  // namespace

TEST(List, IndexesAreChecked) {
    TList list;
    int x = 0, y = 0;
    list.Add(&x);
    list.Add(&y);
    // index is the number the message must carry. Where a call takes two, it is the bad one: 5 for
    // Exchange(0, 5), -1 for Move(-1, 0).
    struct Case {
        const char* what;
        std::function<void()> call;
        int index;
    } const cases[] = {
        {"Items(-1)", [&] { list.Items(-1); }, -1},
        {"Items(2)", [&] { list.Items(2); }, 2},
        {"SetItems(2)", [&] { list.SetItems(2, &x); }, 2},
        {"Insert(3)", [&] { list.Insert(3, &x); }, 3},
        {"Delete(2)", [&] { list.Delete(2); }, 2},
        {"Exchange(0, 5)", [&] { list.Exchange(0, 5); }, 5},
        {"Move(0, 2)", [&] { list.Move(0, 2); }, 2},
        {"Move(-1, 0)", [&] { list.Move(-1, 0); }, -1},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", c.index)) << c.what;
        }
    }
    // A refused call must leave the list as it was, so both items are still there.
    EXPECT_EQ(list.Count(), 2);
    TList empty;
    EXPECT_THROW(empty.First(), EListError);
    EXPECT_THROW(empty.Last(), EListError);
    EXPECT_THROW(empty.SetCount(-1), EListError);
}

TEST(List, SortIsStable) {
    struct Rec {
        int key;
        int seq;
    };
    std::vector<Rec> recs;
    const int keys[] = {3, 1, 2, 1, 3, 2, 1, 3, 2, 1, 1, 3};
    for (int i = 0; i < int(std::size(keys)); ++i) recs.push_back({keys[i], i});
    TList list;
    // Pointers are taken once recs is complete, because push_back may move the records and leave
    // earlier pointers dangling.
    for (Rec& r : recs) list.Add(&r);
    // Ties compare as 0, since seq is left out; keys from 1 to 3 cannot overflow the subtraction.
    list.Sort([](void* a, void* b) { return static_cast<Rec*>(a)->key - static_cast<Rec*>(b)->key; });
    for (int i = 1; i < list.Count(); ++i) {
        auto* p = static_cast<Rec*>(list.Items(i - 1));
        auto* q = static_cast<Rec*>(list.Items(i));
        // Equal keys must keep their first order: the records with key 1 come out with seq 1, 3,
        // 6, 9, 10.
        ASSERT_TRUE(p->key < q->key || (p->key == q->key && p->seq < q->seq)) << i;
    }
}

TEST(List, NotifyReportsEveryWayInAndOut) {
    RecordingList list;
    int a = 0, b = 0, c = 0;
    list.Add(&a);
    list.Insert(0, &b);
    list.Add(nullptr);  // nothing to report
    // The list is b, a, null here. The null that gives way is not reported, so this step logs one
    // event, the arrival of c.
    list.SetItems(2, &c);
    list.Extract(&b);
    list.Delete(0);
    list.Clear();
    using E = std::pair<void*, char>;
    EXPECT_EQ(list.events, (std::vector<E>{{&a, 'a'}, {&b, 'a'}, {&c, 'a'}, {&b, 'e'}, {&a, 'd'}, {&c, 'd'}}));
}

TEST(List, MovePackAndCount) {
    TList list;
    int v[4];
    for (int& x : v) list.Add(&x);
    // The item is taken out before it goes in at 3, which gives v[1], v[2], v[3], v[0].
    list.Move(0, 3);
    EXPECT_EQ(list.Items(3), &v[0]);
    EXPECT_EQ(list.Items(0), &v[1]);
    list.SetCount(6);
    EXPECT_EQ(list.Items(5), nullptr);
    // With the two nulls from SetCount the list now has seven entries, three of them null. Pack
    // must drop those and keep the order of the other four.
    list.Insert(1, nullptr);
    list.Pack();
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf(&v[0]), 3);
    EXPECT_EQ(list.Remove(&v[2]), 1);
    EXPECT_EQ(list.IndexOf(&v[2]), -1);
}

// Every way an item leaves an owning list frees it exactly once; Extract hands it back.
TEST(ObjectList, OwnsObjectsFreesWhatLeaves) {
    int freed = 0;
    auto make = [&] { return new Counted(&freed); };
    {
        TObjectList list;
        for (int i = 0; i < 5; ++i) list.Add(make());
        list.Delete(0);
        EXPECT_EQ(freed, 1);
        TObject* kept = list.Items(0);
        EXPECT_EQ(static_cast<TObject*>(list.Extract(kept)), kept);
        EXPECT_EQ(freed, 1);
        delete kept;
        EXPECT_EQ(freed, 2);
        list.SetItems(0, make());  // the replaced one goes
        EXPECT_EQ(freed, 3);
        list.SetCount(2);
        EXPECT_EQ(freed, 4);
        list.Remove(list.Items(1));
        EXPECT_EQ(freed, 5);
        list.Add(make());
        list.Add(make());
        list.Clear();
        EXPECT_EQ(freed, 8);
        list.Add(make());
    }
    EXPECT_EQ(freed, 9);  // the destructor

    // make captures freed by reference, so the same counter serves the list that does not own its
    // objects.
    freed = 0;
    std::vector<Counted*> mine;
    {
        TObjectList list(false);
        for (int i = 0; i < 3; ++i) {
            mine.push_back(make());
            list.Add(mine.back());
        }
        list.Delete(0);
    }
    EXPECT_EQ(freed, 0);
    for (Counted* c : mine) delete c;
}
