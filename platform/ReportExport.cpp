#include "platform/ReportExport.h"

#include "platform/DbSession.h"
#include "platform/PrintoutJob.h"
#include "platform/Prompter.h"
#include "platform/ReportPreview.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace platform {

namespace {

// Exports are offered in the clerk's documents folder, where they look for them afterwards,
// not in the program's directory; without one, in the home folder.
QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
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

bool exportReportWithProgress(QWidget *parent, Prompter *prompter, ReportExportFormat format,
                              const std::function<bool(QString *, const ReportProgress &)> &work)
{
    QString error;
    const bool done = runWithProgress(parent,
                                      format == ReportExportFormat::Pdf ? QStringLiteral("正在导出PDF……")
                                                                        : QStringLiteral("正在导出Excel……"),
                                      [&](const ReportProgress &progress) { return work(&error, progress); });
    if (!done)
        reportExportFailure(parent, prompter, error);
    return done;
}

// What the worker and the task share: the worker posts to the task only while it still exists,
// and hears a cancel by the flag.
struct ReportExportTask::Shared
{
    std::mutex mutex;
    ReportExportTask *task = nullptr; // null once the task is gone
    std::atomic<bool> cancelled{false};
    std::atomic<bool> progressPosted{false};

    template <typename Call> void post(Call call)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (task)
            QMetaObject::invokeMethod(
                task, [t = task, call = std::move(call)] { call(t); }, Qt::QueuedConnection);
    }
};

ReportExportTask::ReportExportTask(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->task = this;
}

void ReportExportTask::write(const ReportSheet &sheet, std::unique_ptr<ReportRowCursor> rows,
                             std::shared_ptr<PrintoutJob> job, const QString &path)
{
    m_job = std::move(job);
    m_writing = true;
    // The pool's threads are joined when the program ends, so a writer still ending then does not
    // outlive what it uses.
    QThreadPool::globalInstance()->start(
        [shared = m_shared, sheet, rows = std::shared_ptr<ReportRowCursor>(std::move(rows)), path] {
            QString error;
            const bool done =
                writeReportXlsx(sheet, rows.get(), path, &error, [&shared](qint64 done, qint64 total) {
                    // One progress on its way at a time: the window is not flooded while it is busy.
                    if (!shared->progressPosted.exchange(true)) {
                        shared->post([done, total](ReportExportTask *task) {
                            task->m_shared->progressPosted = false;
                            emit task->progressed(done, total);
                        });
                    }
                    return !shared->cancelled;
                });
            shared->post([done, error](ReportExportTask *task) { task->end(done, error); });
        });
}

ReportExportTask::~ReportExportTask()
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->task = nullptr;
    m_shared->cancelled = true;
}

void ReportExportTask::cancel()
{
    m_shared->cancelled = true;
    end(false, QStringLiteral("已取消"));
}

void ReportExportTask::end(bool done, const QString &error)
{
    if (!m_running)
        return;
    m_running = false;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->task = nullptr;
    }
    emit finished(done, error);
}

namespace {

// The progress dialog of `task` over `parent`, and the failure told when it ends; the task goes
// when it ends.
void watch(ReportExportTask *task, QWidget *parent, Prompter *prompter)
{
    auto *dialog =
        new QProgressDialog(QStringLiteral("正在导出Excel……"), QStringLiteral("取消"), 0, 0, parent);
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
                     [task, dialog, window, prompter](bool done, const QString &error) {
                         dialog->hide();
                         if (!done && window)
                             reportExportFailure(window, prompter, error);
                         task->deleteLater();
                     });
}

// Starts writing `document` through `task`, or ends the task with the reason it cannot.
void writeDocument(ReportExportTask *task, const ReportDocument &document, const QString &path)
{
    const ReportSheet sheet = document.sheet();
    QString error;
    // A result longer than a sheet is refused before its rows are asked for.
    if (!fitsOneSheet(sheet, &error)) {
        task->end(false, error);
        return;
    }
    const std::shared_ptr<PrintoutJob> job = document.job();
    task->write(sheet, job->rows(), job, path);
}

void exportAtOnce(QWidget *parent, Prompter *prompter, const ReportDocument &document, const QString &path)
{
    // Rows read from the window's own model or transaction can only be read on its thread.
    exportReportWithProgress(
        parent, prompter, ReportExportFormat::Xlsx, [&](QString *error, const ReportProgress &progress) {
            return exportReport(document, ReportExportFormat::Xlsx, path, error, progress);
        });
}

} // namespace

ReportExportTask *startXlsxExport(QWidget *parent, Prompter *prompter, const ReportDocument &document,
                                  const QString &path)
{
    if (!document.job() || !document.hasGrid()) {
        exportAtOnce(parent, prompter, document, path);
        return nullptr;
    }
    auto *task = new ReportExportTask(parent);
    watch(task, parent, prompter);
    writeDocument(task, document, path);
    return task;
}

ReportExportTask *startXlsxExport(QWidget *parent, Prompter *prompter, const ReportTemplate &reportTemplate,
                                  const ReportGrid &grid, const QString &path)
{
    if (!grid.job) {
        exportAtOnce(parent, prompter, ReportDocument(reportTemplate, grid), path);
        return nullptr;
    }
    auto *task = new ReportExportTask(parent);
    watch(task, parent, prompter);
    auto begin = [task, reportTemplate, grid, path] {
        writeDocument(task, ReportDocument(reportTemplate, grid), path);
    };
    if (grid.job->hasWidest()) {
        begin();
        return task;
    }
    // The job is the task's until it ends: a cancel or a closed window drops it, and its
    // statement with it.
    task->hold(grid.job);
    QObject::connect(grid.job.get(), &PrintoutJob::widestArrived, task, begin, Qt::SingleShotConnection);
    grid.job->measure();
    return task;
}

void reportExportFailure(QWidget *parent, Prompter *prompter, const QString &error)
{
    if (prompter && error != QStringLiteral("已取消"))
        prompter->message(parent, QStringLiteral("导出或打印失败！\n%1").arg(error), Prompter::Icon::Warning);
}

} // namespace platform
