// The thread's message queue: posted messages reach their windows on a later turn, in order;
// a reader of its own takes them (and the input) instead, and what it leaves arrives after it;
// messages of freed windows are dropped. Also the scripted monitor layout.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/MessageQueue.h"
#include "platform/controls/SystemInfo.h"

namespace {

// Follows messages through the queue to windows that note what they are dispatched. Without a
// reader, ProcessEvents delivers what was posted. While a TQueueReader lives, the test itself has
// to take messages out with PeekMessage or GetMessage and pass them on with DispatchMessage. The
// monitor test stands apart: it replaces the layout that the system metrics and monitor lookups
// answer from, and resets it when done.
class TLog : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<UINT> Got;
    void Dispatch(TMessage& m) override {
        // Both bounds are exclusive, so WM_USER + 1 to WM_USER + 99 are noted. System messages
        // such as focus or paint stay out of Got, which lets the tests compare it exactly.
        if (m.Msg > WM_USER && m.Msg < WM_USER + 100) Got.push_back(m.Msg);
        TWinControl::Dispatch(m);
    }
};

class MessageQueue : public ControlsTest {
protected:
    TLog* Log(int x = 10) { return Child<TLog>(Form(300, 200, true), x, 10, 50, 50); }
};

TEST_F(MessageQueue, PostedMessagesArriveLaterAndInOrder) {
    TLog* a = Log();
    PostMessage(a->Handle(), WM_USER + 1, 0, 0);
    PostMessage(a->Handle(), WM_USER + 2, 0, 0);
    EXPECT_TRUE(a->Got.empty());
    qtdrv::ProcessEvents();
    EXPECT_EQ(a->Got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(QueuedMessageCount(), 0);
}

TEST_F(MessageQueue, AReaderTakesThemAndWhatItLeavesArrivesAfterIt) {
    TLog* a = Log();
    TLog* b = Log(100);
    {
        // The reader's life ends with this block, before the ProcessEvents below that delivers
        // what is left.
        TQueueReader reader;
        PostMessage(a->Handle(), WM_USER + 1, 7, 8);
        PostMessage(b->Handle(), WM_USER + 2, 0, 0);
        PostMessage(a->Handle(), WM_USER + 3, 0, 0);
        qtdrv::ProcessEvents();
        EXPECT_TRUE(a->Got.empty() && b->Got.empty()) << "nothing delivered behind the reader's back";
        TMsg m;
        // The window filter skips a's earlier message. PM_NOREMOVE leaves the found one queued, so
        // b still receives it after the reader is gone.
        ASSERT_TRUE(PeekMessage(m, b->Handle(), 0, 0, PM_NOREMOVE));
        EXPECT_EQ(m.message, WM_USER + 2u);
        // Equal bounds pick a single message number, here from behind the others. It is removed
        // but not dispatched, so a ends with one entry in Got.
        ASSERT_TRUE(PeekMessage(m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
        EXPECT_EQ(m.hwnd, a->Handle());
        ASSERT_TRUE(GetMessage(m, nullptr, 0, 0));
        EXPECT_EQ(m.message, WM_USER + 1u);
        EXPECT_EQ(m.wParam, WPARAM(7));
        EXPECT_EQ(DispatchMessage(m), 0);
        EXPECT_EQ(a->Got, (std::vector<UINT>{WM_USER + 1}));
    }
    qtdrv::ProcessEvents();
    EXPECT_EQ(b->Got, (std::vector<UINT>{WM_USER + 2}));
    EXPECT_EQ(a->Got.size(), 1u);
}

TEST_F(MessageQueue, MessagesOfFreedWindowsAreDropped) {
    TLog* a = Log();
    TLog* b = Log(100);
    PostMessage(a->Handle(), WM_USER + 1, 0, 0);
    PostMessage(b->Handle(), WM_USER + 2, 0, 0);
    // The message of a is still queued, ahead of b's. It must vanish with its window and not hold
    // up the next one.
    delete a;
    qtdrv::ProcessEvents();
    EXPECT_EQ(b->Got, (std::vector<UINT>{WM_USER + 2}));
    EXPECT_EQ(QueuedMessageCount(), 0);
}

TEST_F(MessageQueue, InputWaitsInTheQueueWhileAReaderRuns) {
    TLog* a = Log();
    TQueueReader reader;
    qtdrv::MousePress(a, 5, 6);
    qtdrv::SendKey(a, qtdrv::Key_A, "a");
    TMsg m;
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(m.hwnd, a->Handle());
    // The position is relative to the window, x in the low word and y in the high one.
    EXPECT_EQ(m.lParam, MakeLParam(5, 6));
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
    // One key stroke gives two messages: WM_KEYDOWN carries the virtual key 'A', WM_CHAR the typed
    // 'a'.
    EXPECT_EQ(m.wParam, WPARAM('A'));
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_CHAR));
    EXPECT_EQ(m.wParam, WPARAM('a'));
    // Empties the queue of anything further from the input before the reader ends.
    while (PeekMessage(m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(MonitorLayout, AScriptedLayoutStandsForTheScreens) {
    // This test has no fixture, so it sets up the forms itself.
    InitForms();
    TMonitorInfo a, b;
    a.rcMonitor = {0, 0, 1024, 768};
    a.rcWork = {0, 0, 1024, 740};
    b.rcMonitor = b.rcWork = {1024, 0, 2304, 600};
    b.dwFlags = MONITORINFOF_PRIMARY;
    SetMonitorLayout({a, b});
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // The primary monitor is chosen by its flag, not by its place at the origin: 2304 - 1024 =
    // 1280.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "the primary one";
    TMonitorInfo info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint({1500, 10}, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcMonitor, b.rcMonitor);
    EXPECT_TRUE(info.dwFlags & MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint({10, 700}, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcWork, a.rcWork);
    EXPECT_EQ(MonitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    // The point lies 2696 to the right of b's edge but 3976 from a's, so b is nearer.
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint({5000, 100}, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcMonitor, b.rcMonitor) << "the nearest";
    // An empty list ends the scripted layout, so that it does not leak into later tests. The count
    // then depends on the machine, hence only a lower bound.
    SetMonitorLayout({});
    EXPECT_GE(GetSystemMetrics(SM_CMONITORS), 1);
}

}  // namespace
