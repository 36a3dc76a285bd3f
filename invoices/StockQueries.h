#pragma once

#include "platform/db/QueryBuilder.h"
#include "platform/grid/GridColumn.h"

#include <QDate>
#include <QList>
#include <QString>

namespace platform {
class DbSession;
}

namespace invoices {

// The receipt list: kind name, invoice code, first and last number, count and receipt date.
QList<platform::GridColumn> receiptColumns();
// Every receipt of a taxpayer, or the receipt filed under one voucher number.
platform::QueryBuilder taxpayerReceiptsQuery(const QString &taxpayerId);
platform::QueryBuilder voucherReceiptsQuery(const QString &voucherNumber);
QString receiptsOrder();

// One roll of the window unit's stock tree: "pzhm[yyyy-MM-dd]".
struct StockRollNode
{
    QString voucherNumber;
    QDate receiptDate;
    QString text() const;
};

// The window unit's open rolls of window invoices (state other than "02"), oldest receipt first.
// Throws DbError.
QList<StockRollNode> windowStockNodes(platform::DbSession &db, const QString &windowUnit);

// The roll of one voucher: kind name, invoice code, first and last number, count in stock, current
// number, receipt date, and the state (selected, not shown).
QList<platform::GridColumn> windowStockColumns();
platform::QueryBuilder windowStockRollQuery(const QString &windowUnit, const QString &voucherNumber);
QString windowStockOrder();

} // namespace invoices
