/*
 * Carries out the five bus requests and turns each reply into a ReplyCheck. The get methods differ
 * only in message kind, reader, channel and body; each goes through send, which reads the clock,
 * builds the envelope, passes it to callEsb and gives the reply text to CheckReplyStatus. The
 * endpoint is worked out once, at construction, so settings changed later need a new client.
 */
#include "shell/ServiceBusClient.h"

#include "platform/Gbk.h"

namespace shell {

// The transport's endpoint comes from m_settings, because the parameter has already been moved
// from. This relies on m_settings being declared before m_transport in the class, since members
// are initialised in declaration order.
ServiceBusClient::ServiceBusClient(ServiceBusSettings settings, Clock clock)
    : m_settings(std::move(settings)), m_clock(std::move(clock)),
      m_transport(m_settings.endpoint(), QStringLiteral("正在查询，请稍候……"))
{
    // Calling an empty std::function throws, so a missing clock is replaced here and send can call
    // m_clock without a check.
    if (!m_clock)
        m_clock = [] {
            return QDateTime::currentDateTime();
        };
}

platform::SoapResult ServiceBusClient::callEsb(const QString &envelope, QWidget *window) const
{
    // The service bus reads envelopes in the GBK code page: what GBK cannot carry does not
    // travel, exactly as with the envelopes of the other clients of the bus.
    const QString gbkText = platform::fromGbk(platform::toGbk(envelope));
    return m_transport.call(QStringLiteral("callEsb"), QStringLiteral("input"), gbkText, window);
}

ReplyCheck ServiceBusClient::send(MessageKind kind, ReplyReader reader, const QString &channelId,
                                  const std::function<QString(const QDateTime &)> &body,
                                  QWidget *window) const
{
    // One reading of the clock serves both body and head, so a verification sent around midnight
    // cannot carry one day in CYRQ and another in tran_date.
    const QDateTime now = m_clock();
    const QString envelope = BuildEnvelope(m_settings.envelopeNamespace, kind, channelId, body(now), now);
    const platform::SoapResult result = callEsb(envelope, window);
    // On a transport error only the text is filled in: status and code stay -1 and hasData stays
    // false, which tells this case apart from a reply that was read.
    if (!result.ok) {
        ReplyCheck check;
        check.error = result.error;
        return check;
    }
    return CheckReplyStatus(reader, result.text);
}

ReplyCheck ServiceBusClient::getNsrxx(const QString &channelId, const QString &taxpayerId,
                                      QWidget *window) const
{
    // The body lambdas here and below capture by reference; that holds because send runs them
    // before it returns and does not keep them.
    return send(
        MessageKind::getNsrxx, ReplyReader::Nsrxx, channelId,
        [&](const QDateTime &) { return NsrxxBody(taxpayerId); }, window);
}

ReplyCheck ServiceBusClient::getFphdxx(ReplyReader reader, const QString &channelId,
                                       const QString &taxpayerId, QWidget *window) const
{
    return send(
        MessageKind::getFphdxx, reader, channelId, [&](const QDateTime &) { return FphdxxBody(taxpayerId); },
        window);
}

ReplyCheck ServiceBusClient::getFplgxx(const QString &taxpayerId, const QString &invoiceKindCode,
                                       const QString &invoiceNumber, QWidget *window) const
{
    return send(
        MessageKind::getFplgxx, ReplyReader::Fplgxx, QString::fromLatin1(kChannelL0QNDRV),
        [&](const QDateTime &) { return FplgxxBody(taxpayerId, invoiceKindCode, invoiceNumber); }, window);
}

ReplyCheck ServiceBusClient::getFpcyxx(VerificationKind kind, const QString &channelId,
                                       const QString &taxpayerId, const QList<VerifiedLine> &lines,
                                       QWidget *window) const
{
    // The reader must match the kind: both verification readers share the success text, but only
    // the summary reader reports status 1 to the operator.
    const ReplyReader reader =
        kind == VerificationKind::Summary ? ReplyReader::FpcyxxSummary : ReplyReader::FpcyxxDetail;
    return send(
        MessageKind::getFpcyxx, reader, channelId,
        [&](const QDateTime &now) { return FpcyxxBody(kind, taxpayerId, now.date(), lines); }, window);
}

ReplyCheck ServiceBusClient::getSbzsxx(SbzsxxSender sender, const QString &taxpayerId,
                                       const QString &periodStart, const QString &periodEnd,
                                       QWidget *window) const
{
    return send(
        MessageKind::getSbzsxx, ReplyReader::Sbzsxx, QString::fromLatin1(kChannelL0QNDRV),
        [&](const QDateTime &) { return SbzsxxBody(sender, taxpayerId, periodStart, periodEnd); }, window);
}

} // namespace shell
