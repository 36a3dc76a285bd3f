/*
 * Looks up a developer's units, registers one of them at most once, and supplies the queries and
 * grid columns that list the registrations. The choice runs down four levels through unitLevel(),
 * missingUnitChoice() reports a gap, and registerUnit() locks, checks and inserts. Units are read
 * from dy_xxbdc_fckfmx and registrations are kept in dy_xxbdc_jjsyf, where the community and room
 * columns have other names. Each query, order and column list belongs together and has to be
 * changed together.
 */
#include "realestate/AffordableHousing.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/GridColumns.h"
#include "shell/SaveLocks.h"

#include <QSqlQuery>

namespace realestate {

namespace {

using platform::DbSession;
using platform::GridColumn;
using platform::QueryBuilder;
using shell::gridColumn;
using Kind = GridColumn::Kind;

// Binds by position number, so that the same five values fit both tables in spite of their
// different column names. The statements must keep the order developer, community, phase,
// building, room. The area is not part of the key.
QVariantMap unitBinds(const HousingUnit &unit)
{
    return {{QStringLiteral("1"), DbSession::keyText(unit.taxpayerId)},
            {QStringLiteral("2"), DbSession::keyText(unit.community)},
            {QStringLiteral("3"), DbSession::keyText(unit.phase)},
            {QStringLiteral("4"), DbSession::keyText(unit.building)},
            {QStringLiteral("5"), DbSession::keyText(unit.room)}};
}

} // namespace

QStringList unitLevel(platform::DbSession &db, const QString &taxpayerId, const QStringList &above)
{
    // The order is the order of choice: the number of values in above picks the column to list,
    // and the columns before it become conditions.
    static const char *const columns[] = {"kfxqmc", "qh", "lh", "fh"};
    // Must be 0 to 3, as a fourth value above would index past the columns. With community and
    // phase given, the level is 2, so lh is listed where kfxqmc=:k1 and qh=:k2.
    const int level = int(above.size());
    QString sql = QStringLiteral("select distinct %1 from dy_xxbdc_fckfmx where qy_id=:k0")
                      .arg(QString::fromLatin1(columns[level]));
    QVariantMap binds{{QStringLiteral("k0"), DbSession::keyText(taxpayerId)}};
    for (int i = 0; i < level; ++i) {
        const QString name = QStringLiteral("k%1").arg(i + 1);
        sql += QStringLiteral(" and %1=:%2").arg(QString::fromLatin1(columns[i]), name);
        binds.insert(name, DbSession::keyText(above.at(i)));
    }
    sql += QStringLiteral(" order by %1").arg(QString::fromLatin1(columns[level]));
    QSqlQuery q = db.exec(sql, binds);
    QStringList values;
    while (q.next())
        values.append(q.value(0).toString());
    return values;
}

QString unitArea(platform::DbSession &db, const HousingUnit &unit)
{
    // The order by wdh makes the first row the same one at each call when several rows match the
    // room.
    QSqlQuery q = db.exec(QStringLiteral("select jzmj from dy_xxbdc_fckfmx where qy_id=:1 and kfxqmc=:2 and "
                                         "qh=:3 and lh=:4 and fh=:5 order by wdh"),
                          unitBinds(unit));
    return q.next() ? shell::generalNumber(q.value(0)) : QString();
}

bool isRegistered(platform::DbSession &db, const HousingUnit &unit)
{
    // Without the lock that registerUnit() takes, the answer may be outdated by the time the
    // caller acts on it.
    QSqlQuery q = db.exec(QStringLiteral("select qy_id from dy_xxbdc_jjsyf where qy_id=:1 and xqmc=:2 and "
                                         "qh=:3 and lh=:4 and sh=:5"),
                          unitBinds(unit));
    return q.next();
}

QString alreadyRegisteredText()
{
    return QStringLiteral("该房产信息已登记！");
}

QString missingUnitChoice(const HousingUnit &unit)
{
    // The entries refer to the unit's own strings and live no longer than this call. Their order
    // decides which gap is named first: with a community chosen and a phase of blanks, the result
    // is "请选择期数！".
    const struct
    {
        const QString &text;
        const char *list;
    } lists[] = {
        {unit.community, "小区名称"}, {unit.phase, "期数"}, {unit.building, "楼幢号"}, {unit.room, "层室号"}};
    for (const auto &l : lists) {
        if (l.text.trimmed().isEmpty())
            return QStringLiteral("请选择%1！").arg(QString::fromUtf8(l.list));
    }
    return QString();
}

bool registerUnit(platform::DbSession &db, const HousingUnit &unit, const QString &operatorCode,
                  const QDate &today)
{
    // The lock has to come before the check. In the other order two consoles could both find the
    // unit free and both insert it.
    if (!shell::lockTaxpayer(db, unit.taxpayerId))
        throw platform::DbError(QStringLiteral("该开发企业已不存在，请重新查询！"));
    if (isRegistered(db, unit))
        return false;
    QVariantMap binds = unitBinds(unit);
    // The number is taken after the check, so a unit that is registered already does not use one
    // up.
    binds.insert(QStringLiteral("wdh"),
                 shell::nextOperatorDocNo(db, QStringLiteral("BA"), operatorCode, today));
    binds.insert(QStringLiteral("jzmj"), unit.area);
    binds.insert(QStringLiteral("lrrq"), DbSession::dateValue(today));
    binds.insert(QStringLiteral("zt"), QStringLiteral("0"));
    db.exec(QStringLiteral("insert into dy_xxbdc_jjsyf (wdh,qy_id,xqmc,qh,lh,sh,jzmj,lrrq,zt) "
                           "values (:wdh,:1,:2,:3,:4,:5,:jzmj,:lrrq,:zt)"),
            binds);
    return true;
}

QueryBuilder developerRegistrationQuery(const QString &taxpayerId)
{
    // The select list has the same order as developerRegistrationColumns(), seven entries in both.
    // The aliases a and b are also relied on by the order text.
    return QueryBuilder(
        QStringLiteral("a.qy_id,a.dwmc,b.xqmc,b.qh,b.lh,b.sh,b.jzmj"),
        QStringLiteral("from dy_kpdw a,dy_xxbdc_jjsyf b where a.qy_id=b.qy_id and a.qy_id=:1"),
        {{QStringLiteral("1"), DbSession::keyText(taxpayerId)}});
}

QString developerRegistrationOrder()
{
    return QStringLiteral("b.wdh");
}

QList<GridColumn> developerRegistrationColumns()
{
    return {gridColumn("微机编码", 110), gridColumn("企业名称", 160), gridColumn("小区名称", 100),
            gridColumn("期号", 50),      gridColumn("楼幢号", 50),    gridColumn("层室号", 50),
            gridColumn("建筑面积", 80)};
}

QueryBuilder registrationQuery(const QDate &from, const QDate &to)
{
    // No column of dy_swjg is selected, yet the join has an effect: a developer whose swjgbm has
    // no row there is left out. The nine columns follow the order of registrationColumns().
    QueryBuilder query(QStringLiteral("a.qy_id,a.dwmc,b.xqmc,b.qh,b.lh,b.sh,b.jzmj,b.lrrq,b.xgrq"),
                       QStringLiteral("from dy_kpdw a,dy_xxbdc_jjsyf b,dy_swjg c where a.qy_id=b.qy_id and "
                                      "a.swjgbm=c.swjgbm and b.lrrq>=:rq1 and b.lrrq<=:rq2"));
    // Both ends are included, so the same day given twice covers that whole day, and a start after
    // the end finds nothing.
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay(to));
    return query;
}

QString registrationOrder()
{
    // The number decides the order among registrations of the same entry date.
    return QStringLiteral("b.lrrq,b.wdh");
}

QList<GridColumn> registrationColumns()
{
    // The captions line up with the select list of registrationQuery(); the last two entries are
    // its two dates.
    return {gridColumn("微机编码", 110),
            gridColumn("单位名称", 160),
            gridColumn("小区名称", 100),
            gridColumn("期数", 50),
            gridColumn("楼幢号", 50),
            gridColumn("层室号", 50),
            gridColumn("建筑面积", 80),
            gridColumn("录入日期", 90, Kind::Date),
            gridColumn("修改日期", 90, Kind::Date)};
}

} // namespace realestate
