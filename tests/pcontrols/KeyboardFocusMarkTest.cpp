// zv: utf-8 literals
// A control reached with the keyboard shows that it has the focus, even one without a caret:
// a button, a drop-down list, a check box. Without the mark, tabbing through a form loses the
// user as soon as the focus leaves the edits.
#include <vector>

#include <QImage>
#include <QWidget>

#include "platform/controls/StdCtrls.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"

namespace {

using KeyboardFocusMark = ControlsTest;

QImage Look(TWinControl* c) {
    qtdrv::ProcessEvents();
    return c->Widget()->grab().toImage();
}

TEST_F(KeyboardFocusMark, ControlsReachedByTabShowTheFocus) {
    TForm* form = Form(400, 300, true);
    auto* edit = Child<TEdit>(form, 10, 10, 150, 21);
    auto* button = Child<TButton>(form, 10, 40, 150, 25);
    button->SetCaption("Show");
    auto* list = Child<TComboBox>(form, 10, 75, 150, 21);
    list->SetStyle(csDropDownList);
    list->Items()->Add("first");
    list->Items()->Add("second");
    list->SetItemIndex(0);
    auto* check = Child<TCheckBox>(form, 10, 105, 150, 21);
    check->SetCaption("Hide");
    auto* other = Child<TButton>(form, 10, 140, 150, 25);
    other->SetCaption("Other");
    qtdrv::ProcessEvents();

    struct Case {
        const char* how;
        unsigned mods;
        TWinControl* from;
        std::vector<TWinControl*> reached;
    } cases[] = {{"Tab", qtdrv::NoMod, edit, {button, list, check}},
                 {"Shift+Tab", qtdrv::Shift, other, {check, list, button}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        k.from->SetFocus();
        qtdrv::ProcessEvents();
        for (TWinControl* c : k.reached) {
            SCOPED_TRACE(c->ClassName().c_str());
            const QImage without = Look(c);
            qtdrv::SendKeyToFocus(qtdrv::Key_Tab, "\t", k.mods);
            qtdrv::ProcessEvents();
            ASSERT_TRUE(c->Focused());
            EXPECT_TRUE(Look(c) != without) << "the control shows the focus it took";
        }
    }
}

}  // namespace
