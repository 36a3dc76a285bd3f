#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWidget;

namespace platform {

// Where a SOAP 1.1 service lives and how long a call may wait for it.
struct SoapEndpoint
{
    QUrl url;                // http, or https with the usual certificate checks
    QString targetNamespace; // namespace of the operation's request and response elements
    int timeoutMs = 60000;
};

// The outcome of one call: the text of the reply's return element, or why there is none.
struct SoapResult
{
    bool ok = false;
    QString text;  // the return element's text when ok
    QString error; // a sentence for the operator when not ok
};

// A document-style SOAP 1.1 client for services whose operations take one text parameter and
// return one text. Each call is synchronous: it waits in a local event loop while the calling
// window is disabled, so the operator cannot start a second action during the call, and it
// gives up after the endpoint's time-out.
class SoapTransport
{
public:
    explicit SoapTransport(SoapEndpoint endpoint);

    // Sends `parameter` as the text of the operation's `parameterName` element with the SOAP
    // action "urn:<operation>". `window` (may be null) is disabled while the call waits.
    SoapResult call(const QString &operation, const QString &parameterName, const QString &parameter,
                    QWidget *window = nullptr) const;

    // The request document of a call (UTF-8).
    static QByteArray buildRequest(const QString &targetNamespace, const QString &operation,
                                   const QString &parameterName, const QString &parameter);
    // Reads a response document: the text of the first element named "return" in the SOAP body,
    // or the fault string of a SOAP fault, or an error for anything else.
    static SoapResult parseResponse(const QByteArray &body);

    // Whether a call is waiting right now (calls do not nest).
    static bool isBusy();

private:
    SoapEndpoint m_endpoint;
};

} // namespace platform
