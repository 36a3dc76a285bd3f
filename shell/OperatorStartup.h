#pragma once

#include <QStringList>

namespace platform {
class DbSession;
}

namespace shell {

struct LoginState;

// The menu-right tokens of a stored czyqx: at each "," the 6 characters that begin where the
// token begins; text after the last comma is ignored.
QStringList parseMenuTokens(const QString &stored);

// What the main window needs when it is first shown.
struct OperatorStartup
{
    bool found = false;
    QString displayName;
    QStringList menuTokens;
};

// Reads the logged-in operator's menu rights, the three jurisdictions and the tax unit code
// into `state`, and returns what the menu and status bar show. Throws platform::DbError.
OperatorStartup loadOperatorStartup(platform::DbSession &db, LoginState &state);

} // namespace shell
