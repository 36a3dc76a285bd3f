/*
 * Shows a report document in a dialog and sends it to a printer, a PDF or an Excel file. The
 * document is kept by the preview widget, and printing, exports and page set-up all go through it
 * there, so output follows the paper last chosen. Pages not yet laid out are laid out in small
 * steps by a zero-interval timer, which rests when rows run out and is started again by the
 * printout job's signals. Printing and PDF export run on the window's thread under a modal
 * progress dialog; an Excel export may run as a task of its own.
 */
#include "platform/ReportPreview.h"

#include "platform/PrintoutJob.h"
#include "platform/ReportExport.h"
#include "platform/ReportPreviewWidget.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace platform {

namespace {

// The combo box lists these in the same order, and zoomChosen looks the percentage up by position.
// 100 has to stay among them, as the constructor selects it at the start.
const QList<int> zoomPercents = {50, 75, 100, 125, 150, 200};

// Rows laid out per step while the preview is shown: a step takes a few milliseconds, so the
// window keeps answering.
constexpr int kLayoutStep = 500;

} // namespace

// Runs `work` on the calling thread and returns its result. The work has to call the progress
// function regularly, since that is what repaints the windows and hears the cancel; a false from
// it asks the work to stop, and the work itself decides what it then returns.
bool runWithProgress(QWidget *parent, const QString &label,
                     const std::function<bool(const ReportProgress &)> &work)
{
    QProgressDialog dialog(label, QStringLiteral("取消"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("ProgressDialog"));
    dialog.setWindowTitle(QStringLiteral("请稍候"));
    // Nothing but its cancel takes the operator's input while the work runs on this thread: no
    // window can be closed, no query or printout asked again under it.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(300);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const bool done = work([&](qint64 done, qint64 total) {
        // The dialog starts with the range 0 to 0, which shows a busy bar; the first known total
        // turns it into a measured one.
        if (total > 0 && dialog.maximum() != int(total))
            dialog.setMaximum(int(total));
        dialog.setValue(int(std::min(done, total)));
        // Windows repaint and the cancel is heard a few times a second, not at every page.
        if (sinceEvents.elapsed() >= 40) {
            // A modal dialog blocks the other windows only once it is shown. Until then user input
            // is held back, or a click could start something else in the middle of the work.
            QCoreApplication::processEvents(dialog.isVisible() ? QEventLoop::AllEvents
                                                               : QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        }
        return !dialog.wasCanceled();
    });
    dialog.reset();
    return done;
}

ReportPreview::ReportPreview(const ReportDocument &document, Prompter *prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tb_preview"));
    auto addAction = [&](const QString &name, const QString &text, void (ReportPreview::*slot)()) {
        QAction *action = toolBar->addAction(text);
        // exportWithDialog finds the actions again by these names, so a name changed here must be
        // changed there too.
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction(QStringLiteral("act_print"), QStringLiteral("打印"), &ReportPreview::printWithDialog);
    addAction(QStringLiteral("act_pagesetup"), QStringLiteral("页面设置"), &ReportPreview::pageSetup);
    m_zoom = new QComboBox(toolBar);
    m_zoom->setObjectName(QStringLiteral("cbb_zoom"));
    for (int percent : zoomPercents)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent));
    // Chosen before currentIndexChanged is connected below, so zoomChosen does not run while
    // m_preview is still unset.
    m_zoom->setCurrentIndex(int(zoomPercents.indexOf(100)));
    toolBar->addWidget(m_zoom);
    addAction(QStringLiteral("act_pdf"), QStringLiteral("导出PDF"), &ReportPreview::exportPdfWithDialog);
    QAction *xlsx = addAction(QStringLiteral("act_xlsx"), QStringLiteral("导出Excel"),
                              &ReportPreview::exportXlsxWithDialog);
    xlsx->setEnabled(document.hasGrid());
    QAction *close = toolBar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("act_close"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
    m_layoutProgress = new QProgressBar(toolBar);
    m_layoutProgress->setObjectName(QStringLiteral("pb_layout"));
    m_layoutProgress->setFormat(QStringLiteral("正在排版 %v/%m 行"));
    m_layoutProgress->setMaximumWidth(240);
    // A widget in a tool bar is shown and hidden through the action addWidget returns, not through
    // the widget, so that action is kept.
    m_layoutProgressAction = toolBar->addWidget(m_layoutProgress);
    m_cancelLayout = toolBar->addAction(QStringLiteral("取消"));
    m_cancelLayout->setObjectName(QStringLiteral("act_cancel"));
    // Cancelling the layout closes the whole preview; the pages made so far are not kept open.
    connect(m_cancelLayout, &QAction::triggered, this, &QDialog::reject);
    const bool laying = !document.isLaidOut();
    m_layoutProgressAction->setVisible(laying);
    m_cancelLayout->setVisible(laying);
    // At least 1, because a range of 0 to 0 would show a busy bar for an empty report.
    m_layoutProgress->setRange(0, std::max(document.rowCount(), 1));

    m_preview = new ReportPreviewWidget(this);
    // From here on document() works; it reads the document back from this widget.
    m_preview->setDocument(document);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ReportPreview::zoomChosen);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_preview, 1);

    m_layoutTimer = new QTimer(this);
    // With interval 0 a step runs whenever the event loop has handled its pending events, so
    // clicks and repaints come in between the steps.
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &ReportPreview::layOutStep);
    connect(m_cancelLayout, &QAction::triggered, m_layoutTimer, &QTimer::stop);
    if (laying) {
        m_layoutProgress->setValue(document.rowsLaidOut());
        m_layoutTimer->start();
        // Rows that were not there yet come with the job's signal: the preview lays them out
        // between its events, never waiting for them.
        if (const auto job = document.job()) {
            const auto more = [this] {
                // Signals that come after the last page is laid out must not start the timer
                // again.
                if (!isLaidOut())
                    m_layoutTimer->start();
            };
            // The timer is the context object: it goes with the dialog and takes the connections
            // along, so a job that lives longer does not call into a destroyed preview.
            connect(job.get(), &PrintoutJob::rowsArrived, m_layoutTimer, more);
            connect(job.get(), &PrintoutJob::failed, m_layoutTimer, more);
        }
    }
}

void ReportPreview::layOutStep()
{
    const int before = document().rowsLaidOut();
    const bool done = m_preview->layOutMore(kLayoutStep);
    m_layoutProgress->setValue(document().rowsLaidOut());
    // A step that adds nothing means the rows at hand are used up. Left running, the zero-interval
    // timer would keep the processor busy for no gain; the job's signals start it again.
    if (!done && document().rowsLaidOut() == before)
        m_layoutTimer->stop(); // until more rows arrive
    if (done) {
        m_layoutTimer->stop();
        m_cancelLayout->setVisible(false);
        m_layoutProgressAction->setVisible(false);
    }
}

bool ReportPreview::isLaidOut() const
{
    return document().isLaidOut();
}

// Defined here, where QPrinter is a complete type, as destroying the unique_ptr to it requires.
ReportPreview::~ReportPreview() = default;

const ReportDocument &ReportPreview::document() const
{
    return m_preview->document();
}

// This and the next two work without asking for a file or printer and show no message of their
// own; the reason for a failure comes back in `error`.
bool ReportPreview::exportPdf(const QString &path, QString *error, const ReportProgress &progress) const
{
    return document().exportPdf(path, error, progress);
}

bool ReportPreview::exportXlsx(const QString &path, QString *error, const ReportProgress &progress) const
{
    return document().exportXlsx(path, error, progress);
}

bool ReportPreview::print(QPrinter *printer, QString *error, const ReportProgress &progress) const
{
    return document().print(printer, error, progress);
}

void ReportPreview::printWithDialog()
{
    // Gives the print dialog the preview's paper to start from. Document printing sets that layout
    // again, so another paper picked in the dialog does not replace it.
    m_printer->setPageLayout(document().pageLayout());
    // The page range needs every page laid out.
    if (!runWithProgress(this, QStringLiteral("正在排版……"),
                         [this](const ReportProgress &progress) { return document().layOut(progress); }))
        return;
    QPrintDialog dialog(m_printer.get(), this);
    // Pages count from 1 here, while the document counts from 0: a chosen range of 2 to 3 is drawn
    // as pages 1 to 2.
    dialog.setMinMax(1, document().pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!runWithProgress(this, QStringLiteral("正在打印……"), [&](const ReportProgress &progress) {
            return print(m_printer.get(), &error, progress);
        }))
        reportFailure(error);
}

void ReportPreview::pageSetup()
{
    // The printer is shared with printing, which leaves it in full-page mode; the set-up has to
    // start from normal margins again.
    m_printer->setFullPage(false);
    m_printer->setPageLayout(document().pageLayout());
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPageLayout layout = m_printer->pageLayout();
    // Whatever mode and units the dialog leaves, the document gets a layout whose paint area
    // excludes the margins, measured in millimetres.
    layout.setMode(QPageLayout::StandardMode);
    layout.setUnits(QPageLayout::Millimeter);
    m_preview->setPageLayout(layout);
}

void ReportPreview::exportPdfWithDialog()
{
    exportWithDialog(ReportExportFormat::Pdf);
}

void ReportPreview::exportXlsxWithDialog()
{
    exportWithDialog(ReportExportFormat::Xlsx);
}

void ReportPreview::exportWithDialog(ReportExportFormat format)
{
    const QString path = askExportPath(this, format);
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    if (format == ReportExportFormat::Xlsx) {
        ReportExportTask *task = startXlsxExport(this, m_prompter, document(), path);
        // Null means the export has already run on this thread, with any failure told, so there is
        // nothing left to wait for.
        if (!task)
            return;
        // Another export, a print or a new page set-up waits until this file is written.
        const QList<QAction *> held = {findChild<QAction *>(QStringLiteral("act_print")),
                                       findChild<QAction *>(QStringLiteral("act_pagesetup")),
                                       findChild<QAction *>(QStringLiteral("act_pdf")),
                                       findChild<QAction *>(QStringLiteral("act_xlsx"))};
        for (QAction *action : held)
            action->setEnabled(false);
        connect(task, &ReportExportTask::finished, this, [held] {
            for (QAction *action : held)
                action->setEnabled(true);
        });
        return;
    }
    // The result is not needed: a failure is told inside, and a cancel needs no message.
    exportReportWithProgress(this, m_prompter, format, [&](QString *error, const ReportProgress &progress) {
        return exportReport(document(), format, path, error, progress);
    });
}

void ReportPreview::zoomChosen(int index)
{
    // An index outside the list, such as -1 for no selection, falls back to 100, a factor of 1.0;
    // 75 gives 0.75.
    m_preview->setZoom(zoomPercents.value(index, 100) / 100.0);
}

void ReportPreview::reportFailure(const QString &error)
{
    // A cancelled print also arrives here as a failure; reportExportFailure recognises the cancel
    // by its text and stays silent.
    reportExportFailure(this, m_prompter, error);
}

} // namespace platform
