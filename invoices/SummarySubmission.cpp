#include "invoices/SummarySubmission.h"

#include "platform/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusClient.h"

#include <QSqlQuery>

#include <stdexcept>

using platform::DbSession;

namespace invoices {

QList<shell::VerifiedLine> summaryRequestLines(DbSession &db, const QString &batchKey,
                                               const SummaryApproval &approval)
{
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
    const QString id = taxpayerId.trimmed();
    const shell::ServiceBusClient client(shell::ServiceBusSettings::load(context.settings()));
    return shell::SaveInTransactionOnReply(
        db,
        {prompter, window, QStringLiteral("提交大集中系统查验成功！"),
         QStringLiteral("提交大集中系统查验失败！")},
        [&] {
            shell::requireOperateRight(db, context.login().operateOffices, id);
            // Marking the batch first holds its row while the central system answers: a second
            // console's submission or cancel of the same batch waits, and finds it taken.
            if (db.execAffected(
                    QStringLiteral("update fp_fpbyzb set bybj=:bj1 where wdh_byzb=:k and qy_id=:qyid"
                                   " and fplxbm=:lx and bybj=:bj0"),
                    {{QStringLiteral("bj1"), QStringLiteral("1")},
                     {QStringLiteral("k"), batchKey},
                     {QStringLiteral("qyid"), DbSession::keyText(id)},
                     {QStringLiteral("lx"), DbSession::keyText(kindCode.trimmed())},
                     {QStringLiteral("bj0"), QStringLiteral("0")}}) != 1)
                throw std::runtime_error(QStringLiteral("该批次已提交或已撤消").toStdString());
            const QList<shell::VerifiedLine> lines = summaryRequestLines(db, batchKey, approval);
            const shell::ReplyCheck reply =
                client.getFpcyxx(shell::VerificationKind::Summary,
                                 QString::fromLatin1(shell::kChannelL0QNDRV), id, lines, window);
            if (!reply.ok())
                throw std::runtime_error(reply.error.toStdString());
            if (!reply.message.isEmpty())
                prompter.message(window, reply.message);
            return reply.status == 0 && reply.code == 2000;
        });
}

} // namespace invoices
