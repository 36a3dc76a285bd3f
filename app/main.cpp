#include "app/ConsoleDialogs.h"
#include "app/QtTranslations.h"
#include "app/StartUpgrade.h"
#include "platform/InstallationDir.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"
#include "shell/ConsoleStartup.h"
#include "shell/DialogRegistry.h"
#include "shell/TForm_tarnserver_main.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The updater and the signing tool ask a console for its build number: printed before any
    // window or display is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(CONSOLE_BUILD_NUMBER);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dalmor地税Orvane管理系统"));
    app::useChineseLocale();
    const std::unique_ptr<QTranslator> qtTexts = app::installQtTranslations();

    platform::MessageBoxPrompter prompter;
    shell::AppContext context(platform::installationDir(), prompter);
    shell::DialogRegistry dialogs;
    app::registerConsoleDialogs(dialogs);

    // The database is brought to this console's schema before anyone logs in; a database this
    // console cannot work on ends it here.
    const app::StartUpgrade upgrade =
        app::upgradeBeforeLogin(context.settings().mainDatabase, context.settings().passwordKey, prompter,
                                [&context](const QString &reason, const QString &driverText) {
                                    return shell::mainDatabaseFailure(context.settings(), reason, driverText);
                                });
    if (!upgrade.mayOpen)
        return 1;

    // A refused or cancelled login ends the console without ever making the main window.
    shell::ConsoleStartup startup(context, dialogs);
    if (!startup.login())
        return 0;
    QWidget *mainWindow = &startup.showMainWindow();
    QTimer::singleShot(0, mainWindow, [&prompter, mainWindow, &upgrade] {
        app::reportUpgrade(prompter, mainWindow, upgrade);
    });
    return app.exec();
}
