/*
 * Answers HTTP requests on the loopback address from a table of routes, over plain TCP or TLS,
 * with one handler for both. Each request is recorded first, then shown to the hook, then left
 * unanswered or answered from its route. Routes can also produce broken transfers, such as a body
 * cut short or one that stalls.
 */
#include "UpdateServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>

UpdateServer::UpdateServer()
{
    // For the TLS listener this signal comes once the handshake is done, so the handler reads
    // decrypted data.
    connect(&m_plain, &QTcpServer::pendingConnectionAvailable, this, [this] { acceptPending(m_plain); });
    connect(&m_tls, &QTcpServer::pendingConnectionAvailable, this, [this] { acceptPending(m_tls); });
}

bool UpdateServer::listenTls(const QString &certificateFile, const QString &keyFile)
{
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_tls.setSslConfiguration(configuration);
    return m_tls.listen(QHostAddress::LocalHost);
}

void UpdateServer::acceptPending(QTcpServer &server)
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// The scheme follows the TLS listener, so call listenTls before asking for an https address.
QString UpdateServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls.isListening() ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port())
        .arg(path);
}

void UpdateServer::onReadyRead(QTcpSocket *socket)
{
    // A request may arrive in pieces. What has come so far is kept on the socket itself, so that
    // parallel connections do not mix.
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", buffer);
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray path = requestLine.value(1);
    m_requests.append(method + ' ' + path);
    if (m_onRequest)
        m_onRequest(m_requests.last());
    if (m_unanswered > 0) {
        --m_unanswered;
        return;
    }

    const Route route = m_routes.value(path, Route{404, QByteArrayLiteral("not found"), -1});
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
    response += "Content-Type: application/octet-stream\r\n";
    // Announces the full body even if sendOnly cuts it: with half the build sent, the client can
    // tell that the rest is missing. Without this header only the closed connection marks the end.
    if (route.announceLength)
        response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    if (!route.location.isEmpty())
        response += "Location: " + route.location + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (method != "HEAD")
        response += route.sendOnly >= 0 ? route.body.left(route.sendOnly) : route.body;
    socket->write(response);
    // Leaving the connection open makes the client see silence instead of an end. HEAD is still
    // completed, so the stall hits the download itself.
    if (route.stall && method != "HEAD")
        return;
    // Closes only after the pending bytes have been written.
    socket->disconnectFromHost();
}
