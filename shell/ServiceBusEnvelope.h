#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace shell {

// The five requests the console sends to the tax service bus.
enum class MessageKind
{
    getNsrxx,  // taxpayer registration data
    getFphdxx, // invoice usage approval data
    getFplgxx, // invoice purchase records
    getFpcyxx, // verification of used invoices
    getSbzsxx, // tax declaration data
};

// Channel ids of the installation's registration with the service bus; each sending dialog
// uses the one its registration names.
inline constexpr char kChannelL0QNDRV[] = "L0QNDRV";
inline constexpr char kChannelL0PMVB[] = "L0PMVB";
inline constexpr char kChannelL0GKRN[] = "L0GKRN";

// The tran_id the service bus routes a kind by.
QString TranId(MessageKind kind);

// The head of an envelope up to the opening of the TaxSession element. `now` is read once by
// the caller so that tran_date, tran_time and tran_seq agree.
QString BuildEnvelopeHead(const QString &envelopeNamespace, const QString &tranId, const QString &channelId,
                          const QDateTime &now);

// A whole envelope: head, the kind's body and the kind's closing tail.
QString BuildEnvelope(const QString &envelopeNamespace, MessageKind kind, const QString &channelId,
                      const QString &body, const QDateTime &now);

// Request bodies. Every value is XML-escaped; ordinary values appear unchanged.
QString NsrxxBody(const QString &taxpayerId);
QString FphdxxBody(const QString &taxpayerId);
QString FplgxxBody(const QString &taxpayerId, const QString &invoiceKindCode, const QString &invoiceNumber);

// The declaration query is sent by the per-taxpayer comparison (tax item "02") and by the
// monthly bookkeeping (every tax item). Periods are passed in the format the sender uses.
enum class SbzsxxSender
{
    Comparison,
    Bookkeeping,
};
QString SbzsxxBody(SbzsxxSender sender, const QString &taxpayerId, const QString &periodStart,
                   const QString &periodEnd);

// Verification of used invoices: summary batches leave the taxpayer name empty, detail batches
// send "dddd"; the two also fill the items from different columns of the verified line.
enum class VerificationKind
{
    Summary,
    Detail,
};

// One verified line of fp_fpbymx as the sender read it.
struct VerifiedLine
{
    QString fpbm;   // invoice kind code
    QString fpdm;   // invoice code
    QString fpfs;   // number of invoices
    QString fphm;   // first number
    QString fpzh;   // last number
    QString chfpdm; // code of the invoice written off
    QString chfphm; // number of the invoice written off
    QString zsxmDm; // tax item code held by the dialog
    QString zspmDm; // tax subitem code held by the dialog
    QDate rqq;      // period start (summary)
    QDate rqz;      // period end (summary)
    QDate kprq;     // issue date (detail)
    QString kpje;   // amount, as text
};

// `today` is the date of the envelope's head.
QString FpcyxxBody(VerificationKind kind, const QString &taxpayerId, const QDate &today,
                   const QList<VerifiedLine> &lines);

} // namespace shell
