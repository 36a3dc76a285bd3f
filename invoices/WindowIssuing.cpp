#include "invoices/WindowIssuing.h"

#include "invoices/InvoiceStock.h"
#include "invoices/StockReceipt.h"
#include "invoices/WindowIssuingSave.h"
#include "platform/Gbk.h"
#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/ConsoleSettings.h"
#include "shell/DocumentNumbers.h"
#include "shell/LoginState.h"
#include "shell/TConvertUpperCase.h"
#include "shell/TypedNumber.h"

#include <QSqlQuery>

#include <cmath>

namespace invoices {

namespace {

using platform::DbSession;

const QString kValidStatus = QStringLiteral("01");

using detail::noNumberText;
using shell::formatAmount;
using shell::toCents;

qint64 centsOf(const QVariant &value)
{
    return value.isNull() ? 0 : toCents(value.toDouble());
}

// An amount as the invoice stores it: numeric(18,2) in the invoice head and the project's
// invoiced total, so a line, the fee and their sum are each held to it before they are rounded
// to cents (a 20-digit amount would otherwise overflow the cents).
shell::NumberField amountField(const QString &name)
{
    return shell::NumberField{name, 18, 2, true};
}

// The project's budget less what it has invoiced, in cents; 0 when the project is missing.
qint64 remainingBudgetCents(DbSession &db, const QString &taxpayerId, const QString &projectKey)
{
    QSqlQuery q = db.exec(QStringLiteral("select gcys,kpje from dy_jzazgc where wdh=:wdh and qy_id=:qyid"),
                          {{QStringLiteral("wdh"), DbSession::keyText(projectKey)},
                           {QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}});
    if (!q.next())
        return 0;
    return centsOf(q.value(0)) - centsOf(q.value(1));
}

using detail::InvoiceLine;

// The invoice's lines, numbered 1, 2, ... in their order, in one statement.
void insertLines(DbSession &db, const QString &documentNo, const QList<InvoiceLine> &lines)
{
    if (lines.isEmpty())
        return;
    QStringList rows;
    QVariantMap binds{{QStringLiteral("kpwdh"), documentNo}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString n = QString::number(i + 1);
        rows << QStringLiteral("(:kpwdh,:wdxh%1,:kpxm%1,:kpje%1,:dw%1,:sl%1,:dj%1)").arg(n);
        const InvoiceLine &line = lines.at(i);
        binds.insert(QStringLiteral("wdxh") + n, int(i + 1));
        binds.insert(QStringLiteral("kpxm") + n, line.name);
        binds.insert(QStringLiteral("kpje") + n, line.amount);
        binds.insert(QStringLiteral("dw") + n, line.unit);
        binds.insert(QStringLiteral("sl") + n, line.quantity);
        binds.insert(QStringLiteral("dj") + n, line.unitPrice);
    }
    db.exec(QStringLiteral("insert into fp_fptkmx(kpwdh,wdxh,kpxm,kpje,xm1,sl1,sl2) values") +
                rows.join(QLatin1Char(',')),
            binds);
}

// Raises the print counter and gives the number it held, in one statement under the counter
// row's lock. A missing counter row fails the save.
int takePrintNumber(DbSession &db, const QString &counterKey)
{
    const QVariant raised =
        db.scalar(QStringLiteral("update dy_jddm set jdh=jdh+1 where jdbm=:jdbm returning jdh"),
                  {{QStringLiteral("jdbm"), DbSession::keyText(counterKey)}});
    if (!raised.isValid())
        throw detail::printCounterMissing(counterKey);
    return raised.toInt() - 1;
}

void writeInvoice(DbSession &db, const IssueRequest &r, const Total &total, const QString &documentNo,
                  int printNo)
{
    db.exec(
        QStringLiteral("insert into fp_fptkzb(kpwdh,qy_id,skdwmc,skdwswdjzh,fkdw,kprq,fplxbm,fpdm,fphm,jdph,"
                       "skzzh,skfwh,czybm,kpje,kpjedx,cjbj,sbbj,fpztbj,bz1,fwdh)"
                       " values(:kpwdh,:qyid,:skdwmc,:swdjzh,:fkdw,:kprq,:fplxbm,:fpdm,:fphm,:jdph,"
                       ":skzzh,:skfwh,:czybm,:kpje,:kpjedx,:cjbj,:sbbj,:fpztbj,:bz1,:fwdh)"),
        {{QStringLiteral("kpwdh"), documentNo},
         {QStringLiteral("qyid"), DbSession::keyText(r.windowUnit)},
         {QStringLiteral("skdwmc"), r.payee.name},
         {QStringLiteral("swdjzh"), r.payee.regNo},
         {QStringLiteral("fkdw"), r.payer},
         {QStringLiteral("kprq"), DbSession::dateValue(r.today)},
         {QStringLiteral("fplxbm"), kConstructionInvoiceKind},
         {QStringLiteral("fpdm"), DbSession::keyText(r.invoiceCode)},
         {QStringLiteral("fphm"), DbSession::keyText(r.invoiceNumber)},
         {QStringLiteral("jdph"), printNo},
         {QStringLiteral("skzzh"), r.permission.deviceNo},
         {QStringLiteral("skfwh"), r.permission.antiForgeryNo},
         {QStringLiteral("czybm"), r.operatorCode},
         {QStringLiteral("kpje"), shell::centsToValue(total.cents)},
         {QStringLiteral("kpjedx"), total.words},
         {QStringLiteral("cjbj"), QStringLiteral("01")},
         {QStringLiteral("sbbj"), QStringLiteral("01")},
         {QStringLiteral("fpztbj"), QStringLiteral("01")},
         {QStringLiteral("bz1"), r.remark},
         {QStringLiteral("fwdh"), DbSession::keyText(r.projectKey)}});

    insertLines(db, documentNo, detail::invoiceLines(r, total));

    db.exec(QStringLiteral("insert into fp_jzazfp(wdh,fkdw,gcxmbm,gcmc,gclb,jzmj,jgrq,jsfs,cjdw,khyh,yhzh)"
                           " values(:wdh,:fkdw,:gcxmbm,:gcmc,:gclb,:jzmj,:jgrq,:jsfs,:cjdw,:khyh,:yhzh)"),
            {{QStringLiteral("wdh"), documentNo},
             {QStringLiteral("fkdw"), r.payer},
             {QStringLiteral("gcxmbm"), DbSession::keyText(r.projectCode)},
             {QStringLiteral("gcmc"), r.projectName},
             {QStringLiteral("gclb"), r.category},
             {QStringLiteral("jzmj"), r.floorArea},
             {QStringLiteral("jgrq"), detail::completionDate(r.completion)},
             {QStringLiteral("jsfs"), r.settlement},
             {QStringLiteral("cjdw"), r.contractor},
             {QStringLiteral("khyh"), r.bank},
             {QStringLiteral("yhzh"), r.account}});
}

// Raises the project's invoiced total in the statement that checks its remainder, so that two
// consoles cannot both spend the same remainder. The remainder is compared in whole cents:
// half a cent below the total is the bound, whatever binary fraction the embedded database
// keeps. False when the budget does not allow the total; throws DbError when the project is gone.
bool raiseProjectTotal(DbSession &db, const IssueRequest &r, const Total &total)
{
    const QVariantMap key{{QStringLiteral("wdh"), DbSession::keyText(r.projectKey)},
                          {QStringLiteral("qyid"), DbSession::keyText(r.payee.taxpayerId)}};
    QVariantMap binds = key;
    binds.insert(QStringLiteral("je"), shell::centsToValue(total.cents));
    binds.insert(QStringLiteral("bound"), (double(total.cents) - 0.5) / 100.0);
    const int raised = db.execAffected(QStringLiteral("update dy_jzazgc set kpje=kpje+:je"
                                                      " where wdh=:wdh and qy_id=:qyid and gcys-kpje>:bound"),
                                       binds);
    if (raised == 1)
        return true;
    if (db.scalar(QStringLiteral("select count(*) from dy_jzazgc where wdh=:wdh and qy_id=:qyid"), key)
            .toInt() == 0)
        throw detail::projectGone(r.projectCode);
    return false;
}

// Takes the lock on the window's grants of the kind, so that a suspension or a change of
// limit waits for this save or this save reads it.
void lockIssuePermission(DbSession &db, const QString &unit, const QString &kind)
{
    db.execAffected(QStringLiteral("update dy_kpzg set syzt=syzt where qy_id=:qyid and fplxbm=:fplxbm"),
                    {{QStringLiteral("qyid"), DbSession::keyText(unit)}, {QStringLiteral("fplxbm"), kind}});
}

QStringList amountsOf(const IssueRequest &r)
{
    return {r.items[0].amount, r.items[1].amount, r.items[2].amount, r.fee};
}

using detail::permissionOf;

// What the save checks, read in its first statement.
struct IssueFacts
{
    RollRange roll;
    IssuePermission permission;
    qint64 remainderCents = 0;
};

// The save's first statement: it takes the locks and reads what the checks need. Locked: the
// roll's row while the shown number is still its current one (a console issuing that number
// waits for this save, or has moved the roll on and nothing is found), and the window's grants
// of the kind valid today (a suspension or a shortened validity waits for this save, or this
// save reads it), of which the first in loadIssuePermission's order is the permission. Read:
// the project's budget and invoiced total (the update that raises the total guards the
// remainder itself). None when one of them is missing; the steps one by one then say which.
std::optional<IssueFacts> lockIssueFacts(DbSession &db, const IssueRequest &r)
{
    QSqlQuery q = db.execLocked(
        QStringLiteral("select k.fpqh,k.fpzh,b.xkje,a.skzzh,a.skfwh,a.yxrqq,a.yxrqz,a.syzt,g.gcys,g.kpje"
                       " from fp_fpkc k,dy_kpzg a,dy_kpxe b,dy_jzazgc g"
                       " where k.qy_id=:qyid and k.fplxbm=:fplxbm and k.fpdm=:fpdm and k.fpdqhm=:fphm"
                       " and k.fpzt<>:fpzt and a.qy_id=k.qy_id and a.fplxbm=k.fplxbm and a.kpxebm=b.xebm"
                       " and a.yxrqq<=:rq1 and a.yxrqz>=:rq2 and g.wdh=:wdh and g.qy_id=:payee"
                       " order by k.fpqh,a.yxrqq desc,a.rdwdh desc"),
        {{QStringLiteral("qyid"), DbSession::keyText(r.windowUnit)},
         {QStringLiteral("fplxbm"), kConstructionInvoiceKind},
         {QStringLiteral("fpdm"), DbSession::keyText(r.invoiceCode)},
         {QStringLiteral("fphm"), DbSession::keyText(r.invoiceNumber)},
         {QStringLiteral("fpzt"), QStringLiteral("02")},
         {QStringLiteral("rq1"), DbSession::dateValue(r.today)},
         {QStringLiteral("rq2"), DbSession::dateValue(r.today)},
         {QStringLiteral("wdh"), DbSession::keyText(r.projectKey)},
         {QStringLiteral("payee"), DbSession::keyText(r.payee.taxpayerId)}},
        QStringLiteral("k,a"));
    if (!q.next())
        return std::nullopt;
    IssueFacts facts;
    facts.roll = {DbSession::keyText(q.value(0).toString()), DbSession::keyText(q.value(1).toString())};
    facts.permission = permissionOf(q, 2);
    facts.remainderCents = centsOf(q.value(8)) - centsOf(q.value(9));
    return facts;
}

// The roll's current number once `issued` is issued from it; empty when that used it up.
QString numberAfter(const QString &issued, const RollRange &roll)
{
    quint64 issuedValue = 0;
    quint64 lastValue = 0;
    if (!invoiceNumberValue(issued, issuedValue) || !invoiceNumberValue(roll.last, lastValue) ||
        issuedValue >= lastValue)
        return QString();
    return nextInvoiceNumber(issued);
}

detail::SaveOutcome refused(const IssuePermission &permission, const QString &refusal)
{
    detail::SaveOutcome outcome;
    outcome.status = IssueStatus::Refused;
    outcome.permission = permission;
    outcome.refusal = refusal;
    return outcome;
}

// The save statement by statement in the caller's transaction, as the embedded database runs
// it: first the locks, with the number, the permission and the remaining budget as they stand
// now, not as they stood when the window showed them.
detail::SaveOutcome saveStepByStep(DbSession &db, const IssueRequest &request, const Total &total)
{
    detail::SaveOutcome outcome;
    const std::optional<IssueFacts> facts = lockIssueFacts(db, request);
    if (facts) {
        outcome.permission = facts->permission;
        outcome.roll = facts->roll;
    } else {
        // Something is missing; the steps one by one, each under its lock, say what.
        if (!lockStockNumber(db, request.windowUnit, kConstructionInvoiceKind, request.invoiceCode,
                             request.invoiceNumber)) {
            outcome.status = IssueStatus::NumberTaken;
            return outcome;
        }
        lockIssuePermission(db, request.windowUnit, kConstructionInvoiceKind);
        outcome.permission =
            loadIssuePermission(db, request.windowUnit, kConstructionInvoiceKind, request.today);
    }
    if (!outcome.permission.isValid(request.today))
        return refused(outcome.permission, outcome.permission.describe(request.today));
    if (!shell::withinLimit(total.cents, outcome.permission.limitYuan))
        return refused(outcome.permission, kOverLimit);
    if (facts && total.cents > facts->remainderCents)
        return refused(outcome.permission, kOverBudget);
    IssueRequest current = request;
    current.permission = outcome.permission;
    outcome.documentNo = shell::getWdhDocNo(db, QStringLiteral("FP"), request.operatorCode, request.today);
    outcome.printNo = takePrintNumber(db, request.counterKey);
    writeInvoice(db, current, total, outcome.documentNo, outcome.printNo);
    if (!raiseProjectTotal(db, request, total))
        return refused(outcome.permission, kOverBudget);
    callUpdateFphm(db, request.windowUnit, request.invoiceCode, request.invoiceNumber,
                   kConstructionInvoiceKind, outcome.roll);
    return outcome;
}

} // namespace

bool isNumericText(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if ((c < QLatin1Char('0') || c > QLatin1Char('9')) && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

std::optional<double> numericValue(const QString &text)
{
    if (!isNumericText(text) || text.count(QLatin1Char('.')) > 1 || text == QLatin1String("."))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString printCounterKey(const shell::ConsoleSettings &settings)
{
    return settings.installation.value(QStringLiteral("invoices"), QStringLiteral("PrintCounterKey"));
}

bool IssuePermission::isValid(const QDate &today) const
{
    return found && status == kValidStatus && validFrom.isValid() && validTo.isValid() &&
           validFrom <= today && today <= validTo;
}

QString IssuePermission::describe(const QDate &today) const
{
    if (isValid(today)) {
        return QStringLiteral("开票期限：%1--%2\n开票限额：%3元  当前状态：正常")
            .arg(validFrom.toString(QStringLiteral("yyyy.MM.dd")),
                 validTo.toString(QStringLiteral("yyyy.MM.dd")))
            .arg(limitYuan);
    }
    return QStringLiteral("开票期限：%1--%2\n当前状态：暂停开票。您需要税务机关重新授权！")
        .arg(validFrom.toString(QStringLiteral("yyyy年MM月dd日")),
             validTo.toString(QStringLiteral("yyyy年MM月dd日")));
}

IssuePermission loadIssuePermission(platform::DbSession &db, const QString &unit, const QString &kind,
                                    const QDate &today)
{
    // The grant that started last comes first when several are valid today.
    QSqlQuery q =
        db.exec(QStringLiteral("select b.xkje,a.skzzh,a.skfwh,a.yxrqq,a.yxrqz,a.syzt from dy_kpzg a,dy_kpxe b"
                               " where a.kpxebm=b.xebm and a.qy_id=:qyid and a.fplxbm=:fplxbm"
                               " and a.yxrqq<=:rq1 and a.yxrqz>=:rq2 order by a.yxrqq desc,a.rdwdh desc"),
                {{QStringLiteral("qyid"), DbSession::keyText(unit)},
                 {QStringLiteral("fplxbm"), kind},
                 {QStringLiteral("rq1"), DbSession::dateValue(today)},
                 {QStringLiteral("rq2"), DbSession::dateValue(today)}});
    if (!q.next())
        return IssuePermission();
    return permissionOf(q, 0);
}

QString invoiceKindName(platform::DbSession &db, const QString &kind)
{
    return db
        .scalar(QStringLiteral("select fplxmc from bm_fplx where fplxbm=:lxbm"),
                {{QStringLiteral("lxbm"), kind}})
        .toString();
}

std::optional<Payee> lookUpPayee(platform::DbSession &db, const QString &taxpayerId,
                                 const shell::OfficeList &queryOffices)
{
    QString sql = QStringLiteral("select a.dwmc,a.swdjzh from dy_kpdw a,dy_swjg b where a.swjgbm=b.swjgbm"
                                 " and a.qy_id=:qyid");
    QVariantMap binds{{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}};
    const QString offices = queryOffices.fragment();
    if (!offices.isEmpty()) {
        sql += QStringLiteral("\n and b.swjgbm ") + offices;
        queryOffices.bind(binds);
    }
    QSqlQuery q = db.exec(sql, binds);
    if (!q.next())
        return std::nullopt;
    return Payee{DbSession::keyText(taxpayerId), q.value(0).toString(), q.value(1).toString()};
}

QString Project::remainderText() const
{
    return QStringLiteral("工程余款:") + formatAmount(shell::centsToValue(remainderCents));
}

std::optional<Project> lookUpProject(platform::DbSession &db, const QString &taxpayerId, const QString &code)
{
    QSqlQuery q = db.exec(QStringLiteral("select gcxmmc,jzmj,gcys,xmjl,jgrq,gclb,cjdw,kpje,jsdw,wdh,gcxmbm"
                                         " from dy_jzazgc where qy_id=:qyid and gcxmbm=:xmbm"),
                          {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
                           {QStringLiteral("xmbm"), DbSession::keyText(code)}});
    if (!q.next())
        return std::nullopt;
    Project p;
    p.name = q.value(0).toString();
    p.floorArea = shell::generalNumber(q.value(1));
    p.budget = shell::generalNumber(q.value(2));
    p.manager = q.value(3).toString();
    p.completion = DbSession::toDateTime(q.value(4)).date();
    p.category = q.value(5).toString();
    p.contractor = q.value(6).toString();
    p.remainderCents = centsOf(q.value(2)) - centsOf(q.value(7));
    p.owner = q.value(8).toString();
    p.key = DbSession::keyText(q.value(9).toString());
    p.code = DbSession::keyText(q.value(10).toString());
    return p;
}

QList<ProjectMatch> findProjectsByName(platform::DbSession &db, const QString &taxpayerId,
                                       const QString &name)
{
    QSqlQuery q =
        db.exec(QStringLiteral("select gcxmbm,gcxmmc from dy_jzazgc where qy_id=:qyid and gcxmmc like :mc"
                               " order by gcxmbm"),
                {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
                 {QStringLiteral("mc"), QStringLiteral("%") + name + QStringLiteral("%")}});
    QList<ProjectMatch> matches;
    while (q.next())
        matches.append({q.value(0).toString(), q.value(1).toString()});
    return matches;
}

ItemAmount itemAmount(const QString &quantity, const QString &unitPrice)
{
    ItemAmount result;
    if (!isNumericText(quantity) || !isNumericText(unitPrice))
        return result;
    const std::optional<double> q = numericValue(quantity);
    const std::optional<double> p = numericValue(unitPrice);
    if (!q || !p) {
        result.error = noNumberText(q ? unitPrice : quantity);
        return result;
    }
    const shell::CheckedNumber amount = shell::checkNumber(*q * *p, amountField(QStringLiteral("金额")));
    if (!amount) {
        result.error = amount.reason;
        return result;
    }
    result.amount = formatAmount(*amount.value);
    return result;
}

Total recalcTotal(const QStringList &amounts)
{
    Total total;
    total.amounts = amounts;
    const auto failed = [&amounts](const QString &error) {
        Total refused;
        refused.amounts = amounts;
        refused.error = error;
        return refused;
    };
    for (qsizetype i = 0; i < total.amounts.size(); ++i) {
        QString &text = total.amounts[i];
        if (!isNumericText(text))
            continue;
        const std::optional<double> value = numericValue(text);
        if (!value)
            return failed(noNumberText(text));
        const shell::CheckedNumber amount = shell::checkNumber(
            *value, amountField(i == 3 ? QStringLiteral("管理费") : QStringLiteral("金额")));
        if (!amount)
            return failed(amount.reason);
        // The sum is taken over the amounts as they are shown, so it equals the lines written.
        text = formatAmount(*amount.value);
        total.cents += amount.units;
    }
    // Four amounts each within the column stay far inside 64-bit cents; their sum may not fit.
    if (const shell::CheckedNumber sum =
            shell::checkNumber(shell::centsToValue(total.cents), amountField(QStringLiteral("合计金额")));
        !sum)
        return failed(sum.reason);
    if (total.cents > 0) {
        total.figures = formatAmount(shell::centsToValue(total.cents));
        shell::TConvertUpperCase words;
        words.setZeroStyle(shell::usEmpty);
        words.setRound(true);
        words.setValue(shell::centsToValue(total.cents));
        total.words = words.UpperCase();
    }
    return total;
}

QString itemFiguresError(const std::array<IssueItem, 3> &items)
{
    for (const IssueItem &item : items) {
        for (const QString &text : {item.quantity, item.unitPrice}) {
            if (isNumericText(text) && !numericValue(text))
                return noNumberText(text);
        }
        // A quantity times its price the invoice cannot hold, even if the amount was not redone.
        if (const ItemAmount amount = itemAmount(item.quantity, item.unitPrice); !amount.error.isEmpty())
            return amount.error;
    }
    return QString();
}

QString checkIssueForm(const IssueRequest &request)
{
    if (platform::toGbk(request.payer).size() < 2)
        return QStringLiteral("请填写付款单位！");
    const Total total = recalcTotal(amountsOf(request));
    if (!total.error.isEmpty())
        return total.error;
    if (total.cents <= 0)
        return QStringLiteral("您的开具金额为0，发票无法填开！");
    if (!shell::withinLimit(total.cents, request.permission.limitYuan))
        return kOverLimit;
    if (const QString figures = itemFiguresError(request.items); !figures.isEmpty())
        return figures;
    bool anyItem = false;
    for (const IssueItem &item : request.items)
        anyItem = anyItem || !item.name.trimmed().isEmpty();
    if (!anyItem)
        return QStringLiteral("请填写开票项目！");
    return QString();
}

QString checkIssue(platform::DbSession &db, const IssueRequest &request)
{
    if (const QString failed = checkIssueForm(request); !failed.isEmpty())
        return failed;
    if (recalcTotal(amountsOf(request)).cents >
        remainingBudgetCents(db, request.payee.taxpayerId, request.projectKey))
        return kOverBudget;
    return QString();
}

IssueResult issueInvoice(platform::DbSession &db, const IssueRequest &request, shell::LoginState &login)
{
    IssueResult result;
    const Total total = recalcTotal(amountsOf(request));
    if (!total.error.isEmpty()) {
        result.error = total.error;
        return result;
    }
    detail::SaveOutcome outcome;
    try {
        platform::ScopedTransaction transaction(db);
        // The shared server is asked once for the whole save; every exchange with it costs a round
        // trip, which the embedded database does not pay.
        outcome = db.backend() == platform::DbBackend::Postgres ? detail::saveOnServer(db, request, total)
                                                                : saveStepByStep(db, request, total);
        result.permission = outcome.permission;
        if (outcome.status != IssueStatus::Saved) {
            // Rolled back: what was written before a refusal goes with it.
            result.status = outcome.status;
            result.refusal = outcome.refusal;
            return result;
        }
        transaction.commit();
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const platform::DbError *>(&e);
        result.status = IssueStatus::Failed;
        result.error = dbError ? dbError->message() : QString::fromUtf8(e.what());
        result.errorDetail = dbError ? dbError->detail() : QString();
        return result;
    }
    result.status = IssueStatus::Saved;
    result.documentNo = outcome.documentNo;
    result.printNo = outcome.printNo;
    if (outcome.roll)
        result.nextNumber = numberAfter(DbSession::keyText(request.invoiceNumber), *outcome.roll);
    // Handed over only once committed, so a failed save never leaves an unsaved invoice selected.
    login.selectedInvoiceCode = DbSession::keyText(request.invoiceCode);
    login.selectedInvoiceNumber = DbSession::keyText(request.invoiceNumber);
    return result;
}

} // namespace invoices
