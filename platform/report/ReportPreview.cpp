/*
 * Shows a report document in a dialog and prints or exports it from there. The document lives in
 * the preview widget, and a timer lays it out in small steps, pausing when rows run short and
 * resuming on the job's signals. Printing needs the finished layout, so an early request is
 * remembered and taken up by the last step. Prints and exports then run as tasks owned by the
 * dialog, which blocks further ones until they finish and cancels them when it closes.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PrintoutJob.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreviewWidget.h"

#include <QAction>
#include <QComboBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace platform {

namespace {

// The position in this list is the index in the zoom box, and 100 has to stay in it for the
// initial choice.
const QList<int> zoomPercents = {50, 75, 100, 125, 150, 200};

// Rows laid out per step while the preview is shown: a step takes a few milliseconds, so the
// window keeps answering.
constexpr int kLayoutStep = 500;

} // namespace

// The printer is held by a shared pointer because a print task's worker uses it too and may
// outlive the dialog.
ReportPreview::ReportPreview(const ReportDocument &document, Prompter *prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_printer(std::make_shared<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    resize(900, 700);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tb_preview"));
    auto addAction = [&](const QString &name, const QString &text, void (ReportPreview::*slot)()) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // enablePrintouts looks these actions up by object name, so a name changed here has to change
    // there as well.
    addAction(QStringLiteral("act_print"), QStringLiteral("打印"), &ReportPreview::printWithDialog);
    addAction(QStringLiteral("act_pagesetup"), QStringLiteral("页面设置"), &ReportPreview::pageSetup);
    m_zoom = new QComboBox(toolBar);
    m_zoom->setObjectName(QStringLiteral("cbb_zoom"));
    for (int percent : zoomPercents)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent));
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
    // A widget in a tool bar is shown and hidden through its action, so the action is kept beside
    // the bar itself.
    m_layoutProgressAction = toolBar->addWidget(m_layoutProgress);
    m_cancelLayout = toolBar->addAction(QStringLiteral("取消"));
    m_cancelLayout->setObjectName(QStringLiteral("act_cancel"));
    connect(m_cancelLayout, &QAction::triggered, this, &QDialog::reject);
    m_layoutProgressAction->setVisible(false);
    m_cancelLayout->setVisible(false);
    m_preview = new ReportPreviewWidget(this);
    m_preview->setDocument(document);
    // Connected only now: the slot uses m_preview, which did not exist when the initial zoom was
    // set above.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &ReportPreview::zoomChosen);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_preview, 1);

    m_layoutTimer = new QTimer(this);
    // An interval of 0 fires once the waiting events are handled, so painting and clicks get their
    // turn between steps.
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &ReportPreview::layOutStep);
    connect(m_cancelLayout, &QAction::triggered, m_layoutTimer, &QTimer::stop);
    // Rows that were not there yet come with the job's signal: the preview lays them out between
    // its events, never waiting for them.
    if (const auto job = document.job()) {
        const auto more = [this] {
            if (!isLaidOut())
                m_layoutTimer->start();
        };
        // With the timer as context, the connection ends with the dialog even if the job lives on.
        // A failure also starts a step, so the layout meets the job's new state.
        connect(job.get(), &PrintoutJob::rowsArrived, m_layoutTimer, more);
        connect(job.get(), &PrintoutJob::failed, m_layoutTimer, more);
    }
    followLayout();
}

// Brings the progress display and the timer in line with the document. It is called wherever
// layout may be outstanding: at opening, after a page set-up and before a print. A document
// already laid out just gets the display hidden.
void ReportPreview::followLayout()
{
    const bool laying = !isLaidOut();
    m_layoutProgressAction->setVisible(laying);
    m_cancelLayout->setVisible(laying);
    if (!laying)
        return;
    // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1.
    m_layoutProgress->setRange(0, std::max(document().rowCount(), 1));
    m_layoutProgress->setValue(document().rowsLaidOut());
    m_layoutTimer->start();
}

void ReportPreview::layOutStep()
{
    const int before = document().rowsLaidOut();
    const bool done = m_preview->layOutMore(kLayoutStep);
    m_layoutProgress->setValue(document().rowsLaidOut());
    // No progress means the next rows are not there yet; a timer left running at interval 0 would
    // spin without result.
    if (!done && document().rowsLaidOut() == before)
        m_layoutTimer->stop(); // until more rows arrive
    if (done) {
        // Stopped before the print dialog opens, whose own event loop would otherwise keep firing
        // this step.
        m_layoutTimer->stop();
        m_cancelLayout->setVisible(false);
        m_layoutProgressAction->setVisible(false);
        // The flag is cleared as it is read, so one request opens the print dialog once. The
        // actions are enabled first because cancelling that dialog would otherwise leave them
        // disabled.
        if (std::exchange(m_printWhenLaidOut, false)) {
            enablePrintouts(true);
            printWithDialog();
        }
    }
}

bool ReportPreview::isLaidOut() const
{
    return document().isLaidOut();
}

ReportPreview::~ReportPreview() = default;

// Accepting and rejecting both end here. The tasks are found as children of the dialog, and
// cancelling does not wait for them. The pending print is dropped so that a late layout step
// cannot open a print dialog for a closed preview.
void ReportPreview::done(int result)
{
    for (ReportExportTask *task : findChildren<ReportExportTask *>())
        task->cancel();
    m_printWhenLaidOut = false;
    QDialog::done(result);
}

const ReportDocument &ReportPreview::document() const
{
    return m_preview->document();
}

// Writes in the calling thread and returns the result directly, without the task and progress
// dialog that exportPdfWithDialog uses.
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

// May run twice for one request: the first call only notes the wish and starts the layout, the
// second comes from layOutStep and shows the dialog.
void ReportPreview::printWithDialog()
{
    m_printer->setPageLayout(document().pageLayout());
    // The page range needs every page laid out: the print comes once they are.
    if (!isLaidOut()) {
        m_printWhenLaidOut = true;
        enablePrintouts(false);
        followLayout();
        return;
    }
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setMinMax(1, document().pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    holdPrintouts(startPrint(this, m_prompter, document(), m_printer));
}

void ReportPreview::enablePrintouts(bool enabled)
{
    for (const char *name : {"act_print", "act_pagesetup", "act_pdf", "act_xlsx"}) {
        QAction *action = findChild<QAction *>(QLatin1String(name));
        // Excel stays disabled for a document without a grid, even when the others are enabled
        // again.
        action->setEnabled(enabled && (qstrcmp(name, "act_xlsx") != 0 || document().hasGrid()));
    }
}

void ReportPreview::holdPrintouts(ReportExportTask *task)
{
    // Another export, a print or a new page set-up waits until this one is over.
    if (!task->isRunning())
        return;
    enablePrintouts(false);
    connect(task, &ReportExportTask::finished, this, [this] { enablePrintouts(true); });
}

void ReportPreview::pageSetup()
{
    m_printer->setFullPage(false);
    m_printer->setPageLayout(document().pageLayout());
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPageLayout layout = m_printer->pageLayout();
    // The dialog may leave another mode or unit behind; the report's pages are measured in
    // millimetres.
    layout.setMode(QPageLayout::StandardMode);
    layout.setUnits(QPageLayout::Millimeter);
    m_preview->setPageLayout(layout);
    // New paper or margins can change the page breaks, so any layout now outstanding is picked up
    // again.
    followLayout();
}

void ReportPreview::exportPdfWithDialog()
{
    exportWithDialog(ReportExportFormat::Pdf);
}

void ReportPreview::exportXlsxWithDialog()
{
    exportWithDialog(ReportExportFormat::Xlsx);
}

// Unlike printing, an export does not wait for the preview's layout: the task works on its own
// copy of the document.
void ReportPreview::exportWithDialog(ReportExportFormat format)
{
    const QString path = askExportPath(this, format);
    if (path.isEmpty())
        return;
    holdPrintouts(startExport(this, m_prompter, format, document(), path));
}

void ReportPreview::zoomChosen(int index)
{
    // Index 1 gives 75 and so a factor of 0.75; an index outside the list, such as -1 for no
    // choice, falls back to 1.0.
    m_preview->setZoom(zoomPercents.value(index, 100) / 100.0);
}

void ReportPreview::reportFailure(const QString &error)
{
    // Without a prompter nothing is shown.
    reportExportFailure(this, m_prompter, error);
}

} // namespace platform
