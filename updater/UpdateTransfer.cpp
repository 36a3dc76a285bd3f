#include "updater/UpdateTransfer.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace updater {

namespace {

constexpr int kCheckAttempts = 5;
constexpr int kCheckRetryDelayMs = 2000;

// Waits for `reply` to finish while the event loop runs. When the program is ending the wait
// ends early, and the reply is broken off so that it counts as failed.
void waitFor(QNetworkReply *reply)
{
    if (reply->isFinished())
        return;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished())
        reply->abort();
}

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

qint64 announcedLength(const QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

UpdateTransfer::UpdateTransfer(QObject *parent) : QObject(parent) {}

UpdateTransfer::Check UpdateTransfer::check(const QString &url, int timeoutSeconds)
{
    Check result;
    for (int attempt = 1; attempt <= kCheckAttempts; ++attempt) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/4.0"));
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QNetworkReply *reply = m_network.get(request);
        m_current = reply;

        // The status line is all the check needs; the body is not read.
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
            timedOut = true;
            reply->abort();
        });
        // An error status ends the reply by itself.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
            const int status = statusOf(reply);
            if (status > 0 && status < 400 && reply->error() == QNetworkReply::NoError)
                reply->abort();
        });
        timer.start(timeoutSeconds * 1000);
        waitFor(reply);
        timer.stop();

        result.status = statusOf(reply);
        const QNetworkReply::NetworkError error = reply->error();
        result.error = timedOut ? QStringLiteral("%1 秒内无应答").arg(timeoutSeconds) : reply->errorString();
        reply->deleteLater();
        if (result.status != 0) {
            result.reachable = isSuccess(result.status) || (result.status >= 401 && result.status <= 403);
            result.error.clear();
            return result;
        }
        const bool worthAnotherTry = timedOut || error == QNetworkReply::ProtocolFailure;
        if (!worthAnotherTry || attempt == kCheckAttempts)
            break;
        pause(kCheckRetryDelayMs);
    }
    return result;
}

QNetworkRequest UpdateTransfer::transferRequest(const QString &url) const
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

UpdateTransfer::Result UpdateTransfer::head(const QString &url)
{
    QNetworkReply *reply = m_network.head(transferRequest(url));
    m_current = reply;
    waitFor(reply);
    Result result;
    result.status = statusOf(reply);
    result.announced = announcedLength(reply);
    result.ok = reply->error() == QNetworkReply::NoError && isSuccess(result.status);
    if (!result.ok)
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}

UpdateTransfer::Result UpdateTransfer::download(const QString &url, QIODevice *into)
{
    return get(url, into, true);
}

UpdateTransfer::Result UpdateTransfer::fetch(const QString &url, QByteArray *into)
{
    QBuffer buffer(into);
    buffer.open(QIODevice::WriteOnly);
    return get(url, &buffer, false);
}

UpdateTransfer::Result UpdateTransfer::get(const QString &url, QIODevice *into, bool reportProgress)
{
    QNetworkReply *reply = m_network.get(transferRequest(url));
    m_current = reply;
    Result result;
    bool writeFailed = false;
    const auto takeData = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || writeFailed)
            return;
        if (into->write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        result.received += chunk.size();
    };
    connect(reply, &QNetworkReply::readyRead, reply, takeData);
    if (reportProgress)
        connect(reply, &QNetworkReply::downloadProgress, this, &UpdateTransfer::progress);
    waitFor(reply);
    takeData();

    result.status = statusOf(reply);
    result.announced = announcedLength(reply);
    if (writeFailed)
        result.error = QStringLiteral("写入文件失败：%1").arg(into->errorString());
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (!isSuccess(result.status))
        result.error = QStringLiteral("HTTP 状态 %1").arg(result.status);
    else if (result.announced >= 0 && result.received != result.announced)
        result.error =
            QStringLiteral("只收到 %1 字节，服务器声明 %2 字节").arg(result.received).arg(result.announced);
    result.ok = result.error.isEmpty();
    reply->deleteLater();
    return result;
}

void UpdateTransfer::abort()
{
    if (m_current)
        m_current->abort();
}

} // namespace updater
