#pragma once

#include "platform/IniFile.h"
#include "platform/db/DbSession.h"
#include "shell/PasswordKey.h"

#include <QStringList>

namespace shell {

// The two files beside the console: server.ini (addresses, shared with the updater) and
// installation.ini (everything else the installation configures: database driver and login,
// the tax-collection connection, administrator codes, the password key, texts).
struct ConsoleSettings
{
    QString installationDir;
    platform::IniFile server;
    platform::IniFile installation;

    QString serverIp;   // [connect] ip
    QString serviceUrl; // [wsdl] wsdl

    platform::ConnectionParams mainDatabase;
    // [database] sslmode: libpq's protection of the connection to the shared server ("prefer"
    // when unset; "require", "verify-ca", "verify-full" refuse a server without TLS).
    QString sslMode;
    platform::ConnectionParams taxCollection;
    QStringList administratorCodes;
    PasswordKey passwordKey;

    QString ownerLine;
    QString supportContact;
    QString maker;
    QString supportUnit;

    // [menu] show: menus and menu items hidden as delivered that this installation shows, by
    // their codes (N_7100, N_7220).
    QStringList shownMenus;

    static ConsoleSettings load(const QString &installationDir);

    bool isAdministrator(const QString &operatorCode) const;
};

} // namespace shell
