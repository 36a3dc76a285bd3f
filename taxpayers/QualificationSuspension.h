#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class DbSession;
}

namespace shell {
class AppContext;
class OfficeList;
} // namespace shell

namespace taxpayers {

// A ticked taxpayer of a batch: the id it stands for and the name it is shown by.
struct TickedTaxpayer
{
    QString id;
    QString name;
    QString kindCode; // resumption: the suspended grant's kind and number
    QString grantNo;
};

// What a batch did: the names of the taxpayers whose statements failed and were rolled back,
// and for each the reason it failed ("name：reason").
struct BatchOutcome
{
    int changed = 0;
    QStringList failedNames;
    QStringList failureReasons;
};

// The comparison rows of a month that declared too little (jg < 0), within the query
// jurisdiction, optionally of one kind; columns as `suspensionListColumns`.
platform::QueryBuilder suspensionListQuery(int year, int month, const QString &kindCode,
                                           const shell::OfficeList &queryOffices);
QString suspensionListOrder();
QList<platform::GridColumn> suspensionListColumns();

// The taxpayers of that list in list order, one per row (a taxpayer booked under two kinds
// is listed twice). Throws DbError.
QList<TickedTaxpayer> suspensionCandidates(shell::AppContext &context, int year, int month,
                                           const QString &kindCode);

// One suspension of a grant that declared too little: the grant `grantNo`, still active, is
// suspended today and the suspension logged in fp_kpzg_rz under `docNo`, dated `logDate`, with the
// kind of the grant. Runs inside the caller's transaction; throws DbError.
struct GrantSuspension
{
    QString grantNo;
    QString taxpayerId;
    QString kindCode;
    QString docNo;
    QDate logDate;
    QString operatorCode;
};
void suspendGrant(platform::DbSession &db, const GrantSuspension &suspension);

// Suspends, in the caller's transaction, the first active grant of `taxpayerId` when it has a
// negative comparison row of the month (of `kindCode` when not empty), and logs it under the
// grant's own kind with the approval date. The taxpayer's register row is locked first, so two
// consoles suspending it take turns. False when there is no such grant or row. Throws DbError.
bool suspendTaxpayer(platform::DbSession &db, const QString &taxpayerId, int year, int month,
                     const QString &kindCode, const QDate &approvalDate, const QString &operatorCode);

// Suspends, for each taxpayer in its own transaction, the first active grant of a taxpayer
// that has a negative comparison row of the month (of `kindCode` when not empty), and logs it
// with the approval date. Taxpayers without such a grant or row are passed over.
BatchOutcome suspendGrants(shell::AppContext &context, const QList<TickedTaxpayer> &taxpayers, int year,
                           int month, const QString &kindCode, const QDate &approvalDate);

// The suspended grants ("02") of a kind within the operate jurisdiction, by taxpayer id.
// Throws DbError.
QList<TickedTaxpayer> suspendedGrants(shell::AppContext &context, const QString &kindName);

// Every suspension logged for a kind; columns as `suspensionLogColumns`.
platform::QueryBuilder suspensionLogQuery(const QString &kindName);
QList<platform::GridColumn> suspensionLogColumns();

// Resumes the suspended grant `grant.grantNo` in the caller's transaction and logs it under
// `grant.kindCode`; refuses a grant that is no longer suspended. Throws DbError.
void resumeGrant(platform::DbSession &db, const TickedTaxpayer &grant, const QString &operatorCode);

// Resumes each ticked suspended grant, each in its own transaction, and logs it.
BatchOutcome resumeGrants(shell::AppContext &context, const QList<TickedTaxpayer> &taxpayers);

} // namespace taxpayers
