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
// system in one getFpcyxx request. No transaction is open while the central system answers:
// the lines are read first, and only an accepted reply (status 0, code 2000) marks the batch
// submitted, in one short transaction that checks again that the batch is still unsubmitted
// with the lines that were sent. A refusal shows the reply's own message, then
// "提交大集中系统查验失败！"; a failed call, an unreadable reply or a batch changed meanwhile
// show that text with the reason beneath it; an acceptance shows "提交大集中系统查验成功！" once.
// True when accepted and marked.
bool submitSummaryBatch(shell::AppContext &context, QWidget *window, const QString &taxpayerId,
                        const QString &kindCode, const QString &batchKey, const SummaryApproval &approval);

} // namespace invoices
