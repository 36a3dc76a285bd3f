#include "invoices/OtherWindowInvoiceQueries.h"

#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

namespace invoices {

using shell::gridColumn;

namespace {

using platform::GridColumn;
using platform::QueryBuilder;
using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

GridColumn rateColumn(const char *title)
{
    GridColumn c = gridColumn(title, 60, Kind::Number);
    c.decimals = 4;
    return c;
}

} // namespace

const platform::QueryCondition kTaxDataFuzzy[kTaxDataFuzzyCount] = {
    {"付款单位", " and b.fkdw like :fkdw ", "fkdw"},
    {"收款单位", " and b.skdw like :skdw ", "skdw"},
    {"项目名称", " and b.xmmc like :xmmc ", "xmmc"},
    {"操作员", " and c.czymc like :czymc ", "czymc"},
};
const platform::QueryCondition kTaxDataExact[kTaxDataExactCount] = {
    {"发票号码", " and a.fphm=:fphm", "fphm"},
    {"项目编码", " and b.xmbm=:xmbm", "xmbm"},
};

QueryBuilder taxDataInvoiceQuery(const OtherWindowInvoiceFilter &filter)
{
    QueryBuilder query(
        QStringLiteral("b.fkdwdm,b.fkdw,b.skdwdm,b.skdw,a.fpdm,a.fphm,a.kpje,a.kprq,b.xmbm,b.xmmc,"
                       "b.djwszh,b.sl,b.se,b.wszh,c.czymc"),
        QStringLiteral("from fp_fptkzb a,fp_jafpdk b,dy_czy c where a.kpwdh=b.wdh and "
                       "a.czybm=c.czybm and a.kprq>=:rq1 and a.kprq<=:rq2 and a.fpztbj=:bj and "
                       "a.fplxbm=:fplxbm"),
        {{QStringLiteral("bj"), QStringLiteral("01")}, {QStringLiteral("fplxbm"), QStringLiteral("262")}});
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    shell::addTypedConditions(query, kTaxDataFuzzy, kTaxDataFuzzyCount, kTaxDataExact, kTaxDataExactCount,
                              filter.conditions);
    return query;
}

QString taxDataInvoiceOrder()
{
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

QList<GridColumn> taxDataInvoiceColumns()
{
    return {gridColumn("付款单位代码", 110, Kind::Text, Footer::Label),
            gridColumn("付款单位", 160, Kind::Text, Footer::Count),
            gridColumn("收款单位代码", 110),
            gridColumn("收款单位", 160),
            gridColumn("发票代码", 100),
            gridColumn("发票号码", 90),
            gridColumn("开票金额", 100, Kind::Number, Footer::Sum, "a.kpje"),
            gridColumn("开票日期", 140, Kind::DateTime),
            gridColumn("项目编码", 100),
            gridColumn("项目名称", 160),
            gridColumn("代缴完税证号", 110),
            rateColumn("税率"),
            gridColumn("税额", 90, Kind::Number, Footer::Sum, "b.se"),
            gridColumn("完税证号", 110),
            gridColumn("操作员", 70)};
}

// The payer and payee filters match the names the list shows.
const platform::QueryCondition kEstateFuzzy[kEstateFuzzyCount] = {
    {"付款单位", " and a.fkdwmc like :fkdw", "fkdw"},
    {"收款单位", " and a.skdwmc like :skdw", "skdw"},
    {"房产名称", " and a.xmmc like :xmmc", "xmmc"},
};
const platform::QueryCondition kEstateExact[kEstateExactCount] = {
    {"发票号码", " and b.fphm=:fphm", "fphm"},
    {"协议号码", " and a.xmbh=:sfdh", "sfdh"},
};

QueryBuilder estateWindowInvoiceQuery(const OtherWindowInvoiceFilter &filter,
                                      const shell::OfficeList &queryOffices)
{
    QueryBuilder query(
        QStringLiteral("b.qy_id,b.skdwmc,a.fkdwdm,a.fkdwmc,a.skdwdm,a.skdwmc,a.xmbh,a.xmmc,a.lph,"
                       "a.jzmj,a.tlmj,a.dj,a.je,a.kxxz,a.sl,a.se,a.wszh,b.fpdm,b.fphm,b.kprq,a.bz"),
        QStringLiteral("from dy_xxbdc_dk a,fp_fptkzb b,dy_swjg c,dy_kpdw d where a.wdh=b.kpwdh and "
                       "b.qy_id=d.qy_id and c.swjgbm=d.swjgbm and b.fplxbm=:fplxbm and "
                       "b.kprq>=:rq1 and b.kprq<=:rq2 and b.fpztbj=:bj"),
        {{QStringLiteral("fplxbm"), QStringLiteral("362")}, {QStringLiteral("bj"), QStringLiteral("01")}});
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    shell::addTypedConditions(query, kEstateFuzzy, kEstateFuzzyCount, kEstateExact, kEstateExactCount,
                              filter.conditions);
    static constexpr shell::OfficeFilter kOffice{" and c.swjgmc=:mc", "mc", " and c.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString estateWindowInvoiceOrder()
{
    return QStringLiteral("b.kprq,b.fpdm,b.fphm");
}

QList<GridColumn> estateWindowInvoiceColumns()
{
    return {gridColumn("微机编码", 100),
            gridColumn("开票单位", 160),
            gridColumn("付款单位代码", 110, Kind::Text, Footer::Label),
            gridColumn("付款单位名称", 140, Kind::Text, Footer::Count),
            gridColumn("收款单位代码", 110),
            gridColumn("收款单位名称", 140),
            gridColumn("项目编号", 100),
            gridColumn("项目名称", 140),
            gridColumn("门牌号", 90),
            gridColumn("建筑面积", 80, Kind::Number),
            gridColumn("套内面积", 80, Kind::Number),
            gridColumn("单价", 80, Kind::Number),
            gridColumn("房产金额", 100, Kind::Number, Footer::Sum, "a.je"),
            gridColumn("付款性质", 80),
            rateColumn("税率"),
            gridColumn("税款", 90, Kind::Number),
            gridColumn("完税证号", 110),
            gridColumn("发票代码", 100),
            gridColumn("发票号码", 90),
            gridColumn("开票日期", 140, Kind::DateTime),
            gridColumn("备注", 140)};
}

QueryBuilder invoiceLookUpQuery(const QDate &from, const QDate &to)
{
    QueryBuilder query(QStringLiteral("fpjbb_id,fpdm,fphm,cxrq,skdw,fkdw,kpje,kprq,cxip,fplx,sfjb"),
                       QStringLiteral("from cx_fpcxb where cxrq>=:rq1 and cxrq<=:rq2"));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(to));
    return query;
}

QString invoiceLookUpOrder()
{
    return QStringLiteral("cxrq,fpjbb_id");
}

QList<GridColumn> invoiceLookUpColumns()
{
    return {gridColumn("文档号", 120),
            gridColumn("发票代码", 100),
            gridColumn("发票号码", 90),
            gridColumn("查询日期", 140, Kind::DateTime),
            gridColumn("收款单位", 160),
            gridColumn("付款单位", 160),
            gridColumn("开票金额", 100, Kind::Number),
            gridColumn("开票日期", 140, Kind::DateTime),
            gridColumn("IP地址", 110),
            gridColumn("开票项目", 100),
            gridColumn("是否举报", 70)};
}

} // namespace invoices
