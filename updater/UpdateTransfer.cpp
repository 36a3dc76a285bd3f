/*
 * Runs the updater's HTTP requests, each holding its caller in a nested event loop until the reply
 * finishes. check() repeats a GET until a status arrives or another try is pointless; head() makes
 * one request; download() and fetch() share get(), which hands the body on piece by piece.
 * Time-outs, size limits and write errors all end a request by aborting its reply, so their causes
 * are kept in local variables and looked at before the reply's own error. The latest reply is
 * remembered so that abort() can reach it.
 */
#include "updater/UpdateTransfer.h"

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
    // A reply that has already finished will not emit finished() again, and the loop would wait
    // for it in vain.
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
    // Without a status line the attribute is invalid and toInt() gives 0, which the callers read
    // as no answer.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

qint64 announcedLength(const QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // -1 keeps a missing header apart from an announced length of 0.
    return length.isValid() ? length.toLongLong() : -1;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Every request follows redirects except from https to http, which a man in the middle could
// otherwise use to step down to a connection he can read and change.
void setRedirects(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
}

// Why a reply failed, in the operator's words: the framework's own texts are English and name the
// whole address, which the log cannot show in full.
QString reasonOf(const QNetworkReply *reply)
{
    const int status = statusOf(reply);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器提前断开了连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接超时");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("传输已中止");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败（服务器证书无效或不受信任）");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("重定向次数过多");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("服务器要求从 https 转到 http，已拒绝");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("无法通过代理服务器连接");
    case QNetworkReply::NoError:
        break;
    default:
        // Qt reports HTTP failures as error codes too: a 404 arrives as ContentNotFoundError,
        // lands here and is described by its status.
        if (status != 0)
            return QStringLiteral("服务器回答 HTTP 状态 %1").arg(status);
        return QStringLiteral("网络错误（代码 %1）").arg(int(reply->error()));
    }
    return status != 0 ? QStringLiteral("服务器回答 HTTP 状态 %1").arg(status) : QString();
}

QString tooLargeText(qint64 bytes, qint64 maxBytes)
{
    return QStringLiteral("文件有 %1 字节，超过允许的 %2 字节").arg(bytes).arg(maxBytes);
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

UpdateTransfer::UpdateTransfer(QObject *parent) : QObject(parent) {}

// Pauses fall only between attempts, so with a time-out of 10 seconds the longest check takes
// about 5 * 10 + 4 * 2 = 58 seconds.
UpdateTransfer::Check UpdateTransfer::check(const QString &url, int timeoutSeconds)
{
    Check result;
    for (int attempt = 1; attempt <= kCheckAttempts; ++attempt) {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/4.0"));
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        setRedirects(request);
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
        // An error status ends the reply by itself; a redirect is followed to its end.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
            const int status = statusOf(reply);
            if (status > 0 && status < 300 && reply->error() == QNetworkReply::NoError)
                reply->abort();
        });
        // One allowance for the whole attempt, redirects included: unlike the timer in
        // watchIdle(), this one is not restarted by activity.
        timer.start(timeoutSeconds * 1000);
        waitFor(reply);
        timer.stop();

        // Breaking the reply off at its status line leaves it with a "cancelled" error even on
        // success, so below the status is what decides, and the error text is cleared once there
        // is one.
        result.status = statusOf(reply);
        const QNetworkReply::NetworkError error = reply->error();
        result.error = timedOut ? QStringLiteral("%1 秒内无应答").arg(timeoutSeconds) : reasonOf(reply);
        reply->deleteLater();
        // A refused redirect may still carry the 3xx status of the answer that asked for it.
        // Setting 0 makes it count as no answer and keeps the reason in the error text; another
        // try is not made.
        if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError) {
            result.status = 0;
            return result;
        }
        // Any other status ends the check, good or bad: a 404 gives reachable false, status 404
        // and an empty error.
        if (result.status != 0) {
            result.reachable = isSuccess(result.status) || (result.status >= 401 && result.status <= 403);
            result.error.clear();
            return result;
        }
        // Failures such as a refused connection, an unknown host or a call to abort() end the
        // check at once.
        const bool worthAnotherTry = timedOut || error == QNetworkReply::ProtocolFailure;
        if (!worthAnotherTry || attempt == kCheckAttempts)
            break;
        pause(kCheckRetryDelayMs);
    }
    return result;
}

// `timer` and `stalled` belong to the caller and are held by reference, so both must live until
// the reply has finished; the callers stop the timer right after waitFor().
void UpdateTransfer::watchIdle(QNetworkReply *reply, QTimer &timer, bool &stalled)
{
    if (m_idleSeconds <= 0)
        return;
    timer.setSingleShot(true);
    timer.setInterval(m_idleSeconds * 1000);
    connect(&timer, &QTimer::timeout, reply, [&stalled, reply] {
        stalled = true;
        reply->abort();
    });
    // Any sign of life from the server starts the wait again.
    const auto restart = [&timer] {
        timer.start();
    };
    connect(reply, &QNetworkReply::metaDataChanged, &timer, restart);
    connect(reply, &QNetworkReply::downloadProgress, &timer, restart);
    connect(reply, &QNetworkReply::redirected, &timer, restart);
    // Started before anything has arrived, so the limit also covers connecting and waiting for the
    // first answer.
    timer.start();
}

QString UpdateTransfer::stalledText() const
{
    return QStringLiteral("%1 秒内没有收到数据").arg(m_idleSeconds);
}

QNetworkRequest UpdateTransfer::transferRequest(const QString &url) const
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    setRedirects(request);
    return request;
}

UpdateTransfer::Result UpdateTransfer::head(const QString &url)
{
    QNetworkReply *reply = m_network.head(transferRequest(url));
    m_current = reply;
    QTimer idle;
    bool stalled = false;
    watchIdle(reply, idle, stalled);
    waitFor(reply);
    idle.stop();
    Result result;
    result.status = statusOf(reply);
    result.announced = announcedLength(reply);
    result.ok = !stalled && reply->error() == QNetworkReply::NoError && isSuccess(result.status);
    // A stalled reply was aborted by the timer, and its own error would only say that the transfer
    // was cancelled.
    if (!result.ok)
        result.error = stalled ? stalledText() : reasonOf(reply);
    reply->deleteLater();
    return result;
}

UpdateTransfer::Result UpdateTransfer::download(const QString &url, qint64 maxBytes, const Sink &sink)
{
    return get(url, maxBytes, sink, true);
}

// The sink appends and never fails. When the result is not ok, `into` may hold part of a body, so
// callers must look at `ok` before using it.
UpdateTransfer::Result UpdateTransfer::fetch(const QString &url, qint64 maxBytes, QByteArray *into)
{
    into->clear();
    return get(
        url, maxBytes,
        [into](const QByteArray &piece) {
            into->append(piece);
            return QString();
        },
        false);
}

// The lambdas below work on this call's local variables by reference. That holds because the call
// stays in waitFor() while they run and cuts the reply's connections before it returns.
UpdateTransfer::Result UpdateTransfer::get(const QString &url, qint64 maxBytes, const Sink &sink,
                                           bool reportProgress)
{
    QNetworkReply *reply = m_network.get(transferRequest(url));
    m_current = reply;
    Result result;
    QString writeError;
    // The announced length is known before the body arrives: a build that cannot fit is refused
    // before a byte of it is written.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const qint64 announced = announcedLength(reply);
        // Only a success status is judged by its length, so a long error page does not hide the
        // HTTP status as the reason.
        if (isSuccess(statusOf(reply)) && announced > maxBytes && !result.tooLarge) {
            result.tooLarge = true;
            result.error = tooLargeText(announced, maxBytes);
            reply->abort();
        }
    });
    const auto takeData = [&] {
        // Once the body is refused or a write has failed, nothing more may reach the sink or
        // replace the first reason.
        if (result.tooLarge || !writeError.isEmpty())
            return;
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty())
            return;
        // A server that announced nothing, or less, is held to the limit as the bytes come.
        if (result.received + piece.size() > maxBytes) {
            // With a limit of 100 and 90 bytes received, a piece of 10 still passes; a piece of 11
            // is refused whole and does not reach the sink.
            result.tooLarge = true;
            result.error = QStringLiteral("文件超过允许的 %1 字节").arg(maxBytes);
            reply->abort();
            return;
        }
        writeError = sink(piece);
        if (!writeError.isEmpty()) {
            reply->abort();
            return;
        }
        // Counted only after the sink took the piece, so the total compared with the announced
        // length is what was really stored.
        result.received += piece.size();
    };
    connect(reply, &QNetworkReply::readyRead, reply, takeData);
    if (reportProgress)
        connect(reply, &QNetworkReply::downloadProgress, this, &UpdateTransfer::progress);
    QTimer idle;
    bool stalled = false;
    watchIdle(reply, idle, stalled);
    waitFor(reply);
    idle.stop();
    // Picks up bytes still unread since the last readyRead; without them a complete body could
    // look cut short below.
    takeData();

    result.status = statusOf(reply);
    result.announced = announcedLength(reply);
    if (!result.tooLarge) { // a body too large already has its reason
        const QNetworkReply::NetworkError error = reply->error();
        // With 1000 bytes announced and 600 received, the operator reads both numbers instead of a
        // bare "connection closed". Without an announced length there is nothing to compare, and
        // other errors keep their own text.
        const bool cutShort =
            isSuccess(result.status) && result.announced >= 0 && result.received != result.announced &&
            (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError);
        // The order matters: a failed write and a stall both abort the reply, which would
        // otherwise be reported as cancelled or as a short body.
        if (!writeError.isEmpty())
            result.error = writeError;
        else if (stalled)
            result.error = stalledText();
        else if (cutShort)
            result.error = QStringLiteral("只收到 %1 字节，服务器声明 %2 字节")
                               .arg(result.received)
                               .arg(result.announced);
        else if (error != QNetworkReply::NoError)
            result.error = reasonOf(reply);
        else if (!isSuccess(result.status))
            result.error = QStringLiteral("服务器回答 HTTP 状态 %1").arg(result.status);
    }
    result.ok = result.error.isEmpty();
    // deleteLater() leaves the reply alive until the event loop runs again; a signal after the
    // return would reach lambdas whose variables are gone.
    reply->disconnect();
    reply->deleteLater();
    return result;
}

void UpdateTransfer::abort()
{
    // The QPointer turns null when the reply is deleted, so a call between transfers does nothing.
    // An aborted reply finishes, which wakes waitFor() and lets the waiting call return its
    // failure.
    if (m_current)
        m_current->abort();
}

} // namespace updater
