#include "updater/ProgramReplacement.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace updater {

QString replaceProgram(const QString &newFile, const QString &target)
{
    const QByteArray from = QFile::encodeName(newFile);
    const QByteArray to = QFile::encodeName(target);

    mode_t mode = 0755;
    struct stat old;
    if (::stat(to.constData(), &old) == 0) {
        // Checked on the permission bits, not by trying to write, so the mark holds for every
        // account the updater runs under.
        if (!(old.st_mode & S_IWUSR))
            return QStringLiteral("程序文件是只读的");
        mode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (::chmod(from.constData(), mode) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (std::rename(from.constData(), to.constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

} // namespace updater
