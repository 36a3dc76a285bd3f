#pragma once

#include "shell/ServiceBusEnvelope.h"
#include "shell/ServiceBusReply.h"
#include "shell/ServiceBusSettings.h"

#include <QDateTime>
#include <functional>

class QWidget;

namespace shell {

// Sends one envelope per call to the tax service bus's callEsb operation and hands the reply to
// the caller's reader. Each call waits for the reply with the calling window disabled, a busy
// cursor and the text "正在查询，请稍候……", while the windows keep repainting; `window` may be
// null. Nothing survives a call.
class ServiceBusClient
{
public:
    using Clock = std::function<QDateTime()>;

    // `clock` gives the moment of each envelope (the current local time by default).
    explicit ServiceBusClient(ServiceBusSettings settings, Clock clock = {});

    ReplyCheck getNsrxx(const QString &channelId, const QString &taxpayerId, QWidget *window = nullptr) const;
    // `reader` is FphdxxApproval or FphdxxReceipt.
    ReplyCheck getFphdxx(ReplyReader reader, const QString &channelId, const QString &taxpayerId,
                         QWidget *window = nullptr) const;
    ReplyCheck getFplgxx(const QString &taxpayerId, const QString &invoiceKindCode,
                         const QString &invoiceNumber, QWidget *window = nullptr) const;
    ReplyCheck getFpcyxx(VerificationKind kind, const QString &channelId, const QString &taxpayerId,
                         const QList<VerifiedLine> &lines, QWidget *window = nullptr) const;
    ReplyCheck getSbzsxx(SbzsxxSender sender, const QString &taxpayerId, const QString &periodStart,
                         const QString &periodEnd, QWidget *window = nullptr) const;

    // Sends a finished envelope and returns the reply text; a transport failure, a SOAP fault
    // or a malformed SOAP reply comes back as an error.
    platform::SoapResult callEsb(const QString &envelope, QWidget *window = nullptr) const;

private:
    ReplyCheck send(MessageKind kind, ReplyReader reader, const QString &channelId,
                    const std::function<QString(const QDateTime &)> &body, QWidget *window) const;

    ServiceBusSettings m_settings;
    Clock m_clock;
    platform::SoapTransport m_transport;
};

} // namespace shell
