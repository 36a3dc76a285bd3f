#include "platform/report/ReportExport.h"

#include "platform/Prompter.h"
#include "platform/db/DbSession.h"
#include "platform/report/PrintoutJob.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>

namespace platform {

namespace {

// How long the window waits for a grid's widest values before it lets them come by their signal:
// a short result's are read by then; the first page of a long one follows within what a click
// may take.
constexpr int kMeasureWait = 20;

// Exports are offered in the clerk's documents folder, where they look for them afterwards,
// not in the program's directory; without one, in the home folder.
QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString exportLabel(ReportExportFormat format)
{
    return format == ReportExportFormat::Pdf ? QStringLiteral("正在导出PDF……")
                                             : QStringLiteral("正在导出Excel……");
}

// The progress dialog of `task` over `parent`, and the failure told when it ends; the task goes
// when it ends.
void watch(ReportExportTask *task, QWidget *parent, Prompter *prompter, const QString &label)
{
    auto *dialog = new QProgressDialog(label, QStringLiteral("取消"), 0, 0, parent);
    dialog->setObjectName(QStringLiteral("ProgressDialog"));
    dialog->setWindowTitle(QStringLiteral("请稍候"));
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(300);
    QObject::connect(task, &ReportExportTask::progressed, dialog, [dialog](qint64 done, qint64 total) {
        if (total > 0 && dialog->maximum() != int(total))
            dialog->setMaximum(int(total));
        dialog->setValue(int(std::min(done, total)));
    });
    QObject::connect(dialog, &QProgressDialog::canceled, task, &ReportExportTask::cancel);
    QObject::connect(task, &QObject::destroyed, dialog, &QObject::deleteLater);
    const QPointer<QWidget> window(parent);
    QObject::connect(task, &ReportExportTask::finished, task,
                     [task, dialog, window, prompter](TaskEnd end, const QString &error) {
                         dialog->hide();
                         if (end == TaskEnd::Failed && window)
                             reportExportFailure(window, prompter, error);
                         task->deleteLater();
                     });
}

} // namespace

QString askExportPath(QWidget *parent, ReportExportFormat format)
{
    const bool pdf = format == ReportExportFormat::Pdf;
    return QFileDialog::getSaveFileName(
        parent, pdf ? QStringLiteral("导出PDF") : QStringLiteral("导出Excel"), exportFolder(),
        pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("Excel (*.xlsx)"));
}

bool exportReport(const ReportDocument &document, ReportExportFormat format, const QString &path,
                  QString *error, const ReportProgress &progress)
{
    return format == ReportExportFormat::Pdf ? document.exportPdf(path, error, progress)
                                             : document.exportXlsx(path, error, progress);
}

ReportExportTask::ReportExportTask(QObject *parent) : BackgroundTask(parent)
{
    // An end, cancelled or not, lets the job go: its statement stops with the task.
    connect(this, &BackgroundTask::finished, this, [this] { m_job.reset(); });
}

void ReportExportTask::runOn(
    const ReportDocument &document,
    std::function<bool(const ReportDocument &, const ReportProgress &, QString *)> work)
{
    if (!isRunning())
        return; // cancelled while it waited for the document
    if (document.job())
        hold(document.job());
    std::shared_ptr<const ReportDocument> copy;
    try {
        copy = std::make_shared<const ReportDocument>(document.forWorker());
    } catch (const DbError &e) {
        end(TaskEnd::Failed, e.message());
        return;
    }
    m_writing = true;
    run([copy, work = std::move(work)](const TaskControl &control, QString *error) {
        return work(
            *copy, [control](qint64 done, qint64 total) { return control.progress(done, total); }, error);
    });
}

void ReportExportTask::write(const ReportDocument &document, ReportExportFormat format, const QString &path)
{
    runOn(document,
          [format, path](const ReportDocument &copy, const ReportProgress &progress, QString *error) {
              return exportReport(copy, format, path, error, progress);
          });
}

void ReportExportTask::writeSheet(const ReportSheet &sheet, const ReportGrid &grid, const QString &path)
{
    if (!isRunning())
        return;
    if (sheet.columns.isEmpty()) {
        end(TaskEnd::Failed, QStringLiteral("该报表没有可导出的表格！"));
        return;
    }
    // The rows are read by the grid's job for the worker, which does not keep the job itself.
    std::function<std::unique_ptr<ReportRowCursor>(qint64)> rows;
    if (grid.job)
        rows = grid.job->rowSource();
    m_writing = true;
    run([sheet, rows, path](const TaskControl &control, QString *error) {
        if (!fitsOneSheet(sheet, error))
            return false;
        std::unique_ptr<ReportRowCursor> cursor;
        try {
            cursor = rows ? rows(0) : nullptr;
        } catch (const DbError &e) {
            *error = e.message();
            return false;
        }
        return writeReportXlsx(sheet, cursor.get(), path, error, [control](qint64 done, qint64 total) {
            return control.progress(done, total);
        });
    });
}

void ReportExportTask::print(const ReportDocument &document, std::shared_ptr<QPrinter> printer)
{
    runOn(document, [printer](const ReportDocument &copy, const ReportProgress &progress, QString *error) {
        return copy.print(printer.get(), error, progress);
    });
}

ReportExportTask *startExport(QWidget *parent, Prompter *prompter, ReportExportFormat format,
                              const ReportDocument &document, const QString &path)
{
    auto *task = new ReportExportTask(parent);
    watch(task, parent, prompter, exportLabel(format));
    task->write(document, format, path);
    return task;
}

ReportExportTask *startExport(QWidget *parent, Prompter *prompter, ReportExportFormat format,
                              const ReportTemplate &reportTemplate, const ReportGrid &grid,
                              const QString &path)
{
    auto *task = new ReportExportTask(parent);
    watch(task, parent, prompter, exportLabel(format));
    task->hold(grid.job);
    if (format == ReportExportFormat::Xlsx && grid.job) {
        // A sheet has no pages to lay out: its rows are written at once, without waiting for the
        // widest values, and each column is widened to the longest value written into it.
        ReportGrid unmeasured = grid;
        unmeasured.measureColumns = nullptr;
        task->writeSheet(ReportDocument::sheetOf(reportTemplate, unmeasured), grid, path);
        return task;
    }
    whenFirstPageReady(grid, task, [task, format, reportTemplate, grid, path] {
        if (task->isRunning())
            task->write(ReportDocument(reportTemplate, grid), format, path);
    });
    return task;
}

ReportExportTask *startPrint(QWidget *parent, Prompter *prompter, const ReportDocument &document,
                             std::shared_ptr<QPrinter> printer)
{
    auto *task = new ReportExportTask(parent);
    watch(task, parent, prompter, QStringLiteral("正在打印……"));
    task->print(document, std::move(printer));
    return task;
}

void whenFirstPageReady(const ReportGrid &grid, QObject *context, std::function<void()> then)
{
    if (!grid.job) {
        then();
        return;
    }
    PrintoutJob *job = grid.job.get();
    job->measure();
    job->readAhead();
    // A reading over within a moment (a short result) is not worth a second step.
    if (job->waitForFirstRows(kMeasureWait)) {
        then();
        return;
    }
    // Asked again at each word from the job, until both are here; the document is built once.
    auto *waiting = new QObject(context);
    auto once = std::make_shared<std::function<void()>>(std::move(then));
    const auto check = [job, waiting, once] {
        if (!*once || !job->waitForFirstRows(0))
            return;
        const std::function<void()> run = std::exchange(*once, nullptr);
        waiting->deleteLater();
        run();
    };
    QObject::connect(job, &PrintoutJob::widestArrived, waiting, check);
    QObject::connect(job, &PrintoutJob::rowsArrived, waiting, check);
    QObject::connect(job, &PrintoutJob::failed, waiting, check);
}

void reportExportFailure(QWidget *parent, Prompter *prompter, const QString &error)
{
    if (prompter)
        prompter->message(parent, QStringLiteral("导出或打印失败！\n%1").arg(error), Prompter::Icon::Warning);
}

} // namespace platform
