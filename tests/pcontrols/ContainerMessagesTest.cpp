// A windowed control hears of children placed in it or taken out (CM_CONTROLCHANGE) and of
// itself starting or stopping to show (CM_SHOWINGCHANGED), whatever caused the change.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"

namespace {

// Records the container messages it gets: for CM_CONTROLCHANGE the child, whether it is
// being inserted and whether it was in the list when the message came; for
// CM_SHOWINGCHANGED what Showing answered then.
class TRecorder : public TWinControl {
public:
    using TWinControl::TWinControl;
    struct Change {
        TControl* child;
        bool inserting;
        bool listed;
    };
    std::vector<Change> changes;
    std::vector<bool> showing;
    int* removals = nullptr;  // outlives the recorder
    void Dispatch(TMessage& m) override {
        if (m.Msg == CM_CONTROLCHANGE) {
            auto* c = reinterpret_cast<TControl*>(m.WParam);
            bool listed = false;
            for (int i = 0; i < ControlCount(); ++i) listed |= Controls(i) == c;
            changes.push_back({c, m.LParam != 0, listed});
            if (removals && m.LParam == 0) ++*removals;
        }
        if (m.Msg == CM_SHOWINGCHANGED) showing.push_back(Showing());
        TWinControl::Dispatch(m);
    }
};

using ContainerMessages = ControlsTest;

TEST_F(ContainerMessages, ChildInsertedAndRemovedWhileStillListed) {
    auto* box = Child<TRecorder>(Form(), 0, 0, 200, 100);
    auto* windowed = new TPanel(nullptr);
    auto* graphic = new TPaintBox(nullptr);
    windowed->SetParent(box);
    graphic->SetParent(box);
    windowed->SetParent(box);  // already there: no message
    graphic->SetParent(nullptr);
    delete windowed;  // freeing a child takes it out too
    ASSERT_EQ(box->changes.size(), 4u);
    const TRecorder::Change want[] = {
        {windowed, true, true}, {graphic, true, true}, {graphic, false, true}, {windowed, false, true}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box->changes[i].child, want[i].child) << i;
        EXPECT_EQ(box->changes[i].inserting, want[i].inserting) << i;
        EXPECT_TRUE(box->changes[i].listed) << i;
    }
    delete graphic;
}

TEST_F(ContainerMessages, AParentBeingFreedSendsNoRemovals) {
    auto* box = new TRecorder(nullptr);
    box->SetParent(Form());
    auto* child = new TPanel(nullptr);
    child->SetParent(box);
    int removals = 0;
    box->removals = &removals;
    TFreeWatcher watch(child);
    delete box;
    EXPECT_EQ(watch.Freed, 1);
    EXPECT_EQ(removals, 0);
}

TEST_F(ContainerMessages, ShowingFollowsVisibilityParentsAndTheForm) {
    TForm* form = Form(300, 200);
    auto* outer = Child<TRecorder>(form, 0, 0, 200, 100);
    auto* inner = Child<TRecorder>(outer, 0, 0, 100, 50);
    EXPECT_TRUE(outer->showing.empty()) << "a hidden form shows nothing";
    form->Show();
    EXPECT_EQ(outer->showing, std::vector<bool>{true});
    EXPECT_EQ(inner->showing, std::vector<bool>{true}) << "the children start showing with it";
    outer->SetVisible(false);
    EXPECT_EQ(outer->showing, (std::vector<bool>{true, false}));
    EXPECT_EQ(inner->showing, (std::vector<bool>{true, false}));
    inner->SetVisible(false);  // already not showing: no message
    outer->SetVisible(true);
    EXPECT_EQ(outer->showing, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(inner->showing.size(), 2u);
    inner->SetVisible(true);
    EXPECT_EQ(inner->showing, (std::vector<bool>{true, false, true}));
    inner->SetParent(nullptr);
    EXPECT_EQ(inner->showing, (std::vector<bool>{true, false, true, false})) << "taken out";
    inner->SetParent(outer);
    EXPECT_EQ(inner->showing.back(), true) << "put back";
    form->Hide();
    EXPECT_EQ(outer->showing.back(), false);
    EXPECT_EQ(inner->showing.back(), false);
    EXPECT_EQ(outer->showing.size(), 4u);
    delete inner;
}

}  // namespace
