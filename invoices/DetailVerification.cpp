#include "invoices/DetailVerification.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveLocks.h"
#include "shell/SaveTransaction.h"

#include <QSqlQuery>
#include <QVariantMap>

namespace invoices {

using platform::DbError;
using platform::DbSession;

namespace {

const QString kUnverified = QStringLiteral("01");
const QString kVerified = QStringLiteral("02");
const QString kVoided = QStringLiteral("02");
const QString kRedLetter = QStringLiteral("1");

const QString kAlreadyGenerated = QStringLiteral("该时间已做发票报验，您不能再报验！");
const QString kNoApprovalText = QStringLiteral("该纳税人的发票没有核定，无法进行报验！");
const QString kSubmittedText = QStringLiteral("该数据已提交大集中系统，不允许操作!");

// What a detail line takes from the taxpayer's usage approval of the kind.
struct ApprovalValues
{
    bool found = false;
    QString paperKind; // zgfpbm
    QString taxItem;   // smbm
    QString taxItemName;
};

ApprovalValues approvalValues(DbSession &db, const QString &id, const QString &kindCode)
{
    QSqlQuery q = db.exec(QStringLiteral("select a.zgfpbm,a.smbm,a.kpxm,b.smmc from dy_yphd a,dy_sm b "
                                         "where a.smbm=b.smbm and a.qy_id=:qyid and a.fplxbm=:fplxbm "
                                         "order by a.wdh_yphd"),
                          {{QStringLiteral("qyid"), id}, {QStringLiteral("fplxbm"), kindCode}});
    ApprovalValues v;
    if (q.next()) {
        v.found = true;
        v.paperKind = q.value(0).toString();
        v.taxItem = q.value(1).toString();
        v.taxItemName = q.value(3).toString();
    }
    return v;
}

bool monthGenerated(DbSession &db, const QString &id, const QString &kindCode, const QString &label)
{
    return db.exists(QStringLiteral("select wdh_byzb from fp_fpbyzb where qy_id=:qyid and ssrq=:ssrq "
                                    "and fplxbm=:fplxbm"),
                     {{QStringLiteral("qyid"), id},
                      {QStringLiteral("ssrq"), label},
                      {QStringLiteral("fplxbm"), kindCode}});
}

// Writes the month's unverified invoices of the kind as the batch's lines, numbered from 1 in
// the order of issue, in one statement: a month of ten thousand invoices then costs the server
// one round trip. A voided invoice counts nothing; a red-letter one names the invoice it
// reverses. The item names stand last item first, each followed by ",", with no blanks before
// the first: the form in which the central system has always received them.
void insertLines(DbSession &db, const QString &key, const ApprovalValues &approval,
                 const QVariantMap &monthBinds)
{
    QVariantMap binds = monthBinds;
    binds.insert(QStringLiteral("key"), key);
    binds.insert(QStringLiteral("fpbm"), approval.paperKind);
    binds.insert(QStringLiteral("smmc"), approval.taxItemName);
    binds.insert(QStringLiteral("smbm"), approval.taxItem);
    binds.insert(QStringLiteral("voided"), kVoided);
    binds.insert(QStringLiteral("red"), kRedLetter);
    const QString itemNames =
        db.orderedConcat(QStringLiteral("coalesce(i.kpxm,'')||','"),
                         QStringLiteral("fp_fptkmx i where i.kpwdh=z.kpwdh"), QStringLiteral("i.wdxh desc"));
    // Usage: "1" normal, "2" voided, "3" red-letter. Only a red-letter invoice looks its
    // reversed invoice up.
    db.exec(QStringLiteral(
                "insert into fp_fpbymx(wdh_byzb,wdxh,fpbm,fpdm,fphm,syfs,yyssmmc,yyssm,kpje,ysje,kprq,bz,"
                "chfpdm,chfphm,kpxm) "
                "select :key,row_number() over (order by z.kprq,z.fpdm,z.fphm),:fpbm,z.fpdm,z.fphm,"
                "case when z.fpztbj=:voided then '2' when z.chbj=:red then '3' else '1' end,:smmc,:smbm,"
                "case when z.fpztbj=:voided then 0 else coalesce(z.kpje,0) end,"
                "case when z.fpztbj=:voided then 0 else coalesce(z.kpje,0) end,z.kprq,z.bz1,"
                "case when z.chbj=:red then (select min(h.yfpdm) from fp_hzfptk h where h.fpdm=z.fpdm "
                "and h.fphm=z.fphm) end,"
                "case when z.chbj=:red then (select min(h.yfphm) from fp_hzfptk h where h.fpdm=z.fpdm "
                "and h.fphm=z.fphm) end,ltrim(%1) "
                "from fp_fptkzb z where z.qy_id=:qyid and z.fplxbm=:fplxbm and z.kprq>=:rq1 and "
                "z.kprq<=:rq2 and z.cjbj<>:verified")
                .arg(itemNames),
            binds);
}

} // namespace

QString detailBatchLabel(int year, int month)
{
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

bool isDetailBatchLabel(const QString &ssrq)
{
    return ssrq.trimmed().size() == 6;
}

QList<DetailBatch> detailBatches(DbSession &db, const QString &taxpayerId, const QString &kindCode)
{
    QSqlQuery q = db.exec(QStringLiteral("select ssrq,bybj,wdh_byzb from fp_fpbyzb where qy_id=:qyid "
                                         "and fplxbm=:fplxbm order by ssrq,wdh_byzb"),
                          {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                           {QStringLiteral("fplxbm"), DbSession::keyText(kindCode.trimmed())}});
    QList<DetailBatch> out;
    while (q.next()) {
        const QString ssrq = q.value(0).toString();
        if (isDetailBatchLabel(ssrq))
            out.append({q.value(2).toString(), ssrq, q.value(1).toString() != QLatin1String("0")});
    }
    return out;
}

QString generateDetailBatch(DbSession &db, const QString &taxpayerId, const QString &kindCode, int year,
                            int month, const QString &operatorCode, const shell::OfficeList &operateOffices,
                            const QDate &today)
{
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    const QString kind = DbSession::keyText(kindCode.trimmed());
    const QString label = detailBatchLabel(year, month);
    const shell::DateTimeRange range = shell::monthRange(year, month);
    // Another console generating the same month waits here until it has committed, and the
    // check below then sees its batch.
    shell::lockTaxpayer(db, id);
    shell::requireOperateRight(db, operateOffices, id);
    if (monthGenerated(db, id, kind, label))
        throw DbError(kAlreadyGenerated);
    // A line without the approval's paper kind and tax item cannot be submitted.
    const ApprovalValues approval = approvalValues(db, id, kind);
    if (!approval.found)
        throw DbError(kNoApprovalText);
    const QString key = shell::getWdhDocNo(db, QStringLiteral("BY"), operatorCode, today);
    // The month's index refuses a second batch even where the lock above found no register row.
    try {
        db.exec(
            QStringLiteral("insert into fp_fpbyzb(wdh_byzb,qy_id,fplxbm,ssrq,ssrqq,ssrqz,bybj,czybm,lrrq) "
                           "values(:key,:qyid,:fplxbm,:ssrq,:ssrqq,:ssrqz,:bybj,:czybm,:lrrq)"),
            {{QStringLiteral("key"), key},
             {QStringLiteral("qyid"), id},
             {QStringLiteral("fplxbm"), kind},
             {QStringLiteral("ssrq"), label},
             {QStringLiteral("ssrqq"), DbSession::dateTimeValue(range.from)},
             {QStringLiteral("ssrqz"), DbSession::dateTimeValue(range.to)},
             {QStringLiteral("bybj"), QStringLiteral("0")},
             {QStringLiteral("czybm"), operatorCode},
             {QStringLiteral("lrrq"), DbSession::dateValue(today)}});
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::DuplicateKey)
            throw DbError(kAlreadyGenerated);
        throw;
    }
    const QVariantMap monthBinds{{QStringLiteral("qyid"), id},
                                 {QStringLiteral("fplxbm"), kind},
                                 {QStringLiteral("rq1"), DbSession::dateTimeValue(range.from)},
                                 {QStringLiteral("rq2"), DbSession::dateTimeValue(range.to)},
                                 {QStringLiteral("verified"), kVerified}};
    insertLines(db, key, approval, monthBinds);
    // The whole month counts as verified, the invoices an earlier batch took included.
    db.exec(QStringLiteral("update fp_fptkzb set cjbj=:verified where qy_id=:qyid and kprq>=:rq1 "
                           "and kprq<=:rq2 and fplxbm=:fplxbm"),
            monthBinds);
    return key;
}

void cancelDetailBatch(DbSession &db, const QString &taxpayerId, const QString &kindCode,
                       const QString &batchKey, const shell::OfficeList &operateOffices)
{
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    shell::lockTaxpayer(db, id);
    shell::requireOperateRight(db, operateOffices, id);
    // The batch may have been submitted or cancelled from another console since it was shown.
    QSqlQuery header = db.exec(QStringLiteral("select ssrqq,ssrqz from fp_fpbyzb where wdh_byzb=:key and "
                                              "qy_id=:qyid and fplxbm=:fplxbm and bybj=:bybj"),
                               {{QStringLiteral("key"), batchKey},
                                {QStringLiteral("qyid"), id},
                                {QStringLiteral("fplxbm"), DbSession::keyText(kindCode.trimmed())},
                                {QStringLiteral("bybj"), QStringLiteral("0")}});
    if (!header.next())
        throw DbError(kSubmittedText);
    // Bound in the canonical form, as they were stored: the shared server's driver would bind the
    // date-times it returned with the console's time zone, which the server then compares in its
    // own, so a console and server in different zones would miss the month's edges.
    const QVariant from = DbSession::dateTimeValue(DbSession::toDateTime(header.value(0)));
    const QVariant to = DbSession::dateTimeValue(DbSession::toDateTime(header.value(1)));
    header.finish();
    // Only the invoices the batch lists go back; those an earlier batch took stay verified.
    // The month's bounds keep the statement to the batch's month of the taxpayer's invoices.
    db.exec(QStringLiteral("update fp_fptkzb set cjbj=:cjbj where qy_id=:qyid and fplxbm=:fplxbm "
                           "and kprq>=:rq1 and kprq<=:rq2 and exists (select 1 from fp_fpbymx m "
                           "where m.wdh_byzb=:key and m.fpdm=fp_fptkzb.fpdm and m.fphm=fp_fptkzb.fphm)"),
            {{QStringLiteral("cjbj"), kUnverified},
             {QStringLiteral("qyid"), id},
             {QStringLiteral("fplxbm"), DbSession::keyText(kindCode.trimmed())},
             {QStringLiteral("rq1"), from},
             {QStringLiteral("rq2"), to},
             {QStringLiteral("key"), batchKey}});
    db.exec(QStringLiteral("delete from fp_fpbymx where wdh_byzb=:key"), {{QStringLiteral("key"), batchKey}});
    if (db.execAffected(QStringLiteral("delete from fp_fpbyzb where wdh_byzb=:key and bybj=:bybj"),
                        {{QStringLiteral("key"), batchKey}, {QStringLiteral("bybj"), QStringLiteral("0")}}) !=
        1)
        throw DbError(kSubmittedText);
}

DetailVerification::DetailVerification(shell::AppContext &context, QWidget *window)
    : m_context(context), m_window(window)
{}

QString DetailVerification::generate(const QString &taxpayerId, const QString &kindCode, int year, int month,
                                     const QDate &today)
{
    DbSession &db = m_context.db();
    platform::Prompter &prompter = m_context.prompter();
    const QString id = DbSession::keyText(taxpayerId.trimmed());
    const QString kind = DbSession::keyText(kindCode.trimmed());
    const QString label = detailBatchLabel(year, month);
    const shell::DateTimeRange range = shell::monthRange(year, month);
    // What the window can tell before anything is locked; the save checks again under the lock.
    try {
        if (!db.exists(QStringLiteral("select kprq from fp_fptkzb where qy_id=:qyid and fplxbm=:fplxbm "
                                      "and kprq>=:rq1 and kprq<=:rq2"),
                       {{QStringLiteral("qyid"), id},
                        {QStringLiteral("fplxbm"), kind},
                        {QStringLiteral("rq1"), DbSession::dateTimeValue(range.from)},
                        {QStringLiteral("rq2"), DbSession::dateTimeValue(range.to)}})) {
            prompter.message(m_window, QStringLiteral("您所选择的时间范围，没有符合条件数据！！"));
            return QString();
        }
        if (monthGenerated(db, id, kind, label)) {
            prompter.message(m_window, kAlreadyGenerated);
            return QString();
        }
        if (!approvalValues(db, id, kind).found) {
            prompter.message(m_window, kNoApprovalText);
            return QString();
        }
    } catch (const DbError &e) {
        prompter.error(m_window, e.message());
        return QString();
    }

    QString key;
    const bool saved = shell::SaveInTransaction(
        db, {prompter, m_window, QStringLiteral("保存成功"), QStringLiteral("保存失败！")}, [&] {
            key = generateDetailBatch(db, id, kind, year, month, m_context.login().currentOperatorCode,
                                      m_context.login().operateOffices, today);
        });
    return saved ? key : QString();
}

bool DetailVerification::cancel(const QString &taxpayerId, const QString &kindCode, const QString &batchKey)
{
    DbSession &db = m_context.db();
    platform::Prompter &prompter = m_context.prompter();
    try {
        if (!db.exists(QStringLiteral("select wdh_byzb from fp_fpbyzb where wdh_byzb=:key and qy_id=:qyid "
                                      "and fplxbm=:fplxbm and bybj=:bybj"),
                       {{QStringLiteral("key"), batchKey},
                        {QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                        {QStringLiteral("fplxbm"), DbSession::keyText(kindCode.trimmed())},
                        {QStringLiteral("bybj"), QStringLiteral("0")}})) {
            prompter.message(m_window, kSubmittedText);
            return false;
        }
    } catch (const DbError &e) {
        prompter.error(m_window, e.message());
        return false;
    }
    return shell::SaveInTransaction(
        db, {prompter, m_window, QStringLiteral("报验撤消成功！"), QStringLiteral("报验撤消失败！")},
        [&] { cancelDetailBatch(db, taxpayerId, kindCode, batchKey, m_context.login().operateOffices); });
}

} // namespace invoices
