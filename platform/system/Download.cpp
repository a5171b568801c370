// zv: utf-8 literals
#include "platform/system/Download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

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
}  // namespace

TDownloadResult DownloadURL(const AnsiString& URL, const TDownloadProgress& Progress, int TimeoutMs) {
    TDownloadResult result;
    const QUrl url(QString::fromUtf8(URL.data(), qsizetype(URL.size())));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.Error = "Not a web address: " + URL;
        return result;
    }
    // Made in the calling thread, so that their signals arrive in its own loop.
    QNetworkAccessManager net;
    QNetworkRequest request(url);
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
    if (!reply->isFinished()) loop.exec();
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (cancelled) {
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
