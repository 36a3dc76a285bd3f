/*
 * Keeps the enterprise logins of invoicing units in dy_czy and checks or replaces an operator's
 * own password. The functions that write test the key and the input before their first statement,
 * then lock or check rights, and write last. They open no transaction themselves, so the locks and
 * the checks made under them hold only while the caller's transaction lasts, and a thrown DbError
 * leaves the rollback to the caller. Taxpayer ids pass through DbSession::keyText on their way
 * into a statement, so stored and searched ids have the same form.
 */
#include "shell/EnterpriseUsers.h"

#include "platform/db/DbSession.h"
#include "shell/CommonRoutines.h"
#include "shell/ConsoleSettings.h"
#include "shell/OperatorCodes.h"
#include "shell/PasswordHash.h"
#include "shell/PasswordScrambler.h"

namespace shell {

using platform::DbSession;

namespace {

// Enterprise users share dy_czy with the bureau's tax operators, and the bureau's window unit is
// registered under the office code that its tax operators carry in qy_id: every statement on a
// unit's users therefore names the enterprise kind, so that no tax operator is found, listed or
// given the reset password.
const QString kEnterpriseUser = QStringLiteral("0");

// Runs first in each function here that stores a password, so a missing key ends the call before a
// row is locked or changed.
void requireKey(const PasswordKey &key)
{
    if (!key.configured)
        throw platform::DbError(QStringLiteral("安装设置中缺少口令密钥"));
}

// Turns the text of refusedPasswordLength into an exception; an empty text means the length is
// accepted. Callers refuse an empty password themselves beforehand.
void requirePasswordFits(const QString &password)
{
    const QString refusal = refusedPasswordLength(password);
    if (!refusal.isEmpty())
        throw platform::DbError(refusal);
}

} // namespace

// Reads the unit and its first user with two separate queries. The second runs even when the first
// finds nothing, so hasUser can be true while found is false, and a caller has to look at both.
// The join also means that a unit whose swjgbm has no row in dy_swjg counts as not found.
EnterpriseUnit findEnterpriseUnit(platform::DbSession &db, const QString &taxpayerId)
{
    EnterpriseUnit unit;
    const QVariantMap key{{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
                          {QStringLiteral("sw"), kEnterpriseUser}};
    QSqlQuery query =
        db.exec(QStringLiteral("select a.dwmc,a.frdb,a.dwdz,b.swjgmc,a.kyrq from dy_kpdw a,dy_swjg b"
                               " where a.swjgbm=b.swjgbm and a.qy_id=:qyid"),
                key);
    if (query.next()) {
        unit.found = true;
        unit.name = query.value(0).toString();
        unit.legalRep = query.value(1).toString();
        unit.address = query.value(2).toString();
        unit.office = query.value(3).toString();
        unit.opened = DbSession::toDateTime(query.value(4)).date();
    }
    // The order by czybm makes the first row the user with the lowest code, so a unit with several
    // users shows the same login each time.
    QSqlQuery users = db.exec(
        QStringLiteral("select czydlm from dy_czy where qy_id=:qyid and swczy=:sw order by czybm"), key);
    if (users.next()) {
        unit.hasUser = true;
        unit.userLogin = users.value(0).toString().trimmed();
    }
    return unit;
}

// Names no kind and no unit, unlike the other look-ups here, so a tax operator's login blocks the
// name as well. Both sides are trimmed: " abc " finds a stored "abc  ".
bool enterpriseLoginTaken(platform::DbSession &db, const QString &login)
{
    return db.exists(QStringLiteral("select czybm from dy_czy where trim(czydlm)=:dlm"),
                     {{QStringLiteral("dlm"), login.trimmed()}});
}

QString insertEnterpriseUser(platform::DbSession &db, const PasswordKey &key,
                             const OfficeList &operateOffices, const QString &taxpayerId,
                             const QString &login, const QString &password)
{
    requireKey(key);
    // Trimmed before the empty test, so a login of blanks only is refused, and the same trimmed
    // text is looked up and stored.
    const QString trimmedLogin = login.trimmed();
    if (trimmedLogin.isEmpty() || password.isEmpty())
        throw platform::DbError(QStringLiteral("登录名和初始密码不能为空"));
    requirePasswordFits(password);
    // The code's lock comes first: it also keeps a second console from storing the same login.
    const QString code = takeOperatorCode(db);
    // From here on a refusal comes after takeOperatorCode has run, so the caller has to roll back
    // to give up what it took.
    requireOperateRight(db, operateOffices, taxpayerId);
    if (enterpriseLoginTaken(db, trimmedLogin))
        throw platform::DbError(QStringLiteral("该操作员登录名已存在,请重新输入!"));
    // The login also serves as the display name czymc. czybh starts at 1 because nextOperatorDocNo
    // uses the stored value as the number: the first document gets 00001 and 2 is stored for the
    // next.
    db.exec(QStringLiteral("insert into dy_czy(czybm,czydlm,czymc,czymm,qy_id,czybh,czyzt,swczy)"
                           " values(:czybm,:czydlm,:czymc,:czymm,:qyid,:czybh,:czyzt,:swczy)"),
            {{QStringLiteral("czybm"), code},
             {QStringLiteral("czydlm"), trimmedLogin},
             {QStringLiteral("czymc"), trimmedLogin},
             {QStringLiteral("czymm"), scramblePasswordText(password, key)},
             {QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
             {QStringLiteral("czybh"), 1},
             {QStringLiteral("czyzt"), QStringLiteral("01")},
             {QStringLiteral("swczy"), kEnterpriseUser}});
    return code;
}

// A missing setting is not reported here; resetUnitPasswords refuses the empty text, so it never
// becomes a unit's password.
QString resetPassword(const ConsoleSettings &settings)
{
    return settings.installation.value(QStringLiteral("enterpriseusers"), QStringLiteral("resetpassword"));
}

// The join gives one row for each user. A registered unit without enterprise users therefore gives
// no row and an empty unitName, just as an unknown unit does.
UnitLogins unitLogins(platform::DbSession &db, const QString &taxpayerId)
{
    UnitLogins result;
    QSqlQuery query = db.exec(
        QStringLiteral("select a.dwmc,b.czydlm from dy_kpdw a,dy_czy b"
                       " where a.qy_id=b.qy_id and a.qy_id=:qyid and b.swczy=:sw"
                       " order by b.czybm"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)}, {QStringLiteral("sw"), kEnterpriseUser}});
    while (query.next()) {
        // Takes the name from the first row only, while logins is still empty. This has to stay
        // before the append, or the name would never be set.
        result.unitName = result.logins.isEmpty() ? query.value(0).toString() : result.unitName;
        result.logins.append(query.value(1).toString().trimmed());
    }
    return result;
}

// Searches within one unit and the enterprise kind, so a login that belongs to another unit gives
// false here although enterpriseLoginTaken reports it as taken.
bool unitHasLogin(platform::DbSession &db, const QString &taxpayerId, const QString &login)
{
    return db.exists(
        QStringLiteral("select czydlm from dy_czy where qy_id=:qyid and swczy=:sw and trim(czydlm)=:dlm"),
        {{QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
         {QStringLiteral("sw"), kEnterpriseUser},
         {QStringLiteral("dlm"), login.trimmed()}});
}

void resetUnitPasswords(platform::DbSession &db, const PasswordKey &key, const OfficeList &operateOffices,
                        const QString &taxpayerId, const QString &password)
{
    requireKey(key);
    if (password.isEmpty())
        throw platform::DbError(QStringLiteral("安装设置中缺少初始密码"));
    requirePasswordFits(password);
    requireOperateRight(db, operateOffices, taxpayerId);
    // One statement covers the whole unit, and the password is scrambled once, so all its
    // enterprise users get the same stored form. The count is the number of users: 3 for a unit
    // with three, 0 when there is none to reset.
    const int changed =
        db.execAffected(QStringLiteral("update dy_czy set czymm=:mm where qy_id=:qyid and swczy=:sw"),
                        {{QStringLiteral("mm"), scramblePasswordText(password, key)},
                         {QStringLiteral("qyid"), DbSession::keyText(taxpayerId)},
                         {QStringLiteral("sw"), kEnterpriseUser}});
    if (changed < 1)
        throw platform::DbError(QStringLiteral("该开票单位没有用户"));
}

namespace {

// An operator's stored password and kind, as the password change compares and replaces it.
struct StoredPassword
{
    // Stays false when no row has the code; form is then empty.
    bool found = false;
    QString form;
    bool enterpriseUser = false;
};

StoredPassword storedPassword(platform::DbSession &db, const QString &operatorCode)
{
    StoredPassword stored;
    QSqlQuery query = db.exec(QStringLiteral("select czymm,swczy from dy_czy where czybm=:bm"),
                              {{QStringLiteral("bm"), operatorCode}});
    if (!query.next())
        return stored;
    stored.found = true;
    stored.form = DbSession::keyText(query.value(0).toString());
    // Decides in which form changeOwnPassword stores the new password; a kind other than "0" is
    // treated as a tax operator.
    stored.enterpriseUser = DbSession::keyText(query.value(1).toString()) == kEnterpriseUser;
    return stored;
}

} // namespace

// Reads without a lock, so the answer may be outdated by the time of the save; changeOwnPassword
// compares again under its own lock.
OldPasswordCheck checkOldPassword(platform::DbSession &db, const PasswordKey &key,
                                  const QString &operatorCode, const QString &oldPassword)
{
    const StoredPassword stored = storedPassword(db, operatorCode);
    if (!stored.found)
        return OldPasswordCheck::NoOperator;
    // Tests for Wrong rather than for one kind of match, so a stored hash and a stored scrambled
    // form both count as matching.
    return matchPassword(stored.form, oldPassword.trimmed(), key) == PasswordMatch::Wrong
               ? OldPasswordCheck::Wrong
               : OldPasswordCheck::Matches;
}

void changeOwnPassword(platform::DbSession &db, const PasswordKey &key, const QString &operatorCode,
                       const QString &oldPassword, const QString &newPassword)
{
    requireKey(key);
    // Trimmed because the old password is trimmed whenever it is compared: " abc " is stored as
    // "abc" and matches at the next change.
    const QString password = newPassword.trimmed();
    if (password.isEmpty())
        throw platform::DbError(QStringLiteral("新密码不能为空"));
    requirePasswordFits(password);
    // The row is locked before the old password is compared, so that a change made meanwhile by
    // another console is what the old password is compared with.
    if (!db.lockRows(QStringLiteral("select czybm from dy_czy where czybm=:bm"),
                     {{QStringLiteral("bm"), operatorCode}}))
        throw platform::DbError(QStringLiteral("用户信息未查到！"));
    // Read only after the lock. found needs no test, since the call has already ended if the row
    // was missing.
    const StoredPassword stored = storedPassword(db, operatorCode);
    if (matchPassword(stored.form, oldPassword.trimmed(), key) == PasswordMatch::Wrong)
        throw platform::DbError(QStringLiteral("用户密码输入错误！"));
    // A tax operator's password is stored as a hash; an enterprise user's row keeps the form
    // the invoicing client reads.
    const QString form = stored.enterpriseUser ? scramblePasswordText(password, key) : hashPassword(password);
    const int changed = db.execAffected(QStringLiteral("update dy_czy set czymm=:mm where czybm=:bm"),
                                        {{QStringLiteral("mm"), form}, {QStringLiteral("bm"), operatorCode}});
    if (changed != 1)
        throw platform::DbError(QStringLiteral("用户信息未查到！"));
}

// An empty text returns the whole register whatever the index. Otherwise one condition is appended
// to the where clause, so the base text must already hold a where.
platform::QueryBuilder enterpriseUserQuery(int conditionIndex, const QString &text)
{
    platform::QueryBuilder query(
        QStringLiteral("a.qy_id,b.dwmc,a.czybm,a.czydlm,a.czymc,a.czybh,a.czyzt"),
        QStringLiteral("from dy_czy a, dy_kpdw b where a.qy_id=b.qy_id and a.swczy=:sw"),
        {{QStringLiteral("sw"), kEnterpriseUser}});
    if (text.isEmpty())
        return query;
    // Index 1, the unit name, is the one condition written with "like"; 0 and 2 compare with "=".
    // Reordering kEnterpriseUserConditions means changing this test too.
    if (conditionIndex == 1)
        query.addLike(kEnterpriseUserConditions, kEnterpriseUserConditionCount, conditionIndex, text);
    else
        query.addEquals(kEnterpriseUserConditions, kEnterpriseUserConditionCount, conditionIndex, text);
    return query;
}

// Keeps the users of one unit together, by code within it. The alias a is the dy_czy of
// enterpriseUserQuery, so the text fits only that query.
QString enterpriseUserOrder()
{
    return QStringLiteral("a.qy_id,a.czybm");
}

} // namespace shell
