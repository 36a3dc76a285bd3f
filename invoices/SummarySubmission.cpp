/*
 * Sends one unsubmitted batch of recorded invoice ranges to the central system and marks its
 * header submitted once the reply accepts it. submitSummaryBatch works in two steps: the first
 * checks the operate right and the batch state, reads the lines through summaryRequestLines and
 * waits for the answer; the second locks the taxpayer, repeats both checks and turns bybj from 0
 * to 1. The lines sent stay in a local list, because the second step compares their number with
 * the stored one before it writes.
 */
#include "invoices/SummarySubmission.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/SaveLocks.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusClient.h"

#include <QSqlQuery>

#include <optional>
#include <stdexcept>

using platform::DbSession;

namespace invoices {

namespace {

const QString kBatchGone = QStringLiteral("该批次已提交或已撤消");
const QString kBatchChanged = QStringLiteral("提交期间该批次增加了查验记录，请重新提交");

} // namespace

QList<shell::VerifiedLine> summaryRequestLines(DbSession &db, const QString &batchKey,
                                               const SummaryApproval &approval)
{
    // The values are read by position, so the select list and the indexes 0 to 9 below must change
    // together.
    QSqlQuery rows = db.exec(QStringLiteral("select fpbm,fpdm,fphm,fpzh,fpfs,chfpdm,chfphm,rqq,rqz,kpje"
                                            " from fp_fpbymx where wdh_byzb=:k order by wdxh"),
                             {{QStringLiteral("k"), batchKey}});
    QList<shell::VerifiedLine> lines;
    while (rows.next()) {
        shell::VerifiedLine line;
        line.fpbm = rows.value(0).toString();
        line.fpdm = rows.value(1).toString();
        line.fphm = rows.value(2).toString();
        line.fpzh = rows.value(3).toString();
        line.fpfs = shell::generalNumber(rows.value(4));
        line.chfpdm = rows.value(5).toString();
        line.chfphm = rows.value(6).toString();
        line.rqq = DbSession::toDateTime(rows.value(7)).date();
        line.rqz = DbSession::toDateTime(rows.value(8)).date();
        // The stored amount in its plain form: no thousands separators, no fixed decimals.
        line.kpje = shell::generalNumber(rows.value(9));
        line.zsxmDm = approval.taxCategory;
        line.zspmDm = approval.taxItem;
        lines.append(line);
    }
    return lines;
}

bool submitSummaryBatch(shell::AppContext &context, QWidget *window, const QString &taxpayerId,
                        const QString &kindCode, const QString &batchKey, const SummaryApproval &approval)
{
    DbSession &db = context.db();
    platform::Prompter &prompter = context.prompter();
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    const QString success = QStringLiteral("提交大集中系统查验成功！");
    const QString failure = QStringLiteral("提交大集中系统查验失败！");
    // The same binds serve the check before the call, the check after it and the final update, so
    // all of them address the same header row.
    const QVariantMap batch{{QStringLiteral("k"), batchKey},
                            {QStringLiteral("qyid"), id},
                            {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())},
                            {QStringLiteral("bj0"), QStringLiteral("0")}};
    // How many lines the batch has while it is unsubmitted; none when it is gone or submitted.
    const auto unsubmittedLines = [&]() -> std::optional<int> {
        // The header is tested apart from the count, so an unsubmitted batch without lines gives 0
        // and not none.
        if (!db.exists(QStringLiteral("select wdh_byzb from fp_fpbyzb where wdh_byzb=:k and qy_id=:qyid"
                                      " and fplxbm=:lx and bybj=:bj0"),
                       batch))
            return std::nullopt;
        return db.scalar(QStringLiteral("select count(*) from fp_fpbymx where wdh_byzb=:k"), batch).toInt();
    };

    // The central system answers while no transaction is open.
    QList<shell::VerifiedLine> lines;
    bool accepted = false;
    // The success text stays empty here, since success may be announced only after the second step
    // has marked the batch.
    const bool answered = shell::SaveWithoutTransaction({prompter, window, QString(), failure}, [&] {
        shell::requireOperateRight(db, context.login().operateOffices, id);
        if (!unsubmittedLines())
            throw std::runtime_error(kBatchGone.toStdString());
        lines = summaryRequestLines(db, batchKey, approval);
        const shell::ServiceBusClient client(shell::ServiceBusSettings::load(context.settings()));
        const shell::ReplyCheck reply = client.getFpcyxx(
            shell::VerificationKind::Summary, QString::fromLatin1(shell::kChannelL0QNDRV), id, lines, window);
        if (!reply.ok())
            throw std::runtime_error(reply.error.toStdString());
        accepted = reply.status == 0 && reply.code == 2000;
        // An accepted reply whose message equals the success text is not shown here; the second
        // step shows that text, and the operator would otherwise read it twice.
        if (!reply.message.isEmpty() && !(accepted && reply.message == success))
            prompter.message(window, reply.message);
        // A refusal says the failure text alone, after the reply's message.
        if (!accepted)
            throw std::runtime_error(std::string());
    });
    if (!answered || !accepted)
        return false;
    return shell::SaveInTransaction(db, {prompter, window, success, failure}, [&] {
        // recordSummaryLine takes the same lock, so no range can join the batch between the count
        // below and the update.
        shell::lockTaxpayer(db, id);
        shell::requireOperateRight(db, context.login().operateOffices, id);
        // Another console may have submitted, cancelled or added a range to the batch while the
        // central system answered.
        const std::optional<int> now = unsubmittedLines();
        if (!now)
            throw std::runtime_error(kBatchGone.toStdString());
        // Comparing counts is enough for ranges added meanwhile: with 3 lines sent and a fourth
        // recorded during the call, 4 differs from 3 and the batch stays unsubmitted.
        // cancelSummaryBatch removes the header too, which the check above catches.
        if (*now != lines.size())
            throw std::runtime_error(kBatchChanged.toStdString());
        // The condition on bybj is repeated in the update, so a header that is no longer
        // unsubmitted gives 0 affected rows and the step fails instead of marking it twice.
        if (db.execAffected(QStringLiteral("update fp_fpbyzb set bybj=:bj1 where wdh_byzb=:k and qy_id=:qyid"
                                           " and fplxbm=:lx and bybj=:bj0"),
                            [&] {
                                QVariantMap binds = batch;
                                binds.insert(QStringLiteral("bj1"), QStringLiteral("1"));
                                return binds;
                            }()) != 1)
            throw std::runtime_error(kBatchGone.toStdString());
    });
}

} // namespace invoices
