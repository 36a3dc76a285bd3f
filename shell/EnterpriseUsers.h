#pragma once

#include "platform/db/QueryBuilder.h"
#include "shell/OfficeList.h"
#include "shell/PasswordKey.h"

#include <QDate>
#include <QStringList>

namespace platform {
class DbSession;
}

namespace shell {

struct ConsoleSettings;

// A registered invoicing unit as the user dialog shows it, with the login of its first user.
struct EnterpriseUnit
{
    bool found = false;
    QString name;     // dwmc
    QString legalRep; // frdb
    QString office;   // swjgmc
    QString address;  // dwdz
    QDate opened;     // kyrq
    bool hasUser = false;
    QString userLogin; // without outer blanks
};
EnterpriseUnit findEnterpriseUnit(platform::DbSession &db, const QString &taxpayerId);

// Whether a login name is taken by any operator, compared without outer blanks. Throws DbError.
bool enterpriseLoginTaken(platform::DbSession &db, const QString &login);

// Stores a new enterprise user of the unit inside the caller's transaction: checks the operate
// right on the unit again, refuses an empty login name (after trimming), an empty password or
// one longer than kPasswordMaxLength and a login name taken by now, takes the code under a
// lock and stores the password scrambled only. Returns the code. Throws DbError.
QString insertEnterpriseUser(platform::DbSession &db, const PasswordKey &key,
                             const OfficeList &operateOffices, const QString &taxpayerId,
                             const QString &login, const QString &password);

// The password every login of a unit gets when it is reset: [enterpriseusers] resetpassword of
// installation.ini; empty when not configured.
QString resetPassword(const ConsoleSettings &settings);

// The unit's name and its users' logins (without outer blanks), in code order. Throws DbError.
struct UnitLogins
{
    QString unitName;
    QStringList logins;
};
UnitLogins unitLogins(platform::DbSession &db, const QString &taxpayerId);

// Whether the unit has a user with this login (given without outer blanks). Throws DbError.
bool unitHasLogin(platform::DbSession &db, const QString &taxpayerId, const QString &login);

// Gives every enterprise login of the unit the reset password (refused when longer than
// kPasswordMaxLength), inside the caller's transaction, after checking the operate right on the
// unit again. Throws DbError, also when no row changed.
void resetUnitPasswords(platform::DbSession &db, const PasswordKey &key, const OfficeList &operateOffices,
                        const QString &taxpayerId, const QString &password);

// The check of an operator's own old password (compared without outer blanks) with its stored
// form, a hash or a scrambled form.
enum class OldPasswordCheck
{
    NoOperator, // "用户信息未查到！"
    Wrong,      // "用户密码输入错误！"
    Matches,
};
OldPasswordCheck checkOldPassword(platform::DbSession &db, const PasswordKey &key,
                                  const QString &operatorCode, const QString &oldPassword);

// Stores the operator's new password (without outer blanks; it must not be empty nor longer than
// kPasswordMaxLength) inside the caller's transaction, only while the old one still matches: a
// tax operator's as a salted hash, an enterprise user's scrambled. Throws DbError otherwise.
void changeOwnPassword(platform::DbSession &db, const PasswordKey &key, const QString &operatorCode,
                       const QString &oldPassword, const QString &newPassword);

// The conditions of the enterprise user register, by the index of the condition combo.
inline constexpr platform::QueryCondition kEnterpriseUserConditions[] = {
    {"微机编码", " and a.qy_id=:qyid", "qyid"},
    {"单位名称", " and b.dwmc like :dwmc", "dwmc"},
    {"操作员登录名", " and a.czydlm=:dlm", "dlm"},
};
inline constexpr int kEnterpriseUserConditionCount = 3;
inline constexpr int kEnterpriseUserTaxpayerId = 0;

// The register of enterprise users (never tax operators) whose unit is registered, narrowed by
// the chosen condition when its text is not empty. Columns: qy_id, dwmc, czybm, czydlm, czymc,
// czybh, czyzt.
platform::QueryBuilder enterpriseUserQuery(int conditionIndex, const QString &text);
QString enterpriseUserOrder();

} // namespace shell
