// A control's window made on demand: state cached before it exists, kept when it goes,
// controls freed inside their own events, and bounds changes that are not echoed back.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

using WindowLife = ControlsTest;

TEST_F(WindowLife, PropertiesSetBeforeTheWindowShowAfterHandleNeeded) {
    TForm* form = Form();
    auto* edit = Child<TEdit>(form, 10, 20, 100, 24);
    edit->SetText("학생 명부");
    edit->SetEnabled(false);
    edit->Font()->SetHeight(-24);
    auto* plain = Child<TEdit>(form, 10, 50, 100, 24);
    auto* button = Child<TButton>(form, 10, 80, 75, 25);
    button->SetCaption("&확인");
    button->SetVisible(false);
    auto* check = Child<TCheckBox>(form, 10, 110, 97, 17);
    check->SetChecked(true);
    auto* combo = Child<TComboBox>(form, 10, 140, 145, 21);
    combo->SetStyle(csDropDownList);
    combo->Items()->Add("1학년");
    combo->Items()->Add("2학년");
    combo->SetItemIndex(1);

    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_EQ(edit->Text(), "학생 명부");

    form->HandleNeeded();  // the visible children come with their parent
    ASSERT_TRUE(edit->HandleAllocated());
    EXPECT_FALSE(button->HandleAllocated());  // hidden: made when needed
    EXPECT_EQ(qtdrv::WidgetText(edit), "학생 명부");
    EXPECT_EQ(qtdrv::WidgetGeometry(edit), Bounds(10, 20, 100, 24));
    EXPECT_FALSE(qtdrv::WidgetEnabled(edit));
    EXPECT_TRUE(qtdrv::WidgetEnabled(plain));
    EXPECT_GT(qtdrv::WidgetFontPixelSize(edit), qtdrv::WidgetFontPixelSize(plain));
    EXPECT_EQ(qtdrv::WidgetText(button), "&확인");
    EXPECT_FALSE(qtdrv::WidgetVisible(button));
    EXPECT_TRUE(qtdrv::WidgetChecked(check));
    EXPECT_EQ(qtdrv::WidgetComboCount(combo), 2);
    EXPECT_EQ(qtdrv::WidgetComboIndex(combo), 1);
    EXPECT_EQ(qtdrv::WidgetText(combo), "2학년");

    // Once the window exists, setters reach it at once.
    edit->SetText("교사");
    button->SetVisible(true);
    combo->SetItemIndex(0);
    EXPECT_EQ(qtdrv::WidgetText(edit), "교사");
    EXPECT_TRUE(qtdrv::WidgetVisible(button));
    EXPECT_EQ(qtdrv::WidgetText(combo), "1학년");
}

TEST_F(WindowLife, WhatTheWindowHeldSurvivesDestroyingAndRecreatingIt) {
    TForm* form = Form();
    auto* edit = Child<TEdit>(form, 0, 0, 120, 24);
    auto* check = Child<TCheckBox>(form, 0, 30, 97, 17);
    auto* memo = Child<TMemo>(form, 0, 60, 200, 80);
    form->HandleNeeded();
    qtdrv::SetWidgetText(edit, "사용자가 입력");  // as typed: only the widget knows it
    qtdrv::Click(check, 3, 8);
    memo->Lines()->Add("첫 줄");
    memo->Lines()->Add("둘째 줄");
    ASSERT_TRUE(check->Checked());

    form->DestroyHandle();
    EXPECT_FALSE(edit->HandleAllocated());
    EXPECT_FALSE(memo->HandleAllocated());
    EXPECT_EQ(edit->Text(), "사용자가 입력");
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Strings(1), "둘째 줄");

    form->HandleNeeded();
    EXPECT_EQ(qtdrv::WidgetText(edit), "사용자가 입력");
    EXPECT_TRUE(qtdrv::WidgetChecked(check));
    EXPECT_EQ(memo->Text(), "첫 줄\r\n둘째 줄");

    // Moving to another parent makes a new window and keeps the text too.
    auto* panel = Child<TPanel>(form, 0, 150, 200, 60);
    edit->SetParent(panel);
    EXPECT_TRUE(edit->HandleAllocated());
    EXPECT_EQ(qtdrv::WidgetText(edit), "사용자가 입력");
}

// Each kind of control frees itself in its own OnMouseDown; the press came from Qt, and
// the release that follows must find nothing to crash on.
struct FreeCase {
    const char* name;
    std::function<TControl*(TWinControl* parent)> make;
};
inline void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }


class FreeInOwnEvent : public ControlsTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeInOwnEvent, FreeingAControlInItsOwnMouseDownDoesNotCrash) {
    TForm* form = Form(300, 200, true);
    auto* host = Child<TPanel>(form, 0, 0, 200, 100);
    TControl* victim = GetParam().make(host);
    victim->SetBounds(10, 10, 60, 30);
    host->HandleNeeded();
    int downs = 0, ups = 0, clicks = 0;
    victim->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int, int) {
        ++downs;
        delete static_cast<TControl*>(s);
    };
    victim->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    victim->OnClick = [&](TObject*) { ++clicks; };
    TFreeWatcher watcher(victim);
    int before = host->ControlCount();

    auto* win = dynamic_cast<TWinControl*>(victim);
    // A windowed control gets the press on its own window, a graphic one through its parent.
    if (win) qtdrv::Click(win, 5, 5);
    else qtdrv::Click(host, 15, 15);
    qtdrv::MouseMove(host, 20, 20);
    qtdrv::ProcessEvents();

    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(watcher.Freed, 1);
    EXPECT_EQ(host->ControlCount(), before - 1);
    // The parent still works after its child went away under the mouse.
    qtdrv::Click(host, 100, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FreeInOwnEvent,
    ::testing::Values(
        FreeCase{"SelfDrawn", [](TWinControl* p) { auto* c = new TPanel(p); c->SetParent(p); return c; }},
        FreeCase{"NativeEdit", [](TWinControl* p) { auto* c = new TEdit(p); c->SetParent(p); return c; }},
        FreeCase{"Graphic", [](TWinControl* p) { auto* c = new TLabel(p); c->SetParent(p); c->SetAutoSize(false); return c; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResizeCase {
    const char* name;
    bool handle;
    bool shown;
};
inline void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }


class OneResize : public ControlsTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(OneResize, OneSetBoundsFromCodeFiresOnResizeOnce) {
    TForm* form = Form(400, 300, GetParam().shown);
    auto* panel = Child<TPanel>(form, 0, 0, 50, 50);
    panel->SetBevelOuter(bvNone);
    auto* inner = Child<TPanel>(panel, 0, 0, 10, 10);
    inner->SetAlign(alClient);
    if (GetParam().handle) form->HandleNeeded();
    int resizes = 0, innerResizes = 0;
    panel->OnResize = [&](TObject*) { ++resizes; };
    inner->OnResize = [&](TObject*) { ++innerResizes; };

    panel->SetBounds(10, 10, 120, 80);
    qtdrv::ProcessEvents();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(innerResizes, 1);
    EXPECT_EQ(inner->BoundsRect(), Rect(0, 0, 120, 80));
    if (GetParam().handle) {
        EXPECT_EQ(qtdrv::WidgetGeometry(panel), Bounds(10, 10, 120, 80));
    }

    panel->SetBounds(20, 30, 120, 80);  // a move is no resize
    panel->SetBounds(20, 30, 120, 80);  // nor is nothing
    qtdrv::ProcessEvents();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(panel->Left(), 20);

    if (GetParam().shown) {
        // A resize by the user arrives as WM_SIZE: bounds follow, OnResize once.
        qtdrv::UserResize(panel, 150, 90);
        EXPECT_EQ(resizes, 2);
        EXPECT_EQ(panel->Width(), 150);
        EXPECT_EQ(panel->Height(), 90);
        EXPECT_EQ(inner->BoundsRect(), Rect(0, 0, 150, 90));
    }
}

INSTANTIATE_TEST_SUITE_P(States, OneResize,
                         ::testing::Values(ResizeCase{"NoWindow", false, false},
                                           ResizeCase{"HiddenWindow", true, false},
                                           ResizeCase{"Shown", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowLife, ScrollBarsShrinkTheClientAreaAndSendScrollMessages) {
    struct TScroller : TCustomControl {
        using TCustomControl::TCustomControl;
        std::vector<int> codes;
        void Dispatch(TMessage& m) override {
            if (m.Msg == WM_VSCROLL) codes.push_back(reinterpret_cast<TWMScroll&>(m).ScrollCode);
            TCustomControl::Dispatch(m);
        }
    };
    TForm* form = Form(300, 200, true);
    auto* s = Child<TScroller>(form, 0, 0, 100, 80);
    s->SetWindowBorder(wbSunken3D);
    EXPECT_EQ(s->ClientRect(), Rect(0, 0, 96, 76));
    s->SetWindowScrollBars(ssVertical);  // shown at once, with the default range 0..100
    EXPECT_EQ(s->ClientRect(), Rect(0, 0, 96 - ScrollBarSize(), 76));

    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 500;  // beyond the end: kept where a page still fits
    EXPECT_EQ(s->SetScrollInfo(SB_VERT, si, true), 90);
    EXPECT_EQ(s->ClientRect(), Rect(0, 0, 96 - ScrollBarSize(), 76));

    ASSERT_TRUE(qtdrv::TriggerScroll(s, SB_VERT, true));
    ASSERT_TRUE(qtdrv::TriggerScroll(s, SB_VERT, false));
    EXPECT_EQ(s->codes, (std::vector<int>{SB_PAGEDOWN, SB_LINEUP}));

    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 5;  // everything fits: the bar goes and the client area grows back
    s->SetScrollInfo(SB_VERT, si, true);
    EXPECT_EQ(s->ClientRect(), Rect(0, 0, 96, 76));
}

TEST_F(WindowLife, PostedMessagesArriveLaterAndAreDroppedForFreedWindows) {
    struct TPosted : TCustomControl {
        using TCustomControl::TCustomControl;
        int got = 0;
        void Dispatch(TMessage& m) override {
            if (m.Msg == WM_USER + 1) got += int(m.WParam);
            TCustomControl::Dispatch(m);
        }
    };
    TForm* form = Form();
    auto* a = Child<TPosted>(form, 0, 0, 10, 10);
    auto* b = Child<TPosted>(form, 0, 20, 10, 10);
    EXPECT_TRUE(PostMessage(a->Handle(), WM_USER + 1, 3, 0));
    EXPECT_TRUE(PostMessage(b->Handle(), WM_USER + 1, 4, 0));
    EXPECT_EQ(SendMessage(a->Handle(), WM_USER + 1, 5, 0), 0);
    EXPECT_EQ(a->got, 5);  // sent at once, posted not yet
    delete b;
    qtdrv::ProcessEvents();
    EXPECT_EQ(a->got, 8);
    EXPECT_EQ(FindControl(a->Handle()), a);
}
