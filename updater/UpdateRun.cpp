/*
 * Carries one update from the first contact with the server to the start of the console. run()
 * checks the address and hands over to update(), which compares build numbers, downloads a newer
 * build into a temporary file and passes its open descriptor to verifyAndInstall(). That step
 * checks the signature over number and bytes before anything touches the installed program.
 * Failures on the way go through fail(), which stores the reason for the window and logs a longer
 * text. Once update() has returned, whatever its outcome, run() starts the program that is then in
 * place.
 */
#include "updater/UpdateRun.h"

#include "updater/ProgramReplacement.h"
#include "updater/UpdateSignature.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <unistd.h>

namespace updater {

namespace {

constexpr int kVersionWaitMs = 10000;

// Closes the download and removes its name when the run ends, unless it became the console.
struct DownloadGuard
{
    // Can be called twice: the descriptor becomes -1, so the destructor does not close a number
    // that may since belong to another file.
    DownloadFile file;
    bool keep = false;
    void close()
    {
        if (file.fd >= 0)
            ::close(file.fd);
        file.fd = -1;
    }
    ~DownloadGuard()
    {
        close();
        if (!keep)
            ::unlink(QFile::encodeName(file.path).constData());
    }
};

QString writeAll(int fd, const QByteArray &piece)
{
    // write() may take only part of a piece. If 600 of 1000 bytes are accepted, the next call
    // starts at offset 600 with the remaining 400. An empty piece succeeds without a call.
    for (qsizetype done = 0; done < piece.size();) {
        const ssize_t wrote = ::write(fd, piece.constData() + done, size_t(piece.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as a full disk instead of looping
        // forever.
        if (wrote <= 0)
            return QStringLiteral("写入下载文件失败（%1）").arg(systemErrorText(wrote < 0 ? errno : ENOSPC));
        done += wrote;
    }
    return QString();
}

// Feeds the whole file behind `fd`, from its first byte, to `digest`; returns the reason on failure.
QString readInto(int fd, signature::BuildDigest &digest)
{
    QByteArray piece(1 << 20, '\0');
    for (off_t at = 0;;) {
        // pread() takes its own offset and ignores the descriptor's position, which stands at the
        // end after the download. A signal before any byte arrives repeats the read at the same
        // offset.
        const ssize_t got = ::pread(fd, piece.data(), size_t(piece.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QStringLiteral("读取下载文件失败（%1）").arg(systemErrorText(errno));
        // End of file is the only successful way out. After an error the digest holds part of the
        // file and must be dropped.
        if (got == 0)
            return QString();
        digest.add(piece.constData(), got);
        at += got;
    }
}

} // namespace

// The directory is made absolute once, so the paths built from it do not depend on the working
// directory.
UpdateRun::UpdateRun(const QString &installationDir, const UpdateSettings &settings, QObject *parent)
    : QObject(parent), m_dir(QDir(installationDir).absolutePath()), m_settings(settings)
{
    connect(&m_transfer, &UpdateTransfer::progress, this, &UpdateRun::progress);
    m_transfer.setIdleTimeout(m_settings.timeoutSeconds);
}

// Returns the outcome it was given, so a caller can record, log and leave in one statement.
// `reason` is the short text the window shows; `logText` goes to the log list.
UpdateRun::Outcome UpdateRun::fail(Outcome outcome, const QString &reason, const QString &logText)
{
    m_reason = reason;
    emit logLine(logText);
    return outcome;
}

UpdateRun::Outcome UpdateRun::run()
{
    // A run that was killed leaves its download behind; nobody else uses these names.
    removeLeftovers(m_dir);

    const QString address = updateAddress(m_settings.url);
    const UpdateTransfer::Check check = m_transfer.check(address, m_settings.timeoutSeconds);
    // Both returns leave before startConsole(), so an unreachable address starts nothing. A status
    // other than 0 means there was an answer, and the message then names that status.
    if (!check.reachable) {
        if (check.status != 0)
            return fail(Outcome::Unreachable, QStringLiteral("升级地址回答状态 %1").arg(check.status),
                        QStringLiteral("升级地址 %1 回答状态 %2，不升级。").arg(address).arg(check.status));
        return fail(Outcome::Unreachable, check.error,
                    QStringLiteral("无法连接升级地址 %1（%2），不升级。").arg(address, check.error));
    }

    // The console is started whenever the update server answered: the new one, or the old one
    // that stays.
    const Outcome outcome = update(address);
    // Must follow update(), whose guard has closed the download by then; a file still open for
    // writing could not be executed.
    startConsole();
    return outcome;
}

UpdateRun::Outcome UpdateRun::update(const QString &address)
{
    // The number comes first: on most days the server offers the build already installed, and
    // then nothing is downloaded.
    const QString kept = QStringLiteral("，未下载，旧程序保留。");
    const QString numberAddress = address + QStringLiteral(".build");
    QByteArray numberText;
    const UpdateTransfer::Result numberGot =
        m_transfer.fetch(numberAddress, signature::kBuildNumberTextBytes, &numberText);
    const std::optional<quint64> number =
        numberGot.ok ? signature::buildNumberFromText(numberText) : std::nullopt;
    // A failed fetch and an unreadable text both end here without a number; the reason tells them
    // apart.
    if (!number) {
        const QString reason =
            QStringLiteral("取不到新程序的版本号 %1（%2）")
                .arg(numberAddress, numberGot.ok ? QStringLiteral("内容不是版本号") : numberGot.error);
        return fail(Outcome::Rejected, reason, reason + kept);
    }
    const QString target = consoleProgramPath(m_dir);
    const std::optional<quint64> installed = installedBuildNumber(target);
    if (!installed) {
        const QString reason = QStringLiteral("当前程序 %1 没有报出版本号（--version）").arg(target);
        return fail(Outcome::Rejected, reason, reason + kept);
    }
    // Equal or lower numbers stop here, so the updater never goes back to an older build: with 42
    // installed, an offered 42 or 41 is left and 43 goes on.
    if (*number <= *installed) {
        m_reason = QStringLiteral("已是最新版本");
        emit logLine(QStringLiteral("已是最新版本：服务器上的版本 %1 不高于当前程序的版本 %2，未下载。")
                         .arg(*number)
                         .arg(*installed));
        return Outcome::UpToDate;
    }

    const UpdateTransfer::Result head = m_transfer.head(address);
    if (!head.ok)
        return fail(Outcome::TransferFailed, head.error,
                    QStringLiteral("查询 %1 失败：%2，旧程序保留。").arg(address, head.error));
    const QString tooLarge = QStringLiteral("新程序超过 installation.ini [update] maxsize 允许的 %1 字节")
                                 .arg(m_settings.maxBytes);
    // Refuses an oversized build before any file is created. The announced size is only the
    // server's word, so download() is given the same limit for the bytes that actually arrive.
    if (head.announced > m_settings.maxBytes)
        return fail(
            Outcome::Rejected, tooLarge,
            QStringLiteral("新程序有 %1 字节：%2，不下载，旧程序保留。").arg(head.announced).arg(tooLarge));

    DownloadGuard guard{createDownloadFile(m_dir)};
    if (guard.file.fd < 0) {
        // The window shows its 完成 button on this signal, so it is sent even though no transfer
        // began.
        emit transferEnded();
        return fail(Outcome::TransferFailed, guard.file.error,
                    QStringLiteral("无法在 %1 建立下载文件：%2，旧程序保留。").arg(m_dir, guard.file.error));
    }
    const int fd = guard.file.fd;
    const UpdateTransfer::Result got = m_transfer.download(
        address, m_settings.maxBytes, [fd](const QByteArray &piece) { return writeAll(fd, piece); });
    // Only a file that reached the disk counts as downloaded.
    const QString synced = got.ok && ::fsync(fd) != 0
                               ? QStringLiteral("写入下载文件失败（%1）").arg(systemErrorText(errno))
                               : QString();
    emit transferEnded();
    // Tested before the general failure, because passing the limit rejects the build and is not a
    // transfer error.
    if (got.tooLarge)
        return fail(Outcome::Rejected, tooLarge,
                    QStringLiteral("下载 %1 中止：%2，旧程序保留。").arg(address, tooLarge));
    if (!got.ok)
        return fail(Outcome::TransferFailed, got.error,
                    QStringLiteral("下载 %1 失败：%2，旧程序保留。").arg(address, got.error));
    if (!synced.isEmpty())
        return fail(Outcome::TransferFailed, synced,
                    QStringLiteral("下载 %1 失败：%2，旧程序保留。").arg(address, synced));
    emit logLine(QStringLiteral("已下载 %1 字节到 %2。").arg(got.received).arg(guard.file.path));

    const Outcome outcome = verifyAndInstall(fd, guard.file.path, address, *number, *installed);
    // The rename has given the file the program's name. For every other outcome the guard removes
    // the temporary name on return.
    guard.keep = outcome == Outcome::Replaced; // the file now is the console
    // Closed for good: a program that any process still holds open for writing cannot be started.
    guard.close();
    return outcome;
}

UpdateRun::Outcome UpdateRun::verifyAndInstall(int fd, const QString &downloaded, const QString &address,
                                               quint64 number, quint64 installed)
{
    const QString kept = QStringLiteral("，下载的程序未安装，旧程序保留。");
    // Without a public key nothing can be verified, so the run ends before asking for the
    // signature.
    if (m_settings.publicKey.isEmpty()) {
        const QString reason = QStringLiteral("installation.ini 中没有有效的升级公钥 [update] publickey");
        return fail(Outcome::Rejected, reason, reason + kept);
    }

    const QString sigAddress = address + QStringLiteral(".sig");
    QByteArray sig;
    const UpdateTransfer::Result sigGot = m_transfer.fetch(sigAddress, signature::kSignatureBytes, &sig);
    // The size is tested before the general failure, so an overlong answer is reported as a wrong
    // length. A complete but short answer is caught here too.
    if (sigGot.tooLarge || (sigGot.ok && sig.size() != signature::kSignatureBytes)) {
        const QString reason =
            QStringLiteral("签名文件 %1 不是 %2 字节").arg(sigAddress).arg(signature::kSignatureBytes);
        return fail(Outcome::Rejected, reason, reason + kept);
    }
    if (!sigGot.ok) {
        const QString reason = QStringLiteral("取不到签名 %1（%2）").arg(sigAddress, sigGot.error);
        return fail(Outcome::Rejected, reason, reason + kept);
    }

    // Verified on the descriptor the download was written through, never on a name.
    if (!signature::initialise())
        return fail(Outcome::Rejected, QStringLiteral("签名库无法启动"),
                    QStringLiteral("签名库无法启动") + kept);
    // The number starts the digest, as it does when signing. A build signed as 42 but offered with
    // a .build text of 43 therefore fails verification, even if its bytes are unchanged.
    signature::BuildDigest digest(number);
    const QString readError = readInto(fd, digest);
    if (!readError.isEmpty())
        return fail(Outcome::Rejected, readError, readError + kept);
    if (!digest.verify(sig, m_settings.publicKey))
        return fail(Outcome::Rejected, QStringLiteral("签名校验失败：新程序不是发布者签名的版本"),
                    QStringLiteral("签名校验失败") + kept);

    const QString target = consoleProgramPath(m_dir);
    // Gets the same descriptor that was just verified, so the file put in place can be compared
    // with it.
    const QString failure = installVerified(fd, downloaded, target, m_beforeInstall);
    if (!failure.isEmpty())
        return fail(Outcome::ReplaceFailed, failure,
                    QStringLiteral("替换 %1 失败：%2，旧程序保留。").arg(target, failure));
    emit logLine(QStringLiteral("已替换 %1：版本 %2 换为版本 %3。").arg(target).arg(installed).arg(number));
    return Outcome::Replaced;
}

// Returns 0 when there is no program and nothing when a program is there but gives no usable
// number; update() goes on with the first and rejects the second. A dangling symbolic link counts
// as a program, since exists() follows links, and then fails to start.
std::optional<quint64> UpdateRun::installedBuildNumber(const QString &program)
{
    // No console yet: any signed build is newer.
    if (!QFileInfo(program).exists() && !QFileInfo(program).isSymLink())
        return 0;
    QProcess console;
    console.setWorkingDirectory(m_dir);
    console.start(program, {QStringLiteral("--version")});
    // False both when the program did not start and when the time ran out. The kill and second
    // wait make sure no child is left running when the QProcess goes out of scope.
    if (!console.waitForFinished(kVersionWaitMs) || console.exitStatus() != QProcess::NormalExit ||
        console.exitCode() != 0) {
        console.kill();
        console.waitForFinished();
        return std::nullopt;
    }
    return signature::buildNumberFromText(console.readAllStandardOutput());
}

void UpdateRun::startConsole()
{
    const QString program = consoleProgramPath(m_dir);
    // Detached, so the console lives on after the updater closes. A failed start is only logged
    // and does not change the outcome of the run.
    if (QProcess::startDetached(program, {}, m_dir))
        emit logLine(QStringLiteral("已启动 %1。").arg(program));
    else
        emit logLine(QStringLiteral("启动 %1 失败。").arg(program));
}

} // namespace updater
