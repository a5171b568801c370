// An MDI child's system menu and keys: the window system's entries, texts and greying, and
// Ctrl+F4 / Ctrl+F6 from any control of the child.
#include <functional>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/QtDriver.h"
#include "tests/pcontrols/MdiChildrenFixture.h"

namespace {

using MdiChildKeysAndMenu = MdiChildrenTest;

// The system menu of a child's title bar (and of its icon in the frame's menu bar while it is
// maximised) is the window system's: its entries in the Korean desktop's words, greyed by the
// child's state and border icons; no entry of the toolkit's own ("stay on top").
struct SystemMenuCase {
    const char* name;
    TBorderStyle style;
    TBorderIcons icons;
    TWindowState state;
    // restore, move, size, minimise, maximise, close (next is always there)
    bool enabled[6];
};
void PrintTo(const SystemMenuCase& c, std::ostream* os) { *os << c.name; }

class MdiSystemMenu : public MdiChildKeysAndMenu, public ::testing::WithParamInterface<SystemMenuCase> {};

TEST_P(MdiSystemMenu, TheWindowSystemsEntriesGreyedByStateAndIcons) {
    const SystemMenuCase& c = GetParam();
    Frame();
    TForm* child = Child(c.style, c.icons, c.state == wsMaximized);
    child->SetWindowState(c.state);
    qtdrv::ProcessEvents();
    const std::vector<qtdrv::TSystemMenuEntry> menu = qtdrv::SubWindowSystemMenu(child);
    const std::pair<const char*, bool> expected[] = {
        {"이전 크기로(&R)", c.enabled[0]}, {"이동(&M)", c.enabled[1]},    {"크기 조정(&S)", c.enabled[2]},
        {"최소화(&N)", c.enabled[3]},      {"최대화(&X)", c.enabled[4]},  {"-", true},
        {"닫기(&C)\tCtrl+F4", c.enabled[5]}, {"-", true},                 {"다음(&T)\tCtrl+F6", true}};
    ASSERT_EQ(menu.size(), std::size(expected));
    for (size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].text, expected[i].first) << i;
        if (menu[i].text != "-") EXPECT_EQ(menu[i].enabled, expected[i].second) << menu[i].text;
    }
    delete child;
}

const TBorderIcons AllIcons{biSystemMenu, biMinimize, biMaximize};
INSTANTIATE_TEST_SUITE_P(
    Children, MdiSystemMenu,
    ::testing::Values(
        SystemMenuCase{"sizeable_normal", bsSizeable, AllIcons, wsNormal, {false, true, true, true, true, true}},
        SystemMenuCase{"sizeable_maximised", bsSizeable, AllIcons, wsMaximized, {true, false, false, true, false, true}},
        SystemMenuCase{"sizeable_minimised", bsSizeable, AllIcons, wsMinimized, {true, true, false, false, true, true}},
        SystemMenuCase{"fixed_close_only", bsSingle, {biSystemMenu}, wsNormal, {false, true, false, false, false, true}},
        SystemMenuCase{"dialog_frame", bsDialog, AllIcons, wsNormal, {false, true, false, false, false, true}},
        SystemMenuCase{"fixed_maximised", bsSingle, AllIcons, wsMaximized, {true, false, false, true, false, true}}),
    [](const ::testing::TestParamInfo<SystemMenuCase>& i) { return std::string(i.param.name); });

// Each entry does what it says, through the form: its state follows, its close handler runs.
TEST_F(MdiChildKeysAndMenu, TheSystemMenuEntriesActOnTheChild) {
    TForm* frame = Frame();
    TForm* other = Child(bsSizeable, AllIcons, false);
    other->SetCaption("other");
    TForm* child = Child(bsSizeable, AllIcons, false);
    child->SetCaption("child");
    child->Show();
    int closes = 0;
    child->OnClose = [&](TObject*, TCloseAction& a) {
        ++closes;
        a = caHide;
    };
    const struct {
        const char* entry;
        std::function<bool()> done;
    } steps[] = {
        {"최대화(&X)", [&] { return child->WindowState() == wsMaximized; }},
        {"이전 크기로(&R)", [&] { return child->WindowState() == wsNormal; }},
        {"최소화(&N)", [&] { return child->WindowState() == wsMinimized; }},
        {"이전 크기로(&R)", [&] { return child->WindowState() == wsNormal; }},
        {"다음(&T)\tCtrl+F6", [&] { return frame->ActiveMDIChild() == other; }},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(qtdrv::ChooseSubWindowSystemMenu(child, step.entry)) << step.entry;
        qtdrv::ProcessEvents();
        EXPECT_TRUE(step.done()) << step.entry;
    }
    ASSERT_TRUE(qtdrv::ChooseSubWindowSystemMenu(child, "닫기(&C)\tCtrl+F4"));
    qtdrv::ProcessEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(child->Visible());
    delete child;
    delete other;
}

// Ctrl+F4 in any control of a child closes it when it has a close box (its close handler
// decides); Ctrl+F6 activates the next child. Neither reaches the control.
TEST_F(MdiChildKeysAndMenu, CtrlF4ClosesTheChildAndCtrlF6GoesToTheNext) {
    constexpr int KeyF4 = 0x01000033, KeyF6 = 0x01000035;
    const struct {
        const char* name;
        TBorderStyle style;
        TBorderIcons icons;
        bool closes;
    } cases[] = {
        {"close box", bsSizeable, AllIcons, true},
        {"fixed, close box only", bsSingle, {biSystemMenu}, true},
        {"no border icons", bsSizeable, {}, false},
        {"no border", bsNone, AllIcons, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm* frame = Frame();
        TForm* other = Child(bsSizeable, AllIcons, false);
        TForm* child = Child(c.style, c.icons, false);
        auto* edit = new TEdit(child);
        edit->SetParent(child);
        child->Show();
        edit->SetFocus();
        qtdrv::ProcessEvents();
        int keys = 0, closes = 0;
        edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++keys; };
        child->OnClose = [&](TObject*, TCloseAction& a) {
            ++closes;
            a = caHide;
        };
        ASSERT_EQ(frame->ActiveMDIChild(), child);
        qtdrv::SendKey(edit, KeyF6, "", qtdrv::Ctrl);
        qtdrv::ProcessEvents();
        EXPECT_EQ(frame->ActiveMDIChild(), other);
        child->Show();
        edit->SetFocus();
        qtdrv::ProcessEvents();
        qtdrv::SendKey(edit, KeyF4, "", qtdrv::Ctrl);
        qtdrv::ProcessEvents();
        EXPECT_EQ(closes, c.closes ? 1 : 0);
        EXPECT_EQ(child->Visible(), !c.closes);
        EXPECT_EQ(keys, c.closes ? 0 : 1);
        delete child;
        delete other;
        qtdrv::ProcessEvents();
    }
}

}  // namespace
