/*
 * Turns the register window's choices into one parameterised query on dy_kpdw joined with its tax
 * office. Base condition, dates, fuzzy text, exact condition and office are appended in turn and
 * all apply together. The combo indexes in the filter are positions in the condition tables and
 * name lists here, so the order of these lists is part of the contract with the window.
 */
#include "taxpayers/RegisterQuery.h"

#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

namespace taxpayers {

const platform::QueryCondition kRegisterFuzzy[kRegisterFuzzyCount] = {
    {"单位名称", " and a.dwmc like :dwmc", "dwmc"},
    {"法人代表", " and a.frdb like :frdb", "frdb"},
    {"税务联系人", " and a.swlxr like :swlxr", "swlxr"},
};

const platform::QueryCondition kRegisterExact[kRegisterExactCount] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"税务登记证号", " and a.swdjzh=:swdjzh", "swdjzh"},
};

// The first two items have the same indexes as kRegisterExact. The status comes third, at
// kRegisterExactStatus = 2, because it is chosen from a list and has no row in that table.
QStringList registerExactItems()
{
    return {QString::fromUtf8(kRegisterExact[0].caption), QString::fromUtf8(kRegisterExact[1].caption),
            QStringLiteral("开业状态")};
}

QStringList registerStatusNames()
{
    return {QStringLiteral("开业"), QStringLiteral("停歇"), QStringLiteral("注销")};
}

platform::QueryBuilder registerQuery(const RegisterQueryFilter &filter, const shell::OfficeList &queryOffices)
{
    // The inner join drops a unit whose swjgbm matches no office, even when all offices are
    // chosen.
    platform::QueryBuilder query(
        QStringLiteral("a.qy_id,a.dwmc,a.frdb,a.yyzh,a.kyrq,a.swdjzh,a.zy,a.fy,a.dwdz,a.lxdh,a.sjhm,b.swjgmc,"
                       "a.swlxr,a.zt"),
        QStringLiteral("from dy_kpdw a,dy_swjg b where a.swjgbm=b.swjgbm and a.kyrq>=:rq1 and a.kyrq<=:rq2"));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    query.addLike(kRegisterFuzzy, kRegisterFuzzyCount, filter.fuzzyIndex, filter.fuzzyText);
    if (filter.exactIndex == kRegisterExactStatus) {
        // The codes stand in the order of registerStatusNames: index 1, "停歇", gives "02". With -1
        // no condition is added and units of every status are found.
        static const char *const codes[] = {"01", "02", "03"};
        if (filter.statusIndex >= 0 && filter.statusIndex < 3)
            query.add(QStringLiteral(" and a.zt=:zt"),
                      {{QStringLiteral("zt"), QString::fromLatin1(codes[filter.statusIndex])}});
    } else {
        // An empty field compares with the empty text (a unit without that value), never with null.
        const QString text = filter.exactText.isNull() ? QStringLiteral("") : filter.exactText;
        query.addEquals(kRegisterExact, kRegisterExactCount, filter.exactIndex, text);
    }
    // These fragments use the alias b, so they depend on the join with dy_swjg in the base query.
    static constexpr shell::OfficeFilter kOffice{" and b.swjgmc=:mc", "mc", " and b.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString registerQueryOrder()
{
    return QStringLiteral("a.kyrq,a.qy_id");
}

QList<platform::GridColumn> registerQueryColumns()
{
    using platform::GridColumn;
    using shell::gridColumn;
    // The order is that of the select list, and the settings below address columns by position: 4
    // is kyrq and 13 is zt. A new column in between means changing these indexes too.
    QList<GridColumn> columns{
        gridColumn("纳税人识别号", 130), gridColumn("单位名称", 200), gridColumn("法人", 80),
        gridColumn("营业执照号", 120),   gridColumn("开业日期", 90),  gridColumn("税务登记号", 130),
        gridColumn("主营", 120),         gridColumn("副营", 120),     gridColumn("地址", 200),
        gridColumn("联系电话", 100),     gridColumn("手机号码", 100), gridColumn("主管税务机关", 130),
        gridColumn("税务联系人", 80),    gridColumn("状态", 40),
    };
    columns[0].footer = GridColumn::Footer::Label;
    columns[1].footer = GridColumn::Footer::Count;
    columns[4].kind = GridColumn::Kind::Date;
    columns[13].hidden = true;
    return columns;
}

} // namespace taxpayers
