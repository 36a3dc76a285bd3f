#include "updater/TForm_downloadfile.h"

#include "platform/Prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace updater {

namespace {

template <typename W, typename... Args> W *named(const char *name, Args &&...args)
{
    auto *widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TForm_downloadfile::TForm_downloadfile(const QString &installationDir, platform::Prompter &prompter,
                                       QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_run(installationDir, UpdateSettings::read(installationDir))
{
    setObjectName(QStringLiteral("Form_downloadfile"));
    setWindowTitle(QStringLiteral("Orvane管理系统-----在线升级"));

    ListBox1 = named<QListWidget>("ListBox1");
    ProgressBar1 = named<QProgressBar>("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    lb_wait = named<QLabel>("lb_wait", QStringLiteral("正在升级,请稍候......"));
    lb_wait->setWordWrap(true);
    // Log lines name addresses and reasons: wrapped, never cut.
    ListBox1->setWordWrap(true);
    ListBox1->setTextElideMode(Qt::ElideNone);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setResizeMode(QListView::Adjust);
    lb_hint =
        named<QLabel>("lb_hint", QStringLiteral("提示：为了保证升级成功，请您不要关闭系统或中断网络，"));
    lb_contact = named<QLabel>("lb_contact", QStringLiteral("若有问题，请与我们联系。"));
    sb_down = named<QPushButton>("sb_down", QStringLiteral("完成"));
    sb_cancel = named<QPushButton>("sb_cancel", QStringLiteral("中止"));
    sb_down->hide();
    sb_cancel->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sb_cancel);
    buttons->addWidget(sb_down);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lb_wait);
    layout->addWidget(ListBox1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(lb_hint);
    layout->addWidget(lb_contact);
    layout->addLayout(buttons);
    resize(460, 300);

    connect(&m_run, &UpdateRun::logLine, this, &TForm_downloadfile::addLogLine);
    connect(&m_run, &UpdateRun::progress, this, &TForm_downloadfile::showProgress);
    connect(&m_run, &UpdateRun::transferEnded, sb_down, &QWidget::show);
    connect(sb_down, &QPushButton::clicked, this, &QDialog::accept);
    connect(sb_cancel, &QPushButton::clicked, this, &TForm_downloadfile::cancel);
}

void TForm_downloadfile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing starts an update; the run itself waits in local event loops, so it
    // starts once the window is on screen.
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, &TForm_downloadfile::startUpdate);
}

void TForm_downloadfile::startUpdate()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const UpdateRun::Outcome outcome = m_run.run();
    QApplication::restoreOverrideCursor();
    showOutcome(outcome);
    emit updateEnded(outcome);
}

void TForm_downloadfile::showOutcome(UpdateRun::Outcome outcome)
{
    switch (outcome) {
    case UpdateRun::Outcome::Replaced:
        lb_wait->setText(QStringLiteral("升级完成。"));
        return;
    case UpdateRun::Outcome::UpToDate:
        // The usual day: the console in place is started, and the window only says so.
        lb_wait->setText(QStringLiteral("已是最新版本，已启动当前程序。"));
        sb_down->show();
        return;
    case UpdateRun::Outcome::Unreachable:
        // As before, an address that does not answer is no error box: the header and the log say it.
        lb_wait->setText(QStringLiteral("无法连接升级地址，未升级：%1").arg(m_run.reason()));
        return;
    case UpdateRun::Outcome::TransferFailed:
    case UpdateRun::Outcome::Rejected:
    case UpdateRun::Outcome::ReplaceFailed:
        break;
    }
    lb_wait->setText(QStringLiteral("未升级，旧程序保留：%1").arg(m_run.reason()));
    // The bar showed the download, not an installation.
    ProgressBar1->setValue(0);
    m_prompter.error(this, QStringLiteral("未升级，旧程序保留。\n%1").arg(m_run.reason()));
}

void TForm_downloadfile::addLogLine(const QString &text)
{
    ListBox1->addItem(text);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TForm_downloadfile::showProgress(qint64 received, qint64 total)
{
    // The bar counts kibibytes once a size no longer fits its int range.
    const int shift = total > 0x7fffffff ? 10 : 0;
    if (total > 0)
        ProgressBar1->setMaximum(int(total >> shift));
    ProgressBar1->setValue(int(received >> shift));
}

void TForm_downloadfile::cancel()
{
    m_run.abort();
    close();
    QApplication::quit();
}

} // namespace updater
