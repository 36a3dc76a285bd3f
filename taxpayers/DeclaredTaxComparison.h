#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"
#include "shell/CommonRoutines.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace platform {
class DbSession;
}
namespace shell {
class AppContext;
}

namespace taxpayers {

// A code with its name, as the pickers and the kind lists show it.
struct CodeName
{
    QString code;
    QString name;
};

// The months of a comparison, start and end included.
struct MonthSpan
{
    shell::YearMonth from;
    shell::YearMonth to;

    // Whether the start does not come after the end (an equal start and end is a span).
    bool ordered() const;
    // Every (year, month) from the start to the end, across year ends.
    QList<shell::YearMonth> months() const;
};

// The invoice kinds of the taxpayer's grants, one per grant row, by kind code. Throws DbError.
QList<CodeName> grantedInvoiceKinds(platform::DbSession &db, const QString &taxpayerId);

// The tax kinds the tax-collection system has registered for the taxpayer, by code. Opens the
// tax-collection connection when it is not open; throws DbError (a Connection error saying
// "征管数据库无法连接" when it cannot be opened).
QList<CodeName> registeredTaxKinds(shell::AppContext &context, const QString &taxpayerId);

// The taxpayer's valid invoices of the span among the ticked invoice kinds (at least one).
platform::QueryBuilder invoicesQuery(const QString &taxpayerId, const MonthSpan &span,
                                     const QStringList &kindCodes);
QString invoicesOrder();
QList<platform::GridColumn> invoicesColumns();
// Their total; 0 when there are none. Throws DbError.
double invoicedTotal(platform::DbSession &db, const QString &taxpayerId, const MonthSpan &span,
                     const QStringList &kindCodes);

// The taxpayer's fetched declarations whose tax kind and tax item the code tables know, of
// the chosen tax kinds (all when none is chosen).
platform::QueryBuilder declarationsQuery(const QString &taxpayerId, const QStringList &taxKindCodes);
QString declarationsOrder();
QList<platform::GridColumn> declarationsColumns();
// The declared tax of every fetched record of the chosen tax kinds, whether or not the code
// tables know its kind and item. Throws DbError.
double declaredTotal(platform::DbSession &db, const QString &taxpayerId, const QStringList &taxKindCodes);

// What an extraction of declarations did; `error` names the month that failed.
struct FetchOutcome
{
    QString error;
    int records = 0;

    bool ok() const { return error.isEmpty(); }
};

// Called before each month is asked for: n of total, from 1.
using MonthProgress = std::function<void(int n, int total, const shell::YearMonth &month)>;

// Replaces the taxpayer's declarations in tax_sbzs by those the service bus gives for each
// month of the span, asked month by month. The rows are written one by one without a
// transaction; a failed call, a reply with an error status, a record that does not convert or
// a database error ends the extraction with the rows written so far.
FetchOutcome fetchDeclarations(shell::AppContext &context, const QString &taxpayerId, const MonthSpan &span,
                               const MonthProgress &progress = {}, QWidget *window = nullptr);

// The comparison of the tax the invoices call for with the tax declared, in whole cents.
struct Comparison
{
    double difference = 0; // due less declared: positive when too little was declared
    QString verdict;       // "少交：", "多交：" or "比对结果"
    bool suspensionOffered = false;
};

// `invoiced` and `declared` as shown (two decimals); the suspension is offered to an operator
// with the operate right when the difference reaches one tenth of a declared amount above 0.
Comparison compareDeclared(double invoiced, double rate, double declared, bool canOperate);

enum class SuspensionResult
{
    Suspended,
    NoActiveGrant, // nothing changed, nothing said
    Failed,        // rolled back; the failure text was shown
};

// Suspends the taxpayer's grant that is active today (the first by grant number, whatever its
// invoice kind) and logs it with that grant's kind, in one transaction that checks the operate
// right again. Shows "开票资格修改成功！" or "开票资格修改失败！" over `window`.
SuspensionResult suspendActiveGrant(shell::AppContext &context, const QString &taxpayerId,
                                    QWidget *window = nullptr);

} // namespace taxpayers
