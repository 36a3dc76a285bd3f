/*
 * Drives the SOAP client against a stub bus on the local machine and checks both the request it
 * sends and the SoapResult it gives back. The stub starts listening in SetUp, endpoint() points a
 * transport at it, and the tests then compare the returned result with what the stub recorded. A
 * scenario or delay set on the stub applies to the calls that follow in the same test; GoogleTest
 * builds a new fixture, and so a new stub, for each TEST_F. The response test needs no network and
 * hands byte strings straight to parseResponse.
 */
#include "platform/soap/SoapTransport.h"

#include "busstub/BusStub.h"

#include <QTcpServer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using platform::SoapEndpoint;
using platform::SoapResult;
using platform::SoapTransport;

namespace {

class SoapTransportTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls a stub that
    // is not listening.
    void SetUp() override { ASSERT_TRUE(stub.listen()); }

    // The default of 5000 ms leaves ample room for a normal reply; the timeout case passes 300 so
    // that the stub's delay outlasts it.
    SoapEndpoint endpoint(int timeoutMs = 5000) const
    {
        return SoapEndpoint{QUrl(stub.endpointUrl()), QStringLiteral("http://servicebus.local/"), timeoutMs};
    }

    // If the variable is unset the path starts at "/tests/fixtures/servicebus", so it must name
    // the source root.
    busstub::BusStub stub{qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                          QStringLiteral("/tests/fixtures/servicebus")};
};

// Leaves Envelope and Body open: each case appends its own closing tags, and the truncated case
// depends on their absence.
const QByteArray kEnvelopeStart =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soapenv:Body>";

} // namespace

TEST_F(SoapTransportTest, CarriesTheParameterAsEscapedElementTextAndReturnsTheResult)
{
    // Markup, CDATA, an ampersand, a non-ASCII character and CR LF must all survive as plain text.
    // An XML reader folds a literal CR LF into LF, so the line end is a case of its own.
    const QString input =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?> <a><tran_id>x.getNsrxx</tran_id>"
                       "<![CDATA[<b>税 & ]]></a>\r\n");
    const SoapResult result =
        SoapTransport(endpoint()).call(QStringLiteral("callEsb"), QStringLiteral("input"), input);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.text.contains(QStringLiteral("<NSRMC>某某建筑安装有限公司</NSRMC>")));

    ASSERT_EQ(stub.requests().size(), 1);
    const busstub::ReceivedRequest &request = stub.requests()[0];
    EXPECT_EQ(request.envelope, input);
    // The quotes belong to the header value; SOAP 1.1 defines SOAPAction as a quoted string.
    EXPECT_EQ(request.soapAction, QByteArray("\"urn:callEsb\""));
    EXPECT_EQ(request.path, QByteArray("/webservice/services/DSService.DSServiceHttpSoap11Endpoint/"));
    EXPECT_TRUE(
        request.body.contains("<ns:callEsb xmlns:ns=\"http://servicebus.local/\"><ns:input>&lt;?xml"));
}

TEST_F(SoapTransportTest, FailuresOfTheServiceBecomeErrors)
{
    struct Case
    {
        const char *scenario;
        int delayMs;
        const char *errorPart;
    };
    // The last row asks for a good reply after 1500 ms while the transport waits only 300 ms, so
    // it has to end as a timeout.
    const Case cases[] = {
        {"fault", 0, "交换平台内部错误"},
        {"missing", 0, "404"},
        {"badsoap", 0, "格式"},
        {"ok", 1500, "没有回复"},
    };
    for (const Case &c : cases) {
        stub.setScenario(QString::fromLatin1(c.scenario));
        stub.setReplyDelayMs(c.delayMs);
        const SoapResult r =
            SoapTransport(endpoint(300))
                .call(QStringLiteral("callEsb"), QStringLiteral("input"), QStringLiteral("x"));
        EXPECT_FALSE(r.ok) << c.scenario;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.errorPart)))
            << c.scenario << ": " << r.error.toStdString();
    }

    QTcpServer closed; // a port that nobody listens on any more
    // Listening first obtains a free port from the system; closing it again leaves a port number
    // that refuses connections.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SoapEndpoint refused = endpoint();
    refused.url.setPort(port);
    EXPECT_FALSE(
        SoapTransport(refused).call(QStringLiteral("callEsb"), QStringLiteral("input"), QString()).ok);

    SoapEndpoint ftp = endpoint();
    ftp.url.setScheme(QStringLiteral("ftp"));
    EXPECT_FALSE(SoapTransport(ftp).call(QStringLiteral("callEsb"), QStringLiteral("input"), QString()).ok);
}

TEST_F(SoapTransportTest, TheCallingWindowTakesNoInputWhileTheCallWaits)
{
    QWidget window;
    window.show();
    stub.setReplyDelayMs(200);
    // The three flags start at the values that fail the test, so a timer that never fires cannot
    // pass it.
    bool enabledDuringCall = true;
    bool busyDuringCall = false;
    bool nestedCallRefused = false;
    const SoapTransport transport(endpoint());
    // Fires at 50 ms, inside the 200 ms wait, and only if call() keeps an event loop running.
    QTimer::singleShot(50, [&] {
        enabledDuringCall = window.isEnabled();
        busyDuringCall = transport.isBusy();
        nestedCallRefused = !transport.call(QStringLiteral("callEsb"), QStringLiteral("input"), QString()).ok;
    });
    const SoapResult r = transport.call(QStringLiteral("callEsb"), QStringLiteral("input"),
                                        QStringLiteral("<tran_id>x.getNsrxx</tran_id>"), &window);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(enabledDuringCall);
    EXPECT_TRUE(busyDuringCall);
    EXPECT_TRUE(nestedCallRefused);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(transport.isBusy());
    // One recorded request shows that the nested call was turned away before it reached the stub.
    EXPECT_EQ(stub.requests().size(), 1);
}

TEST(SoapTransportResponse, ReadsTheReturnElementOrAFaultOrRefusesTheDocument)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool ok;
        QString text;
    };
    // A result counts only in a complete document: "truncated" has a whole return element but
    // still fails, because Body and Envelope are never closed. Escaped text is decoded once, from
    // "&lt;r&gt;税" to "<r>税", whereas a real child element inside return is refused.
    const Case cases[] = {
        {"result",
         kEnvelopeStart + "<ns:callEsbResponse xmlns:ns=\"t\"><ns:return>&lt;r&gt;税</ns:return>"
                          "</ns:callEsbResponse></soapenv:Body></soapenv:Envelope>",
         true, QStringLiteral("<r>税")},
        {"fault",
         kEnvelopeStart + "<soapenv:Fault><faultcode>c</faultcode><faultstring>boom</faultstring>"
                          "</soapenv:Fault></soapenv:Body></soapenv:Envelope>",
         false, QString()},
        {"no return",
         kEnvelopeStart + "<ns:callEsbResponse xmlns:ns=\"t\"/></soapenv:Body></soapenv:Envelope>", false,
         QString()},
        {"markup in return",
         kEnvelopeStart + "<r><return><x/></return></r></soapenv:Body></soapenv:Envelope>", false, QString()},
        {"truncated", kEnvelopeStart + "<r><return>abc</return>", false, QString()},
        {"not SOAP", "<html>gateway</html>", false, QString()},
    };
    for (const Case &c : cases) {
        const SoapResult r = SoapTransport::parseResponse(c.body);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.error.isEmpty(), c.ok) << c.name;
    }
    // Index 1 is the fault row, so a row inserted before it shifts this check.
    EXPECT_TRUE(SoapTransport::parseResponse(cases[1].body).error.contains(QStringLiteral("boom")));
}
