// zv: utf-8 literals
// The network side of the downloads (see DownloadModule.h): the only code that uses the
// toolkit's network classes, built as a module the program loads on the first download.
#include "platform/system/DownloadModule.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <string>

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

void Warm() { QNetworkAccessManager warm; }

void Fetch(const AnsiString& URL, const TDownloadProgress& Progress, int TimeoutMs, TDownloadWatch& Watch,
           TDownloadResult& Result) {
    // Made in the calling thread, so that their signals arrive in its own loop.
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(QString::fromUtf8(URL.data(), qsizetype(URL.size()))));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply* reply = net.get(request);
    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (Progress && !cancelled && !Progress(received, total)) {
            cancelled = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (Watch.Begun(reply) && !reply->isFinished()) loop.exec();
    const bool stopped = Watch.Over(reply);
    Result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (stopped) {
        reply->abort();
        Result.Cancelled = true;
    } else if (cancelled) {
        Result.Cancelled = true;
        Result.Error = "Download cancelled";
    } else if (reply->error() != QNetworkReply::NoError) {
        Result.Error = DownloadError(reply, URL);
    } else {
        const QByteArray body = reply->readAll();
        Result.Bytes.assign(body.constData(), body.constData() + body.size());
        Result.Ok = true;
    }
    delete reply;
}

void Abort(void* Transfer) {
    // In the reply's own thread, whose loop then ends.
    auto* reply = static_cast<QNetworkReply*>(Transfer);
    QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
}

constexpr TDownloadModule Module{Warm, Fetch, Abort};
}  // namespace

extern "C" __attribute__((visibility("default"))) const TDownloadModule* ZvDownloadModule() { return &Module; }
