#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class DbSession;
struct ConnectionParams;
} // namespace platform

namespace shell {
struct ConsoleSettings;
}

namespace tools {

// The bureau's tax office as a new installation creates it, unless installation.ini [office]
// names another. The local service-bus stand-in's taxpayers belong to it.
inline constexpr const char *kDefaultOfficeCode = "14101010000";
inline constexpr const char *kDefaultOfficeName = "Dalmor地方税务局";

// The first administrator of a new installation and the tax office it belongs to.
struct FirstAdministrator
{
    QString login = QStringLiteral("admin");
    QString name = QStringLiteral("系统管理员");
    QString officeCode = QString::fromLatin1(kDefaultOfficeCode);
    QString officeName = QString::fromUtf8(kDefaultOfficeName);
};

// The first administrator with the office that installation.ini [office] code and name give;
// the defaults for what it leaves empty.
FirstAdministrator firstAdministrator(const shell::ConsoleSettings &settings);

struct InstallResult
{
    QString operatorCode;
    QString login;
    QString password; // shown once, never stored in the clear
};

// Why an administrator code of [administrators] cannot be installed; empty when it can. Operator
// codes are numbered after the largest one stored, so an administrator code must sort below
// the operators' "NQ" codes.
QString refusedAdministratorCode(const QString &code);

// Creates the PostgreSQL catalogue when the server does not have it yet. Returns false with
// the reason in `error`.
bool ensureCatalogue(const platform::ConnectionParams &params, QString *error);

// Creates, in an empty database, the schema, its reference rows (single-invoice limits,
// registration types, industries, counters), the bureau's office, its window unit (a registered
// taxpayer whose id is the office code, under which window stock and permissions are filed) and
// the first administrator (the first administrator code of the settings, a random password) with
// every office of the installation as query, operate and book jurisdiction. Throws
// platform::DbError; refuses a database that already holds the console's tables and
// administrator codes that refusedAdministratorCode() refuses.
InstallResult installDatabase(platform::DbSession &db, const shell::ConsoleSettings &settings,
                              const FirstAdministrator &admin);

// For a trial installation only: fills the tax kinds (`dy_sz`) and tax items (`dy_sm`) that
// the local service-bus stand-in's replies use, so that its approvals can be verified and its
// declarations compared. A real installation loads them from the tax collection system. Rows
// already present are kept. Throws platform::DbError.
void seedTrialTaxCodes(platform::DbSession &db);

// Files that hold the database login or the data themselves are readable and writable by their
// owner only; the README says how to share them with the operators' group. Creates `path` empty
// when it does not exist. Returns false with the reason in `error`.
bool makeOwnerOnlyFile(const QString &path, QString *error);

// Creates the directory that is to hold the embedded database `databaseFile` when it is missing,
// readable and writable by its owner only ([database] file may name a data directory of its
// own, apart from the programs). Returns false with the reason in `error`.
bool makeDataDirectory(const QString &databaseFile, QString *error);

// The commands that open an installation on the embedded database to the operators' group
// `group`: the data directory and the database (whose journal SQLite creates beside it with the
// same permissions) writable by the group, installation.ini readable by it, the programs
// writable by their owner only.
QStringList sharingCommands(const QString &installationDir, const QString &databaseFile,
                            const QString &group = QStringLiteral("tarnxt"));

// Sets `key` of `section` in the settings file `path` to `value`, keeping every other line (the
// delivered file's comments included) and the file's permissions; adds the key, or the section,
// when missing. Returns false with the reason in `error`.
bool setInstallationValue(const QString &path, const QString &section, const QString &key,
                          const QString &value, QString *error);

// Why `number` cannot be the short-message check number ([invoices] SmsCheckNumber); empty when
// it can: digits only.
QString refusedSmsCheckNumber(const QString &number);

// A random password of letters and digits from the system's secure generator.
QString randomPassword(int length);

} // namespace tools
