// Dock drags driven by mouse messages: the sites hear enter, move and leave, a site that
// refuses is passed over, a drop outside every site floats the control in a host form of its
// own, Escape cancels, and the end of the drag is reported once.
#include <string>
#include <vector>

#include "platform/controls/DockHost.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A form with one dock site, and a second panel that holds the 60 by 30 control to be dragged. A
// test sets receiver, calls Begin, then drives the drag with MoveTo and DropAt; the handlers set
// up here log what the site and the client are told.
class DockDrag : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        form = Form(500, 400, true);
        site = Child<TPanel>(form, 20, 20, 200, 100);
        site->SetDockSite(true);
        holder = Child<TPanel>(form, 20, 200, 200, 100);
        client = Child<TPanel>(holder, 10, 10, 60, 30);
        client->SetDragKind(dkDock);
        // Counting the calls as well as keeping the target lets a test show that the end is
        // reported once, and not just that it came.
        client->OnEndDock = [this](TObject*, TObject* target, int, int) {
            ++ends;
            endTarget = target;
        };
        site->OnDockOver = [this](TObject*, TDragDockObject* src, int, int, TDragState s, bool& accept) {
            EXPECT_EQ(src->Control, client);
            states.push_back(s);
            // Read at each message, so a test turns the site into a refusing one by clearing the
            // flag, without a new handler.
            accept = acceptDock;
        };
        qtdrv::ProcessEvents();
    }
    void TearDown() override {
        // A test may finish with its drag still running, as OnlyOneDragRunsAtATime does. The drag
        // object is reached through a free function, not through the form, so the drag is
        // cancelled before the controls go. The null check serves the test that deletes the client
        // itself.
        if (client && client->Dragging()) client->EndDrag(false);
        ControlsTest::TearDown();
    }
    // Starts the drag with the pointer at the client's (5, 5).
    void Begin(bool immediate = true) {
        // BeginDrag gets no coordinates, so the pointer must be in place before the call. The
        // offset (5, 5) becomes the grab point on which the expected positions rest.
        const TPoint p = client->ClientToScreen({5, 5});
        SetCursorPos(p.X, p.Y);
        client->BeginDrag(immediate);
    }
    // Mouse messages as the pressed control receives them, aimed at a screen point.
    void MoveTo(TPoint screen) {
        // Mouse messages carry client coordinates, so the screen point is converted anew at each
        // call, from where the receiver is at that moment.
        const TPoint p = receiver->ScreenToClient(screen);
        receiver->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.X, p.Y));
    }
    void DropAt(TPoint screen) {
        const TPoint p = receiver->ScreenToClient(screen);
        // The button is already up when a release is reported, so the key state is 0 here, unlike
        // in MoveTo.
        receiver->Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
    }
    TPoint InSite(int x, int y) { return site->ClientToScreen({x, y}); }

    TForm* form = nullptr;
    TPanel* site = nullptr;
    TPanel* holder = nullptr;
    TPanel* client = nullptr;
    // MoveTo and DropAt use this without a check, so each test that calls them must set it first.
    // It need not be the dragged control: the host's grip or the old parent can receive the
    // messages too.
    TControl* receiver = nullptr;
    std::vector<TDragState> states;
    bool acceptDock = true;
    int ends = 0;
    // The site or the floating host after a drop, null after a cancelled drag.
    TObject* endTarget = nullptr;
};

TEST_F(DockDrag, TheSiteHearsEnterMoveLeaveAndTakesTheDrop) {
    receiver = client;
    int drops = 0;
    site->OnDockDrop = [&](TObject*, TDragDockObject* src, int, int) {
        ++drops;
        // The flag is already set when the site hears of the drop, so a handler can rely on it.
        EXPECT_TRUE(src->Dropped);
    };
    Begin();
    ASSERT_TRUE(client->Dragging());
    ASSERT_NE(DragDockObject(), nullptr);
    MoveTo(InSite(50, 50));
    MoveTo(InSite(60, 50));
    MoveTo(form->ClientToScreen({450, 350}));  // out again
    // The first point enters the site, the second moves within it, and the third lies on the bare
    // form, which brings the leave and clears the drag target.
    EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter, dsDragMove, dsDragLeave}));
    EXPECT_EQ(DragDockObject()->DragTarget, nullptr);
    MoveTo(InSite(70, 40));
    EXPECT_EQ(DragDockObject()->DragTarget, site);
    EXPECT_TRUE(DragDockObject()->Accepted);
    DropAt(InSite(70, 40));

    EXPECT_FALSE(client->Dragging());
    EXPECT_EQ(DragDockObject(), nullptr);
    EXPECT_EQ(client->Parent(), site);
    // The grab point stays under the pointer.
    EXPECT_EQ(client->Left(), 65);
    // The pointer at (70, 40) less the grab offset (5, 5) gives left 65 and top 35.
    EXPECT_EQ(client->Top(), 35);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endTarget, site);
    EXPECT_FALSE(client->Floating());
}

TEST_F(DockDrag, ARefusingSiteIsPassedOverAndTheControlFloats) {
    receiver = client;
    acceptDock = false;
    Begin();
    MoveTo(InSite(50, 50));
    EXPECT_FALSE(DragDockObject()->Accepted);
    DropAt(InSite(50, 50));
    EXPECT_NE(client->Parent(), site);
    EXPECT_TRUE(client->Floating());
    EXPECT_EQ(ends, 1);
    // The refusing site is not the reported target: it is the host that the control got as its new
    // parent.
    EXPECT_EQ(endTarget, client->Parent());
}

TEST_F(DockDrag, DroppedOutsideEverySiteTheControlFloatsInAHostAroundIt) {
    receiver = client;
    // Counts the frees of the client, to show at the end that the host did not take it along when
    // it went.
    TFreeWatcher watch(client);
    Begin();
    // The site spans x 20 to 220 and y 20 to 120 of the form, so (400, 300) is inside the form but
    // over no site.
    const TPoint where = form->ClientToScreen({400, 300});
    MoveTo(where);
    DropAt(where);
    auto* host = dynamic_cast<TFloatDockForm*>(client->Parent());
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(client->Floating());
    EXPECT_TRUE(host->Visible());
    EXPECT_EQ(host->DockClient(), client);
    // The control keeps its size; its top-left is where the drop put it, under the grip.
    EXPECT_EQ(client->Width(), 60);
    EXPECT_EQ(client->Height(), 30);
    // The pointer held the control at (5, 5), so that point, and not the control's corner, has to
    // be at the drop position.
    EXPECT_EQ(client->ClientToScreen({5, 5}), where);
    EXPECT_EQ(client->Top(), TFloatDockForm::GripHeight + TFloatDockForm::Border);
    EXPECT_EQ(holder->ControlCount(), 0);
    EXPECT_EQ(endTarget, host);

    // Floating again elsewhere moves the same host; docking back lets it go.
    TFreeWatcher hostGone(host);
    // The rectangle is meant for the control, not for the host around it: the next checks find the
    // control's own corner at (30, 40).
    client->ManualFloat(Bounds(30, 40, 60, 30));
    EXPECT_EQ(client->Parent(), host);
    EXPECT_EQ(client->ClientToScreen({0, 0}), (TPoint{30, 40}));
    ASSERT_TRUE(client->ManualDock(site, {5, 6}));
    EXPECT_EQ(client->Parent(), site);
    EXPECT_EQ(client->BoundsRect(), Bounds(5, 6, 60, 30));
    EXPECT_FALSE(host->Visible());
    // Docking back only hides the host at once; it is freed when the pending events run. The host
    // may therefore still be read just above, but no longer after this call.
    qtdrv::ProcessEvents();
    EXPECT_EQ(hostGone.Freed, 1) << "the empty host is freed";
    EXPECT_EQ(watch.Freed, 0);
}

TEST_F(DockDrag, FromTheHostsGripTheControlIsDraggedBackIntoASite) {
    client->ManualFloat(Bounds(300, 250, 60, 30));
    auto* host = dynamic_cast<TFloatDockForm*>(client->Parent());
    ASSERT_NE(host, nullptr);
    // The press falls on the host's grip, so the host gets the messages while the control inside
    // it is the one being dragged.
    receiver = host;
    const TPoint grip = host->ClientToScreen({20, 5});
    SetCursorPos(grip.X, grip.Y);
    // The press alone puts the client in the dragging state, but the site hears nothing until the
    // pointer has passed the threshold.
    host->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 5));
    EXPECT_TRUE(client->Dragging());
    MoveTo({grip.X + 2, grip.Y + 1});
    EXPECT_TRUE(states.empty()) << "within the threshold nothing happens";
    MoveTo(InSite(100, 50));
    DropAt(InSite(100, 50));
    EXPECT_EQ(client->Parent(), site);
    EXPECT_EQ(endTarget, site);
}

TEST_F(DockDrag, EscapeOrTheRightButtonCancelsAndNothingMoves) {
    receiver = client;
    for (UINT cancel : {UINT(WM_KEYDOWN), UINT(WM_RBUTTONDOWN)}) {
        SCOPED_TRACE(cancel);
        // Both ways to cancel run on the same fixture, so the log of the first round must be
        // cleared before the second.
        ends = 0;
        states.clear();
        Begin();
        MoveTo(InSite(50, 50));
        // Escape is sent to the form and the right button to the client, so the drag has to notice
        // keys that go to another control.
        if (cancel == WM_KEYDOWN) form->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
        else client->Perform(WM_RBUTTONDOWN, MK_RBUTTON, 0);
        EXPECT_FALSE(client->Dragging());
        // The site had been entered, so a cancel owes it a leave; otherwise it would go on
        // believing that a drag is over it.
        EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter, dsDragLeave}));
        EXPECT_EQ(client->Parent(), holder);
        EXPECT_EQ(client->BoundsRect(), Bounds(10, 10, 60, 30));
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(endTarget, nullptr);
    }
}

TEST_F(DockDrag, AReleaseWithinTheThresholdIsNoDrag) {
    receiver = client;
    // Without the immediate flag the drag counts as running at once, yet it waits for the pointer
    // to travel. Four pixels are not enough, so the release ends it with one report and no target.
    Begin(false);
    const TPoint p = client->ClientToScreen({5, 5});
    MoveTo({p.X + 4, p.Y});
    EXPECT_TRUE(client->Dragging());
    DropAt({p.X + 4, p.Y});
    EXPECT_EQ(client->Parent(), holder);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endTarget, nullptr);
}

TEST_F(DockDrag, EndDragInsideTheSitesMessageDropsOnceItReturns) {
    receiver = client;
    // Replaces the fixture's handler. EndDrag called from in here is put off until the handler
    // returns, so the drag object stays valid for the message in progress. The accept argument is
    // left alone, and the drop still lands in the site, so it must come in as true.
    site->OnDockOver = [this](TObject*, TDragDockObject*, int, int, TDragState s, bool& accept) {
        states.push_back(s);
        if (s == dsDragEnter) client->EndDrag(true);
        EXPECT_TRUE(client->Dragging()) << "still running inside the message";
    };
    Begin();
    // There is no DropAt: this one move both enters the site and completes the drop.
    MoveTo(InSite(50, 50));
    EXPECT_FALSE(client->Dragging());
    EXPECT_EQ(client->Parent(), site);
    EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter}));
    EXPECT_EQ(ends, 1);
}

TEST_F(DockDrag, ASiteThatRefusesTheUndockKeepsItsControl) {
    // Docked before the refusing handler is set, since it is the later departure that has to be
    // refused.
    client->ManualDock(site, {0, 0});
    site->OnUnDock = [](TObject*, TControl*, TWinControl*, bool& allow) { allow = false; };
    receiver = client;
    Begin();
    const TPoint away = form->ClientToScreen({400, 300});
    MoveTo(away);
    // Over no site the control would normally float, but the site it would leave is asked first
    // and its refusal wins.
    DropAt(away);
    EXPECT_EQ(client->Parent(), site);
    EXPECT_FALSE(client->Floating());
    // The refusal also holds for docking from code, where the caller learns of it from the false
    // result.
    EXPECT_FALSE(client->ManualDock(holder, {0, 0}));
}

TEST_F(DockDrag, TheControlFreedDuringItsDragEndsTheDrag) {
    // The client is deleted halfway, so the messages must go to a control that outlives it.
    receiver = holder;
    Begin();
    MoveTo(InSite(50, 50));
    delete client;
    // Cleared so that TearDown does not touch the deleted control.
    client = nullptr;
    EXPECT_EQ(DragDockObject(), nullptr);
    MoveTo(InSite(60, 50));  // nothing left to move: the holder has the message again
    // The one entry is the enter from the first move; neither the delete nor the later move adds a
    // state.
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(DockDrag, APlainDragGoesToTheControlUnderThePointer) {
    receiver = client;
    client->SetDragKind(dkDrag);
    auto* target = Child<TPanel>(form, 300, 20, 100, 100);
    std::vector<TDragState> seen;
    // Leaves accept untouched, and the drop below still arrives, so a target with a handler
    // accepts unless it says otherwise.
    target->OnDragOver = [&](TObject*, TObject* src, int, int, TDragState s, bool& accept) {
        EXPECT_EQ(src, client);
        seen.push_back(s);
    };
    TPoint droppedAt;
    target->OnDragDrop = [&](TObject*, TObject* src, int x, int y) { droppedAt = {x, y}; };
    TObject* ended = nullptr;
    client->OnEndDrag = [&](TObject*, TObject* t, int, int) { ended = t; };
    qtdrv::ProcessEvents();
    Begin();
    MoveTo(target->ClientToScreen({30, 40}));
    MoveTo(target->ClientToScreen({31, 40}));
    DropAt(target->ClientToScreen({31, 40}));
    EXPECT_EQ(seen, (std::vector<TDragState>{dsDragEnter, dsDragMove, dsDragMove})) << "the release moves too";
    EXPECT_EQ(droppedAt, (TPoint{31, 40}));
    EXPECT_EQ(ended, target);
    EXPECT_EQ(client->Parent(), holder) << "a plain drag moves nothing";
    // A plain drag reports through OnEndDrag alone, so the dock counter stays at zero.
    EXPECT_EQ(ends, 0);

    // Automatic: the press starts the drag, and the pointer tells where it may drop.
    client->SetDragMode(dmAutomatic);
    client->SetDragCursor(crHandPoint);
    int downs = 0;
    client->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    const TPoint start = client->ClientToScreen({5, 5});
    SetCursorPos(start.X, start.Y);
    // In automatic mode the drag takes the press for itself, which is why OnMouseDown is not
    // called.
    client->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_EQ(downs, 0);
    EXPECT_TRUE(client->Dragging());
    MoveTo(target->ClientToScreen({30, 40}));
    EXPECT_EQ(CursorShape(), crHandPoint);
    // This point is over the form and none of its panels, so nothing there accepts and the pointer
    // changes to the no-drop shape.
    MoveTo(form->ClientToScreen({250, 380}));
    EXPECT_EQ(CursorShape(), crNoDrop);
    DropAt(form->ClientToScreen({250, 380}));
    EXPECT_FALSE(client->Dragging());
    // The first drag left the target in this variable, so null shows that the second drag did
    // report its end, with nothing under it.
    EXPECT_EQ(ended, nullptr);
}

// A plain drag started with the mouse announces itself before any target hears of it, and
// an object the handler hands back is the source the targets get.
TEST_F(DockDrag, StartDragComesBeforeTheFirstDragOver) {
    receiver = client;
    client->SetDragKind(dkDrag);
    client->SetDragMode(dmAutomatic);
    auto* target = Child<TPanel>(form, 300, 20, 100, 100);
    std::vector<std::string> events;
    TObject token;
    // What the start handler hands back: null leaves the control as the source, anything else
    // takes its place.
    TObject* handOver = nullptr;
    client->OnStartDrag = [&](TObject* sender, TObject*& obj) {
        EXPECT_EQ(sender, client);
        EXPECT_EQ(obj, nullptr);
        events.push_back("start");
        obj = handOver;
    };
    TObject* sourceSeen = nullptr;
    target->OnDragOver = [&](TObject*, TObject* src, int, int, TDragState, bool& accept) {
        events.push_back("over");
        sourceSeen = src;
        accept = true;
    };
    client->OnEndDrag = [&](TObject*, TObject*, int, int) { events.push_back("end"); };
    for (TObject* given : {static_cast<TObject*>(nullptr), &token}) {
        SCOPED_TRACE(given ? "own object" : "the control");
        events.clear();
        handOver = given;
        const TPoint start = client->ClientToScreen({5, 5});
        SetCursorPos(start.X, start.Y);
        client->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        MoveTo(target->ClientToScreen({30, 40}));
        DropAt(target->ClientToScreen({30, 40}));
        // One over comes from the move and one from the release, which counts as a move too; the
        // start precedes both.
        EXPECT_EQ(events, (std::vector<std::string>{"start", "over", "over", "end"}));
        EXPECT_EQ(sourceSeen, given ? given : static_cast<TObject*>(client));
    }
    // A dock drag announces itself through OnStartDock instead.
    events.clear();
    // The plain-drag handlers stay attached, so an empty log shows that a dock drag raises neither
    // the start nor the end event of a plain one.
    client->SetDragMode(dmManual);
    client->SetDragKind(dkDock);
    Begin();
    client->EndDrag(false);
    EXPECT_EQ(events, (std::vector<std::string>{}));
}

TEST_F(DockDrag, OnlyOneDragRunsAtATime) {
    receiver = client;
    auto* other = Child<TPanel>(holder, 100, 10, 30, 30);
    other->SetDragKind(dkDock);
    Begin();
    // A drag is already running, so this call is ignored and does not replace the first one.
    other->BeginDrag(true);
    EXPECT_TRUE(client->Dragging());
    EXPECT_FALSE(other->Dragging());
    other->EndDrag(true);  // not its drag: nothing
    EXPECT_TRUE(client->Dragging());
}

}  // namespace
