/*
 * Builds the statements for two ledgers, the developers' monthly deposits and second-hand housing
 * transactions, together with their sort orders and grid columns. Each query starts from a fixed
 * join, then appends the conditions the filter selects and binds their values. Nothing is run
 * here; the caller gets a QueryBuilder. The column lists carry titles without field names, so they
 * must follow the select lists field by field.
 */
#include "realestate/LedgerQueries.h"

#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

namespace realestate {

namespace {

using platform::GridColumn;
using platform::QueryBuilder;
using shell::gridColumn;
using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

// Up to three parties' names or numbers, each trimmed, joined without a separator (standard SQL,
// the same on both databases).
QString joined(const char *column)
{
    QStringList parts;
    // For gfrmc the first part is coalesce(trim(a.gfrmc1),''), followed by the same for gfrmc2 and
    // gfrmc3. The coalesce is needed because in standard SQL joining a null gives null, so one
    // missing party would blank out the others.
    for (int i = 1; i <= 3; ++i)
        parts.append(QStringLiteral("coalesce(trim(a.%1%2),'')").arg(QString::fromLatin1(column)).arg(i));
    return parts.join(QStringLiteral("||"));
}

// Takes and returns a copy, so the column passed in stays ungrouped. The group is decoded as UTF-8
// because its titles are Chinese; fromLatin1 would garble them.
GridColumn grouped(GridColumn c, const char *group)
{
    c.group = QString::fromUtf8(group);
    return c;
}

} // namespace

// depositQuery picks these by index, 0 for equality and 1 for like, so the order must stay.
const platform::QueryCondition kDepositConditions[kDepositConditionCount] = {
    {"微机编码", " and a.qy_id=:qyid", "qyid"},
    {"单位名称", " and b.dwmc like :mc", "mc"},
};

QueryBuilder depositQuery(const DepositFilter &filter, const shell::OfficeList &queryOffices)
{
    QueryBuilder query(QStringLiteral("a.qy_id,b.dwmc,a.rqyy,a.rqmm,a.srdj,a.thdj,a.zrdj,a.hjdj,a.lrrq"),
                       QStringLiteral("from dj_srmxb a,dy_kpdw b,dy_swjg c where a.qy_id=b.qy_id and "
                                      "b.swjgbm=c.swjgbm"));
    // Both conditions apply also when nothing is typed.
    if (filter.conditionIndex == 0) {
        query.addEquals(kDepositConditions, kDepositConditionCount, 0, filter.conditionText);
    } else if (filter.conditionIndex == 1) {
        // Empty text becomes %%, which matches any name but null.
        query.add(QString::fromLatin1(kDepositConditions[1].sql),
                  {{QStringLiteral("mc"), QLatin1Char('%') + filter.conditionText + QLatin1Char('%')}});
    }
    if (filter.byMonth) {
        // The month is padded to two digits, so March 2010 binds the texts 2010 and 03; an
        // unpadded 3 would not equal a stored text of 03.
        query.add(QStringLiteral(" and a.rqyy=:yy and a.rqmm=:mm"),
                  {{QStringLiteral("yy"), QString::number(filter.year)},
                   {QStringLiteral("mm"), QStringLiteral("%1").arg(filter.month, 2, 10, QLatin1Char('0'))}});
    }
    // c is joined through b.swjgbm, so the office is that of the developer's record, not of the
    // deposit entry.
    static constexpr shell::OfficeFilter kOffice{" and c.swjgmc=:swjgmc", "swjgmc", " and c.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString depositOrder()
{
    return QStringLiteral("a.lrrq,a.qy_id");
}

QList<GridColumn> depositColumns()
{
    return {gridColumn("微机编码", 110, Kind::Text, Footer::Label),
            gridColumn("单位名称", 160, Kind::Text, Footer::Count),
            gridColumn("所属年度", 60),
            gridColumn("月份", 40),
            gridColumn("收入定金", 100, Kind::Number, Footer::Sum, "a.srdj"),
            gridColumn("退还定金", 100, Kind::Number, Footer::Sum, "a.thdj"),
            gridColumn("转入定金", 100, Kind::Number, Footer::Sum, "a.zrdj"),
            gridColumn("应税定金", 100, Kind::Number, Footer::Sum, "a.hjdj"),
            gridColumn("录入日期", 140, Kind::DateTime)};
}

const platform::QueryCondition kResaleConditions[kResaleConditionCount] = {
    {"购房人名称", " and a.gfrmc1 like :p1", "p1"},
    {"售房人名称", " and a.sfrmc1 like :p2", "p2"},
    {"小区名称", " and a.xqmc like :p3", "p3"},
};
// An agency condition can join one from kResaleConditions in the same statement, so the
// placeholders run from p1 to p5 across both tables without repeating.
const platform::QueryCondition kAgencyConditions[kAgencyConditionCount] = {
    {"微机编码", " and a.zjjgdm=:p4", "p4"},
    {"单位名称", " and a.zjjgmc like :p5", "p5"},
};

QueryBuilder resaleQuery(const ResaleFilter &filter)
{
    // Four joined expressions and seventeen plain fields make up the 21 columns of resaleColumns.
    // The inner join on a.fclx leaves out transactions whose house type is not in dy_fwyt.
    QueryBuilder query(joined("gfrmc") + QLatin1Char(',') + joined("gfrzjhm") + QLatin1Char(',') +
                           joined("sfrmc") + QLatin1Char(',') + joined("sfrzjhm") +
                           QStringLiteral(",a.xqmc,a.ldh,a.csh,b.ytmc,a.jzmj,a.dj,a.fcje,a.fcdz,a.zjjgdm,"
                                          "a.zjjgmc,a.sl,a.se,a.wszh,a.wsrq,a.fcyj,a.fczh,a.lrrq"),
                       QStringLiteral("from dy_fcjymx a,dy_fwyt b where a.fclx=b.lxbm and a.lrrq>=:rq1 and "
                                      "a.lrrq<=:rq2"));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    if (filter.conditionIndex >= 0 && filter.conditionIndex < kResaleConditionCount) {
        const platform::QueryCondition &c = kResaleConditions[filter.conditionIndex];
        query.add(QString::fromLatin1(c.sql), {{QString::fromLatin1(c.placeholder),
                                                QLatin1Char('%') + filter.conditionText + QLatin1Char('%')}});
    }
    // The code is trimmed and compared even when empty; the name is used as typed. An empty name
    // gives %%, which drops transactions whose agency name is null, while index -1 keeps them.
    if (filter.agencyIndex == 0) {
        query.add(QString::fromLatin1(kAgencyConditions[0].sql),
                  {{QStringLiteral("p4"), filter.agencyText.trimmed()}});
    } else if (filter.agencyIndex == 1) {
        query.add(QString::fromLatin1(kAgencyConditions[1].sql),
                  {{QStringLiteral("p5"), QLatin1Char('%') + filter.agencyText + QLatin1Char('%')}});
    }
    return query;
}

QString resaleOrder()
{
    return QStringLiteral("a.lrrq,a.wszh");
}

QList<GridColumn> resaleColumns()
{
    const char *house = "房产信息";
    const char *agency = "中介机构";
    const char *tax = "完税信息";
    // The decimals are set on the column itself, before grouped copies it into the list.
    GridColumn rate = gridColumn("税率", 50, Kind::Number);
    rate.decimals = 4;
    return {gridColumn("购房人名称", 100, Kind::Text, Footer::Label),
            gridColumn("购房人证件号", 140, Kind::Text, Footer::Count),
            gridColumn("售房人名称", 100),
            gridColumn("售房人证件号", 140),
            grouped(gridColumn("小区名称", 100), house),
            grouped(gridColumn("楼幢号", 50), house),
            grouped(gridColumn("层室号", 50), house),
            grouped(gridColumn("房产类型", 70), house),
            grouped(gridColumn("建筑面积", 80, Kind::Number), house),
            grouped(gridColumn("单价", 80, Kind::Number), house),
            grouped(gridColumn("总金额", 100, Kind::Number, Footer::Sum, "a.fcje"), house),
            grouped(gridColumn("房产地址", 160), house),
            grouped(gridColumn("微机编码", 100), agency),
            grouped(gridColumn("单位名称", 140), agency),
            grouped(rate, tax),
            grouped(gridColumn("税额", 90, Kind::Number, Footer::Sum, "a.se"), tax),
            grouped(gridColumn("完税证号", 100), tax),
            grouped(gridColumn("完税日期", 90, Kind::Date), tax),
            gridColumn("房产原价", 100, Kind::Number),
            gridColumn("原证件号", 100),
            gridColumn("开票日期", 140, Kind::DateTime)};
}

} // namespace realestate
