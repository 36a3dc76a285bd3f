#pragma once

#include "updater/UpdateRun.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class Prompter;
}

namespace updater {

// The updater's window: starts the update when it is first shown and shows its transfer log and
// progress. "完成" appears when the download has ended and closes the window. When the run ends
// the header says how; a build that was not installed is also said in an error box, with why.
class TForm_downloadfile : public QDialog
{
    Q_OBJECT

public:
    TForm_downloadfile(const QString &installationDir, platform::Prompter &prompter,
                       QWidget *parent = nullptr);

    QListWidget *ListBox1;
    QProgressBar *ProgressBar1;
    QLabel *lb_wait;
    QLabel *lb_hint;
    QLabel *lb_contact;
    QPushButton *sb_down;
    QPushButton *sb_cancel;

    // The run behind the window, for tests that step into it.
    UpdateRun &updateRun() { return m_run; }

signals:
    // The update run has ended, whatever its outcome (after an unreachable address the window
    // simply stays open).
    void updateEnded(updater::UpdateRun::Outcome outcome);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startUpdate();
    void addLogLine(const QString &text);
    void showProgress(qint64 received, qint64 total);
    void cancel();
    void showOutcome(UpdateRun::Outcome outcome);

    platform::Prompter &m_prompter;
    UpdateRun m_run;
    bool m_started = false;
};

} // namespace updater
