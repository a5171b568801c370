// Actions and their links, broadcasts to children, dialog characters and theme changes.
#include <functional>
#include <map>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

// A windowless child that counts the messages it gets and answers some of them.
class TListener : public TGraphicControl {
public:
    explicit TListener(TComponent* AOwner) : TGraphicControl(AOwner) {}
    // Tests read this with operator[], which inserts a zero for a message that never came, so a
    // listener that was passed over compares equal to 0.
    std::map<UINT, int> Got;
    // A message number found here is answered with its value and goes no further. Other messages
    // take the base class's normal path.
    std::map<UINT, LRESULT> Answer;

protected:
    void Dispatch(TMessage& Message) override {
        // Counting comes before the lookup, so answered messages are counted as well as those
        // passed on.
        ++Got[Message.Msg];
        if (auto it = Answer.find(Message.Msg); it != Answer.end()) {
            Message.Result = it->second;
            return;
        }
        TGraphicControl::Dispatch(Message);
    }
};

TEST(ControlActionLink, AssignedActionGivesItsStates) {
    TGraphicControl c(nullptr);
    c.SetCaption("own");
    TAction a(nullptr);
    a.SetCaption("Save");
    a.SetHint("Saves|Saves the file");
    a.SetEnabled(false);
    // Linking comes last, once caption, hint and enabled state differ on the two sides, so the
    // checks below can pass only if the action's values were copied over: "own" gives way to
    // "Save".
    c.SetAction(&a);
    EXPECT_EQ(c.Caption(), "Save");
    EXPECT_EQ(c.Hint(), "Saves|Saves the file");
    EXPECT_FALSE(c.Enabled());
    EXPECT_EQ(c.Action(), &a);
    EXPECT_EQ(a.ClientCount(), 1);

    // While loading only the control's defaults give way.
    TGraphicControl loading(nullptr);
    loading.SetCaption("own");
    // The flag has to be set before the action is assigned, because the assignment is what copies
    // the states. "own" is not a default caption and stays, while Enabled still has its default
    // true and takes the action's false.
    loading.SetComponentState(csLoading);
    loading.SetAction(&a);
    EXPECT_EQ(loading.Caption(), "own");
    EXPECT_FALSE(loading.Enabled());
}

TEST(ControlActionLink, OnlyLinkedStatesFollowTheAction) {
    struct Case {
        const char* name;
        std::function<void(TAction&)> change;
        std::function<bool(TControl&)> followed;
        // Makes a text state differ from the action's (nullptr for on/off states, which
        // are linked again as soon as they agree).
        std::function<void(TControl&)> byHand;
    } cases[] = {
        {"caption", [](TAction& a) { a.SetCaption("Next"); },
         [](TControl& c) { return c.Caption() == "Next"; }, [](TControl& c) { c.SetCaption("mine"); }},
        {"hint", [](TAction& a) { a.SetHint("tip"); },
         [](TControl& c) { return c.Hint() == "tip"; }, [](TControl& c) { c.SetHint("mine"); }},
        {"enabled", [](TAction& a) { a.SetEnabled(false); },
         [](TControl& c) { return !c.Enabled(); }, nullptr},
        {"visible", [](TAction& a) { a.SetVisible(false); },
         [](TControl& c) { return !c.Visible(); }, nullptr},
    };
    // Caption and hint run twice, untouched and changed by hand. Enabled and visible have no
    // byHand function and run once, which makes six runs with a fresh control and action for each.
    for (const Case& k : cases) {
        for (bool byHand : {false, true}) {
            if (byHand && !k.byHand) continue;
            TGraphicControl c(nullptr);
            TAction a(nullptr);
            a.SetCaption("Open");
            c.SetAction(&a);
            // This happens after linking, so the control's text now differs from the action's
            // ("mine" against "Open" for the caption). That difference is what cuts the state
            // loose from later changes.
            if (byHand) k.byHand(c);
            int changes = 0;
            // The handler is attached after the setup, so the caption "Open" is not counted and
            // the expected count of 1 belongs to the change under test.
            a.OnChange = [&](TObject*) { ++changes; };
            k.change(a);
            k.change(a);  // the same value again changes nothing
            EXPECT_EQ(changes, 1) << k.name;
            EXPECT_EQ(k.followed(c), !byHand) << k.name << (byHand ? " changed by hand" : "");
        }
    }
}

TEST(ControlActionLink, ClickRunsTheActionUnlessTheControlHasItsOwnHandler) {
    TGraphicControl c(nullptr);
    TAction a(nullptr);
    int runs = 0, own = 0;
    a.OnExecute = [&](TObject*) { ++runs; };
    c.SetAction(&a);
    // The bounds make (1, 1) a point inside the control, so that the press and the release below
    // together count as a click.
    c.SetBounds(0, 0, 10, 10);
    c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 1));
    c.Perform(WM_LBUTTONUP, 0, MakeLParam(1, 1));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a.ActionComponent(), &c);
    // With a handler of its own the control no longer runs the action: after the second click runs
    // stays at 1 and own rises to 1.
    c.OnClick = [&](TObject*) { ++own; };
    c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 1));
    c.Perform(WM_LBUTTONUP, 0, MakeLParam(1, 1));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(own, 1);
}

TEST(ControlActionLink, EitherSideMayBeFreedFirst) {
    // The action lives on the heap because the second half deletes it while a control is still
    // linked to it.
    auto* a = new TAction(nullptr);
    {
        TGraphicControl c(nullptr);
        c.SetAction(a);
        EXPECT_EQ(a->ClientCount(), 1);
    }
    // The control's destructor at the end of the block has taken it off the action's client list,
    // so the count falls from 1 to 0 and the action keeps no pointer to a dead control.
    EXPECT_EQ(a->ClientCount(), 0);
    TGraphicControl c(nullptr);
    c.SetAction(a);
    delete a;
    EXPECT_EQ(c.Action(), nullptr);
    // Clearing the action after it has died must work too, and it leaves the control without a
    // link object.
    c.SetAction(nullptr);
    EXPECT_EQ(c.ActionLink(), nullptr);
}

using BroadcastTest = ControlsTest;

TEST_F(BroadcastTest, StopsAtTheFirstChildThatAnswers) {
    TForm* f = Form();
    auto* first = Child<TListener>(f, 0, 0, 10, 10);
    auto* second = Child<TListener>(f, 20, 0, 10, 10);
    auto* third = Child<TListener>(f, 40, 0, 10, 10);
    const UINT msg = WM_USER + 7;
    // The middle child answers with a nonzero result, which ends the broadcast. The first child
    // has seen the message by then and the third never does.
    second->Answer[msg] = 5;
    TMessage m;
    m.Msg = msg;
    f->Broadcast(m);
    EXPECT_EQ(m.Result, 5);
    EXPECT_EQ(first->Got[msg], 1);
    EXPECT_EQ(second->Got[msg], 1);
    EXPECT_EQ(third->Got[msg], 0);
}

TEST(Accelerators, HotkeyOfCp949Captions) {
    struct Case {
        const char* caption;
        Word key;
        bool accel;
        const char* hotkey;
    } cases[] = {
        {"&File", 'F', true, "F"},
        {"&File", 'f', true, "F"},
        {"Fi&le", 'L', true, "l"},
        {"File", 'F', false, ""},
        {"&&File", 'F', false, ""},
        {"A&&B&C", 'C', true, "C"},
        {"Trail&", 'T', false, ""},
        {"저장(&S)", 'S', true, "S"},
        // A Korean accelerator is two bytes: no single key matches it.
        {"&가나", 0xB0, false, "가"},
        {"파일&X", 'x', true, "X"},
    };
    // IsAccel ignores case, while GetHotkey returns the letter as written: "Fi&le" matches 'L' but
    // yields "l". A doubled ampersand is a literal one, so in "A&&B&C" the hotkey is C.
    for (const Case& k : cases) {
        EXPECT_EQ(IsAccel(k.key, k.caption), k.accel) << k.caption << " " << k.key;
        EXPECT_EQ(GetHotkey(k.caption), k.hotkey) << k.caption;
    }
    // The doubled ampersand shrinks to one and the single ones vanish, but the characters they
    // marked stay, a two-byte one included.
    EXPECT_EQ(StripHotkey("A&&B&C(&가)"), "A&BC(가)");
}

using DialogCharTest = ControlsTest;

TEST_F(DialogCharTest, AltWithALetterIsOfferedToTheFormsControls) {
    TForm* f = Form(300, 200, true);
    auto* edit = Child<TEdit>(f, 0, 0, 100, 20);
    auto* panel = Child<TPanel>(f, 0, 40, 100, 50);
    // The listener sits inside the panel, not directly on the form, so the character has to be
    // handed down through a nested parent to reach it.
    auto* inside = Child<TListener>(panel, 0, 0, 10, 10);
    // A nonzero answer claims the key. The edit that has the focus must then get no text from it.
    inside->Answer[CM_DIALOGCHAR] = 1;
    edit->SetFocus();
    qtdrv::ProcessEvents();
    qtdrv::SendKey(edit, 'S', "", qtdrv::Alt);
    EXPECT_EQ(inside->Got[CM_DIALOGCHAR], 1);
    EXPECT_EQ(edit->Text(), "");
    // Without Alt the letter is the edit's.
    qtdrv::SendKey(edit, 'S', "s");
    EXPECT_EQ(inside->Got[CM_DIALOGCHAR], 1);
    EXPECT_EQ(edit->Text(), "s");
}

using ThemeTest = ControlsTest;

// A style or palette change gives WM_THEMECHANGED and then the system notice; a font change
// only the notice.
TEST_F(ThemeTest, ThemeAndFontChangesReachEveryControlOnce) {
    TForm* f = Form(300, 200, true);
    auto* top = Child<TListener>(f, 0, 0, 10, 10);
    auto* panel = Child<TPanel>(f, 0, 40, 100, 50);
    auto* inside = Child<TListener>(panel, 0, 0, 10, 10);
    // Holds the count expected after each pass. If the panel also passed its own event on, inside
    // would already be at 2 in the first pass.
    int round = 0;
    for (bool palette : {false, true}) {
        ++round;
        qtdrv::ThemeChanged(f, palette);
        // Every widget hears of a palette change; only the form passes it on.
        qtdrv::ThemeChanged(panel, palette);
        for (TListener* l : {top, inside}) {
            EXPECT_EQ(l->Got[WM_THEMECHANGED], round) << palette;
            EXPECT_EQ(l->Got[CM_SYSFONTCHANGED], round) << palette;
        }
    }
    qtdrv::SystemFontChanged(f);
    // The panel hears of the font change as well and must not forward it: the notices go from 2 to
    // 3, not 4, and WM_THEMECHANGED stays at 2.
    qtdrv::SystemFontChanged(panel);
    for (TListener* l : {top, inside}) {
        EXPECT_EQ(l->Got[WM_THEMECHANGED], 2);
        EXPECT_EQ(l->Got[CM_SYSFONTCHANGED], 3);
    }
}

}  // namespace
