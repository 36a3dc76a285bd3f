#pragma once

#include "platform/ReportDocument.h"
#include "platform/ReportXlsxExport.h"

#include <QObject>

#include <memory>

class QWidget;

namespace platform {

class Prompter;

// The two files a printout is exported to.
enum class ReportExportFormat
{
    Pdf,
    Xlsx
};

// Asks for the file to export to with the save dialog, offered in the clerk's documents folder;
// empty when they cancel.
QString askExportPath(QWidget *parent, ReportExportFormat format);

// Writes `document` to `path` in `format`; false with a reason in error (a file begun is removed).
bool exportReport(const ReportDocument &document, ReportExportFormat format, const QString &path,
                  QString *error = nullptr, const ReportProgress &progress = {});

// Exports with a progress dialog and a cancel over `parent`; a failure other than the operator's
// own cancel is told through `prompter` with its reason. Returns whether the file was written.
bool exportReportWithProgress(QWidget *parent, Prompter *prompter, ReportExportFormat format,
                              const std::function<bool(QString *, const ReportProgress &)> &work);

// An Excel export written on a worker thread from the rows of a printout job, while the window it
// belongs to goes on answering: its progress and its end come as queued signals. It belongs to
// that window; cancel() and the destructor (the window closed) stop the writing and wait for
// nothing, and an older file of the name stays as it was.
class ReportExportTask : public QObject
{
    Q_OBJECT

public:
    explicit ReportExportTask(QObject *parent);
    ~ReportExportTask() override;

    // Keeps `job` reading while the task waits for it.
    void hold(std::shared_ptr<PrintoutJob> job) { m_job = std::move(job); }
    // Starts writing `sheet` with the rows of `rows` to `path` on a worker thread; `job` is kept
    // reading until the task ends.
    void write(const ReportSheet &sheet, std::unique_ptr<ReportRowCursor> rows,
               std::shared_ptr<PrintoutJob> job, const QString &path);
    // Stops the writing; finished(false, "已取消") comes at once, nothing after it.
    void cancel();
    // Ends the task without a file, for `error`.
    void end(bool done, const QString &error);
    bool isRunning() const { return m_running; }
    // Whether write() began (before, the task waits for the document's widths).
    bool isWriting() const { return m_writing; }

    struct Shared;

signals:
    void progressed(qint64 done, qint64 total);
    // The file is written (done) or not, with the reason.
    void finished(bool done, const QString &error);

private:
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<PrintoutJob> m_job;
    bool m_running = true;
    bool m_writing = false;
};

// Exports `document`'s grid to Excel at `path` with a progress dialog and a cancel over `parent`;
// a failure other than the operator's own cancel is told through `prompter`. Where its rows come
// from a printout job the file is written on a worker thread and the task doing it, owned by
// `parent`, is returned (it deletes itself when done); otherwise the export runs at once and
// nullptr is returned.
ReportExportTask *startXlsxExport(QWidget *parent, Prompter *prompter, const ReportDocument &document,
                                  const QString &path);
// The same for a grid's printout of `grid` in `reportTemplate`: where a job reads its rows, the
// document is built only once the job has measured the widest values, the window answering and
// the export cancellable meanwhile.
ReportExportTask *startXlsxExport(QWidget *parent, Prompter *prompter, const ReportTemplate &reportTemplate,
                                  const ReportGrid &grid, const QString &path);

// Tells the operator that an export or a print failed, with its reason; the operator's own
// cancel needs no message.
void reportExportFailure(QWidget *parent, Prompter *prompter, const QString &error);

} // namespace platform
