#pragma once

#include "platform/BackgroundTask.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportXlsxExport.h"

#include <QObject>

#include <memory>

class QPrinter;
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

// An export or a print written on a worker thread for the window it belongs to, while that window
// goes on answering: its progress and its end come as queued signals. cancel() and the
// destructor (the window closed) stop it and wait for nothing; an older file of the name stays
// as it was.
class ReportExportTask : public BackgroundTask
{
    Q_OBJECT

public:
    explicit ReportExportTask(QObject *parent);

    // Keeps `job` reading while the task waits for it or writes from it: the job goes with the
    // task (a cancel or a closed window drops it, and its statement with it).
    void hold(std::shared_ptr<PrintoutJob> job) { m_job = std::move(job); }
    // Starts writing `document` to `path` in `format`.
    void write(const ReportDocument &document, ReportExportFormat format, const QString &path);
    // Starts writing `sheet` with the rows `grid`'s job reads to the workbook at `path`.
    void writeSheet(const ReportSheet &sheet, const ReportGrid &grid, const QString &path);
    // Starts printing `document` on `printer`, which the task shares until it ends.
    void print(const ReportDocument &document, std::shared_ptr<QPrinter> printer);
    // Whether the writing began (before, the task waits for the document's widths).
    bool isWriting() const { return m_writing; }

private:
    // Runs `work` on a copy of `document` made for the worker, or ends for the reason it cannot.
    void runOn(const ReportDocument &document,
               std::function<bool(const ReportDocument &, const ReportProgress &, QString *)> work);

    std::shared_ptr<PrintoutJob> m_job;
    bool m_writing = false;
};

// Exports `document` to `path` in `format` on a worker thread, with a progress dialog and a cancel
// over `parent`; a failure (not the operator's own cancel) is told through `prompter`. The task,
// owned by `parent`, deletes itself when it ends.
ReportExportTask *startExport(QWidget *parent, Prompter *prompter, ReportExportFormat format,
                              const ReportDocument &document, const QString &path);
// The same for a grid's printout of `grid` in `reportTemplate`: where a job reads its rows, the
// document is built only once the job has measured the widest values and read the first rows, the
// window answering and the export cancellable meanwhile.
ReportExportTask *startExport(QWidget *parent, Prompter *prompter, ReportExportFormat format,
                              const ReportTemplate &reportTemplate, const ReportGrid &grid,
                              const QString &path);
// Prints `document` on `printer` in the same way.
ReportExportTask *startPrint(QWidget *parent, Prompter *prompter, const ReportDocument &document,
                             std::shared_ptr<QPrinter> printer);

// Runs `then` once the widest values of `grid`'s job and its first rows are read (at once where
// there is no job or they are), provided `context` is still there: a document built then
// measures and lays out its first page without waiting.
void whenFirstPageReady(const ReportGrid &grid, QObject *context, std::function<void()> then);

// Tells the operator that an export or a print failed, with its reason.
void reportExportFailure(QWidget *parent, Prompter *prompter, const QString &error);

} // namespace platform
