#pragma once

#include "platform/DbSession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// What every benchmark of a query window needs: its database, its filled tables and its figures.
namespace bench {

// The embedded database file in `dir`, or the server named by TARNXT_TEST_PG.
platform::ConnectionParams connection(const QString &backend, const QString &dir);
// The i-th office code of the filled data.
QString officeCode(int i);
// Inserts `count` rows of `row(i)` into `table` in one transaction, a hundred rows a statement.
void insertMany(platform::DbSession &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &row);
// The process's peak resident memory so far.
long peakMegabytes();
double median(QList<double> values);

} // namespace bench
