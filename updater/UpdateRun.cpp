#include "updater/UpdateRun.h"

#include "updater/ProgramReplacement.h"
#include "updater/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <memory>

namespace updater {

namespace {

// Removes the downloaded file when the run ends, unless it became the console.
struct TemporaryFileGuard
{
    QString path;
    bool keep = false;
    ~TemporaryFileGuard()
    {
        if (!keep)
            QFile::remove(path);
    }
};

} // namespace

UpdateRun::UpdateRun(const QString &installationDir, const UpdateSettings &settings, QObject *parent)
    : QObject(parent), m_dir(QDir(installationDir).absolutePath()), m_settings(settings)
{
    connect(&m_transfer, &UpdateTransfer::progress, this, &UpdateRun::progress);
}

UpdateRun::Outcome UpdateRun::run()
{
    const QString address = updateAddress(m_settings.url);
    const UpdateTransfer::Check check = m_transfer.check(address, m_settings.timeoutSeconds);
    if (!check.reachable) {
        if (check.status != 0)
            emit logLine(QStringLiteral("升级地址 %1 回答状态 %2，不升级。").arg(address).arg(check.status));
        else
            emit logLine(QStringLiteral("无法连接升级地址 %1（%2），不升级。").arg(address, check.error));
        return Outcome::Unreachable;
    }

    const UpdateTransfer::Result head = m_transfer.head(address);
    if (!head.ok) {
        m_errorText = head.error;
        emit logLine(QStringLiteral("查询 %1 失败：%2，旧程序保留。").arg(address, head.error));
        return Outcome::TransferFailed;
    }

    // Private to this account (created rw-------) and in the installation directory, so the
    // final rename stays on one file system.
    auto download =
        std::make_unique<QTemporaryFile>(QDir(m_dir).filePath(QStringLiteral("tarnxt_server.XXXXXX")));
    if (!download->open()) {
        m_errorText = download->errorString();
        emit logLine(QStringLiteral("无法在 %1 建立临时文件：%2，旧程序保留。").arg(m_dir, m_errorText));
        emit transferEnded();
        return Outcome::TransferFailed;
    }
    const QString downloaded = download->fileName();
    TemporaryFileGuard guard{downloaded};
    download->setAutoRemove(false); // the guard removes it, also after the file is closed below

    const UpdateTransfer::Result got = m_transfer.download(address, download.get());
    // Closed for good: a program that any process still holds open for writing cannot be started.
    download.reset();
    emit transferEnded();
    if (!got.ok) {
        m_errorText = got.error;
        emit logLine(QStringLiteral("下载 %1 失败：%2，旧程序保留。").arg(address, got.error));
        return Outcome::TransferFailed;
    }
    emit logLine(downloaded + QStringLiteral("download"));

    const Outcome outcome = verifyAndInstall(downloaded, address);
    guard.keep = outcome == Outcome::Replaced; // the file now is the console
    if (outcome != Outcome::Rejected)
        startConsole();
    return outcome;
}

UpdateRun::Outcome UpdateRun::verifyAndInstall(const QString &downloaded, const QString &address)
{
    const QString sigAddress = address + QStringLiteral(".sig");
    QByteArray sig;
    const UpdateTransfer::Result sigGot = m_transfer.fetch(sigAddress, &sig);
    if (!sigGot.ok) {
        emit logLine(QStringLiteral("取不到签名 %1：%2，下载的程序未安装，旧程序保留。")
                         .arg(sigAddress, sigGot.error));
        return Outcome::Rejected;
    }
    if (m_settings.publicKey.isEmpty()) {
        emit logLine(QStringLiteral("installation.ini 中没有有效的升级公钥 [update] publickey，"
                                    "下载的程序未安装，旧程序保留。"));
        return Outcome::Rejected;
    }
    QFile file(downloaded);
    if (!file.open(QIODevice::ReadOnly) || !signature::initialise() ||
        !signature::verify(file.readAll(), sig, m_settings.publicKey)) {
        emit logLine(QStringLiteral("签名校验失败，下载的程序未安装，旧程序保留。"));
        return Outcome::Rejected;
    }
    file.close();

    const QString target = consoleProgramPath(m_dir);
    const QString failure = replaceProgram(downloaded, target);
    if (!failure.isEmpty()) {
        emit logLine(QStringLiteral("替换 %1 失败：%2，旧程序保留。").arg(target, failure));
        return Outcome::ReplaceFailed;
    }
    emit logLine(QStringLiteral("已替换 %1。").arg(target));
    return Outcome::Replaced;
}

void UpdateRun::startConsole()
{
    const QString program = consoleProgramPath(m_dir);
    if (QProcess::startDetached(program, {}, m_dir))
        emit logLine(QStringLiteral("已启动 %1。").arg(program));
    else
        emit logLine(QStringLiteral("启动 %1 失败。").arg(program));
}

} // namespace updater
