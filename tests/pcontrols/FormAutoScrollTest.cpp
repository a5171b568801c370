// A form smaller than its children need shows scroll bars for the children that stay put when
// it shrinks, and its bars move them into sight.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/ControlsFixture.h"

namespace {

using FormAutoScroll = ControlsTest;

TEST_F(FormAutoScroll, BarsShowForChildrenThatStayPutPastTheEdge) {
    struct Case {
        const char* name;
        TAnchors anchors;
        TAlign align;
        bool autoScroll;
        bool horz, vert;
    } cases[] = {
        {"placed from the top left", {akLeft, akTop}, alNone, true, true, true},
        {"anchored to the bottom right", {akRight, akBottom}, alNone, true, false, false},
        {"stretched across", {akLeft, akTop, akRight}, alNone, true, false, true},
        {"aligned to the left", {akLeft, akTop}, alLeft, true, true, false},
        {"without AutoScroll", {akLeft, akTop}, alNone, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = new TForm(nullptr);
        form->SetBounds(0, 0, 300, 200);
        form->SetAutoScroll(c.autoScroll);
        form->Show();
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetAnchors(c.anchors);
        panel->SetAlign(c.align);
        panel->SetBounds(250, 150, 400, 300);
        qtdrv::ProcessEvents();
        const TRect bars = form->NonClientInsets();
        EXPECT_EQ(bars.Bottom > 0, c.horz);
        EXPECT_EQ(bars.Right > 0, c.vert);
        delete form;
    }
}

TEST_F(FormAutoScroll, TheBarsMoveTheChildrenAndGiveThemBackWhenTurnedOff) {
    TForm* form = Form(300, 200, true);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(20, 500, 100, 40);
    qtdrv::ProcessEvents();
    ASSERT_GT(form->NonClientInsets().Right, 0);
    for (int i = 0; i < 10 && panel->Top() + panel->Height() > form->ClientHeight(); ++i)
        ASSERT_TRUE(qtdrv::TriggerScroll(form, SB_VERT, true));
    EXPECT_LE(panel->Top() + panel->Height(), form->ClientHeight());
    EXPECT_GE(panel->Top(), 0);
    EXPECT_EQ(form->ScrollPos(SB_VERT), 500 - panel->Top());
    // Without AutoScroll the child is back where it was placed, and the bars are gone.
    form->SetAutoScroll(false);
    EXPECT_EQ(panel->Top(), 500);
    EXPECT_EQ(form->NonClientInsets().Right, 0);
    EXPECT_EQ(form->ClientWidth(), form->Width());
}

// The frame of MDI children scrolls them in its client window: its own bars never show.
TEST_F(FormAutoScroll, AnMdiFrameLeavesScrollingToItsClientWindow) {
    TForm* frame = Form(300, 200);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    auto* panel = new TPanel(frame);
    panel->SetParent(frame);
    panel->SetBounds(250, 150, 400, 300);
    qtdrv::ProcessEvents();
    EXPECT_EQ(frame->NonClientInsets().Right, 0);
    EXPECT_EQ(frame->NonClientInsets().Bottom, 0);
}

// Where a control lies in the form's client area now (its parents between added up).
TRect PlaceInForm(TControl* c, TCustomForm* form) {
    TRect r = c->BoundsRect();
    for (TWinControl* p = c->Parent(); p && p != form; p = p->Parent()) {
        const TRect ins = p->NonClientInsets();
        OffsetRect(r, p->Left() + ins.Left, p->Top() + ins.Top);
    }
    return r;
}

bool InView(TControl* c, TCustomForm* form) {
    const TRect r = PlaceInForm(c, form);
    return r.Left >= 0 && r.Top >= 0 && r.Right <= form->ClientWidth() && r.Bottom <= form->ClientHeight();
}

// Edits past a 400x300 client, one beside the other off every edge, one inside a panel.
struct TEditsPastTheView {
    std::vector<TEdit*> edits;
    explicit TEditsPastTheView(TForm* form) {
        const TRect places[] = {{20, 500, 120, 520}, {600, 20, 700, 40}, {650, 620, 750, 640},
                                {20, 1100, 120, 1120}, {300, 10, 420, 30}, {1200, 900, 1300, 920}};
        for (const TRect& r : places) {
            auto* e = new TEdit(form);
            e->SetParent(form);
            e->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            edits.push_back(e);
        }
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(40, 760, 200, 100);
        auto* inner = new TEdit(form);
        inner->SetParent(panel);
        inner->SetBounds(10, 60, 100, 20);
        edits.push_back(inner);
    }
};

TEST_F(FormAutoScroll, AControlTakingTheFocusIsScrolledIntoView) {
    TForm* form = Form(400, 300, true);
    form->SetClientSize(400, 300);
    TEditsPastTheView view(form);
    qtdrv::ProcessEvents();
    // Each in turn and back again, from wherever the last left the view.
    for (int round = 0; round < 2; ++round)
        for (TEdit* e : view.edits) {
            SCOPED_TRACE(std::to_string(e->Left()) + "," + std::to_string(e->Top()));
            e->SetFocus();
            qtdrv::ProcessEvents();
            ASSERT_TRUE(e->Focused());
            EXPECT_TRUE(InView(e, form));
        }
}

TEST_F(FormAutoScroll, TabbingThroughTheFormKeepsTheFocusInView) {
    TForm* form = Form(400, 300, true);
    form->SetClientSize(400, 300);
    TEditsPastTheView view(form);
    qtdrv::ProcessEvents();
    view.edits.front()->SetFocus();
    qtdrv::ProcessEvents();
    int moved = 0;
    for (int i = 0; i < int(view.edits.size()) * 2; ++i) {
        TEdit* before = nullptr;
        for (TEdit* e : view.edits)
            if (e->Focused()) before = e;
        qtdrv::SendKeyToFocus(qtdrv::Key_Tab, "\t");
        qtdrv::ProcessEvents();
        TEdit* now = nullptr;
        for (TEdit* e : view.edits)
            if (e->Focused()) now = e;
        ASSERT_NE(now, nullptr) << "an edit has the focus";
        moved += now != before;
        EXPECT_TRUE(InView(now, form)) << now->Left() << "," << now->Top();
    }
    EXPECT_GT(moved, int(view.edits.size()));
}

// Wheel turns over the form, over a child without the wheel of its own (a panel) and over the
// bars' corner scroll it down and back up; a form without bars lets them pass.
TEST_F(FormAutoScroll, TheWheelOverAScrollingFormScrollsIt) {
    TForm* form = Form(400, 300, true);
    form->SetClientSize(400, 300);
    auto* panel = Child<TPanel>(form, 20, 20, 200, 100);
    Child<TPanel>(form, 20, 1200, 100, 40);
    qtdrv::ProcessEvents();
    ASSERT_GT(form->NonClientInsets().Right, 0);
    for (TControl* over : {static_cast<TControl*>(form), static_cast<TControl*>(panel)}) {
        SCOPED_TRACE(over == form ? "over the form" : "over a panel");
        const int start = form->ScrollPos(SB_VERT);
        const TPoint at = over == form ? form->ClientToScreen({300, 200}) : panel->ClientToScreen({20, 20});
        for (int i = 0; i < 5; ++i) qtdrv::ScreenWheel(form, at.X, at.Y, -120);
        const int down = form->ScrollPos(SB_VERT);
        EXPECT_GT(down, start) << "five notches down";
        for (int i = 0; i < 5; ++i) qtdrv::ScreenWheel(form, at.X, at.Y, 120);
        EXPECT_EQ(form->ScrollPos(SB_VERT), start) << "and five back up";
        // The panel moved with the form: take it where it is now for the next turn.
        qtdrv::ProcessEvents();
    }
    // Turned on and on, it stops at the end.
    const TPoint at = form->ClientToScreen({300, 200});
    for (int i = 0; i < 200; ++i) qtdrv::ScreenWheel(form, at.X, at.Y, -120);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    form->GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(form->ScrollPos(SB_VERT), si.nMax - int(si.nPage) + 1);
}

// A list or combo box without the focus leaves the wheel to the form (its choice stays); with
// the focus it takes it, and the form stays.
TEST_F(FormAutoScroll, AListWithoutTheFocusLetsTheWheelScrollItsForm) {
    TForm* form = Form(400, 300, true);
    form->SetClientSize(400, 300);
    auto* group = Child<TGroupBox>(form, 10, 60, 300, 200);
    auto* combo = Child<TComboBox>(group, 20, 30, 150, 22);
    combo->SetStyle(csDropDownList);
    auto* list = Child<TListBox>(group, 20, 80, 150, 80);
    auto* edit = Child<TEdit>(form, 10, 10, 100, 20);
    Child<TPanel>(form, 20, 1200, 100, 40);
    for (TStrings* items : {combo->Items(), list->Items()})
        for (const char* t : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}) items->Add(t);
    combo->SetItemIndex(3);
    list->SetItemIndex(3);
    qtdrv::ProcessEvents();
    for (TWinControl* c : {static_cast<TWinControl*>(combo), static_cast<TWinControl*>(list)}) {
        SCOPED_TRACE(c == combo ? "combo box" : "list box");
        auto index = [&] { return c == combo ? combo->ItemIndex() : list->ItemIndex(); };
        form->Perform(WM_VSCROLL, SB_TOP);
        edit->SetFocus();
        qtdrv::ProcessEvents();
        ASSERT_TRUE(edit->Focused());
        const TPoint at = c->ClientToScreen({10, 10});
        for (int i = 0; i < 5; ++i) qtdrv::ScreenWheel(form, at.X, at.Y, -120);
        EXPECT_EQ(index(), 3) << "the choice stays";
        EXPECT_FALSE(c->Focused()) << "the wheel gives no focus";
        EXPECT_GT(form->ScrollPos(SB_VERT), 0) << "the form scrolled";

        form->Perform(WM_VSCROLL, SB_TOP);
        c->SetFocus();
        qtdrv::ProcessEvents();
        ASSERT_TRUE(c->Focused());
        const TPoint again = c->ClientToScreen({10, 10});
        if (c == combo) {
            qtdrv::ScreenWheel(form, again.X, again.Y, -120);
            EXPECT_EQ(index(), 4) << "the focused box steps to the next choice";
        } else {
            const int top = list->TopIndex();
            for (int i = 0; i < 3; ++i) qtdrv::ScreenWheel(form, again.X, again.Y, -120);
            EXPECT_GT(list->TopIndex(), top) << "the focused list scrolls";
        }
        EXPECT_EQ(form->ScrollPos(SB_VERT), 0) << "the form stays";
    }
}

// Bars that showed go as soon as the children fit again, also where they fit only without the
// bars; the client then is the size asked for.
TEST_F(FormAutoScroll, BarsGoWhenTheChildrenFitAgain) {
    TForm* form = Form(300, 200, true);
    form->SetClientSize(300, 200);
    Child<TPanel>(form, 0, 0, 290, 190);
    qtdrv::ProcessEvents();
    ASSERT_EQ(form->ClientWidth(), 300);
    ASSERT_EQ(form->ClientHeight(), 200);
    const int width = form->Width(), height = form->Height();
    EXPECT_EQ(form->NonClientInsets().Right, 0);
    struct Case {
        const char* name;
        int w, h;  // client size on the way
    } cases[] = {{"both ways", 200, 100}, {"narrower", 280, 200}, {"lower", 300, 180}, {"by a pixel", 289, 189}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->SetClientSize(c.w, c.h);
        qtdrv::ProcessEvents();
        EXPECT_TRUE(form->NonClientInsets().Right > 0 || form->NonClientInsets().Bottom > 0) << "bars show";
        // Given its size back, as a window: the bars go.
        form->SetBounds(form->Left(), form->Top(), width, height);
        qtdrv::ProcessEvents();
        EXPECT_EQ(form->NonClientInsets().Right, 0);
        EXPECT_EQ(form->NonClientInsets().Bottom, 0);
        EXPECT_EQ(form->ClientWidth(), 300);
        // Shrunk again, then given its client size back.
        form->SetClientSize(c.w, c.h);
        qtdrv::ProcessEvents();
        form->SetClientSize(300, 200);
        qtdrv::ProcessEvents();
        EXPECT_EQ(form->ClientWidth(), 300);
        EXPECT_EQ(form->ClientHeight(), 200);
        EXPECT_EQ(form->Width(), width);
        EXPECT_EQ(form->NonClientInsets().Right, 0);
        EXPECT_EQ(form->NonClientInsets().Bottom, 0);
    }
}

}  // namespace
