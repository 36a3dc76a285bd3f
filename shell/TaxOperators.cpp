/*
 * Lists, changes and creates the rows of dy_czy whose swczy is '1', and refuses to delete or stop
 * a protected operator. changeTaxOperator asks refusedOperatorChange before it writes; the same
 * check can be called on its own to learn the reason without writing anything. No function here
 * begins or commits a transaction: the caller's transaction decides what a DbError thrown halfway
 * undoes. Creating an operator hashes the password first, then takes the code, and does its
 * remaining checks and the insert after that.
 */
#include "shell/TaxOperators.h"

#include "platform/db/DbSession.h"
#include "shell/OperatorCodes.h"
#include "shell/PasswordHash.h"
#include "shell/PasswordScrambler.h"

namespace shell {

using platform::DbSession;

QList<TaxOperatorRow> taxOperatorRows(platform::DbSession &db, const QString &operatorCode)
{
    QList<TaxOperatorRow> rows;
    if (operatorCode.isEmpty())
        return rows;
    // Inner join: an operator whose qy_id matches no office gives an empty list, just as an
    // unknown code does. TaxOperatorRow is filled by position below, so a column moved here has to
    // move there too.
    QSqlQuery query =
        db.exec(QStringLiteral("select a.czybm,a.czydlm,a.czymc,b.swjgmc,a.czyqx,a.czybh"
                               " from dy_czy a, dy_swjg b where a.qy_id=b.swjgbm"
                               " and a.czybm=:bm and a.swczy=:sw"),
                {{QStringLiteral("bm"), operatorCode}, {QStringLiteral("sw"), QStringLiteral("1")}});
    while (query.next()) {
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toString(), query.value(5).toString()});
    }
    return rows;
}

QString refusedOperatorChange(const ProtectedOperators &protectedOperators, const QString &operatorCode,
                              OperatorChange change)
{
    // Re-activating takes nobody's access away, so protected operators pass as well. An empty code
    // also passes; changeTaxOperator rejects it itself before asking.
    if (change == OperatorChange::Activate || operatorCode.isEmpty())
        return {};
    if (DbSession::keyText(operatorCode) == DbSession::keyText(protectedOperators.loggedIn))
        return QStringLiteral("不能删除或停用当前登录的操作员");
    for (const QString &administrator : protectedOperators.administrators) {
        if (DbSession::keyText(operatorCode) == DbSession::keyText(administrator))
            return QStringLiteral("不能删除或停用安装设置（installation.ini [administrators]）中的管理员 %1")
                .arg(administrator);
    }
    return {};
}

void changeTaxOperator(platform::DbSession &db, const ProtectedOperators &protectedOperators,
                       const QString &operatorCode, OperatorChange change)
{
    if (operatorCode.isEmpty())
        throw platform::DbError(QStringLiteral("未选择操作员"));
    const QString refusal = refusedOperatorChange(protectedOperators, operatorCode, change);
    if (!refusal.isEmpty())
        throw platform::DbError(refusal);
    QVariantMap binds{{QStringLiteral("bm"), operatorCode}, {QStringLiteral("sw"), QStringLiteral("1")}};
    QString sql;
    if (change == OperatorChange::Delete) {
        sql = QStringLiteral("delete from dy_czy where czybm=:bm and swczy=:sw");
    } else {
        sql = QStringLiteral("update dy_czy set czyzt=:zt where czybm=:bm and swczy=:sw");
        // '02' marks a stopped operator; '01' is also the state insertTaxOperator gives a new one.
        binds.insert(QStringLiteral("zt"),
                     change == OperatorChange::Stop ? QStringLiteral("02") : QStringLiteral("01"));
    }
    // The statement itself tells whether the operator exists: zero rows means an unknown code or a
    // row whose swczy is not '1'.
    if (db.execAffected(sql, binds) != 1)
        throw platform::DbError(QStringLiteral("操作员 %1 不存在").arg(operatorCode));
}

bool loginNameTaken(platform::DbSession &db, const QString &login)
{
    // There is no swczy condition, so a login held by any row of dy_czy counts as taken, not only
    // a tax operator's.
    return db.exists(QStringLiteral("select czybm from dy_czy where czydlm=:dlm"),
                     {{QStringLiteral("dlm"), DbSession::keyText(login)}});
}

QString insertTaxOperator(platform::DbSession &db, const NewTaxOperator &op)
{
    const QString tooLong = refusedPasswordLength(op.password);
    if (!tooLong.isEmpty())
        throw platform::DbError(tooLong);
    // Hashing takes a moment: done before the operator code is locked, which other consoles
    // creating operators wait for.
    const QString password = hashPassword(op.password);
    const QString code = takeOperatorCode(db);
    // Has to follow takeOperatorCode: under its lock no other console creating an operator can
    // store the same login between this check and the insert.
    if (loginNameTaken(db, op.login))
        throw platform::DbError(QStringLiteral("登录名 %1 已存在").arg(op.login));
    const QVariant office = db.scalar(QStringLiteral("select swjgbm from dy_swjg where swjgmc=:mc"),
                                      {{QStringLiteral("mc"), DbSession::keyText(op.officeName)}});
    // Stopping here keeps out a row without a matching office, which the join in taxOperatorRows
    // would never list.
    if (!office.isValid())
        throw platform::DbError(QStringLiteral("税务机关 %1 不存在").arg(op.officeName));
    db.exec(QStringLiteral("insert into dy_czy(czybm,czydlm,czymc,czymm,qy_id,czybh,czyzt,swczy)"
                           " values(:czybm,:czydlm,:czymc,:czymm,:qyid,:czybh,:czyzt,:swczy)"),
            {{QStringLiteral("czybm"), code},
             {QStringLiteral("czydlm"), DbSession::keyText(op.login)},
             {QStringLiteral("czymc"), DbSession::keyText(op.name)},
             {QStringLiteral("czymm"), password},
             {QStringLiteral("qyid"), DbSession::keyText(office.toString())},
             {QStringLiteral("czybh"), 1},
             {QStringLiteral("czyzt"), QStringLiteral("01")},
             {QStringLiteral("swczy"), QStringLiteral("1")}});
    return code;
}

} // namespace shell
