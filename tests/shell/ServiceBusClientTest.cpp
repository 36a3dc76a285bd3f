/*
 * Runs the bus client against a local stub server and checks both what goes over the wire and what
 * the caller gets back. The fixture starts the stub before the test body, then client() builds a
 * client aimed at the stub's address with a frozen clock, so a sent envelope can be compared with
 * one built separately from the same inputs. Later tests steer the stub through a scenario name or
 * a reply delay to cover failures and a slow bus. The settings test stands apart: it needs no stub
 * and only derives addresses and timeouts from an ini file.
 */
#include "shell/ServiceBusClient.h"

#include "busstub/BusStub.h"
#include "platform/Gbk.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// The single-digit parts and the 7 ms make missing zero padding visible in the timestamps of the
// envelope.
const QDateTime kNow(QDate(2024, 6, 5), QTime(9, 5, 3, 7));
const QString kNs = QStringLiteral("http://servicebus.local/envelope/");
const QString kId = QStringLiteral("410101000012345");

class ServiceBusClientTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a stub
    // that is not listening. The address is read later, in client(), once the stub is up.
    void SetUp() override { ASSERT_TRUE(stub.listen()); }

    // Builds a fresh client per call, so nothing carries over between calls except what the stub
    // holds. The injected clock returns kNow; with the real time the sent envelope could not match
    // the expected one.
    ServiceBusClient client() const
    {
        ServiceBusSettings settings;
        settings.endpointOverride = stub.endpointUrl();
        settings.envelopeNamespace = kNs;
        settings.targetNamespace = QStringLiteral("http://servicebus.local/");
        settings.timeoutSeconds = 5;
        return ServiceBusClient(settings, [] { return kNow; });
    }

    // The envelope the stand-in received, in the code page it travels in.
    QByteArray receivedGbk() const
    {
        // Encodes the last envelope again so that the comparison is made on GBK bytes. With no
        // request recorded it yields an empty array instead of reading past the list.
        return stub.requests().isEmpty() ? QByteArray() : platform::toGbk(stub.requests().last().envelope);
    }

    // Googletest creates a new fixture object per test, so a scenario or delay set in one test
    // does not leak into the next. The replies come from the source tree: with TARNXT_SOURCE_DIR
    // unset, the path would start at /tests and miss them.
    busstub::BusStub stub{qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                          QStringLiteral("/tests/fixtures/servicebus")};
};

} // namespace

TEST_F(ServiceBusClientTest, EachKindTravelsByteForByteAndItsReplyIsRead)
{
    VerifiedLine line;
    line.fpbm = QStringLiteral("261");
    line.fphm = QStringLiteral("00000001");
    line.kpje = QStringLiteral("100");
    const QString name = QStringLiteral("某某建筑安装有限公司");

    // The call is stored as a function so that it runs inside the loop, after the stub's request
    // list is cleared, while the expected envelope is built as soon as the table is. A record
    // count of 0 marks a kind whose successful reply yields no records.
    struct Case
    {
        const char *name;
        std::function<ReplyCheck()> call;
        QString expectedEnvelope;
        int records;
        QString field;
        QString value;
    };
    // The last argument of the getFplgxx row is <&>, so that row also proves that the client sends
    // markup characters in escaped form. Its expected FPQH value, 00000001, comes from the stub's
    // reply and is not an echo of the argument.
    const Case cases[] = {
        {"getNsrxx", [&] { return client().getNsrxx(kChannelL0GKRN, kId); },
         BuildEnvelope(kNs, MessageKind::getNsrxx, kChannelL0GKRN, NsrxxBody(kId), kNow), 1,
         QStringLiteral("NSRMC"), name},
        {"getFphdxx", [&] { return client().getFphdxx(ReplyReader::FphdxxApproval, kChannelL0QNDRV, kId); },
         BuildEnvelope(kNs, MessageKind::getFphdxx, kChannelL0QNDRV, FphdxxBody(kId), kNow), 2,
         QStringLiteral("FPZL_MC"), QStringLiteral("建筑安装业统一发票")},
        {"getFplgxx", [&] { return client().getFplgxx(kId, QStringLiteral("261"), QStringLiteral("<&>")); },
         BuildEnvelope(kNs, MessageKind::getFplgxx, kChannelL0QNDRV,
                       FplgxxBody(kId, QStringLiteral("261"), QStringLiteral("<&>")), kNow),
         2, QStringLiteral("FPQH"), QStringLiteral("00000001")},
        {"getFpcyxx",
         [&] { return client().getFpcyxx(VerificationKind::Detail, kChannelL0PMVB, kId, {line}); },
         BuildEnvelope(kNs, MessageKind::getFpcyxx, kChannelL0PMVB,
                       FpcyxxBody(VerificationKind::Detail, kId, kNow.date(), {line}), kNow),
         0, QString(), QString()},
        {"getSbzsxx",
         [&] {
             return client().getSbzsxx(SbzsxxSender::Comparison, kId, QStringLiteral("2024-05-01"),
                                       QStringLiteral("2024-05-31"));
         },
         BuildEnvelope(kNs, MessageKind::getSbzsxx, kChannelL0QNDRV,
                       SbzsxxBody(SbzsxxSender::Comparison, kId, QStringLiteral("2024-05-01"),
                                  QStringLiteral("2024-05-31")),
                       kNow),
         2, QStringLiteral("SE"), QStringLiteral("3000.00")},
    };
    for (const Case &c : cases) {
        // Without this the size check below would see 2 requests on the second row, and
        // requests()[0] would still be the first row's.
        stub.clearRequests();
        const ReplyCheck check = c.call();
        ASSERT_EQ(stub.requests().size(), 1) << c.name;
        // The double quotes belong to the header value itself.
        EXPECT_EQ(stub.requests()[0].soapAction, QByteArray("\"urn:callEsb\"")) << c.name;
        EXPECT_EQ(receivedGbk(), platform::toGbk(c.expectedEnvelope)) << c.name;
        ASSERT_TRUE(check.ok()) << c.name << ": " << check.error.toStdString();
        // Holds for the getFpcyxx row too: success there means hasData is true while the record
        // list stays empty.
        EXPECT_TRUE(check.hasData) << c.name;
        ASSERT_EQ(check.records.size(), c.records) << c.name;
        if (c.records > 0) {
            EXPECT_EQ(check.records[0].field(c.field), c.value) << c.name;
        }
    }
}

TEST_F(ServiceBusClientTest, StatusRepliesFaultsAndBrokenRepliesReachTheCaller)
{
    // The message is compared exactly, the error only by a fragment. A failure row leaves the
    // message empty, which demands that a failed call carries no message. An ok row leaves
    // errorPart empty, and contains() is true for an empty string, so that check then passes on
    // its own.
    struct Case
    {
        const char *scenario;
        bool ok;
        QString message;   // for ok replies
        QString errorPart; // for failures
    };
    const Case cases[] = {
        {"nodata", true, QStringLiteral("查询无数据1"), QString()},
        {"error", true, QStringLiteral("查询出现异常"), QString()},
        {"status1", true, QStringLiteral("查询出现异常！"), QString()},
        {"fault", false, QString(), QStringLiteral("交换平台内部错误")},
        {"malformed", false, QString(), QStringLiteral("XML")},
        {"badsoap", false, QString(), QStringLiteral("格式")},
        {"missing", false, QString(), QStringLiteral("404")},
    };
    for (const Case &c : cases) {
        stub.setScenario(QString::fromLatin1(c.scenario));
        // The same call is made for each scenario, so the differing results come from the stub's
        // reply alone. Bus statuses such as nodata keep ok() true; a fault, an unreadable reply or
        // a 404 turns it false.
        const ReplyCheck check = client().getNsrxx(kChannelL0QNDRV, kId);
        EXPECT_EQ(check.ok(), c.ok) << c.scenario << ": " << check.error.toStdString();
        EXPECT_FALSE(check.hasData) << c.scenario;
        EXPECT_EQ(check.message, c.message) << c.scenario;
        EXPECT_TRUE(check.error.contains(c.errorPart)) << c.scenario << ": " << check.error.toStdString();
    }
}

namespace {

// A window that counts how often it is painted.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// The visible windows that tell the operator the console waits for the bus.
QStringList visibleWaitTexts()
{
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Only labels that are top-level windows themselves are found; a label inside a dialog or
        // another window would be missed.
        if (auto *label = qobject_cast<QLabel *>(top); label && label->isVisible())
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// The timers below can fire during the call only if the client keeps the event loop running while
// it waits. With a blocking call both would stay pending, the captured values would keep their
// initial state and the expectations would fail.
TEST_F(ServiceBusClientTest, SlowReplyShowsTheWaitTextAndKeepsTheWindowRepainting)
{
    // The delay must outlast both timers: they look at 100 ms and 300 ms, while the reply comes
    // after 600 ms.
    stub.setReplyDelayMs(600);
    PaintCounter window;
    window.resize(300, 200);
    window.show();
    // Handles the events of showing the window first, so its initial painting is not mistaken for
    // repainting during the call.
    QApplication::processEvents();

    QStringList textsDuringCall;
    bool busyCursorDuringCall = false;
    int paintsBefore = 0;
    int paintsDuringCall = 0;
    QTimer::singleShot(100, [&] {
        textsDuringCall = visibleWaitTexts();
        busyCursorDuringCall =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // The count is taken before update(), which only queues a paint event. The event loop then
        // has 200 ms to deliver it before the second timer reads the count again.
        paintsBefore = window.paints;
        window.update();
    });
    QTimer::singleShot(300, [&] { paintsDuringCall = window.paints; });

    const ReplyCheck check = client().getNsrxx(kChannelL0QNDRV, kId, &window);
    EXPECT_TRUE(check.ok()) << check.error.toStdString();
    EXPECT_EQ(textsDuringCall, QStringList{QStringLiteral("正在查询，请稍候……")});
    EXPECT_TRUE(busyCursorDuringCall);
    EXPECT_GT(paintsDuringCall, paintsBefore) << "the window was not repainted while the call waited";

    QApplication::processEvents();
    EXPECT_TRUE(visibleWaitTexts().isEmpty());
    // A null override cursor shows that the wait cursor was restored as often as it was set; one
    // left on the stack would stay visible in the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ServiceBusSettings, EndpointFromServerIniOrBuiltFromTheInstallation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[servicebus]\nscheme=https\nhost=esb.example\ntargetnamespace=http://t/\n"
            "envelopenamespace=http://n/envelope/\ntimeout=15\n");
    // Closing flushes the buffered text to disk; the ini reader opens the file by its path and
    // could otherwise find it empty.
    f.close();
    const platform::IniFile ini(path);

    // An empty address makes load() build one from scheme and host. The ini text names no port, so
    // the 7021 in the expected address is a default, and timeout=15 becomes 15000 ms.
    const ServiceBusSettings built = ServiceBusSettings::load(ini, QString());
    EXPECT_EQ(built.endpointUrl().toString(),
              QStringLiteral(
                  "https://esb.example:7021/webservice/services/DSService.DSServiceHttpSoap11Endpoint/"));
    EXPECT_EQ(built.endpoint().timeoutMs, 15000);
    EXPECT_EQ(built.envelopeNamespace, QStringLiteral("http://n/envelope/"));

    // A given address wins over the scheme and host in the same ini file, and its ?wsdl query is
    // dropped, since calls go to the service and not to its description.
    const ServiceBusSettings fromWsdl =
        ServiceBusSettings::load(ini, QStringLiteral("http://10.0.0.5:8080/ds?wsdl"));
    EXPECT_EQ(fromWsdl.endpointUrl().toString(), QStringLiteral("http://10.0.0.5:8080/ds"));

    const ServiceBusSettings defaults = ServiceBusSettings::load(platform::IniFile(), QString());
    EXPECT_EQ(defaults.endpointUrl().scheme(), QStringLiteral("http"));
    EXPECT_EQ(defaults.timeoutSeconds, 60);
}
