/*
 * Compares the tax due on a taxpayer's invoices over a span of months with the tax declared, and
 * can suspend an active grant. fetchDeclarations replaces the taxpayer's rows in tax_sbzs with
 * those the service returns for the span. declarationsQuery and declaredTotal read that table with
 * no month condition, so they reflect the span fetched last and need the fetch to come first.
 * invoicesQuery and invoicedTotal apply the span themselves. compareDeclared only calculates with
 * the totals it is given; suspendActiveGrant does its own locking and checks in one transaction.
 */
#include "taxpayers/DeclaredTaxComparison.h"

#include "taxpayers/ComparisonKinds.h"
#include "taxpayers/QualificationSuspension.h"

#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/DocumentNumbers.h"
#include "shell/OfficeList.h"
#include "shell/SaveLocks.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusClient.h"

#include <QSqlQuery>

namespace taxpayers {

using platform::DbSession;
using platform::GridColumn;

namespace {

int monthNumber(const shell::YearMonth &m)
{
    // Counts months without a gap at the turn of the year: March 2024 is 2024 * 12 + 2 = 24290,
    // and months() turns it back with 24290 / 12 = 2024 and 24290 % 12 + 1 = 3.
    return m.year * 12 + m.month - 1;
}

GridColumn column(const char *title, int width, GridColumn::Kind kind = GridColumn::Kind::Text,
                  GridColumn::Footer footer = GridColumn::Footer::None, const char *sum = nullptr)
{
    GridColumn c;
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.kind = kind;
    c.footer = footer;
    if (sum)
        c.sumExpression = QString::fromLatin1(sum);
    if (kind == GridColumn::Kind::Number)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// A list of codes as a bound "in (...)" condition; the codes never enter the SQL text.
void addCodeCondition(platform::QueryBuilder &query, const QString &columnName, const QStringList &codes,
                      const QString &prefix)
{
    // No codes means no restriction, so the totals then cover every kind.
    if (codes.isEmpty())
        return;
    const shell::OfficeList list(codes);
    QVariantMap binds;
    // The prefix goes into the placeholder names and has to be the same for bind and fragment.
    list.bind(binds, prefix);
    query.add(QStringLiteral(" and ") + columnName + list.fragment(prefix), binds);
}

QString monthText(const shell::YearMonth &m)
{
    return QStringLiteral("%1年%2月").arg(m.year).arg(m.month);
}

// The failure of one record's conversion, naming the month and the element.
[[noreturn]] void badElement(const shell::YearMonth &m, const char *element, const QString &text,
                             const char *what)
{
    // The texts are filled in by a single arg call, so a "%1" inside the service's text is shown
    // as it is and not taken for a placeholder.
    throw platform::DbError(
        QStringLiteral("%1的申报数据%2%3：%4")
            .arg(monthText(m), QString::fromLatin1(element), QString::fromUtf8(what), text));
}

double numberOf(const shell::ServiceBusRecord &record, const char *element, bool emptyIsZero,
                const shell::YearMonth &m)
{
    const QString text = record.field(QString::fromLatin1(element)).trimmed();
    if (text.isEmpty() && emptyIsZero)
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        badElement(m, element, text, "不是数字");
    return value;
}

QVariant dateOf(const shell::ServiceBusRecord &record, const char *element, const shell::YearMonth &m)
{
    const QString text = record.field(QString::fromLatin1(element)).trimmed();
    // Only the exact form passes, such as "2024-03-01". A blank date throws as well and so ends
    // the whole fetch.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        badElement(m, element, text, "不是日期");
    return DbSession::dateValue(date);
}

} // namespace

bool MonthSpan::ordered() const
{
    // To be checked before a fetch: a reversed span has no months, and fetchDeclarations would
    // then delete the stored declarations and put none in their place.
    return monthNumber(from) <= monthNumber(to);
}

QList<shell::YearMonth> MonthSpan::months() const
{
    QList<shell::YearMonth> result;
    // Both ends are included: November 2023 to February 2024 gives four months.
    for (int n = monthNumber(from); n <= monthNumber(to); ++n)
        result.append({n / 12, n % 12 + 1});
    return result;
}

QList<CodeName> grantedInvoiceKinds(DbSession &db, const QString &taxpayerId)
{
    QList<CodeName> kinds;
    // One row per grant and no distinct, so a kind granted twice is returned twice, in the order
    // of rdwdh.
    QSqlQuery q = db.exec(QStringLiteral("select b.fplxbm,b.fplxmc from dy_kpzg a,bm_fplx b where "
                                         "a.fplxbm=b.fplxbm and a.qy_id=:qyid order by b.fplxbm,a.rdwdh"),
                          {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}});
    while (q.next())
        kinds.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    return kinds;
}

QList<CodeName> registeredTaxKinds(shell::AppContext &context, const QString &taxpayerId)
{
    DbSession &taxCollection = context.taxCollection();
    // This database is opened on first need. A failed connection gets its own error kind, which
    // tells it apart from a failed query.
    if (!taxCollection.isOpen() && !taxCollection.open())
        throw platform::DbError(QStringLiteral("征管数据库无法连接：") + taxCollection.lastError(),
                                platform::DbError::Kind::Connection);
    QList<CodeName> kinds;
    QSqlQuery q = taxCollection.exec(
        QStringLiteral("select distinct a.SZBM as szbm1,b.SZMC from DJ_SZDJHD a,BM_SZ b where "
                       "a.SZBM=b.SZBM and a.QY_ID=:qyid order by a.SZBM"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}});
    while (q.next())
        kinds.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return kinds;
}

platform::QueryBuilder invoicesQuery(const QString &taxpayerId, const MonthSpan &span,
                                     const QStringList &kindCodes)
{
    // The first of the last month, needed only to find out how many days that month has.
    const QDate last(span.to.year, span.to.month, 1);
    platform::QueryBuilder query(
        QStringLiteral("a.qy_id,a.skdwmc,a.fkdw,b.fplxmc,a.kprq,a.fpdm,a.fphm,a.kpje"),
        QStringLiteral("from fp_fptkzb a,bm_fplx b where a.fplxbm=b.fplxbm and a.qy_id=:qyid and "
                       "a.kprq>=:rq1 and a.kprq<=:rq2 and a.fpztbj=:bj"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
         {QStringLiteral("bj"), QStringLiteral("01")}});
    // Whole calendar months: January to February 2024 runs from 1 January to the end of 29
    // February. The time bounds matter because kprq holds a time as well as a date.
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(QDate(span.from.year, span.from.month, 1)));
    query.bindDateTime(QStringLiteral("rq2"),
                       shell::EndOfDay50(QDate(last.year(), last.month(), last.daysInMonth())));
    addCodeCondition(query, QStringLiteral("a.fplxbm"), kindCodes, QStringLiteral("k"));
    return query;
}

QString invoicesOrder()
{
    return QStringLiteral("a.kprq,a.fpdm,a.fphm");
}

QList<GridColumn> invoicesColumns()
{
    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    // Same order as the select list in invoicesQuery. The sum names the query's own alias, a.kpje,
    // so renaming the alias there breaks the footer.
    return {column("纳税人识别号", 130, K::Text, F::Label),
            column("开票单位", 180, K::Text, F::Count),
            column("付款单位", 180),
            column("发票名称", 140),
            column("开票日期", 140, K::DateTime),
            column("发票代码", 110),
            column("发票号码", 90),
            column("开票金额", 100, K::Number, F::Sum, "a.kpje")};
}

double invoicedTotal(DbSession &db, const QString &taxpayerId, const MonthSpan &span,
                     const QStringList &kindCodes)
{
    const platform::QueryBuilder query = invoicesQuery(taxpayerId, span, kindCodes);
    return db.scalar(query.aggregateStatement({QStringLiteral("sum(a.kpje)")}), query.binds()).toDouble();
}

platform::QueryBuilder declarationsQuery(const QString &taxpayerId, const QStringList &taxKindCodes)
{
    // The names come from inner joins: a declaration whose codes have no entry in dy_sz or dy_sm
    // is not listed.
    platform::QueryBuilder query(
        QStringLiteral("a.szmc,b.smmc,c.sssq_q,c.sssq_z,c.kssl,c.sl,c.se"),
        QStringLiteral("from dy_sz a,dy_sm b,tax_sbzs c where a.szbm=c.zsxm_dm and b.smbm=c.zspm_dm and "
                       "c.nsrsbh=:id"),
        {{QStringLiteral("id"), taxpayerId.trimmed()}});
    addCodeCondition(query, QStringLiteral("c.zsxm_dm"), taxKindCodes, QStringLiteral("s"));
    return query;
}

QString declarationsOrder()
{
    // Sorted by the codes, not by the names displayed, so that the rows of one tax stay together
    // within a period.
    return QStringLiteral("c.sssq_q,c.zsxm_dm,c.zspm_dm");
}

QList<GridColumn> declarationsColumns()
{
    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    GridColumn rate = column("税率", 60, K::Number);
    // Four decimals, so that a rate such as 0.0025 is shown in full.
    rate.decimals = 4;
    return {column("税种", 120, K::Text, F::Label),
            column("税目", 140, K::Text, F::Count),
            column("所属日期起", 90, K::Date),
            column("所属日期止", 90, K::Date),
            column("计税金额", 110, K::Number),
            rate,
            column("税额", 100, K::Number, F::Sum, "c.se")};
}

double declaredTotal(DbSession &db, const QString &taxpayerId, const QStringList &taxKindCodes)
{
    // Reads tax_sbzs alone, without the name tables of declarationsQuery, so a declaration with an
    // unknown code still counts in the total. No rows give 0.
    platform::QueryBuilder query(QStringLiteral("c.se"), QStringLiteral("from tax_sbzs c where c.nsrsbh=:id"),
                                 {{QStringLiteral("id"), taxpayerId.trimmed()}});
    addCodeCondition(query, QStringLiteral("c.zsxm_dm"), taxKindCodes, QStringLiteral("s"));
    return db.scalar(query.aggregateStatement({QStringLiteral("sum(c.se)")}), query.binds()).toDouble();
}

FetchOutcome fetchDeclarations(shell::AppContext &context, const QString &taxpayerId, const MonthSpan &span,
                               const MonthProgress &progress, QWidget *window)
{
    FetchOutcome outcome;
    DbSession &db = context.db();
    const QString id = taxpayerId.trimmed();
    const QList<shell::YearMonth> months = span.months();
    // Every month is fetched before the taxpayer's declarations are replaced, in one short
    // transaction: none waits on the service, and a failed fetch leaves the last ones as they were.
    QList<QVariantMap> rows;
    shell::YearMonth current;
    try {
        const shell::ServiceBusClient client(shell::ServiceBusSettings::load(context.settings()));
        for (int i = 0; i < months.size(); ++i) {
            current = months.at(i);
            // The callback may be empty; it is told the month's position counted from 1, before
            // the request goes out.
            if (progress)
                progress(i + 1, months.size(), current);
            // One request per month, from its first to its last day: 2024-02-01 to 2024-02-29.
            const QDate first(current.year, current.month, 1);
            const shell::ReplyCheck reply = client.getSbzsxx(
                shell::SbzsxxSender::Comparison, id, first.toString(QStringLiteral("yyyy-MM-dd")),
                QDate(current.year, current.month, first.daysInMonth())
                    .toString(QStringLiteral("yyyy-MM-dd")),
                window);
            const QString refusal = declarationReplyRefusal(reply);
            // One refused month ends the whole fetch and drops the months already collected; a
            // total over part of the span would make the taxpayer look underpaid.
            if (!refusal.isEmpty()) {
                outcome.error = QStringLiteral("%1的申报数据查询失败：%2").arg(monthText(current), refusal);
                return outcome;
            }
            // An accepted reply without data means nothing was declared, so the month just adds no
            // rows.
            if (!reply.hasData)
                continue;
            for (const shell::ServiceBusRecord &record : reply.records) {
                // The rate must be present, while a blank turnover or tax counts as 0. The amounts
                // are rounded to cents before they are stored, so declaredTotal adds up whole
                // cents.
                const double rate = numberOf(record, "SL", false, current);
                const double turnover = shell::roundToCents(numberOf(record, "XSSR", true, current));
                const double tax = shell::roundToCents(numberOf(record, "SE", true, current));
                // The keys are the placeholder names of the insert below. The turnover fills both
                // xssr and kssl, and the office is the logged-in operator's unit, not a field of
                // the record.
                rows.append({{QStringLiteral("nsrsbh"), record.field(QStringLiteral("NSRSBH")).trimmed()},
                             {QStringLiteral("yskm"), record.field(QStringLiteral("YSKM_DM")).trimmed()},
                             {QStringLiteral("zsxm"), record.field(QStringLiteral("ZSXM_DM")).trimmed()},
                             {QStringLiteral("zspm"), record.field(QStringLiteral("ZSPM_DM")).trimmed()},
                             {QStringLiteral("xssr"), turnover},
                             {QStringLiteral("swjg"), context.login().currentOperatorUnit},
                             {QStringLiteral("hymx"), record.field(QStringLiteral("HYMX_DM")).trimmed()},
                             {QStringLiteral("sssqq"), dateOf(record, "SSSQ_Q", current)},
                             {QStringLiteral("sssqz"), dateOf(record, "SSSQ_Z", current)},
                             {QStringLiteral("sl"), rate},
                             {QStringLiteral("kssl"), turnover},
                             {QStringLiteral("se"), tax}});
            }
        }
        platform::ScopedTransaction transaction(db);
        // Removes all of the taxpayer's rows, not just the span's months. declaredTotal depends on
        // this: rows left from an earlier, longer span would be added to its sum.
        db.exec(QStringLiteral("delete from tax_sbzs where nsrsbh=:1"), {{QStringLiteral("1"), id}});
        for (const QVariantMap &row : std::as_const(rows))
            db.exec(QStringLiteral("insert into tax_sbzs(nsrsbh,yskm_dm,zsxm_dm,zspm_dm,xssr,nsr_swjg_dm,"
                                   "hymx_dm,sssq_q,sssq_z,sl,kssl,se) values(:nsrsbh,:yskm,:zsxm,:zspm,"
                                   ":xssr,:swjg,:hymx,:sssqq,:sssqz,:sl,:kssl,:se)"),
                    row);
        transaction.commit();
        // Set only after the commit, so a failed save does not report records as stored.
        outcome.records = rows.size();
    } catch (const platform::DbError &e) {
        // Also receives the conversion errors of numberOf and dateOf, which name the month and
        // element; they are thrown before the transaction starts.
        outcome.error = e.message();
    }
    return outcome;
}

Comparison compareDeclared(double invoiced, double rate, double declared, bool canOperate)
{
    Comparison result;
    // The tax due is rounded to cents before subtracting, so no floating-point remainder decides
    // the verdict. Invoices of 10000 at 0.03 make 30000 cents; with 270 declared the difference is
    // 3000 cents, shown as 30.00 underpaid.
    const qint64 differenceCents = shell::toCents(invoiced * rate) - shell::toCents(declared);
    const qint64 declaredCents = shell::toCents(declared);
    result.difference = shell::centsToValue(differenceCents);
    result.verdict = differenceCents > 0   ? QStringLiteral("少交：")
                     : differenceCents < 0 ? QStringLiteral("多交：")
                                           : QStringLiteral("比对结果");
    // One tenth of the declared tax, compared in whole cents so that 10 of 100 reaches it.
    result.suspensionOffered = canOperate && declaredCents > 0 && differenceCents * 10 >= declaredCents;
    return result;
}

SuspensionResult suspendActiveGrant(shell::AppContext &context, const QString &taxpayerId, QWidget *window)
{
    DbSession &db = context.db();
    const QString id = DbSession::keyText(taxpayerId);
    const QString operatorCode = context.login().currentOperatorCode;
    // Tells a transaction that found nothing to suspend from one that suspended a grant, since
    // both leave the lambda by a normal return.
    bool noGrant = false;
    const bool committed = shell::SaveInTransaction(
        db, {context.prompter(), window, QString(), QStringLiteral("开票资格修改失败！")}, [&] {
            // Locked as the batch suspension locks it, so that two consoles take turns.
            shell::lockTaxpayer(db, id);
            // Checked under the lock and before anything is written, whatever the window allowed
            // earlier.
            shell::requireOperateRight(db, context.login().operateOffices, id);
            const QVariant today = DbSession::dateValue(QDate::currentDate());
            // Today must lie within the grant's period, both end dates included. Only the first
            // match by rdwdh is used; other grants valid today stay as they are.
            QSqlQuery q = db.exec(QStringLiteral("select rdwdh,fplxbm from dy_kpzg where qy_id=:qyid and "
                                                 "yxrqq<=:rq1 and yxrqz>=:rq2 and syzt=:zt order by rdwdh"),
                                  {{QStringLiteral("qyid"), id},
                                   {QStringLiteral("rq1"), today},
                                   {QStringLiteral("rq2"), today},
                                   {QStringLiteral("zt"), QStringLiteral("01")}});
            if (!q.next()) {
                noGrant = true;
                return;
            }
            const QString grantNo = q.value(0).toString();
            const QString grantKind = q.value(1).toString();
            // Both values are copied out first, because finish gives up the result; it frees the
            // query before further statements run on the same connection.
            q.finish();
            // Drawn only once a grant has been found, so a taxpayer without one uses up no
            // document number.
            const QString wdh = shell::nextOperatorDocNo(db, QStringLiteral("BD"), operatorCode);
            suspendGrant(db, {grantNo, id, grantKind, wdh, QDate::currentDate(), operatorCode});
        });
    // Tested before noGrant, because the flag means something only if the transaction went
    // through. SaveInTransaction was given the prompter and the failure text, so no message is
    // added here.
    if (!committed)
        return SuspensionResult::Failed;
    if (noGrant)
        return SuspensionResult::NoActiveGrant;
    context.prompter().message(window, QStringLiteral("开票资格修改成功！"));
    return SuspensionResult::Suspended;
}

} // namespace taxpayers
