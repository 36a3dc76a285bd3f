/*
 * Saves a window invoice in a single call of a PostgreSQL function and turns the one row it
 * returns into a SaveOutcome or a DbError. saveOnServer binds the request by name, invoiceLines
 * picks the lines to store, and these go into numbered slots whose names must match the
 * placeholders that lineArray writes into the call. The row's first column is a state word that
 * decides between saved, number taken, refused and thrown. The other helpers convert dates, read a
 * permission and word failures.
 */
#include "invoices/WindowIssuingSave.h"

#include "shell/CommonRoutines.h"

#include <QSqlQuery>

namespace invoices::detail {

namespace {

using platform::DbSession;

// A window invoice has at most three items and the fee line; the call always passes four, the
// unused ones without a name.
constexpr int kLineSlots = 4;

// For "dw" and "varchar[]" this gives array[:dw1,:dw2,:dw3,:dw4]::varchar[]. The cast states the
// type, which slots bound to null do not show.
QString lineArray(const QString &name, const QString &type)
{
    QStringList marks;
    for (int i = 1; i <= kLineSlots; ++i)
        marks << QLatin1Char(':') + name + QString::number(i);
    return QStringLiteral("array[") + marks.join(QLatin1Char(',')) + QStringLiteral("]::") + type;
}

// The call of the shared server's save, every value of the invoice bound.
const QString &saveCall()
{
    // Built once and the same for any number of lines, so the session's statement cache can reuse
    // the prepared call. saveOnServer reads the columns by position, o_zt as 0 to o_fpzh as 10: a
    // change of their order must be made there too.
    static const QString sql =
        QStringLiteral(
            "select o_zt,o_kpwdh,o_jdph,o_xkje,o_skzzh,o_skfwh,o_yxrqq,o_yxrqz,o_syzt,o_fpqh,o_fpzh"
            " from save_fptk_jzaz(:qyid,:fplxbm,:fpdm,:fphm,:kprq,:payee,:fwdh,:czybm,:jdbm,:kpje,"
            ":bound,:skdwmc,:swdjzh,:fkdw,:kpjedx,:bz1,") +
        lineArray(QStringLiteral("kpxm"), QStringLiteral("varchar[]")) + QLatin1Char(',') +
        lineArray(QStringLiteral("mxje"), QStringLiteral("double precision[]")) + QLatin1Char(',') +
        lineArray(QStringLiteral("dw"), QStringLiteral("varchar[]")) + QLatin1Char(',') +
        lineArray(QStringLiteral("sl"), QStringLiteral("double precision[]")) + QLatin1Char(',') +
        lineArray(QStringLiteral("dj"), QStringLiteral("double precision[]")) +
        QStringLiteral(",:gcxmbm,:gcmc,:gclb,:jzmj,:jgrq,:jsfs,:cjdw,:khyh,:yhzh)");
    return sql;
}

// A quantity or unit price of a line: 0 when the text fails the character test.
double lineNumber(const QString &text)
{
    if (!isNumericText(text))
        return 0;
    const std::optional<double> value = numericValue(text);
    if (!value)
        throw platform::DbError(noNumberText(text));
    return *value;
}

} // namespace

QString noNumberText(const QString &text)
{
    return QStringLiteral("“%1”不是有效的数值").arg(text);
}

QList<InvoiceLine> invoiceLines(const IssueRequest &r, const Total &total)
{
    QList<InvoiceLine> lines;
    for (int i = 0; i < 3; ++i) {
        const IssueItem &item = r.items[size_t(i)];
        if (item.name.trimmed().isEmpty() || !isNumericText(item.amount))
            continue;
        // The amount is taken by the item's own index, not by its place in the result: with the
        // second item blank, the third becomes line two but still takes amounts.at(2).
        lines.append({item.name, lineNumber(total.amounts.at(i)), item.unit, lineNumber(item.quantity),
                      lineNumber(item.unitPrice)});
    }
    // With three items the fee is the fourth line, which fills kLineSlots. A further kind of line
    // needs a larger kLineSlots, since saveOnServer binds no line beyond it.
    if (isNumericText(r.fee))
        lines.append({QStringLiteral("管理费"), lineNumber(total.amounts.at(3)), QString(), 0, 0});
    return lines;
}

QVariant completionDate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return DbSession::dateValue(QDate());
    // Read by position, whatever the separators: "2024.03.15" gives 2024, 3 and 15. In "2024.3.15"
    // the month is cut as "3.", which converts to 0, so the date is invalid and throws.
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        throw platform::DbError(QStringLiteral("竣工日期“%1”无效").arg(text));
    return DbSession::dateValue(date);
}

IssuePermission permissionOf(const QSqlQuery &q, int first)
{
    // Sets found without looking at the row, so the caller must first make sure that a grant was
    // read.
    IssuePermission p;
    p.found = true;
    p.limitYuan = q.value(first).toLongLong();
    p.deviceNo = q.value(first + 1).toString();
    p.antiForgeryNo = q.value(first + 2).toString();
    p.validFrom = DbSession::toDateTime(q.value(first + 3)).date();
    p.validTo = DbSession::toDateTime(q.value(first + 4)).date();
    p.status = DbSession::keyText(q.value(first + 5).toString());
    return p;
}

platform::DbError printCounterMissing(const QString &counterKey)
{
    return platform::DbError(QStringLiteral("机打号码计数器“%1”不存在").arg(counterKey));
}

platform::DbError projectGone(const QString &projectCode)
{
    return platform::DbError(QStringLiteral("工程项目“%1”不存在").arg(projectCode));
}

// The caller's transaction also keeps the call from running twice: outside one, the session
// reconnects after a lost connection and repeats the statement.
SaveOutcome saveOnServer(DbSession &db, const IssueRequest &r, const Total &total)
{
    // The session throws for a placeholder that has no entry here. For a total of 12345 cents,
    // kpje stands for 123.45 and bound is 123.445.
    QVariantMap binds{{QStringLiteral("qyid"), DbSession::keyText(r.windowUnit)},
                      {QStringLiteral("fplxbm"), kConstructionInvoiceKind},
                      {QStringLiteral("fpdm"), DbSession::keyText(r.invoiceCode)},
                      {QStringLiteral("fphm"), DbSession::keyText(r.invoiceNumber)},
                      {QStringLiteral("kprq"), DbSession::dateValue(r.today)},
                      {QStringLiteral("payee"), DbSession::keyText(r.payee.taxpayerId)},
                      {QStringLiteral("fwdh"), DbSession::keyText(r.projectKey)},
                      {QStringLiteral("czybm"), r.operatorCode},
                      {QStringLiteral("jdbm"), DbSession::keyText(r.counterKey)},
                      {QStringLiteral("kpje"), shell::centsToValue(total.cents)},
                      // Half a cent below the total: the remainder is compared in whole cents.
                      {QStringLiteral("bound"), (double(total.cents) - 0.5) / 100.0},
                      {QStringLiteral("skdwmc"), r.payee.name},
                      {QStringLiteral("swdjzh"), r.payee.regNo},
                      {QStringLiteral("fkdw"), r.payer},
                      {QStringLiteral("kpjedx"), total.words},
                      {QStringLiteral("bz1"), r.remark},
                      {QStringLiteral("gcxmbm"), DbSession::keyText(r.projectCode)},
                      {QStringLiteral("gcmc"), r.projectName},
                      {QStringLiteral("gclb"), r.category},
                      {QStringLiteral("jzmj"), r.floorArea},
                      {QStringLiteral("jgrq"), completionDate(r.completion)},
                      {QStringLiteral("jsfs"), r.settlement},
                      {QStringLiteral("cjdw"), r.contractor},
                      {QStringLiteral("khyh"), r.bank},
                      {QStringLiteral("yhzh"), r.account}};
    const QList<InvoiceLine> lines = invoiceLines(r, total);
    // Unused slots are bound too, as nulls, because each placeholder needs an entry. Two lines
    // fill kpxm1 and kpxm2 and leave kpxm3 and kpxm4 null; the same number in all five arrays
    // means the same line.
    for (int i = 0; i < kLineSlots; ++i) {
        const QString n = QString::number(i + 1);
        const bool used = i < lines.size();
        const InvoiceLine line = used ? lines.at(i) : InvoiceLine();
        binds.insert(QStringLiteral("kpxm") + n, used ? QVariant(line.name) : QVariant());
        binds.insert(QStringLiteral("mxje") + n, used ? QVariant(line.amount) : QVariant());
        binds.insert(QStringLiteral("dw") + n, used ? QVariant(line.unit) : QVariant());
        binds.insert(QStringLiteral("sl") + n, used ? QVariant(line.quantity) : QVariant());
        binds.insert(QStringLiteral("dj") + n, used ? QVariant(line.unitPrice) : QVariant());
    }

    QSqlQuery q = db.exec(saveCall(), binds);
    if (!q.next())
        throw platform::DbError(QStringLiteral("保存过程未返回结果"));
    SaveOutcome outcome;
    const QString state = q.value(0).toString();
    // Returns before the permission and roll are read, so both keep their defaults.
    if (state == QLatin1String("taken")) {
        outcome.status = IssueStatus::NumberTaken;
        return outcome;
    }
    // A permission is found when a grant valid today was read.
    if (!q.isNull(6))
        outcome.permission = permissionOf(q, 3);
    if (!q.isNull(9))
        outcome.roll =
            RollRange{DbSession::keyText(q.value(9).toString()), DbSession::keyText(q.value(10).toString())};
    // Returns a copy of the outcome, so the permission and roll must be read before it is called
    // to reach the caller with the refusal.
    const auto refuse = [&outcome](const QString &refusal) {
        outcome.status = IssueStatus::Refused;
        outcome.refusal = refusal;
        return outcome;
    };
    if (state == QLatin1String("permission"))
        return refuse(outcome.permission.describe(r.today));
    if (state == QLatin1String("limit"))
        return refuse(kOverLimit);
    if (state == QLatin1String("budget"))
        return refuse(kOverBudget);
    if (state == QLatin1String("counter"))
        throw printCounterMissing(r.counterKey);
    if (state == QLatin1String("project"))
        throw projectGone(r.projectCode);
    // A word not known here must not pass as a save; a new state of the server's function needs
    // its own branch above.
    if (state != QLatin1String("saved"))
        throw platform::DbError(QStringLiteral("保存过程返回了未知结果“%1”").arg(state));
    // Reached for "saved" alone; the status is still the Saved that SaveOutcome starts with.
    outcome.documentNo = q.value(1).toString();
    outcome.printNo = q.value(2).toInt();
    return outcome;
}

} // namespace invoices::detail
