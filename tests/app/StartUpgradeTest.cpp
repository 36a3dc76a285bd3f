#include "app/StartUpgrade.h"
#include "schema/Upgrade.h"
#include "shell/ConsoleSettings.h"
#include "shell/ConsoleStartup.h"
#include "shell/LoginCheck.h"
#include "shell/PasswordHash.h"
#include "shell/PasswordScrambler.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QWidget>

namespace {

// The console's start on the database of an earlier release, of a newer one, and of one whose
// rows a new unique index would refuse.
class StartUpgradeTest : public testing_support::DatabaseTest
{
protected:
    bool wantsSchema() const override { return false; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            testing_support::createPreviousReleaseSchema(db());
    }

    shell::PasswordKey passwordKey() const
    {
        return shell::ConsoleSettings::load(installationDir()).passwordKey;
    }

    // The start says `said` in one box, does not open, and leaves the version as it was.
    void expectRefused(const QString &said, const shell::PasswordKey &key)
    {
        const int before = schema::storedSchemaVersion(db());
        const app::StartUpgrade upgrade = app::upgradeBeforeLogin(params(), key, prompter);
        EXPECT_FALSE(upgrade.mayOpen);
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.texts.first().contains(said)) << prompter.texts.first().toStdString();
        EXPECT_EQ(schema::storedSchemaVersion(db()), before);
    }
    void expectRefused(const QString &said) { expectRefused(said, passwordKey()); }

    // The database as the release that recorded version 1 left it.
    void upgradeToVersion1()
    {
        std::vector<schema::UpgradeStep> steps = schema::upgradeSteps();
        steps.resize(1);
        schema::upgradeSchema(db(), steps);
    }

    void addUser(const QString &code, const QString &login, const QString &taxOperator, const QString &stored)
    {
        insertRow(QStringLiteral("dy_czy"), {{QStringLiteral("czybm"), code},
                                             {QStringLiteral("czydlm"), login},
                                             {QStringLiteral("czymm"), stored},
                                             {QStringLiteral("swczy"), taxOperator},
                                             {QStringLiteral("czyzt"), QStringLiteral("01")}});
    }

    QString storedForm(const QString &code)
    {
        return db()
            .scalar(QStringLiteral("select czymm from dy_czy where czybm=:bm"),
                    {{QStringLiteral("bm"), code}})
            .toString();
    }

    testing_support::RecordingPrompter prompter;
};

} // namespace

TEST_F(StartUpgradeTest, AnEarlierReleasesDatabaseIsUpgradedAndTheMainWindowSaysWhatChanged)
{
    const app::StartUpgrade upgrade = app::upgradeBeforeLogin(params(), passwordKey(), prompter);

    EXPECT_TRUE(upgrade.mayOpen);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
    EXPECT_EQ(schema::storedSchemaVersion(db()), schema::currentSchemaVersion());
    QWidget mainWindow;
    app::reportUpgrade(prompter, &mainWindow, upgrade);
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_TRUE(prompter.texts.first().startsWith(
        QStringLiteral("数据库已从版本 0 升级到版本 %1：").arg(schema::currentSchemaVersion())))
        << prompter.texts.first().toStdString();

    // The next start finds nothing to do and says nothing.
    prompter.clear();
    const app::StartUpgrade next = app::upgradeBeforeLogin(params(), passwordKey(), prompter);
    EXPECT_TRUE(next.mayOpen);
    app::reportUpgrade(prompter, &mainWindow, next);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
}

TEST_F(StartUpgradeTest, ADatabaseOfANewerConsoleDoesNotOpen)
{
    const int current = schema::currentSchemaVersion();
    schema::upgradeSchema(db());
    db().exec(QStringLiteral("update dy_sjkbb set bbh=:v"), {{QStringLiteral("v"), current + 1}});

    expectRefused(QStringLiteral("数据库版本 %1 高于本程序所支持的版本 %2，请先升级本程序")
                      .arg(current + 1)
                      .arg(current));
}

TEST_F(StartUpgradeTest, RowsANewUniqueIndexWouldRefuseKeepTheConsoleClosed)
{
    for (const char *key : {"HD1", "HD2"})
        insertRow(QStringLiteral("dy_yphd"), {{QStringLiteral("wdh_yphd"), QString::fromLatin1(key)},
                                              {QStringLiteral("qy_id"), QStringLiteral("410101000012345")},
                                              {QStringLiteral("zgfpbm"), QStringLiteral("000261")}});

    expectRefused(QStringLiteral("表 dy_yphd，键 qy_id=410101000012345，zgfpbm=000261：2 行"));
    EXPECT_TRUE(prompter.texts.value(0).contains(QStringLiteral("tarnxt_install --upgrade")));
}

// Tax operators who never log in again keep no password the installation's key gives back: the
// upgrade replaces their scrambled forms with hashes. Enterprise users' forms, which their
// invoicing client checks, and forms that are no scrambled password stay byte for byte.
TEST_F(StartUpgradeTest, TaxOperatorsScrambledPasswordsBecomeHashesThatTheLoginAccepts)
{
    upgradeToVersion1();
    const shell::PasswordKey key = passwordKey();
    const QString password = QStringLiteral("税务 pw1");
    const QString scrambled = shell::scramblePasswordText(password, key);
    const QString hashed = shell::hashPassword(QStringLiteral("kept"));
    addUser(QStringLiteral("NQ00001"), QStringLiteral("wang"), QStringLiteral("1"), scrambled);
    addUser(QStringLiteral("NQ00002"), QStringLiteral("qiye"), QStringLiteral("0"), scrambled);
    addUser(QStringLiteral("NQ00003"), QStringLiteral("zhao"), QStringLiteral("1"), hashed);
    addUser(QStringLiteral("NQ00004"), QStringLiteral("sun"), QStringLiteral("1"), QStringLiteral("6B6"));
    addUser(QStringLiteral("NQ00005"), QStringLiteral("qian"), QStringLiteral("1"), QString());

    const app::StartUpgrade upgrade = app::upgradeBeforeLogin(params(), key, prompter);

    EXPECT_TRUE(upgrade.mayOpen);
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
    EXPECT_EQ(schema::storedSchemaVersion(db()), schema::currentSchemaVersion());
    const QString converted = storedForm(QStringLiteral("NQ00001"));
    EXPECT_TRUE(converted.startsWith(QLatin1String("$argon2id$"))) << converted.toStdString();
    EXPECT_EQ(storedForm(QStringLiteral("NQ00002")), scrambled);
    EXPECT_EQ(storedForm(QStringLiteral("NQ00003")), hashed);
    EXPECT_EQ(storedForm(QStringLiteral("NQ00004")), QStringLiteral("6B6"));
    EXPECT_EQ(storedForm(QStringLiteral("NQ00005")), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_czy")).toInt(), 5);

    // The operator logs in with the old password, and the login finds nothing left to replace.
    EXPECT_FALSE(shell::checkLogin(db(), key, QStringLiteral("wang"), QStringLiteral("税务 pw2")).ok);
    const shell::LoginResult login = shell::checkLogin(db(), key, QStringLiteral("wang"), password);
    EXPECT_TRUE(login.ok) << login.message.toStdString();
    EXPECT_EQ(storedForm(QStringLiteral("NQ00001")), converted);
}

// Without the installation's password key the old passwords cannot be read: the step refuses and
// the start does not open (no tax operator could log in without the key either) until it is set.
TEST_F(StartUpgradeTest, WithoutThePasswordKeyScrambledPasswordsKeepTheConsoleClosed)
{
    upgradeToVersion1();
    const QString scrambled = shell::scramblePasswordText(QStringLiteral("secret"), passwordKey());
    addUser(QStringLiteral("NQ00001"), QStringLiteral("wang"), QStringLiteral("1"), scrambled);

    expectRefused(QStringLiteral("安装设置 installation.ini 中没有口令密钥 [password]"),
                  shell::PasswordKey());
    EXPECT_EQ(storedForm(QStringLiteral("NQ00001")), scrambled);

    prompter.clear();
    EXPECT_TRUE(app::upgradeBeforeLogin(params(), passwordKey(), prompter).mayOpen);
    EXPECT_TRUE(storedForm(QStringLiteral("NQ00001")).startsWith(QLatin1String("$argon2id$")));
}

// A shared server refused before the login because the installation demands an encrypted
// connection (the test server has none) is named as the login names it, with the reason beneath
// in Chinese and the driver's words behind the details.
TEST_F(StartUpgradeTest, ARefusedConnectionIsWordedAsTheLoginWordsIt)
{
    if (params().driver != QLatin1String("QPSQL"))
        GTEST_SKIP() << "only the shared server's connection can demand encryption";
    platform::ConnectionParams demanding = params();
    demanding.options +=
        (demanding.options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("sslmode=require");
    shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    settings.mainDatabase = demanding;
    settings.sslMode = QStringLiteral("require");
    const app::StartUpgrade upgrade = app::upgradeBeforeLogin(
        demanding, passwordKey(), prompter, [&settings](const QString &reason, const QString &driverText) {
            return shell::mainDatabaseFailure(settings, reason, driverText);
        });
    EXPECT_FALSE(upgrade.mayOpen);
    ASSERT_EQ(prompter.texts.size(), 1);
    const QStringList lines = prompter.texts.first().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("无法与数据库服务器建立加密连接")))
        << lines.first().toStdString();
    ASSERT_GT(lines.size(), 1);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("数据库无法连接："))) << lines.at(1).toStdString();
    ASSERT_FALSE(prompter.details.isEmpty());
    EXPECT_TRUE(prompter.details.first().contains(QLatin1String("SSL")))
        << prompter.details.first().toStdString();
}
