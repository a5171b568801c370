// zv: utf-8 literals
// TWebBrowser: local HTML files and reachable web pages shown as rich text.
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <zlib.h>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/QtBridge.h"

// Loads a page, from the web or from a file, and shows it in a Qt text browser. Navigate first
// stops a running load; a web address is then fetched in the background and finishes in the
// reply's handler, while a local file is read and reported before Navigate returns. Both ways turn
// the bytes into UTF-8, hand them to ShowDocument and then raise OnDocumentComplete; failures go
// through Failed. The last document and its base address are kept in the control, so they can be
// shown once a widget exists. The network manager and the current reply live in a link that
// cancels the load when destroyed.
struct TWebLink {
    QNetworkAccessManager* net = nullptr;
    QPointer<QNetworkReply> reply;
    ~TWebLink() {
        if (reply) {
            reply->disconnect();
            reply->abort();
        }
        delete net;
    }
};

namespace {
// HTML bytes to UTF-8: pages that declare a Korean code page are CP949, the rest UTF-8.
std::string HtmlToUtf8(const std::string& bytes, const std::string& headerCharset) {
    // The header's charset and the first 4096 bytes of the page are searched together, in lower
    // case, so a declaration in either place counts.
    std::string probe = headerCharset + " " + bytes.substr(0, 4096);
    for (char& c : probe) c = cp949::LowerAscii(c);
    bool korean = false;
    for (const char* cs : {"euc-kr", "ks_c_5601", "cp949", "windows-949", "x-windows-949", "uhc"}) {
        std::size_t at = probe.find(cs);
        // A code page name counts only with the word "charset" somewhere before it, as in
        // "text/html; charset=euc-kr"; a page that merely mentions the name is not converted for
        // that alone.
        if (at != std::string::npos && probe.rfind("charset", at) != std::string::npos) korean = true;
    }
    if (!korean) return bytes;
    return cp949::ToUtf8(bytes);
}

// A body sent gzip- or deflate-coded (the network layer leaves it coded once the request
// names its encodings itself). Deflate comes zlib-wrapped or raw, depending on the server.
bool Decode(const QByteArray& coding, const QByteArray& in, std::string& out) {
    const QByteArray c = coding.trimmed().toLower();
    if (c.isEmpty() || c == "identity") {
        out.assign(in.constData(), std::size_t(in.size()));
        return true;
    }
    if (c != "gzip" && c != "x-gzip" && c != "deflate") return false;
    // 15 + 32 lets zlib recognise a gzip or zlib header by itself; -15 reads raw deflate without a
    // header. The second pass is reached only by "deflate" bodies that failed the first.
    for (int windowBits : {15 + 32, -15}) {
        z_stream z{};
        if (inflateInit2(&z, windowBits) != Z_OK) return false;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        // Drops what a failed first pass may have written.
        out.clear();
        char buf[16384];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
            if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short: keep what came
        }
        inflateEnd(&z);
        // A body cut short counts as success when at least some bytes were decoded; an empty coded
        // body fails.
        if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && !out.empty())) return true;
        if (c != "deflate") return false;
    }
    return false;
}

bool IsWebAddress(const AnsiString& u) {
    AnsiString l = LowerCase(u);
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}
}  // namespace

TWebBrowser::TWebBrowser(TComponent* AOwner) : TWinControl(AOwner), web_(std::make_unique<TWebLink>()) {
    SetBounds(0, 0, 300, 150);
    SetColor(clWindow);
    SetTabStop(true);
}

// The link goes first, while the other fields still exist, because a pending reply's handler
// refers to this control.
TWebBrowser::~TWebBrowser() { web_.reset(); }

QWidget* TWebBrowser::CreateWidget(QWidget* ParentWidget) {
    auto* b = new QTextBrowser(ParentWidget);
    // Qt must not follow links itself: a click goes through Navigate, so it gets the same decoding
    // and events as a call from code.
    b->setOpenLinks(false);
    QObject::connect(b, &QTextBrowser::anchorClicked, b, [this](const QUrl& url) {
        QUrl target = url;
        if (url.isRelative()) target = QUrl(ToQString(baseUrl_)).resolved(url);
        AnsiString next = FromQString(target.isLocalFile() ? target.toLocalFile() : target.toString());
        RunGuarded(this, [this, next] { Navigate(next); });
    });
    return b;
}

void TWebBrowser::InitWidget() {
    TWinControl::InitWidget();
    // A document loaded before the widget existed is shown now. The fields are passed to the
    // method that assigns them, which is harmless self-assignment.
    if (!html_.empty()) ShowDocument(html_, baseUrl_);
}

AnsiString TWebBrowser::DocumentText() const { return html_; }

void TWebBrowser::Stop() {
    if (web_->reply) {
        // abort() emits finished at once; disconnecting first keeps the cancelled load from being
        // reported as an error.
        web_->reply->disconnect();
        web_->reply->abort();
        web_->reply = nullptr;
    }
    busy_ = false;
}

void TWebBrowser::ShowDocument(const std::string& html, const AnsiString& baseUrl) {
    // Stored even without a widget; InitWidget shows it later.
    html_ = html;
    baseUrl_ = baseUrl;
    if (auto* b = static_cast<QTextBrowser*>(Widget())) {
        QUrl base(ToQString(baseUrl));
        // For a local page, files it names relatively are looked up in its own folder.
        if (base.isLocalFile()) b->setSearchPaths({QFileInfo(base.toLocalFile()).absolutePath()});
        b->document()->setBaseUrl(base);
        b->setHtml(QString::fromUtf8(html.data(), qsizetype(html.size())));
    }
}

void TWebBrowser::Failed(const AnsiString& url, int status) {
    // Cleared before the event, so that a handler starting another load does not have its busy
    // state overwritten.
    busy_ = false;
    if (OnNavigateError) OnNavigateError(this, url, status);
}

void TWebBrowser::Navigate(const AnsiString& URL) { Navigate(URL, AnsiString(), AnsiString()); }

void TWebBrowser::Navigate(const AnsiString& URL, const AnsiString& PostData,
                           const AnsiString& Headers) {
    AnsiString url = Trim(URL);
    Stop();
    if (IsWebAddress(url)) {
        EnsureWidgetApplication();
        locationURL_ = url;
        busy_ = true;
        if (!web_->net) web_->net = new QNetworkAccessManager();
        QNetworkRequest req{QUrl(ToQString(url))};
        // Redirects are followed, except from https to http.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        req.setTransferTimeout(15000);
        // "Name: value" lines; the bytes go as they are (the page decides their code page).
        std::size_t at = 0;
        while (at < Headers.size()) {
            std::size_t end = Headers.find('\n', at);
            if (end == AnsiString::npos) end = Headers.size();
            // Trimming also removes the carriage return of a line ended by CR LF. Lines without a
            // colon, or with nothing before it, are skipped.
            AnsiString line = Trim(Headers.substr(at, end - at));
            at = end + 1;
            std::size_t colon = line.find(':');
            if (colon == AnsiString::npos || colon == 0) continue;
            req.setRawHeader(QByteArray::fromStdString(Trim(line.substr(0, colon))),
                             QByteArray::fromStdString(Trim(line.substr(colon + 1))));
        }
        QNetworkReply* reply = nullptr;
        if (PostData.empty()) {
            reply = web_->net->get(req);
        } else {
            // The form encoding is only a default: a Content-Type among the caller's headers wins.
            if (!req.hasRawHeader("Content-Type"))
                req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = web_->net->post(req, QByteArray::fromStdString(PostData));
        }
        web_->reply = reply;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
            // The reply is still emitting its signal here, so it is deleted later, from the event
            // loop.
            reply->deleteLater();
            // A reply that is no longer the current one must not replace the newer page.
            if (web_->reply != reply) return;
            web_->reply = nullptr;
            int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError) {
                // An HTTP failure reports its status, such as 404; without any HTTP answer the
                // status is 0 and -1 is reported.
                RunGuarded(this, [this, url, status] { Failed(url, status ? status : -1); });
                return;
            }
            std::string body;
            if (!Decode(reply->rawHeader("Content-Encoding"), reply->readAll(), body)) {
                RunGuarded(this, [this, url] { Failed(url, -1); });
                return;
            }
            std::string ct = reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
            std::string html = HtmlToUtf8(body, ct);
            // The document is in place before the event, so a handler can read DocumentText. The
            // guard keeps a handler's exception from passing into Qt.
            RunGuarded(this, [this, html, url] {
                busy_ = false;
                ShowDocument(html, url);
                if (OnDocumentComplete) OnDocumentComplete(this, url);
            });
        });
        return;
    }
    // A local file: a path (Windows style or native) or a file:// address.
    std::string native;
    QString q = ToQString(url);
    if (q.startsWith(u"file:", Qt::CaseInsensitive)) native = QUrl(q).toLocalFile().toStdString();
    else native = ResolvePath(url);
    std::string bytes;
    if (std::FILE* f = std::fopen(native.c_str(), "rb")) {
        char buf[8192];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    } else {
        locationURL_ = url;
        // A file that cannot be opened is reported like a missing web page.
        Failed(url, 404);
        return;
    }
    AnsiString location = FromQString(QUrl::fromLocalFile(QString::fromStdString(native)).toString());
    locationURL_ = location;
    // A file has no header, so only a charset declared in the page itself can select the Korean
    // code page.
    ShowDocument(HtmlToUtf8(bytes, std::string()), location);
    if (OnDocumentComplete) OnDocumentComplete(this, location);
}
