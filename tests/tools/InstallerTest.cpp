#include "tools/Installer.h"
#include "shell/ConsoleSettings.h"
#include "shell/LoginCheck.h"
#include "tests/support/TestDatabase.h"

namespace {

class InstallerTest : public testing_support::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            writeInstallation(QStringLiteral("[invoices]\nPrintCounterKey=1000001\n"));
    }
    bool wantsSchema() const override { return false; }
};

TEST_F(InstallerTest, CreatesSchemaAndAnAdministratorWhoCanLogInOnce)
{
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    tools::FirstAdministrator admin;
    const tools::InstallResult result = tools::installDatabase(db(), settings, admin);
    EXPECT_EQ(result.operatorCode, QStringLiteral("GL00001"));
    EXPECT_GE(result.password.size(), 12);

    // The password is stored only in its scrambled form.
    const QString stored =
        db().scalar(QStringLiteral("select czymm from dy_czy where czybm='GL00001'")).toString();
    EXPECT_NE(stored, result.password);
    EXPECT_FALSE(stored.isEmpty());

    const shell::LoginResult login =
        shell::checkLogin(db(), settings.passwordKey, admin.login, result.password);
    EXPECT_TRUE(login.ok) << login.message.toStdString();
    EXPECT_EQ(login.operatorUnit, admin.officeCode);

    // The receipt voucher and machine-print counters exist, so the first save can number itself.
    EXPECT_EQ(db().scalar(QStringLiteral("select pzbh from dy_pzdtb where dtbm='1'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select jdh from dy_jddm where jdbm='1000001'")).toInt(), 1);

    // Installing again changes nothing.
    EXPECT_THROW(tools::installDatabase(db(), settings, admin), platform::DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_czy")).toInt(), 1);
}

TEST(Installer, RandomPasswordsDiffer)
{
    EXPECT_NE(tools::randomPassword(12), tools::randomPassword(12));
    EXPECT_EQ(tools::randomPassword(16).size(), 16);
}

} // namespace
