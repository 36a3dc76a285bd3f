#pragma once

#include "shell/PasswordKey.h"

#include <QString>

namespace platform {
class DbSession;
}

namespace shell {

struct LoginState;

// The checks of the login button, in their order, against dy_czy.
struct LoginResult
{
    bool ok = false;
    QString message; // the refusal to show; empty on success
    QString operatorCode;
    QString operatorUnit;
    bool canOperate = false;
    bool canQuery = false;
};

// Checks a tax operator's login name and password as typed. Throws platform::DbError when the
// database cannot answer.
LoginResult checkLogin(platform::DbSession &db, const PasswordKey &key, const QString &loginName,
                       const QString &password);

// Copies a successful result into the login state.
void applyLogin(const LoginResult &result, LoginState &state);

} // namespace shell
