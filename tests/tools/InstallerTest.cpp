#include "tools/Installer.h"
#include "schema/ReferenceRows.h"
#include "shell/ConsoleSettings.h"
#include "shell/LoginCheck.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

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

    QStringList rows(const QString &sql)
    {
        QStringList result;
        QSqlQuery query = db().exec(sql);
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns.append(query.value(i).toString());
            result.append(columns.join(QLatin1Char('|')));
        }
        return result;
    }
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

TEST_F(InstallerTest, TheBureausOfficeItsWindowUnitAndTheAdministratorsJurisdictions)
{
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    tools::FirstAdministrator admin;
    admin.officeCode = QStringLiteral("14101020000");
    admin.officeName = QStringLiteral("二分局");
    tools::installDatabase(db(), settings, admin);

    EXPECT_EQ(rows(QStringLiteral("select swjgbm,swjgmc,qybj from dy_swjg")),
              QStringList{QStringLiteral("14101020000|二分局|01")});
    // The window unit is a registered, open taxpayer of the office under the office's code.
    EXPECT_EQ(rows(QStringLiteral("select qy_id,dwmc,swjgbm,zt from dy_kpdw")),
              QStringList{QStringLiteral("14101020000|二分局|14101020000|01")});
    EXPECT_TRUE(db().scalar(QStringLiteral("select kyrq from dy_kpdw")).isValid());
    // The administrator may query, operate on and keep the books of every office.
    EXPECT_EQ(rows(QStringLiteral("select qy_id,czycxqx,czyczqx,cxswjg,czswjg,jzswjg,czyzt from dy_czy")),
              QStringList{QStringLiteral("14101020000|01|01|14101020000,|14101020000,|14101020000,|01")});
}

TEST_F(InstallerTest, SeedsLimitsRegistrationTypesAndIndustriesOnce)
{
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    tools::installDatabase(db(), settings, tools::FirstAdministrator());

    EXPECT_EQ(rows(QStringLiteral("select xkje from dy_kpxe where qybj='01' order by xkje")),
              (QStringList{QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("1000"),
                           QStringLiteral("10000"), QStringLiteral("100000"), QStringLiteral("1000000")}));
    // The codes the service bus replies with are named.
    EXPECT_EQ(db().scalar(QStringLiteral("select jjxzmc from dy_jjxz where jjxzbm='173'")).toString(),
              QStringLiteral("私营有限责任公司"));
    EXPECT_EQ(db().scalar(QStringLiteral("select hymc from dy_hy where hybm='4700'")).toString(),
              QStringLiteral("房屋建筑业"));
    for (const QString &code : rows(QStringLiteral("select jjxzbm from dy_jjxz")))
        EXPECT_EQ(code.size(), 3) << code.toStdString();
    for (const QString &code : rows(QStringLiteral("select hybm from dy_hy")))
        EXPECT_EQ(code.size(), 4) << code.toStdString();

    // Seeding again keeps what the bureau changed and adds nothing twice.
    const QStringList before = rows(QStringLiteral("select hybm from dy_hy order by hybm"));
    db().exec(QStringLiteral("update dy_hy set hymc='房屋建筑' where hybm='4700'"));
    db().exec(QStringLiteral("delete from dy_kpxe where xebm='01'"));
    {
        platform::ScopedTransaction transaction(db());
        schema::seedReferenceRows(db());
        transaction.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("select hybm from dy_hy order by hybm")), before);
    EXPECT_EQ(db().scalar(QStringLiteral("select hymc from dy_hy where hybm='4700'")).toString(),
              QStringLiteral("房屋建筑"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_kpxe")).toInt(), 6);
}

// The codes of one element in the stand-in's reply files whose names start with `prefix`.
QStringList fixtureCodes(const QString &prefix, const QString &element)
{
    const QDir fixtures(qEnvironmentVariable("TARNXT_SOURCE_DIR") +
                        QStringLiteral("/tests/fixtures/servicebus"));
    QStringList codes;
    const QRegularExpression pattern(QStringLiteral("<%1>([^<]+)</%1>").arg(element));
    for (const QString &name : fixtures.entryList({prefix + QStringLiteral("*.xml")})) {
        QFile file(fixtures.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = pattern.globalMatch(text); it.hasNext();)
            codes.append(it.next().captured(1).trimmed());
    }
    codes.removeDuplicates();
    return codes;
}

// Every installation names the paper kinds the stand-in's approvals and purchases carry; a trial
// installation also holds the tax kinds and items its approvals and declarations use, which a
// real installation loads from the tax collection system.
TEST_F(InstallerTest, PaperKindsAlwaysAndTheStandInsTaxCodesForATrial)
{
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    tools::installDatabase(db(), settings, tools::FirstAdministrator());
    const QStringList paperKinds = fixtureCodes(QStringLiteral(""), QStringLiteral("FPZL_DM"));
    ASSERT_FALSE(paperKinds.isEmpty());
    for (const QString &code : paperKinds)
        EXPECT_TRUE(db().exists(QStringLiteral("select fpbm from bm_fp where fpbm=:bm"),
                                {{QStringLiteral("bm"), code}}))
            << code.toStdString();
    EXPECT_TRUE(rows(QStringLiteral("select smbm from dy_sm")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("select szbm from dy_sz")).isEmpty());

    tools::seedTrialTaxCodes(db());
    tools::seedTrialTaxCodes(db());
    const struct
    {
        const char *prefix;
        const char *element;
        const char *table;
        const char *column;
    } uses[] = {{"getFphdxx", "KPXM_DM", "dy_sm", "smbm"},
                {"stock", "KPXM_DM", "dy_sm", "smbm"},
                {"getSbzsxx", "ZSPM_DM", "dy_sm", "smbm"},
                {"getSbzsxx", "ZSXM_DM", "dy_sz", "szbm"}};
    for (const auto &use : uses) {
        const QStringList codes =
            fixtureCodes(QString::fromLatin1(use.prefix), QString::fromLatin1(use.element));
        EXPECT_FALSE(codes.isEmpty()) << use.prefix << " " << use.element;
        for (const QString &code : codes)
            EXPECT_TRUE(db().exists(QStringLiteral("select %1 from %2 where %1=:bm")
                                        .arg(QString::fromLatin1(use.column), QString::fromLatin1(use.table)),
                                    {{QStringLiteral("bm"), code}}))
                << use.element << " " << code.toStdString();
    }
}

TEST_F(InstallerTest, TheOfficeComesFromTheSettingsOrTheDefault)
{
    const struct
    {
        const char *section;
        const char *code;
        const char *name;
    } cases[] = {
        {"", "14101010000", "Dalmor地方税务局"},
        {"[office]\ncode=14102030000\nname=某某分局\n", "14102030000", "某某分局"},
        {"[office]\ncode=\nname=\n", "14101010000", "Dalmor地方税务局"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        writeInstallation(QString::fromUtf8(c.section));
        const tools::FirstAdministrator admin =
            tools::firstAdministrator(shell::ConsoleSettings::load(installationDir()));
        EXPECT_EQ(admin.officeCode, QString::fromLatin1(c.code));
        EXPECT_EQ(admin.officeName, QString::fromUtf8(c.name));
    }
}

// The tool leaves the settings file (database login, password key) and the embedded database
// readable by their owner only, whatever the umask made of them.
TEST_F(InstallerTest, TheToolLeavesTheLoginAndTheDataToTheOwner)
{
    platform::ConnectionParams target = params();
    if (target.driver == QLatin1String("QSQLITE"))
        target.database = QDir(installationDir()).filePath(QStringLiteral("fresh.db"));
    writeInstallation(target, QStringLiteral("[office]\ncode=14101010000\n"));
    const QString ini = QDir(installationDir()).filePath(QStringLiteral("installation.ini"));
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));

    QProcess tool;
    tool.start(qEnvironmentVariable("TARNXT_BIN_DIR") + QStringLiteral("/tarnxt_install"),
               {QStringLiteral("--home"), installationDir()});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    ASSERT_EQ(tool.exitCode(), 0) << output.toStdString() << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("password: "))) << output.toStdString();

    QStringList files{ini};
    if (target.driver == QLatin1String("QSQLITE"))
        files.append(target.database);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(Installer, RandomPasswordsDiffer)
{
    EXPECT_NE(tools::randomPassword(12), tools::randomPassword(12));
    EXPECT_EQ(tools::randomPassword(16).size(), 16);
}

} // namespace
