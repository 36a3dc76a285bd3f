#include "invoices/DetailVerification.h"

#include "platform/DbSession.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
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

// One invoice of the month as its line needs it.
struct MonthInvoice
{
    QVariant kprq;
    QString fpdm;
    QString fphm;
    QVariant kpje;
    QString fpztbj;
    QString chbj;
    QString kpwdh;
    QString bz1;
};

QList<MonthInvoice> unverifiedInvoices(DbSession &db, const QVariantMap &monthBinds)
{
    QSqlQuery q = db.exec(QStringLiteral("select kprq,fpdm,fphm,kpje,fpztbj,chbj,kpwdh,bz1 from fp_fptkzb "
                                         "where qy_id=:qyid and fplxbm=:fplxbm and kprq>=:rq1 and kprq<=:rq2 "
                                         "and cjbj<>:cjbj order by kprq,fpdm,fphm"),
                          monthBinds);
    QList<MonthInvoice> out;
    while (q.next()) {
        out.append({q.value(0), q.value(1).toString(), q.value(2).toString(), q.value(3),
                    q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                    q.value(7).toString()});
    }
    return out;
}

// The invoice's item names, each followed by ",", last item first: the form in which the
// central system has always received them.
QString itemNames(DbSession &db, const QString &kpwdh)
{
    QSqlQuery q = db.exec(QStringLiteral("select kpxm from fp_fptkmx where kpwdh=:kpwdh order by wdxh"),
                          {{QStringLiteral("kpwdh"), kpwdh}});
    QString names;
    while (q.next())
        names = q.value(0).toString() + QLatin1Char(',') + names;
    return names.trimmed();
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
    QVariantMap monthBinds{{QStringLiteral("qyid"), id},
                           {QStringLiteral("fplxbm"), kind},
                           {QStringLiteral("rq1"), DbSession::dateTimeValue(range.from)},
                           {QStringLiteral("rq2"), DbSession::dateTimeValue(range.to)}};
    try {
        if (!db.exists(QStringLiteral("select kprq from fp_fptkzb where qy_id=:qyid and fplxbm=:fplxbm "
                                      "and kprq>=:rq1 and kprq<=:rq2"),
                       monthBinds)) {
            prompter.message(m_window, QStringLiteral("您所选择的时间范围，没有符合条件数据！！"));
            return QString();
        }
        if (monthGenerated(db, id, kind, label)) {
            prompter.message(m_window, kAlreadyGenerated);
            return QString();
        }
        // A line without the approval's paper kind and tax item cannot be submitted.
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
            shell::requireOperateRight(db, m_context.login().operateOffices, id);
            // Another console may have generated the month since the checks above.
            if (monthGenerated(db, id, kind, label))
                throw DbError(kAlreadyGenerated);
            const ApprovalValues approval = approvalValues(db, id, kind);
            if (!approval.found)
                throw DbError(kNoApprovalText);
            const QString operatorCode = m_context.login().currentOperatorCode;
            key = shell::getWdhDocNo(db, QStringLiteral("BY"), operatorCode, today);
            db.exec(QStringLiteral(
                        "insert into fp_fpbyzb(wdh_byzb,qy_id,fplxbm,ssrq,ssrqq,ssrqz,bybj,czybm,lrrq) "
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

            QVariantMap unverified = monthBinds;
            unverified.insert(QStringLiteral("cjbj"), kVerified);
            int lineNo = 0;
            for (const MonthInvoice &invoice : unverifiedInvoices(db, unverified)) {
                QString reversedCode;
                QString reversedNumber;
                if (invoice.chbj == kRedLetter) {
                    QSqlQuery r = db.exec(
                        QStringLiteral("select yfpdm,yfphm from fp_hzfptk where fpdm=:fpdm "
                                       "and fphm=:fphm"),
                        {{QStringLiteral("fpdm"), invoice.fpdm}, {QStringLiteral("fphm"), invoice.fphm}});
                    if (r.next()) {
                        reversedCode = r.value(0).toString();
                        reversedNumber = r.value(1).toString();
                    }
                }
                QString usage = QStringLiteral("1");
                QVariant amount = invoice.kpje.toDouble();
                if (invoice.fpztbj == kVoided) {
                    usage = QStringLiteral("2");
                    amount = 0.0;
                } else if (invoice.chbj == kRedLetter) {
                    usage = QStringLiteral("3");
                }
                db.exec(
                    QStringLiteral(
                        "insert into fp_fpbymx(wdh_byzb,wdxh,fpbm,fpdm,fphm,syfs,yyssmmc,yyssm,"
                        "kpje,ysje,kprq,bz,chfpdm,chfphm,kpxm) values(:key,:wdxh,:fpbm,:fpdm,"
                        ":fphm,:syfs,:yyssmmc,:yyssm,:kpje,:ysje,:kprq,:bz,:chfpdm,:chfphm,:kpxm)"),
                    {{QStringLiteral("key"), key},
                     {QStringLiteral("wdxh"), ++lineNo},
                     {QStringLiteral("fpbm"), approval.paperKind},
                     {QStringLiteral("fpdm"), invoice.fpdm},
                     {QStringLiteral("fphm"), invoice.fphm},
                     {QStringLiteral("syfs"), usage},
                     {QStringLiteral("yyssmmc"), approval.taxItemName},
                     {QStringLiteral("yyssm"), approval.taxItem},
                     {QStringLiteral("kpje"), amount},
                     {QStringLiteral("ysje"), amount},
                     {QStringLiteral("kprq"), DbSession::dateTimeValue(DbSession::toDateTime(invoice.kprq))},
                     {QStringLiteral("bz"), invoice.bz1},
                     {QStringLiteral("chfpdm"), reversedCode},
                     {QStringLiteral("chfphm"), reversedNumber},
                     {QStringLiteral("kpxm"), itemNames(db, invoice.kpwdh)}});
            }
            // The whole month counts as verified, the invoices an earlier batch took included.
            QVariantMap verify = monthBinds;
            verify.insert(QStringLiteral("cjbj"), kVerified);
            db.exec(QStringLiteral("update fp_fptkzb set cjbj=:cjbj where qy_id=:qyid and kprq>=:rq1 "
                                   "and kprq<=:rq2 and fplxbm=:fplxbm"),
                    verify);
        });
    return saved ? key : QString();
}

bool DetailVerification::cancel(const QString &taxpayerId, const QString &kindCode, const QString &batchKey)
{
    DbSession &db = m_context.db();
    platform::Prompter &prompter = m_context.prompter();
    const QVariantMap batch{{QStringLiteral("key"), batchKey},
                            {QStringLiteral("qyid"), DbSession::keyText(taxpayerId.trimmed())},
                            {QStringLiteral("fplxbm"), DbSession::keyText(kindCode.trimmed())},
                            {QStringLiteral("bybj"), QStringLiteral("0")}};
    const QString unsubmitted = QStringLiteral("select wdh_byzb from fp_fpbyzb where wdh_byzb=:key and "
                                               "qy_id=:qyid and fplxbm=:fplxbm and bybj=:bybj");
    try {
        if (!db.exists(unsubmitted, batch)) {
            prompter.message(m_window, kSubmittedText);
            return false;
        }
    } catch (const DbError &e) {
        prompter.error(m_window, e.message());
        return false;
    }
    return shell::SaveInTransaction(
        db, {prompter, m_window, QStringLiteral("报验撤消成功！"), QStringLiteral("报验撤消失败！")}, [&] {
            shell::requireOperateRight(db, m_context.login().operateOffices, taxpayerId);
            // The batch may have been submitted from another console since.
            if (!db.exists(unsubmitted, batch))
                throw DbError(kSubmittedText);
            QList<QPair<QString, QString>> invoices;
            QSqlQuery lines = db.exec(QStringLiteral("select fpdm,fphm from fp_fpbymx where wdh_byzb=:key"),
                                      {{QStringLiteral("key"), batchKey}});
            while (lines.next())
                invoices.append({lines.value(0).toString(), lines.value(1).toString()});
            for (const auto &invoice : invoices) {
                db.exec(QStringLiteral("update fp_fptkzb set cjbj=:cjbj where qy_id=:qyid and fplxbm=:fplxbm "
                                       "and fpdm=:fpdm and fphm=:fphm"),
                        {{QStringLiteral("cjbj"), kUnverified},
                         {QStringLiteral("qyid"), batch.value(QStringLiteral("qyid"))},
                         {QStringLiteral("fplxbm"), batch.value(QStringLiteral("fplxbm"))},
                         {QStringLiteral("fpdm"), invoice.first},
                         {QStringLiteral("fphm"), invoice.second}});
            }
            db.exec(QStringLiteral("delete from fp_fpbymx where wdh_byzb=:key"),
                    {{QStringLiteral("key"), batchKey}});
            if (db.execAffected(
                    QStringLiteral("delete from fp_fpbyzb where wdh_byzb=:key and bybj=:bybj"),
                    {{QStringLiteral("key"), batchKey}, {QStringLiteral("bybj"), QStringLiteral("0")}}) != 1)
                throw DbError(kSubmittedText);
        });
}

} // namespace invoices
