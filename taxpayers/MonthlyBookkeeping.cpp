/*
 * Books one month of one invoice kind: it sums the invoices per taxpayer, fetches what each
 * declared from the service bus, and stores both with their difference as a run of one header row
 * in fp_kpsjbdzb and numbered detail rows in fp_kpsjbdmx. BookingLine carries a taxpayer through
 * these steps, first with the invoiced sum, then with the declared sums added. A reversal deletes
 * the latest run again. Booking and reversing both look only at the operator's bookkeeping offices
 * and lock the kind's row in bm_fplx before they write. Amounts are added up in whole cents and
 * turned back into values when stored.
 */
#include "taxpayers/MonthlyBookkeeping.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusClient.h"
#include "taxpayers/ComparisonKinds.h"

#include <QSqlQuery>

#include <stdexcept>

namespace taxpayers {

namespace {

// The joins every statement of the bookkeeping narrows to the bookkeeping jurisdiction by.
const QString kRunJoin = QStringLiteral(" from fp_kpsjbdzb a,fp_kpsjbdmx b,dy_kpdw c,dy_swjg d"
                                        " where a.wdh=b.wdh and b.qy_id=c.qy_id and c.swjgbm=d.swjgbm");

// Raises the bookkeeping's own refusals as DbError, so that they take the same path as database
// errors: the catch blocks in book, or the end of the transaction.
[[noreturn]] void fail(const QString &reason)
{
    throw platform::DbError(reason);
}

// An amount element of a declaration record; empty counts as 0.
qint64 amountCents(const QString &text, const QString &element, const QString &taxpayerId)
{
    // The text is read in the C locale, so "1234.50" gives 123450 cents, while "1,234.50" is
    // refused with the taxpayer and element named.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("纳税人%1的申报数据%2不是数字：%3").arg(taxpayerId, element, trimmed));
    return shell::toCents(value);
}

// Whether the kind's month has a run with a row of a taxpayer of `offices` (all when empty).
bool bookedInJurisdiction(platform::DbSession &db, const shell::OfficeList &offices, int year, int month,
                          const QString &kindCode)
{
    // The month is compared as two-digit text, March as "03", but the year as a number.
    QVariantMap binds{{QStringLiteral("yf1"), twoDigitMonth(month)},
                      {QStringLiteral("nd1"), year},
                      {QStringLiteral("lxbm"), platform::DbSession::keyText(kindCode)}};
    offices.bind(binds);
    // The join runs through the detail rows to reach the office, so a header without details does
    // not count as booked. One month and kind can therefore have several runs, each for other
    // offices.
    QString sql = QStringLiteral("select a.rq") + kRunJoin +
                  QStringLiteral(" and a.yf=:yf1 and a.nd=:nd1 and a.fplxbm=:lxbm");
    if (!offices.isEmpty())
        sql += QStringLiteral(" and d.swjgbm ") + offices.fragment();
    return db.exists(sql, binds);
}

} // namespace

MonthlyBookkeeping::MonthlyBookkeeping(shell::AppContext &context, QWidget *window)
    : m_context(context), m_window(window)
{}

// Reads the header rows alone, without the office condition that book applies, so a run made for
// other offices counts too. With several runs the date comes from the one with the lowest wdh.
BookingStatus MonthlyBookkeeping::status(int year, int month, const QString &kindCode)
{
    BookingStatus result;
    QSqlQuery q = m_context.db().exec(
        QStringLiteral("select wdh,rq from fp_kpsjbdzb where nd=:yy and yf=:mm and fplxbm=:bm order by wdh"),
        {{QStringLiteral("yy"), year},
         {QStringLiteral("mm"), twoDigitMonth(month)},
         {QStringLiteral("bm"), platform::DbSession::keyText(kindCode)}});
    if (q.next()) {
        result.booked = true;
        result.bookedOn = platform::DbSession::toDateTime(q.value(1)).date();
    }
    return result;
}

// Goes from cheap checks to slow work: the kind code, an early look for an existing run, the
// invoice totals, the declarations, and last the one transaction that writes. Every exit before
// that leaves written as BookingOutcome sets it, with the operator told by a message or through
// the outcome's lines.
BookingOutcome MonthlyBookkeeping::book(int year, int month, const QString &kindCode,
                                        const Progress &progress)
{
    BookingOutcome outcome;
    platform::Prompter &prompter = m_context.prompter();
    platform::DbSession &db = m_context.db();
    bool isNumber = false;
    // Called here only to learn whether the code is a number; writeBookingRun asks for the rate
    // itself.
    comparisonRate(kindCode, &isNumber);
    if (!isNumber) {
        prompter.message(m_window, QStringLiteral("发票类型代码“%1”不是整数").arg(kindCode));
        return outcome;
    }
    // Saves the operator a long round of service calls for a month that is already booked. It does
    // not decide the matter, as another console may book meanwhile; writeBookingRun looks again
    // under the lock.
    try {
        if (bookedInJurisdiction(db, m_context.login().bookOffices, year, month, kindCode)) {
            prompter.message(m_window, QStringLiteral("本月已记帐！"));
            return outcome;
        }
    } catch (const platform::DbError &e) {
        prompter.message(m_window, QStringLiteral("记帐失帐！\n") + e.message());
        return outcome;
    }

    const shell::OfficeList &offices = m_context.login().bookOffices;
    const shell::DateTimeRange range = shell::monthRange(year, month);
    QVariantMap binds{{QStringLiteral("rq1"), platform::DbSession::dateTimeValue(range.from)},
                      {QStringLiteral("rq2"), platform::DbSession::dateTimeValue(range.to)},
                      {QStringLiteral("zt"), QStringLiteral("01")},
                      {QStringLiteral("bm"), platform::DbSession::keyText(kindCode)}};
    offices.bind(binds);
    // Gives one row per taxpayer, counting only invoices with fpztbj "01". Both ends of the
    // month's range are included. The joins leave out taxpayers whose office is unknown, and the
    // ones from dy_swjg carry the office condition added below.
    QString sql =
        QStringLiteral("select a.qy_id as qyid,sum(a.kpje) as je from fp_fptkzb a,bm_fplx b,dy_kpdw c,"
                       "dy_swjg d where a.fplxbm=b.fplxbm and a.qy_id=c.qy_id and c.swjgbm=d.swjgbm"
                       " and a.kprq>=:rq1 and a.kprq<=:rq2 and a.fpztbj=:zt and a.fplxbm=:bm");
    if (!offices.isEmpty())
        sql += QStringLiteral(" and d.swjgbm ") + offices.fragment();
    sql += QStringLiteral(" group by a.qy_id order by a.qy_id");
    QList<BookingLine> totals;
    try {
        QSqlQuery q = db.exec(sql, binds);
        while (q.next())
            totals.append({q.value(0).toString().trimmed(), shell::toCents(q.value(1).toDouble())});
    } catch (const platform::DbError &e) {
        prompter.message(m_window, QStringLiteral("记帐失帐！\n") + e.message());
        return outcome;
    }
    // The count is reported even when it is 0, followed then by the line saying that there is
    // nothing to book.
    outcome.lines << QStringLiteral("共有%1数据").arg(totals.size());
    if (totals.isEmpty()) {
        outcome.lines << QStringLiteral("本月无开票记录，不需记帐!");
        return outcome;
    }

    // Every declaration is fetched before anything is written: no transaction waits on the
    // service, so other consoles go on saving meanwhile (on the embedded database a write
    // transaction locks the whole file), and a failed run leaves nothing in the books.
    const QString failure = QStringLiteral("记帐失帐！");
    QList<BookingLine> lines;
    try {
        lines = fetchDeclared(totals, year, month, progress);
    } catch (const platform::DbError &e) {
        prompter.message(m_window, failure + QLatin1Char('\n') + e.message());
        return outcome;
    }

    // Anything thrown by writeBookingRun ends the transaction, so a run is stored with all its
    // lines or not at all.
    outcome.written =
        shell::SaveInTransaction(db, {prompter, m_window, QStringLiteral("记帐成功！"), failure}, [&] {
            writeBookingRun(db, m_context.login().bookOffices, m_context.login().currentOperatorCode, year,
                            month, kindCode, lines);
        });
    return outcome;
}

// Returns the totals in the same order with the declared sums added. The first refused reply or
// unreadable amount throws, and no partial list comes back, because a line without its
// declarations would look like a taxpayer who declared nothing.
QList<BookingLine> MonthlyBookkeeping::fetchDeclared(const QList<BookingLine> &totals, int year, int month,
                                                     const Progress &progress)
{
    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
    const QDate first(year, month, 1);
    const QString periodStart = first.toString(QStringLiteral("yyyy-MM-dd"));
    // The last day comes from the calendar, so February ends on the 28th or 29th as the year
    // requires.
    const QString periodEnd = QDate(year, month, first.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd"));
    QList<BookingLine> lines;
    for (int i = 0; i < totals.size(); ++i) {
        BookingLine line = totals.at(i);
        const QString id = line.taxpayerId;
        // Called before the request, so the operator sees whose answer is being waited for; an
        // empty function is skipped.
        if (progress)
            progress(i + 1, totals.size(), id);
        const shell::ReplyCheck reply =
            client.getSbzsxx(shell::SbzsxxSender::Bookkeeping, id, periodStart, periodEnd, m_window);
        // An empty text means the reply was accepted. An accepted reply without data is no error:
        // the declared sums then stay as they were.
        const QString refusal = declarationReplyRefusal(reply);
        if (!refusal.isEmpty())
            fail(QStringLiteral("纳税人%1的申报数据查询失败：%2").arg(id, refusal));
        if (reply.hasData) {
            // A taxpayer may have several declarations in the month, and all records are added up:
            // SE values of 100.00 and 20.50 add 12050 cents.
            for (const shell::ServiceBusRecord &record : reply.records) {
                line.declaredTaxCents +=
                    amountCents(record.field(QStringLiteral("SE")), QStringLiteral("SE"), id);
                line.declaredTurnoverCents +=
                    amountCents(record.field(QStringLiteral("XSSR")), QStringLiteral("XSSR"), id);
            }
        }
        lines.append(line);
    }
    return lines;
}

// Needs a transaction opened by the caller, because the lock taken here must last until the run is
// committed. Every refusal throws, which leaves the rollback to the caller.
void writeBookingRun(platform::DbSession &db, const shell::OfficeList &bookOffices,
                     const QString &operatorCode, int year, int month, const QString &kindCode,
                     const QList<BookingLine> &lines)
{
    const double rate = comparisonRate(kindCode);
    const QString yf = twoDigitMonth(month);
    // The header row is given the year as a number, while the detail rows and the look-up in
    // dj_srmxb are given this text.
    const QString nd = QString::number(year);
    // The kind's row is the booking's owner: two consoles booking the kind take turns, and the
    // one that comes second finds the first one's run here.
    if (!db.lockRows(QStringLiteral("select fplxbm from bm_fplx where fplxbm=:bm"),
                     {{QStringLiteral("bm"), platform::DbSession::keyText(kindCode)}}))
        fail(QStringLiteral("发票类型%1已不存在").arg(kindCode));
    // Has to follow the lock: only then is a run committed by a console that was ahead certain to
    // be seen.
    if (bookedInJurisdiction(db, bookOffices, year, month, kindCode))
        fail(QStringLiteral("本月已记帐！"));
    // Taken after the checks, so a refused booking uses up no number.
    const QString wdh = shell::nextOperatorDocNo(db, QStringLiteral("BD"), operatorCode);
    db.exec(QStringLiteral("insert into fp_kpsjbdzb(wdh,nd,yf,rq,fplxbm,czybm) "
                           "values(:wdh,:nd,:yf,:rq,:fplxbm,:czybm1)"),
            {{QStringLiteral("wdh"), wdh},
             {QStringLiteral("nd"), year},
             {QStringLiteral("yf"), yf},
             {QStringLiteral("rq"), platform::DbSession::dateValue(QDate::currentDate())},
             {QStringLiteral("fplxbm"), kindCode},
             {QStringLiteral("czybm1"), operatorCode}});
    for (int i = 0; i < lines.size(); ++i) {
        const BookingLine &line = lines.at(i);
        qint64 registeredCents = 0;
        // Only this kind adds the amount registered in dj_srmxb for the month to the invoiced
        // amount; for other kinds it stays 0.
        if (kindCode == QLatin1String("361")) {
            const QVariant hjdj =
                db.scalar(QStringLiteral("select hjdj from dj_srmxb where qy_id=:1 and rqyy=:2 and rqmm=:3"),
                          {{QStringLiteral("1"), line.taxpayerId},
                           {QStringLiteral("2"), nd},
                           {QStringLiteral("3"), yf}});
            // No matching row gives an invalid variant and counts as 0.
            registeredCents = hjdj.isValid() ? shell::toCents(hjdj.toDouble()) : 0;
        }
        // The rate is applied to the sum of both amounts, and the result is rounded to cents once.
        // With 10000.00 invoiced, 2000.00 registered and a rate of 0.05, the tax due is 600.00.
        const qint64 dueCents =
            shell::toCents(shell::centsToValue(line.invoicedCents + registeredCents) * rate);
        // jg is the declared tax less the tax due, so it is negative when too little was declared:
        // 550.00 declared against 600.00 due gives -50.00. Comparison::difference has the opposite
        // sign. wdxh numbers the lines from 1 in the order given.
        db.exec(
            QStringLiteral("insert into fp_kpsjbdmx(wdh,wdxh,qy_id,nd,yf,kpje,sbje,fplxbm,sl,jg,sbyye,djje) "
                           "values(:wdh1,:wdxh,:qyid,:nd1,:yf1,:kpje,:sbje,:fplxbm,:sl,:jg,:sbyye,:djje)"),
            {{QStringLiteral("wdh1"), wdh},
             {QStringLiteral("wdxh"), i + 1},
             {QStringLiteral("qyid"), line.taxpayerId},
             {QStringLiteral("nd1"), nd},
             {QStringLiteral("yf1"), yf},
             {QStringLiteral("kpje"), shell::centsToValue(line.invoicedCents)},
             {QStringLiteral("sbje"), shell::centsToValue(line.declaredTaxCents)},
             {QStringLiteral("fplxbm"), kindCode},
             {QStringLiteral("sl"), rate},
             {QStringLiteral("jg"), shell::centsToValue(line.declaredTaxCents - dueCents)},
             {QStringLiteral("sbyye"), shell::centsToValue(line.declaredTurnoverCents)},
             {QStringLiteral("djje"), shell::centsToValue(registeredCents)}});
    }
}

// Allows only the latest booked month of the kind within the operator's offices, so bookings are
// undone from the newest backwards. The check runs before the transaction, and the run itself is
// looked up again inside it.
BookingOutcome MonthlyBookkeeping::reverse(int year, int month, const QString &kindCode)
{
    BookingOutcome outcome;
    platform::Prompter &prompter = m_context.prompter();
    platform::DbSession &db = m_context.db();
    const shell::OfficeList &offices = m_context.login().bookOffices;
    // Appended to each query below; its placeholders are filled by offices.bind, so every bind map
    // used with it needs that call.
    const QString jurisdiction =
        offices.isEmpty() ? QString() : QStringLiteral(" and d.swjgbm ") + offices.fragment();
    const QString yf = twoDigitMonth(month);
    // Year and two-digit month in one text, such as "202403", to compare with the latest booking.
    const QString chosen = QString::number(year) + yf;
    const shell::SaveTexts texts{prompter, m_window, QStringLiteral("记帐数据回退成功！"),
                                 QStringLiteral("记帐数据回退失败！")};
    try {
        QVariantMap binds{{QStringLiteral("lxbm"), platform::DbSession::keyText(kindCode)}};
        offices.bind(binds);
        // The year is found first and the month only within it. With December 2023 and March 2024
        // booked, the highest month over all years would be 12, which belongs to the wrong year.
        const QVariant latestYear = db.scalar(QStringLiteral("select max(a.nd)") + kRunJoin +
                                                  QStringLiteral(" and a.fplxbm=:lxbm") + jurisdiction,
                                              binds);
        QString latest;
        // Without any booking max() is null and latest stays empty, which matches no chosen month,
        // so the reversal is refused below.
        if (latestYear.isValid() && !latestYear.isNull()) {
            binds.insert(QStringLiteral("nd"), latestYear.toInt());
            const QVariant latestMonth =
                db.scalar(QStringLiteral("select max(a.yf)") + kRunJoin +
                              QStringLiteral(" and a.fplxbm=:lxbm and a.nd=:nd") + jurisdiction,
                          binds);
            // Padded in case the month is stored as one digit, so that it has the same form as the
            // chosen text.
            latest = QString::number(latestYear.toInt()) +
                     latestMonth.toString().trimmed().rightJustified(2, QLatin1Char('0'));
        }
        if (latest != chosen) {
            prompter.message(m_window, QStringLiteral("您反记帐的日期不是最近日期！"));
            return outcome;
        }
    } catch (const platform::DbError &e) {
        prompter.message(m_window, texts.failure + QLatin1Char('\n') + e.message());
        return outcome;
    }
    outcome.written = shell::SaveInTransaction(db, texts, [&] {
        // Locked as a booking locks it, so that a reversal and a booking of the kind take turns.
        db.lockRows(QStringLiteral("select fplxbm from bm_fplx where fplxbm=:bm"),
                    {{QStringLiteral("bm"), platform::DbSession::keyText(kindCode)}});
        QVariantMap binds{{QStringLiteral("nd"), year},
                          {QStringLiteral("yf"), yf},
                          {QStringLiteral("lxbm"), platform::DbSession::keyText(kindCode)}};
        offices.bind(binds);
        // Read after the lock, because another console may have reversed the run since the check
        // above. If several runs match, the one with the lowest wdh is taken.
        const QVariant wdh = db.scalar(QStringLiteral("select a.wdh") + kRunJoin +
                                           QStringLiteral(" and a.nd=:nd and a.yf=:yf and a.fplxbm=:lxbm") +
                                           jurisdiction + QStringLiteral(" order by a.wdh"),
                                       binds);
        if (!wdh.isValid())
            fail(QStringLiteral("本月的记帐数据已不存在"));
        // The rows are deleted by wdh alone, details before their header, so the run goes as a
        // whole. The header must account for exactly one row; otherwise the throw undoes the
        // deleted details as well.
        db.exec(QStringLiteral("delete from fp_kpsjbdmx where wdh=:wdh1"), {{QStringLiteral("wdh1"), wdh}});
        if (db.execAffected(QStringLiteral("delete from fp_kpsjbdzb where wdh=:wdh2"),
                            {{QStringLiteral("wdh2"), wdh}}) != 1)
            fail(QStringLiteral("本月的记帐数据已不存在"));
    });
    return outcome;
}

} // namespace taxpayers
