// Mouse messages sent from code reach a native widget as a Windows control's window takes
// them: a press and a release over a button click it, once, with the focus moving to it.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {
struct ButtonCase {
    const char* name;
    std::function<TButtonControl*(TWinControl* parent)> make;
    std::function<bool(TButtonControl*)> checked;  // nullptr: a push button
};
inline void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

const ButtonCase kButtons[] = {
    {"PushButton", [](TWinControl* p) { auto* b = new TButton(p); b->SetParent(p); return b; }, nullptr},
    {"CheckBox",
     [](TWinControl* p) { auto* b = new TCheckBox(p); b->SetParent(p); b->SetCaption("checked"); return b; },
     [](TButtonControl* b) { return static_cast<TCheckBox*>(b)->Checked(); }},
    {"RadioButton",
     [](TWinControl* p) { auto* b = new TRadioButton(p); b->SetParent(p); b->SetCaption("radio"); return b; },
     [](TButtonControl* b) { return static_cast<TRadioButton*>(b)->Checked(); }},
};
}  // namespace

class NativeClick : public ControlsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(NativeClick, PressAndReleaseOverTheButtonClickItOnce) {
    const ButtonCase& c = GetParam();
    TForm* form = Form(300, 200, true);
    auto* edit = Child<TEdit>(form, 0, 0, 100, 24);
    TButtonControl* b = c.make(form);
    b->SetBounds(0, 40, 90, 24);
    qtdrv::ProcessEvents();  // the form becomes the active window
    edit->SetFocus();
    int clicks = 0, downs = 0, ups = 0, exits = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    edit->OnExit = [&](TObject*) { ++exits; };
    const LPARAM at = MakeLParam(b->Width() / 2, b->Height() / 2);

    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(clicks, 0) << "the press alone does not click";
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(exits, 1);
    b->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    if (c.checked) EXPECT_TRUE(c.checked(b));

    // Released away from the button: no click.
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(b->Width() + 50, b->Height() / 2));
    EXPECT_EQ(clicks, 1);

    // A disabled button takes no click, and the right button clicks nothing.
    b->Perform(WM_RBUTTONDOWN, MK_RBUTTON, at);
    b->Perform(WM_RBUTTONUP, 0, at);
    EXPECT_EQ(clicks, 1);
    b->SetEnabled(false);
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    b->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicks, 1);
    if (c.checked) EXPECT_TRUE(c.checked(b));
}

INSTANTIATE_TEST_SUITE_P(Buttons, NativeClick, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.name); });

using MouseMessages = ControlsTest;

// A click from code on a button that closes its modal form ends the loop with its result.
TEST_F(MouseMessages, AClickFromCodeRunsTheButtonsModalResult) {
    TForm* form = Form(300, 200);
    auto* ok = Child<TButton>(form, 10, 10, 75, 25);
    ok->SetModalResult(mrOk);
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        ok->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        ok->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    };
    EXPECT_EQ(form->ShowModal(), mrOk);
}

// A press on a memo places the caret where it lands (the widget's viewport takes it).
TEST_F(MouseMessages, APressOnAMemoPlacesTheCaret) {
    TForm* form = Form(300, 200, true);
    auto* memo = Child<TMemo>(form, 0, 0, 200, 100);
    memo->SetText("가나다\r\nabc");
    qtdrv::ProcessEvents();
    memo->SelectAll();
    memo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 5));
    memo->Perform(WM_LBUTTONUP, 0, MakeLParam(1, 5));
    EXPECT_EQ(memo->SelLength(), 0);
    EXPECT_EQ(memo->SelStart(), 0);
    EXPECT_TRUE(memo->Focused());
}
