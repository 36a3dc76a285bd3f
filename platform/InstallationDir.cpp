/*
 * Reads TARNXT_HOME afresh on each call and makes a relative home absolute; an absolute path given
 * to installationPath comes back unchanged.
 */
#include "platform/InstallationDir.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString installationDir()
{
    const QString home = qEnvironmentVariable("TARNXT_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString installationPath(const QString &relative)
{
    return QDir(installationDir()).filePath(relative);
}

} // namespace platform
