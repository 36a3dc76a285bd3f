#pragma once

#include "platform/db/QueryBuilder.h"

#include <QDate>
#include <QList>
#include <QString>

namespace platform {
class DbSession;
struct GridColumn;
} // namespace platform

namespace taxpayers {

// The work list of real-estate sellers without invoicing (fh_3no). Each operator has a list of
// their own, so that two consoles never see, suspend or empty each other's rows.

// Appends to the operator's list every taxpayer with a normal qualification of kind "361" (once
// per such qualification) that has issued no invoice after the cutoff day (00:00) less 100
// days, with the date of its latest invoice (none for one that never issued any). Runs in the
// caller's transaction; returns the number of rows appended. Throws DbError.
int listIdleSellers(platform::DbSession &db, const QString &operatorCode, const QDate &cutoff);

// Removes the row `rowId` from the operator's list; throws DbError when it is not there.
void spareListedSeller(platform::DbSession &db, const QString &operatorCode, qint64 rowId);

// The taxpayers of the operator's list, in list order.
QStringList listedSellers(platform::DbSession &db, const QString &operatorCode);

// Suspends the qualifications in normal state ("01") of one listed taxpayer: every invoice
// kind. Throws DbError.
void suspendListedSeller(platform::DbSession &db, const QString &taxpayerId);

// Empties the operator's list. Throws DbError.
void clearIdleSellerList(platform::DbSession &db, const QString &operatorCode);

// The grid over the operator's list; the last column is the row's id, hidden.
platform::QueryBuilder idleSellerQuery(const QString &operatorCode);
QString idleSellerOrder();
QList<platform::GridColumn> idleSellerColumns();
constexpr int kIdleSellerIdColumn = 7;

} // namespace taxpayers
