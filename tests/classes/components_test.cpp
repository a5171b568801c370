// Ownership, free notification, names and Assign.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/Classes.h"

namespace {

// Records its destruction and the removals it hears of; holds a reference it must drop.
class Probe : public TComponent {
public:
    // A null log is allowed and turns recording off. The tests that check no order pass nullptr.
    Probe(TComponent* owner, const char* name, std::vector<std::string>* log)
        : TComponent(owner), log_(log) {
        SetName(name);
    }
    // The body runs before ~TComponent, which frees the owned components, so an owner's line lands
    // in the log ahead of those of its children.
    ~Probe() override {
        // An owner marks what it owns before it frees any of it.
        bool marked = (ComponentState() & csDestroying) != 0;
        // The flag has to be sampled before this call, since afterwards csDestroying would be set
        // on any probe and "(marked)" would say nothing about the owner.
        SetDestroying();
        if (log_ != nullptr) log_->push_back("free " + Name() + (marked ? " (marked)" : ""));
    }
    // Not owned: it is compared and cleared, never deleted here.
    TComponent* Ref = nullptr;
    bool SawDyingSender = false;

protected:
    // Clears Ref when the component it points to is removed. The sender's state is read during the
    // call, so the notice has to come while the sender can still be used.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == Ref) {
            Ref = nullptr;
            SawDyingSender = (c->ComponentState() & csDestroying) != 0;
        }
    }

private:
    std::vector<std::string>* log_;
};

// Overrides Notification without calling the inherited one, as careless descendants do.
class ForgetfulProbe : public TComponent {
public:
    using TComponent::TComponent;
    TComponent* Ref = nullptr;

protected:
    // Whatever bookkeeping the base class does on a removal is skipped for this observer, so
    // destruction in either order must not depend on it.
    void Notification(TComponent* c, TOperation op) override {
        if (op == opRemove && c == Ref) Ref = nullptr;
    }
};

}  // namespace

// Form1 is deleted directly and so is not marked. Its children go from the last to the first: C,
// then B, which frees B1 in its own destruction, then A. B1 is marked as well although Form1 does
// not own it directly.
TEST(Component, OwnerFreesOwnedLastFirstAndChildrenSeeItDying) {
    std::vector<std::string> log;
    auto* owner = new Probe(nullptr, "Form1", &log);
    new Probe(owner, "A", &log);
    auto* b = new Probe(owner, "B", &log);
    new Probe(b, "B1", &log);  // nested: B frees it first
    new Probe(owner, "C", &log);
    // B1 counts for B, not for the form, so the form has three components and not four.
    ASSERT_EQ(owner->ComponentCount(), 3);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"free Form1", "free C (marked)", "free B (marked)",
                                             "free B1 (marked)", "free A (marked)"}));
}

// Removing B from A, B, C closes the gap: C moves from index 2 to 1, and index 2 is then out of
// range. The owner is on the stack and frees A and C when the test ends.
TEST(Component, FreedComponentLeavesItsOwner) {
    TComponent owner(nullptr);
    auto* a = new Probe(&owner, "A", nullptr);
    auto* b = new Probe(&owner, "B", nullptr);
    auto* c = new Probe(&owner, "C", nullptr);
    delete b;
    ASSERT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.Components(1), c);
    EXPECT_EQ(c->ComponentIndex(), 1);
    EXPECT_EQ(owner.FindComponent("B"), nullptr);
    try {
        owner.Components(2);
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
    EXPECT_THROW(owner.Components(-1), EListError);
}

TEST(Component, SiblingsHearOfEachOthersRemovalThroughTheOwner) {
    TComponent owner(nullptr);
    auto* a = new Probe(&owner, "A", nullptr);
    auto* b = new Probe(&owner, "B", nullptr);
    a->Ref = b;  // no FreeNotification needed between siblings
    delete b;
    EXPECT_EQ(a->Ref, nullptr);
}

// Free notification across owners, with either side dying first, and with an observer
// that does not call the inherited Notification.
TEST(Component, FreeNotificationEitherSideFirst) {
    struct Case {
        const char* what;
        bool referentFirst;
        bool forgetful;
    };
    const Case cases[] = {
        {"referent freed first", true, false},
        {"observer freed first", false, false},
        {"referent freed first, observer forgets inherited", true, true},
        {"observer freed first, observer forgets inherited", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With separate owners no shared owner can pass the removal on, so the notice depends on
        // the FreeNotification call below.
        TComponent formA(nullptr), formB(nullptr);
        auto* referent = new Probe(&formA, "Table1", nullptr);
        TComponent* observer;
        if (c.forgetful) {
            auto* o = new ForgetfulProbe(&formB);
            o->Ref = referent;
            observer = o;
        } else {
            auto* o = new Probe(&formB, "Source1", nullptr);
            o->Ref = referent;
            observer = o;
        }
        referent->FreeNotification(observer);
        if (c.referentFirst) {
            delete referent;
            // Ref is declared separately in the two classes and not in TComponent, so the cast
            // must follow the same flag that chose the class above.
            TComponent* ref = c.forgetful ? static_cast<ForgetfulProbe*>(observer)->Ref
                                          : static_cast<Probe*>(observer)->Ref;
            EXPECT_EQ(ref, nullptr);
            if (!c.forgetful) {
                EXPECT_TRUE(static_cast<Probe*>(observer)->SawDyingSender);
            }
            delete observer;
        } else {
            delete observer;
            delete referent;  // must not reach the freed observer
        }
        EXPECT_EQ(formA.ComponentCount(), 0);
        EXPECT_EQ(formB.ComponentCount(), 0);
    }
}

TEST(Component, RemoveFreeNotificationStopsTheCall) {
    TComponent formA(nullptr), formB(nullptr);
    auto* referent = new Probe(&formA, "T", nullptr);
    auto* observer = new Probe(&formB, "O", nullptr);
    observer->Ref = referent;
    referent->FreeNotification(observer);
    referent->RemoveFreeNotification(observer);
    delete referent;
    // Compares the address alone. The referent is gone by now, so Ref must not be dereferenced
    // here.
    EXPECT_EQ(observer->Ref, referent);  // not told
}

// The first part checks the spelling of names on unowned components, the second how names clash
// under an owner. An empty name is valid and means unnamed.
TEST(Component, NamesAreIdentifiersAndUniquePerOwner) {
    struct Case {
        const char* name;
        bool valid;
    } const cases[] = {
        {"", true}, {"Button1", true}, {"_x9", true}, {"1abc", false},
        {"a b", false}, {"a-b", false}, {"학년", false},
    };
    for (const Case& c : cases) {
        TComponent comp(nullptr);
        if (c.valid) {
            EXPECT_NO_THROW(comp.SetName(c.name)) << c.name;
            EXPECT_EQ(comp.Name(), c.name);
        } else {
            try {
                comp.SetName(c.name);
                // ADD_FAILURE lets the loop go on to the remaining names, where FAIL would leave
                // the test.
                ADD_FAILURE() << "accepted " << c.name;
            } catch (const EComponentError& e) {
                EXPECT_EQ(e.Message(), Format("'%s' is not a valid component name", c.name));
            }
        }
    }

    TComponent owner(nullptr), other(nullptr);
    auto* a = new TComponent(&owner);
    a->SetName("Button1");
    auto* b = new TComponent(&owner);
    try {
        b->SetName("button1");
        FAIL() << "duplicate accepted";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named button1 already exists");
    }
    // A refused name leaves the old one in place, here the empty one.
    EXPECT_EQ(b->Name(), "");
    a->SetName("BUTTON1");  // the same name in another case is no clash with itself
    EXPECT_EQ(owner.FindComponent("button1"), a);
    auto* c = new TComponent(&other);
    EXPECT_NO_THROW(c->SetName("Button1"));  // another owner
    EXPECT_EQ(c->Name(), "Button1");
    // c is called Button1 and this owner already has BUTTON1. The clash must be found before c
    // leaves its old owner, or a failed move would leave it with none.
    EXPECT_THROW(owner.InsertComponent(c), EComponentError);
    EXPECT_EQ(c->Owner(), &other);
    // b is owned and unnamed, yet a search for the empty name does not return it.
    EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST(Component, InsertComponentMovesBetweenOwners) {
    TComponent a(nullptr), b(nullptr);
    auto* c = new TComponent(&a);
    // The move must take c off a's list. If both lists kept it, both owners would free it at the
    // end of the test.
    b.InsertComponent(c);
    EXPECT_EQ(a.ComponentCount(), 0);
    EXPECT_EQ(b.ComponentCount(), 1);
    EXPECT_EQ(c->Owner(), &b);
}

TEST(Component, LoadedClearsLoadingState) {
    TComponent c(nullptr);
    // Two flags are set so that the check shows Loaded clearing csLoading and leaving csDesigning
    // alone.
    c.SetComponentState(csLoading | csDesigning);
    c.Loaded();
    EXPECT_EQ(c.ComponentState(), TComponentState(csDesigning));
}

TEST(Persistent, AssignWithoutAKnownPairRaisesWithClassNames) {
    TStringList list;
    TCollection coll(nullptr);
    try {
        // The message names the source first and the destination second. A null source has no
        // class name and appears as "nil", as the next case shows.
        list.Assign(&coll);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TCollection to a TStringList");
    }
    try {
        list.Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TStringList");
    }
}
