#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {
class Prompter;
struct ConnectionParams;
} // namespace platform

namespace shell {
struct PasswordKey;
}

namespace app {

// The start's upgrade of the main database, before the login dialog: whether the console may go
// on, and what the upgrade changed (empty when nothing), for the main window to say.
struct StartUpgrade
{
    bool mayOpen = false;
    QString changed;
};

// Brings the main database `params` names to this console's schema version. A database made by a
// newer console, rows that a new unique index would refuse, a failed step or an unreachable
// database are said through `prompter` (over no window: the login dialog is not open yet), and
// the console then does not open. `passwordKey` is the installation's, which reads the tax
// operators' older scrambled passwords that the upgrade replaces with hashes.
// `describeConnectFailure`, when given, words a failure to connect (the Chinese reason, the
// driver's own text) as the login would, for example naming a demanded encryption.
StartUpgrade upgradeBeforeLogin(const platform::ConnectionParams &params,
                                const shell::PasswordKey &passwordKey, platform::Prompter &prompter,
                                const std::function<QString(const QString &reason, const QString &driverText)>
                                    &describeConnectFailure = {});

// Says over the main window what the start's upgrade changed; nothing when it changed nothing.
void reportUpgrade(platform::Prompter &prompter, QWidget *mainWindow, const StartUpgrade &upgrade);

} // namespace app
