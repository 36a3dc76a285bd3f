/*
 * Plays the bus over plain sockets: onNewConnection wires each socket to onReadyRead, which
 * gathers bytes until one whole HTTP request is there, records it in m_requests and passes it to
 * answer, at once or after the set delay. The answer picks a fixture by the last part of the
 * tran_id and the scenario in force, writes one response and closes the connection. The bytes
 * received so far live in a property of the socket itself, so parallel connections don't mix.
 */
#include "busstub/BusStub.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

namespace busstub {

namespace {

const char kBufferProperty[] = "busstubBuffer";

QString escapeText(const QString &text)
{
    // The ampersand goes first: done later it would turn an already written "&lt;" into
    // "&amp;lt;". A carriage return needs a character reference because an XML parser normalises a
    // bare one to a line feed.
    QString s = text;
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    return s;
}

QString inputText(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        // name() is the local name, so any namespace prefix matches. readElementText undoes the
        // escaping, which turns the envelope carried as text back into markup that between() can
        // search.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("input"))
            return xml.readElementText();
    }
    return QString();
}

QString between(const QString &text, const QString &open, const QString &close)
{
    const qsizetype from = text.indexOf(open);
    if (from < 0)
        return QString();
    const qsizetype start = from + open.size();
    const qsizetype to = text.indexOf(close, start);
    return to < 0 ? QString() : text.mid(start, to - start);
}

QByteArray httpResponse(int status, const QByteArray &body)
{
    // The length counts bytes, so the body must already be encoded.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: text/xml; charset=utf-8\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head + body;
}

} // namespace

BusStub::BusStub(const QString &fixtureDir, QObject *parent) : QObject(parent), m_fixtures(fixtureDir)
{
    connect(&m_server, &QTcpServer::newConnection, this, &BusStub::onNewConnection);
}

bool BusStub::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

QString BusStub::endpointUrl() const
{
    // Meaningful only after listen() has succeeded; with port 0 the port is known only then.
    return QStringLiteral("http://127.0.0.1:%1/webservice/services/DSService.DSServiceHttpSoap11Endpoint/")
        .arg(port());
}

QByteArray BusStub::soapResponse(const QString &replyText)
{
    QString doc =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<soapenv:Body><ns:callEsbResponse xmlns:ns=\"http://servicebus.local/\">"
                       "<ns:return>");
    doc += escapeText(replyText);
    doc += QLatin1String("</ns:return></ns:callEsbResponse></soapenv:Body></soapenv:Envelope>");
    return doc.toUtf8();
}

void BusStub::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void BusStub::onReadyRead(QTcpSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    ReceivedRequest request;
    qsizetype contentLength = 0;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.path = requestLine.value(1);
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            contentLength = value.toLongLong();
        else if (name == "soapaction")
            request.soapAction = value;
    }
    // Example: with headerEnd 120 and a length of 50 the request is complete at 174 bytes; at 150
    // only 26 body bytes are there, and the next readyRead parses the headers again from the kept
    // buffer.
    if (buffer.size() - headerEnd - 4 < contentLength)
        return; // the rest of the body is still on its way
    socket->setProperty(kBufferProperty, QVariant());

    request.body = buffer.mid(headerEnd + 4, contentLength);
    request.envelope = inputText(request.body);
    request.tranId = between(request.envelope, QStringLiteral("<tran_id>"), QStringLiteral("</tran_id>"));
    m_requests.append(request);

    if (m_delayMs <= 0) {
        answer(socket, request);
        return;
    }
    // The client may hang up during the delay and the socket then deletes itself; the guarded
    // pointer turns null instead of dangling. The request is captured by value because the local
    // is gone by then.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(m_delayMs, this, [this, guarded, request] {
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
            answer(guarded, request);
    });
}

void BusStub::answer(QTcpSocket *socket, const ReceivedRequest &request)
{
    const QString kind = request.tranId.section(QLatin1Char('.'), -1);
    // A queued scenario is used up when the answer is made, not when the request arrives, so a
    // delayed request whose client has left takes none.
    const QString scenario = m_queued.isEmpty() ? m_scenario : m_queued.takeFirst();
    const QStringList candidates = {
        kind + QLatin1Char('.') + scenario + QLatin1String(".xml"),
        kind + QLatin1Char('.') + scenario + QLatin1String(".http"),
        scenario + QLatin1String(".xml"),
        scenario + QLatin1String(".http"),
    };
    QByteArray response = httpResponse(404, QByteArray());
    for (const QString &name : candidates) {
        QFile file(m_fixtures.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (name.endsWith(QLatin1String(".xml"))) {
            response = httpResponse(200, soapResponse(QString::fromUtf8(content)));
        } else {
            const qsizetype eol = content.indexOf('\n');
            // Without a line break, left(-1) gives the whole content, so a file holding just "503"
            // answers 503 with an empty body. A first line that is no positive number gives 500.
            const int status = content.left(eol).trimmed().toInt();
            response = httpResponse(status > 0 ? status : 500, eol < 0 ? QByteArray() : content.mid(eol + 1));
        }
        break;
    }
    socket->write(response);
    // Closes only after the pending bytes are written, so the response isn't cut off.
    socket->disconnectFromHost();
}

} // namespace busstub
