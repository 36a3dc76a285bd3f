#include "shell/LoginCheck.h"

#include "platform/db/DbSession.h"
#include "shell/LoginState.h"
#include "shell/PasswordHash.h"

namespace shell {

namespace {

LoginResult refusal(const QString &message)
{
    LoginResult r;
    r.message = message;
    return r;
}

// A tax operator whose row still keeps the scrambled form gets the hash in its place at this
// successful login, while the password is at hand. Only that form is replaced: a change made
// meanwhile by another console stays.
void replaceScrambledForm(platform::DbSession &db, const QString &operatorCode, const QString &scrambled,
                          const QString &password)
{
    const QString hashed = hashPassword(password);
    platform::ScopedTransaction transaction(db);
    db.execAffected(
        QStringLiteral("update dy_czy set czymm=:mm where czybm=:bm and swczy=:sw and czymm=:old"),
        {{QStringLiteral("mm"), hashed},
         {QStringLiteral("bm"), operatorCode},
         {QStringLiteral("sw"), QStringLiteral("1")},
         {QStringLiteral("old"), scrambled}});
    transaction.commit();
}

} // namespace

LoginResult checkLogin(platform::DbSession &db, const PasswordKey &key, const QString &loginName,
                       const QString &password)
{
    if (loginName.isEmpty())
        return refusal(QStringLiteral("用户名为空，请重新输入！"));
    if (password.isEmpty())
        return refusal(QStringLiteral("密码为空，请重新输入口令！"));
    if (!key.configured)
        return refusal(QStringLiteral("安装设置中缺少口令密钥，无法登录！"));

    // Only the first row decides when two operators share a login name; the operator code
    // makes that row the same on every database.
    auto query = db.exec(QStringLiteral("select czymm,czybm,czyczqx,czycxqx,qy_id,czyzt from dy_czy"
                                        " where czydlm=:dlm and swczy=:sw order by czybm"),
                         {{QStringLiteral("dlm"), platform::DbSession::keyText(loginName)},
                          {QStringLiteral("sw"), QStringLiteral("1")}});
    if (!query.next())
        return refusal(QStringLiteral("用户登录名或密码不正确！"));
    if (platform::DbSession::keyText(query.value(5).toString()) != QLatin1String("01"))
        return refusal(QStringLiteral("该用户已被停用，不能登录！"));
    const QString stored = platform::DbSession::keyText(query.value(0).toString());
    const PasswordMatch match = matchPassword(stored, password, key);
    if (match == PasswordMatch::Wrong)
        return refusal(QStringLiteral("用户口令错误！"));

    LoginResult r;
    r.ok = true;
    r.operatorCode = platform::DbSession::keyText(query.value(1).toString());
    r.canOperate = platform::DbSession::keyText(query.value(2).toString()) == QLatin1String("01");
    r.canQuery = platform::DbSession::keyText(query.value(3).toString()) == QLatin1String("01");
    r.operatorUnit = platform::DbSession::keyText(query.value(4).toString());
    query.finish();
    if (match == PasswordMatch::MatchesScrambled)
        replaceScrambledForm(db, r.operatorCode, stored, password);
    return r;
}

void applyLogin(const LoginResult &result, LoginState &state)
{
    state.loginOk = result.ok;
    if (!result.ok)
        return;
    state.currentOperatorCode = result.operatorCode;
    state.canOperate = result.canOperate;
    state.canQuery = result.canQuery;
    state.currentOperatorUnit = result.operatorUnit;
}

} // namespace shell
