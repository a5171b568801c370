// zv: utf-8 literals
// TThread over std::thread; the GUI thread is woken through the application object's
// event queue (Qt), which is the only thing here that needs the toolkit.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/classes/Classes.h"

namespace {

// The process's first thread, whose thread id is the process id, runs the event loop.
bool InGuiThread() { return ::syscall(SYS_gettid) == ::getpid(); }

struct TSyncCall {
    std::function<void()> Method;
    std::exception_ptr Raised;
    bool Done = false;
    TSyncCall* Next = nullptr;
};

// The calls worker threads hand the GUI thread, first in first out, each on its caller's
// stack. All constants: nothing runs for them before main, and nothing at exit, where a
// handler may still run a worker's call (the end of the downloads).
std::mutex gSyncLock;
pthread_cond_t gSyncDone = PTHREAD_COND_INITIALIZER;
TSyncCall* gSyncFirst = nullptr;
TSyncCall* gSyncLast = nullptr;

void WakeGuiThread() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

}  // namespace

struct TThreadState {
    std::thread Thread;
    std::atomic<bool> Started{false};
    std::atomic<bool> Terminated{false};
    std::mutex Lock;
    std::condition_variable Ended;
    bool Finished = false;
};

bool CheckSynchronize() {
    bool ran = false;
    for (;;) {
        TSyncCall* call = nullptr;
        {
            std::lock_guard<std::mutex> hold(gSyncLock);
            call = gSyncFirst;
            if (!call) return ran;
            gSyncFirst = call->Next;
            if (!gSyncFirst) gSyncLast = nullptr;
        }
        try {
            call->Method();
        } catch (...) {
            call->Raised = std::current_exception();
        }
        ran = true;
        {
            std::lock_guard<std::mutex> hold(gSyncLock);
            call->Done = true;
        }
        pthread_cond_broadcast(&gSyncDone);
    }
}

TThread::TThread() : state_(std::make_unique<TThreadState>()) {}

TThread::~TThread() {
    if (state_->Thread.joinable()) {
        if (state_->Thread.get_id() == std::this_thread::get_id()) {
            state_->Thread.detach();  // freeing itself at its end
        } else {
            Terminate();
            WaitFor();
        }
    }
}

void TThread::Start() {
    if (state_->Started.exchange(true)) return;
    state_->Thread = std::thread([this] { Run(); });
}

void TThread::Terminate() { state_->Terminated = true; }
bool TThread::Terminated() const { return state_->Terminated; }

bool TThread::Finished() const {
    std::lock_guard<std::mutex> hold(state_->Lock);
    return state_->Finished;
}

int TThread::WaitFor() {
    std::unique_lock<std::mutex> hold(state_->Lock);
    while (state_->Started && !state_->Finished) {
        if (InGuiThread()) {
            // The thread may be waiting for the GUI thread to run one of its methods.
            hold.unlock();
            CheckSynchronize();
            hold.lock();
            state_->Ended.wait_for(hold, std::chrono::milliseconds(5));
        } else {
            state_->Ended.wait(hold);
        }
    }
    hold.unlock();
    if (state_->Thread.joinable()) state_->Thread.join();
    return ReturnValue;
}

void TThread::Synchronize(const std::function<void()>& Method) {
    if (InGuiThread()) {
        Method();
        return;
    }
    TSyncCall call{Method, nullptr, false};
    {
        std::lock_guard<std::mutex> hold(gSyncLock);
        if (gSyncLast) gSyncLast->Next = &call;
        else gSyncFirst = &call;
        gSyncLast = &call;
    }
    WakeGuiThread();
    {
        std::unique_lock<std::mutex> hold(gSyncLock);
        while (!call.Done) pthread_cond_wait(&gSyncDone, hold.mutex()->native_handle());
    }
    if (call.Raised) std::rethrow_exception(call.Raised);
}

void TThread::Run() {
    try {
        Execute();
    } catch (...) {
        // Nothing above the thread could take it; the thread ends as if Execute returned.
    }
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(this); });
        } catch (...) {
        }
    }
    const bool freeItself = FreeOnTerminate;
    {
        std::lock_guard<std::mutex> hold(state_->Lock);
        state_->Finished = true;
    }
    state_->Ended.notify_all();
    if (freeItself) delete this;
}
