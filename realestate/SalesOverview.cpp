/*
 * Reads the sales overview from the database in steps that follow a tree: developers with their
 * projects, a project's buildings, then the figures, rooms, units and invoices of one building.
 * The keys returned by one step are the input of the next: a project's key selects its buildings,
 * and key and building number together select the rest. The tree, buildings, figures and rooms are
 * fetched at once, while the unit and invoice lists are only described, as a query with its order
 * and columns, for a caller to run. No state is kept between calls.
 */
#include "realestate/SalesOverview.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"

#include <QHash>
#include <QSqlQuery>

namespace realestate {

namespace {

using platform::DbSession;
using platform::GridColumn;
using platform::QueryBuilder;
using shell::gridColumn;
using Kind = GridColumn::Kind;
using Footer = GridColumn::Footer;

} // namespace

// The position in this table is the filter's conditionIndex, so the order must not change alone.
// The first two fragments use the alias a of the developer query; the third has no alias because
// it goes into the project query, which reads a single table.
const platform::QueryCondition kOverviewConditions[kOverviewConditionCount] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"单位名称", " and a.dwmc like :dwmc", "dwmc"},
    {"小区名称", " and kfxqmc like :xqmc", "xqmc"},
};

// Works in two passes: first the developers that match the taxpayer, name and office conditions,
// then one project query for each of them. With 40 developers that makes 41 queries.
QList<OverviewDeveloper> overviewTree(platform::DbSession &db, const OverviewFilter &filter,
                                      const shell::OfficeList &queryOffices)
{
    // A developer qualified more than once is still one developer.
    QueryBuilder developers(QStringLiteral("distinct a.dwmc,a.qy_id"),
                            QStringLiteral("from dy_kpdw a,dy_swjg b,dy_kpzg c where a.swjgbm=b.swjgbm and "
                                           "a.qy_id=c.qy_id and c.fplxbm=:kind"),
                            {{QStringLiteral("kind"), QStringLiteral("361")}});
    // Item 2, the community name, is left out here because it belongs to projects; it narrows the
    // tree in the second pass.
    if (!filter.conditionText.isEmpty()) {
        if (filter.conditionIndex == 0)
            developers.add(QString::fromLatin1(kOverviewConditions[0].sql),
                           {{QStringLiteral("qyid"), filter.conditionText}});
        else if (filter.conditionIndex == 1)
            developers.addLike(kOverviewConditions, kOverviewConditionCount, 1, filter.conditionText);
    }
    // The fragments refer to b, the office table joined above, so that join has to stay even
    // though no column of b is selected.
    static constexpr shell::OfficeFilter kOffice{" and b.swjgmc=:mc", "mc", " and b.swjgbm"};
    shell::addOfficeFilter(developers, kOffice, filter.allOffices, filter.officeName, queryOffices);
    QSqlQuery rows = db.exec(developers.statement(QStringLiteral("a.qy_id")), developers.binds());
    QList<OverviewDeveloper> tree;
    // The select list has the name first and the taxpayer number second, the reverse of the
    // struct's order. The number is trimmed here and later bound as the key of the project query.
    while (rows.next())
        tree.append({rows.value(1).toString().trimmed(), rows.value(0).toString(), {}});

    // One builder serves all developers: the dates and the community condition are set once, and
    // only qy is bound anew in each round of the loop.
    QueryBuilder projects(QStringLiteral("wdh,kfxqmc,qs"),
                          QStringLiteral("from dy_xxbdc_tdsy where lrrq>=:rq1 and lrrq<=:rq2 and qy_id=:qy"));
    projects.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    projects.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay(filter.to));
    if (filter.conditionIndex == 2 && !filter.conditionText.trimmed().isEmpty())
        projects.addLike(kOverviewConditions, kOverviewConditionCount, 2, filter.conditionText);
    QList<OverviewDeveloper> shown;
    for (OverviewDeveloper &developer : tree) {
        projects.bind(QStringLiteral("qy"), developer.taxpayerId);
        QSqlQuery p = db.exec(projects.statement(QStringLiteral("wdh")), projects.binds());
        while (p.next())
            developer.projects.append(
                {p.value(0).toString().trimmed(), p.value(1).toString(), p.value(2).toString()});
        // A developer whose project query found nothing is dropped here, so a community filter
        // also shortens the list of developers.
        if (!developer.projects.isEmpty())
            shown.append(developer);
    }
    return shown;
}

// Several units share a building number, so distinct reduces them to one entry per building.
QStringList projectBuildings(platform::DbSession &db, const QString &projectKey)
{
    QSqlQuery q = db.exec(QStringLiteral("select distinct lh from dy_xxbdc_fckfmx where fwdh=:1 order by lh"),
                          {{QStringLiteral("1"), DbSession::keyText(projectKey)}});
    QStringList buildings;
    while (q.next())
        buildings.append(q.value(0).toString());
    return buildings;
}

// Combines three reads: the house kind codes, the building's units grouped by kind, and the sums
// over its agreements. Counts and amounts come back as display text.
BuildingFigures buildingFigures(platform::DbSession &db, const QString &projectKey, const QString &building)
{
    BuildingFigures f;
    // The names 1 and 3 are those used in both statements below that take this map; there is no 2.
    // Renaming one means changing both statements.
    const QVariantMap keys{{QStringLiteral("1"), DbSession::keyText(projectKey)},
                           {QStringLiteral("3"), DbSession::keyText(building)}};
    QSqlQuery kinds = db.exec(QStringLiteral("select lxbm,ytmc from dy_fwyt order by lxbm"));
    QList<QString> codes;
    while (kinds.next())
        codes.append(kinds.value(0).toString().trimmed());

    // The building's units read once, grouped by house kind: each kind's count and area, and
    // the sold and for-sale units of every kind (a unit of a kind the code table lacks counts
    // there too).
    struct KindFigures
    {
        qint64 count = 0;
        QVariant area;
    };
    QHash<QString, KindFigures> byKind;
    qint64 sold = 0;
    qint64 forSale = 0;
    QSqlQuery units =
        db.exec(QStringLiteral(
                    "select fclx,count(fh),sum(jzmj),count(case when sybz='1' then qy_id end),"
                    "count(case when sybz='0' then qy_id end) from dy_xxbdc_fckfmx where fwdh=:1 and lh=:3 "
                    "group by fclx"),
                keys);
    while (units.next()) {
        // A group without a kind cannot match any code, so it is not stored, but its sold and
        // for-sale units still enter the totals below.
        if (!units.value(0).isNull())
            byKind.insert(units.value(0).toString(), {units.value(1).toLongLong(), units.value(2)});
        sold += units.value(3).toLongLong();
        forSale += units.value(4).toLongLong();
    }
    for (const QString &code : codes) {
        // toInt() gives 0 for a code that is not a number, so such codes are skipped along with
        // those outside 1 to 5. This also protects the five-element arrays: code 3 fills index 2.
        const int kind = code.toInt();
        if (kind < 1 || kind > 5)
            continue;
        const KindFigures figures = byKind.value(code); // none of the kind: 0 and no area
        f.kindPresent[kind - 1] = true;
        f.count[kind - 1] = QString::number(figures.count);
        f.area[kind - 1] = shell::generalNumber(figures.area);
    }
    f.sold = QString::number(sold);
    f.forSale = QString::number(forSale);

    // Here the agreement's fwdh points to the unit's wdh, while the unit's own fwdh is the project
    // key. Units without an agreement add nothing to either sum.
    QSqlQuery sums =
        db.exec(QStringLiteral("select sum(b.ysje),sum(b.fwzj) from dy_xxbdc_fckfmx a,dy_xxbdc b "
                               "where a.wdh=b.fwdh and a.fwdh=:1 and a.lh=:3"),
                keys);
    double invoiced = 0;
    double total = 0;
    if (sums.next()) {
        invoiced = sums.value(0).toDouble();
        total = sums.value(1).toDouble();
    }
    f.invoiced = shell::formatAmount(invoiced);
    f.total = shell::formatAmount(total);
    f.remainder = shell::formatAmount(total - invoiced);
    return f;
}

// Takes the same two keys as the unit and invoice queries, so a room returned here can be passed
// to either of them as their room.
QStringList buildingRooms(platform::DbSession &db, const QString &projectKey, const QString &building)
{
    QSqlQuery q =
        db.exec(QStringLiteral("select fh from dy_xxbdc_fckfmx where fwdh=:1 and lh=:2 order by fh"),
                {{QStringLiteral("1"), DbSession::keyText(projectKey)},
                 {QStringLiteral("2"), DbSession::keyText(building)}});
    QStringList rooms;
    while (q.next())
        rooms.append(q.value(0).toString());
    return rooms;
}

// Only builds the query. An empty room means the whole building; a negative sold means either
// state, 1 means sold and any other value from 0 up means for sale.
QueryBuilder buildingUnitQuery(const QString &projectKey, const QString &building, const QString &room,
                               int sold)
{
    QueryBuilder query(QStringLiteral("kfxqmc,qh,lh,fh,jzmj"),
                       QStringLiteral("from dy_xxbdc_fckfmx where fwdh=:1 and lh=:2"),
                       {{QStringLiteral("1"), DbSession::keyText(projectKey)},
                        {QStringLiteral("2"), DbSession::keyText(building)}});
    // The optional conditions use the names 3 and 4, which keeps them apart from the two keys
    // bound above when both are added.
    if (!room.isEmpty())
        query.add(QStringLiteral(" and fh=:3"), {{QStringLiteral("3"), DbSession::keyText(room)}});
    if (sold >= 0)
        query.add(QStringLiteral(" and sybz=:4"),
                  {{QStringLiteral("4"), sold == 1 ? QStringLiteral("1") : QStringLiteral("0")}});
    return query;
}

QString buildingUnitOrder()
{
    return QStringLiteral("fh");
}

// The columns follow the select list of buildingUnitQuery() one for one: kfxqmc, qh, lh, fh, jzmj.
// Change both together.
QList<GridColumn> buildingUnitColumns()
{
    return {gridColumn("小区名称", 120), gridColumn("期数", 60), gridColumn("楼幢号", 60),
            gridColumn("层室号", 60), gridColumn("建筑面积", 80, Kind::Number)};
}

// Follows the chain from invoice to agreement to unit to project. The column fwdh occurs at each
// step with a different target: in a it holds the agreement's wdh, in b the unit's wdh, in c the
// project key.
QueryBuilder buildingInvoiceQuery(const QString &projectKey, const QString &building, const QString &room)
{
    QueryBuilder query(QStringLiteral("b.sfdh,a.kprq,a.fpdm,a.fphm,a.kpje"),
                       QStringLiteral("from fp_fptkzb a,dy_xxbdc b,dy_xxbdc_fckfmx c where a.fwdh=b.wdh and "
                                      "b.fwdh=c.wdh and c.fwdh=:1 and c.lh=:2"),
                       {{QStringLiteral("1"), DbSession::keyText(projectKey)},
                        {QStringLiteral("2"), DbSession::keyText(building)}});
    if (!room.isEmpty())
        query.add(QStringLiteral(" and c.fh=:3"), {{QStringLiteral("3"), DbSession::keyText(room)}});
    return query;
}

QString buildingInvoiceOrder()
{
    // Code and number settle the order of invoices issued at the same time.
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

// Matches the select list of buildingInvoiceQuery() in order. The footer has its label under the
// first column, the count under the second and the sum under the amount, whose field is named with
// the query's alias a.
QList<GridColumn> buildingInvoiceColumns()
{
    return {gridColumn("协议号码", 100, Kind::Text, Footer::Label),
            gridColumn("开票日期", 90, Kind::Date, Footer::Count), gridColumn("发票代码", 110),
            gridColumn("发票号码", 90), gridColumn("开票金额", 100, Kind::Number, Footer::Sum, "a.kpje")};
}

} // namespace realestate
