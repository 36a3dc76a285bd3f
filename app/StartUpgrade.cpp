/*
 * Upgrades the main database's schema before login and later tells the operator what changed.
 * upgradeBeforeLogin works on a session of its own with adjusted time limits, and turns a failed
 * connection, a refusal or a database error into a message. The caller goes on only when mayOpen
 * is set, and passes the same result to reportUpgrade once a main window exists.
 */
#include "app/StartUpgrade.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "schema/Upgrade.h"
#include "shell/PasswordHash.h"

#include <algorithm>

namespace app {

StartUpgrade
upgradeBeforeLogin(const platform::ConnectionParams &params, const shell::PasswordKey &passwordKey,
                   platform::Prompter &prompter,
                   const std::function<QString(const QString &, const QString &)> &describeConnectFailure)
{
    // Making an index over a large table may take longer than one statement of a save is allowed,
    // and a second console starting meanwhile waits for the first one's step.
    platform::ConnectionParams upgradeParams = params;
    upgradeParams.statementTimeout = 0;
    // Raises the wait to at least 600 but keeps a longer configured one: 30 becomes 600, 900 stays
    // 900.
    upgradeParams.busyTimeout = std::max(params.busyTimeout, 600);

    // mayOpen starts false and is set only after upgradeSchema returns without throwing, so the
    // failure paths below just return this result.
    StartUpgrade result;
    platform::DbSession db(QStringLiteral("schema_upgrade"));
    db.configure(upgradeParams);
    if (!db.open()) {
        QString text = QStringLiteral("数据库无法连接：%1").arg(db.lastError());
        if (describeConnectFailure)
            text = describeConnectFailure(text, db.lastErrorDetail());
        prompter.detailedMessage(nullptr, text, db.lastErrorDetail(), platform::Prompter::Icon::Critical);
        return result;
    }
    try {
        const schema::UpgradeReport report =
            schema::upgradeSchema(db, schema::upgradeSteps(shell::scrambledPasswordHasher(passwordKey)));
        // Without changes the text stays empty, which reportUpgrade takes as nothing to say.
        if (!report.changes.isEmpty())
            result.changed = QStringLiteral("数据库已从版本 %1 升级到版本 %2：\n%3")
                                 .arg(report.from)
                                 .arg(report.to)
                                 .arg(report.changes.join(QLatin1Char('\n')));
        result.mayOpen = true;
    } catch (const schema::UpgradeRefused &e) {
        prompter.error(nullptr, e.message());
    } catch (const platform::DbError &e) {
        prompter.error(
            nullptr,
            QStringLiteral("数据库升级未完成：%1\n已完成的升级步骤保留，下次启动时继续。").arg(e.message()));
    }
    return result;
}

void reportUpgrade(platform::Prompter &prompter, QWidget *mainWindow, const StartUpgrade &upgrade)
{
    if (!upgrade.changed.isEmpty())
        prompter.message(mainWindow, upgrade.changed);
}

} // namespace app
