#include "invoices/DetailSubmission.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/SaveLocks.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusClient.h"

#include <QSqlQuery>
#include <QVariantMap>

#include <stdexcept>

namespace invoices {

using platform::DbError;
using platform::DbSession;

namespace {

const QString kSubmittedText = QStringLiteral("该数据已提交大集中系统，不允许操作!");

bool isAccepted(const shell::ReplyCheck &check)
{
    return check.status == 0 && check.code == 2000;
}

QList<shell::VerifiedLine> batchLines(DbSession &db, const QString &batchKey, const QString &taxCategory,
                                      const QString &taxItem)
{
    QSqlQuery q = db.exec(QStringLiteral("select fpbm,fpdm,fphm,chfpdm,chfphm,kprq,kpje from fp_fpbymx "
                                         "where wdh_byzb=:key order by wdxh"),
                          {{QStringLiteral("key"), batchKey}});
    QList<shell::VerifiedLine> lines;
    while (q.next()) {
        shell::VerifiedLine line;
        line.fpbm = q.value(0).toString();
        line.fpdm = q.value(1).toString();
        line.fphm = q.value(2).toString();
        line.chfpdm = q.value(3).toString();
        line.chfphm = q.value(4).toString();
        line.kprq = DbSession::toDateTime(q.value(5)).date();
        line.kpje = shell::generalNumber(q.value(6));
        line.zsxmDm = taxCategory;
        line.zspmDm = taxItem;
        lines.append(line);
    }
    return lines;
}

} // namespace

DetailSubmission::DetailSubmission(shell::AppContext &context, QWidget *window)
    : m_context(context), m_window(window)
{}

bool DetailSubmission::submit(const QString &taxpayerId, const QString &kindCode, const QString &batchKey)
{
    DbSession &db = m_context.db();
    platform::Prompter &prompter = m_context.prompter();
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    const QVariantMap batch{{QStringLiteral("key"), batchKey},
                            {QStringLiteral("qyid"), id},
                            {QStringLiteral("fplxbm"), DbSession::keyText(kindCode.trimmed())},
                            {QStringLiteral("bybj"), QStringLiteral("0")}};
    const QString unsubmitted = QStringLiteral("select wdh_byzb from fp_fpbyzb where wdh_byzb=:key and "
                                               "qy_id=:qyid and fplxbm=:fplxbm and bybj=:bybj");
    // The tax codes belong to this taxpayer's approval alone; without one nothing is sent.
    QString taxCategory;
    QString taxItem;
    try {
        if (!db.exists(unsubmitted, batch)) {
            prompter.message(m_window, kSubmittedText);
            return false;
        }
        QSqlQuery approval = db.exec(QStringLiteral("select szbm,smbm from dy_yphd where qy_id=:qyid and "
                                                    "fplxbm=:fplxbm order by wdh_yphd"),
                                     batch);
        if (!approval.next()) {
            prompter.message(m_window, QStringLiteral("该纳税人的发票没有核定，无法进行报验！"));
            return false;
        }
        taxCategory = approval.value(0).toString();
        taxItem = approval.value(1).toString();
    } catch (const DbError &e) {
        prompter.error(m_window, e.message());
        return false;
    }

    // The central system answers while no transaction is open: the lines are read first, and
    // only when every request was accepted is the batch marked, in one short transaction.
    const QString success = QStringLiteral("提交大集中系统查验成功！");
    const QString failure = QStringLiteral("提交大集中系统查验失败！");
    QList<shell::VerifiedLine> lines;
    bool accepted = false;
    const bool answered = shell::SaveWithoutTransaction({prompter, m_window, QString(), failure}, [&] {
        shell::requireOperateRight(db, m_context.login().operateOffices, id);
        if (!db.exists(unsubmitted, batch))
            throw DbError(kSubmittedText);
        lines = batchLines(db, batchKey, taxCategory, taxItem);
        const shell::ServiceBusClient client(shell::ServiceBusSettings::load(m_context.settings()));
        // A batch of more than one request's lines goes in chunks on the channel registered for
        // them; a batch without lines still goes as one request.
        const bool chunked = lines.size() > kDetailLinesPerRequest;
        const QString channel = QString::fromLatin1(chunked ? shell::kChannelL0PMVB : shell::kChannelL0QNDRV);
        qsizetype from = 0;
        do {
            const shell::ReplyCheck check =
                client.getFpcyxx(shell::VerificationKind::Detail, channel, id,
                                 lines.mid(from, kDetailLinesPerRequest), m_window);
            if (!check.ok())
                throw std::runtime_error(check.error.toStdString());
            // Each reply's own message shows as it comes, so a long batch shows its progress.
            if (!check.message.isEmpty())
                prompter.message(m_window, check.message);
            // A refusal says the failure text alone, after the reply's message.
            if (!isAccepted(check))
                throw std::runtime_error(std::string());
            from += kDetailLinesPerRequest;
        } while (from < lines.size());
        accepted = true;
    });
    if (!answered || !accepted)
        return false;
    return shell::SaveInTransaction(db, {prompter, m_window, success, failure}, [&] {
        shell::lockTaxpayer(db, id);
        shell::requireOperateRight(db, m_context.login().operateOffices, id);
        // Another console may have submitted or cancelled the batch while the central system
        // answered.
        if (db.execAffected(
                QStringLiteral("update fp_fpbyzb set bybj=:done where wdh_byzb=:key and qy_id=:qyid "
                               "and fplxbm=:fplxbm and bybj=:bybj"),
                [&] {
                    QVariantMap binds = batch;
                    binds.insert(QStringLiteral("done"), QStringLiteral("1"));
                    return binds;
                }()) != 1)
            throw DbError(kSubmittedText);
    });
}

} // namespace invoices
