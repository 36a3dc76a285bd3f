#pragma once

#include "updater/UpdateSettings.h"
#include "updater/UpdateTransfer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace updater {

// One run of the updater: remove what a killed run left, check the address, fetch the number of
// the build on offer and stop there when it is no newer than the console in place (the usual day:
// nothing is downloaded), HEAD, GET the new console into a private file of its own in the
// installation directory, fetch its signature and verify number and bytes on the open file, put
// it in place of the console and start the console. Every step that fails says so in a log line
// and in reason(); the old console stays whenever anything fails, and is started unless the
// address did not answer; the downloaded file never outlives the run.
class UpdateRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Unreachable,    // the check got no answer or a refused status: nothing else happened
        UpToDate,       // the build on offer is no newer than the console: nothing downloaded
        TransferFailed, // HEAD, GET or writing the download failed; the old console was started
        Rejected,       // the build has no number, is too large or not signed by the configured key;
                        // the old console was started
        ReplaceFailed,  // the old console stays, and was started
        Replaced,       // the new console is in place and was started
    };
    Q_ENUM(Outcome)

    UpdateRun(const QString &installationDir, const UpdateSettings &settings, QObject *parent = nullptr);

    Outcome run();
    void abort() { m_transfer.abort(); }

    // Why the run did not replace the console, for the header and the error box.
    QString reason() const { return m_reason; }

    // Called with the downloaded file's name after it was verified, just before it is put in
    // place: where tests swap the file, as someone who can write the directory could.
    void setBeforeInstall(std::function<void(const QString &)> hook) { m_beforeInstall = std::move(hook); }

signals:
    void logLine(const QString &text);
    void progress(qint64 received, qint64 total);
    // The GET has ended, whether or not it succeeded.
    void transferEnded();

private:
    // Everything after the check: the number, the download, its verification and installation.
    Outcome update(const QString &address);
    Outcome verifyAndInstall(int fd, const QString &downloaded, const QString &address, quint64 number,
                             quint64 installed);
    std::optional<quint64> installedBuildNumber(const QString &program);
    Outcome fail(Outcome outcome, const QString &reason, const QString &logText);
    void startConsole();

    QString m_dir;
    UpdateSettings m_settings;
    UpdateTransfer m_transfer;
    QString m_reason;
    std::function<void(const QString &)> m_beforeInstall;
};

} // namespace updater
