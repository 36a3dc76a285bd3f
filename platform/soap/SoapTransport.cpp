/*
 * Sends one SOAP request over HTTP and turns whatever comes back into a SoapResult, so failures
 * reach the caller as a message and not as an exception thrown here. call() refuses nested use and
 * unusable addresses, sets up a WaitGuard, posts the document from buildRequest() and waits in a
 * local event loop until the reply finishes or is aborted. It then sorts out time-out, oversize,
 * HTTP status and network errors in that order before parseResponse() reads the body. The busy
 * flag is shared between the transport and the guard, which sets and clears it.
 */
#include "platform/soap/SoapTransport.h"

#include "platform/soap/SoapXml.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>

namespace platform {

namespace {

// Written into requests and demanded of replies. A reply whose envelope is in another namespace,
// as in SOAP 1.2, counts as malformed.
const QString kSoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Replies of the services this transport talks to are a few hundred kilobytes at most; anything
// far larger is not a reply but a fault of the other side.
constexpr qint64 kMaxResponseBytes = 16 * 1024 * 1024;

// Also serves as a marker: call() compares a parse error with this text to tell an unreadable body
// from a real fault, so both must take it from here.
QString malformedText()
{
    return QStringLiteral("服务总线的回复格式不正确");
}

// Shows that the console waits, and restores the calling window and the busy flag however the
// call ends.
class WaitGuard
{
public:
    // The flag is held by reference, so the transport must outlive the guard. A null window is
    // allowed; the cursor and the notice still appear.
    WaitGuard(bool &busy, QWidget *window, const QString &waitText) : m_busy(busy), m_window(window)
    {
        m_busy = true;
        if (m_window) {
            // Remembered so that a window that was already disabled before the call is not enabled
            // by its end.
            m_wasEnabled = m_window->isEnabled();
            m_window->setEnabled(false);
        }
        // Override cursors form a stack, so this call needs exactly one matching restore, which
        // the destructor makes.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!waitText.isEmpty())
            showNotice(waitText);
    }
    ~WaitGuard()
    {
        // The label has no parent, so the guard owns it. Without a wait text the pointer is null
        // and the delete does nothing.
        delete m_notice;
        QApplication::restoreOverrideCursor();
        if (m_window)
            m_window->setEnabled(m_wasEnabled);
        m_busy = false;
    }
    WaitGuard(const WaitGuard &) = delete;
    WaitGuard &operator=(const WaitGuard &) = delete;

private:
    // A small frameless window with the text over the calling window. It takes all input while
    // it is up, so no other window starts an action meanwhile.
    void showNotice(const QString &text)
    {
        // Created without a parent and placed by hand; the calling window is disabled at this
        // point.
        m_notice = new QLabel(text);
        m_notice->setObjectName(QStringLiteral("busyNotice"));
        m_notice->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        m_notice->setWindowModality(Qt::ApplicationModal);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setFrameStyle(QFrame::Panel | QFrame::Raised);
        m_notice->setMargin(24);
        // The size must be settled before the centring below uses it. With the window's centre at
        // (500, 400) and a notice of 200 by 80, whose own centre is (99, 39), the notice moves to
        // (401, 361).
        m_notice->adjustSize();
        if (m_window) {
            const QPoint centre = m_window->mapToGlobal(m_window->rect().center());
            m_notice->move(centre - m_notice->rect().center());
        }
        m_notice->show();
    }

    bool &m_busy;
    // Guarded pointers, because the event loop runs while the guard lives and the window may be
    // destroyed meanwhile; it then reads as null and is left alone.
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_notice;
    bool m_wasEnabled = true;
};

SoapResult failure(const QString &error)
{
    SoapResult r;
    r.error = error;
    return r;
}

// Reads the fault element the reader stands on; returns its faultstring (or faultcode).
QString readFault(QXmlStreamReader &xml)
{
    // Both texts are collected whatever their order, and the code is used when the string is
    // missing or empty. The loop ends at the fault's end tag or on a parse error, which the caller
    // has to check.
    QString code;
    QString text;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("faultstring"))
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (name == QLatin1String("faultcode"))
            code = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    return text.isEmpty() ? code : text;
}

} // namespace

SoapTransport::SoapTransport(SoapEndpoint endpoint, QString waitText)
    : m_endpoint(std::move(endpoint)), m_waitText(std::move(waitText))
{}

// The parameter and the namespace are escaped, but operation and parameterName go in as they are
// and must be valid XML names. The operation and its parameter element share the target namespace
// through the ns prefix.
QByteArray SoapTransport::buildRequest(const QString &targetNamespace, const QString &operation,
                                       const QString &parameterName, const QString &parameter)
{
    QString doc;
    doc += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    doc += QLatin1String("<soapenv:Envelope xmlns:soapenv=\"") + kSoapEnvelopeNs + QLatin1String("\">");
    doc += QLatin1String("<soapenv:Body>");
    doc += QLatin1String("<ns:") + operation + QLatin1String(" xmlns:ns=\"") +
           escapeXmlAttribute(targetNamespace) + QLatin1String("\">");
    doc += QLatin1String("<ns:") + parameterName + QLatin1Char('>') + escapeXmlText(parameter) +
           QLatin1String("</ns:") + parameterName + QLatin1Char('>');
    doc += QLatin1String("</ns:") + operation + QLatin1Char('>');
    doc += QLatin1String("</soapenv:Body></soapenv:Envelope>");
    return doc.toUtf8();
}

SoapResult SoapTransport::parseResponse(const QByteArray &body)
{
    const QString malformed = malformedText();
    // Checked here as well as during the download, since this static method can be called with any
    // body.
    if (body.size() > kMaxResponseBytes)
        return failure(malformed);
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Envelope") ||
        xml.namespaceUri() != kSoapEnvelopeNs)
        return failure(malformed);

    bool inBody = false;
    // Steps over the envelope's other children, such as a header. On break the reader stands on
    // the body, so the next read enters the body's first child; an empty body fails there.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Body") && xml.namespaceUri() == kSoapEnvelopeNs) {
            inBody = true;
            break;
        }
        xml.skipCurrentElement();
    }
    if (!inBody || !xml.readNextStartElement())
        return failure(malformed);

    if (xml.name() == QLatin1String("Fault") && xml.namespaceUri() == kSoapEnvelopeNs) {
        const QString fault = readFault(xml);
        if (xml.hasError())
            return failure(malformed);
        return failure(QStringLiteral("服务总线返回错误：%1").arg(fault.trimmed()));
    }

    // The operation's response element wraps the single return element.
    while (xml.readNextStartElement()) {
        // Matched by local name alone, and among the direct children of the response element. The
        // name of the response element itself is not checked.
        if (xml.name() != QLatin1String("return")) {
            xml.skipCurrentElement();
            continue;
        }
        // A nested element inside the return element is an error, while an empty return element is
        // a success with empty text.
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            return failure(malformed);
        // The rest of the document must be well formed too.
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return failure(malformed);
        SoapResult r;
        r.ok = true;
        r.text = text;
        return r;
    }
    return failure(malformed);
}

SoapResult SoapTransport::call(const QString &operation, const QString &parameterName,
                               const QString &parameter, QWidget *window) const
{
    // Tested before the guard exists: a guard built for a refused call would clear the flag of the
    // call still waiting. The local event loop can deliver events that lead back here.
    if (m_busy)
        return failure(QStringLiteral("上一次服务总线调用尚未结束"));
    const QString scheme = m_endpoint.url.scheme();
    if (!m_endpoint.url.isValid() || m_endpoint.url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return failure(QStringLiteral("服务总线地址无效：%1").arg(m_endpoint.url.toString()));

    WaitGuard guard(m_busy, window, m_waitText);

    QNetworkAccessManager manager;
    QNetworkRequest request(m_endpoint.url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    // The action is sent in double quotes, so operation "query" gives "urn:query" with the quotes
    // as part of the header value.
    request.setRawHeader("SOAPAction", "\"urn:" + operation.toUtf8() + '"');
    // A redirect is not followed; a 302 reply ends below as an HTTP status error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply =
        manager.post(request, buildRequest(m_endpoint.targetNamespace, operation, parameterName, parameter));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    // abort() makes the reply emit finished, which ends the loop. The flag records why, because
    // the reply itself would just report a cancelled operation.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxResponseBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A time-out of zero or less waits 60000 ms, as a timer started with 0 would fire at once.
    timer.start(m_endpoint.timeoutMs > 0 ? m_endpoint.timeoutMs : 60000);
    // If the reply has finished already, its signal is past and the loop would have nothing left
    // to end it but the timer.
    if (!reply->isFinished())
        loop.exec();
    timer.stop();

    // An aborted reply is closed and can no longer be read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    // Tested before the network error, which an abort sets too. The seconds are rounded up: 1500
    // ms gives (1500 + 999) / 1000 = 2.
    if (timedOut)
        return failure(QStringLiteral("服务总线在%1秒内没有回复").arg((m_endpoint.timeoutMs + 999) / 1000));
    if (tooLarge)
        return failure(malformedText());
    // A SOAP fault arrives with HTTP status 500 and a fault document; show its fault string.
    if (httpStatus == 500 && !body.isEmpty()) {
        // A body that is no SOAP document, such as a server's HTML error page, yields the
        // malformed text and falls through to the plain status message.
        const SoapResult fault = parseResponse(body);
        if (!fault.ok && fault.error != malformedText())
            return fault;
    }
    // Status 0 means that no HTTP answer arrived; the network error below explains that case.
    if (httpStatus != 0 && httpStatus != 200)
        return failure(QStringLiteral("服务总线返回HTTP状态%1").arg(httpStatus));
    if (error != QNetworkReply::NoError)
        return failure(QStringLiteral("无法连接服务总线：%1").arg(errorText));
    return parseResponse(body);
}

} // namespace platform
