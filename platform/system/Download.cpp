// zv: utf-8 literals
#include "platform/system/Download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/classes/Classes.h"

namespace {
// The components report failures in English; Qt's own error text follows the translation
// the program loads, so the reason is named here from the error code.
AnsiString DownloadError(const QNetworkReply* reply, const AnsiString& URL) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const QByteArray reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        return "Download of " + URL + " failed: HTTP " + std::to_string(status) +
               (reason.isEmpty() ? AnsiString() : " " + reason.toStdString());
    }
    const char* what = nullptr;
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: what = "connection refused"; break;
    case QNetworkReply::RemoteHostClosedError: what = "connection closed by the server"; break;
    case QNetworkReply::HostNotFoundError: what = "host not found"; break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: what = "timed out"; break;
    case QNetworkReply::SslHandshakeFailedError: what = "secure connection failed"; break;
    default: break;
    }
    return "Download of " + URL + " failed: " +
           (what ? AnsiString(what) : "network error " + std::to_string(int(reply->error())));
}

// A DownloadURL in progress, in its thread's loop.
struct TActiveDownload {
    QNetworkReply* Reply = nullptr;
    bool Stopped = false;  // given up because the process ends
};

// Never freed: the end of the process still reads it after the statics of this unit.
struct TDownloads {
    std::mutex Lock;
    std::vector<TActiveDownload*> Active;
    int Works = 0;
    bool Ending = false;
};

TDownloads& Downloads() {
    static auto* d = new TDownloads;
    return *d;
}

// Waits this long at most for the downloads to end: an abort ends a transfer at once, so
// only a thread stuck elsewhere keeps the process from ending, and not for long.
constexpr UInt64 kStopWaitMs = 3000;

constexpr const char* StoppedText = "Download stopped: the program is ending";

}  // namespace

void DownloadWorkBegins() {
    TDownloads& d = Downloads();
    static const bool ready = [] {
        // The toolkit's network side, made here, is then older than the exit's handler and
        // torn down after it (handlers and statics go in the reverse order of their making).
        { QNetworkAccessManager warm; }
        std::atexit(StopDownloads);
        return true;
    }();
    (void)ready;
    std::lock_guard<std::mutex> hold(d.Lock);
    ++d.Works;
}

void DownloadWorkEnds() {
    TDownloads& d = Downloads();
    bool ending;
    {
        std::lock_guard<std::mutex> hold(d.Lock);
        --d.Works;
        ending = d.Ending;
    }
    // The exit goes on without this thread, which must not meet the toolkit's teardown.
    if (ending)
        for (;;) ::pause();
}

void StopDownloads() {
    TDownloads& d = Downloads();
    {
        std::lock_guard<std::mutex> hold(d.Lock);
        d.Ending = true;
        for (TActiveDownload* a : d.Active) {
            a->Stopped = true;
            // In the reply's own thread, whose loop then ends.
            QMetaObject::invokeMethod(a->Reply, [r = a->Reply] { r->abort(); }, Qt::QueuedConnection);
        }
    }
    const UInt64 until = GetTickCount64() + kStopWaitMs;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(d.Lock);
            if (d.Works <= 0 && d.Active.empty()) return;
        }
        if (GetTickCount64() >= until) return;
        // A thread may be waiting for this one to run its progress or its end.
        CheckSynchronize();
        ::usleep(1000);
    }
}

TDownloadResult DownloadURL(const AnsiString& URL, const TDownloadProgress& Progress, int TimeoutMs) {
    TDownloadResult result;
    const QUrl url(QString::fromUtf8(URL.data(), qsizetype(URL.size())));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.Error = "Not a web address: " + URL;
        return result;
    }
    {
        std::lock_guard<std::mutex> hold(Downloads().Lock);
        if (Downloads().Ending) {
            result.Cancelled = true;
            result.Error = StoppedText;
            return result;
        }
    }
    // Made in the calling thread, so that their signals arrive in its own loop.
    QNetworkAccessManager net;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply* reply = net.get(request);
    // What the first request built beyond the warm-up is torn down after the handler, too:
    // handlers run in the reverse order of their registration.
    static std::once_flag again;
    std::call_once(again, [] { std::atexit(StopDownloads); });
    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (Progress && !cancelled && !Progress(received, total)) {
            cancelled = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    TDownloads& downloads = Downloads();
    TActiveDownload active;
    active.Reply = reply;
    {
        std::lock_guard<std::mutex> hold(downloads.Lock);
        if (downloads.Ending) active.Stopped = true;
        else downloads.Active.push_back(&active);
    }
    if (!active.Stopped && !reply->isFinished()) loop.exec();
    {
        std::lock_guard<std::mutex> hold(downloads.Lock);
        std::erase(downloads.Active, &active);
    }
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (active.Stopped) {
        reply->abort();
        result.Cancelled = true;
        result.Error = StoppedText;
    } else if (cancelled) {
        result.Cancelled = true;
        result.Error = "Download cancelled";
    } else if (reply->error() != QNetworkReply::NoError) {
        result.Error = DownloadError(reply, URL);
    } else {
        const QByteArray body = reply->readAll();
        result.Bytes.assign(body.constData(), body.constData() + body.size());
        result.Ok = true;
    }
    delete reply;
    return result;
}
