/*
 * Carries usage approvals from a service reply into the stored approvals, and reads the stored
 * ones back for display. Reply records first become rows of the staging table tax_fphd, where an
 * import replaces what the taxpayer had there. storeApproval later picks one staged row by
 * taxpayer and paper kind and turns it into a dy_yphd row, so an import has to come before a
 * store. The reading functions work on dy_yphd and differ mainly in the name table they join.
 * Failures travel as DbError, and storeApproval leaves the transaction to its caller.
 */
#include "invoices/UsageApproval.h"

#include "platform/db/DbSession.h"
#include "shell/DocumentNumbers.h"
#include "shell/SaveLocks.h"

#include <QSqlQuery>

namespace invoices {

using platform::DbError;
using platform::DbSession;

namespace {

QVariant key(const QString &text)
{
    return DbSession::keyText(text);
}

QString text(const QSqlQuery &rows, int column)
{
    return rows.value(column).toString();
}

// Binds :zgfpbm only when a paper kind is given. The two list functions add the matching condition
// under the same isEmpty() test, so placeholders and binds agree; change both together.
// approvalHasKind and approvalExists have the placeholder fixed in their SQL and therefore need a
// non-empty code.
QVariantMap taxpayerAndKind(const QString &taxpayerId, const QString &paperKindCode)
{
    QVariantMap binds{{QStringLiteral("qyid"), key(taxpayerId.trimmed())}};
    if (!paperKindCode.isEmpty())
        binds.insert(QStringLiteral("zgfpbm"), key(paperKindCode.trimmed()));
    return binds;
}

} // namespace

// The inner join drops a taxpayer whose office code is missing from dy_swjg, so that case gives
// nullopt just like an unknown taxpayer. A joined row with a null name gives an empty string
// instead, so test the optional and not the text.
std::optional<QString> registeredNameWithOffice(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery rows = db.exec(QStringLiteral("select a.dwmc,b.swjgmc from dy_kpdw a,dy_swjg b"
                                            " where a.swjgbm=b.swjgbm and a.qy_id=:qyid"),
                             {{QStringLiteral("qyid"), key(taxpayerId.trimmed())}});
    if (!rows.next())
        return std::nullopt;
    return text(rows, 0).trimmed();
}

int storedApprovalCount(DbSession &db, const QString &taxpayerId)
{
    QSqlQuery rows = db.exec(QStringLiteral("select wdh_yphd from dy_yphd where qy_id=:qyid"),
                             {{QStringLiteral("qyid"), key(taxpayerId.trimmed())}});
    int count = 0;
    // Counting stops at two because the result only tells none, one and several apart: with five
    // stored approvals the loop ends after two rows and returns 2. The bound is tested first, so
    // no third row is fetched.
    while (count < 2 && rows.next())
        ++count;
    return count;
}

QList<ApprovalFields> approvalsWithKind(DbSession &db, const QString &taxpayerId,
                                        const QString &paperKindCode)
{
    // The columns are selected in the order of ApprovalFields' members, because the rows below are
    // turned into that struct by position. A column added or moved here has to be matched there.
    QString sql =
        QStringLiteral("select a.zgfpbm,a.zgfpmc,a.smbm,a.kpxm,a.kpxe,b.fplxmc from dy_yphd a,bm_fplx b"
                       " where a.fplxbm=b.fplxbm and a.qy_id=:qyid");
    // The appended pieces start with a blank since they are joined directly to the text before
    // them. The order clause must come last, after the optional condition.
    if (!paperKindCode.isEmpty())
        sql += QStringLiteral(" and a.zgfpbm=:zgfpbm");
    sql += QStringLiteral(" order by a.wdh_yphd");
    QSqlQuery rows = db.exec(sql, taxpayerAndKind(taxpayerId, paperKindCode));
    QList<ApprovalFields> approvals;
    while (rows.next())
        approvals.append(
            {text(rows, 0), text(rows, 1), text(rows, 2), text(rows, 3), text(rows, 4), text(rows, 5)});
    return approvals;
}

// Takes the paper kind's name from bm_fp where approvalsWithKind takes the one kept in the
// approval itself. No online kind is read, so the sixth member is filled with an empty string.
// Approvals of the same paper kind follow each other by document number.
QList<ApprovalFields> approvalsWithPaperName(DbSession &db, const QString &taxpayerId,
                                             const QString &paperKindCode)
{
    QString sql = QStringLiteral("select a.zgfpbm,b.fpmc,a.smbm,a.kpxm,a.kpxe from dy_yphd a,bm_fp b"
                                 " where a.zgfpbm=b.fpbm and a.qy_id=:qyid");
    if (!paperKindCode.isEmpty())
        sql += QStringLiteral(" and a.zgfpbm=:zgfpbm");
    sql += QStringLiteral(" order by a.zgfpbm,a.wdh_yphd");
    QSqlQuery rows = db.exec(sql, taxpayerAndKind(taxpayerId, paperKindCode));
    QList<ApprovalFields> approvals;
    while (rows.next())
        approvals.append(
            {text(rows, 0), text(rows, 1), text(rows, 2), text(rows, 3), text(rows, 4), QString()});
    return approvals;
}

// Decides on the row with the lowest document number. No approval, a null online kind and a blank
// one all give false, so false does not prove that the approval is missing; approvalExists answers
// that.
bool approvalHasKind(DbSession &db, const QString &taxpayerId, const QString &paperKindCode)
{
    QSqlQuery rows = db.exec(QStringLiteral("select fplxbm from dy_yphd where qy_id=:qyid and zgfpbm=:zgfpbm"
                                            " order by wdh_yphd"),
                             taxpayerAndKind(taxpayerId, paperKindCode));
    return rows.next() && !text(rows, 0).trimmed().isEmpty();
}

bool approvalExists(DbSession &db, const QString &taxpayerId, const QString &paperKindCode)
{
    return db.exists(QStringLiteral("select wdh_yphd from dy_yphd where qy_id=:qyid and zgfpbm=:zgfpbm"),
                     taxpayerAndKind(taxpayerId, paperKindCode));
}

void clearStagedApprovals(DbSession &db, const QString &taxpayerId)
{
    db.exec(QStringLiteral("delete from tax_fphd where nsrsbh=:nsrsbh"),
            {{QStringLiteral("nsrsbh"), key(taxpayerId.trimmed())}});
}

// Inserts the records one by one and opens no transaction, so a failure halfway keeps the earlier
// rows unless the caller rolls back. replaceStagedApprovals supplies that transaction. An empty
// reply returns early, which also protects the first() call below.
QList<StagedApproval> stageApprovalReply(DbSession &db, const QList<shell::ServiceBusRecord> &records)
{
    QList<StagedApproval> staged;
    if (records.isEmpty())
        return staged;
    // The reply names its taxpayer once, in its first record.
    const QString taxpayerId = records.first().field(QStringLiteral("NSRSBH"));
    for (const shell::ServiceBusRecord &record : records) {
        StagedApproval approval;
        approval.paperKindCode = record.field(QStringLiteral("FPZL_DM"));
        approval.paperKindName = record.field(QStringLiteral("FPZL_MC"));
        approval.taxItemCode = record.field(QStringLiteral("KPXM_DM"));
        approval.industryName = record.field(QStringLiteral("HYMX_MC"));
        approval.monthlyCount = record.field(QStringLiteral("YGPSL"));
        approval.officeCode = record.field(QStringLiteral("SWJG_DM"));
        approval.limit = record.field(QStringLiteral("DFFPKPXE"));
        // storeApproval later parses the limit as a whole number, and an empty text would fail
        // there. A reply without a limit is therefore staged as "0", and the returned record
        // carries the same "0".
        if (approval.limit.trimmed().isEmpty())
            approval.limit = QStringLiteral("0");
        db.exec(QStringLiteral(
                    "insert into tax_fphd(fpzl_dm,kpxm_dm,ygpsl,swjg_dm,dffpkpxe,fpzl_mc,hymx_mc,nsrsbh)"
                    " values(:fpzl_dm,:kpxm_dm,:ygpsl,:swjg_dm,:dffpkpxe,:fpzl_mc,:hymx_mc,:nsrsbh)"),
                {{QStringLiteral("fpzl_dm"), key(approval.paperKindCode)},
                 {QStringLiteral("kpxm_dm"), key(approval.taxItemCode)},
                 {QStringLiteral("ygpsl"), key(approval.monthlyCount)},
                 {QStringLiteral("swjg_dm"), key(approval.officeCode)},
                 {QStringLiteral("dffpkpxe"), key(approval.limit)},
                 {QStringLiteral("fpzl_mc"), key(approval.paperKindName)},
                 {QStringLiteral("hymx_mc"), key(approval.industryName)},
                 {QStringLiteral("nsrsbh"), key(taxpayerId)}});
        staged.append(approval);
    }
    return staged;
}

// Clearing and staging share one transaction, so a record that fails to insert leaves the previous
// staging in place. An empty record list still clears and commits. The rows cleared are those of
// taxpayerId, while the new ones go in under the NSRSBH of the reply, so both have to name the
// same taxpayer.
QList<StagedApproval> replaceStagedApprovals(DbSession &db, const QString &taxpayerId,
                                             const QList<shell::ServiceBusRecord> &records)
{
    platform::ScopedTransaction transaction(db);
    clearStagedApprovals(db, taxpayerId);
    const QList<StagedApproval> staged = stageApprovalReply(db, records);
    transaction.commit();
    return staged;
}

std::optional<StagedApproval> stagedApproval(DbSession &db, const QString &taxpayerId,
                                             const QString &paperKindCode)
{
    // The select list follows the table and not the struct: the paper kind's name is column 5,
    // although it is the second member. The assignments below go by these positions.
    QSqlQuery rows = db.exec(QStringLiteral("select fpzl_dm,kpxm_dm,ygpsl,swjg_dm,dffpkpxe,fpzl_mc,hymx_mc"
                                            " from tax_fphd where nsrsbh=:nsrsbh and fpzl_dm=:fpzl_dm"),
                             {{QStringLiteral("nsrsbh"), key(taxpayerId.trimmed())},
                              {QStringLiteral("fpzl_dm"), key(paperKindCode.trimmed())}});
    if (!rows.next())
        return std::nullopt;
    StagedApproval approval;
    approval.paperKindCode = text(rows, 0);
    approval.taxItemCode = text(rows, 1);
    approval.monthlyCount = text(rows, 2);
    approval.officeCode = text(rows, 3);
    approval.limit = text(rows, 4);
    approval.paperKindName = text(rows, 5);
    approval.industryName = text(rows, 6);
    return approval;
}

// The lock has to come before the checks, otherwise two consoles could both find no approval and
// go on to insert. The document number is drawn before the checks too, so on an exception the
// caller must roll back everything done here, not just skip the insert.
QString storeApproval(DbSession &db, const ApprovalInput &input, const QString &operatorCode)
{
    shell::lockTaxpayer(db, input.taxpayerId);
    const QString documentNumber = shell::getWdhDocNo(db, QStringLiteral("HD"), operatorCode);
    const QVariant kindCode = db.scalar(QStringLiteral("select fplxbm from bm_fplx where fplxmc=:fplxmc"),
                                        {{QStringLiteral("fplxmc"), key(input.kindName)}});
    // The input only selects the staged row and names the online kind. Tax item, invoicing item,
    // limit and paper kind name are taken from staging, so what is stored is what was imported and
    // not what a form shows.
    const std::optional<StagedApproval> staged = stagedApproval(db, input.taxpayerId, input.paperKindCode);
    // A code typed by hand has no imported approval behind it: there is nothing to store.
    if (!staged)
        throw DbError(QStringLiteral("没有导入该户票种 %1 的核定信息").arg(input.paperKindCode.trimmed()));
    // Checked again here, where a second console's approval of the same kind would show.
    if (approvalExists(db, input.taxpayerId, input.paperKindCode))
        throw DbError(QStringLiteral("该户票种 %1 已有核定").arg(input.paperKindCode.trimmed()));
    bool whole = false;
    // Only a plain integer passes: "10000" gives 10000, while "10000.00" leaves whole false and is
    // refused. Testing the flag matters because a failed conversion returns 0, which would
    // otherwise be stored as the limit.
    const qint64 limit = staged->limit.trimmed().toLongLong(&whole);
    if (!whole)
        throw DbError(QStringLiteral("'%1' 不是有效的整数").arg(staged->limit));

    // The taxpayer's index on the paper kind refuses a second approval whatever got past the lock.
    try {
        // The two tables name the same values differently: kpxm_dm goes into smbm and hymx_mc into
        // kpxm. The staged monthly count and office code are not carried over.
        db.exec(QStringLiteral("insert into dy_yphd(wdh_yphd,qy_id,zgfpbm,smbm,kpxm,fplxbm,kpxe,szbm,zgfpmc)"
                               " values(:wdh_yphd,:qy_id,:zgfpbm,:smbm,:kpxm,:fplxbm,:kpxe,:szbm,:zgfpmc)"),
                {{QStringLiteral("wdh_yphd"), documentNumber},
                 {QStringLiteral("qy_id"), key(input.taxpayerId.trimmed())},
                 {QStringLiteral("zgfpbm"), key(staged->paperKindCode)},
                 {QStringLiteral("smbm"), key(staged->taxItemCode)},
                 {QStringLiteral("kpxm"), key(staged->industryName)},
                 {QStringLiteral("fplxbm"), key(kindCode.toString())},
                 {QStringLiteral("kpxe"), limit},
                 {QStringLiteral("szbm"), QStringLiteral("02")},
                 {QStringLiteral("zgfpmc"), key(staged->paperKindName)}});
    } catch (const DbError &e) {
        // A duplicate key gets the same message as the check above, so the operator reads one text
        // whichever of them caught it. Other errors are rethrown unchanged and keep their kind.
        if (e.kind() == DbError::Kind::DuplicateKey)
            throw DbError(QStringLiteral("该户票种 %1 已有核定").arg(input.paperKindCode.trimmed()));
        throw;
    }
    return documentNumber;
}

} // namespace invoices
