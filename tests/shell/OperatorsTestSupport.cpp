/*
 * Checks a password with the context's key, applies the outcome to the context's login state, and
 * loads the operator's start-up data only after success.
 */
#include "tests/shell/OperatorsTestSupport.h"

#include "shell/OperatorStartup.h"

namespace testing_support {

shell::LoginResult OperatorsTest::logIn(shell::AppContext &ctx, const QString &login, const QString &password)
{
    const shell::LoginResult result =
        shell::checkLogin(ctx.db(), ctx.settings().passwordKey, login, password);
    shell::applyLogin(result, ctx.login());
    if (result.ok)
        shell::loadOperatorStartup(ctx.db(), ctx.login());
    return result;
}

} // namespace testing_support
