#include "invoices/InvoiceDialogs.h"
#include "platform/InstallationDir.h"
#include "platform/Prompter.h"
#include "shell/AppContext.h"
#include "shell/DialogRegistry.h"
#include "shell/ShellDialogs.h"
#include "shell/TForm_login.h"
#include "shell/TForm_tarnserver_main.h"
#include "taxpayers/TaxpayerDialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dalmor地税Orvane管理系统"));

    platform::MessageBoxPrompter prompter;
    shell::AppContext context(platform::installationDir(), prompter);
    shell::DialogRegistry dialogs;
    shell::registerShellDialogs(dialogs);
    taxpayers::registerTaxpayerDialogs(dialogs);
    invoices::registerInvoiceDialogs(dialogs);

    // The main window connects to the database while it is created, but is shown only after
    // a tax operator has logged in.
    shell::TForm_tarnserver_main mainWindow(context, dialogs);
    {
        shell::TForm_login login(context);
        login.exec();
    }
    if (!context.login().loginOk)
        return 0;

    mainWindow.showMaximized();
    return app.exec();
}
