/*
 * Turns the two ini files of the installation directory into one settings object, and derives the
 * address to fetch and the console's path. A missing or unusable value becomes a default or an
 * empty field, so the caller gets a filled object rather than an error. The address is kept as
 * written here and gains a scheme only in updateAddress().
 */
#include "updater/UpdateSettings.h"

#include "platform/IniFile.h"
#include "updater/UpdateSignature.h"

#include <QDir>

namespace updater {

UpdateSettings UpdateSettings::read(const QString &installationDir)
{
    const QDir dir(installationDir);
    const platform::IniFile server(dir.filePath(QStringLiteral("server.ini")));
    const platform::IniFile installation(dir.filePath(QStringLiteral("installation.ini")));

    UpdateSettings settings;
    settings.url = server.value(QStringLiteral("update"), QStringLiteral("url"));
    settings.publicKey =
        signature::keyFromText(installation.value(QStringLiteral("update"), QStringLiteral("publickey")),
                               signature::kPublicKeyBytes);
    const int timeout = installation.intValue(QStringLiteral("update"), QStringLiteral("timeout"), 10);
    settings.timeoutSeconds = timeout > 0 ? timeout : 10;
    bool ok = false;
    const qint64 maxBytes =
        installation.value(QStringLiteral("update"), QStringLiteral("maxsize")).trimmed().toLongLong(&ok);
    // Text that is no plain positive integer takes the default: "1048576" gives 1048576, while
    // "512M" or "-1" gives 536870912.
    settings.maxBytes = ok && maxBytes > 0 ? maxBytes : kDefaultMaxBytes;
    return settings;
}

QString updateAddress(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.contains(QLatin1String("://")))
        return trimmed;
    return QStringLiteral("http://") + trimmed;
}

QString consoleProgramPath(const QString &installationDir)
{
    return QDir(installationDir).absoluteFilePath(QStringLiteral("tarnxt_server"));
}

} // namespace updater
