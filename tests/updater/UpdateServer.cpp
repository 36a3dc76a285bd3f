#include "UpdateServer.h"

#include <QTcpSocket>

UpdateServer::UpdateServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString UpdateServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void UpdateServer::onReadyRead(QTcpSocket *socket)
{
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
    response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    if (method != "HEAD")
        response += route.sendOnly >= 0 ? route.body.left(route.sendOnly) : route.body;
    socket->write(response);
    socket->disconnectFromHost();
}
