/*
 * Fills, reads, trims and empties a work list of sellers in the table fh_3no, and suspends the
 * qualifications of a seller on it. The functions keep no state of their own: the table is what
 * they share, and its czy column keeps one operator's rows apart from another's. Filling copies
 * taxpayer data into the list once, so later calls and the grid read that copy, not the register.
 * Suspending changes dy_kpzg and leaves the list as it is.
 */
#include "taxpayers/IdleSellers.h"

#include "platform/db/DbSession.h"
#include "platform/grid/GridColumn.h"
#include "shell/GridColumns.h"

namespace taxpayers {

using platform::DbSession;
using platform::GridColumn;

namespace {

// How long a seller may go without an invoice before it is listed.
constexpr int kIdleDays = 100;

// One seller copied out of the first query, so that its result set is finished before the
// statements for each seller run.
struct Candidate
{
    QString id;
    QString name;
    // Kept as the database gave it and bound again unchanged, so a missing opening date needs no
    // handling of its own.
    QVariant opened;
    QString address;
    QString phone;
    QString mobile;
};

} // namespace

// Works in two passes: it collects the sellers with a matching qualification, then drops those
// with a recent invoice and inserts the rest. Rows already in the list are not looked at, so
// calling it twice for one operator appends the sellers again; clearIdleSellerList gives a fresh
// start.
int listIdleSellers(DbSession &db, const QString &operatorCode, const QDate &cutoff)
{
    QList<Candidate> candidates;
    {
        QSqlQuery rows = db.exec(
            QStringLiteral("select b.qy_id,b.dwmc,b.kyrq,b.dwdz,b.lxdh,b.sjhm"
                           " from dy_kpzg a,dy_kpdw b where a.qy_id=b.qy_id and"
                           " a.fplxbm=:lx and a.syzt=:zt order by b.qy_id,a.rdwdh"),
            {{QStringLiteral("lx"), QStringLiteral("361")}, {QStringLiteral("zt"), QStringLiteral("01")}});
        while (rows.next())
            candidates.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2),
                               rows.value(3).toString(), rows.value(4).toString(), rows.value(5).toString()});
    }
    // In a leap year, a cutoff of 10 April less 100 days gives 1 January.
    const QVariant since = DbSession::dateValue(cutoff.addDays(-kIdleDays));
    int appended = 0;
    for (const Candidate &c : std::as_const(candidates)) {
        const QVariantMap unit{{QStringLiteral("qyid"), c.id}, {QStringLiteral("rq"), since}};
        // The comparison is strict and has no upper end: an invoice later than the limit keeps the
        // seller off the list, even one issued after the cutoff day.
        if (db.exists(QStringLiteral("select 1 from fp_fptkzb where qy_id=:qyid and kprq>:rq"), unit))
            continue;
        // Only sellers without a recent invoice get here, so this date, if there is one, is not
        // after the limit.
        const QVariant latest = db.scalar(QStringLiteral("select max(kprq) from fp_fptkzb where qy_id=:qyid"),
                                          {{QStringLiteral("qyid"), c.id}});
        // max() over no rows still returns one row holding null, so a valid variant alone does not
        // prove that an invoice exists.
        const bool invoiced = latest.isValid() && !latest.isNull();
        // The row's number is the database's: consoles listing at the same time never collide.
        db.execAffected(QStringLiteral("insert into fh_3no(czy,qy_id,dwmc,kyrq,zhkprq,dwdz,lxdh,sjhm)"
                                       " values(:czy,:qyid,:dwmc,:kyrq,:zhkprq,:dwdz,:lxdh,:sjhm)"),
                        {{QStringLiteral("czy"), operatorCode},
                         {QStringLiteral("qyid"), c.id},
                         {QStringLiteral("dwmc"), c.name},
                         {QStringLiteral("kyrq"), c.opened},
                         {QStringLiteral("zhkprq"),
                          invoiced ? DbSession::dateTimeValue(DbSession::toDateTime(latest)) : QVariant()},
                         {QStringLiteral("dwdz"), c.address},
                         {QStringLiteral("lxdh"), c.phone},
                         {QStringLiteral("sjhm"), c.mobile}});
        ++appended;
    }
    return appended;
}

// Matching the operator as well as the id means that another operator's row is refused just like a
// row that is already gone.
void spareListedSeller(DbSession &db, const QString &operatorCode, qint64 rowId)
{
    if (db.execAffected(QStringLiteral("delete from fh_3no where id=:id and czy=:czy"),
                        {{QStringLiteral("id"), rowId}, {QStringLiteral("czy"), operatorCode}}) != 1)
        throw platform::DbError(QStringLiteral("该户已不在列表中"));
}

// A taxpayer listed once per qualification comes back as often as it was listed.
QStringList listedSellers(DbSession &db, const QString &operatorCode)
{
    QStringList ids;
    QSqlQuery rows = db.exec(QStringLiteral("select qy_id from fh_3no where czy=:czy order by id"),
                             {{QStringLiteral("czy"), operatorCode}});
    while (rows.next())
        ids.append(rows.value(0).toString());
    return ids;
}

// The condition on the old state leaves qualifications in other states untouched. For a seller
// listed twice the second call finds nothing left to change, and as the row count is not checked,
// that is no error.
void suspendListedSeller(DbSession &db, const QString &taxpayerId)
{
    db.execAffected(QStringLiteral("update dy_kpzg set syzt=:new where qy_id=:qyid and syzt=:old"),
                    {{QStringLiteral("new"), QStringLiteral("02")},
                     {QStringLiteral("qyid"), taxpayerId},
                     {QStringLiteral("old"), QStringLiteral("01")}});
}

void clearIdleSellerList(DbSession &db, const QString &operatorCode)
{
    db.execAffected(QStringLiteral("delete from fh_3no where czy=:czy"),
                    {{QStringLiteral("czy"), operatorCode}});
}

// The order of the selected columns must match idleSellerColumns, and id must stay at position 7,
// counted from 0, where kIdleSellerIdColumn expects it.
platform::QueryBuilder idleSellerQuery(const QString &operatorCode)
{
    return platform::QueryBuilder(QStringLiteral("qy_id,dwmc,kyrq,zhkprq,lxdh,sjhm,dwdz,id"),
                                  QStringLiteral("from fh_3no where czy=:czy"),
                                  {{QStringLiteral("czy"), operatorCode}});
}

QString idleSellerOrder()
{
    return QStringLiteral("id");
}

QList<GridColumn> idleSellerColumns()
{
    using shell::gridColumn;
    GridColumn id = gridColumn("序号", 40);
    // The id travels with the row without being shown, so that the chosen row can be passed to
    // spareListedSeller.
    id.hidden = true;
    return {gridColumn("纳税人识别号", 130),
            gridColumn("单位名称", 200),
            gridColumn("开业日期", 90, GridColumn::Kind::Date),
            gridColumn("最后开票日期", 100, GridColumn::Kind::Date),
            gridColumn("联系电话", 100),
            gridColumn("手机号码", 100),
            gridColumn("单位地址", 200),
            id};
}

} // namespace taxpayers
