/*
 * Keeps the daily batches of verified invoice ranges: it finds what is still unverified, checks a
 * typed range, records it as a batch line and can cancel a whole open batch. Two stores must
 * agree: the batch tables fp_fpbyzb and fp_fpbymx, and the cjbj flag of each invoice in fp_fptkzb.
 * recordSummaryLine writes a line and sets the flag to verified, cancelSummaryBatch removes the
 * lines and sets it back, and both do so through markRange. The query functions read that flag to
 * offer the next range, while checkSummaryLine looks at the batch lines instead. Both writers
 * count on the caller's transaction to keep the two stores in step.
 */
#include "invoices/SummaryVerification.h"

#include "invoices/StockReceipt.h"
#include "invoices/WindowInvoicePrint.h"
#include "platform/db/DbSession.h"
#include "shell/DocumentNumbers.h"
#include "shell/GridColumns.h"
#include "shell/SaveLocks.h"
#include "shell/TypedNumber.h"

#include <QSqlQuery>

#include <stdexcept>

using platform::DbSession;
using platform::GridColumn;

namespace invoices {

using shell::gridColumn;

namespace {

// kValid and kUnverified have the same text but belong to different columns, fpztbj and cjbj, so
// one must not stand in for the other.
const QString kValid = QStringLiteral("01");
const QString kUnverified = QStringLiteral("01");
const QString kVerified = QStringLiteral("02");
const QString kUnsubmitted = QStringLiteral("0");
const int kDayLabelLength = 8;

// The writing functions report a refusal by throwing, which lets the caller's transaction end
// without a commit; the text is the reason meant for the operator.
[[noreturn]] void fail(const QString &reason)
{
    throw std::runtime_error(reason.toStdString());
}

// Accepts only the characters 0 to 9, so signs, inner spaces and full-width digits are refused.
// Empty text is refused too, which checkSummaryLine uses to treat a missing count as an incomplete
// entry.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Whether the range first..last of `code` shares a number with a line of any batch, summary or
// detail, submitted or not: an invoice is reported as used once. Numbers are compared as their
// eight digits; a detail line is one invoice and has no end number. The statement seeks the
// code's lines on their index and reads nothing into the console.
bool rangeInABatch(DbSession &db, const QString &code, const QString &first, const QString &last)
{
    // Two ranges overlap when each starts no later than the other ends. For 00000010 to 00000020
    // against a stored 00000015 to 00000030, 15 is not above 20 and 30 is not below 10, so the row
    // is found; a stored range starting at 00000021 is not.
    return db.exists(QStringLiteral("select wdxh from fp_fpbymx where fpdm=:dm and fphm<=:h2"
                                    " and coalesce(nullif(fpzh,''),fphm)>=:h1"),
                     {{QStringLiteral("dm"), DbSession::keyText(code)},
                      {QStringLiteral("h1"), first},
                      {QStringLiteral("h2"), last}});
}

// Sets cjbj for the invoices of one code between two numbers, both ends included. The numbers are
// compared as text, which follows their numeric order only while they have equal length, so
// callers pass the padded form. Numbers without a row in fp_fptkzb are passed over without an
// error, and fpztbj plays no part in the choice.
void markRange(DbSession &db, const QString &flag, const QString &taxpayerId, const QString &kindCode,
               const QString &code, const QString &first, const QString &last)
{
    db.exec(QStringLiteral("update fp_fptkzb set cjbj=:bj where qy_id=:qyid and fplxbm=:lx and fpdm=:dm"
                           " and fphm>=:h1 and fphm<=:h2"),
            {{QStringLiteral("bj"), flag},
             {QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
             {QStringLiteral("lx"), DbSession::keyText(kindCode)},
             {QStringLiteral("dm"), DbSession::keyText(code)},
             {QStringLiteral("h1"), first},
             {QStringLiteral("h2"), last}});
}

} // namespace

QStringList activeKindNames(DbSession &db, const QString &taxpayerId)
{
    // The join leaves out a qualification whose kind has no row in bm_fplx, since there would be
    // no name to show.
    QSqlQuery rows = db.exec(QStringLiteral("select b.fplxmc from dy_kpzg a,bm_fplx b where a.fplxbm=b.fplxbm"
                                            " and a.syzt=:zt and a.qy_id=:qyid order by a.rdwdh"),
                             {{QStringLiteral("zt"), QStringLiteral("01")},
                              {QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())}});
    QStringList names;
    while (rows.next())
        names.append(rows.value(0).toString());
    return names;
}

std::optional<SummaryApproval> summaryApproval(DbSession &db, const QString &taxpayerId,
                                               const QString &kindCode)
{
    // The join with dy_sm makes an approval count only when its tax item is in the code table.
    // When several qualify, the lowest wdh_yphd wins. A caller that gets none can ask
    // approvedTaxItemMissing whether the item was the cause.
    QSqlQuery rows =
        db.exec(QStringLiteral("select a.zgfpbm,a.smbm from dy_yphd a,dy_sm b where a.smbm=b.smbm"
                               " and a.qy_id=:qyid and a.fplxbm=:lx order by a.wdh_yphd"),
                {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                 {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())}});
    if (!rows.next())
        return std::nullopt;
    return SummaryApproval{rows.value(0).toString(), rows.value(1).toString().trimmed(),
                           QStringLiteral("02")};
}

std::optional<QString> approvedTaxItemMissing(DbSession &db, const QString &taxpayerId,
                                              const QString &kindCode)
{
    // Reads the approval without the join used by summaryApproval, so that an approval whose item
    // is unknown still turns up here.
    QSqlQuery rows = db.exec(QStringLiteral("select smbm from dy_yphd where qy_id=:qyid and fplxbm=:lx"
                                            " order by wdh_yphd"),
                             {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                              {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())}});
    if (!rows.next())
        return std::nullopt;
    const QString item = rows.value(0).toString().trimmed();
    // The item is already copied, so the open result is released before the next statement runs on
    // the same session.
    rows.finish();
    if (db.exists(QStringLiteral("select smbm from dy_sm where smbm=:sm"), {{QStringLiteral("sm"), item}}))
        return std::nullopt;
    return item;
}

platform::QueryBuilder unverifiedInvoicesQuery(const QString &taxpayerId, const QString &kindCode,
                                               const shell::DateTimeRange &range)
{
    // The four fields stand in the order of unverifiedInvoiceColumns. The conditions match those
    // of nextUnverifiedRange; if only one of them changes, the range proposed may start at an
    // invoice the list doesn't show.
    platform::QueryBuilder query(
        QStringLiteral("fpdm,fphm,kprq,kpje"),
        QStringLiteral("from fp_fptkzb where kprq>=:rq1 and kprq<=:rq2 and qy_id=:qyid and fplxbm=:lx"
                       " and fpztbj=:zt and cjbj=:cj"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
         {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())},
         {QStringLiteral("zt"), kValid},
         {QStringLiteral("cj"), kUnverified}});
    // Both bounds are inclusive and carry a time, so an invoice issued later on the last day is
    // found only if range.to reaches that time.
    query.bindDateTime(QStringLiteral("rq1"), range.from);
    query.bindDateTime(QStringLiteral("rq2"), range.to);
    return query;
}

QString unverifiedInvoicesOrder()
{
    return QStringLiteral("fpdm,fphm");
}

QList<GridColumn> unverifiedInvoiceColumns()
{
    return {gridColumn("发票代码", 110), gridColumn("发票号码", 80),
            gridColumn("开票日期", 140, GridColumn::Kind::DateTime),
            gridColumn("开票金额", 90, GridColumn::Kind::Number)};
}

std::optional<NextRange> nextUnverifiedRange(DbSession &db, const QString &taxpayerId,
                                             const QString &kindCode, const shell::DateTimeRange &range)
{
    // Grouping gives one row per code with its smallest number, and only the first row is used. If
    // code A has 00000007 and 00000009 open and code B has 00000003, the result is A with
    // 00000007, because the code decides before the number.
    QSqlQuery rows =
        db.exec(QStringLiteral("select fpdm,min(fphm) from fp_fptkzb where kprq>=:rq1 and kprq<=:rq2"
                               " and qy_id=:qyid and fplxbm=:lx and fpztbj=:zt and cjbj=:cj group by fpdm"
                               " order by fpdm"),
                {{QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())},
                 {QStringLiteral("rq1"), DbSession::dateTimeValue(range.from)},
                 {QStringLiteral("rq2"), DbSession::dateTimeValue(range.to)},
                 {QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                 {QStringLiteral("zt"), kValid},
                 {QStringLiteral("cj"), kUnverified}});
    if (!rows.next())
        return std::nullopt;
    return NextRange{rows.value(0).toString(), rows.value(1).toString()};
}

// The first and last number go into the statements as given, neither trimmed nor padded, so the
// caller must pass them in the stored eight-digit form.
RangeFigures rangeFigures(DbSession &db, const QString &taxpayerId, const QString &kindCode,
                          const QString &code, const QString &firstNumber, const QString &lastNumber)
{
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    const QString dm = DbSession::keyText(code.trimmed());
    RangeFigures figures;
    const QVariant sum = db.scalar(
        QStringLiteral("select sum(kpje) from fp_fptkzb where qy_id=:qyid and fplxbm=:lx and fpdm=:dm"
                       " and fphm>=:h1 and fphm<=:h2 and fpztbj=:zt"),
        {{QStringLiteral("qyid"), id},
         {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())},
         {QStringLiteral("dm"), dm},
         {QStringLiteral("h1"), firstNumber},
         {QStringLiteral("h2"), lastNumber},
         {QStringLiteral("zt"), kValid}});
    // A sum over no rows is null in SQL; the amount then keeps its initial 0.
    if (sum.isValid() && !sum.isNull())
        figures.amount = shell::roundToCents(sum.toDouble());
    // Looks up one end of the range without the fpztbj condition, so an invoice that the sum
    // leaves out can still supply its date. None means that there is no such row or that it has no
    // date.
    const auto issued = [&](const QString &number) -> std::optional<QDate> {
        const QVariant kprq = db.scalar(
            QStringLiteral(
                "select kprq from fp_fptkzb where qy_id=:qyid and fplxbm=:lx and fpdm=:dm and fphm=:hm"),
            {{QStringLiteral("qyid"), id},
             {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())},
             {QStringLiteral("dm"), dm},
             {QStringLiteral("hm"), number}});
        if (!kprq.isValid() || kprq.isNull())
            return std::nullopt;
        return DbSession::toDateTime(kprq).date();
    };
    figures.firstIssued = issued(firstNumber);
    figures.lastIssued = issued(lastNumber);
    return figures;
}

QList<SummaryBatch> openSummaryBatches(DbSession &db, const QString &taxpayerId, const QString &kindCode)
{
    QSqlQuery rows =
        db.exec(QStringLiteral("select wdh_byzb,ssrq from fp_fpbyzb where qy_id=:qyid and fplxbm=:lx"
                               " and bybj=:bj order by ssrq,wdh_byzb"),
                {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                 {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())},
                 {QStringLiteral("bj"), kUnsubmitted}});
    QList<SummaryBatch> batches;
    while (rows.next()) {
        // The label is trimmed before it is measured, so padding blanks from the column can't
        // change its length: "20240305" is kept as a day, "202403" is skipped as a month.
        const QString day = rows.value(1).toString().trimmed();
        // The detail batches of the same taxpayer and kind are months; they are not this list's.
        if (day.size() != kDayLabelLength)
            continue;
        batches.append({rows.value(0).toString(), day, {}});
    }
    // The line numbers are read in a second pass, after the header rows are used up, with one
    // statement per batch. A batch without lines stays in the list with an empty lineNumbers.
    for (SummaryBatch &batch : batches) {
        QSqlQuery lines =
            db.exec(QStringLiteral("select wdxh from fp_fpbymx where wdh_byzb=:k order by wdxh"),
                    {{QStringLiteral("k"), batch.key}});
        while (lines.next())
            batch.lineNumbers.append(lines.value(0).toInt());
    }
    return batches;
}

platform::QueryBuilder batchLinesQuery(const QString &batchKey)
{
    // The twelve fields match batchLineColumns position by position. The names kpje and ysje are
    // also given there for the footer sums, so renaming or moving a field means changing both
    // places.
    return platform::QueryBuilder(
        QStringLiteral("fpbm,fpdm,fphm,fpzh,fpfs,yyssm,kpxm,kpje,ysje,zdxmbm,chfpdm,chfphm"),
        QStringLiteral("from fp_fpbymx where wdh_byzb=:k"), {{QStringLiteral("k"), batchKey}});
}

QString batchLinesOrder()
{
    // wdxh grows with each range recorded in a batch, so this shows the lines in the order of
    // entry.
    return QStringLiteral("wdxh");
}

QList<GridColumn> batchLineColumns()
{
    using Footer = GridColumn::Footer;
    using Kind = GridColumn::Kind;
    QList<GridColumn> columns{gridColumn("发票编码", 70, Kind::Text, Footer::Label),
                              gridColumn("发票代码", 110, Kind::Text, Footer::Count),
                              gridColumn("发票起号", 80),
                              gridColumn("发票止号", 80),
                              gridColumn("份数", 50, Kind::Number),
                              gridColumn("营业税税目", 80),
                              gridColumn("填开项目", 100),
                              gridColumn("填开金额", 90, Kind::Number, Footer::Sum, "kpje"),
                              gridColumn("应税金额", 90, Kind::Number, Footer::Sum, "ysje"),
                              gridColumn("重大项目编码", 90),
                              gridColumn("被红冲发票代码", 110),
                              gridColumn("被红冲发票号码", 110)};
    // Index 4 is the 份数 column, a whole number of invoices; it must follow if a column is inserted
    // before it.
    columns[4].decimals = 0;
    return columns;
}

// The checks run from cheap to costly: form of the entry, code, numbers, count, and last the
// database lookup. The first one that fails decides the message, and later ones rely on earlier
// ones having passed. recordSummaryLine calls this again under its lock, so a positive answer
// given before that is only provisional.
LineCheck checkSummaryLine(DbSession &db, const SummaryLine &line)
{
    LineCheck check;
    const QString count = line.count.trimmed();
    const QString first = padInvoiceNumber(line.firstNumber.trimmed());
    const QString last = padInvoiceNumber(line.lastNumber.trimmed());
    // A missing number or a count that isn't made of digits returns with ok false and no message,
    // so a half-filled entry doesn't bring up a complaint.
    if (!allDigits(count) || first.isEmpty() || last.isEmpty())
        return check;
    const QString code = line.code.trimmed();
    if (code.size() != kInvoiceCodeLength || !allDigits(code)) {
        check.message = QStringLiteral("请输入12位发票代码！");
        return check;
    }
    quint64 firstValue = 0;
    quint64 lastValue = 0;
    // The length is tested as well as the value, because the later text comparisons in SQL need
    // exactly eight characters.
    if (first.size() != kInvoiceNumberLength || last.size() != kInvoiceNumberLength ||
        !invoiceNumberValue(first, firstValue) || !invoiceNumberValue(last, lastValue)) {
        check.message = QStringLiteral("请输入8位发票号码！");
        return check;
    }
    // Equal numbers are refused too, so the shortest range accepted has two invoices. This also
    // keeps the unsigned subtraction below from wrapping around.
    if (lastValue <= firstValue) {
        check.message = QStringLiteral("输入的发票止号要大于发票起号!");
        return check;
    }
    // Both ends count: 00000101 to 00000150 is 150 - 101 + 1 = 50 invoices. A count too long for
    // the type converts to 0 and is refused here, since the right side is at least 2.
    if (count.toULongLong() != lastValue - firstValue + 1) {
        check.message = QStringLiteral(" 您输入的发票查验份数不正确！");
        return check;
    }
    // The lookup goes by code and numbers without the taxpayer or kind, so a range recorded under
    // another taxpayer blocks this one as well.
    if (rangeInABatch(db, code, first, last)) {
        check.message = QStringLiteral("您输入的发票号码已经查验了！");
        return check;
    }
    check.ok = true;
    return check;
}

QString recordSummaryLine(DbSession &db, const SummaryLine &line, const QString &operatorCode,
                          const shell::OfficeList &operateOffices, const QDate &today)
{
    // The amount is refused before anything is written unless its column holds it.
    const shell::CheckedNumber amount =
        shell::checkTypedNumber(line.amount, {QStringLiteral("开票金额"), 18, 2, true});
    if (!amount)
        fail(amount.reason);
    const QString id = DbSession::keyText(line.taxpayerId.trimmed());
    // A second console recording a range of the taxpayer waits here for the first one's commit;
    // the overlap check then sees its line.
    shell::lockTaxpayer(db, id);
    shell::requireOperateRight(db, operateOffices, id);
    const LineCheck check = checkSummaryLine(db, line);
    // The message is trimmed because the one about the count starts with a blank. For an
    // incomplete entry the reason is empty.
    if (!check.ok)
        fail(check.message.trimmed());

    const QString kind = DbSession::keyText(line.kindCode.trimmed());
    // Eight characters, the length by which openSummaryBatches recognises a summary batch; another
    // format would hide the batch from that list.
    const QString label = today.toString(QStringLiteral("yyyyMMdd"));
    // A day's batch that was submitted already is closed: the day's next range opens a new one.
    QString key = db.scalar(QStringLiteral("select wdh_byzb from fp_fpbyzb where qy_id=:qyid and fplxbm=:lx"
                                           " and ssrq=:rq and bybj=:bj order by wdh_byzb"),
                            {{QStringLiteral("qyid"), id},
                             {QStringLiteral("lx"), kind},
                             {QStringLiteral("rq"), label},
                             {QStringLiteral("bj"), kUnsubmitted}})
                      .toString();
    int lineNumber = 1;
    if (key.isEmpty()) {
        key = shell::getWdhDocNo(db, QStringLiteral("BY"), operatorCode, today);
        // The header takes its period from the range that opens the batch. Ranges added later the
        // same day don't change it; each line stores its own period in rqq and rqz.
        db.exec(QStringLiteral("insert into fp_fpbyzb(wdh_byzb,qy_id,fplxbm,ssrq,ssrqq,ssrqz,bybj,czybm,lrrq)"
                               " values(:k,:qyid,:lx,:rq,:rqq,:rqz,:bj,:czy,:lrrq)"),
                {{QStringLiteral("k"), key},
                 {QStringLiteral("qyid"), id},
                 {QStringLiteral("lx"), kind},
                 {QStringLiteral("rq"), label},
                 {QStringLiteral("rqq"), DbSession::dateValue(line.periodStart)},
                 {QStringLiteral("rqz"), DbSession::dateValue(line.periodEnd)},
                 {QStringLiteral("bj"), kUnsubmitted},
                 {QStringLiteral("czy"), operatorCode},
                 {QStringLiteral("lrrq"), DbSession::dateValue(today)}});
    } else {
        const QVariant last = db.scalar(QStringLiteral("select max(wdxh) from fp_fpbymx where wdh_byzb=:k"),
                                        {{QStringLiteral("k"), key}});
        // The maximum over no rows is null, so a header without lines starts again at 1; otherwise
        // a batch whose last line is 3 gets 4. The taxpayer lock keeps two consoles from taking
        // the same number.
        lineNumber = last.isNull() ? 1 : last.toInt() + 1;
    }
    const QString code = line.code.trimmed();
    // The same trimming and padding as in checkSummaryLine, so what is stored is what was checked
    // and later overlap searches compare eight digits with eight digits.
    const QString first = padInvoiceNumber(line.firstNumber.trimmed());
    const QString lastNumber = padInvoiceNumber(line.lastNumber.trimmed());
    // The typed amount goes into both kpje and ysje. The count fits an int because it was matched
    // against a range of eight-digit numbers, which holds at most 100000000 invoices.
    db.exec(QStringLiteral(
                "insert into fp_fpbymx(wdh_byzb,wdxh,fpbm,fpdm,fphm,syfs,yyssmmc,yyssm,kpje,ysje,kprq,bz,"
                "chfpdm,chfphm,kpxm,fpzh,fpfs,rqq,rqz) values(:k,:xh,:bm,:dm,:hm,:syfs,:smmc,:sm,:je,"
                ":ysje,:kprq,:bz,:chdm,:chhm,:kpxm,:zh,:fs,:rqq,:rqz)"),
            {{QStringLiteral("k"), key},
             {QStringLiteral("xh"), lineNumber},
             {QStringLiteral("bm"), line.approval.paperKind},
             {QStringLiteral("dm"), code},
             {QStringLiteral("hm"), first},
             {QStringLiteral("syfs"), QStringLiteral("1")},
             {QStringLiteral("smmc"), QString()},
             {QStringLiteral("sm"), line.approval.taxItem.trimmed()},
             {QStringLiteral("je"), *amount.value},
             {QStringLiteral("ysje"), *amount.value},
             {QStringLiteral("kprq"), DbSession::dateValue(today)},
             {QStringLiteral("bz"), QString()},
             {QStringLiteral("chdm"), line.reversedCode.trimmed()},
             {QStringLiteral("chhm"), line.reversedNumber.trimmed()},
             {QStringLiteral("kpxm"), QString()},
             {QStringLiteral("zh"), lastNumber},
             {QStringLiteral("fs"), line.count.trimmed().toInt()},
             {QStringLiteral("rqq"), DbSession::dateValue(line.periodStart)},
             {QStringLiteral("rqz"), DbSession::dateValue(line.periodEnd)}});
    // Uses the same code and numbers as the inserted line, so cancelSummaryBatch can undo the flag
    // from the stored line alone.
    markRange(db, kVerified, id, kind, code, first, lastNumber);
    return key;
}

void cancelSummaryBatch(DbSession &db, const QString &taxpayerId, const QString &kindCode,
                        const QString &batchKey)
{
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    const QString kind = DbSession::keyText(kindCode.trimmed());
    // Deleting the header first holds its row: a submission of the same batch from another
    // console waits for this transaction, and one that came first leaves nothing to delete.
    if (db.execAffected(
            QStringLiteral("delete from fp_fpbyzb where wdh_byzb=:k and qy_id=:qyid and fplxbm=:lx"
                           " and bybj=:bj"),
            {{QStringLiteral("k"), batchKey},
             {QStringLiteral("qyid"), id},
             {QStringLiteral("lx"), kind},
             {QStringLiteral("bj"), kUnsubmitted}}) != 1)
        fail(QStringLiteral("该批次已提交或已撤消"));
    // The ranges exist only in these lines, so they must be read before the delete at the end.
    QSqlQuery lines =
        db.exec(QStringLiteral("select fpdm,fphm,fpzh from fp_fpbymx where wdh_byzb=:k order by wdxh"),
                {{QStringLiteral("k"), batchKey}});
    struct Range
    {
        QString code, first, last;
    };
    // All ranges are copied first, so the updates below don't run while the result is still being
    // read.
    QList<Range> ranges;
    while (lines.next())
        ranges.append({lines.value(0).toString().trimmed(), lines.value(1).toString().trimmed(),
                       lines.value(2).toString().trimmed()});
    // Each range goes back to unverified with the kind and taxpayer of the header just deleted,
    // which makes its invoices eligible for nextUnverifiedRange again.
    for (const Range &range : ranges)
        markRange(db, kUnverified, id, kind, range.code, range.first, range.last);
    // Once the lines are gone, rangeInABatch no longer finds these numbers and the same range can
    // be recorded again.
    db.exec(QStringLiteral("delete from fp_fpbymx where wdh_byzb=:k"), {{QStringLiteral("k"), batchKey}});
}

} // namespace invoices
