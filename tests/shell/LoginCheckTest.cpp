/*
 * Runs the login check, the transfer of its result into the login state and the loading of an
 * operator's start-up data against a seeded test database. The fixture stores a handful of
 * operators, and the tests submit name and password pairs and compare the exact refusal texts. A
 * successful result goes through applyLogin into a LoginState; start-up loading then needs only
 * the operator code in such a state, and fills in the rest from the database.
 */
#include "shell/LoginCheck.h"
#include "shell/LoginState.h"
#include "shell/OperatorStartup.h"
#include "tests/shell/ShellDatabaseTest.h"

namespace {

class LoginCheckTest : public testing_support::ShellDatabaseTest
{
protected:
    // The operators are copies of clerk with a few fields changed, so a differing outcome comes
    // from those fields. The early return is needed because a skip or fatal failure in the base
    // set-up does not by itself stop this function, and the inserts below need the database.
    void SetUp() override
    {
        ShellDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The blanks around the password count: " secret " logs in and "secret" is refused, so a
        // check that trimmed its input would fail these tests.
        Operator clerk = wang(QStringLiteral(" secret "), QStringLiteral("N_1001,N_2010,n_2006,"));
        clerk.unit = QStringLiteral("14401010000");
        clerk.canQuery = QStringLiteral("01");
        clerk.queryOffices = QStringLiteral("14401000000,14401010000,");
        clerk.operateOffices = QStringLiteral("14401010000,");
        addOperator(clerk);

        Operator stopped = clerk;
        stopped.code = QStringLiteral("NQ00003");
        stopped.login = QStringLiteral("li");
        stopped.status = QStringLiteral("02");
        addOperator(stopped);

        // Keeps clerk's password and active status, so a refusal of the right password must come
        // from the operator kind or the unit.
        Operator enterprise = clerk;
        enterprise.code = QStringLiteral("NQ00004");
        enterprise.login = QStringLiteral("qiye");
        enterprise.taxOperator = QStringLiteral("0");
        enterprise.unit = QStringLiteral("144000000000001");
        addOperator(enterprise);

        // Two operators share a login name; the lower operator code decides.
        Operator first = clerk;
        first.code = QStringLiteral("NQ00010");
        first.login = QStringLiteral("twin");
        first.password = QStringLiteral("one");
        addOperator(first);
        Operator second = first;
        second.code = QStringLiteral("NQ00011");
        second.password = QStringLiteral("two");
        addOperator(second);
    }

    shell::LoginResult check(const QString &login, const QString &password)
    {
        return shell::checkLogin(db(), passwordKey(), login, password);
    }
};

TEST_F(LoginCheckTest, RefusalsInTheirOrder)
{
    // Each row fails at one step and shows which step comes first. "li" is stopped and also gives
    // a wrong password, yet gets the stopped message, so status is tested before the password. The
    // enterprise user gets the same text as an unknown name.
    const struct
    {
        const char *what;
        QString login;
        QString password;
        QString message;
    } cases[] = {
        {"empty name", QString(), QStringLiteral("x"), QStringLiteral("用户名为空，请重新输入！")},
        {"empty name before empty password", QString(), QString(),
         QStringLiteral("用户名为空，请重新输入！")},
        {"empty password", QStringLiteral("wang"), QString(), QStringLiteral("密码为空，请重新输入口令！")},
        {"unknown name", QStringLiteral("nobody"), QStringLiteral("x"),
         QStringLiteral("用户登录名或密码不正确！")},
        {"enterprise user with right password", QStringLiteral("qiye"), QStringLiteral(" secret "),
         QStringLiteral("用户登录名或密码不正确！")},
        {"stopped operator", QStringLiteral("li"), QStringLiteral("wrong"),
         QStringLiteral("该用户已被停用，不能登录！")},
        {"wrong password", QStringLiteral("wang"), QStringLiteral("secret"),
         QStringLiteral("用户口令错误！")},
        {"second twin's password", QStringLiteral("twin"), QStringLiteral("two"),
         QStringLiteral("用户口令错误！")},
    };
    for (const auto &c : cases) {
        const shell::LoginResult r = check(c.login, c.password);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}

TEST_F(LoginCheckTest, SuccessFillsTheLoginState)
{
    const shell::LoginResult r = check(QStringLiteral("wang"), QStringLiteral(" secret "));
    // Fatal on refusal, as the state filled below has meaning only for a successful result.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    shell::LoginState state;
    shell::applyLogin(r, state);
    EXPECT_TRUE(state.loginOk);
    EXPECT_EQ(state.currentOperatorCode, QStringLiteral("NQ00002"));
    EXPECT_EQ(state.currentOperatorUnit, QStringLiteral("14401010000"));
    EXPECT_TRUE(state.canOperate);
    EXPECT_TRUE(state.canQuery);

    // The counterpart of the refused "two": of the twins, NQ00010 with password "one" is the
    // operator found.
    EXPECT_TRUE(check(QStringLiteral("twin"), QStringLiteral("one")).ok);
}

TEST_F(LoginCheckTest, MissingPasswordKeyRefusesEveryLogin)
{
    // Name and password are right here, so the default-constructed key alone causes the refusal.
    shell::PasswordKey none;
    const shell::LoginResult r =
        shell::checkLogin(db(), none, QStringLiteral("wang"), QStringLiteral(" secret "));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
}

TEST_F(LoginCheckTest, StartupLoadsJurisdictionsAndTaxUnitCode)
{
    // Only the operator code is set beforehand. Name and menu tokens come back in the returned
    // value, while the tax unit code and the office lists are written into the state.
    shell::LoginState state;
    state.currentOperatorCode = QStringLiteral("NQ00002");
    const shell::OperatorStartup startup = shell::loadOperatorStartup(db(), state);
    ASSERT_TRUE(startup.found);
    EXPECT_EQ(startup.displayName, QStringLiteral("王五"));
    EXPECT_EQ(startup.menuTokens,
              QStringList({QStringLiteral("N_1001"), QStringLiteral("N_2010"), QStringLiteral("n_2006")}));
    EXPECT_EQ(state.taxUnitCode, QStringLiteral("1440"));
    EXPECT_EQ(state.queryOffices.codes(),
              QStringList({QStringLiteral("14401000000"), QStringLiteral("14401010000")}));
    EXPECT_EQ(state.operateOffices.codes(), QStringList({QStringLiteral("14401010000")}));
    // SetUp gives this operator no book offices, which yields an empty list and not a failure.
    EXPECT_TRUE(state.bookOffices.isEmpty());

    // The fragment restricts a query by bound office codes.
    addOffice(QStringLiteral("14401000000"), QStringLiteral("市局"), QString(), 0);
    addOffice(QStringLiteral("14401010000"), QStringLiteral("一分局"), QStringLiteral("14401000000"), 1);
    addOffice(QStringLiteral("14401020000"), QStringLiteral("二分局"), QStringLiteral("14401000000"), 1);
    QVariantMap binds;
    state.operateOffices.bind(binds);
    // The operate list holds one code, so of the three offices just inserted only 14401010000
    // matches. Fragment and binds must use the same placeholder prefix, here the default for both.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_swjg where swjgbm ") +
                              state.operateOffices.fragment(),
                          binds)
                  .toInt(),
              1);

    shell::LoginState unknown;
    unknown.currentOperatorCode = QStringLiteral("NQ99999");
    EXPECT_FALSE(shell::loadOperatorStartup(db(), unknown).found);
}

} // namespace
