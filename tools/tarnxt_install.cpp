// Creates the console's database (the embedded file or a PostgreSQL catalogue), the bureau's
// office with its window unit, the reference rows and the first administrator, whose password is
// printed once.

#include "platform/InstallationDir.h"
#include "platform/db/DbSession.h"
#include "schema/Upgrade.h"
#include "shell/ConsoleSettings.h"
#include "shell/PasswordHash.h"
#include "tools/Installer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

// How the operators' group shares an installation on the embedded database.
void printSharing(QTextStream &out, const QString &installationDir, const QString &databaseFile)
{
    // Prints the commands for the administrator to run; the tool does not execute them itself. The
    // group is the default one of sharingCommands.
    out << "To share this installation with the operators' group (see the README):\n";
    for (const QString &command : tools::sharingCommands(installationDir, databaseFile))
        out << "  " << command << '\n';
}

// Writes the settings a new installation needs on its first day into installation.ini: the
// short-message check number when one was given, and a generated reset password for enterprise
// users when none is set, printed beside the administrator's.
bool writeFirstDaySettings(QTextStream &out, QTextStream &err, const QString &iniPath,
                           const shell::ConsoleSettings &settings, const QString &smsCheckNumber)
{
    // Runs after the database has been installed, so a failure here leaves a working database and
    // only the settings incomplete. Each value is printed after it was written, so what the
    // administrator reads is what the file holds.
    QString error;
    // An empty number means the option was not given, and whatever the file already says stays.
    if (!smsCheckNumber.isEmpty()) {
        if (!tools::setInstallationValue(iniPath, QStringLiteral("invoices"),
                                         QStringLiteral("SmsCheckNumber"), smsCheckNumber, &error)) {
            err << "Cannot write [invoices] SmsCheckNumber into " << iniPath << ": " << error << '\n';
            return false;
        }
        out << "Short-message check number ([invoices] SmsCheckNumber): " << smsCheckNumber << '\n';
    }
    // `settings` was loaded before the write above and does not show it, which does no harm as
    // only the reset password is read from it. A password already set is not printed, only
    // mentioned.
    if (!settings.installation.value(QStringLiteral("enterpriseusers"), QStringLiteral("resetpassword"))
             .isEmpty()) {
        out << "Enterprise users' reset password: kept as [enterpriseusers] resetpassword sets it.\n";
        return true;
    }
    // Unlike the administrator's password, this one is kept in clear text in installation.ini,
    // which main and setInstallationValue restrict to its owner.
    const QString resetPassword = tools::randomPassword(8);
    if (!tools::setInstallationValue(iniPath, QStringLiteral("enterpriseusers"),
                                     QStringLiteral("resetpassword"), resetPassword, &error)) {
        err << "Cannot write [enterpriseusers] resetpassword into " << iniPath << ": " << error << '\n';
        return false;
    }
    out << "Enterprise users' reset password ([enterpriseusers] resetpassword of " << iniPath << "):\n"
        << "  password: " << resetPassword << '\n';
    return true;
}

// Brings the installed database to this tool's schema version, as the console does at its start,
// for a bureau that prefers to upgrade by hand before the operators start their consoles.
int upgradeDatabase(QTextStream &out, QTextStream &err, platform::ConnectionParams params,
                    const shell::PasswordKey &passwordKey)
{
    // An upgrade never creates a database, and may take longer than one save's statement.
    params.mustExist = true;
    params.statementTimeout = 0;
    // Raises a short wait and keeps a longer one: 5 becomes 600, 900 stays 900. `params` is a
    // copy, so the loaded settings keep their own values.
    params.busyTimeout = std::max(params.busyTimeout, 600);
    platform::DbSession db(QStringLiteral("tarnxt_upgrade"));
    db.configure(params);
    if (!db.open()) {
        err << "数据库无法连接：" << db.lastError() << '\n';
        return 1;
    }
    try {
        // The password key goes into the list of steps through the hasher, so the caller must have
        // loaded the settings of the same installation.
        const schema::UpgradeReport report =
            schema::upgradeSchema(db, schema::upgradeSteps(shell::scrambledPasswordHasher(passwordKey)));
        if (report.changes.isEmpty()) {
            out << QStringLiteral("数据库已是版本 %1，未做任何更改。").arg(report.to) << '\n';
        } else {
            out << QStringLiteral("数据库已从版本 %1 升级到版本 %2：").arg(report.from).arg(report.to)
                << '\n';
            for (const QString &change : report.changes)
                out << "  " << change << '\n';
        }
    } catch (const schema::UpgradeRefused &e) {
        // A refusal is printed in its own words. The handler below adds that finished steps are
        // kept and that another run continues, which applies to an upgrade that broke off.
        err << e.message() << '\n';
        return 1;
    } catch (const platform::DbError &e) {
        err << QStringLiteral("数据库升级未完成：%1\n已完成的升级步骤保留，再次运行时继续。").arg(e.message())
            << '\n';
        return 1;
    }
    return 0;
}

} // namespace

// Checks the command line first, then prepares files and database, installs, and prints the
// results. Each failure prints its reason to standard error and returns 1; success returns 0.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the console database, the bureau's office and window unit and the first administrator."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Installation directory."),
                                  QStringLiteral("dir"));
    // The login has its default here in the parser, while the office options have none: an unset
    // office option must stay recognisable so that installation.ini can supply the value.
    const QCommandLineOption login(QStringLiteral("admin-login"), QStringLiteral("Administrator login name."),
                                   QStringLiteral("name"), QStringLiteral("admin"));
    const QCommandLineOption officeCode(
        QStringLiteral("office-code"),
        QStringLiteral("11-character office code (default: installation.ini [office] code, else %1).")
            .arg(QString::fromLatin1(tools::kDefaultOfficeCode)),
        QStringLiteral("code"));
    const QCommandLineOption officeName(
        QStringLiteral("office-name"),
        QStringLiteral("Office name (default: installation.ini [office] name)."), QStringLiteral("name"));
    const QCommandLineOption smsCheckNumber(
        QStringLiteral("sms-check-number"),
        QStringLiteral(
            "Number buyers send a short message to when they check a window invoice; written to "
            "installation.ini [invoices] SmsCheckNumber (without it the printout carries no such line)."),
        QStringLiteral("number"));
    parser.addOptions({home, login, officeCode, officeName, smsCheckNumber});
    const QCommandLineOption trial(
        QStringLiteral("trial"),
        QStringLiteral("Trial installation: also fill the tax kinds and items the local service-bus "
                       "stand-in replies with."));
    parser.addOption(trial);
    const QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral("Bring the installed database to this release's schema, as the console does at its "
                       "start; creates nothing else."));
    parser.addOption(upgrade);
    // Handles --help and unknown options by ending the program itself, before any file or database
    // has been touched.
    parser.process(app);

    const QString dir = parser.isSet(home) ? parser.value(home) : platform::installationDir();
    const QString smsNumber = parser.value(smsCheckNumber).trimmed();
    // isSet is tested apart from the value, so an option given with an empty number is refused
    // instead of being silently ignored. This happens before anything is created.
    if (parser.isSet(smsCheckNumber) && !tools::refusedSmsCheckNumber(smsNumber).isEmpty()) {
        err << tools::refusedSmsCheckNumber(smsNumber) << '\n';
        return 1;
    }
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(dir);
    // An upgrade leaves here, before permissions are changed or files created. Of the other
    // options only --home has an effect on it, apart from the check of the number above.
    if (parser.isSet(upgrade))
        return upgradeDatabase(out, err, settings.mainDatabase, settings.passwordKey);

    // installation.ini holds the database login and the password key.
    QString error;
    const QString iniPath = QDir(dir).filePath(QStringLiteral("installation.ini"));
    // The test for existence is needed because makeOwnerOnlyFile would create an empty settings
    // file. An installation.ini that was opened to the group is narrowed to its owner again.
    if (QFileInfo::exists(iniPath) && !tools::makeOwnerOnlyFile(iniPath, &error)) {
        err << "Cannot restrict " << iniPath << ": " << error << '\n';
        return 1;
    }

    platform::ConnectionParams params = settings.mainDatabase;
    // The opposite of the upgrade: here the database is expected to be new.
    params.mustExist = false;
    // On PostgreSQL params.database is a catalogue name, otherwise the path of the database file.
    // For the file the directory comes first, then the file is created empty with owner-only
    // permissions; SQLite accepts an empty file as a new database.
    if (params.driver == QLatin1String("QPSQL")) {
        if (!tools::ensureCatalogue(params, &error)) {
            err << "Cannot create the database: " << error << '\n';
            return 1;
        }
    } else if (!tools::makeDataDirectory(params.database, &error) ||
               !tools::makeOwnerOnlyFile(params.database, &error)) {
        err << "Cannot create the database file " << params.database << ": " << error << '\n';
        return 1;
    }
    platform::DbSession db(QStringLiteral("tarnxt_install"));
    db.configure(params);
    if (!db.open()) {
        err << "Cannot open the database: " << db.lastError() << '\n' << db.lastErrorDetail() << '\n';
        return 1;
    }

    tools::FirstAdministrator admin = tools::firstAdministrator(settings);
    // Command line before installation.ini before built-in default. The login is taken from the
    // parser in every case, since its default is "admin"; the office values replace those of the
    // settings only when their option was given.
    admin.login = parser.value(login);
    if (parser.isSet(officeCode))
        admin.officeCode = parser.value(officeCode);
    if (parser.isSet(officeName))
        admin.officeName = parser.value(officeName);
    try {
        const tools::InstallResult result = tools::installDatabase(db, settings, admin);
        // installDatabase has committed by now, so the tables exist; the trial codes are filled in
        // a transaction of their own.
        if (parser.isSet(trial)) {
            tools::seedTrialTaxCodes(db);
            out << "Trial installation: the stand-in's tax kinds and items are filled.\n";
        }
        // Printed before the settings are written: the clear password exists only in `result`, and
        // a failed write to installation.ini must not keep the administrator from seeing it.
        out << "The database is ready: office " << admin.officeCode << " " << admin.officeName
            << " with its window unit, the single-invoice limits, registration types and industries.\n"
            << "First administrator (the password is shown only this once):\n"
            << "  login:    " << result.login << '\n'
            << "  password: " << result.password << '\n';
        if (!writeFirstDaySettings(out, err, iniPath, settings, smsNumber))
            return 1;
        // A PostgreSQL catalogue has no database file to share, so the commands are printed for
        // the embedded database only.
        if (params.driver != QLatin1String("QPSQL"))
            printSharing(out, dir, params.database);
    } catch (const platform::DbError &e) {
        err << "Installation stopped: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
