/*
 * Describes the register of booked comparison results: the query for one month, its order and its
 * grid columns. Year and month always restrict the rows; the other filter fields each add a
 * condition only when they are set, and their values are bound.
 */
#include "taxpayers/ComparisonRegister.h"

#include "taxpayers/ComparisonKinds.h"

namespace taxpayers {

platform::QueryBuilder registerQuery(const RegisterFilter &filter)
{
    platform::QueryBuilder query(
        QStringLiteral("a.qy_id,a.dwmc,a.lxdh,b.nd,b.yf,c.fplxmc,b.kpje,b.djje,b.sbyye,b.sl,b.sbje,b.jg"),
        QStringLiteral("from dy_kpdw a,fp_kpsjbdmx b,bm_fplx c,dy_swjg d where a.qy_id=b.qy_id and "
                       "a.swjgbm=d.swjgbm and b.fplxbm=c.fplxbm and b.nd=:nd and b.yf=:yf"),
        {{QStringLiteral("nd"), QString::number(filter.year)},
         {QStringLiteral("yf"), twoDigitMonth(filter.month)}});
    if (!filter.taxpayerId.isEmpty())
        query.add(QStringLiteral(" and a.qy_id=:qyid"), {{QStringLiteral("qyid"), filter.taxpayerId}});
    if (!filter.kindCode.isEmpty())
        query.add(QStringLiteral(" and c.fplxbm=:bm"), {{QStringLiteral("bm"), filter.kindCode}});
    // The sign of jg is the reverse of Comparison::difference, where a positive figure means too
    // little was paid. With All no condition is added, so rows with jg 0 appear only there.
    if (filter.result == ResultFilter::UnderDeclared)
        query.add(QStringLiteral(" and b.jg<0"));
    else if (filter.result == ResultFilter::OverDeclared)
        query.add(QStringLiteral(" and b.jg>0"));
    if (!filter.offices.isEmpty()) {
        QVariantMap binds;
        // The bound names and the fragment have to come from the same OfficeList, or the statement
        // would name placeholders that have no value.
        filter.offices.bind(binds);
        query.add(QStringLiteral(" and d.swjgbm ") + filter.offices.fragment(), binds);
    }
    return query;
}

QString registerOrder()
{
    // b.wdh is not displayed; it settles the order of several rows of one taxpayer and kind.
    return QStringLiteral("a.qy_id,b.fplxbm,b.wdh");
}

QList<platform::GridColumn> registerColumns()
{
    using platform::GridColumn;
    const auto column = [](const char *title, int width, bool number = false) {
        GridColumn c;
        c.title = QString::fromUtf8(title);
        c.width = width;
        if (number) {
            c.kind = GridColumn::Kind::Number;
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        return c;
    };
    // The titles follow registerQuery's select list one for one, twelve of each; adding or moving
    // a column in one place means doing the same in the other.
    return {
        column("微机编码", 130),
        column("企业名称", 180),
        column("纳税人电话", 100),
        column("年度", 50),
        column("月份", 40),
        column("发票类型", 140),
        column("发票开具金额", 100, true),
        column("应税定金", 90, true),
        column("申报营业额", 100, true),
        column("税率", 60, true),
        column("实缴金额", 90, true),
        column("申报情况", 90, true),
    };
}

} // namespace taxpayers
