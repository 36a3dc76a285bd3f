/*
 * Checks both directions of QueryTaxpayerInfo: the envelope it sends for a channel and id, and the
 * TaxpayerInfo it fills from the reply and the code tables. The stub's scenario selects the reply,
 * and the client runs on a fixed clock so that whole envelopes can be compared. Replies that carry
 * no taxpayer must leave found false, with the check telling a plain message from an error.
 */
#include "taxpayers/TaxpayerInfo.h"

#include "shell/ServiceBusClient.h"
#include "taxpayers/TaxpayerRegistration.h"
#include "tests/taxpayers/TaxpayerTestSupport.h"

using namespace taxpayers;

namespace {

// Used both by the client's clock and in the expected envelope; with the real time the two texts
// would differ.
const QDateTime kNow(QDate(2024, 6, 5), QTime(9, 5, 3, 7));

class TaxpayerInfoTest : public testing_support::TaxpayerTest
{
protected:
    shell::ServiceBusClient client() const
    {
        // Settings are read from the context at every call, so each client uses what the fixture
        // holds at that moment.
        shell::ServiceBusSettings settings = shell::ServiceBusSettings::load(context->settings());
        return shell::ServiceBusClient(settings, [] { return kNow; });
    }
};

} // namespace

// Each reply element goes to its field; names come from the code tables, the office
// name from the operator's own office.
TEST_F(TaxpayerInfoTest, ReplyElementsFillTheFieldsAndHeldCodes)
{
    struct Case
    {
        const char *scenario;
        TaxpayerInfo expected;
    };
    // Fields not set here are expected to stay empty and are compared as well; zy is one in both
    // cases.
    TaxpayerInfo ok;
    ok.qymc = QStringLiteral("某某建筑安装有限公司");
    ok.frdb = QStringLiteral("张三");
    ok.yyzhh = ok.swdjh = QStringLiteral("410101000012345");
    ok.lxdh = ok.sjh = QStringLiteral("0371-00000000");
    ok.fy = QStringLiteral("4700");
    // The & here and the <2> of the second case are markup characters in XML, so they must arrive
    // decoded.
    ok.dz = QStringLiteral("某某路1号 A&B座");
    ok.zclx = QStringLiteral("私营有限责任公司");
    ok.hymx = QStringLiteral("房屋建筑业");
    ok.swjg = QStringLiteral("一分局");
    ok.swlxr = ok.swlxrCode = QStringLiteral("14101010001");
    ok.jjlxbm = QStringLiteral("173");
    ok.hybm = QStringLiteral("4700");
    ok.swjgbm = QStringLiteral("14101010000");

    TaxpayerInfo other;
    other.qymc = QStringLiteral("乙商贸有限公司");
    other.frdb = QStringLiteral("李四");
    // Not the id that is asked for below: these two fields take the number in the reply, not the
    // one in the request.
    other.yyzhh = other.swdjh = QStringLiteral("410101000099999");
    other.lxdh = other.sjh = QStringLiteral("13800000000");
    other.fy = QStringLiteral("9999");
    other.dz = QStringLiteral("某某街 <2> 号");
    other.swjg = QStringLiteral("一分局"); // the operator's office, not the reply's 14101020000
    other.swlxr = other.swlxrCode = QStringLiteral("14101020009");
    other.jjlxbm = QStringLiteral("999"); // no name in dy_jjxz: ed_zclx stays empty
    other.hybm = QStringLiteral("9999");  // no name in dy_hy: ed_hymx stays empty
    other.swjgbm = QStringLiteral("14101020000");

    const Case cases[] = {{"ok", ok}, {"taxpayers-nsrxx-other", other}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        stub.setScenario(QString::fromLatin1(c.scenario));
        const TaxpayerLookup lookup = QueryTaxpayerInfo(client(), db(), registerEntryChannel(),
                                                        QStringLiteral("410101000012345"), kOwnOffice);
        ASSERT_TRUE(lookup.found);
        EXPECT_TRUE(lookup.check.message.isEmpty());
        const TaxpayerInfo &got = lookup.info;
        // Pointers to members let one loop compare the fields and report a mismatch by position,
        // counted from 0: "field 9" is zclx. A field added to TaxpayerInfo goes unchecked until it
        // is listed here.
        QString TaxpayerInfo::*const fields[] = {
            &TaxpayerInfo::qymc,     &TaxpayerInfo::frdb,   &TaxpayerInfo::yyzhh, &TaxpayerInfo::swdjh,
            &TaxpayerInfo::lxdh,     &TaxpayerInfo::sjh,    &TaxpayerInfo::zy,    &TaxpayerInfo::fy,
            &TaxpayerInfo::dz,       &TaxpayerInfo::zclx,   &TaxpayerInfo::hymx,  &TaxpayerInfo::swjg,
            &TaxpayerInfo::swlxr,    &TaxpayerInfo::jjlxbm, &TaxpayerInfo::hybm,  &TaxpayerInfo::swjgbm,
            &TaxpayerInfo::swlxrCode};
        int index = 0;
        for (auto field : fields) {
            EXPECT_EQ(got.*field, c.expected.*field) << "field " << index;
            ++index;
        }
    }
}

TEST_F(TaxpayerInfoTest, EachDialogSendsItsChannelByteForByte)
{
    const QString id = QStringLiteral("410101000012345");
    for (const QString &channel : {registerEntryChannel(), registrationChangeChannel()}) {
        stub.clearRequests();
        QueryTaxpayerInfo(client(), db(), channel, id, kOwnOffice);
        ASSERT_EQ(stub.requests().size(), 1);
        // The expected text comes from BuildEnvelope itself, so this verifies the namespace,
        // message kind, channel, body and time passed to it, not the envelope's layout.
        EXPECT_EQ(stub.requests().first().envelope,
                  shell::BuildEnvelope(kNamespace, shell::MessageKind::getNsrxx, channel,
                                       shell::NsrxxBody(id), kNow));
    }
    // The loop takes the channels from these same functions and would accept any value, so the
    // literals are pinned here.
    EXPECT_EQ(registerEntryChannel(), QStringLiteral("L0QNDRV"));
    EXPECT_EQ(registrationChangeChannel(), QStringLiteral("L0GKRN"));
}

TEST_F(TaxpayerInfoTest, RepliesOtherThanSuccessFillNothingAndSayTheirMessage)
{
    const struct
    {
        const char *scenario;
        const char *message;
        // True where the check itself fails, which is apart from having a message: the three
        // replies with a message still pass ok().
        bool error;
    } cases[] = {
        {"nodata", "查询无数据1", false},
        {"error", "查询出现异常", false},
        {"status1", "查询出现异常！", false},
        {"fault", "", true},
        {"malformed", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        stub.setScenario(QString::fromLatin1(c.scenario));
        const TaxpayerLookup lookup = QueryTaxpayerInfo(client(), db(), registerEntryChannel(),
                                                        QStringLiteral("410101000012345"), kOwnOffice);
        EXPECT_FALSE(lookup.found);
        EXPECT_EQ(lookup.check.message, QString::fromUtf8(c.message));
        // A fault or malformed reply leaves the message empty, so a caller that looks only at the
        // text would miss the error; ok() has to be asked too.
        EXPECT_EQ(!lookup.check.ok(), c.error);
    }
}
