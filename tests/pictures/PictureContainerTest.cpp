// The picture container and the picture cache: look-ups, URL loading, animation steps.
#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "controls/PictureContainer.h"
#include "tests/pictures/PictureFixture.h"

using namespace pictest;

TEST(PictureContainer, FindsByNameWithoutRegardToCase) {
    TPictureContainer box(nullptr);
    const char* names[] = {"LOGO", "logo", "학교A", "Empty"};
    for (const char* n : names) box.Items()->Add()->SetName(n);
    const struct { const char* look; int item; } cases[] = {
        {"logo", 0},      // two items match: the first in order wins
        {"Logo", 0},
        {"학교a", 2},     // Korean characters kept whole, the Latin letter folded
        {"EMPTY", 3},
        {"logo ", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        THTMLPicture* want = c.item < 0 ? nullptr : box.Items()->Items(c.item)->Picture();
        EXPECT_EQ(box.FindPicture(c.look), want) << c.look;
    }
    EXPECT_EQ(box.Version(), "1.0.0.0");
}

TEST(PictureContainer, IndexesOutOfRangeRaiseListErrors) {
    TPictureContainer box(nullptr);
    box.Items()->Add();
    THTMLPictureCache cache;
    cache.AddPicture();
    for (int i : {-1, 1, 5}) {
        EXPECT_THROW(box.Items()->Items(i), EListError) << i;
        EXPECT_THROW(cache.GetPicture(i), EListError) << i;
    }
    EXPECT_NO_THROW(cache.GetPicture(0));
}

TEST(PictureContainer, ItemsAssignOnlyItems) {
    TPictureContainer box(nullptr);
    TPictureItem* a = box.Items()->Add();
    TPictureItem* b = box.Items()->Add();
    a->SetName("A");
    a->SetTag(7);
    LoadBytes(a->Picture(), MakeBmp(5, 3, clRed));
    b->Assign(a);
    EXPECT_EQ(b->Name(), "A");
    EXPECT_EQ(b->Tag(), 7);
    EXPECT_EQ(b->Picture()->Width(), 5);
    EXPECT_EQ(b->Picture()->Data(), a->Picture()->Data());
    EXPECT_THROW(b->Assign(a->Picture()), EInvalidCast);
}

TEST(PictureCache, LooksUpByTheExactAddressAndLoadsEachOnce) {
    zvtest::TTempDir dir;
    const std::string file = dir.Path() + "/a.bmp";
    auto bmp = MakeBmp(6, 4, clRed);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), long(bmp.size()));
    RegisterResource("PICTURETEST", RT_RCDATA, bmp);
    THTMLPictureCache cache;
    TPictureContainer box(nullptr);
    box.Items()->Add()->SetName("plain");
    const struct { std::string name; bool found, empty; int cached; } cases[] = {
        {"plain", true, true, 0},                        // the container's
        {"FILE://" + file, true, false, 1},
        {"file://" + file, true, false, 2},              // another address, another picture
        {"FILE://" + file, true, false, 2},              // found again, not added
        {"res://picturetest", true, false, 3},
        {"RES://nothere", true, true, 4},                // the address is kept though empty
        {"http://example.invalid/x.gif", true, true, 5},
        {"http://example.invalid/x.gif", true, true, 5},
        {"a:b", false, true, 5},                         // a colon but no address
    };
    for (const auto& c : cases) {
        THTMLPicture* p = FindHTMLPicture(c.name, &box, &cache);
        EXPECT_EQ(p != nullptr, c.found) << c.name;
        if (p) EXPECT_EQ(p->Empty(), c.empty) << c.name;
        EXPECT_EQ(cache.Count(), c.cached) << c.name;
    }
    EXPECT_EQ(cache.GetPicture(3)->DownloadURL(), "");
    EXPECT_EQ(cache.GetPicture(4)->DownloadURL(), "http://example.invalid/x.gif");
}

// Answers on a local port until it goes: "/pic.gif" with a picture, anything else with 404.
class TPictureServer {
public:
    explicit TPictureServer(std::vector<Byte> picture) : picture_(std::move(picture)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ADD_FAILURE() << "no local port";
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TPictureServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    AnsiString URL(const char* path) const { return "http://127.0.0.1:" + IntToStr(port_) + path; }
    std::atomic<int> Requests{0};

private:
    void Serve() {
        for (;;) {
            const int s = ::accept(listener_, nullptr, nullptr);
            if (s < 0) return;
            std::string head;
            char buf[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(s, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, std::size_t(n));
            }
            ++Requests;
            const bool found = head.rfind("GET /pic.gif ", 0) == 0;
            const std::string body = found ? std::string(picture_.begin(), picture_.end()) : "not here";
            const std::string reply = std::string(found ? "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n"
                                                        : "HTTP/1.1 404 Not Found\r\n") +
                                      "Content-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body;
            ::send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(s);
        }
    }
    std::vector<Byte> picture_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// What a picture's download reported.
struct TDownloadLog {
    int Completed = 0, Progress = 0;
    std::vector<AnsiString> Errors;
    void Watch(THTMLPicture* p) {
        p->OnDownLoadComplete = [this](TObject*) { ++Completed; };
        p->OnDownLoadError = [this](TObject*, const AnsiString& e) { Errors.push_back(e); };
        p->OnDownLoadProgress = [this](TObject*, Cardinal, Cardinal) { ++Progress; };
    }
};

// The GUI thread's loop until the picture's download ended (a guard against a hang).
bool WaitForDownload(THTMLPicture* p) {
    for (int i = 0; i < 2000 && p->DownloadBusy(); ++i) {
        Application->ProcessMessages();
        ::usleep(5000);
    }
    return !p->DownloadBusy();
}

// A port nobody listens on: one that was just free.
AnsiString RefusedURL() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return "http://127.0.0.1:" + IntToStr(ntohs(a.sin_port)) + "/pic.gif";
}

TEST(PictureDownload, AnAsynchronousAddressIsDownloadedInAThreadAndReportedHere) {
    InitForms();
    TPictureServer server(MakeGif(7, 5, {{0, 0, 7, 5, 0, 0, 1}}));
    const struct {
        const char* Name;
        AnsiString URL;
        bool Loads;
        const char* ErrorHas;
    } cases[] = {
        {"found", server.URL("/pic.gif"), true, ""},
        {"not found", server.URL("/missing.gif"), false, "Not Found"},
        {"refused", RefusedURL(), false, "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THTMLPictureCache cache;
        THTMLPicture* p = cache.AddPicture();
        TDownloadLog log;
        log.Watch(p);
        p->LoadFromURL(c.URL);
        EXPECT_TRUE(p->DownloadBusy());
        EXPECT_EQ(p->DownloadURL(), c.URL);
        EXPECT_EQ(cache.FindPicture(c.URL), nullptr);  // only the download URL is recorded
        p->LoadFromURL(server.URL("/other.gif"));      // busy: ignored
        EXPECT_EQ(p->DownloadURL(), c.URL);
        ASSERT_TRUE(WaitForDownload(p));
        EXPECT_EQ(!p->Empty(), c.Loads);
        EXPECT_EQ(log.Completed, c.Loads ? 1 : 0);
        if (c.Loads) {
            EXPECT_TRUE(log.Errors.empty());
            EXPECT_GE(log.Progress, 1);
            EXPECT_EQ(p->Width(), 7);
            EXPECT_EQ(p->Height(), 5);
        } else {
            ASSERT_EQ(log.Errors.size(), 1u);
            EXPECT_NE(log.Errors[0].find(c.ErrorHas), AnsiString::npos) << log.Errors[0];
        }
    }
}

TEST(PictureDownload, ASecondLoadAfterTheFirstEndedDownloadsAgain) {
    InitForms();
    TPictureServer server(MakeGif(7, 5, {{0, 0, 7, 5, 0, 0, 1}}));
    THTMLPicture p;
    TDownloadLog log;
    log.Watch(&p);
    p.LoadFromURL(server.URL("/missing.gif"));
    ASSERT_TRUE(WaitForDownload(&p));
    EXPECT_TRUE(p.Empty());
    p.LoadFromURL(server.URL("/pic.gif"));
    EXPECT_TRUE(p.DownloadBusy());
    ASSERT_TRUE(WaitForDownload(&p));
    EXPECT_FALSE(p.Empty());
    EXPECT_EQ(server.Requests, 2);
    EXPECT_EQ(log.Errors.size(), 1u);
    EXPECT_EQ(log.Completed, 1);
}

TEST(PictureDownload, ACancelEndsTheDownloadWithoutAnError) {
    InitForms();
    TPictureServer server(MakeGif(7, 5, {{0, 0, 7, 5, 0, 0, 1}}));
    THTMLPicture p;
    TDownloadLog log;
    log.Watch(&p);
    p.OnDownLoadCancel = [](TObject*, bool& Cancel) { Cancel = true; };
    p.LoadFromURL(server.URL("/pic.gif"));
    ASSERT_TRUE(WaitForDownload(&p));
    EXPECT_TRUE(p.Empty());
    EXPECT_TRUE(log.Errors.empty());
    EXPECT_EQ(log.Completed, 0);
}

// The picture goes while its download runs: the thread ends without touching it.
TEST(PictureDownload, APictureFreedDuringItsDownloadIsLeftAlone) {
    InitForms();
    TPictureServer server(MakeGif(7, 5, {{0, 0, 7, 5, 0, 0, 1}}));
    int completed = 0;
    {
        THTMLPictureCache cache;
        THTMLPicture* p = cache.AddPicture();
        p->OnDownLoadComplete = [&completed](TObject*) { ++completed; };
        p->LoadFromURL(server.URL("/pic.gif"));
    }
    for (int i = 0; i < 200 && server.Requests == 0; ++i) {
        Application->ProcessMessages();
        ::usleep(5000);
    }
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        ::usleep(5000);
    }
    EXPECT_EQ(completed, 0);
}

enum TEndWhen { ewAtOnce, ewConnected, ewPictureFreed };

// Starts a download from a local server that takes the connection and never answers, and
// ends the process: at once, once connected, or with the picture freed first. Exits 0
// unless the end itself fails; a bound on its time ends it should the end hang.
[[noreturn]] void EndWithADownloadUnderWay(TEndWhen when) {
    zvtest::BoundChildTime(20);
    InitForms();
    int port = 0;
    const int listener = ListenOnLoopbackOrExit(port);
    auto* p = new THTMLPicture;
    p->LoadFromURL("http://127.0.0.1:" + IntToStr(port) + "/stall.gif");
    if (!p->DownloadBusy()) std::_Exit(4);
    if (when != ewAtOnce) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) != 1) std::_Exit(5);
    }
    if (when == ewPictureFreed) delete p;
    std::exit(0);
}

// The process ends while a download is under way: the end stops the download first, so that
// its thread does not meet the network or the picture torn down under it (before: a crash in
// most runs). Each run is a fresh process (the test run again alone).
TEST(PictureDownload, TheProcessEndsCleanlyWithADownloadUnderWay) {
    const struct {
        const char* Name;
        TEndWhen When;
    } cases[] = {{"at once", ewAtOnce}, {"connected", ewConnected}, {"picture freed", ewPictureFreed}};
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases)
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(c.Name);
            EXPECT_EXIT(EndWithADownloadUnderWay(c.When), ::testing::ExitedWithCode(0), "");
        }
}

TEST(PictureCache, StepFollowsTheDelays) {
    // Delays 30, 10, 20 hundredths: one step stands for a tenth of a second.
    const std::vector<GifFrame> frames = {
        {0, 0, 4, 4, 30, 0, 1}, {0, 0, 4, 4, 10, 0, 2}, {0, 0, 4, 4, 20, 0, 3}};
    THTMLPictureCache cache;
    LoadBytes(cache.AddPicture(), MakeBmp(4, 4, clRed));
    EXPECT_FALSE(cache.Animate()) << "a picture without frames";
    THTMLPicture* p = cache.AddPicture();
    LoadBytes(p, MakeGif(4, 4, frames));
    ASSERT_EQ(p->GetFrameCount(), 3);
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        bool changed = cache.Animate();
        seen += changed ? char('0' + p->Frame()) : '.';
    }
    // The second step switches; later ones where step x 10 reaches the running sum of the
    // delays of the frames switched to, minus one: 9, 29, 59, 69, 89.
    EXPECT_EQ(seen, ".23.1..23.1.");
}

TEST(PictureCache, FrameNextAndPrevWrapAround) {
    THTMLPicture p;
    LoadBytes(&p, MakeGif(4, 4, {{0, 0, 4, 4, 1, 0, 1}, {0, 0, 4, 4, 1, 0, 2}}));
    p.GetFrameCount();
    const char* moves = "nnnppp";
    std::string frames;
    for (const char* m = moves; *m; ++m) {
        *m == 'n' ? p.FrameNext() : p.FramePrev();
        frames += char('0' + p.Frame());
    }
    EXPECT_EQ(frames, "212121");
}
