/*
 * Looks up a sales agreement in dy_xxbdc, decides whether it is still open, records return
 * permissions in dy_xxbdc_tfql and builds the queries that list invoices and permissions. The
 * agreement is addressed the same way throughout: the taxpayer id goes through DbSession::keyText
 * and the agreement number is trimmed, so look-up, check, lock and insert mean the same row.
 * Granting works on the caller's transaction and leaves the commit to it. The query builders pair
 * with column lists that must keep the order of the select lists.
 */
#include "taxpayers/RefundPermissions.h"

#include "platform/db/DbSession.h"
#include "platform/grid/GridColumn.h"
#include "shell/CommonRoutines.h"
#include "shell/DocumentNumbers.h"

namespace taxpayers {

using platform::DbSession;
using platform::GridColumn;

namespace {

// The conditions of the permission query's combo, by the index of the choice.
const platform::QueryCondition kConditions[] = {
    {"纳税人识别号", " and a.qy_id=:qyid", "qyid"},
    {"开票单位", " and b.dwmc like :dwmc", "dwmc"},
};

// Numbers are aligned to the right so that their digits line up; the other kinds keep the
// alignment GridColumn starts with.
GridColumn column(const QString &title, GridColumn::Kind kind = GridColumn::Kind::Text, int width = 110)
{
    GridColumn c;
    c.title = title;
    c.kind = kind;
    c.width = width;
    if (kind == GridColumn::Kind::Number)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace

std::optional<RefundAgreement> findRefundAgreement(DbSession &db, const QString &taxpayerId,
                                                   const QString &agreementNumber)
{
    // The fields below are read by position, from gfrmc at 0 to zt at 12, so a column added in the
    // middle of this list shifts every index after it.
    QSqlQuery row = db.exec(
        QStringLiteral("select gfrmc,zjhm,gfrdz,xqmc,qh,lh,sh,fwdz,jzzmj,dj,fwzj,ysje,zt from dy_xxbdc"
                       " where qy_id=:qyid and sfdh=:dh"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
         {QStringLiteral("dh"), agreementNumber.trimmed()}});
    // No match is an ordinary answer and gives nullopt. When there are rows, just the first is
    // read.
    if (!row.next())
        return std::nullopt;
    RefundAgreement a;
    a.buyer = row.value(0).toString();
    a.idNumber = row.value(1).toString();
    a.buyerAddress = row.value(2).toString();
    a.estate = row.value(3).toString();
    a.phase = row.value(4).toString();
    a.building = row.value(5).toString();
    a.room = row.value(6).toString();
    a.location = row.value(7).toString();
    // A null area, price or amount arrives here as 0, because QVariant converts null to 0; the
    // caller can't tell it from a stored zero.
    a.floorArea = row.value(8).toDouble();
    a.unitPrice = row.value(9).toDouble();
    a.totalPrice = row.value(10).toDouble();
    a.paid = row.value(11).toDouble();
    a.status = row.value(12).toString();
    return a;
}

platform::QueryBuilder agreementInvoiceQuery(const QString &taxpayerId, const QString &agreementNumber)
{
    // The operator knows the agreement by sfdh, but an invoice refers to it by the agreement's
    // wdh, so the join on fwdh is what leads from one to the other.
    return platform::QueryBuilder(QStringLiteral("a.kprq,a.fpdm,a.fphm,a.kpje"),
                                  QStringLiteral("from fp_fptkzb a,dy_xxbdc b where a.fwdh=b.wdh and"
                                                 " a.qy_id=:qyid and b.sfdh=:dh and a.fpztbj=:zt"),
                                  {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
                                   {QStringLiteral("dh"), agreementNumber.trimmed()},
                                   {QStringLiteral("zt"), QStringLiteral("01")}});
}

QList<GridColumn> agreementInvoiceColumns()
{
    return {column(QStringLiteral("开票日期"), GridColumn::Kind::Date), column(QStringLiteral("发票代码")),
            column(QStringLiteral("发票号码")), column(QStringLiteral("开票金额"), GridColumn::Kind::Number)};
}

// Reads the status afresh instead of taking a RefundAgreement loaded earlier, so the answer also
// holds for a caller that has just locked the row.
AgreementState checkAgreementOpen(DbSession &db, const QString &taxpayerId, const QString &agreementNumber)
{
    const QVariant status =
        db.scalar(QStringLiteral("select zt from dy_xxbdc where qy_id=:qyid and sfdh=:dh"),
                  {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
                   {QStringLiteral("dh"), agreementNumber.trimmed()}});
    if (!status.isValid())
        return AgreementState::Missing;
    // Trimming lets a padded "02 " count as returned. Any status other than "02", an empty one
    // included, leaves the agreement open.
    return status.toString().trimmed() == QLatin1String("02") ? AgreementState::Returned
                                                              : AgreementState::Open;
}

QString grantRefundPermission(DbSession &db, const shell::OfficeList &operateOffices,
                              const RefundGrant &grant)
{
    // Equal dates pass and give a permission for one whole day. The test comes before the lock, so
    // a wrong period never makes another console wait.
    if (grant.from > grant.to)
        throw platform::DbError(QStringLiteral("有效期限起不能晚于有效期限止！"));
    // The agreement's row first: a return recorded by another console meanwhile is waited for
    // and then seen by the check below.
    db.lockRows(QStringLiteral("select zt from dy_xxbdc where qy_id=:qyid and sfdh=:dh"),
                {{QStringLiteral("qyid"), DbSession::keyText(grant.taxpayerId)},
                 {QStringLiteral("dh"), grant.agreementNumber.trimmed()}});
    shell::requireOperateRight(db, operateOffices, grant.taxpayerId);
    // Missing and Returned leave by exception before anything is numbered or inserted; Open alone
    // goes on. This must stay after the lock, or the status could change between the check and the
    // insert.
    switch (checkAgreementOpen(db, grant.taxpayerId, grant.agreementNumber)) {
    case AgreementState::Missing:
        throw platform::DbError(QStringLiteral("该房产信息不存在！"));
    case AgreementState::Returned:
        throw platform::DbError(QStringLiteral("该房产已做退房处理！"));
    case AgreementState::Open:
        break;
    }
    // The number is taken after the checks, so a refused grant does not use one up. It shares the
    // transaction with the insert, and the two must be committed or rolled back together.
    const QString number =
        shell::nextOperatorDocNo(db, QStringLiteral("RD"), grant.operatorCode, grant.today);
    // The period is widened to whole days: from day 1 to day 10 is stored as day 1 at 00:00:00.000
    // to day 10 at 23:59:59.999. The use date syrq is not set here, since the permission starts as
    // unused.
    db.execAffected(QStringLiteral("insert into dy_xxbdc_tfql(wdh,qy_id,sfdh,yxqq,yxqz,sybz,czy,lrrq)"
                                   " values(:wdh,:qyid,:dh,:qq,:qz,:bz,:czy,:lrrq)"),
                    {{QStringLiteral("wdh"), number},
                     {QStringLiteral("qyid"), DbSession::keyText(grant.taxpayerId)},
                     {QStringLiteral("dh"), grant.agreementNumber.trimmed()},
                     {QStringLiteral("qq"), DbSession::dateTimeValue(shell::StartOfDay(grant.from))},
                     {QStringLiteral("qz"), DbSession::dateTimeValue(shell::EndOfDay(grant.to))},
                     {QStringLiteral("bz"), QStringLiteral("01")},
                     {QStringLiteral("czy"), grant.operatorCode},
                     {QStringLiteral("lrrq"), DbSession::dateValue(grant.today)}});
    return number;
}

platform::QueryBuilder refundPermissionQuery(const QDate &from, const QDate &to, int conditionIndex,
                                             const QString &text)
{
    // The inner join supplies the unit name, and so leaves out a permission whose taxpayer has no
    // row in dy_kpdw.
    platform::QueryBuilder query(QStringLiteral("a.qy_id,b.dwmc,a.sfdh,a.yxqq,a.yxqz,a.lrrq,a.sybz,a.syrq"),
                                 QStringLiteral("from dy_xxbdc_tfql a,dy_kpdw b where a.qy_id=b.qy_id and"
                                                " a.lrrq>=:rq1 and a.lrrq<=:rq2"));
    query.bindDateTime(QStringLiteral("rq1"), shell::StartOfDay(from));
    query.bindDateTime(QStringLiteral("rq2"), shell::EndOfDay50(to));
    // An empty text ends here whatever the combo holds; otherwise a chosen condition would compare
    // the column with nothing.
    if (text.isEmpty())
        return query;
    // The 2 is the number of rows in kConditions and must grow with it. Index 0 is an exact id;
    // the other indexes go to addLike, for which kConditions holds the unit name at 1.
    if (conditionIndex == 0)
        query.addEquals(kConditions, 2, 0, text);
    else
        query.addLike(kConditions, 2, conditionIndex, text);
    return query;
}

QString refundPermissionOrder()
{
    // Entries of one day share the same lrrq, so the document number settles their order.
    return QStringLiteral("a.lrrq,a.wdh");
}

QList<GridColumn> refundPermissionColumns()
{
    // The flag is hidden but stays in the model, where it can be read by index. It is the seventh
    // column, which is kRefundUseFlagColumn = 6; moving it here or in the select list breaks that
    // constant.
    GridColumn flag = column(QStringLiteral("状态"));
    flag.hidden = true;
    return {column(QStringLiteral("纳税人识别号"), GridColumn::Kind::Text, 130),
            column(QStringLiteral("单位名称"), GridColumn::Kind::Text, 200),
            column(QStringLiteral("房产协议")),
            column(QStringLiteral("有效期起"), GridColumn::Kind::DateTime, 150),
            column(QStringLiteral("有效期止"), GridColumn::Kind::DateTime, 150),
            column(QStringLiteral("录入日期"), GridColumn::Kind::Date),
            flag,
            column(QStringLiteral("使用日期"), GridColumn::Kind::DateTime, 150)};
}

} // namespace taxpayers
