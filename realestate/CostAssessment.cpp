/*
 * Lists developers and their projects for assessment, assesses one project, and reads a stored
 * assessment back. assessProject() is the core: it claims the project by changing pgbz, draws a
 * number, writes a header, then compares the project's cost rows with their budget and with a
 * yearly warning value. costRows() and warningValue() hide the differences between main and
 * auxiliary works from that loop. Failures leave as exceptions after some rows may have been
 * written, so the caller has to own a transaction and roll it back.
 */
#include "realestate/CostAssessment.h"

#include "platform/db/DbSession.h"
#include "realestate/RealEstateCodes.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"

#include <QSqlQuery>

namespace realestate {

namespace {

using platform::DbSession;

// One cost row of the project as the assessment reads it.
struct CostRow
{
    QString name;
    // Kept as read, so that a null date is stored as null again; it is converted only to find the
    // year.
    QVariant started;
    double budget = 0;
    double final = 0;
    double average = 0;
    QString item;
    // Filled for main works only; auxiliary rows leave it empty and are stored with an empty jgbm.
    QString structure;
};

// Reads by column position, so the select list and this code must change together. Main works have
// two name columns where auxiliary works have one, which shifts the rest by one: the start date is
// column 2 for main works and column 1 for auxiliary works. A null amount is read as 0.
QList<CostRow> costRows(DbSession &db, const QString &sql, const QString &key, bool main)
{
    QList<CostRow> rows;
    QSqlQuery q = db.exec(sql, {{QStringLiteral("k"), key}});
    while (q.next()) {
        CostRow r;
        r.name = main ? q.value(0).toString() + q.value(1).toString() : q.value(0).toString();
        const int o = main ? 1 : 0;
        r.started = q.value(1 + o);
        r.budget = q.value(2 + o).toDouble();
        r.final = q.value(3 + o).toDouble();
        r.average = q.value(4 + o).toDouble();
        r.item = q.value(5 + o).toString();
        r.structure = main ? q.value(7).toString() : QString();
        rows.append(r);
    }
    return rows;
}

// Main works are looked up by item, structure and year, auxiliary works by item and year alone. A
// lookup without a result gives 0, which the caller refuses just like a stored zero.
double warningValue(DbSession &db, const CostRow &row, bool main, int year)
{
    QVariantMap binds{{QStringLiteral("xm"), row.item}, {QStringLiteral("nd"), QString::number(year)}};
    QVariant value;
    if (main) {
        binds.insert(QStringLiteral("jg"), row.structure);
        value = db.scalar(
            QStringLiteral("select yjcs from dy_xxbdc_jayjz where cbxmbm=:xm and fwjgbm=:jg and nd=:nd"
                           " order by wdh"),
            binds);
    } else {
        value = db.scalar(
            QStringLiteral("select yjcs from dy_xxbdc_fsyjz where fsxmcb=:xm and nd=:nd order by wdh"),
            binds);
    }
    return value.isValid() ? value.toDouble() : 0.0;
}

} // namespace

// The join with dy_kpzg can match one developer several times, hence the distinct.
QList<AssessedDeveloper> assessableDevelopers(DbSession &db, const shell::OfficeList &bookOffices)
{
    QVariantMap binds{{QStringLiteral("lx"), QString::fromLatin1(kSaleInvoiceKind)},
                      {QStringLiteral("zt"), QStringLiteral("01")}};
    QString sql =
        QStringLiteral("select distinct a.dwmc,a.qy_id from dy_kpdw a,dy_kpzg b where a.qy_id=b.qy_id"
                       " and b.fplxbm=:lx and a.zt=:zt");
    if (!bookOffices.isEmpty()) {
        // The prefix "jz" must be the same in bind() and fragment(), since it ties the
        // placeholders in the SQL to their values.
        bookOffices.bind(binds, QStringLiteral("jz"));
        sql += QStringLiteral(" and a.swjgbm") + bookOffices.fragment(QStringLiteral("jz"));
    }
    QList<AssessedDeveloper> developers;
    QSqlQuery q = db.exec(sql + QStringLiteral(" order by a.qy_id"), binds);
    while (q.next())
        developers.append({q.value(1).toString(), q.value(0).toString()});
    return developers;
}

// A pgbz other than the assessed code, null included, lists the project as not assessed.
QList<CostProject> developerProjects(DbSession &db, const QString &qyId)
{
    QList<CostProject> projects;
    QSqlQuery q = db.exec(QStringLiteral("select wdh,xmmc,pgbz from hs_tdcb where qy_id=:qyid order by wdh"),
                          {{QStringLiteral("qyid"), qyId}});
    while (q.next())
        projects.append({q.value(0).toString(), q.value(1).toString(),
                         DbSession::keyText(q.value(2).toString()) == QLatin1String(kLedgerAssessed)});
    return projects;
}

QString alreadyAssessedText()
{
    return QStringLiteral("该项目已做评估");
}

// The answer can be out of date by the time the user acts on it, so assessProject() tests pgbz
// again in its update.
bool isAwaitingAssessment(DbSession &db, const QString &projectKey)
{
    return db.exists(QStringLiteral("select wdh from hs_tdcb where wdh=:k and pgbz=:bz"),
                     {{QStringLiteral("k"), projectKey}, {QStringLiteral("bz"), QStringLiteral("0")}});
}

QString assessProject(DbSession &db, const QString &k, const QString &operatorCode, const QDate &today)
{
    const QVariantMap key{{QStringLiteral("k"), k}};
    // The claim: only one console turns the project from not assessed to assessed.
    if (db.execAffected(QStringLiteral("update hs_tdcb set pgbz=:bz where wdh=:k and pgbz=:was"),
                        {{QStringLiteral("k"), k},
                         {QStringLiteral("bz"), QString::fromLatin1(kLedgerAssessed)},
                         {QStringLiteral("was"), QStringLiteral("0")}}) != 1)
        throw AssessmentError(alreadyAssessedText().toStdString());
    const QString number = shell::nextOperatorDocNo(db, QStringLiteral("pg"), operatorCode, today);

    QSqlQuery h =
        db.exec(QStringLiteral("select a.qy_id,b.dwmc,a.xmmc,a.xmdz,a.xmjzmj,a.xmzdmj,a.tdje from hs_tdcb a,"
                               "dy_kpdw b where a.qy_id=b.qy_id and a.wdh=:k"),
                key);
    // The inner join gives no row when the developer is absent from dy_kpdw. The project is
    // already claimed at this point, so only the caller's rollback makes it assessable again.
    if (!h.next())
        throw AssessmentError(QStringLiteral("该项目的开发企业未登记").toStdString());
    db.exec(QStringLiteral("insert into jk_xxbdc_zb(wdh_cbjk,qy_id,dwmc,xmmc,xmdz,jzmj,zdmj,tdjk)"
                           " values(:n,:qyid,:dwmc,:xmmc,:xmdz,:jzmj,:zdmj,:tdjk)"),
            {{QStringLiteral("n"), number},
             {QStringLiteral("qyid"), h.value(0)},
             {QStringLiteral("dwmc"), h.value(1)},
             {QStringLiteral("xmmc"), h.value(2)},
             {QStringLiteral("xmdz"), h.value(3)},
             {QStringLiteral("jzmj"), h.value(4).toDouble()},
             {QStringLiteral("zdmj"), h.value(5).toDouble()},
             {QStringLiteral("tdjk"), h.value(6).toDouble()}});

    const QList<CostRow> main = costRows(
        db,
        QStringLiteral(
            "select b.cbxmmc,c.jgmc,a.kgrq,a.ysje,a.jsje,a.pzzj,a.cbxmbm,a.fwjgbm from hs_jagcmx a,dy_cbxm b,"
            "dy_fwjg c where a.cbxmbm=b.cbxmbh and a.fwjgbm=c.jgbh and a.wdh_xm=:k"
            " order by a.kgrq,a.cbxmbm,a.fwjgbm"),
        k, true);
    const QList<CostRow> auxiliary = costRows(
        db,
        QStringLiteral("select b.fsgcmc,a.kgrq,a.ysje,a.jsje,a.pzzj,a.fsgcbm from hs_fsgcmx a, dy_fsgc b"
                       " where a.fsgcbm=b.fsgcbm and a.wdh_xmbm=:k order by a.kgrq,a.fsgcbm"),
        k, false);
    // The row number runs on across both lists and is not restarted: with two main rows and one
    // auxiliary row, the auxiliary row gets number 3.
    int n = 0;
    for (const QList<CostRow> *rows : {&main, &auxiliary}) {
        // Comparing the addresses tells which list is being walked; it selects the warning table
        // and the xmbz mark.
        const bool isMain = rows == &main;
        for (const CostRow &r : *rows) {
            ++n;
            const QDateTime started = DbSession::toDateTime(r.started);
            // The budget is a divisor below, so zero has to be refused before the insert. The test
            // is made in cents, so a fraction too small to count as a cent is refused too.
            if (shell::toCents(r.budget) == 0)
                throw AssessmentError(QStringLiteral("%1的预算金额为0").arg(r.name).toStdString());
            // Without a valid start date there is no year to look up; the value is then 0 and the
            // row is refused below, with the year left blank in the message.
            const double w = started.isValid() ? warningValue(db, r, isMain, started.date().year()) : 0.0;
            // The warning value is a divisor as well. One test covers a missing entry, a stored
            // zero and a missing start date.
            if (shell::toCents(w) == 0)
                throw AssessmentError(
                    QStringLiteral("%1没有%2年的预警值")
                        .arg(r.name, started.isValid() ? QString::number(started.date().year()) : QString())
                        .toStdString());
            // Amount differences are taken between whole cents, which keeps binary rounding noise
            // out of the stored values, while rates are computed from the doubles. An average of
            // 1100 against a warning value of 1000 is stored as a difference of 100 and a rate of
            // 10 percent.
            db.exec(QStringLiteral(
                        "insert into jk_xxbdc_mx(wdh_cbjk,wdxh,jklr,kgsj,ysje,jsje,jszj,ysjscy,ysjscyl,"
                        "jsjjcy,jsjjcyl,xmbm,jgbm,xmbz) values(:n,:xh,:jklr,:kgsj,:ysje,:jsje,:jszj,"
                        ":ysjscy,:ysjscyl,:jsjjcy,:jsjjcyl,:xmbm,:jgbm,:xmbz)"),
                    {{QStringLiteral("n"), number},
                     {QStringLiteral("xh"), n},
                     {QStringLiteral("jklr"), r.name},
                     {QStringLiteral("kgsj"), r.started},
                     {QStringLiteral("ysje"), r.budget},
                     {QStringLiteral("jsje"), r.final},
                     {QStringLiteral("jszj"), r.average},
                     {QStringLiteral("ysjscy"),
                      shell::centsToValue(shell::toCents(r.final) - shell::toCents(r.budget))},
                     {QStringLiteral("ysjscyl"), (r.final - r.budget) / (-r.budget) * 100},
                     {QStringLiteral("jsjjcy"),
                      shell::centsToValue(shell::toCents(r.average) - shell::toCents(w))},
                     {QStringLiteral("jsjjcyl"), (r.average - w) / w * 100},
                     {QStringLiteral("xmbm"), r.item},
                     {QStringLiteral("jgbm"), r.structure},
                     {QStringLiteral("xmbz"), isMain ? QStringLiteral("1") : QStringLiteral("0")}});
        }
    }
    // One set of binds serves both updates. They come after the loop, so the cost rows are marked
    // only once the checks on them have passed.
    const QVariantMap used{{QStringLiteral("bz"), QString::fromLatin1(kCostRowUsed)},
                           {QStringLiteral("k"), k}};
    db.exec(QStringLiteral("update hs_jagcmx set sybz=:bz where wdh_xm=:k"), used);
    db.exec(QStringLiteral("update hs_fsgcmx set sybz=:bz where wdh_xmbm=:k"), used);
    return number;
}

// Searches by developer and project name, because the stored header holds no project key. With
// several matches the lowest number is returned, with none std::nullopt.
std::optional<AssessmentHeader> storedAssessment(DbSession &db, const QString &qyId,
                                                 const QString &projectName)
{
    QSqlQuery q =
        db.exec(QStringLiteral("select wdh_cbjk,qy_id,dwmc,xmmc,xmdz,jzmj,zdmj,tdjk from jk_xxbdc_zb"
                               " where qy_id=:qyid and xmmc=:xmmc order by wdh_cbjk"),
                {{QStringLiteral("qyid"), qyId}, {QStringLiteral("xmmc"), projectName}});
    if (!q.next())
        return std::nullopt;
    return AssessmentHeader{q.value(0).toString(),
                            q.value(1).toString(),
                            q.value(2).toString(),
                            q.value(3).toString(),
                            q.value(4).toString(),
                            shell::generalNumber(q.value(5)),
                            shell::generalNumber(q.value(6)),
                            shell::generalNumber(q.value(7))};
}

} // namespace realestate
