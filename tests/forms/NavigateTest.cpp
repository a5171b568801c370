// NavigateWithPost against a web server of the test's own: the request line, the three
// request headers and the post bytes as they arrive, and the page shown after.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

// gzip of the body in one stored (uncompressed) deflate block: what a server sends when
// asked for gzip, without needing a compressor here.
std::string Gzip(const std::string& body) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : body) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const auto n = std::uint16_t(body.size());
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    out += char(1);  // the last block, stored
    out += {char(n), char(n >> 8), char(~n), char(std::uint16_t(~n) >> 8)};
    return out + body + le32(crc) + le32(std::uint32_t(body.size()));
}

// Answers one request on a local port with a page, gzipped when the request allows it,
// and keeps what it received.
class TOneRequestServer {
public:
    explicit TOneRequestServer(const std::string& page) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ADD_FAILURE() << "no local port";
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, page] { Serve(page); });
    }
    ~TOneRequestServer() {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    // Waits until the answer went out.
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    // The request as received: the head (request line and headers) and the body.
    std::string Head, Body;

private:
    void Serve(const std::string& page) {
        const int s = ::accept(listener_, nullptr, nullptr);
        if (s < 0) return;
        std::string got;
        char buf[4096];
        std::size_t headEnd = std::string::npos, length = 0;
        for (;;) {
            if (headEnd == std::string::npos && (headEnd = got.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t at = LowerCase(got.substr(0, headEnd)).find("content-length:");
                if (at != std::string::npos) length = std::stoul(got.substr(at + 15));
            }
            if (headEnd != std::string::npos && got.size() >= headEnd + 4 + length) break;
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, std::size_t(n));
        }
        if (headEnd != std::string::npos) {
            Head = got.substr(0, headEnd);
            Body = got.substr(headEnd + 4);
        }
        const bool gzip = LowerCase(Head).find("accept-encoding: gzip") != std::string::npos;
        const std::string body = gzip ? Gzip(page) : page;
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" +
                                  std::string(gzip ? "Content-Encoding: gzip\r\n" : "") +
                                  "Content-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        ::send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(s);
    }
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

class Navigate : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = new TForm(Application);
        browser = new TWebBrowser(form);
        browser->SetParent(form);
    }
    TForm* form = nullptr;
    TWebBrowser* browser = nullptr;
};

TEST_F(Navigate, PostsTheBytesWithTheThreeHeaders) {
    struct TCase {
        const char* Name;
        AnsiString Post;
        const char* Method;
    };
    const TCase cases[] = {
        {"form data", "id=7&name=%C8%AB", "POST /rovezo/home/ HTTP/1.1"},
        {"raw Korean bytes", "name=홍길동", "POST /rovezo/home/ HTTP/1.1"},
        {"nothing to post", "", "GET /rovezo/home/ HTTP/1.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOneRequestServer server("<html><body><p>served 4410</p></body></html>");
        NavigateWithPost(browser, "http://127.0.0.1:" + IntToStr(server.Port()) + "/rovezo/home/", c.Post);
        EXPECT_TRUE(RunUntil([&] { return !browser->Busy(); }));
        server.Join();
        const std::string head = server.Head + "\r\n";
        EXPECT_EQ(head.substr(0, head.find("\r\n")), c.Method);
        if (!c.Post.empty())
            EXPECT_NE(head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
        EXPECT_NE(head.find("\r\nAccept-Language: ko\r\n"), std::string::npos);
        EXPECT_NE(head.find("\r\nAccept-Encoding: gzip, deflate\r\n"), std::string::npos) << head;
        EXPECT_EQ(server.Body, c.Post) << head;
        // The page came gzipped and shows decoded.
        EXPECT_NE(browser->DocumentText().find("served 4410"), std::string::npos);
    }
}

}  // namespace
}  // namespace formstest
