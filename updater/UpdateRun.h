#pragma once

#include "updater/UpdateSettings.h"
#include "updater/UpdateTransfer.h"

#include <QObject>
#include <QString>

namespace updater {

// One run of the updater: check the address, HEAD, GET the new console into a private temporary
// file in the installation directory, fetch and verify its signature, put it in place of the
// console and start the console. Every step that fails says so in a log line; the old console
// stays whenever anything fails, and the temporary file never outlives the run.
class UpdateRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Unreachable,    // the check got no answer or a refused status: nothing else happened
        TransferFailed, // HEAD or GET failed (errorText() says why)
        Rejected,       // the download is not signed by the configured key
        ReplaceFailed,  // the old console stays, and was started
        Replaced,       // the new console is in place and was started
    };
    Q_ENUM(Outcome)

    UpdateRun(const QString &installationDir, const UpdateSettings &settings, QObject *parent = nullptr);

    Outcome run();
    void abort() { m_transfer.abort(); }

    // The transport's reason after TransferFailed, for the error box.
    QString errorText() const { return m_errorText; }

signals:
    void logLine(const QString &text);
    void progress(qint64 received, qint64 total);
    // The GET has ended, whether or not it succeeded.
    void transferEnded();

private:
    Outcome verifyAndInstall(const QString &downloaded, const QString &address);
    void startConsole();

    QString m_dir;
    UpdateSettings m_settings;
    UpdateTransfer m_transfer;
    QString m_errorText;
};

} // namespace updater
