/*
 * Supplies what a cost ledger search needs: the conditions offered, the query, the sort order and
 * the grid columns. The three ledgers share one scheme in which alias a is the ledger table, b the
 * developer and c the tax office, and this lets the same conditions and office filter be appended
 * to each query. Columns carry no field name, so costLedgerColumns() must list them in the order
 * of the select list in costLedgerQuery().
 */
#include "realestate/CostLedgerQueries.h"

#include "shell/CommonRoutines.h"
#include "shell/QueryFilters.h"

namespace realestate {

// A combo box index selects the entry, so the order here is the order the user sees. The last
// string names the placeholder used in the SQL piece and must match it.
const platform::QueryCondition kCostLedgerFuzzy[kCostLedgerFuzzyCount] = {
    {"单位名称", " and b.dwmc like :dwmc", "dwmc"},
    {"项目名称", " and a.xmmc like :xmmc", "xmmc"},
};

const platform::QueryCondition kCostLedgerExact[kCostLedgerExactCount] = {
    {"微机编码", " and a.qy_id=:qyid", "qyid"},
};

namespace {

using platform::GridColumn;

// Both pieces use alias c, which is why each query joins dy_swjg even though it selects nothing
// from it.
const shell::OfficeFilter kOffice{" and c.swjgmc=:mc", "mc", " and c.swjgbm"};

GridColumn text(const char *title, int width = 100)
{
    GridColumn c;
    c.title = QString::fromUtf8(title);
    c.width = width;
    return c;
}

// Plain dates are the default; the entry date passes DateTime to be treated as a point in time.
GridColumn date(const char *title, GridColumn::Kind kind = GridColumn::Kind::Date)
{
    GridColumn c = text(title, 90);
    c.kind = kind;
    return c;
}

// The sum text is an SQL expression and has to use the aliases of the ledger's query. Without it
// the column gets no footer, as with the average price columns.
GridColumn number(const char *title, const char *sum = nullptr)
{
    GridColumn c = text(title, 90);
    c.kind = GridColumn::Kind::Number;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (sum) {
        c.footer = GridColumn::Footer::Sum;
        c.sumExpression = QString::fromLatin1(sum);
    }
    return c;
}

// "合计" under the first column and the row count under the second.
QList<GridColumn> withLabels(QList<GridColumn> columns)
{
    // Needs at least two columns and overwrites their footers. The first two are text columns in
    // all three ledgers, so no sum is lost.
    columns[0].footer = GridColumn::Footer::Label;
    columns[1].footer = GridColumn::Footer::Count;
    return columns;
}

} // namespace

platform::QueryBuilder costLedgerQuery(CostLedger ledger, const CostLedgerFilter &filter,
                                       const shell::OfficeList &queryOffices)
{
    // Starts empty and is replaced in the switch. Each statement already ends inside a where
    // clause, because the conditions added later begin with "and".
    platform::QueryBuilder query;
    switch (ledger) {
    case CostLedger::Land:
        query = platform::QueryBuilder(
            QStringLiteral("a.qy_id,b.dwmc,a.xmmc,a.xqmc,a.qs,a.xmdz,a.xmzdmj,a.xmjzmj,a.tdje,a.lrrq"),
            QStringLiteral("from hs_tdcb a,dy_kpdw b,dy_swjg c where a.qy_id=b.qy_id  and b.swjgbm=c.swjgbm"
                           " and a.lrrq>=:rq1 and a.lrrq<=:rq2 "));
        break;
    case CostLedger::Construction:
        query = platform::QueryBuilder(
            QStringLiteral("a.qy_id,b.dwmc,a.xmmc,a.lh,d.cbxmmc,e.jgmc,a.sgdw,a.htbh,a.htjzmj,a.kgrq,a.ysje,"
                           " a.jsrq,a.jsjzmj,a.jsje,a.pzzj,a.lrrq"),
            QStringLiteral("from hs_jagcmx a,dy_kpdw b,dy_swjg c,dy_cbxm d,dy_fwjg e where a.qy_id=b.qy_id "
                           " and b.swjgbm=c.swjgbm and a.cbxmbm=d.cbxmbh and a.fwjgbm=e.jgbh"
                           " and a.lrrq>=:rq1 and a.lrrq<=:rq2 "));
        break;
    case CostLedger::Auxiliary:
        query = platform::QueryBuilder(
            QStringLiteral(
                "a.qy_id,b.dwmc,a.xmmc,d.fsgcmc,a.jzmj,a.htbh,a.kgrq,a.ysje,a.jssj,a.jsje,a.pzzj,a.lrrq"),
            QStringLiteral(
                "from hs_fsgcmx a,dy_kpdw b,dy_swjg c,dy_fsgc d where a.qy_id=b.qy_id "
                " and b.swjgbm=c.swjgbm and a.fsgcbm=d.fsgcbm and a.lrrq>=:rq1 and a.lrrq<=:rq2 "));
        break;
    }
    // Binding has to follow the switch, since assigning a new builder there would discard values
    // bound earlier. The names rq1 and rq2 occur in all three statements.
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    query.addLike(kCostLedgerFuzzy, kCostLedgerFuzzyCount, filter.fuzzyIndex, filter.fuzzyText);
    query.addEquals(kCostLedgerExact, kCostLedgerExactCount, filter.exactIndex, filter.exactText);
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

// Entry time comes first, and the key columns order rows entered at the same moment. The text has
// no "order by" in front.
QString costLedgerOrder(CostLedger ledger)
{
    switch (ledger) {
    case CostLedger::Land:
        return QStringLiteral("a.lrrq,a.wdh");
    case CostLedger::Construction:
        return QStringLiteral("a.lrrq,a.wdh_xm,a.htbh");
    case CostLedger::Auxiliary:
        return QStringLiteral("a.lrrq,a.wdh_xmbm,a.htbh");
    }
    return QString();
}

// A column added here needs its counterpart at the same place in the select list, or the titles
// after it stand over the wrong values.
QList<GridColumn> costLedgerColumns(CostLedger ledger)
{
    // Shared by the three lists, because each select list ends with a.lrrq.
    const GridColumn entered = date("录入日期", GridColumn::Kind::DateTime);
    switch (ledger) {
    case CostLedger::Land:
        return withLabels({text("微机编码", 130), text("单位名称", 180), text("项目名称", 140),
                           text("小区名称"), text("期数", 60), text("项目地址", 160),
                           number("占地面积", "a.xmzdmj"), number("建筑面积", "a.xmjzmj"),
                           number("土地价款", "a.tdje"), entered});
    case CostLedger::Construction:
        return withLabels({text("微机编码", 130), text("单位名称", 180), text("项目名称", 140),
                           text("楼号", 60), text("成本项目"), text("房屋结构"), text("施工单位", 160),
                           text("合同编号"), number("合同建筑面积", "a.htjzmj"), date("开工时间"),
                           number("预算金额", "a.ysje"), date("决算时间"), number("决算建筑面积", "a.jsjzmj"),
                           number("决算金额", "a.jsje"), number("决算平均单价"), entered});
    case CostLedger::Auxiliary:
        return withLabels({text("微机编码", 130), text("单位名称", 180), text("项目名称", 140),
                           text("成本项目"), number("项目建筑面积", "a.jzmj"), text("合同编号"),
                           date("开工时间"), number("预算金额", "a.ysje"), date("决算时间"),
                           number("决算金额", "a.jsje"), number("占地项目平均造价"), entered});
    }
    return {};
}

} // namespace realestate
