#pragma once

#include "platform/ReportDocument.h"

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

// Tells the operator that an export or a print failed, with its reason; the operator's own
// cancel needs no message.
void reportExportFailure(QWidget *parent, Prompter *prompter, const QString &error);

} // namespace platform
