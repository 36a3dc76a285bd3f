#pragma once

#include <QList>
#include <QStringList>

namespace platform {
class DbSession;
}

namespace shell {

// One tax operator as the operator dialog's grid shows it.
struct TaxOperatorRow
{
    QString code;    // 编码
    QString login;   // 登录名称
    QString name;    // 名称
    QString office;  // 所属单位 (office name)
    QString rights;  // 权限
    QString counter; // 当前编号
};

// The tax operator with this code, with its office's name; empty for an office node or an
// unknown code. Throws DbError.
QList<TaxOperatorRow> taxOperatorRows(platform::DbSession &db, const QString &operatorCode);

// What the delete, stop and re-activate buttons do to a tax operator.
enum class OperatorChange
{
    Delete,
    Stop,
    Activate,
};

// Who may not be deleted or stopped: the operator logged in at this console and the
// installation's administrator codes ([administrators]), since either change could leave the
// bureau without anyone who administers it.
struct ProtectedOperators
{
    QString loggedIn;
    QStringList administrators;
};

// Why `change` may not be applied to `operatorCode`; empty when it may.
QString refusedOperatorChange(const ProtectedOperators &protectedOperators, const QString &operatorCode,
                              OperatorChange change);

// Applies `change` to the tax operator `operatorCode` inside the caller's transaction. Throws
// DbError when no operator is given, when the operator is protected (with the reason) or no row
// changed, so the save reports its failure.
void changeTaxOperator(platform::DbSession &db, const ProtectedOperators &protectedOperators,
                       const QString &operatorCode, OperatorChange change);

// A new tax operator as typed into the new-operator dialog.
struct NewTaxOperator
{
    QString login;
    QString name;
    QString password;
    QString officeName;
};

// Whether a login name is taken (by a tax operator or an enterprise user). Throws DbError.
bool loginNameTaken(platform::DbSession &db, const QString &login);

// Stores a new tax operator inside the caller's transaction: the code is taken under a lock,
// the login name is checked again under it, the office is looked up by name, the password is
// stored as a salted hash only. Returns the new code. Throws DbError (also for a login name that
// is taken by now, an unknown office or a password longer than kPasswordMaxLength).
QString insertTaxOperator(platform::DbSession &db, const NewTaxOperator &op);

} // namespace shell
