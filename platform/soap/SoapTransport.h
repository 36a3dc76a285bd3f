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
// return one text. Each call is synchronous: it waits in a local event loop, which keeps every
// window repainting, while the calling window is disabled and a busy cursor (and, when given, a
// short text in a small window that takes all input) shows that the console waits, so the
// operator cannot start a second action during the call. It gives up after the endpoint's
// time-out.
class SoapTransport
{
public:
    // `waitText` is shown while a call waits; empty shows only the busy cursor.
    explicit SoapTransport(SoapEndpoint endpoint, QString waitText = QString());

    // Sends `parameter` as the text of the operation's `parameterName` element with the SOAP
    // action "urn:<operation>". `window` (may be null) is disabled while the call waits. A call
    // made while this transport still waits for another is refused.
    SoapResult call(const QString &operation, const QString &parameterName, const QString &parameter,
                    QWidget *window = nullptr) const;

    // The request document of a call (UTF-8).
    static QByteArray buildRequest(const QString &targetNamespace, const QString &operation,
                                   const QString &parameterName, const QString &parameter);
    // Reads a response document: the text of the first element named "return" in the SOAP body,
    // or the fault string of a SOAP fault, or an error for anything else.
    static SoapResult parseResponse(const QByteArray &body);

    // Whether a call of this transport is waiting right now (calls do not nest).
    bool isBusy() const { return m_busy; }

private:
    SoapEndpoint m_endpoint;
    QString m_waitText;
    // Set only while call() waits: the waiting is not part of what the transport is.
    mutable bool m_busy = false;
};

} // namespace platform
