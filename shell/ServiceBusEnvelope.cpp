/*
 * Builds the XML text of a request by plain string concatenation. BuildEnvelope joins three
 * pieces: the head, which ends inside an opened CDATA section and TaxSession element; a body from
 * one of the Body functions; and a tail that closes what the head opened. The pieces are therefore
 * only well-formed together, and a change to the end of the head needs a matching change to both
 * tails. Values pass through element, which escapes them, while tag names and fixed fragments are
 * written as they stand.
 */
#include "shell/ServiceBusEnvelope.h"

#include "platform/soap/SoapXml.h"

namespace shell {

namespace {

const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

QString esc(const QString &value)
{
    return platform::escapeXmlText(value);
}

// An invalid or null date formats to an empty string, so the element is still sent, but without
// content.
QString isoDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Kinds whose envelope closes without blanks between the closing tags.
bool hasTightTail(MessageKind kind)
{
    return kind == MessageKind::getFplgxx || kind == MessageKind::getSbzsxx;
}

// Only the value is escaped, so the name must be a valid tag name. An empty value gives an opening
// and a closing tag, not the self-closing form that some fixed fragments use.
QString element(const QString &name, const QString &value)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + esc(value) + QLatin1String("</") + name +
           QLatin1Char('>');
}

// A summary line stands for a range of invoices, a detail line for a single one. With fphm
// 00000001, fpzh 00000025 and fpfs 25, a summary sends FS 25, QSHM 00000001 and ZZHM 00000025; a
// detail sends FS 1 and 00000001 in both number elements, ignoring fpfs and fpzh.
QString generalItem(VerificationKind kind, const VerifiedLine &line)
{
    const bool summary = kind == VerificationKind::Summary;
    QString s = QStringLiteral(" <ITEM>");
    s += QLatin1Char(' ') + element(QStringLiteral("FPZL_DM"), line.fpbm.trimmed());
    s += QLatin1Char(' ') + element(QStringLiteral("FP_DM"), line.fpdm);
    s += QLatin1Char(' ') + element(QStringLiteral("FS"), summary ? line.fpfs : QStringLiteral("1"));
    s += QLatin1Char(' ') + element(QStringLiteral("QSHM"), line.fphm);
    s += QLatin1Char(' ') + element(QStringLiteral("ZZHM"), summary ? line.fpzh : line.fphm);
    s += QLatin1Char(' ') +
         element(QStringLiteral("SYXS"), summary ? QStringLiteral("1") : QStringLiteral("0"));
    // Only detail items repeat the kind code in BHC_FPZL_DM; the two elements after it are filled
    // from the line for both kinds.
    s += QLatin1String(" <XMBM></XMBM> ") +
         element(QStringLiteral("BHC_FPZL_DM"), summary ? QString() : line.fpbm.trimmed());
    s += QLatin1Char(' ') + element(QStringLiteral("BHC_FP_DM"), line.chfpdm.trimmed());
    s += QLatin1Char(' ') + element(QStringLiteral("BHC_FPHM"), line.chfphm.trimmed());
    s += QLatin1String("</ITEM>");
    return s;
}

// Summary items send the line's period from rqq to rqz and the tax codes exactly as held, blanks
// included. Detail items trim the codes and use the issue date kprq as both start and end. The
// same amount text goes into TKJE and YSJE.
QString issueItem(VerificationKind kind, const VerifiedLine &line)
{
    const bool summary = kind == VerificationKind::Summary;
    QString s = QStringLiteral(" <ITEM>");
    s += QLatin1Char(' ') + element(QStringLiteral("ZSXM_DM"), summary ? line.zsxmDm : line.zsxmDm.trimmed());
    s += QLatin1Char(' ') + element(QStringLiteral("ZSPM_DM"), summary ? line.zspmDm : line.zspmDm.trimmed());
    s += QLatin1Char(' ') + element(QStringLiteral("SSQQ"), isoDate(summary ? line.rqq : line.kprq));
    s += QLatin1Char(' ') + element(QStringLiteral("SSQZ"), isoDate(summary ? line.rqz : line.kprq));
    s += QLatin1Char(' ') + element(QStringLiteral("TKJE"), line.kpje);
    s += QLatin1Char(' ') + element(QStringLiteral("YSJE"), line.kpje);
    s += QLatin1String(" <SYXS>0</SYXS> <XMBM></XMBM></ITEM>");
    return s;
}

} // namespace

QString TranId(MessageKind kind)
{
    switch (kind) {
    case MessageKind::getNsrxx:
        return QStringLiteral("nsrgl.common.service.DjServiceProvider.getNsrxx");
    case MessageKind::getFphdxx:
        return QStringLiteral("kelo.common.service.KeloServiceProvider.getFphdxx");
    case MessageKind::getFplgxx:
        return QStringLiteral("kelo.common.service.KeloServiceProvider.getFplgxx");
    case MessageKind::getFpcyxx:
        return QStringLiteral("kelo.common.service.KeloServiceProvider.getFpcyxx");
    case MessageKind::getSbzsxx:
        return QStringLiteral("sbzs.common.service.SbzsServiceProvider.getSbzsxx");
    }
    // Reached only for a value outside the enumeration; the switch has no default label, which
    // lets compilers warn when a new kind is not handled.
    return QString();
}

QString BuildEnvelopeHead(const QString &envelopeNamespace, const QString &tranId, const QString &channelId,
                          const QDateTime &now)
{
    const QString tranDate = now.date().toString(QStringLiteral("yyyyMMdd"));
    const QString tranTime = now.time().toString(QStringLiteral("hhmmsszzz"));
    // The sequence is the channel id, eight date digits and nine time digits down to the
    // millisecond. Channel L0QNDRV at 09:07:02.045 on 5 March 2024 gives L0QNDRV20240305090702045.
    // Two envelopes of one channel built in the same millisecond would get the same sequence.
    const QString tranSeq = channelId + tranDate + tranTime;
    // The namespace lands inside quoted attributes, twice, so it needs attribute escaping where
    // the other values get text escaping.
    const QString ns = platform::escapeXmlAttribute(envelopeNamespace);

    // The declared encoding has to agree with the GBK conversion in ServiceBusClient::callEsb.
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?> <service xmlns=\"");
    s += ns + QLatin1String("\" xmlns:xsi=\"") + kXsi + QLatin1String("\" xsi:schemaLocation=\"") + ns +
         QLatin1String("\"> <head> <tran_id>");
    s += esc(tranId) + QLatin1String("</tran_id> <channel_id>") + esc(channelId) +
         QLatin1String("</channel_id> <tran_seq>") + esc(tranSeq) + QLatin1String("</tran_seq> <tran_date>") +
         tranDate + QLatin1String("</tran_date> <tran_time>") + tranTime +
         QLatin1String("</tran_time> <file_path/> <rtn_code/> <rtn_meg/> ");
    // From here on the content sits in CDATA, so the outer parser passes it on as plain text. The
    // escaping done in the body is meant for whoever parses the TaxSession text afterwards.
    s += QLatin1String("<sessionId/> <code_type/> <is_code/> <encrypt_type/> <is_encrypt/> <expend/> </head> "
                       "<body> <![CDATA[<TaxSession version=\"1.0\" name=\"\" cnName=\"\">");
    return s;
}

QString BuildEnvelope(const QString &envelopeNamespace, MessageKind kind, const QString &channelId,
                      const QString &body, const QDateTime &now)
{
    const QString tail = hasTightTail(kind) ? QStringLiteral("</TaxSession>]]></body></service>")
                                            : QStringLiteral("</TaxSession>]]> </body> </service>");
    // The body is inserted without further escaping, so it must already be finished XML.
    return BuildEnvelopeHead(envelopeNamespace, TranId(kind), channelId, now) + body + tail;
}

QString NsrxxBody(const QString &taxpayerId)
{
    return QLatin1Char(' ') + element(QStringLiteral("NSRSBH"), taxpayerId) +
           QLatin1String(" <NSRDZDAH/> <QX_SWJG_DM/> ");
}

QString FphdxxBody(const QString &taxpayerId)
{
    return QLatin1Char(' ') + element(QStringLiteral("NSRSBH"), taxpayerId) +
           QLatin1String(" <NSRDZDAH/> <QX_SWJG_DM/>  <WTDZ_BZ/>");
}

QString FplgxxBody(const QString &taxpayerId, const QString &invoiceKindCode, const QString &invoiceNumber)
{
    // This body has no blanks between its elements, in keeping with the tight tail hasTightTail
    // selects for its kind; SbzsxxBody does the same.
    return element(QStringLiteral("NSRSBH"), taxpayerId) + QLatin1String("<NSRDZDAH/><QX_SWJG_DM/>") +
           element(QStringLiteral("FPZL_DM"), invoiceKindCode) +
           element(QStringLiteral("FPHM"), invoiceNumber);
}

QString SbzsxxBody(SbzsxxSender sender, const QString &taxpayerId, const QString &periodStart,
                   const QString &periodEnd)
{
    // Only the taxpayer id is trimmed; the periods go out in whatever format the caller passed.
    return element(QStringLiteral("NSRSBH"), taxpayerId.trimmed()) +
           element(QStringLiteral("SSSQ_Q"), periodStart) + element(QStringLiteral("SSSQ_Z"), periodEnd) +
           (sender == SbzsxxSender::Comparison ? QLatin1String("<ZSXM_DM>02</ZSXM_DM>")
                                               : QLatin1String("<ZSXM_DM></ZSXM_DM>")) +
           QLatin1String("<ZSPM_DM/><WTDZ_BZ/>");
}

// The lines are walked twice, once for FPTYXX and once for FPKJXX, so both lists hold one item per
// line in the same order: three lines give three items in each. An empty list still sends both
// elements, without items.
QString FpcyxxBody(VerificationKind kind, const QString &taxpayerId, const QDate &today,
                   const QList<VerifiedLine> &lines)
{
    QString s = QStringLiteral(" <HEAD> ") + element(QStringLiteral("NSRSBH"), taxpayerId) +
                QLatin1String(" <NSRDZDAH/>");
    s += kind == VerificationKind::Summary ? QLatin1String(" <NSRMC></NSRMC> ")
                                           : QLatin1String(" <NSRMC>dddd</NSRMC> ");
    s += QLatin1Char(' ') + element(QStringLiteral("CYRQ"), isoDate(today)) +
         QLatin1String(" <CZY_DM/> <SWJG_DM/>  </HEAD>");
    s += QLatin1String(" <FPTYXX> ");
    for (const VerifiedLine &line : lines)
        s += generalItem(kind, line);
    s += QLatin1String("</FPTYXX> <FPKJXX>");
    for (const VerifiedLine &line : lines)
        s += issueItem(kind, line);
    s += QLatin1String("</FPKJXX>");
    return s;
}

} // namespace shell
