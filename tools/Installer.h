#pragma once

#include <QString>

namespace platform {
class DbSession;
struct ConnectionParams;
} // namespace platform

namespace shell {
struct ConsoleSettings;
}

namespace tools {

// The first administrator of a new installation and the tax office it belongs to.
struct FirstAdministrator
{
    QString login = QStringLiteral("admin");
    QString name = QStringLiteral("系统管理员");
    QString officeCode = QStringLiteral("14401000000");
    QString officeName = QStringLiteral("Dalmor地方税务局");
};

struct InstallResult
{
    QString operatorCode;
    QString login;
    QString password; // shown once, never stored in the clear
};

// Creates the PostgreSQL catalogue when the server does not have it yet. Returns false with
// the reason in `error`.
bool ensureCatalogue(const platform::ConnectionParams &params, QString *error);

// Creates the schema and the first administrator (the first administrator code of the
// settings, a random password) in an empty database. Throws platform::DbError; refuses a
// database that already holds the console's tables.
InstallResult installDatabase(platform::DbSession &db, const shell::ConsoleSettings &settings,
                              const FirstAdministrator &admin);

// A random password of letters and digits from the system's secure generator.
QString randomPassword(int length);

} // namespace tools
