#include "platform/InstallationDir.h"
#include "platform/Prompter.h"
#include "updater/TForm_downloadfile.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane系统税务端自动升级程序"));
    // The update address is reached through the proxy the desktop is configured with.
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    platform::MessageBoxPrompter prompter;
    updater::TForm_downloadfile window(platform::installationDir(), prompter);
    window.show();
    return app.exec();
}
