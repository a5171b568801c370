// A form smaller than its children need shows scroll bars for the children that stay put when
// it shrinks, and its bars move them into sight.
#include "platform/controls/ExtCtrls.h"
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

}  // namespace
