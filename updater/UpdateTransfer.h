#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkReply;
class QNetworkRequest;
class QTimer;

namespace updater {

// The HTTP side of the updater. Each call waits for its answer in a local event loop, so the
// window keeps repainting while the updater's one thread waits on the network. Every call follows
// redirects, but never from https to http. Reasons are Chinese texts for the log and the boxes.
class UpdateTransfer : public QObject
{
    Q_OBJECT

public:
    explicit UpdateTransfer(QObject *parent = nullptr);

    struct Check
    {
        bool reachable = false;
        int status = 0; // 0 when no answer came
        QString error;  // why no answer came
    };
    // Whether the address answers: a status of 200 to 299 or 401 to 403 counts as reachable. A
    // time-out or a garbled answer is tried again after two seconds, five attempts in all.
    Check check(const QString &url, int timeoutSeconds);

    struct Result
    {
        bool ok = false;
        bool tooLarge = false; // the body was, or was announced, longer than allowed
        int status = 0;
        qint64 announced = -1; // Content-Length, -1 when the server named none
        qint64 received = 0;
        QString error; // empty when ok
    };
    // Takes one piece of a body; returns why it could not (empty when it did).
    using Sink = std::function<QString(const QByteArray &piece)>;

    // The HEAD of the address.
    Result head(const QString &url);
    // GETs the address into `sink`, reporting progress. Ok only with a 2xx status and, when the
    // server announced a length, exactly that many bytes taken. A body that is announced or turns
    // out longer than `maxBytes` is broken off as soon as that is known.
    Result download(const QString &url, qint64 maxBytes, const Sink &sink);
    // GETs a small file (the signature) into memory, without progress.
    Result fetch(const QString &url, qint64 maxBytes, QByteArray *into);

    // Breaks off the transfer in progress.
    void abort();

    // A HEAD or GET that receives nothing for this many seconds is broken off as failed (a server
    // that stops sending in the middle of a build). 0: no limit.
    void setIdleTimeout(int seconds) { m_idleSeconds = seconds; }

signals:
    void progress(qint64 received, qint64 total);

private:
    QNetworkRequest transferRequest(const QString &url) const;
    Result get(const QString &url, qint64 maxBytes, const Sink &sink, bool reportProgress);

    // Breaks `reply` off when nothing arrives for the idle time-out; the flag then holds.
    void watchIdle(QNetworkReply *reply, QTimer &timer, bool &stalled);
    QString stalledText() const;

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_current;
    int m_idleSeconds = 0;
};

} // namespace updater
