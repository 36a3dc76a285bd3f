#include "app/StartUpgrade.h"
#include "schema/Upgrade.h"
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

    // The start says `said` in one box, does not open, and leaves the version as it was.
    void expectRefused(const QString &said)
    {
        const int before = schema::storedSchemaVersion(db());
        const app::StartUpgrade upgrade = app::upgradeBeforeLogin(params(), prompter);
        EXPECT_FALSE(upgrade.mayOpen);
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.texts.first().contains(said)) << prompter.texts.first().toStdString();
        EXPECT_EQ(schema::storedSchemaVersion(db()), before);
    }

    testing_support::RecordingPrompter prompter;
};

} // namespace

TEST_F(StartUpgradeTest, AnEarlierReleasesDatabaseIsUpgradedAndTheMainWindowSaysWhatChanged)
{
    const app::StartUpgrade upgrade = app::upgradeBeforeLogin(params(), prompter);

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
    const app::StartUpgrade next = app::upgradeBeforeLogin(params(), prompter);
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
