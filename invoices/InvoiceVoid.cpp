#include "invoices/InvoiceVoid.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/InvoiceKinds.h"

#include <QSqlQuery>

namespace invoices {

namespace {

using platform::DbSession;

const QString kValid = QStringLiteral("01");
const QString kVoided = QStringLiteral("02");

} // namespace

VoidCandidate findVoidCandidate(platform::DbSession &db, const QString &windowUnit, const QString &code,
                                const QString &number)
{
    QSqlQuery row = db.exec(QStringLiteral("select kprq,kpje,fkdw,fpztbj from fp_fptkzb"
                                           " where qy_id=:qyid and fpdm=:fpdm and fphm=:fphm order by kpwdh"),
                            {{QStringLiteral("qyid"), DbSession::keyText(windowUnit)},
                             {QStringLiteral("fpdm"), DbSession::keyText(code)},
                             {QStringLiteral("fphm"), DbSession::keyText(number)}});
    VoidCandidate found;
    if (!row.next())
        return found;
    found.state = row.value(3).toString().trimmed() == kVoided ? VoidCandidate::State::Voided
                                                               : VoidCandidate::State::Valid;
    found.issueDate = DbSession::toDateTime(row.value(0)).date();
    found.amount = row.value(1).toDouble();
    found.payer = row.value(2).toString();
    return found;
}

QString voidIssueDateText(const QDate &issueDate)
{
    return QStringLiteral("开票日期：") + issueDate.toString(QStringLiteral("yyyy年MM月dd日"));
}

QString voidAmountText(double amount)
{
    return QStringLiteral("开票金额：") + shell::formatAmount(amount);
}

QString voidPayerText(const QString &payer)
{
    return QStringLiteral("付款单位：") + payer;
}

VoidResult voidWindowInvoice(platform::DbSession &db, const VoidRequest &request)
{
    VoidResult result;
    try {
        platform::ScopedTransaction transaction(db);
        QSqlQuery row =
            db.exec(QStringLiteral(
                        "select kpwdh,skdwmc,fkdw,fplxbm,fpdm,fphm,kpje,fwdh,fpztbj from fp_fptkzb"
                        " where qy_id=:qyid and fpdm=:fpdm and fphm=:fphm and fplxbm=:fpbm order by kpwdh"),
                    {{QStringLiteral("qyid"), DbSession::keyText(request.windowUnit)},
                     {QStringLiteral("fpdm"), DbSession::keyText(request.code)},
                     {QStringLiteral("fphm"), DbSession::keyText(request.number)},
                     {QStringLiteral("fpbm"), shell::kConstructionInvoiceKind}});
        if (!row.next()) {
            result.outcome = VoidResult::Outcome::NotFound;
            return result;
        }
        if (row.value(8).toString().trimmed() != kValid) {
            result.outcome = VoidResult::Outcome::AlreadyVoided;
            return result;
        }
        const QString invoiceKey = row.value(0).toString();
        const QString payee = row.value(1).toString();
        const QString payer = row.value(2).toString();
        const double amount = shell::roundToCents(row.value(6).toDouble());
        const QString projectKey = row.value(7).toString().trimmed();
        row.finish();

        result.voidKey = shell::getWdhDocNo(db, QStringLiteral("ZF"), request.operatorCode, request.today);
        // Only a still valid invoice changes: a console that voided it since the look-up has
        // already lowered the project, so this one must not.
        if (db.execAffected(QStringLiteral("update fp_fptkzb set fpztbj=:bj where kpwdh=:wdh and fpztbj=:zt"),
                            {{QStringLiteral("bj"), kVoided},
                             {QStringLiteral("wdh"), invoiceKey},
                             {QStringLiteral("zt"), kValid}}) != 1) {
            result.voidKey.clear();
            result.outcome = VoidResult::Outcome::AlreadyVoided;
            return result;
        }
        db.exec(QStringLiteral(
                    "insert into fp_fptkzf(zfwdh,qy_id,kpwdh,kpdwmc,fkdw,fplxbm,fpdm,fphm,zfrq,zflxbm,"
                    "kpje,czybm) values (:zfwdh,:qyid,:kpwdh,:kpdwmc,:fkdwmc,:fplxbm,:fpdm,:fphm,:zfrq,"
                    ":zflxbm,:kpje,:czybm)"),
                {{QStringLiteral("zfwdh"), result.voidKey},
                 {QStringLiteral("qyid"), DbSession::keyText(request.windowUnit)},
                 {QStringLiteral("kpwdh"), invoiceKey},
                 {QStringLiteral("kpdwmc"), payee},
                 {QStringLiteral("fkdwmc"), payer},
                 {QStringLiteral("fplxbm"), shell::kConstructionInvoiceKind},
                 {QStringLiteral("fpdm"), DbSession::keyText(request.code)},
                 {QStringLiteral("fphm"), DbSession::keyText(request.number)},
                 {QStringLiteral("zfrq"), DbSession::dateValue(request.today)},
                 {QStringLiteral("zflxbm"), QStringLiteral("")},
                 {QStringLiteral("kpje"), amount},
                 {QStringLiteral("czybm"), request.operatorCode}});
        // The amount may be invoiced again on the project; an invoice whose project is gone
        // cannot be voided, or the project's total would silently disagree with its invoices.
        if (db.execAffected(QStringLiteral("update dy_jzazgc set kpje=kpje-:je where wdh=:wdh1"),
                            {{QStringLiteral("je"), amount}, {QStringLiteral("wdh1"), projectKey}}) != 1)
            throw platform::DbError(QStringLiteral("发票的工程项目 %1 不存在").arg(projectKey));
        transaction.commit();
        result.outcome = VoidResult::Outcome::Voided;
    } catch (const platform::DbError &error) {
        result = VoidResult();
        result.outcome = VoidResult::Outcome::Failed;
        result.error = error.message();
    }
    return result;
}

} // namespace invoices
