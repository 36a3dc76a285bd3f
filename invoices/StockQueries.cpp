/*
 * Supplies the column lists, filtered queries and sort orders for two grids, one of received
 * invoice ranges and one of a window unit's stock, plus the nodes of the stock tree. The grid
 * functions only describe a query, while windowStockNodes runs its select at once. A node's
 * voucher number is what windowStockRollQuery needs to find that roll. The column list, select
 * list and sort text of a grid depend on each other and must change together.
 */
#include "invoices/StockQueries.h"

#include "invoices/StockReceipt.h"
#include "platform/db/DbSession.h"
#include "shell/GridColumns.h"
#include "shell/InvoiceKinds.h"

#include <QSqlQuery>

using platform::DbSession;
using platform::GridColumn;

namespace invoices {

using shell::gridColumn;
using shell::wholeNumberColumn;

namespace {

const QString kReceiptColumns = QStringLiteral("b.fplxmc,a.fpdm,a.fpqh,a.fpzh,a.lrfs,a.lrrq");
// Ends inside the where clause, so each query appends its own filter starting with " and".
const QString kReceiptFrom = QStringLiteral("from fp_fplr a,bm_fplx b where a.fplxbm=b.fplxbm");

} // namespace

QList<GridColumn> receiptColumns()
{
    // Same order as kReceiptColumns: nothing here ties a heading to a field by name, so a field
    // moved there must move here too.
    return {gridColumn("发票名称", 160),       gridColumn("发票代码", 110),
            gridColumn("发票起号", 90),        gridColumn("发票止号", 90),
            wholeNumberColumn("领入份数", 70), gridColumn("领入日期", 90, GridColumn::Kind::Date)};
}

platform::QueryBuilder taxpayerReceiptsQuery(const QString &taxpayerId)
{
    return platform::QueryBuilder(kReceiptColumns, kReceiptFrom + QStringLiteral(" and a.qy_id=:qyid"),
                                  {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())}});
}

platform::QueryBuilder voucherReceiptsQuery(const QString &voucherNumber)
{
    return platform::QueryBuilder(kReceiptColumns, kReceiptFrom + QStringLiteral(" and a.pzhm=:pzhm"),
                                  {{QStringLiteral("pzhm"), DbSession::keyText(voucherNumber)}});
}

QString receiptsOrder()
{
    // Relies on the alias a of kReceiptFrom, so it fits both receipt queries.
    return QStringLiteral("a.pzhm,a.fpdm,a.fpqh");
}

QString StockRollNode::text() const
{
    return voucherNumber + QLatin1Char('[') + receiptDate.toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char(']');
}

QList<StockRollNode> windowStockNodes(DbSession &db, const QString &windowUnit)
{
    // The voucher number as second sort key keeps rolls received on the same day in a fixed order.
    QSqlQuery rows = db.exec(QStringLiteral("select pzhm,lrrq from fp_fpkc where fpzt<>:zt and fplxbm=:fpbm"
                                            " and qy_id=:qyid order by lrrq,pzhm"),
                             {{QStringLiteral("zt"), QStringLiteral("02")},
                              {QStringLiteral("fpbm"), shell::kConstructionInvoiceKind},
                              {QStringLiteral("qyid"), DbSession::keyText(windowUnit)}});
    QList<StockRollNode> nodes;
    while (rows.next())
        nodes.append({rows.value(0).toString(), DbSession::toDateTime(rows.value(1)).date()});
    return nodes;
}

QList<GridColumn> windowStockColumns()
{
    GridColumn state = gridColumn("状态", 50);
    // Hidden, yet it keeps its place at the end to match a.fpzt, the last field
    // windowStockRollQuery selects.
    state.hidden = true;
    return {gridColumn("发票名称", 160),
            gridColumn("发票代码", 110),
            gridColumn("发票起号", 90),
            gridColumn("发票止号", 90),
            wholeNumberColumn("库存份数", 70),
            gridColumn("当前号码", 90),
            gridColumn("领入日期", 90, GridColumn::Kind::Date),
            state};
}

platform::QueryBuilder windowStockRollQuery(const QString &windowUnit, const QString &voucherNumber)
{
    // Unlike windowStockNodes this does not filter on fpzt, so a roll that reached "02" after the
    // tree was filled is still found, with its state.
    return platform::QueryBuilder(
        QStringLiteral("b.fplxmc,a.fpdm,a.fpqh,a.fpzh,a.kcfs,a.fpdqhm,a.lrrq,a.fpzt"),
        QStringLiteral("from fp_fpkc a,bm_fplx b where a.fplxbm=b.fplxbm and a.fplxbm=:fpbm and a.pzhm=:pzhm"
                       " and a.qy_id=:qyid"),
        {{QStringLiteral("fpbm"), shell::kConstructionInvoiceKind},
         {QStringLiteral("pzhm"), DbSession::keyText(voucherNumber)},
         {QStringLiteral("qyid"), DbSession::keyText(windowUnit)}});
}

QString windowStockOrder()
{
    return QStringLiteral("a.fpdm,a.fpqh");
}

} // namespace invoices
