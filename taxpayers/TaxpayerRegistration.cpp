/*
 * Writes and checks taxpayer rows in the register table dy_kpdw for two dialogs: the first entry
 * of a taxpayer and the later change of its registration data. Both saves take the id that a
 * look-up confirmed, run their check and their write in one transaction, and report through an
 * Outcome instead of throwing. A return before the commit leaves the register as it was. The
 * look-up for a change tests the operate right before it reads the row, and the save tests it
 * again because the right may have changed in between.
 */
#include "taxpayers/TaxpayerRegistration.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/SaveTransaction.h"
#include "shell/ServiceBusEnvelope.h"

#include <exception>

using platform::DbSession;

namespace taxpayers {

namespace {

QString noRightMessage()
{
    return QStringLiteral("您没有该户的操作权限！");
}

} // namespace

QString registerEntryChannel()
{
    return QString::fromLatin1(shell::kChannelL0QNDRV);
}

QString registrationChangeChannel()
{
    return QString::fromLatin1(shell::kChannelL0GKRN);
}

QString idLengthMessage()
{
    return QStringLiteral("请输入15位或18位纳税人识别号");
}

// Measures the trimmed text, so 15 digits with a blank after them pass. An empty field passes too,
// so that leaving it blank brings no warning; 11 characters do not.
bool idLengthAcceptable(const QString &text)
{
    const qsizetype length = text.trimmed().size();
    return length == 0 || length == 15 || length == 18;
}

Outcome saveRegisterEntry(DbSession &db, const QString &confirmedId, const TaxpayerInfo &fields,
                          const QDate &today)
{
    const QString id = confirmedId.trimmed();
    // Without a confirmed id there is nothing to register; its length was only a warning when the
    // field was left (the window unit is registered under its 11-character office code).
    if (id.isEmpty())
        return {false, QString()};
    try {
        // The existence test and the insert share this transaction. Each early return below skips
        // the commit.
        platform::ScopedTransaction transaction(db);
        if (db.exists(QStringLiteral("select qy_id from dy_kpdw where qy_id=:qyid"),
                      {{QStringLiteral("qyid"), id}}))
            return {false, QStringLiteral("该开票人数据已录入!")};
        // Brings the texts and codes to the form in which key values are bound, so that a stored
        // code can match a later look-up by that code.
        const auto text = [](const QString &value) {
            return DbSession::keyText(value);
        };
        // Columns and placeholders are paired by name, so a new column needs an entry in the
        // column list, in the values and in the map. The codes come from hybm, jjlxbm, swjgbm and
        // swlxrCode, not from the texts shown for them.
        db.exec(QStringLiteral("insert into dy_kpdw(qy_id,dwmc,frdb,yyzh,kyrq,swdjzh,zy,fy,dwdz,hybm,jjlxbm,"
                               "lxdh,sjhm,swjgbm,swlxr,zt) values (:qyid,:dwmc,:frdb,:yyzh,:kyrq,:swdjzh,:zy,"
                               ":fy,:dwdz,:hybm,:jjlxbm,:lxdh,:sjhm,:swjgbm,:swlxr,:zt)"),
                {{QStringLiteral("qyid"), id},
                 {QStringLiteral("dwmc"), text(fields.qymc)},
                 {QStringLiteral("frdb"), text(fields.frdb)},
                 {QStringLiteral("yyzh"), text(fields.yyzhh)},
                 {QStringLiteral("kyrq"), DbSession::dateValue(today)},
                 {QStringLiteral("swdjzh"), text(fields.swdjh)},
                 {QStringLiteral("zy"), text(fields.zy)},
                 {QStringLiteral("fy"), text(fields.fy)},
                 {QStringLiteral("dwdz"), text(fields.dz)},
                 {QStringLiteral("hybm"), text(fields.hybm)},
                 {QStringLiteral("jjlxbm"), text(fields.jjlxbm)},
                 {QStringLiteral("lxdh"), text(fields.lxdh)},
                 {QStringLiteral("sjhm"), text(fields.sjh)},
                 {QStringLiteral("swjgbm"), text(fields.swjgbm)},
                 {QStringLiteral("swlxr"), text(fields.swlxrCode)},
                 {QStringLiteral("zt"), QStringLiteral("01")}});
        transaction.commit();
    } catch (const platform::DbError &error) {
        // Another console registered the id meanwhile, uncommitted when this one checked: the
        // register's key refuses the second row.
        if (error.kind() == platform::DbError::Kind::DuplicateKey)
            return {false, QStringLiteral("该开票人数据已录入!")};
        return {false, QStringLiteral("数据录入失败！\n") + error.message()};
    } catch (const std::exception &e) {
        // Failures other than database errors end here, so the dialog gets a message and no
        // exception passes through its click handler.
        return {false, shell::failureText(QStringLiteral("数据录入失败！"), shell::reasonOf(e))};
    }
    return {true, QStringLiteral("数据录入成功！")};
}

// The right is tested first, so an operator without it learns nothing about whether the id is
// registered. Unlike the saves, this has no handler of its own: a database error goes on to the
// caller.
Outcome findRegisteredTaxpayer(DbSession &db, const shell::OfficeList &operateOffices,
                               const QString &taxpayerId, RegisteredTaxpayer *row)
{
    const QString id = taxpayerId.trimmed();
    if (!shell::hasOperateRight(db, operateOffices, id))
        return {false, noRightMessage()};
    QSqlQuery query = db.exec(QStringLiteral("select dwmc,swdjzh,frdb from dy_kpdw where qy_id=:qyid"),
                              {{QStringLiteral("qyid"), id}});
    if (!query.next())
        return {false, QStringLiteral("该户信息不存在，不需要变更！")};
    // A caller that needs just the yes or no may pass nullptr. On a refusal the row is left
    // untouched.
    if (row) {
        // The positions follow the select list: 0 is dwmc, 1 is swdjzh, 2 is frdb.
        row->dwmc = query.value(0).toString();
        row->swdjzh = query.value(1).toString();
        row->frdb = query.value(2).toString();
    }
    return {true, QString()};
}

Outcome saveRegistrationChange(DbSession &db, const shell::OfficeList &operateOffices,
                               const QString &confirmedId, const TaxpayerInfo &fields)
{
    // One text serves the empty id, the wrong row count and the exception, where the reason is
    // added to it.
    const QString failure = QStringLiteral("税务登记变更失败！");
    const QString id = confirmedId.trimmed();
    if (id.isEmpty())
        return {false, failure};
    try {
        platform::ScopedTransaction transaction(db);
        if (!shell::hasOperateRight(db, operateOffices, id))
            return {false, noRightMessage()};
        // The columns fy, kyrq and zt, which the first entry fills, are not in the set list and
        // keep their stored values.
        const int changed = db.execAffected(
            QStringLiteral(
                "update dy_kpdw set dwmc=:dwmc,frdb=:frdb,yyzh=:yyzh,swdjzh=:swdjzh,zy=:zy,dwdz=:dwdz,"
                "hybm=:hybm,jjlxbm=:jjlxbm,lxdh=:lxdh,sjhm=:sjhm,swjgbm=:swjgbm,swlxr=:swlxr "
                "where qy_id=:qyid"),
            {{QStringLiteral("dwmc"), fields.qymc.trimmed()},
             {QStringLiteral("frdb"), fields.frdb.trimmed()},
             {QStringLiteral("yyzh"), fields.yyzhh.trimmed()},
             {QStringLiteral("swdjzh"), fields.swdjh.trimmed()},
             {QStringLiteral("zy"), fields.zy.trimmed()},
             {QStringLiteral("dwdz"), fields.dz.trimmed()},
             {QStringLiteral("hybm"), fields.hybm.trimmed()},
             {QStringLiteral("jjlxbm"), fields.jjlxbm.trimmed()},
             {QStringLiteral("lxdh"), fields.lxdh.trimmed()},
             {QStringLiteral("sjhm"), fields.sjh.trimmed()},
             {QStringLiteral("swjgbm"), fields.swjgbm.trimmed()},
             {QStringLiteral("swlxr"), fields.swlxrCode.trimmed()},
             {QStringLiteral("qyid"), id}});
        // A count of 0, as for an id without a row, counts as a failure. Returning here skips the
        // commit, so a count above 1 would not be kept either.
        if (changed != 1)
            return {false, failure};
        transaction.commit();
    } catch (const std::exception &e) {
        return {false, shell::failureText(failure, shell::reasonOf(e))};
    }
    return {true, QStringLiteral("税务登记变更成功！")};
}

} // namespace taxpayers
