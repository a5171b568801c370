// Focus messages name the other window, as on Windows; a pop-up opening or closing is no
// focus change for the control under it. An edit's formatting rectangle narrows its line.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Records the focus messages it gets and the window each names.
class TFocusRecorder : public TEdit {
public:
    using TEdit::TEdit;
    std::vector<std::pair<UINT, HWND>> seen;
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) seen.emplace_back(m.Msg, HWND(m.WParam));
        TEdit::WndProc(m);
    }
};

using FocusMessages = ControlsTest;

TEST_F(FocusMessages, NameTheWindowTheFocusComesFromAndGoesTo) {
    TForm* form = Form(300, 200, true);
    auto* a = Child<TFocusRecorder>(form, 10, 10, 100, 20);
    auto* b = Child<TFocusRecorder>(form, 10, 40, 100, 20);
    qtdrv::ProcessEvents();
    a->SetFocus();
    qtdrv::ProcessEvents();
    ASSERT_TRUE(a->Focused());
    a->seen.clear();
    b->seen.clear();
    b->SetFocus();
    qtdrv::ProcessEvents();
    ASSERT_TRUE(b->Focused());
    ASSERT_EQ(a->seen.size(), 1u);
    EXPECT_EQ(a->seen[0], (std::pair<UINT, HWND>{WM_KILLFOCUS, b->Handle()}));
    ASSERT_EQ(b->seen.size(), 1u);
    EXPECT_EQ(b->seen[0], (std::pair<UINT, HWND>{WM_SETFOCUS, a->Handle()}));
}

TEST_F(FocusMessages, APopupTakesNoFocus) {
    TForm* form = Form(300, 200, true);
    auto* a = Child<TFocusRecorder>(form, 10, 10, 100, 20);
    a->HandleNeeded();
    struct Case {
        bool in, popup;
        UINT expected;  // 0: nothing
    };
    for (const Case c : {Case{false, true, 0}, Case{true, true, 0}, Case{false, false, WM_KILLFOCUS},
                         Case{true, false, WM_SETFOCUS}}) {
        a->seen.clear();
        qtdrv::SendFocusEvent(a, c.in, c.popup);
        if (c.expected == 0) {
            EXPECT_TRUE(a->seen.empty()) << c.in;
        } else {
            ASSERT_EQ(a->seen.size(), 1u) << c.in;
            EXPECT_EQ(a->seen[0].first, c.expected);
        }
    }
}

// The text keeps clear of what the rectangle leaves out on the right; an empty rectangle
// gives the whole line back.
TEST_F(FocusMessages, FormattingRectangleNarrowsTheLine) {
    auto* e = Child<TEdit>(Form(), 0, 0, 120, 24);
    e->HandleNeeded();
    TRect r{2, 2, 90, 25};
    e->Perform(EM_SETRECTNP, 0, LPARAM(&r));
    EXPECT_EQ(qtdrv::WidgetTextMargins(e), (TRect{2, 2, 30, 0}));
    e->RecreateWnd();
    e->HandleNeeded();
    EXPECT_EQ(qtdrv::WidgetTextMargins(e), (TRect{2, 2, 30, 0})) << "kept with a new window";
    TRect none{};
    e->Perform(EM_SETRECTNP, 0, LPARAM(&none));
    EXPECT_EQ(qtdrv::WidgetTextMargins(e), (TRect{0, 0, 0, 0}));
}

}  // namespace
