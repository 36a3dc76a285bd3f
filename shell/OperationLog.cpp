/*
 * Builds the operation-log viewer's statement, its order and its grid columns. operationLogQuery
 * starts from the joins and the date range, then lets the query builder and the shared office
 * filter append the chosen conditions. The condition tables, the select list and the column list
 * are all matched by position, so a change in one has to be carried into its counterpart.
 */
#include "shell/OperationLog.h"

#include "shell/CommonRoutines.h"
#include "shell/QueryFilters.h"

namespace shell {

// The combo's index picks the row, so index 2 filters on b.czymc. The third member must equal the
// placeholder in the fragment.
const platform::QueryCondition kOperationLogFuzzy[kOperationLogFuzzyCount] = {
    {"单位名称", " and a.dwmc like :dwmc", "dwmc"},
    {"项目名称", " and a.xmmc like :xmmc", "xmmc"},
    {"操作员", " and b.czymc like :czymc", "czymc"},
    {"菜单名", " and a.czcd like :czcd", "czcd"},
};

const platform::QueryCondition kOperationLogExact[kOperationLogExactCount] = {
    {"微机编码", " and a.qy_id=:qyid", "qyid"},
    {"项目编号", " and a.xmbm=:xmbm", "xmbm"},
};

platform::QueryBuilder operationLogQuery(const OperationLogFilter &filter, const OfficeList &queryOffices)
{
    platform::QueryBuilder query(
        QStringLiteral("a.qy_id,a.dwmc,a.czcd,a.czrz,a.czrq,a.xmbm,a.xmmc,b.czymc"),
        QStringLiteral("from dy_czrz a,dy_czy b,dy_swjg c,dy_kpdw d where a.czybm=b.czybm and "
                       "a.qy_id=d.qy_id and d.swjgbm=c.swjgbm and a.czrq>=:rq1 and a.czrq<=:rq2"));
    // The statement compares with >= and <=, so both bounds belong to the range.
    query.bindDateTime(QStringLiteral("rq1"), StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), EndOfDay(filter.to));
    query.addLike(kOperationLogFuzzy, kOperationLogFuzzyCount, filter.fuzzyIndex, filter.fuzzyText);
    query.addEquals(kOperationLogExact, kOperationLogExactCount, filter.exactIndex, filter.exactText);
    // These fragments follow an existing where clause, hence the leading " and"; the alias c is
    // dy_swjg in the from list above.
    static constexpr OfficeFilter kOffice{" and c.swjgmc=:mc", "mc", " and c.swjgbm"};
    addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString operationLogOrder()
{
    return QStringLiteral("a.czrq,a.wdh");
}

QList<platform::GridColumn> operationLogColumns()
{
    using platform::GridColumn;
    const auto column = [](const QString &title, int width) {
        GridColumn c;
        c.title = title;
        c.width = width;
        return c;
    };
    QList<GridColumn> columns{
        column(QStringLiteral("微机编码"), 130), column(QStringLiteral("开票单位"), 200),
        column(QStringLiteral("操作菜单"), 150), column(QStringLiteral("操作日志"), 300),
        column(QStringLiteral("操作日期"), 140), column(QStringLiteral("项目编号"), 110),
        column(QStringLiteral("项目名称"), 180), column(QStringLiteral("操作员"), 80),
    };
    // The indexes are positions in the list above: 0 is 微机编码, 1 is 开票单位, 4 is 操作日期. Inserting a
    // column before them means renumbering.
    columns[0].footer = GridColumn::Footer::Label;
    columns[1].footer = GridColumn::Footer::Count;
    columns[4].kind = GridColumn::Kind::DateTime;
    return columns;
}

} // namespace shell
