// The application's hints: shown when the pointer rests, asked of the control first, and
// gone on a press, on leaving or on request.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

// A panel that counts CM_HINTSHOW and may rewrite or refuse the hint.
class THintPanel : public TPanel {
public:
    using TPanel::TPanel;
    int Asked = 0;
    AnsiString Replace;
    bool Refuse = false;
    THintInfo Seen;

protected:
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CM_HINTSHOW) {
            ++Asked;
            auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
            Seen = *info;
            if (!Replace.empty()) info->HintStr = Replace;
            Message.Result = Refuse ? 1 : 0;
            return;
        }
        TPanel::WndProc(Message);
    }
};

class Hints : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Application->HintPause = 1;
        Application->HintHidePause = 60000;
        Application->SetShowHint(true);
        Application->CancelHint();
        panel = Child<THintPanel>(Form(300, 200, true), 10, 10, 100, 50);
        panel->SetHint("Short|Long text");
        panel->SetShowHint(true);
        plain = Child<TPanel>(Form(), 150, 10, 100, 50);
    }
    void TearDown() override {
        Application->CancelHint();
        ControlsTest::TearDown();
    }
    // Rests the pointer on c and waits for the hint (or the time to pass).
    bool RestOn(TWinControl* c, int x, int y) {
        qtdrv::MouseMove(c, x, y);
        return zvtest::WaitFor([] {
            Application->ProcessMessages();
            return Shown();
        });
    }
    static bool Shown() {
        THintWindow* w = Application->HintWindow();
        return w && w->HandleAllocated() && w->Visible();
    }
    THintPanel* panel = nullptr;
    TPanel* plain = nullptr;
};

}  // namespace

TEST_F(Hints, RestingShowsTheShortHintBelowThePointer) {
    ASSERT_TRUE(RestOn(panel, 20, 15));
    EXPECT_EQ(panel->Asked, 1);
    EXPECT_EQ(panel->Seen.HintStr, "Short");
    EXPECT_EQ(panel->Seen.CursorPos, Point(20, 15));
    EXPECT_EQ(panel->Seen.CursorRect, panel->ClientRect());
    THintWindow* w = Application->HintWindow();
    EXPECT_EQ(w->Text(), "Short");
    const TPoint at = panel->ClientToScreen(Point(20, 15));
    EXPECT_EQ(w->Left(), at.X);
    EXPECT_EQ(w->Top(), at.Y + 20);

    // Moving inside the control keeps it; a press takes it away.
    qtdrv::MouseMove(panel, 30, 20);
    Application->ProcessMessages();
    EXPECT_TRUE(Shown());
    qtdrv::MousePress(panel, 30, 20);
    Application->ProcessMessages();
    EXPECT_FALSE(Shown());
}

TEST_F(Hints, TheControlMayRewriteOrRefuse) {
    panel->Replace = "<B>rich</B>";
    ASSERT_TRUE(RestOn(panel, 5, 5));
    EXPECT_EQ(Application->HintWindow()->Text(), "<B>rich</B>");
    Application->CancelHint();
    EXPECT_FALSE(Shown());

    panel->Refuse = true;
    EXPECT_FALSE(RestOn(panel, 6, 6));
    EXPECT_GE(panel->Asked, 2);
}

TEST_F(Hints, NoHintWithoutOneOrWhenSwitchedOff) {
    EXPECT_FALSE(RestOn(plain, 5, 5));
    // A child without a hint shows its parent's.
    TPanel* inner = Child<TPanel>(panel, 50, 5, 20, 20);
    ASSERT_TRUE(RestOn(inner, 3, 3));
    EXPECT_EQ(Application->HintWindow()->Text(), "Short");
    Application->CancelHint();
    // Moving on to a control without a hint takes it away at once.
    ASSERT_TRUE(RestOn(panel, 5, 5));
    qtdrv::MouseMove(plain, 5, 5);
    Application->ProcessMessages();
    EXPECT_FALSE(Shown());

    Application->SetShowHint(false);
    EXPECT_FALSE(RestOn(panel, 7, 7));
    Application->SetShowHint(true);
}

TEST_F(Hints, TheWindowClassIsTheApplications) {
    int made = 0;
    const THintWindowClass keep = Application->HintWindowClass;
    Application->HintWindowClass = [&](TComponent* owner) {
        ++made;
        auto* w = new THintWindow(owner);
        w->SetName("Custom");
        return w;
    };
    // The window made before stays until it is freed.
    delete Application->HintWindow();
    ASSERT_TRUE(RestOn(panel, 5, 5));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Application->HintWindow()->Name(), "Custom");
    delete Application->HintWindow();  // the application forgets a freed window
    EXPECT_EQ(Application->HintWindow(), nullptr);
    Application->HintWindowClass = keep;
}

TEST_F(Hints, FreeingTheControlWhileWaitingShowsNothing) {
    qtdrv::MouseMove(panel, 5, 5);
    delete panel;
    panel = nullptr;
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        ::usleep(2000);
    }
    EXPECT_FALSE(Shown());
}

TEST_F(Hints, MovingOnFromAShownHintWaitsOnlyTheShortPause) {
    THintPanel* other = Child<THintPanel>(Form(), 10, 100, 100, 50);
    other->SetHint("Other");
    other->SetShowHint(true);
    ASSERT_TRUE(RestOn(panel, 5, 5));
    Application->HintPause = 60000;
    Application->HintShortPause = 1;
    ASSERT_TRUE(RestOn(other, 5, 5));
    EXPECT_EQ(Application->HintWindow()->Text(), "Other");

    // With no hint on show the full pause applies again.
    Application->CancelHint();
    qtdrv::MouseMove(panel, 6, 6);
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        ::usleep(2000);
    }
    EXPECT_FALSE(Shown());
    Application->HintShortPause = 50;
}

TEST_F(Hints, SwitchingHintsOffDropsTheWindowSoANewClassTakesOver) {
    ASSERT_TRUE(RestOn(panel, 5, 5));
    ASSERT_NE(Application->HintWindow(), nullptr);
    const THintWindowClass keep = Application->HintWindowClass;
    Application->HintWindowClass = [](TComponent* owner) {
        auto* w = new THintWindow(owner);
        w->SetName("Second");
        return w;
    };
    Application->SetShowHint(false);
    EXPECT_EQ(Application->HintWindow(), nullptr);
    Application->SetShowHint(true);
    ASSERT_TRUE(RestOn(panel, 8, 8));
    EXPECT_EQ(Application->HintWindow()->Name(), "Second");
    Application->HintWindowClass = keep;
    Application->SetShowHint(false);  // the next test makes its window of the class kept
    Application->SetShowHint(true);
}

TEST_F(Hints, AMovePassedUpToTheParentKeepsTheHintComing) {
    // A native control that ignores a move hands it to its parent, at the same point.
    qtdrv::MouseMove(panel, 5, 5);
    TWinControl* form = panel->Parent();
    TMessage m;
    m.Msg = WM_MOUSEMOVE;
    m.LParam = MakeLParam(panel->Left() + 5, panel->Top() + 5);
    Application->HintMouseMessage(form, m);
    ASSERT_TRUE(zvtest::WaitFor([] {
        Application->ProcessMessages();
        return Shown();
    }));
    EXPECT_EQ(Application->HintWindow()->Text(), "Short");
    // A move of its own on the parent, elsewhere, takes the hint away.
    m.LParam = MakeLParam(panel->Left() + panel->Width() + 20, panel->Top() + 5);
    Application->HintMouseMessage(form, m);
    EXPECT_FALSE(Shown());
}

TEST_F(Hints, TheApplicationsHandlerMayRewriteRefuseAndLeaveData) {
    int data = 0;
    struct TDataWindow : THintWindow {
        using THintWindow::THintWindow;
        void* Data = nullptr;
        void ActivateHintData(const TRect& r, const AnsiString& s, void* d) override {
            Data = d;
            THintWindow::ActivateHintData(r, s, d);
        }
    };
    const THintWindowClass keep = Application->HintWindowClass;
    Application->HintWindowClass = [](TComponent* o) -> THintWindow* { return new TDataWindow(o); };
    Application->SetShowHint(false);
    Application->SetShowHint(true);
    bool refuse = false;
    Application->OnShowHint = [&](AnsiString& s, bool& can, THintInfo& info) {
        EXPECT_EQ(info.HintControl, panel);
        s = "From the handler";
        info.HintData = &data;
        can = !refuse;
    };
    ASSERT_TRUE(RestOn(panel, 5, 5));
    auto* w = dynamic_cast<TDataWindow*>(Application->HintWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text(), "From the handler");
    EXPECT_EQ(w->Data, &data);
    Application->CancelHint();
    refuse = true;
    EXPECT_FALSE(RestOn(panel, 8, 8));
    Application->OnShowHint = nullptr;
    Application->HintWindowClass = keep;
    Application->SetShowHint(false);
    Application->SetShowHint(true);
}
