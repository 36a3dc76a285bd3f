#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace busstub {

// One request as the stand-in received it.
struct ReceivedRequest
{
    QByteArray path;
    QByteArray soapAction;
    QByteArray body;  // the SOAP request document
    QString envelope; // the text of its input element
    QString tranId;   // the envelope's tran_id, by which the reply is chosen
};

// A stand-in of the tax service bus on loopback. It answers callEsb requests from fixture files
// and records every request it received.
//
// Reply files in the fixture directory, tried in this order for the kind (the last part of the
// tran_id, e.g. getNsrxx) and the current scenario (e.g. "ok"):
//   <kind>.<scenario>.xml, <kind>.<scenario>.http, <scenario>.xml, <scenario>.http
// A .xml file holds the reply text, which the stand-in returns as the callEsb result. An .http
// file is sent as it is: its first line is the HTTP status (e.g. "500"), the rest the body.
// Without a matching file the answer is HTTP 404.
class BusStub : public QObject
{
    Q_OBJECT

public:
    explicit BusStub(const QString &fixtureDir, QObject *parent = nullptr);

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    // The endpoint address the console is configured with.
    QString endpointUrl() const;

    void setScenario(const QString &scenario) { m_scenario = scenario; }
    // Scenarios for the next requests, one each in order (a run that asks once per taxpayer);
    // once they are used up the scenario of setScenario answers again.
    void queueScenarios(const QStringList &scenarios) { m_queued = scenarios; }
    // Holds every answer back for this long (a slow service).
    void setReplyDelayMs(int ms) { m_delayMs = ms; }

    const QList<ReceivedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // The SOAP response document that carries `replyText` as the callEsb result.
    static QByteArray soapResponse(const QString &replyText);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const ReceivedRequest &request);

    QTcpServer m_server;
    QDir m_fixtures;
    QString m_scenario = QStringLiteral("ok");
    QStringList m_queued;
    int m_delayMs = 0;
    QList<ReceivedRequest> m_requests;
};

} // namespace busstub
