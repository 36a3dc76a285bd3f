#include "invoices/DetailVerification.h"

#include "invoices/TaxpayerLock.h"

#include "platform/DbSession.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveTransaction.h"

#include <QSqlQuery>
#include <QVariantMap>

#include <algorithm>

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

// The month's unverified invoices of the kind become the batch's lines in one statement,
// numbered in the order of issue. A voided invoice counts nothing; a red-letter one names the
// invoice it reverses.
const QString kInsertLines = QStringLiteral(
    "insert into fp_fpbymx(wdh_byzb,wdxh,fpbm,fpdm,fphm,syfs,yyssmmc,yyssm,kpje,ysje,kprq,bz,chfpdm,"
    "chfphm,kpxm) "
    "select :key,row_number() over (order by z.kprq,z.fpdm,z.fphm),:fpbm,z.fpdm,z.fphm,"
    "case when z.fpztbj=:voided then :usevoid when z.chbj=:red then :usered else :usenormal end,"
    ":smmc,:sm,case when z.fpztbj=:voided then 0 else z.kpje end,"
    "case when z.fpztbj=:voided then 0 else z.kpje end,z.kprq,z.bz1,"
    "coalesce((select min(h.yfpdm) from fp_hzfptk h where z.chbj=:red and h.fpdm=z.fpdm and "
    "h.fphm=z.fphm),''),"
    "coalesce((select min(h.yfphm) from fp_hzfptk h where z.chbj=:red and h.fpdm=z.fpdm and "
    "h.fphm=z.fphm),''),"
    "'' from fp_fptkzb z where z.qy_id=:qyid and z.fplxbm=:fplxbm and z.kprq>=:rq1 and z.kprq<=:rq2 "
    "and z.cjbj<>:verified");

// How many lines one statement gives their item names.
constexpr int kNamesPerStatement = 200;

// The invoice's item names, each followed by ",", last item first: the form in which the
// central system has always received them. Read for the whole batch in one statement and
// written in a few, by line number.
void fillItemNames(DbSession &db, const QString &key, const QString &taxpayerId)
{
    QSqlQuery q = db.exec(QStringLiteral("select l.wdxh,i.kpxm from fp_fpbymx l,fp_fptkzb z,fp_fptkmx i "
                                         "where l.wdh_byzb=:key and z.qy_id=:qyid and z.fpdm=l.fpdm "
                                         "and z.fphm=l.fphm and i.kpwdh=z.kpwdh order by l.wdxh,i.wdxh"),
                          {{QStringLiteral("key"), key}, {QStringLiteral("qyid"), taxpayerId}});
    QList<QPair<int, QString>> names;
    while (q.next()) {
        const int line = q.value(0).toInt();
        if (names.isEmpty() || names.last().first != line)
            names.append({line, QString()});
        names.last().second = q.value(1).toString() + QLatin1Char(',') + names.last().second;
    }
    for (qsizetype from = 0; from < names.size(); from += kNamesPerStatement) {
        const qsizetype count = std::min<qsizetype>(kNamesPerStatement, names.size() - from);
        QString cases;
        QVariantMap binds{{QStringLiteral("key"), key},
                          {QStringLiteral("lo"), names.at(from).first},
                          {QStringLiteral("hi"), names.at(from + count - 1).first}};
        for (qsizetype i = 0; i < count; ++i) {
            cases += QStringLiteral(" when :w%1 then :n%1").arg(i);
            binds.insert(QStringLiteral("w%1").arg(i), names.at(from + i).first);
            binds.insert(QStringLiteral("n%1").arg(i), names.at(from + i).second.trimmed());
        }
        db.exec(QStringLiteral("update fp_fpbymx set kpxm=case wdxh%1 else kpxm end "
                               "where wdh_byzb=:key and wdxh>=:lo and wdxh<=:hi")
                    .arg(cases),
                binds);
    }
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
    lockTaxpayer(db, id);
    shell::requireOperateRight(db, operateOffices, id);
    if (monthGenerated(db, id, kind, label))
        throw DbError(kAlreadyGenerated);
    // A line without the approval's paper kind and tax item cannot be submitted.
    const ApprovalValues approval = approvalValues(db, id, kind);
    if (!approval.found)
        throw DbError(kNoApprovalText);
    const QString key = shell::getWdhDocNo(db, QStringLiteral("BY"), operatorCode, today);
    db.exec(QStringLiteral("insert into fp_fpbyzb(wdh_byzb,qy_id,fplxbm,ssrq,ssrqq,ssrqz,bybj,czybm,lrrq) "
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
    const QVariantMap monthBinds{{QStringLiteral("qyid"), id},
                                 {QStringLiteral("fplxbm"), kind},
                                 {QStringLiteral("rq1"), DbSession::dateTimeValue(range.from)},
                                 {QStringLiteral("rq2"), DbSession::dateTimeValue(range.to)},
                                 {QStringLiteral("verified"), kVerified}};
    QVariantMap lines = monthBinds;
    lines.insert({{QStringLiteral("key"), key},
                  {QStringLiteral("fpbm"), approval.paperKind},
                  {QStringLiteral("voided"), kVoided},
                  {QStringLiteral("red"), kRedLetter},
                  {QStringLiteral("usevoid"), QStringLiteral("2")},
                  {QStringLiteral("usered"), QStringLiteral("3")},
                  {QStringLiteral("usenormal"), QStringLiteral("1")},
                  {QStringLiteral("smmc"), approval.taxItemName},
                  {QStringLiteral("sm"), approval.taxItem}});
    db.exec(kInsertLines, lines);
    fillItemNames(db, key, id);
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
    lockTaxpayer(db, id);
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
    const QVariant from = header.value(0);
    const QVariant to = header.value(1);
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
