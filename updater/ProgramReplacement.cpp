/*
 * Handles the files on disk when a new console takes the place of the installed one.
 * createDownloadFile opens a fresh file beside the program, and installVerified later gives that
 * same file the program's name. A rename within one directory keeps the inode, so the device and
 * inode read from the descriptor tell afterwards whether the right file arrived. A hard link keeps
 * the old program reachable until then, and a failure is undone by renaming it back. Both
 * temporary names begin with fixed prefixes, which is how removeLeftovers finds them after a run
 * that died halfway.
 */
#include "updater/ProgramReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

const QString kDownloadPrefix = QStringLiteral("tarnxt_server.update-");
const QString kKeptPrefix = QStringLiteral("tarnxt_server.old-");
// Bounds the retries when a random name is already taken; an error other than EEXIST ends the loop
// at once.
constexpr int kNameAttempts = 100;

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    // sizeof counts the closing zero byte, so 63 - 1 = 62 is passed, and bounded() excludes its
    // limit: the index runs from 0 to 61.
    for (int i = 0; i < 10; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

// A second name for the old program, so it can be put back; empty with `error` set on failure.
QByteArray keepUnderSecondName(const QByteArray &program, const QString &dir, int *error)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray kept = QFile::encodeName(QDir(dir).filePath(kKeptPrefix + randomSuffix()));
        // link() never replaces an existing name, so a clash shows as EEXIST and another suffix is
        // tried. Afterwards the old file has two names, and renaming over one leaves the other
        // intact.
        if (::link(program.constData(), kept.constData()) == 0)
            return kept;
        if (errno != EEXIST)
            break;
    }
    *error = errno;
    return QByteArray();
}

// Writes the directory's entries (the rename) to disk. A file system that cannot sync a directory
// (EINVAL) writes its entries with its files.
int syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The result is taken before close(), which may change errno.
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

DownloadFile createDownloadFile(const QString &dir)
{
    DownloadFile file;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        file.path = QDir(dir).filePath(kDownloadPrefix + randomSuffix());
        // Opened for reading as well, because the signature check reads the download back through
        // this descriptor. O_CLOEXEC keeps it out of the programs the updater starts.
        file.fd = ::open(QFile::encodeName(file.path).constData(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd >= 0 || errno != EEXIST)
            break;
    }
    if (file.fd < 0)
        file.error = systemErrorText(errno);
    return file;
}

void removeLeftovers(const QString &dir)
{
    // System and Hidden widen the match to broken symbolic links and dot files; directories are
    // not listed. unlink() removes a link itself, not what it points to, and a name that cannot be
    // removed is passed over.
    const QStringList names =
        QDir(dir).entryList({kDownloadPrefix + QLatin1Char('*'), kKeptPrefix + QLatin1Char('*')},
                            QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names)
        ::unlink(QFile::encodeName(QDir(dir).filePath(name)).constData());
}

QString installVerified(int fd, const QString &newFile, const QString &target,
                        const std::function<void(const QString &)> &beforeInstall)
{
    const QByteArray from = QFile::encodeName(newFile);
    const QByteArray to = QFile::encodeName(target);
    const QString dir = QFileInfo(target).absolutePath();

    mode_t mode = 0755;
    struct stat old;
    // lstat() looks at the name itself, so a symbolic link here counts as an old program but not
    // as a regular file, and the new file then keeps the default mode. ENOENT just means a first
    // installation.
    const bool hadProgram = ::lstat(to.constData(), &old) == 0;
    if (!hadProgram && errno != ENOENT)
        return systemErrorText(errno);
    if (hadProgram && S_ISREG(old.st_mode)) {
        // Checked on the permission bits, not by trying to write, so the mark holds for every
        // account the updater runs under.
        if (!(old.st_mode & S_IWUSR))
            return QStringLiteral("程序文件是只读的");
        mode = old.st_mode & 0777; // never set-user-id from an old file
    }
    struct stat verified;
    // The file's identity is recorded before the hook and the rename, for the comparison after
    // them.
    if (::fchmod(fd, mode) != 0 || ::fstat(fd, &verified) != 0)
        return systemErrorText(errno);
    if (beforeInstall)
        beforeInstall(newFile);

    QByteArray kept;
    if (hadProgram) {
        int error = 0;
        kept = keepUnderSecondName(to, dir, &error);
        if (kept.isEmpty())
            return QStringLiteral("无法保留旧程序（%1）").arg(systemErrorText(error));
    }
    if (std::rename(from.constData(), to.constData()) != 0) {
        // Saved first, because unlink() may overwrite errno.
        const int error = errno;
        if (!kept.isEmpty())
            ::unlink(kept.constData());
        return systemErrorText(error);
    }

    QString failure;
    struct stat installed;
    // An inode number is unique only within one file system, so the device is compared too.
    if (::lstat(to.constData(), &installed) != 0 || !S_ISREG(installed.st_mode) ||
        installed.st_dev != verified.st_dev || installed.st_ino != verified.st_ino)
        failure = QStringLiteral("放到程序位置的文件不是校验过的下载文件（校验后被替换）");
    else if (const int error = syncDirectory(dir))
        failure = QStringLiteral("写入程序目录失败（%1）").arg(systemErrorText(error));
    if (failure.isEmpty()) {
        if (!kept.isEmpty())
            ::unlink(kept.constData());
        return QString();
    }
    // Put the old program back over whatever is in its place.
    if (!kept.isEmpty() ? std::rename(kept.constData(), to.constData()) != 0 : ::unlink(to.constData()) != 0)
        return failure + QStringLiteral("，且无法恢复旧程序（%1）").arg(systemErrorText(errno));
    return failure;
}

QString systemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    case EFBIG:
        return QStringLiteral("文件超过系统允许的大小");
    case EROFS:
        return QStringLiteral("文件系统只读");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EIO:
        return QStringLiteral("磁盘读写错误");
    case ENOENT:
        return QStringLiteral("文件不存在");
    case EEXIST:
        return QStringLiteral("文件已存在");
    case ELOOP:
        return QStringLiteral("文件是符号链接");
    default:
        return QStringLiteral("系统错误 %1").arg(error);
    }
}

} // namespace updater
