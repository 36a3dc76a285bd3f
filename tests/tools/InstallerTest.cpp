/*
 * Checks how a database is installed, seeded and upgraded, and how the settings file and the file
 * permissions are left afterwards. The fixture starts with an installation.ini but no tables. Some
 * tests call the tools functions directly on db(); others start the tarnxt_install program with
 * --home, so that it finds its database through installation.ini, and then examine its exit code,
 * its output, the tables and the files. Running the program needs TARNXT_BIN_DIR in the
 * environment; reading the reply files or the delivered settings needs TARNXT_SOURCE_DIR.
 */
#include "tools/Installer.h"
#include "platform/IniFile.h"
#include "schema/ReferenceRows.h"
#include "schema/Upgrade.h"
#include "shell/ConsoleSettings.h"
#include "shell/LoginCheck.h"
#include "shell/PasswordScrambler.h"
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
    // The base class goes first because the installation is written on top of what it prepares;
    // after a skip or a fatal failure there is nothing to build on. The counter key 1000001 is the
    // jdbm that the installed machine-print counter must have.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            writeInstallation(QStringLiteral("[invoices]\nPrintCounterKey=1000001\n"));
    }
    // The tables must come from the code under test: installDatabase throws on a database that is
    // already installed, and two tests check that a refusal created no dy_czy.
    bool wantsSchema() const override { return false; }

    // Gives one string for a row, its columns joined by '|', as in "14101020000|二分局|01". The rows
    // come in the order the database returns them, so a comparison of several rows needs an "order
    // by" in the statement.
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

// The generated password is available in clear from the InstallResult; the table holds a hash.
// Logging in with it through checkLogin therefore proves that the result and the stored hash
// belong together.
TEST_F(InstallerTest, CreatesSchemaAndAnAdministratorWhoCanLogInOnce)
{
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    tools::FirstAdministrator admin;
    const tools::InstallResult result = tools::installDatabase(db(), settings, admin);
    EXPECT_EQ(result.operatorCode, QStringLiteral("GL00001"));
    EXPECT_GE(result.password.size(), 12);

    // The password is stored only as a salted hash: the password key gives nothing back.
    const QString stored =
        db().scalar(QStringLiteral("select czymm from dy_czy where czybm='GL00001'")).toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();

    const shell::LoginResult login =
        shell::checkLogin(db(), settings.passwordKey, admin.login, result.password);
    EXPECT_TRUE(login.ok) << login.message.toStdString();
    EXPECT_EQ(login.operatorUnit, admin.officeCode);

    // The receipt voucher and machine-print counters exist, so the first save can number itself.
    EXPECT_EQ(db().scalar(QStringLiteral("select pzbh from dy_pzdtb where dtbm='1'")).toInt(), 1);
    // The key is the PrintCounterKey that SetUp wrote, so the installer takes it from the
    // settings. Both counters start at 1.
    EXPECT_EQ(db().scalar(QStringLiteral("select jdh from dy_jddm where jdbm='1000001'")).toInt(), 1);

    // Installing again changes nothing.
    EXPECT_THROW(tools::installDatabase(db(), settings, admin), platform::DbError);
    // The second call must fail before it adds another operator, hence still one row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from dy_czy")).toInt(), 1);
}

TEST_F(InstallerTest, TheBureausOfficeItsWindowUnitAndTheAdministratorsJurisdictions)
{
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    tools::FirstAdministrator admin;
    // Code and name are replaced while the login keeps its default, so the rows below show whether
    // the installer uses the office it was handed.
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

// Seeding adds the codes that are missing and leaves existing rows alone. The test changes one row
// and deletes another to show both halves of that rule.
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
    // With a single column selected there is no '|' in the string, so its size is the length of
    // the code: 3 for registration types, 4 for industries.
    for (const QString &code : rows(QStringLiteral("select jjxzbm from dy_jjxz")))
        EXPECT_EQ(code.size(), 3) << code.toStdString();
    for (const QString &code : rows(QStringLiteral("select hybm from dy_hy")))
        EXPECT_EQ(code.size(), 4) << code.toStdString();

    // Seeding again keeps what the bureau changed and adds nothing twice.
    const QStringList before = rows(QStringLiteral("select hybm from dy_hy order by hybm"));
    // The renamed industry must survive the second seeding, while the limit deleted next must come
    // back and bring dy_kpxe to 6 rows again.
    db().exec(QStringLiteral("update dy_hy set hymc='房屋建筑' where hybm='4700'"));
    db().exec(QStringLiteral("delete from dy_kpxe where xebm='01'"));
    {
        // seedReferenceRows runs inside a transaction that its caller opens and commits.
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
    // Both %1 are replaced by the element name. The group needs at least one character, so an
    // empty element such as <FPZL_DM></FPZL_DM> yields no code.
    const QRegularExpression pattern(QStringLiteral("<%1>([^<]+)</%1>").arg(element));
    // An empty prefix makes the filter "*.xml" and so takes in the whole directory.
    for (const QString &name : fixtures.entryList({prefix + QStringLiteral("*.xml")})) {
        QFile file(fixtures.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = pattern.globalMatch(text); it.hasNext();)
            codes.append(it.next().captured(1).trimmed());
    }
    // The same code may stand in several replies, and one check of it is enough.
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
    // The plain installation must leave both tables empty, which also ensures that the codes found
    // further down come from seedTrialTaxCodes.
    EXPECT_TRUE(rows(QStringLiteral("select smbm from dy_sm")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("select szbm from dy_sz")).isEmpty());

    tools::seedTrialTaxCodes(db());
    // The second call checks that seeding over rows already there does not fail.
    tools::seedTrialTaxCodes(db());
    // Pairs an element of the replies with the column that must know its codes. KPXM_DM and
    // ZSPM_DM both belong in dy_sm, while ZSXM_DM belongs in dy_sz.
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
        // Table and column names cannot be bound, so they are filled in with arg; %1 stands twice
        // in the statement and gets the column both times. The code itself is bound.
        for (const QString &code : codes)
            EXPECT_TRUE(db().exists(QStringLiteral("select %1 from %2 where %1=:bm")
                                        .arg(QString::fromLatin1(use.column), QString::fromLatin1(use.table)),
                                    {{QStringLiteral("bm"), code}}))
                << use.element << " " << code.toStdString();
    }
}

// A key that is present but empty counts as missing: "code=" gives 14101010000 just as a file with
// no [office] section does.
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
        // The settings are loaded again after this write, so the result follows the file of the
        // current case.
        writeInstallation(QString::fromUtf8(c.section));
        const tools::FirstAdministrator admin =
            tools::firstAdministrator(shell::ConsoleSettings::load(installationDir()));
        EXPECT_EQ(admin.officeCode, QString::fromLatin1(c.code));
        EXPECT_EQ(admin.officeName, QString::fromUtf8(c.name));
    }
}

// New operators are numbered "NQ" and five digits after the largest code stored: an
// administrator code at or above "NQ" would give every new operator the same code again.
TEST_F(InstallerTest, AdministratorCodesSortBelowTheOperatorsCodes)
{
    // A code is two capital letters and five digits, and sorts below "NQ". NP99999 is the last one
    // accepted and NQ00000 the first one refused. GLADMIN would sort low enough but has no digits,
    // gl00001 is in lower case and GL0001 is a digit short.
    const struct
    {
        const char *code;
        bool accepted;
    } cases[] = {
        {"GL00001", true},  {"AA99999", true},  {"NP99999", true},  {"NQ00000", false}, {"NQ00001", false},
        {"ZZ00001", false}, {"GLADMIN", false}, {"gl00001", false}, {"GL0001", false},
    };
    // The function returns the reason for a refusal, so an empty text means the code is accepted.
    for (const auto &c : cases)
        EXPECT_EQ(tools::refusedAdministratorCode(QString::fromLatin1(c.code)).isEmpty(), c.accepted)
            << c.code;

    shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    // One bad code in the list is enough to refuse the installation, even beside a good one.
    settings.administratorCodes = QStringList{QStringLiteral("GL00001"), QStringLiteral("ZZ00001")};
    // A try block takes the place of EXPECT_THROW because the message matters: it must name both
    // the bad code and the section where it is to be corrected.
    try {
        tools::installDatabase(db(), settings, tools::FirstAdministrator());
        ADD_FAILURE() << "installed";
    } catch (const platform::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ZZ00001"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("[administrators]"))) << e.message().toStdString();
    }
    // The codes have to be checked before the schema is created, or a refused installation would
    // leave tables behind and the next attempt would find them. Databases differ in the case they
    // report table names in, hence the insensitive comparison.
    EXPECT_FALSE(db().database().tables().contains(QStringLiteral("dy_czy"), Qt::CaseInsensitive))
        << "nothing is created";
}

// The tool leaves the settings file (database login, password key) and the embedded database
// readable by their owner only, whatever the umask made of them.
TEST_F(InstallerTest, TheToolLeavesTheLoginAndTheDataToTheOwner)
{
    platform::ConnectionParams target = params();
    // An embedded database gets a file name not used so far, so that the tool creates the file and
    // its permissions are the tool's doing. With a database server the test database is used as it
    // is.
    if (target.driver == QLatin1String("QSQLITE"))
        target.database = QDir(installationDir()).filePath(QStringLiteral("fresh.db"));
    writeInstallation(target, QStringLiteral("[office]\ncode=14101010000\n"));
    const QString ini = QDir(installationDir()).filePath(QStringLiteral("installation.ini"));
    // Starts from a file that group and others can read, so the check below passes only if the
    // tool has narrowed it.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));

    QProcess tool;
    tool.start(qEnvironmentVariable("TARNXT_BIN_DIR") + QStringLiteral("/tarnxt_install"),
               {QStringLiteral("--home"), installationDir()});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    // Both output streams go into the failure text, since the tool's own message is the quickest
    // way to the cause.
    ASSERT_EQ(tool.exitCode(), 0) << output.toStdString() << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("password: "))) << output.toStdString();

    QStringList files{ini};
    // A database server leaves no file here to check.
    if (target.driver == QLatin1String("QSQLITE"))
        files.append(target.database);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        // Qt also reports what the current user may do in the User flags; they are masked out
        // because they repeat the owner's rights here. What is left must equal read and write for
        // the owner exactly, so a single group bit fails the test.
        EXPECT_EQ(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The embedded database may live in a data directory of its own, named relative to the
// installation or absolutely: the tool creates the directory for its owner only, the console
// opens the database there, and the tool prints how to open both to the operators' group.
TEST_F(InstallerTest, TheEmbeddedDatabaseMayLiveInADataDirectoryOfItsOwn)
{
    const QString home = installationDir();
    // The first path is relative to the installation. The second is absolute and lies several
    // directories deep, so missing parent directories have to be created as well.
    const struct
    {
        QString file;     // as [database] file gives it
        QString expected; // where the database then is
    } cases[] = {
        {QStringLiteral("data/kelo_sever.db"), home + QStringLiteral("/data/kelo_sever.db")},
        {home + QStringLiteral("/var/lib/tarnxt/kelo_sever.db"),
         home + QStringLiteral("/var/lib/tarnxt/kelo_sever.db")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        platform::ConnectionParams embedded;
        embedded.driver = QStringLiteral("QSQLITE");
        embedded.database = c.file;
        writeInstallation(embedded);
        const shell::ConsoleSettings settings = shell::ConsoleSettings::load(home);
        // Loading the settings already resolves the path: "data/kelo_sever.db" becomes home +
        // "/data/kelo_sever.db", while an absolute path stays as written. Tool and console thus
        // agree on one file whatever directory they are started in.
        EXPECT_EQ(settings.mainDatabase.database, c.expected);

        QProcess tool;
        tool.start(qEnvironmentVariable("TARNXT_BIN_DIR") + QStringLiteral("/tarnxt_install"),
                   {QStringLiteral("--home"), home});
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput());
        ASSERT_EQ(tool.exitCode(), 0) << output.toStdString() << tool.readAllStandardError().toStdString();

        const QString data = QFileInfo(c.expected).absolutePath();
        // A directory needs the execute bit to be entered, so its owner has all three rights,
        // where the database file has read and write.
        EXPECT_EQ(QFileInfo(data).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(QFileInfo(c.expected).permissions() &
                      ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner);
        // The 2 in 2770 is the set-group-ID bit: files created in the directory take over its
        // group, so that what one operator's console creates there belongs to the shared group.
        EXPECT_TRUE(output.contains(QStringLiteral("chmod 2770 ") + data)) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("chmod 660 ") + c.expected)) << output.toStdString();

        // The console's own connection finds it there, and the administrator logs in.
        const QString password =
            output.section(QStringLiteral("password: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
        platform::DbSession console(QStringLiteral("console_in_data_directory"));
        console.configure(settings.mainDatabase);
        ASSERT_TRUE(console.open()) << console.lastError().toStdString();
        // The password was cut from the output as the rest of the line after the first "password:
        // ". The login succeeds only if the administrator's password is the first one printed
        // under that label.
        EXPECT_TRUE(shell::checkLogin(console, settings.passwordKey, QStringLiteral("admin"), password).ok);
        console.close();
    }
    // Qt wants a connection removed when no object uses it any more, so this waits until the last
    // console has gone out of scope.
    QSqlDatabase::removeDatabase(QStringLiteral("console_in_data_directory"));
}

// The delivered settings keep the database beside the programs: the tool says to move it first.
TEST(Installer, SharingStartsWithADataDirectoryOfItsOwn)
{
    const QStringList beside =
        tools::sharingCommands(QStringLiteral("/opt/tarnxt"), QStringLiteral("/opt/tarnxt/kelo_sever.db"));
    // With the database beside the programs there is one line, which points to the setting to
    // change first. Opening that directory to the group would open the programs too.
    ASSERT_EQ(beside.size(), 1);
    EXPECT_TRUE(beside.first().contains(QStringLiteral("[database] file")));
    const QString commands =
        tools::sharingCommands(QStringLiteral("/opt/tarnxt"), QStringLiteral("/var/lib/tarnxt/kelo_sever.db"))
            .join(QLatin1Char('\n'));
    // The program directory loses write access for group and others, and must not be opened to the
    // group when the data live elsewhere.
    EXPECT_TRUE(commands.contains(QStringLiteral("chmod go-w /opt/tarnxt"))) << commands.toStdString();
    EXPECT_FALSE(commands.contains(QStringLiteral("chmod 770 /opt/tarnxt"))) << commands.toStdString();
    // A data directory inside the installation is opened to the group after the programs are
    // closed to it, so it stays open.
    const QStringList inside = tools::sharingCommands(QStringLiteral("/opt/tarnxt"),
                                                      QStringLiteral("/opt/tarnxt/data/kelo_sever.db"));
    // Gives the position of the first line that begins with the text, or -1 if there is none.
    const auto lineOf = [&inside](const QString &start) {
        for (int i = 0; i < inside.size(); ++i) {
            if (inside.at(i).startsWith(start))
                return i;
        }
        return -1;
    };
    // Without this check a missing line would pass the comparison below, because -1 is less than
    // any position.
    EXPECT_GE(lineOf(QStringLiteral("chmod go-w /opt/tarnxt")), 0);
    EXPECT_LT(lineOf(QStringLiteral("chmod go-w /opt/tarnxt")),
              lineOf(QStringLiteral("chmod 2770 /opt/tarnxt/data")));
}

// The tool writes what the first day needs into installation.ini: the short-message check
// number it was given, and a generated reset password for enterprise users, printed beside the
// administrator's; the file keeps its other settings and stays its owner's.
TEST_F(InstallerTest, TheToolWritesTheCheckNumberAndAResetPassword)
{
    const QString home = installationDir();
    const QString ini = QDir(home).filePath(QStringLiteral("installation.ini"));
    // Runs the tool on this installation and returns its exit code, with both output streams
    // joined in *output. It uses EXPECT_TRUE because ASSERT_TRUE contains a plain return, which
    // does not compile in a function that returns a value.
    const auto run = [&home](const QStringList &arguments, QString *output) {
        QProcess tool;
        tool.start(qEnvironmentVariable("TARNXT_BIN_DIR") + QStringLiteral("/tarnxt_install"),
                   QStringList{QStringLiteral("--home"), home} + arguments);
        EXPECT_TRUE(tool.waitForFinished(120000));
        *output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    };
    QString output;
    // A check number that is no number is refused before anything is created.
    EXPECT_NE(run({QStringLiteral("--sms-check-number"), QStringLiteral("1066-9588")}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("1066-9588"))) << output.toStdString();
    EXPECT_FALSE(db().database().tables().contains(QStringLiteral("dy_czy"), Qt::CaseInsensitive));

    // This run can install from scratch because the refused one left no tables behind.
    ASSERT_EQ(run({QStringLiteral("--sms-check-number"), QStringLiteral("10669588")}, &output), 0)
        << output.toStdString();
    // Loaded after the tool has finished, so that the values come from the file it wrote.
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(home);
    EXPECT_EQ(settings.installation.value(QStringLiteral("invoices"), QStringLiteral("SmsCheckNumber")),
              QStringLiteral("10669588"));
    EXPECT_EQ(settings.installation.value(QStringLiteral("invoices"), QStringLiteral("PrintCounterKey")),
              QStringLiteral("1000001"));
    const QString reset =
        settings.installation.value(QStringLiteral("enterpriseusers"), QStringLiteral("resetpassword"));
    EXPECT_GE(reset.size(), 8);
    // The label is directly followed by the value from the file, so the password shown is the one
    // that was stored.
    EXPECT_TRUE(output.contains(QStringLiteral("password: ") + reset)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[enterpriseusers] resetpassword"))) << output.toStdString();
    EXPECT_EQ(QFileInfo(ini).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

// Settings are written into the delivered file line by line: its comments stay, a key is set
// where it stands, a missing key or section is added.
TEST_F(InstallerTest, SettingsAreWrittenIntoTheDeliveredFileInPlace)
{
    const QString ini = QDir(installationDir()).filePath(QStringLiteral("delivered.ini"));
    // QFile::copy does not overwrite: it fails if the target already exists.
    QFile::remove(ini);
    ASSERT_TRUE(QFile::copy(
        qEnvironmentVariable("TARNXT_SOURCE_DIR") + QStringLiteral("/tools/installation.ini"), ini));
    // The copy takes over the permissions of its source, which may be read-only, and the writes
    // below need write access.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    QFile original(ini);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QStringList before = QString::fromUtf8(original.readAll()).split(QLatin1Char('\n'));
    original.close();

    QString error;
    // The first entry fills a key that stands empty in the delivered file; the last names a
    // section of the test's own. [menu] must still occur once afterwards, so its key may not bring
    // a second heading with it.
    const struct
    {
        const char *section;
        const char *key;
        const char *value;
    } writes[] = {{"invoices", "SmsCheckNumber", "10669588"},
                  {"enterpriseusers", "resetpassword", "Ab3dEf7h"},
                  {"menu", "show", "N_7100"},
                  {"extra", "key", "v"}};
    for (const auto &w : writes)
        ASSERT_TRUE(tools::setInstallationValue(ini, QString::fromLatin1(w.section),
                                                QString::fromLatin1(w.key), QString::fromLatin1(w.value),
                                                &error))
            << error.toStdString();
    // Read after the four writes are done, so a later write that damaged an earlier one would
    // show.
    const platform::IniFile written(ini);
    for (const auto &w : writes)
        EXPECT_EQ(written.value(QString::fromLatin1(w.section), QString::fromLatin1(w.key)),
                  QString::fromLatin1(w.value))
            << w.key;
    EXPECT_EQ(written.value(QStringLiteral("invoices"), QStringLiteral("PrintCounterKey")),
              QStringLiteral("1000001"));

    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList after = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : before) {
        if (line.startsWith(QLatin1Char(';')))
            EXPECT_TRUE(after.contains(line)) << line.toStdString();
    }
    // Set where the empty key stood, under its comment.
    const qsizetype at = after.indexOf(QStringLiteral("SmsCheckNumber=10669588"));
    // Besides a missing line (-1) this rules out position 0, because the line above is read next.
    ASSERT_GT(at, 0);
    // The empty entry must be replaced; a second line for the same key would leave two values in
    // the file.
    EXPECT_FALSE(after.contains(QStringLiteral("SmsCheckNumber=")));
    EXPECT_EQ(after.at(at - 1), before.at(before.indexOf(QStringLiteral("SmsCheckNumber=")) - 1));
    EXPECT_EQ(after.count(QStringLiteral("[menu]")), 1);
}

// A bureau upgrades by hand: the tool brings the previous release's database to the current
// version once, and refuses a database made by a newer program, also when asked to install.
TEST_F(InstallerTest, TheToolUpgradesAnOlderDatabaseAndRefusesANewerOne)
{
    testing_support::createPreviousReleaseSchema(db());
    // A tax operator's password in the form the previous release stored.
    const shell::PasswordKey key = shell::ConsoleSettings::load(installationDir()).passwordKey;
    // The password is scrambled with the key of this installation, which the tool reads from the
    // same file and needs to turn it into a hash.
    insertRow(QStringLiteral("dy_czy"),
              {{QStringLiteral("czybm"), QStringLiteral("NQ00001")},
               {QStringLiteral("czydlm"), QStringLiteral("wang")},
               {QStringLiteral("czymm"), shell::scramblePasswordText(QStringLiteral("secret"), key)},
               {QStringLiteral("swczy"), QStringLiteral("1")}});
    // Checks the exit code itself and returns both output streams joined, so that a caller can
    // look for the message.
    const auto runTool = [this](int expectedExit) {
        QProcess tool;
        tool.start(qEnvironmentVariable("TARNXT_BIN_DIR") + QStringLiteral("/tarnxt_install"),
                   {QStringLiteral("--home"), installationDir(), QStringLiteral("--upgrade")});
        EXPECT_TRUE(tool.waitForFinished(120000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), expectedExit) << output.toStdString();
        return output;
    };
    const int current = schema::currentSchemaVersion();

    // The previous release's schema counts as version 0 in the message.
    const QString upgraded = runTool(0);
    EXPECT_TRUE(upgraded.contains(QStringLiteral("数据库已从版本 0 升级到版本 %1").arg(current)))
        << upgraded.toStdString();
    EXPECT_EQ(schema::storedSchemaVersion(db()), current);
    // The upgrade converts the stored password itself, without waiting for the operator to log in.
    EXPECT_TRUE(db().scalar(QStringLiteral("select czymm from dy_czy where czybm='NQ00001'"))
                    .toString()
                    .startsWith(QLatin1String("$argon2id$")));
    // A second upgrade is no error: it exits with 0 and reports that nothing was changed.
    EXPECT_TRUE(runTool(0).contains(QStringLiteral("未做任何更改")));

    // One above the current version is enough to stand for a newer program's database.
    db().exec(QStringLiteral("update dy_sjkbb set bbh=:v"), {{QStringLiteral("v"), current + 1}});
    const QString newer = QStringLiteral("数据库版本 %1 高于本程序所支持的版本 %2，请先升级本程序")
                              .arg(current + 1)
                              .arg(current);
    EXPECT_TRUE(runTool(1).contains(newer));
    // The refusal must leave the stored version alone; writing the current one over it would hide
    // that the tables are newer.
    EXPECT_EQ(schema::storedSchemaVersion(db()), current + 1);
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(installationDir());
    // Installing has to give the same message as the upgrade, compared in full, before it touches
    // the newer tables.
    try {
        tools::installDatabase(db(), settings, tools::FirstAdministrator());
        ADD_FAILURE() << "a newer database was installed over";
    } catch (const platform::DbError &e) {
        EXPECT_EQ(e.message(), newer);
    }
}

// The argument is the exact number of characters. The first check rests on chance: two equal
// passwords of 12 random characters are possible but far too unlikely to disturb the test.
TEST(Installer, RandomPasswordsDiffer)
{
    EXPECT_NE(tools::randomPassword(12), tools::randomPassword(12));
    EXPECT_EQ(tools::randomPassword(16).size(), 16);
}

} // namespace
