// A wait on the window's thread for a lock another copy keeps: past the live-save bound the
// windows go on painting, a notice says why and takes the user's word to stop, and nothing
// else takes input meanwhile.
#include <thread>

#include <fcntl.h>
#include <time.h>
#include <sys/file.h>
#include <signal.h>
#include <unistd.h>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FileWaits.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/support/ControlsFixture.h"

namespace {

using FileWaits = ControlsTest;

double WaitSeconds() {
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A holder that keeps the file's lock and spins, as a copy stuck at work (or on a dead disk)
// does: a holder at work is waited for a minute.
pid_t SpinningHolder(const std::string& file) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t holder = zvtest::StartChild([&] {
        zvtest::BoundChildTime(120);
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 91;
        (void)!::write(ready[1], "r", 1);
        for (;;) asm volatile("" ::: "memory");
    });
    char r = 0;
    const bool held = ::read(ready[0], &r, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    return held ? holder : -1;
}

TEST_F(FileWaits, PastTheLiveBoundTheWindowsPaintTheNoticeSaysWhyAndItsButtonEndsTheWait) {
    FileWaitsStartUp();
    auto down = ScopeExit([] { FileWaitsShutDown(); });
    zvtest::TTempDir dir;
    const std::string file = dir.File("05-1-01.dbf");
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const pid_t holder = SpinningHolder(file);
    ASSERT_GT(holder, 0);
    auto reap = ScopeExit([holder] {
        ::kill(holder, SIGKILL);
        zvtest::WaitChild(holder);
    });

    TForm* form = Form(240, 120, true);
    auto* button = Child<TButton>(form, 10, 10, 80, 24);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    auto* box = new TPaintBox(form);
    box->SetParent(form);
    box->SetBounds(100, 10, 60, 60);
    int paints = 0;
    box->OnPaint = [&](TObject*) { ++paints; };
    qtdrv::ProcessEvents();

    const double t0 = WaitSeconds();
    double noticeAt = 0, stoppedAt = 0;
    int ticks = 0, ticksWithNotice = 0, paintsAtNotice = 0, paintsAtStop = 0;
    std::vector<AnsiString> buttons;
    bool answered = false;
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
        ++ticks;
        box->Invalidate();
        const std::vector<AnsiString> now = qtdrv::OpenMessageBoxButtons();
        if (now.empty() || stoppedAt > 0) return;
        if (noticeAt == 0) {
            noticeAt = WaitSeconds();
            buttons = now;
            paintsAtNotice = paints;
        }
        // A few turns with the notice up, a click on the waiting form (which it must not
        // get), then the user stops the wait.
        if (++ticksWithNotice < 6) return;
        qtdrv::WindowClick(button, 5, 5);
        paintsAtStop = paints;
        answered = qtdrv::AnswerOpenMessageBox(FileWaitTexts().Stop);
        stoppedAt = WaitSeconds();
    });

    bool busy = false, locked = true;
    {
        TFileLock lock(file);
        busy = lock.Busy();
        locked = lock.Locked();
    }
    const double ended = WaitSeconds();
    timer.SetEnabled(false);

    EXPECT_TRUE(busy);
    EXPECT_FALSE(locked);
    ASSERT_GT(noticeAt, 0) << "no notice within " << ended - t0 << " s of waiting";
    EXPECT_GE(noticeAt - t0, savejournal::kLiveWaitMs / 1000.0 - 0.1) << "the notice came before the bound";
    EXPECT_EQ(buttons, std::vector<AnsiString>{FileWaitTexts().Stop});
    EXPECT_TRUE(answered);
    ASSERT_GT(stoppedAt, 0);
    EXPECT_LT(ended - stoppedAt, 2.0) << "the wait went on after the user stopped it";
    EXPECT_GE(ticksWithNotice, 6);
    EXPECT_GT(paintsAtStop, paintsAtNotice) << "the window did not repaint during the wait";
    EXPECT_EQ(clicks, 0) << "the waiting form took a click";
    EXPECT_TRUE(qtdrv::OpenMessageBoxButtons().empty()) << "the notice stayed after the wait";
    // The same click once the wait is over reaches the form.
    qtdrv::WindowClick(button, 5, 5);
    EXPECT_EQ(clicks, 1);
}

// Off the window's thread the hook only lets the wait go on: no notice, and a worker's wait
// runs as it would.
TEST_F(FileWaits, AWaitOffTheWindowsThreadShowsNothing) {
    FileWaitsStartUp();
    auto down = ScopeExit([] { FileWaitsShutDown(); });
    const filewait::THook hook = filewait::Hook();
    ASSERT_NE(hook, nullptr);
    bool answer = false;
    std::thread worker([&] { answer = hook(); });
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(qtdrv::OpenMessageBoxButtons().empty());
}

}  // namespace
