/*
 * Suspends and resumes invoicing grants by moving dy_kpzg.syzt between "01" (active) and "02"
 * (suspended), with a row in fp_kpzg_rz for each move. Suspension starts from the comparison rows
 * of one month whose jg is negative: the list query shows them, the candidates are read through
 * the same query, and the batch suspends one active grant per ticked entry. Resumption starts from
 * the grants already at "02" and works on exact grant numbers. Both batches give each entry its
 * own transaction, so one failure leaves the other entries' results standing. The single-grant
 * functions open no transaction themselves and report a lost race by throwing, so they need a
 * caller that rolls back.
 */
#include "taxpayers/QualificationSuspension.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveLocks.h"
#include "shell/SaveTransaction.h"
#include "taxpayers/ComparisonKinds.h"

#include <QSqlQuery>

namespace taxpayers {

namespace {

// Stored in ggztbz of the resumption's log row, the same column that holds the reason of a
// suspension.
const QString kResumptionReason = QStringLiteral("恢复开票资格!");

// Builds one grid column. The title is read as UTF-8, and a column is plain text unless another
// kind is given.
platform::GridColumn column(const char *title, int width,
                            platform::GridColumn::Kind kind = platform::GridColumn::Kind::Text)
{
    platform::GridColumn c;
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.kind = kind;
    // Figures are aligned right so that their digits line up; other kinds keep the alignment
    // GridColumn starts with.
    if (kind == platform::GridColumn::Kind::Number)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace

// Comparison rows of one month with a negative jg, joined to taxpayer, kind and office. The joins
// are inner, so a row whose taxpayer, kind or office has no match is not listed. With an empty
// `kindCode` a taxpayer appears once for each kind that has a negative row.
platform::QueryBuilder suspensionListQuery(int year, int month, const QString &kindCode,
                                           const shell::OfficeList &queryOffices)
{
    platform::QueryBuilder query(
        QStringLiteral("a.qy_id,a.dwmc,a.lxdh,b.nd,b.yf,c.fplxmc,b.kpje,b.sbje,b.sl,b.jg"),
        QStringLiteral("from dy_kpdw a,fp_kpsjbdmx b,bm_fplx c,dy_swjg d where a.qy_id=b.qy_id and "
                       "b.fplxbm=c.fplxbm and a.swjgbm=d.swjgbm and b.nd=:nd and b.yf=:yf and (b.jg<0)"),
        {{QStringLiteral("nd"), QString::number(year)}, {QStringLiteral("yf"), twoDigitMonth(month)}});
    // The base text already ends inside its where clause, so every added condition has to begin
    // with " and".
    if (!kindCode.isEmpty())
        query.add(QStringLiteral(" and c.fplxbm=:bm"), {{QStringLiteral("bm"), kindCode}});
    // An empty office list adds no condition, which leaves the rows of all offices in the result.
    if (!queryOffices.isEmpty()) {
        QVariantMap binds;
        queryOffices.bind(binds);
        query.add(QStringLiteral(" and d.swjgbm ") + queryOffices.fragment(), binds);
    }
    return query;
}

// Keeps the rows of one taxpayer together, ordered by kind within it.
QString suspensionListOrder()
{
    return QStringLiteral("a.qy_id,b.fplxbm");
}

// The titles follow the select list of suspensionListQuery position by position; a field added,
// dropped or moved there needs the same change here.
QList<platform::GridColumn> suspensionListColumns()
{
    using K = platform::GridColumn::Kind;
    return {column("纳税人识别号", 130),
            column("企业名称", 180),
            column("纳税人电话", 100),
            column("年度", 50),
            column("月份", 40),
            column("发票类型", 140),
            column("发票开具金额", 100, K::Number),
            column("申报金额", 100, K::Number),
            column("税率", 60, K::Number),
            column("申报情况", 100, K::Number)};
}

// The rows of the list query as entries to tick. Only the id and name are filled, the kind code
// and grant number stay empty, because a row here is a comparison and the grant is chosen later by
// suspendTaxpayer.
QList<TickedTaxpayer> suspensionCandidates(shell::AppContext &context, int year, int month,
                                           const QString &kindCode)
{
    const platform::QueryBuilder query =
        suspensionListQuery(year, month, kindCode, context.login().queryOffices);
    QList<TickedTaxpayer> found;
    // Values are read by position below: 0 is the taxpayer id and 1 the name in
    // suspensionListQuery's select list.
    QSqlQuery q = context.db().exec(query.statement(suspensionListOrder()), query.binds());
    while (q.next())
        found.append({q.value(0).toString(), q.value(1).toString(), QString(), QString()});
    return found;
}

// Turns one grant from "01" to "02" and logs it. Throws DbError unless exactly one row changed,
// before anything is logged. The grant's xgrq takes the current date, while the log row takes the
// date handed in.
void suspendGrant(platform::DbSession &db, const GrantSuspension &suspension)
{
    // The grant must still be active when the suspension reaches it.
    if (db.execAffected(QStringLiteral("update dy_kpzg set syzt=:zt,xgrq=:rq where rdwdh=:wdh and syzt=:was"),
                        {{QStringLiteral("zt"), QStringLiteral("02")},
                         {QStringLiteral("rq"), platform::DbSession::dateValue(QDate::currentDate())},
                         {QStringLiteral("wdh"), suspension.grantNo},
                         {QStringLiteral("was"), QStringLiteral("01")}}) != 1)
        throw platform::DbError(QStringLiteral("开票资格已不是正常状态"));
    // wdh is the number of this log entry and rdwdh that of the suspended grant. The rdlx value
    // "01" is what suspensionLogQuery selects on.
    db.exec(QStringLiteral("insert into fp_kpzg_rz(wdh,qy_id,fplxbm,ggztbz,rdrq,czybm,rdwdh,rdlx) "
                           "values(:wdh1,:qyid,:fplx,:bz,:rdrq,:czybm,:wdh2,:rdlx)"),
            {{QStringLiteral("wdh1"), suspension.docNo},
             {QStringLiteral("qyid"), suspension.taxpayerId},
             {QStringLiteral("fplx"), suspension.kindCode},
             {QStringLiteral("bz"), QStringLiteral("实申报金额小于应申报金额数据！")},
             {QStringLiteral("rdrq"), platform::DbSession::dateValue(suspension.logDate)},
             {QStringLiteral("czybm"), suspension.operatorCode},
             {QStringLiteral("wdh2"), suspension.grantNo},
             {QStringLiteral("rdlx"), QStringLiteral("01")}});
}

// Suspends at most one active grant of the taxpayer. False means there was nothing to suspend,
// which is no failure; a failure arrives as an exception.
bool suspendTaxpayer(platform::DbSession &db, const QString &taxpayerId, int year, int month,
                     const QString &kindCode, const QDate &approvalDate, const QString &operatorCode)
{
    // The taxpayer's register row owns its grants: two consoles suspending the taxpayer take
    // turns, and the second finds no active grant left.
    shell::lockTaxpayer(db, taxpayerId);
    QString sql = QStringLiteral("select a.rdwdh,a.fplxbm from dy_kpzg a,fp_kpsjbdmx b where "
                                 "a.qy_id=b.qy_id and b.nd=:nd and b.yf=:yf and a.syzt=:zt and "
                                 "a.qy_id=:qyid and b.jg<0");
    QVariantMap binds{{QStringLiteral("nd"), QString::number(year)},
                      {QStringLiteral("yf"), twoDigitMonth(month)},
                      {QStringLiteral("zt"), QStringLiteral("01")},
                      {QStringLiteral("qyid"), taxpayerId}};
    // Narrows the comparison rows, not the grants, since the two tables are joined by taxpayer
    // alone.
    if (!kindCode.isEmpty()) {
        sql += QStringLiteral(" and b.fplxbm=:bm");
        binds.insert(QStringLiteral("bm"), kindCode);
    }
    // The join pairs each active grant with each negative row: two grants and two rows give four
    // results. The order makes the choice definite, as only the first result, with the lowest
    // grant number, is used.
    QSqlQuery q = db.exec(sql + QStringLiteral(" order by a.rdwdh,b.fplxbm"), binds);
    if (!q.next())
        return false;
    const QString grantNo = q.value(0).toString();
    // Logged under the grant's own kind, which need not be the compared one: resumption lists
    // the suspension under the kind of the grant it brings back.
    const QString grantKind = q.value(1).toString();
    // Ends the read before the writes that follow on the same session. The two values are copied
    // out beforehand because a finished query no longer yields them.
    q.finish();
    const QString wdh = shell::getWdhDocNo(db, QStringLiteral("BD"), operatorCode);
    suspendGrant(db, {grantNo, taxpayerId, grantKind, wdh, approvalDate, operatorCode});
    return true;
}

// Runs suspendTaxpayer for each entry and sorts the results. With three entries, one suspended,
// one without an active grant and one that throws, `changed` is 1 and `failedNames` holds one
// name; the entry without a grant is counted nowhere.
BatchOutcome suspendGrants(shell::AppContext &context, const QList<TickedTaxpayer> &taxpayers, int year,
                           int month, const QString &kindCode, const QDate &approvalDate)
{
    platform::DbSession &db = context.db();
    const QString operatorCode = context.login().currentOperatorCode;
    BatchOutcome outcome;
    for (const TickedTaxpayer &taxpayer : taxpayers) {
        // Set from inside the save step, because the number of saved steps cannot tell a
        // suspension from an entry that had nothing to suspend.
        bool passedOver = false;
        const int saved = shell::SaveEachInTransaction(
            db, 1,
            [&](int) {
                passedOver =
                    !suspendTaxpayer(db, taxpayer.id, year, month, kindCode, approvalDate, operatorCode);
            },
            [&](int, const QString &reason) {
                outcome.failureReasons << taxpayer.name + QStringLiteral("：") + reason;
            });
        if (saved == 0)
            outcome.failedNames << taxpayer.name;
        else if (!passedOver)
            ++outcome.changed;
    }
    return outcome;
}

// Suspended grants of one kind, matched by the kind's name, within the operator's operate offices.
// All four fields are filled here, as resumeGrant needs the kind code and grant number. A taxpayer
// with two such grants gives two entries.
QList<TickedTaxpayer> suspendedGrants(shell::AppContext &context, const QString &kindName)
{
    const shell::OfficeList &offices = context.login().operateOffices;
    QVariantMap binds{{QStringLiteral("zt"), QStringLiteral("02")},
                      {QStringLiteral("fplxmc"), platform::DbSession::keyText(kindName)}};
    offices.bind(binds);
    QString sql =
        QStringLiteral("select a.qy_id,b.dwmc,a.fplxbm,a.rdwdh from dy_kpzg a,dy_kpdw b,dy_swjg c,bm_fplx d "
                       "where a.qy_id=b.qy_id and b.swjgbm=c.swjgbm and a.fplxbm=d.fplxbm and "
                       "a.syzt=:zt and d.fplxmc=:fplxmc");
    if (!offices.isEmpty())
        sql += QStringLiteral(" and c.swjgbm ") + offices.fragment();
    QList<TickedTaxpayer> found;
    QSqlQuery q = context.db().exec(sql + QStringLiteral(" order by a.qy_id asc,a.rdwdh"), binds);
    while (q.next())
        found.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return found;
}

// Only log rows with rdlx "01" are selected, so resumptions, which are written with "02", do not
// show.
platform::QueryBuilder suspensionLogQuery(const QString &kindName)
{
    return platform::QueryBuilder(
        QStringLiteral("a.qy_id,b.dwmc,c.fplxmc,a.ggztbz,a.rdrq"),
        QStringLiteral("from fp_kpzg_rz a,dy_kpdw b,bm_fplx c,dy_swjg d where a.qy_id=b.qy_id and "
                       "b.swjgbm=d.swjgbm and a.fplxbm=c.fplxbm and a.rdlx=:lx and c.fplxmc=:mc"),
        {{QStringLiteral("lx"), QStringLiteral("01")},
         {QStringLiteral("mc"), platform::DbSession::keyText(kindName)}});
}

// Same order as the select list of suspensionLogQuery.
QList<platform::GridColumn> suspensionLogColumns()
{
    return {column("纳税人识别号", 130), column("单位名称", 180), column("发票类型", 140),
            column("暂停开票原因", 200), column("认定日期", 90, platform::GridColumn::Kind::Date)};
}

// Logs the resumption under a new "HF" number, then turns the grant back to "01". `grant` must
// come from suspendedGrants, since entries from suspensionCandidates carry no grant number to find
// the row by.
void resumeGrant(platform::DbSession &db, const TickedTaxpayer &grant, const QString &operatorCode)
{
    const QString wdh = shell::getWdhDocNo(db, QStringLiteral("HF"), operatorCode);
    db.exec(QStringLiteral("insert into fp_kpzg_rz(wdh,qy_id,fplxbm,ggztbz,rdrq,czybm,rdwdh,rdlx) "
                           "values(:wdh,:qyid,:fplxbm,:ggztbz,:rdrq,:czybm,:rdwdh,:rdlx)"),
            {{QStringLiteral("wdh"), wdh},
             {QStringLiteral("qyid"), grant.id},
             {QStringLiteral("fplxbm"), grant.kindCode},
             {QStringLiteral("ggztbz"), kResumptionReason},
             {QStringLiteral("rdrq"), platform::DbSession::dateValue(QDate::currentDate())},
             {QStringLiteral("czybm"), operatorCode},
             {QStringLiteral("rdwdh"), QString()},
             {QStringLiteral("rdlx"), QStringLiteral("02")}});
    // Only grants still suspended come back; one resumed meanwhile (the update waits for the
    // console that resumes it) is a failure, and the log row goes with it.
    if (db.execAffected(
            QStringLiteral("update dy_kpzg set syzt=:zt,hfrq=:rq where rdwdh=:rdwdh and syzt=:was"),
            {{QStringLiteral("zt"), QStringLiteral("01")},
             {QStringLiteral("rq"), platform::DbSession::dateValue(QDate::currentDate())},
             {QStringLiteral("rdwdh"), grant.grantNo},
             {QStringLiteral("was"), QStringLiteral("02")}}) != 1)
        throw platform::DbError(QStringLiteral("开票资格已不是暂停状态"));
}

// One transaction per grant. Unlike suspension there is no passed-over result: a grant that is no
// longer suspended throws and is listed as failed.
BatchOutcome resumeGrants(shell::AppContext &context, const QList<TickedTaxpayer> &taxpayers)
{
    platform::DbSession &db = context.db();
    const QString operatorCode = context.login().currentOperatorCode;
    BatchOutcome outcome;
    for (const TickedTaxpayer &taxpayer : taxpayers) {
        const int saved = shell::SaveEachInTransaction(
            db, 1, [&](int) { resumeGrant(db, taxpayer, operatorCode); },
            [&](int, const QString &reason) {
                outcome.failureReasons << taxpayer.name + QStringLiteral("：") + reason;
            });
        if (saved == 0)
            outcome.failedNames << taxpayer.name;
        else
            ++outcome.changed;
    }
    return outcome;
}

} // namespace taxpayers
