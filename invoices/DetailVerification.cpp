#include "invoices/DetailVerification.h"

#include "platform/DbSession.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveLocks.h"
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

// One line of a detail batch as it is written.
struct DetailLine
{
    QString fpdm;
    QString fphm;
    QString usage; // syfs: "1" normal, "2" voided, "3" red-letter
    double amount = 0;
    QVariant kprq;
    QVariant remark;
    QString reversedCode;
    QString reversedNumber;
    QString itemNames;
};

// The month's unverified invoices of the kind in the order of issue, as the batch's lines, in
// one statement with their items. A voided invoice counts nothing; a red-letter one names the
// invoice it reverses. The item names stand last item first, each followed by ",": the form in
// which the central system has always received them.
QList<DetailLine> monthLines(DbSession &db, const QVariantMap &monthBinds)
{
    QVariantMap binds = monthBinds;
    binds.insert(QStringLiteral("red"), kRedLetter);
    QSqlQuery q = db.exec(
        QStringLiteral(
            "select z.fpdm,z.fphm,z.fpztbj,z.chbj,z.kpje,z.kprq,z.bz1,"
            "(select min(h.yfpdm) from fp_hzfptk h where z.chbj=:red and h.fpdm=z.fpdm and h.fphm=z.fphm),"
            "(select min(h.yfphm) from fp_hzfptk h where z.chbj=:red and h.fpdm=z.fpdm and h.fphm=z.fphm),"
            "i.wdxh,i.kpxm from fp_fptkzb z left join fp_fptkmx i on i.kpwdh=z.kpwdh "
            "where z.qy_id=:qyid and z.fplxbm=:fplxbm and z.kprq>=:rq1 and z.kprq<=:rq2 and "
            "z.cjbj<>:verified "
            "order by z.kprq,z.fpdm,z.fphm,i.wdxh"),
        binds);
    QList<DetailLine> lines;
    while (q.next()) {
        const QString fpdm = q.value(0).toString();
        const QString fphm = q.value(1).toString();
        if (lines.isEmpty() || lines.last().fpdm != fpdm || lines.last().fphm != fphm) {
            DetailLine line;
            line.fpdm = fpdm;
            line.fphm = fphm;
            const bool voided = q.value(2).toString() == kVoided;
            const bool red = q.value(3).toString() == kRedLetter;
            line.usage = voided ? QStringLiteral("2") : red ? QStringLiteral("3") : QStringLiteral("1");
            line.amount = voided ? 0.0 : q.value(4).toDouble();
            // The issue time is stored in the canonical form already: copied as stored, it needs
            // no parsing (the embedded database returns it as text).
            const QVariant issued = q.value(5);
            line.kprq = issued.typeId() == QMetaType::QString
                            ? issued
                            : DbSession::dateTimeValue(DbSession::toDateTime(issued));
            line.remark = q.value(6).toString();
            line.reversedCode = q.value(7).toString();
            line.reversedNumber = q.value(8).toString();
            lines.append(line);
        }
        if (!q.value(9).isNull())
            lines.last().itemNames = q.value(10).toString() + QLatin1Char(',') + lines.last().itemNames;
    }
    return lines;
}

// How many lines one statement writes.
constexpr int kLinesPerStatement = 100;

// Writes the lines, numbered from 1, in a few statements of many rows each.
void insertLines(DbSession &db, const QString &key, const ApprovalValues &approval,
                 const QList<DetailLine> &lines)
{
    const auto statement = [](qsizetype rows) {
        QStringList tuples;
        for (qsizetype i = 0; i < rows; ++i)
            tuples.append(
                QStringLiteral("(:k%1,:x%1,:bm%1,:dm%1,:hm%1,:sy%1,:mc%1,:sm%1,:je%1,:ys%1,:rq%1,:bz%1,"
                               ":cd%1,:ch%1,:xm%1)")
                    .arg(i));
        return QStringLiteral(
                   "insert into fp_fpbymx(wdh_byzb,wdxh,fpbm,fpdm,fphm,syfs,yyssmmc,yyssm,kpje,ysje,"
                   "kprq,bz,chfpdm,chfphm,kpxm) values ") +
               tuples.join(QLatin1Char(','));
    };
    const QString full = statement(kLinesPerStatement);
    for (qsizetype from = 0; from < lines.size(); from += kLinesPerStatement) {
        const qsizetype count = std::min<qsizetype>(kLinesPerStatement, lines.size() - from);
        // Every value has a placeholder of its own: a name used twice makes the embedded
        // database's driver match its values one by one against all the others.
        QVariantMap binds;
        for (qsizetype i = 0; i < count; ++i) {
            const DetailLine &line = lines.at(from + i);
            const QString n = QString::number(i);
            binds.insert(QStringLiteral("k") + n, key);
            binds.insert(QStringLiteral("x") + n, int(from + i + 1));
            binds.insert(QStringLiteral("bm") + n, approval.paperKind);
            binds.insert(QStringLiteral("dm") + n, line.fpdm);
            binds.insert(QStringLiteral("hm") + n, line.fphm);
            binds.insert(QStringLiteral("sy") + n, line.usage);
            binds.insert(QStringLiteral("mc") + n, approval.taxItemName);
            binds.insert(QStringLiteral("sm") + n, approval.taxItem);
            binds.insert(QStringLiteral("je") + n, line.amount);
            binds.insert(QStringLiteral("ys") + n, line.amount);
            binds.insert(QStringLiteral("rq") + n, line.kprq);
            binds.insert(QStringLiteral("bz") + n, line.remark);
            binds.insert(QStringLiteral("cd") + n, line.reversedCode);
            binds.insert(QStringLiteral("ch") + n, line.reversedNumber);
            binds.insert(QStringLiteral("xm") + n, line.itemNames.trimmed());
        }
        db.exec(count == kLinesPerStatement ? full : statement(count), binds);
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
    insertLines(db, key, approval, monthLines(db, monthBinds));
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
