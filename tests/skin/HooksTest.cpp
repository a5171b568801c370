// Window hooks: the order hooks see a message in, stopping a message, raising handlers,
// moving and switching hooks, and controls freed under their hooks.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/StdCtrls.h"
#include "skin/ZoHooks.h"
#include "skin/ZoStartUp.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A private message number that the hooks and the window procedure below both log, so a test can
// send it without setting off ordinary control behaviour.
constexpr UINT kProbe = WM_USER + 77;

// Writes "<name>.before" and "<name>.after" to a shared log; stops or raises on request.
class TLogHook : public TZoHook {
public:
    // The log is held by reference and must outlive the hook. The hook starts without a control;
    // tests attach it with SetWinControl.
    TLogHook(std::vector<std::string>& log, std::string name)
        : TZoHook(nullptr), log_(log), name_(std::move(name)) {}
    // Message numbers to stop or raise on. Raising is checked first, so with the same number in
    // both the hook raises.
    UINT stop = 0;
    UINT raise = 0;
    // Runs after the log entry and before raise and stop are looked at. It may send further
    // messages or even free the hooked control, but not the hook itself.
    std::function<void(TMessage&)> onBefore;

protected:
    void HookMessage(TMessage& m) override {
        // Ordinary traffic such as painting is ignored, so tests can compare the whole log
        // exactly. WM_QUIT is let in so that a before handler wrongly called for it would show.
        if (m.Msg != kProbe && m.Msg != stop && m.Msg != raise && m.Msg != WM_QUIT) return;
        log_.push_back(name_ + ".before");
        if (onBefore) onBefore(m);
        if (m.Msg == raise) throw std::runtime_error("hook failed");
        if (m.Msg == stop) {
            // 99 differs from the 7 of the window's procedure, so the result tells who answered
            // last.
            m.Result = 99;
            MessageHandled();
        }
    }
    void DoAfterMessage(TMessage& m, bool&) override {
        if (m.Msg == kProbe || m.Msg == stop || m.Msg == raise) log_.push_back(name_ + ".after");
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Hooks, window procedure and exception reports all write to one log, so a single comparison
// checks their order across all three.
class Hooks : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // An exception from a hook becomes a log entry, which shows both that it was reported and
        // at what point.
        Application->OnException = [this](TObject*, const std::exception& e) {
            log.push_back(std::string("reported: ") + e.what());
        };
    }
    void TearDown() override {
        // The handler captures this and must not outlast the fixture.
        Application->OnException = nullptr;
        ControlsTest::TearDown();
    }
    // The window's own procedure, under the hooks: logs "window" and answers 7.
    void Inner(TWinControl* c, const char* tag = "window") {
        // Keeps the procedure in place so far for all other messages. Call this before attaching
        // hooks, so that it lies beneath them.
        TControl::TWndMethod old = c->WindowProc();
        c->SetWindowProc(
            [this, old, tag](TMessage& m) {
                // These messages end here and are not passed to the old procedure, so WM_DESTROY
                // can be sent as a test message without its usual handling.
                if (m.Msg == kProbe || m.Msg == WM_DESTROY || m.Msg == WM_QUIT) {
                    log.push_back(tag);
                    m.Result = 7;
                    return;
                }
                old(m);
            },
            &innerTag);
    }
    std::vector<std::string> log;
    // Only its address matters: it marks the procedure as Inner's, and WindowProcOwner returning
    // it shows that no hook's procedure lies on top.
    int innerTag = 0;
};

using Log = std::vector<std::string>;

TEST_F(Hooks, NewestHookFirstInBothPhases) {
    Inner(Form());
    TLogHook a(log, "a"), b(log, "b");
    a.SetWinControl(Form());
    b.SetWinControl(Form());
    EXPECT_EQ(Form()->Perform(kProbe), 7);
    // The after phase is not the before phase reversed: b, attached last, comes first in both.
    EXPECT_EQ(log, (Log{"b.before", "a.before", "window", "b.after", "a.after"}));
    EXPECT_EQ(HookList()->FindControlHook(Form())->HookCount(), 2) << "one record per window";
}

TEST_F(Hooks, StoppedMessages) {
    struct Case {
        UINT msg;
        Log expected;
        LRESULT result;
    } const cases[] = {
        // Stopped by the newest: nothing older, no window, no after handler.
        {kProbe, {"b.before"}, 99},
        // A stopped destroy still reaches the window, and only the newest after handler.
        {WM_DESTROY, {"b.before", "window", "b.after"}, 7},
    };
    for (const Case& c : cases) {
        log.clear();
        // Each case gets its own edit, as one of them sends WM_DESTROY.
        auto* panel = Child<TEdit>(Form(), 0, 0, 50, 50);
        Inner(panel);
        TLogHook a(log, "a"), b(log, "b");
        a.SetWinControl(panel);
        b.SetWinControl(panel);
        b.stop = c.msg;
        // For the probe the 99 set by b stands. For WM_DESTROY b sets 99 too, but the window still
        // runs and replaces it with 7.
        EXPECT_EQ(panel->Perform(c.msg), c.result) << c.msg;
        EXPECT_EQ(log, c.expected) << c.msg;
        // Both hooks leave first, so messages sent while the edit is freed no longer pass through
        // b, which may still be set to stop WM_DESTROY.
        a.SetWinControl(nullptr);
        b.SetWinControl(nullptr);
        delete panel;
    }
}

TEST_F(Hooks, AMessageStoppedInsideAnotherDoesNotStopTheOuterOne) {
    Inner(Form());
    TLogHook a(log, "a");
    a.stop = WM_USER + 78;
    // While the probe is handled, a nested message that the hook stops.
    a.onBefore = [&](TMessage& m) {
        // The nested message runs this handler too; the test for kProbe keeps it from sending
        // itself again without end.
        if (m.Msg == kProbe) Form()->Perform(WM_USER + 78);
    };
    a.SetWinControl(Form());
    EXPECT_EQ(Form()->Perform(kProbe), 7) << "the probe still reached the window";
    // The second a.before belongs to the nested message, which ends there. The last two entries
    // belong to the probe, whose own stopped state must have survived the nested call.
    EXPECT_EQ(log, (Log{"a.before", "a.before", "window", "a.after"}));
}

TEST_F(Hooks, QuitPassesWithoutBeforeHandlers) {
    Inner(Form());
    TLogHook a(log, "a");
    a.SetWinControl(Form());
    Form()->Perform(WM_QUIT);
    // HookMessage would log WM_QUIT if it were called, so a log with only the window's entry shows
    // that it was not.
    EXPECT_EQ(log, (Log{"window"}));
}

TEST_F(Hooks, RaisingHandlerIsReportedAndTheRestRun) {
    Inner(Form());
    TLogHook a(log, "a"), b(log, "b");
    a.SetWinControl(Form());
    b.SetWinControl(Form());
    b.raise = kProbe;
    EXPECT_EQ(Form()->Perform(kProbe), 7);
    // The report comes right after b.before, and b still gets its after handler although its
    // before handler failed.
    EXPECT_EQ(log, (Log{"b.before", "reported: hook failed", "a.before", "window", "b.after",
                        "a.after"}));
}

TEST_F(Hooks, LastHookMovedAwayGivesTheWindowBackAndFreesTheRecord) {
    Inner(Form());
    auto* panel = Child<TEdit>(Form(), 0, 0, 50, 50);
    TLogHook a(log, "a");
    a.SetWinControl(Form());
    EXPECT_NE(Form()->WindowProcOwner(), &innerTag);
    // Counted while the form's record exists, so an unchanged count after the move means one
    // record left and one was added.
    const int records = HookList()->Count();
    a.SetWinControl(panel);
    EXPECT_EQ(Form()->WindowProcOwner(), &innerTag) << "the previous procedure is back";
    EXPECT_EQ(HookList()->FindControlHook(Form()), nullptr);
    EXPECT_EQ(HookList()->Count(), records) << "the old record went, the new one came";
    EXPECT_EQ(a.GetWinControl(), panel);
    Form()->Perform(kProbe);
    EXPECT_EQ(log, (Log{"window"}));
}

TEST_F(Hooks, SwitchingOffAndOnAgainKeepsTheRecord) {
    Inner(Form());
    TLogHook a(log, "a");
    a.SetWinControl(Form());
    TControlHook* record = HookList()->FindControlHook(Form());
    a.SetActive(false);
    EXPECT_EQ(Form()->WindowProcOwner(), &innerTag);
    EXPECT_EQ(HookList()->FindControlHook(Form()), record) << "kept for the next hook";
    Form()->Perform(kProbe);
    a.SetActive(true);
    EXPECT_EQ(HookList()->FindControlHook(Form()), record);
    Form()->Perform(kProbe);
    // The first probe, sent while the hook was off, gives only the first entry; the other three
    // come from the second.
    EXPECT_EQ(log, (Log{"window", "a.before", "window", "a.after"}));
}

TEST_F(Hooks, FreedControlDetachesItsHooksAndItsRecordLeaves) {
    for (bool insideItsOwnMessage : {false, true}) {
        log.clear();
        auto* panel = Child<TEdit>(Form(), 0, 0, 50, 50);
        Inner(panel);
        TLogHook a(log, "a"), b(log, "b");
        a.SetWinControl(panel);
        b.SetWinControl(panel);
        // Two hooks share the edit's one record, so freeing it must lower the count by exactly
        // one.
        const int records = HookList()->Count();
        if (insideItsOwnMessage) {
            // Frees the edit while its own message is being handled. HookMessage ignores
            // WM_DESTROY here, so the deletion does not run this handler a second time.
            b.onBefore = [&](TMessage&) { delete panel; };
            panel->Perform(kProbe);
            EXPECT_EQ(log, (Log{"b.before"})) << "nothing of the freed control runs after";
        } else {
            delete panel;
        }
        EXPECT_EQ(HookList()->Count(), records - 1);
        EXPECT_EQ(a.GetWinControl(), nullptr);
        EXPECT_EQ(b.GetWinControl(), nullptr);
        EXPECT_TRUE(a.Active()) << "ready for the next control";
        // Attaching to the form shows that the hook can be used again once its control was freed.
        a.SetWinControl(Form());
        EXPECT_NE(HookList()->FindControlHook(Form()), nullptr);
        a.SetWinControl(nullptr);
    }
}

TEST_F(Hooks, ProcedureChainedAfterOursStillWorksWhenTheHookLeaves) {
    Inner(Form());
    TLogHook a(log, "a");
    a.SetWinControl(Form());
    // A copy of the hook's procedure, as another component would keep it when chaining. It must
    // stay callable after the hook has gone.
    TControl::TWndMethod ours = Form()->WindowProc();
    int later = 0;
    Form()->SetWindowProc(
        [&, ours](TMessage& m) {
            if (m.Msg == kProbe) log.push_back("later");
            ours(m);
        },
        &later);
    a.SetWinControl(nullptr);
    EXPECT_EQ(Form()->WindowProcOwner(), &later) << "somebody else's procedure is left alone";
    EXPECT_EQ(Form()->Perform(kProbe), 7);
    EXPECT_EQ(log, (Log{"later", "window"})) << "ours only passes the message on now";
    // Takes the chained procedure off before the local whose address marks it goes out of scope.
    Form()->SetWindowProc(nullptr);
}

TEST_F(Hooks, HooksFreedInAnyOrder) {
    Inner(Form());
    auto* a = new TLogHook(log, "a");
    auto* b = new TLogHook(log, "b");
    auto* c = new TLogHook(log, "c");
    for (TZoHook* h : {static_cast<TZoHook*>(a), static_cast<TZoHook*>(b), static_cast<TZoHook*>(c)})
        h->SetWinControl(Form());
    // Taking out the middle hook first must leave the order of the others alone: c is still ahead
    // of a in both phases.
    delete b;
    Form()->Perform(kProbe);
    EXPECT_EQ(log, (Log{"c.before", "a.before", "window", "c.after", "a.after"}));
    delete c;
    delete a;
    log.clear();
    Form()->Perform(kProbe);
    EXPECT_EQ(log, (Log{"window"}));
    EXPECT_EQ(Form()->WindowProcOwner(), &innerTag);
}

TEST_F(Hooks, ShutDownFreesTheListAndGivesWindowsBack) {
    // Start-up state is global, so the test first makes sure the library is not already running.
    ASSERT_FALSE(ZoControlsStarted());
    ZoControlsStartUp();
    Inner(Form());
    TLogHook a(log, "a");
    a.SetWinControl(Form());
    // The hook is still attached here: shutting down has to give the form back its procedure while
    // a lives on without a list.
    ZoControlsShutDown();
    EXPECT_EQ(HookListIfAny(), nullptr);
    EXPECT_EQ(Form()->WindowProcOwner(), &innerTag);
    Form()->Perform(kProbe);
    EXPECT_EQ(log, (Log{"window"}));
    a.SetWinControl(nullptr);
    EXPECT_EQ(HookListIfAny(), nullptr) << "a hook leaving later makes no new list";
}

}  // namespace
