#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslServer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on loopback standing in for the update server: answers HEAD and GET
// of the paths it was given, and 404 for any other. Over TLS when started with listenTls.
class UpdateServer : public QObject
{
    Q_OBJECT

public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        // Sends only this many bytes of the body (still announcing all of it) and hangs up.
        qsizetype sendOnly = -1;
        // Leaves out Content-Length: the end of the body is where the connection ends.
        bool announceLength = true;
        // A redirect's target, sent as Location.
        QByteArray location = {};
        // After the bytes sendOnly allows, the connection stays open and silent: a server that
        // stalls in the middle of a body.
        bool stall = false;
    };

    bool listen() { return m_plain.listen(QHostAddress::LocalHost); }
    // Serves https with the certificate and key of these PEM files.
    bool listenTls(const QString &certificateFile, const QString &keyFile);
    quint16 port() const { return m_tls.isListening() ? m_tls.serverPort() : m_plain.serverPort(); }
    QString url(const QString &path) const;

    void setRoute(const QByteArray &path, const Route &route) { m_routes.insert(path, route); }
    QList<QByteArray> requests() const { return m_requests; } // "METHOD /path"
    // Leaves the next `count` requests unanswered (the connection stays open): a server that
    // does not answer in time.
    void setUnanswered(int count) { m_unanswered = count; }
    // Called with "METHOD /path" as each request arrives, before it is answered.
    void setOnRequest(std::function<void(const QByteArray &)> onRequest)
    {
        m_onRequest = std::move(onRequest);
    }

    UpdateServer();

private:
    void acceptPending(QTcpServer &server);
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_plain;
    QSslServer m_tls;
    QMap<QByteArray, Route> m_routes;
    QList<QByteArray> m_requests;
    int m_unanswered = 0;
    std::function<void(const QByteArray &)> m_onRequest;
};
