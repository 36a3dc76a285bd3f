// Creates the console's database (the embedded file or a PostgreSQL catalogue) and its first
// administrator, whose password is printed once.

#include "platform/DbSession.h"
#include "platform/InstallationDir.h"
#include "shell/ConsoleSettings.h"
#include "tools/Installer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the console database and its first administrator."));
    parser.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Installation directory."),
                                  QStringLiteral("dir"));
    const QCommandLineOption login(QStringLiteral("admin-login"), QStringLiteral("Administrator login name."),
                                   QStringLiteral("name"), QStringLiteral("admin"));
    const QCommandLineOption officeCode(QStringLiteral("office-code"),
                                        QStringLiteral("11-character office code."), QStringLiteral("code"),
                                        QStringLiteral("14401000000"));
    const QCommandLineOption officeName(QStringLiteral("office-name"), QStringLiteral("Office name."),
                                        QStringLiteral("name"), QStringLiteral("Dalmor地方税务局"));
    parser.addOptions({home, login, officeCode, officeName});
    parser.process(app);

    const QString dir = parser.isSet(home) ? parser.value(home) : platform::installationDir();
    const shell::ConsoleSettings settings = shell::ConsoleSettings::load(dir);

    platform::ConnectionParams params = settings.mainDatabase;
    params.mustExist = false;
    if (params.driver == QLatin1String("QPSQL")) {
        QString error;
        if (!tools::ensureCatalogue(params, &error)) {
            err << "Cannot create the database: " << error << '\n';
            return 1;
        }
    }
    platform::DbSession db(QStringLiteral("tarnxt_install"));
    db.configure(params);
    if (!db.open()) {
        err << "Cannot open the database: " << db.lastError() << '\n';
        return 1;
    }

    tools::FirstAdministrator admin;
    admin.login = parser.value(login);
    admin.officeCode = parser.value(officeCode);
    admin.officeName = parser.value(officeName);
    try {
        const tools::InstallResult result = tools::installDatabase(db, settings, admin);
        out << "The database is ready. First administrator (the password is shown only this once):\n"
            << "  login:    " << result.login << '\n'
            << "  password: " << result.password << '\n';
    } catch (const platform::DbError &e) {
        err << "Installation stopped: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
