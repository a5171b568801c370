// zv: utf-8 literals
// The end of the process with a download's event still waiting for the GUI thread: the
// application is gone by then, and none of the picture's handlers may run. The toolkit is
// used here to hold the waiting event back: its wake-up is kept from the GUI thread until
// the process ends, so the event is surely pending when it does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "controls/PictureContainer.h"
#include "platform/testing/QtDriver.h"
#include "tests/pictures/PictureFixture.h"

using namespace pictest;

namespace {

// The process's state that the handlers are bound to, gone once the process ends.
std::atomic<bool> gGone{false};
void Gone() { gGone = true; }

// A handler that runs after the end says so and ends the process with 7.
void AfterTheEnd(const char* what) {
    if (!gGone) return;
    const std::string line = std::string("handler after the end: ") + what + "\n";
    (void)!::write(2, line.data(), line.size());
    std::_Exit(7);
}

enum TPending { pdProgress, pdCompletion };

// Serves one answer on a local port and keeps the connection open: the head and 99 of 100
// bytes, slowly (a stalling transfer), or a whole picture.
int Serve(TPending pending, const std::vector<Byte>& picture) {
    int port = 0;
    const int listener = ListenOnLoopbackOrExit(port);
    std::thread([listener, pending, picture] {
        const int s = ::accept(listener, nullptr, nullptr);
        std::string head;
        char buf[1024];
        while (s >= 0 && head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, std::size_t(n));
        }
        const std::string body = pending == pdProgress ? std::string() : std::string(picture.begin(), picture.end());
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " +
                                  std::to_string(pending == pdProgress ? 100 : body.size()) + "\r\n\r\n" + body;
        ::send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
        // The toolkit reports progress a while after the last report at the soonest: a byte
        // now and then, never all of them, until the process ends.
        for (int i = 0; pending == pdProgress && i < 99; ++i) {
            ::send(s, "G", 1, MSG_NOSIGNAL);
            ::usleep(20000);
        }
        for (;;) ::pause();
    }).detach();
    return port;
}

// Downloads a picture until the event named by pending waits for the GUI thread, then ends
// the process. Exits 0 unless a handler ran after the end (7) or the setting up failed.
[[noreturn]] void EndWithAnEventPending(TPending pending) {
    zvtest::BoundChildTime(20);
    InitForms();
    qtdrv::TThreadWakes wakes;  // the GUI thread's wake-ups for the threads' synchronized methods
    const int port = Serve(pending, MakeGif(7, 5, {{0, 0, 7, 5, 0, 0, 1}}));
    auto* p = new THTMLPicture;  // still there at the end, as a form's picture would be
    int progress = 0;
    p->OnDownLoadProgress = [&](TObject*, Cardinal received, Cardinal total) {
        AfterTheEnd("progress");
        ++progress;
        // Once the whole picture came, the next event is the download's end.
        if (pending == pdCompletion && total > 0 && received == total) wakes.Hold();
    };
    p->OnDownLoadCancel = [](TObject*, bool&) { AfterTheEnd("cancel"); };
    p->OnDownLoadComplete = [](TObject*) { AfterTheEnd("complete"); };
    p->OnDownLoadError = [](TObject*, const AnsiString&) { AfterTheEnd("error"); };
    p->OnChange = [](TObject*) { AfterTheEnd("change"); };
    if (pending == pdProgress) wakes.Hold();
    p->LoadFromURL("http://127.0.0.1:" + std::to_string(port) + "/pic.gif");
    if (!p->DownloadBusy()) std::_Exit(4);
    wakes.WaitForOneHeld();
    if (pending == pdCompletion && progress == 0) std::_Exit(5);
    // Handlers registered now run before the end's own, which stops the downloads.
    std::atexit(Gone);
    std::exit(0);
}

TEST(PictureDownload, NoHandlerRunsOnceTheProcessEnds) {
    const struct {
        const char* Name;
        TPending Pending;
    } cases[] = {{"progress of a stalled transfer", pdProgress}, {"the end of a whole transfer", pdCompletion}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EXIT(EndWithAnEventPending(c.Pending), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
