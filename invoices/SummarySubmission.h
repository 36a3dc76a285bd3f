#pragma once

#include "invoices/SummaryVerification.h"
#include "shell/ServiceBusEnvelope.h"

#include <QList>
#include <QString>

class QWidget;

namespace platform {
class DbSession;
}

namespace shell {
class AppContext;
}

namespace invoices {

// The lines of a summary batch as the verification request carries them, in line order, with
// the tax category and item of the approval. Throws DbError.
QList<shell::VerifiedLine> summaryRequestLines(platform::DbSession &db, const QString &batchKey,
                                               const SummaryApproval &approval);

// Submits the unsubmitted summary batch `batchKey` of the taxpayer and kind to the central
// system in one getFpcyxx request and marks it submitted, all in one transaction that is
// committed only when the central system accepted the batch (status 0, code 2000). The reply's
// own message is shown first; then "提交大集中系统查验成功！", or on a refusal, a failed call,
// an unreadable reply or a batch submitted or cancelled meanwhile, "提交大集中系统查验失败！"
// with the batch left unsubmitted. True when accepted.
bool submitSummaryBatch(shell::AppContext &context, QWidget *window, const QString &taxpayerId,
                        const QString &kindCode, const QString &batchKey, const SummaryApproval &approval);

} // namespace invoices
