#pragma once

#include "invoices/InvoiceStock.h"
#include "invoices/WindowIssuing.h"
#include "platform/db/DbSession.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QSqlQuery;

// What the two ways of saving a window invoice share: statement by statement in the session (the
// embedded database), or in one call of the shared server's save_fptk_jzaz.
namespace invoices::detail {

// The conversion error of a figure that passes the character test but is no number.
QString noNumberText(const QString &text);

// One line of an invoice as it is stored.
struct InvoiceLine
{
    QString name;
    double amount = 0;
    QString unit;
    double quantity = 0;
    double unitPrice = 0;
};

// The invoice's lines: the items with a name and a numeric amount, then the fee, in this order.
// Throws DbError for a quantity or price that passes the character test but is no number.
QList<InvoiceLine> invoiceLines(const IssueRequest &r, const Total &total);
// The completion date as stored ("yyyy.mm.dd"; empty: none). Throws DbError for no date.
QVariant completionDate(const QString &text);
// The permission of a row whose columns from `first` on are xkje, skzzh, skfwh, yxrqq, yxrqz, syzt.
IssuePermission permissionOf(const QSqlQuery &q, int first);
// The failures of a save that the database does not word itself.
platform::DbError printCounterMissing(const QString &counterKey);
platform::DbError projectGone(const QString &projectCode);

// How a save ended inside its transaction, before the commit.
struct SaveOutcome
{
    IssueStatus status = IssueStatus::Saved; // Saved, NumberTaken or Refused
    QString refusal;                         // the window's text for a refusal
    IssuePermission permission;              // as read under its lock
    QString documentNo;
    int printNo = 0;
    std::optional<RollRange> roll; // the range of the roll the number was issued from, when read
};

// The whole save in one exchange with the shared server, inside the caller's transaction: the
// same locks, re-checks and rows as the save statement by statement. Refused or NumberTaken may
// leave rows written that the caller's rollback takes back. Throws DbError.
SaveOutcome saveOnServer(platform::DbSession &db, const IssueRequest &r, const Total &total);

} // namespace invoices::detail
