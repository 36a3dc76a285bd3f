#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/CommonRoutines.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class DbSession;
}

namespace invoices {

// Summary verification: the operator records contiguous ranges of a taxpayer's issued window
// invoices as lines of the day's batch (fp_fpbyzb / fp_fpbymx) and marks them verified. A
// summary batch is labelled with its day as "yyyymmdd"; the detail batches that share the
// tables carry a month of six characters, so the label's length tells the two apart.

inline constexpr int kInvoiceCodeLength = 12;
inline constexpr int kInvoiceNumberLength = 8;

// What the taxpayer's approval of one invoice kind gives the summary lines and their submission.
struct SummaryApproval
{
    QString paperKind;   // dy_yphd.zgfpbm, the paper kind of every line
    QString taxItem;     // dy_yphd.smbm, trimmed
    QString taxCategory; // always "02"
};

// Names of the invoice kinds the taxpayer holds an active qualification for, as the database
// returns them. Throws DbError.
QStringList activeKindNames(platform::DbSession &db, const QString &taxpayerId);

// The taxpayer's approval of `kindCode`, or none. Throws DbError.
std::optional<SummaryApproval> summaryApproval(platform::DbSession &db, const QString &taxpayerId,
                                               const QString &kindCode);

// The tax item of the taxpayer's approval of `kindCode` when the approval exists but the tax
// item is missing from the code table dy_sm, so that no summary approval can be read; none
// otherwise. Throws DbError.
std::optional<QString> approvedTaxItemMissing(platform::DbSession &db, const QString &taxpayerId,
                                              const QString &kindCode);

// The taxpayer's valid, unverified invoices of the kind issued within `range`.
platform::QueryBuilder unverifiedInvoicesQuery(const QString &taxpayerId, const QString &kindCode,
                                               const shell::DateTimeRange &range);
QString unverifiedInvoicesOrder();
QList<platform::GridColumn> unverifiedInvoiceColumns();

// The lowest invoice code among those unverified invoices and its smallest number.
struct NextRange
{
    QString code;
    QString firstNumber;
};
std::optional<NextRange> nextUnverifiedRange(platform::DbSession &db, const QString &taxpayerId,
                                             const QString &kindCode, const shell::DateTimeRange &range);

// The sum of the valid invoices of the kind in the range and the issue dates of its first and last invoice
// (none when that invoice is not in the database).
struct RangeFigures
{
    double amount = 0;
    std::optional<QDate> firstIssued;
    std::optional<QDate> lastIssued;
};
RangeFigures rangeFigures(platform::DbSession &db, const QString &taxpayerId, const QString &kindCode,
                          const QString &code, const QString &firstNumber, const QString &lastNumber);

// An unsubmitted summary batch of the taxpayer and kind with its line numbers.
struct SummaryBatch
{
    QString key; // wdh_byzb
    QString day; // ssrq, "yyyymmdd"
    QList<int> lineNumbers;
};
QList<SummaryBatch> openSummaryBatches(platform::DbSession &db, const QString &taxpayerId,
                                       const QString &kindCode);

// The lines of one batch for the line grid.
platform::QueryBuilder batchLinesQuery(const QString &batchKey);
QString batchLinesOrder();
QList<platform::GridColumn> batchLineColumns();

// One range as the operator entered it.
struct SummaryLine
{
    QString taxpayerId;
    QString kindCode;
    SummaryApproval approval;
    QString code;
    QString firstNumber;
    QString lastNumber;
    QString count;
    QString amount;
    QString reversedCode;
    QString reversedNumber;
    QDate periodStart;
    QDate periodEnd;
};

// Whether a range may be recorded, checked before anything is written. `ok` false with an
// empty message: the entry is incomplete and nothing is said.
struct LineCheck
{
    bool ok = false;
    QString message;
};
// Numbers are compared after the same padding the number edits apply. Throws DbError.
LineCheck checkSummaryLine(platform::DbSession &db, const SummaryLine &line);

// Records the range as the next line of the taxpayer's unsubmitted batch of `today` for the kind
// (a new batch keyed by GetWdhDocNo "BY" when there is none) and marks its invoices of the kind
// verified. Runs inside the caller's transaction; locks the taxpayer first and repeats the
// operate-right and overlap checks after it, so two consoles cannot record one range twice. Throws on any
// failure. Returns the key.
QString recordSummaryLine(platform::DbSession &db, const SummaryLine &line, const QString &operatorCode,
                          const shell::OfficeList &operateOffices, const QDate &today = QDate::currentDate());

// Deletes the unsubmitted summary batch `batchKey` of the taxpayer and kind with its lines and
// marks the invoices of its ranges unverified again. Runs inside the caller's transaction;
// throws when the batch is gone or was submitted meanwhile.
void cancelSummaryBatch(platform::DbSession &db, const QString &taxpayerId, const QString &kindCode,
                        const QString &batchKey);

} // namespace invoices
