/*
 * Pins the exact text of the request envelopes, down to single blanks, and checks that no value
 * can break out of its element. The builders work in two steps: a body function renders the fields
 * of one message kind, and BuildEnvelope wraps that text in the head and a CDATA section. Expected
 * texts are put together the same way, from expectedHead(), a literal body and one of two tails.
 * The golden and escaping tests compare strings, whereas the hostile-value test parses the
 * envelope and then the document inside it.
 */
#include "shell/ServiceBusEnvelope.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace shell;

namespace {

const QString kNs = QStringLiteral("http://servicebus.local/envelope/");
// 09:05:03.007: every part of tran_time is zero-padded.
const QDateTime kNow(QDate(2024, 6, 5), QTime(9, 5, 3, 7));

// Returns the envelope up to and including the opening TaxSession tag, so a body and a tail must
// follow to close it. The placeholders are matched case-sensitively, which leaves tags such as
// tran_id alone. CHAN occurs twice: channel L0GKRN also gives the tran_seq
// L0GKRN20240605090503007, which is channel, date and time to the millisecond.
QString expectedHead(const char *tranId, const char *channel)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"GBK\"?> <service "
               "xmlns=\"http://servicebus.local/envelope/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xsi:schemaLocation=\"http://servicebus.local/envelope/\"> <head> <tran_id>TRAN</tran_id> "
               "<channel_id>CHAN</channel_id> <tran_seq>CHAN20240605090503007</tran_seq> "
               "<tran_date>20240605</tran_date> <tran_time>090503007</tran_time> <file_path/> "
               "<rtn_code/> <rtn_meg/> <sessionId/> <code_type/> <is_code/> <encrypt_type/> "
               "<is_encrypt/> <expend/> </head> <body> <![CDATA[<TaxSession version=\"1.0\" "
               "name=\"\" cnName=\"\">")
        .replace(QStringLiteral("TRAN"), QLatin1String(tranId))
        .replace(QStringLiteral("CHAN"), QLatin1String(channel));
}

// The two tails differ only in blanks between the closing tags. getNsrxx, getFphdxx and getFpcyxx
// end with the spaced one, getFplgxx and getSbzsxx with the tight one; swapping them breaks the
// byte-for-byte match.
const QString kSpacedTail = QStringLiteral("</TaxSession>]]> </body> </service>");
const QString kTightTail = QStringLiteral("</TaxSession>]]></body></service>");

// Fills a line so that each source field can be told apart in the output. Several values carry
// blanks on purpose, to show which ones a body function trims and which it passes on as they are.
VerifiedLine line(const char *fphm)
{
    VerifiedLine l;
    l.fpbm = QStringLiteral(" 261 ");
    l.fpdm = QStringLiteral("241010900111");
    l.fpfs = QStringLiteral("25");
    l.fphm = QString::fromLatin1(fphm);
    // Used as the end number in the summary form, next to a count of 25. The detail form ignores
    // both and sends the line's own number as start and end, with a count of 1.
    l.fpzh = QStringLiteral("00000025");
    l.chfpdm = QStringLiteral(" 241010900110 ");
    l.chfphm = QStringLiteral("00000009 ");
    // The blanks in this and the next value survive in the summary form, as " 02" and "020100 ",
    // but are trimmed in the detail form.
    l.zsxmDm = QStringLiteral(" 02");
    l.zspmDm = QStringLiteral("020100 ");
    // The summary form takes its period from these two dates, while the detail form uses the
    // single date kprq for both ends: 2024-05-17 to 2024-05-17.
    l.rqq = QDate(2024, 5, 1);
    l.rqz = QDate(2024, 5, 31);
    l.kprq = QDate(2024, 5, 17);
    l.kpje = QStringLiteral("1234.5");
    return l;
}

} // namespace

TEST(ServiceBusEnvelope, GoldenEnvelopePerKind)
{
    struct Case
    {
        const char *name;
        QString actual;
        QString expected;
    };
    const QString id = QStringLiteral("410101000012345");
    // The literals keep uneven spacing, such as the double blank before WTDZ_BZ, because the
    // comparison is exact. The two getSbzsxx rows show what the sender changes: Comparison sends
    // 02 as ZSXM_DM, Bookkeeping leaves it empty. Dates pass through in the form given, 2024-05-01
    // or 20240501. The padded identifier in the comparison row shows that it is trimmed.
    const Case cases[] = {
        {"getNsrxx", BuildEnvelope(kNs, MessageKind::getNsrxx, kChannelL0GKRN, NsrxxBody(id), kNow),
         expectedHead("nsrgl.common.service.DjServiceProvider.getNsrxx", "L0GKRN") +
             " <NSRSBH>410101000012345</NSRSBH> <NSRDZDAH/> <QX_SWJG_DM/> " + kSpacedTail},
        {"getFphdxx", BuildEnvelope(kNs, MessageKind::getFphdxx, kChannelL0PMVB, FphdxxBody(id), kNow),
         expectedHead("kelo.common.service.KeloServiceProvider.getFphdxx", "L0PMVB") +
             " <NSRSBH>410101000012345</NSRSBH> <NSRDZDAH/> <QX_SWJG_DM/>  <WTDZ_BZ/>" + kSpacedTail},
        {"getFplgxx",
         BuildEnvelope(kNs, MessageKind::getFplgxx, kChannelL0QNDRV,
                       FplgxxBody(id, QStringLiteral("261"), QStringLiteral("00000051")), kNow),
         expectedHead("kelo.common.service.KeloServiceProvider.getFplgxx", "L0QNDRV") +
             "<NSRSBH>410101000012345</NSRSBH><NSRDZDAH/><QX_SWJG_DM/><FPZL_DM>261</FPZL_DM>"
             "<FPHM>00000051</FPHM>" +
             kTightTail},
        {"getSbzsxx comparison",
         BuildEnvelope(kNs, MessageKind::getSbzsxx, kChannelL0QNDRV,
                       SbzsxxBody(SbzsxxSender::Comparison, QStringLiteral(" 410101000012345 "),
                                  QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")),
                       kNow),
         expectedHead("sbzs.common.service.SbzsServiceProvider.getSbzsxx", "L0QNDRV") +
             "<NSRSBH>410101000012345</NSRSBH><SSSQ_Q>2024-05-01</SSSQ_Q><SSSQ_Z>2024-05-31</SSSQ_Z>"
             "<ZSXM_DM>02</ZSXM_DM><ZSPM_DM/><WTDZ_BZ/>" +
             kTightTail},
        {"getSbzsxx bookkeeping",
         BuildEnvelope(kNs, MessageKind::getSbzsxx, kChannelL0QNDRV,
                       SbzsxxBody(SbzsxxSender::Bookkeeping, id, QStringLiteral("20240501"),
                                  QStringLiteral("20240531")),
                       kNow),
         expectedHead("sbzs.common.service.SbzsServiceProvider.getSbzsxx", "L0QNDRV") +
             "<NSRSBH>410101000012345</NSRSBH><SSSQ_Q>20240501</SSSQ_Q><SSSQ_Z>20240531</SSSQ_Z>"
             "<ZSXM_DM></ZSXM_DM><ZSPM_DM/><WTDZ_BZ/>" +
             kTightTail},
        {"getFpcyxx summary",
         BuildEnvelope(kNs, MessageKind::getFpcyxx, kChannelL0QNDRV,
                       FpcyxxBody(VerificationKind::Summary, id, kNow.date(), {line("00000001")}), kNow),
         expectedHead("kelo.common.service.KeloServiceProvider.getFpcyxx", "L0QNDRV") +
             " <HEAD> <NSRSBH>410101000012345</NSRSBH> <NSRDZDAH/> <NSRMC></NSRMC>  <CYRQ>2024-06-05</CYRQ>"
             " <CZY_DM/> <SWJG_DM/>  </HEAD> <FPTYXX>  <ITEM> <FPZL_DM>261</FPZL_DM> "
             "<FP_DM>241010900111</FP_DM> <FS>25</FS> <QSHM>00000001</QSHM> <ZZHM>00000025</ZZHM> "
             "<SYXS>1</SYXS> <XMBM></XMBM> <BHC_FPZL_DM></BHC_FPZL_DM> <BHC_FP_DM>241010900110</BHC_FP_DM> "
             "<BHC_FPHM>00000009</BHC_FPHM></ITEM></FPTYXX> <FPKJXX> <ITEM> <ZSXM_DM> 02</ZSXM_DM> "
             "<ZSPM_DM>020100 </ZSPM_DM> <SSQQ>2024-05-01</SSQQ> <SSQZ>2024-05-31</SSQZ> "
             "<TKJE>1234.5</TKJE> <YSJE>1234.5</YSJE> <SYXS>0</SYXS> <XMBM></XMBM></ITEM></FPKJXX>" +
             kSpacedTail},
        {"getFpcyxx detail",
         BuildEnvelope(kNs, MessageKind::getFpcyxx, kChannelL0PMVB,
                       FpcyxxBody(VerificationKind::Detail, id, kNow.date(), {line("00000007")}), kNow),
         expectedHead("kelo.common.service.KeloServiceProvider.getFpcyxx", "L0PMVB") +
             " <HEAD> <NSRSBH>410101000012345</NSRSBH> <NSRDZDAH/> <NSRMC>dddd</NSRMC>  "
             "<CYRQ>2024-06-05</CYRQ>"
             " <CZY_DM/> <SWJG_DM/>  </HEAD> <FPTYXX>  <ITEM> <FPZL_DM>261</FPZL_DM> "
             "<FP_DM>241010900111</FP_DM> <FS>1</FS> <QSHM>00000007</QSHM> <ZZHM>00000007</ZZHM> "
             "<SYXS>0</SYXS> <XMBM></XMBM> <BHC_FPZL_DM>261</BHC_FPZL_DM> "
             "<BHC_FP_DM>241010900110</BHC_FP_DM> "
             "<BHC_FPHM>00000009</BHC_FPHM></ITEM></FPTYXX> <FPKJXX> <ITEM> <ZSXM_DM>02</ZSXM_DM> "
             "<ZSPM_DM>020100</ZSPM_DM> <SSQQ>2024-05-17</SSQQ> <SSQZ>2024-05-17</SSQZ> "
             "<TKJE>1234.5</TKJE> <YSJE>1234.5</YSJE> <SYXS>0</SYXS> <XMBM></XMBM></ITEM></FPKJXX>" +
             kSpacedTail},
    };
    // Both sides are converted to UTF-8 so that a mismatch prints as readable text.
    for (const Case &c : cases)
        EXPECT_EQ(c.actual.toStdString(), c.expected.toStdString()) << c.name;
}

TEST(ServiceBusEnvelope, VerificationCarriesOneItemPerLineInEachListInOrder)
{
    // Three lines must give six items, one per line in each of the two lists.
    const QString body = FpcyxxBody(VerificationKind::Summary, QStringLiteral("x"), kNow.date(),
                                    {line("00000001"), line("00000002"), line("00000003")});
    // Cuts out the text between the list's tags, so that items of the other list are not counted.
    const QString general =
        body.section(QStringLiteral("<FPTYXX>"), 1).section(QStringLiteral("</FPTYXX>"), 0, 0);
    const QString issue =
        body.section(QStringLiteral("<FPKJXX>"), 1).section(QStringLiteral("</FPKJXX>"), 0, 0);
    EXPECT_EQ(general.count(QStringLiteral("<ITEM>")), 3);
    EXPECT_EQ(issue.count(QStringLiteral("<ITEM>")), 3);
    // Order is checked in the first list only, because the items of the second carry no document
    // number. The other numbers in the fixture, such as 00000025, do not contain the ones searched
    // for.
    EXPECT_LT(general.indexOf(QStringLiteral("00000001")), general.indexOf(QStringLiteral("00000002")));
    EXPECT_LT(general.indexOf(QStringLiteral("00000002")), general.indexOf(QStringLiteral("00000003")));
}

TEST(ServiceBusEnvelope, ValuesAreEscapedSoTheyCannotBreakTheEnvelope)
{
    // The sequence ]]> would end the surrounding CDATA section early, so its > has to be sent as
    // an entity. The control character U+0001 cannot appear in XML 1.0 even when escaped, so it is
    // dropped and "1\x01" becomes 1.
    const QString body =
        FplgxxBody(QStringLiteral("A&B<C>]]>"), QStringLiteral("261"), QStringLiteral("1\x01"));
    EXPECT_EQ(body.toStdString(), "<NSRSBH>A&amp;B&lt;C&gt;]]&gt;</NSRSBH><NSRDZDAH/><QX_SWJG_DM/>"
                                  "<FPZL_DM>261</FPZL_DM><FPHM>1</FPHM>");
    // Chinese text and quotes travel unchanged.
    EXPECT_EQ(NsrxxBody(QStringLiteral("某\"税'务")),
              QStringLiteral(" <NSRSBH>某\"税'务</NSRSBH> <NSRDZDAH/> <QX_SWJG_DM/> "));
}

// Whatever a value holds, the envelope stays one XML document, the TaxSession inside its CDATA
// section stays one too, and the value reads back unchanged from both.
TEST(ServiceBusEnvelope, HostileValuesReadBackUnchangedFromEveryKind)
{
    // Mixes markup, a CDATA end, both quote kinds and a Chinese character. It has no blanks at
    // either end, so a body function that trims still returns it unchanged.
    const QString hostile = QStringLiteral("A&B<C>]]>\"D\"'税");
    VerifiedLine l = line("1");
    // Puts the value into a field of the verification line as well, so for getFpcyxx both NSRSBH
    // and FP_DM are checked.
    l.fpdm = hostile;
    const struct
    {
        MessageKind kind;
        QString body;
    } cases[] = {
        {MessageKind::getNsrxx, NsrxxBody(hostile)},
        {MessageKind::getFphdxx, FphdxxBody(hostile)},
        {MessageKind::getFplgxx, FplgxxBody(hostile, hostile, hostile)},
        {MessageKind::getSbzsxx, SbzsxxBody(SbzsxxSender::Bookkeeping, hostile, hostile, hostile)},
        {MessageKind::getFpcyxx, FpcyxxBody(VerificationKind::Summary, hostile, kNow.date(), {l})},
    };
    // The namespace lands in attributes, where a double quote would end the value; the ampersand
    // and quotes therefore test attribute escaping, not just element text.
    const QString ns = QStringLiteral("http://n/?a=1&b=\"2\"");
    for (const auto &c : cases) {
        const QString envelope = BuildEnvelope(ns, c.kind, hostile, c.body, kNow);
        QXmlStreamReader outer(envelope);
        QString channel;
        QString session;
        // atEnd() is also true after a parse error, so a broken envelope leaves this loop early
        // and is only noticed by the hasError() check after it.
        while (!outer.atEnd()) {
            if (outer.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (outer.name() == QLatin1String("service"))
                EXPECT_EQ(outer.namespaceUri().toString(), ns);
            else if (outer.name() == QLatin1String("channel_id"))
                channel = outer.readElementText();
            else if (outer.name() == QLatin1String("body"))
                session = outer.readElementText().trimmed();
        }
        // Fatal, because a session taken from a broken envelope would only produce misleading
        // follow-up failures.
        ASSERT_FALSE(outer.hasError()) << TranId(c.kind).toStdString() << outer.errorString().toStdString();
        EXPECT_EQ(channel, hostile);

        QXmlStreamReader inner(session);
        QStringList values;
        while (!inner.atEnd()) {
            // Only these two names are collected. BHC_FP_DM holds a different value and does not
            // match, since whole names are compared.
            if (inner.readNext() == QXmlStreamReader::StartElement &&
                (inner.name() == QLatin1String("NSRSBH") || inner.name() == QLatin1String("FP_DM")))
                values.append(inner.readElementText());
        }
        ASSERT_FALSE(inner.hasError()) << TranId(c.kind).toStdString() << inner.errorString().toStdString();
        // Without this check a body that lost its fields would pass, as the loop below would have
        // nothing to compare.
        ASSERT_FALSE(values.isEmpty()) << TranId(c.kind).toStdString();
        for (const QString &v : values)
            EXPECT_EQ(v, hostile) << TranId(c.kind).toStdString();
    }
}
