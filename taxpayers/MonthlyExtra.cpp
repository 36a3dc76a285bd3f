/*
 * Grants a taxpayer an extra invoicing allowance for the current month and lists the extras
 * already granted. The dialog's path runs from the typed id to the unit name and the kinds held,
 * then to the grant that started last and the amounts used this month, and ends in the save. The
 * save repeats the checks of right, kind and grant under a row lock, because the earlier lookups
 * ran outside its transaction. Nothing is kept between calls: id, kind and grant number travel as
 * arguments, and the database holds the rest.
 */
#include "taxpayers/MonthlyExtra.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/GridColumns.h"
#include "shell/QueryFilters.h"
#include "shell/SaveLocks.h"
#include "taxpayers/QualificationChange.h"

#include <exception>

using platform::DbSession;

namespace taxpayers {

namespace {

const QString kExtraFailed = QStringLiteral("数据保存失败！");
const QString kMonthTaken = QStringLiteral("该月数据已存在！");

// The reason goes on a second line under the general failure text. Refusals for a missing right or
// a taken month bypass this helper and show their own sentence alone.
Outcome refused(const QString &reason)
{
    return {false, kExtraFailed + QLatin1Char('\n') + reason};
}

// An entry's position is the conditionIndex that extraQuery receives. A new entry also needs the
// count passed there raised from 2.
const platform::QueryCondition kExtraConditions[] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"单位名称", " and a.dwmc like :dwmc", "dwmc"},
};

} // namespace

Outcome findExtraTaxpayer(DbSession &db, const shell::OfficeList &operateOffices, const QString &taxpayerId,
                          QString *unitName, QList<GrantKind> *kinds)
{
    // An empty id gives false with an empty message, unlike the refusal below, which carries text
    // to show.
    if (taxpayerId.isEmpty())
        return {false, QString()};
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    // The right is settled before the name or the grants are read, so a refused caller gets
    // neither.
    if (!shell::hasOperateRight(db, operateOffices, id))
        return {false, QStringLiteral("您没有该户的操作权限！")};
    if (unitName) {
        *unitName = db.scalar(QStringLiteral("select dwmc from dy_kpdw where qy_id=:qyid"),
                              {{QStringLiteral("qyid"), id}})
                        .toString();
    }
    // Two grants of one kind give two entries, side by side because of the order. Entries are
    // appended, so whatever the list held before stays in front.
    QSqlQuery rows =
        db.exec(QStringLiteral("select b.fplxmc,a.fplxbm from dy_kpzg a,bm_fplx b where a.fplxbm=b.fplxbm "
                               "and a.qy_id=:qyid order by a.fplxbm,a.rdwdh"),
                {{QStringLiteral("qyid"), id}});
    while (kinds && rows.next())
        kinds->append({rows.value(0).toString(), rows.value(1).toString()});
    return {true, QString()};
}

QString kindCodeOf(DbSession &db, const QString &kindName)
{
    // Should several codes share a name, the order makes the lowest code win.
    const QVariant code =
        db.scalar(QStringLiteral("select fplxbm from bm_fplx where fplxmc=:mc order by fplxbm"),
                  {{QStringLiteral("mc"), DbSession::keyText(kindName)}});
    return code.isValid() ? code.toString() : QString();
}

std::optional<GrantLimits> loadGrantLimits(DbSession &db, const QString &taxpayerId, const QString &kindCode)
{
    // The latest start comes first and the higher grant number breaks a tie. Of grants starting 1
    // January and 1 July the July one is taken, even while its start is still ahead, as today's
    // date plays no part.
    QSqlQuery q = db.exec(QStringLiteral("select rdwdh,fplxbm,ykpje,yzfje from dy_kpzg where qy_id=:qyid and "
                                         "fplxbm=:fplxbm order by yxrqq desc,rdwdh desc"),
                          {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                           {QStringLiteral("fplxbm"), kindCode}});
    if (kindCode.isEmpty() || !q.next())
        return std::nullopt;
    return GrantLimits{q.value(0).toString(), shell::generalNumber(q.value(2)),
                       shell::generalNumber(q.value(3))};
}

MonthTotals monthTotals(DbSession &db, const QString &taxpayerId, const QString &kindCode, const QDate &today)
{
    // On 17 May the range runs from 1 May through 17 May. Issued amounts are picked by kprq;
    // voided ones come from a table of their own and are picked by zfrq.
    const QDate first(today.year(), today.month(), 1);
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    // Invoices and voids count up to the end of today.
    const QVariant issued = db.scalar(
        QStringLiteral(
            "select sum(kpje) from fp_fptkzb where fplxbm=:lx and kprq>=:rq1 and kprq<=:rq2 and qy_id=:qyid"),
        {{QStringLiteral("lx"), kindCode},
         {QStringLiteral("rq1"), DbSession::dateTimeValue(shell::StartOfDay(first))},
         {QStringLiteral("rq2"), DbSession::dateTimeValue(shell::EndOfDay(today))},
         {QStringLiteral("qyid"), id}});
    const QVariant voided = db.scalar(
        QStringLiteral(
            "select sum(kpje) from fp_fptkzf where fplxbm=:lx and zfrq>=:rq1 and zfrq<=:rq2 and qy_id=:qyid"),
        {{QStringLiteral("lx"), kindCode},
         {QStringLiteral("rq1"), DbSession::dateTimeValue(shell::StartOfDay(first))},
         {QStringLiteral("rq2"), DbSession::dateTimeValue(shell::EndOfDay(today))},
         {QStringLiteral("qyid"), id}});
    // sum() over no rows is NULL rather than 0, so the issued figure is filled in as "0" here,
    // while the voided one may stay empty.
    const QString issuedText = shell::generalNumber(issued);
    return {issuedText.isEmpty() ? QStringLiteral("0") : issuedText, shell::generalNumber(voided)};
}

QDate lastDayOfMonth(const QDate &day)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = day.year();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month() - 1 is the index, so the date must be valid. February 2024 gives 29, as 2024 divides
    // by 4 and not by 100; 1900 gives 28, and 2000 gives 29 because it divides by 400.
    const int last = day.month() == 2 && leap ? 29 : days[day.month() - 1];
    return QDate(year, day.month(), last);
}

Outcome saveMonthlyExtra(DbSession &db, const shell::OfficeList &operateOffices, const QString &operatorCode,
                         const ExtraInput &input, const QDate &today, QString *documentNumber)
{
    const QString id = DbSession::keyText(input.confirmedId.trimmed());
    const QString grantNo = DbSession::keyText(input.grantNo.trimmed());
    // Missing keys and bad amounts are turned away before the transaction opens, so no row is
    // locked for input that could not be saved.
    if (id.isEmpty() || grantNo.isEmpty())
        return refused(QStringLiteral("没有载入该纳税人该发票类型的认定资格"));
    // "500.00" becomes 500 and "500.50" gives none, since the extras are stored in whole yuan.
    const std::optional<qint64> extra = wholeYuanAmount(input.extraAmount);
    const std::optional<qint64> extraVoid = wholeYuanAmount(input.extraVoidAmount);
    if (!extra || !extraVoid)
        return refused(QStringLiteral("追加金额须为整数"));
    // The first of the month stands for the month itself: the duplicate check and the insert both
    // use it as yxrqq. For 10 February 2024 the row runs from 2024-02-01 to 2024-02-29.
    const QDate first(today.year(), today.month(), 1);
    const QDate last = lastDayOfMonth(today);
    // Declared outside the try so that documentNumber is set only after the commit; a failed save
    // leaves the caller's string untouched.
    QString number;
    try {
        platform::ScopedTransaction transaction(db);
        // Lock the taxpayer's register row, so that two consoles granting its extra take turns
        // and the second sees the first's row (the month's key refuses a second one all the same).
        if (!shell::lockTaxpayer(db, id))
            return refused(QStringLiteral("没有载入该纳税人该发票类型的认定资格"));
        if (!shell::hasOperateRight(db, operateOffices, id))
            return {false, QStringLiteral("您没有该户的操作权限！")};
        // The input holds the kind's name, so its code is looked up afresh. The grant must then
        // match number, taxpayer and kind together, which refuses a number left over from another
        // taxpayer or kind.
        const QString kind = kindCodeOf(db, input.kindName);
        if (kind.isEmpty() ||
            !db.exists(
                QStringLiteral("select rdwdh from dy_kpzg where rdwdh=:wdh and qy_id=:qyid and fplxbm=:lx"),
                {{QStringLiteral("wdh"), grantNo},
                 {QStringLiteral("qyid"), id},
                 {QStringLiteral("lx"), kind}}))
            return refused(QStringLiteral("没有载入该纳税人该发票类型的认定资格"));
        // CheckMonthFree
        if (db.exists(
                QStringLiteral("select wdh from dy_kpzgmx where yxrqq=:rq1 and qy_id=:qyid and fplxbm=:lx"),
                {{QStringLiteral("rq1"), DbSession::dateValue(first)},
                 {QStringLiteral("qyid"), id},
                 {QStringLiteral("lx"), kind}}))
            return {false, kMonthTaken};
        // Drawn after the checks have passed, so a refused save does not get as far as the
        // operator's counter.
        number = shell::nextOperatorDocNo(db, QStringLiteral("RD"), operatorCode, today);
        // fwdh carries the grant's number, which extraQuery joins back to rdwdh; without that link
        // the extra would not be listed.
        db.exec(
            QStringLiteral("insert into dy_kpzgmx(wdh,qy_id,fwdh,yxrqq,yxrqz,kpje,zfje,fplxbm,bz,lrrq,czybm) "
                           "values(:wdh,:qyid,:fwdh,:yxrqq,:yxrqz,:kpje,:zfje,:lx,:bz,:lrrq,:czybm)"),
            {{QStringLiteral("wdh"), number},
             {QStringLiteral("qyid"), id},
             {QStringLiteral("fwdh"), grantNo},
             {QStringLiteral("yxrqq"), DbSession::dateValue(first)},
             {QStringLiteral("yxrqz"), DbSession::dateValue(last)},
             {QStringLiteral("kpje"), *extra},
             {QStringLiteral("zfje"), *extraVoid},
             {QStringLiteral("lx"), kind},
             {QStringLiteral("bz"), input.opinion},
             {QStringLiteral("lrrq"), DbSession::dateValue(today)},
             {QStringLiteral("czybm"), operatorCode}});
        transaction.commit();
    } catch (const platform::DbError &error) {
        // A database error adds its message to the refusal; other standard exceptions fall to the
        // handler below and give the general text alone.
        return refused(error.message());
    } catch (const std::exception &) {
        return {false, kExtraFailed};
    }
    if (documentNumber)
        *documentNumber = number;
    return {true, QStringLiteral("数据保存成功！")};
}

platform::QueryBuilder extraQuery(const ExtraQueryFilter &filter, const shell::OfficeList &queryOffices)
{
    // An extra is listed only if its grant, kind, limit, operator and office rows all exist, since
    // the joins are inner ones. The date range is on lrrq, the day the extra was entered, not on
    // the month it covers.
    platform::QueryBuilder query(
        QStringLiteral(
            "a.qy_id,a.dwmc,c.fplxmc,d.xkje,b.ykpje,b.yzfje,e.kpje,e.zfje,e.yxrqq,e.yxrqz,f.czymc,e.lrrq"),
        QStringLiteral("from dy_kpdw a,dy_kpzg b,bm_fplx c,dy_kpxe d,dy_kpzgmx e,dy_czy f,dy_swjg g where "
                       "a.qy_id=b.qy_id and b.fplxbm=c.fplxbm and b.kpxebm=d.xebm and b.rdwdh=e.fwdh and "
                       "e.czybm=f.czybm and a.swjgbm=g.swjgbm and e.lrrq>=:rq1 and e.lrrq<=:rq2"));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(filter.from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(filter.to));
    if (!filter.conditionText.isEmpty()) {
        // Index 0, the taxpayer id, is matched by equality and other indexes go to addLike, so
        // reordering the condition table would change how each one is matched.
        if (filter.conditionIndex == 0)
            query.addEquals(kExtraConditions, 2, 0, filter.conditionText);
        else
            query.addLike(kExtraConditions, 2, filter.conditionIndex, filter.conditionText);
    }
    if (!filter.kindName.isEmpty())
        query.add(QStringLiteral(" and c.fplxmc=:fplxmc"), {{QStringLiteral("fplxmc"), filter.kindName}});
    static constexpr shell::OfficeFilter kOffice{" and g.swjgmc=:mc", "mc", " and g.swjgbm"};
    shell::addOfficeFilter(query, kOffice, filter.allOffices, filter.officeName, queryOffices);
    return query;
}

QString extraQueryOrder()
{
    // Extras entered on one day have the same lrrq, so the document number settles their order.
    return QStringLiteral("e.lrrq,e.wdh");
}

QList<platform::GridColumn> extraQueryColumns()
{
    using platform::GridColumn;
    using shell::gridColumn;
    using shell::wholeNumberColumn;
    const GridColumn::Kind date = GridColumn::Kind::Date;
    // These follow the select list of extraQuery one for one, twelve columns for twelve
    // expressions; a change to either needs the same change in the other.
    QList<GridColumn> columns{
        gridColumn("纳税人识别号", 130),
        gridColumn("单位名称", 200),
        gridColumn("发票类型", 150),
        wholeNumberColumn("单张开票限额", 90),
        wholeNumberColumn("月开票限额", 90),
        wholeNumberColumn("月作废限额", 90),
        wholeNumberColumn("追加开票额", 90),
        wholeNumberColumn("追加作废额", 90),
        gridColumn("有效期起", 90, date),
        gridColumn("有效期止", 90, date),
        gridColumn("认定人", 80),
        gridColumn("认定日期", 90, date),
    };
    columns[0].footer = GridColumn::Footer::Label;
    columns[1].footer = GridColumn::Footer::Count;
    return columns;
}

} // namespace taxpayers
